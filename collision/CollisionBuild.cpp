// Building collision models from map entities: brushes become brush records
// and polygons, patches become polygons, world polygons in the compiled
// map's solid space are dropped, and polygons are chopped by brushes of the
// same contents so that no collision surface hides inside a solid.

#include <cmath>
#include <algorithm>
#include <cstdlib>
#include <strings.h>

#include "baselib/core/Timer.h"
#include "baselib/geometry/SurfacePatch.h"
#include "baselib/mapfile/MapBrush.h"
#include "baselib/mapfile/MapEntity.h"
#include "baselib/mapfile/MapFile.h"
#include "baselib/mapfile/MapPatch.h"
#include "baselib/math/Plane.h"
#include "baselib/parse/Lexer.h"
#include "collision/CollisionModelManagerLocal.h"
#include "framework/Common.h"
#include "framework/DeclManager.h"
#include "renderer/material/Material.h"

namespace {

constexpr float DISTANCE_SNAP_EPSILON = 0.0001f;
constexpr float PATCH_MAX_ERROR = 24.0f;
// A patch cell becomes one quad when its fourth corner lies closer than this to the plane of the
// other three; otherwise it is cut into two triangles.
constexpr float PATCH_QUAD_EPSILON = 0.1f;
constexpr float CHOP_EPSILON = 0.1f;
constexpr float SOLID_SPLIT_EPSILON = 0.1f;
// Added to bounding radii and boxes so that a face lying flat against a brush or a node plane
// still counts as touching it despite rounding.
constexpr float RADIUS_EPSILON = 0.1f;
constexpr float NO_ENTITY_HASH_BOUND = 256.0f;
// Patch numbers are negated before they reach the clipping code: the patch at index 7 is passed as
// -7. A brush side keeps its plain index, which lets ChopWindingWithBrush tell the two apart by
// sign. Messages print the absolute value.
constexpr int PATCH_PRIMITIVE_SIGN = -1;

// Zero means that the material has nothing to collide with, and callers then skip the side, brush
// or patch. Polygons store the unmasked flags instead, see CreatePolygon.
int CollisionContents(const zkMaterial* material) {
    return material->GetContentFlags() & ~NON_COLLISION_CONTENTS;
}

// Only planes that SnapAxialNormal reports as axial get their distance rounded, and only when it
// is almost whole: -63.99995 becomes -64, while 12.25 stays. Both the brush records and the side
// polygons go through here, so a side and the brush plane it came from carry identical numbers
// when they are compared later.
zkPlane FixedPlane(const zkPlane& plane) {
    zkVec3 normal = plane.Normal();
    float d = plane.d;
    if (SnapAxialNormal(normal)) {
        const float rounded = std::floor(d + 0.5f);
        if (std::fabs(d - rounded) < DISTANCE_SNAP_EPSILON) {
            d = rounded;
        }
    }
    return zkPlane(normal, d);
}

// The side's polygon: a huge square on the plane facing inwards, clipped by
// every other side.
bool SideWinding(const zkMapBrush* brush, const zkPlane* planes, int side, zkFixedWinding& w) {
    // Planes satisfy normal * p + d = 0, so d is also the distance along the flipped normal. For x
    // = 64 the normal is (1,0,0) and d is -64; (-1,0,0) times -64 gives x = 64 again.
    w.InitFromPlane(-planes[side].Normal(), planes[side].d);
    for (int i = 0; i < brush->GetNumSides(); i++) {
        // Brush planes face outwards, so the flipped plane has the brush's inside in front and the
        // clip keeps that part. False means that nothing was left: the side does not show on the
        // finished brush.
        if (i != side && !w.ClipInPlace(-planes[i], 0.0f, false)) {
            return false;
        }
    }
    return w.numPoints > 0;
}

}  // namespace

// --- the .proc node tree ---

bool zkCollisionModelManagerLocal::LoadProcBSP(const char* name) {
    // Reads only as far as the node section and skips the sections before it. On failure procNodes
    // keeps what it held; BuildModels goes on regardless, and with an empty list
    // IsWindingInProcSolid finds nothing solid, so the build merely keeps more polygons.
    zkStr fileName = name;
    fileName.ReplaceExtension("proc");
    zkLexer src(LexFlag_NoStringConcat);
    if (!src.LoadFile(fileName.c_str())) {
        common->Warning("zkCollisionModelManagerLocal::LoadProcBSP: couldn't load %s", fileName.c_str());
        return false;
    }
    zkToken token;
    if (!src.ReadToken(&token)) {
        common->Printf("zkCollisionModelManagerLocal::LoadProcBSP: Invalid EOF in world file\n");
        return false;
    }
    // Two headers are accepted: "PROC" followed by version "4" and one further token, or the
    // single word "mapProcFile003".
    if (zkStr::CompareNoCase(token.text.c_str(), "PROC") == 0) {
        if (!src.ReadToken(&token) || zkStr::CompareNoCase(token.text.c_str(), "4") != 0) {
            common->Printf("zkCollisionModelManagerLocal::LoadProcBSP: bad version '%s' instead of '%s'\n",
                           token.text.c_str(), "4");
            return false;
        }
        // This token is read and dropped so that the loop below starts at the first section name.
        src.ReadToken(&token);
    } else if (zkStr::CompareNoCase(token.text.c_str(), "mapProcFile003") != 0) {
        common->Printf("zkCollisionModelManagerLocal::LoadProcBSP: bad id '%s' (expected '%s' or 'mapProcFile003')\n",
                       token.text.c_str(), "PROC");
        return false;
    }
    while (src.ReadToken(&token)) {
        if (token.text == "model" || token.text == "shadowModel" || token.text == "interAreaPortals") {
            src.SkipBracedSection();
            continue;
        }
        if (token.text == "nodes") {
            src.ExpectTokenString("{");
            const int count = src.ParseInt();
            if (count < 0) {
                src.Error("ParseProcNodes: bad numProcNodes");
                return false;
            }
            // A node names only later nodes as children, so the solid test
            // always ends; anything else is refused rather than walked.
            std::vector<cmProcNode_t> nodes(static_cast<size_t>(count));
            for (int i = 0; i < count; i++) {
                float plane[4];
                src.Parse1DMatrix(4, plane);
                nodes[i].plane = zkPlane(plane[0], plane[1], plane[2], plane[3]);
                nodes[i].children[0] = src.ParseInt();
                nodes[i].children[1] = src.ParseInt();
                for (int child : nodes[i].children) {
                    // Positive children are node numbers; zero and negative values are leaves and
                    // need no range check. In a list of 10, node 3 may name nodes 4 to 9, but not
                    // itself or an earlier one.
                    if (child > 0 && (child <= i || child >= count)) {
                        src.Error("ParseProcNodes: node %d has a bad child %d", i, child);
                        return false;
                    }
                }
            }
            src.ExpectTokenString("}");
            // The new list is swapped in only once the whole section has been read, so a refused
            // node leaves procNodes as it was.
            procNodes.swap(nodes);
            return true;
        }
        src.Error("zkCollisionModelManagerLocal::LoadProcBSP: bad token \"%s\"", token.text.c_str());
        return false;
    }
    // A file that ends without a node section is still a success; procNodes is then left
    // unchanged.
    return true;
}

// The tree is needed only while models are built. Emptying it also turns the solid test off, since
// IsWindingInProcSolid answers false for an empty list.
void zkCollisionModelManagerLocal::FreeProcBSP() {
    procNodes.clear();
    procNodes.shrink_to_fit();
}

// True only when every part of the winding ends in a solid leaf, child 0. The loop follows one
// branch and recurses only for the back part of a split, so any part that reaches a negative
// child, which is open space, settles the answer as false.
bool zkCollisionModelManagerLocal::WindingWalkIsSolid(const zkFixedWinding& start, const zkPlane& plane,
                                                      int nodeNum) const {
    zkBounds bounds;
    start.GetBounds(bounds);
    const zkVec3 center = (bounds.min + bounds.max) * 0.5f;
    // The sphere around the winding spares most of the exact splits. A 64 by 64 square has a
    // radius of about 45.25 + 0.1, so a node plane 50 units from its centre sends it down one side
    // untouched. After a split the sphere is still that of the starting winding, which is larger
    // than needed but still encloses the rest.
    const float radius = (bounds.max - bounds.min).Length() * 0.5f + RADIUS_EPSILON;
    zkFixedWinding w = start;
    while (true) {
        const cmProcNode_t& node = procNodes[nodeNum];
        const float d = node.plane.Distance(center);
        int child;
        if (d > radius) {
            child = node.children[0];
        } else if (d < -radius) {
            child = node.children[1];
        } else {
            zkFixedWinding back;
            // On a crossing, w shrinks to the front part and back receives the remainder.
            const int side = w.Split(&back, node.plane, SOLID_SPLIT_EPSILON);
            if (side == PLANESIDE_FRONT) {
                child = node.children[0];
            } else if (side == PLANESIDE_BACK) {
                child = node.children[1];
            } else if (side == PLANESIDE_ON) {
                // A winding lying in the node's plane belongs to the space it faces. A floor
                // facing up on a plane that also faces up goes to the front child; a ceiling on
                // the same plane goes to the back one.
                child = plane.Normal() * node.plane.Normal() > 0.0f ? node.children[0] : node.children[1];
            } else {
                // Both children now hold a part of the winding, so one open leaf is enough to
                // answer without walking the other side.
                if (node.children[0] < 0 || node.children[1] < 0) {
                    return false;
                }
                // Child 0 at the back is already solid and needs no walk; only a real node is
                // descended into.
                if (node.children[1] > 0 && !WindingWalkIsSolid(back, plane, node.children[1])) {
                    return false;
                }
                child = node.children[0];
            }
        }
        // Node 0 is the root and can never be a child, which leaves the number 0 free to mark a
        // solid leaf.
        if (child <= 0) {
            return child == 0;
        }
        nodeNum = child;
    }
}

bool zkCollisionModelManagerLocal::IsWindingInProcSolid(const zkFixedWinding* w, const zkPlane& plane,
                                                        int contents) const {
    // Contents without the solid flag are never dropped here, even where they lie inside the map's
    // solid space.
    if (procNodes.empty() || (contents & CONTENTS_SOLID) == 0) {
        return false;
    }
    return WindingWalkIsSolid(*w, plane, 0);
}

// --- chopping by brushes ---

void zkCollisionModelManagerLocal::ChopWindingWithBrush(cmWindingList_t* list, const cmBrush_t* brush) {
    // The sides array below has MAX_POLYGON_EDGES entries, so a brush with more planes is left out
    // and the list stays as it is.
    if (brush->numPlanes > MAX_POLYGON_EDGES) {
        return;
    }
    const int n = brush->numPlanes;
    int sides[MAX_POLYGON_EDGES];
    for (int i = 0; i < n; i++) {
        // Seen through the flipped plane, front is the brush's side and back is outside it. The
        // sides are worked out once for the whole list, first by sphere and then by box; only
        // planes that cross the box need an exact split for each winding.
        const zkPlane inside = -brush->planes[i];
        const float s = inside.Distance(list->origin);
        sides[i] = s > list->radius ? PLANESIDE_FRONT
                   : s < -list->radius ? PLANESIDE_BACK
                                       : list->bounds.PlaneSide(inside, CHOP_EPSILON);
    }
    // The pieces gather in the second scratch list and are copied back at the very end, so every
    // early return leaves the caller's list unchopped. The caller must therefore not pass
    // windingLists[1] itself.
    cmWindingList_t& result = windingLists[1];
    result.numWindings = 0;
    std::vector<zkFixedWinding> pieces;
    std::vector<zkFixedWinding> bestPieces;
    for (int wi = 0; wi < list->numWindings; wi++) {
        const zkFixedWinding& w = list->w[wi];
        // No order of n planes can yield n + 1 pieces, so the first order tried is always run to
        // its end or until the winding proves to be outside.
        int best = n + 1;
        bool wentWhole = false;
        bestPieces.clear();
        // The pieces depend on which plane cuts first, so each plane gets a turn as the first and
        // the order giving the fewest pieces wins. A 16 by 16 brush poking through the middle of a
        // 64 by 64 face gives four: two of 24 by 64 and two of 16 by 24.
        for (int k = 0; k < n && !wentWhole; k++) {
            zkFixedWinding work = w;
            pieces.clear();
            bool split = false;
            for (int step = 0; step < n; step++) {
                const int i = (k + step) % n;
                const zkPlane inside = -brush->planes[i];
                int side = sides[i];
                zkFixedWinding back;
                if (side == PLANESIDE_CROSS) {
                    side = work.Split(&back, inside, CHOP_EPSILON);
                }
                if (side == PLANESIDE_ON) {
                    // A brush side that shares its plane and facing with a side of this brush is
                    // not chopped by it at all. Patches, and sides facing the other way, carry on
                    // as if inside this plane, so the covered part is cut away.
                    if (list->primitiveNum >= 0 && brush->planes[i].Normal() * list->normal > 0.0f) {
                        return;
                    }
                } else if (side == PLANESIDE_BACK) {
                    if (result.numWindings >= MAX_WINDING_LIST) {
                        common->Warning("zkCollisionModelManagerLocal::ChopWindingWithBrush: primitive %d more than %d windings",
                                        list->primitiveNum, MAX_WINDING_LIST);
                        return;
                    }
                    // What was left after the earlier cuts is outside this plane, so the winding
                    // never enters the brush. The uncut w is kept and the pieces made so far are
                    // forgotten.
                    result.w[result.numWindings++] = w;
                    wentWhole = true;
                    break;
                } else if (side == PLANESIDE_CROSS) {
                    pieces.push_back(back);
                    split = true;
                    if (static_cast<int>(pieces.size()) > MAX_WINDING_LIST) {
                        common->Warning("zkCollisionModelManagerLocal::ChopWindingWithBrush: primitive %d more than %d windings",
                                        list->primitiveNum, MAX_WINDING_LIST);
                        return;
                    }
                }
                // This order can no longer beat the best one, so the rest of its planes are not
                // tried.
                if (static_cast<int>(pieces.size()) >= best) {
                    break;
                }
            }
            if (wentWhole) {
                break;
            }
            if (static_cast<int>(pieces.size()) < best) {
                best = static_cast<int>(pieces.size());
                bestPieces.swap(pieces);
                // One piece is the least a real cut can give, so no further order is tried.
                if (best == 1 && split) {
                    break;
                }
            }
            // No plane cut the winding and none had it outside, so it lies wholly within the
            // brush. bestPieces is empty at this point and the winding disappears.
            if (!split) {
                break;
            }
        }
        if (wentWhole) {
            continue;
        }
        for (const zkFixedWinding& piece : bestPieces) {
            if (result.numWindings >= MAX_WINDING_LIST) {
                common->Warning("zkCollisionModelManagerLocal::ChopWindingWithBrush: primitive %d more than %d windings",
                                list->primitiveNum, MAX_WINDING_LIST);
                return;
            }
            result.w[result.numWindings++] = piece;
        }
    }
    for (int i = 0; i < result.numWindings; i++) {
        list->w[i] = result.w[i];
    }
    list->numWindings = result.numWindings;
}

// Brushes hang on inner nodes as well as on leaves, so each node's own list is handled before
// choosing a child. The walk stops as soon as nothing of the winding is left.
void zkCollisionModelManagerLocal::ChopWindingListWithTreeBrushes(cmWindingList_t* list, cmNode_t* node) {
    while (node != nullptr) {
        for (cmBrushRef_t* ref = node->brushes; ref != nullptr; ref = ref->next) {
            cmBrush_t* brush = ref->b;
            if (brush == nullptr || brush->checkCount == checkCount) {
                continue;
            }
            // A brush can be met through several nodes. It is stamped before the filters below, so
            // even a rejected brush is looked at only once per winding.
            brush->checkCount = checkCount;
            // A winding is not chopped by the brush it came from, and the contents must be equal,
            // not merely overlap.
            if (brush->primitiveIndex == list->primitiveNum || brush->contents != list->contents ||
                !BoundsOverlap(brush->bounds, list->bounds)) {
                continue;
            }
            ChopWindingWithBrush(list, brush);
            if (list->numWindings == 0) {
                return;
            }
        }
        if (node->splitAxis == -1) {
            return;
        }
        const int axis = node->splitAxis;
        // Child 0 holds the side above splitDist. With a split at 128, bounds from 200 to 264
        // visit child 0 only, while bounds from 100 to 164 visit both.
        if (node->splitDist < list->bounds.min[axis]) {
            node = node->children[0];
        } else if (node->splitDist > list->bounds.max[axis]) {
            node = node->children[1];
        } else {
            ChopWindingListWithTreeBrushes(list, node->children[1]);
            if (list->numWindings == 0) {
                return;
            }
            node = node->children[0];
        }
    }
}

// Returns null when nothing is left, a pointer into windingLists[0] when one piece is, or the
// caller's own w when the winding fell into several. A returned list entry lasts only until the
// next call, which reuses the same list.
zkFixedWinding* zkCollisionModelManagerLocal::ClipWindingByBrushes(zkFixedWinding* w, const zkPlane& plane,
                                                                   int contents, int primitiveNum, cmNode_t* root) {
    cmWindingList_t* list = &windingLists[0];
    w->GetBounds(list->bounds);
    list->origin = (list->bounds.min + list->bounds.max) * 0.5f;
    list->radius = (list->bounds.max - list->bounds.min).Length() * 0.5f + RADIUS_EPSILON;
    // The box is padded after the centre and radius are taken from the tight one. A floor at z = 0
    // then spans -0.1 to 0.1 and overlaps a brush that only touches it.
    for (int i = 0; i < 3; i++) {
        list->bounds.min[i] -= RADIUS_EPSILON;
        list->bounds.max[i] += RADIUS_EPSILON;
    }
    list->numWindings = 1;
    list->w[0] = *w;
    list->normal = plane.Normal();
    list->contents = contents;
    list->primitiveNum = primitiveNum;
    // A fresh count makes all earlier stamps stale; without it, brushes visited for the previous
    // winding would be skipped for this one.
    NewCheckCount();
    ChopWindingListWithTreeBrushes(list, root);
    if (list->numWindings == 0) {
        return nullptr;
    }
    if (list->numWindings == 1) {
        return &list->w[0];
    }
    // Several pieces would mean several polygons, so the whole winding is kept instead. Only the
    // world, built while numModels is 0, can go on to discard pieces in solid space.
    if (numModels != 0) {
        return w;
    }
    int outside = -1;
    int outsideCount = 0;
    for (int i = 0; i < list->numWindings; i++) {
        if (!IsWindingInProcSolid(&list->w[i], plane, contents)) {
            outside = i;
            outsideCount++;
        }
    }
    // Of three pieces with two in solid space, the third is used alone. With two or more outside,
    // the uncut winding is returned; with none, nothing is.
    if (outsideCount == 1) {
        return &list->w[outside];
    }
    return outsideCount >= 2 ? w : nullptr;
}

// --- polygons ---

void zkCollisionModelManagerLocal::CreatePolygon(zkCollisionModelLocal* model, zkFixedWinding* w, const zkPlane& plane,
                                                 const zkMaterial* material) {
    if (w->numPoints == 0) {
        return;
    }
    std::vector<int> edgeNums;
    int lastEnd = -1;
    for (int i = 0; i < w->numPoints; i++) {
        const zkVec5& a = w->p[i];
        const zkVec5& b = w->p[(i + 1) % w->numPoints];
        // Edge numbers are signed and 0 stands for no edge. lastEnd hands the end vertex of one
        // edge to the next as its start, with -1 before the first.
        const int edgeNum = FindOrAddEdge(model, zkVec3(a.x, a.y, a.z), zkVec3(b.x, b.y, b.z), lastEnd, &lastEnd);
        if (edgeNum != 0) {
            edgeNums.push_back(edgeNum);
        }
    }
    if (edgeNums.size() < 3) {
        return;
    }
    for (size_t i = 0; i < edgeNums.size(); i++) {
        for (size_t j = i + 1; j < edgeNums.size(); j++) {
            // The sign is ignored, so a polygon that runs along edge 12 and back along -12 counts
            // as folded onto itself and is dropped.
            if (std::abs(edgeNums[i]) == std::abs(edgeNums[j])) {
                return;
            }
        }
    }
    if (edgeNums.size() > static_cast<size_t>(MAX_POLYGON_EDGES)) {
        common->Warning("zkCollisionModelManagerLocal::CreatePolygon: polygon has more than %d edges",
                        MAX_POLYGON_EDGES);
        edgeNums.resize(MAX_POLYGON_EDGES);
    }
    cmPolygon_t* polygon = model->AllocPolygon(static_cast<int>(edgeNums.size()));
    w->GetBounds(polygon->bounds);
    polygon->checkCount = 0;
    polygon->contents = material->GetContentFlags();
    polygon->material = material;
    polygon->plane = plane;
    for (size_t i = 0; i < edgeNums.size(); i++) {
        polygon->edges[i] = edgeNums[i];
    }
    LinkPolygonIntoTree(model, model->node, polygon);
}

void zkCollisionModelManagerLocal::PolygonFromWinding(zkCollisionModelLocal* model, zkFixedWinding* w,
                                                      const zkPlane& plane, const zkMaterial* material,
                                                      int primitiveNum) {
    const int contents = material->GetContentFlags();
    // The solid test comes before the clipping, so world surfaces in solid space never cost a walk
    // through the brushes.
    if (numModels == 0 && IsWindingInProcSolid(w, plane, contents)) {
        model->numRemovedPolygons++;
        return;
    }
    zkFixedWinding* kept = ClipWindingByBrushes(w, plane, contents, primitiveNum, model->node);
    if (kept == nullptr) {
        model->numRemovedPolygons++;
        return;
    }
    if (kept->IsHuge()) {
        common->Warning("zkCollisionModelManagerLocal::PolygonFromWinding: model %s primitive %d is degenerate",
                        model->name.c_str(), std::abs(primitiveNum));
        return;
    }
    CreatePolygon(model, kept, plane, material);
    if (material->IsTwoSided() || material->ShouldCreateBackSides()) {
        // The reversal changes the winding itself, either the caller's or the scratch list's, so
        // the front polygon has to be created first. Callers must refill their winding before
        // using it again.
        kept->ReverseInPlace();
        CreatePolygon(model, kept, -plane, material);
    }
}

// --- primitives ---

cmBrush_t* zkCollisionModelManagerLocal::BrushFromMapBrush(zkCollisionModelLocal* model, const zkMapBrush* mapBrush,
                                                           int primitiveNum) {
    const int numSides = mapBrush->GetNumSides();
    std::vector<zkPlane> planes(static_cast<size_t>(numSides));
    for (int i = 0; i < numSides; i++) {
        // All planes are prepared before any side is clipped, since each SideWinding call reads
        // the planes of every other side.
        planes[i] = FixedPlane(mapBrush->GetSide(i)->plane);
    }
    int contents = 0;
    const zkMaterial* material = nullptr;
    zkBounds bounds;
    bounds.Clear();
    // The last side takes no part in the contents or the bounds.
    for (int i = 0; i < numSides - 1; i++) {
        material = declManager->FindMaterial(mapBrush->GetSide(i)->material.c_str());
        contents |= CollisionContents(material);
        zkFixedWinding w;
        if (SideWinding(mapBrush, planes.data(), i, w)) {
            for (int j = 0; j < w.numPoints; j++) {
                bounds.AddPoint(zkVec3(w.p[j].x, w.p[j].y, w.p[j].z));
            }
        }
    }
    // A brush whose materials have no collision contents gets no record, and so never chops a
    // polygon.
    if (contents == 0) {
        return nullptr;
    }
    cmBrush_t* brush = model->AllocBrush(numSides);
    brush->checkCount = 0;
    brush->contents = contents;
    brush->material = material;
    brush->primitiveIndex = primitiveNum;
    brush->bounds = bounds;
    for (int i = 0; i < numSides; i++) {
        brush->planes[i] = planes[i];
    }
    cmBrushRef_t* ref = model->AllocBrushRef();
    ref->b = brush;
    // Each brush goes to the head of the root node's list. ModelFromMapEntity spreads them over a
    // tree afterwards if there are enough of them.
    ref->next = model->node->brushes;
    model->node->brushes = ref;
    model->numBrushRefs++;
    return brush;
}

void zkCollisionModelManagerLocal::PolygonsFromBrushSides(zkCollisionModelLocal* model, const zkMapBrush* mapBrush,
                                                          int primitiveNum) {
    const int numSides = mapBrush->GetNumSides();
    std::vector<zkPlane> planes(static_cast<size_t>(numSides));
    for (int i = 0; i < numSides; i++) {
        planes[i] = FixedPlane(mapBrush->GetSide(i)->plane);
    }
    for (int i = 0; i < numSides; i++) {
        const zkMaterial* material = declManager->FindMaterial(mapBrush->GetSide(i)->material.c_str());
        // A side without collision contents makes no polygon of its own, but its plane still
        // bounds the other sides.
        if (CollisionContents(material) == 0) {
            continue;
        }
        zkFixedWinding w;
        if (SideWinding(mapBrush, planes.data(), i, w)) {
            PolygonFromWinding(model, &w, planes[i], material, primitiveNum);
        }
    }
}

namespace {

// The snapped plane through a, b, c; false when they are on one line.
bool TrianglePlane(const zkVec3& a, const zkVec3& b, const zkVec3& c, zkPlane& plane) {
    zkVec3 normal = (b - a).Cross(c - a);
    // Normalize returns the old length, which is zero when the points are on one line or coincide.
    if (normal.Normalize() == 0.0f) {
        return false;
    }
    // The normal is snapped before the distance is taken, so the final plane still passes through
    // a.
    SnapAxialNormal(normal);
    plane = zkPlane(normal, -(normal * a));
    return true;
}

void SetWinding(zkFixedWinding& w, std::initializer_list<zkVec3> points) {
    w.Clear();
    for (const zkVec3& p : points) {
        w.p[w.numPoints++] = zkVec5(p.x, p.y, p.z, 0.0f, 0.0f);
    }
}

}  // namespace

void zkCollisionModelManagerLocal::PolygonsFromPatchMesh(zkCollisionModelLocal* model, const zkSurface& mesh,
                                                         int width, int height, const zkMaterial* material,
                                                         int primitiveNum) {
    for (int i = 0; i < width - 1; i++) {
        for (int j = 0; j < height - 1; j++) {
            // Points are stored row by row, and a, b, c, d run around one cell. In a mesh 3 wide,
            // the cell at i = 1, j = 1 has corners 4, 5, 8 and 7.
            const zkVec3 a = mesh[j * width + i].xyz;
            const zkVec3 b = mesh[j * width + i + 1].xyz;
            const zkVec3 c = mesh[(j + 1) * width + i + 1].xyz;
            const zkVec3 d = mesh[(j + 1) * width + i].xyz;
            zkPlane plane;
            if (!TrianglePlane(a, b, c, plane)) {
                continue;
            }
            zkFixedWinding w;
            if (std::fabs(plane.Distance(d)) < PATCH_QUAD_EPSILON) {
                SetWinding(w, {a, b, c, d});
                PolygonFromWinding(model, &w, plane, material, primitiveNum);
                continue;
            }
            SetWinding(w, {a, b, c});
            PolygonFromWinding(model, &w, plane, material, primitiveNum);
            if (TrianglePlane(a, c, d, plane)) {
                SetWinding(w, {a, c, d});
                PolygonFromWinding(model, &w, plane, material, primitiveNum);
            }
        }
    }
}

void zkCollisionModelManagerLocal::PolygonsFromPatch(zkCollisionModelLocal* model, const zkMapPatch* patch,
                                                     int primitiveNum) {
    const zkMaterial* material = declManager->FindMaterial(patch->GetMaterial().c_str());
    if (CollisionContents(material) == 0) {
        return;
    }
    // Subdividing rewrites the mesh, so it is done on a copy and the map's patch stays as it was
    // loaded.
    zkSurface_Patch mesh(static_cast<const zkSurface_Patch&>(*patch));
    if (patch->GetExplicitlySubdivided()) {
        mesh.SubdivideFixed(patch->GetHorizontalSubdivisions(), patch->GetVerticalSubdivisions(), false, true);
    } else {
        mesh.Subdivide(PATCH_MAX_ERROR, PATCH_MAX_ERROR, -1.0f, false);
    }
    PolygonsFromPatchMesh(model, mesh, mesh.GetWidth(), mesh.GetHeight(), material, PATCH_PRIMITIVE_SIGN * primitiveNum);
}

// --- models ---

zkCollisionModelLocal* zkCollisionModelManagerLocal::ModelFromMapEntity(const zkMapEntity* mapEnt) {
    // Returns a newly allocated model, or null for an entity without primitives. The order inside
    // matters: brushes first, then the tree, then the weld hashes, and polygons last, since each
    // polygon is clipped by the brushes already in the tree.
    if (mapEnt->GetNumPrimitives() == 0) {
        return nullptr;
    }
    zkCollisionModelLocal* model = new zkCollisionModelLocal;
    const char* name = mapEnt->epairs.GetString("model");
    if (name[0] == '\0') {
        name = mapEnt->epairs.GetString("name");
    }
    if (name[0] == '\0') {
        name = numModels == 0 ? zkCollisionModelManager::WORLD_MODEL_NAME : "unnamed inline model";
    }
    model->name = name;
    model->node = model->AllocNode(CM_SMALL_BLOCK);

    long long maxVertices = 0;
    long long maxEdges = 0;
    int numBrushPrimitives = 0;
    for (int i = 0; i < mapEnt->GetNumPrimitives(); i++) {
        const zkMapPrimitive* primitive = mapEnt->GetPrimitive(i);
        if (primitive->GetType() == MAP_PRIMITIVE_PATCH) {
            const zkMapPatch* patch = static_cast<const zkMapPatch*>(primitive);
            const long long w = patch->GetWidth();
            const long long h = patch->GetHeight();
            // A 3 by 3 patch has 9 vertices and 16 edges: 6 along one direction, then 6 along the
            // other plus 4 diagonals, which the second product counts together.
            maxVertices += w * h;
            maxEdges += w * (h - 1) + (2 * h - 1) * (w - 1);
        } else if (primitive->GetType() == MAP_PRIMITIVE_BRUSH) {
            const long long sides = static_cast<const zkMapBrush*>(primitive)->GetNumSides();
            // This is the count for a solid with three edges at each corner: 6 sides give 8
            // vertices and 12 edges.
            maxVertices += 2 * sides - 4;
            maxEdges += 3 * sides - 6;
            numBrushPrimitives++;
        }
    }
    // The sizes only reserve room: the arrays grow when a guess falls short.
    constexpr long long MAX_RESERVE = 1 << 22;
    model->SetVertexCapacity(static_cast<int>(std::clamp(maxVertices, 1LL, MAX_RESERVE)));
    model->SetEdgeCapacity(static_cast<int>(std::clamp(maxEdges, 1LL, MAX_RESERVE)));
    vertexHash.GrowIndex(model->maxVertices);
    edgeHash.GrowIndex(model->maxEdges);

    for (int i = 0; i < mapEnt->GetNumPrimitives(); i++) {
        const zkMapPrimitive* primitive = mapEnt->GetPrimitive(i);
        if (primitive->GetType() == MAP_PRIMITIVE_BRUSH) {
            BrushFromMapBrush(model, static_cast<const zkMapBrush*>(primitive), i);
        }
    }
    int rootBrushes = 0;
    for (const cmBrushRef_t* ref = model->node->brushes; ref != nullptr; ref = ref->next) {
        rootBrushes++;
    }
    // With four brushes or fewer the root stays a single leaf, and -1 tells the tree walk to stop
    // there.
    if (rootBrushes > 4) {
        BuildAxialTree(model, model->node);
    } else {
        model->node->splitAxis = -1;
    }
    const zkBounds noEntityBounds(zkVec3(-NO_ENTITY_HASH_BOUND, -NO_ENTITY_HASH_BOUND, -NO_ENTITY_HASH_BOUND),
                                  zkVec3(NO_ENTITY_HASH_BOUND, NO_ENTITY_HASH_BOUND, NO_ENTITY_HASH_BOUND));
    // The hashes must be reset for this model before any edge is added. A model made only of
    // patches has no brush bounds to use, so it gets a fixed box of 256 units each way.
    ResetWeldHashes(numBrushPrimitives > 0 ? SubtreeBounds(model->node) : noEntityBounds);

    for (int i = 0; i < mapEnt->GetNumPrimitives(); i++) {
        const zkMapPrimitive* primitive = mapEnt->GetPrimitive(i);
        if (primitive->GetType() == MAP_PRIMITIVE_PATCH) {
            PolygonsFromPatch(model, static_cast<const zkMapPatch*>(primitive), i);
        } else if (primitive->GetType() == MAP_PRIMITIVE_BRUSH) {
            PolygonsFromBrushSides(model, static_cast<const zkMapBrush*>(primitive), i);
        }
    }
    FinalizeModel(model);
    return model;
}

void zkCollisionModelManagerLocal::BuildModels(const zkMapFile* mapFile, bool forceBuild) {
    zkTimer timer;
    timer.Start();
    // A stored collision file is used when it loads for this map's geometry checksum; otherwise
    // everything is built anew and written out at the end for the next load.
    if (forceBuild || !LoadCollisionModelFile(mapFile->GetName(), mapFile->GetGeometryChecksum(), true)) {
        // Models of a file that failed part way are not mixed with built ones.
        FreeTableModels();
        if (mapFile->GetNumEntities() == 0) {
            return;
        }
        LoadProcBSP(mapFile->GetName());
        for (int i = 0; i < mapFile->GetNumEntities(); i++) {
            // The node tree is released before the error is raised, because the normal release
            // after the loop is not reached then.
            if (numModels >= MAX_SUBMODELS) {
                FreeProcBSP();
                common->Error("zkCollisionModelManagerLocal::BuildModels: more than %d collision models",
                              MAX_SUBMODELS);
            }
            // The first model built gets slot 0 and the world's treatment, because numModels is
            // still 0 while it is made. Entities without primitives take no slot, so model and
            // entity numbers can differ.
            zkCollisionModelLocal* model = ModelFromMapEntity(mapFile->GetEntity(i));
            if (model == nullptr) {
                continue;
            }
            models[numModels++] = model;
            // The slots after the world are left to the inlined models. With 3 of them numModels
            // jumps from 1 to 4, and the next entity's model goes into slot 4.
            if (numModels == 1 && numInlinedProcClipModels != 0) {
                numModels = numInlinedProcClipModels + 1;
            }
        }
        FreeProcBSP();
        WriteCollisionModelsToFile(mapFile->GetName(), 0, numModels, mapFile->GetGeometryChecksum());
    }
    timer.Stop();
    // A scratch model that only carries the totals to be printed.
    zkCollisionModelLocal sum;
    AccumulateModelInfo(&sum);
    common->Printf("collision data:\n");
    common->Printf("%6i models\n", numModels);
    PrintModelInfo(&sum);
    common->Printf("%.0f msec to load collision data.\n", timer.Milliseconds());
}
