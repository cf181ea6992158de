#ifndef RENDERER_MODEL_MODELDECAL_H
#define RENDERER_MODEL_MODELDECAL_H

// Decals: marks (blood, scorches) projected onto entity models and stored
// as clipped polygons in fixed-size records chained per entity. Records
// never grow: a full record gets a successor, so allocation happens only
// when a record fills up. Every frame the chain first drops triangles whose
// time is up, then each record adds itself to the view with vertex colours
// that fade with depth and age as the material's decal settings say.

#include "baselib/geometry/Bounds.h"
#include "baselib/math/DrawVert.h"
#include "baselib/math/Matrix.h"
#include "baselib/math/Plane.h"
#include "renderer/geometry/TriSurface.h"

class zkFixedWinding;
class zkMaterial;
class zkRenderModel;
class zkWinding;
struct visibleEntity_t;

constexpr int NUM_DECAL_BOUNDING_PLANES = 6;

struct decalProjectionInfo_t {
    zkVec3 projectionOrigin;
    zkBounds projectionBounds;
    // Four edge planes, the plane through the origin parallel to the
    // winding, and the winding's plane facing away: inside is behind all six.
    zkPlane boundingPlanes[NUM_DECAL_BOUNDING_PLANES];
    zkPlane fadePlanes[2];  // fully opaque between them
    zkPlane textureAxis[2]; // s and t are distances to these
    const zkMaterial* material;
    bool parallel;
    float fadeDepth;
    int startTime;
    float decalFadeValue;   // triangles facing the projection less than this are skipped
    bool force;             // project even where the material refuses overlays
};

class zkRenderModelDecal {
public:
    static constexpr int MAX_DECAL_VERTS = 40;
    static constexpr int MAX_DECAL_INDEXES = 60;
    static constexpr int WINDING_POINTS = 4;

    // False (printing why) unless the winding has four points; false too for
    // a degenerate winding (a zero-length edge, or texture coordinates that
    // do not span the quad), which would give no usable planes.
    static bool CreateProjectionInfo(decalProjectionInfo_t& info, const zkFixedWinding& winding,
                                     const zkVec3& projectionOrigin, bool parallel, float fadeDepth,
                                     const zkMaterial* material, int startTime);
    static void GlobalProjectionInfoToLocal(decalProjectionInfo_t& localInfo, const decalProjectionInfo_t& info,
                                            const zkVec3& origin, const zkMat3& axis);

    static zkRenderModelDecal* Alloc();
    static void Free(zkRenderModelDecal* decal);

    // Appends records to the chain as they fill.
    static void CreateDecal(zkRenderModelDecal* head, const zkRenderModel* model,
                            const decalProjectionInfo_t& localInfo);
    // Deletes records left without triangles; returns the new head (null
    // when none remains). The order of the kept records does not change.
    static zkRenderModelDecal* RemoveFadedDecals(zkRenderModelDecal* head, int time);
    // Adds the record to the view being built, at that view's time.
    static void AddDecalDrawSurf(zkRenderModelDecal* decal, const visibleEntity_t* viewEntity);

    const zkMaterial* material;
    triSurface_t tri;  // verts and indexes point at the arrays below
    zkDrawVert verts[MAX_DECAL_VERTS];
    float vertDepthFade[MAX_DECAL_VERTS];
    float vertStartTime[MAX_DECAL_VERTS];
    int indexes[MAX_DECAL_INDEXES];
    int indexStartTime[MAX_DECAL_INDEXES];
    zkRenderModelDecal* nextDecal;

private:
    zkRenderModelDecal();

    // Splits at the fade planes and adds up to three polygons.
    static void AddWinding(zkRenderModelDecal* head, zkFixedWinding& winding, const decalProjectionInfo_t& info);
    static void AddPolygon(zkRenderModelDecal* head, const zkWinding& polygon, const decalProjectionInfo_t& info);
    static void ProjectSurface(zkRenderModelDecal* head, const triSurface_t* geometry,
                               const decalProjectionInfo_t& info);
    // False when nothing of the record remains.
    bool KeepTrianglesAfter(int minTime);
    // The colours of every stage, stage after stage, for the record's vertices.
    void ComputeStageColors(int viewTime, uint8_t* colors) const;
};

#endif
