#ifndef GAME_SPECIFIC_VEHICLES_TRACTORBEAM_H
#define GAME_SPECIFIC_VEHICLES_TRACTORBEAM_H

// A shuttle's tractor beam. It is no entity of its own: the shuttle holds it
// by value and it owns three helper entities for the shuttle's whole life, a
// bind controller that holds the grabbed entity, a trace controller bound at
// the far end of the aiming trace, and the drawn beam. While on it drains the
// shuttle's power every update, grabs the first holdable entity in front of
// the shuttle, and draws the shuttle towards a set distance from what it holds.

#include "baselib/math/Vector.h"
#include "game/gamesys/Class.h"
#include "game/physics/forces/Force_Converge.h"
#include "renderer/material/ContentsFlags.h"

class zkBitMsgDelta;
class zkEntity;
class wqBindController;
class wqBeamSystem;
class wqShuttle;
struct traceResult_t;

class wqTractorBeam : public zkClass {
    ZK_CLASS_PROTOTYPE(wqTractorBeam)

public:
    // A switch from a snapshot is ignored this long after a local one.
    static constexpr int TOGGLE_GUARD_MS = 64;
    static constexpr int CHANNEL_TRACTOR = 24;
    // Solid, body, corpse, rendermodel, forcefield and shootable.
    static constexpr int TRACE_CONTENTS =
        CONTENTS_SOLID | CONTENTS_BODY | CONTENTS_CORPSE | CONTENTS_RENDERMODEL | CONTENTS_FORCEFIELD |
        CONTENTS_SHOOTABLE;

    ~wqTractorBeam() override;

    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    virtual void WriteToSnapshot(zkBitMsgDelta& msg) const;
    virtual void ReadFromSnapshot(zkBitMsgDelta& msg);

    // Spawns the three helper entities from the shuttle's spawn arguments.
    void SpawnComponents(wqShuttle* shuttle);
    void Update();

    bool Exists() const;
    bool IsActive() const { return Exists() && active; }
    bool IsAllowed() const;
    bool IsHolding() const { return IsActive() && GetHeldEntity() != nullptr; }
    zkEntity* GetHeldEntity() const;
    bool CanHold(zkEntity* ent) const;

    // Switches the beam on, or off letting go of what it holds.
    void Activate();
    void Release();
    // Lets go of what is held; the beam stays on.
    void ReleaseTarget();

    // The disconnect zone clears this while the shuttle is inside it.
    void SetAllowed(bool on) { allowed = on; }
    bool GetAllowedFlag() const { return allowed; }
    int GetTractorCost() const { return tractorCost; }
    zkEntity* GetSightedEntity() const;
    wqShuttle* GetOwner() const;
    wqBindController* GetBindController() const;
    zkEntity* GetTraceController() const;
    wqBeamSystem* GetBeam() const;
    const wqForce_Converge& GetFeedbackForce() const { return feedbackForce; }
    int GetHeldBodyId() const { return heldBodyId; }
    int GetNextToggleTime() const { return nextToggleTime; }

private:
    // The entity the aiming trace stops at when the beam may hold it, else null.
    zkEntity* Trace(traceResult_t& trace, bool aimAtHeld);
    void AttachTarget(zkEntity* ent, const traceResult_t& trace);
    void Aim();
    void PullTowardsHeld();
    void TurnHeldPlayerView(zkEntity* held);
    // What Release does to a held monster in single player.
    void ReleaseMonster(zkEntity* held);
    // Multiplayer: a held player remembers the pilot as its attacker; a spirit proxy is told it was hit.
    void CreditPilot(zkEntity* ent);

    int owner = 0;            // entity handles
    int beam = 0;
    int sightedEntity = 0;
    int bindController = 0;
    int traceController = 0;
    wqForce_Converge feedbackForce;
    int tractorCost = 0;
    bool allowed = true;
    bool active = false;
    zkVec3 traceStartOffset = vec3Zero;
    zkVec3 traceEndOffset = vec3Zero;
    zkVec3 equilibriumOffset = vec3Zero;
    zkVec3 heldPointOffset = vec3Zero;
    int heldBodyId = 0;
    int nextToggleTime = 0;   // not saved
};

#endif
