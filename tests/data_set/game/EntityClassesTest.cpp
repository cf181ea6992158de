// The data set's entity definitions against the game module: every entity
// class the module registers is named by a definition's "spawnclass", or is
// an abstract base listed with its reason in data/README.md; and every class
// that is no abstract base stands on one of the data set's maps.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>

#include "game/entity/Entity.h"
#include "tests/game/GameTestFixture.h"
#include "tests/game/GameWorldFixture.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TextPatterns.h"

namespace {

// Relative to the folder VANTREL_TEST_DATA names. The directory listings join the two by hand,
// while ReadTestData is given the relative part alone. The trailing slash matters, because callers
// append "base/def" or "README.md" straight to it.
const std::string DATA_SET = "../../data/";
// A definition's own class.
const char* const SPAWNCLASS = R"re("spawnclass"\s+"(\w+)")re";

// Every class a definition of the data set spawns.
std::set<std::string> DefinedClasses() {
    std::set<std::string> classes;
    // The directory iterator throws when this folder does not exist, so a wrong path fails the
    // calling test instead of giving an empty set.
    const std::string folder = testenvironment::Required("VANTREL_TEST_DATA") + "/" + DATA_SET + "base/def";
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        // The listing does not go into subfolders, and the comparison respects letter case: a file
        // ending in ".DEF" is passed over.
        if (entry.path().extension() != ".def") {
            continue;
        }
        const std::string text = ReadTestData(DATA_SET + "base/def/" + entry.path().filename().string());
        for (const textpattern::groups_t& spawnclass : textpattern::FindAll(text, SPAWNCLASS)) {
            // Group 1 is the bare class name without its quotes. Several definitions may spawn one
            // class; the set keeps the name once.
            classes.insert(spawnclass[1]);
        }
    }
    return classes;
}

// The abstract bases the data set's notes list, each with its reason: the rows of the table
// under the heading "## Classes no map places".
std::map<std::string, std::string> AbstractClasses() {
    std::map<std::string, std::string> abstract;
    std::istringstream lines(ReadTestData(DATA_SET + "README.md"));
    bool inSection = false;
    for (std::string line; std::getline(lines, line);) {
        // rfind with position 0 tests only the start of the line. A "### " subheading does not
        // match, as its third character is no space, so it leaves the section open; the next "## "
        // heading closes it.
        if (line.rfind("## ", 0) == 0) {
            inSection = line == "## Classes no map places";
            continue;
        }
        textpattern::groups_t match;
        // A row such as "| `wqThing` | never spawned |" gives the pair wqThing and "never
        // spawned". The table's title and dash rows have no name in backquotes and so drop out.
        // The reason may match as empty text, which lets a test report the row instead of losing
        // it here.
        if (inSection && textpattern::Match(line, R"(^\| `(\w+)` \| (.*) \|$)", match)) {
            abstract[match[1]] = match[2];
        }
    }
    return abstract;
}

// The classes the maps place: each map entity's "classname" is a definition, whose "spawnclass" is its own or
// that of the definition it inherits.
std::set<std::string> PlacedClasses() {
    std::map<std::string, std::pair<std::string, std::string>> definitions;  // name: spawnclass, inherit
    const std::string folder = testenvironment::Required("VANTREL_TEST_DATA") + "/" + DATA_SET + "base/";
    for (const auto& entry : std::filesystem::directory_iterator(folder + "def")) {
        if (entry.path().extension() != ".def") {
            continue;
        }
        const std::string text = ReadTestData(DATA_SET + "base/def/" + entry.path().filename().string());
        // The body runs to the first closing brace, so the pattern relies on definitions that hold
        // no nested braces.
        for (const textpattern::groups_t& entityDef :
             textpattern::FindAll(text, R"re(entityDef\s+(\S+)\s*\{([^}]*)\})re")) {
            const std::string& body = entityDef[2];
            textpattern::groups_t match;
            // The entry is made even when the body has neither key, leaving both strings empty. A
            // name defined twice shares one entry, where the later text replaces only the keys it
            // gives.
            auto& definition = definitions[entityDef[1]];
            if (textpattern::Search(body, SPAWNCLASS, match)) {
                definition.first = match[1];
            }
            if (textpattern::Search(body, R"re("inherit"\s+"(\w+)")re", match)) {
                definition.second = match[1];
            }
        }
    }
    std::set<std::string> placed;
    for (const auto& entry : std::filesystem::directory_iterator(folder + "maps")) {
        if (entry.path().extension() != ".map") {
            continue;
        }
        const std::string text = ReadTestData(DATA_SET + "base/maps/" + entry.path().filename().string());
        // Unlike the definition patterns, this one wants exactly one space between key and value,
        // as the map files are expected to have it.
        for (const textpattern::groups_t& classname : textpattern::FindAll(text, R"re("classname" "(\w+)")re")) {
            std::string name = classname[1];
            // Climbs the inherit chain to the nearest spawnclass. If "a" has none and inherits
            // "b", which spawns wqThing, the first pass moves the name to "b" and the second
            // inserts wqThing. An unknown or empty name ends the climb, and the limit of 16 ends
            // it when definitions inherit each other in a circle. The count check also keeps the
            // operator[] lookups below from adding entries.
            for (int depth = 0; depth < 16 && definitions.count(name) != 0; depth++) {
                if (!definitions[name].first.empty()) {
                    placed.insert(definitions[name].first);
                    // Stopping here makes a definition's own spawnclass win over the one it would
                    // inherit.
                    break;
                }
                name = definitions[name].second;
            }
        }
    }
    return placed;
}

// Classes no map places yet, each with the reason.
const std::map<std::string, std::string> NOT_PLACED_YET = {
    {"wqPlayer", "the game spawns a player for each client; a map places only where players start"},
    {"wqArtificialPlayer", "made by the server's spawnArtificialPlayer command, as a client of its own"},
    {"wqSpiritProxy", "made by a player leaving its body, never by a map"},
};

class DataSetEntityClasses : public GameTest {};

// Walks the module's type registry and wants each entity class outside the abstract list to be in
// exactly one of two places: on a map, or in NOT_PLACED_YET.
TEST_F(DataSetEntityClasses, EveryClassThatIsNoAbstractBaseStandsOnAMap) {
    const std::set<std::string> placed = PlacedClasses();
    const std::map<std::string, std::string> abstract = AbstractClasses();
    // Without any placed class nearly every class would fail below, so the test stops here with a
    // single failure.
    ASSERT_FALSE(placed.empty());
    for (int i = 0; i < zkClass::GetNumTypes(); i++) {
        const zkTypeRecord& type = *zkClass::GetTypeByNumber(i);
        if (!type.IsType(zkEntity::Type) || abstract.count(type.classname) != 0) {
            continue;
        }
        const bool onAMap = placed.count(type.classname) != 0;
        const bool known = NOT_PLACED_YET.count(type.classname) != 0;
        EXPECT_TRUE(onAMap || known) << type.classname << " stands on no map of the data set";
        // Keeps the exception list current: once a map places a listed class, its entry has to go.
        EXPECT_FALSE(onAMap && known) << type.classname << " stands on a map: take it off the list of those not placed";
    }
}

// Compares three sets of names in both directions: the registry's entity classes against
// definitions and abstract list, then each of those two back against the registry.
TEST_F(DataSetEntityClasses, EveryEntityClassHasADefinitionOrIsAListedAbstractBase) {
    const std::set<std::string> defined = DefinedClasses();
    const std::map<std::string, std::string> abstract = AbstractClasses();
    ASSERT_FALSE(defined.empty());
    EXPECT_FALSE(abstract.empty()) << "data/README.md lists no abstract base";
    std::set<std::string> entityClasses;
    for (int i = 0; i < zkClass::GetNumTypes(); i++) {
        const zkTypeRecord& type = *zkClass::GetTypeByNumber(i);
        if (type.IsType(zkEntity::Type)) {
            // Names are gathered before any check because the loops over the abstract list and the
            // definitions look them up again.
            entityClasses.insert(type.classname);
        }
    }
    for (const std::string& name : entityClasses) {
        const bool hasDefinition = defined.count(name) != 0;
        const bool isAbstract = abstract.count(name) != 0;
        // Together with the next check this asks for exactly one of the two. Neither means a class
        // was added without data; both means the README row is out of date.
        EXPECT_TRUE(hasDefinition || isAbstract) << name << " has no definition and is not listed as abstract";
        EXPECT_FALSE(hasDefinition && isAbstract) << name << " is listed as abstract but has a definition";
    }
    for (const auto& [name, reason] : abstract) {
        // Catches a row whose class was renamed or removed, which the loop over the registry
        // cannot see.
        EXPECT_EQ(entityClasses.count(name), 1u) << name << " is listed as abstract but is no entity class";
        EXPECT_FALSE(reason.empty()) << name << " is listed as abstract without a reason";
    }
    for (const std::string& name : defined) {
        // The name may be misspelled, or belong to a registered type that does not derive from
        // zkEntity; both are missing from the set.
        EXPECT_EQ(entityClasses.count(name), 1u) << "a definition spawns " << name << ", which is no entity class";
    }
}

}  // namespace
