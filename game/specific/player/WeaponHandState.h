#ifndef GAME_SPECIFIC_PLAYER_WEAPONHANDSTATE_H
#define GAME_SPECIFIC_PLAYER_WEAPONHANDSTATE_H

// Remembers which weapon a player held and which hand entity was active, so
// that a temporary change (spirit walk, a special mode) can take them away
// and later give them back. Archive takes the weapon and/or the hand off the
// player and may hand out replacements; RestoreFromArchive brings the stored
// ones back. Saved with the game and carried in snapshots.

#include "game/gamesys/Class.h"

class zkBitMsg;
class zkEntity;
class wqPlayer;

class wqWeaponHandState : public zkClass {
    ZK_CLASS_PROTOTYPE(wqWeaponHandState)

public:
    // Nothing set; both parts are archived.
    wqWeaponHandState() = default;
    wqWeaponHandState(wqPlayer* player, bool archiveWeapon, bool raiseWeapon, bool archiveHand, bool putAwayHand);

    virtual void WriteToSnapshot(zkBitMsg& msg) const;
    virtual void ReadFromSnapshot(zkBitMsg& msg);

    // Takes the archived parts off the player; an empty name hands out no replacement.
    void Archive(const char* newWeaponDef, bool raiseNow, const char* newHandDef, bool raiseNewHand);
    void RestoreFromArchive();
    void SetPlayer(wqPlayer* newPlayer);

    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    int GetPlayerHandle() const { return player; }
    int GetStoredHand() const { return hand; }
    int GetStoredWeapon() const { return weaponNum; }

private:
    wqPlayer* Player() const;
    // The player's current weapon ends its script and is hidden and removed later; the player has none.
    static void DropCurrentWeapon(wqPlayer& owner);
    void ArchiveHand(wqPlayer& owner);
    void ArchiveWeapon(wqPlayer& owner, const char* newWeaponDef, bool raiseNow);
    bool GiveNewHand(wqPlayer& owner, const char* handDef, bool raise);
    // True when the stored weapon number was given back (not the 0 of "none").
    bool RestoreWeapon(wqPlayer& owner);
    void RestoreHand(wqPlayer& owner, bool weaponRestored);

    int player = 0;        // entity handles, 0 for none
    int hand = 0;
    int weaponNum = 0;     // 0 for none
    int putAwayHand = 0;
    int raiseWeapon = 0;
    bool archiveHand = true;
    bool archiveWeapon = true;
};

#endif
