#ifndef GAME_STANDINS_CLIP_H
#define GAME_STANDINS_CLIP_H

// Stand-in for the clipping system until the physics core is built: clip
// models that remember their shape name, contents, placement and owner, and
// a clip world that counts what is linked into it. Nothing is traced.

#include "baselib/math/Matrix.h"
#include "baselib/math/Vector.h"
#include "baselib/text/Str.h"

class zkEntity;
class zkClip;

class zkClipModel {
public:
    zkClipModel() = default;
    explicit zkClipModel(const char* modelName) : name(modelName) {}
    ~zkClipModel();
    zkClipModel(const zkClipModel&) = delete;
    zkClipModel& operator=(const zkClipModel&) = delete;

    // True when the collision model manager can load a model of that name.
    static bool CheckModel(const char* modelName);
    // Frees the shared trace-model cache (there is none to free here).
    static void ClearTraceModelCache() {}

    void SetContents(int newContents) { contents = newContents; }
    int GetContents() const { return contents; }
    void UpdateDynamicContents() {}
    void SetPosition(const zkVec3& newOrigin, const zkMat3& newAxis);
    void SetOwner(zkEntity* newOwner) { owner = newOwner; }
    void Link(zkClip& clip);
    void Unlink();
    const char* GetName() const { return name.c_str(); }
    const zkVec3& GetOrigin() const { return origin; }
    const zkMat3& GetAxis() const { return axis; }
    zkEntity* GetOwner() const { return owner; }
    bool IsLinked() const { return linkedTo != nullptr; }

private:
    zkStr name;
    int contents = 0;
    zkVec3 origin = vec3Zero;
    zkMat3 axis = mat3Identity;
    zkEntity* owner = nullptr;
    zkClip* linkedTo = nullptr;
};

class zkClip {
public:
    // Sets up for the loaded collision world; Shutdown forgets it.
    void Init() { initialized = true; }
    void Shutdown() { initialized = false; }
    bool IsInitialized() const { return initialized; }
    int NumLinked() const { return numLinked; }

private:
    friend class zkClipModel;
    bool initialized = false;
    int numLinked = 0;
};

// The global list of forces; there are none until the physics core exists.
class zkForce {
public:
    static void ClearForceList() {}
};

#endif
