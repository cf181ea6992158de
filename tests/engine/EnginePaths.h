#ifndef TESTS_ENGINE_ENGINEPATHS_H
#define TESTS_ENGINE_ENGINEPATHS_H

// Where the engine tests find the built program, its fixture modules and its
// data set. The test runner names them in the environment rather than in
// compile definitions, so the sources compile the same in every clone and
// the shared compiler cache serves them all.

#include <string>

#include "tests/support/TestEnvironment.h"

namespace enginetest {

inline std::string PathFromEnvironment(const char* variable) {
    return testenvironment::Required(variable);
}

// A fixture module, e.g. FixtureModule("game_fixture_good").
inline std::string FixtureModule(const std::string& name) {
    return PathFromEnvironment("VANTREL_ENGINE_FIXTURES") + "/" + name + ".so";
}

inline std::string EngineProgram() {
    return PathFromEnvironment("VANTREL_ENGINE_PROGRAM");
}

inline std::string EngineDataDir() {
    return PathFromEnvironment("VANTREL_ENGINE_DATA");
}

// The game module the build makes (game_x64.so).
inline std::string GameModule() {
    return PathFromEnvironment("VANTREL_GAME_MODULE");
}

// The folder holding the built data set's "base" (the run script's fs_basepath).
inline std::string DataSetDir() {
    return PathFromEnvironment("VANTREL_DATA_SET");
}

// The project's committed data folder ("data/").
inline std::string DataSourceDir() {
    return PathFromEnvironment("VANTREL_DATA_SOURCE");
}

}  // namespace enginetest

#endif
