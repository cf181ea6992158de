#ifndef GAME_SPECIFIC_MODELVIEWER_H
#define GAME_SPECIFIC_MODELVIEWER_H

// A console that shows game models on display entities in the map. Its
// "defentity" keys name entity definitions; each with a model and anims
// joins the list its GUI steps through. The console sets the current model
// on each target and plays the current anim there, looped or once, with or
// without the anim's translation; viewed models can turn slowly about
// their vertical axis. Nothing of the viewer's own is saved: after a load
// the list is built again from the keys and the toggles and the viewed
// models' turning start over as at spawn (the displays keep showing what
// they showed until the next command), rather than leaving a viewer with
// an empty list and models stuck on a physics they no longer run.

#include "game/physics/Physics_Parametric.h"
#include "game/specific/entity/AnimatedEntity.h"
#include "game/specific/consoles/Console.h"

// One definition the viewer can show.
struct wqViewerModel {
    zkStr modelName;
    zkList<zkStr> animNames;
    zkList<zkStr> animFiles;  // one per anim name
    const zkDict* def = nullptr;
};

class wqModelToggle : public wqConsole {
    ZK_CLASS_PROTOTYPE(wqModelToggle)

public:
    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    bool HandleSingleGuiCommand(zkEntity* entityGui, zkLexer* src) override;

    int NumModels() const { return models.Num(); }
    const wqViewerModel& GetModel(int index) const { return models[index]; }
    int GetCurrentModel() const { return currentModel; }
    int GetCurrentAnim() const { return currentAnim; }

private:
    void ResetFromSpawnArgs();
    void BuildModelList();
    static void ReadAnims(const char* defName, const zkDict& def, wqViewerModel& entry);
    // False when the word is not one of the viewer's commands.
    bool ApplyCommand(const char* word);
    void StepModel(int step);
    void StepAnim(int step);
    void ToggleRotation();
    void ShowModelAndAnim();
    void ShowModel();
    void PlayAnim(const char* animName);
    void UpdateGui();

    void Event_RequireTargets();
    void Event_SetAnims();

    zkList<zkStr> defNames;
    zkList<wqViewerModel> models;
    int currentModel = 0;
    int currentAnim = 0;
    bool translation = false;
    bool rotation = false;
    bool cycle = true;
};

// A display entity of the model viewer; it turns about its vertical axis at rotationSpeed.
class wqViewedModel : public wqAnimatedEntity {
    ZK_CLASS_PROTOTYPE(wqViewedModel)

public:
    // Revolutions per minute.
    static constexpr float VIEWER_RPM = 5.0f;

    ~wqViewedModel() override;

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);
    void Ticker() override;

    void SetRotationSpeed(float revolutionsPerMinute) { rotationSpeed = revolutionsPerMinute; }
    float GetRotationSpeed() const { return rotationSpeed; }

private:
    void InstallTurningPhysics();

    zkPhysics_Parametric physicsObj;
    float rotationSpeed = 0.0f;
};

#endif
