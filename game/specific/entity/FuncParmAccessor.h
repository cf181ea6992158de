#ifndef GAME_SPECIFIC_FUNCPARMACCESSOR_H
#define GAME_SPECIFIC_FUNCPARMACCESSOR_H

// A script-function call bound from one spawn-argument text:
//
//   [returnKey] functionName parameter ...
//
// The first word is the function when a script function of that name
// exists; otherwise it is the key that receives the return value and the
// second word is the function. Owners hold one by value per bindable call,
// bind it once after spawning and call it later on a fresh script thread,
// the words converted to the function's parameter types. Every problem is a
// warning: a binding that fails leaves the accessor unbound and its calls
// do nothing.

#include "baselib/containers/List.h"
#include "baselib/text/Str.h"
#include "game/gamesys/Class.h"

class zkDict;
class zkEntity;
struct scriptFunction_t;

class wqFuncParmAccessor : public zkClass {
    ZK_CLASS_PROTOTYPE(wqFuncParmAccessor)

public:
    static constexpr int PARM_GRANULARITY = 16;
    // A "callRefActivator" call names its caller first and the activator second.
    static constexpr int ACTIVATOR_PARM = 1;

    wqFuncParmAccessor();

    // Appends the text's words to the parameters and binds; an empty text changes nothing.
    void SetInfo(const char* text);
    // Binds from the words: the function (after the return key, when the
    // first word names no function) is taken out, the rest are its parameters.
    void ParseFunction(zkList<zkStr>& words);
    // Inserts the text at the index, clamped to the list.
    void InsertParm(const char* text, int index);
    void InsertParm(const zkEntity* ent, int index);
    // Cuts or extends the list to index + 1 words and puts the entity's name last.
    void SetParm(const zkEntity* ent, int index);
    // Warns about a parameter count, return key or word the function does not fit; changes nothing.
    void Verify() const;
    // Runs the function now on a new thread; a return value lands in the dictionary under the return key.
    void CallFunction(zkDict& returnValues) const;
    // As CallFunction with the entity's name inserted at the index for this
    // call only (nothing inserted without an entity).
    void CallFunctionNaming(zkDict& returnValues, const zkEntity* ent, int index) const;

    const scriptFunction_t* GetFunction() const { return function; }
    // The bound function's name, empty when unbound.
    const char* GetFunctionName() const;
    const zkList<zkStr>& GetParms() const { return parms; }
    const char* GetReturnKey() const { return returnKey.c_str(); }

    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

private:
    static const scriptFunction_t* FindFunction(const zkStr& name);
    bool ReturnsVoid() const;
    void Call(const zkList<zkStr>& words, zkDict& returnValues) const;

    zkList<zkStr> parms;
    zkStr returnKey;
    const scriptFunction_t* function = nullptr;
};

#endif
