#ifndef MAPCOMPILER_DMAPMODELS_H
#define MAPCOMPILER_DMAPMODELS_H

// Where the compiler gets the surfaces of "func_static" models from, for
// inlining them into the world and for the world's T-junction pass: by
// default the engine's model manager; tests install a source of their own.

#include <vector>

#include "baselib/math/DrawVert.h"

class zkMaterial;

struct dmapModelSurface_t {
    const zkMaterial* material = nullptr;
    std::vector<zkDrawVert> verts;
    std::vector<int> indexes;  // three per triangle
};

class zkDmapModelSource {
public:
    virtual ~zkDmapModelSource() = default;
    // The model's surfaces; false when the model cannot be had.
    virtual bool GetSurfaces(const char* modelName, std::vector<dmapModelSurface_t>& surfaces) = 0;
};

// The source in use; null means none.
extern zkDmapModelSource* dmapModelSource;

// The named model's surfaces through the installed source; an empty list
// (after one printed line) when there is no source or no such model.
std::vector<dmapModelSurface_t> DmapModelSurfaces(const char* modelName);

#endif
