// Triangle lists: areas, planes, windings and re-interpolated vertices.

#include <algorithm>

#include "baselib/math/Plane.h"
#include "mapcompiler/DmapStages.h"

// Converts triangles to windings and back, and joins triangle lists by draining the second into
// the first. A winding made here carries positions and texture coordinates but no normals. On the
// way back the source triangle is copied for its other fields, and st and normals are worked out
// anew from the new positions.
void MergeTriLists(triList_t& a, triList_t&& b) {
    if (a.empty()) {
        a = std::move(b);
        return;
    }
    a.insert(a.end(), b.begin(), b.end());
    b.clear();
}

float MapTriArea(const dmapTri_t& tri) {
    return zkWinding::TriangleArea(tri.v[0].xyz, tri.v[1].xyz, tri.v[2].xyz);
}

zkPlane PlaneForTri(const dmapTri_t& tri) {
    return zkPlane::FromPoints(tri.v[0].xyz, tri.v[1].xyz, tri.v[2].xyz);
}

windingPtr WindingForTri(const dmapTri_t& tri) {
    windingPtr w(new zkWinding);
    w->Reallocate(3, false);
    w->numPoints = 3;
    for (int i = 0; i < 3; i++) {
        w->p[i] = zkVec5(tri.v[i].xyz, tri.v[i].st);
    }
    return w;
}

// Each weight is the area opposite a source corner divided by the whole area. For corners (0,0,0),
// (4,0,0), (0,4,0), area 8, the vertex (1,1,0) gets 4/8, 2/8 and 2/8. A source without area leaves
// st and normals as they were.
void TriVertsFromSource(dmapTri_t& tri, const dmapTri_t& source) {
    const zkVec3& s0 = source.v[0].xyz;
    const zkVec3& s1 = source.v[1].xyz;
    const zkVec3& s2 = source.v[2].xyz;
    const float area = zkWinding::TriangleArea(s0, s1, s2);
    if (area == 0.0f) {
        return;
    }
    for (zkDrawVert& v : tri.v) {
        const float a = zkWinding::TriangleArea(v.xyz, s1, s2) / area;
        const float b = zkWinding::TriangleArea(v.xyz, s2, s0) / area;
        const float c = zkWinding::TriangleArea(v.xyz, s0, s1) / area;
        v.st.x = a * source.v[0].st.x + b * source.v[1].st.x + c * source.v[2].st.x;
        v.st.y = a * source.v[0].st.y + b * source.v[1].st.y + c * source.v[2].st.y;
        v.normal = a * source.v[0].normal + b * source.v[1].normal + c * source.v[2].normal;
        // Blending unit normals that differ gives a vector shorter than one.
        v.normal.Normalize();
    }
}

// Fans out from point 0: five points give (0,1,2), (0,2,3), (0,3,4) before the reversal, and fewer
// than three give an empty list. Without a source only the positions are filled in.
triList_t WindingToTriList(const zkWinding& w, const dmapTri_t* source) {
    triList_t list;
    for (int i = 2; i < w.numPoints; i++) {
        dmapTri_t tri = source != nullptr ? *source : dmapTri_t{};
        tri.v[0].xyz = w.p[0].ToVec3();
        tri.v[1].xyz = w.p[i - 1].ToVec3();
        tri.v[2].xyz = w.p[i].ToVec3();
        if (source != nullptr) {
            TriVertsFromSource(tri, *source);
        }
        list.push_back(tri);
    }
    // The list holds the newest triangle first.
    std::reverse(list.begin(), list.end());
    return list;
}
