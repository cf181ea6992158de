/*
 * Implements the bodies as variations on wqSpiritProxy: each ActivateProxy calls its base first
 * and then adjusts the result. The death body records its place and goes limp, the death world
 * body is steered toward a moving target in Think, and the possessed body is hidden. The
 * multiplayer corpse builds on the death body and adds a network state of origin, rotation and
 * velocity. That state is taken once, either from activation or from the first unsynchronised
 * snapshot, and the local ragdoll runs on by itself from there.
 */
#include "game/specific/spirit/DeathProxies.h"

#include "baselib/extras/BitPacking.h"
#include "baselib/message/BitMsgDelta.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/commands/SpawnCommands.h"
#include "game/gamesys/SaveGame.h"
#include "game/net/NetworkState.h"
#include "game/specific/player/Player.h"

ZK_CLASS_DECLARATION(wqSpiritProxy, wqDeathProxy)
    ZK_EVENT(EV_Player_SpawnEffect, wqDeathProxy::Event_SpawnEffect)
    ZK_EVENT(EV_Activate, wqDeathProxy::Event_Activate)
ZK_END_CLASS

ZK_CLASS_DECLARATION(wqSpiritProxy, wqDeathWalkProxy)
ZK_END_CLASS

ZK_CLASS_DECLARATION(wqDeathProxy, wqMPDeathProxy)
    ZK_EVENT(EV_Player_MPCorpseRemove, wqMPDeathProxy::Event_MPCorpseRemove)
ZK_END_CLASS

ZK_CLASS_DECLARATION(wqSpiritProxy, wqPossessedProxy)
ZK_END_CLASS

namespace {

constexpr int CORPSE_REMOVE_DELAY_MS = 1000;

}  // namespace

// ---- the body of a death that leads into the death world ----

void wqDeathProxy::Spawn() {
    deathOrigin = vec3Zero;
    deathAxis = mat3Identity;
}

// The dead body takes no hits: the player is already out of it.
void wqDeathProxy::Damage(zkEntity*, zkEntity*, const zkVec3&, const char*, float, int) {}

// Records the place of death before the ragdoll starts, because the ragdoll then moves the body
// while GetDeathOrigin and GetDeathAxis keep reporting where it began.
void wqDeathProxy::ActivateProxy(wqPlayer* newPlayer, const zkVec3& origin, const zkMat3& axis,
                                 const zkMat3& newViewAxis, const zkAngles& newViewAngles,
                                 const zkMat3& newOrientation) {
    wqSpiritProxy::ActivateProxy(newPlayer, origin, axis, newViewAxis, newViewAngles, newOrientation);
    deathOrigin = origin;
    deathAxis = axis;
    StartRagdoll();
}

void wqDeathProxy::StartProxyAnim() {
    if (gameLocal.isMultiplayer) {
        UpdateMultiplayerModel();
    }
    // Takes over the player's current animation, so the body begins in the pose the player had.
    // Without an owner it keeps its own anims but still enters the death state.
    if (wqPlayer* owner = GetPlayer(); owner != nullptr) {
        animator.CopyChannels(owner->animator);
        animator.CopyFrom(owner->animator);
    }
    proxyState = STATE_DEATH;
}

// A body a map placed has not moved by its player physics yet: it falls where the map put it.
void wqDeathProxy::Event_Activate(zkEntity*) {
    // The local player stands in as the owner of a placed body. Where there is none, or it is no
    // wqPlayer, the activation does nothing.
    zkEntity* local = gameLocal.GetLocalPlayer();
    if (local == nullptr || !local->IsType(wqPlayer::Type)) {
        return;
    }
    auto* owner = static_cast<wqPlayer*>(local);
    // Copied by value, as ActivateProxy takes references and sets the body in motion while it
    // still uses them.
    const zkVec3 origin = GetPhysics()->GetOrigin();
    const zkMat3 axis = GetPhysics()->GetAxis();
    ActivateProxy(owner, origin, axis, viewAxis, viewAngles, owner->GetOrientation());
}

// ---- the body floating in the death world ----

void wqDeathWalkProxy::Spawn() {
    // Only a starting value; ActivateProxy replaces it with the place the body is to float around.
    bodyOrigin = GetPhysics()->GetOrigin();
    bodyMoveScale = spawnArgs.GetFloat("bodyMoveScale", "512");
    entityFlags.takedamage = false;
    bodyDropTime = 0;
}

void wqDeathWalkProxy::ActivateProxy(wqPlayer* newPlayer, const zkVec3& origin, const zkMat3& axis,
                                     const zkMat3& newViewAxis, const zkAngles& newViewAngles,
                                     const zkMat3& newOrientation) {
    wqSpiritProxy::ActivateProxy(newPlayer, origin, axis, newViewAxis, newViewAngles, newOrientation);
    // Think moves this body by setting its origin, so gravity would pull against the drift and
    // contents would let it block others. Both come after the base call to have the last word.
    physicsObj.SetContents(0);
    physicsObj.SetGravity(vec3Zero);
    bodyOrigin = origin;
}

void wqDeathWalkProxy::StartProxyAnim() {
    const int blend = spawnArgs.GetInt("spiritBlendTime", "400");
    if (wqPlayer* owner = GetPlayer(); owner != nullptr) {
        // Only the channels are copied from the player; the pose itself then blends into the
        // floating anim over spiritBlendTime milliseconds.
        animator.CopyChannels(owner->animator);
    }
    PlayPoseAnim("deathfloat", blend);
    proxyState = STATE_DEATH;
}

void wqDeathWalkProxy::Think() {
    wqPlayer* owner = GetPlayer();
    // The body lives only as long as its player walks the death world. Removal is posted instead
    // of done at once, because the entity is still inside its own Think.
    if (owner == nullptr || !owner->IsDeathWalking()) {
        PostEventMS(&EV_ImmediateRemove, 0);
        return;
    }
    wqSpiritProxy::Think();
    const float powerMax = owner->spawnArgs.GetFloat("deathWalkPowerMax", "1000");
    // A maximum of 0 counts as full power, which avoids the division and leaves the body at its
    // base height.
    const float ratio = powerMax != 0.0f ? static_cast<float>(owner->deathWalkPower) / powerMax : 1.0f;
    zkVec3 target = bodyOrigin;
    float rate = FLOAT_RATE;
    if (owner->deathWalkSucceeded) {
        // The counter is raised before it is compared, so a delay of 0 sinks on the first think.
        bodyDropTime += USERCMD_MSEC;
        // The test is strict, so a delay equal to two ticks starts the sinking on the third think.
        // Until then the target is bodyOrigin itself, without the lift from lost power.
        if (bodyDropTime > owner->spawnArgs.GetInt("deathwalkBodyDropDelayMS", "0")) {
            target.z -= owner->spawnArgs.GetFloat("deathwalkOffsetBelowPortal", "0");
            rate = SINK_RATE;
        }
    } else {
        bodyDropTime = 0;
        // The body rises as power runs out. With a scale of 512 and 250 of 1000 power left the
        // target lies 512 * 0.75 = 384 units above bodyOrigin.
        target.z += bodyMoveScale * (1.0f - ratio);
    }
    const zkVec3 origin = GetPhysics()->GetOrigin();
    // Covers a fixed share of the remaining distance per think, so the motion slows as it nears
    // the target: 100 units away it floats 5 units, then 4.75. The share is not scaled by frame
    // time.
    SetOrigin(origin + (target - origin) * rate);
}

// Restore must read the same three values in this order.
void wqDeathWalkProxy::Save(zkSaveGame* savefile) const {
    savefile->WriteVec3(bodyOrigin);
    savefile->WriteFloat(bodyMoveScale);
    savefile->WriteInt(bodyDropTime);
}

void wqDeathWalkProxy::Restore(zkRestoreGame* savefile) {
    savefile->ReadVec3(bodyOrigin);
    savefile->ReadFloat(bodyMoveScale);
    savefile->ReadInt(bodyDropTime);
}

// ---- the multiplayer corpse ----

void wqMPDeathProxy::Spawn() {
    netStateSet = false;
    impulseApplied = false;
    // The corpse's lifetime, in milliseconds, counts from spawning and not from activation.
    PostEventMS(&EV_Player_MPCorpseRemove, g_mpPlayerRagdollLife.GetInteger());
    entityFlags.clientEvents = true;
    // The parm holds a moment one second ahead, in seconds: at game time 5000 it becomes 6.0.
    SetShaderParm(7, static_cast<float>(gameLocal.time + 1000) * 0.001f);
    SetSkinByName(spawnArgs.GetString("skin_death"));
}

void wqMPDeathProxy::PlaceFromNetState() {
    // A running ragdoll was posed from the animation at this very place. Its physics origin is its root body's,
    // which stands above the entity's origin (a corpse's hips above its feet): set to the entity's origin, the
    // figure would sink into the floor and fall out of the world.
    if (IsActiveAF()) {
        return;
    }
    GetPhysics()->SetOrigin(netOrigin);
    GetPhysics()->SetAxis(netRotation.ToMat3());
}

void wqMPDeathProxy::ActivateProxy(wqPlayer* newPlayer, const zkVec3& origin, const zkMat3& axis,
                                   const zkMat3& newViewAxis, const zkAngles& newViewAngles,
                                   const zkMat3& newOrientation) {
    wqDeathProxy::ActivateProxy(newPlayer, origin, axis, newViewAxis, newViewAngles, newOrientation);
    // Marks the state as known, so a later snapshot cannot replace it. The base call has already
    // asked for the ragdoll, so the placement below only acts if none is running.
    netStateSet = true;
    netOrigin = origin;
    netRotation = axis.ToCQuat();
    PlaceFromNetState();
}

// The corpse vanishes and stops blocking at once, but the entity itself stays for another second.
// A client only hides it and posts no removal of its own.
void wqMPDeathProxy::RemoveCorpse() {
    Hide();
    GetPhysics()->SetContents(0);
    if (!gameLocal.isClient) {
        PostEventMS(&EV_Remove, CORPSE_REMOVE_DELAY_MS);
    }
}

void wqMPDeathProxy::ClientPredictionThink() {
    // A client replays the frames since the last snapshot; the corpse falls in the newest one only.
    if (!gameLocal.isNewClientFrame) {
        return;
    }
    Think();
    // Waits for the network state, as the velocity may still be zero before it, and pushes once
    // only; a force repeated each frame would keep accelerating the corpse.
    if (netStateSet && !impulseApplied) {
        GetPhysics()->AddForce(0, GetPhysics()->GetOrigin(), netVelocity * CLIENT_FORCE_SCALE);
        impulseApplied = true;
    }
}

// ReadFromSnapshot has to mirror this layout bit for bit: the player handle, the ragdoll bit, the
// sync bit, then either the physics state or nine floats.
void wqMPDeathProxy::WriteToSnapshot(zkBitMsgDelta& msg) const {
    msg.WriteBits(player, 32);
    msg.WriteBits(IsActiveAF() ? 1 : 0, 1);
    const bool sync = g_mpSyncPlayerRagdoll.GetBool();
    msg.WriteBits(sync ? 1 : 0, 1);
    if (sync) {
        GetPhysics()->WriteToSnapshot(msg);
        return;
    }
    // Only x, y and z of the rotation are sent, since a compressed quaternion gets its fourth
    // component from the unit length.
    for (float value : {netOrigin.x, netOrigin.y, netOrigin.z, netRotation.x, netRotation.y, netRotation.z,
                        netVelocity.x, netVelocity.y, netVelocity.z}) {
        msg.WriteBits(FloatBits(value), FLOAT_BITS);
    }
}

void wqMPDeathProxy::ReadFromSnapshot(zkBitMsgDelta& msg) {
    const int readPlayer = msg.ReadBits(32);
    // An unknown handle is ignored and the previous owner kept, as the player entity may not exist
    // on this client yet.
    if (readPlayer != player && gameLocal.EntityForHandle(readPlayer) != nullptr) {
        player = readPlayer;
    }
    const bool ragdoll = msg.ReadBits(1) != 0;
    const bool sync = msg.ReadBits(1) != 0;
    const bool startRagdoll = ragdoll && !IsActiveAF();
    if (sync) {
        // The ragdoll starts before the physics state is read, so that starting it cannot
        // overwrite what the snapshot brought.
        if (startRagdoll) {
            if (GetPlayer() != nullptr) {
                UpdateMultiplayerModel();
            }
            StartRagdoll();
        }
        GetPhysics()->ReadFromSnapshot(msg);
        return;
    }
    // The values are read even when they will be dropped, because skipping them would shift all
    // that follows in the message.
    zkVec3 origin;
    zkCQuat rotation;
    zkVec3 velocity;
    for (float* value : {&origin.x, &origin.y, &origin.z}) {
        *value = SnapshotFloat(msg.ReadBits(FLOAT_BITS));
    }
    // The rotation has its own limit because the fourth component is derived from these three,
    // which only works while they stay within unit length.
    for (float* value : {&rotation.x, &rotation.y, &rotation.z}) {
        *value = SnapshotFloat(msg.ReadBits(FLOAT_BITS), MAX_SNAPSHOT_ROTATION_COMPONENT);
    }
    for (float* value : {&velocity.x, &velocity.y, &velocity.z}) {
        *value = SnapshotFloat(msg.ReadBits(FLOAT_BITS));
    }
    // The corpse's state is sent once; later copies do not move the local ragdoll.
    if (!netStateSet) {
        netOrigin = origin;
        netRotation = rotation;
        netVelocity = velocity;
        // Done before the ragdoll starts below, since the ragdoll takes its pose from where the
        // body stands.
        PlaceFromNetState();
        netStateSet = true;
    }
    if (startRagdoll) {
        if (GetPlayer() != nullptr) {
            UpdateMultiplayerModel();
        }
        StartRagdoll();
        PlaceFromNetState();
    }
}

// ---- the possessed player's body ----

void wqPossessedProxy::ActivateProxy(wqPlayer* newPlayer, const zkVec3& origin, const zkMat3& axis,
                                     const zkMat3& newViewAxis, const zkAngles& newViewAngles,
                                     const zkMat3& newOrientation) {
    // The base call sets up the body first; hiding it and clearing its contents afterwards keeps
    // the setup from undoing either.
    wqSpiritProxy::ActivateProxy(newPlayer, origin, axis, newViewAxis, newViewAngles, newOrientation);
    Hide();
    physicsObj.SetContents(0);
}
