#ifndef RENDERER_MATERIAL_MATERIAL_H
#define RENDERER_MATERIAL_MATERIAL_H

// The material declaration (decl type 1, "materials/*.mtr"): how a surface
// is drawn and how it behaves in the world. Collision reads its content bits,
// surface flags and sidedness; the renderer reads its stages
// (MaterialStage.h) and runs its expression program (MaterialExpression.h)
// once per drawn surface. Everything is built while Parse runs, in a scratch
// record on the heap, and copied into arrays of exactly the parsed sizes at
// the end, so a parsed material holds no spare room.

#include <cstddef>

#include "baselib/text/Str.h"
#include "framework/decl/Decl.h"
#include "renderer/image/ImageTypes.h"
#include "renderer/material/ContentsFlags.h"
#include "renderer/material/MaterialExpression.h"
#include "renderer/material/MaterialStage.h"

class zkImage;
class zkUserInterface;
class xjDeclMatType;
class zkDeclManager;
class zkDeclTable;
class zkLexer;
class zkToken;
struct stageParseState_t;

// Surface types live in the low four bits of surfaceFlags; the flags above them.
constexpr int SURF_TYPE_MASK = 0xF;
enum surfaceFlags_t : int {
    SURF_NODAMAGE = 0x10,     // "nodamage"
    SURF_SLICK = 0x20,        // "slick"
    SURF_COLLISION = 0x40,    // "collision": only such surfaces of a render model collide
    SURF_LADDER = 0x80,       // "ladder"
    SURF_NOIMPACT = 0x100,    // "noimpact"
    SURF_NOSTEPS = 0x200,     // "nosteps"
    SURF_DISCRETE = 0x400,    // "discrete"
    SURF_NOFRAGMENT = 0x800,  // "noFragment"
    SURF_NULLNORMAL = 0x1000, // "nullNormal"
    SURF_BOUNCE = 0x2000,     // "bounce"
};

enum materialFlags_t : int {
    MF_DEFAULTED = 0x1,        // a parse error happened
    MF_POLYGONOFFSET = 0x2,
    MF_NOSHADOWS = 0x4,        // twoSided, backSided, translucent coverage ...
    MF_FORCESHADOWS = 0x8,
    MF_NOSELFSHADOW = 0x10,
    MF_NOPORTALFOG = 0x20,
};

enum cullType_t : int {
    CT_FRONT_SIDED = 0,
    CT_BACK_SIDED = 1,
    CT_TWO_SIDED = 2,
};

enum materialCoverage_t : int {
    MC_BAD = 0,  // unset
    MC_OPAQUE = 1,
    MC_PERFORATED = 2,
    MC_TRANSLUCENT = 3,
};

// zkDecl stays the first and only base: the decl manager hands materials out
// by the address of their zkDecl part (framework/decl/DeclObjectCast.h).
class zkMaterial : public zkDecl {
public:
    // Distances at which portals are drawn unless the material or the world file says otherwise.
    static constexpr float DEFAULT_PORTAL_DISTANCE = 262144.0f;
    // The sort values the engine gives or tests itself; a material's "sort"
    // key may give any other.
    static constexpr float SORT_SUBVIEW = -3.0f;  // drawn over a view rendered for it
    static constexpr float SORT_GUI = -2.0f;      // a GUI's or a loading screen's picture
    static constexpr float SORT_UNSET = -1.0f;    // chosen from the stages once parsing ends
    static constexpr float SORT_OPAQUE = 0.0f;
    static constexpr float SORT_PORTAL_SKY = 1.0f;
    static constexpr float SORT_DECAL = 2.0f;
    static constexpr float SORT_MEDIUM = 4.0f;
    static constexpr float SORT_POST_PROCESS = 100.0f;  // and above: drawn after the screen is copied

    zkMaterial();
    ~zkMaterial() override;

    bool SetDefaultSource() override;
    const char* DefaultDefinition() const override;
    bool Parse(const char* text, int length) override;
    void FreeData() override;
    size_t MemorySize() const override;
    void PrintDetails() const override;
    // Added after zkDecl's operations: the first stage's image name.
    virtual const char* ImageName() const;

    // Every field back to its default; frees nothing.
    void CommonInit();
    // Applies a surface parameter; false when the token names none.
    bool CheckSurfaceParm(const char* token);
    // One reference more on the material, its stage images and its portal image.
    void AddReference();

    // Stage parsing; valid only while Parse runs. ParseStage starts after
    // the stage's opening brace and consumes its closing one.
    void ParseStage(zkLexer& src, imageRepeat_t defaultRepeat);
    void ParseBlend(zkLexer& src, materialStage_t& stage);
    // Composes the transform with the stage's matrix; the transform applies
    // to the coordinates first.
    void MultiplyTextureMatrix(stageTexture_t& texture, const int registers[2][3]);
    void ParseVertexParm(zkLexer& src, programStage_t& program);
    void ParseFragmentParm(zkLexer& src, programStage_t& program);
    void ParseFragmentMap(zkLexer& src, programStage_t& program);
    void ParseShaderParm(zkLexer& src, programStage_t& program);
    void ParseShaderTexture(zkLexer& src, programStage_t& program);

    int GetNumStages() const { return numStages; }
    const materialStage_t* GetStage(int index) const { return &stages[index]; }
    // The first bump stage, or null.
    const materialStage_t* GetBumpStage() const;
    // The texgen_t of the first stage with one, or TG_EXPLICIT.
    int GetFirstTexGen() const;
    // Size of the first stage's image; callers make sure there is one.
    int GetImageWidth() const;
    int GetImageHeight() const;
    void ReloadImages(bool force) const;

    // The first stage's cinematic: its length in milliseconds (0 without
    // one), and a frame decoded at the primary view's time (the argument is
    // unused), so that it advances while shown.
    int CinematicLength() const;
    void UpdateCinematic(int time) const;
    void ResetCinematicTime(int time) const;

    // Expression compiling; valid only while Parse runs (they write the parse
    // scratch record). Each returns the register holding the result.
    int ParseExpressionPriority(zkLexer& src, int priority);
    int ParseEmitOp(zkLexer& src, int a, int opType, int priority);
    int ParseTerm(zkLexer& src);
    int EmitOp(int a, int b, int opType);
    int GetExpressionConstant(float value);
    // Fills registers[0 .. numRegisters - 1]; allocates nothing.
    void EvaluateRegisters(float* registers, const float shaderParms[MAX_ENTITY_SHADER_PARMS],
                           const materialViewParms_t* view, zkSoundEmitter* soundEmitter) const;
    // The registers computed at load when nothing varies, and only while
    // "r_useConstantMaterials" is set; else null and callers evaluate.
    const float* ConstantRegisters() const;

    int GetContentFlags() const { return contentFlags; }
    int GetSurfaceFlags() const { return surfaceFlags; }
    int GetMaterialFlags() const { return materialFlags; }
    cullType_t GetCullType() const { return static_cast<cullType_t>(cullType); }
    bool IsTwoSided() const { return cullType == CT_TWO_SIDED; }
    bool ShouldCreateBackSides() const { return shouldCreateBackSides; }
    const xjDeclMatType* GetMaterialType() const { return materialType; }
    // Whether surfaces of the material are drawn at all: it has a stage or
    // shows a GUI.
    bool IsDrawn() const { return numStages > 0 || HasGui(); }
    // Whether surfaces of the material show a GUI, the entity's or one of its own.
    bool HasGui() const { return entityGui != 0 || gui != nullptr || guiName.Length() > 0; }

    zkStr description;
    zkStr renderBump;
    zkImage* lightFalloffImage;
    int entityGui;
    zkUserInterface* gui;
    const xjDeclMatType* materialType;
    float portalDistanceNear;
    float portalDistanceFar;
    zkImage* portalImage;
    bool noFog;
    int spectrum;
    int portalKind;
    int portalRegister;
    float polygonOffset;
    int contentFlags;
    int surfaceFlags;
    int materialFlags;
    int decalStayTime;
    int decalFadeTime;
    float decalStartColor[4];
    float decalEndColor[4];
    float decalFadeValue;
    float sort;
    int deform;
    int deformRegisters[4];
    const zkDeclTable* deformTable;
    int texGenRegisters[3];
    int coverage;
    int cullType;
    bool shouldCreateBackSides;
    bool fogLight;
    bool blendLight;
    bool ambientLight;
    bool unsmoothedTangents;
    float surfaceArea = 0.0f;    // area drawn with this material, for "reportSurfaceAreas"
    bool hasSubview;
    bool allowOverlays;
    int numOps;
    expressionOp_t* ops;
    int numRegisters;
    float* expressionRegisters;
    float* constantRegisters;
    int numStages;
    int numAmbientStages;
    materialStage_t* stages;
    void* parseData;
    zkStr editorImageName;
    zkImage* editorImage;
    float editorAlpha;
    bool suppressInSubview;
    bool portalSky;
    int refCount;

private:
    void ParseGeneral(zkLexer& src);
    void ParseStageShorthand(zkLexer& src, const char* keyword);
    void ParseStageText(const char* text, const char* lexerName, imageRepeat_t repeat);
    void AddImplicitStages();
    void SortInteractionStages();
    void FixTwoSided();
    void CheckTexGens() const;
    void FinishParse();
    void ChooseEditorImage();
    void ChooseCoverage();
    void DetectPostProcess();
    void SetDepthBits();
    void DecideOverlays();
    void CopyParsedStages();
    void FreeStages();
    materialStage_t* ParseStages() const;

    // Stage keyword groups: each answers whether it knew the token and
    // what the stage loop does next.
    int ParseStageKeyword(zkLexer& src, const zkToken& token, stageParseState_t& state);
    int ParseStageSourceKeyword(zkLexer& src, const zkToken& token, stageParseState_t& state);
    int ParseStageSamplingKeyword(const zkToken& token, stageParseState_t& state);
    int ParseStageTransformKeyword(zkLexer& src, const zkToken& token, stageParseState_t& state);
    int ParseStageColorKeyword(zkLexer& src, const zkToken& token, stageParseState_t& state);
    int ParseStageProgramKeyword(zkLexer& src, const zkToken& token, stageParseState_t& state);
    int ParseStageGateKeyword(zkLexer& src, const zkToken& token, stageParseState_t& state);
    void ParseCinematicMap(zkLexer& src, const zkToken& token, stageParseState_t& state);
    void ParseTexGen(zkLexer& src, stageParseState_t& state);
    int ParseTransform(zkLexer& src, const zkToken& token, stageParseState_t& state);
    bool ParseRotate(zkLexer& src, stageParseState_t& state);
    void ParseTwoExpressions(zkLexer& src, int& a, int& b);
    void ParseGlslProgram(zkLexer& src, stageParseState_t& state);
    void ParseProgramParm(zkLexer& src, int (*parms)[4], int& count, const char* badNumber);
    int ParseShaderLevelGate(zkLexer& src, const zkToken& token, bool fallback);
    void AndCondition(materialStage_t& stage, int condition);
    void FinishStage(stageParseState_t& state);
    void DropStage(materialStage_t& stage);
    bool ParseGeneralKeyword(zkLexer& src, const zkToken& token);
    bool ParseFlagKeyword(const zkToken& token);
    bool ParseLightingKeyword(const zkToken& token);
    bool ParsePortalKeyword(zkLexer& src, const zkToken& token);
    bool ParseValueKeyword(zkLexer& src, const zkToken& token);
    void MakeSubviewPortal(int kind);
    void MakeCameraFacing();
    void ParseSort(zkLexer& src);
    void ParseDeform(zkLexer& src);
    int ParseOptionalLineExpression(zkLexer& src);
    void ParseTurbulentDeform(zkLexer& src);
    void ParseDecalInfo(zkLexer& src);
    void ParseGuide(zkLexer& src);
    mtrParsingData_t* ParseData() const;
    bool IsConstantRegister(int reg, float value) const;
    int GetExpressionTemporary();
    int FixedRegisterTerm(const char* word);
    float ParseTimeConstant(const char* word, bool& found) const;
    int ParseNegativeNumber(zkLexer& src);
    int ParseTableTerm(zkLexer& src, const zkToken& token);
    // ParseExpressionPriority one nesting level deeper, refused past
    // MAX_EXPRESSION_DEPTH.
    int ParseNestedExpression(zkLexer& src, int priority);
    void BeginExpressions();
    void FinishExpressions();
    void FreeExpressions();
    static void EvaluateOp(const expressionOp_t& op, float* registers, zkSoundEmitter* soundEmitter);

    void ParseGuiSurface(class zkLexer& src);

    zkStr guiName;  // the GUI "guisurf" names, kept while no GUI manager can make it
};

// Registers decl type 1, "material", with the manager; the start-up wiring
// hands this to the decl manager as a type owner.
void RegisterMaterialDeclType(zkDeclManager& manager);

#endif
