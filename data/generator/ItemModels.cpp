/*
 * Builds small convex meshes and writes them as ASE text, and paints the pictures that go on them.
 * A model function collects polygons in a zkAseMesh, directly or through Prism or CrateBoxAse, and
 * Text then prints the whole mesh. A surface function fills a height field first and gives it to
 * Paint, which derives the normal map, the specular map and the diffuse colours from that one
 * field. Texture layout ties the two halves together: prism walls use the left three quarters of a
 * picture and the caps the rest.
 */
#include "data/generator/ItemModels.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

#include "data/generator/GeneratorMath.h"

namespace {

constexpr int SIDES = 8;
constexpr int PICTURE_SIZE = 128;
constexpr int PUFF_SIZE = 64;

struct zkPoint {
    float x, y, z;
};

struct zkCorner {
    zkPoint position;
    float u, v;
};

zkPoint Sub(const zkPoint& a, const zkPoint& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

zkPoint Cross(const zkPoint& a, const zkPoint& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

zkPoint Unit(const zkPoint& p) {
    const float length = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
    // A zero vector is returned as it is, which avoids dividing by zero for a polygon without
    // area.
    return length > 0.0f ? zkPoint{p.x / length, p.y / length, p.z / length} : p;
}

// A flat-shaded mesh: every polygon has corners of its own, so each face
// carries its own normal and texture coordinates.
class zkAseMesh {
public:
    // A convex polygon, its corners counter-clockwise seen from outside.
    void AddPolygon(const std::vector<zkCorner>& corners) {
        // Taken before the corners are added, so the new faces index this polygon's own corners.
        const int first = static_cast<int>(positions.size());
        for (const zkCorner& c : corners) {
            positions.push_back(c.position);
            texCoords.push_back({c.u, c.v});
        }
        // The first three corners decide the normal of the whole polygon, so there must be at
        // least three and these must not lie on one line.
        const zkPoint normal =
            Unit(Cross(Sub(corners[1].position, corners[0].position), Sub(corners[2].position, corners[0].position)));
        // Splits the polygon into a fan round its first corner: four corners give (0, 1, 2) and
        // (0, 2, 3), and n corners give n - 2 triangles. The fan covers the polygon correctly only
        // because it is convex.
        for (size_t i = 1; i + 1 < corners.size(); i++) {
            faces.push_back({{first, first + static_cast<int>(i), first + static_cast<int>(i) + 1}, normal});
        }
    }

    // Painted with the material "models/demo/<name>".
    std::string Text(const std::string& name) const { return Text(name, "models\\demo\\" + name); }

    // Painted with the material of that path, written with backslashes.
    std::string Text(const std::string& name, const std::string& materialPath) const {
        std::string out;
        Line(out, "*3DSMAX_ASCIIEXPORT\t200");
        Line(out, "*COMMENT \"made by the data generator\"");
        Line(out, "*MATERIAL_LIST {");
        Line(out, "\t*MATERIAL_COUNT 1");
        Line(out, "\t*MATERIAL 0 {");
        Line(out, "\t\t*MATERIAL_NAME \"" + name + "\"");
        Line(out, "\t\t*MAP_DIFFUSE {");
        Line(out, "\t\t\t*BITMAP \"\\base\\" + materialPath + ".tga\"");
        Line(out, "\t\t}");
        Line(out, "\t}");
        Line(out, "}");
        Line(out, "*GEOMOBJECT {");
        Line(out, "\t*NODE_NAME \"" + name + "\"");
        Line(out, "\t*NODE_TM {");
        Line(out, "\t\t*TM_ROW0 1.0000\t0.0000\t0.0000");
        Line(out, "\t\t*TM_ROW1 0.0000\t1.0000\t0.0000");
        Line(out, "\t\t*TM_ROW2 0.0000\t0.0000\t1.0000");
        Line(out, "\t\t*TM_ROW3 0.0000\t0.0000\t0.0000");
        Line(out, "\t}");
        Line(out, "\t*MESH {");
        Line(out, "\t\t*TIMEVALUE 0");
        Line(out, Format("\t\t*MESH_NUMVERTEX %zu", positions.size()));
        Line(out, Format("\t\t*MESH_NUMFACES %zu", faces.size()));
        Line(out, "\t\t*MESH_VERTEX_LIST {");
        for (size_t i = 0; i < positions.size(); i++) {
            const zkPoint& p = positions[i];
            Line(out, Format("\t\t\t*MESH_VERTEX %zu\t%.4f\t%.4f\t%.4f", i, p.x, p.y, p.z));
        }
        Line(out, "\t\t}");
        Line(out, "\t\t*MESH_FACE_LIST {");
        for (size_t i = 0; i < faces.size(); i++) {
            const int* v = faces[i].corners;
            Line(out, Format("\t\t\t*MESH_FACE %zu:\tA: %d B: %d C: %d AB: 1 BC: 1 CA: 1", i, v[0], v[1], v[2]) +
                          "\t*MESH_SMOOTHING 0\t*MESH_MTLID 0");
        }
        Line(out, "\t\t}");
        Line(out, Format("\t\t*MESH_NUMTVERTEX %zu", texCoords.size()));
        Line(out, "\t\t*MESH_TVERTLIST {");
        for (size_t i = 0; i < texCoords.size(); i++) {
            Line(out, Format("\t\t\t*MESH_TVERT %zu\t%.4f\t%.4f\t0.0000", i, texCoords[i][0], texCoords[i][1]));
        }
        Line(out, "\t\t}");
        Line(out, Format("\t\t*MESH_NUMTVFACES %zu", faces.size()));
        Line(out, "\t\t*MESH_TFACELIST {");
        for (size_t i = 0; i < faces.size(); i++) {
            // Positions and texture coordinates are added in pairs, so the same three indices
            // serve both face lists.
            const int* v = faces[i].corners;
            Line(out, Format("\t\t\t*MESH_TFACE %zu\t%d\t%d\t%d", i, v[0], v[1], v[2]));
        }
        Line(out, "\t\t}");
        Line(out, "\t\t*MESH_NORMALS {");
        for (size_t i = 0; i < faces.size(); i++) {
            const zkPoint& n = faces[i].normal;
            Line(out, Format("\t\t\t*MESH_FACENORMAL %zu\t%.4f\t%.4f\t%.4f", i, n.x, n.y, n.z));
            // Repeats the face's normal at each of its corners, which keeps the edges hard.
            for (int corner : faces[i].corners) {
                Line(out, Format("\t\t\t\t*MESH_VERTEXNORMAL %d\t%.4f\t%.4f\t%.4f", corner, n.x, n.y, n.z));
            }
        }
        Line(out, "\t\t}");
        Line(out, "\t}");
        Line(out, "\t*MATERIAL_REF 0");
        Line(out, "}");
        return out;
    }

private:
    struct zkFace {
        int corners[3];
        zkPoint normal;
    };

    static void Line(std::string& out, const std::string& text) {
        out += text;
        out += '\n';
    }

    // Text beyond 255 characters is cut off, so only lines of numbers go through here; names and
    // paths are joined as strings by the caller.
    template <class... Args>
    static std::string Format(const char* format, Args... args) {
        char buffer[256];
        std::snprintf(buffer, sizeof(buffer), format, args...);
        return buffer;
    }

    // Parallel to texCoords: entry i of both describes the same corner, and AddPolygon is the only
    // place that adds to them.
    std::vector<zkPoint> positions;
    std::vector<std::array<float, 2>> texCoords;
    std::vector<zkFace> faces;
};

// A prism of `sides` faces round the z axis from z 0 to `height`; the sides
// take the left part of the picture (u 0..0.75), the caps its right quarter.
zkAseMesh Prism(int sides, float radius, float height) {
    zkAseMesh mesh;
    const float sideShare = 0.75f;
    auto rim = [&](int i, float z) {
        // The remainder brings corner `sides` back to angle 0, so the last wall ends on exactly
        // the position where the first one starts, with no rounding gap.
        const float angle = 2.0f * PI * static_cast<float>(i % sides) / static_cast<float>(sides);
        return zkPoint{radius * std::cos(angle), radius * std::sin(angle), z};
    };
    for (int i = 0; i < sides; i++) {
        // Each wall gets an equal strip of the picture: with 8 sides, wall 1 runs from u 0.09375
        // to 0.1875.
        const float u0 = sideShare * static_cast<float>(i) / static_cast<float>(sides);
        const float u1 = sideShare * static_cast<float>(i + 1) / static_cast<float>(sides);
        mesh.AddPolygon({{rim(i, 0.0f), u0, 0.0f},
                         {rim(i + 1, 0.0f), u1, 0.0f},
                         {rim(i + 1, height), u1, 1.0f},
                         {rim(i, height), u0, 1.0f}});
    }
    std::vector<zkCorner> top;
    std::vector<zkCorner> bottom;
    for (int i = 0; i < sides; i++) {
        const float angle = 2.0f * PI * static_cast<float>(i) / static_cast<float>(sides);
        // The cap's circle stays inside the right quarter: u runs from 0.775 to 0.975 and v from
        // 0.1 to 0.9, clear of the walls' part.
        const float u = 0.875f + 0.1f * std::cos(angle);
        const float v = 0.5f + 0.4f * std::sin(angle);
        top.push_back({rim(i, height), u, v});
        // Runs round the rim backwards so that the bottom faces down: with 8 sides the corners are
        // 0, 7, 6 and on to 1, the first being corner 8 wrapped to 0.
        bottom.push_back({rim(sides - i, 0.0f), u, v});
    }
    mesh.AddPolygon(top);
    mesh.AddPolygon(bottom);
    return mesh;
}

// Goes from a at t 0 to b at t 1; the result is opaque whatever alpha the inputs have.
zkDataColor Mix(const zkDataColor& a, const zkDataColor& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1.0f};
}

zkDataColor Scaled(const zkDataColor& c, float k) { return {c.r * k, c.g * k, c.b * k, 1.0f}; }

// The three maps from a height field and a colour for each texel.
template <class ColourOf>
zkSurfaceMaps Paint(const zkDataField& height, float bumpiness, float shine, ColourOf colourOf) {
    // colourOf is called once per texel with its x and y. The height field should be PICTURE_SIZE
    // on each side to match the maps, as At wraps and would repeat or crop any other size without
    // complaint.
    zkSurfaceMaps maps{zkDataImage(PICTURE_SIZE, PICTURE_SIZE), NormalMapFromHeight(height, bumpiness),
                       zkDataImage(PICTURE_SIZE, PICTURE_SIZE)};
    for (int y = 0; y < PICTURE_SIZE; y++) {
        for (int x = 0; x < PICTURE_SIZE; x++) {
            maps.diffuse.Set(x, y, colourOf(x, y));
            // Raised parts shine more: height 0 keeps 0.6 of the shine and height 1 all of it, so
            // a shine of 0.15 runs from 0.09 to 0.15.
            const float s = std::clamp(shine * (0.6f + 0.4f * height.At(x, y)), 0.0f, 1.0f);
            maps.specular.Set(x, y, {s, s, s, 1.0f});
        }
    }
    return maps;
}

// A box from (x0, y0, 0) to (x1, y1, top) painted as the crate.
std::string CrateBoxAse(float x0, float x1, float y0, float y1, float top) {
    // Corners 0 to 3 go counter-clockwise round the bottom as seen from above, and corner i + 4
    // lies straight above corner i. This needs x0 < x1 and y0 < y1; a swapped pair would turn the
    // faces inward.
    const zkPoint p[8] = {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0},
                          {x0, y0, top}, {x1, y0, top}, {x1, y1, top}, {x0, y1, top}};
    // Each face is counter-clockwise from outside and shows the whole picture.
    const int quads[6][4] = {{4, 5, 6, 7}, {3, 2, 1, 0}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
    zkAseMesh mesh;
    for (const auto& q : quads) {
        mesh.AddPolygon({{p[q[0]], 0.0f, 0.0f}, {p[q[1]], 1.0f, 0.0f}, {p[q[2]], 1.0f, 1.0f}, {p[q[3]], 0.0f, 1.0f}});
    }
    return mesh.Text("crate");
}

}  // namespace

std::string MakeCrateAse() {
    // Centred in x and y but standing on z 0: the box runs from -12 to 12 and up to 24.
    const float h = CRATE_SIZE / 2.0f;
    return CrateBoxAse(-h, h, -h, h, CRATE_SIZE);
}

std::string MakeDoorPanelAse(float side) {
    const float outer = side * DOOR_PANEL_WIDTH;
    const float h = DOOR_PANEL_THICKNESS / 2.0f;
    // Side -1 puts the outer edge at -24 and side 1 at 24. Sorting the two ends keeps x0 below x1
    // either way, which the winding in CrateBoxAse depends on.
    return CrateBoxAse(std::min(0.0f, outer), std::max(0.0f, outer), -h, h, DOOR_PANEL_HEIGHT);
}

std::string MakeGlassPaneAse() {
    const float w = GLASS_PANE_WIDTH / 2.0f;
    const float h = GLASS_PANE_HEIGHT;
    // Counter-clockwise seen from the south (-y), the whole picture once across it.
    zkAseMesh mesh;
    // Here v is 1 at the foot and 0 at the top, the reverse of the crate's and the prism's walls.
    mesh.AddPolygon(
        {{{-w, 0, 0}, 0.0f, 1.0f}, {{w, 0, 0}, 1.0f, 1.0f}, {{w, 0, h}, 1.0f, 0.0f}, {{-w, 0, h}, 0.0f, 0.0f}});
    // The material lies outside models/demo, so its path is given in full.
    return mesh.Text("glass_pane", "textures\\glass\\pane");
}

std::string MakeSecurityCameraAse() {
    // With a length of 16 the box runs from x -4 to 12. It is centred on the origin in y and z, so
    // it turns about its own axis instead of standing on z 0.
    const float back = -CAMERA_LENGTH / 4.0f;
    const float front = CAMERA_LENGTH + back;
    const float h = CAMERA_WIDTH / 2.0f;
    const zkPoint p[8] = {{back, -h, -h}, {front, -h, -h}, {front, h, -h}, {back, h, -h},
                          {back, -h, h},  {front, -h, h},  {front, h, h},  {back, h, h}};
    // Uses the corner numbering of CrateBoxAse: top, bottom, then the four walls, each
    // counter-clockwise from outside.
    const int quads[6][4] = {{4, 5, 6, 7}, {3, 2, 1, 0}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
    zkAseMesh mesh;
    for (const auto& q : quads) {
        mesh.AddPolygon({{p[q[0]], 0.0f, 0.0f}, {p[q[1]], 1.0f, 0.0f}, {p[q[2]], 1.0f, 1.0f}, {p[q[3]], 0.0f, 1.0f}});
    }
    // The name also picks the material, so the camera takes the canister's pictures.
    return mesh.Text("canister");
}

std::string MakeCanisterAse() { return Prism(SIDES, CANISTER_RADIUS, CANISTER_HEIGHT).Text("canister"); }

std::string MakeEnergyCellAse() { return Prism(6, CELL_RADIUS, CELL_HEIGHT).Text("energy_cell"); }

std::string MakeHealthSporeAse() { return Prism(8, SPORE_RADIUS, SPORE_HEIGHT).Text("health_spore"); }

zkSurfaceMaps MakeCrateSurface(zkDataRandom& random) {
    // Planks across the face inside a frame, with a wood grain along them.
    const zkDataField grain = ValueNoise(PICTURE_SIZE, 16, random);
    const int frame = 12;
    const int plank = 26;
    zkDataField height(PICTURE_SIZE, PICTURE_SIZE);
    for (int y = 0; y < PICTURE_SIZE; y++) {
        for (int x = 0; x < PICTURE_SIZE; x++) {
            const bool border = x < frame || y < frame || x >= PICTURE_SIZE - frame || y >= PICTURE_SIZE - frame;
            // The 104 rows inside the frame hold exactly four planks of 26, with seams at rows 12,
            // 38, 64 and 90, each two rows thick. The border test must come first: above the frame
            // y - frame is negative, and so is its remainder, which would count as a seam.
            const bool seam = !border && ((y - frame) % plank) < 2;
            // x * 4 reaches 508, past the edge of the field; At wraps it round.
            height.At(x, y) = border ? 1.0f : (seam ? 0.0f : 0.55f + 0.1f * grain.At(x * 4, y));
        }
    }
    const zkDataColor light{0.62f, 0.45f, 0.26f, 1.0f};
    const zkDataColor dark{0.38f, 0.25f, 0.13f, 1.0f};
    return Paint(height, 2.0f, 0.15f, [&](int x, int y) {
        const float streak = grain.At(x * 4, y);
        // Darkens by depth: a seam at height 0 keeps half its colour, the frame at height 1 all of
        // it.
        return Scaled(Mix(dark, light, streak), 0.5f + 0.5f * height.At(x, y));
    });
}

zkSurfaceMaps MakeCanisterSurface(zkDataRandom& random) {
    // Painted metal with two dark bands round the body and scuffs.
    const zkDataField wear = ValueNoise(PICTURE_SIZE, 12, random);
    zkDataField height(PICTURE_SIZE, PICTURE_SIZE);
    for (int y = 0; y < PICTURE_SIZE; y++) {
        for (int x = 0; x < PICTURE_SIZE; x++) {
            // Rows 20 to 29 and 98 to 107 mirror each other about the middle, so the bands look
            // the same whichever way up the picture is mapped.
            const bool band = (y >= 20 && y < 30) || (y >= 98 && y < 108);
            height.At(x, y) = (band ? 0.8f : 0.5f) + 0.08f * wear.At(x, y);
        }
    }
    const zkDataColor paint{0.75f, 0.18f, 0.12f, 1.0f};
    const zkDataColor steel{0.35f, 0.36f, 0.38f, 1.0f};
    return Paint(height, 3.0f, 0.6f, [&](int x, int y) {
        // Finds the bands by height instead of testing the rows again. With wear between 0 and 1 a
        // band is at least 0.8 and the paint at most 0.58, so changes to those heights must keep
        // 0.7 between them.
        const bool band = height.At(x, y) > 0.7f;
        // Only the strongest wear shows: nothing up to 0.7, then 0.3 steel at 0.8 and 0.9 at 1.
        const float scuff = std::clamp((wear.At(x, y) - 0.7f) * 3.0f, 0.0f, 1.0f);
        return band ? steel : Mix(paint, steel, scuff);
    });
}

zkSurfaceMaps MakeEnergyCellSurface(zkDataRandom& random) {
    // A glowing green core behind a dark casing with a rib every eighth of the way round.
    const zkDataField flicker = ValueNoise(PICTURE_SIZE, 8, random);
    zkDataField height(PICTURE_SIZE, PICTURE_SIZE);
    for (int y = 0; y < PICTURE_SIZE; y++) {
        for (int x = 0; x < PICTURE_SIZE; x++) {
            // A wall of the six-sided cell covers 0.75 / 6 of the picture, which is 16 texels, so
            // each wall starts with one rib three texels wide. The solid rows at top and bottom
            // close the casing.
            const bool rib = x % 16 < 3 || y < 16 || y >= PICTURE_SIZE - 16;
            height.At(x, y) = rib ? 1.0f : 0.3f;
        }
    }
    const zkDataColor casing{0.2f, 0.21f, 0.24f, 1.0f};
    const zkDataColor core{0.3f, 1.0f, 0.45f, 1.0f};
    return Paint(height, 2.5f, 0.8f, [&](int x, int y) {
        // The casing and the core are told apart by height, so their two heights must stay on
        // either side of 0.5.
        return height.At(x, y) > 0.5f ? casing : Scaled(core, 0.8f + 0.2f * flicker.At(x, y));
    });
}

zkDataImage MakeSmokePuff(zkDataRandom& random) {
    const zkDataField lumps = ValueNoise(PUFF_SIZE, 6, random);
    zkDataImage image(PUFF_SIZE, PUFF_SIZE);
    // 31.5, halfway between the two middle texels, so that dx and dy run evenly from -1 to 1.
    const float centre = (PUFF_SIZE - 1) / 2.0f;
    for (int y = 0; y < PUFF_SIZE; y++) {
        for (int x = 0; x < PUFF_SIZE; x++) {
            const float dx = (static_cast<float>(x) - centre) / centre;
            const float dy = (static_cast<float>(y) - centre) / centre;
            // Reaches 0 at distance 1, the middle of each edge; the clamp holds the corners at 0,
            // where the distance is about 1.41.
            const float falloff = std::clamp(1.0f - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
            // Squaring makes the rim fade out gently. Halfway out the falloff is 0.5, so with
            // lumps at 1 the density is 0.25 and the alpha 0.375; near the middle the factor 1.5
            // can pass 1 and is clamped.
            const float density = falloff * falloff * (0.6f + 0.4f * lumps.At(x, y));
            image.Set(x, y, {1.0f, 1.0f, 1.0f, std::clamp(density * 1.5f, 0.0f, 1.0f)});
        }
    }
    return image;
}
