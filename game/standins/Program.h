#ifndef GAME_STANDINS_PROGRAM_H
#define GAME_STANDINS_PROGRAM_H

// Stand-in for the script program until the script compiler is built. It
// reads the main script and its "#include" files only to learn which
// functions they declare ("void name(" at the start of a line, named
// "outer::name" inside "namespace outer { }"), so that spawn functions, the
// map's main function and the map cycle can be found; nothing is
// compiled and no function body runs. Startup says so in one line.

#include "baselib/containers/List.h"
#include "baselib/text/Str.h"

class zkEntity;
class zkRestoreGame;
class zkSaveGame;

// A function the program knows by name.
class zkScriptFunction {
public:
    zkStr name;
};

class zkProgram {
public:
    zkProgram() = default;
    ~zkProgram() { FreeFunctions(); }
    zkProgram(const zkProgram&) = delete;
    zkProgram& operator=(const zkProgram&) = delete;

    // Prints "Initializing scripts", forgets everything and reads the file.
    void Startup(const char* fileName);
    // Forgets everything and ends every thread.
    void Shutdown();
    // Drops what was added after start-up and ends every thread.
    void Restart();
    // Reads a script file for its declared functions; false when it cannot be read.
    bool CompileFile(const char* fileName);
    // Reads extra script text for its declared functions and keeps the text;
    // with no compiler there is no compile error, so it always succeeds.
    bool CompileText(const char* source, const char* text, bool console);
    // Script globals are not built: binding an entity to its name does nothing yet.
    void SetEntity(const char* /*name*/, zkEntity* /*ent*/) {}
    // Writes "script/disasm.txt": each declared function's header, with no statements to list.
    void Disassemble() const;
    // The function of that name, or null.
    const zkScriptFunction* FindFunction(const char* name) const;

    // The declared functions by name; a restore whose list differs from the
    // program's returns false (the save was taken with other scripts).
    void Save(zkSaveGame* savefile) const;
    bool Restore(zkRestoreGame* savefile);

private:
    static constexpr int MAX_INCLUDE_DEPTH = 16;

    bool ReadDeclarations(const char* fileName, int depth);
    void ReadTextDeclarations(const char* text, int depth);
    void FreeFunctions();

    zkList<zkScriptFunction*> functions;
    int functionsAtStartup = 0;

public:
    zkList<zkStr> compiledTexts;    // the extra texts compiled since start-up, in order
};

#endif
