#ifndef TESTS_GAME_PROCESS_DEMOENGINE_H
#define TESTS_GAME_PROCESS_DEMOENGINE_H

// An engine run in a copy of the demo data set, with the real game module,
// and the saves it writes.

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/engine/EnginePaths.h"
#include "tests/engine/process/EngineProcess.h"

// Leaves the pauses of a map change that are there for a player to see out
// of the engine's runs: the fade-out before a load and the loading screen's
// least second, which a run without a window spends waiting. Set by the game
// folder's autoexec rather than on the command line, whose start-up commands
// are few.
inline void LeaveOutLoadingPauses(EngineProcess& engine) {
    engine.WriteFile("base/autoexec.cfg", "set com_wipeSeconds 0\nset com_loadingScreenMsec 0\n");
}

class DemoEngine {
public:
    DemoEngine() {
        engine.InstallModule(enginetest::GameModule(), "game_x64.so");
        std::filesystem::copy(std::getenv("VANTREL_DEMO_DATA"), std::filesystem::path(engine.Root()) / "base",
                              std::filesystem::copy_options::recursive |
                                  std::filesystem::copy_options::overwrite_existing);
    }
    void LeaveOutLoadingPauses() { ::LeaveOutLoadingPauses(engine); }
    // The bytes of a save of that name, "" when there is none.
    std::string Save(const std::string& name) const {
        const std::string path = engine.FindSaveFile(name + ".save");
        return path.empty() ? "" : engine.ReadFile(path);
    }
    EngineProcess engine;
};

#endif
