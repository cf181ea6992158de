/*
 * Turns spawn arguments into a cleared renderer or sound record, and holds the entity helpers that
 * store deformation parameters and enforce a minimum on a spawn key. The render path is a fixed
 * sequence of small readers writing to one renderEntity_t: the model is read first because the
 * bounds and the default skin depend on it, and shader parameters are read before deformation
 * because both write some of the same slots. Lookups through declManager and userInterfaceManager
 * are skipped while those pointers are null, so the readers still fill the rest of the record.
 * Nothing here hands the record to a render world or starts a sound.
 */
#include "game/entity/EntitySpawnKeys.h"

#include <cstdio>
#include <cstring>

#include "baselib/containers/Dict.h"
#include "baselib/math/Angles.h"
#include "framework/DeclManager.h"
#include "game/entity/Entity.h"
#include "game/EngineAccess.h"
#include "game/GameLocal.h"
#include "game/anim/DeclModelDef.h"
#include "renderer/RenderWorldRecords.h"
#include "sound/SoundEmitter.h"
#include "ui/UserInterface.h"

namespace {
// "angle" values that mean straight down and straight up instead of a yaw.
constexpr float ANGLE_DOWN = -1.0f;
// Because these values are taken as codes, a yaw of minus one or minus two degrees has to be
// written as 359 or 358.
constexpr float ANGLE_UP = -2.0f;
constexpr float PITCH_DOWN = -90.0f;
constexpr float PITCH_UP = 90.0f;
constexpr int FIRST_NUMBERED_SHADER_PARM = 4;
constexpr int VALUE_TEXT_SIZE = 32;

// An absent key counts as 0, and any nonzero integer sets the flag, so "2" and "-1" work like "1".
bool IntFlag(const zkDict& args, const char* key) { return args.GetInt(key, "0") != 0; }

// The model of a model definition of that name, else the render model of that name.
void ReadModel(const zkDict& args, renderEntity_t& renderEntity, const zkDeclModelDef*& modelDef) {
    const char* modelName = args.GetString("model");
    modelDef = nullptr;
    if (modelName[0] == '\0') {
        return;
    }
    // The lookup passes false where the skin and material lookups pass true: a name that is no
    // model definition is an expected case here, answered by the render model lookup below.
    if (declManager != nullptr) {
        modelDef = static_cast<const zkDeclModelDef*>(declManager->FindType(DECL_MODELDEF, modelName, false));
    }
    if (modelDef != nullptr) {
        renderEntity.hModel = modelDef->ModelHandle();
    }
    // Reached both when no definition was found and when the definition has no model handle. The
    // test relies on the caller having cleared the record, since a stale handle would suppress
    // this lookup.
    if (renderEntity.hModel == nullptr) {
        renderEntity.hModel = FindRenderModel(modelName);
    }
}

void ReadSkinAndMaterial(const zkDict& args, renderEntity_t& renderEntity, const zkDeclModelDef* modelDef) {
    const char* skinName = args.GetString("skin");
    // An explicit "skin" key wins over the default skin of the model definition. Without either,
    // skinOverride keeps the null from the cleared record.
    if (skinName[0] != '\0' && declManager != nullptr) {
        renderEntity.skinOverride = declManager->FindSkin(skinName, true);
    } else if (modelDef != nullptr) {
        renderEntity.skinOverride = modelDef->GetDefaultSkin();
    }
    const char* shaderName = args.GetString("shader");
    if (shaderName[0] != '\0' && declManager != nullptr) {
        renderEntity.replacementMaterial = declManager->FindMaterial(shaderName, true);
    }
}

zkMat3 ReadAxis(const zkDict& args) {
    zkMat3 axis;
    // A "rotation" matrix takes precedence: when it is present, "angle", "pitch" and "roll" are
    // not looked at.
    if (args.GetMatrix("rotation", "1 0 0 0 1 0 0 0 1", axis)) {
        return axis;
    }
    zkAngles angles(0.0f, 0.0f, 0.0f);
    const float angle = args.GetFloat("angle", "0");
    // Exact float comparison is enough, since -1 and -2 are represented exactly. With "angle" "-1"
    // the result is pitch -90 with yaw and roll 0, and the "pitch" and "roll" keys are ignored;
    // with "angle" "90" the yaw is 90 and both other keys apply.
    if (angle == ANGLE_DOWN) {
        angles.pitch = PITCH_DOWN;
    } else if (angle == ANGLE_UP) {
        angles.pitch = PITCH_UP;
    } else {
        angles.yaw = angle;
        angles.pitch = args.GetFloat("pitch", "0");
        angles.roll = args.GetFloat("roll", "0");
    }
    return angles.ToMat3();
}

void ReadShaderParms(const zkDict& args, renderEntity_t& renderEntity) {
    zkVec3 color;
    // Red, green and blue come from "_color" alone, so keys named shaderParm0 to shaderParm2 have
    // no effect. Colour and alpha default to 1, which leaves an entity without these keys white
    // and opaque, while the numbered parameters below default to 0.
    args.GetVector("_color", "1 1 1", color);
    renderEntity.materialParms[MATERIALPARM_RED] = color.x;
    renderEntity.materialParms[MATERIALPARM_GREEN] = color.y;
    renderEntity.materialParms[MATERIALPARM_BLUE] = color.z;
    renderEntity.materialParms[MATERIALPARM_ALPHA] = args.GetFloat("shaderParm3", "1");
    for (int i = FIRST_NUMBERED_SHADER_PARM; i < MAX_ENTITY_MATERIAL_PARMS; i++) {
        renderEntity.materialParms[i] = args.GetFloat(FormatTemp("shaderParm%d", i), "0");
    }
}

void ReadSpiritFlags(const zkDict& args, renderEntity_t& renderEntity) {
    renderEntity.onlyVisibleInSpirit = IntFlag(args, "onlyVisibleInSpirit");
    renderEntity.onlyInvisibleInSpirit = IntFlag(args, "onlyInvisibleInSpirit");
    renderEntity.lowSkippable = IntFlag(args, "lowSkippable");
    // The conflict is only reported; both flags stay set in the record.
    if (renderEntity.onlyVisibleInSpirit && renderEntity.onlyInvisibleInSpirit) {
        gameLocal.Warning("Entity is both visible and invisible in spiritwalk: %s", args.GetString("name"));
    }
}

void ReadDeformationAndShadows(const zkDict& args, renderEntity_t& renderEntity) {
    // Runs after ReadShaderParms, whose loop fills the slots from 4 up and would otherwise reset
    // slots 9 to 11. The presence of the key matters here, not its value: without it the
    // shaderParm9 to shaderParm11 values stay.
    if (args.FindKey("deformType") != nullptr) {
        zkEntity::SetDeformation(&renderEntity, args.GetInt("deformType", "0"), args.GetFloat("deformParm1", "0"),
                                 args.GetFloat("deformParm2", "0"));
    }
    // Writes the type and first parameter slots that SetDeformation also uses, so "scale" wins
    // over "deformType" when both are present. For example, "shaderParm9" "5" with "scale" "2"
    // ends as 1 in slot 9 and 2 in slot 10, while slot 11 keeps what was there.
    if (args.FindKey("scale") != nullptr) {
        renderEntity.materialParms[9] = 1.0f;
        renderEntity.materialParms[10] = args.GetFloat("scale", "0");
    }
    renderEntity.noDynamicInteractions = IntFlag(args, "noDynamicInteractions");
    renderEntity.castsNoShadow = IntFlag(args, "noshadows");
    renderEntity.noSelfShadow = IntFlag(args, "noselfshadows");
}

// "gui", "gui2", "gui3"; an absent "gui2" still lets "gui3" be read. A GUI is
// a private copy exactly when the entity carries "gui_parm" keys, so two
// entities with parameters never share one.
void ReadGuis(const zkDict& args, renderEntity_t& renderEntity) {
    const bool unique = args.MatchPrefix("gui_parm") != nullptr;
    for (int i = 0; i < MAX_RENDERENTITY_GUI; i++) {
        // Key numbers run one ahead of the slots: slot 0 reads "gui", slot 1 "gui2" and slot 2
        // "gui3".
        const char* key = i == 0 ? "gui" : FormatTemp("gui%d", i + 1);
        const char* guiName = args.GetString(key);
        if (guiName[0] == '\0' || userInterfaceManager == nullptr) {
            continue;
        }
        renderEntity.gui[i] = userInterfaceManager->FindGui(guiName, true, unique, false);
        // Parameters are applied only to a GUI that was found; otherwise the slot stays null.
        if (renderEntity.gui[i] != nullptr) {
            zkEntity::ApplyGuiSpawnParms(renderEntity.gui[i], &args);
        }
    }
}
}  // namespace

void SpawnArgsToRenderEntity(const zkDict& args, renderEntity_t& renderEntity) {
    // Clearing comes before everything else because the readers leave fields alone when their key
    // is absent, and ReadModel tests hModel for null.
    std::memset(static_cast<void*>(&renderEntity), 0, sizeof(renderEntity));
    const zkDeclModelDef* modelDef = nullptr;
    ReadModel(args, renderEntity, modelDef);
    if (renderEntity.hModel != nullptr) {
        renderEntity.bounds = RenderModelEntityBounds(renderEntity.hModel, &renderEntity);
    } else {
        // Without a model the bounds collapse to a point at the entity's own origin.
        renderEntity.bounds = zkBounds(vec3Zero, vec3Zero);
    }
    ReadSkinAndMaterial(args, renderEntity, modelDef);
    args.GetVector("origin", "0 0 0", renderEntity.origin);
    renderEntity.axis = ReadAxis(args);
    ReadShaderParms(args, renderEntity);
    ReadSpiritFlags(args, renderEntity);
    ReadDeformationAndShadows(args, renderEntity);
    ReadGuis(args, renderEntity);
}

void SpawnArgsToRefSound(const zkDict& args, refSound_t& refSound) {
    // The flag loop below only adds bits, so soundShaderFlags has to start at zero, and shader
    // stays null unless a name is found.
    std::memset(static_cast<void*>(&refSound), 0, sizeof(refSound));
    refSound.parms.minDistance = args.GetFloat("s_mindistance", "0");
    refSound.parms.maxDistance = args.GetFloat("s_maxdistance", "0");
    refSound.parms.volume = args.GetFloat("s_volume", "0");
    refSound.parms.shakes = args.GetFloat("s_shakes", "0");
    args.GetVector("origin", "0 0 0", refSound.origin);
    refSound.referenceSound = nullptr;
    // Unlike the other numbers here, an absent diversity reads as -1, which keeps "not given"
    // distinct from an explicit 0.
    refSound.diversity = args.GetFloat("s_diversity", "-1");
    refSound.waitfortrigger = IntFlag(args, "s_waitfortrigger");
    const struct {
        const char* key;
        int flag;
    } flagKeys[] = {{"s_omni", SSF_OMNIDIRECTIONAL}, {"s_looping", SSF_LOOPING}, {"s_occlusion", SSF_NO_OCCLUSION},
                    {"s_global", SSF_GLOBAL},        {"s_unclamped", SSF_UNCLAMPED}};
    // Flags combine: "s_omni" "1" with "s_looping" "1" gives SSF_OMNIDIRECTIONAL | SSF_LOOPING. A
    // nonzero "s_occlusion" raises SSF_NO_OCCLUSION, so it turns occlusion off.
    for (const auto& entry : flagKeys) {
        if (IntFlag(args, entry.key)) {
            refSound.parms.soundShaderFlags |= entry.flag;
        }
    }
    refSound.parms.soundClass = args.GetInt("s_soundClass", "0");
    const char* shaderName = args.GetString("s_shader");
    if (shaderName[0] != '\0' && declManager != nullptr) {
        refSound.shader = declManager->FindSoundShader(shaderName, true);
    }
}

// Adjusts the parameters by type, then stores type and parameters in slots 9 to 11. A scale of
// -0.5 is stored as 0, type 2 with a first parameter of 0.25 stores 1.25, and type 16 with a
// second parameter of -3 stores 0; other types are stored unchanged. It only writes the record, so
// a live entity needs RefreshVisuals afterwards, as ApplyModifier does.
void zkEntity::SetDeformation(renderEntity_t* ent, int type, float parm1, float parm2) {
    constexpr int DEFORM_SHIFTED = 2;
    constexpr int DEFORM_CLAMPED_SECOND = 16;
    if (type == DEFORM_SCALE) {
        parm1 = parm1 < 0.0f ? 0.0f : parm1;
    } else if (type == DEFORM_SHIFTED) {
        parm1 += 1.0f;
    } else if (type == DEFORM_CLAMPED_SECOND) {
        parm2 = parm2 < 0.0f ? 0.0f : parm2;
    }
    ent->materialParms[9] = static_cast<float>(type);
    ent->materialParms[10] = parm1;
    ent->materialParms[11] = parm2;
}

// Reads a number from the spawn arguments and raises it to the minimum if it is below, warning and
// correcting the key as well. With a minimum of 0.5 and a key of "0.1", it returns 0.5 and leaves
// "0.5" in spawnArgs, so later readers of the key see the corrected value. A default below the
// minimum is treated the same way.
float zkEntity::SpawnFloatAtLeast(const char* key, const char* defaultValue, float minimum) {
    const float value = spawnArgs.GetFloat(key, defaultValue);
    // Written as "at least" rather than "below" so that a NaN, which fails every comparison, also
    // ends at the minimum.
    if (value >= minimum) {
        return value;
    }
    gameLocal.Warning("Entity '%s': key '%s' is %s, below %g; %g is used", GetName(), key,
                      spawnArgs.GetString(key, defaultValue), minimum, minimum);
    char text[VALUE_TEXT_SIZE];
    std::snprintf(text, sizeof(text), "%g", minimum);
    spawnArgs.Set(key, text);
    return minimum;
}

// A period of zero or less becomes one game frame, so callers can repeat or divide by it without a
// zero case.
float zkEntity::SpawnPeriod(const char* key, const char* defaultValue) {
    return SpawnFloatAtLeast(key, defaultValue, GAME_FRAME_SECONDS);
}
