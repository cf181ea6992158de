// The character case tables and the predicates built on them.
//
// The tables cover ASCII and the letters of the Windows-1252/Latin-1 upper
// half. An entry of 0 marks a byte that is not a letter. Two quirks are
// deliberate and relied upon by hashed names: the pair 0xAF/0xBF maps the
// other way round (0xBF is the upper-case form), and 0xFF folds to 0xDF in
// both tables.

#include "baselib/text/Str.h"

namespace {

using CaseTable = zkStr::CaseTable;

constexpr int CASE_DISTANCE_ASCII = 0x20;     // 'A' to 'a', 0xC0 to 0xE0
constexpr int CASE_DISTANCE_CONTROL = 0x10;   // 0x8A to 0x9A

constexpr void MapToSelf(CaseTable& table, int first, int last) {
    for (int c = first; c <= last; c++) {
        table[c] = static_cast<uint8_t>(c);
    }
}

constexpr void MapShifted(CaseTable& table, int first, int last, int shift) {
    for (int c = first; c <= last; c++) {
        table[c] = static_cast<uint8_t>(c + shift);
    }
}

constexpr CaseTable BuildUpperCaseTable() {
    CaseTable table{};
    MapToSelf(table, 'A', 'Z');
    MapShifted(table, 'a', 'z', -CASE_DISTANCE_ASCII);
    MapToSelf(table, 0x8A, 0x8A);
    MapToSelf(table, 0x8C, 0x8F);
    MapShifted(table, 0x9A, 0x9A, -CASE_DISTANCE_CONTROL);
    MapShifted(table, 0x9C, 0x9F, -CASE_DISTANCE_CONTROL);
    MapToSelf(table, 0xA3, 0xA3);
    MapToSelf(table, 0xA5, 0xA5);
    table[0xB3] = 0xA3;
    table[0xB9] = 0xA5;
    table[0xAF] = 0xBF;
    table[0xBF] = 0xBF;
    MapToSelf(table, 0xC0, 0xD6);
    MapToSelf(table, 0xD8, 0xDE);
    table[0xDF] = 0xDF;
    MapShifted(table, 0xE0, 0xF6, -CASE_DISTANCE_ASCII);
    MapShifted(table, 0xF8, 0xFE, -CASE_DISTANCE_ASCII);
    table[0xFF] = 0xDF;
    return table;
}

constexpr CaseTable BuildLowerCaseTable() {
    CaseTable table{};
    MapShifted(table, 'A', 'Z', CASE_DISTANCE_ASCII);
    MapToSelf(table, 'a', 'z');
    MapShifted(table, 0x8A, 0x8A, CASE_DISTANCE_CONTROL);
    MapShifted(table, 0x8C, 0x8F, CASE_DISTANCE_CONTROL);
    MapToSelf(table, 0x9A, 0x9A);
    MapToSelf(table, 0x9C, 0x9F);
    table[0xA3] = 0xB3;
    table[0xA5] = 0xB9;
    MapToSelf(table, 0xB3, 0xB3);
    MapToSelf(table, 0xB9, 0xB9);
    table[0xAF] = 0xAF;
    table[0xBF] = 0xAF;
    MapShifted(table, 0xC0, 0xD6, CASE_DISTANCE_ASCII);
    MapShifted(table, 0xD8, 0xDE, CASE_DISTANCE_ASCII);
    table[0xDF] = 0xDF;
    MapToSelf(table, 0xE0, 0xF6);
    MapToSelf(table, 0xF8, 0xFE);
    table[0xFF] = 0xDF;
    return table;
}

constexpr bool SameLetters(const CaseTable& a, const CaseTable& b) {
    for (int c = 0; c < zkStr::CASE_TABLE_SIZE; c++) {
        if ((a[c] == 0) != (b[c] == 0)) {
            return false;
        }
    }
    return true;
}
static_assert(SameLetters(BuildUpperCaseTable(), BuildLowerCaseTable()),
              "both tables must mark the same bytes as letters");

constexpr uint8_t Byte(int ch) {
    return static_cast<uint8_t>(ch);
}

}  // namespace

// Built at compile time, so the tables are ready before any constructor runs.
constinit const CaseTable zkStr::upperCaseTable = BuildUpperCaseTable();
constinit const CaseTable zkStr::lowerCaseTable = BuildLowerCaseTable();

bool zkStr::CharIsLetter(int ch) {
    return upperCaseTable[Byte(ch)] != 0;
}

bool zkStr::CharIsUpper(int ch) {
    const uint8_t c = Byte(ch);
    return upperCaseTable[c] != 0 && upperCaseTable[c] == c;
}

int zkStr::CharToLower(int ch) {
    const uint8_t c = Byte(ch);
    return lowerCaseTable[c] != 0 ? lowerCaseTable[c] : c;
}
