// A player on the data set's world map, spawned from its definitions: he
// wades into the pool of the game's liquid and swims through it, pressing
// its surface down under his path, walks
// through the block that collides with nothing, and a sun corona glows over
// his view only while no wall stands before the sun.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/physics/actor/Physics_WallWalkPlayer.h"
#include "game/specific/ai/AINode.h"
#include "game/specific/player/Player.h"
#include "game/specific/player/PlayerView.h"
#include "game/specific/world/LiquidSurface.h"
#include "game/specific/world/SpringAndCorona.h"
#include "renderer/model/ModelLiquid.h"
#include "renderer/material/ContentsFlags.h"
#include "tests/game/support/DrawRecorder.h"
#include "tests/game/world/DataSetMapPlayerFixture.h"

namespace {

// The map text without its entities of that class.
std::string WithoutEntitiesOf(std::string map, const std::string& classname) {
    const std::string key = "\"classname\" \"" + classname + "\"";
    for (size_t at = map.find(key); at != std::string::npos; at = map.find(key)) {
        const size_t open = map.rfind("\n{", at) + 1;
        int depth = 0;
        size_t close = open;
        for (; close < map.size(); close++) {
            depth += map[close] == '{' ? 1 : map[close] == '}' ? -1 : 0;
            if (depth == 0) {
                break;
            }
        }
        map.erase(open, close + 1 - open);
    }
    return map;
}

// The pool's surface, the liquid model its map entity names.
constexpr const char* POOL_SURFACE = "models/demo/pool.liquid";

class WorldMapPlayer : public DataSetMapPlayerTest {
protected:
    void SetUp() override {
        DataSetMapPlayerTest::SetUp();
        TestHost().fileSystem.AddFile(POOL_SURFACE, DataSetFile(POOL_SURFACE));
        // The rail ride plays an animation of its model, which the test world does not load.
        StartPlayerOnMap("world", WithoutEntitiesOf(DataSetFile("maps/world.map"), "func_rail_ride"),
                         {"world", "world_game", "player", "ammo", "aas", "maps", "logic", "doors", "markers",
                          "game_triggers", "targets", "targets_game", "portals"});
    }

    // Puts him 70 units west of the box at the height of y, settles him, and sets him walking: facing north-east as
    // the map's start does, forward and right together walk east.
    void StartWalkingEastFromWestOf(const zkBounds& box, float y) {
        player->SetOrigin(zkVec3(box.min.x - 70.0f, y, 1.0f));
        RunFor(200);
        command.forwardmove = 127;
        command.rightmove = 127;
    }

    float SidewaysSpeed() const {
        zkVec3 velocity = player->GetPhysics()->GetLinearVelocity();
        velocity.z = 0.0f;
        return velocity.Length();
    }
};

// The player walks at pm_walkspeed; in water up to his waist he swims at half of it.
const float WALK_SPEED = std::stof(PM_WALKSPEED_DEFAULT);
const float SWIM_SPEED = WALK_SPEED * zkPhysics_Player::SWIM_SCALE;

TEST_F(WorldMapPlayer, APlayerWadesIntoThePoolUpToHisWaistSwimsThroughItAtHalfHisSpeedAndWalksOnOutOfIt) {
    auto* pool = Named<wqLiquid>("func_liquid_game");
    ASSERT_NE(pool, nullptr);
    ASSERT_NE(pool->GetPhysics()->GetContents(-1) & CONTENTS_WATER, 0) << "the pool is water";
    const zkBounds& water = pool->GetPhysics()->GetAbsBounds(-1);
    auto* physics = static_cast<wqPhysics_Player*>(player->GetPhysics());
    StartWalkingEastFromWestOf(water, (water.min.y + water.max.y) * 0.5f);
    int deepest = WATERLEVEL_NONE;
    float lastSpeedIn = 0.0f;
    bool crossed = false;
    for (const int end = gameLocal.time + 2000; gameLocal.time < end && !crossed;) {
        RunFor(1);
        const int level = physics->GetWaterLevel();
        deepest = std::max(deepest, level);
        if (level >= WATERLEVEL_WAIST) {
            lastSpeedIn = SidewaysSpeed();
            EXPECT_GT(physics->GetOrigin().x, water.min.x) << "in the water only over the pool";
        }
        crossed = physics->GetOrigin().x > water.max.x + 50.0f;
    }
    ASSERT_TRUE(crossed) << "he went through the pool: it does not stop him";
    RunFor(200);
    EXPECT_EQ(deepest, WATERLEVEL_WAIST) << "the pool reaches up to his waist, not over his head";
    EXPECT_NEAR(lastSpeedIn, SWIM_SPEED, 0.5f) << "slowed in the water to half his speed";
    EXPECT_EQ(physics->GetWaterLevel(), WATERLEVEL_NONE);
    EXPECT_NEAR(SidewaysSpeed(), WALK_SPEED, 0.5f) << "out of it he walks at his speed again";
}

// The pool's surface is the data set's liquid model, at rest as the map starts. A player wading through it presses
// it down under his box, to half-way between his origin and the surface: the rows he walks along sink, the rows
// beside his path stay at rest.
TEST_F(WorldMapPlayer, APlayerWadingThroughThePoolPressesItsSurfaceDownUnderHisPathAlone) {
    auto* pool = Named<wqLiquid>("func_liquid_game");
    ASSERT_NE(pool, nullptr);
    zkRenderModel* model = pool->GetRenderEntity()->hModel;
    ASSERT_NE(model, nullptr);
    ASSERT_STREQ(model->Name(), POOL_SURFACE) << "the pool is drawn as its liquid surface";
    ASSERT_EQ(model->IsDynamicModel(), DM_CONTINUOUS);
    const auto* surface = static_cast<const zkRenderModelLiquid*>(model);
    ASSERT_TRUE(surface->Loaded()) << Output();
    const auto lowest = [surface](int row) {
        float low = 0.0f;
        for (int x = 0; x < surface->VertsX(); x++) {
            low = std::min(low, surface->Height(x, row));
        }
        return low;
    };
    for (int row = 0; row < surface->VertsY(); row++) {
        ASSERT_EQ(lowest(row), 0.0f) << "row " << row << " is not at rest";
    }
    const zkVec3 surfaceOrigin = pool->GetPhysics()->GetOrigin();
    const zkBounds& water = pool->GetPhysics()->GetAbsBounds(-1);
    // The clip model's absolute bounds reach a unit past its box.
    ASSERT_NEAR(surfaceOrigin.z, water.max.z, 1.5f) << "the surface lies on the water";
    auto* physics = static_cast<wqPhysics_Player*>(player->GetPhysics());
    // Along the pool's south side, so that its north side lies beside his path.
    StartWalkingEastFromWestOf(water, surfaceOrigin.y + 8.0f);
    for (const int end = gameLocal.time + 2000; gameLocal.time < end && physics->GetOrigin().x < water.max.x;) {
        RunFor(1);
    }
    ASSERT_GE(physics->GetOrigin().x, water.max.x) << "he went through the pool";
    // His box about his origin, as the pool takes it.
    const zkVec3 feet = physics->GetOrigin();
    const zkBounds box(physics->GetBounds().min + feet, physics->GetBounds().max + feet);
    const float pressedTo = (feet.z + surfaceOrigin.z) * 0.5f + physics->GetBounds().min.z - surfaceOrigin.z;
    ASSERT_LT(pressedTo, -1.0f);
    int under = 0;
    int beside = 0;
    for (int row = 1; row < surface->VertsY() - 1; row++) {
        const float rowY = surfaceOrigin.y + static_cast<float>(row) * surface->ScaleY();
        if (rowY > box.min.y + surface->ScaleY() && rowY < box.max.y - surface->ScaleY()) {
            EXPECT_NEAR(lowest(row), pressedTo, 0.01f) << "row " << row << " under his path";
            under++;
        } else if (rowY > box.max.y + surface->ScaleY()) {
            EXPECT_EQ(lowest(row), 0.0f) << "row " << row << " beside his path";
            beside++;
        }
    }
    EXPECT_GT(under, 0);
    EXPECT_GT(beside, 0);
}

// The map's own sun stands 60 degrees up, seen only through the skylight: from his start, looking level, its corona
// is out of his view. A corona glows over the view of a player looking at its sun 64 units ahead in the room, and
// not once its sun lies 4096 units off, beyond the room's wall.
TEST_F(WorldMapPlayer, ASunCoronaGlowsOverThePlayersViewOnlyWhileNoWallStandsBeforeItsSun) {
    ASSERT_NE(Named<wqSunCorona>("func_sun_corona"), nullptr);
    ASSERT_EQ(gameLocal.sunCorona, Named<wqSunCorona>("func_sun_corona"));
    DrawRecorder recorder;
    zkRenderSystem* previous = renderSystem;
    renderSystem = &recorder;
    auto& view = static_cast<wqPlayerView&>(player->playerView);
    const auto glows = [&recorder, &view]() {
        recorder.calls.clear();
        view.RenderPlayerView(nullptr);
        return recorder.Pics([](const DrawCall& call) { return call.w == 128.0f && call.h == 128.0f; }).size();
    };
    EXPECT_EQ(glows(), 0u) << "the map's sun is above his view";
    const zkVec3 forward = player->GetRenderView()->viewAxis[0];
    for (const auto& [distance, shown] : {std::pair{"64", true}, std::pair{"4096", false}}) {
        zkDict keys;
        keys.Set("name", "test_sun");
        keys.Set("mtr_corona", "textures/sun");
        keys.Set("sunVector", (-forward).ToString(6));
        keys.Set("sunDistance", distance);
        zkEntity* corona = gameLocal.SpawnEntityType(wqSunCorona::Type, &keys);
        ASSERT_EQ(gameLocal.sunCorona, corona);
        EXPECT_EQ(glows(), shown ? 1u : 0u) << "the sun " << distance << " units ahead";
        delete corona;
    }
    renderSystem = previous;
}

// The map's non-solid block stands on the floor, twice as high as a step: nothing would carry him over it, yet he
// walks on through it as if it were not there.
TEST_F(WorldMapPlayer, APlayerWalksThroughTheBlockThatCollidesWithNothing) {
    auto* block = Named<wqNoClipEnt>("func_noclip");
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->GetPhysics()->GetContents(-1), 0);
    const zkBounds& box = block->GetPhysics()->GetAbsBounds(-1);
    ASSERT_GT(box.max.z - box.min.z, 32.0f) << "a block he could step onto would show nothing";
    auto* physics = static_cast<wqPhysics_Player*>(player->GetPhysics());
    StartWalkingEastFromWestOf(box, (box.min.y + box.max.y) * 0.5f);
    bool inside = false;
    bool crossed = false;
    for (const int end = gameLocal.time + 2000; gameLocal.time < end && !crossed;) {
        RunFor(1);
        const zkVec3& at = physics->GetOrigin();
        inside = inside || (at.x > box.min.x && at.x < box.max.x);
        crossed = at.x > box.max.x + 50.0f;
    }
    EXPECT_TRUE(inside) << "he never stood where the block is";
    EXPECT_TRUE(crossed) << "the block stopped him at " << physics->GetOrigin().ToString();
    EXPECT_LT(physics->GetOrigin().z, box.min.z + 8.0f) << "he went over it, not through it";
}

}  // namespace
