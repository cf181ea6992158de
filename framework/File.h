#ifndef FRAMEWORK_FILE_H
#define FRAMEWORK_FILE_H

// The abstract file stream. Only the operations the base library relies on
// are declared so far; the file system completes the interface in its
// declared slot order.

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
    // printf-style writing of at most 4096 bytes, with floats in a compact
    // form: a bare "%f", "%e" or "%g" is written as "%1.10f" without its
    // trailing zeros and point. Returns the bytes written.
    virtual int WriteFloatString(const char* fmt, ...) __attribute__((format(printf, 2, 3))) = 0;
};

#endif
