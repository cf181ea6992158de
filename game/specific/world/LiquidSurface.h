#ifndef GAME_SPECIFIC_LIQUIDSURFACE_H
#define GAME_SPECIFIC_LIQUIDSURFACE_H

// A visible liquid surface (a pool, a vat) whose render model is the
// engine's simulated height grid. Things moving through it, damage striking
// it and scripts disturb the grid; the liquid itself never takes damage. A
// hit without an inflictor has no position of its own, so it disturbs the
// surface at the liquid's origin.

#include "game/specific/entity/RenderEntity.h"

struct traceResult_t;

class wqLiquid : public wqRenderEntity {
    ZK_CLASS_PROTOTYPE(wqLiquid)

public:
    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    void Damage(zkEntity* inflictor, zkEntity* attacker, const zkVec3& dir, const char* damageDefName,
                float damageScale, int location) override;

    // Displaces the grid under the bounds placed at the world point.
    void Disturb(const zkVec3& point, const zkBounds& bounds, float displacement);

    float GetFactorMovement() const { return factorMovement; }

private:
    void ResetSurface();
    void Event_Disturb(const zkVec3* point, float size, float displacement);
    void Event_Touch(zkEntity* other, traceResult_t* trace);

    float factorMovement = 0.0f;  // displacement a moving toucher applies
};

#endif
