#ifndef TESTS_GAME_SUPPORT_DATASETWORLD_H
#define TESTS_GAME_SUPPORT_DATASETWORLD_H

// The game world of the tests with the data set's own entity definitions and
// scripts in place of the fixture ones: what a definition or a script of the
// data set does is played from the data set itself.

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "game/GameLocal.h"
#include "tests/game/GameWorldFixture.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TextPatterns.h"

namespace datasetworld {

// The data set's base folder, as a test data path.
inline const std::string DATA_SET = "../../data/base/";

// The data set's definition files, as test data paths, in name order.
inline std::vector<std::string> DefinitionFiles() {
    std::vector<std::string> files;
    const std::string folder = testenvironment::Required("VANTREL_TEST_DATA") + "/" + DATA_SET + "def";
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() == ".def") {
            files.push_back(DATA_SET + "def/" + entry.path().filename().string());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

// The text with its escaped quotes made plain ones, which the fake declaration manager reads.
inline std::string PlainQuotes(std::string text) {
    for (size_t at = text.find("\\\""); at != std::string::npos; at = text.find("\\\"", at)) {
        text.replace(at, 2, "'");
    }
    return text;
}

// Every entity definition's name, in file order.
inline std::vector<std::string> DefinitionNames() {
    std::vector<std::string> names;
    for (const std::string& file : DefinitionFiles()) {
        for (const textpattern::groups_t& definition : textpattern::FindAll(
                 testenvironment::ReadTestData(file), R"(^entityDef\s+(\S+))", textpattern::lines_t::EACH_LINE)) {
            names.push_back(definition[1]);
        }
    }
    return names;
}

}  // namespace datasetworld

class DataSetWorldTest : public GameWorldTest {
protected:
    void SetUp() override {
        GameWorldTest::SetUp();
        for (const std::string& file : datasetworld::DefinitionFiles()) {
            decls.AddDefinitions(datasetworld::PlainQuotes(ReadTestData(file)));
        }
        for (const char* script : {zkGameLocal::MAIN_SCRIPT, "script/tolm_defs.script"}) {
            TestHost().fileSystem.AddFile(script, ReadTestData(datasetworld::DATA_SET + script));
        }
        StartGame();
    }

    // A monster of the class spawned at the map's middle under the name; nullptr when the spawn fails.
    static zkEntity* SpawnMonster(const char* classname, const char* name) {
        zkDict args;
        args.Set("classname", classname);
        args.Set("name", name);
        args.Set("origin", "0 0 32");
        zkEntity* monster = nullptr;
        return gameLocal.SpawnEntityDef(args, &monster) ? monster : nullptr;
    }
};

#endif
