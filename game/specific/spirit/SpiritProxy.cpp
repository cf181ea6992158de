/*
 * Keeps a player's body in the world while the player walks as a spirit, and hands the player back
 * to it afterwards. CreateProxy spawns the body and ActivateProxy gives it the player's shape,
 * gravity, crouch and pose; from then on the handle in player links the two. Falls and hits on the
 * body go through CheckFallDamage and Damage to that player and end the walk. DeactivateProxy
 * returns the player, hides the body and clears the handle, after which a hit or a fall does
 * nothing. On a network client the snapshots place the body and choose its pose.
 */
#include "game/specific/spirit/SpiritProxy.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "baselib/extras/BitPacking.h"
#include "baselib/message/BitMsgDelta.h"
#include "game/entity/EntityFx.h"
#include "game/gamesys/Event.h"
#include "game/entity/EntityScriptEvents.h"
#include "game/GameCVars.h"
#include "game/EngineAccess.h"
#include "game/GameLocal.h"
#include "game/gamesys/SaveGame.h"
#include "game/net/NetworkState.h"
#include "game/physics/clip/Clip.h"
#include "game/physics/clip/ClipModel.h"
#include "game/specific/entity/FxInfo.h"
#include "game/specific/player/Player.h"
#include "game/specific/spirit/DeathProxies.h"
#include "renderer/material/Material.h"

ZK_CLASS_DECLARATION(zkActor, wqSpiritProxy)
    ZK_EVENT(EV_Player_SpawnEffect, wqSpiritProxy::Event_SpawnEffect)
    ZK_EVENT(EV_Player_ProxyOrientToGravity, wqSpiritProxy::Event_OrientToGravity)
    ZK_EVENT(EV_ResetGravity, wqSpiritProxy::Event_ResetGravity)
    ZK_EVENT(EV_Player_ShouldRemainAlignedToAxial, wqSpiritProxy::Event_ShouldRemainAlignedToAxial)
    ZK_EVENT(EV_AssignFx, wqSpiritProxy::Event_AssignFx)
ZK_END_CLASS

namespace {

constexpr int SPIRIT_SOUND_CHANNEL = 1;
constexpr float TELEFRAG_SHRINK = 4.0f;
constexpr int PROXY_REMOVE_DELAY_MS = 1000;
constexpr int EFFECT_SPAWN_DELAY_DEFAULT_MS = 400;

const char* const MP_MODEL_DEFAULT = "model_multiplayer_vider";
const char* const MP_SKIN_DEFAULT = "skins/characters/vider_mp_spirit";

}  // namespace

wqSpiritProxy::wqSpiritProxy() { entityFlags.networkSync = true; }

wqSpiritProxy::~wqSpiritProxy() = default;

void wqSpiritProxy::Spawn() {
    entityFlags.takedamage = true;
    spiritFx = 0;
    animStarted = false;
    proxyState = STATE_NONE;
    if (gameLocal.isMultiplayer) {
        SetModel(MP_MODEL_DEFAULT);
        SetSkinByName(MP_SKIN_DEFAULT);
        // Number 0 stands for the default model set above, so UpdateMultiplayerModel changes
        // nothing until the player's ui_modelNum differs from it.
        mpModelNum = 0;
    }
    animator.SetOptionFlag(true);
    if (gameLocal.isMultiplayer && !IsType(wqDeathProxy::Type)) {
        StartSound("snd_spiritSound", SPIRIT_SOUND_CHANNEL, 0, false, nullptr);
    }
}

// The handle is resolved on each call instead of being kept as a pointer, so a player who is gone
// gives null and callers have to test for it.
wqPlayer* wqSpiritProxy::GetPlayer() const {
    zkEntity* ent = gameLocal.EntityForHandle(player);
    return ent != nullptr && ent->IsType(wqPlayer::Type) ? static_cast<wqPlayer*>(ent) : nullptr;
}

wqSpiritProxy* wqSpiritProxy::CreateProxy(const char* defName, wqPlayer* owner, const zkVec3& origin,
                                          const zkMat3& axis, const zkMat3& viewAxis, const zkAngles& viewAngles,
                                          const zkMat3& orientation) {
    zkEntity* spawned = gameLocal.SpawnObject(defName);
    if (spawned == nullptr || !spawned->IsType(wqSpiritProxy::Type)) {
        // Something that is no proxy cannot stand in for the body: it is not left lying about.
        if (spawned != nullptr) {
            spawned->PostEventMS(&EV_Remove, 0);
        }
        gameLocal.Error("wqSpiritProxy::CreateProxy: Could not spawn the player proxy\n");
        return nullptr;
    }
    auto* proxy = static_cast<wqSpiritProxy*>(spawned);
    proxy->ActivateProxy(owner, origin, axis, viewAxis, viewAngles, orientation);
    return proxy;
}

void wqSpiritProxy::ActivateProxy(wqPlayer* newPlayer, const zkVec3& origin, const zkMat3& axis,
                                  const zkMat3& newViewAxis, const zkAngles& newViewAngles,
                                  const zkMat3& newOrientation) {
    player = gameLocal.HandleOf(newPlayer);
    viewAxis = newViewAxis;
    viewAngles = newViewAngles;
    orientation = newOrientation;

    physicsObj.SetSelf(this);
    const zkClipModel* source = newPlayer != nullptr ? newPlayer->GetPhysics()->GetClipModel() : nullptr;
    if (source != nullptr) {
        physicsObj.SetClipModel(new zkClipModel(source), 1.0f);
    }
    physicsObj.SetOrigin(origin);
    physicsObj.SetAxis(axis);
    physicsObj.SetClipMask(PROXY_CLIP_MASK);
    physicsObj.SetContents(PROXY_CONTENTS);
    // The ground trace depends on the origin, axis and clip mask, so it runs after all three are
    // set.
    physicsObj.EvaluateGroundTrace(true);
    if (newPlayer != nullptr && newPlayer->physicsObj.IsCrouching()) {
        // The crouch has to be in place before StartProxyAnim below, which asks IsCrouched to
        // choose the pose.
        physicsObj.ForceCrouch();
    }
    SetPhysics(&physicsObj);
    if (newPlayer != nullptr) {
        physicsObj.SetReorientEnabled(newPlayer->physicsObj.GetReorientEnabled());
        physicsObj.SetGravity(newPlayer->physicsObj.GetGravity());
    }

    activationTime = gameLocal.time;
    StartProxyAnim();
    UpdateVisuals();
    eyeOffset = zkVec3(0.0f, 0.0f, physicsObj.GetBounds().max.z - EYE_BELOW_BOUNDS_TOP);
    // The effect waits until the pose has blended in, 400 ms unless the definition says otherwise.
    // DeactivateProxy cancels the event, or a shorter walk would leave an effect on a hidden body.
    PostEventMS(&EV_Player_SpawnEffect, spawnArgs.GetInt("spiritBlendTime", "400"));
    // A living body carries on with the player's momentum, so one left in mid-jump finishes its
    // fall; the two death bodies do not take the speed over.
    if (newPlayer != nullptr && !IsType(wqDeathProxy::Type) && !IsType(wqDeathWalkProxy::Type)) {
        physicsObj.SetLinearVelocity(newPlayer->physicsObj.GetLinearVelocity());
        physicsObj.SetAngularVelocity(newPlayer->physicsObj.GetAngularVelocity());
    }
    BecomeActive(THINK_PHYSICS);
}

void wqSpiritProxy::ReturnPlayer(const zkVec3& origin, const zkMat3& axis, const zkMat3& playerViewAxis,
                                 const zkAngles& angles) {
    wqPlayer* owner = GetPlayer();
    if (owner == nullptr) {
        return;
    }
    if (IsCrouched()) {
        owner->ForceCrouch();
    }
    // The view angles were taken in the gravity frame of the moment of leaving.
    const zkAngles worldAngles = (angles.ToMat3() * orientation.Transpose()).ToAngles();
    owner->TeleportWithAxis(origin, axis, playerViewAxis[0], worldAngles);
}

// The player is fetched once at the top because the handle is cleared on the way. A second call
// finds no player and returns, so the removal is posted once.
void wqSpiritProxy::DeactivateProxy() {
    wqPlayer* owner = GetPlayer();
    if (owner == nullptr) {
        return;
    }
    if (!IsType(wqDeathProxy::Type)) {
        ReturnPlayer(physicsObj.GetOrigin(), physicsObj.GetAxis(), viewAxis, viewAngles);
        // The speed is written after ReturnPlayer's teleport, so the player ends up with the
        // body's momentum whatever the teleport does to it.
        owner->physicsObj.SetLinearVelocity(physicsObj.GetLinearVelocity());
        owner->physicsObj.SetAngularVelocity(physicsObj.GetAngularVelocity());
    }
    if (gameLocal.isMultiplayer && gameLocal.isServer) {
        // Read after the return above, so the bounds describe the place the player now fills.
        // Cleared or all-zero bounds hold no volume to test.
        const zkBounds& bounds = owner->GetPhysics()->GetAbsBounds();
        const bool zeroBounds = bounds.min == vec3Zero && bounds.max == vec3Zero;
        if (!bounds.IsCleared() && !zeroBounds) {
            // Taking 4 units off each side turns a box 32 wide into one of 24, so players who
            // merely stand close are spared.
            const zkVec3 inset(TELEFRAG_SHRINK, TELEFRAG_SHRINK, TELEFRAG_SHRINK);
            const zkBounds shrunk(bounds.min + inset, bounds.max - inset);
            std::vector<zkEntity*> touched(zkClip::MAX_GATHERED, nullptr);
            const int count = gameLocal.clip.EntitiesTouchingBounds(shrunk, owner->physicsObj.GetClipMask(),
                                                                     touched.data(), zkClip::MAX_GATHERED);
            for (int i = 0; i < count; i++) {
                zkEntity* other = touched[i];
                if (other != owner && other->IsType(wqPlayer::Type) && other->entityFlags.takedamage) {
                    other->Damage(owner, owner, vec3Zero, "damage_telefrag", 1.0f, -1);
                }
            }
        }
    }
    Hide();
    // The body stops blocking at once, although the entity lives on for another second. In that
    // time the cleared player handle keeps Damage, the fall check and the team icon idle.
    physicsObj.SetContents(0);
    PostEventMS(&EV_Remove, PROXY_REMOVE_DELAY_MS);
    player = 0;
    if (zkEntity* fx = gameLocal.EntityForHandle(spiritFx); fx != nullptr) {
        if (fx->IsType(zkEntityFx::Type)) {
            static_cast<zkEntityFx*>(fx)->Stop();
        }
        fx->PostEventMS(&EV_Remove, 0);
        spiritFx = 0;
    }
    entityFlags.refreshReactions = false;
    CancelEvents(&EV_Player_SpawnEffect);
}

void wqSpiritProxy::PlayPoseAnim(const char* animName, int blendMs) {
    animator.ClearAllAnims(gameLocal.time, blendMs);
    animator.CycleAnim(ANIMCHANNEL_ALL, animator.GetAnim(animName), gameLocal.time, blendMs);
}

// Starts from a copy of the player's running anims, so the body blends out of the pose it was left
// in. The server or single-player game picks the pose and records it in proxyState; a client
// follows the state it received.
void wqSpiritProxy::StartProxyAnim() {
    const int blend = spawnArgs.GetInt("spiritBlendTime", "400");
    wqPlayer* owner = GetPlayer();
    if (owner != nullptr) {
        animator.CopyChannels(owner->animator);
    }
    const char* anim = "spiritleave";
    if (gameLocal.isClient) {
        anim = proxyState == STATE_CROUCH ? "crouch" : "spiritleave";
    } else if (IsCrouched() && owner != nullptr) {
        // Where the player could not stand up, the body keeps crouching.
        const float half = pm_bboxwidth.GetFloat() * 0.5f;
        // A box of full standing height, centred on the origin: a pm_bboxwidth of 32 gives -16 to
        // 16. The test below passes the owner as the entity to ignore, or the player's own clip
        // model could block it.
        zkTraceModel trm;
        trm.SetupBox(zkBounds(zkVec3(-half, -half, 0.0f), zkVec3(half, half, pm_normalheight.GetFloat())));
        zkClipModel standing(trm);
        const bool blocked = (gameLocal.clip.Contents(owner->physicsObj.GetOrigin(), &standing,
                                                      owner->physicsObj.GetAxis(), 1, owner) &
                              1) != 0;
        anim = blocked ? "crouch" : "spiritleave";
        proxyState = blocked ? STATE_CROUCH : STATE_LEAVE;
    } else {
        proxyState = STATE_LEAVE;
    }
    PlayPoseAnim(anim, blend);
}

void wqSpiritProxy::Event_SpawnEffect() {
    zkVec3 jointOrigin = physicsObj.GetOrigin();
    zkMat3 jointAxis = physicsObj.GetAxis();
    GetJointWorldTransformByName(spawnArgs.GetString("bone_spiritFx"), jointOrigin, jointAxis);
    wqFxInfo info;
    // The effect must not remove itself, because DeactivateProxy ends it. EV_AssignFx below brings
    // its entity to Event_AssignFx, which keeps the handle needed for that.
    info.SetRemoveWhenDone(false);
    info.SetNormal(jointAxis[1]);
    info.SetBindEntity(this);
    SpawnFxAndNotify(spawnArgs.GetString("fx_spirit"), jointOrigin, GetPhysics()->GetAxis(), &info, &EV_AssignFx,
                     false);
}

void wqSpiritProxy::Event_AssignFx(zkEntity* fx) { spiritFx = gameLocal.HandleOf(fx); }

zkEntity* wqSpiritProxy::GetSpiritFx() const { return gameLocal.EntityForHandle(spiritFx); }

void wqSpiritProxy::UpdateTeamIcon() {
    wqPlayer* owner = GetPlayer();
    // The icon is for other players' bodies in team deathmatch, and a client also needs the owner
    // in its current snapshot. Think asks again each time, so the icon is freed once a condition
    // fails.
    const bool shown = owner != nullptr && !IsHidden() && !IsType(wqMPDeathProxy::Type) &&
                       !owner->IsLocalPlayer() && gameLocal.gameType == zkMultiplayerGame::GAME_TDM &&
                       (!gameLocal.isClient || gameLocal.InLocalClientSnapshot(owner));
    if (shown) {
        teamIcon.Draw(this, -1);
    } else {
        teamIcon.FreeIcon();
    }
}

void wqSpiritProxy::Think() {
    // Taken before the physics run inside zkActor::Think: landing changes the speed, and the fall
    // check needs the one the body came down with.
    const zkVec3 velocity = physicsObj.GetLinearVelocity();
    if (gameLocal.isMultiplayer) {
        UpdateTeamIcon();
        if (GetPlayer() != nullptr && !IsType(wqMPDeathProxy::Type)) {
            UpdateMultiplayerModel();
        }
    }
    zkActor::Think();
    if (GetPlayer() != nullptr && !IsType(wqMPDeathProxy::Type)) {
        CheckFallDamage(velocity);
    }
}

void wqSpiritProxy::CheckFallDamage(const zkVec3& velocity) {
    wqPlayer* owner = GetPlayer();
    const traceResult_t& ground = physicsObj.GetGroundTrace();
    if (owner == nullptr || IsActiveAF()) {
        return;
    }
    const bool landed = (physicsObj.HasGroundContacts() && ground.fraction < 1.0f) || GetBindMaster() != nullptr;
    // A body that was already on the ground is resting, not landing, and without this test could
    // be hurt again on later thinks.
    if (!landed || physicsObj.WasOnGround()) {
        return;
    }
    const zkVec3& down = physicsObj.GetGravityNormal();
    if (down * velocity <= 0.0f || physicsObj.GetWaterLevel() == WATERLEVEL_HEAD) {
        return;
    }
    // One contact with a no-damage surface is enough to spare the player, but what the body landed
    // on is still pushed and hurt.
    bool suppressed = false;
    for (int i = 0; i < physicsObj.GetNumContacts(); i++) {
        const zkMaterial* material = physicsObj.GetContact(i).material;
        suppressed |= material != nullptr && (MaterialSurfaceFlags(material) & SURF_NODAMAGE) != 0;
    }
    zkVec3 relative;
    ComputeRelativeVelocity(relative, velocity, ground);
    // A free body counts only the speed along gravity: (300, 0, -400) with gravity straight down
    // gives 400. A bound one counts the full length, 500. Water at the waist then leaves 100 of
    // the 400, at the feet 200.
    float delta = GetBindMaster() != nullptr ? relative.Length() : relative * down;
    if (physicsObj.GetWaterLevel() == WATERLEVEL_WAIST) {
        delta *= 0.25f;
    } else if (physicsObj.GetWaterLevel() == WATERLEVEL_FEET) {
        delta *= 0.5f;
    }
    // A bound body can count as landed with a trace that hit nothing; leaving at fraction 1 keeps
    // the code below from using that trace's entity number.
    if (delta < owner->jumpFallSpeed || ground.fraction == 1.0f) {
        return;
    }
    const float range = owner->fatalFallSpeed - owner->softFallSpeed;
    // Runs from 0 at the soft speed to 1 at the fatal speed: with 500 and 900, a landing at 700
    // gives 0.5 and picks the hard-fall damage. Equal speeds give 0 instead of a division by zero.
    const float scale = range > 0.0f ? std::clamp((delta - owner->softFallSpeed) / range, 0.0f, 1.0f) : 0.0f;
    zkVec3 direction = velocity;
    direction.Normalize();

    zkEntity* landedOn = gameLocal.entities[ground.c.entityNum];
    if (landedOn != nullptr && ground.c.entityNum != WORLD_ENTITY_NUMBER) {
        const zkVec3 push = -ground.c.normal;
        landedOn->ApplyImpulse(this, 0, ground.c.point, push * (push * velocity));
        const char* fellOnto = spawnArgs.GetString("def_damageFellOnto");
        if (fellOnto[0] != '\0' && scale > 0.0f) {
            landedOn->Damage(this, this, direction, fellOnto, scale, -1);
        }
    }
    const char* key = delta < owner->softFallSpeed    ? "def_damageSoftFall"
                      : delta < owner->fatalFallSpeed ? "def_damageHardFall"
                                                      : "def_damageFatalFall";
    const char* defName = owner->spawnArgs.GetString(key);
    if (defName[0] == '\0' || scale <= 0.0f || suppressed) {
        return;
    }
    painDebounceTime = gameLocal.time + painDelay + 1;
    // The walk is stopped before the damage is dealt. That may clear the body's player handle, but
    // owner is a local pointer and stays usable.
    owner->StopSpiritWalk();
    owner->Damage(nullptr, nullptr, direction, defName, scale, -1);
}

// Turns a hit on the body into an ended walk plus damage to the player. Both are queued as events,
// so the body is not deactivated in the middle of the code that is hitting it.
void wqSpiritProxy::Damage(zkEntity* inflictor, zkEntity* attacker, const zkVec3& dir, const char* damageDefName,
                           float damageScale, int location) {
    wqPlayer* owner = GetPlayer();
    if (owner == nullptr || !owner->IsSpiritOrDeathWalking() || gameLocal.isClient) {
        return;
    }
    // With activation at 5000 ms, a hit at 5999 is ignored and one at 6000 counts.
    if (!gameLocal.isMultiplayer && gameLocal.time - activationTime < DAMAGE_GRACE_MS) {
        return;
    }
    // Several hits in a row must queue a single stop.
    if (zkEvent::NumQueuedEvents(owner, &EV_Player_StopSpiritWalk) == 0) {
        owner->PostEventMS(&EV_Player_StopSpiritWalk, 0);
    }
    // Hitting one's own body ends the walk but costs no health.
    if (attacker == owner) {
        return;
    }
    const float scale = gameLocal.isMultiplayer ? damageScale * 2.0f : damageScale;
    // Due one millisecond after the stop event, so the walk ends before the damage lands.
    owner->PostEventMS(&EV_Player_DamagePlayer, 1, inflictor, attacker, dir, damageDefName, scale, location);
}

bool wqSpiritProxy::AllowCollision(const traceResult_t& trace) {
    // Keeps the body from colliding with its own player. The handle's masked bits are the entity
    // number; a cleared handle would mask to 0 and match the first client slot, hence the test
    // against 0.
    if (player != 0 && trace.fraction < 1.0f && trace.c.entityNum >= 0 && trace.c.entityNum < MAX_CLIENTS &&
        trace.c.entityNum == (player & ENTITY_HANDLE_NUMBER_MASK)) {
        return false;
    }
    return true;
}

void wqSpiritProxy::ResetGravity() {
    // A wall-walking body keeps the gravity it has, since a reset could pull it off the wall.
    if (!IsWallWalking()) {
        zkEntity::ResetGravity();
        physicsObj.SetReorientEnabled(true);
    }
}

void wqSpiritProxy::SetModel(const char* modelName) {
    spawnArgs.Set("playerModel", modelName);
    zkAnimatedEntity::SetModel(modelName);
}

void wqSpiritProxy::SetAxis(const zkMat3& axis) { zkEntity::SetAxis(axis); }

// Drawn where the entity's physics stands: on a network client a body is never activated, so
// its own player physics stays unplaced and only the physics the snapshots move knows where it is.
void wqSpiritProxy::UpdateModelTransform() {
    if (IsActiveAF()) {
        zkEntity::UpdateModelTransform();
        return;
    }
    const zkPhysics* physics = GetPhysics();
    zkVec3 offsetOrigin;
    zkMat3 offsetAxis;
    if (GetVisualOffset(offsetOrigin, offsetAxis)) {
        // The offset is in the body's own frame, so the axis has to be set before the origin is
        // worked out from it.
        renderEntity.axis = offsetAxis * physics->GetAxis();
        renderEntity.origin = physics->GetOrigin() + offsetOrigin * renderEntity.axis;
    } else {
        renderEntity.axis = physics->GetAxis();
        renderEntity.origin = physics->GetOrigin();
    }
}

void wqSpiritProxy::UpdateMultiplayerModel() {
    wqPlayer* owner = GetPlayer();
    if (owner == nullptr) {
        return;
    }
    const int modelNum = owner->GetUserInfo().GetInt("ui_modelNum", "0");
    // Think comes here on each multiplayer pass, so an unchanged number has to leave at once;
    // going on would restart the pose every time.
    if (modelNum == mpModelNum) {
        return;
    }
    const bool corpse = IsType(wqMPDeathProxy::Type);
    if (!corpse) {
        SetSkin(nullptr);
    }
    mpModelNum = modelNum;
    SetModel(owner->spawnArgs.GetString(FormatTemp("model_mp%i", modelNum), MP_MODEL_DEFAULT));
    if (!corpse) {
        SetSkinByName(owner->spawnArgs.GetString(FormatTemp("skin_mpspirit%i", modelNum), MP_SKIN_DEFAULT));
        StartProxyAnim();
    }
}

void wqSpiritProxy::HideForNetwork() {
    teamIcon.FreeIcon();
    zkEntity::HideForNetwork();
}

// Order and widths have to match ReadFromSnapshot field for field. Floats go out as raw bits, the
// quaternion with w first, and two bits just hold proxyState, whose values run from 0 to 3.
void wqSpiritProxy::WriteToSnapshot(zkBitMsgDelta& msg) const {
    const zkQuat rotation = renderEntity.axis.ToQuat();
    for (float value : {renderEntity.origin.x, renderEntity.origin.y, renderEntity.origin.z, rotation.w, rotation.x,
                        rotation.y, rotation.z}) {
        msg.WriteBits(FloatBits(value), FLOAT_BITS);
    }
    msg.WriteBits(IsHidden() ? 1 : 0, 1);
    msg.WriteBits(player, 32);
    msg.WriteBits(proxyState, 2);
}

void wqSpiritProxy::ReadFromSnapshot(zkBitMsgDelta& msg) {
    zkVec3 origin;
    zkQuat rotation;
    for (float* value : {&origin.x, &origin.y, &origin.z}) {
        *value = SnapshotFloat(msg.ReadBits(FLOAT_BITS));
    }
    for (float* value : {&rotation.w, &rotation.x, &rotation.y, &rotation.z}) {
        *value = SnapshotFloat(msg.ReadBits(FLOAT_BITS), MAX_SNAPSHOT_ROTATION_COMPONENT);
    }
    const zkMat3 axis = rotation.ToMat3();
    GetPhysics()->SetOrigin(origin);
    GetPhysics()->SetAxis(axis);
    viewAxis = axis;
    MatchHidden(msg.ReadBits(1) != 0);
    const int readPlayer = msg.ReadBits(32);
    // A handle that does not resolve on this client is not taken over; the old one stays and a
    // later snapshot can try again.
    if (readPlayer != player && gameLocal.EntityForHandle(readPlayer) != nullptr) {
        player = readPlayer;
    }
    proxyState = msg.ReadBits(2);
    wqPlayer* owner = GetPlayer();
    // Done once, when both the state and the player are known: the state picks the pose and the
    // player supplies the anims to blend from.
    if (!animStarted && proxyState != STATE_NONE && owner != nullptr) {
        StartProxyAnim();
        animStarted = true;
    }
}

void wqSpiritProxy::Save(zkSaveGame* savefile) const {
    savefile->WriteEmbeddedObject(physicsObj);
    savefile->WriteInt(player);
    savefile->WriteAngles(viewAngles);
    savefile->WriteMat3(orientation);
    savefile->WriteInt(spiritFx);
    savefile->WriteInt(reservedInt);
    savefile->WriteInt(activationTime);
}

void wqSpiritProxy::Restore(zkRestoreGame* savefile) {
    savefile->ReadEmbeddedObject(physicsObj);
    savefile->ReadInt(player);
    savefile->ReadAngles(viewAngles);
    savefile->ReadMat3(orientation);
    savefile->ReadInt(spiritFx);
    savefile->ReadInt(reservedInt);
    savefile->ReadInt(activationTime);
    // An activated body moves by its own player physics again; a ragdoll keeps the figure's.
    if (physicsObj.GetClipModel() != nullptr && !IsActiveAF()) {
        SetPhysics(&physicsObj);
    }
}
