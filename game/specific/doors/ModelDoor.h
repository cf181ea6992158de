#ifndef GAME_SPECIFIC_DOORS_MODELDOOR_H
#define GAME_SPECIFIC_DOORS_MODELDOOR_H

// A door made of one animated model (an iris or a shutter): it opens and
// closes by playing its "open" and "close" anims, is solid only while
// closed, opens for whoever enters the trigger box it spawns around itself,
// closes a while after the box is empty, can be locked, shows its lock and
// airlock state on buddy entities and shares airlock teams with the brush
// door. The trigger entity only passes touches on to the door.

#include "baselib/geometry/Bounds.h"
#include "game/anim/AnimTypes.h"
#include "game/specific/entity/AnimatedEntity.h"
#include "game/specific/doors/AirlockTeam.h"

class wqModelDoor;
class zkClipModel;
struct traceResult_t;

class wqDoorTrigger : public zkEntity {
    ZK_CLASS_PROTOTYPE(wqDoorTrigger)

public:
    ~wqDoorTrigger() override;

    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    void SetDoor(wqModelDoor* owner) { door = owner; }
    wqModelDoor* GetDoor() const { return door; }
    void SetEnabled(bool on) { enabled = on; }
    bool IsEnabled() const { return enabled; }

private:
    void Event_Touch(zkEntity* other, const traceResult_t* trace);

    wqModelDoor* door = nullptr;
    bool enabled = true;
};

class wqModelDoor : public wqAnimatedEntity, public wqAirlockMember {
    ZK_CLASS_PROTOTYPE(wqModelDoor)

public:
    static constexpr int INNER_CLIP_ID = 254;
    static constexpr int ANIM_BLEND_MS = 500;

    wqModelDoor();
    ~wqModelDoor() override;

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    void Damage(zkEntity* inflictor, zkEntity* attacker, const zkVec3& dir, const char* damageDefName,
                float damageScale, int location) override;
    void Killed(zkEntity* inflictor, zkEntity* attacker, int damage, const zkVec3& dir, int location) override;
    void WriteToSnapshot(zkBitMsgDelta& msg) const override;
    void ReadFromSnapshot(zkBitMsgDelta& msg) override;

    bool AirlockBusy() const override { return isOpen || isMoving; }
    void AirlockClose() override { CloseIfOpen(); }
    bool AirlockLocked() const override { return locked != 0; }
    void SetBuddiesShaderParm(int parm, float value) override;
    zkEntity* AirlockEntity() override { return this; }

    // Used by the lock-door target: a door locked while open closes.
    void SetLocked(int value);
    int GetLocked() const { return locked; }
    bool IsOpen() const { return isOpen; }
    bool IsMoving() const { return isMoving; }
    bool IsKilled() const { return killed; }
    wqDoorTrigger* GetDoorTrigger() const { return doorTrigger; }
    const zkClipModel* GetInnerClip() const { return innerClip; }
    int GetAreaPortal() const { return areaPortal; }
    // The trigger entity is going: the door stops using it.
    void ForgetTrigger(const wqDoorTrigger* trigger);
    // Somebody who could open the door stands in its trigger.
    bool SomebodyInTrigger() const;

private:
    bool MayOpen() const;
    // Whether the entity may open this door at all (airlock, shuttle and monster rules).
    bool AcceptsOpener(const zkEntity* ent) const;
    void TryOpen(zkEntity* ent);
    void CloseIfOpen();
    void OpenAtOnce();
    void PlayAirlockSound();
    void ShowLock(bool isLocked, bool atSpawn);
    void WakeWaitingThread();
    void SetTriggerEnabled(bool on);
    void PlayDoorAnim(int anim);
    // The box widened along its thinnest axis, in world space.
    zkBounds WidenedWorldBounds(const zkBounds& local, float widen) const;
    void ReleaseBoundProjectiles();
    void HandleClosingOverlap();
    void Unlock();

    void Event_TeamBlocked(zkEntity* blockedPart, zkEntity* blockingEntity);
    void Event_PartBlocked(zkEntity* blockingEntity);
    void Event_Activate(zkEntity* activator);
    void Event_Touch(zkEntity* other, const traceResult_t* trace);
    void Event_Open();
    void Event_Close();
    void Event_SetCallback();
    void Event_SetBuddiesShaderParm(int parm, float value) { SetBuddiesShaderParm(parm, value); }
    void Event_SpawnTrigger();
    void Event_ClosedBegin();
    void Event_OpeningBegin();
    void Event_OpenBegin();
    void Event_ClosingBegin();

    float damage = 0.0f;
    float wait = 0.0f;
    float triggerSize = 0.0f;
    int areaPortal = 0;
    int locked = 0;
    int openAnim = 0;
    int closeAnim = 0;
    int idleAnim = 0;
    int painAnim = 0;
    bool killed = false;
    bool openForMonsters = true;
    bool noTouch = false;
    bool isOpen = false;
    bool isMoving = false;
    bool shuttleDoors = false;
    int waitingThread = 0;
    wqDoorTrigger* doorTrigger = nullptr;
    zkClipModel* innerClip = nullptr;
    float airlockWait = 0.0f;       // ms
    float nextAirlockSound = 0.0f;  // game ms
    int nextLockedSound = 0;        // game ms
    zkBounds doorBounds;
    int activator = 0;              // entity handle
    bool stateTargetsEnabled = false;
};

#endif
