/*
 * Runs portals that open and close, alone or in linked pairs. Trigger starts a transition and a
 * posted event settles it when its animation or fixed time ends; on the way the collision
 * contents, render portal blocking, sounds and targets are changed to match. After spawning, a
 * portal with a buddy becomes its master, and an activation climbs to the top master and triggers
 * that one and its slaves. On the server Think also opens, closes or culls by player distance,
 * while clients follow the settled states sent in snapshots. Two small entities at the end block a
 * named render portal and provide a solid frame.
 */
#include "game/specific/portals/Portal.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <cstdlib>

#include "baselib/message/BitMsgDelta.h"
#include "game/EngineAccess.h"
#include "game/anim/AnimTypes.h"
#include "game/commands/SpawnCommands.h"
#include "game/entity/EntityEventDefs.h"
#include "game/entity/EntityScriptEvents.h"
#include "game/GameLocal.h"
#include "game/net/NetworkState.h"
#include "game/gamesys/Utils.h"
#include "game/gamesys/SaveGame.h"
#include "game/physics/clip/ClipModel.h"
#include "game/specific/entity/EntityFx.h"
#include "game/specific/entity/FxInfo.h"
#include "game/specific/entity/GameEvents.h"
#include "game/specific/player/Player.h"
#include "renderer/material/Material.h"

const zkEventDef EV_WqEnemyPortal("<enemyPortal>", "e", 0);

ZK_CLASS_DECLARATION(wqAnimatedEntity, wqPortal)
    ZK_EVENT(EV_PostSpawn, wqPortal::Event_PostSpawn)
    ZK_EVENT(EV_Activate, wqPortal::Event_Activate)
    ZK_EVENT(EV_WqPortalopened, wqPortal::Event_Opened)
    ZK_EVENT(EV_WqPortalclosed, wqPortal::Event_Closed)
    ZK_EVENT(EV_ResetGravity, wqPortal::Event_ResetGravity)
    ZK_EVENT(EV_WqPortalSpark, wqPortal::Event_Spark)
    ZK_EVENT(EV_WqPortalSparkEnd, wqPortal::Event_SparkEnd)
    ZK_EVENT(EV_WqShowGlowPortal, wqPortal::Event_ShowGlow)
    ZK_EVENT(EV_WqHideGlowPortal, wqPortal::Event_HideGlow)
ZK_END_CLASS

namespace {

constexpr int SHOW_DELAY_MS = 10;
constexpr int CULL_DEFAULT_PARM = 5;
constexpr float CULL_DEFAULT_EXTRA = 4.0f;
constexpr int SPARK_PARM = 7;
// About one spark in ten is followed by the next after 0.2 seconds, whatever the spark keys say.
constexpr float QUICK_SPARK_CHANCE = 0.1f;
constexpr float QUICK_SPARK_SECONDS = 0.2f;
constexpr int SPARK_SHOW_MS = 100;
// Seconds between the start of a monster portal's timed closing and its removal, which leave the
// closing time to play out.
constexpr float MONSTER_PORTAL_REMOVE_EXTRA = 5.0f;
constexpr int THINK_FLAGS = THINK_GENERAL | THINK_ANIMATE | THINK_PRESENT;

// "", "1", "12": what may follow a state-target key's prefix.
bool IsIntegerSuffix(const char* text) {
    for (; *text != '\0'; text++) {
        if (*text < '0' || *text > '9') {
            return false;
        }
    }
    return true;
}

// Sends the float's 32-bit pattern, so nothing is rounded; ReadSentFloat must take the same 32
// bits.
void WriteRawFloat(zkBitMsgDelta& msg, float value) { msg.WriteBits(std::bit_cast<int>(value), 32); }

float ReadSentFloat(zkBitMsgDelta& msg, float limit = MAX_SNAPSHOT_FLOAT) {
    return SnapshotFloat(msg.ReadBits(32), limit);
}

}  // namespace

wqPortal::wqPortal()
    : portalHandle(0), portalState(PORTAL_CLOSED), noTeleport(false), glowPortal(false), gravity(vec3Zero),
      closeDelay(0.0f), distanceToggle(0.0f), distanceCull(0.0f), culled(false), monsterPortal(false),
      alertMonsters(false), masterPortal(0), idleClosedFx(0) {
    // Both lists grow by 16 entries at a time.
    slavePortals.SetGranularity(16);
    touchingEntities.SetGranularity(16);
}

wqPortal::~wqPortal() {
    for (int i = 0; i < touchingEntities.Num(); i++) {
        // Entities still being watched lose their near-portal mark, which would otherwise outlive
        // the portal.
        SetNearPortal(gameLocal.EntityForHandle(touchingEntities[i].handle), false);
    }
    touchingEntities.Clear();
    // The idle effect is spawned so as not to remove itself when done, so its removal falls to the
    // portal.
    if (zkEntity* fx = gameLocal.EntityForHandle(idleClosedFx)) {
        fx->PostEventMS(&EV_ImmediateRemove, 0);
    }
    // The render portal belongs to the level and outlasts this entity, so it is left fully
    // blocked.
    if (portalHandle != 0 && !gameLocal.isClient) {
        gameLocal.SetPortalState(portalHandle, BLOCK_ALL);
    }
    slavePortals.Clear();
}

// ---------------------------------------------------------------------------
// Spawn and linking

void wqPortal::Spawn() {
    entityFlags.clientEvents = true;
    noTeleport = (spawnArgs.GetInt("noTeleport", "0") != 0);
    glowPortal = (spawnArgs.GetInt("glowPortal", "0") != 0);
    closeDelay = spawnArgs.GetFloat("closeDelay", "0");
    monsterPortal = (spawnArgs.GetInt("monsterportal", "0") != 0);
    // In multiplayer a glow portal takes the fixed distance and its own distanceToggle key is not
    // read.
    distanceToggle = (gameLocal.isMultiplayer && glowPortal) ? static_cast<float>(MP_DISTANCE_TOGGLE)
                                                             : spawnArgs.GetFloat("distanceToggle", "0");
    // The key wins by being present, even with a value of 0, which turns culling off. Without it,
    // a material parm of 512 gives a cull distance of 516 and a parm of 0 gives none.
    if (spawnArgs.FindKey("distanceCull") != nullptr) {
        distanceCull = spawnArgs.GetFloat("distanceCull", "0.0");
    } else {
        const float parm = renderEntity.materialParms[CULL_DEFAULT_PARM];
        distanceCull = parm != 0.0f ? parm + CULL_DEFAULT_EXTRA : 0.0f;
    }
    culled = false;
    alertMonsters = glowPortal && !gameLocal.isMultiplayer && (spawnArgs.GetInt("alertMonsters", "0") != 0);

    // SetSolid consults noTeleport, so that key has to be read before this call.
    SetSolid(true);
    if ((spawnArgs.GetInt("startActive", "0") != 0)) {
        // This sets the open state directly and bypasses Event_Opened, so neither the targetOpened
        // targets nor the closeDelay timer is started for a portal that begins open.
        portalState = PORTAL_OPEN;
        if (glowPortal) {
            animator.CycleAnim(ANIMCHANNEL_ALL, animator.GetAnim("opened"), gameLocal.time, 0);
            StartSound("snd_loop", SOUND_CHANNEL_ANY, 0, false, nullptr);
            // The first spark waits a random part of a second, so portals spawned together do not
            // spark in step.
            PostEventSec(&EV_WqPortalSpark, gameLocal.RandomFraction());
            SetSkinFromKey("skin");
        }
    } else {
        Hide();
        portalState = PORTAL_CLOSED;
        SetSolid(false);
    }

    // Without a gamePortalName key the entity's own name is used for the lookup. A handle of 0
    // means there is no render portal, and the blocking calls then do nothing.
    portalHandle = gameRenderWorld != nullptr
                       ? RenderWorldFindGamePortal(gameRenderWorld, spawnArgs.GetString("gamePortalName", GetName()))
                       : 0;
    // Needs the handle found just above. Closed blocks everything; 0 blocks nothing.
    SetRenderPortal(portalState == PORTAL_CLOSED ? BLOCK_ALL : 0);
    SetGravity(gameLocal.GetGravity());

    BecomeActive(THINK_FLAGS);
    RefreshVisuals();
    // Linking is put off to an event because the buddy is looked up by name and may spawn later
    // than this portal.
    PostEventMS(&EV_PostSpawn, 0);
    entityFlags.networkSync = true;
    ForceNetworkBounds();
    touchingEntities.Clear();
}

// The older "partner" key wins over "buddy".
zkStr wqPortal::BuddyName() const {
    const char* partner = spawnArgs.GetString("partner", "");
    return partner[0] != '\0' ? zkStr(partner) : zkStr(spawnArgs.GetString("buddy", ""));
}

void wqPortal::Event_PostSpawn() {
    if (spawnArgs.GetString("partner", "")[0] != '\0') {
        gameLocal.Warning("Portal %s has 'partner' key.  Please change this to 'buddy'", GetName());
    }
    const zkStr buddyName = BuddyName();
    if (buddyName.Length() == 0) {
        return;
    }
    zkEntity* buddy = gameLocal.FindEntity(buddyName.c_str());
    if (buddy == nullptr) {
        return;
    }
    // A buddy that is no portal serves only as the camera target: the view works, but no master or
    // slave link is made.
    if (!buddy->IsType(wqPortal::Type)) {
        spawnArgs.Set("cameraTarget", buddyName.c_str());
        ProcessEvent(&EV_UpdateCameraTarget);
        return;
    }
    // The portal that carries the key becomes the master. With the key on both, each would be made
    // the other's master.
    if (buddy->spawnArgs.FindKey("buddy") != nullptr) {
        gameLocal.Error("Portals %s and %s both have 'buddy' key set.  Use only on master", GetName(),
                        buddy->GetName());
        return;
    }
    auto* other = static_cast<wqPortal*>(buddy);
    // A monster's timed portal looks through to its buddy but is never looked back through.
    if (!(monsterPortal && closeDelay != 0.0f)) {
        other->masterPortal = gameLocal.HandleOf(this);
        other->spawnArgs.Set("cameraTarget", GetName());
        other->ProcessEvent(&EV_UpdateCameraTarget);
    }
    // The slave is listed even when the link back was skipped above. Activating this portal then
    // still triggers the buddy, while activating the buddy does not climb to here.
    slavePortals.Append(gameLocal.HandleOf(other));
    spawnArgs.Set("cameraTarget", buddyName.c_str());
    ProcessEvent(&EV_UpdateCameraTarget);
}

zkEntity* wqPortal::GetMasterPortal() const { return gameLocal.EntityForHandle(masterPortal); }

// ---------------------------------------------------------------------------
// Opening and closing

void wqPortal::Event_Activate(zkEntity* /*activator*/) {
    wqPortal* top = this;
    // A chain of masters is followed only while each is a live portal; a loop stops at its start.
    for (int steps = 0; steps < MAX_GENTITIES; steps++) {
        zkEntity* master = top->GetMasterPortal();
        // A loop that never comes back to this portal is ended by the step limit instead.
        if (master == nullptr || !master->IsType(wqPortal::Type) || master == this) {
            break;
        }
        top = static_cast<wqPortal*>(master);
    }
    // Works on a copy, so whatever a Trigger sets off cannot change the list while it is being
    // walked.
    const zkList<int> slaves = top->slavePortals;
    for (int i = 0; i < slaves.Num(); i++) {
        zkEntity* slave = gameLocal.EntityForHandle(slaves[i]);
        if (slave != nullptr && slave->IsType(wqPortal::Type)) {
            static_cast<wqPortal*>(slave)->Trigger();
        }
    }
    top->Trigger();
}

// A portal that is opening can be turned back, but one that is closing ignores the trigger and
// finishes first.
void wqPortal::Trigger() {
    if (portalState == PORTAL_CLOSED) {
        StartOpening();
    } else if (portalState == PORTAL_OPENING || portalState == PORTAL_OPEN) {
        StartClosing();
    }
}

void wqPortal::StartOpening() {
    wqFxInfo info;
    info.SetNormal(GetPhysics()->GetAxis()[2]);
    info.SetRemoveWhenDone(true);
    SetState(PORTAL_OPENING);
    // Solidity and the clear view begin with the opening, not at its end, so the portal is already
    // in play during the animation.
    SetSolid(true);
    SetRenderPortal(0);
    ActivateStateTargets("targetOpening");
    // Game time in seconds, positive for opening and negative for closing: opening at 12500 ms
    // writes 12.5, closing at 14000 ms writes -14.
    SetShaderParm(MATERIALPARM_TIMEOFFSET, gameLocal.time * 0.001f);
    if (glowPortal) {
        if (!gameLocal.isMultiplayer) {
            SpawnFxAndNotify(spawnArgs.GetString("fx_open", ""), GetPhysics()->GetOrigin(),
                             GetPhysics()->GetAxis(), &info, nullptr, true);
        }
        StartSound("snd_open", SOUND_CHANNEL_ANY, 0, false, nullptr);
        SetSkinFromKey((spawnArgs.GetInt("fast_open", "0") != 0) ? "skin" : "skin_onlyWarp");
        const int anim = animator.GetAnim(spawnArgs.GetString("open_anim", "open"));
        animator.CycleAnim(ANIMCHANNEL_ALL, anim, gameLocal.time, 0);
        // An animation number of 0 means none was found; the event is then posted without delay,
        // so the portal still reaches its open state.
        PostEventMS(&EV_WqPortalopened, anim != 0 ? animator.AnimLength(anim) : 0);
        SetShaderParm(SPARK_PARM, 0.0f);
        // Held until Event_Opened lifts it, so the portal does not go dormant halfway through a
        // transition.
        SetNeverDormant(true);
    } else {
        // Without a glow there is no animation to time the opening, so a fixed length stands for
        // it.
        PostEventMS(&EV_WqPortalopened, PLAIN_OPEN_MS);
    }
    // The portal was hidden when it closed; it reappears shortly after the skin and animation
    // above are set.
    PostEventMS(&EV_Show, SHOW_DELAY_MS);
}

void wqPortal::StartClosing() {
    wqFxInfo info;
    info.SetNormal(GetPhysics()->GetAxis()[2]);
    info.SetRemoveWhenDone(true);
    // Contents and render portal are left alone here. The portal stays solid and can be seen
    // through until Event_Closed.
    SetState(PORTAL_CLOSING);
    // Closed while still opening: the opening's end, still due, would open it on the way to closed.
    CancelEvents(&EV_WqPortalopened);
    ActivateStateTargets("targetClosing");
    SetShaderParm(MATERIALPARM_TIMEOFFSET, -(gameLocal.time * 0.001f));
    if (glowPortal) {
        if (!gameLocal.isMultiplayer) {
            SpawnFxAndNotify(spawnArgs.GetString("fx_close", ""), GetPhysics()->GetOrigin(),
                             GetPhysics()->GetAxis(), &info, nullptr, true);
        }
        // This stops every channel, so it has to come before the closing sound is started.
        StopSound(SOUND_CHANNEL_ANY, false);
        StartSound("snd_close", SOUND_CHANNEL_ANY, 0, false, nullptr);
        const int anim = animator.GetAnim("close");
        animator.PlayAnim(ANIMCHANNEL_ALL, anim, gameLocal.time, 0);
        PostEventMS(&EV_WqPortalclosed, anim != 0 ? animator.AnimLength(anim) : 0);
        SetNeverDormant(true);
    } else {
        PostEventMS(&EV_WqPortalclosed, PLAIN_CLOSE_MS);
    }
}

void wqPortal::Event_Opened() {
    // Reached through the event posted by StartOpening, unless a closing cancelled it first.
    SetState(PORTAL_OPEN);
    SetSolid(true);
    ActivateStateTargets("targetOpened");
    if (glowPortal) {
        StartSound("snd_loop", SOUND_CHANNEL_ANY, 0, false, nullptr);
        animator.CycleAnim(ANIMCHANNEL_ALL, animator.GetAnim("opened"), gameLocal.time, 0);
        SetNeverDormant(false);
        // Starts the chain of sparks, in which each spark posts the next.
        PostEventSec(&EV_WqPortalSpark, gameLocal.RandomFraction());
    }
    RefreshVisuals();
    // A delay of 0 leaves the portal open until something triggers it. The timer posts an
    // activation and not a direct close, so linked portals are triggered too.
    if (closeDelay > 0.0f) {
        PostEventSec(&EV_Activate, closeDelay, static_cast<zkEntity*>(nullptr));
        // With a closeDelay of 3 the closing starts after 3 seconds and the portal is removed
        // after 8.
        if (monsterPortal) {
            PostEventSec(&EV_ImmediateRemove, closeDelay + MONSTER_PORTAL_REMOVE_EXTRA);
        }
    }
}

void wqPortal::Event_Closed() {
    SetShaderParm(SPARK_PARM, 1.0f);
    SetState(PORTAL_CLOSED);
    SetSolid(false);
    // Blocked only now, so the view through the portal lasts as long as the closing does.
    SetRenderPortal(BLOCK_ALL);
    ActivateStateTargets("targetClosed");
    SetNeverDormant(false);
    // Hiding also ends the spark chain, because Event_Spark posts no further spark once it finds
    // the portal hidden.
    Hide();
    RefreshVisuals();
    if ((spawnArgs.GetInt("remove_on_close", "0") != 0)) {
        PostEventMS(&EV_ImmediateRemove, 0);
    }
}

void wqPortal::SetState(int state) { portalState = state; }

// Solid only matters for crossing: a window-only portal never takes part in collision.
void wqPortal::SetSolid(bool solid) { GetPhysics()->SetContents(solid && !noTeleport ? CONTENTS_SOLID : 0); }

// Clients leave the blocking bits alone here, and a portal without a render portal has none to
// set.
void wqPortal::SetRenderPortal(int bits) {
    if (portalHandle != 0 && !gameLocal.isClient) {
        gameLocal.SetPortalState(portalHandle, bits);
    }
}

void wqPortal::ActivateStateTargets(const char* prefix) {
    const size_t prefixLength = std::strlen(prefix);
    zkList<zkStr> names;
    for (const zkDictPair* kv = spawnArgs.MatchPrefix(prefix); kv != nullptr; kv = spawnArgs.MatchPrefix(prefix, kv)) {
        // For the prefix targetOpened, the keys targetOpened and targetOpened2 count, while
        // targetOpenedDoor does not.
        if (IsIntegerSuffix(kv->GetKey() + prefixLength)) {
            names.Append(kv->GetValue());
        }
    }
    for (int i = 0; i < names.Num(); i++) {
        // A name that matches no entity is skipped. The activation is posted, so the target acts
        // after the present state change is complete, with this portal as its activator.
        if (zkEntity* target = gameLocal.FindEntity(names[i].c_str())) {
            target->PostEventMS(&EV_Activate, 0, static_cast<zkEntity*>(this));
        }
    }
}

void wqPortal::SetSkinFromKey(const char* key) { SetSkinByName(spawnArgs.GetString(key, "")); }

// ---------------------------------------------------------------------------
// Sparks

void wqPortal::Event_Spark() {
    // Returning without posting another spark breaks the chain; the next opening starts it again.
    if (IsHidden()) {
        SetShaderParm(SPARK_PARM, 0.0f);
        return;
    }
    // With a sparkCount of 4 and a random draw of 10, the frame is 10 % 4 + 1 = 3. A count of 0
    // skips the modulo, which would divide by zero, and gives frame 1.
    const int count = spawnArgs.GetInt("sparkCount", "0");
    // A negative count draws from as many frames as a positive one of its size.
    const int frame = (count != 0 ? gameLocal.RandomInt() % count : 0) + 1;
    SetShaderParm(SPARK_PARM, static_cast<float>(frame));
    float delay = QUICK_SPARK_SECONDS;
    // With sparkTimeMin 2, sparkTimeRnd 3 and a random fraction of 0.5, the next spark comes after
    // 2 + 1.5 = 3.5 seconds.
    if (gameLocal.RandomFraction() >= QUICK_SPARK_CHANCE) {
        const float extra = gameLocal.RandomFraction() * spawnArgs.GetFloat("sparkTimeRnd", "0");
        delay = spawnArgs.GetFloat("sparkTimeMin", "0") + extra;
    }
    StartSound("snd_portal_spark", SOUND_CHANNEL_ANY, 0, false, nullptr);
    // At least a frame: with no spark time the next spark would come inside this frame, over and over.
    PostEventSec(&EV_WqPortalSpark, std::max(delay, GAME_FRAME_SECONDS));
    // Clears the frame after a tenth of a second, so the spark shows as a short flash.
    PostEventMS(&EV_WqPortalSparkEnd, SPARK_SHOW_MS);
}

void wqPortal::Event_SparkEnd() { SetShaderParm(SPARK_PARM, 0.0f); }

// ---------------------------------------------------------------------------
// Think and distance

void wqPortal::Think() {
    if ((distanceCull != 0.0f || distanceToggle != 0.0f) && portalHandle != 0) {
        // Distance decides the state on the server alone; a client learns of it through
        // ReadFromSnapshot.
        if (!gameLocal.isClient) {
            UpdateDistanceState();
        } else if (portalState == PORTAL_OPEN) {
            const char* warpName = spawnArgs.GetString("skin_onlyWarp", "");
            const zkDeclSkin* warp = warpName[0] != '\0' ? declManager->FindSkin(warpName, true) : nullptr;
            // On a client, an open portal that still wears the warp-only skin of its opening is
            // given the full one.
            if (warp != nullptr && GetSkin() == warp) {
                SetSkinFromKey("skin");
            }
        }
        if (distanceToggle != 0.0f) {
            ManageIdleEffect();
        }
    }
    wqAnimatedEntity::Think();
    // Repeated after the base class has thought, so that the wide multiplayer bounds are the ones
    // left in place for this frame.
    ForceNetworkBounds();
    // Nothing can cross a closed or window-only portal, so there is nothing to watch.
    if (portalState == PORTAL_CLOSED || noTeleport) {
        return;
    }
    if (renderEntity.remoteCameraView == nullptr) {
        BecomeActive(THINK_PRESENT);
    }
    if (zkPlayer* player = gameLocal.GetLocalPlayer()) {
        const float distance = (player->GetPhysics()->GetOrigin() - GetPhysics()->GetOrigin()).Length();
        // A player with noclip does not collide, so no contact would put them on the watch list;
        // being close does it instead.
        if (player->noclip && distance < NOCLIP_WATCH_RANGE) {
            AddTouchingEntity(player);
        }
    }
    WatchTouchingEntities();
}

void wqPortal::UpdateDistanceState() {
    // Starts at the sum, which is no smaller than either limit, so with no player to measure the
    // portal counts as far away. With a toggle of 300 and a cull of 500 it starts at 800; a player
    // at 400 makes an open portal close but does not cull it.
    float distance = distanceToggle + distanceCull;
    // Distance to the other end counts as well, so a player near either end keeps the portal open.
    zkEntity* partner = cameraTarget != nullptr && cameraTarget->IsType(wqPortal::Type) ? cameraTarget : nullptr;
    // The first MAX_CLIENTS entity slots are the ones reserved for players.
    for (int i = 0; i < MAX_CLIENTS; i++) {
        zkEntity* ent = gameLocal.entities[i];
        if (ent == nullptr || !ent->IsType(wqPlayer::Type)) {
            continue;
        }
        auto* player = static_cast<wqPlayer*>(ent);
        // Dead, spectating and piloting players neither open a portal nor keep it open.
        if (player->health < 1 || player->spectating || player->IsPiloting()) {
            continue;
        }
        const zkVec3& at = player->GetPhysics()->GetOrigin();
        distance = std::min(distance, (at - GetPhysics()->GetOrigin()).Length());
        if (partner != nullptr) {
            distance = std::min(distance, (at - partner->GetPhysics()->GetOrigin()).Length());
        }
    }
    if (distanceToggle != 0.0f) {
        // Only the two settled states are tested, so a running transition is not reversed by a
        // player hovering around the limit.
        if ((distance < distanceToggle && portalState == PORTAL_CLOSED) ||
            (distance >= distanceToggle && portalState == PORTAL_OPEN)) {
            Trigger();
        }
    }
    if (distanceCull != 0.0f) {
        // The flag makes each change of blocking happen once and not on every think.
        if (distance >= distanceCull && !culled) {
            culled = true;
            gameLocal.SetPortalState(portalHandle, BLOCK_ALL);
        } else if (distance < distanceCull && culled &&
                   (portalState == PORTAL_OPENING || portalState == PORTAL_OPEN)) {
            // Reached only while opening or open; a closed portal must stay blocked however near
            // the player is.
            gameLocal.SetPortalState(portalHandle, 0);
            culled = false;
        }
    }
}

// The effect is spawned on first need, then kept by handle and switched on and off with the state.
void wqPortal::ManageIdleEffect() {
    zkEntity* fx = gameLocal.EntityForHandle(idleClosedFx);
    if (glowPortal && (portalState == PORTAL_CLOSED || portalState == PORTAL_CLOSING)) {
        if (fx == nullptr) {
            const char* fxName = spawnArgs.GetString("fx_idleclosed", "fx/portal_closed_idle");
            if (fxName[0] == '\0') {
                return;
            }
            wqFxInfo info;
            info.SetNormal(GetPhysics()->GetAxis()[2]);
            // It has to survive being switched off, as the same entity is used again at the next
            // closing.
            info.SetRemoveWhenDone(false);
            fx = SpawnFx(fxName, GetPhysics()->GetOrigin(), GetPhysics()->GetAxis(), &info, gameLocal.isClient);
            if (fx == nullptr) {
                gameLocal.Warning("wqPortal::Think: portal could not spawn fx for fx_idleclosed (%s).", fxName);
                return;
            }
            idleClosedFx = gameLocal.HandleOf(fx);
        }
        // The think flag tells whether the effect is already running, so it is switched on once
        // and not on every call.
        if ((fx->thinkFlags & THINK_GENERAL) == 0 && fx->IsType(zkEntityFx::Type)) {
            static_cast<zkEntityFx*>(fx)->SetEffectOn(true);
        }
    } else if (fx != nullptr && (fx->thinkFlags & THINK_GENERAL) != 0 && fx->IsType(zkEntityFx::Type)) {
        static_cast<zkEntityFx*>(fx)->SetEffectOn(false);
    }
}

// Does nothing in single player. Whatever recalculates the render bounds undoes it, which is why
// both Spawn and Think call it.
void wqPortal::ForceNetworkBounds() {
    if (gameLocal.isMultiplayer) {
        renderEntity.bounds = zkBounds(zkVec3(-MP_RENDER_BOUND, -MP_RENDER_BOUND, -MP_RENDER_BOUND),
                                       zkVec3(MP_RENDER_BOUND, MP_RENDER_BOUND, MP_RENDER_BOUND));
    }
}

// ---------------------------------------------------------------------------
// View, gravity and collision hooks

const renderViewParms_t* wqPortal::GetRenderView() {
    // The base class hands out its view as const; the cast allows the origin to be moved in place.
    auto* view = const_cast<renderViewParms_t*>(zkEntity::GetRenderView());
    const float minsX = GetPhysics()->GetBounds().min.x;
    // With a min.x of -16 the view origin moves 16 units along the view's first axis. Bounds that
    // begin at 0 or above leave it where it is.
    if (minsX < 0.0f) {
        view->viewOrigin += view->viewAxis[0] * -minsX;
    }
    return view;
}

void wqPortal::SetGravity(const zkVec3& newGravity) { gravity = newGravity; }

void wqPortal::ResetGravity() {
    // Replaces the stored gravity with the one worked out for the place where the portal stands.
    wqUtils::GetLocalGravity(gravity, GetPhysics()->GetOrigin(), GetPhysics()->GetBounds(), gameLocal.GetGravity());
}

bool wqPortal::CheckPortalClip(const zkClipModel* mdl, int contentMask) {
    // The mask is tested first, so a trace that asks for game portals gets false whatever the
    // model or its entity is.
    if ((contentMask & CONTENTS_GAME_PORTAL_MASK) != 0) {
        return false;
    }
    if (mdl == nullptr) {
        return true;
    }
    return CheckPortalEntity(mdl->GetEntity());
}

// Only the entity's noPortal flag refuses; having no entity at all counts as a yes.
bool wqPortal::CheckPortalEntity(const zkEntity* ent) { return ent == nullptr || !ent->entityFlags.noPortal; }

void wqPortal::CollideWithPortalClip(const zkClipModel* mdl) {
    if (mdl != nullptr) {
        CollideWithPortalEntity(mdl->GetEntity());
    }
}

// ---------------------------------------------------------------------------
// Save, restore, snapshot

void wqPortal::Save(zkSaveGame* savefile) const {
    savefile->WriteInt(portalHandle);
    // The extra integer is written only when there is a render portal. Restore reads it under the
    // same condition, or every later field would be shifted.
    if (portalHandle != 0) {
        savefile->WriteInt(gameRenderWorld != nullptr ? RenderWorldGetPortalState(gameRenderWorld, portalHandle) : 0);
    }
    savefile->WriteInt(portalState);
    savefile->WriteBool(noTeleport);
    savefile->WriteBool(glowPortal);
    savefile->WriteVec3(gravity);
    savefile->WriteFloat(closeDelay);
    savefile->WriteBool(monsterPortal);
    savefile->WriteBool(alertMonsters);
    savefile->WriteInt(slavePortals.Num());
    for (int i = 0; i < slavePortals.Num(); i++) {
        savefile->WriteInt(slavePortals[i]);
    }
    savefile->WriteInt(masterPortal);
    savefile->WriteFloat(distanceToggle);
    savefile->WriteFloat(distanceCull);
    savefile->WriteBool(culled);
    // Each watched entity is saved with its last origin, so the watch can go on from that position
    // after loading.
    savefile->WriteInt(touchingEntities.Num());
    for (int i = 0; i < touchingEntities.Num(); i++) {
        savefile->WriteInt(touchingEntities[i].handle);
        savefile->WriteVec3(touchingEntities[i].lastOrigin);
    }
    savefile->WriteInt(idleClosedFx);
}

void wqPortal::Restore(zkRestoreGame* savefile) {
    savefile->ReadInt(portalHandle);
    if (portalHandle != 0) {
        int bits = 0;
        savefile->ReadInt(bits);
        // The bits must lie between 0 and BLOCK_ALL, the value with everything blocked.
        if (portalHandle < 0 || bits < 0 || bits > BLOCK_ALL) {
            savefile->Error("wqPortal::Restore: bad render portal %d state %d", portalHandle, bits);
        }
        gameLocal.SetPortalState(portalHandle, bits);
    }
    savefile->ReadInt(portalState);
    // The range test relies on PORTAL_OPENING being the lowest state and PORTAL_CLOSED the
    // highest.
    if (portalState < PORTAL_OPENING || portalState > PORTAL_CLOSED) {
        savefile->Error("wqPortal::Restore: bad portal state %d", portalState);
    }
    savefile->ReadBool(noTeleport);
    savefile->ReadBool(glowPortal);
    savefile->ReadVec3(gravity);
    savefile->ReadFloat(closeDelay);
    savefile->ReadBool(monsterPortal);
    savefile->ReadBool(alertMonsters);
    int count = 0;
    savefile->ReadInt(count);
    // Checked ahead of the loop, because the count decides how many entries are read and appended.
    if (count < 0 || count > MAX_SAVED_LIST) {
        savefile->Error("wqPortal::Restore: bad slave portal count %d", count);
    }
    slavePortals.Clear();
    for (int i = 0; i < count; i++) {
        int handle = 0;
        savefile->ReadInt(handle);
        slavePortals.Append(handle);
    }
    savefile->ReadInt(masterPortal);
    savefile->ReadFloat(distanceToggle);
    savefile->ReadFloat(distanceCull);
    savefile->ReadBool(culled);
    savefile->ReadInt(count);
    if (count < 0 || count > MAX_SAVED_LIST) {
        savefile->Error("wqPortal::Restore: bad touching entity count %d", count);
    }
    touchingEntities.Clear();
    for (int i = 0; i < count; i++) {
        touchingEntity_t touch = {0, vec3Zero};
        savefile->ReadInt(touch.handle);
        savefile->ReadVec3(touch.lastOrigin);
        touchingEntities.Append(touch);
    }
    savefile->ReadInt(idleClosedFx);
}

void wqPortal::WriteToSnapshot(zkBitMsgDelta& msg) const {
    WriteRawFloat(msg, gravity.x);
    WriteRawFloat(msg, gravity.y);
    WriteRawFloat(msg, gravity.z);
    msg.WriteBits(masterPortal, 32);
    WriteRawFloat(msg, renderEntity.materialParms[SPARK_PARM]);
    WriteRawFloat(msg, renderEntity.materialParms[MATERIALPARM_TIMEOFFSET]);
    // Four bits hold 0 to 15, so the state values have to stay within that range.
    msg.WriteBits(portalState, 4);
}

// A server's values are checked before use: a float that is no usable number fails the
// snapshot; an unknown state or a master that is not a live portal is dropped and the client keeps its own.
void wqPortal::ReadFromSnapshot(zkBitMsgDelta& msg) {
    gravity.x = ReadSentFloat(msg);
    gravity.y = ReadSentFloat(msg);
    gravity.z = ReadSentFloat(msg);
    const int newMaster = msg.ReadBits(32);
    renderEntity.materialParms[SPARK_PARM] = ReadSentFloat(msg);
    renderEntity.materialParms[MATERIALPARM_TIMEOFFSET] = ReadSentFloat(msg, MAX_SNAPSHOT_TIME);
    // All seven fields have been read by this point, so the early return below leaves nothing
    // unread in the message.
    const int newState = msg.ReadBits(4);
    if (newMaster != masterPortal) {
        zkEntity* master = gameLocal.EntityForHandle(newMaster);
        // A portal is never made its own master.
        if (master != nullptr && master->IsType(wqPortal::Type) && master != this) {
            masterPortal = newMaster;
        }
    }
    if (newState < PORTAL_OPENING || newState > PORTAL_CLOSED) {
        return;
    }
    const bool settled = portalState == PORTAL_OPEN || portalState == PORTAL_CLOSED;
    const bool newSettled = newState == PORTAL_OPEN || newState == PORTAL_CLOSED;
    // The client acts only when both sides are settled and differ. If it is closed while the
    // server is opening, nothing happens; once the server reports open, Trigger plays the client's
    // own opening. A client in mid-transition finishes first, and a later snapshot puts right what
    // still differs.
    if (newSettled && settled && newState != portalState) {
        Trigger();
    }
}

// ---------------------------------------------------------------------------
// Artificial portal and frame

ZK_CLASS_DECLARATION(zkEntity, wqArtificialPortal)
    ZK_EVENT(EV_WqSetPortalState, wqArtificialPortal::Event_SetPortalState)
ZK_END_CLASS

void wqArtificialPortal::Spawn() {
    // The render portal is looked up by the entity's own name, so the two must match.
    portalHandle = gameRenderWorld != nullptr ? RenderWorldFindGamePortal(gameRenderWorld, GetName()) : 0;
    if (portalHandle != 0 && !gameLocal.isClient) {
        // Each side is blocked unless its key opens it. With only startOpenPVS set, sight is open
        // and BLOCK_SOUND remains.
        const int bits = ((spawnArgs.GetInt("startOpenSound", "0") != 0) ? 0 : BLOCK_SOUND) |
                         ((spawnArgs.GetInt("startOpenPVS", "0") != 0) ? 0 : BLOCK_SIGHT);
        gameLocal.SetPortalState(portalHandle, bits);
    }
    entityFlags.networkSync = true;
}

// Both bits are set anew on each call, so a caller must pass the wanted state of both: 1 and 0
// open sight and block sound.
void wqArtificialPortal::Event_SetPortalState(int pvsOpen, int soundOpen) {
    if (portalHandle != 0 && !gameLocal.isClient) {
        gameLocal.SetPortalState(portalHandle, (pvsOpen != 0 ? 0 : BLOCK_SIGHT) | (soundOpen != 0 ? 0 : BLOCK_SOUND));
    }
}

void wqArtificialPortal::Save(zkSaveGame* savefile) const {
    savefile->WriteInt(portalHandle);
    // Same layout as the portal's own save: the blocking bits follow only a handle that is not 0,
    // and Restore relies on that.
    if (portalHandle != 0) {
        savefile->WriteInt(gameRenderWorld != nullptr ? RenderWorldGetPortalState(gameRenderWorld, portalHandle) : 0);
    }
}

void wqArtificialPortal::Restore(zkRestoreGame* savefile) {
    savefile->ReadInt(portalHandle);
    if (portalHandle != 0) {
        int bits = 0;
        savefile->ReadInt(bits);
        // Both values are checked before they are passed on to the render portal.
        if (portalHandle < 0 || bits < 0 || bits > wqPortal::BLOCK_ALL) {
            savefile->Error("wqArtificialPortal::Restore: bad render portal %d state %d", portalHandle, bits);
        }
        gameLocal.SetPortalState(portalHandle, bits);
    }
}

// The frame has no state of its own. It is made solid at spawn, with no opening or closing to
// change that here.
ZK_CLASS_DECLARATION(zkEntity, wqPortalFrame)
ZK_END_CLASS

void wqPortalFrame::Spawn() { GetPhysics()->SetContents(CONTENTS_SOLID); }
