#include "ui/GuiModelServices.h"

#include <cstring>

#include "framework/Common.h"
#include "framework/Game.h"
#include "framework/GameEditLights.h"
#include "renderer/RenderWorldRecords.h"
#include "renderer/model/RenderModel.h"

namespace {

// Models and lights come from the bound edit interface (or, without one, the
// engine's own reading of the model and light keys). Animations belong
// to the game's entity definitions, which the edit interface does not offer
// yet: asked for one, this says so and finds none.
class zkGuiModelServicesLocal : public zkGuiModelServices {
public:
    void SpawnArgsToRenderEntity(const zkDict* args, renderEntity_t* entity) override {
        std::memset(static_cast<void*>(entity), 0, sizeof(*entity));
        entity->axis.Identity();
        if (gameEdit != nullptr) {
            gameEdit->SpawnArgsToRenderEntity(args, entity);
            return;
        }
        const char* modelName = args->GetString("model", "");
        if (modelName[0] == '\0' || renderModelManager == nullptr) {
            return;
        }
        zkVec3 origin;
        args->GetVector("origin", "0 0 0", origin);
        entity->origin = origin;
        entity->hModel = renderModelManager->FindModel(modelName);
        entity->bounds = entity->hModel->Bounds(entity);
    }
    void SpawnArgsToRenderLight(const zkDict* args, renderLightParms_t* light) override {
        if (gameEdit != nullptr) {
            gameEdit->SpawnArgsToRenderLight(args, light);
        } else {
            SpawnArgsToRenderLightParms(*args, *light, 0);
        }
    }
    guiAnimation_t AnimForEntityDef(const char* entityDefName, const char* animName) override {
        common->Warning("GUI render window: animation '%s' of '%s' is not available until entity animations are "
                        "built; the model keeps its default pose",
                        animName, entityDefName);
        return nullptr;
    }
    int AnimLength(guiAnimation_t) override { return 0; }
    void CreateAnimFrame(const zkRenderModel*, guiAnimation_t, int, zkJointMat*, int, const zkVec3&, bool) override {}
};

zkGuiModelServicesLocal services;

}  // namespace

zkGuiModelServices* guiModelServices = &services;
