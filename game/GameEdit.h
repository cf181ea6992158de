#ifndef GAME_GAMEEDIT_H
#define GAME_GAMEEDIT_H

// The edit object the module exports beside the game object. Its operations
// arrive with the tools that use them.

#include "framework/Game.h"

class zkGameEditLocal : public zkGameEdit {};

extern zkGameEditLocal gameEditLocal;

#endif
