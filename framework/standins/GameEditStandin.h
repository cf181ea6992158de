#ifndef FRAMEWORK_STANDINS_GAMEEDITSTANDIN_H
#define FRAMEWORK_STANDINS_GAMEEDITSTANDIN_H

// The edit object the engine's tools use while no game module is bound: the
// interface's own operations (the light conversion) and nothing else.

#include "framework/Game.h"

// The bound module's edit object, or the stand-in when none is bound.
zkGameEdit* GameEditOrStandin();

#endif
