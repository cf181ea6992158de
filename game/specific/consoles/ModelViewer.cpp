/*
 * Builds a list of models and their anims from spawn keys and leads the target entities through it
 * on GUI commands. A command word reaches ApplyCommand, which moves an index or flips a toggle and
 * then pushes the result to the targets and the console's GUI. The two indexes have meaning only
 * against the models list, so callers check that the list is not empty before the display methods
 * read it. The viewed model is a separate entity: the console hands it a turning speed, and its
 * own ticker does the turning.
 */
#include "game/specific/consoles/ModelViewer.h"

#include <cstring>

#include "baselib/math/Angles.h"
#include "baselib/math/Math.h"
#include "framework/DeclManager.h"
#include "game/GameLocal.h"
#include "game/anim/Anim.h"
#include "game/anim/AnimTypes.h"
#include "game/anim/DeclModelDef.h"
#include "game/physics/motion/Extrapolate.h"
#include "game/specific/entity/GameEvents.h"
#include "game/specific/anim/MD5Anim.h"
#include "ui/UserInterface.h"

ZK_CLASS_DECLARATION(wqConsole, wqModelToggle)
    ZK_EVENT(EV_WqRequiretargets, wqModelToggle::Event_RequireTargets)
    ZK_EVENT(EV_WqSetanims, wqModelToggle::Event_SetAnims)
ZK_END_CLASS

ZK_CLASS_DECLARATION(wqAnimatedEntity, wqViewedModel)
ZK_END_CLASS

namespace {
constexpr const char* DEFENTITY_PREFIX = "defentity";
// Must equal the length of the prefix above, since it bounds the compare: "defentity1" and
// "DefEntity_b" both match on their first nine characters.
constexpr int DEFENTITY_PREFIX_LENGTH = 9;
constexpr const char* ANIM_KEY_PREFIX = "anim ";
// Counts the trailing space too, so the name starts right after it.
constexpr int ANIM_KEY_PREFIX_LENGTH = 5;
constexpr int TICKER_SPAN_MS = 16;
}  // namespace

// --- the viewer console ---

void wqModelToggle::Spawn() {
    defNames.SetGranularity(LIST_DEFAULT_GRANULARITY);
    models.SetGranularity(LIST_DEFAULT_GRANULARITY);
    ResetFromSpawnArgs();
    BecomeActive(THINK_GENERAL);
    // Both steps are posted instead of called, so they run from the event queue and not inside
    // Spawn. The target check is queued ahead of the first display.
    PostEventMS(&EV_WqRequiretargets, 0);
    PostEventMS(&EV_WqSetanims, 0);
}

// Shared by Spawn and Restore, so it has to produce the whole viewer state from the keys alone.
// The lists are cleared first; otherwise a second call would append every model again.
void wqModelToggle::ResetFromSpawnArgs() {
    translation = false;
    cycle = true;
    rotation = false;
    currentModel = 0;
    currentAnim = 0;
    defNames.Clear();
    models.Clear();
    for (int i = 0; i < spawnArgs.GetNumPairs(); i++) {
        const zkDictPair* pair = spawnArgs.GetPair(i);
        if (zkStr::CompareNoCaseN(pair->GetKey(), DEFENTITY_PREFIX, DEFENTITY_PREFIX_LENGTH) == 0) {
            // Duplicates are kept: two keys naming the same definition give two entries to step
            // through.
            defNames.Append(pair->GetValue());
        }
    }
    BuildModelList();
}

// Writes nothing because Restore reads nothing. A value added on one side needs its partner on the
// other, or all later reads from the savefile shift.
void wqModelToggle::Save(zkSaveGame* savefile) const { (void)savefile; }

void wqModelToggle::Restore(zkRestoreGame* savefile) {
    (void)savefile;
    ResetFromSpawnArgs();
}

// Entries are appended in the order of defNames, so a model's index follows the order of the keys.
// The lines after each Error call use the pointer just tested and so count on Error not returning.
void wqModelToggle::BuildModelList() {
    for (int i = 0; i < defNames.Num(); i++) {
        const char* defName = defNames[i].c_str();
        const zkDict* def = gameLocal.FindEntityDefDict(defName, false);
        if (def == nullptr) {
            gameLocal.Error("Unknown entity definition in model viewer: %s", defName);
        }
        wqViewerModel entry;
        entry.animNames.SetGranularity(LIST_DEFAULT_GRANULARITY);
        entry.animFiles.SetGranularity(LIST_DEFAULT_GRANULARITY);
        entry.def = def;
        // "model_view" wins over "model", which lets a definition name a separate model for the
        // viewer.
        const zkDictPair* model = def->FindKey("model_view");
        if (model == nullptr) {
            model = def->FindKey("model");
        }
        if (model == nullptr) {
            gameLocal.Error("No model for %s", defName);
        }
        entry.modelName = model->GetValue();
        // Needs modelName filled in already, because the model definition is looked up by it.
        ReadAnims(defName, *def, entry);
        models.Append(entry);
    }
}

// Takes the anims from the model definition when there is one, else from the "anim " keys of the
// entity definition. Names and files are appended in pairs, so one index serves both lists.
void wqModelToggle::ReadAnims(const char* defName, const zkDict& def, wqViewerModel& entry) {
    const auto* modelDef =
        static_cast<const zkDeclModelDef*>(declManager->FindType(DECL_MODELDEF, entry.modelName.c_str(), false));
    if (modelDef != nullptr) {
        // Numbering starts at 1 and NumAnims is an exclusive bound: when it returns 4, anims 1, 2
        // and 3 are read.
        for (int anim = 1; anim < modelDef->NumAnims(); anim++) {
            const zkAnim* found = modelDef->GetAnim(anim);
            const zkMD5Anim* file = found != nullptr ? found->MD5Anim(0) : nullptr;
            // A missing anim or file still adds an empty string, which keeps the two lists equally
            // long.
            entry.animNames.Append(found != nullptr ? found->Name() : "");
            entry.animFiles.Append(file != nullptr ? file->Name() : "");
        }
    } else {
        for (const zkDictPair* pair = def.MatchPrefix(ANIM_KEY_PREFIX); pair != nullptr;
             pair = def.MatchPrefix(ANIM_KEY_PREFIX, pair)) {
            // Steps the key pointer past the prefix: "anim walk" becomes "walk".
            entry.animNames.Append(pair->GetKey() + ANIM_KEY_PREFIX_LENGTH);
            entry.animFiles.Append(pair->GetValue());
        }
    }
    // Stops a model without anims from joining the list; StepAnim divides by the anim count and
    // relies on it not being zero.
    if (entry.animNames.Num() == 0) {
        gameLocal.Error("No anims for %s", defName);
    }
}

void wqModelToggle::Event_RequireTargets() {
    if (targets.Num() > 0) {
        return;
    }
    gameLocal.Warning("ModelViewer requires a valid target.");
    // Removal is posted too, so the entity is not deleted while its own handler is still running.
    PostEventMS(&EV_ImmediateRemove, 0);
}

void wqModelToggle::Event_SetAnims() {
    currentModel = 0;
    currentAnim = 0;
    if (models.Num() > 0) {
        ShowModelAndAnim();
    }
}

// The model goes first, since PlayAnim looks the name up in the target's animator, which has to
// know the new model by then.
void wqModelToggle::ShowModelAndAnim() {
    ShowModel();
    const wqViewerModel& model = models[currentModel];
    if (model.animNames.Num() > 0) {
        PlayAnim(model.animNames[currentAnim].c_str());
    }
}

// Reads the current entry without a check, so the list must not be empty. Targets are handles
// resolved on each use; one that no longer resolves is skipped.
void wqModelToggle::ShowModel() {
    for (int i = 0; i < targets.Num(); i++) {
        if (zkEntity* target = gameLocal.EntityForHandle(targets[i]); target != nullptr) {
            target->SetModel(models[currentModel].modelName.c_str());
        }
    }
    UpdateGui();
}

void wqModelToggle::PlayAnim(const char* animName) {
    for (int i = 0; i < targets.Num(); i++) {
        zkEntity* target = gameLocal.EntityForHandle(targets[i]);
        zkAnimator* animator = target != nullptr ? target->GetAnimator() : nullptr;
        if (animator == nullptr) {
            continue;
        }
        // Looked up per target, because the same name may have a different number in another
        // animator.
        const int anim = animator->GetAnim(animName);
        animator->ClearAllAnims(gameLocal.time, 0);
        if (cycle) {
            animator->CycleAnim(ANIMCHANNEL_ALL, anim, gameLocal.time, 0);
        } else {
            animator->PlayAnim(ANIMCHANNEL_ALL, anim, gameLocal.time, 0);
        }
        // The flag is the inverse of the toggle: translation off passes true. It is set again with
        // each play.
        animator->SetOptionFlag(!translation);
    }
    UpdateGui();
}

void wqModelToggle::UpdateGui() {
    zkUserInterface* gui = renderEntity.gui[0];
    if (gui == nullptr) {
        return;
    }
    if (models.Num() > 0) {
        const wqViewerModel& model = models[currentModel];
        gui->SetStateString("modelname", model.modelName.c_str());
        // Name and file share this one bound check because their lists have equal length.
        if (currentAnim < model.animNames.Num()) {
            gui->SetStateString("animname", model.animNames[currentAnim].c_str());
            gui->SetStateString("animfile", model.animFiles[currentAnim].c_str());
        }
    }
    gui->SetStateInt("translation", translation ? 1 : 0);
    gui->SetStateInt("rotation", rotation ? 1 : 0);
    gui->SetStateInt("cycle", cycle ? 1 : 0);
}

// --- GUI commands ---

bool wqModelToggle::HandleSingleGuiCommand(zkEntity* entityGui, zkLexer* src) {
    (void)entityGui;
    return ApplyNextWord(src, [this](const zkStr& word) { return ApplyCommand(word.c_str()); });
}

bool wqModelToggle::ApplyCommand(const char* word) {
    if (zkStr::CompareNoCase(word, "nextmodel") == 0) {
        StepModel(1);
    } else if (zkStr::CompareNoCase(word, "prevmodel") == 0) {
        StepModel(-1);
    } else if (zkStr::CompareNoCase(word, "nextanim") == 0) {
        StepAnim(1);
    } else if (zkStr::CompareNoCase(word, "prevanim") == 0) {
        StepAnim(-1);
    } else if (zkStr::CompareNoCase(word, "togglerotation") == 0) {
        ToggleRotation();
    } else if (zkStr::CompareNoCase(word, "toggletranslation") == 0) {
        // Translation and cycle are applied when an anim is started, so flipping either one shows
        // the model and starts the anim again.
        translation = !translation;
        if (models.Num() > 0) {
            ShowModelAndAnim();
        }
    } else if (zkStr::CompareNoCase(word, "togglecycle") == 0) {
        cycle = !cycle;
        if (models.Num() > 0) {
            ShowModelAndAnim();
        }
    } else {
        return false;
    }
    return true;
}

void wqModelToggle::StepModel(int step) {
    const int count = models.Num();
    if (count == 0) {
        return;
    }
    // Adding count keeps the dividend from going negative on a step back. With 4 models, -1 from
    // index 0 gives (0 + 4 - 1) % 4 = 3, and +1 from index 3 gives 8 % 4 = 0. The anim index
    // restarts because the new model has its own list, perhaps a shorter one.
    currentModel = (currentModel + count + step) % count;
    currentAnim = 0;
    ShowModelAndAnim();
}

// Wraps as StepModel does, but leaves the model on the targets alone and changes just the anim.
void wqModelToggle::StepAnim(int step) {
    if (models.Num() == 0) {
        return;
    }
    const wqViewerModel& model = models[currentModel];
    const int count = model.animNames.Num();
    currentAnim = (currentAnim + count + step) % count;
    PlayAnim(model.animNames[currentAnim].c_str());
}

void wqModelToggle::ToggleRotation() {
    rotation = !rotation;
    for (int i = 0; i < targets.Num(); i++) {
        zkEntity* target = gameLocal.EntityForHandle(targets[i]);
        // A target can be some other kind of entity, so the type is tested before the cast; others
        // keep still while the toggle and GUI change anyway.
        if (target != nullptr && target->IsType(wqViewedModel::Type)) {
            static_cast<wqViewedModel*>(target)->SetRotationSpeed(rotation ? wqViewedModel::VIEWER_RPM : 0.0f);
        }
    }
    UpdateGui();
}

// --- the viewed model ---

wqViewedModel::~wqViewedModel() {
    // physicsObj is destroyed before the base class destructor runs, so the base must not be left
    // pointing at it. Another physics, if installed, is left in place.
    if (physics == &physicsObj) {
        SetPhysicsPointer(nullptr);
    }
}

void wqViewedModel::Spawn() {
    InstallTurningPhysics();
    BecomeActive(THINK_GENERAL | THINK_TICKER);
}

// Origin and axis are copied before SetPhysics, while GetPhysics still returns the old physics;
// afterwards the model's place would be lost. The model starts at rest until the console sets a
// speed.
void wqViewedModel::InstallTurningPhysics() {
    physicsObj.SetSelf(this);
    physicsObj.SetOrigin(GetPhysics()->GetOrigin());
    physicsObj.SetAxis(GetPhysics()->GetAxis());
    SetPhysics(&physicsObj);
    rotationSpeed = 0.0f;
}

void wqViewedModel::Save(zkSaveGame* savefile) const { (void)savefile; }

void wqViewedModel::Restore(zkRestoreGame* savefile) {
    (void)savefile;
    InstallTurningPhysics();
}

// Restarts the motion from the present angles on each call, so a new speed takes hold at the next
// tick without a jump. At 5 revolutions per minute the yaw speed is 5 * 360 / 60 = 30 degrees per
// second, about half a degree in 16 ms.
void wqViewedModel::Ticker() {
    zkAngles angles;
    physicsObj.GetAngles(angles);
    const zkAngles speed(0.0f, rotationSpeed * zkMath::FULL_TURN_DEGREES / SECONDS_PER_MINUTE, 0.0f);
    physicsObj.SetAngularExtrapolation(EXTRAP_LINEAR | EXTRAP_NO_STOP, gameLocal.time, TICKER_SPAN_MS, angles, speed,
                                       zkAngles(0.0f, 0.0f, 0.0f));
    UpdateVisuals();
}
