#ifndef GAME_PHYSICS_ACTOR_PHYSICS_WALLWALKPLAYER_H
#define GAME_PHYSICS_ACTOR_PHYSICS_WALLWALKPLAYER_H

// The player physics the game's player embeds: the plain player moves plus
// a box with its own orientation that turns toward the up of whatever
// gravity acts on it. Gravity can change per player (gravity zones,
// wall-walk surfaces), so the player walks on walls and ceilings; the ground
// test is made relative to the box's own up, and every change of position
// and orientation goes to the owning player's camera interpolator so that
// the view follows smoothly.
//
// The box's axis is the actor's clip-model axis; GetOrigin answers the
// movement state's origin rather than the clip model's, because the clip
// model is unlinked (and may be elsewhere) while a move runs.

#include "game/entity/MatterTypes.h"
#include "game/physics/actor/Physics_Player.h"

class wqCameraInterpolator;
class wqPlayer;

class wqPhysics_Player : public zkPhysics_Player {
    ZK_CLASS_PROTOTYPE(wqPhysics_Player)

public:
    // Camera update modes, the camera interpolator's flags: a set bit blends
    // that channel from the current view towards the body (a step up, a turn
    // to a new up); a clear bit carries the view along with the body and
    // keeps a blend in progress. CAMERA_ALL sets every bit.
    static constexpr int CAMERA_FOLLOW = 0;
    static constexpr int CAMERA_BLEND_POSITION = 2;
    static constexpr int CAMERA_BLEND_ROTATION = 4;
    static constexpr int CAMERA_BLEND_EYE_HEIGHT = 8;
    static constexpr int CAMERA_ALL = -1;
    // The ground traces that look for wall-walk matter: the box centre and its four bottom corners.
    static constexpr int NUM_GROUND_TRACE_STARTS = 5;

    wqPhysics_Player();

    void SetSelf(zkEntity* e) override;
    bool Evaluate(int timeStepMSec, int endTimeMSec) override;
    void ApplyImpulse(int bodyId, const zkVec3& point, const zkVec3& impulse) override;
    void SaveState() override;
    void RestoreState() override;
    void SetOrigin(const zkVec3& newOrigin, int bodyId = -1) override;
    void SetAxis(const zkMat3& newAxis, int bodyId = -1) override;
    void Translate(const zkVec3& translation, int bodyId = -1) override;
    void Rotate(const zkRotation& rotation, int bodyId = -1) override;
    const zkVec3& GetOrigin(int bodyId = 0) const override;
    const zkMat3& GetAxis(int bodyId = 0) const override;
    // Where the last evaluation started: the player's sweep through the triggers begins there.
    const zkVec3& GetEvaluationStartOrigin() const { return oldOrigin; }
    void ClipTranslation(traceResult_t& results, const zkVec3& translation, const zkClipModel* model) const override;
    void ClipRotation(traceResult_t& results, const zkRotation& rotation, const zkClipModel* model) const override;
    bool EvaluateContacts() override;
    bool HasGroundContacts() const override;
    bool IsGroundEntity(int entityNum) const override;
    bool IsGroundClipModel(int entityNum, int bodyId) const override;
    void SetPushed(int deltaTime) override;
    const zkMaterial* GetGroundMaterial() const override;
    bool ReorientToUpVector(const zkVec3& oldUp, const zkVec3& newUp, const zkVec3& origin, const zkVec3& pivot,
                            int maxTries) override;
    void SetKnockBack(int knockBackTime) override;
    zkVec3& GetJumpVelocity(zkVec3& out) const override;
    void AirMove() override;
    void WalkMove() override;
    void CheckGround() override;

    virtual bool GetAuxFlag() const { return keepUpright; }
    virtual void SetAuxFlag(bool set);
    virtual bool GetReorientEnabled() const { return reorientEnabled; }
    virtual void SetReorientEnabled(bool set);
    // Whether a surface lies within 16 units along gravity.
    virtual bool HasNearbySurface();
    // Appends the contacts of the model along gravity to the contact list.
    virtual void GatherContacts(const zkClipModel* model);
    virtual void SetForceChanged(bool set) { forceChanged = set; }
    virtual bool HasGroundContactsForOwner() const;
    virtual void ForceCrouch();

    // Looks for wall-walk matter under the box's corners and turns gravity into it (or back).
    void EvaluateGroundTrace(bool force);
    // The inward gravity zone's mark: any positive value stores 1.
    void SetStateFlag(int value) { inwardGravity = value > 0 ? 1 : 0; }
    // The owner's form: the short form carries only the local origin.
    void WriteToSnapshot(zkBitMsgDelta& msg, bool shortForm) const;
    void ReadFromSnapshot(zkBitMsgDelta& msg, bool shortForm);
    using zkPhysics_Player::ReadFromSnapshot;
    using zkPhysics_Player::WriteToSnapshot;

    bool IsWallWalking() const { return wallWalking; }
    const zkVec3& GetWallWalkAnchor() const { return wallWalkAnchor; }
    void SetOwnerWallWalkCopy(bool set) { ownerWallWalkCopy = set; }
    void SetSlopeCheck(bool set) { slopeCheck = set; }
    int GetInwardGravity() const { return inwardGravity; }
    const zkVec3& GetGroundTraceStart(int index) const { return groundTraceStarts[index]; }

    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

private:
    bool AlignToUpVector(const zkVec3& oldUp, const zkVec3& newUp, const zkVec3& rotationCentre,
                         const zkVec3& pivot);
    void ComputeGroundTraceStarts(const zkMat3& axis);
    void UpdateCameraInterpolator(const zkVec3& origin, const zkMat3& axis, int mode);
    void PlaceOrigin(const zkVec3& newOrigin);
    // Gravity back to the zone or world gravity at the origin; wall walking ends.
    void LeaveWallWalking();
    zkVec3 LocalGravity() const;
    // The physics of the entity of the ground contact; null without a contact or entity.
    const zkPhysics* GroundEntityPhysics() const;
    // Whether the ground contact's entity moves by a mover's or an actor's physics.
    bool StandsOnMoverOrActor() const;
    bool StandsOnMover() const;
    bool IsBoxUpContact(const contactPoint_t& contact) const;
    void DrawDebug() const;

    zkVec3 wallWalkAnchor = vec3Zero;
    bool keepUpright = true;
    bool reorientEnabled = false;
    bool wallWalking = false;
    bool ownerWallWalkCopy = false;
    zkVec3 oldOrigin = vec3Zero;
    zkMat3 oldAxis = mat3Identity;
    bool slopeCheck = true;
    int inwardGravity = 0;
    int steepCount = 0;
    zkVec3 steepPosition = vec3Zero;
    wqCameraInterpolator* cameraInterpolator = nullptr;
    bool evaluating = false;             // within Evaluate: moves are the physics' own
    wqPlayer* ownerPlayer = nullptr;
    zkEntity* otherOwner = nullptr;
    zkVec3 groundTraceStarts[NUM_GROUND_TRACE_STARTS] = {};
    bool forceChanged = false;
};

#endif
