#ifndef GAME_SPECIFIC_DOORS_SLIDINGDOOR_H
#define GAME_SPECIFIC_DOORS_SLIDINGDOOR_H

// The game's brush door: the two-position door with airlock teams (doors of
// one team never stand open together; opening one closes the others first,
// plays the airlock sound and refuses this time), shuttle doors that open
// only for an actor piloting a vehicle, and destructible doors that, once
// killed, open and stay open. It handles its own arrivals so that the
// arrival targets and the airlock indicators follow the door.

#include "game/movers/Door.h"
#include "game/specific/doors/AirlockTeam.h"

class wqDoor : public zkDoor, public wqAirlockMember {
    ZK_CLASS_PROTOTYPE(wqDoor)

public:
    wqDoor() = default;

    virtual void StartClose(float delay);
    virtual void StartOpen();

    void GoToPos1() override;
    void GoToPos2() override;
    void UseMover(zkEntity* activator) override;
    void Close() override;
    void Open() override;
    void Event_Touch(zkEntity* other, const traceResult_t* trace) override;
    void Killed(zkEntity* inflictor, zkEntity* attacker, int damage, const zkVec3& dir, int location) override;

    bool AirlockBusy() const override { return moverState != MOVER_POS1; }
    void AirlockClose() override;
    bool AirlockLocked() const override { return IsLocked() != 0; }
    void SetBuddiesShaderParm(int parm, float value) override;
    zkEntity* AirlockEntity() override { return this; }
    bool MovesWith(const wqAirlockMember* other) const override;

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    bool IsBroken() const { return broken; }
    bool IsDestructible() const { return destructible; }
    bool IsShuttleDoor() const { return shuttleDoors; }
    float GetNextAirlockSound() const { return nextAirlockSound; }

private:
    // Whether the door is on this door's activation chain (this door included).
    bool InActivationChain(const zkMover_Binary* door) const;
    // Cancels the pending return of this door and of the doors after it on its activation chain.
    void CancelChainReturn();
    // Refuses the opening when another team member is not closed: closes them and plays the sound.
    bool AirlockRefuses();
    void PlayAirlockSound();
    // Starts the travel back from where the team is: the new travel ends after the time already travelled.
    void ReverseTeam(int newState);
    void MergeBuddiesIntoMaster();
    static void AppendMissing(const zkList<zkStr>& from, zkList<zkStr>& to);

    void Event_ReturnToPos1();
    void Event_Reached();
    void Event_SetBuddiesShaderParm(int parm, float value) { SetBuddiesShaderParm(parm, value); }

    bool destructible = false;
    bool broken = false;
    float airlockWait = 0.0f;       // ms
    float nextAirlockSound = 0.0f;  // game ms
    bool shuttleDoors = false;
};

#endif
