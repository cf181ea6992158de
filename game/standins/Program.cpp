/*
 * Scans script text line by line for function declarations and keeps their qualified names in one
 * list without duplicates, which lookups, the disassembly and saves all read. Files and extra
 * texts go through the same line reader, and an include line sends it back to the file reader one
 * level deeper. New names are only appended, so the count noted at the end of Startup splits the
 * list: Restart deletes what lies beyond it, while Shutdown deletes everything. The program owns
 * the listed functions.
 */
#include "game/standins/Program.h"

#include <cctype>
#include <cstring>

#include "baselib/file/File.h"
#include "framework/FileSystem.h"
#include "game/GameLocal.h"
#include "game/gamesys/SaveGame.h"
#include "game/standins/Thread.h"

namespace {
constexpr const char* INCLUDE_DIRECTIVE = "#include";
constexpr const char* FUNCTION_KEYWORD = "void";
constexpr const char* NAMESPACE_KEYWORD = "namespace";

const char* SkipBlanks(const char* text) {
    while (*text == ' ' || *text == '\t') {
        text++;
    }
    return text;
}

// The identifier at text, or "" when none.
zkStr LeadingIdentifier(const char* text) {
    zkStr name;
    while (std::isalnum(static_cast<unsigned char>(*text)) || *text == '_') {
        name += *text++;
    }
    return name;
}

// The namespaces a script file's lines are in, by the braces that open them.
class zkNamespaceTracker {
public:
    // Notes the line's namespace keyword and braces.
    void ReadLine(const char* start, const char* end) {
        // The name waits in pending until a '{' is met, so the brace may stand on a later line
        // than the keyword.
        if (strncmp(start, NAMESPACE_KEYWORD, strlen(NAMESPACE_KEYWORD)) == 0 &&
            (start[strlen(NAMESPACE_KEYWORD)] == ' ' || start[strlen(NAMESPACE_KEYWORD)] == '\t')) {
            pending = LeadingIdentifier(SkipBlanks(start + strlen(NAMESPACE_KEYWORD)));
        }
        for (const char* c = start; c < end; c++) {
            if (*c == '{') {
                if (pending.Length() > 0) {
                    names.Append(pending);
                    // Stores the depth outside the brace. For "namespace outer {" at depth 0 it
                    // stores 0 and braceDepth becomes 1; a function body goes to 2 and back to 1,
                    // which does not match, and the closing brace returns to 0 and drops the name.
                    depths.Append(braceDepth);
                    pending = "";
                }
                braceDepth++;
            } else if (*c == '}' && braceDepth > 0) {
                braceDepth--;
                if (depths.Num() > 0 && depths[depths.Num() - 1] == braceDepth) {
                    names.RemoveIndex(names.Num() - 1);
                    depths.RemoveIndex(depths.Num() - 1);
                }
            }
        }
    }
    // "outer::inner::" for the namespaces open now, "" outside any.
    zkStr Prefix() const {
        zkStr prefix;
        for (int i = 0; i < names.Num(); i++) {
            prefix += names[i];
            prefix += "::";
        }
        return prefix;
    }

private:
    // A namespace name whose '{' has not been met yet; empty when none is waiting.
    zkStr pending;
    zkList<zkStr> names;
    // Runs parallel to names, one entry for each open namespace, so both lists must grow and
    // shrink together.
    zkList<int> depths;
    int braceDepth = 0;
};

// The identifier at text followed by '(' (blanks allowed), or "" when none.
zkStr DeclaredName(const char* text) {
    const char* end = text;
    while (std::isalnum(static_cast<unsigned char>(*end)) || *end == '_') {
        end++;
    }
    // The parenthesis marks a function: "update (" gives "update", while "update;" gives "".
    if (end == text || *SkipBlanks(end) != '(') {
        return "";
    }
    zkStr name;
    for (const char* c = text; c < end; c++) {
        name += *c;
    }
    return name;
}

// The quoted file name of an include line, or "" when the line has none.
zkStr IncludedFile(const char* text) {
    const char* open = strchr(text, '"');
    const char* close = open != nullptr ? strchr(open + 1, '"') : nullptr;
    zkStr name;
    for (const char* c = open != nullptr && close != nullptr ? open + 1 : text; c < close; c++) {
        name += *c;
    }
    return name;
}
}  // namespace

void zkProgram::Startup(const char* fileName) {
    gameLocal.Printf("Initializing scripts\n");
    // Must come before the read: names already in the list are skipped as duplicates, and the
    // start-up count has to cover this program's functions alone.
    Shutdown();
    CompileFile(fileName);
    functionsAtStartup = functions.Num();
    gameLocal.Printf("...%d script functions declared; no interpreter runs them yet\n", functions.Num());
}

void zkProgram::Shutdown() {
    zkThread::KillThreads();
    FreeFunctions();
    functionsAtStartup = 0;
    compiledTexts.Clear();
}

void zkProgram::Restart() {
    zkThread::KillThreads();
    compiledTexts.Clear();
    // Deletes from the end, so the functions found at start-up keep their places and pointers to
    // them stay valid.
    while (functions.Num() > functionsAtStartup) {
        delete functions[functions.Num() - 1];
        functions.RemoveIndex(functions.Num() - 1);
    }
}

bool zkProgram::CompileFile(const char* fileName) { return ReadDeclarations(fileName, 0); }

const zkScriptFunction* zkProgram::FindFunction(const char* name) const {
    for (int i = 0; i < functions.Num(); i++) {
        if (functions[i]->name == name) {
            return functions[i];
        }
    }
    return nullptr;
}

bool zkProgram::ReadDeclarations(const char* fileName, int depth) {
    void* buffer = nullptr;
    // The first file has depth 0, so includes nest up to depth 16. The limit also ends the
    // recursion of a file that includes itself.
    if (depth > MAX_INCLUDE_DEPTH || fileSystem->ReadFile(fileName, &buffer, nullptr) < 0 || buffer == nullptr) {
        gameLocal.Warning("Couldn't load script file %s", fileName);
        return false;
    }
    // The text must outlive the file buffer, which is freed before the scan starts.
    const zkStr text(static_cast<const char*>(buffer));
    fileSystem->FreeFile(buffer);
    ReadTextDeclarations(text.c_str(), depth);
    return true;
}

void zkProgram::ReadTextDeclarations(const char* text, int depth) {
    zkNamespaceTracker namespaces;
    const char* line = text;
    while (*line != '\0') {
        const char* start = SkipBlanks(line);
        const char* next = strchr(line, '\n');
        const char* lineEnd = next != nullptr ? next : line + strlen(line);
        if (strncmp(start, INCLUDE_DIRECTIVE, strlen(INCLUDE_DIRECTIVE)) == 0) {
            const zkStr included = IncludedFile(start);
            if (included.Length() > 0) {
                // The result is dropped: an include that cannot be read leaves a warning, and the
                // including file still counts as read.
                ReadDeclarations(included.c_str(), depth + 1);
            }
        } else if (strncmp(start, FUNCTION_KEYWORD, strlen(FUNCTION_KEYWORD)) == 0 &&
                   (start[4] == ' ' || start[4] == '\t')) {
            zkStr name = DeclaredName(SkipBlanks(start + strlen(FUNCTION_KEYWORD)));
            if (name.Length() > 0) {
                zkStr qualified = namespaces.Prefix();
                qualified += name;
                name = qualified;
            }
            // The first declaration of a qualified name wins, so a prototype and its later
            // definition make one entry.
            if (name.Length() > 0 && FindFunction(name.c_str()) == nullptr) {
                zkScriptFunction* func = new zkScriptFunction;
                func->name = name;
                functions.Append(func);
            }
        }
        // Braces are counted after the line's declaration was named, so a function's own '{' or a
        // '}' at the line's end does not affect its prefix.
        namespaces.ReadLine(start, lineEnd);
        line = next != nullptr ? next + 1 : lineEnd;
    }
}

bool zkProgram::CompileText(const char* /*source*/, const char* text, bool /*console*/) {
    // Functions added here after Startup lie beyond functionsAtStartup, so Restart drops them
    // along with the texts.
    compiledTexts.Append(text);
    ReadTextDeclarations(text, 0);
    return true;
}

void zkProgram::Disassemble() const {
    zkFile* file = fileSystem->OpenFileWrite("script/disasm.txt");
    if (file == nullptr) {
        return;
    }
    for (int i = 0; i < functions.Num(); i++) {
        file->WriteFloatString("\nfunction %s() %d stack used, %d parms, %d locals {\n", functions[i]->name.c_str(), 0,
                               0, 0);
        file->WriteFloatString("}\n");
    }
    fileSystem->CloseFile(file);
}

void zkProgram::FreeFunctions() {
    for (int i = 0; i < functions.Num(); i++) {
        delete functions[i];
    }
    functions.Clear();
}

// Writes the count and then the names in list order. Restore compares them position by position,
// so the same names in another order do not match.
void zkProgram::Save(zkSaveGame* savefile) const {
    savefile->WriteInt(functions.Num());
    for (int i = 0; i < functions.Num(); i++) {
        savefile->WriteString(functions[i]->name.c_str());
    }
}

bool zkProgram::Restore(zkRestoreGame* savefile) {
    constexpr int NAME_MIN_BYTES = 4;
    int num = 0;
    savefile->ReadInt(num);
    savefile->CheckCount(num, NAME_MIN_BYTES, "zkProgram::Restore: invalid function count");
    // Differing counts make this false from the start, and the && below then never indexes
    // functions, which may be shorter than num.
    bool matches = num == functions.Num();
    zkStr name;
    for (int i = 0; i < num; i++) {
        // Reads each saved name even after a mismatch, so the save file stands behind the whole
        // list when this returns.
        savefile->ReadString(name);
        matches = matches && functions[i]->name == name;
    }
    return matches;
}
