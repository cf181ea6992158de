// The projectile base: life cycle, fizzling, splash damage on request, the
// client's replay of the server's life cycle from snapshots and of impacts
// from the impact event, and save and restore. The unit also registers the
// debris class, which shares the "<explode>" and "<fizzle>" events.
//
// A client trusts nothing the server sends: a snapshot state the three bits
// allow but no projectile has (6, 7) is refused, the replay of the life
// cycle takes a bounded number of steps, and the impact event's entity
// number, material index and raw floats are checked before they are used.
//
// The game's own layer over this code is game/specific/projectiles/Projectile.cpp.

#include "game/projectiles/Projectile.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "baselib/extras/BitPacking.h"
#include "baselib/message/BitMsg.h"
#include "baselib/message/BitMsgDelta.h"
#include "framework/DeclManager.h"
#include "game/props/Debris.h"
#include "game/EngineAccess.h"
#include "game/entity/EntityEventDefs.h"
#include "game/actors/Actor.h"
#include "game/GameLocal.h"
#include "game/world/SmokeParticles.h"
#include "game/edit/GameEdit.h"
#include "game/gamesys/SaveGame.h"
#include "game/net/NetworkState.h"
#include "game/physics/clip/ClipModel.h"
#include "game/script/Thread.h"
#include "game/specific/player/Player.h"
#include "game/specific/projectiles/ProjectileCrawlerGrenade.h"
#include "game/ai/AI.h"
#include "game/specific/projectiles/Projectile.h"

const zkEventDef EV_CheckClip("<checkclip>");
const zkEventDef EV_Explode("<explode>");
const zkEventDef EV_Fizzle("<fizzle>");
// The format 'd' makes the script result an integer, which matches the ReturnInt call in
// zkProjectile::Event_GetProjectileState.
const zkEventDef EV_GetProjectileState("getProjectileState", nullptr, 'd');
const zkEventDef EV_RadiusDamage("<radiusdmg>", "e");

ZK_CLASS_DECLARATION(zkEntity, zkDebris)
    ZK_EVENT(EV_Explode, zkDebris::Explode)
    ZK_EVENT(EV_Fizzle, zkDebris::Fizzle)
    ZK_EVENT(EV_CheckClip, zkDebris::Event_CheckClip)
ZK_END_CLASS

ZK_CLASS_DECLARATION(zkProjectile, zkGuidedProjectile)
ZK_END_CLASS

ZK_CLASS_DECLARATION(zkEntity, zkProjectile)
    ZK_EVENT(EV_Explode, zkProjectile::Event_Explode)
    ZK_EVENT(EV_Fizzle, zkProjectile::Event_Fizzle)
    ZK_EVENT(EV_Touch, zkProjectile::Event_Touch)
    ZK_EVENT(EV_RadiusDamage, zkProjectile::Event_RadiusDamage)
    ZK_EVENT(EV_GetProjectileState, zkProjectile::Event_GetProjectileState)
ZK_END_CLASS

namespace {
constexpr int HIDDEN_BITS = 1;
// Passed to RemoveProjectile when a snapshot hides a projectile that still has an entity after it
// in its team.
constexpr int TEAM_REMOVE_DELAY_MS = 3000;
// From any state the longest way to any other is four steps (5 -> 0 -> 1 -> 2 -> 3).
constexpr int MAX_REPLAY_STEPS = 6;

// Reinterprets the bits instead of converting a number, so NaN and infinity can come out. Callers
// have to test the result before using it as a position or a fraction.
float ReadRawFloat(zkBitMsg& msg) { return std::bit_cast<float>(msg.ReadBits(zkProjectile::IMPACT_FLOAT_BITS)); }

zkVec3 ReadDirection(zkBitMsg& msg) {
    zkVec3 dir = BitsToDir(msg.ReadBits(zkProjectile::IMPACT_DIR_BITS), zkProjectile::IMPACT_DIR_BITS);
    // A zero vector has no direction to scale to length one, so it is returned as it is.
    if (dir.LengthSqr() != 0.0f) {
        dir.Normalize();
    }
    return dir;
}

// The client's material for a server's material index: false when the index
// names nothing the server made known or nothing the client has; the
// material is then none.
bool ClientMaterial(int serverIndex, const zkMaterial*& material) {
    material = nullptr;
    // An index of -1 is the server's way of saying the surface has no material. That is a valid
    // answer, so the result is true with a null material.
    if (serverIndex == -1) {
        return true;
    }
    const zkList<int>& remap = gameLocal.clientDeclRemap[gameLocal.localClientNum][REMAPPED_DECL_MATERIAL];
    // The range tests come before the lookup because the index arrives from the network. An entry
    // of -1 in the table means the server's material was never mapped on this client.
    if (serverIndex < 0 || serverIndex >= remap.Num() || remap[serverIndex] == -1) {
        return false;
    }
    const int index = gameLocal.ClientRemapDecl(REMAPPED_DECL_MATERIAL, serverIndex);
    // The remapped index is a second, separate number, so it gets its own range test against the
    // client's declarations before it selects one.
    if (index < 0 || index >= declManager->GetNumDecls(DECL_MATERIAL)) {
        return false;
    }
    material = declManager->MaterialByIndex(index, true);
    return material != nullptr;
}

float FloatDraw() { return gameLocal.RandomFraction(); }
}  // namespace

// A light handle of -1 means no light is registered; FreeLightDef, Save and Restore all rely on
// that value. The damage scale starts at 1, so splash damage is unscaled unless something changes
// it.
zkProjectile::zkProjectile()
    : owner(0), flagBits(0), thrustForce(0.0f), thrustEndTime(0), damageScale(1.0f), lightParms{}, lightHandle(-1),
      lightOffset(vec3Zero), lightFadeStart(0), lightFadeEnd(0), lightColour(vec3Zero), flySmoke(nullptr),
      flySmokeTime(0), state(SPAWNED), fullNetPhysics(false) {
    entityFlags.networkSync = true;
}

zkProjectile::~zkProjectile() {
    // Sound and light are held outside the entity, so they have to be released here. After a
    // fizzle the light handle is already -1 and FreeLightDef does nothing.
    StopSound(0, false);
    FreeLightDef();
}

void zkProjectile::Spawn() {
    rigidBody.SetSelf(this);
    // Until SetPhysics below, GetPhysics() still returns the physics object the entity had before.
    // The clip model, origin and axis must therefore be copied into rigidBody first; afterwards
    // GetPhysics() would be rigidBody itself.
    rigidBody.SetClipModel(new zkClipModel(GetPhysics()->GetClipModel()), 1.0f);
    rigidBody.SetOrigin(GetPhysics()->GetOrigin());
    rigidBody.SetAxis(GetPhysics()->GetAxis());
    // With no contents and no clip mask the body neither blocks anything nor is stopped by
    // anything while it waits for launch.
    rigidBody.SetContents(0);
    rigidBody.SetClipMask(0);
    // Installing the body wakes it; it rests until the game's launch.
    SetPhysics(&rigidBody);
    rigidBody.PutToRest();
}

// ---------------------------------------------------------------------------
// The operations the game's own projectile fills

void zkProjectile::Create(zkEntity*, const zkVec3&, const zkMat3&) {}

void zkProjectile::CreateWithDirection(zkEntity*, const zkVec3&, const zkVec3&) {}

// Because this body is empty, a projectile that is not a wqProjectile never leaves CREATED through
// the replay; ReplayStep does not even call it for such a type.
void zkProjectile::Launch(const zkVec3&, const zkMat3&, const zkVec3&, float, float, float) {}

void zkProjectile::LaunchWithDirection(const zkVec3&, const zkVec3&, const zkVec3&, float, float, float) {}

// Killed and ReplayLaunchedEnd call this with a trace made up by TraceAtPhysics, not one from a
// real movement. An override should expect the contact point to be the projectile's own origin.
void zkProjectile::ProjectileHook130(const traceResult_t&, zkEntity*) {}

void zkProjectile::HideAndRemoveFx() {}

// ---------------------------------------------------------------------------
// Life cycle

void zkProjectile::Fizzle() {
    // The three end states return at once, so a second call, for example a posted event after a
    // kill, neither restarts the sound nor posts another removal.
    if (state == FIZZLED || state == EXPLODED || state == COLLIDED) {
        return;
    }
    // The flight sound and the fizzle sound share the body channel, so the first is stopped before
    // the second starts.
    StopSound(SOUND_CHANNEL_BODY, false);
    StartSound("snd_fizzle", SOUND_CHANNEL_BODY, 0, false, nullptr);
    // Only the time is cleared. The particle pointer stays set, so Save still writes it and
    // Restore still reads it back.
    if (flySmoke != nullptr && flySmokeTime != 0) {
        flySmokeTime = 0;
    }
    // From here on the entity is only a hidden shell: it takes no damage, has no contents, is
    // unlinked from clipping and lies at rest until it is removed.
    entityFlags.takedamage = false;
    rigidBody.SetContents(0);
    rigidBody.UnlinkClip();
    rigidBody.PutToRest();
    Hide();
    FreeLightDef();
    state = FIZZLED;
    // A client stops here. Removal is posted only where the game is not a client, so the client
    // copy does not delete itself on its own timer.
    if (gameLocal.isClient) {
        return;
    }
    // A fizzle still waiting in the queue, such as one set as a lifetime, is dropped because its
    // work is done. The hidden entity then lives on for remove_time milliseconds, 1500 unless the
    // key says otherwise.
    CancelEvents(&EV_Fizzle);
    PostEventMS(&EV_ImmediateRemove, spawnArgs.GetInt("remove_time", "1500"));
}

// Builds a contact at the projectile's own position with the normal pointing straight up. Every
// other field is zero, including the fraction and the entity number, so a caller that needs a
// particular entity must fill it in, as ReplayLaunchedEnd does.
traceResult_t zkProjectile::TraceAtPhysics() const {
    traceResult_t trace{};
    trace.endpos = GetPhysics()->GetOrigin();
    trace.endAxis = GetPhysics()->GetAxis();
    trace.c.point = GetPhysics()->GetOrigin();
    trace.c.normal.Set(0.0f, 0.0f, 1.0f);
    return trace;
}

void zkProjectile::Killed(zkEntity*, zkEntity*, int, const zkVec3&, int) {
    // Without the key, or with it at 0, a killed projectile fizzles quietly. Any other number
    // sends it through the collision hook instead, after which the body is brought to rest.
    if (spawnArgs.GetInt("detonate_on_death", "0") == 0) {
        Fizzle();
        return;
    }
    ProjectileHook130(TraceAtPhysics(), nullptr);
    rigidBody.ClearContacts();
    rigidBody.PutToRest();
}

void zkProjectile::FreeLightDef() {
    if (lightHandle == -1) {
        return;
    }
    if (gameRenderWorld != nullptr) {
        RenderWorldFreeLightDef(gameRenderWorld, lightHandle);
    }
    // The handle is reset even when there is no render world, so nothing later tries to free or
    // save a light that is gone.
    lightHandle = -1;
}

void zkProjectile::Event_Touch(zkEntity*, traceResult_t*) {}

void zkProjectile::Event_RadiusDamage(zkEntity* ignore) {
    // An absent or empty key means the projectile has no splash damage, and the event ends without
    // effect.
    const char* splash = spawnArgs.GetString("def_splash_damage");
    if (splash[0] == '\0') {
        return;
    }
    // The centre is the body's position at the time the event runs. The owner is looked up from
    // its handle at the same moment, not remembered from launch.
    gameLocal.RadiusDamage(rigidBody.GetOrigin(), this, GetOwner(), ignore, this, splash, damageScale);
}

// Scripts see the raw state number, so renumbering the states would change what scripts compare
// against as well as the snapshot and save formats.
void zkProjectile::Event_GetProjectileState() { zkThread::ReturnInt(state); }

// Works on a definition's dictionary, not on the projectile's own spawnArgs, so it needs no
// instance. A missing key gives a zero vector.
zkVec3 zkProjectile::GetVelocity(const zkDict* projectileDef) {
    zkVec3 velocity = vec3Zero;
    projectileDef->GetVector("velocity", "0 0 0", velocity);
    return velocity;
}

zkVec3 zkProjectile::GetGravity(const zkDict* projectileDef) {
    // The key holds a positive strength and the result points down: a gravity of 200 becomes (0,
    // 0, -200).
    return zkVec3(0.0f, 0.0f, -projectileDef->GetFloat("gravity", "0"));
}

// The owner is kept as a handle, not a pointer, so callers must be ready for null when the handle
// no longer names an entity.
zkEntity* zkProjectile::GetOwner() const { return gameLocal.EntityForHandle(owner); }

void zkProjectile::ClientPredictionThink() {
    if (!gameLocal.isNewClientFrame) {
        return;
    }
    // The crawler grenade skips both tests below: it thinks even without a model and keeps its
    // physics while hidden.
    if (!IsType(wqProjectileCrawlerGrenade::Type)) {
        if (renderEntity.hModel == nullptr) {
            return;
        }
        // A hidden projectile loses its physics thinking but still reaches Think below.
        if (IsHidden()) {
            BecomeInactive(THINK_PHYSICS);
        }
    }
    Think();
}

// ---------------------------------------------------------------------------
// Snapshots

void zkProjectile::WriteToSnapshot(zkBitMsgDelta& msg) const {
    // ReadFromSnapshot must read the same fields in the same order and widths; a change here needs
    // the same change there.
    msg.WriteBits(owner, HANDLE_BITS);
    msg.WriteBits(state, STATE_BITS);
    msg.WriteBits(IsHidden() ? 1 : 0, HIDDEN_BITS);
    // The flag itself is not sent. Server and client must hold the same value, or the reader would
    // take the bind and body data for something else or miss it.
    if (fullNetPhysics) {
        WriteBindToSnapshot(msg);
        rigidBody.WriteToSnapshot(msg);
    }
}

void zkProjectile::ReadFromSnapshot(zkBitMsgDelta& msg) {
    const int newOwner = msg.ReadBits(HANDLE_BITS);
    // An owner the client cannot resolve leaves the old one in place. The handle is sent in every
    // snapshot, so a later one can still bring the change once that entity exists.
    if (newOwner != owner && gameLocal.EntityForHandle(newOwner) != nullptr) {
        owner = newOwner;
    }
    // The new state is only held here and not acted on until the rest has been read, so even a
    // refused state leaves the message read to its end.
    const int newState = msg.ReadBits(STATE_BITS);
    if (msg.ReadBits(HIDDEN_BITS) != 0) {
        Hide();
        // RemoveProjectile belongs to wqProjectile, so the type test must pass before the cast.
        if (IsType(wqProjectile::Type) && GetNextTeamEntity() != nullptr) {
            static_cast<wqProjectile*>(this)->RemoveProjectile(TEAM_REMOVE_DELAY_MS);
        }
    } else if (state == EXPLODED) {
        // The state is still the client's old one at this point. A projectile that has already
        // exploded here stays hidden even if the snapshot says it is visible.
        Hide();
    } else {
        Show();
    }
    if (fullNetPhysics) {
        ReadBindFromSnapshot(msg);
        rigidBody.ReadFromSnapshot(msg);
    }
    // Taken after the body has been read, so the replayed launch or explosion gets the value that
    // goes with this snapshot.
    const zkVec3 pushedVelocity = rigidBody.GetPushedLinearVelocity();
    if (newState > COLLIDED || state > COLLIDED) {
        gameLocal.Warning("projectile '%s': snapshot state %d refused", GetName(), newState);
    } else {
        // A step that leaves the state where it was would leave it there on every further step.
        for (int step = 0; step < MAX_REPLAY_STEPS && state != newState; step++) {
            // Create and Launch run only for wqProjectile, so a plain projectile in CREATED makes
            // no progress. Comparing the state before and after ends the loop on the first such
            // step.
            const int before = state;
            ReplayStep(newState, pushedVelocity);
            if (state == before) {
                break;
            }
        }
    }
    // Visuals are refreshed only when the delta message carried a difference from its base.
    if (msg.HasChanged()) {
        UpdateVisuals();
    }
}

void zkProjectile::ReplayStep(int newState, const zkVec3& pushedVelocity) {
    switch (state) {
        // This step only advances the number; the real work of creation and launch happens
        // together in the next one.
        case SPAWNED:
            state = CREATED;
            break;
        case CREATED:
            if (IsType(wqProjectile::Type)) {
                auto* game = static_cast<wqProjectile*>(this);
                // Copied by value so that Create and Launch receive the same axis, whatever Create
                // does to the projectile.
                const zkMat3 axis = game->GetLaunchAxis();
                Create(GetOwner(), game->GetLaunchOrigin(), axis);
                Launch(game->GetLaunchOrigin(), axis, pushedVelocity, 0.0f, 1.0f, 1.0f);
            }
            break;
        case LAUNCHED:
            // Without full physics the client has no body motion to replay, so it clears the
            // effects and jumps straight to the server's state. The hit itself is played
            // separately, through ReadImpactEvent.
            if (!fullNetPhysics) {
                HideAndRemoveFx();
                state = newState;
            } else if (newState == FIZZLED) {
                Fizzle();
            } else {
                ReplayLaunchedEnd(newState, pushedVelocity);
            }
            break;
        // Reached from FIZZLED, EXPLODED and COLLIDED when the server reports another state. The
        // render entity is rebuilt from spawnArgs and the state returns to SPAWNED, so the
        // following steps play a fresh life in order.
        default:
            StopSound(SOUND_CHANNEL_BODY2, false);
            gameEditLocal.SpawnArgsToRenderEntity(&spawnArgs, &renderEntity);
            state = SPAWNED;
            break;
    }
}

void zkProjectile::ReplayLaunchedEnd(int newState, const zkVec3& pushedVelocity) {
    traceResult_t trace = TraceAtPhysics();
    // The snapshot does not say what was hit, so the replay names the world as the thing struck.
    trace.c.entityNum = WORLD_ENTITY_NUMBER;
    if (!IsType(wqProjectile::Type)) {
        ProjectileHook130(trace, nullptr);
        return;
    }
    auto* game = static_cast<wqProjectile*>(this);
    // Copied before ProcessCollision, so the collision is judged by the motion the projectile had
    // when it arrived.
    const zkVec3 velocity = GetPhysics()->GetLinearVelocity();
    const int removeDelay = game->ProcessCollision(trace, velocity);
    // The state is tested again because ProcessCollision may already have moved it to EXPLODED;
    // Explode then must not run a second time.
    if (newState == EXPLODED && state != EXPLODED) {
        game->Explode(&trace, pushedVelocity, removeDelay);
    }
    if (newState == COLLIDED) {
        state = COLLIDED;
    }
}

// ---------------------------------------------------------------------------
// The impact event

bool zkProjectile::ClientReceiveEvent(int event, int time, zkBitMsg& msg) {
    // Events other than the impact belong to the base class, whose answer is passed on unchanged.
    if (event != EVENT_IMPACT) {
        return zkEntity::ClientReceiveEvent(event, time, msg);
    }
    // ReadImpactEvent casts to wqProjectile without a test of its own, so this check must stay in
    // front of it. The event still counts as handled, hence true.
    if (!IsType(wqProjectile::Type)) {
        gameLocal.Warning("zkProjectile::ClientReceiveEvent: this is not of type wqProjectile!");
        return true;
    }
    ReadImpactEvent(msg);
    return true;
}

void zkProjectile::ReadImpactEvent(zkBitMsg& msg) {
    // One test for the whole fixed size covers all the reads that follow, so none of them needs
    // its own.
    if (msg.GetRemainingReadBits() < IMPACT_EVENT_BITS) {
        gameLocal.Warning("projectile '%s': impact event too short", GetName());
        return;
    }
    traceResult_t trace{};
    // The order of these reads is the wire format and has to match the sender field by field.
    trace.c.contents = msg.ReadBits(IMPACT_CONTENTS_BITS);
    trace.c.dist = ReadRawFloat(msg);
    trace.c.entityNum = msg.ReadBits(IMPACT_ENTITY_BITS);
    trace.c.contactId = msg.ReadBits(-IMPACT_ID_BITS);
    // The negative width asks for a signed number, which is what lets -1 arrive as the mark for no
    // material.
    const int materialIndex = msg.ReadBits(-IMPACT_MATERIAL_BITS);
    trace.c.modelFeature = msg.ReadBits(IMPACT_FEATURE_BITS);
    trace.c.normal = ReadDirection(msg);
    trace.c.point.x = ReadRawFloat(msg);
    trace.c.point.y = ReadRawFloat(msg);
    trace.c.point.z = ReadRawFloat(msg);
    trace.c.trmFeature = msg.ReadBits(IMPACT_FEATURE_BITS);
    trace.c.type = msg.ReadBits(IMPACT_TYPE_BITS);
    trace.fraction = ReadRawFloat(msg);
    zkVec3 velocity;
    for (int i = 0; i < 3; i++) {
        velocity[i] = UnpackVelocity(msg.ReadBits(IMPACT_VELOCITY_BITS));
    }
    // Only one direction is sent for the final axis. ToMat3 supplies the other two vectors, so the
    // roll around that direction is not carried over.
    trace.endAxis = ReadDirection(msg).ToMat3();
    trace.endpos = trace.c.point;
    // The replay places the projectile at the contact point.
    if (!trace.c.point.IsFinite() || !std::isfinite(trace.fraction) || !std::isfinite(trace.c.dist)) {
        gameLocal.Warning("projectile '%s': impact event with a value that is not finite", GetName());
        return;
    }
    // An unknown material does not cancel the impact: ClientMaterial has left the pointer null and
    // the collision goes on without one.
    if (!ClientMaterial(materialIndex, trace.c.material)) {
        gameLocal.Warning("projectile '%s': impact event names unknown material %d, read as none", GetName(),
                          materialIndex);
    }
    const int hit = trace.c.entityNum;
    // The number is used as an index, so the range is tested before the lookup. An entity the
    // client does not have ends the event without a warning.
    if (hit < 0 || hit >= MAX_GENTITIES || gameLocal.entities[hit] == nullptr) {
        return;
    }
    // The impact has to be handled as that of a projectile in flight, even if a snapshot has
    // already moved the state on. With EXPLODED set, the state becomes LAUNCHED for the call and
    // EXPLODED again afterwards, so any state set by DispatchCollision is dropped and snapshots
    // keep control of it.
    const int savedState = state;
    state = LAUNCHED;
    static_cast<wqProjectile*>(this)->DispatchCollision(trace, velocity);
    state = savedState;
}

// ---------------------------------------------------------------------------
// Save and restore

void zkProjectile::Save(zkSaveGame* savefile) const {
    // Restore reads these values back in exactly this order, so a field added here must be added
    // at the same place there.
    savefile->WriteInt(owner);
    savefile->WriteByte(flagBits);
    savefile->WriteFloat(thrustForce);
    savefile->WriteInt(thrustEndTime);
    savefile->WriteRenderLight(lightParms);
    savefile->WriteVec3(lightOffset);
    savefile->WriteInt(lightFadeStart);
    savefile->WriteInt(lightFadeEnd);
    savefile->WriteVec3(lightColour);
    savefile->WriteDecl(flySmoke);
    savefile->WriteInt(flySmokeTime);
    savefile->WriteInt(state);
    savefile->WriteFloat(damageScale);
    savefile->WriteEmbeddedObject(rigidBody);
    // A light handle only has meaning in the render world that gave it out, so the save records
    // just whether there was a light; lightParms above is enough to make a new one.
    savefile->WriteBool(lightHandle != -1);
}

void zkProjectile::Restore(zkRestoreGame* savefile) {
    savefile->ReadInt(owner);
    savefile->ReadByte(flagBits);
    savefile->ReadFloat(thrustForce);
    savefile->ReadInt(thrustEndTime);
    savefile->ReadRenderLight(lightParms);
    savefile->ReadVec3(lightOffset);
    savefile->ReadInt(lightFadeStart);
    savefile->ReadInt(lightFadeEnd);
    savefile->ReadVec3(lightColour);
    savefile->ReadParticle(flySmoke);
    savefile->ReadInt(flySmokeTime);
    savefile->ReadInt(state);
    // The number comes from a file and later drives ReplayStep and the three-bit snapshot field,
    // so anything outside SPAWNED to COLLIDED is reported as an error.
    if (state < SPAWNED || state > COLLIDED) {
        savefile->Error("projectile '%s' has state %d", GetName(), state);
    }
    savefile->ReadFloat(damageScale);
    savefile->ReadEmbeddedObject(rigidBody);
    // Points the entity at its embedded body again, before GetPhysics() is used for the smoke
    // below.
    SetPhysicsPointer(&rigidBody);
    bool hadLight = false;
    // Read before the render world is looked at, so the position in the save stays right whether
    // or not a light can be made.
    savefile->ReadBool(hadLight);
    lightHandle = -1;
    if (hadLight && gameRenderWorld != nullptr) {
        lightHandle = RenderWorldAddLightDef(gameRenderWorld, &lightParms);
    }
    if (flySmoke != nullptr && gameLocal.smokeParticles != nullptr) {
        gameLocal.smokeParticles->EmitSmoke(flySmoke, gameLocal.time, FloatDraw(), GetPhysics()->GetOrigin(),
                                            GetPhysics()->GetAxis());
    }
}

// ---------------------------------------------------------------------------
// The guided projectile

namespace {
// Turns a draw between 0 and 1 into an offset around zero: 0 gives -1, 0.5 gives 0 and 0.75 gives
// 0.5.
float CenteredDraw() { return 2.0f * (FloatDraw() - 0.5f); }

// The living, shown enemy of the actor with the most health, or null.
zkActor* HealthiestEnemy(zkActor* actor) {
    zkActor* best = nullptr;
    for (zkActor* enemy = actor->EnemyList().Next(); enemy != nullptr; enemy = enemy->EnemyNode().Next()) {
        // The comparison is strict, so among equals the first in the list wins: with healths 50,
        // 80, 80 the second entry is chosen.
        if (!enemy->IsHidden() && (best == nullptr || enemy->health > best->health)) {
            best = enemy;
        }
    }
    return best;
}
}  // namespace

zkGuidedProjectile::zkGuidedProjectile()
    : flightSpeed(0.0f), targetEntity(0), randomScale(0.0f, 0.0f, 0.0f), randomAngles(0.0f, 0.0f, 0.0f),
      flightAngles(0.0f, 0.0f, 0.0f), nextRandomTime(0), turnMax(0.0f), clampDist(0.0f), burstMode(false),
      steeringEnded(false), burstDist(0.0f), burstVelocity(0.0f) {}

zkGuidedProjectile::~zkGuidedProjectile() = default;

zkEntity* zkGuidedProjectile::GetTarget() const { return gameLocal.EntityForHandle(targetEntity); }

// None of the arguments is used. Speed and heading come from rigidBody, so the body must already
// have its launch velocity when this runs. Starting flightAngles from that velocity makes the
// first Think turn from the true heading.
void zkGuidedProjectile::LaunchWithDirection(const zkVec3&, const zkVec3&, const zkVec3&, float, float, float) {
    ChooseTarget();
    const zkVec3& velocity = rigidBody.GetLinearVelocity();
    flightAngles = zkAngles(velocity.ToPitch(), velocity.ToYaw(), 0.0f);
    flightSpeed = velocity.Length();
    ReadSteeringKeys();
    RefreshVisuals();
}

void zkGuidedProjectile::ChooseTarget() {
    zkEntity* shooter = GetOwner();
    // Without an owner the target is left as it was. The same holds for an owner that is neither
    // an AI nor a player.
    if (shooter == nullptr) {
        return;
    }
    if (shooter->IsType(zkAI::Type)) {
        targetEntity = gameLocal.HandleOf(static_cast<zkAI*>(shooter)->GetEnemy());
    } else if (shooter->IsType(zkPlayer::Type)) {
        ChooseTargetForPlayer(shooter);
    }
}

void zkGuidedProjectile::ChooseTargetForPlayer(zkEntity* shooter) {
    auto* player = static_cast<zkPlayer*>(shooter);
    zkVec3 eyeOrigin;
    zkMat3 viewAxis;
    player->GetEyeTransform(eyeOrigin, viewAxis);
    const zkVec3 eye = player->GetEyePosition();
    traceResult_t trace{};
    // A null clip model makes this a trace along a line, and passing the player keeps it from
    // ending on the shooter.
    gameLocal.clip.Translation(trace, eye, eye + viewAxis[0] * AIM_TRACE_LENGTH, nullptr, mat3Identity,
                               AIM_TRACE_CONTENTS, player);
    if (trace.fraction < 1.0f) {
        targetEntity = gameLocal.HandleOf(gameLocal.GetTraceEntity(trace));
    }
    const zkEntity* aimed = GetTarget();
    // The aimed entity is kept only if it is an actor of another team. A wall, a teammate or a
    // miss falls back to the healthiest enemy, which may be none.
    if (aimed == nullptr || !aimed->IsType(zkActor::Type) ||
        static_cast<const zkActor*>(aimed)->GetTeam() == player->GetTeam()) {
        targetEntity = gameLocal.HandleOf(HealthiestEnemy(player));
    }
}

void zkGuidedProjectile::ReadSteeringKeys() {
    zkVec3 scale;
    // By default pitch and yaw may wander by up to 15 degrees either way, and roll not at all.
    spawnArgs.GetVector("random", "15 15 0", scale);
    randomScale = zkAngles(scale.x, scale.y, scale.z);
    // The key is in degrees per second and the stored limit in degrees per tic. At 60 tics a
    // second, 180 would become 3 degrees for each Think.
    turnMax = spawnArgs.GetFloat("turn_max", "180") / static_cast<float>(NOMINAL_TICS_PER_SECOND);
    clampDist = spawnArgs.GetFloat("clamp_dist", "256");
    burstMode = spawnArgs.GetInt("burstMode", "0") != 0;
    steeringEnded = false;
    burstDist = spawnArgs.GetFloat("burstDist", "64");
    // A factor on the velocity, not a speed: 1.25 makes the burst a quarter faster.
    burstVelocity = spawnArgs.GetFloat("burstVelocity", "1.25");
}

void zkGuidedProjectile::ComputeSeekPoint(zkVec3& out) {
    zkEntity* target = GetTarget();
    if (target == nullptr) {
        // With no target the point lies two seconds ahead on the present course, so apart from the
        // wobble the projectile flies straight on.
        out = GetPhysics()->GetOrigin() + rigidBody.GetLinearVelocity() * 2.0f;
    } else if (target->IsType(zkActor::Type)) {
        // Aims a little below the eyes, by EYE_DROP units.
        out = static_cast<zkActor*>(target)->GetEyePosition() - zkVec3(0.0f, 0.0f, EYE_DROP);
    } else {
        out = target->GetPhysics()->GetOrigin();
    }
}

void zkGuidedProjectile::DrawWobble() {
    randomAngles.pitch = CenteredDraw() * randomScale.pitch;
    randomAngles.yaw = CenteredDraw() * randomScale.yaw;
    randomAngles.roll = CenteredDraw() * randomScale.roll;
    // The offsets stay in force until this time has passed, so the course drifts in stretches
    // instead of shaking at every tic.
    nextRandomTime = gameLocal.time + WOBBLE_INTERVAL_MS;
}

float zkGuidedProjectile::WobbleFraction(float dist) const {
    // A clamp distance of zero or less would divide by zero or turn the wobble round: full wobble instead.
    if (clampDist <= 0.0f) {
        return 1.0f;
    }
    // The wobble fades as the target gets near. With a clamp distance of 256, a distance of 64
    // leaves a quarter of it, and beyond 256 it is full.
    return std::min(dist / clampDist, 1.0f);
}

// With a limit of 3, an angle of 10 becomes 3, -10 becomes -3 and 2 stays 2.
float zkGuidedProjectile::LimitTurn(float angle) const {
    // Written out rather than clamped: a negative limit from a key or a save must not break the clamp's order.
    return std::max(-turnMax, std::min(turnMax, angle));
}

void zkGuidedProjectile::Think() {
    // After the burst the velocity set last is left alone, so the projectile no longer follows its
    // target.
    if (state != LAUNCHED || steeringEnded) {
        return;
    }
    zkVec3 seek;
    ComputeSeekPoint(seek);
    if (nextRandomTime < gameLocal.time) {
        DrawWobble();
    }
    const zkVec3 nose = rigidBody.GetOrigin() + rigidBody.GetAxis()[0] * NOSE_LENGTH;
    zkVec3 dir = seek - nose;
    const float dist = dir.Length();
    // At zero distance there is no direction to scale, and the division would fail.
    if (dist != 0.0f) {
        dir *= 1.0f / dist;
    }
    const zkAngles wanted(dir.ToPitch(), dir.ToYaw(), 0.0f);
    // The wobble is added to the turn before the limit is applied, so it can never make the
    // projectile turn faster than turnMax.
    zkAngles diff = wanted - flightAngles + randomAngles * WobbleFraction(dist);
    // Must come before the limit so the turn takes the short way round. From yaw 350 to a wanted
    // 10 the raw difference is -340, which becomes 20; a limit of 3 then gives 353, not 347.
    diff.Normalize180();
    diff.pitch = LimitTurn(diff.pitch);
    diff.yaw = LimitTurn(diff.yaw);
    diff.roll = LimitTurn(diff.roll);
    flightAngles = flightAngles + diff;
    const zkVec3 forward = flightAngles.ToForward();
    // The speed is taken from launch each time, so whatever changed the body's speed in between is
    // undone here and only the direction is steered.
    zkVec3 velocity = forward * flightSpeed;
    // The last steering step: a flight speed of 400 with the default factor leaves at 500.
    // flightSpeed itself keeps its old value.
    if (burstMode && dist < burstDist) {
        steeringEnded = true;
        velocity *= burstVelocity;
    }
    rigidBody.SetLinearVelocity(velocity);
    const zkMat3 axis = forward.ToMat3();
    // Turns the body a quarter turn about its second axis, so the flight direction ends up in the
    // third row. The minus sign keeps the three axes right-handed.
    rigidBody.SetAxis(zkMat3(-axis[2], axis[1], axis[0]));
}

void zkGuidedProjectile::Save(zkSaveGame* savefile) const {
    // Writes only the guided part; the order is the format that Restore below depends on.
    savefile->WriteInt(targetEntity);
    savefile->WriteFloat(flightSpeed);
    savefile->WriteAngles(randomScale);
    savefile->WriteAngles(randomAngles);
    savefile->WriteInt(nextRandomTime);
    savefile->WriteFloat(turnMax);
    savefile->WriteFloat(clampDist);
    savefile->WriteAngles(flightAngles);
    savefile->WriteBool(burstMode);
    savefile->WriteBool(steeringEnded);
    savefile->WriteFloat(burstDist);
    savefile->WriteFloat(burstVelocity);
}

void zkGuidedProjectile::Restore(zkRestoreGame* savefile) {
    savefile->ReadInt(targetEntity);
    savefile->ReadFloat(flightSpeed);
    savefile->ReadAngles(randomScale);
    savefile->ReadAngles(randomAngles);
    savefile->ReadInt(nextRandomTime);
    // Saved as degrees per tic, so it must not be divided again here as ReadSteeringKeys does with
    // the key.
    savefile->ReadFloat(turnMax);
    savefile->ReadFloat(clampDist);
    savefile->ReadAngles(flightAngles);
    savefile->ReadBool(burstMode);
    savefile->ReadBool(steeringEnded);
    savefile->ReadFloat(burstDist);
    savefile->ReadFloat(burstVelocity);
}
