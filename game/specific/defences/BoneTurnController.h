#ifndef GAME_SPECIFIC_DEFENCES_BONETURNCONTROLLER_H
#define GAME_SPECIFIC_DEFENCES_BONETURNCONTROLLER_H

// Turns one joint of an animated entity toward target angles, a fixed step
// per update on each axis, within per-axis limits, and tells how far each
// axis has come. The step assumes one game tic per update, so a controller
// updated every think turns at its rate in game time.

#include "baselib/math/Angles.h"

class zkEntity;
class zkRestoreGame;
class zkSaveGame;

class wqBoneTurnController {
public:
    // Seconds one update stands for: one game tic.
    static constexpr float UPDATE_SECONDS = 0.016f;

    void Init(zkEntity* newOwner, const char* jointName, const zkAngles& minimum, const zkAngles& maximum,
              const zkAngles& turnRate, const zkAngles& jointScale);
    // False when the angles had to be clamped to the limits.
    bool SetTarget(const zkAngles& angles);
    // Brings the target within the limits (the minimum wins when they cross); true when it changed.
    bool ClampTarget();
    bool IsAxisDone(int axis) const { return current[axis] == target[axis]; }
    void Update();

    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    int GetJoint() const { return joint; }
    float GetProgress(int axis) const { return progress[axis]; }
    const zkAngles& GetTarget() const { return target; }
    const zkAngles& GetCurrent() const { return current; }

private:
    float progress[3] = {0.0f, 0.0f, 0.0f};
    float total[3] = {0.0f, 0.0f, 0.0f};
    int joint = -1;
    zkAngles target = zkAngles(0.0f, 0.0f, 0.0f);
    zkAngles current = zkAngles(0.0f, 0.0f, 0.0f);
    zkAngles minAngles = zkAngles(0.0f, 0.0f, 0.0f);
    zkAngles maxAngles = zkAngles(0.0f, 0.0f, 0.0f);
    zkAngles scale = zkAngles(1.0f, 1.0f, 1.0f);
    zkAngles rate = zkAngles(0.0f, 0.0f, 0.0f);
    zkEntity* owner = nullptr;
};

#endif
