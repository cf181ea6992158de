/*
 * Builds the text of a pod spawner's mesh and its three animations from one joint table and one
 * set of boxes. Each animation samples a small pose function at evenly spaced times, and the
 * frames become text with the same joints and bounds. Parents and boxes name joints by index, so
 * the table's order matters.
 */
#include "data/generator/PodSpawnerModels.h"

#include <cmath>
#include <vector>

#include "data/generator/JointedText.h"

namespace {

constexpr const char* SHADER = "textures/demo/plaster";
constexpr float STALK_HEIGHT = 96.0f;

const std::vector<joint_t> POD_JOINTS = {
    {"origin", -1, {0, 0, 0}},
    {"stalk", 0, {0, 0, 0}},
    {"arm", 1, {0, 0, STALK_HEIGHT}},
    {"PodPosition", 2, {POD_REACH, 0, POD_HEIGHT}},
};

// Indices into POD_JOINTS; reordering that table means renumbering these.
enum podJoint_t { J_STALK = 1, J_ARM = 2, J_POD = 3 };

// The stalk, the arm along its top and the cap the pod grows from.
const std::vector<box_t> POD_BOXES = {
    {J_STALK, {-6, -6, 0}, {6, 6, STALK_HEIGHT}},
    {J_ARM, {-4, -4, STALK_HEIGHT - 4}, {POD_REACH + 6, 4, STALK_HEIGHT + 4}},
    {J_ARM, {POD_REACH - 6, -6, POD_HEIGHT + 20}, {POD_REACH + 6, 6, STALK_HEIGHT - 4}},
};

constexpr point_t POD_MIN = {-8, -8, 0};
constexpr point_t POD_MAX = {POD_REACH + 8, 8, STALK_HEIGHT + 8};

constexpr int IDLE_FRAMES = 25;
// The extra frame closes the last interval, so the motion spans the full three seconds.
constexpr int SPAWN_FRAMES = 3 * FRAME_RATE + 1;
constexpr int PAIN_FRAMES = FRAME_RATE / 2 + 1;
constexpr float IDLE_SWAY = 0.5f;
constexpr float FLINCH_DEGREES = 12.0f;

template <class Pose>
std::vector<framePose_t> PodFrames(int count, Pose pose) {
    std::vector<framePose_t> frames;
    for (int f = 0; f < count; f++) {
        // Starting each frame from the bind pose keeps the offsets from adding up.
        framePose_t frame = BindPose(POD_JOINTS);
        // The time reaches both 0 and 1, so count must be at least 2.
        pose(frame, static_cast<float>(f) / static_cast<float>(count - 1));
        frames.push_back(frame);
    }
    return frames;
}

std::string Anim(const char* what, const std::vector<framePose_t>& frames) {
    return AnimText(what, POD_JOINTS, frames, POD_MIN, POD_MAX, {});
}

}  // namespace

std::string MakePodSpawnerMesh() { return MeshText("pod spawner", SHADER, POD_JOINTS, POD_BOXES); }

std::string MakePodSpawnerIdleAnim() {
    return Anim("pod spawner: idle", PodFrames(IDLE_FRAMES, [](framePose_t& pose, float t) {
                    pose[J_ARM][2] += IDLE_SWAY * std::sin(2.0f * PI * t);
                }));
}

std::string MakePodSpawnerSpawnAnim() {
    return Anim("pod spawner: spawn", PodFrames(SPAWN_FRAMES, [](framePose_t& pose, float t) {
                    // Smoothstep brings the offset from 16 through 8 at half time to 0.
                    pose[J_POD][2] += POD_GROW_RISE * (1.0f - t * t * (3.0f - 2.0f * t));
                }));
}

std::string MakePodSpawnerPainAnim() {
    return Anim("pod spawner: pain", PodFrames(PAIN_FRAMES, [](framePose_t& pose, float t) {
                    // Half a sine wave: no turn at either end, 12 degrees in the middle.
                    SetTurn(pose[J_STALK], 1, FLINCH_DEGREES * std::sin(PI * t));
                }));
}
