#ifndef GAME_SPECIFIC_WEAPONS_WEAPONHIDER_H
#define GAME_SPECIFIC_WEAPONS_WEAPONHIDER_H

// The hider weapon: its alternate fire spends the whole loaded clip at once
// and launches a projectile chosen by the number of shots spent. It also
// keeps the script's "nextAttack" in step between server and clients: a
// remote player's rapid fire is driven by a forced attack button until the
// server's value settles, and the local player's prediction gives way to the
// server's only after disagreeing with it for a while.

#include "game/specific/weapons/Weapon.h"

class wqWeaponHider : public wqWeapon {
    ZK_CLASS_PROTOTYPE(wqWeaponHider)

public:
    // Differences up to this many seconds count as agreement.
    static constexpr float NEXT_ATTACK_TOLERANCE = 0.16f;
    static constexpr int CORRECTION_DELAY_MS = 300;

    ~wqWeaponHider() override;

    void ClientPredictionThink() override;
    void WriteToSnapshot(zkBitMsgDelta& msg) const override;
    void ReadFromSnapshot(zkBitMsgDelta& msg) override;
    wqWeaponFireController* CreateAltFireController() override;

    float GetReceivedNextAttack() const { return receivedNextAttack; }
    int GetCorrectionDeadline() const { return correctionDeadline; }

protected:
    float LocalNextAttack() const { return nextAttack != nullptr ? *nextAttack : 0.0f; }
    void SetLocalNextAttack(float value) {
        if (nextAttack != nullptr) {
            *nextAttack = value;
        }
    }
    bool Disagrees() const;

    float receivedNextAttack = 0.0f;
    float previousReceivedNextAttack = 0.0f;
    int correctionDeadline = 0;  // game ms, 0 for none
};

// Alternate fire empties the clip: the shot's cost and projectile follow the shots loaded.
class wqHiderWeaponAltFireController : public wqWeaponFireController {
    ZK_CLASS_PROTOTYPE(wqHiderWeaponAltFireController)

public:
    static constexpr int LARGEST_NUMBERED_LOAD = 4;

    int GetAmmoRequired() const override;
    const zkDict* GetProjectileDict() const override;

private:
    int LoadedShots() const;
};

#endif
