// The skybox's remote view follows its camera target even where no player
// could see the skybox, where an ordinary entity with the same camera
// target shows no remote view.

#include <gtest/gtest.h>

#include "game/specific/world/Skybox.h"
#include "tests/game/MapLogicFixture.h"

namespace {

using Skyboxes = MapLogicTest;

TEST_F(Skyboxes, TheRemoteViewFollowsTheCameraTargetWithoutAskingWhoSeesIt) {
    StartTinyMap();
    zkEntity* camera = SpawnTarget("sky_camera");
    auto* sky = SpawnClass<wqSkybox>({{"name", "sky"}, {"cameraTarget", "sky_camera"}});
    zkEntity* plain = SpawnClass<RecordingTarget>({{"name", "screen"}, {"cameraTarget", "sky_camera"}});
    Frame();
    plain->UpdateVisuals();
    sky->UpdateVisuals();
    Frame();
    ASSERT_NE(camera->GetRenderView(), nullptr);
    EXPECT_EQ(sky->GetRenderEntity()->remoteCameraView, camera->GetRenderView());
    EXPECT_EQ(plain->GetRenderEntity()->remoteCameraView, nullptr) << "no player sees the ordinary entity";
}

TEST_F(Skyboxes, ASkyboxWithoutACameraTargetHasNoRemoteView) {
    StartTinyMap();
    auto* sky = SpawnClass<wqSkybox>({{"name", "sky"}});
    Frame();
    EXPECT_EQ(sky->GetRenderEntity()->remoteCameraView, nullptr);
}

}  // namespace
