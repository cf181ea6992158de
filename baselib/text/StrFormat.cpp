// Bounded copy and printf-style formatting, including the rotating buffers
// that short-lived text is formatted into.
//
// The C library's vsnprintf reports the length the text would have had; the
// functions here turn that into the library's own rule (-1, or a warning,
// when the text does not fit) so no caller has to know either convention.

#include <cstdio>
#include <cstring>

#include "baselib/text/Str.h"

namespace {

constexpr int FORMAT_TEMP_BUFFER_COUNT = 8;
constexpr int FORMAT_TEMP_BUFFER_SIZE = 16384;
constexpr int FLOAT_ARRAY_BUFFER_COUNT = 4;
constexpr int FLOAT_ARRAY_BUFFER_SIZE = 16384;
constexpr int NUMBER_FORMAT_SIZE = 32;
constexpr int THOUSANDS_TEXT_SIZE = 32;
constexpr int THOUSANDS_FIELD_WIDTH = 11;
constexpr int UNIT_COUNT = 4;
constexpr int UNIT_SHIFT = 10;   // 1024 of one unit make the next

// Owned by this copy of the library: each deliverable rotates its own.
char formatTempBuffers[FORMAT_TEMP_BUFFER_COUNT][FORMAT_TEMP_BUFFER_SIZE];
int formatTempIndex = 0;
char floatArrayBuffers[FLOAT_ARRAY_BUFFER_COUNT][FLOAT_ARRAY_BUFFER_SIZE];
int floatArrayIndex = 0;

constexpr int thousandsGroups[] = {1000000000, 1000000, 1000};

constexpr const char* unitNames[2][UNIT_COUNT] = {
    {"B", "KB", "MB", "GB"},
    {"B/s", "KB/s", "MB/s", "GB/s"},
};

// Removes trailing '0' characters and then trailing '.' characters.
void TrimTrailingZeros(char* text) {
    int end = static_cast<int>(std::strlen(text));
    while (end > 0 && text[end - 1] == '0') {
        end--;
    }
    while (end > 0 && text[end - 1] == '.') {
        end--;
    }
    text[end] = '\0';
}

}  // namespace

void zkStr::Copynz(char* dest, const char* src, int destSize) {
    if (src == nullptr) {
        zkLib::Warning("zkStr::Copynz: NULL src");
        return;
    }
    if (destSize < 1) {
        zkLib::Warning("zkStr::Copynz: destsize < 1");
        return;
    }
    std::strncpy(dest, src, static_cast<size_t>(destSize - 1));
    dest[destSize - 1] = '\0';
}

void zkStr::Append(char* dest, int size, const char* src) {
    const int used = static_cast<int>(std::strlen(dest));
    if (used >= size) {
        zkLib::Error("zkStr::Append: already overflowed");
    }
    Copynz(dest + used, src, size - used);
}

int zkStr::snPrintfV(char* dest, int size, const char* fmt, va_list args) {
    if (size < 1) {
        return -1;
    }
    const int needed = std::vsnprintf(dest, static_cast<size_t>(size), fmt, args);
    dest[size - 1] = '\0';
    if (needed < 0 || needed >= size) {
        return -1;
    }
    return needed;
}

int zkStr::snPrintf(char* dest, int size, const char* fmt, ...) {
    char scratch[FORMAT_SCRATCH_SIZE];
    va_list args;
    va_start(args, fmt);
    const int length = std::vsnprintf(scratch, sizeof(scratch), fmt, args);
    va_end(args);
    if (length < 0 || length >= FORMAT_SCRATCH_SIZE) {
        zkLib::Error("zkStr::snPrintf: overflowed buffer");
    }
    int result = length;
    if (length >= size) {
        zkLib::Warning("zkStr::snPrintf: overflow of %i in %i\n", length, size);
        result = size;
    }
    if (size < 1) {
        Copynz(dest, scratch, size);  // reports the size and writes nothing
        return result;
    }
    // Only the text and its terminator: the bytes after it are nobody's
    // business, and clearing a large buffer would cost more than formatting.
    const int copied = length < size ? length : size - 1;
    std::memcpy(dest, scratch, static_cast<size_t>(copied));
    dest[copied] = '\0';
    return result;
}

int zkStr::FormatTo(zkStr& string, const char* fmt, ...) {
    // One byte short of the buffer, as the callers have always been given.
    constexpr int FORMAT_TO_LIMIT = FORMAT_SCRATCH_SIZE - 1;
    char buffer[FORMAT_SCRATCH_SIZE];
    va_list args;
    va_start(args, fmt);
    const int result = snPrintfV(buffer, FORMAT_TO_LIMIT, fmt, args);
    va_end(args);
    string = buffer;
    return result;
}

char* FormatTemp(const char* fmt, ...) {
    char* buffer = formatTempBuffers[formatTempIndex];
    formatTempIndex = (formatTempIndex + 1) % FORMAT_TEMP_BUFFER_COUNT;
    va_list args;
    va_start(args, fmt);
    zkStr::snPrintfV(buffer, FORMAT_TEMP_BUFFER_SIZE, fmt, args);
    va_end(args);
    return buffer;
}

const char* zkStr::FormatFloatArray(const float* values, int count, int precision) {
    char* buffer = floatArrayBuffers[floatArrayIndex];
    floatArrayIndex = (floatArrayIndex + 1) % FLOAT_ARRAY_BUFFER_COUNT;

    char firstFormat[NUMBER_FORMAT_SIZE];
    char nextFormat[NUMBER_FORMAT_SIZE];
    snPrintf(firstFormat, sizeof(firstFormat), "%%.%df", precision);
    snPrintf(nextFormat, sizeof(nextFormat), " %%.%df", precision);

    snPrintf(buffer, FLOAT_ARRAY_BUFFER_SIZE, firstFormat, values[0]);
    if (precision > 0) {
        TrimTrailingZeros(buffer);
    }
    for (int i = 1; i < count; i++) {
        const int used = static_cast<int>(std::strlen(buffer));
        snPrintf(buffer + used, FLOAT_ARRAY_BUFFER_SIZE - used, nextFormat, values[i]);
        if (precision > 0) {
            TrimTrailingZeros(buffer);
        }
    }
    return buffer;
}

zkStr zkStr::FormatThousands(int value) {
    constexpr int GROUP_COUNT = sizeof(thousandsGroups) / sizeof(thousandsGroups[0]);
    int counts[GROUP_COUNT] = {};
    for (bool taken = true; taken;) {
        taken = false;
        for (int g = 0; g < GROUP_COUNT && !taken; g++) {
            if (thousandsGroups[g] <= value) {
                counts[g]++;
                value -= thousandsGroups[g];
                taken = true;
            }
        }
    }

    char text[THOUSANDS_TEXT_SIZE] = "";
    bool written = false;
    for (int g = 0; g < GROUP_COUNT; g++) {
        if (!written && counts[g] == 0) {
            continue;
        }
        const int used = static_cast<int>(std::strlen(text));
        std::snprintf(text + used, sizeof(text) - used, written ? "%3.3i," : "%i,", counts[g]);
        written = true;
    }
    const int used = static_cast<int>(std::strlen(text));
    std::snprintf(text + used, sizeof(text) - used, written ? "%3.3i" : "%i", value);

    zkStr result(text);
    while (result.Length() < THOUSANDS_FIELD_WIDTH) {
        result.Insert(' ', 0);
    }
    return result;
}

int zkStr::FormatWithUnit(const char* format, float value, int measure) {
    int unit = 1;
    while (unit < UNIT_COUNT && value > static_cast<float>(1u << (UNIT_SHIFT * unit))) {
        unit++;
    }
    unit--;
    value /= static_cast<float>(1u << (UNIT_SHIFT * unit));
    FormatTo(*this, format, static_cast<double>(value));
    *this += " ";
    *this += unitNames[measure][unit];
    return unit;
}
