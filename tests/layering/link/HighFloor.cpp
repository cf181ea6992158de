// The floor above the planted call.
class zkRenderSystem;
zkRenderSystem* renderSystem = nullptr;

void PlantedUpwardCall() {}
