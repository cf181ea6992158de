#ifndef TESTS_GAME_SCRIPT_GENERATEDSCRIPT_H
#define TESTS_GAME_SCRIPT_GENERATEDSCRIPT_H

// A large generated script and its Lua twin: each function has two float
// parameters, two locals and BLOCKS blocks of an arithmetic store and an
// if/else, with two constants of its own per block, so n functions give
// about 50 n statements and 10 n distinct constants.

#include <string>

namespace generated {

constexpr int BLOCKS = 5;

inline std::string Constant(int function, int block, int which) {
    return std::to_string(function * 20 + block * 2 + which) + ".5";
}

inline std::string Script(int functions) {
    std::string text;
    for (int f = 0; f < functions; f++) {
        text += "float f" + std::to_string(f) + "(float a, float b) {\n    float x;\n    float y;\n";
        for (int k = 0; k < BLOCKS; k++) {
            text += "    x = a * " + Constant(f, k, 0) + " + b;\n";
            text += "    if (x > " + Constant(f, k, 1) + ") { y = y + x; } else { y = y - 1; }\n";
        }
        text += "    return x + y;\n}\n";
    }
    return text;
}

inline std::string Lua(int functions) {
    std::string text;
    for (int f = 0; f < functions; f++) {
        text += "function f" + std::to_string(f) + "(a, b)\n    local x = 0\n    local y = 0\n";
        for (int k = 0; k < BLOCKS; k++) {
            text += "    x = a * " + Constant(f, k, 0) + " + b\n";
            text += "    if x > " + Constant(f, k, 1) + " then y = y + x else y = y - 1 end\n";
        }
        text += "    return x + y\nend\n";
    }
    return text;
}

}  // namespace generated

#endif
