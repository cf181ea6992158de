#ifndef GAME_SPECIFIC_HANDS_CONTROLHAND_H
#define GAME_SPECIFIC_HANDS_CONTROLHAND_H

// A hand holding a control stick, for example while the player pilots a
// vehicle. The stick shows one of nine positions (bottom, centre or top, each
// backward, centre or forward) following the player's movement input, with
// the side input blending the position animation's synced sub-animations.

#include "game/specific/hands/Hand.h"

class wqControlHand : public wqHand {
    ZK_CLASS_PROTOTYPE(wqControlHand)

public:
    static constexpr int POSITION_COUNT = 9;
    // Shader parameters: the direction of the last raise or put-away (its time offset is
    // in the time-offset parameter).
    static constexpr int PARM_DIRECTION = 5;

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    void ClientPredictionThink() override;
    void WriteToSnapshot(zkBitMsgDelta& msg) const override;
    void ReadFromSnapshot(zkBitMsgDelta& msg) override;
    void Raise() override;
    void PutAway() override;
    void Ready() override;

    // Takes the signs of the forward, right and up movement as x, y and z.
    void UpdateControls(const zkVec3& direction);
    // The direction code: x below/above 0 adds 1/2, y adds 4/8, z adds 16/32.
    static int DirectionCode(const zkVec3& direction);
    // The position animation's index: row from z (bottom, centre, top), column from x (backward, centre, forward).
    static int PositionIndex(const zkVec3& direction);

    bool IsControlActive() const { return controlActive; }
    int GetLastControl() const { return lastControl; }
    int PositionAnim(int index) const { return positionAnims[index]; }

private:
    int positionAnims[POSITION_COUNT] = {};
    bool controlActive = false;
    int lastControl = 0;
};

#endif
