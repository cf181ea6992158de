#include "tests/game/process/TourHunt.h"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "game/player/PlayerImpulses.h"
#include "tests/game/process/ProcessOutput.h"

namespace tour {

const char* const HOLD_GUI = "guis/fight_hold.gui";
const char* const HOLD_GUI_TEXT = "windowDef Desktop\n{\n\trect 0, 0, 640, 480\n}\n";
const std::string HOLD = std::string("testGUI ") + HOLD_GUI + "\n";
const std::string RELEASE = "testGUI\n";
const char* const HUNT_STARTS = "tour: the hunt starts";

namespace {

// How far above a monster's origin the player's eye is put to face it level (the floors the hunts play on are at
// height 0).
constexpr float ABOVE_THE_ORIGIN = 40.0f;
// The game's lowest view pitch (looking up), the default of "pm_minviewpitch".
constexpr float LOWEST_VIEW_PITCH = -89.0f;
// The seconds the test waits for the program to answer a look, or to reach the hunt.
constexpr int ANSWER_TIMEOUT_SECONDS = 120;
// Looks every quarry must stay dead for at the hunt's end: 5 game seconds, time for a monster that rises again.
constexpr int SETTLE_LOOKS = 30;
// Looks a quarry may be hunted without losing any health before it is given up: bolts that do nothing would
// otherwise spend every quarry's looks. 20 game seconds: the gasbag, hurt, has floated clear of every bolt over the
// monsters' room for more than 10.
constexpr int UNHURT_LOOKS = 120;
// The ways around a monster a spot is looked for in, to each side, and how far a spot must be from every other
// monster.
constexpr int SPOT_DIRECTIONS = 8;
constexpr float CLEARANCE = 72.0f;
// The rings of spots looked at in turn, from FIRING_DISTANCE out, and how far apart they are.
constexpr int SPOT_RINGS = 3;
constexpr float RING_SPACING = 48.0f;
// A clip held down, the tics after it, and the tics after the reload.
constexpr int CLIP_TICS = 140;
constexpr int AFTER_CLIP_TICS = 5;
constexpr int RELOAD_TICS = 54;

// Lets the game run LOOK_FRAMES frames after the commands and lists every entity; the states by name, empty when the
// program did not answer.
std::map<std::string, EntityState> See(DemoEngine& demo, int look, const std::string& commands) {
    const std::string label = "hunt" + std::to_string(look);
    const size_t from = demo.engine.OutputSize();
    if (!demo.engine.Send(RELEASE + commands + "wait " + std::to_string(LOOK_FRAMES) + "\necho checkpoint " + label +
                          "\nentityState\n" + HOLD + "echo " + label + " seen\n") ||
        !demo.engine.WaitForOutputFrom(from, "\n" + label + " seen", ANSWER_TIMEOUT_SECONDS)) {
        return {};
    }
    const std::string output = "\n" + demo.engine.OutputFrom(from);
    const Checkpoints seen = ReadCheckpoints(output.substr(output.rfind("\ncheckpoint " + label)));
    const auto checkpoint = seen.find(label);
    return checkpoint == seen.end() || checkpoint->second.entities.count("player1") == 0
               ? std::map<std::string, EntityState>()
               : checkpoint->second.entities;
}

bool Alive(const std::map<std::string, EntityState>& states, const std::string& name) {
    const auto state = states.find(name);
    return state != states.end() && state->second.health > 0;
}

float Apart(float x, float y, const EntityState& state) { return std::hypot(state.x - x, state.y - y); }

float YawFrom(float x, float y, const EntityState& to) {
    return std::atan2(to.y - y, to.x - x) * 180.0f / static_cast<float>(M_PI);
}

// The view's pitch from an eye there to the monster (positive looks down), its box standing on its origin
// 2 × `middle` high: at the eye's own height when that is within the middle half of the box, else at the nearest
// end of that half. Its middle itself is a poor mark: the walker's hips and parted legs are there, and bolts aimed
// at it left the boss creature unhurt.
float PitchFrom(float x, float y, float eyeZ, const EntityState& to, float middle) {
    const float aimZ = std::clamp(eyeZ, to.z + middle * 0.5f, to.z + middle * 1.5f);
    return -std::atan2(aimZ - eyeZ, Apart(x, y, to)) * 180.0f / static_cast<float>(M_PI);
}

// The view held at the pitch: no command sets a pitch, so both of the view's pitch limits are set to it (and the
// view keeps to them whatever the input asks). The lower limit is opened first, so the two never cross.
std::string HoldPitch(float pitch) {
    return "set pm_minviewpitch " + std::to_string(LOWEST_VIEW_PITCH) + "\nset pm_maxviewpitch " +
           std::to_string(pitch) + "\nset pm_minviewpitch " + std::to_string(pitch) + "\n";
}

// The player put with his eye there, facing the monster and looking at it.
std::string LookingAt(float x, float y, float eyeZ, const EntityState& monster, float middle) {
    return processoutput::SetViewPos(x, y, eyeZ, YawFrom(x, y, monster)) + HoldPitch(PitchFrom(x, y, eyeZ, monster, middle));
}

// The player turned where he stands to face the monster and look at it.
std::string TurnTo(const EntityState& player, const EntityState& monster, float middle) {
    return LookingAt(player.x, player.y, player.z + processoutput::STANDING_VIEW_Z, monster, middle);
}

// Whether a player put there would kill the entity (a telefrag): a monster, living or dead, or anything else with
// health (a vehicle, a crate) stands near.
bool InTheWay(float x, float y, const EntityState& other) {
    return (!other.state.empty() || other.health > 0) && Apart(x, y, other) < CLEARANCE;
}

// The player put standing on the floor FIRING_DISTANCE from the monster, facing it and looking at it, on a spot on
// the spot's side of it with nothing in the way, or where those are all taken, on one as clear farther out (bolts
// aimed at it in pitch reach it from there too); "" when there is none. Standing, his eye is where the pitch was
// aimed from: put higher, he would fall while he fires.
std::string ClearSpotFacing(const std::map<std::string, EntityState>& states, const std::string& name,
                            float towardX, float towardY, float middle) {
    const EntityState& monster = states.at(name);
    const float toward = std::atan2(towardY - monster.y, towardX - monster.x);
    for (int ring = 0; ring < SPOT_RINGS; ring++) {
        const float distance = FIRING_DISTANCE + static_cast<float>(ring) * RING_SPACING;
        for (int step = 0; step < 2 * SPOT_DIRECTIONS; step++) {
            // The way to the spot first, then turning from it a step to one side and the other in turn.
            const float turn = static_cast<float>((step + 1) / 2) * (step % 2 == 0 ? 1.0f : -1.0f);
            const float angle = toward + turn * static_cast<float>(M_PI) / static_cast<float>(SPOT_DIRECTIONS);
            const float x = monster.x + std::cos(angle) * distance;
            const float y = monster.y + std::sin(angle) * distance;
            const bool clear = std::none_of(states.begin(), states.end(), [&](const auto& other) {
                return other.first != name && other.first != "player1" && InTheWay(x, y, other.second);
            });
            if (clear && std::cos(angle - toward) >= 0.0f) {
                return LookingAt(x, y, processoutput::STANDING_VIEW_Z, monster, middle);
            }
        }
    }
    return "";
}

// The hunt, look by look. The first quarry alive that has looks left is hunted: the player is put on a clear spot a
// little way from it, facing it and looking at it, or where none is clear, turned to it where he stands
// (unless a monster stands against him). A quarry that has lost no health in UNHURT_LOOKS looks of its hunt is given
// up, and so is one with more health than the bolts could take in the looks it has left. Once no quarry is alive the
// hunt ends after SETTLE_LOOKS looks in a row with none alive; it ends too when every quarry alive has been given up,
// or when the input's firing would run out.
class Hunter {
public:
    Hunter(DemoEngine& demo, const HuntPlan& plan, Hunted& hunted) : demo(demo), plan(plan), hunted(hunted) {}

    void Hunt() {
        states = See(demo, 0, "");
        for (const std::string& name : plan.quarries) {
            hunted.quarries[name].firstHealth = Alive(states, name) ? states.at(name).health : 0;
        }
        const int looks = HuntTics(plan) / LOOK_FRAMES;
        for (look = 1; !states.empty() && calm < SETTLE_LOOKS && look < looks; look++) {
            const std::vector<std::string> alive = Record();
            const auto target = std::find_if(alive.begin(), alive.end(), [&](const std::string& name) {
                return spent[name] < plan.looksEach && !Unhurt(name) && !OutOfReach(name);
            });
            calm = alive.empty() ? calm + 1 : 0;
            if (!alive.empty() && target == alive.end()) {
                break;  // every quarry left alive has had its looks, or the bolts did it no harm
            }
            states = See(demo, look, target == alive.end() ? "" : "give ammo\n" + Aim(*target));
        }
        hunted.answered = !states.empty();
        std::cout << "the hunt took " << look << " looks:";
        for (const auto& [name, looks] : spent) {
            std::cout << " " << name << " " << looks;
        }
        std::cout << "\n";
    }

private:
    // The quarries' health and places at this look, and the player's place when he is weightless; those alive.
    std::vector<std::string> Record() {
        if (const auto player = states.find("player1"); player != states.end() && player->second.weightless) {
            const EntityState& at = player->second;
            hunted.weightless += " look " + std::to_string(look) + " at (" + std::to_string(std::lround(at.x)) + " " +
                                 std::to_string(std::lround(at.y)) + " " + std::to_string(std::lround(at.z)) + ")";
        }
        std::vector<std::string> alive;
        for (const std::string& name : plan.quarries) {
            Quarry& quarry = hunted.quarries[name];
            const int before = quarry.lastHealth;
            quarry.lastHealth = Alive(states, name) ? states.at(name).health : 0;
            quarry.seen += " " + std::to_string(quarry.lastHealth);
            // One that rises again does so in the frame it dies, at full health: a look sees its health up again.
            quarry.died = quarry.died || quarry.lastHealth == 0 || (look > 1 && quarry.lastHealth > before);
            if (quarry.lastHealth > 0) {
                const EntityState& state = states.at(name);
                quarry.seen += " at (" + std::to_string(std::lround(state.x)) + " " +
                               std::to_string(std::lround(state.y)) + " " + std::to_string(std::lround(state.z)) + ")";
                alive.push_back(name);
            }
        }
        return alive;
    }

    // Whether the quarry has lost no health in the last UNHURT_LOOKS looks it was hunted.
    bool Unhurt(const std::string& name) {
        const int health = states.at(name).health;
        const auto [before, first] = healthBefore.emplace(name, health);
        if (first || health < before->second) {
            lastLoss[name] = spent[name];
        }
        before->second = health;
        return spent[name] - lastLoss[name] >= UNHURT_LOOKS;
    }

    // Whether even the most harm the bolts can do in a look would leave the quarry alive after its looks left.
    bool OutOfReach(const std::string& name) {
        const long long reach = static_cast<long long>(plan.mostHarmEachLook) * (plan.looksEach - spent[name]);
        return plan.mostHarmEachLook > 0 && states.at(name).health > reach;
    }

    std::string Aim(const std::string& name) {
        spent[name]++;
        const EntityState& monster = states.at(name);
        const EntityState& player = states.at("player1");
        const auto given = plan.middles.find(name);
        const float middle = given != plan.middles.end() ? given->second : MIDDLE_ABOVE_THE_ORIGIN;
        const std::string spot = ClearSpotFacing(states, name, plan.towardX, plan.towardY, middle);
        if (!spot.empty()) {
            return spot;
        }
        const bool crowded = std::any_of(states.begin(), states.end(), [&](const auto& other) {
            return other.first != name && other.first != "player1" && InTheWay(player.x, player.y, other.second);
        });
        return crowded ? "" : TurnTo(player, monster, middle);
    }

    DemoEngine& demo;
    const HuntPlan& plan;
    Hunted& hunted;
    std::map<std::string, EntityState> states;
    std::map<std::string, int> spent;        // looks spent on each quarry
    std::map<std::string, int> healthBefore;  // its health at the look before
    std::map<std::string, int> lastLoss;      // the count of looks spent on it when it last lost health
    int look = 0;
    int calm = 0;
};

}  // namespace

int HuntTics(const HuntPlan& plan) {
    // A settle for each of a few that rise again.
    return (static_cast<int>(plan.quarries.size()) * plan.looksEach + 4 * SETTLE_LOOKS) * LOOK_FRAMES;
}

void FireClipsUntil(Input& input, int tics) {
    while (input.Tics() < tics) {
        input.Attack(true).Hold(CLIP_TICS).Attack(false).Hold(AFTER_CLIP_TICS);
        input.Impulse(IMPULSE_RELOAD).Hold(RELOAD_TICS);
    }
}

std::string FacingIt(const EntityState& monster, float towardX, float towardY) {
    float dx = towardX - monster.x;
    float dy = towardY - monster.y;
    const float length = std::hypot(dx, dy);
    if (length > 1.0f) {
        dx /= length;
        dy /= length;
    } else {
        dx = 1.0f;
        dy = 0.0f;
    }
    const float x = monster.x + dx * FIRING_DISTANCE;
    const float y = monster.y + dy * FIRING_DISTANCE;
    const float z = std::max(processoutput::STANDING_VIEW_Z, monster.z + ABOVE_THE_ORIGIN);
    const float yaw = std::atan2(-dy, -dx) * 180.0f / static_cast<float>(M_PI);
    return processoutput::SetViewPos(x, y, z, yaw);
}

Result PlayAndHunt(const std::string& mapName, const std::vector<std::string>& settings, const Input& input,
                   const std::string& commands, const HuntPlan& plan, const HuntWanted& wanted, Hunted& hunted,
                   int timeoutSeconds) {
    DemoEngine demo;
    demo.engine.WriteFile(std::string("base/") + HOLD_GUI, HOLD_GUI_TEXT);
    demo.engine.Start(TourArguments(demo, mapName, settings, commands), timeoutSeconds);
    std::string problem;
    if (!demo.engine.WaitForOutput(std::string("\n") + HEADER_WRITTEN, ANSWER_TIMEOUT_SECONDS)) {
        problem = std::string("the program did not print \"") + HEADER_WRITTEN + "\"";
    } else {
        problem = WriteDemo(demo, "tour", input);
    }
    if (problem.empty() && (!demo.engine.Send("exec tour.cfg\n") ||
                            !demo.engine.WaitForOutput(std::string("\n") + HUNT_STARTS, timeoutSeconds))) {
        problem = std::string("the tour did not reach \"") + HUNT_STARTS + "\"";
    }
    if (problem.empty()) {
        Result before;
        before.run.output = demo.engine.OutputFrom(0);
        ReadPlayed(before, "");
        if (wanted(before)) {
            Hunter(demo, plan, hunted).Hunt();
        }
    }
    demo.engine.Send(problem.empty() ? RELEASE + "wait 2\necho tour: done\nquit\n" : "quit\n");
    Result result;
    result.run = demo.engine.Stop();
    ReadPlayed(result, problem);
    return result;
}

}  // namespace tour
