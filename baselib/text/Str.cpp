// Storage, assignment, concatenation, parts of a string, trimming and
// replacing.

#include "baselib/text/Str.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "baselib/math/Math.h"

namespace {

int TextLength(const char* text) {
    return static_cast<int>(std::strlen(text));
}

// The largest block a string can describe: its capacity is an int and a
// multiple of the granularity.
constexpr long long LARGEST_BLOCK = INT_MAX / zkStr::HEAP_GRANULARITY * zkStr::HEAP_GRANULARITY;

// A text that would not fit the largest block is a request no heap grants.
int CheckedBlockSize(long long amount) {
    if (amount > LARGEST_BLOCK) {
        zkLib::FatalError("Out of memory");
    }
    return static_cast<int>(amount);
}

int RoundUpToGranularity(int amount) {
    const long long g = zkStr::HEAP_GRANULARITY;
    return CheckedBlockSize((amount + g - 1) / g * g);
}

}  // namespace

// --- construction and storage ---

zkStr::zkStr() : length(0), chars(inlineBuffer), capacity(INLINE_BUFFER_SIZE) {
    inlineBuffer[0] = '\0';
}

zkStr::zkStr(const char* text) : zkStr() {
    *this = text;
}

zkStr::zkStr(const zkStr& other) : zkStr() {
    AssignRange(other.chars, other.length);
}

zkStr::zkStr(zkStr&& other) noexcept : zkStr() {
    TakeStorage(other);
}

zkStr::~zkStr() {
    ReleaseBuffer();
}

void zkStr::TakeStorage(zkStr& other) {
    if (other.IsInline()) {
        std::memcpy(inlineBuffer, other.inlineBuffer, static_cast<size_t>(other.length + 1));
        length = other.length;
    } else {
        chars = other.chars;
        capacity = other.capacity;
        length = other.length;
        other.chars = other.inlineBuffer;
        other.capacity = INLINE_BUFFER_SIZE;
    }
    other.length = 0;
    other.inlineBuffer[0] = '\0';
}

void zkStr::GrowBuffer(int amount, bool keepOld) {
    // The text must always fit, whatever the caller asks for.
    if (amount < length + 1) {
        amount = length + 1;
    }
    const int newCapacity = RoundUpToGranularity(amount);
    char* block;
    if (keepOld) {
        block = new char[newCapacity];
        std::memcpy(block, chars, static_cast<size_t>(length));
        block[length] = '\0';
    } else {
        block = new char[newCapacity]();
    }
    if (!IsInline()) {
        delete[] chars;
    }
    chars = block;
    capacity = newCapacity;
}

void zkStr::ReleaseBuffer() {
    if (IsInline()) {
        return;
    }
    delete[] chars;
    length = 0;
    chars = inlineBuffer;
    capacity = INLINE_BUFFER_SIZE;
    inlineBuffer[0] = '\0';
}

void zkStr::EnsureCapacity(int amount, bool keepOld) {
    if (capacity >= amount) {
        return;
    }
    // A text that must survive is being added to; one that is about to be
    // overwritten gets exactly what the new text needs.
    if (keepOld) {
        GrowForAppend(amount);
    } else {
        GrowBuffer(amount, false);
    }
}

void zkStr::GrowForAppend(int amount) {
    // Short texts, by far the most common, keep the tight 32-byte steps; a
    // few extra copies of at most APPEND_EXACT_LIMIT bytes cost nothing.
    // Near the int limit the half-again step would overflow; then the exact
    // amount is all that can be given.
    int geometric = amount;
    if (capacity >= APPEND_EXACT_LIMIT && capacity <= INT_MAX / 3 * 2) {
        geometric = capacity + capacity / 2;
    }
    GrowBuffer(amount > geometric ? amount : geometric, true);
}

void zkStr::CutAt(int position) {
    length = position;
    chars[position] = '\0';
}

int zkStr::OffsetInText(const char* p) const {
    const uintptr_t address = reinterpret_cast<uintptr_t>(p);
    const uintptr_t first = reinterpret_cast<uintptr_t>(chars);
    if (address < first || address > first + static_cast<uintptr_t>(length)) {
        return -1;
    }
    return static_cast<int>(address - first);
}

void zkStr::AssignRange(const char* text, int count) {
    // A range inside our own storage never needs a larger block, so the
    // overlapping move below is safe.
    EnsureCapacity(count + 1, false);
    std::memmove(chars, text, static_cast<size_t>(count));
    CutAt(count);
}

void zkStr::AppendGrowing(const char* text, int count) {
    // Growing frees the old block, so a source inside our own text is found
    // again in the new one.
    const int ownOffset = OffsetInText(text);
    GrowForAppend(length + count + 1);
    if (ownOffset >= 0) {
        text = chars + ownOffset;
    }
    std::memcpy(chars + length, text, static_cast<size_t>(count));
    CutAt(length + count);
}

// --- assignment and concatenation ---

zkStr& zkStr::operator=(const char* text) {
    if (text == nullptr) {
        CutAt(0);
        return *this;
    }
    if (text == chars) {
        return *this;
    }
    const int offset = OffsetInText(text);
    if (offset > 0) {
        std::memmove(chars, text, static_cast<size_t>(length - offset + 1));
        length -= offset;
        return *this;
    }
    AssignRange(text, TextLength(text));
    return *this;
}

zkStr& zkStr::operator=(const zkStr& other) {
    return *this = other.chars;
}

zkStr& zkStr::operator=(zkStr&& other) noexcept {
    if (&other != this) {
        ReleaseBuffer();
        TakeStorage(other);
    }
    return *this;
}

zkStr operator+(const zkStr& a, const zkStr& b) {
    zkStr result(a);
    result += b;
    return result;
}

zkStr operator+(const zkStr& a, const char* b) {
    zkStr result(a);
    result += b;
    return result;
}

zkStr operator+(const char* a, const zkStr& b) {
    zkStr result(a);
    result += b;
    return result;
}

bool operator==(const zkStr& a, const zkStr& b) {
    return zkStr::Compare(a.chars, b.chars) == 0;
}

bool operator==(const zkStr& a, const char* b) {
    return zkStr::Compare(a.chars, b) == 0;
}

bool operator==(const char* a, const zkStr& b) {
    return zkStr::Compare(a, b.chars) == 0;
}

void zkStr::Insert(char ch, int position) {
    EnsureCapacity(length + 2, true);
    std::memmove(chars + position + 1, chars + position, static_cast<size_t>(length - position + 1));
    chars[position] = ch;
    length++;
}

zkStr& zkStr::ToLower() {
    for (int i = 0; i < length; i++) {
        chars[i] = static_cast<char>(CharToLower(chars[i]));
    }
    return *this;
}

// --- parts of a string ---

zkStr zkStr::Substring(int start, int count) const {
    zkStr result;
    Substring(start, count, result);
    return result;
}

const char* zkStr::Substring(int start, int count, zkStr& out) const {
    if (length == 0 || count < 1 || start >= length) {
        out.CutAt(0);
        return nullptr;
    }
    if (count > length - start) {
        count = length - start;
    }
    out.AssignRange(chars + start, count);
    return out.chars;
}

zkStr zkStr::Left(int n) const {
    return Substring(0, n);
}

zkStr zkStr::Right(int n) const {
    if (n >= length) {
        return *this;
    }
    return Substring(length - n, n);
}

// --- trimming and replacing ---

void zkStr::TrimLeadingChar(char ch) {
    int skip = 0;
    while (skip < length && chars[skip] == ch) {
        skip++;
    }
    if (skip > 0) {
        *this = chars + skip;
    }
}

void zkStr::TrimLeadingText(const char* text) {
    const int n = TextLength(text);
    if (n == 0) {
        return;
    }
    int skip = 0;
    while (length - skip >= n && std::memcmp(chars + skip, text, static_cast<size_t>(n)) == 0) {
        skip += n;
    }
    if (skip > 0) {
        *this = chars + skip;
    }
}

void zkStr::TrimTrailingChar(char ch) {
    int end = length;
    while (end > 0 && chars[end - 1] == ch) {
        end--;
    }
    CutAt(end);
}

void zkStr::TrimTrailingText(const char* text) {
    const int n = TextLength(text);
    if (n == 0) {
        return;
    }
    int end = length;
    while (end >= n && std::memcmp(chars + end - n, text, static_cast<size_t>(n)) == 0) {
        end -= n;
    }
    CutAt(end);
}

void zkStr::TrimTrailingWhitespace() {
    constexpr unsigned char LAST_WHITESPACE = 0x20;
    int end = length;
    while (end > 0 && static_cast<unsigned char>(chars[end - 1]) <= LAST_WHITESPACE) {
        end--;
    }
    CutAt(end);
}

void zkStr::RemoveQuotes() {
    if (length == 0 || chars[0] != '"') {
        return;
    }
    int end = length;
    if (end > 1 && chars[end - 1] == '"') {
        end--;
    }
    AssignRange(chars + 1, end - 1);
}

int zkStr::ReplaceAll(const char* oldText, const char* newText) {
    const int oldLength = TextLength(oldText);
    if (oldLength == 0) {
        return 0;
    }
    // The rebuild overwrites our text, so arguments taken from it are read
    // from the copy instead.
    const zkStr source(*this);
    const int oldOffset = OffsetInText(oldText);
    const int newOffset = OffsetInText(newText);
    if (oldOffset >= 0) {
        oldText = source.chars + oldOffset;
    }
    if (newOffset >= 0) {
        newText = source.chars + newOffset;
    }
    int count = 0;
    for (int i = 0; i < source.length;) {
        if (std::strncmp(source.chars + i, oldText, static_cast<size_t>(oldLength)) == 0) {
            count++;
            i += oldLength;
        } else {
            i++;
        }
    }
    if (count == 0) {
        return 0;
    }
    const int newLength = TextLength(newText);
    // Many occurrences of a short text replaced by a long one can describe a
    // result beyond any int; it must not wrap into a small block.
    const long long growth = static_cast<long long>(count) * (newLength - oldLength);
    const long long needed = static_cast<long long>(length) + growth + 2;
    EnsureCapacity(CheckedBlockSize(needed), false);
    int out = 0;
    for (int i = 0; i < source.length;) {
        if (std::strncmp(source.chars + i, oldText, static_cast<size_t>(oldLength)) == 0) {
            std::memcpy(chars + out, newText, static_cast<size_t>(newLength));
            out += newLength;
            i += oldLength;
        } else {
            chars[out++] = source.chars[i++];
        }
    }
    CutAt(out);
    return count;
}

int zkStr::ToInt(const char* text) {
    return ClampToInt(std::strtoll(text, nullptr, 10));
}

bool zkStr::IsNumeric(const char* text) {
    if (*text == '-') {
        text++;
    }
    bool seenPoint = false;
    for (; *text != '\0'; text++) {
        if (*text == '.' && !seenPoint) {
            seenPoint = true;
        } else if (*text < '0' || *text > '9') {
            return false;
        }
    }
    return true;
}
