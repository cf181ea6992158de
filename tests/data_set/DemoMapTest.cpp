// The demo map as the build compiled it: the world file holds the two areas
// the door's area portal splits the rooms into, that portal in the doorway,
// and the compile printed no warning.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/data_set/DataSetFixture.h"

namespace {

// The world file's tokens without its /* */ comments, quotes removed.
std::vector<std::string> ProcTokens(const std::string& text) {
    std::string plain;
    for (size_t i = 0; i < text.size(); i++) {
        if (text.compare(i, 2, "/*") == 0) {
            const size_t end = text.find("*/", i + 2);
            i = end == std::string::npos ? text.size() : end + 1;
            plain += ' ';
            continue;
        }
        plain += text[i] == '"' ? ' ' : text[i];
    }
    std::vector<std::string> tokens;
    std::istringstream in(plain);
    for (std::string token; in >> token;) {
        tokens.push_back(token);
    }
    return tokens;
}

class DemoMap : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(DataSetRoot().empty()) << "VANTREL_DATA_SET is not set";
        const std::filesystem::path proc = DataSetRoot() / "base" / "maps" / "demo.proc";
        ASSERT_TRUE(std::filesystem::exists(proc)) << proc;
        tokens = ProcTokens(ReadWholeFile(proc));
    }
    // The index just past the first occurrence of `word`, or the token count.
    size_t After(const std::string& word, size_t from = 0) const {
        for (size_t i = from; i < tokens.size(); i++) {
            if (tokens[i] == word) {
                return i + 1;
            }
        }
        return tokens.size();
    }
    std::vector<std::string> tokens;
};

TEST_F(DemoMap, TheDoorPortalSplitsTheRoomsIntoTwoAreas) {
    size_t at = After("interAreaPortals");
    ASSERT_LT(at + 3, tokens.size());
    ASSERT_EQ(tokens[at], "{");
    EXPECT_EQ(tokens[at + 1], "2") << "areas";
    ASSERT_EQ(tokens[at + 2], "1") << "inter-area portals";
    // One portal: point count, the two areas, then the points in parentheses.
    at += 3;
    const int points = std::stoi(tokens[at]);
    EXPECT_EQ(std::set<std::string>({tokens[at + 1], tokens[at + 2]}), std::set<std::string>({"0", "1"}));
    ASSERT_GE(points, 3);
    at += 3;
    for (int p = 0; p < points; p++, at += 5) {
        ASSERT_EQ(tokens[at], "(");
        const float x = std::stof(tokens[at + 1]), y = std::stof(tokens[at + 2]), z = std::stof(tokens[at + 3]);
        EXPECT_FLOAT_EQ(x, 392.0f) << "the portal cuts the door halves through their middle";
        EXPECT_TRUE(y >= 160.0f && y <= 224.0f && z >= 0.0f && z <= 128.0f) << y << " " << z;
    }
}

TEST_F(DemoMap, EachAreaHasItsModelAndShadowModelsNameTheMapLights) {
    std::set<std::string> models;
    for (size_t at = After("model"); at < tokens.size(); at = After("model", at)) {
        ASSERT_LT(at + 1, tokens.size());
        models.insert(tokens[at + 1]);
    }
    EXPECT_EQ(models.count("_area0"), 1u);
    EXPECT_EQ(models.count("_area1"), 1u);
    // The front end's shadow builder writes these once it is in; until then
    // none appear, and any that do must belong to one of the map's lights.
    const std::set<std::string> lights = {"_prelight_light_hall", "_prelight_light_plaster", "_prelight_light_vault"};
    for (const std::string& model : models) {
        if (model.rfind("_prelight_", 0) == 0) {
            EXPECT_EQ(lights.count(model), 1u) << model;
        }
    }
}

TEST_F(DemoMap, TheCompileLogHasNoWarning) {
    const std::string log = ReadWholeFile(DataSetRoot() / "demo.dmap.log");
    ASSERT_NE(log.find("---- dmap ----"), std::string::npos);
    EXPECT_EQ(log.find("WARNING"), std::string::npos) << log;
    EXPECT_NE(log.find("    2 areas"), std::string::npos) << log;
}

}  // namespace
