#include "data/generator/WeaponModels.h"

#include <cmath>
#include <vector>

#include "data/generator/JointedText.h"

namespace {

// Its own material: the metal trim with a faint glow, so the gun stays in sight where no light reaches the player.
constexpr const char* SHADER = "models/demo/boltgun";

// The gun sits low on the right of the view, its barrel pointing in towards the middle.
const std::vector<joint_t> GUN_JOINTS = {
    {"origin", -1, {0, 0, 0}},
    {"body", 0, {20, -7, -8}},
    {"barrel", 1, {36, -7, -8.25f}},
    {"eject", 1, {20, -5, -7}},
};

enum gunJoint_t { J_ORIGIN = 0, J_BODY = 1 };

// The grip below, the receiver and the long barrel ahead of it.
const std::vector<box_t> GUN_BOXES = {
    {J_BODY, {16, -8.5f, -14}, {19, -5.5f, -10}},
    {J_BODY, {14, -9, -10}, {24, -5, -7}},
    {J_BODY, {24, -8, -9}, {36, -6, -7.5f}},
};

constexpr point_t GUN_MIN = {0, -12, -30};
constexpr point_t GUN_MAX = {40, 0, 0};
constexpr float LOWERED_DROP = 14.0f;
constexpr int RAISE_FRAMES = 8;
constexpr int LOWER_FRAMES = 6;
constexpr int IDLE_FRAMES = 25;
constexpr int FIRE_FRAMES = 6;
constexpr int RELOAD_FRAMES = 24;
constexpr float IDLE_SWAY = 0.3f;
constexpr float RECOIL_BACK = 2.5f;
constexpr float RECOIL_DEGREES = -8.0f;
constexpr float RELOAD_ROLL_DEGREES = 35.0f;
constexpr float RELOAD_DIP = 3.0f;

// Frames of the gun posed by `pose` at each of `count` steps from 0 to 1.
template <class Pose>
std::vector<framePose_t> GunFrames(int count, Pose pose) {
    std::vector<framePose_t> frames;
    for (int f = 0; f < count; f++) {
        framePose_t frame = BindPose(GUN_JOINTS);
        pose(frame, static_cast<float>(f) / static_cast<float>(count - 1));
        frames.push_back(frame);
    }
    return frames;
}

std::string Anim(const char* what, const std::vector<framePose_t>& frames) {
    return AnimText(what, GUN_JOINTS, frames, GUN_MIN, GUN_MAX, {});
}

// The bolt gun's body with what tells each weapon apart added to it, all on the body joint.
struct gunVariant_t {
    const char* name;
    std::vector<box_t> added;
};

const std::vector<gunVariant_t> GUN_VARIANTS = {
    // A drum magazine under the receiver and a second barrel beside the first.
    {"autocannon", {{J_BODY, {17, -10, -13}, {23, -4, -10}}, {J_BODY, {24, -10, -9}, {35, -8.5f, -7.5f}}}},
    // A swollen sac over the receiver, the grenade being squeezed.
    {"crawler", {{J_BODY, {18, -10, -7}, {26, -4, -3}}}},
    // A canister on top of the receiver.
    {"hider", {{J_BODY, {15, -8, -7}, {25, -6, -5}}}},
    // A wide launch tube over the whole gun.
    {"rocketlauncher", {{J_BODY, {10, -10, -7}, {37, -4, -3}}}},
    // Three canisters standing on the receiver.
    {"soulstripper",
     {{J_BODY, {15, -8, -7}, {17, -6, -4}}, {J_BODY, {18.5f, -8, -7}, {20.5f, -6, -4}}, {J_BODY, {22, -8, -7}, {24, -6, -4}}}},
    // The bow's limbs, up and down from the front of the receiver.
    {"spiritbow", {{J_BODY, {23, -7.5f, -16}, {24.5f, -6.5f, -9}}, {J_BODY, {23, -7.5f, -7}, {24.5f, -6.5f, 0}}}},
};

}  // namespace

std::string MakeBoltGunViewMesh() { return MeshText("bolt gun: the view model", SHADER, GUN_JOINTS, GUN_BOXES); }

std::vector<std::string> GunVariantNames() {
    std::vector<std::string> names;
    for (const gunVariant_t& variant : GUN_VARIANTS) {
        names.push_back(variant.name);
    }
    return names;
}

std::string MakeGunVariantViewMesh(const std::string& name) {
    for (const gunVariant_t& variant : GUN_VARIANTS) {
        if (name == variant.name) {
            std::vector<box_t> boxes = GUN_BOXES;
            boxes.insert(boxes.end(), variant.added.begin(), variant.added.end());
            const std::string shader = "models/demo/" + name;
            const std::string what = name + ": the view model";
            return MeshText(what.c_str(), shader.c_str(), GUN_JOINTS, boxes);
        }
    }
    return "";
}

std::string MakeBoltGunRaiseAnim() {
    return Anim("bolt gun: raise", GunFrames(RAISE_FRAMES, [](framePose_t& pose, float t) {
                    pose[J_ORIGIN][2] = -LOWERED_DROP * (1.0f - t);
                }));
}

std::string MakeBoltGunIdleAnim() {
    return Anim("bolt gun: idle", GunFrames(IDLE_FRAMES, [](framePose_t& pose, float t) {
                    pose[J_ORIGIN][2] = IDLE_SWAY * std::sin(2.0f * PI * t);
                }));
}

std::string MakeBoltGunFireAnim() {
    return Anim("bolt gun: fire", GunFrames(FIRE_FRAMES, [](framePose_t& pose, float t) {
                    const float kick = 1.0f - t;
                    pose[J_ORIGIN][0] = -RECOIL_BACK * kick;
                    SetTurn(pose[J_BODY], 1, RECOIL_DEGREES * kick);
                }));
}

std::string MakeBoltGunReloadAnim() {
    return Anim("bolt gun: reload", GunFrames(RELOAD_FRAMES, [](framePose_t& pose, float t) {
                    const float away = std::sin(PI * t);
                    pose[J_ORIGIN][2] = -RELOAD_DIP * away;
                    SetTurn(pose[J_BODY], 0, RELOAD_ROLL_DEGREES * away);
                }));
}

std::string MakeBoltGunLowerAnim() {
    return Anim("bolt gun: lower", GunFrames(LOWER_FRAMES, [](framePose_t& pose, float t) {
                    pose[J_ORIGIN][2] = -LOWERED_DROP * t;
                }));
}
