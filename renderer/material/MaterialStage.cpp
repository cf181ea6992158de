// The stage parser: one stage body between braces, its texture source and
// sampling, blending, texture matrices, colours and shader-level gates. The
// program keywords are in MaterialProgram.cpp.

#include <cstring>
#include <strings.h>

#include "baselib/parse/Lexer.h"
#include "framework/Common.h"
#include "framework/DeclManager.h"
#include "renderer/BackEnd.h"
#include "renderer/RenderCVars.h"
#include "renderer/cinematic/Cinematic.h"
#include "renderer/cinematic/SndWindow.h"
#include "renderer/image/ImageManager.h"
#include "renderer/image/ImageProgram.h"
#include "renderer/material/Material.h"
#include "renderer/material/MaterialStageParse.h"

using namespace mtrparse;

namespace {

// Reads one stage body token by token into a slot of the material's parse-time stage array.
// ParseStage sets the slot's defaults, then offers each token to the keyword groups in turn. What
// can't be settled before the closing brace, such as the image name and its sampling options,
// waits in a stageParseState_t. FinishStage then counts the slot and resolves the image, while an
// error or a shader-level gate leaves it uncounted and DropStage frees its cinematic. Expressions
// are stored as register numbers, and errors travel through MF_DEFAULTED, which the loop tests
// before it reads another token.
struct renderMapKeyword_t {
    const char* name;
    int dynamic;
    // True when the keyword also forces TG_SCREEN; otherwise the texgen the stage already has is
    // kept.
    bool screenTexGen;
};

constexpr renderMapKeyword_t RENDER_MAPS[] = {
    {"remoteRenderMap", DI_REMOTE_RENDER, false}, {"mirrorRenderMap", DI_MIRROR_RENDER, true},
    {"portalRenderMap", DI_PORTAL_RENDER, true},  {"skyboxRenderMap", DI_SKYBOX_RENDER, true},
    {"xrayRenderMap", DI_XRAY_RENDER, true},
};

struct namedValue_t {
    const char* name;
    int value;
};

// Words accepted after "texGen". "potCorrection" shares TG_SCREEN with "screen", so the two can't
// be told apart once parsed.
constexpr namedValue_t TEXGENS[] = {
    {"normal", TG_NORMAL},   {"reflect", TG_REFLECT},   {"skybox", TG_SKYBOX},       {"wobbleSky", TG_WOBBLESKY},
    {"screen", TG_SCREEN},   {"screen2", TG_SCREEN2},   {"glassWarp", TG_GLASSWARP}, {"potCorrection", TG_SCREEN},
};

// Texgens a stage keyword sets on its own.
constexpr namedValue_t TEXGEN_KEYWORDS[] = {{"screen", TG_SCREEN}, {"screen2", TG_SCREEN2}, {"glassWarp", TG_GLASSWARP}};

// These bits are ORed into the draw state, so several masks add up: "maskRed" followed by
// "maskGreen" leaves only blue and alpha writable, and "maskColor" equals the three colour masks
// together.
constexpr namedValue_t MASKS[] = {
    {"maskRed", RSB_NO_RED},   {"maskGreen", RSB_NO_GREEN}, {"maskBlue", RSB_NO_BLUE},
    {"maskAlpha", RSB_NO_ALPHA}, {"maskColor", RSB_NO_RED | RSB_NO_GREEN | RSB_NO_BLUE},
    {"maskDepth", RSB_NO_DEPTH_WRITE},
};

constexpr namedValue_t SOURCE_BLENDS[] = {
    {"GL_ONE", RSB_SRC_ONE},
    {"GL_ZERO", RSB_SRC_ZERO},
    {"GL_DST_COLOR", RSB_SRC_DST_COLOR},
    {"GL_ONE_MINUS_DST_COLOR", RSB_SRC_INV_DST_COLOR},
    {"GL_SRC_ALPHA", RSB_SRC_SRC_ALPHA},
    {"GL_ONE_MINUS_SRC_ALPHA", RSB_SRC_INV_SRC_ALPHA},
    {"GL_DST_ALPHA", RSB_SRC_DST_ALPHA},
    {"GL_ONE_MINUS_DST_ALPHA", RSB_SRC_INV_DST_ALPHA},
    {"GL_SRC_COLOR", RSB_SRC_SRC_COLOR},
    {"GL_ONE_MINUS_SRC_COLOR", RSB_SRC_INV_SRC_COLOR},
    {"GL_SRC_ALPHA_SATURATE", RSB_SRC_ALPHA_SATURATE},
};

// Narrower than the source table: GL_DST_COLOR, GL_ONE_MINUS_DST_COLOR and GL_SRC_ALPHA_SATURATE
// are missing here, so they count as unknown when written after the comma.
constexpr namedValue_t DESTINATION_BLENDS[] = {
    {"GL_ONE", RSB_DST_ONE},
    {"GL_ZERO", RSB_DST_ZERO},
    {"GL_SRC_ALPHA", RSB_DST_SRC_ALPHA},
    {"GL_ONE_MINUS_SRC_ALPHA", RSB_DST_INV_SRC_ALPHA},
    {"GL_DST_ALPHA", RSB_DST_DST_ALPHA},
    {"GL_ONE_MINUS_DST_ALPHA", RSB_DST_INV_DST_ALPHA},
    {"GL_SRC_COLOR", RSB_DST_SRC_COLOR},
    {"GL_ONE_MINUS_SRC_COLOR", RSB_DST_INV_SRC_COLOR},
};

// The blend shortcuts: a draw-state word, or a lighting kind.
struct blendShortcut_t {
    const char* name;
    int drawStateBits;
    int lighting;  // -1 when the shortcut sets blend factors
};

// "filter" and "modulate" multiply the framebuffer by the stage (source * destination +
// destination * 0), and "none" leaves the framebuffer colour as it was (source * 0 + destination *
// 1). The last three rows choose a lighting kind, and their zero draw state is never stored.
constexpr blendShortcut_t BLEND_SHORTCUTS[] = {
    {"blend", RSB_SRC_SRC_ALPHA | RSB_DST_INV_SRC_ALPHA, -1},
    {"shader", RSB_SRC_ONE | RSB_DST_ONE, -1},
    {"add", RSB_SRC_ONE | RSB_DST_ONE, -1},
    {"filter", RSB_SRC_DST_COLOR | RSB_DST_ZERO, -1},
    {"modulate", RSB_SRC_DST_COLOR | RSB_DST_ZERO, -1},
    {"none", RSB_SRC_ZERO | RSB_DST_ONE, -1},
    {"bumpmap", 0, SL_BUMP},
    {"diffusemap", 0, SL_DIFFUSE},
    {"specularmap", 0, SL_SPECULAR},
};

// Linear search without regard to case; the first match wins, and null means the word is not in
// the table. The result points into the static table, so nobody frees it.
const namedValue_t* FindNamed(const namedValue_t* table, size_t count, const char* word) {
    for (size_t i = 0; i < count; i++) {
        if (strcasecmp(word, table[i].name) == 0) {
            return &table[i];
        }
    }
    return nullptr;
}

// Takes the row count from the array type, so a table can gain or lose rows without a count to
// keep in step.
template <size_t N>
const namedValue_t* FindNamed(const namedValue_t (&table)[N], const char* word) {
    return FindNamed(table, N, word);
}

// Picks the usage the image is loaded with. Ambient and program-interaction stages both fall
// through to IU_DEFAULT.
imageUsage_t UsageForLighting(int lighting) {
    switch (lighting) {
        case SL_BUMP: return IU_BUMP;
        case SL_DIFFUSE: return IU_DIFFUSE;
        case SL_SPECULAR: return IU_SPECULAR;
        default: return IU_DEFAULT;
    }
}

}  // namespace

namespace mtrparse {

bool IsKeyword(const zkToken& token, const char* keyword) {
    return strcasecmp(token.text.c_str(), keyword) == 0;
}

bool IsBrace(const zkToken& token) {
    return token.text == "{" || token.text == "}";
}

bool ReadLineArgument(zkLexer& src, zkToken& token) {
    if (!src.ReadTokenOnLine(&token)) {
        return false;
    }
    if (IsBrace(token)) {
        src.UnreadToken(&token);
        return false;
    }
    return true;
}

// size must be at least 1, because size - 1 would wrap at zero. strncpy writes no terminator when
// the text fills the range, hence the explicit last byte: a 256-byte buffer keeps at most 255
// characters.
void CopyBounded(char* dest, size_t size, const char* text) {
    std::strncpy(dest, text, size - 1);
    dest[size - 1] = '\0';
}

zkImage* ImageOrDefault(zkImage* image) {
    return image != nullptr ? image : imageManager->defaultImage;
}

}  // namespace mtrparse

materialStage_t* zkMaterial::ParseStages() const {
    return ParseData()->parseStages;
}

// Expects the stage's opening brace to have been read already and consumes input through the
// matching closing brace on success. numStages grows only in FinishStage, so a stage that fails or
// is gated out leaves its slot to be reused by the next call.
void zkMaterial::ParseStage(zkLexer& src, imageRepeat_t defaultRepeat) {
    // Tested before the slot is touched, since index MAX_SHADER_STAGES would lie past the last
    // slot. No token of the body is read on this path; the defaulted bit is what reports the
    // failure.
    if (numStages == MAX_SHADER_STAGES) {
        common->Warning("material '%s' exceeded %i stages", GetName(), MAX_SHADER_STAGES);
        materialFlags |= MF_DEFAULTED;
        return;
    }
    materialStage_t& stage = ParseStages()[numStages];
    // Clears whatever an earlier dropped stage left in the slot. Zero also means SL_AMBIENT,
    // TG_EXPLICIT, DI_STATIC and no cinematic, image or program.
    stage = materialStage_t{};
    // Condition and colours hold register numbers, so a zero there would name register 0 and not
    // the value 0. Pointing them at the constant 1 makes a stage without such keywords
    // unconditional and opaque white.
    const int one = GetExpressionConstant(1.0f);
    stage.conditionRegister = one;
    for (int& channel : stage.color) {
        channel = one;
    }
    stageParseState_t state{};
    state.stage = &stage;
    state.filter = IF_MIPMAP;
    state.repeat = defaultRepeat;
    state.cubeMap = CF_2D;

    zkToken token;
    // Many helpers return nothing and only set MF_DEFAULTED, so this test is what stops the stage
    // after a failed expression, comma or blend word, even when the keyword itself answered
    // STAGE_NEXT.
    while ((materialFlags & MF_DEFAULTED) == 0) {
        if (!src.ExpectAnyToken(&token)) {
            materialFlags |= MF_DEFAULTED;
            break;
        }
        if (token.text == "}") {
            FinishStage(state);
            return;
        }
        const int step = ParseStageKeyword(src, token, state);
        // A shader-level drop has already consumed the closing brace and sets no error bit, so the
        // material goes on with its next stage. STAGE_END needs no test of its own, because the
        // code returning it sets MF_DEFAULTED and the loop condition fails.
        if (step == STAGE_DROP) {
            break;
        }
        if (step == STAGE_UNKNOWN) {
            src.Warning("unknown token '%s' in material '%s'", token.text.c_str(), GetName());
            materialFlags |= MF_DEFAULTED;
        }
    }
    DropStage(stage);
}

// A stage that is not counted must not keep what it made: its slot is
// cleared for the next stage.
void zkMaterial::DropStage(materialStage_t& stage) {
    delete stage.texture.cinematic;
    stage.texture.cinematic = nullptr;
}

// Runs once, at the closing brace. The image lookup has to wait until here because filter, repeat
// and "blend bumpmap" may follow the "map" line and all of them affect how the image is loaded.
void zkMaterial::FinishStage(stageParseState_t& state) {
    materialStage_t& stage = *state.stage;
    const programStage_t& program = state.program;
    // The program record is copied to the heap only when it holds a program, so programStage being
    // null is a reliable sign of a fixed-function stage. The material owns the copy.
    if (program.vertexProgram != 0 || program.fragmentProgram != 0 || program.hasGlslProgram) {
        stage.programStage = new programStage_t(program);
        if (program.usesInteractionUnits) {
            // Replaces any lighting kind set by "blend", and must come before the image lookup
            // below, which derives the usage from stage.lighting.
            stage.lighting = SL_PROGRAM_INTERACTION;
        }
    }
    numStages++;
    // A named image comes first, even on a stage that also has a cinematic, a render map or a
    // program. A failed load falls back to the default image, so the pointer is not left null by
    // it.
    if (state.imageName[0] != '\0') {
        stage.texture.image = ImageOrDefault(imageManager->ImageFromFile(
            state.imageName, state.filter, state.repeat, UsageForLighting(stage.lighting), state.cubeMap));
        return;
    }
    // These stages have another source for their texels or work without one, so the image stays
    // null and no warning is given.
    if (stage.texture.cinematic != nullptr || stage.texture.dynamic != DI_STATIC || stage.programStage != nullptr) {
        return;
    }
    // A GLSL keyword that left no program behind silences the warning, but the stage still
    // receives the default image.
    if (!state.glslSeen) {
        common->Warning("material '%s' had stage with no image", GetName());
    }
    stage.texture.image = imageManager->defaultImage;
}

// Tries the groups in a fixed order and stops at the first that knows the token. This works only
// because a group that answers STAGE_UNKNOWN has read nothing from the lexer; a new group must
// keep to that, or the later ones would start in the wrong place.
int zkMaterial::ParseStageKeyword(zkLexer& src, const zkToken& token, stageParseState_t& state) {
    int step = ParseStageSourceKeyword(src, token, state);
    if (step == STAGE_UNKNOWN) {
        step = ParseStageSamplingKeyword(token, state);
    }
    if (step == STAGE_UNKNOWN) {
        step = ParseStageTransformKeyword(src, token, state);
    }
    if (step == STAGE_UNKNOWN) {
        step = ParseStageColorKeyword(src, token, state);
    }
    if (step == STAGE_UNKNOWN) {
        step = ParseStageProgramKeyword(src, token, state);
    }
    if (step == STAGE_UNKNOWN) {
        step = ParseStageGateKeyword(src, token, state);
    }
    return step;
}

// Where the stage's texels come from.
int zkMaterial::ParseStageSourceKeyword(zkLexer& src, const zkToken& token, stageParseState_t& state) {
    materialStage_t& stage = *state.stage;
    if (IsKeyword(token, "name")) {
        src.SkipRestOfLine();
    } else if (IsKeyword(token, "if")) {
        stage.conditionRegister = ParseExpressionPriority(src, EXPRESSION_PRIORITY_FULL);
    } else if (IsKeyword(token, "blend")) {
        // "blend" sets either the draw state or the lighting kind, which FinishStage later turns
        // into an image usage.
        ParseBlend(src, stage);
    } else if (IsKeyword(token, "map") || IsKeyword(token, "cubeMap") || IsKeyword(token, "cameraCubeMap")) {
        // Plain "map" leaves cubeMap alone, so a cube option given earlier in the stage still
        // holds.
        if (!IsKeyword(token, "map")) {
            state.cubeMap = IsKeyword(token, "cubeMap") ? CF_NATIVE : CF_CAMERA;
        }
        // Only the text is kept here. A later map keyword overwrites it, so the last one in the
        // stage decides which image is loaded.
        CopyBounded(state.imageName, sizeof(state.imageName), ImageProgram_CanonicalText(src));
    } else if (IsKeyword(token, "videomap") || IsKeyword(token, "soundmap") || IsKeyword(token, "profilemap")) {
        ParseCinematicMap(src, token, state);
    } else if (IsKeyword(token, "ignoreAlphaTest")) {
        stage.ignoreAlphaTest = true;
    } else if (const namedValue_t* texgen = FindNamed(TEXGEN_KEYWORDS, token.text.c_str())) {
        stage.texture.texgen = texgen->value;
    } else {
        for (const renderMapKeyword_t& map : RENDER_MAPS) {
            if (IsKeyword(token, map.name)) {
                stage.texture.dynamic = map.dynamic;
                // Width comes first, then height: "mirrorRenderMap 512 256" gives a map 512 wide
                // and 256 high.
                stage.texture.width = src.ParseInt();
                stage.texture.height = src.ParseInt();
                stage.texture.texgen = map.screenTexGen ? TG_SCREEN : stage.texture.texgen;
                return STAGE_NEXT;
            }
        }
        return STAGE_UNKNOWN;
    }
    return STAGE_NEXT;
}

// "videomap [loop] name" plays a RoQ file; "soundmap" and "profilemap"
// show the sound system's picture, always looping.
void zkMaterial::ParseCinematicMap(zkLexer& src, const zkToken& token, stageParseState_t& state) {
    const bool video = IsKeyword(token, "videomap");
    const char* keyword = video ? "videoMap" : (IsKeyword(token, "soundmap") ? "soundmap" : "profilemap");
    zkToken name;
    bool looping = !video;
    bool named = ReadLineArgument(src, name);
    // "loop" is an option only for "videomap"; after "soundmap" or "profilemap" the same word is
    // taken as the name.
    if (named && video && IsKeyword(name, "loop")) {
        looping = true;
        named = ReadLineArgument(src, name);
    }
    if (!named) {
        common->Warning("missing parameter for '%s' keyword in material '%s'", keyword, GetName());
        return;
    }
    // A reference to the stage's own pointer, so the new object is stored where DropStage will
    // find it. Deleting first keeps a second cinematic keyword in one stage from leaking the first
    // object.
    zkCinematic*& cinematic = state.stage->texture.cinematic;
    delete cinematic;
    cinematic = video ? zkCinematic::Alloc() : new zkSndWindow;
    cinematic->InitFromFile(name.text.c_str(), looping);
}

// Hands over the state's fields by reference, so an option changes only the pending values; they
// take effect when FinishStage loads the image.
int zkMaterial::ParseStageSamplingKeyword(const zkToken& token, stageParseState_t& state) {
    return ApplySamplingOption(token, SAMPLING_STAGE, state.filter, state.repeat, state.cubeMap) ? STAGE_NEXT
                                                                                                  : STAGE_UNKNOWN;
}

// Accepts one shortcut word or a "source, destination" pair. "blend add" and "blend GL_ONE,
// GL_ONE" store the same draw state.
void zkMaterial::ParseBlend(zkLexer& src, materialStage_t& stage) {
    zkToken token;
    if (!src.ReadToken(&token)) {
        return;
    }
    for (const blendShortcut_t& shortcut : BLEND_SHORTCUTS) {
        if (IsKeyword(token, shortcut.name)) {
            // SL_AMBIENT is 0, so the marker for "no lighting kind" has to be negative. A lighting
            // shortcut leaves drawStateBits as it was.
            if (shortcut.lighting >= 0) {
                stage.lighting = shortcut.lighting;
            } else {
                stage.drawStateBits = shortcut.drawStateBits;
            }
            return;
        }
    }
    const namedValue_t* source = FindNamed(SOURCE_BLENDS, token.text.c_str());
    // Parsing goes on after an unknown source so that a bad destination in the same pair is
    // reported too. The defaulted bit already ensures that the stage will be dropped.
    if (source == nullptr) {
        common->Warning("unknown blend mode '%s' in material '%s'", token.text.c_str(), GetName());
        materialFlags |= MF_DEFAULTED;
    }
    if (!src.ExpectTokenString(",")) {
        materialFlags |= MF_DEFAULTED;
        return;
    }
    if (!src.ReadToken(&token)) {
        return;
    }
    const namedValue_t* destination = FindNamed(DESTINATION_BLENDS, token.text.c_str());
    if (destination == nullptr) {
        common->Warning("unknown blend mode '%s' in material '%s'", token.text.c_str(), GetName());
        materialFlags |= MF_DEFAULTED;
    }
    stage.drawStateBits = (source != nullptr ? source->value : RSB_SRC_ONE) |
                          (destination != nullptr ? destination->value : RSB_DST_ONE);
}

int zkMaterial::ParseStageTransformKeyword(zkLexer& src, const zkToken& token, stageParseState_t& state) {
    if (IsKeyword(token, "texGen")) {
        ParseTexGen(src, state);
        return STAGE_NEXT;
    }
    return ParseTransform(src, token, state);
}

void zkMaterial::ParseTexGen(zkLexer& src, stageParseState_t& state) {
    zkToken kind;
    if (!src.ExpectAnyToken(&kind)) {
        materialFlags |= MF_DEFAULTED;
        return;
    }
    const namedValue_t* texgen = FindNamed(TEXGENS, kind.text.c_str());
    if (texgen == nullptr) {
        common->Warning("bad texGen '%s' in material %s", kind.text.c_str(), GetName());
        materialFlags |= MF_DEFAULTED;
        return;
    }
    state.stage->texture.texgen = texgen->value;
    // The wobble registers belong to the material and not to the stage, so a second wobbleSky
    // stage overwrites those of the first. The expressions follow one another without commas.
    if (texgen->value == TG_WOBBLESKY) {
        for (int& reg : texGenRegisters) {
            reg = ParseExpressionPriority(src, EXPRESSION_PRIORITY_FULL);
        }
    }
}

// Both outputs receive a register even when the comma is missing; the caller may then go on
// building its matrix, and the stage loop drops the stage afterwards.
void zkMaterial::ParseTwoExpressions(zkLexer& src, int& a, int& b) {
    a = ParseExpressionPriority(src, EXPRESSION_PRIORITY_FULL);
    if (!src.ExpectTokenString(",")) {
        materialFlags |= MF_DEFAULTED;
    }
    b = ParseExpressionPriority(src, EXPRESSION_PRIORITY_FULL);
}

// Each transform is a 2x3 matrix of registers (rows s and t; columns the s
// and t coefficients and the translation) composed into the stage's matrix.
int zkMaterial::ParseTransform(zkLexer& src, const zkToken& token, stageParseState_t& state) {
    const int one = GetExpressionConstant(1.0f);
    const int zero = GetExpressionConstant(0.0f);
    const int half = GetExpressionConstant(0.5f);
    const int negHalf = GetExpressionConstant(-0.5f);
    int a = 0;
    int b = 0;
    int matrix[2][3];
    if (IsKeyword(token, "scroll") || IsKeyword(token, "translate")) {
        ParseTwoExpressions(src, a, b);
        const int m[2][3] = {{one, zero, a}, {zero, one, b}};
        std::memcpy(matrix, m, sizeof(matrix));
    } else if (IsKeyword(token, "scale")) {
        ParseTwoExpressions(src, a, b);
        const int m[2][3] = {{a, zero, zero}, {zero, b, zero}};
        std::memcpy(matrix, m, sizeof(matrix));
    } else if (IsKeyword(token, "centerScale")) {
        // The offset 0.5 - 0.5 * scale keeps the texture's centre fixed. With a = 2 it is -0.5, so
        // s = 0.5 maps to 2 * 0.5 - 0.5 = 0.5.
        ParseTwoExpressions(src, a, b);
        const int s = EmitOp(half, EmitOp(half, a, OP_TYPE_MULTIPLY), OP_TYPE_SUBTRACT);
        const int t = EmitOp(half, EmitOp(half, b, OP_TYPE_MULTIPLY), OP_TYPE_SUBTRACT);
        const int m[2][3] = {{a, zero, s}, {zero, b, t}};
        std::memcpy(matrix, m, sizeof(matrix));
    } else if (IsKeyword(token, "shear")) {
        // Gives s' = s + a * t - 0.5 * a and t' = b * s + t - 0.5 * b, so the point (0.5, 0.5)
        // does not move.
        ParseTwoExpressions(src, a, b);
        const int s = EmitOp(negHalf, a, OP_TYPE_MULTIPLY);
        const int t = EmitOp(negHalf, b, OP_TYPE_MULTIPLY);
        const int m[2][3] = {{one, a, s}, {b, one, t}};
        std::memcpy(matrix, m, sizeof(matrix));
    } else if (IsKeyword(token, "rotate")) {
        return ParseRotate(src, state) ? STAGE_NEXT : STAGE_END;
    } else {
        return STAGE_UNKNOWN;
    }
    MultiplyTextureMatrix(state.stage->texture, matrix);
    return STAGE_NEXT;
}

// Rotation about the texture's centre, through the "sinTable" and
// "cosTable" declarations; false when one is missing.
bool zkMaterial::ParseRotate(zkLexer& src, stageParseState_t& state) {
    const int angle = ParseExpressionPriority(src, EXPRESSION_PRIORITY_FULL);
    const zkDecl* sinTable = declManager->FindType(DECL_TABLE, "sinTable", false);
    if (sinTable == nullptr) {
        common->Warning("no sinTable for rotate defined");
        materialFlags |= MF_DEFAULTED;
        return false;
    }
    const zkDecl* cosTable = declManager->FindType(DECL_TABLE, "cosTable", false);
    if (cosTable == nullptr) {
        common->Warning("no cosTable for rotate defined");
        materialFlags |= MF_DEFAULTED;
        return false;
    }
    const int zero = GetExpressionConstant(0.0f);
    const int half = GetExpressionConstant(0.5f);
    const int negHalf = GetExpressionConstant(-0.5f);
    // For OP_TYPE_TABLE the first operand is the table's declaration index and not a register;
    // only the angle is a register.
    const int sinReg = EmitOp(sinTable->GetIndex(), angle, OP_TYPE_TABLE);
    const int cosReg = EmitOp(cosTable->GetIndex(), angle, OP_TYPE_TABLE);
    const int negSin = EmitOp(zero, sinReg, OP_TYPE_SUBTRACT);
    // The translation moves the centre back after the turn: s gets 0.5 - 0.5 * cos + 0.5 * sin,
    // and t gets 0.5 - 0.5 * sin - 0.5 * cos. With cos 0 and sin 1 that is (1, 0), so (s, t)
    // becomes (1 - t, s) and (0.5, 0.5) stays put.
    int s = EmitOp(EmitOp(negHalf, cosReg, OP_TYPE_MULTIPLY), EmitOp(half, sinReg, OP_TYPE_MULTIPLY), OP_TYPE_ADD);
    s = EmitOp(s, half, OP_TYPE_ADD);
    int t = EmitOp(EmitOp(negHalf, sinReg, OP_TYPE_MULTIPLY), EmitOp(half, cosReg, OP_TYPE_MULTIPLY),
                   OP_TYPE_SUBTRACT);
    t = EmitOp(t, half, OP_TYPE_ADD);
    const int matrix[2][3] = {{cosReg, negSin, s}, {sinReg, cosReg, t}};
    MultiplyTextureMatrix(state.stage->texture, matrix);
    return true;
}

// M' = M * R in homogeneous form. For each entry the product with M[r][1]
// is emitted before the one with M[r][0]; the register numbers that result
// are part of what a material's program looks like, so the order holds.
void zkMaterial::MultiplyTextureMatrix(stageTexture_t& texture, const int registers[2][3]) {
    // The first transform is copied as it stands, which spares the operations a product with the
    // identity would emit.
    if (!texture.hasMatrix) {
        std::memcpy(texture.matrix, registers, sizeof(texture.matrix));
        texture.hasMatrix = true;
        return;
    }
    // The product needs the old entries while the new ones are being written into the same matrix,
    // so it works from a copy.
    int old[2][3];
    std::memcpy(old, texture.matrix, sizeof(old));
    for (int r = 0; r < 2; r++) {
        for (int column = 0; column < 3; column++) {
            const int second = EmitOp(old[r][1], registers[1][column], OP_TYPE_MULTIPLY);
            const int first = EmitOp(old[r][0], registers[0][column], OP_TYPE_MULTIPLY);
            int sum = EmitOp(first, second, OP_TYPE_ADD);
            // The implied third row is (0, 0, 1), so the old translation contributes to the last
            // column only.
            if (column == 2) {
                sum = EmitOp(sum, old[r][2], OP_TYPE_ADD);
            }
            texture.matrix[r][column] = sum;
        }
    }
}

int zkMaterial::ParseStageColorKeyword(zkLexer& src, const zkToken& token, stageParseState_t& state) {
    materialStage_t& stage = *state.stage;
    if (const namedValue_t* mask = FindNamed(MASKS, token.text.c_str())) {
        stage.drawStateBits |= mask->value;
    } else if (IsKeyword(token, "alphaTest")) {
        stage.hasAlphaTest = true;
        stage.alphaTestRegister = ParseExpressionPriority(src, EXPRESSION_PRIORITY_FULL);
        // Coverage is a property of the material, so one alpha-tested stage marks all of it as
        // perforated.
        coverage = MC_PERFORATED;
    } else if (IsKeyword(token, "colored")) {
        for (int i = 0; i < 4; i++) {
            // Takes four consecutive parameter registers as red, green, blue and alpha. Their
            // values are not fixed at parse time, so the material's registers can no longer count
            // as constant.
            stage.color[i] = EXP_REG_PARM0 + i;
        }
        ParseData()->registersAreConstant = false;
    } else if (IsKeyword(token, "color")) {
        for (int i = 0; i < 4; i++) {
            if (i > 0 && !src.ExpectTokenString(",")) {
                materialFlags |= MF_DEFAULTED;
            }
            stage.color[i] = ParseExpressionPriority(src, EXPRESSION_PRIORITY_FULL);
        }
    } else if (IsKeyword(token, "red") || IsKeyword(token, "green") || IsKeyword(token, "blue") ||
               IsKeyword(token, "alpha")) {
        const int channel = IsKeyword(token, "red") ? 0 : IsKeyword(token, "green") ? 1 : IsKeyword(token, "blue") ? 2 : 3;
        stage.color[channel] = ParseExpressionPriority(src, EXPRESSION_PRIORITY_FULL);
    } else if (IsKeyword(token, "rgb") || IsKeyword(token, "rgba")) {
        // The expression is parsed once and its register shared by the channels; "rgb" leaves
        // alpha at its earlier register.
        const int value = ParseExpressionPriority(src, EXPRESSION_PRIORITY_FULL);
        const int channels = IsKeyword(token, "rgb") ? 3 : 4;
        for (int i = 0; i < channels; i++) {
            stage.color[i] = value;
        }
    } else if (IsKeyword(token, "vertexColor")) {
        stage.vertexColor = SVC_MODULATE;
    } else if (IsKeyword(token, "inverseVertexColor")) {
        stage.vertexColor = SVC_INVERSE_MODULATE;
    } else if (IsKeyword(token, "privatePolygonOffset")) {
        zkToken value;
        // The value is optional: with nothing more on the line, or only a brace, the offset is 1.
        stage.privatePolygonOffset = ReadLineArgument(src, value) ? static_cast<float>(value.GetFloatValue()) : 1.0f;
    } else if (IsKeyword(token, "glowStage")) {
        stage.glowStage = true;
    } else {
        return STAGE_UNKNOWN;
    }
    return STAGE_NEXT;
}

// Gates that drop the whole stage by shader level, the view-mode
// conditions, and keywords read only by tools.
int zkMaterial::ParseStageGateKeyword(zkLexer& src, const zkToken& token, stageParseState_t& state) {
    const char* word = token.text.c_str();
    // Matches the prefix only, so malformed words such as "shaderlevel9" also reach the gate
    // parser and get its specific warning.
    if (strncasecmp(word, "shaderlevel", 11) == 0) {
        return ParseShaderLevelGate(src, token, false);
    }
    if (strncasecmp(word, "shaderfallback", 14) == 0) {
        return ParseShaderLevelGate(src, token, true);
    }
    if (IsKeyword(token, "specularExp")) {
        zkToken skipped;
        // Discards the values up to the end of the line, or up to a brace that closes a one-line
        // stage.
        while (ReadLineArgument(src, skipped)) {
        }
        return STAGE_NEXT;
    }
    struct viewCondition_t {
        const char* name;
        int reg;
        bool negated;
    };
    static constexpr viewCondition_t VIEW_CONDITIONS[] = {
        {"scopeView", EXP_REG_SCOPE_VIEW, false},       {"notScopeView", EXP_REG_SCOPE_VIEW, true},
        {"spiritWalk", EXP_REG_SPIRIT_WALK, false},     {"notSpiritWalk", EXP_REG_SPIRIT_WALK, true},
        {"shuttleView", EXP_REG_SHUTTLE_VIEW, false},
    };
    for (const viewCondition_t& condition : VIEW_CONDITIONS) {
        if (IsKeyword(token, condition.name)) {
            ParseData()->registersAreConstant = false;
            // A negated view has no register of its own; comparing the view's register with 0
            // yields the opposite condition.
            const int c = condition.negated ? EmitOp(condition.reg, GetExpressionConstant(0.0f), OP_TYPE_EQ)
                                            : condition.reg;
            AndCondition(*state.stage, c);
            return STAGE_NEXT;
        }
    }
    return STAGE_UNKNOWN;
}

// Combines with the condition already there, starting from the constant 1, so several view
// keywords must all hold for the stage to be drawn.
void zkMaterial::AndCondition(materialStage_t& stage, int condition) {
    stage.conditionRegister = EmitOp(stage.conditionRegister, condition, OP_TYPE_AND);
}

// "shaderlevelN" keeps the stage only up to r_shaderLevel N and
// "shaderfallbackN" only below it, so one of a pair with the same N
// survives; r_skipNewAmbient keeps only the fallbacks.
int zkMaterial::ParseShaderLevelGate(zkLexer& src, const zkToken& token, bool fallback) {
    const char* digits = token.text.c_str() + (fallback ? 14 : 11);
    // Accepts a single digit from 1 to 3. The first test fails on a bare "shaderlevel", so the
    // character after the terminator is not read; the last one rejects "shaderlevel10".
    if (digits[0] < '1' || digits[0] > '3' || digits[1] != '\0') {
        if (fallback) {
            src.Warning("bad shader fallback token '%s' in material '%s'", token.text.c_str(), GetName());
        } else {
            src.Warning("bad shader level token '%s' in material '%s'", token.text.c_str(), GetName());
        }
        materialFlags |= MF_DEFAULTED;
        return STAGE_END;
    }
    const int level = digits[0] - '0';
    const bool skipNew = r_skipNewAmbient.GetBool();
    const int shaderLevel = r_shaderLevel.GetInteger();
    // With r_shaderLevel 2, "shaderlevel2" stays and "shaderfallback2" goes, while "shaderlevel3"
    // goes and "shaderfallback3" stays. With r_skipNewAmbient set, the level stages go and the
    // fallbacks stay, whatever the number.
    const bool drop = fallback ? (level <= shaderLevel && !skipNew) : (level > shaderLevel || skipNew);
    if (!drop) {
        return STAGE_NEXT;
    }
    // The stage's opening brace was consumed long before, so the skip starts inside the section
    // and ends after its closing brace.
    src.SkipBracedSection(false);
    return STAGE_DROP;
}
