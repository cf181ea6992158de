// The debris spawner over the ramp: its numbered entry table walked in key
// order with its counts drawn from the pinned generator, bursts placed
// inside the volume and launched within the power, pieces that never fit
// skipped, non-solid pieces frozen, decal directions, repeated bursts of a
// multi-trigger spawner, removal after the duration, counts and powers past
// the int range, and its saved fields.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/gamesys/Utils.h"
#include "game/gamesys/Event.h"
#include "game/physics/Physics.h"
#include "game/specific/scenery/DebrisSpawner.h"
#include "tests/game/specific/scenery/SceneryFixture.h"
#include "tests/game/specific/scenery/ScenerySpies.h"
#include "tests/game/support/MultiplayerSeed.h"

// Spawns debris spawners in open air and compares what they throw out with limits or with exact
// values. Where chance plays a part, a test sets the game's random seed and replays the same draws
// on a generator of its own, so the number and order of draws count as behaviour. A spawner
// without "trigger" or a source to wait for bursts while it is being spawned, so seeds, console
// variables and the multiplayer state have to be set before it is made. Pieces are then gathered
// by def name from the spawned list, and their physics and spawn keys are read.
extern const zkEventDef EV_Activate;

namespace {

using scenerytest::Generator;
using scenerytest::SceneryWorld;

// Above the ramp, clear of it by far more than the spawner's box.
constexpr const char* OPEN_AIR = "-60 0 100";

// The helpers give a spawner a name, a place above the ramp and a box of 32 units a side, then
// append the keys of the test. Tests with several spawners pass names of their own so that each
// can be looked up.
class DebrisSpawners : public SceneryWorld {
protected:
    wqDebrisSpawner* Spawner(const Keys& extra, const char* name = "burst") {
        Keys keys = {{"name", name}, {"origin", OPEN_AIR}, {"mins", "-16 -16 -16"}, {"maxs", "16 16 16"}};
        keys.insert(keys.end(), extra.begin(), extra.end());
        return SpawnNamed<wqDebrisSpawner>(keys);
    }
    // The same defaults for a class of the caller's choice, so that a spy derived from the spawner
    // can stand in and log its effects.
    template <class T = wqDebrisSpawner>
    T* SpyBurst(const Keys& extra, const char* name = "burst") {
        Keys keys = {{"name", name}, {"origin", OPEN_AIR}, {"mins", "-16 -16 -16"}, {"maxs", "16 16 16"}};
        keys.insert(keys.end(), extra.begin(), extra.end());
        return SpawnNamed<T>(keys);
    }
    // Collects all living entities of the def, whichever spawner made them. Tests with more than
    // one burst therefore use different defs or compare with an earlier count.
    static std::vector<zkEntity*> Pieces(const char* defName) {
        std::vector<zkEntity*> found;
        for (zkEntity* ent = gameLocal.spawnedList.Next(); ent != nullptr; ent = ent->spawnedNode.Next()) {
            if (std::string(ent->GetEntityDefName()) == defName) {
                found.push_back(ent);
            }
        }
        return found;
    }
};

// The place in the walk is kept by the caller in "last", where null means the start, and not in
// the spawner. One spawner can thus be walked again for each seed.
TEST_F(DebrisSpawners, EntriesAreWalkedInKeyOrderWithTheirCountsUpToTheFirstEmptyValue) {
    wqDebrisSpawner* spawner = Spawner({{"trigger", "1"},
                                        {"def_debris1", "scenery_chip"},
                                        {"debris_num1", "2"},
                                        {"def_debris1.1", "scenery_shard"},
                                        {"def_debrisx", "scenery_chip"},
                                        {"def_debris2", "scenery_chip"},
                                        {"debris_min2", "2"},
                                        {"debris_max2", "5"},
                                        {"def_debris3", "scenery_shard"},
                                        {"debris_min3", "4"},
                                        {"debris_max3", "4"},
                                        {"def_debris4", "scenery_chip"},
                                        {"def_debris5", "scenery_chip"},
                                        {"debris_num5", "0"},
                                        {"def_debris6", ""},
                                        {"def_debris7", "scenery_chip"},
                                        {"debris_num7", "1"}});
    EXPECT_EQ(Pieces("scenery_chip").size(), 0u) << "\"trigger\" waits for an activation";
    for (unsigned int seed : {1u, 77u, 4242u, 987654u}) {
        gameLocal.random = seed;
        // Starts from the same seed as the game, so its first draw is the one the second entry
        // uses for its count.
        Generator draws(seed);
        const zkDictPair* last = nullptr;
        wqDebrisSpawner::debrisEntry_t entry;

        ASSERT_TRUE(spawner->GetNextDebrisEntry(entry, last)) << seed;
        EXPECT_EQ(entry.count, 2);
        ASSERT_EQ(entry.defs.Num(), 2) << "the main def and its alternative";
        EXPECT_STREQ(entry.defs[0].c_str(), "scenery_chip");
        EXPECT_STREQ(entry.defs[1].c_str(), "scenery_shard");
        // The defs are appended to the list in the entry, so it is emptied before each further
        // call; otherwise the next entry would carry the names of this one.
        entry.defs.Clear();

        ASSERT_TRUE(spawner->GetNextDebrisEntry(entry, last)) << "the non-numbered key is passed over";
        EXPECT_EQ(entry.count, 2 + draws.Int() % 3) << "min + draw mod (max - min): 2, 3 or 4";
        EXPECT_LT(entry.count, 5) << "the max is never reached";
        entry.defs.Clear();

        ASSERT_TRUE(spawner->GetNextDebrisEntry(entry, last));
        EXPECT_EQ(entry.count, 4) << "equal min and max give exactly that";
        // One step of the generator from the seed, wrapping in unsigned arithmetic. That step
        // belongs to the second entry, so neither the fixed count of the first nor the equal
        // bounds of the third took a draw.
        EXPECT_EQ(gameLocal.random, seed * 69069u + 1u) << "equal bounds draw nothing";
        entry.defs.Clear();

        // Entry 4 has no count: it warns and the walk goes on to entry 5.
        ASSERT_TRUE(spawner->GetNextDebrisEntry(entry, last));
        EXPECT_TRUE(WarnedWith("ERROR: No debris num could be be found for def_debris4"));
        // A count of "0" is a valid entry and is returned, unlike a missing count, which is passed
        // over with a warning.
        EXPECT_EQ(entry.count, 0);
        entry.defs.Clear();

        // "def_debris6" is present but empty, so the walk stops there and the seventh entry is not
        // reached although it is complete.
        EXPECT_FALSE(spawner->GetNextDebrisEntry(entry, last)) << "the empty value ends the walk";
    }
}

// Two extremes of the number handling: a count range whose width does not fit an int, and a power
// that is too large to be drawn from as an int.
TEST_F(DebrisSpawners, CountsAndPowersPastTheIntRangeNeitherOverflowNorStopTheBurst) {
    // The width is 1 - (-2147483647) = 2147483648, one more than the largest int. The count drawn
    // still lies below 0 and is treated as if there were none, and with no other entry the walk
    // ends.
    wqDebrisSpawner* wide = Spawner({{"trigger", "1"},
                                     {"def_debris1", "scenery_chip"},
                                     {"debris_min1", "-2147483647"},
                                     {"debris_max1", "1"}},
                                    "wide");
    const zkDictPair* last = nullptr;
    wqDebrisSpawner::debrisEntry_t entry;
    EXPECT_FALSE(wide->GetNextDebrisEntry(entry, last)) << "a range past the int range still counts below 0";
    EXPECT_TRUE(WarnedWith("ERROR: No debris num could be be found for def_debris1"));

    // Power is scaled by 20, so 1e9 becomes 2e10 and half of it 1e10. A draw held to the int range
    // is at most about 2.1e9, and less the half it leaves a z velocity below zero.
    Spawner({{"def_debris1", "scenery_shard"}, {"debris_num1", "1"}, {"power", "1e9 1e9 1e9"}}, "strong");
    const std::vector<zkEntity*> shards = Pieces("scenery_shard");
    ASSERT_EQ(shards.size(), 1u) << "a power past the int range draws within the int range";
    EXPECT_LT(shards[0]->GetPhysics()->GetLinearVelocity().z, 0.0f) << "the draw stays below half the power";
}

// With neither "trigger" nor a source the burst happens during the spawn, so the flags, the pieces
// and their keys can be read without running a frame.
TEST_F(DebrisSpawners, ABurstAtSpawnFillsItsOwnBoxWithinThePowerAndGoesAfterItsDuration) {
    // Taken before the spawn, as the removal time counts from the burst inside it.
    const int born = gameLocal.time;
    wqDebrisSpawner* spawner = Spawner({{"def_debris1", "scenery_chip"},
                                        {"debris_num1", "4"},
                                        {"duration", "2"},
                                        {"velocity", "4 4 4"},
                                        {"power", "10 20 30"},
                                        {"pass_health", "7"}});
    EXPECT_TRUE(spawner->IsActivated());
    EXPECT_TRUE(spawner->WasActivatedDirectly());
    EXPECT_TRUE(spawner->IsHidden());
    EXPECT_EQ(spawner->GetPhysics()->GetContents(), 0);
    // Each component of the "power" key is multiplied by 20; the velocity limits below are built
    // on these scaled values.
    EXPECT_EQ(spawner->GetPower(), zkVec3(200, 400, 600));
    const std::vector<zkEntity*> chips = Pieces("scenery_chip");
    ASSERT_EQ(chips.size(), 4u);
    const zkVec3 centre(-60, 0, 100);
    for (zkEntity* chip : chips) {
        const zkVec3 offset = chip->GetPhysics()->GetOrigin() - centre;
        for (int i = 0; i < 3; i++) {
            // The extra 0.01 allows for origins that are written into the spawn keys with two
            // decimals.
            EXPECT_LE(std::fabs(offset[i]), 16.01f) << "inside the spawner's own box";
        }
        EXPECT_STREQ(chip->spawnArgs.GetString("health"), "7") << "\"pass_\" keys reach every piece";
        const float removeTime = chip->spawnArgs.GetFloat("removeTime");
        EXPECT_GE(removeTime, 0.0f);
        EXPECT_LE(removeTime, 4.0f) << "within twice the duration";
        // x and y lean by power * velocity / 4; z takes nothing of the velocity.
        const zkVec3 v = chip->GetPhysics()->GetLinearVelocity();
        // For x the scaled power is 200: the draw spreads over 200 centred on 0, so from -100 up
        // to but not including 100, and the lean adds 200 * 4 / 4 = 200. For y it is 400, with a
        // spread from -200 to 200 and a lean of 400.
        EXPECT_GE(v.x, -100.0f + 200.0f);
        EXPECT_LT(v.x, 100.0f + 200.0f);
        EXPECT_GE(v.y, -200.0f + 400.0f);
        EXPECT_LT(v.y, 200.0f + 400.0f);
        EXPECT_GE(v.z, -300.0f);
        EXPECT_LT(v.z, 300.0f);
        const zkVec3 spin = chip->GetPhysics()->GetAngularVelocity();
        for (int i = 0; i < 3; i++) {
            EXPECT_LE(std::fabs(spin[i]), 90.0f);
        }
    }
    // Duration 2 plus one second makes 3000 ms: the spawner must be there a frame earlier and gone
    // at the time itself.
    RunUntil(born + 3000 - 16);
    EXPECT_TRUE(Exists("burst"));
    RunUntil(born + 3000);
    EXPECT_FALSE(Exists("burst")) << "removed one second after its duration";
}

TEST_F(DebrisSpawners, InMultiplayerPiecesStillLiveUpToTwiceTheDurationAndSpinWithinTheirRange) {
    // Declared before the spawner because the burst takes place during its spawn and has to find
    // the multiplayer state already set.
    const ScopedMultiplayerSeed multiplayer;
    Spawner({{"def_debris1", "scenery_chip"}, {"debris_num1", "8"}, {"duration", "2"}});
    const std::vector<zkEntity*> chips = Pieces("scenery_chip");
    ASSERT_EQ(chips.size(), 8u);
    for (zkEntity* chip : chips) {
        const float removeTime = chip->spawnArgs.GetFloat("removeTime");
        EXPECT_GE(removeTime, 0.0f);
        EXPECT_LE(removeTime, 4.0f);
        const zkVec3 spin = chip->GetPhysics()->GetAngularVelocity();
        for (int i = 0; i < 3; i++) {
            EXPECT_LE(std::fabs(spin[i]), 90.0f) << i;
        }
    }
}

// A position is tried four times for each piece, and a piece that fits in none of them is left out
// without ending the burst. With "testBounds" at 0 the first position is taken as it is, so all
// three boulders appear.
TEST_F(DebrisSpawners, PiecesThatNeverFitAreSkippedUnlessTheBoundsGoUntested) {
    Spawner({{"def_debris1", "scenery_boulder"}, {"debris_num1", "3"}}, "tested");
    EXPECT_EQ(Pieces("scenery_boulder").size(), 0u) << "four misses, no piece";
    Spawner({{"def_debris1", "scenery_boulder"}, {"debris_num1", "3"}, {"testBounds", "0"}}, "untested");
    EXPECT_EQ(Pieces("scenery_boulder").size(), 3u);
    Spawner({{"def_debris1", "scenery_chip"}, {"debris_num1", "2"}, {"fillBounds", "0"}}, "unfilled");
    for (zkEntity* chip : Pieces("scenery_chip")) {
        // Compares the key the spawner wrote, not the physics origin, so the text must match with
        // its two decimals.
        EXPECT_STREQ(chip->spawnArgs.GetString("origin"), zkVec3(-60, 0, 100).ToString(2))
            << "without filling, the spawner's origin";
    }
}

// Clearing the contents keeps others from hitting the pieces, clearing the clip mask keeps the
// pieces from hitting anything, and being at rest keeps them where they were placed.
TEST_F(DebrisSpawners, NonSolidPiecesAreFrozenWithoutCollision) {
    Spawner({{"def_debris1", "scenery_chip"}, {"debris_num1", "2"}, {"nonsolid", "1"}});
    const std::vector<zkEntity*> chips = Pieces("scenery_chip");
    ASSERT_EQ(chips.size(), 2u);
    for (zkEntity* chip : chips) {
        EXPECT_EQ(chip->GetPhysics()->GetContents(), 0);
        EXPECT_EQ(chip->GetPhysics()->GetClipMask(), 0);
        EXPECT_TRUE(chip->GetPhysics()->IsAtRest());
    }
}

TEST_F(DebrisSpawners, ZeroDecalDirectionsProjectStraightDownAndTheDiagonalIsNormalised) {
    const float third = 1.0f / std::sqrt(3.0f);
    // Ten draws go twice through the cycle of five. Remainder 2 gives the diagonal, each part -1 /
    // sqrt(3) or about -0.577, and the other four remainders give straight down.
    for (int draw = 0; draw < 10; draw++) {
        const zkVec3 expected = draw % 5 == 2 ? zkVec3(-third, -third, -third) : zkVec3(0, 0, -1);
        EXPECT_TRUE(wqDebrisSpawner::DecalDirection(draw).Compare(expected, 1e-6f)) << draw;
    }
    ScopedCVarValue decals(g_decals, 1);
    const unsigned int seed = 31337u;
    // The seed goes in just before the spawn, since the decals are projected during it. The
    // spawner has no debris entries whose counts or pieces could take draws as well.
    gameLocal.random = seed;
    Spawner({{"mtr_decal1", "textures/decals/a"}, {"mtr_decal2", ""}, {"mtr_decal3", "textures/decals/b"}});
    // The empty second key is skipped and the walk goes on to the third, unlike the debris
    // entries, where an empty value ends it.
    ASSERT_EQ(decalWorld.decals.size(), 2u) << "one decal per non-empty key";
    Generator draws(seed);
    const zkVec3 origin(-60, 0, 100);
    for (const auto& decal : decalWorld.decals) {
        // Each decal takes two draws, first the direction and then the angle. Both must be
        // replayed in that order, or the direction of the second decal would be read from the
        // wrong draw.
        const zkVec3 dir = wqDebrisSpawner::DecalDirection(draws.Int());
        draws.Int();  // the decal's own random angle
        EXPECT_TRUE(decal.parallel);
        // The projection starts one decal depth back from the spawner's origin, against the
        // direction. For straight down that is DECAL_DEPTH above the origin.
        EXPECT_TRUE(decal.projectionOrigin.Compare(origin - dir * wqDebrisSpawner::DECAL_DEPTH, 1e-3f))
            << decal.projectionOrigin.ToString(2);
    }
}

// Both spawners get the same three activations. The plain one answers the first alone, with one
// chip and one effect, and the other answers each, giving 3 * 2 = 6 shards and three effects.
TEST_F(DebrisSpawners, AMultiTriggerSpawnerBurstsOnEveryActivationAndIsNeverRemoved) {
    const int born = gameLocal.time;
    auto* once = SpyBurst<SceneryDebrisSpy>(
        {{"trigger", "1"}, {"def_debris1", "scenery_chip"}, {"debris_num1", "1"}, {"duration", "1"}, {"fx", "fx/a"}},
        "once");
    auto* again = SpyBurst<SceneryDebrisSpy>({{"trigger", "1"},
                                              {"multi_trigger", "1"},
                                              {"def_debris1", "scenery_shard"},
                                              {"debris_num1", "2"},
                                              {"duration", "1"},
                                              {"fx", "fx/b"}},
                                             "again");
    for (int i = 0; i < 3; i++) {
        once->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(nullptr));
        again->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(nullptr));
    }
    EXPECT_EQ(Pieces("scenery_chip").size(), 1u);
    EXPECT_EQ(Pieces("scenery_shard").size(), 6u);
    EXPECT_EQ(scenerytest::CountLogged("once fx fx 0 0 0 once"), 1);
    EXPECT_EQ(scenerytest::CountLogged("again fx fx 0 0 0 once"), 3);
    // The plain spawner is due to go at 1 + 1 = 2 seconds, so 2.5 seconds are enough to tell the
    // two apart.
    RunUntil(born + 2500);
    EXPECT_FALSE(Exists("once"));
    EXPECT_TRUE(Exists("again"));
}

TEST_F(DebrisSpawners, AMassAroundASourceFillsItsBoundsTurnedByItsYaw) {
    auto* source = SpawnProp<wqMoveable>({{"origin", "-40 40 80"}, {"angle", "90"}, {"nodrop", "1"}}, "crate");
    // As a killed prop does before its debris: no longer solid, so the pieces fit inside it.
    source->GetPhysics()->SetContents(0);
    decls.AddDefinitions(
        "entityDef scenery_mass { \"spawnclass\" \"wqDebrisSpawner\" \"def_debris1\" \"scenery_chip\" "
        "\"debris_num1\" \"3\" \"debris_angle1\" \"0 0 0\" }\n");
    // Makes the spawner from the def and activates it with the crate as its source, so it is not
    // counted as activated directly and takes the crate's bounds in place of its own.
    wqUtils::SpawnDebrisMass("scenery_mass", source, -1);
    const std::vector<wqDebrisSpawner*> spawners = AllOf<wqDebrisSpawner>();
    ASSERT_EQ(spawners.size(), 1u);
    EXPECT_EQ(spawners[0]->GetSourceEntity(), source);
    EXPECT_FALSE(spawners[0]->WasActivatedDirectly());
    const std::vector<zkEntity*> chips = Pieces("scenery_chip");
    ASSERT_EQ(chips.size(), 3u);
    const zkMat3 turned = zkAngles(0, 90, 0).ToMat3();
    for (zkEntity* chip : chips) {
        const zkVec3 offset = chip->GetPhysics()->GetOrigin() - zkVec3(-40, 40, 80);
        for (int i = 0; i < 3; i++) {
            EXPECT_LE(std::fabs(offset[i]), 8.01f) << "inside the crate's box";
        }
        zkMat3 rotation;
        ASSERT_TRUE(chip->spawnArgs.GetMatrix("rotation", "1 0 0 0 1 0 0 0 1", rotation));
        // The entry's own angles are zero, so the rotation must come from the crate's yaw. The
        // first row is the forward axis, which a yaw of 90 turns from (1, 0, 0) to (0, 1, 0).
        EXPECT_TRUE(rotation[0].Compare(turned[0], 0.01f)) << rotation.ToString(2);
    }
}

TEST_F(DebrisSpawners, SavedBurstStateComesBackAfterALoad) {
    auto* source = SpawnProp<wqMoveable>({{"origin", "-40 40 80"}, {"nodrop", "1"}}, "crate");
    // Has no debris entries yet, so the first activation sets the state to be saved without
    // leaving pieces. "multi_trigger" keeps it in the game and lets it burst once more after the
    // load.
    wqDebrisSpawner* spawner = Spawner({{"spawnUsingEntity", "1"},
                                        {"multi_trigger", "1"},
                                        {"duration", "1.5"},
                                        {"orientation", "0 1 0"},
                                        {"velocity", "1 2 3"},
                                        {"power", "1 2 3"},
                                        {"nonsolid", "1"}},
                                       "kept");
    spawner->Activate(source);
    ASSERT_EQ(SaveAndLoad(), "");
    auto* loaded = static_cast<wqDebrisSpawner*>(gameLocal.FindEntity("kept"));
    ASSERT_TRUE(loaded != nullptr && loaded->IsType(wqDebrisSpawner::Type));
    EXPECT_TRUE(loaded->IsActivated());
    EXPECT_FALSE(loaded->WasActivatedDirectly());
    // The scaled power is what comes back: 1, 2 and 3 times 20, and not scaled a second time by
    // the load.
    EXPECT_EQ(loaded->GetPower(), zkVec3(20, 40, 60));
    EXPECT_FLOAT_EQ(loaded->GetDuration(), 1.5f);
    EXPECT_EQ(loaded->GetOwnBounds().min, zkVec3(-16, -16, -16));
    EXPECT_EQ(loaded->GetOwnBounds().max, zkVec3(16, 16, 16));
    // Must be the crate of the loaded game, so it is compared with a fresh lookup and not with the
    // pointer from before the save.
    EXPECT_EQ(loaded->GetSourceEntity(), gameLocal.FindEntity("crate"));
    // Loaded, it bursts around its source again.
    const size_t before = Pieces("scenery_chip").size();
    // The entries are read from the spawn keys at the time of the burst, so keys set after the
    // load still take effect.
    loaded->spawnArgs.Set("def_debris1", "scenery_chip");
    loaded->spawnArgs.Set("debris_num1", "2");
    loaded->Activate(gameLocal.FindEntity("crate"));
    EXPECT_EQ(Pieces("scenery_chip").size(), before + 2);
}

}  // namespace
