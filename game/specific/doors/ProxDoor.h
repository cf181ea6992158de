#ifndef GAME_SPECIFIC_DOORS_PROXDOOR_H
#define GAME_SPECIFIC_DOORS_PROXDOOR_H

// A door that opens by degrees as somebody comes near. The door entity is an
// invisible controller with a trigger box; its pieces (sections) are entities
// of their own that slide (translators) or swing about a hinge (rotators,
// bound to a rot master spawned at the hinge). Each frame while somebody is
// near, the opening fraction steps toward how close the nearest eligible
// entity is; when everyone has left it falls back to closed, hurting what
// is caught. The door also opens and blocks a render portal, marks the
// navigation areas for monsters, can be locked and plays its motion sounds.

#include "baselib/containers/List.h"
#include "baselib/math/Matrix.h"
#include "baselib/math/Vector.h"
#include "game/entity/Entity.h"

class zkClipModel;
struct traceResult_t;

class wqProxDoor : public zkEntity {
    ZK_CLASS_PROTOTYPE(wqProxDoor)

public:
    enum doorState_t { TRACKING = 0, CLOSED = 1, CLOSING = 2 };
    enum soundState_t { SOUND_CLOSING = 0, SOUND_OPENING = 1, SOUND_CLOSED = 2, SOUND_FULLY_OPEN = 4,
                        SOUND_STOPPED = 5 };
    static constexpr float STEP = 0.012f;
    static constexpr int TRIGGER_CLIP_ID = 255;
    static constexpr int LOCKED_CLIP_ID = 254;
    static constexpr int MOVE_CHANNEL = SOUND_CHANNEL_BODY;
    static constexpr int END_CHANNEL = SOUND_CHANNEL_BODY2;

    wqProxDoor() = default;
    ~wqProxDoor() override;

    virtual void SpawnSections();

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    void Ticker() override;
    void ClientPredictionThink() override { Think(); }
    void WriteToSnapshot(zkBitMsgDelta& msg) const override;
    void ReadFromSnapshot(zkBitMsgDelta& msg) override;

    bool IsLocked() const { return locked; }
    // Used by the lock-door target.
    void SetLocked(int value);
    void SetDoorState(int state);
    // Squared distance of the nearest eligible entity, or -1.
    float FindNearest();

    int GetDoorState() const { return doorState; }
    int GetSoundState() const { return soundState; }
    float GetProximity() const { return proximity; }
    bool IsNavigationBlocked() const { return aasBlocked; }
    bool HasSnapshot() const { return hasSnapshot; }
    int GetAreaPortal() const { return areaPortal; }
    const zkList<int>& GetSections() const { return sections; }
    const zkClipModel* GetTriggerClip() const { return triggerClip; }
    const zkClipModel* GetLockedClip() const { return lockedClip; }
    float GetFullOpening() const;

private:
    bool IsEligible(const zkEntity* ent) const;
    void ApplyNavigation(bool blocked);
    // Gives every live section the fraction (0 on a client while the portal blocks).
    void SetSectionsProximity(float fraction);
    void PlayMoveSound(int state, const char* sound);
    void HurtCaught();
    void LinkTriggerClip();
    void LinkLockedClip();
    bool PortalBlocked() const;

    void Event_Touch(zkEntity* other, const traceResult_t* trace);
    void Event_PollForExit();
    void Event_PostSpawn() { SpawnSections(); }
    void Event_Activate(zkEntity* activator);

    bool hasSnapshot = false;
    int doorState = CLOSED;
    int soundState = SOUND_CLOSED;
    float proximity = 0.0f;
    zkList<int> sections;
    zkClipModel* triggerClip = nullptr;
    zkClipModel* lockedClip = nullptr;
    int nextLockedSound = 0;
    float nearestDistSq = -1.0f;
    float triggerDistance = 0.0f;
    float movementDistance = 0.0f;
    float lastDistance = 0.0f;
    float stopDistance = 0.0f;
    float damage = 0.0f;
    int areaPortal = 0;
    bool locked = false;
    bool openForMonsters = true;
    bool aasBlocked = false;
};

class wqProxDoorSection : public zkEntity {
    ZK_CLASS_PROTOTYPE(wqProxDoorSection)

public:
    enum sectionKind_t { OTHER = 0, ROTATOR = 1, TRANSLATOR = 2 };

    virtual void SetProximity(float fraction) { proximity = fraction; }

    void Spawn() {}
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    void ClientPredictionThink() override;

    void SetOwner(zkEntity* owner);
    zkEntity* GetOwner() const;
    float GetProximity() const { return proximity; }
    int GetSectionKind() const { return sectionKind; }
    bool IsPlaced() const { return placed; }

protected:
    // A received handle replaces the stored one only when it names a live entity.
    static void ReadHandle(zkBitMsgDelta& msg, int& handle);
    // The snapshot of a sliding section and of a swing's hinge: the bind, then the door.
    void WriteBindAndDoor(zkBitMsgDelta& msg) const;
    void ReadBindAndDoor(zkBitMsgDelta& msg);
    // The owning door when it is a proximity door that has its snapshot.
    const wqProxDoor* PlacedDoor() const;
    // Until placed: puts the section where its door is once the door has its
    // snapshot, keeping that placement in the spawn keys. True when it did.
    bool PlaceOnDoor();

    int proxDoor = 0;  // entity handle
    bool placed = false;
    float proximity = 0.0f;
    int sectionKind = OTHER;
};

class wqProxDoorTranslator : public wqProxDoorSection {
    ZK_CLASS_PROTOTYPE(wqProxDoorTranslator)

public:
    void SetProximity(float fraction) override;

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    void ClientPredictionThink() override;
    void WriteToSnapshot(zkBitMsgDelta& msg) const override;
    void ReadFromSnapshot(zkBitMsgDelta& msg) override;

    const zkVec3& GetSectionOffset() const { return sectionOffset; }
    const zkVec3& GetInitialOrigin() const { return initialOrigin; }

private:
    zkVec3 initialOrigin = vec3Zero;
    zkVec3 sectionOffset = vec3Zero;
};

class wqProxDoorRotator : public wqProxDoorSection {
    ZK_CLASS_PROTOTYPE(wqProxDoorRotator)

public:
    virtual void SpawnRotMaster();
    void SetProximity(float fraction) override;

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    void ClientPredictionThink() override;
    void WriteToSnapshot(zkBitMsgDelta& msg) const override;
    void ReadFromSnapshot(zkBitMsgDelta& msg) override;

    zkEntity* GetRotMaster() const;

private:
    void Event_PostSpawn() { SpawnRotMaster(); }

    int rotMaster = 0;  // entity handle
};

class wqProxDoorRotMaster : public wqProxDoorSection {
    ZK_CLASS_PROTOTYPE(wqProxDoorRotMaster)

public:
    void SetProximity(float fraction) override;

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    void ClientPredictionThink() override;
    void WriteToSnapshot(zkBitMsgDelta& msg) const override;
    void ReadFromSnapshot(zkBitMsgDelta& msg) override;

    const zkVec3& GetRotVector() const { return rotVector; }
    float GetRotAngle() const { return rotAngle; }

private:
    zkVec3 rotVector = vec3Zero;
    float rotAngle = 0.0f;
    zkMat3 initialAxis = mat3Identity;
};

// The hinge of a rotator: where the rot master stands and how it turns (rotVector in world space).
struct wqProxDoorHinge {
    zkVec3 origin;
    zkMat3 axis;
    zkVec3 rotVector;
    float rotAngle;
};
// The rot master's spawn keys, from the rotator's place and keys, written as text as the spawn gets them.
zkDict ProxDoorHingeArgs(const zkDict& rotatorArgs, const zkVec3& rotatorOrigin, const zkMat3& rotatorAxis);
// The hinge those keys give, read as the rot master's spawn reads them: a client rebuilding the
// hinge gets the rounding the server's rot master got.
wqProxDoorHinge ProxDoorHingeFromArgs(const zkDict& hingeArgs);

#endif
