#ifndef GAME_SPECIFIC_MODELPROXY_H
#define GAME_SPECIFIC_MODELPROXY_H

// A stand-in entity that shows another entity's model, pose and animation
// state, copied each tick, drawn only in one owner's view. The target proxy
// is what a weapon spawns to mark a target for its owner: drawn over the
// world with the first-person depth hack, fading in while the weapon keeps
// refreshing it and fading out once it stops, shown only while it lies in
// front of the owner's view.

#include "game/world/Target.h"
#include "game/specific/entity/AnimatedEntity.h"

class wqModelProxy : public wqAnimatedEntity {
    ZK_CLASS_PROTOTYPE(wqModelProxy)

public:
    virtual void Expire();
    virtual void UpdateProxy();
    virtual void PositionFromSource();

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    void Ticker() override;
    void WriteToSnapshot(zkBitMsgDelta& msg) const override;
    void ReadFromSnapshot(zkBitMsgDelta& msg) override;
    void ClientPredictionThink() override;

    void SetSource(zkEntity* ent);
    void SetOwner(zkEntity* ent);
    zkEntity* GetOwner() const;
    zkEntity* GetSource() const;

protected:
    // A received handle replaces the current one only when it names a live entity here.
    static void TakeReceivedHandle(int& handle, int received);

    int source = 0;  // entity handle of the copied entity, 0 = none
    int owner = 0;   // entity handle of the entity whose view shows the proxy
};

class wqTargetProxy : public wqModelProxy {
    ZK_CLASS_PROTOTYPE(wqTargetProxy)

public:
    static constexpr int FADE_MS = 1500;
    static constexpr int LIFETIME_MS = 3932;

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    void Expire() override;
    void UpdateProxy() override;
    void WriteToSnapshot(zkBitMsgDelta& msg) const override;
    void ReadFromSnapshot(zkBitMsgDelta& msg) override;

    // The weapon sees the target again: stay, and fade back in from the present opacity.
    void Refresh();
    // The fade's value now.
    float Opacity();

private:
    void Event_FadeOut() { Expire(); }

    zkInterpolate<float> fade;  // opacity
};

#endif
