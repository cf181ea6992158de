#ifndef GAME_LIGHT_H
#define GAME_LIGHT_H

// The map's dynamic light: one render light built from the spawn arguments
// by the one shared light parser, plus an optional fixture model that shares
// the light's colour. It steps down through intensity levels on counted
// activations, fades, can be re-shaded by scripts, breaks (model, material,
// sound) when killed or triggered, and lends its sound emitter to the lights
// it targets. The colour is always baseColor x currentLevel / levels, so a
// colour set by a script is scaled by the current level.

#include "baselib/math/Vector.h"
#include "game/entity/Entity.h"

extern const zkEventDef EV_Light_FadeIn;
extern const zkEventDef EV_Light_FadeOut;

class zkLight : public zkEntity {
    ZK_CLASS_PROTOTYPE(zkLight)

public:
    // Net event: the light broke (no payload).
    static constexpr int EVENT_BECOMEBROKEN = EVENT_MAXEVENTS;

    zkLight();
    ~zkLight() override;

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    void ApplyChangeableSpawnArgs(const zkDict* args) override;
    void Think() override;
    void PresentRenderEntity() override;
    void SetColor4(const zkVec4& color) override;
    void SetColor(float red, float green, float blue) override;
    void GetColor4(zkVec4& out) const override;
    void GetColorVec3(zkVec3& out) const override;
    void FreeLightDef() override;
    bool GetSoundOrigin(zkVec3& origin, zkMat3& axis) override;
    void Killed(zkEntity* inflictor, zkEntity* attacker, int damage, const zkVec3& dir, int location) override;
    void OpenEditor() override;
    void ClientPredictionThink() override;
    void WriteToSnapshot(zkBitMsgDelta& msg) const override;
    void ReadFromSnapshot(zkBitMsgDelta& msg) override;
    bool ClientReceiveEvent(int event, int time, zkBitMsg& msg) override;

    void On();
    void Off();
    void BecomeBroken(zkEntity* activator);
    void FadeTo(const zkVec4& color, float seconds);
    void SetShader(const char* materialName);
    void ApplyLightLevel();
    void PushLightDef();
    // Takes the parent light's sound emitter in place of its own.
    void BorrowEmitterOf(zkLight* parent);
    // Every spawn argument except those whose key contains "editor_" or "parse_".
    void CopyEditableSpawnArgs(zkDict& out) const;

    void Event_SetLightParm(int index, float value);
    void Event_FadeOut(float seconds);
    void Event_FadeIn(float seconds);

    const renderLightParms_t& GetLightParms() const { return lightParms; }
    int GetLightHandle() const { return lightHandle; }
    int GetLevels() const { return levels; }
    int GetCurrentLevel() const { return currentLevel; }
    const zkVec3& GetBaseColor() const { return baseColor; }
    const zkLight* GetParentLight() const { return parentLight; }
    // The sound entity whose emitter the light follows instead of its own (a sound entity it is a target of).
    void LinkSoundEntity(zkEntity* soundEntity);
    zkEntity* GetLinkedSoundEntity() const;
    bool IsFading() const { return fadeEndTime != 0; }

private:
    static constexpr int SHADER_PARM_STATE = 7;

    void Event_SetShader(const char* materialName);
    void Event_GetLightParm(int index);
    void Event_SetLightParms(float parm0, float parm1, float parm2, float parm3);
    void Event_SetRadiusXYZ(float x, float y, float z);
    void Event_SetRadius(float radius);
    void Event_Hide();
    void Event_Show();
    void Event_On() { On(); }
    void Event_Off() { Off(); }
    void Event_Activate(zkEntity* activator);
    void Event_PostSpawn();

    // A game error for an index outside the light's shader parameters.
    static void CheckShaderParmIndex(int index);
    // The prelight shadow model "_prelight_<name>", null when there is none.
    zkRenderModel* FindPrelightModel() const;
    void SetTimeOffsetNow();
    void SetBrokenShape();
    void PlayBrokenSound();
    void DamageAroundOnBreak(zkEntity* activator);
    void StepFade();

    renderLightParms_t lightParms;
    zkVec3 localOrigin;
    zkMat3 localAxis;
    int lightHandle = -1;
    zkStr brokenModel;
    int levels = 0;
    int currentLevel = 0;
    zkVec3 baseColor;
    bool breakOnTrigger = false;
    int count = 0;
    int activationCount = 0;
    zkLight* parentLight = nullptr;
    int soundLink = 0;  // entity handle of the linked sound entity, 0 for none
    zkVec4 fadeFromColor;
    zkVec4 fadeToColor;
    int fadeStartTime = 0;
    int fadeEndTime = 0;
    bool soundStoppedByOff = false;
};

#endif
