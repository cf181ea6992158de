// Save games of the data set's entities: every entity definition of the data
// set, alone on the tiny map with the data set's scripts, writes the same save
// again after that save is loaded, one frame after it spawned and five.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "baselib/core/Exception.h"
#include "game/GameLocal.h"
#include "game/gamesys/SaveGame.h"
#include "tests/game/GameWorldFixture.h"

namespace {

const std::string DATA_SET = "../../data/base/";

// Definitions whose round trip does not hold yet, each with the reason.
const std::map<std::string, std::string> KNOWN_DIFFERENCES = {
};

std::vector<std::string> DefinitionFiles() {
    std::vector<std::string> files;
    const std::string folder = std::string(std::getenv("VANTREL_TEST_DATA")) + "/" + DATA_SET + "def";
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() == ".def") {
            files.push_back(DATA_SET + "def/" + entry.path().filename().string());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

// The text with its escaped quotes made plain ones, which the fake declaration manager reads.
std::string PlainQuotes(std::string text) {
    for (size_t at = text.find("\\\""); at != std::string::npos; at = text.find("\\\"", at)) {
        text.replace(at, 2, "'");
    }
    return text;
}

class DataSetSaveRoundTrip : public GameWorldTest {
protected:
    void SetUp() override {
        GameWorldTest::SetUp();
        const std::regex entityDef(R"(^entityDef\s+(\S+))", std::regex::multiline);
        for (const std::string& file : DefinitionFiles()) {
            const std::string text = PlainQuotes(ReadTestData(file));
            decls.AddDefinitions(text);
            for (std::sregex_iterator it(text.begin(), text.end(), entityDef), end; it != end; ++it) {
                definitions.push_back((*it)[1]);
            }
        }
        for (const char* script : {"script/vesk_main.script", "script/tolm_defs.script"}) {
            TestHost().fileSystem.AddFile(script, ReadTestData(DATA_SET + script));
        }
        StartGame();
    }

    void TearDown() override {
        saveGameWorld = {};
        GameWorldTest::TearDown();
    }

    // "" when the game saves the same bytes after loading its own save, else what went wrong.
    std::string RoundTrip() {
        const std::string first = Save();
        if (!Load(first)) {
            return "its save was refused";
        }
        const std::string second = Save();
        if (first == second) {
            return "";
        }
        size_t at = 0;
        while (at < first.size() && at < second.size() && first[at] == second[at]) {
            at++;
        }
        return "saves of " + std::to_string(first.size()) + " and " + std::to_string(second.size()) +
               " bytes differ from byte " + std::to_string(at);
    }

    // The definition spawned alone on a fresh tiny map, then saved and loaded after one frame and after
    // five; "" when every round trip held.
    std::string AloneOnTheTinyMap(const std::string& classname) {
        try {
            StartMap();
            zkDict args;
            args.Set("classname", classname.c_str());
            args.Set("name", "alone");
            args.Set("origin", "0 0 32");
            if (!gameLocal.SpawnEntityDef(args)) {
                return "did not spawn";
            }
            Frame();
            if (std::string difference = RoundTrip(); !difference.empty()) {
                return "after 1 frame: " + difference;
            }
            for (int i = 0; i < 4; i++) {
                Frame();
            }
            if (std::string difference = RoundTrip(); !difference.empty()) {
                return "after 5 frames: " + difference;
            }
        } catch (const zkException& error) {
            return std::string("game error: ") + error.error;
        }
        return "";
    }

    std::vector<std::string> definitions;
};

TEST_F(DataSetSaveRoundTrip, ALoneRiserAndALoneMineSaveTheSameBytesAfterALoad) {
    for (const char* classname : {"func_riser", "harvester_demo_mine"}) {
        EXPECT_EQ(AloneOnTheTinyMap(classname), "") << classname;
    }
}

TEST_F(DataSetSaveRoundTrip, EveryDefinitionAloneSavesTheSameBytesAfterALoad) {
    ASSERT_GT(definitions.size(), 100u);
    for (const std::string& classname : definitions) {
        const std::string result = AloneOnTheTinyMap(classname);
        const auto known = KNOWN_DIFFERENCES.find(classname);
        if (known == KNOWN_DIFFERENCES.end()) {
            EXPECT_EQ(result, "") << classname;
        } else {
            EXPECT_NE(result, "") << classname << " holds now: take it off the list";
        }
    }
}

}  // namespace
