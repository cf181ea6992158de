// The constant force's push at its point of the body, and the drag's pull of a
// point of the body towards a position in one 16 ms frame: the turn that lines
// the point up and the speed that closes the distance.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "baselib/math/Angles.h"
#include "baselib/math/Math.h"
#include "game/GameLocal.h"
#include "game/physics/clip/ClipModel.h"
#include "game/physics/forces/Force.h"
#include "game/physics/Physics_Base.h"
#include "tests/game/GameWorldFixture.h"

namespace {

// A body at a settable place and turn that records the force and the velocities set on it.
class RecordingBody : public zkPhysics_Base {
public:
    struct force_t {
        int bodyId;
        zkVec3 point;
        zkVec3 force;
    };
    std::vector<force_t> forces;
    zkVec3 origin = vec3Zero;
    zkMat3 axis = mat3Identity;
    zkVec3 linear = vec3Zero;
    zkVec3 angular = vec3Zero;
    std::unique_ptr<zkClipModel> model;

    const zkVec3& GetOrigin(int = 0) const override { return origin; }
    const zkMat3& GetAxis(int = 0) const override { return axis; }
    zkClipModel* GetClipModel(int = 0) const override { return model.get(); }
    void AddForce(int bodyId, const zkVec3& point, const zkVec3& force) override {
        forces.push_back({bodyId, point, force});
    }
    void SetLinearVelocity(const zkVec3& velocity, int = 0) override { linear = velocity; }
    const zkVec3& GetLinearVelocity(int = 0) const override { return linear; }
    void SetAngularVelocity(const zkVec3& velocity, int = 0) override { angular = velocity; }
};

void ExpectNear(const zkVec3& actual, const zkVec3& expected, const char* what) {
    EXPECT_LT((actual - expected).Length(), 1e-2f) << what << ": " << actual.ToString() << " vs "
                                                   << expected.ToString();
}

using ConstantAndDragForces = GameWorldTest;

TEST_F(ConstantAndDragForces, AConstantForcePushesItsBodyPointTurnedIntoTheWorldUntilThePhysicsGoes) {
    RecordingBody body;
    body.origin = zkVec3(10.0f, 0.0f, 0.0f);
    body.axis = zkAngles(0.0f, 90.0f, 0.0f).ToMat3();
    zkForce_Constant constant;
    constant.SetPosition(&body, 2, zkVec3(1.0f, 0.0f, 0.0f));
    constant.SetForce(zkVec3(0.0f, 0.0f, 5.0f));
    constant.Evaluate(0);
    ASSERT_EQ(body.forces.size(), 1u);
    EXPECT_EQ(body.forces[0].bodyId, 2);
    ExpectNear(body.forces[0].point, zkVec3(10.0f, 1.0f, 0.0f), "the point one unit ahead of the turned body");
    ExpectNear(body.forces[0].force, zkVec3(0.0f, 0.0f, 5.0f), "the force as set, in world space");
    zkForce::RemovePhysicsFromAll(&body);
    constant.Evaluate(16);
    EXPECT_EQ(body.forces.size(), 1u) << "without its physics the force does nothing";
}

// The drag turns the point towards the drag position in one frame (the angle over the axis d2 x d1)
// and closes the difference of their distances from the centre of mass, keeping a damped share of
// the body's speed.
TEST_F(ConstantAndDragForces, ADragTurnsThePointTowardsItsPositionAndClosesTheDistanceInOneFrame) {
    const struct {
        const char* what;
        zkVec3 point;
        zkVec3 dragPosition;
        float damping;
        zkVec3 angular;
        zkVec3 linear;
    } cases[] = {
        {"a quarter turn at equal distance", zkVec3(0, 0, 10), zkVec3(10, 0, 0), 0.5f,
         zkVec3(0.0f, zkMath::HALF_PI / GAME_FRAME_SECONDS, 0.0f), zkVec3(1.0f, 0.0f, 0.0f)},
        {"the point already on the line, ten units short", zkVec3(10, 0, 0), zkVec3(20, 0, 0), 0.25f,
         vec3Zero, zkVec3(0.5f + 10.0f * 0.75f / GAME_FRAME_SECONDS, 0.0f, 0.0f)},
        {"the point at the centre of mass", vec3Zero, zkVec3(0, 8, 0), 0.5f, vec3Zero,
         zkVec3(1.0f, 8.0f * 0.5f / GAME_FRAME_SECONDS, 0.0f)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingBody body;
        body.linear = zkVec3(2.0f, 0.0f, 0.0f);
        zkForce_Drag drag;
        drag.Init(&body, 0, c.point);
        drag.SetDamping(c.damping);
        drag.SetDragPosition(c.dragPosition);
        drag.Evaluate(0);
        ExpectNear(body.angular, c.angular, "angular velocity");
        ExpectNear(body.linear, c.linear, "linear velocity");
    }
}

// A trace-model body measures from its centre of mass, not from its origin.
TEST_F(ConstantAndDragForces, ADragOnATraceModelBodyMeasuresFromTheCentreOfMass) {
    RecordingBody body;
    zkTraceModel box;
    box.SetupBox(zkBounds(zkVec3(0.0f, 0.0f, 0.0f), zkVec3(8.0f, 8.0f, 8.0f)));
    body.model = std::make_unique<zkClipModel>(box);
    zkForce_Drag drag;
    drag.Init(&body, 0, zkVec3(4.0f, 4.0f, 14.0f));
    drag.SetDamping(0.0f);
    drag.SetDragPosition(zkVec3(4.0f, 4.0f, 24.0f));
    drag.Evaluate(0);
    ExpectNear(body.angular, vec3Zero, "the point is already above the centre (4, 4, 4)");
    ExpectNear(body.linear, zkVec3(0.0f, 0.0f, 10.0f / GAME_FRAME_SECONDS), "ten units closer in one frame");
    drag.SetDamping(1.0f);
    EXPECT_FLOAT_EQ(drag.GetDamping(), 0.0f) << "a damping of 1 or more is refused";
}

}  // namespace
