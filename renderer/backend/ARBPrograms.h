#ifndef RENDERER_BACKEND_ARBPROGRAMS_H
#define RENDERER_BACKEND_ARBPROGRAMS_H

// The table of ARB assembly programs loaded from "glprogs/". Program numbers
// are GL names chosen here: they never change across reloads or video
// restarts, so materials can keep the numbers they were given at parse time.
// Parsing a file needs no GL: before GL is up, loading stops after the text
// has been read and examined, and the upload happens on the next reload.

#include <string>

constexpr int MAX_GLPROGS = 200;
constexpr int MAX_GLPROG_NAME = 64;  // with the terminator
// A row added at run time is numbered its index plus this.
constexpr int ADDED_PROGRAM_NUMBER_BASE = 19;

// Numbers of the built-in rows the back end binds directly.
enum gpuProgramId_t : int {
    VPROG_INTERACTION = 1,
    VPROG_ENVIRONMENT = 2,
    VPROG_BUMPY_ENVIRONMENT = 3,
    VPROG_STENCIL_SHADOW = 5,
    VPROG_TEST = 10,
    FPROG_INTERACTION = 11,
    FPROG_ENVIRONMENT = 12,
    FPROG_BUMPY_ENVIRONMENT = 13,
    FPROG_TEST = 14,
    VPROG_AMBIENT = 15,
    FPROG_AMBIENT = 16,
    // The interaction fragment program made to read its bump and specular maps
    // through the diffuse map's coordinate; made from the interaction program.
    FPROG_INTERACTION_ONE_COORD = 17,
    // The glass-warp fragment program: ours, added as a built-in row.
    FPROG_GLASSWARP = 18,
};

// The program environment slots of the interaction programs (vertex and
// fragment slots share numbers); the stencil shadow program reads the light
// origin from the same vertex slot.
enum programEnvSlot_t : int {
    ENV_VERTEX_LIGHT_ORIGIN = 4,
    ENV_VERTEX_VIEW_ORIGIN = 5,
    ENV_VERTEX_LIGHT_PLANES = 6,  // S, T, Q and falloff, 6 to 9
    ENV_VERTEX_BUMP_MATRIX = 10,  // two rows each, 10 to 15
    ENV_VERTEX_DIFFUSE_MATRIX = 12,
    ENV_VERTEX_SPECULAR_MATRIX = 14,
    ENV_VERTEX_COLOUR_SCALE = 16,
    ENV_VERTEX_COLOUR_BIAS = 17,
    ENV_FRAGMENT_DIFFUSE_COLOUR = 0,
    ENV_FRAGMENT_SPECULAR_COLOUR = 1,
    ENV_FRAGMENT_TEST_LIGHT_ORIGIN = 2,
    ENV_FRAGMENT_TEST_VIEW_ORIGIN = 3,
    ENV_FRAGMENT_ALPHA_THRESHOLD = 7,
};

struct gpuProgramEntry_t {
    unsigned int glTarget;   // GL_VERTEX_PROGRAM_ARB or GL_FRAGMENT_PROGRAM_ARB
    int programNumber;       // 0 until a number is given
    char fileName[MAX_GLPROG_NAME];
    bool usesUnits2And3;     // fragment rows: samples both texture[2] and texture[3]
};

// How the interaction vertex program reads its vertex-colour factors.
enum interactionColorMode_t : int {
    ICM_PACKED = 0,  // scale in env[16].x, bias in env[16].y
    ICM_VECTOR = 1,  // scale vector in env[16], bias vector in env[17]
};

extern gpuProgramEntry_t progs[MAX_GLPROGS];
extern interactionColorMode_t interactionColorMode;
// FPROG_INTERACTION_ONE_COORD matches the loaded interaction program.
extern bool oneCoordInteractionLoaded;

void R_ARB2_Init();
int R_FindARBProgramNumber(int target, const char* name);
gpuProgramEntry_t* R_FindARBProgramEntry(int target, const char* name);
bool R_ARBProgramUsesInteractionTextures(int target, const char* name);
void R_LoadARBProgram(int index);
void R_ReloadARBPrograms();
bool R_InferInteractionColorMode(const char* programText, interactionColorMode_t& mode);
// Warns when r_interactionColorMode asks for another mode than the
// interaction program's, and gives the report line that completes the
// program's line (": interaction color mode = ...\n").
std::string R_InteractionColorModeCheck();
// The same, printed as a line about glprogs/interaction.vfp.
void R_CheckInteractionColorMode();
const char* R_InteractionColorModeName(interactionColorMode_t mode);

// The text with '#' comments, blanks and line ends removed, lower-cased.
std::string R_NormalizeProgramText(const char* text);
// The part of a program file that one target uploads: from its "!!ARBvp" or
// "!!ARBfp" header through the first "END" after it. Empty with `error` set
// to the line ending to print when the header or "END" is missing.
std::string R_ExtractProgramText(const std::string& file, unsigned int target, const char*& error);

// The interaction fragment program reading bump, diffuse and specular
// through the diffuse coordinate, for surfaces whose three stages share a
// texture matrix; empty unless the vertex half computes the three
// coordinates alike from their matrices and the fragment half reads each only
// as a 2D picture. The picture drawn is the same; a software rasteriser
// interpolates one coordinate instead of three and works out its
// derivatives once.
std::string R_OneCoordInteractionText(const std::string& vertexText, const std::string& fragmentText);

// Puts the built-in rows back (tests; the table otherwise lives for the run).
void R_ResetARBProgramTable();

#endif
