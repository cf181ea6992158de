#ifndef FRAMEWORK_FILESYSTEM_OFFICIALPACKS_H
#define FRAMEWORK_FILESYSTEM_OFFICIALPACKS_H

// The table of the retail packs the engine knows by name: which ones a pure
// server always lists, and which checksums the consolidated retail packs
// must have. The names are fixed; the four expected checksums depend on the
// retail data, which this program cannot know when it is built, so they are
// given at run time: start-up reads them from "officialpaks.txt" beside the
// program, and tests set them directly. A row whose value was never given
// is checked for presence only (rejected: refusing every consolidated
// install until the file exists would lock out every user of that layout).

#include <cstdint>

#include "baselib/containers/List.h"
#include "baselib/text/Str.h"

struct zkOfficialPackRecord {
    const char* name;          // pack file name, compared without regard to case
    bool carriesChecksum;      // the row is one whose checksum the check compares
    bool checksumKnown;        // an expected value was given for it
    uint32_t expectedChecksum; // valid when checksumKnown
    bool pureAlways;           // a pure server always lists the pack
};

class zkOfficialPackTable {
public:
    static constexpr int NUM_CLASSIC_PACKS = 5;
    static constexpr int NUM_CONSOLIDATED_PACKS = 4;
    static constexpr int NUM_PROBE_PACKS = 6;
    // The file of expected checksums, beside the program.
    static constexpr const char* CHECKSUM_FILE_NAME = "officialpaks.txt";

    // The two retail layouts of the "base" folder.
    static const char* const CLASSIC_PACKS[NUM_CLASSIC_PACKS];
    static const char* const CONSOLIDATED_PACKS[NUM_CONSOLIDATED_PACKS];
    // A folder whose "base" holds one of these holds the game's data.
    static const char* const PROBE_PACKS[NUM_PROBE_PACKS];

    // The 17 rows, no checksum known yet.
    zkOfficialPackTable();

    // The row of that pack file name, or null.
    const zkOfficialPackRecord* FindOfficialPackRecord(const char* fileName) const;
    // Records the expected checksum of a row that carries one; false (and
    // nothing changes) for any other name.
    bool SetExpectedChecksum(const char* fileName, uint32_t checksum);
    // Reads "name checksum" lines (the checksum in hexadecimal, with or
    // without "0x"; "//" starts a comment). A missing file changes nothing
    // and is no error; a line that names no checksum-carrying row or holds
    // no number is reported as a warning and skipped. False when the file
    // exists but cannot be read.
    bool LoadExpectedChecksums(const char* osPath);
    // Reads the lines of LoadExpectedChecksums from a text.
    void ParseExpectedChecksums(const char* text, const char* sourceName);

    int Num() const { return rows.Num(); }
    const zkOfficialPackRecord& operator[](int index) const { return rows[index]; }

private:
    int FindIndex(const char* fileName) const;

    zkList<zkOfficialPackRecord> rows;
};

#endif
