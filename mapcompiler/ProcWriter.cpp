// The world file: one render model per area of the world and per other
// entity with geometry, the inter-area portals and the world's nodes.
//
// The file is written as "<base>.proc.tmp" under fs_savepath and renamed
// over "<base>.proc" only once complete, so an error part way through
// leaves the last good world file in place instead of a truncated one.

#include <cmath>
#include <unordered_map>
#include <utility>

#include "baselib/core/Lib.h"
#include "baselib/file/File.h"
#include "baselib/mapfile/MapEntity.h"
#include "baselib/math/FloatBits.h"
#include "framework/Common.h"
#include "framework/FileSystem.h"
#include "mapcompiler/Dmap.h"
#include "mapcompiler/DmapStages.h"
#include "mapcompiler/ShareVerts.h"
#include "renderer/FrameMemory.h"
#include "renderer/geometry/TriSurface.h"
#include "renderer/image/Image.h"
#include "renderer/material/Material.h"
#include "renderer/world/ProcFormat.h"

namespace {

// Turns the finished compile state in dmapGlobals into text. WriteOutputFile opens the temporary
// file and hands it to WriteWorld, which goes through the entities from last to first, so the
// world's models come last and are followed by its portals and nodes, then by the lights' shadow
// models. Triangles pass from area groups through SurfaceGroups to WriteSurface, which shares
// vertices, checks indexes and drops degenerates before printing. Writing alters the shared state:
// the node tree is pruned and the shadow triangles are freed, so a second run would not see the
// same input.
constexpr int PROC_MAGIC = 0x41E80000;
constexpr int VERTS_PER_LINE = 3;
constexpr int INDEXES_PER_LINE = 18;
constexpr float INTEGER_EPSILON = 0.001f;
constexpr float NO_FADE_DISTANCE = 262144.0f;
constexpr const char* SAVE_PATH = "fs_savepath";

// Lets a unique_ptr close the file on each way out, exceptions included. unique_ptr skips its
// deleter for null, so a failed open closes nothing.
struct fileCloser_t {
    void operator()(zkFile* f) const { zkLib::fileSystem->CloseFile(f); }
};
using filePtr = std::unique_ptr<zkFile, fileCloser_t>;

// Integers past the int range (a map's hostile texture scale gives them) are written as floats.
constexpr float INT_WRITE_LIMIT = LARGEST_INT_FLOAT;

// The render world reads no text for a value that is not finite; texture
// coordinates and normals from map values or models past the float range
// are written as 0 (a zero normal and coordinate are ones it reads).
void WriteFloat(zkFile* f, float v) {
    // Has to come first: a NaN or infinity fails the integer test below and would be printed by %f
    // as a word.
    if (!std::isfinite(v)) {
        f->WriteFloatString("0 ");
        return;
    }
    const float rounded = std::floor(v + 0.5f);
    // Near-integers are written short: 2.0004 differs from 2 by less than 0.001 and becomes "2",
    // while 2.25 becomes "2.250000". The range test guards the cast, which has no defined result
    // outside int.
    if (std::fabs(v - rounded) < INTEGER_EPSILON && std::fabs(rounded) <= INT_WRITE_LIMIT) {
        f->WriteFloatString("%i ", static_cast<int>(rounded));
    } else {
        f->WriteFloatString("%f ", v);
    }
}

// Two values come out as "( 1 2.500000 ) ": WriteFloat ends its number with a space, so no
// separator is added here.
void WriteVector(zkFile* f, const float* v, int n) {
    f->WriteFloatString("( ");
    for (int i = 0; i < n; i++) {
        WriteFloat(f, v[i]);
    }
    f->WriteFloatString(") ");
}

// Drops the triangles the renderer's clean-up drops: two corners at one
// position (the silhouette remap), not only one vertex used twice, so a
// sliver across a texture seam leaves the file too. Returns how many went.
int RemoveDegenerateTris(zkDmapTriSurface& surface) {
    triSurface_t view = {};
    view.numVerts = static_cast<int>(surface.verts.size());
    view.verts = surface.verts.data();
    int* remap = R_MapEqualPositions(&view);
    // Compacts in place: out never runs ahead of i, so a triangle is read before its slot is
    // overwritten. If the second of three triangles is dropped, indexes 6 to 8 move to 3 to 5. The
    // vertices stay, so the indexes keep their meaning.
    size_t out = 0;
    const size_t count = surface.indexes.size();
    for (size_t i = 0; i + 2 < count; i += 3) {
        const int a = surface.indexes[i];
        const int b = surface.indexes[i + 1];
        const int c = surface.indexes[i + 2];
        if (remap[a] == remap[b] || remap[b] == remap[c] || remap[a] == remap[c]) {
            continue;
        }
        surface.indexes[out++] = a;
        surface.indexes[out++] = b;
        surface.indexes[out++] = c;
    }
    R_StaticFree(remap);
    surface.indexes.resize(out);
    return static_cast<int>((count - out) / 3);
}

// Must run before RemoveDegenerateTris, which uses the indexes unchecked to read its remap table
// and steps in whole triangles.
void CheckIndexes(const zkDmapTriSurface& surface) {
    if (surface.indexes.size() % 3 != 0) {
        common->Error("R_RangeCheckIndexes: numIndexes %% 3");
    }
    for (int index : surface.indexes) {
        if (index < 0 || index >= static_cast<int>(surface.verts.size())) {
            common->Error("R_RangeCheckIndexes: index out of range");
        }
    }
}

// A surface that loses its last triangle here is still written, with 0 indexes, because the model
// header has already announced the number of surfaces.
void WriteSurface(zkFile* f, int surfaceNum, const zkMaterial* material, const triList_t& tris) {
    zkDmapTriSurface surface = ShareMapTriVerts(tris);
    CheckIndexes(surface);
    const int removed = RemoveDegenerateTris(surface);
    if (removed > 0) {
        common->Printf("removed %i degenerate triangles\n", removed);
    }
    f->WriteFloatString("/* surface %i */ { ", surfaceNum);
    f->WriteFloatString("\"%s\" ", material != nullptr ? material->GetName() : "");
    // The counts are taken after the degenerate triangles are gone, so they match the lists that
    // follow.
    f->WriteFloatString("/* numVerts = */ %i /* numIndexes = */ %i\n", static_cast<int>(surface.verts.size()),
                        static_cast<int>(surface.indexes.size()));
    for (size_t i = 0; i < surface.verts.size(); i++) {
        const zkDrawVert& v = surface.verts[i];
        const float vec[8] = {v.xyz.x, v.xyz.y, v.xyz.z, v.st.x, v.st.y, v.normal.x, v.normal.y, v.normal.z};
        WriteVector(f, vec, 8);
        if (i % VERTS_PER_LINE == VERTS_PER_LINE - 1) {
            f->WriteFloatString("\n");
        }
    }
    // Ends a line left part full: 7 vertices break after 3 and 6 and need one more break here, 6
    // vertices need none.
    if (surface.verts.size() % VERTS_PER_LINE != 0) {
        f->WriteFloatString("\n");
    }
    for (size_t i = 0; i < surface.indexes.size(); i++) {
        f->WriteFloatString("%i ", surface.indexes[i]);
        if (i % INDEXES_PER_LINE == INDEXES_PER_LINE - 1) {
            f->WriteFloatString("\n");
        }
    }
    if (surface.indexes.size() % INDEXES_PER_LINE != 0) {
        f->WriteFloatString("\n");
    }
    f->WriteFloatString("}\n\n");
}

// The standard library has no hash for a pair. The factor 31 keeps two equal pointers from
// cancelling to 0 in the exclusive or.
struct surfaceKeyHash_t {
    size_t operator()(const std::pair<const zkMaterial*, const void*>& key) const {
        return std::hash<const void*>()(key.first) * 31u ^ std::hash<const void*>()(key.second);
    }
};

// The groups of each surface of an area: groups of one material and merge
// group form one surface, the surfaces in the order their first group comes
// in the list, the groups of each in list order. Surfaces without
// triangles are left out.
std::vector<std::vector<const areaGroup_t*>> SurfaceGroups(const areaGroupList_t& groups) {
    std::vector<std::vector<const areaGroup_t*>> surfaces;
    std::vector<bool> hasTriangles;
    std::unordered_map<std::pair<const zkMaterial*, const void*>, size_t, surfaceKeyHash_t> slots;
    for (const areaGroup_t& group : groups) {
        // surfaces.size() is the position emplace_back is about to fill; a known key keeps its old
        // position. Groups with keys A, B, A give the surfaces {A, A} and {B}. The result points
        // into groups, so that list must outlive it.
        const auto [it, added] = slots.try_emplace({group.material, group.mergeGroup}, surfaces.size());
        if (added) {
            surfaces.emplace_back();
            hasTriangles.push_back(false);
        }
        surfaces[it->second].push_back(&group);
        hasTriangles[it->second] = hasTriangles[it->second] || !group.triList.empty();
    }
    // Empty surfaces are dropped only now, since an empty group may come first and still fix the
    // place of a surface that gets its triangles later.
    std::vector<std::vector<const areaGroup_t*>> kept;
    for (size_t i = 0; i < surfaces.size(); i++) {
        if (hasTriangles[i]) {
            kept.push_back(std::move(surfaces[i]));
        }
    }
    return kept;
}

void WriteOutputSurfaces(zkFile* f, int areaNum, const areaGroupList_t& groups, const char* name, bool world) {
    const std::vector<std::vector<const areaGroup_t*>> surfaces = SurfaceGroups(groups);
    const int numSurfaces = static_cast<int>(surfaces.size());
    if (world) {
        f->WriteFloatString("model { /* name = */ \"_area%i\" /* numSurfaces = */ %i /* sky */ 0\n\n", areaNum,
                            numSurfaces);
    } else {
        f->WriteFloatString("model { /* name = */ \"%s\" /* numSurfaces = */ %i /* sky */ 0\n\n", name, numSurfaces);
    }
    for (int i = 0; i < numSurfaces; i++) {
        // The groups are joined before WriteSurface so that vertices can be shared across them.
        // front() is valid because a surface is created together with its first group.
        triList_t combined;
        for (const areaGroup_t* group : surfaces[static_cast<size_t>(i)]) {
            combined.insert(combined.end(), group->triList.begin(), group->triList.end());
        }
        WriteSurface(f, i, surfaces[static_cast<size_t>(i)].front()->material, combined);
    }
    f->WriteFloatString("}\n\n");
}

// Entity 0 is the world and gets a model for each area, even one without surfaces, so the _area
// numbers have no gaps. Another entity writes area 0 alone, under its name key, which must not be
// empty.
void WriteEntityModels(zkFile* f, int entityNum) {
    dmapEntity_t& entity = dmapGlobals.entities[static_cast<size_t>(entityNum)];
    if (entityNum == 0) {
        for (int i = 0; i < entity.numAreas; i++) {
            WriteOutputSurfaces(f, i, entity.areas[static_cast<size_t>(i)], "", true);
        }
        return;
    }
    const char* name = entity.mapEntity->epairs.GetString("name");
    if (name[0] == '\0') {
        common->Error("Entity %i has surfaces, but no name key", entityNum);
    }
    if (entity.numAreas > 0) {
        WriteOutputSurfaces(f, 0, entity.areas[0], name, false);
    }
}

void WriteInterAreaPortals(zkFile* f, int numAreas) {
    const std::vector<interAreaPortal_t>& portals = dmapGlobals.interAreaPortals;
    f->WriteFloatString("interAreaPortals { /* numAreas = */ %i /* numIAP = */ %i\n\n", numAreas,
                        static_cast<int>(portals.size()));
    f->WriteFloatString(
        "/* interAreaPortal format is: numPoints positiveSideArea negativeSideArea ( point ) ... ( point ) "
        "[( fadeImage distanceNear distanceFar )] */\n");
    for (size_t i = 0; i < portals.size(); i++) {
        const interAreaPortal_t& iap = portals[i];
        const zkWinding& w = *iap.side->winding;
        f->WriteFloatString("/* iap %i */ %i %i %i ", static_cast<int>(i), w.numPoints, iap.area0, iap.area1);
        for (int j = 0; j < w.numPoints; j++) {
            WriteVector(f, w.p[j].ToVec3().ToFloatPtr(), 3);
        }
        // Without an image, one distance under 262144 is enough to write a fade with "_black": 500
        // and 1000 give "500.00 1000.00". With both at 262144 nothing is written.
        if (iap.fadeImage != nullptr) {
            f->WriteFloatString("( \"%s\" %.2f %.2f )", iap.fadeImage->name.c_str(), iap.fadeNear, iap.fadeFar);
        } else if (iap.fadeNear < NO_FADE_DISTANCE || iap.fadeFar < NO_FADE_DISTANCE) {
            f->WriteFloatString("( \"_black\" %.2f %.2f )", iap.fadeNear, iap.fadeFar);
        }
        f->WriteFloatString("\n");
    }
    f->WriteFloatString("}\n\n");
}

// The area of a subtree whose leaves all share one (-1 for solid), else -2;
// such a subtree becomes a single leaf.
int PruneNodes(dmapNode_t* node) {
    if (node->planeNum == -1) {
        return node->opaque ? -1 : node->area;
    }
    // Both sides are visited before the test, so the subtrees below a mixed node are pruned as
    // well.
    const int a = PruneNodes(node->children[0]);
    const int b = PruneNodes(node->children[1]);
    // Two mixed children both return -2 and compare equal, hence the second test. Areas 2 and 2
    // merge into one leaf; area 2 and solid stay split.
    if (a != b || a == -2) {
        return -2;
    }
    // A planeNum of -1 is what makes the later walks take this node for a leaf and stop here.
    node->planeNum = -1;
    node->area = a;
    node->opaque = a == -1;
    node->children[0] = nullptr;
    node->children[1] = nullptr;
    node->portals = nullptr;
    return a;
}

// Numbers the split nodes parent first and returns the next free number, so a call from 0 returns
// their count. The head gets 0 and is no node's child, which leaves 0 free to mean solid.
int NumberNodes(dmapNode_t* node, int next) {
    if (node->planeNum == -1) {
        return next;
    }
    node->nodeNumber = next++;
    next = NumberNodes(node->children[0], next);
    return NumberNodes(node->children[1], next);
}

// Needs the numbers set by NumberNodes. A leaf gives -1 - area: area 0 gives -1, area 3 gives -4,
// and solid, taken as area -1, gives 0.
int ChildNumber(const dmapNode_t* child) {
    if (child->planeNum != -1) {
        return child->nodeNumber;
    }
    return -1 - (child->opaque ? -1 : child->area);
}

// Walks in the same order as NumberNodes, so the lines come out in number order.
void WriteNode(zkFile* f, const dmapNode_t* node) {
    if (node->planeNum == -1) {
        return;
    }
    f->WriteFloatString("/* node %i */ ", node->nodeNumber);
    WriteVector(f, dmapGlobals.mapPlanes[node->planeNum].ToFloatPtr(), 4);
    f->WriteFloatString("%i %i\n", ChildNumber(node->children[0]), ChildNumber(node->children[1]));
    WriteNode(f, node->children[0]);
    WriteNode(f, node->children[1]);
}

void WriteNodes(zkFile* f, dmapNode_t* head) {
    // Pruning has to come before numbering, or numbers would go to nodes that then turn into
    // leaves.
    PruneNodes(head);
    const int numNodes = head->planeNum == -1 ? 1 : NumberNodes(head, 0);
    f->WriteFloatString("nodes { /* numNodes = */ %i\n\n", numNodes);
    f->WriteFloatString("/* node format is: ( planeVector ) positiveChild negativeChild */\n");
    f->WriteFloatString("/* a child number of 0 is an opaque, solid area */\n");
    f->WriteFloatString("/* negative child numbers are areas: (-1-child) */\n");
    // A tree pruned to one leaf has no plane to write. One placeholder node stands for it, with a
    // zero plane and area 0 on both sides, and numNodes is 1 to match.
    if (head->planeNum == -1) {
        f->WriteFloatString("/* node 0 */ ( 0 0 0 0 ) -1 -1\n");
    } else {
        WriteNode(f, head);
    }
    f->WriteFloatString("}\n\n");
}

constexpr size_t SHADOW_VERTS_PER_LINE = 5;
constexpr int SHADOW_INDEXES_PER_LINE = 18;

// The two cap values are counts of indexes from the front of the list, so the indexes must go out
// in their stored order. Of a vertex, x, y and z are written and w is left out.
void WriteShadowModel(zkFile* f, const dmapLight_t& light) {
    const triSurface_t& tri = *light.shadowTris;
    f->WriteFloatString("shadowModel { /* name = */ \"_prelight_%s\"\n\n", light.name.c_str());
    f->WriteFloatString("/* numVerts = */ %i /* noCaps = */ %i /* noFrontCaps = */ %i /* numIndexes = */ %i "
                        "/* planeBits = */ %i\n",
                        tri.numVerts, tri.shadowIndexesWithoutCaps, tri.shadowIndexesWithoutFrontCap, tri.numIndexes,
                        tri.capPlaneBits);
    for (int i = 0; i < tri.numVerts; i++) {
        const shadowVertex_t& v = tri.shadowVertexes[i];
        const float xyz[3] = {v.x, v.y, v.z};
        WriteVector(f, xyz, 3);
        if (static_cast<size_t>(i) % SHADOW_VERTS_PER_LINE == SHADOW_VERTS_PER_LINE - 1) {
            f->WriteFloatString("\n");
        }
    }
    if (static_cast<size_t>(tri.numVerts) % SHADOW_VERTS_PER_LINE != 0) {
        f->WriteFloatString("\n");
    }
    for (int i = 0; i < tri.numIndexes; i++) {
        f->WriteFloatString("%i ", tri.indexes[i]);
        if (i % SHADOW_INDEXES_PER_LINE == SHADOW_INDEXES_PER_LINE - 1) {
            f->WriteFloatString("\n");
        }
    }
    if (tri.numIndexes % SHADOW_INDEXES_PER_LINE != 0) {
        f->WriteFloatString("\n");
    }
    f->WriteFloatString("}\n\n");
}

bool EntityHasPrimitives(const dmapEntity_t& entity) {
    return !entity.primitives.empty();
}

void WriteWorld(zkFile* f) {
    f->WriteFloatString("%s \"%s\"\n\n", PROC_FILE_ID, PROC_FILE_VERSION);
    f->WriteFloatString("%d\n", PROC_MAGIC);
    for (int i = dmapGlobals.NumEntities() - 1; i >= 0; i--) {
        dmapEntity_t& entity = dmapGlobals.entities[static_cast<size_t>(i)];
        if (!EntityHasPrimitives(entity)) {
            continue;
        }
        WriteEntityModels(f, i);
        // With a single area there is nothing to connect or tell apart, so neither block is
        // written.
        if (i == 0 && entity.numAreas > 1) {
            WriteInterAreaPortals(f, entity.numAreas);
            WriteNodes(f, entity.tree->headNode);
        }
    }
    for (const std::unique_ptr<dmapLight_t>& light : dmapGlobals.mapLights) {
        if (light->shadowTris != nullptr) {
            WriteShadowModel(f, *light);
            light->shadowTris.reset();
        }
    }
}

}  // namespace

void WriteOutputFile() {
    common->Printf("----- WriteOutputFile -----\n");
    const zkStr name = zkStr(dmapGlobals.mapFileBase) + "." + PROC_FILE_EXTENSION;
    const zkStr tmpName = name + ".tmp";
    common->Printf("writing %s\n", name.c_str());
    filePtr file(zkLib::fileSystem->OpenFileWrite(tmpName.c_str(), SAVE_PATH));
    if (!file) {
        common->Error("Error opening %s", name.c_str());
    }
    try {
        WriteWorld(file.get());
    } catch (...) {
        // The file is closed before it is removed, as some platforms refuse to delete an open
        // file.
        file.reset();
        zkLib::fileSystem->RemoveFile(tmpName.c_str());
        throw;
    }
    // Closing writes out what is still buffered, so it has to come before the rename.
    file.reset();
    // The rename takes full system paths, while the other calls take paths relative to
    // fs_savepath.
    const zkStr tmpPath = zkLib::fileSystem->RelativePathToOSPath(tmpName.c_str(), SAVE_PATH);
    const zkStr finalPath = zkLib::fileSystem->RelativePathToOSPath(name.c_str(), SAVE_PATH);
    if (!zkLib::fileSystem->RenameExplicitFile(tmpPath.c_str(), finalPath.c_str())) {
        zkLib::fileSystem->RemoveFile(tmpName.c_str());
        common->Error("Error opening %s", name.c_str());
    }
}
