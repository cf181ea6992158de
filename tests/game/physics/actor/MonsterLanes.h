#ifndef TESTS_GAME_PHYSICS_ACTOR_MONSTERLANES_H
#define TESTS_GAME_PHYSICS_ACTOR_MONSTERLANES_H

// A walking course for characters: a hall (inside x -256..256, y -224..224,
// z 0..512) whose floor is cut into seven lanes 64 wide along x. Each lane
// holds one feature starting at x = 0: a 16 and a 30 high ledge, a 16 and
// a 40 high platform to walk off (x below 0), two ramps whose surface
// normal has the up component 0.71 and 0.69, and an open lane.

#include <cmath>
#include <sstream>
#include <string>

#include "tests/collision/MapText.h"

namespace monsterLanes {
constexpr float FLOOR = 0.0f;
constexpr float LANE_LEDGE_16 = -192.0f;
constexpr float LANE_LEDGE_30 = -128.0f;
constexpr float LANE_DROP_16 = -64.0f;
constexpr float LANE_DROP_40 = 0.0f;
constexpr float LANE_RAMP_71 = 64.0f;
constexpr float LANE_RAMP_69 = 128.0f;
constexpr float LANE_OPEN = 192.0f;
constexpr float LANE_HALF_WIDTH = 32.0f;
}  // namespace monsterLanes

// A wedge rising along +x from the floor at x0 to x1, between y0 and y1,
// whose top plane's normal has the up component upCosine.
inline std::string RampBrush(float x0, float x1, float y0, float y1, float upCosine) {
    const float s = std::sqrt(1.0f - upCosine * upCosine);
    std::ostringstream out;
    const char* m = "textures/solid";
    const auto plane = [&](float a, float b, float c, float d) {
        out << "  ( " << a << " " << b << " " << c << " " << d << " ) ( ( 0.0078125 0 0 ) ( 0 0.0078125 0 ) ) \""
            << m << "\"\n";
    };
    out << "{\n brushDef3\n {\n";
    plane(-s, 0, upCosine, s * x0);
    plane(0, 0, -1, 0);
    plane(0, 1, 0, -y1);
    plane(0, -1, 0, y0);
    plane(1, 0, 0, -x1);
    out << " }\n}\n";
    return out.str();
}

inline std::string MonsterLanesMap() {
    using namespace monsterLanes;
    const auto lane = [](float centre, float x0, float x1, float height) {
        return BoxBrush(x0, centre - LANE_HALF_WIDTH, FLOOR, x1, centre + LANE_HALF_WIDTH, height);
    };
    const std::string hall = BoxBrush(-272, -240, -16, 272, 240, 0) + BoxBrush(-272, -240, 512, 272, 240, 528) +
                             BoxBrush(-272, -240, 0, -256, 240, 512) + BoxBrush(256, -240, 0, 272, 240, 512) +
                             BoxBrush(-256, -240, 0, 256, -224, 512) + BoxBrush(-256, 224, 0, 256, 240, 512);
    const std::string features =
        lane(LANE_LEDGE_16, 0, 256, 16) + lane(LANE_LEDGE_30, 0, 256, 30) + lane(LANE_DROP_16, -256, 0, 16) +
        lane(LANE_DROP_40, -256, 0, 40) +
        RampBrush(0, 256, LANE_RAMP_71 - LANE_HALF_WIDTH, LANE_RAMP_71 + LANE_HALF_WIDTH, 0.71f) +
        RampBrush(0, 256, LANE_RAMP_69 - LANE_HALF_WIDTH, LANE_RAMP_69 + LANE_HALF_WIDTH, 0.69f);
    return "Version 3\n" + Entity("\"classname\" \"worldspawn\"\n", hall + features) +
           Entity("\"classname\" \"info_player_start\"\n\"name\" \"start\"\n\"origin\" \"-200 192 8\"\n", "");
}

#endif
