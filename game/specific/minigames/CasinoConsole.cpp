/*
 * Passes bet steps, sounds, goal events and card texts between the casino tables and a console's
 * GUI and targets.
 */
#include "game/specific/minigames/CasinoConsole.h"

#include "game/entity/Entity.h"
#include "game/GameLocal.h"
#include "game/player/Player.h"
#include "ui/UserInterface.h"

namespace wqCasinoConsole {

int BetIncrement(const zkEntity& console) {
    const zkUserInterface* gui = console.renderEntity.gui[0];
    return gui != nullptr ? gui->GetStateInt("increment", "0") : 1;
}

void PlaySound(zkEntity& console, const char* key, bool broadcast) {
    console.StartSound(key, SOUND_CHANNEL_ANY, 0, broadcast, nullptr);
}

void PlayResult(zkEntity& console, const wqCasinoResult& result, bool broadcast) {
    if (result.sound != nullptr) {
        PlaySound(console, result.sound, broadcast);
    }
    if (result.reachedVictory) {
        console.ActivateTargets(gameLocal.GetLocalPlayer());
    }
}

// The ten returns a literal and leaves the buffer alone; any other letter returns the caller's
// buffer, which must outlive the use of the text.
const char* CardText(char letter, char (&buffer)[2]) {
    if (letter == 'T') {
        return "10";
    }
    buffer[0] = letter;
    buffer[1] = '\0';
    return buffer;
}

void FinishView(zkEntity& console, zkUserInterface& gui) {
    gui.StateChanged(gameLocal.time, true);
    console.HandleGuiNamedEvent("Update");
}

}  // namespace wqCasinoConsole
