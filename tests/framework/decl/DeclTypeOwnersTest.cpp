// The decl types owned above the framework (materials, sound shaders): the
// start-up wiring names their owners once, and every Init registers them
// before it cuts the engine's folders; the typed finders hand out the
// owners' objects.

#include "engine/main/EngineDeclTypes.h"
#include "renderer/material/Material.h"
#include "sound/SoundShader.h"
#include "tests/framework/decl/DeclFixture.h"

namespace {

TEST_F(DeclTest, OwnedTypesAreRegisteredBeforeEveryCutOfTheFolders) {
    // Named again, as a second wiring would: the owners are kept once.
    InstallEngineDeclTypes();
    AddFile("materials/walls.mtr", "walls/plain { }\n");
    AddFile("skins/mixed.skin", "material walls/inSkinFile { }\nsound doors/inSkinFile { }\n");
    AddFile("sound/doors.sndshd", "doors/open { }\n");
    for (const char* start : {"first start", "restart"}) {
        Start();
        EXPECT_STREQ(declManagerLocal.GetDeclNameFromType(DECL_MATERIAL), "material") << start;
        EXPECT_STREQ(declManagerLocal.GetDeclNameFromType(DECL_SOUND), "sound") << start;
        EXPECT_NE(Record(DECL_MATERIAL, "walls/plain"), nullptr) << start;
        EXPECT_NE(Record(DECL_MATERIAL, "walls/inSkinFile"), nullptr) << start;
        EXPECT_NE(Record(DECL_SOUND, "doors/inSkinFile"), nullptr) << start;
        EXPECT_NE(Record(DECL_SOUND, "doors/open"), nullptr) << start;
        EXPECT_TRUE(Warnings().empty()) << start << ": " << (Warnings().empty() ? "" : Warnings()[0]);
        declManagerLocal.Shutdown();
    }
}

TEST_F(DeclTest, TypedFindersHandOutTheOwnersObjects) {
    AddFile("materials/walls.mtr", "walls/plain { }\n");
    AddFile("sound/doors.sndshd", "doors/open { }\n");
    Start();
    const zkMaterial* material = declManagerLocal.FindMaterial("walls/plain");
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material, dynamic_cast<const zkMaterial*>(declManagerLocal.FindType(DECL_MATERIAL, "walls/plain")));
    EXPECT_EQ(declManagerLocal.MaterialByIndex(material->GetIndex()), material);

    const zkSoundShader* shader = declManagerLocal.FindSoundShader("doors/open");
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(shader, dynamic_cast<const zkSoundShader*>(declManagerLocal.FindType(DECL_SOUND, "doors/open")));
    EXPECT_EQ(declManagerLocal.SoundShaderByIndex(shader->GetIndex()), shader);
}

}  // namespace
