#ifndef RENDERER_MODEL_MODELASE_H
#define RENDERER_MODEL_MODELASE_H

// The ASE reader: 3ds Max ASCII exports turned into an in-memory record of
// geometry objects (with their meshes and animation frames) and materials
// (with their diffuse bitmap). A small tokeniser of its own reads the text;
// unknown keywords are skipped.
//
// Counts and indexes in the text are untrusted. Beyond the format's own
// checks, the reader refuses what would write past an array: list entries
// beyond their declared count, colour faces naming a missing colour vertex,
// normals before their face, counts larger than the text could hold, and
// over-long words. A mesh whose declared counts outgrow the lists it really
// received keeps the counts of its lists, so the conversion only reads
// entries that exist. Every refusal is a recoverable error, after which
// nothing of the model is kept. Counts are also bounded over the whole
// file: all lists together may not declare more entries than the text has
// bytes, so memory and time stay linear in the file's size. A mesh left
// with a negative count (declared, with no list to replace it) is a
// warning and no model: its loader falls back to the default model.

#include <cstdint>

#include "baselib/containers/List.h"
#include "baselib/math/Vector.h"

constexpr int ASE_NAME_LENGTH = 128;
// Both lists of a model and the frames of an object start with this room
// and grow by it.
constexpr int ASE_LIST_GRANULARITY = 32;

struct aseFace_t {
    int vertexNum[3];         // corners A, C, B of the file's face line
    int tVertexNum[3];        // the same corner order
    zkVec3 faceNormal;
    zkVec3 vertexNormals[3];  // one per corner slot
    uint8_t vertexColors[3][4];  // R, G, B, A per corner slot
};

struct aseMesh_t {
    int timeValue;
    int numVertexes;
    int numTVertexes;
    int numCVertexes;
    int numFaces;
    int numTVFaces;
    int numCVFaces;
    zkVec3 transform[4];      // rows of the object's own mesh; frames keep zeros
    bool colorsParsed;
    bool normalsParsed;
    zkVec3* vertexes;
    zkVec2* tvertexes;        // (u, 1 - v)
    zkVec3* cvertexes;
    aseFace_t* faces;
    // Entries the arrays really hold (the declared counts may change after a
    // list was read).
    int vertexCapacity;
    int tvertexCapacity;
    int cvertexCapacity;
    int faceCapacity;
};

struct aseMaterial_t {
    char name[ASE_NAME_LENGTH];  // diffuse bitmap, relative to the game folders
    float uOffset;
    float vOffset;
    float uTiling;
    float vTiling;
    float angle;
};

struct aseObject_t {
    char name[ASE_NAME_LENGTH];  // rest of the *NODE_NAME line, quotes included
    int materialRef;
    aseMesh_t mesh;
    zkList<aseMesh_t*> frames;
};

struct aseModel_t {
    int64_t timeStamp;
    zkList<aseMaterial_t*> materials;
    zkList<aseObject_t*> objects;
};

// Null when the file cannot be read (no message) or declares a negative
// count (after a warning); otherwise the parsed model.
aseModel_t* LoadAseModel(const char* fileName);
// Raises a recoverable error for a malformed text and keeps nothing of it
// then; null after a warning for a mesh left with a negative count.
aseModel_t* ParseAseText(const char* text, bool verbose);
// Null does nothing.
void FreeAseModel(aseModel_t* model);

#endif
