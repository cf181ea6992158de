// The language table: the input is a language file. What loads must save
// and load back to the same entries (a backslash comes back as '/' and a
// carriage return as a line feed, as the table documents), and lookups of
// every identifier must answer.
//
// Input: the file's text.

#include <cstdint>
#include <string>

#include "baselib/text/LangDict.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

constexpr const char* LANGUAGE_FILE = "strings/fuzz.lang";
constexpr const char* SAVED_FILE = "strings/saved.lang";

// What a text becomes when it is saved and loaded again.
std::string AfterReload(const char* text) {
    std::string out = text;
    for (char& c : out) {
        if (c == '\\') {
            c = '/';
        } else if (c == '\r') {
            c = '\n';
        }
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ResetHost();
    TestHost().fileSystem.AddFile(LANGUAGE_FILE, std::string(reinterpret_cast<const char*>(data), size));
    fuzz::RunRefusable([&] {
        zkLangDict table;
        if (!table.Load(LANGUAGE_FILE)) {
            return;
        }
        for (int i = 0; i < table.entries.Num(); i++) {
            fuzz::FuzzCheck(table.GetString(table.entries[i].key.c_str()) != nullptr, "lookup answers");
        }
        table.Save(SAVED_FILE);

        zkLangDict reloaded;
        fuzz::FuzzCheck(reloaded.Load(SAVED_FILE), "a saved table loads");
        fuzz::FuzzCheck(reloaded.entries.Num() == table.entries.Num(), "entry count after a reload");
        for (int i = 0; i < table.entries.Num(); i++) {
            fuzz::FuzzCheck(AfterReload(table.entries[i].key.c_str()) == reloaded.entries[i].key.c_str(),
                            "identifier after a reload");
            fuzz::FuzzCheck(AfterReload(table.entries[i].value.c_str()) == reloaded.entries[i].value.c_str(),
                            "text after a reload");
        }
    });
    return 0;
}
