// The crawler grenade and its sticky kind: proxy creature, bounces, dying inflation, wounds, drowning and sticking.

#include "game/specific/projectiles/ProjectileCrawlerGrenade.h"

#include <algorithm>

#include "baselib/message/BitMsgDelta.h"
#include "game/GameLocal.h"
#include "game/gamesys/Utils.h"
#include "game/commands/SpawnCommands.h"
#include "game/gamesys/SaveGame.h"
#include "game/script/Thread.h"
#include "game/specific/anim/AnimatedParts.h"
#include "game/specific/triggers/GameTrigger.h"
#include "game/specific/projectiles/ProjectileMatterEvents.h"

// Flies a grenade whose visible body is a separate creature entity, reached through a handle that
// is looked up afresh at each use, so a creature that has gone simply turns the calls into no-ops.
// Launch queues the dying and dead events; the dying event starts the inflation that Ticker puts
// on the creature and the chain of wounds, and the dead event ends that chain. Collision events
// pick the handler by matter: solid contacts bounce the plain grenade and stick the sticky one,
// while liquid ends the flight early. Both kinds keep their last contact in lastBounceTrace, which
// the sticky grenade's delayed explosion uses in place of a fresh one.
const zkEventDef EV_Crawler_ApplyExpandWound("<applyExpandWound>");
const zkEventDef EV_Crawler_DyingState("<dyingState>");
const zkEventDef EV_Crawler_DeadState("<deadState>");

namespace {
const char* const PROXY_DEF = "projectile_crawler_proxy";
// A contact nearer than this share of the move means the grenade was already touching the surface,
// so Event_Bounce treats it as resting rather than as a new impact.
constexpr float MIN_BOUNCE_FRACTION = 0.001f;
constexpr int INFLATION_DEFORM_KIND = 1;  // scales the model by its value

// A trace that met nothing has fraction 1. Zero initialisation alone would leave 0, which reads as
// blocked at the very start.
traceResult_t EmptyTrace() {
    traceResult_t trace{};
    trace.fraction = 1.0f;
    return trace;
}

}  // namespace

wqProjectileCrawlerGrenade::wqProjectileCrawlerGrenade()
    : grenadeState(FLYING), dyingDuration(0), lastBounceTrace(EmptyTrace()), proxyEntity(0), proxyCreated(false) {}

// The creature is a separate entity and would outlive the grenade. Its removal is posted rather
// than carried out here, so it is not deleted from inside this destructor.
wqProjectileCrawlerGrenade::~wqProjectileCrawlerGrenade() {
    zkEntity* proxy = GetProxy();
    if (proxy != nullptr) {
        proxy->PostEventMS(&EV_ImmediateRemove, 0);
    }
}

void wqProjectileCrawlerGrenade::Spawn() {
    const float now = static_cast<float>(gameLocal.time);
    // A zero-length interpolation from 1 to 1 holds the scale at 1, which gives Event_DyingState a
    // valid value to start from.
    inflation.Init(now, 0.0f, 1.0f, 1.0f);
    proxyEntity = 0;
    ClearLastBounceTrace();
    proxyCreated = false;
    // Only the side that is not a client spawns the creature; a client receives its handle through
    // ReadFromSnapshot.
    if (!gameLocal.isClient) {
        SetupProxy();
    }
    // Ticker applies the inflation, so the grenade has to be active for ticking from the start.
    BecomeActive(THINK_TICKER);
    if (gameLocal.isClient) {
        SetModel("");
    }
    // A client runs the grenade's own events too: the inflation, the screech and the creature's wound.
    entityFlags.clientEvents = true;
}

// The order and types of the writes must match the reads in Restore. proxyCreated is not written,
// because Restore derives it from the handle.
void wqProjectileCrawlerGrenade::Save(zkSaveGame* savefile) const {
    WriteInterpolate(savefile, inflation);
    savefile->WriteInt(dyingDuration);
    savefile->WriteInt(grenadeState);
    savefile->WriteTrace(lastBounceTrace);
    savefile->WriteInt(proxyEntity);
}

void wqProjectileCrawlerGrenade::Restore(zkRestoreGame* savefile) {
    ReadInterpolate(savefile, inflation);
    savefile->ReadInt(dyingDuration);
    savefile->ReadInt(grenadeState);
    savefile->ReadTrace(lastBounceTrace);
    savefile->ReadInt(proxyEntity);
    proxyCreated = GetProxy() != nullptr;
}

zkEntity* wqProjectileCrawlerGrenade::GetProxy() const { return gameLocal.EntityForHandle(proxyEntity); }

void wqProjectileCrawlerGrenade::ClearLastBounceTrace() { lastBounceTrace = EmptyTrace(); }

// The type check guards the cast: the proxy's class comes from its definition, and one that is not
// a generic animated part is left without an animation.
void wqProjectileCrawlerGrenade::CycleProxy(const char* animName) {
    zkEntity* proxy = GetProxy();
    if (proxy != nullptr && proxy->IsType(wqGenericAnimatedPart::Type)) {
        static_cast<wqGenericAnimatedPart*>(proxy)->CycleAnimByName(animName, 0);
    }
}

// ---------------------------------------------------------------------------
// Proxy

void wqProjectileCrawlerGrenade::SetupProxy() {
    if (!gameLocal.isClient) {
        CreateProxy();
    }
    SetModel("");
}

void wqProjectileCrawlerGrenade::CreateProxy() {
    // The new entity gets the grenade's position and rotation as spawn arguments, so it already
    // lines up with the grenade when it is bound below.
    zkDict args;
    args.Set("owner", GetName());
    args.Set("origin", GetPhysics()->GetOrigin().ToString(2));
    args.Set("rotation", GetPhysics()->GetAxis().ToString(2));
    const zkDictPair* model = spawnArgs.FindKey("model");
    if (model != nullptr) {
        args.Set("model", model->GetValue());
    }
    if (!gameLocal.isClient) {
        // Without the creature's definition the grenade flies unseen rather than ending the game.
        if (gameLocal.FindEntityDefDict(PROXY_DEF, false) != nullptr) {
            proxyEntity = gameLocal.HandleOf(gameLocal.SpawnObject(PROXY_DEF, &args));
        }
    } else if (GetProxy() != nullptr && model != nullptr) {
        GetProxy()->SetModel(model->GetValue());
    }
    zkEntity* proxy = GetProxy();
    if (proxy != nullptr) {
        // Binding makes the creature follow the grenade's motion, so nothing here has to move it
        // each frame.
        proxy->Bind(this, true);
        CycleProxy("idle");
    }
    // Set even when no creature could be spawned: the flag records that creation was run, and
    // GetProxy tells whether there is a creature.
    proxyCreated = true;
}

void wqProjectileCrawlerGrenade::SpawnProxyFlyFx() {
    zkEntity* proxy = GetProxy();
    if (proxy != nullptr && proxy->IsType(wqAnimatedEntity::Type)) {
        static_cast<wqAnimatedEntity*>(proxy)->SpawnFxOnJointsFromKeys(&spawnArgs, "fx_fly", "joint_legStub", nullptr,
                                                                        nullptr, true);
    }
}

void wqProjectileCrawlerGrenade::Hide() {
    wqProjectile::Hide();
    if (GetProxy() != nullptr) {
        GetProxy()->Hide();
    }
}

void wqProjectileCrawlerGrenade::Show() {
    wqProjectile::Show();
    if (GetProxy() != nullptr) {
        GetProxy()->Show();
    }
}

// ---------------------------------------------------------------------------
// Flight and dying

void wqProjectileCrawlerGrenade::Launch(const zkVec3& start, const zkMat3& axis, const zkVec3& pushVelocity,
                                        float timeSinceFire, float launchPower, float damagePower) {
    wqProjectile::Launch(start, axis, pushVelocity, timeSinceFire, launchPower, damagePower);
    CycleProxy("flight");
    const float fuse = spawnArgs.GetFloat("fuse", "0");
    const float delayBeforeDying = spawnArgs.GetFloat("delayBeforeDying", "0");
    // The dying phase fills what is left of the fuse after the delay. A fuse of 3 and a delay of 2
    // give 1 second; a delay longer than the fuse gives 0, and a negative delay cannot stretch the
    // phase beyond the fuse itself.
    dyingDuration = SecondsToMs(std::max(0.0f, std::min(fuse, fuse - delayBeforeDying)));
    PostEventSec(&EV_Crawler_DyingState, delayBeforeDying);
    PostEventSec(&EV_Crawler_DeadState, fuse);
}

// The creature gets the same delay as the grenade, so the two disappear together instead of one
// being left behind.
void wqProjectileCrawlerGrenade::RemoveProjectile(int delayMs) {
    wqProjectile::RemoveProjectile(delayMs);
    if (GetProxy() != nullptr) {
        GetProxy()->PostEventMS(&EV_ImmediateRemove, delayMs);
    }
}

// The creature swells on its own model while the grenade is dying.
void wqProjectileCrawlerGrenade::Ticker() {
    // Outside DYING the scale is not touched, so the creature keeps the last one applied once the
    // grenade is dead.
    if (zkEntity* proxy = GetProxy(); grenadeState == DYING && proxy != nullptr) {
        proxy->ApplyModifier(INFLATION_DEFORM_KIND, inflation.ValueAt(static_cast<float>(gameLocal.time)), 0.0f);
    }
}

void wqProjectileCrawlerGrenade::Event_DyingState() {
    grenadeState = DYING;
    const float now = static_cast<float>(gameLocal.time);
    // Starting from the current value rather than a fixed 1 avoids a visible jump in size if an
    // inflation is already under way.
    const float from = inflation.ValueAt(now);
    inflation.Init(now, static_cast<float>(dyingDuration), from, spawnArgs.GetFloat("inflateScale", "0"));
    StartSound("snd_expand_screech", SOUND_CHANNEL_VOICE, 0, true, nullptr);
    // This direct call tears the first wound at once and starts the chain; later wounds come from
    // the event it posts to itself.
    Event_ApplyExpandWound();
}

void wqProjectileCrawlerGrenade::Event_DeadState() {
    grenadeState = DEAD;
    // Without this cancel the wound event would go on posting itself. The voice channel stopped
    // next is the one carrying the screech.
    CancelEvents(&EV_Crawler_ApplyExpandWound);
    StopSound(SOUND_CHANNEL_VOICE, true);
}

// For render bounds of -4 to 4 on each axis, the grown boxes reach 5 and 6, giving radii of about
// 8.66 and 10.39. Both are measured to the corners, so the shell lies outside the render box.
void wqProjectileCrawlerGrenade::WoundShellRadii(const zkBounds& renderBounds, float& inner, float& outer) {
    const zkVec3 one(1.0f, 1.0f, 1.0f);
    inner = zkBounds(renderBounds.min - one, renderBounds.max + one).GetRadius();
    outer = zkBounds(renderBounds.min - one * 2.0f, renderBounds.max + one * 2.0f).GetRadius();
}

void wqProjectileCrawlerGrenade::Event_ApplyExpandWound() {
    zkEntity* proxy = GetProxy();
    // Returning here or at the next check also ends the chain, since the repeat is posted further
    // down.
    if (proxy == nullptr || !proxy->IsType(wqAnimatedEntity::Type)) {
        return;
    }
    const zkClipModel* combat = static_cast<wqAnimatedEntity*>(proxy)->GetCombatModel();
    if (combat == nullptr) {
        return;
    }
    float inner = 0.0f;
    float outer = 0.0f;
    WoundShellRadii(proxy->GetRenderEntity()->bounds, inner, outer);
    const zkVec3& origin = GetPhysics()->GetOrigin();
    const zkVec3 point = origin + wqUtils::RandomDirection(inner, outer);
    // The wound repeats until the grenade dies; a delay of 0 tears one each frame.
    CancelEvents(&EV_Crawler_ApplyExpandWound);
    // Posted before the trace, so a pass that misses still leads to another try.
    PostEventMS(&EV_Crawler_ApplyExpandWound, RepeatDelayMs(spawnArgs.GetFloat("expandWoundDelay", "0")));
    traceResult_t trace{};
    // The trace runs inward from a random point of the shell to the grenade's centre, which puts
    // the wound on the outer surface. The hit must resolve to the grenade, though the effect goes
    // on the creature; if something else is in the way, this pass leaves no wound.
    gameLocal.clip.Translation(trace, point, origin, nullptr, mat3Identity, combat->GetContents(), nullptr);
    if (trace.fraction < 1.0f && gameLocal.GetTraceEntity(trace) == this) {
        const bool broadcast = !(entityFlags.networkSync && !fullNetPhysics);
        proxy->AddDamageEffect(trace, vec3Zero, spawnArgs.GetString("def_expandDamage", ""), broadcast);
    }
}

// ---------------------------------------------------------------------------
// Contacts

void wqProjectileCrawlerGrenade::Event_Bounce(traceResult_t* trace, const zkVec3* velocity) {
    StopSound(SOUND_CHANNEL_BODY, true);
    // The normal points away from the surface, so an approaching velocity gives a negative product
    // and the sign is turned. With normal (0, 0, 1) and velocity (30, 0, -50) the speed is 50; the
    // sideways part does not count.
    const float speed = -(trace->c.normal * *velocity);
    if (trace->fraction >= MIN_BOUNCE_FRACTION && speed >= BOUNCE_SPEED_QUIET) {
        StartSound("snd_bounce", SOUND_CHANNEL_BODY, 0, true, nullptr);
        // The volume belongs to the channel, so it is set after the sound has started there. A
        // speed of 20 is the bottom of the scale and 90 the top.
        SetSoundVolume(wqUtils::ScaledLogFraction(speed, BOUNCE_SPEED_QUIET, BOUNCE_SPEED_LOUD), SOUND_CHANNEL_BODY);
        SpawnBounceDecal(GetPhysics()->GetOrigin(), -trace->c.normal);
        lastBounceTrace = *trace;
        lastBounceTrace.fraction = 0.0f;
        GetPhysics()->SetAngularVelocity(GetPhysics()->GetAngularVelocity() * 0.5f);
    }
    // A bounce answers 0, whereas the handlers that end the flight, such as Event_Drown, answer 1.
    zkThread::ReturnInt(0);
}

void wqProjectileCrawlerGrenade::Event_Drown(traceResult_t* trace, const zkVec3* velocity) {
    // The grenade may linger until its removal delay is over. A dying event still queued would
    // turn the state back from DEAD to DYING and start the screech and wounds again.
    CancelEvents(&EV_Crawler_DyingState);
    CancelEvents(&EV_Crawler_DeadState);
    grenadeState = DEAD;
    CancelEvents(&EV_Crawler_ApplyExpandWound);
    StopSound(SOUND_CHANNEL_VOICE, true);
    CancelEvents(&EV_Explode);
    // The collision's result serves as the removal delay, with negative values raised to 0.
    RemoveProjectile(std::max(0, ProcessCollision(*trace, *velocity)));
    zkThread::ReturnInt(1);
}

// ---------------------------------------------------------------------------
// Snapshots

void wqProjectileCrawlerGrenade::WriteToSnapshot(zkBitMsgDelta& msg) const {
    // ReadFromSnapshot must read the same fields in this order and with the same widths, or what
    // the base class reads after them would be shifted.
    msg.WriteBits(proxyCreated ? 1 : 0, 1);
    msg.WriteBits(proxyEntity, HANDLE_BITS);
    wqProjectile::WriteToSnapshot(msg);
}

void wqProjectileCrawlerGrenade::ReadFromSnapshot(zkBitMsgDelta& msg) {
    const bool created = msg.ReadBits(1) != 0;
    const int handle = msg.ReadBits(HANDLE_BITS);
    // The handle is adopted once its entity exists on this side. Until then the old one stays, the
    // values still differ, and the next snapshot tries again. Both fields are read before this
    // test, so the message stays aligned either way.
    if (handle != proxyEntity && gameLocal.EntityForHandle(handle) != nullptr) {
        proxyEntity = handle;
        if (created != proxyCreated && GetProxy()->IsType(wqGenericAnimatedPart::Type)) {
            proxyCreated = created;
            CreateProxy();
        }
    }
    wqProjectile::ReadFromSnapshot(msg);
}

ZK_CLASS_DECLARATION(wqProjectile, wqProjectileCrawlerGrenade)
    ZK_EVENT(EV_Crawler_ApplyExpandWound, wqProjectileCrawlerGrenade::Event_ApplyExpandWound)
    ZK_EVENT(EV_Crawler_DyingState, wqProjectileCrawlerGrenade::Event_DyingState)
    ZK_EVENT(EV_Crawler_DeadState, wqProjectileCrawlerGrenade::Event_DeadState)
    WQ_ON_COLLISION(flesh, wqProjectileCrawlerGrenade::Event_Bounce)
    WQ_ON_COLLISION(metal, wqProjectileCrawlerGrenade::Event_Bounce)
    WQ_ON_COLLISION(altmetal, wqProjectileCrawlerGrenade::Event_Bounce)
    WQ_ON_COLLISION(wood, wqProjectileCrawlerGrenade::Event_Bounce)
    WQ_ON_COLLISION(stone, wqProjectileCrawlerGrenade::Event_Bounce)
    WQ_ON_COLLISION(glass, wqProjectileCrawlerGrenade::Event_Bounce)
    WQ_ON_COLLISION(cardboard, wqProjectileCrawlerGrenade::Event_Bounce)
    WQ_ON_COLLISION(tile, wqProjectileCrawlerGrenade::Event_Bounce)
    WQ_ON_COLLISION(forcefield, wqProjectileCrawlerGrenade::Event_Bounce)
    WQ_ON_COLLISION(pipe, wqProjectileCrawlerGrenade::Event_Bounce)
    WQ_ON_COLLISION(wallwalk, wqProjectileCrawlerGrenade::Event_Bounce)
    WQ_ON_COLLISION(liquid, wqProjectileCrawlerGrenade::Event_Drown)
    WQ_ON_ALLOW(chaff, wqProjectile::Event_AllowAlways)
ZK_END_CLASS

// ---------------------------------------------------------------------------
// Sticky grenade

wqProjectileStickyCrawlerGrenade::~wqProjectileStickyCrawlerGrenade() = default;

zkEntity* wqProjectileStickyCrawlerGrenade::GetTrigger() const { return gameLocal.EntityForHandle(triggerEntity); }

int wqProjectileStickyCrawlerGrenade::ProcessCollision(const traceResult_t& trace, const zkVec3&) {
    FreeLightDef();
    // A fizzle still queued from the flight would otherwise end the grenade while it sits waiting
    // for its trigger.
    CancelEvents(&EV_Fizzle);
    rigidBody.PutToRest();
    const int matter = gameLocal.GetMatterType(gameLocal.GetTraceEntity(trace), trace.c.material,
                                               "wqProjectileStickyCrawlerGrenade::ProcessCollision");
    return PlayImpactSound(DamageDef(), trace.endpos, matter);
}

void wqProjectileStickyCrawlerGrenade::StickTo(const traceResult_t& trace) {
    if (trace.fraction > 1.0f || gameLocal.isClient || IsBound()) {
        return;
    }
    // The range check keeps a contact without a valid entity number from indexing outside the
    // entity table.
    zkEntity* hit = trace.c.entityNum >= 0 && trace.c.entityNum < MAX_GENTITIES ? gameLocal.entities[trace.c.entityNum]
                                                                                 : nullptr;
    if (hit == this) {
        return;
    }
    // Position and axis are set before binding, so the grenade is attached at the contact point.
    // Its forward axis points into the surface: on a floor with normal (0, 0, 1) it is (0, 0, -1).
    SetProjectileOrigin(trace.endpos);
    SetAxis((-trace.c.normal).ToMat3());
    if (hit == nullptr) {
        return;
    }
    // A negative contact id encodes a joint: -1 is joint 0 and -5 is joint 4. Binding to the joint
    // lets the grenade follow the animated limb rather than the entity's origin.
    if (trace.c.contactId < 0) {
        BindToJointNumber(hit, -1 - trace.c.contactId, true);
    } else {
        Bind(hit, true);
    }
}

void wqProjectileStickyCrawlerGrenade::SpawnDetonationTrigger() {
    const char* triggerDef = spawnArgs.GetString("def_trigger", "");
    if (triggerDef[0] == '\0') {
        // Without a trigger the grenade just stays stuck, rather than ending the game.
        return;
    }
    zkDict args;
    args.Set("origin", GetPhysics()->GetOrigin().ToString(2));
    // The trigger targets the grenade by name, which is how its firing reaches Event_Activate.
    args.Set("target", GetName());
    args.Set("mins", spawnArgs.GetString("detonationMins", "-10 -10 -10"));
    args.Set("maxs", spawnArgs.GetString("detonationMaxs", "10 10 10"));
    zkEntity* trigger = gameLocal.SpawnObject(triggerDef, &args);
    triggerEntity = gameLocal.HandleOf(trigger);
    trigger->Bind(this, true);
    // Someone may already stand inside the box when it appears, so the activation is posted at
    // once rather than left to a later touch.
    if (trigger->IsType(wqTrigger::Type) && static_cast<wqTrigger*>(trigger)->IsAnyValidEntityTouching()) {
        trigger->PostEventMS(&EV_Activate, 0, static_cast<zkEntity*>(this));
    }
}

void wqProjectileStickyCrawlerGrenade::Event_Stick(traceResult_t* trace, const zkVec3* velocity) {
    // A live trigger means the grenade has already stuck, so further contacts are answered without
    // sticking or spawning a second trigger.
    if (GetTrigger() != nullptr) {
        zkThread::ReturnInt(1);
        return;
    }
    ProcessCollision(*trace, *velocity);
    // Sticking comes before the decal and the trigger, because both take their place from the
    // grenade's origin.
    StickTo(*trace);
    entityFlags.ignoreGravityZones = true;
    SetGravity(vec3Zero);
    spawnArgs.Set("gravity", vec3Zero.ToString(2));
    SpawnBounceDecal(GetPhysics()->GetOrigin(), -trace->c.normal);
    if (!gameLocal.isClient) {
        SpawnDetonationTrigger();
    }
    CycleProxy("idle");
    // Kept for Explode, which runs long after this contact. Fraction 0 marks the contact as lying
    // at the start of the move.
    lastBounceTrace = *trace;
    lastBounceTrace.fraction = 0.0f;
    zkThread::ReturnInt(1);
}

void wqProjectileStickyCrawlerGrenade::Event_Activate(zkEntity*) {
    StartSound("snd_expand_screech", SOUND_CHANNEL_VOICE, 0, true, nullptr);
    // The delay is in seconds, so the default of 1.0 waits 1000 ms with the screech as a warning.
    PostEventMS(&EV_Explode, SecondsToMs(spawnArgs.GetFloat("explodeDelay", "1.0")));
}

// The trace passed in is ignored, so the blast is placed and oriented by the surface the grenade
// stuck to.
void wqProjectileStickyCrawlerGrenade::Explode(const traceResult_t*, const zkVec3& velocity, int removeDelayMs) {
    RemoveFlyFx();
    wqProjectile::Explode(&lastBounceTrace, velocity, removeDelayMs);
}

// These rows replace the parent's bounce for the same matters. Liquid is not among them, so the
// parent's drowning still applies.
ZK_CLASS_DECLARATION(wqProjectileCrawlerGrenade, wqProjectileStickyCrawlerGrenade)
    WQ_ON_COLLISION(flesh, wqProjectileStickyCrawlerGrenade::Event_Stick)
    WQ_ON_COLLISION(metal, wqProjectileStickyCrawlerGrenade::Event_Stick)
    WQ_ON_COLLISION(altmetal, wqProjectileStickyCrawlerGrenade::Event_Stick)
    WQ_ON_COLLISION(wood, wqProjectileStickyCrawlerGrenade::Event_Stick)
    WQ_ON_COLLISION(stone, wqProjectileStickyCrawlerGrenade::Event_Stick)
    WQ_ON_COLLISION(glass, wqProjectileStickyCrawlerGrenade::Event_Stick)
    WQ_ON_COLLISION(cardboard, wqProjectileStickyCrawlerGrenade::Event_Stick)
    WQ_ON_COLLISION(tile, wqProjectileStickyCrawlerGrenade::Event_Stick)
    WQ_ON_COLLISION(forcefield, wqProjectileStickyCrawlerGrenade::Event_Stick)
    WQ_ON_COLLISION(pipe, wqProjectileStickyCrawlerGrenade::Event_Stick)
    WQ_ON_COLLISION(wallwalk, wqProjectileStickyCrawlerGrenade::Event_Stick)
    ZK_EVENT(EV_Activate, wqProjectileStickyCrawlerGrenade::Event_Activate)
ZK_END_CLASS
