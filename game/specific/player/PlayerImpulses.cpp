// The game's impulses on top of the base player's: weapon cycling, the
// lighter, the centre view, the crawler throw and the spirit-walk key.

#include "game/GameLocal.h"
#include "game/specific/player/Player.h"
#include "game/specific/player/PlayerImpulses.h"
#include "game/specific/weapons/WeaponZoomable.h"

void wqPlayer::PerformImpulse(int impulse) {
    // The vehicle takes its pilot's impulses from the command itself; only some stay the pilot's.
    if (InVehicle() && !vehicleInterfaceLocal.AllowsImpulse(impulse)) {
        return;
    }
    zkPlayer::PerformImpulse(impulse);
    switch (impulse) {
        // A scope in its alternate mode takes the weapon wheel as its zoom steps.
        case IMPULSE_NEXT_WEAPON:
            if (wqWeaponZoomable* scoped = ZoomStepWeapon(); scoped != nullptr) {
                scoped->IncreaseZoomFov();
            } else {
                NextWeapon();
            }
            break;
        case IMPULSE_PREV_WEAPON:
            if (wqWeaponZoomable* scoped = ZoomStepWeapon(); scoped != nullptr) {
                scoped->DecreaseZoomFov();
            } else {
                PrevWeapon();
            }
            break;
        case IMPULSE_LIGHTER:
            if ((RequirementFlags() & wqInventory::REQUIRES_LIGHTER) != 0 && unlockedWeapons != 0 &&
                !gameLocal.isClient) {
                ToggleLighter();
            }
            break;
        case IMPULSE_CENTER_VIEW:
            centerView.Init(static_cast<float>(gameLocal.time), static_cast<float>(CENTER_VIEW_MS), viewAngles.pitch,
                            0.0f);
            break;
        case IMPULSE_CRAWLER_THROW:
            QuickCrawlerThrow();
            break;
        case IMPULSE_SPIRIT_WALK:
            ToggleSpiritWalk();
            break;
        default:
            break;
    }
}
