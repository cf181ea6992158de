#ifndef RENDERER_MATERIAL_MATERIALSTAGEPARSE_H
#define RENDERER_MATERIAL_MATERIALSTAGEPARSE_H

// What the stage parser's files share while one stage is read: the state
// kept until the closing brace, the answers of the keyword groups, and the
// sampling options that stages, fragment maps and GLSL textures accept.

#include <cstddef>

#include "renderer/image/ImageTypes.h"
#include "renderer/material/MaterialStage.h"

class zkImage;
class zkLexer;
class zkToken;

struct stageParseState_t {
    materialStage_t* stage;                 // the slot being filled
    char imageName[MAX_STAGE_IMAGE_NAME];   // canonical image program text, empty for none
    imageFilter_t filter;
    imageRepeat_t repeat;
    cubeFiles_t cubeMap;
    programStage_t program;                 // copied to the stage only when it holds a program
    bool glslSeen;                          // a GLSL keyword silences the missing-image warning
};

// What a keyword group tells the stage loop.
enum stageStep_t : int {
    STAGE_UNKNOWN = 0,  // not a keyword of the group
    STAGE_NEXT = 1,     // read the next keyword
    STAGE_END = 2,      // an error set the defaulted bit; the stage ends
    STAGE_DROP = 3,     // a shader-level gate skipped the rest of the stage
};

// Which keyword lists a sampling option belongs to.
enum samplingContext_t : int {
    SAMPLING_STAGE = 1,
    SAMPLING_FRAGMENT_MAP = 2,
    SAMPLING_SHADER_TEXTURE = 4,
};

namespace mtrparse {

// Applies a filter, repeat or cube-map option valid in the context, or
// skips an ignored one; false when the token is neither.
bool ApplySamplingOption(const zkToken& token, int context, imageFilter_t& filter, imageRepeat_t& repeat,
                         cubeFiles_t& cubeMap);

bool IsKeyword(const zkToken& token, const char* keyword);
bool IsBrace(const zkToken& token);
// Reads an argument from the current line; a brace there is put back and
// counts as no argument, so a one-line body keeps its closing brace.
bool ReadLineArgument(zkLexer& src, zkToken& token);
// Copies at most size - 1 characters and terminates.
void CopyBounded(char* dest, size_t size, const char* text);
zkImage* ImageOrDefault(zkImage* image);

}  // namespace mtrparse

#endif
