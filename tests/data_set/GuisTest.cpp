// The session's GUIs and the loading screen of the built data set: each
// reads without a warning over declared materials and known language
// strings, the main menu's buttons return their words to the session, a
// prompt's entry field hands its text to the session and the loading bar
// follows "map_loading"; both HUDs show the health and the ammunition, and
// the chat line takes typed text at once.

#include <string>

#include "baselib/text/LangDict.h"
#include "sys/events/SysEvent.h"
#include "framework/input/KeyNumbers.h"
#include "renderer/material/Material.h"
#include "tests/data_set/DataSetFixture.h"
#include "tests/support/TextPatterns.h"
#include "framework/CVar.h"
#include "framework/CVarSystem.h"
#include "ui/ChoiceWindow.h"
#include "ui/UserInterfaceLocal.h"
#include "ui/UserInterfaceManagerLocal.h"
#include "ui/Window.h"

namespace {

const char* const SESSION_GUIS[] = {"guis/mainmenu.gui", "guis/restart.gui",    "guis/gameover.gui",
                                    "guis/msg.gui",      "guis/takeNotes.gui",  "guis/intro.gui",
                                    "guis/subtitles.gui", "guis/save.gui",      "guis/loading/generic.gui"};
// The HUD and the cursor the player definition names.
const char* const PLAYER_GUIS[] = {"guis/hud.gui", "guis/cursor.gui"};

class DataSetGuis : public DataSetTest {
protected:
    void SetUp() override {
        DataSetTest::SetUp();
        savedDecls = declManager;
        declManager = &declManagerLocal;
        ASSERT_TRUE(language.Load("strings/english.lang"));
        TestHost().common.languageDict = &language;
    }
    void TearDown() override {
        while (uiManagerLocal.GuiCount() > 0) {
            uiManagerLocal.DeAlloc(uiManagerLocal.GetGui(0));
        }
        declManager = savedDecls;
        TestHost().common.languageDict = nullptr;
        DataSetTest::TearDown();
    }
    zkUserInterfaceLocal* Load(const char* path) {
        return static_cast<zkUserInterfaceLocal*>(userInterfaceManager->FindGui(path, true, false, true));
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

    zkDeclManager* savedDecls = nullptr;
    zkLangDict language;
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
        for (const textpattern::groups_t& id : textpattern::FindAll(TestHost().fileSystem.Contents(path), "#str_[0-9]+")) {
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
        const std::string text = TestHost().fileSystem.Contents(path);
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
    } cases[] = {{"Resume", "close"}, {"Save", "saveGame 1"}, {"Load", "loadGame"},
                 {"MainMenu", "exec disconnect"}, {"InGameQuit", "quit"}};
    for (const auto& c : cases) {
        const std::string command = ClickButton(menu, c.button);
        EXPECT_NE(command.find(c.words), std::string::npos) << c.button << ": " << command;
    }
    EXPECT_STREQ(menu->GetStateString("saveGameName"), "Menu save");
    EXPECT_STREQ(menu->GetStateString("loadgame_sel_0"), "0") << "the newest save";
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
