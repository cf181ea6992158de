// The renderer's tool commands: the surface-area report's order, reloading
// the surface under the crosshair, the test image and video selection, and
// the benchmark's refusal without a view.

#include <gtest/gtest.h>

#include <string>

#include "framework/CmdSystem.h"
#include "framework/decl/DeclManagerLocal.h"
#include "renderer/RenderToolCommands.h"
#include "renderer/RenderWorld.h"
#include "renderer/material/Material.h"
#include "renderer/world/RenderWorldLocal.h"
#include "tests/renderer/RendererFixture.h"
#include "tests/support/GLRecorder.h"

namespace {

// A world whose traces hit `material` halfway, remembering the last ray.
class MaterialHitWorld : public zkRenderWorldLocal {
public:
    // Does no tracing: a set material counts as a hit at half the ray, and a null one as a clear
    // path with fraction 1. The ray is stored in mutable members because the overridden method is
    // const.
    bool Trace(modelTraceResult_t& trace, const zkVec3& start, const zkVec3& end, float radius, bool,
               bool) const override {
        lastStart = start;
        lastEnd = end;
        lastRadius = radius;
        trace = modelTraceResult_t{};
        trace.fraction = material != nullptr ? 0.5f : 1.0f;
        trace.material = material;
        return material != nullptr;
    }
    const zkMaterial* material = nullptr;
    mutable zkVec3 lastStart, lastEnd;
    mutable float lastRadius = -1.0f;
};

class RenderToolCommands : public RendererTest {
protected:
    // The material file has to exist before the declaration manager starts, as that is when it is
    // found. Its names are out of alphabetical order and one is in upper case, which gives the
    // sorting something to do.
    void SetUp() override {
        RendererTest::SetUp();
        UseTestFileSystem();
        TestHost().fileSystem.AddFile("materials/tools.mtr",
                                      "b { { map _white } }\nA { { map _white } }\nc { { map _white } }\n"
                                      "d { { map _white } }\ne { { map _white } }\n");
        declManagerLocal.Init();
        R_AddRenderToolCommands();
    }
    // Undoes SetUp in reverse. The commands and the test image go first, while the declaration
    // manager is still up.
    void TearDown() override {
        R_RemoveRenderToolCommands();
        R_ClearTestImage();
        declManagerLocal.Shutdown();
        RendererTest::TearDown();
    }
    // CMD_EXEC_NOW runs the command before returning, so its output can be checked on the next
    // line.
    static void Run(const char* command) { cmdSystem->BufferCommandText(CMD_EXEC_NOW, command); }
    // A material of the test file without marking it referenced.
    static zkMaterial* Unreferenced(const char* name) {
        for (int i = 0; i < declManagerLocal.GetNumDecls(DECL_MATERIAL); i++) {
            const zkDecl* decl = declManagerLocal.DeclByIndex(DECL_MATERIAL, i, true);
            if (std::string(decl->GetName()) == name) {
                return const_cast<zkMaterial*>(static_cast<const zkMaterial*>(decl));
            }
        }
        return nullptr;
    }
    // The lookup itself sets the reference mark. The cast removes const so that a test can write
    // surfaceArea.
    static zkMaterial* Referenced(const char* name) {
        return const_cast<zkMaterial*>(declManagerLocal.FindMaterial(name, false));
    }

    GLRecorder gl;
};

// The first column is the area in whole units of 4096: 5000 gives 1, 8192 gives 2 and 12288 gives
// 3. Since e is unreferenced it sorts as 0 and leads the list, though its own area is printed. d
// is referenced but has no area, so it is left out.
TEST_F(RenderToolCommands, SurfaceAreasListReferencedAreasAscendingAfterTheEmptyOnes) {
    zkMaterial* unreferenced = Unreferenced("e");
    ASSERT_NE(unreferenced, nullptr);
    unreferenced->surfaceArea = 5000.0f;    // never referenced: sorts as 0 but has an area
    Referenced("b")->surfaceArea = 8192.0f;
    Referenced("A")->surfaceArea = 8192.0f;
    Referenced("c")->surfaceArea = 12288.0f;
    Referenced("d")->surfaceArea = 0.0f;
    TestHost().common.Clear();
    Run("reportSurfaceAreas");
    // Names compare without case: "A" (kept as "a") before "b".
    EXPECT_EQ(TestHost().common.Output(), "      1 e\n      2 a\n      2 b\n      3 c\n");
}

TEST_F(RenderToolCommands, TheImageDuplicationReportIsKnownAndPrintsNothing) {
    TestHost().common.Clear();
    Run("reportImageDuplication");
    EXPECT_EQ(TestHost().common.Output(), "");
    // The second run must print something, as the name is now unknown. TearDown removes the
    // commands once more, so removal has to work when they are already gone.
    R_RemoveRenderToolCommands();
    Run("reportImageDuplication");
    EXPECT_NE(TestHost().common.Output(), "") << "removed with the other tool commands";
}

TEST_F(RenderToolCommands, ReloadSurfaceNamesTheMaterialUnderTheCrosshair) {
    MaterialHitWorld world;
    frameView_t view{};
    view.renderView.viewOrigin.Set(0, 0, 10);
    // With identity axes the view looks along +x, so the ray should differ from the origin in x
    // alone.
    view.renderView.viewAxis.Identity();
    renderSystemLocal.mainWorld = &world;
    renderSystemLocal.mainView = &view;
    TestHost().common.Clear();
    Run("reloadSurface");
    EXPECT_EQ(TestHost().common.Output(), "") << "nothing hit";
    // The ray starts 16 units in front of the eye and runs 1000 units from there, ending at 1016.
    // Its radius is 0, so it is a line.
    EXPECT_EQ(world.lastStart, zkVec3(16, 0, 10));
    EXPECT_EQ(world.lastEnd, zkVec3(1016, 0, 10));
    EXPECT_EQ(world.lastRadius, 0.0f);

    world.material = Referenced("c");
    Run("reloadSurface");
    EXPECT_EQ(TestHost().common.Output(), "Reloading c\n");
    // The globals point at locals of this test and must be cleared before those go out of scope.
    renderSystemLocal.mainWorld = nullptr;
    renderSystemLocal.mainView = nullptr;
}

// No view has been set as mainView, so the command has to stop with its message before using one.
TEST_F(RenderToolCommands, BenchmarkNeedsAMainView) {
    TestHost().common.Clear();
    Run("benchmark");
    EXPECT_EQ(TestHost().common.Output(), "No primaryView for benchmarking\n");
}

TEST_F(RenderToolCommands, TestImageTakesAnImageNumberInRangeOrClears) {
    imageManager->Init();
    const std::vector<zkImage*>& images = imageManager->Images();
    // Image 1 is used by index below, so the test cannot go on with fewer than two images.
    ASSERT_GT(images.size(), 1u);
    Run("testImage 1");
    EXPECT_EQ(renderSystemLocal.testImageShown, images[1]);
    Run(("testImage " + std::to_string(images.size())).c_str());
    EXPECT_EQ(renderSystemLocal.testImageShown, nullptr) << "one past the last image";
    // Shows an image first, so that the null after -1 comes from the rejected number clearing it
    // and not from an earlier state.
    Run("testImage 0");
    Run("testImage -1");
    EXPECT_EQ(renderSystemLocal.testImageShown, nullptr);
    // This is 2^32 + 1. Cut down to 32 bits it would be 1, a valid image number, so the range must
    // be judged on the full value.
    Run("testImage 4294967297");
    EXPECT_EQ(renderSystemLocal.testImageShown, nullptr) << "a number past the int range is no image's";
    Run("testImage 0");
    Run("testImage");
    EXPECT_EQ(renderSystemLocal.testImageShown, nullptr) << "no argument only clears";
}

// The file does not exist. A failed start must leave neither a video object nor a test image
// behind, as either would count as something to show.
TEST_F(RenderToolCommands, ATestVideoThatCannotBeReadLeavesNothingShown) {
    Run("testVideo video/missing.roq");
    EXPECT_EQ(renderSystemLocal.testVideo, nullptr);
    EXPECT_EQ(renderSystemLocal.testImageShown, nullptr);
}

}  // namespace
