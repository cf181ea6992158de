// The death walk on the monsters map, in the engine with the real game
// module: a killed player leaves his body behind, wakes in the map's death
// world, where the death portal shows the place of death from over his body,
// is hunted by its wraiths, gathers power and comes back with health where he
// died, or, dying in a safe resurrection volume or killed by a safe death
// volume, at its target, safe there for a moment while his return's burst
// hurts the monster beside him; in the death world his hand holds the spirit weapon
// his definition names, and back he holds his gun again. A walk saved in the
// death world and loaded goes on to the same end. A
// walk that ends in the death world's abyss is the final death, and so is
// any death on a map without a death world: both end the map for the restart
// menu. Limits are game frames at the fixed tic.

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "framework/input/UsercmdGen.h"
#include "game/GameLocal.h"
#include "tests/engine/process/EngineProcess.h"
#include "tests/game/process/DataSetValues.h"
#include "tests/game/process/DemoEngine.h"
#include "tests/game/process/ProcessOutput.h"

namespace {

using processoutput::After;
using processoutput::Between;
using processoutput::HealthAfter;
using processoutput::OriginAfter;
using processoutput::Place;
using processoutput::Tail;
using processoutput::WeaponAfter;

// The monsters map's death world, inside its walls, and its abyss at the east end.
constexpr float DEATH_WORLD_WEST = 1600.0f;
constexpr float DEATH_WORLD_EAST = 2624.0f;
constexpr float DEATH_WORLD_NORTH = 1024.0f;
const char* const INTO_THE_ABYSS = "setviewpos 2560 512 70 0";
// Frames from the death into the death world: the white-out waits 1.5 s and steps twenty times (94 + 40 frames).
constexpr int INTO_THE_WORLD_FRAMES = 200;
// Frames from there to the first wraith, 5 s for the first walk of a game, and a little more to see it come.
constexpr int FIRST_WRAITH_FRAMES = 360;
// Frames from the first wraith to the player's return: power ticks of 50 a second from 2 s after the first
// wraith up to 1000 (20 s), and the resurrection's white-out, with room to spare.
constexpr int BACK_FRAMES = 1800;
// The player definition's spirit weapon, which his hand holds in the death world, and the gun he starts with.
int SpiritWeapon() { return datasetvalues::DefInt("player.def", zkGameLocal::PLAYER_CLASS, "spirit_weapon"); }
int StartingGun() { return datasetvalues::DefInt("player.def", zkGameLocal::PLAYER_CLASS, "current_weapon"); }
// Frames a final death takes to end the map: the dead player's longest wait for the restart (7 s).
constexpr int RESTART_FRAMES = 600;
// What the session's shutdown of the map prints, as it does for a dead player's restart menu.
const char* const MAP_SHUTDOWN = "Game Map Shutdown";

EngineRun RunOn(const char* map, const std::string& file, const std::string& commands) {
    DemoEngine demo;
    demo.engine.LeaveOutLoadingPauses();
    demo.engine.WriteFile("base/" + file, commands);
    return demo.engine.Run({"+set", "com_fixedTic", "1", "+set", "g_monsters", "1", "+devmap", map, "+exec", file},
                           300);
}

std::string Wait(int frames) { return "wait " + std::to_string(frames) + "\n"; }

bool InTheDeathWorld(const Place& place) {
    return place.x > DEATH_WORLD_WEST && place.x < DEATH_WORLD_EAST && place.y > 0.0f &&
           place.y < DEATH_WORLD_NORTH;
}

// Where the player dies, and where he comes back: where he fell, or, on the monsters map's passage exit, in its safe
// resurrection volume, at the volume's target south of it, or, walking into the safe death volume along the main
// room's west wall, which kills him, at that volume's target south of it, clear of the monsters that the burst of
// his return would wake.
struct deathPlace_t {
    const char* name;
    const char* placeOfDeath;  // a command putting him there, or empty: the player start
    bool placeKills;           // the place kills him; elsewhere the test does
    std::optional<Place> safeSpot;
};

// The targets of the safe resurrection volume on the passage exit and of the safe death volume by the west wall.
constexpr Place PASSAGE_EXIT_SAFE_SPOT = {1280.0f, 1088.0f, 1.0f};
constexpr Place WEST_WALL_SAFE_SPOT = {96.0f, 176.0f, 1.0f};
// The death walk's marker over the place of death, from which the death portal shows it.
constexpr float DEATH_LOCATION_HEIGHT = 64.0f;

class GameProcessDeathWalk : public testing::TestWithParam<deathPlace_t> {};

TEST_P(GameProcessDeathWalk, AKilledPlayerWalksTheDeathWorldAndComesBackWithHealth) {
    const deathPlace_t& c = GetParam();
    // The map's monsters leave him alone: what they do to a living player is not the death walk's.
    const std::string commands = "notarget\n" + Wait(30) + c.placeOfDeath + Wait(10) +
                                 "echo alive\nentityState player1\n" + (c.placeKills ? "" : "kill\n") +
                                 Wait(10) +
                                 "echo fallen\nentityState player1\nentityState wqDeathProxy_*\n" +
                                 Wait(INTO_THE_WORLD_FRAMES) +
                                 "echo woke\nentityState player1\nentityState wqDeathWalkProxy_*\n" +
                                 "entityState dw_deathLocation\nentityState dw_deathPortal\n" +
                                 Wait(FIRST_WRAITH_FRAMES) + "echo hunted\nentityState wqDeathWraith_*\n" +
                                 Wait(BACK_FRAMES) +
                                 "echo back\nentityState player1\nentityState wqDeathWalkProxy_*\n" +
                                 "echo listed\nentityState dw_deathLocation\nentityState dw_deathPortal\n" +
                                 "echo closed\nquit\n";
    const EngineRun run = RunOn("monsters", "death_walk_test.cfg", commands);
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    const std::string played = After(run.output, "\nalive");
    ASSERT_FALSE(played.empty()) << Tail(run.output);

    Place died;
    ASSERT_TRUE(OriginAfter(played, "\nalive", "player1: ", died)) << Tail(played);
    // He is hidden on his way, and his body stays behind.
    const std::string fallen = Between(played, "\nfallen", "\nwoke");
    EXPECT_NE(fallen.find("player1: wqPlayer origin"), std::string::npos) << fallen;
    EXPECT_NE(fallen.find(" hidden"), std::string::npos) << "the player is not seen on his way: " << fallen;
    // The body lies where he will come back: where he fell, or at the safe volume's target.
    const Place comeBack = c.safeSpot.value_or(died);
    Place body;
    ASSERT_TRUE(OriginAfter(fallen, "", "wqDeathProxy_", body)) << "no body stayed: " << fallen;
    EXPECT_NEAR(body.x, comeBack.x, 48.0f) << fallen;
    EXPECT_NEAR(body.y, comeBack.y, 48.0f) << fallen;
    EXPECT_NE(fallen.find(": wqDeathProxy origin"), std::string::npos) << fallen;

    // He wakes in the death world with at least the death world's health, his body floating over its middle.
    const std::string woke = Between(played, "\nwoke", "\nhunted");
    Place there;
    ASSERT_TRUE(OriginAfter(woke, "", "player1: ", there)) << woke;
    EXPECT_TRUE(InTheDeathWorld(there)) << "not taken to the death world: " << woke;
    EXPECT_GE(HealthAfter(played, "woke"), 50) << woke;
    EXPECT_EQ(woke.substr(0, woke.find('\n', woke.find("player1: "))).find(" hidden"), std::string::npos) << woke;
    Place floating;
    ASSERT_TRUE(OriginAfter(woke, "", "wqDeathWalkProxy_", floating)) << woke;
    EXPECT_TRUE(InTheDeathWorld(floating)) << woke;
    EXPECT_GT(floating.z, 64.0f) << "with no power yet the body floats above its marker: " << woke;
    EXPECT_EQ(WeaponAfter(played, "alive"), StartingGun()) << Between(played, "\nalive", "\nfallen");
    EXPECT_EQ(WeaponAfter(played, "woke"), SpiritWeapon()) << "the hand holds no spirit weapon there: " << woke;
    // Over the place his body lies stands the marker the death portal looks from, and the portal is open onto it.
    Place marker;
    ASSERT_TRUE(OriginAfter(woke, "", "dw_deathLocation: ", marker)) << "no marker over the place of death: " << woke;
    EXPECT_NEAR(marker.x, comeBack.x, 1.0f) << woke;
    EXPECT_NEAR(marker.y, comeBack.y, 1.0f) << woke;
    EXPECT_NEAR(marker.z, comeBack.z + DEATH_LOCATION_HEIGHT, 4.0f) << woke;
    const std::string portal = Between(woke, "dw_deathPortal: ", "\n");
    EXPECT_NE(portal.find("portal open camera dw_deathLocation remote view"), std::string::npos) << woke;
    EXPECT_EQ(portal.find(" hidden"), std::string::npos) << woke;
    // A place that kills him does so before the first listing.
    const std::string before = run.output.substr(0, run.output.find("\nwoke"));
    EXPECT_NE(before.find("monsters: the body stays where the player fell"), std::string::npos) << Tail(before);
    EXPECT_NE(before.find("monsters: the first death walk of the game begins"), std::string::npos) << Tail(before);
    EXPECT_NE(before.find("monsters: the player wakes in the death world"), std::string::npos) << Tail(before);

    // The wraiths come for him.
    const std::string hunted = Between(played, "\nhunted", "\nback");
    EXPECT_NE(hunted.find(": wqDeathWraith origin"), std::string::npos) << hunted;
    EXPECT_NE(hunted.find("enemy player1"), std::string::npos) << hunted;

    // His power full, he is back where he died, with health, and the death world's bodies are gone.
    const std::string back = Between(played, "\nback", "\nlisted");
    EXPECT_NE(played.find("monsters: the death walk succeeded"), std::string::npos) << Tail(played);
    EXPECT_NE(played.find("monsters: the player is back from the death world"), std::string::npos) << Tail(played);
    Place returned;
    ASSERT_TRUE(OriginAfter(back, "", "player1: ", returned)) << back;
    EXPECT_NEAR(returned.x, comeBack.x, 1.0f) << back;
    EXPECT_NEAR(returned.y, comeBack.y, 1.0f) << back;
    EXPECT_GT(HealthAfter(played, "back"), 0) << back;
    EXPECT_EQ(WeaponAfter(played, "back"), StartingGun()) << "back, he holds other than his gun: " << back;
    EXPECT_EQ(back.find(" hidden"), std::string::npos) << back;
    EXPECT_EQ(back.find(": wqDeathWalkProxy origin"), std::string::npos) << back;
    const std::string closed = Between(played, "\nlisted", "\nclosed");
    EXPECT_EQ(closed.find("dw_deathLocation: "), std::string::npos) << "the marker goes with the walk: " << closed;
    const std::string portalBack = Between(closed, "dw_deathPortal: ", "\n");
    EXPECT_FALSE(portalBack.empty()) << closed;
    EXPECT_EQ(portalBack.find("portal open"), std::string::npos) << "the portal closes with the walk: " << closed;
    EXPECT_EQ(played.substr(0, played.find("\nlisted")).find(MAP_SHUTDOWN), std::string::npos)
        << "the map ended before the quit";
    EXPECT_EQ(played.find("WARNING"), std::string::npos) << Tail(played);
}

INSTANTIATE_TEST_SUITE_P(
    GameProcessDeathWalkPlaces, GameProcessDeathWalk,
    testing::Values(deathPlace_t{"whereHeFell", "", false, std::nullopt},
                    deathPlace_t{"onThePassageExitsSafeVolume", "setviewpos 1216 1280 70 0\n", false,
                                 PASSAGE_EXIT_SAFE_SPOT},
                    deathPlace_t{"inTheWestWallsSafeDeathVolume", "setviewpos 40 448 70 0\n", true,
                                 WEST_WALL_SAFE_SPOT}),
    [](const testing::TestParamInfo<deathPlace_t>& info) { return std::string(info.param.name); });

// A final death ends the map for the restart menu: on the monsters map the walk's abyss, on a map without a death
// world any death.
struct finalDeath_t {
    const char* name;
    const char* map;
    std::string commands;
    bool deathWalk;
};

class GameProcessFinalDeath : public testing::TestWithParam<finalDeath_t> {};

TEST_P(GameProcessFinalDeath, EndsTheMapForTheRestartMenu) {
    const finalDeath_t& c = GetParam();
    const EngineRun run = RunOn(c.map, "final_death_test.cfg",
                                Wait(30) + "kill\n" + Wait(INTO_THE_WORLD_FRAMES) + "echo walking\n" +
                                    "entityState player1\n" + c.commands + "echo dying\n" + Wait(RESTART_FRAMES) +
                                    "echo ended\nquit\n");
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    const std::string walking = Between(run.output, "\nwalking", "\ndying");
    ASSERT_FALSE(walking.empty()) << Tail(run.output);
    Place place;
    const bool listed = OriginAfter(walking, "", "player1: ", place);
    EXPECT_EQ(listed && InTheDeathWorld(place), c.deathWalk) << walking;
    const std::string dying = Between(run.output, "\ndying", "\nended");
    EXPECT_NE(dying.find(MAP_SHUTDOWN), std::string::npos) << "the map did not end within " << RESTART_FRAMES
                                                            << " frames:\n" << Tail(run.output);
    EXPECT_EQ(run.output.find("monsters: the player is back from the death world"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    GameProcessFinalDeaths, GameProcessFinalDeath,
    testing::Values(finalDeath_t{"theMonstersDeathWorldsAbyss", "monsters", std::string(INTO_THE_ABYSS) + "\n", true},
                    finalDeath_t{"aDeathOnTheWorldMap", "world", "", false}),
    [](const testing::TestParamInfo<finalDeath_t>& info) { return std::string(info.param.name); });

// With monsters switched off no wraith can be made: the death walk goes on without them and the power still brings
// the player back, instead of asking for a wraith again and again until the game's events overflow.
TEST(GameProcessDeathWalkWithoutMonsters, GoesOnWithoutWraithsAndBringsThePlayerBack) {
    DemoEngine demo;
    demo.engine.LeaveOutLoadingPauses();
    demo.engine.WriteFile("base/death_walk_no_monsters_test.cfg",
                          Wait(30) + "kill\n" + Wait(INTO_THE_WORLD_FRAMES + FIRST_WRAITH_FRAMES) +
                              "echo hunted\nentityState player1\nentityState wqDeathWraith_*\n" + Wait(BACK_FRAMES) +
                              "echo back\nentityState player1\necho listed\nquit\n");
    const EngineRun run = demo.engine.Run({"+set", "com_fixedTic", "1", "+set", "g_monsters", "0", "+devmap",
                                           "monsters", "+exec", "death_walk_no_monsters_test.cfg"},
                                          300);
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    EXPECT_EQ(run.output.find("Event overflow"), std::string::npos) << Tail(run.output);
    const std::string hunted = Between(run.output, "\nhunted", "\nback");
    Place there;
    ASSERT_TRUE(OriginAfter(hunted, "", "player1: ", there)) << Tail(run.output);
    EXPECT_TRUE(InTheDeathWorld(there)) << hunted;
    EXPECT_EQ(hunted.find(": wqDeathWraith origin"), std::string::npos) << hunted;
    EXPECT_NE(run.output.find("monsters: the player is back from the death world"), std::string::npos)
        << Tail(run.output);
    EXPECT_GT(HealthAfter(run.output, "back"), 0) << Between(run.output, "\nback", "\nlisted");
}

// A death walk saved in the death world and loaded goes on there: the power keeps coming, the hand still holds the
// spirit weapon, and the player comes back where he died with his gun.
TEST(GameProcessDeathWalkSaved, ALoadedDeathWalkGoesOnAndBringsThePlayerBack) {
    const std::string commands = "notarget\n" + Wait(30) + "echo alive\nentityState player1\nkill\n" +
                                 Wait(INTO_THE_WORLD_FRAMES + FIRST_WRAITH_FRAMES) +
                                 "saveGame death_walk\nloadGame death_walk\n" + Wait(10) +
                                 "echo restored\nentityState player1\n" + Wait(BACK_FRAMES) +
                                 "echo back\nentityState player1\necho listed\nquit\n";
    const EngineRun run = RunOn("monsters", "death_walk_saved_test.cfg", commands);
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    Place died;
    ASSERT_TRUE(OriginAfter(run.output, "\nalive", "player1: ", died)) << Tail(run.output);
    Place loaded;
    ASSERT_TRUE(OriginAfter(run.output, "\nrestored", "player1: ", loaded)) << Tail(run.output);
    EXPECT_TRUE(InTheDeathWorld(loaded)) << Between(run.output, "\nrestored", "\nback");
    EXPECT_EQ(WeaponAfter(run.output, "restored"), SpiritWeapon()) << Between(run.output, "\nrestored", "\nback");
    const std::string afterLoad = After(run.output, "\nrestored");
    EXPECT_NE(afterLoad.find("monsters: the player is back from the death world"), std::string::npos)
        << Tail(afterLoad);
    Place back;
    ASSERT_TRUE(OriginAfter(run.output, "\nback", "player1: ", back)) << Tail(run.output);
    EXPECT_NEAR(back.x, died.x, 1.0f) << Between(run.output, "\nback", "\nlisted");
    EXPECT_NEAR(back.y, died.y, 1.0f) << Between(run.output, "\nback", "\nlisted");
    EXPECT_GT(HealthAfter(run.output, "back"), 0) << Between(run.output, "\nback", "\nlisted");
    EXPECT_EQ(WeaponAfter(run.output, "back"), StartingGun()) << Between(run.output, "\nback", "\nlisted");
    EXPECT_EQ(After(run.output, "\nalive").find("WARNING"), std::string::npos) << Tail(run.output);
}

// One look at the player coming back from the death world beside a monster: where he is, his health before and
// after a hit of the console's, the game time, and the monster's health, place and whether it hunts him.
struct returnLook_t {
    Place place;
    int healthBefore = -1;
    int healthAfter = -1;
    int gameTime = -1;
    int monsterHealth = -1;
    Place monsterPlace;
    bool monsterHuntsHim = false;
};

int HealthOn(const std::string& text, const std::string& lineStart) {
    textpattern::groups_t health;
    return textpattern::Search(text, "\n" + lineStart + R"re([^\n]* health (-?\d+))re", health) ? std::stoi(health[1])
                                                                                                : -1;
}

std::vector<returnLook_t> ReturnLooks(const std::string& output, const std::string& monster) {
    std::vector<returnLook_t> looks;
    for (size_t at = output.find("\nlook"); at != std::string::npos;) {
        const size_t next = output.find("\nlook", at + 1);
        const std::string one = output.substr(at, next == std::string::npos ? std::string::npos : next - at);
        returnLook_t look;
        textpattern::groups_t time;
        if (OriginAfter(one, "", "player1: ", look.place) &&
            textpattern::Search(one, R"re(at game time (\d+))re", time)) {
            look.healthBefore = HealthOn(one, "player1: ");
            look.healthAfter = HealthOn(After(one, "\nhit"), "player1: ");
            look.gameTime = std::stoi(time[1]);
            look.monsterHealth = HealthOn(one, monster + ": ");
            OriginAfter(one, "", monster + ": ", look.monsterPlace);
            const size_t line = one.find("\n" + monster + ": ");
            look.monsterHuntsHim = line != std::string::npos &&
                                   one.substr(line, one.find('\n', line + 1) - line).find(" enemy player1 ") !=
                                       std::string::npos;
            looks.push_back(look);
        }
        at = next;
    }
    return looks;
}

bool AtThe(const Place& place, const Place& spot) {
    return std::abs(place.x - spot.x) < 1.0f && std::abs(place.y - spot.y) < 1.0f;
}

// Coming back from the death world, the player is safe for a moment: his return's burst hurts a monster that waits
// beside the safe spot and sets it on him, and for three seconds of game time nothing hurts him, neither that
// monster, which comes up to him, nor a hit of the console's; after them a hit hurts him again. Killed by the west
// wall's safe death volume, he comes back at its target south of it, where the test has set a grunt 64 units east
// of the spot while he walks the death world.
TEST(GameProcessDeathWalkReturn, ThePlayerIsSafeForAMomentAndHisBurstHurtsTheMonsterBesideHim) {
    constexpr int IMMUNE_MS = 3000;
    // Looks every four frames from the death world's first wraith to past the return.
    constexpr int LOOK_FRAMES = 4;
    constexpr int LOOKS = (BACK_FRAMES + 400) / LOOK_FRAMES;
    // Game time of a frame at the fixed tic.
    constexpr int FRAME_MS = USERCMD_MSEC;
    // The grunt is at his side when their origins are closer than this: their boxes, 16 units each way, and a gap.
    constexpr float GRUNT_REACH = 40.0f;
    std::string commands = "notarget\n" + Wait(30) + "setviewpos 40 448 70 0\n" + Wait(10 + INTO_THE_WORLD_FRAMES) +
                           "spawn monster_demo_grunt name waiting_grunt origin \"160 176 1\" angle 180\n" + Wait(10) +
                           "echo waiting\nentityState waiting_grunt\n" + Wait(FIRST_WRAITH_FRAMES);
    for (int i = 0; i < LOOKS; ++i) {
        commands += "echo look\nentityState player1\nentityState waiting_grunt\ndamage player1 1\necho hit\n"
                    "entityState player1\n" + Wait(LOOK_FRAMES);
    }
    const EngineRun run = RunOn("monsters", "death_walk_return_test.cfg", commands + "quit\n");
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    const int spawnedHealth = HealthOn(After(run.output, "\nwaiting"), "waiting_grunt: ");
    ASSERT_GT(spawnedHealth, 0) << Tail(run.output);
    const std::vector<returnLook_t> looks = ReturnLooks(run.output, "waiting_grunt");
    size_t back = 0;
    while (back < looks.size() && !AtThe(looks[back].place, WEST_WALL_SAFE_SPOT)) {
        ++back;
    }
    ASSERT_LT(back, looks.size()) << "he did not come back at the safe spot: " << Tail(run.output);
    const returnLook_t& first = looks[back];
    EXPECT_GT(first.healthBefore, 0) << Tail(run.output);
    EXPECT_GE(first.monsterHealth, 0) << Tail(run.output);
    EXPECT_LT(first.monsterHealth, spawnedHealth) << "the return's burst did not reach the grunt beside him";
    EXPECT_TRUE(first.monsterHuntsHim) << "the burst did not set the grunt on him";
    bool reached = false;
    bool hurtAgain = false;
    for (size_t i = back; i < looks.size() && !hurtAgain; ++i) {
        const returnLook_t& look = looks[i];
        const int since = look.gameTime - first.gameTime;
        // The first look may come up to a look's frames after the return.
        if (since < IMMUNE_MS - LOOK_FRAMES * FRAME_MS) {
            EXPECT_EQ(look.healthBefore, first.healthBefore) << "hurt " << since << " ms after the return";
            EXPECT_EQ(look.healthAfter, look.healthBefore) << "hit " << since << " ms after the return";
            reached = reached || std::hypot(look.monsterPlace.x - WEST_WALL_SAFE_SPOT.x,
                                            look.monsterPlace.y - WEST_WALL_SAFE_SPOT.y) < GRUNT_REACH;
        } else if (since > IMMUNE_MS && look.healthBefore > 0) {
            hurtAgain = look.healthAfter < look.healthBefore;
            EXPECT_TRUE(hurtAgain) << "still unharmed " << since << " ms after the return";
        }
    }
    EXPECT_TRUE(reached) << "the grunt never came up to him in the safe moment: " << Tail(run.output);
    EXPECT_TRUE(hurtAgain) << "no look after the safe moment: " << Tail(run.output);
}

// A player killed while pressed against a wall, as a monster at his front would push him, leaves a body whose one box
// starts clear of the wall whichever way he faced: the box turns with him inside his own upright box, so a box wider
// than his box's turned width reached into the wall at a slant and the body began stuck in it, pushed out of it
// frame by frame. His body stays where he fell.
class GameProcessDeathBodyAtAWall : public testing::TestWithParam<const char*> {};

TEST_P(GameProcessDeathBodyAtAWall, StartsClearOfTheWall) {
    const std::string commands = "notarget\nset developer 1\n" + Wait(30) + "setviewpos 16 300 70 " + GetParam() +
                                 "\n" + Wait(10) + "echo pressed\nentityState player1\nkill\n" + Wait(30) +
                                 "echo fallen\nentityState wqDeathProxy_*\necho listed\nquit\n";
    const EngineRun run = RunOn("monsters", "death_body_at_a_wall_test.cfg", commands);
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    Place pressed;
    ASSERT_TRUE(OriginAfter(run.output, "\npressed", "player1: ", pressed)) << Tail(run.output);
    // The west wall's face is at x 0 and the player's box 16 units wide each way.
    ASSERT_NEAR(pressed.x, 16.0f, 0.5f) << "the player does not stand against the wall";
    Place body;
    ASSERT_TRUE(OriginAfter(run.output, "\nfallen", "wqDeathProxy_", body)) << Tail(run.output);
    EXPECT_NEAR(body.x, pressed.x, 0.5f) << "the body was pushed out of the wall";
    const std::string fell = Between(run.output, "\npressed", "\nlisted");
    EXPECT_EQ(fell.find("stuck in"), std::string::npos) << fell;
}

INSTANTIATE_TEST_SUITE_P(GameProcessDeathBodyAtAWalls, GameProcessDeathBodyAtAWall,
                         testing::Values("0", "30", "45"), [](const testing::TestParamInfo<const char*>& info) {
                             return std::string("facing") + info.param;
                         });

}  // namespace
