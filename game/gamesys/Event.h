#ifndef GAME_GAMESYS_EVENT_H
#define GAME_GAMESYS_EVENT_H

// Event definitions, the queue of posted events and their dispatch.
//
// A definition names an event and its argument letters; definitions are
// static objects numbered in the order of their initialisers, which is the
// link order of the module's listed sources (never a glob), because the
// numbers reach scripts and saves. Posted events are packed into a block
// of the argument allocator and kept in one list sorted by fire time;
// equal times stay in posting order. The pool is fixed (4096 events):
// nothing is allocated per event beyond the argument block.
//
// The list stays the queue (servicing, cancelling and saving walk it), but
// the place where a new event goes is found through an index of the newest
// queued event of each fire time instead of a walk from the front, which
// made posting n events at random delays cost n squared; events share few
// fire times, so the index stays small however many wait.
// Each target also lists its own queued events, so destroying an object
// cancels them without walking everybody else's.

#include <cstddef>
#include <cstdint>

#include "baselib/containers/LinkList.h"
#include "game/gamesys/EventThunk.h"

class zkClass;
class zkTypeRecord;
class zkEntity;
class zkVec3;
class zkSaveGame;
class zkRestoreGame;
struct traceResult_t;

// Argument letters (also return letters, with 0 for none).
constexpr char D_EVENT_VOID = 0;
constexpr char D_EVENT_INTEGER = 'd';
constexpr char D_EVENT_FLOAT = 'f';
constexpr char D_EVENT_VECTOR = 'v';
constexpr char D_EVENT_STRING = 's';
constexpr char D_EVENT_ENTITY = 'e';
constexpr char D_EVENT_ENTITY_NULL = 'E';
constexpr char D_EVENT_TRACE = 't';

constexpr int MAX_EVENTS = 4096;
// Longest text a posted string argument keeps.
constexpr int MAX_STRING_LEN = 128;
// Bytes of a `t` argument: presence byte, trace record, material name.
constexpr int EVENT_TRACE_ARG_SIZE = 1 + 128 + MAX_STRING_LEN;

class zkEventDef {
public:
    zkEventDef(const char* command, const char* formatspec = nullptr, char returnType = D_EVENT_VOID);
    zkEventDef(const zkEventDef&) = delete;
    zkEventDef& operator=(const zkEventDef&) = delete;

    const char* GetName() const { return name; }
    const char* GetArgFormat() const { return formatspec; }
    unsigned GetFormatSpecIndex() const { return formatspecIndex; }
    char GetReturnType() const { return returnType; }
    int GetNumArgs() const { return numargs; }
    size_t GetArgSize() const { return argsize; }
    int GetArgOffset(int arg) const { return argOffset[arg]; }
    int GetEventNum() const { return eventnum; }

    static int NumEvents() { return numEventDefs; }
    static const zkEventDef* GetEventByNumber(int eventnum);
    static const zkEventDef* FindEvent(const char* name);

    // The last definition error, raised by zkEvent::Init.
    static bool HasDefinitionError() { return eventError; }
    static const char* DefinitionError() { return eventErrorMsg; }
    // Data-block bytes of one argument letter, 0 for an unknown letter.
    static int ArgSizeOf(char letter);

private:
    static constexpr int ERROR_MESSAGE_SIZE = 1024;

    const char* name;                      // 8
    const char* formatspec;                // 8: "" when none
    unsigned formatspecIndex = 0;          // 4: call shape
    char returnType;                       // 1 (+3 padding)
    int numargs = 0;                       // 4 (+4 padding)
    size_t argsize = 0;                    // 8
    int argOffset[EVENT_MAX_ARGS] = {};    // 32
    int eventnum = 0;                      // 4

    static const zkEventDef* eventDefList[MAX_EVENTS];
    static int numEventDefs;
    static bool eventError;
    static char eventErrorMsg[ERROR_MESSAGE_SIZE];

    void SetError(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
    void Register();
};

// One argument as a caller passes it: its letter and its value.
class zkEventArg {
public:
    int type;
    intptr_t value;

    zkEventArg() : type(D_EVENT_INTEGER), value(0) {}
    zkEventArg(int data) : type(D_EVENT_INTEGER), value(data) {}
    zkEventArg(float data);
    zkEventArg(const zkVec3& vec) : type(D_EVENT_VECTOR), value(reinterpret_cast<intptr_t>(&vec)) {}
    zkEventArg(const zkVec3* vec) : type(D_EVENT_VECTOR), value(reinterpret_cast<intptr_t>(vec)) {}
    zkEventArg(const char* text) : type(D_EVENT_STRING), value(reinterpret_cast<intptr_t>(text)) {}
    zkEventArg(const zkEntity* ent) : type(D_EVENT_ENTITY), value(reinterpret_cast<intptr_t>(ent)) {}
    zkEventArg(const traceResult_t* trace) : type(D_EVENT_TRACE), value(reinterpret_cast<intptr_t>(trace)) {}
    // A record of an explicit letter (scripts build `E` arguments this way).
    zkEventArg(int letter, intptr_t data) : type(letter), value(data) {}
};

class zkEvent {
public:
    zkEvent() {
        eventNode.SetOwner(this);
        targetNode.SetOwner(this);
    }
    zkEvent(const zkEvent&) = delete;
    zkEvent& operator=(const zkEvent&) = delete;

    // Takes a free event (the caller makes sure there is one) and packs the arguments; game errors
    // for bad arguments.
    static zkEvent* Alloc(const zkEventDef* evdef, int numargs, const zkEventArg* args);
    // Copies the raw values into words for an immediate call.
    static void CopyArgs(const zkEventDef* evdef, int numargs, const zkEventArg* args,
                         eventWord_t data[EVENT_MAX_ARGS]);
    void Schedule(zkClass* object, const zkTypeRecord* type, int time);
    // Returns the event and its data block to the free list.
    void Free();

    static void CancelEvents(const zkClass* object, const zkEventDef* evdef = nullptr);
    static int NumQueuedEvents(const zkClass* object, const zkEventDef* evdef = nullptr);
    static void ClearEventList();
    static void ServiceEvents();
    // The posting number the next queued event takes.
    static unsigned long long NextSequence();
    // Runs now, in queue order, the events posted with a number from the
    // first given on (those that restoring objects posted), whatever their time.
    static void ServiceEventsPostedFrom(unsigned long long firstSequence);
    static void Init();
    static void Shutdown();
    static bool IsInitialized() { return initialized; }

    // The queued events in queue order, with absolute fire times and their arguments.
    static void Save(zkSaveGame* savefile);
    // Queues the saved events again; the stream's targets must already exist.
    static void Restore(zkRestoreGame* savefile);

    const zkEventDef* GetDef() const { return eventdef; }
    int GetTime() const { return time; }
    zkClass* GetObject() const { return object; }
    const unsigned char* GetData() const { return data; }
    // Posting order among events of the same fire time.
    unsigned long long GetSequence() const { return sequence; }

private:
    // Leaves the queue, calls its target and frees itself.
    void RunAndFree();

    const zkEventDef* eventdef = nullptr;   // 8
    unsigned char* data = nullptr;          // 8: null when the definition has no arguments
    int time = 0;                           // 4: fire time, game ms (+4 padding)
    zkClass* object = nullptr;              // 8
    const zkTypeRecord* typeinfo = nullptr; // 8
    zkLinkList<zkEvent> eventNode;          // 32
    zkLinkList<zkEvent> targetNode;         // 32: in the target's list of queued events
    unsigned long long sequence = 0;        // 8: when it was scheduled
    bool queued = false;                    // 1: in the queue and its index

    static bool initialized;

    // Takes the event out of the queue (and the queue's index) if it is there.
    void Unqueue();
    // Puts an unqueued event into the queue at its fire time, after every
    // event due at the same time or earlier.
    void Enqueue(zkClass* obj, const zkTypeRecord* type, int fireTime);

    void SaveArgs(zkSaveGame* savefile) const;
    void RestoreArgs(zkRestoreGame* savefile);

    // Unpacks the stored arguments into words; traces and vectors are copied
    // into the caller's aligned records, since offsets follow the letters
    // without padding.
    void UnpackArgs(eventWord_t words[EVENT_MAX_ARGS], zkVec3 vectors[EVENT_MAX_ARGS],
                    traceResult_t* traces) const;
};

#endif
