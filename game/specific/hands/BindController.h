#ifndef GAME_SPECIFIC_HANDS_BINDCONTROLLER_H
#define GAME_SPECIFIC_HANDS_BINDCONTROLLER_H

// An invisible point that holds one entity. In rider mode the entity is
// moved to the point and bound to it (a player gets view limits and, when
// the controller names one, a hand); in tractor mode the entity stays free
// and a convergence force pulls one of its body points towards the point
// every frame, as hard as the tension says.

#include "game/entity/Entity.h"
#include "game/physics/forces/Force_Converge.h"

class wqHand;
class wqPlayer;

class wqBindController : public zkEntity {
    ZK_CLASS_PROTOTYPE(wqBindController)

public:
    ~wqBindController() override;

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    void Think() override;
    virtual void Attach(zkEntity* ent, bool tractor, int bodyId, const zkVec3& offset);
    virtual void Detach();

    zkEntity* GetBoundEntity() const;
    void SetBindParms(const char* animPrefix, const char* handDef, float yaw, float pitch);
    void SetTension(float tension);
    void SetForceFactor(float factor) { force.slack = factor; }
    void SetLowMassConverge(bool on) { force.SetLowMassLaw(on); }

    bool IsTractorMode() const { return tractorMode; }
    wqHand* GetBindHand() const;
    const wqForce_Converge& GetForce() const { return force; }
    float GetYawLimit() const { return yawLimit; }
    float GetPitchLimit() const { return pitchLimit; }
    int GetHangId() const { return hangId; }

private:
    // Sets the actor's "AI_BOUND" script field when its script object has one.
    static void SetBoundFlag(zkEntity* actor, bool bound);
    // Turns the player to the axis at the world point, keeping its local view angles.
    static void OrientPlayer(wqPlayer* player, const zkVec3& origin, const zkMat3& axis);
    void AttachRider(zkEntity* ent);
    void GivePlayerLimitsAndHand(wqPlayer* player);
    void BindActor(zkEntity* actor);
    void ReleasePlayer(wqPlayer* player);

    void Event_BindAttach(zkEntity* ent, int tractor);
    void Event_BindDrop();
    void Event_BindAttachBody(zkEntity* ent, int tractor, int bodyId);

    int boundEntity = 0;  // entity handle
    int bindHand = 0;     // entity handle: the hand may be taken down by others
    bool tractorMode = false;
    bool orientPlayer = false;
    wqForce_Converge force;
    zkStr boundAnimPrefix;
    zkStr handDefName;
    float yawLimit = 180.0f;
    float pitchLimit = 75.0f;
    int hangId = 0;
};

#endif
