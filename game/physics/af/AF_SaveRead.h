#ifndef GAME_PHYSICS_AF_AF_SAVEREAD_H
#define GAME_PHYSICS_AF_AF_SAVEREAD_H

// Reading a figure's saved numbers. A save is outside data: a value that is
// not finite fails the load, so a damaged save never feeds NaN or an
// infinity into a figure's step.

#include "baselib/math/Matrix.h"
#include "baselib/math/Vector.h"

class zkRestoreGame;

void AFReadFinite(zkRestoreGame* savefile, float& value);
void AFReadFinite(zkRestoreGame* savefile, zkVec2& value);
void AFReadFinite(zkRestoreGame* savefile, zkVec3& value);
void AFReadFinite(zkRestoreGame* savefile, zkVec6& value);
void AFReadFinite(zkRestoreGame* savefile, zkMat3& value);

#endif
