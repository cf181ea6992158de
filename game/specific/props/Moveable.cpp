// The base code this layer refines is game/props/Moveable.cpp.

#include "game/specific/props/Moveable.h"

#include <cmath>
#include <cstdint>

#include "baselib/math/Math.h"
#include "game/EngineAccess.h"
#include "game/entity/EntityFx.h"
#include "game/GameLocal.h"
#include "game/gamesys/Utils.h"
#include "game/ai/AI.h"
#include "game/gamesys/SaveGame.h"
#include "game/physics/clip/ClipModel.h"
#include "game/specific/entity/FxInfo.h"
#include "game/specific/hands/BindController.h"
#include "game/specific/props/PropKeys.h"
#include "renderer/material/Material.h"

extern const zkEventDef EV_Touch;
extern const zkEventDef EV_Projectile_SpawnFxFlyLocal;
extern const zkEventDef EV_WqFadedebris;
extern const zkEventDef EV_WqHovermove;
extern const zkEventDef EV_WqHoverTo;
extern const zkEventDef EV_WqUnhover;

// The hover events go through non-virtual Forward wrappers that call the virtual handlers, so a
// subclass changes hovering by overriding Event_HoverTo, Event_HoverMove or Event_Unhover without
// a table entry of its own.
ZK_CLASS_DECLARATION(zkMoveable, wqMoveable)
    ZK_EVENT(EV_WqHoverTo, wqMoveable::ForwardHoverTo)
    ZK_EVENT(EV_WqHovermove, wqMoveable::ForwardHoverMove)
    ZK_EVENT(EV_WqUnhover, wqMoveable::ForwardUnhover)
    ZK_EVENT(EV_Touch, wqMoveable::Event_Touch)
    ZK_EVENT(EV_Projectile_SpawnFxFlyLocal, wqMoveable::Event_SpawnFxFlyLocal)
    ZK_EVENT(EV_WqFadedebris, wqMoveable::Event_FadeDebris)
ZK_END_CLASS

namespace {

// Ticker writes these three parms together. Event_FadeDebris also reads the value parm back to
// find where a new fade should start.
constexpr int SHADERPARM_MODIFIER_KIND = 9;
constexpr int SHADERPARM_MODIFIER_VALUE = 10;
constexpr int SHADERPARM_MODIFIER_EXTRA = 11;
// This is 1/64. A body of mass 64 with the default hover_tension of .01 gets a tension of 64 / 64
// * .01 = .01.
constexpr float HOVER_TENSION_SCALE = 0.015625f;
// Twice KICK_FORWARD_WEIGHT, so a walked-into prop is thrown more to the side than ahead.
constexpr float KICK_SIDE_WEIGHT = 6.0f;
// Scales all three components of the kick alike. Since the kick is normalised afterwards, only the
// ratios between the weights shape its direction, and the upward part counts as a weight of 1.
constexpr float KICK_SCALE = 0.1f;

float ReadFriction(const zkDict& args, const char* key) { return args.GetFloat(key, "0.6"); }
}  // namespace

wqMoveable::wqMoveable() { fade.Init(0.0f, 0.0f, 0.0f, 0.0f); fade.currentTime = 0.0f; }

wqMoveable::~wqMoveable() {
    // The hover controller is left to whoever removes it; the flying effect goes with the prop.
    if (zkEntity* fx = GetFlyFx()) {
        // Covers a prop that goes before its first impact, or one removed by that impact. After
        // EndFlyFx the handle is 0 and nothing is posted here.
        fx->PostEventMS(&EV_ImmediateRemove, 0);
    }
}

void wqMoveable::Spawn() {
    // A prop with no health above 0 is left out of damage altogether, though BlockedByMover can
    // still kill it.
    entityFlags.takedamage = health > 0;
    hoverController = 0;
    nextDamageTime = 0;
    zkPhysics_RigidBody& body = GetRigidBody();
    body.SetFriction(ReadFriction(spawnArgs, "linearFriction"), ReadFriction(spawnArgs, "angularFriction"),
                     ReadFriction(spawnArgs, "friction"));
    // The key gives a height, not a speed. It is turned into a speed with the strength of the
    // body's gravity, and DamageOnImpact compares closing speeds with the result.
    minDamageSpeed =
        wqUtils::VelocityForHeight(spawnArgs.GetFloat("collideDist_min", "0"), body.GetGravity().Length());
    bounceChannel = 0;
    // Replaces the contents and clip mask, adding the trigger bit. Event_Touch reads the same key
    // again before it kicks the prop.
    if (PropBool(spawnArgs, "walkthrough", "0")) {
        body.SetContents(WALKTHROUGH_CONTENTS);
        body.SetClipMask(WALKTHROUGH_CLIPMASK);
    }
    removeOnCollision = PropBool(spawnArgs, "removeOnCollision", "0");
    const float duration = spawnArgs.GetFloat("duration", "0");
    const float removeTime = spawnArgs.GetFloat("removeTime", "0");
    // A plain removal timer, used only when neither a duration nor the first collision decides
    // when the prop goes.
    if (duration == 0.0f && !removeOnCollision && removeTime > 0.0f) {
        PostEventSec(&EV_ImmediateRemove, removeTime);
    }
    const char* fxFly = spawnArgs.GetString("fx_fly");
    if (!gameLocal.isClient && fxFly[0] != '\0') {
        ProcessFxEvent(fxFly, &EV_Projectile_SpawnFxFlyLocal);
    }
    const float now = static_cast<float>(gameLocal.time);
    // Starts and ends at 1 with no length, so the prop is fully visible until Event_FadeDebris
    // sets up a real fade.
    fade.Init(now, 0.0f, 1.0f, 1.0f);
    ScheduleLife();
    notPushableAI = PropBool(spawnArgs, "notPushableAI", "0");
}

// A fade over the last "fadeouttime" seconds of "duration", then removal;
// without a fade time "duration" does nothing.
void wqMoveable::ScheduleLife() {
    const float duration = spawnArgs.GetFloat("duration", "0");
    if (duration <= 0.0f) {
        return;
    }
    const float fadeOut = spawnArgs.GetFloat("fadeouttime", "0");
    // The fade can't be longer than the life. With duration 10 and fadeouttime 3 the fade starts
    // at 7 s and removal comes at 10 s; with fadeouttime 15 it is cut to 10 and the fade starts at
    // once.
    const float fadeTime = fadeOut <= duration ? fadeOut : duration;
    if (fadeTime <= 0.0f) {
        return;
    }
    PostEventSec(&EV_WqFadedebris, duration - fadeTime, fadeTime);
    PostEventSec(&EV_ImmediateRemove, duration);
}

// Restore reads these fields in exactly this order, so a field added here must be added there at
// the same place. The controller is written as an object and the flying effect as a bare handle.
void wqMoveable::Save(zkSaveGame* savefile) const {
    savefile->WriteFloat(minDamageSpeed);
    savefile->WriteInt(bounceChannel);
    savefile->WriteObject(GetHoverController());
    savefile->WriteVec3(hoverPosition);
    savefile->WriteVec3(hoverDirection);
    savefile->WriteBool(removeOnCollision);
    savefile->WriteBool(notPushableAI);
    WriteInterpolate(savefile, fade);
    savefile->WriteInt(flyFx);
    savefile->WriteInt(nextDamageTime);
}

void wqMoveable::Restore(zkRestoreGame* savefile) {
    savefile->ReadFloat(minDamageSpeed);
    savefile->ReadInt(bounceChannel);
    zkClass* controller = nullptr;
    savefile->ReadObject(controller);
    // No controller is a valid state, meaning the prop was not hovering. An object of another
    // class is reported before the cast below can treat it as an entity.
    if (controller != nullptr && !controller->IsType(wqBindController::Type)) {
        savefile->Error("wqMoveable::Restore: the hover controller of '%s' is not a bind controller", GetName());
    }
    hoverController = gameLocal.HandleOf(static_cast<zkEntity*>(controller));
    savefile->ReadVec3(hoverPosition);
    savefile->ReadVec3(hoverDirection);
    savefile->ReadBool(removeOnCollision);
    savefile->ReadBool(notPushableAI);
    ReadInterpolate(savefile, fade);
    savefile->ReadInt(flyFx);
    savefile->ReadInt(nextDamageTime);
}

// The handle is looked up on each call, so a controller that has been removed elsewhere comes back
// as null instead of a stale pointer. The hover events rely on this to notice the loss.
wqBindController* wqMoveable::GetHoverController() const {
    zkEntity* ent = gameLocal.EntityForHandle(hoverController);
    return ent != nullptr && ent->IsType(wqBindController::Type) ? static_cast<wqBindController*>(ent) : nullptr;
}

zkEntity* wqMoveable::GetFlyFx() const { return gameLocal.EntityForHandle(flyFx); }

void wqMoveable::AllowImpact(bool allow) {
    if (allow) {
        GetRigidBody().EnableImpact();
    } else {
        GetRigidBody().DisableImpact();
    }
}

// ---------------------------------------------------------------------------
// Walking through

bool wqMoveable::KickSpeed(zkEntity* walker, zkVec3& velocity, float& speed) {
    // A null walker, or one without physics, is turned down here, so the touch handlers may use
    // the walker freely once this has returned true.
    if (walker == nullptr || walker->GetPhysics() == nullptr) {
        return false;
    }
    velocity = walker->GetPhysics()->GetLinearVelocity();
    const float lengthSqr = velocity.LengthSqr();
    // A walker standing still must leave before the reciprocal square root, which has no finite
    // value at 0.
    if (lengthSqr <= 0.0f) {
        return false;
    }
    // Length squared times its reciprocal root is the length: 3600 * 1/60 = 60, which is above the
    // minimum of 50 and allows a kick.
    speed = lengthSqr * zkMath::RSqrt(lengthSqr);
    return speed > KICK_MIN_SPEED;
}

void wqMoveable::Event_Touch(zkEntity* other, traceResult_t* /*trace*/) {
    zkVec3 velocity;
    float speed = 0.0f;
    // A prop still moving is not kicked again, so a walker staying in contact does not restart its
    // flight on every touch. KickSpeed fills velocity and speed, which are used only past this
    // point.
    if (!PropBool(spawnArgs, "walkthrough", "0") || !KickSpeed(other, velocity, speed) || !IsAtRest()) {
        return;
    }
    const zkVec3& side = other->GetPhysics()->GetAxis()[1];
    // Picks the walker's left or right at random for the sideways part.
    const float sign = wqUtils::RandomSign();
    const zkVec3 jitter = wqUtils::RandomVector();
    const zkVec3 forward = velocity / speed;
    // For a walker going along x at 100 with its side axis along y, a sign of 1 and no jitter, the
    // weights are (3, 6, 1). Normalised, that is about (0.44, 0.88, 0.15), and the prop leaves at
    // 1.5 * 100 = 150.
    zkVec3 kick(KICK_SCALE * (KICK_SIDE_WEIGHT * sign * side.x + KICK_FORWARD_WEIGHT * forward.x + jitter.x),
                KICK_SCALE * (KICK_SIDE_WEIGHT * sign * side.y + KICK_FORWARD_WEIGHT * forward.y + jitter.y),
                KICK_SCALE);
    kick *= zkMath::RSqrt(kick.LengthSqr());
    // Sets the velocity outright instead of adding to it, which fits a body known to be at rest.
    GetRigidBody().SetLinearVelocity(kick * (KICK_SPEED_FACTOR * speed));
}

// ---------------------------------------------------------------------------
// Collisions

zkEntity* wqMoveable::EntityByNumber(int number) {
    // The world's own number is shut out as well, so hitting the level itself yields null and
    // DamageOnImpact has nothing to hurt. An empty slot also gives null.
    if (number < 0 || number >= WORLD_ENTITY_NUMBER) {
        return nullptr;
    }
    return gameLocal.entities[number];
}

float wqMoveable::ClosingSpeed(zkEntity* /*other*/, const zkVec3& contactPoint, const zkVec3& otherVelocity,
                               const zkVec3& ownOrigin, const zkVec3& ownVelocity) {
    // The line from the prop's centre to the contact is the direction both velocities are measured
    // along. A prop at 300 towards the contact and a target coming back at 100 give e = 300, f =
    // 100 and a closing speed of 400; a target moving away at 100 gives 200.
    zkVec3 n = contactPoint - ownOrigin;
    n.Normalize();
    const float e = n * ownVelocity;
    // A prop moving away from the contact did not run into the other entity, so it counts as 0
    // however fast the other one moves.
    if (e < 0.0f) {
        return 0.0f;
    }
    const float f = -(n * otherVelocity);
    return ((e + f) * n).Length();
}

int wqMoveable::NextBounceChannel() {
    // The last channel is kept in the field, and saved, because the next one is worked out from
    // it.
    bounceChannel = NextBounceSoundChannel(bounceChannel);
    return bounceChannel;
}

void wqMoveable::PlayBounceSound(const traceResult_t& trace, const zkVec3& velocity) {
    // Only the part of the velocity going into the surface counts. With normal (0, 0, 1) a fall at
    // 300 gives 300, while sliding along the floor gives 0 and stays silent.
    const float speed = -(trace.c.normal * velocity);
    if (speed <= BOUNCE_MIN_SPEED || trace.c.material == nullptr ||
        (MaterialSurfaceFlags(trace.c.material) & static_cast<int>(SURF_NOIMPACT)) != 0) {
        return;
    }
    const int channel = NextBounceChannel();
    if (StartSound("snd_bounce", channel, 0, false, nullptr)) {
        // The volume is set after the sound has started and on the same channel, rising with the
        // impact speed between the two limits.
        SetSoundVolume(wqUtils::ScaledLogFraction(speed, BOUNCE_MIN_SPEED, BOUNCE_FULL_SPEED), channel);
    }
}

// Returns true only when the hit removes the prop. That path skips the bounce, the damage and the
// impact effect, and leaves the flying effect to the destructor.
bool wqMoveable::Collide(const traceResult_t& trace, const zkVec3& velocity) {
    zkVec3 dir = velocity;
    // Damage wants a unit direction, while the sound and effect need the speed as well, so the
    // copy is normalised and velocity stays whole.
    dir.Normalize();
    if (removeOnCollision) {
        StartSound("snd_splat", 0, 0, false, nullptr);
        PostEventMS(&EV_ImmediateRemove, 0);
        return true;
    }
    PlayBounceSound(trace, velocity);
    DamageOnImpact(trace, velocity, dir);
    SpawnCollideFx(trace, velocity);
    EndFlyFx();
    return false;
}

void wqMoveable::DamageOnImpact(const traceResult_t& trace, const zkVec3& /*velocity*/, const zkVec3& dir) {
    zkEntity* other = EntityByNumber(trace.c.entityNum);
    // The time test is strict: after damage at 1000 the field holds 1500, and the next hit can
    // hurt from 1501 on. This keeps a prop that rests against or rattles on something from hurting
    // it every frame.
    if (nextDamageTime >= gameLocal.time || GetDamageDefName().Length() == 0 || other == nullptr) {
        return;
    }
    const zkVec3 otherVelocity =
        other->GetPhysics() != nullptr ? other->GetPhysics()->GetLinearVelocity() : vec3Zero;
    const float speed = ClosingSpeed(other, trace.c.point, otherVelocity, GetRigidBody().GetOrigin(),
                                     GetRigidBody().GetLinearVelocity());
    if (speed <= minDamageSpeed) {
        return;
    }
    // Set only once a hit is hard enough, so a light tap does not use up the interval.
    nextDamageTime = gameLocal.time + DAMAGE_INTERVAL_MS;
    const zkClipModel* clip = GetRigidBody().GetClipModel();
    // The clip model's owner is credited with the damage and the prop itself is the inflictor.
    // Without a clip model there is no attacker.
    zkEntity* attacker = clip != nullptr ? clip->GetOwner() : nullptr;
    other->Damage(this, attacker, dir, GetDamageDefName().c_str(), 1.0f, -1);
}

void wqMoveable::SpawnCollideFx(const traceResult_t& trace, const zkVec3& velocity) {
    // Needs a speed into the surface above 50 and a ready time that has passed. An effect at 2000
    // ms moves that time to 3000, so the next can come from 3001.
    if (GetCollideFx().Length() == 0 || gameLocal.time <= GetCollideFxReadyTime() ||
        -(trace.c.normal * velocity) <= COLLIDE_FX_MIN_SPEED) {
        return;
    }
    wqFxInfo info;
    // No handle is kept for an impact effect, so it has to remove itself.
    info.SetRemoveWhenDone(true);
    SpawnFxAndNotify(GetCollideFx().c_str(), trace.c.point, mat3Identity, &info, nullptr, true);
    SetCollideFxReadyTime(gameLocal.time + COLLIDE_FX_INTERVAL_MS);
}

void wqMoveable::EndFlyFx() {
    zkEntity* fx = GetFlyFx();
    if (fx == nullptr) {
        return;
    }
    if (fx->IsType(zkEntityFx::Type)) {
        static_cast<zkEntityFx*>(fx)->SetEffectOn(false);
    }
    fx->PostEventMS(&EV_ImmediateRemove, 0);
    // Clearing the handle makes later collisions return early and keeps the destructor from
    // posting a second removal.
    flyFx = 0;
}

void wqMoveable::Event_SpawnFxFlyLocal(const char* fxName) {
    if (fxName == nullptr || fxName[0] == '\0') {
        return;
    }
    wqFxInfo info;
    info.SetNormal(-GetPhysics()->GetAxis()[0]);
    info.SetBindEntity(this);
    // The effect stays for as long as the prop flies. EndFlyFx or the destructor removes it
    // through the handle stored below.
    info.SetRemoveWhenDone(false);
    flyFx = gameLocal.HandleOf(SpawnFx(fxName, GetPhysics()->GetOrigin(), GetPhysics()->GetAxis(), &info, false));
}

// ---------------------------------------------------------------------------
// Pushes, movers and death

void wqMoveable::ApplyImpulse(zkEntity* ent, int id, const zkVec3& point, const zkVec3& impulse) {
    // Only pushes from AI are dropped. An impulse with no entity behind it, or from anything else,
    // still reaches the base class.
    if (notPushableAI && ent != nullptr && ent->IsType(zkAI::Type)) {
        return;
    }
    zkMoveable::ApplyImpulse(ent, id, point, impulse);
}

// Being in a mover's way kills the prop whatever its health, with the mover standing as both
// inflictor and attacker.
void wqMoveable::BlockedByMover(zkEntity* mover) { Killed(mover, mover, 0, vec3Zero, 0); }

void wqMoveable::Killed(zkEntity* /*inflictor*/, zkEntity* attacker, int /*damage*/, const zkVec3& /*dir*/,
                        int /*location*/) {
    // Damage and contents are switched off before targets fire and items or debris spawn, so those
    // find a prop that no longer takes damage or blocks the space they appear in.
    entityFlags.takedamage = false;
    GetRigidBody().SetContents(0);
    if (UnbindsOnDeath()) {
        Unbind();
    }
    renderEntity.gui[0] = nullptr;
    ActivateTargets(attacker);
    const char* dropDef = spawnArgs.GetString("def_drop");
    if (dropDef[0] != '\0') {
        zkDict args;
        args.Set("origin", GetRigidBody().GetOrigin().ToString(2));
        gameLocal.SpawnObject(dropDef, &args);
    }
    const char* debrisDef = spawnArgs.GetString("def_debrisspawner");
    if (debrisDef[0] != '\0') {
        wqUtils::SpawnDebrisMass(debrisDef, this, -1);
    }
    // Comes last and is posted, as the drop and the debris above still use the prop's position and
    // the prop itself.
    PostEventMS(&EV_ImmediateRemove, 0);
}

// ---------------------------------------------------------------------------
// Fading

void wqMoveable::Event_FadeDebris(float seconds) {
    float start = renderEntity.materialParms[SHADERPARM_MODIFIER_VALUE];
    // A parm of 0 or less is taken as not set, and the fade starts from full. Otherwise it carries
    // on from the value now shown, so a second fade does not make the prop flash back.
    if (start <= 0.0f) {
        start = 1.0f;
    }
    fade.Init(static_cast<float>(gameLocal.time), static_cast<float>(SecondsToMs(seconds)), start,
              0.01f);
    // Ticker works out the fade, so the prop has to be thinking for it to show.
    BecomeActive(THINK_TICKER);
}

void wqMoveable::Ticker() {
    const float value = fade.ValueAt(static_cast<float>(gameLocal.time));
    SetShaderParm(SHADERPARM_MODIFIER_KIND, static_cast<float>(MODIFIER_FADE));
    SetShaderParm(SHADERPARM_MODIFIER_VALUE, value > 0.0f ? value : 0.0f);
    SetShaderParm(SHADERPARM_MODIFIER_EXTRA, 0.0f);
}

// ---------------------------------------------------------------------------
// Hovering

void wqMoveable::Event_HoverTo(const zkVec3& position) {
    wqBindController* controller = GetHoverController();
    // A controller already in place is used again, so a second call moves the hover point without
    // spawning another.
    if (controller == nullptr) {
        const char* def = spawnArgs.GetString("def_hoverController");
        zkEntity* spawned = def[0] != '\0' ? gameLocal.SpawnObject(def) : nullptr;
        if (spawned == nullptr || !spawned->IsType(wqBindController::Type)) {
            // An entity of the wrong class was still spawned, so it is removed before giving up.
            if (spawned != nullptr) {
                spawned->PostEventMS(&EV_ImmediateRemove, 0);
            }
            gameLocal.Warning("Event_HoverTo: Tried to hover with an invalid def_hoverController");
            return;
        }
        controller = static_cast<wqBindController*>(spawned);
        hoverController = gameLocal.HandleOf(controller);
    }
    // Tension grows with the mass, so one hover_tension value suits light and heavy props.
    const float tension = GetRigidBody().GetMass() * HOVER_TENSION_SCALE * spawnArgs.GetFloat("hover_tension", ".01");
    hoverPosition = position;
    const zkVec3& gravity = gameLocal.GetGravity();
    const bool gravityUsable = std::fabs(gravity.x) > GRAVITY_EPSILON || std::fabs(gravity.y) > GRAVITY_EPSILON ||
                               std::fabs(gravity.z) > GRAVITY_EPSILON;
    if (PropBool(spawnArgs, "hover_gravity", "0") && gravityUsable) {
        hoverDirection = gravity;
    } else {
        hoverDirection = GetRigidBody().GetOrigin() - position;
    }
    // A prop already at the hover point gives a zero direction. It is left at zero, and
    // Event_HoverMove then holds the controller still at that point.
    if (hoverDirection.LengthSqr() > 0.0f) {
        hoverDirection.Normalize();
    }
    controller->SetTension(tension);
    controller->SetOrigin(hoverPosition);
    controller->Attach(this, true, 0, vec3Zero);
    const float rotation = spawnArgs.GetFloat("hover_rotation", "0");
    if (rotation != 0.0f) {
        GetRigidBody().SetAngularVelocity(zkVec3(rotation, rotation, rotation));
    }
    PostEventMS(&EV_WqHovermove, HOVER_STEP_MS);
}

// Moves the controller, not the prop, and posts itself again every 100 ms. The chain ends when the
// controller is gone or when the keys ask for no bobbing.
void wqMoveable::Event_HoverMove() {
    wqBindController* controller = GetHoverController();
    if (controller == nullptr) {
        gameLocal.Warning("Event_HoverMove: Tried to hover move with an invalid def_hoverController");
        return;
    }
    const zkBounds& bounds = GetRigidBody().GetBounds();
    // A fraction of the body's height: 40 units high with the default .1 swings 4 units to either
    // side of the hover point.
    const float amplitude = spawnArgs.GetFloat("hover_height_frac", ".1") * (bounds.max.z - bounds.min.z);
    const float frequency = spawnArgs.GetFloat("hover_freq", ".5");
    if (amplitude == 0.0f || frequency == 0.0f) {
        return;
    }
    const float period = 1000.0f / frequency;
    // The modulo below needs whole milliseconds. The default .5 Hz gives 2000 ms; at time 500 the
    // phase is a quarter turn, the sine is 1 and the offset is the full amplitude.
    const int wholePeriod = static_cast<int>(period);
    if (wholePeriod == 0) {
        // A frequency above 1000 Hz has no whole-millisecond period to bob by.
        return;
    }
    const float phase = (static_cast<float>(gameLocal.time % wholePeriod) / period) * zkMath::TWO_PI;
    // Measured from the stored hover point, not from the controller's present place, so the steps
    // don't add up to a drift.
    controller->SetOrigin(hoverPosition + hoverDirection * (std::sin(phase) * amplitude));
    PostEventMS(&EV_WqHovermove, HOVER_STEP_MS);
}

void wqMoveable::Event_Unhover() {
    wqBindController* controller = GetHoverController();
    if (controller == nullptr) {
        gameLocal.Warning("Event_Unhover: Tried to unhover with an invalid def_hoverController");
        return;
    }
    controller->Detach();
    controller->PostEventMS(&EV_ImmediateRemove, 0);
    hoverController = 0;
    // Without this a step already posted would run after the controller is dropped and print its
    // warning.
    CancelEvents(&EV_WqHovermove);
}
