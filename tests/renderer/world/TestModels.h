#ifndef TESTS_RENDERER_WORLD_TESTMODELS_H
#define TESTS_RENDERER_WORLD_TESTMODELS_H

// A small static model and model manager behind the real render-model
// interfaces, so the world's loader and definitions run against models in
// tests: a model holds its surfaces and their bounds; the manager lists
// models by name and answers a default model for names it does not know.

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "renderer/geometry/TriSurface.h"
#include "renderer/model/RenderModel.h"

// A closed box (8 corners, 12 triangles) of the given half size, wound
// clockwise seen from outside as the engine's front faces are, with its
// silhouette edges found so that it casts shadows.
inline triSurface_t* AllocClosedBoxSurface(float half) {
    triSurface_t* tri = R_AllocStaticTriSurf();
    // Room for the vertices and indexes has to exist before the loop and the memcpy below write
    // into it. The 36 indexes are 12 triangles of three corners.
    R_AllocStaticTriSurfVerts(tri, 8);
    R_AllocStaticTriSurfIndexes(tri, 36);
    tri->numVerts = 8;
    tri->numIndexes = 36;
    for (int i = 0; i < 8; i++) {
        // Clears the vertex fields that are not set here, so no leftover memory contents reach the
        // later steps.
        std::memset(static_cast<void*>(&tri->verts[i]), 0, sizeof(zkDrawVert));
        // The three low bits of i choose the sign on x, y and z. For half 8, corner 5 (binary 101)
        // is (8, -8, 8).
        tri->verts[i].xyz = zkVec3((i & 1) ? half : -half, (i & 2) ? half : -half, (i & 4) ? half : -half);
    }
    // Each group of six indexes is one side, as two triangles. In the first, 0, 1, 2 runs along +x
    // and then towards +y on the low z side; the right-hand cross product points up into the box,
    // which makes it clockwise from outside. Swapping two indexes of a triangle would turn it
    // inside out.
    static const int faces[36] = {0, 1, 2, 1, 3, 2, 4, 6, 5, 5, 6, 7, 0, 4, 1, 1, 4, 5,
                                  2, 3, 6, 3, 7, 6, 0, 2, 4, 2, 6, 4, 1, 5, 3, 3, 5, 7};
    // A raw byte copy, so it relies on the surface's index type being as wide as int.
    std::memcpy(tri->indexes, faces, sizeof(faces));
    R_CleanupTriangles(tri, false, true, false);
    return tri;
}

// A closed box model of the given half size with one surface of the
// material, owned by the caller.
inline zkRenderModel* MakeClosedBoxModel(zkRenderModelManager& models, const char* name, float half,
                                         const zkMaterial* material) {
    zkRenderModel* model = models.AllocModel();
    model->InitEmpty(name);
    renderModelSurface_t surface;
    surface.surfaceId = 0;
    surface.material = material;
    surface.geometry = AllocClosedBoxSurface(half);
    // Passes the geometry on to the model. TestRenderModel copies the struct but keeps the same
    // geometry pointer and frees it in its destructor, so the caller must not free the surface as
    // well.
    model->AddSurface(surface);
    // Has to follow AddSurface, since the bounds are gathered from the surfaces present at this
    // moment.
    model->FinishSurfaces();
    return model;
}

// The same box, listed by the manager under its name.
inline zkRenderModel* AddClosedBoxModel(zkRenderModelManager& models, const char* name, float half,
                                        const zkMaterial* material) {
    zkRenderModel* model = MakeClosedBoxModel(models, name, half, material);
    // With TestModelManager this stores just the pointer. Deleting the model stays with the
    // caller, who should remove it from the list first so that lookups don't return a dangling
    // pointer.
    models.AddModel(model);
    return model;
}

// A static model that is loaded from the start and keeps its state in public fields, so tests can
// set up or check it without going through the interface.
class TestRenderModel : public zkRenderModel {
public:
    explicit TestRenderModel(bool isDefault = false) : defaulted(isDefault) { bounds.Clear(); }
    ~TestRenderModel() override {
        // Geometry pointers must not be shared between two models, or they would be freed twice.
        for (renderModelSurface_t& surface : surfaces) {
            R_FreeStaticTriSurf(surface.geometry);
        }
    }

    void EmptyHook0() override {}
    // Records the name and reads no file, so the model stays without surfaces until AddSurface is
    // called.
    void InitFromFile(const char* fileName) override { name = fileName; }
    void InitFromFileFast(const char* fileName) override { name = fileName; }
    void InitEmpty(const char* newName) override { name = newName; }
    void AddSurface(renderModelSurface_t surface) override { surfaces.push_back(surface); }
    void FinishSurfaces() override {
        finished = true;
        // Starting from empty bounds lets the call be repeated and drops any bounds assigned by
        // hand, such as those from MakeModel.
        bounds.Clear();
        for (renderModelSurface_t& surface : surfaces) {
            // Computes the surface's own bounds, which the next two lines read. Adding the two
            // extreme corners is enough to enclose the whole box.
            R_BoundTriSurf(surface.geometry);
            bounds.AddPoint(surface.geometry->bounds.min);
            bounds.AddPoint(surface.geometry->bounds.max);
        }
    }
    void PurgeModel() override {}
    void Reset() override {}
    void LoadModel() override {}
    bool IsLoaded() const override { return true; }
    void SetLevelLoadReferenced(bool referenced) override { levelLoadReferenced = referenced; }
    bool IsLevelLoadReferenced() override { return levelLoadReferenced; }
    void TouchData() override {}
    void FreeVertexCache() override {}
    const char* Name() const override { return name.c_str(); }
    void Print() const override {}
    void List() const override {}
    int Memory() const override { return 0; }
    int64_t Timestamp() const override { return 0; }
    int NumSurfaces() const override { return static_cast<int>(surfaces.size()); }
    int NumBaseSurfaces() const override { return NumSurfaces(); }
    // No range check: index must be from 0 to NumSurfaces() - 1. The pointer goes into a vector,
    // so a later AddSurface may invalidate it.
    const renderModelSurface_t* Surface(int index) const override { return &surfaces[index]; }
    triSurface_t* AllocSurfaceTriangles(int, int) const override { return nullptr; }
    void FreeSurfaceTriangles(triSurface_t*) const override {}
    triSurface_t* ShadowHull() const override { return nullptr; }
    // Searching from position 0 makes this a prefix test: "_area3" counts as world geometry,
    // "my_area" does not.
    bool IsStaticWorldModel() const override { return name.rfind("_area", 0) == 0; }
    bool IsReloadable() const override { return false; }
    dynamicModelKind_t IsDynamicModel() const override { return DM_STATIC; }
    bool IsDefaultModel() const override { return defaulted; }
    zkBounds Bounds(const renderEntity_t* = nullptr) const override { return bounds; }
    float DepthHack() const override { return 0.0f; }
    void DisplaceSurfaceUnderBounds(const zkBounds&, float) override {}
    zkRenderModel* InstantiateDynamicModel(const renderEntity_t*, const renderViewDef_t*, zkRenderModel*) override {
        return nullptr;
    }
    int NumJoints() const override { return 0; }
    const zkMD5Joint* GetJoints() const override { return nullptr; }
    int GetJointHandle(const char*) const override { return -1; }
    const char* GetJointName(int) const override { return ""; }
    const zkJointQuat* GetDefaultPose() const override { return nullptr; }
    int NearestJoint(int, int, int, int) const override { return 0; }
    void EmptyBoolHook(bool) override {}
    void ReadFromDemoFile(zkDemoFile*) override {}
    void WriteToDemoFile(zkDemoFile*) override {}

    std::string name;
    std::vector<renderModelSurface_t> surfaces;
    zkBounds bounds;
    bool defaulted;
    // Set by FinishSurfaces and not cleared when another surface is added afterwards.
    bool finished = false;
    bool levelLoadReferenced = false;
};

// A model read from a file: loaded until purged, and reloadable.
class PurgeableModel : public TestRenderModel {
public:
    // Purging flips the flag and leaves surfaces and bounds in place, so LoadModel has nothing to
    // rebuild.
    void PurgeModel() override { loaded = false; }
    void LoadModel() override { loaded = true; }
    bool IsLoaded() const override { return loaded; }
    bool IsReloadable() const override { return true; }
    bool loaded = true;
};

// Looks models up in a plain map and deletes the models that MakeModel created, not those that
// were merely listed.
class TestModelManager : public zkRenderModelManager {
public:
    TestModelManager() : defaultModel(true) { defaultModel.name = "_default"; }
    ~TestModelManager() override {
        // A model from MakeModel must not also be passed to FreeModel, because it would be deleted
        // a second time here.
        for (TestRenderModel* model : owned) {
            delete model;
        }
    }

    void Init() override {}
    void Shutdown() override {}
    void BeginLevelLoad() override {}
    void EndLevelLoad() override {}
    int NumModelsToLoad() const override { return 0; }
    // The new model is not recorded in owned, so whoever asked for it has to free it.
    zkRenderModel* AllocModel() override { return new TestRenderModel; }
    void FreeModel(zkRenderModel* model) override { delete model; }
    zkRenderModel* FindModel(const char* name) override {
        auto found = listed.find(name);
        // Unlike CheckModel, this does not report an unknown name with null; callers can recognise
        // the fallback through IsDefaultModel().
        return found != listed.end() ? found->second : &defaultModel;
    }
    zkRenderModel* CheckModel(const char* name) override {
        // Noted before the lookup, so misses are recorded too, and repeated requests appear
        // repeatedly in call order.
        checked.push_back(name);
        auto found = listed.find(name);
        return found != listed.end() ? found->second : nullptr;
    }
    zkRenderModel* DefaultModel() override { return &defaultModel; }
    // The key is a copy of the name at this moment. A second model with the same name replaces the
    // first entry without deleting the first model.
    void AddModel(zkRenderModel* model) override { listed[model->Name()] = model; }
    void RemoveModel(zkRenderModel* model) override {
        auto found = listed.find(model->Name());
        // Comparing the pointer protects a replacement: if B was listed over A under one name,
        // removing A leaves B findable.
        if (found != listed.end() && found->second == model) {
            listed.erase(found);
        }
    }
    void ReloadModels(bool) override {}
    void WritePrecacheCommands(zkFile*) override {}
    void FreeModelVertexCaches() override {}

    // A model listed under the name, owned by the manager: an entity's model.
    TestRenderModel* MakeModel(const std::string& name, const zkBounds& modelBounds) {
        TestRenderModel* model = new TestRenderModel;
        model->name = name;
        model->bounds = modelBounds;
        // This records ownership alone; FindModel returns the model after AddModel has been called
        // for it.
        owned.push_back(model);
        return model;
    }

    std::map<std::string, zkRenderModel*> listed;
    std::vector<std::string> checked;
    std::vector<TestRenderModel*> owned;
    TestRenderModel defaultModel;
};

#endif
