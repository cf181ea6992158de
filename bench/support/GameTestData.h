#ifndef BENCH_SUPPORT_GAMETESTDATA_H
#define BENCH_SUPPORT_GAMETESTDATA_H

// The game tests' entity definitions and scripts, read from the source tree
// for benchmarks that start the game on them. The benchmark defines
// VANTREL_SOURCE_DIR.

#include <fstream>
#include <sstream>
#include <string>

#include "tests/game/support/GameFakes.h"
#include "tests/support/TestHost.h"

namespace benchdata {

inline std::string ReadSourceFile(const std::string& path) {
    std::ifstream file(std::string(VANTREL_SOURCE_DIR) + "/" + path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The test definitions (navigation types among them) into these declarations,
// and the two scripts the game compiles when it starts into the test host's
// files.
inline void AddGameTestData(FakeDeclManager& decls) {
    decls.AddDefinitions(ReadSourceFile("tests/data/game/def/test.def"));
    TestHost().fileSystem.AddFile("script/vesk_main.script", ReadSourceFile("tests/data/game/script/vesk_main.script"));
    TestHost().fileSystem.AddFile("script/tolm_defs.script", ReadSourceFile("tests/data/game/script/tolm_defs.script"));
}

}  // namespace benchdata

#endif
