#ifndef COLLISION_COLLISIONMODELMANAGERLOCAL_H
#define COLLISION_COLLISIONMODELMANAGERLOCAL_H

// The engine's collision model manager. Its work is split by responsibility:
// CollisionModelManagerLocal.cpp (table, map and model lifecycle, listings),
// CollisionModelLocal.cpp (model records and accessors), CollisionTree.cpp
// (axial tree and finishing), CollisionBuild.cpp and CollisionWeld.cpp
// (building from maps and render models), CollisionFile.cpp (".cm" files),
// CollisionTraceModel.cpp (trace models both ways), CollisionTranslate.cpp
// and CollisionTranslatePolygon.cpp (translation sweeps), CollisionRotate*.cpp
// (rotation sweeps), CollisionContents.cpp
// (position tests, point contents, contacts) and ContentNames.cpp.
//
// Everything runs on the main thread: the visit stamp and the build work
// tables are shared by all models, so no two operations may overlap.

#include <vector>

#include "baselib/containers/HashIndex.h"
#include "baselib/geometry/TraceModel.h"
#include "baselib/geometry/Winding.h"
#include "collision/CollisionModelLocal.h"
#include "renderer/material/ContentsFlags.h"

class zkLexer;
class zkFile;
class zkMapBrush;
class zkMapPatch;
class zkSurface;
class cmNodePolygonIndex;
struct cmLine_t;
struct cmPolygonMerge;
struct sweepEdge_t;
struct sweepPolygon_t;
struct sweepVertex_t;
struct sweepWork_t;

constexpr int MAX_SUBMODELS = 2048;
constexpr int TRACE_MODEL_HANDLE = MAX_SUBMODELS;
constexpr int MAX_WINDING_LIST = 128;
constexpr const char* CM_FILE_EXT = "cm";
constexpr const char* CM_FILE_ID = "CM";
// Contents that never make a map or model surface collide: portals between
// areas and the no-carve mark.
constexpr int NON_COLLISION_CONTENTS = CONTENTS_AREAPORTAL | CONTENTS_NOCSG;
constexpr const char* CM_FILE_VERSION = "1.00";

// A node of the compiled map's BSP: children > 0 are nodes, 0 is a solid
// leaf, < 0 an area leaf.
struct cmProcNode_t {
    zkPlane plane;
    int children[2];
};

// Pieces of one polygon while it is chopped by brushes.
struct cmWindingList_t {
    int numWindings = 0;
    zkFixedWinding w[MAX_WINDING_LIST];
    zkVec3 normal;
    zkBounds bounds;
    zkVec3 origin;
    float radius = 0.0f;
    int contents = 0;
    int primitiveNum = 0;
};

class zkCollisionModelManagerLocal : public zkCollisionModelManager {
public:
    zkCollisionModelManagerLocal();
    ~zkCollisionModelManagerLocal() override;

    void LoadMap(const zkMapFile* mapFile, bool forceBuild) override;
    void FreeMap() override;
    zkCollisionModel* LoadModel(const char* reserved, const char* modelName, bool precache) override;
    void FreeModel(zkCollisionModel* model) override;
    zkCollisionModel* ModelForTraceModel(int reserved, const char* name, const zkTraceModel& trm,
                                         const zkMaterial* material) override;
    bool TrmFromModel(const char* reserved, const char* modelName, zkTraceModel& trm) override;
    void Translation(traceResult_t* results, const zkVec3& start, const zkVec3& end, const zkTraceModel* trm,
                     const zkMat3& trmAxis, int contentMask, zkCollisionModel* model, const zkVec3& modelOrigin,
                     const zkMat3& modelAxis) override;
    void Rotation(traceResult_t* results, const zkVec3& start, const zkRotation& rotation, const zkTraceModel* trm,
                  const zkMat3& trmAxis, int contentMask, zkCollisionModel* model, const zkVec3& modelOrigin,
                  const zkMat3& modelAxis) override;
    int Contents(const zkVec3& start, const zkTraceModel* trm, const zkMat3& trmAxis, int contentMask,
                 zkCollisionModel* model, const zkVec3& modelOrigin, const zkMat3& modelAxis) override;
    int Contacts(contactPoint_t* contacts, int maxContacts, const zkVec3& start, const zkVec6& dir, float depth,
                 const zkTraceModel* trm, const zkMat3& trmAxis, int contentMask, zkCollisionModel* model,
                 const zkVec3& modelOrigin, const zkMat3& modelAxis) override;
    void DebugOutput(const zkVec3& viewOrigin) override;
    const char* ContentsToString(int contents) const override;
    void ListModels(int index) override;
    void PrintModelMemory() override;
    bool WriteCollisionModelForMapEntity(const zkMapEntity* mapEnt, const char* fileName,
                                         bool testTraceModel) override;
    int GetNumInlinedProcClipModels() const override { return numInlinedProcClipModels; }
    zkCollisionModel* GetModel(int index) override { return models.empty() ? nullptr : models[index]; }
    int PointContents(const zkVec3& p, zkCollisionModel* model) override;

    // --- state the tests and the other parts read ---
    bool IsLoaded() const { return loaded; }
    int NumModels() const { return numModels; }
    zkCollisionModelLocal* Model(int index) const { return models[index]; }
    const char* MapName() const { return mapName.c_str(); }
    // Increments and returns the visit stamp; before it would wrap, every
    // mark in every model is reset so no old mark equals a new stamp.
    int NewCheckCount();
    int CheckCount() const { return checkCount; }
    void SetCheckCountForTest(int value) { checkCount = value; }

    // --- tree and finishing (CollisionTree.cpp) ---
    cmNode_t* BuildAxialTree(zkCollisionModelLocal* model, cmNode_t* root);
    void LinkPolygonIntoTree(zkCollisionModelLocal* model, cmNode_t* node, cmPolygon_t* polygon);
    void LinkBrushIntoTree(zkCollisionModelLocal* model, cmNode_t* node, cmBrush_t* brush);
    void FinalizeModel(zkCollisionModelLocal* model);
    void SetEdgeNormals(zkCollisionModelLocal* model, cmNode_t* node);
    static zkBounds SubtreeBounds(const cmNode_t* node);
    static int SubtreeContents(const cmNode_t* node);
    static void ComputeTotalMemory(zkCollisionModelLocal* model);

    // --- building (CollisionBuild.cpp, CollisionWeld.cpp) ---
    void AllocateWorkspace();
    void FreeWorkspace();
    void ResetWeldHashes(const zkBounds& bounds);
    zkCollisionModelLocal* ModelFromMapEntity(const zkMapEntity* mapEnt);
    zkCollisionModelLocal* ModelFromRenderModel(const char* name);
    void PolygonFromWinding(zkCollisionModelLocal* model, zkFixedWinding* w, const zkPlane& plane,
                            const zkMaterial* material, int primitiveNum);
    void CreatePolygon(zkCollisionModelLocal* model, zkFixedWinding* w, const zkPlane& plane,
                       const zkMaterial* material);
    int FindOrAddVertex(zkCollisionModelLocal* model, const zkVec3& point, bool& found);
    // endVertex, when given, receives the vertex the edge ends at as walked.
    int FindOrAddEdge(zkCollisionModelLocal* model, const zkVec3& p1, const zkVec3& p2, int knownStart,
                      int* endVertex = nullptr);
    bool LoadProcBSP(const char* mapName);
    void FreeProcBSP();
    int NumProcNodes() const { return static_cast<int>(procNodes.size()); }

    // --- files (CollisionFile.cpp) ---
    void WriteCollisionModelsToFile(const char* name, int first, int last, unsigned int mapCRC);
    // Reads the models of the name's ".cm" file; false when it is missing or
    // out of date. A damaged file is an error, unless it is rebuildable (a
    // map's cache): then it is refused with a warning.
    bool LoadCollisionModelFile(const char* name, unsigned int mapCRC, bool rebuildable);

    // --- trace models (CollisionTraceModel.cpp) ---
    void CreateReservedTraceModel();
    bool TraceModelFromModel(const zkCollisionModelLocal* model, zkTraceModel& trm);

    // --- translation (CollisionTranslate.cpp, CollisionTranslatePolygon.cpp) ---
    void SetupGuidePlanes(sweepWork_t& tw) const;
    void SweepModel(sweepWork_t& tw);
    void SweepNode(sweepWork_t& tw, cmNode_t* node, float p1f, float p2f, const zkVec3& p1, const zkVec3& p2);
    bool TranslateAgainstPolygon(sweepWork_t& tw, cmPolygon_t* poly);
    bool RotateAgainstPolygon(sweepWork_t& tw, cmPolygon_t* poly);

    // --- contents and contacts (CollisionContents.cpp) ---
    // The content bits of the first brush or polygon the placed shape
    // touches; results carry that contact in world space.
    int ContentsTrm(traceResult_t* results, const zkVec3& start, const zkTraceModel* trm, const zkMat3& trmAxis,
                    int contentMask, zkCollisionModel* model, const zkVec3& modelOrigin, const zkMat3& modelAxis);
    // p in world space.
    int TransformedPointContents(const zkVec3& p, zkCollisionModel* model, const zkVec3& origin,
                                 const zkMat3& axis);
    bool TestTrmVerticesInBrush(sweepWork_t& tw, cmBrush_t* brush);
    bool TestTrmAgainstPolygon(sweepWork_t& tw, cmPolygon_t* poly);

    // --- shared helpers ---
    void PrintModelInfo(const zkCollisionModelLocal* model) const;
    void AccumulateModelInfo(zkCollisionModelLocal* sum) const;

private:
    friend class zkCollisionModelTestAccess;
    friend class zkCollisionTranslationTestAccess;

    void BuildModels(const zkMapFile* mapFile, bool forceBuild);
    void ClearManagerState();
    // Frees models 0 to numModels - 1 and empties the table.
    void FreeTableModels();
    // The listed model of the first table position with that name (any
    // letter case), or null.
    zkCollisionModelLocal* FindListedModel(const char* modelName);
    // Drops the name index; the next lookup builds it again.
    void ForgetModelNames();
    void FreeTraceModel();

    // building
    cmBrush_t* BrushFromMapBrush(zkCollisionModelLocal* model, const zkMapBrush* mapBrush, int primitiveNum);
    void PolygonsFromBrushSides(zkCollisionModelLocal* model, const zkMapBrush* mapBrush, int primitiveNum);
    void PolygonsFromPatch(zkCollisionModelLocal* model, const zkMapPatch* patch, int primitiveNum);
    void PolygonsFromPatchMesh(zkCollisionModelLocal* model, const zkSurface& mesh, int width, int height,
                               const zkMaterial* material, int primitiveNum);
    bool IsWindingInProcSolid(const zkFixedWinding* w, const zkPlane& plane, int contents) const;
    bool WindingWalkIsSolid(const zkFixedWinding& w, const zkPlane& plane, int nodeNum) const;
    zkFixedWinding* ClipWindingByBrushes(zkFixedWinding* w, const zkPlane& plane, int contents, int primitiveNum,
                                         cmNode_t* root);
    void ChopWindingListWithTreeBrushes(cmWindingList_t* list, cmNode_t* node);
    void ChopWindingWithBrush(cmWindingList_t* list, const cmBrush_t* brush);

    // tree
    void SplitTreeNode(zkCollisionModelLocal* model, cmNode_t* node, const zkBounds& bounds);
    void MergeCoplanarPolygons(zkCollisionModelLocal* model);
    void MergeTreePolygons(zkCollisionModelLocal* model, cmNode_t* node, cmPolygonMerge& merge);
    bool TryMergePolygon(zkCollisionModelLocal* model, cmNode_t* node, cmPolygon_t* p, cmPolygonMerge& merge);
    cmPolygon_t* MergePolygonPair(zkCollisionModelLocal* model, cmPolygon_t* p, cmPolygon_t* q);
    void ReleaseMergedPair(zkCollisionModelLocal* model, cmPolygon_t* p, cmPolygon_t* q, cmPolygon_t* merged,
                           cmPolygonMerge& merge);
    void RelinkMergedPolygon(zkCollisionModelLocal* model, cmNode_t* node, cmPolygon_t* p, cmPolygon_t* q,
                             cmPolygon_t* merged, const zkBounds& area, cmPolygonMerge& merge);
    void MarkInternalEdges(zkCollisionModelLocal* model, cmNode_t* node);
    void MarkInternalEdgesAgainst(zkCollisionModelLocal* model, cmNode_t* node, cmPolygon_t* p,
                                  cmNodePolygonIndex& index);
    void MarkInternalEdgesOfPolygon(zkCollisionModelLocal* model, cmPolygon_t* p, cmPolygon_t* q);
    void CompactArrays(zkCollisionModelLocal* model);

    // translation
    zkCollisionModelLocal* ResolveModel(zkCollisionModel* model) const;
    void ResetCheckCounts();
    static void ResetNodeCheckCounts(cmNode_t* node);
    void BeginTranslation(sweepWork_t& tw, zkCollisionModelLocal* model, const zkVec3& start, const zkVec3& end,
                          int contentMask, const zkVec3& modelOrigin);
    void TranslatePoint(sweepWork_t& tw, traceResult_t* results, const zkVec3& start, const zkVec3& end,
                        bool rotated, const zkVec3& modelOrigin, const zkMat3& modelAxis);
    void SetupTraceModelSweep(sweepWork_t& tw, const zkTraceModel& trm, const zkMat3& trmAxis, bool rotated,
                              const zkMat3& modelAxis);
    static void MarkUsedTrmFeatures(sweepWork_t& tw);
    void FinishTranslation(sweepWork_t& tw, traceResult_t* results, const zkVec3& start, const zkVec3& end,
                           const zkMat3& trmAxis, bool rotated, const zkVec3& modelOrigin, const zkMat3& modelAxis);
    void FinishContacts(sweepWork_t& tw, bool rotated, const zkVec3& modelOrigin, const zkMat3& modelAxis);
    void RotationSweep(traceResult_t* results, const zkRotation& rotation, float startAngle, float endAngle,
                       const zkVec3& start, const zkTraceModel* trm, const zkMat3& trmAxis, int contentMask,
                       zkCollisionModelLocal* model, const zkVec3& modelOrigin, const zkMat3& modelAxis);
    void SetupRotationPoint(sweepWork_t& tw, const zkVec3& s, float startAngle, float endAngle, float sag,
                            bool rotated, const zkMat3& modelAxis);
    void SetupRotationTrm(sweepWork_t& tw, const zkTraceModel& trm, const zkVec3& s, float startAngle,
                          float endAngle, float sag, const zkMat3& trmAxis, bool rotated, const zkMat3& modelAxis);
    void WalkRotationChords(sweepWork_t& tw, float startAngle, float endAngle);
    void RotateModelVerticesAgainstTrm(sweepWork_t& tw, cmPolygon_t* poly);
    void TestNodePosition(sweepWork_t& tw, cmNode_t* node);
    bool TestModelVerticesInTrm(sweepWork_t& tw, cmPolygon_t* poly);
    bool TestTrmEdgesThroughPolygon(sweepWork_t& tw, cmPolygon_t* poly);
    bool TestModelEdgesThroughTrm(sweepWork_t& tw, cmPolygon_t* poly);
    // Prints the missing-model warning of one operation once per run.
    void WarnNoModel(bool& warned, const char* operation);
    static void RecordContact(sweepWork_t& tw, sweepVertex_t* vertex);
    void TranslateTrmAgainstPolygon(sweepWork_t& tw, cmPolygon_t* poly);
    void TranslateModelVertex(sweepWork_t& tw, cmPolygon_t* poly, int vertexNum, const cmLine_t& backLine);
    void TranslatePointAgainstPolygon(sweepWork_t& tw, cmPolygon_t* poly, sweepVertex_t& v);
    void TranslateTrmVertexAgainstPolygon(sweepWork_t& tw, cmPolygon_t* poly, sweepVertex_t& v, int k);
    static void SetTrmVertexContact(sweepWork_t& tw, cmPolygon_t* poly, sweepVertex_t& v, int k, float f);
    void TranslateTrmEdgesAgainstPolygon(sweepWork_t& tw, cmPolygon_t* poly);
    static void TranslateTrmEdgeAgainstModelEdge(sweepWork_t& tw, cmPolygon_t* poly, const sweepEdge_t& t, int e);
    static void TranslateModelVertexAgainstTrmPolygon(sweepWork_t& tw, const sweepPolygon_t& trmPoly, int trmPolyNum,
                                                      cmPolygon_t* poly, int vertexNum, const zkVec3& endp,
                                                      const cmLine_t& backLine);

    // files
    void WriteModel(zkFile* fp, zkCollisionModelLocal* model);
    bool ParseCollisionModel(zkLexer& src);
    void ParseVertices(zkLexer& src, zkCollisionModelLocal* model);
    void ParseEdges(zkLexer& src, zkCollisionModelLocal* model);
    cmNode_t* ParseNodeTree(zkLexer& src, zkCollisionModelLocal* model, cmNode_t* parent, int depth);
    void ParsePolygons(zkLexer& src, zkCollisionModelLocal* model);
    void ParseBrushes(zkLexer& src, zkCollisionModelLocal* model);

    zkStr mapName;
    unsigned int mapFileTime = 0;
    bool loaded = false;
    int checkCount = 0;
    int maxModels = 0;
    int numModels = 0;
    std::vector<zkCollisionModelLocal*> models;
    // Table positions by name hash for the first namedModels positions: a
    // level looks up the model of every entity it spawns. The table only
    // grows at its end between resets, so lookups extend the index there.
    zkHashIndex modelNames;
    int namedModels = 0;
    cmPolygonRef_t* trmPolygons[MAX_TRACEMODEL_POLYS] = {};
    cmBrushRef_t* trmBrush = nullptr;
    const zkMaterial* trmMaterial = nullptr;
    // What the reserved trace model was last built from.
    bool builtTrmValid = false;
    zkTraceModel builtTrm;
    const zkMaterial* builtTrmMaterial = nullptr;
    std::vector<cmProcNode_t> procNodes;
    bool warnedTranslationNoModel = false;
    bool warnedRotationNoModel = false;
    bool warnedContentsNoModel = false;
    bool warnedContentsTrmNoModel = false;
    bool warnedPointContentsNoModel = false;
    bool warnedContactsNoModel = false;
    bool getContacts = false;
    contactPoint_t* contacts = nullptr;
    int maxContacts = 0;
    int numContacts = 0;
    int numInlinedProcClipModels = 0;

    // Build work tables; present only while models are built.
    bool workspaceAllocated = false;
    zkHashIndex vertexHash;
    zkHashIndex edgeHash;
    zkVec3 hashOrigin;
    std::vector<cmWindingList_t> windingLists;  // the list being chopped, the survivors, the outside pieces

    mutable char contentsText[1024] = {};
};

extern zkCollisionModelManagerLocal collisionModelManagerLocal;

#endif
