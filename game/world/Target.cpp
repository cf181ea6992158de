/*
 * Carries out the actions of map targets on activation: removing, damaging, recolouring or fading
 * entities, changing their models and keys, calling their scripts, fading sounds or leaving a
 * session command behind. The class tables route EV_Activate to a handler, which reads its spawn
 * keys and, where it acts on entities, walks those that LiveTargets() resolves at that moment. An
 * entity fade goes on in Think() until its end time, and a sound fade can queue an event that
 * brings the volume back. The ramp helpers at the top save and restore interpolations.
 */
#include "game/world/Target.h"

#include "collision/CollisionModel.h"
#include "framework/DeclManager.h"
#include "game/EngineAccess.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/world/Light.h"
#include "game/commands/SpawnCommands.h"
#include "game/gamesys/SaveGame.h"
#include "game/script/Thread.h"
#include "sound/SoundWorld.h"
#include "ui/UserInterface.h"

namespace {

template <class T>
void WriteRamp(zkSaveGame* savefile, const zkInterpolate<T>& ramp) {
    // Both value types are stored as floats, so an integer survives exactly up to 16777216 in
    // size. The cached time and value are left out because ReadRamp() rebuilds them through
    // Init().
    savefile->WriteFloat(ramp.startTime);
    savefile->WriteFloat(ramp.duration);
    savefile->WriteFloat(static_cast<float>(ramp.startValue));
    savefile->WriteFloat(static_cast<float>(ramp.endValue));
}

template <class T>
void ReadRamp(zkRestoreGame* savefile, zkInterpolate<T>& ramp) {
    float startTime = 0.0f;
    float duration = 0.0f;
    float startValue = 0.0f;
    float endValue = 0.0f;
    savefile->ReadFloat(startTime);
    savefile->ReadFloat(duration);
    savefile->ReadFloat(startValue);
    savefile->ReadFloat(endValue);
    ramp.Init(startTime, duration, static_cast<T>(startValue), static_cast<T>(endValue));
}

}  // namespace

void WriteInterpolate(zkSaveGame* savefile, const zkInterpolate<float>& ramp) { WriteRamp(savefile, ramp); }
void WriteInterpolate(zkSaveGame* savefile, const zkInterpolate<int>& ramp) { WriteRamp(savefile, ramp); }
void ReadInterpolate(zkRestoreGame* savefile, zkInterpolate<float>& ramp) { ReadRamp(savefile, ramp); }
void ReadInterpolate(zkRestoreGame* savefile, zkInterpolate<int>& ramp) { ReadRamp(savefile, ramp); }


const zkEventDef EV_CheckPlayerPos("<checkplayerpos>", nullptr);
const zkEventDef EV_RestoreVolume("<RestoreVolume>", nullptr);

// Among these tables, the level end registers a forwarding method that calls the virtual
// Event_Activate(), so a subclass's own level end is what runs.
ZK_CLASS_DECLARATION(zkEntity, zkTarget)
ZK_END_CLASS

ZK_CLASS_DECLARATION(zkTarget, zkTarget_Remove)
    ZK_EVENT(EV_Activate, zkTarget_Remove::Event_Activate)
ZK_END_CLASS

ZK_CLASS_DECLARATION(zkTarget, zkTarget_Damage)
    ZK_EVENT(EV_Activate, zkTarget_Damage::Event_Activate)
ZK_END_CLASS

ZK_CLASS_DECLARATION(zkTarget, zkTarget_SessionCommand)
    ZK_EVENT(EV_Activate, zkTarget_SessionCommand::Event_Activate)
ZK_END_CLASS

ZK_CLASS_DECLARATION(zkTarget, zkTarget_EndLevel)
    ZK_EVENT(EV_Activate, zkTarget_EndLevel::Event_ActivateForward)
ZK_END_CLASS

ZK_CLASS_DECLARATION(zkTarget, zkTarget_SetGlobalShaderTime)
    ZK_EVENT(EV_Activate, zkTarget_SetGlobalShaderTime::Event_Activate)
ZK_END_CLASS

ZK_CLASS_DECLARATION(zkTarget, zkTarget_SetShaderParm)
    ZK_EVENT(EV_Activate, zkTarget_SetShaderParm::Event_Activate)
ZK_END_CLASS

ZK_CLASS_DECLARATION(zkTarget, zkTarget_SetShaderTime)
    ZK_EVENT(EV_Activate, zkTarget_SetShaderTime::Event_Activate)
ZK_END_CLASS

ZK_CLASS_DECLARATION(zkTarget, zkTarget_FadeEntity)
    ZK_EVENT(EV_Activate, zkTarget_FadeEntity::Event_Activate)
ZK_END_CLASS

ZK_CLASS_DECLARATION(zkTarget, zkTarget_LightFadeIn)
    ZK_EVENT(EV_Activate, zkTarget_LightFadeIn::Event_Activate)
ZK_END_CLASS

ZK_CLASS_DECLARATION(zkTarget, zkTarget_LightFadeOut)
    ZK_EVENT(EV_Activate, zkTarget_LightFadeOut::Event_Activate)
ZK_END_CLASS

ZK_CLASS_DECLARATION(zkTarget, zkTarget_SetModel)
    ZK_EVENT(EV_Activate, zkTarget_SetModel::Event_Activate)
ZK_END_CLASS

ZK_CLASS_DECLARATION(zkTarget, zkTarget_SetKeyVal)
    ZK_EVENT(EV_Activate, zkTarget_SetKeyVal::Event_Activate)
ZK_END_CLASS

ZK_CLASS_DECLARATION(zkTarget, zkTarget_CallObjectFunction)
    ZK_EVENT(EV_Activate, zkTarget_CallObjectFunction::Event_Activate)
ZK_END_CLASS

ZK_CLASS_DECLARATION(zkTarget, zkTarget_FadeSoundClass)
    ZK_EVENT(EV_Activate, zkTarget_FadeSoundClass::Event_Activate)
    ZK_EVENT(EV_RestoreVolume, zkTarget_FadeSoundClass::Event_RestoreVolume)
ZK_END_CLASS

namespace {

// At 8000 ms this gives -8, which added to the clock in seconds comes to zero now, so an effect
// timed by that sum begins at this moment.
float SecondsAgo() { return -static_cast<float>(gameLocal.time) * 0.001f; }

}  // namespace

zkList<zkEntity*> zkTarget::LiveTargets() const {
    // Built anew for each use and not kept: the pointers are raw, and an entity removed later
    // would leave one dangling. A handle listed twice appears twice.
    zkList<zkEntity*> live;
    for (int i = 0; i < targets.Num(); i++) {
        zkEntity* ent = gameLocal.EntityForHandle(targets[i]);
        if (ent != nullptr) {
            live.Append(ent);
        }
    }
    return live;
}

// --- removal, damage, session ---

void zkTarget_Remove::Event_Activate(zkEntity*) {
    const zkList<zkEntity*> live = LiveTargets();
    for (int i = 0; i < live.Num(); i++) {
        zkEntity* ent = live[i];
        // Removal is posted, not done here, so no entity disappears while the loop still holds its
        // pointer, even when this target lists itself.
        ent->PostEventMS(&EV_ImmediateRemove, 0);
    }
    PostEventMS(&EV_ImmediateRemove, 0);
}

void zkTarget_Damage::Event_Activate(zkEntity*) {
    const zkStr damageDef = spawnArgs.GetString("def_damage", DEFAULT_DAMAGE_DEF);
    const zkList<zkEntity*> live = LiveTargets();
    for (int i = 0; i < live.Num(); i++) {
        zkEntity* ent = live[i];
        ent->Damage(this, this, vec3Zero, damageDef.c_str(), 1.0f, NO_LOCATION);
    }
}

void zkTarget_SessionCommand::Event_Activate(zkEntity*) {
    // A single slot, not a queue: a later activation replaces a command that has not been taken
    // yet.
    gameLocal.pendingSessionCommand = spawnArgs.GetString("command");
}

void zkTarget_EndLevel::Event_Activate(zkEntity*) {
    if (spawnArgs.GetInt("endOfGame") != 0) {
        g_nightmare.SetBool(true);
        gameLocal.pendingSessionCommand = "disconnect";
        return;
    }
    if (spawnArgs.FindKey("nextMap") == nullptr) {
        gameLocal.Printf("zkTarget_SessionCommand::Event_Activate: no nextMap key\n");
        return;
    }
    // With "devmap" set to 1 and "nextMap" set to "a/b" the command becomes "devmap a/b"; the
    // separating space belongs to the first part.
    gameLocal.pendingSessionCommand = spawnArgs.GetInt("devmap") != 0 ? "devmap " : "map ";
    gameLocal.pendingSessionCommand += spawnArgs.GetString("nextMap");
}

// --- shader parameters and colours ---

void zkTarget_SetGlobalShaderTime::Event_Activate(zkEntity*) {
    const int parm = spawnArgs.GetInt("globalParm");
    if (parm >= 0 && parm < zkGameLocal::GLOBAL_SHADER_PARAM_COUNT) {
        gameLocal.globalShaderParams[parm] = SecondsAgo();
    }
}

void zkTarget_SetShaderParm::Event_Activate(zkEntity*) {
    const zkList<zkEntity*> live = LiveTargets();
    zkVec3 color(1.0f, 1.0f, 1.0f);
    if (spawnArgs.GetVector("_color", "1 1 1", color)) {
        for (int i = 0; i < live.Num(); i++) {
            zkEntity* ent = live[i];
            ent->SetColor(color.x, color.y, color.z);
        }
    }
    for (int n = 0; n < MAX_ENTITY_MATERIAL_PARMS; n++) {
        const char* key = FormatTemp("shaderParm%d", n);
        // Tests for the key itself, because a parameter set to 0 is a value to apply while a
        // missing one leaves the targets alone.
        if (spawnArgs.FindKey(key) == nullptr) {
            continue;
        }
        const float value = spawnArgs.GetFloat(key);
        for (int i = 0; i < live.Num(); i++) {
            zkEntity* ent = live[i];
            ent->SetShaderParm(n, value);
        }
        // The key is flipped after its value has gone out: "1" sets the targets to 1 now and
        // becomes "0.000000" for the next activation. Only exactly 0 and 1 alternate; 0.5 is
        // applied unchanged each time.
        if (spawnArgs.GetInt("toggle") != 0 && (value == 0.0f || value == 1.0f)) {
            const int flipped = static_cast<int>(value) ^ 1;
            spawnArgs.Set(key, FormatTemp("%f", static_cast<float>(flipped)));
        }
    }
}

void zkTarget_SetShaderTime::Event_Activate(zkEntity*) {
    const float offset = SecondsAgo();
    const zkList<zkEntity*> live = LiveTargets();
    for (int i = 0; i < live.Num(); i++) {
        zkEntity* ent = live[i];
        ent->SetShaderParm(MATERIALPARM_TIMEOFFSET, offset);
        if (ent->IsType(zkLight::Type)) {
            static_cast<zkLight*>(ent)->Event_SetLightParm(MATERIALPARM_TIMEOFFSET, offset);
        }
    }
}

void zkTarget_FadeEntity::Event_Activate(zkEntity*) {
    if (targets.Num() == 0) {
        return;
    }
    cinematic = true;
    BecomeActive(THINK_GENERAL);
    const zkList<zkEntity*> live = LiveTargets();
    // Only the first live target supplies the start colour, so the others take on that colour when
    // the fade begins. With no live target the previous start colour stays.
    if (live.Num() > 0) {
        live[0]->GetColor4(startColor);
    }
    fadeStartTime = gameLocal.time;
    fadeEndTime = gameLocal.time + SecondsToMs(spawnArgs.GetFloat("fadetime"));
}

void zkTarget_FadeEntity::Think() {
    if ((thinkFlags & THINK_GENERAL) == 0) {
        BecomeInactive(thinkFlags);
        return;
    }
    // The end colour is this target's own and is read on each think, so Save() needs only the
    // start colour and the two times.
    zkVec4 endColor;
    GetColor4(endColor);
    zkVec4 color;
    if (gameLocal.time >= fadeEndTime) {
        color = endColor;
        BecomeInactive(THINK_GENERAL);
    } else {
        // Reached only before the end time, so a fade of zero length takes the branch above and
        // does not divide by zero. For a fade from 3000 to 5000 ms, at 3500, the fraction is 500 /
        // 2000 = 0.25, and a channel going from 0 to 1 stands at 0.25.
        const float fraction = static_cast<float>(gameLocal.time - fadeStartTime) /
                               static_cast<float>(fadeEndTime - fadeStartTime);
        if (fraction <= 0.0f) {
            color = startColor;
        } else if (fraction >= 1.0f) {
            color = endColor;
        } else {
            color = startColor + (endColor - startColor) * fraction;
        }
    }
    const zkList<zkEntity*> live = LiveTargets();
    for (int i = 0; i < live.Num(); i++) {
        zkEntity* ent = live[i];
        ent->SetColor4(color);
    }
}

void zkTarget_FadeEntity::Save(zkSaveGame* savefile) const {
    savefile->WriteVec4(startColor);
    savefile->WriteInt(fadeStartTime);
    savefile->WriteInt(fadeEndTime);
}

void zkTarget_FadeEntity::Restore(zkRestoreGame* savefile) {
    savefile->ReadVec4(startColor);
    savefile->ReadInt(fadeStartTime);
    savefile->ReadInt(fadeEndTime);
}

// --- lights ---

namespace {

// Fades every live light target; other targets are named and skipped.
void FadeLightTargets(const zkEntity& self, const zkList<zkEntity*>& live, const zkEventDef& fade, float seconds) {
    for (int i = 0; i < live.Num(); i++) {
        zkEntity* ent = live[i];
        if (ent->IsType(zkLight::Type)) {
            ent->ProcessEvent(&fade, seconds);
        } else {
            gameLocal.Printf("'%s' targets non-light '%s'", self.GetName(), ent->GetName());
        }
    }
}

}  // namespace

void zkTarget_LightFadeIn::Event_Activate(zkEntity*) {
    if (targets.Num() > 0) {
        FadeLightTargets(*this, LiveTargets(), EV_Light_FadeIn, spawnArgs.GetFloat("fadetime"));
    }
}

void zkTarget_LightFadeOut::Event_Activate(zkEntity*) {
    if (targets.Num() > 0) {
        FadeLightTargets(*this, LiveTargets(), EV_Light_FadeOut, spawnArgs.GetFloat("fadetime"));
    }
}

// --- models and keys ---

void zkTarget_SetModel::Spawn() {
    const char* model = spawnArgs.GetString("newmodel");
    // A declared model needs nothing more here. Any other name has its render and collision models
    // requested at spawn, ahead of the swap; a "newmodel" key changed later gets no such
    // preparation.
    if (declManager == nullptr || declManager->FindType(DECL_MODELDEF, model, false) != nullptr) {
        return;
    }
    FindRenderModel(model);
    if (collisionModelManager != nullptr) {
        collisionModelManager->LoadModel(nullptr, model, true);
    }
}

void zkTarget_SetModel::Event_Activate(zkEntity*) {
    const zkStr model = spawnArgs.GetString("newmodel");
    const zkList<zkEntity*> live = LiveTargets();
    for (int i = 0; i < live.Num(); i++) {
        zkEntity* ent = live[i];
        ent->SetModel(model.c_str());
    }
}

namespace {

constexpr const char* GUI_KEY_PREFIX = "gui_";
constexpr int GUI_KEY_PREFIX_LENGTH = 4;

void SetKeyOn(zkEntity* ent, const zkStr& key, const zkStr& value) {
    ent->spawnArgs.Set(key.c_str(), value.c_str());
    // The key has already gone into the spawn args whatever its name; only names starting with
    // "gui_", in upper or lower case, also reach the entity's GUIs. The GUI state keeps the prefix
    // in its name, and the length constant must match the prefix.
    if (zkStr::CompareNoCaseN(key.c_str(), GUI_KEY_PREFIX, GUI_KEY_PREFIX_LENGTH) != 0) {
        return;
    }
    for (zkUserInterface* gui : ent->GetRenderEntity()->gui) {
        if (gui != nullptr) {
            gui->SetStateString(key.c_str(), value.c_str());
            gui->StateChanged(gameLocal.time, false);
        }
    }
}

}  // namespace

void zkTarget_SetKeyVal::Event_Activate(zkEntity*) {
    const zkList<zkEntity*> live = LiveTargets();
    for (int i = 0; i < live.Num(); i++) {
        zkEntity* ent = live[i];
        for (const zkDictPair* kv = spawnArgs.MatchPrefix("keyval"); kv != nullptr;
             kv = spawnArgs.MatchPrefix("keyval", kv)) {
            const zkStr text = kv->GetValue();
            // Only the first semicolon splits. "gui_text;Hello;x" has 16 characters and splits at
            // 8: the key is "gui_text" and the value is the last 16 - 8 - 1 = 7 characters,
            // "Hello;x". A text with no semicolon, or with one at the very start, has no key and
            // is skipped.
            const int split = zkStr::FindChar(text.c_str(), ';', 0);
            if (split > 0) {
                SetKeyOn(ent, text.Left(split), text.Right(text.Length() - split - 1));
            }
        }
        // Done once after all pairs are stored, so the entity applies the complete set and not a
        // half-changed one.
        ent->ApplyChangeableSpawnArgs(nullptr);
        ent->RefreshVisuals();
        ent->PresentRenderEntity();
    }
}

// --- scripts ---

const scriptFunction_t* zkTarget::CheckedObjectFunction(const zkEntity* ent, const char* funcName) const {
    const scriptFunction_t* func = ent->scriptObject.GetFunction(funcName);
    // The checks below read through func, so they depend on Error() not returning. Their order
    // matters too: the first parameter's type may be asked for only once the count is known to be
    // one.
    if (func == nullptr) {
        gameLocal.Error("Function '%s' not found on entity '%s' for function call from '%s'", funcName, ent->GetName(),
                        GetName());
    }
    if (func->type->NumParms() != 1) {
        gameLocal.Error("Function '%s' on entity '%s' has the wrong number of parameters for function call from "
                        "'%s'",
                        funcName, ent->GetName(), GetName());
    }
    if (!ent->scriptObject.GetTypeDef()->Inherits(func->type->GetParmType(0))) {
        gameLocal.Error("Function '%s' on entity '%s' is the wrong type for function call from '%s'", funcName,
                        ent->GetName(), GetName());
    }
    return func;
}

void zkTarget::CallOnTargets(const char* funcName, const std::function<bool(zkEntity*)>& beforeCall) const {
    const zkList<zkEntity*> live = LiveTargets();
    for (int i = 0; i < live.Num(); i++) {
        zkEntity* ent = live[i];
        if (!ent->scriptObject.HasObject()) {
            continue;
        }
        const scriptFunction_t* func = CheckedObjectFunction(ent, funcName);
        if (beforeCall && !beforeCall(ent)) {
            continue;
        }
        zkThread* thread = new zkThread();
        thread->CallFunction(ent, func, true);
        thread->Start();
    }
}

void zkTarget_CallObjectFunction::Event_Activate(zkEntity*) {
    const zkStr funcName = spawnArgs.GetString("call");
    CallOnTargets(funcName.c_str());
}

// --- sound classes ---

void zkTarget_FadeSoundClass::Event_Activate(zkEntity*) {
    const float fadeTime = spawnArgs.GetFloat("fadeTime");
    const float fadeDB = spawnArgs.GetFloat("fadeDB");
    const float fadeDuration = spawnArgs.GetFloat("fadeDuration");
    const int fadeClass = spawnArgs.GetInt("fadeClass");
    // Leaves before the restore event is queued, so a negative time changes nothing at all.
    if (fadeTime < 0.0f) {
        return;
    }
    if (gameSoundWorld != nullptr) {
        // The "fadeIn" key picks the sign: a "fadeDB" of 20 becomes -20 without it and stays 20
        // with it.
        gameSoundWorld->FadeSoundClasses(fadeClass, spawnArgs.GetInt("fadeIn") != 0 ? fadeDB : -fadeDB, fadeTime);
    }
    // With a zero duration no restore is queued, and the class stays faded until something else
    // changes it.
    if (fadeDuration != 0.0f) {
        PostEventSec(&EV_RestoreVolume, fadeDuration);
    }
}

void zkTarget_FadeSoundClass::Event_RestoreVolume() {
    // Fades back to 0 dB over "restoreTime". The keys are read afresh, so ones changed since the
    // activation take effect here.
    if (gameSoundWorld != nullptr) {
        gameSoundWorld->FadeSoundClasses(spawnArgs.GetInt("fadeClass"), 0.0f, spawnArgs.GetFloat("restoreTime"));
    }
}
