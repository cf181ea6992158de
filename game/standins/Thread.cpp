/*
 * Keeps script threads as named, listed objects without running any script. Each constructor links
 * the thread into the static list through the thread's own node and the destructor unlinks it, so
 * KillThreads and ListThreads_f can walk the live ones. CallFunction only records a function, and
 * Execute reports its name and returns false.
 */
#include "game/standins/Thread.h"

#include "baselib/core/Exception.h"
#include "framework/Common.h"
#include "game/GameLocal.h"
#include "game/gamesys/SaveGame.h"

ZK_CLASS_DECLARATION(zkClass, zkThread)
    ZK_EVENT(EV_Thread_Print, zkThread::Event_Print)
    ZK_EVENT(EV_Thread_Println, zkThread::Event_Println)
ZK_END_CLASS

zkLinkList<zkThread> zkThread::threadList;

zkThread::zkThread() {
    threadNode.SetOwner(this);
    threadNode.AddToEnd(threadList);
}

// Delegates to the default constructor, so that this thread joins the list too.
zkThread::zkThread(const zkScriptFunction* func) : zkThread() { function = func; }

zkThread::~zkThread() { threadNode.Remove(); }

void zkThread::KillThreads() {
    // Deleting the head unlinks it in the destructor, so Next gives a new head each time and the
    // loop ends on an empty list.
    while (zkThread* thread = threadList.Next()) {
        delete thread;
    }
}

void zkThread::DelayedStart(int delay) {
    // A negative delay counts as 0. With auto-removal disabled nothing is posted and the thread
    // stays.
    if (autoRemove) {
        PostEventMS(&EV_Remove, delay < 0 ? 0 : delay);
    }
}

void zkThread::Save(zkSaveGame* savefile) const {
    savefile->WriteString(name.c_str());
    // The function goes out by name and is looked up again on restore; an empty name stands for no
    // function.
    savefile->WriteString(function != nullptr ? function->name.c_str() : "");
    savefile->WriteBool(autoRemove);
}

void zkThread::Restore(zkRestoreGame* savefile) {
    savefile->ReadString(name);
    zkStr functionName;
    savefile->ReadString(functionName);
    function = functionName.Length() > 0 ? gameLocal.program.FindFunction(functionName.c_str()) : nullptr;
    savefile->ReadBool(autoRemove);
}

void zkThread::ListThreads_f(const zkCmdArgs&) {
    int count = 0;
    for (const zkThread* thread = FirstThread(); thread != nullptr; thread = thread->NextThread()) {
        gameLocal.Printf("%3i: %-20s : %s(%d)\n", count, thread->name.c_str(),
                         thread->function != nullptr ? thread->function->name.c_str() : "", 0);
        count++;
    }
    gameLocal.Printf("%d active threads\n\n", count);
}

void zkThread::CallFunction(zkEntity* /*self*/, const zkScriptFunction* func, bool /*clearStack*/) { function = func; }

bool zkThread::Execute() {
    gameLocal.Printf("thread '%s': the script interpreter is not built yet; '%s' not run\n", name.c_str(),
                     function != nullptr ? function->name.c_str() : "");
    return false;
}

void zkThread::PushArgument(const void* value, int bytes, int slotBytes) {
    const unsigned char* data = static_cast<const unsigned char*>(value);
    for (int i = 0; i < slotBytes; i++) {
        // A 1-byte value in a 4-byte slot appends that byte and three zeros; bytes past the slot
        // size are dropped.
        pushedArguments.Append(i < bytes ? data[i] : 0);
    }
}

void zkThread::Event_Print(const char* text) { gameLocal.Printf("%s", text); }

void zkThread::Event_Println(const char* text) { gameLocal.Printf("%s\n", text); }

void zkThread::Warning(const char* text) const { common->Warning("%s", text); }

void zkThread::Error(const char* text) const {
    common->Error("%s", text);
    // Keeps the [[noreturn]] promise even if the engine's Error comes back.
    throw zkException(text);
}
