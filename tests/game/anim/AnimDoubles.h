#ifndef TESTS_GAME_ANIM_ANIMDOUBLES_H
#define TESTS_GAME_ANIM_ANIMDOUBLES_H

// Doubles for animation tests and fuzz targets: md5anim texts built from a
// description, a skeletal render model found by name, and a declaration
// record that parses a model definition's text.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "baselib/math/JointTransform.h"
#include "framework/decl/Decl.h"
#include "game/anim/DeclModelDef.h"
#include "renderer/model/ModelMd5.h"
#include "renderer/model/RenderModel.h"

namespace animtest {

struct JointSpec {
    std::string name;
    int parent;
    int bits;
    int firstComponent;
};

// An md5anim file's content; Text() writes it in the file's syntax.
struct AnimSpec {
    int frameRate = 24;
    std::vector<JointSpec> joints;
    std::vector<zkJointQuat> baseFrame;
    std::vector<std::vector<float>> frames;  // the animated floats of each frame
    int numComponents = 0;

    std::string Text() const;
};

// Three joints, origin, body and head: the origin moves evenly by `travel`
// along x over the frames (its base x equals frame 0's), the body turns about z.
AnimSpec MakeWalk(int numFrames, float travel, int frameRate = 24);

// A 12-joint skeleton: a root, a spine chain and two limbs; every joint but
// the root animates its rotation, the root its x translation.
AnimSpec MakeTwelveJointAnim(int numFrames, float phase, float travel);

class SkeletonModel : public zkRenderModel {
public:
    SkeletonModel(const std::string& modelName, const std::vector<JointSpec>& jointSpecs);

    void EmptyHook0() override {}
    void InitFromFile(const char*) override {}
    void InitFromFileFast(const char*) override {}
    void InitEmpty(const char*) override {}
    void AddSurface(renderModelSurface_t) override {}
    void FinishSurfaces() override {}
    void PurgeModel() override {}
    void Reset() override { resets++; }
    void LoadModel() override {}
    bool IsLoaded() const override { return true; }
    void SetLevelLoadReferenced(bool) override {}
    bool IsLevelLoadReferenced() override { return false; }
    void TouchData() override {}
    void FreeVertexCache() override {}
    const char* Name() const override { return name.c_str(); }
    void Print() const override {}
    void List() const override {}
    int Memory() const override { return 0; }
    int64_t Timestamp() const override { return 0; }
    int NumSurfaces() const override { return 0; }
    int NumBaseSurfaces() const override { return 0; }
    const renderModelSurface_t* Surface(int) const override { return nullptr; }
    triSurface_t* AllocSurfaceTriangles(int, int) const override { return nullptr; }
    void FreeSurfaceTriangles(triSurface_t*) const override {}
    triSurface_t* ShadowHull() const override { return nullptr; }
    bool IsStaticWorldModel() const override { return false; }
    bool IsReloadable() const override { return false; }
    dynamicModelKind_t IsDynamicModel() const override { return DM_CACHED; }
    bool IsDefaultModel() const override { return false; }
    zkBounds Bounds(const renderEntity_t* = nullptr) const override { return bounds; }
    float DepthHack() const override { return 0.0f; }
    void DisplaceSurfaceUnderBounds(const zkBounds&, float) override {}
    zkRenderModel* InstantiateDynamicModel(const renderEntity_t*, const renderViewDef_t*, zkRenderModel*) override {
        return nullptr;
    }
    int NumJoints() const override { return static_cast<int>(joints.size()); }
    const zkMD5Joint* GetJoints() const override { return joints.data(); }
    int GetJointHandle(const char* jointName) const override;
    const char* GetJointName(int handle) const override;
    const zkJointQuat* GetDefaultPose() const override { return pose.data(); }
    int NearestJoint(int, int, int, int) const override { return 0; }
    void EmptyBoolHook(bool) override {}
    void ReadFromDemoFile(zkDemoFile*) override {}
    void WriteToDemoFile(zkDemoFile*) override {}

    std::string name;
    std::vector<zkMD5Joint> joints;
    std::vector<zkJointQuat> pose;
    zkBounds bounds = zkBounds(zkVec3(-16, -16, 0), zkVec3(16, 16, 72));
    int resets = 0;
};

// Finds the registered skeletal models by name and nothing else.
class SkeletonModels : public zkRenderModelManager {
public:
    std::map<std::string, std::unique_ptr<zkRenderModel>> models;

    void Init() override {}
    void Shutdown() override {}
    void BeginLevelLoad() override {}
    void EndLevelLoad() override {}
    int NumModelsToLoad() const override { return 0; }
    zkRenderModel* AllocModel() override { return nullptr; }
    void FreeModel(zkRenderModel*) override {}
    zkRenderModel* FindModel(const char* modelName) override {
        auto found = models.find(modelName);
        return found != models.end() ? found->second.get() : nullptr;
    }
    zkRenderModel* CheckModel(const char* modelName) override { return FindModel(modelName); }
    zkRenderModel* DefaultModel() override { return nullptr; }
    void AddModel(zkRenderModel*) override {}
    void RemoveModel(zkRenderModel*) override {}
    void ReloadModels(bool) override {}
    void WritePrecacheCommands(zkFile*) override {}
    void FreeModelVertexCaches() override {}
};

// The record of one model definition: its text, and a default that parses "{ }".
class ModelDefRecord : public zkDeclBase {
public:
    ModelDefRecord(const std::string& declName, const std::string& declText);
    ~ModelDefRecord() override;

    const char* GetName() const override { return name.c_str(); }
    zkDeclType GetType() const override { return DECL_MODELDEF; }
    zkDeclState GetState() const override { return state; }
    bool IsImplicit() const override { return false; }
    bool IsValid() const override { return true; }
    void Invalidate() override {}
    void Reload() override {}
    void EnsureParsed() override;
    int GetIndex() const override { return 0; }
    int GetSourceLine() const override { return 1; }
    const char* GetSourceFile() const override { return "def/test.def"; }
    void GetText(char* buffer) const override;
    int GetTextLength() const override { return static_cast<int>(text.size()); }
    void SetText(const char* newText) override { text = newText; }
    bool WriteBackToSource() override { return false; }
    bool SourceChangedOnDisk() const override { return false; }
    void MakeDefault() override;
    bool WasEverReferenced() const override { return true; }
    bool SetDefaultSource() override { return false; }
    const char* DefaultDefinition() const override { return "{ }"; }
    bool Parse(const char*, int) override { return false; }
    void FreeData() override {}
    size_t MemorySize() const override { return 0; }
    void ListLine() const override {}
    void PrintDetails() const override {}

    std::string name;
    std::string text;
    zkDeclState state = DS_UNPARSED;
    zkDeclModelDef* object;
    bool parseResult = false;
    bool makingDefault = false;
};

}  // namespace animtest

#endif
