/*
 * Runs a camera that turns back and forth through an angle, looks for players in a cone and fires
 * its targets when one stays in sight long enough. Two things drive it: posted events time the
 * sweeps, pauses and alerts, while Think tests for sight on its frames and turns the model. Both
 * work on the alert level, the sweeping flag and the sweep's start and end times, so a change of
 * state has to cancel the pending event of the state it leaves. A sweep posts its pause, the pause
 * posts the reversal, and the reversal begins the next sweep. When the camera is killed, its
 * physics is swapped for a rigid body that falls.
 */
#include "game/cameras/SecurityCamera.h"

#include <algorithm>
#include <cmath>

#include "collision/CollisionModel.h"
#include "game/actors/Actor.h"
#include "game/EngineAccess.h"
#include "game/entity/EntityFx.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/world/Light.h"
#include "game/gamesys/SaveGame.h"
#include "game/physics/clip/ClipModel.h"
#include "renderer/material/Material.h"

const zkEventDef EV_SecurityCam_AddLight("<addLight>");
const zkEventDef EV_SecurityCam_Alert("<alert>");
const zkEventDef EV_SecurityCam_ContinueSweep("<continueSweep>");
const zkEventDef EV_SecurityCam_Pause("<pause>");
const zkEventDef EV_SecurityCam_ReverseSweep("<reverseSweep>");

ZK_CLASS_DECLARATION(zkEntity, zkSecurityCamera)
    ZK_EVENT(EV_SecurityCam_ReverseSweep, zkSecurityCamera::Event_ReverseSweep)
    ZK_EVENT(EV_SecurityCam_ContinueSweep, zkSecurityCamera::Event_ContinueSweep)
    ZK_EVENT(EV_SecurityCam_Pause, zkSecurityCamera::Event_Pause)
    ZK_EVENT(EV_SecurityCam_Alert, zkSecurityCamera::Event_Alert)
    ZK_EVENT(EV_SecurityCam_AddLight, zkSecurityCamera::Event_AddLight)
ZK_END_CLASS

namespace {

// Slot of the render entity's material parameters that carries the alert level, so the material
// can show the state.
constexpr int ALERT_PARM = 7;
// These four values shape how the wreck moves; they are applied in Killed, when the rigid body
// takes over.
constexpr float BOUNCINESS = 0.2f;
constexpr float LINEAR_FRICTION = 0.6f;
constexpr float ANGULAR_FRICTION = 0.6f;
constexpr float CONTACT_FRICTION = 0.2f;
// Steps of the debug cone's circle, 30 degrees apart.
constexpr int CONE_SEGMENTS = 12;

// Takes its argument by value because Normalize works in place and returns the length; the copy
// lets a normalised vector be used inside an expression.
zkVec3 Normalised(zkVec3 v) {
    v.Normalize();
    return v;
}

}  // namespace

// Reads the settings, then starts the first sweep. The yaw must be taken before BeginSweep, since
// sweeping turns the camera away from that base.
void zkSecurityCamera::Spawn() {
    sweepAngle = spawnArgs.GetFloat("sweepAngle", "90");
    health = spawnArgs.GetInt("health", "100");
    scanFov = spawnArgs.GetFloat("scanFov", "90");
    scanDist = spawnArgs.GetFloat("scanDist", "200");
    flipAxis = spawnArgs.GetInt("flipAxis") != 0;
    modelAxis = spawnArgs.GetInt("modelAxis");
    // The value is used as a row index into the axis matrix, so anything outside 0 to 2 falls back
    // to row 0.
    if (modelAxis < 0 || modelAxis > 2) {
        modelAxis = 0;
    }
    spawnArgs.GetVector("viewOffset", "0 0 0", viewOffset);
    if (spawnArgs.GetInt("spotLight") != 0) {
        // Posted, not called, so the light is spawned when the event queue is served and not in
        // the middle of this camera's own spawning.
        PostEventMS(&EV_SecurityCam_AddLight, 0);
    }
    // The sign of "sweepAngle" gives the first direction and its size the width: 90 starts with
    // falling yaw, -90 with rising yaw. The sign must be read before fabs removes it.
    yawIncreasing = sweepAngle < 0.0f;
    sweepAngle = std::fabs(sweepAngle);
    // scanFov is the full opening angle in degrees, so dividing by 360 instead of 180 gives half
    // of it in radians. For 90 the half angle is 45 degrees and the cosine about 0.707; a
    // direction whose dot product with the view direction is lower lies outside the cone.
    viewConeCos = std::cos(zkMath::PI * scanFov / 360.0f);
    sweepBaseYaw = PhysicsYaw();
    BeginSweep();
    SetAlertLevel(SCANNING);
    BecomeActive(THINK_GENERAL);
    if (health != 0) {
        entityFlags.takedamage = true;
    }
    // Looked up once, as sweeping changes the yaw and not the origin.
    visibilityArea = gameLocal.pvs.GetPVSArea(GetPhysics()->GetOrigin());
    // Without a target of its own the camera names itself, so that its own view is the one to
    // show.
    if (spawnArgs.GetString("cameraTarget")[0] == '\0') {
        spawnArgs.Set("cameraTarget", spawnArgs.GetString("name"));
    }
    LoadCollisionModel();
}

// Loads the shape from "clipmodel", or from the visible model when that is not set. The trace
// model is kept in collisionTrm because Killed later builds the falling body from it.
void zkSecurityCamera::LoadCollisionModel() {
    const char* modelName = spawnArgs.GetString("clipmodel");
    if (modelName[0] == '\0') {
        modelName = spawnArgs.GetString("model");
    }
    if (collisionModelManager == nullptr || !collisionModelManager->TrmFromModel(nullptr, modelName, collisionTrm)) {
        gameLocal.Error("zkSecurityCamera '%s': cannot load collision model %s", GetName(), modelName);
    }
    GetPhysics()->SetContents(CONTENTS_SOLID);
    GetPhysics()->SetClipMask(CONTENTS_MASK_MOVEABLE_SOLID);
    ApplyChangeableSpawnArgs(nullptr);
}

float zkSecurityCamera::PhysicsYaw() const { return GetPhysics()->GetAxis().ToAngles().yaw; }

// The view direction is one row of the physics axis, negated when flipAxis is set, so it follows
// the sweep without being stored. The sight test, the rendered view, the light and the debug cone
// all use it and therefore agree.
zkVec3 zkSecurityCamera::GetViewDirection() const {
    const zkVec3 dir = GetPhysics()->GetAxis()[modelAxis];
    return flipAxis ? -dir : dir;
}

void zkSecurityCamera::SetAlertLevel(int level) {
    alertLevel = level;
    renderEntity.materialParms[ALERT_PARM] = static_cast<float>(level);
    UpdateVisuals();
}

// Despite its name, "sweepSpeed" is the duration of one sweep in seconds: 5 gives 5000 ms, and a
// larger value turns the camera more slowly.
int zkSecurityCamera::SweepSpeedMs() const {
    return SecondsToMs(spawnArgs.GetFloat("sweepSpeed", "5"));
}

// Starts a full sweep from the present time and posts the pause that ends it. Callers set
// sweepBaseYaw and yawIncreasing first, since TurnAlongSweep measures from them.
void zkSecurityCamera::BeginSweep() {
    isSweeping = true;
    sweepStartTime = static_cast<float>(gameLocal.time);
    const int speed = SweepSpeedMs();
    sweepEndTime = sweepStartTime + static_cast<float>(speed);
    PostEventMS(&EV_SecurityCam_Pause, speed);
    StartSound("snd_moving", SOUND_CHANNEL_BODY, 0, false, nullptr);
}

// A sweep of no length ("sweepSpeed" 0) would divide by zero; it counts as done.
float zkSecurityCamera::SweepFraction(float time) const {
    // The result is not capped: 2000 ms into a sweep of 5000 ms it is 0.4, but a time after the
    // end gives more than 1.
    const float length = sweepEndTime - sweepStartTime;
    if (length <= 0.0f) {
        return 1.0f;
    }
    return (time - sweepStartTime) / length;
}

void zkSecurityCamera::Event_Pause() {
    isSweeping = false;
    StopSound(SOUND_CHANNEL_ANY, false);
    StartSound("snd_stop", SOUND_CHANNEL_BODY, 0, false, nullptr);
    // At least a frame: with a sweep of no length the pause and the reversal would
    // otherwise post each other inside one frame until the event queue gave up on the map.
    PostEventSec(&EV_SecurityCam_ReverseSweep, SpawnPeriod("sweepWait", "0.5"));
}

// The new base is the yaw actually reached, so the next sweep runs back over the same arc: from 0
// down to -90, then from -90 up to 0.
void zkSecurityCamera::Event_ReverseSweep() {
    yawIncreasing = !yawIncreasing;
    sweepBaseYaw = PhysicsYaw();
    BeginSweep();
}

// Takes up the sweep where the sighting broke it off. The start is moved so that the same share
// counts as done: spotted 2000 ms into a sweep of 5000 ms, done is 0.4, the start becomes now
// minus 2000, the end now plus 3000, and the pause is posted for 3000 ms from now. sweepBaseYaw
// and the direction stay untouched, so the camera does not jump.
void zkSecurityCamera::Event_ContinueSweep() {
    const float done = SweepFraction(spottedTime);
    // Needs the old start and end on the right-hand side, so it has to come before sweepEndTime is
    // replaced.
    sweepStartTime = static_cast<float>(gameLocal.time) - done * (sweepEndTime - sweepStartTime);
    const int speed = SweepSpeedMs();
    sweepEndTime = sweepStartTime + static_cast<float>(speed);
    PostEventMS(&EV_SecurityCam_Pause, PeriodMs((1.0f - done) * static_cast<float>(speed)));
    StartSound("snd_moving", SOUND_CHANNEL_BODY, 0, false, nullptr);
    SetAlertLevel(SCANNING);
    isSweeping = true;
}

// Reached when the player stayed in sight for the whole of "sightTime"; LoseSight cancels it
// otherwise. The camera then rests for "wait" seconds before it sweeps again, and a player still
// in view at that point is noticed anew.
void zkSecurityCamera::Event_Alert() {
    SetAlertLevel(ACTIVATED);
    StopSound(SOUND_CHANNEL_ANY, false);
    StartSound("snd_activate", SOUND_CHANNEL_BODY, 0, false, nullptr);
    ActivateTargets(this);
    CancelEvents(&EV_SecurityCam_ContinueSweep);
    PostEventSec(&EV_SecurityCam_ContinueSweep, spawnArgs.GetFloat("wait", "20"));
}

// Tests run from cheap to costly: flags, visibility areas, distance and cone, and last the trace
// through the world.
bool zkSecurityCamera::SeesPlayer(zkEntity* player, pvsHandle_t pvs) {
    if (player == nullptr || player->entityFlags.notarget) {
        return false;
    }
    if (!gameLocal.pvs.InCurrentPVS(pvs, player->GetPVSAreas(), player->GetNumPVSAreas())) {
        return false;
    }
    const zkVec3& origin = GetPhysics()->GetOrigin();
    zkVec3 dir = player->GetPhysics()->GetOrigin() - origin;
    // Normalize returns the former length, so one call gives both the distance and the unit vector
    // that the cone test needs.
    const float dist = dir.Normalize();
    if (dist > scanDist || dir * GetViewDirection() < viewConeCos) {
        return false;
    }
    const zkVec3 eyeOffset =
        player->IsType(zkActor::Type) ? static_cast<zkActor*>(player)->GetEyeOffset() : vec3Zero;
    traceResult_t trace;
    // Distance and cone are measured to the player's origin, but the line of sight goes to the
    // eyes, so a player whose feet are hidden can still be seen.
    gameLocal.clip.Translation(trace, origin, player->GetPhysics()->GetOrigin() + eyeOffset, nullptr, mat3Identity,
                               CONTENTS_OPAQUE, this);
    // Sight is clear when the trace gets all the way or when what stopped it is the player.
    return trace.fraction == 1.0f || gameLocal.GetTraceEntity(trace) == player;
}

// The first numClients entity slots are tried, and empty ones are turned down by SeesPlayer. The
// loop ends through its condition instead of returning, so that the visibility handle is freed on
// every path.
bool zkSecurityCamera::IsPlayerInView() {
    const pvsHandle_t pvs = gameLocal.pvs.SetupCurrentPVS(visibilityArea, PVS_NORMAL);
    bool seen = false;
    for (int i = 0; i < gameLocal.numClients && !seen; i++) {
        seen = SeesPlayer(gameLocal.entities[i], pvs);
    }
    gameLocal.pvs.FreeCurrentPVS(pvs);
    return seen;
}

// Stops the sweep and starts the countdown to the alert. spottedTime records how far the sweep had
// come, for Event_ContinueSweep.
void zkSecurityCamera::NoticePlayer() {
    SetAlertLevel(SPOTTED);
    spottedTime = static_cast<float>(gameLocal.time);
    // While sweeping the pending event is the pause, and while pausing it is the reversal. It must
    // be cancelled before isSweeping is cleared, since that flag tells which; left pending, it
    // would set the camera moving during the sighting.
    CancelEvents(isSweeping ? &EV_SecurityCam_Pause : &EV_SecurityCam_ReverseSweep);
    isSweeping = false;
    StopSound(SOUND_CHANNEL_ANY, false);
    StartSound("snd_sight", SOUND_CHANNEL_BODY, 0, false, nullptr);
    PostEventSec(&EV_SecurityCam_Alert, spawnArgs.GetFloat("sightTime", "5"));
}

// Called while the level is SPOTTED, so before the alert fires; after the alert, losing the player
// changes nothing. Until Event_ContinueSweep restores SCANNING, a player who comes back into view
// is not noticed.
void zkSecurityCamera::LoseSight() {
    SetAlertLevel(LOSINGINTEREST);
    CancelEvents(&EV_SecurityCam_Alert);
    PostEventSec(&EV_SecurityCam_ContinueSweep, spawnArgs.GetFloat("sightResume", "1.5"));
}

// A sweep resumed after a player was spotted during a pause is overdue (its
// fraction passed 1) until its pause arrives at the next event service; the
// turn stops at the sweep's end so that the next sweep starts from there and
// the sweep does not creep further round on every such sighting.
void zkSecurityCamera::TurnAlongSweep() {
    const float t = std::min(SweepFraction(static_cast<float>(gameLocal.time)), 1.0f);
    zkAngles angles = GetPhysics()->GetAxis().ToAngles();
    // With a base of 30, an angle of 90 and t at 0.4, a falling sweep gives 30 - 36 = -6 degrees.
    // Working from the base instead of adding steps keeps the turn independent of the frame rate.
    angles.yaw = yawIncreasing ? sweepBaseYaw + t * sweepAngle : sweepBaseYaw - t * sweepAngle;
    SetAngles(angles);
    // What is bound to the camera (its spot light) follows only when the
    // camera's physics runs, which a resting camera stops doing after each run.
    BecomeActive(THINK_PHYSICS);
}

// Watching and sweeping depend on THINK_GENERAL, while physics and presenting do not, so a
// destroyed camera that has dropped the flag still falls and is still drawn.
void zkSecurityCamera::Think() {
    if ((thinkFlags & THINK_GENERAL) != 0) {
        if (g_showEntityInfo.GetBool()) {
            DrawViewCone();
        }
        // Only a destroyed camera stops: one spawned with "health" "0" cannot be damaged and watches
        // for good, rather than going blind on its first frame.
        if (health <= 0 && entityFlags.takedamage) {
            BecomeInactive(THINK_GENERAL);
            return;
        }
    }
    RunPhysics();
    if ((thinkFlags & THINK_GENERAL) != 0) {
        if (IsPlayerInView()) {
            // Only a scanning camera reacts, so a player who stays in view does not restart the
            // countdown on each frame.
            if (alertLevel == SCANNING) {
                NoticePlayer();
            }
        } else {
            if (alertLevel == SPOTTED) {
                LoseSight();
            }
            if (isSweeping) {
                TurnAlongSweep();
            }
        }
    }
    PresentRenderEntity();
}

// Unlike other entities this presents on every frame and shows its camera
// target's view without a visibility test: monitors must follow it.
void zkSecurityCamera::PresentRenderEntity() {
    if ((thinkFlags & THINK_PRESENT) == 0) {
        return;
    }
    BecomeInactive(THINK_PRESENT);
    if (cameraTarget != nullptr) {
        renderEntity.remoteCameraView = const_cast<renderViewParms_t*>(cameraTarget->GetRenderView());
    }
    PushModelDef();
}

const renderViewParms_t* zkSecurityCamera::GetRenderView() {
    renderViewParms_t* view = const_cast<renderViewParms_t*>(zkEntity::GetRenderView());
    // Both fields of view are scanFov, which makes the view square, and the roll is zero, so the
    // picture stays level even if the model is tilted. viewOffset is added in world axes and does
    // not turn with the camera.
    view->fov_horizontal = scanFov;
    view->fov_y = scanFov;
    const zkVec3 dir = GetViewDirection();
    view->viewAxis = zkAngles(dir.ToPitch(), dir.ToYaw(), 0.0f).ToMat3();
    view->viewOrigin = GetPhysics()->GetOrigin() + viewOffset;
    return view;
}

// Builds two directions perpendicular to the view, left kept horizontal. Looking along (1, 0, 0)
// gives left (0, 1, 0) and down (0, 0, -1).
void zkSecurityCamera::ViewBasis(zkVec3& dir, zkVec3& left, zkVec3& down) const {
    dir = GetViewDirection();
    left.Set(-dir.y, dir.x, 0.0f);
    // Looking straight up or down leaves no horizontal part to turn, so the x axis stands in for
    // left.
    if (left.Normalize() == 0.0f) {
        left.Set(1.0f, 0.0f, 0.0f);
    }
    down = left.Cross(dir);
}

void zkSecurityCamera::Event_AddLight() {
    zkVec3 dir;
    zkVec3 left;
    zkVec3 down;
    ViewBasis(dir, left, down);
    const zkVec3& origin = GetPhysics()->GetOrigin();
    const zkVec3 target = origin + dir * scanDist;
    // Tangent of half the view angle: the sideways step per unit forward that reaches the cone's
    // edge, 1 for a scanFov of 90.
    const float r = std::tan(scanFov * zkMath::PI / 360.0f);
    // Both vectors run from the centre of the cone's far end to a point on its rim, which lies at
    // scanDist from the origin. With scanFov 90, scanDist 200 and a view along x, the rim point is
    // about (141, 0, -141) and the vector about (-59, 0, -141).
    const zkVec3 up = origin + Normalised(dir + down * r) * scanDist - target;
    const zkVec3 right = origin + Normalised(dir + left * r) * scanDist - target;
    zkVec3 lightOffset = vec3Zero;
    spawnArgs.GetVector("lightOffset", "0 0 0", lightOffset);
    // A light reads its frustum relative to its origin and turned by its
    // "angle": the cone is handed over in that frame, so that the light
    // shows the view cone instead of pointing past it.
    const float yaw = GetPhysics()->GetAxis()[0].ToYaw();
    // The transpose of a rotation is its inverse, so this takes out the same yaw that the light
    // receives as "angle".
    const zkMat3 toLight = zkAngles(0.0f, yaw, 0.0f).ToMat3().Transpose();
    zkDict args;
    args.Set("origin", (origin + lightOffset).ToString(2));
    args.Set("light_target", ((target - origin) * toLight).ToString(2));
    args.Set("light_right", (right * toLight).ToString(2));
    args.Set("light_up", (up * toLight).ToString(2));
    args.Set("angle", FormatTemp("%f", yaw));
    zkEntity* light = gameLocal.SpawnEntityType(zkLight::Type, &args);
    // Binding makes the light turn with the sweep.
    light->Bind(this, true);
    light->UpdateVisuals();
}

// Draws the cone when g_showEntityInfo is set: red lines for the rim and the sides, blue ones for
// an inner ring and its spokes.
void zkSecurityCamera::DrawViewCone() const {
    if (gameRenderWorld == nullptr) {
        return;
    }
    zkVec3 dir;
    zkVec3 left;
    zkVec3 down;
    ViewBasis(dir, left, down);
    const zkVec3& origin = GetPhysics()->GetOrigin();
    const float r = std::tan(scanFov * zkMath::PI / 360.0f);
    // Half the tangent, not half the angle: for a scanFov of 90 the inner ring lies about 26.6
    // degrees off the axis and the rim 45.
    const float h = r / 2.0f;
    // Puts a point at scanDist in the given direction, so the far end is curved like the distance
    // limit in SeesPlayer.
    const auto place = [&](const zkVec3& along) { return origin + Normalised(along) * scanDist; };
    const zkVec3 centre = origin + dir * scanDist;
    zkVec3 p = place(dir + down * r);
    zkVec3 q = place(dir + down * h);
    for (int i = 1; i < CONE_SEGMENTS; i++) {
        // Angle 0 is down, where p and q start, and step 3, at 90 degrees, is left.
        const float a = zkMath::TWO_PI * static_cast<float>(i) / static_cast<float>(CONE_SEGMENTS);
        const float s = std::sin(a);
        const float c = std::cos(a);
        const zkVec3 p2 = place(dir + left * (s * r) + down * (c * r));
        const zkVec3 q2 = place(dir + left * (s * h) + down * (c * h));
        RenderWorldDebugLine(gameRenderWorld, DEBUG_RED, p, p2, 0, false);
        RenderWorldDebugLine(gameRenderWorld, DEBUG_RED, origin, p2, 0, false);
        RenderWorldDebugLine(gameRenderWorld, DEBUG_BLUE, p2, q2, 0, false);
        RenderWorldDebugLine(gameRenderWorld, DEBUG_BLUE, q, q2, 0, false);
        RenderWorldDebugLine(gameRenderWorld, DEBUG_BLUE, q2, centre, 0, false);
        p = p2;
        q = q2;
    }
}

// Plays the damage effect if one is set; the sweep and the alert level are not affected by a hit.
bool zkSecurityCamera::Pain(zkEntity*, zkEntity*, int, const zkVec3&, int) {
    const char* fx = spawnArgs.GetString("fx_damage");
    if (fx[0] != '\0') {
        zkEntityFx::StartFx(fx, nullptr, nullptr, this, true);
    }
    return true;
}

// The sweep's pending events are left running: they go on alternating the
// sweep sounds while the camera, no longer thinking, stays where it falls.
// The wreck still takes hits, each of which reports the death again: it is
// destroyed once, not dropped anew and given its destruction effect per hit.
void zkSecurityCamera::Killed(zkEntity*, zkEntity*, int, const zkVec3&, int) {
    // The physics in use marks the state: once it is the rigid body, the camera has already been
    // destroyed.
    if (GetPhysics() == &rigidBody) {
        return;
    }
    isSweeping = false;
    StopSound(SOUND_CHANNEL_ANY, false);
    const char* fx = spawnArgs.GetString("fx_destroyed");
    if (fx[0] != '\0') {
        zkEntityFx::StartFx(fx, nullptr, nullptr, this, true);
    }
    rigidBody.SetSelf(this);
    rigidBody.SetClipModel(new zkClipModel(collisionTrm), DESTROYED_DENSITY);
    // Position and axis must be copied before SetPhysics, because afterwards GetPhysics returns
    // the rigid body itself.
    rigidBody.SetOrigin(GetPhysics()->GetOrigin());
    rigidBody.SetAxis(GetPhysics()->GetAxis());
    rigidBody.SetBouncyness(BOUNCINESS);
    rigidBody.SetFriction(LINEAR_FRICTION, ANGULAR_FRICTION, CONTACT_FRICTION);
    rigidBody.SetGravity(gameLocal.GetGravity());
    rigidBody.SetContents(CONTENTS_SOLID);
    rigidBody.SetClipMask(CONTENTS_MASK_MOVEABLE_SOLID);
    SetPhysics(&rigidBody);
    rigidBody.DropToFloor();
}

// Restore reads these values in the same order, so a field added here must be added there at the
// same place. Derived values such as viewConeCos are written too, since Spawn is where they are
// worked out.
void zkSecurityCamera::Save(zkSaveGame* savefile) const {
    savefile->WriteFloat(sweepBaseYaw);
    savefile->WriteFloat(sweepAngle);
    savefile->WriteInt(modelAxis);
    savefile->WriteBool(flipAxis);
    savefile->WriteFloat(scanDist);
    savefile->WriteFloat(scanFov);
    savefile->WriteFloat(sweepStartTime);
    savefile->WriteFloat(sweepEndTime);
    savefile->WriteBool(yawIncreasing);
    savefile->WriteBool(isSweeping);
    savefile->WriteInt(alertLevel);
    savefile->WriteFloat(spottedTime);
    savefile->WriteFloat(viewConeCos);
    savefile->WriteVec3(viewOffset);
    savefile->WriteInt(visibilityArea);
    savefile->WriteEmbeddedObject(rigidBody);
    savefile->WriteTraceModel(collisionTrm);
}

void zkSecurityCamera::Restore(zkRestoreGame* savefile) {
    savefile->ReadFloat(sweepBaseYaw);
    savefile->ReadFloat(sweepAngle);
    savefile->ReadInt(modelAxis);
    savefile->ReadBool(flipAxis);
    savefile->ReadFloat(scanDist);
    savefile->ReadFloat(scanFov);
    savefile->ReadFloat(sweepStartTime);
    savefile->ReadFloat(sweepEndTime);
    savefile->ReadBool(yawIncreasing);
    savefile->ReadBool(isSweeping);
    savefile->ReadInt(alertLevel);
    savefile->ReadFloat(spottedTime);
    savefile->ReadFloat(viewConeCos);
    savefile->ReadVec3(viewOffset);
    savefile->ReadInt(visibilityArea);
    savefile->ReadEmbeddedObject(rigidBody);
    savefile->ReadTraceModel(collisionTrm);
    // A save is outside data: the view axis row and the visibility area index tables.
    if (modelAxis < 0 || modelAxis > 2) {
        savefile->Error("zkSecurityCamera '%s': view axis %d", GetName(), modelAxis);
    }
    if (alertLevel < SCANNING || alertLevel > ACTIVATED) {
        savefile->Error("zkSecurityCamera '%s': alert level %d", GetName(), alertLevel);
    }
    // An area of -1 is accepted as well as the valid indices.
    if (visibilityArea < -1 || visibilityArea >= gameLocal.pvs.NumAreas()) {
        savefile->Error("zkSecurityCamera '%s': visibility area %d", GetName(), visibilityArea);
    }
    // A destroyed camera keeps falling as its rigid body, not as the static model it was.
    if (rigidBody.GetClipModel() != nullptr) {
        SetPhysicsPointer(&rigidBody);
    }
}
