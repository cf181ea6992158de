#ifndef TESTS_GAME_PROCESS_PROCESSOUTPUT_H
#define TESTS_GAME_PROCESS_PROCESSOUTPUT_H

// Reading what an engine run of the game printed, beside the general readers of RunOutput.h: the player's view
// that "getviewpos" printed, the origins and the player's health and weapon "entityState" printed; and the
// player's health as the difficulty tracking exported it.

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "tests/engine/process/RunOutput.h"
#include "tests/support/TextPatterns.h"

namespace processoutput {

struct Place {
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

// The console command that sets the player's view at x, y and z, turned to yaw, as "getviewpos" prints it.
inline std::string SetViewPos(float x, float y, float z, float yaw) {
    return "setviewpos " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(z) + " " +
           std::to_string(yaw) + "\n";
}

// The view's height over a floor at 0 that sets a player down standing on it: his eyes are 68 over his feet.
constexpr float STANDING_VIEW_Z = 70.0f;

// SetViewPos for a player standing on the floor at x, y, turned to yaw.
inline std::string StandAt(float x, float y, float yaw) { return SetViewPos(x, y, STANDING_VIEW_Z, yaw); }

// The first view position that "getviewpos" printed after the marker; false when there is none.
inline bool ViewAfter(const std::string& output, const std::string& marker, Place& place) {
    const std::string after = After(output, marker);
    const size_t at = after.find("\n(");
    return at != std::string::npos &&
           std::sscanf(after.c_str() + at + 1, "(%f %f %f)", &place.x, &place.y, &place.z) == 3;
}

// The origin on the first "entityState" line after the marker that starts with lineStart (an entity's name and
// ": ", or a prefix of the names the game gives); false when there is none.
inline bool OriginAfter(const std::string& output, const std::string& marker, const std::string& lineStart,
                        Place& place) {
    const std::string after = After(output, marker);
    const size_t at = after.find("\n" + lineStart);
    const size_t origin = at == std::string::npos ? std::string::npos : after.find("origin (", at);
    return origin != std::string::npos &&
           std::sscanf(after.c_str() + origin, "origin (%f %f %f)", &place.x, &place.y, &place.z) == 3;
}

// The player's health on the first "entityState" line after the marker's echo, -1 when none shows.
inline int HealthAfter(const std::string& output, const std::string& marker) {
    textpattern::groups_t health;
    const std::string after = After(output, "\n" + marker);
    return textpattern::Search(after, R"re(player1: wqPlayer origin \([^)]*\) health (-?\d+))re", health)
               ? std::stoi(health[1])
               : -1;
}

// The weapon number the player holds on the first "entityState" line after the marker's echo, -2 when none shows
// (the game's -1 is a player without a weapon).
inline int WeaponAfter(const std::string& output, const std::string& marker) {
    textpattern::groups_t weapon;
    const std::string after = After(output, "\n" + marker);
    return textpattern::Search(after, R"re(player1: wqPlayer origin [^\n]* weapon (-?\d+))re", weapon)
               ? std::stoi(weapon[1])
               : -2;
}

// The health column of the tracked rows ("Location Name, Health, ..."), in sample order.
inline std::vector<int> TrackedHealth(const std::string& csv) {
    std::vector<int> health;
    std::istringstream lines(csv);
    std::string line;
    std::getline(lines, line);
    while (std::getline(lines, line)) {
        const size_t comma = line.find(',');
        if (comma != std::string::npos) {
            health.push_back(std::stoi(line.substr(comma + 1)));
        }
    }
    return health;
}

}  // namespace processoutput

#endif
