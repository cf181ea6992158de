#ifndef BENCH_SUPPORT_ODESCENE_H
#define BENCH_SUPPORT_ODESCENE_H

// An Open Dynamics Engine world set up as the articulated-figure benchmarks
// compare against: the game's gravity, mild damping, an optional floor plane,
// a collision callback whose contacts bounce like our figures' bodies, and
// the mean gap of the ball joints' two anchors as the accuracy measure.

#include <ode/ode.h>

#include <cmath>
#include <vector>

namespace odebench {

struct OdeScene {
    dWorldID world = nullptr;
    dSpaceID space = nullptr;
    dJointGroupID contacts = nullptr;
    int contactMode = dContactBounce;
    std::vector<dBodyID> bodies;
    std::vector<dJointID> balls;
};

// A world pulling down by gravity, with a plane at floorZ when floor is set.
inline OdeScene NewOdeScene(double gravity, bool floor, double floorZ, int contactMode) {
    OdeScene scene;
    scene.world = dWorldCreate();
    scene.contactMode = contactMode;
    dWorldSetGravity(scene.world, 0, 0, -gravity);
    dWorldSetERP(scene.world, 0.5);
    dWorldSetCFM(scene.world, 1e-7);
    dWorldSetLinearDamping(scene.world, 0.005);
    dWorldSetAngularDamping(scene.world, 0.005);
    scene.space = dHashSpaceCreate(nullptr);
    scene.contacts = dJointGroupCreate(0);
    if (floor) {
        dCreatePlane(scene.space, 0, 0, 1, floorZ);
    }
    return scene;
}

// dSpaceCollide's callback: up to four bouncing contacts between bodies that
// no joint already connects.
inline void OdeNearCallback(void* data, dGeomID a, dGeomID b) {
    auto* scene = static_cast<OdeScene*>(data);
    dBodyID ba = dGeomGetBody(a);
    dBodyID bb = dGeomGetBody(b);
    if (ba != nullptr && bb != nullptr && dAreConnectedExcluding(ba, bb, dJointTypeContact)) {
        return;
    }
    dContact contact[4];
    const int n = dCollide(a, b, 4, &contact[0].geom, sizeof(dContact));
    for (int i = 0; i < n; i++) {
        contact[i].surface.mode = scene->contactMode;
        contact[i].surface.mu = 0.8;
        contact[i].surface.bounce = 0.4;
        contact[i].surface.bounce_vel = 2.0;
        dJointAttach(dJointCreateContact(scene->world, scene->contacts, &contact[i]), ba, bb);
    }
}

// The mean distance between each ball joint's anchor on its two bodies.
inline double OdeBallError(const OdeScene& scene) {
    if (scene.balls.empty()) {
        return 0.0;
    }
    double sum = 0.0;
    for (dJointID ball : scene.balls) {
        dVector3 a;
        dVector3 b;
        dJointGetBallAnchor(ball, a);
        dJointGetBallAnchor2(ball, b);
        sum += std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
    }
    return sum / static_cast<double>(scene.balls.size());
}

inline void DestroyOdeScene(OdeScene& scene) {
    dJointGroupDestroy(scene.contacts);
    dSpaceDestroy(scene.space);
    dWorldDestroy(scene.world);
}

}  // namespace odebench

#endif
