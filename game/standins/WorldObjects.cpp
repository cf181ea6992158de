#include "game/standins/WorldObjects.h"

#include "game/GameLocal.h"
#include "game/physics/Physics.h"
#include "game/standins/PushedEntities.h"


