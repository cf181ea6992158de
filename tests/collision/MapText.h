#ifndef TESTS_COLLISION_MAPTEXT_H
#define TESTS_COLLISION_MAPTEXT_H

// Map text for collision fixtures: the materials, axial box brushes, brushes
// of explicit planes, flat patches, entities and the fixture room.

#include <sstream>
#include <string>
#include <vector>

#include "baselib/math/Plane.h"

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

// A brush of explicit planes (a b c d with a x + b y + c z + d = 0, normals outwards).
inline std::string PlaneBrush(const std::vector<zkPlane>& planes) {
    std::ostringstream out;
    out.precision(9);
    out << "{\n brushDef3\n {\n";
    for (const zkPlane& p : planes) {
        out << "  ( " << p.a << " " << p.b << " " << p.c << " " << p.d
            << " ) ( ( 0.0078125 0 0 ) ( 0 0.0078125 0 ) ) \"textures/solid\"\n";
    }
    out << " }\n}\n";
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

#endif
