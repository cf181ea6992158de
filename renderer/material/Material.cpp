/*
 * Holds the life cycle of a material declaration: defaults, parsing, ownership of its stages, and
 * the queries that walk them. Parse frees the old contents, resets the fields, points `stages` at
 * a heap scratch record while the text is read, and lets go of that record before returning.
 * `parseData` is non-null only during that span, and FreeStages relies on it to tell borrowed
 * stages from owned ones. The remaining methods read the finished stage array for images,
 * cinematics and program records, and the registration at the end lets the decl manager create
 * materials.
 */
#include "renderer/material/Material.h"

#include <cstdio>
#include <memory>
#include <strings.h>

#include <GL/glew.h>

#include "baselib/parse/Lexer.h"
#include "framework/Common.h"
#include "framework/DeclManager.h"
#include "renderer/BackEnd.h"
#include "renderer/GLCaps.h"
#include "renderer/cinematic/Cinematic.h"
#include "renderer/image/Image.h"
#include "renderer/image/ImageTypes.h"
#include "renderer/material/MaterialHooks.h"

namespace {

constexpr int DEFAULT_DECAL_STAY_MS = 10000;
constexpr int DEFAULT_DECAL_FADE_MS = 4000;
constexpr float DEFAULT_DECAL_FADE_VALUE = 0.1f;

// A body alone, while the implicit text also carries the type and name; Parse skips to the first
// brace, so either form can be read.
const char* const DEFAULT_TEXT = "{\n\t{\n\t\tblend\tblend\n\t\tmap\t\t_default\n\t}\n}";
// Takes the material name twice, as the declaration's name and as the image to map, so a material
// nobody wrote shows the image of the same name.
const char* const IMPLICIT_TEXT =
    "material %s // IMPLICITLY GENERATED\n{\n{\nblend blend\ncolored\nmap \"%s\"\nclamp\n}\n}\n";

// One keyword and the bits it adds. A value of 1 to 14 in `surfaceFlags` is a surface type, held
// in the low four bits; the SURF_ constants start above them.
struct surfaceParm_t {
    const char* name;
    // Drops CONTENTS_SOLID, which every material starts with, once the row's own bits are in.
    bool clearsSolid;
    int surfaceFlags;
    int contents;
};

// Looked up in order: "forcefield" is listed twice and the first row (the
// content bit) wins.
constexpr surfaceParm_t SURFACE_PARMS[] = {
    {"solid", false, 0, CONTENTS_SOLID},
    {"water", true, 0, CONTENTS_WATER},
    {"playerclip", false, 0, CONTENTS_PLAYERCLIP},
    {"monsterclip", false, 0, CONTENTS_MONSTERCLIP},
    {"moveableclip", false, 0, CONTENTS_MOVEABLECLIP},
    {"ikclip", false, 0, CONTENTS_IKCLIP},
    {"blood", false, 0, CONTENTS_BLOOD},
    {"trigger", false, 0, CONTENTS_TRIGGER},
    {"aassolid", false, 0, CONTENTS_AAS_SOLID},
    {"aasobstacle", false, 0, CONTENTS_AAS_OBSTACLE},
    {"flashlight_trigger", false, 0, CONTENTS_FLASHLIGHT_TRIGGER},
    {"forcefield", false, 0, CONTENTS_FORCEFIELD},
    {"forcefield_nobullets", true, 11, CONTENTS_FORCEFIELD},
    {"spiritbridge", false, 0, CONTENTS_SPIRITBRIDGE},
    {"blockradiusdamage", false, 0, CONTENTS_BLOCK_RADIUSDAMAGE},
    {"block_radiusdamage", false, 0, CONTENTS_BLOCK_RADIUSDAMAGE},
    {"shootable", false, 0, CONTENTS_SHOOTABLE},
    {"deathvolume", false, 0, CONTENTS_DEATHVOLUME},
    {"vehicleclip", false, 0, CONTENTS_VEHICLECLIP},
    {"ownertoowner", false, 0, CONTENTS_OWNER_TO_OWNER},
    {"owner_to_owner", false, 0, CONTENTS_OWNER_TO_OWNER},
    {"gameportal", false, 0, CONTENTS_GAME_PORTAL},
    {"game_portal", false, 0, CONTENTS_GAME_PORTAL},
    {"shootablebyarrow", false, 0, CONTENTS_SHOOTABLEBYARROW},
    {"hunterclip", false, 0, CONTENTS_HUNTERCLIP},
    {"shotclip", false, 0, CONTENTS_SHOTCLIP},
    {"projectileclip", false, 0, CONTENTS_SHOTCLIP},
    {"nonsolid", true, 0, 0},
    {"nullNormal", false, SURF_NULLNORMAL, 0},
    {"areaportal", true, 0, CONTENTS_AREAPORTAL},
    {"qer_nocarve", true, 0, CONTENTS_NOCSG},
    {"discrete", true, SURF_DISCRETE, 0},
    {"noFragment", false, SURF_NOFRAGMENT, 0},
    {"slick", false, SURF_SLICK, 0},
    {"collision", false, SURF_COLLISION, 0},
    {"noimpact", false, SURF_NOIMPACT, 0},
    {"nodamage", false, SURF_NODAMAGE, 0},
    {"bounce", false, SURF_BOUNCE, 0},
    {"ladder", false, SURF_LADDER, 0},
    {"nosteps", false, SURF_NOSTEPS, 0},
    {"metal", false, 1, 0},
    {"stone", false, 2, 0},
    {"flesh", false, 3, 0},
    {"wood", false, 4, 0},
    {"cardboard", false, 5, 0},
    {"liquid", false, 6, 0},
    {"glass", false, 7, 0},
    {"tile", false, 8, 0},
    {"wallwalk", false, 9, 0},
    {"altmetal", false, 10, 0},
    {"forcefield", false, 11, 0},
    {"pipe", false, 12, 0},
    {"spirit", false, 13, 0},
    {"chaff", false, 14, 0},
};
// Adding or removing a row means changing this count too.
static_assert(sizeof(SURFACE_PARMS) / sizeof(SURFACE_PARMS[0]) == 54);

}  // namespace

// The pointer fields have no initialisers of their own, so without CommonInit the first FreeData
// would read garbage.
zkMaterial::zkMaterial() {
    CommonInit();
}

// FreeData is called here because, once this destructor is done, a virtual call from the base
// would no longer reach this class's version.
zkMaterial::~zkMaterial() {
    FreeData();
}

// Overwrites the owning pointers without freeing them, so on a material that has been parsed
// FreeData must come first or its arrays leak.
void zkMaterial::CommonInit() {
    description = "<none>";
    renderBump = "";
    lightFalloffImage = nullptr;
    entityGui = 0;
    gui = nullptr;
    materialType = nullptr;
    portalDistanceNear = DEFAULT_PORTAL_DISTANCE;
    portalDistanceFar = DEFAULT_PORTAL_DISTANCE;
    portalImage = nullptr;
    noFog = false;
    spectrum = 0;
    portalKind = 0;
    portalRegister = -1;
    polygonOffset = 0.0f;
    // Solid unless told otherwise: a material that names no surface parameter still blocks.
    contentFlags = CONTENTS_SOLID;
    surfaceFlags = 0;
    materialFlags = 0;
    decalStayTime = DEFAULT_DECAL_STAY_MS;
    decalFadeTime = DEFAULT_DECAL_FADE_MS;
    for (int i = 0; i < 4; i++) {
        decalStartColor[i] = 1.0f;
        decalEndColor[i] = 0.0f;
        deformRegisters[i] = 0;
    }
    decalFadeValue = DEFAULT_DECAL_FADE_VALUE;
    sort = SORT_UNSET;
    deform = 0;
    deformTable = nullptr;
    texGenRegisters[0] = texGenRegisters[1] = texGenRegisters[2] = 0;
    coverage = MC_BAD;
    cullType = CT_FRONT_SIDED;
    shouldCreateBackSides = false;
    fogLight = false;
    blendLight = false;
    ambientLight = false;
    unsmoothedTangents = false;
    hasSubview = false;
    allowOverlays = true;
    numOps = 0;
    ops = nullptr;
    numRegisters = 0;
    expressionRegisters = nullptr;
    constantRegisters = nullptr;
    numStages = 0;
    numAmbientStages = 0;
    stages = nullptr;
    parseData = nullptr;
    editorImageName = "";
    editorImage = nullptr;
    editorAlpha = 1.0f;
    suppressInSubview = false;
    portalSky = false;
    refCount = 0;
    guiName = "";
}

// A name too long for the text gives no text: the manager then makes the
// material default instead of parsing a cut-off declaration.
bool zkMaterial::SetDefaultSource() {
    char text[IMPLICIT_TEXT_SIZE];
    const int written = std::snprintf(text, sizeof(text), IMPLICIT_TEXT, GetName(), GetName());
    // snprintf returns the length the full text needed, so a result equal to the buffer size
    // already means the last character was cut for the terminator.
    if (written < 0 || written >= IMPLICIT_TEXT_SIZE) {
        common->Warning("material '%s': name too long for an implicit material", GetName());
        return false;
    }
    base->SetText(text);
    return true;
}

const char* zkMaterial::DefaultDefinition() const {
    return DEFAULT_TEXT;
}

// Matching ignores case and stops at the first row. Flags and contents accumulate over calls, so
// order matters: "water" turns the initial 0x1 into 0x5 and then 0x4, while a later "solid" sets
// 0x1 again.
bool zkMaterial::CheckSurfaceParm(const char* token) {
    for (const surfaceParm_t& parm : SURFACE_PARMS) {
        if (strcasecmp(token, parm.name) != 0) {
            continue;
        }
        if ((parm.surfaceFlags & SURF_TYPE_MASK) != 0) {
            // Types are numbers, not flags, so the old one is cleared before the new one is ORed
            // in. Without this, "metal" (1) followed by "stone" (2) would give 3, which is
            // "flesh".
            surfaceFlags &= ~SURF_TYPE_MASK;
        }
        surfaceFlags |= parm.surfaceFlags;
        contentFlags |= parm.contents;
        if (parm.clearsSolid) {
            contentFlags &= ~CONTENTS_SOLID;
        }
        return true;
    }
    return false;
}

// Errors do not end the parse early here: they are seen as MF_DEFAULTED after both finishing steps
// have run, and false is returned once the material has been made default. A material can be
// parsed again, which is why old data is released first.
bool zkMaterial::Parse(const char* text, int length) {
    zkLexer src;
    src.LoadMemory(text, length, GetSourceFile(), GetSourceLine());
    src.flags = DECL_LEXER_FLAGS;
    src.SkipUntilString("{");
    // Has to precede CommonInit, which nulls the pointers FreeData needs.
    FreeData();
    CommonInit();
    // About 250 KB: too large for the stack.
    auto scratch = std::make_unique<mtrParsingData_t>();
    scratch->registersAreConstant = true;
    scratch->defaultRepeat = IR_REPEAT;
    // From here the stages live inside the scratch record, and the set pointer keeps FreeStages
    // from deleting them.
    parseData = scratch.get();
    stages = scratch->parseStages;
    BeginExpressions();
    ParseGeneral(src);
    FinishParse();
    FinishExpressions();
    // The record dies when this function returns, so the pointer is dropped now; from here on
    // FreeStages treats `stages` as the material's own.
    parseData = nullptr;
    if (materialFlags & MF_DEFAULTED) {
        MakeDefault();
        return false;
    }
    return true;
}

// "guisurf entity", "entity2" and "entity3" show the entity's GUIs; any
// other word names a GUI of its own.
void zkMaterial::ParseGuiSurface(zkLexer& src) {
    zkToken token;
    if (!src.ReadTokenOnLine(&token)) {
        return;
    }
    if (strcasecmp(token.text.c_str(), "entity") == 0) {
        entityGui = 1;
    } else if (strcasecmp(token.text.c_str(), "entity2") == 0) {
        entityGui = 2;
    } else if (strcasecmp(token.text.c_str(), "entity3") == 0) {
        entityGui = 3;
    } else if (token.text == "}" || token.text == "{") {
        // A brace means the keyword had no argument; it is put back so that the caller still sees
        // the block open or close.
        src.UnreadToken(&token);
    } else {
        // The name is stored whatever R_FindGui returns, so HasGui answers true even when no GUI
        // object could be made.
        guiName = token.text;
        gui = R_FindGui(token.text.c_str(), true, false, false);
    }
}

void zkMaterial::FreeData() {
    FreeStages();
    FreeExpressions();
}

// Cinematics and program records belong to the material; GLSL objects the
// render system made for a program go with it.
void zkMaterial::FreeStages() {
    // During a parse `stages` points into the scratch record, which Parse owns, so the pointer is
    // only forgotten.
    if (stages == nullptr || parseData != nullptr) {
        stages = nullptr;
        return;
    }
    for (int i = 0; i < numStages; i++) {
        materialStage_t& stage = stages[i];
        delete stage.texture.cinematic;
        stage.texture.cinematic = nullptr;
        programStage_t* program = stage.programStage;
        if (program == nullptr) {
            continue;
        }
        // Objects of a context that is gone died with it; their names may belong to the running one's.
        const bool live = program->glslContextSerial == glCaps.contextSerial;
        // Deleting GL objects needs their context to be current. The entry points are tested as
        // well, since GLEW leaves them null until they are loaded.
        if (live && program->glslProgramObject != 0 && glDeleteObjectARB != nullptr && glDetachObjectARB != nullptr) {
            for (const unsigned int shader : {program->glslVertexShader, program->glslFragmentShader}) {
                if (shader != 0) {
                    // GL keeps a deleted shader alive while it is attached to a program, so it is
                    // detached first.
                    glDetachObjectARB(program->glslProgramObject, shader);
                    glDeleteObjectARB(shader);
                }
            }
            glDeleteObjectARB(program->glslProgramObject);
        }
        delete program;
        stage.programStage = nullptr;
    }
    delete[] stages;
    stages = nullptr;
}

// Counts per use, not per image: an image shared by two stages gains two references from one call.
void zkMaterial::AddReference() {
    refCount++;
    for (int i = 0; i < numStages; i++) {
        if (stages[i].texture.image != nullptr) {
            stages[i].texture.image->refCount++;
        }
    }
    if (portalImage != nullptr) {
        portalImage->refCount++;
    }
}

const materialStage_t* zkMaterial::GetBumpStage() const {
    for (int i = 0; i < numStages; i++) {
        if (stages[i].lighting == SL_BUMP) {
            return &stages[i];
        }
    }
    return nullptr;
}

// TG_EXPLICIT doubles as the answer for "no stage generates coordinates", so callers need no
// separate check.
int zkMaterial::GetFirstTexGen() const {
    for (int i = 0; i < numStages; i++) {
        if (stages[i].texture.texgen != TG_EXPLICIT) {
            return stages[i].texture.texgen;
        }
    }
    return TG_EXPLICIT;
}

int zkMaterial::GetImageWidth() const {
    return stages[0].texture.image->opts.width;
}

int zkMaterial::GetImageHeight() const {
    return stages[0].texture.image->opts.height;
}

void zkMaterial::ReloadImages(bool force) const {
    for (int i = 0; i < numStages; i++) {
        const materialStage_t& stage = stages[i];
        const programStage_t* program = stage.programStage;
        if (program == nullptr) {
            if (stage.texture.image != nullptr) {
                stage.texture.image->Reload(force);
            }
            // A stage with a program record reloads the images in that record's two lists, and its
            // plain texture image is passed over.
            continue;
        }
        for (int unit = 0; unit < program->numFragmentProgramImages; unit++) {
            if (program->fragmentProgramImages[unit] != nullptr) {
                program->fragmentProgramImages[unit]->Reload(force);
            }
        }
        for (int t = 0; t < program->numShaderTextures; t++) {
            if (program->shaderTextureImages[t] != nullptr) {
                program->shaderTextureImages[t]->Reload(force);
            }
        }
    }
    if (portalImage != nullptr) {
        portalImage->Reload(force);
    }
}

int zkMaterial::CinematicLength() const {
    // The stage count is tested first because a material without stages may have a null array.
    if (numStages == 0 || stages[0].texture.cinematic == nullptr) {
        return 0;
    }
    return stages[0].texture.cinematic->AnimationLength();
}

void zkMaterial::UpdateCinematic(int) const {
    // The frame is decoded for the primary view's time, so without a current view nothing is
    // advanced.
    if (numStages == 0 || stages[0].texture.cinematic == nullptr || backEndContext.view == nullptr) {
        return;
    }
    stages[0].texture.cinematic->ImageForTime(R_PrimaryViewTimeMs());
}

// Rewinds every stage's cinematic, whereas the length and update calls look at the first stage
// only.
void zkMaterial::ResetCinematicTime(int time) const {
    for (int i = 0; i < numStages; i++) {
        if (stages[i].texture.cinematic != nullptr) {
            stages[i].texture.cinematic->ResetTime(time);
        }
    }
}

// The record alone: what it points at is reported by its owners' lists.
size_t zkMaterial::MemorySize() const {
    return sizeof(zkMaterial);
}

// Never returns null: a material with no stage or no first image answers "_scratch". Otherwise the
// pointer refers to the image's own name string and is good only as long as that string is
// unchanged.
const char* zkMaterial::ImageName() const {
    if (numStages == 0 || stages[0].texture.image == nullptr) {
        return "_scratch";
    }
    return stages[0].texture.image->name.c_str();
}

namespace {

// Gives the decl manager a material holding only the CommonInit defaults; its content arrives
// later through Parse.
zkDecl* AllocMaterial() {
    return new zkMaterial;
}

}  // namespace

void RegisterMaterialDeclType(zkDeclManager& manager) {
    manager.RegisterDeclType("material", DECL_MATERIAL, AllocMaterial);
}
