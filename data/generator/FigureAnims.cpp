#include "data/generator/FigureAnims.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "data/generator/GeneratorMath.h"
#include "data/generator/JointedText.h"

namespace {

constexpr int ROTATE_X = 8;
constexpr int ROTATE_Y = 16;
constexpr float ARMS_RAISE = 2.6f;  // radians at the top of the swing
constexpr float BOW = 0.8f;

struct zkFigureJoint {
    const char* name;
    int parent;
    float x, y, z;  // place relative to the parent
};

// The figure's skeleton as its mesh and its other animations have it.
const zkFigureJoint JOINTS[] = {
    {"origin", -1, 0, 0, 0},     {"hips", 0, 0, 0, 36},        {"waist", 1, 0, 0, 8},
    {"chest", 2, 0, 0, 8},       {"head", 3, 0, 0, 10},        {"l_upperarm", 3, 0, 10, 8},
    {"l_forearm", 5, 0, 0, -14}, {"r_upperarm", 3, 0, -10, 8}, {"r_forearm", 7, 0, 0, -14},
    {"l_thigh", 1, 0, 4, -2},    {"l_shin", 9, 0, 0, -16},     {"r_thigh", 1, 0, -4, -2},
    {"r_shin", 11, 0, 0, -16},
};

// One animated rotation component of a joint, its angle (radians) given by frame.
struct zkJointSwing {
    int joint;
    int component;  // ROTATE_X or ROTATE_Y
    float peak;     // the angle at the middle of the animation
};

std::string Format(const char* fmt, float a, float b, float c) {
    char text[96];
    std::snprintf(text, sizeof(text), fmt, a, b, c);
    return text;
}

// The quaternion component of a rotation by the angle about one axis.
float HalfSine(float angle) { return std::sin(angle / 2.0f); }

std::string Anim(const char* title, const std::vector<zkJointSwing>& swings) {
    const int numJoints = static_cast<int>(sizeof(JOINTS) / sizeof(JOINTS[0]));
    std::string out = "MD5Version 10\ncommandline \"figure: ";
    out += title;
    out += "\"\n\nnumFrames " + std::to_string(FIGURE_ANIM_FRAMES) + "\nnumJoints " + std::to_string(numJoints) +
           "\nframeRate " + std::to_string(FRAME_RATE) + "\nnumAnimatedComponents " +
           std::to_string(swings.size()) + "\n\nhierarchy {\n";
    for (int j = 0; j < numJoints; j++) {
        int flags = 0;
        int start = 0;
        for (size_t s = 0; s < swings.size(); s++) {
            if (swings[s].joint == j) {
                flags = swings[s].component;
                start = static_cast<int>(s);
            }
        }
        out += std::string("\t\"") + JOINTS[j].name + "\"\t" + std::to_string(JOINTS[j].parent) + " " +
               std::to_string(flags) + " " + std::to_string(flags != 0 ? start : 0) + "\n";
    }
    out += "}\n\nbounds {\n";
    for (int f = 0; f < FIGURE_ANIM_FRAMES; f++) {
        out += "\t( -40 -40 0 ) ( 40 40 80 )\n";
    }
    out += "}\n\nbaseframe {\n";
    for (const zkFigureJoint& joint : JOINTS) {
        out += Format("\t( %g %g %g ) ( 0 0 0 )\n", joint.x, joint.y, joint.z);
    }
    out += "}\n";
    for (int f = 0; f < FIGURE_ANIM_FRAMES; f++) {
        const float along = std::sin(PI * static_cast<float>(f) / static_cast<float>(FIGURE_ANIM_FRAMES - 1));
        out += "\nframe " + std::to_string(f) + " {\n\t";
        for (size_t s = 0; s < swings.size(); s++) {
            char value[32];
            std::snprintf(value, sizeof(value), "%s%.6f", s == 0 ? "" : " ", HalfSine(swings[s].peak * along));
            out += value;
        }
        out += "\n}\n";
    }
    return out;
}

}  // namespace

// Rotating the hanging left arm (on +y) about +x swings it out to +y; the right arm turns the other way.
std::string MakeFigureArmsRaiseAnim() {
    return Anim("arms raise", {{5, ROTATE_X, ARMS_RAISE}, {7, ROTATE_X, -ARMS_RAISE}});
}

// A turn of the waist about +y leans the upper body towards +x, the way the figure faces.
std::string MakeFigureBowAnim() { return Anim("bow", {{2, ROTATE_Y, BOW}}); }
