/*
 * Builds the view of a camera entity and makes the camera current, or releases it, when it is
 * triggered. A request for the render view passes through the entity's own version to ComputeView,
 * which takes the position from the attached entity or the camera itself, and the direction from
 * the watched entity or the source's axis. The attachments are looked up by an event posted at
 * spawn and kept as handles that are resolved at each use. One interpolator, running on game time
 * in milliseconds, supplies the field of view.
 */
#include "game/cameras/Camera.h"

#include <cmath>

#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/commands/SpawnCommands.h"
#include "game/gamesys/SaveGame.h"
#include "game/specific/player/Player.h"

const zkEventDef EV_Camera_GetAttachments("<getattachments>", nullptr);
const zkEventDef EV_Camera_SetFov("setfov", "ffff");

ZK_ABSTRACT_DECLARATION(zkEntity, zkCamera)
ZK_END_CLASS

ZK_CLASS_DECLARATION(zkCamera, zkCameraView)
ZK_EVENT(EV_Activate, zkCameraView::Event_Activate)
ZK_EVENT(EV_Camera_GetAttachments, zkCameraView::Event_GetAttachments)
ZK_EVENT(EV_Camera_SetFov, zkCameraView::Event_SetFov)
ZK_END_CLASS

namespace {

bool SpawnFlag(const zkDict& args, const char* key, const char* defaultText) {
    bool value = false;
    args.GetBool(key, defaultText, value);
    return value;
}

// Seconds as whole milliseconds, truncated (kept as a float, so no value overflows).
float WholeMilliseconds(float seconds) { return std::trunc(seconds * MS_PER_SECOND); }
}  // namespace

const renderViewParms_t* zkCamera::GetRenderView() {
    zkEntity::GetRenderView();
    ComputeView(renderView);
    return renderView;
}

zkCameraView::zkCameraView() : attachedTo(0), attachedView(0), playerBoundCamera(false) {
    fovInterp.Init(static_cast<float>(gameLocal.time), 0.0f, 0.0f, 0.0f, DEFAULT_FOV, DEFAULT_FOV);
}

void zkCameraView::Spawn() {
    if (spawnArgs.GetString("cameraTarget")[0] == '\0') {
        spawnArgs.Set("cameraTarget", GetName());
    }
    fovInterp.Init(static_cast<float>(gameLocal.time), 0.0f, 0.0f, 0.0f, DEFAULT_FOV,
                   spawnArgs.GetFloat("fov", "90"));
    // Posted instead of called, so the lookup runs from the event queue after Spawn has returned
    // and can find entities that are spawned after this one.
    PostEventMS(&EV_Camera_GetAttachments, 0);
    playerBoundCamera = SpawnFlag(spawnArgs, "playerBoundCamera", "0");
    ApplyChangeableSpawnArgs(nullptr);
}

// The interpolator is written as its six parameters in the order of Init's arguments. Restore
// reads in this same order, so a change to one needs the same change in the other.
void zkCameraView::Save(zkSaveGame* savefile) const {
    savefile->WriteFloat(fovInterp.GetStartTime());
    savefile->WriteFloat(fovInterp.GetAccelTime());
    savefile->WriteFloat(fovInterp.GetDecelTime());
    savefile->WriteFloat(fovInterp.GetDuration());
    savefile->WriteFloat(fovInterp.GetStartValue());
    savefile->WriteFloat(fovInterp.GetEndValue());
    savefile->WriteObject(GetAttachedTo());
    savefile->WriteObject(GetAttachedView());
    savefile->WriteBool(playerBoundCamera);
}

void zkCameraView::Restore(zkRestoreGame* savefile) {
    float fovTimes[4];
    float fovValues[2];
    for (float& value : fovTimes) {
        savefile->ReadFloat(value);
    }
    for (float& value : fovValues) {
        savefile->ReadFloat(value);
    }
    // A NaN or infinity would carry through the interpolation into the views built later, so the
    // values are checked before Init takes them.
    for (float value : {fovTimes[0], fovTimes[1], fovTimes[2], fovTimes[3], fovValues[0], fovValues[1]}) {
        if (!std::isfinite(value)) {
            savefile->Error("zkCameraView::Restore : bad field of view on '%s'", GetName());
        }
    }
    fovInterp.Init(fovTimes[0], fovTimes[1], fovTimes[2], fovTimes[3], fovValues[0], fovValues[1]);
    zkEntity* to = nullptr;
    zkEntity* view = nullptr;
    savefile->ReadObject(to);
    savefile->ReadObject(view);
    attachedTo = gameLocal.HandleOf(to);
    attachedView = gameLocal.HandleOf(view);
    savefile->ReadBool(playerBoundCamera);
}

zkEntity* zkCameraView::GetAttachedTo() const { return gameLocal.EntityForHandle(attachedTo); }

zkEntity* zkCameraView::GetAttachedView() const { return gameLocal.EntityForHandle(attachedView); }

float zkCameraView::GetFov() { return fovInterp.ValueAt(static_cast<float>(gameLocal.time)); }

void zkCameraView::ComputeView(renderViewParms_t* view) {
    if (view == nullptr) {
        return;
    }
    zkEntity* source = GetAttachedTo();
    if (source == nullptr) {
        source = this;
    }
    const zkPlayer* player = gameLocal.GetLocalPlayer();
    // This comes before the physics check, so the view number is set even when the source has no
    // physics and the rest of the view is left as it was.
    if (playerBoundCamera && player != nullptr) {
        view->viewNumber = player->entityNumber + 1;
    }
    const zkPhysics* sourcePhysics = source->GetPhysics();
    if (sourcePhysics == nullptr) {
        return;
    }
    view->viewOrigin = sourcePhysics->GetOrigin();
    const zkEntity* target = GetAttachedView();
    if (target != nullptr && target->GetPhysics() != nullptr) {
        zkVec3 dir = target->GetPhysics()->GetOrigin() - view->viewOrigin;
        dir.Normalize();
        view->viewAxis = dir.ToMat3();
    } else {
        view->viewAxis = sourcePhysics->GetAxis();
    }
    gameLocal.CalcFov(GetFov(), view->fov_horizontal, view->fov_y);
}

void zkCameraView::Stop() {
    if (g_debugCinematic.GetBool()) {
        gameLocal.Printf("%d: '%s' stop\n", gameLocal.frameNumber, GetName());
    }
    gameLocal.SetCamera(nullptr);
    ActivateTargets(gameLocal.GetLocalPlayer());
}

// Acts as a toggle, and only when the "trigger" key is set: the first activation makes this the
// current camera, the next one clears it. Unlike Stop, clearing it here does not activate the
// targets.
void zkCameraView::Event_Activate(zkEntity*) {
    if (!SpawnFlag(spawnArgs, "trigger", "0")) {
        return;
    }
    if (gameLocal.GetCamera() != this) {
        if (g_debugCinematic.GetBool()) {
            gameLocal.Printf("%d: '%s' start\n", gameLocal.frameNumber, GetName());
        }
        gameLocal.SetCamera(this);
        return;
    }
    if (g_debugCinematic.GetBool()) {
        gameLocal.Printf("%d: '%s' stop\n", gameLocal.frameNumber, GetName());
    }
    gameLocal.SetCamera(nullptr);
}

// An empty key leaves its handle unchanged.
void zkCameraView::Event_GetAttachments() {
    const char* toName = spawnArgs.GetString("attachedTo");
    if (toName[0] != '\0') {
        attachedTo = gameLocal.HandleOf(gameLocal.FindEntity(toName));
    }
    const char* viewName = spawnArgs.GetString("attachedView");
    if (viewName[0] != '\0') {
        attachedView = gameLocal.HandleOf(gameLocal.FindEntity(viewName));
    }
}

// Starts from the field of view at this moment, which is read before Init overwrites the
// interpolator, so a change made during another one continues without a jump. For example, at 90
// degrees, (60, 2, 0.5, 0.25) runs from 90 to 60 over 2000 ms, with 500 ms of acceleration and 250
// ms of deceleration.
void zkCameraView::Event_SetFov(float fov, float time, float accelTime, float decelTime) {
    const float now = static_cast<float>(gameLocal.time);
    if (time <= 0.0f) {
        fovInterp.Init(now, 0.0f, 0.0f, 0.0f, fov, fov);
        return;
    }
    const float current = GetFov();
    fovInterp.Init(now, WholeMilliseconds(accelTime), WholeMilliseconds(decelTime), WholeMilliseconds(time), current,
                   fov);
}
