#ifndef GAME_SPECIFIC_MONSTERS_MONSTERPARTS_H
#define GAME_SPECIFIC_MONSTERS_MONSTERPARTS_H

// What monsters that own their beams and effects share: entities kept by
// handle (0 for none, stale handles resolve to nothing), removal by the
// immediate-remove event, beams spawned from a declaration and fired along
// a random spread, handle lists in saves, and the quick length used where
// a distance needs no more than a rough answer.

#include "baselib/containers/List.h"
#include "baselib/math/Matrix.h"
#include "baselib/math/Vector.h"

class zkEntity;
class zkRestoreGame;
class zkSaveGame;
class wqBeamSystem;

namespace monsterparts {

// Spread of the random burst and zap directions of beam-firing monsters.
constexpr float BURST_SPREAD = 16.0f;

zkEntity* Entity(int handle);
// The beam of the handle; null when it is gone or no beam.
wqBeamSystem* Beam(int handle);
// Posts the entity's immediate removal (when it still exists) and clears the handle.
void Remove(int& handle);
// A beam of the declaration at the world origin, not local-only; its handle, 0 when none was made.
int SpawnBeam(const char* declName);
// Activates the beam and aims it from its origin along a random direction within the spread about the axis.
void FireAlong(wqBeamSystem* beam, const zkMat3& axis, float spread, float length);
// The length through the quick reciprocal square root with one refinement step.
float ApproxLength(const zkVec3& v);

void WriteHandles(zkSaveGame* savefile, const zkList<int>& handles);
// Rebuilds the list with exactly the saved count; a count no list of entities can hold fails the load.
void ReadHandles(zkRestoreGame* savefile, zkList<int>& handles, const char* what);

}  // namespace monsterparts

#endif
