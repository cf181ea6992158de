#ifndef GAME_SPECIFIC_ZONES_GRAVITYZONES_H
#define GAME_SPECIFIC_ZONES_GRAVITYZONES_H

// Zones that give the entities inside them a gravity of their own and hand
// them back to normal gravity 200 ms after they leave (unless another
// gravity zone took them in first). The kinds differ in where the gravity
// points: one vector for the whole zone (blended over time by
// "setgravity"), the surface under a monster's feet (wall walking), or a
// centre point with a fixed or distance-grown strength. An entity standing
// in several gravity zones at once is pulled along the blend of their
// directions.

#include "game/specific/zones/VectorInterpolate.h"
#include "game/specific/zones/Zone.h"

// Sent to the entities a gravity or velocity zone takes in; handled by the entities that can turn.
extern const zkEventDef EV_WqShouldRemainAlignedToAxial;
extern const zkEventDef EV_WqOrientToGravity;

class wqGravityZoneBase : public wqZone {
    ZK_CLASS_PROTOTYPE(wqGravityZoneBase)

public:
    // The delay before an entity that left takes its normal gravity back.
    static constexpr int RESET_GRAVITY_DELAY_MS = 200;

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    bool AcceptsEntity(zkEntity* entity) override;

    // The centre that inward gravity points to.
    virtual zkVec3 GetGravityOrigin() const;
    // The zone's gravity for an entity at the point.
    virtual zkVec3 GetGravityAt(const zkVec3& point) const = 0;
    // The normalised blend of the directions of the other gravity zones the entity touches.
    virtual bool GetOtherZonesDirection(zkEntity* entity, zkVec3& direction) const;

    bool Reorients() const { return reorient; }
    bool KillsMonsters() const { return killMonsters; }
    const zkVec3& GetOriginOffset() const { return originOffset; }

protected:
    // Gives the entity this zone's gravity (blended with the other zones it
    // touches) and returns the gravity given.
    zkVec3 ApplyGravity(zkEntity* entity);
    // The entity is told to turn to the zone's gravity and to stop keeping axial.
    void TellEntered(zkEntity* entity) const;
    // The entity may keep axial again and takes its normal gravity back after the delay.
    void TellLeft(zkEntity* entity) const;
    // Damage of the zone's "def_monsterdamage".
    void DamageMonster(zkEntity* entity);

    bool reorient = false;
    bool killMonsters = false;
    bool showVector = false;
    zkVec3 originOffset = vec3Zero;
};

class wqGravityZone : public wqGravityZoneBase {
    ZK_CLASS_PROTOTYPE(wqGravityZone)

public:
    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    void Think() override;
    void EntityEntered(zkEntity* entity) override { TellEntered(entity); }
    void EntityLeft(zkEntity* entity) override { TellLeft(entity); }
    void EntityInside(zkEntity* entity) override;
    zkVec3 GetGravityAt(const zkVec3& point) const override;
    void WriteToSnapshot(zkBitMsgDelta& msg) const override;
    void ReadFromSnapshot(zkBitMsgDelta& msg) override;

    virtual zkVec3 GetDestinationGravity() const { return gravityInterp.endValue; }
    // Blends from the current gravity (or from none) to the new one over interpTime.
    virtual void Event_SetGravity(const zkVec3& gravity);

    int GetInterpTime() const { return interpTime; }
    const zkInterpolate<zkVec3>& GetGravityInterp() const { return gravityInterp; }

protected:
    mutable zkInterpolate<zkVec3> gravityInterp;
    int interpTime = 0;
    bool zeroGravOnChange = false;

private:
    void Event_SetGravityArg(const zkVec3* gravity) { Event_SetGravity(*gravity); }
    void PlayGravitySounds(const zkVec3& gravity);
};

// Only living AI: each one falls toward the surface under its own feet.
class wqAIWallwalkZone : public wqGravityZone {
    ZK_CLASS_PROTOTYPE(wqAIWallwalkZone)

public:
    static constexpr float SURFACE_REACH = 300.0f;

    void EntityInside(zkEntity* entity) override;
    bool AcceptsEntity(zkEntity* entity) override;
};

class wqGravityZoneInward : public wqGravityZoneBase {
    ZK_CLASS_PROTOTYPE(wqGravityZoneInward)

public:
    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    void EntityEntered(zkEntity* entity) override { TellEntered(entity); }
    void EntityLeft(zkEntity* entity) override;
    void EntityInside(zkEntity* entity) override;
    zkVec3 GetGravityAt(const zkVec3& point) const override;
    void WriteToSnapshot(zkBitMsgDelta& msg) const override;
    void ReadFromSnapshot(zkBitMsgDelta& msg) override;

    // Blends the strength factor from its current value over interpTime.
    virtual void Event_SetGravityFactor(float factor);

    // The strength factor now.
    float GetFactor() const;
    float GetMonsterGravFactor() const { return monsterGravFactor; }

protected:
    // The unit direction from the point to the centre (zero at the centre) and the distance.
    zkVec3 DirectionToCentre(const zkVec3& point, float& distance) const;

    mutable zkInterpolate<float> factorInterp;
    int interpTime = 0;
    float monsterGravFactor = 1.0f;
};

class wqGravityZoneSinkhole : public wqGravityZoneInward {
    ZK_CLASS_PROTOTYPE(wqGravityZoneSinkhole)

public:
    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    zkVec3 GetGravityAt(const zkVec3& point) const override;

protected:
    float maxMagnitude = 10000.0f;
    float minMagnitude = 0.0f;
};

#endif
