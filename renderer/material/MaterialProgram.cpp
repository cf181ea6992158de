// Stage keywords for programs: the ARB vertex and fragment program pair
// with their parameters and texture units, and the GLSL program with its
// named uniforms and samplers. Everything lands in the stage's program
// record; the render system builds and binds the programs later.

#include <cctype>
#include <cstdlib>
#include <strings.h>

#include "baselib/parse/Lexer.h"
#include "framework/Common.h"
#include "renderer/image/ImageManager.h"
#include "renderer/image/ImageProgram.h"
#include "renderer/material/Material.h"
#include "renderer/material/MaterialHooks.h"
#include "renderer/material/MaterialStageParse.h"

using namespace mtrparse;

namespace {

// Turns the program keywords of a stage into entries of its program record: program numbers,
// expression registers, images and names. ParseStageProgramKeyword picks a helper by keyword and
// answers STAGE_UNKNOWN for words that are not its own. The ARB helpers store by an index given in
// the text, so their counts are the highest index plus one; the GLSL helpers append, and they need
// an accepted glslProgram before them. Errors in the helpers warn, set MF_DEFAULTED and return
// early. ApplySamplingOption, shared through mtrparse, reads the words that may precede an image.
constexpr int UNSET = -1;

// The three settings are plain ints rather than their enums so that UNSET can mean "leave the
// caller's value". No row of the table sets more than one of them.
struct samplingOption_t {
    const char* name;
    int contexts;  // samplingContext_t bits
    int filter;    // imageFilter_t, or UNSET
    int repeat;    // imageRepeat_t, or UNSET
    int cubeMap;   // cubeFiles_t, or UNSET
};

// Bit masks of the places where an option may stand. The cube map words are limited to program
// images, so in a plain stage they are not matched here and are left to the caller.
constexpr int ALL_CONTEXTS = SAMPLING_STAGE | SAMPLING_FRAGMENT_MAP | SAMPLING_SHADER_TEXTURE;
constexpr int PROGRAM_CONTEXTS = SAMPLING_FRAGMENT_MAP | SAMPLING_SHADER_TEXTURE;

// A row with no filter, repeat or cube map is an option accepted and ignored.
constexpr samplingOption_t SAMPLING_OPTIONS[] = {
    {"nearest", ALL_CONTEXTS, IF_NEAREST, UNSET, UNSET},
    {"linear", ALL_CONTEXTS, IF_LINEAR, UNSET, UNSET},
    {"clamp", ALL_CONTEXTS, UNSET, IR_CLAMP, UNSET},
    {"noclamp", ALL_CONTEXTS, UNSET, IR_REPEAT, UNSET},
    {"zeroclamp", ALL_CONTEXTS, UNSET, IR_CLAMP_TO_ZERO, UNSET},
    {"alphazeroclamp", ALL_CONTEXTS, UNSET, IR_CLAMP_TO_ZERO_ALPHA, UNSET},
    {"mirroredrepeat", ALL_CONTEXTS, UNSET, IR_MIRRORED, UNSET},
    {"cubeMap", PROGRAM_CONTEXTS, UNSET, UNSET, CF_NATIVE},
    {"cameraCubeMap", PROGRAM_CONTEXTS, UNSET, UNSET, CF_CAMERA},
    {"forceHighQuality", ALL_CONTEXTS, UNSET, UNSET, UNSET},
    {"uncompressed", ALL_CONTEXTS, UNSET, UNSET, UNSET},
    {"highquality", ALL_CONTEXTS, UNSET, UNSET, UNSET},
    {"nopicmip", ALL_CONTEXTS, UNSET, UNSET, UNSET},
    {"highres", SAMPLING_STAGE | SAMPLING_FRAGMENT_MAP, UNSET, UNSET, UNSET},
    {"nomips", SAMPLING_STAGE | SAMPLING_SHADER_TEXTURE, UNSET, UNSET, UNSET},
};

// "3", "+3", "3.0": digits with an optional sign and at most one point.
bool IsPlainNumber(const char* text) {
    // At most one sign is skipped; a second one fails the digit test below.
    const char* p = text + ((*text == '+' || *text == '-') ? 1 : 0);
    int digits = 0;
    int points = 0;
    for (; *p != '\0'; p++) {
        if (*p == '.') {
            points++;
        } else if (std::isdigit(static_cast<unsigned char>(*p))) {
            // The cast matters: isdigit is undefined for negative values, which a plain char can
            // hold for bytes above 127.
            digits++;
        } else {
            return false;
        }
    }
    // "3." has one digit and one point and passes; "." has no digit and "1.2.3" has two points, so
    // both fail.
    return digits > 0 && points <= 1;
}

// A parameter index or texture unit from the line: 0 to max; -1 otherwise.
int ReadIndex(zkLexer& src, int max) {
    zkToken token;
    // The form is checked first because strtol alone would accept "3x" as 3 and a plain word as 0.
    if (!ReadLineArgument(src, token) || !IsPlainNumber(token.text.c_str())) {
        return -1;
    }
    // Its integer part, saturated: a number past the int range is out of
    // range, never wrapped into it.
    const long index = std::strtol(token.text.c_str(), nullptr, 10);
    // The limit itself is allowed, so callers pass the array size minus one. "3.7" gives 3, since
    // strtol stops at the point.
    return index >= 0 && index <= max ? static_cast<int>(index) : -1;
}

}  // namespace

// Changes the caller's settings only on a match, so options add up: "nearest clamp" sets the
// filter, then the repeat. Of two options for the same setting the later one wins.
bool mtrparse::ApplySamplingOption(const zkToken& token, int context, imageFilter_t& filter, imageRepeat_t& repeat,
                         cubeFiles_t& cubeMap) {
    for (const samplingOption_t& option : SAMPLING_OPTIONS) {
        // A name that is not allowed in this context is treated as no option at all: "nomips" in a
        // fragmentMap line is taken as the start of the image text.
        if ((option.contexts & context) == 0 || !IsKeyword(token, option.name)) {
            continue;
        }
        if (option.filter != UNSET) {
            filter = static_cast<imageFilter_t>(option.filter);
        }
        if (option.repeat != UNSET) {
            repeat = static_cast<imageRepeat_t>(option.repeat);
        }
        if (option.cubeMap != UNSET) {
            cubeMap = static_cast<cubeFiles_t>(option.cubeMap);
        }
        // Ignored options answer true as well; otherwise the caller would take them for the image.
        return true;
    }
    return false;
}

// The result tells only whether the keyword was recognised; errors inside a helper travel through
// MF_DEFAULTED while STAGE_NEXT is still returned.
int zkMaterial::ParseStageProgramKeyword(zkLexer& src, const zkToken& token, stageParseState_t& state) {
    programStage_t& program = state.program;
    const bool both = IsKeyword(token, "program");
    if (both || IsKeyword(token, "vertexProgram") || IsKeyword(token, "fragmentProgram")) {
        zkToken name;
        if (!ReadLineArgument(src, name)) {
            // A missing name leaves the record as it was and does not default the material.
            return STAGE_NEXT;
        }
        const char* text = name.text.c_str();
        // "program" looks up one name twice, once for each target; the single keywords fill just
        // their own half of the pair.
        if (both || IsKeyword(token, "vertexProgram")) {
            program.vertexProgram = R_FindARBProgram(MATERIAL_GL_VERTEX_PROGRAM, text);
        }
        if (both || IsKeyword(token, "fragmentProgram")) {
            program.fragmentProgram = R_FindARBProgram(MATERIAL_GL_FRAGMENT_PROGRAM, text);
            program.usesInteractionUnits |= R_ARBProgramUsesTextureUnits23(MATERIAL_GL_FRAGMENT_PROGRAM, text);
        }
    } else if (IsKeyword(token, "megaTexture")) {
        zkToken name;
        // The name is required but not used; without it the keyword counts as unknown.
        return ReadLineArgument(src, name) ? STAGE_NEXT : STAGE_UNKNOWN;
    } else if (IsKeyword(token, "vertexParm")) {
        ParseVertexParm(src, program);
    } else if (IsKeyword(token, "fragmentParm")) {
        ParseFragmentParm(src, program);
    } else if (IsKeyword(token, "fragmentMap")) {
        ParseFragmentMap(src, program);
    } else if (IsKeyword(token, "glslProgram")) {
        // Set before the arguments are checked, so it records that a GLSL keyword appeared, while
        // hasGlslProgram records that a program name was accepted.
        state.glslSeen = true;
        ParseGlslProgram(src, state);
    } else if (IsKeyword(token, "shaderParm")) {
        state.glslSeen = true;
        ParseShaderParm(src, program);
    } else if (IsKeyword(token, "shaderTexture")) {
        state.glslSeen = true;
        ParseShaderTexture(src, program);
    } else {
        return STAGE_UNKNOWN;
    }
    return STAGE_NEXT;
}

// Differs from the fragment version only in the array, the count and the warning; the count goes
// by reference so that the shared parser can raise it.
void zkMaterial::ParseVertexParm(zkLexer& src, programStage_t& program) {
    ParseProgramParm(src, program.vertexParms, program.numVertexParms, "bad vertexParm number\n");
}

void zkMaterial::ParseFragmentParm(zkLexer& src, programStage_t& program) {
    ParseProgramParm(src, program.fragmentParms, program.numFragmentParms, "bad fragmentParm number\n");
}

// "index expr [, expr [, expr [, expr]]]": one value fills all four
// components; with two or three the missing ones are 0 (third) and 1 (fourth).
void zkMaterial::ParseProgramParm(zkLexer& src, int (*parms)[4], int& count, const char* badNumber) {
    const int index = ReadIndex(src, MAX_VERTEX_PARMS - 1);
    if (index < 0) {
        common->Warning("%s", badNumber);
        materialFlags |= MF_DEFAULTED;
        return;
    }
    // Parameters may come in any order and with gaps: index 3 first makes the count 4, and index 1
    // after it leaves the count at 4.
    count = count > index + 1 ? count : index + 1;
    int* components = parms[index];
    components[0] = ParseExpressionPriority(src, EXPRESSION_PRIORITY_FULL);
    int given = 1;
    zkToken token;
    // Each further component must be introduced by a comma on the same line.
    while (given < 4 && src.ReadTokenOnLine(&token)) {
        if (token.text != ",") {
            // Ends the list and is consumed, except a brace that closes the stage.
            if (IsBrace(token)) {
                // The stage parser has to see this brace itself to notice the end of the stage.
                src.UnreadToken(&token);
            }
            break;
        }
        components[given++] = ParseExpressionPriority(src, EXPRESSION_PRIORITY_FULL);
    }
    if (given == 1) {
        // The same register is shared by all four components; the expression is not parsed again.
        components[1] = components[2] = components[3] = components[0];
    } else if (given < 4) {
        // "a, b" becomes a, b, 0, 1 and "a, b, c" becomes a, b, c, 1.
        components[3] = GetExpressionConstant(1.0f);
        if (given == 2) {
            components[2] = GetExpressionConstant(0.0f);
        }
    }
}

void zkMaterial::ParseFragmentMap(zkLexer& src, programStage_t& program) {
    const int unit = ReadIndex(src, MAX_FRAGMENT_IMAGES - 1);
    if (unit < 0) {
        common->Warning("bad fragmentMap number\n");
        materialFlags |= MF_DEFAULTED;
        return;
    }
    // The count covers the highest unit used; units skipped below it keep whatever the record
    // held.
    if (program.numFragmentProgramImages < unit + 1) {
        program.numFragmentProgramImages = unit + 1;
    }
    imageFilter_t filter = IF_MIPMAP;
    imageRepeat_t repeat = IR_REPEAT;
    cubeFiles_t cubeMap = CF_2D;
    zkToken token;
    // Options come before the image. The first word that is no option is put back, because it
    // begins the image program read below.
    while (src.ReadTokenOnLine(&token)) {
        if (!ApplySamplingOption(token, SAMPLING_FRAGMENT_MAP, filter, repeat, cubeMap)) {
            src.UnreadToken(&token);
            break;
        }
    }
    const char* text = ImageProgram_CanonicalText(src);
    // The usage follows from the unit number alone: unit 1 is loaded as a bump map, other units
    // with the default usage.
    const imageUsage_t usage = unit == 1 ? IU_BUMP : IU_DEFAULT;
    // A second fragmentMap for the same unit replaces the image of the first.
    program.fragmentProgramImages[unit] =
        ImageOrDefault(imageManager->ImageFromFile(text, filter, repeat, usage, cubeMap));
}

void zkMaterial::ParseGlslProgram(zkLexer& src, stageParseState_t& state) {
    zkToken name;
    if (!ReadLineArgument(src, name)) {
        common->Warning("missing glslProgram name in material '%s'", GetName());
        materialFlags |= MF_DEFAULTED;
        return;
    }
    programStage_t& program = state.program;
    // A stage takes one GLSL program. The test comes before the copy, so the first name survives a
    // second declaration.
    if (program.hasGlslProgram) {
        common->Warning("multiple glslProgram declarations in material '%s'", GetName());
        materialFlags |= MF_DEFAULTED;
        return;
    }
    CopyBounded(program.glslProgramName, sizeof(program.glslProgramName), name.text.c_str());
    // Set last, once the name is stored; shaderParm and shaderTexture refuse to work until this is
    // true.
    program.hasGlslProgram = true;
}

// "shaderParm name expr [, expr ...]": up to four components; the count
// read is the uniform's size.
void zkMaterial::ParseShaderParm(zkLexer& src, programStage_t& program) {
    if (!program.hasGlslProgram) {
        common->Warning("shaderParm specified before glslProgram in material '%s'", GetName());
        materialFlags |= MF_DEFAULTED;
        return;
    }
    // Checked before a slot is taken, as the count is also the index of the next free entry.
    if (program.numShaderParms >= MAX_GLSL_SHADER_PARMS) {
        common->Warning("material '%s' exceeded MAX_GLSL_SHADER_PARMS", GetName());
        materialFlags |= MF_DEFAULTED;
        return;
    }
    zkToken name;
    if (!ReadLineArgument(src, name)) {
        common->Warning("missing shaderParm name in material '%s'", GetName());
        materialFlags |= MF_DEFAULTED;
        return;
    }
    // The slot is claimed before its expressions are read; shaderTexture claims its slot only at
    // the end.
    const int parm = program.numShaderParms++;
    CopyBounded(program.shaderParmNames[parm], MAX_GLSL_PARM_NAME, name.text.c_str());
    int count = 0;
    zkToken token;
    while (count < 4) {
        program.shaderParmRegisters[parm][count++] = ParseExpressionPriority(src, EXPRESSION_PRIORITY_FULL);
        // After the fourth component no further token is read, so whatever follows is left for the
        // stage parser.
        if (count == 4 || !src.ReadTokenOnLine(&token)) {
            break;
        }
        if (token.text != ",") {
            // Any token but a comma goes back, not just a brace as in ParseProgramParm.
            src.UnreadToken(&token);
            break;
        }
    }
    // Missing components are not filled in: "shaderParm tint a, b" stores two registers and the
    // size 2.
    program.shaderParmComponents[parm] = count;
}

void zkMaterial::ParseShaderTexture(zkLexer& src, programStage_t& program) {
    if (!program.hasGlslProgram) {
        common->Warning("shaderTexture specified before glslProgram in material '%s'", GetName());
        materialFlags |= MF_DEFAULTED;
        return;
    }
    if (program.numShaderTextures >= MAX_GLSL_SHADER_TEXTURES) {
        common->Warning("material '%s' exceeded shaderTexture limit (%d)", GetName(), MAX_GLSL_SHADER_TEXTURES);
        materialFlags |= MF_DEFAULTED;
        return;
    }
    zkToken name;
    if (!ReadLineArgument(src, name)) {
        common->Warning("missing shaderTexture name in material '%s'", GetName());
        materialFlags |= MF_DEFAULTED;
        return;
    }
    // The slot is used but not yet counted, so an early return below leaves numShaderTextures
    // unchanged and the entry outside the used range.
    const int slot = program.numShaderTextures;
    CopyBounded(program.shaderTextureNames[slot], MAX_GLSL_PARM_NAME, name.text.c_str());
    imageFilter_t filter = IF_MIPMAP;
    imageRepeat_t repeat = IR_REPEAT;
    cubeFiles_t cubeMap = CF_2D;
    zkToken token;
    while (true) {
        // The image must stand on the same line; a line that holds only options ends up here.
        if (!ReadLineArgument(src, token)) {
            common->Warning("missing shaderTexture image for '%s' in material '%s'", name.text.c_str(), GetName());
            materialFlags |= MF_DEFAULTED;
            return;
        }
        if (!ApplySamplingOption(token, SAMPLING_SHADER_TEXTURE, filter, repeat, cubeMap)) {
            src.UnreadToken(&token);
            break;
        }
    }
    const char* text = ImageProgram_CanonicalText(src);
    // The usage is the default for every slot, without the special case that fragmentMap makes for
    // unit 1.
    program.shaderTextureImages[slot] =
        ImageOrDefault(imageManager->ImageFromFile(text, filter, repeat, IU_DEFAULT, cubeMap));
    // Name and image are both in place, so the slot now counts.
    program.numShaderTextures++;
}
