// The closed surface of a convex volume given by outward planes: each plane's
// large base square clipped by all the others is one face, drawn as a fan.

#include <cstring>

#include "baselib/geometry/Winding.h"
#include "framework/Common.h"
#include "renderer/geometry/TriSurface.h"
#include "renderer/world/DerivedData.h"

namespace {

constexpr float POLYTOPE_CLIP_EPSILON = 0.1f;

// The face of plane `face`: clipped by every other plane; empty when a clip
// removes it.
void BuildFace(int face, int numPlanes, const zkPlane* planes, zkFixedWinding& winding) {
    winding.InitFromPlane(planes[face].Normal(), -planes[face].d);
    for (int j = 0; j < numPlanes; j++) {
        if (j == face) {
            continue;
        }
        if (!winding.ClipInPlace(-planes[j], POLYTOPE_CLIP_EPSILON, false)) {
            break;
        }
    }
}

}  // namespace

triSurface_t* R_PolytopeSurface(int numPlanes, const zkPlane* planes, zkWinding** windings) {
    if (numPlanes > MAX_POLYTOPE_PLANES) {
        common->Error("R_PolytopeSurface: more than %d planes", MAX_POLYTOPE_PLANES);
    }
    zkFixedWinding faces[MAX_POLYTOPE_PLANES];
    int numVerts = 0;
    int numIndexes = 0;
    for (int i = 0; i < numPlanes; i++) {
        BuildFace(i, numPlanes, planes, faces[i]);
        if (faces[i].numPoints > 2) {
            numVerts += faces[i].numPoints;
            numIndexes += 3 * (faces[i].numPoints - 2);
        }
    }

    triSurface_t* tri = R_AllocStaticTriSurf();
    R_AllocStaticTriSurfVerts(tri, numVerts);
    R_AllocStaticTriSurfIndexes(tri, numIndexes);
    for (int i = 0; i < numPlanes; i++) {
        const zkFixedWinding& face = faces[i];
        if (face.numPoints == 0) {
            continue;
        }
        if (windings != nullptr) {
            windings[i] = face.Copy();
        }
        // A face of one or two points has no triangle and was not counted:
        // its points must not be appended past the counted vertices.
        if (face.numPoints < 3) {
            continue;
        }
        const int first = tri->numVerts;
        for (int p = 0; p < face.numPoints; p++) {
            zkDrawVert& vert = tri->verts[tri->numVerts++];
            std::memset(static_cast<void*>(&vert), 0, sizeof(vert));
            vert.xyz.Set(face.p[p].x, face.p[p].y, face.p[p].z);
        }
        for (int k = 1; k < face.numPoints - 1; k++) {
            tri->indexes[tri->numIndexes++] = first;
            tri->indexes[tri->numIndexes++] = first + k;
            tri->indexes[tri->numIndexes++] = first + k + 1;
        }
    }
    R_BoundTriSurf(tri);
    return tri;
}
