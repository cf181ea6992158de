/*
 * Brings the engine side up on the host's services and hands out its collision manager. Start
 * points the globals at the host before initialising anything, and Stop undoes the per-start part,
 * so the two can alternate within one program.
 */
#include "tests/game/support/CollisionService.h"

#include "baselib/core/Lib.h"
#include "framework/Common.h"
#include "framework/FileSystem.h"
#include "sys/SysLocal.h"
#include "collision/CollisionDebug.h"
#include "collision/CollisionModelManagerLocal.h"
#include "engine/main/EngineDeclTypes.h"
#include "framework/CVarSystemLocal.h"
#include "framework/CmdSystemLocal.h"
#include "framework/decl/DeclManagerLocal.h"
#include "renderer/geometry/TriSurface.h"
#include "renderer/model/RenderModelManagerLocal.h"

// Keeps the entry points visible when the library is built with hidden symbols.
#define ZK_SERVICE_EXPORT __attribute__((visibility("default")))

extern "C" ZK_SERVICE_EXPORT zkCollisionModelManager* StartCollisionService(zkSys* hostSys, zkCommon* hostCommon,
                                                                           zkFileSystem* hostFileSystem) {
    sys = hostSys;
    common = hostCommon;
    fileSystem = hostFileSystem;
    zkLib::sys = hostSys;
    zkLib::common = hostCommon;
    zkLib::fileSystem = hostFileSystem;
    zkLib::cvarSystem = &cvarSystemLocal;
    // The library, commands and cvars start once and live as long as the program.
    static bool started = false;
    // Stop leaves these running, so a later start must skip them; the service pointers above are
    // still replaced each time.
    if (!started) {
        started = true;
        zkLib::Init();
        cmdSystemLocal.Init();
        cvarSystemLocal.Init();
        zkCVar::RegisterStaticVars(&cvarSystemLocal);
    }
    // From here on the setup repeats with each start, matched by the shutdowns in
    // StopCollisionService.
    R_InitTriSurfAllocators();
    InstallEngineDeclTypes();
    declManagerLocal.Init();
    return &collisionModelManagerLocal;
}

extern "C" ZK_SERVICE_EXPORT void StopCollisionService() {
    // Cleared first, so no pointer to the host's world outlasts the service.
    cm_debugRenderWorld = nullptr;
    collisionModelManagerLocal.FreeMap();
    collisionModelManagerLocal.FreeWorkspace();
    renderModelManagerLocal.Shutdown();
    R_ShutdownTriSurfAllocators();
    declManagerLocal.Shutdown();
}

extern "C" ZK_SERVICE_EXPORT void SetCollisionDebugRenderWorld(zkRenderWorld* world) { cm_debugRenderWorld = world; }
