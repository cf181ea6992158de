#ifndef GAME_SPECIFIC_PROPS_ROLLINGPROPS_H
#define GAME_SPECIFIC_PROPS_ROLLINGPROPS_H

// Props whose drawn model rolls with the ground distance they cover, apart
// from the turning of their rigid body: a barrel about its long axis and a
// ball about any horizontal axis. The ball may carry a projected light and
// is kicked sideways when walked into.

#include "game/specific/props/Moveable.h"

class wqBarrel : public wqMoveable {
    ZK_CLASS_PROTOTYPE(wqBarrel)

public:
    // At and above this |roll axis . gravity| the barrel stands on its end and does not roll.
    static constexpr float STANDING_DOT = 0.7f;

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    void Think() override;
    void ClientPredictionThink() override;
    bool GetVisualOffset(zkVec3& origin, zkMat3& axis) override;

    float GetRadius() const { return radius; }
    float GetAdditionalRotation() const { return additionalRotation; }
    const zkMat3& GetAdditionalAxis() const { return additionalAxis; }
    const zkVec3& GetLastOrigin() const { return lastOrigin; }
    const zkMat3& GetLastAxis() const { return lastAxis; }

private:
    void Roll(const zkVec3& origin, const zkMat3& axis);

    float radius = 1.0f;
    int barrelAxis = 2;
    zkVec3 lastOrigin = vec3Zero;
    zkMat3 lastAxis = mat3Identity;
    float additionalRotation = 0.0f;
    zkMat3 additionalAxis = mat3Identity;
};

class wqSphere : public wqMoveable {
    ZK_CLASS_PROTOTYPE(wqSphere)

public:
    // A step this long or longer (squared) in one frame is a jump, not a roll.
    static constexpr float MAX_ROLL_STEP_SQR = 20.0f;

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    void Think() override;
    void ClientPredictionThink() override;
    bool GetVisualOffset(zkVec3& origin, zkMat3& axis) override;

    float GetRadius() const { return radius; }
    const zkMat3& GetRollAxis() const { return rollAxis; }
    zkEntity* GetLight() const;

private:
    void SpawnLight();
    void Event_SphereTouch(zkEntity* other, traceResult_t* trace);

    float radius = 1.0f;
    zkVec3 lastOrigin = vec3Zero;
    zkMat3 rollAxis = mat3Identity;
    int light = 0;  // entity handle
};

#endif
