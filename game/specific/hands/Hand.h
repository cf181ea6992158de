#ifndef GAME_SPECIFIC_HANDS_HAND_H
#define GAME_SPECIFIC_HANDS_HAND_H

// A first-person hand model that comes up in front of the player's view
// while the player does something with it. Hands stack per player: the top
// hand is up, the one it covered lies below it, and a hand that waits for the
// top one to go down is the player's next hand. A priority decides whether a
// hand may come up at all; while a hand is up the player's weapon is lowered
// or put aside, and it comes back when the last hand goes.

#include "baselib/containers/List.h"
#include "game/physics/Physics_StaticWeapon.h"
#include "game/specific/entity/AnimatedEntity.h"

class wqPlayer;

class wqHand : public wqAnimatedEntity {
    ZK_CLASS_PROTOTYPE(wqHand)

public:
    // Hand states.
    static constexpr int STATE_SPAWNED = 0;
    static constexpr int STATE_READY = 1;
    static constexpr int STATE_PUTTING_AWAY = 2;
    static constexpr int STATE_LOWERED = 3;
    static constexpr int STATE_RAISING = 4;
    // The client event that asks a hand to remove itself.
    static constexpr int EVENT_REMOVE_HAND = 7;
    // The live-hand count travels in 4 bits.
    static constexpr int MAX_SNAPSHOT_HANDS = 15;
    // Hands and weapons held in view dip a little deeper than the view on landing.
    static constexpr float MASTER_DIP_SCALE = 1.1f;

    wqHand();
    ~wqHand() override;

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    bool GetMasterPosition(zkVec3& masterOrigin, zkMat3& masterAxis) const override;
    void ClientPredictionThink() override;
    void WriteToSnapshot(zkBitMsgDelta& msg) const override;
    void ReadFromSnapshot(zkBitMsgDelta& msg) override;
    bool ClientReceiveEvent(int event, int time, zkBitMsg& msg) override;

    virtual void PlayActionAnim() {}
    virtual void SetActionAnim(const char* animName) { (void)animName; }
    virtual void Raise();
    virtual void PutAway();
    virtual void Ready();
    virtual bool IsUsableBy(const wqPlayer* player) const {
        (void)player;
        return true;
    }

    // Spawns the hand definition in front of the player and puts it in the player's chain; none when refused.
    static wqHand* AddHand(wqPlayer* player, const char* defName, bool immediate);
    // Lowers, puts aside or raises the player's weapon for the governing hand (none: the chain is empty);
    // the game time at which the weapon will have finished moving.
    static int HandleWeapon(wqPlayer* player, const wqHand* governing, int time, bool immediate);
    // Prints the player's weapon, its hand chain and every live hand outside it.
    static void ListHands(const wqPlayer* player);
    // The handles of every hand spawned and not yet taken down, game-wide.
    static const zkList<int>& LiveHands() { return liveHands; }

    // Puts the hand on top of the player's chain at once: owned and bound, the
    // weapon lowered or put aside for it. Unlike DoHandAttach it also takes a
    // hand that still counts as attached from before it was set aside.
    static void AttachHand(wqPlayer* player, wqHand* hand);

    bool CanAttach(const wqPlayer* player) const;
    int GetAttachTime(wqPlayer* player);
    bool DoHandAttach(zkEntity* player);
    bool RemoveHand();
    bool DoHandRemove();
    bool CanRemove(const wqPlayer* player) const;
    void ReplaceHand(wqPlayer* player);
    wqHand* GetPreviousHand(const wqPlayer* player) const;
    void Reraise();
    void ClearOwner();
    // Plays the animation on the channel (-1: the animation's own) and posts the end event when it ends.
    void PlayAnim(int channel, const char* animName, const zkEventDef* endEvent);

    wqPlayer* GetOwner() const;
    int GetPriority() const { return priority; }
    int GetState() const { return state; }
    int GetIdealState() const { return idealState; }
    void SetIdealState(int newState) { idealState = newState; }
    int GetAttachTimeField() const { return attachTime; }
    int GetAnimDoneTime() const { return animDoneTime; }
    int GetHandedness() const { return handedness; }
    bool LowersWeapon() const { return lowerWeapon; }
    bool PutsWeaponAside() const { return asideWeapon; }
    bool IsAttached() const { return attached; }
    bool ReplacesPrevious() const { return replacePrevious; }
    wqHand* PreviousHand() const { return previousHand; }

protected:
    void Event_DoHandRemove();
    void Event_DoHandAttach(zkEntity* player);
    void Event_RemoveHand();
    void Event_Ready();
    void Event_Lowered();
    void Event_Raise();

    // Takes the owner and tells the physics and the render entity about it.
    void TakeOwner(wqPlayer* player);
    static void AddLive(int handle);
    static void RemoveLive(int handle);
    static bool IsLive(int handle);

    int owner = 0;  // entity handle
    int priority = 0;
    wqHand* previousHand = nullptr;
    bool lowerWeapon = true;
    bool asideWeapon = true;
    bool attached = false;
    bool replacePrevious = false;
    int attachTime = -1;
    int handedness = 2;
    int animDoneTime = 0;
    int blendFrames = 4;
    int state = STATE_SPAWNED;
    int idealState = STATE_READY;
    const zkEventDef* animDoneEvent = nullptr;
    wqPhysics_StaticWeapon handPhysics;

private:
    static zkList<int> liveHands;
};

#endif
