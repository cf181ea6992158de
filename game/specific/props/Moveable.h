#ifndef GAME_SPECIFIC_PROPS_MOVEABLE_H
#define GAME_SPECIFIC_PROPS_MOVEABLE_H

// The game's physics prop: a moveable that actors may walk through and kick
// aside, that a bind controller can hold hovering at a point, that carries a
// flying effect until its first impact, rings its bounce sound over five
// channels at a volume set by the impact speed, hurts what it closes on fast
// enough, fades out and removes itself on a timer, and leaves items and
// debris behind when it is killed.
//
// The base code this layer refines is game/props/Moveable.h.

#include "game/props/Moveable.h"
#include "game/world/Target.h"
#include "renderer/material/ContentsFlags.h"

class wqBindController;

class wqMoveable : public zkMoveable {
    ZK_CLASS_PROTOTYPE(wqMoveable)

public:
    static constexpr int WALKTHROUGH_CONTENTS = CONTENTS_RENDERMODEL | CONTENTS_TRIGGER;
    static constexpr int WALKTHROUGH_CLIPMASK = CONTENTS_MASK_MOVEABLE_CLIP;
    static constexpr float KICK_MIN_SPEED = 50.0f;
    // A kick pushes mostly along the kicker's facing, at this multiple of the kicker's speed.
    static constexpr float KICK_FORWARD_WEIGHT = 3.0f;
    static constexpr float KICK_SPEED_FACTOR = 1.5f;
    static constexpr float BOUNCE_MIN_SPEED = 20.0f;
    static constexpr float BOUNCE_FULL_SPEED = 650.0f;
    static constexpr int DAMAGE_INTERVAL_MS = 500;
    static constexpr int COLLIDE_FX_INTERVAL_MS = 1000;
    static constexpr float COLLIDE_FX_MIN_SPEED = 50.0f;
    static constexpr int HOVER_STEP_MS = 100;
    static constexpr int MODIFIER_FADE = 1;

    wqMoveable();
    ~wqMoveable() override;

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    virtual void Event_HoverTo(const zkVec3& position);
    virtual void Event_HoverMove();
    virtual void Event_Unhover();
    virtual zkEntity* EntityByNumber(int number);
    virtual float ClosingSpeed(zkEntity* other, const zkVec3& contactPoint, const zkVec3& otherVelocity,
                               const zkVec3& ownOrigin, const zkVec3& ownVelocity);
    virtual int NextBounceChannel();
    virtual void PlayBounceSound(const traceResult_t& trace, const zkVec3& velocity);

    void BlockedByMover(zkEntity* mover) override;
    void Ticker() override;
    bool Collide(const traceResult_t& trace, const zkVec3& velocity) override;
    void ApplyImpulse(zkEntity* ent, int id, const zkVec3& point, const zkVec3& impulse) override;
    void Killed(zkEntity* inflictor, zkEntity* attacker, int damage, const zkVec3& dir, int location) override;

    // Whether the rigid body reacts to impacts (the lifting monster switches it).
    void AllowImpact(bool allow);

    float GetMinDamageSpeed() const { return minDamageSpeed; }
    int GetBounceChannel() const { return bounceChannel; }
    int GetNextDamageTime() const { return nextDamageTime; }
    bool IsNotPushableAI() const { return notPushableAI; }
    bool RemovesOnCollision() const { return removeOnCollision; }
    wqBindController* GetHoverController() const;
    const zkVec3& GetHoverPosition() const { return hoverPosition; }
    const zkVec3& GetHoverDirection() const { return hoverDirection; }
    zkEntity* GetFlyFx() const;
    const zkInterpolate<float>& GetFade() const { return fade; }

protected:
    // The walker's velocity if it may kick the prop (fast enough), else null.
    static bool KickSpeed(zkEntity* walker, zkVec3& velocity, float& speed);

private:
    void ForwardHoverTo(const zkVec3* position) { Event_HoverTo(*position); }
    void ForwardHoverMove() { Event_HoverMove(); }
    void ForwardUnhover() { Event_Unhover(); }
    void Event_Touch(zkEntity* other, traceResult_t* trace);
    void Event_SpawnFxFlyLocal(const char* fxName);
    void Event_FadeDebris(float seconds);
    void ScheduleLife();
    void DamageOnImpact(const traceResult_t& trace, const zkVec3& velocity, const zkVec3& dir);
    void SpawnCollideFx(const traceResult_t& trace, const zkVec3& velocity);
    void EndFlyFx();

    bool removeOnCollision = false;
    bool notPushableAI = false;
    float minDamageSpeed = 0.0f;
    int bounceChannel = 0;
    int nextDamageTime = 0;
    int hoverController = 0;  // entity handle: the controller may be removed by others
    zkVec3 hoverPosition = vec3Zero;
    zkVec3 hoverDirection = vec3Zero;
    int flyFx = 0;  // entity handle
    zkInterpolate<float> fade;
};

#endif
