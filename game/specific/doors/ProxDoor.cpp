/*
 * Runs a door that opens further the closer somebody comes, by handing an opening fraction from 0
 * to 1 to the section entities it spawned. A touch on the trigger box puts the door into TRACKING,
 * which starts Ticker; Ticker then measures the nearest eligible entity, moves the fraction a
 * limited step and passes it on. Losing everybody, or being locked, leads to CLOSING, and reaching
 * 0 leads to CLOSED, which stops Ticker until the next touch or unlock. SetDoorState holds the
 * side effects of these changes: thinking, the exit poll, the area portal and monster navigation.
 * In multiplayer the server spawns the sections, and clients learn their handles, the state and
 * the fraction from snapshots.
 */
#include "game/specific/doors/ProxDoor.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "baselib/extras/BitPacking.h"
#include "baselib/geometry/TraceModel.h"
#include "baselib/math/Rotation.h"
#include "baselib/message/BitMsgDelta.h"
#include "framework/TraceResult.h"
#include "game/actors/AFEntity.h"
#include "game/EngineAccess.h"
#include "game/entity/EntityEventDefs.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/net/NetworkState.h"
#include "game/movers/Door.h"
#include "game/ai/AAS.h"
#include "game/ai/AI.h"
#include "game/commands/SpawnCommands.h"
#include "game/entity/EntityScriptEvents.h"
#include "game/gamesys/SaveGame.h"
#include "game/gamesys/Utils.h"
#include "game/physics/clip/ClipModel.h"
#include "game/specific/entity/GameEvents.h"
#include "game/specific/player/Player.h"
#include "game/specific/spirit/SpiritProxy.h"
#include "renderer/material/Material.h"
#include "renderer/RenderWorld.h"

// The section base is abstract, so what a map definition names as a door object has to be one of
// the concrete kinds derived from it; SpawnSections tests against the base type and so accepts
// them all.
ZK_CLASS_DECLARATION(zkEntity, wqProxDoor)
    ZK_EVENT(EV_Touch, wqProxDoor::Event_Touch)
    ZK_EVENT(EV_WqPollforexit, wqProxDoor::Event_PollForExit)
    ZK_EVENT(EV_PostSpawn, wqProxDoor::Event_PostSpawn)
    ZK_EVENT(EV_Activate, wqProxDoor::Event_Activate)
ZK_END_CLASS

ZK_ABSTRACT_DECLARATION(zkEntity, wqProxDoorSection)
ZK_END_CLASS

ZK_CLASS_DECLARATION(wqProxDoorSection, wqProxDoorTranslator)
ZK_END_CLASS

ZK_CLASS_DECLARATION(wqProxDoorSection, wqProxDoorRotator)
    ZK_EVENT(EV_PostSpawn, wqProxDoorRotator::Event_PostSpawn)
ZK_END_CLASS

ZK_CLASS_DECLARATION(wqProxDoorSection, wqProxDoorRotMaster)
ZK_END_CLASS

namespace {

// The largest count that fits in COUNT_BITS: 8 bits hold 0 to 255. Raising one without the other
// would corrupt the snapshot.
constexpr int MAX_SECTIONS = 255;
constexpr int SERVER_SECTION_DELAY_MS = 50;
constexpr int FIRST_EXIT_POLL_MS = 500;
constexpr int EXIT_POLL_MS = 50;
// Added on both sides of the thinnest axis, so the box grows by 100 in total.
constexpr float LOCKED_BOX_WIDEN = 50.0f;
// An opening fraction, not a distance: below a quarter open, a door that is narrowing hurts what
// it catches.
constexpr float HURT_BELOW = 0.25f;
// The distance Ticker records when it did not measure one, as while closing.
constexpr float FAR_AWAY = 1e30f;
// Whatever a shot's box would meet stands in the doorway.
constexpr int OCCUPANT_CONTENTS = CONTENTS_MASK_SHOT_BOXES;
constexpr int STATE_BITS = 8;
constexpr int COUNT_BITS = 8;

// Builds a trigger-only box and links it into the clip world under the given id, which Event_Touch
// later reads back as the contact id to tell the boxes apart. The caller owns the returned model
// and must delete it.
zkClipModel* LinkedBox(const zkBounds& bounds, zkEntity* owner, int clipId, const zkVec3& origin,
                       const zkMat3& axis) {
    zkTraceModel box;
    box.SetupBox(bounds);
    auto* model = new zkClipModel(box);
    model->SetContents(CONTENTS_TRIGGER);
    model->Link(gameLocal.clip, owner, clipId, origin, axis);
    return model;
}

}  // namespace

// --- the door ---

// Its sections go with it: left behind, they would stand in the doorway with no door to move them. A map
// being torn down removes them itself, and a client's sections are the server's to remove.
wqProxDoor::~wqProxDoor() {
    if (gameLocal.GetGameState() == GS_RUNNING && !gameLocal.isClient) {
        for (int i = 0; i < sections.Num(); i++) {
            zkEntity* section = gameLocal.EntityForHandle(sections[i]);
            if (section != nullptr) {
                // Removal is posted as an event rather than done on the spot, so the section is
                // not destroyed inside this destructor.
                section->PostEventMS(&EV_Remove, 0);
            }
        }
    }
    // Both boxes belong to the door. Either may be null, for instance the locked box on a client,
    // and deleting null does nothing.
    delete triggerClip;
    delete lockedClip;
}

// Reads the settings, then splits three ways: single player spawns the sections at once, a server
// posts EV_PostSpawn to itself for a little later, and a client spawns none and only sets up its
// trigger box, navigation and closed state.
void wqProxDoor::Spawn() {
    doorState = CLOSED;
    soundState = SOUND_CLOSED;
    const char* defName = GetEntityDefName();
    locked = spawnArgs.GetInt("startlocked", "0") != 0;
    // A missing distance only warns and then counts as 0. With a movement distance of 0 the door
    // never opens, because Ticker needs a distance strictly below it.
    if (spawnArgs.FindKey("trigger_distance") == nullptr) {
        gameLocal.Warning("No 'trigger_distance' specified for entityDef '%s'", defName);
    }
    if (spawnArgs.FindKey("movement_distance") == nullptr) {
        gameLocal.Warning("No 'movement_distance' specified for entityDef '%s'", defName);
    }
    if (spawnArgs.FindKey("stop_distance") == nullptr) {
        gameLocal.Warning("No 'stop_distance' specificed for entityDef '%s'", defName);
    }
    triggerDistance = spawnArgs.GetFloat("trigger_distance", "0.0");
    movementDistance = spawnArgs.GetFloat("movement_distance", "0.0");
    stopDistance = spawnArgs.GetFloat("stop_distance", "0.0");
    openForMonsters = spawnArgs.GetInt("openForMonsters", "1") != 0;
    damage = spawnArgs.GetFloat("damage", "1");
    SetShaderParm(LOCK_PARM, GetLockValue(locked, true));
    lastDistance = movementDistance + 1.0f;
    // Stays 0 when there is no render world or no portal at the door; the rest of the code takes 0
    // as "no portal" and leaves portal states alone.
    areaPortal = gameRenderWorld != nullptr ? RenderWorldFindPortal(gameRenderWorld, GetPhysics()->GetAbsBounds())
                                            : 0;
    if (!gameLocal.isMultiplayer) {
        SpawnSections();
        return;
    }
    entityFlags.networkSync = true;
    if (!gameLocal.isClient) {
        PostEventMS(&EV_PostSpawn, SERVER_SECTION_DELAY_MS);
        return;
    }
    // No locked box is linked here, so the locked sound branch in Event_Touch does not run on a
    // client set up this way.
    LinkTriggerClip();
    ApplyNavigation(locked || !openForMonsters);
    SetDoorState(CLOSED);
}

void wqProxDoor::LinkTriggerClip() {
    delete triggerClip;
    // A cube around the origin with the trigger distance as half its side: 100 gives a box 200
    // wide. Its corners lie further off than that distance, which is why FindNearest checks the
    // real distance as well.
    const zkBounds box(zkVec3(-triggerDistance, -triggerDistance, -triggerDistance),
                       zkVec3(triggerDistance, triggerDistance, triggerDistance));
    triggerClip = LinkedBox(box, this, TRIGGER_CLIP_ID, GetPhysics()->GetOrigin(), GetPhysics()->GetAxis());
}

// The close-range box for the locked sound: the door widened along its thinnest axis.
void wqProxDoor::LinkLockedClip() {
    // Example: a door reaching from -4 to 4 on its thinnest axis gets a box from -54 to 54 there,
    // while the other two axes keep their size.
    zkBounds local = GetPhysics()->GetBounds();
    const int axis = wqUtils::SmallestAxis(local);
    local.min[axis] -= LOCKED_BOX_WIDEN;
    local.max[axis] += LOCKED_BOX_WIDEN;
    zkBounds world;
    world.FromTransformedBounds(local, GetPhysics()->GetOrigin(), GetPhysics()->GetAxis());
    // The bounds are already rotated into world space, so only the origin is taken off again and
    // the box is linked with the identity axis. Linking it with the door's own axis would rotate
    // it twice.
    world.min -= GetPhysics()->GetOrigin();
    world.max -= GetPhysics()->GetOrigin();
    delete lockedClip;
    lockedClip = LinkedBox(world, this, LOCKED_CLIP_ID, GetPhysics()->GetOrigin(), mat3Identity);
}

void wqProxDoor::SpawnSections() {
    // Keys are numbered from 1. A missing name or a failed spawn skips that entry with a warning
    // and the others are still tried, so the list may be shorter than the count asked for.
    const int count = std::min(spawnArgs.GetInt("num_doorobjs", "0"), MAX_SECTIONS);
    for (int i = 1; i <= count; i++) {
        const zkStr key = FormatTemp("doorobject%i", i);
        const char* defName = spawnArgs.GetString(key.c_str(), "");
        if (defName[0] == '\0') {
            gameLocal.Warning("failed to find doorobject%i", i);
            continue;
        }
        zkDict args;
        // Sections start at the door's own position and rotation.
        args.Set("origin", GetPhysics()->GetOrigin().ToString(2));
        args.Set("rotation", GetPhysics()->GetAxis().ToString(2));
        zkEntity* section = gameLocal.SpawnObject(defName, &args);
        if (section == nullptr || !section->IsType(wqProxDoorSection::Type)) {
            gameLocal.Warning("failed to spawn doorobject%i for entityDef '%s'", i, GetEntityDefName());
            continue;
        }
        static_cast<wqProxDoorSection*>(section)->SetOwner(this);
        // Handles are kept instead of pointers, so a section removed by something else is found
        // missing at lookup rather than followed as a dangling pointer. Every user of the list
        // therefore checks for null and for the type.
        sections.Append(gameLocal.HandleOf(section));
    }
    LinkTriggerClip();
    LinkLockedClip();
    ApplyNavigation(locked || !openForMonsters);
    // Has to come after the list is filled, since entering CLOSED sends the 0 opening to each
    // section in it.
    SetDoorState(CLOSED);
}

// The order of the writes is the format: Restore must read the same fields in the same order. The
// damage scale is left out because Restore takes it from the spawn arguments again.
void wqProxDoor::Save(zkSaveGame* savefile) const {
    savefile->WriteInt(doorState);
    savefile->WriteInt(soundState);
    savefile->WriteInt(sections.Num());
    for (int i = 0; i < sections.Num(); i++) {
        savefile->WriteInt(sections[i]);
    }
    savefile->WriteClipModel(triggerClip);
    savefile->WriteFloat(nearestDistSq);
    savefile->WriteFloat(triggerDistance);
    savefile->WriteFloat(movementDistance);
    savefile->WriteFloat(stopDistance);
    savefile->WriteAreaPortal(areaPortal);
    savefile->WriteBool(locked);
    savefile->WriteFloat(proximity);
    savefile->WriteBool(openForMonsters);
    savefile->WriteBool(aasBlocked);
    savefile->WriteFloat(lastDistance);
    savefile->WriteClipModel(lockedClip);
    savefile->WriteInt(nextLockedSound);
}

void wqProxDoor::Restore(zkRestoreGame* savefile) {
    savefile->ReadInt(doorState);
    savefile->ReadInt(soundState);
    // TRACKING and CLOSING are the lowest and highest door states, so a new state must lie between
    // them or this check, and the one in ReadFromSnapshot, must change too.
    if (doorState < TRACKING || doorState > CLOSING || soundState < SOUND_CLOSING || soundState > SOUND_STOPPED) {
        savefile->Error("wqProxDoor::Restore: bad door state %d or sound state %d", doorState, soundState);
    }
    int count = 0;
    savefile->ReadInt(count);
    // Checked before the loop, so that a damaged count does not drive the reads and appends below.
    savefile->CheckCount(count, static_cast<int>(sizeof(int)), "proximity door sections");
    sections.Clear();
    for (int i = 0; i < count; i++) {
        int handle = 0;
        savefile->ReadInt(handle);
        sections.Append(handle);
    }
    // Spawn may already have linked a box, so the old one is freed and the pointer cleared before
    // the saved model is read into it.
    delete triggerClip;
    triggerClip = nullptr;
    savefile->ReadClipModel(triggerClip);
    savefile->ReadFloat(nearestDistSq);
    savefile->ReadFloat(triggerDistance);
    savefile->ReadFloat(movementDistance);
    savefile->ReadFloat(stopDistance);
    savefile->ReadAreaPortal(areaPortal);
    savefile->ReadBool(locked);
    savefile->ReadFloat(proximity);
    // The finite test is needed on its own, because a NaN compares false with both limits and
    // would pass them.
    if (!std::isfinite(proximity) || proximity < 0.0f || proximity > 1.0f) {
        savefile->Error("wqProxDoor::Restore: bad opening %f", static_cast<double>(proximity));
    }
    savefile->ReadBool(openForMonsters);
    savefile->ReadBool(aasBlocked);
    savefile->ReadFloat(lastDistance);
    // The navigation state lives outside this entity, so it is applied again from the saved flag.
    // Both openForMonsters and aasBlocked must have been read by now.
    ApplyNavigation(aasBlocked || !openForMonsters);
    damage = spawnArgs.GetFloat("damage", "1");
    delete lockedClip;
    lockedClip = nullptr;
    savefile->ReadClipModel(lockedClip);
    savefile->ReadInt(nextLockedSound);
}

// --- states ---

float wqProxDoor::GetFullOpening() const {
    // The fraction reached at the stop distance, where the door opens no further. With a movement
    // distance of 100 and a stop distance of 20 it is (100 - 20) / 100 = 0.8. The zero test avoids
    // a division by zero, and a stop distance beyond the movement distance gives a negative value,
    // which Ticker raises to 0.
    return movementDistance != 0.0f ? (movementDistance - stopDistance) / movementDistance : 0.0f;
}

void wqProxDoor::ApplyNavigation(bool blocked) {
    // Remembered as well as applied, because saves and snapshots carry this flag.
    aasBlocked = blocked;
    gameLocal.SetAASAreaState(GetPhysics()->GetAbsBounds(), AAS_AREACONTENTS_DOOR, blocked);
}

void wqProxDoor::SetDoorState(int state) {
    // A locked door refuses to track and keeps its present state, so callers that unlock must
    // clear the flag before calling.
    if (locked && state == TRACKING) {
        return;
    }
    if (state == TRACKING) {
        BecomeActive(THINK_TICKER);
        // Drops a poll left from an earlier opening, so that only one chain of polls runs at a
        // time.
        CancelEvents(&EV_WqPollforexit);
        PostEventMS(&EV_WqPollforexit, FIRST_EXIT_POLL_MS);
        if (!gameLocal.isClient && areaPortal != 0) {
            gameLocal.SetPortalState(areaPortal, 0);
        }
        // The lock needs no test here, since a locked door has already returned above.
        ApplyNavigation(!openForMonsters);
    } else if (state == CLOSED) {
        // CLOSING has no branch of its own: it is only recorded, and the Ticker started by
        // TRACKING goes on running to shut the door. Only CLOSED shuts the sections fully, blocks
        // the view through the portal and stops both the poll and Ticker.
        for (int i = 0; i < sections.Num(); i++) {
            zkEntity* section = gameLocal.EntityForHandle(sections[i]);
            if (section != nullptr && section->IsType(wqProxDoorSection::Type)) {
                static_cast<wqProxDoorSection*>(section)->SetProximity(0.0f);
            }
        }
        if (!gameLocal.isClient && areaPortal != 0) {
            gameLocal.SetPortalState(areaPortal, PS_BLOCK_VIEW);
        }
        ApplyNavigation(locked || !openForMonsters);
        CancelEvents(&EV_WqPollforexit);
        BecomeInactive(THINK_TICKER);
    }
    doorState = state;
}

void wqProxDoor::SetLocked(int value) {
    // The flag must be set before the state change, because SetDoorState reads it. Zero and
    // negative values unlock. Unlocking goes to TRACKING even with nobody near; Ticker then finds
    // no one and closes the door again.
    locked = value > 0;
    SetDoorState(locked ? CLOSING : TRACKING);
    SetShaderParm(LOCK_PARM, GetLockValue(locked, false));
    StopSound(0, false);
}

// --- who is near ---

bool wqProxDoor::IsEligible(const zkEntity* ent) const {
    // The door's own sections are ruled out, since they stand in the doorway and would otherwise
    // hold it open.
    if (ent == this || !ent->entityFlags.touchTriggers || ent->IsType(wqProxDoorSection::Type)) {
        return false;
    }
    if (ent->IsType(wqPlayer::Type)) {
        // A spirit walking player counts only if this door carries the flag that allows it, while
        // a spirit proxy counts in any case.
        return !static_cast<const wqPlayer*>(ent)->IsSpiritWalking() || entityFlags.allowSpiritWalkTouch;
    }
    if (ent->IsType(wqSpiritProxy::Type)) {
        return true;
    }
    // Monsters must be alive, so a corpse lying near the door does not keep it open.
    return openForMonsters && ent->IsType(zkAI::Type) && ent->health > 0;
}

float wqProxDoor::FindNearest() {
    // Returns the squared distance to the nearest eligible entity, or -1 for nobody. The value 0
    // is a real result, so callers must test the sign.
    nearestDistSq = -1.0f;
    if (triggerClip == nullptr) {
        return nearestDistSq;
    }
    const float width = pm_bboxwidth.GetFloat();
    zkBounds bounds = triggerClip->GetAbsBounds();
    bounds.min -= zkVec3(width, width, width);
    bounds.max += zkVec3(width, width, width);
    static zkEntity* touching[zkClip::MAX_GATHERED];
    const int count = gameLocal.clip.EntitiesTouchingBounds(bounds, OCCUPANT_CONTENTS, touching, zkClip::MAX_GATHERED);
    // The search box and this limit both grow by the player's box width. With a trigger distance
    // of 100 and a width of 32 the limit is 132 squared, 17424: somebody 120 away gives 14400 and
    // counts, somebody 140 away gives 19600 and does not.
    const float reach = (triggerDistance + width) * (triggerDistance + width);
    float best = reach;
    for (int i = 0; i < count; i++) {
        if (!IsEligible(touching[i])) {
            continue;
        }
        const float distSq = (touching[i]->GetPhysics()->GetOrigin() - GetPhysics()->GetOrigin()).LengthSqr();
        best = std::min(best, distSq);
    }
    nearestDistSq = best < reach ? best : -1.0f;
    return nearestDistSq;
}

// --- events ---

void wqProxDoor::Event_Touch(zkEntity* other, const traceResult_t* trace) {
    // The contact id tells which of the two boxes was touched. A player in the close box of a
    // locked door gets the locked sound, at most once per interval, and the touch ends there even
    // when the sound is held back.
    const bool lockedBox = trace != nullptr && lockedClip != nullptr && trace->c.contactId == LOCKED_CLIP_ID;
    if (lockedBox && locked && other != nullptr && other->IsType(wqPlayer::Type)) {
        if (nextLockedSound < gameLocal.time) {
            StartSound("snd_locked", 0, 0, false, nullptr);
            nextLockedSound = gameLocal.time + zkDoor::LOCKED_SOUND_INTERVAL_MS;
        }
        return;
    }
    if (doorState == TRACKING) {
        return;
    }
    if (other == nullptr) {
        gameLocal.Warning("wqProxDoor:  Event_Touch given NULL for other\n");
        return;
    }
    const float distance = (other->GetPhysics()->GetOrigin() - GetPhysics()->GetOrigin()).Length();
    // Being in the trigger box is not enough: with a trigger distance of 150 and a movement
    // distance of 100, a touch from 120 away changes nothing. Who may keep the door open is
    // decided later, by FindNearest.
    if (distance <= movementDistance && !locked) {
        SetDoorState(TRACKING);
    }
}

void wqProxDoor::Event_PollForExit() {
    if (FindNearest() >= 0.0f) {
        CancelEvents(&EV_WqPollforexit);
        PostEventMS(&EV_WqPollforexit, EXIT_POLL_MS);
        return;
    }
    // Set directly, because CLOSING has no side effects in SetDoorState. The poll is not posted
    // again; the next switch to TRACKING starts a new one.
    doorState = CLOSING;
}

void wqProxDoor::Event_Activate(zkEntity* activator) {
    (void)activator;
    // Activation toggles the lock, and only on doors whose spawn arguments ask for it.
    if (spawnArgs.GetInt("locktrigger", "0") == 0) {
        return;
    }
    locked = !locked;
    SetDoorState(locked ? CLOSING : TRACKING);
    SetShaderParm(LOCK_PARM, GetLockValue(locked, false));
    StopSound(0, false);
    // SetDoorState changes no navigation for CLOSING, so without this call monsters could still
    // plan a way through a freshly locked door until it had shut.
    ApplyNavigation(locked || !openForMonsters);
}

// --- the per-frame update ---

bool wqProxDoor::PortalBlocked() const {
    return areaPortal != 0 && gameRenderWorld != nullptr &&
           RenderWorldGetPortalState(gameRenderWorld, areaPortal) != 0;
}

void wqProxDoor::SetSectionsProximity(float fraction) {
    // On a client a blocked portal means nothing behind the door is drawn, so the sections are
    // shown shut whatever the fraction says.
    const float given = gameLocal.isClient && PortalBlocked() ? 0.0f : fraction;
    for (int i = 0; i < sections.Num(); i++) {
        zkEntity* section = gameLocal.EntityForHandle(sections[i]);
        if (section != nullptr && section->IsType(wqProxDoorSection::Type)) {
            static_cast<wqProxDoorSection*>(section)->SetProximity(given);
        }
    }
}

void wqProxDoor::PlayMoveSound(int state, const char* sound) {
    // Ticker calls this every frame while the door moves; the early return keeps the sound from
    // starting over each time.
    if (soundState == state) {
        return;
    }
    StopSound(MOVE_CHANNEL, false);
    StartSound(sound, MOVE_CHANNEL, 0, false, nullptr);
    soundState = state;
}

// Whatever is caught in the doorway as it nearly shuts is hurt and told it blocks the door.
void wqProxDoor::HurtCaught() {
    static zkEntity* touching[zkClip::MAX_GATHERED];
    const int count = gameLocal.clip.EntitiesTouchingBounds(GetPhysics()->GetAbsBounds(), OCCUPANT_CONTENTS,
                                                            touching, zkClip::MAX_GATHERED);
    const char* damageDef = spawnArgs.GetString("damageType", "");
    for (int i = 0; i < count; i++) {
        zkEntity* ent = touching[i];
        // Players and attachments are passed over and are neither hurt nor told that they block
        // the door.
        if (ent == this || ent->IsType(wqProxDoorSection::Type) || ent->IsType(zkPlayer::Type) ||
            ent->IsType(zkAFAttachment::Type)) {
            continue;
        }
        // Without a damage definition nothing is hurt, but the entity is still told that it blocks
        // the door.
        if (damageDef[0] != '\0') {
            ent->Damage(this, this, vec3Zero, damageDef, damage, -1);
        }
        ent->BlockedByMover(this);
    }
}

void wqProxDoor::Ticker() {
    // Catches a door that is locked while its state still says TRACKING, so that it closes in this
    // same frame.
    if (locked && doorState == TRACKING) {
        SetDoorState(CLOSING);
    }
    const float previous = proximity;
    float next = previous;
    float distance = FAR_AWAY;
    if (doorState == CLOSING) {
        // Closing ignores who is near. Only a new switch to TRACKING, by a touch for example,
        // turns the door round, and it then goes on from the opening it has.
        next = std::max(0.0f, previous - STEP);
        SetSectionsProximity(next);
        if (next != 0.0f) {
            PlayMoveSound(SOUND_OPENING, "snd_opening");
        } else {
            // This also stops Ticker, so it is the last pass until the door tracks again. The code
            // below still runs and stores the 0 opening.
            SetDoorState(CLOSED);
            if (soundState != SOUND_CLOSED) {
                StopSound(END_CHANNEL, false);
                StopSound(MOVE_CHANNEL, false);
                StartSound("snd_closed", END_CHANNEL, 0, false, nullptr);
                soundState = SOUND_CLOSED;
            }
        }
    } else {
        const float nearest = FindNearest();
        if (nearest < 0.0f) {
            // The opening stays as it is for this frame; the next pass takes the closing branch
            // and starts to reduce it.
            doorState = CLOSING;
            return;
        }
        distance = std::sqrt(nearest);
        if (distance < movementDistance) {
            const float full = GetFullOpening();
            // With a movement distance of 100 and a full opening of 0.8, somebody 60 away gives
            // 0.4, and somebody 10 away gives 0.9, cut to 0.8. The upper limit is kept at 0 or
            // more because std::clamp needs its limits in order.
            const float target = std::clamp(1.0f - distance / movementDistance, 0.0f, std::max(0.0f, full));
            // Moves at most STEP towards the target in one pass, so a sudden change of distance
            // does not make the sections jump.
            next = std::clamp(std::clamp(target, previous - STEP, previous + STEP), 0.0f, 1.0f);
            SetSectionsProximity(next);
            if (next < previous) {
                PlayMoveSound(SOUND_OPENING, "snd_opening");
            } else if (next > previous) {
                PlayMoveSound(SOUND_CLOSING, "snd_closing");
            } else if (next == full) {
                if (soundState != SOUND_FULLY_OPEN) {
                    StopSound(MOVE_CHANNEL, false);
                    StopSound(END_CHANNEL, false);
                    StartSound("snd_fullyopened", END_CHANNEL, 0, false, nullptr);
                    soundState = SOUND_FULLY_OPEN;
                }
            } else if (soundState != SOUND_STOPPED) {
                StopSound(MOVE_CHANNEL, false);
                soundState = SOUND_STOPPED;
            }
        } else {
            // Somebody is inside the search range but not within the movement distance, so the
            // door begins to close although FindNearest found them.
            doorState = CLOSING;
            PlayMoveSound(SOUND_OPENING, "snd_opening");
        }
    }
    // Going from 0.20 to a smaller opening hurts what is caught; widening from 0.20 does not, nor
    // does starting from exactly 0.25. This also applies while tracking, when the nearest entity
    // backs away. Clients leave the damage to the server.
    if (!gameLocal.isClient && previous < HURT_BELOW && next < previous) {
        HurtCaught();
    }
    proximity = next;
    lastDistance = distance;
}

// --- network ---

void wqProxDoor::WriteToSnapshot(zkBitMsgDelta& msg) const {
    WriteBindToSnapshot(msg);
    GetPhysics()->WriteToSnapshot(msg);
    const int count = std::min(sections.Num(), MAX_SECTIONS);
    // Field order and bit widths must match ReadFromSnapshot exactly, or every value after the
    // difference is misread.
    msg.WriteBits(count, COUNT_BITS);
    for (int i = 0; i < count; i++) {
        msg.WriteBits(sections[i], 32);
    }
    msg.WriteBits(doorState, STATE_BITS);
    msg.WriteBits(FloatBits(proximity), 32);
    msg.WriteBits(aasBlocked ? 1 : 0, 1);
}

// A door state outside its range and an opening that is not a finite fraction are dropped.
void wqProxDoor::ReadFromSnapshot(zkBitMsgDelta& msg) {
    ReadBindFromSnapshot(msg);
    GetPhysics()->ReadFromSnapshot(msg);
    // A snapshot that ends here (-1) carries no sections.
    const int count = std::max(msg.ReadBits(COUNT_BITS), 0);
    // The list is cut or padded with 0, the handle for no section, to the received length before
    // the slots are filled.
    while (sections.Num() > count) {
        sections.RemoveIndex(sections.Num() - 1);
    }
    while (sections.Num() < count) {
        sections.Append(0);
    }
    for (int i = 0; i < count; i++) {
        const int handle = msg.ReadBits(32);
        if (handle == 0) {
            sections[i] = 0;
        } else if (handle != sections[i] && gameLocal.EntityForHandle(handle) != nullptr) {
            sections[i] = handle;
        }
    }
    const int state = msg.ReadBits(STATE_BITS);
    // Applied only on a change, because entering TRACKING again would restart the exit poll with
    // its long first delay.
    if (state >= TRACKING && state <= CLOSING && state != doorState) {
        SetDoorState(state);
    }
    // A proximity outside 0..1 is dropped; one that is no usable number fails the snapshot.
    const float received = SnapshotFloat(msg.ReadBits(FLOAT_BITS));
    if (received >= 0.0f && received <= 1.0f) {
        proximity = received;
    }
    const bool blocked = msg.ReadBits(1) != 0;
    if (blocked != aasBlocked) {
        ApplyNavigation(blocked || !openForMonsters);
    }
    hasSnapshot = true;
}
