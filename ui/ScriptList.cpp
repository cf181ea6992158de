/*
 * Holds event scripts as lists of statements, from reading to running to saving. Parse turns
 * source text into a handler and string parameters, FixupParms later binds those or swaps them for
 * variables, and Execute then calls the handlers in order, descending into if and else lists by
 * way of the window. A statement deletes its branches and the parameters marked owned, never the
 * borrowed ones. A registry of existing lists lets Execute notice that a script it ran has
 * destroyed the list being run.
 */
#include "ui/ScriptList.h"

#include <cmath>
#include <unordered_set>

#include "baselib/file/File.h"
#include "baselib/parse/Parser.h"
#include "baselib/parse/Token.h"
#include "framework/Common.h"
#include "ui/GuiStrings.h"
#include "ui/GuiTokenReader.h"
#include "ui/WinVar.h"
#include "ui/Window.h"

namespace {

constexpr int PARM_GRANULARITY = 2;
constexpr int STATEMENT_GRANULARITY = 4;

// Every script list that exists.
std::unordered_set<const zkScriptList*>& LiveScriptLists() {
    static std::unordered_set<const zkScriptList*> liveScriptLists;
    return liveScriptLists;
}

const zkScriptCommandInfo* FindCommand(const char* name) {
    for (int i = 0; i < scriptCommandCount; i++) {
        if (zkStr::CompareNoCase(scriptCommandTable[i].name, name) == 0) {
            return &scriptCommandTable[i];
        }
    }
    return nullptr;
}

}  // namespace

// --- zkScriptStatement ---

zkScriptStatement::zkScriptStatement() {
    parms.SetGranularity(PARM_GRANULARITY);
}

zkScriptStatement::~zkScriptStatement() {
    delete ifList;
    delete elseList;
    for (int i = 0; i < parms.Num(); i++) {
        if (parms[i].owned) {
            delete parms[i].var;
        }
    }
}

// A statement without a handler gets null, and its parameters then take the general path in
// FixupParms.
const zkScriptCommandInfo* zkScriptStatement::Command() const {
    for (int i = 0; i < scriptCommandCount; i++) {
        if (scriptCommandTable[i].handler == handler) {
            return handler != nullptr ? &scriptCommandTable[i] : nullptr;
        }
    }
    return nullptr;
}

bool zkScriptStatement::Parse(zkParser* src) {
    zkToken token;
    if (src->ReadToken(&token) == 0) {
        src->Error(guiText::UNEXPECTED_EOF);
        return false;
    }
    const zkScriptCommandInfo* command = FindCommand(token.text.c_str());
    if (command != nullptr) {
        handler = command->handler;
    } else {
        // Reading goes on after an unknown command, so the source ends up past this statement and
        // the next one can be parsed.
        src->Error(guiText::UNKNOWN_SCRIPT_CALL, token.text.c_str());
    }
    while (true) {
        if (ReadGuiToken(src, &token) == 0) {
            src->Error(guiText::UNEXPECTED_EOF);
            return false;
        }
        if (token == ";") {
            break;
        }
        if (token == "}") {
            // Put back for the reader of the enclosing block, which needs to see its end; the last
            // statement may thus lack a semicolon.
            src->UnreadToken(&token);
            break;
        }
        auto* parm = new zkWinStr;
        *parm = token.text.c_str();
        parms.Append(zkScriptParm{parm, true});
    }
    if (command != nullptr && (parms.Num() < command->minParms || parms.Num() > command->maxParms)) {
        src->Error(guiText::SCRIPT_PARAMETER_COUNT, command->name);
    }
    return true;
}

// Deletes the old variable when owned, so a caller that still needs its text must copy it before
// this call.
void zkScriptStatement::ReplaceParm(int index, zkWinVar* var, bool owned) {
    if (parms[index].owned) {
        delete parms[index].var;
    }
    parms[index].var = var;
    parms[index].owned = owned;
}

int zkScriptStatement::MemorySize() const {
    int size = static_cast<int>(sizeof(*this));
    for (int i = 0; i < parms.Num(); i++) {
        size += parms[i].var != nullptr ? parms[i].var->MemorySize() : 0;
    }
    return size;
}

// The order is if list, else list, register, owned parameters, and ReadFromSaveGame must match it
// step by step. Borrowed variables are left out on both sides.
void zkScriptStatement::WriteToSaveGame(zkFile* f) const {
    if (ifList != nullptr) {
        ifList->WriteToSaveGame(f);
    }
    if (elseList != nullptr) {
        elseList->WriteToSaveGame(f);
    }
    f->WriteInt(conditionReg);
    for (int i = 0; i < parms.Num(); i++) {
        if (parms[i].owned) {
            parms[i].var->WriteToSaveGame(f);
        }
    }
}

bool zkScriptStatement::ReadFromSaveGame(zkFile* f) {
    if (ifList != nullptr && !ifList->ReadFromSaveGame(f)) {
        return false;
    }
    if (elseList != nullptr && !elseList->ReadFromSaveGame(f)) {
        return false;
    }
    // The condition's register comes from the definition; a save naming
    // another one does not belong to this GUI.
    int32_t savedReg = 0;
    if (f->Read(&savedReg, sizeof(savedReg)) != sizeof(savedReg) || savedReg != conditionReg) {
        return false;
    }
    for (int i = 0; i < parms.Num(); i++) {
        if (parms[i].owned && !parms[i].var->ReadFromSaveGame(f)) {
            return false;
        }
    }
    return true;
}

// --- zkScriptList ---

zkScriptList::zkScriptList() {
    statements.SetGranularity(STATEMENT_GRANULARITY);
    LiveScriptLists().insert(this);
}

zkScriptList::~zkScriptList() {
    LiveScriptLists().erase(this);
    for (int i = 0; i < statements.Num(); i++) {
        delete statements[i];
    }
}

bool zkScriptList::IsLive(const zkScriptList* list) {
    return LiveScriptLists().count(list) != 0;
}

int zkScriptList::LiveCount() {
    return static_cast<int>(LiveScriptLists().size());
}

void zkScriptList::ClearLiveLists() {
    // Existing lists count as dead from here on: Execute on one does nothing, and the erase in its
    // destructor simply finds no entry.
    LiveScriptLists().clear();
}

void zkScriptList::Execute(zkWindow* caller) {
    // IsLive comes first in the test because the previous handler may have destroyed this list; it
    // compares only the address, so it needs no member of a deleted object.
    for (int i = 0; IsLive(this) && i < statements.Num(); i++) {
        zkScriptStatement* statement = statements[i];
        if (statement == nullptr) {
            continue;
        }
        // A negative register means no condition. With register 3 evaluating to 0.0 the else list
        // runs, with 0.5 the if list; if this list survives that, the statement's own handler is
        // called too when it has one.
        if (statement->conditionReg >= 0 && caller->ExpressionOpCount() > 0) {
            const float value = caller->EvalRegs(statement->conditionReg, false);
            // NaN is "not 0.0" and takes the if branch.
            zkScriptList* branch = value != 0.0f || std::isnan(value) ? statement->ifList : statement->elseList;
            if (branch != nullptr) {
                caller->RunScriptList(branch);
            }
            // The branch may have destroyed this list and the statement with it.
            if (!IsLive(this)) {
                return;
            }
        }
        if (statement->handler != nullptr) {
            statement->handler(caller, &statement->parms);
        }
    }
}

void zkScriptList::FixupParms(zkWindow* owner) {
    for (int i = 0; i < statements.Num(); i++) {
        zkScriptStatement* statement = statements[i];
        statement->FixupParms(owner);
        if (statement->ifList != nullptr) {
            statement->ifList->FixupParms(owner);
        }
        if (statement->elseList != nullptr) {
            statement->elseList->FixupParms(owner);
        }
    }
}

int zkScriptList::MemorySize() const {
    int size = static_cast<int>(sizeof(*this));
    for (int i = 0; i < statements.Num(); i++) {
        size += statements[i]->MemorySize();
    }
    return size;
}

// No count is written, so a save can be read back only by a list with the same statements bound
// the same way.
void zkScriptList::WriteToSaveGame(zkFile* f) const {
    for (int i = 0; i < statements.Num(); i++) {
        statements[i]->WriteToSaveGame(f);
    }
}

bool zkScriptList::ReadFromSaveGame(zkFile* f) {
    for (int i = 0; i < statements.Num(); i++) {
        // Stops at the first mismatch; statements before it keep the values already read.
        if (!statements[i]->ReadFromSaveGame(f)) {
            return false;
        }
    }
    return true;
}
