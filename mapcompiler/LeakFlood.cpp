// Solid leaves, the flood from the entities and the leak file.

#include <cstdio>
#include <cstring>

#include "baselib/core/Lib.h"
#include "baselib/file/File.h"
#include "baselib/mapfile/MapEntity.h"
#include "framework/Common.h"
#include "framework/DeclManager.h"
#include "framework/FileSystem.h"
#include "mapcompiler/Dmap.h"
#include "mapcompiler/DmapStages.h"
#include "renderer/material/Material.h"

namespace {

// Pushes the brush down the tree, splitting it at each node, and returns how many leaf entries its
// fragments made. The brush is owned here; a null one, from a side the split left empty, counts as
// 0.
int FilterBrushIntoTree(brushPtr brush, dmapNode_t* node) {
    if (!brush) {
        return 0;
    }
    if (node->planeNum == -1) {
        // One opaque brush is enough to make the leaf opaque, which blocks FloodPortals; a later
        // non-opaque brush does not undo it.
        node->opaque = node->opaque || brush->opaque;
        node->brushList.push_back(std::move(brush));
        return 1;
    }
    brushPtr front;
    brushPtr back;
    SplitBrush(*brush, node->planeNum, &front, &back);
    // The fragments replace the whole brush, so it is freed before the recursion instead of being
    // held at each level.
    brush.reset();
    int count = FilterBrushIntoTree(std::move(front), node->children[0]);
    count += FilterBrushIntoTree(std::move(back), node->children[1]);
    return count;
}

// Floods from the leaf with distance 1 and returns the number of nodes
// reached. Depth first in portal-list order, the way a recursive walk
// would go, but on an explicit stack so large maps cannot exhaust it.
int FloodPortals(dmapNode_t* start) {
    struct frame_t {
        dmapNode_t* node;
        dmapPortal_t* portal;
    };
    // A leaf already reached gives 0, so two entities in one room do not count its leaves twice.
    if (start->occupied != 0 || start->opaque) {
        return 0;
    }
    int count = 1;
    start->occupied = 1;
    std::vector<frame_t> stack{{start, start->portals}};
    while (!stack.empty()) {
        frame_t& top = stack.back();
        dmapPortal_t* p = top.portal;
        if (p == nullptr) {
            stack.pop_back();
            continue;
        }
        const int s = PortalSideOf(p, top.node);
        // A portal sits in the lists of two nodes, and s selects this node's link. The frame moves
        // on before any push, because push_back may reallocate the stack and leave top dangling.
        top.portal = p->next[s];
        dmapNode_t* other = p->nodes[!s];
        if (other->occupied != 0 || other->opaque) {
            continue;
        }
        count++;
        // Numbers start at 1, as 0 means not reached. Each node gets one more than the node it was
        // entered from, so a lower neighbour always leads back towards the start. The number is
        // the length of the walk taken, not of the shortest route.
        other->occupied = top.node->occupied + 1;
        stack.push_back({other, other->portals});
    }
    return count;
}

dmapNode_t* LeafForPoint(dmapNode_t* node, const zkVec3& point) {
    while (node->planeNum != -1) {
        // A point exactly on the plane counts as front.
        const float d = dmapGlobals.mapPlanes[node->planeNum].Distance(point);
        node = node->children[d >= 0.0f ? 0 : 1];
    }
    return node;
}

// Lights that stand for no room: fog lights and lights that start elsewhere.
bool SkipsFlood(const zkDict& args) {
    if (strcmp(args.GetString("classname"), "light") != 0) {
        return false;
    }
    if (args.GetString("light_start")[0] != '\0') {
        return true;
    }
    const char* texture = args.GetString("texture");
    if (texture[0] == '\0') {
        return false;
    }
    const zkMaterial* material = declManager->FindMaterial(texture, true);
    return material != nullptr && material->fogLight;
}

void ReportLeak(int entityNum, const zkDict& args, bool hasOrigin, const zkVec3& origin) {
    common->Printf("Leak on entity # %d\n", entityNum);
    common->Printf("Entity classname was: %s\n", args.GetString("classname"));
    common->Printf("Entity name was: %s\n", args.GetString("name"));
    if (hasOrigin) {
        common->Printf("Entity origin is: %f %f %f\n\n\n", origin.x, origin.y, origin.z);
    }
}

// Turns each leaf that is neither occupied nor opaque into an opaque one and counts the three
// kinds. It depends on the marks FloodEntities leaves: without them every open leaf would be
// filled.
void FillOutsideInNode(dmapNode_t* node, int& solid, int& filled, int& inside) {
    std::vector<dmapNode_t*> stack{node};
    while (!stack.empty()) {
        dmapNode_t* n = stack.back();
        stack.pop_back();
        if (n->planeNum != -1) {
            stack.push_back(n->children[1]);
            stack.push_back(n->children[0]);
            continue;
        }
        if (n->occupied != 0) {
            inside++;
        } else if (n->opaque) {
            solid++;
        } else {
            n->opaque = true;
            filled++;
        }
    }
}

void WriteLeakLine(zkFile* file, const zkVec3& point) {
    char line[128];
    const int length = snprintf(line, sizeof(line), "%f %f %f\n", point.x, point.y, point.z);
    file->Write(line, length);
}

}  // namespace

void FilterBrushesIntoTree(dmapEntity_t& entity) {
    common->Printf("----- FilterBrushesIntoTree -----\n");
    int brushes = 0;
    int references = 0;
    for (const dmapPrimitive_t& primitive : entity.primitives) {
        if (!primitive.brush) {
            continue;
        }
        brushes++;
        // The tree gets a copy to split up, so the entity's own brush stays whole.
        references += FilterBrushIntoTree(CopyBrush(*primitive.brush), entity.tree->headNode);
    }
    common->Printf("%5i total brushes\n", brushes);
    common->Printf("%5i cluster references\n", references);
}

bool FloodEntities(dmapTree_t& tree) {
    common->Printf("--- FloodEntities ---\n");
    tree.outsideNode.occupied = 0;
    int flooded = 0;
    bool placed = false;
    bool leakReported = false;
    // Starts at 1 because entity 0 is the world itself, not something standing in it.
    for (int i = 1; i < dmapGlobals.NumEntities(); i++) {
        const dmapEntity_t& entity = dmapGlobals.entities[i];
        const zkDict& args = entity.mapEntity->epairs;
        zkVec3 origin(0, 0, 0);
        const bool hasOrigin = args.GetVector("origin", "", origin);
        if (hasOrigin && args.FindKey("noFlood") == nullptr && !SkipsFlood(args)) {
            dmapNode_t* leaf = LeafForPoint(tree.headNode, origin);
            // An entity inside an opaque leaf neither floods nor sets placed.
            if (!leaf->opaque) {
                // LeakFile reads the occupant at the end of its trail to find where the flood
                // began.
                leaf->occupant = &entity;
                flooded += FloodPortals(leaf);
                placed = true;
            }
        }
        // Tested after each entity, so the one reported is the one whose flood got out. The
        // outside node stays occupied from then on, and the flag keeps later entities from being
        // reported too.
        if (tree.outsideNode.occupied != 0 && !leakReported) {
            ReportLeak(i, args, hasOrigin, origin);
            leakReported = true;
        }
    }
    common->Printf("%5i flooded leafs\n", flooded);
    if (!placed) {
        common->Printf("no entities in open -- no filling\n");
        return false;
    }
    if (tree.outsideNode.occupied != 0) {
        common->Printf("entity reached from outside -- no filling\n");
        return false;
    }
    return true;
}

void FillOutside(dmapEntity_t& entity) {
    common->Printf("--- FillOutside ---\n");
    int solid = 0;
    int filled = 0;
    int inside = 0;
    FillOutsideInNode(entity.tree->headNode, solid, filled, inside);
    common->Printf("%5i solid leafs\n", solid);
    common->Printf("%5i leafs filled\n", filled);
    common->Printf("%5i inside leafs\n", inside);
}

// Walks from the outside node back to the entity whose flood reached it, writing the centre of
// each portal crossed. It needs the numbers from FloodEntities and writes nothing when the outside
// was not reached.
void LeakFile(const dmapTree_t& tree) {
    if (tree.outsideNode.occupied == 0) {
        return;
    }
    common->Printf("--- LeakFile ---\n");
    const zkStr name = zkStr(dmapGlobals.mapFileBase) + ".lin";
    zkFile* file = zkLib::fileSystem->OpenFileWrite(name.c_str(), "fs_savepath");
    if (file == nullptr) {
        common->Error("Couldn't open %s\n", name.c_str());
    }
    int count = 0;
    const dmapNode_t* node = &tree.outsideNode;
    while (node->occupied > 1) {
        // Only a strictly lower number is accepted, so the trail cannot loop. From an outside node
        // numbered 9 with neighbours 8 and 4 it takes the portal to 4, cutting out detours of the
        // depth-first walk.
        int best = node->occupied;
        const dmapPortal_t* bestPortal = nullptr;
        for (const dmapPortal_t* p = node->portals; p != nullptr; p = p->next[PortalSideOf(p, node)]) {
            const dmapNode_t* other = p->nodes[!PortalSideOf(p, node)];
            if (other->occupied != 0 && other->occupied < best) {
                best = other->occupied;
                bestPortal = p;
            }
        }
        if (bestPortal == nullptr) {
            break;
        }
        WriteLeakLine(file, bestPortal->winding->GetCenter());
        count++;
        node = bestPortal->nodes[!PortalSideOf(bestPortal, node)];
    }
    // The trail normally ends at the leaf numbered 1, where the flood began, so the last point is
    // that entity's origin; it stays 0 0 0 if the node has no occupant.
    zkVec3 origin(0, 0, 0);
    if (node->occupant != nullptr) {
        node->occupant->mapEntity->epairs.GetVector("origin", "", origin);
    }
    WriteLeakLine(file, origin);
    count++;
    common->Printf("%5i point linefile\n", count);
    zkLib::fileSystem->CloseFile(file);
}
