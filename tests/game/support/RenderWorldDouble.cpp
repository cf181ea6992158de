// The render world interface's own members for test programs that link the
// game code without the renderer: the fake render world answers through them.

#include "renderer/RenderWorld.h"

guiHit_t zkRenderWorld::GuiTrace(int entityHandle, const zkVec3& start, const zkVec3& end, int guiMask) const {
    return GuiTraceCompat(entityHandle, start, end, guiMask);
}

void zkRenderWorld::DebugBounds(const zkVec4&, const zkBounds&, const zkVec3&, const int) {}
