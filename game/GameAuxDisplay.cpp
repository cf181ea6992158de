// The auxiliary display panel: a status page (health, spirit, compass) and
// an ammunition page, flipped by the panel's buttons and redrawn at most
// every 50 ms of game time.

#include <algorithm>

#include "baselib/text/LangDict.h"
#include "framework/Common.h"
#include "game/GameLocal.h"
#include "game/specific/player/Player.h"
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

    const bool highlighted = true;
    if (auxDisplayAmmoPage) {
        // No weapons exist yet, so neither line has a count.
        sys->DrawAuxDisplayText(LabelWithoutCount(LABEL_PRIMARY_AMMO).c_str(), 46, 6, &highlighted);
        sys->DrawAuxDisplayText(LabelWithoutCount(LABEL_SECONDARY_AMMO).c_str(), 46, 22, &highlighted);
    } else {
        sys->DrawAuxDisplayText(LabelWithCount(LABEL_HEALTH, player->health).c_str(), 70, 6, &highlighted);
        sys->DrawAuxDisplayText(LabelWithCount(LABEL_SPIRIT, 0).c_str(), 70, 22, &highlighted);
        // Gravity points straight down for the player so far: the marker stays unturned.
        DrawImage(IMAGE_GRAVITY, 42, 0, 0, 0, 0, true);
    }
    DrawImage(IMAGE_FRAME, 0, 0, 0, 0, 0, false);
    DrawImage(IMAGE_COMPASS, COMPASS_POSITION, COMPASS_POSITION, COMPASS_SIZE, 1, 0, true);
    sys->PresentAuxDisplay(0);
}
