/*
 * Bounds how far an axis fixed in body 1 may lean from an axis of the second frame, either inside
 * a cone or inside a four-sided pyramid. On each Add a limit brings both axes into the world and
 * compares cosines; inside the bound it clears its multipliers and stays out of the solve,
 * otherwise it writes one pushing row and joins the figure's frame constraints. Setup must come
 * before Add, because it supplies the bodies, axes and cosines. A joint holds its limit through
 * zkAFJointLimit, which owns the object and forwards anchor changes, movement, drawing and saving
 * to it.
 */
#include "game/physics/af/AF_Limits.h"

#include <cmath>

#include "baselib/math/Quat.h"
#include "game/EngineAccess.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/gamesys/SaveGame.h"
#include "game/physics/af/AF_Body.h"
#include "game/physics/af/AF_JointMath.h"
#include "game/physics/af/Physics_AF.h"
#include "game/physics/af/AF_SaveRead.h"

namespace {

// The limit point lies this far out along the limit vector from the anchor.
constexpr float LIMIT_ARM = 32.0f;
// Limits correct more gently than joints and are softer.
constexpr float LIMIT_ERROR_REDUCTION = 0.3f;
constexpr float LIMIT_SOFTNESS = 1e-4f;
constexpr float DEBUG_LENGTH = 10.0f;
constexpr int DEBUG_CIRCLE_STEPS = 8;


// Run whenever a limit sits out a step, so that no multiplier from an earlier push lingers in lm.
void ClearMultipliers(zkVecX& lm) {
    for (int i = 0; i < lm.GetSize(); i++) {
        lm[i] = 0.0f;
    }
}

void PrintViolation(const zkAFConstraint& limit) {
    if (g_debugAFs.GetInteger() > 1) {
        gameLocal.Printf("%d Constraint %s => %s\n", gameLocal.time, limit.body1->GetName(),
                         limit.body2 != nullptr ? limit.body2->GetName() : "world");
    }
}

// The quaternion turning by twice the half angle whose sine and cosine are given about the unit axis u.
zkMat3 HalfAngleTurn(const zkVec3& u, float sinHalf, float cosHalf) {
    return zkQuat(sinHalf * u.x, sinHalf * u.y, sinHalf * u.z, cosHalf).ToMat3();
}

void SetRow(float* row, const zkVec3& linear, const zkVec3& angular) {
    row[0] = linear.x;
    row[1] = linear.y;
    row[2] = linear.z;
    row[3] = angular.x;
    row[4] = angular.y;
    row[5] = angular.z;
}

// The one pushing row: turns the limit point, 32 out along the limit vector
// from the anchor, towards the axis x; the error is measured along n. The row
// has no linear part: a push through the parent's joint point would twist a
// light child body whenever the joint has come a little apart.
void WritePushRow(zkAFConstraint& limit, const zkVec3& limitVector, const zkVec3& x, const zkVec3& a,
                  float invTimeStep) {
    // The double cross product leaves the part of x perpendicular to the limit vector, so n points
    // from the limit towards the axis.
    const zkVec3 n = AFNormalized(limitVector.Cross(x).Cross(limitVector));
    const zkVec3 lever = limitVector * LIMIT_ARM;
    SetRow(limit.J1[0], vec3Zero, lever.Cross(n));
    // The error is negative while a lies beyond the limit. With the limit vector 30 degrees from x
    // and a 40 degrees out on the same side, a * n is -sin(10) = -0.174, the error is -5.56 units,
    // and at invTimeStep 60 c1 becomes about -100.
    limit.c1[0] = (LIMIT_ARM * (a * n)) * (LIMIT_ERROR_REDUCTION * invTimeStep);
    // Body 2 gets the opposite turn. The whole correction already stands in c1, so c2 stays 0 or
    // the error would be counted twice.
    if (limit.body2 != nullptr) {
        SetRow(limit.J2[0], vec3Zero, lever.Cross(-n));
        limit.c2[0] = 0.0f;
    }
    // A multiplier that cannot go below 0 makes the row one-sided: it pushes body 1 back inside
    // but never holds it at the limit.
    limit.lo[0] = 0.0f;
    limit.e[0] = LIMIT_SOFTNESS;
}

// The angle is the full opening in degrees. An opening of 60 allows a lean of 30, so cosAngle is
// cos(30) = 0.866; the quaternion needs half of that lean again, giving sin(15) = 0.259 and
// cos(15) = 0.966.
void SetHalfAngles(float angle, float& cosAngle, float& sinHalf, float& cosHalf) {
    cosAngle = std::cos(angle * 0.5f * AF_DEG2RAD);
    sinHalf = std::sin(angle * 0.25f * AF_DEG2RAD);
    cosHalf = std::cos(angle * 0.25f * AF_DEG2RAD);
}

void DrawLine(const zkVec4& colour, const zkVec3& start, const zkVec3& end) {
    RenderWorldDebugLine(gameRenderWorld, colour, start, end, 0, false);
}

}  // namespace

// --- both limits ---

zkAFConstraint_Limit::zkAFConstraint_Limit(constraintType_t limitType, const char* limitName) {
    type = limitType;
    name = limitName;
    // One row is enough for either shape, since even a pyramid corner is handled with a single
    // push. WritePushRow relies on row 0 existing.
    InitSize(1);
    fl.allowPrimary = false;
    fl.frameConstraint = true;
}

// The anchor is stored in the second frame's coordinates and is already a world point when there
// is no such frame.
zkVec3 zkAFConstraint_Limit::WorldAnchor() const {
    const zkAFBody* frame = AFSecondFrame(*this);
    return frame != nullptr ? frame->current->worldOrigin + limitAnchor * frame->current->worldAxis : limitAnchor;
}

void zkAFConstraint_Limit::Translate(const zkVec3& translation) {
    // With a body 2 the anchor is relative to that body and follows it without help.
    if (body2 == nullptr) {
        limitAnchor += translation;
    }
}

// --- cone ---

zkAFConstraint_ConeLimit::zkAFConstraint_ConeLimit() : zkAFConstraint_Limit(CONSTRAINT_CONELIMIT, "coneLimit") {}

// Both axes are made unit length because Add treats their dot product as a cosine. The opening
// angle itself is not stored, only the values derived from it.
void zkAFConstraint_ConeLimit::Setup(zkAFBody* b1, zkAFBody* b2, const zkVec3& anchor, const zkVec3& axis,
                                     float coneAngle, const zkVec3& limitedAxis) {
    body1 = b1;
    body2 = b2;
    coneAxis = AFNormalized(axis);
    limitAnchor = anchor;
    body1Axis = AFNormalized(limitedAxis);
    SetHalfAngles(coneAngle, cosAngle, sinHalfAngle, cosHalfAngle);
}

zkVec3 zkAFConstraint_ConeLimit::WorldAxis() const {
    const zkAFBody* frame = AFSecondFrame(*this);
    return frame != nullptr ? coneAxis * frame->current->worldAxis : coneAxis;
}

bool zkAFConstraint_ConeLimit::Add(zkPhysics_AF* figure, float invTimeStep) {
    if (af_skipLimits.GetBool()) {
        ClearMultipliers(lm);
        return false;
    }
    // Must precede WorldAxis, which finds the master body through physics when there is no body 2.
    physics = figure;
    const zkVec3 x = WorldAxis();
    const zkVec3 a = body1Axis * body1->current->worldAxis;
    // With an opening of 60 degrees, a lean of 20 gives 0.94 > 0.866 and needs no row, while 40
    // gives 0.766 and does. A lean exactly on the limit also gets a row, with an error of about
    // zero.
    if (x * a > cosAngle) {
        ClearMultipliers(lm);
        return false;
    }
    PrintViolation(*this);
    // u is perpendicular to both axes, so turning x about it keeps w in the plane they span, at
    // half the opening from x.
    const zkVec3 u = AFNormalized(a.Cross(x));
    const zkVec3 w = x * HalfAngleTurn(u, sinHalfAngle, cosHalfAngle);
    WritePushRow(*this, w, x, a, invTimeStep);
    figure->AddFrameConstraint(this);
    return true;
}

void zkAFConstraint_ConeLimit::DebugDraw() {
    if (gameRenderWorld == nullptr) {
        return;
    }
    const zkVec3 anchor = WorldAnchor();
    const zkVec3 x = WorldAxis();
    DrawLine(DEBUG_GREEN, anchor, anchor + (body1Axis * body1->current->worldAxis) * DEBUG_LENGTH);
    zkVec3 t1;
    zkVec3 t2;
    const float q = x.x * x.x + x.y * x.y;
    // A vertical axis has no xy part to build a perpendicular from, so the world x direction
    // stands in and the division by zero is avoided.
    t1 = q == 0.0f ? zkVec3(1, 0, 0) : zkVec3(-x.y, x.x, 0.0f) * (1.0f / std::sqrt(q));
    t2 = t1.Cross(x);
    // Puts the rim at slant length 10: an opening of 60 degrees places the centre 8.66 along the
    // axis with a radius of 5.
    const float radius = DEBUG_LENGTH * std::sqrt(1.0f - cosAngle * cosAngle);
    const zkVec3 centre = anchor + x * (DEBUG_LENGTH * cosAngle);
    zkVec3 previous = centre + t1 * radius;
    for (int i = 1; i <= DEBUG_CIRCLE_STEPS; i++) {
        const float angle = static_cast<float>(i) * (360.0f / DEBUG_CIRCLE_STEPS) * AF_DEG2RAD;
        const zkVec3 next = centre + (t1 * std::cos(angle) + t2 * std::sin(angle)) * radius;
        DrawLine(DEBUG_MAGENTA, anchor, previous);
        DrawLine(DEBUG_MAGENTA, previous, next);
        previous = next;
    }
}

// The anchor turns about the rotation's origin, the axis only changes direction. body1Axis stays
// as it is, being kept in body 1's frame.
void zkAFConstraint_ConeLimit::Rotate(const zkRotation& rotation) {
    if (body2 == nullptr) {
        limitAnchor = AFRotatePoint(limitAnchor, rotation);
        coneAxis = coneAxis * rotation.ToMat3();
    }
}

// Restore reads these in the same order, so the two must change together. The cosines and sine are
// written because the angle they came from is not kept.
void zkAFConstraint_ConeLimit::Save(zkSaveGame* savefile) const {
    zkAFConstraint::Save(savefile);
    savefile->WriteVec3(limitAnchor);
    savefile->WriteVec3(coneAxis);
    savefile->WriteVec3(body1Axis);
    savefile->WriteFloat(cosAngle);
    savefile->WriteFloat(sinHalfAngle);
    savefile->WriteFloat(cosHalfAngle);
    savefile->WriteFloat(epsilon);
}

void zkAFConstraint_ConeLimit::Restore(zkRestoreGame* savefile) {
    zkAFConstraint::Restore(savefile);
    AFReadFinite(savefile, limitAnchor);
    AFReadFinite(savefile, coneAxis);
    AFReadFinite(savefile, body1Axis);
    AFReadFinite(savefile, cosAngle);
    AFReadFinite(savefile, sinHalfAngle);
    AFReadFinite(savefile, cosHalfAngle);
    AFReadFinite(savefile, epsilon);
}

// --- pyramid ---

zkAFConstraint_PyramidLimit::zkAFConstraint_PyramidLimit()
    : zkAFConstraint_Limit(CONSTRAINT_PYRAMIDLIMIT, "pyramidLimit") {}

void zkAFConstraint_PyramidLimit::Setup(zkAFBody* b1, zkAFBody* b2, const zkVec3& anchor, const zkVec3& pyramidAxis,
                                        const zkVec3& baseAxis, float angle1, float angle2,
                                        const zkVec3& limitedAxis) {
    body1 = b1;
    body2 = b2;
    // The axis comes first because the other two rows are built from it. Taking out the part of
    // baseAxis along it makes row 0 perpendicular: axis (0, 0, 1) and base (1, 0, 1) give row 0 =
    // (1, 0, 0) and row 1 = (0, -1, 0).
    pyramidBasis[2] = AFNormalized(pyramidAxis);
    pyramidBasis[0] = AFNormalized(baseAxis - pyramidBasis[2] * (baseAxis * pyramidBasis[2]));
    pyramidBasis[1] = pyramidBasis[0].Cross(pyramidBasis[2]);
    limitAnchor = anchor;
    SetHalfAngles(angle1, cosAngle[0], sinHalfAngle[0], cosHalfAngle[0]);
    SetHalfAngles(angle2, cosAngle[1], sinHalfAngle[1], cosHalfAngle[1]);
    body1Axis = limitedAxis;
}

// Rows are directions, so they are turned by the frame's axes without adding its origin.
zkMat3 zkAFConstraint_PyramidLimit::WorldBasis() const {
    const zkAFBody* frame = AFSecondFrame(*this);
    if (frame == nullptr) {
        return pyramidBasis;
    }
    zkMat3 basis;
    for (int i = 0; i < 3; i++) {
        basis[i] = pyramidBasis[i] * frame->current->worldAxis;
    }
    return basis;
}

bool zkAFConstraint_PyramidLimit::Add(zkPhysics_AF* figure, float invTimeStep) {
    if (af_skipLimits.GetBool()) {
        ClearMultipliers(lm);
        return false;
    }
    physics = figure;
    const zkMat3 basis = WorldBasis();
    const zkVec3& x = basis[2];
    const zkVec3 a = body1Axis * body1->current->worldAxis;
    // Each projection drops one side direction, so the lean is measured separately in two planes:
    // p1 in the plane of basis[0] and the axis against angle1, p0 in the plane of basis[1] and the
    // axis against angle2.
    const zkVec3 p1 = AFNormalized(a - basis[1] * (a * basis[1]));
    const zkVec3 p0 = AFNormalized(a - basis[0] * (a * basis[0]));
    const float w = x * p1;
    const float xDot = x * p0;
    // Both planes must be inside. With openings of 60 and 30 degrees the bounds are 0.866 and
    // 0.966, so a lean of 20 (0.94) passes towards basis[0] but violates towards basis[1].
    if (w > cosAngle[0] && xDot > cosAngle[1]) {
        ClearMultipliers(lm);
        return false;
    }
    PrintViolation(*this);
    // Starts at the axis and is turned once for each violated plane, so past both bounds the two
    // turns combine into one limit vector near a corner.
    zkVec3 v = x;
    if (w <= cosAngle[0]) {
        v = v * HalfAngleTurn(AFNormalized(p1.Cross(x)), sinHalfAngle[0], cosHalfAngle[0]);
    }
    if (xDot <= cosAngle[1]) {
        v = v * HalfAngleTurn(AFNormalized(p0.Cross(x)), sinHalfAngle[1], cosHalfAngle[1]);
    }
    WritePushRow(*this, v, x, a, invTimeStep);
    figure->AddFrameConstraint(this);
    return true;
}

void zkAFConstraint_PyramidLimit::DebugDraw() {
    if (gameRenderWorld == nullptr) {
        return;
    }
    const zkVec3 anchor = WorldAnchor();
    const zkMat3 basis = WorldBasis();
    DrawLine(DEBUG_GREEN, anchor, anchor + (body1Axis * body1->current->worldAxis) * DEBUG_LENGTH);
    const zkMat3 q0 = HalfAngleTurn(basis[1], sinHalfAngle[0], cosHalfAngle[0]);
    const zkMat3 q1 = HalfAngleTurn(basis[0], sinHalfAngle[1], cosHalfAngle[1]);
    const zkVec3 x = basis[2] * DEBUG_LENGTH;
    // The transpose is the opposite turn. Neighbouring entries differ in only one of the two
    // turns, so joining each corner to the next draws the four sides and no diagonals.
    const zkVec3 corners[4] = {anchor + x * q1 * q0, anchor + x * q1.Transpose() * q0,
                               anchor + x * q1.Transpose() * q0.Transpose(), anchor + x * q1 * q0.Transpose()};
    for (int i = 0; i < 4; i++) {
        DrawLine(DEBUG_MAGENTA, anchor, corners[i]);
        DrawLine(DEBUG_MAGENTA, corners[i], corners[(i + 1) % 4]);
    }
}

void zkAFConstraint_PyramidLimit::Rotate(const zkRotation& rotation) {
    if (body2 == nullptr) {
        limitAnchor = AFRotatePoint(limitAnchor, rotation);
        for (int i = 0; i < 3; i++) {
            pyramidBasis[i] = pyramidBasis[i] * rotation.ToMat3();
        }
    }
}

// The sequence of values must match the pointer list in Restore, entry for entry.
void zkAFConstraint_PyramidLimit::Save(zkSaveGame* savefile) const {
    zkAFConstraint::Save(savefile);
    savefile->WriteVec3(limitAnchor);
    savefile->WriteMat3(pyramidBasis);
    savefile->WriteVec3(body1Axis);
    for (const float value : {cosAngle[0], cosAngle[1], sinHalfAngle[0], sinHalfAngle[1], cosHalfAngle[0],
                              cosHalfAngle[1], epsilon}) {
        savefile->WriteFloat(value);
    }
}

void zkAFConstraint_PyramidLimit::Restore(zkRestoreGame* savefile) {
    zkAFConstraint::Restore(savefile);
    AFReadFinite(savefile, limitAnchor);
    AFReadFinite(savefile, pyramidBasis);
    AFReadFinite(savefile, body1Axis);
    for (float* value : {&cosAngle[0], &cosAngle[1], &sinHalfAngle[0], &sinHalfAngle[1], &cosHalfAngle[0],
                         &cosHalfAngle[1], &epsilon}) {
        AFReadFinite(savefile, *value);
    }
}

// --- the joint's limit ---

void AFSaveOwned(zkSaveGame* savefile, const zkAFConstraint* owned) {
    // The flag goes out even for null, as AFRestoreOwned reads it first to learn whether data
    // follows.
    savefile->WriteBool(owned != nullptr);
    if (owned != nullptr) {
        owned->Save(savefile);
    }
}

// Brings the owned object in line with the save: deletes it when the save had none, creates it
// when it is lacking, and otherwise restores into the existing one.
template <class T>
void AFRestoreOwned(zkRestoreGame* savefile, T*& owned, const zkAFConstraint& owner) {
    bool present;
    savefile->ReadBool(present);
    if (!present) {
        delete owned;
        owned = nullptr;
        return;
    }
    if (owned == nullptr) {
        owned = new T();
        // Setup does not run on this path, so the links to the figure and the bodies are taken
        // from the owner.
        owned->physics = owner.physics;
        owned->body1 = owner.body1;
        owned->body2 = owner.body2;
    }
    owned->Restore(savefile);
}

// The template body lives in this source file, so callers elsewhere can link only against the
// types instantiated here; a further owned type needs its own line.
template void AFRestoreOwned(zkRestoreGame*, zkAFConstraint_ConeLimit*&, const zkAFConstraint&);
template void AFRestoreOwned(zkRestoreGame*, zkAFConstraint_PyramidLimit*&, const zkAFConstraint&);

zkAFJointLimit::~zkAFJointLimit() {
    Clear();
}

// Drops a pyramid first, so the joint ends up with one kind of limit. An existing cone is reused
// with its old values; a new one has only physics set and needs Setup before it is added. The
// reference lasts until the cone is deleted, for instance by MakePyramid or Clear.
zkAFConstraint_ConeLimit& zkAFJointLimit::MakeCone(const zkAFConstraint& joint) {
    delete pyramidLimit;
    pyramidLimit = nullptr;
    if (coneLimit == nullptr) {
        coneLimit = new zkAFConstraint_ConeLimit();
        coneLimit->physics = joint.physics;
    }
    return *coneLimit;
}

zkAFConstraint_PyramidLimit& zkAFJointLimit::MakePyramid(const zkAFConstraint& joint) {
    delete coneLimit;
    coneLimit = nullptr;
    if (pyramidLimit == nullptr) {
        pyramidLimit = new zkAFConstraint_PyramidLimit();
        pyramidLimit->physics = joint.physics;
    }
    return *pyramidLimit;
}

// The pointers are reset so that a second Clear, or the destructor after it, deletes only null.
void zkAFJointLimit::Clear() {
    delete coneLimit;
    delete pyramidLimit;
    coneLimit = nullptr;
    pyramidLimit = nullptr;
}

// Has no effect on a joint without a limit, so the joint need not check first.
void zkAFJointLimit::SetAnchor(const zkVec3& anchor) {
    if (coneLimit != nullptr) {
        coneLimit->SetAnchor(anchor);
    }
    if (pyramidLimit != nullptr) {
        pyramidLimit->SetAnchor(anchor);
    }
}

void zkAFJointLimit::SetBody1Axis(const zkVec3& axis) {
    if (coneLimit != nullptr) {
        coneLimit->SetBody1Axis(axis);
    }
    if (pyramidLimit != nullptr) {
        pyramidLimit->SetBody1Axis(axis);
    }
}

// The result of the limit's own Add is dropped: a limit that is not violated is an ordinary
// outcome.
void zkAFJointLimit::Add(zkPhysics_AF* figure, float invTimeStep) {
    if (coneLimit != nullptr) {
        coneLimit->Add(figure, invTimeStep);
    } else if (pyramidLimit != nullptr) {
        pyramidLimit->Add(figure, invTimeStep);
    }
}

void zkAFJointLimit::DebugDraw() {
    if (!af_showLimits.GetBool()) {
        return;
    }
    if (coneLimit != nullptr) {
        coneLimit->DebugDraw();
    }
    if (pyramidLimit != nullptr) {
        pyramidLimit->DebugDraw();
    }
}

void zkAFJointLimit::Translate(const zkVec3& translation) {
    if (coneLimit != nullptr) {
        coneLimit->Translate(translation);
    } else if (pyramidLimit != nullptr) {
        pyramidLimit->Translate(translation);
    }
}

void zkAFJointLimit::Rotate(const zkRotation& rotation) {
    if (coneLimit != nullptr) {
        coneLimit->Rotate(rotation);
    } else if (pyramidLimit != nullptr) {
        pyramidLimit->Rotate(rotation);
    }
}

// Writes a presence flag for each kind, so a joint without a limit still saves two false values.
// Restore depends on the cone coming first.
void zkAFJointLimit::Save(zkSaveGame* savefile) const {
    AFSaveOwned(savefile, coneLimit);
    AFSaveOwned(savefile, pyramidLimit);
}

void zkAFJointLimit::Restore(zkRestoreGame* savefile, const zkAFConstraint& joint) {
    AFRestoreOwned(savefile, coneLimit, joint);
    AFRestoreOwned(savefile, pyramidLimit, joint);
}
