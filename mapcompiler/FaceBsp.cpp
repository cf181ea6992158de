// The face BSP: structural brush sides partition the entity's space.

#include <cmath>
#include <unordered_map>
#include <vector>

#include "framework/Common.h"
#include "mapcompiler/Dmap.h"
#include "mapcompiler/DmapStages.h"
#include "renderer/material/Material.h"
#include "sys/Sys.h"
#include "baselib/core/Lib.h"

namespace {

// Split score weights: each face lying on the candidate plane adds 5, an axial plane adds 5 once,
// and each face it cuts takes 5 away. An axial plane holding 3 faces and cutting 2 others scores
// 15 + 5 - 10 = 10.
constexpr int FACING_VALUE = 5;
constexpr int SPLIT_VALUE = 5;
constexpr int AXIAL_BONUS = 5;
constexpr float AXIAL_BOUNDS_EPSILON = 0.001f;

// Shared counter that FaceBSP zeroes and BuildFaceTree raises at each leaf, so trees have to be
// built one at a time.
int leafCount = 0;

bool IsAxial(const zkPlane& plane) {
    return (plane.a == 0.0f) + (plane.b == 0.0f) + (plane.c == 0.0f) == 2;
}

void BuildFaceTree(dmapTree_t& tree, dmapNode_t* node, faceList_t&& faces);

// Splits the list by the node's plane into front and back lists (head first).
void PartitionFaces(int planeNum, faceList_t&& faces, faceList_t& frontList, faceList_t& backList) {
    const zkPlane& plane = dmapGlobals.mapPlanes[planeNum];
    // Filled in visiting order and reversed at the end: faces A, B, C in front come out as C, B,
    // A. The order matters because SelectSplitPlaneNum settles ties in favour of the earlier face.
    std::vector<bspFace_t> front;
    std::vector<bspFace_t> back;
    for (bspFace_t& face : faces) {
        // Faces on the splitting plane are used up by this node and go to neither child, so no
        // face can offer that plane again further down.
        if (face.planeNum == planeNum) {
            continue;
        }
        const int side = face.winding->SideOfPlane(plane, BSP_SIDE_EPSILON);
        if (side == PLANESIDE_CROSS) {
            zkWinding* pieces[2] = {nullptr, nullptr};
            // The cut tolerance (0.2) is wider than the crossing test's (0.1), so a face that
            // barely crosses can leave one of the pieces null.
            face.winding->Split(plane, BSP_SPLIT_EPSILON, &pieces[0], &pieces[1]);
            for (int k = 0; k < 2; k++) {
                if (pieces[k] != nullptr) {
                    bspFace_t piece;
                    piece.planeNum = face.planeNum;
                    piece.winding.reset(pieces[k]);
                    (k == 0 ? front : back).push_back(std::move(piece));
                }
            }
        } else if (side == PLANESIDE_FRONT) {
            front.push_back(std::move(face));
        } else if (side == PLANESIDE_BACK) {
            back.push_back(std::move(face));
        }
    }
    // Each face went to the head of its list.
    frontList.assign(std::make_move_iterator(front.rbegin()), std::make_move_iterator(front.rend()));
    backList.assign(std::make_move_iterator(back.rbegin()), std::make_move_iterator(back.rend()));
}

// Makes the node a leaf or splits it and recurses, consuming the faces. Front is child 0 and back
// is child 1, the order that LeafForPoint and FilterBrushIntoTree count on.
void BuildFaceTree(dmapTree_t& tree, dmapNode_t* node, faceList_t&& faces) {
    const int splitPlaneNum = SelectSplitPlaneNum(*node, faces);
    if (splitPlaneNum == -1) {
        node->planeNum = -1;
        leafCount++;
        return;
    }
    node->planeNum = splitPlaneNum;
    faceList_t frontList;
    faceList_t backList;
    PartitionFaces(splitPlaneNum, std::move(faces), frontList, backList);
    faces.clear();
    for (int i = 0; i < 2; i++) {
        node->children[i] = tree.AllocNode();
        node->children[i]->parent = node;
        node->children[i]->bounds = node->bounds;
    }
    const zkPlane& plane = dmapGlobals.mapPlanes[splitPlaneNum];
    for (int i = 0; i < 3; i++) {
        // Only a plane whose normal is about +1 on one axis tightens the boxes. For x = 1024, d is
        // -1024, so the front box starts at 1024 and the back box ends there. BlockSplitPlane
        // relies on this shrinking: without it the same block boundary would be picked again
        // without end.
        if (std::fabs(plane[i] - 1.0f) < AXIAL_BOUNDS_EPSILON) {
            node->children[0]->bounds.min[i] = -plane.d;
            node->children[1]->bounds.max[i] = -plane.d;
            break;
        }
    }
    BuildFaceTree(tree, node->children[0], std::move(frontList));
    BuildFaceTree(tree, node->children[1], std::move(backList));
}

// The plane of the 1024 block boundary inside the node's box, or -1.
int BlockSplitPlane(const dmapNode_t& node) {
    for (int axis = 0; axis < 3; axis++) {
        const float min = node.bounds.min[axis];
        const float max = node.bounds.max[axis];
        const float half = (max - min) * 0.5f;
        // Boxes wider than 2048 are cut at the first boundary past their middle, others at the
        // first past their low edge. From -300 to 5000 the middle is 2350, giving 3072; from 100
        // to 1500 the result is 1024.
        const float dist = BLOCK_SIZE * (std::floor((half > BLOCK_SIZE ? min + half : min) / BLOCK_SIZE) + 1.0f);
        // A boundary within one unit of either edge is refused, so a box from 0 to 1024 is not cut
        // again.
        if (dist > min + 1.0f && dist < max - 1.0f) {
            zkPlane plane(0.0f, 0.0f, 0.0f, -dist);
            plane[axis] = 1.0f;
            return dmapGlobals.mapPlanes.FindFloatPlane(plane);
        }
    }
    return -1;
}

}  // namespace

// Each candidate's facing count is known before its splits are counted, so
// a candidate that cannot beat the best so far (even with no split, or with
// the splits counted so far) is dropped without testing every face: the
// first strictly highest value wins as with a full count, and a node whose
// faces share few planes costs a pass over its faces, not one per face.
int SelectSplitPlaneNum(const dmapNode_t& node, faceList_t& faces) {
    // Comes before the empty test, so a large node is cut along the block grid even when it has no
    // faces.
    const int block = BlockSplitPlane(node);
    if (block != -1) {
        return block;
    }
    if (faces.empty()) {
        return -1;
    }
    bool havePortals = false;
    // Holds pointers into faces, so the list must not grow or shrink during the selection.
    std::unordered_map<int, std::vector<bspFace_t*>> onPlane;
    for (bspFace_t& face : faces) {
        face.checked = false;
        havePortals = havePortals || face.portal;
        onPlane[face.planeNum].push_back(&face);
    }
    // Low enough that a plane with a negative score can still win: one slanted face cutting three
    // others scores 5 - 15 = -10.
    int bestValue = -999999;
    int bestPlaneNum = -1;
    for (bspFace_t& candidate : faces) {
        // While the node has portal faces only they may supply the plane, though other faces on
        // that plane still count as facing.
        if (candidate.checked || (havePortals && !candidate.portal)) {
            continue;
        }
        const std::vector<bspFace_t*>& facing = onPlane[candidate.planeNum];
        for (bspFace_t* face : facing) {
            face->checked = true;
        }
        const zkPlane& plane = dmapGlobals.mapPlanes[candidate.planeNum];
        int value = FACING_VALUE * static_cast<int>(facing.size()) + (IsAxial(plane) ? AXIAL_BONUS : 0);
        for (auto face = faces.begin(); face != faces.end() && value > bestValue; ++face) {
            if (face->planeNum != candidate.planeNum &&
                face->winding->SideOfPlane(plane, BSP_SIDE_EPSILON) == PLANESIDE_CROSS) {
                value -= SPLIT_VALUE;
            }
        }
        if (value > bestValue) {
            bestValue = value;
            bestPlaneNum = candidate.planeNum;
        }
    }
    return bestPlaneNum;
}

faceList_t BuildStructuralFaceList(const std::vector<dmapPrimitive_t>& primitives) {
    std::vector<bspFace_t> made;
    for (const dmapPrimitive_t& primitive : primitives) {
        const dmapBrush_t* brush = primitive.brush.get();
        if (brush == nullptr || (!brush->opaque && (brush->contents & CONTENTS_AREAPORTAL) == 0)) {
            continue;
        }
        const bool portalBrush = (brush->contents & CONTENTS_AREAPORTAL) != 0;
        for (const dmapSide_t& side : brush->sides) {
            const bool portalSide = MaterialIsAreaPortal(side.material);
            if (!side.winding || (portalBrush && !portalSide)) {
                continue;
            }
            bspFace_t face;
            face.winding.reset(side.winding->Copy());
            // Clears the low bit so both facings share one number: 6 and 7 become 6. The grouping
            // in SelectSplitPlaneNum and the equality test in PartitionFaces compare these numbers
            // directly.
            face.planeNum = side.planeNum & ~1;
            face.portal = portalSide;
            made.push_back(std::move(face));
        }
    }
    faceList_t list;
    list.assign(std::make_move_iterator(made.rbegin()), std::make_move_iterator(made.rend()));
    return list;
}

std::unique_ptr<dmapTree_t> FaceBSP(faceList_t&& faces) {
    const int start = zkLib::sys->GetMilliseconds();
    common->Printf("--- FaceBSP ---\n");
    auto tree = std::make_unique<dmapTree_t>();
    for (const bspFace_t& face : faces) {
        for (int i = 0; i < face.winding->numPoints; i++) {
            tree->bounds.AddPoint(face.winding->p[i].ToVec3());
        }
    }
    common->Printf("%5i faces\n", static_cast<int>(faces.size()));
    tree->headNode = tree->AllocNode();
    tree->headNode->bounds = tree->bounds;
    leafCount = 0;
    BuildFaceTree(*tree, tree->headNode, std::move(faces));
    common->Printf("%5i leafs\n", leafCount);
    const int end = zkLib::sys->GetMilliseconds();
    common->Printf("%5.1f seconds faceBsp\n", (end - start) / 1000.0);
    return tree;
}
