#ifndef TESTS_SUPPORT_GLRECORDER_H
#define TESTS_SUPPORT_GLRECORDER_H

// A GL entry-point table that writes every call as one line of text
// ("glBlendFunc(0x302, 0x303)") and answers queries from values the test
// sets, so renderer code runs without a driver and a test reads back exactly
// which GL calls it made.

#include <map>
#include <utility>
#include <string>
#include <vector>

#include "renderer/GLTable.h"

class GLRecorder {
public:
    // Installs the recording table; the destructor puts the previous one back.
    GLRecorder();
    ~GLRecorder();
    GLRecorder(const GLRecorder&) = delete;
    GLRecorder& operator=(const GLRecorder&) = delete;

    void Clear() { calls.clear(); }
    // How many recorded calls start with `prefix`.
    int Count(const std::string& prefix) const;
    bool Made(const std::string& call) const;

    // The calls since the last Clear, in order.
    std::vector<std::string> calls;
    // Answers of glGetString, glGetIntegerv and glGetFloatv by name.
    std::map<unsigned, std::string> strings;
    std::map<unsigned, int> integers;
    std::map<unsigned, float> floats;
    // The next names glGenTextures and glGenFramebuffers hand out.
    unsigned nextTexture = 1;
    unsigned nextFramebuffer = 1;
    // Answered by glCheckFramebufferStatus and glIsFramebuffer.
    unsigned framebufferStatus = GL_FRAMEBUFFER_COMPLETE;
    bool framebuffersExist = true;
    // Errors glGetError reports, first first; then GL_NO_ERROR.
    std::vector<unsigned> errors;
    // glGenBuffers hands out names counting up from 1.
    unsigned lastBufferName = 0;
    // Program texts handed to glProgramStringARB and shader sources, in order.
    std::vector<std::string> programTexts;
    std::vector<std::string> shaderTexts;
    // GLSL objects count up from 1; glGetObjectParameterivARB answers from
    // objectParameters by (object, name), the info-log length from infoLog,
    // and every other status with 1 (compiled, linked).
    unsigned lastObjectName = 0;
    std::map<std::pair<unsigned, unsigned>, int> objectParameters;
    std::string infoLog;
    // glGetUniformLocationARB's answers by name; other names give -1.
    std::map<std::string, int> uniformLocations;

    static GLRecorder* current;

private:
    zkGLTable saved;
};

#endif
