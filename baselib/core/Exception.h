#ifndef BASELIB_CORE_EXCEPTION_H
#define BASELIB_CORE_EXCEPTION_H

// The engine's exception type, thrown by the recoverable error and caught by
// the frame and initialisation. Default visibility keeps its type identity
// the same on both sides of the game-module boundary.

#include <cstring>

class __attribute__((visibility("default"))) zkException {
public:
    static constexpr int MAX_ERROR_LEN = 2048;

    char error[MAX_ERROR_LEN];

    explicit zkException(const char* text = "") {
        const size_t length = strnlen(text, MAX_ERROR_LEN - 1);
        std::memcpy(error, text, length);
        error[length] = '\0';
    }
};

#endif
