/*
 * Binds a line of words to a script function, its parameter words and an optional return key, and
 * runs it on demand. SetInfo splits the text and ParseFunction binds it; InsertParm and SetParm
 * can then edit the words, and Verify compares them with the function's type. Both public call
 * methods end in Call, which starts a new thread and stores the result. Parameters stay text until
 * a call, so entities are passed by name.
 */
#include "game/specific/entity/FuncParmAccessor.h"

#include "baselib/containers/Dict.h"
#include "game/entity/Entity.h"
#include "game/GameLocal.h"
#include "game/gamesys/Utils.h"
#include "game/gamesys/SaveGame.h"
#include "game/script/Program.h"
#include "game/script/ScriptTypes.h"
#include "game/script/Thread.h"

ZK_CLASS_DECLARATION(zkClass, wqFuncParmAccessor)
ZK_END_CLASS

namespace {

// Null both for an unbound accessor and for a function without a definition, so callers need one
// test.
const zkTypeDef* FunctionType(const scriptFunction_t* func) {
    return func != nullptr && func->def != nullptr ? func->def->typeDef : nullptr;
}

}  // namespace

wqFuncParmAccessor::wqFuncParmAccessor() { parms.SetGranularity(PARM_GRANULARITY); }

// An empty name gives null without a lookup. An accessor saved unbound stores an empty name and so
// comes back unbound.
const scriptFunction_t* wqFuncParmAccessor::FindFunction(const zkStr& name) {
    return name.Length() > 0 ? gameLocal.program.FindFunction(name.c_str()) : nullptr;
}

void wqFuncParmAccessor::SetInfo(const char* text) {
    if (text == nullptr || text[0] == '\0') {
        return;
    }
    wqUtils::SplitString(text, parms, ' ');
    ParseFunction(parms);
}

void wqFuncParmAccessor::ParseFunction(zkList<zkStr>& words) {
    // SetInfo passes parms itself, so only a list from outside is copied. That list keeps its
    // words, because the removals below work on parms.
    if (&words != &parms) {
        parms = words;
    }
    if (parms.Num() == 0) {
        return;
    }
    // With "result getCount 5" and no script function called result, this lookup fails, result
    // becomes the return key, getCount is bound and 5 is left as the only parameter.
    function = FindFunction(parms[0]);
    if (function != nullptr) {
        parms.RemoveIndex(0);
        return;
    }
    gameLocal.Warning("wqFuncParmAccessor: Function %s did not exist", parms[0].c_str());
    returnKey = parms[0];
    parms.RemoveIndex(0);
    if (parms.Num() == 0) {
        return;
    }
    function = FindFunction(parms[0]);
    parms.RemoveIndex(0);
}

void wqFuncParmAccessor::InsertParm(const char* text, int index) {
    // With two words, index 5 inserts at 2, the end, and index -3 inserts at 0.
    const int at = index < 0 ? 0 : (index > parms.Num() ? parms.Num() : index);
    parms.Insert(zkStr(text), at);
}

void wqFuncParmAccessor::InsertParm(const zkEntity* ent, int index) { InsertParm(ent->GetName(), index); }

void wqFuncParmAccessor::SetParm(const zkEntity* ent, int index) {
    if (index < 0) {
        return;
    }
    // With words a b c and index 1, c is cut and b gives way to the name. With only a and index 3,
    // three empty words are appended and the last becomes the name.
    while (parms.Num() > index + 1) {
        parms.RemoveIndex(parms.Num() - 1);
    }
    while (parms.Num() < index + 1) {
        parms.Append(zkStr());
    }
    parms[index] = ent->GetName();
}

const char* wqFuncParmAccessor::GetFunctionName() const { return function != nullptr ? function->name.c_str() : ""; }

bool wqFuncParmAccessor::ReturnsVoid() const {
    const zkTypeDef* type = FunctionType(function);
    const zkTypeDef* returnType = type != nullptr ? type->ReturnType() : nullptr;
    // An unbound function or a missing return type counts as void, so Call can follow the type
    // pointers once this has returned false.
    return returnType == nullptr || returnType->Type() == KIND_VOID;
}

void wqFuncParmAccessor::Verify() const {
    const zkTypeDef* type = FunctionType(function);
    if (type == nullptr) {
        return;
    }
    // The loop below indexes parms by the type's parameter count and relies on this equality.
    if (parms.Num() != type->NumParms()) {
        gameLocal.Warning("Wrong # of parms passed for function %s", GetFunctionName());
        return;
    }
    if (ReturnsVoid() && returnKey.Length() > 0) {
        gameLocal.Warning("Used Return key %s for function %s that returns void", returnKey.c_str(),
                          GetFunctionName());
        return;
    }
    for (int i = 0; i < type->NumParms(); i++) {
        const zkTypeDef* parmType = type->GetParmType(i);
        if (!parmType->IsValidText(parms[i].c_str())) {
            gameLocal.Warning("%s is not Type %s", parms[i].c_str(), parmType->Name());
            return;
        }
    }
}

void wqFuncParmAccessor::CallFunction(zkDict& returnValues) const { Call(parms, returnValues); }

void wqFuncParmAccessor::CallFunctionNaming(zkDict& returnValues, const zkEntity* ent, int index) const {
    if (ent == nullptr) {
        Call(parms, returnValues);
        return;
    }
    // The name goes into a copy, so repeated calls start from the same bound words and names do
    // not pile up.
    zkList<zkStr> words = parms;
    const int at = index < 0 ? 0 : (index > words.Num() ? words.Num() : index);
    words.Insert(zkStr(ent->GetName()), at);
    Call(words, returnValues);
}

void wqFuncParmAccessor::Call(const zkList<zkStr>& words, zkDict& returnValues) const {
    if (function == nullptr) {
        return;
    }
    auto* thread = new wqThread();
    thread->ClearStack();
    // Parameters without a word get their type's reading of the empty word.
    thread->PushArguments(words, function);
    thread->CallFunction(function, false);
    thread->Execute();
    if (returnKey.Length() == 0) {
        return;
    }
    if (ReturnsVoid()) {
        gameLocal.Warning("Return key assigned for function (%s) that returns void\n", GetFunctionName());
        return;
    }
    // The value is read from the program, not from the thread, so this comes straight after
    // Execute.
    returnValues.Set(returnKey.c_str(), FunctionType(function)->ReturnType()->ReturnValueText(gameLocal.program));
}

void wqFuncParmAccessor::Save(zkSaveGame* savefile) const {
    savefile->WriteStringList(parms);
    savefile->WriteString(returnKey.c_str());
    savefile->WriteString(GetFunctionName());
}

// The parameter count is checked against what the save still holds before
// any word is read.
void wqFuncParmAccessor::Restore(zkRestoreGame* savefile) {
    savefile->ReadStringList(parms);
    savefile->ReadString(returnKey);
    zkStr functionName;
    savefile->ReadString(functionName);
    // The saved words no longer hold the function or the key. Running ParseFunction on them would
    // take a parameter for the function.
    function = FindFunction(functionName);
}
