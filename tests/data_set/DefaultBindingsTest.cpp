// The data set's default key bindings: every bound key is one the key table
// knows, every bound action one the user-command generator drives, every
// impulse one the game's player answers, and the keys a new player reaches
// for first (the mouse buttons and wheel, the number keys, the lighter key)
// do what they expect.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>

#include "framework/input/KeyNames.h"
#include "framework/input/UsercmdActions.h"
#include "tests/data_set/DataSetFixture.h"
#include "tests/support/TextPatterns.h"

namespace {

// The impulses the game's player acts on: weapon slots 1-12, reload, next and previous
// weapon, lighter, ready, centre view, team, spectate, crawler throw, votes, vehicle, spirit walk.
const std::set<int> HANDLED_IMPULSES = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14,
                                        15, 16, 17, 18, 20, 22, 25, 28, 29, 40, 54};

// Key name (upper case) to binding, from the "bind" lines of the configuration.
std::map<std::string, std::string> Bindings(const std::string& config) {
    std::map<std::string, std::string> found;
    std::istringstream lines(config);
    for (std::string line; std::getline(lines, line);) {
        textpattern::groups_t match;
        if (textpattern::Search(line, "^\\s*bind\\s+\"([^\"]+)\"\\s+\"([^\"]+)\"", match)) {
            std::string key = match[1];
            for (char& c : key) {
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            }
            found[key] = match[2];
        }
    }
    return found;
}

class DataSetDefaultBindings : public DataSetTest {};

TEST_F(DataSetDefaultBindings, EveryBindingNamesAKnownKeyAndAnActionTheGameAnswers) {
    const std::map<std::string, std::string> bindings = Bindings(ReadWholeFile(Base() / "default.cfg"));
    ASSERT_FALSE(bindings.empty());
    for (const auto& [key, action] : bindings) {
        EXPECT_GE(KeyNumberForName(key.c_str()), 0) << key;
        if (action[0] != '_') {
            continue;
        }
        EXPECT_NE(GetActionCode(action.c_str()), 0) << key << " is bound to the unknown action " << action;
        int impulse = -1;
        if (std::sscanf(action.c_str(), "_impulse%d", &impulse) == 1) {
            EXPECT_EQ(HANDLED_IMPULSES.count(impulse), 1u) << key << " is bound to impulse " << impulse
                                                           << ", which the game does nothing with";
        }
    }
}

TEST_F(DataSetDefaultBindings, TheKeysAPlayerReachesForFirstDoWhatTheyExpect) {
    const std::map<std::string, std::string> bindings = Bindings(ReadWholeFile(Base() / "default.cfg"));
    const std::map<std::string, std::string> expected = {
        {"MOUSE1", "_attack"},         {"MOUSE2", "_attackalt"},  {"MWHEELDOWN", "_impulse14"},
        {"MWHEELUP", "_impulse15"},    {"1", "_impulse1"},        {"2", "_impulse2"},
        {"9", "_impulse9"},            {"0", "_impulse10"},       {"R", "_impulse13"},
        {"F", "_impulse16"},           {"Q", "_impulse54"},       {"E", "_impulse40"},
        {"SHIFT", "_speed"},           {"CTRL", "_moveDown"},     {"TAB", "_showScores"},
        {"T", "clientMessageMode"},    {"W", "_forward"},         {"SPACE", "_moveUp"},
    };
    for (const auto& [key, action] : expected) {
        const auto bound = bindings.find(key);
        ASSERT_NE(bound, bindings.end()) << key << " is not bound";
        EXPECT_EQ(bound->second, action) << key;
    }
}

}  // namespace
