// The command texts of a menu GUI read from a pack fetched from a server:
// the menus' own words work, console text never runs. The same GUI from an
// installed pack may do both. The GUIs are read from real packs through the
// real file system; the session runs over the main menu's doubles.

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "framework/CmdSystem.h"
#include "framework/input/KeyInput.h"
#include "tests/framework/filesystem/FileSystemFixture.h"
#include "sys/events/SysEvent.h"
#include "tests/framework/session/MainMenuFixture.h"

namespace {

// The command texts the menus leave for the session, each from a GUI of its
// own whose first time event sets it.
const char* const MENU_TEXTS[] = {"exec probe", "sortPing EXEC probe", "bind 53 probe", "sortPing"};

std::string MenuName(const char* origin, int text, bool asKeyEvent) {
    return std::string("guis/") + origin + std::to_string(text) + (asKeyEvent ? "key" : "frame") + ".gui";
}

std::string MenuWithText(const char* text) {
    return std::string("windowDef Desktop\n{\n\trect 0, 0, 640, 480\n\tmenugui 1\n\tonTime 0 { set \"cmd\" \"") +
           text + "\" ; }\n}\n";
}

std::vector<std::string> ran;

// Menus read through a file system over a temporary tree: the same ones from an
// installed pack and from a pack added while running, as a fetched one is.
class DownloadedMenuTest : public MainMenuTest {
protected:
    void SetUp() override {
        MainMenuTest::SetUp();
        ran.clear();
        cmdSystem->AddCommand("probe", [](const zkCmdArgs&) { ran.push_back("probe"); }, 0, "");
        keyInput->Init();
        LoadMenusFromPacks();
    }
    void TearDown() override {
        keyInput->Shutdown();
        cmdSystem->RemoveCommand("probe");
        MainMenuTest::TearDown();
    }

    void LoadMenusFromPacks() {
        char pattern[] = "/tmp/vantrel-menu-XXXXXX";
        const std::filesystem::path root = mkdtemp(pattern);
        const std::filesystem::path install = root / "install";
        const std::filesystem::path save = root / "save";
        std::filesystem::create_directories(install / "base");
        std::ofstream(install / "base" / "default.cfg") << "\n";
        TestPackWriter installedPack;
        TestPackWriter fetchedPack;
        for (int text = 0; text < static_cast<int>(std::size(MENU_TEXTS)); text++) {
            for (const bool asKeyEvent : {false, true}) {
                installedPack.Add(MenuName("installed", text, asKeyEvent), MenuWithText(MENU_TEXTS[text]));
                fetchedPack.Add(MenuName("fetched", text, asKeyEvent), MenuWithText(MENU_TEXTS[text]));
            }
        }
        installedPack.Save(install / "base" / "pak000.pk4");
        fetchedPack.Save(save / "fetched.pk4");
        const std::filesystem::path savedCwd = std::filesystem::current_path();
        std::filesystem::current_path(root);
        cvarSystem->SetString("fs_basepath", install.c_str());
        cvarSystem->SetString("fs_savepath", save.c_str());
        cvarSystem->SetString("fs_validateOfficialPaks", "0");

        zkFileSystemLocal packs;
        zkFileSystem* const savedFileSystem = fileSystem;
        zkFileSystem* const savedLibFileSystem = zkLib::fileSystem;
        fileSystem = &packs;
        zkLib::fileSystem = &packs;
        packs.Init();
        bool loaded = packs.AddZipFile("fetched.pk4") != 0;
        for (int text = 0; text < static_cast<int>(std::size(MENU_TEXTS)); text++) {
            for (const bool asKeyEvent : {false, true}) {
                for (const char* origin : {"installed", "fetched"}) {
                    // Reading its file hands the GUI to the GUI manager, which frees it.
                    auto* menu = new RecordingMenu;
                    menu->log = &words;
                    loaded = menu->InitFromFile(MenuName(origin, text, asKeyEvent).c_str()) && loaded;
                    menus[MenuName(origin, text, asKeyEvent)] = menu;
                }
            }
        }
        packs.Shutdown(false);
        fileSystem = savedFileSystem;
        zkLib::fileSystem = savedLibFileSystem;
        std::filesystem::current_path(savedCwd);
        std::filesystem::remove_all(root);
        ASSERT_TRUE(loaded);
    }

    // Makes the menu the main menu, lets its time event set its text and
    // has the session collect it, through the frame's menu events or a key event.
    RecordingMenu* Deliver(const char* origin, int text, bool asKeyEvent) {
        RecordingMenu* menu = menus[MenuName(origin, text, asKeyEvent)];
        subject->mainMenuGui = menu;
        subject->SetGUI(menu, nullptr);
        menu->Redraw(subject->FrameMsec() + 100);
        words.clear();
        testCommon.Clear();
        if (asKeyEvent) {
            const zkSysEvent none{};
            subject->DeliverMenuEvent(&none);
        } else {
            subject->RunMenuEvents();
        }
        return menu;
    }

    std::map<std::string, RecordingMenu*> menus;
};

TEST_F(DownloadedMenuTest, AFetchedMenuKeepsItsMenuWordsButRunsNoConsoleText) {
    struct Case {
        std::vector<std::string> installedWords;  // what the installed menu's text reaches
        bool installedBinds;                      // the installed menu binds key 53 to the probe
        bool refused;                             // the fetched menu's text is refused
    } cases[] = {
        {{"now probe"}, false, true},
        {{"scan sort 0", "now probe"}, false, true},
        {{}, true, true},
        {{"scan sort 0"}, false, false},
    };
    for (const bool asKeyEvent : {false, true}) {
        for (int text = 0; text < static_cast<int>(std::size(cases)); text++) {
            const Case& c = cases[text];
            SCOPED_TRACE(std::string(MENU_TEXTS[text]) + (asKeyEvent ? " as a key event" : " in the frame"));
            const size_t installedRuns = static_cast<size_t>(
                std::count(c.installedWords.begin(), c.installedWords.end(), "now probe"));

            keyInput->UnbindAllKeysOf("probe");
            ran.clear();
            ASSERT_FALSE(Deliver("installed", text, asKeyEvent)->IsFromDownloadedPack());
            EXPECT_EQ(words, c.installedWords);
            EXPECT_EQ(ran.size(), installedRuns);
            EXPECT_EQ(keyInput->IsKeyBoundTo(53, "probe"), c.installedBinds);
            EXPECT_FALSE(PrintedText("downloaded pack"));

            keyInput->UnbindAllKeysOf("probe");
            ran.clear();
            RecordingMenu* fetched = Deliver("fetched", text, asKeyEvent);
            ASSERT_TRUE(fetched->IsFromDownloadedPack());
            EXPECT_FALSE(keyInput->IsKeyBoundTo(53, "probe"));
            if (!c.refused) {
                EXPECT_EQ(words, c.installedWords) << "menu words work as from an installed pack";
                EXPECT_EQ(ran.size(), installedRuns);
                EXPECT_FALSE(PrintedText("downloaded pack"));
                continue;
            }
            EXPECT_TRUE(words.empty()) << "the whole text is refused";
            EXPECT_TRUE(ran.empty()) << "the fetched menu's console text never runs";
            EXPECT_TRUE(PrintedText(std::string("GUI ") + fetched->Name() + " comes from a downloaded pack: \"") &&
                        PrintedText(std::string(MENU_TEXTS[text]) + "\" refused"))
                << testCommon.Output();
        }
    }
}

}  // namespace
