#ifndef GAME_SPECIFIC_TARGETS_GAMETARGETS_H
#define GAME_SPECIFIC_TARGETS_GAMETARGETS_H

// The game's own relays: invisible entities that do one thing to their
// targets (or to the activating player) when something activates them.
// Keys are read at each activation unless a class keeps them from spawn.

#include "game/entity/EntityChannels.h"
#include "game/world/Target.h"
#include "game/physics/forces/Force_Field.h"

class wqPlayer;

// Gives each target the skin of "skinName"; a target already wearing a skin returns to its default look.
class wqTarget_SetSkin : public zkTarget {
    ZK_CLASS_PROTOTYPE(wqTarget_SetSkin)

public:
    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

private:
    void Event_Activate(zkEntity* activator);

    zkStr skinName;
};

class wqTarget_Enable : public zkTarget {
    ZK_CLASS_PROTOTYPE(wqTarget_Enable)

private:
    void Event_Activate(zkEntity* activator);
};

class wqTarget_Disable : public zkTarget {
    ZK_CLASS_PROTOTYPE(wqTarget_Disable)

private:
    void Event_Activate(zkEntity* activator);
};

// Shakes the physics objects inside its volume for "shake_time" seconds and
// stops the camera smoothing of the players standing in it meanwhile.
class wqTarget_Earthquake : public zkTarget {
    ZK_CLASS_PROTOTYPE(wqTarget_Earthquake)

public:
    static constexpr float TORQUE_PER_SEVERITY = 40.0f;

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);
    void Think() override;

    int GetShakeTime() const { return shakeTime; }
    const zkForce_Field& GetForceField() const { return forceField; }

private:
    void Event_Activate(zkEntity* activator);
    void Event_TurnOff();

    int shakeTime = 0;  // ms
    float shakeSeverity = 0.0f;
    zkForce_Field forceField;
};

// Sets "_color" and the "shaderParm<n>" keys on its targets; with "toggle" a
// 0 or 1 parameter flips in the spawn arguments for the next activation.
class wqTarget_SetLightParm : public zkTarget {
    ZK_CLASS_PROTOTYPE(wqTarget_SetLightParm)

public:
    static constexpr int LAST_PARM = 12;

private:
    void Event_Activate(zkEntity* activator);
};

class wqTarget_PlayWeaponAnim : public zkTarget {
    ZK_CLASS_PROTOTYPE(wqTarget_PlayWeaponAnim)

private:
    void Event_Activate(zkEntity* activator);
};

// Seats the activating player in the last vehicle among the targets.
class wqTarget_ControlVehicle : public zkTarget {
    ZK_CLASS_PROTOTYPE(wqTarget_ControlVehicle)

private:
    void Event_Activate(zkEntity* activator);
};

// Hands the activating player to the last rail ride among the targets.
class wqTarget_AttachToRail : public zkTarget {
    ZK_CLASS_PROTOTYPE(wqTarget_AttachToRail)

private:
    void Event_Activate(zkEntity* activator);
};

class wqTarget_EnableReactions : public zkTarget {
    ZK_CLASS_PROTOTYPE(wqTarget_EnableReactions)

private:
    void Event_Activate(zkEntity* activator);
};

class wqTarget_DisableReactions : public zkTarget {
    ZK_CLASS_PROTOTYPE(wqTarget_DisableReactions)

private:
    void Event_Activate(zkEntity* activator);
};

class wqTarget_EnablePassageway : public zkTarget {
    ZK_CLASS_PROTOTYPE(wqTarget_EnablePassageway)

private:
    void Event_Activate(zkEntity* activator);
};

class wqTarget_DisablePassageway : public zkTarget {
    ZK_CLASS_PROTOTYPE(wqTarget_DisablePassageway)

private:
    void Event_Activate(zkEntity* activator);
};

// Activates its targets on the beats of "pattern": 'x' fires, 'o' rests, each one "timestep" long.
class wqTarget_PatternRelay : public zkTarget {
    ZK_CLASS_PROTOTYPE(wqTarget_PatternRelay)

public:
    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

private:
    void Event_Activate(zkEntity* activator);
    void Event_TriggerTargets();

    float timeStep = 1.0f;  // seconds
};

// Shows a line of text on the local player's HUD for "duration" seconds.
class wqTarget_Subtitle : public zkTarget {
    ZK_CLASS_PROTOTYPE(wqTarget_Subtitle)

private:
    void Event_Activate(zkEntity* activator);
    void Event_TurnOff();
};

// Starts the "call" function of each target's script object in a thread of its own.
class wqTarget_FollowPath : public zkTarget {
    ZK_CLASS_PROTOTYPE(wqTarget_FollowPath)

private:
    void Event_Activate(zkEntity* activator);
};

// Swaps the locked state of each door among the targets.
class wqTarget_LockDoor : public zkTarget {
    ZK_CLASS_PROTOTYPE(wqTarget_LockDoor)

private:
    void Event_Activate(zkEntity* activator);
};

// Shows or removes the local player's full-screen overlay GUI.
class wqTarget_DisplayGui : public zkTarget {
    ZK_CLASS_PROTOTYPE(wqTarget_DisplayGui)

private:
    void Event_Activate(zkEntity* activator);
};

class wqTarget_Autosave : public zkTarget {
    ZK_CLASS_PROTOTYPE(wqTarget_Autosave)

public:
    static constexpr const char* TITLE_FORMAT_KEY = "#str_00838";

    // The save title the language's format gives the name, read as printf would ("%%", at most one "%s");
    // the name alone when the format is unusable or the language lacks it.
    static zkStr SaveTitle(const char* name);

private:
    void Event_Activate(zkEntity* activator);
};

class wqTarget_Show : public zkTarget {
    ZK_CLASS_PROTOTYPE(wqTarget_Show)

private:
    void Event_Activate(zkEntity* activator);
};

class wqTarget_Hide : public zkTarget {
    ZK_CLASS_PROTOTYPE(wqTarget_Hide)

private:
    void Event_Activate(zkEntity* activator);
};

// Kept for maps that place it; gathering players is not part of this game.
class wqTarget_ConsolidatePlayers : public zkTarget {
    ZK_CLASS_PROTOTYPE(wqTarget_ConsolidatePlayers)

private:
    void Event_Activate(zkEntity* activator);
};

// Kept for maps that place it; warping players is not part of this game.
class wqTarget_WarpPlayers : public zkTarget {
    ZK_CLASS_PROTOTYPE(wqTarget_WarpPlayers)

private:
    void Event_Activate(zkEntity* activator);
};

// The level end with the next map's loading screen prepared and a
// possessed or spirit-walking player brought back to its own body first.
class wqTarget_EndLevel : public zkTarget_EndLevel {
    ZK_CLASS_PROTOTYPE(wqTarget_EndLevel)

public:
    static constexpr int POSSESSION_END_HEALTH = 50;

    void Event_Activate(zkEntity* activator) override;

    // Whether the text can name a map and nothing else: no quotes, blanks or command breaks. A map
    // may lie in a sub-folder of "maps/" ("game/level2"); every folder is a plain name, never
    // "." or "..", and the path is relative.
    static bool IsPlainMapName(const char* name);

private:
    void PrepareLoadingGui(const zkStr& mapName) const;
    static void ReturnPlayerToBody(wqPlayer* player);
};

#endif
