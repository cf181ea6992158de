/*
 * Builds one render light and its fixture from spawn arguments and keeps both in step with the
 * light's state. Spawn, Restore, the setters and the snapshot reader change lightParms, baseColor
 * or currentLevel, and the push functions then hand the result to the render world.
 * ApplyLightLevel turns baseColor and currentLevel into the visible colour, which is why StepFade
 * and the switches go through it. Each frame Think steps a running fade, runs physics and presents
 * the light at the body's new place. Save and Restore, like WriteToSnapshot and ReadFromSnapshot,
 * must handle their fields in the same order.
 */
#include "game/world/Light.h"

#include <algorithm>
#include <cstdint>

#include "baselib/extras/BitPacking.h"
#include "baselib/math/Math.h"
#include "baselib/message/BitMsg.h"
#include "baselib/message/BitMsgDelta.h"
#include "framework/Common.h"
#include "framework/DeclManager.h"
#include "framework/GameEditLights.h"
#include "game/EngineAccess.h"
#include "game/entity/EntityEventDefs.h"
#include "game/entity/EntityScriptEvents.h"
#include "game/entity/EntitySpawnKeys.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/commands/SpawnCommands.h"
#include "game/gamesys/SaveGame.h"
#include "game/physics/clip/ClipModel.h"
#include "game/script/Thread.h"
#include "renderer/material/ContentsFlags.h"

// The letters give the argument types in order and must agree with the handler bound below: s is a
// string, d an int, f a float. The trailing 'f' of getLightParm is its return type.
const zkEventDef EV_Light_SetShader("setShader", "s");
const zkEventDef EV_Light_GetLightParm("getLightParm", "d", 'f');
const zkEventDef EV_Light_SetLightParm("setLightParm", "df");
const zkEventDef EV_Light_SetLightParms("setLightParms", "ffff");
const zkEventDef EV_Light_SetRadiusXYZ("setRadiusXYZ", "fff");
const zkEventDef EV_Light_SetRadius("setRadius", "f");
const zkEventDef EV_Light_On("On", nullptr);
const zkEventDef EV_Light_Off("Off", nullptr);
const zkEventDef EV_Light_FadeOut("fadeOutLight", "f");
const zkEventDef EV_Light_FadeIn("fadeInLight", "f");

ZK_CLASS_DECLARATION(zkEntity, zkLight)
    ZK_EVENT(EV_Light_SetShader, zkLight::Event_SetShader)
    ZK_EVENT(EV_Light_GetLightParm, zkLight::Event_GetLightParm)
    ZK_EVENT(EV_Light_SetLightParm, zkLight::Event_SetLightParm)
    ZK_EVENT(EV_Light_SetLightParms, zkLight::Event_SetLightParms)
    ZK_EVENT(EV_Light_SetRadiusXYZ, zkLight::Event_SetRadiusXYZ)
    ZK_EVENT(EV_Light_SetRadius, zkLight::Event_SetRadius)
    ZK_EVENT(EV_Hide, zkLight::Event_Hide)
    ZK_EVENT(EV_Show, zkLight::Event_Show)
    ZK_EVENT(EV_Light_On, zkLight::Event_On)
    ZK_EVENT(EV_Light_Off, zkLight::Event_Off)
    ZK_EVENT(EV_Activate, zkLight::Event_Activate)
    ZK_EVENT(EV_PostSpawn, zkLight::Event_PostSpawn)
    ZK_EVENT(EV_Light_FadeOut, zkLight::Event_FadeOut)
    ZK_EVENT(EV_Light_FadeIn, zkLight::Event_FadeIn)
ZK_END_CLASS

namespace {

constexpr const char* PRELIGHT_MODEL_PATTERN = "_prelight_%s";
// Carries levels 0 to 255 as an unsigned number.
constexpr int LEVEL_BITS = 8;
constexpr int FLOAT_EXPONENT_BITS = 5;
constexpr int FLOAT_MANTISSA_BITS = 10;
// The extra bit is the sign, which makes 16 bits in all. WritePackedFloat and ReadPackedFloat must
// use the same three widths, or every later field of the message is read from the wrong place.
constexpr int PACKED_FLOAT_BITS = 1 + FLOAT_EXPONENT_BITS + FLOAT_MANTISSA_BITS;
constexpr int TIME_OFFSET_BITS = 32;
constexpr int STATE_PARM_BITS = 16;

// Negative, so that adding it to the game clock in seconds gives zero at that moment: 2500 ms
// becomes -2.5.
float SecondsAgo(int timeMs) { return -static_cast<float>(timeMs) / 1000.0f; }

// The state parameter's whole part, held within its signed field: a map key or script value past the field
// (or past the int range) would otherwise wrap or convert out of range.
int StateParmField(float value) {
    // With 16 bits the limit is 32768, so the field holds -32768 to 32767 and a value of 40000 is
    // sent as 32767.
    constexpr int limit = 1 << (STATE_PARM_BITS - 1);
    return std::clamp(TruncateToInt(value), -limit, limit - 1);
}

void WritePackedFloat(zkBitMsgDelta& msg, float value) {
    msg.WriteBits(FloatToBits(value, FLOAT_EXPONENT_BITS, FLOAT_MANTISSA_BITS), PACKED_FLOAT_BITS);
}

float ReadPackedFloat(zkBitMsgDelta& msg) {
    return BitsToFloat(msg.ReadBits(PACKED_FLOAT_BITS), FLOAT_EXPONENT_BITS, FLOAT_MANTISSA_BITS);
}

}  // namespace

zkLight::zkLight() {
    lightParms = renderLightParms_t{};
    localOrigin.Zero();
    localAxis.Identity();
    baseColor.Zero();
    fadeFromColor.Set(1.0f, 1.0f, 1.0f, 1.0f);
    fadeToColor.Set(1.0f, 1.0f, 1.0f, 1.0f);
}

zkLight::~zkLight() { FreeLightDef(); }

void zkLight::Spawn() {
    SpawnArgsToRenderLightParms(spawnArgs, lightParms, gameLocal.time, declManager);
    // The transpose of a rotation is its inverse, so multiplying by it takes world values into the
    // body's own space. PresentRenderEntity multiplies by the axis again to get back.
    const zkMat3 physicsAxisT = GetPhysics()->GetAxis().Transpose();
    localOrigin = (lightParms.origin - GetPhysics()->GetOrigin()) * physicsAxisT;
    localAxis = lightParms.axis * physicsAxisT;
    // The placement every present gives, so a save made before the first frame restores to the same bytes.
    lightParms.axis = localAxis * GetPhysics()->GetAxis();
    lightParms.origin = GetPhysics()->GetOrigin() + localOrigin * GetPhysics()->GetAxis();
    // Kept apart from lightParms because ApplyLightLevel overwrites the first three parms. A light
    // that starts off has black parms at once and could not find its colour again without this
    // copy.
    baseColor.Set(lightParms.materialParms[0], lightParms.materialParms[1], lightParms.materialParms[2]);

    levels = spawnArgs.GetInt("levels", "1");
    currentLevel = levels;
    // ApplyLightLevel divides by levels, so zero must be refused before anything below can call
    // it, as Off does.
    if (levels <= 0) {
        gameLocal.Error("Invalid light level set on entity #%d(%s)", entityNumber, GetName());
    }
    const char* demonic = spawnArgs.GetString("mat_demonic");
    if (spawnArgs.FindKey("mat_demonic") != nullptr && declManager != nullptr) {
        declManager->FindMaterial(demonic, true);
    }
    renderEntity.referenceMaterial = lightParms.lightMaterial;

    // Both the empty handle and the prelight model must be set before Off, whose push may already
    // add the light to the render world with these parms.
    lightHandle = -1;
    lightParms.prelightModel = FindPrelightModel();

    if (spawnArgs.GetInt("start_off") != 0) {
        Off();
    }

    health = spawnArgs.GetInt("health");
    brokenModel = spawnArgs.GetString("broken");
    breakOnTrigger = spawnArgs.GetInt("break") != 0;
    // The number of activations it takes to make the light act once; Event_Activate counts up to
    // it.
    count = spawnArgs.GetInt("count", "1");
    activationCount = 0;
    fadeFromColor.Set(1.0f, 1.0f, 1.0f, 1.0f);
    fadeToColor.Set(1.0f, 1.0f, 1.0f, 1.0f);
    fadeStartTime = 0;
    fadeEndTime = 0;

    // Health makes the light breakable. It then needs a model to be hit, and the broken model is
    // checked now rather than at the moment of breaking.
    if (health != 0) {
        if (spawnArgs.GetString("model")[0] == '\0') {
            gameLocal.Error("Breakable light without a model set on entity #%d(%s)", entityNumber, GetName());
        }
        entityFlags.takedamage = true;
        GetPhysics()->SetContents(spawnArgs.GetInt("nonsolid") != 0 ? 0 : CONTENTS_SOLID);
        zkClipModel::CheckModel(brokenModel.c_str());
    }

    // Posted rather than called, because Event_PostSpawn walks the targets and those lights may
    // not have spawned yet.
    PostEventMS(&EV_PostSpawn, 0);
    RefreshVisuals();

    // Ambient lights are taken out of network sync and marked as spawned by the client, so they do
    // not depend on the snapshot functions below.
    if (MaterialIsAmbientLight(lightParms.lightMaterial)) {
        entityFlags.networkSync = false;
        entityFlags.clientSpawned = true;
    }
}

zkRenderModel* zkLight::FindPrelightModel() const {
    // Without a name the pattern would give the bare "_prelight_", which belongs to no light.
    if (name.Length() == 0) {
        return nullptr;
    }
    return CheckRenderModel(FormatTemp(PRELIGHT_MODEL_PATTERN, GetName()));
}

// Restore reads these fields in exactly this order. The prelight model is stored only as a flag,
// since it is found again by name, and the light handle is left out because it means something
// only to the current render world.
void zkLight::Save(zkSaveGame* savefile) const {
    savefile->WriteRenderLight(lightParms);
    savefile->WriteBool(lightParms.prelightModel != nullptr);
    savefile->WriteVec3(localOrigin);
    savefile->WriteMat3(localAxis);
    savefile->WriteString(brokenModel.c_str());
    savefile->WriteInt(levels);
    savefile->WriteInt(currentLevel);
    savefile->WriteVec3(baseColor);
    savefile->WriteBool(breakOnTrigger);
    savefile->WriteInt(count);
    savefile->WriteInt(activationCount);
    savefile->WriteObject(parentLight);
    savefile->WriteVec4(fadeFromColor);
    savefile->WriteVec4(fadeToColor);
    savefile->WriteInt(fadeStartTime);
    savefile->WriteInt(fadeEndTime);
    savefile->WriteBool(soundStoppedByOff);
}

void zkLight::Restore(zkRestoreGame* savefile) {
    savefile->ReadRenderLight(lightParms);
    bool hadPrelightModel = false;
    savefile->ReadBool(hadPrelightModel);
    lightParms.prelightModel = FindPrelightModel();
    // The saved flag separates a light that never had a prelight model, which stays silent, from
    // one whose model has gone. The latter is an error with developer set; otherwise it is a
    // warning and the light goes on with a null model.
    if (lightParms.prelightModel == nullptr && hadPrelightModel) {
        if (developer.GetBool()) {
            gameLocal.Error("zkLight::Restore: prelightModel '_prelight_%s' not found", GetName());
        }
        gameLocal.Warning("zkLight::Restore: prelightModel '_prelight_%s' not found", GetName());
    }
    savefile->ReadVec3(localOrigin);
    savefile->ReadMat3(localAxis);
    savefile->ReadString(brokenModel);
    savefile->ReadInt(levels);
    savefile->ReadInt(currentLevel);
    savefile->ReadVec3(baseColor);
    savefile->ReadBool(breakOnTrigger);
    savefile->ReadInt(count);
    savefile->ReadInt(activationCount);
    savefile->ReadObject(parentLight);
    savefile->ReadVec4(fadeFromColor);
    savefile->ReadVec4(fadeToColor);
    savefile->ReadInt(fadeStartTime);
    savefile->ReadInt(fadeEndTime);
    savefile->ReadBool(soundStoppedByOff);
    // A level outside 0..levels would scale the colour past full or below black.
    if (levels <= 0 || currentLevel < 0 || currentLevel > levels) {
        savefile->Error("light '%s' has level %d of %d", GetName(), currentLevel, levels);
    }
    // The handle must be empty before ApplyLightLevel, so that its push adds a new light
    // definition instead of updating one from before the load. The level check above also has to
    // come first, because of the division.
    lightHandle = -1;
    ApplyLightLevel();
}

// Scales baseColor by the level and writes it to both the light and the fixture model, so they
// glow alike. With 4 levels at level 1, a base of (1, 0.5, 0) becomes (0.25, 0.125, 0). Only the
// first three parms change; alpha, time offset and state keep their values.
void zkLight::ApplyLightLevel() {
    const float intensity = static_cast<float>(currentLevel) / static_cast<float>(levels);
    const zkVec3 color = baseColor * intensity;
    for (int i = 0; i < 3; i++) {
        lightParms.materialParms[i] = color[i];
        renderEntity.materialParms[i] = color[i];
    }
    PushLightDef();
    PushModelDef();
}

void zkLight::PushLightDef() {
    // Without a render world the handle stays -1, so the first push made once there is one adds
    // the light.
    if (gameRenderWorld == nullptr) {
        return;
    }
    if (lightHandle == -1) {
        lightHandle = RenderWorldAddLightDef(gameRenderWorld, &lightParms);
    } else {
        RenderWorldUpdateLightDef(gameRenderWorld, lightHandle, &lightParms);
    }
}

void zkLight::FreeLightDef() {
    if (lightHandle == -1) {
        return;
    }
    if (gameRenderWorld != nullptr) {
        RenderWorldFreeLightDef(gameRenderWorld, lightHandle);
    }
    // Makes a second call do nothing and lets a later push add the light afresh.
    lightHandle = -1;
}

void zkLight::SetTimeOffsetNow() { lightParms.materialParms[MATERIALPARM_TIMEOFFSET] = SecondsAgo(gameLocal.time); }

// Goes straight to full level, whatever level the light had. The material's time offset is reset
// before ApplyLightLevel so that the same push carries it.
void zkLight::On() {
    currentLevel = levels;
    SetTimeOffsetNow();
    // The sound starts only if Off had stopped it or if it is meant to wait for a trigger. Any
    // other sound was never interrupted and would be started a second time.
    if ((soundStoppedByOff || refSound.waitfortrigger) && refSound.shader != nullptr) {
        StartSoundShader(refSound.shader, SOUND_CHANNEL_ANY, 0, false, nullptr);
        soundStoppedByOff = false;
    }
    ApplyLightLevel();
    BecomeActive(THINK_PRESENT);
}

void zkLight::Off() {
    currentLevel = 0;
    zkSoundEmitter* emitter = GetSoundEmitter();
    // The flag is set only when something was really playing, so On brings back just what Off cut
    // short. A second Off finds silence and leaves the flag as it is.
    if (emitter != nullptr && emitter->CurrentlyPlaying(SOUND_CHANNEL_ANY)) {
        StopSound(SOUND_CHANNEL_ANY, false);
        soundStoppedByOff = true;
    }
    ApplyLightLevel();
    BecomeActive(THINK_PRESENT);
}

void zkLight::Event_Activate(zkEntity* activator) {
    activationCount++;
    // With a count of 3, the first two activations are only counted; the third acts and starts the
    // count again.
    if (activationCount < count) {
        return;
    }
    activationCount = 0;
    if (breakOnTrigger) {
        BecomeBroken(activator);
        // A light breaks by trigger once. Later activations fall through to the level steps below.
        breakOnTrigger = false;
        return;
    }
    if (currentLevel == 0) {
        On();
        return;
    }
    // With 4 levels the light steps 4, 3, 2, 1 and then off, and the next activation returns it to
    // 4. The last step goes through Off so that the sound stops too.
    currentLevel--;
    if (currentLevel == 0) {
        Off();
    } else {
        ApplyLightLevel();
    }
}

void zkLight::BecomeBroken(zkEntity* activator) {
    // Cleared before the radius damage and the targets run, as either could otherwise lead back to
    // Killed and break the light again.
    entityFlags.takedamage = false;
    SetBrokenShape();
    // The server tells the clients and deals the damage. A client gets here through
    // ClientReceiveEvent with a null activator and skips this block, so damage is not dealt twice.
    if (gameLocal.isServer) {
        ServerSendEvent(EVENT_BECOMEBROKEN, nullptr, true, -1, -1, false);
        DamageAroundOnBreak(activator);
    }
    ActivateTargets(activator);

    // The offset is taken once and copied, so the light's material and the fixture's count their
    // time from the same moment. The state parm set to 1 tells both materials that the light is
    // broken.
    SetTimeOffsetNow();
    renderEntity.materialParms[MATERIALPARM_TIMEOFFSET] = lightParms.materialParms[MATERIALPARM_TIMEOFFSET];
    renderEntity.materialParms[SHADER_PARM_STATE] = 1.0f;
    lightParms.materialParms[SHADER_PARM_STATE] = 1.0f;

    PlayBrokenSound();
    const char* brokenMaterial = spawnArgs.GetString("mtr_broken");
    if (brokenMaterial[0] != '\0') {
        SetShader(brokenMaterial);
    }
    RefreshVisuals();
}

void zkLight::SetBrokenShape() {
    const bool solid = spawnArgs.GetInt("nonsolid") == 0;
    // A broken model replaces the fixture and, for a solid light, its collision shape as well.
    // Without one, hideModelOnBreak removes the model and its contents; if neither key is set the
    // fixture keeps its shape.
    if (brokenModel.Length() > 0) {
        SetModel(brokenModel.c_str());
        if (solid) {
            GetPhysics()->SetClipModel(new zkClipModel(brokenModel.c_str()), 1.0f);
            GetPhysics()->SetContents(CONTENTS_SOLID);
        }
    } else if (spawnArgs.GetInt("hideModelOnBreak") != 0) {
        SetModel("");
        GetPhysics()->SetContents(0);
    }
}

void zkLight::DamageAroundOnBreak(zkEntity* activator) {
    const char* damageDef = spawnArgs.GetString("def_damage");
    if (spawnArgs.FindKey("def_damage") == nullptr) {
        return;
    }
    // The bounds are in the model's space, so their middle is turned by the axis before the origin
    // is added. With bounds from (0,0,0) to (16,16,32), an unrotated fixture at (100,0,64) does
    // its damage around (108,8,80).
    const zkVec3 boundsCentre = (renderEntity.bounds.min + renderEntity.bounds.max) * 0.5f;
    const zkVec3 centre = renderEntity.origin + boundsCentre * renderEntity.axis;
    gameLocal.RadiusDamage(centre, activator, activator, this, this, damageDef, 1.0f);
}

void zkLight::PlayBrokenSound() {
    const char* brokenSound = spawnArgs.GetString("snd_broken");
    if (refSound.shader == nullptr && brokenSound[0] == '\0') {
        return;
    }
    // The running sound stops even if no break sound is found below, so a broken lamp no longer
    // hums.
    StopSound(SOUND_CHANNEL_ANY, false);
    const zkSoundShader* alternate = nullptr;
    // The alternate of the light's own sound comes first; snd_broken is used only by a light that
    // has no sound shader.
    if (refSound.shader != nullptr) {
        alternate = SoundShaderAltSound(refSound.shader);
    } else if (declManager != nullptr) {
        alternate = declManager->FindSoundShader(brokenSound, true);
    }
    if (alternate == nullptr) {
        return;
    }
    if (refSound.referenceSound == nullptr) {
        // A light that has played nothing yet has no emitter: the entity's own start makes one where the light
        // is, so a lamp without a sound of its own still sounds its break.
        StartSoundShader(alternate, SOUND_CHANNEL_ANY, 0, false, nullptr);
        return;
    }
    refSound.referenceSound->StartSound(alternate, SOUND_CHANNEL_ANY, 0.0f, 0, true);
}

void zkLight::Event_PostSpawn() {
    // Without an emitter there is nothing to lend, and the targets keep their own.
    if (GetSoundEmitter() == nullptr) {
        return;
    }
    for (int i = 0; i < targets.Num(); i++) {
        zkEntity* target = gameLocal.EntityForHandle(targets[i]);
        // A target handle may lead to no entity or to one that is not a light, and both are passed
        // over.
        if (target != nullptr && target->IsType(zkLight::Type)) {
            static_cast<zkLight*>(target)->BorrowEmitterOf(this);
        }
    }
}

void zkLight::BorrowEmitterOf(zkLight* parent) {
    parentLight = parent;
    // The light's own emitter is freed before the pointer is replaced, since afterwards it could
    // no longer be reached. The borrowed emitter is shared, not copied.
    FreeSoundEmitter(true);
    renderEntity.soundEmitter = parent->renderEntity.soundEmitter;
    RefreshVisuals();
}

// Keeps a handle instead of a pointer, so the link is looked up at each use and may come back
// null.
void zkLight::LinkSoundEntity(zkEntity* soundEntity) { soundLink = gameLocal.HandleOf(soundEntity); }

zkEntity* zkLight::GetLinkedSoundEntity() const { return gameLocal.EntityForHandle(soundLink); }

void zkLight::PresentRenderEntity() {
    if ((thinkFlags & THINK_PRESENT) == 0) {
        return;
    }
    zkEntity::PresentRenderEntity();
    // Follows the body: the stored offset and axis are turned by the body's present rotation, so a
    // light bound to something moving goes with it.
    lightParms.axis = localAxis * GetPhysics()->GetAxis();
    lightParms.origin = GetPhysics()->GetOrigin() + localOrigin * GetPhysics()->GetAxis();
    const zkEntity* linkedSound = GetLinkedSoundEntity();
    // The parent light comes first, then the linked sound entity, then the light's own emitter. A
    // parent without an emitter gives null; the choice does not fall through to the next source.
    zkSoundEmitter* emitter = parentLight != nullptr ? parentLight->GetSoundEmitter()
                              : linkedSound != nullptr ? linkedSound->GetSoundEmitter()
                                                       : GetSoundEmitter();
    lightParms.soundEmitter = emitter;
    renderEntity.soundEmitter = emitter;
    PushLightDef();
    PushModelDef();
}

void zkLight::OpenEditor() {
    // The light tool's flag only in the lights editing mode; otherwise the flag sounds pass.
    const int flags = g_editEntityMode.GetInteger() == 1 ? TOOL_FLAG_LIGHT : TOOL_FLAG_SOUND;
    common->ReservedHook9(flags, &spawnArgs);
}

void zkLight::Think() {
    // A fadeEndTime of zero means that no fade is running.
    if ((thinkFlags & THINK_GENERAL) != 0 && fadeEndTime > 0) {
        StepFade();
    }
    // Physics must run before presenting, because the light's place is taken from the body.
    RunPhysics();
    PresentRenderEntity();
}

void zkLight::StepFade() {
    zkVec4 color;
    // The end takes the target colour itself rather than a computed one, so no rounding is left
    // over. Clearing fadeEndTime makes IsFading false.
    if (gameLocal.time >= fadeEndTime) {
        color = fadeToColor;
        fadeEndTime = 0;
        BecomeInactive(THINK_GENERAL);
    } else {
        // In 64 bits: the times of a damaged save may lie further apart than an int reaches.
        const int64_t start = fadeStartTime;
        // A fade from 1000 to 3000 ms stands at 0.25 at 1500 ms, so white fading to black shows
        // 0.75. The two branches below hold the colour to its end points when the clock lies
        // outside the span.
        const float fraction = static_cast<float>(gameLocal.time - start) / static_cast<float>(fadeEndTime - start);
        if (fraction <= 0.0f) {
            color = fadeFromColor;
        } else if (fraction >= 1.0f) {
            color = fadeToColor;
        } else {
            color = fadeFromColor + (fadeToColor - fadeFromColor) * fraction;
        }
    }
    // Sets baseColor, so the current level still scales a fading light.
    SetColor4(color);
}

// Clients run the same frame as the server, which keeps fades and movement going between
// snapshots.
void zkLight::ClientPredictionThink() { Think(); }

void zkLight::FadeTo(const zkVec4& color, float seconds) {
    // Starts from what lightParms holds now, that is the colour after level scaling. A length of
    // zero ends the fade at the next Think.
    GetColor4(fadeFromColor);
    fadeToColor = color;
    fadeStartTime = gameLocal.time;
    fadeEndTime = gameLocal.time + SecondsToMs(seconds);
    BecomeActive(THINK_GENERAL);
}

// Only the colour goes to black; currentLevel stays, so for Event_Activate the light still counts
// as on.
void zkLight::Event_FadeOut(float seconds) { FadeTo(zkVec4(0.0f, 0.0f, 0.0f, 1.0f), seconds); }

void zkLight::Event_FadeIn(float seconds) {
    // Raised first because a light at level 0 would multiply every step of the fade by zero.
    // lightParms is not touched here, so FadeTo still starts from the dark colour. On is not
    // called, and so no sound starts.
    currentLevel = levels;
    zkVec3 color(1.0f, 1.0f, 1.0f);
    spawnArgs.GetVector("_color", "1 1 1", color);
    FadeTo(zkVec4(color.x, color.y, color.z, 1.0f), seconds);
}

// Gives the colour as shown, after level scaling: a base of 0.8 at level 2 of 4 reads as 0.4.
void zkLight::GetColor4(zkVec4& out) const {
    out.Set(lightParms.materialParms[0], lightParms.materialParms[1], lightParms.materialParms[2],
            lightParms.materialParms[3]);
}

void zkLight::GetColorVec3(zkVec3& out) const {
    out.Set(lightParms.materialParms[0], lightParms.materialParms[1], lightParms.materialParms[2]);
}

void zkLight::SetColor4(const zkVec4& color) {
    baseColor.Set(color.x, color.y, color.z);
    // Alpha is not scaled by the level, so it is written directly to the light and the fixture.
    lightParms.materialParms[MATERIALPARM_ALPHA] = color.w;
    renderEntity.materialParms[MATERIALPARM_ALPHA] = color.w;
    ApplyLightLevel();
}

void zkLight::SetColor(float red, float green, float blue) {
    baseColor.Set(red, green, blue);
    ApplyLightLevel();
}

void zkLight::SetShader(const char* materialName) {
    // Changes the light's material only; the reference material given to the fixture in Spawn
    // stays.
    lightParms.lightMaterial = declManager != nullptr ? declManager->FindMaterial(materialName, false) : nullptr;
    PushLightDef();
}

void zkLight::Event_SetShader(const char* materialName) { SetShader(materialName); }

void zkLight::CheckShaderParmIndex(int index) {
    if (index < 0 || index >= MAX_ENTITY_MATERIAL_PARMS) {
        gameLocal.Error("shader parm index (%d) out of range", index);
    }
}

void zkLight::Event_GetLightParm(int index) {
    CheckShaderParmIndex(index);
    zkThread::ReturnFloat(lightParms.materialParms[index]);
}

void zkLight::Event_SetLightParm(int index, float value) {
    CheckShaderParmIndex(index);
    // Changes the light but not the fixture, and bypasses baseColor: a value in parms 0 to 2 lasts
    // until ApplyLightLevel next computes them.
    lightParms.materialParms[index] = value;
    PushLightDef();
}

// Unlike the single setter this writes the fixture too. baseColor is left alone here as well.
void zkLight::Event_SetLightParms(float parm0, float parm1, float parm2, float parm3) {
    const float parms[4] = {parm0, parm1, parm2, parm3};
    for (int i = 0; i < 4; i++) {
        lightParms.materialParms[i] = parms[i];
        renderEntity.materialParms[i] = parms[i];
    }
    PushLightDef();
    PushModelDef();
}

void zkLight::Event_SetRadiusXYZ(float x, float y, float z) {
    lightParms.radiusExtents.Set(x, y, z);
    PushLightDef();
}

void zkLight::Event_SetRadius(float radius) { Event_SetRadiusXYZ(radius, radius, radius); }

void zkLight::Event_Hide() {
    Hide();
    PushModelDef();
    Off();
}

// Comes back at full level through On, even if the light was hidden while dimmed.
void zkLight::Event_Show() {
    Show();
    PushModelDef();
    On();
}

// The attacker takes the activator's part, so the targets and the radius damage are credited to
// it.
void zkLight::Killed(zkEntity*, zkEntity* attacker, int, const zkVec3&, int) { BecomeBroken(attacker); }

bool zkLight::ClientReceiveEvent(int event, int time, zkBitMsg& msg) {
    if (event == EVENT_BECOMEBROKEN) {
        BecomeBroken(nullptr);
        return true;
    }
    return zkEntity::ClientReceiveEvent(event, time, msg);
}

bool zkLight::GetSoundOrigin(zkVec3& origin, zkMat3& axis) {
    // The light's offset from its body plus the shadow centre; the body's own origin is not added
    // in.
    origin = lightParms.shadowCenter + localOrigin;
    axis = localAxis * GetPhysics()->GetAxis();
    return true;
}

void zkLight::ApplyChangeableSpawnArgs(const zkDict* args) {
    zkEntity::ApplyChangeableSpawnArgs(args);
    if (args != nullptr) {
        args->Print();
    }
    // Null arguments mean that the light is built again from the spawn arguments it already has.
    const zkDict& source = args != nullptr ? *args : spawnArgs;
    FreeSoundEmitter(true);
    ::SpawnArgsToRefSound(source, refSound);
    // A sound that waits for its trigger is left for On to start.
    if (refSound.shader != nullptr && !refSound.waitfortrigger) {
        StartSoundShader(refSound.shader, SOUND_CHANNEL_ANY, 0, false, nullptr);
    }
    SpawnArgsToRenderLightParms(source, lightParms, gameLocal.time, declManager);
    RefreshVisuals();
}

void zkLight::CopyEditableSpawnArgs(zkDict& out) const {
    out.Clear();
    for (int i = 0; i < spawnArgs.GetNumPairs(); i++) {
        const zkDictPair* pair = spawnArgs.GetPair(i);
        const char* key = pair->GetKey();
        // The text counts anywhere in the key, not just at its start.
        if (zkStr::FindText(key, "editor_", false, 0) == -1 && zkStr::FindText(key, "parse_", false, 0) == -1) {
            out.Set(key, pair->GetValue());
        }
    }
}

// Sends level, base colour and the parms as they stand, so a client gets both what it needs to
// compute the colour and the colour now shown. ReadFromSnapshot must take the fields in this order
// and with these widths.
void zkLight::WriteToSnapshot(zkBitMsgDelta& msg) const {
    GetPhysics()->WriteToSnapshot(msg);
    WriteBindToSnapshot(msg);
    msg.WriteBits(currentLevel, LEVEL_BITS);
    msg.WriteBits(PackColorRGB(baseColor), COLOR_BITS);
    for (int i = 0; i < 3; i++) {
        WritePackedFloat(msg, lightParms.radiusExtents[i]);
    }
    msg.WriteBits(PackColor(zkVec4(lightParms.materialParms[0], lightParms.materialParms[1],
                                   lightParms.materialParms[2], lightParms.materialParms[3])),
                  COLOR_BITS);
    WritePackedFloat(msg, lightParms.materialParms[MATERIALPARM_ALPHA]);
    // Whole seconds only: an offset of -12.75 is sent as -12.
    msg.WriteBits(TruncateToInt(lightParms.materialParms[MATERIALPARM_TIMEOFFSET]), TIME_OFFSET_BITS);
    // The negative bit count marks the field as signed, and the reader must pass it the same way.
    msg.WriteBits(StateParmField(lightParms.materialParms[SHADER_PARM_STATE]), -STATE_PARM_BITS);
    WriteColorToSnapshot(msg);
}

// A changed level takes the received level itself: switching On would jump
// a light the server left at a lower level back to full on every client.
void zkLight::ReadFromSnapshot(zkBitMsgDelta& msg) {
    GetPhysics()->ReadFromSnapshot(msg);
    ReadBindFromSnapshot(msg);
    // The old level and colour are kept to decide at the end whether the colour must be computed
    // again.
    const int oldLevel = currentLevel;
    const zkVec3 oldBaseColor = baseColor;
    const int level = msg.ReadBits(LEVEL_BITS);
    if (level != oldLevel) {
        // On and Off are called for their effect on the sound. The level they set is then
        // replaced: if 3 of 4 arrives, On sets 4 and the line below makes it 3.
        if (level != 0) {
            On();
        } else {
            Off();
        }
        // Capped so that the intensity never passes 1.
        currentLevel = level > levels ? levels : level;
    }
    baseColor = UnpackColorRGB(msg.ReadBits(COLOR_BITS));
    for (int i = 0; i < 3; i++) {
        lightParms.radiusExtents[i] = ReadPackedFloat(msg);
    }
    const zkVec4 color = UnpackColor(msg.ReadBits(COLOR_BITS));
    for (int i = 0; i < 4; i++) {
        lightParms.materialParms[i] = color[i];
    }
    // Applied after the packed colour, so the finer value is the one that stays.
    lightParms.materialParms[MATERIALPARM_ALPHA] = ReadPackedFloat(msg);
    lightParms.materialParms[MATERIALPARM_TIMEOFFSET] = static_cast<float>(msg.ReadBits(TIME_OFFSET_BITS));
    lightParms.materialParms[SHADER_PARM_STATE] = static_cast<float>(msg.ReadBits(-STATE_PARM_BITS));
    ReadColorFromSnapshot(msg);
    // Asked only after every field has been read, as the answer covers the whole message and
    // stopping early would leave fields unread.
    if (!msg.HasChanged()) {
        return;
    }
    // ApplyLightLevel recomputes the colour and pushes. If neither level nor base colour changed,
    // the parms just read are already right and only need pushing.
    if (currentLevel != oldLevel || baseColor != oldBaseColor) {
        ApplyLightLevel();
    } else {
        PushLightDef();
        PushModelDef();
    }
}
