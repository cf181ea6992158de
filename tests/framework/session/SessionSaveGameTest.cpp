// Save games: names, the files written, refusals, loading back (including
// other versions and foreign files) and quick loads.

#include "baselib/core/Exception.h"
#include "baselib/file/File.h"
#include "engine/session/SaveCheck.h"
#include "tests/framework/session/SessionFixture.h"

namespace {

// Fixture for save tests. WriteSave builds files the session would not write itself, for the
// loading tests, while AnswerBoxes keeps refusals from waiting for a player. The other tests save
// through the session and compare the bytes in the stub file system or the calls logged by the
// stub game, sound and renderer.
class SessionSaveGame : public SessionTest {
protected:
    // A ".save" file as another program or version would write it.
    void WriteSave(const std::string& path, const char* gameName, int version, const char* map) {
        // The fields follow the order in which a save is read: game name, version, map, one
        // dictionary per client slot, then the game's state. No checksum is added, so the helper
        // suits versions up to 114. Only slot 0 gets a health value, 77, which the loading test
        // looks for afterwards.
        zkFile* file = TestHost().fileSystem.OpenFileWrite(path.c_str(), "fs_savepath");
        file->WriteString(gameName);
        file->WriteInt(version);
        file->WriteString(map);
        for (int i = 0; i < MAX_SESSION_CLIENTS; i++) {
            zkDict info;
            if (i == 0) {
                info.Set("health", "77");
            }
            info.WriteToFileHandle(file);
        }
        file->WriteString("saved state");
        TestHost().fileSystem.CloseFile(file);
    }
    // Closes the waiting box a refusal shows.
    void AnswerBoxes() {
        // A refusal stays in its box until it is answered, so the hook has to be installed before
        // the save is tried. The first modal frame passes untouched and a later one closes the
        // box.
        testCommon.onModalFrame = [this](int frame) {
            if (frame > 1 && subject->messageBoxOpen) {
                subject->HandleMsgCommands("mid");
            }
        };
    }
};

TEST_F(SessionSaveGame, SaveNamesLoseOnlyTheirFileExtensionAndUnsafeCharacters) {
    struct Case {
        const char* name;
        const char* expected;
    } cases[] = {
        {"quick", "quick"},
        {"My Save", "My_Save"},
        {"a/b\\c:d", "a_b_c_d"},
        {"x.save", "x"},
        {"Level 1.2", "Level_1_2"},
        {"Level 1.3", "Level_1_3"},
        {"^3AutoSave:^0 Hub", "_3AutoSave__0_Hub"},
        {"caf\xc3\xa9", "caf__"},
        {"q\"@?*", "q____"},
    };
    for (const Case& c : cases) {
        // The name is changed in place, so each case works on a copy. Only ".save" counts as an
        // extension: cutting at any dot would turn "Level 1.2" and "Level 1.3" into the same file.
        // Replacement goes byte by byte, so the two-byte last letter of "caf\xc3\xa9" becomes two
        // underscores.
        zkStr name = c.name;
        zkSessionLocal::SanitizeSaveName(name);
        EXPECT_STREQ(name.c_str(), c.expected) << c.name;
    }
}

TEST_F(SessionSaveGame, ASaveWritesTheHeaderTheGameStateThePictureAndTheDescription) {
    StartOnMap("testmap");
    // The blank and both quotes become underscores, giving Say__hi_ for the save, the picture and
    // the description. The original title survives only inside the .txt, where its quotes are
    // escaped.
    ASSERT_TRUE(subject->WriteSavedGame("Say \"hi\"", false)) << testCommon.Output();
    zkFile* file = TestHost().fileSystem.OpenFileRead("savegames/Say__hi_.save", true, nullptr);
    ASSERT_NE(file, nullptr);
    zkStr text;
    int version = 0;
    file->ReadString(text);
    EXPECT_STREQ(text.c_str(), "Vesk");
    file->ReadInt(version);
    EXPECT_EQ(version, 115);
    file->ReadString(text);
    EXPECT_STREQ(text.c_str(), "testmap");
    for (int i = 0; i < MAX_SESSION_CLIENTS; i++) {
        zkDict info;
        info.ReadFromFileHandle(file);
        // Slots without a player hold dictionaries with no health key, which read as 0. All slots
        // must be read even so, because the game state starts right behind the last one.
        EXPECT_EQ(info.GetInt("health"), i == 0 ? 100 : 0);
    }
    file->ReadString(text);
    EXPECT_STREQ(text.c_str(), "game state");
    EXPECT_EQ(file->Length() - file->Tell(), zkSaveCheck::TRAILER_SIZE) << "the checksum ends the file";
    TestHost().fileSystem.CloseFile(file);
    const std::string bytes = TestHost().fileSystem.Contents("savegames/Say__hi_.save");
    // The checksum covers all bytes before it, header included, and not itself. Any change to the
    // layout must therefore keep it as the last thing written.
    const size_t body = bytes.size() - zkSaveCheck::TRAILER_SIZE;
    EXPECT_EQ(bytes.substr(body), zkSaveCheck::Trailer(bytes.data(), static_cast<int>(body)));
    EXPECT_EQ(TestHost().fileSystem.Contents("savegames/Say__hi_.txt"), "\"Say \\\"hi\\\"\"\r\n\"testmap\"\r\n\"\"\r\n");
    EXPECT_EQ(render.captures, std::vector<std::string>{"savegames/Say__hi_.tga"});
    EXPECT_TRUE(subject->resyncTics);
    EXPECT_EQ(subject->saveNoticeGui->GetStateInt("messagetype"), 1);
    EXPECT_EQ(subject->saveNoticeUntil, subject->FrameMsec() + 3000);
}

TEST_F(SessionSaveGame, SavesAreRefusedWithoutAGameALivingPlayerOrSpace) {
    struct Case {
        const char* name;
        bool running;
        const char* health;
        int freeMegabytes;
        const char* message;
    } cases[] = {
        {"no map", false, "100", 1000, "Not playing a game."},
        {"dead player", true, "0", 1000, "You must be alive to save the game"},
        {"no health key", true, nullptr, 1000, "You must be alive to save the game"},
        {"disk nearly full", true, "100", 24, "Not enough drive space to save the game"},
    };
    StartOnMap("testmap");
    AnswerBoxes();
    // Each row breaks a single condition and leaves the others fulfilled, so the message shows
    // which check refused. The dead player, for instance, has 1000 megabytes free.
    for (const Case& c : cases) {
        subject->gameRunning = c.running;
        // Cleared first, so the row without a health value really has no such key and does not
        // inherit the one from the row before.
        stubGame.persistent[0].Clear();
        if (c.health != nullptr) {
            stubGame.persistent[0].Set("health", c.health);
        }
        clock.freeMegabytes = c.freeMegabytes;
        testCommon.Clear();
        EXPECT_FALSE(subject->WriteSavedGame("refused", false)) << c.name;
        EXPECT_TRUE(PrintedText(c.message)) << c.name;
        EXPECT_FALSE(SavedAnything()) << c.name;
        EXPECT_EQ(subject->activeMenu, nullptr) << c.name << ": the box was closed";
    }
}

TEST_F(SessionSaveGame, AGameFailingToWriteKeepsTheOldSave) {
    StartOnMap("testmap");
    Run("saveGame keep");
    const std::string before = TestHost().fileSystem.Contents("savegames/keep.save");
    ASSERT_FALSE(before.empty());
    // The new save is written to keep.save.tmp next to the old one. When the game throws halfway,
    // the old file must keep its bytes and the temporary one must be gone.
    stubGame.failWrite = true;
    EXPECT_THROW(subject->WriteSavedGame("keep", false), zkException);
    EXPECT_EQ(TestHost().fileSystem.Contents("savegames/keep.save"), before);
    EXPECT_FALSE(TestHost().fileSystem.HasFile("savegames/keep.save.tmp"));
    EXPECT_FALSE(sound.World(0)->IsPaused()) << "the game's sound resumes";
}

// The preview is drawn at a cropped size: a draw that fails gives the full
// size back, or every later frame would be drawn into the preview's corner.
TEST_F(SessionSaveGame, APreviewThatFailsToDrawUncropsTheRender) {
    StartOnMap("testmap");
    stubGame.failDraw = true;
    log.clear();
    EXPECT_THROW(subject->WriteSavedGame("cropped", false), zkException);
    EXPECT_EQ(LogIndex("uncrop"), LogIndex("crop 320") + 1) << "uncropped once, right after the crop";
    // Needed beside the comparison above: a missing crop gives -1, and an uncrop at index 0 would
    // then still look like the entry right after it.
    EXPECT_NE(LogIndex("crop 320"), -1);
    EXPECT_FALSE(sound.World(0)->IsPaused()) << "the game's sound resumes";
}

TEST_F(SessionSaveGame, SavesWhoseNamesDifferAfterADotStaySeparate) {
    StartOnMap("testmap");
    // Both saves are of the same map, so the marker makes their contents differ. If the two names
    // led to one file, the comparison would find equal bytes.
    stubGame.marker = "first";
    ASSERT_TRUE(subject->WriteSavedGame("Level 1.2", false));
    stubGame.marker = "second";
    ASSERT_TRUE(subject->WriteSavedGame("Level 1.3", false));
    EXPECT_NE(TestHost().fileSystem.Contents("savegames/Level_1_2.save"),
              TestHost().fileSystem.Contents("savegames/Level_1_3.save"));
    EXPECT_NE(TestHost().fileSystem.Contents("savegames/Level_1_2.txt").find("Level 1.2"), std::string::npos);
}

TEST_F(SessionSaveGame, SaveAndLoadRoundTrip) {
    StartOnMap("testmap");
    stubGame.marker = "where I was";
    Run("saveGame x");
    // Moving to another map first means that the map name and marker checked below must come from
    // the save and not from what was still running.
    AddFile("maps/elsewhere.map", "Version 2\n");
    Run("map elsewhere");
    log.clear();
    Run("loadGame x");
    EXPECT_TRUE(Logged("game InitFromSaveGame maps/testmap"));
    EXPECT_FALSE(Logged("game InitFromMap maps/testmap"));
    EXPECT_EQ(stubGame.restoredMarker, "where I was");
    EXPECT_STREQ(subject->GetCurrentMapName(), "maps/testmap");
    EXPECT_TRUE(subject->gameRunning);
    EXPECT_FALSE(subject->restoringSave);
    EXPECT_EQ(subject->restoreFile, nullptr);
    EXPECT_EQ(subject->GetSaveGameVersion(), 115);
    EXPECT_EQ(stubGame.frames, 20) << "a restored game is not settled";
}

TEST_F(SessionSaveGame, OtherVersionsAndProgramsLoadFreshOrNotAtAll) {
    struct Case {
        const char* gameName;
        int version;
        bool loads;
        bool restores;
    } cases[] = {
        // Saves of the version before the checksum load unchecked.
        {"Vesk", 114, true, true},   {"vantrel", 114, true, true}, {"VESK", 1, true, true},
        {"Vesk", 113, true, false},  {"Other", 114, false, false},
    };
    Start();
    // There are three outcomes. Versions 114 and 1 under an accepted name, whatever its case,
    // restore the saved state. Version 113 starts the map fresh but keeps the players' data, so
    // health is still 77. A foreign game name is refused with a warning. After each of them no
    // restore may be left pending and no file open.
    for (const Case& c : cases) {
        WriteSave("savegames/old.save", c.gameName, c.version, "oldmap");
        log.clear();
        testCommon.Clear();
        EXPECT_EQ(subject->LoadSavedGame("old", nullptr), c.loads) << c.gameName << " " << c.version;
        EXPECT_EQ(Logged("game InitFromSaveGame maps/oldmap"), c.restores) << c.gameName << " " << c.version;
        EXPECT_EQ(Logged("game InitFromMap maps/oldmap"), c.loads && !c.restores) << c.gameName << " " << c.version;
        if (!c.loads) {
            EXPECT_NE(testCommon.warnings.back().find("Attempted to load an invalid savegame: savegames/old.save"),
                      std::string::npos);
        } else {
            EXPECT_STREQ(subject->spawnInfo.clientPersistentInfo[0].GetString("health"), "77");
        }
        EXPECT_FALSE(subject->restoringSave);
        EXPECT_EQ(subject->restoreFile, nullptr);
    }
}

// Another game module is bound: the engine reloads and runs "loadGame" again
// with the very name asked for, whatever quotes or separators it holds.
TEST_F(SessionSaveGame, LoadingUnderAnotherModuleReloadsTheEngineAndLoadsTheSameName) {
    StartOnMap("testmap");
    for (const char* name : {"plain", "Say \"hi\"", "a; quit"}) {
        // The marker repeats the save's name, so the text restored later tells which of the three
        // saves was loaded.
        stubGame.marker = name;
        ASSERT_TRUE(subject->WriteSavedGame(name, false)) << name;
        // The save belongs to module "game" while another is active. LoadSavedGame then returns
        // true without loading anything; it only names the module to bind next and sets the game
        // type.
        cvarSystem->SetString("com_activeGameModule", "game_other");
        cvarSystem->SetString("com_nextGameModule", "");
        cvarSystem->SetString("si_gameType", "deathmatch");
        log.clear();
        EXPECT_TRUE(subject->LoadSavedGame(name, nullptr)) << name;
        EXPECT_FALSE(Logged("game InitFromSaveGame maps/testmap")) << name << ": nothing loads before the reload";
        EXPECT_STREQ(cvarSystem->GetString("com_nextGameModule"), "game") << name;
        EXPECT_STREQ(cvarSystem->GetString("si_gameType"), "singleplayer") << name;

        cvarSystem->SetString("com_activeGameModule", "game");
        stubGame.restoredMarker.clear();
        // Stands in for the engine reload: with the right module active, the kept arguments are
        // queued and run. They have to travel as arguments, since "a; quit" pasted into command
        // text would split at the semicolon and the quotes in the second name would end it early.
        ASSERT_TRUE(cmdSystem->ReplayReloadArgs()) << name;
        cmdSystem->ExecuteBufferedCommands();
        EXPECT_TRUE(Logged("game InitFromSaveGame maps/testmap")) << name << "\n" << testCommon.Output();
        EXPECT_EQ(stubGame.restoredMarker, name);
    }
    cvarSystem->SetString("com_nextGameModule", "");
}

TEST_F(SessionSaveGame, QuickLoadDuringPlayAsksOnceThenLoads) {
    StartOnMap("testmap");
    Run("saveGame quick");
    ASSERT_TRUE(TestHost().fileSystem.HasFile("savegames/_str_07178.save"));
    log.clear();
    Advance(10);
    // The first request during play loads nothing and opens a window of 5000 ms. The second, 100
    // tics later, falls inside it and loads, and the notice is taken down.
    EXPECT_FALSE(subject->LoadQuickSave());
    EXPECT_FALSE(Logged("game InitFromSaveGame maps/testmap"));
    EXPECT_EQ(subject->quickLoadArmedUntil, subject->FrameMsec() + 5000);
    Advance(100);
    EXPECT_TRUE(subject->LoadQuickSave());
    EXPECT_TRUE(Logged("game InitFromSaveGame maps/testmap"));
    EXPECT_EQ(subject->saveNoticeGui->GetStateInt("messagetype"), 0);

    // Without a running map the first request loads.
    subject->gameRunning = false;
    // Closes the window left from before, so that the load below can only be due to no game
    // running.
    subject->quickLoadArmedUntil = 0;
    log.clear();
    EXPECT_TRUE(subject->LoadQuickSave());
    EXPECT_TRUE(Logged("game InitFromSaveGame maps/testmap"));
}

TEST_F(SessionSaveGame, SavesAreLookedForInTheGivenFolderTheModAndTheBase) {
    // Makes the mod's folder one of those searched. The given folder comes before it, and the
    // search ends at the first folder that opens the file.
    cvarSystem->SetString("fs_game", "mymod");
    AddFile("savegames/found.save", "x");
    zkStr folder;
    zkFile* file = zkSessionLocal::OpenSaveFileInGameDirs("savegames/found.save", "given", &folder);
    ASSERT_NE(file, nullptr);
    EXPECT_STREQ(folder.c_str(), "given") << "the first folder that opens";
    TestHost().fileSystem.CloseFile(file);
    // The folder still holds "given" from the search before, so this also shows that a failed
    // search clears it.
    EXPECT_EQ(zkSessionLocal::OpenSaveFileInGameDirs("savegames/none.save", "given", &folder), nullptr);
    EXPECT_STREQ(folder.c_str(), "");
    cvarSystem->SetString("fs_game", "");
}

}  // namespace
