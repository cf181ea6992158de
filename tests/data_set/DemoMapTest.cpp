// The demo map as the build compiled it: the world file holds the three areas
// the door's and the arch's area portals split the rooms into, those portals
// in the doorway and the arch, and the compile printed no warning.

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

// Where each portal lies: its plane across x and the doorway's extent in y and z.
struct portalPlace_t {
    const char* name;
    float x;
    float yLow, yHigh, zHigh;
};

TEST_F(DemoMap, TheDoorAndArchPortalsSplitTheRoomsIntoThreeAreas) {
    size_t at = After("interAreaPortals");
    ASSERT_LT(at + 3, tokens.size());
    ASSERT_EQ(tokens[at], "{");
    EXPECT_EQ(tokens[at + 1], "3") << "areas";
    ASSERT_EQ(tokens[at + 2], "2") << "inter-area portals";
    // The door's portal cuts the door halves through their middle; the arch's lies in the middle of its wall.
    const portalPlace_t places[] = {{"door", 392.0f, 160.0f, 224.0f, 128.0f}, {"arch", 792.0f, 128.0f, 256.0f, 160.0f}};
    std::set<std::string> found;
    std::set<std::set<std::string>> joined;
    // Each portal: point count, the two areas, then the points in parentheses.
    at += 3;
    for (int portal = 0; portal < 2; portal++) {
        const int points = std::stoi(tokens[at]);
        joined.insert({tokens[at + 1], tokens[at + 2]});
        ASSERT_GE(points, 3);
        at += 3;
        const float x = std::stof(tokens[at + 1]);
        const portalPlace_t* place = nullptr;
        for (const portalPlace_t& candidate : places) {
            place = candidate.x == x ? &candidate : place;
        }
        ASSERT_NE(place, nullptr) << "a portal at x " << x;
        found.insert(place->name);
        for (int p = 0; p < points; p++, at += 5) {
            ASSERT_EQ(tokens[at], "(");
            const float px = std::stof(tokens[at + 1]), y = std::stof(tokens[at + 2]), z = std::stof(tokens[at + 3]);
            EXPECT_FLOAT_EQ(px, place->x) << place->name;
            EXPECT_TRUE(y >= place->yLow && y <= place->yHigh && z >= 0.0f && z <= place->zHigh)
                << place->name << ": " << y << " " << z;
        }
    }
    EXPECT_EQ(found, (std::set<std::string>{"door", "arch"}));
    EXPECT_EQ(joined.size(), 2u) << "both portals join the same two areas";
}

TEST_F(DemoMap, EachAreaHasItsModelAndShadowModelsNameTheMapLights) {
    std::set<std::string> models;
    for (size_t at = After("model"); at < tokens.size(); at = After("model", at)) {
        ASSERT_LT(at + 1, tokens.size());
        models.insert(tokens[at + 1]);
    }
    EXPECT_EQ(models.count("_area0"), 1u);
    EXPECT_EQ(models.count("_area1"), 1u);
    EXPECT_EQ(models.count("_area2"), 1u);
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
    EXPECT_NE(log.find("    3 areas"), std::string::npos) << log;
}

}  // namespace
