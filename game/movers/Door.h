#ifndef GAME_DOOR_H
#define GAME_DOOR_H

// Doors and platforms: two-position movers with a trigger volume. A door
// opens when something walks into the volume in front of and behind it,
// can be locked (with sounds and a shader value that shows the lock), wait
// for another door to close first, ask for an inventory item, and closes
// its area portal and navigation areas while it is shut. A platform rises
// when a living player steps onto it.

#include "game/movers/BinaryMover.h"

class zkClipModel;
struct traceResult_t;

// (toucher, trace): a spectating player touched the entity.
extern const zkEventDef EV_SpectatorTouch;

// Replaces the names with the values of the "buddy" key and of "buddy" followed
// by a number, in the order of the keys: the entities that show a door's lock.
void ReadDoorBuddies(const zkDict& args, zkList<zkStr>& names);

class zkDoor : public zkMover_Binary {
    ZK_CLASS_PROTOTYPE(zkDoor)

public:
    // Clip ids of the two trigger volumes; touches tell the volumes apart by them.
    static constexpr int TRIGGER_CLIP_ID = 255;
    static constexpr int SOUND_TRIGGER_CLIP_ID = 254;
    // A locked door says so at most this often, whichever kind of door it is.
    static constexpr int LOCKED_SOUND_INTERVAL_MS = 10000;

    zkDoor();
    ~zkDoor() override;

    virtual void Close() { GoToPos1(); }
    virtual void Open() { GoToPos2(); }
    virtual bool DoorQuery() const { return false; }
    virtual void Event_Touch(zkEntity* other, const traceResult_t* trace);

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    void Think() override;
    void Hide() override;
    void Show() override;
    void AfterBind() override;

    bool IsOpen() const { return moverState != MOVER_POS1; }
    int IsLocked() const { return spawnArgs.GetInt("locked"); }
    void SetLocked(int level);
    bool IsNoTouch() const { return noTouch; }
    bool IsNavigationAreaClosed() const { return aasAreaClosed; }
    void SetCompanion(zkDoor* door) { companionDoor = door; }
    zkDoor* GetCompanion() const { return companionDoor; }
    const zkClipModel* GetTrigger() const { return trigger; }
    const zkClipModel* GetSoundTrigger() const { return sndTrigger; }
    int GetNormalAxisIndex() const { return normalAxisIndex; }

protected:
    // "snd_locked", unless it already played within the interval; the timer is saved with the door.
    void PlayLockedSound();
    // The "buddy" and numbered "buddy" names; saved with the door.
    zkList<zkStr>& DoorBuddies() { return doorBuddies; }

private:
    void ComputeTriggerBounds(float size, zkBounds& bounds);
    zkClipModel* LinkTriggerBox(const zkBounds& bounds, int clipId) const;
    void StoreTriggerOffset(const zkClipModel* volume);
    void RelinkTriggers();
    // The sync-lock door when it exists and is not closed: this door then waits.
    bool SyncLockHolds() const;
    // The navigation areas under the piece: closed or open.
    void SetNavigationClosed(bool closed);
    bool LockOrNoTouch() const { return IsLocked() != 0 || noTouch; }

    void Event_TeamBlocked(zkEntity* blockedPart, zkEntity* blockingEntity);
    void Event_PartBlocked(zkEntity* blockingEntity);
    void Event_Activate(zkEntity* activator);
    void Event_StartOpen();
    void Event_SpawnDoorTrigger();
    void Event_SpawnSoundTrigger();
    void Event_Open() { Open(); }
    void Event_Close() { Close(); }
    void Event_Lock(int level) { SetLocked(level); }
    void Event_IsOpen();
    void Event_IsLocked();
    void Event_Reached_Door();
    void Event_SpectatorTouch(zkEntity* other, const traceResult_t* trace);
    void Event_OpenPortal();
    void Event_ClosePortal();
    void Event_DoorTouch(zkEntity* other, const traceResult_t* trace) { Event_Touch(other, trace); }

    float triggersize = 1.0f;
    bool crusher = false;
    bool noTouch = false;
    bool aasAreaClosed = false;
    zkStr buddyStr;
    int nextSndTriggerTime = 0;
    zkVec3 localTriggerOrigin = vec3Zero;
    zkMat3 localTriggerAxis = mat3Identity;
    zkStr requiredItem;
    int removeItem = 0;
    zkStr syncLock;
    int normalAxisIndex = 0;
    zkClipModel* trigger = nullptr;
    zkClipModel* sndTrigger = nullptr;
    zkDoor* companionDoor = nullptr;
    zkList<zkStr> doorBuddies;
};

class zkPlat : public zkMover_Binary {
    ZK_CLASS_PROTOTYPE(zkPlat)

public:
    zkPlat() = default;
    ~zkPlat() override;

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    void Think() override;
    void AfterBind() override;

    const zkClipModel* GetTrigger() const { return trigger; }

private:
    void SpawnPlatTrigger();
    void Event_Touch(zkEntity* other, const traceResult_t* trace);
    void Event_TeamBlocked(zkEntity* blockedPart, zkEntity* blockingEntity);
    void Event_PartBlocked(zkEntity* blockingEntity);

    zkClipModel* trigger = nullptr;
    zkVec3 localTriggerOrigin = vec3Zero;
    zkMat3 localTriggerAxis = mat3Identity;
};

#endif
