#include "game/standins/Monsters.h"

ZK_CLASS_DECLARATION(wqMonsterAI, wqWraith)
ZK_END_CLASS

ZK_CLASS_DECLARATION(wqMonsterAI, wqHawk)
ZK_END_CLASS
