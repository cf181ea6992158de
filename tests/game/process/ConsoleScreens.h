#ifndef TESTS_GAME_PROCESS_CONSOLESCREENS_H
#define TESTS_GAME_PROCESS_CONSOLESCREENS_H

// Where the consoles map puts the screens of the consoles along its north
// wall (their origins on y 1440): facing south 8.25 units in front of each
// console's origin, 48 x 36 units from z 45 to 81, the GUI's 640 x 480 once
// across them. The tours and the minigames' window tests aim at points of a
// GUI through them.

#include "renderer/RenderSystem.h"

namespace consolescreens {

constexpr float SCREEN_Y = 1440.0f - 8.25f;
constexpr float SCREEN_WIDTH = 48.0f;
constexpr float SCREEN_TOP = 81.0f;
constexpr float SCREEN_HEIGHT = 36.0f;
constexpr int GUI_WIDTH = static_cast<int>(zkRenderSystem::SCREEN_WIDTH);
constexpr int GUI_HEIGHT = static_cast<int>(zkRenderSystem::SCREEN_HEIGHT);

}  // namespace consolescreens

#endif
