// Defaults of the render world interface's non-abstract slots.

#include "renderer/RenderWorld.h"

#include "baselib/geometry/Box.h"

// Supplies two default bodies that forward to other virtual slots: GuiTrace to GuiTraceCompat, and
// DebugBounds to DebugBox.
guiHit_t zkRenderWorld::GuiTrace(int entityHandle, const zkVec3& start, const zkVec3& end, int guiMask) const {
    return GuiTraceCompat(entityHandle, start, end, guiMask);
}

void zkRenderWorld::DebugBounds(const zkVec4& colour, const zkBounds& bounds, const zkVec3& origin,
                                const int lifetime) {
    zkMat3 identity;
    identity.Identity();
    // Centre and half size: on one axis, bounds 0 to 8 with origin 10 give centre 14 and half size
    // 4.
    const zkBox box(origin + (bounds.min + bounds.max) * 0.5f, (bounds.max - bounds.min) * 0.5f, identity);
    DebugBox(colour, box, lifetime);
}
