// How a rigid body advances: the step, the integration and its derivatives,
// the collision sweep and impulse, contacts, friction, rest and dropping.

#include <cmath>

#include "baselib/geometry/Winding.h"
#include "collision/CollisionModel.h"
#include "game/EngineAccess.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/physics/clip/Clip.h"
#include "game/physics/clip/ContactLists.h"
#include "game/physics/Physics_RigidBody.h"
#include "game/physics/Physics_Static.h"
#include "game/physics/Push.h"
#include "game/entity/Entity.h"
#include "game/specific/player/Player.h"
#include "game/specific/projectiles/ProjectileSniper.h"
#include "game/standins/PushedEntities.h"

namespace {

constexpr float CONTACT_DEPTH = 0.25f;
constexpr float SWEEP_AXIS_EPSILON = 1e-6f;
constexpr float TINY_FRACTION = 0.0001f;
// Compared with the contact normal taken along gravity: -1 is level ground, and -0.7 allows a lean
// of about 45 degrees.
constexpr float REST_MAX_SLOPE = -0.7f;
constexpr float HULL_EPSILON = 0.1f;
constexpr float REST_MAX_SPEED = 10.0f;
constexpr float REST_MAX_FALL_SPEED = 20.0f;
constexpr float REST_MAX_SPIN_SQR = 10.0f;
constexpr float DROP_DISTANCE = 128.0f;
// A master at least this fraction of the body's volume is too big to push with.
constexpr float BIG_MASTER_FRACTION = 0.25f;
constexpr int IMPULSE_ARROW_SIZE = 25;
constexpr int IMPULSE_ARROW_LIFETIME = 2000;

// Multiplied from the left onto a matrix it crosses v with each column: row 0 times a column a
// gives v.y * a.z - v.z * a.y, the x of v cross a.
zkMat3 SkewSymmetric(const zkVec3& v) { return zkMat3(0.0f, -v.z, v.y, v.z, 0.0f, -v.x, -v.y, v.x, 0.0f); }

// Rows normalised in order; a zero row stays as it is.
void OrthonormalizeRows(zkMat3& m) {
    m[0].Normalize();
    // Row 0 keeps its direction. Row 2 is rebuilt square to rows 0 and 1, then row 1 square to the
    // other two, so the order matters and the old row 2 has no say.
    m[2] = m[0].Cross(m[1]);
    m[2].Normalize();
    m[1] = m[2].Cross(m[0]);
    m[1].Normalize();
}

float Volume(const zkBounds& bounds) {
    const zkVec3 size = bounds.max - bounds.min;
    // Without this test two negative sides would multiply to a positive volume: -1 by -1 by 2
    // would count as 2.
    if (size.x <= 0.0f || size.y <= 0.0f || size.z <= 0.0f) {
        return 0.0f;
    }
    return size.x * size.y * size.z;
}

bool AxesDiffer(const zkMat3& a, const zkMat3& b) {
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 3; j++) {
            if (std::fabs(a[i][j] - b[i][j]) > SWEEP_AXIS_EPSILON) {
                return true;
            }
        }
    }
    return false;
}

// Impulse magnitude along a unit direction at r for a unit change of speed.
float EffectiveInverseMass(float inverseMass, const zkMat3& worldInverseInertia, const zkVec3& r, const zkVec3& dir) {
    // This is the speed gained along dir per unit of impulse at r, so callers divide the speed
    // they want by it. A body of mass 2 pushed through its centre gives 0.5, and 3 units of speed
    // then take an impulse of 6.
    return inverseMass + ((worldInverseInertia * r.Cross(dir)).Cross(r)) * dir;
}

}  // namespace

// Called by the integrator during Integrate, with the body as client data. The external force and
// torque come from current and not from the state array, so they stay constant over the step.
// Integrate adds gravity afterwards.
void zkPhysics_RigidBody::ComputeDerivatives(float, const void* clientData, const float* state, float* derivatives) {
    const auto* body = static_cast<const zkPhysics_RigidBody*>(clientData);
    const auto* s = reinterpret_cast<const rbMotionState_t*>(state);
    auto* d = reinterpret_cast<rbMotionState_t*>(derivatives);
    const zkMat3 worldInverseInertia = s->orientation * body->inverseInertiaTensor * s->orientation.Transpose();
    const zkVec3 angularVelocity = worldInverseInertia * s->angularMomentum;
    d->position = body->inverseMass * s->linearMomentum;
    d->orientation = SkewSymmetric(angularVelocity) * s->orientation;
    d->linearMomentum = -body->linearFriction * s->linearMomentum + body->current.externalForce;
    d->angularMomentum = -body->angularFriction * s->angularMomentum + body->current.externalTorque;
}

// Current is changed in place for the integrator and put back before the return. Next must come in
// as a copy of current, since only its motion and rest time are written here.
int zkPhysics_RigidBody::Integrate(float deltaTime, rbState_t& next) {
    const zkVec3 position = current.i.position;
    current.i.position = WorldCenterOfMass();
    current.i.orientation.TransposeSelf();
    integrator->Evaluate(reinterpret_cast<const float*>(&current.i), reinterpret_cast<float*>(&next.i), 0.0f,
                         deltaTime);
    OrthonormalizeRows(next.i.orientation);
    // Added after the step, gravity gets no friction in this step and, the step being explicit,
    // moves the position only from the next one.
    next.i.linearMomentum += deltaTime * gravityVector * mass;
    current.i.orientation.TransposeSelf();
    next.i.orientation.TransposeSelf();
    current.i.position = position;
    // Turns the centre of mass back into the model's origin. It needs next's axes as rows again,
    // so it follows the transpose.
    next.i.position -= centerOfMass * next.i.orientation;
    next.atRest = current.atRest;
    return next.atRest;
}

bool zkPhysics_RigidBody::CheckForCollisions(float, rbState_t& next, traceResult_t& collision) {
    const zkMat3 axis = AxesDiffer(current.i.orientation, next.i.orientation)
                            ? current.i.orientation.Transpose() * next.i.orientation
                            : mat3Identity;
    zkRotation rotation = axis.ToRotation();
    rotation.SetOrigin(current.i.position);
    if (!gameLocal.clip.Motion(collision, current.i.position, next.i.position, rotation, clipModel,
                               current.i.orientation, clipMask, self)) {
        return false;
    }
    // An owner that refuses the hit lets the body pass: next keeps the whole step, though the
    // trace is filled in.
    if (self != nullptr && !self->AllowCollision(collision)) {
        return false;
    }
    next.i.position = collision.endpos;
    next.i.orientation = collision.endAxis;
    // The hit discards the step's friction, forces and gravity, so ResolveCollision works from the
    // momenta the body came in with.
    next.i.linearMomentum = current.i.linearMomentum;
    next.i.angularMomentum = current.i.angularMomentum;
    return true;
}

// Expects current to hold the placement at the hit already. The impulse is written only when the
// contact slot has an entity, and Evaluate gives that entity the opposite one. A true result, from
// the owner's Collide, stops the body.
bool zkPhysics_RigidBody::ResolveCollision(const traceResult_t& collision, zkVec3& impulse) {
    zkEntity* other = ContactSlotEntity(collision.c.entityNum);
    if (other == nullptr) {
        return false;
    }
    impactInfo_t info;
    other->GetImpactInfo(self, collision.c.contactId, collision.c.point, &info);
    const zkMat3 worldInverseInertia = WorldInverseInertia();
    const zkVec3& normal = collision.c.normal;
    const zkVec3 r = collision.c.point - WorldCenterOfMass();
    const zkVec3 velocity = VelocityAt(r, worldInverseInertia) - info.velocity;
    const float normalSpeed = velocity * normal;
    // Slow contacts get a fixed push apart, faster ones bounce. With bouncyness 0.6, meeting at
    // 100 gives 160 and the bodies part at 60; meeting at 5 gives 10 and they part at 5.
    const float numerator = normalSpeed > -STOP_SPEED ? STOP_SPEED : -(1.0f + bouncyness) * normalSpeed;
    float denominator = EffectiveInverseMass(inverseMass, worldInverseInertia, r, normal);
    if (info.invMass != 0.0f) {
        denominator += EffectiveInverseMass(info.invMass, info.invInertiaTensor, info.position, normal);
    }
    impulse = (numerator / denominator) * normal;
    current.i.linearMomentum += impulse;
    current.i.angularMomentum += r.Cross(impulse);
    // A hit right at the start of the sweep leaves the body no room, so half its momentum is taken
    // away.
    if (collision.fraction < TINY_FRACTION) {
        current.i.linearMomentum *= 0.5f;
        current.i.angularMomentum *= 0.5f;
    }
    return self != nullptr && self->Collide(collision, velocity);
}

bool zkPhysics_RigidBody::EvaluateContacts() {
    ClearContacts();
    zkVec6 dir;
    // One step of gravity is added so that a body without momentum still looks for contacts below
    // it. This reads lastTimeStep, which Evaluate sets first.
    dir.SubVec3(0) = current.i.linearMomentum + current.lastTimeStep * gravityVector * mass;
    dir.SubVec3(0).Normalize();
    dir.SubVec3(1) = current.i.angularMomentum;
    dir.SubVec3(1).Normalize();
    contactPoint_t found[MAX_CONTACTS];
    const int count = gameLocal.clip.Contacts(found, MAX_CONTACTS, clipModel->GetOrigin(), dir, CONTACT_DEPTH,
                                              clipModel, clipModel->GetAxis(), clipMask, self);
    for (int i = 0; i < count; i++) {
        contacts.Append(found[i]);
    }
    AddContactEntitiesForContacts();
    return count != 0;
}

// Contacts are worked through one after another, each starting from the momenta the one before
// left. The placement stays fixed, so the inertia is computed once.
void zkPhysics_RigidBody::ApplyContactFriction() {
    const zkVec3 massCenter = WorldCenterOfMass();
    const zkMat3 worldInverseInertia = WorldInverseInertia();
    for (int i = 0; i < contacts.Num(); i++) {
        const zkVec3& normal = contacts[i].normal;
        const zkVec3 r = contacts[i].point - massCenter;
        const zkVec3 velocity = VelocityAt(r, worldInverseInertia);
        const zkVec3 normalVelocity = (velocity * normal) * normal;
        zkVec3 tangent = -(velocity - normalVelocity);
        const float magnitude = tangent.Length();
        tangent.Normalize();
        // A friction of 0.25 takes a quarter of the sliding speed off at this point. Without
        // sliding, tangent and impulse are zero.
        zkVec3 impulse = (contactFriction * magnitude /
                          EffectiveInverseMass(inverseMass, worldInverseInertia, r, tangent)) *
                         tangent;
        current.i.linearMomentum += impulse;
        current.i.angularMomentum += r.Cross(impulse);
        // Motion into the surface is cancelled in full, without bounce; motion away is left alone.
        if (normalVelocity * normal < 0.0f) {
            zkVec3 out = -normalVelocity;
            const float speed = out.Length();
            out.Normalize();
            impulse = (speed / EffectiveInverseMass(inverseMass, worldInverseInertia, r, out)) * out;
            current.i.linearMomentum += impulse;
            current.i.angularMomentum += r.Cross(impulse);
        }
    }
}

bool zkPhysics_RigidBody::CanComeToRest() const {
    // A body already stamped passes at once, which lets Evaluate finish a stop asked for by
    // Collide.
    if (current.atRest >= 0) {
        return true;
    }
    if (contacts.Num() < 3) {
        return false;
    }
    const zkVec3& down = gravityNormal;
    if (GetContactNormal() * down > REST_MAX_SLOPE) {
        return false;
    }
    zkFixedWinding hull;
    // Contacts are flattened along gravity, and the body counts as supported when its centre of
    // mass lies over their hull. Points in one line or very close together can leave fewer than
    // three corners.
    for (int i = 0; i < contacts.Num(); i++) {
        const zkVec3& p = contacts[i].point;
        hull.AddPointToHull(p - (p * down) * down, down, HULL_EPSILON);
    }
    if (hull.numPoints < 3) {
        return false;
    }
    const zkVec3 massCenter = WorldCenterOfMass();
    if (!hull.PointInsideHull(down, massCenter - (massCenter * down) * down, 0.0f)) {
        return false;
    }
    zkVec3 velocity = inverseMass * current.i.linearMomentum;
    const float fallSpeed = velocity * down;
    velocity -= fallSpeed * down;
    if (velocity.Length() > REST_MAX_SPEED || fallSpeed > REST_MAX_FALL_SPEED || fallSpeed < -REST_MAX_FALL_SPEED) {
        return false;
    }
    const zkMat3& axis = current.i.orientation;
    const zkVec3 spin = (axis * inverseInertiaTensor * axis.Transpose()) * current.i.angularMomentum;
    return spin.LengthSqr() <= REST_MAX_SPIN_SQR;
}

// Runs once per step until the sweep cannot move at all: over a floor 300 below, steps of 128, 128
// and about 44 are taken, and a later one brings the body to rest.
void zkPhysics_RigidBody::DropToFloorAndRest() {
    zkVec3& position = current.i.position;
    if (testSolid) {
        testSolid = false;
        if (gameLocal.clip.Contents(position, clipModel, current.i.orientation, clipMask, self) != 0) {
            gameLocal.DWarning("rigid body in solid for entity '%s' type '%s' at (%s)", OwnerName(), OwnerClass(),
                               position.ToString(0));
            Rest();
            dropToFloor = false;
            return;
        }
    }
    traceResult_t trace;
    gameLocal.clip.Translation(trace, position, position + gravityNormal * DROP_DISTANCE, clipModel,
                               current.i.orientation, clipMask, self);
    position = trace.endpos;
    Relink();
    if (trace.fraction != 0.0f) {
        // Out here the drop might find no floor, so it ends.
        if (IsOutsideWorld()) {
            gameLocal.Warning("rigid body outside world bounds for entity '%s' type '%s' at (%s)", OwnerName(),
                              OwnerClass(), position.ToString(0));
            Rest();
            dropToFloor = false;
        }
        return;
    }
    EvaluateContacts();
    // A body that fails the test is put to rest all the same, after a warning.
    if (!CanComeToRest()) {
        gameLocal.DWarning("rigid body not at rest for entity '%s' type '%s' at (%s)", OwnerName(), OwnerClass(),
                           position.ToString(0));
    }
    Rest();
    dropToFloor = false;
}

bool zkPhysics_RigidBody::FollowMaster(float timeStep) {
    const zkVec3 oldOrigin = current.i.position;
    const zkMat3 oldAxis = current.i.orientation;
    zkVec3 masterOrigin;
    zkMat3 masterAxis;
    self->GetMasterTransform(masterOrigin, masterAxis);
    current.i.position = masterOrigin + current.localOrigin * masterAxis;
    current.i.orientation = isOrientated ? current.localAxis * masterAxis : current.localAxis;
    clipModel->Link(gameLocal.clip, self, clipModel->GetId(), current.i.position, current.i.orientation);
    const bool changed = PlacementChanged(oldOrigin, oldAxis, current.i.position, current.i.orientation);
    if (changed) {
        const zkEntity* master = self->GetBindMaster();
        const zkPhysics* masterPhysics = master != nullptr ? master->GetPhysics() : nullptr;
        bool bigMaster = false;
        if (masterPhysics != nullptr) {
            const float own = Volume(clipModel->GetBounds());
            const zkClipModel* masterModel = masterPhysics->GetClipModel(0);
            const float other = masterModel != nullptr ? Volume(masterModel->GetBounds()) : 0.0f;
            // A body of volume 64000 does not push when its master has contents and a volume of
            // 16000 or more. A flat body does not push under any such master with a volume.
            bigMaster = masterPhysics->GetContents(-1) != 0 && other > 0.0f &&
                        (own <= 0.0f || other >= BIG_MASTER_FRACTION * own);
        }
        if (!bigMaster) {
            traceResult_t pushResults = {};
            zkVec3 newOrigin = current.i.position;
            zkMat3 newAxis = current.i.orientation;
            // The push gets copies and its result is not read, so the body keeps its place under
            // the master whatever it meets.
            gameLocal.push.MovePusher(pushResults, self, 0, oldOrigin, oldAxis, newOrigin, newAxis);
        }
    }
    // A step of no time gives no velocity (the momenta would divide by zero).
    if (timeStep > 0.0f) {
        // The momenta are worked out from the move: 2 units in 0.016 s is a velocity of 125.
        current.i.linearMomentum = mass * (current.i.position - oldOrigin) / timeStep;
        const zkVec3 turn = (current.i.orientation * oldAxis.Transpose()).ToAngularVelocity() / timeStep;
        current.i.angularMomentum = turn * inertiaTensor;
    } else {
        current.i.linearMomentum = vec3Zero;
        current.i.angularMomentum = vec3Zero;
    }
    current.externalForce = vec3Zero;
    current.externalTorque = vec3Zero;
    return changed;
}

bool zkPhysics_RigidBody::Evaluate(int timeStepMSec, int) {
    const float timeStep = static_cast<float>(timeStepMSec) * MS_TO_SECONDS;
    current.lastTimeStep = timeStep;
    if (hasMaster) {
        return FollowMaster(timeStep);
    }
    if (current.atRest >= 0 || timeStep <= 0.0f) {
        DrawDebug();
        return false;
    }
    if (dropToFloor) {
        DropToFloorAndRest();
        current.externalForce = vec3Zero;
        current.externalTorque = vec3Zero;
        return true;
    }
    // From here to Relink the model is out of the clip world, so queries made by the owner's
    // Collide do not find it there.
    clipModel->Unlink();
    rbState_t next = current;
    Integrate(timeStep, next);
    traceResult_t collision = {};
    const bool collided = CheckForCollisions(timeStep, next, collision);
    // ResolveCollision works on current, so the swept placement has to be in it first.
    current = next;
    zkVec3 impulse = vec3Zero;
    if (collided && ResolveCollision(collision, impulse)) {
        current.atRest = gameLocal.time;
    }
    // Relinked before the contacts, which are searched from the clip model's own placement.
    Relink();
    DrawDebug();
    bool cameToRest = false;
    if (!noContact) {
        EvaluateContacts();
        if (CanComeToRest()) {
            Rest();
            cameToRest = true;
        } else {
            ApplyContactFriction();
        }
    }
    if (current.atRest < 0) {
        ActivateContactEntities();
    }
    if (collided) {
        zkEntity* other = ContactSlotEntity(collision.c.entityNum);
        // Held back until rest is decided: a body that came to rest against another resting one
        // sends no impulse.
        if (other != nullptr && (!cameToRest || !other->IsAtRest())) {
            if (g_debugimpulse.GetBool() && gameRenderWorld != nullptr) {
                RenderWorldDebugArrow(gameRenderWorld, DEBUG_GREEN, collision.c.point, collision.c.point - impulse,
                                      IMPULSE_ARROW_SIZE, IMPULSE_ARROW_LIFETIME);
            }
            other->ApplyImpulse(self, collision.c.contactId, collision.c.point, -impulse);
        }
    }
    current.lastTimeStep = timeStep;
    // Pushes and forces count for one step, so whoever applies them must add them anew.
    current.pushVelocity.Zero();
    current.externalForce = vec3Zero;
    current.externalTorque = vec3Zero;
    if (IsOutsideWorld()) {
        // The sniper projectile leaves the world without a warning but is stopped like any other
        // body.
        if (self == nullptr || !self->IsType(wqProjectileRifleSniper::Type)) {
            gameLocal.Warning("rigid body moved outside world bounds for entity '%s' type '%s' at (%s)", OwnerName(),
                              OwnerClass(), current.i.position.ToString(0));
        }
        Rest();
    }
    return true;
}

void zkPhysics_RigidBody::DrawDebug() const {
    if (gameRenderWorld == nullptr) {
        return;
    }
    if (rb_showBodies.GetBool() || (rb_showActive.GetBool() && current.atRest < 0)) {
        collisionModelManager->DebugDrawModel(clipModel->GetTraceModelIndex(), clipModel->GetOrigin(),
                                              clipModel->GetAxis(), vec3Zero, mat3Identity, 0.0f);
    }
    const zkPlayer* player = gameLocal.GetLocalPlayer();
    const zkMat3 viewAxis = player != nullptr ? player->viewAngles.ToMat3() : mat3Identity;
    if (rb_showMass.GetBool()) {
        // This text and the inertia start at the same point; their leading newlines keep them on
        // separate lines.
        RenderWorldDebugText(gameRenderWorld, FormatTemp("\n%1.2f", mass), current.i.position, 0.08f, DEBUG_CYAN,
                             viewAxis);
    }
    if (rb_showInertia.GetBool()) {
        const zkMat3& I = inertiaTensor;
        RenderWorldDebugText(
            gameRenderWorld, FormatTemp("\n\n\n( %.1f %.1f %.1f )\n( %.1f %.1f %.1f )\n( %.1f %.1f %.1f )", I[0].x, I[0].y, I[0].z,
                       I[1].x, I[1].y, I[1].z, I[2].x, I[2].y, I[2].z),
            current.i.position, 0.05f, DEBUG_CYAN, viewAxis);
    }
    if (rb_showVelocity.GetBool()) {
        DrawVelocity(clipModel->GetId(), 0.1f, 4.0f);
    }
}
