// The game render world as the PVS's portal source. The render world's
// class lives in the engine, whose type information the module cannot see,
// so these calls go without the sanitizer's run-time type check, as the
// other engine-object accessors do.

#include "baselib/geometry/Winding.h"
#include "game/GameLocal.h"
#include "game/ai/PVS.h"
#include "renderer/RenderWorld.h"

#define ZK_ENGINE_OBJECT_ACCESS __attribute__((no_sanitize("vptr")))

namespace {

class renderWorldPortals_t : public zkPVSPortalSource {
public:
    ZK_ENGINE_OBJECT_ACCESS int NumAreas() const override {
        return gameRenderWorld != nullptr ? gameRenderWorld->NumAreas() : 0;
    }
    ZK_ENGINE_OBJECT_ACCESS int NumPortalsInArea(int areaNum) const override {
        return gameRenderWorld->NumPortalsInArea(areaNum);
    }
    ZK_ENGINE_OBJECT_ACCESS int PortalTarget(int areaNum, int portalNum) const override {
        return gameRenderWorld->GetPortal(areaNum, portalNum).areas[1];
    }
    ZK_ENGINE_OBJECT_ACCESS int PortalBlockBits(int areaNum, int portalNum) const override {
        return gameRenderWorld->GetPortal(areaNum, portalNum).blockBits;
    }
    ZK_ENGINE_OBJECT_ACCESS std::vector<zkVec3> PortalPoints(int areaNum, int portalNum) const override {
        const zkWinding* polygon = gameRenderWorld->GetPortal(areaNum, portalNum).polygon;
        std::vector<zkVec3> points;
        for (int i = 0; polygon != nullptr && i < polygon->numPoints; i++) {
            points.push_back(polygon->p[i].ToVec3());
        }
        return points;
    }
};

}  // namespace

const zkPVSPortalSource& RenderWorldPortalSource() {
    static const renderWorldPortals_t portals;
    return portals;
}
