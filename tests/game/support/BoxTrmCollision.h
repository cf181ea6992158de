/*
 * Recognises test cube names and turns them into trace models without reading a file. TestBoxTrm
 * holds the naming rule, and BoxTrmCollision::TrmFromModel tries it before asking the wrapped
 * manager. The wrapper has no state besides its pointer to that manager, so maps, models and
 * handles obtained through it belong to the manager behind. SetTestMoveableKeys hands out a name
 * that follows the same rule, so the prefix and those keys must change together.
 */
#ifndef TESTS_GAME_SUPPORT_BOXTRMCOLLISION_H
#define TESTS_GAME_SUPPORT_BOXTRMCOLLISION_H

// A collision model manager in front of another that also makes trace
// models from model names of the form "models/test_box<half size>" (a cube
// of that half size about the origin, "models/test_box8" and the like), so
// that moveables and moveable items can spawn without model files. Every
// other call goes to the manager behind it.

#include <cstdlib>
#include <cstring>

#include "baselib/containers/Dict.h"
#include "baselib/geometry/TraceModel.h"
#include "collision/CollisionModel.h"

constexpr const char* TEST_BOX_MODEL_PREFIX = "models/test_box";

// The cube a test box name stands for; false for any other name.
inline bool TestBoxTrm(const char* modelName, zkTraceModel& trm) {
    // Also the offset of the number within a matching name: the half size starts right after the
    // prefix.
    const size_t prefixLength = std::strlen(TEST_BOX_MODEL_PREFIX);
    if (modelName == nullptr || std::strncmp(modelName, TEST_BOX_MODEL_PREFIX, prefixLength) != 0) {
        return false;
    }
    // atof reads the leading number and ignores what follows it; without a number it gives 0, so
    // the bare prefix is refused below just like a zero or negative size.
    const float half = static_cast<float>(std::atof(modelName + prefixLength));
    if (half <= 0.0f) {
        return false;
    }
    // The only write to trm: on every false return the caller's trace model is left as it was,
    // ready for another manager to fill. For "models/test_box8" half is 8 and the cube runs from
    // -8 to 8 on each axis.
    trm.SetupBox(zkBounds(zkVec3(-half, -half, -half), zkVec3(half, half, half)));
    return true;
}

// The keys a moveable needs to spawn in a test: a 16-unit test box, resting where it is put.
inline void SetTestMoveableKeys(zkDict& args) {
    // The 8 is a half size, which gives the 16-unit side. The name resolves only where trace
    // models are requested through BoxTrmCollision or TestBoxTrm.
    args.Set("clipmodel", "models/test_box8");
    args.Set("nodrop", "1");
}

// A new virtual of zkCollisionModelManager needs a forward here too, or calls to it will not reach
// the manager behind.
class BoxTrmCollision : public zkCollisionModelManager {
public:
    explicit BoxTrmCollision(zkCollisionModelManager* behind) : behind(behind) {}

    bool TrmFromModel(const char* reserved, const char* modelName, zkTraceModel& trm) override {
        // The order matters: the manager behind is asked only when the name is no usable test box,
        // so it never sees a valid one. A name with the prefix but no positive size still goes to
        // it.
        return TestBoxTrm(modelName, trm) || behind->TrmFromModel(reserved, modelName, trm);
    }

    void LoadMap(const zkMapFile* mapFile, bool forceBuild) override { behind->LoadMap(mapFile, forceBuild); }
    void FreeMap() override { behind->FreeMap(); }
    // Test box names get no special treatment here; only TrmFromModel knows them.
    zkCollisionModel* LoadModel(const char* reserved, const char* modelName, bool precache) override {
        return behind->LoadModel(reserved, modelName, precache);
    }
    void FreeModel(zkCollisionModel* model) override { behind->FreeModel(model); }
    // A cube made by TrmFromModel can be passed in here like any other trace model, since the
    // manager behind receives the shape itself and not the test box name.
    zkCollisionModel* ModelForTraceModel(int reserved, const char* name, const zkTraceModel& trm,
                                         const zkMaterial* material) override {
        return behind->ModelForTraceModel(reserved, name, trm, material);
    }
    void Translation(traceResult_t* results, const zkVec3& start, const zkVec3& end, const zkTraceModel* trm,
                     const zkMat3& trmAxis, int contentMask, zkCollisionModel* model, const zkVec3& modelOrigin,
                     const zkMat3& modelAxis) override {
        behind->Translation(results, start, end, trm, trmAxis, contentMask, model, modelOrigin, modelAxis);
    }
    void Rotation(traceResult_t* results, const zkVec3& start, const zkRotation& rotation, const zkTraceModel* trm,
                  const zkMat3& trmAxis, int contentMask, zkCollisionModel* model, const zkVec3& modelOrigin,
                  const zkMat3& modelAxis) override {
        behind->Rotation(results, start, rotation, trm, trmAxis, contentMask, model, modelOrigin, modelAxis);
    }
    int Contents(const zkVec3& start, const zkTraceModel* trm, const zkMat3& trmAxis, int contentMask,
                 zkCollisionModel* model, const zkVec3& modelOrigin, const zkMat3& modelAxis) override {
        return behind->Contents(start, trm, trmAxis, contentMask, model, modelOrigin, modelAxis);
    }
    int Contacts(contactPoint_t* contacts, int maxContacts, const zkVec3& start, const zkVec6& dir, float depth,
                 const zkTraceModel* trm, const zkMat3& trmAxis, int contentMask, zkCollisionModel* model,
                 const zkVec3& modelOrigin, const zkMat3& modelAxis) override {
        return behind->Contacts(contacts, maxContacts, start, dir, depth, trm, trmAxis, contentMask, model,
                                modelOrigin, modelAxis);
    }
    void DebugOutput(const zkVec3& viewOrigin) override { behind->DebugOutput(viewOrigin); }
    const char* ContentsToString(int contents) const override { return behind->ContentsToString(contents); }
    void ListModels(int index) override { behind->ListModels(index); }
    void PrintModelMemory() override { behind->PrintModelMemory(); }
    bool WriteCollisionModelForMapEntity(const zkMapEntity* mapEnt, const char* fileName,
                                         bool testTraceModel) override {
        return behind->WriteCollisionModelForMapEntity(mapEnt, fileName, testTraceModel);
    }
    int GetNumInlinedProcClipModels() const override { return behind->GetNumInlinedProcClipModels(); }
    zkCollisionModel* GetModel(int index) override { return behind->GetModel(index); }
    int PointContents(const zkVec3& p, zkCollisionModel* model) override { return behind->PointContents(p, model); }

private:
    // Not owned: it is never deleted here, and since every forward uses it unchecked, it must be
    // non-null and outlive this wrapper.
    zkCollisionModelManager* behind;
};

#endif
