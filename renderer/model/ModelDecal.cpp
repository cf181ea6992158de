/*
 * Turns a textured quad and a projection origin into a volume of planes, cuts model triangles to
 * that volume and draws the pieces until their time is up. CreateProjectionInfo builds the volume
 * in world space, GlobalProjectionInfoToLocal moves it into a model's space, and CreateDecal must
 * be given that local form because it compares it directly with the model's vertices. From there
 * each surviving triangle passes through ProjectSurface, AddWinding and AddPolygon into the first
 * record of the chain with room for it. Depth fade is worked out once, when a polygon is stored,
 * while the fade with age is recomputed whenever a record is drawn.
 */
#include "renderer/model/ModelDecal.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "baselib/geometry/Winding.h"
#include "baselib/math/Plane.h"
#include "baselib/simd/SIMDProcessor.h"
#include "framework/Common.h"
#include "renderer/FrameMemory.h"
#include "renderer/RenderSystemLocal.h"
#include "renderer/ViewRecords.h"
#include "renderer/geometry/VertexCache.h"
#include "renderer/material/Material.h"
#include "renderer/material/MaterialStage.h"
#include "renderer/model/ModelFrontEnd.h"
#include "renderer/model/RenderModel.h"
#include "renderer/world/RenderDefinitions.h"

namespace {

constexpr float CLIP_EPSILON = 0.1f;
constexpr float FADE_SPLIT_EPSILON = 0.1f;
// Depth fades at or beyond this are treated as fully faded.
constexpr float FULL_DEPTH_FADE = 0.99f;
// These two values index boundingPlanes after the four edge planes, and they are also the bit
// numbers of the cull bits in ProjectSurface, so the order of the planes must not change on its
// own.
constexpr int WINDING_PLANE = 5;
constexpr int ORIGIN_PLANE = 4;
constexpr uint8_t COLOUR_FULL = 255;
constexpr int COLOUR_BYTES = 4;
// Material parameters handed to the register evaluation of a decal vertex.
constexpr int DECAL_PARM_AGE = 4;
constexpr int DECAL_PARM_START_TIME = 5;
constexpr int DECAL_PARM_ONE = 6;

// False for a zero-length normal.
bool NormalizedSnapped(zkVec3& n) {
    const float length = n.Length();
    if (length == 0.0f) {
        return false;
    }
    n = n * (1.0f / length);
    SnapAxialNormal(n);
    return true;
}

zkVec3 Position(const zkVec5& p) {
    return zkVec3(p.x, p.y, p.z);
}

// Multiplies by the rows of the axis, which undoes its rotation as long as the rows are
// perpendicular unit vectors.
zkVec3 ToLocalDirection(const zkVec3& v, const zkMat3& axis) {
    return zkVec3(axis[0] * v, axis[1] * v, axis[2] * v);
}

// Adding normal * origin makes up for subtracting the origin from points: a point keeps the same
// distance to the plane in local space as it had in world space.
zkPlane ToLocalPlane(const zkPlane& plane, const zkVec3& origin, const zkMat3& axis) {
    return zkPlane(ToLocalDirection(plane.Normal(), axis), plane.d + plane.Normal() * origin);
}

// The texture axes through w0, w1 and w2; false when the winding's texture
// coordinates do not span two directions.
bool TextureAxes(const zkWinding& w, zkPlane axes[2]) {
    const zkVec5& p0 = w.p[0];
    const zkVec5& p1 = w.p[1];
    const zkVec5& p2 = w.p[2];
    const float ds1 = p1.s - p0.s;
    const float ds2 = p2.s - p0.s;
    const float dt1 = p1.t - p0.t;
    const float dt2 = p2.t - p0.t;
    const float denominator = dt2 * ds1 - ds2 * dt1;
    if (denominator == 0.0f) {
        return false;
    }
    const float k = 1.0f / denominator;
    const zkVec3 e1 = Position(p1) - Position(p0);
    const zkVec3 e2 = Position(p2) - Position(p0);
    // The step through space that raises s by one while t stays put; the next line does the same
    // for t. With corners (0,0,0), (4,0,0), (4,4,0) and coordinates (0,0), (1,0), (1,1), s is
    // (4,0,0) and t is (0,4,0).
    const zkVec3 s = (e1 * dt2 - e2 * dt1) * k;
    const zkVec3 t = (e2 * ds1 - e1 * ds2) * k;
    const float sLength = s * s;
    const float tLength = t * t;
    if (sLength == 0.0f || tLength == 0.0f || !std::isfinite(sLength) || !std::isfinite(tLength)) {
        return false;
    }
    // Dividing by the squared length turns the step into a gradient, so these plane normals are
    // deliberately not unit length. A step of (4,0,0) becomes (0.25,0,0), and the distance of a
    // point at x = 4 is the coordinate 1.
    const zkVec3 sNormal = s * (1.0f / sLength);
    const zkVec3 tNormal = t * (1.0f / tLength);
    axes[0] = zkPlane(sNormal, p0.s - sNormal * Position(p0));
    axes[1] = zkPlane(tNormal, p0.t - tNormal * Position(p0));
    return true;
}

float DepthFade(const zkVec3& point, const decalProjectionInfo_t& info) {
    const float scale = -1.0f / info.fadeDepth;
    float depth = scale * info.fadePlanes[0].Distance(point);
    if (depth < 0.0f) {
        depth = scale * info.fadePlanes[1].Distance(point);
    }
    if (depth < 0.0f) {
        depth = 0.0f;
    }
    return depth > FULL_DEPTH_FADE ? 0.0f : 1.0f - depth;
}

// Texture coordinates of a vertex: from the axes directly for a parallel
// projection, else of its projection from the origin onto the winding plane.
zkVec2 DecalTexCoords(const zkVec3& v, const decalProjectionInfo_t& info) {
    // For a parallel projection the vertex can be used as it is: the texture axes lie in the
    // quad's plane, so moving along the quad's normal does not change the coordinates.
    zkVec3 point = v;
    if (!info.parallel) {
        const zkPlane& plane = info.boundingPlanes[WINDING_PLANE];
        const zkVec3 dir = v - info.projectionOrigin;
        const float denominator = plane.Normal() * dir;
        // A direction along the plane never reaches it: keep the vertex.
        const float f = denominator != 0.0f ? -plane.Distance(v) / denominator : 0.0f;
        // Slides the vertex along its ray onto the quad. With the quad at z = 0 and the origin at
        // (0,0,8), the vertex (1,0,4) has the direction (1,0,-4), f becomes 1 and the point is
        // (2,0,0).
        point = v + dir * f;
    }
    return zkVec2(info.textureAxis[0].Distance(point), info.textureAxis[1].Distance(point));
}

// Touching counts as overlapping.
bool BoundsOverlap(const zkBounds& a, const zkBounds& b) {
    for (int i = 0; i < 3; i++) {
        if (a.max[i] < b.min[i] || a.min[i] > b.max[i]) {
            return false;
        }
    }
    return true;
}

// A corner clipped from a triangle that reaches past the float range can
// have a depth fade that is no number; it draws without colour.
uint8_t ColourByte(float value) {
    return static_cast<uint8_t>(value > 0.0f ? std::min(value, 255.0f) : 0.0f);
}

}  // namespace

// The geometry points into the record's own arrays, so records must stay where they were
// allocated: a member-wise copy would still refer to the arrays of the first one. Zeroed counts
// and a null material mark the record as unused, and AddPolygon may claim it for any material.
zkRenderModelDecal::zkRenderModelDecal() : material(nullptr), nextDecal(nullptr) {
    std::memset(static_cast<void*>(&tri), 0, sizeof(tri));
    tri.verts = verts;
    tri.indexes = indexes;
}

zkRenderModelDecal* zkRenderModelDecal::Alloc() {
    return new zkRenderModelDecal;
}

// Deletes this one record only and does not follow nextDecal.
void zkRenderModelDecal::Free(zkRenderModelDecal* decal) {
    delete decal;
}

// On false the info may be partly filled and must not be used.
bool zkRenderModelDecal::CreateProjectionInfo(decalProjectionInfo_t& info, const zkFixedWinding& winding,
                                              const zkVec3& projectionOrigin, bool parallel, float fadeDepth,
                                              const zkMaterial* material, int startTime) {
    if (winding.numPoints != WINDING_POINTS) {
        common->Printf("zkRenderModelDecal::CreateProjectionInfo: winding must have %d points\n", WINDING_POINTS);
        return false;
    }
    zkPlane windingPlane;
    winding.GetPlane(windingPlane);
    const zkVec3 n = windingPlane.Normal();
    const float d = windingPlane.d;
    // Distance from the quad to the projection origin along the quad's normal; it places the
    // origin plane and the second fade plane below.
    const float f = windingPlane.Distance(projectionOrigin);

    info.projectionOrigin = projectionOrigin;
    info.material = material;
    info.parallel = parallel;
    info.fadeDepth = fadeDepth;
    info.startTime = startTime;
    // Zero without a material, which turns off the facing test in ProjectSurface because no
    // absolute value is below zero.
    info.decalFadeValue = material != nullptr ? material->decalFadeValue : 0.0f;
    // Reset on each call, so a caller that wants to force the projection sets it afterwards. The
    // conversion to local space carries it along.
    info.force = false;
    winding.GetBounds(info.projectionBounds);

    for (int i = 0; i < WINDING_POINTS; i++) {
        const zkVec3 w0 = Position(winding.p[i]);
        const zkVec3 w1 = Position(winding.p[(i + 1) % WINDING_POINTS]);
        zkVec3 edgeNormal;
        if (parallel) {
            // The box must reach from the origin's plane to fadeDepth behind the quad, since
            // CreateDecal rejects whole surfaces by it.
            info.projectionBounds.AddPoint(w0 + n * f);
            info.projectionBounds.AddPoint(w0 - n * fadeDepth);
            edgeNormal = n.Cross(w1 - w0);
        } else {
            // The side planes of a point projection contain the origin and one edge each, so the
            // volume is a pyramid rather than a prism.
            edgeNormal = (projectionOrigin - w0).Cross(w1 - w0);
        }
        if (!NormalizedSnapped(edgeNormal)) {
            return false;
        }
        info.boundingPlanes[i] = zkPlane(edgeNormal, -(edgeNormal * w0));
    }
    if (!parallel) {
        info.projectionBounds.AddPoint(projectionOrigin);
    }
    // With the quad at height 0 and f = 8 this plane lies at height 8 and the next at height 0,
    // both facing outward, so inside means heights between 0 and 8.
    info.boundingPlanes[ORIGIN_PLANE] = zkPlane(n, d - f);
    info.boundingPlanes[WINDING_PLANE] = zkPlane(-n, -d);
    info.fadePlanes[0] = zkPlane(n, d - fadeDepth);
    // Lies fadeDepth short of the origin's plane and faces the quad: with f = 8 and fadeDepth = 2
    // the distance is 6 minus the height.
    info.fadePlanes[1] = zkPlane(-n, f - fadeDepth - d);
    return TextureAxes(winding, info.textureAxis);
}

void zkRenderModelDecal::GlobalProjectionInfoToLocal(decalProjectionInfo_t& localInfo,
                                                     const decalProjectionInfo_t& info, const zkVec3& origin,
                                                     const zkMat3& axis) {
    localInfo = info;
    for (int i = 0; i < NUM_DECAL_BOUNDING_PLANES; i++) {
        localInfo.boundingPlanes[i] = ToLocalPlane(info.boundingPlanes[i], origin, axis);
    }
    for (int i = 0; i < 2; i++) {
        localInfo.fadePlanes[i] = ToLocalPlane(info.fadePlanes[i], origin, axis);
        localInfo.textureAxis[i] = ToLocalPlane(info.textureAxis[i], origin, axis);
    }
    localInfo.projectionOrigin = ToLocalDirection(info.projectionOrigin - origin, axis);
    localInfo.projectionBounds.Clear();
    // A reference to the source box, read after the local box has been cleared, so localInfo and
    // info must be different objects.
    const zkBounds& b = info.projectionBounds;
    // A rotated box no longer lines up with the axes, so all eight corners are turned and boxed
    // again. The result can be larger than the volume but does not miss part of it.
    for (int corner = 0; corner < 8; corner++) {
        const zkVec3 p((corner & 1) ? b.max.x : b.min.x, (corner & 2) ? b.max.y : b.min.y,
                       (corner & 4) ? b.max.z : b.min.z);
        localInfo.projectionBounds.AddPoint(ToLocalDirection(p - origin, axis));
    }
}

void zkRenderModelDecal::CreateDecal(zkRenderModelDecal* head, const zkRenderModel* model,
                                     const decalProjectionInfo_t& localInfo) {
    for (int i = 0; i < model->NumSurfaces(); i++) {
        const renderModelSurface_t* surface = model->Surface(i);
        const triSurface_t* geometry = surface->geometry;
        if (geometry == nullptr || surface->material == nullptr) {
            continue;
        }
        // The force flag overrides only the material's refusal; surfaces without geometry or
        // material are still skipped.
        if (!surface->material->allowOverlays && !localInfo.force) {
            continue;
        }
        if (!BoundsOverlap(geometry->bounds, localInfo.projectionBounds)) {
            continue;
        }
        ProjectSurface(head, geometry, localInfo);
    }
}

// One cull byte per vertex lets most of the work be skipped: bit p stands for being outside
// bounding plane p.
void zkRenderModelDecal::ProjectSurface(zkRenderModelDecal* head, const triSurface_t* geometry,
                                        const decalProjectionInfo_t& info) {
    std::vector<uint8_t> cullBits(static_cast<size_t>(geometry->numVerts));
    simdProcessor->CullPointsForDecal(cullBits.data(), info.boundingPlanes, geometry->verts, geometry->numVerts);
    // Triangle planes are optional. Without finished ones the facing test is left out and
    // triangles at a grazing angle are projected too.
    const bool usePlanes = geometry->triPlanes != nullptr && geometry->planesDone;
    const zkVec3 facing = info.boundingPlanes[ORIGIN_PLANE].Normal();

    for (int j = 0; j + 2 < geometry->numIndexes; j += 3) {
        const int* corners = geometry->indexes + j;
        const uint8_t bits[3] = {cullBits[static_cast<size_t>(corners[0])], cullBits[static_cast<size_t>(corners[1])],
                                 cullBits[static_cast<size_t>(corners[2])]};
        // A bit shared by all three corners means the triangle lies wholly outside one plane. Bits
        // 1, 3 and 33 share bit 0 and are skipped; bits 1, 2 and 4 share none, so that triangle
        // has to be clipped.
        if ((bits[0] & bits[1] & bits[2]) != 0) {
            continue;
        }
        // The absolute value lets triangles facing either way take the mark; only those nearly
        // edge-on to the projection are dropped.
        if (usePlanes && std::fabs(facing * geometry->triPlanes[j / 3].Normal()) < info.decalFadeValue) {
            continue;
        }
        zkFixedWinding winding;
        winding.numPoints = 3;
        for (int c = 0; c < 3; c++) {
            const zkVec3& v = geometry->verts[corners[c]].xyz;
            winding.p[c] = zkVec5(v, DecalTexCoords(v, info));
        }
        const uint8_t anyOutside = bits[0] | bits[1] | bits[2];
        for (int plane = 0; plane < NUM_DECAL_BOUNDING_PLANES && winding.numPoints > 0; plane++) {
            // Clips only against planes that some corner is outside of. The planes face outward,
            // so they are negated to keep the inner side.
            if ((anyOutside & (1 << plane)) != 0) {
                winding.ClipInPlace(-info.boundingPlanes[plane], CLIP_EPSILON, false);
            }
        }
        if (winding.numPoints > 0) {
            AddWinding(head, winding, info);
        }
    }
}

// Depth fade is stored per vertex and blended across a triangle, so a polygon must not span a fade
// plane. One reaching from height 0 to height 8 in a volume of that depth would have opacity 0 at
// both ends and lose its opaque middle. The winding is cut down by each split and what is left is
// added last.
void zkRenderModelDecal::AddWinding(zkRenderModelDecal* head, zkFixedWinding& winding,
                                    const decalProjectionInfo_t& info) {
    for (const zkPlane& fadePlane : info.fadePlanes) {
        zkFixedWinding back;
        if (winding.Split(&back, fadePlane, FADE_SPLIT_EPSILON) == PLANESIDE_CROSS) {
            AddPolygon(head, back, info);
        }
    }
    AddPolygon(head, winding, info);
}

// The head must not be null, because a new record is linked behind the last one visited.
void zkRenderModelDecal::AddPolygon(zkRenderModelDecal* head, const zkWinding& polygon,
                                    const decalProjectionInfo_t& info) {
    const int points = polygon.numPoints;
    // Both limits are strict: a four-point polygon fits after 35 vertices but not after 36. A
    // polygon of n points needs n - 2 triangles, hence 3n - 6 indexes.
    auto fits = [points](const zkRenderModelDecal* d) {
        return d->tri.numVerts + points < MAX_DECAL_VERTS && d->tri.numIndexes + 3 * points - 6 < MAX_DECAL_INDEXES;
    };
    // A polygon too large for an empty record, or without a triangle, adds nothing.
    if (points < 3 || points >= MAX_DECAL_VERTS || 3 * points - 6 >= MAX_DECAL_INDEXES) {
        return;
    }
    zkRenderModelDecal* decal = head;
    zkRenderModelDecal* last = head;
    for (; decal != nullptr; decal = decal->nextDecal) {
        // Takes the first record that is unclaimed or has the same material pointer and enough
        // room, so earlier records can still be filled after later ones exist.
        if ((decal->material == nullptr || decal->material == info.material) && fits(decal)) {
            break;
        }
        last = decal;
    }
    if (decal == nullptr) {
        decal = Alloc();
        last->nextDecal = decal;
    }

    // Claims an unused record; from now on it accepts only polygons of this material.
    decal->material = info.material;
    const int first = decal->tri.numVerts;
    for (int j = 0; j < points; j++) {
        const zkVec5& p = polygon.p[j];
        zkDrawVert& v = decal->verts[first + j];
        std::memset(static_cast<void*>(&v), 0, sizeof(v));
        v.xyz.Set(p.x, p.y, p.z);
        v.st.Set(p.s, p.t);
        std::memset(v.color, COLOUR_FULL, sizeof(v.color));
        decal->vertDepthFade[first + j] = DepthFade(v.xyz, info);
        decal->vertStartTime[first + j] = static_cast<float>(info.startTime);
    }
    // A fan around the first point. Five points starting at vertex 10 give (10,11,12), (10,12,13)
    // and (10,13,14).
    for (int j = 2; j < points; j++) {
        const int at = decal->tri.numIndexes;
        decal->indexes[at] = first;
        decal->indexes[at + 1] = first + j - 1;
        decal->indexes[at + 2] = first + j;
        decal->indexStartTime[at] = decal->indexStartTime[at + 1] = decal->indexStartTime[at + 2] = info.startTime;
        decal->tri.numIndexes += 3;
    }
    decal->tri.numVerts += points;
}

// Compacts the record in place. When it returns false the vertices have not been tidied, and the
// caller deletes the record.
bool zkRenderModelDecal::KeepTrianglesAfter(int minTime) {
    int kept = 0;
    for (int i = 0; i + 2 < tri.numIndexes; i += 3) {
        // The three indexes of a triangle share one start time, so the first decides. The test is
        // strict: a triangle started exactly at minTime goes.
        if (indexStartTime[i] > minTime) {
            for (int c = 0; c < 3; c++) {
                indexes[kept + c] = indexes[i + c];
                indexStartTime[kept + c] = indexStartTime[i + c];
            }
            kept += 3;
        }
    }
    tri.numIndexes = kept;
    if (kept == 0) {
        return false;
    }
    // Drop the vertices no kept triangle uses, keeping the others in order.
    int remap[MAX_DECAL_VERTS];
    std::fill(remap, remap + MAX_DECAL_VERTS, -1);
    for (int i = 0; i < kept; i++) {
        // Any value other than -1 marks the vertex as used; the loop below replaces it with the
        // new position.
        remap[indexes[i]] = 0;
    }
    int numVerts = 0;
    for (int v = 0; v < tri.numVerts; v++) {
        if (remap[v] == -1) {
            continue;
        }
        remap[v] = numVerts;
        // The new position is never above the old one, so no vertex is overwritten before it has
        // been read. If only vertices 4, 5 and 6 are used, they move to 0, 1 and 2.
        verts[numVerts] = verts[v];
        vertDepthFade[numVerts] = vertDepthFade[v];
        vertStartTime[numVerts] = vertStartTime[v];
        numVerts++;
    }
    tri.numVerts = numVerts;
    for (int i = 0; i < kept; i++) {
        indexes[i] = remap[indexes[i]];
    }
    return true;
}

// The old head may be deleted here, so callers must continue with the returned pointer.
zkRenderModelDecal* zkRenderModelDecal::RemoveFadedDecals(zkRenderModelDecal* head, int time) {
    zkRenderModelDecal* newHead = nullptr;
    zkRenderModelDecal** link = &newHead;
    for (zkRenderModelDecal* decal = head; decal != nullptr;) {
        // Read first, because the record may be deleted below.
        zkRenderModelDecal* next = decal->nextDecal;
        bool keep = false;
        // A record that was allocated but never filled has no material and is deleted as well.
        if (decal->material != nullptr) {
            // At time 10000 with a stay of 2000 and a fade of 1000, triangles started at 7000 or
            // earlier are removed.
            keep = decal->KeepTrianglesAfter(time - decal->material->decalFadeTime - decal->material->decalStayTime);
        }
        if (keep) {
            *link = decal;
            // Points at the kept record's own link, so the next kept record is attached there and
            // deleted ones drop out of the chain.
            link = &decal->nextDecal;
        } else {
            delete decal;
        }
        decal = next;
    }
    *link = nullptr;
    return newHead;
}

// Needs a material, and room in colors for four bytes per vertex and stage.
void zkRenderModelDecal::ComputeStageColors(int viewTime, uint8_t* colors) const {
    const int stay = std::max(material->decalStayTime, 0);
    const int fade = std::max(material->decalFadeTime, 0);
    // At least 1, since the age is divided by it below.
    const int life = std::max(stay + fade, 1);
    // As many registers as the material has: its constants and temporaries
    // come after the fixed ones.
    std::vector<float> registers(static_cast<size_t>(std::max(material->numRegisters, 1)));
    materialViewParms_t viewParms{};
    viewParms.time = viewTime;
    const int numStages = material->GetNumStages();

    // Registers are evaluated again for each vertex because polygons with different start times
    // can share a record.
    for (int v = 0; v < tri.numVerts; v++) {
        const float age = static_cast<float>(viewTime) - vertStartTime[v];
        float fadeFraction = 0.0f;
        if (fade >= 1 && age > static_cast<float>(stay)) {
            // Starts only once the stay is over: with a stay of 2000 and a fade of 1000, an age of
            // 2500 gives 0.5, while the age parameter below becomes 2500 / 3000, about 0.83.
            fadeFraction = std::clamp((age - static_cast<float>(stay)) / static_cast<float>(fade), 0.0f, 1.0f);
        }
        float parms[MAX_ENTITY_SHADER_PARMS] = {1.0f, 1.0f, 1.0f, 1.0f};
        parms[DECAL_PARM_AGE] = std::clamp(age / static_cast<float>(life), 0.0f, 1.0f);
        parms[DECAL_PARM_START_TIME] = vertStartTime[v];
        parms[DECAL_PARM_ONE] = 1.0f;
        material->EvaluateRegisters(registers.data(), parms, &viewParms, nullptr);

        for (int s = 0; s < numStages; s++) {
            const materialStage_t& stage = material->stages[s];
            // With 10 vertices, vertex 2 of stage 1 starts at byte (10 + 2) * 4 = 48.
            uint8_t* out = colors + (static_cast<size_t>(s) * tri.numVerts + v) * COLOUR_BYTES;
            for (int c = 0; c < COLOUR_BYTES; c++) {
                const float start = material->decalStartColor[c];
                const float colour = start + (material->decalEndColor[c] - start) * fadeFraction;
                // The age fade, the stage's register and the stored depth fade multiply, so a zero
                // in one of them makes the channel zero.
                out[c] = ColourByte(colour * registers[static_cast<size_t>(stage.color[c])] * vertDepthFade[v] * 255.0f);
            }
        }
    }
}

void zkRenderModelDecal::AddDecalDrawSurf(zkRenderModelDecal* decal, const visibleEntity_t* viewEntity) {
    // Also keeps a fresh record, whose material is still null, from reaching the material access
    // below.
    if (decal->tri.numIndexes == 0) {
        return;
    }
    const frameView_t* view = renderSystemLocal.currentView;
    const int viewTime = view != nullptr ? view->renderView.viewTimeMs : 0;
    const zkMaterial* material = decal->material;
    const int numStages = material->GetNumStages();
    vertCache_t* stageColors = nullptr;
    const int bytesPerStage = COLOUR_BYTES * decal->tri.numVerts;
    if (numStages > 0 && decal->tri.numVerts > 0) {
        std::vector<uint8_t> colors(static_cast<size_t>(numStages) * static_cast<size_t>(bytesPerStage));
        decal->ComputeStageColors(viewTime, colors.data());
        // The first stage's colours become the vertices' own colours. This has to come before the
        // vertices are passed to the vertex cache below.
        for (int v = 0; v < decal->tri.numVerts; v++) {
            std::memcpy(decal->verts[v].color, &colors[static_cast<size_t>(v) * COLOUR_BYTES], COLOUR_BYTES);
        }
        stageColors = vertexCache.AllocFrameTemp(colors.data(), static_cast<int>(colors.size()));
    }

    // The surface for this frame gets its own header, so the frame's cache handle is not written
    // into the lasting record. Its vertex and index pointers still refer to the record's arrays.
    triSurface_t* copy = static_cast<triSurface_t*>(R_FrameAlloc(static_cast<int>(sizeof(triSurface_t))));
    *copy = decal->tri;
    copy->ambientCache =
        vertexCache.AllocFrameTemp(decal->verts, decal->tri.numVerts * static_cast<int>(sizeof(zkDrawVert)));
    const renderEntity_t* renderEntity =
        viewEntity != nullptr && viewEntity->entity != nullptr ? &viewEntity->entity->stored : nullptr;
    const zkPixelRect noScissor{};
    viewSurface_t* added = R_AddViewSurface(copy, viewEntity, renderEntity, material,
                                            viewEntity != nullptr ? viewEntity->scissor : noScissor);
    // No surface may come back, in which case there is nothing to attach the stage colours to.
    if (added != nullptr) {
        added->stageColorCache = stageColors;
        // The distance in bytes from one stage's colours to the next.
        added->stageColorBytes = bytesPerStage;
        added->stageColorCount = numStages;
    }
}
