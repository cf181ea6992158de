// Area groups: the entity's visible geometry as triangles sorted by area,
// plane, material, merge group and texture vectors; light carving.

#include <cmath>

#include "baselib/math/Angles.h"
#include "baselib/math/Matrix.h"
#include "baselib/mapfile/MapEntity.h"
#include "framework/Common.h"
#include "mapcompiler/Dmap.h"
#include "mapcompiler/DmapModels.h"
#include "mapcompiler/DmapStages.h"
#include "mapcompiler/LightShadows.h"
#include "renderer/material/Material.h"
#include "sys/Sys.h"
#include "baselib/core/Lib.h"

namespace {

// The three direction components of a texture vector are held to the tighter tolerance, the offset
// in the fourth to the looser one.
constexpr float TEXVEC_DIRECTION_EPSILON = 0.001f;
constexpr float TEXVEC_OFFSET_EPSILON = 0.005f;
// Wide limits: they catch a zeroed or badly scaled plane normal, not small rounding errors.
constexpr float NORMAL_LENGTH_MIN = 0.9f;
constexpr float NORMAL_LENGTH_MAX = 1.1f;

// Offsets are compared as they stand, not modulo a texture repeat: mappings with offsets 0.25 and
// 1.25 do not match, even if they would look the same on a tiling texture.
bool TexVecsMatch(const zkVec4 a[2], const zkVec4 b[2]) {
    for (int i = 0; i < 2; i++) {
        for (int j = 0; j < 3; j++) {
            if (std::fabs(a[i][j] - b[i][j]) > TEXVEC_DIRECTION_EPSILON) {
                return false;
            }
        }
        if (std::fabs(a[i][3] - b[i][3]) > TEXVEC_OFFSET_EPSILON) {
            return false;
        }
    }
    return true;
}

// With carveAll set, sides are split down to the leaves unless their material has SURF_NOFRAGMENT.
// A side without a material counts as carved.
bool CarvesEverywhere(const zkMaterial* material) {
    return dmapGlobals.carveAll && (material == nullptr || (material->GetSurfaceFlags() & SURF_NOFRAGMENT) == 0);
}

// Walks the winding down the tree, recursing into the front child and looping on for the back one.
// A plane number of -1 marks a leaf, where the piece is added to the leaf's area, or dropped if
// the leaf is opaque or has no area. A null winding, as a split leaves on an empty side, ends the
// walk at once.
void PutWindingIntoAreas(dmapEntity_t& entity, windingPtr w, const dmapSide_t& side, const dmapNode_t* node) {
    while (w) {
        if (node->planeNum == -1) {
            if (node->area >= 0 && !node->opaque) {
                AddTriListToArea(entity, TriListForSide(side, *w), side.planeNum, node->area, side.texVec);
            }
            return;
        }
        // A side lying in the node's plane is not split, as rounding would decide where it went.
        // It goes whole to the child it faces: the front for the same plane, the back for the
        // opposite one.
        if (node->planeNum == side.planeNum) {
            node = node->children[0];
            continue;
        }
        if (node->planeNum == OppositePlane(side.planeNum)) {
            node = node->children[1];
            continue;
        }
        // A winding that falls into one area is added whole, which saves the extra triangles that
        // further splits would make. A negative result means it has to be split here and its
        // pieces tested lower down.
        if (!CarvesEverywhere(side.material)) {
            const int area = CheckWindingInAreas(w.get(), node);
            if (area >= 0) {
                AddTriListToArea(entity, TriListForSide(side, *w), side.planeNum, area, side.texVec);
                return;
            }
        }
        zkWinding* pieces[2] = {nullptr, nullptr};
        w->Split(dmapGlobals.mapPlanes[node->planeNum], CLIP_EPSILON, &pieces[0], &pieces[1]);
        // The pieces are separate windings, so the parent is freed before the recursion instead of
        // being held through all deeper levels.
        w.reset();
        PutWindingIntoAreas(entity, windingPtr(pieces[0]), side, node->children[0]);
        w.reset(pieces[1]);
        node = node->children[1];
    }
}

// The counterpart for patch and model triangles. It splits at each node it passes, with no stop
// for a single area, because PutTriIntoAreas has made that test already. The source triangle goes
// along to every leaf so that the pieces can be given vertices based on it.
void PutTriWindingIntoAreas(dmapEntity_t& entity, windingPtr w, const dmapTri_t& source, int planeNum,
                            const zkVec4 texVec[2], const dmapNode_t* node) {
    while (w) {
        if (node->planeNum == -1) {
            if (node->area >= 0 && !node->opaque) {
                AddTriListToArea(entity, WindingToTriList(*w, &source), planeNum, node->area, texVec);
            }
            return;
        }
        zkWinding* pieces[2] = {nullptr, nullptr};
        w->Split(dmapGlobals.mapPlanes[node->planeNum], CLIP_EPSILON, &pieces[0], &pieces[1]);
        w.reset();
        PutTriWindingIntoAreas(entity, windingPtr(pieces[0]), source, planeNum, texVec, node->children[0]);
        w.reset(pieces[1]);
        node = node->children[1];
    }
}

// Whether every corner lies within the world's coordinate bound (a corner
// that is not a number does not).
bool TriWithinWorld(const dmapTri_t& tri) {
    for (const zkDrawVert& v : tri.v) {
        for (int i = 0; i < 3; i++) {
            // The test is negated on purpose: a NaN compares false either way, so asking whether
            // the value is greater than the bound would let it through.
            if (!(std::fabs(v.xyz[i]) <= MAX_WORLD_COORD)) {
                return false;
            }
        }
    }
    return true;
}

// A patch or model triangle reaching past the world's bound (a hostile
// control point or placement) is dropped, as a brush beyond it is: uncarved
// it would reach the later stages whole, which are made for world-sized
// coordinates.
void PutTriIntoAreas(dmapEntity_t& entity, const dmapTri_t& tri) {
    // The bound is tested first, so the area is computed from finite corners. A triangle without
    // area is dropped because it defines no plane to look up below.
    if (!TriWithinWorld(tri) || MapTriArea(tri) <= 0.0f) {
        return;
    }
    const int planeNum = dmapGlobals.mapPlanes.FindFloatPlane(PlaneForTri(tri));
    zkVec4 texVec[2];
    TexVecForTri(tri, texVec);
    windingPtr w = WindingForTri(tri);
    if (!dmapGlobals.carveAll) {
        const int area = CheckWindingInAreas(w.get(), entity.tree->headNode);
        // Here -1 drops the triangle, zero or more adds it uncut to that area, and any other
        // negative value falls through to the splitting below.
        if (area == -1) {
            return;
        }
        if (area >= 0) {
            AddTriListToArea(entity, triList_t{tri}, planeNum, area, texVec);
            return;
        }
    }
    PutTriWindingIntoAreas(entity, std::move(w), tri, planeNum, texVec, entity.tree->headNode);
}

// Adds the triangles of func_static models to the world's areas, for entities with a nonzero
// "inline" key or for all of them when the world sets "inlineAllStatics". The loop starts at 1
// because entity 0 is the world itself.
void InlineStaticModels(dmapEntity_t& world) {
    const bool inlineAll = world.mapEntity->epairs.GetInt("inlineAllStatics") != 0;
    for (int i = 1; i < dmapGlobals.NumEntities(); i++) {
        const zkMapEntity& mapEntity = *dmapGlobals.entities[i].mapEntity;
        const zkDict& args = mapEntity.epairs;
        if (zkStr::CompareNoCase(args.GetString("classname"), "func_static") != 0) {
            continue;
        }
        if (!inlineAll && args.GetInt("inline") == 0) {
            continue;
        }
        std::vector<dmapModelSurface_t> surfaces = DmapModelSurfaces(args.GetString("model"));
        common->Printf("inlining %s.\n", args.GetString("name"));
        zkMat3 axis;
        zkVec3 origin;
        EntityAxisAndOrigin(mapEntity, axis, origin);
        for (dmapModelSurface_t& kept : surfaces) {
            // Kept for the compile: the surface's address is its merge group.
            dmapGlobals.inlinedSurfaces.push_back(std::move(kept));
            const dmapModelSurface_t& surface = dmapGlobals.inlinedSurfaces.back();
            // A discrete surface gets its own address as merge group, which keeps its triangles
            // apart from those of other surfaces. The rest use null and may merge wherever
            // material, plane and texture vectors agree.
            const void* mergeGroup =
                MaterialIsDiscrete(surface.material) ? static_cast<const void*>(&surface) : nullptr;
            // An incomplete triple at the end is ignored: 7 indexes give the triangles at 0 and 3,
            // and 6 + 2 fails the test. Adding on the left also avoids the unsigned wrap that
            // size() - 2 would have on an empty list.
            for (size_t j = 0; j + 2 < surface.indexes.size(); j += 3) {
                dmapTri_t tri;
                tri.material = surface.material;
                tri.mergeGroup = mergeGroup;
                for (int k = 0; k < 3; k++) {
                    const zkDrawVert& from = surface.verts[static_cast<size_t>(surface.indexes[j + k])];
                    // Positions are rotated and then moved, while normals are only rotated. With
                    // no rotation and origin (64, 0, 0), the vertex (1, 0, 0) lands at (65, 0, 0)
                    // and its normal is unchanged.
                    tri.v[k].xyz = from.xyz * axis + origin;
                    tri.v[k].normal = from.normal * axis;
                    tri.v[k].st = from.st;
                }
                PutTriIntoAreas(world, tri);
            }
        }
    }
}

// Decides whether a light has to be considered for a group at all. A fog light needs a drawn
// material that accepts fog and is not translucent; any other light needs a material with at least
// one stage that is not ambient. After that the two bounding boxes must meet.
bool LightAffectsGroup(const dmapLight_t& light, const areaGroup_t& group) {
    const zkMaterial* material = group.material;
    const zkMaterial* lightMaterial = light.material;
    if (lightMaterial != nullptr && lightMaterial->fogLight) {
        if (!MaterialIsDrawn(material) || material->noFog || material->coverage == MC_TRANSLUCENT) {
            return false;
        }
    } else if (material == nullptr || material->numStages == material->numAmbientStages) {
        return false;
    }
    const zkBounds& a = group.bounds;
    const zkBounds& b = light.frustumBounds;
    for (int i = 0; i < 3; i++) {
        // Boxes that merely touch still count as meeting: a maximum of 64 against a minimum of 64
        // passes.
        if (a.max[i] < b.min[i] || a.min[i] > b.max[i]) {
            return false;
        }
    }
    return true;
}

// True when the light's origin lies behind the group's plane or exactly on it. Fog, ambient and
// blend lights are exempt, and so are materials without shadows or self-shadowing, so those groups
// are carved whichever way they face.
bool GroupFacesAway(const dmapLight_t& light, const areaGroup_t& group) {
    const zkMaterial* lm = light.material;
    if (lm != nullptr && (lm->fogLight || lm->ambientLight || lm->blendLight)) {
        return false;
    }
    const int flags = group.material != nullptr ? group.material->GetMaterialFlags() : 0;
    if ((flags & (MF_NOSELFSHADOW | MF_NOSHADOWS)) != 0) {
        return false;
    }
    return dmapGlobals.mapPlanes[group.planeNum].Distance(light.globalLightOrigin) <= 0.0f;
}

// Copies everything but the triangles, so both halves of a carved group keep the lights found
// before. The bounds are those of the whole group and may be larger than the part that receives
// them.
areaGroup_t CopyGroupHeader(const areaGroup_t& group) {
    areaGroup_t copy;
    copy.bounds = group.bounds;
    copy.planeNum = group.planeNum;
    copy.material = group.material;
    copy.numGroupLights = group.numGroupLights;
    for (int i = 0; i < group.numGroupLights; i++) {
        copy.groupLights[i] = group.groupLights[i];
    }
    copy.mergeGroup = group.mergeGroup;
    copy.texVec[0] = group.texVec[0];
    copy.texVec[1] = group.texVec[1];
    return copy;
}

}  // namespace

void EntityAxisAndOrigin(const zkMapEntity& entity, zkMat3& axis, zkVec3& origin) {
    const zkDict& args = entity.epairs;
    axis = zkMat3(1, 0, 0, 0, 1, 0, 0, 0, 1);
    // The "angle" key is consulted only when GetMatrix reports no "rotation", so a full matrix
    // wins if an entity has both.
    if (!args.GetMatrix("rotation", "1 0 0 0 1 0 0 0 1", axis)) {
        const float angle = args.GetFloat("angle");
        if (angle != 0.0f) {
            axis = zkAngles(0.0f, angle, 0.0f).ToMat3();
        }
    }
    origin = zkVec3(0, 0, 0);
    args.GetVector("origin", "", origin);
}

// Fans the winding into triangles that share its first point. A material that neither draws nor
// casts shadows gives an empty list, which AddTriListToArea ignores; one that only casts shadows
// is kept, since the shadow stage needs it.
triList_t TriListForSide(const dmapSide_t& side, const zkWinding& w) {
    const zkMaterial* material = side.material;
    triList_t list;
    if (material == nullptr || (!MaterialCastsShadows(material) && !MaterialIsDrawn(material))) {
        return list;
    }
    const zkVec3 normal = dmapGlobals.mapPlanes[side.planeNum].Normal();
    const float length = normal.Length();
    if (length < NORMAL_LENGTH_MIN || length > NORMAL_LENGTH_MAX) {
        common->Error("Bad normal in TriListForSide");
    }
    const void* mergeGroup = MaterialIsDiscrete(material) ? static_cast<const void*>(&side) : nullptr;
    for (int i = 2; i < w.numPoints; i++) {
        dmapTri_t tri;
        tri.material = material;
        tri.mergeGroup = mergeGroup;
        // Five points give the corners (0,1,2), (0,2,3) and (0,3,4); fewer than three give
        // nothing.
        const int corners[3] = {0, i - 1, i};
        for (int k = 0; k < 3; k++) {
            zkDrawVert& v = tri.v[k];
            v.xyz = w.p[corners[k]].ToVec3();
            // The texture coordinate is the position projected on the vector plus its offset: at x
            // = 50, a vector (0.01, 0, 0) with offset 0.5 gives 0.5 + 0.5 = 1.
            v.st.x = v.xyz * side.texVec[0].ToVec3() + side.texVec[0].w;
            v.st.y = v.xyz * side.texVec[1].ToVec3() + side.texVec[1].w;
            v.normal = normal;
        }
        list.push_back(tri);
    }
    // Puts the last triangle of the fan first. The corner order inside the triangles, and so their
    // facing, stays the same.
    std::reverse(list.begin(), list.end());
    return list;
}

// Solves the two edges and their texture deltas for the directions in which s and t grow. Edges
// (64,0,0) and (0,64,0) with deltas (1,0) and (0,1) give s = (1,0,0) and t = (0,1,0). Normalizing
// drops the texture scale, so the vectors identify a mapping for grouping but cannot reproduce its
// coordinates.
void TexVecForTri(const dmapTri_t& tri, zkVec4 texVec[2]) {
    const zkDrawVert& a = tri.v[0];
    const zkVec3 d0 = tri.v[1].xyz - a.xyz;
    const zkVec3 d1 = tri.v[2].xyz - a.xyz;
    const float d0s = tri.v[1].st.x - a.st.x;
    const float d0t = tri.v[1].st.y - a.st.y;
    const float d1s = tri.v[2].st.x - a.st.x;
    const float d1t = tri.v[2].st.y - a.st.y;
    const float inva = 1.0f / (d0s * d1t - d0t * d1s);
    zkVec3 s = (d0 * d1t - d1 * d0t) * inva;
    zkVec3 t = (d1 * d0s - d0 * d1s) * inva;
    s.Normalize();
    t.Normalize();
    texVec[0] = zkVec4(s.x, s.y, s.z, a.xyz * s - a.st.x);
    texVec[1] = zkVec4(t.x, t.y, t.z, a.xyz * t - a.st.y);
}

// Takes over the list and merges it into a matching group of the area, or starts a new one. The
// first triangle speaks for the whole list, so callers must pass triangles of one material and
// merge group. The area number must lie within the array that PutPrimitivesInAreas sized.
void AddTriListToArea(dmapEntity_t& entity, triList_t&& list, int planeNum, int areaNum, const zkVec4 texVec[2]) {
    if (list.empty()) {
        return;
    }
    areaGroupList_t& groups = entity.areas[static_cast<size_t>(areaNum)];
    const dmapTri_t& first = list.front();
    for (areaGroup_t& group : groups) {
        // The comparison is with the vectors of the list that founded the group. Merging does not
        // change them, so small differences cannot add up over many merges.
        if (group.material == first.material && group.mergeGroup == first.mergeGroup && group.planeNum == planeNum &&
            TexVecsMatch(group.texVec, texVec)) {
            MergeTriLists(group.triList, std::move(list));
            return;
        }
    }
    areaGroup_t group;
    group.planeNum = planeNum;
    group.mergeGroup = first.mergeGroup;
    group.material = first.material;
    group.texVec[0] = texVec[0];
    group.texVec[1] = texVec[1];
    // Moved last, because "first" refers into the list and is still read above.
    group.triList = std::move(list);
    groups.push_front(std::move(group));
}

void PutPrimitivesInAreas(dmapEntity_t& entity) {
    common->Printf("----- PutPrimitivesInAreas -----\n");
    // Discards groups from any earlier run. The tree and the area count must be ready by now, as
    // the leaves' area numbers index this array.
    entity.areas.assign(static_cast<size_t>(entity.numAreas), areaGroupList_t{});
    for (const dmapPrimitive_t& primitive : entity.primitives) {
        if (primitive.brush) {
            for (const dmapSide_t& side : primitive.brush->sides) {
                if (side.visibleHull) {
                    // The walk consumes its winding, so it gets a copy and the side keeps its
                    // hull.
                    PutWindingIntoAreas(entity, windingPtr(side.visibleHull->Copy()), side, entity.tree->headNode);
                }
            }
        }
        for (const dmapTri_t& tri : primitive.tris) {
            PutTriIntoAreas(entity, tri);
        }
    }
    if (&entity == &dmapGlobals.entities[0]) {
        InlineStaticModels(entity);
    }
}

// Splits a triangle into the parts inside and outside the light's frustum. The planes face
// outward: what lies in front of one is outside, and the rest goes on to the next plane. Both
// lists are cleared first, so the triangle must not be an element of either.
void ClipTriByLight(const dmapLight_t& light, const dmapTri_t& tri, triList_t& in, triList_t& out) {
    in.clear();
    out.clear();
    windingPtr inside = WindingForTri(tri);
    std::vector<windingPtr> outside;
    for (const zkPlane& plane : light.frustum) {
        zkWinding* pieces[2] = {nullptr, nullptr};
        inside->Split(plane, 0.0f, &pieces[0], &pieces[1]);
        if (pieces[0] != nullptr) {
            outside.emplace_back(pieces[0]);
        }
        inside.reset(pieces[1]);
        if (!inside) {
            // Nothing is left to split, and the next plane would dereference a null winding.
            break;
        }
    }
    // A triangle wholly outside is returned uncut, although the planes may have chopped it up on
    // the way. The fragments gathered so far are thrown away, which keeps needless triangles out
    // of the group.
    if (!inside) {
        out.push_back(tri);
        return;
    }
    if (outside.empty()) {
        in.push_back(tri);
        return;
    }
    in = WindingToTriList(*inside, &tri);
    // A plane that cuts off one corner leaves a triangle outside and a four-point winding inside,
    // which makes two triangles.
    for (const windingPtr& piece : outside) {
        MergeTriLists(out, WindingToTriList(*piece, &tri));
    }
}

// Rebuilds the group lists of each area for one light, dividing a group into a lit and an unlit
// part where the frustum cuts it. Calls for further lights divide those parts again, so two lights
// can turn one group into four: lit by both, by either one, or by neither.
void CarveGroupsByLight(dmapEntity_t& entity, const dmapLight_t& light) {
    for (areaGroupList_t& groups : entity.areas) {
        areaGroupList_t carved;
        for (areaGroup_t& group : groups) {
            if (!LightAffectsGroup(light, group)) {
                carved.push_front(std::move(group));
                continue;
            }
            // Guards the append to groupLights below, which would otherwise write past the array.
            if (group.numGroupLights == MAX_GROUP_LIGHTS) {
                const zkVec3& p = group.triList.front().v[0].xyz;
                common->Error("MAX_GROUP_LIGHTS around %f %f %f", p.x, p.y, p.z);
            }
            // Such a group stays whole and does not record the light.
            if (GroupFacesAway(light, group)) {
                carved.push_front(std::move(group));
                continue;
            }
            triList_t inList;
            triList_t outList;
            for (const dmapTri_t& tri : group.triList) {
                triList_t in;
                triList_t out;
                ClipTriByLight(light, tri, in, out);
                MergeTriLists(inList, std::move(in));
                MergeTriLists(outList, std::move(out));
            }
            if (!inList.empty()) {
                areaGroup_t lit = CopyGroupHeader(group);
                // The group stores the light's address, so the light must outlive the groups.
                lit.groupLights[lit.numGroupLights++] = &light;
                lit.triList = std::move(inList);
                carved.push_front(std::move(lit));
            }
            if (!outList.empty()) {
                areaGroup_t unlit = CopyGroupHeader(group);
                unlit.triList = std::move(outList);
                carved.push_front(std::move(unlit));
            }
        }
        groups = std::move(carved);
    }
}

// Runs the light stages for the world alone; other entities leave with their groups as they are.
// Shadows come first, so BuildLightShadows works on groups that carving has not yet cut up.
void PrelightEntity(dmapEntity_t& entity) {
    if (&entity != &dmapGlobals.entities[0]) {
        return;
    }
    if (dmapGlobals.shadowOptLevel > 0) {
        common->Printf("----- BuildLightShadows -----\n");
        const int start = zkLib::sys->GetMilliseconds();
        for (areaGroupList_t& groups : entity.areas) {
            for (areaGroup_t& group : groups) {
                group.bounds.Clear();
                for (const dmapTri_t& tri : group.triList) {
                    for (const zkDrawVert& v : tri.v) {
                        group.bounds.AddPoint(v.xyz);
                    }
                }
            }
        }
        for (const std::unique_ptr<dmapLight_t>& light : dmapGlobals.mapLights) {
            BuildLightShadows(entity, *light);
        }
        const int end = zkLib::sys->GetMilliseconds();
        common->Printf("%5.1f seconds for BuildLightShadows\n", (end - start) / 1000.0);
    }
    if (!dmapGlobals.noLightCarve) {
        common->Printf("----- CarveGroupsByLight -----\n");
        const int start = zkLib::sys->GetMilliseconds();
        // Every light carves the groups that the lights before it left behind.
        for (const std::unique_ptr<dmapLight_t>& light : dmapGlobals.mapLights) {
            CarveGroupsByLight(entity, *light);
        }
        const int end = zkLib::sys->GetMilliseconds();
        common->Printf("%5.1f seconds for CarveGroupsByLight\n", (end - start) / 1000.0);
    }
}
