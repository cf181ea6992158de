// World files (.proc): the input is a world file as a downloaded pack might
// hold it. Whatever it holds, the load ends in a world or in an error with
// the empty world; either way every point query ends in an area of the
// world or none, box queries stay within their room, definitions link and
// unlink, portal changes flood, and freeing the world releases every model.
//
// Input: the file's text.

#include <cstdint>

#include "renderer/RenderSystemLocal.h"
#include "renderer/geometry/TriSurface.h"
#include "renderer/image/ImageManager.h"
#include "renderer/world/RenderWorldLocal.h"
#include "tests/renderer/world/TestModels.h"
#include "tests/support/EngineCommandSystems.h"
#define FUZZ_OWN_START
#include "tests/fuzz/FuzzSupport.h"

namespace {

TestModelManager& Models() {
    static TestModelManager models;
    return models;
}

// One entity model for every input: wide enough to reach several areas.
zkRenderModel* Crate() {
    static zkRenderModel* crate =
        Models().MakeModel("crate", zkBounds(zkVec3(-300, -300, -300), zkVec3(300, 300, 300)));
    return crate;
}

// Queries and definitions over whatever the load left.
void Exercise(zkRenderWorldLocal& world) {
    const int numAreas = world.NumAreas();
    const zkVec3 probes[] = {zkVec3(0, 0, 0), zkVec3(64, 64, 64), zkVec3(-300, 20, 5000), zkVec3(1e6f, -1e6f, 3)};
    for (const zkVec3& probe : probes) {
        const int area = world.PointInArea(probe);
        fuzz::FuzzCheck(area >= -1 && area < numAreas, "point in a known area");
    }
    int areas[16];
    const int count = world.BoundsInAreas(zkBounds(zkVec3(-512, -512, -512), zkVec3(512, 512, 512)), areas, 16);
    fuzz::FuzzCheck(count >= 0 && count <= 16, "box areas within room");
    for (int i = 0; i < count; i++) {
        fuzz::FuzzCheck(areas[i] >= 0 && areas[i] < numAreas, "box area known");
    }
    renderEntity_t ent{};
    ent.hModel = Crate();
    ent.axis.Identity();
    world.FreeEntityDef(world.AddEntityDef(&ent));
    renderLightParms_t light{};
    light.axis.Identity();
    light.pointShape = true;
    light.radiusExtents = zkVec3(200, 200, 200);
    light.prelightModel = ent.hModel;
    world.FreeLightDef(world.AddLightDef(&light));
    for (int portal = 1; portal <= world.NumPortals(); portal++) {
        world.SetPortalState(portal, portal & 15);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::Start();
    StartEngineCommandSystems();
    renderModelManager = &Models();
    R_InitTriSurfAllocators();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ResetHost();
    common = &TestHost().common;
    declManager = &TestHost().declManager;
    fileSystem = &TestHost().fileSystem;
    TestHost().fileSystem.AddFile("maps/f.proc", std::string(reinterpret_cast<const char*>(data), size));
    {
        zkRenderWorldLocal world;
        fuzz::RunRefusable([&] { world.InitFromMap("maps/f.map"); });
        fuzz::RunRefusable([&] { Exercise(world); });
        world.FreeWorld();
        fuzz::FuzzCheck(Models().listed.empty(), "every world model released");
    }
    // Portal images belong to the image manager, which lives for the program;
    // each input starts without them.
    imageManager->Shutdown();
    fuzz::CheckFilesClosed("the world file is closed");
    return 0;
}
