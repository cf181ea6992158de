// The game's animation on a mesh read by the engine's own md5mesh loader:
// the engine turns the file's model-space joints into a parent-relative
// default pose, the game builds model-space joints back from an anim made of
// that pose, and both must land on the joints the file wrote.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/anim/Animator.h"
#include "game/anim/DeclModelDef.h"
#include "renderer/model/ModelMd5.h"
#include "renderer/model/RenderModel.h"
#include "tests/game/anim/AnimFixture.h"
#include "tests/game/support/CollisionService.h"
#include "tests/game/support/ModelService.h"

namespace animtest {
namespace {

constexpr float EPSILON = 1e-4f;

struct FileJoint {
    const char* name;
    int parent;
    zkVec3 position;   // model space
    zkVec3 rotation;   // the quaternion's x y z; w is positive
};

// The body turns a quarter about z, the head sits off the body's axis and
// turns about x as well, so a rotation applied the wrong way round moves it.
const FileJoint FILE_JOINTS[] = {
    {"origin", -1, zkVec3(0, 0, 0), zkVec3(0, 0, 0)},
    {"body", 0, zkVec3(0, 0, 32), zkVec3(0, 0, 0.70710678f)},
    {"head", 1, zkVec3(0, 8, 40), zkVec3(0.5f, 0.5f, 0.5f)},
};
constexpr int NUM_JOINTS = 3;

std::string Triple(const zkVec3& v) {
    char text[96];
    std::snprintf(text, sizeof(text), "( %.9g %.9g %.9g )", static_cast<double>(v.x), static_cast<double>(v.y),
                  static_cast<double>(v.z));
    return text;
}

std::string MeshText() {
    std::string text = "MD5Version 10\ncommandline \"test\"\nnumJoints 3\nnumMeshes 1\njoints {\n";
    for (const FileJoint& joint : FILE_JOINTS) {
        text += "\t\"" + std::string(joint.name) + "\" " + std::to_string(joint.parent) + " " +
                Triple(joint.position) + " " + Triple(joint.rotation) + "\n";
    }
    text += "}\nmesh {\n\tshader \"textures/skin\"\n\tnumverts 3\n"
            "\tvert 0 ( 0 0 ) 0 1\n\tvert 1 ( 1 0 ) 1 1\n\tvert 2 ( 0 1 ) 2 1\n"
            "\tnumtris 1\n\ttri 0 0 1 2\n\tnumweights 3\n"
            "\tweight 0 0 1 ( 0 0 0 )\n\tweight 1 1 1 ( 4 0 0 )\n\tweight 2 2 1 ( 0 4 0 )\n}\n";
    return text;
}

zkQuat FileQuat(const zkVec3& xyz) {
    return zkQuat(xyz.x, xyz.y, xyz.z, std::sqrt(std::fabs(1.0f - xyz.LengthSqr())));
}

class EngineMeshAnimTest : public AnimTest {
protected:
    void SetUp() override {
        AnimTest::SetUp();
        TestHost().fileSystem.AddFile("materials/skin.mtr", "textures/skin { }\n");
        TestHost().fileSystem.AddFile("models/engine.md5mesh", MeshText());
        StartCollisionService(&TestHost().sys, &TestHost().common, &TestHost().fileSystem);
        renderModelManager = StartModelService();
    }

    void TearDown() override {
        animator.FreeData();
        AnimTest::TearDown();
        StopCollisionService();
    }

    // An anim of two frames holding the engine's default pose, the one
    // animated component the root's x.
    static AnimSpec PoseAnim(const zkRenderModel& model) {
        AnimSpec spec;
        for (int j = 0; j < model.NumJoints(); j++) {
            const zkMD5Joint& joint = model.GetJoints()[j];
            const int parent = joint.parent != nullptr ? static_cast<int>(joint.parent - model.GetJoints()) : -1;
            spec.joints.push_back({joint.name.c_str(), parent, j == 0 ? 1 : 0, 0});
            zkJointQuat pose = model.GetDefaultPose()[j];
            if (pose.q.w < 0.0f) {
                pose.q = -pose.q;
            }
            spec.baseFrame.push_back(pose);
        }
        spec.numComponents = 1;
        spec.frames = {{spec.baseFrame[0].t.x}, {spec.baseFrame[0].t.x}};
        return spec;
    }

    zkAnimator animator;
};

TEST_F(EngineMeshAnimTest, TheGamesFrameOfTheEnginesDefaultPosePutsEveryJointWhereTheFileDid) {
    zkRenderModel* mesh = renderModelManager->FindModel("models/engine.md5mesh");
    ASSERT_NE(mesh, nullptr);
    ASSERT_FALSE(mesh->IsDefaultModel()) << TestHost().common.Output();
    ASSERT_EQ(mesh->NumJoints(), NUM_JOINTS);
    AddAnimFile("models/engine_pose.md5anim", PoseAnim(*mesh));
    animDecls.AddModelDef("engine", "{ mesh models/engine.md5mesh anim pose models/engine_pose.md5anim }");
    ASSERT_EQ(animator.SetModel("engine"), mesh);
    EXPECT_EQ(animator.ModelDef()->NumJoints(), NUM_JOINTS);
    EXPECT_EQ(animator.ModelDef()->JointParents()[2], 1);

    animator.PlayAnim(ANIMCHANNEL_ALL, animator.GetAnim("pose"), 0, 0);
    ASSERT_TRUE(animator.CreateFrame(10, true));
    int numJoints = 0;
    zkJointMat* joints = nullptr;
    animator.GetJoints(&numJoints, &joints);
    ASSERT_EQ(numJoints, NUM_JOINTS);
    for (int j = 0; j < NUM_JOINTS; j++) {
        const FileJoint& expected = FILE_JOINTS[j];
        const zkMat3 rotation = FileQuat(expected.rotation).ToMat3();
        for (int r = 0; r < 3; r++) {
            EXPECT_NEAR(joints[j][r][3], expected.position[r], EPSILON) << expected.name << " row " << r;
            for (int c = 0; c < 3; c++) {
                EXPECT_NEAR(joints[j][c][r], rotation[r][c], EPSILON) << expected.name << " R" << r << c;
            }
        }
    }
    for (const std::string& warning : Warnings()) {
        ADD_FAILURE() << warning;
    }
}

}  // namespace
}  // namespace animtest
