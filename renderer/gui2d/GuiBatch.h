#ifndef RENDERER_GUI2D_GUIBATCH_H
#define RENDERER_GUI2D_GUIBATCH_H

// The 2D drawing of a frame: stretched pictures, triangles and vertex lists
// in the 640 x 480 virtual screen, collected into triangle lists grouped by
// material and colour. At the moments the render system chooses, the batch
// becomes one orthographic view drawn by the ordinary back end, or its
// surfaces join the 3D view being rendered (GUIs on world surfaces).
//
// The three arrays keep their storage across Clear, so a steady stream of
// frames allocates nothing once the largest frame has been seen.

#include <vector>

#include "baselib/math/DrawVert.h"

class zkMaterial;
class zkDemoFile;
struct demoGuiBatch_t;
class zkVec2;

struct guiBatchSurface_t {
    const zkMaterial* material;
    float color[4];
    int firstVert;
    int numVerts;
    int firstIndex;
    int numIndexes;
};

class zkGuiBatch {
public:
    static constexpr int SURFACE_GRANULARITY = 16;
    static constexpr int GEOMETRY_GRANULARITY = 1000;

    // Empties everything (storage kept) and opens a fresh surface.
    void Clear();
    // Releases the storage; the batch holds no surface afterwards.
    void Free();
    void NewSurface();

    void SetColor(float r, float g, float b, float a);
    void DrawStretchPic(float x, float y, float w, float h, float s1, float t1, float s2, float t2,
                        const zkMaterial* material);
    void DrawStretchTri(const zkVec2& p1, const zkVec2& p2, const zkVec2& p3, const zkVec2& t1, const zkVec2& t2,
                        const zkVec2& t3, const zkMaterial* material);
    void DrawVertexList(const zkDrawVert* verts, const int* indexes, int numVerts, int numIndexes,
                        const zkMaterial* material, bool clip);

    // Queues the batch as a full-screen 2D view; the contents stay.
    void EmitFullScreenView();
    void EmitIntoCurrentView(const float modelMatrix[16], bool depthHack);
    void EmitSurfaceToView(const guiBatchSurface_t& surface, const float modelMatrix[16],
                           const float modelViewMatrix[16], bool depthHack);
    void WriteDemoRecord(zkDemoFile* file) const;
    // Replaces the contents with a batch read from a render demo. A surface
    // whose ranges or indexes fall outside the batch is dropped.
    void LoadDemoRecord(const demoGuiBatch_t& record);

    // Null only before the first Clear or after Free.
    guiBatchSurface_t* CurrentSurface() { return surfaces.empty() ? nullptr : &surfaces.back(); }
    const std::vector<guiBatchSurface_t>& Surfaces() const { return surfaces; }
    const std::vector<int>& Indexes() const { return indexes; }
    const std::vector<zkDrawVert>& Verts() const { return verts; }

private:
    std::vector<guiBatchSurface_t> surfaces;
    std::vector<int> indexes;
    std::vector<zkDrawVert> verts;

    void SwitchMaterial(const zkMaterial* material);
    void AppendFlatVertex(float x, float y, float s, float t);
    void AppendUnclipped(const zkDrawVert* source, const int* sourceIndexes, int numVerts, int numIndexes);
    void AppendAsPolygons(const zkDrawVert* source, const int* sourceIndexes, int numIndexes);
};

#endif
