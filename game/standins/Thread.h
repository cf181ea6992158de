#ifndef GAME_STANDINS_THREAD_H
#define GAME_STANDINS_THREAD_H

// Stand-in for the script thread until the interpreter is built: its type
// record (the network-client event filter lets threads through), a name, the
// function it was made for, the list of live threads, the arguments game
// code pushes for a call, and the first few system events ("sys.print") so
// that scripts can declare and compile calls of them. There is no
// interpreter, so a thread has nothing to run: starting it finishes it at
// once, and a delayed start removes it at the next event service, as a
// finished thread removes itself.

#include "baselib/containers/LinkList.h"
#include "baselib/containers/List.h"
#include "baselib/text/Str.h"
#include "game/gamesys/Class.h"

class zkCmdArgs;
class zkEntity;
struct scriptFunction_t;
using zkScriptFunction = scriptFunction_t;

class zkThread : public zkClass {
    ZK_CLASS_PROTOTYPE(zkThread)

public:
    zkThread();
    explicit zkThread(const zkScriptFunction* func);
    ~zkThread() override;

    // The thread the interpreter is running; null outside script execution.
    static zkThread* CurrentThread() { return nullptr; }
    // Deletes every live thread (a program restart or shutdown).
    static void KillThreads();
    static int NumThreads() { return threadList.Num(); }
    // Prints every live thread: number, name, function and line (0: no interpreter tracks lines).
    static void ListThreads_f(const zkCmdArgs& args);
    // The live threads in the order they were made.
    static zkThread* FirstThread() { return threadList.Next(); }
    zkThread* NextThread() const { return threadNode.Next(); }

    // Name, function (by name) and whether it removes itself when done.
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    // Appends a call argument: the value's bytes, zero-padded to its stack slot.
    void PushArgument(const void* value, int bytes, int slotBytes);
    const zkList<unsigned char>& PushedArguments() const { return pushedArguments; }

    void SetThreadName(const char* newName) { name = newName; }
    const char* GetThreadName() const { return name.c_str(); }
    // A thread that stays when its script ends.
    void DisableAutoRemove() { autoRemove = false; }
    // True when the thread finished in this run, which it always does.
    bool Start() { return true; }
    // Sets the function the next Execute runs, with self as its entity.
    void CallFunction(zkEntity* self, const zkScriptFunction* func, bool clearStack);
    // Says in one line that no interpreter exists to run the function, and returns false.
    bool Execute();
    // Reports of game code that runs inside this thread's script: the
    // interpreter adds the script position, so without one they go to the
    // engine as they are.
    void Warning(const char* text) const;
    [[noreturn]] void Error(const char* text) const;
    // Runs (and so ends) the thread at the next event service.
    void DelayedStart(int delay);

private:
    void Event_Print(const char* text);
    void Event_Println(const char* text);

    zkStr name;
    zkList<unsigned char> pushedArguments;
    const zkScriptFunction* function = nullptr;
    bool autoRemove = true;
    zkLinkList<zkThread> threadNode;
    static zkLinkList<zkThread> threadList;
};

// The system events the stand-in answers (defined last, so no other event is renumbered).
extern const zkEventDef EV_Thread_Print;
extern const zkEventDef EV_Thread_Println;

#endif
