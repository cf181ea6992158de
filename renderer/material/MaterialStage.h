#ifndef RENDERER_MATERIAL_MATERIALSTAGE_H
#define RENDERER_MATERIAL_MATERIALSTAGE_H

// One drawing pass of a material. The parser fills these records and the
// back end reads them: every field is a register number, an enumeration or
// a resource the material owns, so drawing a stage needs only the register
// file evaluated for the surface. drawStateBits is the back end's state word
// (renderStateBits_t in BackEnd.h), never a private encoding of it.

class zkImage;
class zkCinematic;

constexpr int MAX_SHADER_STAGES = 256;
constexpr int MAX_VERTEX_PARMS = 8;
constexpr int MAX_FRAGMENT_PARMS = 8;
constexpr int MAX_FRAGMENT_IMAGES = 8;
constexpr int MAX_GLSL_SHADER_PARMS = 32;
constexpr int MAX_GLSL_SHADER_TEXTURES = 8;
constexpr int MAX_GLSL_PROGRAM_NAME = 256;  // with the terminator
constexpr int MAX_GLSL_PARM_NAME = 32;      // with the terminator
constexpr int MAX_STAGE_IMAGE_NAME = 256;   // with the terminator

enum stageLighting_t : int {
    SL_AMBIENT = 0,              // drawn as it is, not per light
    SL_BUMP = 1,                 // "blend bumpmap"
    SL_DIFFUSE = 2,              // "blend diffusemap"
    SL_SPECULAR = 3,             // "blend specularmap"
    SL_PROGRAM_INTERACTION = 4,  // its fragment program samples the interaction units 2 and 3
};

enum texgen_t : int {
    TG_EXPLICIT = 0,      // the surface's own coordinates
    TG_NORMAL = 1,        // "texGen normal"
    TG_REFLECT = 2,       // "texGen reflect"
    TG_SKYBOX = 3,        // "texGen skybox"
    TG_WOBBLESKY = 4,     // "texGen wobbleSky", driven by the material's texGenRegisters
    TG_SCREEN = 5,        // "screen", "texGen screen", "potCorrection" and the render maps
    TG_SCREEN2 = 6,       // "screen2"
    TG_GLASSWARP = 7,     // "glassWarp"
};

enum dynamicImage_t : int {
    DI_STATIC = 0,
    DI_MIRROR_RENDER = 3,  // "mirrorRenderMap"
    DI_XRAY_RENDER = 4,    // "xrayRenderMap"
    DI_PORTAL_RENDER = 5,  // "portalRenderMap"
    DI_SKYBOX_RENDER = 6,  // "skyboxRenderMap"
    DI_REMOTE_RENDER = 7,  // "remoteRenderMap"
};

enum stageVertexColor_t : int {
    SVC_IGNORE = 0,
    SVC_MODULATE = 1,          // "vertexColor"
    SVC_INVERSE_MODULATE = 2,  // "inverseVertexColor"
};

struct stageTexture_t {
    zkCinematic* cinematic;  // "videomap", "soundmap", "profilemap"; owned by the material
    zkImage* image;          // owned by the image manager
    int texgen;              // texgen_t
    bool hasMatrix;
    int matrix[2][3];        // registers: row 0 gives s, row 1 gives t; column 2 translates
    int dynamic;             // dynamicImage_t
    int width, height;       // size of the dynamic render map
    int dynamicFrameCount;   // the render system's frame serial the render map was last rendered in
};

// Present only on stages with an ARB program pair or a GLSL program.
struct programStage_t {
    int vertexProgram;  // 0 for none
    int numVertexParms;
    int vertexParms[MAX_VERTEX_PARMS][4];
    int numFragmentParms;
    int fragmentParms[MAX_FRAGMENT_PARMS][4];
    int fragmentProgram;  // 0 for none
    int numFragmentProgramImages;
    zkImage* fragmentProgramImages[MAX_FRAGMENT_IMAGES];
    bool usesInteractionUnits;
    bool hasGlslProgram;
    char glslProgramName[MAX_GLSL_PROGRAM_NAME];
    // Filled by the render system when it builds the GLSL program; released
    // when the material frees its data.
    unsigned int glslProgramObject;
    unsigned int glslVertexShader;
    unsigned int glslFragmentShader;
    bool glslAttempted;    // a load was tried at glslRestartCount
    bool glslLoaded;
    int glslRestartCount;  // the render system's video-restart count of that try
    int glslContextSerial; // glCaps.contextSerial when its objects were made
    int numShaderParms;
    char shaderParmNames[MAX_GLSL_SHADER_PARMS][MAX_GLSL_PARM_NAME];
    int shaderParmComponents[MAX_GLSL_SHADER_PARMS];
    int shaderParmRegisters[MAX_GLSL_SHADER_PARMS][4];
    int numShaderTextures;
    char shaderTextureNames[MAX_GLSL_SHADER_TEXTURES][MAX_GLSL_PARM_NAME];
    zkImage* shaderTextureImages[MAX_GLSL_SHADER_TEXTURES];
    // The render system's uniform locations, for its own use.
    int shaderParmLocations[MAX_GLSL_SHADER_PARMS];
    int shaderTextureLocations[MAX_GLSL_SHADER_TEXTURES];
};

struct materialStage_t {
    int conditionRegister;  // drawn only while this register is non-zero
    int lighting;           // stageLighting_t
    int drawStateBits;      // renderStateBits_t
    int color[4];           // registers of red, green, blue, alpha
    bool hasAlphaTest;
    int alphaTestRegister;
    stageTexture_t texture;
    int vertexColor;  // stageVertexColor_t
    bool glowStage;
    bool ignoreAlphaTest;
    float privatePolygonOffset;
    programStage_t* programStage;  // owned by the material
};

#endif
