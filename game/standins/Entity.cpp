#include "game/standins/Entity.h"

ZK_CLASS_DECLARATION(zkClass, zkEntity)
ZK_END_CLASS
