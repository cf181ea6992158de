#ifndef DATA_GENERATOR_JOINTEDTEXT_H
#define DATA_GENERATOR_JOINTEDTEXT_H

// Jointed text models built from boxes: a mesh whose every box follows one
// joint, and animations whose frames move the joints relative to their
// parents. Every joint keeps the identity orientation in the bind pose.

#include <string>
#include <vector>

#include "data/generator/GeneratorMath.h"

// Every animation the generator writes, jointed models' and the figure's, plays at this rate.
constexpr int FRAME_RATE = 24;

struct point_t {
    float x, y, z;
};

struct joint_t {
    const char* name;
    int parent;
    point_t place;  // in model space, bind pose
};

// A box in model space, every corner weighted fully to one joint.
struct box_t {
    int joint;
    point_t min;
    point_t max;
};

// A joint relative to its parent: the six animated components.
using localPose_t = std::vector<float>;
using framePose_t = std::vector<localPose_t>;

// The mesh text: one mesh of `boxes` drawn with `shader`.
std::string MeshText(const char* what, const char* shader, const std::vector<joint_t>& joints,
                     const std::vector<box_t>& boxes);
// The bind pose relative to each parent: only translations.
framePose_t BindPose(const std::vector<joint_t>& joints);
// The vector part of a turn by `degrees` about one axis (0 x, 1 y, 2 z).
void SetTurn(localPose_t& local, int axis, float degrees);
// The animation text: the bind pose is the base frame, and a component is
// animated when any frame moves it from there. `originTravel`, when given,
// shifts each frame's bounds along x.
std::string AnimText(const char* what, const std::vector<joint_t>& joints, const std::vector<framePose_t>& frames,
                     const point_t& boundsMin, const point_t& boundsMax, const std::vector<float>& originTravel);

#endif
