// Two rooms joined by a portal, drawn through the whole renderer on Mesa's
// software GL at 320 x 240: a fog light thickens with distance, a blend light
// tints what it covers, a glow stage bleeds onto its neighbours, and the lit
// and shadowed room is kept as a TGA picture in the build folder.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "renderer/GLTable.h"
#include "renderer/RenderCVars.h"
#include "renderer/RenderCommands.h"
#include "renderer/TgaWriter.h"
#include "renderer/backend/ARBPrograms.h"
#include "renderer/frontend/FrontEndMath.h"
#include "tests/renderer/DisplayFixture.h"
#include "tests/renderer/frontend/FrontEndFixture.h"

extern zkCVar r_skipGlowOverlay;

namespace {

constexpr int WIDTH = 320;
constexpr int HEIGHT = 240;
const zkVec3 LAMP_ORIGIN(160, 64, 100);
const zkVec3 LAMP_RADIUS(120, 120, 120);

const char* const MATERIALS =
    "lights/lamp { lightFalloffImage _noFalloff { map _noFalloff } }\n"
    "lights/redFog { fogLight { map _white color 1, 0, 0, 1 } }\n"
    "lights/tint { blendLight lightFalloffImage _white { blend filter map _white color 1, 0.25, 0.25, 1 } }\n"
    "lights/tintBordered { blendLight lightFalloffImage _noFalloff "
    "{ blend filter map _white color 1, 0.25, 0.25, 1 } }\n"
    "textures/floor { { blend bumpmap map _flat } { blend diffusemap map _white } }\n"
    "textures/box { { blend bumpmap map _flat } { blend diffusemap map _white } }\n"
    "textures/glowing { { map _white glowStage } }\n"
    "textures/bright { { map _white } }\n";

// "( x y z s t nx ny nz )"
std::string Vert(float x, float y, float z, float s, float t, const zkVec3& normal) {
    std::string text = "( ";
    for (float v : {x, y, z, s, t, normal.x, normal.y, normal.z}) {
        text += std::to_string(v) + " ";
    }
    return text + ")";
}

// One quad surface, wound clockwise as seen from its front.
std::string Quad(const std::string& a, const std::string& b, const std::string& c, const std::string& d) {
    return "  { \"textures/floor\" 4 6\n    " + a + " " + b + " " + c + " " + d + "\n    0 3 1 1 3 2\n  }\n";
}

// A room's flat floor at z = 0 and its far wall at y = ROOM_SIZE facing -y.
std::string RoomModel(int area, float x) {
    const float s = ROOM_SIZE;
    const zkVec3 up(0, 0, 1);
    const zkVec3 back(0, -1, 0);
    return "model { \"_area" + std::to_string(area) + "\" 2\n" +
           Quad(Vert(x, 0, 0, 0, 0, up), Vert(x + s, 0, 0, 1, 0, up), Vert(x + s, s, 0, 1, 1, up),
                Vert(x, s, 0, 0, 1, up)) +
           Quad(Vert(x, s, 0, 0, 0, back), Vert(x + s, s, 0, 1, 0, back), Vert(x + s, s, s, 1, 1, back),
                Vert(x, s, s, 0, 1, back)) +
           "}\n";
}

struct Colour {
    float r = 0, g = 0, b = 0;
    float Brightness() const { return (r + g + b) / 3.0f; }
};

class LightPasses : public FrontEndTest {
protected:
    void SetUp() override {
        FrontEndTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(PrepareTestWindow(WIDTH, HEIGHT));
        R_InitCommands();
        R_ResetARBProgramTable();
        AddShippedLightingPrograms();
        Materials(MATERIALS);
        imageManager->Shutdown();
        renderSystemLocal.InitOpenGL();
        ASSERT_TRUE(glCaps.glRunning);
        imageManager->Init();
        vertexCache.Init();

        ProcBuilder proc = ProcBuilder::TwoRooms();
        proc.models[0] = RoomModel(0, 0);
        proc.models[1] = RoomModel(1, ROOM_SIZE);
        ASSERT_TRUE(Load(proc));
    }
    void TearDown() override {
        r_skipFogLights.SetBool(false);
        r_skipBlendLights.SetBool(false);
        r_skipGlowOverlay.SetBool(false);
        while (!renderSystemLocal.worlds.empty()) {
            renderSystemLocal.FreeRenderWorld(renderSystemLocal.worlds.back());
        }
        vertexCache.ReleaseAll();
        CloseTestWindow();
        R_ResetARBProgramTable();
        FrontEndTest::TearDown();
    }

    int AddLight(const char* material, const zkVec3& origin, const zkVec3& radius) {
        renderLightParms_t light = PointLight(origin, radius);
        light.lightMaterial = declManagerLocal.FindMaterial(material);
        return world->AddLightDef(&light);
    }
    int AddBox(const char* name, const char* material, const zkVec3& origin, float half) {
        renderEntity_t box = Entity(BoxModel(name, half, material), origin, Box(half));
        return world->AddEntityDef(&box);
    }

    // From beyond room 1, above and looking back down at both rooms (room 0
    // seen through the portal).
    static renderViewParms_t Camera() {
        renderViewParms_t parms = View(zkVec3(400, 64, 200));
        parms.fov_y = 73.74f;
        zkVec3 forward(-272, 0, -200);
        forward.Normalize();
        parms.viewAxis = zkMat3(forward, zkVec3(0, -1, 0), zkVec3(forward.z, 0, -forward.x));
        return parms;
    }

    void Draw() {
        renderSystemLocal.BeginFrame(WIDTH, HEIGHT);
        {
            RenderViewCapture capture;
            const renderViewParms_t parms = Camera();
            world->RenderScene(&parms);
            ASSERT_FALSE(RenderViewCapture::Views().empty());
            view = RenderViewCapture::Views().back();
        }
        R_ExecuteRenderCommands();
        pixels.assign(static_cast<size_t>(WIDTH) * HEIGHT * 4, 0);
        glApi.ReadBuffer(GL_BACK);
        glReadPixels(0, 0, WIDTH, HEIGHT, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        renderSystemLocal.EndFrame(nullptr, nullptr);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
    // The window pixel a world point lands on.
    void PixelOf(const zkVec3& world, int& x, int& y) const {
        float eye[4];
        float clip[4];
        R_ModelToClip(world, view->worldEntity.modelViewMatrix, view->projectionMatrix, eye, clip);
        const float width = static_cast<float>(view->viewport.x2 - view->viewport.x1 + 1);
        const float height = static_cast<float>(view->viewport.y2 - view->viewport.y1 + 1);
        x = view->viewport.x1 + static_cast<int>((clip[0] / clip[3] + 1.0f) * 0.5f * width);
        y = view->viewport.y1 + static_cast<int>((clip[1] / clip[3] + 1.0f) * 0.5f * height);
    }
    Colour At(int x, int y) const {
        EXPECT_TRUE(x >= 0 && x < WIDTH && y >= 0 && y < HEIGHT) << x << " " << y;
        if (x < 0 || x >= WIDTH || y < 0 || y >= HEIGHT) {
            return {-1, -1, -1};
        }
        const size_t at = (static_cast<size_t>(y) * WIDTH + x) * 4;
        return {static_cast<float>(pixels[at]), static_cast<float>(pixels[at + 1]), static_cast<float>(pixels[at + 2])};
    }
    Colour At(const zkVec3& world) const {
        int x = 0;
        int y = 0;
        PixelOf(world, x, y);
        return At(x, y);
    }

    const frameView_t* view = nullptr;
    std::vector<uint8_t> pixels;
};

TEST_F(LightPasses, FogThickensTowardItsColourWithDistance) {
    AddLight("lights/redFog", zkVec3(128, 64, 100), zkVec3(400, 400, 400));
    const zkVec3 nearFloor(230, 40, 0);
    const zkVec3 farFloor(20, 40, 0);
    ASSERT_NO_FATAL_FAILURE(Draw());
    const Colour nearFog = At(nearFloor);
    const Colour farFog = At(farFloor);
    // The unlit floor is black: all colour is the fog's, red only.
    EXPECT_GT(farFog.r, nearFog.r + 10.0f);
    EXPECT_GT(nearFog.r, 0.0f);
    EXPECT_LT(farFog.g + farFog.b, 10.0f);

    r_skipFogLights.SetBool(true);
    ASSERT_NO_FATAL_FAILURE(Draw());
    EXPECT_LT(At(farFloor).r, 5.0f);
}

// The falloff is read across the middle row of its image: one with a black
// border (the usual kind) tints the same as a plain white one.
TEST_F(LightPasses, BlendLightModulatesByItsColour) {
    AddLight("lights/lamp", LAMP_ORIGIN, LAMP_RADIUS);
    for (const char* material : {"lights/tint", "lights/tintBordered"}) {
        SCOPED_TRACE(material);
        const int tint = AddLight(material, LAMP_ORIGIN, LAMP_RADIUS);
        const zkVec3 floor(212, 24, 0);
        r_skipBlendLights.SetBool(true);
        ASSERT_NO_FATAL_FAILURE(Draw());
        const Colour plain = At(floor);
        ASSERT_GT(plain.r, 40.0f);
        EXPECT_NEAR(plain.g, plain.r, plain.r * 0.1f);

        r_skipBlendLights.SetBool(false);
        ASSERT_NO_FATAL_FAILURE(Draw());
        const Colour tinted = At(floor);
        EXPECT_NEAR(tinted.r, plain.r, 6.0f);
        EXPECT_NEAR(tinted.g, plain.g * 0.25f, 6.0f);
        EXPECT_NEAR(tinted.b, plain.b * 0.25f, 6.0f);
        world->FreeLightDef(tint);
    }
}

// Only stages marked as glowing spread: a plain bright box of the same size
// leaves the pixels beside it dark, and so does a glowing box with the
// overlay switched off.
TEST_F(LightPasses, GlowBrightensTheNeighboursOfAGlowStage) {
    struct Case {
        const char* material;
        bool skipOverlay;
        bool spreads;
    };
    const Case cases[] = {{"textures/glowing", false, true},
                          {"textures/glowing", true, false},
                          {"textures/bright", false, false}};
    const zkVec3 centre(200, 64, 40);
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.material) + (c.skipOverlay ? " without the overlay" : ""));
        const std::string name = "box" + std::to_string(index++);
        const int box = AddBox(name.c_str(), c.material, centre, 8);
        r_skipGlowOverlay.SetBool(c.skipOverlay);
        ASSERT_NO_FATAL_FAILURE(Draw());
        int x = 0;
        int y = 0;
        PixelOf(centre, x, y);
        const float inside = At(x, y).Brightness();
        ASSERT_GT(inside, 200.0f);
        // Two pixels past the box's right edge along its centre row.
        int edge = x;
        while (edge < WIDTH - 1 && At(edge, y).Brightness() > inside * 0.75f) {
            edge++;
        }
        ASSERT_LT(edge + 2, WIDTH);
        const float beside = At(edge + 2, y).Brightness();
        if (c.spreads) {
            EXPECT_GT(beside, 15.0f);
        } else {
            EXPECT_LT(beside, 5.0f);
        }
        world->FreeEntityDef(box);
    }
}

TEST_F(LightPasses, TwoLitRoomsAreKeptAsAPicture) {
    AddLight("lights/lamp", LAMP_ORIGIN, LAMP_RADIUS);
    AddBox("caster", "textures/box", zkVec3(192, 64, 24), 8);
    ASSERT_NO_FATAL_FAILURE(Draw());

    // Written first, so that a failing run leaves its picture to look at.
    const char* artefacts = std::getenv("VANTREL_TEST_ARTEFACTS");
    ASSERT_NE(artefacts, nullptr);
    R_WriteTGAFile("tworooms.tga", pixels.data(), WIDTH, HEIGHT, true, "fs_savepath");
    const std::string tga = TestHost().fileSystem.Contents("tworooms.tga");
    ASSERT_EQ(tga.size(), 18u + static_cast<size_t>(WIDTH) * HEIGHT * 4);
    std::filesystem::create_directories(artefacts);
    std::ofstream(std::string(artefacts) + "/tworooms.tga", std::ios::binary).write(tga.data(),
                                                                                    static_cast<std::streamsize>(tga.size()));

    const float litWall = At(zkVec3(180, ROOM_SIZE, 64)).Brightness();
    const float unlitWall = At(zkVec3(20, ROOM_SIZE, 64)).Brightness();
    EXPECT_GT(litWall, 40.0f);
    EXPECT_LT(unlitWall, 5.0f);
    const float litFloor = At(zkVec3(212, 24, 0)).Brightness();
    const float shadowedFloor = At(zkVec3(212, 64, 0)).Brightness();
    EXPECT_GT(litFloor, 40.0f);
    EXPECT_LT(shadowedFloor, litFloor * 0.5f);
}

}  // namespace
