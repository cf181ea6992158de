// The auxiliary display panel: a status page (health, spirit, compass) and
// an ammunition page, flipped by the panel's buttons and redrawn at most
// every 50 ms of game time.

#include <algorithm>

#include "baselib/text/LangDict.h"
#include "framework/Common.h"
#include "game/GameLocal.h"
#include "game/specific/player/Player.h"
#include "game/specific/weapons/Weapon.h"
#include "sys/Sys.h"

namespace {
constexpr int REDRAW_INTERVAL_MS = 50;
constexpr int MAX_SHOWN_COUNT = 999;
constexpr const char* LABEL_PRIMARY_AMMO = "#str_41150";
constexpr const char* LABEL_SECONDARY_AMMO = "#str_41151";
constexpr const char* TEXT_NO_COUNT = "#str_41152";
constexpr const char* LABEL_HEALTH = "#str_41153";
constexpr const char* LABEL_SPIRIT = "#str_41154";
// Panel images: the frame, the compass needle and the gravity marker.
constexpr int IMAGE_FRAME = 0;
constexpr int IMAGE_COMPASS = 1;
constexpr int IMAGE_GRAVITY = 2;
constexpr int COMPASS_POSITION = 21;
constexpr int COMPASS_SIZE = 13;
// The up row's pitch is -90 degrees when gravity points straight down.
constexpr float GRAVITY_MARKER_OFFSET = 90.0f;

const char* Text(const char* key) { return common->GetLanguageDict().GetString(key); }

zkStr LabelWithCount(const char* label, int count) {
    return FormatTemp("%s%i", Text(label), std::clamp(count, 0, MAX_SHOWN_COUNT));
}

zkStr LabelWithoutCount(const char* label) { return FormatTemp("%s%s", Text(label), Text(TEXT_NO_COUNT)); }

// Draws a panel image at (x, y), turned by the angle in degrees when asked.
void DrawImage(int image, int x, int y, int size, int scale, int angle, bool turned) {
    const float values[] = {static_cast<float>(size), static_cast<float>(scale), static_cast<float>(angle),
                            turned ? 1.0f : 0.0f};
    sys->DrawAuxDisplayImage(image, x, y, values);
}


// The two ammunition lines: a count where the held weapon has one, the
// alternate only when it draws on an ammunition of its own.
void DrawAmmoPage(const zkPlayer* player) {
    zkStr primary = LabelWithoutCount(LABEL_PRIMARY_AMMO);
    zkStr secondary = LabelWithoutCount(LABEL_SECONDARY_AMMO);
    if (const wqWeapon* weapon = player->GetWeapon()) {
        if (weapon->AmmoAvailable() >= 0) {
            primary = LabelWithCount(LABEL_PRIMARY_AMMO, weapon->AmmoAvailable());
        }
        if (weapon->GetAmmoType() != weapon->GetAltAmmoType() && weapon->AltAmmoAvailable() >= 0) {
            secondary = LabelWithCount(LABEL_SECONDARY_AMMO, weapon->AltAmmoAvailable());
        }
    }
    const bool highlighted = true;
    sys->DrawAuxDisplayText(primary.c_str(), 46, 6, &highlighted);
    sys->DrawAuxDisplayText(secondary.c_str(), 46, 22, &highlighted);
}

// Health, spirit and the marker of the player's gravity: how far "up" is
// tipped from the world's.
void DrawStatusPage(const zkPlayer* player, const wqPlayer* specific) {
    const bool highlighted = true;
    sys->DrawAuxDisplayText(LabelWithCount(LABEL_HEALTH, player->health).c_str(), 70, 6, &highlighted);
    const int spirit = specific != nullptr ? specific->GetSpiritPower() : 0;
    sys->DrawAuxDisplayText(LabelWithCount(LABEL_SPIRIT, spirit).c_str(), 70, 22, &highlighted);
    float tilt = 0.0f;
    if (specific != nullptr && !specific->IsPiloting()) {
        tilt = specific->GetOrientation()[2].ToAngles().pitch + GRAVITY_MARKER_OFFSET;
        if (tilt > -1.0f && tilt < 1.0f) {
            tilt = 0.0f;
        }
    }
    DrawImage(IMAGE_GRAVITY, 42, 0, 0, 0, static_cast<int>(tilt), true);
}
}  // namespace

void wqGameLocal::UpdateAuxDisplay() {
    const zkPlayer* player = GetLocalPlayer();
    if (player == nullptr) {
        return;
    }
    int buttons = 0;
    sys->ReadAuxDisplayButtons(&buttons);
    if (buttons != auxDisplayButtons && buttons != 0) {
        auxDisplayAmmoPage = !auxDisplayAmmoPage;
    }
    auxDisplayButtons = buttons;
    if (auxDisplayNextTime >= time) {
        return;
    }
    auxDisplayNextTime = time + REDRAW_INTERVAL_MS;
    sys->ClearAuxDisplay();
    const wqPlayer* specific = player->IsType(wqPlayer::Type) ? static_cast<const wqPlayer*>(player) : nullptr;
    if (auxDisplayAmmoPage) {
        DrawAmmoPage(player);
    } else {
        DrawStatusPage(player, specific);
    }
    DrawImage(IMAGE_FRAME, 0, 0, 0, 0, 0, false);
    // The compass needle turns against the view's heading.
    const int heading = specific != nullptr ? static_cast<int>(-specific->GetViewAngles().yaw) : 0;
    DrawImage(IMAGE_COMPASS, COMPASS_POSITION, COMPASS_POSITION, COMPASS_SIZE, 1, heading, true);
    sys->PresentAuxDisplay(0);
}
