#ifndef GAME_STANDINS_WORLDOBJECTS_H
#define GAME_STANDINS_WORLDOBJECTS_H

// Stand-ins for the world objects the developer commands reach, until their
// issues build them: animated entities, effects, vehicles, creatures and
// weapons. Each registers as an entity and keeps its spawn arguments; their
// behaviour is not built.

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
