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
#include "baselib/math/MatX.h"
#include "baselib/math/VecX.h"
#include "game/commands/TypeInfo.h"
#include "game/physics/Physics_Static.h"
#include "game/physics/motion/Extrapolate.h"
#include "game/physics/motion/Interpolate.h"
#include "game/world/Target.h"
#include "tests/game/commands/CommandFixture.h"
#include "tests/game/support/QuietGui.h"

namespace {

// Feeds hand-written class and enum tables to the member printer and reads back what it sends to a
// sink. A printer test installs its tables with SetTypeInfoTables, installs Sink, empties the
// shared vector sunk and then calls WriteTypeInfoClass or WriteTypeInfoMember; the collected lines
// are compared in order. Tables and sink outlive a single call, so the fixture's TearDown puts
// them back between tests. The remaining tests check the console commands' output and the
// predicates that exempt members by name.
std::vector<std::string> sunk;
// Joins one reported member into a line: scope "Sample", name "ratio", empty prefix and postfix
// and value "3" give "Sample::ratio = 3". The unnamed parameters are dropped, so no test here
// checks them.
void Sink(const char* name, const char*, const char* scope, const char* prefix, const char* postfix, const char* value,
          const void*, int) {
    sunk.push_back(std::string(prefix) + scope + "::" + name + postfix + " = " + value);
}

// One field for each basic form: number, vector, string, enum, array and null pointer. A new field
// needs a row in SAMPLE_MEMBERS, since the printer learns of members from that table alone.
struct Sample {
    float ratio;
    int count;
    zkVec3 position;
    zkStr label;
    // A plain int in C++; its table row calls it colour_t, which is why the value 1 prints as
    // GREEN and not as a number.
    int colour;
    float pair[2];
    int* missing;
};

// The type strings steer the printing, not the C++ types: count is an int listed as "const int"
// and must still print as one. The row with the null name ends the table.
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
// Just the end marker: a class with no members of its own, shared by the rows that matter for
// their name or super type.
const TypeInfoMember BASE_MEMBERS[] = {{nullptr, nullptr, 0, 0}};
// Rows hold name, super type, size and members. An empty super type marks a root, while Orphan
// names a base that has no row, to provoke the lookup warning.
const TypeInfoClass CLASSES[] = {
    {"SampleBase", "", 0, BASE_MEMBERS},
    {"Sample", "SampleBase", static_cast<int32_t>(sizeof(Sample)), SAMPLE_MEMBERS},
    {"Orphan", "NoSuchBase", 4, BASE_MEMBERS},
    {nullptr, nullptr, 0, nullptr},
};
// The null name ends the list. The value could not do so, because 0 already belongs to RED.
const TypeInfoEnumValue COLOURS[] = {{"RED", 0}, {"GREEN", 1}, {nullptr, 0}};
const TypeInfoEnum ENUMS[] = {{"colour_t", COLOURS}, {nullptr, nullptr}};

// A member of each further kind the printer knows.
struct FixedInts {
    // Tells how many of the three elements are in use; the printer must stop there and not at the
    // array's capacity.
    int32_t num;
    int32_t elements[3];
};
// The table describing this record is built from a live object by MotionMembers, so a field added
// here needs a row there too.
struct Motions {
    zkVecX vec;
    zkMatX mat;
    zkList<zkStr> names;
    FixedInts fixed;
    zkExtrapolate<float> drift;
    zkInterpolate<int> ramp;
    zkInterpolateAccelDecelLinear<float> glide;
    // Really an interpolation of ints, but listed with zkVec3 as its argument to reach the
    // printer's unknown-argument message.
    zkInterpolate<int> oddRamp;
    // A raw word that the table presents as the entity flags, so a test can set flags by bit
    // number.
    uint32_t flags;
    // Script booleans are listed as pointers to their value: null prints as "<not linked>",
    // otherwise the int behind the pointer decides.
    int32_t* unlinked;
    int32_t* linked;
};

// The member table of the record, with each member's place in it.
std::vector<TypeInfoMember> MotionMembers(const Motions& m) {
    // Measures the distance in bytes from the start of the record to the member. This avoids
    // offsetof, which the language guarantees just for standard-layout types.
    const auto at = [&m](const void* member) {
        return static_cast<int32_t>(static_cast<const char*>(member) - reinterpret_cast<const char*>(&m));
    };
    return {
        {"zkVecX", "vec", at(&m.vec), 0},
        {"zkMatX", "mat", at(&m.mat), 0},
        {"zkStrList", "names", at(&m.names), 0},
        {"zkStaticList < int , 3 >", "fixed", at(&m.fixed), 0},
        {"zkExtrapolate < float >", "drift", at(&m.drift), 0},
        {"zkInterpolate < int >", "ramp", at(&m.ramp), 0},
        {"zkInterpolateAccelDecelLinear < float >", "glide", at(&m.glide), 0},
        {"zkInterpolate < zkVec3 >", "oddRamp", at(&m.oddRamp), 0},
        {"zkEntity::entityFlags_s", "flags", at(&m.flags), 0},
        {"zkScriptBool", "unlinked", at(&m.unlinked), 0},
        {"zkScriptBool", "linked", at(&m.linked), 0},
        {nullptr, nullptr, 0, 0},
    };
}

class TypeInfo : public CommandTest {
protected:
    // Runs after the test body, when tables that were locals of the test are already gone.
    // Resetting here keeps the next test from reading dead memory or writing to an old sink.
    void TearDown() override {
        ResetTypeInfoTables();
        SetTypeInfoSink(nullptr);
        CommandTest::TearDown();
    }
};

TEST_F(TypeInfo, WithTheShippedTablesTheListingIsItsHeaderAndTheDumpHasBareEntities) {
    StartWithPlayer();
    EXPECT_EQ(Run("listTypeInfo"), FormatTemp("%-32s : %-32s size (B)\n", "type name", "super type name"));
    // The expected number is counted from the occupied slots, because entitySlotsUsed is an upper
    // bound and slots below it may be empty.
    EXPECT_EQ(Run("writeGameState"), FormatTemp("%d entities written\n", [] {
                  int count = 0;
                  for (int i = 0; i < gameLocal.entitySlotsUsed; i++) {
                      count += gameLocal.entities[i] != nullptr ? 1 : 0;
                  }
                  return count;
              }()));
    const std::string dump = TestHost().fileSystem.Contents("GameState.gameState.txt");
    // rfind with position 0 can match only at the start, so this means "begins with". The braces
    // enclose nothing because the tables describe no members.
    EXPECT_EQ(dump.rfind("\nentity 0 wqPlayer {\n}\n", 0), 0u) << dump;
    // An argument replaces the default base name, and the ending ".gameState.txt" is still added.
    Run("writeGameState mine");
    EXPECT_TRUE(TestHost().fileSystem.HasFile("mine.gameState.txt"));
}

TEST_F(TypeInfo, TestSaveGameRunsMapSaveLoadAndQuit) {
    StartGame();
    // Without a map name the command prints its usage.
    EXPECT_EQ(Run("testSaveGame"), "testSaveGame <mapName>\n");
    // Drops whatever was buffered so far, so that the comparison sees the commands of the next run
    // alone.
    commands.buffered.clear();
    Run("testSaveGame maps/test/level");
    // The save name is "test_" plus the map name with its slashes turned into underscores:
    // maps/test/level gives test_maps_test_level. Save and load must use the same name, and quit
    // has to come last.
    EXPECT_EQ(commands.buffered, (std::vector<std::string>{"map maps/test/level", "saveGame test_maps_test_level",
                                                           "loadGame test_maps_test_level", "quit"}));
}

TEST_F(TypeInfo, TheMemberPrinterWritesEachKnownTypeInItsForm) {
    SetTypeInfoTables(CLASSES, ENUMS);
    SetTypeInfoSink(Sink);
    // The vector is shared by the tests in this process, so lines from an earlier one must go
    // first.
    sunk.clear();
    // The values follow the field order of Sample. The label holds a real tab and newline, which
    // must come out as the two-character escapes \t and \n.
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

TEST_F(TypeInfo, DynamicMathListsMotionsFlagsAndScriptBooleansArePrinted) {
    float vecData[2] = {1.5f, -2.0f};
    float matData[4] = {1.0f, 2.0f, 3.0f, 4.0f};
    int32_t yes = 1;
    Motions m;
    // Taken before the values are set, which is fine because the offsets depend on the layout
    // alone. The vector must stay alive until the printing is done, as the class row below points
    // into its storage.
    const std::vector<TypeInfoMember> members = MotionMembers(m);
    const TypeInfoClass classes[] = {{"Motions", "", static_cast<int32_t>(sizeof(Motions)), members.data()},
                                     {nullptr, nullptr, 0, nullptr}};
    SetTypeInfoTables(classes, ENUMS);
    SetTypeInfoSink(Sink);
    sunk.clear();
    m.vec.SetData(2, vecData);
    m.mat.SetData(2, 2, matData);
    m.names.Append(zkStr("a\tb"));
    m.names.Append(zkStr("c"));
    // Three elements are stored but num is 2, so 7 and 9 are printed and 11 must not appear.
    m.fixed = {2, {7, 9, 11}};
    // In printed terms the arguments are start time, duration, start value, base speed, speed and
    // type; the printer puts the type first.
    m.drift.Init(100.0f, 50.0f, 1.5f, 2.0f, 0.25f, 3);
    m.ramp.Init(10.0f, 20.0f, 4, 8);
    // The fourth argument is the total duration, while the printer shows the linear part: 6 - 1 -
    // 2 = 3 after the acceleration and deceleration times are taken off.
    m.glide.Init(5.0f, 1.0f, 2.0f, 6.0f, 0.5f, 9.0f);
    // The two times print without knowing the value type; one message then takes the place of the
    // start and end values.
    m.oddRamp.Init(1.0f, 2.0f, 0, 0);
    // The twelve printed flags fill bits 20 to 31 in order. Bit 20 is therefore notarget, bit 23
    // the fourth flag, hidden, and bit 31 the last, networkSync.
    m.flags = (1u << 20) | (1u << 23) | (1u << 31);
    m.unlinked = nullptr;
    m.linked = &yes;
    WriteTypeInfoClass(&m, "Motions", "", 0);
    const std::vector<std::string> expected = {
        "Motions::vec = 1.5 -2",
        "Motions::mat = 1 2 3 4",
        "Motions::names[0] = a\\tb",
        "Motions::names[1] = c",
        "Motions::fixed.num = 2",
        "Motions::fixed[0] = 7",
        "Motions::fixed[1] = 9",
        "Motions::drift.extrapolationType = 3",
        "Motions::drift.startTime = 100",
        "Motions::drift.duration = 50",
        "Motions::drift.startValue = 1.5",
        "Motions::drift.baseSpeed = 2",
        "Motions::drift.speed = 0.25",
        "Motions::ramp.startTime = 10",
        "Motions::ramp.duration = 20",
        "Motions::ramp.startValue = 4",
        "Motions::ramp.endValue = 8",
        "Motions::glide.startTime = 5",
        "Motions::glide.accelTime = 1",
        "Motions::glide.linearTime = 3",
        "Motions::glide.decelTime = 2",
        "Motions::glide.startValue = 0.5",
        "Motions::glide.endValue = 9",
        "Motions::oddRamp.startTime = 1",
        "Motions::oddRamp.duration = 2",
        "Motions::oddRamp = <unknown template argument type 'zkVec3' for zkInterpolate>",
        "Motions::flags.notarget = true",
        "Motions::flags.noknockback = false",
        "Motions::flags.takedamage = false",
        "Motions::flags.hidden = true",
        "Motions::flags.bindOrientated = false",
        "Motions::flags.solidForTeam = false",
        "Motions::flags.forcePhysicsUpdate = false",
        "Motions::flags.selected = false",
        "Motions::flags.neverDormant = false",
        "Motions::flags.isDormant = false",
        "Motions::flags.hasAwakened = false",
        "Motions::flags.networkSync = true",
        "Motions::unlinked = <not linked>",
        "Motions::linked = true",
    };
    EXPECT_EQ(sunk, expected);
    // Takes the local arrays away from the vector and the matrix before m is destroyed at the end
    // of the test.
    m.vec.SetData(0, nullptr);
    m.mat.SetData(0, 0, nullptr);
}

// Pointers the printer names: physics by class, declarations and GUIs by name.
struct Named {
    // Declared as the base class, yet the printed name is that of the object behind it,
    // zkPhysics_Static.
    zkPhysics* physics;
    const zkDecl* decl;
    zkUserInterface* gui;
};

class NamedGui : public QuietGui {
public:
    const char* Name() const override { return "guis/panel.gui"; }
};

TEST_F(TypeInfo, PhysicsDeclarationsAndGuisArePrintedByTheirNames) {
    StartWithPlayer();
    zkPhysics_Static physics;
    NamedGui gui;
    // The definition comes from the running game, which is why the player start has to come first.
    Named named{&physics, gameLocal.FindEntityDef("plain"), &gui};
    ASSERT_NE(named.decl, nullptr);
    const auto at = [&named](const void* member) {
        return static_cast<int32_t>(static_cast<const char*>(member) - reinterpret_cast<const char*>(&named));
    };
    const TypeInfoMember members[] = {{"zkPhysics *", "physics", at(&named.physics), 0},
                                      {"const zkDeclEntityDef *", "decl", at(&named.decl), 0},
                                      {"zkUserInterface *", "gui", at(&named.gui), 0},
                                      {nullptr, nullptr, 0, 0}};
    // The rows without members supply super types: zkDeclEntityDef leads to zkDecl, the type the
    // field is declared with.
    const TypeInfoClass classes[] = {{"Named", "", static_cast<int32_t>(sizeof(Named)), members},
                                     {"zkPhysics", "", 8, BASE_MEMBERS},
                                     {"zkDecl", "", 8, BASE_MEMBERS},
                                     {"zkDeclEntityDef", "zkDecl", 8, BASE_MEMBERS},
                                     {nullptr, nullptr, 0, nullptr}};
    SetTypeInfoTables(classes, ENUMS);
    SetTypeInfoSink(Sink);
    sunk.clear();
    WriteTypeInfoClass(&named, "Named", "", 0);
    EXPECT_EQ(sunk, (std::vector<std::string>{"Named::physics = zkPhysics_Static", "Named::decl = plain",
                                              "Named::gui = guis/panel.gui"}));
}

TEST_F(TypeInfo, UnknownElementTypesStopAnArrayAndSubclassesFollowTheirSuperTypes) {
    SetTypeInfoTables(CLASSES, ENUMS);
    SetTypeInfoSink(Sink);
    sunk.clear();
    const int values[3] = {};
    // Three elements are asked for, but the first unknown one ends the array: a single line is
    // reported and -1 returned.
    EXPECT_EQ(WriteTypeInfoMember(values, "odd", "mystery [3]", "Sample", "", 0), -1);
    EXPECT_EQ(sunk, (std::vector<std::string>{"Sample::odd[0] = <unknown type 'mystery'>"}));
    EXPECT_TRUE(IsTypeInfoSubclass("Sample", "SampleBase"));
    EXPECT_FALSE(IsTypeInfoSubclass("SampleBase", "Sample"));
    // Empties the log so that the last warning read below comes from the Orphan lookup. Its base
    // has no row, so the walk up ends in false with a warning.
    TestHost().common.Clear();
    EXPECT_FALSE(IsTypeInfoSubclass("Orphan", "SampleBase"));
    EXPECT_EQ(TestHost().common.warnings.back(), "super class NoSuchBase not found");
}

// The render handles are skipped under the names their classes give them.
TEST_F(TypeInfo, RenderHandleExemptionsUseTheClassesMemberNames) {
    const struct {
        const char* scope;
        const char* member;
    } handles[] = {
        {"zkProjectile", "lightHandle"},
        {"zkLight", "lightHandle"},
        {"zkItem", "shellHandle"},
        {"zkSmokeParticles", "poolEntityHandle"},
        {"zkFXLocalAction", "lightDefHandle"},
        {"zkAFEntity_Gibbable", "gibModelDefHandle"},
    };
    for (const auto& handle : handles) {
        EXPECT_TRUE(IsRenderHandleMember(handle.member, handle.scope)) << handle.scope << "::" << handle.member;
    }
    // Being in a class that has an exempt handle is not enough; the member's own name must match
    // too.
    EXPECT_FALSE(IsRenderHandleMember("lightOffset", "zkProjectile"));
}

TEST_F(TypeInfo, ExemptMembersAndEscapes) {
    // The name is accepted in capitals, so its case does not matter.
    EXPECT_TRUE(IsRenderHandleMember("MUZZLEFLASHHANDLE", "zkWeapon"));
    // Class and member count as a pair: lightDefHandle is exempt in zkFXLocalAction but not here.
    EXPECT_FALSE(IsRenderHandleMember("lightDefHandle", "zkWeapon"));
    EXPECT_TRUE(IsRestoreVolatileMember("anything", "zkPhysics_AF", ""));
    // The scope is a plain vector this time; the prefix shows that it was reached through
    // zkPhysics_AF, and that exempts it.
    EXPECT_TRUE(IsRestoreVolatileMember("x", "zkVec3", "zkAFEntity_Base::af.zkAF::physicsObj.zkPhysics_AF::bodies."));
    EXPECT_FALSE(IsRestoreVolatileMember("origin", "zkEntity", ""));
    // The tab becomes \t and the single backslash is doubled, so escaped text can be told from
    // text that held those characters.
    EXPECT_STREQ(EscapeTypeInfoText("tab\there\\"), "tab\\there\\\\");
    EXPECT_EQ(EscapeTypeInfoText(nullptr), nullptr);
}

}  // namespace
