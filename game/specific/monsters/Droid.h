#ifndef GAME_SPECIFIC_MONSTERS_DROID_H
#define GAME_SPECIFIC_MONSTERS_DROID_H

// The droid: a small flying monster with a ring of electric burst beams it
// fires all at once (with radius damage), lashes out with when hurt or
// killed, and whose first beam now and then locks on to a nearby entity
// marked for it. A zip beam marks where its zips started; it grows a charge
// projectile on itself before letting it track its target. A healer droid
// has several lives, each loss restoring its health. It flies with its own
// air friction, without obstacle avoidance, and keeps its height only near
// its enemy.

#include "game/specific/ai/MonsterAI.h"

class wqBeamSystem;

// The zip beam's end, posted from the droid's flight unit.
extern const zkEventDef EV_Droid_EndZipBeams;

class wqDroid : public wqMonsterAI {
    ZK_CLASS_PROTOTYPE(wqDroid)

public:
    static constexpr int BURST_LIST_GRANULARITY = 16;
    static constexpr float SPIN_STEP = 10.0f;
    static constexpr int STATIC_SOUND_CHANNEL = SOUND_CHANNEL_BODY;
    static constexpr int MAX_STATIC_CANDIDATES = 4096;
    static constexpr int CHARGE_ON_PARM = 9;
    static constexpr int CHARGE_SIZE_PARM = 10;

    wqDroid();
    ~wqDroid() override;

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    void Think() override;
    void Show() override;
    void UpdateModelTransform() override;
    void ComputeRenderTransform(zkVec3& origin, zkMat3& axis) override;
    bool Pain(zkEntity* inflictor, zkEntity* attacker, int damage, const zkVec3& dir, int location) override;
    void Killed(zkEntity* inflictor, zkEntity* attacker, int damage, const zkVec3& dir, int location) override;
    float AdjustFlySpeed(zkVec3& vel) override;
    void FlyTurn() override;
    void FlyMove() override;
    zkProjectile* LaunchProjectile(const char* jointName, zkEntity* target, bool clampToCone,
                                   const zkDict* def) override;
    void Event_FlyZip() override;

    const zkList<int>& BurstBeams() const { return burstBeams; }
    wqBeamSystem* BurstBeam(int index) const;
    wqBeamSystem* ZipBeam() const;
    zkEntity* StaticTarget() const;
    zkEntity* ChargeShot() const;
    float ChargeSize() const { return chargeSize; }
    int Lives() const { return lives; }
    bool IsHealer() const { return healer; }
    float SpinAngle() const { return spinAngle; }
    float SavedFlyBobStrength() const { return savedFlyBobStrength; }
    float EnemyRange() const { return enemyRange; }
    float FlyDampening() const { return flyDampening; }

private:
    // Every burst beam that exists, fired along a spread about the axis; a fresh direction per beam.
    void FireBurst(const zkMat3* axis);
    // The burst along the damage, ended after the static duration.
    void LashOut(const zkVec3& dir);
    void ScheduleStaticBeam();
    zkEntity* FindStaticTarget() const;
    const zkDict* SelectedProjectileDict(const zkDict* def) const;

    void Event_StartStaticBeam();
    void Event_EndStaticBeam();
    void Event_StartBurst();
    void Event_EndBurst();
    void Event_StartChargeShot();
    void Event_EndChargeShot();
    void Event_StartPathing();
    void Event_EndPathing();
    void Event_EndZipBeams();
    void Event_HealerReset();

    zkList<int> burstBeams;  // entity handles; the first is also the static beam
    int zipBeam = 0;
    int staticTarget = 0;
    int chargeShot = 0;
    // Kept in saves for their place in the layout; nothing reads them.
    zkVec3 spareVector = vec3Zero;
    float chargeSize = 0.0f;
    float burstLength = 0.0f;
    float burstSpread = 0.0f;
    float burstDuration = 0.0f;
    float staticDuration = 0.0f;
    float spareFloat = 0.0f;
    int numBurstBeams = 0;
    zkVec3 beamOffset = vec3Zero;
    float savedFlyBobStrength = 0.0f;
    float enemyRange = 0.0f;
    float flyDampening = 0.0f;
    int lives = 0;
    float spinAngle = 0.0f;
    bool healer = false;
};

#endif
