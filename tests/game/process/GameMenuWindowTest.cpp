// The in-game menu as a user meets it on the demo map: Esc opens the menu
// with its in-game buttons over the paused game, its Save button offers the
// save's name, the Save under it writes the save and the menu is back on its
// buttons, and Esc in the menu returns to the game; the save panel and the
// note that the game was saved leave the menu's title clear. Its Settings (and
// the main menu's, before a game) show the choices of play, each changing its
// cvar at a click, and a name typed into the save's field names the save;
// without saves Load Game says so in light text. On a listen server the
// multiplayer menu's labels sit in its buttons as the main menu's do. Ctrl-C
// while a message box waits for its answer ends the program with its normal
// shutdown. Pictures and answers are waited for, never timed.

#include <gtest/gtest.h>

#include <signal.h>

#include <string>

#include "tests/engine/network/ServerProcessSupport.h"
#include "tests/engine/process/RunOutput.h"
#include "tests/engine/process/XKeys.h"
#include "tests/game/process/GameWindowTest.h"

namespace {

constexpr int BUTTON_LEFT = 220;
constexpr int BUTTON_RIGHT = 420;
// The top rows of the in-game buttons Resume and Main Menu, and the middle of Save.
constexpr int RESUME_TOP = 170;
constexpr int MAIN_MENU_TOP = 346;
constexpr int SAVE_MIDDLE_Y = 232;
// The save panel's Save and Back buttons: their left ends, top row and width; the middle of its Save.
constexpr int SAVE_PANEL_BUTTONS[] = {140, 340};
constexpr int SAVE_PANEL_TOP = 390;
constexpr int SAVE_PANEL_BUTTON_WIDTH = 160;
constexpr int SAVE_NAMED_X = 220;
constexpr int SAVE_NAMED_Y = 408;
// Frames waited for the save file before the test gives up.
constexpr int SAVE_FRAMES = 300;
// The save the Save button names "Menu save", as its file is named.
constexpr const char* SAVE_FILE = "Menu_save.save";
constexpr int MENU_SAVE_NAME_LENGTH = 9;
// The middle of Settings, of the settings' choices "Always run" and "Invert mouse" and of their Back (where the
// in-game menu has Main Menu), and of the save panel's name field.
constexpr int SETTINGS_MIDDLE_Y = 320;
constexpr int CHOICE_MIDDLE_X = 430;
constexpr int ALWAYS_RUN_MIDDLE_Y = 205;
constexpr int INVERT_MOUSE_MIDDLE_Y = 285;
constexpr int SETTINGS_BACK_MIDDLE_Y = 364;
constexpr int SAVE_NAME_X = 400;
constexpr int SAVE_NAME_Y = 204;
// The middle of the main menu's Settings, under the row of maps.
constexpr int MENU_SETTINGS_MIDDLE_Y = 440;
// The line of the load panel that says there are no saves, and the summed channels and count of its light text's
// pixels (the panel's caption in the same colour shows hundreds above the sum).
constexpr DataSetWindowTest::region_t NO_SAVES_LINE = {60, 260, 580, 290};
constexpr int LIGHT_TEXT_SUM = 500;
constexpr int LIGHT_TEXT_PIXELS = 40;
// The band of the menu's title, above every panel's own caption and the note that the game was saved: what a
// panel draws there lies over the title. Pixels that may differ in it between two pictures of the menu.
constexpr int TITLE_BAND_TOP = 90;
constexpr int TITLE_BAND_BOTTOM = 144;
constexpr int TITLE_BAND_CHANGES = 20;
// A name typed over the offered one, and the file its save is written to.
constexpr const char* TYPED_NAME = "mine";
constexpr const char* TYPED_SAVE_FILE = "mine.save";

// The multiplayer menu's Back and Leave buttons (both 96 wide and 32 high, at the one top row), the middle of
// Leave, and the main menu's Monsters button of the same height and text size.
constexpr int MULTIPLAYER_BACK_LEFT = 220;
constexpr int MULTIPLAYER_LEAVE_LEFT = 324;
constexpr int MULTIPLAYER_BUTTON_TOP = 360;
constexpr int MULTIPLAYER_BUTTON_WIDTH = 96;
constexpr int SMALL_BUTTON_HEIGHT = 32;
constexpr int LEAVE_MIDDLE_X = 372;
constexpr int LEAVE_MIDDLE_Y = 376;
constexpr int MONSTERS_LEFT = 70;
constexpr int MONSTERS_TOP = 370;
constexpr int MONSTERS_WIDTH = 120;
// The loading screen's top left corner, where a cursor of a GUI that never took a pointer's move rests, and the
// summed channels above which a pixel there is a cursor's, not the splash's.
constexpr DataSetWindowTest::region_t LOADING_CORNER = {0, 0, 16, 16};
constexpr int CURSOR_SUM = 260;
// How far (in rows) one button's label may sit higher or lower in it than the other's.
constexpr float LABEL_ROWS_APART = 1.5f;

// Where within a button its label's rows lie: the middle row of the light label pixels inside its frame, less the
// button's own middle row; a large number when the button shows no label.
float LabelOffset(const xPicture_t& picture, int left, int top, int width, int height) {
    int first = -1, last = -1;
    for (int y = top + 2; y < top + height - 2; y++) {
        for (int x = left + 2; x < left + width - 2; x++) {
            const uint8_t* p = picture.At(x, y);
            if (p[0] > 180 && p[1] > 150 && p[2] > 150) {
                first = first < 0 ? y : first;
                last = y;
                break;
            }
        }
    }
    return first < 0 ? 1000.0f : (first + last) / 2.0f - (top + height / 2.0f);
}

class GameProcessMenuWindow : public GameWindowTest {
protected:
    // Both buttons' top edges lit across most of their width.
    static bool ShowsInGameMenu(const xPicture_t& picture) {
        for (const int top : {RESUME_TOP, MAIN_MENU_TOP}) {
            if (!ShowsButtonTop(picture, BUTTON_LEFT, top, BUTTON_RIGHT - BUTTON_LEFT)) {
                return false;
            }
        }
        return true;
    }
    static bool ShowsSavePanel(const xPicture_t& picture) {
        if (ShowsInGameMenu(picture)) {
            return false;
        }
        for (const int left : SAVE_PANEL_BUTTONS) {
            if (!ShowsButtonTop(picture, left, SAVE_PANEL_TOP, SAVE_PANEL_BUTTON_WIDTH)) {
                return false;
            }
        }
        return true;
    }
    static bool ShowsMultiplayerMenu(const xPicture_t& picture) {
        return ShowsButtonTop(picture, MULTIPLAYER_BACK_LEFT, MULTIPLAYER_BUTTON_TOP, MULTIPLAYER_BUTTON_WIDTH) &&
               ShowsButtonTop(picture, MULTIPLAYER_LEAVE_LEFT, MULTIPLAYER_BUTTON_TOP, MULTIPLAYER_BUTTON_WIDTH);
    }
    static bool ShowsGame(const xPicture_t& picture) { return ShowsMap(picture) && !ShowsInGameMenu(picture); }
    // The settings: their Back where the in-game menu has Main Menu, and no Resume above them.
    static bool ShowsSettings(const xPicture_t& picture) {
        return ShowsButtonTop(picture, BUTTON_LEFT, MAIN_MENU_TOP, BUTTON_RIGHT - BUTTON_LEFT) &&
               !ShowsButtonTop(picture, BUTTON_LEFT, RESUME_TOP, BUTTON_RIGHT - BUTTON_LEFT);
    }

    xPicture_t PressEscapeFor(unsigned long window, bool (*test)(const xPicture_t&)) {
        screen.TapKey(window, KEYSYM_ESCAPE, CENTRE_X, CENTRE_Y);
        return WaitForPicture(window, test);
    }
};

TEST_F(GameProcessMenuWindow, EscapeOpensTheInGameMenuItsSaveWritesAndEscapeGoesBack) {
    xPicture_t menu, panel, saved, back, menuAgain, backAgain;
    std::string saveFile;
    const EngineRun run = RunOnDemoMap({}, MAP_LIT_SUM, [&](unsigned long window) {
        menu = PressEscapeFor(window, ShowsInGameMenu);
        if (!ShowsInGameMenu(menu)) {
            ConsoleCommand(window, "quit");
            return;
        }
        PlaceMenuCursor(window, CENTRE_X, SAVE_MIDDLE_Y);
        screen.Click();
        panel = WaitForPicture(window, ShowsSavePanel);
        if (!ShowsSavePanel(panel)) {
            ConsoleCommand(window, "quit");
            return;
        }
        PlaceMenuCursor(window, SAVE_NAMED_X, SAVE_NAMED_Y);
        screen.Click();
        for (int frame = 0; frame < SAVE_FRAMES && saveFile.empty() && WaitForNewFrames(window); frame++) {
            saveFile = engine.FindSaveFile(SAVE_FILE);
        }
        saved = WaitForPicture(window, ShowsInGameMenu);
        screen.TapKey(window, KEYSYM_ESCAPE, SAVE_NAMED_X, SAVE_NAMED_Y);
        back = WaitForPicture(window, ShowsGame);
        menuAgain = PressEscapeFor(window, ShowsInGameMenu);
        backAgain = PressEscapeFor(window, ShowsGame);
        ConsoleCommand(window, "quit");
    });
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    ASSERT_TRUE(ShowsInGameMenu(menu)) << "Esc showed no in-game menu: " << Keep(menu, "menu");
    ASSERT_TRUE(ShowsSavePanel(panel)) << "Save offered no name: " << Keep(panel, "menu-save-panel");
    EXPECT_LE(ChangedPixels(menu, panel, 0, TITLE_BAND_TOP, WINDOW_WIDTH, TITLE_BAND_BOTTOM), TITLE_BAND_CHANGES)
        << "the save panel's caption lies over the title: " << Keep(panel, "menu-save-panel");
    EXPECT_NE(saveFile, "") << "the Save button wrote no save\n" << run.output.substr(0, 20000);
    EXPECT_TRUE(ShowsInGameMenu(saved)) << "the menu is back on its buttons: " << Keep(saved, "menu-saved");
    EXPECT_LE(ChangedPixels(menu, saved, 0, TITLE_BAND_TOP, WINDOW_WIDTH, TITLE_BAND_BOTTOM), TITLE_BAND_CHANGES)
        << "the note that the game was saved lies over the title: " << Keep(saved, "menu-saved");
    EXPECT_TRUE(ShowsGame(back)) << "Esc after the save did not return to the game: " << Keep(back, "menu-back");
    EXPECT_TRUE(ShowsInGameMenu(menuAgain)) << Keep(menuAgain, "menu-again");
    EXPECT_TRUE(ShowsGame(backAgain)) << "Esc in the menu did not return to the game: "
                                      << Keep(backAgain, "menu-back-again");
}

TEST_F(GameProcessMenuWindow, TheSettingsChoicesChangeTheirCvarsAtAClickAndATypedNameNamesTheSave) {
    xPicture_t settings, menuAgain, panel;
    std::string saveFile;
    const EngineRun run = RunOnDemoMap({}, MAP_LIT_SUM, [&](unsigned long window) {
        if (!ShowsInGameMenu(PressEscapeFor(window, ShowsInGameMenu))) {
            ConsoleCommand(window, "quit");
            return;
        }
        ClickAt(window, CENTRE_X, SETTINGS_MIDDLE_Y);
        settings = WaitForPicture(window, ShowsSettings);
        ClickAt(window, CHOICE_MIDDLE_X, ALWAYS_RUN_MIDDLE_Y);
        ClickAt(window, CHOICE_MIDDLE_X, INVERT_MOUSE_MIDDLE_Y);
        ClickAt(window, CENTRE_X, SETTINGS_BACK_MIDDLE_Y);
        menuAgain = WaitForPicture(window, ShowsInGameMenu);
        ClickAt(window, CENTRE_X, SAVE_MIDDLE_Y);
        panel = WaitForPicture(window, ShowsSavePanel);
        ClickAt(window, SAVE_NAME_X, SAVE_NAME_Y);
        for (int i = 0; i < MENU_SAVE_NAME_LENGTH; i++) {
            screen.TapKeyInPlace(KEYSYM_BACKSPACE);
        }
        screen.Type(window, TYPED_NAME, SAVE_NAME_X, SAVE_NAME_Y);
        ClickAt(window, SAVE_NAMED_X, SAVE_NAMED_Y);
        for (int frame = 0; frame < SAVE_FRAMES && saveFile.empty() && WaitForNewFrames(window); frame++) {
            saveFile = engine.FindSaveFile(TYPED_SAVE_FILE);
        }
        ConsoleCommand(window, "in_alwaysRun");
        ConsoleCommand(window, "m_pitch");
        ConsoleCommand(window, "quit");
    });
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    ASSERT_TRUE(ShowsSettings(settings)) << "Settings showed no settings: " << Keep(settings, "menu-settings");
    EXPECT_NE(run.output.find("\"in_alwaysRun\" is:\"1\""), std::string::npos) << "Always run stayed off";
    EXPECT_NE(run.output.find("\"m_pitch\" is:\"-0.022\""), std::string::npos) << "the mouse was not inverted";
    EXPECT_TRUE(ShowsInGameMenu(menuAgain)) << "Back left the settings: " << Keep(menuAgain, "menu-settings-back");
    ASSERT_TRUE(ShowsSavePanel(panel)) << Keep(panel, "menu-save-panel");
    EXPECT_NE(saveFile, "") << "the typed name named no save\n" << run.output.substr(0, 20000);
}

// Before a game the main menu's Settings show the same choices of play, a click changes one, and Esc goes back to
// the menu's buttons without leaving the program.
TEST_F(GameProcessMenuWindow, TheMainMenusSettingsChangeTheirCvarBeforeAGameAndEscapeGoesBackToTheButtons) {
    xPicture_t menu, settings, back;
    const EngineRun run = RunWithUser(Arguments({"+set", "com_wipeSeconds", "0"}), [&](unsigned long window) {
        menu = WaitForPicture(window, ShowsMainMenu);
        if (ShowsMainMenu(menu)) {
            ClickAt(window, CENTRE_X, MENU_SETTINGS_MIDDLE_Y);
            settings = WaitForPicture(window, ShowsSettings);
        }
        if (ShowsSettings(settings)) {
            ClickAt(window, CHOICE_MIDDLE_X, INVERT_MOUSE_MIDDLE_Y);
            screen.TapKey(window, KEYSYM_ESCAPE, CENTRE_X, CENTRE_Y);
            back = WaitForPicture(window, ShowsMainMenu);
            ConsoleCommand(window, "m_pitch");
        }
        ConsoleCommand(window, "quit");
    });
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    ASSERT_TRUE(ShowsMainMenu(menu)) << Keep(menu, "menu-main");
    ASSERT_TRUE(ShowsSettings(settings)) << "Settings showed no settings: " << Keep(settings, "menu-main-settings");
    EXPECT_NE(run.output.find("\"m_pitch\" is:\"-0.022\""), std::string::npos) << "the mouse was not inverted";
    EXPECT_TRUE(ShowsMainMenu(back)) << "Esc did not go back to the buttons: " << Keep(back, "menu-main-back");
}

// Without saves the main menu's Load Game says so in the menus' light text, over its empty list.
TEST_F(GameProcessMenuWindow, WithoutSavesLoadGameSaysSoInLightTextOverItsList) {
    xPicture_t menu, panel;
    const EngineRun run = RunWithUser(Arguments({"+set", "com_wipeSeconds", "0"}), [&](unsigned long window) {
        if (OpenLoadPanel(window, menu, panel)) {
            ConsoleCommand(window, "quit");
        }
    });
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    ASSERT_TRUE(ShowsLoadPanel(panel)) << "Load Game showed no list: " << Keep(panel, "menu-no-saves");
    EXPECT_GE(LitPixels(panel, NO_SAVES_LINE, LIGHT_TEXT_SUM), LIGHT_TEXT_PIXELS)
        << "the line that there are no saves is dim: " << Keep(panel, "menu-no-saves");
}

// A listen server's map loads behind the loading screen, which draws no cursor. On the map Esc opens the
// multiplayer menu, whose buttons hold their labels in their middle as the main menu's buttons of their size do;
// its Leave goes back to the main menu.
TEST_F(GameProcessMenuWindow, TheMultiplayerMenusLabelsSitInItsButtonsAsTheMainMenusDoAndLeaveGoesToTheMainMenu) {
    xPicture_t loading, multiplayer, mainMenu;
    const EngineRun run = RunWithUser(
        Arguments({"+set", "com_wipeSeconds", "0", "+set", "net_ip", "127.0.0.1", "+set", "net_port",
                   std::to_string(servertest::ANY_PORT), "+spawnServer", "arena"}),
        [&](unsigned long window) {
            loading = WaitForPicture(window, ShowsLoadingFrame);
            if (ShowsLoadingFrame(loading) && ShowsMap(WaitForPicture(window, [](const xPicture_t& p) {
                    return ShowsMap(p);
                }))) {
                screen.TapKey(window, KEYSYM_ESCAPE, CENTRE_X, CENTRE_Y);
                multiplayer = WaitForStillPicture(window, ShowsMultiplayerMenu);
                ClickAt(window, LEAVE_MIDDLE_X, LEAVE_MIDDLE_Y);
                mainMenu = WaitForPicture(window, ShowsMainMenu);
            }
            ConsoleCommand(window, "quit");
        });
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    ASSERT_TRUE(ShowsLoadingFrame(loading)) << "no loading screen: " << Keep(loading, "mp-loading");
    EXPECT_EQ(LitPixels(loading, LOADING_CORNER, CURSOR_SUM), 0)
        << "the loading screen draws a cursor: " << Keep(loading, "mp-loading");
    ASSERT_TRUE(ShowsMultiplayerMenu(multiplayer))
        << "Esc showed no multiplayer menu: " << Keep(multiplayer, "mp-menu");
    ASSERT_TRUE(ShowsMainMenu(mainMenu)) << "Leave did not go to the main menu: " << Keep(mainMenu, "mp-left");
    const float mainOffset = LabelOffset(mainMenu, MONSTERS_LEFT, MONSTERS_TOP, MONSTERS_WIDTH, SMALL_BUTTON_HEIGHT);
    ASSERT_LT(mainOffset, SMALL_BUTTON_HEIGHT)
        << "the main menu's button shows no label: " << Keep(mainMenu, "mp-left");
    for (const int left : {MULTIPLAYER_BACK_LEFT, MULTIPLAYER_LEAVE_LEFT}) {
        const float offset =
            LabelOffset(multiplayer, left, MULTIPLAYER_BUTTON_TOP, MULTIPLAYER_BUTTON_WIDTH, SMALL_BUTTON_HEIGHT);
        EXPECT_NEAR(offset, mainOffset, LABEL_ROWS_APART)
            << "the button at " << left << ": " << Keep(multiplayer, "mp-menu");
    }
}

// A save refused because the player is dead waits in a message box for its OK; Ctrl-C there runs the
// normal shutdown. No picture is read: the frames are drawn small.
TEST_F(GameProcessMenuWindow, CtrlCWhileAMessageBoxWaitsEndsTheRunCleanly) {
    const EngineRun run = engine.RunAndSignal(
        Arguments({"+set", "com_wipeSeconds", "0", "+set", "r_screenFraction", "25", "+devmap", "demo", "+wait", "10", "+kill", "+wait", "30", "+echo",
                   "box-opening", "+saveGame", "dead"}),
        "box-opening", SIGINT, 120);
    const std::string tail = processoutput::Tail(run.output);
    ASSERT_FALSE(run.timedOut) << "the signal did not end the message box's wait\n" << tail;
    EXPECT_EQ(run.exitCode, 0) << tail;
    EXPECT_NE(run.output.find("MessageBox: Cannot save - You must be alive"), std::string::npos) << tail;
    EXPECT_NE(run.log.find("Game Shutdown"), std::string::npos) << "no normal shutdown\n" << run.log;
}

}  // namespace
