// The base code this layer refines is game/anim/AnimBlend.cpp.

#include "game/specific/anim/AnimBlend.h"

#include "game/GameLocal.h"

// Shifts by the time since the last shift, so several queries in one frame move the times once.
// Frozen at 1000 and queried at 1016, start and end both move by 16; a second query at 1016
// returns at once.
void wqAnimBlend::AdvanceFrozen() const {
    if (!frozen || gameLocal.time <= frozenUpdateTime) {
        return;
    }
    // The blend's times are its own state, not what callers see as its value:
    // queries keep a frozen pose still by moving them.
    auto* self = const_cast<wqAnimBlend*>(this);
    const int elapsed = gameLocal.time - frozenUpdateTime;
    self->startTime += elapsed;
    // An end time of 0 is left alone, since adding to it would give the blend an end it did not
    // have.
    if (self->endTime > 0) {
        self->endTime += elapsed;
    }
    self->frozenUpdateTime = gameLocal.time;
}

void wqAnimBlend::Freeze(int gameTime) {
    frozen = true;
    frozenUpdateTime = gameTime;
}

bool wqAnimBlend::CheckThaw(int time) {
    // A negative thaw time means the blend does not thaw by itself.
    if (!frozen || thawTime < 0 || time < thawTime) {
        return false;
    }
    // Has to run while the flag is still set, because AdvanceFrozen does nothing on a blend that
    // is not frozen. Without this last shift the pose would jump by the time since the latest
    // query.
    AdvanceFrozen();
    frozen = false;
    return true;
}

void wqAnimBlend::CallFrameCommands(zkEntity* ent, int fromtime, int totime) const {
    if (!frozen) {
        zkAnimBlend::CallFrameCommands(ent, fromtime, totime);
    }
}

bool wqAnimBlend::BlendAnim(int currentTime, int channel, int numJoints, zkJointQuat* blendFrame,
                            float& blendWeight, bool removeOriginOffset, bool overrideBlend, bool printInfo) const {
    // A frozen blend still contributes its held pose here, while the motion and bounds queries
    // below leave it out.
    AdvanceFrozen();
    return zkAnimBlend::BlendAnim(currentTime, channel, numJoints, blendFrame, blendWeight, removeOriginOffset,
                                  overrideBlend, printInfo);
}

void wqAnimBlend::BlendOrigin(int currentTime, zkVec3& blendPos, float& blendWeight, bool removeOriginOffset) const {
    AdvanceFrozen();
    // When frozen, position and weight stay as the caller passed them, so what other blends have
    // added is undisturbed.
    if (!frozen) {
        zkAnimBlend::BlendOrigin(currentTime, blendPos, blendWeight, removeOriginOffset);
    }
}

void wqAnimBlend::BlendDelta(int fromtime, int totime, zkVec3& blendDelta, float& blendWeight) const {
    AdvanceFrozen();
    if (!frozen) {
        zkAnimBlend::BlendDelta(fromtime, totime, blendDelta, blendWeight);
    }
}

void wqAnimBlend::BlendDeltaRotation(int fromtime, int totime, zkQuat& blendDelta, float& blendWeight) const {
    // Needs no shift of its own: the elapsed time is counted from frozenUpdateTime, so the next
    // query that advances catches up in full.
    if (!frozen) {
        zkAnimBlend::BlendDeltaRotation(fromtime, totime, blendDelta, blendWeight);
    }
}

bool wqAnimBlend::AddBounds(int currentTime, zkBounds& bounds, bool removeOriginOffset) const {
    AdvanceFrozen();
    return !frozen && zkAnimBlend::AddBounds(currentTime, bounds, removeOriginOffset);
}

bool wqAnimBlend::FrameHasChanged(int currentTime) const {
    AdvanceFrozen();
    return !frozen && zkAnimBlend::FrameHasChanged(currentTime);
}

int wqAnimBlend::GetFrameNumber(int currentTime) const {
    AdvanceFrozen();
    return zkAnimBlend::GetFrameNumber(currentTime);
}

int wqAnimBlend::AnimTime(int currentTime) const {
    AdvanceFrozen();
    return zkAnimBlend::AnimTime(currentTime);
}

bool wqAnimBlend::IsDone(int currentTime) const {
    AdvanceFrozen();
    return !frozen && zkAnimBlend::IsDone(currentTime);
}
