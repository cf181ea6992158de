// The game's movers: a non-solid mover that stays so after a load; explode
// pieces that fly non-solid to their destination and turn solid on arrival,
// activated by their detonator only when it is their first target, each
// after its own delay, also after a load; and the wall-walk mover's power
// fade.

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>

#include "game/physics/Physics_Parametric.h"
#include "game/physics/Push.h"
#include "game/specific/doors/GameMovers.h"
#include "tests/game/specific/doors/DoorFixture.h"

namespace {

// Movers are spawned through SpawnMover, driven with Activate and stepped with Frame, RunFor or
// RunUntil, and judged by their physics contents, clip mask and origin or by their shader parms.
class GameMovers : public DoorWorld {
protected:
    // Returns the concrete type, so callers reach its getters without a cast. The key list is
    // taken by value, so the origin and the 16 unit box appended here do not leak into the
    // caller's list.
    template <class T>
    T* SpawnMover(Keys keys, const char* origin = "0 0 0") {
        keys.push_back({"origin", origin});
        keys.push_back({"mins", "-8 -8 -8"});
        keys.push_back({"maxs", "8 8 8"});
        keys.push_back({"neverDormant", "1"});
        return SpawnClass<T>(keys);
    }
    // The cast only serves to reach GetPhysics() through a const pointer; the entity is not
    // changed.
    static zkVec3 Where(const zkEntity* ent) { return const_cast<zkEntity*>(ent)->GetPhysics()->GetOrigin(); }
};

TEST_F(GameMovers, ANonsolidMoverStaysNonsolidAfterALoad) {
    auto* ghost = SpawnMover<wqMover>({{"name", "ghost"}, {"nonsolid", "1"}});
    auto* plain = SpawnMover<wqMover>({{"name", "plain"}}, "100 0 0");
    EXPECT_EQ(ghost->GetPhysics()->GetContents(), wqMover::NONSOLID_CONTENTS);
    EXPECT_EQ(ghost->GetPhysics()->GetClipMask(), 0);
    // Sampled before the save and compared again after the load, so no fixed contents value for an
    // ordinary mover is written into the test.
    const int plainContents = plain->GetPhysics()->GetContents();
    EXPECT_NE(plainContents, wqMover::NONSOLID_CONTENTS);
    Frame();
    ASSERT_EQ(LoadGame(SaveGame()), "") << Output();
    // From here on the movers are looked up by name; the pointers taken before the load are not
    // used again.
    zkEntity* back = gameLocal.FindEntity("ghost");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetPhysics()->GetContents(), wqMover::NONSOLID_CONTENTS);
    EXPECT_EQ(back->GetPhysics()->GetClipMask(), 0);
    EXPECT_EQ(gameLocal.FindEntity("plain")->GetPhysics()->GetContents(), plainContents);
    Frame();
}

// An "unblockable" mover pushes with the flag that lets nothing stop it, also after a load.
TEST_F(GameMovers, AnUnblockableMoverPushesUnblockablyAlsoAfterALoad) {
    SpawnMover<wqMover>({{"name", "ram"}, {"unblockable", "1"}});
    SpawnMover<wqMover>({{"name", "gate"}}, "100 0 0");
    // Looks the mover up by name on each call, so the same lambda works on both sides of the load.
    // The downcast is unchecked and relies on the mover running on parametric physics.
    const auto pushFlags = [](const char* name) {
        const auto* physics = static_cast<const zkPhysics_Parametric*>(gameLocal.FindEntity(name)->GetPhysics());
        EXPECT_TRUE(physics->IsPusher()) << name;
        return physics->GetPushFlags();
    };
    EXPECT_EQ(pushFlags("ram"), PUSHFLAG_UNBLOCKABLE);
    // Only this one bit is tested on the ordinary mover, while the ram must carry exactly this
    // flag and no other.
    EXPECT_EQ(pushFlags("gate") & PUSHFLAG_UNBLOCKABLE, 0);
    Frame();
    ASSERT_EQ(LoadGame(SaveGame()), "") << Output();
    EXPECT_EQ(pushFlags("ram"), PUSHFLAG_UNBLOCKABLE);
    EXPECT_EQ(pushFlags("gate") & PUSHFLAG_UNBLOCKABLE, 0);
    Frame();
}

TEST_F(GameMovers, TheDetonatorFiresOnlyPiecesWhoseFirstTargetItIsEachAfterItsDelay) {
    auto* origin = SpawnClass<wqExplodeMoverOrigin>({{"name", "detonator"}});
    // Gives "second" a real first target, so that the detonator is only its target2.
    SpawnClass<RecordingTarget>({{"name", "other"}});
    auto* quick = SpawnMover<wqExplodeMover>(
        {{"name", "quick"}, {"target", "detonator"}, {"destOrigin", "0 0 200"}, {"move_time", "0.5"}});
    auto* late = SpawnMover<wqExplodeMover>(
        {{"name", "late"}, {"target", "detonator"}, {"moveDelay", "1"}, {"move_time", "0.5"}}, "100 0 0");
    auto* second = SpawnMover<wqExplodeMover>(
        {{"name", "second"}, {"target", "other"}, {"target2", "detonator"}}, "200 0 0");
    auto* lone = SpawnMover<wqExplodeMover>({{"name", "lone"}}, "300 0 0");
    Frame();
    // The contents and mask before the flight are the reference for the landing. They also serve
    // for "late", which is spawned with the same box and no contents key of its own.
    const int solid = quick->GetPhysics()->GetContents();
    const int mask = quick->GetPhysics()->GetClipMask();
    // If the piece were non-solid from the start, the later check for 0 in flight would prove
    // nothing.
    ASSERT_NE(solid, 0);
    EXPECT_EQ(quick->GetDestination(), zkVec3(0, 0, 200));
    EXPECT_EQ(late->GetDestination(), vec3Zero) << "without destOrigin the world origin";

    Activate(origin, nullptr);
    // 48 ms is inside quick's 500 ms flight and far short of late's 1000 ms delay.
    RunFor(48);
    EXPECT_EQ(quick->GetPhysics()->GetContents(), 0) << "non-solid while flying";
    EXPECT_EQ(quick->GetPhysics()->GetClipMask(), 0);
    EXPECT_GT(Where(quick).z, 0.0f);
    EXPECT_EQ(Where(late), zkVec3(100, 0, 0)) << "still waiting for its delay";
    // About 748 ms after the activation quick's 500 ms are over, while late has still not set off.
    RunFor(700);
    EXPECT_EQ(Where(quick), zkVec3(0, 0, 200));
    EXPECT_EQ(quick->GetPhysics()->GetContents(), solid) << "solid again on arrival";
    EXPECT_EQ(quick->GetPhysics()->GetClipMask(), mask);
    // At about 1748 ms late is done as well: 1000 ms of delay plus 500 ms of flight.
    RunFor(1000);
    EXPECT_EQ(Where(late), vec3Zero);
    EXPECT_EQ(late->GetPhysics()->GetContents(), solid);
    EXPECT_EQ(Where(second), zkVec3(200, 0, 0)) << "a later target does not count";
    EXPECT_EQ(Where(lone), zkVec3(300, 0, 0));
}

// The piece is activated directly, not by a detonator, and its moveDelay of 2.5 s does not hold it
// back: 400 ms later it is already non-solid. The delay is there to be compared after the load.
TEST_F(GameMovers, AnExplodePieceSavedInFlightLandsSolidAfterALoad) {
    auto* piece = SpawnMover<wqExplodeMover>(
        {{"name", "piece"}, {"destOrigin", "0 0 300"}, {"move_time", "1"}, {"moveDelay", "2.5"}});
    Frame();
    const int solid = piece->GetPhysics()->GetContents();
    Activate(piece, nullptr);
    RunFor(400);
    ASSERT_EQ(piece->GetPhysics()->GetContents(), 0);
    ASSERT_EQ(LoadGame(SaveGame()), "") << Output();
    auto* back = static_cast<wqExplodeMover*>(gameLocal.FindEntity("piece"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetMoveDelay(), 2.5f);
    EXPECT_EQ(back->GetPhysics()->GetContents(), 0) << "still flying";
    // 400 ms before the save and 1000 ms after it exceed the 1 s flight.
    RunFor(1000);
    EXPECT_EQ(Where(back), zkVec3(0, 0, 300));
    EXPECT_EQ(back->GetPhysics()->GetContents(), solid) << "the remembered contents came back with it";
}

// The second activation comes while the contents are 0. Were they remembered afresh at that
// moment, the piece would restore 0 on arrival and stay non-solid for good.
TEST_F(GameMovers, APieceActivatedAgainInFlightLandsAsSolidAsItTookOff) {
    auto* piece = SpawnMover<wqExplodeMover>({{"name", "piece"}, {"destOrigin", "0 0 300"}, {"move_time", "1"}});
    Frame();
    const int solid = piece->GetPhysics()->GetContents();
    const int mask = piece->GetPhysics()->GetClipMask();
    ASSERT_NE(solid, 0);
    Activate(piece, nullptr);
    RunFor(400);
    ASSERT_EQ(piece->GetPhysics()->GetContents(), 0);
    const float halfway = Where(piece).z;
    Activate(piece, nullptr);
    RunFor(48);
    EXPECT_GT(Where(piece).z, halfway) << "the second activation flies on to the same destination";
    EXPECT_EQ(piece->GetPhysics()->GetContents(), 0);
    // Twice the move_time, so the piece has arrived even if the second activation began a whole
    // new 1 s move.
    RunFor(2000);
    EXPECT_EQ(Where(piece), zkVec3(0, 0, 300));
    EXPECT_EQ(piece->GetPhysics()->GetContents(), solid);
    EXPECT_EQ(piece->GetPhysics()->GetClipMask(), mask);

    Activate(piece, nullptr);
    EXPECT_EQ(piece->GetPhysics()->GetContents(), solid) << "already at its destination, it lands at once";
}

// Activation toggles the power: up, down from part way, then up again to the end. Parm 4 carries
// the glow and parm 5 stays 0 until a power-up has run its full 2510 ms.
TEST_F(GameMovers, TheWallWalkMoverFadesItsGlowAndShowsFullPowerOnlyAfterAPowerUp) {
    auto* wall = SpawnMover<wqMoverWallwalk>(
        {{"name", "wall"}, {"snd_powerup", "wall_up"}, {"snd_powerdown", "wall_down"}});
    EXPECT_EQ(Parm(wall, 4), 0.0f);
    EXPECT_EQ(Parm(wall, 5), 0.0f);
    Frame();
    const int start = gameLocal.time;
    Activate(wall, nullptr);
    EXPECT_EQ(Starts(wall, "wall_up", 0), 1);
    float highest = 0.0f;
    // The curve passes 1 at s = 1/sqrt(3), about 1449 ms, so stopping at 1600 ms catches the
    // overshoot while the fade is still running.
    while (gameLocal.time < start + 1600) {
        Frame();
        const float s = static_cast<float>(gameLocal.time - start) / 2510.0f;
        // Halfway, at 1255 ms, s is 0.5 and the glow is -0.375 + 0.75 + 0.5 = 0.875; at s = 1 the
        // terms give exactly 1.
        const float expected = -3.0f * s * s * s + 3.0f * s * s + s;
        EXPECT_NEAR(Parm(wall, 4), expected, 1e-4f) << gameLocal.time - start;
        EXPECT_EQ(Parm(wall, 5), 0.0f);
        highest = std::max(highest, Parm(wall, 4));
    }
    EXPECT_GT(highest, 1.0f) << "the power-up overshoots";
    // About 1.08 at this point. The power-down has to start from this value and not from 1, or the
    // glow would jump.
    const float reached = Parm(wall, 4);
    const int switched = gameLocal.time;
    Activate(wall, nullptr);
    EXPECT_EQ(Starts(wall, "wall_down", 0), 1);
    EXPECT_EQ(Parm(wall, 5), 0.0f);
    Frame();
    const float s = static_cast<float>(gameLocal.time - switched) / 2510.0f;
    EXPECT_NEAR(Parm(wall, 4), reached + (0.0f - reached) * s, 1e-4f) << "powering down is a straight fade from there";
    Activate(wall, nullptr);
    const int powered = gameLocal.time;
    // The two reads lie 16 ms before and 16 ms after the end of the fade, so parm 5 has to switch
    // between them.
    RunUntil(powered + 2510 - 16);
    EXPECT_EQ(Parm(wall, 5), 0.0f);
    RunUntil(powered + 2510 + 16);
    EXPECT_EQ(Parm(wall, 5), 1.0f) << "full power once the power-up has completed";
    EXPECT_NEAR(Parm(wall, 4), 1.0f, 1e-6f);
    // A finished fade must also take the mover off general thinking.
    EXPECT_EQ(wall->thinkFlags & THINK_GENERAL, 0);
}

// With "active" set the mover spawns at full power, so the one activation powers it down.
TEST_F(GameMovers, AWallWalkMoverSavedMidFadeFinishesItAfterALoad) {
    auto* wall = SpawnMover<wqMoverWallwalk>({{"name", "wall"}, {"active", "1"}});
    EXPECT_EQ(Parm(wall, 5), 1.0f);
    Frame();
    Activate(wall, nullptr);
    RunFor(500);
    ASSERT_EQ(LoadGame(SaveGame()), "") << Output();
    auto* back = static_cast<wqMoverWallwalk*>(gameLocal.FindEntity("wall"));
    ASSERT_NE(back, nullptr);
    EXPECT_FALSE(back->IsPowered());
    EXPECT_EQ(back->GetFade().duration, wqPowerFade::FADE_MS);
    // 500 ms before the save plus 2600 ms outlast the 2510 ms fade.
    RunFor(2600);
    EXPECT_NEAR(Parm(back, 4), 0.0f, 1e-6f);
    EXPECT_EQ(Parm(back, 5), 0.0f);
}

// Damages single floats in a good save and expects the load to name the bad one. It relies on the
// fade writing its start as a float directly before its duration; reordering those fields in the
// save breaks the test.
TEST_F(GameMovers, ASavedFadeOfNoUsableLengthFailsTheLoad) {
    SpawnMover<wqMoverWallwalk>({{"name", "wall"}, {"active", "1"}});
    Frame();
    Activate(gameLocal.FindEntity("wall"), nullptr);
    RunFor(500);
    const std::string saved = SaveGame();
    const float length = static_cast<float>(wqPowerFade::FADE_MS);
    // Built with an explicit size, because a float's bytes may include zeros that would end a C
    // string early.
    const std::string lengthBytes(reinterpret_cast<const char*>(&length), sizeof(length));
    const size_t at = saved.find(lengthBytes);
    ASSERT_NE(at, std::string::npos);
    // With a second match the patch might land in an unrelated field and the load fail for another
    // reason.
    ASSERT_EQ(saved.find(lengthBytes, at + 1), std::string::npos) << "the fade's length is the only such value";
    // NaN needs its own case: each ordered comparison with it is false, so a check written as
    // "below minimum or above maximum" would let it through.
    for (const float hostile : {-1.0f, 1.0e9f, std::numeric_limits<float>::quiet_NaN()}) {
        std::string bytes = saved;
        std::memcpy(&bytes[at], &hostile, sizeof(hostile));
        EXPECT_NE(LoadGame(bytes).find("bad fade duration"), std::string::npos) << hostile;
    }
    std::string bytes = saved;
    const float farStart = 1.0e30f;
    std::memcpy(&bytes[at - sizeof(float)], &farStart, sizeof(farStart));
    EXPECT_NE(LoadGame(bytes).find("bad fade start"), std::string::npos);
}

}  // namespace
