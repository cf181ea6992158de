// Command demos: the file written from the tic log, the replay that feeds the
// game the recorded commands tic by tic, consistency failures, the end of a
// demo (also under frame capture), timing and the console commands.

#include <cstring>

#include "baselib/file/File.h"
#include "engine/session/SessionCVars.h"
#include "tests/framework/session/SessionFixture.h"

namespace {

// Bytes before the first tic record of a demo written from a session whose
// dictionaries are as `spawnInfo`.
int HeaderBytes(const sessionSpawnInfo_t& spawnInfo) {
    // Measures the dictionaries by writing them to a scratch file, since their length depends on
    // what they hold. The server info comes first, then the user info and persistent info of each
    // client slot, as in the demo itself.
    zkFile* file = TestHost().fileSystem.OpenFileWrite("header-size.tmp", "fs_savepath");
    spawnInfo.serverInfo.WriteToFileHandle(file);
    for (int i = 0; i < MAX_SESSION_CLIENTS; i++) {
        spawnInfo.clientUserInfo[i].WriteToFileHandle(file);
        spawnInfo.clientPersistentInfo[i].WriteToFileHandle(file);
    }
    // The spawn commands are a fixed block, so their size is added without writing them. The
    // position has to be taken before the file is closed and removed.
    const int bytes = file->Tell() + static_cast<int>(sizeof(spawnInfo.spawnCommands));
    TestHost().fileSystem.CloseFile(file);
    TestHost().fileSystem.RemoveFile("header-size.tmp");
    return bytes;
}

// A game whose hash follows its state: the commands it ran since the map
// started. It keeps every command of the current map, the settling frames
// included.
class ReplayGame : public StubGame {
public:
    // Clearing here makes a replay, which loads the map again, start from the same empty state as
    // the recording did. Without that the hashes of the two runs could not agree. The hook runs
    // last, so it sees the game already reset.
    void InitFromMap(const char* mapName, zkRenderWorld* renderWorld, zkSoundWorld* soundWorld, bool a, bool b,
                     int c) override {
        StubGame::InitFromMap(mapName, renderWorld, soundWorld, a, b, c);
        received.clear();
        state = 0;
        if (onInitFromMap) {
            onInitFromMap();
        }
    }
    // Replaces the stub's hash with one that depends on the order of the commands. From state 0,
    // moves 0 then 1 give 7 and then 7 * 31 + 8 = 225, while 1 then 0 give 8 and then 255. The 7
    // makes a tic without movement count too, and the unsigned state wraps on overflow.
    gameFrameResult_t RunFrame(const userCommand_t* command) override {
        gameFrameResult_t result = StubGame::RunFrame(command);
        received.push_back(*command);
        state = state * 31u + static_cast<uint32_t>(command->forwardmove + 7);
        // A constant 0 matches log entries that were blanked instead of played.
        result.consistencyHash = zeroHash ? 0 : static_cast<int32_t>(state);
        return result;
    }
    std::vector<userCommand_t> received;
    std::function<void()> onInitFromMap;
    uint32_t state = 0;
    bool zeroHash = false;
};

// Sizes are compared first because std::equal walks b for as many elements as a has. The memcmp
// makes every byte of a command count, not only the movement.
bool SameCommands(const std::vector<userCommand_t>& a, const std::vector<userCommand_t>& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](const userCommand_t& x, const userCommand_t& y) { return std::memcmp(&x, &y, sizeof x) == 0; });
}

// Puts the hashing game in place of the fixture's own before a test starts its session. The tests
// then record with Record, start a replay by console command and step it with FinishReplay or
// Play.
class SessionCmdDemo : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        game = &replayGame;
        replayGame.log = &log;
    }
    void TearDown() override {
        // The cvar outlives the fixture, so it is set to 2 again for whichever test runs next.
        com_aviDemoTics.SetInteger(2);
        SessionTest::TearDown();
    }
    // Runs frames of `ticsPerFrame` new tics until `tics` game tics ran.
    void Play(int tics, int ticsPerFrame = 5) {
        // The target is relative to the current log index, and the last step is trimmed to land on
        // it: 23 tics in steps of 5 run as 5, 5, 5, 5 and 3. The loop ends only if the index keeps
        // rising, so a map must be running and the log must have room.
        const int target = subject->logIndex + tics;
        while (subject->logIndex < target) {
            Advance(std::min(ticsPerFrame, target - subject->logIndex));
            subject->Frame();
        }
    }
    // Starts the map, plays and writes "demos/<name>.cdemo"; the commands the game ran.
    std::vector<userCommand_t> Record(const char* name, int tics) {
        // A test may already have started the session, or may record after a failed command. In
        // that case the map is loaded through the console instead of starting a second time.
        if (subject->initialized) {
            AddFile("maps/testmap.map", "Version 2\n");
            Run("map testmap");
        } else {
            StartOnMap("testmap");
        }
        Play(tics);
        Run((std::string("writeCmdDemo ") + name).c_str());
        // Returned as a copy, because the map load of the replay clears the game's list.
        return replayGame.received;
    }
    // Frames of one new tic until the replay ends (at most `limit`).
    void FinishReplay(int limit = 1000) {
        // One tic per frame keeps the log index exact at the point where the replay ends. The
        // limit stops a replay that never ends from hanging the test.
        for (int i = 0; i < limit && subject->commandDemoFile != nullptr; i++) {
            Advance(1);
            subject->Frame();
        }
    }
    int FileBytes(const std::string& path) const {
        return static_cast<int>(TestHost().fileSystem.Contents(path).size());
    }
    ReplayGame replayGame;
};

TEST_F(SessionCmdDemo, ARecordedDemoReplaysTicForTicAndEndsWithLiveInput) {
    const std::vector<userCommand_t> recorded = Record("run", 23);
    ASSERT_EQ(FileBytes("demos/run.cdemo"), HeaderBytes(subject->spawnInfo) + 23 * 36);
    EXPECT_TRUE(PrintedText("writing save data to demos/run.cdemo"));

    Run("playCmdDemo run");
    EXPECT_NE(subject->commandDemoFile, nullptr);
    FinishReplay();

    // Both lists begin at a map load, so the settling frames appear in each. The replay has one
    // command more, from the tic that ran into the end of the file.
    ASSERT_EQ(replayGame.received.size(), recorded.size() + 1);
    EXPECT_TRUE(SameCommands({replayGame.received.begin(), replayGame.received.end() - 1}, recorded));
    EXPECT_TRUE(PrintedText("Command demo completed at logIndex 23\n"));
    EXPECT_FALSE(PrintedText("Consistency failure"));
    // The tic that found the end of the file took live input.
    EXPECT_EQ(replayGame.received.back().forwardmove, static_cast<int8_t>(commands.built));
    EXPECT_TRUE(subject->gameRunning);
    EXPECT_EQ(subject->logIndex, 24);
}

TEST_F(SessionCmdDemo, TheFileHoldsTheSpawnRecordThenLittleEndianTicRecords) {
    StartOnMap("testmap");
    // Marking a single slot shows that the dictionaries are stored in client order.
    subject->spawnInfo.clientPersistentInfo[3].Set("ammo", "12");
    Play(3);
    Run("writeCmdDemo layout");
    zkFile* file = TestHost().fileSystem.OpenFileRead("demos/layout.cdemo", true, nullptr);
    ASSERT_NE(file, nullptr);
    zkDict info;
    info.ReadFromFileHandle(file);
    EXPECT_STREQ(info.GetString("si_map"), "testmap");
    for (int i = 0; i < MAX_SESSION_CLIENTS; i++) {
        // The first read is the client's user info. The second replaces it with the persistent
        // info, the only one checked here.
        info.ReadFromFileHandle(file);
        info.ReadFromFileHandle(file);
        EXPECT_STREQ(info.GetString("ammo"), i == 3 ? "12" : "") << i;
    }
    char spawnCommands[1024];
    ASSERT_EQ(file->Read(spawnCommands, sizeof spawnCommands), 1024);
    for (int tic = 0; tic < 3; tic++) {
        // A record is 36 bytes: 32 of command, with the forward move at byte 13, and then the 4
        // bytes of the hash. Putting the hash together byte by byte checks its order in the file
        // whatever the host's own order is.
        unsigned char record[36];
        ASSERT_EQ(file->Read(record, sizeof record), 36);
        EXPECT_EQ(static_cast<int8_t>(record[13]), subject->ticLog[tic].command.forwardmove);
        const int hash = record[32] | record[33] << 8 | record[34] << 16 | record[35] << 24;
        EXPECT_EQ(hash, subject->ticLog[tic].consistencyHash);
    }
    // Nothing may follow the third record.
    char extra = 0;
    EXPECT_EQ(file->Read(&extra, 1), 0);
    TestHost().fileSystem.CloseFile(file);
}

TEST_F(SessionCmdDemo, AChangedHashIsAConsistencyFailureThatStopsTheSession) {
    Record("bent", 10);
    std::string bytes = TestHost().fileSystem.Contents("demos/bent.cdemo");
    const size_t seventh = bytes.size() - 4 * 36 + 32;   // hash of the record at log index 6
    // An XOR with a nonzero value is sure to change the byte, which writing a fixed value would
    // not be.
    bytes[seventh] = static_cast<char>(bytes[seventh] ^ 0x55);
    TestHost().fileSystem.AddFile("demos/bent.cdemo", bytes);

    Run("playCmdDemo bent");
    FinishReplay();
    EXPECT_TRUE(PrintedText("Consistency failure on logIndex 6\n"));
    EXPECT_FALSE(subject->gameRunning);
    EXPECT_EQ(subject->commandDemoFile, nullptr);
}

// A file that ends inside a tic record lost the rest of the demo: the
// replay stops with an error naming the file and the record, the commands
// before the cut were played, and nothing reports a completed demo.
TEST_F(SessionCmdDemo, ADemoCutInsideATicRecordIsAnErrorNamingTheFileAndTheRecord) {
    const std::vector<userCommand_t> recorded = Record("cut", 10);
    const std::string whole = TestHost().fileSystem.Contents("demos/cut.cdemo");
    const int header = HeaderBytes(subject->spawnInfo);
    ASSERT_EQ(static_cast<int>(whole.size()), header + 10 * 36);
    // Keeps records 0 to 3 whole and 20 of the 36 bytes of record 4.
    AddFile("demos/cut.cdemo", whole.substr(0, static_cast<size_t>(header + 4 * 36 + 20)));

    std::string error;
    try {
        Run("playCmdDemo cut");
        FinishReplay();
    } catch (const zkException& raised) {
        error = raised.error;
    }
    EXPECT_NE(error.find("command demo demos/cut.cdemo is damaged: its tic record 4 is cut short"), std::string::npos)
        << error;
    EXPECT_FALSE(PrintedText("Command demo completed"));
    EXPECT_EQ(subject->commandDemoFile, nullptr);
    // The size check guards the step back from the end below. Counting from the end skips the
    // settling frames: the last 10 recorded commands are the demo's records, so end - 10 up to end
    // - 6 are records 0 to 3.
    ASSERT_GE(replayGame.received.size(), 4u);
    EXPECT_TRUE(SameCommands({replayGame.received.end() - 4, replayGame.received.end()},
                             {recorded.end() - 10, recorded.end() - 6}));
}

TEST_F(SessionCmdDemo, ADemoWrittenRightAfterTheMapStartEndsOnItsFirstTic) {
    StartOnMap("testmap");
    Run("writeCmdDemo empty");
    ASSERT_EQ(FileBytes("demos/empty.cdemo"), HeaderBytes(subject->spawnInfo));
    Run("playCmdDemo empty");
    // No frames are stepped here: the play command runs a first tic itself and already meets the
    // end of the file.
    EXPECT_TRUE(PrintedText("Command demo completed at logIndex 0\n"));
    EXPECT_EQ(subject->commandDemoFile, nullptr);
    EXPECT_TRUE(subject->gameRunning);
}

TEST_F(SessionCmdDemo, AFullLogWritesExactlyItsRecordsForOneClientWhateverTheClientCount) {
    StartOnMap("testmap");
    // Moves the index close to the end so that two tics fill the log. The five tics after that
    // must not push the index past its size.
    subject->logIndex = zkSessionLocal::TIC_LOG_SIZE - 2;
    Play(2);
    Advance(5);
    subject->Frame();
    EXPECT_EQ(subject->logIndex, zkSessionLocal::TIC_LOG_SIZE);
    // More client slots than the one the log holds must not reach past its end.
    subject->clientCount = 4;
    Run("writeCmdDemo full");
    EXPECT_EQ(FileBytes("demos/full.cdemo"), HeaderBytes(subject->spawnInfo) + zkSessionLocal::TIC_LOG_SIZE * 36);
}

TEST_F(SessionCmdDemo, WriteCmdDemoNamesAndUsage) {
    StartOnMap("testmap");
    // The first automatic name is taken, so the command has to move on to 001 and leave the
    // existing file alone.
    AddFile("demos/cmdDemo000.cdemo", "taken");
    Run("writeCmdDemo");
    EXPECT_TRUE(TestHost().fileSystem.HasFile("demos/cmdDemo001.cdemo"));
    EXPECT_EQ(TestHost().fileSystem.Contents("demos/cmdDemo000.cdemo"), "taken");

    Run("writeCmdDemo a b");
    EXPECT_TRUE(PrintedText("usage: writeCmdDemo [demoName]\n"));
    EXPECT_FALSE(TestHost().fileSystem.HasFile("demos/a.cdemo"));

    TestHost().fileSystem.refuseWrites = true;
    Run("writeCmdDemo refused");
    EXPECT_TRUE(PrintedText("Couldn't open for writing demos/refused.cdemo\n"));
    TestHost().fileSystem.refuseWrites = false;

    // Called directly, because the console command without an argument picks a numbered name and
    // never passes an empty one.
    subject->WriteCmdDemo("");
    EXPECT_TRUE(PrintedText("zkSessionLocal::WriteCmdDemo: no name specified\n"));
}

TEST_F(SessionCmdDemo, MissingDemosAndExitingAReplay) {
    Start();
    Run("exitCmdDemo");
    EXPECT_TRUE(PrintedText("not reading from a cmdDemo\n"));
    Run("playCmdDemo nothere");
    EXPECT_TRUE(PrintedText("Couldn't open demos/nothere.cdemo\n"));
    EXPECT_FALSE(subject->gameRunning);

    Record("exit", 8);
    Run("playCmdDemo exit.cdemo");
    Play(3);
    Run("exitCmdDemo");
    // The play command ran one tic and Play three more, which makes 4.
    EXPECT_TRUE(PrintedText("Command demo exited at logIndex 4\n"));
    EXPECT_EQ(subject->commandDemoFile, nullptr);
    const int built = commands.built;
    Play(2);
    // After the exit each tic builds a live command again, so two tics add two.
    EXPECT_EQ(commands.built, built + 2);
}

TEST_F(SessionCmdDemo, ADemoThatVanishesDuringTheMapLoadIsNotReadAgain) {
    Record("gone", 6);
    bool removed = false;
    // Set only after Record, so that the map load of the recording does not trigger it. The file
    // then disappears in the middle of the replay's own load.
    replayGame.onInitFromMap = [&] {
        TestHost().fileSystem.RemoveFile("demos/gone.cdemo");
        removed = true;
    };
    Run("playCmdDemo gone");
    ASSERT_TRUE(removed);
    EXPECT_TRUE(PrintedText("Couldn't open demos/gone.cdemo\n"));
    EXPECT_EQ(subject->commandDemoFile, nullptr);
    EXPECT_TRUE(subject->gameRunning);
}

TEST_F(SessionCmdDemo, TimeCmdDemoCountsMinutesOfSixtyTicSeconds) {
    StartOnMap("testmap");
    // The blanked log entries below carry hash 0, and the game has to report the same or the
    // replay would stop on a consistency failure.
    replayGame.zeroHash = true;
    // At 60 tics a second, 7200 tics are 120 seconds, so exactly two minutes are reported and no
    // third.
    subject->logIndex = 7200;
    for (int i = 0; i < 7200; i++) {
        subject->ticLog[i] = {};
    }
    Run("writeCmdDemo hour");
    const int screensBefore = render.frames;
    Run("timeCmdDemo hour");
    const std::string out = testCommon.Output();
    EXPECT_NE(out.find("minute 1 took"), std::string::npos);
    EXPECT_NE(out.find("minute 2 took"), std::string::npos);
    EXPECT_EQ(out.find("minute 3 took"), std::string::npos);
    EXPECT_NE(out.find("120 seconds of game, replayed in"), std::string::npos);
    EXPECT_FALSE(PrintedText("Consistency failure"));
    // The first screen and one per minute; the map load draws its own.
    EXPECT_GE(render.frames - screensBefore, 3);
}

TEST_F(SessionCmdDemo, AviCmdDemoCapturesToTheEndOfTheFileAndLeavesTheSessionUsable) {
    Record("movie", 12);
    Run("aviCmdDemo movie");
    EXPECT_TRUE(subject->capturingFrames);
    FinishReplay();
    EXPECT_TRUE(PrintedText("Command demo completed at logIndex 12\n"));
    EXPECT_FALSE(subject->capturingFrames);
    EXPECT_FALSE(subject->gameRunning);
    EXPECT_TRUE(TestHost().fileSystem.HasFile("demos/movie/movie.roqParam"));
    // Stops the test before front() is called on an empty list.
    ASSERT_FALSE(clock.screenshots.empty());
    EXPECT_EQ(clock.screenshots.front().name, "demos/movie/movie_00000.tga");
    // The worlds are kept: the next map starts and runs.
    ASSERT_NE(subject->gameRenderWorld, nullptr);
    Run("map testmap");
    EXPECT_TRUE(subject->gameRunning);
    Play(3);
}

TEST_F(SessionCmdDemo, AviCmdDemoWithoutADemoCapturesNothing) {
    Start();
    Run("aviCmdDemo nothere");
    // No replay runs here that could reach its end and switch capturing off again, so the flag
    // must not stay set.
    EXPECT_FALSE(subject->capturingFrames);
}

}  // namespace
