#ifndef GAME_ANIMATEDENTITY_H
#define GAME_ANIMATEDENTITY_H

// An entity whose model is a skeletal mesh driven by its own animator. The
// animator chooses the model through a model definition; the entity hands
// the animator's joint frame to its render entity, services the animations
// every frame it thinks, reports joint positions in world space and keeps
// the smoke of damage effects following their joints.
//
// The game's own layer over this code is game/specific/entity/AnimatedEntity.h.

#include "game/specific/anim/Animator.h"
#include "game/specific/entity/RenderEntity.h"

class zkDeclEntityDef;
class zkDecl;

class zkAnimatedEntity : public wqRenderEntity {
    ZK_CLASS_PROTOTYPE(zkAnimatedEntity)

public:
    // Network event: a damage effect on a joint.
    static constexpr int EVENT_ADD_DAMAGE_EFFECT = 6;
    // Surface type damage effects use where the material names none ("metal").
    static constexpr int DEFAULT_SURFACE_TYPE = 1;

    zkAnimatedEntity();
    ~zkAnimatedEntity() override;

    void Think() override;
    void SetModel(const char* modelName) override;
    zkAnimator* GetAnimator() override { return &animator; }
    void AddDamageEffect(const traceResult_t& collision, const zkVec3& velocity, const char* damageDefName,
                         bool broadcast) override;
    void ClientPredictionThink() override;
    bool ClientReceiveEvent(int event, int time, zkBitMsg& msg) override;
    virtual void UpdateAnimation();
    virtual bool GetJointWorldTransformAt(int jointHandle, int time, zkVec3& origin, zkMat3& axis);
    virtual int GetDefaultSurfaceType(int jointNum, const zkVec3& localOrigin, const zkVec3& localNormal) const;

    // Model space to world space through the render transform.
    void LocalToWorldTransform(zkVec3& origin, zkMat3& axis);
    // The joint's model-space transform in an anim at a time, whatever the animator plays.
    bool GetJointTransformForAnim(int jointHandle, int animNum, int frameTime, zkVec3& origin, zkMat3& axis);

    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    // ---- damage effects on joints ----
    struct damageEffect_t {
        int jointNum;
        zkVec3 localOrigin;
        zkVec3 localNormal;
        int startTime;  // 0 = finished, freed by the next update
        const zkDecl* particle;
        damageEffect_t* next;
    };

    void ApplySurfaceDamageEffect(int jointNum, const zkVec3& localOrigin, const zkVec3& localNormal,
                                  const zkVec3& localDir, const zkDecl* damageDef, const zkMaterial* collisionMaterial);
    void UpdateDamageEffects();

    wqAnimator animator;
    damageEffect_t* damageEffects;

private:
    void UseAnimatorModel(zkRenderModel* model);
    void UnbindJointChildren();
    void FreeFinishedDamageEffects();
    bool ReceiveDamageEffect(zkBitMsg& msg);
    // The value of the key in the spawn arguments, else in the damage def; empty when neither has one.
    const char* SurfaceKey(const char* key, const zkDict* damageArgs) const;
    // A random value of the keys beginning with the prefix: spawn arguments first, then the damage def.
    const char* RandomSurfaceKey(const char* prefix, const zkDict* damageArgs) const;

    // Script events on joints.
    void Event_GetJointHandle(const char* jointName);
    void Event_ClearAllJoints();
    void Event_ClearJoint(int jointNum);
    void Event_SetJointPos(int jointNum, int transformType, const zkVec3* pos);
    void Event_SetJointAngle(int jointNum, int transformType, const zkVec3* angles);
    void Event_GetJointPos(int jointNum);
    void Event_GetJointAngle(int jointNum);
    // The joint's world transform now; warns when the joint is out of range.
    bool JointNow(int jointNum, zkVec3& origin, zkMat3& axis);
};

#endif
