/*
 * Runs vehicles built on articulated figures and steered by a seated player. Use seats or releases
 * the driver, ReadDriverInput turns the player's command into velocity, force and steering, and
 * Think applies these before the physics runs and poses the wheel joints after it. Four- and
 * six-wheeled vehicles share one code path, with a LAYOUT table telling which wheel bodies are
 * driven and which hinges steer. The simple vehicle instead hangs one chassis body on four
 * suspensions made in code. Wheel bodies, hinges and suspensions are pointers into the figure's
 * physics, so a restore finds or builds them again.
 */
#include "game/actors/AFVehicle.h"

#include <cmath>

#include "baselib/geometry/TraceModel.h"
#include "baselib/math/Rotation.h"
#include "framework/DeclManager.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/world/SmokeParticles.h"
#include "game/physics/clip/ClipModel.h"
#include "game/physics/af/AF_Contact.h"
#include "game/physics/af/AF_Hinge.h"
#include "game/physics/af/AF_Suspension.h"
#include "game/specific/player/Player.h"

namespace {

// A joint's world position: the model frame's origin plus the model-space offset turned by its axis.
zkVec3 JointWorldOrigin(const zkVec3& modelOrigin, const zkMat3& modelAxis, const zkVec3& jointOrigin) {
    return modelOrigin + jointOrigin * modelAxis;
}

// A world direction in the frame whose rows are `axis`.
zkVec3 InFrame(const zkVec3& direction, const zkMat3& axis) {
    // Each component is a dot product with one row, which undoes direction * axis for an
    // orthonormal axis. With axis[0] = (0, 1, 0), the world direction (0, 1, 0) becomes (1, 0, 0).
    return zkVec3(direction * axis[0], direction * axis[1], direction * axis[2]);
}

}  // namespace

// ---- vehicle ----

ZK_CLASS_DECLARATION(zkAFEntity_Base, zkAFEntity_Vehicle)
ZK_END_CLASS

zkAFEntity_Vehicle::~zkAFEntity_Vehicle() = default;

void zkAFEntity_Vehicle::Spawn() {
    // The wheel setup of the derived classes needs the figure loaded here, so this Spawn has to
    // run before theirs.
    LoadAF();
    SetCombatModel();
    SetPhysics(af.GetPhysics());
    entityFlags.takedamage = true;
    ReadVehicleKeys();
}

// The driver is not in the save: the player, bound to the vehicle and so restored after it, hands himself back.
void zkAFEntity_Vehicle::Restore(zkRestoreGame* /*savefile*/) { ReadVehicleKeys(); }

void zkAFEntity_Vehicle::TakeBackDriver(zkPlayer* player) {
    // Fills the seat only if it is empty. ReadVehicleKeys clears driver, so this has to come after
    // Restore or the player would be lost again.
    if (GetDriver() == nullptr) {
        driver = gameLocal.HandleOf(player);
    }
}

zkPlayer* zkAFEntity_Vehicle::GetDriver() const {
    zkEntity* ent = gameLocal.EntityForHandle(driver);
    return ent != nullptr && ent->IsType(zkPlayer::Type) ? static_cast<zkPlayer*>(ent) : nullptr;
}

void zkAFEntity_Vehicle::ReadVehicleKeys() {
    // The defaults apply when a key is absent, so the errors below are for a key that is present
    // but empty.
    const char* eyesJointName = spawnArgs.GetString("eyesJoint", "eyes");
    const char* steeringWheelJointName = spawnArgs.GetString("steeringWheelJoint", "steeringWheel");
    if (eyesJointName[0] == '\0') {
        gameLocal.Error("zkAFEntity_Vehicle '%s' no eyes joint specified", GetName());
    }
    eyesJoint = animator.GetJointHandle(eyesJointName);
    if (steeringWheelJointName[0] == '\0') {
        gameLocal.Error("zkAFEntity_Vehicle '%s' no steering wheel joint specified", GetName());
    }
    steeringWheelJoint = animator.GetJointHandle(steeringWheelJointName);
    wheelRadius = SpawnWheelRadius();
    steerSpeed = spawnArgs.GetFloat("steerSpeed", "5");
    driver = 0;
    steerAngle = 0.0f;

    // An absent key falls back to "muzzlesmoke", while a key set to nothing leaves dustParticle
    // null.
    const zkDictPair* dust = spawnArgs.FindKey("smoke_vehicle_dust");
    if (dust != nullptr && dust->GetValue()[0] == '\0') {
        dustParticle = nullptr;
    } else {
        dustParticle = declManager->FindType(DECL_PARTICLE, spawnArgs.GetString("smoke_vehicle_dust", "muzzlesmoke"),
                                             true);
    }
}

// Acts as a toggle: an empty seat takes the player, the driver leaves, and another player changes
// nothing while it is occupied.
void zkAFEntity_Vehicle::Use(zkPlayer* player) {
    const zkPlayer* current = GetDriver();
    if (current == nullptr) {
        driver = gameLocal.HandleOf(player);
        // A figure without the eyes joint seats its driver at its own origin: the transform of a joint it lacks
        // is never set, and the driver would be thrown out of the world.
        zkVec3 origin;
        zkMat3 axis;
        if (!animator.GetJointTransform(eyesJoint, gameLocal.time, origin, axis)) {
            origin = vec3Zero;
        }
        player->GetPhysics()->SetOrigin(JointWorldOrigin(renderEntity.origin, renderEntity.axis, origin), -1);
        player->BindToBody(this, 0, true);
        // A driven figure must not come to rest while its driver gives no input; leaving the seat
        // allows it again.
        af.GetPhysics()->comeToRest = false;
        af.GetPhysics()->Activate();
    } else if (current == player) {
        player->Unbind();
        driver = 0;
        af.GetPhysics()->comeToRest = true;
    }
}

// Moves steerAngle toward the wanted angle by at most steerSpeed degrees per call, so a second
// call in a frame would double the steering rate. With steerSpeed 5, a start of 0 and a wanted 12,
// successive calls give 5, 10 and 12.
float zkAFEntity_Vehicle::GetSteerAngle() {
    const zkPlayer* current = GetDriver();
    const float rightMove = current != nullptr ? static_cast<float>(current->CurrentUserCommand().rightmove) : 0.0f;
    const float ideal = rightMove * STEER_DEGREES_PER_MOVE;
    const float delta = ideal - steerAngle;
    if (delta > steerSpeed) {
        steerAngle += steerSpeed;
    } else if (delta < -steerSpeed) {
        steerAngle -= steerSpeed;
    } else {
        steerAngle = ideal;
    }
    return steerAngle;
}

void zkAFEntity_Vehicle::ReadDriverInput(float& velocity, float& force, float& steer) {
    velocity = 0.0f;
    force = 0.0f;
    steer = 0.0f;
    const zkPlayer* current = GetDriver();
    if (current == nullptr) {
        return;
    }
    // The sign of forwardMove goes into velocity and its size into force. With no forward input
    // velocity keeps its full value and force is 0, which SpinWheelJoints takes as coasting.
    const int forwardMove = current->CurrentUserCommand().forwardmove;
    velocity = g_vehicleVelocity.GetFloat();
    if (forwardMove < 0) {
        velocity = -velocity;
    }
    force = std::fabs(static_cast<float>(forwardMove) * g_vehicleForce.GetFloat()) * MOVE_SCALE;
    steer = GetSteerAngle();
}

// Adds the angle rolled in one frame, in radians: distance over radius. 5 units travelled on a
// radius of 20 add 0.25. A zero radius returns false and leaves the angle alone, which avoids the
// division.
bool zkAFEntity_Vehicle::AdvanceWheelAngle(float& wheelAngle, float surfaceSpeed) const {
    if (wheelRadius == 0.0f) {
        return false;
    }
    wheelAngle += surfaceSpeed * GAME_FRAME_SECONDS / wheelRadius;
    return true;
}

void zkAFEntity_Vehicle::FinishThink() {
    UpdateAnimation();
    if ((thinkFlags & THINK_PRESENT) != 0) {
        PresentRenderEntity();
        LinkCombatModel();
    }
}

// ---- wheeled vehicles ----

void zkAFEntity_WheeledVehicle::LookUpWheels(const vehicleWheelLayout_t& layout) {
    // Names come from the spawn keys, and the first one that is empty or not found is an error, so
    // the driving code uses the arrays without null tests. Body, joint and hinge entries past the
    // layout's counts are not filled, and loops must keep to those counts.
    for (int i = 0; i < layout.numWheels; i++) {
        // wheelKeys holds body and joint keys in pairs, so wheel 2 of the four-wheel layout reads
        // entries 4 and 5, wheelBodyRearLeft and wheelJointRearLeft.
        const char* bodyKey = layout.wheelKeys[2 * i];
        const char* jointKey = layout.wheelKeys[2 * i + 1];
        const char* bodyName = spawnArgs.GetString(bodyKey, "");
        if (bodyName[0] == '\0') {
            gameLocal.Error("%s '%s' no '%s' specified", layout.className, GetName(), bodyKey);
        }
        wheelBodies[i] = af.GetPhysics()->FindBody(bodyName);
        if (wheelBodies[i] == nullptr) {
            gameLocal.Error("%s '%s' can't find wheel body '%s'", layout.className, GetName(), bodyName);
        }
        const char* jointName = spawnArgs.GetString(jointKey, "");
        if (jointName[0] == '\0') {
            gameLocal.Error("%s '%s' no '%s' specified", layout.className, GetName(), jointKey);
        }
        wheelJoints[i] = animator.GetJointHandle(jointName);
        if (wheelJoints[i] == -1) {
            gameLocal.Error("%s '%s' can't find wheel joint '%s'", layout.className, GetName(), jointName);
        }
    }
    for (int i = 0; i < layout.numHinges; i++) {
        const char* hingeKey = layout.hingeKeys[i];
        const char* hingeName = spawnArgs.GetString(hingeKey, "");
        if (hingeName[0] == '\0') {
            gameLocal.Error("%s '%s' no '%s' specified", layout.className, GetName(), hingeKey);
        }
        steeringHinges[i] = dynamic_cast<zkAFConstraint_Hinge*>(af.GetPhysics()->FindConstraint(hingeName));
        if (steeringHinges[i] == nullptr) {
            gameLocal.Error("%s '%s': can't find steering hinge '%s'", layout.className, GetName(), hingeName);
        }
    }
    for (float& angle : wheelAngles) {
        angle = 0.0f;
    }
}

void zkAFEntity_WheeledVehicle::ThinkWheels(const vehicleWheelLayout_t& layout) {
    // Motor and hinge targets must be set before RunPhysics uses them. The wheel joints and dust
    // come after it, because they read the body states and contacts it leaves.
    if ((thinkFlags & THINK_GENERAL) != 0) {
        float velocity;
        float force;
        float steer;
        ReadDriverInput(velocity, force, steer);
        DriveWheels(layout, velocity, force, steer);
        TurnSteeringWheel(steer);
        RunPhysics();
        SpinWheelJoints(layout, velocity, force);
        EmitDust(layout, force);
    }
    FinishThink();
}

void zkAFEntity_WheeledVehicle::DriveWheels(const vehicleWheelLayout_t& layout, float velocity, float force,
                                            float steer) {
    for (int i = 0; i < layout.numWheels; i++) {
        if (!layout.drivenWheels[i]) {
            continue;
        }
        // Driven wheels on the inside of the turn run at half speed. With steer -10 and velocity
        // 1000, left wheels get 500 and right ones 1000.
        const bool slowed = (steer < 0.0f && layout.leftWheels[i]) || (steer > 0.0f && layout.rightWheels[i]);
        wheelBodies[i]->contactMotionVelocity = slowed ? velocity * 0.5f : velocity;
        wheelBodies[i]->contactMotionMaxForce = force;
    }
    for (int i = 0; i < layout.numHinges; i++) {
        // The sign turns the six-wheeler's rear hinges against the front: steer 10 gives 10 in
        // front and -10 behind.
        steeringHinges[i]->SetSteerAngle(steer * layout.hingeSteerSigns[i]);
        steeringHinges[i]->SetSteerSpeed(HINGE_STEER_SPEED);
    }
}

void zkAFEntity_WheeledVehicle::TurnSteeringWheel(float steer) {
    zkVec3 origin;
    zkMat3 axis;
    animator.GetJointTransform(steeringWheelJoint, gameLocal.time, origin, axis);
    // Taking the axis from the joint's own transform keeps the wheel turning about its column,
    // however the model tilts it.
    const zkRotation rotation(vec3Zero, axis[2], -steer);
    animator.SetJointAxis(steeringWheelJoint, JMOD_WORLD, rotation.ToMat3());
}

void zkAFEntity_WheeledVehicle::SpinWheelJoints(const vehicleWheelLayout_t& layout, float velocity, float force) {
    const zkMat3& chassisAxis = af.GetPhysics()->GetAxis(0);
    for (int i = 0; i < layout.numWheels; i++) {
        const AFBodyState_t& state = *wheelBodies[i]->current;
        // Under power the wheel turns at the commanded velocity even if the body is slower;
        // coasting, it follows the body's own speed along its first axis.
        const float surfaceSpeed = force == 0.0f ? state.spatialVelocity.SubVec3(0) * state.worldAxis[0] : velocity;
        if (!AdvanceWheelAngle(wheelAngles[i], surfaceSpeed)) {
            continue;
        }
        // wheelAngles are in radians and zkRotation takes degrees, so 1.5708 becomes 90. The
        // wheel's axis is turned from world space into the chassis frame, so the spin stays right
        // when the vehicle itself is rotated.
        const zkRotation rotation(vec3Zero, InFrame(state.worldAxis[2], chassisAxis),
                                  wheelAngles[i] * zkMath::RAD2DEG_FLOAT_PI);
        animator.SetJointAxis(wheelJoints[i], JMOD_WORLD, rotation.ToMat3());
    }
}

void zkAFEntity_WheeledVehicle::EmitDust(const vehicleWheelLayout_t& layout, float force) {
    // Dust needs drive force and comes on one frame in DUST_FRAME_INTERVAL, which limits the
    // number of particles.
    if (force == 0.0f || gameLocal.frameNumber % DUST_FRAME_INTERVAL != 0) {
        return;
    }
    for (int i = 0; i < layout.numWheels; i++) {
        zkAFConstraint_Contact* contacts[DUST_CONTACTS_PER_WHEEL];
        const int bodyId = af.GetPhysics()->GetBodyId(wheelBodies[i]);
        const int numContacts = af.GetPhysics()->GetBodyContactConstraints(bodyId, contacts, DUST_CONTACTS_PER_WHEEL);
        for (int j = 0; j < numContacts; j++) {
            const contactPoint_t& contact = contacts[j]->GetContact();
            // Drawn before the null test, so the game's random sequence advances equally with or
            // without a smoke system.
            const float diversity = gameLocal.RandomFraction();
            if (gameLocal.smokeParticles != nullptr) {
                gameLocal.smokeParticles->EmitSmoke(dustParticle, gameLocal.time, diversity, contact.point,
                                                    contact.normal.ToMat3());
            }
        }
    }
}

// ---- four wheels: rear-wheel drive, front steering ----

namespace {

const char* const FOUR_WHEEL_KEYS[] = {"wheelBodyFrontLeft", "wheelJointFrontLeft",  "wheelBodyFrontRight",
                                       "wheelJointFrontRight", "wheelBodyRearLeft",  "wheelJointRearLeft",
                                       "wheelBodyRearRight",  "wheelJointRearRight"};
const char* const FOUR_WHEEL_HINGES[] = {"steeringHingeFrontLeft", "steeringHingeFrontRight"};
const float FOUR_WHEEL_HINGE_SIGNS[] = {1.0f, 1.0f};
const bool FOUR_WHEEL_DRIVEN[] = {false, false, true, true};
// Only the driven rear wheels are marked: DriveWheels skips the front ones before it looks at the
// left and right tables.
const bool FOUR_WHEEL_LEFT[] = {false, false, true, false};
const bool FOUR_WHEEL_RIGHT[] = {false, false, false, true};

const char* const SIX_WHEEL_KEYS[] = {
    "wheelBodyFrontLeft",  "wheelJointFrontLeft",  "wheelBodyFrontRight",  "wheelJointFrontRight",
    "wheelBodyMiddleLeft", "wheelJointMiddleLeft", "wheelBodyMiddleRight", "wheelJointMiddleRight",
    "wheelBodyRearLeft",   "wheelJointRearLeft",   "wheelBodyRearRight",   "wheelJointRearRight"};
const char* const SIX_WHEEL_HINGES[] = {"steeringHingeFrontLeft", "steeringHingeFrontRight", "steeringHingeRearLeft",
                                        "steeringHingeRearRight"};
const float SIX_WHEEL_HINGE_SIGNS[] = {1.0f, 1.0f, -1.0f, -1.0f};
const bool SIX_WHEEL_DRIVEN[] = {true, true, true, true, true, true};
const bool SIX_WHEEL_LEFT[] = {true, false, true, false, true, false};
const bool SIX_WHEEL_RIGHT[] = {false, true, false, true, false, true};

}  // namespace

const vehicleWheelLayout_t zkAFEntity_VehicleFourWheels::LAYOUT = {
    "zkAFEntity_VehicleFourWheels", 4, FOUR_WHEEL_KEYS, 2, FOUR_WHEEL_HINGES, FOUR_WHEEL_HINGE_SIGNS,
    FOUR_WHEEL_DRIVEN, FOUR_WHEEL_LEFT, FOUR_WHEEL_RIGHT};

ZK_CLASS_DECLARATION(zkAFEntity_Vehicle, zkAFEntity_VehicleFourWheels)
ZK_END_CLASS

void zkAFEntity_VehicleFourWheels::Spawn() {
    LookUpWheels(LAYOUT);
    BecomeActive(THINK_GENERAL);
}

void zkAFEntity_VehicleFourWheels::Restore(zkRestoreGame* /*savefile*/) { LookUpWheels(LAYOUT); }

void zkAFEntity_VehicleFourWheels::Think() { ThinkWheels(LAYOUT); }

// ---- six wheels: all driven, front and rear steering ----

const vehicleWheelLayout_t zkAFEntity_VehicleSixWheels::LAYOUT = {
    "zkAFEntity_VehicleSixWheels", 6, SIX_WHEEL_KEYS, 4, SIX_WHEEL_HINGES, SIX_WHEEL_HINGE_SIGNS,
    SIX_WHEEL_DRIVEN, SIX_WHEEL_LEFT, SIX_WHEEL_RIGHT};

ZK_CLASS_DECLARATION(zkAFEntity_Vehicle, zkAFEntity_VehicleSixWheels)
ZK_END_CLASS

void zkAFEntity_VehicleSixWheels::Spawn() {
    LookUpWheels(LAYOUT);
    BecomeActive(THINK_GENERAL);
}

void zkAFEntity_VehicleSixWheels::Restore(zkRestoreGame* /*savefile*/) { LookUpWheels(LAYOUT); }

void zkAFEntity_VehicleSixWheels::Think() { ThinkWheels(LAYOUT); }

// ---- simple: one body on four suspensions ----

namespace {

// The order matters: Think and PlaceWheelJoint treat indices 0 and 1 as front left and front
// right, the two wheels that are driven and steered.
const char* const SIMPLE_WHEEL_KEYS[] = {"wheelJointFrontLeft", "wheelJointFrontRight", "wheelJointRearLeft",
                                         "wheelJointRearRight"};

}  // namespace

ZK_CLASS_DECLARATION(zkAFEntity_Vehicle, zkAFEntity_VehicleSimple)
ZK_END_CLASS

zkAFEntity_VehicleSimple::zkAFEntity_VehicleSimple() {
    // The suspensions are made in code, so af gets this callback to add them again when it
    // restores its constraints. It captures this, and so is tied to the entity's lifetime.
    af.SetOwnConstraintsRestorer([this] { AddSuspensions(); });
}

zkAFEntity_VehicleSimple::~zkAFEntity_VehicleSimple() {
    delete wheelClipModel;
    wheelClipModel = nullptr;
}

void zkAFEntity_VehicleSimple::Spawn() {
    AddSuspensions();
    BecomeActive(THINK_GENERAL);
}

void zkAFEntity_VehicleSimple::AddSuspensions() {
    // The square lies flat and is lowered by the wheel radius to the bottom of the wheel: radius
    // 20 puts it at z -20. The radius comes from SpawnWheelRadius, so this does not depend on
    // ReadVehicleKeys having set wheelRadius.
    const float h = WHEEL_MODEL_HALF_SIZE;
    const zkVec3 corners[4] = {zkVec3(h, h, 0), zkVec3(h, -h, 0), zkVec3(-h, -h, 0), zkVec3(-h, h, 0)};
    zkTraceModel trm;
    trm.SetupPolygon(corners, 4);
    trm.Translate(zkVec3(0.0f, 0.0f, -SpawnWheelRadius()));
    // A reloaded figure deleted the suspensions that rolled the previous one.
    delete wheelClipModel;
    wheelClipModel = new zkClipModel(trm);

    // The model frame the chassis puts the joints in: at spawn the render frame, while restoring the
    // frame of the freshly rebuilt figure, so each mount sits at the same place on the chassis.
    zkVec3 visualOffset;
    zkMat3 visualAxis;
    af.GetVisualOffset(visualOffset, visualAxis);
    const zkMat3 modelAxis = visualAxis * af.GetPhysics()->GetAxis(0);
    const zkVec3 modelOrigin = af.GetPhysics()->GetOrigin(0) + visualOffset * modelAxis;

    zkAFBody* chassis = af.GetPhysics()->GetBody(0);
    for (int i = 0; i < NUM_WHEELS; i++) {
        const char* key = SIMPLE_WHEEL_KEYS[i];
        const char* jointName = spawnArgs.GetString(key, "");
        if (jointName[0] == '\0') {
            gameLocal.Error("zkAFEntity_VehicleSimple '%s' no '%s' specified", GetName(), key);
        }
        wheelJoints[i] = animator.GetJointHandle(jointName);
        if (wheelJoints[i] == -1) {
            gameLocal.Error("zkAFEntity_VehicleSimple '%s' can't find wheel joint '%s'", GetName(), jointName);
        }
        // A restored animator brings back the wheel's last placement on the ground; the mount is where the
        // model puts the wheel, so that a load does not shift the chassis by the spring's stretch.
        animator.ClearJoint(wheelJoints[i]);
        zkVec3 jointOrigin;
        zkMat3 jointAxis;
        animator.GetJointTransform(wheelJoints[i], 0, jointOrigin, jointAxis);
        suspensions[i] = new zkAFConstraint_Suspension();
        const zkVec3 mount = JointWorldOrigin(modelOrigin, modelAxis, jointOrigin);
        suspensions[i]->Setup(FormatTemp("suspension%d", i), chassis, mount, af.GetPhysics()->GetAxis(0),
                              wheelClipModel);
        SetSuspensionSettings(suspensions[i]);
        // The physics takes over the suspension here; the suspensions array keeps plain pointers
        // for Think.
        af.GetPhysics()->AddConstraint(suspensions[i]);
    }
    for (float& angle : wheelAngles) {
        angle = 0.0f;
    }
}

// Think calls this for each suspension on every driving frame, so a change to these console
// variables acts at once.
void zkAFEntity_VehicleSimple::SetSuspensionSettings(zkAFConstraint_Suspension* suspension) const {
    suspension->SetSuspension(g_vehicleSuspensionUp.GetFloat(), g_vehicleSuspensionDown.GetFloat(),
                              g_vehicleSuspensionKCompress.GetFloat(), g_vehicleSuspensionDamping.GetFloat(),
                              g_vehicleTireFriction.GetFloat());
}

void zkAFEntity_VehicleSimple::Think() {
    if ((thinkFlags & THINK_GENERAL) != 0) {
        float velocity;
        float force;
        float steer;
        ReadDriverInput(velocity, force, steer);
        for (int i = 0; i < 2; i++) {
            const bool slowed = (steer < 0.0f && i == 0) || (steer > 0.0f && i == 1);
            // Velocity is 0 without a driver, which switches the motor off. With g_vehicleVelocity
            // nonzero, a driver giving no forward input keeps the motor enabled with force 0.
            suspensions[i]->EnableMotor(velocity != 0.0f);
            suspensions[i]->SetMotorVelocity(slowed ? velocity * 0.5f : velocity);
            suspensions[i]->SetMotorForce(force);
            suspensions[i]->SetSteerAngle(steer);
        }
        for (zkAFConstraint_Suspension* suspension : suspensions) {
            SetSuspensionSettings(suspension);
        }
        RunPhysics();
        for (int i = 0; i < NUM_WHEELS; i++) {
            PlaceWheelJoint(i, steer);
        }
    }
    FinishThink();
}

void zkAFEntity_VehicleSimple::PlaceWheelJoint(int i, float steer) {
    const zkAFBody* chassis = af.GetPhysics()->GetBody(0);
    const zkVec3 wheelOrigin = suspensions[i]->GetWheelOrigin();
    const zkVec3 pointVelocity = chassis->GetPointVelocity(wheelOrigin);
    // The speed is that of the chassis at the wheel's own place, so in a turn the outer wheels
    // spin faster than the inner ones.
    if (AdvanceWheelAngle(wheelAngles[i], pointVelocity * chassis->current->worldAxis[0])) {
        zkMat3 wheelAxis = zkRotation(vec3Zero, zkVec3(0, -1, 0), wheelAngles[i] * zkMath::RAD2DEG_FLOAT_PI).ToMat3();
        if (i < 2) {
            // The spin comes first and the steering second; multiplied the other way, a steered
            // wheel would roll about the unsteered axle.
            wheelAxis = wheelAxis * zkRotation(vec3Zero, zkVec3(0, 0, 1), steer).ToMat3();
        }
        animator.SetJointAxis(wheelJoints[i], JMOD_WORLD, wheelAxis);
    }
    // Done even when the radius is 0 and the wheel does not spin. The world position is taken into
    // the render frame and replaces the joint's own, so the wheel follows the suspension's travel.
    animator.SetJointPos(wheelJoints[i], JMOD_WORLD_OVERRIDE,
                         InFrame(wheelOrigin - renderEntity.origin, renderEntity.axis));
}
