#ifndef GAME_SPECIFIC_WEAPONS_PROJECTILETRACKING_H
#define GAME_SPECIFIC_WEAPONS_PROJECTILETRACKING_H

// The homing projectile: after launch it picks an enemy ahead of it and, at
// a fixed update rate, turns its flight part of the way towards the enemy,
// resetting its velocity along the new direction. Tracking can start late
// (straight flight, then a hover, then guiding), stop after a duration,
// start from a random direction and re-acquire its target at each update.
// A spin step rolls the drawn model around the flight axis. It explodes on
// every impact.

#include "game/specific/projectiles/Projectile.h"

extern const zkEventDef EV_Tracking_Guide;
extern const zkEventDef EV_Tracking_Hover;
extern const zkEventDef EV_Tracking_StartTracking;
extern const zkEventDef EV_Tracking_StopTracking;

class wqProjectileTracking : public wqProjectile {
    ZK_CLASS_PROTOTYPE(wqProjectileTracking)

public:
    // Beyond this distance no enemy is chosen.
    static constexpr float MAX_ENEMY_DISTANCE = 4096.0f;

    wqProjectileTracking();
    ~wqProjectileTracking() override;

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    // Each frame in play rolls the drawn model on by one spin step.
    void Think() override;
    void ComputeRenderTransform(zkVec3& origin, zkMat3& axis) override;
    bool GetVisualOffset(zkVec3& origin, zkMat3& axis) override;
    void Launch(const zkVec3& start, const zkMat3& axis, const zkVec3& pushVelocity, float timeSinceFire,
                float launchPower, float damagePower) override;
    void Explode(const traceResult_t* trace, const zkVec3& velocity, int removeDelayMs) override;

    virtual zkEntity* FindEnemy();
    // One tracking update.
    virtual void Guide();

    zkEntity* GetEnemy() const;
    float GetTurnFactor() const { return turnFactor; }
    int GetUpdateRate() const { return updateRate; }
    const zkVec3& GetTrackingVelocity() const { return trackingVelocity; }
    float GetSpinAngle() const { return spinAngle; }

    // Unit vector from the projectile to the entity's aim point: eyes for actors, else its origin.
    zkVec3 DirectionTo(const zkEntity* ent) const;

    void Event_Guide() { Guide(); }
    void Event_Hover();
    void Event_StartTracking();
    void Event_StopTracking();
    void Event_ExplodeOnImpact(traceResult_t* trace, const zkVec3* velocity);

protected:
    // Keeps the candidate when it lies inside the field of view, is better
    // aligned than the best so far and at least as near.
    void EvaluateCandidate(zkEntity* candidate, zkEntity*& best, float& bestAlignment, float& bestDistance) const;
    // The axis whose forward is the turned direction, on the driver when one carries the projectile.
    void SteerTowards(const zkVec3& dir, float weight);
    // Linear and angular velocity from the tracking values in the current axis, scaled linear speed.
    void ApplyTrackingVelocity(float linearScale = 1.0f);
    // The delay before the next update; never 0, so guiding cannot loop inside one event service.
    int GuideDelay() const;
    // The spin angle one spin step further, back to 0 past a full turn.
    void AdvanceSpin();

    float turnFactor;
    int updateRate;  // ms
    int enemy;       // entity handle
    zkAngles trackingAngularVelocity;
    zkVec3 trackingVelocity;  // forward, left, up
    float fovCos;
    float spinAngle;  // degrees
    float turnFactorAccel;
    float spinStep;  // degrees
};

#endif
