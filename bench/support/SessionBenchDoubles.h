#ifndef BENCH_SUPPORT_SESSIONBENCHDOUBLES_H
#define BENCH_SUPPORT_SESSIONBENCHDOUBLES_H

// The engine services a session benchmark runs on: a clock the benchmark
// advances, and a game, sound system, console and command generator that do
// nothing but keep their log. One set lives for the whole program.

#include <string>
#include <vector>

#include "tests/framework/session/SessionDoubles.h"
#include "tests/support/EngineCommandSystems.h"

template <typename gameDouble_t>
struct zkSessionBenchDoubles {
    std::vector<std::string> log;
    FakeSessionPlatform clock;
    FakeSoundSystem sound;
    FakeConsole console;
    FakeUsercmdGen commands;
    gameDouble_t game;

    // Starts the command systems and puts these doubles in the engine's
    // service pointers.
    void Install() {
        StartEngineCommandSystems();
        sound.log = &log;
        game.log = &log;
        soundSystem = &sound;
        ::console = &console;
        usercmdGen = &commands;
        ::game = &game;
    }
};

#endif
