#include "ui/GuiModelServices.h"

#include <cstring>

#include "framework/Game.h"
#include "framework/GameEditLights.h"
#include "renderer/RenderWorldRecords.h"

namespace {

// Stand-in until the game's edit interface makes entities and animations:
// lights come from the bound edit interface (or the engine's own reading
// of light keys); entities get no model and no animation exists.
class zkGuiModelServicesStandIn : public zkGuiModelServices {
public:
    void SpawnArgsToRenderEntity(const zkDict*, renderEntity_t* entity) override {
        std::memset(static_cast<void*>(entity), 0, sizeof(*entity));
    }
    void SpawnArgsToRenderLight(const zkDict* args, renderLightParms_t* light) override {
        if (gameEdit != nullptr) {
            gameEdit->SpawnArgsToRenderLight(args, light);
        } else {
            SpawnArgsToRenderLightParms(*args, *light, 0);
        }
    }
    guiAnimation_t AnimForEntityDef(const char*, const char*) override { return nullptr; }
    int AnimLength(guiAnimation_t) override { return 0; }
    void CreateAnimFrame(const zkRenderModel*, guiAnimation_t, int, zkJointMat*, int, const zkVec3&, bool) override {}
};

zkGuiModelServicesStandIn standIn;

}  // namespace

zkGuiModelServices* guiModelServices = &standIn;
