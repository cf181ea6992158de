// Every language identifier the game shows has its text in the data set's
// language table: the identifiers written in the engine's and the game
// module's sources and in the data set's GUIs, definitions and scripts are
// looked up one by one; so is the localised name of every key the menus name,
// and no identifier has two texts.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "baselib/text/LangDict.h"
#include "framework/input/KeyNames.h"
#include "tests/data_set/DataSetFixture.h"
#include "tests/support/TextPatterns.h"

namespace {

// Adds the "#str_" identifiers of every file below the folder whose extension is one of the list.
void CollectIds(const std::filesystem::path& folder, const std::set<std::string>& extensions,
                std::map<std::string, std::string>& idsToFile) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file() || extensions.count(entry.path().extension().string()) == 0) {
            continue;
        }
        for (const textpattern::groups_t& id : textpattern::FindAll(ReadWholeFile(entry.path()), "#str_[0-9]+")) {
            idsToFile.emplace(id[0], entry.path().string());
        }
    }
}

class DataSetLanguageTexts : public DataSetTest {};

TEST_F(DataSetLanguageTexts, EveryIdentifierTheGameAndItsDataShowHasAText) {
    const char* source = std::getenv("VANTREL_SOURCE_ROOT");
    ASSERT_NE(source, nullptr) << "VANTREL_SOURCE_ROOT is not set";
    std::map<std::string, std::string> ids;
    for (const char* folder : {"game", "engine", "framework", "ui", "sound", "renderer", "sys"}) {
        CollectIds(std::filesystem::path(source) / folder, {".cpp", ".h"}, ids);
    }
    const size_t inSource = ids.size();
    for (const char* folder : {"guis", "def", "script"}) {
        CollectIds(Base() / folder, {".gui", ".guidef", ".def", ".script"}, ids);
    }
    // The game's multiplayer texts alone name dozens; an empty scan would prove nothing.
    ASSERT_GT(inSource, 50u);
    ASSERT_GT(ids.size(), inSource);

    zkLangDict table;
    ASSERT_TRUE(table.Load("strings/english.lang"));
    std::string missing;
    for (const auto& [id, file] : ids) {
        const std::string text = table.GetString(id.c_str());
        if (text == id || text.empty()) {
            missing += id + " (" + file + ")\n";
        }
    }
    EXPECT_EQ(missing, "") << "identifiers without a text:\n" << missing;
}

// The menus' key boxes name each bound key by its localised name, which the key table takes from the
// language table: a key without its text would show the bare identifier.
TEST_F(DataSetLanguageTexts, EveryKeyOfTheKeyTableHasALocalisedName) {
    zkLangDict table;
    ASSERT_TRUE(table.Load("strings/english.lang"));
    ASSERT_GT(KeyNameCount(), 100);
    std::string missing;
    for (int i = 0; i < KeyNameCount(); i++) {
        const keyNameEntry_t& entry = KeyNameAt(i);
        const std::string text = table.GetString(entry.localizationId);
        if (text == entry.localizationId || text.empty()) {
            missing += std::string(entry.name) + " (" + entry.localizationId + ")\n";
        }
    }
    EXPECT_EQ(missing, "") << "keys without a localised name:\n" << missing;
}

// One identifier, one text: the table keeps only one of two lines with the same identifier, so a screen that
// names it would show the other screen's words.
TEST_F(DataSetLanguageTexts, NoIdentifierIsGivenTwoTexts) {
    const std::string table = ReadWholeFile(Base() / "strings" / "english.lang");
    std::map<std::string, int> lines;
    for (const textpattern::groups_t& entry : textpattern::FindAll(table, "\"(#str_[0-9]+)\"[ \t]+\"")) {
        lines[entry[1]]++;
    }
    ASSERT_GT(lines.size(), 100u);
    std::string twice;
    for (const auto& [id, count] : lines) {
        if (count > 1) {
            twice += id + "\n";
        }
    }
    EXPECT_EQ(twice, "") << "identifiers given more than one text:\n" << twice;
}

}  // namespace
