// The skeletal render model double, apart from the declaration doubles so
// that a program without the game's code (the module host) can hand it out.

#include <cstring>

#include "tests/game/anim/AnimDoubles.h"

namespace animtest {

SkeletonModel::SkeletonModel(const std::string& modelName, const std::vector<JointSpec>& jointSpecs)
    : name(modelName), joints(jointSpecs.size()), pose(jointSpecs.size()) {
    for (size_t i = 0; i < jointSpecs.size(); i++) {
        joints[i].name = jointSpecs[i].name.c_str();
        joints[i].parent = jointSpecs[i].parent >= 0 ? &joints[static_cast<size_t>(jointSpecs[i].parent)] : nullptr;
        pose[i] = zkJointQuat{};
        pose[i].q.Set(0, 0, 0, 1);
        pose[i].t.Set(0, 0, i == 0 ? 0.0f : 4.0f);
    }
}

int SkeletonModel::GetJointHandle(const char* jointName) const {
    for (size_t i = 0; i < joints.size(); i++) {
        if (std::strcmp(joints[i].name.c_str(), jointName) == 0) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

const char* SkeletonModel::GetJointName(int handle) const {
    return handle >= 0 && handle < NumJoints() ? joints[static_cast<size_t>(handle)].name.c_str() : "";
}

}  // namespace animtest
