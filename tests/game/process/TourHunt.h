#ifndef TESTS_GAME_PROCESS_TOURHUNT_H
#define TESTS_GAME_PROCESS_TOURHUNT_H

// A player hunting monsters with his bolt gun in a running map: the command
// demo holds the attack down clip after clip, and between two looks the test
// puts him a little way from the monster he hunts, facing it, as a person at
// the keys would step after it and turn to it. The game stands still from a
// look to the next (a test GUI holds it, as a menu does), so each look comes
// the same count of game frames after the last, however fast the machine.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/game/process/DemoEngine.h"
#include "tests/game/process/TourRun.h"

namespace tour {

// A GUI with nothing in it. While it is the session's test GUI the session runs no game tic, as under a menu, and
// catches none up when it goes: the game and the command demo stand still from one look to the next.
extern const char* const HOLD_GUI;
extern const char* const HOLD_GUI_TEXT;
extern const std::string HOLD;
extern const std::string RELEASE;

// Frames from one look to the next.
constexpr int LOOK_FRAMES = 10;

// The input fires the bolt gun straight ahead until it has that many tics: a clip held down, a reload, again.
void FireClipsUntil(Input& input, int tics);

// How far from the monster the player fires from, its middle to his: clear of the widest monster's box along x and
// y, so that their boxes do not touch (a player put where a monster stands kills it).
constexpr float FIRING_DISTANCE = 80.0f;

// The setviewpos command that puts the player that far from the monster on the side of the spot, facing it, his eye
// a little over its origin (and no lower than a standing player's on the floor).
std::string FacingIt(const EntityState& monster, float towardX, float towardY);

// How far above a monster's origin the middle of its box is, where the hunt aims, for a quarry the plan gives no
// height: half the height of the usual monster's box (size 32 32 72, standing on its origin).
constexpr float MIDDLE_ABOVE_THE_ORIGIN = 36.0f;

// What the hunt is after: the monsters in the order they are hunted, the spot (x y) the player stands towards from
// each, the looks it may spend on one before it gives that one up, by name how far above its origin each quarry's
// middle is (MIDDLE_ABOVE_THE_ORIGIN for one not listed), and more health than the bolts can take in one look
// (0: no bound). A quarry with more health than that many looks of its own left could take is given up at once.
struct HuntPlan {
    std::vector<std::string> quarries;
    float towardX = 0.0f;
    float towardY = 0.0f;
    int looksEach = 0;
    std::map<std::string, float> middles;
    int mostHarmEachLook = 0;
};

// The most tics a hunt of the plan plays.
int HuntTics(const HuntPlan& plan);

// What the hunt saw of a monster: its health at the hunt's first look (0 when it was not listed then) and at its
// last look (0 when it was gone by then), whether a look saw it dead or gone or back at more health than the look
// before (risen again), and its health and place look by look.
struct Quarry {
    int firstHealth = 0;
    int lastHealth = 0;
    bool died = false;
    std::string seen;
};

// The hunt: whether every look was answered, each quarry by name, and the looks that found the player weightless
// (none should: the hunt's floors all have gravity), each with his place.
struct Hunted {
    bool answered = false;
    std::map<std::string, Quarry> quarries;
    std::string weightless;
};

// The text the commands of a hunting tour print when they are done and the game is held for the hunt.
extern const char* const HUNT_STARTS;

// Whether to hunt, given what the tour played up to the hunt (its output and checkpoints so far).
using HuntWanted = std::function<bool(const Result& played)>;

// Plays the map as Play does, the commands ending with the game held and HUNT_STARTS printed; then, when `wanted`
// says so, hunts the quarries until each is dead or given up and the dead stay dead for a while; and ends the run
// with "tour: done".
Result PlayAndHunt(const std::string& mapName, const std::vector<std::string>& settings, const Input& input,
                   const std::string& commands, const HuntPlan& plan, const HuntWanted& wanted, Hunted& hunted,
                   int timeoutSeconds);

}  // namespace tour

#endif
