#ifndef DATA_GENERATOR_LAMPMODELS_H
#define DATA_GENERATOR_LAMPMODELS_H

// The demo map's breakable floor lamp, as ASE model text. The model's
// origin is where the lamp's light sits, at the shade's rim with the bulb
// hanging just below it; the base stands on the floor 64 units below. Whole: a base, a pole, a shade and a glowing bulb.
// Broken: the shade knocked askew, a dark socket where the bulb was, and
// glass shards on the floor around the base (placed from a fixed seed).
// The wall switch that goes with it, and the consoles map's console, are
// made from the same parts.

#include <string>

constexpr float LAMP_HEIGHT = 64.0f;

std::string MakeLampAse();
std::string MakeBrokenLampAse();
// The hall switch's plate, 4 x 12 x 16 about its origin, with its toggle
// standing out on the -x side.
std::string MakeSwitchPlateAse();

// A console standing on its origin: a metal case with a screen on its +x
// side that shows the entity's first GUI, its texture once across it.
constexpr float CONSOLE_DEPTH = 16.0f;
constexpr float CONSOLE_WIDTH = 56.0f;
constexpr float CONSOLE_HEIGHT = 84.0f;
constexpr float CONSOLE_SCREEN_WIDTH = 48.0f;
constexpr float CONSOLE_SCREEN_HEIGHT = 36.0f;
constexpr float CONSOLE_SCREEN_BOTTOM = 44.0f;
std::string MakeConsoleAse();

#endif
