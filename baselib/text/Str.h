#ifndef BASELIB_TEXT_STR_H
#define BASELIB_TEXT_STR_H

// zkStr: the system's text string. A length-counted, always terminated byte
// string; texts of up to 19 characters live in the object itself, longer
// ones in a heap block whose size is a multiple of 32 bytes and never
// shrinks. Appending to a text of 256 bytes or more grows the block by half
// again (at least to what the text needs) rather than to the exact size, so
// building a long text piece by piece copies it a bounded number of times
// instead of once per piece.
//
// The object crosses the boundary between the engine and the game module by
// pointer and reference, so its fields and their order are binding (see the
// static_asserts below the class). Heap blocks come straight from the
// general-purpose heap (new[]/delete[]), not from the Mem_ functions, so a
// string works before the library is started and either deliverable can
// free a block that the other one grew.
//
// Characters are bytes taken as unsigned values 0-255. Letter case for
// hashing and name rules comes from the two case tables; comparisons, text
// search and wildcard matching fold the ASCII letters only.

#include <array>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "baselib/core/Lib.h"

class zkStr {
public:
    static constexpr int INLINE_BUFFER_SIZE = 20;
    static constexpr int HEAP_GRANULARITY = 32;
    // Appends grow a block below this many bytes to the exact size needed
    // (rounded up to 32), and a larger one by at least half its size.
    static constexpr int APPEND_EXACT_LIMIT = 256;
    static constexpr int CASE_TABLE_SIZE = 256;

    // Entry c is the upper-case (lower-case) form of byte c, or 0 when c is
    // not a letter; both tables are non-zero for the same bytes.
    using CaseTable = std::array<uint8_t, CASE_TABLE_SIZE>;
    static const CaseTable upperCaseTable;
    static const CaseTable lowerCaseTable;

    zkStr();
    zkStr(const char* text);
    zkStr(const zkStr& other);
    // Takes other's heap block instead of copying it (a short text is
    // copied); other is left empty. Lists of strings grow by moving their
    // elements, so a long list of long texts is not copied text by text.
    zkStr(zkStr&& other) noexcept;
    ~zkStr();

    // --- storage ---

    // Replaces the storage by a heap block of amount rounded up to a multiple
    // of 32 (never smaller than the text needs). With keepOld the text is
    // copied over; without it the new block is cleared, so the string stays
    // terminated until the caller overwrites it. Length is not changed.
    void GrowBuffer(int amount, bool keepOld);
    // Gives a heap block back and returns to the empty inline state; does
    // nothing while the string lives in its inline buffer.
    void ReleaseBuffer();

    int Length() const { return length; }
    // Bytes available at c_str(): 20 inline, a multiple of 32 on the heap.
    int Capacity() const { return capacity; }
    const char* c_str() const { return chars; }
    operator const char*() const { return chars; }
    char operator[](int index) const { return chars[index]; }
    char& operator[](int index) { return chars[index]; }

    // --- assignment and concatenation ---

    // A null text empties the string; the string's own text or a pointer
    // into it is handled in place.
    zkStr& operator=(const char* text);
    zkStr& operator=(const zkStr& other);
    // Releases this string's heap block and takes other's as the move
    // constructor does.
    zkStr& operator=(zkStr&& other) noexcept;

    // Appending the string's own text (or a part of it) is allowed.
    zkStr& operator+=(const char* text);
    zkStr& operator+=(const zkStr& other);
    zkStr& operator+=(char ch);

    friend zkStr operator+(const zkStr& a, const zkStr& b);
    friend zkStr operator+(const zkStr& a, const char* b);
    friend zkStr operator+(const char* a, const zkStr& b);

    // Exact comparison of the texts. Declared so that comparing a string with
    // a text never falls back to comparing pointers through the conversion.
    friend bool operator==(const zkStr& a, const zkStr& b);
    friend bool operator==(const zkStr& a, const char* b);
    friend bool operator==(const char* a, const zkStr& b);
    friend bool operator!=(const zkStr& a, const zkStr& b) { return !(a == b); }
    friend bool operator!=(const zkStr& a, const char* b) { return !(a == b); }
    friend bool operator!=(const char* a, const zkStr& b) { return !(a == b); }

    // 0 <= position <= Length().
    void Insert(char ch, int position);

    // --- case tables ---

    static bool CharIsLetter(int ch);
    // Upper case by the table: 0xBF and 0xDF count, 0xAF and 0xFF do not.
    static bool CharIsUpper(int ch);
    // The lower-case table's entry, or the byte itself (0-255).
    static int CharToLower(int ch);
    // Converts every character with CharToLower.
    zkStr& ToLower();

    // --- comparison: -1, 0 or 1 ---

    // Byte-wise on unsigned values; a text that ends first is smaller.
    static int Compare(const char* a, const char* b);
    // At most n bytes; 0 when n <= 0.
    static int CompareN(const char* a, const char* b, int n);
    // 'A'-'Z' compare as 'a'-'z'; every other byte by value.
    static int CompareNoCase(const char* a, const char* b);
    static int CompareNoCaseN(const char* a, const char* b, int n);
    // As CompareNoCase, skipping colour escapes ('^' and any byte but NUL
    // and space) in both texts.
    static int CompareNoCaseNoColor(const char* a, const char* b);
    // Case-insensitive, '\' equal to '/', and at the first difference the
    // side that still has a separator ahead sorts first, so the contents of
    // a folder come before the plain names next to it.
    static int ComparePath(const char* a, const char* b);
    static int ComparePathN(const char* a, const char* b, int n);

    // --- hashes: sum of (119 + i) * byte i, wrapping ---

    static int Hash(const char* text);
    // The same over CharToLower of each byte.
    static int HashNoCase(const char* text);

    // --- searching ---

    // First position in [start, end] holding ch, or -1; end -1 is the last character.
    static int FindChar(const char* text, char ch, int start, int end = -1);
    // First position p >= start where sub matches with p <= end - strlen(sub),
    // or -1; end -1 is the text's length.
    static int FindText(const char* text, const char* sub, bool caseSensitive, int start, int end = -1);
    // Matches name against a filter of '*', '?', '[set]', "[[" (a literal
    // '[') and plain characters. The filter only has to match a prefix of the
    // name; '*' jumps to the first occurrence of the text that follows it.
    static bool MatchWildcard(const char* filter, const char* name, bool caseSensitive);
    // False for a null text.
    static bool ContainsUpper(const char* text);
    // One optional leading '-', then digits with at most one '.'.
    static bool IsNumeric(const char* text);
    // The text's integer value as the C library's atoi reads it, with a number
    // beyond the int range held at its end instead of left undefined.
    static int ToInt(const char* text);

    // --- parts of a string ---

    // start must not be negative; count is clipped to the text.
    zkStr Substring(int start, int count) const;
    // Fills out and returns its text, or empties it and returns null when
    // the result is empty.
    const char* Substring(int start, int count, zkStr& out) const;
    zkStr Left(int n) const;
    zkStr Right(int n) const;

    // --- trimming and replacing, in place ---

    void TrimLeadingChar(char ch);
    void TrimLeadingText(const char* text);
    void TrimTrailingChar(char ch);
    void TrimTrailingText(const char* text);
    // Removes trailing bytes of value 0x20 or less.
    void TrimTrailingWhitespace();
    // Removes a leading double quote and, with it, a trailing one.
    void RemoveQuotes();
    // Replaces every non-overlapping occurrence, scanning from the start;
    // returns their number. An empty oldText changes nothing.
    int ReplaceAll(const char* oldText, const char* newText);

    // --- paths ('\' is accepted wherever a separator is looked for) ---

    // Adds a '/' unless the string is empty or ends with one, skips one
    // leading '/' of text and writes every '\' of text as '/'.
    void AppendPath(const char* text);
    // Unless the string starts with '/' or '\', puts text in front of it
    // (a null text changes nothing).
    zkStr& PrependUnlessRooted(const char* text);
    zkStr& ToForwardSlashes();
    // Appends the extension only when the string has no '.' at all.
    void AddDefaultExtension(const char* ext);
    // Cuts at the last '.', wherever it stands, then appends the extension.
    void ReplaceExtension(const char* ext);
    void RemoveExtension();
    // Cuts at the last separator at position 1 or later; empty when none.
    void RemoveFileName();
    // Keeps the text after the last separator.
    void RemovePath();
    void GetFileExtension(zkStr& out) const;
    void GetFileName(zkStr& out) const;
    // Up to and including the last separator.
    void GetFilePath(zkStr& out) const;
    // The file name cut before its first '.' or ','.
    void GetFileBase(zkStr& out) const;
    // 0-1023: the case-folded hash of the text before the first '.', with
    // '\' counted as '/'.
    int FileNameHash() const;

    // --- colour escapes: '^' followed by a code character ---

    static constexpr char COLOR_ESCAPE = '^';
    static constexpr int COLOR_TABLE_SIZE = 16;
    // A code character's low bits pick its colour table entry.
    static constexpr int COLOR_INDEX_MASK = COLOR_TABLE_SIZE - 1;
    // A colour escape starts the text: '^' followed by anything but the
    // terminator or a space.
    static constexpr bool IsColorEscape(const char* text) {
        return text[0] == COLOR_ESCAPE && text[1] != '\0' && text[1] != ' ';
    }
    // The RGBA entry code & 15 of the colour table (four floats).
    static const float* ColorForCode(int code);
    // In place: removes each '^' with the character after it, unless that is
    // the terminator or a space.
    static char* StripColorCodes(char* text);
    // Characters that are not part of an escape; 0 for a null text.
    static int VisibleLength(const char* text);

    // --- bounded copy and formatting ---

    static constexpr int FORMAT_SCRATCH_SIZE = 32000;

    // Copies at most destSize - 1 characters, zero-fills the rest and
    // terminates; warns and writes nothing for a null src or destSize < 1.
    static void Copynz(char* dest, const char* src, int destSize);
    // Appends src to the text in a buffer of size bytes; an error when the
    // text already fills the buffer.
    static void Append(char* dest, int size, const char* src);
    // Cuts to size - 1 characters; returns the length, or -1 when the text
    // did not fit, formatting failed or size < 1 (then nothing is written).
    static int snPrintfV(char* dest, int size, const char* fmt, va_list args);
    // Writes the (possibly cut) text and its terminator, nothing after them.
    // Warns when the text is cut and then returns size; an error when the
    // text does not fit 32000 bytes.
    static int snPrintf(char* dest, int size, const char* fmt, ...) ZK_PRINTF_FORMAT(3, 4);
    // Formats into a 32000-byte buffer (at most 31998 characters) and
    // assigns it; the string may be one of the arguments.
    static int FormatTo(zkStr& string, const char* fmt, ...) ZK_PRINTF_FORMAT(2, 3);
    // The numbers with the given precision, separated by blanks, with
    // trailing zeros and points trimmed when precision > 0. The result lives
    // in one of 4 rotating buffers.
    static const char* FormatFloatArray(const float* values, int count, int precision);
    // Groups of three digits separated by ',' and padded to 11 characters.
    static zkStr FormatThousands(int value);
    // Replaces the text by value scaled to B/KB/MB/GB (measure 0) or their
    // per-second forms (measure 1) and returns the unit's index 0-3.
    int FormatWithUnit(const char* format, float value, int measure);

protected:
    // Makes room for amount bytes: exactly (see GrowBuffer) when the text is
    // about to be overwritten, as GrowForAppend when it is kept.
    void EnsureCapacity(int amount, bool keepOld);
    // Cuts the text at position (0 <= position <= length).
    void CutAt(int position);
    // Replaces the text by count bytes at text, which may lie in the string's
    // own storage.
    void AssignRange(const char* text, int count);
    void AppendRange(const char* text, int count);
    // The slow path of AppendRange: the text does not fit the storage.
    void AppendGrowing(const char* text, int count);
    // Room for amount bytes keeping the text, growing by at least half the
    // present capacity so that repeated appends cost amortised linear time.
    void GrowForAppend(int amount);
    // Offset of p inside the string's own text (terminator included), or -1.
    int OffsetInText(const char* p) const;
    bool IsInline() const { return chars == inlineBuffer; }
    // The move: other's heap block (or a copy of its inline text) becomes
    // this string's storage, which must hold no heap block; other is left empty.
    void TakeStorage(zkStr& other);

    int length;                              // 0: characters before the terminator
    char* chars;                             // 8: inlineBuffer or a heap block
    int capacity;                            // 16: bytes available at chars
    char inlineBuffer[INLINE_BUFFER_SIZE];   // 20: storage for short texts

    friend struct zkStrLayout;
};

// The layout both deliverables depend on.
struct zkStrLayout {
    static_assert(offsetof(zkStr, length) == 0);
    static_assert(offsetof(zkStr, chars) == 8);
    static_assert(offsetof(zkStr, capacity) == 16);
    static_assert(offsetof(zkStr, inlineBuffer) == 20);
    static_assert(sizeof(zkStr) == 40);
};

// Appends are inline so that the common case, a text that fits the present
// storage, costs no call.
inline void zkStr::AppendRange(const char* text, int count) {
    if (length + count + 1 > capacity) {
        AppendGrowing(text, count);
        return;
    }
    // memmove: the source may be a stale part of our own block.
    std::memmove(chars + length, text, static_cast<size_t>(count));
    length += count;
    chars[length] = '\0';
}

inline zkStr& zkStr::operator+=(const char* text) {
    AppendRange(text, static_cast<int>(std::strlen(text)));
    return *this;
}

inline zkStr& zkStr::operator+=(const zkStr& other) {
    AppendRange(other.chars, other.length);
    return *this;
}

inline zkStr& zkStr::operator+=(char ch) {
    if (length + 2 > capacity) {
        GrowForAppend(length + 2);
    }
    chars[length] = ch;
    length++;
    chars[length] = '\0';
    return *this;
}

// Formats into the next of 8 rotating 16384-byte buffers and returns it; the
// eighth following call reuses the buffer. A longer text is cut to 16383
// characters.
char* FormatTemp(const char* fmt, ...) ZK_PRINTF_FORMAT(1, 2);

#endif
