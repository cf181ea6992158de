// The harvester mine: triggers, flight, attraction, explosion, debris and its light.

#include "game/specific/projectiles/HarvesterMine.h"

#include <algorithm>
#include <cmath>

#include "baselib/math/Math.h"
#include "baselib/message/BitMsgDelta.h"
#include "framework/DeclManager.h"
#include "game/actors/Actor.h"
#include "game/props/Debris.h"
#include "game/EngineAccess.h"
#include "game/GameLocal.h"
#include "game/projectiles/Projectile.h"
#include "game/gamesys/Utils.h"
#include "game/commands/SpawnCommands.h"
#include "game/gamesys/SaveGame.h"
#include "game/physics/clip/ClipModel.h"
#include "game/specific/entity/FxInfo.h"
#include "game/specific/entity/SpawnKeys.h"

// Runs a mine from placement to removal. Spawning binds two triggers to it, Create sets its owner
// and light, and Launch swaps in its own rigid body and posts the fuse. From then on the fuse, a
// trigger, lethal damage or, on a client, a snapshot leads into Explode, where mineState lets a
// single explosion through. Explode replaces the flight light with a fading one, and PresentLight
// keeps either up to date after the base class has thought. Create has to come before Launch,
// because the new body takes its collision owner from the owner stored there.
const zkEventDef EV_Mine_ApplyAttractionTowards("applyAttractionTowards", "e");

namespace {


bool DiffersBy(const zkVec3& a, const zkVec3& b, float epsilon) {
    return std::fabs(a.x - b.x) > epsilon || std::fabs(a.y - b.y) > epsilon || std::fabs(a.z - b.z) > epsilon;
}
}  // namespace

wqHarvesterMine::wqHarvesterMine() = default;

// The triggers are separate entities held by handle, so their removal is posted here. A trigger
// that is already gone resolves to null and is skipped. The light definition lives in the render
// world and has to be freed by hand.
wqHarvesterMine::~wqHarvesterMine() {
    for (zkEntity* trigger : {GetDetonateTrigger(), GetAttractionTrigger()}) {
        if (trigger != nullptr) {
            trigger->PostEventMS(&EV_Remove, 0);
        }
    }
    FreeLight();
}

// ---------------------------------------------------------------------------
// Spawn and persistence

zkEntity* wqHarvesterMine::SpawnTrigger(const char* defKey, const char* minsKey, const char* minsDefault,
                                        const char* maxsKey, const char* maxsDefault, bool attraction) {
    zkDict args;
    args.Set("origin", GetPhysics()->GetOrigin().ToString(2));
    args.Set("rotation", GetPhysics()->GetAxis().ToString(2));
    // The mine names itself as the trigger's target, which is how a touch of either trigger finds
    // its way back to this mine's event handlers.
    args.Set("target", GetName());
    args.Set("triggerBehavior", "1");
    args.Set("mins", spawnArgs.GetString(minsKey, minsDefault));
    args.Set("maxs", spawnArgs.GetString(maxsKey, maxsDefault));
    if (attraction) {
        args.Set("refire", FormatTemp("%f", spawnArgs.GetFloat("attractionUpdateFrequency", "0")));
        // This string has to match the name given to EV_Mine_ApplyAttractionTowards, so a rename
        // must change both.
        args.Set("eventDef", "applyAttractionTowards");
    }
    zkEntity* trigger = gameLocal.SpawnObject(spawnArgs.GetString(defKey, ""), &args);
    trigger->Bind(this, true);
    return trigger;
}

// The mine's state travels to clients: their copy rolls where the server's rolls, explodes with it and goes
// when the server's goes, instead of waiting on a client for good after the server's exploded.
void wqHarvesterMine::Spawn() {
    entityFlags.networkSync = true;
    detonateTrigger = gameLocal.HandleOf(SpawnTrigger("def_detonateTrigger", "detonationMins", "-10 -10 -10",
                                                      "detonationMaxs", "10 10 10", false));
    attractionTrigger = gameLocal.HandleOf(SpawnTrigger("def_attractionTrigger", "attractionMins", "-20 -20 -20",
                                                        "attractionMaxs", "20 20 20", true));
}

// The order here is the format: Restore reads the same fields in the same sequence, so a new field
// has to go at the same place in both. lightHandle is left out because it is an index into the
// running render world.
void wqHarvesterMine::Save(zkSaveGame* savefile) const {
    savefile->WriteInt(detonateTrigger);
    savefile->WriteInt(attractionTrigger);
    savefile->WriteEmbeddedObject(physicsObj);
    savefile->WriteInt(owner);
    savefile->WriteRenderLight(light);
    savefile->WriteVec3(lightOffset);
    savefile->WriteInt(lightFadeStart);
    savefile->WriteInt(lightFadeEnd);
    savefile->WriteVec3(explodeLightColor);
    savefile->WriteInt(mineState);
}

void wqHarvesterMine::Restore(zkRestoreGame* savefile) {
    savefile->ReadInt(detonateTrigger);
    savefile->ReadInt(attractionTrigger);
    savefile->ReadEmbeddedObject(physicsObj);
    // The mine's own physics is set up, with a clip model, only at its launch; until then the
    // default physics holds the clip model and stays installed. Either is installed as saved.
    if (physicsObj.GetClipModel() != nullptr) {
        SetPhysicsPointer(&physicsObj);
    }
    savefile->ReadInt(owner);
    savefile->ReadRenderLight(light);
    savefile->ReadVec3(lightOffset);
    savefile->ReadInt(lightFadeStart);
    savefile->ReadInt(lightFadeEnd);
    savefile->ReadVec3(explodeLightColor);
    savefile->ReadInt(mineState);
    if (mineState < 0 || mineState > EXPLODED) {
        savefile->Error("mine '%s' has state %d", GetName(), mineState);
    }
    // With no handle held, the next PresentLight adds the restored light to the render world as a
    // new definition instead of updating one that is not there.
    lightHandle = -1;
}

zkEntity* wqHarvesterMine::GetOwner() const { return gameLocal.EntityForHandle(owner); }

zkEntity* wqHarvesterMine::GetDetonateTrigger() const { return gameLocal.EntityForHandle(detonateTrigger); }

zkEntity* wqHarvesterMine::GetAttractionTrigger() const { return gameLocal.EntityForHandle(attractionTrigger); }

// ---------------------------------------------------------------------------
// Create and launch

void wqHarvesterMine::Create(zkEntity* newOwner, const zkVec3& origin, const zkMat3& axis) {
    Unbind();
    SetOrigin(origin);
    SetAxis(axis);
    owner = gameLocal.HandleOf(newOwner);
    FreeLight();
    light = {};
    const char* shader = spawnArgs.GetString("mtr_light_shader", "");
    if (shader[0] != '\0') {
        light.lightMaterial = declManager->FindMaterial(shader, true);
        light.pointShape = true;
        light.radiusExtents = VectorKey(spawnArgs, "light_size", "0 0 0");
        const zkVec3 colour = VectorKey(spawnArgs, "light_color", "1 1 1");
        light.materialParms[0] = colour.x;
        light.materialParms[1] = colour.y;
        light.materialParms[2] = colour.z;
        light.materialParms[3] = 1.0f;
        BecomeActive(THINK_GENERAL);
    }
    lightOffset = VectorKey(spawnArgs, "light_offset", "0 0 0");
    // Without contents the placed mine is not solid; SetupPhysics gives the new body its contents
    // at launch.
    GetPhysics()->SetContents(0);
    mineState = PLACED;
}

void wqHarvesterMine::Launch(const zkVec3& origin, const zkMat3& axis, const zkVec3& pushVelocity) {
    if (health > 0) {
        entityFlags.takedamage = true;
    }
    Unbind();
    SetupPhysics(origin, axis, pushVelocity);
    // A client posts no fuse, since its copy explodes when a snapshot brings the server's state. A
    // missing or negative fuse key becomes a delay of zero, so the explosion is then due at once.
    if (!gameLocal.isClient) {
        PostEventSec(&EV_Explode, std::max(0.0f, spawnArgs.GetFloat("fuse", "0")));
    }
    StartSound("snd_fly", SOUND_CHANNEL_BODY, 0, true, nullptr);
    mineState = FLYING;
}

// The result becomes the clip model's owner, the entity the body does not collide with. With
// collideWithOwner set the mine names itself, which lets it hit its launcher.
zkEntity* wqHarvesterMine::GetCollisionOwner() {
    return spawnArgs.GetInt("collideWithOwner", "0") != 0 ? this : GetOwner();
}

void wqHarvesterMine::SetupPhysics(const zkVec3& origin, const zkMat3& axis, const zkVec3& pushVelocity) {
    // Just the length of the velocity key counts, as the direction comes from the launch axis. A
    // key of "300 0 400" gives a speed of 500 along axis[0], to which the push velocity is added
    // unrotated.
    const float speed = VectorKey(spawnArgs, "velocity", "0 0 0").Length();
    const float mass = spawnArgs.GetFloat("mass", "0");
    if (mass <= 0.0f) {
        gameLocal.Error("Invalid mass on '%s'\n", GetClassname());
    }
    physicsObj.SetSelf(this);
    // The clip model is copied from the physics installed at this moment, so the copy has to be
    // made before SetPhysics puts physicsObj in its place.
    physicsObj.SetClipModel(new zkClipModel(GetPhysics()->GetClipModel()), 1.0f, 0, true);
    if (physicsObj.GetClipModel() != nullptr) {
        physicsObj.GetClipModel()->SetOwner(GetCollisionOwner());
    }
    physicsObj.SetMass(mass);
    physicsObj.SetFriction(spawnArgs.GetFloat("linear_friction", "0"), 1.0f,
                           spawnArgs.GetFloat("contact_friction", "0"));
    physicsObj.SetBouncyness(spawnArgs.GetFloat("bounce", "0"));
    physicsObj.SetGravity(gameLocal.GetGravityNormal() * spawnArgs.GetFloat("gravity", "0"));
    physicsObj.SetContents(GetPhysicsContents());
    physicsObj.SetClipMask(MINE_CLIP_MASK);
    physicsObj.SetLinearVelocity(axis[0] * speed + pushVelocity);
    physicsObj.SetOrigin(origin);
    physicsObj.SetAxis(axis);
    SetPhysics(&physicsObj);
}

void wqHarvesterMine::SetGravity(const zkVec3& newGravity) {
    if (!DiffersBy(newGravity, GetPhysics()->GetGravity(), GRAVITY_EPSILON)) {
        return;
    }
    const float scale = spawnArgs.GetFloat("gravity", "0");
    const float worldLength = gameLocal.GetGravity().Length();
    zkVec3 gravity = vec3Zero;
    if (scale > 0.0f && worldLength > 0.0f) {
        zkVec3 dir = newGravity;
        const float length = dir.Normalize();
        // The gravity key is scaled by the new gravity's share of the world's. With a key of 400,
        // a world gravity of 1000 and a new gravity of length 500, the mine gets 400 * 500 / 1000
        // = 200 along the new direction. A zero vector has length 0 and gives no gravity.
        gravity = dir * (scale * length / worldLength);
    }
    GetPhysics()->SetGravity(gravity);
}

// ---------------------------------------------------------------------------
// Triggers and damage

traceResult_t wqHarvesterMine::CollisionHere(int entityNum, const zkVec3& normal) const {
    return CollisionAtRest(*GetPhysics(), normal, entityNum);
}

void wqHarvesterMine::Event_Activate(zkEntity* activator) {
    if (activator == GetOwner()) {
        return;
    }
    if (activator == nullptr) {
        Explode(CollisionHere(WORLD_ENTITY_NUMBER, zkVec3(0.0f, 0.0f, 1.0f)));
        return;
    }
    // The normal points from the activator to the mine. Explode hands it to SpawnDebris as the
    // middle of the spread, so the debris flies away from whoever set the mine off.
    zkVec3 normal = GetPhysics()->GetOrigin() - activator->GetPhysics()->GetOrigin();
    normal.Normalize();
    Explode(CollisionHere(activator->entityNumber, normal));
}

void wqHarvesterMine::Event_ApplyAttractionTowards(zkEntity* ent) {
    if (ent == nullptr || ent == GetOwner()) {
        return;
    }
    const zkVec3 goal = ent->IsType(zkActor::Type) ? static_cast<zkActor*>(ent)->GetEyePosition()
                                                   : ent->GetPhysics()->GetOrigin();
    const zkVec3& origin = GetPhysics()->GetOrigin();
    zkVec3 dir = goal - origin;
    dir.Normalize();
    // The direction has unit length, so each call pushes equally hard at any distance. The overall
    // pull depends on this magnitude and on how often the trigger refires.
    GetPhysics()->ApplyImpulse(0, origin, dir * spawnArgs.GetFloat("attractionMagnitude", "0"));
}

void wqHarvesterMine::Event_Explode() {
    Explode(CollisionHere(WORLD_ENTITY_NUMBER, zkVec3(0.0f, 0.0f, 1.0f)));
}

void wqHarvesterMine::Killed(zkEntity* inflictor, zkEntity* attacker, int, const zkVec3&, int) {
    zkVec3 normal = vec3Zero;
    if (inflictor != nullptr) {
        normal = inflictor->GetPhysics()->GetOrigin() - GetPhysics()->GetOrigin();
        normal.Normalize();
    }
    Explode(CollisionHere(attacker != nullptr ? attacker->entityNumber : WORLD_ENTITY_NUMBER, normal));
}

// ---------------------------------------------------------------------------
// Explosion

void wqHarvesterMine::Explode(const traceResult_t& given) {
    // The fuse event stays posted after a trigger or damage has set the mine off, so a second
    // cause can still arrive; it is turned away here.
    if (mineState == DONE || mineState == EXPLODED) {
        return;
    }
    // A fraction of 1 means the trace hit nothing, and SpawnDetonationFx would spawn no effect for
    // it. Such a trace is replaced by a contact with the world at the mine's place that keeps the
    // given normal.
    const traceResult_t collision =
        given.fraction < 1.0f ? given : CollisionHere(WORLD_ENTITY_NUMBER, given.c.normal);
    int soundLength = 0;
    StartSound("snd_explode", SOUND_CHANNEL_BODY, 0, true, &soundLength);
    FreeLight();
    light = {};
    const char* shader = spawnArgs.GetString("mtr_explode_light_shader", "");
    if (shader[0] != '\0') {
        light.lightMaterial = declManager->FindMaterial(shader, true);
        light.pointShape = true;
        light.radiusExtents = VectorKey(spawnArgs, "explode_light_size", "0 0 0");
        explodeLightColor = VectorKey(spawnArgs, "explode_light_color", "1 1 1");
        light.materialParms[0] = explodeLightColor.x;
        light.materialParms[1] = explodeLightColor.y;
        light.materialParms[2] = explodeLightColor.z;
        light.materialParms[3] = 1.0f;
        light.materialParms[4] = -static_cast<float>(gameLocal.time) * 0.001f;
        lightFadeStart = gameLocal.time;
        // With a fade time of 0 both ends are equal and PresentLight does not fade: the light
        // keeps its full colour until the mine is removed.
        lightFadeEnd = gameLocal.time + SecondsToMs(spawnArgs.GetFloat("explode_light_fadetime", "0"));
        BecomeActive(THINK_GENERAL);
    }
    if (!gameLocal.isClient) {
        SpawnDetonationFx(collision, "fx_detonate");
        SpawnDebris(collision.c.normal);
    }
    // This comes before the splash damage on purpose of order: with damage off and the state
    // already EXPLODED, RadiusDamage cannot lead the mine into another explosion.
    entityFlags.takedamage = false;
    GetPhysics()->SetContents(0);
    GetPhysics()->PutToRest();
    mineState = EXPLODED;
    if (gameLocal.isClient) {
        return;
    }
    const char* splash = spawnArgs.GetString("def_splash_damage", "");
    if (splash[0] != '\0') {
        gameLocal.RadiusDamage(collision.endpos, this, GetOwner(), this, this, splash, 1.0f);
    }
    // The hidden mine stays until its sound has run: a sound of 1500 ms with a remove_time of 200
    // gives 1500. A light fade that lasts longer is cut off by the destructor.
    RemoveAfter(std::max(spawnArgs.GetInt("remove_time", "200"), soundLength));
}

void wqHarvesterMine::SpawnDetonationFx(const traceResult_t& collision, const char* fxKey) {
    if (collision.fraction >= 1.0f) {
        return;
    }
    wqFxInfo info;
    info.SetNormal(collision.c.normal);
    info.SetRemoveWhenDone(true);
    SpawnFxFromKey(fxKey, GetPhysics()->GetOrigin(), GetPhysics()->GetAxis(), &info, nullptr);
}

void wqHarvesterMine::SpawnDebris(const zkVec3& direction) {
    const int count = spawnArgs.GetInt("debris_count", "0");
    if (count == 0) {
        return;
    }
    const float spread = spawnArgs.GetFloat("spread_debris", "10") * zkMath::DEG2RAD;
    const char* prefix = "def_debris";
    for (const zkDictPair* kv = spawnArgs.MatchPrefix(prefix); kv != nullptr; kv = spawnArgs.MatchPrefix(prefix, kv)) {
        if (gameLocal.FindEntityDefDict(kv->GetValue(), false) == nullptr) {
            continue;
        }
        // The count is an upper bound that is not reached, drawn anew for each matching key: a
        // debris_count of 5 gives at most 4 pieces per key, and 1 gives none.
        const int pieces = gameLocal.RandomInt() % count;
        for (int i = 0; i < pieces; i++) {
            const zkVec3 dir = wqUtils::RandomSpreadDir(direction.ToMat3(), spread);
            zkDict args;
            args.Set("classname", kv->GetValue());
            zkEntity* ent = nullptr;
            gameLocal.SpawnEntityDef(args, &ent);
            if (ent == nullptr || !ent->IsType(zkDebris::Type)) {
                gameLocal.Error("wqProjectile: 'projectile_debris' is not an zkDebris");
            }
            auto* debris = static_cast<zkDebris*>(ent);
            debris->Create(GetOwner(), GetPhysics()->GetOrigin(), dir.ToMat3());
            debris->Launch();
        }
    }
}

// The bound triggers go at once while the mine itself waits out the delay, so the hidden mine can
// neither be set off nor pulled in the meantime.
void wqHarvesterMine::RemoveAfter(int ms) {
    Hide();
    RemoveBinds();
    PostEventMS(&EV_Remove, ms);
}

// ---------------------------------------------------------------------------
// Snapshots

void wqHarvesterMine::WriteToSnapshot(zkBitMsgDelta& msg) const {
    msg.WriteBits(mineState, MINE_STATE_BITS);
    // The reader needs this bit before the physics data, because the default physics and the
    // mine's own body are different objects, each reading its own state.
    msg.WriteBits(GetPhysics() == &physicsObj ? 1 : 0, 1);
    GetPhysics()->WriteToSnapshot(msg);
}

// A launched mine moves with its own body; a client's copy takes it on when the server's has, so that both
// sides read the same physics. The server's explosion is shown here as the server's mine shows it: hidden,
// with its light and sound, its triggers gone; the effects, debris and damage stay the server's.
void wqHarvesterMine::ReadFromSnapshot(zkBitMsgDelta& msg) {
    const int sent = msg.ReadBits(MINE_STATE_BITS);
    const bool launched = msg.ReadBits(1) != 0;
    if (launched && GetPhysics() != &physicsObj) {
        SetupPhysics(GetPhysics()->GetOrigin(), GetPhysics()->GetAxis(), vec3Zero);
    }
    GetPhysics()->ReadFromSnapshot(msg);
    // The sent state is compared with the one still held, so the change is shown once. Assigning
    // mineState first would make Explode return at its guard. The physics has been read by now, so
    // the explosion light sits at the server's position.
    if ((sent == DONE || sent == EXPLODED) && mineState != DONE && mineState != EXPLODED) {
        Explode(CollisionHere(WORLD_ENTITY_NUMBER, zkVec3(0.0f, 0.0f, 1.0f)));
        Hide();
        DeleteClientTriggers();
    }
    mineState = sent;
}

// The server's mine drops its triggers as it goes off. Triggers travel in no snapshot, so no word of their
// removal reaches a client, and a removal on a client only hides what the server owns: the client's copies
// would stay for the rest of the map, entities of the map that the server no longer has. They go here.
void wqHarvesterMine::DeleteClientTriggers() {
    for (zkEntity* trigger : {GetDetonateTrigger(), GetAttractionTrigger()}) {
        delete trigger;
    }
}

// ---------------------------------------------------------------------------
// Light

void wqHarvesterMine::ClientPredictionThink() {
    wqRenderEntity::ClientPredictionThink();
    PresentLight();
}

void wqHarvesterMine::Think() {
    wqRenderEntity::Think();
    PresentLight();
}

void wqHarvesterMine::FreeLight() {
    if (lightHandle != -1 && gameRenderWorld != nullptr) {
        RenderWorldFreeLightDef(gameRenderWorld, lightHandle);
    }
    lightHandle = -1;
}

// A described light has a size; its material may be missing and is then drawn with the default.
void wqHarvesterMine::PresentLight() {
    if (light.radiusExtents == vec3Zero) {
        return;
    }
    const bool fading = lightFadeEnd > lightFadeStart;
    // Clearing the description as well as the handle makes later calls return at the size test
    // above.
    if (fading && gameLocal.time >= lightFadeEnd) {
        FreeLight();
        light = {};
        return;
    }
    const zkMat3& axis = GetPhysics()->GetAxis();
    light.origin = GetPhysics()->GetOrigin() + lightOffset * axis;
    light.axis = axis;
    if (fading) {
        // The share left falls evenly: with a start of 1000, an end of 1500 and a time of 1200 it
        // is 1 - 200 / 500 = 0.6. It multiplies the stored explosion colour, since materialParms
        // already holds the last frame's dimmed values.
        const float left = 1.0f - static_cast<float>(gameLocal.time - lightFadeStart) / (lightFadeEnd - lightFadeStart);
        light.materialParms[0] = explodeLightColor.x * left;
        light.materialParms[1] = explodeLightColor.y * left;
        light.materialParms[2] = explodeLightColor.z * left;
    }
    if (gameRenderWorld == nullptr) {
        return;
    }
    if (lightHandle == -1) {
        lightHandle = RenderWorldAddLightDef(gameRenderWorld, &light);
    } else {
        RenderWorldUpdateLightDef(gameRenderWorld, lightHandle, &light);
    }
}

ZK_CLASS_DECLARATION(wqRenderEntity, wqHarvesterMine)
    ZK_EVENT(EV_Activate, wqHarvesterMine::Event_Activate)
    ZK_EVENT(EV_Mine_ApplyAttractionTowards, wqHarvesterMine::Event_ApplyAttractionTowards)
    ZK_EVENT(EV_Explode, wqHarvesterMine::Event_Explode)
ZK_END_CLASS
