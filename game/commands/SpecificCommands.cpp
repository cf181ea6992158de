/*
 * Runs commands for features particular to this game, among them portals, the difficulty manager,
 * possession, the shuttle, gravity and weapon energy. Handlers check their arguments and state and
 * then forward to the object that does the work. Those that need wqPlayer members go through
 * LocalGamePlayer, which yields null for a missing player or one of another type. Several finish
 * silently when the object they need is absent, so a command without output has not necessarily
 * taken effect.
 */
#include "game/commands/SpecificCommands.h"

#include <cstdlib>

#include "baselib/text/CmdArgs.h"
#include "game/EngineAccess.h"
#include "game/GameLocal.h"
#include "game/commands/CommandSupport.h"
#include "game/physics/actor/Physics_WallWalkPlayer.h"
#include "game/specific/monsters/Hawk.h"
#include "game/specific/player/Player.h"
#include "game/specific/weapons/WeaponSoulStripper.h"
#include "ui/UserInterface.h"

namespace {

// Binary 1111: closing sets the four lowest blocking bits, while OpenPortal_f passes 0 to clear
// them.
constexpr int PORTAL_BLOCK_ALL = 15;
constexpr float SHUTTLE_DISTANCE = 30.0f;
constexpr float SHUTTLE_HEIGHT = 150.0f;

// The type test makes the cast valid; callers need only check for null before using wqPlayer
// members.
wqPlayer* LocalGamePlayer() {
    zkPlayer* player = gameLocal.GetLocalPlayer();
    return player != nullptr && player->IsType(wqPlayer::Type) ? static_cast<wqPlayer*>(player) : nullptr;
}

void SetPortalAtPlayer(int blockingBits, const char* message) {
    if (!gameLocal.CheatsOk(true)) {
        return;
    }
    const zkPlayer* player = gameLocal.GetLocalPlayer();
    if (player == nullptr || gameRenderWorld == nullptr) {
        return;
    }
    // Looks for a portal touching the player's bounds, so the player has to stand in it. A result
    // of 0 means there is none, and then nothing is changed or printed.
    const int portal = RenderWorldFindPortal(gameRenderWorld, player->GetPhysics()->GetAbsBounds());
    if (portal != 0) {
        gameLocal.SetPortalState(portal, blockingBits);
        gameLocal.Printf("%s", message);
    }
}

// The next gravity component: "-" alone negates the argument after it.
float ReadSignedArgument(const zkCmdArgs& args, int& index) {
    float sign = 1.0f;
    if (zkStr::Compare(args.Argv(index), "-") == 0) {
        sign = -1.0f;
        index++;
    }
    return sign * static_cast<float>(std::atof(args.Argv(index++)));
}

}  // namespace

void OpenPortal_f(const zkCmdArgs&) { SetPortalAtPlayer(0, "Portal opened\n"); }

void ClosePortal_f(const zkCmdArgs&) { SetPortalAtPlayer(PORTAL_BLOCK_ALL, "Portal closed\n"); }

void PrintDDA_f(const zkCmdArgs&) {
    if (gameLocal.CheatsOk(true) && LocalGamePlayer() != nullptr && gameLocal.difficultyManager != nullptr) {
        gameLocal.difficultyManager->PrintInfo();
    }
}

void SetDDA_f(const zkCmdArgs& args) {
    if (!gameLocal.CheatsOk(true)) {
        return;
    }
    if (args.Argc() < 2) {
        gameLocal.Printf("Usage: setdda <value>\n");
        return;
    }
    const float value = static_cast<float>(std::atof(args.Argv(1)));
    float old = wqDDAManager::DEFAULT_DIFFICULTY;
    if (gameLocal.difficultyManager != nullptr) {
        // Read before SetDifficulty, so that the message can show both values.
        old = gameLocal.difficultyManager->GetDifficulty();
        gameLocal.difficultyManager->SetDifficulty(value);
    }
    gameLocal.Printf("DDA changed from %0.4f to %0.4f\n", old, value);
}

void ExportDDA_f(const zkCmdArgs& args) {
    if (LocalGamePlayer() == nullptr || gameLocal.difficultyManager == nullptr) {
        return;
    }
    gameLocal.difficultyManager->ExportStatistics(args.Argc() >= 2 ? args.Argv(1) : nullptr);
}

void PossessPlayer_f(const zkCmdArgs&) {
    if (gameLocal.CheatsOk(true)) {
        // Developer mode passes the cheat rule for the dead too; a dead body's spirit cannot be forced out.
        if (wqPlayer* player = LocalGamePlayer(); player != nullptr && !player->IsDead()) {
            player->SpawnPossessedVersion();
        }
    }
}

void UnpossessPlayer_f(const zkCmdArgs&) {
    if (gameLocal.CheatsOk(true)) {
        if (wqPlayer* player = LocalGamePlayer(); player != nullptr) {
            player->Unpossess();
        }
    }
}

void ToggleShuttle_f(const zkCmdArgs&) {
    wqPlayer* player = LocalGamePlayer();
    if (gameLocal.GetLocalPlayer() == nullptr || !gameLocal.CheatsOk(true) || player == nullptr) {
        return;
    }
    // This is the toggle: a player already piloting is ejected, and nothing is spawned.
    if (player->IsPiloting()) {
        player->EjectVehicle();
        return;
    }
    // The shuttle appears 30 units ahead and 150 above the player's origin, turned the same way as
    // the player's view.
    const float yaw = player->viewAngles.yaw;
    const zkVec3 origin = player->GetPhysics()->GetOrigin() + YawForward(yaw) * SHUTTLE_DISTANCE +
                          zkVec3(0.0f, 0.0f, SHUTTLE_HEIGHT);
    zkDict args;
    args.Set("angle", FormatTemp("%f", yaw));
    args.Set("nodrop", "1");
    args.Set("origin", origin.ToString());
    zkEntity* shuttle = gameLocal.SpawnObject("vehicle_shuttle", &args);
    if (shuttle != nullptr) {
        // Sets the position again from the vector itself, since the "origin" key passed through
        // text on its way to the spawn.
        shuttle->SetOrigin(origin);
        // It hangs where it appeared until the pilot flies it.
        shuttle->GetPhysics()->PutToRest();
        player->EnterVehicle(shuttle);
    }
}

void ToggleHawkTargets_f(const zkCmdArgs&) {
    const zkList<zkEntity*>& targets = gameLocal.hawkTargets;
    // The first target's state decides for all of them: if it is hidden, all are shown. In every
    // other case, an empty list included, all are hidden.
    if (targets.Num() > 0 && targets[0] != nullptr && targets[0]->IsHidden()) {
        wqHawkTarget::ShowAll();
    } else {
        wqHawkTarget::HideAll();
    }
}

void SetPlayerGravity_f(const zkCmdArgs& args) {
    if (args.Argc() < 2) {
        gameLocal.Printf("Usage: SetPlayerGravity <x_amount> <y_amount> <z_amount>\n");
        return;
    }
    if (gameLocal.GetLocalPlayer() == nullptr || !gameLocal.CheatsOk(true)) {
        return;
    }
    int index = 1;
    zkVec3 gravity;
    // The index is advanced inside ReadSignedArgument and not by this loop, because one component
    // may take up two arguments.
    for (int i = 0; i < 3; i++) {
        gravity[i] = ReadSignedArgument(args, index);
    }
    zkPhysics* physics = gameLocal.GetLocalPlayer()->GetPhysics();
    if (physics == nullptr) {
        return;
    }
    // Only wqPhysics_Player has this switch, hence the type test before the cast. It is turned on
    // before the new gravity is set.
    if (physics->IsType(wqPhysics_Player::Type)) {
        static_cast<wqPhysics_Player*>(physics)->SetReorientEnabled(true);
    }
    physics->SetGravity(gravity);
}

void GiveEnergy_f(const zkCmdArgs& args) {
    if (!gameLocal.CheatsOk(true)) {
        return;
    }
    if (args.Argc() < 2) {
        gameLocal.Printf("Usage: giveEnergy <type> (railgun,sunbeam,freeze,plasma)\n");
        return;
    }
    const zkPlayer* player = gameLocal.GetLocalPlayer();
    // An empty type would leave just the bare "fireinfo_" prefix as the name, so it is rejected.
    if (args.Argv(1)[0] == '\0' || player == nullptr) {
        return;
    }
    zkEntity* weapon = player->GetWeaponEntity();
    // Works only while the soul stripper is the weapon in hand; with another weapon nothing
    // happens. The type "freeze" selects "fireinfo_freeze".
    if (weapon != nullptr && weapon->IsType(wqWeaponSoulStripper::Type)) {
        static_cast<wqWeaponSoulStripper*>(weapon)->SwitchFireInfo(FormatTemp("fireinfo_%s", args.Argv(1)));
    }
}

void HealthPulse_f(const zkCmdArgs&) {
    if (wqPlayer* player = LocalGamePlayer(); player != nullptr && player->hud != nullptr) {
        // Raises the same flag as GiveWhat does when it gives health, but leaves the health value
        // alone.
        player->healthGiven = true;
    }
}

void SpiritPulse_f(const zkCmdArgs&) {
    if (wqPlayer* player = LocalGamePlayer(); player != nullptr && player->hud != nullptr) {
        // The same flag FillAmmo raises, here without any change to the ammo.
        player->spiritPowerGiven = true;
    }
}

void PrintHandInfo_f(const zkCmdArgs&) {
    if (const wqPlayer* player = LocalGamePlayer(); player != nullptr) {
        player->PrintHandInfo();
    }
}

void DialogMode_f(const zkCmdArgs& args) {
    if (args.Argc() < 2) {
        gameLocal.Printf("Usage: dialogmode <1|0>\n");
        return;
    }
    if (wqPlayer* player = LocalGamePlayer(); player != nullptr) {
        // Any number other than 0 starts dialog mode; 0, or text that is not a number, ends it.
        if (std::atoi(args.Argv(1)) != 0) {
            player->StartDialogMode();
        } else {
            player->EndDialogMode();
        }
    }
}

void SpiritWalkMode_f(const zkCmdArgs& args) {
    if (args.Argc() < 2) {
        gameLocal.Printf("Usage: envirosuit <1|0>\n");
        return;
    }
    // Switches only the sound world's mode and does not touch the player. The argument is read as
    // in DialogMode_f, so "1" gives true and "0" gives false.
    gameLocal.SetSoundWorldMode(std::atoi(args.Argv(1)) != 0);
}
