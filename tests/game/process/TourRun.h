#ifndef TESTS_GAME_PROCESS_TOURRUN_H
#define TESTS_GAME_PROCESS_TOURRUN_H

// A map played through by a player whose input is a command demo: the
// per-tic user commands (moves, turns, jumps, crouches, attacks, impulses)
// the engine feeds the game in place of the keyboard when it plays the demo
// back, so a headless run walks, fights and switches weapons as a person at
// the keys would, tic for tic the same in every run. The engine writes the
// demo's header (the map's spawn record) itself; the tour appends the tics.
// Beside the demo run console commands, a frame apart per "wait", and the
// game's own listing commands record what happened.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "framework/input/UsercmdGen.h"
#include "tests/game/process/DemoEngine.h"

namespace tour {

// One tic of a player's input, as the engine's user command holds it.
struct Tic {
    uint8_t buttons = 0;
    int8_t forward = 0;
    int8_t right = 0;
    int8_t up = 0;
    float pitch = 0.0f;
    float yaw = 0.0f;
    uint8_t impulse = 0;
    bool impulseSequence = false;
};

// The player's input tic by tic. The view angles are relative to the way the
// player faced at the start, as the user commands carry them.
class Input {
public:
    // Holds the current input for the count of tics.
    Input& Hold(int tics);
    Input& Move(int8_t forward, int8_t right = 0) {
        current.forward = forward;
        current.right = right;
        return *this;
    }
    Input& Stop() { return Move(0, 0); }
    // Turns the view by the degrees over the tics, evenly.
    Input& Turn(float yawDegrees, float pitchDegrees, int tics);
    Input& Attack(bool held) {
        current.buttons = held ? (current.buttons | BUTTON_ATTACK) : (current.buttons & ~BUTTON_ATTACK);
        return *this;
    }
    // Held, a player tied to a console's GUI lets go of it.
    Input& AltAttack(bool held) {
        current.buttons = held ? (current.buttons | BUTTON_ATTACK_ALT) : (current.buttons & ~BUTTON_ATTACK_ALT);
        return *this;
    }
    // Held, the command's pitch turns the view up and down; without it the view keeps its pitch.
    Input& Look(bool held) {
        current.buttons = held ? (current.buttons | BUTTON_MLOOK) : (current.buttons & ~BUTTON_MLOOK);
        return *this;
    }
    Input& Up(int8_t up) {
        current.up = up;
        return *this;
    }
    // One press of the impulse: a tic with it, then its input goes on.
    Input& Impulse(int impulse);
    int Tics() const { return static_cast<int>(tics.size()); }
    // The tic records of a command demo: the user command and a zero check hash each.
    std::string Records() const;

private:
    Tic current;
    std::vector<Tic> tics;
};

// A GUI's state variables by name, as "entityState" lists them.
using GuiState = std::map<std::string, std::string>;

// A state line of the "entityState" command: "<name>: <class> origin (x y z) health h [hidden] ... [gui<n> ...]".
struct EntityState {
    std::string className;
    float x = 0.0f, y = 0.0f, z = 0.0f;
    int health = 0;
    bool hidden = false;
    std::string enemy;   // monsters: "none" without one
    std::string state;   // monsters: the behaviour state
    int weapon = -1;     // players
    bool weightless = false;  // players: a gravity of (0 0 0)
    float gravityX = 0.0f, gravityY = 0.0f, gravityZ = 0.0f;  // players: the gravity they fall by
    std::map<std::string, int> ammo;  // players
    int power = -1;                   // vehicles
    std::vector<float> parms;         // docks: shader parameters 4 to 6
    // Panes of glass: the shards left and those still in the pane; of the dropped ones the heights of the lowest and
    // the highest and the fade of the least faded (-1 while none has dropped).
    int shards = -1, attachedShards = -1, droppedShards = -1;
    float droppedLow = 0.0f, droppedTop = 0.0f, shardFade = -1.0f;
    std::map<int, GuiState> guis;     // by GUI number, 1 to 3: entities with GUIs
};

// The player's view as "getviewpos" prints it.
struct View {
    float x = 0.0f, y = 0.0f, z = 0.0f, yaw = 0.0f;
};

// What was printed after each "echo checkpoint <label>": the states of the "entityState" lines by entity name,
// the game time that closed the list (-1 without one), and the view of a "getviewpos".
struct Checkpoint {
    std::map<std::string, EntityState> entities;
    int gameTimeMs = -1;
    View view;
};
using Checkpoints = std::map<std::string, Checkpoint>;
Checkpoints ReadCheckpoints(const std::string& output);

// The lines naming an error, a sanitizer report, or a warning or a missing animation not allowed (one whose text
// holds none of the allowed parts).
std::string Problems(const std::string& output, const std::vector<std::string>& allowedWarnings);

// The settings of a run its script drives at fixed tics: one game tic a frame, as fast as the machine allows,
// and map changes and loads that wait for no clock time (no screen fade, no least time on the loading screen).
std::vector<std::string> ScriptedSettings();

// The engine writes a command demo's header ("header.cdemo") once the map is up when the settings end with
// these arguments, runs the commands after it and prints HEADER_WRITTEN then; the configuration they run is
// written into the data set.
extern const char* const HEADER_WRITTEN;
std::vector<std::string> HeaderArguments(DemoEngine& demo, const std::string& mapName,
                                         const std::string& commandsAfter = "");
// The demo of that name ("<name>.cdemo"): the written header and the input's tics. The problem, "" when none.
std::string WriteDemo(DemoEngine& demo, const std::string& name, const Input& input);

struct Result {
    EngineRun run;
    std::string played;  // the output from the demo's start on
    Checkpoints checkpoints;
};

// The arguments that start the map in the demo's copy of the data set and write the demo's header, with the
// commands written as "tour.cfg": it plays the demo "tour" and does the rest.
std::vector<std::string> TourArguments(DemoEngine& demo, const std::string& mapName,
                                       const std::vector<std::string>& settings, const std::string& commands);
// The run's output from the demo's start on and its checkpoints, the problem (when there is one) added to the output.
void ReadPlayed(Result& result, const std::string& problem);

// Runs the map in a fresh copy of the data set: the engine writes the demo's
// header once the map is up, the input's tics are appended, and the commands
// (a configuration file) play the demo and do the rest. The settings come
// first on the command line.
Result Play(const std::string& mapName, const std::vector<std::string>& settings, const Input& input,
            const std::string& commands, int timeoutSeconds);

}  // namespace tour

#endif
