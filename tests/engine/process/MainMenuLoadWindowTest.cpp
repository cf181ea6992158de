// A save found again after the program was closed, as a player finds it: a
// first run saves on the demo map with the view in the plaster room and
// quits; the second run opens on the main menu, whose Load Game lists that
// save; a click on its row and on Load brings the game back with the view
// where it was saved. Each step is waited for as a picture or a printed
// line, never timed.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/engine/process/DataSetWindow.h"
#include "tests/engine/process/RunOutput.h"

namespace {

constexpr int SAVE_WAIT_FRAMES = 200;
// The typist sends letters without shift.
constexpr const char* SAVE_TITLE = "plaster";
constexpr const char* SAVE_FILE = "plaster.save";
constexpr float SAVED_X = 592.0f;
constexpr float SAVED_Y = 300.0f;
// The saved view against the player start in the hall, far away.
constexpr float POSITION_TOLERANCE = 8.0f;
constexpr const char* RESTORED = "Game Map Init SaveGame";
constexpr int LOAD_SECONDS = 120;

// The load panel's first row and its Load button (the fixture knows Load Game and Back).
constexpr int FIRST_ROW_X = 100;
constexpr int FIRST_ROW_Y = 215;
constexpr int LOAD_BUTTON_LEFT = 60;
constexpr int LOAD_BUTTON_X = 140;
constexpr int LOAD_BUTTON_Y = 408;

class EngineDataSetLoadMenu : public DataSetWindowTest {
protected:
    // The Load button shows once a row is chosen.
    static bool ShowsChosenSave(const xPicture_t& picture) {
        return ShowsLoadPanel(picture) && ShowsButtonTop(picture, LOAD_BUTTON_LEFT, PANEL_BUTTON_TOP, PANEL_BUTTON_WIDTH);
    }
};

TEST_F(EngineDataSetLoadMenu, ASaveOfAnEarlierRunIsListedByTheMainMenuAndLoadsWithTheSavedView) {
    std::string saved;
    const EngineRun first = RunOnDemoMap({"+set", "g_monsters", "0"}, MAP_LIT_SUM, [&](unsigned long window) {
        ConsoleCommand(window, "setviewpos 592 300 69 270");
        ConsoleCommand(window, std::string("savegame ") + SAVE_TITLE);
        for (int frame = 0; frame < SAVE_WAIT_FRAMES && (saved = engine.FindSaveFile(SAVE_FILE)).empty() &&
                            WaitForNewFrames(window);
             frame++) {
        }
        ConsoleCommand(window, "quit");
    });
    ASSERT_FALSE(first.timedOut) << first.output.substr(0, 20000);
    ASSERT_NE(saved, "") << "the first run wrote no save\n" << first.output.substr(0, 20000);

    xPicture_t menu, panel, chosen;
    std::string position;
    const EngineRun second = RunWithUser(
        Arguments({"+set", "com_wipeSeconds", "0"}),
        [&](unsigned long window) {
            if (!OpenLoadPanel(window, menu, panel)) {
                return;
            }
            ClickAt(window, FIRST_ROW_X, FIRST_ROW_Y);
            chosen = WaitForPicture(window, ShowsChosenSave);
            if (!ShowsChosenSave(chosen)) {
                ConsoleCommand(window, "quit");
                return;
            }
            ClickAt(window, LOAD_BUTTON_X, LOAD_BUTTON_Y);
            if (WaitForMap(window) && !WaitForLine(RESTORED, LOAD_SECONDS).empty()) {
                ConsoleCommand(window, "viewpos");
                position = WaitForLine("setviewpos ", 60);
            }
            ConsoleCommand(window, "quit");
        },
        LOAD_SECONDS + 60);
    ASSERT_TRUE(processoutput::EndedCleanly(second));
    ASSERT_TRUE(ShowsMainMenu(menu)) << Keep(menu, "load-menu");
    ASSERT_TRUE(ShowsLoadPanel(panel)) << "Load Game showed no list: " << Keep(panel, "load-panel");
    ASSERT_TRUE(ShowsChosenSave(chosen)) << "a click on the save's row offered no Load: " << Keep(chosen, "load-chosen");
    EXPECT_NE(second.output.find(RESTORED), std::string::npos) << "the game came from a save\n"
                                                               << second.output.substr(0, 20000);
    float x = 0.0f, y = 0.0f, z = 0.0f;
    ASSERT_EQ(std::sscanf(position.c_str(), "setviewpos %f %f %f", &x, &y, &z), 3)
        << "no view position after the load\n" << second.output.substr(0, 20000);
    EXPECT_NEAR(x, SAVED_X, POSITION_TOLERANCE) << position;
    EXPECT_NEAR(y, SAVED_Y, POSITION_TOLERANCE) << position;
}

}  // namespace
