// The settings screens of the built main menu as a player meets them: the
// tabs show one screen at a time and the menu's Settings opens on the
// settings of play; the quality presets send their levels and the screen
// names the level the session reports; the screen size and full-screen
// choices wait for Apply; the sliders move their cvars (the volume ones in
// decibels); the reverb choice asks the session to turn reverb on or to
// restart the sound; every action the default keys drive has a key box, whose
// click waits for a key and whose key press or Esc comes back as the
// session's words.

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/session/SessionGuiNames.h"
#include "framework/CVarSystem.h"
#include "framework/input/KeyNumbers.h"
#include "sys/events/SysEvent.h"
#include "tests/data_set/DataSetGuiFixture.h"
#include "tests/data_set/GuiWindows.h"
#include "tests/support/TextPatterns.h"
#include "ui/BindWindow.h"
#include "ui/ChoiceWindow.h"
#include "ui/SliderWindow.h"
#include "ui/UserInterfaceLocal.h"
#include "ui/Window.h"

namespace {

// The settings screens in tab order, by the window each tab shows.
const char* const PAGES[] = {"PlayPage", "VideoPage", "AudioPage", "ControlsPage", "WeaponsPage"};
const char* const TABS[] = {"TabPlay", "TabVideo", "TabAudio", "TabControls", "TabWeapons"};
// How far inside a slider's right edge a press still lies on it.
constexpr float END_INSET = 0.001f;

class DataSetSettings : public DataSetGuiTest {
protected:
    void SetUp() override {
        DataSetGuiTest::SetUp();
        menu = Load(sessionGui::MAIN_MENU);
        ASSERT_NE(menu, nullptr);
        menu->Activate(true, time);
        Frame();
    }

    // One drawn frame: the state's expressions and the windows' places follow the last event.
    void Frame() {
        time += 16;
        menu->StateChanged(time);
        menu->Redraw(time);
    }
    std::string Key(int key, bool down) {
        zkSysEvent event{};
        event.type = SE_KEY;
        event.value = key;
        event.value2 = down ? 1 : 0;
        const char* command = menu->HandleEvent(&event, time);
        return command != nullptr ? command : "";
    }
    // A left press at the point, then its release; the words of both, joined by " | " when both have some.
    std::string ClickAt(float x, float y) {
        menu->SetCursor(x, y);
        const std::string press = Key(K_MOUSE1, true);
        const std::string release = Key(K_MOUSE1, false);
        Frame();
        return press.empty() || release.empty() ? press + release : press + " | " + release;
    }
    zkWindow* Window(const char* name) {
        zkWindow* window = menu->GetDesktop()->FindChildByName(name);
        EXPECT_NE(window, nullptr) << "no window " << name;
        return window;
    }
    // The window's rectangle on the 640 x 480 screen.
    zkRectangle OnScreen(const char* name) {
        zkWindow* window = Window(name);
        zkRectangle r = window != nullptr ? window->rect.Value() : zkRectangle(0, 0, 0, 0);
        for (zkWindow* w = window != nullptr ? window->GetParent() : nullptr; w != nullptr; w = w->GetParent()) {
            r.x += w->rect.Value().x;
            r.y += w->rect.Value().y;
        }
        return r;
    }
    std::string Click(const char* name) {
        const zkRectangle r = OnScreen(name);
        return ClickAt(r.x + r.w / 2, r.y + r.h / 2);
    }
    bool Shows(const char* name) {
        Frame();
        return guiwindows::ShownWithItsParents(menu, name);
    }
    // The menu's own Settings button (before a game), then the tab.
    void OpenSettingsOn(int page) {
        Click("MenuSettings");
        ASSERT_TRUE(Shows("SettingsPanel"));
        if (page != 0) {
            Click(TABS[page]);
        }
        ASSERT_TRUE(Shows(PAGES[page])) << PAGES[page];
    }
    // Every window of the screen that holds a key box, with the command it binds.
    std::map<std::string, std::string> KeyBoxes(const char* page) {
        std::map<std::string, std::string> boxes;
        std::vector<zkWindow*> open;
        if (zkWindow* screen = Window(page)) {
            open.push_back(screen);
        }
        while (!open.empty()) {
            zkWindow* window = open.back();
            open.pop_back();
            for (int i = 0; i < window->GetChildCount(); i++) {
                open.push_back(window->GetChild(i));
            }
            if (dynamic_cast<zkBindWindow*>(window) != nullptr) {
                boxes[window->GetName()] = window->LookupWinVar("bind", false, nullptr)->ResolvedKey();
            }
        }
        return boxes;
    }
    static float Cvar(const char* name) { return cvarSystem->GetFloat(name); }

    zkUserInterfaceLocal* menu = nullptr;
    int time = 100;
};

TEST_F(DataSetSettings, EachTabShowsItsScreenAloneAndSettingsOpensOnPlay) {
    OpenSettingsOn(0);
    // The video screen reads its waiting choices back from the cvars; the key screens ask for the keys' names.
    const char* const tabWords[] = {"play menu_click", "play menu_click ; systemCvars", "play menu_click",
                                    "play menu_click ; loadBinds", "play menu_click ; loadBinds"};
    for (int page = static_cast<int>(std::size(PAGES)) - 1; page >= 0; page--) {
        EXPECT_EQ(Click(TABS[page]), tabWords[page]) << TABS[page];
        for (int other = 0; other < static_cast<int>(std::size(PAGES)); other++) {
            EXPECT_EQ(Shows(PAGES[other]), other == page) << TABS[page] << " and " << PAGES[other];
        }
    }
    Click(TABS[3]);
    Click("Back");
    EXPECT_FALSE(Shows("SettingsPanel"));
    EXPECT_TRUE(Shows("MenuSettings")) << "Back returns to the menu's buttons";
    OpenSettingsOn(0);
    EXPECT_FALSE(Shows("ControlsPage")) << "the settings open again on the settings of play";
}

TEST_F(DataSetSettings, APresetSendsItsLevelAndTheScreenNamesTheLevelTheSessionReports) {
    OpenSettingsOn(1);
    const struct {
        const char* button;
        const char* level;
    } presets[] = {{"PresetLow", "low"},
                   {"PresetMedium", "medium"},
                   {"PresetHigh", "high"},
                   {"PresetUltra", "ultra"},
                   {"PresetRecommended", "recommended"}};
    for (const auto& preset : presets) {
        EXPECT_EQ(Click(preset.button), std::string("play menu_click ; video ") + preset.level + " ; systemCvars");
    }
    const char* const shown[] = {"QualityUnsetShown", "QualityLowShown", "QualityMediumShown", "QualityHighShown",
                                 "QualityUltraShown"};
    for (int level = -1; level <= 3; level++) {
        menu->SetStateInt(sessionGui::MACHINE_SPEC, level);
        for (int other = -1; other <= 3; other++) {
            EXPECT_EQ(Shows(shown[other + 1]), other == level) << "level " << level << ", " << shown[other + 1];
        }
    }
}

// The screen changes only with the video's restart: the choices keep what the player picks until Apply's
// "video restart" writes them, and the session's "systemCvars" reads the cvars back into them.
TEST_F(DataSetSettings, TheScreenSizeAndFullScreenWaitForApplyAndReadBackFromTheirCvars) {
    cvarSystem->SetString("r_mode", "-2");
    cvarSystem->SetString("r_fullscreen", "1");
    OpenSettingsOn(1);
    menu->HandleNamedEvent(sessionGui::EVENT_CVAR_READ_RENDER);
    auto* size = dynamic_cast<zkChoiceWindow*>(Window("ScreenSize"));
    auto* full = dynamic_cast<zkChoiceWindow*>(Window("FullScreen"));
    ASSERT_NE(size, nullptr);
    ASSERT_NE(full, nullptr);
    Frame();
    EXPECT_EQ(size->CurrentIndex(), 0) << "the desktop size";
    EXPECT_EQ(full->CurrentIndex(), 1);
    ASSERT_EQ(size->Values().Num(), size->Choices().Num());
    EXPECT_EQ(std::string(size->Values()[0].c_str()), "-2");

    for (int step = 0; step < 3; step++) {
        Click("ScreenSize");
    }
    Click("FullScreen");
    EXPECT_STREQ(cvarSystem->GetString("r_mode"), "-2") << "the size waits for Apply";
    EXPECT_STREQ(cvarSystem->GetString("r_fullscreen"), "1") << "full screen waits for Apply";
    EXPECT_EQ(Click("VideoApply"), "play menu_click ; video restart");
    menu->HandleNamedEvent(sessionGui::EVENT_CVAR_WRITE_RENDER);
    EXPECT_STREQ(cvarSystem->GetString("r_mode"), "1");
    EXPECT_EQ(std::string(size->Choices()[3].c_str()), "1366 x 768") << "the screen names the size it sets";
    EXPECT_STREQ(cvarSystem->GetString("r_fullscreen"), "0");

    // A size of the player's own (the custom width and height) is kept by an Apply, not turned into another.
    for (const auto& [mode, shown] : {std::pair<const char*, const char*>{"3", "1920 x 1080"}, {"-1", "Custom"}}) {
        cvarSystem->SetString("r_mode", mode);
        menu->HandleNamedEvent(sessionGui::EVENT_CVAR_READ_RENDER);
        Frame();
        EXPECT_EQ(std::string(size->Choices()[size->CurrentIndex()].c_str()), shown) << mode;
        menu->HandleNamedEvent(sessionGui::EVENT_CVAR_WRITE_RENDER);
        EXPECT_STREQ(cvarSystem->GetString("r_mode"), mode);
    }
}

// A press at the slider's left end sets its low end, at its right end its high end; the volume sliders
// store decibels (-60 silent, 0 full, a half share 6 dB down).
TEST_F(DataSetSettings, EachSliderMovesItsCvarFromEndToEnd) {
    const struct {
        int page;
        const char* slider;
        const char* cvar;
        float low, middle, high;
    } cases[] = {{1, "Brightness", "r_brightness", 0.5f, 1.25f, 2.0f},
                 {1, "Gamma", "r_gamma", 0.5f, 1.75f, 3.0f},
                 {2, "Volume", "s_volume_dB", -60.0f, -6.0f, 0.0f},
                 {2, "MusicVolume", "s_musicvolume_dB", -60.0f, -6.0f, 0.0f},
                 {3, "Sensitivity", "sensitivity", 1.0f, 10.5f, 20.0f}};
    for (const auto& c : cases) {
        OpenSettingsOn(c.page);
        auto* slider = dynamic_cast<zkSliderWindow*>(Window(c.slider));
        ASSERT_NE(slider, nullptr) << c.slider;
        const zkRectangle r = OnScreen(c.slider);
        ClickAt(r.x, r.y + r.h / 2);
        EXPECT_NEAR(Cvar(c.cvar), c.low, 0.01f) << c.slider << " at its left end";
        ClickAt(r.x + r.w - END_INSET, r.y + r.h / 2);
        EXPECT_NEAR(Cvar(c.cvar), c.high, 0.01f) << c.slider << " at its right end";
        ClickAt(r.x + r.w / 2, r.y + r.h / 2);
        EXPECT_NEAR(Cvar(c.cvar), c.middle, 0.05f) << c.slider << " in its middle";
        Click("Back");
    }
}

// Reverb turned on asks the session to turn it on (which tells what the device answered); turned off, the
// sound restarts so that the device leaves it.
TEST_F(DataSetSettings, TheReverbChoiceAsksForReverbOnOrRestartsTheSoundWhenTurnedOff) {
    cvarSystem->SetString("s_useEAXReverb", "1");
    OpenSettingsOn(2);
    EXPECT_EQ(Click("Reverb"), "sound device");
    EXPECT_STREQ(cvarSystem->GetString("s_useEAXReverb"), "0");
    EXPECT_EQ(Click("Reverb"), "sound eax");
    EXPECT_STREQ(cvarSystem->GetString("s_useEAXReverb"), "1");
    EXPECT_EQ(Click("AudioRestart"), "play menu_click ; sound device");
}

// Every action the default configuration gives a key, and every other action the game answers, has a key
// box on the controls or the weapons screen; each box binds another action.
TEST_F(DataSetSettings, EveryActionOfTheDefaultKeysHasAKeyBoxOfItsOwn) {
    std::set<std::string> bound;
    std::istringstream lines(ReadWholeFile(Base() / "default.cfg"));
    for (std::string line; std::getline(lines, line);) {
        textpattern::groups_t match;
        if (textpattern::Search(line, "^\\s*bind\\s+\"[^\"]+\"\\s+\"([^\"]+)\"", match)) {
            bound.insert(match[1]);
        }
    }
    ASSERT_GT(bound.size(), 10u);
    std::map<std::string, std::string> boxes = KeyBoxes("ControlsPage");
    const std::map<std::string, std::string> weapons = KeyBoxes("WeaponsPage");
    boxes.insert(weapons.begin(), weapons.end());
    std::map<std::string, std::string> boxOf;
    for (const auto& [box, command] : boxes) {
        EXPECT_TRUE(boxOf.emplace(command, box).second) << box << " and " << boxOf[command] << " both bind " << command;
    }
    for (const std::string& action : bound) {
        EXPECT_EQ(boxOf.count(action), 1u) << "no key box binds " << action;
    }
    for (const char* action : {"_left", "_right", "_impulse11", "_impulse12", "_impulse20", "_impulse22"}) {
        EXPECT_EQ(boxOf.count(action), 1u) << "no key box binds " << action;
    }
}

// A click on a key box waits for a key; the key pressed comes back bound to the box's action, Esc comes back
// as the action's clearing (and leaves the settings open), and the box shows what the session names.
TEST_F(DataSetSettings, AKeyBoxBindsTheNextKeyAndEscapeClearsItsAction) {
    OpenSettingsOn(3);
    auto* forward = dynamic_cast<zkBindWindow*>(Window("BindForward"));
    ASSERT_NE(forward, nullptr);
    EXPECT_EQ(Click("BindForward"), "");
    EXPECT_TRUE(forward->AwaitingKey());
    EXPECT_EQ(Key('u', true), "bind 117 \"_forward\"");
    EXPECT_FALSE(forward->AwaitingKey());

    EXPECT_EQ(Click("BindTeamChat"), "");
    EXPECT_EQ(Key(K_ESCAPE, true), "clearbind \"clientMessageMode 1\"");
    EXPECT_TRUE(Shows("ControlsPage")) << "Esc went to the key box, not to the menu";
    // The session names each action's keys under the action's own state key.
    menu->SetStateString("_forward", "u");
    Frame();
    EXPECT_STREQ(forward->LookupWinVar("bind", false, nullptr)->GetText(), "u");

    OpenSettingsOn(4);
    EXPECT_EQ(Click("BindWeapon12"), "");
    EXPECT_EQ(Key(K_MOUSE1, true), "bind 187 \"_impulse12\"") << "a click while waiting binds the mouse button";

    EXPECT_EQ(Click("KeysDefaults"), "play menu_click ; exec unbindall ; resetdefaults");
}

}  // namespace
