#ifndef GAME_TARGET_H
#define GAME_TARGET_H

// Targets: invisible map entities that perform one action when activated,
// usually on the entities their own target keys name ("live targets": the
// handles that still resolve, in list order), sometimes on the local
// player, on every player in a client slot, on the game's global state or
// on the session. Most read their keys at activation, so a script (or the
// key-value target) may change what the next activation does.
//
// Target.cpp holds the targets that act on entities and the game; the ones
// that act on players live in TargetPlayer.cpp.

#include <functional>

#include "baselib/math/Vector.h"
#include "game/entity/Entity.h"

class zkPlayer;

extern const zkEventDef EV_CheckPlayerPos;
extern const zkEventDef EV_RestoreVolume;

class zkTarget : public zkEntity {
    ZK_CLASS_PROTOTYPE(zkTarget)

protected:
    // The entities of the target list whose handles still resolve, in order.
    zkList<zkEntity*> LiveTargets() const;
    // The entity's script object function of the name, taking the object as its one parameter;
    // a missing function, another parameter count or an object of the wrong type is a game error.
    const scriptFunction_t* CheckedObjectFunction(const zkEntity* ent, const char* funcName) const;
    // Starts a thread on the named function of each live target that has a
    // script object. The step, when given, runs after the function is found
    // and before the thread starts; false passes the target over.
    void CallOnTargets(const char* funcName, const std::function<bool(zkEntity*)>& beforeCall = nullptr) const;
};

class zkTarget_Remove : public zkTarget {
    ZK_CLASS_PROTOTYPE(zkTarget_Remove)

private:
    void Event_Activate(zkEntity* activator);
};

class zkTarget_Damage : public zkTarget {
    ZK_CLASS_PROTOTYPE(zkTarget_Damage)

public:
    // What it deals without a 'def_damage' of its own; the tractor beam names it too.
    static constexpr const char* DEFAULT_DAMAGE_DEF = "damage_generic";

private:
    void Event_Activate(zkEntity* activator);
};

class zkTarget_SessionCommand : public zkTarget {
    ZK_CLASS_PROTOTYPE(zkTarget_SessionCommand)

private:
    void Event_Activate(zkEntity* activator);
};

class zkTarget_EndLevel : public zkTarget {
    ZK_CLASS_PROTOTYPE(zkTarget_EndLevel)

public:
    // The level end; a game-specific subclass replaces it.
    virtual void Event_Activate(zkEntity* activator);

private:
    void Event_ActivateForward(zkEntity* activator) { Event_Activate(activator); }
};

class zkTarget_WaitForButton : public zkTarget {
    ZK_CLASS_PROTOTYPE(zkTarget_WaitForButton)

public:
    void Think() override;

private:
    void Event_Activate(zkEntity* activator);
};

class zkTarget_SetGlobalShaderTime : public zkTarget {
    ZK_CLASS_PROTOTYPE(zkTarget_SetGlobalShaderTime)

private:
    void Event_Activate(zkEntity* activator);
};

class zkTarget_SetShaderParm : public zkTarget {
    ZK_CLASS_PROTOTYPE(zkTarget_SetShaderParm)

private:
    void Event_Activate(zkEntity* activator);
};

class zkTarget_SetShaderTime : public zkTarget {
    ZK_CLASS_PROTOTYPE(zkTarget_SetShaderTime)

private:
    void Event_Activate(zkEntity* activator);
};

class zkTarget_FadeEntity : public zkTarget {
    ZK_CLASS_PROTOTYPE(zkTarget_FadeEntity)

public:
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);
    void Think() override;

private:
    void Event_Activate(zkEntity* activator);

    zkVec4 startColor = zkVec4(0.0f, 0.0f, 0.0f, 0.0f);
    int fadeStartTime = 0;
    int fadeEndTime = 0;
};

class zkTarget_LightFadeIn : public zkTarget {
    ZK_CLASS_PROTOTYPE(zkTarget_LightFadeIn)

private:
    void Event_Activate(zkEntity* activator);
};

class zkTarget_LightFadeOut : public zkTarget {
    ZK_CLASS_PROTOTYPE(zkTarget_LightFadeOut)

private:
    void Event_Activate(zkEntity* activator);
};

class zkTarget_Give : public zkTarget {
    ZK_CLASS_PROTOTYPE(zkTarget_Give)

public:
    void Spawn();
    // Names the spawned entities "givenitem_<n>"; process-wide, never reset or saved.
    static int givenItemCount;

private:
    void Event_Activate(zkEntity* activator);
};

class zkTarget_SetModel : public zkTarget {
    ZK_CLASS_PROTOTYPE(zkTarget_SetModel)

public:
    void Spawn();

private:
    void Event_Activate(zkEntity* activator);
};

class zkTarget_SetKeyVal : public zkTarget {
    ZK_CLASS_PROTOTYPE(zkTarget_SetKeyVal)

private:
    void Event_Activate(zkEntity* activator);
};

// A linear ramp of a value over time: integers and floats here, vectors
// with the blend of VectorInterpolate.h.
template <class T>
class zkInterpolate {
public:
    virtual ~zkInterpolate() = default;
    void Init(float start, float length, T from, T to) {
        startTime = start;
        duration = length;
        startValue = from;
        endValue = to;
        currentTime = start - 1.0f;
        currentValue = from;
    }
    // Computes once per distinct time.
    virtual T ValueAt(float time) {
        if (time != currentTime) {
            currentTime = time;
            const float elapsed = time - startTime;
            if (elapsed <= 0.0f) {
                currentValue = startValue;
            } else if (elapsed >= duration) {
                currentValue = endValue;
            } else {
                currentValue = Blend(elapsed / duration);
            }
        }
        return currentValue;
    }
    virtual T DeltaBetween(float time0, float time1) { return ValueAt(time1) - ValueAt(time0); }
    // The value the fraction of the way from the start to the end value; a number goes through float.
    T Blend(float fraction) const {
        return static_cast<T>(static_cast<float>(endValue - startValue) * fraction + static_cast<float>(startValue));
    }

    float startTime = 0.0f;
    float duration = 0.0f;
    T startValue{};
    T endValue{};
    float currentTime = 0.0f;
    T currentValue{};
};

// A ramp is saved as four floats: start time, duration, start and end values.
void WriteInterpolate(zkSaveGame* savefile, const zkInterpolate<float>& ramp);
void WriteInterpolate(zkSaveGame* savefile, const zkInterpolate<int>& ramp);
void ReadInterpolate(zkRestoreGame* savefile, zkInterpolate<float>& ramp);
void ReadInterpolate(zkRestoreGame* savefile, zkInterpolate<int>& ramp);

class zkTarget_SetFov : public zkTarget {
    ZK_CLASS_PROTOTYPE(zkTarget_SetFov)

public:
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);
    // Recorded only: nothing applies the ramp to a view.
    const zkInterpolate<int>& GetFovRamp() const { return fovRamp; }

private:
    void Event_Activate(zkEntity* activator);

    zkInterpolate<int> fovRamp;
};

class zkTarget_CallObjectFunction : public zkTarget {
    ZK_CLASS_PROTOTYPE(zkTarget_CallObjectFunction)

private:
    void Event_Activate(zkEntity* activator);
};

class zkTarget_EnableLevelWeapons : public zkTarget {
    ZK_CLASS_PROTOTYPE(zkTarget_EnableLevelWeapons)

private:
    void Event_Activate(zkEntity* activator);
};

class zkTarget_Tip : public zkTarget {
    ZK_CLASS_PROTOTYPE(zkTarget_Tip)

public:
    static constexpr int CHECK_INTERVAL_MS = 1000;

    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);
    bool IsRetired() const { return retired; }

private:
    void Event_Activate(zkEntity* activator);
    void Event_CheckPlayerPos();
    void RemoveTips(zkPlayer* player);
    void ShowTip(zkPlayer* player);

    bool retired = false;
};

class zkTarget_RemoveWeapons : public zkTarget {
    ZK_CLASS_PROTOTYPE(zkTarget_RemoveWeapons)

private:
    void Event_Activate(zkEntity* activator);
};

class zkTarget_LevelTrigger : public zkTarget {
    ZK_CLASS_PROTOTYPE(zkTarget_LevelTrigger)

private:
    void Event_Activate(zkEntity* activator);
};

class zkTarget_EnableStamina : public zkTarget {
    ZK_CLASS_PROTOTYPE(zkTarget_EnableStamina)

private:
    void Event_Activate(zkEntity* activator);
};

class zkTarget_FadeSoundClass : public zkTarget {
    ZK_CLASS_PROTOTYPE(zkTarget_FadeSoundClass)

private:
    void Event_Activate(zkEntity* activator);
    void Event_RestoreVolume();
};

// Every player in the client slots, skipping empty ones.
zkList<zkPlayer*> PlayersInClientSlots();

#endif
