/*
 * Moves a player's collision box, lets it walk on walls by pointing gravity into the surface
 * beneath it, and keeps the view in step with the box. Evaluate runs one step: it moves the box,
 * turns it so that its up direction opposes gravity, links it back into the collision world and
 * then advances the view blend. EvaluateGroundTrace and LeaveWallWalking switch wall walking by
 * setting gravity, anchor and flags together, and the turn in Evaluate acts on that gravity.
 * clipModelAxis holds the box's live orientation, which ground tests, traces and the view share.
 */
#include "game/physics/actor/Physics_WallWalkPlayer.h"

#include <cmath>

#include "baselib/extras/BitPacking.h"
#include "baselib/math/Quat.h"
#include "baselib/message/BitMsgDelta.h"
#include "game/EngineAccess.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/gamesys/Utils.h"
#include "game/gamesys/SaveGame.h"
#include "game/physics/clip/Clip.h"
#include "game/physics/Physics_Parametric.h"
#include "game/specific/player/Player.h"
#include "game/specific/spirit/SpiritProxy.h"

ZK_CLASS_DECLARATION(zkPhysics_Player, wqPhysics_Player)
ZK_END_CLASS

namespace {
// Sizes the stack array in GatherContacts, so one query adds at most ten contacts.
constexpr int MAX_CONTACTS = 10;
constexpr float WALLWALK_CONTACT_DEPTH = 16.0f;
constexpr float CONTACT_DEPTH = 1.25f;
constexpr float NEARBY_SURFACE_DEPTH = 16.0f;
constexpr float GROUND_TRACE_LENGTH = 52.0f;
constexpr float GROUND_TRACE_LIFT = 2.0f;
constexpr float WALLWALK_JUMP_FACTOR = 0.2f;
constexpr float STEEP_SAME_PLACE = 1.0f;
constexpr int STEEP_MAX_COUNT = 256;
constexpr float STEEP_THROW_SPEED = 512.0f;
constexpr float WISH_LINE_LENGTH = 48.0f;

// For an unbound player this decides whether Evaluate reports a change: a move alone or a turn
// alone is enough.
bool PlacementDiffers(const zkVec3& oldOrigin, const zkMat3& oldAxis, const zkVec3& origin, const zkMat3& axis) {
    return origin != oldOrigin || axis[0] != oldAxis[0] || axis[1] != oldAxis[1] || axis[2] != oldAxis[2];
}
}  // namespace

wqPhysics_Player::wqPhysics_Player() {
    current.axis = mat3Identity;
    current.localAxis = mat3Identity;
    saved.axis = mat3Identity;
    saved.localAxis = mat3Identity;
    for (zkVec3& dir : reorientProbeDirs) {
        dir.Zero();
    }
}

// A wqPlayer brings its own interpolator, which lives inside the player object, so the pointer is
// only good as long as that player is. Other entities go to otherOwner, and
// UpdateCameraInterpolator picks its route from these fields.
void wqPhysics_Player::SetSelf(zkEntity* e) {
    zkPhysics_Player::SetSelf(e);
    if (e != nullptr && e->IsType(wqPlayer::Type)) {
        ownerPlayer = static_cast<wqPlayer*>(e);
        cameraInterpolator = &ownerPlayer->cameraInterpolator;
    } else {
        otherOwner = e;
    }
}

// Ground is judged against the box's own up, not the world's. With the box standing on a wall, up
// (1,0,0), the wall's normal (1,0,0) gives 1 and counts, while a floor's normal (0,0,1) gives 0
// and does not.
bool wqPhysics_Player::IsBoxUpContact(const contactPoint_t& contact) const {
    return contact.normal * clipModelAxis[2] > 0.0f;
}

bool wqPhysics_Player::HasGroundContacts() const {
    for (int i = 0; i < GetNumContacts(); i++) {
        if (IsBoxUpContact(GetContact(i))) {
            return true;
        }
    }
    return false;
}

bool wqPhysics_Player::IsGroundEntity(int entityNum) const {
    for (int i = 0; i < GetNumContacts(); i++) {
        const contactPoint_t& contact = GetContact(i);
        if (contact.entityNum == entityNum && IsBoxUpContact(contact)) {
            return true;
        }
    }
    return false;
}

bool wqPhysics_Player::IsGroundClipModel(int entityNum, int bodyId) const {
    for (int i = 0; i < GetNumContacts(); i++) {
        const contactPoint_t& contact = GetContact(i);
        if (contact.entityNum == entityNum && contact.contactId == bodyId && IsBoxUpContact(contact)) {
            return true;
        }
    }
    return false;
}

// False whenever the owner is not a wqPlayer, which is why WalkMove forces the ground trace for
// other owners.
bool wqPhysics_Player::HasGroundContactsForOwner() const {
    return HasGroundContacts() && ownerPlayer != nullptr && !ownerPlayer->IsSpiritWalking() &&
           (ownerPlayer->stateBits & 1) != 0;
}

// Appends to the contact list without emptying it; EvaluateContacts clears it first.
void wqPhysics_Player::GatherContacts(const zkClipModel* model) {
    contactPoint_t found[MAX_CONTACTS];
    const zkVec6 dir(gravityNormal.x, gravityNormal.y, gravityNormal.z, 0.0f, 0.0f, 0.0f);
    // A wall walker reaches 16 units along gravity instead of 1.25, so it keeps hold across gaps
    // and bends. Once the upward input reaches JUMP_UPMOVE the short reach applies, or a jump
    // would still find the surface it is leaving.
    const float depth = wallWalking && command.upmove < JUMP_UPMOVE ? WALLWALK_CONTACT_DEPTH : CONTACT_DEPTH;
    const int count =
        gameLocal.clip.Contacts(found, MAX_CONTACTS, current.origin, dir, depth, model, clipModelAxis, clipMask, self);
    for (int i = 0; i < count; i++) {
        contacts.Append(found[i]);
    }
}

// Asks for a single contact, as only its existence matters, and leaves the stored contact list
// alone.
bool wqPhysics_Player::HasNearbySurface() {
    contactPoint_t found;
    const zkVec6 dir(gravityNormal.x, gravityNormal.y, gravityNormal.z, 0.0f, 0.0f, 0.0f);
    return gameLocal.clip.Contacts(&found, 1, current.origin, dir, NEARBY_SURFACE_DEPTH, clipModel, clipModelAxis,
                                   clipMask, self) > 0;
}

bool wqPhysics_Player::EvaluateContacts() {
    ClearContacts();
    GatherContacts(clipModel);
    return GetNumContacts() > 0;
}

const zkVec3& wqPhysics_Player::GetOrigin(int) const { return current.origin; }

const zkMat3& wqPhysics_Player::GetAxis(int) const { return clipModelAxis; }

const zkMaterial* wqPhysics_Player::GetGroundMaterial() const { return groundMaterial; }

// Wall walking forces this to false whatever is passed, so wallWalking has to be cleared before a
// call with true can take effect.
void wqPhysics_Player::SetAuxFlag(bool set) { keepUpright = wallWalking ? false : set; }

// The reverse of SetAuxFlag: during wall walking reorienting stays on and a request to turn it off
// is ignored.
void wqPhysics_Player::SetReorientEnabled(bool set) { reorientEnabled = wallWalking ? true : set; }

void wqPhysics_Player::SetKnockBack(int knockBackTime) {
    if (!wallWalking) {
        zkPhysics_Player::SetKnockBack(knockBackTime);
    }
}

// Uses v = sqrt(2 * g * h), pointing against gravity. With gravity 1000 and height 50 a normal
// jump starts at about 316 and rises 50 units. The wall-walking factor of 0.2 gives sqrt(10000) =
// 100, which rises only 5 units, a tenth of the height.
zkVec3& wqPhysics_Player::GetJumpVelocity(zkVec3& out) const {
    const float factor = wallWalking ? WALLWALK_JUMP_FACTOR : 2.0f;
    out = -gravityNormal * std::sqrt(factor * maxJumpHeight * gravityVector.Length());
    return out;
}

// Spirit proxies ignore impulses. For other owners the push becomes a change of velocity scaled by
// mass: an impulse of 200 on a mass of 100 adds 2 units per second.
void wqPhysics_Player::ApplyImpulse(int, const zkVec3&, const zkVec3& impulse) {
    if (self != nullptr && self->IsType(wqSpiritProxy::Type)) {
        return;
    }
    current.velocity += impulse / GetMass();
}

void wqPhysics_Player::SaveState() {
    saved = current;
    // SetAxis writes clipModelAxis and leaves current.axis alone, so the live axis is copied in
    // here for RestoreState to hand back.
    saved.axis = clipModelAxis;
}

void wqPhysics_Player::RestoreState() {
    current = saved;
    SetOrigin(current.origin);
    SetAxis(current.axis);
    // The contacts on record belong to the place just left, so they are gathered again once both
    // origin and axis are back.
    EvaluateContacts();
}

void wqPhysics_Player::SetOrigin(const zkVec3& newOrigin, int) {
    PlaceOrigin(newOrigin);
    // A placement from outside is a jump, not a move: the sweep through the triggers starts from here, or a
    // teleport would touch every trigger between the old spot and the new one.
    if (!evaluating) {
        oldOrigin = current.origin;
    }
    // Placed from outside (a teleport, a pusher, a command): the view goes along at once instead of
    // gliding over from the old spot; a blend in progress keeps going. The physics' own steps blend
    // the view themselves.
    if (!evaluating && cameraInterpolator != nullptr && ownerPlayer != nullptr) {
        cameraInterpolator->SetTarget(current.origin, clipModelAxis, ownerPlayer->GetViewHeight(), CAMERA_FOLLOW);
    }
}

// The new origin is relative to the master when there is one. Both the local and the world form
// are stored, then the box is linked at the world position so that collision queries find it
// there.
void wqPhysics_Player::PlaceOrigin(const zkVec3& newOrigin) {
    current.localOrigin = newOrigin;
    current.origin = MasterToWorld(newOrigin);
    if (clipModel != nullptr) {
        clipModel->Link(gameLocal.clip, self, 0, current.origin, clipModelAxis);
    }
}

void wqPhysics_Player::SetAxis(const zkMat3& newAxis, int) {
    clipModelAxis = newAxis;
    if (clipModel != nullptr) {
        clipModel->Link(gameLocal.clip, self, 0, GetOrigin(), clipModelAxis);
    }
    // Turned from outside: the view turns along at once, as with a placement.
    if (!evaluating && cameraInterpolator != nullptr && ownerPlayer != nullptr) {
        cameraInterpolator->SetTargetAxis(clipModelAxis, CAMERA_FOLLOW);
    }
}

void wqPhysics_Player::Translate(const zkVec3& translation, int) {
    current.localOrigin += translation;
    current.origin += translation;
    if (clipModel != nullptr) {
        clipModel->Link(gameLocal.clip, self, 0, current.origin, clipModelAxis);
    }
}

void wqPhysics_Player::Rotate(const zkRotation& rotation, int) {
    // Turns the position about the rotation's own centre: shift to the centre, rotate, shift back.
    // Vectors are rows here, so the matrix stands on the right.
    current.origin = (current.origin - rotation.GetOrigin()) * rotation.ToMat3() + rotation.GetOrigin();
    clipModelAxis = clipModelAxis * rotation.ToMat3();
    if (masterEntity != nullptr) {
        zkVec3 masterOrigin;
        zkMat3 masterAxis;
        self->GetMasterTransform(masterOrigin, masterAxis);
        // Expresses the turned placement in the master's frame again. The transpose undoes the
        // master's axis because a pure rotation's inverse is its transpose.
        current.localOrigin = (current.origin - masterOrigin) * masterAxis.Transpose();
        current.localAxis = clipModelAxis * masterAxis.Transpose();
    } else {
        current.localOrigin = current.origin;
        current.localAxis = clipModelAxis;
    }
    // A wall walker carried round by what it stands on changes position as well as axis, so the
    // view is told to blend the position.
    if (wallWalking && StandsOnMoverOrActor()) {
        UpdateCameraInterpolator(current.origin, clipModelAxis, CAMERA_BLEND_POSITION);
    }
}

// Returns null when the last ground trace hit nothing, when the entity number is out of range or
// when its slot is empty; the callers below test for that before asking for the type.
const zkPhysics* wqPhysics_Player::GroundEntityPhysics() const {
    const int number = groundTrace.c.entityNum;
    if (groundTrace.fraction >= 1.0f || number < 0 || number >= MAX_GENTITIES ||
        gameLocal.entities[number] == nullptr) {
        return nullptr;
    }
    return gameLocal.entities[number]->GetPhysics();
}

bool wqPhysics_Player::StandsOnMover() const {
    const zkPhysics* physics = GroundEntityPhysics();
    return physics != nullptr && physics->IsType(zkPhysics_Parametric::Type);
}

bool wqPhysics_Player::StandsOnMoverOrActor() const {
    const zkPhysics* physics = GroundEntityPhysics();
    return physics != nullptr &&
           (physics->IsType(zkPhysics_Parametric::Type) || physics->IsType(zkPhysics_Actor::Type));
}

void wqPhysics_Player::SetPushed(int deltaTime) {
    if (wallWalking && StandsOnMover()) {
        return;
    }
    zkPhysics_Player::SetPushed(deltaTime);
}

// A given model is tested alone, at its own origin and axis. Without one, a spirit proxy goes
// through TranslationStatic and the others through the general Translation.
void wqPhysics_Player::ClipTranslation(traceResult_t& results, const zkVec3& translation,
                                       const zkClipModel* model) const {
    const zkVec3 end = current.origin + translation;
    if (model != nullptr) {
        gameLocal.clip.TranslationModel(results, current.origin, end, clipModel, clipModelAxis, clipMask,
                                        model->Handle(), model->GetOrigin(), model->GetAxis());
    } else if (self != nullptr && self->IsType(wqSpiritProxy::Type)) {
        gameLocal.clip.TranslationStatic(results, current.origin, end, self, clipModel, clipModelAxis, clipMask,
                                         nullptr);
    } else {
        gameLocal.clip.Translation(results, current.origin, end, clipModel, clipModelAxis, clipMask, nullptr);
    }
}

void wqPhysics_Player::ClipRotation(traceResult_t& results, const zkRotation& rotation,
                                    const zkClipModel* model) const {
    if (model != nullptr) {
        gameLocal.clip.RotationModel(results, current.origin, rotation, clipModel, clipModelAxis, clipMask,
                                     model->Handle(), model->GetOrigin(), model->GetAxis());
    } else {
        gameLocal.clip.Rotation(results, current.origin, rotation, clipModel, clipModelAxis, clipMask, nullptr);
    }
}

// Returns true only if the base class turned the box, and only then hands the new placement to the
// view. With reorienting disabled nothing is tried.
bool wqPhysics_Player::ReorientToUpVector(const zkVec3& oldUp, const zkVec3& newUp, const zkVec3& origin,
                                          const zkVec3& pivot, int maxTries) {
    if (!reorientEnabled) {
        return false;
    }
    if (!zkPhysics_Player::ReorientToUpVector(oldUp, newUp, origin, pivot, maxTries)) {
        return false;
    }
    UpdateCameraInterpolator(current.origin, clipModelAxis, CAMERA_ALL);
    return true;
}

bool wqPhysics_Player::Evaluate(int timeStepMSec, int) {
    // Raises the flag for the whole of Evaluate and lowers it on each return path. While it is up,
    // SetOrigin and SetAxis neither snap the view to the box nor, in SetOrigin's case, reset
    // oldOrigin, which the change test below needs.
    struct evaluatingScope_t {
        explicit evaluatingScope_t(bool& flag) : flag(flag) { flag = true; }
        ~evaluatingScope_t() { flag = false; }
        bool& flag;
    } scope(evaluating);
    waterLevel = WATERLEVEL_NONE;
    waterType = 0;
    oldOrigin = current.origin;
    oldAxis = GetAxis();
    // Has to come before the movement: the contacts are still those of the previous step, and
    // CheckGround replaces them.
    SetWasOnGround(HasGroundContacts());
    clipModel->Unlink();

    bool changed;
    if (masterEntity == nullptr) {
        ActivateContactEntities();
        StepMovement(timeStepMSec);
        // The top centre of the box, used as the pivot when working out the axis to turn about.
        const zkVec3 head = GetOrigin() + GetAxis()[2] * GetBounds().max.z;
        const zkVec3 oldUp = GetAxis()[2];
        const zkVec3 newUp = -GetGravityNormal();
        if (!wallWalking) {
            ReorientToUpVector(oldUp, newUp, GetOrigin(), head, p_iterRotMoveNumIterations.GetInteger());
        } else if (AlignToUpVector(oldUp, newUp, wallWalkAnchor, head) && groundTrace.fraction < 1.0f) {
            traceResult_t trace;
            gameLocal.clip.Translation(trace, current.origin, current.origin + gravityNormal * GROUND_TRACE_LENGTH,
                                       clipModel, clipModelAxis, clipMask, self);
            if (p_playerPhysicsDebug.GetInteger() > 2) {
                gameLocal.Printf("TranslationTrace.fraction: %f\n", trace.fraction);
            }
            SetOrigin(trace.endpos);
            UpdateCameraInterpolator(current.origin, clipModelAxis, CAMERA_BLEND_POSITION | CAMERA_BLEND_ROTATION);
        }
        changed = PlacementDiffers(oldOrigin, oldAxis, current.origin, clipModelAxis);
    } else {
        // A bound box takes its position and velocity from the master. Its axis follows only
        // inside a vehicle, and the step is reported as a change without comparing placements.
        const zkMat3 masterAxis = FollowMasterStep(
            current.localOrigin, static_cast<float>(timeStepMSec) * MS_TO_SECONDS, current.origin, current.velocity);
        if (ownerPlayer != nullptr && ownerPlayer->InVehicle()) {
            clipModelAxis = current.localAxis * masterAxis;
        }
        changed = true;
    }

    if (clipModel != nullptr) {
        clipModel->Link(gameLocal.clip, self, 0, GetOrigin(), GetAxis());
    }
    // The target is set from the final placement before the interpolator advances, so this step's
    // blend already heads for where the box ended up.
    UpdateCameraInterpolator(current.origin, clipModelAxis, CAMERA_FOLLOW);
    if (cameraInterpolator != nullptr) {
        cameraInterpolator->Evaluate(static_cast<float>(timeStepMSec) * MS_TO_SECONDS);
    }
    DrawDebug();

    // A one-time request: it reports a change even if the box stayed put, then clears itself.
    if (forceChanged) {
        forceChanged = false;
        return true;
    }
    return changed;
}

void wqPhysics_Player::DrawDebug() const {
    const int mode = p_playerPhysicsDebug.GetInteger();
    if (gameRenderWorld == nullptr || (mode != 1 && mode != 2)) {
        return;
    }
    if (mode == 2) {
        RenderWorldDebugLine(gameRenderWorld, DEBUG_RED, current.origin,
                             current.origin + wishDirection * WISH_LINE_LENGTH, 0, false);
        return;
    }
    // The box's twelve edges at the origin and axis.
    const zkBounds& bounds = GetBounds();
    zkVec3 corners[8];
    // Each bit of the index picks max or min on one axis: corner 5 (binary 101) is max x, min y,
    // max z.
    for (int i = 0; i < 8; i++) {
        const zkVec3 local((i & 1) != 0 ? bounds.max.x : bounds.min.x, (i & 2) != 0 ? bounds.max.y : bounds.min.y,
                           (i & 4) != 0 ? bounds.max.z : bounds.min.z);
        corners[i] = current.origin + local * clipModelAxis;
    }
    for (int i = 0; i < 8; i++) {
        for (int bit = 1; bit < 8; bit <<= 1) {
            // Joins corners that differ in one bit, starting from the one where that bit is clear,
            // so each edge is drawn once: 8 corners times 3 bits, halved, gives 12. Corner 5
            // connects to 7 through bit 2.
            if ((i & bit) == 0) {
                RenderWorldDebugLine(gameRenderWorld, DEBUG_BLUE, corners[i], corners[i | bit], 0, false);
            }
        }
    }
    if (cameraInterpolator != nullptr) {
        RenderWorldDebugLine(gameRenderWorld, DEBUG_RED, current.origin, cameraInterpolator->GetEyePosition(), 0,
                             false);
    }
}

// Refreshes the contacts at the current placement, builds groundTrace from them and sorts the
// result into no ground, kicked off, too steep or walkable. The earlier contact state is read
// first, because the refresh overwrites it and LandOnWalkableGround needs it.
void wqPhysics_Player::CheckGround() {
    const bool hadGroundContacts = HasGroundContacts();
    clipModel->SetPosition(current.origin, clipModelAxis);
    EvaluateContacts();
    GroundTraceFromContacts(clipModelAxis);

    // Overlapping something solid overrides whatever the contacts said about the ground.
    const int contents = gameLocal.clip.Contents(current.origin, clipModel, clipModelAxis, GetClipMask(), self);
    if ((contents & GetClipMask()) != 0) {
        SetAllSolidGroundTrace(groundTrace, contents);
    }

    if (groundTrace.fraction >= 1.0f) {
        walking = false;
        groundPlane = false;
        groundMaterial = nullptr;
        steepCount = 0;
        return;
    }

    groundMaterial = groundTrace.c.material;
    const zkVec3 up = -gravityNormal;
    const zkVec3& normal = groundTrace.c.normal;
    // While wall walking, neither the kickoff nor the steepness test applies.
    const bool slopeRules = slopeCheck && !wallWalking;

    // Counts as airborne despite the contact when the velocity points up and also away from the
    // surface faster than KICKOFF_SPEED. Running up a slope alone does not qualify, as that motion
    // lies along the surface.
    if (slopeRules && current.velocity * up > 0.0f && current.velocity * normal > KICKOFF_SPEED) {
        if (debugLevel != 0) {
            gameLocal.Printf("%i:kickoff (gravdot:%.2f, tracedot:%.2f\n", moveCount, current.velocity * up,
                             current.velocity * normal);
        }
        walking = false;
        groundPlane = false;
        steepCount = 0;
        return;
    }

    if (slopeRules && normal * up < MIN_WALK_NORMAL) {
        if (debugLevel != 0) {
            gameLocal.Printf("%i:steep\n", moveCount);
        }
        // Counts checks made within 1 unit of steepPosition; moving farther restarts the count
        // from the new spot. The throw comes when the count reaches 257, and it replaces the
        // velocity rather than adding to it.
        steepCount++;
        if ((current.origin - steepPosition).Length() > STEEP_SAME_PLACE) {
            steepCount = 0;
            steepPosition = current.origin;
        } else if (steepCount > STEEP_MAX_COUNT) {
            // Stuck on a slope too steep to stand on: throw the player off it.
            steepCount = 0;
            current.velocity = normal * STEEP_THROW_SPEED;
        }
        // There is a surface to slide along but none to stand on, so groundPlane is set without
        // walking.
        groundPlane = true;
        walking = false;
        return;
    }

    steepCount = 0;
    LandOnWalkableGround(hadGroundContacts);
    if (self != nullptr) {
        self->Collide(groundTrace, vec3Zero);
    }
}

// Gravity as it is at the box's position, regardless of gravityVector, which wall walking points
// into the surface.
zkVec3 wqPhysics_Player::LocalGravity() const {
    zkVec3 gravity;
    return wqUtils::GetLocalGravity(gravity, GetOrigin(), GetBounds(), gameLocal.GetGravity());
}

// The flag is cleared before SetAuxFlag is called, since that setter would otherwise store false.
// With gravity back to local, Evaluate's turn brings the box upright.
void wqPhysics_Player::LeaveWallWalking() {
    SetGravity(LocalGravity());
    wallWalkAnchor = current.origin;
    wallWalking = false;
    SetAuxFlag(true);
}

void wqPhysics_Player::AirMove() {
    zkPhysics_Player::AirMove();
    // A fraction of exactly 1 means no ground was found, so a wall walker that has lost its
    // surface falls by local gravity again.
    if (wallWalking && groundTrace.fraction == 1.0f) {
        if (p_playerPhysicsDebug.GetInteger() > 2) {
            gameLocal.Printf("Align with gameLocal.gravity\n");
        }
        LeaveWallWalking();
    }
    UpdateCameraInterpolator(current.origin, clipModelAxis, CAMERA_BLEND_ROTATION);
}

void wqPhysics_Player::WalkMove() {
    zkPhysics_Player::WalkMove();
    // A step up or down of at least half the step size also blends the view's position, to soften
    // the jolt. With a step size of 16, a step of 8 blends and one of 7 does not.
    const bool largeStep = std::fabs(current.stepUp) >= pm_stepsize.GetFloat() * 0.5f;
    UpdateCameraInterpolator(current.origin, clipModelAxis,
                             largeStep ? CAMERA_BLEND_POSITION | CAMERA_BLEND_ROTATION : CAMERA_BLEND_ROTATION);
    EvaluateGroundTrace(ownerPlayer == nullptr);
}

// Traces lines from the box's underside against its up direction, and the first to hit wall-walk
// matter starts or continues wall walking. If none does, or the trace is neither forced nor
// allowed by ground contacts, wall walking ends.
void wqPhysics_Player::EvaluateGroundTrace(bool force) {
    if (force || HasGroundContactsForOwner()) {
        ComputeGroundTraceStarts(clipModelAxis);
        const char* label = g_debugmatter.GetInteger() >= 2 ? "wqPhysics_Player::EvaluateGroundTrace" : nullptr;
        for (const zkVec3& start : groundTraceStarts) {
            traceResult_t trace;
            gameLocal.clip.Translation(trace, start, start - clipModelAxis[2] * GROUND_TRACE_LENGTH, nullptr,
                                       mat3Identity, clipMask, self);
            if (p_playerPhysicsDebug.GetInteger() == 1 && gameRenderWorld != nullptr) {
                RenderWorldDebugLine(gameRenderWorld, DEBUG_RED, start, trace.endpos, 0, false);
            }
            if (gameLocal.GetMatterTypeForTrace(trace, label) == MATTER_WALLWALK) {
                // Gravity keeps its local strength but points into the surface: normal (1,0,0)
                // with strength 1000 gives (-1000,0,0), so Evaluate turns the box's up towards
                // (1,0,0).
                SetGravity(-trace.c.normal * LocalGravity().Length());
                wallWalkAnchor = start;
                // Set before the two setters, which read it to decide what they store.
                wallWalking = true;
                SetAuxFlag(false);
                SetReorientEnabled(true);
                return;
            }
        }
    }
    if (wallWalking) {
        LeaveWallWalking();
    }
}

// Starts at the origin, then at the four bottom corners, so the centre wins when several lines
// hit. Each start is lifted 2 units to begin above the surface instead of in it, which leaves 50
// of the 52 units to reach below the unlifted point.
void wqPhysics_Player::ComputeGroundTraceStarts(const zkMat3& axis) {
    const zkBounds& bounds = clipModel->GetBounds();
    const zkVec3 lift = axis[2] * GROUND_TRACE_LIFT;
    const zkVec3& lo = bounds.min;
    const zkVec3& hi = bounds.max;
    const zkVec3 corners[4] = {zkVec3(lo.x, lo.y, lo.z), zkVec3(lo.x, hi.y, lo.z), zkVec3(hi.x, hi.y, lo.z),
                               zkVec3(hi.x, lo.y, lo.z)};
    groundTraceStarts[0] = current.origin + lift;
    for (int i = 0; i < 4; i++) {
        groundTraceStarts[i + 1] = current.origin + corners[i] * axis + lift;
    }
}

// Tries the whole turn as one sweep about rotationCentre. Returns true only if that sweep moved
// the box; a zero up, an up already reached or a sweep blocked at once gives false, even when the
// stepwise turn then succeeds.
bool wqPhysics_Player::AlignToUpVector(const zkVec3& oldUp, const zkVec3& newUp, const zkVec3& rotationCentre,
                                       const zkVec3& pivot) {
    if (newUp.Compare(vec3Zero, UP_EPSILON) || newUp.Compare(oldUp, UP_EPSILON)) {
        return false;
    }
    const zkRotation rotation(rotationCentre, ComputeReorientAxis(oldUp, newUp, pivot), AngleBetweenUps(oldUp, newUp));
    traceResult_t trace;
    gameLocal.clip.Rotation(trace, current.origin, rotation, clipModel, clipModelAxis, clipMask, self);
    if (trace.fraction == 0.0f) {
        // Blocked at once: the stepwise turn, through this class's own, which hands the turn to the view.
        ReorientToUpVector(oldUp, newUp, GetOrigin(), pivot, p_iterRotMoveNumIterations.GetInteger());
        return false;
    }
    const bool debug = p_playerPhysicsDebug.GetInteger() > 2;
    if (debug) {
        gameLocal.Printf("UpVector: %s, IdealUpVector: %s\n", oldUp.ToString(2), newUp.ToString(2));
    }
    // A partly blocked turn is kept as far as it got: a fraction of 0.5 on a 90 degree turn leaves
    // the box at 45 degrees, and a later Evaluate finds the ups still apart and tries again.
    SetOrigin(trace.endpos);
    SetAxis(trace.endAxis);
    clipModel->Link(gameLocal.clip, self, 0, current.origin, clipModelAxis);
    if (debug) {
        gameLocal.Printf("RotationTrace.fraction: %f\n", trace.fraction);
    }
    UpdateCameraInterpolator(current.origin, clipModelAxis, CAMERA_BLEND_POSITION | CAMERA_BLEND_ROTATION);
    return true;
}

// For a player the interpolator does the work. Another actor has no interpolator here, so its view
// axis is rebuilt directly to stand on the box's up.
void wqPhysics_Player::UpdateCameraInterpolator(const zkVec3& origin, const zkMat3& axis, int mode) {
    if (cameraInterpolator != nullptr && ownerPlayer != nullptr) {
        cameraInterpolator->SetTarget(origin, axis, ownerPlayer->GetViewHeight(), mode);
        return;
    }
    if (otherOwner != nullptr && otherOwner->IsType(zkActor::Type)) {
        auto* actor = static_cast<zkActor*>(otherOwner);
        zkVec3 actorOrigin;
        zkMat3 viewAxis;
        actor->GetOriginViewAxis(actorOrigin, viewAxis);
        // Drops the part of the forward direction that lies along up, keeping the heading. Forward
        // (0.6,0,0.8) with up (0,0,1) becomes (0.6,0,0), then (1,0,0) once normalized, and up
        // crossed with that gives the side axis (0,1,0).
        viewAxis[0] -= axis[2] * (viewAxis[0] * axis[2]);
        viewAxis[0].Normalize();
        viewAxis[1] = axis[2].Cross(viewAxis[0]);
        viewAxis[1].Normalize();
        viewAxis[2] = axis[2];
        // The view axis only: an owner's own SetAxis may turn its physics,
        // which would hand the view's yaw back to this box.
        actor->SetViewAxis(viewAxis);
        actor->UpdateVisuals();
    }
}

void wqPhysics_Player::ForceCrouch() {
    if (IsCrouching()) {
        return;
    }
    current.movementFlags |= PMF_CROUCHED;
    playerSpeed = crouchSpeed;
    // The box is reloaded only if its top is not already at crouch height.
    if (clipModel->GetBounds().max.z != pm_crouchheight.GetFloat()) {
        LoadBoxWithTop(pm_crouchheight.GetFloat(), false);
    }
}

// Order and bit widths must match ReadFromSnapshot exactly, because the stream carries no field
// names; a new field has to go in at the same place in both. The short form holds the local origin
// alone, so both ends must agree on shortForm.
void wqPhysics_Player::WriteToSnapshot(zkBitMsgDelta& msg, bool shortForm) const {
    if (shortForm) {
        for (int i = 0; i < 3; i++) {
            msg.WriteBits(FloatBits(current.localOrigin[i]), FLOAT_BITS);
        }
        return;
    }
    zkPhysics_Player::WriteToSnapshot(msg);
    msg.WriteBits(reorientEnabled ? 1 : 0, 1);
    for (int i = 0; i < 3; i++) {
        msg.WriteBits(FloatBits(gravityVector[i]), FLOAT_BITS);
    }
    msg.WriteBits(keepUpright ? 1 : 0, 1);
    msg.WriteBits(wallWalking ? 1 : 0, 1);
    msg.WriteBits(ownerWallWalkCopy ? 1 : 0, 1);
    msg.WriteBits(inwardGravity, 1);
    for (int i = 0; i < 3; i++) {
        msg.WriteBits(FloatBits(wallWalkAnchor[i]), FLOAT_BITS);
    }
    // The axis travels as a quaternion, four numbers instead of the matrix's nine, with w first.
    const zkQuat quat = clipModelAxis.ToQuat();
    msg.WriteBits(FloatBits(quat.w), FLOAT_BITS);
    msg.WriteBits(FloatBits(quat.x), FLOAT_BITS);
    msg.WriteBits(FloatBits(quat.y), FLOAT_BITS);
    msg.WriteBits(FloatBits(quat.z), FLOAT_BITS);
}

void wqPhysics_Player::ReadFromSnapshot(zkBitMsgDelta& msg, bool shortForm) {
    if (shortForm) {
        for (int i = 0; i < 3; i++) {
            current.localOrigin[i] = SnapshotFloat(msg.ReadBits(FLOAT_BITS));
        }
        if (clipModel != nullptr) {
            clipModel->Link(gameLocal.clip, self, 0, current.origin, clipModel->GetAxis());
        }
        return;
    }
    zkPhysics_Player::ReadFromSnapshot(msg);
    reorientEnabled = msg.ReadBits(1) != 0;
    zkVec3 gravity;
    for (int i = 0; i < 3; i++) {
        gravity[i] = SnapshotFloat(msg.ReadBits(FLOAT_BITS));
    }
    SetGravity(gravity);
    keepUpright = msg.ReadBits(1) != 0;
    wallWalking = msg.ReadBits(1) != 0;
    ownerWallWalkCopy = msg.ReadBits(1) != 0;
    inwardGravity = msg.ReadBits(1);
    for (int i = 0; i < 3; i++) {
        wallWalkAnchor[i] = SnapshotFloat(msg.ReadBits(FLOAT_BITS));
    }
    zkQuat quat;
    quat.w = SnapshotFloat(msg.ReadBits(FLOAT_BITS), MAX_SNAPSHOT_ROTATION_COMPONENT);
    quat.x = SnapshotFloat(msg.ReadBits(FLOAT_BITS), MAX_SNAPSHOT_ROTATION_COMPONENT);
    quat.y = SnapshotFloat(msg.ReadBits(FLOAT_BITS), MAX_SNAPSHOT_ROTATION_COMPONENT);
    quat.z = SnapshotFloat(msg.ReadBits(FLOAT_BITS), MAX_SNAPSHOT_ROTATION_COMPONENT);
    clipModelAxis = quat.ToMat3();
}

// The sequence is the save format: Restore reads the same fields in the same order and types, so a
// field added here has to be added there at the same place.
void wqPhysics_Player::Save(zkSaveGame* savefile) const {
    savefile->WriteVec3(wallWalkAnchor);
    savefile->WriteBool(keepUpright);
    savefile->WriteBool(reorientEnabled);
    savefile->WriteBool(wallWalking);
    savefile->WriteBool(ownerWallWalkCopy);
    savefile->WriteVec3(oldOrigin);
    savefile->WriteMat3(oldAxis);
    savefile->WriteBool(slopeCheck);
    savefile->WriteInt(inwardGravity);
    savefile->WriteObject(ownerPlayer);
    savefile->WriteObject(otherOwner);
    for (const zkVec3& start : groundTraceStarts) {
        savefile->WriteVec3(start);
    }
    savefile->WriteBool(forceChanged);
}

void wqPhysics_Player::Restore(zkRestoreGame* savefile) {
    savefile->ReadVec3(wallWalkAnchor);
    savefile->ReadBool(keepUpright);
    savefile->ReadBool(reorientEnabled);
    savefile->ReadBool(wallWalking);
    savefile->ReadBool(ownerWallWalkCopy);
    savefile->ReadVec3(oldOrigin);
    savefile->ReadMat3(oldAxis);
    savefile->ReadBool(slopeCheck);
    savefile->ReadInt(inwardGravity);
    savefile->ReadObject(ownerPlayer);
    savefile->ReadObject(otherOwner);
    for (zkVec3& start : groundTraceStarts) {
        savefile->ReadVec3(start);
    }
    savefile->ReadBool(forceChanged);
    // The interpolator is a member of the owner: its address comes from the restored owner.
    cameraInterpolator = ownerPlayer != nullptr ? &ownerPlayer->cameraInterpolator : nullptr;
}
