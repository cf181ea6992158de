// The SSD window: its definition keys, the rules of play (shots, arrivals,
// pods, level ends and bonuses), spawning into full pools, the GUI state it
// publishes, and save records restored into a fresh window or refused.

#include <cstring>
#include <initializer_list>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "sys/events/SysEvent.h"
#include "framework/input/KeyNumbers.h"
#include "tests/ui/minigames/SSDFixture.h"

namespace {

// Plays the SSD window one draw at a time and checks the counters, the entities and the GUI state
// each step leaves. A test usually starts a level with Begin, places entities straight into the
// pools with Put or OpenPod, then alternates Step and Click and reads the results back. The order
// matters: a step finds what lies under the crosshair and handles arrivals, and a later click
// shoots at what that step found. The entity pools belong to the program and not to a window, so a
// test that brings in a second window resets the program state first. The last tests save one
// window and restore the record, whole or altered, into another.
class SSDWindowTest : public SSDTest {
protected:
    void SetUp() override {
        SSDTest::SetUp();
        // With the cursor in the corner, entities placed on the axis through the player are not
        // under the crosshair. A test that wants to hit something moves the cursor to 319.5,
        // 239.5, where x = 0, y = 0 projects.
        gui.SetCursor(0.0f, 0.0f);
    }
    // An astronaut of the window right at the player.
    SSDAstronaut* ArrivingAstronaut() {
        return Put<SSDAstronaut>(SSD_ENTITY_ASTRONAUT, game, zkVec3(0.0f, 0.0f, 50.0f), 76.8f);
    }
    // The state is set directly, without the shot that would open the pod and change its material.
    // At depth 2000 the pod is still on its way; tests overwrite z with 50 to have it arrive in
    // the next step.
    SSDPowerup* OpenPod(int kind) {
        auto* pod = Put<SSDPowerup>(SSD_ENTITY_POWERUP, game, zkVec3(0.0f, 0.0f, 2000.0f), 60.0f);
        pod->kind = kind;
        pod->state = SSDPowerup::OPEN;
        return pod;
    }
};

TEST_F(SSDWindowTest, DefinitionKeysFillTheRecordsTheyNumber) {
    // Neither leveldata key may reach the two level records, or 999 would replace the 4 and 6
    // expected below. The astronaut key works in capitals and fills the second record in order:
    // its fifth number becomes spawnMin and its ninth the penalty.
    LoadSSD("leveldata1 \"999 999\"\nleveldata03 \"999 999\"\nASTRONAUTDATA02 \"1 2 3 4 5 6 7 8 9\"\n");
    EXPECT_EQ(game->LevelCount(), 2);
    EXPECT_EQ(game->WeaponCount(), 2);
    const ssdAsteroidData_t& a = game->AsteroidRecord(0);
    EXPECT_EQ(a.speedMin, 5.0f);
    EXPECT_EQ(a.speedMax, 10.0f);
    EXPECT_EQ(a.sizeMin, 100.0f);
    EXPECT_EQ(a.sizeMax, 200.0f);
    EXPECT_EQ(a.rotateMin, 1.0f);
    EXPECT_EQ(a.rotateMax, 3.0f);
    EXPECT_EQ(a.spawnMin, 100000);
    EXPECT_EQ(a.spawnMax, 200000);
    EXPECT_EQ(a.asteroidHealth, 10);
    EXPECT_EQ(a.asteroidDamage, 20);
    EXPECT_EQ(a.asteroidPoints, 100);
    EXPECT_EQ(game->LevelRecord(0).spawnBuffer, 100.0f);
    EXPECT_EQ(game->LevelRecord(0).needToWin, 4);
    EXPECT_EQ(game->LevelRecord(1).needToWin, 6);
    EXPECT_EQ(game->AstronautRecord(0).penalty, -500);
    EXPECT_EQ(game->AstronautRecord(1).penalty, 9);
    EXPECT_EQ(game->AstronautRecord(1).spawnMin, 5);
    EXPECT_EQ(game->PowerupRecord(0).spawnMax, 200000);
    EXPECT_EQ(game->WeaponRecord(1).speed, 3000.0f);
    EXPECT_EQ(game->WeaponRecord(1).damage, 50);
    EXPECT_EQ(game->WeaponRecord(1).size, 32);
    EXPECT_EQ(game->AsteroidRecord(1).asteroidHealth, 0);
}

TEST_F(SSDWindowTest, CountsPastTheRecordsTheKeysCanNumberFailTheLoad) {
    NewDesktop();
    // Keys count from 1 and records from 0, so leveldata99 fills record 98, the last one a count
    // of 99 gives.
    ASSERT_TRUE(Load("windowDef Desktop { gameSSDDef z { levelcount 99 weaponCount 99 leveldata99 \"1 7\" } }"));
    auto* z = dynamic_cast<zkGameSSDWindow*>(Win("z"));
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(z->LevelCount(), 99);
    EXPECT_EQ(z->LevelRecord(98).needToWin, 7);
    // The first two counts are one past the limit; the third is the largest int, which must be
    // refused by the same check before it is used as a size.
    for (const char* key : {"levelcount 100", "weaponCount 100", "levelcount 2147483647"}) {
        NewDesktop();
        try {
            Load(std::string("windowDef Desktop { gameSSDDef z { ") + key + " } }");
            ADD_FAILURE() << key << " loaded";
        } catch (const zkException& error) {
            // The text is compared so that a load failing for another reason does not pass.
            EXPECT_NE(std::strstr(error.error, "more than the 99 records its keys can number"), nullptr)
                << error.error;
        }
    }
}

TEST_F(SSDWindowTest, OnlyMouseOneFiresAndOnlyWhileRunning) {
    Click(game, K_MOUSE1);
    EXPECT_EQ(game->State().shotCount, 0);
    Begin(game);
    Click(game, K_MOUSE2);
    EXPECT_EQ(game->State().shotCount, 0);
    // Drops what was recorded up to here, so the two sounds counted below come from the two clicks
    // alone.
    Forget();
    Click(game, K_MOUSE1);
    Click(game, K_MOUSE1);
    EXPECT_EQ(game->State().shotCount, 2);
    EXPECT_EQ(game->State().hitCount, 0);
    ASSERT_EQ(sounds.played.size(), 2u);
    EXPECT_EQ(sounds.played[0], (std::pair<std::string, int>("arcade_blaster", 0)));
    EXPECT_EQ(sounds.played[1], (std::pair<std::string, int>("arcade_blaster", 1)));
    // A shot into empty space flies toward the far plane.
    const SSDEntity* shot = game->Entities()[game->Entities().Num() - 1];
    EXPECT_EQ(shot->type, SSD_ENTITY_PROJECTILE);
    Step(game, 0);
    EXPECT_STREQ(State("player_accuracy"), "0%");
}

TEST_F(SSDWindowTest, ShotAtTheAsteroidUnderTheCrosshairDestroysItAndScores) {
    Begin(game);
    auto* asteroid = Put<SSDAsteroid>(SSD_ENTITY_ASTEROID, game, zkVec3(0.0f, 0.0f, 500.0f), 60.0f);
    // One shot of the first weapon takes 10, so 15 goes to 5 and the second shot destroys the
    // asteroid.
    asteroid->health = 15;
    gui.SetCursor(319.5f, 239.5f);
    // This step must come before the click: it is what puts the asteroid under the crosshair as
    // the target.
    Step(game, 0);
    EXPECT_STREQ(State("target_info"), "500 meters");
    // A shot aims at what the last step found under the crosshair, wherever
    // the cursor went since.
    gui.SetCursor(20.0f, 20.0f);
    Click(game, K_MOUSE1);
    EXPECT_EQ(asteroid->health, 5);
    EXPECT_EQ(game->State().asteroidsDestroyed, 0);
    Forget();
    Click(game, K_MOUSE1);
    EXPECT_EQ(game->State().asteroidsDestroyed, 1);
    EXPECT_TRUE(asteroid->noHit);
    EXPECT_EQ(game->State().score, 100);
    EXPECT_STREQ(State("player_score"), "100");
    EXPECT_TRUE(Played("arcade_explode", 1));
    // Two hits from two shots give 100%. The cursor is still at 20, 20, so this step finds nothing
    // beneath it and the target is cleared.
    Step(game, 0);
    EXPECT_STREQ(State("player_accuracy"), "100%");
    EXPECT_STREQ(State("target_info"), "No Target");
}

TEST_F(SSDWindowTest, LevelEndsWithAccuracyAndRescueBonuses) {
    Begin(game);
    ssdGameState_t& state = game->MutableState();
    // The arriving astronaut is the fourth rescued, which meets the first level's goal of 4, and
    // its 500 points lift 1000 to the prebonus 1500. Nine hits in ten shots then earn 800, and
    // four rescued against one killed earn 600, for 2900 in all.
    state.shotCount = 10;
    state.hitCount = 9;
    state.astronautsRescued = 3;
    state.astronautsKilled = 1;
    state.score = 1000;
    ArrivingAstronaut();
    Step(game, 0);
    EXPECT_STREQ(State("player_accuracy_score"), "800");
    EXPECT_STREQ(State("save_accuracy_score"), "600");
    EXPECT_EQ(game->State().prebonusscore, 1500);
    EXPECT_EQ(game->State().score, 1500 + 800 + 600);
    EXPECT_FALSE(game->State().gameRunning);
    EXPECT_EQ(game->State().nextLevel, 1);
    EXPECT_EQ(Events(), (std::vector<std::string>{"stopSuperBlaster", "levelComplete"}));
    EXPECT_TRUE(Played("arcade_capture", 0));
}

TEST_F(SSDWindowTest, LowAccuracyEarnsNoBonus) {
    Begin(game);
    ssdGameState_t& state = game->MutableState();
    state.shotCount = 10;
    state.hitCount = 5;
    state.astronautsRescued = 3;
    state.astronautsKilled = 4;
    // With nextLevel already at 1 of two levels, finishing this one raises gameComplete where the
    // test above, starting from 0, got levelComplete. The goal is still 4, since the level was
    // begun before this change.
    state.nextLevel = 1;
    ArrivingAstronaut();
    Step(game, 0);
    EXPECT_STREQ(State("player_accuracy_score"), "0");
    EXPECT_STREQ(State("save_accuracy_score"), "0");
    EXPECT_EQ(Events().back(), "gameComplete");
}

// The definition has two levels; a level begun after the last keeps to the
// last level's records instead of reading past the tables.
TEST_F(SSDWindowTest, LevelBegunAfterTheGameIsCompletePlaysTheLastLevel) {
    game->MutableState().nextLevel = 2;
    Begin(game);
    // The level number stays 2 although the goal shown, 6, is that of record 1. Code that uses
    // currentLevel as an index has to bound it first.
    EXPECT_EQ(game->State().currentLevel, 2);
    EXPECT_STREQ(State("level_complete"), "0/6");
    for (int i = 0; i < 20; i++) {
        Step(game, 0);
    }
    EXPECT_TRUE(game->State().gameRunning);
}

TEST_F(SSDWindowTest, SuperBlasterWithoutASecondWeaponFiresTheFirst) {
    NewDesktop();
    ASSERT_TRUE(Load("windowDef Desktop { gameSSDDef one { levelcount 1 weaponCount 1 weapondata01 \"700 5 8\" } }"));
    auto* one = dynamic_cast<zkGameSSDWindow*>(Win("one"));
    ASSERT_NE(one, nullptr);
    Begin(one);
    auto* pod = Put<SSDPowerup>(SSD_ENTITY_POWERUP, one, zkVec3(0.0f, 0.0f, 50.0f), 60.0f);
    pod->kind = SSD_POWERUP_SUPER_BLASTER;
    pod->state = SSDPowerup::OPEN;
    Step(one, 0);
    EXPECT_TRUE(Raised("startSuperBlaster"));
    // currentWeapon becomes 1 even though the definition has one weapon, so the shot below must
    // fall back to record 0: speed 700 and size 8.
    EXPECT_EQ(one->State().currentWeapon, 1);
    EXPECT_EQ(one->SuperBlasterEnd(), one->GameClock() + 10000);
    Click(one, K_MOUSE1);
    const auto* shot = static_cast<const SSDProjectile*>(one->Entities()[one->Entities().Num() - 1]);
    EXPECT_EQ(shot->speed.z, 700.0f);
    EXPECT_EQ(shot->size.x, 8.0f);
    Step(one, 0);
    // A step moves the clock by 16 whatever the GUI time, so 10000 - 16 = 9984 milliseconds
    // remain, shown as 9.98 seconds.
    EXPECT_STREQ(State("super_blaster_time"), "9.98");
    // These 625 steps and the one above add up to 626 * 16 = 10016 milliseconds, just past the end
    // of the super blaster.
    for (int i = 0; i < 10000 / 16; i++) {
        Step(one, 0);
    }
    EXPECT_TRUE(Raised("stopSuperBlaster"));
    EXPECT_EQ(one->State().currentWeapon, 0);
}

TEST_F(SSDWindowTest, OpenPodsApplyTheirEffectsOnArrival) {
    Begin(game);
    // Starting at 95 puts the result right at the limit: the pod must stop at 100.
    game->MutableState().health = 95;
    OpenPod(SSD_POWERUP_HEALTH)->position.z = 50.0f;
    Step(game, 0);
    EXPECT_EQ(game->State().health, 100);

    Forget();
    OpenPod(SSD_POWERUP_DAMAGE)->position.z = 50.0f;
    Step(game, 0);
    EXPECT_EQ(game->State().health, 90);
    EXPECT_STREQ(State("player_health"), "90");
    EXPECT_TRUE(Raised("playerDamage"));

    auto* a = Put<SSDAsteroid>(SSD_ENTITY_ASTEROID, game, zkVec3(100.0f, 0.0f, 2000.0f), 30.0f);
    OpenPod(SSD_POWERUP_NUKE)->position.z = 50.0f;
    // Read before the step, as the nuke destroys the asteroid within it; the asteroid is off the
    // axis and far away, so it can't have arrived by itself.
    const int destroyed = game->State().asteroidsDestroyed;
    Step(game, 0);
    EXPECT_TRUE(Raised("nuke"));
    EXPECT_TRUE(a->noHit);
    EXPECT_GE(game->State().asteroidsDestroyed, destroyed + 1);

    const int score = game->State().score;
    OpenPod(SSD_POWERUP_BONUS_POINTS)->position.z = 50.0f;
    Step(game, 0);
    // The bonus is drawn at random, so the test accepts each multiple of 100 from 100 to 500
    // instead of one value.
    const int bonus = game->State().score - score;
    EXPECT_TRUE(bonus >= 100 && bonus <= 500 && bonus % 100 == 0) << bonus;

    // A closed pod that arrives is only destroyed.
    auto* closed = OpenPod(SSD_POWERUP_HEALTH);
    closed->state = SSDPowerup::CLOSED;
    closed->position.z = 50.0f;
    // Health is lowered so that an effect applied by mistake would show; at 100 the limit would
    // hide it.
    game->MutableState().health = 50;
    Step(game, 0);
    EXPECT_EQ(game->State().health, 50);
}

TEST_F(SSDWindowTest, RescuePodEndsTheLevelOnceAndStillCountsEveryAstronaut) {
    Begin(game);
    // The goal of 4 is met by the second of the four astronauts. The pod must go on to count the
    // other two, reaching 6, without ending the level again at 5 and 6.
    game->MutableState().astronautsRescued = 2;
    for (int i = 0; i < 4; i++) {
        Put<SSDAstronaut>(SSD_ENTITY_ASTRONAUT, game, zkVec3(0.0f, 0.0f, 2500.0f), 76.8f);
    }
    OpenPod(SSD_POWERUP_RESCUE)->position.z = 50.0f;
    Step(game, 0);
    EXPECT_TRUE(Raised("rescueAll"));
    EXPECT_GE(game->State().astronautsRescued, 6);
    int levelEnds = 0;
    for (const std::string& event : Events()) {
        levelEnds += event == "levelComplete" ? 1 : 0;
    }
    EXPECT_EQ(levelEnds, 1);
}

TEST_F(SSDWindowTest, ShootingAPodOpensItAndASecondShotBlowsItUp) {
    Begin(game);
    // The helper serves for the kind; the pod is closed again and moved near before the first step
    // sees it.
    auto* pod = OpenPod(SSD_POWERUP_NUKE);
    pod->state = SSDPowerup::CLOSED;
    pod->position = zkVec3(0.0f, 0.0f, 200.0f);
    gui.SetCursor(319.5f, 239.5f);
    Step(game, 0);
    Click(game, K_MOUSE1);
    EXPECT_EQ(pod->state, SSDPowerup::OPEN);
    EXPECT_STREQ(pod->materialName.c_str(), "game/SSD/powerupNukeOpen");
    // An opened pod has to stay open to hits, or the second shot could not blow it up.
    EXPECT_FALSE(pod->noHit);
    // No step runs between the clicks, so this shot goes to the same pod, still held as the
    // target.
    Click(game, K_MOUSE1);
    EXPECT_TRUE(pod->noHit);
    EXPECT_TRUE(pod->noPlayerDamage);
    EXPECT_TRUE(Played("arcade_explode", 1));
}

TEST_F(SSDWindowTest, AsteroidThatArrivesDamagesAndOneThatFliesPastIsDropped) {
    Begin(game);
    // Both asteroids are at the same depth and differ in x alone: the one on the axis strikes the
    // player, the one 900 units aside misses and gives back its slot.
    auto* hit = Put<SSDAsteroid>(SSD_ENTITY_ASTEROID, game, zkVec3(0.0f, 0.0f, 80.0f), 30.0f);
    auto* past = Put<SSDAsteroid>(SSD_ENTITY_ASTEROID, game, zkVec3(900.0f, 0.0f, 80.0f), 30.0f);
    // Equal to the asteroid's damage of 20, so health lands exactly on 0, which must already end
    // the game.
    game->MutableState().health = 20;
    Step(game, 0);
    EXPECT_EQ(game->State().health, 0);
    EXPECT_TRUE(hit->noPlayerDamage);
    EXPECT_FALSE(past->inUse);
    EXPECT_EQ(Events(), (std::vector<std::string>{"playerDamage", "gameOver"}));
    EXPECT_FALSE(game->State().gameRunning);
    // Setting the variable changes nothing by itself; the next step acts on it, refilling health
    // and resuming play.
    Set(game, "continueGame");
    Step(game, 0);
    EXPECT_EQ(game->State().health, 100);
    EXPECT_TRUE(game->State().gameRunning);
}

TEST_F(SSDWindowTest, DefinitionNumbersAtTheEndsOfTheIntRangeGiveSumsThatStopThere) {
    constexpr int TOP = std::numeric_limits<int>::max();
    // The asteroid's spawn delays lie 4294967294 apart, wider than an int can hold, and the
    // astronaut's are given larger first. Drawing a delay must overflow for neither. The
    // asteroid's damage is negative and its points are at the top, for the sums below.
    LoadSSD("asteroiddata01 \"5 10 100 200 1 3 -2147483647 2147483647 10 -2147483647 2147483647\"\n"
            "astronautdata01 \"5 8 0 1 2147483647 -2147483647 5 500 -2147483647\"\n"
            "powerupdata01 \"4 8 0 1 2147483647 2147483647\"\n");
    Begin(game);
    // Spawn times: the clock plus a delay drawn between the far ends of the range.
    EXPECT_EQ(game->State().nextPowerupSpawnTime, TOP);
    EXPECT_EQ(game->State().nextAstronautSpawnTime, TOP);

    // Points at the top of the range stop the score there.
    game->MutableState().score = 1;
    // Health of 10 falls to one shot, and the score of 1 plus 2147483647 would not fit an int.
    auto* asteroid = Put<SSDAsteroid>(SSD_ENTITY_ASTEROID, game, zkVec3(0.0f, 0.0f, 500.0f), 60.0f);
    asteroid->health = 10;
    gui.SetCursor(319.5f, 239.5f);
    Step(game, 0);
    Click(game, K_MOUSE1);
    EXPECT_EQ(game->State().score, TOP);
    EXPECT_STREQ(State("player_score"), "2147483647");
    // The penalty at the bottom of the range, twice, stops the score at the bottom.
    game->MutableState().score = -2;
    // The first penalty already passes the bottom, as -2 - 2147483647 = -2147483649; the second
    // starts from there and must stay. Each round needs its own step so that the new astronaut
    // becomes the target.
    for (int i = 0; i < 2; i++) {
        auto* astronaut = Put<SSDAstronaut>(SSD_ENTITY_ASTRONAUT, game, zkVec3(0.0f, 0.0f, 500.0f), 60.0f);
        astronaut->health = 5;
        Step(game, 0);
        Click(game, K_MOUSE1);
    }
    EXPECT_EQ(game->State().score, std::numeric_limits<int>::min());
    // Damage at the bottom of the range heals the player up to the top.
    gui.SetCursor(0.0f, 0.0f);
    // Subtracting a damage of -2147483647 adds it, so with health above 0 the result passes the
    // top of the range.
    Put<SSDAsteroid>(SSD_ENTITY_ASTEROID, game, zkVec3(0.0f, 0.0f, 80.0f), 30.0f);
    Step(game, 0);
    EXPECT_EQ(game->State().health, TOP);
    EXPECT_TRUE(game->State().gameRunning);
    // The pod's limit of 100 holds for health already above it as well, bringing it down.
    OpenPod(SSD_POWERUP_HEALTH)->position.z = 50.0f;
    Step(game, 0);
    EXPECT_EQ(game->State().health, 100);

    // A weapon of negative damage heals its target up to the top of the range.
    SSD_ResetProgramState();
    LoadSSD("weapondata01 \"1000 -2147483647 16\"\n");
    Begin(game);
    asteroid = Put<SSDAsteroid>(SSD_ENTITY_ASTEROID, game, zkVec3(0.0f, 0.0f, 500.0f), 60.0f);
    asteroid->health = 10;
    gui.SetCursor(319.5f, 239.5f);
    Step(game, 0);
    // The first shot takes health from 10 to the top and the second must leave it there.
    Click(game, K_MOUSE1);
    Click(game, K_MOUSE1);
    EXPECT_EQ(asteroid->health, TOP);
}

// The game clock comes from the save as it is; near the top of the int
// range it stops there, and the times the game reckons from it with it.
TEST_F(SSDWindowTest, ASavedClockNearTheTopOfTheIntRangeStopsThereWithTheTimesReckonedFromIt) {
    constexpr int TOP = std::numeric_limits<int>::max();
    Begin(game);
    // The clock, then the four window variables: driven, false.
    const auto clockFields = [](int clock) {
        // The length is passed because the text contains zero bytes; without it the string would
        // end after the first pair.
        return RecordBytes<int32_t>(clock) + std::string("\1\0\1\0\1\0\1\0", 8);
    };
    // The flags after the clock help make the pattern unique, since ReplaceOnce gives an empty
    // string unless it finds exactly one match. From TOP - 20, one step leads to TOP - 4 and the
    // next would go past the top.
    const std::string changed = ReplaceOnce(Save(game), clockFields(game->GameClock()), clockFields(TOP - 20));
    ASSERT_FALSE(changed.empty());
    // The saved entities return to their own pool slots, so the slots still held by the first
    // window must be free before the restore.
    SSD_ResetProgramState();
    Restore(fresh, changed);
    ASSERT_FALSE(fresh->SaveReadFailed());

    auto* asteroid = Put<SSDAsteroid>(SSD_ENTITY_ASTEROID, fresh, zkVec3(0.0f, 0.0f, 500.0f), 60.0f);
    asteroid->health = 15;
    auto* pod = Put<SSDPowerup>(SSD_ENTITY_POWERUP, fresh, zkVec3(0.0f, 0.0f, 50.0f), 60.0f);
    pod->kind = SSD_POWERUP_SUPER_BLASTER;
    pod->state = SSDPowerup::OPEN;
    gui.SetCursor(319.5f, 239.5f);
    // The first step lets the pod arrive and start the super blaster, whose end lies 10000 past
    // the clock and therefore stops at TOP. The second step takes the clock there.
    Step(fresh, 0);
    Step(fresh, 0);
    EXPECT_EQ(fresh->GameClock(), TOP);
    EXPECT_EQ(fresh->SuperBlasterEnd(), TOP);
    Click(fresh, K_MOUSE1);
    // Times a save may hold for the entities: the bottom of the range.
    asteroid->lastUpdate = std::numeric_limits<int>::min();
    SSDExplosion* explosion = nullptr;
    for (int i = 0; i < fresh->Entities().Num(); i++) {
        if (fresh->Entities()[i]->type == SSD_ENTITY_EXPLOSION) {
            explosion = static_cast<SSDExplosion*>(fresh->Entities()[i]);
        }
    }
    ASSERT_NE(explosion, nullptr);
    explosion->beginTime = std::numeric_limits<int>::min();
    Step(fresh, 0);
    // From the bottom of the range to the top is 4294967295 milliseconds, which must be cut to
    // what an int holds.
    EXPECT_EQ(asteroid->elapsed, TOP);
    // The explosion first takes the clock, then grows.
    Step(fresh, 0);
    EXPECT_EQ(fresh->GameClock(), TOP);
    EXPECT_EQ(asteroid->health, -35);  // the super blaster does 50
    EXPECT_TRUE(fresh->State().gameRunning);
}

TEST_F(SSDWindowTest, FullPoolsMakeNothingWhileTheSpawnTimerMovesOn) {
    NewDesktop();
    // Without spawn data the delays are zero, so each step tries to spawn again. That fills both
    // pools quickly and then keeps asking for slots that are not there.
    ASSERT_TRUE(Load("windowDef Desktop { gameSSDDef z { levelcount 1 weaponCount 1 } }"));
    auto* z = dynamic_cast<zkGameSSDWindow*>(Win("z"));
    ASSERT_NE(z, nullptr);
    Begin(z);
    for (int i = 0; i < 70; i++) {
        Step(z, 0);
    }
    int asteroids = 0;
    int astronauts = 0;
    for (int i = 0; i < z->Entities().Num(); i++) {
        asteroids += z->Entities()[i]->type == SSD_ENTITY_ASTEROID ? 1 : 0;
        astronauts += z->Entities()[i]->type == SSD_ENTITY_ASTRONAUT ? 1 : 0;
    }
    EXPECT_EQ(asteroids, SSD_ASTEROID_POOL);
    EXPECT_EQ(astronauts, SSD_ASTRONAUT_POOL);
    const int before = z->Entities().Num();
    Step(z, 0);
    EXPECT_EQ(z->Entities().Num(), before);
    // Even when nothing could be made, the next spawn time moves to the current clock plus the
    // zero delay, so the timer does not fall behind.
    EXPECT_EQ(z->State().nextAsteroidSpawnTime, z->GameClock());
    EXPECT_EQ(z->State().nextAstronautSpawnTime, z->GameClock());
}

TEST_F(SSDWindowTest, DrawShowsTheFarthestFirstAndTheCrosshairLastOnlyWhileRunning) {
    const zkMaterial* crosshair = Mat("game/SSD/crosshair_standard");
    gui.SetCursor(100.0f, 120.0f);
    render.quads.clear();
    Step(game, 0);
    EXPECT_TRUE(QuadsOf(crosshair).empty());
    Begin(game);
    // The nearer asteroid is listed first, so plain list order would draw it first too and fail
    // the comparison below.
    auto* near = Put<SSDAsteroid>(SSD_ENTITY_ASTEROID, game, zkVec3(0.0f, 0.0f, 200.0f), 30.0f);
    auto* far = Put<SSDAsteroid>(SSD_ENTITY_ASTEROID, game, zkVec3(0.0f, 0.0f, 1000.0f), 30.0f);
    // Separate materials let each asteroid's quad be recognised among those recorded.
    near->SetMaterial("game/SSD/fball");
    far->SetMaterial("game/SSD/teleport");
    render.quads.clear();
    Step(game, 0);
    auto indexOf = [&](const zkMaterial* material) {
        for (size_t i = 0; i < render.quads.size(); i++) {
            if (render.quads[i].material == material) {
                return static_cast<int>(i);
            }
        }
        return -1;
    };
    const int farAt = indexOf(Mat("game/SSD/teleport"));
    const int nearAt = indexOf(Mat("game/SSD/fball"));
    const int crosshairAt = indexOf(crosshair);
    // Checking this index is enough: a missing near quad gives -1, which fails the next
    // comparison.
    ASSERT_GE(farAt, 0);
    EXPECT_LT(farAt, nearAt);
    EXPECT_EQ(crosshairAt, static_cast<int>(render.quads.size()) - 1);
    const recordedQuad_t& quad = render.quads[crosshairAt];
    // The crosshair is 64 units wide and centred on the cursor, so its left edge is at 68 and its
    // top at 88.
    EXPECT_FLOAT_EQ(quad.X(0), 100.0f - 32.0f);
    EXPECT_FLOAT_EQ(quad.Y(0), 120.0f - 32.0f);
    EXPECT_FLOAT_EQ(quad.Width(), 64.0f);
    // A 100-unit asteroid at z0 + 200 away shows at a little over half its size.
    const recordedQuad_t& nearQuad = render.quads[nearAt];
    // The scale is 320 / (320 + 200), giving a width of about 61.54 and a left edge about 288.73
    // with the asteroid centred on 319.5.
    EXPECT_NEAR(nearQuad.Width(), 100.0f * 320.0f / 520.0f, 0.01f);
    EXPECT_NEAR(nearQuad.X(0), 319.5f - 50.0f * 320.0f / 520.0f, 0.01f);
}

TEST_F(SSDWindowTest, ResetGameClearsEverythingAndReleasesTheEntities) {
    Begin(game);
    Step(game, 0);
    ASSERT_GT(game->Entities().Num(), 0);
    // The pointer stays usable after the reset because a released entity goes back to its pool and
    // is not deleted.
    SSDEntity* first = game->Entities()[0];
    game->MutableState().score = 77;
    Set(game, "resetGame");
    Step(game, 0);
    EXPECT_EQ(game->Entities().Num(), 0);
    EXPECT_FALSE(first->inUse);
    EXPECT_EQ(game->State().score, 0);
    EXPECT_EQ(game->State().health, 100);
    EXPECT_FALSE(game->State().gameRunning);
    EXPECT_STREQ(State("player_score"), "0");
}

// Sound channels are left out: the window's channel counter is not part of
// its save record.
std::string SSDTrace(zkGameSSDWindow* window, RecordingSoundWorld& sounds, RecordingDesktop* desktop) {
    std::string trace;
    for (int i = 0; i < window->Entities().Num(); i++) {
        const SSDEntity* e = window->Entities()[i];
        // Type and slot are part of the trace, so a restored game must also pick the same pool
        // slots. The %g format keeps six significant digits; smaller differences go unnoticed.
        trace += FormatTemp(" %d:%d:%g,%g,%g,%g,%g,%s", e->type, e->slot, e->position.x, e->position.y, e->position.z,
                            e->size.x, e->rotation, e->text.c_str());
    }
    const ssdGameState_t& s = window->State();
    trace += FormatTemp(" |%d %d %d %d %d %d %d", s.score, s.health, s.shotCount, s.hitCount, s.astronautsRescued,
                        s.nextAsteroidSpawnTime, s.gameRunning ? 1 : 0);
    for (const auto& sound : sounds.played) {
        trace += " " + sound.first;
    }
    for (const std::string& event : desktop->events) {
        trace += " !" + event;
    }
    return trace;
}

TEST_F(SSDWindowTest, GameSavedMidPlayGoesOnIdenticallyInAFreshWindow) {
    // Short spawn delays, 100 to 300 milliseconds for asteroids, keep entities coming and going,
    // so both the save and the steps after it cover many of them.
    LoadSSD("asteroiddata01 \"200 400 50 150 -1 1 100 300 20 20 100\"\n"
            "astronautdata01 \"300 500 0 1 200 600 5 500 -500\"\n"
            "powerupdata01 \"300 600 0 1 300 900\"\n");
    Begin(game);
    for (int i = 0; i < 120; i++) {
        // The multipliers scatter the cursor over the 640 by 480 screen in a pattern that repeats
        // exactly from run to run.
        gui.SetCursor(static_cast<float>((i * 37) % 640), static_cast<float>((i * 53) % 480));
        Step(game, 0);
        if (i % 9 == 0) {
            Click(game, K_MOUSE1);
        }
    }
    const std::string saved = Save(game);
    // Taken right at the save, before the first run draws more random numbers. It is put back by
    // hand for the second run.
    const uint32_t seed = SSD_RandomSeed();
    std::vector<std::string> runs[2];
    zkGameSSDWindow* windows[2] = {game, fresh};
    // The runs follow one another because the windows share the pools: the reset for the fresh
    // window takes the entities away from the first, which must have finished by then.
    for (int w = 0; w < 2; w++) {
        if (w == 1) {
            SSD_ResetProgramState();
            Restore(fresh, saved);
            ASSERT_FALSE(fresh->SaveReadFailed());
            // Set after the reset and the restore, so that the first step draws the numbers the
            // other run drew.
            SSD_SetRandomSeed(seed);
        }
        for (int i = 0; i < 100; i++) {
            // Each trace then holds the sounds and events of its own step and no earlier ones.
            Forget();
            gui.SetCursor(static_cast<float>((i * 41) % 640), static_cast<float>((i * 29) % 480));
            Step(windows[w], 0);
            if (i % 7 == 0) {
                Click(windows[w], K_MOUSE1);
            }
            runs[w].push_back(SSDTrace(windows[w], sounds, recorder));
        }
    }
    EXPECT_EQ(runs[0], runs[1]);
    // Guards against two runs that agree because there was nothing in them to compare.
    EXPECT_GT(runs[0].back().size(), 100u);
}

TEST_F(SSDWindowTest, DamagedSaveIsRefusedAndChangesNothing) {
    Begin(game);
    for (int i = 0; i < 5; i++) {
        Step(game, 0);
    }
    // The shot adds an entity, since the damaged record below needs at least two list entries.
    Click(game, K_MOUSE1);
    const std::string saved = Save(game);
    ASSERT_GE(game->Entities().Num(), 2);
    // The last list entry names the slot of the entry before it: a slot listed twice.
    std::string twice = saved;
    // A list entry is 8 bytes, type then slot, so copying the 8 before the last over the last
    // lists one entity twice.
    twice.replace(twice.size() - 8, 8, saved.substr(saved.size() - 16, 8));
    // Cutting 5 bytes removes the last entry's slot and one byte of its type, so the record ends
    // in the middle of a number.
    const std::string truncated = saved.substr(0, saved.size() - 5);
    SSD_ResetProgramState();
    for (const std::string& bad : {twice, truncated}) {
        Restore(fresh, bad);
        EXPECT_TRUE(fresh->SaveReadFailed());
        EXPECT_EQ(fresh->Entities().Num(), 0);
        EXPECT_FALSE(FindPoolEntity(SSD_ENTITY_ASTEROID, 0)->inUse);
        EXPECT_EQ(fresh->GameClock(), 0);
    }
    // The same window has refused two records by now and must still take the good one.
    Restore(fresh, saved);
    EXPECT_FALSE(fresh->SaveReadFailed());
    EXPECT_EQ(fresh->Entities().Num(), game->Entities().Num());
    EXPECT_EQ(fresh->GameClock(), game->GameClock());
    EXPECT_EQ(Save(fresh).size(), saved.size());
}

// A record or list entry naming no slot of a pool is left out; the rest of
// the save loads. A list entry naming a slot the save left free is refused,
// and so is a record of an entity not in use (the save writes none).
TEST_F(SSDWindowTest, SavedEntitiesNamingNoSlotAreSkipped) {
    Put<SSDAsteroid>(SSD_ENTITY_ASTEROID, game, zkVec3(0.0f, 0.0f, 1000.0f), 30.0f);
    SSDAsteroid* marked = Put<SSDAsteroid>(SSD_ENTITY_ASTEROID, game, zkVec3(0.0f, 0.0f, 2000.0f), 30.0f);
    ASSERT_EQ(marked->slot, 1);
    // A name that occurs nowhere else in the save serves as the landmark for finding this entity's
    // record.
    marked->materialName = "markedRock";
    const std::string saved = Save(game);
    // The pool record reads: slot, type, material name length, material name.
    const size_t name = saved.find("markedRock");
    ASSERT_NE(name, std::string::npos);
    // Slot, type and name length take 4 bytes each.
    const size_t recordSlot = name - 12;
    // After the name: position, size, radius, hit radius, rotation, colour, an
    // empty text, text scale, text colour, three times and three flags.
    const size_t recordInUse = name + std::strlen("markedRock") + 12 + 8 + 12 + 16 + 4 + 4 + 16 + 12 + 3;
    const size_t listType = saved.size() - 8;
    const size_t listSlot = saved.size() - 4;
    // These checks confirm the offsets before bytes are changed there. The low byte comes first,
    // so writing one byte changes the whole number while the values stay below 128.
    ASSERT_EQ(saved[recordSlot], 1);
    ASSERT_EQ(saved[listSlot], 1);
    ASSERT_EQ(saved[recordInUse], 1);
    auto changed = [&](std::initializer_list<std::pair<size_t, char>> bytes) {
        std::string copy = saved;
        for (const auto& [at, value] : bytes) {
            copy[at] = value;
        }
        return copy;
    };
    struct Case {
        const char* what;
        std::string bytes;
        bool loads;
        int listed;
        bool secondSlotInUse;
    };
    // The list and the records are judged apart. A bad list entry alone leaves slot 1 filled but
    // unlisted. Moving both to slot 70 drops the asteroid altogether. Moving the record alone
    // leaves the list naming slot 1, which nothing filled, and the whole save is refused.
    const Case cases[] = {
        {"as saved", saved, true, 2, true},
        {"list entry of a type without a pool", changed({{listType, 9}}), true, 1, true},
        {"list entry outside its pool", changed({{listSlot, 99}}), true, 1, true},
        {"record and list entry outside the pool", changed({{recordSlot, 70}, {listSlot, 70}}), true, 1, false},
        {"list entry naming the slot the save left free", changed({{recordSlot, 70}}), false, 0, false},
        {"record of an entity not in use", changed({{recordInUse, 0}}), false, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SSD_ResetProgramState();
        // The window still lists the entities of the previous case, so the list is emptied before
        // the next restore.
        fresh->ReleaseAllEntities();
        Restore(fresh, c.bytes);
        EXPECT_EQ(fresh->SaveReadFailed(), !c.loads);
        EXPECT_EQ(fresh->Entities().Num(), c.listed);
        // Slot 0 is untouched in every case, so it shows whether a refused save left part of
        // itself behind in the pools.
        EXPECT_EQ(FindPoolEntity(SSD_ENTITY_ASTEROID, 0)->inUse, c.loads);
        EXPECT_EQ(FindPoolEntity(SSD_ENTITY_ASTEROID, 1)->inUse, c.secondSlotInUse);
        if (c.loads) {
            // A restored window must also be playable, even when an entity in the pool has no list
            // entry.
            Step(fresh, 0);
        }
    }
}

}  // namespace
