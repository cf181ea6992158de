/*
 * Runs the engine with a window on an X server and judges each run by its exit status and the
 * lines it printed. One run is ended by a bound key, one by SIGTERM, and one stops at start-up
 * over its GL driver setting. For the key, a second thread in the test keeps pressing while the
 * main thread is held in Run, and the two share one atomic flag.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <chrono>
#include <string>
#include <thread>

#include "tests/engine/process/EngineProcess.h"
#include "tests/engine/EnginePaths.h"
#include "tests/engine/process/RunOutput.h"
#include "tests/engine/process/XKeys.h"

namespace {

// Presses keys on the X server through its test extension, the way a user's
// keyboard would. The libraries are loaded at run time: only their runtime
// packages are installed.
class XKeyboard {
public:
    // Any failure here leaves display null, which Ready reports. An early return keeps whichever
    // library did open in its handle, so the destructor still closes it.
    XKeyboard() {
        x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
        xtest = dlopen("libXtst.so.6", RTLD_NOW | RTLD_LOCAL);
        if (x11 == nullptr || xtest == nullptr) {
            return;
        }
        openDisplay = reinterpret_cast<OpenDisplay>(dlsym(x11, "XOpenDisplay"));
        closeDisplay = reinterpret_cast<CloseDisplay>(dlsym(x11, "XCloseDisplay"));
        keysymToKeycode = reinterpret_cast<KeysymToKeycode>(dlsym(x11, "XKeysymToKeycode"));
        flush = reinterpret_cast<Flush>(dlsym(x11, "XFlush"));
        fakeKey = reinterpret_cast<FakeKey>(dlsym(xtest, "XTestFakeKeyEvent"));
        fakeMotion = reinterpret_cast<FakeMotion>(dlsym(xtest, "XTestFakeMotionEvent"));
        if (openDisplay != nullptr && closeDisplay != nullptr && keysymToKeycode != nullptr && flush != nullptr &&
            fakeKey != nullptr && fakeMotion != nullptr) {
            // A null name makes Xlib take the server from the DISPLAY environment variable.
            display = openDisplay(nullptr);
        }
    }
    // The display goes first because closeDisplay points into libX11, which must still be loaded
    // for the call.
    ~XKeyboard() {
        if (display != nullptr) {
            closeDisplay(display);
        }
        if (xtest != nullptr) {
            dlclose(xtest);
        }
        if (x11 != nullptr) {
            dlclose(x11);
        }
    }
    bool Ready() const { return display != nullptr; }
    // Moves the pointer onto the point (the focus follows it without a
    // window manager) and presses and releases the key.
    void Tap(unsigned long keysym, int x, int y) {
        // Nothing here checks for null, so Ready must have returned true. Screen -1 means the one
        // the pointer is on, and the last argument of each fake event is a delay in milliseconds.
        fakeMotion(display, -1, x, y, 0);
        // The test extension takes keycodes, which depend on the server's keyboard mapping, so the
        // keysym is translated on each press.
        const unsigned int code = keysymToKeycode(display, keysym);
        fakeKey(display, code, 1, 0);
        fakeKey(display, code, 0, 0);
        // Xlib buffers requests; without the flush the events could sit in the client while the
        // presser sleeps.
        flush(display);
    }

private:
    using OpenDisplay = void* (*)(const char*);
    using CloseDisplay = int (*)(void*);
    using KeysymToKeycode = unsigned char (*)(void*, unsigned long);
    using Flush = int (*)(void*);
    using FakeKey = int (*)(void*, unsigned int, int, unsigned long);
    using FakeMotion = int (*)(void*, int, int, int, unsigned long);

    void* x11 = nullptr;
    void* xtest = nullptr;
    void* display = nullptr;
    OpenDisplay openDisplay = nullptr;
    CloseDisplay closeDisplay = nullptr;
    KeysymToKeycode keysymToKeycode = nullptr;
    Flush flush = nullptr;
    FakeKey fakeKey = nullptr;
    FakeMotion fakeMotion = nullptr;
};

// Inside the window wherever the fitting puts it on the test server's screen.
constexpr int POINTER_X = 200;
constexpr int POINTER_Y = 200;

class EngineWindow : public testing::Test {
protected:
    void SetUp() override {
        engine.InstallModule(enginetest::FixtureModule("game_fixture_good"), "game_x64.so");
    }
    EngineProcess engine;
};

TEST_F(EngineWindow, ABoundKeyPressedInTheWindowQuitsTheEngine) {
    XKeyboard keyboard;
    // Checked before the thread exists: a fatal assertion returns from the test, and destroying a
    // thread that was not joined terminates the program.
    ASSERT_TRUE(keyboard.Ready()) << "needs an X server with the test extension";
    std::atomic<bool> ended{false};
    // Presses F5 until the engine has ended: before its window is up and
    // its binding made, a press changes nothing.
    std::thread presser([&] {
        while (!ended) {
            keyboard.Tap(KEY_F5.keysym, POINTER_X, POINTER_Y);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    const EngineRun run =
        engine.Run({"+set", "com_skipRenderer", "0", "+set", "r_fullscreen", "0", "+bind", KEY_F5.name, "quit"});
    // Set only once Run has returned, so the presses cover the whole run. The join comes before
    // the first ASSERT for the same reason as above.
    ended = true;
    presser.join();
    ASSERT_FALSE(run.timedOut) << "the bound key never reached the engine\n" << run.output;
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(HasLine(run.log, "Initializing OpenGL subsystem (SDL3 backend)")) << run.log;
    EXPECT_TRUE(HasLine(run.log, "mouse: SDL3 initialized.")) << run.log;
    EXPECT_TRUE(HasLine(run.log, "Shutting down OpenGL subsystem (SDL3 backend)")) << run.log;
}

TEST_F(EngineWindow, AQuitSignalWithTheWindowOpenShutsDownCleanly) {
    const EngineRun run = engine.RunAndSignal({"+set", "com_skipRenderer", "0", "+set", "r_fullscreen", "0"},
                                              "mouse: SDL3 initialized.", SIGTERM);
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    EXPECT_TRUE(HasLine(run.output, "Shutting down OpenGL subsystem (SDL3 backend)")) << run.output;
}

TEST_F(EngineWindow, AGLDriverThatIsNoGLLibraryIsFatal) {
    // The closing "+quit" would let an engine that accepted the driver end normally, and the exit
    // status check would then fail.
    const EngineRun run = engine.Run({"+set", "com_skipRenderer", "0", "+set", "r_fullscreen", "0", "+set",
                                      "r_glDriver", "/tmp/evil.so", "+quit"});
    ASSERT_FALSE(run.timedOut) << run.output;
    EXPECT_NE(run.exitCode, 0) << run.output;
    // A non-zero status could come from another error, so the message must also name the rejected
    // file.
    EXPECT_NE(run.output.find("GLimp_Init() could not load r_glDriver \"/tmp/evil.so\""), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("Unable to initialize OpenGL"), std::string::npos) << run.output;
}

}  // namespace
