#include "data/generator/WalkerModels.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "data/generator/JointedText.h"

namespace {

constexpr const char* SHADER = "textures/demo/metal_trim";

// The demo figure's thirteen joints, with the shins moved forward to bend
// the knees, and each leg's ankle and foot listed right after its shin so a
// "*shin" joint list takes them along.
const std::vector<joint_t> BODY_JOINTS = {
    {"origin", -1, {0, 0, 0}},      {"hips", 0, {0, 0, 36}},        {"waist", 1, {0, 0, 44}},
    {"chest", 2, {0, 0, 52}},       {"head", 3, {0, 0, 62}},        {"l_upperarm", 3, {0, 10, 60}},
    {"l_forearm", 5, {0, 10, 46}},  {"r_upperarm", 3, {0, -10, 60}}, {"r_forearm", 7, {0, -10, 46}},
    {"l_thigh", 1, {0, 4, 34}},     {"l_shin", 9, {2, 4, 19}},      {"l_ankle", 10, {0, 4, 4}},
    {"l_foot", 11, {4, 4, 0}},      {"r_thigh", 1, {0, -4, 34}},    {"r_shin", 13, {2, -4, 19}},
    {"r_ankle", 14, {0, -4, 4}},    {"r_foot", 15, {4, -4, 0}},
};

enum bodyJoint_t {
    J_ORIGIN = 0, J_HIPS = 1, J_WAIST = 2, J_CHEST = 3, J_HEAD = 4, J_L_UPPERARM = 5, J_L_FOREARM = 6,
    J_R_UPPERARM = 7, J_R_FOREARM = 8, J_L_THIGH = 9, J_L_SHIN = 10, J_L_ANKLE = 11, J_R_THIGH = 13,
    J_R_SHIN = 14, J_R_ANKLE = 15
};

// The body has no head box: the head is a model of its own.
const std::vector<box_t> BODY_BOXES = {
    {J_HIPS, {-4, -7, 32}, {4, 7, 43}},        {J_CHEST, {-4, -7, 44}, {4, 7, 60}},
    {J_L_UPPERARM, {-2, 8, 47}, {2, 12, 60}},  {J_L_FOREARM, {-2, 8, 32}, {2, 12, 46}},
    {J_R_UPPERARM, {-2, -12, 47}, {2, -8, 60}}, {J_R_FOREARM, {-2, -12, 32}, {2, -8, 46}},
    {J_L_THIGH, {-2, 2, 20}, {3, 6, 33}},      {J_L_SHIN, {-1, 2, 5}, {3, 6, 19}},
    {J_L_ANKLE, {-2, 2, 0}, {6, 6, 4}},        {J_R_THIGH, {-2, -6, 20}, {3, -2, 33}},
    {J_R_SHIN, {-1, -6, 5}, {3, -2, 19}},      {J_R_ANKLE, {-2, -6, 0}, {6, -2, 4}},
};

const std::vector<joint_t> HEAD_JOINTS = {
    {"neck", -1, {0, 0, 0}},
    {"l_eye", 0, {3.5f, 2, 6}},
    {"r_eye", 0, {3.5f, -2, 6}},
    {"eyelids", 0, {4, 0, 8.5f}},
};

enum headJoint_t { J_NECK = 0, J_L_EYE = 1, J_R_EYE = 2, J_EYELIDS = 3 };

// The lids sit above the eyes; lowered by LID_DROP they cover them.
const std::vector<box_t> HEAD_BOXES = {
    {J_NECK, {-4, -4, 0}, {4, 4, 10}},
    {J_L_EYE, {3.5f, 1, 5}, {4.5f, 3, 7}},
    {J_R_EYE, {3.5f, -3, 5}, {4.5f, -1, 7}},
    {J_EYELIDS, {4, -3.5f, 7.5f}, {5, 3.5f, 9.5f}},
};
constexpr float LID_DROP = 2.5f;

constexpr point_t BODY_MIN = {-12, -14, 0};
constexpr point_t BODY_MAX = {12, 14, 72};
constexpr point_t HEAD_MIN = {-5, -5, 0};
constexpr point_t HEAD_MAX = {6, 5, 11};
constexpr int CYCLE_FRAMES = 25;
constexpr float STRIDE = 48.0f;
constexpr float LEG_SWING_DEGREES = 20.0f;
constexpr float ARM_SWING_DEGREES = 15.0f;
constexpr float BREATH_RISE = 0.5f;
constexpr float NOD_DEGREES = 4.0f;

// The phase of frame f through one cycle, 0 .. 2 pi.
float Phase(int f) { return 2.0f * PI * static_cast<float>(f) / static_cast<float>(CYCLE_FRAMES - 1); }

}  // namespace

std::string MakeWalkerMesh() { return MeshText("walker: the vault's walker body", SHADER, BODY_JOINTS, BODY_BOXES); }

std::string MakeWalkerPoseAnim() {
    return AnimText("walker: pose", BODY_JOINTS, {BindPose(BODY_JOINTS)}, BODY_MIN, BODY_MAX, {});
}

std::string MakeWalkerIdleAnim() {
    std::vector<framePose_t> frames;
    for (int f = 0; f < CYCLE_FRAMES; f++) {
        framePose_t pose = BindPose(BODY_JOINTS);
        pose[J_CHEST][2] += BREATH_RISE * std::sin(Phase(f));
        SetTurn(pose[J_HEAD], 1, NOD_DEGREES * std::sin(Phase(f)));
        frames.push_back(pose);
    }
    return AnimText("walker: idle", BODY_JOINTS, frames, BODY_MIN, BODY_MAX, {});
}

std::string MakeWalkerWalkAnim() {
    std::vector<framePose_t> frames;
    std::vector<float> travel;
    for (int f = 0; f < CYCLE_FRAMES; f++) {
        framePose_t pose = BindPose(BODY_JOINTS);
        const float along = STRIDE * static_cast<float>(f) / static_cast<float>(CYCLE_FRAMES - 1);
        const float swing = std::sin(Phase(f));
        pose[J_ORIGIN][0] = along;
        SetTurn(pose[J_L_THIGH], 1, LEG_SWING_DEGREES * swing);
        SetTurn(pose[J_R_THIGH], 1, -LEG_SWING_DEGREES * swing);
        SetTurn(pose[J_L_UPPERARM], 1, -ARM_SWING_DEGREES * swing);
        SetTurn(pose[J_R_UPPERARM], 1, ARM_SWING_DEGREES * swing);
        frames.push_back(pose);
        travel.push_back(along);
    }
    return AnimText("walker: walk", BODY_JOINTS, frames, BODY_MIN, BODY_MAX, travel);
}

std::string MakeWalkerHeadMesh() { return MeshText("walker: the walker's head", SHADER, HEAD_JOINTS, HEAD_BOXES); }

std::string MakeWalkerHeadIdleAnim() {
    return AnimText("walker head: idle", HEAD_JOINTS, {BindPose(HEAD_JOINTS)}, HEAD_MIN, HEAD_MAX, {});
}

std::string MakeWalkerHeadBlinkAnim() {
    std::vector<framePose_t> frames;
    for (float closed : {0.0f, 0.5f, 1.0f, 0.5f, 0.0f}) {
        framePose_t pose = BindPose(HEAD_JOINTS);
        pose[J_EYELIDS][2] -= LID_DROP * closed;
        frames.push_back(pose);
    }
    return AnimText("walker head: blink", HEAD_JOINTS, frames, HEAD_MIN, HEAD_MAX, {});
}

// ---- the grunt: the walker's body with a head of its own and a gun on the right forearm ----

namespace {

std::vector<joint_t> GruntJoints() {
    std::vector<joint_t> joints = BODY_JOINTS;
    joints.push_back({"muzzle", J_R_FOREARM, {14, -10, 40}});
    return joints;
}

std::vector<box_t> GruntBoxes() {
    std::vector<box_t> boxes = BODY_BOXES;
    boxes.push_back({J_HEAD, {-4, -4, 62}, {4, 4, 72}});
    boxes.push_back({J_R_FOREARM, {-2, -12, 38}, {14, -8, 42}});
    return boxes;
}

// Frames of the grunt posed by `pose` at each of `count` steps from 0 to 1.
template <class Pose>
std::vector<framePose_t> GruntFrames(int count, Pose pose) {
    std::vector<framePose_t> frames;
    const std::vector<joint_t> joints = GruntJoints();
    for (int f = 0; f < count; f++) {
        framePose_t frame = BindPose(joints);
        pose(frame, static_cast<float>(f) / static_cast<float>(count - 1));
        frames.push_back(frame);
    }
    return frames;
}

constexpr int ATTACK_FRAMES = 12;
constexpr int PAIN_FRAMES = 8;
constexpr int DEATH_FRAMES = 16;
constexpr float AIM_RAISE_DEGREES = -20.0f;
constexpr float FLINCH_DEGREES = -12.0f;
constexpr float FALL_DEGREES = 80.0f;
// The bounds of every frame of the fall: the body's length lies along x once it is down.
constexpr point_t FALLEN_MIN = {-40, -14, 0};
constexpr point_t FALLEN_MAX = {40, 14, 72};
constexpr int INSPECT_FRAMES = 3 * FRAME_RATE / 2 + 1;
constexpr float BOW_DEGREES = 30.0f;

}  // namespace

std::string MakeGruntMesh() {
    return MeshText("grunt: the vault's fighting walker", SHADER, GruntJoints(), GruntBoxes());
}

std::string MakeGruntIdleAnim() {
    const auto frames = GruntFrames(CYCLE_FRAMES, [](framePose_t& pose, float t) {
        pose[J_CHEST][2] += BREATH_RISE * std::sin(2.0f * PI * t);
    });
    return AnimText("grunt: idle", GruntJoints(), frames, BODY_MIN, BODY_MAX, {});
}

std::string MakeGruntWalkAnim() {
    std::vector<float> travel;
    const auto frames = GruntFrames(CYCLE_FRAMES, [&travel](framePose_t& pose, float t) {
        const float swing = std::sin(2.0f * PI * t);
        pose[J_ORIGIN][0] = STRIDE * t;
        SetTurn(pose[J_L_THIGH], 1, LEG_SWING_DEGREES * swing);
        SetTurn(pose[J_R_THIGH], 1, -LEG_SWING_DEGREES * swing);
        travel.push_back(STRIDE * t);
    });
    return AnimText("grunt: walk", GruntJoints(), frames, BODY_MIN, BODY_MAX, travel);
}

// The gun arm comes up, holds while the shot leaves the muzzle, and drops again.
std::string MakeGruntAttackAnim() {
    const auto frames = GruntFrames(ATTACK_FRAMES, [](framePose_t& pose, float t) {
        SetTurn(pose[J_R_UPPERARM], 1, AIM_RAISE_DEGREES * std::sin(PI * t));
    });
    return AnimText("grunt: attack", GruntJoints(), frames, BODY_MIN, BODY_MAX, {});
}

// The chest and head jerk back and recover.
std::string MakeGruntPainAnim() {
    const auto frames = GruntFrames(PAIN_FRAMES, [](framePose_t& pose, float t) {
        SetTurn(pose[J_CHEST], 1, FLINCH_DEGREES * std::sin(PI * t));
    });
    return AnimText("grunt: pain", GruntJoints(), frames, BODY_MIN, BODY_MAX, {});
}

// How far under the hips the lowest corner of the grunt's boxes is once the hips have turned by `degrees` about y,
// the whole body turning with them (a negative turn takes the head forward and down, the feet back).
float LowestCornerUnderHips(float degrees) {
    const float hips = BODY_JOINTS[J_HIPS].place.z;
    const float s = std::sin(degrees * PI / 180.0f);
    const float c = std::cos(degrees * PI / 180.0f);
    float lowest = 0.0f;
    for (const box_t& box : GruntBoxes()) {
        for (const float x : {box.min.x, box.max.x}) {
            for (const float z : {box.min.z, box.max.z}) {
                lowest = std::min(lowest, x * s + (z - hips) * c);
            }
        }
    }
    return -lowest;
}

// The body falls forward onto its face until it lies nearly flat, and stays: the hips turn and come down together, so
// that its lowest corner stays on the floor all the way down (turned about the hips alone, it lay at their height).
std::string MakeGruntDeathAnim() {
    const auto frames = GruntFrames(DEATH_FRAMES, [](framePose_t& pose, float t) {
        const float degrees = -FALL_DEGREES * t;
        SetTurn(pose[J_HIPS], 1, degrees);
        pose[J_HIPS][2] = LowestCornerUnderHips(degrees);
    });
    return AnimText("grunt: death", GruntJoints(), frames, FALLEN_MIN, FALLEN_MAX, {});
}

// The chest bows forward to look closely at what is in front, holds there a while and straightens again.
std::string MakeGruntInspectAnim() {
    const auto frames = GruntFrames(INSPECT_FRAMES, [](framePose_t& pose, float t) {
        SetTurn(pose[J_CHEST], 1, BOW_DEGREES * std::sin(PI * t));
    });
    return AnimText("grunt: inspect", GruntJoints(), frames, BODY_MIN, BODY_MAX, {});
}
