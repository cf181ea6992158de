// What the localization tools read besides GUIs and maps: the English
// language table, the gui_parm exclusion list and the class-key table.

#include <algorithm>
#include <climits>
#include <cstdio>

#include "baselib/core/Lib.h"
#include "baselib/math/Math.h"
#include "baselib/parse/Lexer.h"
#include "baselib/text/LangDict.h"
#include "framework/CVarSystem.h"
#include "framework/FileSystem.h"
#include "framework/l10n/LocalizationTools.h"

namespace {

constexpr const char* EXCLUSION_FILE = "guiparm_exclude.cfg";
constexpr const char* CLASS_KEYS_FILE = "map_localize.cfg";
constexpr const char* LANGUAGE_FILE_FORMAT = "strings/english%.3i.lang";
// A fresh table numbers its identifiers from the extension times this.
constexpr int IDENTIFIERS_PER_EXTENSION = 100000;
// Configuration files: no string joining, errors reported as warnings.
constexpr int CONFIG_LEXER_FLAGS = LexFlag_ErrorsAsWarnings | LexFlag_NoStringConcat |
                                   LexFlag_AllowMultiCharLiterals | LexFlag_AllowBackslashStringConcat;

// Reads a whole configuration file into a lexer; false when it is missing.
class ConfigSource {
public:
    explicit ConfigSource(const char* fileName) : lexer(CONFIG_LEXER_FLAGS) {
        const int length = zkLib::fileSystem->ReadFile(fileName, &buffer, nullptr);
        if (length >= 0 && buffer != nullptr) {
            lexer.LoadMemory(static_cast<const char*>(buffer), length, fileName, 1);
        }
    }
    ~ConfigSource() {
        if (buffer != nullptr) {
            zkLib::fileSystem->FreeFile(buffer);
        }
    }
    ConfigSource(const ConfigSource&) = delete;
    ConfigSource& operator=(const ConfigSource&) = delete;

    bool IsLoaded() const { return buffer != nullptr; }
    zkLexer lexer;

private:
    void* buffer = nullptr;
};

}  // namespace

void zkMapLocalizeKeys::Set(const char* className, const zkList<zkStr>& keys) {
    for (int i = index.First(zkStr::Hash(className)); i != -1; i = index.Next(i)) {
        if (classes[i].className == className) {
            classes[i].keys = keys;
            return;
        }
    }
    Entry entry;
    entry.className = className;
    entry.keys = keys;
    index.Add(zkStr::Hash(className), classes.Append(entry));
}

const zkList<zkStr>* zkMapLocalizeKeys::Find(const char* className) const {
    for (int i = index.First(zkStr::Hash(className)); i != -1; i = index.Next(i)) {
        if (classes[i].className == className) {
            return &classes[i].keys;
        }
    }
    return nullptr;
}

void LoadGuiParmExclusions(zkList<zkStr>& exclusions) {
    exclusions.Clear();
    ConfigSource source(EXCLUSION_FILE);
    if (!source.IsLoaded()) {
        return;
    }
    zkToken token;
    while (source.lexer.ReadToken(&token)) {
        exclusions.Append(zkStr(token.text.c_str()));
    }
}

void LoadMapLocalizeKeys(zkMapLocalizeKeys& table) {
    ConfigSource source(CLASS_KEYS_FILE);
    if (!source.IsLoaded()) {
        return;
    }
    zkToken className;
    while (source.lexer.ReadToken(&className)) {
        if (!source.lexer.ExpectTokenString("{")) {
            return;
        }
        zkList<zkStr> keys;
        zkToken key;
        while (source.lexer.ReadToken(&key) && key != "}") {
            keys.Append(zkStr(key.text.c_str()));
        }
        table.Set(className.text.c_str(), keys);
    }
}

zkStr LoadToolLanguageTable(zkLangDict& table) {
    const int extension = cvarSystem->GetInteger("com_product_lang_ext");
    char fileName[64];
    std::snprintf(fileName, sizeof(fileName), LANGUAGE_FILE_FORMAT, extension);
    if (!table.Load(fileName)) {
        // The extension is a cvar a user may set to any int; the base that
        // does not fit an identifier's number is held at the int range's end.
        const long long base = static_cast<long long>(extension) * IDENTIFIERS_PER_EXTENSION;
        table.baseId = ClampToInt(base);
    }
    return zkStr(fileName);
}
