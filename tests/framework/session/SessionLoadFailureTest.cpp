// Loads that fail or must not start: a failed map load ends in the main menu
// with the error in a message box and leaves no save half restored; a
// damaged save is refused with the running game kept; a timed menu word during a map change starts no second
// change; damaged command and render demos are errors that name their file.

#include "baselib/core/Exception.h"
#include "baselib/file/File.h"
#include "framework/files/DemoFile.h"
#include "renderer/world/RenderDemoCommands.h"
#include "tests/framework/session/SessionFixture.h"

namespace {

class SessionLoadFailure : public SessionTest {
protected:
    // The error the call raised; fails the test when it raised none.
    template <class Call>
    std::string ErrorOf(Call call) {
        try {
            call();
        } catch (const zkException& error) {
            return error.error;
        }
        ADD_FAILURE() << "no error";
        return "";
    }
    // The main menu is showing, covered by a message box that holds the text.
    void ExpectMenuWithMessage(const std::string& fragment) {
        EXPECT_TRUE(subject->messageBoxOpen);
        EXPECT_EQ(subject->GetActiveMenu(), subject->messageBoxGui);
        EXPECT_EQ(subject->coveredMenuGui, subject->mainMenuGui);
        const std::string shown = subject->messageBoxGui->GetStateString(sessionGui::MSG_MESSAGE);
        EXPECT_NE(shown.find(fragment), std::string::npos) << shown;
        EXPECT_FALSE(subject->mapLoading);
        EXPECT_FALSE(subject->changingMap);
    }
    void ExpectNoRestore() {
        EXPECT_FALSE(subject->restoringSave);
        EXPECT_EQ(subject->restoreFile, nullptr);
    }
    // The map the test started is still played: nothing of it was shut down or restored over, no
    // menu took its place, and once the refusal's box is closed the game runs its frames again.
    void ExpectGameKept(const std::string& place) {
        EXPECT_TRUE(subject->gameRunning) << place;
        EXPECT_STREQ(subject->GetCurrentMapName(), "maps/testmap") << place;
        EXPECT_FALSE(Logged("game MapShutdown")) << place;
        EXPECT_FALSE(Logged("game InitFromSaveGame maps/testmap")) << place;
        EXPECT_FALSE(Logged("game InitFromMap maps/testmap")) << place;
        EXPECT_NE(subject->coveredMenuGui, subject->mainMenuGui) << place;
        ExpectNoRestore();
        subject->CloseMessageBox();
        EXPECT_EQ(subject->GetActiveMenu(), nullptr) << place;
        const int frames = stubGame.frames;
        Advance(2);
        subject->Frame();
        EXPECT_GT(stubGame.frames, frames) << place;
    }
    void Truncate(const std::string& path, size_t bytes) {
        const std::string whole = TestHost().fileSystem.Contents(path);
        ASSERT_LT(bytes, whole.size());
        AddFile(path, whole.substr(0, bytes));
    }
};

TEST_F(SessionLoadFailure, AFailedMapLoadEndsInTheMainMenuWithTheErrorInAMessageBox) {
    StartOnMap("testmap");
    AddFile("maps/broken.map", "Version 2\n");
    render.failingMaps.insert("maps/broken");
    const std::string error = ErrorOf([&] { subject->BeginNewGame("broken", true); });
    EXPECT_NE(error.find("couldn't load maps/broken"), std::string::npos) << error;
    ExpectMenuWithMessage("couldn't load maps/broken");
    EXPECT_FALSE(subject->gameRunning);
}

TEST_F(SessionLoadFailure, ADamagedSaveIsRefusedBeforeTheRunningGameIsTouched) {
    StartOnMap("testmap");
    stubGame.marker = "saved state";
    Run("saveGame whole");
    const std::string whole = TestHost().fileSystem.Contents("savegames/whole.save");
    const size_t state = whole.find("saved state");
    const size_t health = whole.find("health");
    ASSERT_NE(state, std::string::npos);
    ASSERT_NE(health, std::string::npos);
    const auto flipped = [&](size_t at) {
        std::string damaged = whole;
        damaged[at] = static_cast<char>(damaged[at] ^ 0x10);
        return damaged;
    };
    // An older save (version 114, no checksum) whose first player text never ends.
    const std::string endless(zkDict::MAX_RECORD_TEXT + 8, 'k');
    const std::string older = std::string("\x04\0\0\0Vesk\x72\0\0\0", 12) + whole.substr(12, health - 12) + endless;
    struct Case {
        const char* place;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"game name", flipped(5), "its checksum does not match its contents"},
        {"version", flipped(8), "its checksum does not match its contents"},
        {"map name", flipped(17), "its checksum does not match its contents"},
        {"player information", flipped(health + 8), "its checksum does not match its contents"},
        {"game state", flipped(state + 3), "its checksum does not match its contents"},
        {"checksum", flipped(whole.size() - 1), "its checksum does not match its contents"},
        {"cut in the game state", whole.substr(0, state + 4), "its checksum is missing"},
        {"cut in the header", whole.substr(0, health + 2), "the player information of slot 0 does not read"},
        {"bytes added after the end", whole + "more", "its checksum is missing"},
        {"older save, header text that never ends", older, "the player information of slot 0 does not read"},
    };
    for (const Case& c : cases) {
        AddFile("savegames/damaged.save", c.bytes);
        log.clear();
        testCommon.Clear();
        EXPECT_FALSE(subject->LoadSavedGame("damaged", nullptr)) << c.place;
        EXPECT_TRUE(subject->messageBoxOpen) << c.place;
        const std::string shown = subject->messageBoxGui->GetStateString(sessionGui::MSG_MESSAGE);
        EXPECT_NE(shown.find("savegames/damaged.save is damaged"), std::string::npos) << c.place << ": " << shown;
        EXPECT_NE(shown.find(c.reason), std::string::npos) << c.place << ": " << shown;
        ExpectGameKept(c.place);
    }

    // The undamaged save still loads, and the restored game plays.
    log.clear();
    EXPECT_TRUE(subject->LoadSavedGame("whole", nullptr));
    EXPECT_TRUE(Logged("game InitFromSaveGame maps/testmap"));
    EXPECT_EQ(stubGame.restoredMarker, "saved state");
    ExpectNoRestore();
    const int frames = stubGame.frames;
    Advance(2);
    subject->Frame();
    EXPECT_GT(stubGame.frames, frames);
}

// A save whose game state the game cannot take back (it says so, or it raises
// an error partway through reading) never leaves the session stuck on it.
TEST_F(SessionLoadFailure, AGameStateTheGameCannotRestoreStartsTheMapFreshOrEndsInTheMenu) {
    StartOnMap("testmap");
    stubGame.marker = "saved state";
    Run("saveGame kept");

    // Refused: the saved map starts fresh, with its players, and plays.
    stubGame.restoreSucceeds = false;
    log.clear();
    int frames = stubGame.frames;
    EXPECT_TRUE(subject->LoadSavedGame("kept", nullptr));
    stubGame.restoreSucceeds = true;
    EXPECT_TRUE(Logged("game InitFromSaveGame maps/testmap"));
    EXPECT_TRUE(Logged("game InitFromMap maps/testmap"));
    EXPECT_TRUE(Logged("game SpawnPlayer 0"));
    EXPECT_EQ(stubGame.frames - frames, zkSessionLocal::SETTLING_FRAMES) << "a fresh start settles";
    EXPECT_TRUE(subject->gameRunning);
    ExpectNoRestore();
    frames = stubGame.frames;
    Advance(2);
    subject->Frame();
    EXPECT_GT(stubGame.frames, frames);

    // Raised partway: the main menu shows the error, and the save still loads afterwards.
    stubGame.restoreError = "bad entity record";
    const std::string error = ErrorOf([&] { subject->LoadSavedGame("kept", nullptr); });
    stubGame.restoreError.clear();
    EXPECT_NE(error.find("bad entity record"), std::string::npos) << error;
    ExpectMenuWithMessage("bad entity record");
    EXPECT_FALSE(subject->gameRunning);
    ExpectNoRestore();
    subject->CloseMessageBox();
    log.clear();
    stubGame.restoredMarker.clear();
    frames = stubGame.frames;
    EXPECT_TRUE(subject->LoadSavedGame("kept", nullptr));
    EXPECT_EQ(stubGame.restoredMarker, "saved state");
    EXPECT_EQ(stubGame.frames, frames) << "a restored game does not settle again";
    EXPECT_FALSE(Logged("game InitFromMap maps/testmap"));
    ExpectNoRestore();
    frames = stubGame.frames;
    Advance(2);
    subject->Frame();
    EXPECT_GT(stubGame.frames, frames);
}

TEST_F(SessionLoadFailure, StopDropsASaveBeingRestored) {
    StartOnMap("testmap");
    Run("saveGame kept");
    subject->restoreFile = TestHost().fileSystem.OpenFileRead("savegames/kept.save", true, nullptr);
    ASSERT_NE(subject->restoreFile, nullptr);
    subject->restoringSave = true;
    subject->Stop();
    ExpectNoRestore();
}

// The main menu's timed events still run on the loading screen's frames; a
// word that starts a map change there would nest a second change inside the
// first (and with a repeating event, nest until the stack ends).
TEST_F(SessionLoadFailure, AMenuWordDuringAMapChangeStartsNoSecondChange) {
    AddFile(sessionGui::MAIN_MENU,
            "windowDef Desktop { rect 0,0,640,480 menugui 1\n"
            "  onTime 0 { set \"cmd\" \"startGame other\" ; }\n"
            "}\n");
    Start();
    subject->StartMenu(false);
    AddFile("maps/testmap.map", "Version 2\n");
    AddFile("maps/other.map", "Version 2\n");
    Advance(10);
    log.clear();
    Run("map testmap");
    EXPECT_TRUE(Logged("game InitFromMap maps/testmap"));
    EXPECT_FALSE(Logged("game InitFromMap maps/other"));
    EXPECT_STREQ(subject->GetCurrentMapName(), "maps/testmap");
    EXPECT_TRUE(subject->gameRunning);
    EXPECT_FALSE(subject->changingMap);
}

class SessionDamagedDemo : public SessionLoadFailure {
protected:
    // Records "demos/<name>.cdemo" of some tics on the test map.
    void RecordCmdDemo(const char* name, int tics) {
        StartOnMap("testmap");
        while (subject->logIndex < tics) {
            Advance(2);
            subject->Frame();
        }
        Run((std::string("writeCmdDemo ") + name).c_str());
    }
};

TEST_F(SessionDamagedDemo, ACommandDemoCutInsideItsHeaderIsAnErrorNotACompletion) {
    RecordCmdDemo("cut", 6);
    Truncate("demos/cut.cdemo", 200);
    testCommon.Clear();
    const std::string error = ErrorOf([&] { subject->PlayCommandDemo("cut"); });
    EXPECT_NE(error.find("demos/cut.cdemo is damaged"), std::string::npos) << error;
    EXPECT_FALSE(PrintedText("Command demo completed"));
    EXPECT_EQ(subject->commandDemoFile, nullptr);
    ExpectMenuWithMessage("demos/cut.cdemo");
}

TEST_F(SessionDamagedDemo, ARenderDemoCutInsideARecordNamesItsFile) {
    Start();
    {
        zkDemoFile demo;
        ASSERT_TRUE(demo.OpenForWriting("demos/cut.demo"));
        // The version, then a view record that ends after its view number.
        for (int word : std::initializer_list<int>{3, 1, DEMO_RENDER_TOKEN, DC_RENDERVIEW, 7}) {
            demo.WriteInt(word);
        }
    }
    const std::string error = ErrorOf([&] { subject->StartPlayingRenderDemo("demos/cut"); });
    EXPECT_NE(error.find("demos/cut.demo"), std::string::npos) << error;
    EXPECT_EQ(subject->demoReader, nullptr);
    ExpectMenuWithMessage("demos/cut.demo");
}

}  // namespace
