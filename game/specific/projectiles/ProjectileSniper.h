#ifndef GAME_SPECIFIC_WEAPONS_PROJECTILESNIPER_H
#define GAME_SPECIFIC_WEAPONS_PROJECTILESNIPER_H

// The sniper shot passes through monsters instead of stopping at them,
// hurting each monster once with damage that falls with every monster
// passed, until its passes are used up; after the last one it flies on until
// it has left that monster and then fizzles. Walls and everything else stop
// it as they stop any shot; leaving the world removes it quietly.

#include "game/specific/projectiles/Projectile.h"

extern const zkEventDef EV_Sniper_AttemptFinalExit;

class wqProjectileRifleSniper : public wqProjectile {
    ZK_CLASS_PROTOTYPE(wqProjectileRifleSniper)

public:
    // How often the shot looks whether it has left the last monster, in ms.
    static constexpr int EXIT_CHECK_MS = 16;

    ~wqProjectileRifleSniper() override;

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    void Think() override;
    float GetScaleFactor() const override;
    bool ComputeDamageScale(const traceResult_t& trace, float& scale) override;
    void ApplyHitDamage(const traceResult_t& trace, const zkVec3& velocity, zkEntity* hit) override;

    virtual const zkEventDef* GetFinalExitEvent() const;

    float GetPassThroughs() const { return numPassThroughs; }
    float GetMaxPassThroughs() const { return maxPassThroughs; }
    zkEntity* GetLastPassedEntity() const;

    void Event_AttemptFinalExit();
    void Event_PassThroughAllowCollision(traceResult_t* trace);

private:
    float numPassThroughs = 0.0f;
    float maxPassThroughs = 1.0f;
    int lastPassedEntity = 0;  // entity handle
};

#endif
