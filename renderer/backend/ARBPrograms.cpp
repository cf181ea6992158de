// Loading, numbering and reloading of the ARB assembly programs.

#include "renderer/backend/ARBPrograms.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "framework/Common.h"
#include "framework/FileSystem.h"
#include "renderer/GLCaps.h"
#include "renderer/GLTable.h"
#include "renderer/RenderCVars.h"
#include "renderer/RenderHooks.h"

// Keeps the table of ARB vertex and fragment programs and loads them from glprogs/. Built-in rows
// come first, programs asked for by name are appended, and the first row with an empty file name
// ends the table. LoadProgramRow reads a row's file, CompileRow cuts out the half for its target
// and uploads it, and ReportProgram prints the outcome. Loading interaction.vfp also sets
// interactionColorMode and tries to build a variant with a single texture coordinate; the lighting
// pass reads both results.
gpuProgramEntry_t progs[MAX_GLPROGS];
interactionColorMode_t interactionColorMode = ICM_PACKED;
bool oneCoordInteractionLoaded = false;

namespace {

constexpr int NUM_BUILTIN_PROGRAMS = 16;

// A .vfp file has two rows, one per target, that stand next to each other so that their reports
// can be merged. R_ResetARBProgramTable copies these rows into progs.
const gpuProgramEntry_t builtinPrograms[NUM_BUILTIN_PROGRAMS] = {
    {GL_VERTEX_PROGRAM_ARB, VPROG_TEST, "test.vfp", false},
    {GL_FRAGMENT_PROGRAM_ARB, FPROG_TEST, "test.vfp", false},
    {GL_VERTEX_PROGRAM_ARB, VPROG_INTERACTION, "interaction.vfp", false},
    {GL_FRAGMENT_PROGRAM_ARB, FPROG_INTERACTION, "interaction.vfp", false},
    {GL_VERTEX_PROGRAM_ARB, VPROG_BUMPY_ENVIRONMENT, "bumpyEnvironment.vfp", false},
    {GL_FRAGMENT_PROGRAM_ARB, FPROG_BUMPY_ENVIRONMENT, "bumpyEnvironment.vfp", false},
    {GL_VERTEX_PROGRAM_ARB, VPROG_AMBIENT, "ambientLight.vfp", false},
    {GL_FRAGMENT_PROGRAM_ARB, FPROG_AMBIENT, "ambientLight.vfp", false},
    {GL_VERTEX_PROGRAM_ARB, VPROG_STENCIL_SHADOW, "shadow.vp", false},
    {GL_VERTEX_PROGRAM_ARB, 4, "R200_interaction.vp", false},
    {GL_VERTEX_PROGRAM_ARB, 6, "nv20_bumpAndLight.vp", false},
    {GL_VERTEX_PROGRAM_ARB, 7, "nv20_diffuseColor.vp", false},
    {GL_VERTEX_PROGRAM_ARB, 8, "nv20_specularColor.vp", false},
    {GL_VERTEX_PROGRAM_ARB, 9, "nv20_diffuseAndSpecularColor.vp", false},
    {GL_VERTEX_PROGRAM_ARB, VPROG_ENVIRONMENT, "environment.vfp", false},
    {GL_FRAGMENT_PROGRAM_ARB, FPROG_ENVIRONMENT, "environment.vfp", false},
};

// Vertex programs of back-end paths for older hardware that this renderer
// does not have: they keep their rows and numbers, but a data set need not
// ship them, so their absence is no news.
constexpr const char* OLDER_PATH_PROGRAMS[] = {"R200_interaction.vp", "nv20_bumpAndLight.vp",
                                               "nv20_diffuseColor.vp", "nv20_specularColor.vp",
                                               "nv20_diffuseAndSpecularColor.vp"};
constexpr const char* INTERACTION_PROGRAM_PATH = "glprogs/interaction.vfp";

// The last program line printed: the two halves of one .vfp file that
// fare alike (both load, both missing) report under one line.
std::string lastPath;
std::string lastOutcome;
bool lastClean = false;

// What completes a program's line after its path.
struct loadOutcome_t {
    // Carries its own line end: a plain success is just "\n", so the path stands alone on its
    // line.
    std::string text;
    bool clean;
};

// Glass-warp stages bind fragment program 18, which the table has no row
// for; it is kept outside the table so that added rows keep their numbers.
gpuProgramEntry_t glassWarpProgram = {GL_FRAGMENT_PROGRAM_ARB, FPROG_GLASSWARP, "glassWarp.vfp", false};

// Indexes without a check; the value must be 0, 1 or 2, which the caller ensures by clamping.
const char* CvarModeName(int value) {
    static const char* const names[] = {"auto", "packed", "vector"};
    return names[value];
}

// The name without its extension, for comparisons ("interaction.vp" and
// "interaction.vfp" name the same program).
std::string StripExtension(const char* name) {
    std::string text = name;
    const size_t dot = text.rfind('.');
    const size_t slash = text.find_last_of("/\\");
    // A dot before the last slash belongs to a folder: "glprogs.old/test" has its dot at 7 and its
    // slash at 11 and stays whole, while "glprogs/test.vfp" loses ".vfp".
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
        text.erase(dot);
    }
    return text;
}

bool IsEmptyRow(const gpuProgramEntry_t& row) {
    return row.fileName[0] == '\0';
}

// Returns MAX_GLPROGS when the table is full, which is not a valid index.
int FirstEmptyRow() {
    int index = 0;
    while (index < MAX_GLPROGS && !IsEmptyRow(progs[index])) {
        index++;
    }
    return index;
}

bool OnlyForOlderPaths(const gpuProgramEntry_t& row) {
    return std::any_of(std::begin(OLDER_PATH_PROGRAMS), std::end(OLDER_PATH_PROGRAMS),
                       [&](const char* name) { return strcasecmp(row.fileName, name) == 0; });
}

// The colour mode's report line.
std::string DetectColorMode(const std::string& text, const std::string& path) {
    interactionColorMode_t mode = ICM_PACKED;
    if (!R_InferInteractionColorMode(text.c_str(), mode)) {
        common->Warning("R_LoadARBProgram: failed to infer interaction color mode from %s, defaulting auto mode to %s",
                        path.c_str(), R_InteractionColorModeName(ICM_PACKED));
        mode = ICM_PACKED;
    }
    // Has to be stored before the check below, which compares the cvar's wish with this global.
    interactionColorMode = mode;
    // Reported here; the interaction pass reports only later changes of the cvar.
    r_interactionColorMode.ClearModified();
    return R_InteractionColorModeCheck();
}

// Needs running GL, and leaves the program bound to its target. The caller gets the outcome as
// text and nothing is printed here.
loadOutcome_t Upload(const gpuProgramEntry_t& row, const std::string& text) {
    glApi.BindProgramARB(row.glTarget, static_cast<GLuint>(row.programNumber));
    // Discards an error left by earlier calls, so that the one read after the upload belongs to
    // this program.
    glApi.GetError();
    glApi.ProgramStringARB(row.glTarget, GL_PROGRAM_FORMAT_ASCII_ARB, static_cast<GLsizei>(text.size()),
                           text.c_str());
    const GLenum error = glApi.GetError();
    GLint position = 0;
    glApi.GetIntegerv(GL_PROGRAM_ERROR_POSITION_ARB, &position);
    if (error == GL_INVALID_OPERATION) {
        const GLubyte* message = glApi.GetString(GL_PROGRAM_ERROR_STRING_ARB);
        std::string out = "\nGL_PROGRAM_ERROR_STRING_ARB: ";
        out += message != nullptr ? reinterpret_cast<const char*>(message) : "";
        out += "\n";
        // The position is a byte offset into the uploaded text. Inside the text, everything from
        // that point on is quoted; an offset equal to the length means the assembler ran out of
        // text.
        if (position < 0) {
            out += "GL_PROGRAM_ERROR_POSITION_ARB < 0 with error\n";
        } else if (position < static_cast<GLint>(text.size())) {
            out += "error at " + std::to_string(position) + ":\n" + text.substr(static_cast<size_t>(position));
        } else {
            out += "error at end of program\n";
        }
        return {out, false};
    }
    // GL reports -1 when it found nothing wrong. Any other position without a GL error still
    // counts as not clean.
    if (position == -1) {
        return {"\n", true};
    }
    return {"\nGL_PROGRAM_ERROR_POSITION_ARB != -1 without error\n", false};
}

bool ReadProgramFile(const std::string& path, std::string& file) {
    // Before the file system is up nothing can be read (a start-up that has
    // no file system yet); that is reported like a missing file.
    void* buffer = nullptr;
    if (fileSystem == nullptr || !fileSystem->IsInitialized() ||
        fileSystem->ReadFile(path.c_str(), &buffer, nullptr) < 0 || buffer == nullptr) {
        return false;
    }
    // The contents are copied up to the first zero byte, so the buffer can be given back at once.
    file = static_cast<const char*>(buffer);
    fileSystem->FreeFile(buffer);
    return true;
}

size_t CountOf(const std::string& text, const std::string& part) {
    size_t count = 0;
    // The search goes on behind each hit, so hits do not overlap: "aa" is counted twice in "aaaa".
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) {
        count++;
    }
    return count;
}

// The vertex half writes the coordinate's s and t from the vertex's through the two matrix rows at `firstRow`.
bool CoordFromMatrix(const std::string& normalVertex, int coord, int firstRow) {
    for (int row = 0; row < 2; row++) {
        // Expects text from R_NormalizeProgramText, without blanks and in lower case. For
        // coordinate 1 and a first row of 10 the first line sought would be
        // "dp4result.texcoord[1].x,vertex.attrib[8],program.env[10];", the second the same with .y
        // and env[11].
        const std::string line = "dp4result.texcoord[" + std::to_string(coord) + "]." + "xy"[row] +
                                 ",vertex.attrib[8],program.env[" + std::to_string(firstRow + row) + "];";
        // None means that the coordinate is computed in some other way, several that the text is
        // not the simple form expected; both rule the variant out.
        if (CountOf(normalVertex, line) != 1) {
            return false;
        }
    }
    return true;
}

// Every use of the fragment coordinate is a plain 2D read of `unit` ("TEX dest, coordinate, texture[unit], 2D"),
// and no blank hides one from a plain search.
bool CoordOnlyReadsPicture(const std::string& normalFragment, const std::string& fragment, int coord, int unit) {
    const std::string name = "fragment.texcoord[" + std::to_string(coord) + "]";
    const std::string rest = "," + name + ",texture[" + std::to_string(unit) + "],2d;";
    size_t uses = 0;
    for (size_t at = normalFragment.find(name); at != std::string::npos; at = normalFragment.find(name, at + 1)) {
        const size_t begin = normalFragment.rfind(';', at) + 1;  // npos + 1 is 0, the text's start
        // The first comma of the statement ends the destination. In
        // "texr1,fragment.texcoord[1],texture[1],2d;" the rest from that comma must match exactly,
        // so a projective read ("txp") or a swizzled coordinate is turned down.
        const size_t comma = normalFragment.find(',', begin);
        if (normalFragment.compare(begin, 3, "tex") != 0 || normalFragment.compare(comma, rest.size(), rest) != 0) {
            return false;
        }
        uses++;
    }
    // The replacement works on the raw text. A use written "fragment.texcoord[ 1 ]" shows up only
    // in the normalised text and would be missed, so fewer raw hits than uses means no variant.
    return uses > 0 && CountOf(fragment, name) >= uses;
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    // Continues behind the inserted text, so a replacement that contains `from` is not replaced
    // again.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

void LoadOneCoordInteraction(const std::string& file) {
    // Cleared first, so each early way out leaves the lighting pass with the general interaction
    // program.
    oneCoordInteractionLoaded = false;
    const char* error = nullptr;
    // The errors need no check: a half that is not found comes back empty, and
    // R_OneCoordInteractionText then returns an empty text as well.
    const std::string vertex = R_ExtractProgramText(file, GL_VERTEX_PROGRAM_ARB, error);
    const std::string fragment = R_ExtractProgramText(file, GL_FRAGMENT_PROGRAM_ARB, error);
    const std::string text = R_OneCoordInteractionText(vertex, fragment);
    if (text.empty()) {
        return;
    }
    // A temporary row that never enters progs; Upload reads just its target and number.
    const gpuProgramEntry_t row = {GL_FRAGMENT_PROGRAM_ARB, FPROG_INTERACTION_ONE_COORD, "", false};
    oneCoordInteractionLoaded = Upload(row, text).clean;
}

// Everything after reading the file; `number` is given to a row that has none yet once GL runs.
loadOutcome_t CompileRow(gpuProgramEntry_t& row, int number, const std::string& file, const std::string& path) {
    const char* error = nullptr;
    const std::string text = R_ExtractProgramText(file, row.glTarget, error);
    if (error != nullptr) {
        return {error, false};
    }
    if (row.glTarget == GL_FRAGMENT_PROGRAM_ARB) {
        const std::string normal = R_NormalizeProgramText(text.c_str());
        // Found before the GL checks below, so the answer is there even when GL is not running.
        // Normalising first finds "texture[ 2 ]" and ignores mentions in comments.
        row.usesUnits2And3 =
            normal.find("texture[2]") != std::string::npos && normal.find("texture[3]") != std::string::npos;
    } else {
        row.usesUnits2And3 = false;
    }
    // Counts as clean although nothing was uploaded. An added row keeps number 0 until it is
    // loaded again with GL running.
    if (!glCaps.glRunning) {
        return {"\n", true};
    }
    if (row.glTarget == GL_VERTEX_PROGRAM_ARB && !glCaps.hasVertexPrograms) {
        return {": GL_VERTEX_PROGRAM_ARB not available\n", false};
    }
    if (row.glTarget == GL_FRAGMENT_PROGRAM_ARB && !glCaps.hasFragmentPrograms) {
        return {": GL_FRAGMENT_PROGRAM_ARB not available\n", false};
    }
    // Assigned before the upload, so a program that fails to assemble has a number too. A number
    // once given is kept on reload, and numbers handed out earlier stay valid.
    if (row.programNumber == 0) {
        row.programNumber = number;
    }
    std::string modeLine;
    if (row.glTarget == GL_VERTEX_PROGRAM_ARB && row.programNumber == VPROG_INTERACTION) {
        // Runs before the upload, so the mode follows the file's text even if GL rejects the
        // program.
        modeLine = DetectColorMode(text, path);
    }
    loadOutcome_t outcome = Upload(row, text);
    if (row.glTarget == GL_FRAGMENT_PROGRAM_ARB && row.programNumber == FPROG_INTERACTION) {
        // The variant is derived only from a fragment half that GL accepted.
        if (outcome.clean) {
            LoadOneCoordInteraction(file);
        } else {
            oneCoordInteractionLoaded = false;
        }
    }
    // The mode's report already ended the line.
    if (!modeLine.empty()) {
        outcome.text = outcome.clean ? modeLine : modeLine + outcome.text;
    }
    return outcome;
}

// Prints the program's line unless the line before said the same of the same file.
void ReportProgram(const std::string& path, const std::string& outcome, bool clean) {
    if (path == lastPath && outcome == lastOutcome) {
        return;
    }
    lastPath = path;
    lastOutcome = outcome;
    lastClean = clean;
    common->Printf("%s%s", path.c_str(), outcome.c_str());
}

// Loads one row and reports it: the path followed by its outcome.
void LoadProgramRow(gpuProgramEntry_t& row, int number) {
    const std::string path = std::string("glprogs/") + row.fileName;
    std::string file;
    if (!ReadProgramFile(path, file)) {
        // A missing file leaves the row as it was, including its number and its usesUnits2And3.
        if (!OnlyForOlderPaths(row)) {
            ReportProgram(path, ": File not found\n", false);
        }
        return;
    }
    const loadOutcome_t outcome = CompileRow(row, number, file, path);
    // The interaction program's line carries its colour mode; its other half's clean load adds nothing.
    if (outcome.clean && lastClean && path == lastPath) {
        return;
    }
    ReportProgram(path, outcome.text, outcome.clean);
}

}  // namespace

// Removes comments and all blanks and lowers the case, so that searches do not depend on layout:
// "MAD result.color, vertex.color; # tint" becomes "madresult.color,vertex.color;". The result is
// for searching and not for upload, since opcodes run into their operands.
std::string R_NormalizeProgramText(const char* text) {
    std::string out;
    for (const char* c = text; *c != '\0'; c++) {
        if (*c == '#') {
            while (*c != '\0' && *c != '\n') {
                c++;
            }
            // A comment may end the text without a newline. Leaving here keeps the loop's c++ from
            // stepping past the terminator.
            if (*c == '\0') {
                break;
            }
            continue;
        }
        if (*c == ' ' || *c == '\t' || *c == '\r' || *c == '\n') {
            continue;
        }
        out += static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
    }
    return out;
}

std::string R_ExtractProgramText(const std::string& file, unsigned int target, const char*& error) {
    error = nullptr;
    const char* header = target == GL_VERTEX_PROGRAM_ARB ? "!!ARBvp" : "!!ARBfp";
    const size_t start = file.find(header);
    if (start == std::string::npos) {
        error = ": !!ARB not found\n";
        return {};
    }
    // The half ends at the first upper-case END behind its header, with those three letters
    // included, so the vertex half of a .vfp file stops before the fragment half that follows it.
    const size_t end = file.find("END", start);
    if (end == std::string::npos) {
        error = ": END not found\n";
        return {};
    }
    return file.substr(start, end + 3 - start);
}

const char* R_InteractionColorModeName(interactionColorMode_t mode) {
    return mode == ICM_VECTOR ? "vector env16/env17" : "packed env16.xy";
}

// Tries the exact colour instruction first and falls back to which registers are mentioned at all.
// On false, mode is left untouched.
bool R_InferInteractionColorMode(const char* programText, interactionColorMode_t& mode) {
    const std::string text = R_NormalizeProgramText(programText);
    const auto has = [&](const char* part) { return text.find(part) != std::string::npos; };
    if (has("madresult.color,vertex.color,program.env[16].x,program.env[16].y;")) {
        mode = ICM_PACKED;
    } else if (has("madresult.color,vertex.color,program.env[16],program.env[17];")) {
        mode = ICM_VECTOR;
    } else if (has("program.env[16].x") && has("program.env[16].y")) {
        // Both components of slot 16 suggest the packed layout, but a program that also reads slot
        // 17 takes its bias from there and counts as vector.
        mode = has("program.env[17]") ? ICM_VECTOR : ICM_PACKED;
    } else if (has("program.env[17]")) {
        mode = ICM_VECTOR;
    } else {
        return false;
    }
    return true;
}

std::string R_InteractionColorModeCheck() {
    const int requested = std::clamp(r_interactionColorMode.GetInteger(), 0, 2);
    // The cvar cannot change the mode, as the program's text dictates it. With a packed program, a
    // value of 2 only brings the warning and the mode stays packed; a value of 7 is clamped to 2
    // first.
    if (requested != 0) {
        const interactionColorMode_t wanted = requested == 1 ? ICM_PACKED : ICM_VECTOR;
        if (wanted != interactionColorMode) {
            common->Warning(
                "r_interactionColorMode=%d (%s) is incompatible with interaction.vfp (%s); forcing compatible mode",
                requested, R_InteractionColorModeName(wanted), R_InteractionColorModeName(interactionColorMode));
        }
    }
    const char* name = R_InteractionColorModeName(interactionColorMode);
    return std::string(": interaction color mode = ") + name + " (auto=" + name + ", override=" +
           CvarModeName(requested) + ")\n";
}

void R_CheckInteractionColorMode() {
    // The report completes a line about the program it describes.
    common->Printf("%s%s", INTERACTION_PROGRAM_PATH, R_InteractionColorModeCheck().c_str());
}

// Lets all three pictures be read through coordinate 4. Returns an empty text when that cannot be
// shown to draw the same, either because a coordinate is not a plain matrix product or because 1
// or 5 is used for more than its own picture.
std::string R_OneCoordInteractionText(const std::string& vertexText, const std::string& fragmentText) {
    const std::string vertex = R_NormalizeProgramText(vertexText.c_str());
    const std::string fragment = R_NormalizeProgramText(fragmentText.c_str());
    const bool sameCoords = CoordFromMatrix(vertex, 1, ENV_VERTEX_BUMP_MATRIX) &&
                            CoordFromMatrix(vertex, 4, ENV_VERTEX_DIFFUSE_MATRIX) &&
                            CoordFromMatrix(vertex, 5, ENV_VERTEX_SPECULAR_MATRIX);
    if (!sameCoords || !CoordOnlyReadsPicture(fragment, fragmentText, 1, 1) ||
        !CoordOnlyReadsPicture(fragment, fragmentText, 5, 5)) {
        return {};
    }
    // Edits the raw text, since the normalised one has lost the blanks the assembler needs.
    return ReplaceAll(ReplaceAll(fragmentText, "fragment.texcoord[1]", "fragment.texcoord[4]"), "fragment.texcoord[5]",
                      "fragment.texcoord[4]");
}

// The extension and the case are ignored, so "interaction.vp" finds the interaction.vfp row, and
// the target tells the two halves apart. The pointer leads into progs and stays usable until the
// table is reset.
gpuProgramEntry_t* R_FindARBProgramEntry(int target, const char* name) {
    const std::string wanted = StripExtension(name);
    for (gpuProgramEntry_t& row : progs) {
        // Rows are filled without gaps, so nothing can follow an empty one.
        if (IsEmptyRow(row)) {
            break;
        }
        if (row.glTarget == static_cast<unsigned int>(target) &&
            strcasecmp(StripExtension(row.fileName).c_str(), wanted.c_str()) == 0) {
            return &row;
        }
    }
    return nullptr;
}

int R_FindARBProgramNumber(int target, const char* name) {
    // Rows whose load failed are found here too, so a missing file is not searched for again on
    // every request, only on a reload.
    if (const gpuProgramEntry_t* row = R_FindARBProgramEntry(target, name)) {
        return row->programNumber;
    }
    const int index = FirstEmptyRow();
    if (index == MAX_GLPROGS) {
        common->Error("R_FindARBProgram: MAX_GLPROGS");
    }
    gpuProgramEntry_t& row = progs[index];
    row.programNumber = 0;
    row.glTarget = static_cast<unsigned int>(target);
    row.usesUnits2And3 = false;
    std::snprintf(row.fileName, sizeof(row.fileName), "%s", name);
    // The row has to be complete before this call, which takes the path and the target from it.
    R_LoadARBProgram(index);
    return row.programNumber;
}

bool R_ARBProgramUsesInteractionTextures(int target, const char* name) {
    if (const gpuProgramEntry_t* row = R_FindARBProgramEntry(target, name)) {
        return row->usesUnits2And3;
    }
    // Asking about an unknown program adds and loads it, so this query can grow the table. The row
    // is then looked up again for its flag.
    R_FindARBProgramNumber(target, name);
    const gpuProgramEntry_t* row = R_FindARBProgramEntry(target, name);
    return row != nullptr && row->usesUnits2And3;
}

void R_LoadARBProgram(int index) {
    // Rows never move, so index plus base gives each added program a number of its own that is the
    // same on every load.
    LoadProgramRow(progs[index], index + ADDED_PROGRAM_NUMBER_BASE);
}

void R_ReloadARBPrograms() {
    common->Printf("----- R_ReloadARBPrograms -----\n");
    // Forgets the last report, so the first row prints its line even if the previous load ended
    // with the same file and outcome.
    lastPath.clear();
    for (int i = 0; i < MAX_GLPROGS && !IsEmptyRow(progs[i]); i++) {
        R_LoadARBProgram(i);
    }
    LoadProgramRow(glassWarpProgram, FPROG_GLASSWARP);
    common->Printf("-------------------------------\n");
}

void R_ARB2_Init() {
    // Cleared first, so the early return below leaves the path marked unavailable.
    glCaps.arb2Available = false;
    common->Printf("---------- R_ARB2_Init ----------\n");
    if (!glCaps.hasVertexPrograms || !glCaps.hasFragmentPrograms) {
        common->Printf("Not available.\n");
        return;
    }
    common->Printf("Available.\n");
    common->Printf("---------------------------------\n");
    glCaps.arb2Available = true;
}

void R_ReloadARBProgramsHook() {
    R_ReloadARBPrograms();
}

void R_ResetARBProgramTable() {
    // Empties all rows, not just the built-in ones: added programs are dropped, and the empty rows
    // behind the copied ones mark the table's end.
    std::fill(std::begin(progs), std::end(progs), gpuProgramEntry_t{});
    std::copy(std::begin(builtinPrograms), std::end(builtinPrograms), progs);
    glassWarpProgram.usesUnits2And3 = false;
    interactionColorMode = ICM_PACKED;
    oneCoordInteractionLoaded = false;
}

namespace {
// Fills the table during static initialisation. It stands at the end because objects of one source
// file are initialised in the order they are defined, so everything the reset touches here already
// exists.
const bool tableFilled = [] {
    R_ResetARBProgramTable();
    return true;
}();
}  // namespace
