// A lower floor that calls up twice: through a service pointer, which is
// allowed, and to a plain function of the floor above, which is not.
class zkRenderSystem;
extern zkRenderSystem* renderSystem;
void PlantedUpwardCall();

bool LowFloorEntry() {
    PlantedUpwardCall();
    return renderSystem != nullptr;
}
