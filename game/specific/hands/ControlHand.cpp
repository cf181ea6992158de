/*
 * Turns movement input into a stick pose. UpdateControls packs the direction's signs into a code
 * and restarts the animation only when that code changes, and only once Ready has made the control
 * active. Up and forward choose one of nine animations, while the side input only sets blend
 * weights within it. The last code and the active flag travel in saves and snapshots.
 */
#include "game/specific/hands/ControlHand.h"

#include "baselib/message/BitMsgDelta.h"
#include "game/GameLocal.h"
#include "game/gamesys/SaveGame.h"

namespace {

// The order is fixed by PositionIndex: three rows from bottom to top, each running backward,
// center, forward.
const char* const POSITION_ANIMS[wqControlHand::POSITION_COUNT] = {
    "bottom_backward", "bottom_center", "bottom_forward", "center_backward", "center_center",
    "center_forward",  "top_backward",  "top_center",     "top_forward",
};

constexpr int POSITION_BLEND_MS = 250;
constexpr int COLUMNS = 3;

// Only exactly 0 counts as centre; there is no dead zone.
int SignIndex(float value) { return value < 0.0f ? 0 : (value > 0.0f ? 2 : 1); }

int SignCode(float value, int negative, int positive) {
    return value < 0.0f ? negative : (value > 0.0f ? positive : 0);
}

// Negative seconds, so 2500 ms gives −2.5 and a material that adds this to the game time counts
// from the moment of the call.
float TimeOffset() { return -(static_cast<float>(gameLocal.time) / 1000.0f); }

}  // namespace

ZK_CLASS_DECLARATION(wqHand, wqControlHand)
ZK_END_CLASS

void wqControlHand::Spawn() {
    controlActive = false;
    // Zero is also the code of a centred stick, so centred input right after spawning starts no
    // animation.
    lastControl = 0;
    for (int i = 0; i < POSITION_COUNT; i++) {
        positionAnims[i] = animator.GetAnim(POSITION_ANIMS[i]);
    }
    entityFlags.networkSync = true;
}

void wqControlHand::Save(zkSaveGame* savefile) const {
    savefile->Write(positionAnims, static_cast<int>(sizeof(positionAnims)));
    savefile->WriteBool(controlActive);
    savefile->WriteInt(lastControl);
}

void wqControlHand::Restore(zkRestoreGame* savefile) {
    savefile->Read(positionAnims, static_cast<int>(sizeof(positionAnims)));
    savefile->ReadBool(controlActive);
    savefile->ReadInt(lastControl);
}

void wqControlHand::ClientPredictionThink() {
    RunPhysics();
    if ((thinkFlags & THINK_TICKER) != 0) {
        Ticker();
    }
    UpdateAnimation();
    RefreshVisuals();
    PresentRenderEntity();
}

// ReadFromSnapshot must take the same widths in the same order, own fields before the base
// class's, or everything after them is misread.
void wqControlHand::WriteToSnapshot(zkBitMsgDelta& msg) const {
    msg.WriteBits(controlActive ? 1 : 0, 1);
    msg.WriteBits(lastControl, 32);
    wqHand::WriteToSnapshot(msg);
}

void wqControlHand::ReadFromSnapshot(zkBitMsgDelta& msg) {
    controlActive = msg.ReadBits(1) != 0;
    lastControl = msg.ReadBits(32);
    wqHand::ReadFromSnapshot(msg);
}

void wqControlHand::Raise() {
    wqHand::Raise();
    SetShaderParm(MATERIALPARM_TIMEOFFSET, TimeOffset());
    SetShaderParm(PARM_DIRECTION, 1.0f);
}

void wqControlHand::PutAway() {
    wqHand::PutAway();
    SetShaderParm(MATERIALPARM_TIMEOFFSET, TimeOffset());
    // Same time offset as in Raise; only the sign tells the material which way to run.
    SetShaderParm(PARM_DIRECTION, -1.0f);
}

void wqControlHand::Ready() {
    wqHand::Ready();
    controlActive = true;
}

// Each axis has its own pair of bits, so different sign combinations never share a code: (1, −1,
// 0) gives 2 + 4 + 0 = 6.
int wqControlHand::DirectionCode(const zkVec3& direction) {
    return SignCode(direction.x, 1, 2) + SignCode(direction.y, 4, 8) + SignCode(direction.z, 16, 32);
}

// Ignores y. Forward and down, x = 1 and z = −1, gives 0 * 3 + 2 = 2, "bottom_forward".
int wqControlHand::PositionIndex(const zkVec3& direction) {
    return SignIndex(direction.z) * COLUMNS + SignIndex(direction.x);
}

void wqControlHand::UpdateControls(const zkVec3& direction) {
    if (!controlActive) {
        return;
    }
    const int code = DirectionCode(direction);
    if (code == lastControl) {
        return;
    }
    // A change of y alone also comes through here: the same animation is cycled again so that it
    // can take new weights.
    animator.CycleAnim(0, positionAnims[PositionIndex(direction)], gameLocal.time, POSITION_BLEND_MS, nullptr);
    zkAnimBlend* blend = animator.CurrentAnim(0);
    if (blend != nullptr) {
        blend->SetSyncedAnimWeight(0, direction.y > 0.0f ? 1.0f : 0.0f);
        // The middle sub-animation keeps full weight, and a side input adds the first or the third
        // at full weight beside it.
        blend->SetSyncedAnimWeight(1, 1.0f);
        blend->SetSyncedAnimWeight(2, direction.y < 0.0f ? 1.0f : 0.0f);
    }
    lastControl = code;
}
