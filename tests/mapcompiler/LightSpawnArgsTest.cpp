// A light entity's spawn arguments as a render light record.

#include "framework/GameEditLights.h"
#include "framework/standins/GameEditStandin.h"
#include "renderer/material/Material.h"
#include "tests/mapcompiler/DmapFixture.h"

namespace {

class LightSpawnArgsTest : public DmapTest {
protected:
    // The time defaults to 0 ms, so only tests that care about the material's start time need to
    // pass one.
    renderLightParms_t Convert(std::initializer_list<std::pair<const char*, const char*>> keys, int timeMs = 0) {
        zkDict args;
        for (const auto& [key, value] : keys) {
            args.Set(key, value);
        }
        renderLightParms_t light;
        // The record starts full of 0x5a bytes, so a field the conversion fails to write shows up
        // as garbage. Without this, the checks for zero and null below could pass on leftover
        // stack memory.
        std::memset(&light, 0x5a, sizeof(light));
        SpawnArgsToRenderLightParms(args, light, timeMs);
        return light;
    }
};

TEST_F(LightSpawnArgsTest, PointAndProjectedShapes) {
    // light_origin wins over origin, and the single light value of 200 becomes the extent on all
    // three axes.
    const renderLightParms_t point = Convert({{"origin", "1 2 3"}, {"light_origin", "4 5 6"}, {"light", "200"}});
    EXPECT_EQ(point.origin, zkVec3(4, 5, 6));
    EXPECT_TRUE(point.pointShape);
    EXPECT_EQ(point.radiusExtents, zkVec3(200, 200, 200));
    // With neither light nor light_radius given, each extent falls back to 300.
    EXPECT_EQ(Convert({}).radiusExtents, zkVec3(300, 300, 300));
    // light_radius wins over light, so the 5 has no effect on the extents.
    const renderLightParms_t radius =
        Convert({{"light_radius", "10 20 30"}, {"light_center", "0 0 8"}, {"light", "5"}});
    EXPECT_EQ(radius.radiusExtents, zkVec3(10, 20, 30));
    EXPECT_EQ(radius.shadowCenter, zkVec3(0, 0, 8));

    // Target, up and right together select the projected shape. The start is given here but no
    // end.
    const renderLightParms_t projected = Convert(
        {{"light_target", "0 0 -100"}, {"light_up", "0 50 0"}, {"light_right", "50 0 0"}, {"light_start", "0 0 -1"}});
    EXPECT_FALSE(projected.pointShape);
    EXPECT_EQ(projected.projEnd, zkVec3(0, 0, -100)) << "the end defaults to the target";
    EXPECT_EQ(projected.projStart, zkVec3(0, 0, -1));
    EXPECT_EQ(projected.radiusExtents, zkVec3(0, 0, 0));
}

TEST_F(LightSpawnArgsTest, BadTargetInfoLeavesTheRestZero) {
    // A target without up and right stops the conversion early. The origin is already stored, but
    // the colour is not yet read and the axis is still all zero, not identity.
    const renderLightParms_t light = Convert({{"origin", "1 2 3"}, {"light_target", "0 0 -100"}, {"_color", "1 0 0"}});
    EXPECT_TRUE(Printed("Light at (1.000000,2.000000,3.000000) has bad target info\n"));
    EXPECT_EQ(light.origin, zkVec3(1, 2, 3));
    EXPECT_EQ(light.axis[0], zkVec3(0, 0, 0));
    EXPECT_EQ(light.radiusExtents, zkVec3(0, 0, 0));
    EXPECT_EQ(light.materialParms[0], 0.0f);
    EXPECT_EQ(light.lightMaterial, nullptr);

    // Two of the three vectors: what was read is kept, the end follows the target, nothing else is set.
    const renderLightParms_t partial = Convert(
        {{"origin", "4 5 6"}, {"light_target", "0 0 -100"}, {"light_up", "0 50 0"}, {"light_start", "0 0 -2"},
         {"light", "200"}});
    EXPECT_TRUE(Printed("Light at (4.000000,5.000000,6.000000) has bad target info\n"));
    EXPECT_EQ(partial.projTarget, zkVec3(0, 0, -100));
    EXPECT_EQ(partial.projUp, zkVec3(0, 50, 0));
    EXPECT_EQ(partial.projRight, zkVec3(0, 0, 0));
    EXPECT_EQ(partial.projStart, zkVec3(0, 0, -2));
    EXPECT_EQ(partial.projEnd, zkVec3(0, 0, -100));
    // The light value of 200 is present but has no effect: an incomplete projection does not fall
    // back to a point light.
    EXPECT_FALSE(partial.pointShape);
    EXPECT_EQ(partial.radiusExtents, zkVec3(0, 0, 0));
    EXPECT_EQ(partial.lightMaterial, nullptr);
}

TEST_F(LightSpawnArgsTest, AxisSources) {
    struct Case {
        std::vector<std::pair<const char*, const char*>> keys;
        zkMat3 axis;
    };
    const zkMat3 yaw90 = zkAngles(0, 90, 0).ToMat3();
    const zkMat3 yaw270 = zkAngles(0, 270, 0).ToMat3();
    // Angles wrap into one turn: -90 becomes 270 and 450 becomes 90. A rotation matrix wins over
    // angle, and light_rotation wins over rotation. In the degenerate cases 0.5 0 0 becomes 1 0 0,
    // 0.3 1 0.2 becomes 0 1 0, an all-zero row becomes 0 0 -1, and 0.6 0.8 0 stays as it is.
    const Case cases[] = {
        {{}, zkMat3(1, 0, 0, 0, 1, 0, 0, 0, 1)},
        {{{"angle", "90"}}, yaw90},
        {{{"angle", "-90"}}, yaw270},
        {{{"angle", "450"}}, yaw90},
        {{{"rotation", "0 1 0 -1 0 0 0 0 1"}, {"angle", "45"}}, zkMat3(0, 1, 0, -1, 0, 0, 0, 0, 1)},
        {{{"light_rotation", "0 0 1 0 1 0 -1 0 0"}, {"rotation", "0 1 0 -1 0 0 0 0 1"}},
         zkMat3(0, 0, 1, 0, 1, 0, -1, 0, 0)},
        // Degenerate rows: one component becomes a unit axis, a unit component drops the others.
        {{{"rotation", "0.5 0 0 0.3 1 0.2 0 0 0"}}, zkMat3(1, 0, 0, 0, 1, 0, 0, 0, -1)},
        {{{"rotation", "0.0001 0 0 1 0.2 0 0.6 0.8 0"}}, zkMat3(1, 0, 0, 1, 0, 0, 0.6f, 0.8f, 0)},
    };
    // The keys sit in a vector, which Convert's initializer list parameter cannot take, so the
    // dictionary is filled here.
    for (const Case& c : cases) {
        zkDict args;
        for (const auto& [key, value] : c.keys) {
            args.Set(key, value);
        }
        renderLightParms_t light;
        SpawnArgsToRenderLightParms(args, light, 0);
        for (int i = 0; i < 3; i++) {
            for (int j = 0; j < 3; j++) {
                // The first case has no keys, so the label must check for that before reading
                // keys[0].
                EXPECT_NEAR(light.axis[i][j], c.axis[i][j], 1e-6f) << (c.keys.empty() ? "" : c.keys[0].first);
            }
        }
    }
}

TEST_F(LightSpawnArgsTest, ParametersFlagsAndMaterial) {
    const renderLightParms_t light = Convert({{"_color", "0.5 0.25 1"},
                                              {"shaderParm7", "3"},
                                              {"noshadows", "1"},
                                              {"nospecular", "1"},
                                              {"lowSkippable", "1"},
                                              {"parallel", "1"},
                                              {"texture", "lights/fog"}},
                                             2500);
    EXPECT_EQ(light.materialParms[0], 0.5f);
    EXPECT_EQ(light.materialParms[1], 0.25f);
    EXPECT_EQ(light.materialParms[2], 1.0f);
    // The colour has three components and fills parameters 0 to 2; the fourth is 1 without any
    // key.
    EXPECT_EQ(light.materialParms[3], 1.0f);
    // The time is stored negated and in seconds: 2500 ms gives -2.5.
    EXPECT_EQ(light.materialParms[4], -2.5f) << "the material's time starts now";
    EXPECT_EQ(light.materialParms[7], 3.0f);
    EXPECT_EQ(light.materialParms[8], 0.0f);
    EXPECT_TRUE(light.noShadows && light.specularOff && light.lowSkippable && light.parallel);
    // This must stop the test on null, because the next line dereferences the material.
    ASSERT_NE(light.lightMaterial, nullptr);
    EXPECT_STREQ(light.lightMaterial->GetName(), "lights/fog");

    // An explicit shaderParm4 replaces the time offset, even at a nonzero time.
    EXPECT_EQ(Convert({{"shaderParm4", "7"}}, 2500).materialParms[4], 7.0f);
    // No default material is made for a name the manager does not know.
    EXPECT_EQ(Convert({{"texture", "lights/none"}}).lightMaterial, nullptr);
    EXPECT_EQ(Convert({}).lightMaterial, nullptr) << "lights/squarelight1 is not defined here";
}

TEST_F(LightSpawnArgsTest, TheStandInEditObjectConvertsAtTimeZero) {
    zkDict args;
    args.Set("light", "64");
    renderLightParms_t light;
    // This call takes no time argument, so the zero in parameter 4 is what shows the conversion
    // ran at time 0.
    GameEditOrStandin()->SpawnArgsToRenderLight(&args, &light);
    EXPECT_EQ(light.radiusExtents, zkVec3(64, 64, 64));
    EXPECT_EQ(light.materialParms[4], 0.0f);
}

}  // namespace
