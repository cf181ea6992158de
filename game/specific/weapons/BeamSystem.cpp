// The beam system: binding the beam declaration and its node block, the
// target (point, entity, joint or figure body), the per-frame run of the
// declaration's shaping commands, snapshots and saves.

#include "game/specific/weapons/BeamSystem.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "baselib/math/Random.h"
#include "baselib/message/BitMsgDelta.h"
#include "framework/DeclManager.h"
#include "framework/decl/types/DeclBeam.h"
#include "game/actors/AFEntity.h"
#include "game/EngineAccess.h"
#include "game/GameLocal.h"
#include "game/net/NetworkState.h"
#include "game/anim/Animator.h"
#include "game/commands/SpawnCommands.h"
#include "game/gamesys/SaveGame.h"
#include "renderer/model/RenderModel.h"

// Shapes beams as chains of nodes, rebuilt each frame while the beam is switched on. Think runs
// the physics, then UpdateBeams resolves the target, turns the beam toward it, runs the
// declaration's commands on control points and nodes, and moves the nodes into the render entity's
// space. All beams share one node block that renderEntity.beamNodes points to as well, so the two
// pointers must be kept in step when it is freed. The last resolved target point is stored, so a
// beam outlasts its target. Snapshots carry the inputs of this work, not the nodes.
const zkEventDef EV_BeamSystem_SetPhaseScale("setBeamPhaseScale", "f");
const zkEventDef EV_BeamSystem_SetOffsetScale("setBeamOffsetScale", "f");
const zkEventDef EV_BeamSystem_ToggleBeamLength("<toggleBeamLength>", "d");

ZK_CLASS_DECLARATION(zkEntity, wqBeamSystem)
    ZK_EVENT(EV_Activate, wqBeamSystem::Event_Activate)
    ZK_EVENT(EV_BeamSystem_SetPhaseScale, wqBeamSystem::Event_SetPhaseScale)
    ZK_EVENT(EV_BeamSystem_SetOffsetScale, wqBeamSystem::Event_SetOffsetScale)
ZK_END_CLASS

namespace {
constexpr int CONTROL_POINTS = beamInfo_t::NUM_CONTROL_POINTS;
// Index of the control point that lies on the target. The points after it only pad the spline's
// end and are filled in by ConvertSplineToNodes.
constexpr int LAST_SPLINE_POINT = 5;
// One fifth, so that points 0 to 5 divide the way to the target evenly: point 2 stands at 0.4 of
// it.
constexpr float SPLINE_STEP = 0.2f;
constexpr float SPLINE_SPAN = 6.0f;
// Up to this distance between two control points the curve is replaced by a straight line.
constexpr float SHORT_SEGMENT = 4.0f;
// Turns milliseconds into the sine's time: one second counts as 10, so a phase of 1 advances by 10
// radians per second.
constexpr float SINE_TIME_SCALE = 0.01f;
constexpr int TIME_OFFSET_RANGE = 5000;

// Sends the bit pattern itself, so the value isn't rounded on the way. ReadSentFloat is its
// counterpart and applies a limit to what arrives.
void WriteRawFloat(zkBitMsgDelta& msg, float value) { msg.WriteBits(std::bit_cast<int>(value), 32); }

float ReadSentFloat(zkBitMsgDelta& msg, float limit = MAX_SNAPSHOT_FLOAT) {
    return SnapshotFloat(msg.ReadBits(FLOAT_BITS), limit);
}

void WriteVec3(zkBitMsgDelta& msg, const zkVec3& v) {
    WriteRawFloat(msg, v.x);
    WriteRawFloat(msg, v.y);
    WriteRawFloat(msg, v.z);
}

zkVec3 ReadVec3(zkBitMsgDelta& msg) {
    zkVec3 v;
    v.x = ReadSentFloat(msg);
    v.y = ReadSentFloat(msg);
    v.z = ReadSentFloat(msg);
    return v;
}

const wqDeclBeam* FindBeamDecl(const char* name) {
    return BeamDeclOf(declManager->FindType(DECL_BEAM, name, true));
}
}  // namespace

// Catmull-Rom spline that passes through its control points. The whole part of t picks the segment
// and the rest the place in it: 2.25 is a quarter of the way from point 2 to point 3. At either
// end the missing neighbour is replaced by the end point itself. t must be at least 0 and below
// CONTROL_POINTS - 1, since cp[i + 1] is read.
zkVec3 wqBeamSystem::EvaluateSpline(const zkVec3 (&cp)[CONTROL_POINTS], float t) {
    const int i = static_cast<int>(t);
    const float f = t - static_cast<float>(i);
    const zkVec3& p0 = cp[i == 0 ? 0 : i - 1];
    const zkVec3& p1 = cp[i];
    const zkVec3& p2 = cp[i + 1];
    const zkVec3& p3 = cp[i + 2 == CONTROL_POINTS ? i + 1 : i + 2];
    if ((p2 - p1).Length() <= SHORT_SEGMENT) {
        return p1 + (p2 - p1) * f;
    }
    return (p1 * 2.0f + (p2 - p0) * f + (p0 * 2.0f - p1 * 5.0f + p2 * 4.0f - p3) * (f * f) +
            (p1 * 3.0f - p0 - p2 * 3.0f + p3) * (f * f * f)) *
           0.5f;
}

wqBeamSystem::wqBeamSystem()
    : beamDecl(nullptr), beamInfos(nullptr), numBeams(0), nodeBlock(nullptr), randomSeed(0), timeOffset(0.0f),
      visibilityOwner(0), beamAxis(mat3Identity), arcVector(vec3Zero), targetLocation(vec3Zero), targetEntity(0),
      targetOffset(vec3Zero), targetId(0), beamLength(0.0f), rigidBeamLength(false), phaseScale(1.0f),
      offsetScale(1.0f), activated(false), warnedDecl(nullptr) {}

wqBeamSystem::~wqBeamSystem() {
    // The entity frees restored nodes this beam never took over; its own go with its beams.
    if (renderEntity.beamNodes == nodeBlock) {
        renderEntity.beamNodes = nullptr;
    }
    FreeBeams();
}

zkEntity* wqBeamSystem::GetTargetEntity() const { return gameLocal.EntityForHandle(targetEntity); }

void wqBeamSystem::Spawn() {
    // A beam the map places is the server's: a client's copy binds its declaration and takes its switch and its
    // target from the snapshots. A beam made in code sets the flag itself (SpawnBeam).
    if (spawnArgs.FindKey("networkSync") == nullptr) {
        entityFlags.networkSync = true;
    }
    // A client's copy that is skipped here has no records yet, which is how ReadFromSnapshot knows
    // that it must bind the model it was sent.
    if (!gameLocal.isClient || entityFlags.clientSpawned) {
        SetBeam(spawnArgs.GetString("model", ""));
    }
    // Counts for a rigid beam, which reaches this far along its own axis. Other beams have the
    // length measured anew from their target each frame.
    beamLength = spawnArgs.GetFloat("lengthBeam", "0");
    rigidBeamLength = spawnArgs.GetInt("rigidBeamLength", "0") != 0;
    targetEntity = 0;
    targetOffset.Zero();
    arcVector.Zero();
    // The full switch, so that an entity spawned off is hidden and runs no update.
    activated = spawnArgs.GetInt("start_off", "0") == 0;
    // Activate returns at once when the state doesn't change, so the flag is first set to the
    // opposite of what is wanted.
    if (activated) {
        activated = false;
        Activate(true);
    } else {
        activated = true;
        Activate(false);
    }
}

// ---------------------------------------------------------------------------
// Declaration and node block

void wqBeamSystem::FreeBeams() {
    delete[] nodeBlock;
    nodeBlock = nullptr;
    delete[] beamInfos;
    beamInfos = nullptr;
    numBeams = 0;
}

int wqBeamSystem::DeclaredBeams() const {
    // Without a declaration there is still one beam, so records and nodes exist; GetNumNodes then
    // answers 2.
    return beamDecl != nullptr ? BeamDeclBeamCount(beamDecl) : 1;
}

// The beam model draws every beam of the declaration as it stands, and a
// reload may give it more beams than it had when the block was made: the
// block has room for the most a declaration can hold.
void wqBeamSystem::AllocateBeams() {
    numBeams = DeclaredBeams();
    nodeBlock = new zkVec3[wqDeclBeam::NODE_BLOCK_SIZE];
    for (int i = 0; i < wqDeclBeam::NODE_BLOCK_SIZE; i++) {
        nodeBlock[i].Zero();
    }
    BuildRecords();
}

// Gives each beam its own stretch of the block, MAX_NODES apart: beam 2 starts at node 2 *
// MAX_NODES, however many nodes it uses. numBeams and nodeBlock must be set before. The nodes
// aren't cleared here, so Restore can keep the ones it loaded.
void wqBeamSystem::BuildRecords() {
    beamInfos = new beamInfo_t[numBeams];
    for (int beam = 0; beam < numBeams; beam++) {
        beamInfos[beam].nodes = nodeBlock + beam * wqDeclBeam::MAX_NODES;
        beamInfos[beam].owner = this;
        for (zkVec3& point : beamInfos[beam].controlPoints) {
            point.Zero();
        }
    }
    renderEntity.beamNodes = nodeBlock;
}

// Binds a declaration by name and starts afresh: old records go, new ones are zeroed and the
// random seed is redrawn. A null name is taken as an empty one.
void wqBeamSystem::SetBeam(const char* declName) {
    FreeBeams();
    beamName = declName != nullptr ? declName : "";
    beamDecl = FindBeamDecl(beamName.c_str());
    renderEntity.beamDecl = beamDecl;
    // A model that already has this name is kept, which saves the lookup.
    if (renderEntity.hModel == nullptr || zkStr::CompareNoCase(RenderModelName(renderEntity.hModel), beamName.c_str()) != 0) {
        renderEntity.hModel = renderModelManager != nullptr ? renderModelManager->FindModel(beamName.c_str()) : nullptr;
    }
    AllocateBeams();
    beamAxis = GetPhysics()->GetAxis();
    Seed();
}

int wqBeamSystem::GetNumNodes() const { return beamDecl != nullptr ? BeamDeclNodeCount(beamDecl) : 2; }

void wqBeamSystem::Seed() {
    // Calculated as unsigned, where overflow wraps around by definition; signed overflow would be
    // undefined.
    randomSeed = static_cast<int>(static_cast<unsigned int>(gameLocal.time) * zkRandom::MULTIPLIER + 1u);
    // Adds 0 to 4999 ms to the current time, so the sine commands of beams bound at different
    // moments don't all start at the same phase.
    timeOffset = static_cast<float>((randomSeed & 0x7FFF) % TIME_OFFSET_RANGE + gameLocal.time);
}

// Steps the seed and maps its low 15 bits to a value from -1 up to just below 1: 0 gives -1, 16384
// gives 0. The seed is saved, so a loaded game goes on with the same sequence.
float wqBeamSystem::NextRandom() {
    randomSeed = static_cast<int>(static_cast<unsigned int>(randomSeed) * zkRandom::MULTIPLIER + 1u);
    return (static_cast<float>(randomSeed & 0x7FFF) / 32768.0f - 0.5f) * 2.0f;
}

// ---------------------------------------------------------------------------
// Target

void wqBeamSystem::SetTargetLocation(const zkVec3& point) {
    targetLocation = point;
    beamLength = (point - GetPhysics()->GetOrigin()).Length();
}

// Without a joint name the stored offset is cleared, so a live entity is aimed at by its origin.
// The offset passed in then serves only as the first target point.
void wqBeamSystem::SetTargetEntity(zkEntity* ent, const char* jointName, const zkVec3& offset) {
    if (ent == nullptr || jointName == nullptr || jointName[0] == '\0') {
        AimAtPoint(ent, offset);
        return;
    }
    zkAnimator* animator = ent->GetAnimator();
    AimAtPart(ent, animator != nullptr ? animator->GetJointHandle(jointName) : -1, offset);
}

void wqBeamSystem::SetTargetEntityId(zkEntity* ent, int id, const zkVec3& offset) {
    if (ent == nullptr) {
        AimAtPoint(nullptr, offset);
        return;
    }
    AimAtPart(ent, id, offset);
}

void wqBeamSystem::AimAtPoint(zkEntity* ent, const zkVec3& point) {
    targetEntity = ent != nullptr ? gameLocal.HandleOf(ent) : 0;
    targetOffset.Zero();
    targetId = 0;
    SetTargetLocation(point);
}

// ent must not be null here; the callers send that case to AimAtPoint. The three target fields
// have to be set before GetTargetLocation, which works from them.
void wqBeamSystem::AimAtPart(zkEntity* ent, int id, const zkVec3& offset) {
    targetEntity = gameLocal.HandleOf(ent);
    targetId = id;
    targetOffset = offset;
    targetLocation = GetTargetLocation();
    beamLength = (targetLocation - GetPhysics()->GetOrigin()).Length();
}

// Finds the target's present position and stores it, so that the beam holds the last point once
// the entity is gone. An active articulated figure is followed by its body, then comes an animated
// joint, and the origin plus offset is the fallback.
zkVec3 wqBeamSystem::GetTargetLocation() {
    zkEntity* target = gameLocal.EntityForHandle(targetEntity);
    if (target == nullptr) {
        return targetLocation;
    }
    const zkMat3& axis = target->GetPhysics()->GetAxis();
    const zkVec3& origin = target->GetPhysics()->GetOrigin();
    // One id serves two numberings. A positive id is the joint itself, 0 means no joint, and a
    // negative one counts back from -1: -1 is joint 0 and -5 is joint 4.
    const int joint = targetId > 0 ? targetId : (targetId == 0 ? -1 : -targetId - 1);
    zkVec3 jointOrigin;
    zkMat3 jointAxis;
    if (target->IsType(zkAFEntity_Base::Type) && static_cast<zkAFEntity_Base*>(target)->IsActiveAF()) {
        auto* figure = static_cast<zkAFEntity_Base*>(target);
        const int body = figure->BodyForClipModelId(targetId);
        targetLocation = figure->GetAF()->GetPhysics()->GetOrigin(body) + targetOffset * axis;
    } else if (joint >= 0 && target->GetAnimator() != nullptr &&
               target->GetAnimator()->GetJointTransform(joint, gameLocal.time, jointOrigin, jointAxis)) {
        // The joint position comes in the model's space and is turned by the entity's axis into
        // the world. The offset isn't added in this case.
        targetLocation = origin + jointOrigin * axis;
    } else {
        targetLocation = origin + targetOffset * axis;
    }
    return targetLocation;
}

void wqBeamSystem::SetBeamLength(float length) {
    beamLength = length;
    // Only a rigid beam moves its target with the length. For the others AimAtTarget measures the
    // length again and replaces this value.
    if (rigidBeamLength && length > 0.001f) {
        SetTargetLocation(GetPhysics()->GetOrigin() + GetPhysics()->GetAxis()[0] * length);
    }
}

void wqBeamSystem::SetVisibilityOwner(zkEntity* ent) { visibilityOwner = gameLocal.HandleOf(ent); }

// ---------------------------------------------------------------------------
// Switching

void wqBeamSystem::Activate(bool on) {
    if (on == activated) {
        return;
    }
    activated = on;
    if (on) {
        BecomeActive(THINK_BEAM);
        Show();
    } else {
        BecomeInactive(THINK_BEAM);
        Hide();
    }
}

void wqBeamSystem::Event_Activate(zkEntity*) { ToggleActive(); }

// ---------------------------------------------------------------------------
// Frame

void wqBeamSystem::Think() {
    // Comes first, so that the beam starts from where the entity is in this frame.
    RunPhysics();
    // When no direction to the target can be found the frame ends without presenting, and the beam
    // keeps what was last handed to the renderer. A beam without the think bit skips the update
    // but is still presented.
    if ((thinkFlags & THINK_BEAM) != 0 && !UpdateBeams()) {
        return;
    }
    PresentRenderEntity();
}

// Sets beamAxis, beamLength and the target point for this frame. False means that target and
// origin coincide, so there is no direction to build an axis from.
bool wqBeamSystem::AimAtTarget() {
    const zkVec3& origin = GetPhysics()->GetOrigin();
    if (rigidBeamLength) {
        SetTargetLocation(origin + GetPhysics()->GetAxis()[0] * beamLength);
        beamAxis = GetPhysics()->GetAxis();
        return true;
    }
    zkVec3 direction = GetTargetLocation() - origin;
    beamLength = direction.Length();
    // Written as a negated comparison so that a length that isn't a number is turned away together
    // with 0, before the division below.
    if (!(beamLength > 0.0f)) {
        return false;
    }
    // A beam bound with its orientation follows its master. Turning it toward the target here
    // would work against the binding.
    if (IsBound() && entityFlags.bindOriented) {
        beamAxis = GetPhysics()->GetAxis();
        return true;
    }
    direction /= beamLength;
    beamAxis = direction.ToMat3();
    // Without map targets the physics axis is set directly. With them it goes through SetAxis,
    // which does nothing while the axis stays the same.
    if (targets.Num() == 0) {
        GetPhysics()->SetAxis(beamAxis);
    } else {
        SetAxis(beamAxis);
    }
    return true;
}

bool wqBeamSystem::UpdateBeams() {
    // A map target that has gone away leaves the last resolved point in place.
    if (zkEntity* mapTarget = targets.Num() > 0 ? gameLocal.EntityForHandle(targets[0]) : nullptr;
        mapTarget != nullptr) {
        // Repeated each frame, and only for the first map target. The point given here is a
        // placeholder: AimAtTarget replaces it with the entity's origin, or with the point ahead
        // if the beam is rigid.
        SetTargetEntity(mapTarget, nullptr, vec3Zero);
    }
    if (!AimAtTarget()) {
        return false;
    }
    for (int beam = 0; beam < numBeams; beam++) {
        // The commands work in world space and the conversion happens in place, so it has to
        // follow them and run once per beam; a second pass would move the nodes again.
        ExecuteBeamCommands(beam, beamInfos[beam]);
        NodesToLocalSpace(beamInfos[beam]);
    }
    return true;
}

void wqBeamSystem::NodesToLocalSpace(beamInfo_t& info) const {
    const int count = GetNumNodes();
    for (int i = 0; i < count; i++) {
        const zkVec3 d = info.nodes[i] - renderEntity.origin;
        // The dot products with the three axes give local coordinates. With an origin of (10, 0,
        // 0) and no rotation, node (15, 2, 0) becomes (5, 2, 0).
        info.nodes[i].Set(renderEntity.axis[0] * d, renderEntity.axis[1] * d, renderEntity.axis[2] * d);
    }
}

void wqBeamSystem::SetAxis(const zkMat3& axis) {
    if (axis.Compare(GetPhysics()->GetAxis())) {
        return;
    }
    zkEntity::SetAxis(axis);
}

// Bounds have to be set before the base class passes the render entity on. A hidden beam or one
// without a model gets a small default box.
void wqBeamSystem::UpdateVisuals() {
    if (renderEntity.hModel != nullptr && !IsHidden()) {
        renderEntity.bounds = RenderModelEntityBounds(renderEntity.hModel, &renderEntity);
    } else {
        renderEntity.bounds = zkBounds(zkVec3(-DEFAULT_BOUNDS_HALF, -DEFAULT_BOUNDS_HALF, -DEFAULT_BOUNDS_HALF),
                                       zkVec3(DEFAULT_BOUNDS_HALF, DEFAULT_BOUNDS_HALF, DEFAULT_BOUNDS_HALF));
    }
    zkEntity::UpdateVisuals();
}

void wqBeamSystem::ClientPredictionThink() {
    zkEntity* owner = gameLocal.EntityForHandle(visibilityOwner);
    // A client's own beam follows the entity it belongs to: when its owner drops out of the local
    // player's snapshot, the beam is hidden with it. Without a living owner its visibility is left
    // alone.
    if (entityFlags.clientSpawned && owner != nullptr) {
        if (activated && gameLocal.InLocalClientSnapshot(owner)) {
            Show();
        } else {
            Hide();
        }
    }
    // Prediction may call this outside a new client frame; physics and the random commands then
    // don't run again.
    if (gameLocal.isNewClientFrame) {
        Think();
    }
}

// ---------------------------------------------------------------------------
// Commands

bool wqBeamSystem::ControlPointIndexValid(int index) {
    if (index >= 0 && index < CONTROL_POINTS) {
        return true;
    }
    if (warnedDecl != beamDecl) {
        warnedDecl = beamDecl;
        gameLocal.Warning("beam '%s': control point %d is outside 0..%d; the command is skipped", beamName.c_str(),
                          index, CONTROL_POINTS - 1);
    }
    return false;
}

// Runs the commands in the order of the declaration, each working on what the ones before it left.
// The two ToTarget spline commands set points 0 to 5 anew, the Add commands shift single points,
// and the conversion turns the points into nodes. An Add on a point that nothing resets builds up
// from frame to frame, as control points persist.
void wqBeamSystem::ExecuteBeamCommands(int beam, beamInfo_t& info) {
    if (beamDecl == nullptr) {
        return;
    }
    const zkVec3& origin = renderEntity.origin;
    const zkVec3 target = GetTargetLocation();
    const zkList<beamNodeFunction_t>& commands = BeamDeclFunctions(beamDecl, beam);
    // Sine time since timeOffset. It is negative at first when the random part of the offset lies
    // ahead: 2000 ms before it gives -20.
    const float elapsed = (static_cast<float>(gameLocal.time) - timeOffset) * SINE_TIME_SCALE;
    for (int i = 0; i < commands.Num(); i++) {
        const beamNodeFunction_t& command = commands[i];
        switch (command.kind) {
            case BEAM_SPLINE_LINEAR_TO_TARGET:
                SplineLinearToTarget(info, origin, target);
                break;
            case BEAM_SPLINE_ARC_TO_TARGET:
                SplineArcToTarget(info, origin, target);
                break;
            case BEAM_SPLINE_ADD:
                if (ControlPointIndexValid(command.intParm)) {
                    info.controlPoints[command.intParm] += command.first * offsetScale;
                }
                break;
            case BEAM_SPLINE_ADD_SIN:
                // A fixed time of 1 makes this a constant displacement rather than a wave.
                AddSine(info, command, 1.0f, 1.0f);
                break;
            case BEAM_SPLINE_ADD_SIN_TIME:
                AddSine(info, command, elapsed, 1.0f);
                break;
            case BEAM_SPLINE_ADD_SIN_TIME_SCALED:
                // phaseScale changes the speed of the wave and offsetScale its size, so code and
                // scripts can tune a beam without another declaration.
                AddSine(info, command, elapsed * phaseScale, offsetScale);
                break;
            case BEAM_CONVERT_SPLINE_TO_NODES:
                ConvertSplineToNodes(info);
                break;
            case BEAM_NODE_LINEAR_TO_TARGET:
                NodeLinearToTarget(info, origin, target);
                break;
            case BEAM_NODE_ELECTRIC:
                NodeElectric(info, command.first);
                break;
            default:
                break;
        }
    }
}

void wqBeamSystem::SplineLinearToTarget(beamInfo_t& info, const zkVec3& origin, const zkVec3& target) const {
    info.controlPoints[0] = origin;
    for (int k = 1; k <= LAST_SPLINE_POINT; k++) {
        info.controlPoints[k] = origin + (target - origin) * (SPLINE_STEP * static_cast<float>(k));
    }
}

// Bends the line toward arcVector, most in the middle and not at all at the ends. The bend also
// depends on how far the arc points along the beam: an arc square to it or parallel to it leaves
// the line straight.
void wqBeamSystem::SplineArcToTarget(beamInfo_t& info, const zkVec3& origin, const zkVec3& target) const {
    const zkVec3 d = target - origin;
    const float length = d.Length();
    // Origin and target in the same place would divide by zero, so the zero vector is used as it
    // is.
    const zkVec3 dir = length != 0.0f ? d / length : d;
    zkVec3 arc = arcVector;
    if (arc.LengthSqr() != 0.0f) {
        arc.Normalize();
    }
    const float w = -length * (dir * arc);
    // The double cross product gives the part of the arc square to the beam, with its sign
    // reversed; the minus in w turns it back.
    const zkVec3 bow = dir.Cross(dir.Cross(arc));
    info.controlPoints[0] = origin;
    info.controlPoints[LAST_SPLINE_POINT] = target;
    for (int k = 1; k < LAST_SPLINE_POINT; k++) {
        const float u = SPLINE_STEP * static_cast<float>(k);
        // For a beam of 100 along x and an arc halfway between x and y, w is about -71 and the bow
        // about -0.71 in y, together 50. At u = 0.2 the point moves by 50 * 0.16 = 8, at u = 0.4
        // by 12.
        info.controlPoints[k] = origin + d * u + bow * (w * u * (1.0f - u));
    }
}

// Moves one control point along the beam's own axes, so the wave turns with the beam; AimAtTarget
// must therefore have set beamAxis for this frame. Phases are in radians, one for each axis.
void wqBeamSystem::AddSine(beamInfo_t& info, const beamNodeFunction_t& command, float phaseTime,
                           float amplitudeScale) const {
    if (!const_cast<wqBeamSystem*>(this)->ControlPointIndexValid(command.intParm)) {
        return;
    }
    const zkVec3& amplitude = command.first;
    const zkVec3& phase = command.second;
    info.controlPoints[command.intParm] +=
        (beamAxis[0] * (std::sin(phase.x * phaseTime) * amplitude.x) +
         beamAxis[1] * (std::sin(phase.y * phaseTime) * amplitude.y) +
         beamAxis[2] * (std::sin(phase.z * phaseTime) * amplitude.z)) *
        amplitudeScale;
}

void wqBeamSystem::ConvertSplineToNodes(beamInfo_t& info) const {
    // The end point is repeated so that the last segment has no length, which holds the curve on
    // the target and gives the spline its following neighbours.
    info.controlPoints[6] = info.controlPoints[LAST_SPLINE_POINT];
    info.controlPoints[7] = info.controlPoints[LAST_SPLINE_POINT];
    const int count = GetNumNodes();
    for (int k = 0; k < count; k++) {
        // Divides by count, not count - 1, so t stays below 6 and no point past index 7 is read.
        // From t = 5 on the nodes lie on the target: with 12 nodes t grows by 0.5 and the last two
        // share that place.
        info.nodes[k] = EvaluateSpline(info.controlPoints, SPLINE_SPAN * static_cast<float>(k) / count);
    }
}

void wqBeamSystem::NodeLinearToTarget(beamInfo_t& info, const zkVec3& origin, const zkVec3& target) const {
    const int count = GetNumNodes();
    for (int j = 0; j < count; j++) {
        // Here the divisor is count - 1, so the last node falls exactly on the target: of 5 nodes,
        // node 1 stands at 0.25. It needs at least two nodes.
        info.nodes[j] = origin + (target - origin) * (static_cast<float>(j) / static_cast<float>(count - 1));
    }
}

void wqBeamSystem::NodeElectric(beamInfo_t& info, const zkVec3& amount) {
    const int count = GetNumNodes();
    // The first and last nodes are left out, so the beam stays attached at both ends while the
    // middle jitters.
    for (int j = 1; j < count - 1; j++) {
        // Drawn into named values because C++ doesn't fix the order in which constructor arguments
        // are evaluated; this way the same seed gives the same x, y and z.
        const float x = NextRandom();
        const float y = NextRandom();
        const float z = NextRandom();
        info.nodes[j] += zkVec3(amount.x * x, amount.y * y, amount.z * z);
    }
}

// ---------------------------------------------------------------------------
// Spawning from code

wqBeamSystem* wqBeamSystem::SpawnBeam(const zkVec3& origin, const char* declName, const zkMat3& axis, bool localOnly) {
    if (declName == nullptr || declName[0] == '\0') {
        return nullptr;
    }
    zkDict args;
    args.Set("spawnclass", "wqBeamSystem");
    zkStr model = declName;
    // A name without a dot gets the beam extension: "spark" becomes "spark.beam", and a name that
    // has an extension stays as it is.
    if (std::strchr(declName, '.') == nullptr) {
        model += ".beam";
    }
    args.Set("model", model.c_str());
    args.Set("origin", origin.ToString(2));
    args.Set("rotation", axis.ToString(2));
    // A beam for this machine alone is, on a client, a client entity: it binds its declaration at spawn, thinks
    // with the client's own entities and keeps out of the slots the server's snapshots fill.
    zkEntity* ent = localOnly ? gameLocal.SpawnClientEntityType(wqBeamSystem::Type, &args)
                              : gameLocal.SpawnEntityType(wqBeamSystem::Type, &args);
    if (ent == nullptr) {
        return nullptr;
    }
    auto* beam = static_cast<wqBeamSystem*>(ent);
    // Set after the spawn, since Spawn turns the flag on when the arguments don't name it.
    beam->entityFlags.networkSync = !localOnly;
    beam->SetTargetEntityId(nullptr, 0, vec3Zero);
    // The target starts at the beam's own origin, which gives a length of 0. Until the caller sets
    // a target, UpdateBeams fails for a beam that isn't rigid, and nothing is presented.
    beam->SetTargetLocation(origin);
    beam->beamAxis = mat3Identity;
    return beam;
}

// ---------------------------------------------------------------------------
// Snapshots and saves

void wqBeamSystem::WriteToSnapshot(zkBitMsgDelta& msg) const {
    GetPhysics()->WriteToSnapshot(msg);
    WriteRawFloat(msg, timeOffset);
    const zkCQuat axis = beamAxis.ToCQuat();
    WriteRawFloat(msg, axis.x);
    WriteRawFloat(msg, axis.y);
    WriteRawFloat(msg, axis.z);
    WriteVec3(msg, arcVector);
    WriteVec3(msg, targetLocation);
    const zkEntity* target = gameLocal.EntityForHandle(targetEntity);
    // One bit says whether an entity number follows; the reader has to test it before reading on.
    msg.WriteBits(target != nullptr ? 1 : 0, 1);
    if (target != nullptr) {
        msg.WriteBits(target->entityNumber, GENTITYNUM_BITS);
    }
    WriteVec3(msg, targetOffset);
    WriteRawFloat(msg, beamLength);
    msg.WriteBits(rigidBeamLength ? 1 : 0, 1);
    WriteRawFloat(msg, phaseScale);
    WriteRawFloat(msg, offsetScale);
    msg.WriteBits(activated ? 1 : 0, 1);
    msg.WriteString(spawnArgs.GetString("model", ""));
}

void wqBeamSystem::ReadFromSnapshot(zkBitMsgDelta& msg) {
    GetPhysics()->ReadFromSnapshot(msg);
    timeOffset = ReadSentFloat(msg, MAX_SNAPSHOT_TIME);
    zkCQuat axis(0.0f, 0.0f, 0.0f);
    axis.x = ReadSentFloat(msg, MAX_SNAPSHOT_ROTATION_COMPONENT);
    axis.y = ReadSentFloat(msg, MAX_SNAPSHOT_ROTATION_COMPONENT);
    axis.z = ReadSentFloat(msg, MAX_SNAPSHOT_ROTATION_COMPONENT);
    beamAxis = axis.ToMat3();
    arcVector = ReadVec3(msg);
    targetLocation = ReadVec3(msg);
    // Cleared first, so a snapshot without a target entity lets go of the old one and the beam
    // aims at the sent point.
    targetEntity = 0;
    if (msg.ReadBits(1) != 0) {
        targetEntity = gameLocal.HandleOf(gameLocal.EntityOfSentNumber(msg.ReadBits(GENTITYNUM_BITS)));
    }
    targetOffset = ReadVec3(msg);
    beamLength = ReadSentFloat(msg);
    rigidBeamLength = msg.ReadBits(1) != 0;
    phaseScale = ReadSentFloat(msg);
    offsetScale = ReadSentFloat(msg);
    const bool nowActivated = msg.ReadBits(1) != 0;
    char model[MODEL_NAME_BUFFER];
    msg.ReadString(model, sizeof(model));
    if (nowActivated != activated) {
        Activate(nowActivated);
    }
    // Done only while there are no records. Binding again with each snapshot would throw the nodes
    // away and redraw the seed.
    if (beamInfos == nullptr) {
        SetBeam(model);
    }
}

void wqBeamSystem::Save(zkSaveGame* savefile) const {
    savefile->WriteString(beamName.c_str());
    savefile->WriteInt(randomSeed);
    savefile->WriteFloat(timeOffset);
    // A load reads the beams of the declaration as it then stands, which a
    // reload since the spawn may have given more or fewer beams than this
    // entity has: beams it does not have are stored at rest.
    for (int beam = 0; beam < DeclaredBeams(); beam++) {
        for (int point = 0; point < beamInfo_t::NUM_CONTROL_POINTS; point++) {
            savefile->WriteVec3(beam < numBeams ? beamInfos[beam].controlPoints[point] : vec3Zero);
        }
    }
    savefile->WriteMat3(beamAxis);
    savefile->WriteVec3(arcVector);
    savefile->WriteVec3(targetLocation);
    // Stored as a handle and not resolved here; GetTargetLocation copes with one that no longer
    // leads to an entity.
    savefile->WriteInt(targetEntity);
    savefile->WriteVec3(targetOffset);
    savefile->WriteInt(targetId);
    savefile->WriteFloat(beamLength);
    savefile->WriteBool(rigidBeamLength);
    savefile->WriteFloat(phaseScale);
    savefile->WriteFloat(offsetScale);
    savefile->WriteBool(activated);
}

// Reads in the order of Save. The beams must be built in between, after the name and before the
// control points, because the number of points to read depends on the declaration.
void wqBeamSystem::Restore(zkRestoreGame* savefile) {
    savefile->ReadString(beamName);
    savefile->ReadInt(randomSeed);
    savefile->ReadFloat(timeOffset);
    FreeBeams();
    beamDecl = FindBeamDecl(beamName.c_str());
    // The render entity's restored block has room for every beam a declaration can hold: kept when its
    // declaration is ours.
    if (renderEntity.beamNodes != nullptr && renderEntity.beamDecl == beamDecl) {
        numBeams = DeclaredBeams();
        // The beam takes the loaded block over, and from here FreeBeams deletes it. In the other
        // branch the block is deleted at once and a new one is made.
        nodeBlock = renderEntity.beamNodes;
        BuildRecords();
    } else {
        delete[] renderEntity.beamNodes;
        renderEntity.beamNodes = nullptr;
        AllocateBeams();
    }
    renderEntity.beamDecl = beamDecl;
    // Both branches leave numBeams equal to DeclaredBeams(), the count that Save loops over, so
    // the reads match what was written.
    for (int beam = 0; beam < numBeams; beam++) {
        for (zkVec3& point : beamInfos[beam].controlPoints) {
            savefile->ReadVec3(point);
        }
    }
    savefile->ReadMat3(beamAxis);
    savefile->ReadVec3(arcVector);
    savefile->ReadVec3(targetLocation);
    savefile->ReadInt(targetEntity);
    savefile->ReadVec3(targetOffset);
    savefile->ReadInt(targetId);
    savefile->ReadFloat(beamLength);
    savefile->ReadBool(rigidBeamLength);
    savefile->ReadFloat(phaseScale);
    savefile->ReadFloat(offsetScale);
    bool wasActivated = false;
    savefile->ReadBool(wasActivated);
    // Set to the opposite so that Activate doesn't return early but sets the think bit and
    // visibility again.
    activated = !wasActivated;
    Activate(wasActivated);
}
