#ifndef GAME_SPECIFIC_FXINFO_H
#define GAME_SPECIFIC_FXINFO_H

// How an effect entity is to be spawned: the surface vectors it may orient
// itself by, whether it starts at once, removes itself when done, toggles or
// waits for a trigger, its spirit-walk visibility, the first-person depth
// hack, and the entity and joint it is bound to. Callers build one on the
// stack and pass it to the spawning operations; the effect entity keeps a
// copy.

#include <array>

#include "baselib/math/Vector.h"
#include "baselib/text/Str.h"
#include "game/gamesys/Class.h"

class zkBitMsgDelta;
class zkEntity;

class wqFxInfo : public zkClass {
    ZK_CLASS_PROTOTYPE(wqFxInfo)

public:
    // The vectors GetVector hands out.
    enum vectorKind_t : int {
        VECTOR_NORMAL = 1,
        VECTOR_BOUNCE = 2,
        VECTOR_INCOMING = 3,
        VECTOR_CUSTOMLOCAL = 4,
    };

    wqFxInfo() = default;
    // Defaults, then what of the source is still meaningful (null copies nothing).
    explicit wqFxInfo(const wqFxInfo* source);
    wqFxInfo(const wqFxInfo& source) : wqFxInfo(&source) {}
    wqFxInfo& operator=(const wqFxInfo& source);
    ~wqFxInfo() override = default;

    virtual void WriteToSnapshot(zkBitMsgDelta& msg) const;
    virtual void ReadFromSnapshot(zkBitMsgDelta& msg);

    void SetNormal(const zkVec3& vec);
    void SetIncomingVector(const zkVec3& vec);
    void SetBounceVector(const zkVec3& vec);
    // False (with a warning under "g_debugFX") when the vector was never set.
    bool GetVector(int kind, zkVec3& out) const;

    void SetStart(bool on) { start = on; }
    bool GetStart() const { return start; }
    void SetRemoveWhenDone(bool on) { removeWhenDone = on; }
    bool GetRemoveWhenDone() const { return removeWhenDone; }
    bool GetToggle() const { return toggle; }
    void SetOnlyVisibleInSpirit(bool on) { onlyVisibleInSpirit = on; }
    bool GetOnlyVisibleInSpirit() const { return onlyVisibleInSpirit; }
    bool GetOnlyInvisibleInSpirit() const { return onlyInvisibleInSpirit; }
    void SetUseWeaponDepthHack(bool on) { useWeaponDepthHack = on; }
    bool GetUseWeaponDepthHack() const { return useWeaponDepthHack; }
    void SetBindFlag(bool on) { noRemoveWhenUnbound = on; }
    bool GetBindFlag() const { return noRemoveWhenUnbound; }
    void SetTriggered(bool on) { triggered = on; }
    bool GetTriggered() const { return triggered; }

    void SetBindEntity(const zkEntity* ent);
    // Whether the bind entity is still alive.
    bool HasBindEntity() const { return GetBindEntity() != nullptr; }
    zkEntity* GetBindEntity() const;
    void SetBindJoint(const char* joint) { bindJoint = joint; }
    bool HasBindJoint() const { return bindJoint.Length() > 0; }
    const char* GetBindJoint() const { return bindJoint.c_str(); }

    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

private:
    static constexpr int FLAG_COUNT = 11;

    void ResetToDefaults();
    void CopyFrom(const wqFxInfo* source);
    // The flags travel in saves as one block of bytes, normalSet first.
    std::array<bool*, FLAG_COUNT> FlagsInSaveOrder();

    bool normalSet = false;
    bool incomingSet = false;
    bool bounceSet = false;
    bool start = true;
    bool removeWhenDone = true;
    bool toggle = false;
    bool onlyVisibleInSpirit = false;
    bool onlyInvisibleInSpirit = false;
    bool useWeaponDepthHack = false;
    bool noRemoveWhenUnbound = false;
    bool triggered = false;
    zkVec3 normal = vec3Zero;
    zkVec3 incoming = vec3Zero;
    zkVec3 bounce = vec3Zero;
    zkStr bindJoint;
    int bindEntityHandle = 0;  // 0 = none
};

#endif
