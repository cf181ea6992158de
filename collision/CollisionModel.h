#ifndef COLLISION_COLLISIONMODEL_H
#define COLLISION_COLLISIONMODEL_H

// The collision model manager as the game module sees it: it holds the
// map's collision models and answers sweeps, contents and contact queries.
// The game module calls both classes below by slot, so their declared order,
// empty slots included, is a binary contract: never reorder, insert or remove
// an operation. The engine's one implementation is
// zkCollisionModelManagerLocal, reached through collisionModelManager.

#include <cstddef>

#include "baselib/geometry/Bounds.h"
#include "baselib/math/Matrix.h"
#include "baselib/math/Vector.h"
#include "framework/TraceResult.h"

class zkFixedWinding;
class zkMapEntity;
class zkMapFile;
class zkMaterial;
class zkRotation;
class zkTraceModel;
class xjDeclMatType;

class zkCollisionModel {
public:
    virtual ~zkCollisionModel() {}                                                                       // 0
    virtual const char* GetName() const = 0;                                                             // 1
    virtual bool GetBounds(zkBounds& bounds) const = 0;                                                  // 2
    virtual bool GetContents(int& contents) const = 0;                                                   // 3
    virtual bool GetModelVertex(int vertexNum, zkVec3& vertex) const = 0;                                // 4
    // Either sign of the edge number gives the same start and end.
    virtual bool GetModelEdge(int edgeNum, zkVec3& start, zkVec3& end) const = 0;                        // 5
    // The polygon a contact's modelFeature names.
    virtual bool GetModelPolygon(int polygonFeature, zkFixedWinding& winding) const = 0;                 // 6
    virtual void DrawModel(const zkVec3& origin, const zkMat3& axis, const zkVec3& viewOrigin,
                           float radius) = 0;                                                            // 7
    virtual void Slot8() {}                                                                              // 8
};

class zkCollisionModelManager {
public:
    // The name of a map's first model, its world, when the world entity names none.
    static constexpr const char* WORLD_MODEL_NAME = "worldMap";

    virtual ~zkCollisionModelManager() {}                                                                // 0
    // Loads the map's models from its collision model file, or builds them.
    virtual void LoadMap(const zkMapFile* mapFile, bool forceBuild) = 0;                                 // 1
    virtual void Slot2(void*) {}                                                                         // 2
    virtual bool Slot3(const zkMapFile*) { return false; }                                               // 3
    virtual void FreeMap() = 0;                                                                          // 4
    // The first argument is ignored (the game passes null).
    virtual zkCollisionModel* LoadModel(const char* reserved, const char* modelName, bool precache) = 0;  // 5
    virtual void FreeModel(zkCollisionModel* model) = 0;                                                 // 6
    // The result stays valid until the next call.
    virtual zkCollisionModel* ModelForTraceModel(int reserved, const char* name, const zkTraceModel& trm,
                                                 const zkMaterial* material) = 0;                        // 7
    virtual bool TrmFromModel(const char* reserved, const char* modelName, zkTraceModel& trm) = 0;      // 8
    virtual void Translation(traceResult_t* results, const zkVec3& start, const zkVec3& end,
                             const zkTraceModel* trm, const zkMat3& trmAxis, int contentMask,
                             zkCollisionModel* model, const zkVec3& modelOrigin,
                             const zkMat3& modelAxis) = 0;                                               // 9
    virtual void Rotation(traceResult_t* results, const zkVec3& start, const zkRotation& rotation,
                          const zkTraceModel* trm, const zkMat3& trmAxis, int contentMask,
                          zkCollisionModel* model, const zkVec3& modelOrigin,
                          const zkMat3& modelAxis) = 0;                                                  // 10
    virtual int Contents(const zkVec3& start, const zkTraceModel* trm, const zkMat3& trmAxis, int contentMask,
                         zkCollisionModel* model, const zkVec3& modelOrigin, const zkMat3& modelAxis) = 0;  // 11
    virtual int Contacts(contactPoint_t* contacts, int maxContacts, const zkVec3& start, const zkVec6& dir,
                         float depth, const zkTraceModel* trm, const zkMat3& trmAxis, int contentMask,
                         zkCollisionModel* model, const zkVec3& modelOrigin, const zkMat3& modelAxis) = 0;  // 12
    virtual void DebugOutput(const zkVec3& viewOrigin) = 0;                                              // 13
    // Names of the set bits joined by ","; one static buffer, overwritten by the next call.
    virtual const char* ContentsToString(int contents) const = 0;                                        // 14
    // One model's statistics, or all models' for a negative index.
    virtual void ListModels(int index) = 0;                                                              // 15
    virtual void PrintModelMemory() = 0;                                                                 // 16
    virtual bool WriteCollisionModelForMapEntity(const zkMapEntity* mapEnt, const char* fileName,
                                                 bool testTraceModel) = 0;                               // 17
    // A debug drawing request (the world, a rigid body by its trace-model
    // index): the engine does nothing with it, since the numbers callers
    // pass are not all model numbers.
    virtual void DebugDrawModel(int /*model*/, const zkVec3& /*origin*/, const zkMat3& /*axis*/,
                                const zkVec3& /*viewOrigin*/, const zkMat3& /*viewAxis*/, float /*radius*/) {}  // 18
    virtual int GetNumInlinedProcClipModels() const = 0;                                                 // 19
    // 0 to 2048; 2048 is the trace model. The caller keeps the index in range.
    virtual zkCollisionModel* GetModel(int index) = 0;                                                   // 20
    // p in the model's own space.
    virtual int PointContents(const zkVec3& p, zkCollisionModel* model) = 0;                             // 21
};

extern zkCollisionModelManager* collisionModelManager;

#endif
