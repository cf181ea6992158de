// FS_WriteFloatString: the formatter behind zkFile::WriteFloatString, which
// text writers (maps, declarations) use so that round numbers come out
// short: "%f" of 2.0 is written 2 and of 0.5 stays 0.5.

#include <cstdio>
#include <cstring>

#include "baselib/file/File.h"
#include "baselib/text/Str.h"

namespace {

// A bare float conversion is written with this format and then trimmed.
constexpr const char* PLAIN_FLOAT_FORMAT = "%1.10f";
// "%f": the '%' and the letter, nothing between.
constexpr int BARE_CONVERSION_LENGTH = 2;

// Appends to a fixed buffer, cutting at size - 1 characters and always
// keeping it terminated.
class zkBoundedText {
public:
    zkBoundedText(char* buffer, int size) : buffer(buffer), size(size) { buffer[0] = '\0'; }

    void Append(const char* text, int count) {
        const int room = size - 1 - length;
        if (count > room) {
            count = room;
        }
        std::memcpy(buffer + length, text, static_cast<size_t>(count));
        length += count;
        buffer[length] = '\0';
    }
    void Append(const char* text) { Append(text, static_cast<int>(std::strlen(text))); }
    void Append(char ch) { Append(&ch, 1); }

    // Formats one conversion straight into the remaining room.
    template <class T>
    void Format(const char* conversion, T value) {
        const int room = size - length;
        const int written = std::snprintf(buffer + length, static_cast<size_t>(room), conversion, value);
        if (written > 0) {
            length += written < room - 1 ? written : room - 1;
        }
    }

    int Length() const { return length; }

private:
    char* buffer;
    int size;
    int length = 0;
};

bool IsConversionFlag(char ch) {
    return (ch >= '0' && ch <= '9') || ch == '#' || ch == '+' || ch == '-' || ch == '.';
}

// The shortest exact-looking form: ten decimals, then trailing zeros and
// the trailing point removed.
void AppendPlainFloat(zkBoundedText& out, double value) {
    char text[512];
    std::snprintf(text, sizeof(text), PLAIN_FLOAT_FORMAT, value);
    int length = static_cast<int>(std::strlen(text));
    while (length > 0 && text[length - 1] == '0') {
        length--;
    }
    while (length > 0 && text[length - 1] == '.') {
        length--;
    }
    out.Append(text, length);
}

// Reads one conversion starting at fmt (on the '%'), writes it and returns
// the format position after it.
const char* WriteConversion(zkBoundedText& out, const char* fmt, va_list& args) {
    zkStr conversion;
    conversion += *fmt++;
    while (IsConversionFlag(*fmt)) {
        conversion += *fmt++;
    }
    const char letter = *fmt;
    if (letter == '\0') {
        zkLib::Error("FS_WriteFloatString: invalid format %s", conversion.c_str());
    }
    conversion += letter;
    switch (letter) {
        case '%':
            out.Append('%');
            break;
        case 'e':
        case 'E':
        case 'f':
        case 'g':
        case 'G': {
            const double value = va_arg(args, double);
            if (conversion.Length() == BARE_CONVERSION_LENGTH) {
                AppendPlainFloat(out, value);
            } else {
                out.Format(conversion.c_str(), value);
            }
            break;
        }
        case 'd':
        case 'i':
        case 'o':
        case 'u':
        case 'x':
        case 'X':
        case 'c':
            out.Format(conversion.c_str(), va_arg(args, int));
            break;
        case 's':
            out.Format(conversion.c_str(), va_arg(args, const char*));
            break;
        default:
            zkLib::Error("FS_WriteFloatString: invalid format %s", conversion.c_str());
    }
    return fmt + 1;
}

// Expands the two-character escape starting at fmt (on the backslash) and
// returns the format position after it.
const char* WriteEscape(zkBoundedText& out, const char* fmt) {
    const char code = fmt[1];
    switch (code) {
        case '\\':
            out.Append('\\');
            break;
        case 'n':
            out.Append('\n');
            break;
        case 't':
            out.Append('\t');
            break;
        case 'v':
            out.Append('\v');
            break;
        default:
            zkLib::Error("FS_WriteFloatString: unknown escape character '%c'", code);
    }
    return fmt + 2;
}

}  // namespace

int FS_WriteFloatString(char* buffer, int size, const char* fmt, va_list args) {
    zkBoundedText out(buffer, size);
    va_list walk;
    va_copy(walk, args);
    try {
        while (*fmt != '\0') {
            if (*fmt == '%') {
                fmt = WriteConversion(out, fmt, walk);
            } else if (*fmt == '\\') {
                fmt = WriteEscape(out, fmt);
            } else {
                out.Append(*fmt++);
            }
        }
    } catch (...) {
        va_end(walk);
        throw;
    }
    va_end(walk);
    return out.Length();
}
