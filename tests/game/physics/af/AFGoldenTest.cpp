// Bit-exact poses of a swinging chain and of a ragdoll dropped on a box
// floor at steps 1, 10 and 100. The same numbers must come out of every
// build (sanitizers or not, any optimisation): no contraction, no fast
// math, a fixed order of every sum.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/game/physics/af/AFFixture.h"

namespace {

class AFGolden : public AFTest {
protected:
    // FNV-1a over the bits of every body's origin and axis.
    std::string PoseDigest() {
        uint64_t hash = 1469598103934665603ull;
        const auto mix = [&hash](float value) {
            const uint32_t bits = PoseFloatBits(value);
            for (int i = 0; i < 4; i++) {
                hash = (hash ^ ((bits >> (8 * i)) & 0xFF)) * 1099511628211ull;
            }
        };
        for (int b = 0; b < Figure().GetNumBodies(); b++) {
            const AFBodyState_t& state = *Figure().GetBody(b)->current;
            for (int i = 0; i < 3; i++) {
                mix(state.worldOrigin[i]);
            }
            for (int r = 0; r < 3; r++) {
                for (int i = 0; i < 3; i++) {
                    mix(state.worldAxis[r][i]);
                }
            }
        }
        char text[32];
        std::snprintf(text, sizeof(text), "%016llx", static_cast<unsigned long long>(hash));
        return text;
    }

    // Digests after steps 1, 10 and 100.
    std::string Run() {
        std::string digests;
        for (int step = 1; step <= 100; step++) {
            Step();
            if (step == 1 || step == 10 || step == 100) {
                digests += (digests.empty() ? "" : " ") + PoseDigest();
            }
        }
        return digests;
    }

    void BuildRagdoll() {
        const zkVec3 base(0, 0, -60);
        zkAFBody* torso = AddBox("torso", base, 6.0f);
        zkAFBody* head = AddBox("head", base + zkVec3(0, 0, 10), 3.0f);
        zkAFBody* leftArm = AddBox("leftArm", base + zkVec3(0, 11, 2), 2.5f);
        zkAFBody* rightArm = AddBox("rightArm", base + zkVec3(0, -11, 2), 2.5f);
        zkAFBody* leftLeg = AddBox("leftLeg", base + zkVec3(0, 3, -12), 3.0f);
        zkAFBody* rightLeg = AddBox("rightLeg", base + zkVec3(0, -3, -12), 3.0f);
        AddBall("neck", head, torso, base + zkVec3(0, 0, 6.5f));
        AddBall("leftShoulder", leftArm, torso, base + zkVec3(0, 7.5f, 2));
        AddBall("rightShoulder", rightArm, torso, base + zkVec3(0, -7.5f, 2));
        AddBall("leftHip", leftLeg, torso, base + zkVec3(0, 3, -7.5f));
        AddBall("rightHip", rightLeg, torso, base + zkVec3(0, -3, -7.5f));
        torso->current->spatialVelocity = zkVec6(30, 0, 0, 0, 2, 1);
    }
};

TEST_F(AFGolden, ASwingingChain) {
    Figure().comeToRest = false;
    BuildChain(6, zkVec3(0, 0, 100), 10.0f, 4.0f, zkVec3(0.6f, 0, -0.8f));
    EXPECT_EQ(Run(), "f071516d1938863d e669130fb5b3f36a 993e3aa336c99b57");
}

TEST_F(AFGolden, ARagdollOnABoxFloor) {
    Figure().comeToRest = false;
    BuildRagdoll();
    const std::string digests = Run();
    EXPECT_LT(Figure().GetBody(0)->current->worldOrigin.z, -100.0f) << "it has fallen onto the floor";
    EXPECT_GT(Figure().GetBody(0)->current->worldOrigin.z, -128.0f);
    EXPECT_EQ(digests, "4caf58dcf5d143e7 774af8b99b8dfbf9 19f6b588582185d0");
}

}  // namespace
