#ifndef TESTS_FUZZ_FUZZCOLLISIONSUPPORT_H
#define TESTS_FUZZ_FUZZCOLLISIONSUPPORT_H

// Start-up of the collision file target: command and
// cvar systems, the declaration manager with the materials collision needs,
// and an empty map loaded so that the model table exists.

#include <memory>

#include "baselib/mapfile/MapFile.h"
#include "collision/CollisionModelManagerLocal.h"
#include "tests/support/EngineCommandSystems.h"
#include "engine/main/EngineDeclTypes.h"
#include "framework/decl/DeclManagerLocal.h"
#define FUZZ_OWN_START
#include "tests/fuzz/FuzzSupport.h"

namespace fuzz {

inline void StartCollision() {
    Start();
    StartEngineCommandSystems();
    TestHost().fileSystem.AddFile("materials/fuzz.mtr", "_tracemodel { }\ntextures/solid { }\n");
    InstallEngineDeclTypes();
    declManagerLocal.Init();
}

// A fresh, empty table for each input.
inline void ResetCollisionTable() {
    static zkMapFile* emptyMap = [] {
        TestHost().fileSystem.AddFile("maps/empty.map", "Version 3\n");
        auto* map = new zkMapFile;
        map->Parse("maps/empty.map");
        return map;
    }();
    collisionModelManagerLocal.FreeMap();
    collisionModelManagerLocal.LoadMap(emptyMap, false);
}

}  // namespace fuzz

#endif
