/*
 * Blends a player's view from where it is to where the body has gone, in separate position,
 * rotation and eye height channels. SetTarget and its two helpers compare the wanted view with the
 * stored targets and either restart a channel from its current value or shift it along. Evaluate
 * then steps each channel's fraction through the selected function in a table, writes the current
 * values and finally shortens the eye height under obstacles. Reset ends the blends at once, and a
 * snapshot with unusable fractions falls back to it. An owner must be set before rotations mean
 * anything, since they are built from the owner's look. Save and Restore, like the snapshot pair,
 * depend on an identical field order.
 */
#include "game/specific/player/CameraInterpolator.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "baselib/extras/BitPacking.h"
#include "baselib/geometry/TraceModel.h"
#include "baselib/math/Math.h"
#include "baselib/message/BitMsgDelta.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/net/NetworkState.h"
#include "game/gamesys/SaveGame.h"
#include "game/physics/clip/Clip.h"
#include "game/physics/clip/ClipModel.h"
#include "game/specific/player/Player.h"

namespace {

// Serves as a per-component tolerance for positions and up vectors, as a tolerance for eye
// heights, and as a limit on a squared length in ComputeTargetRotation, where it means a length of
// about 0.03.
constexpr float CHANGE_EPSILON = 0.001f;
constexpr int FUNCTION_LIST_GRANULARITY = 16;
// Large jumps catch up faster: the position step grows with the distance left beyond 5 units.
constexpr float POSITION_DISTANCE_SCALE = 0.2f;
// The eye height moves four times as fast as the rotation.
constexpr float EYE_HEIGHT_RATE_SCALE = 4.0f;
constexpr zkQuat IDENTITY_ROTATION(0.0f, 0.0f, 0.0f, 1.0f);
// Snapshot fields: floats travel as their raw bits, fractions packed small.
constexpr int FRACTION_EXPONENT_BITS = 4;
constexpr int FRACTION_MANTISSA_BITS = 4;
// Sign, exponent and mantissa together: 1 + 4 + 4 = 9 bits. Writer and reader share this width, so
// changing one part changes the snapshot layout on both sides.
constexpr int FRACTION_BITS = 1 + FRACTION_EXPONENT_BITS + FRACTION_MANTISSA_BITS;

int PackFraction(float fraction) { return FloatToBits(fraction, FRACTION_EXPONENT_BITS, FRACTION_MANTISSA_BITS); }

float UnpackFraction(int bits) { return BitsToFloat(bits, FRACTION_EXPONENT_BITS, FRACTION_MANTISSA_BITS); }

void WriteFraction(zkBitMsgDelta& msg, float fraction) { msg.WriteBits(PackFraction(fraction), FRACTION_BITS); }

float ReadFraction(zkBitMsgDelta& msg) { return UnpackFraction(msg.ReadBits(FRACTION_BITS)); }

// x, y and z of the rotation with w made non-negative, each against the base's same component.
void WriteRotation(zkBitMsgDelta& msg, const zkCQuat& value, const zkCQuat* base) {
    // The fourth component is not sent; RebuildRotation derives it on the reading side, which
    // works only because the sign was settled before writing.
    for (int i = 0; i < 3; i++) {
        if (base != nullptr) {
            msg.WriteDeltaBits(FloatBits((*base)[i]), FloatBits(value[i]), FLOAT_BITS);
        } else {
            msg.WriteBits(FloatBits(value[i]), FLOAT_BITS);
        }
    }
}

// The base must be the same rotation the writer used for this field, and null exactly where the
// writer passed null, or the bits that follow are read out of step.
zkCQuat ReadRotation(zkBitMsgDelta& msg, const zkCQuat* base) {
    zkCQuat value;
    for (int i = 0; i < 3; i++) {
        const int bits =
            base != nullptr ? msg.ReadDeltaBits(FloatBits((*base)[i]), FLOAT_BITS) : msg.ReadBits(FLOAT_BITS);
        value[i] = SnapshotFloat(bits, MAX_SNAPSHOT_ROTATION_COMPONENT);
    }
    return value;
}

// w rebuilt from the unit length; the absolute value keeps rounding from making it undefined.
zkQuat RebuildRotation(const zkCQuat& c) {
    // For x, y, z of 0, 0, 0.6 this gives w = sqrt(1 - 0.36) = 0.8.
    return zkQuat(c.x, c.y, c.z, std::sqrt(std::fabs(1.0f - (c.x * c.x + c.y * c.y + c.z * c.z))));
}

void WriteVectorAgainst(zkBitMsgDelta& msg, const zkVec3& value, const zkVec3& base) {
    for (int i = 0; i < 3; i++) {
        msg.WriteDeltaBits(FloatBits(base[i]), FloatBits(value[i]), FLOAT_BITS);
    }
}

// Mirrors WriteVectorAgainst, so the base has to match the writer's bit for bit; a base that is
// merely close is not enough.
zkVec3 ReadVectorAgainst(zkBitMsgDelta& msg, const zkVec3& base) {
    zkVec3 value;
    for (int i = 0; i < 3; i++) {
        value[i] = SnapshotFloat(msg.ReadDeltaBits(FloatBits(base[i]), FLOAT_BITS));
    }
    return value;
}

bool Overlaps(const zkBounds& a, const zkBounds& b) {
    // Faces that just touch count as overlapping, because the comparisons include equality.
    return a.min.x <= b.max.x && a.min.y <= b.max.y && a.min.z <= b.max.z && b.min.x <= a.max.x &&
           b.min.y <= a.max.y && b.min.z <= a.max.z;
}

// NaN fails both comparisons and is therefore rejected as well.
bool IsFraction(float f) { return f >= 0.0f && f <= 1.0f; }

// (a×b) with the scalar part w.
zkQuat Product(const zkQuat& a, const zkQuat& b) {
    // The order of the factors matters: swapping a and b flips the sign of the cross product terms
    // and gives a different rotation.
    return zkQuat(a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
                  a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
}

// This equals the inverse only for unit quaternions, which is what the channels hold.
zkQuat Conjugate(const zkQuat& q) { return zkQuat(-q.x, -q.y, -q.z, q.w); }

bool DiffersBeyondEpsilon(const zkVec3& a, const zkVec3& b) {
    // Each axis is tested alone, so a shift of 0.0009 on all three still counts as no change.
    return std::fabs(a.x - b.x) > CHANGE_EPSILON || std::fabs(a.y - b.y) > CHANGE_EPSILON ||
           std::fabs(a.z - b.z) > CHANGE_EPSILON;
}

// Advances the fraction by the step; false (fraction 0) when the step drove it below 0.
bool AdvanceFraction(float* fraction, float step) {
    const float advanced = *fraction + step;
    if (advanced < 0.0f) {
        *fraction = 0.0f;
        // Callers turn this into a blend value of 0, which puts the channel back at its start.
        // Landing on exactly 0 is not this case and returns true.
        return false;
    }
    *fraction = std::min(advanced, 1.0f);
    return true;
}

// Any unit vector square to the up, for a forward that lies along it.
zkVec3 PerpendicularTo(const zkVec3& up) {
    // Picks a helper axis well away from the up so that the projection below keeps a usable
    // length. An up of (0, 0, 1) yields (1, 0, 0); an up of (1, 0, 0) switches to the y axis and
    // yields (0, 1, 0).
    const zkVec3 helper = std::fabs(up.x) < 0.9f ? zkVec3(1.0f, 0.0f, 0.0f) : zkVec3(0.0f, 1.0f, 0.0f);
    zkVec3 forward = helper - up * (helper * up);
    forward.Normalize();
    return forward;
}

}  // namespace

wqCameraInterpolator::wqCameraInterpolator()
    : startRotation(IDENTITY_ROTATION), targetRotation(IDENTITY_ROTATION), currentRotation(IDENTITY_ROTATION) {
    functions.SetGranularity(FUNCTION_LIST_GRANULARITY);
    // The slots must exist before RegisterFunction runs, since it indexes the list and reads the
    // old entry; null marks a free slot.
    for (int i = 0; i < NUM_INTERPOLATION_TYPES; i++) {
        functions.Append(nullptr);
    }
    RegisterFunction(INTERP_NONE, InterpolateNone);
    RegisterFunction(INTERP_SINE, InterpolateSine);
    RegisterFunction(INTERP_LINEAR, InterpolateLinear);
    RegisterFunction(INTERP_INVERSE, InterpolateInverse);
}

wqCameraInterpolator::~wqCameraInterpolator() { delete clipModel; }

// The eye box is made with the owner rather than with the interpolator: a player being restored is
// built before the saved trace models return, and a box cached then would not survive them.
void wqCameraInterpolator::SetOwner(wqPlayer* player) {
    owner = player;
    // The box is built once; later calls only hand it to the new owner. Restore relies on this to
    // get a box when the save held none.
    if (clipModel == nullptr) {
        const zkBounds eyeBox(zkVec3(-EYE_BOX_HALF_WIDTH, -EYE_BOX_HALF_WIDTH, EYE_BOX_BOTTOM),
                              zkVec3(EYE_BOX_HALF_WIDTH, EYE_BOX_HALF_WIDTH, EYE_BOX_TOP));
        clipModel = new zkClipModel(zkTraceModel(eyeBox));
    }
    clipModel->SetOwner(player);
}

void wqCameraInterpolator::RegisterFunction(int type, interpolateFunc_t function) {
    if (functions[type] != nullptr) {
        gameLocal.Warning("Function already registered for interpolation type %d", type);
    }
    // A second registration warns but still replaces the first.
    functions[type] = function;
}

// Returns the old type so that a caller can put it back later. The value becomes an index in
// Evaluate, so it must lie from 0 to NUM_INTERPOLATION_TYPES - 1; the rate stays as it was.
int wqCameraInterpolator::SetInterpolationType(int type) {
    const int previous = interpolationType;
    interpolationType = type;
    return previous;
}

float wqCameraInterpolator::SetInterpolationTypeAndRate(float newRate, int type) {
    interpolationType = type;
    // A rate of 0 would leave the timed blends standing still forever, so 0 is stored as 0.01.
    rate = std::max(newRate, MIN_RATE);
    return rate;
}

void wqCameraInterpolator::Reset(const zkVec3& origin, const zkVec3& up, float eyeHeight) {
    // Start, target and current are made equal and the fractions set to 1, so the next Evaluate
    // finds nothing left to blend.
    startPosition = targetPosition = currentPosition = origin;
    positionFraction = 1.0f;
    startRotation = targetRotation = currentRotation = ComputeTargetRotation(up);
    rotationFraction = 1.0f;
    startEyeHeight = targetEyeHeight = currentEyeHeight = eyeHeight;
    eyeHeightFraction = 1.0f;
}

zkQuat wqCameraInterpolator::ComputeTargetRotation(const zkVec3& up) const {
    if (owner == nullptr) {
        return IDENTITY_ROTATION;
    }
    // The owner's body axis: its local look (yaw only) turned into its gravity frame.
    const zkMat3& localViewAxis = owner->GetLocalViewAxis();
    const zkMat3 ownerAxis = localViewAxis * owner->GetPhysics()->GetAxis();
    // Removes the part of the forward that points along the up, leaving it level in the new frame.
    // This needs an up of unit length.
    zkVec3 forward = ownerAxis[0] - up * (ownerAxis[0] * up);
    // Looking almost straight along the up leaves a remainder too short to normalize into a steady
    // direction.
    if (forward.LengthSqr() < CHANGE_EPSILON) {
        forward = PerpendicularTo(up);
    } else {
        forward.Normalize();
    }
    const zkMat3 frame(forward, up.Cross(forward), up);
    // Multiplying by the transposed look takes the owner's yaw out again, because GetWorldAngles
    // applies the local angles on top of this rotation. With an untilted body and an up of (0, 0,
    // 1), a yaw of 90 degrees gives a frame equal to the look, and the result is the identity.
    return (localViewAxis.Transpose() * frame).ToQuat();
}

void wqCameraInterpolator::SetTarget(const zkVec3& origin, const zkMat3& axis, float eyeHeight, int flags) {
    // Compared with the target rather than the current position, so repeating the same origin does
    // not restart a blend under way. Moves below the tolerance leave the target alone and add up
    // until they exceed it.
    if (DiffersBeyondEpsilon(origin, targetPosition)) {
        if ((flags & INTERP_FLAG_POSITION) != 0) {
            startPosition = currentPosition;
            positionFraction = 0.0f;
        } else {
            // Moving start and current by the same amount keeps the remaining gap. With the target
            // at height 0 and the view at -4, a new origin at 10 puts the view at 6, still 4
            // short.
            const zkVec3 moved = origin - targetPosition;
            startPosition += moved;
            currentPosition += moved;
        }
        targetPosition = origin;
    }
    // Only the up direction is compared, so a body that merely yaws does not touch the rotation
    // channel.
    if (DiffersBeyondEpsilon(axis[2], targetRotation.ToMat3()[2])) {
        SetTargetAxis(axis, flags);
    }
    if (std::fabs(eyeHeight - std::fabs(targetEyeHeight)) >= CHANGE_EPSILON) {
        SetTargetEyeHeight(eyeHeight, flags);
    }
}

void wqCameraInterpolator::SetTargetAxis(const zkMat3& axis, int flags) {
    const zkQuat rotation = ComputeTargetRotation(axis[2]);
    if ((flags & INTERP_FLAG_ROTATION) != 0) {
        startRotation = currentRotation;
        rotationFraction = 0.0f;
    } else {
        // The delta is the turn that carries the old target onto the new one. Applied to start and
        // current it preserves their offset from the target and the fraction, so targetRotation
        // may be overwritten only afterwards.
        const zkQuat delta = Product(rotation, Conjugate(targetRotation));
        startRotation = Product(delta, startRotation);
        currentRotation = Product(delta, currentRotation);
    }
    targetRotation = rotation;
}

void wqCameraInterpolator::SetTargetEyeHeight(float eyeHeight, int flags) {
    // Without the flag the change is dropped and the old target stays, unlike the other channels,
    // which shift along. A later flagged call still sees the difference and blends then.
    if ((flags & INTERP_FLAG_EYE_HEIGHT) == 0) {
        return;
    }
    startEyeHeight = currentEyeHeight;
    targetEyeHeight = eyeHeight;
    eyeHeightFraction = 0.0f;
}

void wqCameraInterpolator::Evaluate(float frameSeconds) {
    const float scale = gameLocal.GetTimeScale() * frameSeconds;
    // The console variable forces the function that reports arrival immediately, so the channels
    // jump to their targets while the ceiling test still runs.
    const interpolateFunc_t function = functions[p_disableCamInterp.GetBool() ? INTERP_NONE : interpolationType];
    if (function == nullptr) {
        return;
    }

    const float distance = (currentPosition - targetPosition).Length();
    // At 20 units the factor is 20 * 0.2 = 4, so the step is four times the normal one; at 5 units
    // or less it is 1. The distance is measured anew each frame, so the speed-up fades as the view
    // closes in.
    float t = function(&positionFraction, std::max(1.0f, distance * POSITION_DISTANCE_SCALE) * rate * scale);
    if (t >= 1.0f) {
        startPosition = currentPosition = targetPosition;
        // Set explicitly because a function can report arrival without having brought the fraction
        // to 1, as InterpolateNone does.
        positionFraction = 1.0f;
    } else {
        currentPosition = startPosition + (targetPosition - startPosition) * std::clamp(t, 0.0f, 1.0f);
    }

    t = function(&rotationFraction, rate * scale);
    if (t >= 1.0f) {
        startRotation = currentRotation = targetRotation;
        rotationFraction = 1.0f;
    } else {
        currentRotation.Slerp(startRotation, targetRotation, t);
    }

    // At a rate of 1 and a time scale of 1, a frame of 0.016 seconds advances this fraction by
    // 0.064.
    t = function(&eyeHeightFraction, rate * EYE_HEIGHT_RATE_SCALE * scale);
    if (t >= 1.0f) {
        startEyeHeight = currentEyeHeight = targetEyeHeight;
        eyeHeightFraction = 1.0f;
    } else {
        currentEyeHeight = LerpClamped(startEyeHeight, targetEyeHeight, t);
    }
    // Runs last because it uses this frame's position, rotation and eye height. The height is
    // recomputed from start and target each frame, so the shortening does not pile up and the eye
    // rises again once the space is clear.
    ClipEyeHeight();
}

void wqCameraInterpolator::ClipEyeHeight() {
    if (owner == nullptr || owner->GetPhysics() == nullptr || clipModel == nullptr) {
        return;
    }
    const zkPhysics* body = owner->GetPhysics();
    // A player without a body in the clip world (not spawned yet) has nothing to keep its eye out of.
    if (body->GetNumClipModels() == 0) {
        return;
    }
    const zkMat3 axis = GetCurrentAxis();
    const zkVec3 raise = axis[2] * currentEyeHeight;
    const zkBounds& eyeBox = clipModel->GetBounds();
    // Both boxes are taken relative to the player's origin, and the eye box is only shifted, not
    // turned. An eye height of 60 along z places it from 70 to 72.
    if (Overlaps(body->GetBounds(), zkBounds(eyeBox.min + raise, eyeBox.max + raise))) {
        return;
    }
    // The owner passes: a sweep starting inside the player's own body would otherwise pin the eye to the feet.
    traceResult_t trace;
    gameLocal.clip.Translation(trace, currentPosition, currentPosition + raise, clipModel, axis,
                               body->GetClipMask(), owner);
    // A free sweep has a fraction of 1 and changes nothing; a fraction of 0.75 turns a height of
    // 60 into 45.
    currentEyeHeight *= trace.fraction;
}

// Restore reads these fields in this same order. The function table is left out because the
// constructor fills it.
void wqCameraInterpolator::Save(zkSaveGame* savefile) const {
    savefile->WriteQuat(startRotation);
    savefile->WriteQuat(targetRotation);
    savefile->WriteQuat(currentRotation);
    savefile->WriteFloat(rotationFraction);
    savefile->WriteVec3(startPosition);
    savefile->WriteVec3(targetPosition);
    savefile->WriteVec3(currentPosition);
    savefile->WriteFloat(positionFraction);
    savefile->WriteFloat(startEyeHeight);
    savefile->WriteFloat(targetEyeHeight);
    savefile->WriteFloat(currentEyeHeight);
    savefile->WriteFloat(eyeHeightFraction);
    savefile->WriteInt(interpolationType);
    savefile->WriteFloat(rate);
    savefile->WriteObject(owner);
    savefile->WriteClipModel(clipModel);
}

void wqCameraInterpolator::Restore(zkRestoreGame* savefile) {
    savefile->ReadQuat(startRotation);
    savefile->ReadQuat(targetRotation);
    savefile->ReadQuat(currentRotation);
    savefile->ReadFloat(rotationFraction);
    savefile->ReadVec3(startPosition);
    savefile->ReadVec3(targetPosition);
    savefile->ReadVec3(currentPosition);
    savefile->ReadFloat(positionFraction);
    savefile->ReadFloat(startEyeHeight);
    savefile->ReadFloat(targetEyeHeight);
    savefile->ReadFloat(currentEyeHeight);
    savefile->ReadFloat(eyeHeightFraction);
    savefile->ReadInt(interpolationType);
    savefile->ReadFloat(rate);
    // The owner and the box go into locals first, so that neither is adopted before the type and
    // rate have been checked.
    wqPlayer* restoredOwner = nullptr;
    savefile->ReadObject(restoredOwner);
    zkClipModel* restoredClip = nullptr;
    savefile->ReadClipModel(restoredClip);
    // A save from elsewhere must not select a function slot that does not exist or stall the blends.
    if (interpolationType < 0 || interpolationType >= NUM_INTERPOLATION_TYPES || !(rate >= MIN_RATE) ||
        !std::isfinite(rate)) {
        // The restored box has not been adopted yet, so it must be freed here. The negated rate
        // comparison above also catches NaN.
        delete restoredClip;
        savefile->Error("camera interpolator: type %d or rate out of range", interpolationType);
        return;
    }
    // A save without a box keeps the present one; otherwise the old box is freed before its
    // pointer is replaced.
    if (restoredClip != nullptr) {
        delete clipModel;
        clipModel = restoredClip;
    }
    // Comes after the box swap so that whichever box remains is linked to the restored owner.
    SetOwner(restoredOwner);
}

// The interpolation type, rate and owner are not sent; the receiver keeps its own.
void wqCameraInterpolator::WriteToSnapshot(zkBitMsgDelta& msg, const wqPlayer* player) const {
    const zkCQuat start = startRotation.ToCQuat();
    WriteRotation(msg, start, nullptr);
    WriteRotation(msg, currentRotation.ToCQuat(), &start);
    WriteRotation(msg, targetRotation.ToCQuat(), &start);
    WriteFraction(msg, rotationFraction);
    // The reader uses its own player's physics origin as the base, so that origin must already be
    // up to date when ReadFromSnapshot runs.
    WriteVectorAgainst(msg, startPosition, player->GetPhysics()->GetOrigin());
    WriteVectorAgainst(msg, currentPosition, startPosition);
    WriteVectorAgainst(msg, targetPosition, startPosition);
    WriteFraction(msg, positionFraction);
    msg.WriteBits(FloatBits(startEyeHeight), FLOAT_BITS);
    msg.WriteDeltaBits(FloatBits(startEyeHeight), FloatBits(currentEyeHeight), FLOAT_BITS);
    msg.WriteDeltaBits(FloatBits(startEyeHeight), FloatBits(targetEyeHeight), FLOAT_BITS);
    WriteFraction(msg, eyeHeightFraction);
}

void wqCameraInterpolator::ReadFromSnapshot(zkBitMsgDelta& msg, const wqPlayer* player) {
    // The fields are read into locals in the writer's order before anything is judged, so a
    // rejected state leaves the members whole and the message positioned after this block.
    const zkCQuat start = ReadRotation(msg, nullptr);
    const zkQuat readStartRotation = RebuildRotation(start);
    const zkQuat readCurrentRotation = RebuildRotation(ReadRotation(msg, &start));
    const zkQuat readTargetRotation = RebuildRotation(ReadRotation(msg, &start));
    const float readRotationFraction = ReadFraction(msg);
    const zkVec3 readStartPosition = ReadVectorAgainst(msg, player->GetPhysics()->GetOrigin());
    const zkVec3 readCurrentPosition = ReadVectorAgainst(msg, readStartPosition);
    const zkVec3 readTargetPosition = ReadVectorAgainst(msg, readStartPosition);
    const float readPositionFraction = ReadFraction(msg);
    const float readStartEyeHeight = SnapshotFloat(msg.ReadBits(FLOAT_BITS));
    const float readCurrentEyeHeight = SnapshotFloat(msg.ReadDeltaBits(FloatBits(readStartEyeHeight), FLOAT_BITS));
    const float readTargetEyeHeight = SnapshotFloat(msg.ReadDeltaBits(FloatBits(readStartEyeHeight), FLOAT_BITS));
    const float readEyeHeightFraction = ReadFraction(msg);

    // The floats sent whole fail the snapshot when they are no usable number; a packed fraction past one resets.
    const bool sound =
        IsFraction(readRotationFraction) && IsFraction(readPositionFraction) && IsFraction(readEyeHeightFraction);
    if (!sound) {
        // Falls back to the player's own physics and view height, which gives a settled view
        // instead of a blend from bad fractions.
        Reset(player->GetPhysics()->GetOrigin(), player->GetPhysics()->GetAxis()[2], player->GetViewHeight());
        return;
    }
    startRotation = readStartRotation;
    currentRotation = readCurrentRotation;
    targetRotation = readTargetRotation;
    rotationFraction = readRotationFraction;
    startPosition = readStartPosition;
    currentPosition = readCurrentPosition;
    targetPosition = readTargetPosition;
    positionFraction = readPositionFraction;
    startEyeHeight = readStartEyeHeight;
    currentEyeHeight = readCurrentEyeHeight;
    targetEyeHeight = readTargetEyeHeight;
    eyeHeightFraction = readEyeHeightFraction;
}

// Touches neither the fraction nor the step; Evaluate stores the finished fraction itself.
float wqCameraInterpolator::InterpolateNone(float*, float) { return 1.0f; }

float wqCameraInterpolator::InterpolateSine(float* fraction, float step) {
    constexpr float HALFWAY_DEGREES = 60.0f;
    constexpr float END_DEGREES = 90.0f;
    if (!AdvanceFraction(fraction, step)) {
        return 0.0f;
    }
    // The ends are returned exactly, so rounding in the sine cannot leave a finished blend just
    // short of 1 and keep it from arriving.
    if (*fraction == 0.0f || *fraction == 1.0f) {
        return *fraction;
    }
    // Starts fast and eases out: at a fraction of 0.5 the angle is 60 degrees and the blend value
    // is already about 0.87.
    return std::sin(LerpThreePoint(0.0f, HALFWAY_DEGREES, END_DEGREES, *fraction) * zkMath::DEG2RAD);
}

float wqCameraInterpolator::InterpolateLinear(float* fraction, float step) {
    // The fraction is the blend value, so at a rate of 2 and normal time scale a rotation takes
    // half a second.
    return AdvanceFraction(fraction, step) ? *fraction : 0.0f;
}

float wqCameraInterpolator::InterpolateInverse(float* fraction, float step) {
    if (!AdvanceFraction(fraction, step)) {
        return 0.0f;
    }
    if (*fraction > 0.0f && *fraction < 1.0f && step > 0.0f) {
        return (1.0f / *fraction - 1.0f) / (1.0f / step - 1.0f);
    }
    // A fraction of 0 would divide by zero above and a fraction of 1 would come out as 0, so both
    // ends are returned unchanged.
    return *fraction;
}
