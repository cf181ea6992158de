// What happens around the stages once they are read: the one-line stage
// shorthands, the stages a lit material gets implicitly, the order of the
// interaction stages, sidedness, and the consistency pass that derives
// coverage, sort, depth bits and overlays before the parsed data leaves
// the scratch record.

#include <algorithm>
#include <cstdio>
#include <strings.h>

#include "baselib/parse/Lexer.h"
#include "framework/CVar.h"
#include "framework/CVarSystem.h"
#include "framework/Common.h"
#include "renderer/BackEnd.h"
#include "renderer/image/Image.h"
#include "renderer/image/ImageManager.h"
#include "renderer/image/ImageProgram.h"
#include "renderer/material/Material.h"

namespace {

constexpr int SHORTHAND_TEXT_SIZE = 1024;
// Errors as warnings, no string joining, no escapes, paths as names.
constexpr int SHORTHAND_LEXER_FLAGS = 0x9C;
constexpr float EDITOR_ALPHA_TRANSLUCENT = 0.5f;

const char* const IMPLICIT_BUMP_STAGE = "blend bumpmap\nmap _flat\n}\n";
const char* const IMPLICIT_DIFFUSE_STAGE = "blend diffusemap\nmap _white\n}\n";

bool IsCurrentRender(const zkImage* image) {
    return image != nullptr && strcasecmp(image->name.c_str(), "_currentRender") == 0;
}

bool UsesCurrentRender(const materialStage_t& stage) {
    if (IsCurrentRender(stage.texture.image)) {
        return true;
    }
    const programStage_t* program = stage.programStage;
    if (program == nullptr) {
        return false;
    }
    for (int unit = 0; unit < program->numFragmentProgramImages; unit++) {
        if (IsCurrentRender(program->fragmentProgramImages[unit])) {
            return true;
        }
    }
    for (int t = 0; t < program->numShaderTextures; t++) {
        if (IsCurrentRender(program->shaderTextureImages[t])) {
            return true;
        }
    }
    return false;
}

// A blend that lets what is behind the surface show through.
bool BlendsWithBackground(int drawStateBits) {
    const int source = drawStateBits & RSB_SRC_MASK;
    return (drawStateBits & RSB_DST_MASK) != RSB_DST_ZERO || source == RSB_SRC_DST_COLOR ||
           source == RSB_SRC_INV_DST_COLOR || source == RSB_SRC_DST_ALPHA || source == RSB_SRC_INV_DST_ALPHA;
}

}  // namespace

// "diffusemap <image program>" and its two twins stand for a stage with
// that lighting kind and map. The program is the raw rest of the line,
// continued over further tokens while a parenthesis is open.
void zkMaterial::ParseStageShorthand(zkLexer& src, const char* keyword) {
    zkStr program;
    src.ReadRawLine(program);
    if (program.Length() == 0) {
        program = ImageProgram_CanonicalText(src);
        if (program.Length() == 0) {
            src.Warning("%s expects an image program in '%s'", keyword, GetName());
            return;
        }
    } else {
        int depth = 0;
        for (const char* p = program.c_str(); *p != '\0'; p++) {
            depth += *p == '(' ? 1 : (*p == ')' && depth > 0 ? -1 : 0);
        }
        zkToken token;
        while (depth > 0 && src.ReadToken(&token)) {
            program += " ";
            program += token.text;
            depth += token.text == "(" ? 1 : (token.text == ")" ? -1 : 0);
        }
    }
    char text[SHORTHAND_TEXT_SIZE];
    const int written = std::snprintf(text, sizeof(text), "blend %s\nmap %s\n}\n", keyword, program.c_str());
    if (written < 0 || written >= SHORTHAND_TEXT_SIZE) {
        src.Warning("%s image program too long in '%s'", keyword, GetName());
        materialFlags |= MF_DEFAULTED;
        return;
    }
    ParseStageText(text, keyword, static_cast<imageRepeat_t>(ParseData()->defaultRepeat));
}

void zkMaterial::ParseStageText(const char* text, const char* lexerName, imageRepeat_t repeat) {
    zkLexer lexer(SHORTHAND_LEXER_FLAGS);
    lexer.LoadMemory(text, static_cast<int>(std::strlen(text)), lexerName);
    ParseStage(lexer, repeat);
}

// A material lit per light needs a bump map and a diffuse map to draw
// its interactions; the flat normal map and white stand in for missing ones.
void zkMaterial::AddImplicitStages() {
    bool hasBump = false;
    bool hasDiffuse = false;
    bool hasSpecular = false;
    bool hasReflect = false;
    for (int i = 0; i < numStages; i++) {
        hasBump |= stages[i].lighting == SL_BUMP;
        hasDiffuse |= stages[i].lighting == SL_DIFFUSE;
        hasSpecular |= stages[i].lighting == SL_SPECULAR;
        hasReflect |= stages[i].texture.texgen == TG_REFLECT;
    }
    if (!(hasBump || hasDiffuse || hasSpecular) || numStages >= MAX_SHADER_STAGES) {
        return;
    }
    if (!hasBump) {
        ParseStageText(IMPLICIT_BUMP_STAGE, "bumpmap", IR_REPEAT);
    }
    if (!hasDiffuse && !hasSpecular && !hasReflect) {
        ParseStageText(IMPLICIT_DIFFUSE_STAGE, "diffusemap", IR_REPEAT);
    }
}

// Groups run from a bump stage to the next one; a group that starts with
// any other stage runs to the end. Each group is ordered by lighting kind,
// stably, so equal kinds keep the order they were written in.
void zkMaterial::SortInteractionStages() {
    const auto byLighting = [](const materialStage_t& a, const materialStage_t& b) { return a.lighting < b.lighting; };
    int start = 0;
    while (start < numStages) {
        int end = numStages;
        if (stages[start].lighting == SL_BUMP) {
            end = start + 1;
            while (end < numStages && stages[end].lighting != SL_BUMP) {
                end++;
            }
        }
        std::stable_sort(stages + start, stages + end, byLighting);
        start = end;
    }
}

// Lit or texgen-driven stages cannot be drawn two-sided: the model code
// makes back sides for them instead.
void zkMaterial::FixTwoSided() {
    if (cullType != CT_TWO_SIDED) {
        return;
    }
    for (int i = 0; i < numStages; i++) {
        if (stages[i].lighting != SL_AMBIENT || stages[i].texture.texgen != TG_EXPLICIT) {
            cullType = CT_FRONT_SIDED;
            shouldCreateBackSides = true;
            return;
        }
    }
}

void zkMaterial::CheckTexGens() const {
    int seen = TG_EXPLICIT;
    for (int i = 0; i < numStages; i++) {
        const int texgen = stages[i].texture.texgen;
        if (texgen == TG_EXPLICIT) {
            continue;
        }
        if (seen != TG_EXPLICIT && seen != texgen) {
            common->Warning("material '%s' has multiple stages with a texgen", GetName());
            return;
        }
        seen = texgen;
    }
}

void zkMaterial::FinishParse() {
    ChooseEditorImage();
    numAmbientStages = 0;
    hasSubview = sort == SORT_SUBVIEW;
    for (int i = 0; i < numStages; i++) {
        numAmbientStages += stages[i].lighting == SL_AMBIENT ? 1 : 0;
        hasSubview |= stages[i].texture.dynamic != DI_STATIC;
    }
    ChooseCoverage();
    if (sort == SORT_UNSET) {
        if (materialFlags & MF_POLYGONOFFSET) {
            sort = SORT_DECAL;
        } else {
            sort = coverage == MC_TRANSLUCENT ? SORT_MEDIUM : SORT_OPAQUE;
        }
    }
    DetectPostProcess();
    SetDepthBits();
    DecideOverlays();
    CopyParsedStages();
}

// Only tools that copy files ask for editor images: a "fs_copyFiles" cvar
// that someone has set.
void zkMaterial::ChooseEditorImage() {
    const zkCVar* copyFiles = cvarSystem != nullptr ? cvarSystem->Find("fs_copyFiles") : nullptr;
    if (copyFiles == nullptr || copyFiles->GetInteger() == 0 || editorImage != nullptr) {
        return;
    }
    if (editorImageName.Length() > 0) {
        editorImage = imageManager->ImageFromFile(editorImageName.c_str(), IF_MIPMAP, IR_REPEAT, IU_DEFAULT, CF_2D);
    } else if (numStages > 0) {
        editorImage = stages[0].texture.image;
        for (int i = 0; i < numStages; i++) {
            if (stages[i].lighting == SL_DIFFUSE) {
                editorImage = stages[i].texture.image;
                break;
            }
        }
    }
    if (editorImage == nullptr) {
        editorImage = imageManager->defaultImage;
    }
}

void zkMaterial::ChooseCoverage() {
    if (coverage == MC_BAD) {
        bool allAmbient = true;
        for (int i = 0; i < numStages; i++) {
            allAmbient &= stages[i].lighting == SL_AMBIENT;
        }
        const bool seeThrough = numStages == 0 || (allAmbient && BlendsWithBackground(stages[0].drawStateBits));
        coverage = seeThrough ? MC_TRANSLUCENT : MC_OPAQUE;
    }
    if (coverage == MC_TRANSLUCENT) {
        materialFlags |= MF_NOSHADOWS;
        editorAlpha = EDITOR_ALPHA_TRANSLUCENT;
    } else {
        contentFlags |= CONTENTS_OPAQUE;
        editorAlpha = 1.0f;
    }
}

// A stage that reads the rendered frame makes the material a
// post-process, drawn after everything else.
void zkMaterial::DetectPostProcess() {
    for (int i = 0; i < numStages; i++) {
        if (!UsesCurrentRender(stages[i])) {
            continue;
        }
        if (sort != SORT_PORTAL_SKY) {
            sort = SORT_POST_PROCESS;
            coverage = MC_TRANSLUCENT;
        }
        return;
    }
}

// Stages draw over the depth the surface laid down first: no depth
// writes, and an equal test where the surface is not see-through.
void zkMaterial::SetDepthBits() {
    if (sort == SORT_POST_PROCESS) {
        return;
    }
    for (int i = 0; i < numStages; i++) {
        materialStage_t& stage = stages[i];
        stage.drawStateBits |= RSB_NO_DEPTH_WRITE;
        if (coverage != MC_TRANSLUCENT && !stage.ignoreAlphaTest) {
            stage.drawStateBits |= RSB_DEPTH_EQUAL;
        }
    }
}

void zkMaterial::DecideOverlays() {
    if (ParseData()->forceOverlays) {
        allowOverlays = true;
        return;
    }
    const bool nothingShown = numStages == 0 && entityGui == 0 && gui == nullptr;
    if (nothingShown || coverage != MC_OPAQUE || (surfaceFlags & SURF_NOIMPACT) != 0) {
        allowOverlays = false;
    }
}

// Moves the stages out of the scratch record; cinematics and program
// records now belong to the copy.
void zkMaterial::CopyParsedStages() {
    materialStage_t* parsed = stages;
    stages = nullptr;
    if (numStages > 0) {
        stages = new materialStage_t[numStages];
        std::copy(parsed, parsed + numStages, stages);
    }
}
