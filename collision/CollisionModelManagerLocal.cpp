/*
 * Keeps the table of loaded collision models and runs its life cycle. LoadMap drops the previous
 * map, sizes the table and has the models built; LoadModel then finds models by name or appends
 * new ones from a collision file or a render model. Lookups go through a name index that catches
 * up with numModels when it is next used. Freeing must come before the state reset, because the
 * reset empties the table that owns the models. The listing functions read the counters the models
 * carry.
 */
#include "collision/CollisionModelManagerLocal.h"

#include <strings.h>

#include <unordered_set>
#include <vector>

#include "baselib/containers/TextHash.h"
#include "baselib/geometry/TraceModel.h"
#include "baselib/mapfile/MapFile.h"
#include "collision/ContentNames.h"
#include "framework/CVar.h"
#include "framework/Common.h"

namespace {

// Static storage keeps the list valid after DrawMaskValues returns its address. The extra last
// entry is never written and stays null.
const char* drawMaskValues[NUM_CONTENT_NAMES + 1] = {};

// The content names as the value list of cm_drawMask.
const char** DrawMaskValues() {
    for (int i = 0; i < NUM_CONTENT_NAMES; i++) {
        drawMaskValues[i] = contentNameTable[i].name;
    }
    return drawMaskValues;
}

constexpr int KB = 1024;

}  // namespace

zkCVar cm_backFaceCull("cm_backFaceCull", "0", CVAR_GAME | CVAR_BOOL, "cull back facing polygons");
zkCVar cm_debugCollision("cm_debugCollision", "0", CVAR_GAME | CVAR_BOOL, "debug the collision detection");
zkCVar cm_drawColor("cm_drawColor", "1 0 0 .5", CVAR_GAME, "color used to draw the collision models");
zkCVar cm_drawFilled("cm_drawFilled", "0", CVAR_GAME | CVAR_BOOL, "draw filled polygons");
zkCVar cm_drawInternal("cm_drawInternal", "1", CVAR_GAME | CVAR_BOOL, "draw internal edges green");
zkCVar cm_drawMask("cm_drawMask", "none", CVAR_GAME, "collision mask", DrawMaskValues(),
                    CompleteContentNames);
zkCVar cm_drawNormals("cm_drawNormals", "0", CVAR_GAME | CVAR_BOOL, "draw polygon and edge normals");
zkCVar cm_testAngle("cm_testAngle", "60", CVAR_GAME | CVAR_FLOAT, "");
zkCVar cm_testBox("cm_testBox", "-16 -16 0 16 16 64", CVAR_GAME, "");
zkCVar cm_testBoxRotation("cm_testBoxRotation", "0 0 0", CVAR_GAME, "");
zkCVar cm_testCollision("cm_testCollision", "0", CVAR_GAME | CVAR_BOOL, "");
zkCVar cm_testLength("cm_testLength", "1024", CVAR_GAME | CVAR_FLOAT, "");
zkCVar cm_testModel("cm_testModel", "0", CVAR_GAME | CVAR_INTEGER, "");
zkCVar cm_testOrigin("cm_testOrigin", "0 0 0", CVAR_GAME, "");
zkCVar cm_testRadius("cm_testRadius", "64", CVAR_GAME | CVAR_FLOAT, "");
zkCVar cm_testRandomMany("cm_testRandomMany", "0", CVAR_GAME | CVAR_BOOL, "");
zkCVar cm_testReset("cm_testReset", "0", CVAR_GAME | CVAR_BOOL, "");
zkCVar cm_testRotation("cm_testRotation", "1", CVAR_GAME | CVAR_BOOL, "");
zkCVar cm_testTimes("cm_testTimes", "1000", CVAR_GAME | CVAR_INTEGER, "");
zkCVar cm_testWalk("cm_testWalk", "1", CVAR_GAME | CVAR_BOOL, "");

zkCollisionModelManagerLocal collisionModelManagerLocal;
zkCollisionModelManager* collisionModelManager = &collisionModelManagerLocal;

zkCollisionModelManagerLocal::zkCollisionModelManagerLocal() = default;

zkCollisionModelManagerLocal::~zkCollisionModelManagerLocal() {
    if (loaded) {
        FreeMap();
    }
}

// Only forgets pointers and releases no model, so the table and trace model have to be freed
// beforehand. The visit stamp can restart at 0 because the models that carried old marks are
// dropped too.
void zkCollisionModelManagerLocal::ClearManagerState() {
    mapName = "";
    mapFileTime = 0;
    loaded = false;
    checkCount = 0;
    maxModels = 0;
    numModels = 0;
    models.clear();
    for (cmPolygonRef_t*& ref : trmPolygons) {
        ref = nullptr;
    }
    trmBrush = nullptr;
    trmMaterial = nullptr;
    procNodes.clear();
    getContacts = false;
    contacts = nullptr;
    maxContacts = 0;
    numContacts = 0;
    numInlinedProcClipModels = 0;
    ForgetModelNames();
}

void zkCollisionModelManagerLocal::LoadMap(const zkMapFile* mapFile, bool forceBuild) {
    if (mapFile == nullptr) {
        common->Error("zkCollisionModelManagerLocal::LoadMap: NULL mapFile");
    }
    if (loaded) {
        if (zkStr::CompareNoCase(mapName.c_str(), mapFile->GetName()) == 0) {
            // Name and file time must both match for the loaded map to be kept. forceBuild is not
            // consulted here; it only reaches BuildModels.
            if (mapFile->GetFileTime() == mapFileTime) {
                common->DeveloperPrintf("Using loaded version\n");
                return;
            }
            common->DeveloperPrintf("Reloading modified map\n");
        }
        FreeMap();
    }
    ClearManagerState();
    maxModels = MAX_SUBMODELS;
    // One slot more than MAX_SUBMODELS: positions 0 to 2047 are for ordinary models, and position
    // 2048 is TRACE_MODEL_HANDLE.
    models.assign(MAX_SUBMODELS + 1, nullptr);
    AllocateWorkspace();
    try {
        CreateReservedTraceModel();
        BuildModels(mapFile, forceBuild);
    } catch (...) {
        // A load that ends through an error keeps nothing half made.
        FreeTableModels();
        FreeTraceModel();
        ClearManagerState();
        FreeWorkspace();
        throw;
    }
    // Name, time and the loaded flag are set only once building has succeeded, so a failed load
    // can't pass for a loaded version on the next call.
    mapName = mapFile->GetName();
    mapFileTime = mapFile->GetFileTime();
    loaded = true;
    FreeWorkspace();
}

void zkCollisionModelManagerLocal::FreeMap() {
    if (!loaded) {
        ClearManagerState();
        FreeWorkspace();
        return;
    }
    // Both frees need the table, which ClearManagerState empties; after the reset the models could
    // no longer be reached.
    FreeTableModels();
    FreeTraceModel();
    ClearManagerState();
    FreeWorkspace();
}

void zkCollisionModelManagerLocal::FreeTableModels() {
    // The size test covers an empty table when no map is loaded. Stopping at MAX_SUBMODELS leaves
    // the reserved trace model slot to FreeTraceModel.
    for (int i = 0; i < MAX_SUBMODELS && i < static_cast<int>(models.size()); i++) {
        if (models[i] != nullptr) {
            FreeModel(models[i]);
            models[i] = nullptr;
        }
    }
    numModels = 0;
    numInlinedProcClipModels = 0;
    ForgetModelNames();
}

void zkCollisionModelManagerLocal::ForgetModelNames() {
    modelNames.Free();
    namedModels = 0;
}

// Brings the name index up to date and then searches it without regard to letter case. Adding only
// the new positions keeps repeated lookups cheap while the table grows.
zkCollisionModelLocal* zkCollisionModelManagerLocal::FindListedModel(const char* modelName) {
    // A table that has shrunk may have left index entries for positions no longer in use, so the
    // index is rebuilt from the start.
    if (namedModels > numModels) {
        ForgetModelNames();
    }
    // A position that is null when passed is skipped and not looked at again until the index is
    // dropped, so a slot must be filled before numModels covers it.
    for (; namedModels < numModels; namedModels++) {
        if (models[namedModels] != nullptr) {
            modelNames.Add(zkTextHash::NoCase(models[namedModels]->name.c_str()), namedModels);
        }
    }
    int first = -1;
    for (int i = modelNames.First(zkTextHash::NoCase(modelName)); i != -1; i = modelNames.Next(i)) {
        // Different names can share a hash, hence the full comparison. The lowest position wins
        // whatever the chain order: if 9 and then 4 both match, first ends as 4.
        if ((first < 0 || i < first) && zkStr::CompareNoCase(models[i]->name.c_str(), modelName) == 0) {
            first = i;
        }
    }
    return first >= 0 ? models[first] : nullptr;
}

zkCollisionModel* zkCollisionModelManagerLocal::LoadModel(const char*, const char* modelName, bool precache) {
    if (zkCollisionModelLocal* listed = FindListedModel(modelName)) {
        return listed;
    }
    // The table has no slots until LoadMap sizes it, so nothing could be stored.
    if (models.empty()) {
        common->Warning("zkCollisionModelManagerLocal::LoadModel: no map loaded for '%s'", modelName);
        return nullptr;
    }
    if (numModels >= MAX_SUBMODELS) {
        common->Error("zkCollisionModelManagerLocal::LoadModel: no free slots\n");
    }
    // The file reader adds what it finds to the table itself, so the name is looked up again
    // afterwards. A file without that name only causes a warning, and the render model is tried
    // next.
    if (LoadCollisionModelFile(modelName, 0, false)) {
        if (zkCollisionModelLocal* read = FindListedModel(modelName)) {
            return read;
        }
        common->Warning("zkCollisionModelManagerLocal::LoadModel: collision file for '%s' contains different model",
                        modelName);
    }
    // Precaching stops at what the table or a collision file provides; no model is built from
    // render geometry.
    if (precache) {
        return nullptr;
    }
    zkCollisionModelLocal* model = ModelFromRenderModel(modelName);
    if (model == nullptr) {
        return nullptr;
    }
    // Appending at the end lets the next FindListedModel call pick the model up in the index.
    models[numModels++] = model;
    return model;
}

namespace {

// Frees every polygon and brush of the tree once, however many leaves refer
// to it, in one walk over the tree: the set remembers what was freed (a walk
// of the whole tree for each freed polygon made freeing a large map take
// seconds).
void FreeTree(zkCollisionModelLocal* model) {
    std::unordered_set<const void*> freed;
    std::vector<cmNode_t*> stack{model->node};
    // An explicit stack keeps the depth of the tree off the call stack. Nodes and refs are not
    // freed here, since the model's pools own them.
    while (!stack.empty()) {
        cmNode_t* node = stack.back();
        stack.pop_back();
        for (cmPolygonRef_t* ref = node->polygons; ref != nullptr; ref = ref->next) {
            // insert reports true only the first time. For a polygon in three leaves, the first
            // ref frees it and the other two are merely set to null; the pointer is compared but
            // not followed.
            if (ref->p != nullptr && freed.insert(ref->p).second) {
                model->FreePolygon(ref->p);
            }
            ref->p = nullptr;
        }
        for (cmBrushRef_t* ref = node->brushes; ref != nullptr; ref = ref->next) {
            if (ref->b != nullptr && freed.insert(ref->b).second) {
                model->FreeBrush(ref->b);
            }
            ref->b = nullptr;
        }
        node->polygons = nullptr;
        node->brushes = nullptr;
        if (node->splitAxis != -1) {
            stack.push_back(node->children[1]);
            stack.push_back(node->children[0]);
        }
    }
}

}  // namespace

// Leaves null and trace models alone. The table slot is not cleared here, so a caller freeing a
// listed model must do that, as FreeTableModels does.
void zkCollisionModelManagerLocal::FreeModel(zkCollisionModel* base) {
    zkCollisionModelLocal* model = static_cast<zkCollisionModelLocal*>(base);
    if (model == nullptr || model->isTraceModel) {
        return;
    }
    if (model->node != nullptr) {
        // The tree is the only path used to reach the polygons and brushes, and its nodes live in
        // the model's pools, so this must precede the delete.
        FreeTree(model);
    }
    delete model;
}

// Adds to what sum already holds, so it has to start with zero counters, as a newly constructed
// model does.
void zkCollisionModelManagerLocal::AccumulateModelInfo(zkCollisionModelLocal* sum) const {
    for (int i = 0; i < numModels; i++) {
        const zkCollisionModelLocal* m = models[i];
        if (m == nullptr) {
            continue;
        }
        sum->numVertices += m->numVertices;
        sum->numEdges += m->numEdges;
        sum->numPolygons += m->numPolygons;
        sum->polygonMemory += m->polygonMemory;
        sum->numBrushes += m->numBrushes;
        sum->brushMemory += m->brushMemory;
        sum->numNodes += m->numNodes;
        sum->numBrushRefs += m->numBrushRefs;
        sum->numPolygonRefs += m->numPolygonRefs;
        sum->numInternalEdges += m->numInternalEdges;
        sum->numSharpEdges += m->numSharpEdges;
        sum->numRemovedPolygons += m->numRemovedPolygons;
        sum->numMergedPolygons += m->numMergedPolygons;
        sum->totalMemory += m->totalMemory;
    }
}

void zkCollisionModelManagerLocal::PrintModelInfo(const zkCollisionModelLocal* m) const {
    // One size serves both kinds of ref, since each consists of two pointers.
    const int refSize = static_cast<int>(sizeof(cmPolygonRef_t));
    common->Printf("%6i vertices (%i KB)\n", m->numVertices, m->numVertices * static_cast<int>(sizeof(cmVertex_t)) / KB);
    common->Printf("%6i edges (%i KB)\n", m->numEdges, m->numEdges * static_cast<int>(sizeof(cmEdge_t)) / KB);
    // Polygon and brush memory are counted in file record sizes, whereas vertices, edges, nodes
    // and refs use their size in memory. Division drops the remainder, so 1535 bytes print as 1
    // KB.
    common->Printf("%6i polygons (%i KB)\n", m->numPolygons, m->polygonMemory / KB);
    common->Printf("%6i brushes (%i KB)\n", m->numBrushes, m->brushMemory / KB);
    common->Printf("%6i nodes (%i KB)\n", m->numNodes, m->numNodes * static_cast<int>(sizeof(cmNode_t)) / KB);
    common->Printf("%6i polygon refs (%i KB)\n", m->numPolygonRefs, m->numPolygonRefs * refSize / KB);
    common->Printf("%6i brush refs (%i KB)\n", m->numBrushRefs, m->numBrushRefs * refSize / KB);
    common->Printf("%6i internal edges\n", m->numInternalEdges);
    common->Printf("%6i sharp edges\n", m->numSharpEdges);
    common->Printf("%6i contained polygons removed\n", m->numRemovedPolygons);
    common->Printf("%6i polygons merged\n", m->numMergedPolygons);
    common->Printf("%6i KB total memory used\n", m->totalMemory / KB);
}

void zkCollisionModelManagerLocal::ListModels(int index) {
    if (index < 0) {
        // A temporary model serves as the accumulator; it has no tree or arrays, so its destructor
        // finds nothing to release.
        zkCollisionModelLocal sum;
        AccumulateModelInfo(&sum);
        common->Printf("models loaded: %d\n", numModels);
        PrintModelInfo(&sum);
        return;
    }
    if (index < numModels && models[index] != nullptr) {
        common->Printf("collision model %d: %s\n", index, models[index]->name.c_str());
        PrintModelInfo(models[index]);
        return;
    }
    common->Printf("invalid collision model index %d (loaded: %d)\n", index, numModels);
}

void zkCollisionModelManagerLocal::PrintModelMemory() {
    int totalKB = 0;
    for (int i = 0; i < numModels; i++) {
        if (models[i] == nullptr) {
            continue;
        }
        common->Printf("%4d: %5d KB   %s\n", i, models[i]->totalMemory / KB, models[i]->name.c_str());
        // Adds figures already rounded down, so the total can be below the one ListModels prints:
        // two models of 1536 bytes give 1 + 1 = 2 KB here, but 3072 / 1024 = 3 KB there.
        totalKB += models[i]->totalMemory / KB;
    }
    common->Printf("%4d KB in %d models\n", totalKB, numModels);
}

