// Surface deforms (see Deform.h).

#include "renderer/geometry/Deform.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "baselib/math/DrawVert.h"
#include "baselib/math/Plane.h"
#include "framework/Common.h"
#include "framework/decl/DeclTable.h"
#include "renderer/FrameMemory.h"
#include "renderer/RenderCVars.h"
#include "renderer/geometry/TriSurface.h"
#include "renderer/geometry/VertexCache.h"

// Rebuilds a surface on the CPU according to its material's deform, such as quads turned to the
// viewer, flares with a soft fringe or wobbling texture coordinates. R_DeformSurface picks the
// deformer, which allocates a surface in frame memory, fills the shared scratch vertices and
// normally ends in Finish, where they are copied to the vertex cache. The source surface is only
// read. Because the scratch buffer is shared, one deform must be finished before the next begins.
// The view in the input must be in the surface's own space, which R_DeformViewInSpace provides.
const int flareIndexes[NUM_FLARE_INDEXES] = {0,  4,  5,  0,  5,  6,  0,  6,  7,  0,  7, 1, 1, 7,  8,  1,  8,  9,
                                             15, 4,  0,  15, 0,  3,  3,  0,  1,  3,  1, 2, 2, 1,  9,  2,  9,  10,
                                             14, 15, 3,  14, 3,  13, 13, 3,  2,  13, 2, 12, 12, 2, 11, 11, 2, 10};

namespace {

// Pairs of positions, within a quad's six indexes, of its two triangles' edges.
constexpr int tubeEdgeVerts[6][2] = {{0, 1}, {1, 2}, {2, 0}, {3, 4}, {4, 5}, {5, 3}};

constexpr int VERTS_PER_QUAD = 4;
constexpr int INDEXES_PER_QUAD = 6;
// About 1/sqrt(2), which turns the distance from centre to corner of a square into half its side.
constexpr float SPRITE_RADIUS_SCALE = 0.707f;
// Starting value of the search for the shortest edges; a real edge must be shorter than this to be
// picked.
constexpr float TUBE_NO_EDGE = 999999.0f;
// A flare is fully bright once the cosine to the viewer reaches 1/8.
constexpr float FLARE_BRIGHTNESS_SCALE = 8.0f * 256.0f;
// The corners of a flare sample the middle of the texture and its fringe the s = 0 edge, so the
// image itself supplies the fade between them.
constexpr float FLARE_CORE_S = 0.5f;
constexpr float FLARE_FRINGE_S = 0.0f;
constexpr float FLARE_T = 0.5f;
// Position weights and phase scale of the turbulent deform.
constexpr float NOISE_X = 0.003f;
constexpr float NOISE_Y = 0.007f;
constexpr float NOISE_Z = 0.011f;
constexpr float NOISE_T_PHASE = 0.5f;
constexpr float EYEBALL_ST_CENTRE = 0.5f;
// An eyeball surface consists of the eye itself and two marker triangles, one for the origin and
// one for the point looked at.
constexpr int EYEBALL_NUM_ISLANDS = 3;

// The deformed vertices only have to live until the vertex cache copies them.
std::vector<zkDrawVert> deformVerts;

zkDrawVert* ZeroedVerts(int count) {
    // Refills the whole buffer, so nothing of the previous deform shows through. It may also
    // reallocate, which makes pointers from earlier calls invalid.
    deformVerts.assign(static_cast<size_t>(count), zkDrawVert{});
    return deformVerts.data();
}

zkVec3 Normalized(zkVec3 v) {
    v.Normalize();
    return v;
}

// Zeroed memory leaves verts, indexes and the cache pointers null; the caller must set indexes
// before the surface is used.
triSurface_t* NewSurface(int numVerts, int numIndexes) {
    auto* tri = static_cast<triSurface_t*>(R_FrameAllocZeroed(sizeof(triSurface_t)));
    tri->numVerts = numVerts;
    tri->numIndexes = numIndexes;
    return tri;
}

int* NewIndexes(int count) {
    return static_cast<int*>(R_FrameAlloc(count * static_cast<int>(sizeof(int))));
}

// Tangents when lit, then the vertices into the frame-temporary cache.
triSurface_t* Finish(triSurface_t* tri, zkDrawVert* verts, const deformInput_t& input) {
    // The tangent code reads and writes through tri->verts, so the scratch buffer is attached for
    // that call only. Left attached, the pointer would refer to the vertices of the next deform.
    if (input.receivesLighting) {
        tri->verts = verts;
        R_DeriveTriSurfTangents(tri, false);
        tri->verts = nullptr;
    }
    tri->ambientCache = vertexCache.AllocFrameTemp(verts, tri->numVerts * static_cast<int>(sizeof(zkDrawVert)));
    // A failed cache allocation yields null, so no caller gets a surface with indexes but no
    // vertices.
    return tri->ambientCache != nullptr ? tri : nullptr;
}

bool QuadCountsValid(const triSurface_t* src) {
    // Four vertices and six indexes to a quad: 8 vertices demand exactly 12 indexes. An empty
    // surface passes.
    return src->numVerts % VERTS_PER_QUAD == 0 &&
           src->numIndexes == (src->numVerts / VERTS_PER_QUAD) * INDEXES_PER_QUAD;
}

// Two triangles per quad, facing the viewer, with st running over the square.
void WriteFacingQuad(zkDrawVert* verts, int* indexes, int q, const zkVec3& mid, const zkVec3& left,
                     const zkVec3& up) {
    // Quad q owns its vertices and indexes outright. For q = 2 these are vertices 8 to 11 and
    // index slots 12 to 17, filled with 8, 9, 10, 8, 10, 11.
    const int v = VERTS_PER_QUAD * q;
    verts[v].xyz = mid + left + up;
    verts[v].st.Set(0, 0);
    verts[v + 1].xyz = mid - left + up;
    verts[v + 1].st.Set(1, 0);
    verts[v + 2].xyz = mid - left - up;
    verts[v + 2].st.Set(1, 1);
    verts[v + 3].xyz = mid + left - up;
    verts[v + 3].st.Set(0, 1);
    const int pattern[INDEXES_PER_QUAD] = {0, 1, 2, 0, 2, 3};
    for (int k = 0; k < INDEXES_PER_QUAD; k++) {
        indexes[INDEXES_PER_QUAD * q + k] = v + pattern[k];
    }
}

// Takes the four vertices stored in sequence, not those the indexes name, so it relies on each
// quad's vertices lying together.
zkVec3 QuadMid(const triSurface_t* src, int q) {
    const zkDrawVert* v = src->verts + VERTS_PER_QUAD * q;
    return (v[0].xyz + v[1].xyz + v[2].xyz + v[3].xyz) * 0.25f;
}

triSurface_t* R_AutospriteDeform(const triSurface_t* src, const deformInput_t& input) {
    if (src->numVerts % VERTS_PER_QUAD != 0) {
        common->Warning("R_AutospriteDeform: shader had odd vertex count");
        return nullptr;
    }
    if (!QuadCountsValid(src)) {
        common->Warning("R_AutospriteDeform: autosprite had odd index count");
        return nullptr;
    }
    triSurface_t* tri = NewSurface(src->numVerts, src->numIndexes);
    tri->indexes = NewIndexes(src->numIndexes);
    zkDrawVert* verts = ZeroedVerts(src->numVerts);
    for (int q = 0; q < src->numVerts / VERTS_PER_QUAD; q++) {
        const zkVec3 mid = QuadMid(src, q);
        // Only the first corner is measured, so a quad that is not square becomes a square. With a
        // side of 20 the corner lies 14.14 from the middle, the radius is 10, and the new side is
        // again 20.
        const float radius = SPRITE_RADIUS_SCALE * (src->verts[VERTS_PER_QUAD * q].xyz - mid).Length();
        WriteFacingQuad(verts, tri->indexes, q, mid, input.view.left * radius, input.view.up * radius);
    }
    return Finish(tri, verts, input);
}

triSurface_t* R_CoronaDeform(const triSurface_t* src, const deformInput_t& input) {
    if (src->numVerts % VERTS_PER_QUAD != 0) {
        common->Warning("R_CoronaDeform: corona had odd vertex count");
        return nullptr;
    }
    if (!QuadCountsValid(src)) {
        common->Warning("R_CoronaDeform: corona had odd index count");
        return nullptr;
    }
    triSurface_t* tri = NewSurface(src->numVerts, src->numIndexes);
    tri->indexes = NewIndexes(src->numIndexes);
    zkDrawVert* verts = ZeroedVerts(src->numVerts);
    // Register 0 scales the corona. At 0.5 the factor is 1, and the half side then equals the full
    // distance from the centre to the first corner.
    const float size = 2.0f * input.registers[0];
    for (int q = 0; q < src->numVerts / VERTS_PER_QUAD; q++) {
        zkVec3 mid = QuadMid(src, q);
        float radius = size * (src->verts[VERTS_PER_QUAD * q].xyz - mid).Length();
        // A collapsed quad or a scale of zero or less would give no usable size, so the half side
        // falls back to one unit.
        if (radius <= 0.0f) {
            radius = 1.0f;
        }
        // Pulled toward the viewer so the corona is not cut by nearby walls.
        const zkVec3 toViewer = input.view.viewer - mid;
        const float distance = toViewer.Length();
        if (distance > 0.0f) {
            // Moves by one radius but never past the viewer: with a radius of 50 and the viewer 30
            // away the shift is 30. The test above avoids dividing by zero when the viewer is at
            // the centre.
            mid += toViewer * (std::min(radius, distance) / distance);
        }
        WriteFacingQuad(verts, tri->indexes, q, mid, input.view.left * radius, input.view.up * radius);
        // The scratch vertices start with colour zero, so white has to be written explicitly.
        for (int k = 0; k < VERTS_PER_QUAD; k++) {
            std::memset(verts[VERTS_PER_QUAD * q + k].color, 255, 4);
        }
    }
    return Finish(tri, verts, input);
}

triSurface_t* R_TubeAlignDeform(const triSurface_t* src, const deformInput_t& input) {
    if (src->numVerts % VERTS_PER_QUAD != 0) {
        common->Error("R_AutospriteDeform: shader had odd vertex count");
    }
    if (!QuadCountsValid(src)) {
        common->Error("R_AutospriteDeform: autosprite had odd index count");
    }
    triSurface_t* tri = NewSurface(src->numVerts, src->numIndexes);
    tri->indexes = NewIndexes(src->numIndexes);
    // The vertices keep their source numbers, so the source's indexes can be copied as they are.
    // The test avoids a memcpy from a possibly null pointer when there are none.
    if (src->numIndexes > 0) {
        std::memcpy(tri->indexes, src->indexes, sizeof(int) * src->numIndexes);
    }
    zkDrawVert* verts = ZeroedVerts(src->numVerts);
    // Treats the quad as a strip: its two shortest edges are the ends, the line between their
    // middles is the axis, and both ends are turned about that axis to face the viewer.
    for (int q = 0; q < src->numVerts / VERTS_PER_QUAD; q++) {
        const int* quad = src->indexes + INDEXES_PER_QUAD * q;
        float lengths[6];
        for (int e = 0; e < 6; e++) {
            const zkVec3& a = src->verts[quad[tubeEdgeVerts[e][0]]].xyz;
            lengths[e] = (a - src->verts[quad[tubeEdgeVerts[e][1]]].xyz).Length();
        }
        // For a quad of 4 by 40 with indexes 0, 1, 2, 0, 2, 3 the six lengths are 4, 40, 40.2,
        // 40.2, 4, 40, so edges 0 and 4 are picked. The diagonal occurs twice but is longer than
        // any side of the rectangle.
        int edges[2] = {0, 0};
        float shortest[2] = {TUBE_NO_EDGE, TUBE_NO_EDGE};
        for (int e = 0; e < 6; e++) {
            if (lengths[e] < shortest[0]) {
                // The former shortest edge moves down to second place before it is overwritten.
                // Equal lengths keep the earlier edge first.
                shortest[1] = shortest[0];
                edges[1] = edges[0];
                shortest[0] = lengths[e];
                edges[0] = e;
            } else if (lengths[e] < shortest[1]) {
                shortest[1] = lengths[e];
                edges[1] = e;
            }
        }
        zkVec3 mids[2];
        for (int k = 0; k < 2; k++) {
            mids[k] = (src->verts[quad[tubeEdgeVerts[edges[k]][0]]].xyz +
                       src->verts[quad[tubeEdgeVerts[edges[k]][1]]].xyz) * 0.5f;
        }
        const zkVec3 major = mids[1] - mids[0];
        for (int k = 0; k < 2; k++) {
            const int a = quad[tubeEdgeVerts[edges[k]][0]];
            const int b = quad[tubeEdgeVerts[edges[k]][1]];
            // Copies the whole vertex so that texture coordinates and colour survive; only the
            // position is replaced below.
            verts[a] = src->verts[a];
            verts[b] = src->verts[b];
            // The cross product is perpendicular to both the axis and the line of sight, so the
            // strip shows its full width. Half the edge length to each side keeps the original
            // width.
            const zkVec3 minor = Normalized(major.Cross(mids[k] - input.view.viewer)) * (lengths[edges[k]] * 0.5f);
            // The two end edges run in opposite directions round the quad, 0 to 1 and then 2 to 3.
            // Without the change of sign the strip would be twisted into a bow tie.
            const float sign = k == 0 ? 1.0f : -1.0f;
            verts[a].xyz = mids[k] + minor * sign;
            verts[b].xyz = mids[k] - minor * sign;
        }
    }
    return Finish(tri, verts, input);
}

triSurface_t* R_FlareDeform(const triSurface_t* src, const deformInput_t& input) {
    if (src->numVerts != VERTS_PER_QUAD || src->numIndexes != INDEXES_PER_QUAD) {
        common->Warning("R_FlareDeform: not a single quad");
        return nullptr;
    }
    const zkVec3& viewer = input.view.viewer;
    const zkPlane plane = zkPlane::FromPoints(src->verts[src->indexes[0]].xyz, src->verts[src->indexes[1]].xyz,
                                              src->verts[src->indexes[2]].xyz);
    const float dist = plane.Distance(viewer);
    // The result is a surface with no indexes and no vertex cache, not null, so a caller can tell
    // this case from a failed deform.
    if (dist <= 0.0f) {
        // Seen from behind: nothing is drawn.
        triSurface_t* tri = NewSurface(NUM_FLARE_VERTS, 0);
        tri->indexes = NewIndexes(NUM_FLARE_INDEXES);
        return tri;
    }
    int outline[VERTS_PER_QUAD];
    // The fringe needs the corners in order round the border, which neither the vertex order nor
    // the index order guarantees.
    if (R_WalkQuadOutline(src, outline) != VERTS_PER_QUAD) {
        return nullptr;
    }
    triSurface_t* tri = NewSurface(NUM_FLARE_VERTS, NUM_FLARE_INDEXES);
    tri->indexes = NewIndexes(NUM_FLARE_INDEXES);
    // The table fixes the vertex layout: corners are 0 to 3, and corner j has its three fringe
    // points at 4 + 3j to 6 + 3j. It gives 18 triangles: two for the core, two at each corner and
    // two along each side.
    std::memcpy(tri->indexes, flareIndexes, sizeof(flareIndexes));
    zkDrawVert* verts = ZeroedVerts(NUM_FLARE_VERTS);

    const zkVec3 centre = QuadMid(src, 0);
    // Cosine between the quad's normal and the direction to the viewer, so the flare dims as it is
    // seen edge on. A cosine of 0.05 gives 102, and 0.125 gives 256, which is clamped to 255.
    const float cosine = Normalized(viewer - centre) * plane.Normal();
    const int value = std::clamp(static_cast<int>(cosine * FLARE_BRIGHTNESS_SCALE), 0, 255);
    for (int v = 0; v < NUM_FLARE_VERTS; v++) {
        verts[v].color[0] = verts[v].color[1] = verts[v].color[2] = static_cast<uint8_t>(value);
        verts[v].color[3] = 255;
    }

    const float spread = input.registers[0] * r_flareSize.GetFloat();
    // Places the fringe at right angles to the line of sight rather than in the quad's plane, so
    // it keeps its apparent width when the quad is seen at a slant.
    for (int j = 0; j < VERTS_PER_QUAD; j++) {
        const zkVec3 corner = src->verts[outline[j]].xyz;
        verts[j].xyz = corner;
        verts[j].st.Set(FLARE_CORE_S, FLARE_T);
        // Despite the name, this runs from the viewer to the corner.
        const zkVec3 toEye = Normalized(corner - viewer);
        const zkVec3 a = Normalized(src->verts[outline[(j + 1) % 4]].xyz - viewer);
        const zkVec3 b = Normalized(src->verts[outline[(j + 3) % 4]].xyz - viewer);
        // Each cross product is the normal of the plane through the viewer and one side of the
        // quad, here the side to the previous corner and below the side to the next. The minus
        // makes both normals point to the same side of the outline.
        const zkVec3 edge0 = Normalized(toEye.Cross(b));
        const zkVec3 edge1 = -Normalized(toEye.Cross(a));
        // Normalized again so that the middle fringe point lies as far from the corner as the
        // outer two, which rounds the fringe off.
        const zkVec3 edge2 = Normalized(edge0 + edge1);
        verts[4 + 3 * j].xyz = corner + edge0 * spread;
        verts[5 + 3 * j].xyz = corner + edge2 * spread;
        verts[6 + 3 * j].xyz = corner + edge1 * spread;
    }
    // Fringe points that would pass behind the plane move onto it along the view ray.
    for (int v = VERTS_PER_QUAD; v < NUM_FLARE_VERTS; v++) {
        zkVec3 dir = verts[v].xyz - viewer;
        const float length = dir.Normalize();
        const float facing = plane.Normal() * dir;
        // Distance along the ray at which it meets the plane. With dist = 10 and facing = -0.5
        // that is 20, so a fringe point 30 away is pulled back to 20. A ray parallel to the plane
        // gets 0 and fails the test below.
        const float t = facing != 0.0f ? -dist / facing : 0.0f;
        if (t > 0.0f && t < length) {
            verts[v].xyz = viewer + dir * t;
        }
        verts[v].st.Set(FLARE_FRINGE_S, FLARE_T);
    }
    return Finish(tri, verts, input);
}

// Expand, move and turbulent copy each vertex whole and share the indexes.
triSurface_t* CopiedVertsSurface(const triSurface_t* src, zkDrawVert*& verts) {
    triSurface_t* tri = NewSurface(src->numVerts, src->numIndexes);
    // The index array still belongs to the source surface, so the deformers that use this must not
    // write to it.
    tri->indexes = src->indexes;
    verts = ZeroedVerts(src->numVerts);
    if (src->numVerts > 0) {
        std::memcpy(static_cast<void*>(verts), src->verts, sizeof(zkDrawVert) * src->numVerts);
    }
    return tri;
}

triSurface_t* R_InflateDeform(const triSurface_t* src, const deformInput_t& input) {
    zkDrawVert* verts = nullptr;
    triSurface_t* tri = CopiedVertsSurface(src, verts);
    for (int v = 0; v < src->numVerts; v++) {
        // Register 0 is the distance along the vertex normal; a negative value shrinks the
        // surface. Vertices that share a position but not a normal move apart.
        verts[v].xyz += verts[v].normal * input.registers[0];
    }
    return Finish(tri, verts, input);
}

triSurface_t* R_ShiftDeform(const triSurface_t* src, const deformInput_t& input) {
    zkDrawVert* verts = nullptr;
    triSurface_t* tri = CopiedVertsSurface(src, verts);
    for (int v = 0; v < src->numVerts; v++) {
        // Moves along the x axis of the surface's own space, so the direction turns with the
        // entity.
        verts[v].xyz.x += input.registers[0];
    }
    return Finish(tri, verts, input);
}

triSurface_t* R_NoiseDeform(const triSurface_t* src, const deformInput_t& input) {
    // The offsets come from the table, so without one no surface is made.
    if (input.table == nullptr) {
        return nullptr;
    }
    const float range = input.registers[0];
    const float timeOffset = input.registers[1];
    const float domain = input.registers[2];
    zkDrawVert* verts = nullptr;
    triSurface_t* tri = CopiedVertsSurface(src, verts);
    for (int v = 0; v < src->numVerts; v++) {
        // The position takes part in the phase, so neighbouring vertices differ a little and the
        // texture ripples. At p = (100, 0, 0) with domain 1 and time offset 0.25, f is 0.3 + 0.5 =
        // 0.8.
        const zkVec3& p = verts[v].xyz;
        // The time offset counts twice: the phase moves at 2t.
        const float f = (NOISE_X * p.x + NOISE_Y * p.y + NOISE_Z * p.z) * domain + 2.0f * timeOffset;
        verts[v].st.x += input.table->Lookup(f) * range;
        // Half a unit of phase later than s, so the two coordinates do not move in step along a
        // diagonal.
        verts[v].st.y += input.table->Lookup(f + NOISE_T_PHASE) * range;
    }
    return Finish(tri, verts, input);
}

// Compares vertex numbers, not positions. Triangles that touch but use duplicated vertices count
// as separate, and R_FloodEyeballIsland then splits them into different islands.
bool SharesVertex(const int* a, const int* b) {
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 3; j++) {
            if (a[i] == b[j]) {
                return true;
            }
        }
    }
    return false;
}

void EmitEyeballIsland(const triSurface_t* src, triSurface_t* tri, zkDrawVert* verts, const eyeballIsland_t* islands,
                       int i) {
    int order[EYEBALL_NUM_ISLANDS] = {0, 1, 2};
    float distances[EYEBALL_NUM_ISLANDS];
    for (int k = 0; k < EYEBALL_NUM_ISLANDS; k++) {
        // The distance of the island to itself is zero, which puts it first in the order when the
        // three middles differ. The nearest other island then serves as origin and the farthest as
        // the point looked at.
        distances[k] = (islands[k].mid - islands[i].mid).Length();
    }
    // Insertion sort that swaps only on a strictly smaller distance.
    for (int k = 1; k < EYEBALL_NUM_ISLANDS; k++) {
        for (int m = k; m > 0 && distances[order[m]] < distances[order[m - 1]]; m--) {
            std::swap(order[m], order[m - 1]);
        }
    }
    const eyeballIsland_t& originIsland = islands[order[1]];
    const zkVec3 origin = originIsland.mid;
    const zkVec3 dir = Normalized(islands[order[2]].mid - origin);
    const int* first = src->indexes + 3 * originIsland.tris[0];
    // Normal of the origin marker's first triangle. It fixes the roll of the eye texture about the
    // line of sight.
    const zkVec3 n = Normalized(src->verts[first[1]].xyz - src->verts[first[0]].xyz)
                         .Cross(Normalized(src->verts[first[2]].xyz - src->verts[first[0]].xyz));
    // Removing the part along dir leaves an axis at right angles to the line of sight. The normal
    // must not be parallel to dir, or nothing would remain to normalize.
    const zkVec3 axisS = Normalized(n - dir * (n * dir));
    zkVec3 axisT = n.Cross(dir);
    axisT = Normalized(axisT - dir * (axisT * dir));
    for (int t = 0; t < islands[i].numTris; t++) {
        const int* corners = src->indexes + 3 * islands[i].tris[t];
        for (int k = 0; k < 3; k++) {
            const int index = corners[k];
            // numIndexes starts at zero and grows across the calls for all islands. The array
            // holds the source's full count, which is enough because a triangle belongs to only
            // one island.
            tri->indexes[tri->numIndexes++] = index;
            verts[index].xyz = src->verts[index].xyz;
            const zkVec3 r = src->verts[index].xyz - origin;
            // Projects the vertex along the line of sight. The origin marker's middle lands on
            // (0.5, 0.5), and a vertex 0.25 units along axisS gets s = 0.75, so the texture covers
            // one unit of model space.
            verts[index].st.Set(axisS * r + EYEBALL_ST_CENTRE, axisT * r + EYEBALL_ST_CENTRE);
        }
    }
}

triSurface_t* R_EyeballDeform(const triSurface_t* src, const deformInput_t& input) {
    const int numTris = src->numIndexes / 3;
    // Checked first because taken has a fixed size and is indexed by triangle number.
    if (numTris > MAX_EYEBALL_SURFACE_TRIS) {
        common->Printf("R_EyeballDeform: too many triangles in surface");
        return nullptr;
    }
    bool taken[MAX_EYEBALL_SURFACE_TRIS] = {};
    eyeballIsland_t islands[MAX_EYEBALL_ISLANDS];
    int numIslands = 0;
    while (numIslands < MAX_EYEBALL_ISLANDS) {
        eyeballIsland_t& island = islands[numIslands];
        island.numTris = 0;
        // Inverted bounds, so the first vertex sets both ends. The array is not initialized by its
        // declaration, so the reset must come before the flood adds to the island.
        island.mins.Set(1e30f, 1e30f, 1e30f);
        island.maxs.Set(-1e30f, -1e30f, -1e30f);
        // The lowest triangle not yet claimed seeds the next island; when none is left the surface
        // is fully divided.
        const bool* free = std::find(taken, taken + numTris, false);
        if (free == taken + numTris) {
            break;
        }
        R_FloodEyeballIsland(src, static_cast<int>(free - taken), taken, &island);
        numIslands++;
    }
    // The roles of eye, origin and target are worked out from exactly three islands, so any other
    // number is reported and refused.
    if (numIslands != EYEBALL_NUM_ISLANDS) {
        common->Printf("R_EyeballDeform: %i triangle islands\n", numIslands);
        return nullptr;
    }
    triSurface_t* tri = NewSurface(src->numVerts, 0);
    tri->indexes = NewIndexes(src->numIndexes);
    zkDrawVert* verts = ZeroedVerts(src->numVerts);
    for (eyeballIsland_t& island : islands) {
        island.mid = (island.mins + island.maxs) * 0.5f;
    }
    for (int i = 0; i < EYEBALL_NUM_ISLANDS; i++) {
        // Single-triangle islands are the markers and are not drawn. Their vertices stay zeroed in
        // the buffer, but no index refers to them.
        if (islands[i].numTris != 1) {
            EmitEyeballIsland(src, tri, verts, islands, i);
        }
    }
    return Finish(tri, verts, input);
}

}  // namespace

// Collects all triangles connected to the given one through shared vertices and grows the island's
// bounds with them. The caller must have reset the island's count and bounds.
void R_FloodEyeballIsland(const triSurface_t* tri, int triangle, bool taken[], eyeballIsland_t* island) {
    // Marked before the recursion, so neighbours do not come back to this triangle and the flood
    // ends.
    taken[triangle] = true;
    // Tested before the write, as tris has a fixed size. The same limit bounds the depth of the
    // recursion.
    if (island->numTris == MAX_EYEBALL_TRIS) {
        common->Error("MAX_EYEBALL_TRIS");
    }
    island->tris[island->numTris++] = triangle;
    const int* corners = tri->indexes + 3 * triangle;
    for (int k = 0; k < 3; k++) {
        const zkVec3& p = tri->verts[corners[k]].xyz;
        for (int axis = 0; axis < 3; axis++) {
            island->mins[axis] = std::min(island->mins[axis], p[axis]);
            island->maxs[axis] = std::max(island->maxs[axis], p[axis]);
        }
    }
    const int numTris = tri->numIndexes / 3;
    for (int u = 0; u < numTris; u++) {
        if (!taken[u] && SharesVertex(corners, tri->indexes + 3 * u)) {
            R_FloodEyeballIsland(tri, u, taken, island);
        }
    }
}

// Follows the border of the surface from the first index and returns how many vertices it found. A
// count below numVerts means that the walk got stuck. The array must have room for numVerts
// entries.
int R_WalkQuadOutline(const triSurface_t* tri, int out[]) {
    const int numTris = tri->numIndexes / 3;
    out[0] = tri->indexes[0];
    int found = 1;
    // Tells whether another triangle holds the edge in the given direction. Triangles with the
    // same winding run along a shared edge in opposite directions, so finding the reversed edge
    // marks it as interior.
    auto hasEdge = [&](int from, int to, int except) {
        for (int u = 0; u < numTris; u++) {
            const int* c = tri->indexes + 3 * u;
            for (int k = 0; k < 3 && u != except; k++) {
                if (c[k] == from && c[(k + 1) % 3] == to) {
                    return true;
                }
            }
        }
        return false;
    };
    bool appended = true;
    while (found < tri->numVerts && appended) {
        // A pass over all triangles that adds nothing ends the walk, so a broken outline cannot
        // loop for ever.
        appended = false;
        for (int t = 0; t < numTris && !appended; t++) {
            const int* c = tri->indexes + 3 * t;
            for (int k = 0; k < 3 && !appended; k++) {
                if (c[k] != out[found - 1]) {
                    continue;
                }
                const int candidate = c[(k + 1) % 3];
                const bool seen = found == 1 ? candidate == out[0]
                                             : std::find(out + 1, out + found, candidate) != out + found;
                // With indexes 0, 1, 2, 0, 2, 3 the walk goes 0, 1, 2. From 2 the first triangle
                // offers 0, but the second holds the edge 0 to 2, so that is the diagonal and is
                // passed over. The second triangle then offers 3, which completes 0, 1, 2, 3.
                if (seen || hasEdge(candidate, out[found - 1], t)) {
                    continue;
                }
                out[found++] = candidate;
                appended = true;
            }
        }
    }
    return found;
}

deformView_t R_DeformViewInSpace(const zkVec3& viewOrigin, const zkMat3& viewAxis, const float modelMatrix[16],
                                 bool isMirror) {
    // The matrix is stored by columns: three axes and then the origin, each followed by a fourth
    // element that is not needed here.
    const zkVec3 axes[3] = {zkVec3(modelMatrix[0], modelMatrix[1], modelMatrix[2]),
                            zkVec3(modelMatrix[4], modelMatrix[5], modelMatrix[6]),
                            zkVec3(modelMatrix[8], modelMatrix[9], modelMatrix[10])};
    const zkVec3 origin(modelMatrix[12], modelMatrix[13], modelMatrix[14]);
    // A dot product with each axis applies the transpose, which undoes the rotation as long as the
    // axes are perpendicular and of unit length.
    auto toLocal = [&axes](const zkVec3& v) { return zkVec3(v * axes[0], v * axes[1], v * axes[2]); };
    deformView_t view;
    // Only the viewer is a position and has the origin subtracted; left and up are directions and
    // are just rotated. For an unrotated entity at (100, 0, 0) a viewer at (130, 0, 0) becomes
    // (30, 0, 0).
    view.viewer = toLocal(viewOrigin - origin);
    view.left = toLocal(viewAxis[1]);
    view.up = toLocal(viewAxis[2]);
    // A mirrored view reverses handedness. Flipping left gives quads built from left and up the
    // opposite winding, which makes up for it.
    if (isMirror) {
        view.left = -view.left;
    }
    return view;
}

triSurface_t* R_DeformSurface(const triSurface_t* source, const deformInput_t& input) {
    // Null also stands for an unknown kind, unsuitable geometry or a full vertex cache, so callers
    // must be ready for it. A surface that is returned lives in frame memory and must not be kept
    // beyond the frame.
    if (r_skipDeforms.GetBool()) {
        return nullptr;
    }
    switch (input.kind) {
        case DEFORM_SPRITE:
            return R_AutospriteDeform(source, input);
        case DEFORM_TUBE:
            return R_TubeAlignDeform(source, input);
        case DEFORM_FLARE:
            return R_FlareDeform(source, input);
        case DEFORM_CORONA:
            return R_CoronaDeform(source, input);
        case DEFORM_EXPAND:
            return R_InflateDeform(source, input);
        case DEFORM_MOVE:
            return R_ShiftDeform(source, input);
        case DEFORM_EYEBALL:
            return R_EyeballDeform(source, input);
        case DEFORM_TURBULENT:
            return R_NoiseDeform(source, input);
        default:
            return nullptr;
    }
}
