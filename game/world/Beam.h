#ifndef GAME_BEAM_H
#define GAME_BEAM_H

// A pair of beam ends drawn with the engine's beam model (the first draws to
// the second and follows both as they move), a liquid that exists as a type
// only, and radio chatter that plays a message on the player and tells the
// player's HUD when it is up and down.

#include "baselib/math/Vector.h"
#include "game/entity/Entity.h"

extern const zkEventDef EV_ResetRadioHud;

class zkBeam : public zkEntity {
    ZK_CLASS_PROTOTYPE(zkBeam)

public:
    // Shader parameters of the far end (three) and of the width.
    static constexpr int SHADERPARM_BEAM_END_X = 8;
    static constexpr int SHADERPARM_BEAM_WIDTH = 11;

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);
    void Think() override;
    void Show() override;
    void WriteToSnapshot(zkBitMsgDelta& msg) const override;
    void ReadFromSnapshot(zkBitMsgDelta& msg) override;

    // Moves the far end to the position, refreshing the visuals only on a change.
    void SetBeamTarget(const zkVec3& position);
    zkVec3 GetBeamEnd() const;
    zkBeam* GetTarget() const;
    zkBeam* GetMaster() const;

private:
    void Event_MatchTarget();
    void Event_Activate(zkEntity* activator);

    int target = 0;  // entity handles, 0 for none
    int master = 0;
};

class zkLiquid : public zkEntity {
    ZK_CLASS_PROTOTYPE(zkLiquid)

private:
    void Event_Touch(zkEntity* other, traceResult_t* trace);
};

class zkFuncRadioChatter : public zkEntity {
    ZK_CLASS_PROTOTYPE(zkFuncRadioChatter)

public:
    static constexpr int SOUND_CHANNEL_RADIO = 11;
    static constexpr int RESET_MARGIN_MS = 150;

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    float GetTime() const { return time; }

private:
    void Event_Activate(zkEntity* activator);
    void Event_ResetRadioHud(zkEntity* activator);

    float time = 0.0f;
};

#endif
