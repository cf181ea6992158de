// The data set's entity definitions against the game module: every entity
// class the module registers is named by a definition's "spawnclass", or is
// an abstract base listed with its reason in data/README.md.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "game/Entity.h"
#include "tests/game/GameTestFixture.h"
#include "tests/game/GameWorldFixture.h"

namespace {

const std::string DATA_SET = "../../data/";

// Every class a definition of the data set spawns.
std::set<std::string> DefinedClasses() {
    std::set<std::string> classes;
    const std::regex spawnclass(R"re("spawnclass"\s+"(\w+)")re");
    const std::string folder = std::string(std::getenv("VANTREL_TEST_DATA")) + "/" + DATA_SET + "base/def";
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".def") {
            continue;
        }
        const std::string text = ReadTestData(DATA_SET + "base/def/" + entry.path().filename().string());
        for (std::sregex_iterator it(text.begin(), text.end(), spawnclass), end; it != end; ++it) {
            classes.insert((*it)[1]);
        }
    }
    return classes;
}

// The abstract bases the data set's notes list, each with its reason: the rows of the table
// under the heading "## Classes no map places".
std::map<std::string, std::string> AbstractClasses() {
    std::map<std::string, std::string> abstract;
    std::istringstream lines(ReadTestData(DATA_SET + "README.md"));
    const std::regex row(R"(^\| `(\w+)` \| (.*) \|$)");
    bool inSection = false;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("## ", 0) == 0) {
            inSection = line == "## Classes no map places";
            continue;
        }
        std::smatch match;
        if (inSection && std::regex_match(line, match, row)) {
            abstract[match[1]] = match[2];
        }
    }
    return abstract;
}

class DataSetEntityClasses : public GameTest {};

TEST_F(DataSetEntityClasses, EveryEntityClassHasADefinitionOrIsAListedAbstractBase) {
    const std::set<std::string> defined = DefinedClasses();
    const std::map<std::string, std::string> abstract = AbstractClasses();
    ASSERT_FALSE(defined.empty());
    EXPECT_FALSE(abstract.empty()) << "data/README.md lists no abstract base";
    std::set<std::string> entityClasses;
    for (int i = 0; i < zkClass::GetNumTypes(); i++) {
        const zkTypeRecord& type = *zkClass::GetTypeByNumber(i);
        if (type.IsType(zkEntity::Type)) {
            entityClasses.insert(type.classname);
        }
    }
    for (const std::string& name : entityClasses) {
        const bool hasDefinition = defined.count(name) != 0;
        const bool isAbstract = abstract.count(name) != 0;
        EXPECT_TRUE(hasDefinition || isAbstract) << name << " has no definition and is not listed as abstract";
        EXPECT_FALSE(hasDefinition && isAbstract) << name << " is listed as abstract but has a definition";
    }
    for (const auto& [name, reason] : abstract) {
        EXPECT_EQ(entityClasses.count(name), 1u) << name << " is listed as abstract but is no entity class";
        EXPECT_FALSE(reason.empty()) << name << " is listed as abstract without a reason";
    }
    for (const std::string& name : defined) {
        EXPECT_EQ(entityClasses.count(name), 1u) << "a definition spawns " << name << ", which is no entity class";
    }
}

}  // namespace
