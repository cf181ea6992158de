// What the menus show: the save list and its words over saves in game
// folders, mods, skins, player models from an entity definition, the
// create-server map list with its filter, the main menu's plain state and
// the sound devices through OpenAL's null driver.

#include <AL/alc.h>

#include "engine/session/SessionSoundDevices.h"
#include "framework/filesystem/FileSystemCVars.h"
#include "sys/info/SystemInfo.h"
#include "tests/framework/session/MainMenuFixture.h"

namespace {

// Each test seeds an in-memory file system, sends the main menu its words and then reads back the
// menu's state, the cvars and the recorded words. SetUp points the global fileSystem at that store
// once the base fixture is up, and TearDown points it back before the base is taken down. Saves
// are put in place first and listed by entering the menu again, so a test that changes files must
// refresh before it reads rows. Menu words find their row through a selection key in the menu's
// state, which tests set just before sending the word.
class MenuLists : public MainMenuTest {
protected:
    void SetUp() override {
        MainMenuTest::SetUp();
        // Saved after the base set-up, so TearDown puts back whatever that left in place. The
        // replacement is a member of this fixture and dies with it, so the global pointer must not
        // keep its address.
        savedFileSystem = fileSystem;
        fileSystem = &files;
        // Cvars outlive a single test and tests here change both of these, so each test starts
        // from empty values.
        cvarSystem->SetString("fs_game", "");
        cvarSystem->SetString("fs_savepath", "");
    }
    void TearDown() override {
        // Goes first, so that the base tears down with the same file system it was set up with.
        fileSystem = savedFileSystem;
        MainMenuTest::TearDown();
    }
    // A save is a state file and a picture of the same stem, plus a text file unless description
    // is null. The text holds three quoted strings: the title, the line shown as the description,
    // and the path of a picture, empty for an ordinary save. The state file's content is the word
    // "state", which lets a test tell an untouched save from one written anew.
    void AddSave(const std::string& folder, const std::string& name, long long time, const char* description) {
        files.AddFile(folder + "/savegames/" + name + ".save", "state", time);
        files.AddFile(folder + "/savegames/" + name + ".tga", "shot", time);
        if (description != nullptr) {
            files.AddFile(folder + "/savegames/" + name + ".txt", description, time);
        }
    }
    // Entering the menu lists saves and mods afresh; files added or removed behind the session's
    // back do not show until then.
    void Refresh() { subject->SetGUI(&menu, nullptr); }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (int i = 0; i < subject->saveGameNames.Num(); i++) {
            names.emplace_back(subject->saveGameNames[i].c_str());
        }
        return names;
    }
    // Runs parallel to Names: entry i is the folder that the save in row i came from.
    std::vector<std::string> Folders() const {
        std::vector<std::string> folders;
        for (int i = 0; i < subject->saveGameFolders.Num(); i++) {
            folders.emplace_back(subject->saveGameFolders[i].c_str());
        }
        return folders;
    }

    FolderedFileSystem files;
    zkFileSystem* savedFileSystem = nullptr;
};

// The beta in mymod (time 300) hides the one in base although that is newer (900), so the rows
// sort by 300, 200, 100. The delta save has the newest time of all, yet its folder is not among
// those searched, so it gets no row.
TEST_F(MenuLists, SavesAreListedNewestFirstAndTheFirstFolderWinsANameClash) {
    cvarSystem->SetString("fs_game", "mymod");
    AddSave("base", "alpha", 100, "\"Alpha title\" \"Hangar\" \"\"");
    AddSave("mymod", "beta", 300, "\"^1Beta\" \"Docks\" \"\"");
    AddSave("base", "beta", 900, "\"Old beta\" \"Docks\" \"\"");
    AddSave(DEFAULT_GAME_DIR, "gamma", 200, nullptr);
    files.AddFile("other/savegames/delta.save", "state", 999);
    // Stands for a row left by an earlier, longer list: three saves fill rows 0 to 2, so row 3 has
    // to go.
    menu.SetStateString("loadgame_item_3", "stale row");
    menu.SetStateString("loadgame_item_4", "beyond");
    Refresh();
    EXPECT_EQ(Names(), (std::vector<std::string>{"beta", "gamma", "alpha"}));
    EXPECT_EQ(Folders(), (std::vector<std::string>{"mymod", DEFAULT_GAME_DIR, "base"}));
    EXPECT_EQ(MenuState("loadgame_item_0"), std::string("^1Beta\t") + Sys_FormatLocalTime(300));
    EXPECT_EQ(MenuState("loadgame_item_1"), std::string("gamma\t") + Sys_FormatLocalTime(200))
        << "an unreadable description shows the save name";
    EXPECT_EQ(MenuState("loadgame_item_2"), std::string("Alpha title\t") + Sys_FormatLocalTime(100));
    EXPECT_EQ(MenuState("loadgame_item_3"), "") << "the row after the last is deleted";
    EXPECT_EQ(MenuState("loadgame_sel_0"), "-1");
    EXPECT_EQ(MenuState("loadgame_shot"), "guis/assets/blankLevelShot");
}

// Two saves give the valid rows 0 and 1, with beta first because it is newer.
TEST_F(MenuLists, SaveWordsActOnlyOnAValidSelection) {
    AddSave("base", "alpha", 100, "\"Alpha\" \"Hangar\" \"\"");
    AddSave("base", "beta", 200, "\"^2Beta\" \"Docks\" \"guis/assets/autosave/docks\"");
    Refresh();
    cvarSystem->SetString("fs_savepath", "/save");
    // No selection, the first row past the end, and one far beyond it. The three words run
    // together: a wrong delete would shrink the list, and a wrong update would fill saveGameName.
    for (const char* selection : {"-1", "2", "99"}) {
        menu.SetStateString("loadgame_sel_0", selection);
        Words("deleteGame updateSaveGameInfo loadGame");
        EXPECT_EQ(Names().size(), 2u) << selection;
        EXPECT_EQ(MenuState("saveGameName"), "") << selection;
    }
    EXPECT_TRUE(stubGame.guiCommands.empty()) << "save words are not offered to the game";

    menu.SetStateString("loadgame_sel_0", "0");
    Words("updateSaveGameInfo");
    EXPECT_EQ(MenuState("saveGameName"), "Beta") << "colour codes are removed";
    EXPECT_EQ(MenuState("saveGameDescription"), "Docks");
    EXPECT_EQ(MenuState("loadgame_shot"), "guis/assets/autosave/docks");
    // A list row shows date and time with a tab between them, while the info panel holds them in
    // two keys; joined by a tab again they must give the same stamp.
    const std::string stamp = Sys_FormatLocalTime(200);
    EXPECT_EQ(MenuState("saveGameDate") + "\t" + MenuState("saveGameTime"), stamp);

    menu.SetStateString("loadgame_sel_0", "1");
    Words("updateSaveGameInfo");
    EXPECT_EQ(MenuState("loadgame_shot"), "savegames/alpha.tga") << "an ordinary save shows its own shot";

    menu.SetStateString("loadgame_sel_0", "0");
    // Deleting row 0 moves alpha up into it. The selection falls back to -1, so a second delete
    // without a new choice would not hit alpha.
    Words("deleteGame");
    EXPECT_EQ(Names(), std::vector<std::string>{"alpha"});
    EXPECT_FALSE(files.HasFile("base/savegames/beta.save"));
    EXPECT_FALSE(files.HasFile("base/savegames/beta.tga"));
    EXPECT_FALSE(files.HasFile("base/savegames/beta.txt"));
    EXPECT_TRUE(files.HasFile("base/savegames/alpha.save"));
    EXPECT_EQ(MenuState("loadgame_sel_0"), "-1");
}

TEST_F(MenuLists, ASaveWithoutADescriptionShowsItsNameAndItsOwnShot) {
    AddSave("base", "gamma", 200, nullptr);
    Refresh();
    // With no text file the save name stands in for the description too, and must replace what an
    // earlier selection left there.
    menu.SetStateString("saveGameDescription", "stale");
    menu.SetStateString("loadgame_sel_0", "0");
    Words("updateSaveGameInfo");
    EXPECT_EQ(MenuState("saveGameName"), "gamma");
    EXPECT_EQ(MenuState("saveGameDescription"), "gamma");
    EXPECT_EQ(MenuState("loadgame_shot"), "savegames/gamma.tga");
    EXPECT_EQ(MenuState("saveGameDate") + "\t" + MenuState("saveGameTime"), Sys_FormatLocalTime(200));
}

// Saving under a taken title only raises an event for the menu to ask or refuse, and leaves the
// file alone. The two seeded saves differ in the third string of their description: the one with a
// picture path of its own counts as an autosave and gets the other event. An argument of 1
// overwrites, while 0 acts like no argument.
TEST_F(MenuLists, SavingOverAnExistingNameAsksFirst) {
    AddFile("maps/demo.map", "Version 2\n");
    Words("startGame demo");
    subject->SetGUI(&menu, nullptr);
    AddSave("base", "manual", 100, "\"manual\" \"Hangar\" \"\"");
    AddSave("base", "auto", 100, "\"auto\" \"Hangar\" \"guis/assets/autosave/demo\"");
    struct Case {
        const char* title;
        const char* text;
        const char* event;  // null: saved
    } cases[] = {
        {"manual", "saveGame", "event saveGameOverwrite"},
        {"auto", "saveGame", "event autosaveOverwriteError"},
        {"auto", "saveGame 0", "event autosaveOverwriteError"},
        {"auto", "saveGame 1", nullptr},
        {"fresh", "saveGame", nullptr},
    };
    for (const Case& c : cases) {
        menu.SetStateString("saveGameName", c.title);
        words.clear();
        // The store is rebuilt for each case, since the cases that save change it and would
        // otherwise leave their files to the next one.
        files.Clear();
        AddSave("base", "manual", 100, "\"manual\" \"Hangar\" \"\"");
        AddSave("base", "auto", 100, "\"auto\" \"Hangar\" \"guis/assets/autosave/demo\"");
        Words(c.text);
        const std::string written = std::string("base/savegames/") + c.title + ".save";
        // For a taken title the file is there from the start, so its presence proves nothing; it
        // counts as saved only if the seeded content is gone.
        const bool saved = files.HasFile(written) && files.Contents(written) != "state";
        if (c.event != nullptr) {
            EXPECT_NE(std::find(words.begin(), words.end(), c.event), words.end()) << c.text << " " << c.title;
            EXPECT_FALSE(saved) << c.text << " " << c.title;
        } else {
            EXPECT_TRUE(saved) << c.text << " " << c.title;
            const std::vector<std::string> names = Names();
            EXPECT_NE(std::find(names.begin(), names.end(), c.title), names.end()) << c.text << ": the list is refreshed";
        }
    }
    menu.SetStateString("saveGameName", "");
    // Emptied so that one stray file of any kind would show. The argument 1 rules out the
    // overwrite question as the reason that nothing is written.
    files.Clear();
    Words("saveGame 1");
    EXPECT_TRUE(files.Paths().empty()) << "no title, no save";
}

TEST_F(MenuLists, LoadGameLoadsTheSelectedSaveFromItsFolder) {
    AddFile("maps/demo.map", "Version 2\n");
    Words("startGame demo");
    subject->SetGUI(&menu, nullptr);
    menu.SetStateString("saveGameName", "slot");
    // The stub game's marker goes into the save and has to come back as restoredMarker, which
    // proves that the selected file was read and not just that a load began.
    stubGame.marker = "slot state";
    Words("saveGame");
    const std::vector<std::string> names = Names();
    // The row is looked up, not assumed, because the autosave in the same list may come before or
    // after it.
    const auto slot = std::find(names.begin(), names.end(), "slot");
    ASSERT_NE(slot, names.end()) << "the game's own autosave is listed beside it";
    log.clear();
    // Rows count from 0, so the number of names is the first index past the last row.
    menu.SetStateString("loadgame_sel_0", std::to_string(names.size()).c_str());
    Words("loadGame");
    EXPECT_FALSE(Logged("game InitFromSaveGame maps/demo")) << "no row there";
    menu.SetStateString("loadgame_sel_0", std::to_string(slot - names.begin()).c_str());
    Words("loadGame");
    EXPECT_TRUE(Logged("game InitFromSaveGame maps/demo"));
    EXPECT_EQ(stubGame.restoredMarker, "slot state");
}

TEST_F(MenuLists, TheRestartMenuGetsTheSaveListToo) {
    AddSave("base", "alpha", 100, "\"Alpha\" \"Hangar\" \"\"");
    // Read straight from restartGui below, because MenuState looks at the main menu.
    subject->SetGUI(subject->restartGui, nullptr);
    EXPECT_STREQ(subject->restartGui->GetStateString("loadgame_item_0"),
                 (std::string("Alpha\t") + Sys_FormatLocalTime(100)).c_str());
    EXPECT_STREQ(subject->restartGui->GetStateString("loadgame_sel_0"), "-1");
}

// A shut-down session (an engine reload) keeps no rows for the menu words:
// the next start lists saves and mods afresh.
TEST_F(MenuLists, AShutDownSessionForgetsItsSaveAndModRows) {
    AddSave("base", "alpha", 100, "\"Alpha\" \"Hangar\" \"\"");
    files.mods = {{"base", "The game"}};
    Refresh();
    // Without these checks the test would also pass if the lists had never been filled.
    ASSERT_EQ(Names(), std::vector<std::string>{"alpha"});
    ASSERT_EQ(subject->modFolders.Num(), 1);
    subject->Shutdown();
    EXPECT_TRUE(Names().empty());
    EXPECT_TRUE(Folders().empty());
    EXPECT_EQ(subject->modFolders.Num(), 0);
}

TEST_F(MenuLists, ModsFillTheListAndLoadModReloadsIntoTheChosenOne) {
    files.mods = {{"base", "The game"}, {"mymod", "My mod"}};
    menu.SetStateString("modsList_item_2", "stale");
    Refresh();
    EXPECT_EQ(MenuState("modsList_item_0"), "The game");
    EXPECT_EQ(MenuState("modsList_item_1"), "My mod");
    EXPECT_EQ(MenuState("modsList_item_2"), "");
    EXPECT_EQ(MenuState("modsList_sel_0"), "-1");
    // Two mods give the rows 0 and 1, so these are no selection and the first index past the end.
    // Neither may queue a command.
    for (const char* outside : {"-1", "2"}) {
        menu.SetStateString("modsList_sel_0", outside);
        words.clear();
        Words("loadMod");
        EXPECT_TRUE(words.empty()) << outside;
    }
    menu.SetStateString("modsList_sel_0", "1");
    words.clear();
    Words("loadMod");
    EXPECT_STREQ(cvarSystem->GetString("fs_game"), "mymod");
    // The word sets fs_game and then only appends the reload to the command buffer. The exact list
    // also shows that nothing else was queued.
    EXPECT_EQ(words, std::vector<std::string>{"append reloadEngine menu\n"});
}

// The menu gets one flag more than there are names: "red;blue" sets skin1 to skin3, and an empty
// list still sets skin1. Names match without regard to case. In "red;blue;red" the third entry
// wins for red, and a skin not in the list, such as green, marks the first.
TEST_F(MenuLists, TheCurrentSkinIsTheLastEntryThatNamesIt) {
    struct Case {
        const char* skins;
        const char* current;
        std::vector<int> expected;  // skin1, skin2, ...
    } cases[] = {
        {"", "", {1}},
        {"red;blue", "BLUE", {0, 1, 0}},
        {"red;blue;red", "red", {0, 0, 1, 0}},
        {"red;blue", "green", {1, 0, 0}},
    };
    for (const Case& c : cases) {
        // Clears the flags of the case before. The third case sets skin4, and the fourth expects
        // that same key to be empty, so a leftover would fail it.
        for (int i = 1; i <= 5; i++) {
            menu.DeleteStateVar(("skin" + std::to_string(i)).c_str());
        }
        cvarSystem->SetString("mod_validSkins", c.skins);
        // An empty skin is passed as a pair of quotes, so the word gets an empty argument instead
        // of none.
        Words((std::string("mpSkin ") + (c.current[0] != '\0' ? c.current : "\"\"")).c_str());
        EXPECT_STREQ(cvarSystem->GetString("ui_skin"), c.current);
        for (size_t i = 0; i < c.expected.size(); i++) {
            const std::string key = "skin" + std::to_string(i + 1);
            EXPECT_EQ(MenuState(key.c_str()), std::to_string(c.expected[i])) << c.skins << " " << key;
        }
        EXPECT_EQ(MenuState(("skin" + std::to_string(c.expected.size() + 1)).c_str()), "") << c.skins;
    }
}

TEST_F(MenuLists, TheMapListShowsMapsOfTheGameTypeAndSelectsTheCurrentOne) {
    // Builds a map declaration in which "1" under a game type's name means that the map is offered
    // for it.
    auto map = [](const char* path, const char* name, const char* deathmatch, const char* team) {
        zkDict decl;
        decl.Set("path", path);
        decl.Set("name", name);
        decl.Set("Deathmatch", deathmatch);
        decl.Set("Team DM", team);
        return decl;
    };
    // The tower map has no name, so its row shows the path. The solo map allows neither game type
    // and must not appear in any list.
    files.maps = {map("maps/arena", "Arena", "1", "0"), map("maps/tower", "", "1", "1"),
                  map("maps/solo", "Solo", "0", "0"), map("maps/yard", "Yard", "0", "1")};
    // A game type of singleplayer or none lists the deathmatch maps. The current map is found
    // without regard to case (maps/TOWER), and one that is not listed (maps/none) gives way to the
    // first row.
    struct Case {
        const char* gameType;
        const char* current;
        std::vector<std::string> rows;
        const char* chosen;
    } cases[] = {
        {"singleplayer", "maps/TOWER", {"Arena", "maps/tower"}, "maps/tower"},
        {"", "maps/none", {"Arena", "maps/tower"}, "maps/arena"},
        {"Team DM", "maps/yard", {"maps/tower", "Yard"}, "maps/yard"},
    };
    for (const Case& c : cases) {
        cvarSystem->SetString("si_gameType", c.gameType);
        cvarSystem->SetString("si_map", c.current);
        Words("MAPScan");
        std::vector<std::string> rows;
        // The count comes from the session's list and the texts from the menu's state, so a row
        // counted but never written would show up as an empty string.
        for (int i = 0; i < subject->mapListGui->Num(); i++) {
            rows.emplace_back(menu.GetStateString(("mapList_item_" + std::to_string(i)).c_str()));
        }
        EXPECT_EQ(rows, c.rows) << c.gameType;
        EXPECT_STRCASEEQ(cvarSystem->GetString("si_map"), c.chosen) << c.gameType;
        EXPECT_STRCASEEQ(MenuState("current_levelshot").c_str(), (std::string("levelshots/") + c.chosen).c_str())
            << c.gameType;
    }
    // The list is still that of the last case, Team DM, so row 0 is the tower map.
    menu.SetStateString("mapList_sel_0", "0");
    Words("click_mapList");
    EXPECT_STREQ(cvarSystem->GetString("si_map"), "maps/tower");
    // Clears the selection. The first word scans the maps and selects the row of si_map again, so
    // the click after it finds a row and leaves the map as it was.
    menu.SetStateString("mapList_sel_0", "-1");
    Words("initCreateServerSettings click_mapList");
    EXPECT_STREQ(cvarSystem->GetString("si_map"), "maps/tower") << "the scan selects the current map again";
}

TEST_F(MenuLists, TheMainMenuStateFollowsTheCvarsAndTheGame) {
    cvarSystem->SetBool("g_nightmare", true);
    cvarSystem->SetBool("g_casino", false);
    cvarSystem->SetInteger("com_machineSpec", 2);
    // Text left in the field from before; entering the menu has to clear it.
    menu.SetStateString("inetGame", "typed");
    Refresh();
    EXPECT_EQ(MenuState("nightmare"), "1");
    EXPECT_EQ(MenuState("casino"), "0");
    EXPECT_EQ(MenuState("com_machineSpec"), "2");
    EXPECT_EQ(MenuState("inetGame"), "");
    EXPECT_EQ(MenuState("inGame"), "0");
    EXPECT_EQ(MenuState("serverlist_selid_0"), "-1");
    EXPECT_EQ(MenuState("browser_levelshot"), "guis/assets/loading/thumbs/nothing");
    EXPECT_EQ(MenuState("openAL"), "0") << "no device";
    Words("startGame demo");
    // The state is filled on entering the menu, so the running game shows only after this.
    Refresh();
    EXPECT_EQ(MenuState("inGame"), "1");
    EXPECT_EQ(MenuState("ingame"), "1");
}

// Adds a player definition with gaps: model 1 is complete, model 2 is absent, and model 3 has a
// name but no portrait and spells its model key in capitals, which the lookup must still find.
class PlayerModels : public MenuLists {
protected:
    void BeforeStart() override {
        AddFile("def/player.def",
                "entityDef player_vider_mp {\n"
                "  \"model_mp1\" \"models/a\"\n  \"mtr_modelPortrait1\" \"portraits/a\"\n"
                "  \"text_modelname1\" \"Ann\"\n"
                "  \"MODEL_MP3\" \"models/c\"\n  \"text_modelname3\" \"Cid\"\n"
                "}\n");
        RestartDecls();
        declManagerLocal.AddDeclFolder("def", ".def", DECL_ENTITYDEF);
    }
};

TEST_F(PlayerModels, ModelScanFillsThePortraitsAndClickChoosesOne) {
    cvarSystem->SetInteger("ui_modelNum", 3);
    // Turned on beforehand so that the check after the scan can tell whether the setting was put
    // back.
    cvarSystem->SetBool("com_precache", true);
    Words("modelscan");
    EXPECT_EQ(MenuState("mp_modelportrait1"), "portraits/a");
    EXPECT_EQ(MenuState("mp_modelname1"), "Ann");
    EXPECT_EQ(MenuState("mp_modelportrait3"), "guis/assets/menu/questionmark");
    EXPECT_EQ(MenuState("mp_currentmodelname"), "Cid");
    EXPECT_EQ(MenuState("mp_currentmodelportrait"), "guis/assets/menu/questionmark");
    EXPECT_TRUE(cvarSystem->GetBool("com_precache")) << "precaching is back on after the lookup";

    // The first click gives no number and the second names a model that the definition lacks; both
    // must leave the choice at 3.
    Words("click_modelList ; click_modelList 2");
    EXPECT_EQ(cvarSystem->GetInteger("ui_modelNum"), 3) << "no portrait for model 2";
    Words("click_modelList 1");
    EXPECT_EQ(cvarSystem->GetInteger("ui_modelNum"), 1);
    EXPECT_EQ(MenuState("mp_currentmodelportrait"), "portraits/a");
    EXPECT_EQ(MenuState("mp_currentmodelname"), "Ann");
}

TEST_F(MenuLists, WithoutThePlayerDefinitionModelScanSetsNothing) {
    Words("modelscan");
    // Not even the question mark portrait is set, unlike for a model that is defined but has no
    // portrait.
    EXPECT_EQ(MenuState("mp_currentmodelportrait"), "");
}

// OpenAL returns device names as one block, each name ended by a zero byte and the whole by an
// empty name. The joined list is separated by semicolons, so one inside a name would split it in
// two: "Two;Three" has to become "Two,Three". An empty block and a null pointer both give an empty
// text.
TEST(SoundDevices, NamesAreJoinedWithSemicolonsInsideNamesBecomeCommas) {
    EXPECT_EQ(std::string(JoinDeviceNames("One\0Two;Three\0\0").c_str()), "One;Two,Three");
    EXPECT_EQ(std::string(JoinDeviceNames("\0").c_str()), "");
    EXPECT_EQ(std::string(JoinDeviceNames(nullptr).c_str()), "");
}

TEST_F(MenuLists, TheNullDeviceIsShownWithItsNameAndEfxAnswer) {
    ALCdevice* device = alcOpenDevice(nullptr);
    ASSERT_NE(device, nullptr) << "OpenAL's null driver opens without a sound card";
    menuSound.device = device;
    menuSound.efxAnswer = 1;
    // Left empty so that the name found there after the word must have come from the device.
    cvarSystem->SetString("s_deviceName", "");
    words.clear();
    Words("sound init");
    const std::string name = SoundDeviceName(device).c_str();
    EXPECT_FALSE(name.empty());
    EXPECT_STREQ(cvarSystem->GetString("s_deviceName"), name.c_str());
    // Searched for and not compared whole, since the key may list other devices beside this one.
    EXPECT_NE(MenuState("device_name").find(name), std::string::npos);
    EXPECT_EQ(MenuState("openAL"), "1");
    EXPECT_EQ(MenuState("openal"), "1");
    EXPECT_EQ(MenuState("eax"), "1");
    // Asked of the device itself, because the answer depends on the OpenAL library in use. The eax
    // key above follows efxAnswer instead, so the two can differ.
    const bool efx = alcIsExtensionPresent(device, "ALC_EXT_EFX") == ALC_TRUE;
    EXPECT_EQ(MenuState("supportsEax"), efx ? "1" : "0");
    EXPECT_EQ(MenuState("mixeroption"), "0");
    EXPECT_EQ(words, std::vector<std::string>{"event UpdateOptions"});
    // Cleared before the device closes, so that the tear-down does not meet a pointer to a closed
    // device.
    menuSound.device = nullptr;
    alcCloseDevice(device);
}

}  // namespace
