/*
 * Takes a player's weapon and hand away for a while and gives them back later. The two halves are
 * kept differently: the weapon entity is removed and only its number is stored, so the restore
 * builds a new weapon, while the hand entity stays alive but hidden and is found again through its
 * handle. Archive fills the stored values and so has to run before RestoreFromArchive; in both,
 * the two archive flags choose which half is touched. Entities are held as handles and looked up
 * with a type check at each use, so one that has gone reads as null.
 */
#include "game/specific/player/WeaponHandState.h"

#include "baselib/message/BitMsg.h"
#include "game/GameLocal.h"
#include "game/gamesys/SaveGame.h"
#include "game/specific/entity/GameEvents.h"
#include "game/specific/hands/Hand.h"
#include "game/specific/player/Player.h"
#include "game/specific/weapons/Weapon.h"

ZK_CLASS_DECLARATION(zkClass, wqWeaponHandState)
ZK_END_CLASS

namespace {

// A handle whose entity is gone or is no hand gives null, so callers have one test to make.
wqHand* HandOf(int handle) {
    zkEntity* ent = gameLocal.EntityForHandle(handle);
    return ent != nullptr && ent->IsType(wqHand::Type) ? static_cast<wqHand*>(ent) : nullptr;
}

// Takes a hand out of the live-hand list and off its owner, then removes it.
void DiscardHand(wqHand& hand) {
    hand.ClearOwner();
    // The removal is queued and not done here, so the caller's reference still names an existing
    // object when this returns.
    hand.PostEventMS(&EV_ImmediateRemove, 0);
}

// The weapon script's state change, taken at its next state-machine run.
void RequestWeaponState(wqWeapon& weapon, const char* stateName) {
    weapon.ProcessEvent(&EV_wqWeapon_State, stateName, 0);
}

}  // namespace

// The parameters share the members' names; inside the parentheses of each initialiser the
// parameter is meant. The stored hand and weapon number keep their defaults of 0 until Archive
// fills them.
wqWeaponHandState::wqWeaponHandState(wqPlayer* owner, bool archiveWeapon, bool raiseWeapon, bool archiveHand,
                                     bool putAwayHand)
    : player(gameLocal.HandleOf(owner)),
      putAwayHand(putAwayHand ? 1 : 0),
      raiseWeapon(raiseWeapon ? 1 : 0),
      archiveHand(archiveHand),
      archiveWeapon(archiveWeapon) {}

void wqWeaponHandState::SetPlayer(wqPlayer* newPlayer) { player = gameLocal.HandleOf(newPlayer); }

wqPlayer* wqWeaponHandState::Player() const {
    zkEntity* ent = gameLocal.EntityForHandle(player);
    return ent != nullptr && ent->IsType(wqPlayer::Type) ? static_cast<wqPlayer*>(ent) : nullptr;
}

void wqWeaponHandState::DropCurrentWeapon(wqPlayer& owner) {
    // The script is ended while its weapon still exists; the entity removal below is only queued.
    if (wqWeapon* held = owner.GetWeapon(); held != nullptr) {
        held->RunScriptDestructor();
    }
    if (zkEntity* carried = owner.GetWeaponEntity(); carried != nullptr) {
        carried->Hide();
        carried->PostEventMS(&EV_ImmediateRemove, 0);
    }
    // The entity lives on until its queued removal runs, so the player's handle is zeroed now and
    // does not go on naming it.
    owner.weapon = 0;
}

void wqWeaponHandState::ArchiveHand(wqPlayer& owner) {
    // The handle is kept before the player's own is zeroed below; it is the only link back to the
    // hidden hand.
    hand = owner.hand;
    if (wqHand* stored = HandOf(hand); stored != nullptr) {
        if (putAwayHand != 0) {
            stored->PutAway();
        }
        // A put-away may just have been started, yet the hand vanishes at once. Its pending ready
        // event is cancelled so that it does not fire on a hidden hand.
        stored->Hide();
        stored->CancelEvents(&EV_WqReady);
    }
    owner.hand = 0;
}

void wqWeaponHandState::ArchiveWeapon(wqPlayer& owner, const char* newWeaponDef, bool raiseNow) {
    // Read before the weapon is dropped or another is forced. With currentWeapon at -1 and
    // previousWeapon at 3, the number stored is 3.
    weaponNum = owner.currentWeapon != -1 ? owner.currentWeapon : owner.previousWeapon;
    DropCurrentWeapon(owner);
    // With no replacement named, the player is left without a weapon entity.
    if (newWeaponDef == nullptr || newWeaponDef[0] == '\0') {
        return;
    }
    owner.ForceWeapon(owner.GetWeaponNumForDef(newWeaponDef), gameLocal.FindEntityDefDict(newWeaponDef, false));
    wqWeapon* given = owner.GetWeapon();
    if (given != nullptr) {
        given->RaiseWeapon();
    }
    // The player's own raise runs even when no weapon entity came of the forced number; only the
    // steps on the weapon itself need one.
    owner.RaiseWeapon();
    if (given == nullptr) {
        return;
    }
    if (raiseNow) {
        given->RaiseWeapon();
    } else {
        RequestWeaponState(*given, "Idle");
    }
}

bool wqWeaponHandState::GiveNewHand(wqPlayer& owner, const char* handDef, bool raise) {
    // Attached at once: the archived hand left the player without one, so nothing waits for a put-away.
    wqHand* created = gameLocal.FindEntityDef(handDef, false) != nullptr ? wqHand::AddHand(&owner, handDef, true)
                                                                         : nullptr;
    if (created == nullptr) {
        gameLocal.Warning("Error creating new hand for state change");
        return false;
    }
    if (raise) {
        created->Raise();
    } else {
        created->Ready();
    }
    return true;
}

void wqWeaponHandState::Archive(const char* newWeaponDef, bool raiseNow, const char* newHandDef, bool raiseNewHand) {
    wqPlayer* owner = Player();
    if (owner == nullptr) {
        gameLocal.Warning("Error in wqWeaponHandState::Archive, no player set");
        return;
    }
    // The old hand goes first and the new one comes last, because GiveNewHand attaches at once and
    // counts on the player having none.
    if (archiveHand) {
        ArchiveHand(*owner);
    }
    if (archiveWeapon) {
        ArchiveWeapon(*owner, newWeaponDef, raiseNow);
    }
    // A replacement is given only if the old hand was archived, and a possessed player gets none.
    if (archiveHand && newHandDef != nullptr && newHandDef[0] != '\0' && !owner->IsPossessed()) {
        GiveNewHand(*owner, newHandDef, raiseNewHand);
    }
}

void wqWeaponHandState::RestoreFromArchive() {
    wqPlayer* owner = Player();
    if (owner == nullptr) {
        gameLocal.Warning("Error in wqWeaponHandState::RestoreFromArchive, no player set");
        return;
    }
    bool weaponRestored = false;
    // The weapon comes before the hand because RestoreHand needs to know whether the weapon has
    // already been given its state.
    if (archiveWeapon) {
        weaponRestored = RestoreWeapon(*owner);
    }
    if (archiveHand) {
        RestoreHand(*owner, weaponRestored);
    }
}

bool wqWeaponHandState::RestoreWeapon(wqPlayer& owner) {
    DropCurrentWeapon(owner);
    if (weaponNum == 0) {
        owner.ForceWeapon(-1, nullptr);
        return false;
    }
    // A number with no weapon slot (the -1 of "none held") has no def name.
    const char* defName = owner.GetWeaponDefName(weaponNum);
    const bool named = defName != nullptr && defName[0] != '\0';
    owner.ForceWeapon(weaponNum, named ? gameLocal.FindEntityDefDict(defName, false) : nullptr);
    owner.RaiseWeapon();
    wqWeapon* restored = owner.GetWeapon();
    // The result speaks of the stored number, not of the entity, so it is true even when no weapon
    // entity was made.
    if (restored == nullptr) {
        return true;
    }
    // A player brought back from death raises the weapon at once rather than finding it idle.
    if (raiseWeapon != 0 && owner.health <= 0) {
        RequestWeaponState(*restored, "Raise");
        // The requested state is taken only when the state machine runs, so it is run here to have
        // Raise in effect before RaiseWeapon.
        restored->RunStateMachine();
        restored->RaiseWeapon();
    } else {
        RequestWeaponState(*restored, "Idle");
    }
    return true;
}

void wqWeaponHandState::RestoreHand(wqPlayer& owner, bool weaponRestored) {
    // A hand given as a replacement is thrown away, but not when the player already holds the
    // stored one.
    if (wqHand* current = HandOf(owner.hand); current != nullptr && owner.hand != hand) {
        DiscardHand(*current);
    }
    wqHand* stored = HandOf(hand);
    // A stored hand this player cannot use is discarded, and the hand beneath it, if there is one,
    // takes its place.
    if (stored != nullptr && !stored->IsUsableBy(&owner)) {
        wqHand* below = stored->PreviousHand();
        DiscardHand(*stored);
        stored = below;
    }
    hand = gameLocal.HandleOf(stored);
    owner.hand = hand;
    if (stored == nullptr) {
        // A weapon just restored got its state in RestoreWeapon; one that was left alone is sent
        // to Idle here, as no hand is coming back.
        if (wqWeapon* held = owner.GetWeapon(); held != nullptr && !weaponRestored) {
            RequestWeaponState(*held, "Idle");
        }
        return;
    }
    // Undoes the Hide done in ArchiveHand.
    stored->Show();
    wqHand::AttachHand(&owner, stored);
    if (putAwayHand != 0) {
        stored->Raise();
    } else {
        stored->Ready();
    }
}

void wqWeaponHandState::Save(zkSaveGame* savefile) const {
    // Restore reads in this same order, five integers and then two flags, so a change here needs
    // the same change there.
    for (int value : {player, hand, weaponNum, putAwayHand, raiseWeapon}) {
        savefile->WriteInt(value);
    }
    savefile->WriteBool(archiveHand);
    savefile->WriteBool(archiveWeapon);
}

void wqWeaponHandState::Restore(zkRestoreGame* savefile) {
    for (int* value : {&player, &hand, &weaponNum, &putAwayHand, &raiseWeapon}) {
        savefile->ReadInt(*value);
    }
    savefile->ReadBool(archiveHand);
    savefile->ReadBool(archiveWeapon);
}

void wqWeaponHandState::WriteToSnapshot(zkBitMsg& msg) const {
    // The message takes 5 x 32 + 2 = 162 bits, and ReadFromSnapshot must use the same order and
    // widths.
    for (int value : {player, hand, weaponNum, putAwayHand, raiseWeapon}) {
        msg.WriteBits(value, 32);
    }
    msg.WriteBits(archiveHand ? 1 : 0, 1);
    msg.WriteBits(archiveWeapon ? 1 : 0, 1);
}

void wqWeaponHandState::ReadFromSnapshot(zkBitMsg& msg) {
    // A handle is taken only when it names a live entity, so a stale one never replaces a good one.
    for (int* handle : {&player, &hand}) {
        // The bits are consumed even when the handle is then refused, which keeps the later fields
        // aligned.
        const int read = msg.ReadBits(32);
        if (read != *handle && gameLocal.EntityForHandle(read) != nullptr) {
            *handle = read;
        }
    }
    weaponNum = msg.ReadBits(32);
    putAwayHand = msg.ReadBits(32);
    raiseWeapon = msg.ReadBits(32);
    archiveHand = msg.ReadBits(1) != 0;
    archiveWeapon = msg.ReadBits(1) != 0;
}
