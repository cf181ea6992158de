/*
 * Writes box models with joints as MD5 mesh and animation text. Both writers start from the
 * joints' places in model space: MeshText stores each box corner relative to its joint, and
 * AnimText compares the frames with BindPose to find which components need storing. Frames are
 * meant to start as a copy of the bind pose, with SetTurn or direct changes on top, because a
 * frame holds absolute values relative to the parent and not differences.
 */
#include "data/generator/JointedText.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace {

// Components of a joint's place relative to its parent, in the order the
// animation's flags number them: translation x y z, rotation x y z.
constexpr int NUM_COMPONENTS = 6;
// Smaller differences count as rounding, so they do not make a component animated.
constexpr float UNCHANGED = 1e-6f;

// Corner k of a box has x from bit 0, y from bit 1, z from bit 2; twelve
// triangles, counter-clockwise seen from outside.
constexpr int BOX_TRIANGLES[12][3] = {{0, 2, 3}, {0, 3, 1}, {4, 5, 7}, {4, 7, 6}, {0, 1, 5}, {0, 5, 4},
                                      {2, 6, 7}, {2, 7, 3}, {0, 4, 6}, {0, 6, 2}, {1, 3, 7}, {1, 7, 5}};

// Declared apart so that the attribute lets GCC and Clang check the arguments against the format.
std::string Line(const char* format, ...) __attribute__((format(printf, 1, 2)));

std::string Line(const char* format, ...) {
    // Text beyond 255 characters is cut off, so long pieces such as the hierarchy are joined with
    // + instead.
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    return std::string(text) + "\n";
}

// Six significant digits, never "-0".
std::string Number(float value) {
    // Also drops rounding leftovers: -4e-8 becomes 0 where %g would print -4e-08.
    if (std::fabs(value) < 5e-7f) {
        value = 0.0f;
    }
    char text[32];
    std::snprintf(text, sizeof(text), "%g", static_cast<double>(value));
    return text;
}

std::string Triple(float a, float b, float c) { return "( " + Number(a) + " " + Number(b) + " " + Number(c) + " )"; }

std::string Triple(const point_t& p) { return Triple(p.x, p.y, p.z); }

// Corner 5 is binary 101: largest x, smallest y, largest z.
point_t Corner(const box_t& box, int k) {
    return {(k & 1) != 0 ? box.max.x : box.min.x, (k & 2) != 0 ? box.max.y : box.min.y,
            (k & 4) != 0 ? box.max.z : box.min.z};
}

}  // namespace

std::string MeshText(const char* what, const char* shader, const std::vector<joint_t>& joints,
                     const std::vector<box_t>& boxes) {
    std::string text = "MD5Version 10\n";
    text += Line("commandline \"%s\"\n", what);
    text += Line("numJoints %zu", joints.size());
    text += "numMeshes 1\n\njoints {\n";
    for (const joint_t& joint : joints) {
        text += Line("\t\"%s\"\t%d %s ( 0 0 0 )", joint.name, joint.parent, Triple(joint.place).c_str());
    }
    text += "}\n\nmesh {\n";
    text += Line("\tshader \"%s\"\n", shader);
    const size_t numVerts = boxes.size() * 8;
    text += Line("\tnumverts %zu", numVerts);
    for (size_t v = 0; v < numVerts; v++) {
        // Vertex v has one weight of its own, number v. Its texture coordinates are the corner's x
        // and y bits, which v keeps because each box starts at a multiple of 8.
        text += Line("\tvert %zu ( %d %d ) %zu 1", v, static_cast<int>(v & 1), static_cast<int>((v >> 1) & 1), v);
    }
    text += Line("\n\tnumtris %zu", boxes.size() * 12);
    for (size_t b = 0; b < boxes.size(); b++) {
        for (int t = 0; t < 12; t++) {
            // Moves the corner numbers to this box's vertices: box 2 uses 16 to 23.
            const size_t first = b * 8;
            text += Line("\ttri %zu %zu %zu %zu", b * 12 + static_cast<size_t>(t), first + BOX_TRIANGLES[t][0],
                         first + BOX_TRIANGLES[t][1], first + BOX_TRIANGLES[t][2]);
        }
    }
    text += Line("\n\tnumweights %zu", numVerts);
    for (size_t b = 0; b < boxes.size(); b++) {
        const point_t& at = joints[static_cast<size_t>(boxes[b].joint)].place;
        for (int k = 0; k < 8; k++) {
            const point_t c = Corner(boxes[b], k);
            // Subtracting the joint's place is enough because the joints are not turned in the
            // bind pose; a turned joint would need the offset turned back as well.
            text += Line("\tweight %zu %d 1 %s", b * 8 + static_cast<size_t>(k), boxes[b].joint,
                         Triple(c.x - at.x, c.y - at.y, c.z - at.z).c_str());
        }
    }
    return text + "}\n";
}

framePose_t BindPose(const std::vector<joint_t>& joints) {
    framePose_t pose;
    for (const joint_t& joint : joints) {
        point_t offset = joint.place;
        // A negative parent marks a root, which keeps its model-space place. Otherwise a child at
        // z 55 under a parent at z 40 gets 15.
        if (joint.parent >= 0) {
            const point_t& parent = joints[static_cast<size_t>(joint.parent)].place;
            offset = {offset.x - parent.x, offset.y - parent.y, offset.z - parent.z};
        }
        pose.push_back({offset.x, offset.y, offset.z, 0.0f, 0.0f, 0.0f});
    }
    return pose;
}

void SetTurn(localPose_t& local, int axis, float degrees) {
    // The sine of half the angle, hence 360: 90 degrees gives 0.7071. Only this axis is written,
    // so the other two must be 0 for a plain turn. Stay within -180 to 180, since 270 gives the
    // same value as 90.
    local[3 + axis] = std::sin(degrees * PI / 360.0f);
}

std::string AnimText(const char* what, const std::vector<joint_t>& joints, const std::vector<framePose_t>& frames,
                     const point_t& boundsMin, const point_t& boundsMax, const std::vector<float>& originTravel) {
    const framePose_t base = BindPose(joints);
    // One bit per component, set if any frame differs from the bind pose. Each frame must hold all
    // the joints in the same order, with six components each.
    std::vector<int> flags(joints.size(), 0);
    for (size_t j = 0; j < joints.size(); j++) {
        for (int c = 0; c < NUM_COMPONENTS; c++) {
            for (const framePose_t& frame : frames) {
                if (std::fabs(frame[j][static_cast<size_t>(c)] - base[j][static_cast<size_t>(c)]) > UNCHANGED) {
                    flags[j] |= 1 << c;
                }
            }
        }
    }
    // The hierarchy is collected first because the total it yields is printed above it.
    int numAnimated = 0;
    std::string hierarchy;
    for (size_t j = 0; j < joints.size(); j++) {
        // A joint that never moves names component 0, which every frame has.
        const int first = flags[j] != 0 ? numAnimated : 0;
        hierarchy += Line("\t\"%s\"\t%d %d %d", joints[j].name, joints[j].parent, flags[j], first);
        for (int c = 0; c < NUM_COMPONENTS; c++) {
            // Counts the joint's set bits, so the next animated joint starts after them: flags 7
            // followed by flags 32 start at 0 and 3, with a total of 4.
            numAnimated += (flags[j] >> c) & 1;
        }
    }
    std::string text = "MD5Version 10\n";
    text += Line("commandline \"%s\"\n", what);
    text += Line("numFrames %zu", frames.size());
    text += Line("numJoints %zu", joints.size());
    text += Line("frameRate %d", FRAME_RATE);
    text += Line("numAnimatedComponents %d\n", numAnimated);
    text += "hierarchy {\n" + hierarchy + "}\n\nbounds {\n";
    for (size_t f = 0; f < frames.size(); f++) {
        // When not empty, originTravel needs a value for each frame.
        const float travel = originTravel.empty() ? 0.0f : originTravel[f];
        text += Line("\t%s %s", Triple(boundsMin.x + travel, boundsMin.y, boundsMin.z).c_str(),
                     Triple(boundsMax.x + travel, boundsMax.y, boundsMax.z).c_str());
    }
    text += "}\n\nbaseframe {\n";
    for (const localPose_t& local : base) {
        text += Line("\t%s %s", Triple(local[0], local[1], local[2]).c_str(),
                     Triple(local[3], local[4], local[5]).c_str());
    }
    text += "}\n";
    for (size_t f = 0; f < frames.size(); f++) {
        text += Line("\nframe %zu {", f);
        std::string values;
        // Must run in the same joint and bit order as the count above, since the start indices
        // point into this list. Components without a flag are left out and keep their base frame
        // value.
        for (size_t j = 0; j < joints.size(); j++) {
            for (int c = 0; c < NUM_COMPONENTS; c++) {
                if (((flags[j] >> c) & 1) != 0) {
                    values += (values.empty() ? "\t" : " ") + Number(frames[f][j][static_cast<size_t>(c)]);
                }
            }
        }
        if (!values.empty()) {
            text += values + "\n";
        }
        text += "}\n";
    }
    return text;
}
