// 500 boxes dropped apart onto a floor, stepped in 16 ms steps until every
// one rests: our rigid bodies in the game's clip world against Bullet's
// btDiscreteDynamicsWorld (float) and ODE's quick-step world (double), with
// gravity 1066, the same masses and placements and no stacks. Each run is
// one whole drop; the report prints milliseconds per step while the boxes
// move, the steps to rest, the boxes lying on a face and the ratios. Our
// bodies test rest on a contact hull; the others sleep below matching speeds
// (10 units/s, sqrt(10) rad/s). A run fails unless all its boxes come to
// rest on the floor.

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>
#include <ode/ode.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "baselib/math/Angles.h"
#include "bench/support/BenchSupport.h"
#include "bench/support/GameFloor.h"
#include "framework/GameAPI.h"
#include "game/GameLocal.h"
#include "game/props/Moveable.h"
#include "game/gamesys/Class.h"
#include "game/gamesys/Event.h"
#include "game/physics/clip/ClipModel.h"
#include "game/physics/Physics_RigidBody.h"

namespace {

using benchfloor::GameFloor;

constexpr int BOXES = 500;
// 500 boxes in rows of 23 fill 21 rows and put the last 17 in a 22nd.
constexpr int ROW = 23;
// A box's longest diagonal is 16 * sqrt(3), about 27.7, so at 40 apart neighbours cannot overlap
// at the start, whatever their tilt.
constexpr float SPACING = 40.0f;
constexpr float HALF = 8.0f;
constexpr float DROP_HEIGHT = 64.0f;
constexpr float GRAVITY = 1066.0f;
constexpr float DENSITY = 1.0f;
// The 16s are the full sides, 2 * HALF, and must follow it. This gives 4096, which Bullet and ODE
// take as a mass, while our body is given DENSITY and the box shape instead.
constexpr float MASS = 16.0f * 16.0f * 16.0f * DENSITY;
constexpr int STEP_MSEC = 16;
// The same step as STEP_MSEC, in seconds for Bullet and ODE. Change both together or the engines
// simulate different drops.
constexpr float STEP_SEC = 0.016f;
// Caps a drop at 2000 * 16 ms = 32 simulated seconds, so a box that keeps moving cannot hang the
// run.
constexpr int MAX_STEPS = 2000;
constexpr float SLEEP_LINEAR = 10.0f;
constexpr float SLEEP_ANGULAR = 3.1622777f;

// Start placement of box i: a grid over the floor, each tilted its own way.
void Placement(int i, zkVec3& origin, zkAngles& angles) {
    // Half the width of a full row: 22 gaps * 40 / 2 = 440, which centres x on 0.
    const float extent = (ROW - 1) * SPACING * 0.5f;
    // The integer division i / ROW picks the row before anything becomes a float. Box 100 is in
    // column 8, row 4, so it starts at x = 320 - 440 = -120 and y = 160 - 440 = -280.
    origin.Set((i % ROW) * SPACING - extent, (i / ROW) * SPACING - extent, DROP_HEIGHT);
    // The angles depend on the index alone, so the three engines get the same tilts on each run.
    // Box 100 gets 3700 % 90 = 10, 5300 % 360 = 260 and 1100 % 45 = 20 degrees.
    angles.Set(static_cast<float>((i * 37) % 90), static_cast<float>((i * 53) % 360), static_cast<float>((i * 11) % 45));
}

// A run's end: whether its boxes all came to rest on the floor before the
// step limit (their centres between a face's and a corner's height above
// it: each side must have done the whole drop), and how many lie on a face
// (a box put to sleep balanced on an edge stands higher).
struct restState_t {
    bool onFloor = false;
    int facesDown = 0;
};

// Shared by the three benchmarks, so their end states are judged by one rule. Heights are box
// centres above a floor at z = 0.
restState_t RestState(int steps, const std::vector<float>& heights) {
    constexpr float HEIGHT_TOLERANCE = 0.5f;
    constexpr float CORNER_HEIGHT = HALF * 1.7320508f;
    restState_t rest;
    // Reaching the limit counts as not at rest, even if the last box stopped on that very step.
    rest.onFloor = steps < MAX_STEPS;
    for (float z : heights) {
        // With HALF 8 the accepted centres lie between 7.5 and about 14.36. One box outside that
        // range, fallen through or held up, turns the result false for good.
        rest.onFloor = rest.onFloor && z > HALF - HEIGHT_TOLERANCE && z < CORNER_HEIGHT + HEIGHT_TOLERANCE;
        // A box balanced on an edge has its centre near 8 * sqrt(2) = 11.3: it passes the floor
        // test above but is not counted here.
        rest.facesDown += std::fabs(z - HALF) <= HEIGHT_TOLERANCE ? 1 : 0;
    }
    return rest;
}

const char* const NOT_AT_REST = "every box must come to rest on the floor";

// Results handed from the benchmarks to the report in main. Each run overwrites them, so the
// report sees the last run's values next to the median times. They are doubles so that the ratios
// are not cut to integers.
double ourSteps = 0.0;
double bulletSteps = 0.0;
double odeSteps = 0.0;
int ourFacesDown = 0;
int bulletFacesDown = 0;
int odeFacesDown = 0;

void BM_OurRigidBodies(benchmark::State& state) {
    int steps = 0;
    bool rested = true;
    int facesDown = 0;
    for (auto _ : state) {
        // Building the 500 entities and bodies is kept out of the time; the clock runs again just
        // before the first step.
        state.PauseTiming();
        std::vector<zkEntity*> owners;
        std::vector<std::unique_ptr<zkPhysics_RigidBody>> bodies;
        for (int i = 0; i < BOXES; i++) {
            zkVec3 origin;
            zkAngles angles;
            Placement(i, origin, angles);
            // The moveable's own body leaves the clip world: the benchmark's body is the one that collides.
            zkDict args;
            SetTestMoveableKeys(args);
            zkEntity* ent = gameLocal.SpawnEntityType(zkMoveable::Type, &args);
            ent->GetPhysics()->UnlinkClip();
            auto body = std::make_unique<zkPhysics_RigidBody>();
            body->SetSelf(ent);
            zkTraceModel trm;
            trm.SetupBox(zkBounds(zkVec3(-HALF, -HALF, -HALF), zkVec3(HALF, HALF, HALF)));
            body->SetClipModel(new zkClipModel(trm), DENSITY);
            body->SetOrigin(origin);
            body->SetAxis(angles.ToMat3());
            // The entity receives a bare pointer. The body belongs to the vector below and has to
            // stay there while it is being stepped.
            ent->SetPhysics(body.get());
            owners.push_back(ent);
            bodies.push_back(std::move(body));
        }
        state.ResumeTiming();
        steps = 0;
        int moving = BOXES;
        while (moving > 0 && steps < MAX_STEPS) {
            // The clock moves on before the bodies are evaluated, because Evaluate takes the end
            // time of the step. It is not set back between runs.
            gameLocal.time += STEP_MSEC;
            // Counted afresh each step, so a box set moving again counts again. The drop ends at
            // the first step after which no box moves.
            moving = 0;
            for (auto& body : bodies) {
                body->Evaluate(STEP_MSEC, gameLocal.time);
                moving += body->IsAtRest() ? 0 : 1;
            }
            steps++;
        }
        state.PauseTiming();
        std::vector<float> heights;
        for (auto& body : bodies) {
            heights.push_back(body->GetOrigin().z);
        }
        const restState_t rest = RestState(steps, heights);
        // One bad drop marks the whole run as failed, while the face count is simply that of the
        // latest drop.
        rested = rested && rest.onFloor;
        facesDown = rest.facesDown;
        bodies.clear();
        for (zkEntity* ent : owners) {
            delete ent;
        }
        // The benchmark loop stops the clock itself when it ends, so the clock must be running
        // again by then.
        state.ResumeTiming();
    }
    if (!rested) {
        state.SkipWithError(NOT_AT_REST);
    }
    ourSteps = steps;
    ourFacesDown = facesDown;
    state.counters["steps"] = steps;
}

void BM_Bullet(benchmark::State& state) {
    int steps = 0;
    bool rested = true;
    int facesDown = 0;
    for (auto _ : state) {
        state.PauseTiming();
        btDefaultCollisionConfiguration config;
        btCollisionDispatcher dispatcher(&config);
        btDbvtBroadphase broadphase;
        btSequentialImpulseConstraintSolver solver;
        // The world keeps pointers to the four objects above. Being declared last of them, it is
        // destroyed before they are.
        btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
        world.setGravity(btVector3(0, 0, -GRAVITY));
        // Bullet takes half extents: the slab is 1200 x 1200 x 32, and centred at z = -16 its top
        // lies at 0. The grid reaches 440 from the middle, well inside the slab's 600.
        btBoxShape groundShape(btVector3(600, 600, 16));
        btDefaultMotionState groundMotion(btTransform(btQuaternion::getIdentity(), btVector3(0, 0, -16)));
        // A mass of 0 makes the body static in Bullet.
        btRigidBody ground(btRigidBody::btRigidBodyConstructionInfo(0, &groundMotion, &groundShape));
        world.addRigidBody(&ground);
        btBoxShape boxShape(btVector3(HALF, HALF, HALF));
        btVector3 inertia;
        // The boxes are alike, so one shape and one inertia serve them all.
        boxShape.calculateLocalInertia(MASS, inertia);
        std::vector<std::unique_ptr<btDefaultMotionState>> motions;
        std::vector<std::unique_ptr<btRigidBody>> bodies;
        for (int i = 0; i < BOXES; i++) {
            zkVec3 origin;
            zkAngles angles;
            Placement(i, origin, angles);
            btQuaternion rotation;
            // Bullet wants radians, in the order yaw (z), pitch (y), roll (x); the factor is pi /
            // 180.
            rotation.setEulerZYX(angles.yaw * 0.017453292f, angles.pitch * 0.017453292f, angles.roll * 0.017453292f);
            motions.push_back(std::make_unique<btDefaultMotionState>(
                btTransform(rotation, btVector3(origin.x, origin.y, origin.z))));
            btRigidBody::btRigidBodyConstructionInfo info(MASS, motions.back().get(), &boxShape, inertia);
            info.m_linearSleepingThreshold = SLEEP_LINEAR;
            info.m_angularSleepingThreshold = SLEEP_ANGULAR;
            bodies.push_back(std::make_unique<btRigidBody>(info));
            world.addRigidBody(bodies.back().get());
        }
        state.ResumeTiming();
        steps = 0;
        int moving = BOXES;
        while (moving > 0 && steps < MAX_STEPS) {
            // With 0 as the substep limit Bullet advances by exactly the time passed in, without
            // interpolating, so one call is one step as in the other loops.
            world.stepSimulation(STEP_SEC, 0, STEP_SEC);
            moving = 0;
            for (auto& body : bodies) {
                // A slow body stays active until Bullet's sleep delay has passed, so that wait is
                // part of the steps to rest.
                moving += body->isActive() ? 1 : 0;
            }
            steps++;
        }
        state.PauseTiming();
        std::vector<float> heights;
        for (auto& body : bodies) {
            heights.push_back(body->getCenterOfMassPosition().z());
        }
        const restState_t rest = RestState(steps, heights);
        rested = rested && rest.onFloor;
        facesDown = rest.facesDown;
        // The bodies are declared after the world and so are destroyed before it. They must leave
        // it first, or its destructor would reach freed bodies.
        for (auto& body : bodies) {
            world.removeRigidBody(body.get());
        }
        world.removeRigidBody(&ground);
        state.ResumeTiming();
    }
    if (!rested) {
        state.SkipWithError(NOT_AT_REST);
    }
    bulletSteps = steps;
    bulletFacesDown = facesDown;
    state.counters["steps"] = steps;
}

struct OdeWorld {
    dWorldID world;
    dJointGroupID contacts;
};

// Called by dSpaceCollide for each pair of geoms that may touch. It turns their contact points
// into joints that the next world step solves; a pair that does not really touch gives a count of
// 0 and adds none.
void NearCallback(void* data, dGeomID a, dGeomID b) {
    auto* ode = static_cast<OdeWorld*>(data);
    constexpr int MAX_CONTACTS = 4;
    dContact contact[MAX_CONTACTS];
    // The contact geoms sit inside the larger dContact records, so the stride must be the size of
    // the whole record.
    const int count = dCollide(a, b, MAX_CONTACTS, &contact[0].geom, sizeof(dContact));
    for (int i = 0; i < count; i++) {
        contact[i].surface.mode = dContactBounce;
        contact[i].surface.mu = 0.6;
        contact[i].surface.bounce = 0.6;
        // Contacts slower than this do not bounce, which lets the boxes settle instead of hopping
        // on.
        contact[i].surface.bounce_vel = 10.0;
        dJointID joint = dJointCreateContact(ode->world, ode->contacts, &contact[i]);
        // The floor plane has no body, so dGeomGetBody gives 0 for it and the joint ties the box
        // to the static world.
        dJointAttach(joint, dGeomGetBody(a), dGeomGetBody(b));
    }
}

void BM_ODE(benchmark::State& state) {
    int steps = 0;
    bool rested = true;
    int facesDown = 0;
    for (auto _ : state) {
        state.PauseTiming();
        OdeWorld ode{dWorldCreate(), dJointGroupCreate(0)};
        dSpaceID space = dHashSpaceCreate(nullptr);
        dWorldSetGravity(ode.world, 0, 0, -GRAVITY);
        // New bodies copy the world's auto-disable settings when created, so the flag and both
        // thresholds must be set before the loop below.
        dWorldSetAutoDisableFlag(ode.world, 1);
        dWorldSetAutoDisableLinearThreshold(ode.world, SLEEP_LINEAR);
        dWorldSetAutoDisableAngularThreshold(ode.world, SLEEP_ANGULAR);
        // The plane with normal (0, 0, 1) and distance 0: the floor at z = 0.
        dCreatePlane(space, 0, 0, 1, 0);
        std::vector<dBodyID> bodies;
        for (int i = 0; i < BOXES; i++) {
            zkVec3 origin;
            zkAngles angles;
            Placement(i, origin, angles);
            dBodyID body = dBodyCreate(ode.world);
            dMass mass;
            // ODE takes full side lengths, where Bullet took half extents.
            dMassSetBoxTotal(&mass, MASS, 2 * HALF, 2 * HALF, 2 * HALF);
            dBodySetMass(body, &mass);
            dBodySetPosition(body, origin.x, origin.y, origin.z);
            const zkMat3 axis = angles.ToMat3();
            // A dMatrix3 is stored by rows of four, the fourth being padding. The rows of our
            // matrix are the box's axes and ODE wants them as columns, hence the swapped indices.
            dMatrix3 rotation = {axis[0][0], axis[1][0], axis[2][0], 0, axis[0][1], axis[1][1], axis[2][1], 0,
                                 axis[0][2], axis[1][2], axis[2][2], 0};
            dBodySetRotation(body, rotation);
            dGeomID geom = dCreateBox(space, 2 * HALF, 2 * HALF, 2 * HALF);
            dGeomSetBody(geom, body);
            bodies.push_back(body);
        }
        state.ResumeTiming();
        steps = 0;
        int moving = BOXES;
        while (moving > 0 && steps < MAX_STEPS) {
            // The order matters: colliding creates the contact joints, the step uses them, and
            // emptying the group drops them. Left in place, old contacts would pile up and keep
            // acting on later steps.
            dSpaceCollide(space, &ode, NearCallback);
            dWorldQuickStep(ode.world, STEP_SEC);
            dJointGroupEmpty(ode.contacts);
            moving = 0;
            for (dBodyID body : bodies) {
                moving += dBodyIsEnabled(body) ? 1 : 0;
            }
            steps++;
        }
        state.PauseTiming();
        std::vector<float> heights;
        for (dBodyID body : bodies) {
            heights.push_back(static_cast<float>(dBodyGetPosition(body)[2]));
        }
        const restState_t rest = RestState(steps, heights);
        rested = rested && rest.onFloor;
        facesDown = rest.facesDown;
        // Destroying the space also destroys its geoms, which refer to the bodies, so it comes
        // before the world that frees those bodies.
        dSpaceDestroy(space);
        dJointGroupDestroy(ode.contacts);
        dWorldDestroy(ode.world);
        state.ResumeTiming();
    }
    if (!rested) {
        state.SkipWithError(NOT_AT_REST);
    }
    odeSteps = steps;
    odeFacesDown = facesDown;
    state.counters["steps"] = steps;
}

}  // namespace

// One iteration is one whole drop, so the reported time divided by the step count gives the time
// per step.
BENCHMARK(BM_OurRigidBodies)->Apply(MediansOfRepetitions)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Bullet)->Apply(MediansOfRepetitions)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ODE)->Apply(MediansOfRepetitions)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv) {
    return RunBenchmarks(
        argc, argv,
        [] {
            // ODE must be initialised before its first call in BM_ODE; the matching dCloseODE ends
            // the report, once the benchmarks are done.
            dInitODE2(0);
            // Static, because the benchmarks use the game after this setup function has returned.
            static GameFloor game;
            game.Start();
            gameLocal.gravity.Set(0.0f, 0.0f, -GRAVITY);
        },
        [](const zkBenchTimes& times) {
            // Medians of whole drops, in the benchmarks' unit (ms).
            const double ours = times.Time("BM_OurRigidBodies");
            const double bullet = times.Time("BM_Bullet");
            const double odeTime = times.Time("BM_ODE");
            const char* const line = "  %-10s %8.0f steps to rest, %8.3f ms per step, %d of %d boxes on a face\n";
            std::printf(line, "ours", ourSteps, ours / ourSteps, ourFacesDown, BOXES);
            std::printf(line, "Bullet", bulletSteps, bullet / bulletSteps, bulletFacesDown, BOXES);
            std::printf(line, "ODE", odeSteps, odeTime / odeSteps, odeFacesDown, BOXES);
            // Below 1 means our step is cheaper. Multiplied by the ratio of steps to rest printed
            // next, it gives the ratio for whole drops.
            std::printf("  ms per step, ours / Bullet: %.2f, ours / ODE: %.2f\n", (ours / ourSteps) / (bullet / bulletSteps),
                        (ours / ourSteps) / (odeTime / odeSteps));
            std::printf("  steps to rest, ours / Bullet: %.2f, ours / ODE: %.2f\n", ourSteps / bulletSteps,
                        ourSteps / odeSteps);
            dCloseODE();
        });
}
