/*
 * Connects a blackjack table to a console entity and its GUI. GUI words and script events both end
 * in a call on `table`, which holds the rules and the state. AfterStep then plays the result and
 * schedules a redraw, and Event_UpdateView copies the table into GUI state. Drawing goes through a
 * posted event, so a handler changes the table first and the view is written later from the
 * finished state.
 */
#include "game/specific/minigames/BlackJack.h"

#include <cstdio>

#include "baselib/parse/Lexer.h"
#include "game/GameLocal.h"
#include "game/gamesys/SaveGame.h"
#include "game/specific/minigames/CasinoConsole.h"
#include "game/specific/entity/GameEvents.h"
#include "ui/UserInterface.h"

// Deal, hit, stay and double can be reached by event as well as by GUI word. Betting, reset and
// restart have GUI words only.
ZK_CLASS_DECLARATION(wqConsole, wqBlackJack)
    ZK_EVENT(EV_WqDeal, wqBlackJack::Event_Deal)
    ZK_EVENT(EV_WqHit, wqBlackJack::Event_Hit)
    ZK_EVENT(EV_WqStay, wqBlackJack::Event_Stay)
    ZK_EVENT(EV_WqDouble, wqBlackJack::Event_Double)
    ZK_EVENT(EV_WqUpdateview, wqBlackJack::Event_UpdateView)
ZK_END_CLASS

namespace {
// The number of card places per hand that are cleared before a redraw.
constexpr int GUI_CARD_SLOTS = 6;
constexpr bool BROADCAST_SOUNDS = true;
}  // namespace

void wqBlackJack::Spawn() {
    table.Reset(spawnArgs.GetInt("credits", "0"), spawnArgs.GetInt("victory", "0"));
    ScheduleView();
}

void wqBlackJack::Save(zkSaveGame* savefile) const { table.Save(savefile); }

void wqBlackJack::Restore(zkRestoreGame* savefile) { table.Restore(savefile); }

// Cancelling first leaves a single redraw pending, however many commands come in before it runs.
void wqBlackJack::ScheduleView() {
    CancelEvents(&EV_WqUpdateview);
    PostEventMS(&EV_WqUpdateview, 0);
}

void wqBlackJack::AfterStep(const wqCasinoResult& end) {
    wqCasinoConsole::PlayResult(*this, end, BROADCAST_SOUNDS);
    ScheduleView();
}

// Returns true only for a word it handled. Words are compared without regard to case.
bool wqBlackJack::HandleSingleGuiCommand(zkEntity* entityGui, zkLexer* src) {
    (void)entityGui;
    zkToken token;
    // The separator is consumed here, while an unknown word further down is put back for whoever
    // reads the source next.
    if (!src->ReadToken(&token) || token.text == ";") {
        return false;
    }
    const char* word = token.text.c_str();
    if (zkStr::CompareNoCase(word, "deal") == 0) {
        AfterStep(table.Deal());
    } else if (zkStr::CompareNoCase(word, "hit") == 0) {
        AfterStep(table.Hit());
    } else if (zkStr::CompareNoCase(word, "stay") == 0) {
        AfterStep(table.Stay());
    } else if (zkStr::CompareNoCase(word, "double") == 0) {
        AfterStep(table.Double());
    } else if (zkStr::CompareNoCase(word, "incbet") == 0 || zkStr::CompareNoCase(word, "decbet") == 0) {
        const int increment = wqCasinoConsole::BetIncrement(*this);
        const bool raise = zkStr::CompareNoCase(word, "incbet") == 0;
        // The sound depends on the table accepting the change, but the view is refreshed either
        // way.
        if (raise ? table.IncBet(increment) : table.DecBet(increment)) {
            wqCasinoConsole::PlaySound(*this, "snd_betchange", BROADCAST_SOUNDS);
        }
        ScheduleView();
    } else if (zkStr::CompareNoCase(word, "reset") == 0) {
        table.Reset(spawnArgs.GetInt("credits", "0"), spawnArgs.GetInt("victory", "0"));
        ScheduleView();
    } else if (zkStr::CompareNoCase(word, "restart") == 0) {
        // Unlike reset, this hands the table the credits alone and no victory value.
        table.Restart(spawnArgs.GetInt("credits", "0"));
        ScheduleView();
    } else {
        src->UnreadToken(&token);
        return false;
    }
    return true;
}

void wqBlackJack::Event_Deal() { AfterStep(table.Deal()); }

void wqBlackJack::Event_Hit() { AfterStep(table.Hit()); }

void wqBlackJack::Event_Stay() { AfterStep(table.Stay()); }

void wqBlackJack::Event_Double() { AfterStep(table.Double()); }

void wqBlackJack::WriteHand(zkUserInterface& gui, const char* prefix, const zkList<wqBlackJackCard>& hand) const {
    char name[64];
    for (int n = 0; n < hand.Num(); n++) {
        const wqBlackJackCard& card = hand[n];
        std::snprintf(name, sizeof(name), "%s%d_Visible", prefix, n + 1);
        gui.SetStateInt(name, 1);
        // A face-down card is marked visible and nothing more. Its suit and letter stay out of the
        // GUI state, and its Flipped flag keeps the false that Event_UpdateView has just written.
        if (!card.faceUp) {
            continue;
        }
        // GUI slots count from 1, so the dealer's first card is `Dealer1_Flipped`.
        std::snprintf(name, sizeof(name), "%s%d_Flipped", prefix, n + 1);
        gui.SetStateBool(name, true);
        std::snprintf(name, sizeof(name), "%s%d_Suit", prefix, n + 1);
        gui.SetStateInt(name, card.suit);
        // Room for one character and its terminator, lent to CardText for the length of the call
        // below.
        char letter[2];
        std::snprintf(name, sizeof(name), "%s%d_Card", prefix, n + 1);
        gui.SetStateString(name, wqCasinoConsole::CardText(card.letter, letter));
        std::snprintf(name, sizeof(name), "%s%d_Red", prefix, n + 1);
        // Suits 0 and 1 are shown as red, the others not.
        gui.SetStateInt(name, card.suit == 0 || card.suit == 1 ? 1 : 0);
    }
}

// Needs the first GUI of the render entity and does nothing without it.
void wqBlackJack::Event_UpdateView() {
    zkUserInterface* gui = renderEntity.gui[0];
    if (gui == nullptr) {
        return;
    }
    const bool gameOver = table.credits <= 0;
    if (gameOver) {
        // Clears the flags in the table itself, not only in the GUI, so they stay off until the
        // table sets them again.
        table.canDeal = table.canIncBet = table.canDecBet = table.canHit = false;
        table.canStay = table.canDouble = table.canSplit = false;
    }
    gui->SetStateBool("bgameover", gameOver);
    gui->SetStateBool("bcanincbet", table.canIncBet);
    gui->SetStateBool("bcandecbet", table.canDecBet);
    gui->SetStateBool("bcanhit", table.canHit);
    gui->SetStateBool("bcanstay", table.canStay);
    gui->SetStateBool("bcandouble", table.canDouble);
    gui->SetStateBool("bcansplit", table.canSplit);
    gui->SetStateBool("bcandeal", table.canDeal);
    gui->SetStateInt("credits", table.credits);
    gui->SetStateInt("currentbet", table.currentBet);
    gui->SetStateInt("result", table.result);
    gui->SetStateInt("creditswon", table.creditsWon);
    char name[64];
    // Hides the slots of both hands before the cards are written. WriteHand touches only the cards
    // that exist, so going from five cards to two would otherwise leave three old ones on show.
    for (int n = 1; n <= GUI_CARD_SLOTS; n++) {
        for (const char* prefix : {"Dealer", "Player"}) {
            std::snprintf(name, sizeof(name), "%s%d_Visible", prefix, n);
            gui->SetStateInt(name, 0);
            std::snprintf(name, sizeof(name), "%s%d_Flipped", prefix, n);
            gui->SetStateBool(name, false);
        }
    }
    WriteHand(*gui, "Dealer", table.dealerHand);
    WriteHand(*gui, "Player", table.playerHand);
    // Comes after all state has been set, so the shared finishing step sees the complete view.
    wqCasinoConsole::FinishView(*this, *gui);
}
