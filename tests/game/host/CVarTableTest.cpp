/*
 * Checks the game's cvars as the cvar system holds them once the game module has started. A
 * tab-separated table in the test data gives the expected name, default, flags, range, value list
 * and description; CVarTable parses it and two tests walk it row by row. The remaining tests look
 * at chosen names: merging with existing records, values set early, resets, a second start and
 * completion. What a test needs from before the start has to be read or set ahead of StartGame,
 * which loads the module and lets it register its cvars.
 */
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "framework/CVar.h"
#include "tests/game/host/GameHost.h"
#include "tests/support/TestEnvironment.h"

namespace {

struct TableRow {
    std::string name;
    std::string value;
    int flags = 0;
    float minValue = 1.0f;
    float maxValue = -1.0f;
    std::vector<std::string> allowedValues;
    std::string description;
};

// A field of the table: "\\n" stands for a line break.
std::string Unescaped(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); i++) {
        // A backslash followed by anything else, or standing last, is copied as it is; the length
        // check keeps the look-ahead inside the text.
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            out += '\n';
            i++;
        } else {
            out += text[i];
        }
    }
    return out;
}

// A lone dash stands for no list. Otherwise the field is cut at each bar, so Not Ready|Ready gives
// two entries, with the blank kept.
std::vector<std::string> ValueList(const std::string& field) {
    std::vector<std::string> values;
    if (field == "-") {
        return values;
    }
    std::istringstream entries(field);
    for (std::string entry; std::getline(entries, entry, '|');) {
        values.push_back(entry);
    }
    return values;
}

std::vector<std::string> AllowedValuesOf(const zkCVar& record) {
    std::vector<std::string> values;
    // The record may have no list at all, which is a null pointer; otherwise the array ends at its
    // first null entry.
    for (const char** value = record.GetAllowedValues(); value != nullptr && *value != nullptr; value++) {
        values.push_back(*value);
    }
    return values;
}

std::vector<TableRow> CVarTable() {
    std::ifstream file(testenvironment::Required("VANTREL_TEST_DATA") + "/game/cvar-table.txt");
    std::vector<TableRow> rows;
    for (std::string line; std::getline(file, line);) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::istringstream fields(line);
        TableRow row;
        std::string flags;
        std::string minValue;
        std::string maxValue;
        std::string values;
        // The columns have a fixed order and are separated by tabs, so values and descriptions may
        // contain blanks.
        std::getline(fields, row.name, '\t');
        std::getline(fields, row.value, '\t');
        std::getline(fields, flags, '\t');
        std::getline(fields, minValue, '\t');
        std::getline(fields, maxValue, '\t');
        std::getline(fields, values, '\t');
        std::getline(fields, row.description, '\t');
        // Flags are written in hexadecimal, so 10 means 16. std::stoul and std::stof throw on text
        // without a number, so a damaged line ends the test instead of passing as zero.
        row.flags = static_cast<int>(std::stoul(flags, nullptr, 16));
        row.minValue = std::stof(minValue);
        row.maxValue = std::stof(maxValue);
        row.allowedValues = ValueList(values);
        row.description = Unescaped(row.description);
        rows.push_back(row);
    }
    return rows;
}

// The cvar system's rule: a cvar that nobody may change freely is a cheat.
int AfterCheatRule(int flags) {
    constexpr int FREE = CVAR_USERINFO | CVAR_SERVERINFO | CVAR_NETWORKSYNC | CVAR_NOCHEAT | CVAR_INIT | CVAR_ROM |
                         CVAR_ARCHIVE;
    // Zero flags come out as CVAR_CHEAT, while CVAR_ARCHIVE with CVAR_CHEAT comes out as
    // CVAR_ARCHIVE alone.
    return (flags & FREE) != 0 ? flags & ~CVAR_CHEAT : flags | CVAR_CHEAT;
}

// The five names the engine declares too.
bool SharedWithEngine(const std::string& name) {
    for (const char* shared : {"com_forceGenericSIMD", "net_clientMaxPrediction", "r_showSkel", "developer",
                               "lcp_showFailures"}) {
        if (name == shared) {
            return true;
        }
    }
    return false;
}

// Shape check: 'A' an upper-case letter, 'a' a lower-case one, '9' a digit
// or a blank (the day of the month is padded with one), anything else itself.
bool Matches(const std::string& text, const std::string& shape) {
    if (text.size() != shape.size()) {
        return false;
    }
    for (size_t i = 0; i < text.size(); i++) {
        const char c = text[i];
        const bool ok = shape[i] == 'A'   ? (c >= 'A' && c <= 'Z')
                        : shape[i] == 'a' ? (c >= 'a' && c <= 'z')
                        : shape[i] == '9' ? ((c >= '0' && c <= '9') || c == ' ')
                                          : c == shape[i];
        if (!ok) {
            return false;
        }
    }
    return true;
}

using GameCVars = GameHostTest;

TEST_F(GameCVars, EveryNameAnswersItsDefaultAndFlagsOnceTheGameStarted) {
    const std::vector<TableRow> rows = CVarTable();
    ASSERT_EQ(rows.size(), 284u);
    // The flags are noted before the start, with 0 for names not there yet, because the game's
    // registration merges into the same record and the two sides could not be told apart
    // afterwards.
    std::vector<int> engineFlags;
    for (const TableRow& row : rows) {
        const zkCVar* record = cvars->Find(row.name.c_str());
        engineFlags.push_back(record != nullptr ? record->GetFlags() : 0);
    }
    const zkCVar* showSkelBefore = cvars->Find("r_showSkel");
    const int showSkelFlags = showSkelBefore != nullptr ? showSkelBefore->GetFlags() & ~CVAR_MODIFIED : -1;
    StartGame();
    for (size_t i = 0; i < rows.size(); i++) {
        const TableRow& row = rows[i];
        const zkCVar* record = cvars->Find(row.name.c_str());
        ASSERT_NE(record, nullptr) << row.name;
        // Rows whose value starts with < are exempt from the value check. An empty value is still
        // compared, since index 0 of an empty std::string reads as the null character.
        if (row.value[0] != '<') {
            EXPECT_STREQ(record->GetString(), row.value.c_str()) << row.name;
        }
        // A merged record has the bits of both declarations, and the cheat rule is applied to
        // their union, so a free flag on one side clears a cheat flag from the other.
        const int expected = AfterCheatRule(row.flags | engineFlags[i]);
        EXPECT_EQ(record->GetFlags() & ~CVAR_MODIFIED, expected & ~CVAR_MODIFIED) << row.name;
        if (engineFlags[i] != 0) {
            EXPECT_TRUE(SharedWithEngine(row.name)) << row.name << " is declared by the engine too";
        }
    }
    // The animator registers it on its first use; the engine's renderer may
    // have its own record, which the game's start must leave alone.
    const zkCVar* showSkel = cvars->Find("r_showSkel");
    EXPECT_EQ(showSkel != nullptr ? showSkel->GetFlags() & ~CVAR_MODIFIED : -1, showSkelFlags) << "registered on its first use";
    // The streamed part is evaluated only on failure, so warnings[0] is not touched while the list
    // is empty.
    EXPECT_TRUE(hostCommon.warnings.empty()) << hostCommon.warnings[0];
}

TEST_F(GameCVars, EveryNameCarriesItsRangeValueListAndDescription) {
    StartGame();
    for (const TableRow& row : CVarTable()) {
        const zkCVar* record = cvars->Find(row.name.c_str());
        ASSERT_NE(record, nullptr) << row.name;
        EXPECT_EQ(record->GetMinValue(), row.minValue) << row.name;
        EXPECT_EQ(record->GetMaxValue(), row.maxValue) << row.name;
        EXPECT_EQ(AllowedValuesOf(*record), row.allowedValues) << row.name;
        EXPECT_STREQ(record->GetDescription(), row.description.c_str()) << row.name;
    }
}

TEST_F(GameCVars, NamesSharedWithTheEngineMergeSilentlyIntoOneRecord) {
    const zkCVar* before = cvars->Find("developer");
    ASSERT_NE(before, nullptr);
    const int engineFlags = before->GetFlags();
    StartGame();
    const zkCVar* merged = cvars->Find("developer");
    // The pointer must be the same one: the game's declaration joins the existing record and does
    // not replace it.
    EXPECT_EQ(merged, before);
    // Masking with the expected bits first lets the game add flags of its own, while the engine's
    // flags and CVAR_GAME must all be set.
    EXPECT_EQ(merged->GetFlags() & (engineFlags | CVAR_GAME) & ~CVAR_MODIFIED,
              (engineFlags | CVAR_GAME) & ~CVAR_MODIFIED);
    EXPECT_TRUE(hostCommon.warnings.empty());
}

TEST_F(GameCVars, TheCheatRuleSparesUserInfoEvenWhenDeclaredACheat) {
    StartGame();
    EXPECT_EQ(cvars->Find("ui_chat")->GetFlags() & CVAR_CHEAT, 0);
    EXPECT_NE(cvars->Find("g_debugMove")->GetFlags() & CVAR_CHEAT, 0);
}

TEST_F(GameCVars, TheVersionTextNamesProductBuildPlatformAndBuildTime) {
    StartGame();
    const std::string version = cvars->GetString("g_version");
    const std::string date = cvars->GetString("gamedate");
    // The compiler's build date and time: "Mmm dd yyyy" and "hh:mm:ss".
    EXPECT_TRUE(Matches(date, "Aaa 99 9999")) << date;
    const std::string prefix = "Vantrel 1.0.1283-release linux-x64 " + date + " ";
    // compare also gives a difference when version is shorter than the prefix, so the substr below
    // cannot start past the end of the text.
    ASSERT_EQ(version.compare(0, prefix.size(), prefix), 0) << version;
    EXPECT_TRUE(Matches(version.substr(prefix.size()), "99:99:99")) << version;
}

TEST_F(GameCVars, ListDefaultsAreTheFirstEntries) {
    StartGame();
    EXPECT_STREQ(cvars->GetString("si_gameType"), "singleplayer");
    EXPECT_STREQ(cvars->GetString("ui_team"), "Red");
    EXPECT_STREQ(cvars->GetString("ui_ready"), "Not Ready");
    EXPECT_STREQ(cvars->GetString("ui_spectate"), "Play");
}

TEST_F(GameCVars, AValueSetBeforeTheModuleRegistersSurvivesAndResetReturnsToTheDefault) {
    cvars->SetString("g_gravity", "800");
    cvars->SetString("si_name", "Mine");
    StartGame();
    EXPECT_STREQ(cvars->GetString("g_gravity"), "800");
    EXPECT_STREQ(cvars->GetString("si_name"), "Mine");
    // The record has kept the early value 800 and the module's default 1066 side by side; reset
    // drops the first for the second.
    Run("reset g_gravity");
    EXPECT_STREQ(cvars->GetString("g_gravity"), "1066");
}

// Their drawing has modes past 1 (the figure's timings 2, the areas' outlines 3 and boxes 4), so a typed
// mode must stay whole rather than fold into a switch.
TEST_F(GameCVars, DebugDisplaysWithSeveralModesKeepTheTypedMode) {
    StartGame();
    const struct {
        const char* name;
        const char* mode;
    } cases[] = {{"af_showTimings", "2"}, {"aas_showAreas", "3"}, {"aas_showAreas", "4"}};
    for (const auto& c : cases) {
        cvars->SetString(c.name, c.mode);
        EXPECT_STREQ(cvars->GetString(c.name), c.mode) << c.name;
        // Back to 0, so the second mode of aas_showAreas does not start from the first.
        cvars->SetString(c.name, "0");
    }
}

TEST_F(GameCVars, ASecondStartRegistersNothingTwice) {
    StartGame();
    cvars->SetString("g_knockback", "5");
    game->Shutdown();
    // Cleared between the two runs, so a warning found at the end comes from the second Init. The
    // module stays loaded, and TearDown shuts the second run down.
    hostCommon.Clear();
    game->Init();
    EXPECT_STREQ(cvars->GetString("g_knockback"), "5");
    EXPECT_TRUE(hostCommon.warnings.empty());
}

TEST_F(GameCVars, CompletionsOfferBooleansRangesAndLists) {
    StartGame();
    struct Case {
        const char* line;
        std::vector<std::string> offered;
    };
    // An offer repeats the name, as the whole line would be typed. A switch offers 0 and 1, a
    // whole-number range its members and a list its entries, blanks included; g_crosshair has
    // nothing to offer.
    const Case cases[] = {
        {"g_monsters ", {"g_monsters 0", "g_monsters 1"}},
        {"ai_showObstacleAvoidance ",
         {"ai_showObstacleAvoidance 0", "ai_showObstacleAvoidance 1", "ai_showObstacleAvoidance 2"}},
        {"g_crosshair ", {}},
        {"si_gameType ", {"si_gameType singleplayer", "si_gameType deathmatch", "si_gameType Team DM"}},
        {"ui_ready ", {"ui_ready Not Ready", "ui_ready Ready"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Complete(c.line), c.offered) << c.line;
    }
    const std::vector<std::string> modes = Complete("g_editEntityMode ");
    ASSERT_EQ(modes.size(), 8u);
    EXPECT_EQ(modes.front(), "g_editEntityMode 0");
    EXPECT_EQ(modes.back(), "g_editEntityMode 7");
}

TEST_F(GameCVars, TheMapCompletionOffersMapFilesWithoutTheirFolder) {
    TestHost().fileSystem.AddFile("maps/alpha.map", "");
    TestHost().fileSystem.AddFile("maps/beta.map", "");
    TestHost().fileSystem.AddFile("maps/notes.txt", "");
    StartGame();
    // The folder is cut off but the extension stays, and notes.txt is left out for not being a
    // map.
    EXPECT_EQ(Complete("si_map "), (std::vector<std::string>{"si_map alpha.map", "si_map beta.map"}));
}

}  // namespace
