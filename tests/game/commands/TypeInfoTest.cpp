// The type-info tools: the listing and the state dump with the module's
// empty tables, the save-game test's command lines, and the member printer
// on a small described class.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "baselib/containers/Dict.h"
#include "baselib/math/Vector.h"
#include "baselib/text/Str.h"
#include "game/commands/TypeInfo.h"
#include "tests/game/commands/CommandFixture.h"

namespace {

std::vector<std::string> sunk;
void Sink(const char* name, const char*, const char* scope, const char* prefix, const char* postfix, const char* value,
          const void*, int) {
    sunk.push_back(std::string(prefix) + scope + "::" + name + postfix + " = " + value);
}

struct Sample {
    float ratio;
    int count;
    zkVec3 position;
    zkStr label;
    int colour;
    float pair[2];
    int* missing;
};

const TypeInfoMember SAMPLE_MEMBERS[] = {
    {"float", "ratio", static_cast<int32_t>(offsetof(Sample, ratio)), 0},
    {"const int", "count", static_cast<int32_t>(offsetof(Sample, count)), 0},
    {"zkVec3", "position", static_cast<int32_t>(offsetof(Sample, position)), 0},
    {"zkStr", "label", static_cast<int32_t>(offsetof(Sample, label)), 0},
    {"colour_t", "colour", static_cast<int32_t>(offsetof(Sample, colour)), 0},
    {"float [2]", "pair", static_cast<int32_t>(offsetof(Sample, pair)), 0},
    {"int *", "missing", static_cast<int32_t>(offsetof(Sample, missing)), 0},
    {nullptr, nullptr, 0, 0},
};
const TypeInfoMember BASE_MEMBERS[] = {{nullptr, nullptr, 0, 0}};
const TypeInfoClass CLASSES[] = {
    {"SampleBase", "", 0, BASE_MEMBERS},
    {"Sample", "SampleBase", static_cast<int32_t>(sizeof(Sample)), SAMPLE_MEMBERS},
    {"Orphan", "NoSuchBase", 4, BASE_MEMBERS},
    {nullptr, nullptr, 0, nullptr},
};
const TypeInfoEnumValue COLOURS[] = {{"RED", 0}, {"GREEN", 1}, {nullptr, 0}};
const TypeInfoEnum ENUMS[] = {{"colour_t", COLOURS}, {nullptr, nullptr}};

class TypeInfo : public CommandTest {
protected:
    void TearDown() override {
        ResetTypeInfoTables();
        SetTypeInfoSink(nullptr);
        CommandTest::TearDown();
    }
};

TEST_F(TypeInfo, WithTheShippedTablesTheListingIsItsHeaderAndTheDumpHasBareEntities) {
    StartWithPlayer();
    EXPECT_EQ(Run("listTypeInfo"), FormatTemp("%-32s : %-32s size (B)\n", "type name", "super type name"));
    EXPECT_EQ(Run("writeGameState"), FormatTemp("%d entities written\n", [] {
                  int count = 0;
                  for (int i = 0; i < gameLocal.entitySlotsUsed; i++) {
                      count += gameLocal.entities[i] != nullptr ? 1 : 0;
                  }
                  return count;
              }()));
    const std::string dump = TestHost().fileSystem.Contents("GameState.gameState.txt");
    EXPECT_EQ(dump.rfind("\nentity 0 wqPlayer {\n}\n", 0), 0u) << dump;
    Run("writeGameState mine");
    EXPECT_TRUE(TestHost().fileSystem.HasFile("mine.gameState.txt"));
}

TEST_F(TypeInfo, TestSaveGameRunsMapSaveLoadAndQuit) {
    StartGame();
    EXPECT_EQ(Run("testSaveGame"), "testSaveGame <mapName>\n");
    commands.buffered.clear();
    Run("testSaveGame maps/test/level");
    EXPECT_EQ(commands.buffered, (std::vector<std::string>{"map maps/test/level", "saveGame test_maps_test_level",
                                                           "loadGame test_maps_test_level", "quit"}));
}

TEST_F(TypeInfo, TheMemberPrinterWritesEachKnownTypeInItsForm) {
    SetTypeInfoTables(CLASSES, ENUMS);
    SetTypeInfoSink(Sink);
    sunk.clear();
    Sample sample{3.0f, 7, zkVec3(1.0f, 0.5f, 0.0f), zkStr("a\tb\n"), 1, {0.25f, 100.0f}, nullptr};
    WriteTypeInfoClass(&sample, "Sample", "", 0);
    EXPECT_EQ(sunk, (std::vector<std::string>{
                        "Sample::ratio = 3",
                        "Sample::count = 7",
                        "Sample::position = 1 0.5 0",
                        "Sample::label = a\\tb\\n",
                        "Sample::colour = GREEN",
                        "Sample::pair[0] = 0.25",
                        "Sample::pair[1] = 100",
                        "Sample::missing = <NULL>",
                    }));
}

TEST_F(TypeInfo, UnknownElementTypesStopAnArrayAndSubclassesFollowTheirSuperTypes) {
    SetTypeInfoTables(CLASSES, ENUMS);
    SetTypeInfoSink(Sink);
    sunk.clear();
    const int values[3] = {};
    EXPECT_EQ(WriteTypeInfoMember(values, "odd", "mystery [3]", "Sample", "", 0), -1);
    EXPECT_EQ(sunk, (std::vector<std::string>{"Sample::odd[0] = <unknown type 'mystery'>"}));
    EXPECT_TRUE(IsTypeInfoSubclass("Sample", "SampleBase"));
    EXPECT_FALSE(IsTypeInfoSubclass("SampleBase", "Sample"));
    TestHost().common.Clear();
    EXPECT_FALSE(IsTypeInfoSubclass("Orphan", "SampleBase"));
    EXPECT_EQ(TestHost().common.warnings.back(), "super class NoSuchBase not found");
}

TEST_F(TypeInfo, ExemptMembersAndEscapes) {
    EXPECT_TRUE(IsRenderHandleMember("MUZZLEFLASHHANDLE", "zkWeapon"));
    EXPECT_FALSE(IsRenderHandleMember("lightDefHandle", "zkWeapon"));
    EXPECT_TRUE(IsRestoreVolatileMember("anything", "zkPhysics_AF", ""));
    EXPECT_TRUE(IsRestoreVolatileMember("x", "zkVec3", "zkAFEntity_Base::af.zkAF::physicsObj.zkPhysics_AF::bodies."));
    EXPECT_FALSE(IsRestoreVolatileMember("origin", "zkEntity", ""));
    EXPECT_STREQ(EscapeTypeInfoText("tab\there\\"), "tab\\there\\\\");
    EXPECT_EQ(EscapeTypeInfoText(nullptr), nullptr);
}

}  // namespace
