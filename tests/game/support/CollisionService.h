#ifndef TESTS_GAME_SUPPORT_COLLISIONSERVICE_H
#define TESTS_GAME_SUPPORT_COLLISIONSERVICE_H

// The engine's collision model manager for game tests. The game code linked
// into a test program defines the engine's global service pointers itself,
// so the engine libraries cannot join it; they live in a shared library of
// their own (every symbol hidden but these two), as they live in the engine
// beside the game module. The manager reads maps and materials through the
// given host services, with its own command, cvar and declaration systems.

class zkCollisionModelManager;
class zkCommon;
class zkFileSystem;
class zkRenderWorld;
class zkSys;

extern "C" {
// Starts the engine side on the host's services and returns its manager.
zkCollisionModelManager* StartCollisionService(zkSys* sys, zkCommon* common, zkFileSystem* fileSystem);
// Frees the loaded map and stops the engine side (forgetting the drawing world).
void StopCollisionService();
// Where the collision models draw themselves; null draws nothing.
void SetCollisionDebugRenderWorld(zkRenderWorld* world);
}

#endif
