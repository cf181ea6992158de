/*
 * Turns string identifiers into display texts, gives new texts an identifier, and reads and writes
 * the table as a file. Entries go in through AddEntry, which appends to the list and hashes the
 * position under the identifier's number; FindEntry walks that chain for GetString. A found text
 * passes through FilteredText, which returns either the entry's own text or a rewritten copy in
 * one of the rotating buffers. The hash stores list positions, so entries must not be removed or
 * reordered without rebuilding it.
 */
#include "baselib/text/LangDict.h"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "baselib/core/Lib.h"
#include "baselib/parse/Lexer.h"
#include "framework/CVarSystem.h"
#include "framework/Common.h"
#include "baselib/file/File.h"
#include "framework/FileSystem.h"

namespace {

constexpr const char* PROFANITY_OPEN = "<PROFANITY>";
constexpr const char* PROFANITY_CLOSE = "</PROFANITY>";
// Both lengths leave out the terminator and must match the markers above, because Filter steps
// over the markers by these counts.
constexpr int PROFANITY_OPEN_LENGTH = 11;
constexpr int PROFANITY_CLOSE_LENGTH = 12;

// The entry whose text replaces marked passages, and the text used without it.
constexpr const char* PROFANITY_REPLACEMENT_ID = "#str_41028";
constexpr const char* DEFAULT_PROFANITY_REPLACEMENT = "!@#$";

// Identifiers whose five digits have no entry are tried again with a '1'
// in front of the digits.
constexpr int SHORT_ID_LENGTH = 10;
// Five characters of prefix, the added '1', five digits and the terminator.
constexpr int LONG_ID_BUFFER_SIZE = 12;

constexpr const char* GUI_PREFIX = "gui::";
constexpr int GUI_PREFIX_LENGTH = 5;

constexpr int LOAD_LEXER_FLAGS = LexFlag_ErrorsAsWarnings | LexFlag_NoStringConcat |
                                 LexFlag_AllowMultiCharLiterals | LexFlag_AllowBackslashStringConcat;

void AppendRange(zkStr& out, const char* from, const char* to) {
    for (const char* p = from; p < to; p++) {
        out += *p;
    }
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool HasLetter(const char* text) {
    for (const char* p = text; *p != '\0'; p++) {
        // The cast is needed because isalpha is undefined for negative values, which a plain char
        // above 127 can have.
        if (std::isalpha(static_cast<unsigned char>(*p))) {
            return true;
        }
    }
    return false;
}

}  // namespace

zkLangDict::zkLangDict() : filterIndex(0), baseId(0) {
    entries.SetGranularity(ENTRY_GRANULARITY);
    hash.Init(HASH_BUCKET_COUNT, HASH_INDEX_SIZE);
    hash.SetGranularity(HASH_GRANULARITY);
}

zkLangDict::~zkLangDict() {
    Clear();
}

void zkLangDict::Clear() {
    entries.Clear();
    // Goes together with clearing the list; positions left in the hash would point at entries that
    // are gone.
    hash.Free();
    filterIndex = 0;
    for (zkStr& buffer : filtered) {
        buffer = "";
    }
}

int zkLangDict::IdentifierNumber(const char* id) {
    // Unsigned, so a long identifier wraps instead of overflowing a signed int. Leading zeros do
    // not count: "#str_00123" and "#str_123" both give 123. An identifier shorter than the prefix
    // gives 0.
    uint32_t number = 0;
    const size_t length = std::strlen(id);
    for (size_t i = ID_PREFIX_LENGTH; i < length; i++) {
        number = number * 10u + static_cast<uint32_t>(static_cast<unsigned char>(id[i]) - '0');
    }
    return static_cast<int>(number);
}

const zkLangEntry* zkLangDict::FindEntry(const char* id) const {
    for (int i = hash.First(IdentifierNumber(id)); i != -1; i = hash.Next(i)) {
        // Different identifiers can share a number, so the whole key decides.
        if (zkStr::Compare(entries[i].key.c_str(), id) == 0) {
            return &entries[i];
        }
    }
    return nullptr;
}

void zkLangDict::AddEntry(const char* id, const char* text) {
    zkLangEntry entry;
    entry.key = id;
    entry.value = text;
    const int position = entries.Append(entry);
    hash.Add(IdentifierNumber(id), position);
}

// --- lookup ---

const char* zkLangDict::GetString(const char* str) {
    if (str == nullptr || str[0] == '\0') {
        return "";
    }
    // Plain text is handed back as the caller's own pointer, so it lives only as long as the
    // caller keeps it.
    if (zkStr::CompareN(str, ID_PREFIX, ID_PREFIX_LENGTH) != 0) {
        return str;
    }
    const zkLangEntry* entry = FindEntry(str);
    if (entry != nullptr) {
        return FilteredText(*entry);
    }
    const char* digits = str + ID_PREFIX_LENGTH;
    // The length is checked first, so the five digit reads stay inside the string.
    const bool shortId = std::strlen(str) == SHORT_ID_LENGTH && IsDigit(digits[0]) && IsDigit(digits[1]) &&
                         IsDigit(digits[2]) && IsDigit(digits[3]) && IsDigit(digits[4]);
    if (!shortId) {
        zkLib::common->Warning("Unknown string id %s", str);
        return str;
    }
    char longId[LONG_ID_BUFFER_SIZE];
    // "#str_01234" is tried again as "#str_101234". If that fails too, the identifier comes back
    // without a warning.
    zkStr::snPrintf(longId, sizeof(longId), "%s1%s", ID_PREFIX, digits);
    entry = FindEntry(longId);
    return entry != nullptr ? FilteredText(*entry) : str;
}

const char* zkLangDict::FilteredText(const zkLangEntry& entry) {
    zkStr& buffer = filtered[filterIndex];
    // The mask wraps 3 back to 0 and works only while the buffer count is a power of two. The turn
    // advances even when the text has no marker and the buffer stays unused.
    filterIndex = (filterIndex + 1) & (FILTER_BUFFER_COUNT - 1);
    // Without a cvar system the filter is on.
    const bool filterOn = zkLib::cvarSystem == nullptr || zkLib::cvarSystem->GetInteger(PROFANITY_CVAR) == 0;
    // Uses FindEntry and not GetString: a lookup through GetString would filter the replacement in
    // turn and call this method again without end.
    const zkLangEntry* replacementEntry = FindEntry(PROFANITY_REPLACEMENT_ID);
    const char* replacement =
        replacementEntry != nullptr ? replacementEntry->value.c_str() : DEFAULT_PROFANITY_REPLACEMENT;
    return Filter(entry.value.c_str(), replacement, filterOn, buffer) ? buffer.c_str() : entry.value.c_str();
}

// False, with out untouched, when the text has no opening marker.
bool zkLangDict::Filter(const char* text, const char* replacement, bool filterOn, zkStr& out) {
    const char* open = std::strstr(text, PROFANITY_OPEN);
    if (open == nullptr) {
        return false;
    }
    out = "";
    const char* rest = text;
    // Each round copies the text before a marker, then the replacement or the marked passage. "a
    // <PROFANITY>b</PROFANITY> c" becomes "a !@#$ c" with the filter on and the default
    // replacement, and "a b c" with it off.
    while (open != nullptr) {
        AppendRange(out, rest, open);
        const char* inside = open + PROFANITY_OPEN_LENGTH;
        const char* close = std::strstr(inside, PROFANITY_CLOSE);
        if (close == nullptr) {
            // With no closing marker the remainder is copied as it stands, opening marker
            // included, whatever filterOn says.
            out += open;
            return true;
        }
        if (filterOn) {
            out += replacement;
        } else {
            AppendRange(out, inside, close);
        }
        rest = close + PROFANITY_CLOSE_LENGTH;
        open = std::strstr(rest, PROFANITY_OPEN);
    }
    out += rest;
    return true;
}

// --- adding texts ---

const char* zkLangDict::AddString(const char* str) {
    if (str == nullptr || str[0] == '\0' || str[1] == '\0') {
        return str;
    }
    // Left alone are identifiers, names starting with "gui::" in any case, texts starting with
    // '$', and texts without a letter such as "12:30".
    if (zkStr::CompareN(str, ID_PREFIX, ID_PREFIX_LENGTH) == 0 ||
        zkStr::CompareNoCaseN(str, GUI_PREFIX, GUI_PREFIX_LENGTH) == 0 || str[0] == '$' || !HasLetter(str)) {
        return str;
    }
    // The hash knows only identifiers, so finding a text means going through the whole list; of
    // equal texts the earliest entry wins.
    for (int i = 0; i < entries.Num(); i++) {
        if (zkStr::Compare(entries[i].value.c_str(), str) == 0) {
            return entries[i].key.c_str();
        }
    }
    int number = baseId;
    if (entries.Num() > 0) {
        // The new number is one above the largest in use, with baseId as the lower bound: baseId
        // 1000 and a largest entry of 7 give 1001. An empty table uses baseId itself.
        int largest = baseId;
        for (int i = 0; i < entries.Num(); i++) {
            zkStr digits = entries[i].key;
            digits.TrimLeadingText(ID_PREFIX);
            const int used = zkStr::ToInt(digits.c_str());
            if (used > largest) {
                largest = used;
            }
        }
        number = static_cast<int>(static_cast<uint32_t>(largest) + 1u);
    }
    zkStr id;
    // Pads to six digits, so 42 becomes "#str_000042"; longer numbers keep all their digits.
    zkStr::FormatTo(id, "%s%06i", ID_PREFIX, number);
    AddEntry(id.c_str(), str);
    // Returns the key stored in the list, since the local id is destroyed on return. AddEntry
    // appends, so the new entry is the last one.
    return entries[entries.Num() - 1].key.c_str();
}

// --- files ---

bool zkLangDict::Load(const char* fileName, bool clear) {
    if (clear) {
        Clear();
    }
    void* buffer = nullptr;
    const int length = zkLib::fileSystem->ReadFile(fileName, &buffer);
    if (length < 1) {
        // An empty file still comes with a buffer.
        if (buffer != nullptr) {
            zkLib::fileSystem->FreeFile(buffer);
        }
        return false;
    }
    {
        // The inner block destroys the lexer before FreeFile releases the buffer it was loaded
        // from.
        zkLexer src(LOAD_LEXER_FLAGS);
        src.LoadMemory(static_cast<const char*>(buffer), length, fileName, 1);
        src.ExpectTokenString("{");
        zkToken key;
        while (src.ReadToken(&key) && key != "}") {
            // A missing text is not checked for: the next key read fails.
            zkToken text;
            src.ReadToken(&text);
            // A key directly before the closing brace has no text and is dropped.
            if (text == "}") {
                break;
            }
            if (zkStr::CompareN(key.text.c_str(), ID_PREFIX, ID_PREFIX_LENGTH) != 0) {
                zkLib::common->Warning("Invalid token id '%s' in '%s' line %d", key.text.c_str(), fileName, src.line);
                // The text has already been read, so the loop goes on with the next key.
                continue;
            }
            AddEntry(key.text.c_str(), text.text.c_str());
        }
    }
    // Counts the whole table, including entries kept from before when clear is false.
    zkLib::common->Printf("%i strings read from %s\n", entries.Num(), fileName);
    zkLib::fileSystem->FreeFile(buffer);
    return true;
}

// Writes a text so that the lexer reads it back: escapes for tabs, line
// breaks, double quotes and backslashes.
void zkLangDict::AppendEscaped(zkStr& line, const char* text) {
    for (const char* p = text; *p != '\0'; p++) {
        switch (*p) {
            case '\t': line += "\\t"; break;
            case '\n':
            // Each character is escaped by itself, so a carriage return and line feed pair is
            // written as two "\n" escapes.
            case '\r': line += "\\n"; break;
            case '"': line += "\\\""; break;
            case '\\': line += "\\\\"; break;
            default: line += *p; break;
        }
    }
}

void zkLangDict::Save(const char* fileName) {
    zkFile* file = zkLib::fileSystem->OpenFileWrite(fileName, "fs_savepath");
    if (file == nullptr) {
        zkLib::common->Printf("Could not open file '%s'for writing\n", fileName);
        return;
    }
    file->WriteFloatString("// string table\r\n// english\r\n//\r\n\r\n{\r\n");
    zkStr line;
    // Writes in list order, duplicates included, so after loading the same one of two equal
    // identifiers is again the latest.
    for (int i = 0; i < entries.Num(); i++) {
        line = "\t\"";
        AppendEscaped(line, entries[i].key.c_str());
        line += "\"\t\"";
        AppendEscaped(line, entries[i].value.c_str());
        line += "\"\r\n";
        file->Write(line.c_str(), line.Length());
    }
    file->WriteFloatString("\r\n}\r\n");
    zkLib::fileSystem->CloseFile(file);
}
