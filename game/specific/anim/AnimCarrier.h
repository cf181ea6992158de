#ifndef GAME_SPECIFIC_ANIMCARRIER_H
#define GAME_SPECIFIC_ANIMCARRIER_H

// An invisible carrier moved by its animation's root motion: each frame it
// takes the anim's root movement over the last 16 ms, turns it into world
// space, scales it per axis and moves by it. It carries one passenger bound
// to it (a projectile that wants to fly an animated path); its collision
// stands in for the passenger's. Losing the passenger, colliding, or never
// getting one within a second removes it.
//
// The per-axis scale is drawn at construction (all ones) and again at spawn
// and after a restore, since it is not part of the saved state.

#include "game/physics/actor/Physics_Delta.h"
#include "game/specific/entity/AnimatedEntity.h"

class wqAnimDriven : public wqAnimatedEntity {
    ZK_CLASS_PROTOTYPE(wqAnimDriven)

public:
    static constexpr int DELTA_WINDOW_MS = 16;
    static constexpr int PASSENGER_WAIT_MS = 1000;

    wqAnimDriven();
    ~wqAnimDriven() override;

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    bool AllowCollision(const traceResult_t& trace) override;
    void Think() override;
    bool Collide(const traceResult_t& trace, const zkVec3& velocity) override;
    void UpdateAnimation() override;

    // Refused, with a warning, while another passenger rides.
    void SetPassenger(zkEntity* ent, bool takePose);
    zkEntity* GetPassenger() const;
    const zkVec3& GetDeltaScale() const { return deltaScale; }
    const wqPhysics_Delta& GetDeltaPhysics() const { return deltaPhysics; }

private:
    void DrawDeltaScale();
    void Event_PlayCycle(int channel, const char* animName);

    wqPhysics_Delta deltaPhysics;
    int passenger = 0;  // entity handle, 0 = none
    int spawnTime = 0;  // game ms
    bool hadPassenger = false;
    zkVec3 deltaScale;  // per world axis
};

#endif
