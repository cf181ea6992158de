/*
 * Fits a walking model's legs to the floor by overriding its waist, hip, knee and ankle joints.
 * Init measures the legs once in a reference pose. Evaluate, at most once per game frame, reads
 * the unmodified animation, traces the floor below the feet, shifts ankles and waist, and solves
 * each leg as two bones before handing the new joints to the animator. Heights from the previous
 * evaluation smooth the movement; after a reset one evaluation only records them. Save and Restore
 * must keep the same field order.
 */
#include "game/anim/WalkIK.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "baselib/geometry/TraceModel.h"
#include "baselib/geometry/Winding.h"
#include "framework/TraceResult.h"
#include "game/movers/Door.h"
#include "game/EngineAccess.h"
#include "game/entity/Entity.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/anim/Anim.h"
#include "game/anim/Animator.h"
#include "game/anim/DeclModelDef.h"
#include "game/edit/GameEdit.h"
#include "game/gamesys/SaveGame.h"
#include "game/physics/clip/ClipModel.h"
#include "game/physics/Physics.h"

namespace {

// Starting value for the searches for a lowest or highest height; real heights must stay well
// inside it.
constexpr float NO_HEIGHT = 1e30f;
constexpr int POSE_FRAME_TIME = 1;
// Marks a leg without forced direction and is compared exactly, so an ik_force_dir of "-1 -1 -1"
// counts as none. MeasureLegs also uses it as a placeholder origin in its debug print.
const zkVec3 NO_FORCED_DIR(-1.0f, -1.0f, -1.0f);

// A joint matrix holds its axes in columns and the translation in the fourth. The columns become
// rows here because this code multiplies row vectors from the left, as in local * modelAxis.
zkMat3 JointRotation(const zkJointMat& joint) {
    return zkMat3(joint[0][0], joint[1][0], joint[2][0], joint[0][1], joint[1][1], joint[2][1], joint[0][2],
                  joint[1][2], joint[2][2]);
}

zkVec3 JointTranslation(const zkJointMat& joint) { return zkVec3(joint[0][3], joint[1][3], joint[2][3]); }

// Degrees brought into (-180, 180].
float AngleDifference180(float degrees) {
    // fmod keeps the sign of its operand, so negative results are lifted first: -350 becomes 10,
    // and 350 becomes -10.
    float angle = std::fmod(degrees, 360.0f);
    if (angle < 0.0f) {
        angle += 360.0f;
    }
    return angle > 180.0f ? angle - 360.0f : angle;
}

// From model space to the world. Evaluate undoes it by subtracting the origin and multiplying by
// the transposed axis.
zkVec3 WorldPoint(const zkVec3& modelOrigin, const zkVec3& local, const zkMat3& modelAxis) {
    return modelOrigin + local * modelAxis;
}

void DebugLine(const zkVec4& colour, const zkVec3& start, const zkVec3& end) {
    if (gameRenderWorld != nullptr) {
        RenderWorldDebugLine(gameRenderWorld, colour, start, end, 0, false);
    }
}

// The foot model's trace polygon where a floor trace ended.
void DebugFootPolygon(const zkClipModel& footModel, const traceResult_t& trace) {
    const zkTraceModel* trm = footModel.GetTraceModel();
    if (gameRenderWorld == nullptr || trm == nullptr) {
        return;
    }
    zkFixedWinding winding;
    // The winding has a fixed size, so a polygon with more vertices is drawn cut off rather than
    // written past its end.
    for (int i = 0; i < trm->numVerts && i < MAX_POINTS_ON_WINDING; i++) {
        winding.p[winding.numPoints++] = zkVec5(trm->verts[i], zkVec2(0.0f, 0.0f));
    }
    RenderWorldDebugWinding(gameRenderWorld, DEBUG_RED, winding, trace.endpos, trace.endAxis, 0, false);
}

}  // namespace

// ---- zkIK ----

zkStr zkIK::OriginText() const { return self->GetPhysics()->GetOrigin().ToString(0); }

// Binds the entity, its animator and the reference pose, and warns about what is missing. It does
// not set initialized; zkIK_Walk::Init does that once the legs are measured. After a failure self
// may already be set, so self alone does not tell that the IK is usable.
bool zkIK::Init(zkEntity* ent, const char* animName, const zkVec3& offset) {
    if (ent == nullptr) {
        return false;
    }
    self = ent;
    animator = ent->GetAnimator();
    if (animator == nullptr || animator->ModelDef() == nullptr) {
        gameLocal.Warning("zkIK::Init: IK for entity '%s' at (%s) has no model set.", self->GetName(),
                          OriginText().c_str());
        return false;
    }
    if (animator->ModelDef()->ModelHandle() == nullptr) {
        gameLocal.Warning("zkIK::Init: IK for entity '%s' at (%s) uses default model.", self->GetName(),
                          OriginText().c_str());
        return false;
    }
    if (animator->ModelHandle() == nullptr) {
        gameLocal.Warning("zkIK::Init: IK for entity '%s' at (%s) has no model set.", self->GetName(),
                          OriginText().c_str());
        return false;
    }
    poseAnim = animator->GetAnim(animName);
    if (poseAnim == 0) {
        gameLocal.Warning("zkIK::Init: IK for entity '%s' at (%s) has no modified animation.", self->GetName(),
                          OriginText().c_str());
        return false;
    }
    modelOffset = offset;
    return true;
}

// Evaluate tests initialized but does not read ik_enable itself.
bool zkIK::IsReady() const { return initialized && ik_enable.GetBool(); }

// Builds a bone's axis: the first row runs along the bone, the second is the part of dir across
// it, the third is perpendicular to both. The cross product's order makes the axis left-handed.
// That cancels out because measuring and solving both use this function, so the order must not
// change on one side only. The ends must differ and dir must not run along the bone. Returns the
// bone's length.
float zkIK::BoneAxis(const zkVec3& start, const zkVec3& end, const zkVec3& dir, zkMat3& axis) {
    axis[0] = end - start;
    const float length = axis[0].Normalize();
    axis[1] = dir - axis[0] * (dir * axis[0]);
    axis[1].Normalize();
    axis[2] = axis[1].Cross(axis[0]);
    return length;
}

// Finds the middle joint of two bones of fixed length, bent towards dir. x is how far along the
// line between the ends the joint lies, y how far off it. Two bones of 5 with ends 6 apart give x
// = (36 + 25 - 25) / 12 = 3 and y = sqrt(25 - 9) = 4. When the bones cannot span the distance, the
// joint is put halfway and the result is false.
bool zkIK::SolveTwoBoneChain(const zkVec3& startPos, const zkVec3& endPos, const zkVec3& dir, float len0,
                             float len1, zkVec3& jointPos) {
    const zkVec3 vec0 = endPos - startPos;
    const float length = vec0.Length();
    // Coinciding ends give no direction to solve along (and would divide by zero).
    if (length > len0 + len1 || length < std::fabs(len0 - len1) || length <= 0.0f) {
        jointPos = startPos + 0.5f * vec0;
        return false;
    }
    const zkVec3 along = vec0 * (1.0f / length);
    zkVec3 bend = dir - along * (dir * along);
    bend.Normalize();
    const float x = (length * length + len0 * len0 - len1 * len1) / (2.0f * length);
    // Without the range test above, x could exceed len0 and the root would be taken of a negative
    // number.
    const float y = std::sqrt(len0 * len0 - x * x);
    jointPos = startPos + x * along + y * bend;
    return true;
}

void zkIK::Save(zkSaveGame* savefile) const {
    savefile->WriteBool(initialized);
    savefile->WriteBool(jointModsActive);
    savefile->WriteObject(self);
    const zkAnim* anim = animator != nullptr ? animator->GetAnimPtr(poseAnim) : nullptr;
    // The pose is saved by name and looked up again on load; the animator is not saved, as it is
    // reached through self.
    savefile->WriteString(anim != nullptr ? anim->Name() : "");
    savefile->WriteVec3(modelOffset);
    savefile->WriteVec3(lastUpNormal);
}

void zkIK::Restore(zkRestoreGame* savefile) {
    zkStr animName;
    savefile->ReadBool(initialized);
    savefile->ReadBool(jointModsActive);
    savefile->ReadObject(self);
    savefile->ReadString(animName);
    savefile->ReadVec3(modelOffset);
    // Needs self and the name, and reads nothing from the save itself, so its place between two
    // fields does not shift the record.
    RestorePoseAnim(animName);
    savefile->ReadVec3(lastUpNormal);
}

// Problems only warn here. poseAnim then stays 0, and the caller goes on reading the rest of the
// record.
void zkIK::RestorePoseAnim(const zkStr& animName) {
    animator = self != nullptr ? self->GetAnimator() : nullptr;
    poseAnim = 0;
    if (self == nullptr) {
        return;
    }
    if (animator == nullptr || animator->ModelDef() == nullptr) {
        gameLocal.Warning("zkIK::Restore: IK for entity '%s' at (%s) has no model set.", self->GetName(),
                          OriginText().c_str());
        return;
    }
    // Looking the pose up by name draws on the game's random numbers; the
    // restored game must go on with the sequence it was saved with.
    const unsigned int savedRandom = gameLocal.random;
    poseAnim = animator->GetAnim(animName.c_str());
    gameLocal.random = savedRandom;
    if (poseAnim == 0) {
        gameLocal.Warning("zkIK::Restore: IK for entity '%s' at (%s) has no modified animation.", self->GetName(),
                          OriginText().c_str());
    }
}

// ---- zkIK_Walk: set-up ----

zkIK_Walk::zkIK_Walk() {
    // Every slot gets a value, not just those of existing legs, because Save writes all MAX_LEGS
    // of them. -1 means no joint; 0 is a valid joint number.
    for (int i = 0; i < MAX_LEGS; i++) {
        footJoints[i] = ankleJoints[i] = kneeJoints[i] = hipJoints[i] = dirJoints[i] = -1;
        hipBendDir[i] = kneeBendDir[i] = vec3Zero;
        thighLength[i] = shinLength[i] = 0.0f;
        thighToHip[i] = shinToKnee[i] = mat3Identity;
        prevAnkleHeights[i] = 0.0f;
    }
}

zkIK_Walk::~zkIK_Walk() { FreeFootModel(); }

// The foot model is owned here. Clearing the pointer lets the destructor, CreateFootModel and
// Restore all call this without deleting twice.
void zkIK_Walk::FreeFootModel() {
    delete footModel;
    footModel = nullptr;
}

bool zkIK_Walk::Init(zkEntity* ent, const char* animName, const zkVec3& offset) {
    if (ent == nullptr) {
        return false;
    }
    const int wanted = ent->spawnArgs.GetInt("ik_numLegs", "0");
    // Clamped because the count bounds loops over arrays of MAX_LEGS: -3 becomes 0, anything too
    // large becomes MAX_LEGS.
    numLegs = wanted < 0 ? 0 : (wanted > MAX_LEGS ? MAX_LEGS : wanted);
    if (numLegs == 0) {
        // An entity without legs to solve is no failure. initialized is not set, so Evaluate does
        // nothing for it.
        return true;
    }
    // Must come first: reading the joints uses the self and animator set by it.
    if (!zkIK::Init(ent, animName, offset)) {
        return false;
    }
    zkVec3 dirs[MAX_LEGS];
    enabledLegs = 0;
    for (int i = 0; i < numLegs; i++) {
        ReadLegJoints(i, dirs);
    }
    const char* waistName = self->spawnArgs.GetString("ik_waist");
    waistJoint = animator->GetJointHandle(waistName);
    // MeasureLegs, Evaluate and ClearJoints use the joint numbers unchecked, so a missing joint is
    // an error and not a warning.
    if (waistJoint == -1) {
        gameLocal.Error("zkIK_Walk::Init: invalid waist joint '%s'\n", waistName);
    }
    MeasureLegs(dirs);
    ReadSettings();
    CreateFootModel();
    // Set last, after the bone lengths, settings and foot model that Evaluate depends on are in
    // place.
    initialized = true;
    return true;
}

// The leg's joints and its bend direction before the pose's rotation:
// the forced direction, or NO_FORCED_DIR to take it from the pose.
void zkIK_Walk::ReadLegJoints(int leg, zkVec3 dirs[MAX_LEGS]) {
    const zkDict& args = self->spawnArgs;
    struct {
        const char* key;
        const char* message;
        int* joints;
    } const chain[] = {
        {"ik_foot%d", "zkIK_Walk::Init: invalid foot joint '%s'", footJoints},
        {"ik_ankle%d", "zkIK_Walk::Init: invalid ankle joint '%s'", ankleJoints},
        {"ik_knee%d", "zkIK_Walk::Init: invalid knee joint '%s'\n", kneeJoints},
        {"ik_hip%d", "zkIK_Walk::Init: invalid hip joint '%s'\n", hipJoints},
    };
    for (const auto& link : chain) {
        // Spawn keys count legs from 1, so leg 0 reads "ik_foot1", "ik_ankle1" and so on.
        const char* jointName = args.GetString(FormatTemp(link.key, leg + 1));
        link.joints[leg] = animator->GetJointHandle(jointName);
        if (link.joints[leg] == -1) {
            gameLocal.Error(link.message, jointName);
        }
    }
    const char* forceKey = FormatTemp("ik_force_dir%d", leg + 1);
    if (args.FindKey(forceKey) != nullptr) {
        dirJoints[leg] = -1;
        args.GetVector(forceKey, "0 0 0", dirs[leg]);
    } else {
        // Unlike the chain joints this one is optional: a -1 raises no error, and MeasureLegs
        // falls back to a fixed direction.
        dirJoints[leg] = animator->GetJointHandle(args.GetString(FormatTemp("ik_dir%d", leg + 1)));
        dirs[leg] = NO_FORCED_DIR;
    }
    // One bit per leg: leg 0 sets 1, leg 1 sets 2, so two enabled legs give 3.
    enabledLegs |= 1 << leg;
}

// Poses the model in the reference anim and keeps what stays constant as the leg moves: the bone
// lengths, the bend directions in each joint's own space, and the rotation from each bone's axis
// to its joint's axis. Joints must have been read and poseAnim found.
void zkIK_Walk::MeasureLegs(const zkVec3 dirs[MAX_LEGS]) {
    const zkRenderModel* model = animator->ModelHandle();
    const zkAnim* anim = animator->GetAnimPtr(poseAnim);
    const int numJoints = animator->NumJoints();
    std::vector<zkJointMat> pose(static_cast<size_t>(numJoints));
    gameEditLocal.ANIM_CreateAnimFrame(model, anim->MD5Anim(0), numJoints, pose.data(), POSE_FRAME_TIME,
                                       animator->ModelDef()->GetVisualOffset() + modelOffset,
                                       animator->GetOptionFlag());
    for (int i = 0; i < numLegs; i++) {
        const zkVec3 ankle = JointTranslation(pose[ankleJoints[i]]);
        const zkVec3 knee = JointTranslation(pose[kneeJoints[i]]);
        const zkVec3 hip = JointTranslation(pose[hipJoints[i]]);
        const zkMat3 kneeAxis = JointRotation(pose[kneeJoints[i]]);
        const zkMat3 hipAxis = JointRotation(pose[hipJoints[i]]);
        prevAnkleHeights[i] = 0.0f;

        zkVec3 rotationAngles = vec3Zero;
        self->spawnArgs.GetVector(FormatTemp("ik_dir_rotation%d", i + 1), "0 0 0", rotationAngles);
        const zkMat3 rotation = zkAngles(rotationAngles.x, rotationAngles.y, rotationAngles.z).ToMat3();
        const zkVec3 dirOrigin = dirJoints[i] != -1 ? JointTranslation(pose[dirJoints[i]]) : NO_FORCED_DIR;
        zkVec3 dir;
        // A forced direction comes first, then the line from the knee to the direction joint in
        // the pose, then the model's x axis. The extra rotation below applies to whichever was
        // chosen.
        if (dirs[i] != NO_FORCED_DIR) {
            dir = dirs[i];
        } else if (dirJoints[i] != -1) {
            dir = dirOrigin - knee;
        } else {
            dir = zkVec3(1.0f, 0.0f, 0.0f);
        }
        dir = dir * rotation;
        if (ik_debug.GetBool()) {
            gameLocal.Printf("IK for entity '%s' joint %i:  dir(%f, %f, %f), dirOrigin(%f, %f, %f), "
                             "kneeOrigin(%f, %f, %f)\n",
                             self->GetName(), i + 1, dir.x, dir.y, dir.z, dirOrigin.x, dirOrigin.y, dirOrigin.z,
                             knee.x, knee.y, knee.z);
        }
        // Multiplying by the transposed joint axis stores the direction relative to the joint.
        // SolveLegs multiplies by the animated axis, so the bend turns with the joint; in the
        // reference pose the two cancel and dir comes back.
        hipBendDir[i] = dir * hipAxis.Transpose();
        kneeBendDir[i] = dir * kneeAxis.Transpose();
        zkMat3 boneAxis;
        thighLength[i] = BoneAxis(hip, knee, dir, boneAxis);
        // Chosen so that thighToHip * boneAxis gives hipAxis in the reference pose. SolveLegs puts
        // the solved bone's axis in its place and gets the matching hip axis; the shin works the
        // same way for the knee.
        thighToHip[i] = hipAxis * boneAxis.Transpose();
        shinLength[i] = BoneAxis(knee, ankle, dir, boneAxis);
        shinToKnee[i] = kneeAxis * boneAxis.Transpose();
    }
}

void zkIK_Walk::ReadSettings() {
    const zkDict& args = self->spawnArgs;
    smoothing = args.GetFloat("ik_smoothing", "0.75");
    waistSmoothing = args.GetFloat("ik_waistSmoothing", "0.75");
    footShift = args.GetFloat("ik_footShift", "0");
    waistShift = args.GetFloat("ik_waistShift", "0");
    minWaistFloorDist = args.GetFloat("ik_minWaistFloorDist", "0");
    minWaistAnkleDist = args.GetFloat("ik_minWaistAnkleDist", "0");
    footUpTrace = args.GetFloat("ik_footUpTrace", "32");
    footDownTrace = args.GetFloat("ik_footDownTrace", "32");
    tiltWaist = args.GetInt("ik_tiltWaist", "0") != 0;
    usePivot = args.GetInt("ik_usePivot", "0") != 0;
}

void zkIK_Walk::CreateFootModel() {
    FreeFootModel();
    // Half the edge length: the default of 4 gives corners at plus and minus 2, a flat 4 by 4
    // square.
    const float size = self->spawnArgs.GetFloat("ik_footSize", "4") * 0.5f;
    // With a size of zero or less footModel stays null. The floor traces pass that null on to the
    // clip code, and the debug drawing skips it.
    if (size <= 0.0f) {
        return;
    }
    const zkVec3 corners[4] = {zkVec3(size, size, 0.0f), zkVec3(-size, size, 0.0f), zkVec3(-size, -size, 0.0f),
                               zkVec3(size, -size, 0.0f)};
    zkTraceModel trm;
    trm.SetupPolygon(corners, 4);
    footModel = new zkClipModel(trm);
}

void zkIK_Walk::EnableAll() {
    // Sets the lowest numLegs bits: 2 legs give (1 << 2) - 1 = 3.
    enabledLegs = (1 << numLegs) - 1;
    // Heights from before the switch may be far from the current ones, so the next evaluation
    // records new ones instead of smoothing from them.
    prevHeightsValid = false;
}

void zkIK_Walk::DisableAll() {
    // With no leg enabled Evaluate returns at its start. Modifications already handed to the
    // animator stay on until ClearJoints is called.
    enabledLegs = 0;
    prevHeightsValid = false;
}

// ---- zkIK_Walk: evaluation ----

// The model's placement this frame and the joints of its unmodified frame.
struct zkIK_Walk::frame_t {
    zkVec3 up;
    zkVec3 modelOrigin;
    zkMat3 modelAxis;
    float modelHeight;
    int now;
    zkAnimator* animator;

    zkVec3 JointPos(int joint) const {
        // Preset because the result of GetJointTransform is not checked.
        zkVec3 origin = vec3Zero;
        zkMat3 axis = mat3Identity;
        animator->GetJointTransform(joint, now, origin, axis);
        return origin;
    }
    void Joint(int joint, zkVec3& origin, zkMat3& axis) const {
        animator->GetJointTransform(joint, now, origin, axis);
    }
};

// Where the model stands this frame: heights go along up (against gravity),
// the model sits at the physics origin moved by the model offset.
zkIK_Walk::frame_t zkIK_Walk::CurrentFrame() const {
    frame_t frame;
    frame.up = -self->GetPhysics()->GetGravityNormal();
    frame.modelOrigin = self->GetPhysics()->GetOrigin();
    frame.modelAxis = self->GetRenderEntity()->axis;
    // Taken before the model offset is added, so floor shifts are measured from the physics
    // origin. With gravity pointing down and an origin at height 64 this is 64.
    frame.modelHeight = frame.modelOrigin * frame.up;
    frame.modelOrigin += modelOffset * frame.modelAxis;
    frame.now = gameLocal.time;
    frame.animator = animator;
    return frame;
}

int zkIK_Walk::LowestFoot(const zkVec3 footPos[MAX_LEGS], const zkVec3& up) const {
    int lowest = 0;
    float lowestHeight = NO_HEIGHT;
    for (int i = 0; i < numLegs; i++) {
        const float height = footPos[i] * up;
        // The strict comparison gives a tie to the leg with the lower number, so two level feet do
        // not alternate as pivot.
        if (height < lowestHeight) {
            lowestHeight = height;
            lowest = i;
        }
    }
    return lowest;
}

// Holds the floor sample point of the lowest foot still while the model turns on the spot. The
// point is taken anew when another foot becomes lowest or the yaw has moved past PIVOT_YAW_LIMIT.
// Only the position used for the floor trace is replaced; the ankle still comes from the
// animation.
void zkIK_Walk::UpdatePivot(zkVec3 footPos[MAX_LEGS], int lowest, const zkMat3& modelAxis) {
    const float yaw = modelAxis[0].ToYaw();
    // The wrap matters here: turning from 175 to -175 is a change of 10 degrees, not 350.
    if (lowest != pivotFoot || std::fabs(AngleDifference180(yaw - pivotYaw)) > PIVOT_YAW_LIMIT) {
        pivotFoot = lowest;
        pivotYaw = yaw;
        pivotPos = footPos[lowest];
    }
    footPos[pivotFoot] = pivotPos;
}

float zkIK_Walk::FloorHeight(const zkVec3& footPos, const zkVec3& up) {
    traceResult_t trace;
    // Starts above the foot so that a step or slope higher than the animated foot is met as well.
    // With the default distances a foot at height 10 is traced from 42 down to -22.
    gameLocal.clip.Translation(trace, footPos + up * footUpTrace, footPos - up * footDownTrace, footModel,
                               mat3Identity, FOOT_TRACE_MASK, self);
    if (ik_debug.GetBool() && footModel != nullptr) {
        DebugFootPolygon(*footModel, trace);
    }
    return trace.endpos * up;
}

// PlaceAnkles skips its smoothing on a moving plat, since the ankles would otherwise lag behind
// the ride.
bool zkIK_Walk::StandsOnPlat() const {
    const zkPhysics* physics = self->GetPhysics();
    for (int i = 0; i < physics->GetNumContacts(); i++) {
        const zkEntity* ent = gameLocal.entities[physics->GetContact(i).entityNum];
        // The slot of a contact's entity can be empty, so it is tested before its type is asked.
        if (ent != nullptr && ent->IsType(zkPlat::Type)) {
            return true;
        }
    }
    return false;
}

void zkIK_Walk::RaiseWaistAboveFloor(const zkVec3& waistPos, const zkVec3& up, const zkMat3& modelAxis) {
    // Only a waist that is being lowered can be brought too near the floor by the offset, so the
    // trace is skipped otherwise.
    if (minWaistFloorDist > 0.0f && waistOffset * up < 0.0f) {
        traceResult_t trace;
        gameLocal.clip.Translation(trace, waistPos, waistPos + waistOffset - up * minWaistFloorDist, footModel,
                                   modelAxis, FOOT_TRACE_MASK, self);
        const float dist = (waistPos + waistOffset - trace.endpos) * up;
        // If the floor stops the trace 12 below the shifted waist and 20 are wanted, the offset is
        // raised by 8. A floor above the shifted waist makes dist negative and the correction
        // larger.
        if (dist < minWaistFloorDist) {
            waistOffset += (minWaistFloorDist - dist) * up;
        }
    }
}

// The ankles moved to the floor below each foot (each shifted along up and
// smoothed against its previous height); the lowest shift before smoothing
// and the highest ankle afterwards guide the waist.
void zkIK_Walk::PlaceAnkles(const frame_t& frame, const float floorHeights[MAX_LEGS], bool onGround, bool onPlat,
                            legs_t& legs) {
    const zkVec3& up = frame.up;
    legs.smallestShift = NO_HEIGHT;
    legs.largestAnkleHeight = -NO_HEIGHT;
    for (int i = 0; i < numLegs; i++) {
        const bool planted = onGround && (enabledLegs & (1 << i)) != 0;
        // The shift is how far the floor lies above or below the model's own height: floor at 72
        // and model at 64 give +8. Adding it to the animated ankle keeps the lift of the step. A
        // disabled leg, or one in the air, aims at its unshifted position.
        float shift = planted ? floorHeights[i] - frame.modelHeight + footShift : 0.0f;
        legs.smallestShift = std::min(legs.smallestShift, shift);
        zkVec3 ankle;
        // The animated ankle axis is kept in model space; Evaluate writes it back as an override
        // so that the foot keeps its orientation when hip and knee turn.
        frame.Joint(ankleJoints[i], ankle, legs.ankleAxes[i]);
        ankle = WorldPoint(frame.modelOrigin, ankle, frame.modelAxis);
        const float height = ankle * up;
        if (prevHeightsValid && !onPlat) {
            // Takes back a share of the change since last time. With a previous height of 10, a
            // wanted height of 20 and smoothing 0.75, the shift loses 7.5 and the ankle ends at
            // 12.5. A value of 0 follows at once, 1 would never move.
            shift -= (height + shift - prevAnkleHeights[i]) * smoothing;
        }
        legs.largestAnkleHeight = std::max(legs.largestAnkleHeight, height + shift);
        // The smoothed height is stored, so the next evaluation continues from where the ankle was
        // placed.
        prevAnkleHeights[i] = height + shift;
        legs.targets[i] = ankle + shift * up;
    }
}

// The waist lowered with the lowest foot, kept off the floor and above the
// ankles as the settings ask, and smoothed against its previous height.
void zkIK_Walk::PlaceWaist(const frame_t& frame, const legs_t& legs, const zkVec3& waistPos) {
    const zkVec3& up = frame.up;
    // Following the lowest shift lets the leg with the furthest to go reach its floor; the other
    // legs bend more.
    waistOffset = (legs.smallestShift + waistShift) * up;
    RaiseWaistAboveFloor(waistPos, up, frame.modelAxis);
    if (minWaistAnkleDist > 0.0f) {
        const float dist = std::fabs((waistPos + waistOffset) * up - legs.largestAnkleHeight);
        // With a minimum of 30 and a waist 25 above the highest ankle, the waist is raised by 5.
        if (dist < minWaistAnkleDist) {
            waistOffset += (minWaistAnkleDist - dist) * up;
        }
    }
    // Smoothing comes after the minimum distances, so the waist may take several evaluations to
    // reach them.
    if (prevHeightsValid) {
        waistOffset -= ((waistPos + waistOffset) * up - prevWaistHeight) * waistSmoothing * up;
    }
    prevWaistHeight = (waistPos + waistOffset) * up;
}

void zkIK_Walk::Evaluate() {
    // Skips repeated calls within one game frame, which would apply the smoothing twice.
    if (self == nullptr || !initialized || !gameLocal.isNewClientFrame || enabledLegs == 0 ||
        lastEvalFrame == gameLocal.frameNumber) {
        return;
    }
    lastEvalFrame = gameLocal.frameNumber;
    const frame_t frame = CurrentFrame();

    // The joints are read as the animation alone poses them.
    heldMod_t held[MAX_HELD_MODS];
    // The old modifications are copied before ClearJoints takes them off, because an evaluation
    // that only records heights has to put them back.
    const int numHeld = jointModsActive ? HoldJointMods(held) : 0;
    ClearJoints();
    // Must follow ClearJoints; otherwise the joints would be read with last frame's corrections in
    // them and the shifts would add up.
    animator->CreateFrame(frame.now, false);

    zkVec3 footPos[MAX_LEGS];
    for (int i = 0; i < numLegs; i++) {
        footPos[i] = WorldPoint(frame.modelOrigin, frame.JointPos(footJoints[i]), frame.modelAxis);
    }
    if (usePivot) {
        UpdatePivot(footPos, LowestFoot(footPos, frame.up), frame.modelAxis);
    }
    float floorHeights[MAX_LEGS] = {};
    for (int i = 0; i < numLegs; i++) {
        // A disabled leg keeps 0 here, which PlaceAnkles does not use.
        if ((enabledLegs & (1 << i)) != 0) {
            floorHeights[i] = FloorHeight(footPos[i], frame.up);
        }
    }
    // Heights are measured along up, so those taken with another gravity direction cannot be
    // compared.
    if (frame.up != lastUpNormal) {
        prevHeightsValid = false;
    }
    legs_t legs;
    PlaceAnkles(frame, floorHeights, self->GetPhysics()->HasGroundContacts(), StandsOnPlat(), legs);
    zkVec3 waist;
    zkMat3 waistAxis;
    frame.Joint(waistJoint, waist, waistAxis);
    const zkVec3 waistPos = WorldPoint(frame.modelOrigin, waist, frame.modelAxis);
    PlaceWaist(frame, legs, waistPos);
    lastUpNormal = frame.up;
    if (!prevHeightsValid) {
        // The first evaluation after a reset only records the heights.
        prevHeightsValid = true;
        // Putting the previous modifications back keeps the legs from jumping to the bare
        // animation for this one frame.
        RestoreJointMods(held, numHeld);
        return;
    }

    // Every joint is read before the first modification goes on: a
    // modification makes the animator build its frame anew, with it.
    zkMat3 hipAxes[MAX_LEGS];
    zkMat3 kneeAxes[MAX_LEGS];
    SolveLegs(frame, legs.targets, hipAxes, kneeAxes);
    animator->SetJointAxis(waistJoint, JMOD_WORLD_OVERRIDE, waistAxis);
    // The shifted waist goes back from the world into model space, the inverse of WorldPoint. Its
    // axis is set to the animated one and so does not change.
    animator->SetJointPos(waistJoint, JMOD_WORLD_OVERRIDE,
                          (waistPos + waistOffset - frame.modelOrigin) * frame.modelAxis.Transpose());
    // Includes disabled legs: the waist has moved, and without a solution of their own their feet
    // would move with it.
    for (int i = 0; i < numLegs; i++) {
        animator->SetJointAxis(hipJoints[i], JMOD_WORLD_OVERRIDE, hipAxes[i]);
        animator->SetJointAxis(kneeJoints[i], JMOD_WORLD_OVERRIDE, kneeAxes[i]);
        animator->SetJointAxis(ankleJoints[i], JMOD_WORLD_OVERRIDE, legs.ankleAxes[i]);
    }
    jointModsActive = true;
}

// Works in world space and returns hip and knee axes in model space. Each leg runs from the hip,
// moved along with the waist, to the ankle target, which already has its own shift and must not
// get the waist's as well.
void zkIK_Walk::SolveLegs(const frame_t& frame, const zkVec3 targets[MAX_LEGS], zkMat3 hipAxes[MAX_LEGS],
                          zkMat3 kneeAxes[MAX_LEGS]) const {
    const zkMat3 toModel = frame.modelAxis.Transpose();
    for (int i = 0; i < numLegs; i++) {
        zkVec3 hip;
        zkMat3 hipAxis;
        frame.Joint(hipJoints[i], hip, hipAxis);
        hip = frame.modelOrigin + waistOffset + hip * frame.modelAxis;
        const zkVec3 hipDir = hipBendDir[i] * hipAxis * frame.modelAxis;
        zkVec3 knee;
        zkMat3 kneeAxis;
        frame.Joint(kneeJoints[i], knee, kneeAxis);
        const zkVec3 kneeDir = kneeBendDir[i] * kneeAxis * frame.modelAxis;

        // The result is not needed: for a target out of reach the knee lies on the line to it, so
        // both bones point at the target and the leg is stretched out straight.
        SolveTwoBoneChain(hip, targets[i], kneeDir, thighLength[i], shinLength[i], knee);
        if (ik_debug.GetBool()) {
            DebugLine(DEBUG_CYAN, hip, knee);
            DebugLine(DEBUG_RED, knee, targets[i]);
            DebugLine(DEBUG_YELLOW, knee, knee + hipDir);
            DebugLine(DEBUG_GREEN, knee, knee + kneeDir);
        }
        zkMat3 boneAxis;
        BoneAxis(hip, knee, hipDir, boneAxis);
        // toModel takes the solved bone axis out of the world, then thighToHip turns it into the
        // axis of the hip joint itself.
        hipAxes[i] = thighToHip[i] * (boneAxis * toModel);
        BoneAxis(knee, targets[i], kneeDir, boneAxis);
        kneeAxes[i] = shinToKnee[i] * (boneAxis * toModel);
    }
}

// Names the joints that Evaluate modifies and ClearJoints resets; the three must agree. Foot
// joints are only read, so they are not among them.
bool zkIK_Walk::IsIKJoint(int joint) const {
    if (joint == waistJoint) {
        return true;
    }
    for (int i = 0; i < numLegs; i++) {
        if (joint == hipJoints[i] || joint == kneeJoints[i] || joint == ankleJoints[i]) {
            return true;
        }
    }
    return false;
}

int zkIK_Walk::HoldJointMods(heldMod_t held[MAX_HELD_MODS]) const {
    int count = 0;
    const zkList<jointMod_t*>& mods = animator->JointMods();
    for (int i = 0; i < mods.Num() && count < MAX_HELD_MODS; i++) {
        if (IsIKJoint(mods[i]->jointnum)) {
            // Copied by value, because the animator's own records need not survive ClearJoints.
            held[count++] = *mods[i];
        }
    }
    return count;
}

void zkIK_Walk::RestoreJointMods(const heldMod_t held[MAX_HELD_MODS], int count) {
    for (int i = 0; i < count; i++) {
        animator->SetJointAxis(held[i].jointnum, held[i].transform_axis, held[i].mat);
        animator->SetJointPos(held[i].jointnum, held[i].transform_pos, held[i].pos);
    }
    // Keeps the flag true to what the animator holds; if it stayed false after modifications were
    // put back, the next ClearJoints would skip them.
    jointModsActive = count > 0;
}

void zkIK_Walk::ClearJoints() {
    if (!initialized || !jointModsActive) {
        return;
    }
    animator->SetJointAxis(waistJoint, JMOD_NONE, mat3Identity);
    animator->SetJointPos(waistJoint, JMOD_NONE, vec3Zero);
    for (int i = 0; i < numLegs; i++) {
        // The legs only ever get axis modifications from Evaluate, so only the waist has a
        // position to reset.
        animator->SetJointAxis(hipJoints[i], JMOD_NONE, mat3Identity);
        animator->SetJointAxis(kneeJoints[i], JMOD_NONE, mat3Identity);
        animator->SetJointAxis(ankleJoints[i], JMOD_NONE, mat3Identity);
    }
    jointModsActive = false;
}

// ---- zkIK_Walk: save record ----

void zkIK_Walk::Save(zkSaveGame* savefile) const {
    zkIK::Save(savefile);
    savefile->WriteClipModel(footModel);
    savefile->WriteInt(numLegs);
    savefile->WriteInt(enabledLegs);
    for (const int* joints : {footJoints, ankleJoints, kneeJoints, hipJoints, dirJoints}) {
        for (int i = 0; i < MAX_LEGS; i++) {
            savefile->WriteInt(joints[i]);
        }
    }
    savefile->WriteInt(waistJoint);
    for (const zkVec3* dirs : {hipBendDir, kneeBendDir}) {
        for (int i = 0; i < MAX_LEGS; i++) {
            savefile->WriteVec3(dirs[i]);
        }
    }
    for (const float* lengths : {thighLength, shinLength}) {
        for (int i = 0; i < MAX_LEGS; i++) {
            savefile->WriteFloat(lengths[i]);
        }
    }
    for (const zkMat3* axes : {thighToHip, shinToKnee}) {
        for (int i = 0; i < MAX_LEGS; i++) {
            savefile->WriteMat3(axes[i]);
        }
    }
    for (float value : {smoothing, waistSmoothing, footShift, waistShift, minWaistFloorDist, minWaistAnkleDist,
                        footUpTrace, footDownTrace}) {
        savefile->WriteFloat(value);
    }
    savefile->WriteBool(tiltWaist);
    savefile->WriteBool(usePivot);
    savefile->WriteInt(pivotFoot);
    savefile->WriteFloat(pivotYaw);
    savefile->WriteVec3(pivotPos);
    savefile->WriteBool(prevHeightsValid);
    savefile->WriteFloat(prevWaistHeight);
    for (int i = 0; i < MAX_LEGS; i++) {
        savefile->WriteFloat(prevAnkleHeights[i]);
    }
    savefile->WriteVec3(waistOffset);
}

namespace {

// A joint read from a save: -1 or a joint of the animator's model.
void ReadJoint(zkRestoreGame* savefile, const zkAnimator* animator, int& joint) {
    savefile->ReadInt(joint);
    // Without an animator the count is 0, so only -1 passes.
    const int numJoints = animator != nullptr ? animator->NumJoints() : 0;
    if (joint < -1 || joint >= numJoints) {
        savefile->Error("zkIK_Walk::Restore: joint %d out of range", joint);
    }
}

}  // namespace

void zkIK_Walk::Restore(zkRestoreGame* savefile) {
    // Comes first because it finds the animator whose joint count ReadJoint checks against.
    zkIK::Restore(savefile);
    // ReadClipModel overwrites the pointer, so a foot model already held has to be freed before.
    FreeFootModel();
    savefile->ReadClipModel(footModel);
    savefile->ReadInt(numLegs);
    // Checked as soon as it is read: the count bounds loops over the arrays of MAX_LEGS and the
    // pivot check below.
    if (numLegs < 0 || numLegs > MAX_LEGS) {
        savefile->Error("zkIK_Walk::Restore: %d legs", numLegs);
    }
    savefile->ReadInt(enabledLegs);
    for (int* joints : {footJoints, ankleJoints, kneeJoints, hipJoints, dirJoints}) {
        for (int i = 0; i < MAX_LEGS; i++) {
            ReadJoint(savefile, animator, joints[i]);
        }
    }
    ReadJoint(savefile, animator, waistJoint);
    for (zkVec3* dirs : {hipBendDir, kneeBendDir}) {
        for (int i = 0; i < MAX_LEGS; i++) {
            savefile->ReadVec3(dirs[i]);
        }
    }
    for (float* lengths : {thighLength, shinLength}) {
        for (int i = 0; i < MAX_LEGS; i++) {
            savefile->ReadFloat(lengths[i]);
        }
    }
    for (zkMat3* axes : {thighToHip, shinToKnee}) {
        for (int i = 0; i < MAX_LEGS; i++) {
            savefile->ReadMat3(axes[i]);
        }
    }
    for (float* value : {&smoothing, &waistSmoothing, &footShift, &waistShift, &minWaistFloorDist,
                         &minWaistAnkleDist, &footUpTrace, &footDownTrace}) {
        savefile->ReadFloat(*value);
    }
    savefile->ReadBool(tiltWaist);
    savefile->ReadBool(usePivot);
    savefile->ReadInt(pivotFoot);
    // -1 means that no pivot has been chosen yet. Any other value must name an existing leg, as it
    // stands for an index into the feet.
    if (pivotFoot < -1 || pivotFoot >= numLegs) {
        savefile->Error("zkIK_Walk::Restore: pivot foot %d of %d legs", pivotFoot, numLegs);
    }
    savefile->ReadFloat(pivotYaw);
    savefile->ReadVec3(pivotPos);
    savefile->ReadBool(prevHeightsValid);
    savefile->ReadFloat(prevWaistHeight);
    for (int i = 0; i < MAX_LEGS; i++) {
        savefile->ReadFloat(prevAnkleHeights[i]);
    }
    savefile->ReadVec3(waistOffset);
    // A frame number left from before the load could equal the restored one and make Evaluate skip
    // that frame.
    lastEvalFrame = 0;
    RefuseMissingJoints(savefile);
}

// An initialised IK evaluates every leg it has: each needs its joints and the waist.
void zkIK_Walk::RefuseMissingJoints(zkRestoreGame* savefile) const {
    if (!initialized || numLegs == 0) {
        return;
    }
    bool missing = animator == nullptr || waistJoint < 0;
    for (int i = 0; i < numLegs; i++) {
        // dirJoints are left out: they are optional and only MeasureLegs uses them.
        missing = missing || footJoints[i] < 0 || ankleJoints[i] < 0 || kneeJoints[i] < 0 || hipJoints[i] < 0;
    }
    if (missing) {
        savefile->Error("zkIK_Walk::Restore: a leg without its joints");
    }
}
