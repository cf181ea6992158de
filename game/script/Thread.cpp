/*
 * Runs script threads as objects in the class event queue. The constructors number and list a
 * thread and enter its function; Execute then lets the interpreter run until the script finishes
 * or sets a wait, and afterwards posts the next "<execute>", posts the removal, or leaves the
 * thread parked. The wait methods only record what is waited for, so control comes back through
 * the event queue, an owner's call, ObjectMoveDone, or the destructor of a thread that was waited
 * for. The list, the live count, the numbers in use and the current thread are shared statics that
 * Init and Unlist must keep in step.
 */
#include "game/script/Thread.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "framework/TraceResult.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/gamesys/SaveGame.h"
#include "game/entity/Entity.h"

zkThread* zkThread::currentThread = nullptr;
int zkThread::threadIndex = 0;
std::vector<zkThread*> zkThread::threadList;
// Equals the number of non-null places in threadList between list operations.
// SqueezeOutEndedThreads subtracts it from the list size to count the holes, so a place must not
// be filled or emptied without adjusting it.
int zkThread::liveThreadCount = 0;
std::unordered_map<int, int> zkThread::liveNumbers;

namespace {

traceResult_t sharedTrace;

// Entity number 0 is a valid entity, so a cleared result has to carry NO_ENTITY_NUMBER explicitly
// to say that nothing was hit.
void ResetTrace() {
    sharedTrace = traceResult_t{};
    sharedTrace.c.entityNum = NO_ENTITY_NUMBER;
}
}  // namespace

traceResult_t& zkThread::TraceResult() { return sharedTrace; }

// --- construction ---

void zkThread::Init() {
    if (liveThreadCount >= MAX_LIVE_THREADS) {
        gameLocal.Error("too many script threads (%d running)", liveThreadCount);
    }
    // Skips numbers that a listed thread still holds, which can happen after Restore has brought
    // in saved numbers. Number 0 is not handed out, because CurrentThreadNum and ObjectMoveDone
    // use it for no thread.
    do {
        threadIndex++;
        if (threadIndex == 0) {
            threadIndex = 1;
        }
    } while (liveNumbers.count(threadIndex) != 0);
    HoldNumber(threadIndex);
    // Must come before this thread takes its listIndex: squeezing moves the entries, and the hole
    // count is right only while liveThreadCount and the list both leave this thread out.
    SqueezeOutEndedThreads();
    listIndex = static_cast<int>(threadList.size());
    threadList.push_back(this);
    liveThreadCount++;
    creationTime = gameLocal.time;
    lastExecuteTime = 0;
    ownerDriven = false;
    ClearWaits();
    interpreter.SetOwnerThread(this);
}

// C++ does not run ~zkThread for an object whose constructor throws, so without the Unlist here
// threadList would keep a pointer to freed memory. If a restart has already unlisted the thread,
// that second Unlist changes nothing in the list. The creation message comes last, so a thread
// that failed to enter its function is not announced.
template <typename EntryStep>
void zkThread::EnterOrUnlist(EntryStep&& enter) {
    entering = true;
    try {
        enter();
    } catch (...) {
        entering = false;
        Unlist();
        throw;
    }
    entering = false;
    PrintCreation();
}

void zkThread::PrintCreation() const {
    if (g_debugScript.GetBool()) {
        gameLocal.Printf("%d: create thread (%d) '%s'\n", gameLocal.time, threadNumber, threadName.c_str());
    }
}

zkThread::zkThread() {
    Init();
    zkStr::FormatTo(threadName, "thread_%d", threadNumber);
    PrintCreation();
}

// The constructors that enter a function can fail on a malformed program.
zkThread::zkThread(const scriptFunction_t* func) {
    Init();
    EnterOrUnlist([&] {
        threadName = func != nullptr ? func->name.c_str() : "";
        interpreter.EnterFunction(func, false);
    });
}

zkThread::zkThread(zkInterpreter* source, const scriptFunction_t* func, int argBytes) {
    Init();
    EnterOrUnlist([&] { interpreter.EnterThreadFunction(*source, func, argBytes); });
}

zkThread::zkThread(zkInterpreter* source, zkEntity* self, const scriptFunction_t* func, int argBytes) {
    Init();
    // The owner is kept as a spawn id rather than a pointer, and is set before the entry step so
    // that it is already in place while the function is entered.
    ownerHandle = gameLocal.GetSpawnId(self);
    hasOwner = 1;
    EnterOrUnlist([&] { interpreter.EnterThreadFunction(*source, func, argBytes); });
}

zkThread* zkThread::NewOwnerDriven() {
    auto* thread = new zkThread();
    thread->DisableAutoRemove();
    thread->ownerDriven = true;
    thread->CancelEvents(&EV_Thread_Execute);
    return thread;
}

// Numbers are counted, not just marked, because two threads can briefly share one during a
// restore. Say Init gave threads 1 and 2, and their saved numbers are 2 and 5: after the first
// Restore number 2 counts twice, and the second Restore releases one of these and holds 5.
void zkThread::HoldNumber(int number) {
    threadNumber = number;
    liveNumbers[number]++;
}

void zkThread::ReleaseNumber() {
    auto it = liveNumbers.find(threadNumber);
    if (it != liveNumbers.end() && --it->second <= 0) {
        liveNumbers.erase(it);
    }
}

// Can be called repeatedly: listIndex is -1 after the first call, so the counters are adjusted
// once. The place is set to null and not erased, which keeps the listIndex of the other threads
// right and lets loops over the list go on.
void zkThread::Unlist() {
    if (listIndex >= 0) {
        threadList[static_cast<size_t>(listIndex)] = nullptr;
        listIndex = -1;
        liveThreadCount--;
        ReleaseNumber();
    }
    if (currentThread == this) {
        currentThread = nullptr;
    }
}

void zkThread::SqueezeOutEndedThreads() {
    const size_t holes = threadList.size() - static_cast<size_t>(liveThreadCount);
    // With 10 places and 6 live threads there are 4 holes, 8 is less than 10, and the list stays
    // as it is; with 5 live threads the 5 holes reach half and the list is packed.
    if (holes * 2 < threadList.size()) {
        return;
    }
    size_t kept = 0;
    for (zkThread* thread : threadList) {
        if (thread != nullptr) {
            thread->listIndex = static_cast<int>(kept);
            // Packing in place works because kept never passes the position being read, and it
            // preserves the oldest-first order.
            threadList[kept++] = thread;
        }
    }
    threadList.resize(kept);
}

bool zkThread::IsListed(const zkThread* thread) {
    return thread != nullptr && std::find(threadList.begin(), threadList.end(), thread) != threadList.end();
}

zkThread::~zkThread() {
    if (g_debugScript.GetBool()) {
        gameLocal.Printf("%d: end thread (%d) '%s'\n", gameLocal.time, threadNumber, threadName.c_str());
    }
    Unlist();
    // A restart deletes every thread, the game's frame-command thread included.
    if (gameLocal.frameCommandsThread == this) {
        gameLocal.frameCommandsThread = nullptr;
    }
    // Takes this thread out of the waiter count of the thread it was waiting for; otherwise that
    // count would stay too high and point to a waiter that no longer exists.
    WaitForThreadToEnd(nullptr);
    // Each waiter handled lowers waiters through WaitForThreadToEnd, directly or by way of
    // ClearWaits, so the walk stops after the last one and is skipped when nobody waits.
    for (size_t i = 0; i < threadList.size() && waiters > 0; i++) {
        zkThread* waiter = threadList[i];
        if (waiter == nullptr || waiter->waitingForThread != this) {
            continue;
        }
        if (waiter->interpreter.threadDying) {
            // Not woken, but no longer pointing at a thread that is gone.
            waiter->WaitForThreadToEnd(nullptr);
        } else {
            waiter->ClearWaits();
            waiter->Wake();
        }
    }
}

// --- scheduling ---

void zkThread::ClearWaits() {
    waitingForEntity = NO_ENTITY_NUMBER;
    waitingUntil = 0;
    WaitForThreadToEnd(nullptr);
    waitingForPvsEntity = NO_ENTITY_NUMBER;
}

// Every change of waitingForThread has to go through here, since the destructor trusts waiters to
// decide whether to search the list. Setting the same thread again is harmless: the count goes
// down and up by one.
void zkThread::WaitForThreadToEnd(zkThread* thread) {
    if (waitingForThread != nullptr) {
        waitingForThread->waiters--;
    }
    waitingForThread = thread;
    if (thread != nullptr) {
        thread->waiters++;
    }
}

void zkThread::Wake() {
    // Cancelling first keeps a thread that already had a timed "<execute>" pending from running a
    // second time when the old one comes due.
    CancelEvents(&EV_Thread_Execute);
    PostEventMS(&EV_Thread_Execute, gameLocal.time <= 0 ? 1 : 0);
}

bool zkThread::Execute() {
    // An owner may call Execute every frame, so its time waits are checked here: with waitingUntil
    // at 500 and the time at 484 the call returns false and the wait stays. Other threads rely on
    // the delay of their posted event.
    if (ownerDriven && gameLocal.time < waitingUntil) {
        return false;
    }
    // A wait for an entity to come into the player's PVS is polled every PVS_RECHECK_MS. If the
    // entity no longer exists, the wait ends and the script goes on.
    if (waitingForPvsEntity != NO_ENTITY_NUMBER) {
        zkEntity* ent = gameLocal.entities[waitingForPvsEntity];
        if (ent != nullptr) {
            if (!gameLocal.InPlayerPVS(ent)) {
                PostEventMS(&EV_Thread_Execute, PVS_RECHECK_MS);
                return false;
            }
        }
        ClearWaits();
    }

    // Threads can run nested, one starting another from inside its own statement, so the earlier
    // current thread is put back on leaving. Doing it in a destructor covers an exception from the
    // interpreter too.
    zkThread* previous = currentThread;
    currentThread = this;
    struct RestoreCurrent {
        zkThread* previous;
        ~RestoreCurrent() { currentThread = previous; }
    } restore{previous};

    lastExecuteTime = gameLocal.time;
    // Clearing before the run means that any wait found afterwards was set by the script during
    // this run.
    ClearWaits();
    const bool done = interpreter.Execute();
    if (done) {
        ClearWaits();
        interpreter.doneProcessing = true;
        interpreter.threadDying = true;
        if (interpreter.terminateOnExit) {
            // Removal is posted instead of deleting at once, because this method and its callers
            // are still using the object.
            PostEventMS(&EV_ImmediateRemove, 0);
        }
    } else if (!ownerDriven) {
        // A WaitMS(100) at time 1000 sets waitingUntil to 1100 and posts the next run 100 ms
        // ahead. With neither a time wait nor a multi-frame event nothing is posted here, and the
        // thread stays parked until something wakes or starts it.
        if (lastExecuteTime < waitingUntil) {
            PostEventMS(&EV_Thread_Execute, waitingUntil - lastExecuteTime);
        } else if (interpreter.InMultiFrameEvent()) {
            PostEventMS(&EV_Thread_Execute, USERCMD_MSEC);
        }
    }
    return done;
}

bool zkThread::Start() {
    CancelEvents(&EV_Thread_Execute);
    return Execute();
}

void zkThread::DelayedStart(int delayMs) {
    CancelEvents(&EV_Thread_Execute);
    if (gameLocal.time <= 0) {
        // Gives the first frame the same minimum as Wake: at time 0 a delay of 0 becomes 1 ms.
        delayMs++;
    }
    PostEventMS(&EV_Thread_Execute, delayMs < 0 ? 0 : delayMs);
}

// Sets up the call without running it; the function starts at the next Execute. Any wait of the
// previous function is dropped so that it can't hold back the new one.
void zkThread::CallFunction(zkEntity* self, const scriptFunction_t* func, bool clearStack) {
    ClearWaits();
    interpreter.EnterObjectFunction(self, func, clearStack);
}

void zkThread::CallFunction(const scriptFunction_t* func, bool clearStack) {
    ClearWaits();
    interpreter.EnterFunction(func, clearStack);
}

// Tests the waits without changing them, unlike Execute. A missing PVS entity does not count as
// waiting, and a waitingUntil of 0 means that there is no time wait.
bool zkThread::IsWaiting() const {
    if (waitingForThread != nullptr || waitingForEntity != NO_ENTITY_NUMBER) {
        return true;
    }
    if (waitingForPvsEntity != NO_ENTITY_NUMBER) {
        zkEntity* ent = gameLocal.entities[waitingForPvsEntity];
        if (ent != nullptr && !gameLocal.InPlayerPVS(ent)) {
            return true;
        }
    }
    return waitingUntil != 0 && gameLocal.time < waitingUntil;
}

// Only marks the thread as dying. It stays listed, and threads waiting for it are woken when it is
// deleted, not here.
void zkThread::End() {
    ClearWaits();
    interpreter.doneProcessing = true;
    interpreter.threadDying = true;
}

void zkThread::Pause() {
    ClearWaits();
    interpreter.doneProcessing = true;
}

// A wait that would end at once (0 ms, or a negative or tiny time) waits
// one frame instead: "<execute>" is only posted for a time still ahead, so
// a wait ending now would park the thread until something else woke it.
void zkThread::WaitMS(int ms) {
    ClearWaits();
    interpreter.doneProcessing = true;
    // An owner-driven thread keeps even a wait of 0, since its owner's next Execute call resumes
    // it without a posted event.
    waitingUntil = gameLocal.time + (ms > 0 || ownerDriven ? ms : USERCMD_MSEC);
}

void zkThread::WaitSec(float seconds) {
    const float ms = seconds * MS_PER_SECOND;
    // The test ms != ms is true only for NaN, whose conversion to int is undefined. NaN, zero and
    // negative times become 0, and 0.0005 seconds gives 0.5 ms, which truncates to 0 as well.
    WaitMS(ms >= 2147483647.0f ? 2147483647 - gameLocal.time : ms <= 0.0f || ms != ms ? 0 : static_cast<int>(ms));
}

void zkThread::WaitFrame() {
    ClearWaits();
    interpreter.doneProcessing = true;
    // An owner-driven thread gets no end time: waitingUntil stays 0, so the owner's next Execute
    // call carries on.
    if (!ownerDriven) {
        waitingUntil = gameLocal.time + USERCMD_MSEC;
    }
}

void zkThread::Error(const char* fmt, ...) const {
    char text[SCRIPT_MESSAGE_CHARS];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof(text), fmt, args);
    va_end(args);
    // The finished text goes through "%s" so that a percent sign in it is not read as another
    // format. Text beyond SCRIPT_MESSAGE_CHARS is cut off.
    interpreter.Error("%s", text);
}

void zkThread::Warning(const char* fmt, ...) const {
    char text[SCRIPT_MESSAGE_CHARS];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof(text), fmt, args);
    va_end(args);
    interpreter.Warning("%s", text);
}

void zkThread::PushArgument(const void* value, int bytes, int slotBytes) {
    // slotBytes must not exceed SCRIPT_STRING_BYTES. A 1-byte value for a 4-byte slot is followed
    // by three zero bytes, and a value longer than its slot is cut.
    uint8_t slot[SCRIPT_STRING_BYTES] = {};
    std::memcpy(slot, value, static_cast<size_t>(bytes < slotBytes ? bytes : slotBytes));
    if (slotBytes == SCRIPT_STRING_BYTES) {
        interpreter.PushString(reinterpret_cast<const char*>(slot));
    } else if (slotBytes == SCRIPT_VECTOR_SLOT_BYTES) {
        interpreter.PushVector(reinterpret_cast<const float*>(slot));
    } else {
        int32_t word;
        // Copies the bits unchanged, so a float argument reaches the stack as its bit pattern and
        // is not converted to an integer.
        std::memcpy(&word, slot, sizeof(word));
        interpreter.Push(word);
    }
}

// --- the thread list ---

zkThread* zkThread::GetThread(int number) {
    for (zkThread* thread : threadList) {
        if (thread != nullptr && thread->threadNumber == number) {
            return thread;
        }
    }
    return nullptr;
}

void zkThread::KillThread(const char* name) {
    const char* star = std::strchr(name, '*');
    // Only the characters before the first star are compared: "door*" gives length 4 and ends
    // "door_1", while "*" gives length 0 and ends every listed thread.
    const size_t length = star != nullptr ? static_cast<size_t>(star - name) : std::strlen(name);
    for (zkThread* thread : threadList) {
        if (thread != nullptr && std::strncmp(thread->threadName.c_str(), name, length) == 0) {
            thread->End();
        }
    }
}

void zkThread::ObjectMoveDone(int number, zkEntity* entity) {
    if (number == 0) {
        return;
    }
    zkThread* thread = GetThread(number);
    // The thread may have gone on to another wait since the move began, so it is woken only if it
    // still waits for this very entity.
    if (thread != nullptr && entity != nullptr && thread->waitingForEntity == entity->entityNumber) {
        thread->ClearWaits();
        thread->Wake();
    }
}

bool zkThread::BeginMultiFrameEvent(zkEntity* ent, const zkEventDef* event) {
    if (currentThread == nullptr) {
        gameLocal.Error("zkThread::BeginMultiFrameEvent called without a current thread");
    }
    return currentThread->interpreter.BeginMultiFrameEvent(ent, event);
}

void zkThread::EndMultiFrameEvent(zkEntity* ent, const zkEventDef* event) {
    if (currentThread == nullptr) {
        gameLocal.Error("zkThread::EndMultiFrameEvent called without a current thread");
    }
    currentThread->interpreter.EndMultiFrameEvent(ent, event);
}

void zkThread::ReturnFloat(float value) { *gameLocal.program.GetReturnDef()->value.floatPtr = value; }

// Integers are returned as floats, which are exact up to 16777216; 16777217 comes back as
// 16777216.
void zkThread::ReturnInt(int value) { ReturnFloat(static_cast<float>(value)); }

void zkThread::ReturnVector(const zkVec3& value) {
    float* slot = gameLocal.program.GetReturnDef()->value.floatPtr;
    slot[0] = value.x, slot[1] = value.y, slot[2] = value.z;
}

void zkThread::ReturnString(const char* text) {
    zkStr::Copynz(gameLocal.program.GetReturnStringDef()->value.stringPtr, text, SCRIPT_STRING_BYTES);
}

void zkThread::ReturnEntity(zkEntity* ent) { gameLocal.program.SetReturnEntity(ent); }

void zkThread::Restart() {
    threadIndex = 0;
    currentThread = nullptr;
    // Newest first, as they were made; a deleted thread leaves its place empty.
    for (size_t i = threadList.size(); i-- > 0;) {
        zkThread* thread = threadList[i];
        // Deleting a thread still under construction would free it twice, as its failed
        // constructor frees it too. Once unlisted here, its own later Unlist leaves the reset
        // counters alone.
        if (thread != nullptr && thread->entering) {
            thread->Unlist();
        } else {
            delete thread;
        }
    }
    threadList.clear();
    liveThreadCount = 0;
    liveNumbers.clear();
    ResetTrace();
}

void zkThread::ListThreads_f(const zkCmdArgs&) {
    for (const zkThread* thread : threadList) {
        if (thread == nullptr) {
            continue;
        }
        gameLocal.Printf("%3i: %-20s : %s(%d)\n", thread->threadNumber, thread->threadName.c_str(),
                         thread->interpreter.CurrentFileName(), thread->interpreter.CurrentLineNumber());
    }
    gameLocal.Printf("%d active threads\n\n", liveThreadCount);
}

// --- save record ---

void zkThread::Save(zkSaveGame* savefile) const {
    savefile->WriteInt(threadNumber);
    savefile->WriteObject(waitingForThread);
    savefile->WriteInt(waitingForEntity);
    savefile->WriteInt(waitingUntil);
    interpreter.Save(savefile);
    savefile->WriteDict(&spawnArgs);
    savefile->WriteString(threadName.c_str());
    savefile->WriteInt(lastExecuteTime);
    savefile->WriteInt(creationTime);
    savefile->WriteBool(ownerDriven);
    savefile->WriteInt(waitingForPvsEntity);
}

namespace {
bool ValidEntityNumber(int number) { return number == NO_ENTITY_NUMBER || (number >= 0 && number < MAX_GENTITIES); }
}  // namespace

void zkThread::Restore(zkRestoreGame* savefile) {
    int number = 0;
    savefile->ReadInt(number);
    // Has to come before HoldNumber, which overwrites the threadNumber that the release looks up.
    ReleaseNumber();
    HoldNumber(number);
    // Read into a local so that WaitForThreadToEnd can count this waiter. Filling the field
    // directly would leave the other thread's waiters too low, and its destructor could miss this
    // one.
    zkThread* waitedFor = nullptr;
    savefile->ReadObject(waitedFor);
    WaitForThreadToEnd(waitedFor);
    savefile->ReadInt(waitingForEntity);
    savefile->ReadInt(waitingUntil);
    interpreter.Restore(savefile);
    savefile->ReadDict(&spawnArgs);
    savefile->ReadString(threadName);
    savefile->ReadInt(lastExecuteTime);
    savefile->ReadInt(creationTime);
    savefile->ReadBool(ownerDriven);
    savefile->ReadInt(waitingForPvsEntity);
    // Execute and IsWaiting use waitingForPvsEntity as an index into gameLocal.entities, so a
    // number from a damaged save must be rejected before either runs.
    if (!ValidEntityNumber(waitingForEntity) || !ValidEntityNumber(waitingForPvsEntity)) {
        savefile->Error("zkThread::Restore: waited-for entity out of range");
    }
}

// --- wqThread ---

bool wqThread::PushArguments(const zkList<zkStr>& texts, const scriptFunction_t* func) {
    const zkTypeDef* type = func != nullptr && func->def != nullptr ? func->def->typeDef : nullptr;
    if (type == nullptr) {
        return false;
    }
    // The parameter count decides how many values are pushed: extra texts are ignored, and a
    // parameter without a text is still pushed so that the arguments fill their places.
    for (int i = 0; i < type->NumParms(); i++) {
        type->GetParmType(i)->PushArgFromText(i < texts.Num() ? texts[i].c_str() : "", this);
    }
    return true;
}

// Entities are pushed as number plus one, which leaves 0 for null: entity 0 is pushed as 1.
void wqThread::PushEntity(zkEntity* ent) { interpreter.Push(ent != nullptr ? ent->entityNumber + 1 : 0); }

// Pushes the bit pattern: 1.0 goes on the stack as 1065353216, whereas PushInt(1) pushes a plain
// 1, so the two are not interchangeable.
void wqThread::PushFloat(float value) {
    int32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    interpreter.Push(bits);
}

void wqThread::PushInt(int value) { interpreter.Push(value); }

void wqThread::PushString(const char* text) { interpreter.PushString(text); }

void wqThread::PushVector(const zkVec3& value) { interpreter.PushVector(value.ToFloatPtr()); }
