// The hider weapon: the next-attack time in snapshots and its correction on
// clients, and the alternate controller that spends the whole clip.

#include "game/specific/weapons/WeaponHider.h"

#include <cmath>
#include <cstring>

#include "baselib/message/BitMsgDelta.h"
#include "game/GameLocal.h"
#include "game/net/NetworkState.h"
#include "game/specific/player/Player.h"

// Sends the next-attack time as raw float bits behind the base weapon's data and compares it with
// the script's own value on the receiving machine. Reading a snapshot stores the value and, for a
// remote player, sets the attack button; the prediction think then decides whether to wait or to
// overwrite the local value. Both go by the same tolerance test and share one deadline, which
// reading sets for remote players and thinking sets for the local one. The alternate controller
// takes both its cost and its projectile from the weapon's clip count.
ZK_CLASS_DECLARATION(wqWeapon, wqWeaponHider)
ZK_END_CLASS

ZK_CLASS_DECLARATION(wqWeaponFireController, wqHiderWeaponAltFireController)
ZK_END_CLASS

wqWeaponHider::~wqWeaponHider() = default;

wqWeaponFireController* wqWeaponHider::CreateAltFireController() { return new wqHiderWeaponAltFireController(); }

bool wqWeaponHider::Disagrees() const {
    return std::fabs(LocalNextAttack() - receivedNextAttack) > NEXT_ATTACK_TOLERANCE;
}

void wqWeaponHider::WriteToSnapshot(zkBitMsgDelta& msg) const {
    wqWeapon::WriteToSnapshot(msg);
    const float value = LocalNextAttack();
    // The bit pattern is copied rather than the number converted, so the fraction of a second
    // survives the integer message.
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    msg.WriteBits(static_cast<int>(bits), 32);
}

void wqWeaponHider::ReadFromSnapshot(zkBitMsgDelta& msg) {
    wqWeapon::ReadFromSnapshot(msg);
    receivedNextAttack = SnapshotFloat(msg.ReadBits(FLOAT_BITS), MAX_SNAPSHOT_TIME);
    wqPlayer* player = GetOwner();
    if (player != nullptr && !player->IsLocalPlayer()) {
        if (Disagrees()) {
            player->predictedButtons |= BUTTON_ATTACK;
            // Only a changed value moves the deadline. Repeated snapshots of the same value would
            // otherwise keep pushing it back, and the correction would never come.
            if (receivedNextAttack != previousReceivedNextAttack) {
                correctionDeadline = gameLocal.time + CORRECTION_DELAY_MS;
            }
        } else {
            player->predictedButtons = static_cast<uint8_t>(player->predictedButtons & ~BUTTON_ATTACK);
        }
    }
    previousReceivedNextAttack = receivedNextAttack;
}

void wqWeaponHider::ClientPredictionThink() {
    wqWeapon::ClientPredictionThink();
    wqPlayer* player = GetOwner();
    if (!gameLocal.isNewClientFrame || player == nullptr) {
        return;
    }
    const bool local = player->IsLocalPlayer();
    if (!Disagrees()) {
        if (local) {
            correctionDeadline = 0;
        }
        return;
    }
    if (!local) {
        if (correctionDeadline < gameLocal.time) {
            SetLocalNextAttack(receivedNextAttack);
        } else {
            player->predictedButtons |= BUTTON_ATTACK;
        }
        return;
    }
    if (correctionDeadline >= gameLocal.time) {
        return;
    }
    // The first disagreement only starts the wait: noticed at 5000 ms it sets 5300, and the value
    // is taken over on the first new client frame after 5300 if the two still differ.
    if (correctionDeadline == 0) {
        correctionDeadline = gameLocal.time + CORRECTION_DELAY_MS;
        return;
    }
    SetLocalNextAttack(receivedNextAttack);
    correctionDeadline = 0;
}

// ---- the alternate controller ----

int wqHiderWeaponAltFireController::LoadedShots() const {
    const wqWeapon* gun = GetWeapon();
    return gun != nullptr ? gun->AmmoInClip() : 0;
}

int wqHiderWeaponAltFireController::GetAmmoRequired() const { return LoadedShots(); }

const zkDict* wqHiderWeaponAltFireController::GetProjectileDict() const {
    if (fireInfo == nullptr) {
        return nullptr;
    }
    const int loaded = LoadedShots();
    // A load of 3 picks "def_projectile3"; 0 or 5 falls back to the plain "def_projectile".
    const char* key = loaded >= 1 && loaded <= LARGEST_NUMBERED_LOAD ? FormatTemp("def_projectile%d", loaded)
                                                                      : "def_projectile";
    return gameLocal.FindEntityDefDict(fireInfo->GetString(key), false);
}
