#ifndef TESTS_GAME_PROCESS_DEMOENGINE_H
#define TESTS_GAME_PROCESS_DEMOENGINE_H

// An engine run in a copy of the demo data set, with the real game module,
// and the saves it writes.

#include <filesystem>
#include <string>

#include "tests/engine/EnginePaths.h"
#include "tests/engine/process/EngineProcess.h"
#include "tests/support/TestEnvironment.h"

class DemoEngine {
public:
    DemoEngine() {
        engine.InstallModule(enginetest::GameModule(), "game_x64.so");
        std::filesystem::copy(testenvironment::Required("VANTREL_DEMO_DATA"),
                              std::filesystem::path(engine.Root()) / "base",
                              std::filesystem::copy_options::recursive |
                                  std::filesystem::copy_options::overwrite_existing);
    }
    void PlayOnTheNullSoundDevice() { engine.PlayOnTheNullSoundDevice(); }
    // The bytes of a save of that name, "" when there is none.
    std::string Save(const std::string& name) const {
        const std::string path = engine.FindSaveFile(name + ".save");
        return path.empty() ? "" : engine.ReadFile(path);
    }
    EngineProcess engine;
};

#endif
