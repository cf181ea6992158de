// The module's one export and the objects that exist from the moment the
// module is loaded, defined here in the order they must be built: the edit
// object and the export record, the cinematic skip delay, the cvars of the
// game object, and the game object itself.

#include "baselib/core/Lib.h"
#include "framework/GameAPI.h"
#include "game/GameCVars.h"
#include "game/edit/GameEdit.h"
#include "game/GameLocal.h"

// The engine's interfaces, named after the import record's fields.
zkSys* sys = nullptr;
zkCommon* common = nullptr;
zkCmdSystem* cmdSystem = nullptr;
zkCVarSystem* cvarSystem = nullptr;
zkFileSystem* fileSystem = nullptr;
zkNetworkSystem* networkSystem = nullptr;
zkRenderSystem* renderSystem = nullptr;
zkSoundSystem* soundSystem = nullptr;
zkRenderModelManager* renderModelManager = nullptr;
zkUserInterfaceManager* userInterfaceManager = nullptr;
zkDeclManager* declManager = nullptr;
zkAASFileManager* aasFileManager = nullptr;
zkCollisionModelManager* collisionModelManager = nullptr;

zkGameEditLocal gameEditLocal;

namespace {
gameAPIExports_t gameExport;

constexpr float CINEMATIC_SKIP_DELAY_SECONDS = 2.0f;
}  // namespace

// Earliest time after a cinematic starts at which it may be skipped, in ms.
const int CINEMATIC_SKIP_DELAY = static_cast<int>(1000 * CINEMATIC_SKIP_DELAY_SECONDS);

zkCVar com_forceGenericSIMD("com_forceGenericSIMD", "0", CVAR_BOOL | CVAR_SYSTEM,
                            "force generic platform independent SIMD");
zkCVar g_printlocations("g_printlocations", "0", CVAR_BOOL, "print area/location mappings");

wqGameLocal gameLocal;

extern "C" __attribute__((visibility("default"))) gameAPIExports_t* GetGameAPI(gameAPIImports_t* import) {
    if (import->version == GAME_DLL_API_VERSION) {
        sys = import->sys;
        common = import->common;
        cmdSystem = import->cmdSystem;
        cvarSystem = import->cvarSystem;
        fileSystem = import->fileSystem;
        networkSystem = import->networkSystem;
        renderSystem = import->renderSystem;
        soundSystem = import->soundSystem;
        renderModelManager = import->renderModelManager;
        userInterfaceManager = import->userInterfaceManager;
        declManager = import->declManager;
        aasFileManager = import->aasFileManager;
        collisionModelManager = import->collisionModelManager;
    }

    // The record always answers the one version this module speaks.
    gameExport.version = GAME_DLL_API_VERSION;
    gameExport.game = &gameLocal;
    gameExport.gameEdit = &gameEditLocal;

    zkLib::sys = sys;
    zkLib::common = common;
    zkLib::cvarSystem = cvarSystem;
    zkLib::fileSystem = fileSystem;
    return &gameExport;
}
