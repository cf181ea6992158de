// Path and file-name functions. Paths use '/'; '\' is accepted as an equal
// separator wherever a separator is looked for.

#include <cstring>

#include "baselib/text/Str.h"

namespace {

constexpr uint32_t FILE_NAME_HASH_BASE_WEIGHT = 119;
constexpr uint32_t FILE_NAME_HASH_MASK = 1023;

bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

// Last position in [0, end) holding ch, or -1.
int FindLastChar(const char* text, int end, char ch) {
    for (int i = end - 1; i >= 0; i--) {
        if (text[i] == ch) {
            return i;
        }
    }
    return -1;
}

// Last position in [first, end) holding a separator, or -1.
int FindLastSeparator(const char* text, int first, int end) {
    for (int i = end - 1; i >= first; i--) {
        if (IsSeparator(text[i])) {
            return i;
        }
    }
    return -1;
}

}  // namespace

void zkStr::AppendPath(const char* text) {
    if (text == nullptr || text[0] == '\0') {
        return;
    }
    // Reserve everything first; growing moves a text that lies in our own
    // storage, so it is found again in the new block.
    const int textLength = static_cast<int>(std::strlen(text));
    const int ownOffset = OffsetInText(text);
    EnsureCapacity(length + 1 + textLength + 1, true);
    if (ownOffset >= 0) {
        text = chars + ownOffset;
    }
    // Counted copy: a component taken from our own text loses its terminator
    // to the first character written behind it.
    if (length > 0 && chars[length - 1] != '/') {
        chars[length++] = '/';
    }
    for (int i = (text[0] == '/') ? 1 : 0; i < textLength; i++) {
        chars[length++] = (text[i] == '\\') ? '/' : text[i];
    }
    chars[length] = '\0';
}

zkStr& zkStr::ToForwardSlashes() {
    for (int i = 0; i < length; i++) {
        if (chars[i] == '\\') {
            chars[i] = '/';
        }
    }
    return *this;
}

void zkStr::AddDefaultExtension(const char* ext) {
    if (FindLastChar(chars, length, '.') >= 0) {
        return;
    }
    if (ext[0] != '.') {
        *this += '.';
    }
    *this += ext;
}

void zkStr::ReplaceExtension(const char* ext) {
    RemoveExtension();
    if (ext[0] != '.') {
        *this += '.';
    }
    *this += ext;
}

void zkStr::RemoveExtension() {
    const int dot = FindLastChar(chars, length, '.');
    if (dot >= 0) {
        CutAt(dot);
    }
}

void zkStr::RemoveFileName() {
    const int separator = FindLastSeparator(chars, 1, length);
    CutAt(separator >= 0 ? separator : 0);
}

void zkStr::RemovePath() {
    const int separator = FindLastSeparator(chars, 0, length);
    if (separator >= 0) {
        *this = chars + separator + 1;
    }
}

void zkStr::GetFileExtension(zkStr& out) const {
    const int dot = FindLastChar(chars, length - 1, '.');
    if (dot < 0) {
        out.CutAt(0);
        return;
    }
    out.AssignRange(chars + dot + 1, length - dot - 1);
}

void zkStr::GetFileName(zkStr& out) const {
    const int separator = FindLastSeparator(chars, 0, length - 1);
    out.AssignRange(chars + separator + 1, length - separator - 1);
}

void zkStr::GetFilePath(zkStr& out) const {
    const int separator = FindLastSeparator(chars, 0, length);
    out.AssignRange(chars, separator + 1);
}

void zkStr::GetFileBase(zkStr& out) const {
    GetFileName(out);
    for (int i = 0; i < out.length; i++) {
        if (out.chars[i] == '.' || out.chars[i] == ',') {
            out.CutAt(i);
            return;
        }
    }
}

int zkStr::FileNameHash() const {
    uint32_t hash = 0;
    for (uint32_t i = 0; chars[i] != '\0' && chars[i] != '.'; i++) {
        const char c = (chars[i] == '\\') ? '/' : chars[i];
        hash += (FILE_NAME_HASH_BASE_WEIGHT + i) * static_cast<uint32_t>(CharToLower(c));
    }
    return static_cast<int>(hash & FILE_NAME_HASH_MASK);
}
