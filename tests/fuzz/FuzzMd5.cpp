// The skeletal mesh reader on untrusted text: the file is either refused
// (the host's recoverable error, the model left without joints or meshes)
// or gives meshes whose weight arrays end every vertex on a last-weight
// mark and name joints in range, and which skin into a snapshot whose
// indexes name its vertices. Deleting the model and the snapshot returns
// every triangle surface they took.
//
// Input: the file text.

#include <cstdint>
#include <string>
#include <vector>

#include "baselib/core/Exception.h"
#include "baselib/math/JointTransform.h"
#include "framework/DeclManager.h"
#include "framework/FileSystem.h"
#include "framework/decl/DeclManagerLocal.h"
#include "renderer/RenderSystemLocal.h"
#include "renderer/RenderWorldRecords.h"
#include "renderer/geometry/TriSurface.h"
#include "renderer/model/ModelMd5.h"
#include "tests/fuzz/FuzzModelSupport.h"

namespace {

constexpr const char* MODEL_FILE = "models/fuzz.md5mesh";

void CheckMesh(const zkMD5Mesh& mesh, int numJoints) {
    int vertices = 0;
    for (int k = 0; k < mesh.NumWeights(); k++) {
        const int offset = mesh.WeightIndex()[k * 2];
        fuzz::FuzzCheck(offset >= 0 && offset / zkMD5Mesh::JOINT_MAT_BYTES < numJoints, "weight joint in range");
        vertices += mesh.WeightIndex()[k * 2 + 1];
    }
    fuzz::FuzzCheck(vertices == mesh.NumVerts(), "one last-weight mark per vertex");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::StartModels("textures/a { }\ntextures/b { noShadows }\n");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input input(data, size);
    const std::string text = fuzz::UpToNul(input.Rest());
    TestHost().common.Clear();
    TestHost().fileSystem.AddFile(MODEL_FILE, text);

    const int recordsBefore = R_TriSurfRecordsInUse();
    {
        zkRenderModelMD5 model;
        bool loaded = false;
        fuzz::RunRefusable([&] {
            model.InitFromFile(MODEL_FILE);
            loaded = true;
        });
        if (!loaded) {
            fuzz::FuzzCheck(model.NumJoints() == 0 && model.NumMeshes() == 0, "refused file keeps nothing");
        }
        for (int m = 0; m < model.NumMeshes(); m++) {
            CheckMesh(*model.Mesh(m), model.NumJoints());
        }
        if (loaded && model.NumJoints() > 0) {
            std::vector<zkJointMat> joints(static_cast<size_t>(model.NumJoints()));
            for (zkJointMat& joint : joints) {
                joint = zkJointMat{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}};
            }
            renderEntity_t entity{};
            entity.numJoints = model.NumJoints();
            entity.joints = joints.data();
            zkRenderModel* snapshot = model.InstantiateDynamicModel(&entity, nullptr, nullptr);
            fuzz::FuzzCheck(snapshot != nullptr, "matching joints give a snapshot");
            fuzz::CheckSurfaceIndexes(*snapshot);
            delete snapshot;
        }
    }
    fuzz::FuzzCheck(R_TriSurfRecordsInUse() == recordsBefore, "surfaces returned");
    return 0;
}
