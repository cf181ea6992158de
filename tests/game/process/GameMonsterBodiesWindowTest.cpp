// The monsters map's grunt killed, as a player sees its body from the side: it
// falls forward and lies on the floor. Seen against the view with the body
// hidden, nothing of it stands higher than its lying body reaches, and the
// band of the picture just over the floor shows it. Its death once turned it
// about its hips alone, and it lay in the air at their height. Pictures are
// waited for, so a slow machine only takes longer.

#include <gtest/gtest.h>

#include <string>

#include "tests/engine/process/RunOutput.h"
#include "tests/game/process/DataSetValues.h"
#include "tests/game/process/GameWindowTest.h"

namespace {

using region_t = DataSetWindowTest::region_t;

const char* const GRUNT = "monster_demo_grunt";
// What stands in the view behind the grunt (north of it, on the map's 160-unit grid) and moves on its own, or stands
// beside it: each would change the picture between the two views.
const char* const BEHIND_THE_GRUNT[] = {"monster_mutilated_human", "monster_death_wraith", "monster_sphere_boss",
                                        "monster_inspector", "actor_demo_walker", "walker_shoulder_lamp",
                                        "func_pod_spawner", "monster_demo_patrol", "monster_demo_centurion",
                                        "chain_demo"};
// 112 units south of the grunt, at eye height, facing north, looking 20 degrees down.
const char* const SOUTH_OF_THE_GRUNT = "setviewpos 192 560 69 90";
constexpr float LOOK_DOWN = 20.0f;
// From there the band of the picture over the body's place from 26 units over the floor up to 50 over its head,
// and the band under it down to the floor, clear of the held gun.
constexpr region_t OVER_THE_BODY = {160, 120, 480, 242};
constexpr region_t BY_THE_FLOOR = {160, 250, 370, 306};
// Frames of 10 tics for the death to play out: 5 game seconds.
constexpr int DEATH_FRAMES = 30;

class GameProcessMonsterBodiesWindow : public GameWindowTest {
protected:
    // The pixels of the region that the dead grunt changes: it shows there.
    static int ShowsTheBody(const xPicture_t& dead, const xPicture_t& hidden, region_t r) {
        return ChangedPixels(dead, hidden, r.x0, r.y0, r.x1, r.y1);
    }
};

TEST_F(GameProcessMonsterBodiesWindow, TheKilledGruntLiesOnTheFloor) {
    // A blow that kills it without bursting it: down to half its burst health.
    const int health = std::stoi(datasetvalues::DefValue("grunt.def", GRUNT, "health"));
    const int burst = std::stoi(datasetvalues::DefValue("grunt.def", GRUNT, "gibhealth"));
    const int blow = health - burst / 2;
    std::string died;
    xPicture_t dead;
    xPicture_t hidden;
    const EngineRun run = PlayTheMap("monsters", 10, {}, [&](unsigned long window) {
        ConsoleCommand(window, "notarget");
        ConsoleCommand(window, "god");
        for (const char* name : BEHIND_THE_GRUNT) {
            ConsoleCommand(window, std::string("remove ") + name);
        }
        // Killed from the player's start, out of the reach of its trigger, it falls the way it faces, east.
        ConsoleCommand(window, "damage " + std::string(GRUNT) + " " + std::to_string(blow));
        died = WaitForLineWithinFrames(window, "the grunt died", DEATH_FRAMES);
        WaitForNewFrames(window, DEATH_FRAMES);
        ConsoleCommand(window, SOUTH_OF_THE_GRUNT);
        ConsoleCommand(window, HoldPitch(LOOK_DOWN));
        dead = StillMapPicture(window);
        ConsoleCommand(window, std::string("hide ") + GRUNT);
        hidden = StillMapPicture(window);
    });
    EXPECT_TRUE(processoutput::EndedCleanly(run));
    ASSERT_NE(died, "") << processoutput::Tail(run.output);
    ASSERT_FALSE(dead.Empty() || hidden.Empty()) << processoutput::Tail(run.output);
    const int overArea = (OVER_THE_BODY.x1 - OVER_THE_BODY.x0) * (OVER_THE_BODY.y1 - OVER_THE_BODY.y0);
    const int byArea = (BY_THE_FLOOR.x1 - BY_THE_FLOOR.x0) * (BY_THE_FLOOR.y1 - BY_THE_FLOOR.y0);
    EXPECT_LT(ShowsTheBody(dead, hidden, OVER_THE_BODY), overArea / 100)
        << "the dead grunt stands or lies over the floor\n" << Keep(dead, "grunt_dead") << "\n"
        << Keep(hidden, "grunt_hidden");
    EXPECT_GT(ShowsTheBody(dead, hidden, BY_THE_FLOOR), byArea / 4)
        << "the dead grunt's body does not lie on the floor\n" << Keep(dead, "grunt_dead") << "\n"
        << Keep(hidden, "grunt_hidden");
}

}  // namespace
