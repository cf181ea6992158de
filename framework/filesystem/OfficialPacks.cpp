/*
 * Keeps an in-memory table of the retail packs known by name and fills in the checksums expected
 * of some of them. The constructor copies the fixed rows with no checksum known.
 * LoadExpectedChecksums then reads a small text file whole and passes it to
 * ParseExpectedChecksums, which records each line's value through SetExpectedChecksum. Lookups and
 * recording share one search that ignores case. No row is added or removed after construction, so
 * a record pointer handed out stays good while the table lives and shows values recorded later.
 */
#include "framework/filesystem/OfficialPacks.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "framework/Common.h"
#include "framework/files/RegularFile.h"

namespace {

struct RowSpec {
    const char* name;
    // SetExpectedChecksum refuses a row without this flag, so "pak000.pk4" can never be given an
    // expected value.
    bool carriesChecksum;
    // When false, ComputePackPureStatus goes on to judge the pack by its contents and its name
    // prefix.
    bool pureAlways;
};

// In this order; the table is searched front to back.
constexpr RowSpec OFFICIAL_ROWS[] = {
    {"pak000.pk4", false, true},    {"pak001.pk4", false, true},    {"pak002.pk4", false, true},
    {"pak003.pk4", false, true},    {"pak004.pk4", false, true},    {"pak_data.pk4", true, true},
    {"pak_sound.pk4", true, true},  {"pak_en_v.pk4", true, true},   {"pak_en_t.pk4", true, true},
    {"pak005.pk4", false, true},    {"pak006.pk4", false, true},    {"pak020.pk4", false, true},
    {"pak040.pk4", false, true},    {"game00.pk4", false, false},   {"game01.pk4", false, false},
    {"game02.pk4", false, false},   {"game03.pk4", false, false},
};

// Longest checksum file read; the real one holds four short lines.
constexpr long MAX_CHECKSUM_FILE_SIZE = 65536;
constexpr int HEX_BASE = 16;
// Eight hexadecimal digits are exactly 32 bits, so the conversion cannot overflow. Leading zeros
// count too: nine digits are refused whatever their value.
constexpr size_t MAX_HEX_DIGITS = 8;

// The hexadecimal value of the whole word, with or without "0x"; false when
// the word is not such a number or does not fit 32 bits.
bool ParseHexChecksum(const std::string& word, uint32_t& value) {
    std::string digits = word;
    // A bare "0x" is not longer than 2, keeps its 'x' and so fails the digit test below.
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        digits = digits.substr(2);
    }
    // strtoul alone would accept a sign and stop quietly at the first wrong character, so the
    // whole word is checked first. On failure value is left as it was.
    if (digits.empty() || digits.size() > MAX_HEX_DIGITS ||
        digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
        return false;
    }
    value = static_cast<uint32_t>(std::strtoul(digits.c_str(), nullptr, HEX_BASE));
    return true;
}

}  // namespace

const char* const zkOfficialPackTable::CLASSIC_PACKS[NUM_CLASSIC_PACKS] = {
    "pak000.pk4", "pak001.pk4", "pak002.pk4", "pak003.pk4", "pak004.pk4",
};
// These are the same four names whose rows in OFFICIAL_ROWS carry a checksum; a name changed here
// must change there too.
const char* const zkOfficialPackTable::CONSOLIDATED_PACKS[NUM_CONSOLIDATED_PACKS] = {
    "pak_data.pk4", "pak_sound.pk4", "pak_en_v.pk4", "pak_en_t.pk4",
};
const char* const zkOfficialPackTable::PROBE_PACKS[NUM_PROBE_PACKS] = {
    "pak000.pk4", "pak001.pk4", "pak_data.pk4", "pak_sound.pk4", "pak_en_v.pk4", "pak_en_t.pk4",
};

zkOfficialPackTable::zkOfficialPackTable() {
    for (const RowSpec& spec : OFFICIAL_ROWS) {
        // The values go in by field order: false and 0 are checksumKnown and expectedChecksum.
        // Reordering the fields of the record means reordering them here.
        rows.Append(zkOfficialPackRecord{spec.name, spec.carriesChecksum, false, 0, spec.pureAlways});
    }
}

int zkOfficialPackTable::FindIndex(const char* fileName) const {
    for (int i = 0; i < rows.Num(); i++) {
        if (zkStr::CompareNoCase(rows[i].name, fileName) == 0) {
            return i;
        }
    }
    return -1;
}

const zkOfficialPackRecord* zkOfficialPackTable::FindOfficialPackRecord(const char* fileName) const {
    const int index = FindIndex(fileName);
    return index >= 0 ? &rows[index] : nullptr;
}

// A repeated name overwrites the earlier value. A checksum of 0 can be recorded as well, since
// checksumKnown tells it from "not given".
bool zkOfficialPackTable::SetExpectedChecksum(const char* fileName, uint32_t checksum) {
    const int index = FindIndex(fileName);
    if (index < 0 || !rows[index].carriesChecksum) {
        return false;
    }
    rows[index].checksumKnown = true;
    rows[index].expectedChecksum = checksum;
    return true;
}

void zkOfficialPackTable::ParseExpectedChecksums(const char* text, const char* sourceName) {
    const std::string all = text;
    size_t start = 0;
    int lineNumber = 0;
    while (start < all.size()) {
        size_t end = all.find('\n', start);
        end = end == std::string::npos ? all.size() : end;
        std::string line = all.substr(start, end - start);
        // Without a final newline end is all.size(), so start passes the size and the loop stops
        // after the last line.
        start = end + 1;
        lineNumber++;
        const size_t comment = line.find("//");
        if (comment != std::string::npos) {
            line.resize(comment);
        }
        char name[256] = {};
        char value[256] = {};
        // The width 255 leaves room for the terminator. A blank or comment line gives EOF, which
        // is negative, hence the test for <= 0. Words after the second are ignored.
        const int words = std::sscanf(line.c_str(), "%255s %255s", name, value);
        if (words <= 0) {
            continue;
        }
        uint32_t checksum = 0;
        // The order matters: ParseHexChecksum fills checksum, and SetExpectedChecksum runs only
        // when that has succeeded.
        if (words < 2 || !ParseHexChecksum(value, checksum) || !SetExpectedChecksum(name, checksum)) {
            common->Warning("%s line %d: expected a consolidated base pack name and its checksum", sourceName,
                            lineNumber);
        }
    }
}

bool zkOfficialPackTable::LoadExpectedChecksums(const char* osPath) {
    FILE* file = OpenRegularFile(osPath, "rb");
    if (file == nullptr) {
        return true;
    }
    const int64_t size = MeasureRegularFile(file);
    // A negative size stands for a failed measurement. An empty file passes, reads 0 of 0 bytes
    // and records nothing.
    bool ok = size >= 0 && size <= MAX_CHECKSUM_FILE_SIZE;
    std::string text;
    if (ok) {
        text.resize(static_cast<size_t>(size));
        ok = std::fread(text.data(), 1, text.size(), file) == text.size();
    }
    std::fclose(file);
    if (!ok) {
        common->Warning("%s cannot be read; the consolidated base packs are checked by name only", osPath);
        return false;
    }
    ParseExpectedChecksums(text.c_str(), osPath);
    return true;
}
