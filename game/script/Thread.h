#ifndef GAME_SCRIPT_THREAD_H
#define GAME_SCRIPT_THREAD_H

// A script thread: one running activation of a script function with its own
// interpreter, a number and a name, scheduled through the class event
// queue. A thread posts its own "<execute>" for the time its wait ends;
// entities and dying threads wake the threads that wait for them; a thread
// started by a script statement runs at once, nested in the caller's
// statement, until it first waits. The system library scripts call on
// `sys` is this class's event table (ThreadSysEvents.cpp).

#include <unordered_map>
#include <vector>

#include "baselib/containers/Dict.h"
#include "baselib/containers/List.h"
#include "baselib/math/Vector.h"
#include "baselib/text/Str.h"
#include "game/GameLocal.h"
#include "game/gamesys/Class.h"
#include "game/script/Interpreter.h"

class zkCmdArgs;
class zkEntity;
struct traceResult_t;

class zkThread : public zkClass {
    ZK_CLASS_PROTOTYPE(zkThread)

public:
    static constexpr int PVS_RECHECK_MS = 1000;
    // Live threads at most: a map's actors, movers and scripts use a few
    // hundred; a script that starts threads in a loop meets this instead of
    // taking all memory.
    static constexpr int MAX_LIVE_THREADS = 4096;

    zkThread();
    explicit zkThread(const scriptFunction_t* func);
    zkThread(zkInterpreter* source, const scriptFunction_t* func, int argBytes);
    zkThread(zkInterpreter* source, zkEntity* self, const scriptFunction_t* func, int argBytes);
    ~zkThread() override;

    // True when the thread has finished.
    bool Execute();
    // Cancels a pending "<execute>" and runs the thread now.
    bool Start();
    void DelayedStart(int delayMs);
    void CallFunction(zkEntity* self, const scriptFunction_t* func, bool clearStack);
    void CallFunction(const scriptFunction_t* func, bool clearStack);
    bool IsWaiting() const;
    void End();
    void Pause();
    void WaitMS(int ms);
    void WaitSec(float seconds);
    void WaitFrame();
    void SetThreadName(const char* name) { threadName = name; }
    const char* GetThreadName() const { return threadName.c_str(); }
    int GetThreadNum() const { return threadNumber; }
    void DisableAutoRemove() { interpreter.terminateOnExit = false; }
    bool IsDying() const { return interpreter.threadDying; }
    bool HasOwner() const { return hasOwner != 0; }
    int OwnerHandle() const { return ownerHandle; }
    zkInterpreter& GetInterpreter() { return interpreter; }
    const zkInterpreter& GetInterpreter() const { return interpreter; }
    // Reports of code running inside this thread's script, with the script position added.
    [[noreturn]] void Error(const char* fmt, ...) const __attribute__((format(printf, 2, 3)));
    void Warning(const char* fmt, ...) const __attribute__((format(printf, 2, 3)));

    // Appends a call argument: the value's bytes, zero-padded to its stack slot.
    void PushArgument(const void* value, int bytes, int slotBytes);

    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    static zkThread* CurrentThread() { return currentThread; }
    // A thread its owner runs: it stays when its function returns and does
    // not start on its own (the start a new thread posts is cancelled).
    static zkThread* NewOwnerDriven();
    static int CurrentThreadNum() { return currentThread != nullptr ? currentThread->threadNumber : 0; }
    static zkThread* GetThread(int number);
    // How many threads are alive.
    static int NumThreads() { return liveThreadCount; }
    // Calls visit with each live thread, oldest first. Visit must make or delete no thread.
    template <typename Visit>
    static void ForEachThread(Visit&& visit) {
        for (zkThread* thread : threadList) {
            if (thread != nullptr) {
                visit(thread);
            }
        }
    }
    // Whether the pointer names a live thread; it is compared, never followed.
    static bool IsListed(const zkThread* thread);
    static void KillThread(const char* name);
    static void ObjectMoveDone(int threadNumber, zkEntity* entity);
    static bool BeginMultiFrameEvent(zkEntity* ent, const zkEventDef* event);
    static void EndMultiFrameEvent(zkEntity* ent, const zkEventDef* event);
    static void ReturnFloat(float value);
    static void ReturnInt(int value);
    static void ReturnVector(const zkVec3& value);
    static void ReturnString(const char* text);
    static void ReturnEntity(zkEntity* ent);
    // Deletes every thread and forgets the counter and the trace result.
    static void Restart();
    static void ListThreads_f(const zkCmdArgs& args);
    // The result of the last "trace" or "tracePoint" of any thread.
    static traceResult_t& TraceResult();

protected:
    // Sets waitingForThread, keeping the count of the waited-for thread's waiters.
    void WaitForThreadToEnd(zkThread* thread);

    zkThread* waitingForThread = nullptr;
    // How many threads wait for this one to end: an ending thread looks for its waiters only when it has any.
    int waiters = 0;
    int waitingForEntity = NO_ENTITY_NUMBER;
    int waitingUntil = 0;
    int waitingForPvsEntity = NO_ENTITY_NUMBER;
    int ownerHandle = 0;
    int hasOwner = 0;
    zkDict spawnArgs;
    int threadNumber = 0;
    zkStr threadName;
    int lastExecuteTime = 0;
    int creationTime = 0;

public:
    bool ownerDriven = false;

protected:
    // Last: its stacks would put the fields after it 14 KB away from the rest.
    zkInterpreter interpreter;

private:
    static zkThread* currentThread;
    static int threadIndex;
    // The threads, oldest first. A thread that ends leaves a hole where it stood, so that ending one costs
    // nothing however many there are; the holes are squeezed out when they are half the list, before a new
    // thread is added (never while the list is being walked).
    static std::vector<zkThread*> threadList;
    static int liveThreadCount;
    int listIndex = -1;  // this thread's place in threadList; -1 when not listed
    // A constructor is entering the thread's function. A game error there may end the map, whose restart
    // then only unlists this thread: the failed construction frees it.
    bool entering = false;

    static void SqueezeOutEndedThreads();
    // How many listed threads hold each number, so a new number is found
    // without walking the list.
    static std::unordered_map<int, int> liveNumbers;

    void Init();
    // Takes the number (restores overwrite the one Init gave) or gives it up.
    void HoldNumber(int number);
    void ReleaseNumber();
    void ClearWaits();
    // Cancels a pending "<execute>" and posts one now (1 ms later at game time 0 or before).
    void Wake();
    void Unlist();
    // Runs the constructor's entry step; when it throws, the half-made thread
    // leaves the list before the error goes on.
    template <typename EntryStep>
    void EnterOrUnlist(EntryStep&& enter);
    void PrintCreation() const;

    // System events (ThreadSysEvents.cpp and ThreadSysQueries.cpp).
    void Event_Execute();
    void Event_SetThreadName(const char* name);
    void Event_TerminateThread(int num);
    void Event_Pause();
    void Event_Wait(float seconds);
    void Event_WaitFrame();
    void Event_WaitFor(zkEntity* ent);
    void Event_WaitForThread(int num);
    void Event_WaitForSilence(zkEntity* ent, float fadeTime);
    void Event_WaitPVS(zkEntity* ent);
    void Event_KillThread(const char* name);
    void Event_ThreadIsValid(int num);
    void Event_Print(const char* text);
    void Event_Println(const char* text);
    void Event_Say(const char* text);
    void Event_Assert(float value);
    void Event_Warning(const char* text);
    void Event_Error(const char* text);
    void Event_Trigger(zkEntity* ent);
    void Event_GetEntity(const char* name);
    void Event_Spawn(const char* classname);
    void Event_CopySpawnArgs(zkEntity* ent);
    void Event_SetSpawnArg(const char* key, const char* value);
    void Event_SpawnString(const char* key, const char* defaultValue);
    void Event_SpawnFloat(const char* key, float defaultValue);
    void Event_SpawnVector(const char* key, const zkVec3* defaultValue);
    void Event_GetEntitySpawnId(zkEntity* ent);
    void Event_OnSignal(int signal, zkEntity* ent, const char* func);
    void Event_ClearSignalThread(int signal, zkEntity* ent);
    void Event_SetCamera(zkEntity* ent);
    void Event_FirstPerson();
    void Event_RadiusDamage(const zkVec3* origin, zkEntity* inflictor, zkEntity* attacker, zkEntity* ignore,
                            const char* damageDefName, float power);
    void Event_SpawnProjectile(const char* defName, const zkVec3* origin, const zkVec3* dir);
    void Event_KillMonsters(const char* classname);
    void Event_Precache(const char* name);
    void Event_PrecacheDecl(int type, const char* name);
    void Event_CacheSoundShader(const char* name);
    void Event_ClearPersistantArgs();
    void Event_SetPersistantArg(const char* key, const char* value);
    void Event_GetPersistantString(const char* key);
    void Event_GetPersistantFloat(const char* key);
    void Event_GetPersistantVector(const char* key);
    void Event_SetCvar(const char* name, const char* value);
    void Event_GetCvar(const char* name);
    void Event_GetCvarFloat(const char* name);
    void Event_GetCvarVector(const char* name);
    void Event_Random(float range);
    void Event_GetTime();
    void Event_AngToForward(const zkVec3* angles);
    void Event_AngToRight(const zkVec3* angles);
    void Event_AngToUp(const zkVec3* angles);
    void Event_Sine(float degrees);
    void Event_Cosine(float degrees);
    void Event_SquareRoot(float value);
    void Event_VecNormalize(const zkVec3* vec);
    void Event_VecLength(const zkVec3* vec);
    void Event_VecDotProduct(const zkVec3* a, const zkVec3* b);
    void Event_VecCrossProduct(const zkVec3* a, const zkVec3* b);
    void Event_VecToAngles(const zkVec3* vec);
    void Event_StrLen(const char* text);
    void Event_StrLeft(const char* text, int count);
    void Event_StrRight(const char* text, int count);
    void Event_StrSkip(const char* text, int count);
    void Event_StrMid(const char* text, int start, int count);
    void Event_StrToFloat(const char* text);
    void Event_Trace(const zkVec3* start, const zkVec3* end, const zkVec3* mins, const zkVec3* maxs, int mask,
                     zkEntity* pass);
    void Event_TracePoint(const zkVec3* start, const zkVec3* end, int mask, zkEntity* pass);
    void Event_GetTraceFraction();
    void Event_GetTraceEndPos();
    void Event_GetTraceNormal();
    void Event_GetTraceEntity();
    void Event_GetTraceJoint();
    void Event_GetTraceBody();
    void Event_FadeIn(const zkVec3* color, float seconds);
    void Event_FadeOut(const zkVec3* color, float seconds);
    void Event_FadeTo(const zkVec3* color, float alpha, float seconds);
    void Event_SetShaderParm(int index, float value);
    void Event_StartMusic(const char* name);
    void Event_IsClient();
    void Event_IsMultiplayer();
    void Event_GetFrameTime();
    void Event_GetTicsPerSecond();
    void Event_InfluenceActive();
    void Event_GetDDAValue();
    void Event_ShowProgressBar(int shown);
    void Event_SetProgress(float progress);
    void Event_SetVictoryState(int state);
    void Event_TableLookup(const char* table, float index);
    void Event_DebugLine(const zkVec3* color, const zkVec3* start, const zkVec3* end, float lifetime);
    void Event_DebugArrow(const zkVec3* color, const zkVec3* start, const zkVec3* end, int size, float lifetime);
    void Event_DebugCircle(const zkVec3* color, const zkVec3* origin, const zkVec3* dir, float radius, int steps,
                           float lifetime);
    void Event_DebugBounds(const zkVec3* color, const zkVec3* mins, const zkVec3* maxs, float lifetime);
    void Event_DrawText(const char* text, const zkVec3* origin, float scale, const zkVec3* color, int align,
                        float lifetime);

    friend struct zkThreadEventTable;
};

// Calls script functions with arguments given as text.
class wqThread : public zkThread {
    ZK_CLASS_PROTOTYPE(wqThread)

public:
    using zkThread::zkThread;
    void ClearStack() { interpreter.Reset(); }
    // Parses text i for parameter i of the function and pushes it; one text per parameter.
    bool PushArguments(const zkList<zkStr>& texts, const scriptFunction_t* func);
    void PushEntity(zkEntity* ent);
    void PushFloat(float value);
    void PushInt(int value);
    void PushString(const char* text);
    void PushVector(const zkVec3& value);
};

#include "game/script/ThreadEventDefs.h"

#endif
