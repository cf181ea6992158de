/*
 * Builds the ASE text of a six-vertex, eight-faced link and returns it as bytes. The vertices come
 * from the length and width, and LINK_FACES then indexes both the position list and the texture
 * coordinate list. The blocks are appended strictly in file order, with braces opened in one
 * literal and closed in a later one, so moving a piece means checking the nesting.
 */
#include "data/generator/ChainLink.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace {

struct linkVertex_t {
    float x, y, z;
    float s, t;
};

// Tips on the z axis, four corners around the middle; eight faces, counter-clockwise seen from outside.
constexpr int LINK_FACES[8][3] = {{0, 2, 3}, {0, 3, 4}, {0, 4, 5}, {0, 5, 2},
                                  {1, 3, 2}, {1, 4, 3}, {1, 5, 4}, {1, 2, 5}};

// The attribute lets the compiler check the arguments against the format; 1 and 2 are the
// positions of the format and of the first variable argument.
std::string Line(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Text beyond 255 characters is cut, but the newline is added afterwards, so the line still ends.
std::string Line(const char* format, ...) {
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    return std::string(text) + "\n";
}

}  // namespace

std::vector<uint8_t> MakeChainLinkAse(float length, float width) {
    const float half = length * 0.5f;
    const float side = width * 0.5f;
    // LINK_FACES depends on this order: 0 and 1 are the tips, 2 to 5 the corners at +x, +y, -x and
    // -y. A length of 8 and width of 2 put the tips at z 4 and -4 and the corners 1 from the axis.
    const linkVertex_t vertices[6] = {{0, 0, half, 0.5f, 0.0f},  {0, 0, -half, 0.5f, 1.0f},
                                      {side, 0, 0, 0.0f, 0.5f},  {0, side, 0, 0.25f, 0.5f},
                                      {-side, 0, 0, 0.5f, 0.5f}, {0, -side, 0, 0.75f, 0.5f}};
    std::string text = "*3DSMAX_ASCIIEXPORT\t200\n*COMMENT \"generated: the demo chain's link\"\n";
    text += "*MATERIAL_LIST {\n\t*MATERIAL_COUNT 1\n\t*MATERIAL 0 {\n\t\t*MATERIAL_NAME \"metal_trim\"\n";
    text += "\t\t*MAP_DIFFUSE {\n\t\t\t*BITMAP \"/base/textures/demo/metal_trim.tga\"\n\t\t}\n\t}\n}\n";
    text += "*GEOMOBJECT {\n\t*NODE_NAME \"link\"\n\t*MESH {\n\t\t*TIMEVALUE 0\n";
    text += Line("\t\t*MESH_NUMVERTEX %d", 6) + Line("\t\t*MESH_NUMFACES %d", 8);
    text += "\t\t*MESH_VERTEX_LIST {\n";
    for (int i = 0; i < 6; i++) {
        text += Line("\t\t\t*MESH_VERTEX %d\t%.4f\t%.4f\t%.4f", i, vertices[i].x, vertices[i].y, vertices[i].z);
    }
    text += "\t\t}\n\t\t*MESH_FACE_LIST {\n";
    for (int f = 0; f < 8; f++) {
        text += Line("\t\t\t*MESH_FACE %d:\tA:\t%d B:\t%d C:\t%d AB:\t1 BC:\t1 CA:\t1\t*MESH_SMOOTHING 1\t*MESH_MTLID 0", f,
                     LINK_FACES[f][0], LINK_FACES[f][1], LINK_FACES[f][2]);
    }
    text += "\t\t}\n" + Line("\t\t*MESH_NUMTVERTEX %d", 6) + "\t\t*MESH_TVERTLIST {\n";
    for (int i = 0; i < 6; i++) {
        text += Line("\t\t\t*MESH_TVERT %d\t%.4f\t%.4f\t0.0000", i, vertices[i].s, vertices[i].t);
    }
    text += "\t\t}\n" + Line("\t\t*MESH_NUMTVFACES %d", 8) + "\t\t*MESH_TFACELIST {\n";
    for (int f = 0; f < 8; f++) {
        text += Line("\t\t\t*MESH_TFACE %d\t%d\t%d\t%d", f, LINK_FACES[f][0], LINK_FACES[f][1], LINK_FACES[f][2]);
    }
    text += "\t\t}\n\t}\n\t*MATERIAL_REF 0\n}\n";
    return std::vector<uint8_t>(text.begin(), text.end());
}
