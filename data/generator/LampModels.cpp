#include "data/generator/LampModels.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

#include "data/generator/GeneratorMath.h"
#include "data/generator/Random.h"

namespace {

constexpr uint32_t SHARD_SEED = 0x1a3b5u;
constexpr int SHARD_COUNT = 7;
// Texture coordinates: one repeat every 32 units.
constexpr float UV_SCALE = 1.0f / 32.0f;

// The pole reaches up to the bulb's socket.
constexpr float POLE_TOP = -6.0f;

// The lamp's materials, in the order of the model's material list; the console's screen shows the entity's GUI.
enum lampMaterial_t { LAMP_METAL, LAMP_SHADE, LAMP_BULB, LAMP_SHARDS, CONSOLE_SCREEN };
const char* const MATERIAL_PICTURES[] = {"lamp_metal", "lamp_shade", "lamp_bulb", "lamp_shards", "console_screen"};

struct vertex_t {
    float x, y, z;
};

struct texCoord_t {
    float u, v;
};

// One object of the model: its vertices, triangles (outward-facing when the
// corners run counter-clockwise) and material.
struct lampPart_t {
    const char* name;
    lampMaterial_t material;
    std::vector<vertex_t> vertices;
    std::vector<std::array<int, 3>> triangles;
    // Texture coordinates per vertex; without them each face gets the planar map.
    std::vector<texCoord_t> texCoords;

    void Quad(int a, int b, int c, int d) {
        triangles.push_back({a, b, c});
        triangles.push_back({a, c, d});
    }
};

lampPart_t Box(const char* name, lampMaterial_t material, vertex_t low, vertex_t high) {
    lampPart_t part{name, material, {}, {}, {}};
    for (int i = 0; i < 8; i++) {
        part.vertices.push_back({(i & 1) != 0 ? high.x : low.x, (i & 2) != 0 ? high.y : low.y,
                                 (i & 4) != 0 ? high.z : low.z});
    }
    part.Quad(0, 2, 3, 1);  // bottom
    part.Quad(4, 5, 7, 6);  // top
    part.Quad(0, 1, 5, 4);  // -y
    part.Quad(2, 6, 7, 3);  // +y
    part.Quad(0, 4, 6, 2);  // -x
    part.Quad(1, 3, 7, 5);  // +x
    return part;
}

// The shade: the open sides of a square frustum, wide at the bottom,
// tipped by the angle about the x axis.
lampPart_t Shade(float tipDegrees, float drop) {
    lampPart_t part{"shade", LAMP_SHADE, {}, {}, {}};
    const float tip = tipDegrees * PI / 180.0f;
    const float c = std::cos(tip);
    const float s = std::sin(tip);
    const struct {
        float half, z;
    } rings[2] = {{16.0f, -2.0f}, {7.0f, 14.0f}};
    for (const auto& ring : rings) {
        const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const auto& corner : corners) {
            const float y = corner[1] * ring.half;
            part.vertices.push_back({corner[0] * ring.half, y * c - ring.z * s, y * s + ring.z * c - drop});
        }
    }
    for (int i = 0; i < 4; i++) {
        const int next = (i + 1) % 4;
        part.Quad(i, next, next + 4, i + 4);
    }
    return part;
}

// The bulb: an octahedron hanging just below the shade's rim, so it shows from the side.
lampPart_t Bulb() {
    constexpr float r = 5.0f;
    constexpr float z = -4.0f;
    lampPart_t part{
        "bulb", LAMP_BULB, {{r, 0, z}, {0, r, z}, {-r, 0, z}, {0, -r, z}, {0, 0, z + r}, {0, 0, z - r}}, {}, {}};
    for (int i = 0; i < 4; i++) {
        const int next = (i + 1) % 4;
        part.triangles.push_back({i, next, 4});
        part.triangles.push_back({next, i, 5});
    }
    return part;
}

// Flat triangles lying just above the floor around the base.
lampPart_t Shards() {
    zkDataRandom random(SHARD_SEED);
    lampPart_t part{"shards", LAMP_SHARDS, {}, {}, {}};
    const float floor = -LAMP_HEIGHT + 0.5f;
    for (int i = 0; i < SHARD_COUNT; i++) {
        const float angle = random.Range(0.0f, 2.0f * PI);
        const float distance = random.Range(14.0f, 26.0f);
        const float cx = std::cos(angle) * distance;
        const float cy = std::sin(angle) * distance;
        const float size = random.Range(1.5f, 3.5f);
        const float turn = random.Range(0.0f, 2.0f * PI);
        const int first = static_cast<int>(part.vertices.size());
        for (int k = 0; k < 3; k++) {
            const float a = turn + static_cast<float>(k) * 2.0f * PI / 3.0f;
            part.vertices.push_back({cx + std::cos(a) * size, cy + std::sin(a) * size, floor});
        }
        part.triangles.push_back({first, first + 1, first + 2});
    }
    return part;
}

lampPart_t Base() { return Box("base", LAMP_METAL, {-12, -12, -LAMP_HEIGHT}, {12, 12, -LAMP_HEIGHT + 4}); }

lampPart_t Pole() { return Box("pole", LAMP_METAL, {-1.5f, -1.5f, -LAMP_HEIGHT + 4}, {1.5f, 1.5f, POLE_TOP}); }

// The console's screen: one quad just in front of the case's +x side, its texture running once across it from the
// top left (seen from +x) so a point on it is the GUI's point.
lampPart_t Screen() {
    constexpr float x = CONSOLE_DEPTH / 2.0f + 0.25f;
    constexpr float half = CONSOLE_SCREEN_WIDTH / 2.0f;
    constexpr float top = CONSOLE_SCREEN_BOTTOM + CONSOLE_SCREEN_HEIGHT;
    lampPart_t part{"screen",
                    CONSOLE_SCREEN,
                    {{x, -half, CONSOLE_SCREEN_BOTTOM}, {x, half, CONSOLE_SCREEN_BOTTOM}, {x, half, top}, {x, -half, top}},
                    {},
                    {{0, 0}, {1, 0}, {1, 1}, {0, 1}}};
    part.Quad(0, 1, 2, 3);
    return part;
}

// --- the ASE text ---

void Append(std::string& out, const char* format, double a = 0, double b = 0, double c = 0, double d = 0) {
    char line[256];
    std::snprintf(line, sizeof(line), format, a, b, c, d);
    out += line;
}

void WriteMaterials(std::string& out) {
    constexpr int count = static_cast<int>(sizeof(MATERIAL_PICTURES) / sizeof(MATERIAL_PICTURES[0]));
    out += "*MATERIAL_LIST {\n";
    Append(out, "\t*MATERIAL_COUNT %.0f\n", count);
    for (int i = 0; i < count; i++) {
        Append(out, "\t*MATERIAL %.0f {\n", i);
        out += std::string("\t\t*MATERIAL_NAME \"") + MATERIAL_PICTURES[i] + "\"\n";
        out += "\t\t*MAP_DIFFUSE {\n";
        out += std::string("\t\t\t*BITMAP \"\\demo\\base\\textures\\demo\\") + MATERIAL_PICTURES[i] + ".tga\"\n";
        out += "\t\t\t*UVW_U_TILING 1.0\n\t\t\t*UVW_V_TILING 1.0\n";
        out += "\t\t}\n\t}\n";
    }
    out += "}\n";
}

// Texture coordinates: the side facing most along x or y takes the other
// two axes, so every face gets a stretch-free planar map.
void WriteTextureVertices(std::string& out, const lampPart_t& part) {
    Append(out, "\t\t*MESH_NUMTVERTEX %.0f\n", static_cast<double>(part.vertices.size()));
    out += "\t\t*MESH_TVERTLIST {\n";
    for (size_t i = 0; i < part.vertices.size(); i++) {
        const vertex_t& v = part.vertices[i];
        const texCoord_t planar{(v.x + v.y) * UV_SCALE, v.z * UV_SCALE};
        const texCoord_t& t = part.texCoords.empty() ? planar : part.texCoords[i];
        Append(out, "\t\t\t*MESH_TVERT %.0f\t%.4f\t%.4f\t0.0000\n", static_cast<double>(i), t.u, t.v);
    }
    out += "\t\t}\n";
    Append(out, "\t\t*MESH_NUMTVFACES %.0f\n", static_cast<double>(part.triangles.size()));
    out += "\t\t*MESH_TFACELIST {\n";
    for (size_t i = 0; i < part.triangles.size(); i++) {
        const auto& t = part.triangles[i];
        Append(out, "\t\t\t*MESH_TFACE %.0f\t%.0f\t%.0f\t%.0f\n", static_cast<double>(i), t[0], t[1], t[2]);
    }
    out += "\t\t}\n";
}

void WritePart(std::string& out, const lampPart_t& part) {
    out += "*GEOMOBJECT {\n";
    out += std::string("\t*NODE_NAME \"") + part.name + "\"\n";
    out += std::string("\t*NODE_TM {\n\t\t*NODE_NAME \"") + part.name + "\"\n";
    out += "\t\t*TM_ROW0 1.0000\t0.0000\t0.0000\n\t\t*TM_ROW1 0.0000\t1.0000\t0.0000\n";
    out += "\t\t*TM_ROW2 0.0000\t0.0000\t1.0000\n\t\t*TM_ROW3 0.0000\t0.0000\t0.0000\n\t}\n";
    out += "\t*MESH {\n\t\t*TIMEVALUE 0\n";
    Append(out, "\t\t*MESH_NUMVERTEX %.0f\n", static_cast<double>(part.vertices.size()));
    Append(out, "\t\t*MESH_NUMFACES %.0f\n", static_cast<double>(part.triangles.size()));
    out += "\t\t*MESH_VERTEX_LIST {\n";
    for (size_t i = 0; i < part.vertices.size(); i++) {
        const vertex_t& v = part.vertices[i];
        Append(out, "\t\t\t*MESH_VERTEX %.0f\t%.4f\t%.4f\t%.4f\n", static_cast<double>(i), v.x, v.y, v.z);
    }
    out += "\t\t}\n\t\t*MESH_FACE_LIST {\n";
    for (size_t i = 0; i < part.triangles.size(); i++) {
        const auto& t = part.triangles[i];
        Append(out, "\t\t\t*MESH_FACE %.0f:\tA: %.0f B: %.0f C: %.0f", static_cast<double>(i), t[0], t[1], t[2]);
        out += " AB: 1 BC: 1 CA: 1\t*MESH_SMOOTHING 1\t*MESH_MTLID 0\n";
    }
    out += "\t\t}\n";
    WriteTextureVertices(out, part);
    out += "\t}\n";
    Append(out, "\t*MATERIAL_REF %.0f\n", part.material);
    out += "}\n";
}

std::string ModelText(const char* comment, const std::vector<lampPart_t>& parts) {
    std::string out = "*3DSMAX_ASCIIEXPORT\t200\n";
    out += std::string("*COMMENT \"") + comment + "\"\n";
    WriteMaterials(out);
    for (const lampPart_t& part : parts) {
        WritePart(out, part);
    }
    return out;
}

}  // namespace

std::string MakeLampAse() {
    return ModelText("demo floor lamp, whole", {Base(), Pole(), Shade(0.0f, 0.0f), Bulb()});
}

std::string MakeSwitchPlateAse() {
    return ModelText("demo wall switch plate", {Box("plate", LAMP_METAL, {-2, -6, -8}, {2, 6, 8}),
                                                Box("toggle", LAMP_SHARDS, {-4, -1.5f, -1}, {-2, 1.5f, 4})});
}

std::string MakeConsoleAse() {
    constexpr float halfDepth = CONSOLE_DEPTH / 2.0f;
    constexpr float halfWidth = CONSOLE_WIDTH / 2.0f;
    return ModelText("demo console",
                     {Box("case", LAMP_METAL, {-halfDepth, -halfWidth, 0}, {halfDepth, halfWidth, CONSOLE_HEIGHT}),
                      Screen()});
}

std::string MakeBrokenLampAse() {
    return ModelText("demo floor lamp, broken",
                     {Base(), Pole(), Shade(28.0f, 3.0f), Box("socket", LAMP_METAL, {-2, -2, POLE_TOP}, {2, 2, -2}),
                      Shards()});
}
