#ifndef GAME_SPECIFIC_VIDEOPOKER_H
#define GAME_SPECIFIC_VIDEOPOKER_H

// A console that plays five-card draw video poker for credits: the player
// stakes a bet, is dealt five cards, marks the ones to replace, draws, and
// is paid by the rank of the final hand. The designer's "luck" makes the
// draw favour good hands. The game itself is `wqPokerTable`.

#include "game/specific/consoles/Console.h"
#include "game/specific/minigames/PokerTable.h"

class wqPoker : public wqConsole {
    ZK_CLASS_PROTOTYPE(wqPoker)

public:
    void Spawn();
    void Save(zkSaveGame* savefile) const;
    // Refuses a saved game whose values are out of their ranges.
    void Restore(zkRestoreGame* savefile);

    bool HandleSingleGuiCommand(zkEntity* entityGui, zkLexer* src) override;

    const wqPokerTable& Table() const { return table; }

private:
    void Event_Deal();
    void Event_Draw();
    void Event_UpdateView();

    void Draw();
    void ResetFromKeys();
    // The mark commands "mark1" .. "mark5"; -1 for another word.
    static int MarkPosition(const char* word);
    void ScheduleView();

    wqPokerTable table;
};

#endif
