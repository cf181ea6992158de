// The test model tool on the tiny map with the player: the console
// commands spawn, step, blend and keep a test model in front of the
// player, its Think applies the animate mode and drives a head, and a save
// never carries a test model into the loaded game.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdarg>
#include <memory>
#include <string>
#include <vector>

#include "baselib/core/Exception.h"
#include "baselib/file/File_Memory.h"
#include "game/GameCVars.h"
#include "game/anim/TestModel.h"
#include "game/gamesys/Event.h"
#include "game/gamesys/SaveGame.h"
#include "game/specific/entity/AnimatedEntity.h"
#include "game/specific/player/Player.h"
#include "tests/game/anim/AnimFixture.h"

namespace animtest {
namespace {

// Slack for float results that went through angles, matrices or text.
constexpr float EPSILON = 1e-3f;

// walk 25 frames (1 s), idle 13 frames (0.5 s), pose a single frame.
const char* const BODY_DEF =
    "{ mesh models/tm_body.md5mesh\n"
    "  anim walk models/tm_walk.md5anim\n"
    "  anim idle models/tm_idle.md5anim\n"
    "  anim pose models/tm_pose.md5anim\n"
    "}";
// The head's idle lasts 2 s, longer than any body anim.
const char* const HEAD_DEF = "{ mesh models/tm_head.md5mesh anim idle models/tm_head_idle.md5anim }";
// Shares the head's mesh but has no idle, the anim a head falls back to when it lacks the one
// asked for.
const char* const MUTE_HEAD_DEF = "{ mesh models/tm_head.md5mesh anim talk models/tm_idle.md5anim }";

// Each definition sets up one case. tm_talker has one local and one world joint copy, the latter
// with its key in mixed case, and a copy of a joint that does not exist. tm_headless names a head
// joint the body lacks. tm_boxed gives its bounds as mins and maxs instead of size.
const char* const TEST_MODEL_DEFS = R"(
entityDef tm_talker {
    "model" "tm_body"
    "model_head" "tm_head"
    "head_joint" "head"
    "copy_joint body" "1"
    "Copy_Joint_World head" "1"
    "copy_joint tail" "1"
    "size" "8 8 64"
}
entityDef tm_mute { "model" "tm_body" "model_head" "tm_mute_head" "head_joint" "head" }
entityDef tm_headless { "model" "tm_body" "model_head" "tm_head" "head_joint" "neck" }
entityDef tm_stepper { "model" "tm_body" "snd_footstep" "step" "min_snd_footstep" "1" }
entityDef tm_boxed { "model" "tm_body" "mins" "-1 -2 -3" "maxs" "4 5 6" }
)";

// Notes which declaration types and which model files a completion asked for.
class CompletionRecorder : public FakeCmdSystem {
public:
    std::vector<std::string> asked;

    void CompleteDeclNameArgs(const zkCmdArgs&, argCompletionCallback_t, int type) override {
        asked.push_back("decls " + std::to_string(type));
    }
    // Joins folder, strip count and extensions into one line. The extensions are variadic and end
    // with a null pointer; without that end the loop would read past the arguments.
    void CompleteFileNameArgs(const zkCmdArgs&, argCompletionCallback_t, const char* folder, int stripFolder,
                              ...) override {
        std::string line = std::string("files ") + folder + " " + std::to_string(stripFolder);
        va_list extensions;
        va_start(extensions, stripFolder);
        for (const char* ext = va_arg(extensions, const char*); ext != nullptr; ext = va_arg(extensions, const char*)) {
            line += std::string(" ") + ext;
        }
        va_end(extensions);
        asked.push_back(line);
    }
};

// A render model that stands in for one the renderer could not load.
class DefaultedModel : public SkeletonModel {
public:
    explicit DefaultedModel(const std::string& name) : SkeletonModel(name, {}) {}
    bool IsDefaultModel() const override { return true; }
};

// Tests type console lines through Run, advance time with Frame, and then read the model's fields
// directly. Most commands only record what to play, and the model's Think applies it in the next
// frame, which is why so many checks come after a Frame call.
class TestModelTest : public AnimTest {
protected:
    void SetUp() override {
        AnimTest::SetUp();
        // The anims run at 24 frames a second with the last frame closing the loop: 25 frames are
        // 24 steps, or 1 s, 13 are 0.5 s and 49 are 2 s. The walk alone is made with a non-zero
        // second argument, and its origin joint moves away from the entity.
        const AnimSpec walk = MakeWalk(25, 32.0f);
        AddMesh("models/tm_body.md5mesh", walk.joints);
        AddMesh("models/tm_head.md5mesh", walk.joints);
        AddAnimFile("models/tm_walk.md5anim", walk);
        AddAnimFile("models/tm_idle.md5anim", MakeWalk(13, 0.0f));
        AddAnimFile("models/tm_pose.md5anim", MakeWalk(1, 0.0f));
        AddAnimFile("models/tm_head_idle.md5anim", MakeWalk(49, 0.0f));
        animDecls.AddModelDef("tm_body", BODY_DEF);
        animDecls.AddModelDef("tm_head", HEAD_DEF);
        animDecls.AddModelDef("tm_mute_head", MUTE_HEAD_DEF);
        animDecls.AddDefinitions(TEST_MODEL_DEFS);
        // Models without joints or a declaration, reached by file name.
        for (const char* plain : {"models/box.ase", "_box", "models/thing.md5mesh"}) {
            AddMesh(plain, {});
        }
        models.models["models/broken.ase"] = std::make_unique<DefaultedModel>("models/broken.ase");
    }

    void TearDown() override {
        // The saved world is dropped before the base fixture tears down. The dormancy cvar is put
        // back last, after the game it was set for has gone.
        saveGameWorld = {};
        AnimTest::TearDown();
        noDormancy.reset();
    }

    // The fake world's areas do not follow the map's visibility: keep every entity awake.
    zkPlayer* StartWithPlayer() {
        // Set before the map starts, and held in a member because it must outlast this function.
        noDormancy = std::make_unique<ScopedCVarValue>(g_nodormant, 1);
        StartTinyMap();
        gameLocal.SpawnPlayer(0);
        return gameLocal.GetLocalPlayer();
    }

    // What the console line printed.
    std::string Run(const std::string& line) {
        // Clearing first means the returned text belongs to this line alone, so tests can compare
        // it whole.
        TestHost().common.Clear();
        EXPECT_TRUE(commands.Run(line.c_str())) << line;
        return Output();
    }

    // The cast is unchecked. It gives null when there is no test model, and is valid only while
    // the game's pointer refers to a zkTestModel, which SpawnTestModel verifies.
    static zkTestModel* Current() { return static_cast<zkTestModel*>(gameLocal.testModelEntity); }

    // Spawns the name as the current test model; fails the test when none comes.
    zkTestModel* SpawnTestModel(const char* name) {
        Run(std::string("testModel ") + name);
        EXPECT_NE(gameLocal.testModelEntity, nullptr) << name << "\n" << Output();
        EXPECT_TRUE(gameLocal.testModelEntity == nullptr || gameLocal.testModelEntity->IsType(zkTestModel::Type));
        return Current();
    }

    // Searches the entity slots instead of the game's pointer, so it also finds kept models, which
    // that pointer no longer names.
    static std::vector<zkTestModel*> LiveTestModels() {
        std::vector<zkTestModel*> found;
        for (zkEntity* ent : gameLocal.entities) {
            if (ent != nullptr && ent->IsType(zkTestModel::Type)) {
                found.push_back(static_cast<zkTestModel*>(ent));
            }
        }
        return found;
    }

    void Frames(int count) {
        for (int i = 0; i < count; i++) {
            Frame();
        }
    }



    std::unique_ptr<ScopedCVarValue> noDormancy;
};

TEST_F(TestModelTest, ATestModelStandsInFrontOfThePlayerFacingItAndGoesWithTheNextCommand) {
    zkPlayer* player = StartWithPlayer();
    Frames(3);
    // Yaw 90 looks along +y, so the model belongs 100 units further in y and must turn to 90 + 180
    // = 270 to face the player.
    player->viewAngles = zkAngles(0.0f, 90.0f, 0.0f);
    const std::string printed = Run("testModel tm_body");
    zkTestModel* model = Current();
    ASSERT_NE(model, nullptr) << printed;

    // The spawn arguments carry the place as text with two decimals; the falling player is between them.
    constexpr float TWO_DECIMALS = 0.005f;
    // Rounding to two decimals moves a coordinate by at most 0.005. Over three axes that is about
    // 0.0087, within the 0.01 allowed.
    const zkVec3 expected = player->GetPhysics()->GetOrigin() + zkVec3(0.0f, 100.0f, 0.0f);
    EXPECT_LT((model->GetPhysics()->GetOrigin() - expected).Length(), TWO_DECIMALS * 2.0f);
    EXPECT_EQ(model->GetPhysics(), &model->physicsObj);
    EXPECT_STREQ(model->spawnArgs.GetString("angle"), "270.000000");
    EXPECT_STREQ(model->spawnArgs.GetString("size"), "32 32 32");
    EXPECT_STREQ(model->spawnArgs.GetString("model"), "tm_body");
    EXPECT_NE(printed.find("Added testmodel at origin = '" + std::string(expected.ToString(2)) + "',  angles = '"),
              std::string::npos)
        << printed;

    // A size of 32 32 32 is centred in x and y but stands on the origin in z, giving -16 to 16
    // across and 0 to 32 in height.
    const zkBounds& box = model->physicsObj.GetBounds();
    EXPECT_LT((box.min - zkVec3(-16.0f, -16.0f, 0.0f)).Length(), EPSILON);
    EXPECT_LT((box.max - zkVec3(16.0f, 16.0f, 32.0f)).Length(), EPSILON);
    // Zero contents: the model does not block anything.
    EXPECT_EQ(model->physicsObj.GetContents(), 0);
    // The offset is the negative spawn time in seconds, so material time starts from zero for this
    // model.
    EXPECT_FLOAT_EQ(model->GetRenderEntity()->materialParms[MATERIALPARM_TIMEOFFSET],
                    -static_cast<float>(gameLocal.time) * 0.001f);
    EXPECT_NE(model->thinkFlags & THINK_GENERAL, 0);

    // Read now because the next command deletes the model and leaves the pointer dangling.
    const int slot = model->entityNumber;
    // Without a name the command just removes the current model. Its slot is empty at once, with
    // no event service needed.
    EXPECT_EQ(Run("testModel"), "Removing testmodel models/tm_body.md5mesh\n");
    EXPECT_EQ(gameLocal.testModelEntity, nullptr);
    EXPECT_EQ(gameLocal.entities[slot], nullptr);
    EXPECT_TRUE(LiveTestModels().empty());

    SpawnTestModel("tm_body");
    SpawnTestModel("_box");
    EXPECT_EQ(LiveTestModels().size(), 1u) << "each testModel replaces the one before";
}

TEST_F(TestModelTest, TheNameIsADefinitionOrAModelFileTriedAsAseAndMeshesAreExportedFirst) {
    StartWithPlayer();
    // A path without an extension gets .ase, a name starting with an underscore is used as it
    // stands, and a .ma source becomes its .md5mesh. tm_boxed has to stay last, because the bounds
    // checks after the loop read the model it leaves.
    const struct {
        const char* name;
        const char* model;  // null: nothing spawns
        const char* printed;
    } cases[] = {
        {"models/box", "models/box.ase", ""},
        {"_box", "_box", ""},
        {"models/thing.ma", "models/thing.md5mesh", ""},
        {"models/none", nullptr, "Can't register model\n"},
        {"tm_boxed", "tm_body", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the previous model separately, so its "Removing" line stays out of the printed
        // text and the failing case really starts with no model.
        Run("testModel");
        const std::string printed = Run(std::string("testModel ") + c.name);
        if (c.model == nullptr) {
            EXPECT_EQ(printed, c.printed);
            EXPECT_EQ(gameLocal.testModelEntity, nullptr);
            continue;
        }
        ASSERT_NE(Current(), nullptr) << printed;
        EXPECT_STREQ(Current()->spawnArgs.GetString("model"), c.model);
    }
    const zkBounds& box = Current()->physicsObj.GetBounds();
    EXPECT_LT((box.min - zkVec3(-1.0f, -2.0f, -3.0f)).Length(), EPSILON) << "the definition's own bounds";
    EXPECT_LT((box.max - zkVec3(4.0f, 5.0f, 6.0f)).Length(), EPSILON);
}

TEST_F(TestModelTest, ThePitchCVarTiltsANewTestModel) {
    StartWithPlayer();
    // Has to be set before the spawn, which is when the pitch is read.
    const ScopedCVarValue pitch(g_testModelPitch, 30);
    zkTestModel* model = SpawnTestModel("tm_body");
    ASSERT_NE(model, nullptr);
    const zkAngles angles = model->physicsObj.GetAxis().ToAngles();
    EXPECT_NEAR(angles.pitch, 30.0f, EPSILON);
    // A half turn may come back from the matrix as 180 or -180, hence the absolute value.
    EXPECT_NEAR(std::fabs(angles.yaw), 180.0f, EPSILON) << "still facing the player";
}

TEST_F(TestModelTest, ADefaultedModelWarnsAndRemovesItself) {
    StartWithPlayer();
    Run("testModel models/broken");
    EXPECT_EQ(TestHost().common.warnings.back(),
              "Unable to create testmodel for 'models/broken.ase' : model defaulted");
    // The model posts its own removal as an event, so it remains in the world until events are
    // serviced. Removal also clears the game's pointer.
    zkEvent::ServiceEvents();
    EXPECT_TRUE(LiveTestModels().empty());
    EXPECT_EQ(gameLocal.testModelEntity, nullptr);
}

TEST_F(TestModelTest, CommandsNeedACurrentTestModelAndTheCheatsNeedAPlayer) {
    StartTinyMap();
    // Without a player the cheat check stops the command silently: no message and no model.
    EXPECT_EQ(Run("testModel tm_body"), "");
    EXPECT_TRUE(LiveTestModels().empty()) << "no player, no cheat";

    gameLocal.SpawnPlayer(0);
    // The wording and the final full stop differ between commands, so each expected line is
    // spelled out exactly.
    const struct {
        const char* line;
        const char* printed;
    } cases[] = {
        {"testSkin skins/red", "No active testModel\n"},
        {"testShaderParm 1 0.5", "No active testModel\n"},
        {"keepTestModel", "No active testModel.\n"},
        {"testAnim walk", "No testModel active.\n"},
        {"testParticleStopTime", "No testModel active.\n"},
        {"nextAnim", "No testModel active.\n"},
        {"prevAnim", "No testModel active.\n"},
        {"nextFrame", "No testModel active.\n"},
        {"prevFrame", "No testModel active.\n"},
        {"testBlend walk idle 2", "No testModel active.\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Run(c.line), c.printed) << c.line;
    }
    // An entity the game points at that is no test model is not treated as one.
    zkEntity* light = SpawnNamed("bystander");
    gameLocal.testModelEntity = light;
    EXPECT_EQ(Run("nextAnim"), "No testModel active.\n");
    gameLocal.testModelEntity = nullptr;
}

// Anims are numbered from 1, and 0 means none. Three steps forward reach pose and the fourth
// returns to walk. Stepping back goes from 1 to 0, and from 0 to 3.
TEST_F(TestModelTest, NextAnimWrapsToTheFirstAndPrevAnimFromTheFirstSelectsNone) {
    StartWithPlayer();
    zkTestModel* model = SpawnTestModel("tm_body");
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(Run("nextAnim"), "anim 'walk', 1.000 seconds, 25 frames\n");
    EXPECT_EQ(Run("nextAnim"), "anim 'idle', 0.500 seconds, 13 frames\n");
    EXPECT_EQ(Run("nextAnim"), "anim 'pose', 0.001 seconds, 1 frames\n");
    EXPECT_EQ(Run("nextAnim"), "anim 'walk', 1.000 seconds, 25 frames\n");
    EXPECT_EQ(model->anim, 1);
    // The command only asks for the anim to be applied again; it starts playing in the Frame
    // below.
    EXPECT_EQ(model->mode, zkTestModel::ANIMATE_APPLY_AGAIN);
    Frame();
    const zkAnimBlend* playing = model->animator.CurrentAnim(ANIMCHANNEL_ALL);
    EXPECT_EQ(playing->AnimNum(), 1);
    // Kept to show that frames run with no anim selected leave the old blend alone instead of
    // restarting it.
    const int started = playing->GetStartTime();

    EXPECT_EQ(Run("prevAnim"), "anim '', 0.000 seconds, 0 frames\n");
    EXPECT_EQ(model->anim, 0);
    Frames(2);
    EXPECT_EQ(playing->AnimNum(), 1) << "no anim under test: nothing new plays";
    EXPECT_EQ(playing->GetStartTime(), started);
    EXPECT_EQ(Run("prevAnim"), "anim 'pose', 0.001 seconds, 1 frames\n") << "below none comes the last";
    EXPECT_EQ(model->animname, "pose");
}

TEST_F(TestModelTest, ModeZeroPlaysTheAnimOnceAndRestartsItWhenItsTimeIsUp) {
    StartWithPlayer();
    zkTestModel* model = SpawnTestModel("tm_body");
    ASSERT_NE(model, nullptr);
    // An unknown name and a missing argument both print a message and select nothing.
    EXPECT_EQ(Run("testAnim run"), "Animation 'run' not found.\n");
    EXPECT_EQ(Run("testAnim"), "usage: testanim <animname>\n");
    EXPECT_EQ(Run("testAnim idle"), "anim 'idle', 0.500 seconds, 13 frames\n");
    // The anim's time counts from the command, not from the frame that first plays it.
    const int started = gameLocal.time;
    Frame();
    const zkAnimBlend* playing = model->animator.CurrentAnim(ANIMCHANNEL_ALL);
    EXPECT_EQ(playing->AnimNum(), 2);
    EXPECT_EQ(playing->GetCycleCount(), 1) << "played once";
    EXPECT_EQ(model->mode, zkTestModel::ANIMATE_CYCLE_ORIGIN_RESET);
    // Idle lasts 500 ms. The restart falls in the first frame at or past that mark, and both start
    // times must then equal the current time.
    while (gameLocal.time < started + 500) {
        Frame();
    }
    EXPECT_EQ(model->starttime, gameLocal.time);
    EXPECT_EQ(playing->GetStartTime(), gameLocal.time) << "started again";
}

TEST_F(TestModelTest, TheAnimateModeIsAppliedWhenItsCVarChanges) {
    StartWithPlayer();
    zkTestModel* model = SpawnTestModel("tm_body");
    ASSERT_NE(model, nullptr);
    Run("testAnim walk");
    Frame();
    {
        // Think compares the cvar with the mode it last applied. Leaving this block restores the
        // cvar, but no frame runs before the next value is set, so the model goes straight from
        // the cycling mode to playing once.
        const ScopedCVarValue cycle(g_testModelAnimate, zkTestModel::ANIMATE_CYCLE_FIXED_ORIGIN);
        Frame();
        EXPECT_EQ(model->mode, zkTestModel::ANIMATE_CYCLE_FIXED_ORIGIN);
        // A cycle count of -1 repeats without end.
        EXPECT_EQ(model->animator.CurrentAnim(ANIMCHANNEL_ALL)->GetCycleCount(), -1) << "cycling";
        EXPECT_TRUE(model->animator.GetOptionFlag()) << "the origin offset is removed";
    }
    const ScopedCVarValue once(g_testModelAnimate, zkTestModel::ANIMATE_PLAY_ONCE);
    // Six anim frames at 24 a second are 250 ms. The new anim's weight is near zero when it starts
    // and full at 250 ms, as the two weight checks show.
    const ScopedCVarValue blend(g_testModelBlend, 6);
    Frame();
    EXPECT_EQ(model->mode, zkTestModel::ANIMATE_PLAY_ONCE);
    const zkAnimBlend* newest = model->animator.CurrentAnim(ANIMCHANNEL_ALL);
    EXPECT_EQ(newest->GetCycleCount(), 1);
    EXPECT_FALSE(model->animator.GetOptionFlag());
    EXPECT_LT(newest->GetWeight(gameLocal.time), 0.01f) << "six frames of blending";
    EXPECT_FLOAT_EQ(newest->GetWeight(gameLocal.time + 250), 1.0f);
}

TEST_F(TestModelTest, TheClipBoxFollowsTheOriginJointOfTheAnim) {
    StartWithPlayer();
    zkTestModel* model = SpawnTestModel("tm_talker");
    ASSERT_NE(model, nullptr);
    const zkBounds& box = model->physicsObj.GetBounds();
    // A size of 8 8 64 reaches 4 units to either side and 64 up.
    EXPECT_LT((box.max - zkVec3(4.0f, 4.0f, 64.0f)).Length(), EPSILON) << "the definition's size";
    Run("testAnim walk");
    Frames(20);
    zkVec3 joint;
    zkMat3 jointAxis;
    ASSERT_TRUE(model->animator.GetJointTransform(0, gameLocal.time, joint, jointAxis));
    // Guards the test itself: if the joint sat at the entity's origin, a clip box that never moved
    // would pass too.
    EXPECT_GT(joint.Length(), 1.0f) << "the walk's origin joint stands off the entity's origin";
    const zkClipModel* clip = model->physicsObj.GetClipModel();
    ASSERT_NE(clip, nullptr);
    // The joint position is in model space. Turning it by the entity's axis and adding the origin
    // gives the world position where the clip model should be.
    const zkVec3 expected = joint * model->physicsObj.GetAxis() + model->physicsObj.GetOrigin();
    EXPECT_LT((clip->GetOrigin() - expected).Length(), EPSILON);
}

TEST_F(TestModelTest, FramesStepOnlyInTheFrameByFrameModesAndWrapAround) {
    StartWithPlayer();
    zkTestModel* model = SpawnTestModel("tm_body");
    ASSERT_NE(model, nullptr);
    Run("testAnim walk");
    // The default mode ignores stepping: nothing is printed and the frame stays 1.
    EXPECT_EQ(Run("nextFrame"), "") << "mode 0 steps no frames";
    EXPECT_EQ(model->frame, 1);

    // No frame runs between this and the first step, so the command must go by the cvar and not by
    // the mode the model last applied.
    const ScopedCVarValue stepping(g_testModelAnimate, zkTestModel::ANIMATE_FRAME_BY_FRAME);
    EXPECT_EQ(Run("nextFrame"), "^5 Anim: ^7walk\n^5Frame: ^72/25\n\n");
    EXPECT_EQ(Run("prevFrame"), "^5 Anim: ^7walk\n^5Frame: ^71/25\n\n");
    // Frames count from 1 to 25, so stepping back from 1 gives 25 and stepping on from 25 gives 1.
    EXPECT_EQ(Run("prevFrame"), "^5 Anim: ^7walk\n^5Frame: ^725/25\n\n");
    EXPECT_EQ(Run("nextFrame"), "^5 Anim: ^7walk\n^5Frame: ^71/25\n\n");
    Run("prevFrame");
    // The step asks for a fresh apply, and only the next Frame puts the animator on frame 25.
    EXPECT_EQ(model->mode, zkTestModel::ANIMATE_APPLY_AGAIN);
    Frame();
    EXPECT_EQ(model->animator.CurrentAnim(ANIMCHANNEL_ALL)->GetFrameNumber(gameLocal.time), 25);
}

TEST_F(TestModelTest, ShaderParmsSkinAndParticleStopTimeChangeTheTestModel) {
    StartWithPlayer();
    zkTestModel* model = SpawnTestModel("tm_body");
    ASSERT_NE(model, nullptr);
    Frames(5);
    const float now = static_cast<float>(gameLocal.time) * 0.001f;
    // Valid numbers run from 0 to 12; one past either end is refused.
    EXPECT_EQ(Run("testShaderParm 13 1"), "parmNum 13 out of range\n");
    EXPECT_EQ(Run("testShaderParm -1 1"), "parmNum -1 out of range\n");
    EXPECT_EQ(Run("testShaderParm 2"), "USAGE: testShaderParm <parmNum> <float | \"time\">\n");
    // The word "time" is accepted in any case and stores the negative current time in seconds, the
    // same form as the offset set at spawn.
    Run("testShaderParm 3 TIME");
    Run("testShaderParm 12 0.25");
    // Points at the model's live parameters, so the change made by the later stop time command
    // shows through it as well.
    const float* parms = model->GetRenderEntity()->materialParms;
    EXPECT_FLOAT_EQ(parms[3], -now);
    EXPECT_FLOAT_EQ(parms[12], 0.25f);
    Run("testParticleStopTime");
    EXPECT_FLOAT_EQ(parms[8], now);

    // The skin has to be declared before the command can find it. Without a name, the command
    // takes the skin off again.
    animDecls.skins["skins/red"] = 1;
    Run("testSkin skins/red");
    EXPECT_NE(model->GetSkin(), nullptr);
    EXPECT_EQ(Run("testSkin"), "removing testSkin.\n");
    EXPECT_EQ(model->GetSkin(), nullptr);
}

TEST_F(TestModelTest, BlendingCyclesTheFirstAnimThenBlendsIntoTheSecond) {
    StartWithPlayer();
    zkTestModel* model = SpawnTestModel("tm_body");
    ASSERT_NE(model, nullptr);
    Frame();
    EXPECT_EQ(Run("testBlend walk idle"), "usage: testblend <anim1> <anim2> <frames>\n");
    EXPECT_EQ(Run("testBlend walk run 2"), "Animation 'run' not found.\n");
    EXPECT_EQ(Run("testBlend jog idle 2"), "Animation 'jog' not found.\n");
    // Both names are looked up before anything is applied, so a bad second name does not leave the
    // first one playing.
    EXPECT_EQ(model->anim, 0) << "nothing changed";

    Run("testBlend walk idle 0");
    // The blend takes effect inside the command, with no Frame needed. This pointer stays good for
    // the second blend below, because the newest anim is found in the same place.
    const zkAnimBlend* newest = model->animator.CurrentAnim(ANIMCHANNEL_ALL);
    EXPECT_EQ(newest->AnimNum(), 2);
    EXPECT_FLOAT_EQ(newest->GetWeight(gameLocal.time), 1.0f) << "frames 0 switches at once";
    // The second anim becomes the one under test; without a head its head anim is 0.
    EXPECT_EQ(model->anim, 2);
    EXPECT_EQ(model->animname, "idle");
    EXPECT_EQ(model->headAnim, 0);

    // Moves the clock on, so the next blend starts later than the first.
    Frame();
    Run("testBlend walk idle 6");
    EXPECT_EQ(newest->AnimNum(), 2);
    EXPECT_LT(newest->GetWeight(gameLocal.time), 0.01f) << "blends in over six frames";
    EXPECT_FLOAT_EQ(newest->GetWeight(gameLocal.time + 250), 1.0f);
}

TEST_F(TestModelTest, AKeptTestModelStaysAndTheNextOneSpawnsBesideIt) {
    StartWithPlayer();
    zkTestModel* kept = SpawnTestModel("tm_body");
    ASSERT_NE(kept, nullptr);
    const std::string printed = Run("keepTestModel");
    // The text between these two ends includes a name chosen at run time, so just the start and
    // the last six characters are compared.
    EXPECT_EQ(printed.rfind("modelDef ", 0), 0u) << printed;
    EXPECT_EQ(printed.substr(printed.size() - 6), " kept\n");
    // Keeping a model only lets go of the game's pointer. The entity lives on, and the next
    // testModel finds nothing to remove.
    EXPECT_EQ(gameLocal.testModelEntity, nullptr);

    EXPECT_EQ(Run("testModel _box").find("Removing"), std::string::npos) << "the kept one stays";
    EXPECT_EQ(LiveTestModels().size(), 2u);
    Frames(2);
    EXPECT_EQ(LiveTestModels().size(), 2u);
}

TEST_F(TestModelTest, AHeadFollowsTheBodyJointAndGoesWithIt) {
    StartWithPlayer();
    zkTestModel* model = SpawnTestModel("tm_talker");
    ASSERT_NE(model, nullptr);
    // The copy for the missing joint is dropped with this warning, which is why two copies are
    // counted below although the definition lists three.
    EXPECT_EQ(TestHost().common.warnings.back(), "Unknown copy_joint 'tail'");
    zkEntity* head = model->GetHead();
    ASSERT_NE(head, nullptr);
    EXPECT_TRUE(head->IsType(wqAnimatedEntity::Type));
    EXPECT_EQ(head->GetBindMaster(), model);
    EXPECT_EQ(head->GetBindJoint(), model->animator.GetJointHandle("head"));
    ASSERT_NE(model->HeadAnimator(), nullptr);
    EXPECT_EQ(model->HeadAnimator(), head->GetAnimator());
    ASSERT_EQ(model->copyJoints.Num(), 2);
    // The key's name chooses the mode: copy_joint replaces the joint's local transform,
    // copy_joint_world its world one. "from" is the joint's number in the body and "to" its number
    // in the head.
    EXPECT_EQ(model->copyJoints[0].mod, JMOD_LOCAL_OVERRIDE);
    EXPECT_EQ(model->copyJoints[0].from, 1);
    EXPECT_EQ(model->copyJoints[0].to, 1);
    EXPECT_EQ(model->copyJoints[1].mod, JMOD_WORLD_OVERRIDE);
    EXPECT_EQ(model->copyJoints[1].from, 2);

    // The overrides reach the head's animator when the model thinks, so a frame has to run before
    // they can be read.
    Frame();
    const zkList<jointMod_t*>& mods = model->HeadAnimator()->JointMods();
    ASSERT_EQ(mods.Num(), 2) << "both copied joints override the head's";
    EXPECT_EQ(mods[0]->transform_pos, JMOD_LOCAL_OVERRIDE);
    EXPECT_EQ(mods[1]->transform_axis, JMOD_WORLD_OVERRIDE);

    // Taken before the body is removed, since the head is deleted with it and can't be asked
    // afterwards.
    const int headNumber = head->entityNumber;
    Run("testModel");
    zkEvent::ServiceEvents();
    EXPECT_EQ(gameLocal.entities[headNumber], nullptr) << "the head is removed with its body";
}

TEST_F(TestModelTest, AShortBodyAnimLoopsWhileTheLongerHeadAnimPlays) {
    StartWithPlayer();
    zkTestModel* model = SpawnTestModel("tm_talker");
    ASSERT_NE(model, nullptr);
    // The head has no walk, so its idle, number 1, is used instead.
    EXPECT_EQ(Run("testAnim walk"), "anim 'walk', 1.000 seconds, 25 frames\n") << "the head falls back to idle";
    EXPECT_EQ(model->headAnim, 1);
    // The longer of the two lengths is taken: 1000 ms for the walk against 2000 ms for the head.
    // To fill that time the body anim cycles, hence the count of -1 below.
    EXPECT_EQ(model->animtime, 2000) << "the head's idle is longer";
    Frame();
    EXPECT_EQ(model->animator.CurrentAnim(ANIMCHANNEL_ALL)->GetCycleCount(), -1);
    EXPECT_EQ(model->HeadAnimator()->CurrentAnim(ANIMCHANNEL_ALL)->AnimNum(), 1);

    // Both models have an idle, so a second line reports the head's anim under its own length.
    EXPECT_EQ(Run("nextAnim"), "anim 'idle', 0.500 seconds, 13 frames\nhead 'idle', 2.000 seconds, 49 frames\n");

    SpawnTestModel("tm_mute");
    // With neither walk nor idle, the head gets no anim and the body plays alone.
    EXPECT_EQ(Run("testAnim walk"), "Missing 'idle' anim for head.\nanim 'walk', 1.000 seconds, 25 frames\n");
    EXPECT_EQ(Current()->headAnim, 0);
}

TEST_F(TestModelTest, AHeadJointTheBodyLacksMeansNoHead) {
    StartWithPlayer();
    zkTestModel* model = SpawnTestModel("tm_headless");
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(TestHost().common.warnings.back(), "Joint 'neck' not found for 'head_joint'");
    // The missing joint costs the model its head, but it still spawns and stays usable.
    EXPECT_EQ(model->GetHead(), nullptr);
    EXPECT_EQ(model->HeadAnimator(), nullptr);
}

TEST_F(TestModelTest, ItTurnsDrawsItsBoundsAndShowsItsFrame) {
    zkPlayer* player = StartWithPlayer();
    player->viewAngles = zkAngles(0.0f, 0.0f, 0.0f);
    zkTestModel* model = SpawnTestModel("tm_body");
    ASSERT_NE(model, nullptr);
    Run("testAnim walk");
    const ScopedCVarValue turning(g_testModelRotate, 10);
    const ScopedCVarValue debugMove(ai_debugMove, 1);
    const ScopedCVarValue showFrame(g_showTestModelFrame, 1);
    // This first frame applies the turning cvar, so the angles measured below cover steady
    // rotation.
    Frame();
    EXPECT_EQ(model->physicsObj.GetAngularExtrapolationType(), EXTRAP_LINEAR | EXTRAP_NO_STOP);
    zkAngles before;
    model->physicsObj.GetAngles(before);
    // Both records are emptied so that the text and drawings checked below come from the ten
    // frames that follow.
    TestHost().common.Clear();
    renderWorld.drawn.clear();
    Frames(10);
    zkAngles after;
    model->physicsObj.GetAngles(after);
    // Ten turns a minute are 60 degrees a second.
    EXPECT_NEAR(after.yaw - before.yaw, 60.0f * 0.160f, 0.05f);

    const zkVec3& origin = model->physicsObj.GetOrigin();
    ASSERT_FALSE(renderWorld.drawn.empty());
    char expected[160];
    // The model's box moved to its world origin: 16 units either way in x and y, and 32 up from
    // the floor of the box. The format has to match the text the fake render world records.
    std::snprintf(expected, sizeof(expected), "bounds 1 0 1 1 %g %g %g %g %g %g", origin.x - 16.0, origin.y - 16.0,
                  static_cast<double>(origin.z), origin.x + 16.0, origin.y + 16.0, origin.z + 32.0);
    EXPECT_EQ(renderWorld.drawn.back(), expected);
    EXPECT_NE(Output().find("^5 Anim: ^7walk  ^5Frame: ^7"), std::string::npos) << Output();
    EXPECT_NE(Output().find("/25  Time: "), std::string::npos) << Output();
}

TEST_F(TestModelTest, FootstepEventsStartTheFootstepSound) {
    StartWithPlayer();
    zkTestModel* model = SpawnTestModel("tm_stepper");
    ASSERT_NE(model, nullptr);
    for (const char* name : {"leftFoot", "rightFoot"}) {
        // Past the second the repeat guard keeps between footsteps.
        Frames(70);
        const zkEventDef* ev = zkEventDef::FindEvent(name);
        ASSERT_NE(ev, nullptr) << name;
        // A true result means the model has a handler for the event. The recorded time below then
        // shows that the handler really started the sound.
        EXPECT_TRUE(model->ProcessEvent(ev)) << name;
        // The sound's repeat guard notes when it last started.
        EXPECT_EQ(model->GetSoundRepeatTimes()->GetInt("snd_footstep", "-1"), gameLocal.time) << name;
    }
}

TEST_F(TestModelTest, ASaveCarriesNoTestModelIntoTheLoadedGame) {
    StartWithPlayer();
    const zkTestModel* kept = SpawnTestModel("tm_talker");
    ASSERT_NE(kept, nullptr);
    ASSERT_NE(kept->GetHead(), nullptr);
    // Copied as text, because the load replaces the entities and the pointer would no longer be
    // valid.
    const std::string headName = kept->GetHead()->GetName();
    Run("keepTestModel");
    // There are now two models: the kept one, which the game's pointer has forgotten, and the
    // current one. Saving treats them differently.
    ASSERT_NE(SpawnTestModel("tm_body"), nullptr);
    ASSERT_EQ(LiveTestModels().size(), 2u);
    Frames(2);
    const std::string saved = Save();
    // Saving removes the current model first, so it is missing from the running game as well as
    // from the save.
    EXPECT_EQ(gameLocal.testModelEntity, nullptr);

    TestHost().common.Clear();
    ASSERT_TRUE(Load(saved)) << Output();
    // tm_talker uses the tm_body mesh too, so this line names the kept model. The output was
    // cleared after the save, so it can't come from the removal of the current one.
    EXPECT_NE(Output().find("Removing testmodel models/tm_body.md5mesh"), std::string::npos)
        << "the kept one was in the save and is discarded as the load completes\n"
        << Output();
    EXPECT_TRUE(LiveTestModels().empty()) << "the current one was left out, the kept one discarded";
    EXPECT_EQ(gameLocal.testModelEntity, nullptr);
    ASSERT_NE(gameLocal.GetLocalPlayer(), nullptr);
    // The head is an entity of its own, so a few frames run before checking that it has gone.
    Frames(3);
    EXPECT_EQ(gameLocal.FindEntity(headName.c_str()), nullptr) << "the kept one's head went with it";
    EXPECT_NE(SpawnTestModel("tm_body"), nullptr) << "the loaded game takes a new one";
}

TEST_F(TestModelTest, TheModelCompletionOffersDefinitionsThenModelFiles) {
    CompletionRecorder recorder;
    zkCmdSystem* const previous = cmdSystem;
    // The global is swapped for this one call and put back before the check, so that nothing later
    // uses the recorder after it goes out of scope.
    cmdSystem = &recorder;
    zkTestModel::ArgCompletion_TestModel(zkCmdArgs("testModel m", false), [](const char*) {});
    cmdSystem = previous;
    // The order counts: two declaration types first, then files under models/ with the folder left
    // on.
    EXPECT_EQ(recorder.asked, (std::vector<std::string>{"decls 4", "decls 5",
                                                         "files models/ 0 .lwo .ase .md5mesh .ma .mb"}));
}

TEST_F(TestModelTest, CompletionListsTheTestModelsAnims) {
    StartWithPlayer();
    // Static because the completion callback is a plain function pointer, so the lambda can't
    // capture a local. Cleared in case the test runs more than once in a process.
    static std::vector<std::string> offered;
    offered.clear();
    const auto collect = [](const char* line) { offered.emplace_back(line); };
    zkTestModel::ArgCompletion_TestAnim(zkCmdArgs("testAnim w", false), collect);
    EXPECT_TRUE(offered.empty()) << "no test model, nothing to offer";
    SpawnTestModel("tm_body");
    zkTestModel::ArgCompletion_TestAnim(zkCmdArgs("testAnim w", false), collect);
    // The typed "w" does not filter the list. The first entry has no name after the command; the
    // anims follow in the order of the definition.
    EXPECT_EQ(offered, (std::vector<std::string>{"testAnim ", "testAnim walk", "testAnim idle", "testAnim pose"}));
}

}  // namespace
}  // namespace animtest
