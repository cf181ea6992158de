#ifndef GAME_SPECIFIC_BLACKJACK_H
#define GAME_SPECIFIC_BLACKJACK_H

// A console on which the player plays blackjack against the house for
// credits. Its GUI sends the player's choices as commands; the console keeps
// the game (`wqBlackJackTable`) and writes what the GUI shows, once per frame
// after all of the frame's changes. Reaching the credit goal fires the
// console's targets once.

#include "game/specific/minigames/BlackJackTable.h"
#include "game/specific/consoles/Console.h"

class wqBlackJack : public wqConsole {
    ZK_CLASS_PROTOTYPE(wqBlackJack)

public:
    void Spawn();
    void Save(zkSaveGame* savefile) const;
    // Refuses a saved game whose values are out of their ranges.
    void Restore(zkRestoreGame* savefile);

    bool HandleSingleGuiCommand(zkEntity* entityGui, zkLexer* src) override;

    const wqBlackJackTable& Table() const { return table; }

private:
    void Event_Deal();
    void Event_Hit();
    void Event_Stay();
    void Event_Double();
    void Event_UpdateView();

    // Plays the end of a decided game and schedules the view.
    void AfterStep(const wqCasinoResult& end);
    void ScheduleView();
    void WriteHand(zkUserInterface& gui, const char* prefix, const zkList<wqBlackJackCard>& hand) const;

    wqBlackJackTable table;
};

#endif
