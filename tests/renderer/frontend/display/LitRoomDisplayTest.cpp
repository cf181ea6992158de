// A box over a flat floor under a point light, drawn through the whole
// renderer (front end, interactions, shadow volumes, back end) on Mesa's
// software GL: the floor in the box's shadow comes out darker than the lit
// floor beside it, seen from above (the volume drawn z-pass) and from
// inside the shadow (z-fail). The data set's demo figure (the body of its
// wraith and its ragdoll), skinned every frame, throws its shadow the same
// way.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "renderer/GLTable.h"
#include "renderer/RenderCommands.h"
#include "renderer/backend/ARBPrograms.h"
#include "renderer/frontend/FrontEndMath.h"
#include "renderer/model/ModelMd5.h"
#include "tests/renderer/DisplayFixture.h"
#include "tests/renderer/ShippedData.h"
#include "tests/renderer/frontend/FrontEndFixture.h"

namespace {

constexpr int WIDTH = 160;
constexpr int HEIGHT = 120;
const zkVec3 LIGHT_ORIGIN(160, 64, 100);
const zkVec3 BOX_ORIGIN(192, 64, 24);

// Room 1's floor flat at z = 0, facing up.
std::string FlatFloor(int area, float x, float y) {
    auto vert = [](float vx, float vy, float s, float t) {
        return "( " + std::to_string(vx) + " " + std::to_string(vy) + " 0 " + std::to_string(s) + " " +
               std::to_string(t) + " 0 0 1 ) ";
    };
    const float size = ROOM_SIZE;
    return "model { \"_area" + std::to_string(area) + "\" 1\n  { \"textures/floor\" 4 6\n    " +
           vert(x, y, 0, 0) + vert(x + size, y, 1, 0) + vert(x + size, y + size, 1, 1) + vert(x, y + size, 0, 1) +
           "\n    0 3 1 1 3 2\n  }\n}\n";
}

class LitRoom : public FrontEndTest {
protected:
    void SetUp() override {
        FrontEndTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(PrepareTestWindow(WIDTH, HEIGHT));
        R_InitCommands();
        R_ResetARBProgramTable();
        AddShippedLightingPrograms();
        Materials("lights/white { lightFalloffImage _white { map _white } }\n"
                  "textures/floor { { blend bumpmap map _flat } { blend diffusemap map _white } }\n"
                  "textures/box { { blend bumpmap map _flat } { blend diffusemap map _white } }\n"
                  "textures/demo/metal_trim { { blend bumpmap map _flat } { blend diffusemap map _white } }\n");
        imageManager->Shutdown();
        renderSystemLocal.InitOpenGL();
        ASSERT_TRUE(glCaps.glRunning);
        imageManager->Init();
        vertexCache.Init();

        ProcBuilder proc = ProcBuilder::TwoRooms();
        proc.models[1] = FlatFloor(1, ROOM_SIZE, 0);
        ASSERT_TRUE(Load(proc));
        renderLightParms_t light = PointLight(LIGHT_ORIGIN, zkVec3(120, 120, 120));
        light.lightMaterial = declManagerLocal.FindMaterial("lights/white");
        lightDef = world->lightDefs[world->AddLightDef(&light)];
        renderEntity_t box = Entity(BoxModel("caster", 8), BOX_ORIGIN, Box(8));
        boxDef = world->entityDefs[world->AddEntityDef(&box)];
    }
    void TearDown() override {
        while (!renderSystemLocal.worlds.empty()) {
            renderSystemLocal.FreeRenderWorld(renderSystemLocal.worlds.back());
        }
        delete figure;
        vertexCache.ReleaseAll();
        CloseTestWindow();
        R_ResetARBProgramTable();
        FrontEndTest::TearDown();
    }

    // The shipped demo figure in its default pose, standing on the floor in place of the box.
    void StandFigureInPlaceOfTheBox(const zkVec3& origin) {
        const char* const path = "models/demo/figure.md5mesh";
        TestHost().fileSystem.AddFile(path, ReadShippedData(path), 2);
        figure = new zkRenderModelMD5;
        figure->InitFromFile(path);
        ASSERT_FALSE(figure->IsDefaultModel());
        figureJoints = DefaultPoseJoints(figure);
        renderEntity_t body = Entity(figure, origin, zkBounds());
        body.numJoints = figure->NumJoints();
        body.joints = figureJoints.data();
        body.bounds = figure->Bounds(nullptr);
        world->UpdateEntityDef(boxDef->index, &body);
    }

    // Draws the view; returns the shadow surface flags of the box's volume (-1 without one).
    int Draw(const renderViewParms_t& parms) {
        renderSystemLocal.BeginFrame(WIDTH, HEIGHT);
        int flags = -1;
        {
            RenderViewCapture capture;
            world->RenderScene(&parms);
            if (RenderViewCapture::Views().empty()) {
                return flags;
            }
            view = RenderViewCapture::Views().back();
        }
        for (const viewSurface_t* s = lightDef->viewLight->globalShadowSurfaces; s != nullptr;
             s = s->nextLightSurface) {
            if (s->entity->entity == boxDef) {
                flags = s->surfaceFlags;
            }
        }
        R_ExecuteRenderCommands();
        pixels.assign(static_cast<size_t>(WIDTH) * HEIGHT * 4, 0);
        glApi.ReadBuffer(GL_BACK);
        glReadPixels(0, 0, WIDTH, HEIGHT, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        renderSystemLocal.EndFrame(nullptr, nullptr);
        return flags;
    }
    // Brightness of the window pixel a world point lands on.
    float BrightnessAt(const zkVec3& world) const {
        float eye[4];
        float clip[4];
        R_ModelToClip(world, view->worldEntity.modelViewMatrix, view->projectionMatrix, eye, clip);
        const float width = static_cast<float>(view->viewport.x2 - view->viewport.x1 + 1);
        const float height = static_cast<float>(view->viewport.y2 - view->viewport.y1 + 1);
        const int x = view->viewport.x1 + static_cast<int>((clip[0] / clip[3] + 1.0f) * 0.5f * width);
        const int y = view->viewport.y1 + static_cast<int>((clip[1] / clip[3] + 1.0f) * 0.5f * height);
        EXPECT_TRUE(x >= 0 && x < WIDTH && y >= 0 && y < HEIGHT) << x << " " << y;
        if (x < 0 || x >= WIDTH || y < 0 || y >= HEIGHT) {
            return -1.0f;
        }
        const size_t at = (static_cast<size_t>(y) * WIDTH + x) * 4;
        return (pixels[at] + pixels[at + 1] + pixels[at + 2]) / 3.0f;
    }

    zkRenderLightLocal* lightDef = nullptr;
    zkRenderEntityLocal* boxDef = nullptr;
    zkRenderModelMD5* figure = nullptr;
    std::vector<zkJointMat> figureJoints;
    const frameView_t* view = nullptr;
    std::vector<uint8_t> pixels;
};

TEST_F(LitRoom, ShadowFromAboveIsDarkerThanTheLitFloor) {
    // Straight down from above the box: the light and the view are outside the volume.
    renderViewParms_t parms = View(zkVec3(192, 64, 120));
    parms.viewAxis = zkMat3(zkVec3(0, 0, -1), zkVec3(0, 1, 0), zkVec3(1, 0, 0));
    ASSERT_EQ(Draw(parms), 0) << "drawn z-pass";
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    const float lit = BrightnessAt(zkVec3(165, 64, 0));
    const float shadowed = BrightnessAt(zkVec3(212, 64, 0));
    EXPECT_GT(lit, 40.0f);
    EXPECT_LT(shadowed, lit * 0.5f);
    // Just beside the shadow, as far from the light, the floor is lit.
    EXPECT_GT(BrightnessAt(zkVec3(212, 24, 0)), 40.0f);

    // Without the box's shadow the same spot is lit: the darkness was the stencil's.
    renderEntity_t unshadowed = boxDef->stored;
    unshadowed.castsNoShadow = true;
    world->UpdateEntityDef(boxDef->index, &unshadowed);
    ASSERT_EQ(Draw(parms), -1);
    EXPECT_GT(BrightnessAt(zkVec3(212, 64, 0)), 40.0f);
}

TEST_F(LitRoom, ShadowFromInsideTheVolumeIsDarkerThanTheLitFloor) {
    // Low in the shadow beyond the box, looking away from it and 30 degrees down.
    renderViewParms_t parms = View(zkVec3(206, 64, 8));
    parms.viewAxis = zkMat3(zkVec3(0.8660254f, 0, -0.5f), zkVec3(0, 1, 0), zkVec3(0.5f, 0, 0.8660254f));
    ASSERT_EQ(Draw(parms), 1) << "drawn z-fail";
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    const float lit = BrightnessAt(zkVec3(240, 64, 0));
    const float shadowed = BrightnessAt(zkVec3(212, 64, 0));
    EXPECT_GT(lit, 40.0f);
    EXPECT_LT(shadowed, lit * 0.5f);
}

TEST_F(LitRoom, TheDemoFiguresShadowDarkensTheFloorBeyondIt) {
    StandFigureInPlaceOfTheBox(zkVec3(192, 64, 0));
    ASSERT_FALSE(HasFatalFailure());
    // Where the ray from the light through the middle of the figure's bounds meets the floor.
    const zkBounds& b = boxDef->stored.bounds;
    const zkVec3 middle = zkVec3(192, 64, 0) + (b.min + b.max) * 0.5f;
    ASSERT_LT(b.max.z, LIGHT_ORIGIN.z) << "the light is above the figure";
    const zkVec3 ray = middle - LIGHT_ORIGIN;
    const zkVec3 shadowSpot = LIGHT_ORIGIN + ray * (-LIGHT_ORIGIN.z / ray.z);
    // From beyond the shadow, looking back toward the figure and down at the spot.
    renderViewParms_t parms = View(zkVec3(250, 64, 50));
    const float down = std::atan2(50.0f, 250.0f - shadowSpot.x);
    const float c = std::cos(down);
    const float s = std::sin(down);
    parms.viewAxis = zkMat3(zkVec3(-c, 0, -s), zkVec3(0, -1, 0), zkVec3(-s, 0, c));
    ASSERT_GE(Draw(parms), 0) << "the figure's volume is drawn";
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    const float shadowed = BrightnessAt(shadowSpot);
    // As far from the light, to the side of the shadow.
    const float lit = BrightnessAt(zkVec3(shadowSpot.x, 24, 0));
    EXPECT_GT(lit, 40.0f);
    EXPECT_LT(shadowed, lit * 0.5f);

    // Without the figure's shadow the same spot is lit: the darkness was the stencil's.
    renderEntity_t unshadowed = boxDef->stored;
    unshadowed.castsNoShadow = true;
    world->UpdateEntityDef(boxDef->index, &unshadowed);
    ASSERT_EQ(Draw(parms), -1);
    EXPECT_GT(BrightnessAt(shadowSpot), 40.0f);
}

}  // namespace
