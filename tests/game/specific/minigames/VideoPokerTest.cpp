// The video poker console: the GUI contract, a seeded deal shown card by
// card with marks, the draw paid, the commands it takes or puts back, the
// luck key, and a hand saved and restored mid-game with hostile values
// refused.

#include <gtest/gtest.h>

#include <string>

#include "game/specific/entity/GameEvents.h"
#include "game/specific/minigames/VideoPoker.h"
#include "tests/game/specific/minigames/CasinoConsoleFixture.h"

namespace {

// Adds a poker machine to the console fixture. The tests send it GUI command text, run a frame,
// and then read what it wrote into the GUI's bools, ints and strings.
class VideoPokerConsole : public GameConsoleTest {
protected:
    // The name "poker" is how the save test finds the machine again after a load. Credits and luck
    // go in as spawn keys, hence text rather than numbers.
    wqPoker* SpawnMachine(const char* credits, const char* luck = "0") {
        return SpawnClass<wqPoker>({{"name", "poker"}, {"gui", "guis/poker.gui"}, {"noHawkTarget", "1"},
                                    {"neverDormant", "1"}, {"credits", credits}, {"luck", luck}});
    }
};

TEST_F(VideoPokerConsole, TheFirstViewShowsAMachineReadyToDeal) {
    wqPoker* poker = SpawnMachine("50");
    Frame();
    ConsoleGui* gui = Gui(poker);
    ASSERT_NE(gui, nullptr);
    for (const char* offered : {"bcandeal", "bcanincbet", "bcandecbet"}) {
        EXPECT_TRUE(gui->bools.at(offered)) << offered;
    }
    for (const char* withheld : {"bgameover", "bcandraw", "bcanmark1", "bcanmark5"}) {
        EXPECT_FALSE(gui->bools.at(withheld)) << withheld;
    }
    EXPECT_EQ(gui->ints.at("credits"), 50);
    EXPECT_EQ(gui->ints.at("currentbet"), 1);
    EXPECT_EQ(gui->ints.at("hand"), -1);
    EXPECT_EQ(gui->ints.at("Player1_Visible"), 0);
    EXPECT_EQ(gui->EventCount("Update"), 1);
}

TEST_F(VideoPokerConsole, ASeededDealShowsEachCardAndItsMarkAndTheDrawPays) {
    wqPoker* poker = SpawnMachine("50");
    Frame();
    ConsoleGui* gui = Gui(poker);
    // The GUI holds the step for "incbet": with 1 the bet goes from 1 to 2, so the deal takes the
    // credits from 50 to 48.
    gui->ints["increment"] = 1;
    GuiCommand(poker, "incbet");
    // The seed is set directly before the deal because the cards expected below depend on it;
    // another random draw in between would change them.
    gameLocal.random = 777;
    GuiCommand(poker, "deal");
    Frame();
    const struct {
        const char* card;
        int suit;
        int red;
    } dealt[] = {{"7", 1, 1}, {"10", 2, 0}, {"7", 3, 0}, {"A", 0, 1}, {"Q", 1, 1}};
    // GUI names count from 1 and the table from 0, so dealt[0] is checked against "Player1".
    for (int n = 0; n < 5; n++) {
        const std::string prefix = "Player" + std::to_string(n + 1);
        EXPECT_EQ(gui->ints.at(prefix + "_Visible"), 1);
        EXPECT_EQ(gui->strings.at(prefix + "_Card"), dealt[n].card) << prefix;
        EXPECT_EQ(gui->ints.at(prefix + "_Suit"), dealt[n].suit) << prefix;
        EXPECT_EQ(gui->ints.at(prefix + "_Red"), dealt[n].red) << prefix;
        EXPECT_EQ(gui->strings.at(prefix + "_Mark"), "X") << prefix;
        EXPECT_TRUE(gui->bools.at(prefix + "_Marked")) << prefix;
    }
    EXPECT_EQ(gui->ints.at("hand"), 8);
    EXPECT_EQ(gui->ints.at("credits"), 48);
    EXPECT_TRUE(gui->bools.at("bcandraw"));
    // Dealt cards start out marked for exchange and a mark command toggles one, so this keeps both
    // sevens and the ace and leaves cards 2 and 5 to be replaced.
    GuiCommand(poker, "mark1 ; mark3 ; mark4 ; incbet");
    Frame();
    EXPECT_EQ(gui->strings.at("Player1_Mark"), "");
    EXPECT_FALSE(gui->bools.at("Player3_Marked"));
    EXPECT_EQ(gui->ints.at("currentbet"), 2) << "no bet change while a hand is out";
    GuiCommand(poker, "draw");
    Frame();
    EXPECT_EQ(gui->strings.at("Player2_Card"), "A");
    EXPECT_EQ(gui->strings.at("Player5_Card"), "A");
    // Two aces join the held 7, 7 and A for a full house, shown as hand 3. At a bet of 2 it wins
    // 100, and 48 + 100 = 148.
    EXPECT_EQ(gui->ints.at("hand"), 3);
    EXPECT_EQ(gui->ints.at("creditswon"), 100);
    EXPECT_EQ(gui->ints.at("credits"), 148);
    EXPECT_TRUE(gui->bools.at("bcandeal"));
}

TEST_F(VideoPokerConsole, CommandWordsAreTakenOrPutBack) {
    wqPoker* poker = SpawnMachine("50");
    struct Case {
        const char* text;
        bool handled;
        const char* next;
    };
    // Marks run from 1 to 5, so 0 and 6 are the nearest wrong numbers, and "mark12" must not pass
    // as "mark1" with a rest. Letter case does not matter; a handled word is cut from the text, a
    // refused one stays in it.
    const Case cases[] = {
        {"mark5", true, ""},   {"MARK2 x", true, "x"}, {"mark0", false, "mark0"}, {"mark6", false, "mark6"},
        {"mark", false, "mark"}, {"mark12", false, "mark12"}, {"reset", true, ""}, {"spin", false, "spin"},
    };
    for (const Case& c : cases) {
        const auto [handled, next] = OwnCommand(poker, c.text);
        EXPECT_EQ(handled, c.handled) << c.text;
        EXPECT_EQ(next, c.next) << c.text;
    }
}

TEST_F(VideoPokerConsole, ScriptEventsDealAndDrawAndTheLuckKeyIsCappedAtOne) {
    wqPoker* poker = SpawnMachine("50", "7");
    gameLocal.random = 777;
    poker->ProcessEvent(&EV_WqDeal);
    EXPECT_EQ(poker->Table().hand.Num(), 5);
    EXPECT_TRUE(poker->Table().canDraw);
    for (const char* mark : {"mark1", "mark3"}) {
        GuiCommand(poker, mark);
    }
    poker->ProcessEvent(&EV_WqDraw);
    // Value 5 is the seven, counting the two as 0.
    EXPECT_EQ(poker->Table().hand.ValueCount(5), 4) << "full luck builds four sevens on the held pair";
    EXPECT_FALSE(poker->Table().canDraw);
}

TEST_F(VideoPokerConsole, AHandSavedMidGameComesBackAndHostileCreditsAreRefused) {
    // The deal bets 1, which turns 987655 into 987654, the number looked up in the saved bytes at
    // the end.
    wqPoker* poker = SpawnMachine("987655");
    gameLocal.random = 777;
    GuiCommand(poker, "deal ; mark1");
    Frame();
    const std::string bytes = Save();
    ASSERT_EQ(LoadError(bytes), "");
    auto* restored = static_cast<wqPoker*>(gameLocal.FindEntity("poker"));
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->Table().hand.Num(), 5);
    // 52 cards less the five dealt.
    EXPECT_EQ(restored->Table().deck.Num(), 47);
    EXPECT_FALSE(restored->Table().marked[0]);
    EXPECT_TRUE(restored->Table().marked[1]);
    EXPECT_EQ(restored->Table().credits, 987654);
    GuiCommand(restored, "draw");
    Frame();
    ASSERT_NE(Gui(restored), nullptr);
    EXPECT_TRUE(Gui(restored)->bools.at("bcandeal")) << "the restored hand is drawn";

    // The same bytes loaded without an error above, so it is the changed credits that cause the
    // refusal.
    EXPECT_NE(LoadError(Patched(bytes, 987654, "", -1000000000)), "");
}

}  // namespace
