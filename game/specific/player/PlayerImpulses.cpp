// The game's impulses on top of the base player's: weapon cycling, the
// lighter, the centre view, the crawler throw and the spirit-walk key.

#include "game/GameLocal.h"
#include "game/specific/player/Player.h"
#include "game/standins/WorldObjects.h"

namespace {
constexpr int IMPULSE_NEXT_WEAPON = 14;
constexpr int IMPULSE_PREV_WEAPON = 15;
constexpr int IMPULSE_LIGHTER = 16;
constexpr int IMPULSE_CENTER_VIEW = 18;
constexpr int IMPULSE_CRAWLER_THROW = 25;
constexpr int IMPULSE_SPIRIT_WALK = 54;
constexpr int CENTER_VIEW_MS = 200;
}  // namespace

void wqPlayer::PerformImpulse(int impulse) {
    if (InVehicle()) {
        wqVehicle* piloted = vehicleInterfaceLocal.GetVehicle();
        if (piloted != nullptr && piloted->PerformImpulse(impulse)) {
            return;
        }
    }
    zkPlayer::PerformImpulse(impulse);
    switch (impulse) {
        case IMPULSE_NEXT_WEAPON:
            NextWeapon();
            break;
        case IMPULSE_PREV_WEAPON:
            PrevWeapon();
            break;
        case IMPULSE_LIGHTER:
            if ((RequirementFlags() & ABILITY_LIGHTER) != 0 && unlockedWeapons != 0 && !gameLocal.isClient) {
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
            // Spirit walk and the death walk's early exit are not built.
            break;
        default:
            break;
    }
}
