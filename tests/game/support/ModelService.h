#ifndef TESTS_GAME_SUPPORT_MODELSERVICE_H
#define TESTS_GAME_SUPPORT_MODELSERVICE_H

// The engine's render model manager for game tests, beside the engine's
// collision manager in the same shared library (see CollisionService.h):
// models read by the engine's own loaders, md5mesh files among them, on the
// services StartCollisionService was given. StopCollisionService shuts it
// down again.

class zkRenderModelManager;

extern "C" {
// Starts the engine's model manager (after StartCollisionService) and returns it.
zkRenderModelManager* StartModelService();
}

#endif
