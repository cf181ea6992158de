#include "game/standins/AnimatedEntity.h"

ZK_CLASS_DECLARATION(zkAnimatedEntity, wqAnimatedEntity)
ZK_END_CLASS
