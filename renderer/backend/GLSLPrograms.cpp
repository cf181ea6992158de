// Finding, compiling and linking GLSL programs.

#include "renderer/backend/GLSLPrograms.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <utility>
#include <vector>

#include "framework/Common.h"
#include "framework/FileSystem.h"
#include "renderer/GLCaps.h"
#include "renderer/GLTable.h"
#include "renderer/RenderSystemLocal.h"
#include "renderer/material/MaterialStage.h"

namespace {

// Turns a material stage's program name into a linked GLSL program. R_GLSL_LoadProgram is called
// at each draw and answers from the stage's own record unless a video restart has passed since the
// last attempt; then it frees the old objects, finds a source pair, compiles, links and looks up
// the uniforms. Each attempt that gets as far as the source search is recorded with the restart
// count and context serial, whether it worked or not. The context serial decides whether old
// objects may be deleted or must be forgotten.
constexpr char PROGRAM_FOLDER[] = "glprogs/";
constexpr size_t PROGRAM_FOLDER_LENGTH = sizeof(PROGRAM_FOLDER) - 1;

using candidate_t = std::pair<std::string, std::string>;

// Every (vertex, fragment) pair worth trying for the name, in order: the
// pairs its extension suggests, then the usual extensions on the name and
// on its base.
std::vector<candidate_t> SourceCandidates(const std::string& name) {
    // For "heat.fs" the base is "heat" and the first pair is heat.vs with heat.fs; after that come
    // pairs such as heat.fs.vs and heat.fs.fs, then those on the base again. A name without a dot
    // is its own base, so its pairs appear twice, which costs lookups but changes no result.
    const size_t dot = name.rfind('.');
    std::string extension = dot == std::string::npos ? "" : name.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const std::string base = dot == std::string::npos ? name : name.substr(0, dot);

    std::vector<candidate_t> pairs;
    if (extension == "glsl") {
        pairs.push_back({base + ".glslvp", base + ".glslfp"});
        pairs.push_back({base + ".vs", base + ".fs"});
    } else if (extension == "fs") {
        pairs.push_back({base + ".vs", name});
    } else if (extension == "vs") {
        pairs.push_back({name, base + ".fs"});
    } else if (extension == "fp") {
        pairs.push_back({base + ".vp", name});
    } else if (extension == "vp") {
        pairs.push_back({name, base + ".fp"});
    }
    for (const std::string& stem : {name, base}) {
        pairs.push_back({stem + ".vs", stem + ".fs"});
        pairs.push_back({stem + ".glslvp", stem + ".glslfp"});
        pairs.push_back({stem + ".vp", stem + ".fp"});
    }
    return pairs;
}

// Copies the file up to its first zero byte and hands the buffer back to the file system. On
// failure the text is left as it was.
bool ReadText(const std::string& path, std::string& text) {
    void* buffer = nullptr;
    if (fileSystem->ReadFile(path.c_str(), &buffer, nullptr) < 0 || buffer == nullptr) {
        return false;
    }
    text = static_cast<const char*>(buffer);
    fileSystem->FreeFile(buffer);
    return true;
}

GLhandleARB CompileShader(GLenum type, const std::string& text) {
    const GLhandleARB shader = glApi.CreateShaderObjectARB(type);
    const GLcharARB* source = text.c_str();
    // A null length array tells GL to read up to the terminating zero. GL keeps its own copy, so
    // the text need not outlive the call.
    glApi.ShaderSourceARB(shader, 1, &source, nullptr);
    glApi.CompileShaderARB(shader);
    return shader;
}

bool Compiled(GLhandleARB shader) {
    GLint status = 0;
    glApi.GetObjectParameterivARB(shader, GL_OBJECT_COMPILE_STATUS_ARB, &status);
    return status != 0;
}

// Recorded for failures too: otherwise a missing or broken program would be searched for, compiled
// and reported again at each draw.
void MarkAttempted(programStage_t& stage, bool loaded) {
    stage.glslAttempted = true;
    stage.glslLoaded = loaded;
    stage.glslRestartCount = renderSystemLocal.vidRestartCount;
    stage.glslContextSerial = glCaps.contextSerial;
}

// A name that the linker does not know or has dropped as unused gets -1, which the draw code
// skips. Needs the linked program to be stored in the stage already.
void ResolveLocations(programStage_t& stage) {
    for (int i = 0; i < stage.numShaderParms; i++) {
        stage.shaderParmLocations[i] = glApi.GetUniformLocationARB(stage.glslProgramObject, stage.shaderParmNames[i]);
    }
    for (int i = 0; i < stage.numShaderTextures; i++) {
        stage.shaderTextureLocations[i] =
            glApi.GetUniformLocationARB(stage.glslProgramObject, stage.shaderTextureNames[i]);
    }
}

}  // namespace

// Example: "heat\glow.vs" becomes "glprogs/heat/glow.vs", while "GLPROGS/glow.vs" comes back
// unchanged, since the folder is compared without regard to case.
std::string R_GLSL_ProgramPath(const char* fileName) {
    std::string path = fileName;
    std::replace(path.begin(), path.end(), '\\', '/');
    if (strncasecmp(path.c_str(), PROGRAM_FOLDER, PROGRAM_FOLDER_LENGTH) == 0) {
        return path;
    }
    return PROGRAM_FOLDER + path;
}

bool R_GLSL_FindSources(const char* programName, glslSources_t& sources) {
    for (const candidate_t& pair : SourceCandidates(programName)) {
        const std::string vertexPath = R_GLSL_ProgramPath(pair.first.c_str());
        std::string vertexText;
        // A vertex file without its partner is passed over, so the two sources never come from
        // different pairs.
        if (!ReadText(vertexPath, vertexText)) {
            continue;
        }
        const std::string fragmentPath = R_GLSL_ProgramPath(pair.second.c_str());
        std::string fragmentText;
        if (!ReadText(fragmentPath, fragmentText)) {
            continue;
        }
        sources = {vertexPath, fragmentPath, std::move(vertexText), std::move(fragmentText)};
        return true;
    }
    return false;
}

void R_GLSL_ReportError(unsigned int object, const char* what, const char* programName) {
    GLint length = 0;
    glApi.GetObjectParameterivARB(object, GL_OBJECT_INFO_LOG_LENGTH_ARB, &length);
    // The length includes the terminating zero, so 1 means an empty log. The buffer is one longer
    // and zero-filled, and therefore ends the string in any case.
    if (length > 1) {
        std::vector<GLcharARB> log(static_cast<size_t>(length) + 1, '\0');
        glApi.GetInfoLogARB(object, length, nullptr, log.data());
        common->Warning("GLSL %s error in '%s':\n%s", what, programName, log.data());
        return;
    }
    common->Warning("GLSL %s error in '%s' (no info log)", what, programName);
}

bool R_GLSL_ObjectsLive(const programStage_t& stage) { return stage.glslContextSerial == glCaps.contextSerial; }

// Leaves the stage as if it had never been tried, so the next load builds it again.
void R_GLSL_FreeProgram(programStage_t& stage) {
    const bool live = R_GLSL_ObjectsLive(stage);
    for (unsigned int* shader : {&stage.glslVertexShader, &stage.glslFragmentShader}) {
        if (*shader == 0) {
            continue;
        }
        if (!live) {
            *shader = 0;
            continue;
        }
        // GL only marks an attached shader for deletion; detaching it first lets it go at once.
        if (stage.glslProgramObject != 0) {
            glApi.DetachObjectARB(stage.glslProgramObject, *shader);
        }
        glApi.DeleteObjectARB(*shader);
        *shader = 0;
    }
    if (stage.glslProgramObject != 0 && live) {
        glApi.DeleteObjectARB(stage.glslProgramObject);
    }
    stage.glslProgramObject = 0;
    stage.glslAttempted = false;
    stage.glslLoaded = false;
    stage.glslRestartCount = 0;
}

bool R_GLSL_LoadProgram(programStage_t& stage) {
    if (!stage.hasGlslProgram) {
        return false;
    }
    if (!glCaps.hasGLSL) {
        stage.glslAttempted = true;
        return false;
    }
    // The usual way out while drawing: the earlier result, good or bad, holds until the restart
    // count moves on.
    if (stage.glslAttempted && stage.glslRestartCount == renderSystemLocal.vidRestartCount) {
        return stage.glslLoaded;
    }
    R_GLSL_FreeProgram(stage);

    glslSources_t sources;
    if (!R_GLSL_FindSources(stage.glslProgramName, sources)) {
        MarkAttempted(stage, false);
        common->Warning("Couldn't find GLSL sources for program '%s'", stage.glslProgramName);
        return false;
    }
    const GLhandleARB vertex = CompileShader(GL_VERTEX_SHADER_ARB, sources.vertexText);
    const GLhandleARB fragment = CompileShader(GL_FRAGMENT_SHADER_ARB, sources.fragmentText);
    // Shared exit for both compile errors. Both shaders exist by then, so both are deleted
    // whichever one failed; the false it returns is passed straight on by the caller.
    const auto failCompile = [&](GLhandleARB shader, const char* what) {
        R_GLSL_ReportError(shader, what, stage.glslProgramName);
        glApi.DeleteObjectARB(vertex);
        glApi.DeleteObjectARB(fragment);
        MarkAttempted(stage, false);
        return false;
    };
    if (!Compiled(vertex)) {
        return failCompile(vertex, "vertex shader compile");
    }
    if (!Compiled(fragment)) {
        return failCompile(fragment, "fragment shader compile");
    }
    const GLhandleARB program = glApi.CreateProgramObjectARB();
    glApi.AttachObjectARB(program, vertex);
    glApi.AttachObjectARB(program, fragment);
    glApi.LinkProgramARB(program);
    GLint linked = 0;
    glApi.GetObjectParameterivARB(program, GL_OBJECT_LINK_STATUS_ARB, &linked);
    if (linked == 0) {
        R_GLSL_ReportError(program, "program link", stage.glslProgramName);
        glApi.DetachObjectARB(program, vertex);
        glApi.DetachObjectARB(program, fragment);
        glApi.DeleteObjectARB(vertex);
        glApi.DeleteObjectARB(fragment);
        // The program object would otherwise leak once per restart.
        glApi.DeleteObjectARB(program);
        MarkAttempted(stage, false);
        return false;
    }
    // The handles are stored only after a successful link, so a failed stage holds none. They must
    // be in place before the uniform lookup, which reads the program from the stage.
    stage.glslProgramObject = program;
    stage.glslVertexShader = vertex;
    stage.glslFragmentShader = fragment;
    MarkAttempted(stage, true);
    ResolveLocations(stage);
    common->Printf("Loaded GLSL program '%s' (%s, %s)\n", stage.glslProgramName, sources.vertexPath.c_str(),
                   sources.fragmentPath.c_str());
    return true;
}
