#ifndef GAME_SPECIFIC_VEHICLES_VEHICLE_H
#define GAME_SPECIFIC_VEHICLES_VEHICLE_H

// The pilotable vehicle base. An empty vehicle stands on a collision model
// loaded from a file (parked, or held by a dock); a piloted one is a box that
// only translates, pushed by the thrust its pilot's commands ask for, while
// the vehicle keeps its own orientation for drawing, the seat and the gun.
// The pilot owns the interface that links the two; the vehicle owns its gun
// (a fire controller whose ammunition is the vehicle's power) from the
// pilot's entry to the exit. Concrete vehicles decide whom they take.

#include "baselib/geometry/TraceModel.h"
#include "framework/input/UsercmdGen.h"
#include "game/physics/Physics_Vehicle.h"
#include "game/specific/entity/RenderEntity.h"
#include "renderer/material/ContentsFlags.h"

class wqPilotVehicleInterface;
class wqVehicleFireController;
class zkUserInterface;
class zkEventDef;

class wqVehicle : public wqRenderEntity {
    ZK_CLASS_PROTOTYPE(wqVehicle)

public:
    // Contents of either set-up, and the clip masks.
    static constexpr int VEHICLE_CONTENTS = CONTENTS_MONSTERCLIP | CONTENTS_MOVEABLECLIP | CONTENTS_BODY;
    static constexpr int INACTIVE_CLIP_MASK =
        CONTENTS_SOLID | CONTENTS_PLAYERCLIP | CONTENTS_MONSTERCLIP | CONTENTS_BODY | CONTENTS_FORCEFIELD |
        CONTENTS_VEHICLECLIP;
    static constexpr int ACTIVE_CLIP_MASK = CONTENTS_SOLID | CONTENTS_BODY | CONTENTS_FORCEFIELD | CONTENTS_VEHICLECLIP;
    static constexpr float ACTIVE_THRUST_SCALE = 0.1f;
    static constexpr float THRUST_EPSILON = 0.001f;
    static constexpr float IMPACT_SOUND_SPEED = 40.0f;
    static constexpr float IMPACT_SOUND_FULL_SPEED = 650.0f;
    static constexpr float IMPACT_DAMAGE_SPEED = 200.0f;
    static constexpr float IMPACT_DAMAGE_FULL_SPEED = 600.0f;
    static constexpr int REMOVE_AFTER_HIDE_MS = 3000;
    static constexpr int DIALOGUE_EXPLODE_DELAY_MS = 1000;
    static constexpr int EJECT_EVENT = 6;                     // network event: the pilot leaves
    static constexpr int CHANNEL_ACTIVATION = SOUND_CHANNEL_ANY;
    static constexpr int CHANNEL_BOUNCE = SOUND_CHANNEL_BODY3;
    static constexpr int CHANNEL_IN_USE = 15;
    static constexpr int CHANNEL_DYING = 21;
    static constexpr int CHANNEL_THRUST = 22;
    static constexpr int ROOM_CLIP_ID = 254;
    static constexpr float MIN_BOX_HALF_SIZE = 1.0f;
    static constexpr int ROOM_MAX_TOUCHING = 4096;
    static constexpr int SNAPSHOT_POWER_BITS = 20;
    static constexpr int SNAPSHOT_POWER_MAX = (1 << SNAPSHOT_POWER_BITS) - 1;
    static constexpr int SNAPSHOT_HEALTH_BITS = 12;
    static constexpr int SNAPSHOT_HEALTH_MAX = (1 << SNAPSHOT_HEALTH_BITS) - 1;
    static constexpr int SNAPSHOT_MUZZLE_BITS = 8;

    wqVehicle();
    ~wqVehicle() override;

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    // ---- the vehicle's own operations, in this order ----
    virtual void GetPilotPosition(zkVec3& out) const;
    virtual void GetPilotAxis(zkMat3& out) const;
    virtual void ApplyBoost(const zkVec3& thrust) { (void)thrust; }
    virtual void ApplyImpactPush(const zkVec3& dir);
    virtual void SetDock(zkEntity* newDock);
    virtual void ClearDock() { dock = 0; }
    virtual bool IsDocked() const;
    virtual zkEntity* GetPilot() const;
    virtual wqPilotVehicleInterface* GetPilotInterface() const { return pilotInterface; }
    virtual void SetPilotInterface(wqPilotVehicleInterface* iface) { pilotInterface = iface; }
    virtual float GetThrustFactor() const { return thrustFactor; }
    virtual bool WillAcceptPilot(zkEntity* candidate) = 0;
    virtual void AcceptPilot(wqPilotVehicleInterface* iface);
    virtual void VehicleHook141() {}
    virtual void EjectPilot();
    virtual bool HasRoomForPilot(zkEntity* candidate);
    virtual void SwitchToActive();
    virtual void SwitchToInactive();
    virtual bool HasPilot() const;
    virtual bool IsVacant() const { return !HasPilot(); }
    virtual void GetFireOrigin(zkVec3& out) const;
    virtual void GetFireAxis(zkMat3& out) const { out = axis; }
    virtual void UpdateGravity();
    virtual void ProcessPilotInput(const userCommand_t* cmd, const zkAngles* viewAngles);
    virtual float GetFireRecoil() const;
    virtual float GetFireRate() const;
    virtual void UpdateHud(zkUserInterface* hud);
    virtual void ProcessImpulse(int impulse);
    virtual const zkEventDef* FindFunctionEvent(const char* name) const;
    virtual void InitAIScriptFunctions();
    virtual void SetupPhysics();
    virtual void InitInactivePhysics();
    virtual void InitActivePhysics();
    virtual void SetInactiveModel();
    virtual void SetActiveModel();
    virtual void CreateHeadlight();
    virtual void FreeHeadlight();
    virtual void SetHeadlight(bool on);
    virtual void CreateDomeLight();
    virtual void FreeDomeLight();
    virtual void StopAndHide();
    virtual void KillPilot(int action, zkEntity* pilot, zkEntity* attacker, const zkVec3& dir);
    virtual void PerformDeathAction(zkEntity* attacker, const zkVec3& dir);
    virtual void Event_FireCannon();

    // ---- entity overrides ----
    const zkVec3& GetViewOrigin() override;
    void ReleaseTrackingReferences(zkEntity* portal) override;
    const zkMat3& GetAxis(int id = 0) const override;
    void ResetGravity() override { UpdateGravity(); }
    void Think() override;
    void PresentRenderEntity() override;
    void UpdateVisuals() override;
    void SetAxis(const zkMat3& newAxis) override;
    bool Collide(const traceResult_t& trace, const zkVec3& velocity) override;
    void ApplyImpulse(zkEntity* ent, int id, const zkVec3& point, const zkVec3& impulse) override;
    void Damage(zkEntity* inflictor, zkEntity* attacker, const zkVec3& dir, const char* damageDefName,
                float damageScale, int location) override;
    void Killed(zkEntity* inflictor, zkEntity* attacker, int damage, const zkVec3& dir, int location) override;
    bool HandleSingleGuiCommand(zkEntity* entityGui, zkLexer* src) override;
    void ClientPredictionThink() override { Think(); }
    void WriteToSnapshot(zkBitMsgDelta& msg) const override;
    void ReadFromSnapshot(zkBitMsgDelta& msg) override;
    bool ClientReceiveEvent(int event, int time, zkBitMsg& msg) override;

    // ---- power, health and the pilot ----
    bool ConsumePower(int amount);
    bool HasPower(int amount) const { return amount <= currentPower; }
    void GivePower(int amount);
    void GiveHealth(int amount);
    bool HasInfinitePower() const;
    bool PilotHasNoclip() const;
    bool IsPilotInDialogue() const;
    void ProcessButtons(const userCommand_t* cmd);
    void CheckImpulse(const userCommand_t* cmd);
    void RestorePilotInterface(wqPilotVehicleInterface* iface);
    wqVehicleFireController* CreateFireController();

    int GetPower() const { return currentPower; }
    float GetThrustScale() const { return thrustScale; }
    bool IsHeadlightOn() const { return headlightOn; }
    zkEntity* GetHeadlight() const;
    zkEntity* GetDomeLight() const;
    zkEntity* GetDock() const;
    zkEntity* GetLastAttacker() const;
    int GetLastDamageTime() const { return lastDamageTime; }
    wqVehicleFireController* GetFireController() const { return fireController; }
    wqPhysics_Vehicle& GetVehiclePhysics() { return physicsObj; }
    const userCommand_t& GetOldCommand() const { return oldCommand; }
    void SuppressAttack() { suppressAttack = true; }
    void SuppressAltAttack() { suppressAltAttack = true; }
    int GetDockForSnapshot() const { return dock; }

protected:
    // The pilot when it is a game player, else null.
    class wqPlayer* GetPlayerPilot() const;
    // The fire information a pilot of this kind uses.
    const zkDict* FireInfoFor(const zkEntity* pilot) const;
    int PowerLimit() const { return spawnArgs.GetInt("maxPower", "0"); }
    // The piloted shape: the box of "mins" and "maxs", at least MIN_BOX_HALF_SIZE each way when it has no volume.
    zkTraceModel ActiveBox() const;

    wqPhysics_Vehicle physicsObj;
    zkMat3 axis = mat3Identity;
    wqPilotVehicleInterface* pilotInterface = nullptr;
    wqVehicleFireController* fireController = nullptr;
    userCommand_t oldCommand{};
    int headlight = 0;
    int domeLight = 0;
    bool headlightOn = false;
    int currentPower = 0;
    float thrustFactor = 0.0f;
    float thrustMin = 0.0f;
    float thrustMax = 0.0f;
    float thrustAccel = 0.0f;
    float thrustScale = 0.0f;
    float dockBoostFactor = 0.0f;
    int dock = 0;
    int lastAttacker = 0;
    int lastDamageTime = 0;
    int savedClipMask = 0;
    int savedContents = 0;
    bool damageSelfOnCollision = false;
    bool damageOtherOnCollision = false;
    bool suppressAttack = false;
    bool suppressAltAttack = false;
    int thrusterCost = 0;
    int thrustStartTime = 0;
    const zkEventDef* attackEvent = nullptr;
    const zkEventDef* attackDoneEvent = nullptr;
    const zkEventDef* altAttackEvent = nullptr;
    const zkEventDef* altAttackDoneEvent = nullptr;
    bool noDamage = false;

private:
    // Exit by fire for one button; true when the pressed button ended processing.
    bool TryFireToExit(const userCommand_t* cmd, int button, const char* key);
    // Held / released processing of one button's event pair.
    void ProcessButtonEvents(const userCommand_t* cmd, int button, bool& suppress, const zkEventDef* heldEvent,
                             const zkEventDef* doneEvent);
    void ApplyThrust(const userCommand_t* cmd);
    // Whether damage from this attacker is refused before any of it is taken.
    bool RefusesDamageFrom(const zkEntity* attacker, const char* damageDefName) const;
    void DamagePilotShare(zkEntity* inflictor, zkEntity* attacker, const zkVec3& dir, const char* damageDefName,
                          float damageScale, zkStr& defName);
    void PostExplode(zkEntity* attacker, const zkVec3& dir, int delayMs);
    void CollisionDamage(const traceResult_t& trace, float speed);
    void ReadSnapshotHandles(int newDock, int newDomeLight);

    void Event_VehicleExplode(zkEntity* attacker, float x, float y, float z);
    void Event_GetIn(zkEntity* actor);
    void Event_GetOut();
    void Event_Fire(int on);
    void Event_AltFire(int on);
    void Event_OrientTowards(const zkVec3* point, float rate);
    void Event_ThrustTowards(const zkVec3* point, float rate);
    void Event_ReleaseControl();
    void Event_EjectPilot();

    zkVec3 viewOrigin = vec3Zero;
};

#endif
