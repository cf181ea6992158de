#ifndef TESTS_COLLISION_COLLISIONFIXTURE_H
#define TESTS_COLLISION_COLLISIONFIXTURE_H

// The engine's collision model manager over the test host's in-memory file
// system and the real declaration manager: each test writes its materials,
// maps, ".proc" and ".cm" files, and the manager frees its map afterwards.

#include <memory>
#include <sstream>
#include <string>

#include "baselib/core/Exception.h"
#include "baselib/mapfile/MapFile.h"
#include "collision/CollisionModelManagerLocal.h"
#include "framework/FileSystem.h"
#include "renderer/geometry/TriSurface.h"
#include "renderer/model/RenderModelManagerLocal.h"
#include "tests/collision/MapText.h"
#include "tests/framework/decl/DeclFixture.h"

// The identity rotation, for the managers' calls that take an axis.
inline zkMat3 Identity() {
    zkMat3 m;
    m.Identity();
    return m;
}

// A 3-node tree: solid outside -128 < x < 128 and below z = 0, one area inside.
inline const char* FIXTURE_PROC =
    "mapProcFile003\n"
    "model { /* ignored */ \"_area0\" 0 }\n"
    "nodes { 3\n"
    "( 1 0 0 128 ) 1 0\n"
    "( -1 0 0 128 ) 2 0\n"
    "( 0 0 1 0 ) -1 0\n"
    "}\n";

// Test access to the manager's private steps.
class zkCollisionModelTestAccess {
public:
    static cmPolygon_t* MergePolygonPair(zkCollisionModelManagerLocal& m, zkCollisionModelLocal* model,
                                         cmPolygon_t* p, cmPolygon_t* q) {
        return m.MergePolygonPair(model, p, q);
    }
    static const std::vector<cmProcNode_t>& ProcNodes(const zkCollisionModelManagerLocal& m) { return m.procNodes; }
};

// Render models named by the maps are read through the engine's file system
// pointer, so it points at the in-memory files too.
class CollisionTest : public DeclTest {
protected:
    void SetUp() override {
        DeclTest::SetUp();
        savedFileSystem = fileSystem;
        fileSystem = &TestHost().fileSystem;
        R_InitTriSurfAllocators();
        AddFile("materials/collision.mtr", FIXTURE_MATERIALS);
    }
    void TearDown() override {
        manager.FreeMap();
        manager.FreeWorkspace();
        renderModelManagerLocal.Shutdown();
        R_ShutdownTriSurfAllocators();
        fileSystem = savedFileSystem;
        DeclTest::TearDown();
    }
    void StartDecls() { declManagerLocal.Init(); }

    // Writes the map text and reads it as the map file "maps/<name>".
    std::unique_ptr<zkMapFile> ReadMap(const std::string& name, const std::string& text, long long time = 1) {
        AddFile("maps/" + name + ".map", text, time);
        auto map = std::make_unique<zkMapFile>();
        EXPECT_TRUE(map->Parse(("maps/" + name + ".map").c_str()));
        return map;
    }
    std::string File(const std::string& path) const { return TestHost().fileSystem.Contents(path); }
    bool HasFile(const std::string& path) const { return TestHost().fileSystem.HasFile(path); }
    bool DeveloperPrinted(const std::string& fragment) const { return Output().find(fragment) != std::string::npos; }

    zkCollisionModelManagerLocal& manager = collisionModelManagerLocal;

private:
    zkFileSystem* savedFileSystem = nullptr;
};

#endif
