#ifndef RENDERER_MODEL_RENDERMODEL_H
#define RENDERER_MODEL_RENDERMODEL_H

// Render models: the interface through which the renderer, the GUI, the game
// and the tools see every model, the static mesh that implements all of it
// (and is the base of every other model class), and the manager that names,
// loads, purges and frees models.
//
// The game module calls both interfaces through the virtual table, so the
// declaration order of the virtual operations is binding; the tests check
// every slot. Operations are declared pure so that a class forgetting one
// fails to build rather than inheriting a silent default.

#include <cstdint>

#include "baselib/containers/List.h"
#include "baselib/geometry/Bounds.h"
#include "baselib/text/Str.h"

class zkDemoFile;
class zkFile;
class zkJointQuat;
class zkMaterial;
class zkMD5Joint;
struct renderEntity_t;
struct frameView_t;
// The version every md5 text file states: the meshes the renderer loads and
// the animations and camera paths the game reads.
constexpr int MD5_VERSION = 10;

// The view being built; dynamic models read its parameters.
using renderViewDef_t = frameView_t;
struct triSurface_t;

// How the render world treats a model per entity.
enum dynamicModelKind_t : int {
    DM_STATIC = 0,      // drawn as it is
    DM_CACHED = 1,      // one instance per entity, kept until the entity's instance is cleared
    DM_CONTINUOUS = 2,  // a new instance whenever the render frame changes
};

// One surface of a model: a material with triangle geometry.
struct renderModelSurface_t {
    int surfaceId;                // 4: position at creation; negative only for overlay surfaces
    const zkMaterial* material;   // 8: owned by the declaration manager
    triSurface_t* geometry;       // 8: owned by the model; null only while a converter fills it
};

class zkRenderModel {
public:
    virtual void EmptyHook0() = 0;                                                        // 0
    virtual void InitFromFile(const char* fileName) = 0;                                  // 1
    virtual void InitFromFileFast(const char* fileName) = 0;                              // 2
    virtual void InitEmpty(const char* name) = 0;                                         // 3
    virtual void AddSurface(renderModelSurface_t surface) = 0;                            // 4
    virtual void FinishSurfaces() = 0;                                                    // 5
    virtual void PurgeModel() = 0;                                                        // 6
    virtual void Reset() = 0;                                                             // 7
    virtual void LoadModel() = 0;                                                         // 8
    virtual bool IsLoaded() const = 0;                                                    // 9
    virtual void SetLevelLoadReferenced(bool referenced) = 0;                             // 10
    virtual bool IsLevelLoadReferenced() = 0;                                             // 11
    virtual void TouchData() = 0;                                                         // 12
    virtual void FreeVertexCache() = 0;                                                   // 13
    virtual const char* Name() const = 0;                                                 // 14
    virtual void Print() const = 0;                                                       // 15
    virtual void List() const = 0;                                                        // 16
    virtual int Memory() const = 0;                                                       // 17
    virtual int64_t Timestamp() const = 0;                                                // 18
    virtual int NumSurfaces() const = 0;                                                  // 19
    virtual int NumBaseSurfaces() const = 0;                                              // 20
    // No range check.
    virtual const renderModelSurface_t* Surface(int index) const = 0;                     // 21
    // The counts of the result stay 0 until the caller sets them.
    virtual triSurface_t* AllocSurfaceTriangles(int numVerts, int numIndexes) const = 0;  // 22
    virtual void FreeSurfaceTriangles(triSurface_t* tris) const = 0;                      // 23
    virtual triSurface_t* ShadowHull() const = 0;                                         // 24
    virtual bool IsStaticWorldModel() const = 0;                                          // 25
    virtual bool IsReloadable() const = 0;                                                // 26
    virtual dynamicModelKind_t IsDynamicModel() const = 0;                                // 27
    virtual bool IsDefaultModel() const = 0;                                              // 28
    virtual zkBounds Bounds(const renderEntity_t* entity = nullptr) const = 0;            // 29
    virtual float DepthHack() const = 0;                                                  // 30
    virtual void DisplaceSurfaceUnderBounds(const zkBounds& bounds, float displacement) = 0;  // 31
    // Takes ownership of cachedModel (the previous frame's instance).
    virtual zkRenderModel* InstantiateDynamicModel(const renderEntity_t* entity, const renderViewDef_t* view,
                                                   zkRenderModel* cachedModel) = 0;       // 32
    virtual int NumJoints() const = 0;                                                    // 33
    virtual const zkMD5Joint* GetJoints() const = 0;                                      // 34
    virtual int GetJointHandle(const char* name) const = 0;                               // 35
    virtual const char* GetJointName(int handle) const = 0;                               // 36
    virtual const zkJointQuat* GetDefaultPose() const = 0;                                // 37
    virtual int NearestJoint(int surfaceNum, int a, int b, int c) const = 0;              // 38
    virtual void EmptyBoolHook(bool value) = 0;                                           // 39
    virtual ~zkRenderModel() = default;                                                   // 40, 41
    virtual void ReadFromDemoFile(zkDemoFile* file) = 0;                                  // 42
    virtual void WriteToDemoFile(zkDemoFile* file) = 0;                                   // 43
};

// A mesh that never changes; the base of every other model class.
class zkRenderModelStatic : public zkRenderModel {
public:
    // The render-demo command that introduces a model record.
    static constexpr int DEMO_COMMAND_DEFINE_MODEL = 11;
    static constexpr int SURFACE_GRANULARITY = 16;

    zkRenderModelStatic();
    ~zkRenderModelStatic() override;

    zkRenderModelStatic(const zkRenderModelStatic&) = delete;
    zkRenderModelStatic& operator=(const zkRenderModelStatic&) = delete;

    void EmptyHook0() override;
    void InitFromFile(const char* fileName) override;
    void InitFromFileFast(const char* fileName) override;
    void InitEmpty(const char* name) override;
    void AddSurface(renderModelSurface_t surface) override;
    // Raises a recoverable error (after turning into the default box) when a
    // surface lacks geometry or material.
    void FinishSurfaces() override;
    void PurgeModel() override;
    void Reset() override;
    void LoadModel() override;
    bool IsLoaded() const override;
    void SetLevelLoadReferenced(bool referenced) override;
    bool IsLevelLoadReferenced() override;
    void TouchData() override;
    void FreeVertexCache() override;
    const char* Name() const override;
    void Print() const override;
    void List() const override;
    int Memory() const override;
    int64_t Timestamp() const override;
    int NumSurfaces() const override;
    int NumBaseSurfaces() const override;
    const renderModelSurface_t* Surface(int index) const override;
    triSurface_t* AllocSurfaceTriangles(int numVerts, int numIndexes) const override;
    void FreeSurfaceTriangles(triSurface_t* tris) const override;
    triSurface_t* ShadowHull() const override;
    bool IsStaticWorldModel() const override;
    bool IsReloadable() const override;
    dynamicModelKind_t IsDynamicModel() const override;
    bool IsDefaultModel() const override;
    zkBounds Bounds(const renderEntity_t* entity = nullptr) const override;
    float DepthHack() const override;
    void DisplaceSurfaceUnderBounds(const zkBounds& bounds, float displacement) override;
    // A static model has no instances: deletes cachedModel and raises a
    // recoverable error.
    zkRenderModel* InstantiateDynamicModel(const renderEntity_t* entity, const renderViewDef_t* view,
                                           zkRenderModel* cachedModel) override;
    int NumJoints() const override;
    const zkMD5Joint* GetJoints() const override;
    int GetJointHandle(const char* name) const override;
    const char* GetJointName(int handle) const override;
    const zkJointQuat* GetDefaultPose() const override;
    int NearestJoint(int surfaceNum, int a, int b, int c) const override;
    void EmptyBoolHook(bool value) override;
    void ReadFromDemoFile(zkDemoFile* file) override;
    void WriteToDemoFile(zkDemoFile* file) override;

    // Frees the geometry of the first surface with the identifier and removes
    // its record (later records move down); false when none has it.
    bool RemoveSurfaceById(int id);
    // The same for every surface with a negative identifier (the overlays).
    void RemoveSurfacesWithNegativeId();
    bool FindSurfaceById(int id, int& index) const;
    // Turns the model into the 16-unit box with the default material.
    void BuildDefaultBox();
    // Reads a big-endian float grid; false for an empty or missing file.
    bool LoadHeightfield(const char* fileName);

    zkList<renderModelSurface_t> surfaces;  // granularity 16
    zkBounds bounds;                        // union of the surface bounds
    int overlaySurfaceCount;                // overlay surfaces kept at the end of surfaces
    zkStr name;
    triSurface_t* shadowHull;               // no operation here sets it
    bool isStaticWorldModel;                // the name begins with "_area"
    bool defaulted;                         // replaced by the default box
    bool purged;                            // surfaces released
    bool fastLoad;                          // FinishSurfaces only recomputes bounds
    bool reloadable;                        // comes from a file that may be read again
    bool levelLoadReferenced;               // the level being loaded uses it
    int64_t timestamp;                      // the source file's time, 0 for code-built models

private:
    bool LoadMeshFile(const zkStr& extension);
    void ReadDemoSurfaces(zkDemoFile* file);
    void AddBackSideSurfaces();
    void AddSurfaceAreasToMaterials() const;
    void BoundSurfacesForDeforms();
};

class zkRenderModelManager {
public:
    virtual ~zkRenderModelManager() = default;                    // 0, 1
    virtual void Init() = 0;                                      // 1
    virtual void Shutdown() = 0;                                  // 2
    virtual void BeginLevelLoad() = 0;                            // 3
    virtual void EndLevelLoad() = 0;                              // 4
    virtual int NumModelsToLoad() const = 0;                      // 5
    // Not listed; the caller names it with InitEmpty and returns it with FreeModel.
    virtual zkRenderModel* AllocModel() = 0;                      // 6
    // Only for models that are not listed (see RemoveModel).
    virtual void FreeModel(zkRenderModel* model) = 0;             // 7
    // Always a model: the default box in the worst case, listed under the name.
    virtual zkRenderModel* FindModel(const char* name) = 0;       // 8
    // Null when the model cannot be made from its file; keeps nothing then.
    virtual zkRenderModel* CheckModel(const char* name) = 0;      // 9
    virtual zkRenderModel* DefaultModel() = 0;                    // 10
    virtual void AddModel(zkRenderModel* model) = 0;              // 11
    // Unlists the model without deleting it.
    virtual void RemoveModel(zkRenderModel* model) = 0;           // 12
    virtual void ReloadModels(bool forceAll = false) = 0;         // 13
    virtual void WritePrecacheCommands(zkFile* file) = 0;         // 14
    virtual void FreeModelVertexCaches() = 0;                     // 15
};

extern zkRenderModelManager* renderModelManager;

#endif
