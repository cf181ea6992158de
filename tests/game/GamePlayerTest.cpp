// Player spawning and spawn spots: the player entity and its persistent
// health under map definitions, the single-player start, and the shuffled
// and distance-ruled multiplayer spots.

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "game/specific/player/Player.h"
#include "tests/game/GameWorldFixture.h"

namespace {

// Checks how the game places players: which health a spawn gives and which spot is picked. The
// health checks go through SpawnPlayer, while the spot checks load a small map, hand an unspawned
// wqPlayer to SelectInitialSpawnPoint and compare the answer with the named spots. Map text and
// seed must be set first, because the spots are gathered and shuffled while the map loads. The
// asker carries state between calls: useInitialSpawns asks for the shuffled order instead of the
// distance rule, and lastSpawnSpot holds the spot given last. The three spots here lie on the x
// axis at 0, 500 and 1000, none marked initial.
constexpr const char* DEATHMATCH_MAP =
    "Version 3\n"
    "{\n\"classname\" \"worldspawn\"\n}\n"
    "{\n\"classname\" \"info_player_start\"\n\"origin\" \"0 -500 0\"\n}\n"
    "{\n\"classname\" \"info_player_deathmatch\"\n\"name\" \"spotA\"\n\"origin\" \"0 0 0\"\n}\n"
    "{\n\"classname\" \"info_player_deathmatch\"\n\"name\" \"spotB\"\n\"origin\" \"500 0 0\"\n}\n"
    "{\n\"classname\" \"info_player_deathmatch\"\n\"name\" \"spotC\"\n\"origin\" \"1000 0 0\"\n}\n";

class GamePlayer : public GameWorldTest {
protected:
    // The map text has to be in the file system before InitFromMap asks for it. The seed decides
    // the shuffle of the spots, so a test that expects a certain order depends on the number it
    // passes.
    void StartDeathmatch(int seed) {
        TestHost().fileSystem.AddFile("maps/dm.map", DEATHMATCH_MAP);
        StartGame();
        gameLocal.InitFromMap("maps/dm", &renderWorld, &soundWorld, true, false, seed);
    }
    // Gives nullptr once the spot has been deleted, which the removal test below relies on.
    zkEntity* Spot(const char* name) { return gameLocal.FindEntity(name); }
};

TEST_F(GamePlayer, AMapDefinitionSetsTheHealthAndTheNextMapGivesTheStoredHealthBack) {
    StartGame();
    // The map name in serverInfo selects the health override: "tiny" has one, while "elsewhere",
    // set further down, has none.
    gameLocal.serverInfo.Set("si_map", "tiny");
    StartMap();
    gameLocal.SpawnPlayer(0);
    auto* player = static_cast<zkPlayer*>(gameLocal.entities[0]);
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(player->IsType(wqPlayer::Type));
    EXPECT_STREQ(player->GetName(), "player1");
    EXPECT_EQ(player->health, 50);
    // The ordinary 100 is put aside while the map's 50 applies, so that the next map can give it
    // back.
    EXPECT_STREQ(gameLocal.persistentPlayerInfo[0].GetString("storedHealth"), "100");
    EXPECT_EQ(player->GetPhysics()->GetOrigin(), zkVec3(50.0f, 10.0f, 0.0f)) << "standing at the start";
    EXPECT_TRUE(player->IsActive());
    EXPECT_NE(Output().find("SpawnPlayer: 0\n"), std::string::npos);

    // What the session takes along comes from the player as it is now.
    player->health = 42;
    // The live 42 goes into "health" while "storedHealth" stays at 100. Keeping the two apart
    // stops damage taken on this map from reaching the value to be restored.
    const zkDict& carried = gameLocal.GetPersistentClientInfo(0);
    EXPECT_STREQ(carried.GetString("health"), "42");
    EXPECT_STREQ(carried.GetString("storedHealth"), "100");
    EXPECT_EQ(gameLocal.GetPersistentClientInfo(5).GetNumPairs(), 0) << "an empty slot carries nothing";

    gameLocal.serverInfo.Set("si_map", "elsewhere");
    StartMap();
    gameLocal.SpawnPlayer(0);
    // The stored 100 wins over the carried 42, and using it resets the entry to 0, so it is given
    // back only once.
    EXPECT_EQ(static_cast<zkPlayer*>(gameLocal.entities[0])->health, 100);
    EXPECT_STREQ(gameLocal.persistentPlayerInfo[0].GetString("storedHealth"), "0");
}

TEST_F(GamePlayer, SpawningAHigherClientRaisesTheClientCount) {
    StartTinyMap();
    // The count becomes the client number plus one: 2 grows to 6 for client 5, and the later spawn
    // of client 1 does not lower it.
    gameLocal.numClients = 2;
    gameLocal.SpawnPlayer(5);
    EXPECT_EQ(gameLocal.numClients, 6);
    gameLocal.SpawnPlayer(1);
    EXPECT_EQ(gameLocal.numClients, 6);
    // Client numbers run from 0 to MAX_CLIENTS - 1, so this is the first one refused.
    EXPECT_THROW(gameLocal.SpawnPlayer(MAX_CLIENTS), zkException);
}

TEST_F(GamePlayer, APlayerDefinitionThatIsNoPlayerClassIsAnError) {
    // A class that exists and can be spawned but is no player, so it takes the type check after
    // spawning to refuse it.
    decls.AddDefinitions(R"(entityDef player_vider { "spawnclass" "zkLight" })");
    StartTinyMap();
    EXPECT_THROW(gameLocal.SpawnPlayer(0), zkException);
    EXPECT_EQ(TestHost().common.errors.back(),
              "'player_vider' spawned the player as a 'zkLight'.  Player spawnclass must be a subclass of zkPlayer.");
}

TEST_F(GamePlayer, ASinglePlayerMapWithoutAStartCannotPlaceThePlayer) {
    TestHost().fileSystem.AddFile("maps/bare.map", "Version 3\n{\n\"classname\" \"worldspawn\"\n}\n");
    StartGame();
    StartMap("maps/bare");
    EXPECT_THROW(gameLocal.SpawnPlayer(0), zkException);
    EXPECT_EQ(TestHost().common.errors.back(), "No info_player_start on map.\n");
    EXPECT_EQ(gameLocal.entities[0], nullptr);
}

TEST_F(GamePlayer, InitialSpotsComeInTheOrderTheGamesRandomNumbersShuffledThem) {
    constexpr int SEED = 1234;
    StartDeathmatch(SEED);
    // The bracketed number counts the spots marked initial. With none marked, all three serve as
    // initial spots, as the loop below shows by getting each of them once.
    EXPECT_NE(Output().find("3 spawns (0 initials)\n"), std::string::npos);

    // The shuffle swaps entry i with entry (draw % 3), drawing seed = seed * 69069 + 1, draw = seed & 0x7FFF.
    std::vector<std::string> expected{"spotA", "spotB", "spotC"};
    // Unsigned, because the product outgrows 32 bits and has to wrap. From 1234 the draws are
    // 1579, 8048 and 23729, with remainders 1, 2 and 2 by 3: A B C becomes B A C, then B C A, and
    // the last entry swaps with itself.
    unsigned int seed = SEED;
    for (int i = 0; i < 3; i++) {
        seed = seed * 69069u + 1u;
        std::swap(expected[i], expected[(seed & 0x7FFF) % 3]);
    }
    wqPlayer asker;
    asker.useInitialSpawns = true;
    for (const std::string& name : expected) {
        EXPECT_EQ(gameLocal.SelectInitialSpawnPoint(&asker), Spot(name.c_str())) << name;
        // Taking an initial spot leaves lastSpawnSpot alone; the distance-ruled choice is the one
        // that writes it.
        EXPECT_EQ(asker.lastSpawnSpot, 0);
    }
    EXPECT_EQ(gameLocal.currentInitialSpot, 3);
}

// Co-operative play gathers its own class of spot; the spots marked initial are the only initial ones.
TEST_F(GamePlayer, TheSoughtSpotClassFollowsTheModeAndAMapWithoutItWarns) {
    decls.AddDefinitions(R"(entityDef info_player_coop { "spawnclass" "zkPlayerStart" })");
    TestHost().fileSystem.AddFile("maps/coop.map",
                                  "Version 3\n{\n\"classname\" \"worldspawn\"\n}\n"
                                  "{\n\"classname\" \"info_player_start\"\n}\n"
                                  "{\n\"classname\" \"info_player_coop\"\n\"name\" \"coopA\"\n}\n"
                                  "{\n\"classname\" \"info_player_coop\"\n\"name\" \"coopB\"\n"
                                  "\"initial\" \"1\"\n}\n");
    StartGame();
    gameLocal.InitFromMap("maps/coop", &renderWorld, &soundWorld, true, false, 0);
    EXPECT_EQ(gameLocal.numSpawnSpots, 0);
    EXPECT_NE(std::find(TestHost().common.warnings.begin(), TestHost().common.warnings.end(),
                        "no info_player_deathmatch in map"),
              TestHost().common.warnings.end());
    EXPECT_EQ(Output().find(" spawns ("), std::string::npos) << "nothing more is printed";

    // Switches the mode and gathers again on the map already loaded. The same entities now give
    // two spots, since info_player_coop is the class sought.
    gameLocal.coopMode = true;
    gameLocal.RandomizeInitialSpawns();
    EXPECT_NE(Output().find("2 spawns (1 initials)\n"), std::string::npos);
    ASSERT_EQ(gameLocal.numSpawnSpots, 2);
    EXPECT_EQ(gameLocal.spawnSpots[0].ent, Spot("coopA"));
    EXPECT_EQ(gameLocal.spawnSpots[1].ent, Spot("coopB"));
    ASSERT_EQ(gameLocal.numInitialSpots, 1);
    wqPlayer asker;
    asker.useInitialSpawns = true;
    // One marked spot is enough to keep the unmarked coopA out of the initial list.
    EXPECT_EQ(gameLocal.SelectInitialSpawnPoint(&asker), Spot("coopB"));
}

// A script or the console may remove a spot during the match: no later spawn picks it.
TEST_F(GamePlayer, ARemovedSpotIsNeverChosenAgain) {
    StartDeathmatch(1234);
    wqPlayer first;
    first.useInitialSpawns = true;
    const zkEntity* used = gameLocal.SelectInitialSpawnPoint(&first);
    ASSERT_NE(used, nullptr);
    // Removes a spot that has not been given yet. Seed 1234 gives the order B, C, A, so used is
    // spotB and spotC goes; the condition keeps this true under another seed.
    zkEntity* removed = Spot("spotB") != used ? Spot("spotB") : Spot("spotC");
    delete removed;
    EXPECT_EQ(gameLocal.numSpawnSpots, 2);
    EXPECT_EQ(gameLocal.numInitialSpots, 2);
    // The removed spot lay behind the index, so the index must not move: a lower one would hand
    // out the used spot again, a higher one would skip a spot.
    EXPECT_EQ(gameLocal.currentInitialSpot, 1) << "the spot already given stays given";
    wqPlayer asker;
    asker.useInitialSpawns = true;
    const zkEntity* next = gameLocal.SelectInitialSpawnPoint(&asker);
    EXPECT_NE(next, used);
    EXPECT_NE(next, nullptr);
    asker.useInitialSpawns = false;
    for (int i = 0; i < 20; i++) {
        const zkEntity* chosen = gameLocal.SelectInitialSpawnPoint(&asker);
        EXPECT_TRUE(chosen == Spot("spotA") || chosen == Spot("spotB") || chosen == Spot("spotC")) << i;
    }
    // One of these three is gone already; its lookup gives nullptr, and deleting that does
    // nothing.
    delete Spot("spotA");
    delete Spot("spotB");
    delete Spot("spotC");
    EXPECT_EQ(gameLocal.numSpawnSpots, 0);
    EXPECT_NE(gameLocal.SelectInitialSpawnPoint(&asker), nullptr) << "the single-player start is left";
}

TEST_F(GamePlayer, ASpotNearAnotherPlayerOrUsedLastIsNotChosenWhileAnotherQualifies) {
    StartDeathmatch(7);
    gameLocal.SpawnPlayer(0);
    static_cast<zkPlayer*>(gameLocal.entities[0])->spectating = false;  // brought into play, as the rules would
    // Leaves the player 50 units from spotA, 450 from spotB and 950 from spotC, so only spotA is
    // crowded.
    gameLocal.entities[0]->GetPhysics()->SetOrigin(Spot("spotA")->GetPhysics()->GetOrigin() + zkVec3(50.0f, 0.0f, 0.0f));
    wqPlayer asker;
    for (int i = 0; i < 20; i++) {
        const zkEntity* chosen = gameLocal.SelectInitialSpawnPoint(&asker);
        EXPECT_NE(chosen, Spot("spotA"));
        // The choice is written back as a handle and the next call passes over it, so with spotA
        // crowded the picks go back and forth between spotB and spotC.
        EXPECT_EQ(asker.lastSpawnSpot, gameLocal.HandleOf(chosen));
    }
    asker.lastSpawnSpot = gameLocal.HandleOf(Spot("spotB"));
    for (int i = 0; i < 5; i++) {
        // Set anew in each pass because the choice overwrites it: left at spotC, the second pass
        // would have to pick spotB.
        asker.lastSpawnSpot = gameLocal.HandleOf(Spot("spotB"));
        EXPECT_EQ(gameLocal.SelectInitialSpawnPoint(&asker), Spot("spotC"));
    }
}

TEST_F(GamePlayer, WhenEverySpotIsCrowdedTheOneFarthestFromItsNearestPlayerIsChosen) {
    StartDeathmatch(7);
    const std::pair<const char*, float> crowding[] = {{"spotA", 50.0f}, {"spotB", 100.0f}, {"spotC", 10.0f}};
    for (int i = 0; i < 3; i++) {
        gameLocal.SpawnPlayer(i);
        static_cast<zkPlayer*>(gameLocal.entities[i])->spectating = false;  // brought into play, as the rules would
        // The nearest player ends up 50 from spotA, 100 from spotB and 10 from spotC. No spot
        // qualifies, so the largest of these distances decides.
        gameLocal.entities[i]->GetPhysics()->SetOrigin(Spot(crowding[i].first)->GetPhysics()->GetOrigin() +
                                                      zkVec3(crowding[i].second, 0.0f, 0.0f));
    }
    wqPlayer asker;
    EXPECT_EQ(gameLocal.SelectInitialSpawnPoint(&asker), Spot("spotB"));
}

// Across a large map the squared distance passes what an int holds; such a spot is as far as
// a spot gets, never mistaken for a crowded one.
TEST_F(GamePlayer, ASpotFartherThanAnIntHoldsSquaredIsStillFarFromEveryPlayer) {
    StartDeathmatch(7);
    gameLocal.SpawnPlayer(0);
    static_cast<zkPlayer*>(gameLocal.entities[0])->spectating = false;  // brought into play, as the rules would
    gameLocal.entities[0]->GetPhysics()->SetOrigin(zkVec3(50.0f, 0.0f, 0.0f));
    Spot("spotB")->GetPhysics()->SetOrigin(zkVec3(0.0f, 60.0f, 0.0f));
    // The player is 50 from spotA and about 78 from spotB, both crowded. spotC is 59950 away, and
    // the square of that, 3594002500, is more than the largest int, 2147483647.
    Spot("spotC")->GetPhysics()->SetOrigin(zkVec3(60000.0f, 0.0f, 0.0f));
    wqPlayer asker;
    for (int i = 0; i < 5; i++) {
        // Forgets the previous pick, since spotC would otherwise be passed over from the second
        // pass on.
        asker.lastSpawnSpot = 0;
        EXPECT_EQ(gameLocal.SelectInitialSpawnPoint(&asker), Spot("spotC"));
    }
}

}  // namespace
