#include "game/standins/AnimatedEntity.h"

ZK_CLASS_DECLARATION(zkEntity, wqRenderEntity)
ZK_END_CLASS

ZK_CLASS_DECLARATION(wqRenderEntity, zkAnimatedEntity)
ZK_END_CLASS

ZK_CLASS_DECLARATION(zkAnimatedEntity, wqAnimatedEntity)
ZK_END_CLASS
