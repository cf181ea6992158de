// Splitting a lit surface into interaction groups, stage texture matrices,
// the weapon projection and the light scale.

#include <cmath>
#include <string>
#include <vector>

#include "renderer/ViewRecords.h"
#include "renderer/backend/DrawSurfaces.h"
#include "renderer/geometry/TriSurface.h"
#include "renderer/image/Image.h"
#include "renderer/material/Material.h"
#include "tests/renderer/backend/BackEndFixture.h"

namespace {

// Registers of the hand-built materials.
enum testRegister_t : int { REG_ZERO, REG_ONE, REG_HALF, REG_THREE, REG_ALPHA, NUM_TEST_REGISTERS };

// What one group held when it was handed over. The fields are copied in the callback, so later
// changes to the lighting record do not alter them.
struct groupRecord_t {
    const zkImage* bump;
    const zkImage* diffuse;
    const zkImage* specular;
    float diffuseRed;
    float threshold;
};

// The callbacks are plain functions with no fixture to write to, so results are kept at file scope
// and SetUp empties them before each test.
std::vector<groupRecord_t> groups;
int programStagesDrawn = 0;

void RecordGroup(surfaceLighting_t* lighting) {
    groups.push_back({lighting->bumpMap, lighting->diffuseMap, lighting->specularMap, lighting->diffuseTint[0],
                      lighting->alphaTestThreshold});
}

// Takes the place of RB_ProgramInteractionStage during a test and only counts its calls.
void RecordProgramStage(surfaceLighting_t*, const materialStage_t&, const float*, const float*) {
    programStagesDrawn++;
}

// Builds one surface, one light and one view by hand, points backEndContext at them and runs the
// splitter with RecordGroup as its draw callback. Tests change the stages, registers or cvars and
// then read the recorded groups.
class InteractionSplitTest : public BackEndTest {
protected:
    void SetUp() override {
        BackEndTest::SetUp();
        groups.clear();
        programStagesDrawn = 0;
        // The image manager and the program stage hook are global, so their old values are kept
        // for TearDown. The replacements are fixture members, which tests recognise by address and
        // which must not stay in place after the fixture is gone.
        savedBlack = imageManager->blackImage;
        savedFlat = imageManager->flatNormalMap;
        imageManager->blackImage = &black;
        imageManager->flatNormalMap = &flat;
        savedProgramStage = RB_ProgramInteractionStage;
        RB_ProgramInteractionStage = RecordProgramStage;

        // Stage colours and conditions are indexes into this array, not values: a colour of
        // REG_HALF means 0.5, and a condition of REG_ZERO turns the stage off.
        registers[REG_ZERO] = 0.0f;
        registers[REG_ONE] = 1.0f;
        registers[REG_HALF] = 0.5f;
        registers[REG_THREE] = 3.0f;
        registers[REG_ALPHA] = 0.25f;

        lightStage = Stage(SL_AMBIENT, &lightImage);
        lightShader.numStages = 1;
        // The light shader points at the fixture's own lightStage, so a test can change that stage
        // after SetUp and the next split sees it.
        lightShader.stages = &lightStage;

        for (float* m : {entity.modelMatrix, entity.modelViewMatrix}) {
            std::fill(m, m + 16, 0.0f);
            m[0] = m[5] = m[10] = m[15] = 1.0f;
        }
        light.lightShader = &lightShader;
        light.registers = registers;
        light.falloffImage = &falloff;
        // Not a real cache entry: the splitter skips surfaces whose pointer is null, and this
        // address merely makes it non-null.
        tri.ambientCache = reinterpret_cast<vertCache_t*>(&tri);
        surface.geometry = &tri;
        surface.entity = &entity;
        surface.material = &material;
        surface.registers = registers;
        view.viewport = zkPixelRect{};
        backEndContext.view = &view;
        backEndContext.currentLight = &light;
        backEndContext.lightScale = 1.0f;
    }
    void TearDown() override {
        // The stages belong to the test, not to the materials.
        material.stages = nullptr;
        material.numStages = 0;
        lightShader.stages = nullptr;
        lightShader.numStages = 0;
        imageManager->blackImage = savedBlack;
        imageManager->flatNormalMap = savedFlat;
        RB_ProgramInteractionStage = savedProgramStage;
        // TearDown runs even when an ASSERT ends a test early, so a skip cvar set there cannot
        // leak into the next test.
        r_skipBump.SetBool(false);
        r_skipDiffuse.SetBool(false);
        r_skipSpecular.SetBool(false);
        BackEndTest::TearDown();
    }

    // A stage that is switched on and white: its condition and all four colour components read
    // register REG_ONE.
    static materialStage_t Stage(int lighting, zkImage* image) {
        materialStage_t stage{};
        stage.conditionRegister = REG_ONE;
        stage.lighting = lighting;
        stage.texture.image = image;
        for (int& c : stage.color) {
            c = REG_ONE;
        }
        return stage;
    }
    // The material keeps a bare pointer into the stages member, so the list is stored there first.
    // Each call replaces the list and sets the pointer and count again.
    void SetStages(std::vector<materialStage_t> list) {
        stages = std::move(list);
        material.stages = stages.data();
        material.numStages = static_cast<int>(stages.size());
    }
    void Split() { RB_CreateSingleDrawInteractions(&surface, RecordGroup); }

    zkImage black{"_black"}, flat{"_flat"}, falloff{"falloff"}, lightImage{"light"};
    zkImage bump{"bump"}, diffuse{"diffuse"}, diffuse2{"diffuse2"}, specular{"specular"};
    zkImage* savedBlack = nullptr;
    zkImage* savedFlat = nullptr;
    decltype(RB_ProgramInteractionStage) savedProgramStage = nullptr;
    float registers[NUM_TEST_REGISTERS] = {};
    materialStage_t lightStage{};
    std::vector<materialStage_t> stages;
    zkMaterial lightShader, material;
    visibleEntity_t entity{};
    visibleLight_t light{};
    triSurface_t tri{};
    viewSurface_t surface{};
    frameView_t view{};
};

// A group holds one diffuse image, so the second diffuse stage sends off the first group and opens
// another. Bump and specular carry over, though neither stage is repeated.
TEST_F(InteractionSplitTest, BumpDiffuseSpecularDiffuseGivesTwoGroups) {
    SetStages({Stage(SL_BUMP, &bump), Stage(SL_DIFFUSE, &diffuse), Stage(SL_SPECULAR, &specular),
               Stage(SL_DIFFUSE, &diffuse2)});
    Split();
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].bump, &bump);
    EXPECT_EQ(groups[0].diffuse, &diffuse);
    EXPECT_EQ(groups[0].specular, &specular);
    EXPECT_EQ(groups[1].bump, &bump);
    EXPECT_EQ(groups[1].diffuse, &diffuse2);
    EXPECT_EQ(groups[1].specular, &specular);
}

TEST_F(InteractionSplitTest, GroupsNeedABumpStageAndSomeLight) {
    SetStages({Stage(SL_DIFFUSE, &diffuse), Stage(SL_SPECULAR, &specular)});
    Split();
    EXPECT_TRUE(groups.empty());

    // Without a diffuse stage the group draws with _black diffuse.
    SetStages({Stage(SL_BUMP, &bump), Stage(SL_SPECULAR, &specular)});
    Split();
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].diffuse, &black);
    EXPECT_EQ(groups[0].specular, &specular);

    // An all-black diffuse colour and no specular stage add nothing.
    groups.clear();
    std::vector<materialStage_t> dark = {Stage(SL_BUMP, &bump), Stage(SL_DIFFUSE, &diffuse)};
    // The black colour removes the diffuse part and there is no specular stage, so the group has
    // no light to add and is dropped.
    dark[1].color[0] = dark[1].color[1] = dark[1].color[2] = REG_ZERO;
    SetStages(dark);
    Split();
    EXPECT_TRUE(groups.empty());

    // Skipping both diffuse and specular leaves nothing to add either, even with all three stages
    // present.
    r_skipDiffuse.SetBool(true);
    r_skipSpecular.SetBool(true);
    SetStages({Stage(SL_BUMP, &bump), Stage(SL_DIFFUSE, &diffuse), Stage(SL_SPECULAR, &specular)});
    Split();
    EXPECT_TRUE(groups.empty());
}

// An ambient light gives no specular, so _black takes its place, and a skipped bump becomes the
// flat normal map. The group is still drawn, with its diffuse image unchanged.
TEST_F(InteractionSplitTest, SubstitutionsForAmbientLightsAndSkippedBumps) {
    SetStages({Stage(SL_BUMP, &bump), Stage(SL_DIFFUSE, &diffuse), Stage(SL_SPECULAR, &specular)});
    lightShader.ambientLight = true;
    r_skipBump.SetBool(true);
    Split();
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].specular, &black);
    EXPECT_EQ(groups[0].bump, &flat);
    EXPECT_EQ(groups[0].diffuse, &diffuse);
}

TEST_F(InteractionSplitTest, ConditionsColoursAndAlphaTest) {
    std::vector<materialStage_t> list = {Stage(SL_BUMP, &bump), Stage(SL_DIFFUSE, &diffuse),
                                         Stage(SL_DIFFUSE, &diffuse2)};
    list[1].hasAlphaTest = true;
    list[1].alphaTestRegister = REG_ALPHA;
    list[1].color[0] = REG_THREE;  // clamped to 1
    // With its condition at zero this stage is passed over; otherwise it would open a second
    // group.
    list[2].conditionRegister = REG_ZERO;
    SetStages(list);
    lightStage.color[0] = REG_HALF;
    backEndContext.lightScale = 2.0f;
    Split();
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].diffuse, &diffuse);
    EXPECT_FLOAT_EQ(groups[0].diffuseRed, 1.0f);  // clamp(3) x 0.5 x light scale 2
    // The threshold is the register value plus one 8-bit step: 0.25 + 1/255, about 0.2539.
    EXPECT_FLOAT_EQ(groups[0].threshold, 0.25f + 1.0f / 255.0f);

    groups.clear();
    // Turning off the light's only stage leaves no light colour to draw with, whatever the
    // surface's stages are.
    lightStage.conditionRegister = REG_ZERO;
    Split();
    EXPECT_TRUE(groups.empty());
}

// The group gathered so far is sent off before the program stage. If the bump outlived that stage,
// diffuse2 would form a second group.
TEST_F(InteractionSplitTest, AProgramStageFlushesTheGroupAndStartsAfresh) {
    programStage_t program{};
    std::vector<materialStage_t> list = {Stage(SL_BUMP, &bump), Stage(SL_DIFFUSE, &diffuse),
                                         Stage(SL_PROGRAM_INTERACTION, nullptr), Stage(SL_DIFFUSE, &diffuse2)};
    list[2].programStage = &program;
    SetStages(list);
    Split();
    EXPECT_EQ(programStagesDrawn, 1);
    // The diffuse after the program stage has no bump to go with.
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].diffuse, &diffuse);
}

TEST_F(InteractionSplitTest, SurfacesWithoutCachedVertexesAreSkipped) {
    SetStages({Stage(SL_BUMP, &bump), Stage(SL_DIFFUSE, &diffuse)});
    // The check comes before any GL state is touched, hence the empty call list as well.
    tri.ambientCache = nullptr;
    Split();
    EXPECT_TRUE(groups.empty());
    EXPECT_TRUE(gl.calls.empty());
}

TEST_F(InteractionSplitTest, LargeTextureScrollsKeepOnlyTheirFraction) {
    const float values[] = {2.0f, 41.25f, -41.25f, 40.0f, -40.0f, 0.5f};
    stageTexture_t texture{};
    texture.hasMatrix = true;
    // Matrix entries are indexes into values: the first row reads 2, 0.5 and 41.25, the second
    // 0.5, 2 and -41.25. The result is column-major, so the third entries, the scrolls, land in
    // m[12] and m[13].
    texture.matrix[0][0] = 0, texture.matrix[0][1] = 5, texture.matrix[0][2] = 1;
    texture.matrix[1][0] = 5, texture.matrix[1][1] = 0, texture.matrix[1][2] = 2;
    float m[16];
    RB_BuildStageTextureMatrix(values, texture, m);
    // Whole repeats are dropped and the sign is kept: 41.25 becomes 0.25 and -41.25 becomes -0.25.
    EXPECT_FLOAT_EQ(m[12], 0.25f);
    EXPECT_FLOAT_EQ(m[13], -0.25f);
    EXPECT_FLOAT_EQ(m[0], 2.0f);
    EXPECT_FLOAT_EQ(m[4], 0.5f);
    EXPECT_FLOAT_EQ(m[1], 0.5f);
    EXPECT_FLOAT_EQ(m[5], 2.0f);
    EXPECT_FLOAT_EQ(m[10], 1.0f);
    EXPECT_FLOAT_EQ(m[15], 1.0f);
    // Entries 3 and 4 are exactly 40 and -40, the edge of the range that is left alone; only
    // scrolls beyond it are reduced.
    texture.matrix[0][2] = 3, texture.matrix[1][2] = 4;
    RB_BuildStageTextureMatrix(values, texture, m);
    EXPECT_FLOAT_EQ(m[12], 40.0f);
    EXPECT_FLOAT_EQ(m[13], -40.0f);
}

TEST_F(InteractionSplitTest, TheLightTextureMatrixFoldsIntoTheProjectionPlanes) {
    zkPlane planes[4] = {zkPlane(1, 0, 0, 1), zkPlane(0, 1, 0, 2), zkPlane(0, 0, 1, 3), zkPlane(1, 1, 1, 4)};
    float m[16] = {};
    m[0] = 2, m[4] = 0, m[12] = 1;  // s' = 2s + q
    m[1] = 0, m[5] = 3, m[13] = 0;  // t' = 3t
    // The third plane serves as q. The new s plane is 2 x (1, 0, 0, 1) + (0, 0, 1, 3) = (2, 0, 1,
    // 5), and the new t plane is 3 x (0, 1, 0, 2) = (0, 3, 0, 6). The fourth plane is not touched.
    RB_FoldTextureMatrixIntoProjection(planes, m);
    EXPECT_FLOAT_EQ(planes[0][0], 2.0f);
    EXPECT_FLOAT_EQ(planes[0][2], 1.0f);
    EXPECT_FLOAT_EQ(planes[0][3], 5.0f);
    EXPECT_FLOAT_EQ(planes[1][1], 3.0f);
    EXPECT_FLOAT_EQ(planes[1][3], 6.0f);
    EXPECT_FLOAT_EQ(planes[3][3], 4.0f);
}

TEST_F(InteractionSplitTest, TheWeaponProjectionClampsTheGunFov) {
    for (int i = 0; i < 16; i++) {
        // Sixteen different values, so a changed or swapped entry shows up below.
        view.projectionMatrix[i] = static_cast<float>(i + 1);
    }
    view.viewport = zkPixelRect{};
    // The far edges are inclusive: 639 and 479 describe a viewport of 640 by 480.
    view.viewport.x2 = 639;
    view.viewport.y2 = 479;
    float p[16];
    // A gun fov of zero keeps the view's own projection; only element 14 changes, to a quarter: 15
    // becomes 3.75.
    cl_gunfov.SetFloat(0.0f);
    RB_WeaponProjection(p);
    for (int i = 0; i < 16; i++) {
        EXPECT_FLOAT_EQ(p[i], i == 14 ? 15.0f * 0.25f : static_cast<float>(i + 1)) << i;
    }

    const auto scales = [&](float fov) {
        cl_gunfov.SetFloat(fov);
        float q[16];
        RB_WeaponProjection(q);
        return std::make_pair(q[0], q[5]);
    };
    // The fov is held between 30 and 160 degrees. Values outside give exactly the scales of the
    // nearer limit, so they can be compared without a tolerance.
    EXPECT_EQ(scales(170.0f), scales(160.0f));
    EXPECT_EQ(scales(10.0f), scales(30.0f));
    // 90 degrees on a 4:3 screen: x scale 1, y scale 4/3.
    const auto ninety = scales(90.0f);
    // The x scale is 1 / tan(45 degrees) = 1, and the y scale is that times 640 / 480.
    EXPECT_NEAR(ninety.first, 1.0f, 1e-5f);
    EXPECT_NEAR(ninety.second, 4.0f / 3.0f, 1e-5f);
    // A one-pixel-high viewport still gives finite scales.
    view.viewport.y2 = 0;
    const auto flat = scales(90.0f);
    EXPECT_TRUE(std::isfinite(flat.first) && std::isfinite(flat.second));
    // TearDown does not reset this cvar, so the test puts it back to zero itself.
    cl_gunfov.SetFloat(0.0f);
}

TEST_F(InteractionSplitTest, BrightLightsRaiseTheOverBrightFactor) {
    light.localLitSurfaces = &surface;
    lightStage.color[0] = REG_THREE;
    view.visibleLights = &light;
    renderSystemLocal.backEndLightLimit = 2.0f;
    r_lightScale.SetFloat(2.0f);
    // The brightest light is 3 x r_lightScale 2 = 6, with the colour not clamped here. That is
    // over the limit of 2, so the over-bright factor is 6 / 2 = 3 and the light scale falls to 2 x
    // 2 / 6. The two multiplied still give the wanted 2.
    RB_ComputeLightScale();
    EXPECT_FLOAT_EQ(backEndContext.stats.frameMaxLight, 6.0f);
    EXPECT_FLOAT_EQ(backEndContext.overBrightFactor, 3.0f);
    EXPECT_FLOAT_EQ(backEndContext.lightScale, 2.0f * 2.0f / 6.0f);

    // A light with nothing lit does not count.
    light.localLitSurfaces = nullptr;
    // With no light counted nothing exceeds the limit, so the factor returns to 1 and the light
    // scale is r_lightScale itself.
    RB_ComputeLightScale();
    EXPECT_FLOAT_EQ(backEndContext.overBrightFactor, 1.0f);
    EXPECT_FLOAT_EQ(backEndContext.lightScale, 2.0f);
}

}  // namespace
