/*
 * Builds small skeletal animations in memory and writes them out as MD5 animation text, so tests
 * need no files on disk. The two Make functions fill a spec with joints, a base frame and
 * per-frame component values, and Text() turns that spec into what a parser reads. ModelDefRecord
 * plays the declaration record behind a model definition: it owns the definition object, parses
 * its text on first demand and can replace the content with the default definition.
 */
#include "tests/game/anim/AnimDoubles.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace animtest {

namespace {

// Nine significant digits are enough for any float to come back from the text unchanged.
std::string Float(float value) {
    char text[32];
    std::snprintf(text, sizeof(text), "%.9g", static_cast<double>(value));
    return text;
}

std::string Triple(float a, float b, float c) { return "( " + Float(a) + " " + Float(b) + " " + Float(c) + " )"; }

// Takes only x, y and z of the rotation and derives w as the non-negative root that gives unit
// length, as the text carries no w. The fabs keeps the root real if rounding pushes the sum just
// past 1.
zkJointQuat Joint(float tx, float ty, float tz, float qx, float qy, float qz) {
    zkJointQuat joint{};
    joint.t.Set(tx, ty, tz);
    joint.q.Set(qx, qy, qz, std::sqrt(std::fabs(1.0f - (qx * qx + qy * qy + qz * qz))));
    return joint;
}

}  // namespace

// The counts of frames and joints come from the vectors, but numComponents is written as given, so
// it must equal the number of values in each frame.
std::string AnimSpec::Text() const {
    std::string text = "MD5Version 10\ncommandline \"test\"\n\n";
    text += "numFrames " + std::to_string(frames.size()) + "\n";
    text += "numJoints " + std::to_string(joints.size()) + "\n";
    text += "frameRate " + std::to_string(frameRate) + "\n";
    text += "numAnimatedComponents " + std::to_string(numComponents) + "\n\nhierarchy {\n";
    for (const JointSpec& joint : joints) {
        text += "\t\"" + joint.name + "\"\t" + std::to_string(joint.parent) + " " + std::to_string(joint.bits) + " " +
                std::to_string(joint.firstComponent) + "\n";
    }
    text += "}\n\nbounds {\n";
    for (size_t f = 0; f < frames.size(); f++) {
        // The box moves one unit along x per frame, so each frame's bounds can be told apart:
        // frame 3 spans x -5 to 11.
        const float shift = static_cast<float>(f);
        text += "\t" + Triple(-8 + shift, -8, 0) + " " + Triple(8 + shift, 8, 64) + "\n";
    }
    text += "}\n\nbaseframe {\n";
    for (const zkJointQuat& joint : baseFrame) {
        text += "\t" + Triple(joint.t.x, joint.t.y, joint.t.z) + " " + Triple(joint.q.x, joint.q.y, joint.q.z) + "\n";
    }
    text += "}\n";
    for (size_t f = 0; f < frames.size(); f++) {
        text += "\nframe " + std::to_string(f) + " {\n\t";
        for (const float value : frames[f]) {
            text += Float(value) + " ";
        }
        text += "\n}\n";
    }
    return text;
}

AnimSpec MakeWalk(int numFrames, float travel, int frameRate) {
    AnimSpec spec;
    spec.frameRate = frameRate;
    // The fields are name, parent, mask of animated components and index of the first one. In the
    // mask, bits 0 to 2 are the translation and bits 3 to 5 the rotation's x, y and z, so 1 moves
    // the origin along x, 32 turns the body by z, and the head keeps its base pose.
    spec.joints = {{"origin", -1, 1, 0}, {"body", 0, 32, 1}, {"head", 1, 0, 0}};
    spec.numComponents = 2;
    const float baseX = 10.0f;
    spec.baseFrame = {Joint(baseX, 0, 0, 0, 0, 0), Joint(0, 0, 32, 0, 0, 0.1f), Joint(0, 0, 8, 0, 0, 0)};
    for (int f = 0; f < numFrames; f++) {
        // Runs from 0 on the first frame to 1 on the last; a single frame gets 0 instead of
        // dividing by zero.
        const float along = numFrames > 1 ? static_cast<float>(f) / static_cast<float>(numFrames - 1) : 0.0f;
        // Components replace the base value rather than add to it, so baseX is included. With 3
        // frames and travel 64, x is 10, 42, 74 and the rotation's z 0.1, 0.2, 0.3.
        spec.frames.push_back({baseX + travel * along, 0.1f + 0.2f * along});
    }
    return spec;
}

AnimSpec MakeTwelveJointAnim(int numFrames, float phase, float travel) {
    AnimSpec spec;
    const int parents[12] = {-1, 0, 1, 2, 3, 4, 3, 6, 3, 8, 1, 1};
    const char* names[12] = {"origin", "hips", "spine", "chest", "neck", "head",
                             "l_arm", "l_hand", "r_arm", "r_hand", "l_leg", "r_leg"};
    spec.joints.push_back({names[0], -1, 3, 0});
    spec.baseFrame.push_back(Joint(0, 0, 0, 0, 0, 0));
    for (int j = 1; j < 12; j++) {
        // Mask 56 is the three rotation components. The origin uses the first 2, so joint 1 starts
        // at 2 and joint 11 at 32, which makes 35 in all.
        spec.joints.push_back({names[j], parents[j], 56, 2 + 3 * (j - 1)});
        spec.baseFrame.push_back(Joint(1.0f * j, 0.5f, 4.0f, 0.05f * j, 0, 0));
    }
    spec.numComponents = 35;
    for (int f = 0; f < numFrames; f++) {
        const float along = numFrames > 1 ? static_cast<float>(f) / static_cast<float>(numFrames - 1) : 0.0f;
        std::vector<float> values = {travel * along, 2.0f * std::sin(phase + static_cast<float>(f))};
        for (int j = 1; j < 12; j++) {
            const float angle = phase + 0.3f * static_cast<float>(f) + static_cast<float>(j);
            // Pushed in the order of firstComponent above. The amplitudes keep the squared sum
            // below 0.2, so w stays well away from zero.
            values.push_back(0.3f * std::sin(angle));
            values.push_back(0.2f * std::cos(angle * 1.3f));
            values.push_back(0.25f * std::sin(angle * 0.7f + 1.0f));
        }
        spec.frames.push_back(values);
    }
    return spec;
}

ModelDefRecord::ModelDefRecord(const std::string& declName, const std::string& declText)
    : name(declName), text(declText), object(new zkDeclModelDef) {
    object->base = this;
}

ModelDefRecord::~ModelDefRecord() { delete object; }

void ModelDefRecord::EnsureParsed() {
    if (state != DS_UNPARSED) {
        return;
    }
    // Set before parsing, so a nested call returns at once, and a MakeDefault during Parse keeps
    // its DS_DEFAULTED.
    state = DS_PARSED;
    object->FreeData();
    parseResult = object->Parse(text.c_str(), static_cast<int>(text.size()));
}

// The buffer needs room for text.size() + 1 bytes, as the terminator is copied too.
void ModelDefRecord::GetText(char* buffer) const { std::memcpy(buffer, text.c_str(), text.size() + 1); }

void ModelDefRecord::MakeDefault() {
    state = DS_DEFAULTED;
    if (makingDefault) {
        return;
    }
    // If parsing the default text asks for the default again, the guard above ends that call
    // instead of recursing without end.
    makingDefault = true;
    object->FreeData();
    const char* defaultText = object->DefaultDefinition();
    object->Parse(defaultText, static_cast<int>(std::strlen(defaultText)));
    makingDefault = false;
}

}  // namespace animtest
