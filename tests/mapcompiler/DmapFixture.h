#ifndef TESTS_MAPCOMPILER_DMAPFIXTURE_H
#define TESTS_MAPCOMPILER_DMAPFIXTURE_H

// The map compiler over the test host's in-memory file system, the real
// declaration manager and the collision manager: each test writes its
// materials and map, runs "dmap" and reads what was written.

#include <sstream>
#include <string>

#include "baselib/text/CmdArgs.h"
#include "mapcompiler/Dmap.h"
#include "mapcompiler/DmapModels.h"
#include "mapcompiler/DmapStages.h"
#include "tests/collision/CollisionFixture.h"

inline const char* DMAP_MATERIALS =
    "textures/wall { forceOpaque { } }\n"
    "textures/floor { forceOpaque { } }\n"
    "textures/portal { areaportal noShadows }\n"
    "textures/fadeportal { areaportal noShadows portalDistanceNear 100 portalDistanceFar 200 }\n"
    "textures/gui { guisurf entity forceOpaque { } }\n"
    "textures/nofrag { noFragment forceOpaque { } }\n"
    "textures/glass { translucent { } }\n"
    "textures/castglass { translucent forceShadows { } }\n"
    "lights/defaultPointLight { { } }\n"
    "lights/fog { fogLight }\n"
    "lights/fogshadow { fogLight forceShadows }\n";

// A model surface: a 32-unit square of "textures/floor" facing up, at the origin.
inline dmapModelSurface_t FloorSquareSurface() {
    dmapModelSurface_t s;
    s.material = declManager->FindMaterial("textures/floor");
    const float corners[4][2] = {{0, 0}, {32, 0}, {32, 32}, {0, 32}};
    for (const auto& c : corners) {
        zkDrawVert v = {};
        v.xyz = zkVec3(c[0], c[1], 0);
        v.normal = zkVec3(0, 0, 1);
        v.st = zkVec2(c[0] / 32, c[1] / 32);
        s.verts.push_back(v);
    }
    s.indexes = {0, 1, 2, 0, 2, 3};
    return s;
}

// The inside of the one-room maps the tests write.
inline const zkVec3 ROOM_MIN(0, 0, 0);
inline const zkVec3 ROOM_MAX(256, 256, 128);

// A hollow box of 16-unit walls around the inside min..max.
inline std::string HollowBox(const zkVec3& min, const zkVec3& max, const char* material = "textures/wall") {
    const float t = 16.0f;
    return BoxBrush(min.x - t, min.y - t, min.z - t, max.x + t, max.y + t, min.z, material) +
           BoxBrush(min.x - t, min.y - t, max.z, max.x + t, max.y + t, max.z + t, material) +
           BoxBrush(min.x - t, min.y - t, min.z, min.x, max.y + t, max.z, material) +
           BoxBrush(max.x, min.y - t, min.z, max.x + t, max.y + t, max.z, material) +
           BoxBrush(min.x, min.y - t, min.z, max.x, min.y, max.z, material) +
           BoxBrush(min.x, max.y, min.z, max.x, max.y + t, max.z, material);
}

inline std::string PointEntity(const char* classname, const char* name, const zkVec3& origin,
                               const std::string& extra = "") {
    std::ostringstream out;
    out << "\"classname\" \"" << classname << "\"\n\"name\" \"" << name << "\"\n\"origin\" \"" << origin.x << " "
        << origin.y << " " << origin.z << "\"\n"
        << extra;
    return Entity(out.str(), "");
}

inline std::string World(const std::string& brushes, const std::string& extraKeys = "") {
    return "Version 3\n" + Entity("\"classname\" \"worldspawn\"\n" + extraKeys, brushes);
}

// Two rooms side by side on x (0..256 and 272..528, 0..256 on y, 0..128 on
// z), joined by a 64-unit opening in the 16-unit wall between them that an
// area-portal brush fills.
inline std::string TwoRoomBrushes(const char* portalMaterial = "textures/portal") {
    const char* w = "textures/wall";
    std::string b;
    b += BoxBrush(-16, -16, -16, 544, 272, 0, w);    // floor
    b += BoxBrush(-16, -16, 128, 544, 272, 144, w);  // ceiling
    b += BoxBrush(-16, -16, 0, 0, 272, 128, w);      // west
    b += BoxBrush(528, -16, 0, 544, 272, 128, w);    // east
    b += BoxBrush(0, -16, 0, 528, 0, 128, w);        // south
    b += BoxBrush(0, 256, 0, 528, 272, 128, w);      // north
    b += BoxBrush(256, 0, 0, 272, 96, 128, w);       // middle wall, south part
    b += BoxBrush(256, 160, 0, 272, 256, 128, w);    // middle wall, north part
    b += BoxBrush(256, 96, 96, 272, 160, 128, w);    // lintel
    b += BoxBrush(256, 96, 0, 272, 160, 96, portalMaterial);
    return b;
}

class DmapTest : public CollisionTest {
protected:
    void SetUp() override {
        CollisionTest::SetUp();
        AddFile("materials/dmap.mtr", DMAP_MATERIALS);
        StartDecls();
        // Light records find their materials through the deliverable's manager.
        savedMapDecls = zkMapFile::declManager;
        zkMapFile::declManager = &declManagerLocal;
    }
    void TearDown() override {
        ResetCompilerGlobals();
        zkMapFile::declManager = savedMapDecls;
        CollisionTest::TearDown();
    }
    zkDeclManager* savedMapDecls = nullptr;
    void WriteMap(const std::string& name, const std::string& text) { AddFile("maps/" + name + ".map", text); }
    // Runs the command line "dmap <arguments>".
    void Dmap(const std::string& arguments) {
        const zkCmdArgs args(("dmap " + arguments).c_str(), false);
        RunDmap(args);
    }
    // Runs it and returns the text of the error it stopped with ("" when none).
    std::string DmapError(const std::string& arguments) {
        try {
            Dmap(arguments);
        } catch (const zkException& e) {
            return e.error;
        }
        return "";
    }
    bool Printed(const std::string& fragment) const { return Output().find(fragment) != std::string::npos; }
    int Count(const std::string& text, const std::string& fragment) const {
        int n = 0;
        for (size_t at = text.find(fragment); at != std::string::npos; at = text.find(fragment, at + 1)) {
            n++;
        }
        return n;
    }
};

#endif
