#ifndef FRAMEWORK_GAMEAPI_H
#define FRAMEWORK_GAMEAPI_H

// The records through which the engine and the game module bind. The engine
// fills the import record with its interface objects and hands it to the
// module's one export, GetGameAPI; the module answers with its export record.
// Both deliverables compile this one header, so the layouts below are the
// whole binary contract of the binding and are checked field by field.
//
// The engine owns the interface objects for the whole run; the module owns
// its game and edit objects; neither frees the other's.

#include <cstddef>

class zkSys;
class zkCommon;
class zkCmdSystem;
class zkCVarSystem;
class zkFileSystem;
class zkNetworkSystem;
class zkRenderSystem;
class zkSoundSystem;
class zkRenderModelManager;
class zkUserInterfaceManager;
class zkDeclManager;
class zkAASFileManager;
class zkCollisionModelManager;
class zkGame;
class zkGameEdit;

// The one version both sides must agree on; any other is refused.
constexpr int GAME_DLL_API_VERSION = 7;

// The name of the module's export.
constexpr const char* GAME_API_ENTRY_POINT = "GetGameAPI";

struct gameAPIImports_t {
    int version;                                       // 0: GAME_DLL_API_VERSION (+4 padding)
    zkSys* sys;                                        // 8
    zkCommon* common;                                  // 16
    zkCmdSystem* cmdSystem;                            // 24
    zkCVarSystem* cvarSystem;                          // 32
    zkFileSystem* fileSystem;                          // 40
    zkNetworkSystem* networkSystem;                    // 48
    zkRenderSystem* renderSystem;                      // 56
    zkSoundSystem* soundSystem;                        // 64
    zkRenderModelManager* renderModelManager;          // 72
    zkUserInterfaceManager* userInterfaceManager;      // 80
    zkDeclManager* declManager;                        // 88
    zkAASFileManager* aasFileManager;                  // 96
    zkCollisionModelManager* collisionModelManager;    // 104
};
static_assert(offsetof(gameAPIImports_t, version) == 0);
static_assert(offsetof(gameAPIImports_t, sys) == 8);
static_assert(offsetof(gameAPIImports_t, common) == 16);
static_assert(offsetof(gameAPIImports_t, cmdSystem) == 24);
static_assert(offsetof(gameAPIImports_t, cvarSystem) == 32);
static_assert(offsetof(gameAPIImports_t, fileSystem) == 40);
static_assert(offsetof(gameAPIImports_t, networkSystem) == 48);
static_assert(offsetof(gameAPIImports_t, renderSystem) == 56);
static_assert(offsetof(gameAPIImports_t, soundSystem) == 64);
static_assert(offsetof(gameAPIImports_t, renderModelManager) == 72);
static_assert(offsetof(gameAPIImports_t, userInterfaceManager) == 80);
static_assert(offsetof(gameAPIImports_t, declManager) == 88);
static_assert(offsetof(gameAPIImports_t, aasFileManager) == 96);
static_assert(offsetof(gameAPIImports_t, collisionModelManager) == 104);
static_assert(sizeof(gameAPIImports_t) == 112);

// Owned by the module and valid while it stays loaded.
struct gameAPIExports_t {
    int version;             // 0: GAME_DLL_API_VERSION (+4 padding)
    zkGame* game;            // 8
    zkGameEdit* gameEdit;    // 16
};
static_assert(offsetof(gameAPIExports_t, version) == 0);
static_assert(offsetof(gameAPIExports_t, game) == 8);
static_assert(offsetof(gameAPIExports_t, gameEdit) == 16);
static_assert(sizeof(gameAPIExports_t) == 24);

using GetGameAPI_t = gameAPIExports_t* (*)(gameAPIImports_t* imports);

#endif
