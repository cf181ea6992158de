#ifndef GAME_COMMANDS_COMMANDSUPPORT_H
#define GAME_COMMANDS_COMMANDSUPPORT_H

// Helpers the game's console commands share.

#include "baselib/containers/Dict.h"
#include "baselib/math/Angles.h"
#include "framework/DeclManager.h"

class zkEntity;

// Keeps the declaration manager inside a level load for the scope, so that
// what a command spawns or gives may load its declarations now, and puts
// the previous state back on every way out.
class zkScopedLevelLoad {
public:
    zkScopedLevelLoad() : wasInside(declManager->IsInsideLevelLoad()) { declManager->SetInsideLevelLoad(true); }
    ~zkScopedLevelLoad() { declManager->SetInsideLevelLoad(wasInside); }
    zkScopedLevelLoad(const zkScopedLevelLoad&) = delete;
    zkScopedLevelLoad& operator=(const zkScopedLevelLoad&) = delete;

private:
    bool wasInside;
};

// The forward vector of a yaw alone.
zkVec3 YawForward(float yaw);

// Queues the entity's removal for the next event service.
void PostRemove(zkEntity* ent);

// Sets every pair of `from` on `to`, overwriting keys it already has.
void CopyDictPairs(zkDict& to, const zkDict& from);

#endif
