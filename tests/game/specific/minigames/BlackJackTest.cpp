// The blackjack console: the GUI contract it writes once a frame, the
// commands and script events its GUI and scripts send, game over, the
// credit goal firing the targets once with the local player, and a round
// saved and restored mid-game with hostile values refused.

#include <gtest/gtest.h>

#include <string>

#include "game/specific/minigames/BlackJack.h"
#include "game/specific/entity/GameEvents.h"
#include "tests/game/specific/minigames/CasinoConsoleFixture.h"

namespace {

class BlackJackConsole : public GameConsoleTest {
protected:
    // Spawn arguments are strings, so credits and the goal are passed as text. By default there is
    // no goal and no bet sound. The target name is always set, but only the credit goal test
    // spawns an entity called "payout".
    wqBlackJack* SpawnTable(const char* credits, const char* victory = "0", const char* betSound = "") {
        return SpawnClass<wqBlackJack>({{"name", "table"}, {"gui", "guis/blackjack.gui"}, {"noHawkTarget", "1"},
                                        {"neverDormant", "1"}, {"credits", credits}, {"victory", victory},
                                        {"target", "payout"}, {"snd_betchange", betSound}});
    }
};

TEST_F(BlackJackConsole, TheFirstViewShowsATableReadyToDeal) {
    wqBlackJack* table = SpawnTable("50");
    // The values are written to the GUI during a frame, so the checks come after one. Reading them
    // with at() also fails the test if a name was not written.
    Frame();
    ConsoleGui* gui = Gui(table);
    ASSERT_NE(gui, nullptr);
    for (const char* offered : {"bcandeal", "bcanincbet", "bcandecbet"}) {
        EXPECT_TRUE(gui->bools.at(offered)) << offered;
    }
    for (const char* withheld : {"bcanhit", "bcanstay", "bcandouble", "bcansplit", "bgameover"}) {
        EXPECT_FALSE(gui->bools.at(withheld)) << withheld;
    }
    EXPECT_EQ(gui->ints.at("credits"), 50);
    EXPECT_EQ(gui->ints.at("currentbet"), 1);
    // No round has been decided yet, and the GUI gets -1 for that.
    EXPECT_EQ(gui->ints.at("result"), -1);
    EXPECT_EQ(gui->ints.at("creditswon"), 0);
    // A hand holds at most five cards, yet the sixth player slot is written too, as hidden.
    for (const char* slot : {"Dealer1_Visible", "Player6_Visible"}) {
        EXPECT_EQ(gui->ints.at(slot), 0) << slot;
    }
    EXPECT_EQ(gui->EventCount("Update"), 1);
}

TEST_F(BlackJackConsole, ADealShowsTheCardsWithTheHousesFirstCardDownOnceAFrame) {
    wqBlackJack* table = SpawnTable("50");
    Frame();
    ConsoleGui* gui = Gui(table);
    // The GUI holds the size of the bet step, and the command reads it from there: 1 + 4 = 5.
    gui->ints["increment"] = 4;
    GuiCommand(table, "incbet");
    // Seed 9 gives the player 2 and T and the house 8 and 3.
    gameLocal.random = 9;
    GuiCommand(table, "deal");
    Frame();
    // One view comes from the first frame and one from this frame. The commands change the table
    // at once, but the GUI hears of it at the next frame.
    EXPECT_EQ(gui->EventCount("Update"), 2) << "two commands in one frame give one view";
    EXPECT_EQ(gui->ints.at("currentbet"), 5);
    EXPECT_EQ(gui->strings.at("Player1_Card"), "2");
    // The card with letter T goes to the GUI as "10".
    EXPECT_EQ(gui->strings.at("Player2_Card"), "10");
    EXPECT_EQ(gui->ints.at("Player2_Suit"), 3);
    EXPECT_EQ(gui->ints.at("Player2_Red"), 0);
    EXPECT_EQ(gui->ints.at("Dealer1_Visible"), 1);
    EXPECT_FALSE(gui->bools.at("Dealer1_Flipped"));
    // Uses count() because the name must not exist at all: the GUI is never given the hidden 8, so
    // it has nothing to show by mistake.
    EXPECT_EQ(gui->strings.count("Dealer1_Card"), 0u) << "a card face down shows nothing of itself";
    EXPECT_TRUE(gui->bools.at("Dealer2_Flipped"));
    EXPECT_EQ(gui->strings.at("Dealer2_Card"), "3");
    EXPECT_EQ(gui->ints.at("Dealer2_Red"), 1);
    EXPECT_EQ(gui->ints.at("Dealer3_Visible"), 0);
    EXPECT_TRUE(gui->bools.at("bcanhit"));
    EXPECT_FALSE(gui->bools.at("bcandeal"));
}

TEST_F(BlackJackConsole, CommandWordsAreTakenOrPutBack) {
    wqBlackJack* table = SpawnTable("50");
    struct Case {
        const char* text;
        bool handled;
        const char* next;
    };
    // Case does not matter, and a word that is taken leaves the rest of the text for the next
    // reader. An unknown word such as "setfont" is put back for others to handle. A leading
    // semicolon is not a command, and after it "deal" is still waiting.
    const Case cases[] = {
        {"DEAL ; more", true, ";"}, {"stay", true, ""}, {"restart later", true, "later"},
        {"setfont mono", false, "setfont"}, {"; deal", false, "deal"}, {"", false, ""},
    };
    for (const Case& c : cases) {
        const auto [handled, next] = OwnCommand(table, c.text);
        EXPECT_EQ(handled, c.handled) << c.text;
        EXPECT_EQ(next, c.next) << c.text;
    }
}

// The events act on the table at once, so the rules object is checked directly with no frame
// between. Seed 5 deals A9 and hits to 12, which leaves Stay to end the round; seed 9 deals 12 and
// doubles into a queen, a bust at 22.
TEST_F(BlackJackConsole, ScriptEventsPlayTheGameAsTheCommandsDo) {
    wqBlackJack* table = SpawnTable("50");
    gameLocal.random = 5;
    table->ProcessEvent(&EV_WqDeal);
    EXPECT_EQ(table->Table().playerHand.Num(), 2);
    table->ProcessEvent(&EV_WqHit);
    EXPECT_EQ(table->Table().playerHand.Num(), 3);
    table->ProcessEvent(&EV_WqStay);
    EXPECT_TRUE(table->Table().canDeal);
    gameLocal.random = 9;
    table->ProcessEvent(&EV_WqDeal);
    table->ProcessEvent(&EV_WqDouble);
    EXPECT_EQ(table->Table().result, wqBlackJackTable::RESULT_PLAYER_BUST);
}

// A hand of five cards is decided; a script that asks for another card, or to double, changes nothing: no sixth
// card, no second payment, and the round still saves and loads.
TEST_F(BlackJackConsole, AScriptHitOrDoubleOnAFiveCardHandChangesNothingAndTheRoundSavesAndLoads) {
    wqBlackJack* table = SpawnTable("100");
    Frame();
    Gui(table)->ints["increment"] = 3;
    GuiCommand(table, "incbet");
    gameLocal.random = 5;
    // Four commands in one string, run in order: A9, then 2, 3 and 4. That is five cards worth 19,
    // paid 5 x 4 = 20 on top of 100.
    GuiCommand(table, "deal ; hit ; hit ; hit");
    // These are assertions that stop the test, because the events below prove nothing unless the
    // hand is already full and paid.
    ASSERT_EQ(table->Table().playerHand.Num(), wqBlackJackTable::MAX_CARDS);
    ASSERT_EQ(table->Table().result, wqBlackJackTable::RESULT_FIVE_CARDS);
    ASSERT_EQ(table->Table().credits, 120);
    const int total = table->Table().playerTotal;
    for (const zkEventDef* event : {&EV_WqHit, &EV_WqDouble}) {
        table->ProcessEvent(event);
        EXPECT_EQ(table->Table().playerHand.Num(), wqBlackJackTable::MAX_CARDS) << event->GetName();
        EXPECT_EQ(table->Table().playerTotal, total) << event->GetName();
        EXPECT_EQ(table->Table().credits, 120) << event->GetName() << " paid the round again";
        // A double that got through would show here as 8, or as a second payment in the credits
        // above.
        EXPECT_EQ(table->Table().currentBet, 4) << event->GetName();
    }
    Frame();
    // An empty error means the load went through. A sixth card would have made the saved hand one
    // that the rules refuse.
    ASSERT_EQ(LoadError(Save()), "");
    // The table is found again by name after the load, and from here on only this pointer is used.
    auto* restored = static_cast<wqBlackJack*>(gameLocal.FindEntity("table"));
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->Table().playerHand.Num(), wqBlackJackTable::MAX_CARDS);
    GuiCommand(restored, "deal");
    Frame();
    // No seed is set, so the check does not name cards: two slots visible and the third hidden
    // shows that the five old cards were cleared, whatever was dealt.
    EXPECT_EQ(Gui(restored)->ints.at("Player2_Visible"), 1) << "the loaded table deals on";
    EXPECT_EQ(Gui(restored)->ints.at("Player3_Visible"), 0);
}

TEST_F(BlackJackConsole, LosingTheLastCreditsShowsGameOverWithNothingOffered) {
    wqBlackJack* table = SpawnTable("3");
    Frame();
    Gui(table)->ints["increment"] = 2;
    GuiCommand(table, "incbet");
    gameLocal.random = 9;
    // The stake of 3 is doubled and lost on 2, T, Q, which leaves no credits.
    GuiCommand(table, "deal ; double");
    Frame();
    ConsoleGui* gui = Gui(table);
    EXPECT_EQ(gui->ints.at("credits"), 0);
    EXPECT_TRUE(gui->bools.at("bgameover"));
    // The rules alone still allow lowering the bet after this same loss, as the table's own test
    // shows. The console therefore withholds the offers itself when the game is over, and does not
    // just pass the table's flags on.
    for (const char* flag : {"bcandeal", "bcanincbet", "bcandecbet", "bcanhit", "bcanstay", "bcandouble", "bcansplit"}) {
        EXPECT_FALSE(gui->bools.at(flag)) << flag;
    }
    GuiCommand(table, "restart");
    Frame();
    EXPECT_FALSE(gui->bools.at("bgameover"));
    // A restart goes back to the credits the entity was spawned with.
    EXPECT_EQ(gui->ints.at("credits"), 3);
}

TEST_F(BlackJackConsole, TheCreditGoalFiresTheTargetsOnceWithTheLocalPlayer) {
    // Spawned first and checked to be the local player, since the activation recorded below must
    // carry this name.
    zkPlayer* player = SpawnPlayerNamed("player1");
    ASSERT_EQ(gameLocal.GetLocalPlayer(), player);
    SpawnTarget("payout");
    wqBlackJack* table = SpawnTable("45", "50");
    // Called by hand once "payout" exists, so that the table's target name can be matched to the
    // entity.
    table->CollectTargets();
    Frame();
    Gui(table)->ints["increment"] = 4;
    GuiCommand(table, "incbet");
    gameLocal.random = 32;
    GuiCommand(table, "deal");
    EXPECT_EQ(table->Table().credits, 55);
    // Stops the test when nothing fired, because the next line reads the first entry.
    ASSERT_EQ(mapLogicActivations.size(), 1u);
    EXPECT_EQ(mapLogicActivations[0], "payout by player1");
    // Repeats the winning natural: 55 + 10 = 65 is still above 50, so only the cleared goal keeps
    // the targets from firing again.
    gameLocal.random = 32;
    GuiCommand(table, "deal");
    EXPECT_EQ(mapLogicActivations.size(), 1u) << "later wins do not fire again";
}

TEST_F(BlackJackConsole, ABetChangeSoundsAndARefusedOneDoesNot) {
    wqBlackJack* table = SpawnTable("50", "0", SOUND);
    Frame();
    Gui(table)->ints["increment"] = 5;
    // Sounds are counted from here, so any started while the table was spawned do not matter.
    const int before = SoundStarts();
    // The bet is already at its minimum of 1, so the step changes nothing and is refused silently.
    // The raise that follows gives 1 + 5 = 6 and one sound.
    GuiCommand(table, "decbet");
    EXPECT_EQ(SoundStarts(), before) << "at bet 1 nothing sounds";
    GuiCommand(table, "incbet");
    EXPECT_EQ(SoundStarts(), before + 1);
    EXPECT_EQ(table->Table().bet, 6);
}

TEST_F(BlackJackConsole, ARoundSavedMidGameComesBackAndHostileCreditsAreRefused) {
    // An unusual number of credits, because the patch at the end names this value as the one to
    // replace. It is still intact in the save, since credits do not change until the round ends.
    wqBlackJack* table = SpawnTable("987654");
    gameLocal.random = 5;
    GuiCommand(table, "deal ; hit");
    Frame();
    const std::string bytes = Save();
    // The unchanged save has to load first; otherwise the refusal at the end could have some cause
    // other than the patched credits.
    ASSERT_EQ(LoadError(bytes), "");
    auto* restored = static_cast<wqBlackJack*>(gameLocal.FindEntity("table"));
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->Table().playerHand.Num(), 3);
    EXPECT_EQ(restored->Table().playerTotal, 12);
    EXPECT_FALSE(restored->Table().dealerHand[0].faceUp);
    GuiCommand(restored, "stay");
    Frame();
    ASSERT_NE(Gui(restored), nullptr);
    // Staying turns up the house's first card, which the save kept face down.
    EXPECT_TRUE(Gui(restored)->bools.at("Dealer1_Flipped")) << "the restored round plays on";
    EXPECT_TRUE(Gui(restored)->bools.at("bcandeal"));

    EXPECT_NE(LoadError(Patched(bytes, 987654, "", -1)), "");
}

}  // namespace
