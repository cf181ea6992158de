// The data set's breakable glass (the world map's pane), spawned through its
// own definition on a square pane model: broken and shattered, it sounds a
// shader that the data set's sound files declare.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game/GameLocal.h"
#include "game/props/BrittleFracture.h"
#include "tests/game/props/GlassFixture.h"
#include "tests/game/support/PlayingSound.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TextPatterns.h"

namespace {

using glasstest::GlassTest;

const std::string DATA_SET = "../../data/base/";
const zkVec3 PANE_CENTRE(100.0f, 32.0f, 32.0f);

// Every sound shader the data set's sound files declare: a name alone on its line, its body opening on the next.
std::vector<std::string> DataSetSoundShaders() {
    std::vector<std::string> names;
    const std::string folder = testenvironment::Required("VANTREL_TEST_DATA") + "/" + DATA_SET + "sound";
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".sndshd") {
            continue;
        }
        const std::string text = ReadTestData(DATA_SET + "sound/" + entry.path().filename().string());
        const std::string shaderHead = R"((?:^|\n)([A-Za-z_][\w/]*)[ \t]*\r?\n\{)";
        for (const textpattern::groups_t& shader : textpattern::FindAll(text, shaderHead)) {
            names.push_back(shader[1]);
        }
    }
    return names;
}

class DataSetGlass : public GlassTest {
protected:
    void SetUp() override {
        GlassTest::SetUp();
        shaders.AddDefinitions(ReadTestData("game/def/test.def"));
        shaders.AddDefinitions(ReadTestData(DATA_SET + "def/glass.def"));
        shaders.existing = DataSetSoundShaders();
        StartGame();
        declManager = &shaders;
        gameLocal.InitFromMap("maps/tiny", &renderWorld, &sounds, false, false, 0);
    }
    void TearDown() override {
        GlassTest::TearDown();
        declManager = &decls;
    }

    // The data set's pane across the room, on the square pane model in place of the map's brush.
    zkBrittleFracture* SpawnDataSetPane() {
        zkEntity* ent = SpawnWithKeys({{"classname", "func_fracture"}, {"name", "func_fracture"},
                                       {"model", "models/pane64"}, {"origin", "100 32 0"}, {"neverDormant", "1"}});
        if (ent == nullptr || !ent->IsType(zkBrittleFracture::Type)) {
            return nullptr;
        }
        return static_cast<zkBrittleFracture*>(ent);
    }

    SoundShaderDecls shaders;
    PlayingSoundWorld sounds;
};

TEST_F(DataSetGlass, TheDataSetsPaneSoundsADeclaredShaderWhenItShatters) {
    ASSERT_FALSE(shaders.existing.empty()) << "the data set declares no sound shaders";
    zkBrittleFracture* pane = SpawnDataSetPane();
    ASSERT_NE(pane, nullptr) << Output();
    ASSERT_GT(pane->GetNumShards(), 1);
    EXPECT_EQ(pane->GetSoundEmitter(), nullptr) << "the whole pane plays nothing";

    pane->health = 0;
    pane->ApplyImpulse(nullptr, GlassTest::NearestShard(*pane, PANE_CENTRE), PANE_CENTRE, zkVec3(0, 100, 0));
    ASSERT_TRUE(pane->IsBroken());
    EXPECT_LT(AttachedShards(*pane), pane->GetNumShards());
    const auto* emitter = static_cast<const PlayingEmitter*>(pane->GetSoundEmitter());
    ASSERT_NE(emitter, nullptr) << "the shatter sounded nothing";
    EXPECT_EQ(emitter->starts, 1);
    EXPECT_TRUE(emitter->playing);
    Frame();
    EXPECT_EQ(gameLocal.FindEntity("func_fracture"), pane) << "the pane plays on after the shatter";
}

}  // namespace
