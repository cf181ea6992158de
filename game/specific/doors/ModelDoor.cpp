/*
 * Drives an animated door through closed, opening, open and closing, where each phase posts the
 * event for the next after the length of its animation. Touches and activations lead to an attempt
 * to open, which restarts the timer for closing; the close event puts itself off while the door
 * moves or somebody stands in the trigger. isOpen and isMoving guard these steps, so a request
 * during a movement starts no second one. Doors in an airlock team also ask each other before
 * opening. A trigger entity outside and a clip box further in supply the touches.
 */
#include "game/specific/doors/ModelDoor.h"

#include <algorithm>
#include <cstdio>

#include "baselib/geometry/TraceModel.h"
#include "baselib/message/BitMsgDelta.h"
#include "framework/TraceResult.h"
#include "game/actors/Actor.h"
#include "game/EngineAccess.h"
#include "game/entity/EntityEventDefs.h"
#include "game/GameLocal.h"
#include "game/movers/Door.h"
#include "game/commands/SpawnCommands.h"
#include "game/gamesys/SaveGame.h"
#include "game/gamesys/Utils.h"
#include "game/physics/clip/ClipModel.h"
#include "game/script/Thread.h"
#include "game/script/ThreadEventDefs.h"
#include "game/specific/entity/GameEvents.h"
#include "game/specific/projectiles/Projectile.h"
#include "game/specific/ai/MonsterAI.h"
#include "game/specific/player/Player.h"
#include "renderer/material/Material.h"
#include "renderer/RenderWorld.h"

ZK_CLASS_DECLARATION(zkEntity, wqDoorTrigger)
    ZK_EVENT(EV_Touch, wqDoorTrigger::Event_Touch)
ZK_END_CLASS

ZK_CLASS_DECLARATION(wqAnimatedEntity, wqModelDoor)
    ZK_EVENT(EV_TeamBlocked, wqModelDoor::Event_TeamBlocked)
    ZK_EVENT(EV_PartBlocked, wqModelDoor::Event_PartBlocked)
    ZK_EVENT(EV_Activate, wqModelDoor::Event_Activate)
    ZK_EVENT(EV_Touch, wqModelDoor::Event_Touch)
    ZK_EVENT(EV_WqOpen, wqModelDoor::Event_Open)
    ZK_EVENT(EV_WqClose, wqModelDoor::Event_Close)
    ZK_EVENT(EV_Thread_SetCallback, wqModelDoor::Event_SetCallback)
    ZK_EVENT(EV_WqSetBuddiesShaderParm, wqModelDoor::Event_SetBuddiesShaderParm)
    ZK_EVENT(EV_WqStrig, wqModelDoor::Event_SpawnTrigger)
    ZK_EVENT(EV_WqMdclosedbegin, wqModelDoor::Event_ClosedBegin)
    ZK_EVENT(EV_WqMdopeningbegin, wqModelDoor::Event_OpeningBegin)
    ZK_EVENT(EV_WqMdopenbegin, wqModelDoor::Event_OpenBegin)
    ZK_EVENT(EV_WqMdclosingbegin, wqModelDoor::Event_ClosingBegin)
ZK_END_CLASS

namespace {

// Event_Close posts itself again after this wait when it cannot close yet, so a wait of 0 would
// have it run over and over without a pause.
constexpr float MIN_WAIT_SECONDS = 0.1f;
// With the default triggersize of 50 the inner box reaches 15 units out on each side of the door.
constexpr float INNER_BOX_SCALE = 0.3f;
constexpr float AIRLOCK_FLASH_SECONDS = 2.0f;
constexpr int AIRLOCK_FLASH_PARM = 5;
// Whatever a shot's box would meet stands in the doorway.
constexpr int OCCUPANT_CONTENTS = CONTENTS_MASK_SHOT_BOXES;
constexpr int CLOSING_CONTENTS = CONTENTS_SOLID | CONTENTS_BODY | CONTENTS_CORPSE | CONTENTS_TRIGGER;

bool IsSpiritWalker(const zkEntity* ent) {
    return ent != nullptr && ent->IsType(wqPlayer::Type) && static_cast<const wqPlayer*>(ent)->IsSpiritWalking();
}

bool PilotsVehicle(const zkEntity* ent) {
    return ent != nullptr && ent->IsType(zkActor::Type) && static_cast<const zkActor*>(ent)->InVehicle();
}

}  // namespace

// --- the trigger entity ---

// The door and its trigger may go in either order; each tells the other.
wqDoorTrigger::~wqDoorTrigger() {
    if (door != nullptr) {
        door->ForgetTrigger(this);
    }
}

void wqDoorTrigger::Save(zkSaveGame* savefile) const {
    savefile->WriteObject(door);
    savefile->WriteBool(enabled);
}

void wqDoorTrigger::Restore(zkRestoreGame* savefile) {
    savefile->ReadObject(door);
    savefile->ReadBool(enabled);
}

void wqDoorTrigger::Event_Touch(zkEntity* other, const traceResult_t* trace) {
    if (door != nullptr && enabled) {
        // Handed on as an event, so the door treats it in the same handler as a touch of its own
        // inner box.
        door->ProcessEvent(&EV_Touch, other, trace);
    }
}

// --- spawning and persistence ---

wqModelDoor::wqModelDoor() { doorBounds.Clear(); }

wqModelDoor::~wqModelDoor() {
    // The door owns the inner clip model. The trigger is an entity of its own, so it is told to
    // forget the door and not deleted.
    delete innerClip;
    innerClip = nullptr;
    if (doorTrigger != nullptr) {
        doorTrigger->SetDoor(nullptr);
    }
}

void wqModelDoor::Spawn() {
    entityFlags.takedamage = true;
    doorTrigger = nullptr;
    GetPhysics()->SetContents(CONTENTS_SOLID);

    triggerSize = spawnArgs.GetFloat("triggersize", "50");
    noTouch = spawnArgs.GetInt("no_touch", "0") != 0;
    locked = spawnArgs.GetInt("locked", "0");
    wait = std::max(MIN_WAIT_SECONDS, spawnArgs.GetFloat("wait", "1.5"));
    damage = spawnArgs.GetFloat("damage", "1");
    airlockWait = spawnArgs.GetFloat("airlockwait", "3.0") * MS_PER_SECOND;
    openForMonsters = spawnArgs.GetInt("OpenForMonsters", "1") != 0;
    shuttleDoors = spawnArgs.GetInt("shuttle_doors", "0") != 0;
    ReadBuddyNames(spawnArgs);
    killed = false;
    entityFlags.takedamage = health > 0;
    SetShaderParm(LOCK_PARM, GetLockValue(locked != 0, true));

    JoinAirlockTeam(spawnArgs.GetString("airlockTeam", ""));

    openAnim = animator.GetAnim("open");
    closeAnim = animator.GetAnim("close");
    idleAnim = animator.GetAnim("idle");
    painAnim = animator.GetAnim("pain");
    if (!gameLocal.isClient) {
        // Clients make no trigger, so for them doorTrigger stays null and SomebodyInTrigger
        // reports nobody.
        PostEventMS(&EV_WqStrig, 0);
    }

    // 0 stands for no portal, and each portal change below is skipped for it.
    areaPortal = gameRenderWorld != nullptr ? RenderWorldFindPortal(gameRenderWorld, GetPhysics()->GetAbsBounds())
                                            : 0;
    StartSound("snd_idle", 0, 0, false, nullptr);

    if (spawnArgs.GetInt("start_open", "0") != 0) {
        OpenAtOnce();
    } else {
        // Set here as well because Event_ClosedBegin returns before its own assignments while
        // stateTargetsEnabled is false.
        isOpen = false;
        isMoving = false;
        // Called directly so that contents, portal and idle animation are right from the first
        // frame. There is no trigger yet, so whatever stands in the doorway is told of the door
        // but not hurt.
        Event_ClosedBegin();
    }
    entityFlags.networkSync = true;
    waitingThread = 0;
    nextAirlockSound = 0.0f;
    stateTargetsEnabled = true;
}

void wqModelDoor::Save(zkSaveGame* savefile) const {
    savefile->WriteFloat(damage);
    savefile->WriteFloat(wait);
    savefile->WriteFloat(triggerSize);
    savefile->WriteAreaPortal(areaPortal);
    savefile->WriteStringList(buddyNames);
    savefile->WriteInt(locked);
    savefile->WriteInt(openAnim);
    savefile->WriteInt(closeAnim);
    savefile->WriteInt(idleAnim);
    savefile->WriteInt(painAnim);
    savefile->WriteBool(killed);
    savefile->WriteBool(openForMonsters);
    savefile->WriteBool(noTouch);
    savefile->WriteInt(waitingThread);
    savefile->WriteObject(doorTrigger);
    savefile->WriteString(airlockTeam.c_str());
    savefile->WriteObject(airlockMaster);
    savefile->WriteBounds(doorBounds);
    savefile->WriteInt(activator);
    savefile->WriteBool(isOpen);
    savefile->WriteBool(isMoving);
    savefile->WriteFloat(airlockWait);
    savefile->WriteClipModel(innerClip);
    savefile->WriteInt(nextLockedSound);
}

void wqModelDoor::Restore(zkRestoreGame* savefile) {
    savefile->ReadFloat(damage);
    savefile->ReadFloat(wait);
    savefile->ReadFloat(triggerSize);
    savefile->ReadAreaPortal(areaPortal);
    savefile->ReadStringList(buddyNames);
    savefile->ReadInt(locked);
    savefile->ReadInt(openAnim);
    savefile->ReadInt(closeAnim);
    savefile->ReadInt(idleAnim);
    savefile->ReadInt(painAnim);
    for (int anim : {openAnim, closeAnim, idleAnim, painAnim}) {
        // 0 means the model has no such animation and passes even for a model without any. With
        // NumAnims of 5, the numbers 0 to 4 are accepted and 5 is an error.
        if (anim < 0 || (anim != 0 && anim >= animator.NumAnims())) {
            savefile->Error("wqModelDoor::Restore: bad anim %d", anim);
        }
    }
    savefile->ReadBool(killed);
    savefile->ReadBool(openForMonsters);
    savefile->ReadBool(noTouch);
    savefile->ReadInt(waitingThread);
    savefile->ReadObject(doorTrigger);
    savefile->ReadString(airlockTeam);
    savefile->ReadObject(airlockMaster);
    // The master is stored as a plain entity, so the save could name one of any kind.
    if (airlockMaster != nullptr && FromEntity(airlockMaster) == nullptr) {
        savefile->Error("wqModelDoor::Restore: airlock master is not a door");
    }
    savefile->ReadBounds(doorBounds);
    savefile->ReadInt(activator);
    savefile->ReadBool(isOpen);
    savefile->ReadBool(isMoving);
    savefile->ReadFloat(airlockWait);
    // Needs the team name and the master, so it comes after both have been read.
    RejoinAirlockTeam();
    // This value and the next two are not in the save. The airlock sound may play again at once,
    // and shuttle_doors comes from the spawn arguments.
    nextAirlockSound = 0.0f;
    stateTargetsEnabled = true;
    shuttleDoors = spawnArgs.GetInt("shuttle_doors", "0") != 0;
    // The present clip model is freed first, as ReadClipModel puts another into the same pointer.
    delete innerClip;
    innerClip = nullptr;
    savefile->ReadClipModel(innerClip);
    savefile->ReadInt(nextLockedSound);
}

// --- the trigger box ---

zkBounds wqModelDoor::WidenedWorldBounds(const zkBounds& local, float widen) const {
    zkBounds box = local;
    // The thinnest local axis runs through the door. Widening along it before the turn into world
    // space makes the box grow in front and behind, even for a door set at an angle. A door from
    // -4 to 4 widened by 50 reaches from -54 to 54.
    const int axis = wqUtils::SmallestAxis(local);
    box.min[axis] -= widen;
    box.max[axis] += widen;
    zkBounds world;
    world.FromTransformedBounds(box, GetPhysics()->GetOrigin(), GetPhysics()->GetAxis());
    return world;
}

// Builds both touch areas: the outer one is a separate entity, the inner one a clip model of the
// door itself. It runs as an event after Spawn and also records the closed door's world bounds.
void wqModelDoor::Event_SpawnTrigger() {
    const zkBounds local = GetPhysics()->GetBounds();
    doorBounds = GetPhysics()->GetAbsBounds();

    const zkBounds outer = WidenedWorldBounds(local, triggerSize);
    char mins[96];
    char maxs[96];
    // Spawn arguments are text, so the bounds are rounded to whole units. They are world
    // coordinates, and no origin is passed with them.
    std::snprintf(mins, sizeof(mins), "%.0f %.0f %.0f", outer.min.x, outer.min.y, outer.min.z);
    std::snprintf(maxs, sizeof(maxs), "%.0f %.0f %.0f", outer.max.x, outer.max.y, outer.max.z);
    zkDict args;
    args.Set("mins", mins);
    args.Set("maxs", maxs);
    zkEntity* spawned = gameLocal.SpawnEntityType(wqDoorTrigger::Type, &args);
    if (spawned != nullptr) {
        doorTrigger = static_cast<wqDoorTrigger*>(spawned);
        doorTrigger->GetPhysics()->SetContents(CONTENTS_TRIGGER);
        doorTrigger->SetDoor(this);
        // A no_touch door starts with its trigger off. Event_OpenBegin switches it on to keep the
        // door from closing on somebody, and Event_ClosedBegin switches it off again.
        doorTrigger->SetEnabled(!noTouch);
    }

    zkBounds inner = WidenedWorldBounds(local, INNER_BOX_SCALE * triggerSize);
    // The box is already lined up with the world axes, so just the origin is taken off and the
    // link uses the identity axis. With the door at x = 1000, a world minimum of 980 becomes -20,
    // and the link adds the 1000 back.
    inner.min -= GetPhysics()->GetOrigin();
    inner.max -= GetPhysics()->GetOrigin();
    zkTraceModel box;
    box.SetupBox(inner);
    delete innerClip;
    innerClip = new zkClipModel(box);
    innerClip->SetContents(CONTENTS_TRIGGER);
    // The id tells Event_Touch that the inner box was touched.
    innerClip->Link(gameLocal.clip, this, INNER_CLIP_ID, GetPhysics()->GetOrigin(), mat3Identity);

    // The buddies are looked up by name here and not in Spawn, where those that spawn later would
    // not be found.
    if (locked != 0) {
        const float lockValue = GetLockValue(true, true);
        for (int i = 0; i < buddyNames.Num(); i++) {
            if (zkEntity* buddy = gameLocal.FindEntity(buddyNames[i].c_str())) {
                buddy->SetShaderParm(LOCK_PARM, lockValue);
            }
        }
    }
}

void wqModelDoor::ForgetTrigger(const wqDoorTrigger* trigger) {
    // Compared first, so that a trigger the door no longer uses cannot clear the pointer to its
    // present one.
    if (doorTrigger == trigger) {
        doorTrigger = nullptr;
    }
}

void wqModelDoor::SetTriggerEnabled(bool on) {
    if (doorTrigger != nullptr) {
        doorTrigger->SetEnabled(on);
    }
}

// Decides both who may open the door and who keeps it open. Airlock doors take players alone,
// shuttle doors take actors in a vehicle, and monsters are refused when OpenForMonsters is 0.
bool wqModelDoor::AcceptsOpener(const zkEntity* ent) const {
    if (ent == nullptr) {
        return false;
    }
    if (airlockMaster != nullptr && !ent->IsType(zkPlayer::Type)) {
        return false;
    }
    if (!ent->ShouldTouchTrigger(const_cast<wqModelDoor*>(this))) {
        return false;
    }
    if (shuttleDoors && !PilotsVehicle(ent)) {
        return false;
    }
    return openForMonsters || !ent->IsType(wqMonsterAI::Type);
}

bool wqModelDoor::SomebodyInTrigger() const {
    // A missing or disabled trigger counts as empty, so it does not hold the door open.
    if (doorTrigger == nullptr || !doorTrigger->IsEnabled()) {
        return false;
    }
    zkEntity* touching[zkClip::MAX_GATHERED];
    const int count = gameLocal.clip.EntitiesTouchingBounds(doorTrigger->GetPhysics()->GetAbsBounds(),
                                                            OCCUPANT_CONTENTS, touching, zkClip::MAX_GATHERED);
    for (int i = 0; i < count; i++) {
        if (touching[i]->entityFlags.touchTriggers && AcceptsOpener(touching[i])) {
            return true;
        }
    }
    return false;
}

// --- opening and closing ---

bool wqModelDoor::MayOpen() const {
    if (locked != 0) {
        return false;
    }
    // One other team member that reports itself busy is enough to refuse. The door skips itself,
    // or its own state could keep it shut.
    zkList<wqAirlockMember*> team;
    GetTeam(team);
    for (int i = 0; i < team.Num(); i++) {
        if (team[i] != this && team[i]->AirlockBusy()) {
            return false;
        }
    }
    return true;
}

void wqModelDoor::PlayAirlockSound() {
    if (nextAirlockSound >= static_cast<float>(gameLocal.time)) {
        return;
    }
    int length = 0;
    StartSound("snd_airlock", AIRLOCK_SOUND_CHANNEL, 0, false, &length);
    // The wait counts from the end of the sound. Started at 10000 with a length of 2000 and the
    // default wait of 3 seconds, it stays quiet up to and including 15000.
    nextAirlockSound = static_cast<float>(gameLocal.time + length) + airlockWait;
}

void wqModelDoor::TryOpen(zkEntity* ent) {
    activator = gameLocal.HandleOf(ent);
    if (!AcceptsOpener(ent)) {
        return;
    }
    // Each accepted touch starts the wait afresh, so a door that keeps being touched does not
    // begin to close.
    CancelEvents(&EV_WqClose);
    PostEventSec(&EV_WqClose, wait);
    // The touch and activate handlers come here with the lock at 0, so for them a refusal means a
    // busy team member. The buddies flash for two seconds and the other doors are asked to close.
    if (!isOpen && !isMoving && !MayOpen() && airlockMaster != nullptr) {
        SetBuddiesShaderParm(AIRLOCK_FLASH_PARM, 1.0f);
        CancelEvents(&EV_WqSetBuddiesShaderParm);
        PostEventSec(&EV_WqSetBuddiesShaderParm, AIRLOCK_FLASH_SECONDS, AIRLOCK_FLASH_PARM, 0.0f);
        zkList<wqAirlockMember*> team;
        GetTeam(team);
        for (int i = 0; i < team.Num(); i++) {
            if (team[i] != this) {
                team[i]->AirlockClose();
            }
        }
        PlayAirlockSound();
    }
    // Event_Open asks MayOpen again. If the other doors are still busy nothing happens now, and a
    // later touch has to open this one.
    Event_Open();
}

void wqModelDoor::Event_Open() {
    if (isOpen || isMoving || !MayOpen()) {
        return;
    }
    // Set before the event is posted, so a second request in the same frame is turned away.
    isMoving = true;
    PostEventMS(&EV_WqMdopeningbegin, 0);
}

// While the door moves or the trigger is occupied, closing is put off by another full wait, and
// the pending event is cancelled first so that just one is queued.
void wqModelDoor::Event_Close() {
    if (!isMoving && !SomebodyInTrigger()) {
        CloseIfOpen();
        return;
    }
    CancelEvents(&EV_WqClose);
    PostEventSec(&EV_WqClose, wait);
}

void wqModelDoor::CloseIfOpen() {
    // A killed door stays open for good, as the closing requests go through this test.
    if (!isOpen || isMoving || killed) {
        return;
    }
    isMoving = true;
    PostEventMS(&EV_WqMdclosingbegin, 0);
    // Players are blocked from the moment closing starts; full solidity waits for
    // Event_ClosedBegin.
    GetPhysics()->SetContents(CONTENTS_PLAYERCLIP);
}

void wqModelDoor::PlayDoorAnim(int anim) {
    if (anim != 0) {
        animator.PlayAnim(ANIMCHANNEL_ALL, anim, gameLocal.time, ANIM_BLEND_MS);
    }
}

void wqModelDoor::WakeWaitingThread() {
    zkThread::ObjectMoveDone(waitingThread, this);
    // Cleared after the wake-up, so a registered thread is told once and another may register for
    // the next move.
    waitingThread = 0;
}

// Projectiles stuck in the door would swing open with it: they are let go, and an arrow,
// which would hang in the doorway, goes.
void wqModelDoor::ReleaseBoundProjectiles() { wqProjectile::ReleaseStuckIn(this, true); }

void wqModelDoor::Event_OpeningBegin() {
    // The doorway can be passed as soon as the door starts to move, and the portal is opened
    // before the animation so that the area behind is drawn through the gap.
    GetPhysics()->SetContents(0);
    if (areaPortal != 0) {
        gameLocal.SetPortalState(areaPortal, 0);
    }
    StartSound("snd_open", 0, 0, false, nullptr);
    ForEachTargetKey("triggerStartOpen", gameLocal.EntityForHandle(activator));
    ReleaseBoundProjectiles();
    animator.ClearAllAnims(gameLocal.time, 0);
    PlayDoorAnim(openAnim);
    // Without an opening animation the open phase follows at 0 ms, so the sequence of events stays
    // the same.
    PostEventMS(&EV_WqMdopenbegin, openAnim != 0 ? animator.AnimLength(openAnim) : 0);
    if (airlockMaster != nullptr) {
        MarkOtherMembers(1.0f);
        SetBuddiesShaderParm(AIRLOCK_PARM, 0.0f);
    }
}

void wqModelDoor::Event_OpenBegin() {
    WakeWaitingThread();
    // Touching still does not open a no_touch door, since Event_Touch tests noTouch; the trigger
    // serves to see who is in the way.
    if (noTouch) {
        SetTriggerEnabled(true);
    }
    if (!stateTargetsEnabled) {
        return;
    }
    ForEachTargetKey("triggerOpened", gameLocal.EntityForHandle(activator));
    // Things that rested against the closed door have lost their support and are woken, whatever
    // their contents.
    zkEntity* touching[zkClip::MAX_GATHERED];
    const int count =
        gameLocal.clip.EntitiesTouchingBounds(GetPhysics()->GetAbsBounds(), -1, touching, zkClip::MAX_GATHERED);
    for (int i = 0; i < count; i++) {
        if (touching[i] != this) {
            touching[i]->ActivatePhysics(this);
        }
    }
    isOpen = true;
    isMoving = false;
}

void wqModelDoor::Event_ClosingBegin() {
    StartSound("snd_close", 0, 0, false, nullptr);
    PlayDoorAnim(closeAnim);
    PostEventMS(&EV_WqMdclosedbegin, closeAnim != 0 ? animator.AnimLength(closeAnim) : 0);
}

// Whatever stands in the doorway as it shuts is told so (and hurt, once the trigger exists);
// a spirit walker there in single player is sent back to the body instead.
void wqModelDoor::HandleClosingOverlap() {
    zkEntity* touching[zkClip::MAX_GATHERED];
    const int count = gameLocal.clip.EntitiesTouchingBounds(GetPhysics()->GetAbsBounds(), CLOSING_CONTENTS,
                                                            touching, zkClip::MAX_GATHERED);
    for (int i = 0; i < count; i++) {
        zkEntity* ent = touching[i];
        // The closing mask includes triggers, so the door's own trigger turns up in the list.
        if (ent == this || ent == doorTrigger) {
            continue;
        }
        if (doorTrigger == nullptr || damage <= 0.0f) {
            ent->BlockedByMover(this);
            continue;
        }
        if (gameLocal.isMultiplayer || !IsSpiritWalker(ent)) {
            if (ent->entityFlags.takedamage) {
                // The "damage" value goes in as the scale of the damage definition, so 2 doubles
                // it.
                ent->Damage(this, this, vec3Zero, "damage_doorbonk", damage, -1);
            }
            ent->BlockedByMover(this);
        } else {
            // A spirit caught in a closing door goes back to its body instead of being hurt.
            static_cast<wqPlayer*>(ent)->StopSpiritWalk();
        }
    }
}

void wqModelDoor::Event_ClosedBegin() {
    // Overlaps are dealt with before the door turns solid. The portal blocks the view from here
    // on, not while the gap is still closing.
    HandleClosingOverlap();
    GetPhysics()->SetContents(CONTENTS_SOLID);
    if (areaPortal != 0) {
        gameLocal.SetPortalState(areaPortal, PS_BLOCK_VIEW);
    }
    WakeWaitingThread();
    if (idleAnim != 0) {
        animator.CycleAnim(ANIMCHANNEL_ALL, idleAnim, gameLocal.time, ANIM_BLEND_MS);
    }
    if (noTouch) {
        SetTriggerEnabled(false);
    }
    if (!stateTargetsEnabled) {
        return;
    }
    ForEachTargetKey("triggerClosed", gameLocal.EntityForHandle(activator));
    if (airlockMaster != nullptr) {
        MarkOtherMembers(0.0f);
    }
    isOpen = false;
    isMoving = false;
}

// Reaches the open state directly, without the opening events: no opening sound is played and no
// opening targets fire.
void wqModelDoor::OpenAtOnce() {
    WarnOthersStartingOpen();
    isOpen = true;
    isMoving = false;
    if (areaPortal != 0) {
        gameLocal.SetPortalState(areaPortal, 0);
    }
    GetPhysics()->SetContents(0);
    animator.ClearAllAnims(gameLocal.time, 0);
    PlayDoorAnim(openAnim);
    WakeWaitingThread();
    if (noTouch) {
        SetTriggerEnabled(true);
    }
}

// --- events ---

void wqModelDoor::Event_TeamBlocked(zkEntity* blockedPart, zkEntity* blockingEntity) {
    (void)blockedPart;
    (void)blockingEntity;
    // Turns the door round: an open one closes and a closed one opens. Both calls do nothing
    // during a movement. Event_Activate uses this as a plain toggle.
    if (isOpen) {
        CloseIfOpen();
    } else {
        Event_Open();
    }
}

void wqModelDoor::Event_PartBlocked(zkEntity* blockingEntity) {
    if (damage > 0.0f && blockingEntity != nullptr) {
        blockingEntity->Damage(this, this, vec3Zero, "damage_doorbonk", 1.0f, -1);
    }
}

void wqModelDoor::ShowLock(bool isLocked, bool atSpawn) {
    const float lockValue = GetLockValue(isLocked, atSpawn);
    SetShaderParm(LOCK_PARM, lockValue);
    for (int i = 0; i < buddyNames.Num(); i++) {
        if (zkEntity* buddy = gameLocal.FindEntity(buddyNames[i].c_str())) {
            buddy->SetShaderParm(LOCK_PARM, lockValue);
        }
    }
}

void wqModelDoor::Unlock() {
    locked = 0;
    ShowLock(false, false);
}

void wqModelDoor::Event_Activate(zkEntity* activatorEnt) {
    if (locked == 0) {
        TryOpen(activatorEnt);
        return;
    }
    // Remembered because Unlock sets the lock to 0. A lock of 2 is just released by the first
    // activation and the door stays put; any other lock value is released and the door moves in
    // the same activation.
    const int oldLock = locked;
    Unlock();
    if (oldLock == 2) {
        return;
    }
    Event_TeamBlocked(nullptr, nullptr);
    CancelEvents(&EV_WqClose);
    PostEventSec(&EV_WqClose, wait);
}

void wqModelDoor::Event_Touch(zkEntity* other, const traceResult_t* trace) {
    // Only a touch of the inner box counts as trying the door, so a player passing through the
    // outer trigger of a locked door hears nothing.
    const bool inner = trace != nullptr && innerClip != nullptr && trace->c.contactId == INNER_CLIP_ID;
    if (inner && locked != 0 && other != nullptr && other->IsType(wqPlayer::Type)) {
        if (nextLockedSound < gameLocal.time) {
            StartSound("snd_locked", 0, 0, false, nullptr);
            // Holds the sound back for a player who keeps leaning on the door.
            nextLockedSound = gameLocal.time + zkDoor::LOCKED_SOUND_INTERVAL_MS;
        }
        return;
    }
    if (locked == 0 && !noTouch) {
        TryOpen(other);
    }
}

void wqModelDoor::Event_SetCallback() {
    // A script thread gets 1 when it will be woken at the end of the move. It gets 0 when the door
    // is still or another thread is already waiting, as there is room for one.
    if (isMoving && waitingThread == 0) {
        waitingThread = zkThread::CurrentThreadNum();
        zkThread::ReturnInt(1);
    } else {
        zkThread::ReturnInt(0);
    }
}

void wqModelDoor::SetBuddiesShaderParm(int parm, float value) {
    for (int i = buddyNames.Num() - 1; i >= 0; i--) {
        if (zkEntity* buddy = gameLocal.FindEntity(buddyNames[i].c_str())) {
            buddy->SetShaderParm(parm, value);
        }
    }
}

void wqModelDoor::SetLocked(int value) {
    locked = value;
    ShowLock(value != 0, false);
    // Locking also shuts an open door. One that is moving is left to finish, because CloseIfOpen
    // ignores it.
    if (value != 0) {
        CloseIfOpen();
    }
}

// --- damage ---

void wqModelDoor::Damage(zkEntity* inflictor, zkEntity* attacker, const zkVec3& dir, const char* damageDefName,
                         float damageScale, int location) {
    if (!entityFlags.takedamage) {
        return;
    }
    // An open door keeps its pose when hurt; the damage below is applied either way.
    if (!isOpen && painAnim != 0) {
        animator.PlayAnim(ANIMCHANNEL_ALL, painAnim, gameLocal.time, ANIM_BLEND_MS);
    }
    wqAnimatedEntity::Damage(inflictor, attacker, dir, damageDefName, damageScale, location);
}

void wqModelDoor::Killed(zkEntity* inflictor, zkEntity* attacker, int damageTaken, const zkVec3& dir,
                         int location) {
    (void)inflictor;
    (void)attacker;
    (void)damageTaken;
    (void)dir;
    (void)location;
    // The lock goes first, since MayOpen would refuse a locked door. An airlock partner that is
    // busy can still keep it shut.
    if (locked != 0) {
        Unlock();
    }
    if (!isOpen && !isMoving) {
        Event_Open();
    }
    // Further hits are ignored from here on.
    entityFlags.takedamage = false;
    killed = true;
}

// --- network ---

void wqModelDoor::WriteToSnapshot(zkBitMsgDelta& msg) const {
    const zkAnimBlend* blend = const_cast<wqAnimator&>(animator).CurrentAnim(ANIMCHANNEL_ALL);
    const int anim = blend != nullptr ? blend->AnimNum() : 0;
    // One bit says whether a number follows, which spares 32 bits when no animation is playing.
    msg.WriteBits(anim != 0 ? 1 : 0, 1);
    if (anim != 0) {
        msg.WriteBits(anim, 32);
    }
    msg.WriteBits(GetPhysics()->GetContents(), 32);
}

// An anim number the model does not have is dropped rather than played.
void wqModelDoor::ReadFromSnapshot(zkBitMsgDelta& msg) {
    if (msg.ReadBits(1) != 0) {
        const int anim = msg.ReadBits(32);
        zkAnimBlend* blend = animator.CurrentAnim(ANIMCHANNEL_ALL);
        const int playing = blend != nullptr ? blend->AnimNum() : 0;
        // An animation that is already playing is not started again, or each snapshot would throw
        // it back to its first frame.
        if (anim > 0 && anim < animator.NumAnims() && anim != playing) {
            animator.PlayAnim(ANIMCHANNEL_ALL, anim, gameLocal.time, ANIM_BLEND_MS);
        }
    }
    // Contents come across separately from the animation, so the door blocks as it was sent even
    // when the animation number was dropped.
    const int contents = msg.ReadBits(32);
    if (contents != GetPhysics()->GetContents()) {
        GetPhysics()->SetContents(contents);
    }
}
