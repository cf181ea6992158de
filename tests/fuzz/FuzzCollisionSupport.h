#ifndef TESTS_FUZZ_FUZZCOLLISIONSUPPORT_H
#define TESTS_FUZZ_FUZZCOLLISIONSUPPORT_H

// Start-up of the collision file target: command and
// cvar systems, the declaration manager with the materials collision needs,
// and an empty map loaded so that the model table exists, also with an
// input as its cache.

#include <memory>
#include <string>

#include "baselib/core/Exception.h"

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

inline zkMapFile* EmptyMap() {
    static zkMapFile* emptyMap = [] {
        TestHost().fileSystem.AddFile("maps/empty.map", "Version 3\n");
        auto* map = new zkMapFile;
        map->Parse("maps/empty.map");
        return map;
    }();
    return emptyMap;
}

// A fresh, empty table for each input.
inline void ResetCollisionTable() {
    collisionModelManagerLocal.FreeMap();
    collisionModelManagerLocal.LoadMap(EmptyMap(), false);
}

// Loads the empty map with the text as its cached ".cm" file, whose faults are warnings: a cache that does not
// read is built again from the map. The cache is removed afterwards, so the next input starts from a built map.
inline void LoadMapWithCache(const std::string& text) {
    const char* cacheName = "maps/empty.cm";
    TestHost().fileSystem.AddFile(cacheName,
                                  "CM \"1.00\"\n" + std::to_string(EmptyMap()->GetGeometryChecksum()) + "\n" + text);
    collisionModelManagerLocal.FreeMap();
    try {
        collisionModelManagerLocal.LoadMap(EmptyMap(), false);
    } catch (const zkException&) {
        // More models than the table holds is an error even for a cache.
    }
    TestHost().fileSystem.RemoveFile(cacheName);
}

}  // namespace fuzz

#endif
