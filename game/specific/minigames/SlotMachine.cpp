/*
 * Joins the slot rules held in `reels` to an entity, its sounds and its GUI. A spin, asked for by
 * script event or GUI command, switches on device thinking; Think then advances the reels one
 * frame at a time, plays the sounds that frame calls for and switches the thinking off once the
 * spin is paid. UpdateView copies the state into the GUI after a command, a spin event or a
 * turning frame, and also clears the spin and bet flags when the credits are gone.
 */
#include "game/specific/minigames/SlotMachine.h"

#include <cstdio>

#include "baselib/parse/Lexer.h"
#include "game/GameLocal.h"
#include "game/gamesys/SaveGame.h"
#include "game/specific/minigames/CasinoConsole.h"
#include "game/specific/entity/GameEvents.h"
#include "ui/UserInterface.h"

ZK_CLASS_DECLARATION(wqConsole, wqSlots)
    ZK_EVENT(EV_WqSpin, wqSlots::Event_Spin)
ZK_END_CLASS

namespace {
constexpr bool BROADCAST_SOUNDS = false;
// Indexed by symbol number, in the same order as the pay-table bits: entry 0 is the cherry,
// entries 6 to 8 are the bars.
constexpr const char* MATERIAL_KEYS[wqSlotReels::SYMBOL_COUNT] = {
    "mtr_cherry", "mtr_orange", "mtr_lemon", "mtr_apple", "mtr_grape", "mtr_melon", "mtr_bar", "mtr_barbar",
    "mtr_barbarbar"};
}  // namespace

// Materials and strips must be ready before ResetFromKeys, because it ends in UpdateView, which
// looks up both. Reset and restart do not shuffle again, so the order of stops made here stays.
void wqSlots::Spawn() {
    for (int symbol = 0; symbol < wqSlotReels::SYMBOL_COUNT; symbol++) {
        materials[symbol] = spawnArgs.GetString(MATERIAL_KEYS[symbol], "");
    }
    reels.ShuffleReels();
    ResetFromKeys();
}

void wqSlots::ResetFromKeys() {
    reels.Reset(spawnArgs.GetInt("credits", "0"), spawnArgs.GetInt("victory", "0"));
    UpdateView();
}

void wqSlots::Save(zkSaveGame* savefile) const {
    reels.SaveMoney(savefile);
    for (const zkStr& material : materials) {
        savefile->WriteString(material.c_str());
    }
    reels.SaveReels(savefile);
}

// Must read in the order Save writes: money, materials, reels. Moving a block in one method alone
// would shift the reads after it.
void wqSlots::Restore(zkRestoreGame* savefile) {
    reels.RestoreMoney(savefile);
    for (zkStr& material : materials) {
        savefile->ReadString(material);
    }
    reels.RestoreReels(savefile);
}

void wqSlots::StartSpin() {
    BecomeActive(THINK_DEVICE);
    wqCasinoConsole::PlaySound(*this, "snd_spin", BROADCAST_SOUNDS);
    reels.Spin();
}

void wqSlots::Event_Spin() {
    StartSpin();
    UpdateView();
}

bool wqSlots::HandleSingleGuiCommand(zkEntity* entityGui, zkLexer* src) {
    (void)entityGui;
    zkToken token;
    if (!src->ReadToken(&token) || token.text == ";") {
        return false;
    }
    const char* word = token.text.c_str();
    if (zkStr::CompareNoCase(word, "spin") == 0) {
        StartSpin();
    } else if (zkStr::CompareNoCase(word, "incbet") == 0 || zkStr::CompareNoCase(word, "decbet") == 0) {
        const bool raise = zkStr::CompareNoCase(word, "incbet") == 0;
        const int increment = wqCasinoConsole::BetIncrement(*this);
        const bool allowed = raise ? reels.canIncBet : reels.canDecBet;
        // A flag that is off keeps the bet call from running at all, and the sound plays only if
        // the bet really moved.
        if (allowed && (raise ? reels.IncBet(increment) : reels.DecBet(increment))) {
            wqCasinoConsole::PlaySound(*this, "snd_betchange", BROADCAST_SOUNDS);
        }
    } else if (zkStr::CompareNoCase(word, "reset") == 0) {
        ResetFromKeys();
    } else if (zkStr::CompareNoCase(word, "restart") == 0) {
        // Unlike a reset, this keeps the goal, the reel positions and the last result.
        reels.Restart(spawnArgs.GetInt("credits", "0"));
    } else {
        src->UnreadToken(&token);
        return false;
    }
    UpdateView();
    return true;
}

void wqSlots::Think() {
    wqConsole::Think();
    // A reset ends a spin without clearing THINK_DEVICE, so the think flag alone does not prove
    // that the reels are turning.
    if (!(thinkFlags & THINK_DEVICE) || !reels.spinning) {
        return;
    }
    const wqSlotReels::frame_t frame = reels.Turn();
    for (int i = 0; i < frame.reelsStopped; i++) {
        wqCasinoConsole::PlaySound(*this, "snd_stop", BROADCAST_SOUNDS);
    }
    if (frame.settled) {
        wqCasinoConsole::PlayResult(*this, frame.paid, BROADCAST_SOUNDS);
        BecomeInactive(THINK_DEVICE);
    }
    UpdateView();
}

const char* wqSlots::MaterialAt(int reel, float position) const {
    const int symbol = reels.reels[reel][wqSlotReels::StopAt(position)];
    return materials[symbol].c_str();
}

void wqSlots::UpdateView() {
    zkUserInterface* gui = renderEntity.gui[0];
    if (gui == nullptr) {
        return;
    }
    // Settling a spin switches the flags on again whatever the credits, so they are cleared here
    // before being written to the GUI.
    const bool gameOver = reels.credits <= 0;
    if (gameOver) {
        reels.canDecBet = reels.canSpin = reels.canIncBet = false;
    }
    gui->SetStateBool("bgameover", gameOver);
    gui->SetStateBool("bcanincbet", reels.canIncBet);
    gui->SetStateBool("bcandecbet", reels.canDecBet);
    gui->SetStateBool("bcanspin", reels.canSpin);
    gui->SetStateInt("currentbet", reels.bet);
    gui->SetStateInt("credits", reels.credits);
    gui->SetStateInt("result", reels.result);
    gui->SetStateInt("creditswon", reels.creditsWon);
    char name[48];
    for (int reel = 0; reel < wqSlotReels::REEL_COUNT; reel++) {
        const float position = reels.positions[reel];
        std::snprintf(name, sizeof(name), "reel%dpos", reel + 1);
        gui->SetStateInt(name, static_cast<int>(position));
        std::snprintf(name, sizeof(name), "reel%drate", reel + 1);
        gui->SetStateInt(name, static_cast<int>(reels.rates[reel]));
        for (int row = 0; row < 3; row++) {
            std::snprintf(name, sizeof(name), "r%ds%d_texture", reel + 1, row + 1);
            // Rows 0, 1 and 2 show the stop before, at and after the position; the middle one is
            // the pay line. At position 0 the top row asks for -100, which StopAt wraps to stop 9.
            gui->SetStateString(name, MaterialAt(reel, position + (row - 1) * wqSlotReels::STOP_SPAN));
        }
    }
    wqCasinoConsole::FinishView(*this, *gui);
}
