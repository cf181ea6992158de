#ifndef GAME_STANDINS_WORLDOBJECTS_H
#define GAME_STANDINS_WORLDOBJECTS_H

// No stand-in is left here: every world object the developer commands reach
// is built. The header still gathers the world objects' headers its older
// includers rely on; they are to name their own headers and this file to go.

#include "baselib/math/Angles.h"
#include "game/specific/EntityFx.h"
#include "game/specific/props/Moveable.h"
#include "game/Speaker.h"
#include "game/specific/FxInfo.h"
#include "game/Actor.h"
#include "game/specific/props/AnimatedProp.h"
#include "game/ai/AI.h"
#include "game/specific/weapons/Projectile.h"
#include "game/specific/vehicles/Vehicle.h"
#include "game/specific/weapons/WeaponSoulStripper.h"

class zkAAS;
struct pathPrediction_t;

#endif
