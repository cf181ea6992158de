// Binding of the game module through GetGameAPI and of the optional effects
// library through GetKFXAPI, and their unloading at service shutdown.
//
// Modules are looked up only as files on disk under the program folder (the
// file system's LocateDLL) and loaded through the system object.

#include <cstdio>

#include "baselib/core/Lib.h"
#include "framework/CommonLocal.h"
#include "framework/common/CommonCVars.h"
#include "sys/platform/CommonPlatform.h"
#include "framework/common/EngineServices.h"
#include "framework/common/KFXManager.h"
#include "sys/Sys.h"
#include "sys/modules/Modules.h"

// Loads the game module and the optional effects library, checks what their entry points return
// and publishes the results in engine-wide pointers. Both get the same engine interfaces, and the
// effects library learns of the game through its hook, whichever of the two is loaded first. A
// game module that cannot be bound is a fatal error, whereas a missing or refused effects library
// leaves the do-nothing manager in place. When unloading, the module's objects are shut down
// before its code is released, and the pointers into it are cleared afterwards.
zkGame* game = nullptr;
zkGameEdit* gameEdit = nullptr;

namespace {

constexpr const char* GAME_MODULE_NAME = "game";
constexpr const char* GAME_MODULE_ARCH = "x64";
// Sizes both the name list and the result array, so it must grow with the names in
// GameModuleCandidates.
constexpr int MAX_CANDIDATES = 3;
constexpr int MODULE_PATH_SIZE = 256;

constexpr const char* KFX_ENTRY_POINT = "GetKFXAPI";
constexpr const char* KFX_BOX_CAPTION = "Vantrel Warning";
constexpr int KFX_BOX_TEXT_SIZE = 1024;

// The effects library's opaque pointer, kept and never used.
void* effectsOpaque = nullptr;

// The candidate names in order, without empty names and repeats (ignoring case).
int GameModuleCandidates(zkStr candidates[MAX_CANDIDATES]) {
    zkStr names[MAX_CANDIDATES];
    zkStr::FormatTo(names[0], "game_%s", GAME_MODULE_ARCH);
    names[1] = "gamex64";
    names[2] = GAME_MODULE_NAME;
    int count = 0;
    // Gives "game_x64", "gamex64" and "game" in that order. The check for repeats matters once the
    // constants change, so that no file is looked for, or listed in the error text, twice.
    for (const zkStr& name : names) {
        bool repeated = name.Length() == 0;
        for (int i = 0; i < count && !repeated; i++) {
            repeated = zkStr::CompareNoCase(candidates[i], name) == 0;
        }
        if (!repeated) {
            candidates[count++] = name;
        }
    }
    return count;
}

// The engine's 13 interfaces, in the order both import records share.
template <class Imports>
void FillEngineInterfaces(Imports& imports) {
    // Copies the pointers as they are at this moment, so the engine's services must be set up
    // before a module is loaded. The template relies on both import records using the same field
    // names.
    imports.sys = zkLib::sys;
    imports.common = common;
    imports.cmdSystem = cmdSystem;
    imports.cvarSystem = cvarSystem;
    imports.fileSystem = zkLib::fileSystem;
    imports.networkSystem = networkSystem;
    imports.renderSystem = renderSystem;
    imports.soundSystem = soundSystem;
    imports.renderModelManager = renderModelManager;
    imports.userInterfaceManager = userInterfaceManager;
    imports.declManager = declManager;
    imports.aasFileManager = AASFileManager;
    imports.collisionModelManager = collisionModelManager;
}

kfxAPIImports_t MakeKFXImports() {
    // Zeroed first, so the reserved bytes after the version are not left undefined. The game
    // pointers are null here if the game module is not loaded yet; LoadGameModule passes them on
    // later through the hook.
    kfxAPIImports_t imports{};
    imports.version = KFX_DLL_API_VERSION;
    FillEngineInterfaces(imports);
    imports.game = game;
    imports.gameEdit = gameEdit;
    imports.session = session;
    return imports;
}

}  // namespace

// Finds, loads and checks the module, then publishes its objects and starts the game. The code
// after each FatalError relies on that call not returning: with nothing found, for instance,
// candidates[found] would be read at index -1.
void zkCommonLocal::LoadGameModule() {
    // Whatever com_nextGameModule holds, the unified module is the one bound.
    zkStr candidates[MAX_CANDIDATES];
    const int candidateCount = GameModuleCandidates(candidates);
    char path[MODULE_PATH_SIZE] = {};
    int found = -1;
    for (int i = 0; i < candidateCount && found < 0; i++) {
        zkLib::fileSystem->LocateDLL(candidates[i].c_str(), path, true);
        // An empty path means the name was not found; the first name that yields a path ends the
        // search.
        if (path[0] != '\0') {
            found = i;
        }
    }
    if (found < 0) {
        zkStr tried;
        for (int i = 0; i < candidateCount; i++) {
            if (i > 0) {
                tried += ", ";
            }
            tried += candidates[i];
        }
        FatalError("couldn't find game dynamic library for module '%s' (tried: %s)", GAME_MODULE_NAME,
                   tried.c_str());
    }

    DeveloperPrintf("Loading game DLL: '%s'\n", path);
    gameModule = zkLib::sys->DLL_Load(path);
    if (gameModule == nullptr) {
        FatalError("couldn't load game dynamic library '%s'", candidates[found].c_str());
    }

    auto getGameAPI = reinterpret_cast<GetGameAPI_t>(zkLib::sys->DLL_GetProcAddress(gameModule, GAME_API_ENTRY_POINT));
    if (getGameAPI == nullptr) {
        zkLib::sys->DLL_Unload(gameModule);
        gameModule = nullptr;
        FatalError("couldn't find game DLL API");
    }

    // This record lives only until the function returns, so the module has to copy the pointers it
    // wants to keep.
    gameAPIImports_t imports{};
    imports.version = GAME_DLL_API_VERSION;
    FillEngineInterfaces(imports);

    const gameAPIExports_t* exports = getGameAPI(&imports);
    const char* refusal = nullptr;
    // The version is tested before any other field, because with a different version the rest of
    // the record could not be relied on.
    if (exports == nullptr || exports->version != GAME_DLL_API_VERSION) {
        refusal = "wrong game DLL API version";
    } else if (exports->game == nullptr) {
        // Nothing could be started or stopped: refused like a failed load.
        refusal = "game DLL returned no game object";
    }
    if (refusal != nullptr) {
        // Released and cleared before the error is raised, so that UnloadGameModule does not
        // unload the same handle again. The refusal text is the engine's own literal and stays
        // readable once the module is gone.
        zkLib::sys->DLL_Unload(gameModule);
        gameModule = nullptr;
        FatalError("%s", refusal);
    }

    game = exports->game;
    gameEdit = exports->gameEdit;
    com_activeGameModule.SetString(GAME_MODULE_NAME);
    com_nextGameModule.SetString("");

    // Covers the case where the effects library was loaded first and was given null game pointers.
    // It comes before Init, so the library knows the game by the time the game starts.
    if (effectsGameHook != nullptr) {
        effectsGameHook(game, gameEdit, session);
    }
    game->Init();
}

// Shutdown runs code inside the module, so it must precede the unload. The tests for null let this
// be called when nothing is loaded, or twice in a row.
void zkCommonLocal::UnloadGameModule() {
    if (game != nullptr) {
        game->Shutdown();
    }
    if (gameModule != nullptr) {
        zkLib::sys->DLL_Unload(gameModule);
        gameModule = nullptr;
    }
    game = nullptr;
    gameEdit = nullptr;
    com_activeGameModule.SetString("");
}

void zkCommonLocal::LoadKFXLibrary() {
    // Starts from the disabled state, so each early return below leaves a usable manager and no
    // hook or factory.
    effectsGameHook = nullptr;
    effectsManager = &effectsManagerDisabled;
    effectDeclFactory = nullptr;
    effectsOpaque = nullptr;

    char path[MODULE_PATH_SIZE] = {};
    zkLib::fileSystem->LocateDLL(EFFECTS_LIBRARY_BASE, path, false);
    if (path[0] == '\0') {
        // A library that is not installed is a normal case and gets just a developer message; one
        // that is found but fails goes through ReportKFXUnavailable.
        DeveloperPrintf("KFX runtime libkfx-x9 not found; continuing with Tolm 3 FX/particle decl effects.\n");
        return;
    }

    DeveloperPrintf("Loading KFX DLL: '%s'\n", path);
    effectsModule = zkLib::sys->DLL_Load(path);
    if (effectsModule == nullptr) {
        ReportKFXUnavailable("couldn't load dynamic library 'libkfx-x9'");
        return;
    }

    const char* reason = nullptr;
    auto getKFXAPI = reinterpret_cast<GetKFXAPI_t>(zkLib::sys->DLL_GetProcAddress(effectsModule, KFX_ENTRY_POINT));
    const kfxAPIExports_t* exports = nullptr;
    if (getKFXAPI == nullptr) {
        reason = "couldn't find KFX DLL API entry point";
    } else {
        // The record ends with this block, so the library must copy what it needs during the call.
        // The exports it returns are read further down and must outlive the call.
        kfxAPIImports_t imports = MakeKFXImports();
        exports = getKFXAPI(&imports);
        if (exports == nullptr) {
            // This one reason also stands for a matching version with a null manager or factory.
            // The hook is not tested because it may be null.
            reason = "KFX DLL API handshake failed";
        } else if (exports->version != KFX_DLL_API_VERSION || exports->manager == nullptr ||
                   exports->effectDeclFactory == nullptr) {
            reason = "KFX DLL API version mismatch";
        }
    }
    if (reason != nullptr) {
        zkLib::sys->DLL_Unload(effectsModule);
        effectsModule = nullptr;
        ReportKFXUnavailable(reason);
        return;
    }

    // Nothing is taken over until all checks have passed, so no engine pointer can lead into a
    // library that was refused and unloaded.
    effectsOpaque = exports->opaque;
    effectDeclFactory = exports->effectDeclFactory;
    effectsManager = exports->manager;
    effectsGameHook = exports->effectsGameHook;
    if (effectsGameHook != nullptr) {
        // Introduces the game if it is already loaded; otherwise the pointers are null and
        // LoadGameModule calls the hook again.
        effectsGameHook(game, gameEdit, session);
    }
}

void zkCommonLocal::ReportKFXUnavailable(const char* reason) {
    if (reason == nullptr) {
        reason = "unknown reason";
    }
    // The warning and the box appear once per object, however often loading fails; the reset after
    // this block is done every time.
    if (!kfxUnavailableReported) {
        kfxUnavailableReported = true;
        Warning("KFX unavailable (%s). Corsk KFX effects will be disabled; Tolm 3 FX/particle decl effects remain "
                "available.",
                reason);
        char text[KFX_BOX_TEXT_SIZE];
        // A long reason is cut to fit the buffer, and the text stays terminated.
        std::snprintf(text, sizeof(text),
                      "Could not load KFX runtime library (libkfx-x9).\n\nReason: %s\n\nCorsk KFX effects will be "
                      "disabled.\nTolm 3 FX/particle decl effects remain available.",
                      reason);
        CommonPlatform().ShowWarningBox(KFX_BOX_CAPTION, text);
    }
    effectsOpaque = nullptr;
    effectsManager = &effectsManagerDisabled;
}

void zkCommonLocal::UnloadKFXLibrary() {
    // The library is first told that the game is gone, then its manager is shut down, and both
    // happen while its code is still loaded.
    if (effectsGameHook != nullptr) {
        effectsGameHook(nullptr, nullptr, session);
    }
    if (effectsManager != nullptr) {
        // Without a library this reaches the do-nothing manager, which has a Shutdown of its own.
        effectsManager->Shutdown();
    }
    if (effectsModule != nullptr) {
        zkLib::sys->DLL_Unload(effectsModule);
        effectsModule = nullptr;
    }
    // Back to the disabled state: the old hook, manager and factory pointed into the library just
    // unloaded.
    effectsGameHook = nullptr;
    effectsManager = &effectsManagerDisabled;
    effectDeclFactory = nullptr;
    effectsOpaque = nullptr;
}

