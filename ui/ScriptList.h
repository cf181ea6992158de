#ifndef UI_SCRIPTLIST_H
#define UI_SCRIPTLIST_H

// GUI scripts: the statements of an event block, optionally guarded by
// if/else, each calling one of the script commands with its parameters.
// Parameters are read as texts and bound after the whole GUI is read (the
// fix-up): to window variables, GUI state keys, language texts or
// materials, depending on the command.
//
// A command may destroy the list that runs it (a console command that
// reloads the GUI). Every list registers itself as live while it exists,
// and execution checks that its list is still live before each statement.
// Liveness is a hash set rather than a list scanned per statement: a menu
// has hundreds of lists and every statement asks.

#include "baselib/containers/List.h"

class zkFile;
class zkParser;
class zkWinVar;
class zkWindow;

struct zkScriptParm {
    zkWinVar* var = nullptr;
    bool owned = false;  // deleted and saved with the statement
};

class zkScriptList;

using scriptCommandHandler_t = void (*)(zkWindow* caller, zkList<zkScriptParm>* parms);

struct zkScriptCommandInfo {
    const char* name;
    scriptCommandHandler_t handler;
    int minParms;
    int maxParms;
};

extern const zkScriptCommandInfo scriptCommandTable[];
extern const int scriptCommandCount;

class zkScriptStatement {
public:
    zkScriptStatement();
    ~zkScriptStatement();

    zkScriptStatement(const zkScriptStatement&) = delete;
    zkScriptStatement& operator=(const zkScriptStatement&) = delete;

    // Reads one command statement; false at the end of the input.
    bool Parse(zkParser* src);
    void FixupParms(zkWindow* owner);
    // The table row of the handler; null for none.
    const zkScriptCommandInfo* Command() const;
    int MemorySize() const;

    void WriteToSaveGame(zkFile* f) const;
    bool ReadFromSaveGame(zkFile* f);

    int conditionReg = -1;             // if-statements: the condition's register
    zkScriptList* ifList = nullptr;    // owned
    zkScriptList* elseList = nullptr;  // owned
    zkList<zkScriptParm> parms;
    scriptCommandHandler_t handler = nullptr;

private:
    void FixupSetParms(zkWindow* owner);
    void FixupTransitionParms(zkWindow* owner);
    void FixupSetLightColor(zkWindow* owner);
    void ReplaceParm(int index, zkWinVar* var, bool owned);
};

class zkScriptList {
public:
    zkScriptList();
    // Leaves the live set, then deletes the statements.
    ~zkScriptList();

    zkScriptList(const zkScriptList&) = delete;
    zkScriptList& operator=(const zkScriptList&) = delete;

    void Append(zkScriptStatement* statement) { statements.Append(statement); }
    int Num() const { return statements.Num(); }
    zkScriptStatement* operator[](int index) const { return statements[index]; }

    // Runs the statements for the caller; stops as soon as the list is no
    // longer live (a statement destroyed it).
    void Execute(zkWindow* caller);
    void FixupParms(zkWindow* owner);
    int MemorySize() const;

    void WriteToSaveGame(zkFile* f) const;
    // False when the file ends early or holds a damaged text.
    bool ReadFromSaveGame(zkFile* f);

    static bool IsLive(const zkScriptList* list);
    static int LiveCount();
    // Tests: forgets every list; lists that still exist no longer run.
    static void ClearLiveLists();

private:
    zkList<zkScriptStatement*> statements;
};

#endif
