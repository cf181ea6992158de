/*
 * Handles the effect action by teleporting the activator to this entity's physics origin with yaw
 * only; without an activator nothing happens.
 */
#include "game/world/Teleporter.h"

#include "baselib/math/Angles.h"

ZK_CLASS_DECLARATION(zkEntityFx, zkTeleporter)
ZK_EVENT(EV_FxAction, zkTeleporter::Event_FxAction)
ZK_END_CLASS

void zkTeleporter::Event_FxAction(zkEntity* activator) {
    if (activator == nullptr) {
        return;
    }
    const float yaw = spawnArgs.GetFloat("angle", "0");
    activator->Teleport(GetPhysics()->GetOrigin(), zkAngles(0.0f, yaw, 0.0f), nullptr);
}
