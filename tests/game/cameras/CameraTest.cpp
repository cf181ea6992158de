// Camera views: the abstract camera cannot be spawned and adds its two
// operations right after the entity's; a view takes its place from its own
// or its attachment's physics and looks at its target (an attachment that
// goes away reads as none); its field of view changes smoothly through
// "setfov"; activation switches the game's view to it and back; stopping
// hands the targets the player; a saved view comes back after a load and a
// hostile field of view fails the load.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "baselib/file/File_Memory.h"
#include "game/cameras/Camera.h"
#include "game/GameCVars.h"
#include "game/commands/SpawnCommands.h"
#include "game/gamesys/SaveGame.h"
#include "game/specific/player/Player.h"
#include "renderer/RenderWorldRecords.h"
#include "tests/game/MapLogicFixture.h"
#include "tests/support/VtableIndex.h"

namespace {

// Tests here work on the tiny map. Those that read a view through the player call StartWithPlayer
// first, and until then `player` stays null. Most spawn a view from key pairs and then read its
// render view or its field of view.
class CameraViews : public MapLogicTest {
protected:
    // A load points the save streams at this fixture's worlds; later tests must not reach them.
    void TearDown() override {
        saveGameWorld = {};
        MapLogicTest::TearDown();
    }

    // A failed ASSERT ends only this helper, not the test that called it, so a test carries on
    // with a null `player` after such a failure.
    void StartWithPlayer() {
        StartTinyMap();
        gameLocal.SpawnPlayer(0);
        player = gameLocal.GetLocalPlayer();
        ASSERT_NE(player, nullptr);
    }

    // The name goes on the end of a private copy of the keys, so callers pass it as the second
    // argument and not among the keys. The default "view" is the name that the debug output, the
    // camera target and the lookup after a load are checked against.
    zkCameraView* SpawnView(Keys keys, const char* name = "view") {
        keys.push_back({"name", name});
        return SpawnClass<zkCameraView>(keys);
    }

    // Moves the game clock without running a frame, so no events are serviced in between, and
    // leaves it at `time` for whatever the test does next.
    static const renderViewParms_t& ViewAt(zkCamera* camera, int time) {
        gameLocal.time = time;
        return *camera->GetRenderView();
    }

    // Expected angles go through the game's own CalcFov, so they can be compared with the rendered
    // horizontal angle by exact equality.
    static float FovXFor(float fov) {
        float fovX = 0.0f;
        float fovY = 0.0f;
        gameLocal.CalcFov(fov, fovX, fovY);
        return fovX;
    }



    zkPlayer* player = nullptr;
};

TEST(CameraSlots, TheCamerasOperationsFollowTheEntitysLast) {
    // AwaitsArrival stands for the entity's last slot. A virtual function added after it in
    // zkEntity, or ahead of either operation in zkCamera, shifts the indices and fails here.
    const int last = VtableIndex(&zkEntity::AwaitsArrival);
    EXPECT_EQ(VtableIndex(&zkCamera::ComputeView), last + 1);
    EXPECT_EQ(VtableIndex(&zkCamera::Stop), last + 2);
}

TEST_F(CameraViews, TheAbstractCameraCannotBeSpawned) {
    StartTinyMap();
    try {
        gameLocal.SpawnEntityType(zkCamera::Type, nullptr);
        ADD_FAILURE() << "spawned";
    } catch (const zkException& error) {
        EXPECT_STREQ(error.error, "Cannot instanciate abstract class zkCamera.");
    }
}

TEST_F(CameraViews, TheViewStandsAtItsAttachmentAndLooksAtItsTarget) {
    StartWithPlayer();
    // From the mount the goal lies at (0, 50, 0), so the view's forward y is 1. From the view's
    // own origin the offset would be (100, 50, -40) and y about 0.42, so the check also proves
    // that the direction is taken from the attachment.
    zkEntity* mount = SpawnClass<RecordingTarget>({{"name", "mount"}, {"origin", "100 0 0"}});
    SpawnClass<RecordingTarget>({{"name", "goal"}, {"origin", "100 50 0"}});
    zkCameraView* view = SpawnView({{"origin", "0 0 40"}, {"attachedTo", "mount"}, {"attachedView", "goal"}});
    zkCameraView* lost = SpawnView({{"origin", "0 0 40"}, {"attachedTo", "nobody"}}, "lost");
    EXPECT_EQ(view->GetAttachedTo(), nullptr) << "found on the first frame, once every entity exists";
    Frame();
    EXPECT_EQ(view->GetAttachedTo(), mount);
    const renderViewParms_t& seen = ViewAt(view, gameLocal.time);
    EXPECT_EQ(seen.viewOrigin, zkVec3(100.0f, 0.0f, 0.0f));
    EXPECT_NEAR(seen.viewAxis[0].y, 1.0f, 1e-6f) << "facing the goal";
    EXPECT_EQ(lost->GetAttachedTo(), nullptr);
    EXPECT_EQ(ViewAt(lost, gameLocal.time).viewOrigin, zkVec3(0.0f, 0.0f, 40.0f)) << "a name of no entity: itself";

    mount->PostEventMS(&EV_Remove, 0);
    Frame();
    Frame();
    EXPECT_EQ(view->GetAttachedTo(), nullptr) << "a removed attachment reads as none";
    EXPECT_EQ(ViewAt(view, gameLocal.time).viewOrigin, zkVec3(0.0f, 0.0f, 40.0f));
    EXPECT_STREQ(view->spawnArgs.GetString("cameraTarget"), "view") << "a view is its own camera target";
}

TEST_F(CameraViews, APlayerBoundCameraCarriesThePlayersViewNumber) {
    StartWithPlayer();
    zkCameraView* bound = SpawnView({{"playerBoundCamera", "1"}});
    zkCameraView* free = SpawnView({}, "free");
    // Adding one keeps a player with entity number 0 apart from the 0 that a view bound to no
    // player carries.
    EXPECT_EQ(ViewAt(bound, gameLocal.time).viewNumber, player->entityNumber + 1);
    EXPECT_EQ(ViewAt(free, gameLocal.time).viewNumber, 0);
}

TEST_F(CameraViews, TheFieldOfViewStartsAtItsKeyAndChangesThroughSetFov) {
    StartWithPlayer();
    zkCameraView* view = SpawnView({{"fov", "60"}});
    const int now = gameLocal.time;
    EXPECT_EQ(ViewAt(view, now).fov_horizontal, FovXFor(60.0f));
    view->ProcessEvent(&EV_Camera_SetFov, 30.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(ViewAt(view, now).fov_horizontal, FovXFor(30.0f)) << "time 0: in the same frame";
    // Two seconds to 90 with 3 s of acceleration and 1 s of deceleration: 1.5 s and 0.5 s.
    view->ProcessEvent(&EV_Camera_SetFov, 90.0f, 2.0f, 3.0f, 1.0f);
    // The ramps share the 2 seconds as 3 to 1. Climbing 60 degrees then needs a peak of 60 degrees
    // a second: 45 are covered by 1.5 s, giving 75, and the last 15 by 2 s. At 5 s the value still
    // holds at 90.
    const std::pair<int, float> samples[] = {{0, 30.0f}, {1500, 75.0f}, {2000, 90.0f}, {5000, 90.0f}};
    for (const auto& [elapsed, fov] : samples) {
        gameLocal.time = now + elapsed;
        EXPECT_NEAR(view->GetFov(), fov, 1e-3f) << elapsed;
    }
    // The clock steps back from the last sample into the middle of the change. This works because
    // the field of view follows from the game time and not from frames run.
    gameLocal.time = now + 1000;
    const float halfway = view->GetFov();
    view->ProcessEvent(&EV_Camera_SetFov, 50.0f, 1.0f, 0.0f, 0.0f);
    EXPECT_NEAR(view->GetFov(), halfway, 1e-4f) << "a new change starts where the view is";
    gameLocal.time = now + 2000;
    EXPECT_NEAR(view->GetFov(), 50.0f, 1e-4f);
}

TEST_F(CameraViews, ActivationSwitchesTheViewOnlyWithTheTriggerKey) {
    StartWithPlayer();
    zkCameraView* fixed = SpawnView({}, "fixed");
    zkCameraView* switched = SpawnView({{"trigger", "1"}, {"origin", "5 6 7"}});
    const ScopedCVarValue debug(g_debugCinematic, 1);
    // Drops what spawning printed, so the comparison at the end sees only the lines that the
    // activations write.
    TestHost().common.Clear();
    fixed->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(player));
    EXPECT_EQ(gameLocal.GetCamera(), nullptr);
    switched->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(player));
    EXPECT_EQ(gameLocal.GetCamera(), switched);
    EXPECT_EQ(player->GetRenderView()->viewOrigin, zkVec3(5.0f, 6.0f, 7.0f)) << "the player sees through it";
    switched->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(player));
    EXPECT_EQ(gameLocal.GetCamera(), nullptr);
    EXPECT_EQ(player->GetRenderView()->viewOrigin, player->GetEyePosition());
    // No frame runs between the activations, so both lines carry the same frame number. The view
    // without "trigger" adds no line of its own.
    const std::string frame = std::to_string(gameLocal.frameNumber);
    EXPECT_EQ(Output(), frame + ": 'view' start\n" + frame + ": 'view' stop\n");
}

TEST_F(CameraViews, StoppingClearsTheCameraAndActivatesTheTargetsWithThePlayer) {
    StartWithPlayer();
    SpawnTarget("after");
    zkCameraView* view = SpawnView({{"target", "after"}});
    Frame();
    // The camera is set directly and not by an activation, so no activator has been handed to the
    // view. The player named in the recorded activation must come from Stop itself.
    gameLocal.SetCamera(view);
    view->Stop();
    EXPECT_EQ(gameLocal.GetCamera(), nullptr);
    EXPECT_EQ(mapLogicActivations, std::vector<std::string>{"after by " + std::string(player->GetName())});
}

TEST_F(CameraViews, AViewComesBackFromASaveMidChangeAndAHostileFieldOfViewFailsTheLoad) {
    StartWithPlayer();
    SpawnClass<RecordingTarget>({{"name", "mount"}, {"origin", "100 0 0"}});
    zkCameraView* view = SpawnView({{"attachedTo", "mount"}, {"playerBoundCamera", "1"}, {"fov", "70"}});
    Frame();
    view->ProcessEvent(&EV_Camera_SetFov, 110.0f, 2.0f, 0.5f, 0.5f);
    // Taken before the next frame, so it is the moment the change began. The end of the change
    // after the load is measured from here.
    const int changeStart = gameLocal.time;
    Frame();
    const float fovNow = view->GetFov();
    const std::string saved = Save();

    ASSERT_EQ(LoadError(saved), "");
    // The load rebuilds the entities, so the view is looked up by name and the player fetched
    // anew; pointers from before the load must not be used.
    auto* back = static_cast<zkCameraView*>(gameLocal.FindEntity("view"));
    ASSERT_NE(back, nullptr);
    ASSERT_TRUE(back->IsType(zkCameraView::Type));
    EXPECT_EQ(back->GetFov(), fovNow);
    ASSERT_NE(back->GetAttachedTo(), nullptr);
    EXPECT_STREQ(back->GetAttachedTo()->GetName(), "mount");
    EXPECT_EQ(ViewAt(back, gameLocal.time).viewNumber, gameLocal.GetLocalPlayer()->entityNumber + 1);
    gameLocal.time = changeStart + 2000;
    EXPECT_NEAR(back->GetFov(), 110.0f, 1e-4f) << "the change goes on to its end";
    Frame();

    // The saved start and end values, 70 and 110, side by side.
    const float values[2] = {70.0f, 110.0f};
    const size_t at = saved.find(std::string(reinterpret_cast<const char*>(values), sizeof(values)));
    ASSERT_NE(at, std::string::npos);
    std::string hostile = saved;
    const float infinite = INFINITY;
    // The second float is the end value, 110. Four bytes replace four, so everything behind them
    // in the save keeps its offset and only this value can make the load fail.
    hostile.replace(at + 4, 4, reinterpret_cast<const char*>(&infinite), 4);
    EXPECT_NE(LoadError(hostile).find("bad field of view on 'view'"), std::string::npos);
}

}  // namespace
