/*
 * Makes barrels and balls look as if they roll over the distance they cover, whatever turning the
 * physics gives them. Each Think runs the physics, compares the new position with the one kept
 * from before, turns the difference into a rotation by way of the radius, and presents the result.
 * The rotation affects only the drawn model: GetVisualOffset hands it out and the rigid body is
 * never turned by it. A barrel adds just the roll its body lacks, about its own long axis, while a
 * ball keeps a complete orientation of its own. The ball can also carry a bound light and has its
 * own answer to being walked into.
 */
#include "game/specific/props/RollingProps.h"

#include <cmath>

#include "baselib/math/Angles.h"
#include "baselib/math/Math.h"
#include "baselib/math/Rotation.h"
#include "game/GameLocal.h"
#include "game/world/Light.h"
#include "game/gamesys/Utils.h"
#include "game/gamesys/SaveGame.h"
#include "game/specific/props/PropKeys.h"

extern const zkEventDef EV_Touch;

ZK_CLASS_DECLARATION(wqMoveable, wqBarrel)
ZK_END_CLASS

ZK_CLASS_DECLARATION(wqMoveable, wqSphere)
    ZK_EVENT(EV_Touch, wqSphere::Event_SphereTouch)
ZK_END_CLASS

namespace {
constexpr int LIGHT_PARM_ON = 6;
// Below this the motion runs along gravity and has no horizontal axis to roll about.
constexpr float MIN_TURN_AXIS_SQR = 1e-8f;

// The angle between two unit rows from their dot product: pi at or below -1, 0 at or above 1.
float AcosClamped(float k) {
    // Rounding can push the dot product of two unit rows slightly past 1, where acos gives no
    // number.
    if (k <= -1.0f) {
        return zkMath::PI;
    }
    if (k >= 1.0f) {
        return 0.0f;
    }
    return std::acos(k);
}

// A vector of the three spawn-key components in the body's axes.
zkVec3 InAxes(const zkVec3& v, const zkMat3& axis) { return v.x * axis[0] + v.y * axis[1] + v.z * axis[2]; }
}  // namespace

// ---------------------------------------------------------------------------
// Barrel

void wqBarrel::Spawn() {
    const zkBounds& bounds = GetPhysics()->GetBounds();
    // Half the width along x, so bounds from -12 to 12 give a radius of 12. Roll divides by it.
    radius = (bounds.max.x - bounds.min.x) * 0.5f;
    // Index of the body axis the barrel rolls about: 2 is the third row, its local z.
    barrelAxis = 2;
    lastOrigin = GetPhysics()->GetOrigin();
    lastAxis = GetPhysics()->GetAxis();
    additionalRotation = 0.0f;
    additionalAxis = mat3Identity;
}

void wqBarrel::Save(zkSaveGame* savefile) const {
    savefile->WriteFloat(radius);
    savefile->WriteInt(barrelAxis);
    savefile->WriteVec3(lastOrigin);
    savefile->WriteMat3(lastAxis);
    savefile->WriteFloat(additionalRotation);
    savefile->WriteMat3(additionalAxis);
}

void wqBarrel::Restore(zkRestoreGame* savefile) {
    savefile->ReadFloat(radius);
    // Written as a negated test so that a value that is not a number fails too.
    if (!(radius > 0.0f)) {
        // The roll divides by the radius.
        savefile->Error("wqBarrel::Restore: radius %f of '%s' is not above 0", radius, GetName());
    }
    savefile->ReadInt(barrelAxis);
    // The value indexes the rows of a matrix, so anything outside 0 to 2 would read past it.
    if (barrelAxis < 0 || barrelAxis > 2) {
        savefile->Error("wqBarrel::Restore: roll axis %d of '%s' is not 0, 1 or 2", barrelAxis, GetName());
    }
    savefile->ReadVec3(lastOrigin);
    savefile->ReadMat3(lastAxis);
    savefile->ReadFloat(additionalRotation);
    savefile->ReadMat3(additionalAxis);
}

void wqBarrel::Think() {
    // General thinking is needed only while the barrel follows its start spline, and is dropped
    // when that ends.
    if ((thinkFlags & THINK_GENERAL) != 0 && !FollowStartSpline()) {
        BecomeInactive(THINK_GENERAL);
    }
    // Asked before the physics runs, so the step in which the barrel comes to rest still gets its
    // share of roll.
    const bool wasAtRest = IsAtRest();
    RunPhysics();
    if (!wasAtRest) {
        Roll(GetPhysics()->GetOrigin(), GetPhysics()->GetAxis());
        // Updated after Roll, which needs the earlier position and axes. Steps without ground
        // contact update them too, so distance covered in the air is not rolled off on landing.
        lastOrigin = GetPhysics()->GetOrigin();
        lastAxis = GetPhysics()->GetAxis();
    }
    PresentRenderEntity();
}

void wqBarrel::ClientPredictionThink() { Think(); }

// Adds the roll the ground distance asks for beyond what the body turned itself.
void wqBarrel::Roll(const zkVec3& origin, const zkMat3& axis) {
    if (!GetPhysics()->HasGroundContacts()) {
        return;
    }
    const zkVec3& g = GetPhysics()->GetGravityNormal();
    zkVec3 move = origin - lastOrigin;
    // Takes out the part along gravity, leaving the movement across the ground.
    move -= (move * g) * g;
    const zkVec3& rollAxis = axis[barrelAxis];
    // With its axis close to the line of gravity the barrel stands on end and slides instead of
    // rolling. The first test also protects the division by distance.
    if (move.LengthSqr() <= 0.0f || std::fabs(rollAxis * g) >= STANDING_DOT) {
        return;
    }
    const float distance = move.Length();
    const zkVec3 dir = move / distance;
    // Movement along the barrel's axis is sliding. Straight across the axis the whole distance
    // counts, straight along it none does, and at a dot product of 0.6 it is 40 percent.
    const float rolled = (1.0f - std::fabs(rollAxis * dir)) * distance;
    // A row at right angles to the roll axis shows how far the body turned in this step; the roll
    // axis itself would not move in a pure roll.
    const int other = (barrelAxis + 1) % 3;
    const float turned = AcosClamped(axis[other] * lastAxis[other]);
    if (rolled <= radius * turned) {
        return;
    }
    // In degrees. With radius 10, 5 units rolled and a body turn of 0.2 radians, 2 units are
    // covered already and the other 3 give 0.3 radians, about 17.2 degrees.
    const float extra = (rolled - radius * turned) * zkMath::RAD2DEG_FLOAT_PI / radius;
    // The sign follows the side the barrel moves to. With gravity along -z and the axis along y
    // the cross product is +x, so moving towards +x lowers the angle and moving back raises it.
    if ((g.Cross(rollAxis)) * dir >= 0.0f) {
        additionalRotation -= extra;
    } else {
        additionalRotation += extra;
    }
    zkVec3 local = vec3Zero;
    local[barrelAxis] = 1.0f;
    // Rebuilt from the total angle each time instead of multiplying matrices, so rounding errors
    // don't gather in it. The axis is the barrel's local one.
    additionalAxis = zkRotation(vec3Zero, local, additionalRotation).ToMat3();
}

bool wqBarrel::GetVisualOffset(zkVec3& origin, zkMat3& axis) {
    origin = vec3Zero;
    axis = additionalAxis;
    return true;
}

// ---------------------------------------------------------------------------
// Sphere

void wqSphere::Spawn() {
    const zkBounds& bounds = GetPhysics()->GetBounds();
    radius = (bounds.max.x - bounds.min.x) * 0.5f;
    lastOrigin = GetPhysics()->GetOrigin();
    rollAxis = mat3Identity;
    light = 0;
    if (PropBool(spawnArgs, "haslight", "0")) {
        SpawnLight();
    }
    entityFlags.takedamage = false;
    BecomeActive(THINK_GENERAL);
}

void wqSphere::SpawnLight() {
    const zkMat3& axis = GetPhysics()->GetAxis();
    zkVec3 offset = vec3Zero;
    zkVec3 target = vec3Zero;
    zkVec3 frustum = vec3Zero;
    spawnArgs.GetVector("offset_light", "0 0 0", offset);
    spawnArgs.GetVector("offset_lighttarget", "0 0 0", target);
    spawnArgs.GetVector("light_frustum", "0 0 0", frustum);
    // Without a target key the vector stays zero, which must not be normalised.
    if (target.LengthSqr() > 0.0f) {
        target.Normalize();
    }
    // The target key is given in the ball's axes, so it is turned into world space before a full
    // set of light axes is built from it.
    const zkMat3 lightAxis = InAxes(target, axis).ToMat3Level();
    zkDict args;
    const char* material = spawnArgs.GetString("mtr_light");
    if (material[0] != '\0') {
        args.Set("texture", material);
    }
    args.Set("origin", (GetPhysics()->GetOrigin() + InAxes(offset, axis)).ToString(2));
    const zkAngles angles = lightAxis.ToAngles();
    args.Set("angles", zkVec3(angles.pitch, angles.yaw, angles.roll).ToString(2));
    // The colour passes as written: only the vectors worked out here are rounded.
    args.Set("_color", spawnArgs.GetString("light_color", "0 0 0"));
    // The frustum key holds three lengths, one for each light axis: 300 100 50 reaches 300
    // forward, 100 to the right and 50 up.
    args.Set("light_target", (lightAxis[0] * frustum.x).ToString(2));
    args.Set("light_right", (lightAxis[1] * frustum.y).ToString(2));
    args.Set("light_up", (lightAxis[2] * frustum.z).ToString(2));
    zkEntity* spawned = gameLocal.SpawnEntityType(zkLight::Type, &args);
    if (spawned == nullptr) {
        return;
    }
    light = gameLocal.HandleOf(spawned);
    // Bound to the ball so that the light travels with it.
    spawned->Bind(this, true);
    zkLight* lamp = static_cast<zkLight*>(spawned);
    lamp->Event_SetLightParm(LIGHT_PARM_ON, 1.0f);
    // Minus the present time in seconds, so a light spawned at 5000 ms gets -5 and its material's
    // animation starts from its beginning.
    lamp->Event_SetLightParm(MATERIALPARM_TIMEOFFSET, -static_cast<float>(gameLocal.time) * 0.001f);
}

zkEntity* wqSphere::GetLight() const { return gameLocal.EntityForHandle(light); }

void wqSphere::Save(zkSaveGame* savefile) const {
    savefile->WriteFloat(radius);
    savefile->WriteVec3(lastOrigin);
    savefile->WriteMat3(rollAxis);
    savefile->WriteInt(light);
}

void wqSphere::Restore(zkRestoreGame* savefile) {
    savefile->ReadFloat(radius);
    // Catches a value that is not a number as well as 0 and below.
    if (!(radius > 0.0f)) {
        // The roll divides by the radius.
        savefile->Error("wqSphere::Restore: radius %f of '%s' is not above 0", radius, GetName());
    }
    savefile->ReadVec3(lastOrigin);
    savefile->ReadMat3(rollAxis);
    savefile->ReadInt(light);
}

void wqSphere::Think() {
    const bool wasAtRest = IsAtRest();
    RunPhysics();
    if (!wasAtRest) {
        const zkVec3& origin = GetPhysics()->GetOrigin();
        const zkVec3 delta = origin - lastOrigin;
        const float lengthSqr = delta.LengthSqr();
        // A jump of MAX_ROLL_STEP_SQR or more is not shown as rolling. The position is still taken
        // over below, so the next step is measured from the new place.
        if (lengthSqr > 0.0f && lengthSqr < MAX_ROLL_STEP_SQR) {
            const float distance = std::sqrt(lengthSqr);
            // The turning axis is made unit: on a slope or in a fall it is shorter than 1, and a
            // rotation about a short axis would shear and shrink the drawn ball.
            zkVec3 turnAxis = GetPhysics()->GetGravityNormal().Cross(delta / distance);
            if (turnAxis.LengthSqr() > MIN_TURN_AXIS_SQR) {
                turnAxis.Normalize();
                // The angle is distance over radius: 8 units on a radius of 16 is 0.5 radians,
                // about 28.6 degrees. Multiplying on the right adds the new turn after those
                // gathered so far, about a world axis.
                rollAxis = rollAxis * zkRotation(vec3Zero, turnAxis, distance * zkMath::RAD2DEG_FLOAT_PI / radius).ToMat3();
            }
        }
        lastOrigin = origin;
    }
    PresentRenderEntity();
}

void wqSphere::ClientPredictionThink() { Think(); }

bool wqSphere::GetVisualOffset(zkVec3& origin, zkMat3& axis) {
    origin = vec3Zero;
    // The transpose undoes the body's own orientation, so once that is applied again the ball is
    // drawn with rollAxis alone.
    axis = rollAxis * GetPhysics()->GetAxis().Transpose();
    return true;
}

void wqSphere::Event_SphereTouch(zkEntity* other, traceResult_t* /*trace*/) {
    zkVec3 velocity;
    float speed = 0.0f;
    // Unlike the base touch, this does not ask for rest, so a ball already rolling can be kicked
    // on.
    if (!PropBool(spawnArgs, "walkthrough", "0") || !KickSpeed(other, velocity, speed)) {
        return;
    }
    const zkVec3& side = other->GetPhysics()->GetAxis()[1];
    const float sign = wqUtils::RandomSign();
    const zkVec3 jitter = wqUtils::RandomVector();
    const zkVec3 forward = velocity / speed;
    // Forward weighs three times the side here. A walker going along x at 100 with its side along
    // y and no jitter sends the ball along about (0.95, 0.32, 0) at 150, with no upward part.
    zkVec3 kick(sign * side.x + KICK_FORWARD_WEIGHT * forward.x + jitter.x,
                sign * side.y + KICK_FORWARD_WEIGHT * forward.y + jitter.y, 0.0f);
    kick *= zkMath::RSqrt(kick.LengthSqr());
    GetRigidBody().SetLinearVelocity(kick * (KICK_SPEED_FACTOR * speed));
}
