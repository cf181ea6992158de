/*
 * Produces the mesh and animation texts of the hand from one four-joint skeleton and three boxes.
 * Each animation runs through HandFrames, which starts every frame from the bind pose and lets a
 * small function change it, and then through Anim, which writes the frames with the shared
 * skeleton and bounds.
 */
#include "data/generator/ControlHandModels.h"

#include <cmath>

#include "data/generator/JointedText.h"

namespace {

constexpr const char* SHADER = "models/demo/control_hand";

// The socket sits low and a little right of the middle; the stick turns about its foot in the socket.
const std::vector<joint_t> HAND_JOINTS = {
    {"origin", -1, {0, 0, 0}},
    {"socket", 0, {20, -4, -16}},
    {"stick", 1, {20, -4, -16}},
    {"grip", 2, {20, -4, -9}},
};

// These are indices into HAND_JOINTS, used by the boxes and the poses, so both lists must keep the
// same order.
enum handJoint_t { J_ORIGIN = 0, J_SOCKET = 1, J_STICK = 2, J_GRIP = 3 };

const std::vector<box_t> HAND_BOXES = {
    // The socket's collar, the stick and the fist closed round its top.
    {J_SOCKET, {16, -8, -18}, {24, 0, -16}},
    {J_STICK, {19.25f, -4.75f, -16}, {20.75f, -3.25f, -9}},
    {J_GRIP, {17.5f, -7, -11}, {22.5f, -1, -6}},
};

// One set of bounds serves all the animations. Its floor follows from the lowest box, at z -18,
// dropped by LOWERED_DROP: -18 - 16 = -34. A deeper drop needs a lower floor.
constexpr point_t HAND_MIN = {10, -14, -34};
constexpr point_t HAND_MAX = {30, 6, 0};
constexpr float LOWERED_DROP = 16.0f;
constexpr int RAISE_FRAMES = 8;
constexpr int PUTAWAY_FRAMES = 6;
constexpr int IDLE_FRAMES = 25;
// A held pose: two equal frames, so every position lasts as long as the others.
constexpr int POSE_FRAMES = 2;
constexpr float IDLE_SWAY = 0.25f;
constexpr float TILT_DEGREES = 20.0f;
constexpr float LEAN_DEGREES = 15.0f;
constexpr float ROW_TRAVEL = 2.0f;

struct step_t {
    const char* name;
    float sign;
};

const step_t ROWS[] = {{"bottom", -1.0f}, {"center", 0.0f}, {"top", 1.0f}};
const step_t COLUMNS[] = {{"backward", -1.0f}, {"center", 0.0f}, {"forward", 1.0f}};
// Model space has y to the left: leaning right turns the stick's top towards -y.
const step_t SIDES[] = {{"right", 1.0f}, {"center", 0.0f}, {"left", -1.0f}};

// Calls `pose` with a time that runs from 0 to 1 with both ends included; 8 frames step by 1/7.
// The count must be at least 2, because the time is divided by count - 1.
template <class Pose>
std::vector<framePose_t> HandFrames(int count, Pose pose) {
    std::vector<framePose_t> frames;
    for (int f = 0; f < count; f++) {
        framePose_t frame = BindPose(HAND_JOINTS);
        pose(frame, static_cast<float>(f) / static_cast<float>(count - 1));
        frames.push_back(frame);
    }
    return frames;
}

std::string Anim(const std::string& what, const std::vector<framePose_t>& frames) {
    return AnimText(what.c_str(), HAND_JOINTS, frames, HAND_MIN, HAND_MAX, {});
}

}  // namespace

std::string MakeControlHandMesh() {
    return MeshText("control hand: the view model", SHADER, HAND_JOINTS, HAND_BOXES);
}

std::string MakeControlHandRaiseAnim() {
    return Anim("control hand: raise", HandFrames(RAISE_FRAMES, [](framePose_t& pose, float t) {
                    // Runs from -16 up to 0, the height at which the idle animation starts.
                    pose[J_ORIGIN][2] = -LOWERED_DROP * (1.0f - t);
                }));
}

std::string MakeControlHandIdleAnim() {
    return Anim("control hand: idle", HandFrames(IDLE_FRAMES, [](framePose_t& pose, float t) {
                    // One whole sine period, so the last frame matches the first and the animation
                    // can loop. Of the 25 frames, frame 6 is the highest and frame 18 the lowest.
                    pose[J_ORIGIN][2] = IDLE_SWAY * std::sin(2.0f * PI * t);
                }));
}

std::string MakeControlHandPutAwayAnim() {
    return Anim("control hand: put away", HandFrames(PUTAWAY_FRAMES, [](framePose_t& pose, float t) {
                    pose[J_ORIGIN][2] = -LOWERED_DROP * t;
                }));
}

std::vector<controlHandAnim_t> MakeControlHandPositionAnims() {
    std::vector<controlHandAnim_t> anims;
    for (const step_t& row : ROWS) {
        for (const step_t& column : COLUMNS) {
            for (const step_t& side : SIDES) {
                const std::string name = std::string(row.name) + "_" + column.name + "_" + side.name;
                // The time is ignored, which makes both frames equal.
                const std::vector<framePose_t> frames = HandFrames(POSE_FRAMES, [&](framePose_t& pose, float) {
                    // Added to the bind height rather than assigned, since the socket does not
                    // rest at 0. For "top_forward_left" the socket rises by 2 and the stick turns
                    // 20 degrees about y and -15 about x.
                    pose[J_SOCKET][2] += ROW_TRAVEL * row.sign;
                    SetTurn(pose[J_STICK], 1, TILT_DEGREES * column.sign);
                    SetTurn(pose[J_STICK], 0, LEAN_DEGREES * side.sign);
                });
                anims.push_back({"control_hand_" + name + ".md5anim", Anim("control hand: " + name, frames)});
            }
        }
    }
    return anims;
}
