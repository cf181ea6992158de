// A save made while one thread waits for a time and another is inside a
// multi-frame event is loaded by a second process: both describe the same
// threads, and both go on to the same results.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "baselib/file/File_Memory.h"
#include "game/GameLocal.h"
#include "game/gamesys/SaveGame.h"
#include "tests/game/GameWorldFixture.h"
#include "tests/game/script/InterpreterFixture.h"

namespace {

// Both globals are assigned only after their thread goes on, so they show whether it did. waiter
// also carries 11 across the save in a local, which tests that the stack comes along.
const char* const MAP_SCRIPT =
    "scriptEvent void wait(float time);\n"
    "scriptEvent void probeThreeFrames(float value);\n"
    "float waited; float framed;\n"
    "void waiter() { float local = 11; sys.wait(0.2); waited = local; }\n"
    "void framer() { $probe.probeThreeFrames(4); framed = 1; }\n";

// A block is its size in four bytes followed by its bytes. Both ends run on one machine, so the
// byte order needs no conversion. Each write must take everything in one call, or the result is
// false.
bool SendBlock(int fd, const std::string& bytes) {
    const uint32_t size = static_cast<uint32_t>(bytes.size());
    return write(fd, &size, sizeof(size)) == sizeof(size) &&
           write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
}

bool ReceiveBlock(int fd, std::string& bytes) {
    uint32_t size = 0;
    if (read(fd, &size, sizeof(size)) != sizeof(size)) {
        return false;
    }
    bytes.assign(size, '\0');
    size_t done = 0;
    // A stream may deliver a block in pieces, so reading goes on until the announced size is
    // reached. A closed or failing socket gives 0 or less and ends the loop with false; a size of
    // 0 skips it and succeeds.
    while (done < size) {
        const ssize_t got = read(fd, bytes.data() + done, size - done);
        if (got <= 0) {
            return false;
        }
        done += static_cast<size_t>(got);
    }
    return true;
}

// Both processes come from one test body: the parent plays, saves and sends, the child loads and
// answers. State is compared as text, so a mismatch shows the differing line in the failure
// message.
class ScriptTwoProcess : public GameWorldTest {
protected:
    void SetUp() override {
        GameWorldTest::SetUp();
        // The script is added here, before the test body forks, so parent and child both have it
        // in their in-memory files.
        TestHost().fileSystem.AddFile("maps/tiny.script", MAP_SCRIPT);
    }
    void TearDown() override {
        saveGameWorld = {};  // the save pointed it at this fixture's worlds
        GameWorldTest::TearDown();
    }

    // The threads and the script's results, one line each.
    static std::string StateDump() {
        std::string dump = "time " + std::to_string(gameLocal.time) + "\n";
        zkThread::ForEachThread([&](const zkThread* thread) {
            // Position, call depth and bytes of locals are part of the line, so a thread restored
            // at another statement or with a different stack makes the dumps differ.
            const zkInterpreter& interpreter = thread->GetInterpreter();
            dump += std::to_string(thread->GetThreadNum()) + " " + thread->GetThreadName() + " waiting " +
                    std::to_string(thread->IsWaiting()) + " multi-frame " +
                    std::to_string(interpreter.InMultiFrameEvent()) + " at " + interpreter.CurrentFileName() + ":" +
                    std::to_string(interpreter.CurrentLineNumber()) + " depth " +
                    std::to_string(interpreter.CallDepth()) + " locals " + std::to_string(interpreter.LocalsUsed()) +
                    "\n";
        });
        for (const char* name : {"waited", "framed"}) {
            // A missing global or probe is written as none instead of being dereferenced, so a
            // failed load still gives a readable dump.
            const zkVarDef* def = gameLocal.program.FindDef(nullptr, name, &scriptNamespaceDef);
            dump += std::string(name) + " " + (def != nullptr ? std::to_string(*def->value.floatPtr) : "none") + "\n";
        }
        const auto* probe = static_cast<const ScriptProbe*>(gameLocal.FindEntity("probe"));
        dump += "frames left " + (probe != nullptr ? std::to_string(probe->framesLeft) : "none") + "\n";
        return dump;
    }
    // The dump after the load, then after 15 more frames.
    std::string DumpNowAndLater() {
        // The first dump must be taken before the frames run, since they change the state it
        // describes.
        std::string dumps = StateDump();
        for (int i = 0; i < 15; i++) {
            Frame();
        }
        return dumps + "later\n" + StateDump();
    }

    // The second process: loads the save it is sent and answers with its dumps. Exits.
    [[noreturn]] void RunLoader(int fd) {
        // The exit status tells the parent how far the loader got: 0 when the dumps were sent, 1
        // when receiving, loading or sending failed, 2 when something was thrown.
        int status = 1;
        try {
            StartGame();
            std::string bytes;
            if (ReceiveBlock(fd, bytes)) {
                zkFile_Memory file("save", bytes.data(), static_cast<int>(bytes.size()));
                if (gameLocal.InitFromSaveGame("maps/tiny", &renderWorld, &soundWorld, &file) &&
                    SendBlock(fd, DumpNowAndLater())) {
                    status = 0;
                }
            }
        } catch (...) {
            // Nothing may be thrown out of this function: the child is a copy of the test runner
            // and would go on as a second one.
            status = 2;
        }
        close(fd);
        // _exit ends the child without running the exit handlers or flushing the stdio buffers it
        // inherited from the parent through fork.
        _exit(status);
    }
};

TEST_F(ScriptTwoProcess, ASaveWithAWaitingAndAMultiFrameThreadLoadsElsewhereAsItWas) {
    int fds[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    // The fork comes before either side starts a game, so the child knows the saved state only
    // from the bytes it is sent.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(fds[0]);
        RunLoader(fds[1]);
    }
    // Each side closes the end it does not use. If the parent kept this one open, its read below
    // would never see the end of the stream after the child died, and the test would hang.
    close(fds[1]);

    StartTinyMap();
    zkDict args;
    args.Set("name", "probe");
    zkEntity* probe = gameLocal.SpawnEntityType(ScriptProbe::Type, &args);
    gameLocal.program.SetEntity("probe", probe);
    for (const char* function : {"waiter", "framer"}) {
        (new zkThread(gameLocal.program.FindFunction(function)))->Start();
    }
    // One frame is run so that the save falls in the middle of things: framer is inside its event
    // and waiter still has time to wait, as the two checks confirm.
    Frame();
    const std::string before = StateDump();
    EXPECT_NE(before.find("framer waiting 0 multi-frame 1"), std::string::npos) << before;
    EXPECT_NE(before.find("waiter waiting 1 multi-frame 0"), std::string::npos) << before;

    zkFile_Memory file("save");
    // The save is written before DumpNowAndLater moves this process 15 frames on, so both sides
    // count their frames from the same moment.
    gameLocal.WriteSaveGame(&file);
    ASSERT_TRUE(SendBlock(fds[0], std::string(file.GetDataPtr(), file.Length())));
    const std::string here = DumpNowAndLater();
    std::string there;
    EXPECT_TRUE(ReceiveBlock(fds[0], there));
    close(fds[0]);
    int status = -1;
    // waitpid collects the child after its answer was read. Only a normal exit with status 0
    // passes, so a crash after sending is noticed too.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "loader status " << status;

    EXPECT_EQ(there, here);
    // Equal dumps could also come from two processes in which nothing went on, so the final values
    // are checked as well.
    EXPECT_NE(here.find("waited 11"), std::string::npos) << here;
    EXPECT_NE(here.find("framed 1"), std::string::npos) << here;
}

}  // namespace
