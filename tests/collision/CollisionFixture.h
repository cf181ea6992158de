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
#include "tests/framework/decl/DeclFixture.h"

// The materials every fixture map uses; "_tracemodel" must exist for a map load.
inline const char* FIXTURE_MATERIALS =
    "_tracemodel { }\n"
    "textures/solid { }\n"
    "textures/other { }\n"
    "textures/clip { playerclip nonsolid }\n"
    "textures/nocollide { nonsolid }\n"
    "textures/twosided { twoSided }\n"
    "textures/water { water }\n";

// An axial box brush in the map's current form.
inline std::string BoxBrush(float x0, float y0, float z0, float x1, float y1, float z1,
                            const char* material = "textures/solid") {
    std::ostringstream out;
    const char* m = material;
    out << "{\n brushDef3\n {\n";
    out << "  ( 0 0 1 " << -z1 << " ) ( ( 0.0078125 0 0 ) ( 0 0.0078125 0 ) ) \"" << m << "\"\n";
    out << "  ( 0 0 -1 " << z0 << " ) ( ( 0.0078125 0 0 ) ( 0 0.0078125 0 ) ) \"" << m << "\"\n";
    out << "  ( 0 1 0 " << -y1 << " ) ( ( 0.0078125 0 0 ) ( 0 0.0078125 0 ) ) \"" << m << "\"\n";
    out << "  ( 0 -1 0 " << y0 << " ) ( ( 0.0078125 0 0 ) ( 0 0.0078125 0 ) ) \"" << m << "\"\n";
    out << "  ( 1 0 0 " << -x1 << " ) ( ( 0.0078125 0 0 ) ( 0 0.0078125 0 ) ) \"" << m << "\"\n";
    out << "  ( -1 0 0 " << x0 << " ) ( ( 0.0078125 0 0 ) ( 0 0.0078125 0 ) ) \"" << m << "\"\n";
    out << " }\n}\n";
    return out.str();
}

// A flat 3 x 3 patch in the plane z = height over the square from -size to size.
inline std::string FlatPatch(float size, float height, const char* material = "textures/solid") {
    std::ostringstream out;
    out << "{\n patchDef3\n {\n  \"" << material << "\"\n  ( 3 3 1 1 0 0 0 )\n  (\n";
    for (int i = 0; i < 3; i++) {
        out << "   (";
        for (int j = 0; j < 3; j++) {
            out << " ( " << -size + i * size << " " << -size + j * size << " " << height << " 0 0 )";
        }
        out << " )\n";
    }
    out << "  )\n }\n}\n";
    return out.str();
}

inline std::string Entity(const std::string& keys, const std::string& primitives) {
    return "{\n" + keys + primitives + "}\n";
}

// The room of the fixture map: floor, ceiling and four walls around the
// inside -128..128 x -128..128 x 0..128, 16 units thick.
inline std::string RoomBrushes() {
    return BoxBrush(-144, -144, -16, 144, 144, 0) + BoxBrush(-144, -144, 128, 144, 144, 144) +
           BoxBrush(-144, -144, 0, -128, 144, 128) + BoxBrush(128, -144, 0, 144, 144, 128) +
           BoxBrush(-128, -144, 0, 128, -128, 128) + BoxBrush(-128, 128, 0, 128, 144, 128);
}

// The fixture map: the room with a patch floor, and a func_static door.
inline std::string FixtureMap() {
    return "Version 3\n" + Entity("\"classname\" \"worldspawn\"\n", RoomBrushes() + FlatPatch(32, 64)) +
           Entity("\"classname\" \"func_static\"\n\"name\" \"door\"\n\"model\" \"door\"\n",
                  BoxBrush(0, 0, 0, 64, 8, 96));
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
