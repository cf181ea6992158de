#ifndef TESTS_GAME_PHYSICS_ROOMMAP_H
#define TESTS_GAME_PHYSICS_ROOMMAP_H

// The closed room map of the physics tests and benchmarks: inside
// -128..128 on every axis, walls 16 units thick, a pillar at x -80..-64,
// y -8..8 over the whole height and a low wall at y 64..72 from x -64 to 64,
// z up to -64, and a player start.

#include <string>

#include "tests/collision/MapText.h"

inline std::string ClosedRoomBrushes() {
    return BoxBrush(-144, -144, -144, 144, 144, -128) + BoxBrush(-144, -144, 128, 144, 144, 144) +
           BoxBrush(-144, -144, -128, -128, 144, 128) + BoxBrush(128, -144, -128, 144, 144, 128) +
           BoxBrush(-128, -144, -128, 128, -128, 128) + BoxBrush(-128, 128, -128, 128, 144, 128);
}

inline std::string PillarAndWallBrushes() {
    return BoxBrush(-80, -8, -128, -64, 8, 128) + BoxBrush(-64, 64, -128, 64, 72, -64);
}

inline std::string RoomMap() {
    return "Version 3\n" +
           Entity("\"classname\" \"worldspawn\"\n", ClosedRoomBrushes() + PillarAndWallBrushes()) +
           Entity("\"classname\" \"info_player_start\"\n\"name\" \"start\"\n\"origin\" \"-100 -100 -100\"\n", "");
}

#endif
