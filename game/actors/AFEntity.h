#ifndef GAME_AFENTITY_H
#define GAME_AFENTITY_H

// Entities that own an articulated figure: the base (figure, combat model,
// impulses, bounce sounds and blood splats), the attachment that hangs on a
// figure at a joint (a head), the figure that can be blown apart, and the
// map-placed ragdolls with and without a separate head.

#include "game/actors/AF.h"
#include "game/specific/entity/AnimatedEntity.h"

class zkClipModel;
class zkRenderModel;

// A boolean spawn argument, the default when the key is missing.
inline bool DictBool(const zkDict& args, const char* key, const char* defaultText) {
    bool value = false;
    args.GetBool(key, defaultText, value);
    return value;
}

inline zkVec3 DictVector(const zkDict& args, const char* key, const char* defaultText) {
    zkVec3 value = vec3Zero;
    args.GetVector(key, defaultText, value);
    return value;
}

// "<gibbed>": the gibbed entity goes.
extern const zkEventDef EV_Gibbed;

class zkAFEntity_Base : public wqAnimatedEntity {
    ZK_CLASS_PROTOTYPE(zkAFEntity_Base)

public:
    static constexpr int MAX_SPLATS = 16;
    static constexpr float SPLAT_MIN_DISTANCE_SQR = 35.0f;
    static constexpr int BOUNCE_SOUND_INTERVAL = 500;

    zkAFEntity_Base();
    ~zkAFEntity_Base() override;

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    void Think() override;
    void FreeModelDef() override;
    bool UpdateJointControllers() override;
    bool GetVisualOffset(zkVec3& origin, zkMat3& axis) override;
    bool Collide(const traceResult_t& collision, const zkVec3& velocity) override;
    void GetImpactInfo(zkEntity* ent, int id, const zkVec3& point, impactInfo_t* info) override;
    void ApplyImpulse(zkEntity* ent, int id, const zkVec3& point, const zkVec3& impulse) override;
    void AddForce(zkEntity* ent, int id, const zkVec3& point, const zkVec3& force) override;
    void OpenEditor() override;
    zkClipModel* GetCombatModel() const override { return combatModel; }

    virtual bool LoadAF();
    virtual void LinkCombatModel();
    virtual void UnlinkCombatModel();
    virtual bool HandleImpulseSource(zkEntity* source);
    virtual bool WasSelfImpulse() const { return selfImpulse; }

    void SetCombatModel();
    void SetCombatContents(bool enable);
    void AddBindConstraints() { af.AddBindConstraints(); }
    void RemoveBindConstraints() { af.RemoveBindConstraints(); }
    int BodyForClipModelId(int id) const { return af.BodyForClipModelId(id); }
    const char* GetBodyName(int body) const { return af.GetBodyName(body); }
    bool IsActiveAF() const { return af.IsActive(); }
    zkAF* GetAF() { return &af; }
    // The figure's pose and binding keys, as a map file keeps them.
    void WritePoseToDict(zkDict& args) const;

    // The volume of a bounce at the impact speed (only speeds above 80 sound).
    static float BounceVolume(float speed);
    // Spawns the "def_drop<type>AF" entities of ent posed as ent is; the figures are listed.
    static void DropAFs(zkEntity* ent, const char* type, zkList<zkEntity*>* list);

protected:
    void Event_SetConstraintPosition(const char* name, const zkVec3* position);
    void Event_SetAFCollision(int enable);

    zkAF af;
    zkClipModel* combatModel = nullptr;
    int combatModelContents = 0;
    zkVec3 spawnOrigin = vec3Zero;
    zkMat3 spawnAxis = mat3Identity;
    int nextSoundTime = 0;
    int numSplats = 0;
    zkVec3 splatPositions[MAX_SPLATS];
    bool selfImpulse = false;

private:
    void PlayBounceSound(float speed);
    void LeaveBloodSplat(const traceResult_t& collision, float speed);
};

class zkAFAttachment : public wqAnimatedEntity {
    ZK_CLASS_PROTOTYPE(zkAFAttachment)

public:
    ~zkAFAttachment() override;

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    void Think() override;
    void Hide() override;
    void Show() override;
    void GetImpactInfo(zkEntity* ent, int id, const zkVec3& point, impactInfo_t* info) override;
    void ApplyImpulse(zkEntity* ent, int id, const zkVec3& point, const zkVec3& impulse) override;
    void AddForce(zkEntity* ent, int id, const zkVec3& point, const zkVec3& force) override;
    void Damage(zkEntity* inflictor, zkEntity* attacker, const zkVec3& dir, const char* damageDefName,
                float damageScale, int location) override;
    void AddDamageEffect(const traceResult_t& collision, const zkVec3& velocity, const char* damageDefName,
                         bool broadcast) override;
    zkClipModel* GetCombatModel() const override { return combatModel; }

    virtual void LinkCombatModel();
    virtual void UnlinkCombatModel();

    void SetBody(zkEntity* bodyEnt, const char* headModel, int joint);
    void ClearBody();
    zkEntity* GetBody() const { return body; }
    int GetAttachJoint() const { return attachJoint; }
    void SetCombatModel();
    void PlayIdleAnim(int blendTime);
    // Gives a head the scale of the body's "scale" key through its shader
    // parms; the scale, 1 without the key.
    float TakeBodyScale(const zkDict& bodyArgs);

private:
    // The joint in the clip-model number form the body reads.
    int JointClipModelId() const { return ~attachJoint; }

    zkEntity* body = nullptr;
    zkClipModel* combatModel = nullptr;
    int idleAnim = 0;
    int attachJoint = -1;
};

class zkAFEntity_Gibbable : public zkAFEntity_Base {
    ZK_CLASS_PROTOTYPE(zkAFEntity_Gibbable)

public:
    static constexpr float REMOVE_DELAY = 4.0f;
    static constexpr int GIB_INTERVAL = 200;
    static constexpr float GIB_SPEED = 75.0f;

    ~zkAFEntity_Gibbable() override;

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    void PresentRenderEntity() override;
    void Damage(zkEntity* inflictor, zkEntity* attacker, const zkVec3& dir, const char* damageDefName,
                float damageScale, int location) override;

    virtual void SpawnGibs(const zkVec3& dir, const char* damageDefName);
    virtual bool DamageCanGib(zkEntity* inflictor, zkEntity* attacker, const zkVec3& dir, const char* damageDefName);
    virtual void Gib(const zkVec3& dir, const char* damageDefName);

    bool IsGibbed() const { return gibbed; }
    int GetGibHealth() const { return gibHealth; }

    void Event_Gib(const char* damageDefName);
    // "activate" of the ragdolls: shown, woken and given their "init_" velocities.
    void Event_ActivateFigure(zkEntity* activator);

protected:
    void InitGibModel();
    void Event_Gibbed();

    zkRenderModel* gibModel = nullptr;
    int gibModelDefHandle = -1;
    bool gibbed = false;
    int gibHealth = 0;

private:
    const zkDict* DamageDefOrError(const char* damageDefName) const;
    void FlingPiece(zkEntity* piece, int index, const zkVec3& centre, const zkVec3& dir, bool nonSolid,
                    float removeDelay);
};

class zkAFEntity_Generic : public zkAFEntity_Gibbable {
    ZK_CLASS_PROTOTYPE(zkAFEntity_Generic)

public:
    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    void Think() override;

    bool keepRunningPhysics = false;
};

class zkAFEntity_WithAttachedHead : public zkAFEntity_Gibbable {
    ZK_CLASS_PROTOTYPE(zkAFEntity_WithAttachedHead)

public:
    ~zkAFEntity_WithAttachedHead() override;

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    void Think() override;
    void Hide() override;
    void Show() override;
    void ProjectOverlay(const zkVec3& origin, const zkVec3& dir, float size, const char* material) override;
    void LinkCombatModel() override;
    void UnlinkCombatModel() override;
    void Gib(const zkVec3& dir, const char* damageDefName) override;

    zkAFAttachment* GetHead() const;

private:
    void SetupHead();

    int head = 0;
};

#endif
