/*
 * Fills render entities, lights and joint frames for the GUI through one stateless object,
 * published as a global pointer. Each call tests gameEdit anew, so binding or unbinding the edit
 * interface takes effect at the next call. Animation handles come from AnimForEntityDef and are
 * handed back to AnimLength and CreateAnimFrame.
 */
#include "ui/GuiModelServices.h"

#include <cstring>

#include "framework/Common.h"
#include "framework/Game.h"
#include "framework/GameEditLights.h"
#include "renderer/RenderWorldRecords.h"
#include "renderer/model/RenderModel.h"

namespace {

// Models and lights come from the bound edit interface (or, without one, the
// engine's own reading of the model and light keys), animations from the
// edit interface's animation services (none without a game module).
class zkGuiModelServicesLocal : public zkGuiModelServices {
public:
    void SpawnArgsToRenderEntity(const zkDict* args, renderEntity_t* entity) override {
        std::memset(static_cast<void*>(entity), 0, sizeof(*entity));
        // The memset leaves an all-zero axis, which would collapse the model to a point, so the
        // identity must follow it.
        entity->axis.Identity();
        if (gameEdit != nullptr) {
            gameEdit->SpawnArgsToRenderEntity(args, entity);
            return;
        }
        const char* modelName = args->GetString("model", "");
        if (modelName[0] == '\0' || renderModelManager == nullptr) {
            // The entity keeps a null hModel and zero origin and bounds from the memset.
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
        return gameEdit != nullptr ? gameEdit->ANIM_AnimForEntityDef(entityDefName, animName) : nullptr;
    }
    int AnimLength(guiAnimation_t animation) override {
        return gameEdit != nullptr ? gameEdit->ANIM_AnimLength(AsAnim(animation)) : 0;
    }
    void CreateAnimFrame(const zkRenderModel* model, guiAnimation_t animation, int numJoints, zkJointMat* joints,
                         int time, const zkVec3& offset, bool removeOrigin) override {
        // Without an edit interface the joints array stays untouched, so its contents are whatever
        // the caller put there.
        if (gameEdit != nullptr) {
            gameEdit->ANIM_CreateAnimFrame(model, AsAnim(animation), numJoints, joints, time, offset, removeOrigin);
        }
    }

private:
    // The cast is unchecked: the handle must be one that AnimForEntityDef returned.
    static const zkMD5Anim* AsAnim(guiAnimation_t animation) { return static_cast<const zkMD5Anim*>(animation); }
};

zkGuiModelServicesLocal services;

}  // namespace

// Points at a static object, so nobody may delete it.
zkGuiModelServices* guiModelServices = &services;
