#ifndef GAME_SPECIFIC_GUIHOUSING_H
#define GAME_SPECIFIC_GUIHOUSING_H

// An animated housing that opens and closes when activated and shows an
// in-world GUI while open. At spawn it creates the GUI entity (hidden, a
// little in front of the housing and bound to it) and optionally a trigger
// volume. Opening plays "open", then grows the GUI from almost nothing to
// full size in half a second while "idleopen" cycles; closing shrinks the
// GUI away in a tenth of a second, hides it and plays "close". The open
// state flips at activation, so activating during an anim reverses at once
// from the current size.

#include "game/world/Target.h"
#include "game/specific/entity/AnimatedEntity.h"

class wqAnimatedGui : public wqAnimatedEntity {
    ZK_CLASS_PROTOTYPE(wqAnimatedGui)

public:
    // The size the GUI entity is hidden at.
    static constexpr float CLOSED_SCALE = 0.01f;

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    void Think() override;

    bool IsOpen() const { return isOpen; }
    // Null once the GUI entity is gone (removed by a script, say): the housing then skips it.
    zkEntity* GetGuiEntity() const;

private:
    bool CanOpenAndClose() const { return openAnim != 0 && closeAnim != 0; }
    void SpawnGuiEntity();
    void SpawnTrigger();
    // Fades the GUI entity's size from where it stands to the value over the time.
    void ScaleGuiTo(float scale, float durationMs);
    void ApplyGuiScale(float scale);
    void ShowGui(bool show);

    void Event_PlayIdle();
    void Event_Activate(zkEntity* activator);

    bool isOpen = false;
    int idleOpenAnim = 0;
    int idleCloseAnim = 0;
    int openAnim = 0;
    int closeAnim = 0;
    zkInterpolate<float> guiScale;
    int guiEntity = 0;  // entity handle, 0 = none
};

#endif
