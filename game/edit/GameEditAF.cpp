// The edit interface's articulated-figure services: a test figure hung in
// front of the local player, reloading and reverting figures, and a mesh
// posed from the "body " keys a figure writes into spawn arguments.
//
// The posing buffers are sized by the figure's bodies and the mesh's joints,
// both read from files; they live on the heap rather than the stack so that a
// large skeleton cannot overflow it.

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "baselib/math/Angles.h"
#include "baselib/math/JointTransform.h"
#include "framework/DeclManager.h"
#include "framework/decl/types/DeclAF.h"
#include "game/actors/AF.h"
#include "game/actors/AFEntity.h"
#include "game/EngineAccess.h"
#include "game/GameLocal.h"
#include "game/anim/Anim.h"
#include "game/anim/DeclModelDef.h"
#include "game/edit/GameEdit.h"
#include "game/specific/player/Player.h"
#include "renderer/RenderWorldRecords.h"
#include "renderer/model/RenderModel.h"

namespace {

constexpr float TEST_ENTITY_DISTANCE = 80.0f;
const char* const ORIGIN_JOINT = "origin";

// A body's jointMod is stored as a plain number and compared with these values in PoseJoints, so
// the two numberings must agree. The value -1 marks a joint that no body drives.
enum poseJointMode_t : int {
    POSE_JOINT_UNCHANGED = -1,
    POSE_JOINT_ORIENTATION = 0,
    POSE_JOINT_POSITION = 1,
    POSE_JOINT_BOTH = 2,
};

// Joint matrices keep the rotation transposed against the row-vector convention.
zkMat3 JointRotation(const zkJointMat& joint) {
    return zkMat3(joint[0][0], joint[1][0], joint[2][0], joint[0][1], joint[1][1], joint[2][1], joint[0][2],
                  joint[1][2], joint[2][2]);
}

zkVec3 JointTranslation(const zkJointMat& joint) { return zkVec3(joint[0][3], joint[1][3], joint[2][3]); }

// Undoes JointRotation and JointTranslation: row c of the rotation fills column c of the matrix,
// and the translation fills the fourth column. Reading the joint back gives the same rotation and
// translation.
void SetJoint(zkJointMat& joint, const zkMat3& rotation, const zkVec3& translation) {
    for (int r = 0; r < 3; r++) {
        for (int c = 0; c < 3; c++) {
            joint[r][c] = rotation[c][r];
        }
        joint[r][3] = translation[r];
    }
}

// The first joint of the model whose name matches in any letter case; -1 for none.
int FindJointNoCase(const zkRenderModel* model, int numJoints, const char* name) {
    for (int j = 0; j < numJoints; j++) {
        if (zkStr::CompareNoCase(RenderModelJointName(model, j), name) == 0) {
            return j;
        }
    }
    return -1;
}

// Callback handed to ResolveJointVectors, which is why the model arrives as void*. The frame must
// belong to that same model, since the joint's index in the model is used to read it. For an
// unknown name, origin and axis are left untouched.
bool JointTransformNoCase(void* model, const zkJointMat* frame, const char* jointName, zkVec3& origin, zkMat3& axis) {
    const auto* renderModel = static_cast<const zkRenderModel*>(model);
    const int joint = FindJointNoCase(renderModel, RenderModelNumJoints(renderModel), jointName);
    if (joint < 0) {
        return false;
    }
    origin = JointTranslation(frame[joint]);
    axis = JointRotation(frame[joint]);
    return true;
}

// The axis of a declared body: a bone points its third row from the first corner to the second.
zkMat3 DeclaredBodyAxis(const zkDeclAFBody& body) {
    if (body.modelType != AF_MODEL_BONE) {
        return body.angles.ToMat3();
    }
    zkMat3 axis;
    // Uses the resolved values of the two corners, so ResolveJointVectors must have run before
    // this.
    axis[2] = body.shapeVec2.value - body.shapeVec1.value;
    axis[2].Normalize();
    const float planar = axis[2].x * axis[2].x + axis[2].y * axis[2].y;
    // The first row is the horizontal direction at right angles to the bone. For a bone along x,
    // the third row is (1, 0, 0), the first (0, 1, 0) and the second (0, 0, 1). A vertical bone
    // has no horizontal part, and dividing by its zero length would fail, so x is used; a bone
    // pointing straight up then gives the identity.
    if (planar > 0.0f) {
        const float inverse = 1.0f / std::sqrt(planar);
        axis[0].Set(-axis[2].y * inverse, axis[2].x * inverse, 0.0f);
    } else {
        axis[0].Set(1.0f, 0.0f, 0.0f);
    }
    axis[1] = -(axis[0].Cross(axis[2]));
    return axis;
}

// The key without the prefix at its start, and without the same text at its end.
zkStr BodyNameOfKey(const char* key) {
    // The key must start with the prefix, which holds for the keys found by MatchPrefix. For
    // example "body head" gives "head".
    zkStr name = key + std::strlen(zkAF::BODY_POSE_PREFIX);
    const int prefixLength = static_cast<int>(std::strlen(zkAF::BODY_POSE_PREFIX));
    if (name.Length() >= prefixLength &&
        zkStr::Compare(name.c_str() + name.Length() - prefixLength, zkAF::BODY_POSE_PREFIX) == 0) {
        name = name.Left(name.Length() - prefixLength);
    }
    return name;
}

int FindDeclaredBodyNoCase(const zkDeclAF& decl, const char* name) {
    for (int i = 0; i < decl.bodies.Num(); i++) {
        if (zkStr::CompareNoCase(decl.bodies[i]->name.c_str(), name) == 0) {
            return i;
        }
    }
    return -1;
}

bool IsOriginJoint(const zkDeclAFBody& body) { return zkStr::CompareNoCase(body.jointName.c_str(), ORIGIN_JOINT) == 0; }

// Every spawned figure entity built from the named figure reloads it.
void ReloadFiguresNamed(const char* figureName, bool putToRest) {
    for (zkEntity* ent = gameLocal.spawnedList.Next(); ent != nullptr; ent = ent->spawnedNode.Next()) {
        if (!ent->IsType(zkAFEntity_Base::Type)) {
            continue;
        }
        auto* figure = static_cast<zkAFEntity_Base*>(ent);
        if (zkStr::CompareNoCase(figure->GetAF()->GetName(), figureName) != 0) {
            continue;
        }
        figure->LoadAF();
        // Only a refresh asks for this; reverting figures leaves the reloaded physics as LoadAF
        // set it up.
        if (putToRest) {
            figure->GetAF()->GetPhysics()->PutToRest();
        }
    }
}

// The declared bodies' rest poses and where the "body " keys put them.
struct bodyPoses_t {
    // The four lists run in parallel, indexed by the body's place in decl.bodies.
    std::vector<zkVec3> origin;
    std::vector<zkMat3> axis;
    std::vector<zkVec3> newOrigin;
    std::vector<zkMat3> newAxis;
};

bodyPoses_t DeclaredBodyPoses(const zkDeclAF& decl) {
    bodyPoses_t poses;
    for (int i = 0; i < decl.bodies.Num(); i++) {
        const zkDeclAFBody& body = *decl.bodies[i];
        poses.origin.push_back(body.origin.value);
        poses.axis.push_back(DeclaredBodyAxis(body));
    }
    // The new poses start as copies of the rest poses, so a body without a key adds no turn of its
    // own.
    poses.newOrigin = poses.origin;
    poses.newAxis = poses.axis;
    return poses;
}

// A key on the origin body moves and turns the whole mesh; any other moves its body.
void ApplyBodyKeys(const zkDict& args, const zkDeclAF& decl, bodyPoses_t& poses, zkVec3& meshOrigin,
                   zkMat3& meshAxis, bool& poseIsSet) {
    // Passing the last pair back makes MatchPrefix go on behind it; without it the loop would find
    // the first key forever.
    for (const zkDictPair* pair = args.MatchPrefix(zkAF::BODY_POSE_PREFIX); pair != nullptr;
         pair = args.MatchPrefix(zkAF::BODY_POSE_PREFIX, pair)) {
        const int i = FindDeclaredBodyNoCase(decl, BodyNameOfKey(pair->GetKey()).c_str());
        // A key that names no declared body is ignored.
        if (i < 0) {
            continue;
        }
        // A value with fewer numbers leaves the missing ones at zero.
        zkVec3 origin = vec3Zero;
        zkAngles angles(0.0f, 0.0f, 0.0f);
        // The order is position, then pitch, yaw and roll: "0 0 64 0 90 0" puts the body at (0, 0,
        // 64) with a yaw of 90.
        std::sscanf(pair->GetValue(), "%f %f %f %f %f %f", &origin.x, &origin.y, &origin.z, &angles.pitch,
                    &angles.yaw, &angles.roll);
        const size_t body = static_cast<size_t>(i);
        if (IsOriginJoint(*decl.bodies[i])) {
            // Finds the mesh transform that carries the body from its rest pose to the pose in the
            // key. A point p of the mesh goes to p * meshAxis + meshOrigin. With an unturned body
            // at rest at (0, 0, 40) and the key "100 0 40 0 0 0", meshAxis is the identity and
            // meshOrigin is (100, 0, 0).
            meshAxis = poses.axis[body].Transpose() * angles.ToMat3();
            meshOrigin = origin - poses.origin[body] * meshAxis;
            // Set only for a key on the origin body; keys on other bodies leave it false.
            poseIsSet = true;
        } else {
            poses.newOrigin[body] = origin;
            poses.newAxis[body] = angles.ToMat3();
        }
    }
}

struct jointMods_t {
    std::vector<int> mode;
    std::vector<zkVec3> origin;
    std::vector<zkMat3> axis;
};

// Turns body poses into joint overrides in the mesh's own space. It needs the final meshAxis, so
// ApplyBodyKeys must have gone through all keys first.
jointMods_t JointModsOfBodies(const zkDeclAF& decl, const bodyPoses_t& poses, const zkRenderModel* model,
                              const std::vector<zkJointMat>& pose, const zkMat3& meshAxis) {
    const int numJoints = static_cast<int>(pose.size());
    jointMods_t mods{std::vector<int>(pose.size(), POSE_JOINT_UNCHANGED), std::vector<zkVec3>(pose.size(), vec3Zero),
                     std::vector<zkMat3>(pose.size(), zkMat3(vec3Zero, vec3Zero, vec3Zero))};
    for (int i = 0; i < decl.bodies.Num(); i++) {
        const zkDeclAFBody& body = *decl.bodies[i];
        // The turn and move of such a body are already in meshAxis and meshOrigin; driving its
        // joint as well would apply them twice.
        if (IsOriginJoint(body)) {
            continue;
        }
        const int joint = FindJointNoCase(model, numJoints, body.jointName.c_str());
        if (joint < 0) {
            continue;
        }
        const size_t j = static_cast<size_t>(joint);
        const size_t b = static_cast<size_t>(i);
        const zkMat3 jointAxis = JointRotation(pose[j]);
        // If two bodies name the same joint, the later one in the declaration replaces the
        // earlier.
        mods.mode[j] = body.jointMod;
        // The first part is the joint's rotation relative to its body at rest, and the second is
        // the body's new rotation with the mesh's turn taken out. Their product keeps the joint
        // fixed to its body. If the body has not turned and meshAxis is the identity, the body's
        // axes cancel and the joint's own rotation comes out.
        mods.axis[j] = (poses.axis[b] * jointAxis.Transpose()).Transpose() * (poses.newAxis[b] * meshAxis.Transpose());
        mods.origin[j] = JointTranslation(pose[j]);
    }
    return mods;
}

// Parents come before their children, so each joint builds on its parent's final transform.
void PoseJoints(const zkRenderModel* model, const std::vector<zkJointMat>& pose, const jointMods_t& mods,
                zkJointMat* frame) {
    // Joint 0 is skipped and keeps the transform already in frame.
    for (size_t j = 1; j < pose.size(); j++) {
        const int parentIndex = RenderModelJointParent(model, static_cast<int>(j));
        // Without a parent that comes earlier, there is no finished transform to build on, so the
        // joint keeps its animated one.
        if (parentIndex < 0 || static_cast<size_t>(parentIndex) >= j) {
            continue;
        }
        const size_t p = static_cast<size_t>(parentIndex);
        const zkMat3 parentPose = JointRotation(pose[p]);
        // The offset from the parent is measured in pose, the untouched copy, and then applied to
        // the parent's transform in frame, which may have changed. Take an unturned parent at (0,
        // 0, 10) and a child at (0, 0, 15): the local offset is (0, 0, 5). If the parent's z axis
        // is turned to point along x, the child lands 5 units along x from the parent.
        const zkMat3 localRotation = JointRotation(pose[j]) * parentPose.Transpose();
        const zkVec3 localTranslation = (JointTranslation(pose[j]) - JointTranslation(pose[p])) * parentPose.Transpose();
        const zkMat3 parentRotation = JointRotation(frame[p]);
        const zkVec3 parentTranslation = JointTranslation(frame[p]);
        zkMat3 rotation = localRotation * parentRotation;
        zkVec3 translation = parentTranslation + localTranslation * parentRotation;
        // Overrides are in mesh space and replace the inherited value rather than adding to it. A
        // joint with only its orientation driven still takes its position from its parent.
        switch (mods.mode[j]) {
            case POSE_JOINT_ORIENTATION:
                rotation = mods.axis[j];
                break;
            case POSE_JOINT_POSITION:
                translation = mods.origin[j];
                break;
            case POSE_JOINT_BOTH:
                rotation = mods.axis[j];
                translation = mods.origin[j];
                break;
            default:
                break;
        }
        SetJoint(frame[j], rotation, translation);
    }
}

}  // namespace

bool zkGameEditLocal::AFSpawnTestEntity(const char* figureName) {
    zkPlayer* player = gameLocal.GetLocalPlayer();
    if (player == nullptr || !gameLocal.CheatsOk(false)) {
        return false;
    }
    const auto* figure = static_cast<const zkDeclAF*>(declManager->FindType(DECL_AF, figureName, true));
    if (figure == nullptr) {
        return false;
    }
    const float yaw = player->viewAngles.yaw;
    // Only the yaw is used, so looking up or down doesn't change the distance. At yaw 90 the
    // entity appears 80 units along y, and its "angle" of 270 turns it to face the player.
    const zkVec3 forward = zkAngles(0.0f, yaw, 0.0f).ToForward();
    const zkVec3 origin = player->GetPhysics()->GetOrigin() + forward * TEST_ENTITY_DISTANCE + zkVec3(0.0f, 0.0f, 1.0f);

    zkDict args;
    args.Set("angle", FormatTemp("%f", yaw + 180.0f));
    args.Set("origin", origin.ToString(2));
    args.Set("spawnclass", "wqAFEntity");
    // A figure that declares no model is tried with its own name as the model name.
    args.Set("model", figure->model.Length() > 0 ? figure->model.c_str() : figureName);
    if (figure->skin.Length() > 0) {
        args.Set("skin", figure->skin.c_str());
    }
    args.Set("articulatedFigure", figureName);
    args.Set("nodrop", "1");
    zkEntity* ent = gameLocal.SpawnObject("ragdoll_base", &args);
    if (ent == nullptr) {
        return false;
    }
    ent->BecomeActive(THINK_GENERAL);
    // The spawned entity's type is checked before the cast, because keepRunningPhysics is reached
    // through zkAFEntity_Generic.
    if (ent->IsType(zkAFEntity_Generic::Type)) {
        static_cast<zkAFEntity_Generic*>(ent)->keepRunningPhysics = true;
    }
    ent->entityFlags.forcePhysicsUpdate = true;
    player->dragEntity.SetSelected(ent);
    return true;
}

void zkGameEditLocal::AFRefreshEntities(const char* fileName) {
    zkStr name = fileName;
    name.RemoveExtension();
    ReloadFiguresNamed(name.c_str(), true);
}

void zkGameEditLocal::AFRevertModified() {
    const int count = declManager->GetNumDecls(DECL_AF);
    for (int i = 0; i < count; i++) {
        const auto* figure = static_cast<const zkDeclAF*>(declManager->DeclByIndex(DECL_AF, i, false));
        if (figure == nullptr || !figure->modified) {
            continue;
        }
        // The name is copied first, so the steps after Invalidate don't depend on the
        // declaration's own text. The lookup comes before the entities reload, so that they don't
        // load a figure still marked invalid.
        const zkStr name = figure->GetName();
        const_cast<zkDeclAF*>(figure)->Invalidate();
        declManager->FindType(DECL_AF, name.c_str(), true);
        ReloadFiguresNamed(name.c_str(), false);
    }
}

zkRenderModel* zkGameEditLocal::AFCreatePosedModel(const zkDict& args, zkVec3& meshOrigin, zkMat3& meshAxis,
                                                   bool& poseIsSet) {
    // The outputs get neutral values before the first exit, so a caller that receives null still
    // has a defined position and axis.
    poseIsSet = false;
    meshOrigin = vec3Zero;
    meshAxis = mat3Identity;

    const char* classname = args.GetString("classname");
    const zkDict* entityDef = gameLocal.FindEntityDefDict(classname, false);
    if (entityDef == nullptr) {
        // The code below dereferences entityDef, so it relies on Error not returning.
        gameLocal.Error("Unknown classname '%s'", classname);
    }
    const char* figureName = args.GetString("articulatedFigure", "");
    // A value in args wins and the entity definition fills in when it is empty; the model name
    // below follows the same rule.
    if (figureName[0] == '\0') {
        figureName = entityDef->GetString("articulatedFigure", "");
    }
    const auto* figure = static_cast<const zkDeclAF*>(declManager->FindType(DECL_AF, figureName, true));
    if (figure == nullptr) {
        return nullptr;
    }
    const char* modelName = args.GetString("model", "");
    if (modelName[0] == '\0') {
        modelName = entityDef->GetString("model", "");
    }
    const auto* modelDef = static_cast<const zkDeclModelDef*>(declManager->FindType(DECL_MODELDEF, modelName, false));
    if (modelDef == nullptr) {
        return nullptr;
    }
    zkRenderModel* model = modelDef->ModelHandle();
    if (model == nullptr || RenderModelIsDefault(model)) {
        return nullptr;
    }
    const zkAnim* poseAnim = modelDef->GetAnim(modelDef->GetAnimByName(zkAF::POSE_ANIM));
    if (poseAnim == nullptr || poseAnim->MD5Anim(0) == nullptr) {
        return nullptr;
    }
    const int numJoints = RenderModelNumJoints(model);
    // At least one element is allocated, so data() points to real storage even for a model without
    // joints.
    std::vector<zkJointMat> frame(static_cast<size_t>(numJoints > 0 ? numJoints : 1));
    renderEntity_t entity{};
    entity.bounds.Clear();
    entity.skinOverride = modelDef->GetDefaultSkin();
    entity.numJoints = numJoints;
    // The entity refers to the vector's storage and sees what PoseJoints writes there. The vector
    // must not be resized from here on and must live until the mesh has been built.
    entity.joints = frame.data();
    ANIM_CreateAnimFrame(model, poseAnim->MD5Anim(0), numJoints, frame.data(), zkAF::POSE_FRAME_TIME,
                         modelDef->GetVisualOffset(), false);
    // The corners and origins in the declaration may depend on joints, so they are resolved
    // against the animated frame before DeclaredBodyPoses reads them.
    const_cast<zkDeclAF*>(figure)->ResolveJointVectors(JointTransformNoCase, frame.data(), model);

    bodyPoses_t poses = DeclaredBodyPoses(*figure);
    ApplyBodyKeys(args, *figure, poses, meshOrigin, meshAxis, poseIsSet);
    // PoseJoints overwrites frame while it still needs the animated transforms, so they are copied
    // first.
    const std::vector<zkJointMat> pose(frame.begin(), frame.begin() + numJoints);
    const jointMods_t mods = JointModsOfBodies(*figure, poses, model, pose, meshAxis);
    PoseJoints(model, pose, mods, frame.data());
    return model->InstantiateDynamicModel(&entity, nullptr, nullptr);
}
