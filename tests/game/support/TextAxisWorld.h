#ifndef TESTS_GAME_SUPPORT_TEXTAXISWORLD_H
#define TESTS_GAME_SUPPORT_TEXTAXISWORLD_H

// A test render world that also notes the axis every debug text is turned to face.

#include <vector>

#include "baselib/math/Matrix.h"

template <class World>
class TextAxisWorld : public World {
public:
    void DebugText(const char* text, const zkVec3& origin, float scale, const zkVec4& colour, const zkMat3& axis,
                   const int align, const int lifetime, bool depthTest) override {
        World::DebugText(text, origin, scale, colour, axis, align, lifetime, depthTest);
        axes.push_back(axis);
    }
    std::vector<zkMat3> axes;
};

#endif
