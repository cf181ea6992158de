#ifndef FRAMEWORK_FILE_H
#define FRAMEWORK_FILE_H

// The abstract file stream. Only the operations the base library relies on
// are declared so far; the file system completes the interface in its
// declared slot order.

#include <cstdarg>
#include <cstdio>

class zkFile {
public:
    virtual ~zkFile() = default;

    // The file's full OS path; the lexer keeps it as the source name of its messages.
    virtual const char* GetFullPath() = 0;
    // Bytes read; fewer at the end of the file.
    virtual int Read(void* buffer, int length) = 0;
    // Bytes written at the current position.
    virtual int Write(const void* buffer, int length) = 0;
    virtual int Length() = 0;
    virtual long long Timestamp() = 0;
    virtual int Tell() = 0;
    // Switches the file to writing through after every write; files that
    // have no buffering ignore it.
    virtual void ForceFlush() {}
    // Writes buffered bytes out; files that have no buffering ignore it.
    virtual void Flush() {}
    // Formats at most PRINTF_MAX_CHARS characters (a longer text is cut),
    // writes every "\n" as "\r\n" and hands the text to one Write; returns
    // what Write returned.
    virtual int Printf(const char* fmt, ...) __attribute__((format(printf, 2, 3))) {
        char text[PRINTF_MAX_CHARS + 1];
        va_list args;
        va_start(args, fmt);
        std::vsnprintf(text, sizeof(text), fmt, args);
        va_end(args);
        char converted[2 * PRINTF_MAX_CHARS];
        int length = 0;
        for (const char* c = text; *c != '\0'; c++) {
            if (*c == '\n') {
                converted[length++] = '\r';
            }
            converted[length++] = *c;
        }
        return Write(converted, length);
    }

    // printf-style writing of at most 4096 bytes, with floats in a compact
    // form: a bare "%f", "%e" or "%g" is written as "%1.10f" without its
    // trailing zeros and point. Returns the bytes written.
    virtual int WriteFloatString(const char* fmt, ...) __attribute__((format(printf, 2, 3))) = 0;

    static constexpr int PRINTF_MAX_CHARS = 4094;
};

#endif
