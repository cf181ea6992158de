// The bear-shoot window read from a definition and stepped by hand: the
// launch, flight and landing of the bear, scoring and levels, the wind, the
// clock, and save records restored into a fresh window or refused.

#include <climits>
#include <cmath>

#include "framework/CVarSystem.h"
#include "tests/ui/minigames/MinigameFixture.h"
#include "ui/minigames/GameBearShootWindow.h"
#include "ui/minigames/MinigameSupport.h"

namespace {

// Seconds of motion in one Step call, whatever GUI time is passed. Repeating Step with the same
// time therefore moves the sprites and the game clock while effects timed in GUI msec stand still,
// and many tests below rely on that.
constexpr float STEP = 0.016f;

// Loads two windows of the same kind into one desktop: game is played, and fresh stays untouched
// until a save is restored into it. Both report to the same sound and event recorders, so Forget
// is called before a step whose own output is to be checked.
class BearShootTest : public MinigameTest {
protected:
    void SetUp() override {
        MinigameTest::SetUp();
        ASSERT_TRUE(Load("windowDef Desktop { rect 0, 0, 640, 480\n"
                         "  gameBearShootDef bs { rect 0, 0, 640, 480 }\n"
                         "  gameBearShootDef fresh { rect 0, 0, 640, 480 }\n"
                         "}\n"));
        game = dynamic_cast<zkGameBearShootWindow*>(Win("bs"));
        fresh = dynamic_cast<zkGameBearShootWindow*>(Win("fresh"));
        ASSERT_NE(game, nullptr);
        ASSERT_NE(fresh, nullptr);
    }
    // The variable must exist, as the looked-up pointer is used at once. The same holds for Get.
    void Set(zkWindow* window, const char* var, bool on) {
        window->LookupWinVar(var, false, nullptr)->Set(on ? "1" : "0");
    }
    bool Get(zkWindow* window, const char* var) {
        return window->LookupWinVar(var, false, nullptr)->AsFloat() != 0.0f;
    }
    // A new game at that GUI time, the turret then aimed.
    void NewGame(int time, float angle, float force) {
        // The first Step starts the game, and the second makes the turret take up the angle and
        // force from the cvars.
        Set(game, "onNewGame", true);
        Step(game, time);
        cvars->SetFloat("bearTurretAngle", angle);
        cvars->SetFloat("bearTurretForce", force);
        Step(game, time);
    }
    // Drops the bear onto the centre of the helicopter's hit box at rest.
    void PlaceBearOnHelicopter() {
        BSEntity* bear = game->Bear();
        const BSEntity* heli = game->Helicopter();
        // 25 and 35 lead from the helicopter's corner to the middle of its hit box, and 12 is half
        // the width of the 24-unit bear. With no velocity, the next Step adds only gravity and
        // wind: 240 * 0.016 * 0.016 is about 0.06 units down, so the bear is still inside when the
        // hit is tested.
        bear->position = zkVec2(heli->position.x + 25.0f - 12.0f, heli->position.y + 35.0f - 12.0f);
        bear->velocity = zkVec2(0.0f, 0.0f);
    }
    // The launch and the first step of flight happen in the same Step, so the bear has already
    // left the muzzle when this returns.
    void Fire(int time) {
        Set(game, "onFire", true);
        Step(game, time);
    }

    zkGameBearShootWindow* game = nullptr;
    zkGameBearShootWindow* fresh = nullptr;
};

TEST_F(BearShootTest, DefinitionBuildsTheSpritesAndTheKeywordsSetTheVariables) {
    ASSERT_TRUE(Load("windowDef Desktop { gameBearShootDef g { onNewGame 1 gamerunning 0 } }"));
    auto* window = dynamic_cast<zkGameBearShootWindow*>(Win("g"));
    ASSERT_NE(window, nullptr);
    // Variable names are found whatever their case.
    EXPECT_TRUE(Get(window, "ONNEWGAME"));
    EXPECT_FALSE(Get(window, "gamerunning"));
    ASSERT_EQ(window->SpriteCount(), 7);
    EXPECT_STREQ(window->Sprite(0)->materialName.c_str(), "game/bearshoot/turret");
    EXPECT_EQ(window->Turret(), window->Sprite(0));
    EXPECT_FALSE(window->Bear()->visible);
    EXPECT_EQ(window->Helicopter()->position.x, 550.0f);
    EXPECT_EQ(window->Goal()->position.y, 164.0f);
    EXPECT_STREQ(window->ReservedText34(), "");
}

TEST_F(BearShootTest, LaunchStartsTheBearAtTheMuzzleWithTheTurretsForce) {
    struct launch_t {
        float angle;
        float force;
        zkVec2 position;
        zkVec2 velocity;
    };
    // The rows follow from the direction (c + 0.18 * (1 - c), -sin a), where c is cos a. The
    // muzzle is (80, 334) plus 96 times that direction, and the velocity is the force times it. At
    // 45 degrees the x part is 0.7071 + 0.0527 = 0.7598, which gives x 80 + 72.94 = 152.94 and,
    // with force 100, a speed of 75.98. Straight up, the bear still drifts right at 0.18 * 200 =
    // 36.
    const launch_t cases[] = {
        {0.0f, 200.0f, {176.0f, 334.0f}, {200.0f, 0.0f}},
        {90.0f, 200.0f, {97.28f, 238.0f}, {36.0f, -200.0f}},
        {45.0f, 100.0f, {152.943f, 266.118f}, {75.983f, -70.711f}},
    };
    for (const launch_t& c : cases) {
        SCOPED_TRACE(c.angle);
        Forget();
        NewGame(1000, c.angle, c.force);
        EXPECT_EQ(game->Turret()->rotation, c.angle);
        Fire(1000);
        const BSEntity* bear = game->Bear();
        ASSERT_TRUE(bear->visible);
        // Undo the one step of gravity, wind and motion that followed the launch.
        const zkVec2 v0(bear->velocity.x - game->WindForce() * STEP, bear->velocity.y - 240.0f * STEP);
        // The step changes the velocity first and then moves by the new one, so the final velocity
        // is the one to take back. With the opposite order the result would be off by about 0.06
        // in y, more than the tolerance allows.
        const zkVec2 p0 = bear->position - bear->velocity * STEP;
        EXPECT_NEAR(p0.x, c.position.x, 0.02f);
        EXPECT_NEAR(p0.y, c.position.y, 0.02f);
        EXPECT_NEAR(v0.x, c.velocity.x, 0.02f);
        EXPECT_NEAR(v0.y, c.velocity.y, 0.02f);
        EXPECT_TRUE(Raised("DisableFireButton"));
        EXPECT_TRUE(Played("arcade_sargeshoot", -1));
        EXPECT_FALSE(Get(game, "onFire"));
        EXPECT_TRUE(game->GunBlast()->visible);
        EXPECT_TRUE(game->GunBlast()->fadeOut);
    }
}

TEST_F(BearShootTest, BearBouncesLouderThanRestSpeedAndThenStopsSilently) {
    // Without force the bear leaves the muzzle at y 334 and falls 46 units to its landing height
    // of 380. GUI time stays at 1000 throughout, so the bear is still there to be examined once it
    // rests.
    NewGame(1000, 0.0f, 0.0f);
    Fire(1000);
    int bounces = 0;
    bool resting = false;
    for (int i = 0; i < 2000 && !resting; i++) {
        Forget();
        Step(game, 1000);
        const BSEntity* bear = game->Bear();
        const bool bounced = Played("arcade_balloonpop", -1);
        bounces += bounced ? 1 : 0;
        resting = bear->velocity.x == 0.0f && bear->velocity.y == 0.0f;
        EXPECT_FALSE(resting && bounced) << "the stopping landing makes no sound";
    }
    ASSERT_TRUE(resting);
    EXPECT_GE(bounces, 2);
    EXPECT_EQ(game->Bear()->position.y, 380.0f);
    EXPECT_EQ(game->Bear()->rotation, -90.0f);
    // A resting bear must not land again in every step, which would show up as sounds or as a
    // changed height.
    Forget();
    for (int i = 0; i < 10; i++) {
        Step(game, 1000);
    }
    EXPECT_TRUE(sounds.played.empty());
    EXPECT_EQ(game->Bear()->position.y, 380.0f);
}

// A bear that neither hits nor lands shrinks away only once it has flown
// past x 650.
TEST_F(BearShootTest, AMissInTheAirShrinksOnlyPastTheRightEdge) {
    NewGame(1000, 0.0f, 0.0f);
    Fire(1000);
    BSEntity* bear = game->Bear();
    // At 500 units a second the bear moves about 8 a step, so it passes 650 after some seven
    // steps, long before it could fall to 380.
    bear->position = zkVec2(600.0f, 300.0f);
    bear->velocity = zkVec2(500.0f, 0.0f);
    int time = 1000;
    bool passed = false;
    for (int i = 0; i < 20 && !passed; i++) {
        // Read before the Step, so passed tells whether this step begins beyond the edge. That is
        // the step which starts the shrinking, at its own GUI time and therefore still at full
        // width.
        passed = bear->position.x > 650.0f;
        time += 100;
        Step(game, time);
        if (!passed) {
            ASSERT_EQ(bear->width, 24.0f) << "at x " << bear->position.x;
        }
    }
    ASSERT_TRUE(passed);
    EXPECT_EQ(bear->width, 24.0f) << "the shrinking starts at this step's time";
    Step(game, time + 375);
    EXPECT_NEAR(bear->width, 12.0f, 1e-3f) << "half of the 750 msec of a miss";
}

// GUI time never leaves 1000, so the helicopter is not put back between goals. It goes on sinking
// as a wreck, and each further hit on it still counts.
TEST_F(BearShootTest, EveryFifthGoalRaisesTheLevelAndAddsThirtySeconds) {
    NewGame(1000, 0.0f, 200.0f);
    for (int goal = 1; goal <= 5; goal++) {
        Fire(1000);
        PlaceBearOnHelicopter();
        // Taken after the launch, so that exactly one step lies between the two readings. The
        // fifth goal then gives before - 0.016 + 30.
        const float before = game->TimeLeft();
        Forget();
        Step(game, 1000);
        EXPECT_EQ(game->Goals(), goal);
        EXPECT_STREQ(State("player_score"), std::to_string(goal).c_str());
        EXPECT_TRUE(Played("arcade_balloonpop", -1));
        EXPECT_FALSE(game->Bear()->visible);
        EXPECT_EQ(game->Helicopter()->velocity.y, 230.0f);
        EXPECT_STREQ(game->Helicopter()->materialName.c_str(), "game/bearshoot/helicopter_broken");
        const bool levelUp = goal == 5;
        EXPECT_EQ(game->Level(), levelUp ? 2 : 1);
        EXPECT_EQ(Played("arcade_levelcomplete1", 3), levelUp);
        EXPECT_NEAR(game->TimeLeft(), before - STEP + (levelUp ? 30.0f : 0.0f), 1e-3f);
    }
    EXPECT_STREQ(State("current_level"), "2");
}

TEST_F(BearShootTest, HitTargetSinksThenReturnsFadingInAfterTheShrink) {
    NewGame(1000, 0.0f, 200.0f);
    Fire(1000);
    PlaceBearOnHelicopter();
    Step(game, 1000);
    Forget();
    // The sinking goes by steps: 230 * 0.016 = 3.68 units each, while the fixed GUI time keeps the
    // bear's shrinking from ending.
    for (int i = 0; i < 500 && game->Helicopter()->visible; i++) {
        Step(game, 1000);
    }
    EXPECT_TRUE(Played("arcade_beargroan", 1));
    EXPECT_STREQ(game->Goal()->materialName.c_str(), "game/bearshoot/goal_dead");
    EXPECT_GT(game->Helicopter()->position.y, 264.0f);
    // 2001 msec after the hit, when the shrinking is over and the next round is set up.
    Step(game, 3001);
    EXPECT_TRUE(Raised("EnableFireButton"));
    EXPECT_TRUE(game->Helicopter()->visible);
    EXPECT_EQ(game->Helicopter()->position.x, 550.0f);
    EXPECT_TRUE(game->Goal()->fadeIn);
    // The goal starts transparent and gains STEP in each step, so a full fade takes about a
    // second.
    EXPECT_NEAR(game->Goal()->colour.w, STEP, 1e-6f);
}

TEST_F(BearShootTest, FromLevelTwoTheReturningTargetBobsBetweenItsHeights) {
    NewGame(1000, 0.0f, 200.0f);
    // Five goals are the shortest way to level 2, where the returning target starts to move.
    for (int goal = 1; goal <= 5; goal++) {
        Fire(1000);
        PlaceBearOnHelicopter();
        Step(game, 1000);
    }
    ASSERT_EQ(game->Level(), 2);
    Step(game, 3001);
    const BSEntity* heli = game->Helicopter();
    ASSERT_TRUE(heli->visible);
    EXPECT_EQ(heli->velocity.y, 30.0f);
    EXPECT_EQ(game->Goal()->velocity.y, 30.0f);
    int time = 3001;
    // At 30 units a second a step covers 0.48, so even the whole way between 30 and 240 takes
    // about 438 steps. 1000 is a bound against hanging, not an expected count.
    for (int i = 0; i < 1000 && heli->velocity.y > 0.0f; i++) {
        Step(game, time += 16);
    }
    EXPECT_EQ(heli->velocity.y, -30.0f);
    // The target turns once it has passed a limit, so it lies slightly beyond 240 here and may lie
    // slightly below 30 at the other end.
    EXPECT_GT(heli->position.y, 240.0f);
    for (int i = 0; i < 1000 && heli->velocity.y < 0.0f; i++) {
        Step(game, time += 16);
    }
    EXPECT_EQ(heli->velocity.y, 30.0f);
    EXPECT_LT(heli->position.y, 31.0f);
    // Helicopter and goal are separate sprites with velocities of their own, so both have to turn
    // in the same step or they would drift apart.
    EXPECT_NEAR(game->Goal()->position.y - heli->position.y, 64.0f, 1e-3f);
}

TEST_F(BearShootTest, WindIsNeverWeakAndItsSpriteIsAsWideAsItsForce) {
    NewGame(1000, 0.0f, 200.0f);
    for (int k = 1; k <= 300; k++) {
        // The samples are 12 seconds of GUI time apart, to let the wind change between them. The
        // game clock loses only 0.016 for each, 4.8 seconds over all 300, so the game does not end
        // during the loop.
        const int time = 1000 + k * 12000;
        Step(game, time);
        const float force = game->WindForce();
        const BSEntity* wind = game->Wind();
        SCOPED_TRACE(time);
        EXPECT_GE(std::fabs(force), 25.0f);
        EXPECT_LE(std::fabs(force), 100.0f);
        EXPECT_NEAR(wind->width, std::fabs(force), 1.0f);
        EXPECT_EQ(wind->height, 40.0f);
        // Wind to the left ends at x 501 and grows leftwards: a width of 60 puts the sprite at
        // 441. Wind to the right starts at 500.
        EXPECT_EQ(wind->position.x, force < 0.0f ? 501.0f - wind->width : 500.0f);
        EXPECT_EQ(wind->rotation, force < 0.0f ? 180.0f : 0.0f);
    }
}

TEST_F(BearShootTest, ClockRunsOutOnceAndContinueGivesAnotherMinute) {
    NewGame(1000, 0.0f, 200.0f);
    // 4000 steps are 64 seconds of game clock although GUI time does not move. The steps after the
    // end show that the clock stays at 0 and that the event is not raised again.
    for (int i = 0; i < 4000; i++) {
        Step(game, 1000);
    }
    EXPECT_TRUE(game->IsGameOver());
    EXPECT_EQ(game->TimeLeft(), 0.0f);
    EXPECT_STREQ(State("time_remaining"), "0.0");
    int gameOvers = 0;
    for (const std::string& event : Events()) {
        gameOvers += event == "GameOver" ? 1 : 0;
    }
    EXPECT_EQ(gameOvers, 1);
    Set(game, "onContinue", true);
    Step(game, 1000);
    EXPECT_FALSE(game->IsGameOver());
    // The step that handles onContinue sets the clock to 60 and already takes its own 0.016 off.
    EXPECT_NEAR(game->TimeLeft(), 60.0f - STEP, 1e-4f);
    EXPECT_FALSE(Get(game, "onContinue"));
}

// Everything a step shows to the outside, for comparing two runs.
std::string Trace(zkGameBearShootWindow* window, RecordingSoundWorld& sounds,
                  RecordingDesktop* desktop, const char* timeText) {
    // The time text comes from desktop state that both windows write, so it has to be read
    // straight after the step of the window being traced.
    std::string trace = timeText;
    for (int i = 0; i < window->SpriteCount(); i++) {
        const BSEntity* s = window->Sprite(i);
        trace += FormatTemp(" %g,%g,%g,%g,%g,%d,%s", s->position.x, s->position.y, s->width, s->colour.w,
                            s->rotation, s->visible ? 1 : 0, s->materialName.c_str());
    }
    for (const auto& sound : sounds.played) {
        trace += " " + sound.first + FormatTemp("/%d", sound.second);
    }
    for (const std::string& event : desktop->events) {
        trace += " !" + event;
    }
    return trace;
}

TEST_F(BearShootTest, GameSavedMidFlightPlaysOnIdenticallyInAFreshWindow) {
    NewGame(1000, 30.0f, 260.0f);
    Fire(1016);
    for (int i = 0; i < 20; i++) {
        Step(game, 1032 + i * 16);
    }
    // Saved before either run, so both start from the same moment.
    const std::string saved = Save(game);
    std::vector<std::string> first;
    std::vector<std::string> second;
    // The windows run one after the other at the same GUI times. Forget before each step keeps the
    // shared recorders from mixing their output.
    for (zkGameBearShootWindow* window : {game, fresh}) {
        if (window == fresh) {
            Restore(fresh, saved);
            ASSERT_FALSE(fresh->SaveReadFailed());
        }
        std::vector<std::string>& out = window == game ? first : second;
        for (int i = 0; i < 100; i++) {
            Forget();
            Step(window, 2000 + i * 40);
            out.push_back(Trace(window, sounds, recorder, State("time_remaining")));
        }
    }
    EXPECT_EQ(first, second);
    // Catches state that the traces do not show, such as anything that would matter only in later
    // steps.
    EXPECT_EQ(Save(game), Save(fresh));
}

TEST_F(BearShootTest, DamagedSaveIsRefusedAndLeavesTheGameAsItWas) {
    NewGame(1000, 10.0f, 200.0f);
    const std::string saved = Save(game);
    // The last int names the gun blast sprite.
    std::string badIndex = saved;
    // Seven sprites have the indexes 0 to 6, so 7 is the first one past the end. The variant with
    // all bits set reads as -1 and must be refused as well.
    badIndex[badIndex.size() - 4] = 7;
    std::string missing = saved;
    missing.replace(missing.size() - 4, 4, "\xff\xff\xff\xff");
    // The sprite count, far beyond the bytes left.
    const std::string truncated = saved.substr(0, saved.size() - 30);
    for (const std::string& bad : {badIndex, missing, truncated}) {
        Restore(fresh, bad);
        EXPECT_TRUE(fresh->SaveReadFailed());
        // A refused save must leave a complete window, with its sprites and the pointers to them
        // intact, so that the next Step can run.
        EXPECT_EQ(fresh->SpriteCount(), 7);
        EXPECT_EQ(fresh->Bear(), fresh->Sprite(2));
        Step(fresh, 1000);
    }
    Restore(fresh, saved);
    // The failure flag describes the latest restore, so a good save clears what the three bad ones
    // set.
    EXPECT_FALSE(fresh->SaveReadFailed());
}

// The saved level sets the target's speed (30 a level): a level near the
// largest int would overflow it, one below 1 means nothing. Such a save is
// refused; the largest level accepted plays on (its target moving).
TEST_F(BearShootTest, ASavedLevelOutOfRangeIsRefused) {
    NewGame(1000, 10.0f, 200.0f);
    const std::string saved = Save(game);
    // Rebuilds the neighbouring fields of the record: time left, the game-over flag, level and
    // goals. The level alone would be too short a pattern to find reliably among the other bytes.
    // The game must not be stepped after Save, or the time left would no longer match.
    const auto levelFields = [&](int level) {
        return RecordBytes(game->TimeLeft()) + std::string(1, game->IsGameOver() ? 1 : 0) +
               RecordBytes<int32_t>(level) + RecordBytes<int32_t>(game->Goals());
    };
    const struct {
        int level;
        bool restores;
    } cases[] = {{-1, false}, {0, false}, {INT_MAX, false}, {MINIGAME_MAX_SAVED_LEVEL + 1, false},
                 {MINIGAME_MAX_SAVED_LEVEL, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        const std::string changed = ReplaceOnce(saved, levelFields(game->Level()), levelFields(c.level));
        // An empty result means that the pattern was not replaced, and the cases below would then
        // test the unchanged save.
        ASSERT_FALSE(changed.empty());
        Restore(fresh, changed);
        EXPECT_EQ(fresh->SaveReadFailed(), !c.restores);
        // Steps after a refused save too, since the window has to stay playable at its own level
        // 1.
        for (int i = 1; i <= 3; i++) {
            Step(fresh, 1000 + i * 16);
        }
        EXPECT_EQ(fresh->Level(), c.restores ? c.level : 1);
    }
}

// Goals and the shrink start come from the save as they are; the goal count
// at the top of the int range stays there, and a shrink that started at the
// bottom of the range is over at once.
TEST_F(BearShootTest, SavedCountsAndTimesAtTheEndsOfTheIntRangePlayOn) {
    NewGame(1000, 10.0f, 200.0f);
    const std::string saved = Save(game);
    // The fields between the goal count and the shrink flag are written just as the new game saved
    // them, because the whole run of bytes has to match for the replacement to happen.
    const auto scoreFields = [&](int goals, bool shrinking, int shrinkStart) {
        return RecordBytes<int32_t>(game->Level()) + RecordBytes<int32_t>(goals) + std::string(2, '\0') +
               RecordBytes(1.0f) + std::string(1, shrinking ? 1 : 0) + RecordBytes<int32_t>(shrinkStart);
    };
    // With a start of INT_MIN and a GUI time of 1000 the elapsed time is 2147484648 msec, one that
    // does not fit in an int. Wrapped to a negative number, it would keep the shrinking from ever
    // ending.
    const std::string changed = ReplaceOnce(saved, scoreFields(0, false, 0), scoreFields(INT_MAX, true, INT_MIN));
    ASSERT_FALSE(changed.empty());
    Restore(fresh, changed);
    ASSERT_FALSE(fresh->SaveReadFailed());
    Forget();
    Step(fresh, 1000);
    // The button comes back in the first step, so the shrinking counted as finished.
    EXPECT_TRUE(Raised("EnableFireButton"));

    Set(fresh, "onFire", true);
    Step(fresh, 2000);
    BSEntity* bear = fresh->Bear();
    const BSEntity* heli = fresh->Helicopter();
    // The same placement as in PlaceBearOnHelicopter, which works on game and not on fresh.
    bear->position = zkVec2(heli->position.x + 25.0f - 12.0f, heli->position.y + 35.0f - 12.0f);
    bear->velocity = zkVec2(0.0f, 0.0f);
    Step(fresh, 2000);
    // One more goal must not wrap the count to a negative number.
    EXPECT_EQ(fresh->Goals(), INT_MAX);
    EXPECT_STREQ(State("player_score"), "2147483647");
}

}  // namespace
