// Render windows: the private world's light, entity and view, the spawn
// values handed to the game's services, rebuilds, and looping animations.

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "baselib/containers/Dict.h"
#include "baselib/math/Angles.h"
#include "framework/Game.h"
#include "renderer/model/RenderModel.h"
#include "tests/support/RecordingRenderWorld.h"
#include "tests/ui/window/WidgetFixture.h"
#include "ui/RenderWindow.h"

namespace {

// A static model that claims three joints, which gives the animation set-up a joint count to work
// with.
class JointedModel : public zkRenderModelStatic {
public:
    int NumJoints() const override { return 3; }
};

// The game's services as a test sees them: every named model is the one
// jointed model, the animation "walk" lasts 1000 ms, and every pose asked
// for is kept.
class FakeModelServices : public zkGuiModelServices {
public:
    // One pose request. It keeps the joint pointer and not the matrices, so tests may check it for
    // null but should not read through it later.
    struct frame_t {
        int numJoints;
        const zkJointMat* joints;
        int time;
    };

    void SpawnArgsToRenderEntity(const zkDict* args, renderEntity_t* entity) override {
        // The dictionary belongs to the caller, so a copy is kept for the checks.
        entityArgs.push_back(*args);
        *entity = renderEntity_t{};
        // An empty model name leaves hModel null. Everything else in the entity is zero here, so
        // other values that tests find in it were set by the window after this call.
        if (args->GetString("model")[0] != '\0') {
            entity->hModel = &model;
        }
    }
    void SpawnArgsToRenderLight(const zkDict* args, renderLightParms_t* light) override {
        lightArgs.push_back(*args);
        *light = renderLightParms_t{};
    }
    // The handle only has to be non-null, so the model's address serves. Misses are counted too,
    // which lets a test see whether a failed look-up is repeated.
    guiAnimation_t AnimForEntityDef(const char*, const char* animName) override {
        lookups++;
        return std::string(animName) == "walk" ? &model : nullptr;
    }
    int AnimLength(guiAnimation_t animation) override { return animation != nullptr ? 1000 : 0; }
    // Only records the request; the joint matrices are left untouched.
    void CreateAnimFrame(const zkRenderModel*, guiAnimation_t, int numJoints, zkJointMat* joints, int time,
                         const zkVec3&, bool) override {
        frames.push_back({numJoints, joints, time});
    }

    JointedModel model;
    std::vector<zkDict> entityArgs;
    std::vector<zkDict> lightArgs;
    std::vector<frame_t> frames;
    int lookups = 0;
};

// Puts a recording render system and the fake services in place of the engine's, so a test can
// load a definition, draw it and read back what the window asked for.
class RenderWindowTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        renderSystem = &worlds;
        savedServices = guiModelServices;
        guiModelServices = &services;
    }
    void TearDown() override {
        // The windows free their worlds into the system that made them.
        gui.SetDesktop(nullptr);
        // Put back only after the windows are gone, because the fake is a member of this fixture
        // and they may use it until then.
        guiModelServices = savedServices;
        WidgetTest::TearDown();
    }
    zkRenderWindow* Render() { return Widget<zkRenderWindow>("R"); }
    // The cast holds because the window gets its world from the recording render system installed
    // in SetUp().
    RecordingRenderWorld* World() { return static_cast<RecordingRenderWorld*>(Render()->World()); }
    // The settings follow the window's own rect, so a rect among them replaces it. A failed load
    // ends only this helper, not the test that called it.
    void Open(const std::string& settings) {
        ASSERT_TRUE(Load("windowDef Desktop { rect 0,0,640,480\n"
                         "  renderDef R { rect 10,20,200,100 " + settings + " }\n"
                         "}\n"));
    }

    WorldRecordingRenderSystem worlds;
    FakeModelServices services;

private:
    zkGuiModelServices* savedServices = nullptr;
};

TEST_F(RenderWindowTest, AFreshWindowLightsAndViewsTheModelFromMinus128) {
    Open("model \"models/box\"");
    // The first draw builds the world: the light and the entity are spawned before the view is
    // rendered.
    Draw(40);
    ASSERT_EQ(services.lightArgs.size(), 1u);
    EXPECT_STREQ(services.lightArgs[0].GetString("classname"), "light");
    EXPECT_STREQ(services.lightArgs[0].GetString("name"), "light_1");
    EXPECT_STREQ(services.lightArgs[0].GetString("origin"), "-128 0 0");
    EXPECT_STREQ(services.lightArgs[0].GetString("_color"), "1 1 1");
    ASSERT_EQ(services.entityArgs.size(), 1u);
    EXPECT_STREQ(services.entityArgs[0].GetString("classname"), "func_static");
    EXPECT_STREQ(services.entityArgs[0].GetString("model"), "models/box");

    ASSERT_EQ(World()->lights.size(), 1u);
    EXPECT_EQ(World()->lights[0].origin, zkVec3(-128.0f, 0.0f, 0.0f));
    // The fake service hands back a zeroed light, so the window itself must copy the colour into
    // the parameters.
    EXPECT_EQ(World()->lights[0].materialParms[0], 1.0f);
    ASSERT_EQ(World()->entities.size(), 1u);
    // Likewise set by the window after the service cleared the entity.
    EXPECT_EQ(World()->entities[0].materialParms[3], 1.0f);
    // No rotation is defined, so the entity's axis must be the identity.
    zkMat3 identity;
    identity.Identity();
    EXPECT_TRUE(World()->entities[0].axis == identity);

    ASSERT_EQ(World()->views.size(), 1u);
    const renderViewParms_t& view = World()->views[0];
    EXPECT_EQ(view.viewOrigin, zkVec3(-128.0f, 0.0f, 0.0f));
    // The view covers the window's rect from the definition, 10,20,200,100.
    EXPECT_EQ(view.x, 10);
    EXPECT_EQ(view.y, 20);
    EXPECT_EQ(view.width, 200);
    EXPECT_EQ(view.height, 100);
    EXPECT_EQ(view.fov_horizontal, 90.0f);
    // Follows from the horizontal angle and the shape of the window: 2 * atan(100 / 200 *
    // tan(45°)) is about 53.13 degrees.
    EXPECT_NEAR(view.fov_y, 53.1301f, 1e-3f);
    EXPECT_EQ(view.viewTimeMs, 40);
    EXPECT_EQ(view.materialParms[0], 1.0f);
    // The draw clears the flag, so later draws reuse the world until something sets it again.
    EXPECT_FALSE(Render()->needsRender);
}

TEST_F(RenderWindowTest, SpawnOriginsDropTrailingZeros) {
    // Both variables have four components, but only the first three go into the spawn values.
    Open("model \"models/box\" lightOrigin -128, 0.5, 0, 1 lightColor 0.25, 1, 0.5, 1");
    Draw();
    ASSERT_EQ(services.lightArgs.size(), 1u);
    EXPECT_STREQ(services.lightArgs[0].GetString("origin"), "-128 0.5 0");
    EXPECT_STREQ(services.lightArgs[0].GetString("_color"), "0.25 1 0.5");
}

TEST_F(RenderWindowTest, RotationFollowsEveryDrawWhileOriginsWaitForARebuild) {
    Open("model \"models/box\"");
    Draw();
    // Both are changed without asking for a rebuild; the next draw may pick up only the rotation.
    Render()->modelRotate = zkVec4(0.0f, 90.0f, 0.0f, 0.0f);
    Render()->modelOrigin = zkVec4(5.0f, 0.0f, 0.0f, 0.0f);
    Draw();
    // Still one, so the second draw spawned nothing, and the new axis was written into the
    // existing entity.
    EXPECT_EQ(services.entityArgs.size(), 1u);
    EXPECT_TRUE(World()->entities[0].axis == zkAngles(0.0f, 90.0f, 0.0f).ToMat3());
    Render()->needsRender = true;
    Draw();
    ASSERT_EQ(services.entityArgs.size(), 2u);
    // The model's origin is passed as the variable's whole text, all four components, unlike the
    // light's, which is cut to three.
    EXPECT_STREQ(services.entityArgs[1].GetString("origin"), Render()->modelOrigin.GetText());
    // One clear for the first build and one for the forced rebuild; the draw between them cleared
    // nothing.
    EXPECT_EQ(World()->clears, 2);
}

TEST_F(RenderWindowTest, AnimationsLoopFromTheirSetUpTime) {
    Open("model \"models/box\" anim \"walk\" animClass \"monster\"");
    Draw(5000);
    // The animation is set up at 5000 and lasts 1000 ms, so it ends at 6000.
    EXPECT_EQ(Render()->AnimationEndTime(), 6000);
    Draw(6000);
    Draw(6001);
    ASSERT_EQ(services.frames.size(), 3u);
    EXPECT_EQ(services.frames[0].time, 0);
    // A draw exactly at the end time still shows the last pose, 6000 - 5000 = 1000. The loop
    // restarts only past it.
    EXPECT_EQ(services.frames[1].time, 1000);
    EXPECT_EQ(services.frames[2].time, 0);
    // The restart counts from the draw that noticed the end, not from the old end: 6001 + 1000 =
    // 7001.
    EXPECT_EQ(Render()->AnimationEndTime(), 7001);
}

TEST_F(RenderWindowTest, ARebuildOfAnAnimatedModelSetsItsJointsUpAgain) {
    Open("model \"models/box\" anim \"walk\" animClass \"monster\"");
    Draw(100);
    // The rebuild gets a freshly zeroed entity from the service, so its joint count and joint
    // pointer are lost unless the window sets them again.
    Render()->needsRender = true;
    Draw(200);
    Draw(300);
    ASSERT_EQ(services.frames.size(), 3u);
    for (const FakeModelServices::frame_t& frame : services.frames) {
        EXPECT_EQ(frame.numJoints, 3);
        EXPECT_NE(frame.joints, nullptr);
    }
    // One look-up per build; the draw at 300 reuses the animation found at 200.
    EXPECT_EQ(services.lookups, 2);
    EXPECT_EQ(Render()->Entity().numJoints, 3);
}

TEST_F(RenderWindowTest, WithoutAModelOnlyTheLightIsAdded) {
    Open("");
    Draw();
    // A missing model is only a warning: the light is still added and the view still rendered.
    EXPECT_TRUE(Warned("Window 'R' in gui 'guis/test.gui': no model set"));
    EXPECT_EQ(World()->lights.size(), 1u);
    EXPECT_TRUE(World()->entities.empty());
    EXPECT_EQ(World()->views.size(), 1u);
}

TEST_F(RenderWindowTest, AWindowWithoutAreaRendersNoView) {
    // The second rect wins and has a width of 0. The world is still built, and only the view is
    // skipped.
    Open("model \"models/box\" rect 10, 20, 0, 100");
    Draw();
    EXPECT_EQ(World()->entities.size(), 1u);
    EXPECT_TRUE(World()->views.empty());
}

TEST_F(RenderWindowTest, AViewBeyondTheIntRangeStopsAtItsEnds) {
    // Converting a float outside the int range is undefined in C++, so x and width have to be
    // limited first. The components within the range must come through unchanged.
    Open("model \"models/box\" rect -1e30, 20, 1e30, 100");
    Draw();
    ASSERT_EQ(World()->views.size(), 1u);
    const renderViewParms_t& view = World()->views[0];
    EXPECT_EQ(view.x, std::numeric_limits<int>::min());
    EXPECT_EQ(view.y, 20);
    EXPECT_EQ(view.width, std::numeric_limits<int>::max());
    EXPECT_EQ(view.height, 100);
}

TEST_F(RenderWindowTest, AnUnknownAnimationLeavesTheDefaultPose) {
    Open("model \"models/box\" anim \"fly\" animClass \"monster\"");
    Draw(100);
    Draw(200);
    EXPECT_TRUE(services.frames.empty());
    // Two draws but one look-up, so the window remembers that the animation was not found.
    EXPECT_EQ(services.lookups, 1);
}

// The engine's model manager as the real services see it: every name is
// the one model, and the names asked for are kept.
class OneModelManager : public zkRenderModelManager {
public:
    void Init() override {}
    void Shutdown() override {}
    void BeginLevelLoad() override {}
    void EndLevelLoad() override {}
    int NumModelsToLoad() const override { return 0; }
    zkRenderModel* AllocModel() override { return nullptr; }
    void FreeModel(zkRenderModel*) override {}
    // Only this look-up is recorded; CheckModel() and DefaultModel() return the same model without
    // leaving a name.
    zkRenderModel* FindModel(const char* name) override {
        names.emplace_back(name);
        return &model;
    }
    zkRenderModel* CheckModel(const char*) override { return &model; }
    zkRenderModel* DefaultModel() override { return &model; }
    void AddModel(zkRenderModel*) override {}
    void RemoveModel(zkRenderModel*) override {}
    void ReloadModels(bool) override {}
    void WritePrecacheCommands(zkFile*) override {}
    void FreeModelVertexCaches() override {}

    JointedModel model;
    std::vector<std::string> names;
};

// Runs the window against the real model services, with only the model manager and the render
// system replaced.
class RenderWindowModelTest : public RenderWindowTest {
protected:
    void SetUp() override {
        RenderWindowTest::SetUp();
        // Must follow the base SetUp(), which installs the fake services.
        guiModelServices = realServices;
        savedModels = renderModelManager;
        renderModelManager = &models;
    }
    void TearDown() override {
        renderModelManager = savedModels;
        RenderWindowTest::TearDown();
    }

    // Initialised when the fixture is constructed, before SetUp() swaps the global, so it holds
    // the engine's own services.
    zkGuiModelServices* const realServices = guiModelServices;
    OneModelManager models;

private:
    zkRenderModelManager* savedModels = nullptr;
};

TEST_F(RenderWindowModelTest, TheModelComesFromTheModelManagerAtItsOrigin) {
    Open("model \"models/box\" modelOrigin 1, 2, 3, 0");
    Draw(40);
    ASSERT_EQ(models.names.size(), 1u);
    EXPECT_EQ(models.names[0], "models/box");
    ASSERT_EQ(World()->entities.size(), 1u);
    const renderEntity_t& entity = World()->entities[0];
    EXPECT_EQ(entity.hModel, &models.model);
    // The origin text has four numbers, and the entity takes the first three.
    EXPECT_EQ(entity.origin, zkVec3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(entity.materialParms[3], 1.0f);
    EXPECT_EQ(World()->lights.size(), 1u);
}

// An edit interface that reads the model key as a game module would and
// whose animation "walk" lasts 750 ms; it keeps the entity definitions
// asked about and the poses asked for.
class AnimatingGameEdit : public zkGameEdit {
public:
    void SpawnArgsToRenderEntity(const zkDict* args, renderEntity_t* entity) override {
        // There is no null check because the fixture's model manager returns its model for every
        // name.
        entity->hModel = renderModelManager->FindModel(args->GetString("model"));
        entity->bounds = entity->hModel->Bounds(entity);
    }
    const zkMD5Anim* ANIM_AnimForEntityDef(const char* entityDefName, const char* animName) override {
        askedDefs.emplace_back(entityDefName);
        return std::string(animName) == "walk" ? walk : nullptr;
    }
    // Knows only its own handle; anything else, null included, has no length.
    int ANIM_AnimLength(const zkMD5Anim* anim) override { return anim == walk ? 750 : 0; }
    void ANIM_CreateAnimFrame(const zkRenderModel* model, const zkMD5Anim* anim, int numJoints, zkJointMat*,
                              int time, const zkVec3&, bool) override {
        poses.push_back({model, anim, numJoints, time});
    }

    struct pose_t {
        const zkRenderModel* model;
        const zkMD5Anim* anim;
        int numJoints;
        int time;
    };
    // A unique non-null handle that is compared and passed on but never read through. Only the
    // address of askedDefs is needed, so it doesn't matter that the vector is constructed after
    // this member.
    const zkMD5Anim* const walk = reinterpret_cast<const zkMD5Anim*>(&askedDefs);
    std::vector<std::string> askedDefs;
    std::vector<pose_t> poses;
};

TEST_F(RenderWindowModelTest, NoModelNameGivesNoEntity) {
    Open("");
    Draw(40);
    // Without a name the model manager is not even asked.
    EXPECT_TRUE(models.names.empty());
    EXPECT_TRUE(World()->entities.empty());
    EXPECT_EQ(World()->lights.size(), 1u);
}

TEST_F(RenderWindowModelTest, AnimationsComeFromTheEditInterfaceAndNoneWithoutIt) {
    // Saved by hand, because edit is local to this test and the global must not point to it
    // afterwards.
    zkGameEdit* const savedEdit = gameEdit;
    AnimatingGameEdit edit;
    gameEdit = &edit;
    Open("model \"models/box\" anim \"walk\" animClass \"monster\"");
    Draw(40);
    Draw(290);
    gameEdit = nullptr;
    // Without an edit interface the services answer with no animation and a length of 0, even for
    // a handle that was valid before.
    EXPECT_EQ(realServices->AnimForEntityDef("monster", "walk"), nullptr);
    EXPECT_EQ(realServices->AnimLength(edit.walk), 0);
    gameEdit = savedEdit;

    // One question for two draws, and it names the animClass, not the model.
    ASSERT_EQ(edit.askedDefs.size(), 1u);
    EXPECT_EQ(edit.askedDefs[0], "monster");
    ASSERT_EQ(edit.poses.size(), 2u);
    EXPECT_EQ(edit.poses[0].model, &models.model);
    EXPECT_EQ(edit.poses[0].anim, edit.walk);
    EXPECT_EQ(edit.poses[0].time, 0);
    // The animation was set up at 40, so the draw at 290 asks for 290 - 40 = 250, still within its
    // 750 ms.
    EXPECT_EQ(edit.poses[1].time, 250);
    ASSERT_EQ(World()->entities.size(), 1u);
    EXPECT_EQ(World()->entities[0].hModel, &models.model);
}

}  // namespace
