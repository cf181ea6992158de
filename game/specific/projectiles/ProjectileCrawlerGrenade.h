#ifndef GAME_SPECIFIC_WEAPONS_PROJECTILECRAWLERGRENADE_H
#define GAME_SPECIFIC_WEAPONS_PROJECTILECRAWLERGRENADE_H

// The crawler grenade: a living grenade whose visible model is an animated
// creature (the proxy) bound to it. It bounces with a volume that follows
// the impact speed, halves its spin at each bounce, and from
// "delayBeforeDying" until its fuse screeches, inflates and keeps tearing
// wounds into its proxy; then it explodes or fizzles like any projectile.
// Liquid kills it quietly. The sticky kind sticks to what it hits (to the
// joint of an animated body), spawns a small trigger around itself and
// explodes a while after that trigger fires, using the stick contact.

#include "baselib/geometry/Bounds.h"
#include "game/entity/EntityChannels.h"
#include "game/world/Target.h"
#include "game/specific/projectiles/Projectile.h"

extern const zkEventDef EV_Crawler_ApplyExpandWound;
extern const zkEventDef EV_Crawler_DyingState;
extern const zkEventDef EV_Crawler_DeadState;

class wqProjectileCrawlerGrenade : public wqProjectile {
    ZK_CLASS_PROTOTYPE(wqProjectileCrawlerGrenade)

public:
    enum grenadeState_t { FLYING = 0, DYING = 1, DEAD = 2 };
    // Impact speeds along the normal that are heard: from the quietest to the loudest bounce.
    static constexpr float BOUNCE_SPEED_QUIET = 20.0f;
    static constexpr float BOUNCE_SPEED_LOUD = 90.0f;

    wqProjectileCrawlerGrenade();
    ~wqProjectileCrawlerGrenade() override;

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    void Ticker() override;
    void Hide() override;
    void Show() override;
    void WriteToSnapshot(zkBitMsgDelta& msg) const override;
    void ReadFromSnapshot(zkBitMsgDelta& msg) override;
    void Launch(const zkVec3& start, const zkMat3& axis, const zkVec3& pushVelocity, float timeSinceFire,
                float launchPower, float damagePower) override;
    void RemoveProjectile(int delayMs) override;

    virtual void SpawnProxyFlyFx();
    virtual void CreateProxy();
    virtual void SetupProxy();
    virtual void ClearLastBounceTrace();

    zkEntity* GetProxy() const;
    int GetGrenadeState() const { return grenadeState; }
    int GetDyingDuration() const { return dyingDuration; }
    const traceResult_t& GetLastBounceTrace() const { return lastBounceTrace; }
    // The inflation the proxy's model would show at the time.
    float InflationAt(int time) { return inflation.ValueAt(static_cast<float>(time)); }
    const zkInterpolate<float>& GetInflation() const { return inflation; }
    // The shell about the grenade that a wound is torn in from: the radii of the proxy's render bounds grown by
    // 1 and by 2 on every side.
    static void WoundShellRadii(const zkBounds& renderBounds, float& inner, float& outer);

    void Event_ApplyExpandWound();
    void Event_DyingState();
    void Event_DeadState();
    void Event_Bounce(traceResult_t* trace, const zkVec3* velocity);
    void Event_Drown(traceResult_t* trace, const zkVec3* velocity);

protected:
    // Plays the named animation cycle on the proxy when it lives.
    void CycleProxy(const char* animName);

    int grenadeState;
    zkInterpolate<float> inflation;
    int dyingDuration;  // ms
    traceResult_t lastBounceTrace;
    int proxyEntity;  // entity handle
    bool proxyCreated;
};

class wqProjectileStickyCrawlerGrenade : public wqProjectileCrawlerGrenade {
    ZK_CLASS_PROTOTYPE(wqProjectileStickyCrawlerGrenade)

public:
    ~wqProjectileStickyCrawlerGrenade() override;

    void Explode(const traceResult_t* trace, const zkVec3& velocity, int removeDelayMs) override;
    int ProcessCollision(const traceResult_t& trace, const zkVec3& velocity) override;

    virtual void StickTo(const traceResult_t& trace);

    zkEntity* GetTrigger() const;

    void Event_Stick(traceResult_t* trace, const zkVec3* velocity);
    void Event_Activate(zkEntity* activator);

private:
    void SpawnDetonationTrigger();

    int triggerEntity = 0;  // entity handle; not saved
};

#endif
