#ifndef RENDERER_MODEL_MAYAASCII_H
#define RENDERER_MODEL_MAYAASCII_H

// Maya ASCII scenes read into memory: polygon meshes with vertices, edges,
// triangles, texture coordinates, colours and normals, the transform nodes
// above them, and per mesh one material named after the file texture that
// feeds its shading group. Only createNode and connectAttr statements are
// acted on; vectors turn from the file's Y-up axes to Z-up as they are read.
//
// What a file gives is checked before it is stored or followed: counts are
// refused when they exceed what the text could ever fill, every index a
// statement writes through must lie inside the array its -s count made, and
// every edge, vertex, texture-coordinate and colour index of a face must name
// an entry that exists. Arrays are cleared when made, so entries a file
// declares but never gives read as zeros. Each such refusal is an error of
// the load, like the reader's own messages.
//
// Node records (transforms, file nodes, material nodes) belong to the model,
// not to the name tables: a later node of the same name replaces the table
// entry while records already linked to the earlier one keep it.

#include <cstdint>

#include "baselib/containers/HashTable.h"
#include "baselib/containers/List.h"
#include "baselib/math/Vector.h"

constexpr int MA_NAME_LENGTH = 128;
constexpr int MA_PATH_LENGTH = 1024;

// Laid out like the ASE reader's material record, so the conversion treats
// both alike; only `name` is set.
struct maMaterial_t {
    char name[MA_NAME_LENGTH];  // 128: texture path relative to the game folders
    float uOffset;              // 4
    float vOffset;              // 4
    float uTiling;              // 4
    float vTiling;              // 4
    float angle;                // 4
};
static_assert(sizeof(maMaterial_t) == 148, "material record layout");

struct maTransform_t {
    zkVec3 translate;
    zkVec3 rotate;  // degrees
    zkVec3 scale;
    maTransform_t* parent;
};

struct maVertexOffset_t {
    float offset[3];
    int vertexIndex;
};

struct maFace_t {
    int edgeNum[3];  // -k-1: edge k walked backwards
    int vertexNum[3];
    int tVertexNum[3];
    int colorNum[3];  // -1: no colour
    zkVec3 vertexNormals[3];
};

struct maMesh_t {
    char name[MA_NAME_LENGTH];
    int materialId;  // into the model's materials, -1 for none
    char materialName[MA_NAME_LENGTH];
    maTransform_t* transform;
    int numVertexes;
    zkVec3* vertexes;
    int numVertexOffsets;
    maVertexOffset_t* vertexOffsets;
    int vertexOffsetsRead;
    int numTVertexes;
    zkVec2* tvertexes;
    int numEdges;
    zkVec3* edges;  // first vertex, second vertex, smoothing flag
    int numColors;
    uint8_t* colors;  // red, green, blue, alpha per colour
    int numFaces;
    maFace_t* faces;
    int numNormals;
    zkVec3* normals;
    bool normalsParsed;
    int nextNormal;
};

struct maFileNode_t {
    char name[MA_NAME_LENGTH];
    char path[MA_PATH_LENGTH];
};

struct maMaterialNode_t {
    char name[MA_NAME_LENGTH];
    maMaterialNode_t* child;
    maFileNode_t* file;
};

struct maModel_t {
    static constexpr int TABLE_BUCKETS = 256;
    static constexpr int LIST_GRANULARITY = 32;

    maModel_t();

    long long timeStamp = 0;
    zkList<maMaterial_t*> materials;
    zkList<maMesh_t*> objects;
    zkHashTable<maTransform_t*> transformTable{TABLE_BUCKETS};
    zkHashTable<maFileNode_t*> fileTable{TABLE_BUCKETS};
    zkHashTable<maMaterialNode_t*> materialTable{TABLE_BUCKETS};
    // Every transform, file and material node record made, for freeing.
    zkList<void*> nodeRecords;
};

// Null when the file cannot be read (silently) or does not parse (with the
// reason as a warning).
maModel_t* LoadMayaAsciiModel(const char* fileName);
// The model of a NUL-terminated text; failures leave by zkException.
maModel_t* ParseMayaAscii(const char* text, const char* fileName, bool verbose);
// Frees the model and everything it owns; null does nothing.
void FreeMayaAsciiModel(maModel_t* model);

#endif
