/*
 * Starts the render system without GL and shuts it down again, checking which materials it asks
 * for, the values it sets and the console commands it adds. A substitute declaration manager notes
 * the requests and can deny the fallback material, which has to stop the start-up. Shutdown
 * follows Init in both cases, as renderSystemLocal and the command system are globals that outlive
 * a test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "framework/DeclManager.h"
#include "renderer/material/Material.h"
#include "tests/renderer/RendererFixture.h"

namespace {

// A declaration manager that has the fallback material, or not.
class MaterialDecls : public zkTestDeclManager {
public:
    // The base call is there to note the request in materialsAsked; its result is ignored. With
    // hasDefault off, null comes back for whatever name is asked, even when makeDefault is set.
    const zkMaterial* FindMaterial(const char* name, bool makeDefault) override {
        zkTestDeclManager::FindMaterial(name, makeDefault);
        return hasDefault ? &material : nullptr;
    }
    bool hasDefault = true;
    zkMaterial material;
};

class RenderSystemInit : public RendererTest {
protected:
    // The base set-up comes first, so the manager saved here is the one it left in place.
    void SetUp() override {
        RendererTest::SetUp();
        savedDecls = declManager;
        declManager = &decls;
    }
    // The order mirrors SetUp: the base teardown runs with the same manager the base set-up left.
    // The global must also not keep pointing at decls, which goes with the fixture.
    void TearDown() override {
        declManager = savedDecls;
        RendererTest::TearDown();
    }
    MaterialDecls decls;
    zkDeclManager* savedDecls = nullptr;

    bool HasCommand(const std::string& name) {
        Collected collected;
        // The enumeration takes a callback, so the names go through Collected::Add and are read
        // back from Collected::Items.
        commands->EnumerateCommandNames(Collected::Add);
        const auto& names = Collected::Items();
        return std::find(names.begin(), names.end(), name) != names.end();
    }
};

TEST_F(RenderSystemInit, StartsWithoutGLAndLoadsTheFallbackAndDefaultLights) {
    renderSystemLocal.Init();
    // A wrong count stops the test here, before the loop below indexes past the end.
    ASSERT_EQ(decls.materialsAsked.size(), 4u);
    // _default is asked for without makeDefault, so that a missing one comes back as null and is
    // noticed. The two light materials may be made up if they are missing.
    const std::vector<std::pair<std::string, bool>> expected = {{"_default", false},
                                                                {"_default", false},
                                                                {"lights/defaultPointLight", true},
                                                                {"lights/defaultProjectedLight", true}};
    for (size_t i = 0; i < expected.size(); i++) {
        EXPECT_EQ(decls.materialsAsked[i].name, expected[i].first);
        EXPECT_EQ(decls.materialsAsked[i].makeDefault, expected[i].second);
    }
    EXPECT_EQ(renderSystemLocal.fallbackMaterial, &decls.material);
    EXPECT_EQ(renderSystemLocal.viewSerial, 1);
    EXPECT_FLOAT_EQ(renderSystemLocal.ambientLightDir[2], 0.8925f);
    // Elements 0, 5, 10 and 15 are the diagonal of a 4 x 4 matrix. Element 10 is set to 1, but 15
    // stays 0, so this is not a full identity matrix.
    EXPECT_EQ(renderSystemLocal.identityEntity.modelMatrix[10], 1.0f);
    EXPECT_EQ(renderSystemLocal.identityEntity.modelMatrix[15], 0.0f);
    EXPECT_FALSE(renderSystemLocal.IsOpenGLRunning());
    EXPECT_TRUE(Printed("------- Initializing renderSystem --------"));
    EXPECT_TRUE(Printed("renderSystem initialized."));
    EXPECT_TRUE(HasCommand("vid_restart"));
    EXPECT_TRUE(HasCommand("listModes"));

    renderSystemLocal.Shutdown();
    EXPECT_FALSE(HasCommand("vid_restart"));
    EXPECT_EQ(renderSystemLocal.viewSerial, 0) << "cleared";
    // Shutdown puts the fields back to their starting values, and for backEndPath that is 1 and
    // not 0.
    EXPECT_EQ(renderSystemLocal.backEndPath, 1);
}

// The fatal error arrives as an exception, zkTestFatalError, and leaves Init half way. Shutdown
// must then cope with a system that was only partly set up.
TEST_F(RenderSystemInit, WithoutTheFallbackMaterialStartUpIsFatal) {
    decls.hasDefault = false;
    try {
        renderSystemLocal.Init();
        FAIL() << "no start without _default";
    } catch (const zkTestFatalError& error) {
        EXPECT_STREQ(error.what(), "_default material not found");
    }
    renderSystemLocal.Shutdown();
}

}  // namespace
