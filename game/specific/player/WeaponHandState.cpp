#include "game/specific/player/WeaponHandState.h"

#include "baselib/message/BitMsg.h"
#include "game/GameLocal.h"
#include "game/gamesys/SaveGame.h"
#include "game/specific/entity/GameEvents.h"
#include "game/specific/player/Player.h"

ZK_CLASS_DECLARATION(zkClass, wqWeaponHandState)
ZK_END_CLASS

// The hand chain's own operations (put away, ready, raise, attach, the
// validity check and the previous hand) belong to the hand classes; until
// they are connected here the stored hand is only hidden, shown and handed
// back, and a new hand is spawned from its declaration.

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
    if (zkEntity* carried = owner.GetWeaponEntity(); carried != nullptr) {
        carried->Hide();
        carried->PostEventMS(&EV_ImmediateRemove, 0);
    }
    owner.weapon = 0;
}

void wqWeaponHandState::ForceWeaponNumber(wqPlayer& owner, int number) {
    // A number with no weapon slot (the -1 of "none held") has no def name.
    const char* defName = owner.GetWeaponDefName(number);
    const bool named = defName != nullptr && defName[0] != '\0';
    owner.ForceWeapon(number, named ? gameLocal.FindEntityDefDict(defName, false) : nullptr);
    owner.RaiseWeapon();
}

void wqWeaponHandState::ArchiveHand(wqPlayer& owner) {
    hand = owner.hand;
    if (zkEntity* stored = gameLocal.EntityForHandle(hand); stored != nullptr) {
        stored->Hide();
        stored->CancelEvents(&EV_WqReady);
    }
    owner.hand = 0;
}

bool wqWeaponHandState::GiveNewHand(wqPlayer& owner, const char* handDef, bool raise) {
    (void)raise;  // raising versus readying is the hand chain's
    zkEntity* created = gameLocal.FindEntityDef(handDef, false) != nullptr ? gameLocal.SpawnObject(handDef) : nullptr;
    if (created == nullptr) {
        gameLocal.Warning("Error creating new hand for state change");
        return false;
    }
    owner.hand = gameLocal.HandleOf(created);
    return true;
}

void wqWeaponHandState::Archive(const char* newWeaponDef, bool raiseNow, const char* newHandDef, bool raiseNewHand) {
    wqPlayer* owner = Player();
    if (owner == nullptr) {
        gameLocal.Warning("Error in wqWeaponHandState::Archive, no player set");
        return;
    }
    if (archiveHand) {
        ArchiveHand(*owner);
    }
    if (archiveWeapon) {
        weaponNum = owner->currentWeapon != -1 ? owner->currentWeapon : owner->previousWeapon;
        DropCurrentWeapon(*owner);
        if (newWeaponDef != nullptr && newWeaponDef[0] != '\0') {
            owner->ForceWeapon(owner->GetWeaponNumForDef(newWeaponDef), gameLocal.FindEntityDefDict(newWeaponDef, false));
            owner->RaiseWeapon();
            (void)raiseNow;  // the weapon's own raise and idle states are the weapon's
        }
    }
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
    if (archiveWeapon) {
        DropCurrentWeapon(*owner);
        if (weaponNum != 0) {
            ForceWeaponNumber(*owner, weaponNum);
            weaponRestored = true;
        } else {
            owner->ForceWeapon(-1, nullptr);
        }
    }
    if (archiveHand) {
        RestoreHand(*owner, weaponRestored);
    }
}

void wqWeaponHandState::RestoreHand(wqPlayer& owner, bool weaponRestored) {
    if (zkEntity* current = gameLocal.EntityForHandle(owner.hand); current != nullptr && owner.hand != hand) {
        current->PostEventMS(&EV_ImmediateRemove, 0);
    }
    owner.hand = hand;
    zkEntity* stored = gameLocal.EntityForHandle(hand);
    if (stored == nullptr) {
        (void)weaponRestored;  // an idle weapon state is the weapon's
        return;
    }
    stored->Show();
}

void wqWeaponHandState::Save(zkSaveGame* savefile) const {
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
    for (int value : {player, hand, weaponNum, putAwayHand, raiseWeapon}) {
        msg.WriteBits(value, 32);
    }
    msg.WriteBits(archiveHand ? 1 : 0, 1);
    msg.WriteBits(archiveWeapon ? 1 : 0, 1);
}

void wqWeaponHandState::ReadFromSnapshot(zkBitMsg& msg) {
    // A handle is taken only when it names a live entity, so a stale one never replaces a good one.
    for (int* handle : {&player, &hand}) {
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
