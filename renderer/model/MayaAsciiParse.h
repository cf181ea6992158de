#ifndef RENDERER_MODEL_MAYAASCIIPARSE_H
#define RENDERER_MODEL_MAYAASCIIPARSE_H

// What the Maya ASCII statement reader and the mesh finishing share.

#include "renderer/model/MayaAscii.h"

// Throws the zkException "Maya Loader '<file>': <what>".
[[noreturn]] void MayaLoaderError(const char* fileName, const char* what);

// A cleared heap array of count elements (null for 0); counts below 0 or too
// large for one heap request are refused as errors of the load.
void* MayaClearedArray(const char* fileName, long long count, long long elementSize);

// The steps after a mesh body has ended: vertices from edges, corner
// normals, the corner swap, vertex offsets, and the verbose lines.
void FinishMayaMesh(const char* fileName, maMesh_t* mesh, const char* parentName, bool verbose);
// Each mesh's material from its shading group.
void ResolveMayaMaterials(maModel_t* model);
// Scales, rotates and moves every mesh's vertices by its transform chain.
void ApplyMayaTransforms(maModel_t* model);

#endif
