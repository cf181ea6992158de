// Tree portals: a polygon wherever two leaves of the tree touch.

#include "framework/Common.h"
#include "mapcompiler/Dmap.h"
#include "mapcompiler/DmapStages.h"

namespace {

// Builds the portals of a BSP tree and measures each node's bounds from them. The head node is
// first enclosed in six box faces shared with outsideNode. The recursion then runs top down: a
// node's bounds are measured, its own plane becomes a new portal between its children, and its old
// portals are cut and handed down to them. A portal sits in two linked lists at once, continuing
// through next[0] in the list of nodes[0] and through next[1] in that of nodes[1]. Its plane faces
// nodes[0].
constexpr float HEAD_BOX_MARGIN = 8.0f;

void MakeHeadnodePortals(dmapTree_t& tree) {
    dmapNode_t* outside = &tree.outsideNode;
    outside->planeNum = -1;
    outside->brushList.clear();
    outside->portals = nullptr;
    outside->opaque = false;
    dmapNode_t* head = tree.headNode;
    if (head->planeNum == -1) {
        return;
    }
    zkBounds box;
    for (int i = 0; i < 3; i++) {
        box.min[i] = tree.bounds.min[i] - HEAD_BOX_MARGIN;
        box.max[i] = tree.bounds.max[i] + HEAD_BOX_MARGIN;
        if (box.min[i] >= box.max[i]) {
            common->Error("Backwards tree volume");
        }
    }
    dmapPortal_t* portals[6];
    zkPlane planes[6];
    for (int axis = 0; axis < 3; axis++) {
        for (int side = 0; side < 2; side++) {
            const int n = axis * 2 + side;
            zkPlane plane(0.0f, 0.0f, 0.0f, 0.0f);
            // Both planes of an axis face into the box, which is why head goes on side 0. With
            // bounds.min.x = -64 the box starts at -72, d is 72, and the point x = 0 lies 72 units
            // in front.
            if (side == 0) {
                plane[axis] = 1.0f;
                plane.d = -box.min[axis];
            } else {
                plane[axis] = -1.0f;
                plane.d = box.max[axis];
            }
            planes[n] = plane;
            dmapPortal_t* p = tree.AllocPortal();
            p->plane = plane;
            p->winding.reset(new zkWinding);
            p->winding->InitFromPlane(plane.Normal(), -plane.d);
            AddPortalToNodes(p, head, outside);
            portals[n] = p;
        }
    }
    // Each face starts as a large polygon on its plane and is cut down by the other five planes.
    // Clip takes over the released winding and may hand back null, which ends the inner loop.
    for (int i = 0; i < 6; i++) {
        for (int j = 0; j < 6 && portals[i]->winding; j++) {
            if (j != i) {
                portals[i]->winding.reset(portals[i]->winding.release()->Clip(planes[j], CLIP_EPSILON, false));
            }
        }
    }
}

// A node without any winding points keeps the cleared bounds, which the volume check in
// MakeTreePortalsInNode then sees.
void CalcNodeBounds(dmapNode_t* node) {
    node->bounds.Clear();
    for (dmapPortal_t* p = node->portals; p != nullptr; p = p->next[PortalSideOf(p, node)]) {
        if (!p->winding) {
            continue;
        }
        for (int i = 0; i < p->winding->numPoints; i++) {
            node->bounds.AddPoint(p->winding->p[i].ToVec3());
        }
    }
}

// The node's plane clipped by its ancestors and its existing portals.
void MakeNodePortal(dmapTree_t& tree, dmapNode_t* node) {
    const zkDmapPlaneSet& planes = dmapGlobals.mapPlanes;
    windingPtr w(new zkWinding);
    const zkPlane& nodePlane = planes[node->planeNum];
    w->InitFromPlane(nodePlane.Normal(), -nodePlane.d);
    // Going up to the root, only the part on this node's side of each ancestor plane is kept. A
    // node that is children[1] lies behind its parent's plane, so that plane is negated first.
    for (dmapNode_t* n = node; n->parent != nullptr && w; n = n->parent) {
        const dmapNode_t* parent = n->parent;
        const zkPlane& plane = planes[parent->planeNum];
        const zkPlane facing = parent->children[0] == n ? plane : -plane;
        w.reset(w.release()->Clip(facing, PORTAL_CLIP_EPSILON, false));
    }
    // The portals already on the node enclose its volume, so they trim the polygon to the node's
    // extent. This has to happen before SplitNodePortals empties the list.
    for (dmapPortal_t* p = node->portals; p != nullptr && w;) {
        int side = 0;
        if (p->nodes[0] == node) {
            side = 0;
        } else if (p->nodes[1] == node) {
            side = 1;
        } else {
            common->Error("CutNodePortals_r: mislinked portal");
        }
        const zkPlane facing = side == 0 ? p->plane : -p->plane;
        w.reset(w.release()->Clip(facing, CLIP_EPSILON, false));
        p = p->next[side];
    }
    // No polygon means no portal between the children, but the node's old portals are still split
    // afterwards.
    if (!w || w->IsTiny()) {
        return;
    }
    dmapPortal_t* portal = tree.AllocPortal();
    portal->plane = nodePlane;
    portal->onNode = node;
    portal->winding = std::move(w);
    AddPortalToNodes(portal, node->children[0], node->children[1]);
}

void SplitNodePortals(dmapTree_t& tree, dmapNode_t* node) {
    const zkPlane& plane = dmapGlobals.mapPlanes[node->planeNum];
    dmapNode_t* front = node->children[0];
    dmapNode_t* back = node->children[1];
    dmapPortal_t* next;
    for (dmapPortal_t* p = node->portals; p != nullptr; p = next) {
        int side = 0;
        if (p->nodes[0] == node) {
            side = 0;
        } else if (p->nodes[1] == node) {
            side = 1;
        } else {
            common->Error("SplitNodePortals: mislinked portal");
        }
        // The successor and the neighbour are read before unlinking: RemovePortalFromNode nulls
        // the nodes entries, and linking p to a child overwrites next. Both ends must come off
        // because AddPortalToNodes refuses a portal that still has a node.
        next = p->next[side];
        dmapNode_t* other = p->nodes[!side];
        RemovePortalFromNode(p, p->nodes[0]);
        RemovePortalFromNode(p, p->nodes[1]);
        zkWinding* pieces[2] = {nullptr, nullptr};
        p->winding->Split(plane, PORTAL_CLIP_EPSILON, &pieces[0], &pieces[1]);
        windingPtr frontPart(pieces[0]);
        windingPtr backPart(pieces[1]);
        if (frontPart && frontPart->IsTiny()) {
            frontPart.reset();
        }
        if (backPart && backPart->IsTiny()) {
            backPart.reset();
        }
        // The child takes the side the node had, so the plane still faces nodes[0]. The neighbour
        // may be an interior node too; its own later visit then cuts the portal again.
        auto link = [side, other](dmapPortal_t* portal, dmapNode_t* child) {
            if (side == 0) {
                AddPortalToNodes(portal, child, other);
            } else {
                AddPortalToNodes(portal, other, child);
            }
        };
        if (!frontPart && !backPart) {
            p->winding.reset();
            continue;
        }
        // With one usable piece the portal moves over with its whole uncut winding, so a sliver
        // dropped on the other side is not lost from the polygon.
        if (!frontPart) {
            link(p, back);
            continue;
        }
        if (!backPart) {
            link(p, front);
            continue;
        }
        dmapPortal_t* newPortal = tree.AllocPortal();
        newPortal->plane = p->plane;
        newPortal->onNode = p->onNode;
        newPortal->winding = std::move(backPart);
        p->winding = std::move(frontPart);
        link(p, front);
        link(newPortal, back);
    }
    node->portals = nullptr;
}

// Bounds are measured before the split, since the split moves the portals away. The warnings do
// not stop the recursion.
void MakeTreePortalsInNode(dmapTree_t& tree, dmapNode_t* node) {
    CalcNodeBounds(node);
    if (node->bounds.min.x >= node->bounds.max.x) {
        common->Warning("node without a volume");
    }
    for (int i = 0; i < 3; i++) {
        if (node->bounds.min[i] < -MAX_WORLD_COORD || node->bounds.max[i] > MAX_WORLD_COORD) {
            common->Warning("node with unbounded volume");
            break;
        }
    }
    if (node->planeNum == -1) {
        return;
    }
    MakeNodePortal(tree, node);
    SplitNodePortals(tree, node);
    MakeTreePortalsInNode(tree, node->children[0]);
    MakeTreePortalsInNode(tree, node->children[1]);
}

}  // namespace

// The two nodes must differ, because a walk through a list picks next[0] or next[1] by comparing
// the nodes entries with its own node.
void AddPortalToNodes(dmapPortal_t* portal, dmapNode_t* front, dmapNode_t* back) {
    if (portal->nodes[0] != nullptr || portal->nodes[1] != nullptr) {
        common->Error("AddPortalToNode: allready included");
    }
    portal->nodes[0] = front;
    portal->next[0] = front->portals;
    front->portals = portal;
    portal->nodes[1] = back;
    portal->next[1] = back->portals;
    back->portals = portal;
}

// Walks by the address of the link, so the first entry and later ones are unhooked alike. Only
// this node's end is cleared; the other node's list holds the portal until a second call.
void RemovePortalFromNode(dmapPortal_t* portal, dmapNode_t* node) {
    dmapPortal_t** link = &node->portals;
    while (true) {
        dmapPortal_t* t = *link;
        if (t == nullptr) {
            common->Error("RemovePortalFromNode: portal not in leaf");
        }
        if (t == portal) {
            break;
        }
        if (t->nodes[0] == node) {
            link = &t->next[0];
        } else if (t->nodes[1] == node) {
            link = &t->next[1];
        } else {
            common->Error("RemovePortalFromNode: portal not bounding leaf");
        }
    }
    if (portal->nodes[0] == node) {
        *link = portal->next[0];
        portal->nodes[0] = nullptr;
    } else if (portal->nodes[1] == node) {
        *link = portal->next[1];
        portal->nodes[1] = nullptr;
    } else {
        common->Error("RemovePortalFromNode: mislinked");
    }
}

void MakeTreePortals(dmapTree_t& tree) {
    common->Printf("----- MakeTreePortals -----\n");
    MakeHeadnodePortals(tree);
    // A tree that is one leaf had no structural face to split by (an entity of see-through brushes only): it has
    // no portals, and no volume to measure by them.
    if (tree.headNode->planeNum == -1) {
        return;
    }
    MakeTreePortalsInNode(tree, tree.headNode);
}
