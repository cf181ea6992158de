#include "game/standins/Thread.h"

ZK_CLASS_DECLARATION(zkClass, zkThread)
ZK_END_CLASS
