#ifndef GAME_SPECIFIC_SLOTMACHINE_H
#define GAME_SPECIFIC_SLOTMACHINE_H

// A console that plays a three-reel slot machine for credits. A spin sets
// the reels (`wqSlotReels`) turning; each frame they slow down until the
// last one stops and the pay line is paid. The GUI draws the reels from the
// positions and symbol materials the console writes into its state.

#include "baselib/text/Str.h"
#include "game/specific/consoles/Console.h"
#include "game/specific/minigames/SlotReels.h"

class wqSlots : public wqConsole {
    ZK_CLASS_PROTOTYPE(wqSlots)

public:
    void Spawn();
    void Save(zkSaveGame* savefile) const;
    // Refuses a saved machine whose values are out of their ranges.
    void Restore(zkRestoreGame* savefile);

    void Think() override;
    bool HandleSingleGuiCommand(zkEntity* entityGui, zkLexer* src) override;

    const wqSlotReels& Reels() const { return reels; }

private:
    // The script event starts a spin as the GUI's "spin" does: the reels
    // turn and "snd_spin" plays.
    void Event_Spin();

    void StartSpin();
    void ResetFromKeys();
    void UpdateView();
    const char* MaterialAt(int reel, float position) const;

    wqSlotReels reels;
    zkStr materials[wqSlotReels::SYMBOL_COUNT];
};

#endif
