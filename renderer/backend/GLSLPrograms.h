#ifndef RENDERER_BACKEND_GLSLPROGRAMS_H
#define RENDERER_BACKEND_GLSLPROGRAMS_H

// GLSL programs of material stages and post-process passes: finding the
// source pair in "glprogs/", compiling, linking and resolving uniforms. A
// program is built lazily the first time it is drawn after each video
// restart; a failure is reported once and not retried before the next one.

#include <string>

struct programStage_t;

struct glslSources_t {
    std::string vertexPath;
    std::string fragmentPath;
    std::string vertexText;
    std::string fragmentText;
};

// True when the stage's program is linked and ready to draw.
bool R_GLSL_LoadProgram(programStage_t& stage);
// The first candidate pair of files that both exist, in search order.
bool R_GLSL_FindSources(const char* programName, glslSources_t& sources);
// The name under "glprogs/" unless it already starts there.
std::string R_GLSL_ProgramPath(const char* fileName);
void R_GLSL_ReportError(unsigned int object, const char* what, const char* programName);
// True when the stage's GL objects were made in the running context (a full video restart makes a new one).
bool R_GLSL_ObjectsLive(const programStage_t& stage);
// Detaches and deletes the stage's GL objects and clears its runtime part; objects of a context that is gone
// are only forgotten, since their names may already belong to objects of the new one.
void R_GLSL_FreeProgram(programStage_t& stage);

#endif
