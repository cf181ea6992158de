#ifndef GAME_SPECIFIC_SPIRIT_SPIRITPROXY_H
#define GAME_SPECIFIC_SPIRIT_SPIRITPROXY_H

// The body that stays behind while its player walks as a spirit: it stands
// where the player stood with the player's pose, gravity, crouch and
// wall-walk state, can fall and be hurt on the player's behalf (which ends
// the walk), and puts the player back at its own place when the walk ends.
// The player makes one with CreateProxy and ends it with DeactivateProxy.

#include "game/actors/Actor.h"
#include "game/physics/actor/Physics_WallWalkPlayer.h"
#include "game/specific/player/PlayerTeamIcon.h"
#include "renderer/material/ContentsFlags.h"

class wqPlayer;

class wqSpiritProxy : public zkActor {
    ZK_CLASS_PROTOTYPE(wqSpiritProxy)

public:
    // The poses a proxy can hold.
    static constexpr int STATE_NONE = 0;
    static constexpr int STATE_LEAVE = 1;
    static constexpr int STATE_CROUCH = 2;
    static constexpr int STATE_DEATH = 3;
    // The proxy stays solid to monsters and corpses and is hit by traces against render models.
    static constexpr int PROXY_CONTENTS = CONTENTS_MONSTERCLIP | CONTENTS_CORPSE | CONTENTS_RENDERMODEL;
    static constexpr int PROXY_CLIP_MASK = CONTENTS_SOLID | CONTENTS_PLAYERCLIP | CONTENTS_FORCEFIELD;
    // Damage this soon after activation is ignored in single player.
    static constexpr int DAMAGE_GRACE_MS = 1000;

    wqSpiritProxy();
    ~wqSpiritProxy() override;

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    // Spawns the definition and activates it for the player; a spawn that yields nothing is a game error.
    static wqSpiritProxy* CreateProxy(const char* defName, wqPlayer* player, const zkVec3& origin,
                                      const zkMat3& axis, const zkMat3& viewAxis, const zkAngles& viewAngles,
                                      const zkMat3& orientation);

    virtual void UpdateMultiplayerModel();
    virtual void ActivateProxy(wqPlayer* newPlayer, const zkVec3& origin, const zkMat3& axis,
                               const zkMat3& newViewAxis, const zkAngles& newViewAngles, const zkMat3& newOrientation);
    virtual void DeactivateProxy();
    virtual bool IsCrouched() const { return physicsObj.IsCrouching(); }
    virtual void SetRemainAlignedToAxial(bool keep) { physicsObj.SetAuxFlag(keep); }
    virtual bool ShouldRemainAlignedToAxial() const { return physicsObj.GetAuxFlag(); }
    virtual void ReturnPlayer(const zkVec3& origin, const zkMat3& axis, const zkMat3& playerViewAxis,
                              const zkAngles& angles);
    virtual void StartProxyAnim();

    bool AllowCollision(const traceResult_t& trace) override;
    void ResetGravity() override;
    void Think() override;
    void SetModel(const char* modelName) override;
    void UpdateModelTransform() override;
    void SetAxis(const zkMat3& axis) override;
    void Damage(zkEntity* inflictor, zkEntity* attacker, const zkVec3& dir, const char* damageDefName,
                float damageScale, int location) override;
    void ClientPredictionThink() override { Think(); }
    void WriteToSnapshot(zkBitMsgDelta& msg) const override;
    void ReadFromSnapshot(zkBitMsgDelta& msg) override;
    void HideForNetwork() override;
    bool ActorQuery157() const override { return ShouldRemainAlignedToAxial(); }
    virtual bool IsWallWalking() const { return physicsObj.IsWallWalking(); }

    // The player the proxy stands for; null once the reference no longer resolves.
    wqPlayer* GetPlayer() const;
    int GetProxyState() const { return proxyState; }
    int GetActivationTime() const { return activationTime; }
    // The spirit effect spawned on the body; null before it is spawned or once it is gone.
    zkEntity* GetSpiritFx() const;
    const zkAngles& GetViewAngles() const { return viewAngles; }
    const zkMat3& GetOrientation() const { return orientation; }
    wqPhysics_Player& GetProxyPhysics() { return physicsObj; }
    bool IsTeamIconShown() const { return teamIcon.GetIconHandle() != zkPlayerIcon::NO_HANDLE; }
    const wqPlayerTeamIcon& GetTeamIcon() const { return teamIcon; }

protected:
    // Landing on the player's behalf: the player's fall damage and the hit on what the proxy fell onto.
    void CheckFallDamage(const zkVec3& velocity);
    // Clears all anims over the blend and cycles the named one on every channel.
    void PlayPoseAnim(const char* animName, int blendMs);
    void UpdateTeamIcon();

    wqPhysics_Player physicsObj;
    int player = 0;
    zkAngles viewAngles = zkAngles(0.0f, 0.0f, 0.0f);
    zkMat3 orientation = mat3Identity;
    int spiritFx = 0;
    int reservedInt = 0;
    int activationTime = 0;
    bool animStarted = false;
    int proxyState = STATE_NONE;
    int mpModelNum = 0;
    // The marker over the body of a team mate walking as a spirit.
    wqPlayerTeamIcon teamIcon;

private:
    void Event_SpawnEffect();
    void Event_OrientToGravity(int on) { physicsObj.SetReorientEnabled(on != 0); }
    void Event_ResetGravity() { ResetGravity(); }
    void Event_ShouldRemainAlignedToAxial(int keep) { SetRemainAlignedToAxial(keep != 0); }
    void Event_AssignFx(zkEntity* fx);
};

#endif
