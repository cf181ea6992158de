// The game's spring in the hall: ends that name no entity hang from the
// world, "unlinkspring" stops both the force and the drawn line, and a
// loaded save links and draws it again; the sun corona registers itself,
// a later one replacing it, and leaves the game when removed.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "baselib/core/Exception.h"
#include "baselib/file/File_Memory.h"
#include "game/props/Moveable.h"
#include "game/world/WorldSpawn.h"
#include "game/specific/entity/GameEvents.h"
#include "game/specific/world/SpringAndCorona.h"
#include "tests/game/physics/MoverFixture.h"

namespace {

// Hangs springs and places sun coronas in the hall map, then judges them by how crates move, by
// the lines the render world records and by the corona the game points to. Linking, forces and
// drawing happen as frames run, so the tests step frames between a change and its check. Recorded
// lines pile up until cleared, so a test empties the list right before the frames it counts. Save
// and LoadOverTheHall pass a whole game through a byte string.
class GameSprings : public MoverWorld {
protected:
    const char* MapName() const override { return "maps/hall"; }

    // No player watches the hall, so neverDormant keeps the crate simulated.
    zkMoveable* Crate(const char* name, const char* origin) {
        return Spawn<zkMoveable>(
            {{"name", name}, {"clipmodel", "models/test_box8"}, {"origin", origin}, {"neverDormant", "1"}});
    }
    void Frames(int count) {
        for (int i = 0; i < count; i++) {
            Frame();
        }
    }
    // Matches by prefix, so lines with these leading values count wherever they end. One linked
    // spring adds one line per frame.
    int SpringLines() const {
        return static_cast<int>(std::count_if(renderWorld.drawn.begin(), renderWorld.drawn.end(),
                                              [](const std::string& s) { return s.rfind("line 1 1 0 1", 0) == 0; }));
    }
    std::string Save() {
        zkFile_Memory file("save");
        gameLocal.WriteSaveGame(&file);
        // The length is passed explicitly because saved bytes may contain zeros, which would cut a
        // plain C string short.
        return std::string(file.GetDataPtr(), file.Length());
    }
    std::string LoadOverTheHall(const std::string& bytes) {
        zkFile_Memory file("save", bytes.data(), static_cast<int>(bytes.size()));
        // An exception becomes its text, so a failed load shows its reason in the assertion; an
        // empty string means success.
        try {
            return gameLocal.InitFromSaveGame("maps/hall", &renderWorld, &soundWorld, &file) ? "" : "load refused";
        } catch (const zkException& error) {
            return error.error;
        }
    }
};

TEST_F(GameSprings, AnEndNamingNoEntityHangsFromTheWorldAtItsPoint) {
    zkMoveable* crate = Crate("weight", "0 0 -60");
    // Falls without a spring and serves as the measure for the crate that has one.
    zkMoveable* loose = Crate("loose", "60 0 -60");
    auto* spring = Spawn<wqSpring>({{"name", "sp"}, {"ent1", "weight"}, {"ent2", "nobody"}, {"point1", "0 0 4"},
                                    {"point2", "0 0 200"}});
    EXPECT_EQ(spring->GetSpring().GetHandle(1), 0) << "unlinked until its link event";
    Frame();
    EXPECT_EQ(spring->GetSpring().GetHandle(0), gameLocal.HandleOf(crate));
    EXPECT_EQ(spring->GetSpring().GetHandle(1), gameLocal.HandleOf(gameLocal.worldEntity));
    renderWorld.drawn.clear();
    Frame();
    // point1 is given in the crate's own space, so it is turned by the crate's axis and moved to
    // its origin. It is read after the frame to match the line just drawn.
    const zkVec3 start = crate->GetPhysics()->GetOrigin() + zkVec3(0, 0, 4) * crate->GetPhysics()->GetAxis();
    char line[160];
    // The world end needs no conversion: point2 is drawn at 0 0 200 as given.
    std::snprintf(line, sizeof(line), "line 1 1 0 1 %g %g %g to %g %g %g", start.x, start.y, start.z, 0.0, 0.0,
                  200.0);
    EXPECT_EQ(std::count(renderWorld.drawn.begin(), renderWorld.drawn.end(), std::string(line)), 1) << line;
    Frames(20);
    EXPECT_GT(crate->GetPhysics()->GetOrigin().z, loose->GetPhysics()->GetOrigin().z + 5.0f)
        << "the spring holds the crate up against its fall";
}

TEST_F(GameSprings, UnlinkingStopsForceAndLineAndLinkingAgainBringsBoth) {
    zkMoveable* crate = Crate("weight", "0 0 -60");
    zkMoveable* loose = Crate("loose", "60 0 -60");
    // Here ent1 is left out, so the first end is the world's and the crate sits at handle 1.
    auto* spring = Spawn<wqSpring>({{"name", "sp"}, {"ent2", "weight"}, {"point1", "0 0 200"}, {"point2", "0 0 4"},
                                    {"neverDormant", "1"}});
    Frame();
    // ProcessEvent acts at once, so the next frame already runs without the spring.
    spring->ProcessEvent(&EV_WqUnlinkspring);
    renderWorld.drawn.clear();
    Frames(20);
    EXPECT_EQ(SpringLines(), 0);
    // The spring pulled for one frame before it was unlinked, and the tolerance leaves room for
    // that.
    EXPECT_NEAR(crate->GetPhysics()->GetOrigin().z, loose->GetPhysics()->GetOrigin().z, 0.5f)
        << "both crates fall alike";
    EXPECT_EQ(spring->GetSpring().GetHandle(1), gameLocal.HandleOf(crate)) << "the ends are kept";
    spring->ProcessEvent(&EV_WqLinkspring);
    Frame();
    EXPECT_EQ(SpringLines(), 1);
}

TEST_F(GameSprings, ASpringComesBackFromALoadedSaveLinkedAndDrawing) {
    Crate("left", "-50 0 -100");
    Crate("right", "50 0 -100");
    Spawn<wqSpring>({{"name", "band"}, {"ent1", "left"}, {"ent2", "right"}, {"point1", "1 2 3"},
                     {"point2", "4 5 6"}, {"restlength", "80"}});
    Frame();
    ASSERT_EQ(LoadOverTheHall(Save()), "");
    auto* back = static_cast<wqSpring*>(gameLocal.FindEntity("band"));
    ASSERT_TRUE(back != nullptr && back->IsType(wqSpring::Type));
    // The expected handles are taken from the loaded entities, looked up by name after the load.
    EXPECT_EQ(back->GetSpring().GetHandle(0), gameLocal.HandleOf(gameLocal.FindEntity("left")));
    EXPECT_EQ(back->GetSpring().GetHandle(1), gameLocal.HandleOf(gameLocal.FindEntity("right")));
    renderWorld.drawn.clear();
    Frame();
    EXPECT_EQ(SpringLines(), 1) << "the restored spring draws again";
}

TEST_F(GameSprings, TheLatestSunCoronaIsTheGamesAndARemovedOneLeavesIt) {
    auto* first = Spawn<wqSunCorona>({{"name", "sun1"}, {"sunVector", "0 3 -4"}, {"scale", "2"}});
    EXPECT_EQ(gameLocal.sunCorona, first);
    // The vector is normalised: 0 3 -4 has length 5, which gives 0 0.6 -0.8.
    EXPECT_TRUE(first->GetSunVector().Compare(zkVec3(0.0f, 0.6f, -0.8f), 0.0001f));
    EXPECT_FLOAT_EQ(first->GetScale(), 2.0f);
    // No sunDistance was given, so this is the default.
    EXPECT_FLOAT_EQ(first->GetSunDistance(), 4096.0f);
    EXPECT_TRUE(first->IsHidden());
    EXPECT_EQ(first->GetPhysics()->GetContents(), 0);
    auto* second = Spawn<wqSunCorona>({{"name", "sun2"}, {"sunVector", "0 0 0"}});
    EXPECT_EQ(gameLocal.sunCorona, second);
    // Its length is zero, so there is no direction to normalise.
    EXPECT_EQ(second->GetSunVector(), vec3Zero) << "a zero vector stays zero";
    // Only the registered corona clears the game's pointer when it goes; the first was already
    // replaced.
    delete first;
    EXPECT_EQ(gameLocal.sunCorona, second) << "removing another corona leaves it";
    delete second;
    EXPECT_EQ(gameLocal.sunCorona, nullptr);
}

TEST_F(GameSprings, ASunCoronaComesBackFromALoadedSaveWithItsSun) {
    // The distance differs from the default of 4096, so a value that was not saved would show
    // after the load.
    Spawn<wqSunCorona>({{"name", "sun"}, {"sunVector", "1 0 0"}, {"sunDistance", "1000"}, {"scale", "3"}});
    Frame();
    ASSERT_EQ(LoadOverTheHall(Save()), "");
    auto* back = static_cast<wqSunCorona*>(gameLocal.FindEntity("sun"));
    ASSERT_TRUE(back != nullptr && back->IsType(wqSunCorona::Type));
    EXPECT_EQ(gameLocal.sunCorona, back);
    EXPECT_EQ(back->GetSunVector(), zkVec3(1, 0, 0));
    EXPECT_FLOAT_EQ(back->GetSunDistance(), 1000.0f);
    EXPECT_FLOAT_EQ(back->GetScale(), 3.0f);
    Frame();
    EXPECT_EQ(gameLocal.sunCorona, back);
}

}  // namespace
