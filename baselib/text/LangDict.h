#ifndef BASELIB_TEXT_LANGDICT_H
#define BASELIB_TEXT_LANGDICT_H

// The language string table: identifiers "#str_<digits>" mapped to display
// texts in the current language. Entries are hashed under the number that
// the identifier's digits give, so a lookup compares only the few entries of
// one bucket. Two entries may share an identifier; a lookup finds the one
// added last.
//
// Texts may mark passages as profanity. A lookup replaces them unless the
// console variable "com_profanity" allows them; the filtered text lives in
// one of four buffers used in turn, so it stays valid for four further
// successful lookups.
//
// Saving escapes what the lexer would otherwise read differently: tabs,
// line breaks, double quotes and backslashes. A saved text therefore loads
// back unchanged, except that the lexer stores every backslash as '/' and a
// carriage return comes back as a line feed.

#include "baselib/containers/HashIndex.h"
#include "baselib/containers/List.h"
#include "baselib/text/Str.h"

// The console variable that, non-zero, lets texts keep their profanity (and sounds their bleeped passages).
constexpr const char* PROFANITY_CVAR = "com_profanity";

class zkLangEntry {
public:
    zkStr key;    // the identifier
    zkStr value;  // the text
};

class zkLangDict {
public:
    static constexpr const char* ID_PREFIX = "#str_";
    static constexpr int ID_PREFIX_LENGTH = 5;
    static constexpr int FILTER_BUFFER_COUNT = 4;
    static constexpr int ENTRY_GRANULARITY = 256;
    static constexpr int HASH_BUCKET_COUNT = 4096;
    static constexpr int HASH_INDEX_SIZE = 8192;
    static constexpr int HASH_GRANULARITY = 256;

    zkLangDict();
    ~zkLangDict();

    zkLangDict(const zkLangDict&) = delete;
    zkLangDict& operator=(const zkLangDict&) = delete;

    // Removes every entry and empties the filtered texts; baseId stays.
    void Clear();
    // Adds the pairs of a language file; false, without a message, when the
    // file cannot be read.
    bool Load(const char* fileName, bool clear = true);
    // Writes the table as a language file under the save path.
    void Save(const char* fileName);

    // The text of an identifier, or the argument itself when it is not an
    // identifier or not known. Never null.
    const char* GetString(const char* str);
    // The identifier of the text, adding an entry when it has none; texts
    // that are not to be translated come back unchanged.
    const char* AddString(const char* str);

    // The number an identifier hashes under: its characters after the
    // prefix as decimal digits, wrapping, without checking that they are digits.
    static int IdentifierNumber(const char* id);

    zkList<zkLangEntry> entries;
    zkHashIndex hash;
    zkStr filtered[FILTER_BUFFER_COUNT];  // texts after profanity filtering
    int filterIndex;                      // the buffer the next successful lookup uses
    int baseId;                           // the number AddString gives the first identifier of an empty table

private:
    // The entry of the identifier, or null; the latest of equal ones.
    const zkLangEntry* FindEntry(const char* id) const;
    void AddEntry(const char* id, const char* text);
    const char* FilteredText(const zkLangEntry& entry);
    static bool Filter(const char* text, const char* replacement, bool filterOn, zkStr& out);
    static void AppendEscaped(zkStr& line, const char* text);
};

#endif
