// The session's GUIs and the loading screen of the built data set: each
// reads without a warning over declared materials and known language
// strings, the main menu's buttons return their words to the session, a
// prompt's entry field hands its text to the session and the loading bar
// follows "map_loading"; both HUDs show the health (its bar in the game's
// colour) and the ammunition, the pickup notices, the spirit power, the
// lighter's heat, the progress bar and the location from the game's state,
// flash a bar on its pulse and show a brief notice at a change of weapon, and
// the chat line takes typed text at once.

#include <cstdio>
#include <string>
#include <vector>

#include "baselib/text/LangDict.h"
#include "sys/events/SysEvent.h"
#include "framework/input/KeyNumbers.h"
#include "renderer/material/Material.h"
#include "tests/data_set/DataSetGuiFixture.h"
#include "tests/data_set/GuiWindows.h"
#include "tests/support/TextPatterns.h"
#include "framework/CVar.h"
#include "framework/CVarSystem.h"
#include "engine/session/SessionGuiNames.h"
#include "ui/ChoiceWindow.h"
#include "ui/ListWindow.h"
#include "ui/UserInterfaceLocal.h"
#include "ui/UserInterfaceManagerLocal.h"
#include "ui/Window.h"

namespace {

const char* const SESSION_GUIS[] = {"guis/mainmenu.gui", "guis/restart.gui",    "guis/gameover.gui",
                                    "guis/msg.gui",      "guis/takeNotes.gui",  "guis/intro.gui",
                                    "guis/subtitles.gui", "guis/save.gui",      "guis/loading/generic.gui"};
// The HUD and the cursor the player definition names.
const char* const PLAYER_GUIS[] = {"guis/hud.gui", "guis/cursor.gui"};

class DataSetGuis : public DataSetGuiTest {
protected:
    void SetUp() override {
        DataSetGuiTest::SetUp();
        // The game module registers the server's player limit, which a choice of the main menu sets, before the
        // menu is read; no module runs here, so the limit is set as a configuration line would set it.
        if (cvarSystem->Find("si_maxPlayers") == nullptr) {
            cvarSystem->SetString("si_maxPlayers", "4");
        }
    }
    // The command text a left click at (x, y) returns.
    static std::string Click(zkUserInterfaceLocal* gui, float x, float y) {
        gui->SetCursor(x, y);
        zkSysEvent press{};
        press.type = SE_KEY;
        press.value = K_MOUSE1;
        press.value2 = 1;
        const char* command = gui->HandleEvent(&press, 100);
        return command != nullptr ? command : "";
    }
    // The command text a click in the middle of the named window returns; "" when there is no such window.
    static std::string ClickButton(zkUserInterfaceLocal* gui, const char* name) {
        const zkWindow* button = gui->GetDesktop()->FindChildByName(name);
        if (button == nullptr) {
            ADD_FAILURE() << "no window " << name;
            return "";
        }
        const zkRectangle& r = button->rect.Value();
        return Click(gui, r.x + r.w / 2, r.y + r.h / 2);
    }
    // Every window below `window` whose background names a material that is
    // missing from the material files.
    static void CollectUndeclaredBackgrounds(const zkWindow* window, std::string& out) {
        const zkMaterial* material = window->backgroundMaterial;
        if (material != nullptr && (material->IsImplicit() || material->GetState() == DS_DEFAULTED)) {
            out += std::string(window->GetName()) + ": " + material->GetName() + "\n";
        }
        for (int i = 0; i < window->GetChildCount(); i++) {
            CollectUndeclaredBackgrounds(window->GetChild(i), out);
        }
    }

    // Whether the window is drawn in the next frame (which evaluates what the last event changed).
    static bool Shows(zkUserInterfaceLocal* gui, const char* name) {
        gui->StateChanged(gui->GetTime());
        return guiwindows::ShownWithItsParents(gui, name);
    }
    // The GUI file's text followed by the text of each file it includes.
    static std::string SourceWithIncludes(const char* path) {
        std::string text = TestHost().fileSystem.Contents(path);
        for (const textpattern::groups_t& include : textpattern::FindAll(text, "#include[ \t]+\"([^\"]+)\"")) {
            text += "\n" + TestHost().fileSystem.Contents(include[1]);
        }
        return text;
    }
    static std::string Text(zkUserInterfaceLocal* gui, const char* name) {
        zkWindow* window = gui->GetDesktop()->FindChildByName(name);
        return window != nullptr ? window->text.GetText() : std::string("no window ") + name;
    }
};

TEST_F(DataSetGuis, EveryGuiReadsWithoutWarningOverDeclaredMaterials) {
    for (const char* path : SESSION_GUIS) {
        TestHost().common.Clear();
        ASSERT_TRUE(HasFile(path)) << path;
        zkUserInterfaceLocal* gui = Load(path);
        ASSERT_NE(gui, nullptr) << path;
        ASSERT_NE(gui->GetDesktop(), nullptr) << path;
        EXPECT_EQ(std::string(gui->GetDesktop()->text.GetText()).find("Invalid GUI"), std::string::npos) << path;
        EXPECT_EQ(Warnings(), "") << path;
        std::string undeclared;
        CollectUndeclaredBackgrounds(gui->GetDesktop(), undeclared);
        EXPECT_EQ(undeclared, "") << path;
    }
}

TEST_F(DataSetGuis, ThePlayersGuisReadWithoutWarningAndShowTheGamesState) {
    for (const char* path : PLAYER_GUIS) {
        TestHost().common.Clear();
        ASSERT_TRUE(HasFile(path)) << path;
        zkUserInterfaceLocal* gui = Load(path);
        ASSERT_NE(gui, nullptr) << path;
        ASSERT_NE(gui->GetDesktop(), nullptr) << path;
        EXPECT_EQ(std::string(gui->GetDesktop()->text.GetText()).find("Invalid GUI"), std::string::npos) << path;
        EXPECT_EQ(Warnings(), "") << path;
        EXPECT_NE(TestHost().fileSystem.Contents(path).find("gui::"), std::string::npos) << path << " reads no state";
    }
}

TEST_F(DataSetGuis, EveryLanguageStringAGuiShowsIsInTheEnglishTable) {
    const std::string table = TestHost().fileSystem.Contents("strings/english.lang");
    int found = 0;
    for (const char* path : SESSION_GUIS) {
        for (const textpattern::groups_t& id : textpattern::FindAll(SourceWithIncludes(path), "#str_[0-9]+")) {
            found++;
            EXPECT_NE(table.find("\"" + id[0] + "\""), std::string::npos) << path << " shows " << id[0];
        }
    }
    EXPECT_GT(found, 0);
}

// A setting of the menus as a player meets it: each step of a choice stores
// the value it shows (the value list's text, or the index where it has none)
// into its cvar, and a menu opened again over that cvar shows the same entry.
TEST_F(DataSetGuis, EverySettingStoresTheValueItShowsAndShowsItAgain) {
    int settings = 0;
    for (const char* path : SESSION_GUIS) {
        const std::string text = SourceWithIncludes(path);
        zkUserInterfaceLocal* gui = Load(path);
        ASSERT_NE(gui, nullptr) << path;
        for (const textpattern::groups_t& def :
             textpattern::FindAll(text, "choiceDef[ \t]+([A-Za-z0-9_]+)[^}]*cvar[ \t]+\"([^\"]+)\"")) {
            settings++;
            auto* choice = dynamic_cast<zkChoiceWindow*>(gui->GetDesktop()->FindChildByName(def[1].c_str()));
            ASSERT_NE(choice, nullptr) << path << " " << def[1];
            zkCVar* cvar = cvarSystem->Find(def[2].c_str());
            ASSERT_NE(cvar, nullptr) << def[1] << " sets " << def[2] << ", which the engine does not have";
            ASSERT_GT(choice->Choices().Num(), 1) << def[1];
            for (int step = 0; step < choice->Choices().Num(); step++) {
                zkSysEvent right{};
                right.type = SE_KEY;
                right.value = K_RIGHTARROW;
                right.value2 = 1;
                choice->HandleEvent(&right, nullptr);
                // A choice that waits for its group's write (the video's Apply) gets it.
                if (std::string(choice->LookupWinVar("liveUpdate", false, nullptr)->GetText()) == "0") {
                    choice->RunNamedEvent(
                        (std::string("cvar write ") + choice->LookupWinVar("updateGroup", false, nullptr)->GetText())
                            .c_str());
                }
                const int shown = choice->CurrentIndex();
                const std::string expected = choice->Values().Num() > 0 ? choice->Values()[shown].c_str()
                                                                        : std::to_string(shown);
                EXPECT_EQ(std::string(cvar->GetString()), expected) << def[1] << " shows entry " << shown;
                zkStr commands;
                choice->Activate(true, commands);
                EXPECT_EQ(choice->CurrentIndex(), shown) << def[1] << " read back from " << def[2];
            }
        }
    }
    EXPECT_GT(settings, 0) << "no setting found in the session GUIs";
}

TEST_F(DataSetGuis, MainMenuButtonsReturnTheirWordsToTheSession) {
    zkUserInterfaceLocal* menu = Load("guis/mainmenu.gui");
    ASSERT_NE(menu, nullptr);
    EXPECT_NE(menu->GetDesktop()->GetFlags() & WINFLAG_MENUGUI, 0u);
    const zkWindow* title = menu->GetDesktop()->FindChildByName("Title");
    ASSERT_NE(title, nullptr);
    EXPECT_STREQ(const_cast<zkWindow*>(title)->text.GetText(), "VANTREL") << "read through the language table";
    const struct {
        const char* button;
        const char* words;
    } cases[] = {{"NewGame", "startGame demo"},
                 {"Quit", "quit"},
                 {"MonstersMap", "startGame monsters"},
                 {"WorldMap", "startGame world"},
                 {"ConsolesMap", "startGame consoles"},
                 {"ArenaMap", "startGame arena"}};
    for (const auto& c : cases) {
        const zkWindow* button = menu->GetDesktop()->FindChildByName(c.button);
        ASSERT_NE(button, nullptr) << c.button;
        const zkRectangle& r = button->rect.Value();
        const std::string command = Click(menu, r.x + r.w / 2, r.y + r.h / 2);
        EXPECT_NE(command.find(c.words), std::string::npos) << c.button << ": " << command;
        EXPECT_NE(command.find("play menu_click"), std::string::npos) << c.button << ": " << command;
        EXPECT_GT(r.y, title->rect.Value().y + title->rect.Value().h - 1) << c.button << " sits below the title";
    }
    EXPECT_EQ(Click(menu, 5.0f, 5.0f), "") << "the backdrop sends nothing";
}

// During a game the session marks the menu "inGame": Esc opens it as the in-game menu, whose buttons
// resume, save, load, open the settings, leave for the main menu or quit, and Esc goes back to the game.
TEST_F(DataSetGuis, TheInGameMenuOffersItsWordsAndEscapeResumes) {
    zkUserInterfaceLocal* menu = Load("guis/mainmenu.gui");
    ASSERT_NE(menu, nullptr);
    menu->SetStateString("inGame", "1");
    menu->StateChanged(100);
    const struct {
        const char* button;
        const char* words;
    } cases[] = {{"Resume", "close"}, {"MainMenu", "exec disconnect"}, {"InGameQuit", "quit"}};
    for (const auto& c : cases) {
        const std::string command = ClickButton(menu, c.button);
        EXPECT_NE(command.find(c.words), std::string::npos) << c.button << ": " << command;
    }
    // Save and Load open their panels; the words come from the panels' own buttons.
    for (const char* button : {"Save", "Load"}) {
        const std::string command = ClickButton(menu, button);
        EXPECT_EQ(command.find("saveGame"), std::string::npos) << button << ": " << command;
        EXPECT_EQ(command.find("loadGame"), std::string::npos) << button << ": " << command;
    }
    EXPECT_STREQ(menu->GetStateString("savesPanel"), "1") << "Load opened the saved games";
    menu->SetStateString("savesPanel", "0");
    menu->StateChanged(150);
    ClickButton(menu, "Settings");
    EXPECT_STREQ(menu->GetStateString("settings"), "1");
    zkSysEvent escape{};
    escape.type = SE_KEY;
    escape.value = K_ESCAPE;
    escape.value2 = 1;
    const char* answer = menu->HandleEvent(&escape, 200);
    std::string command = answer != nullptr ? answer : "";
    if (command.empty()) {
        const zkSysEvent none{};
        answer = menu->HandleEvent(&none, 210);
        command = answer != nullptr ? answer : "";
    }
    EXPECT_NE(command.find("close"), std::string::npos) << command;
    EXPECT_STREQ(menu->GetStateString("settings"), "0") << "the menu opens on its buttons again";
    menu->SetStateString("inGame", "0");
    menu->StateChanged(300);
    EXPECT_NE(ClickButton(menu, "NewGame").find("startGame demo"), std::string::npos)
        << "out of a game the menu starts one";
}

// The saved games as the session hands them to the menu: rows "title<TAB>date<TAB>time", newest first,
// no row selected; a row's details come back after "updateSaveGameInfo".
class DataSetSaveMenus : public DataSetGuis {
protected:
    static constexpr int ROW_HEIGHT = 24;

    zkUserInterfaceLocal* MenuWithSaves(const char* inGame) {
        zkUserInterfaceLocal* menu = Load(sessionGui::MAIN_MENU);
        if (menu == nullptr) {
            return nullptr;
        }
        menu->SetStateString(sessionGui::IN_GAME, inGame);
        const char* rows[] = {"Old save\t12/29/2026\t16:00:05", "Autosave demo\t12/28/2026\t09:30:00"};
        for (int i = 0; i < 2; i++) {
            menu->SetStateString(Row(i).c_str(), rows[i]);
        }
        menu->SetStateString(sessionGui::SAVE_SELECTION, "-1");
        menu->StateChanged(100);
        return menu;
    }
    // Clicks as a player makes them, each after a frame has drawn what the one before changed.
    static std::string ClickButton(zkUserInterfaceLocal* gui, const char* name) {
        gui->StateChanged(gui->GetTime());
        return DataSetGuis::ClickButton(gui, name);
    }
    static std::string Row(int i) {
        char name[64];
        std::snprintf(name, sizeof(name), sessionGui::SAVE_ITEM_FORMAT, i);
        return name;
    }
    // The command text of a click on row `row` of the named list, at the GUI time given; the second
    // click of a double click comes without a state change between (which would forget the first).
    static std::string ClickRow(zkUserInterfaceLocal* gui, const char* list, int row, int time = 100,
                                bool afterFrame = true) {
        const zkWindow* window = gui->GetDesktop()->FindChildByName(list);
        if (window == nullptr) {
            ADD_FAILURE() << "no list " << list;
            return "";
        }
        if (afterFrame) {
            gui->StateChanged(gui->GetTime());
        }
        const zkRectangle& r = window->rect.Value();
        gui->SetCursor(r.x + 20, r.y + 3 + row * ROW_HEIGHT + ROW_HEIGHT / 2);
        zkSysEvent press{};
        press.type = SE_KEY;
        press.value = K_MOUSE1;
        press.value2 = 1;
        const char* command = gui->HandleEvent(&press, time);
        return command != nullptr ? command : "";
    }
    static void Named(zkUserInterfaceLocal* gui, const char* event, int time) {
        gui->HandleNamedEvent(event);
        gui->StateChanged(time);
    }
};

TEST_F(DataSetSaveMenus, TheMainMenusLoadListShowsTheSavesNameMapAndTimeAndItsButtonsReturnTheSessionsWords) {
    zkUserInterfaceLocal* menu = MenuWithSaves("0");
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(Shows(menu, "LoadList")) << "the buttons come first";
    EXPECT_NE(ClickButton(menu, "LoadGame").find("play menu_click"), std::string::npos);
    ASSERT_TRUE(Shows(menu, "LoadList"));
    EXPECT_FALSE(Shows(menu, "NewGame")) << "the list stands in place of the buttons";
    auto* list = dynamic_cast<zkListWindow*>(menu->GetDesktop()->FindChildByName("LoadList"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->RowCount(), 2);
    EXPECT_EQ(list->Columns().Num(), 3) << "name, date and time each in a column of their own";
    EXPECT_FALSE(Shows(menu, "NoSaves"));
    for (const char* needsRow : {"LoadSelected", "DeleteSelected", "LoadMap"}) {
        EXPECT_FALSE(Shows(menu, needsRow)) << needsRow << " before a row is chosen";
    }

    const std::string info = ClickRow(menu, "LoadList", 1);
    EXPECT_NE(info.find("updateSaveGameInfo"), std::string::npos) << info;
    EXPECT_STREQ(menu->GetStateString(sessionGui::SAVE_SELECTION), "1");
    menu->SetStateString(sessionGui::SAVE_NAME, "Autosave demo");
    menu->SetStateString(sessionGui::SAVE_DESCRIPTION, "Demo");
    menu->StateChanged(200);
    EXPECT_TRUE(Shows(menu, "LoadMap"));
    EXPECT_EQ(Text(menu, "LoadMap"), "Demo") << "the chosen save's map";
    const std::string load = ClickButton(menu, "LoadSelected");
    EXPECT_NE(load.find("loadGame"), std::string::npos) << load;

    // Delete asks first; No keeps the save, Yes deletes it.
    EXPECT_EQ(ClickButton(menu, "DeleteSelected").find("deleteGame"), std::string::npos);
    ASSERT_TRUE(Shows(menu, "DeleteYes"));
    EXPECT_EQ(Text(menu, "DeleteName"), "Autosave demo");
    EXPECT_EQ(ClickButton(menu, "DeleteNo").find("deleteGame"), std::string::npos);
    EXPECT_TRUE(Shows(menu, "LoadList")) << "No goes back to the list";
    ClickButton(menu, "DeleteSelected");
    const std::string removal = ClickButton(menu, "DeleteYes");
    EXPECT_NE(removal.find("deleteGame"), std::string::npos) << removal;
    EXPECT_TRUE(Shows(menu, "LoadList"));

    // A double click on a row loads it.
    ClickRow(menu, "LoadList", 0, 1000);
    const std::string twice = ClickRow(menu, "LoadList", 0, 1100, false);
    EXPECT_NE(twice.find("loadGame"), std::string::npos) << twice;
    EXPECT_STREQ(menu->GetStateString(sessionGui::SAVE_SELECTION), "0");

    ClickButton(menu, "LoadBack");
    EXPECT_TRUE(Shows(menu, "NewGame"));
    ClickButton(menu, "LoadGame");
    zkSysEvent escape{};
    escape.type = SE_KEY;
    escape.value = K_ESCAPE;
    escape.value2 = 1;
    const char* answer = menu->HandleEvent(&escape, 1300);
    EXPECT_EQ(std::string(answer != nullptr ? answer : "").find("close"), std::string::npos);
    EXPECT_TRUE(Shows(menu, "NewGame")) << "Esc closes the list, not the menu";
}

TEST_F(DataSetSaveMenus, WithoutSavesTheListSaysSo) {
    zkUserInterfaceLocal* menu = Load(sessionGui::MAIN_MENU);
    ASSERT_NE(menu, nullptr);
    menu->SetStateString(sessionGui::IN_GAME, "0");
    menu->StateChanged(100);
    ClickButton(menu, "LoadGame");
    EXPECT_TRUE(Shows(menu, "NoSaves"));
    EXPECT_EQ(Text(menu, "NoSaves"), "No saved games");
}

// In a game: Save offers a name ("Menu save" to begin with, or the title of a save chosen in the list);
// the session's answer that the name is in use brings a question, and only Yes saves over it.
TEST_F(DataSetSaveMenus, TheInGameSaveAsksBeforeSavingOverAnExistingSaveAndRefusesAnAutosavesName) {
    zkUserInterfaceLocal* menu = MenuWithSaves("1");
    ASSERT_NE(menu, nullptr);
    ClickButton(menu, "Save");
    ASSERT_TRUE(Shows(menu, "SaveName"));
    EXPECT_FALSE(Shows(menu, "Resume"));
    EXPECT_STREQ(menu->GetStateString(sessionGui::SAVE_NAME), "Menu save");
    EXPECT_NE(ClickRow(menu, "SaveList", 0).find("updateSaveGameInfo"), std::string::npos)
        << "a row asks the session for its title";

    const std::string first = ClickButton(menu, "SaveNamed");
    EXPECT_NE(first.find("saveGame"), std::string::npos) << first;
    EXPECT_EQ(first.find("saveGame 1"), std::string::npos) << "the first try never forces: " << first;
    EXPECT_TRUE(Shows(menu, "Resume")) << "a new name is saved and the menu is back on its buttons";
    EXPECT_TRUE(Shows(menu, "Saved"));

    Named(menu, sessionGui::EVENT_SAVE_OVERWRITE, 200);
    ASSERT_TRUE(Shows(menu, "OverwriteYes"));
    EXPECT_FALSE(Shows(menu, "Saved")) << "nothing was saved yet";
    EXPECT_EQ(Text(menu, "OverwriteName"), "Menu save");
    EXPECT_EQ(ClickButton(menu, "OverwriteNo").find("saveGame"), std::string::npos);
    EXPECT_TRUE(Shows(menu, "SaveName")) << "No goes back to the name";
    ClickButton(menu, "SaveNamed");
    Named(menu, sessionGui::EVENT_SAVE_OVERWRITE, 300);
    const std::string forced = ClickButton(menu, "OverwriteYes");
    EXPECT_NE(forced.find("saveGame 1"), std::string::npos) << forced;
    EXPECT_TRUE(Shows(menu, "Resume"));

    ClickButton(menu, "Save");
    ClickButton(menu, "SaveNamed");
    Named(menu, sessionGui::EVENT_AUTOSAVE_OVERWRITE, 400);
    ASSERT_TRUE(Shows(menu, "AutosaveOk"));
    EXPECT_EQ(ClickButton(menu, "AutosaveOk").find("saveGame"), std::string::npos);
    EXPECT_TRUE(Shows(menu, "SaveName"));

    // The in-game Load opens the same list of saves.
    ClickButton(menu, "SaveBack");
    ClickButton(menu, "Load");
    EXPECT_TRUE(Shows(menu, "LoadList"));
    auto* list = dynamic_cast<zkListWindow*>(menu->GetDesktop()->FindChildByName("LoadList"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->RowCount(), 2);
}

// Every window drawn on one of the menu's screens, but the screen-wide panels that hold them.
void CollectShownWindows(zkWindow* window, std::vector<zkWindow*>& out) {
    if (!window->visible) {
        return;
    }
    const zkRectangle& r = window->rect.Value();
    if (r.w < 640 || r.h < 480) {
        out.push_back(window);
    }
    for (int i = 0; i < window->GetChildCount(); i++) {
        CollectShownWindows(window->GetChild(i), out);
    }
}

// A window's rectangle on the screen: each one is placed within its parent.
zkRectangle OnScreen(const zkWindow* window) {
    zkRectangle r = const_cast<zkWindow*>(window)->rect.Value();
    for (const zkWindow* w = window->GetParent(); w != nullptr; w = w->GetParent()) {
        r.x += const_cast<zkWindow*>(w)->rect.Value().x;
        r.y += const_cast<zkWindow*>(w)->rect.Value().y;
    }
    return r;
}

bool Contains(const zkWindow* outer, const zkWindow* inner) {
    for (const zkWindow* w = inner; w != nullptr; w = w->GetParent()) {
        if (w == outer) {
            return true;
        }
    }
    return false;
}

// No two of the windows the menu shows, as its state stands, lie over each other (a window over one it holds aside);
// the screen is named in a failure. Returns how many windows it shows.
size_t ExpectNoWindowsOverlap(zkUserInterfaceLocal* menu, const std::string& screen) {
    std::vector<zkWindow*> windows;
    CollectShownWindows(menu->GetDesktop(), windows);
    for (size_t i = 0; i < windows.size(); i++) {
        for (size_t j = i + 1; j < windows.size(); j++) {
            if (Contains(windows[i], windows[j]) || Contains(windows[j], windows[i])) {
                continue;
            }
            const zkRectangle a = OnScreen(windows[i]);
            const zkRectangle b = OnScreen(windows[j]);
            const bool apart = a.x + a.w <= b.x || b.x + b.w <= a.x || a.y + a.h <= b.y || b.y + b.h <= a.y;
            EXPECT_TRUE(apart) << windows[i]->GetName() << " and " << windows[j]->GetName() << " on the screen "
                               << screen;
        }
    }
    return windows.size();
}

// Each screen of the menu, with saves to list and one chosen, in and out of a game: no text or control lies
// over another, so every caption, label and button reads on its own.
TEST_F(DataSetSaveMenus, NoTwoWindowsOfAMenuScreenLieOverEachOther) {
    struct screen_t {
        const char* inGame;
        const char* settings;
        const char* savesPanel;
        const char* saved;
        const char* settingsPage;
    };
    const screen_t screens[] = {{"0", "0", "0", "0", "0"}, {"0", "1", "0", "0", "0"}, {"1", "0", "0", "1", "0"},
                                {"1", "1", "0", "0", "0"}, {"0", "0", "1", "0", "0"}, {"1", "0", "2", "0", "0"},
                                {"1", "0", "3", "0", "0"}, {"0", "0", "4", "0", "0"}, {"1", "0", "5", "0", "0"},
                                {"0", "1", "0", "0", "1"}, {"1", "1", "0", "0", "2"}, {"0", "1", "0", "0", "3"},
                                {"1", "1", "0", "0", "4"}};
    for (const screen_t& shown : screens) {
        zkUserInterfaceLocal* menu = MenuWithSaves(shown.inGame);
        ASSERT_NE(menu, nullptr);
        menu->SetStateString("settings", shown.settings);
        menu->SetStateString("savesPanel", shown.savesPanel);
        menu->SetStateString("saved", shown.saved);
        menu->SetStateString("settingsPage", shown.settingsPage);
        menu->SetStateString(sessionGui::SAVE_SELECTION, "0");
        menu->StateChanged(menu->GetTime());
        ExpectNoWindowsOverlap(menu, std::string(shown.inGame) + shown.settings + shown.savesPanel + shown.saved +
                                         shown.settingsPage);
    }
}

// The multiplayer screens and the credits, as the session fills and answers them: each screen stands in place of
// the buttons, its buttons and rows return the session's words, and its choices write what the session reads.
class DataSetMultiplayerMenus : public DataSetSaveMenus {
protected:
    static constexpr int FRAME_MSEC = 16;

    void TearDown() override {
        for (zkListGUI* list : lists) {
            list->Shutdown();
            uiManagerLocal.FreeListGUI(list);
        }
        DataSetSaveMenus::TearDown();
    }
    zkUserInterfaceLocal* MainMenu() {
        zkUserInterfaceLocal* menu = Load(sessionGui::MAIN_MENU);
        if (menu != nullptr) {
            menu->SetStateString(sessionGui::IN_GAME, "0");
            menu->SetStateString(sessionGui::SERVER_SELECTION, "-1");
            menu->StateChanged(100);
        }
        return menu;
    }
    // Clicks as a player makes them, each after a frame has drawn what the one before changed (a choice shows its
    // state's entry once drawn).
    static std::string ClickButton(zkUserInterfaceLocal* gui, const char* name) {
        gui->Redraw(gui->GetTime() + FRAME_MSEC);
        return DataSetSaveMenus::ClickButton(gui, name);
    }
    // A list of the menu as the session fills it: rows with identifiers of its own choosing.
    zkListGUI* SessionList(zkUserInterfaceLocal* menu, const char* name,
                           const std::vector<std::pair<int, std::string>>& rows) {
        zkListGUI* list = uiManagerLocal.AllocListGUI();
        lists.push_back(list);
        list->Config(menu, name);
        for (const auto& [id, text] : rows) {
            list->Add(id, text.c_str());
        }
        menu->StateChanged(menu->GetTime());
        return list;
    }
    static zkChoiceWindow* Choice(zkUserInterfaceLocal* menu, const char* name) {
        auto* choice = dynamic_cast<zkChoiceWindow*>(menu->GetDesktop()->FindChildByName(name));
        EXPECT_NE(choice, nullptr) << name;
        return choice;
    }
    static void Escape(zkUserInterfaceLocal* menu, int time) {
        zkSysEvent escape{};
        escape.type = SE_KEY;
        escape.value = K_ESCAPE;
        escape.value2 = 1;
        menu->HandleEvent(&escape, time);
    }

    std::vector<zkListGUI*> lists;
};

TEST_F(DataSetMultiplayerMenus, CreateServerOffersTheSessionsMapsItsChoicesAndStartsTheServer) {
    zkUserInterfaceLocal* menu = MainMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_NE(ClickButton(menu, "Multiplayer").find("play menu_click"), std::string::npos);
    ASSERT_TRUE(Shows(menu, "CreateServer"));
    EXPECT_FALSE(Shows(menu, "NewGame")) << "the multiplayer screen stands in place of the buttons";
    EXPECT_EQ(Text(menu, "MultiplayerCaption"), "Multiplayer");

    const std::string scan = ClickButton(menu, "CreateServer");
    EXPECT_NE(scan.find("MAPScan"), std::string::npos) << "the map list is filled on opening: " << scan;
    ASSERT_TRUE(Shows(menu, "MapList"));
    EXPECT_FALSE(Shows(menu, "CreateServer"));
    // The session's map list: its rows are keyed by the maps' declaration numbers.
    constexpr int ARENA_DECL = 4;
    constexpr int OTHER_DECL = 7;
    zkListGUI* maps = SessionList(menu, sessionGui::MAP_LIST, {{ARENA_DECL, "Arena"}, {OTHER_DECL, "Other"}});
    maps->SetSelection(0);
    auto* list = dynamic_cast<zkListWindow*>(menu->GetDesktop()->FindChildByName("MapList"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->RowCount(), 2);
    const std::string click = ClickRow(menu, "MapList", 1);
    EXPECT_NE(click.find("click_mapList"), std::string::npos) << click;
    EXPECT_EQ(maps->GetSelection(nullptr, 0), OTHER_DECL) << "the clicked row names its map to the session";

    // A LAN server to begin with; each click steps a choice and writes the state the session reads.
    zkChoiceWindow* reach = Choice(menu, "ServerType");
    zkChoiceWindow* dedicated = Choice(menu, "Dedicated");
    zkChoiceWindow* players = Choice(menu, "MaxPlayers");
    ASSERT_TRUE(reach != nullptr && dedicated != nullptr && players != nullptr);
    EXPECT_STREQ(menu->GetStateString(sessionGui::SERVER_TYPE), "1");
    menu->Redraw(menu->GetTime() + FRAME_MSEC);
    EXPECT_EQ(reach->CurrentIndex(), 1) << "the choice shows the LAN server it was opened with";
    EXPECT_STREQ(menu->GetStateString(sessionGui::DEDICATED), "0");
    ClickButton(menu, "Dedicated");
    EXPECT_STREQ(menu->GetStateString(sessionGui::DEDICATED), "1");
    ClickButton(menu, "ServerType");
    EXPECT_STREQ(menu->GetStateString(sessionGui::SERVER_TYPE), "0") << "the internet server";
    const std::string limitBefore = cvarSystem->GetString("si_maxPlayers");
    ClickButton(menu, "MaxPlayers");
    const int shown = players->CurrentIndex();
    EXPECT_EQ(std::string(cvarSystem->GetString("si_maxPlayers")), players->Values()[shown].c_str());
    EXPECT_NE(std::string(cvarSystem->GetString("si_maxPlayers")), limitBefore);

    const std::string start = ClickButton(menu, "StartServer");
    EXPECT_NE(start.find("startMultiplayer"), std::string::npos) << start;
    ClickButton(menu, "CreateBack");
    EXPECT_TRUE(Shows(menu, "CreateServer")) << "Back goes to the multiplayer screen";
    ClickButton(menu, "MultiplayerBack");
    EXPECT_TRUE(Shows(menu, "NewGame"));
    ClickButton(menu, "Multiplayer");
    ClickButton(menu, "CreateServer");
    Escape(menu, 2000);
    EXPECT_TRUE(Shows(menu, "NewGame")) << "Esc goes back to the buttons";
}

TEST_F(DataSetMultiplayerMenus, TheLanServersScanSortAndJoinTheClickedServer) {
    zkUserInterfaceLocal* menu = MainMenu();
    ASSERT_NE(menu, nullptr);
    ClickButton(menu, "Multiplayer");
    const std::string scan = ClickButton(menu, "JoinLanServer");
    EXPECT_NE(scan.find("UpdateServers"), std::string::npos) << scan;
    EXPECT_STREQ(menu->GetStateString(sessionGui::LAN_SET), "1") << "the scan is a LAN scan";
    ASSERT_TRUE(Shows(menu, "ServerList"));
    SessionList(menu, sessionGui::SERVER_LIST, {});
    EXPECT_TRUE(Shows(menu, "NoServers"));
    EXPECT_EQ(Text(menu, "NoServers"), "No servers found");
    EXPECT_FALSE(Shows(menu, "JoinServer")) << "nothing to join";

    // The rows as the server list writes them: name, players, game type, map, ping; each server's number.
    zkListGUI* servers = SessionList(menu, sessionGui::SERVER_LIST,
                                     {{0, "Alpha\t1/8\tDeathmatch\tArena\t12"}, {1, "Beta\t0/4\tTeam DM\tArena\t30"}});
    auto* list = dynamic_cast<zkListWindow*>(menu->GetDesktop()->FindChildByName("ServerList"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->RowCount(), 2);
    EXPECT_EQ(list->Columns().Num(), 5) << "a column for each part of a row";
    EXPECT_FALSE(Shows(menu, "NoServers"));
    const std::string details = ClickRow(menu, "ServerList", 1);
    EXPECT_NE(details.find("serverList"), std::string::npos) << details;
    EXPECT_EQ(servers->GetSelection(nullptr, 0), 1);
    EXPECT_STREQ(menu->GetStateString(sessionGui::BROWSER_SELECTED_ID), "1") << "the server LANConnect joins";
    ASSERT_TRUE(Shows(menu, "JoinServer"));
    const std::string join = ClickButton(menu, "JoinServer");
    EXPECT_LT(join.find("serverList"), join.find("LANConnect")) << "the selection is read before the join: " << join;
    ClickRow(menu, "ServerList", 0, 3000);
    const std::string twice = ClickRow(menu, "ServerList", 0, 3100, false);
    EXPECT_NE(twice.find("LANConnect"), std::string::npos) << "a double click joins: " << twice;

    // Each column head sorts by its column.
    const struct {
        const char* head;
        const char* word;
        int column;
    } heads[] = {{"SortByName", "sortServerName", 0},
                 {"SortByPlayers", "sortPlayers", 1},
                 {"SortByType", "sortGameType", 2},
                 {"SortByMap", "sortMap", 3},
                 {"SortByPing", "sortPing", 4}};
    const zkRectangle& listRect = list->rect.Value();
    for (const auto& h : heads) {
        EXPECT_NE(ClickButton(menu, h.head).find(h.word), std::string::npos) << h.head;
        const zkWindow* head = menu->GetDesktop()->FindChildByName(h.head);
        ASSERT_NE(head, nullptr);
        EXPECT_NEAR(head->rect.Value().x, listRect.x + list->Columns()[h.column].x, 1.0f)
            << h.head << " stands over its column";
    }
    const std::string refresh = ClickButton(menu, "RefreshServers");
    EXPECT_NE(refresh.find("RefreshServers"), std::string::npos) << refresh;
    ClickButton(menu, "LanBack");
    EXPECT_TRUE(Shows(menu, "JoinLanServer"));
}

TEST_F(DataSetMultiplayerMenus, AnAddressTypedIsTheOneConnectJoins) {
    zkUserInterfaceLocal* menu = MainMenu();
    ASSERT_NE(menu, nullptr);
    menu->SetStateString(sessionGui::INTERNET_ADDRESS, "left over");
    ClickButton(menu, "Multiplayer");
    ClickButton(menu, "ConnectToAddress");
    ASSERT_TRUE(Shows(menu, "Address"));
    EXPECT_STREQ(menu->GetStateString(sessionGui::INTERNET_ADDRESS), "") << "the field opens empty";
    ClickButton(menu, "Address");
    for (const char c : std::string("10.0.0.5:28004")) {
        zkSysEvent typed{};
        typed.type = SE_CHAR;
        typed.value = c;
        menu->HandleEvent(&typed, 200);
    }
    EXPECT_STREQ(menu->GetStateString(sessionGui::INTERNET_ADDRESS), "10.0.0.5:28004");
    zkSysEvent enter{};
    enter.type = SE_KEY;
    enter.value = K_ENTER;
    enter.value2 = 1;
    const char* entered = menu->HandleEvent(&enter, 300);
    EXPECT_NE(std::string(entered != nullptr ? entered : "").find("inetConnect"), std::string::npos);
    EXPECT_NE(ClickButton(menu, "ConnectAddress").find("inetConnect"), std::string::npos);
    ClickButton(menu, "AddressBack");
    EXPECT_TRUE(Shows(menu, "ConnectToAddress"));
}

// The credits: opening them enables every credit line; the roll carries them up, and each line starts its
// fly-in when it has come up to y 350, in order; the roll starts over, and opening the credits again replays them.
TEST_F(DataSetMultiplayerMenus, TheCreditsRollUpAndEachLineFliesInAsItComesUp) {
    zkUserInterfaceLocal* menu = MainMenu();
    ASSERT_NE(menu, nullptr);
    std::vector<zkWindow*> lines;
    for (int i = 1; zkWindow* line = menu->GetDesktop()->FindChildByName(("CreditLine" + std::to_string(i)).c_str());
         i++) {
        lines.push_back(line);
    }
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(std::string(lines[0]->text.GetText()), "VANTREL");
    menu->Redraw(1000);
    EXPECT_FALSE(lines[0]->creditsEnabled) << "before the credits open";
    menu->SetTime(1000);
    ClickButton(menu, "Credits");
    ASSERT_TRUE(Shows(menu, "CreditsBack"));
    EXPECT_FALSE(Shows(menu, "NewGame"));
    int frame = 1016;
    menu->Redraw(frame);
    for (const zkWindow* line : lines) {
        EXPECT_TRUE(line->creditsEnabled) << line->GetName();
    }
    EXPECT_GE(lines[0]->trailStartTime, 1000) << "the first line comes in at once";
    EXPECT_LT(lines[1]->trailStartTime, 0) << "the second line is still below";
    // Frame by frame: each line starts when it reaches y 350 and after the one above it.
    std::vector<int> started(lines.size(), -1);
    std::vector<float> startY(lines.size(), 0.0f);
    const zkWindow* roll = menu->GetDesktop()->FindChildByName("CreditsRoll");
    ASSERT_NE(roll, nullptr);
    const float rollStart = roll->rect.Value().y;
    for (frame += 16; frame < 60000 && started.back() < 0; frame += 16) {
        menu->Redraw(frame);
        for (size_t i = 0; i < lines.size(); i++) {
            if (started[i] < 0 && lines[i]->trailStartTime >= 0) {
                started[i] = lines[i]->trailStartTime;
                startY[i] = lines[i]->actualY;
            }
        }
    }
    for (size_t i = 1; i < lines.size(); i++) {
        ASSERT_GE(started[i], 0) << lines[i]->GetName() << " never flew in";
        EXPECT_GT(started[i], started[i - 1]) << lines[i]->GetName();
        EXPECT_LE(startY[i], 350.0f) << lines[i]->GetName();
        EXPECT_GT(startY[i], 330.0f) << lines[i]->GetName() << " started late";
    }
    EXPECT_LT(roll->rect.Value().y, rollStart) << "the roll moved up";
    // The roll starts over at its end and the lines fly in again.
    const int firstPass = started[0];
    for (frame += 16; frame < 120000 && lines[0]->trailStartTime <= firstPass + 16; frame += 16) {
        menu->Redraw(frame);
    }
    EXPECT_GT(lines[0]->trailStartTime, firstPass + 16) << "the credits never started over";

    ClickButton(menu, "CreditsBack");
    menu->Redraw(frame + 16);
    EXPECT_TRUE(Shows(menu, "NewGame"));
    EXPECT_FALSE(lines[0]->creditsEnabled) << "Back disables the credits";
    EXPECT_EQ(Warnings(), "");
}

// Each multiplayer screen: no text or control lies over another. (The credit lines pass under the edges of the
// roll's window, which clips them, by design.)
TEST_F(DataSetMultiplayerMenus, NoTwoWindowsOfAMultiplayerScreenLieOverEachOther) {
    zkUserInterfaceLocal* menu = MainMenu();
    ASSERT_NE(menu, nullptr);
    SessionList(menu, sessionGui::SERVER_LIST, {{0, "Alpha\t1/8\tDeathmatch\tArena\t12"}});
    menu->SetStateString("serverList_sel_0", "0");
    for (const char* screen : {"10", "11", "12", "13"}) {
        menu->SetStateString("savesPanel", screen);
        menu->StateChanged(menu->GetTime());
        EXPECT_GT(ExpectNoWindowsOverlap(menu, screen), 3u) << "the screen " << screen << " shows nothing";
    }
}

// A button or a choice shows that the pointer is on it: its text takes a colour of its own.
TEST_F(DataSetGuis, EveryMenuButtonHasAHoverColourOfItsOwn) {
    int buttons = 0;
    for (const char* path : {sessionGui::MAIN_MENU, sessionGui::RESTART, sessionGui::MESSAGE_BOX, sessionGui::GAME_OVER,
                             sessionGui::TAKE_NOTES, "guis/netmenu.gui", "guis/mpmain.gui"}) {
        zkUserInterfaceLocal* gui = Load(path);
        ASSERT_NE(gui, nullptr) << path;
        std::vector<const zkWindow*> open{gui->GetDesktop()};
        while (!open.empty()) {
            const zkWindow* window = open.back();
            open.pop_back();
            for (int i = 0; i < window->GetChildCount(); i++) {
                open.push_back(window->GetChild(i));
            }
            const zkMaterial* background = window->backgroundMaterial;
            const bool button =
                background != nullptr && std::string(background->GetName()) == "guis/assets/mainmenu/button";
            if (!button && dynamic_cast<const zkChoiceWindow*>(window) == nullptr) {
                continue;
            }
            buttons++;
            const zkVec4 hover = const_cast<zkWindow*>(window)->hoverColor.Value();
            const zkVec4 fore = const_cast<zkWindow*>(window)->foreColor.Value();
            EXPECT_FALSE(hover.Compare(fore)) << path << " " << window->GetName();
        }
    }
    EXPECT_GT(buttons, 10);
}

// The session rests the restart menu's cursor on its own point when the player dies: no button may lie there.
TEST_F(DataSetGuis, TheRestartMenuKeepsItsButtonsOffTheCursorsRestingPoint) {
    zkUserInterfaceLocal* restart = Load(sessionGui::RESTART);
    ASSERT_NE(restart, nullptr);
    EXPECT_EQ(ClickButton(restart, "Restart"), "restart") << "the button itself answers";
    EXPECT_EQ(Click(restart, sessionGui::RESTART_CURSOR_X, sessionGui::RESTART_CURSOR_Y), "");
}

TEST_F(DataSetGuis, APromptsEntryFieldHandsTheTypedTextToTheSession) {
    zkUserInterfaceLocal* box = Load("guis/msg.gui");
    ASSERT_NE(box, nullptr);
    const zkWindow* entry = box->GetDesktop()->FindChildByName("Entry");
    ASSERT_NE(entry, nullptr);
    box->SetStateString("visible_entry", "1");
    box->SetStateString("str_entry", "");
    box->StateChanged(100);
    const zkWindow* frame = box->GetDesktop()->FindChildByName("Box");
    ASSERT_NE(frame, nullptr);
    // The entry's rectangle is relative to the box it sits in.
    const zkRectangle& f = frame->rect.Value();
    const zkRectangle& r = entry->rect.Value();
    Click(box, f.x + r.x + r.w / 2, f.y + r.y + r.h / 2);
    for (const char c : std::string("quick1")) {
        zkSysEvent typed{};
        typed.type = SE_CHAR;
        typed.value = c;
        box->HandleEvent(&typed, 200);
    }
    EXPECT_STREQ(box->GetStateString("str_entry", ""), "quick1");
}

TEST_F(DataSetGuis, BothHudsShowTheHealthAndTheAmmunition) {
    for (const char* path : {"guis/hud.gui", "guis/mphud.gui"}) {
        TestHost().common.Clear();
        zkUserInterfaceLocal* hud = Load(path);
        ASSERT_NE(hud, nullptr) << path;
        EXPECT_EQ(Warnings(), "") << path;
        hud->SetStateInt("player_health", 73);
        hud->SetStateString("player_ammoamounttext", "19");
        hud->StateChanged(100);
        for (const auto& [window, shown] : {std::pair{"HealthNumber", "73"}, std::pair{"AmmoNumber", "19"}}) {
            zkWindow* number = hud->GetDesktop()->FindChildByName(window);
            ASSERT_NE(number, nullptr) << path << " has no " << window;
            EXPECT_STREQ(number->text.GetText(), shown) << path << " " << window;
        }
    }
}

// Both HUDs draw what the game writes for the player beyond health and ammunition: a pickup notice's icon and
// name at its alpha (a wide icon for a weapon), the spirit power where the game shows it, the lighter's heat
// while it burns, the alternate ammunition, the script's progress bar between its named events, and the
// location for a developer.
TEST_F(DataSetGuis, BothHudsShowNoticesSpiritPowerLighterHeatProgressAndLocation) {
    struct stateValue_t {
        const char* key;
        const char* value;
    };
    const struct {
        const char* what;
        std::vector<stateValue_t> state;
        const char* event;  // a named event sent after the state, or nullptr
        const char* window;
        bool shown;
        const char* text;  // the window's text when shown, or nullptr
        float width;       // the window's width when shown, or a negative number
    } cases[] = {
        {"a notice", {{"itemalpha0", "1"}, {"itemname0", "Energy cell"}}, nullptr, "ItemName0", true, "Energy cell", -1},
        {"its icon", {{"itemalpha0", "1"}, {"itemwide0", "0"}}, nullptr, "ItemIcon0", true, nullptr, 20},
        {"no wide icon", {{"itemalpha0", "1"}, {"itemwide0", "0"}}, nullptr, "ItemWideIcon0", false, nullptr, -1},
        {"a weapon's icon", {{"itemalpha3", "1"}, {"itemwide3", "1"}}, nullptr, "ItemWideIcon3", true, nullptr, 40},
        {"no notice", {{"itemalpha1", "0"}, {"itemname1", ""}}, nullptr, "Item1", false, nullptr, -1},
        {"the last notice", {{"itemalpha9", "0.5"}, {"itemname9", "Canister"}}, nullptr, "ItemName9", true,
         "Canister", -1},
        {"spirit power", {{"showspiritpower", "1"}, {"player_spirit", "64"}}, nullptr, "SpiritNumber", true, "64",
         -1},
        {"its bar", {{"showspiritpower", "1"}, {"player_spiritpercent", "0.5"}}, nullptr, "SpiritBar", true,
         nullptr, 75},
        {"no spirit power", {{"showspiritpower", "0"}}, nullptr, "SpiritPower", false, nullptr, -1},
        {"the lighter's heat", {{"lighter", "1"}, {"lightertemp", "0.4"}}, nullptr, "LighterBar", true, nullptr, 60},
        {"an unlit lighter", {{"lighter", "0"}, {"lightertemp", "0.4"}}, nullptr, "LighterHeat", false, nullptr, -1},
        {"alternate ammunition", {{"player_altammobar", "1"}, {"player_altammoamounttext", "3"}}, nullptr,
         "AltAmmoNumber", true, "3", -1},
        {"no alternate ammunition", {{"player_altammobar", "0"}}, nullptr, "AltAmmo", false, nullptr, -1},
        {"a shown progress bar", {{"allowprogress", "1"}, {"progress", "0.5"}}, "ShowProgressBar", "ProgressBar",
         true, nullptr, 98},
        {"a hidden progress bar", {{"allowprogress", "1"}}, "HideProgressBar", "Progress", false, nullptr, -1},
        {"progress not allowed", {{"allowprogress", "0"}}, "ShowProgressBar", "Progress", false, nullptr, -1},
        {"the location", {{"showlocations", "1"}, {"location", "Vault"}}, nullptr, "Location", true, "Vault", -1},
        {"no location", {{"showlocations", "0"}, {"location", "Vault"}}, nullptr, "Location", false, nullptr, -1},
    };
    for (const char* path : {"guis/hud.gui", "guis/mphud.gui"}) {
        for (const auto& c : cases) {
            TestHost().common.Clear();
            zkUserInterfaceLocal* hud = static_cast<zkUserInterfaceLocal*>(
                userInterfaceManager->FindGui(path, true, true, false));
            ASSERT_NE(hud, nullptr) << path;
            for (const stateValue_t& value : c.state) {
                hud->SetStateString(value.key, value.value);
            }
            hud->SetTime(1000);
            if (c.event != nullptr) {
                hud->HandleNamedEvent(c.event);
            }
            hud->Redraw(1000);
            EXPECT_EQ(Shows(hud, c.window), c.shown) << path << ": " << c.what;
            EXPECT_EQ(Warnings(), "") << path << ": " << c.what;
            zkWindow* window = hud->GetDesktop()->FindChildByName(c.window);
            if (!c.shown || window == nullptr) {
                continue;
            }
            if (c.text != nullptr) {
                EXPECT_EQ(Text(hud, c.window), c.text) << path << ": " << c.what;
            }
            if (c.width >= 0.0f) {
                EXPECT_NEAR(window->rect.Value().w, c.width, 0.5f) << path << ": " << c.what;
            }
        }
    }
}

// The consoles map's screens draw what their consoles write into their state, and their buttons hand the
// consoles their words: the alarm's switch turns its state through the screen's own condition, the countdown's
// bar is as wide as the share still to run, the jukebox's meter as its amplitude.
TEST_F(DataSetGuis, TheConsoleScreensShowTheirStateAndTheirButtonsSendTheirWords) {
    struct stateValue_t {
        const char* key;
        const char* value;
    };
    const struct {
        const char* gui;
        std::vector<stateValue_t> state;
        const char* button;  // clicked after the state is set, or nullptr
        const char* words;   // what the click returns, when a button is clicked
        const char* window;
        bool shown;
        const char* text;  // the window's text when shown, or nullptr
        float width;       // the window's width when shown, or a negative number
    } cases[] = {
        {"alarm", {{"alarmon", "0"}}, nullptr, nullptr, "Off", true, "ALARM OFF", -1},
        {"alarm", {{"alarmon", "0"}}, nullptr, nullptr, "On", false, nullptr, -1},
        {"alarm", {{"alarmon", "0"}}, "Switch", "activate", "On", true, "ALARM ON", -1},
        {"alarm", {{"alarmon", "1"}}, "Switch", "activate", "On", false, nullptr, -1},
        {"alarm", {{"alarmon", "1"}}, "Switch", "activate", "Off", true, nullptr, -1},
        {"countdown", {{"counting", "1"}, {"fraction", "0.25"}}, nullptr, nullptr, "Bar", true, nullptr, 100},
        {"countdown", {{"counting", "1"}, {"countdown", "17"}}, nullptr, nullptr, "Number", true, "17", -1},
        {"countdown", {{"counting", "1"}}, nullptr, nullptr, "Stopped", false, nullptr, -1},
        {"countdown", {{"counting", "0"}, {"fraction", "1"}}, nullptr, nullptr, "Bar", false, nullptr, -1},
        {"countdown", {{"counting", "0"}}, "Start", "activate console_countdown", "Stopped", true, "STOPPED", -1},
        {"jukebox", {{"playing", "0"}}, "Play", "selecttrack", "Playing", true, "PLAYING", -1},
        {"jukebox", {{"playing", "1"}}, "Stop", "turnoff", "Stopped", true, "STOPPED", -1},
        {"jukebox", {{"playing", "1"}}, "Next", "nexttrack", "Stopped", false, nullptr, -1},
        {"jukebox", {{"amplitude", "0.5"}, {"track", "3"}}, "Prev", "prevtrack", "Meter", true, nullptr, 280},
        {"jukebox", {{"track", "3"}}, nullptr, nullptr, "Track", true, "3", -1},
        {"menu", {{"page", "1"}, {"gui_parm2", "Press the buttons"}}, nullptr, nullptr, "Help", true,
         "Press the buttons", -1},
        {"menu", {{"page", "1"}}, nullptr, nullptr, "Welcome", false, nullptr, -1},
        {"menu", {{"page", "1"}, {"gui_parm1", "Hello"}}, "ToWelcome", nullptr, "Welcome", true, "Hello", -1},
        {"keypad", {{"keypad", "12"}}, "Key1", "keypad_1", "Typed", true, "12", -1},
        {"keypad", {{"keypad", "12"}}, "Key5", "keypad_5", "Typed", true, "12", -1},
        {"keypad", {{"keypad", "12"}}, "Key9", "keypad_9", "Typed", true, "12", -1},
        {"keypad", {{"keypad", "12"}}, "Key0", "keypad_0", "Typed", true, "12", -1},
        {"keypad", {{"keypad", "12"}}, "KeyClear", "clear", "Typed", true, "12", -1},
        {"keypad", {{"keypad", "12"}}, "KeyBackspace", "backspace", "Typed", true, "12", -1},
        {"note", {{"guitext", "Read me"}}, nullptr, nullptr, "Text", true, "Read me", -1},
    };
    for (const auto& c : cases) {
        const std::string path = std::string("guis/consoles/") + c.gui + ".gui";
        const std::string what = std::string(c.gui) + " " + c.window + (c.button != nullptr ? " after " : "") +
                                 (c.button != nullptr ? c.button : "");
        TestHost().common.Clear();
        ASSERT_TRUE(HasFile(path)) << path;
        auto* screen =
            static_cast<zkUserInterfaceLocal*>(userInterfaceManager->FindGui(path.c_str(), true, true, false));
        ASSERT_NE(screen, nullptr) << path;
        for (const stateValue_t& value : c.state) {
            screen->SetStateString(value.key, value.value);
        }
        screen->SetTime(1000);
        screen->Redraw(1000);
        if (c.button != nullptr) {
            const std::string words = ClickButton(screen, c.button);
            if (c.words != nullptr) {
                EXPECT_NE(words.find(c.words), std::string::npos) << what << ": " << words;
            }
        }
        EXPECT_EQ(Shows(screen, c.window), c.shown) << what;
        EXPECT_EQ(Warnings(), "") << what;
        if (!c.shown) {
            continue;
        }
        if (c.text != nullptr) {
            EXPECT_EQ(Text(screen, c.window), c.text) << what;
        }
        if (c.width >= 0.0f) {
            const zkWindow* window = screen->GetDesktop()->FindChildByName(c.window);
            ASSERT_NE(window, nullptr) << what;
            EXPECT_NEAR(window->rect.Value().w, c.width, 0.5f) << what;
        }
    }
}

// Both HUDs put up the game's line (a target's text, a sound's subtitle) where the game places it, or across the
// screen's middle at its height, from "DisplaySubtitle" until either removing event, and never before it; the
// activation a player gives the HUD on the next map takes down a line the last one left up.
TEST_F(DataSetGuis, BothHudsShowTheGamesLineBetweenItsNamedEvents) {
    // Not a named event: the HUD activated, as a player put into a map does.
    static constexpr const char* ACTIVATED = "(activated)";
    const struct {
        const char* what;
        const char* centred;
        std::vector<const char*> events;
        const char* shownWindow;  // the window that shows the line, or nullptr for none
        float x, y;               // its place when shown
    } cases[] = {
        {"a centred line", "1", {"DisplaySubtitle"}, "SubtitleCentred", 0, 400},
        {"a placed line", "0", {"DisplaySubtitle"}, "SubtitleAt", 96, 400},
        {"a line not yet put up", "1", {}, nullptr, 0, 0},
        {"a line taken down", "1", {"DisplaySubtitle", "RemoveSubtitle"}, nullptr, 0, 0},
        {"a line taken down at once", "0", {"DisplaySubtitle", "RemoveSubtitleInstant"}, nullptr, 0, 0},
        {"a line put up again", "0", {"DisplaySubtitle", "RemoveSubtitle", "DisplaySubtitle"}, "SubtitleAt", 96, 400},
        {"a line left up by the last map", "1", {"DisplaySubtitle", ACTIVATED}, nullptr, 0, 0},
    };
    for (const char* path : {"guis/hud.gui", "guis/mphud.gui"}) {
        for (const auto& c : cases) {
            TestHost().common.Clear();
            auto* hud = static_cast<zkUserInterfaceLocal*>(userInterfaceManager->FindGui(path, true, true, false));
            ASSERT_NE(hud, nullptr) << path;
            hud->SetStateInt("subtitlex", 96);
            hud->SetStateInt("subtitley", 400);
            hud->SetStateString("subtitlecentered", c.centred);
            hud->SetStateString("subtitletext", "The block in the corner is gone.");
            hud->SetTime(1000);
            for (const char* event : c.events) {
                if (std::string(event) == ACTIVATED) {
                    hud->Activate(true, 1000);
                } else {
                    hud->HandleNamedEvent(event);
                }
            }
            hud->Redraw(1000);
            for (const char* window : {"SubtitleCentred", "SubtitleAt"}) {
                const bool shown = c.shownWindow != nullptr && std::string(window) == c.shownWindow;
                EXPECT_EQ(Shows(hud, window), shown) << path << ": " << c.what << ", " << window;
            }
            EXPECT_EQ(Warnings(), "") << path << ": " << c.what;
            if (c.shownWindow == nullptr) {
                continue;
            }
            EXPECT_EQ(Text(hud, c.shownWindow), "The block in the corner is gone.") << path << ": " << c.what;
            const zkWindow* window = hud->GetDesktop()->FindChildByName(c.shownWindow);
            ASSERT_NE(window, nullptr) << path;
            EXPECT_NEAR(window->rect.Value().x, c.x, 0.5f) << path << ": " << c.what;
            EXPECT_NEAR(window->rect.Value().y, c.y, 0.5f) << path << ": " << c.what;
        }
    }
}

// The ammunition's number turns red while the game says it runs low, and white again once it does not.
TEST_F(DataSetGuis, BothHudsShowLowAmmunitionInRed) {
    for (const char* path : {"guis/hud.gui", "guis/mphud.gui"}) {
        zkUserInterfaceLocal* hud = Load(path);
        ASSERT_NE(hud, nullptr) << path;
        zkWindow* number = hud->GetDesktop()->FindChildByName("AmmoNumber");
        ASSERT_NE(number, nullptr) << path;
        int time = 1000;
        for (const auto& [low, green] : {std::pair{true, 0.2f}, std::pair{false, 1.0f}}) {
            hud->SetStateBool("player_ammolow", low);
            time += 16;
            hud->Redraw(time);
            EXPECT_NEAR(number->foreColor.Value().x, 1.0f, 1e-4f) << path << " low " << low;
            EXPECT_NEAR(number->foreColor.Value().y, green, 1e-4f) << path << " low " << low;
            EXPECT_NEAR(number->foreColor.Value().z, green, 1e-4f) << path << " low " << low;
        }
    }
}

// The health bar takes the colour the game writes for it: red, or pale blue while the maximum is raised.
TEST_F(DataSetGuis, BothHudsDrawTheHealthBarInTheGamesColour) {
    const zkVec3 colours[] = {zkVec3(0.6f, 0.0f, 0.0f), zkVec3(0.75f, 0.85f, 1.0f)};
    for (const char* path : {"guis/hud.gui", "guis/mphud.gui"}) {
        zkUserInterfaceLocal* hud = Load(path);
        ASSERT_NE(hud, nullptr) << path;
        const zkWindow* bar = hud->GetDesktop()->FindChildByName("HealthBar");
        ASSERT_NE(bar, nullptr) << path;
        int time = 1000;
        for (const zkVec3& colour : colours) {
            hud->SetStateFloat("player_healthR", colour.x);
            hud->SetStateFloat("player_healthG", colour.y);
            hud->SetStateFloat("player_healthB", colour.z);
            hud->Redraw(time += 16);
            const zkVec4& drawn = bar->backColor.Value();
            EXPECT_NEAR(drawn.x, colour.x, 1e-4f) << path << " for " << colour.ToString();
            EXPECT_NEAR(drawn.y, colour.y, 1e-4f) << path << " for " << colour.ToString();
            EXPECT_NEAR(drawn.z, colour.z, 1e-4f) << path << " for " << colour.ToString();
            EXPECT_FLOAT_EQ(drawn.w, 1.0f) << path;
        }
    }
}

// A pulse event, or a raise of the bar's most, flashes its bar: the flash lies over the bar, as long as it, lit at
// once in the pulse's colour (the game's for the health, white for the others) and faded out within half a second;
// the other bars stay.
TEST_F(DataSetGuis, BothHudsFlashABarOnItsPulseEventAndFadeTheFlash) {
    const char* const flashes[] = {"HealthPulse", "SpiritPulse", "AmmoPulse"};
    const struct {
        const char* event;
        const char* flash;
        zkVec3 pulseKeys;  // the game's health pulse colour
        zkVec3 colour;     // the flash's colour
        float width;       // the bar's length
    } cases[] = {
        {"healthPulse", "HealthPulse", zkVec3(1.0f, 0.0f, 0.0f), zkVec3(1.0f, 0.0f, 0.0f), 120.0f},
        {"healthPulse", "HealthPulse", zkVec3(1.0f, 1.0f, 1.0f), zkVec3(1.0f, 1.0f, 1.0f), 120.0f},
        {"maxHealthPulse", "HealthPulse", zkVec3(0.0f, 1.0f, 0.0f), zkVec3(0.0f, 1.0f, 0.0f), 120.0f},
        {"spiritPulse", "SpiritPulse", zkVec3(1.0f, 0.0f, 0.0f), zkVec3(1.0f, 1.0f, 1.0f), 60.0f},
        {"maxSpiritPulse", "SpiritPulse", zkVec3(1.0f, 0.0f, 0.0f), zkVec3(1.0f, 1.0f, 1.0f), 60.0f},
        {"ammoPulse", "AmmoPulse", zkVec3(1.0f, 0.0f, 0.0f), zkVec3(1.0f, 1.0f, 1.0f), 30.0f},
        {"weaponPulse", "AmmoPulse", zkVec3(1.0f, 0.0f, 0.0f), zkVec3(1.0f, 1.0f, 1.0f), 30.0f},
    };
    for (const char* path : {"guis/hud.gui", "guis/mphud.gui"}) {
        for (const auto& c : cases) {
            TestHost().common.Clear();
            auto* hud = static_cast<zkUserInterfaceLocal*>(userInterfaceManager->FindGui(path, true, true, false));
            ASSERT_NE(hud, nullptr) << path;
            for (const auto& [key, value] : {std::pair{"showhealth", 1.0f}, std::pair{"showspiritpower", 1.0f},
                                             std::pair{"player_ammobar", 1.0f}, std::pair{"player_healthpercent", 0.8f},
                                             std::pair{"player_spiritpercent", 0.4f},
                                             std::pair{"player_ammopercent", 0.2f}}) {
                hud->SetStateFloat(key, value);
            }
            hud->SetStateFloat("player_healthPulseR", c.pulseKeys.x);
            hud->SetStateFloat("player_healthPulseG", c.pulseKeys.y);
            hud->SetStateFloat("player_healthPulseB", c.pulseKeys.z);
            hud->Redraw(1000);
            const zkWindow* flash = hud->GetDesktop()->FindChildByName(c.flash);
            ASSERT_NE(flash, nullptr) << path << " has no " << c.flash;
            EXPECT_FLOAT_EQ(flash->backColor.Value().w, 0.0f) << path << ": " << c.event << " flashed before it came";
            hud->SetTime(1000);
            hud->HandleNamedEvent(c.event);
            hud->Redraw(1016);
            EXPECT_TRUE(Shows(hud, c.flash)) << path << ": " << c.event;
            const zkVec4& lit = flash->backColor.Value();
            EXPECT_GT(lit.w, 0.9f) << path << ": " << c.event << " lit no flash";
            EXPECT_NEAR(lit.x, c.colour.x, 1e-4f) << path << ": " << c.event;
            EXPECT_NEAR(lit.y, c.colour.y, 1e-4f) << path << ": " << c.event;
            EXPECT_NEAR(lit.z, c.colour.z, 1e-4f) << path << ": " << c.event;
            EXPECT_NEAR(flash->rect.Value().w, c.width, 0.5f) << path << ": " << c.event;
            for (const char* other : flashes) {
                const zkWindow* window = hud->GetDesktop()->FindChildByName(other);
                if (window != nullptr && std::string(other) != c.flash) {
                    EXPECT_FLOAT_EQ(window->backColor.Value().w, 0.0f) << path << ": " << c.event << " lit " << other;
                }
            }
            // Drawn frame by frame, as in play: the flash's colour follows its fade a frame behind.
            for (int time = 1032; time <= 1208; time += 16) {
                hud->Redraw(time);
            }
            EXPECT_NEAR(flash->backColor.Value().w, 0.5f, 0.1f) << path << ": " << c.event << " halfway";
            for (int time = 1224; time <= 1448; time += 16) {
                hud->Redraw(time);
            }
            EXPECT_FLOAT_EQ(flash->backColor.Value().w, 0.0f) << path << ": " << c.event << " never faded";
            EXPECT_EQ(Warnings(), "") << path << ": " << c.event;
        }
    }
}

// Spirit power picked up comes as the spirit pulse and, in the same frame, the ammunition pulse: it flashes the
// spirit bar, and the ammunition bar only while that shows spirit power (the bow, weapon 8, in hand). A spirit
// pulse's mark lasts only for its frame: an ammunition pulse a frame later, with no spirit pulse of its own,
// flashes the ammunition bar.
TEST_F(DataSetGuis, BothHudsFlashTheAmmunitionBarForSpiritPowerOnlyWhileItShowsIt) {
    constexpr int BOW = 8;
    const struct {
        const char* name;
        int heldWeapon;
        std::vector<std::vector<const char*>> frames;  // the named events of each frame, in the game's order
        bool spiritLit;
        bool ammoLit;
    } cases[] = {
        {"spirit power, the bolt gun held", 1, {{"spiritPulse", "ammoPulse"}}, true, false},
        {"spirit power, the bow held", BOW, {{"spiritPulse", "ammoPulse"}}, true, true},
        {"bolts", 1, {{"ammoPulse"}}, false, true},
        {"a spirit pulse, then bolts a frame later", 1, {{"spiritPulse"}, {"ammoPulse"}}, true, true},
    };
    // The HUDs are shared between the cases and keep the time they were last drawn at: each case starts later.
    int time = 100000;
    for (const char* path : {"guis/hud.gui", "guis/mphud.gui"}) {
        for (const auto& c : cases) {
            TestHost().common.Clear();
            auto* hud = static_cast<zkUserInterfaceLocal*>(userInterfaceManager->FindGui(path, true, true, false));
            ASSERT_NE(hud, nullptr) << path;
            time += 1000;
            for (const auto& [key, value] : {std::pair{"showspiritpower", 1.0f}, std::pair{"player_ammobar", 1.0f},
                                             std::pair{"player_spiritpercent", 0.4f},
                                             std::pair{"player_ammopercent", 0.2f}}) {
                hud->SetStateFloat(key, value);
            }
            hud->SetStateInt("idealweapon", c.heldWeapon);
            hud->Redraw(time);
            for (const auto& events : c.frames) {
                hud->SetTime(time);
                for (const char* event : events) {
                    hud->HandleNamedEvent(event);
                }
                time += 16;
                hud->Redraw(time);
            }
            // A flash's colour follows its fade a frame behind.
            time += 16;
            hud->Redraw(time);
            const zkWindow* spirit = hud->GetDesktop()->FindChildByName("SpiritPulse");
            const zkWindow* ammo = hud->GetDesktop()->FindChildByName("AmmoPulse");
            ASSERT_TRUE(spirit != nullptr && ammo != nullptr) << path;
            EXPECT_EQ(spirit->backColor.Value().w > 0.8f, c.spiritLit) << path << ": " << c.name;
            EXPECT_EQ(ammo->backColor.Value().w > 0.8f, c.ammoLit) << path << ": " << c.name;
            EXPECT_EQ(Warnings(), "") << path << ": " << c.name;
        }
    }
}

// A change of weapon shows a brief notice of the weapon taken up, its slot number and name, that fades out;
// the next change shows the next weapon's.
TEST_F(DataSetGuis, BothHudsShowABriefNoticeOfTheWeaponTakenUp) {
    const char* const names[] = {"BoltGunNotice", "RifleNotice", "CrawlerNotice", "AutocannonNotice",
                                 "HiderNotice", "RocketLauncherNotice", "SoulStripperNotice", "SpiritBowNotice"};
    const int changes[] = {2, 8, 1};
    for (const char* path : {"guis/hud.gui", "guis/mphud.gui"}) {
        TestHost().common.Clear();
        zkUserInterfaceLocal* hud = Load(path);
        ASSERT_NE(hud, nullptr) << path;
        const zkWindow* panel = hud->GetDesktop()->FindChildByName("WeaponNotice");
        const zkWindow* slot = hud->GetDesktop()->FindChildByName("WeaponNoticeSlot");
        ASSERT_NE(panel, nullptr) << path;
        ASSERT_NE(slot, nullptr) << path;
        hud->SetStateInt("idealweapon", 1);
        hud->Redraw(1000);
        EXPECT_FLOAT_EQ(slot->foreColor.Value().w, 0.0f) << path << ": a notice before any change";
        EXPECT_FLOAT_EQ(panel->backColor.Value().w, 0.0f) << path << ": a notice before any change";
        int time = 1000;
        for (const int weapon : changes) {
            hud->SetStateInt("currentweapon", 1);
            hud->SetStateInt("idealweapon", weapon);
            hud->SetTime(time);
            hud->HandleNamedEvent("weaponChange");
            hud->Redraw(time + 16);
            EXPECT_EQ(Text(hud, "WeaponNoticeSlot"), std::to_string(weapon)) << path;
            EXPECT_GT(slot->foreColor.Value().w, 0.9f) << path << ": no notice of " << weapon;
            EXPECT_GT(panel->backColor.Value().w, 0.5f) << path << ": no notice of " << weapon;
            for (int i = 0; i < 8; i++) {
                EXPECT_EQ(Shows(hud, names[i]), i + 1 == weapon) << path << ": " << names[i] << " at " << weapon;
            }
            const zkWindow* name = hud->GetDesktop()->FindChildByName(names[weapon - 1]);
            ASSERT_NE(name, nullptr) << path;
            EXPECT_GT(name->foreColor.Value().w, 0.9f) << path << ": " << names[weapon - 1];
            hud->Redraw(time + 750);
            EXPECT_GT(name->foreColor.Value().w, 0.5f) << path << ": the notice of " << weapon << " was not brief";
            hud->Redraw(time + 1600);
            EXPECT_FLOAT_EQ(name->foreColor.Value().w, 0.0f) << path << ": the notice of " << weapon << " stayed";
            EXPECT_FLOAT_EQ(slot->foreColor.Value().w, 0.0f) << path << ": the slot of " << weapon << " stayed";
            EXPECT_FLOAT_EQ(panel->backColor.Value().w, 0.0f) << path << ": the panel of " << weapon << " stayed";
            time += 2000;
        }
        EXPECT_EQ(Warnings(), "") << path;
    }
}

// A notice's icon is the material its item names, drawn at the notice's alpha, and the name fades with it.
TEST_F(DataSetGuis, TheHudDrawsANoticesIconAtItsAlpha) {
    zkUserInterfaceLocal* hud = Load("guis/hud.gui");
    ASSERT_NE(hud, nullptr);
    hud->SetStateString("itemicon0", "guis/assets/hud/icon_energy_cell");
    hud->SetStateFloat("itemalpha0", 0.25f);
    hud->SetStateString("itemname0", "Energy cell");
    hud->Redraw(1000);
    const zkWindow* icon = hud->GetDesktop()->FindChildByName("ItemIcon0");
    zkWindow* name = hud->GetDesktop()->FindChildByName("ItemName0");
    ASSERT_NE(icon, nullptr);
    ASSERT_NE(name, nullptr);
    ASSERT_NE(icon->backgroundMaterial, nullptr) << "no icon drawn";
    EXPECT_STREQ(icon->backgroundMaterial->GetName(), "guis/assets/hud/icon_energy_cell");
    EXPECT_NEAR(icon->matColor.Value().w, 0.25f, 1e-4f);
    EXPECT_NEAR(name->foreColor.Value().w, 0.25f, 1e-4f);
    hud->SetStateString("itemicon0", "");
    hud->SetStateFloat("itemalpha0", 0.0f);
    hud->Redraw(1016);
    EXPECT_EQ(icon->backgroundMaterial, nullptr) << "the icon stays after its notice left";
}

// Every pickup icon an item names is a declared material, so a notice never draws the default picture.
TEST_F(DataSetGuis, EveryPickupIconIsADeclaredMaterial) {
    int icons = 0;
    for (const char* file : {"def/items.def", "def/props_game.def", "def/weapons_game.def", "def/world_game.def"}) {
        const std::string text = TestHost().fileSystem.Contents(file);
        for (size_t at = text.find("\"inv_icon\""); at != std::string::npos; at = text.find("\"inv_icon\"", at + 1)) {
            const size_t open = text.find('"', at + 10);
            const size_t close = text.find('"', open + 1);
            ASSERT_NE(close, std::string::npos) << file;
            const std::string name = text.substr(open + 1, close - open - 1);
            const zkMaterial* material = declManager->FindMaterial(name.c_str(), false);
            EXPECT_TRUE(material != nullptr && !material->IsImplicit() && material->GetState() != DS_DEFAULTED)
                << file << ": " << name;
            icons++;
        }
    }
    EXPECT_GT(icons, 0) << "no item names an icon: nothing picked up shows on the HUD";
}

// A click on an autosave in the save lists shows its picture, named after its map: every playable map has one.
TEST_F(DataSetGuis, EveryMapsAutosavePictureIsADeclaredMaterial) {
    const std::string maps = TestHost().fileSystem.Contents("def/maps.def");
    int named = 0;
    for (size_t at = maps.find("mapDef "); at != std::string::npos; at = maps.find("mapDef ", at + 1)) {
        const size_t start = at + 7;
        const std::string map = maps.substr(start, maps.find_first_of(" {\n", start) - start);
        const std::string picture = "guis/assets/autosave/" + map;
        const zkMaterial* material = declManager->FindMaterial(picture.c_str(), false);
        EXPECT_TRUE(material != nullptr && !material->IsImplicit() && material->GetState() != DS_DEFAULTED)
            << picture;
        named++;
    }
    EXPECT_GT(named, 0) << "the data set names no map";
}

// The multiplayer HUD's standings: the first two, each name with its score, as the game writes them.
TEST_F(DataSetGuis, TheMultiplayerHudShowsTheFirstTwoStandingsWithTheirScores) {
    TestHost().common.Clear();
    zkUserInterfaceLocal* hud = Load("guis/mphud.gui");
    ASSERT_NE(hud, nullptr);
    EXPECT_EQ(Warnings(), "");
    hud->SetStateString("player1", "Red");
    hud->SetStateInt("player1_score", 7);
    hud->SetStateString("player2", "Blue");
    hud->SetStateInt("player2_score", -2);
    for (const auto& [window, shown] : {std::pair{"First", "Red"}, std::pair{"FirstScore", "7"},
                                        std::pair{"Second", "Blue"}, std::pair{"SecondScore", "-2"}}) {
        EXPECT_TRUE(Shows(hud, window)) << window;
        EXPECT_EQ(Text(hud, window), shown) << window;
    }
}

// A hit marks the side it came from: the game turns the HUD's marker towards the attacker and sends
// "Attacked0", and the marker lights up at its next tick and fades out over three seconds.
TEST_F(DataSetGuis, TheHudsDamageMarkerTurnsToTheAttackerAndFadesOutOverThreeSeconds) {
    zkUserInterfaceLocal* hud = Load("guis/hud.gui");
    ASSERT_NE(hud, nullptr);
    zkWindow* marker = hud->GetDesktop()->FindChildByName("DamageFrom0");
    ASSERT_NE(marker, nullptr);
    hud->SetStateFloat("yawToEnemy0", 45.0f);
    hud->Redraw(1000);
    EXPECT_FLOAT_EQ(marker->matColor.Value().w, 0.0f) << "no marker before a hit";
    EXPECT_FLOAT_EQ(static_cast<float>(marker->rotate), 45.0f);
    hud->SetTime(1000);
    hud->HandleNamedEvent("Attacked0");
    const struct {
        int time;
        float alpha;
    } frames[] = {{1020, 0.99f}, {2500, 0.5f}, {4000, 0.0f}, {5000, 0.0f}};
    for (const auto& frame : frames) {
        hud->Redraw(frame.time);
        EXPECT_NEAR(marker->matColor.Value().w, frame.alpha, 0.01f) << "at " << frame.time;
        EXPECT_FLOAT_EQ(marker->matColor.Value().x, 1.0f) << "at " << frame.time;
    }
    hud->SetStateFloat("yawToEnemy0", -90.0f);
    hud->Redraw(5100);
    EXPECT_FLOAT_EQ(static_cast<float>(marker->rotate), -90.0f) << "the marker follows the attacker";
    EXPECT_EQ(hud->GetDesktop()->NumTransitions(), 0) << "the fade ended";
}

// The chat line takes the keys from the moment it opens, without a click on its field.
TEST_F(DataSetGuis, TheChatLineTakesTypedTextAtOnceReturnSendsItAndEscapeDropsIt) {
    zkUserInterfaceLocal* chat = Load("guis/mpmsgmode.gui");
    ASSERT_NE(chat, nullptr);
    const auto key = [&](int keyNumber) {
        zkSysEvent press{};
        press.type = SE_KEY;
        press.value = keyNumber;
        press.value2 = 1;
        const char* command = chat->HandleEvent(&press, 300);
        return std::string(command != nullptr ? command : "");
    };
    for (const auto& [endKey, word] : {std::pair{K_ENTER, "chatmessage"}, std::pair{K_ESCAPE, "close"}}) {
        chat->SetStateString("chattext", "");
        chat->Activate(true, 100);
        for (const char c : std::string("hi all")) {
            zkSysEvent typed{};
            typed.type = SE_CHAR;
            typed.value = c;
            chat->HandleEvent(&typed, 200);
        }
        EXPECT_STREQ(chat->GetStateString("chattext", ""), "hi all") << word;
        EXPECT_EQ(key(endKey), word);
        chat->Activate(false, 400);
    }
}

// The scoreboard as the game writes it: a deathmatch fills the one list, a team match the red and the blue
// lists, each shown only in its own kind of match and each row only while its player is listed.
TEST_F(DataSetGuis, TheScoreboardListsThePlayersOrTheTwoTeamsByTheKindOfMatch) {
    TestHost().common.Clear();
    zkUserInterfaceLocal* board = Load("guis/scoreboard.gui");
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(Warnings(), "");
    board->SetStateString("teamdm", "0");
    board->SetStateString("player1", "Alpha");
    board->SetStateInt("player1_score", 3);
    board->SetStateInt("rank1", 1);
    board->SetStateInt("rank2", 0);
    EXPECT_TRUE(Shows(board, "Row1"));
    EXPECT_EQ(Text(board, "Name1"), "Alpha");
    EXPECT_EQ(Text(board, "Score1"), "3");
    EXPECT_FALSE(Shows(board, "Row2")) << "a row without a player";
    EXPECT_FALSE(Shows(board, "RedRow1")) << "no team lists in a deathmatch";

    board->SetStateString("teamdm", "1");
    board->SetStateString("red_score", "5");
    board->SetStateString("blue_score", "2");
    const struct {
        const char* prefix;
        const char* list;
        const char* name;
        const char* score;
    } teams[] = {{"red", "Red", "Alpha", "5"}, {"blue", "Blue", "Bravo", "2"}};
    for (const auto& team : teams) {
        const std::string prefix = team.prefix;
        board->SetStateBool((prefix + "1_rank").c_str(), true);
        board->SetStateString((prefix + "1").c_str(), team.name);
        board->SetStateString((prefix + "1_score").c_str(), "4");
        board->SetStateInt((prefix + "1_ping").c_str(), 37);
        board->SetStateBool((prefix + "2_rank").c_str(), false);
    }
    EXPECT_FALSE(Shows(board, "Row1")) << "the single list gives way to the teams";
    for (const auto& team : teams) {
        const std::string list = team.list;
        EXPECT_TRUE(Shows(board, (list + "Row1").c_str())) << list;
        EXPECT_EQ(Text(board, (list + "Name1").c_str()), team.name);
        EXPECT_EQ(Text(board, (list + "Score1").c_str()), "4");
        EXPECT_EQ(Text(board, (list + "Ping1").c_str()), "37");
        EXPECT_FALSE(Shows(board, (list + "Row2").c_str())) << list << ": a row without a player";
        EXPECT_EQ(Text(board, (list + "Score").c_str()), team.score) << list << "'s team score";
        EXPECT_EQ(Text(board, (list + "Head").c_str()), list) << "the team's name from the language table";
    }
}

TEST_F(DataSetGuis, LoadingBarGrowsWithMapLoading) {
    zkUserInterfaceLocal* loading = Load("guis/loading/generic.gui");
    ASSERT_NE(loading, nullptr);
    EXPECT_NE(loading->GetDesktop()->GetFlags() & WINFLAG_MENUGUI, 0u) << "kept across level loads";
    const zkWindow* bar = loading->GetDesktop()->FindChildByName("Bar");
    ASSERT_NE(bar, nullptr);
    float widths[2] = {};
    const float fractions[2] = {0.25f, 1.0f};
    for (int i = 0; i < 2; i++) {
        loading->SetStateFloat("map_loading", fractions[i]);
        loading->StateChanged(100 * (i + 1));
        widths[i] = bar->rect.Value().w;
    }
    EXPECT_FLOAT_EQ(widths[0], 100.0f);
    EXPECT_FLOAT_EQ(widths[1], 400.0f);
}

// The aiming cursor as the game drives it: a white cross while the weapon
// aims, a red one while it aims at something that can be hurt, none without.
TEST_F(DataSetGuis, TheAimingCursorShowsAWhiteCrossWhileAimingAndARedOneOnATarget) {
    zkUserInterfaceLocal* cursor = Load("guis/cursor.gui");
    ASSERT_NE(cursor, nullptr);
    const struct {
        bool combat;
        bool active;
        float white;
        float red;
    } cases[] = {{true, false, 1.0f, 0.0f}, {false, true, 0.0f, 1.0f}, {false, false, 0.0f, 0.0f}};
    int time = 100;
    for (const auto& c : cases) {
        cursor->SetStateBool("combatcursor", c.combat);
        cursor->SetStateBool("activecombatcursor", c.active);
        cursor->StateChanged(time += 100);
        for (const char* name : {"CrossHorizontal", "CrossVertical"}) {
            const zkWindow* part = cursor->GetDesktop()->FindChildByName(name);
            ASSERT_NE(part, nullptr) << name;
            EXPECT_FLOAT_EQ(part->backColor.Value().w, c.white) << name << " aiming " << c.combat << " on target " << c.active;
        }
        for (const char* name : {"TargetHorizontal", "TargetVertical"}) {
            const zkWindow* part = cursor->GetDesktop()->FindChildByName(name);
            ASSERT_NE(part, nullptr) << name;
            EXPECT_FLOAT_EQ(part->backColor.Value().w, c.red) << name << " aiming " << c.combat << " on target " << c.active;
        }
    }
}

}  // namespace
