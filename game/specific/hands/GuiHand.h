#ifndef GAME_SPECIFIC_HANDS_GUIHAND_H
#define GAME_SPECIFIC_HANDS_GUIHAND_H

// The hand that comes up while the player uses an in-world GUI; it plays a
// press animation each time the player presses the GUI.

#include "game/specific/hands/Hand.h"

class wqGuiHand : public wqHand {
    ZK_CLASS_PROTOTYPE(wqGuiHand)

public:
    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    void WriteToSnapshot(zkBitMsgDelta& msg) const override;
    void ReadFromSnapshot(zkBitMsgDelta& msg) override;
    void PlayActionAnim() override;
    // Keeps the pointer: the text must outlive the next PlayActionAnim.
    void SetActionAnim(const char* animName) override { actionAnim = animName; }
    bool IsUsableBy(const wqPlayer* player) const override;

    int GetGuiValue() const { return guiValue; }
    void SetGuiValue(int value) { guiValue = value; }

private:
    int guiValue = 0;
    const char* actionAnim = nullptr;
};

#endif
