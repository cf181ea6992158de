// The minigame screens in the built data set: the slot machine's reads
// without a warning, shows the state the console writes, and its buttons
// send the console's command words, the bet buttons after setting the bet
// step; the card tables' and the maze cabinet's buttons send theirs only
// while the console's state offers them (those consoles take a command
// whenever it comes).

#include <string>

#include "framework/input/KeyNumbers.h"
#include "sys/events/SysEvent.h"
#include "tests/data_set/DataSetFixture.h"
#include "ui/UserInterfaceLocal.h"
#include "ui/UserInterfaceManagerLocal.h"
#include "ui/Window.h"

namespace {

const char* const SLOTS_GUI = "guis/minigames/slots.gui";

class DataSetMinigameGuis : public DataSetTest {
protected:
    void SetUp() override {
        DataSetTest::SetUp();
        savedDecls = declManager;
        declManager = &declManagerLocal;
    }
    void TearDown() override {
        while (uiManagerLocal.GuiCount() > 0) {
            uiManagerLocal.DeAlloc(uiManagerLocal.GetGui(0));
        }
        declManager = savedDecls;
        DataSetTest::TearDown();
    }
    zkUserInterfaceLocal* Load(const char* path) {
        return static_cast<zkUserInterfaceLocal*>(userInterfaceManager->FindGui(path, true, false, true));
    }
    // The command text a left click in the middle of the named window returns.
    static std::string ClickOn(zkUserInterfaceLocal* gui, const char* window) {
        const zkWindow* button = gui->GetDesktop()->FindChildByName(window);
        if (button == nullptr) {
            return std::string("no window ") + window;
        }
        const zkRectangle& r = button->rect.Value();
        gui->SetCursor(r.x + r.w / 2, r.y + r.h / 2);
        zkSysEvent press{};
        press.type = SE_KEY;
        press.value = K_MOUSE1;
        press.value2 = 1;
        const char* command = gui->HandleEvent(&press, 100);
        return command != nullptr ? command : "";
    }

    zkDeclManager* savedDecls = nullptr;
};

TEST_F(DataSetMinigameGuis, TheSlotMachineScreenReadsWithoutWarningAndShowsTheConsolesState) {
    ASSERT_TRUE(HasFile(SLOTS_GUI));
    TestHost().common.Clear();
    zkUserInterfaceLocal* gui = Load(SLOTS_GUI);
    ASSERT_NE(gui, nullptr);
    ASSERT_NE(gui->GetDesktop(), nullptr);
    EXPECT_EQ(std::string(gui->GetDesktop()->text.GetText()).find("Invalid GUI"), std::string::npos);
    EXPECT_EQ(Warnings(), "");
    const std::string text = TestHost().fileSystem.Contents(SLOTS_GUI);
    for (const char* name : {"gui::credits", "gui::currentbet", "gui::creditswon", "gui::bgameover",
                             "gui::r1s2_texture", "gui::r2s2_texture", "gui::r3s2_texture"}) {
        EXPECT_NE(text.find(name), std::string::npos) << name;
    }
    gui->SetStateInt("credits", 1234);
    gui->StateChanged(0, true);
    zkWindow* credits = gui->GetDesktop()->FindChildByName("Credits");
    ASSERT_NE(credits, nullptr);
    EXPECT_STREQ(credits->text.GetText(), "1234");
}

TEST_F(DataSetMinigameGuis, TheSlotMachineButtonsSendTheConsolesCommandWords) {
    zkUserInterfaceLocal* gui = Load(SLOTS_GUI);
    ASSERT_NE(gui, nullptr);
    const struct {
        const char* button;
        const char* words;
    } cases[] = {{"Spin", "spin"}, {"BetUp", "incbet"}, {"BetDown", "decbet"}};
    for (const auto& c : cases) {
        const std::string command = ClickOn(gui, c.button);
        EXPECT_NE(command.find(c.words), std::string::npos) << c.button << ": " << command;
    }
    EXPECT_EQ(gui->GetStateInt("increment", "0"), 1) << "the bet buttons step the bet by one";
}

TEST_F(DataSetMinigameGuis, TheTableAndCabinetButtonsSendTheirWordsOnlyWhileTheConsoleOffersThem) {
    const struct {
        const char* gui;
        const char* button;
        const char* offered;  // the state that shows the button
        const char* words;
    } cases[] = {
        {"guis/minigames/blackjack.gui", "Deal", "bcandeal", "deal"},
        {"guis/minigames/blackjack.gui", "Hit", "bcanhit", "hit"},
        {"guis/minigames/blackjack.gui", "Stay", "bcanstay", "stay"},
        {"guis/minigames/poker.gui", "Deal", "bcandeal", "deal"},
        {"guis/minigames/poker.gui", "Draw", "bcandraw", "draw"},
        {"guis/minigames/poker.gui", "Pick1", "bcanmark1", "mark1"},
        {"guis/minigames/poker.gui", "Pick5", "bcanmark5", "mark5"},
        {"guis/minigames/arcade.gui", "Start", "gameover", "guilockplayer ; startgame"},
    };
    for (const auto& c : cases) {
        TestHost().common.Clear();
        zkUserInterfaceLocal* gui = Load(c.gui);
        ASSERT_NE(gui, nullptr) << c.gui;
        EXPECT_EQ(Warnings(), "") << c.gui;
        gui->SetStateBool(c.offered, false);
        gui->StateChanged(0, true);
        EXPECT_EQ(ClickOn(gui, c.button), "") << c.gui << " " << c.button << " answers while not offered";
        gui->SetStateBool(c.offered, true);
        gui->StateChanged(0, true);
        EXPECT_NE(ClickOn(gui, c.button).find(c.words), std::string::npos) << c.gui << " " << c.button;
    }
}

}  // namespace
