// Visible hulls, areas and the inter-area portals of the world.

#include "framework/Common.h"
#include "mapcompiler/Dmap.h"
#include "mapcompiler/DmapStages.h"
#include "renderer/material/Material.h"

namespace {

// Works out which parts of the brush sides can be seen, groups the open leaves of an entity's tree
// into numbered areas and records the portals between the areas of the world. ClipSidesByTree
// pushes each side's winding down the tree and merges what reaches non-opaque leaves into the
// side's visibleHull. FloodAreas then spreads through leaf portals and stops at area portal sides,
// which FindSideForPortal recognises only by their visible hull, so the clipping has to come
// first. CheckWindingInAreas reads the finished leaf areas and is meaningful only after the flood.
void ClipSideByTree(const dmapSide_t& side, windingPtr w, const dmapNode_t* node, windingPtr& hull) {
    const zkVec3 normal = dmapGlobals.mapPlanes[side.planeNum].Normal();
    while (w) {
        if (node->planeNum == -1) {
            if (node->opaque) {
                return;
            }
            if (!hull) {
                // The first visible piece becomes the hull, and later pieces widen it, so the hull
                // may also cover opaque gaps between them.
                hull = std::move(w);
            } else {
                hull->MergeIntoHull(w.get(), normal, CLIP_EPSILON);
            }
            return;
        }
        // A side lying in the node's plane isn't split: it goes whole to the child it faces, front
        // for the same plane and back for the opposite one.
        if (node->planeNum == side.planeNum) {
            node = node->children[0];
            continue;
        }
        if (node->planeNum == OppositePlane(side.planeNum)) {
            node = node->children[1];
            continue;
        }
        zkWinding* pieces[2] = {nullptr, nullptr};
        w->Split(dmapGlobals.mapPlanes[node->planeNum], CLIP_EPSILON, &pieces[0], &pieces[1]);
        // The parent winding is freed before the descent, so a deep tree holds only the pieces
        // still waiting. A null piece ends the recursion or the loop at once.
        w.reset();
        ClipSideByTree(side, windingPtr(pieces[0]), node->children[0], hull);
        w.reset(pieces[1]);
        node = node->children[1];
    }
}

// Every leaf of the tree in tree order, front before back.
template <typename Visit>
void ForEachLeaf(dmapNode_t* node, Visit&& visit) {
    std::vector<dmapNode_t*> stack{node};
    while (!stack.empty()) {
        dmapNode_t* n = stack.back();
        stack.pop_back();
        if (n->planeNum != -1) {
            // The back child is pushed first so that the front child is popped first.
            stack.push_back(n->children[1]);
            stack.push_back(n->children[0]);
        } else {
            visit(n);
        }
    }
}

// True when a flood may step through the portal: it lies on a node's plane and neither side is
// opaque. A passable portal that touches a node other than a leaf raises the error.
bool PortalPassable(const dmapPortal_t* p) {
    if (p->onNode == nullptr || p->nodes[0]->opaque || p->nodes[1]->opaque) {
        return false;
    }
    if (p->nodes[0]->planeNum != -1 || p->nodes[1]->planeNum != -1) {
        common->Error("Portal_EntityFlood: not a leaf");
    }
    return true;
}

// Gives the start leaf and what it can reach the number `area`, and returns how many leaves that
// was. An explicit stack replaces recursion, so large areas can't exhaust the call stack.
int FloodArea(dmapNode_t* start, int area) {
    int count = 0;
    std::vector<dmapNode_t*> stack{start};
    while (!stack.empty()) {
        dmapNode_t* node = stack.back();
        stack.pop_back();
        // A leaf can be pushed several times through different portals; the test on popping makes
        // it count once.
        if (node->area != -1 || node->opaque) {
            continue;
        }
        node->area = area;
        count++;
        // A portal hangs in the lists of both its nodes, so the link to follow depends on which
        // side this node is.
        for (dmapPortal_t* p = node->portals; p != nullptr; p = p->next[PortalSideOf(p, node)]) {
            dmapNode_t* other = p->nodes[!PortalSideOf(p, node)];
            // PortalPassable has to be asked first: it rejects a null onNode, which
            // FindSideForPortal would dereference.
            if (PortalPassable(p) && FindSideForPortal(p) == nullptr) {
                stack.push_back(other);
            }
        }
    }
    return count;
}

void AddInterAreaPortal(const dmapPortal_t* p, const dmapSide_t* side) {
    const int a = p->nodes[0]->area;
    const int b = p->nodes[1]->area;
    // The tree can cut one area portal side into many portals. The same side between the same two
    // areas, in either order, is recorded once.
    for (const interAreaPortal_t& iap : dmapGlobals.interAreaPortals) {
        if (iap.side == side && ((iap.area0 == a && iap.area1 == b) || (iap.area0 == b && iap.area1 == a))) {
            return;
        }
    }
    if (static_cast<int>(dmapGlobals.interAreaPortals.size()) >= MAX_INTER_AREA_PORTALS) {
        common->Error("MAX_INTER_AREA_PORTALS");
    }
    interAreaPortal_t iap;
    // area0 and area1 follow the facing of the side, not that of the tree portal. With a = 2 and b
    // = 5, a side on the node's own plane gives 2 and 5, and one on the opposite plane gives 5 and
    // 2.
    const bool sameFacing = side->planeNum == p->onNode->planeNum;
    iap.area0 = sameFacing ? a : b;
    iap.area1 = sameFacing ? b : a;
    // The record points into the brush's side list and doesn't own the side, so that list must
    // stay in place while the record is used.
    iap.side = side;
    iap.fadeNear = side->material->portalDistanceNear;
    iap.fadeFar = side->material->portalDistanceFar;
    iap.fadeImage = side->material->portalImage;
    dmapGlobals.interAreaPortals.push_back(iap);
}

void FindInterAreaPortals(dmapNode_t* head) {
    dmapGlobals.interAreaPortals.clear();
    ForEachLeaf(head, [](dmapNode_t* leaf) {
        if (leaf->opaque) {
            return;
        }
        for (dmapPortal_t* p = leaf->portals; p != nullptr; p = p->next[PortalSideOf(p, leaf)]) {
            const dmapNode_t* other = p->nodes[!PortalSideOf(p, leaf)];
            // Both leaves list the portal, so it is taken only from the lower area: between areas
            // 1 and 4 it is handled at 1 and skipped at 4. Equal areas need no record.
            if (other->opaque || other->area <= leaf->area) {
                continue;
            }
            const dmapSide_t* side = FindSideForPortal(p);
            if (side == nullptr) {
                common->Warning("FindSideForPortal failed at %s", p->winding->GetCenter().ToString(2));
                continue;
            }
            if (side->visibleHull) {
                AddInterAreaPortal(p, side);
            }
        }
    });
}

}  // namespace

void ClipSidesByTree(dmapEntity_t& entity) {
    common->Printf("----- ClipSidesByTree -----\n");
    for (dmapPrimitive_t& primitive : entity.primitives) {
        if (!primitive.brush) {
            continue;
        }
        for (dmapSide_t& side : primitive.brush->sides) {
            if (!side.winding) {
                continue;
            }
            // ClipSideByTree merges into whatever hull it finds, so an old one has to go first.
            side.visibleHull.reset();
            ClipSideByTree(side, windingPtr(side.winding->Copy()), entity.tree->headNode, side.visibleHull);
            // With noClipSides the tree still decides whether the side is visible at all; only the
            // shape goes back to the full winding.
            if (dmapGlobals.noClipSides && side.visibleHull) {
                side.visibleHull.reset(side.winding->Copy());
            }
        }
    }
}

// Returns the area portal side that lies in the portal's plane, or null. It searches the brush
// fragments in both leaves, and the portal must have an onNode.
const dmapSide_t* FindSideForPortal(const dmapPortal_t* portal) {
    for (const dmapNode_t* node : portal->nodes) {
        // Newest fragment first, as the leaf's list runs.
        for (auto it = node->brushList.rbegin(); it != node->brushList.rend(); ++it) {
            if (((*it)->contents & CONTENTS_AREAPORTAL) == 0) {
                continue;
            }
            // Visible hulls live on the loaded brush the fragment came from.
            dmapBrush_t* source = (*it)->sourceBrush;
            for (dmapSide_t& side : source->sides) {
                // Dropping the lowest bit makes the two facings of a plane equal: 6 and 7 both
                // give 3.
                if (!side.visibleHull || !MaterialIsAreaPortal(side.material) ||
                    (side.planeNum >> 1) != (portal->onNode->planeNum >> 1)) {
                    continue;
                }
                // The first matching side wins. The brush's other area portal sides lose their
                // hulls, so later calls can't pick them and the warning isn't repeated for them.
                for (dmapSide_t& other : source->sides) {
                    if (&other == &side || !other.visibleHull || !MaterialIsAreaPortal(other.material)) {
                        continue;
                    }
                    common->Warning("brush has multiple area portal sides at %s",
                                    other.visibleHull->GetCenter().ToString(2));
                    other.visibleHull.reset();
                }
                return &side;
            }
        }
    }
    return nullptr;
}

void FloodAreas(dmapEntity_t& entity) {
    common->Printf("--- FloodAreas ---\n");
    ForEachLeaf(entity.tree->headNode, [](dmapNode_t* leaf) { leaf->area = -1; });
    int numAreas = 0;
    // Each open leaf that no earlier flood reached starts the next area, so the numbers run from 0
    // without gaps.
    ForEachLeaf(entity.tree->headNode, [&numAreas](dmapNode_t* leaf) {
        if (leaf->opaque || leaf->area != -1) {
            return;
        }
        const int count = FloodArea(leaf, numAreas);
        common->Printf("area %i has %i leafs\n", numAreas, count);
        numAreas++;
    });
    common->Printf("%5i areas\n", numAreas);
    entity.numAreas = numAreas;
    ForEachLeaf(entity.tree->headNode, [](dmapNode_t* leaf) {
        if (!leaf->opaque && leaf->area < 0) {
            common->Error("CheckAreas_r: area = %i", leaf->area);
        }
    });
    // Only the first entity, the world, gets inter-area portals; the others just have their areas
    // numbered.
    if (&entity == &dmapGlobals.entities[0]) {
        FindInterAreaPortals(entity.tree->headNode);
    }
}

// Returns the one area the winding touches, -1 if it touches none, or -2 if it touches several.
// Opaque leaves keep -1 from FloodAreas and so don't count: areas 3 and -1 give 3, while 3 and 5
// give -2.
int CheckWindingInAreas(const zkWinding* w, const dmapNode_t* node) {
    if (w == nullptr) {
        return -1;
    }
    if (node->planeNum == -1) {
        return node->area;
    }
    zkWinding* pieces[2] = {nullptr, nullptr};
    w->Split(dmapGlobals.mapPlanes[node->planeNum], CLIP_EPSILON, &pieces[0], &pieces[1]);
    windingPtr front(pieces[0]);
    windingPtr back(pieces[1]);
    const int a = CheckWindingInAreas(front.get(), node->children[0]);
    const int b = CheckWindingInAreas(back.get(), node->children[1]);
    if (a == -2 || b == -2) {
        return -2;
    }
    if (a == -1) {
        return b;
    }
    if (b == -1) {
        return a;
    }
    return a == b ? a : -2;
}
