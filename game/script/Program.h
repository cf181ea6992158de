#ifndef GAME_SCRIPT_PROGRAM_H
#define GAME_SCRIPT_PROGRAM_H

// The script program: source files, global memory with its start-up image,
// function records, statements, and every type and definition compiling
// adds to the built-in ones. Function records and statements are fixed
// arrays so their addresses never change while definitions, interpreters
// and threads point at them.
//
// Several lookups are specified as walks newest-first over every definition
// of one name (constants, temporaries). Those chains grow with the program,
// so each is shadowed by an index keyed by what the walk compares (type and
// value, type and scope); the index returns exactly what the walk would,
// without the walk's quadratic cost on large scripts.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "baselib/containers/HashIndex.h"
#include "baselib/containers/List.h"
#include "baselib/memory/BlockAlloc.h"
#include "baselib/text/Str.h"
#include "game/script/ConstantIndex.h"
#include "game/script/DecodedStatement.h"
#include "game/script/ScriptTypes.h"

class zkEntity;
class zkEventDef;
class zkSaveGame;
class zkRestoreGame;

constexpr int SCRIPT_FUNCTION_LIMIT = 3686;
constexpr int SCRIPT_STATEMENT_LIMIT = 113050;
constexpr int SCRIPT_GLOBAL_BYTES = 530840;
// The name of the compiler's temporaries, which hold an operation's or a call's result.
constexpr const char* SCRIPT_RESULT_NAME = "<RESULT>";

// One instruction.
struct scriptStatement_t {
    uint16_t opcode;   // row of the opcode table
    zkVarDef* a;
    zkVarDef* b;
    zkVarDef* c;
    uint16_t line;     // source line
    uint16_t file;     // index into the program's file list
};

// One function record; cleared: every field zero, empty name, no sizes.
struct scriptFunction_t {
    zkStr name;                       // scoped name
    const zkEventDef* event;          // engine event a script event stands for; null for script functions
    zkVarDef* def;
    const zkTypeDef* type;
    int32_t firstStatement;           // 0: not defined (statement 0 is reserved)
    int32_t statementCount;
    int32_t parmBytes;                // bytes the parameters take on the stack
    int32_t frameSize;                // bytes of the frame, parameters included
    int32_t fileIndex;
    zkList<int> parmSizes;

    void Clear();
};

using zkScriptFunction = scriptFunction_t;

class zkProgram {
public:
    zkProgram();
    ~zkProgram();
    zkProgram(const zkProgram&) = delete;
    zkProgram& operator=(const zkProgram&) = delete;

    // Start-up: a fresh program, the main file compiled, marks and default globals taken.
    void Init(const char* mainFile);
    // Drops everything compiled after start-up and puts the start-up globals back.
    void Restart();
    void Clear();
    // Clear, then statement 0 and the "<RETURN>" and "sys" definitions.
    void PrepareCompile();
    // Loads and compiles one file; failures are fatal game errors.
    void CompileFile(const char* fileName);
    // Compiles text under a file name; in console mode errors are printed and false returned.
    // readPath, when known, is where the file system found the file.
    bool CompileSource(const char* fileName, const char* text, bool console, const char* readPath = nullptr);
    int FileIndex(const char* fileName);

    // The file name console text is compiled under. A save keeps that text
    // itself: there is no file to compile it from again.
    static constexpr const char* CONSOLE_FILE = "console";

    zkTypeDef* NewType(const zkTypeDef& copy);
    zkTypeDef* NewType(scriptKind_t kind, zkVarDef* def, const char* name, int size, zkTypeDef* aux);
    zkTypeDef* InternType(const zkTypeDef& type, bool allocate);
    zkTypeDef* FindTypeByName(const char* name) const;

    zkVarDef* NewDef(zkTypeDef* type, const char* name, zkVarDef* scope, bool constant);
    // Removes a definition (and a vector's components); renumbers later ones.
    void DeleteDef(zkVarDef* def, const zkVarDef* scope);
    // The visible definition of a name from scope; a visible one of another
    // type than a given type is "Type mismatch on redeclaration of %s".
    zkVarDef* FindDef(const zkTypeDef* type, const char* name, const zkVarDef* scope) const;
    zkVarDef* FirstDefNamed(const char* name) const;
    void LinkDefName(zkVarDef* def, const char* name);
    zkVarDef* ReuseTempDef(zkTypeDef* type, const char* name, zkVarDef* scope, const zkVarDef* a,
                           const zkVarDef* b);
    // The newest "<IMMEDIATE>" constant of that type and value, or null.
    zkVarDef* FindConstant(const zkTypeDef* type, const constantValue_t& value, const char* text) const;
    // A new "<IMMEDIATE>" constant holding the text (strings) or the value.
    zkVarDef* NewConstant(zkTypeDef* type, const constantValue_t& value, const char* text);

    scriptFunction_t* NewFunction(zkVarDef* def);
    // The next statement record, not cleared; filled in before any script runs.
    scriptStatement_t* NewStatement();
    // A compiled statement to rewrite. The reference is for writing at once:
    // the decoded copy is brought up to date at the next run, from the
    // statements changed since the last one.
    scriptStatement_t& ChangeStatement(int index);
    // Every statement in the form the interpreter runs it, index for index,
    // decoded again from the first one changed since the last call, and
    // the end mark after the last one.
    const scriptDecodedStatement_t* DecodedStatements();

    const scriptFunction_t* FindFunction(const char* name) const;
    const scriptFunction_t* FindFunction(const char* name, const zkTypeDef* type) const;
    void SetEntity(const char* name, zkEntity* ent);
    void SetReturnEntity(zkEntity* ent);

    // Persistence and listings (ProgramPersistence.cpp).
    void Save(zkSaveGame* file) const;
    bool Restore(zkRestoreGame* file);
    uint32_t ComputeChecksum() const;
    void PrintCompileStats() const;
    void WriteDisassembly() const;

    int NumFunctions() const { return functionCount; }
    int NumStatements() const { return statementCount; }
    int NumDefs() const { return defs.Num(); }
    int NumTypes() const { return types.Num(); }
    int NumFiles() const { return files.Num(); }
    int GlobalBytes() const { return globalBytes; }
    const char* GetFilename(int index) const;
    scriptFunction_t& GetFunction(int index) { return functions[index]; }
    const scriptFunction_t& GetFunction(int index) const { return functions[index]; }
    const scriptStatement_t& GetStatement(int index) const { return statements[index]; }
    zkVarDef* GetDef(int index) const { return defs[index]; }
    zkVarDef* GetReturnDef() const { return returnDef; }
    zkVarDef* GetReturnStringDef() const { return returnStringDef; }
    zkVarDef* GetSysDef() const { return sysDef; }
    const uint8_t* Globals() const { return globals; }

private:
    void RestoreConsoleTexts(zkRestoreGame* file);
    void TerminateGlobalStrings();

    zkList<zkStr> files;
    zkStr currentFileName;
    int currentFileIndex = 0;
    int globalBytes = 0;
    alignas(8) uint8_t globals[SCRIPT_GLOBAL_BYTES];
    int defaultGlobalBytes = 0;
    alignas(8) uint8_t defaultGlobals[SCRIPT_GLOBAL_BYTES];
    int functionCount = 0;
    scriptFunction_t functions[SCRIPT_FUNCTION_LIMIT];
    int statementCount = 0;
    scriptStatement_t statements[SCRIPT_STATEMENT_LIMIT];
    // The statements below decodedCount are decoded as they stand; the end
    // mark follows the last one.
    int decodedCount = 0;
    scriptDecodedStatement_t decoded[SCRIPT_STATEMENT_LIMIT + 1];
    zkList<zkTypeDef*> types;
    zkList<zkDefName*> names;
    zkHashIndex nameHash;
    zkList<zkVarDef*> defs;
    zkVarDef* sysDef = nullptr;
    int markFunctions = 0;
    int markStatements = 0;
    int markTypes = 0;
    int markDefs = 0;
    int markFiles = 0;
    // Every console text compiled since the start-up mark, in compile order,
    // the failed ones too: a failed compile may leave definitions behind.
    zkList<zkStr> consoleTexts;
    zkVarDef* returnDef = nullptr;
    zkVarDef* returnStringDef = nullptr;

    // "<IMMEDIATE>" by type and value. Each is indexed under its key as it
    // was made: a restore may rewrite the constant's storage, and its entry
    // must still be found when it is freed.
    zkConstantIndex constants;
    // Where a constant's key is spelled, kept so that spelling one allocates nothing.
    mutable std::string constantKey;
    std::unordered_map<const zkVarDef*, std::vector<zkVarDef*>> temporaries;  // "<RESULT>" by scope
    std::unordered_map<std::string, std::vector<zkTypeDef*>> typeNames;       // types by name, oldest first

    // Definitions live in blocks the program owns: a clear gives the blocks
    // back at once rather than tens of thousands of records one by one.
    static constexpr int DEFS_PER_BLOCK = 1024;
    zkBlockAlloc<zkVarDef, DEFS_PER_BLOCK> defAllocator;

    // What a restart keeps: everything compiled so far and the globals as they are now.
    void MarkStartup();
    // The statement at index changed, appeared or went: it and the one
    // before it (whose decoded form looks at it) are decoded again.
    void StatementsChangedFrom(int index);
    zkDefName* DefName(const char* name) const;
    zkVarDef* VisibleDef(const char* name, const zkVarDef* scope) const;
    // Gives a new definition its storage, offset or stack slot by its place.
    void PlaceDef(zkVarDef* def, const char* name, zkVarDef* scope, bool constant);
    // Frees the definitions from the index on, newest first.
    void DropDefsFrom(int index);
    void NewVectorDef(zkVarDef* def, const char* name, zkVarDef* scope, bool constant);
    void ReserveGlobal(zkVarDef* def, int size);
    void FreeDef(zkVarDef* def);
    static bool ConstantKey(const zkTypeDef* type, const constantValue_t* value, const char* text,
                            const zkVarDef* def, std::string& key);

    // Persistence helpers.
    void DescribeOperand(zkStr& out, const zkVarDef* def, int statementIndex) const;
    int StringBytes() const;
    int FunctionBytes() const;
    static bool IsRestorableScript(const char* path);
};


#endif
