// The game's own layer over this code is game/specific/anim/AnimBlend.cpp.

#include "game/anim/AnimBlend.h"

#include "baselib/math/Math.h"

#include <climits>
#include <cmath>
#include <cstdint>

#include "baselib/simd/SIMDProcessor.h"
#include "game/EngineAccess.h"
#include "game/GameLocal.h"
#include "game/anim/Anim.h"
#include "game/anim/AnimListUtils.h"
#include "game/anim/AnimScratch.h"
#include "game/anim/DeclModelDef.h"
#include "game/anim/MD5Anim.h"

namespace {

constexpr float PERCENT = 100.0f;
// The root's rotation under "anim_turn": a quarter turn about x.
constexpr zkQuat ANIM_TURN_ROOT(-0.70710677f, 0.0f, 0.0f, 0.70710677f);

// Hamilton product a*b with the scalar part in w. The order of the operands matters, so swapping
// them changes the result; BlendDeltaRotation relies on this order to get a relative turn.
zkQuat QuatMultiply(const zkQuat& a, const zkQuat& b) {
    return zkQuat(a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
                  a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
}

// Accumulates a weighted value the way origins and deltas blend across slots.
void AccumulateWeighted(zkVec3& blended, float& blendWeight, const zkVec3& value, float weight) {
    // A weight of zero means nothing has been accumulated yet, so whatever the caller left in
    // blended is overwritten rather than mixed in.
    if (blendWeight == 0.0f) {
        blended = value;
        blendWeight = weight;
        return;
    }
    // Running average: each new value pulls the result by its share of the total so far. With 10
    // at weight 0.5 and then 20 at weight 0.25, the share is 0.25 / 0.75, a third, which gives
    // 13.33 at total weight 0.75.
    const float lerp = weight / (blendWeight + weight);
    blended += (value - blended) * lerp;
    blendWeight += weight;
}

}  // namespace

zkAnimBlend::zkAnimBlend() { Reset(nullptr); }

// Returns the slot to idle. Setting animNum to 0 is what makes ValidAnim return null, so the
// length, name and blend methods then give their empty results. The time offset and rate go back
// to neutral as well, which PlayAnim counts on when it works out its end time.
void zkAnimBlend::Reset(const zkDeclModelDef* def) {
    modelDef = def;
    cycle = 1;
    startTime = 0;
    endTime = 0;
    timeOffset = 0;
    rate = 1.0f;
    frame = 0;
    allowMove = true;
    allowFrameCommands = true;
    animNum = 0;
    animWeights[0] = animWeights[1] = animWeights[2] = 0.0f;
    blendStartValue = 0.0f;
    blendEndValue = 0.0f;
    blendStartTime = 0;
    blendDuration = 0;
    frozen = false;
    unusedGameValue = -1;
    frozenUpdateTime = -1;
    thawTime = -1;
    cycleRotateTime = -1;
    cycleRotateEvent = nullptr;
}

// The gate the other methods go through before touching an anim. Number 0 means no anim, so valid
// numbers run from 1 to NumAnims() - 1.
const zkAnim* zkAnimBlend::ValidAnim() const {
    if (modelDef == nullptr || animNum < 1 || animNum >= modelDef->NumAnims()) {
        return nullptr;
    }
    return modelDef->GetAnim(animNum);
}

const zkAnim* zkAnimBlend::Anim() const { return ValidAnim(); }

// Gives an empty string, not null, for an idle slot, so the result can be printed without a check.
const char* zkAnimBlend::AnimName() const {
    const zkAnim* anim = ValidAnim();
    return anim != nullptr ? anim->Name() : "";
}

const char* zkAnimBlend::AnimFullName() const {
    const zkAnim* anim = ValidAnim();
    return anim != nullptr ? anim->FullName() : "";
}

int zkAnimBlend::AnimLength() const {
    const zkAnim* anim = ValidAnim();
    return anim != nullptr ? anim->Length() : 0;
}

int zkAnimBlend::NumFrames() const {
    const zkAnim* anim = ValidAnim();
    return anim != nullptr ? anim->NumFrames() : 0;
}

int zkAnimBlend::NumSyncedAnims() const {
    const zkAnim* anim = ValidAnim();
    return anim != nullptr ? anim->NumAnims() : 0;
}

// Weights are set per synced anim, and an index beyond the anim's own count is refused. The start
// methods give only the first synced anim a weight, so the others stay silent until they are set
// here.
bool zkAnimBlend::SetSyncedAnimWeight(int num, float weight) {
    const zkAnim* anim = ValidAnim();
    if (anim == nullptr || num < 0 || num >= anim->NumAnims()) {
        return false;
    }
    animWeights[num] = weight;
    return true;
}

// Linear ramp from blendStartValue to blendEndValue. With a ramp from 0 to 1 starting at 999 and
// lasting 200 ms, time 1099 gives 100 / 200 = 0.5.
float zkAnimBlend::GetWeight(int currentTime) const {
    const int timeDelta = currentTime - blendStartTime;
    if (timeDelta <= 0) {
        return blendStartValue;
    }
    // This test also guards the division below: with a zero duration, a positive timeDelta returns
    // here.
    if (timeDelta >= blendDuration) {
        return blendEndValue;
    }
    const float frac = static_cast<float>(timeDelta) / static_cast<float>(blendDuration);
    return blendStartValue + (blendEndValue - blendStartValue) * frac;
}

void zkAnimBlend::SetWeight(float newweight, int currentTime, int blendTime) {
    // The present weight has to be sampled before the fields below are overwritten, since
    // GetWeight reads them. A new fade thus starts from wherever an unfinished one had got to,
    // without a jump.
    blendStartValue = GetWeight(currentTime);
    blendEndValue = newweight;
    // Starting one millisecond back makes timeDelta 1 at currentTime, so a blendTime of 0 takes
    // effect at once instead of returning the start value for that moment.
    blendStartTime = currentTime - 1;
    blendDuration = blendTime;
    // A fade to zero also ends playback when the ramp ends, even on an endless slot whose endTime
    // was -1.
    if (newweight == 0.0f) {
        endTime = currentTime + blendTime;
    }
}

void zkAnimBlend::Clear(int currentTime, int clearTime) {
    // Without a fade time the slot is wiped at once but keeps its model definition; otherwise the
    // anim goes on playing while its weight falls.
    if (clearTime == 0) {
        Reset(modelDef);
    } else {
        SetWeight(0.0f, currentTime, clearTime);
    }
}

// A slot is done when its end time has passed or when its weight has finished falling to zero. A
// held frame ignores the end time and can finish only through the fade, and an endTime of -1 never
// satisfies the first test.
bool zkAnimBlend::IsDone(int currentTime) const {
    if (frame == 0 && endTime > 0 && currentTime >= endTime) {
        return true;
    }
    return blendEndValue <= 0.0f && currentTime >= blendStartTime + blendDuration;
}

// Any negative count means endless and is stored as -1, and 0 is treated as one pass. The end time
// is recomputed from the start time, offset, rate and length, so a change to one of those needs
// this to run again.
void zkAnimBlend::SetCycleCount(int count) {
    const zkAnim* anim = ValidAnim();
    if (anim == nullptr) {
        cycle = -1;
        endTime = 0;
        return;
    }
    cycle = static_cast<int16_t>(count);
    if (cycle < 0) {
        cycle = -1;
        endTime = -1;
    } else if (cycle == 0) {
        cycle = 1;
    }
    if (cycle < 0) {
        return;
    }
    // AnimTime adds timeOffset, so a slot with an offset starts partway in and ends that much
    // sooner. Start 1000, offset 200, length 500 and two passes give 800 + 1000 = 1800. The 64-bit
    // type keeps length times cycle from overflowing before the result is narrowed.
    const int64_t start = static_cast<int64_t>(startTime) - timeOffset;
    const int64_t passes = static_cast<int64_t>(anim->Length()) * cycle;
    // The end of a long anim played many times lies past the largest int: it is held at the end of the range.
    if (rate == 1.0f) {
        endTime = TruncateToInt(static_cast<double>(start + passes));
    } else if (rate != 0.0f) {
        const float scaled = static_cast<float>(passes) / rate;
        endTime = TruncateToInt(static_cast<double>(start) + std::trunc(static_cast<double>(scaled)));
    } else {
        endTime = -1;
    }
}

void zkAnimBlend::SetStartTime(int newStartTime) {
    startTime = newStartTime;
    // The end time depends on the start time, so the current cycle count is applied again to move
    // it along. An endless slot keeps its -1.
    SetCycleCount(cycle);
}

int zkAnimBlend::GetStartTime() const { return animNum != 0 ? startTime : 0; }

int zkAnimBlend::GetEndTime() const { return animNum != 0 ? endTime : 0; }

// Returns -1 for endless playback. Adding timeOffset undoes the subtraction made in SetCycleCount:
// at rate 1, an end of 1800, a start of 1000 and an offset of 200 give back the full 1000 ms.
int zkAnimBlend::PlayLength() const {
    if (animNum == 0) {
        return 0;
    }
    if (endTime < 0) {
        return -1;
    }
    return endTime - startTime + timeOffset;
}

int zkAnimBlend::AnimTime(int currentTime) const {
    const zkAnim* anim = ValidAnim();
    if (anim == nullptr) {
        return 0;
    }
    // A held frame is counted from 1, with 0 meaning normal playback. Frame 1 therefore maps to
    // time 0, and the clock, rate and offset play no part.
    if (frame != 0) {
        return (frame - 1) * MSEC_PER_SECOND / ANIM_FRAME_RATE;
    }
    int time = currentTime - startTime;
    // Rate 1 skips the float conversion, which would lose whole milliseconds once the elapsed time
    // passes 16777216. The offset is added afterwards and so is not scaled by the rate.
    if (rate != 1.0f) {
        time = static_cast<int>(static_cast<float>(time) * rate);
    }
    time += timeOffset;
    const int length = anim->Length();
    // Only endless slots wrap here; a counted slot may return a time beyond the anim's length and
    // leaves that to the callee, which is also given cycle. The remainder keeps the sign of a
    // negative time, hence the correction: -300 in a 1000 ms anim becomes 700. The length test
    // avoids a modulo by zero.
    if (cycle < 0 && length > 0) {
        time %= length;
        if (time < 0) {
            time += length;
        }
    }
    return time;
}

// Frame numbers are reported from 1, while frame1 counts from 0. A slot without an anim also
// answers 1.
int zkAnimBlend::GetFrameNumber(int currentTime) const {
    const zkAnim* anim = ValidAnim();
    if (anim == nullptr) {
        return 1;
    }
    if (frame != 0) {
        return frame;
    }
    animFrameBlend_t frameinfo;
    anim->MD5Anim(0)->ConvertTimeToFrame(AnimTime(currentTime), cycle, frameinfo);
    return frameinfo.frame1 + 1;
}

// Runs the commands crossed between two game times. A held frame crosses none, and a span that
// begins after the end, or finishes no later than the start, is ignored.
void zkAnimBlend::CallFrameCommands(zkEntity* ent, int fromtime, int totime) const {
    if (!allowFrameCommands || ent == nullptr || frame != 0 || (endTime > 0 && fromtime > endTime)) {
        return;
    }
    const zkAnim* anim = ValidAnim();
    if (anim == nullptr || !anim->HasFrameCommands() || totime <= startTime) {
        return;
    }
    const int t1 = AnimTime(fromtime);
    int t2 = AnimTime(totime);
    // An endless anim that wrapped during the span has a smaller end time. In a 1000 ms anim, 950
    // to 20 becomes 950 to 1020, so the converted times stay in order.
    if (t2 < t1) {
        t2 += anim->Length();
    }
    const zkMD5Anim* md5anim = anim->MD5Anim(0);
    animFrameBlend_t frame1;
    animFrameBlend_t frame2;
    md5anim->ConvertTimeToFrame(t1, cycle, frame1);
    md5anim->ConvertTimeToFrame(t2, cycle, frame2);
    // The range excludes its first frame, because the previous span already ran it. At the very
    // start nothing has run yet, so -1 is passed to include frame 0.
    if (t1 <= 0) {
        anim->CallFrameCommands(ent, -1, frame2.frame1);
    } else {
        anim->CallFrameCommands(ent, frame1.frame1, frame2.frame1);
    }
}

// Evaluates this slot's pose for one channel and mixes it into blendFrame, with blendWeight
// carrying the total from slot to slot. Returns false when the slot added nothing. Calls for the
// same frame must pass the same blendWeight along, as zero marks the first contributor.
bool zkAnimBlend::BlendAnim(int currentTime, int channel, int numJoints, zkJointQuat* blendFrame,
                            float& blendWeight, bool removeOriginOffset, bool overrideBlend, bool printInfo) const {
    const zkAnim* anim = ValidAnim();
    if (anim == nullptr) {
        return false;
    }
    const float weight = GetWeight(currentTime);
    // The end time and zero weight are checked only once another slot has contributed. The first
    // slot is evaluated regardless, so that the frame holds a pose.
    if (blendWeight > 0.0f) {
        if ((endTime >= 0 && currentTime >= endTime) || weight == 0.0f) {
            return false;
        }
        if (overrideBlend) {
            // Presets the total so that adding this weight below gives exactly 1, making the mix
            // factor the weight itself. At weight 0.25 the frame moves a quarter of the way to
            // this pose; at weight 1 the total becomes 0 and the pose replaces the earlier one.
            blendWeight = 1.0f - weight;
        }
    }
    // Every synced file must have the frame's joint count, or evaluation would write past the frame.
    for (int i = 0; i < anim->NumAnims(); i++) {
        if (anim->MD5Anim(i)->NumJoints() != numJoints) {
            return false;
        }
    }
    // The first whole-body pose can be built in place. In the other cases it goes to scratch, to
    // protect the joints of other channels or the pose already accumulated.
    zkJointQuat* jointFrame = (channel == ANIMCHANNEL_ALL && blendWeight == 0.0f)
                                  ? blendFrame
                                  : zkAnimScratch::Joints(SCRATCH_BLEND, numJoints);
    const int time = AnimTime(currentTime);
    const int numChannelJoints = modelDef->NumJointsOnChannel(channel);
    const int* channelJoints = modelDef->GetChannelJoints(channel);
    animFrameBlend_t frameinfo{};
    if (anim->NumAnims() == 1) {
        const zkMD5Anim* md5anim = anim->MD5Anim(0);
        if (frame != 0) {
            md5anim->GetSingleFrame(frame - 1, jointFrame, channelJoints, numChannelJoints);
        } else {
            md5anim->ConvertTimeToFrame(time, cycle, frameinfo);
            md5anim->GetInterpolatedFrame(frameinfo, jointFrame, channelJoints, numChannelJoints);
        }
    } else {
        zkJointQuat* mixFrame = zkAnimScratch::Joints(SCRATCH_MIX, numJoints);
        // The synced anims play in step, so one time conversion on the first serves them all.
        if (frame == 0) {
            anim->MD5Anim(0)->ConvertTimeToFrame(time, cycle, frameinfo);
        }
        zkJointQuat* target = jointFrame;
        float mixWeight = 0.0f;
        // The first anim with a positive weight is decoded straight into jointFrame; later ones go
        // to mixFrame and are blended in by their share of the running total. Weights 0.5, 0.25
        // and 0.25 use factors of 1/3 and then 1/4 for the last two, leaving each with its own
        // proportion.
        for (int i = 0; i < anim->NumAnims(); i++) {
            if (animWeights[i] <= 0.0f) {
                continue;
            }
            mixWeight += animWeights[i];
            const zkMD5Anim* md5anim = anim->MD5Anim(i);
            if (frame != 0) {
                md5anim->GetSingleFrame(frame - 1, target, channelJoints, numChannelJoints);
            } else {
                md5anim->GetInterpolatedFrame(frameinfo, target, channelJoints, numChannelJoints);
            }
            if (target == mixFrame) {
                simdProcessor->BlendJoints(jointFrame, mixFrame, animWeights[i] / mixWeight, channelJoints,
                                           numChannelJoints);
            }
            target = mixFrame;
        }
        // No synced anim had a positive weight, so jointFrame was never filled and must not be
        // blended.
        if (mixWeight == 0.0f) {
            return false;
        }
    }
    // Joint 0 carries the anim's own travel. It is zeroed when movement is allowed, since
    // BlendDelta reports that travel separately and keeping both would count it twice. The turn
    // flag likewise swaps the root's rotation for a fixed one, with BlendDeltaRotation reporting
    // the turn.
    if (removeOriginOffset) {
        if (allowMove) {
            jointFrame[0].t.Zero();
        }
        if ((anim->GetAnimFlags() & ANIMFLAG_ANIM_TURN) != 0) {
            jointFrame[0].q = ANIM_TURN_ROOT;
        }
    }
    if (blendWeight == 0.0f) {
        blendWeight = weight;
        // Only the channel's joints are copied from scratch; the rest of blendFrame belongs to
        // other channels.
        if (channel != ANIMCHANNEL_ALL) {
            for (int i = 0; i < numChannelJoints; i++) {
                const int j = channelJoints[i];
                blendFrame[j].q = jointFrame[j].q;
                blendFrame[j].t = jointFrame[j].t;
            }
        }
    } else {
        blendWeight += weight;
        // blendWeight already includes this slot, so the factor is its share of the new total.
        simdProcessor->BlendJoints(blendFrame, jointFrame, weight / blendWeight, channelJoints, numChannelJoints);
    }
    if (printInfo) {
        if (frame != 0) {
            gameLocal.Printf("  %s: '%s', %d, %.2f%%\n", animChannelNames[channel], anim->FullName(), frame,
                             weight * PERCENT);
        } else {
            gameLocal.Printf("  %s: '%s', %.3f, %.2f%%\n", animChannelNames[channel], anim->FullName(),
                             static_cast<float>(frameinfo.frame1) + frameinfo.fraction, weight * PERCENT);
        }
    }
    return true;
}

void zkAnimBlend::BlendOrigin(int currentTime, zkVec3& blendPos, float& blendWeight, bool removeOriginOffset) const {
    if (frame != 0 || (endTime > 0 && currentTime > endTime)) {
        return;
    }
    const zkAnim* anim = ValidAnim();
    // With the offset removed and movement allowed, BlendAnim has zeroed the root, so there is no
    // origin to report.
    if (anim == nullptr || (allowMove && removeOriginOffset)) {
        return;
    }
    const float weight = GetWeight(currentTime);
    if (weight == 0.0f) {
        return;
    }
    const int time = AnimTime(currentTime);
    zkVec3 pos = vec3Zero;
    for (int i = 0; i < anim->NumAnims(); i++) {
        zkVec3 animpos;
        anim->MD5Anim(i)->GetOrigin(animpos, time, cycle);
        // A plain weighted sum, not divided by the total as in BlendAnim, so the synced weights
        // need to add up to 1 for a true average.
        pos += animpos * animWeights[i];
    }
    AccumulateWeighted(blendPos, blendWeight, pos, weight);
}

// Shared gate for the two delta methods. The times are filled in only when it returns true, and
// the weight is taken at the end of the span. It dereferences anim, so callers test for null
// first.
bool zkAnimBlend::DeltaSpan(const zkAnim* anim, int fromtime, int totime, float& weight, int& time1,
                            int& time2) const {
    if (frame != 0 || !allowMove || (endTime > 0 && fromtime > endTime)) {
        return false;
    }
    weight = GetWeight(totime);
    if (weight == 0.0f) {
        return false;
    }
    time1 = AnimTime(fromtime);
    time2 = AnimTime(totime);
    if (time2 < time1) {
        // As in CallFrameCommands, a wrapped span is unrolled so that time2 does not fall before
        // time1.
        time2 += anim->Length();
    }
    return true;
}

void zkAnimBlend::BlendDelta(int fromtime, int totime, zkVec3& blendDelta, float& blendWeight) const {
    const zkAnim* anim = ValidAnim();
    float weight;
    int time1;
    int time2;
    if (anim == nullptr || !DeltaSpan(anim, fromtime, totime, weight, time1, time2)) {
        return;
    }
    zkVec3 pos1 = vec3Zero;
    zkVec3 pos2 = vec3Zero;
    for (int i = 0; i < anim->NumAnims(); i++) {
        zkVec3 animpos;
        anim->MD5Anim(i)->GetOrigin(animpos, time1, cycle);
        pos1 += animpos * animWeights[i];
        anim->MD5Anim(i)->GetOrigin(animpos, time2, cycle);
        pos2 += animpos * animWeights[i];
    }
    // The difference of the two blended origins is the travel over the span; it is averaged with
    // other slots by weight.
    AccumulateWeighted(blendDelta, blendWeight, pos2 - pos1, weight);
}

void zkAnimBlend::BlendDeltaRotation(int fromtime, int totime, zkQuat& blendDelta, float& blendWeight) const {
    const zkAnim* anim = ValidAnim();
    float weight;
    int time1;
    int time2;
    // Only anims with the turn flag report rotation, matching the root rotation that BlendAnim
    // replaces for them.
    if (anim == nullptr || (anim->GetAnimFlags() & ANIMFLAG_ANIM_TURN) == 0 ||
        !DeltaSpan(anim, fromtime, totime, weight, time1, time2)) {
        return;
    }
    zkQuat q1(0.0f, 0.0f, 0.0f, 1.0f);
    zkQuat q2(0.0f, 0.0f, 0.0f, 1.0f);
    float mixWeight = 0.0f;
    for (int i = 0; i < anim->NumAnims(); i++) {
        if (animWeights[i] <= 0.0f) {
            continue;
        }
        mixWeight += animWeights[i];
        zkQuat rot1;
        zkQuat rot2;
        anim->MD5Anim(i)->GetOriginRotation(rot1, time1, cycle);
        anim->MD5Anim(i)->GetOriginRotation(rot2, time2, cycle);
        // The running total equals the anim's own weight for the first contributor, which is taken
        // whole; later ones are interpolated in by their share.
        if (animWeights[i] == mixWeight) {
            q1 = rot1;
            q2 = rot2;
        } else {
            const float lerp = animWeights[i] / mixWeight;
            q1.Slerp(q1, rot1, lerp);
            q2.Slerp(q2, rot2, lerp);
        }
    }
    // Negating x, y and z inverts a unit quaternion, so this is the turn from the first rotation
    // to the second. Equal rotations give the identity.
    const zkQuat delta = QuatMultiply(zkQuat(-q1.x, -q1.y, -q1.z, q1.w), q2);
    if (blendWeight == 0.0f) {
        blendDelta = delta;
        blendWeight = weight;
    } else {
        const float lerp = weight / (blendWeight + weight);
        blendDelta.Slerp(blendDelta, delta, lerp);
        blendWeight += weight;
    }
}

bool zkAnimBlend::AddBounds(int currentTime, zkBounds& bounds, bool removeOriginOffset) const {
    if (endTime > 0 && currentTime > endTime) {
        return false;
    }
    const zkAnim* anim = ValidAnim();
    if (anim == nullptr || GetWeight(currentTime) == 0.0f) {
        return false;
    }
    const int time = AnimTime(currentTime);
    // Every synced anim's bounds are added whatever its own weight, so the box covers each of
    // them, not just the blended pose.
    for (int i = 0; i < anim->NumAnims(); i++) {
        zkBounds b;
        anim->MD5Anim(i)->GetBounds(b, time, cycle);
        // When the root's offset stays in the pose, the box has to move with it; otherwise it is
        // left where it is, like the zeroed root.
        if (!(allowMove && removeOriginOffset)) {
            zkVec3 pos;
            anim->MD5Anim(i)->GetOrigin(pos, time, cycle);
            b.min += pos;
            b.max += pos;
        }
        AnimAddBounds(bounds, b);
    }
    return true;
}

// Tells whether the pose at this time can differ from the one before. When it can't tell, it
// answers true, which costs an update but doesn't leave a stale pose.
bool zkAnimBlend::FrameHasChanged(int currentTime) const {
    if (animNum == 0 || (endTime > 0 && currentTime > endTime)) {
        return false;
    }
    if (currentTime < blendStartTime + blendDuration && blendStartValue != blendEndValue) {
        return true;  // the weight is still moving
    }
    // A held frame or a one-frame anim shows something new only as it starts.
    if (frame != 0) {
        return currentTime == startTime;
    }
    const zkAnim* anim = ValidAnim();
    if (anim == nullptr) {
        return true;
    }
    if (anim->NumFrames() == 1) {
        return currentTime == startTime;
    }
    return true;
}

const zkAnim* zkAnimBlend::StartAnim(const zkDeclModelDef* def, int num) {
    // The reset comes before the checks, so a failed start still stops whatever the slot was
    // playing. On success animNum remains 0 until the caller sets it.
    Reset(def);
    if (def == nullptr || num < 1 || num >= def->NumAnims()) {
        return nullptr;
    }
    const zkAnim* anim = def->GetAnim(num);
    if (anim == nullptr) {
        return nullptr;
    }
    const zkMD5Anim* md5anim = anim->MD5Anim(0);
    // Only the first synced anim is compared here; BlendAnim checks the joint count of each one
    // when it evaluates them.
    if (def->NumJoints() != md5anim->NumJoints()) {
        gameLocal.Warning("Model '%s' has different # of joints than anim '%s'", def->GetModelName(),
                          md5anim->Name());
        return nullptr;
    }
    return anim;
}

// Common start for looping and held-frame playback. The blend values are still zero afterwards, so
// callers must follow up with BlendIn for the anim to gain weight.
const zkAnim* zkAnimBlend::StartEndless(const zkDeclModelDef* def, int num, int currentTime) {
    const zkAnim* anim = StartAnim(def, num);
    if (anim != nullptr) {
        animNum = static_cast<int16_t>(num);
        animWeights[0] = 1.0f;
        endTime = -1;
        cycle = -1;
        startTime = currentTime;
    }
    return anim;
}

// Fades in from zero, unlike SetWeight, which continues from the present weight. The start is
// again one millisecond back, so a blendTime of 0 gives full weight at currentTime.
void zkAnimBlend::BlendIn(int currentTime, int blendTime) {
    blendStartValue = 0.0f;
    blendEndValue = 1.0f;
    blendStartTime = currentTime - 1;
    blendDuration = blendTime;
}

void zkAnimBlend::PlayAnim(const zkDeclModelDef* def, int num, int currentTime, int blendTime) {
    const zkAnim* anim = StartAnim(def, num);
    if (anim == nullptr) {
        return;
    }
    animNum = static_cast<int16_t>(num);
    startTime = currentTime;
    // One pass at the rate and offset that the reset restored, so the length can be added
    // directly.
    endTime = startTime + anim->Length();
    cycle = 1;
    animWeights[0] = 1.0f;
    BlendIn(currentTime, blendTime);
}

void zkAnimBlend::CycleAnim(const zkDeclModelDef* def, int num, int currentTime, int blendTime) {
    const zkAnim* anim = StartEndless(def, num, currentTime);
    if (anim == nullptr) {
        return;
    }
    // Moving the start into the past makes the loop begin partway through. At time 5000, a 1000 ms
    // anim and a fraction of 0.25 give a start of 4750, so AnimTime begins at 250.
    if ((anim->GetAnimFlags() & ANIMFLAG_RANDOM_CYCLE_START) != 0) {
        // Computed whole in single precision and truncated: the start is the
        // millisecond at or before the drawn point.
        const float fraction = gameLocal.RandomFraction();
        startTime = static_cast<int>(static_cast<float>(currentTime) - fraction * static_cast<float>(anim->Length()));
    }
    BlendIn(currentTime, blendTime);
}

void zkAnimBlend::SetFrame(const zkDeclModelDef* def, int num, int newFrame, int currentTime, int blendTime) {
    const zkAnim* anim = StartEndless(def, num, currentTime);
    if (anim == nullptr) {
        return;
    }
    frame = static_cast<int16_t>(newFrame);
    // The requested frame is kept between 1 and the last frame: in a 30-frame anim, 45 becomes 30
    // and 0 becomes 1. The lower limit comes last because a stored 0 would mean normal playback,
    // and the slot would run instead of holding.
    if (frame > 0 && frame > anim->NumFrames()) {
        frame = static_cast<int16_t>(anim->NumFrames());
    }
    if (frame <= 0) {
        frame = 1;
    }
    BlendIn(currentTime, blendTime);
}
