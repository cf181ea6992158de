// Lit copies of model surfaces: which triangles face a light, which
// vertices lie inside its volume, and the copy that keeps only the
// triangles the light can reach.

#include <algorithm>
#include <vector>

#include "baselib/simd/SIMDProcessor.h"
#include "renderer/FrameMemory.h"
#include "renderer/RenderCVars.h"
#include "renderer/RenderSystemLocal.h"
#include "renderer/frontend/FrontEndMath.h"
#include "renderer/frontend/Interaction.h"
#include "renderer/geometry/TriSurface.h"
#include "renderer/material/Material.h"
#include "renderer/world/RenderDefinitions.h"

namespace {

// Builds, for one model surface and one light, a reduced index list over the source's own
// vertices. R_BuildLitSurface drives the work: it fills the facing bytes and vertex cull bits in
// the caller's surfaceCullInfo_t, then filters the triangles with them and clips the doubtful ones
// against the light planes when the precise setting is on. Both arrays are made on first use,
// reused while their pointers are set, and remain with the caller until R_FreeLightCullInfo
// releases them. The shadow test at the end stands apart, working only from the surface bounds and
// the current view's near distance.
constexpr int MAX_CLIP_POINTS = 20;

// Clipping a convex polygon by one plane adds at most one point, so a triangle cut by all six
// light planes has at most 9 points, well within the array.
struct litPolygon_t {
    int numPoints;
    zkVec3 points[MAX_CLIP_POINTS];
};

// Keeps the part of the polygon at least LIGHT_CLIP_EPSILON in front of the plane.
void ClipLitPolygon(litPolygon_t& polygon, const zkPlane& plane) {
    float dists[MAX_CLIP_POINTS + 1];
    bool anyFront = false;
    bool anyBack = false;
    for (int i = 0; i < polygon.numPoints; i++) {
        dists[i] = plane.Distance(polygon.points[i]);
        anyFront = anyFront || dists[i] > LIGHT_CLIP_EPSILON;
        anyBack = anyBack || dists[i] < LIGHT_CLIP_EPSILON;
    }
    // A polygon that only touches the margin counts as gone: if every corner is at distance 0.1 or
    // less, nothing is left to light.
    if (!anyFront) {
        polygon.numPoints = 0;
        return;
    }
    if (!anyBack) {
        return;
    }
    litPolygon_t out;
    out.numPoints = 0;
    for (int i = 0; i < polygon.numPoints; i++) {
        const int j = (i + 1) % polygon.numPoints;
        const float di = dists[i] - LIGHT_CLIP_EPSILON;
        const float dj = dists[j] - LIGHT_CLIP_EPSILON;
        if (di >= 0.0f && out.numPoints < MAX_CLIP_POINTS) {
            out.points[out.numPoints++] = polygon.points[i];
        }
        // The edge crosses the shifted plane, so di and dj lie on opposite sides of zero and the
        // division is by a nonzero number. With distances 1.1 and -0.9, di is 1, dj is -1 and the
        // new point sits halfway, at f = 0.5.
        if ((di >= 0.0f) != (dj >= 0.0f) && out.numPoints < MAX_CLIP_POINTS) {
            const float f = di / (di - dj);
            out.points[out.numPoints++] = polygon.points[i] + (polygon.points[j] - polygon.points[i]) * f;
        }
    }
    polygon = out;
}

// Whether anything of an ambiguous triangle survives the light planes its corners name.
bool TriangleReachesLight(const triSurface_t* tri, int a, int b, int c, int planeBits,
                          const surfaceCullInfo_t& cull) {
    litPolygon_t polygon;
    polygon.numPoints = 3;
    polygon.points[0] = tri->verts[a].xyz;
    polygon.points[1] = tri->verts[b].xyz;
    polygon.points[2] = tri->verts[c].xyz;
    for (int i = 0; i < 6 && polygon.numPoints > 0; i++) {
        // A plane missing from planeBits has all three corners at least 0.1 in front of it, so
        // clipping by it would change nothing.
        if ((planeBits & (1 << i)) != 0) {
            ClipLitPolygon(polygon, cull.localClipPlanes[i]);
        }
    }
    return polygon.numPoints > 0;
}

// When this returns true, R_BuildLitSurface skips the facing computation and keeps triangles
// whichever way they point.
bool IncludesBackFaces(const zkRenderEntityLocal* entity, const zkRenderLightLocal* light,
                       const zkMaterial* material) {
    const zkMaterial* lightShader = light->lightShader;
    return r_lightAllBackFaces.GetBool() || lightShader->fogLight || lightShader->ambientLight ||
           lightShader->blendLight || (material->GetMaterialFlags() & (MF_NOSHADOWS | MF_NOSELFSHADOW)) != 0 ||
           entity->stored.noSelfShadow || entity->stored.castsNoShadow;
}

// Keeps the triangles the filter accepts; returns the index count.
template <class Keep>
int CopyTriangles(const triSurface_t* source, int* out, Keep keep) {
    int count = 0;
    for (int i = 0, t = 0; i < source->numIndexes; i += 3, t++) {
        const int* tri = &source->indexes[i];
        if (keep(t, tri[0], tri[1], tri[2])) {
            out[count++] = tri[0];
            out[count++] = tri[1];
            out[count++] = tri[2];
        }
    }
    return count;
}

bool Contains(const zkBounds& box, const zkVec3& point) {
    for (int i = 0; i < 3; i++) {
        if (point[i] < box.min[i] || point[i] > box.max[i]) {
            return false;
        }
    }
    return true;
}

}  // namespace

// Does nothing if the facing bytes already exist, so they must be freed before a moved light or
// entity can be taken into account. The light origin is brought into entity space once, which lets
// the surface's own triangle planes be used unchanged.
void R_ComputeLightFacing(const zkRenderEntityLocal* entity, triSurface_t* surface, const zkRenderLightLocal* light,
                          surfaceCullInfo_t& lightCull) {
    if (lightCull.facing != nullptr) {
        return;
    }
    zkVec3 localLight;
    R_WorldPointToLocal(entity->placementMatrix, light->globalLightOrigin, localLight);
    const int numTris = surface->numIndexes / 3;
    if (!surface->planesDone || surface->triPlanes == nullptr) {
        R_ComputeFacePlanes(surface);
    }
    lightCull.facing = static_cast<uint8_t*>(R_StaticAlloc(numTris + 1));
    for (int t = 0; t < numTris; t++) {
        // A light lying exactly in the triangle's plane counts as in front.
        lightCull.facing[t] = surface->triPlanes[t].Distance(localLight) >= 0.0f ? 1 : 0;
    }
    // The extra last entry makes index numTris read as front facing: a surface of 12 triangles
    // gets 13 bytes, and facing[12] is 1.
    lightCull.facing[numTris] = 1;
}

void R_ComputeLightCullBits(const zkRenderEntityLocal* entity, const triSurface_t* surface,
                            const zkRenderLightLocal* light, surfaceCullInfo_t& lightCull) {
    if (lightCull.vertexCullBits != nullptr) {
        return;
    }
    int frontBits = 0;
    for (int i = 0; i < 6; i++) {
        // The light's planes are negated so that positive distances mean inside the light. All six
        // are stored before the early exit below, so they are valid whenever vertexCullBits is
        // set.
        R_WorldPlaneToLocal(entity->placementMatrix, -light->frustum[i], lightCull.localClipPlanes[i]);
        if (surface->bounds.DistanceToPlane(lightCull.localClipPlanes[i]) >= LIGHT_CLIP_EPSILON) {
            frontBits |= 1 << i;
        }
    }
    // 63 is all six plane bits: the whole bounding box is inside the light, so the marker value
    // replaces a per-vertex array.
    if (frontBits == 63) {
        lightCull.vertexCullBits = LIGHT_CULL_ALL_FRONT;
        return;
    }
    const int numVerts = surface->numVerts;
    // The memory must start at zero, because planes that the whole box clears are skipped below
    // and their bits are never written. The minimum of one keeps the request nonzero for a surface
    // without vertices.
    lightCull.vertexCullBits = static_cast<uint8_t*>(R_ClearedStaticAlloc(std::max(numVerts, 1)));
    std::vector<float> dists(static_cast<size_t>(std::max(numVerts, 1)));
    for (int i = 0; i < 6; i++) {
        if ((frontBits & (1 << i)) != 0) {
            continue;
        }
        simdProcessor->DotPlaneVerts(dists.data(), lightCull.localClipPlanes[i], surface->verts, numVerts);
        simdProcessor->CompareLessBit(lightCull.vertexCullBits, static_cast<uint8_t>(i), dists.data(),
                                      LIGHT_CLIP_EPSILON, numVerts);
    }
}

void R_FreeLightCullInfo(surfaceCullInfo_t& lightCull) {
    if (lightCull.facing != nullptr) {
        R_StaticFree(lightCull.facing);
        lightCull.facing = nullptr;
    }
    if (lightCull.vertexCullBits != nullptr) {
        // The all-front marker is not an allocation and must never reach R_StaticFree. Resetting
        // both pointers makes a repeated call harmless and lets the arrays be computed again.
        if (lightCull.vertexCullBits != LIGHT_CULL_ALL_FRONT) {
            R_StaticFree(lightCull.vertexCullBits);
        }
        lightCull.vertexCullBits = nullptr;
    }
}

// Returns null when no triangle survives, so callers must check the result. The copied indexes
// keep the source's vertex numbering, which is why numVerts stays that of the source even if few
// triangles remain.
triSurface_t* R_BuildLitSurface(const zkRenderEntityLocal* entity, triSurface_t* surface,
                                const zkRenderLightLocal* light, const zkMaterial* material,
                                surfaceCullInfo_t& lightCull) {
    renderSystemLocal.frameCounters.createLightTris++;
    const bool backFaces = IncludesBackFaces(entity, light, material);
    triSurface_t* lit = R_AllocStaticTriSurf();
    R_ShareTriSurfVerts(lit, surface);
    lit->numVerts = surface->numVerts;
    lit->sourceSurface = surface;
    if (!backFaces) {
        R_ComputeLightFacing(entity, surface, light, lightCull);
    }
    R_ComputeLightCullBits(entity, surface, light, lightCull);

    const uint8_t* facing = lightCull.facing;
    const uint8_t* bits = lightCull.vertexCullBits;
    // Nothing can be rejected in this case, so the source's indexes and bounds are reused without
    // filtering.
    if (bits == LIGHT_CULL_ALL_FRONT && backFaces) {
        R_ShareTriSurfIndexes(lit, surface);
        lit->numIndexes = surface->numIndexes;
        lit->bounds = surface->bounds;
        return lit;
    }
    // Room for every source index is reserved, since the number kept is known only after
    // filtering.
    R_AllocStaticTriSurfIndexes(lit, surface->numIndexes);
    const bool precise = r_usePreciseTriangleInteractions.GetBool();
    auto keep = [&](int t, int a, int b, int c) {
        // The backFaces test has to come first, as facing may be null when back faces are
        // included.
        if (!backFaces && facing[t] == 0) {
            return false;
        }
        if (bits == LIGHT_CULL_ALL_FRONT) {
            return true;
        }
        // A common bit means all three corners are outside the same plane: bits 1, 3 and 5 share
        // bit 0, so the triangle is dropped.
        if ((bits[a] & bits[b] & bits[c]) != 0) {
            return false;
        }
        // Three corners outside different planes leave the answer open: bits 1, 2 and 4 share
        // none, and their union 7 has the triangle clipped by planes 0, 1 and 2. A corner with no
        // bits is inside the light, so such a triangle is kept without clipping.
        if (precise && bits[a] != 0 && bits[b] != 0 && bits[c] != 0) {
            return TriangleReachesLight(surface, a, b, c, bits[a] | bits[b] | bits[c], lightCull);
        }
        return true;
    };
    lit->numIndexes = CopyTriangles(surface, lit->indexes, keep);
    if (lit->numIndexes == 0) {
        R_ReleaseTriSurf(lit);
        return nullptr;
    }
    // Bounds come from the kept triangles only, so they can be tighter than the source's.
    simdProcessor->MinMaxIndexedVerts(lit->bounds.min, lit->bounds.max, lit->verts, lit->indexes, lit->numIndexes);
    R_GrowTriSurfIndexes(lit, lit->numIndexes);
    return lit;
}

// A conservative test: true means the line from light to view meets the grown bounding box, not
// that the mesh itself blocks it. Both points must be in the same space as the surface bounds.
bool R_ViewMayBeInShadow(const triSurface_t* surface, const zkVec3& localView, const zkVec3& localLight) {
    const frameView_t* view = renderSystemLocal.currentView;
    float zNear = r_znear.GetFloat();
    if (view != nullptr && view->renderView.nearClipQuarter) {
        zNear *= 0.25f;
    }
    // The box grows by twice the near distance on every side; a near distance of 4, quartered to
    // 1, gives a margin of 2.
    const float expand = zNear * 2.0f;
    zkBounds box = surface->bounds;
    for (int i = 0; i < 3; i++) {
        box.min[i] -= expand;
        box.max[i] += expand;
    }
    if (Contains(box, localView) || Contains(box, localLight)) {
        return true;
    }
    for (int axis = 0; axis < 3; axis++) {
        float face;
        // Only a face with the light strictly outside it and the view on or past it can be where
        // the line enters the box. This also guarantees that the two coordinates differ, so the
        // division below is never by zero.
        if (localLight[axis] < box.min[axis] && localView[axis] >= box.min[axis]) {
            face = box.min[axis];
        } else if (localLight[axis] > box.max[axis] && localView[axis] <= box.max[axis]) {
            face = box.max[axis];
        } else {
            continue;
        }
        // With the light at 0, the face at 10 and the view at 40, f is 0.25, and the hit point is
        // then checked against the other two axes.
        const float f = (face - localLight[axis]) / (localView[axis] - localLight[axis]);
        const zkVec3 hit = localLight + (localView - localLight) * f;
        bool inside = true;
        for (int k = 0; k < 3; k++) {
            if (k != axis && (hit[k] < box.min[k] || hit[k] > box.max[k])) {
                inside = false;
            }
        }
        if (inside) {
            return true;
        }
    }
    return false;
}
