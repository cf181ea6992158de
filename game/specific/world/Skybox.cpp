/*
 * Pushes the sky's model once per THINK_PRESENT request, with the camera target's view set just
 * before the push.
 */
#include "game/specific/world/Skybox.h"

#include "game/EngineAccess.h"
#include "game/GameLocal.h"

ZK_CLASS_DECLARATION(zkEntity, wqSkybox)
ZK_END_CLASS

void wqSkybox::Spawn() {
    SetSkin(nullptr);
    BecomeActive(THINK_PRESENT);
    RefreshVisuals();
}

void wqSkybox::PresentRenderEntity() {
    // Leaving here keeps the request flag set, so the push waits for a new client frame.
    if (!gameLocal.isNewClientFrame || (thinkFlags & THINK_PRESENT) == 0) {
        return;
    }
    BecomeInactive(THINK_PRESENT);
    if (cameraTarget != nullptr) {
        renderEntity.remoteCameraView = const_cast<renderViewParms_t*>(cameraTarget->GetRenderView());
    }
    PushModelDef();
}
