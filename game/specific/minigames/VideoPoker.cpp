/*
 * Connects the poker table to its screen. Command words from the GUI and the deal and draw events
 * change `table`, and a refresh event posted with no delay then copies the table's state into GUI
 * variables. Commands do not write to the screen themselves, so code that changes the table must
 * call ScheduleView for the change to show. Starting credits, the victory value and luck are read
 * from the entity's spawn arguments.
 */
#include "game/specific/minigames/VideoPoker.h"

#include <algorithm>
#include <cstdio>

#include "baselib/parse/Lexer.h"
#include "game/GameLocal.h"
#include "game/gamesys/SaveGame.h"
#include "game/specific/minigames/CasinoConsole.h"
#include "game/specific/entity/GameEvents.h"
#include "ui/UserInterface.h"

ZK_CLASS_DECLARATION(wqConsole, wqPoker)
    ZK_EVENT(EV_WqDeal, wqPoker::Event_Deal)
    ZK_EVENT(EV_WqDraw, wqPoker::Event_Draw)
    ZK_EVENT(EV_WqUpdateview, wqPoker::Event_UpdateView)
ZK_END_CLASS

namespace {
constexpr bool BROADCAST_SOUNDS = false;
constexpr char MARK_COMMAND[] = "mark";
}  // namespace

void wqPoker::Spawn() {
    ResetFromKeys();
    ScheduleView();
}

void wqPoker::ResetFromKeys() { table.Reset(spawnArgs.GetInt("credits", "0"), spawnArgs.GetInt("victory", "0")); }

void wqPoker::Save(zkSaveGame* savefile) const { table.Save(savefile); }

void wqPoker::Restore(zkRestoreGame* savefile) { table.Restore(savefile); }

// Cancelling first keeps at most one refresh pending, so several commands handled before the event
// runs lead to a single Event_UpdateView that shows the final state.
void wqPoker::ScheduleView() {
    CancelEvents(&EV_WqUpdateview);
    PostEventMS(&EV_WqUpdateview, 0);
}

// Leaves the refresh to its callers. Luck is capped at 1, so a spawn value of 3 plays as 1, while
// lower values pass through unchanged.
void wqPoker::Draw() {
    const float luck = std::min(spawnArgs.GetFloat("luck", "0"), 1.0f);
    wqCasinoConsole::PlayResult(*this, table.Draw(luck), BROADCAST_SOUNDS);
}

// sizeof counts the terminating zero, so prefix is 5 - 1 = 4. "mark3" has '3' at index 4 and gives
// 2, a zero-based hand index; "mark6" and "mark12" give -1. The prefix is compared first, so a
// shorter word fails before word[4] is read.
int wqPoker::MarkPosition(const char* word) {
    const int prefix = static_cast<int>(sizeof(MARK_COMMAND)) - 1;
    if (zkStr::CompareNoCaseN(word, MARK_COMMAND, prefix) != 0 || word[prefix] < '1' ||
        word[prefix] > '0' + wqPokerTable::HAND_SIZE || word[prefix + 1] != '\0') {
        return -1;
    }
    return word[prefix] - '1';
}

bool wqPoker::HandleSingleGuiCommand(zkEntity* entityGui, zkLexer* src) {
    (void)entityGui;
    zkToken token;
    // A ";" is consumed here, unlike an unknown word, which is put back below.
    if (!src->ReadToken(&token) || token.text == ";") {
        return false;
    }
    const char* word = token.text.c_str();
    const int mark = MarkPosition(word);
    if (zkStr::CompareNoCase(word, "deal") == 0) {
        table.Deal();
    } else if (zkStr::CompareNoCase(word, "draw") == 0) {
        Draw();
    } else if (mark >= 0) {
        table.ToggleMark(mark);
    } else if (zkStr::CompareNoCase(word, "incbet") == 0 || zkStr::CompareNoCase(word, "decbet") == 0) {
        const bool raise = zkStr::CompareNoCase(word, "incbet") == 0;
        const int increment = wqCasinoConsole::BetIncrement(*this);
        const bool allowed = raise ? table.canIncBet : table.canDecBet;
        // The sound plays only if the table accepted the change; the view is refreshed either way.
        if (allowed && (raise ? table.IncBet(increment) : table.DecBet(increment))) {
            wqCasinoConsole::PlaySound(*this, "snd_betchange", BROADCAST_SOUNDS);
        }
    } else if (zkStr::CompareNoCase(word, "reset") == 0) {
        ResetFromKeys();
    } else if (zkStr::CompareNoCase(word, "restart") == 0) {
        table.Restart(spawnArgs.GetInt("credits", "0"));
    } else {
        // Putting the word back leaves the lexer where it was, so the caller can still read it.
        src->UnreadToken(&token);
        return false;
    }
    ScheduleView();
    return true;
}

void wqPoker::Event_Deal() {
    table.Deal();
    ScheduleView();
}

void wqPoker::Event_Draw() {
    Draw();
    ScheduleView();
}

void wqPoker::Event_UpdateView() {
    zkUserInterface* gui = renderEntity.gui[0];
    if (gui == nullptr) {
        return;
    }
    char name[64];
    gui->SetStateBool("bgameover", table.gameOver);
    gui->SetStateBool("bcanincbet", table.canIncBet);
    gui->SetStateBool("bcandecbet", table.canDecBet);
    gui->SetStateBool("bcandraw", table.canDraw);
    gui->SetStateBool("bcandeal", table.canDeal);
    for (int n = 0; n < wqPokerTable::HAND_SIZE; n++) {
        std::snprintf(name, sizeof(name), "bcanmark%d", n + 1);
        gui->SetStateBool(name, table.canMark[n]);
    }
    gui->SetStateInt("currentbet", table.bet);
    gui->SetStateInt("credits", table.credits);
    gui->SetStateInt("hand", table.handRank);
    gui->SetStateInt("creditswon", table.creditsWon);
    // Hide the five card slots first: the hand may hold fewer cards, and the next loop shows just
    // those present.
    for (int n = 1; n <= wqPokerTable::HAND_SIZE; n++) {
        std::snprintf(name, sizeof(name), "Player%d_Visible", n);
        gui->SetStateInt(name, 0);
    }
    for (int n = 0; n < table.hand.Num(); n++) {
        const wqCard& card = table.hand[n];
        std::snprintf(name, sizeof(name), "Player%d_Visible", n + 1);
        gui->SetStateInt(name, 1);
        std::snprintf(name, sizeof(name), "Player%d_Suit", n + 1);
        gui->SetStateInt(name, card.suit);
        char letter[2];
        std::snprintf(name, sizeof(name), "Player%d_Card", n + 1);
        // The buffer has room for one letter and its terminator.
        gui->SetStateString(name, wqCasinoConsole::CardText(card.Letter(), letter));
        std::snprintf(name, sizeof(name), "Player%d_Red", n + 1);
        gui->SetStateInt(name, card.IsRed() ? 1 : 0);
        std::snprintf(name, sizeof(name), "Player%d_Mark", n + 1);
        gui->SetStateString(name, table.marked[n] ? "X" : "");
        std::snprintf(name, sizeof(name), "Player%d_Marked", n + 1);
        gui->SetStateBool(name, table.marked[n]);
    }
    // Runs last, once the state above has been set.
    wqCasinoConsole::FinishView(*this, *gui);
}
