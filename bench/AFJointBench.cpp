// Articulated-figure joints against the Open Dynamics Engine, 10,000 steps
// of 1/60 s each:
// 1. A 15-body humanoid (ball joints with cone limits at neck, shoulders and
//    hips, limited hinges at elbows, knees and ankles, a universal spine),
//    anchored at the pelvis without contacts, and dropped on a floor with
//    collision. ODE stands in for the cones with Euler angular motors whose
//    stops bound the two swing angles separately (a box of angles, not a
//    cone), so the end poses are expected to differ somewhat. Twist is free
//    in both, as a cone leaves it: the figures have the same freedoms.
//    Our limit rows are purely angular like ODE's stops, so the hard start
//    swing of neck and head into their cones gives the light neck no twist.
// 2. A four-wheel body: our suspension rows (the wheel swept down its travel)
//    against ODE's hinge-2 wheels with ERP/CFM suspension and a drive motor.
// Reported: time ratio (ours / ODE), and how far the end states lie apart.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/BenchCVar.h"
#include "bench/support/BenchSupport.h"
#include "bench/support/FigureCVars.h"
#include "bench/support/GameFloor.h"
#include "bench/support/OdeScene.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/physics/clip/ClipModel.h"
#include "game/physics/af/AF_BallAndSocket.h"
#include "game/physics/af/AF_Hinge.h"
#include "game/physics/af/AF_Suspension.h"
#include "game/physics/af/AF_Universal.h"
#include "game/physics/af/Physics_AF.h"
#include "game/entity/Entity.h"
#include "tests/game/GameBinding.h"
#include "tests/game/support/GameFakes.h"

namespace {

// At 1/60 s a step this makes about 167 simulated seconds, long enough that the end states tell of
// slow drift as well as of the first swing.
constexpr int STEPS = 10000;
constexpr double STEP = 1.0 / 60.0;
// Mass per cubic unit, used on both sides: the pelvis with halves 5, 8 and 4 has a volume of 1280
// and so a mass of 12.8 in ODE's scene.
constexpr float DENSITY = 0.01f;
constexpr float GRAVITY = 1066.0f;
// Must equal the -128 that main passes to StartBoxRoom. ODE's scene and both start heights are
// built from this constant, while our figures collide with the room.
constexpr float FLOOR = -128.0f;
constexpr float DEG = 0.017453292f;

// Holds the physics object as a member, so deleting the entity also ends its figure. The
// benchmarks rely on that to clear the room between iterations.
class BenchJointOwner : public zkEntity {
    ZK_CLASS_PROTOTYPE(BenchJointOwner)

public:
    zkPhysics_AF af;
};

ZK_CLASS_DECLARATION(zkEntity, BenchJointOwner)
ZK_END_CLASS

benchfloor::GameFloor& World() {
    static benchfloor::GameFloor world;
    return world;
}

// --- the humanoid, standing with its feet at z 0 ---

enum class Kind { Root, Ball, Universal, Hinge };

// One body and the joint that ties it to its parent, given in the standing pose before Lift is
// added. Both engines are built from the same entries, so a change here reaches both.
struct Part {
    const char* name;
    int parent;
    zkVec3 centre;
    zkVec3 half;
    Kind kind;
    zkVec3 joint;  // world point of the joint to the parent
    zkVec3 axis;   // cone axis / hinge axis / first shaft
    // The full opening, of which half lies on either side of the start pose: 140 for an elbow
    // means 70 degrees each way. Root and Universal entries ignore it.
    float angle;   // cone opening or hinge limit opening, degrees
};

const std::vector<Part>& Humanoid() {
    // Parents must come before their children, because both builders look up the parent by index
    // among the bodies already made. footL, for example, names 10, which is shinL. The position in
    // this table is also the index of the body in EndState::origins, so inserting a row means
    // renumbering the parents after it.
    static const std::vector<Part> parts = {
        {"pelvis", -1, {0, 0, 40}, {5, 8, 4}, Kind::Root, {0, 0, 40}, {0, 0, 1}, 0},
        {"waist", 0, {0, 0, 48}, {4.5f, 7, 4}, Kind::Universal, {0, 0, 44}, {0, 0, 1}, 0},
        {"chest", 1, {0, 0, 58}, {5, 9, 6}, Kind::Universal, {0, 0, 52}, {0, 0, 1}, 0},
        {"neck", 2, {0, 0, 66.5f}, {1.5f, 1.5f, 2.5f}, Kind::Ball, {0, 0, 64}, {0, 0, 1}, 60},
        {"head", 3, {0, 0, 73}, {4, 4, 4}, Kind::Ball, {0, 0, 69}, {0, 0, 1}, 60},
        {"upperArmL", 2, {0, 12, 54}, {2, 2, 6}, Kind::Ball, {0, 12, 60}, {0, 0, -1}, 120},
        {"foreArmL", 5, {0, 12, 42}, {2, 2, 6}, Kind::Hinge, {0, 12, 48}, {0, 1, 0}, 140},
        {"upperArmR", 2, {0, -12, 54}, {2, 2, 6}, Kind::Ball, {0, -12, 60}, {0, 0, -1}, 120},
        {"foreArmR", 7, {0, -12, 42}, {2, 2, 6}, Kind::Hinge, {0, -12, 48}, {0, 1, 0}, 140},
        {"thighL", 0, {0, 4, 28}, {3, 3, 8}, Kind::Ball, {0, 4, 36}, {0, 0, -1}, 90},
        {"shinL", 9, {0, 4, 12}, {2.5f, 2.5f, 8}, Kind::Hinge, {0, 4, 20}, {0, 1, 0}, 140},
        {"footL", 10, {3, 4, 2}, {5, 2.5f, 2}, Kind::Hinge, {0, 4, 4}, {0, 1, 0}, 60},
        {"thighR", 0, {0, -4, 28}, {3, 3, 8}, Kind::Ball, {0, -4, 36}, {0, 0, -1}, 90},
        {"shinR", 12, {0, -4, 12}, {2.5f, 2.5f, 8}, Kind::Hinge, {0, -4, 20}, {0, 1, 0}, 140},
        {"footR", 13, {3, -4, 2}, {5, 2.5f, 2}, Kind::Hinge, {0, -4, 4}, {0, 1, 0}, 60},
    };
    return parts;
}

// Where the figure stands: anchored high in the room, or just above the floor.
zkVec3 Lift(bool onFloor) {
    // The soles are at z 0 in the table (foot centre 2, half height 2), so on the floor they start
    // at -127, one unit clear. Anchored, they hang at 300 and the pelvis at 340.
    return onFloor ? zkVec3(0, 0, FLOOR + 1.0f) : zkVec3(0, 0, 300.0f);
}

// Every body starts with a sideways swing, the same for both engines.
zkVec3 StartVelocity(int i) {
    // Depends on nothing but the index, so repeated runs start alike. Body 0 gets (0, 30, 10), and
    // the differing values along the chain make the joints work from the first step.
    return zkVec3(20.0f * std::sin(1.3f * i), 30.0f * std::cos(0.7f * i), 10.0f);
}

// The box spans -half to half about its own origin, so centre is both the body's position and the
// middle of its box. ODE's bodies are placed the same way, which lets the end positions be
// compared directly.
zkAFBody* MakeBody(zkPhysics_AF& af, const char* name, const zkVec3& centre, const zkVec3& half) {
    zkTraceModel trm;
    trm.SetupBox(zkBounds(-half, half));
    auto* model = new zkClipModel(trm);
    model->SetPosition(centre, mat3Identity);
    auto* body = new zkAFBody(zkStr(name), model, DENSITY);
    af.AddBody(body);
    return body;
}

BenchJointOwner* NewOwner(bool collide) {
    auto* owner = static_cast<BenchJointOwner*>(gameLocal.SpawnEntityType(BenchJointOwner::Type));
    zkPhysics_AF& af = owner->af;
    af.SetSelf(owner);
    af.SetGravity(zkVec3(0, 0, -GRAVITY));
    // With mask 0 the anchored figure has nothing to collide with, matching ODE's side, where
    // OdeBox then creates no geometry.
    af.SetClipMask(collide ? 1 : 0);
    // A figure that came to rest could skip work in later steps, and the time ratio would then no
    // longer compare 10,000 full steps.
    af.comeToRest = false;
    // Evaluate takes whole milliseconds, and RunOurs passes 16. The scale of about 1.0417
    // stretches 0.016 s to the 1/60 s that ODE steps by; change the 16 there and this divisor
    // together.
    af.timeScale = static_cast<float>(STEP / 0.016);
    return owner;
}

// Only the joint's point is lifted; axes are directions and stay as they are in the table. A null
// parent ties the body to the world, which happens for the root alone.
void AddOurJoint(zkPhysics_AF& af, const Part& part, zkAFBody* body, zkAFBody* parent, const zkVec3& lift) {
    const zkVec3 point = part.joint + lift;
    const std::string name = std::string(part.name) + "Joint";
    switch (part.kind) {
        case Kind::Root: {
            auto* anchor = new zkAFConstraint_BallAndSocketJoint(zkStr(name.c_str()), body, nullptr);
            af.AddConstraint(anchor);
            anchor->SetAnchor(point);
            break;
        }
        case Kind::Ball: {
            auto* ball = new zkAFConstraint_BallAndSocketJoint(zkStr(name.c_str()), body, parent);
            af.AddConstraint(ball);
            ball->SetAnchor(point);
            // The same axis serves as the cone's middle and as the body's own direction, so the
            // figure starts at the centre of every cone.
            ball->SetConeLimit(part.axis, part.angle, part.axis);
            break;
        }
        case Kind::Universal: {
            auto* universal = new zkAFConstraint_UniversalJoint(zkStr(name.c_str()), body, parent);
            af.AddConstraint(universal);
            universal->SetAnchor(point);
            // The two shafts point away from each other along the spine, so the joint starts
            // straight. AddOdeJoint describes the same joint by the two cross axes instead, x and
            // y, which are square to the spine.
            universal->SetShafts(part.axis, -part.axis);
            break;
        }
        case Kind::Hinge: {
            auto* hinge = new zkAFConstraint_Hinge(zkStr(name.c_str()), body, parent);
            af.AddConstraint(hinge);
            hinge->SetAnchor(point);
            hinge->SetAxis(part.axis);
            // Unit direction from the joint to the body's centre: (0, 0, -1) for a forearm, about
            // (0.83, 0, -0.55) for a foot. Used for both the limit's middle and the body's
            // direction, it puts the start pose halfway between the stops. A hinged part whose
            // centre lay on its joint would divide by zero here.
            const zkVec3 along = (part.centre - part.joint) * (1.0f / (part.centre - part.joint).Length());
            hinge->SetLimit(along, part.angle, along);
            break;
        }
    }
}

BenchJointOwner* MakeOurHumanoid(bool onFloor) {
    BenchJointOwner* owner = NewOwner(onFloor);
    zkPhysics_AF& af = owner->af;
    const zkVec3 lift = Lift(onFloor);
    std::vector<zkAFBody*> bodies;
    for (size_t i = 0; i < Humanoid().size(); i++) {
        const Part& part = Humanoid()[i];
        zkAFBody* body = MakeBody(af, part.name, part.centre + lift, part.half);
        // Sets the linear part only, as dBodySetLinearVel does on the other side; no spin is given
        // to either figure.
        body->current->spatialVelocity.SubVec3(0) = StartVelocity(static_cast<int>(i));
        bodies.push_back(body);
        // The dropped figure gets no root joint, so its pelvis falls freely. Every other part has
        // a parent and is joined in both cases.
        if (part.kind != Kind::Root || !onFloor) {
            AddOurJoint(af, part, body, part.parent >= 0 ? bodies[part.parent] : nullptr, lift);
        }
    }
    af.UpdateClipModels();
    return owner;
}

// --- the four-wheel body ---

constexpr float CHASSIS_HALF[3] = {16, 8, 4};
constexpr float WHEEL_RADIUS = 3.0f;
constexpr float WHEEL_CORNERS[4][2] = {{12, 9}, {12, -9}, {-12, 9}, {-12, -9}};
// At -116 the chassis has its underside at -120. ODE's wheels sit 8 below the centre, at -124 with
// radius 3, so they start one unit above the floor.
constexpr float CHASSIS_Z = FLOOR + 12.0f;
constexpr float MOTOR_VELOCITY = 30.0f;
constexpr float MOTOR_FORCE = 2000.0f;

// The suspensions keep plain pointers to these wheel models, so the models must outlive the owner.
// Holding them by unique_ptr keeps their addresses fixed while the vector grows and when the
// struct is moved.
struct OurVehicle {
    BenchJointOwner* owner = nullptr;
    std::vector<std::unique_ptr<zkClipModel>> wheels;
};

OurVehicle MakeOurVehicle() {
    OurVehicle vehicle;
    vehicle.owner = NewOwner(true);
    zkPhysics_AF& af = vehicle.owner->af;
    zkAFBody* chassis = MakeBody(af, "chassis", zkVec3(0, 0, CHASSIS_Z),
                                 zkVec3(CHASSIS_HALF[0], CHASSIS_HALF[1], CHASSIS_HALF[2]));
    af.SetContents(0);
    for (int i = 0; i < 4; i++) {
        zkTraceModel trm;
        // The wheels are shapes for the suspension to sweep and are not added as bodies. Our end
        // state therefore has one origin, the chassis, where ODE's has five.
        trm.SetupBox(zkBounds(zkVec3(-WHEEL_RADIUS, -1, -WHEEL_RADIUS), zkVec3(WHEEL_RADIUS, 1, WHEEL_RADIUS)));
        vehicle.wheels.push_back(std::make_unique<zkClipModel>(trm));
        auto* suspension = new zkAFConstraint_Suspension();
        const std::string name = "suspension" + std::to_string(i);
        suspension->Setup(name.c_str(), chassis, zkVec3(WHEEL_CORNERS[i][0], WHEEL_CORNERS[i][1], CHASSIS_Z - 4.0f),
                          mat3Identity, vehicle.wheels.back().get());
        // The 400 is the factor of the squared compression that MakeOdeVehicle matches with its
        // linear spring; changing it calls for a new kp there.
        suspension->SetSuspension(4.0f, 12.0f, 400.0f, 40.0f, 2.0f);
        suspension->EnableMotor(true);
        suspension->SetMotorForce(MOTOR_FORCE);
        suspension->SetMotorVelocity(MOTOR_VELOCITY);
        af.AddConstraint(suspension);
    }
    af.UpdateClipModels();
    return vehicle;
}

// --- running ours ---

struct EndState {
    // In order of creation: table order for the humanoid, chassis first for the vehicle.
    // PrintEndDifference pairs the two engines by this index.
    std::vector<zkVec3> origins;
    double jointError = 0.0;
};

// Written by the benchmarks and read by the report in main. Each iteration overwrites the last,
// and a benchmark that is filtered out leaves its entry empty.
EndState ourEnds[3];  // anchored, floor, vehicle
EndState odeEnds[3];

void RunOurs(BenchJointOwner* owner, EndState& end) {
    zkPhysics_AF& af = owner->af;
    int time = gameLocal.time;
    for (int step = 0; step < STEPS; step++) {
        // Advances a local copy, so gameLocal.time stays put and each iteration starts from the
        // same time.
        time += 16;
        af.Evaluate(16, time);
    }
    end.origins.clear();
    double error = 0.0;
    int joints = 0;
    for (int i = 0; i < af.GetNumBodies(); i++) {
        end.origins.push_back(af.GetBody(i)->current->worldOrigin);
    }
    for (int i = 0; i < af.GetNumConstraints(); i++) {
        // Counts the ball joints alone, the same set that ODE's side collects in scene.balls: six
        // in the dropped figure, seven with the pelvis anchor. The vehicle has none and reports 0.
        if (af.GetConstraint(i)->GetType() == CONSTRAINT_BALLANDSOCKETJOINT) {
            auto* ball = static_cast<zkAFConstraint_BallAndSocketJoint*>(af.GetConstraint(i));
            zkVec3 centre;
            ball->GetCenter(centre);
            error += (centre - ball->GetWorldAnchor()).Length();
            joints++;
        }
    }
    end.jointError = joints > 0 ? error / joints : 0.0;
}

// --- ODE ---

using odebench::OdeScene;

OdeScene NewScene(bool floor) { return odebench::NewOdeScene(GRAVITY, floor, FLOOR, dContactBounce | dContactApprox1); }

dBodyID OdeBox(OdeScene& scene, const zkVec3& centre, const zkVec3& half, bool collide) {
    dBodyID body = dBodyCreate(scene.world);
    dMass mass;
    // ODE takes full side lengths and a total mass, hence 2 * half for the sides and 8 times the
    // product of the halves for the volume.
    dMassSetBoxTotal(&mass, DENSITY * 8.0 * half.x * half.y * half.z, 2 * half.x, 2 * half.y, 2 * half.z);
    dBodySetMass(body, &mass);
    dBodySetPosition(body, centre.x, centre.y, centre.z);
    if (collide) {
        dGeomSetBody(dCreateBox(scene.space, 2 * half.x, 2 * half.y, 2 * half.z), body);
    }
    // AddOdeJoint's callers find the parent as scene.bodies[part.parent], so exactly one body must
    // be pushed per table entry, in table order.
    scene.bodies.push_back(body);
    return body;
}

// Euler-angle stops of half the cone's opening on the two swing angles
// (about the body's x axis and the middle axis); the third angle, about the
// parent's z axis, along which every cone of the figure lies, is the twist
// and has no stop.
void OdeConeStandIn(OdeScene& scene, dBodyID body, dBodyID parent, float coneAngle) {
    dJointID motor = dJointCreateAMotor(scene.world, nullptr);
    dJointAttach(motor, body, parent);
    dJointSetAMotorMode(motor, dAMotorEuler);
    // In Euler mode ODE wants axis 0 fixed to the first attached body and axis 2 to the second,
    // and derives axis 1 from them. The attach order of body, then parent, is what gives these
    // numbers their meaning.
    dJointSetAMotorAxis(motor, 0, 1, 1, 0, 0);
    dJointSetAMotorAxis(motor, 2, 2, 0, 0, 1);
    const double half = 0.5 * coneAngle * DEG;
    // The plain parameter belongs to angle 0 and the one with suffix 2 to angle 1. Group 3 is left
    // alone and so keeps the twist free. For the neck's 60 degrees the stops are at -0.52 and 0.52
    // radians.
    for (int param : {dParamLoStop, dParamLoStop2}) {
        dJointSetAMotorParam(motor, param, -half);
    }
    for (int param : {dParamHiStop, dParamHiStop2}) {
        dJointSetAMotorParam(motor, param, half);
    }
}

void AddOdeJoint(OdeScene& scene, const Part& part, dBodyID body, dBodyID parent, const zkVec3& lift) {
    const zkVec3 p = part.joint + lift;
    switch (part.kind) {
        case Kind::Root:
        case Kind::Ball: {
            dJointID ball = dJointCreateBall(scene.world, nullptr);
            dJointAttach(ball, body, parent);
            dJointSetBallAnchor(ball, p.x, p.y, p.z);
            // Root and Ball both land here, so the pelvis anchor counts towards ODE's joint error
            // as it does in RunOurs.
            scene.balls.push_back(ball);
            if (part.kind == Kind::Ball) {
                OdeConeStandIn(scene, body, parent, part.angle);
            }
            break;
        }
        case Kind::Universal: {
            dJointID universal = dJointCreateUniversal(scene.world, nullptr);
            dJointAttach(universal, body, parent);
            dJointSetUniversalAnchor(universal, p.x, p.y, p.z);
            dJointSetUniversalAxis1(universal, 1, 0, 0);
            dJointSetUniversalAxis2(universal, 0, 1, 0);
            break;
        }
        case Kind::Hinge: {
            dJointID hinge = dJointCreateHinge(scene.world, nullptr);
            dJointAttach(hinge, body, parent);
            dJointSetHingeAnchor(hinge, p.x, p.y, p.z);
            dJointSetHingeAxis(hinge, part.axis.x, part.axis.y, part.axis.z);
            // ODE measures a hinge's angle from the pose in which its anchor and axis were set, so
            // the bodies must already stand in place. As the stops are symmetric, the sign of the
            // angle does not matter.
            dJointSetHingeParam(hinge, dParamLoStop, -0.5 * part.angle * DEG);
            dJointSetHingeParam(hinge, dParamHiStop, 0.5 * part.angle * DEG);
            break;
        }
    }
}

OdeScene MakeOdeHumanoid(bool onFloor) {
    OdeScene scene = NewScene(onFloor);
    const zkVec3 lift = Lift(onFloor);
    for (size_t i = 0; i < Humanoid().size(); i++) {
        const Part& part = Humanoid()[i];
        dBodyID body = OdeBox(scene, part.centre + lift, part.half, onFloor);
        const zkVec3 v = StartVelocity(static_cast<int>(i));
        dBodySetLinearVel(body, v.x, v.y, v.z);
        if (part.kind != Kind::Root || !onFloor) {
            AddOdeJoint(scene, part, body, part.parent >= 0 ? scene.bodies[part.parent] : nullptr, lift);
        }
    }
    return scene;
}

// Hinge-2 wheels: axis 1 up (suspension along it through ERP/CFM), axis 2 the axle, driven.
OdeScene MakeOdeVehicle() {
    OdeScene scene = NewScene(true);
    dBodyID chassis = OdeBox(scene, zkVec3(0, 0, CHASSIS_Z), zkVec3(CHASSIS_HALF[0], CHASSIS_HALF[1], CHASSIS_HALF[2]),
                             true);
    // A linear spring that holds the body about as high as our quadratic one
    // (400 times the squared compression), turned into ERP and CFM for the step.
    const double kp = 2500.0;
    const double kd = 200.0;
    // ODE's usual conversion of a spring and damper for a fixed step: STEP * kp is 41.7, which
    // gives an ERP of about 0.17 and a CFM of about 0.0041. Both depend on STEP, so they hold for
    // that step length only.
    const double erp = STEP * kp / (STEP * kp + kd);
    const double cfm = 1.0 / (STEP * kp + kd);
    for (int i = 0; i < 4; i++) {
        const zkVec3 at(WHEEL_CORNERS[i][0], WHEEL_CORNERS[i][1], CHASSIS_Z - 8.0f);
        dBodyID wheel = dBodyCreate(scene.world);
        dMass mass;
        dMassSetSphereTotal(&mass, 1.0, WHEEL_RADIUS);
        dBodySetMass(wheel, &mass);
        dBodySetPosition(wheel, at.x, at.y, at.z);
        dGeomSetBody(dCreateSphere(scene.space, WHEEL_RADIUS), wheel);
        dJointID joint = dJointCreateHinge2(scene.world, nullptr);
        // The order matters: axis 1 is fixed to the first body, the chassis, and axis 2 to the
        // second, the wheel.
        dJointAttach(joint, chassis, wheel);
        dJointSetHinge2Anchor(joint, at.x, at.y, at.z);
        const dReal axes[2][3] = {{0, 0, 1}, {0, 1, 0}};
        dJointSetHinge2Axes(joint, axes[0], axes[1]);
        dJointSetHinge2Param(joint, dParamSuspensionERP, erp);
        dJointSetHinge2Param(joint, dParamSuspensionCFM, cfm);
        // Equal stops at 0 lock the steering about axis 1, leaving the wheel its spin and its
        // suspension travel.
        dJointSetHinge2Param(joint, dParamLoStop, 0);
        dJointSetHinge2Param(joint, dParamHiStop, 0);
        // ODE wants radians per second: 30 / 3 is 10, so the rim moves at 30 units per second.
        dJointSetHinge2Param(joint, dParamVel2, -MOTOR_VELOCITY / WHEEL_RADIUS);
        dJointSetHinge2Param(joint, dParamFMax2, MOTOR_FORCE);
        scene.bodies.push_back(wheel);
    }
    return scene;
}

void RunOde(OdeScene& scene, bool floor, EndState& end) {
    for (int step = 0; step < STEPS; step++) {
        if (floor) {
            // The callback gets this scene as its data pointer and adds contacts for the coming
            // step, so the call has to come before dWorldStep.
            dSpaceCollide(scene.space, &scene, &odebench::OdeNearCallback);
        }
        dWorldStep(scene.world, STEP);
        // Contact joints are valid for one step. Left in the group, they would pile up and hold
        // bodies at contacts that have passed.
        dJointGroupEmpty(scene.contacts);
    }
    end.origins.clear();
    for (dBodyID body : scene.bodies) {
        const dReal* p = dBodyGetPosition(body);
        end.origins.push_back(zkVec3(static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])));
    }
    end.jointError = odebench::OdeBallError(scene);
    // Ends the scene, so the positions and the joint error have to be read before this, and the
    // caller must not use the scene afterwards.
    odebench::DestroyOdeScene(scene);
}

void BM_Humanoid_Ours(benchmark::State& state) {
    const bool onFloor = state.range(0) != 0;
    for (auto _ : state) {
        // Building and deleting the figure fall inside the timed loop, as they do on ODE's side;
        // against 10,000 steps they weigh little.
        BenchJointOwner* owner = MakeOurHumanoid(onFloor);
        RunOurs(owner, ourEnds[onFloor ? 1 : 0]);
        delete owner;
    }
}

void BM_Humanoid_Ode(benchmark::State& state) {
    const bool onFloor = state.range(0) != 0;
    for (auto _ : state) {
        OdeScene scene = MakeOdeHumanoid(onFloor);
        RunOde(scene, onFloor, odeEnds[onFloor ? 1 : 0]);
    }
}

void BM_Vehicle_Ours(benchmark::State& state) {
    for (auto _ : state) {
        OurVehicle vehicle = MakeOurVehicle();
        RunOurs(vehicle.owner, ourEnds[2]);
        // The owner goes first, while the wheel models its suspensions point to still exist; they
        // are freed when vehicle leaves scope.
        delete vehicle.owner;
    }
}

void BM_Vehicle_Ode(benchmark::State& state) {
    for (auto _ : state) {
        OdeScene scene = MakeOdeVehicle();
        RunOde(scene, true, odeEnds[2]);
    }
}

// The arguments become part of the names, "/0" for anchored and "/1" for dropped, and main looks
// the times up by exactly those names.
BENCHMARK(BM_Humanoid_Ours)->Arg(0)->Arg(1)->Apply(WholeRuns);
BENCHMARK(BM_Humanoid_Ode)->Arg(0)->Arg(1)->Apply(WholeRuns);
BENCHMARK(BM_Vehicle_Ours)->Apply(WholeRuns);
BENCHMARK(BM_Vehicle_Ode)->Apply(WholeRuns);

// Mean and largest distance between the same bodies' end positions.
void PrintEndDifference(const char* label, const EndState& ours, const EndState& ode, size_t bodies) {
    // Skips the line when either side was not run, as with a benchmark filter, since its origins
    // are then empty.
    if (ours.origins.size() < bodies || ode.origins.size() < bodies) {
        return;
    }
    double sum = 0.0;
    double worst = 0.0;
    for (size_t i = 0; i < bodies; i++) {
        const double d = (ours.origins[i] - ode.origins[i]).Length();
        sum += d;
        worst = std::max(worst, d);
    }
    std::printf("  %s: end positions differ by %.3g on average, %.3g at most; mean ball-joint error ours %.3g, "
                "ODE %.3g\n",
                label, sum / bodies, worst, ours.jointError, ode.jointError);
}

}  // namespace

int main(int argc, char** argv) {
    // Must come before the first ODE world is created, and dCloseODE after the last is destroyed;
    // RunBenchmarks lies between the two.
    dInitODE2(0);
    FigureBenchCVars figureSettings;
    // A named local, so that the setting lasts until main returns and covers all the runs. Limits
    // have to be on here, because ODE's stops are always active.
    BenchCVar skipLimits(af_skipLimits, "0");
    const int result = RunBenchmarks(
        argc, argv, [] { World().StartBoxRoom("jointroom", 8192, 1024, -128, 1024); },
        [](const zkBenchTimes& times) {
            std::printf("%d steps of 1/60 s; our time / ODE dWorldStep time:\n", STEPS);
            times.PrintRatio("humanoid anchored, no contacts", "BM_Humanoid_Ours/0", "BM_Humanoid_Ode/0");
            times.PrintRatio("humanoid dropped on a floor", "BM_Humanoid_Ours/1", "BM_Humanoid_Ode/1");
            times.PrintRatio("four-wheel body driving", "BM_Vehicle_Ours", "BM_Vehicle_Ode");
            const size_t parts = Humanoid().size();
            PrintEndDifference("humanoid anchored", ourEnds[0], odeEnds[0], parts);
            PrintEndDifference("humanoid on the floor", ourEnds[1], odeEnds[1], parts);
            // Compares one body because index 0 is the chassis on both sides and our wheels have
            // no bodies to pair with ODE's.
            PrintEndDifference("four-wheel body (chassis)", ourEnds[2], odeEnds[2], 1);
            if (!ourEnds[2].origins.empty() && !odeEnds[2].origins.empty()) {
                std::printf("  chassis travelled: ours %.4g, ODE %.4g units along x\n", ourEnds[2].origins[0].x,
                            odeEnds[2].origins[0].x);
            }
        });
    dCloseODE();
    return result;
}
