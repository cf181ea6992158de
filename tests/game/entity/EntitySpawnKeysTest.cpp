// The readers of spawn arguments into render entities and sound references.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "baselib/containers/Dict.h"
#include "baselib/math/Angles.h"
#include "game/entity/Entity.h"
#include "game/entity/EntitySpawnKeys.h"
#include "tests/game/GameTestFixture.h"
#include "tests/game/support/GuiManagerDouble.h"

namespace {

// Exact comparison, fit for bounds that are stored and not calculated.
bool SameBounds(const zkBounds& a, const zkBounds& b) { return a.min == b.min && a.max == b.max; }

// Builds a dictionary in one expression, so that tables of cases can hold their arguments. A
// repeated key keeps its last value.
zkDict Args(const std::vector<std::pair<const char*, const char*>>& pairs) {
    zkDict args;
    for (const auto& [key, value] : pairs) {
        args.Set(key, value);
    }
    return args;
}

renderEntity_t ParseRender(const zkDict& args) {
    renderEntity_t ent;
    // Filled with a non-zero pattern so that a field the reader forgets to set shows up as garbage
    // and fails, where zeroed memory would hide it. The cast to void pointer tells the compiler
    // that overwriting the whole object is intended.
    std::memset(static_cast<void*>(&ent), 0xcd, sizeof(ent));
    SpawnArgsToRenderEntity(args, ent);
    return ent;
}

refSound_t ParseSound(const zkDict& args) {
    refSound_t ref;
    // The same pattern as for render entities, so each neutral value checked must have been
    // written by the reader.
    std::memset(static_cast<void*>(&ref), 0xcd, sizeof(ref));
    SpawnArgsToRefSound(args, ref);
    return ref;
}

// Allows a small difference because the expected axes are worked out from angles, where sines and
// cosines bring rounding. The label tells which case and element failed.
void ExpectAxis(const zkMat3& actual, const zkMat3& expected, const std::string& label) {
    for (int row = 0; row < 3; row++) {
        for (int col = 0; col < 3; col++) {
            EXPECT_NEAR(actual[row][col], expected[row][col], 1e-5f) << label << " [" << row << "][" << col << "]";
        }
    }
}

class EntitySpawnKeysTest : public GameTest {};

TEST_F(EntitySpawnKeysTest, AnEmptyDictionaryGivesTheNeutralRecords) {
    const renderEntity_t ent = ParseRender(zkDict());
    EXPECT_EQ(ent.hModel, nullptr);
    EXPECT_TRUE(SameBounds(ent.bounds, zkBounds(vec3Zero, vec3Zero)));
    EXPECT_EQ(ent.skinOverride, nullptr);
    EXPECT_EQ(ent.replacementMaterial, nullptr);
    EXPECT_EQ(ent.origin, vec3Zero);
    ExpectAxis(ent.axis, mat3Identity, "empty");
    // The first four, the colour and its fourth component, default to 1 and the rest to 0.
    const float parms[MAX_ENTITY_MATERIAL_PARMS] = {1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < MAX_ENTITY_MATERIAL_PARMS; i++) {
        EXPECT_EQ(ent.materialParms[i], parms[i]) << i;
    }
    for (zkUserInterface* gui : ent.gui) {
        EXPECT_EQ(gui, nullptr);
    }
    EXPECT_EQ(ent.modelCallback, nullptr);
    EXPECT_EQ(ent.gameEntityNumber, 0);
    EXPECT_FALSE(ent.castsNoShadow);

    const refSound_t ref = ParseSound(zkDict());
    EXPECT_EQ(ref.referenceSound, nullptr);
    EXPECT_EQ(ref.shader, nullptr);
    EXPECT_EQ(ref.origin, vec3Zero);
    EXPECT_EQ(ref.listenerId, 0);
    // A negative value makes the entity draw a random diversity when a sound starts, so a missing
    // key does not mean 0.
    EXPECT_EQ(ref.diversity, -1.0f);
    EXPECT_FALSE(ref.waitfortrigger);
    EXPECT_EQ(ref.parms.minDistance, 0.0f);
    EXPECT_EQ(ref.parms.maxDistance, 0.0f);
    EXPECT_EQ(ref.parms.volume, 0.0f);
    EXPECT_EQ(ref.parms.shakes, 0.0f);
    EXPECT_EQ(ref.parms.soundShaderFlags, 0);
    EXPECT_EQ(ref.parms.soundClass, 0);
}

TEST_F(EntitySpawnKeysTest, TheAxisComesFromRotationOrFromTheAngleKeys) {
    struct Case {
        const char* label;
        zkDict args;
        zkAngles expected;
    };
    // The angles are given as pitch, yaw, roll. The values -1 and -2 are not yaws but stand for
    // straight down and straight up, and with them the pitch and roll keys are dropped. Any other
    // angle is combined with those keys.
    const Case cases[] = {
        {"angle -1 looks down and ignores pitch", Args({{"angle", "-1"}, {"pitch", "30"}}), zkAngles(-90, 0, 0)},
        {"angle -2 looks up", Args({{"angle", "-2"}, {"roll", "10"}}), zkAngles(90, 0, 0)},
        {"a plain angle is the yaw, with pitch and roll", Args({{"angle", "90"}, {"roll", "10"}}),
         zkAngles(0, 90, 10)},
        {"pitch without angle", Args({{"pitch", "45"}}), zkAngles(45, 0, 0)},
        {"malformed angle reads as 0", Args({{"angle", "west"}}), zkAngles(0, 0, 0)},
    };
    for (const Case& c : cases) {
        ExpectAxis(ParseRender(c.args).axis, c.expected.ToMat3(), c.label);
    }
    // The nine numbers fill the matrix row by row. The angle and pitch keys are there to show that
    // they are ignored once a rotation is given.
    const zkDict rotated = Args({{"rotation", "0 1 0 -1 0 0 0 0 1"}, {"angle", "-1"}, {"pitch", "30"}});
    zkMat3 expected;
    expected[0] = zkVec3(0, 1, 0);
    expected[1] = zkVec3(-1, 0, 0);
    expected[2] = zkVec3(0, 0, 1);
    ExpectAxis(ParseRender(rotated).axis, expected, "rotation wins over angle");
}

TEST_F(EntitySpawnKeysTest, ShaderParametersDeformationAndScale) {
    struct Case {
        const char* label;
        zkDict args;
        // The deformation goes into three material parameters: 9 holds the type, 10 and 11 its two
        // parameters.
        float parm9, parm10, parm11;
    };
    // Type 1 turns a size of -2 into 0, and type 2 adds one, so 0.5 becomes 1.5. A scale of 2 acts
    // as type 1 with size 2: it replaces type 5 and its 7, but the second parameter 3 stays in
    // place.
    const Case cases[] = {
        {"scale deformation clamps a negative size", Args({{"deformType", "1"}, {"deformParm1", "-2"}}), 1, 0, 0},
        {"type 2 shifts its first parameter", Args({{"deformType", "2"}, {"deformParm1", "0.5"}}), 2, 1.5f, 0},
        {"type 16 clamps its second parameter", Args({{"deformType", "16"}, {"deformParm2", "-1"}}), 16, 0, 0},
        {"other types keep their parameters",
         Args({{"deformType", "5"}, {"deformParm1", "-3"}, {"deformParm2", "-4"}}), 5, -3, -4},
        {"scale overrides the deformation but keeps its second parameter",
         Args({{"deformType", "5"}, {"deformParm1", "7"}, {"deformParm2", "3"}, {"scale", "2"}}), 1, 2, 3},
        {"scale alone", Args({{"scale", "0.5"}}), 1, 0.5f, 0},
        {"numbered parameters without a deformation", Args({{"shaderParm9", "4"}, {"shaderParm11", "6"}}), 4, 0, 6},
    };
    for (const Case& c : cases) {
        const renderEntity_t ent = ParseRender(c.args);
        EXPECT_EQ(ent.materialParms[9], c.parm9) << c.label;
        EXPECT_EQ(ent.materialParms[10], c.parm10) << c.label;
        EXPECT_EQ(ent.materialParms[11], c.parm11) << c.label;
    }
    // The colour has three components and fills parameters 0 to 2. The fourth comes from its own
    // numbered key, which must not disturb the others.
    const renderEntity_t coloured =
        ParseRender(Args({{"_color", "0.25 0.5 0.75"}, {"shaderParm3", "0.1"}, {"shaderParm12", "9"}}));
    const float expected[] = {0.25f, 0.5f, 0.75f, 0.1f};
    for (int i = 0; i < 4; i++) {
        EXPECT_FLOAT_EQ(coloured.materialParms[i], expected[i]) << i;
    }
    EXPECT_EQ(coloured.materialParms[12], 9.0f);
}

TEST_F(EntitySpawnKeysTest, FlagKeysSetTheirFieldsAndBothSpiritFlagsWarn) {
    // The value "2" shows that a flag key is set by a number other than 1 too.
    const renderEntity_t plain = ParseRender(Args({{"onlyVisibleInSpirit", "1"}, {"noshadows", "2"}}));
    EXPECT_TRUE(plain.onlyVisibleInSpirit);
    EXPECT_FALSE(plain.onlyInvisibleInSpirit);
    EXPECT_TRUE(plain.castsNoShadow);
    EXPECT_FALSE(plain.noSelfShadow);
    EXPECT_FALSE(plain.noDynamicInteractions);
    // Checked before the second parse, which prints the warning and would make this search fail.
    EXPECT_EQ(TestHost().common.Output().find("spiritwalk"), std::string::npos);

    const renderEntity_t both =
        ParseRender(Args({{"onlyVisibleInSpirit", "1"}, {"onlyInvisibleInSpirit", "1"}, {"name", "ghost"},
                          {"noselfshadows", "1"}, {"noDynamicInteractions", "1"}, {"lowSkippable", "1"}}));
    EXPECT_TRUE(both.onlyVisibleInSpirit);
    EXPECT_TRUE(both.onlyInvisibleInSpirit);
    EXPECT_TRUE(both.noSelfShadow);
    EXPECT_TRUE(both.noDynamicInteractions);
    EXPECT_TRUE(both.lowSkippable);
    // The warning doesn't stop the parse: both flags stay set, and the name key tells the mapper
    // which entity it is.
    EXPECT_NE(TestHost().common.Output().find("Entity is both visible and invisible in spiritwalk: ghost"),
              std::string::npos);
}

TEST_F(EntitySpawnKeysTest, GuisAreLookedUpPerSlotAndUniqueOnlyWithParameters) {
    struct Case {
        const char* label;
        zkDict args;
        // The requests expected, in slot order. An empty list means that the manager must not be
        // asked at all.
        std::vector<std::string> asked;
        bool slots[3];
    };
    // Slots are independent, so a gap doesn't end the search. The key "GUI_PARM1" turns the middle
    // digit, unique, from 0 to 1, and its capitals show that the prefix is matched without regard
    // to case.
    const Case cases[] = {
        {"gui2 alone fills slot 2 only", Args({{"gui2", "guis/b.gui"}}), {"guis/b.gui 100"}, {false, true, false}},
        {"an absent gui2 does not stop gui3", Args({{"gui", "guis/a.gui"}, {"gui3", "guis/c.gui"}}),
         {"guis/a.gui 100", "guis/c.gui 100"}, {true, false, true}},
        {"a gui_parm key asks for private copies", Args({{"gui", "guis/a.gui"}, {"GUI_PARM1", "x"}}),
         {"guis/a.gui 110"}, {true, false, false}},
        {"an empty name loads nothing", Args({{"gui", ""}}), {}, {false, false, false}},
    };
    for (const Case& c : cases) {
        // A new manager for each case, so that its list of requests starts empty. It has to exist
        // before the parse, which looks the guis up.
        GuiManagerDouble manager;
        const renderEntity_t ent = ParseRender(c.args);
        // Each request: name, then load, unique and force-shared as digits.
        EXPECT_EQ(manager.asked, c.asked) << c.label;
        for (int slot = 0; slot < 3; slot++) {
            EXPECT_EQ(ent.gui[slot] != nullptr, c.slots[slot]) << c.label << " slot " << slot;
        }
    }
}

TEST_F(EntitySpawnKeysTest, GuiParametersBecomeStateOfTheLoadedGui) {
    GuiManagerDouble manager;
    // Set before the parse, because the state change of the gui is stamped with the game time.
    gameLocal.time = 1234;
    ParseRender(Args({{"gui", "guis/a.gui"}, {"gui_parm7", "seven"}, {"gui_noninteractive", "1"}}));
    RecordingGui* gui = manager.Gui("guis/a.gui");
    ASSERT_NE(gui, nullptr);
    // The parameter keeps its whole key as its state name, while "gui_noninteractive" becomes
    // "noninteractive" without the prefix.
    EXPECT_EQ(gui->strings["gui_parm7"], "seven");
    EXPECT_TRUE(gui->bools["noninteractive"]);
    // A single state change after the parameters are set, not one for each of them.
    EXPECT_EQ(gui->stateChanges, std::vector<int>{1234});
    EXPECT_EQ(gui->startups, 1);
}

TEST_F(EntitySpawnKeysTest, SoundKeysFillTheReferenceAndOrTheirFlags) {
    struct Case {
        const char* label;
        zkDict args;
        int flags;
    };
    // Each key that is not zero adds one bit of its own, so two keys give two bits: 0x28 is 0x20 |
    // 0x08 and 0x90 is 0x80 | 0x10. The 3 given for "s_omni" counts only as set; its value doesn't
    // get into the flags.
    const Case cases[] = {
        {"looping and global", Args({{"s_looping", "1"}, {"s_global", "1"}}), 0x28},
        {"no occlusion", Args({{"s_occlusion", "1"}}), 0x4},
        {"omni and unclamped", Args({{"s_omni", "3"}, {"s_unclamped", "1"}}), 0x90},
        {"zero values set nothing", Args({{"s_omni", "0"}, {"s_looping", "0"}}), 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseSound(c.args).parms.soundShaderFlags, c.flags) << c.label;
    }
    // Each key has a value different from its neutral one, so a key that was skipped or stored in
    // the wrong field would be noticed.
    const refSound_t ref = ParseSound(Args({{"s_mindistance", "10"}, {"s_maxdistance", "200"}, {"s_volume", "-3"},
                                            {"s_shakes", "0.5"}, {"origin", "1 2 3"}, {"s_diversity", "0.25"},
                                            {"s_waitfortrigger", "1"}, {"s_soundClass", "2"}}));
    EXPECT_EQ(ref.parms.minDistance, 10.0f);
    EXPECT_EQ(ref.parms.maxDistance, 200.0f);
    EXPECT_EQ(ref.parms.volume, -3.0f) << "stored as read";
    EXPECT_EQ(ref.parms.shakes, 0.5f);
    EXPECT_EQ(ref.origin, zkVec3(1, 2, 3));
    EXPECT_EQ(ref.diversity, 0.25f);
    EXPECT_TRUE(ref.waitfortrigger);
    EXPECT_EQ(ref.parms.soundClass, 2);
    EXPECT_EQ(ref.listenerId, 0) << "the entity sets it after parsing";
}

}  // namespace
