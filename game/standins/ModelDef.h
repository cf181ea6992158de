#ifndef GAME_STANDINS_MODELDEF_H
#define GAME_STANDINS_MODELDEF_H

// Stand-in for the model definition declaration until the animation issue
// builds it: the game registers the type so the engine can list and print
// model definitions; parsing and everything else is the declaration
// record's default behaviour.

#include "framework/decl/Decl.h"

class zkDeclModelDef : public zkDecl {};

inline zkDecl* AllocModelDef() { return new zkDeclModelDef; }

#endif
