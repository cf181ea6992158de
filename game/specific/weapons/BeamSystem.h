#ifndef GAME_SPECIFIC_WEAPONS_BEAMSYSTEM_H
#define GAME_SPECIFIC_WEAPONS_BEAMSYSTEM_H

// One to eight segmented beams from the entity's origin to a target: a world
// point, an entity, a joint of an animated entity or a body of an
// articulated figure. Each beam's shape is a small program of commands in
// its beam declaration; every frame the entity runs them to place up to 32
// nodes per beam, turns the nodes into its own local space and hands the
// node block to the beam render model.

#include "baselib/math/Matrix.h"
#include "game/entity/Entity.h"

class wqDeclBeam;
struct beamNodeFunction_t;

extern const zkEventDef EV_BeamSystem_SetPhaseScale;
extern const zkEventDef EV_BeamSystem_SetOffsetScale;
extern const zkEventDef EV_BeamSystem_ToggleBeamLength;

class wqBeamSystem;

// One beam: its slice of the node block, its owner and its control points.
struct beamInfo_t {
    static constexpr int NUM_CONTROL_POINTS = 8;
    zkVec3* nodes = nullptr;
    wqBeamSystem* owner = nullptr;
    zkVec3 controlPoints[NUM_CONTROL_POINTS];
};

class wqBeamSystem : public zkEntity {
    ZK_CLASS_PROTOTYPE(wqBeamSystem)

public:
    static constexpr int THINK_BEAM = 0x10;
    static constexpr float DEFAULT_BOUNDS_HALF = 16.0f;
    static constexpr int MODEL_NAME_BUFFER = 128;

    wqBeamSystem();
    ~wqBeamSystem() override;

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    void Think() override;
    void UpdateVisuals() override;
    void SetAxis(const zkMat3& axis) override;
    void ClientPredictionThink() override;
    void WriteToSnapshot(zkBitMsgDelta& msg) const override;
    void ReadFromSnapshot(zkBitMsgDelta& msg) override;

    virtual void SetBeam(const char* declName);
    virtual float GetTimeOffset() const { return timeOffset; }
    virtual void SetTargetLocation(const zkVec3& point);
    virtual void SetTargetEntity(zkEntity* ent, const char* jointName, const zkVec3& offset);
    virtual void SetTargetEntityId(zkEntity* ent, int id, const zkVec3& offset);
    virtual bool IsActivated() const { return activated; }
    virtual void Activate(bool on);
    virtual zkVec3 GetTargetLocation();
    virtual zkMat3 GetBeamAxis() const { return beamAxis; }
    virtual void SetArcVector(const zkVec3& vec) { arcVector = vec; }
    virtual const zkVec3& GetArcVector() const { return arcVector; }
    virtual float GetPhaseScale() const { return phaseScale; }
    virtual void SetPhaseScale(float scale) { phaseScale = scale; }
    virtual float GetOffsetScale() const { return offsetScale; }
    virtual void SetOffsetScale(float scale) { offsetScale = scale; }
    virtual float GetBeamLength() const { return beamLength; }
    virtual void SetBeamLength(float length);
    virtual void SetRigidBeamLength(bool rigid) { rigidBeamLength = rigid; }
    virtual void ExecuteBeamCommands(int beam, beamInfo_t& info);
    virtual void ToggleActive() { Activate(!IsActivated()); }

    // The spline point at t over the eight control points.
    static zkVec3 EvaluateSpline(const zkVec3 (&controlPoints)[beamInfo_t::NUM_CONTROL_POINTS], float t);

    // A beam entity of the declaration (".beam" added when the name has no
    // dot) at the origin and axis; null for an empty name.
    static wqBeamSystem* SpawnBeam(const zkVec3& origin, const char* declName, const zkMat3& axis, bool localOnly);

    const zkStr& GetBeamName() const { return beamName; }
    const wqDeclBeam* GetBeamDecl() const { return beamDecl; }
    int GetNumBeams() const { return numBeams; }
    int GetNumNodes() const;
    const beamInfo_t& GetBeamInfo(int beam) const { return beamInfos[beam]; }
    zkEntity* GetTargetEntity() const;
    int GetTargetId() const { return targetId; }
    void SetVisibilityOwner(zkEntity* ent);

    void Event_Activate(zkEntity* activator);
    void Event_SetPhaseScale(float scale) { SetPhaseScale(scale); }
    void Event_SetOffsetScale(float scale) { SetOffsetScale(scale); }

private:
    // The target as a fixed point; the entity, when given, is kept without a part.
    void AimAtPoint(zkEntity* ent, const zkVec3& point);
    // The target as a part (joint or body id) of the entity, with the offset in its frame.
    void AimAtPart(zkEntity* ent, int id, const zkVec3& offset);
    void FreeBeams();
    void AllocateBeams();
    void BuildRecords();
    void Seed();
    float NextRandom();
    // False when the target sits on the origin: the frame shows nothing new.
    bool UpdateBeams();
    void NodesToLocalSpace(beamInfo_t& info) const;
    bool AimAtTarget();
    // Warns once per declaration of a control-point index it cannot use.
    bool ControlPointIndexValid(int index);
    // The beams of the declaration as it stands now; 1 without one.
    int DeclaredBeams() const;
    void SplineLinearToTarget(beamInfo_t& info, const zkVec3& origin, const zkVec3& target) const;
    void SplineArcToTarget(beamInfo_t& info, const zkVec3& origin, const zkVec3& target) const;
    void AddSine(beamInfo_t& info, const beamNodeFunction_t& command, float phaseTime, float amplitudeScale) const;
    void ConvertSplineToNodes(beamInfo_t& info) const;
    void NodeLinearToTarget(beamInfo_t& info, const zkVec3& origin, const zkVec3& target) const;
    void NodeElectric(beamInfo_t& info, const zkVec3& amount);

    zkStr beamName;
    const wqDeclBeam* beamDecl;
    beamInfo_t* beamInfos;
    int numBeams;
    zkVec3* nodeBlock;
    int randomSeed;
    float timeOffset;
    int visibilityOwner;
    zkMat3 beamAxis;
    zkVec3 arcVector;
    zkVec3 targetLocation;
    int targetEntity;
    zkVec3 targetOffset;
    int targetId;
    float beamLength;
    bool rigidBeamLength;
    float phaseScale;
    float offsetScale;
    bool activated;
    const wqDeclBeam* warnedDecl;
};

#endif
