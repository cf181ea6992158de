#ifndef RENDERER_GEOMETRY_DEFORM_H
#define RENDERER_GEOMETRY_DEFORM_H

// Surface deforms: geometry rebuilt every time a surface is added to a view
// (sprites and coronas facing the viewer, tubes, flares, expand, move,
// turbulent texture coordinates, eyeballs). The result is a new record in
// frame memory whose vertices live only in the frame-temporary vertex cache;
// the model's own geometry is never modified.
//
// The routines take what they read of the material and the view as a plain
// deformInput_t, so they do not depend on how materials store their deform
// or how the view keeps its parameters: the front end fills the record from
// the material's deform kind, registers and table and from the view.

#include "baselib/math/Matrix.h"
#include "baselib/math/Vector.h"

class zkDeclTable;
struct triSurface_t;

enum deformKind_t : int {
    DEFORM_NONE = 0,        // none, or "jitter"
    DEFORM_SPRITE = 1,      // "sprite"
    DEFORM_TUBE = 2,        // "tube", "beam"
    DEFORM_FLARE = 3,       // "flare": register 0 is the spread
    DEFORM_CORONA = 4,      // "corona": register 0 is the size
    DEFORM_EXPAND = 5,      // "expand": register 0 is the distance
    DEFORM_MOVE = 6,        // "move": register 0 is the distance
    DEFORM_EYEBALL = 7,     // "eyeBall"
    DEFORM_TURBULENT = 10,  // "turbulent": range, time offset, domain and a table
};

constexpr int MAX_EYEBALL_TRIS = 10;
constexpr int MAX_EYEBALL_ISLANDS = 6;
constexpr int MAX_EYEBALL_SURFACE_TRIS = 60;
constexpr int NUM_FLARE_VERTS = 16;
constexpr int NUM_FLARE_INDEXES = 54;
extern const int flareIndexes[NUM_FLARE_INDEXES];

// The viewer in the surface's own space.
struct deformView_t {
    zkVec3 viewer;  // view origin
    zkVec3 left;    // view axis row 1, negated in a mirror view
    zkVec3 up;      // view axis row 2
};

struct deformInput_t {
    deformKind_t kind;
    float registers[3];       // evaluated values of the material's deform registers
    const zkDeclTable* table; // the turbulent deform's table
    bool receivesLighting;    // stage count differs from the ambient stage count
    deformView_t view;
};

// The view origin and axis taken into the space of a model matrix (16
// floats, GL order, translation in the last row).
deformView_t R_DeformViewInSpace(const zkVec3& viewOrigin, const zkMat3& viewAxis, const float modelMatrix[16],
                                 bool isMirror);

// The replacement geometry, or null when the surface keeps its own (no
// deform, r_skipDeforms, a rejected surface, no vertex-cache space).
triSurface_t* R_DeformSurface(const triSurface_t* source, const deformInput_t& input);

struct eyeballIsland_t {
    int tris[MAX_EYEBALL_TRIS];
    int numTris;
    zkVec3 mins;
    zkVec3 maxs;
    zkVec3 mid;
};

void R_FloodEyeballIsland(const triSurface_t* tri, int triangle, bool taken[], eyeballIsland_t* island);
// The quad's boundary in walking order; out holds the vertex count.
int R_WalkQuadOutline(const triSurface_t* tri, int out[]);

#endif
