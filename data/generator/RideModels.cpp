#include "data/generator/RideModels.h"

#include <vector>

#include "data/generator/JointedText.h"

namespace {

constexpr const char* SHADER = "textures/demo/metal_trim";

// The wheels sit far apart and the chassis low between them, so that the front wheels' drive cannot tip the
// cart back onto its tail.
constexpr float WHEEL_RADIUS = 10.0f;
constexpr float WHEEL_AHEAD = 32.0f;
constexpr float WHEEL_SIDE = 20.0f;

const std::vector<joint_t> CART_JOINTS = {
    {"origin", -1, {0, 0, 0}},
    {"body", 0, {0, 0, 16}},
    {"eyes", 1, {-8, 0, 22}},
    {"steeringWheel", 1, {12, 0, 30}},
    {"wheel_fl", 1, {WHEEL_AHEAD, WHEEL_SIDE, WHEEL_RADIUS}},
    {"wheel_fr", 1, {WHEEL_AHEAD, -WHEEL_SIDE, WHEEL_RADIUS}},
    {"wheel_rl", 1, {-WHEEL_AHEAD, WHEEL_SIDE, WHEEL_RADIUS}},
    {"wheel_rr", 1, {-WHEEL_AHEAD, -WHEEL_SIDE, WHEEL_RADIUS}},
};

enum cartJoint_t { J_BODY = 1, J_STEERING_WHEEL = 3, J_WHEEL_FL = 4, J_WHEEL_FR = 5, J_WHEEL_RL = 6, J_WHEEL_RR = 7 };

// A wheel drawn as a thin box around its joint, touching the floor.
box_t Wheel(int joint) {
    const point_t& at = CART_JOINTS[static_cast<size_t>(joint)].place;
    return {joint, {at.x - WHEEL_RADIUS, at.y - 3, 0}, {at.x + WHEEL_RADIUS, at.y + 3, 2 * WHEEL_RADIUS}};
}

// The chassis between the wheels, the seat's back, the steering column and its wheel, and the four wheels.
const std::vector<box_t> CART_BOXES = {
    {J_BODY, {-40, -16, 12}, {40, 16, 22}},
    {J_BODY, {-16, -10, 22}, {-12, 10, 34}},
    {J_STEERING_WHEEL, {11, -1, 22}, {13, 1, 30}},
    {J_STEERING_WHEEL, {10, -5, 30}, {14, 5, 32}},
    Wheel(J_WHEEL_FL),
    Wheel(J_WHEEL_FR),
    Wheel(J_WHEEL_RL),
    Wheel(J_WHEEL_RR),
};

constexpr point_t CART_MIN = {-44, -24, 0};
constexpr point_t CART_MAX = {44, 24, 34};

constexpr float SEAT_HEIGHT = 28.0f;
constexpr int RIDE_FRAMES = 3 * FRAME_RATE + 1;

const std::vector<joint_t> RAIL_JOINTS = {
    {"origin", -1, {0, 0, 0}},
    {"carriage", 0, {0, 0, SEAT_HEIGHT}},
};

enum railJoint_t { J_RAIL = 0, J_CARRIAGE = 1 };

// The rail and its posts stay put; the seat, with a handle to hold on to, rides on top of the rail.
const std::vector<box_t> RAIL_BOXES = {
    {J_RAIL, {-16, -2, 18}, {RAIL_RIDE_LENGTH + 16, 2, 22}},
    {J_RAIL, {-2, -2, 0}, {2, 2, 18}},
    {J_RAIL, {RAIL_RIDE_LENGTH - 2, -2, 0}, {RAIL_RIDE_LENGTH + 2, 2, 18}},
    {J_CARRIAGE, {-14, -14, 22}, {14, 14, SEAT_HEIGHT}},
    {J_CARRIAGE, {10, -2, SEAT_HEIGHT}, {14, 2, 60}},
};

constexpr point_t RAIL_MIN = {-16, -14, 0};
constexpr point_t RAIL_MAX = {RAIL_RIDE_LENGTH + 16, 14, 60};

}  // namespace

std::string MakeCartMesh() { return MeshText("cart", SHADER, CART_JOINTS, CART_BOXES); }

std::string MakeCartPoseAnim() {
    return AnimText("cart: pose", CART_JOINTS, {BindPose(CART_JOINTS)}, CART_MIN, CART_MAX, {});
}

std::string MakeRailRideMesh() { return MeshText("rail ride", SHADER, RAIL_JOINTS, RAIL_BOXES); }

std::string MakeRailRidePoseAnim() {
    return AnimText("rail ride: pose", RAIL_JOINTS, {BindPose(RAIL_JOINTS)}, RAIL_MIN, RAIL_MAX, {});
}

std::string MakeRailRideRunAnim() {
    std::vector<framePose_t> frames;
    for (int f = 0; f < RIDE_FRAMES; f++) {
        const float t = static_cast<float>(f) / static_cast<float>(RIDE_FRAMES - 1);
        framePose_t pose = BindPose(RAIL_JOINTS);
        pose[J_CARRIAGE][0] = RAIL_RIDE_LENGTH * t * t * (3.0f - 2.0f * t);
        frames.push_back(pose);
    }
    return AnimText("rail ride: run", RAIL_JOINTS, frames, RAIL_MIN, RAIL_MAX, {});
}
