// The material-wide keywords: editor and description text, flags, portals,
// lighting kinds, sort, deformations and decal timing; stage bodies and the
// stage shorthands go to the stage parser.

#include <climits>
#include <cstdlib>
#include <strings.h>

#include "baselib/core/TimeUnits.h"
#include "baselib/math/Math.h"
#include "baselib/parse/Lexer.h"
#include "framework/Common.h"
#include "framework/DeclManager.h"
#include "renderer/geometry/Deform.h"
#include "renderer/image/ImageManager.h"
#include "renderer/image/ImageProgram.h"
#include "renderer/material/Material.h"

namespace {

// Reads the body of a material up to its closing brace and stores what it finds in the material's
// own fields. ParseGeneral takes one token at a time and hands it to ParseGeneralKeyword, which
// tries one keyword group after another; a group answers false for a word it does not know, and a
// false from the last group defaults the material. MF_DEFAULTED is the shared error signal: any
// helper may set it, and the loop then stops before the next token. Order in the text matters,
// since later keywords overwrite the sort, coverage or culling of earlier ones.
constexpr int PORTAL_KIND_DIRECT = 1;
constexpr int PORTAL_KIND_SKYBOX = 2;
constexpr int DECAL_COLOR_COMPONENTS = 4;

struct sortName_t {
    const char* name;
    float sort;
};

// Matched without regard to case. The values are floats so that a material can also give a number
// between two names: "sort 5.5" lands between close (5) and almostNearest (6).
constexpr sortName_t SORT_NAMES[] = {
    {"subview", zkMaterial::SORT_SUBVIEW},
    {"opaque", zkMaterial::SORT_OPAQUE},
    {"decal", zkMaterial::SORT_DECAL},
    {"far", 3.0f},
    {"medium", zkMaterial::SORT_MEDIUM},
    {"close", 5.0f},
    {"almostNearest", 6.0f},
    {"nearest", 7.0f},
    {"postProcess", zkMaterial::SORT_POST_PROCESS},
    {"portalSky", zkMaterial::SORT_PORTAL_SKY},
};

// Keywords accepted and ignored: editor hints and macros that carry no
// state of their own.
const char* const IGNORED_KEYWORDS[] = {
    "notfix", "sightClip", "sky", "needCurrentRender", "skipClip", "noseethru", "lightWholeMesh",
    "overlay_macro", "glass_macro", "skybox_macro", "seeThru",
};

// All three words have the same effect, set in ParseLightingKeyword.
const char* const DECAL_MACROS[] = {"DECAL_MACRO", "decal_alphatest_macro", "scorch_macro"};

const char* const STAGE_SHORTHANDS[] = {"diffusemap", "specularmap", "bumpmap"};

// Ignores case, unlike the brace tests in this parser, which compare the text exactly.
bool Is(const zkToken& token, const char* keyword) {
    return strcasecmp(token.text.c_str(), keyword) == 0;
}

// Takes the array by reference so that its length is deduced; the keyword tables therefore need no
// null entry at the end.
template <size_t N>
bool IsAny(const zkToken& token, const char* const (&keywords)[N]) {
    for (const char* keyword : keywords) {
        if (Is(token, keyword)) {
            return true;
        }
    }
    return false;
}

// Whole milliseconds of a time in seconds; a NaN reads 0 and times beyond
// the int range saturate rather than overflow the conversion.
int SecondsToMs(float seconds) { return TruncateToInt(static_cast<double>(seconds) * MSEC_PER_SECOND); }

// 1 when the line ends after the keyword; a word that is no number is
// consumed and gives 0. A brace is no argument: it opens a stage or closes
// a one-line material, so it is put back.
float PolygonOffsetArgument(zkLexer& src) {
    zkToken arg;
    if (!src.ReadTokenOnLine(&arg)) {
        return 1.0f;
    }
    if (arg.text == "{" || arg.text == "}") {
        src.UnreadToken(&arg);
        return 1.0f;
    }
    return arg.type == TokenType_Number ? static_cast<float>(arg.GetFloatValue()) : 0.0f;
}

// Names are tried first, then the word is read as a number: "decal" gives SORT_DECAL, "2.5" gives
// 2.5, and a word that is neither gives 0.
float SortFromWord(const char* word) {
    for (const sortName_t& entry : SORT_NAMES) {
        if (strcasecmp(word, entry.name) == 0) {
            return entry.sort;
        }
    }
    return static_cast<float>(std::atof(word));
}

}  // namespace

// The flag is tested before each read, so an error inside a stage or a keyword helper ends the
// parse even when that helper reported its keyword as known.
void zkMaterial::ParseGeneral(zkLexer& src) {
    zkToken token;
    while ((materialFlags & MF_DEFAULTED) == 0) {
        // The text ended before the closing brace, so the material is incomplete.
        if (!src.ExpectAnyToken(&token)) {
            materialFlags |= MF_DEFAULTED;
            return;
        }
        if (token.text == "}") {
            // These finishing passes need the whole body and run only at its closing brace; a
            // material defaulted earlier leaves the loop without them. Implicit stages are added
            // first so that they are already there for the passes that follow.
            AddImplicitStages();
            SortInteractionStages();
            FixTwoSided();
            CheckTexGens();
            return;
        }
        if (!ParseGeneralKeyword(src, token)) {
            src.Warning("unknown general material parameter '%s' in '%s'", token.text.c_str(), GetName());
            // No return is needed here: the loop condition sees the flag and ends.
            materialFlags |= MF_DEFAULTED;
        }
    }
}

// False when the token is no keyword at all.
bool zkMaterial::ParseGeneralKeyword(zkLexer& src, const zkToken& token) {
    zkToken arg;
    if (Is(token, "qer_editorimage")) {
        src.ReadTokenOnLine(&arg);
        editorImageName = arg.text;
        // Only the first word is kept; whatever else stands on the line must not reach the loop,
        // where it would count as an unknown keyword.
        src.SkipRestOfLine();
    } else if (Is(token, "materialImage")) {
        // The argument is read and dropped, so that it is not taken for the next keyword.
        src.ReadTokenOnLine(&arg);
    } else if (Is(token, "description")) {
        src.ReadTokenOnLine(&arg);
        description = arg.text;
    } else if (CheckSurfaceParm(token.text.c_str())) {
    } else if (strncasecmp(token.text.c_str(), "matter_", 7) == 0) {
        // The prefix is cut off and the rest tried as a surface parameter: "matter_metal" looks up
        // "metal". The result is ignored, so a word with this prefix is accepted even when the
        // rest is unknown.
        if (token.text.c_str()[7] != '\0') {
            CheckSurfaceParm(token.text.c_str() + 7);
        }
    } else if (token.text == "{") {
        // The default repeat is handed over as the stage opens, so "clamp" or its relatives affect
        // only the stages that follow them.
        ParseStage(src, static_cast<imageRepeat_t>(ParseData()->defaultRepeat));
    } else if (IsAny(token, IGNORED_KEYWORDS)) {
    } else if (IsAny(token, STAGE_SHORTHANDS)) {
        for (const char* keyword : STAGE_SHORTHANDS) {
            if (Is(token, keyword)) {
                // Passes the table's spelling, so the stage parser gets the same text however the
                // keyword was capitalised.
                ParseStageShorthand(src, keyword);
            }
        }
    } else {
        // The calls short-circuit: a group is asked only when those before it have consumed
        // nothing and answered false.
        return ParseFlagKeyword(token) || ParsePortalKeyword(src, token) || ParseValueKeyword(src, token);
    }
    return true;
}

// Keywords without arguments that set a flag, a coverage or a default.
bool zkMaterial::ParseFlagKeyword(const zkToken& token) {
    // The default repeat and forceOverlays are kept in the parsing data, not in the material's own
    // fields.
    mtrParsingData_t* pd = ParseData();
    if (Is(token, "noShadows")) {
        materialFlags |= MF_NOSHADOWS;
    } else if (Is(token, "suppressInSubview")) {
        suppressInSubview = true;
    } else if (Is(token, "noSelfShadow")) {
        materialFlags |= MF_NOSELFSHADOW;
    } else if (Is(token, "noPortalFog")) {
        materialFlags |= MF_NOPORTALFOG;
    } else if (Is(token, "forceShadows")) {
        materialFlags |= MF_FORCESHADOWS;
    } else if (Is(token, "noOverlays")) {
        allowOverlays = false;
    } else if (Is(token, "forceOverlays")) {
        pd->forceOverlays = true;
    } else if (Is(token, "translucent")) {
        // Shares its field with "forceOpaque", the mirror, portal and decal keywords; the last one
        // in the text wins.
        coverage = MC_TRANSLUCENT;
    } else if (Is(token, "zeroclamp")) {
        pd->defaultRepeat = IR_CLAMP_TO_ZERO;
    } else if (Is(token, "clamp")) {
        pd->defaultRepeat = IR_CLAMP;
    } else if (Is(token, "alphazeroclamp")) {
        pd->defaultRepeat = IR_CLAMP_TO_ZERO_ALPHA;
    } else if (Is(token, "mirroredrepeat")) {
        pd->defaultRepeat = IR_MIRRORED;
    } else if (Is(token, "forceOpaque")) {
        coverage = MC_OPAQUE;
    } else {
        // The lighting group continues this chain, and its false is what sends the word on to the
        // portal keywords.
        return ParseLightingKeyword(token);
    }
    return true;
}

bool zkMaterial::ParseLightingKeyword(const zkToken& token) {
    if (Is(token, "twoSided")) {
        cullType = CT_TWO_SIDED;
        materialFlags |= MF_NOSHADOWS;
    } else if (Is(token, "backSided")) {
        cullType = CT_BACK_SIDED;
        materialFlags |= MF_NOSHADOWS;
    } else if (Is(token, "fogLight")) {
        fogLight = true;
    } else if (Is(token, "blendLight")) {
        blendLight = true;
    } else if (Is(token, "ambientLight")) {
        ambientLight = true;
    } else if (Is(token, "mirror")) {
        // Unlike the portal keywords, this leaves portalKind and the shadow flags alone.
        sort = SORT_SUBVIEW;
        coverage = MC_OPAQUE;
    } else if (Is(token, "noFog")) {
        noFog = true;
    } else if (Is(token, "unsmoothedTangents")) {
        unsmoothedTangents = true;
    } else if (IsAny(token, DECAL_MACROS)) {
        // One word stands for a full set of decal settings. Only the solid bit is cleared from the
        // contents, the other bits stay; a later "polygonOffset" or "sort" still replaces the
        // values set here.
        polygonOffset = 1.0f;
        surfaceFlags |= SURF_DISCRETE;
        contentFlags &= ~CONTENTS_SOLID;
        sort = SORT_DECAL;
        materialFlags |= MF_POLYGONOFFSET | MF_NOSHADOWS;
        coverage = MC_TRANSLUCENT;
    } else {
        return false;
    }
    return true;
}

bool zkMaterial::ParsePortalKeyword(zkLexer& src, const zkToken& token) {
    if (Is(token, "directportal")) {
        // The result is an int standing for the parsed expression, not its value.
        portalRegister = ParseExpressionPriority(src, EXPRESSION_PRIORITY_FULL);
        MakeSubviewPortal(PORTAL_KIND_DIRECT);
    } else if (Is(token, "skyboxportal")) {
        src.SkipRestOfLine();
        MakeSubviewPortal(PORTAL_KIND_SKYBOX);
    } else if (Is(token, "portalDistanceNear")) {
        portalDistanceNear = src.ParseFloat();
    } else if (Is(token, "portalDistanceFar")) {
        portalDistanceFar = src.ParseFloat();
    } else if (Is(token, "portalImage")) {
        zkToken name;
        if (!src.ReadTokenOnLine(&name)) {
            // Only a warning: the material stays usable without this image.
            src.Warning("missing parameter for 'portalImage' in '%s'", GetName());
        } else {
            // Takes a single word as the file name, whereas "lightFalloffImage" accepts a whole
            // image program.
            portalImage = imageManager->ImageFromFile(name.text.c_str(), IF_MIPMAP, IR_REPEAT, IU_DEFAULT, CF_2D);
            src.SkipRestOfLine();
        }
    } else if (Is(token, "portalSky")) {
        // Sets the flag alone; the sort of the same name has to be asked for with "sort
        // portalSky".
        portalSky = true;
    } else {
        return false;
    }
    return true;
}

// Shared by both portal keywords. The surface is marked discrete through the same routine that
// handles the keyword in the text.
void zkMaterial::MakeSubviewPortal(int kind) {
    sort = SORT_SUBVIEW;
    portalKind = kind;
    coverage = MC_OPAQUE;
    materialFlags |= MF_NOSHADOWS;
    CheckSurfaceParm("discrete");
}

// Keywords with arguments of their own.
bool zkMaterial::ParseValueKeyword(zkLexer& src, const zkToken& token) {
    zkToken arg;
    if (Is(token, "polygonOffset")) {
        // The flag is set whatever the argument turns out to be, even 0.
        materialFlags |= MF_POLYGONOFFSET;
        polygonOffset = PolygonOffsetArgument(src);
    } else if (Is(token, "materialType")) {
        // Not bound to the line, so the type name may stand on the next one.
        src.ReadToken(&arg);
        materialType = declManager->FindMaterialType(arg.text.c_str(), true);
    } else if (Is(token, "lightFalloffImage")) {
        const char* program = ImageProgram_CanonicalText(src);
        lightFalloffImage = imageManager->ImageFromFile(program, IF_MIPMAP, IR_CLAMP, IU_DEFAULT, CF_2D);
    } else if (Is(token, "guisurf")) {
        ParseGuiSurface(src);
    } else if (Is(token, "sort")) {
        ParseSort(src);
    } else if (Is(token, "spectrum")) {
        src.ReadTokenOnLine(&arg);
        // A missing argument or a word that is no number gives spectrum 0.
        spectrum = std::atoi(arg.text.c_str());
    } else if (Is(token, "deform")) {
        ParseDeform(src);
    } else if (Is(token, "decalInfo")) {
        ParseDecalInfo(src);
    } else if (Is(token, "renderbump")) {
        src.ParseRestOfLine(renderBump);
    } else if (Is(token, "inlineGuide") || Is(token, "guide")) {
        ParseGuide(src);
    } else {
        return false;
    }
    return true;
}

void zkMaterial::ParseSort(zkLexer& src) {
    zkToken word;
    if (!src.ReadTokenOnLine(&word)) {
        src.Warning("missing sort parameter");
        materialFlags |= MF_DEFAULTED;
        return;
    }
    sort = SortFromWord(word.text.c_str());
}

void zkMaterial::ParseDeform(zkLexer& src) {
    zkToken kind;
    if (!src.ExpectAnyToken(&kind)) {
        return;
    }
    if (Is(kind, "sprite") || Is(kind, "tube") || Is(kind, "beam")) {
        // "tube" and "beam" are two names for one deformation.
        deform = Is(kind, "sprite") ? DEFORM_SPRITE : DEFORM_TUBE;
        MakeCameraFacing();
    } else if (Is(kind, "flare")) {
        deform = DEFORM_FLARE;
        deformRegisters[0] = ParseExpressionPriority(src, EXPRESSION_PRIORITY_FULL);
        MakeCameraFacing();
    } else if (Is(kind, "corona")) {
        deform = DEFORM_CORONA;
        // The size may be left out here and is then the constant 1; "flare" requires its
        // expression.
        deformRegisters[0] = ParseOptionalLineExpression(src);
        MakeCameraFacing();
    } else if (Is(kind, "jitter")) {
        // Parsed only to consume its tokens; no deformation is set.
        ParseOptionalLineExpression(src);
    } else if (Is(kind, "expand") || Is(kind, "move")) {
        deform = Is(kind, "expand") ? DEFORM_EXPAND : DEFORM_MOVE;
        deformRegisters[0] = ParseExpressionPriority(src, EXPRESSION_PRIORITY_FULL);
    } else if (Is(kind, "turbulent")) {
        ParseTurbulentDeform(src);
    } else if (Is(kind, "eyeBall")) {
        deform = DEFORM_EYEBALL;
    } else {
        src.Warning("Bad deform type '%s'", kind.text.c_str());
        materialFlags |= MF_DEFAULTED;
    }
}

// Gives the same state as the "twoSided" keyword, so a "backSided" further down the text still
// changes the culling.
void zkMaterial::MakeCameraFacing() {
    cullType = CT_TWO_SIDED;
    materialFlags |= MF_NOSHADOWS;
}

// An expression when one stands on the current line, else the constant 1.
int zkMaterial::ParseOptionalLineExpression(zkLexer& src) {
    zkToken next;
    if (!src.ReadTokenOnLine(&next)) {
        return GetExpressionConstant(1.0f);
    }
    // The token was read only to see whether the line goes on; the expression parser needs it back
    // as its first operand.
    src.UnreadToken(&next);
    return ParseExpressionPriority(src, EXPRESSION_PRIORITY_FULL);
}

void zkMaterial::ParseTurbulentDeform(zkLexer& src) {
    zkToken name;
    if (!src.ExpectAnyToken(&name)) {
        src.Warning("deform particle missing particle name");
        materialFlags |= MF_DEFAULTED;
        return;
    }
    deform = DEFORM_TURBULENT;
    deformTable = declManager->FindTable(name.text.c_str(), true);
    // Exactly three expressions are expected, and they fill deformRegisters 0 to 2 in order.
    for (int i = 0; i < 3; i++) {
        deformRegisters[i] = ParseExpressionPriority(src, EXPRESSION_PRIORITY_FULL);
    }
}

// Two forms. "decalInfo 4, 0.5" gives a stay of 4000 ms, no fade time and fade value 0.5, and
// leaves both colours as they were. "decalInfo 4 2" followed by two four-component colours gives
// 4000 ms, then a fade of 2000 ms from the first colour to the second.
void zkMaterial::ParseDecalInfo(zkLexer& src) {
    decalStayTime = SecondsToMs(src.ParseFloat());
    zkToken token;
    if (!src.ReadToken(&token)) {
        return;
    }
    if (token.text == ",") {
        decalFadeTime = 0;
        decalFadeValue = src.ParseFloat();
        return;
    }
    // No comma, so this token already begins the fade time.
    src.UnreadToken(&token);
    decalFadeTime = SecondsToMs(src.ParseFloat());
    src.Parse1DMatrix(DECAL_COLOR_COMPONENTS, decalStartColor);
    src.Parse1DMatrix(DECAL_COLOR_COMPONENTS, decalEndColor);
}

// "guide name ( ... )": only the balanced parentheses are skipped.
void zkMaterial::ParseGuide(zkLexer& src) {
    zkToken token;
    src.ReadToken(&token);
    if (!src.ReadToken(&token)) {
        return;
    }
    if (token.text != "(") {
        // Without a parenthesis only the name is consumed, and this token is handled as the next
        // keyword.
        src.UnreadToken(&token);
        return;
    }
    // Counts open parentheses: for "( a ( b ) )" the depth runs 1, 2, 1, 0. The end of the text
    // also stops the loop.
    int depth = 1;
    while (depth > 0 && src.ReadToken(&token)) {
        depth += token.text == "(" ? 1 : (token.text == ")" ? -1 : 0);
    }
}
