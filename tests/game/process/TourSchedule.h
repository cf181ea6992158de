#ifndef TESTS_GAME_PROCESS_TOURSCHEDULE_H
#define TESTS_GAME_PROCESS_TOURSCHEDULE_H

// What a map's tour is made of (the player's input, the console commands at
// tics beside it, the saves and the checks of what was recorded) and the
// readings of its checkpoints the tours of every map use. Each map's tour is
// written against these; the tour program plays them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/game/process/ProcessOutput.h"
#include "tests/game/process/TourHunt.h"
#include "tests/game/process/TourRun.h"

namespace gametours {

using tour::Checkpoints;
using tour::EntityState;
using tour::Input;

// The game time a tic takes.
constexpr int TIC_MS = USERCMD_MSEC;

// Console commands at tics of the tour, counted from the demo's start.
class Schedule {
public:
    Schedule& At(int tic, const std::string& commands) {
        at.emplace(tic, commands);
        return *this;
    }
    Schedule& Checkpoint(int tic, const std::string& label) {
        return At(tic, "echo checkpoint " + label + "\nentityState\ngetviewpos\n");
    }
    // The entities of the pattern listed every few tics from one tic to the next, in checkpoints named by the
    // label and the tic.
    Schedule& Watch(int from, int to, int every, const std::string& label, const std::string& pattern) {
        for (int tic = from; tic <= to; tic += every) {
            At(tic, "echo checkpoint " + WatchLabel(label, tic) + "\nentityState " + pattern + "\n");
        }
        return *this;
    }
    static std::string WatchLabel(const std::string& label, int tic) { return label + "_at_" + std::to_string(tic); }
    // The tic a hunt starts at: a few frames after the last command.
    int HuntTic() const { return (at.empty() ? 0 : at.rbegin()->first) + FRAMES_AFTER_THE_LAST; }
    // The commands at their tics, then, a few frames after the last, "tour: done" and the quit; or, for a hunt, the
    // game held and the hunt's start printed.
    std::string Commands(bool hunt = false) const {
        std::string text;
        int now = 0;
        for (const auto& [tic, commands] : at) {
            if (tic > now) {
                text += "wait " + std::to_string(tic - now) + "\n";
                now = tic;
            }
            text += commands;
        }
        return text + "wait " + std::to_string(FRAMES_AFTER_THE_LAST) + "\n" +
               (hunt ? tour::HOLD + "echo " + tour::HUNT_STARTS + "\n" : std::string("echo tour: done\nquit\n"));
    }

private:
    static constexpr int FRAMES_AFTER_THE_LAST = 2;
    std::multimap<int, std::string> at;
};

// Warnings the demo map prints in any run, each with the reason it is harmless.
inline const std::vector<std::string> DEMO_ALLOWED_WARNINGS = {
    // The vault centurion's waking script tries a second roar on purpose, to show that it only warns.
    "centurionRoar() called more than once!",
};

// Plays the world map with the input and the schedule; a run that timed out, did not reach its end or printed a
// warning fails the test.
inline tour::Result PlayWorld(const Input& input, const Schedule& schedule) {
    constexpr int RUN_TIMEOUT_SECONDS = 300;
    tour::Result played =
        tour::Play("world", tour::ScriptedSettings(), input, schedule.Commands(), RUN_TIMEOUT_SECONDS);
    EXPECT_FALSE(played.run.timedOut) << processoutput::Tail(played.run.output);
    EXPECT_NE(played.played.find("tour: done"), std::string::npos) << processoutput::Tail(played.run.output);
    EXPECT_EQ(tour::Problems(played.run.output, {}), "");
    return played;
}

// Plays the demo map with the input and the schedule's looks. True when the run went to its end with no warning
// but the map's harmless ones and every labelled look was recorded with the player in it.
inline bool PlayDemoLooks(const Input& input, const Schedule& schedule, const std::vector<std::string>& labels,
                          tour::Result& result) {
    constexpr int RUN_TIMEOUT_SECONDS = 300;
    result = tour::Play("demo", tour::ScriptedSettings(), input, schedule.Commands(), RUN_TIMEOUT_SECONDS);
    if (!processoutput::EndedCleanly(result.run) || result.played.find("tour: done") == std::string::npos) {
        ADD_FAILURE() << "the run did not end as played\n" << processoutput::Tail(result.run.output);
        return false;
    }
    EXPECT_EQ(tour::Problems(result.run.output, DEMO_ALLOWED_WARNINGS), "");
    for (const std::string& label : labels) {
        const auto look = result.checkpoints.find(label);
        if (look == result.checkpoints.end() || look->second.entities.count("player1") != 1) {
            ADD_FAILURE() << "no look " << label << " with the player\n" << processoutput::Tail(result.played);
            return false;
        }
    }
    return true;
}

// A tour: the map, the player's input, the commands beside it, the tics of its three saves and the checks of
// what the straight run recorded.
struct Tour {
    std::string map;
    std::vector<std::string> settings;
    Input input;
    Schedule schedule;
    std::vector<int> saveTics;
    // A spot (x y) well away from wherever the player is at the saves: the loaded run puts him there between each
    // save and its load, which must bring him back.
    std::string awayFromTheSaves;
    std::vector<std::string> checkpointsAfterSaves;
    // Entities whose GUIs must show the same state after the loads as in the straight run.
    std::vector<std::string> guisSameAfterLoads;
    std::function<void(const Checkpoints&, const std::string& played)> check;
    // The monsters the straight run hunts with the player's bolts once its commands are done, each of which must die
    // to them; the input fires from that tic on. The loaded run, whose demo the loads end, does not hunt.
    tour::HuntPlan hunt;
    // Quarries of the hunt that the tour's own fight may have killed before it: how far a monster comes into the
    // player's fire hangs on the game's random draws. One dead by the hunt's start is not hunted; one alive must
    // die to the hunt's bolts.
    std::set<std::string> huntedIfAlive;
};

inline float Distance(const EntityState& a, const EntityState& b) {
    return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z);
}

// The states a watch recorded of the entity, in the order of their tics.
inline std::vector<std::pair<int, EntityState>> Watched(const Checkpoints& c, const std::string& label,
                                                        const std::string& name) {
    std::vector<std::pair<int, EntityState>> states;
    const std::string prefix = label + "_at_";
    for (const auto& [checkpoint, recorded] : c) {
        const auto state = recorded.entities.find(name);
        if (checkpoint.rfind(prefix, 0) == 0 && state != recorded.entities.end()) {
            states.emplace_back(std::stoi(checkpoint.substr(prefix.size())), state->second);
        }
    }
    std::sort(states.begin(), states.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return states;
}

// The entity's state at the checkpoint; fails the test when the listing did not show it.
inline const EntityState& At(const Checkpoints& c, const std::string& label, const std::string& name) {
    static const EntityState none;
    const auto checkpoint = c.find(label);
    if (checkpoint == c.end() || checkpoint->second.entities.count(name) == 0) {
        ADD_FAILURE() << name << " is not listed at " << label;
        return none;
    }
    return checkpoint->second.entities.at(name);
}

// The consoles map's tour.
Tour ConsolesTour();

// Readings of the consoles map's tours, made in the consoles tour's file.
// The view's yaw and pitch in degrees (pitch down positive), relative to looking level due north from where the
// player stands once he has walked into a console facing south, that look at the GUI's point of its screen.
std::pair<float, float> TurnToGuiPoint(int guiX, int guiY);
// Turns the view from the GUI's point it looks at to another, then presses and lets go of attack there.
void PressGuiPoint(Input& input, std::pair<int, int> from, std::pair<int, int> to);
// The state variable of the entity's first GUI at the checkpoint, "" when it shows none; as a number, -1 for none.
std::string GuiValue(const Checkpoints& c, const std::string& label, const std::string& name, const std::string& key);
int GuiInt(const Checkpoints& c, const std::string& label, const std::string& name, const std::string& key);
// How often the sound shader started between the two checkpoints of the played tour.
int StartsBetween(const std::string& played, const std::string& from, const std::string& to,
                  const std::string& shader);
// The output printed between the two checkpoints of the played tour; a failure when either checkpoint is missing.
std::string PrintedBetween(const std::string& played, const std::string& from, const std::string& to);

}  // namespace gametours

#endif
