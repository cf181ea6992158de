/*
 * Runs two-position movers, doors and platforms, that start moving when something touches an
 * invisible box linked into the clip world. A door's Spawn works out the two end positions and
 * posts events that build the touch volumes for the door team's master; a touch or an activation
 * then passes the lock and sync-lock checks and ends in UseMover. The pieces of a team form a
 * chain from moveMaster through GetActivateChain, and locking, portals, hiding and showing walk
 * that chain. The lock level lives in the "locked" spawn argument, so changing it goes through
 * SetLocked, which also updates shader values, buddies and navigation. Platforms share the clip id
 * and the riding of the trigger on a bound mover, but have no lock and react only to living
 * players.
 */
#include "game/movers/Door.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "baselib/geometry/TraceModel.h"
#include "framework/TraceResult.h"
#include "game/EngineAccess.h"
#include "game/entity/EntityEventDefs.h"
#include "game/GameLocal.h"
#include "game/ai/AAS.h"
#include "game/commands/SpawnCommands.h"
#include "game/gamesys/SaveGame.h"
#include "game/gamesys/Utils.h"
#include "game/physics/clip/ClipModel.h"
#include "renderer/material/Material.h"
#include "game/script/Thread.h"
#include "game/specific/player/Player.h"
#include "sound/SoundShader.h"
#include "renderer/RenderWorld.h"

const zkEventDef EV_Door_StartOpen("<startOpen>", nullptr);
const zkEventDef EV_Door_SpawnDoorTrigger("<spawnDoorTrigger>", nullptr);
const zkEventDef EV_Door_SpawnSoundTrigger("<spawnSoundTrigger>", nullptr);
const zkEventDef EV_Door_Open("open", nullptr);
const zkEventDef EV_Door_Close("close", nullptr);
const zkEventDef EV_Door_Lock("lock", "d");
// The 'f' is the return type: the handler hands its answer back through zkThread::ReturnFloat and
// not as a C++ return value.
const zkEventDef EV_Door_IsOpen("isOpen", nullptr, 'f');
const zkEventDef EV_Door_IsLocked("isLocked", nullptr, 'f');
const zkEventDef EV_SpectatorTouch("<spectatorTouch>", "et");

// EV_Touch is bound to the plain wrapper Event_DoorTouch, which calls the virtual Event_Touch. A
// derived door can thus change its touch behaviour by overriding, without a table entry of its
// own.
ZK_CLASS_DECLARATION(zkMover_Binary, zkDoor)
    ZK_EVENT(EV_TeamBlocked, zkDoor::Event_TeamBlocked)
    ZK_EVENT(EV_PartBlocked, zkDoor::Event_PartBlocked)
    ZK_EVENT(EV_Touch, zkDoor::Event_DoorTouch)
    ZK_EVENT(EV_Activate, zkDoor::Event_Activate)
    ZK_EVENT(EV_Door_StartOpen, zkDoor::Event_StartOpen)
    ZK_EVENT(EV_Door_SpawnDoorTrigger, zkDoor::Event_SpawnDoorTrigger)
    ZK_EVENT(EV_Door_SpawnSoundTrigger, zkDoor::Event_SpawnSoundTrigger)
    ZK_EVENT(EV_Door_Open, zkDoor::Event_Open)
    ZK_EVENT(EV_Door_Close, zkDoor::Event_Close)
    ZK_EVENT(EV_Door_Lock, zkDoor::Event_Lock)
    ZK_EVENT(EV_Door_IsOpen, zkDoor::Event_IsOpen)
    ZK_EVENT(EV_Door_IsLocked, zkDoor::Event_IsLocked)
    ZK_EVENT(EV_ReachedPos, zkDoor::Event_Reached_Door)
    ZK_EVENT(EV_SpectatorTouch, zkDoor::Event_SpectatorTouch)
    ZK_EVENT(EV_BinaryOpenPortal, zkDoor::Event_OpenPortal)
    ZK_EVENT(EV_BinaryClosePortal, zkDoor::Event_ClosePortal)
ZK_END_CLASS

ZK_CLASS_DECLARATION(zkMover_Binary, zkPlat)
    ZK_EVENT(EV_Touch, zkPlat::Event_Touch)
    ZK_EVENT(EV_TeamBlocked, zkPlat::Event_TeamBlocked)
    ZK_EVENT(EV_PartBlocked, zkPlat::Event_PartBlocked)
ZK_END_CLASS

namespace {

// After the jump a spectator still stands inside the trigger volume; without this pause the next
// touch would throw them straight back.
constexpr int SPECTATOR_PASS_INTERVAL_MS = 1000;
// Taken off both sides, so a platform axis of 66 units or less has no room left and falls back to
// the thin slab in SpawnPlatTrigger.
constexpr float PLAT_TRIGGER_INSET = 33.0f;
constexpr float PLAT_TRIGGER_RISE = 8.0f;

// "buddy", or "buddy" followed by digits.
bool IsBuddyKey(const char* key) {
    if (zkStr::CompareNoCaseN(key, "buddy", 5) != 0) {
        return false;
    }
    // The prefix test has matched five characters, so key + 5 is at worst the terminator. Plain
    // "buddy" skips the loop and passes, "buddy12" passes, "buddy_1" fails on the underscore.
    for (const char* c = key + 5; *c != '\0'; c++) {
        if (*c < '0' || *c > '9') {
            return false;
        }
    }
    return true;
}

// Turns the map's direction number into a unit vector. The exact values -1 and -2 stand for up and
// down; any other number is a yaw in degrees, so 90 gives +y. A heading of one degree below zero
// must therefore be written as 359.
zkVec3 DirectionForMoveDir(float movedir) {
    if (movedir == -1.0f) {
        return zkVec3(0.0f, 0.0f, 1.0f);
    }
    if (movedir == -2.0f) {
        return zkVec3(0.0f, 0.0f, -1.0f);
    }
    return zkAngles(0.0f, movedir, 0.0f).ToForward();
}

void DeleteClipModel(zkClipModel*& model) {
    delete model;
    model = nullptr;
}

}  // namespace

// Duplicate values are kept and empty ones are appended too; whoever uses the list has to cope
// with names that match no entity, as SetLocked does.
void ReadDoorBuddies(const zkDict& args, zkList<zkStr>& names) {
    names.Clear();
    for (int i = 0; i < args.GetNumPairs(); i++) {
        const zkDictPair* kv = args.GetPair(i);
        if (IsBuddyKey(kv->GetKey())) {
            names.Append(kv->GetValue());
        }
    }
}

// --- door ---

zkDoor::zkDoor() = default;

// The door owns both volumes. Either may be null, since they are made by later events and some
// doors never get one.
zkDoor::~zkDoor() {
    DeleteClipModel(trigger);
    DeleteClipModel(sndTrigger);
}

// Reads the settings, derives the open position from the door's own size, and leaves work on the
// whole team to posted events, which run after this function has returned.
void zkDoor::Spawn() {
    zkVec3 dir;
    if (spawnArgs.FindKey("movedir") != nullptr) {
        dir = DirectionForMoveDir(spawnArgs.GetFloat("movedir", "0"));
    } else {
        // Without "movedir" the "angle" key means the direction of travel, not the way the door
        // faces, so the rotation is cleared before the bounds are measured below.
        SetAngles(zkAngles(0.0f, 0.0f, 0.0f));
        dir = DirectionForMoveDir(spawnArgs.GetFloat("angle", "0"));
    }
    const float speed = spawnArgs.GetFloat("speed", "400");
    wait = spawnArgs.GetFloat("wait", "3");
    const float lip = spawnArgs.GetFloat("lip", "8");
    damage = spawnArgs.GetFloat("damage", "0");
    triggersize = spawnArgs.GetFloat("triggersize", "120");
    crusher = spawnArgs.GetInt("crusher") != 0;
    const bool startOpen = spawnArgs.GetInt("start_open") != 0;
    // A door that is always locked is treated as one that ignores touches. Activating it is still
    // possible, as Event_Activate does not look at noTouch.
    noTouch = spawnArgs.GetInt("no_touch") != 0 || spawnArgs.GetInt("alwaysLocked") != 0;

    syncLock = spawnArgs.GetString("syncLock");
    buddyStr = spawnArgs.GetString("buddy");
    ReadDoorBuddies(spawnArgs, doorBuddies);
    requiredItem = spawnArgs.GetString("requires");
    removeItem = spawnArgs.GetInt("removeItem", "0");
    entityFlags.solidForTeam = true;

    const zkVec3 start = GetPhysics()->GetOrigin();
    const zkBounds& abs = GetPhysics()->GetAbsBounds();
    const zkVec3 size = abs.max - abs.min;
    // Size of the box along the travel direction, less the lip that stays visible. A door 64 wide
    // sliding along x with a lip of 8 travels 56 units. A lip larger than the door gives a
    // negative distance, and the door moves the opposite way.
    const float distance =
        std::fabs(dir.x) * size.x + std::fabs(dir.y) * size.y + std::fabs(dir.z) * size.z - lip;
    const zkVec3 end = start + dir * distance;
    // A "time" key wins over "speed". The two zeros are the acceleration and deceleration stages,
    // which doors do without.
    if (spawnArgs.FindKey("time") != nullptr) {
        SetupByTime(start, end, spawnArgs.GetFloat("time", "1"), 0.0f, 0.0f);
    } else {
        SetupBySpeed(start, end, speed, 0.0f, 0.0f);
    }
    EnterState(startOpen ? MOVER_POS2 : MOVER_POS1, gameLocal.time);

    const int locked = IsLocked();
    // One set of volumes serves the whole team, so only its master asks for them.
    if (moveMaster == this) {
        if (health != 0) {
            entityFlags.takedamage = true;
        }
        if (noTouch) {
            // Doors with a touch volume bring their team into step at the end of
            // Event_SpawnDoorTrigger; a no-touch door never gets there from here and posts the
            // match itself.
            PostEventMS(&EV_MatchTeam, 0, moverState, gameLocal.time);
            if (locked != 0 && spawnArgs.GetString("snd_locked")[0] != '\0') {
                PostEventMS(&EV_Door_SpawnSoundTrigger, 0);
            }
        } else {
            PostEventMS(&EV_Door_SpawnDoorTrigger, 0);
        }
    }

    // Zero means that no portal lies within the door's bounds; the portal code below tests for it
    // before setting any state.
    areaPortal = gameRenderWorld != nullptr ? RenderWorldFindPortal(gameRenderWorld, GetPhysics()->GetAbsBounds())
                                            : 0;
    if (!startOpen) {
        // Handled at once and not posted, so a door that starts shut blocks the view through its
        // portal from the beginning.
        ProcessEvent(&EV_BinaryClosePortal);
    }
    if (locked != 0) {
        // Goes through SetLocked later, which spreads the level to the other pieces and buddies.
        // Until then the shader value set on the next line shows the lock on this piece alone.
        PostEventMS(&EV_Door_Lock, 0, locked);
    }
    SetShaderParm(LOCK_PARM, GetLockValue(locked != 0, true));
    if (spawnArgs.GetInt("continuous") != 0) {
        // The door activates itself, with itself as activator, after "delay" seconds.
        PostEventSec(&EV_Activate, spawnArgs.GetFloat("delay", "0"), static_cast<zkEntity*>(this));
    }
    // The door opens and shuts the very portal it stands in; without occlusion that change does
    // not alter how its own sounds are heard.
    refSound.parms.soundShaderFlags |= SSF_NO_OCCLUSION;
    companionDoor = nullptr;
    enabled = true;
    blocked = false;
}

// The order and types here must match Restore line for line, as the stream holds plain values in
// sequence. A new field has to be added to both at the same place.
void zkDoor::Save(zkSaveGame* savefile) const {
    savefile->WriteFloat(triggersize);
    savefile->WriteBool(crusher);
    savefile->WriteBool(noTouch);
    savefile->WriteBool(aasAreaClosed);
    savefile->WriteString(buddyStr.c_str());
    savefile->WriteInt(nextSndTriggerTime);
    savefile->WriteVec3(localTriggerOrigin);
    savefile->WriteMat3(localTriggerAxis);
    savefile->WriteString(requiredItem.c_str());
    savefile->WriteInt(removeItem);
    savefile->WriteString(syncLock.c_str());
    savefile->WriteInt(normalAxisIndex);
    savefile->WriteClipModel(trigger);
    savefile->WriteClipModel(sndTrigger);
    savefile->WriteObject(companionDoor);
    savefile->WriteStringList(doorBuddies);
}

void zkDoor::Restore(zkRestoreGame* savefile) {
    savefile->ReadFloat(triggersize);
    savefile->ReadBool(crusher);
    savefile->ReadBool(noTouch);
    savefile->ReadBool(aasAreaClosed);
    // Reading the flag alone would leave the navigation areas as they were, so the state is
    // applied again. This uses the physics bounds, which must be in place by now.
    SetNavigationClosed(aasAreaClosed);
    savefile->ReadString(buddyStr);
    savefile->ReadInt(nextSndTriggerTime);
    savefile->ReadVec3(localTriggerOrigin);
    savefile->ReadMat3(localTriggerAxis);
    savefile->ReadString(requiredItem);
    savefile->ReadInt(removeItem);
    savefile->ReadString(syncLock);
    savefile->ReadInt(normalAxisIndex);
    // The value is used as a vector index in Event_SpectatorTouch, so anything but 0, 1 or 2 is
    // refused here.
    if (normalAxisIndex < 0 || normalAxisIndex > 2) {
        savefile->Error("zkDoor::Restore: bad trigger axis %d", normalAxisIndex);
    }
    // Volumes the door already holds are freed first; the reads below overwrite the pointers and
    // would otherwise leak them.
    DeleteClipModel(trigger);
    DeleteClipModel(sndTrigger);
    savefile->ReadClipModel(trigger);
    savefile->ReadClipModel(sndTrigger);
    savefile->ReadObject(companionDoor);
    savefile->ReadStringList(doorBuddies);
}

// --- trigger volumes ---

void zkDoor::ComputeTriggerBounds(float size, zkBounds& bounds) {
    // Builds a box around the whole team and widens it by size on both sides of its thinnest axis,
    // the one people walk through. A door 64 by 8 by 96 with a size of 120 gets a volume 248 deep,
    // while the other two axes stay as they are. This piece counts at pos1, its closed place, even
    // if it now stands open.
    bounds.FromTransformedBounds(GetPhysics()->GetBounds(), pos1, GetPhysics()->GetAxis());
    // A side effect beyond the bounds: each door piece of the team can take damage once a volume
    // has been computed.
    entityFlags.takedamage = true;
    for (zkMover_Binary* piece = activateChain; piece != nullptr; piece = piece->GetActivateChain()) {
        if (!piece->IsType(zkDoor::Type)) {
            continue;
        }
        bounds.AddPoint(piece->GetPhysics()->GetAbsBounds().min);
        bounds.AddPoint(piece->GetPhysics()->GetAbsBounds().max);
        piece->entityFlags.takedamage = true;
    }
    normalAxisIndex = wqUtils::SmallestAxis(bounds);
    bounds.min[normalAxisIndex] -= size;
    bounds.max[normalAxisIndex] += size;
    const zkVec3& origin = GetPhysics()->GetOrigin();
    // The result is relative to the present origin because LinkTriggerBox links the box at that
    // origin without rotation; the two cancel out and the volume lands where it was measured.
    bounds.min -= origin;
    bounds.max -= origin;
}

// Makes a trigger-only box and links it to this door under the given id. The caller owns the
// result and must keep it in trigger or sndTrigger, where the destructor finds it.
zkClipModel* zkDoor::LinkTriggerBox(const zkBounds& bounds, int clipId) const {
    zkTraceModel box;
    box.SetupBox(bounds);
    auto* model = new zkClipModel(box);
    model->SetContents(CONTENTS_TRIGGER);
    model->Link(gameLocal.clip, const_cast<zkDoor*>(this), clipId, GetPhysics()->GetOrigin(), mat3Identity);
    model->UpdateDynamicContents();
    return model;
}

// Expresses the volume's place in the space of the master the door is bound to; RelinkTriggers
// does the reverse. With an unrotated master at x = 100 and the volume at x = 150 the offset is
// 50, and once the master is at 300 the volume is linked at 350. One offset serves both volumes,
// as both are created at the door's origin. Without a volume or a master it is reset to zero and
// identity.
void zkDoor::StoreTriggerOffset(const zkClipModel* volume) {
    zkVec3 masterOrigin;
    zkMat3 masterAxis;
    if (volume == nullptr || !IsBound() || !GetMasterPosition(masterOrigin, masterAxis)) {
        localTriggerOrigin = vec3Zero;
        localTriggerAxis = mat3Identity;
        return;
    }
    // The transpose of a rotation matrix is its inverse, so multiplying by it takes the world
    // offset into master space.
    localTriggerOrigin = (volume->GetOrigin() - masterOrigin) * masterAxis.Transpose();
    localTriggerAxis = volume->GetAxis() * masterAxis.Transpose();
}

// Builds the touch volume once; repeated events, such as one from Event_Activate on a door that
// already has it, do nothing.
void zkDoor::Event_SpawnDoorTrigger() {
    if (trigger != nullptr) {
        return;
    }
    bool toggle = false;
    for (zkMover_Binary* piece = moveMaster; piece != nullptr; piece = piece->GetActivateChain()) {
        if (piece->IsType(zkDoor::Type) && piece->spawnArgs.GetInt("toggle") != 0) {
            toggle = true;
            break;
        }
    }
    // One piece with "toggle" makes the whole team toggle: the key is copied to the other doors
    // and no touch volume is made, so the team has to be moved by activation or by script.
    if (toggle) {
        for (zkMover_Binary* piece = moveMaster; piece != nullptr; piece = piece->GetActivateChain()) {
            if (piece->IsType(zkDoor::Type)) {
                piece->spawnArgs.Set("toggle", "1");
            }
        }
        return;
    }
    if (IsLocked() != 0 && spawnArgs.GetString("snd_locked")[0] != '\0') {
        PostEventMS(&EV_Door_SpawnSoundTrigger, 0);
    }
    zkBounds bounds;
    ComputeTriggerBounds(triggersize, bounds);
    trigger = LinkTriggerBox(bounds, TRIGGER_CLIP_ID);
    StoreTriggerOffset(trigger);
    // Puts all pieces into the master's state at the same moment, so that the team starts in step.
    SetTeamState(moverState, gameLocal.time);
}

void zkDoor::Event_SpawnSoundTrigger() {
    if (sndTrigger != nullptr) {
        return;
    }
    zkBounds bounds;
    // Half the reach of the touch volume: with "triggersize" 120 the locked sound is triggered
    // from 60 units away.
    ComputeTriggerBounds(triggersize * 0.5f, bounds);
    sndTrigger = LinkTriggerBox(bounds, SOUND_TRIGGER_CLIP_ID);
    StoreTriggerOffset(sndTrigger);
}

void zkDoor::AfterBind() {
    zkMover_Binary::AfterBind();
    // Binding changes the space the offset is measured in, so it is taken anew. The touch volume
    // is preferred, and the sound volume stands in when there is no other.
    StoreTriggerOffset(trigger != nullptr ? trigger : sndTrigger);
}

// The volumes ride along with a bound door. They keep their own clip ids: linked with any other id
// the touch could no longer tell them apart, and a door riding on a mover would never open.
void zkDoor::RelinkTriggers() {
    zkVec3 masterOrigin;
    zkMat3 masterAxis;
    if (!IsBound() || !GetMasterPosition(masterOrigin, masterAxis)) {
        return;
    }
    const zkVec3 origin = masterOrigin + localTriggerOrigin * masterAxis;
    const zkMat3 axis = localTriggerAxis * masterAxis;
    if (trigger != nullptr) {
        trigger->Link(gameLocal.clip, this, TRIGGER_CLIP_ID, origin, axis);
    }
    if (sndTrigger != nullptr) {
        sndTrigger->Link(gameLocal.clip, this, SOUND_TRIGGER_CLIP_ID, origin, axis);
    }
}

void zkDoor::Think() {
    zkEntity::Think();
    // Volumes need to follow only when physics ran for a bound door. An unbound door leaves them
    // where they were linked, around the closed doorway.
    if ((thinkFlags & THINK_PHYSICS) != 0 && IsBound()) {
        RelinkTriggers();
    }
}

// --- touch, use and locks ---

bool zkDoor::SyncLockHolds() const {
    if (syncLock.Length() == 0) {
        return false;
    }
    // The name is looked up on each call, so no pointer to the other door can go stale. An unknown
    // name or an entity that is not a door holds nothing back.
    const zkEntity* other = gameLocal.FindEntity(syncLock.c_str());
    return other != nullptr && other->IsType(zkDoor::Type) &&
           static_cast<const zkDoor*>(other)->GetMoverState() != MOVER_POS1;
}

// The item is asked for last, after the sync lock, so it is only taken when the door really opens.
void zkDoor::Event_Touch(zkEntity* other, const traceResult_t* trace) {
    // The contact id in the trace is the one way to tell which volume was hit, so a touch without
    // a trace is dropped.
    if (!enabled || trace == nullptr) {
        return;
    }
    if (trigger != nullptr && trace->c.contactId == trigger->GetId()) {
        // A door already on its way up to pos2 ignores further touches, which keeps targets from
        // firing on each frame that someone stands in the volume.
        if (noTouch || IsLocked() != 0 || moverState == MOVER_1TO2 || SyncLockHolds()) {
            return;
        }
        if (!gameLocal.RequirementMet(other, requiredItem, removeItem != 0)) {
            return;
        }
        ActivateTargets(other);
        UseMover(other);
    } else if (sndTrigger != nullptr && trace->c.contactId == sndTrigger->GetId()) {
        // Monsters and objects pass in silence; the locked sound is meant for players and only
        // while the lock holds.
        if (other == nullptr || !other->IsType(zkPlayer::Type) || IsLocked() == 0) {
            return;
        }
        PlayLockedSound();
    }
}

void zkDoor::PlayLockedSound() {
    // The comparison is strict: a sound played at 5000 sets the timer to 15000, a touch at 15000
    // is still silent and one at 15001 is heard.
    if (nextSndTriggerTime < gameLocal.time) {
        StartSound("snd_locked", SOUND_CHANNEL_ANY, 0, false, nullptr);
        nextSndTriggerTime = gameLocal.time + LOCKED_SOUND_INTERVAL_MS;
    }
}

// Carries a spectator through a closed door by placing them on the other side of the volume, since
// the door does not open for them.
void zkDoor::Event_SpectatorTouch(zkEntity* other, const traceResult_t* trace) {
    if (other == nullptr || !other->IsType(zkPlayer::Type) || trace == nullptr) {
        return;
    }
    auto* spectator = static_cast<zkPlayer*>(other);
    if (gameLocal.time - spectator->lastSpectateTeleport < SPECTATOR_PASS_INTERVAL_MS || trigger == nullptr ||
        moverState != MOVER_POS1) {
        return;
    }
    const zkBounds& bounds = trigger->GetAbsBounds();
    const zkVec3 centre = (bounds.min + bounds.max) * 0.5f;
    const int axis = normalAxisIndex;
    // Picks the side opposite to where the touch ended. With a volume from -64 to 64 and a touch
    // at -60 the target is 64, and the spectator is placed halfway between centre and edge, at 32.
    const float target = trace->endpos[axis] - centre[axis] <= 0.0f ? bounds.max[axis] : bounds.min[axis];
    zkVec3 destination = centre;
    destination[axis] = (centre[axis] + target) * 0.5f;
    spectator->SetOrigin(destination);
    spectator->lastSpectateTeleport = gameLocal.time;
}

// Activation also removes the lock. Level 1 unlocks and opens in one go; level 2 uses up this
// activation on unlocking, and the next one opens the door. The old level is kept in a local
// because SetLocked(0) overwrites it.
void zkDoor::Event_Activate(zkEntity* activator) {
    const int oldLock = IsLocked();
    if (oldLock != 0) {
        // A door without a touch volume may gain one now that it is unlocked; the event itself
        // declines for toggle teams.
        if (trigger == nullptr) {
            PostEventMS(&EV_Door_SpawnDoorTrigger, 0);
        }
        SetLocked(0);
        if (oldLock == 2) {
            return;
        }
    }
    if (SyncLockHolds()) {
        return;
    }
    ActivateTargets(activator);
    UseMover(activator);
}

void zkDoor::SetNavigationClosed(bool closed) {
    aasAreaClosed = closed;
    gameLocal.SetAASAreaState(GetPhysics()->GetAbsBounds(), AAS_AREACONTENTS_DOOR, closed);
}

// Sets the lock for the entire team, whichever piece it is called on. Sounds and the sound volume
// belong to the master; if that is not a door, this piece takes the role.
void zkDoor::SetLocked(int level) {
    auto* master = static_cast<zkDoor*>(moveMaster->IsType(zkDoor::Type) ? moveMaster : this);
    if (master->sndTrigger == nullptr && master->spawnArgs.GetString("snd_locked")[0] != '\0') {
        master->PostEventMS(&EV_Door_SpawnSoundTrigger, 0);
    }
    // Must come before the loop, which writes the new level into the master's arguments;
    // afterwards IsLocked would already be 0 and the unlock sound would never play.
    if (level == 0 && master->IsLocked() != 0) {
        master->StartSound("snd_unlocked", SOUND_CHANNEL_ANY, 0, false, nullptr);
    }
    for (zkMover_Binary* piece = moveMaster; piece != nullptr; piece = piece->GetActivateChain()) {
        if (!piece->IsType(zkDoor::Type)) {
            continue;
        }
        auto* door = static_cast<zkDoor*>(piece);
        door->spawnArgs.Set("locked", std::to_string(level).c_str());
        const float lockValue = door->GetLockValue(level != 0, false);
        door->SetShaderParm(LOCK_PARM, lockValue);
        for (int i = 0; i < door->doorBuddies.Num(); i++) {
            if (zkEntity* buddy = gameLocal.FindEntity(door->doorBuddies[i].c_str())) {
                buddy->SetShaderParm(LOCK_PARM, lockValue);
            }
        }
        // Unlocking opens the areas at once. Locking closes them only for a piece that is shut and
        // visible; an open door is still passable and is dealt with by Event_ClosePortal.
        if (level == 0 || (!IsHidden() && door->moverState == MOVER_POS1)) {
            door->SetNavigationClosed(level != 0);
        }
    }
    // A locked door must not stay open, so locking also sends it shut.
    if (level != 0) {
        Close();
    }
}

void zkDoor::Event_IsOpen() { zkThread::ReturnFloat(IsOpen() ? 1.0f : 0.0f); }

void zkDoor::Event_IsLocked() { zkThread::ReturnFloat(static_cast<float>(IsLocked())); }

// Exchanges the ends of travel for a door standing at pos1: with pos1 at 0 and pos2 at 56 it ends
// with pos1 at 56 and pos2 at 0. The movement is then set up again, as it was computed for the old
// ends.
void zkDoor::Event_StartOpen() {
    pos1 = pos2;
    pos2 = GetPhysics()->GetOrigin();
    if (spawnArgs.FindKey("time") != nullptr) {
        SetupByTime(pos1, pos2, spawnArgs.GetFloat("time", "1"), 0.0f, 0.0f);
    } else {
        SetupBySpeed(pos1, pos2, spawnArgs.GetFloat("speed", "400"), 0.0f, 0.0f);
    }
}

// --- arrival, blocking and portals ---

void zkDoor::Event_Reached_Door() {
    zkEntity* activator = moveMaster->GetActivator();
    if (moverState == MOVER_2TO1) {
        ClearTeamBlocked();
        ForEachTargetKey("triggerClosed", activator);
    } else if (moverState == MOVER_1TO2) {
        ForEachTargetKey("triggerOpened", activator);
    }
    Event_Reached_BinaryMover();
}

// A crusher only records the block and keeps pushing. Other doors turn back through UseMover and
// pass the event to their companion, so that an elevator's inner door reacts together with the
// floor door.
void zkDoor::Event_TeamBlocked(zkEntity* blockedPart, zkEntity* blockingEntity) {
    SetTeamBlocked(true);
    if (crusher) {
        return;
    }
    UseMover(moveMaster->GetActivator());
    if (companionDoor != nullptr) {
        companionDoor->ProcessEvent(&EV_TeamBlocked, blockedPart, blockingEntity);
    }
}

void zkDoor::Event_PartBlocked(zkEntity* blockingEntity) { CrushBlockingEntity(this, blockingEntity, damage); }

// Starts at this piece and not at the master, so pieces earlier in the chain are not touched.
// State 0 blocks nothing, and navigation opens whether or not the door is locked.
void zkDoor::Event_OpenPortal() {
    for (zkMover_Binary* piece = this; piece != nullptr; piece = piece->GetActivateChain()) {
        if (!piece->IsType(zkDoor::Type)) {
            continue;
        }
        auto* door = static_cast<zkDoor*>(piece);
        if (door->areaPortal != 0) {
            gameLocal.SetPortalState(door->areaPortal, 0);
        }
        door->SetNavigationClosed(false);
    }
}

void zkDoor::Event_ClosePortal() {
    // A shut door that opens on touch leaves its navigation areas open, so paths may still lead
    // through it; only a lock or no-touch closes them. The answer is taken once from this piece
    // and used for the rest of the chain.
    const bool closed = LockOrNoTouch();
    for (zkMover_Binary* piece = this; piece != nullptr; piece = piece->GetActivateChain()) {
        // A hidden door leaves a free doorway, so it must not block the view or the areas behind
        // it.
        if (!piece->IsType(zkDoor::Type) || piece->IsHidden()) {
            continue;
        }
        auto* door = static_cast<zkDoor*>(piece);
        if (door->areaPortal != 0) {
            gameLocal.SetPortalState(door->areaPortal, PS_BLOCK_VIEW);
        }
        door->SetNavigationClosed(closed);
    }
}

// --- hiding and showing ---

void zkDoor::Hide() {
    if (moveMaster != this) {
        moveMaster->Hide();
        return;
    }
    for (zkMover_Binary* piece = this; piece != nullptr; piece = piece->GetActivateChain()) {
        if (piece->IsType(zkDoor::Type)) {
            auto* door = static_cast<zkDoor*>(piece);
            zkDoor* companion = door->companionDoor;
            // Skips a companion that is this door or belongs to this team; its Hide would lead
            // back to this master and recurse.
            if (companion != nullptr && companion != this && companion->GetMoveMaster() != this) {
                companion->Hide();
            }
            if (door->trigger != nullptr) {
                door->trigger->Disable();
            }
            if (door->sndTrigger != nullptr) {
                door->sndTrigger->Disable();
            }
            if (door->areaPortal != 0) {
                gameLocal.SetPortalState(door->areaPortal, 0);
            }
            door->SetNavigationClosed(false);
        }
        piece->GetPhysics()->DisableClip();
        // The qualified call avoids the override, which would send each piece back to the master
        // and never end.
        piece->zkEntity::Hide();
    }
}

void zkDoor::Show() {
    if (moveMaster != this) {
        moveMaster->Show();
        return;
    }
    const bool closed = LockOrNoTouch();
    for (zkMover_Binary* piece = this; piece != nullptr; piece = piece->GetActivateChain()) {
        if (piece->IsType(zkDoor::Type)) {
            auto* door = static_cast<zkDoor*>(piece);
            zkDoor* companion = door->companionDoor;
            if (companion != nullptr && companion != this && companion->GetMoveMaster() != this) {
                companion->Show();
            }
            if (door->trigger != nullptr) {
                door->trigger->Enable();
            }
            if (door->sndTrigger != nullptr) {
                door->sndTrigger->Enable();
            }
            // Only a piece that stands shut blocks the view again; one hidden while open keeps its
            // portal clear.
            if (door->areaPortal != 0 && door->moverState == MOVER_POS1) {
                gameLocal.SetPortalState(door->areaPortal, PS_BLOCK_VIEW);
            }
            door->SetNavigationClosed(closed);
        }
        piece->GetPhysics()->EnableClip();
        piece->zkEntity::Show();
    }
}

// --- platform ---

zkPlat::~zkPlat() { DeleteClipModel(trigger); }

// The map places the platform at its top position. Spawn derives the bottom from it, makes that
// pos1 and starts the platform there. Without "height" the travel is the model's height less the
// lip, so 128 units with a lip of 8 gives 120.
void zkPlat::Spawn() {
    const float speed = spawnArgs.GetFloat("speed", "100");
    damage = spawnArgs.GetFloat("damage", "0");
    wait = spawnArgs.GetFloat("wait", "1");
    const float lip = spawnArgs.GetFloat("lip", "8");
    // Negative stages would overshoot the top and miss the arrival: they become 0, with a warning.
    const float accel = SpawnFloatAtLeast("accel_time", "0.25", 0.0f);
    const float decel = SpawnFloatAtLeast("decel_time", "0.25", 0.0f);
    const zkBounds& local = GetPhysics()->GetBounds();
    const float height = spawnArgs.FindKey("height") != nullptr ? spawnArgs.GetFloat("height")
                                                                  : local.max.z - local.min.z - lip;
    const bool noTouch = spawnArgs.GetInt("no_touch") != 0;

    const zkVec3 top = GetPhysics()->GetOrigin();
    const zkVec3 bottom = top - zkVec3(0.0f, 0.0f, height);
    if (spawnArgs.FindKey("time") != nullptr) {
        SetupByTime(bottom, top, spawnArgs.GetFloat("time", "1"), accel, decel);
    } else {
        SetupBySpeed(bottom, top, speed, accel, decel);
    }
    EnterState(MOVER_POS1, gameLocal.time);
    UpdateVisuals();
    if (!noTouch) {
        // Comes after EnterState because the volume is linked at the origin the platform has at
        // that moment.
        SpawnPlatTrigger();
    }
}

// Inset from the edges so only something well on the platform sets it off; an axis too narrow for
// the inset gets a one-unit slab at its centre.
void zkPlat::SpawnPlatTrigger() {
    const zkBounds& local = GetPhysics()->GetBounds();
    zkBounds box;
    for (int axis = 0; axis < 2; axis++) {
        box.min[axis] = local.min[axis] + PLAT_TRIGGER_INSET;
        box.max[axis] = local.max[axis] - PLAT_TRIGGER_INSET;
        // A width of 100 runs from -50 to 50 and shrinks to -17 to 17. A width of 60 would turn
        // inside out, 3 to -3, so it becomes the slab from 0 to 1.
        if (box.min[axis] >= box.max[axis]) {
            const float centre = (local.min[axis] + local.max[axis]) * 0.5f;
            box.min[axis] = centre;
            box.max[axis] = centre + 1.0f;
        }
    }
    box.min.z = local.min.z;
    // Reaching above the top surface lets the volume meet the feet of a player standing on it.
    box.max.z = local.max.z + PLAT_TRIGGER_RISE;
    zkTraceModel trm;
    trm.SetupBox(box);
    trigger = new zkClipModel(trm);
    trigger->SetContents(CONTENTS_TRIGGER);
    trigger->Link(gameLocal.clip, this, zkDoor::TRIGGER_CLIP_ID, GetPhysics()->GetOrigin(), mat3Identity);
}

void zkPlat::Save(zkSaveGame* savefile) const {
    savefile->WriteClipModel(trigger);
    savefile->WriteVec3(localTriggerOrigin);
    savefile->WriteMat3(localTriggerAxis);
}

void zkPlat::Restore(zkRestoreGame* savefile) {
    DeleteClipModel(trigger);
    savefile->ReadClipModel(trigger);
    savefile->ReadVec3(localTriggerOrigin);
    savefile->ReadMat3(localTriggerAxis);
}

void zkPlat::AfterBind() {
    zkMover_Binary::AfterBind();
    zkVec3 masterOrigin;
    zkMat3 masterAxis;
    // Same rule as for doors: the offset is kept in master space, and is neutral when there is no
    // volume or no master.
    if (trigger == nullptr || !IsBound() || !GetMasterPosition(masterOrigin, masterAxis)) {
        localTriggerOrigin = vec3Zero;
        localTriggerAxis = mat3Identity;
        return;
    }
    localTriggerOrigin = (trigger->GetOrigin() - masterOrigin) * masterAxis.Transpose();
    localTriggerAxis = trigger->GetAxis() * masterAxis.Transpose();
}

void zkPlat::Think() {
    zkEntity::Think();
    zkVec3 masterOrigin;
    zkMat3 masterAxis;
    // An unbound platform leaves its volume at the bottom, which suits Event_Touch, as that acts
    // only while the platform is down.
    if ((thinkFlags & THINK_PHYSICS) == 0 || !IsBound() || trigger == nullptr ||
        !GetMasterPosition(masterOrigin, masterAxis)) {
        return;
    }
    trigger->Link(gameLocal.clip, this, zkDoor::TRIGGER_CLIP_ID, masterOrigin + localTriggerOrigin * masterAxis,
                  localTriggerAxis * masterAxis);
}

void zkPlat::Event_Touch(zkEntity* other, const traceResult_t* trace) {
    if (other == nullptr || trace == nullptr || !other->IsType(zkPlayer::Type) || moverState != MOVER_POS1) {
        return;
    }
    // The dead are ignored, so a body lying on the platform does not send it up.
    if (trigger == nullptr || trace->c.contactId != trigger->GetId() || other->health <= 0) {
        return;
    }
    UseMover(other);
}

// Turns back on any obstacle; unlike a door it has no crusher setting.
void zkPlat::Event_TeamBlocked(zkEntity*, zkEntity*) { UseMover(GetActivator()); }

void zkPlat::Event_PartBlocked(zkEntity* blockingEntity) { CrushBlockingEntity(this, blockingEntity, damage); }
