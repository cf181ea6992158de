// The stand-in thread's system events. This file is linked last: event
// numbers follow the link order, and these must not renumber older events.
#include "game/gamesys/Event.h"
#include "game/standins/Thread.h"

const zkEventDef EV_Thread_Print("print", "s");
const zkEventDef EV_Thread_Println("println", "s");
