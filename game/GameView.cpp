// Cinematic camera, fields of view and the hooks the session calls for
// drawing, the escape key and the menus; the sound world's spirit and
// dialog modes.

#include <cmath>

#include "framework/CVarSystem.h"
#include "framework/CmdSystem.h"
#include "framework/Common.h"
#include "game/cameras/Camera.h"
#include "game/EngineAccess.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/ai/AI.h"
#include "game/multiplayer/MultiplayerGuis.h"
#include "game/projectiles/Projectile.h"
#include "game/specific/player/Player.h"
#include "sound/SoundWorld.h"
#include "sys/Sys.h"

namespace {
// Near clip distances for r_znear: the smaller one holds while a camera has the view, and
// SetCamera(nullptr) and DisconnectFromCamera put the larger one back.
constexpr float ZNEAR_CINEMATIC = 1.0f;
constexpr float ZNEAR_NORMAL = 3.0f;
// The screen the base field of view refers to.
constexpr double REFERENCE_WIDTH = 640.0;
constexpr double REFERENCE_HEIGHT = 480.0;
// FovDegrees uses just the ratio of two sides, so 4 by 3 serves as well as a size in pixels.
constexpr double FALLBACK_WIDTH = 4.0;
constexpr double FALLBACK_HEIGHT = 3.0;
// The single-precision value of pi, as the field-of-view formulas use it.
constexpr float FOV_PI = 3.1415927f;
// Minus 8 dB brings a sound to about 40 percent of its amplitude (10^(-8/20) = 0.398); 0 dB in
// SetSoundWorldMode restores it.
constexpr float SPIRIT_FADE_DB = -8.0f;
constexpr float SPIRIT_FADE_IN_SECONDS = 1.0f;
constexpr float SPIRIT_FADE_OUT_SECONDS = 0.5f;

// Handles a camera whose map ends the game when the cinematic is skipped.
void DisconnectFromCamera(zkEntity* cam) {
    // With the key cleared, a later SetCamera or SkipCinematic on this camera no longer takes the
    // disconnect path, so the command is not queued twice.
    cam->spawnArgs.Set("disconnect", "0");
    cvarSystem->SetFloat("r_znear", ZNEAR_NORMAL, 0);
    cmdSystem->BufferCommandText(CMD_EXEC_APPEND, "disconnect\n");
}

// A missing key reads as "0" and so as off; a non-zero integer turns the flag on.
bool SpawnFlag(const zkEntity* ent, const char* key) { return ent->spawnArgs.GetInt(key, "0") != 0; }

// A camera ends its turn itself (its waiting script and its targets hear of
// it); any other entity set as the camera is simply released.
void StopCamera(zkEntity* cam) {
    if (cam->IsType(zkCamera::Type)) {
        static_cast<zkCamera*>(cam)->Stop();
    } else {
        gameLocal.SetCamera(nullptr);
    }
}

// The angle seen over the side "across" when baseFov is the angle over the side "along". Dividing
// by 360 gives half the angle as a share of pi. FovDegrees(480, 640, 90): tan 45 degrees is 1,
// atan2(480, 640) is 36.87 degrees, so the result is 73.74.
double FovDegrees(double across, double along, double baseFov) {
    return std::atan2(across, along / std::tan(baseFov / 360.0 * FOV_PI)) * 360.0 / FOV_PI;
}
}  // namespace

// Hunting monsters, projectiles in flight and whatever the map marks go, so
// that nothing attacks the player while the camera has the view.
void zkGameLocal::RemoveEntitiesForCinematic() {
    for (zkEntity* ent = spawnedList.Next(); ent != nullptr; ent = ent->spawnedNode.Next()) {
        // This test comes first, so an entity marked cinematic or lying dormant stays even if the
        // map also gives it "cinematic_remove".
        if (ent->cinematic || ent->entityFlags.isDormant) {
            continue;
        }
        const bool hunting =
            ent->IsType(zkAI::Type) && static_cast<zkAI*>(ent)->GetEnemy() != nullptr && ent->IsActive();
        if (!hunting && !ent->IsType(zkProjectile::Type) && !SpawnFlag(ent, "cinematic_remove")) {
            continue;
        }
        DPrintf("removing '%s' for cinematic\n", ent->GetName());
        // The removal is posted as an event instead of being done here, so the loop can still step
        // on from this entity through its spawnedNode.
        ent->PostEventMS(&EV_ImmediateRemove, 0);
    }
}

// Gives the view to cam, or back to the player when cam is null. Without a living local player the
// call changes nothing, and that includes a release: activeCamera then stays set.
void zkGameLocal::SetCamera(zkEntity* cam) {
    const zkPlayer* player = GetLocalPlayer();
    if (player == nullptr || player->health <= 0 || player->ScriptFlag(zkPlayer::AI_DEAD) != 0.0f) {
        return;
    }
    activeCamera = cam;
    if (cam != nullptr) {
        cinematicActive = true;
        // The skip already under way has reached a camera that ends the game. The return comes
        // before r_znear is lowered and before the players enter the cinematic.
        if (cinematicSkipRequested && SpawnFlag(cam, "disconnect")) {
            DisconnectFromCamera(cam);
            cinematicSkipRequested = false;
            return;
        }
        // A release sets cinematicEndTime to time + USERCMD_MSEC. A camera set no later than that
        // counts as the same cinematic going on, so the wait before a skip is allowed does not
        // start again.
        if (time > cinematicEndTime) {
            cinematicSkipAllowedTime = time + CINEMATIC_SKIP_DELAY;
        }
        cvarSystem->SetFloat("r_znear", ZNEAR_CINEMATIC, 0);
        for (int i = 0; i < MAX_CLIENTS; i++) {
            if (entities[i] != nullptr && entities[i]->IsType(zkPlayer::Type)) {
                static_cast<zkPlayer*>(entities[i])->EnterCinematic();
            }
        }
        if (!SpawnFlag(cam, "ignore_enemies")) {
            RemoveEntitiesForCinematic();
        }
        return;
    }
    cinematicEndTime = time + USERCMD_MSEC;
    cinematicActive = false;
    cvarSystem->SetFloat("r_znear", ZNEAR_NORMAL, 0);
    for (int i = 0; i < MAX_CLIENTS; i++) {
        if (entities[i] != nullptr && entities[i]->IsType(zkPlayer::Type)) {
            static_cast<zkPlayer*>(entities[i])->ExitCinematic();
        }
    }
}

// Returns true when the cinematic is to be run through muted, and false when the camera was ended
// at once or the game is being left. "disconnect" is tested before "instantSkip" and wins if a
// camera has both.
bool zkGameLocal::SkipCinematic() {
    if (activeCamera != nullptr) {
        if (SpawnFlag(activeCamera, "disconnect")) {
            DisconnectFromCamera(activeCamera);
            cinematicSkipRequested = false;
            return false;
        }
        if (SpawnFlag(activeCamera, "instantSkip")) {
            StopCamera(activeCamera);
            return false;
        }
    }
    SetSoundMuted(true);
    // The time limit is set by the first request alone; asking again during the skip does not push
    // it back.
    if (!cinematicSkipRequested) {
        cinematicSkipRequested = true;
        cinematicSkipLimitTime = time + SecondsToMs(g_cinematicMaxSkipTime.GetFloat());
    }
    return true;
}

void zkGameLocal::CalcFov(float baseFov, float& fovX, float& fovY) const {
    fovY = static_cast<float>(FovDegrees(REFERENCE_HEIGHT, REFERENCE_WIDTH, baseFov));
    if (fovY <= 0.0f) {
        Printf("%s\n", sys->GetFpuStateText());
        Error("zkGameLocal::CalcFov: bad result");
    }
    int screenWidth = 0;
    int screenHeight = 0;
    GetScreenSize(screenWidth, screenHeight);
    double width = screenWidth;
    double height = screenHeight;
    if (width <= 0.0 || height <= 0.0) {
        width = FALLBACK_WIDTH;
        height = FALLBACK_HEIGHT;
    }
    fovX = static_cast<float>(FovDegrees(width, height, fovY));
    // A screen narrower than 4:3 would show less than baseFov across, so the width is held and the
    // height grows. On 1280 by 1024, fovX comes out as 86.3, is set back to 90, and fovY becomes
    // 77.3.
    if (baseFov > fovX) {
        fovX = baseFov;
        fovY = static_cast<float>(FovDegrees(height, width, baseFov));
    }
    if (fovY <= 0.0f || fovX <= 0.0f) {
        Printf("%s\n", sys->GetFpuStateText());
        Error("zkGameLocal::CalcFov: bad result");
    }
}

bool wqGameLocal::Draw(int clientNum) {
    // Client -1 stands for no view: the listener goes to the world's origin and nothing is drawn.
    if (clientNum == -1) {
        if (gameSoundWorld != nullptr) {
            gameSoundWorld->PlaceListenerCompat(vec3Zero, mat3Identity, -1);
        }
        return false;
    }
    if (isMultiplayer) {
        return multiplayerGuis.Draw(clientNum);
    }
    if (clientNum < 0 || clientNum >= MAX_CLIENTS || entities[clientNum] == nullptr ||
        !entities[clientNum]->IsType(zkPlayer::Type)) {
        return false;
    }
    // A pilot sees its vehicle's HUD over the view; in a vehicle without one it keeps its own,
    // so that health and power stay in sight.
    auto* player = static_cast<zkPlayer*>(entities[clientNum]);
    zkUserInterface* overlay =
        player->IsType(wqPlayer::Type) ? static_cast<const wqPlayer*>(player)->ShownHud() : player->hud;
    player->GetPlayerView().RenderPlayerView(overlay);
    return true;
}

// Writes *gui in multiplayer alone, together with ESCAPE_SHOW_GUI; with the other two results the
// caller's pointer keeps its old value.
int zkGameLocal::HandleEscape(zkUserInterface** gui) {
    constexpr int ESCAPE_HANDLED = 0;
    constexpr int ESCAPE_MAIN_MENU = 1;
    constexpr int ESCAPE_SHOW_GUI = 2;
    if (isMultiplayer) {
        *gui = StartMenu();
        return ESCAPE_SHOW_GUI;
    }
    zkPlayer* player = GetLocalPlayer();
    if (player != nullptr && player->HandleEscape()) {
        return ESCAPE_HANDLED;
    }
    return ESCAPE_MAIN_MENU;
}

zkUserInterface* zkGameLocal::StartMenu() { return isMultiplayer ? multiplayerGuis.StartMenu() : nullptr; }

const char* zkGameLocal::HandleGuiCommands(const char* menuCommand) {
    return isMultiplayer ? multiplayerGuis.HandleGuiCommands(menuCommand) : nullptr;
}

bool wqGameLocal::IsLocalPlayerPossessed() {
    const zkPlayer* player = GetLocalPlayer();
    return player != nullptr && player->IsType(wqPlayer::Type) && static_cast<const wqPlayer*>(player)->IsPossessed();
}

void zkGameLocal::SetSoundWorldMode(bool spiritMode) {
    if (gameSoundWorld == nullptr) {
        return;
    }
    if (spiritMode) {
        gameSoundWorld->FadeSoundClasses(0, SPIRIT_FADE_DB, SPIRIT_FADE_IN_SECONDS);
    } else {
        gameSoundWorld->FadeSoundClasses(0, 0.0f, SPIRIT_FADE_OUT_SECONDS);
    }
    gameSoundWorld->SetSpiritWalkMode(spiritMode);
}

void zkGameLocal::SetSoundWorldFlag(bool dialog) {
    if (gameSoundWorld != nullptr) {
        gameSoundWorld->SetDialogMode(dialog);
    }
}
