// Who takes a key event in play, when one slow frame holds the console's
// opening, the typing, Enter and the closing: the keys arrive as the platform
// writes them (an event for the queue and a sample for the generator, a
// character for printable keys), the event loop hands them to the session,
// and the user command built afterwards shows what reached the game's key
// bindings. Keys the console took never do; keys pressed before it opened or
// after it closed still do, and a key held across the opening comes up.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/CmdSystem.h"
#include "framework/console/ConsoleKeys.h"
#include "framework/console/ConsoleLocal.h"
#include "framework/events/EventLoop.h"
#include "framework/input/KeyInputLocal.h"
#include "framework/input/KeyNumbers.h"
#include "framework/input/UsercmdGenLocal.h"
#include "sys/events/EventQueue.h"
#include "sys/sdl/InputRings.h"
#include "tests/framework/session/SessionFixture.h"

namespace {

constexpr int LIGHTER_IMPULSE = 16;
constexpr int FORWARD_ACTION = 5;

// The lines the probe command ran, its arguments joined.
std::vector<std::string> probeRuns;

class SessionTarget : public zkEventTarget {
public:
    explicit SessionTarget(zkSessionLocal* to) : session(to) {}
    void NoteKeyEvent(int key, bool down) override { keyInputLocal.NoteKeyEvent(key, down); }
    void ProcessEvent(const zkSysEvent* event) override { session->ProcessEvent(event); }

private:
    zkSessionLocal* session;
};

// One key event as the platform delivers it.
struct keyStroke_t {
    int key;
    bool down;
};

class SessionKeyTakers : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        keyInputLocal.Init();
        cmdSystem->AddCommand("keyprobe", [](const zkCmdArgs& args) { probeRuns.emplace_back(args.Args()); },
                              CMD_FL_SYSTEM, "records what it was given");
        keyInputLocal.BindKey('f', "_impulse16");
        keyInputLocal.BindKey('w', "_forward");
        keyInputLocal.BindKey('g', "keyprobe bound");
        StartOnMap("testmap");
        typingConsole.Init();
        console = &typingConsole;
        usercmdGen = &commandGen;
        Sys_ResetEventQueue();
        Sys_ClearInputRings();
        probeRuns.clear();
    }
    void TearDown() override {
        Sys_ResetEventQueue();
        Sys_ClearInputRings();
        typingConsole.Shutdown();
        cmdSystem->RemoveCommand("keyprobe");
        keyInputLocal.Shutdown();
        SessionTest::TearDown();
    }

    static std::vector<keyStroke_t> Tap(int key) { return {{key, true}, {key, false}}; }
    static std::vector<keyStroke_t> ToggleConsole() { return Tap(CONSOLE_TOGGLE_KEY); }
    static std::vector<keyStroke_t> TypeLine(const std::string& text) {
        std::vector<keyStroke_t> strokes;
        for (char c : text) {
            for (const keyStroke_t& stroke : Tap(static_cast<unsigned char>(c))) {
                strokes.push_back(stroke);
            }
        }
        for (const keyStroke_t& stroke : Tap(K_ENTER)) {
            strokes.push_back(stroke);
        }
        return strokes;
    }

    // Writes the strokes as the platform's keyboard handler does, then runs
    // one frame's input: the events, the menu step and one command.
    userCommand_t Frame(const std::vector<std::vector<keyStroke_t>>& parts) {
        for (const std::vector<keyStroke_t>& part : parts) {
            for (const keyStroke_t& stroke : part) {
                Sys_QueEvent(0, SE_KEY, stroke.key, stroke.down ? 1 : 0, 0, nullptr);
                if (stroke.down && stroke.key >= ' ' && stroke.key < K_BACKSPACE) {
                    Sys_QueEvent(0, SE_CHAR, stroke.key, 0, 0, nullptr);
                }
                Sys_WriteKeySample(stroke.key, stroke.down);
            }
        }
        SessionTarget target(subject.get());
        eventLoop->SetTarget(&target);
        eventLoop->DrainEvents(true);
        eventLoop->SetTarget(nullptr);
        subject->RunMenuEvents();
        const userCommand_t command = commandGen.BuildCurrentCmd();
        cmdSystem->ExecuteBufferedCommands();
        return command;
    }

    static bool LitTheLighter(const userCommand_t& command) {
        return (command.flags & UCF_IMPULSE_SEQUENCE) != 0 && command.impulse == LIGHTER_IMPULSE;
    }

    zkConsoleLocal typingConsole;
    zkUsercmdGenLocal commandGen;
};

TEST_F(SessionKeyTakers, KeysTheConsoleTakesInOneFrameNeverReachTheBindings) {
    struct Case {
        const char* name;
        std::vector<std::vector<keyStroke_t>> frame;
        bool lighter;
        std::vector<std::string> probed;
    } cases[] = {
        {"typing a bound key at the console", {ToggleConsole(), TypeLine("keyprobe fwg"), ToggleConsole()}, false,
         {"fwg"}},
        {"a game key before the opening", {Tap('f'), ToggleConsole(), TypeLine("keyprobe w"), ToggleConsole()}, true,
         {"w"}},
        {"a game key after the closing", {ToggleConsole(), TypeLine("keyprobe w"), ToggleConsole(), Tap('f')}, true,
         {"w"}},
        {"a bound command after the closing", {ToggleConsole(), TypeLine("keyprobe f"), ToggleConsole(), Tap('g')},
         false, {"f", "bound"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        commandGen.ResetForNewMap();
        probeRuns.clear();
        const userCommand_t command = Frame(c.frame);
        EXPECT_EQ(LitTheLighter(command), c.lighter);
        EXPECT_EQ(command.forwardmove, 0);
        EXPECT_EQ(commandGen.GetActionState(FORWARD_ACTION), 0);
        EXPECT_EQ(probeRuns, c.probed);
        EXPECT_FALSE(typingConsole.IsActive());
    }
}

// Held before the console opened, released while it is open: the game sees
// the key come up, in the same slow frame or a later one.
TEST_F(SessionKeyTakers, AKeyHeldAcrossTheOpeningComesUpInTheGame) {
    const struct Case {
        const char* name;
        std::vector<std::vector<keyStroke_t>> releasingFrame;
        bool consoleOpenAfter;
    } cases[] = {
        {"released at the open console, closed in the same frame",
         {ToggleConsole(), TypeLine("keyprobe x"), {{'w', false}}, ToggleConsole()}, false},
        {"released at the open console, still open", {ToggleConsole(), {{'w', false}}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        commandGen.ResetForNewMap();
        EXPECT_EQ(Frame({{{'w', true}}}).forwardmove, 127);
        Frame(c.releasingFrame);
        EXPECT_EQ(typingConsole.IsActive(), c.consoleOpenAfter);
        if (typingConsole.IsActive()) {
            Frame({ToggleConsole()});
        }
        EXPECT_EQ(Frame({}).forwardmove, 0);
        EXPECT_EQ(commandGen.GetKeyDown('w'), 0);
    }
}

}  // namespace
