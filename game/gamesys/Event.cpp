/*
 * Defines named events with typed argument lists, and queues, runs, saves and restores events
 * aimed at game objects. PostEventArgs takes an event from a fixed pool, packs its arguments into
 * a byte block and queues it by fire time. ServiceEvents later unpacks the block into handler
 * words and hands them to DispatchEvent, while ProcessEventArgs reaches the same dispatch at once
 * without pool or queue. Each pool event is on the free list, in the queue, or held by the code
 * filling or running it. Init must succeed before anything can be posted, and it is also where
 * errors in event definitions are raised.
 */
#include "game/gamesys/Event.h"

#include <bit>
#include <cstdarg>
#include <cstring>
#include <memory_resource>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>

#include "baselib/math/Vector.h"
#include "baselib/memory/BlockAlloc.h"
#include "baselib/text/Str.h"
#include "framework/DeclManager.h"
#include "framework/TraceResult.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/gamesys/Class.h"
#include "game/gamesys/SaveGame.h"
#include "game/entity/Entity.h"
#include "game/script/Thread.h"
#include "renderer/material/Material.h"

// MAX_EVENTS sizes this table of definitions and also the pool of pending events below. These
// statics are set before any constructor runs, so definitions in other source files can register
// in whatever order they are constructed.
const zkEventDef* zkEventDef::eventDefList[MAX_EVENTS];
int zkEventDef::numEventDefs = 0;
// Definitions are built before the game can report an error, so a bad one only leaves a flag and
// message here. zkEvent::Init raises it.
bool zkEventDef::eventError = false;
char zkEventDef::eventErrorMsg[ERROR_MESSAGE_SIZE];

bool zkEvent::initialized = false;

namespace {

constexpr int EVENT_DATA_BASE_BLOCK = 16384;
constexpr int EVENT_DATA_MIN_SPLIT = 256;
// More events than this in one servicing pass mean a handler keeps re-posting itself.
constexpr int MAX_EVENTS_PER_FRAME = 4096;
constexpr int VECTOR_ARG_SIZE = 3 * static_cast<int>(sizeof(float));
constexpr int TRACE_RECORD_SIZE = static_cast<int>(sizeof(traceResult_t));
// A packed trace is one presence byte, the raw record, then a text field of MAX_STRING_LEN bytes
// for the material's name. The assert below ties this layout to the size that ArgSizeOf reserves.
constexpr int TRACE_MATERIAL_OFFSET = 1 + TRACE_RECORD_SIZE;
static_assert(EVENT_TRACE_ARG_SIZE == TRACE_MATERIAL_OFFSET + MAX_STRING_LEN);

// The first definition of each name: a name repeated by a later definition
// takes its number. Built on first use, since definitions are static objects
// constructed in link order.
std::unordered_map<std::string_view, const zkEventDef*>& DefinitionsByName() {
    // The keys are views of the definitions' own name pointers, not copies, so a name's text has
    // to outlive the map.
    static std::unordered_map<std::string_view, const zkEventDef*> byName;
    return byName;
}

// Events are never allocated one by one. Each moves between the two lists below through its
// eventNode, so it can be on only one of them at a time.
zkEvent eventPool[MAX_EVENTS];
zkLinkList<zkEvent> freeEvents;
zkLinkList<zkEvent> eventQueue;

// Who an event is for, as a map author finds it: an entity by its name, anything else by its class.
std::string Recipient(const zkClass* object) {
    if (object == nullptr) {
        return "nothing";
    }
    if (object->IsType(zkEntity::Type)) {
        return std::string("entity '") + static_cast<const zkEntity*>(object)->GetName() + "'";
    }
    return std::string("an object of class ") + object->GetClassname();
}

// The text is built while the recipient still exists, so callers that run the event first must
// keep the string and not the object.
std::string EventText(const zkEventDef* evdef, const zkClass* object) {
    return std::string("'") + evdef->GetName() + "' on " + Recipient(object);
}

[[noreturn]] void OverflowError(const std::string& lastEvent) {
    gameLocal.Error("Event overflow.  Possible infinite loop in script.  The last event was %s.", lastEvent.c_str());
}

// The newest queued event of each fire time, by time. A new event goes
// right after the newest one due at its time or earlier, which keeps equal
// times in posting order. Most events share a few fire times (a frame
// ahead, say), so the index holds a few nodes however many events wait,
// and a node is only made for a time no queued event has yet. Nodes come
// from a pool that keeps freed ones for reuse.
std::pmr::unsynchronized_pool_resource queueIndexNodes;
// The map is declared after its node pool, so it is destroyed first and can still give its nodes
// back. The queue and this index must change together: the highest key is the time of the queue's
// last event.
std::pmr::map<int, zkEvent*> newestByTime(&queueIndexNodes);
// Grows by one with each queued event and is not reset when the queue is cleared, so a number
// taken from NextSequence separates earlier posts from later ones.
unsigned long long nextSequence = 0;
zkDynamicBlockAlloc<unsigned char, EVENT_DATA_BASE_BLOCK, EVENT_DATA_MIN_SPLIT> eventDataAllocator;

// Copied bytewise because packed arguments are not aligned. A trace takes an odd number of bytes,
// so an integer that follows one starts at an odd offset.
void StoreInt(unsigned char* at, int value) { std::memcpy(at, &value, sizeof(value)); }
int LoadInt(const unsigned char* at) {
    int value;
    std::memcpy(&value, at, sizeof(value));
    return value;
}

// A string argument keeps at most 127 characters and its terminator.
void StoreText(unsigned char* at, const char* text) {
    // A null pointer is stored as empty text. With a 200-character string, strnlen stops at 127
    // and the terminator goes to index 127, the last byte of the field.
    const size_t length = text != nullptr ? strnlen(text, MAX_STRING_LEN - 1) : 0;
    if (length > 0) {
        std::memcpy(at, text, length);
    }
    at[length] = '\0';
}

// The presence byte, the record and the contact material's name; the
// record's material pointer is kept only as the mark that a name follows.
void StoreTrace(unsigned char* at, const traceResult_t& trace) {
    at[0] = 1;
    std::memcpy(at + 1, &trace, TRACE_RECORD_SIZE);
    if (trace.c.material != nullptr) {
        StoreText(at + TRACE_MATERIAL_OFFSET, static_cast<const zkDecl*>(trace.c.material)->GetName());
    }
}

bool ArgMatches(char letter, const zkEventArg& arg) {
    if (arg.type == letter) {
        return true;
    }
    // A null entity or trace may be passed as integer 0.
    return (letter == D_EVENT_ENTITY || letter == D_EVENT_TRACE) && arg.type == D_EVENT_INTEGER && arg.value == 0;
}

// Both checks end in a game error. Nothing has been taken from the pool at this point, so unlike
// zkEvent::Alloc there is nothing to give back first.
void CheckArgs(const char* caller, const zkEventDef* evdef, int numargs, const zkEventArg* args) {
    if (numargs != evdef->GetNumArgs()) {
        gameLocal.Error("%s : Wrong number of args for '%s' event.", caller, evdef->GetName());
    }
    const char* format = evdef->GetArgFormat();
    for (int i = 0; i < numargs; i++) {
        if (!ArgMatches(format[i], args[i])) {
            gameLocal.Error("%s : Wrong type passed in for arg # %d on '%s' event.", caller, i, evdef->GetName());
        }
    }
}

}  // namespace

// ---------------------------------------------------------------- zkEventDef

zkEventDef::zkEventDef(const char* command, const char* format, char returnType)
    : name(command), formatspec(format != nullptr ? format : ""), returnType(returnType) {
    // Validates the format, lays out the argument block and then registers. A definition that
    // fails on the way records an error and returns unregistered, so FindEvent does not find it.
    numargs = static_cast<int>(std::strlen(formatspec));
    if (numargs > EVENT_MAX_ARGS) {
        SetError("zkEventDef::zkEventDef : Too many args for '%s' event.", name);
        return;
    }
    unsigned floatBits = 0;
    for (int i = 0; i < numargs; i++) {
        const int size = ArgSizeOf(formatspec[i]);
        if (size == 0) {
            SetError("zkEventDef::zkEventDef : Invalid arg format '%s' string for '%s' event.", formatspec, name);
            return;
        }
        // Arguments are packed without padding. For a vector followed by a float the offsets are 0
        // and 12 and the block takes 16 bytes.
        argOffset[i] = static_cast<int>(argsize);
        argsize += static_cast<size_t>(size);
        if (formatspec[i] == D_EVENT_FLOAT) {
            floatBits |= 1u << i;
        }
    }
    // The index tells the handler thunk the argument count and which arguments are floats. For an
    // integer followed by a float, floatBits is binary 10 and the count is marked by bit 2 +
    // EVENT_COUNT_BIT. Other argument kinds leave their bit clear.
    formatspecIndex = floatBits | (1u << (numargs + EVENT_COUNT_BIT));
    Register();
}

// Gives the definition its event number. The number is the index into eventDefList and also into
// each class's eventMap, so it must be settled before the event maps are built.
void zkEventDef::Register() {
    auto& byName = DefinitionsByName();
    const auto earlier = byName.find(name);
    if (earlier != byName.end()) {
        const zkEventDef* first = earlier->second;
        if (std::strcmp(formatspec, first->formatspec) != 0) {
            SetError("zkEvent '%s' defined twice with same name but differing format strings ('%s'!='%s').", name,
                     formatspec, first->formatspec);
        } else if (returnType != first->returnType) {
            SetError("zkEvent '%s' defined twice with same name but differing return types ('%c'!='%c').", name,
                     returnType, first->returnType);
        } else {
            // The repeat shares the first definition's number, and so its slot in the event maps,
            // but is not listed itself. Lookups by name or number return the first definition.
            eventnum = first->eventnum;
        }
        return;
    }
    if (numEventDefs >= MAX_EVENTS) {
        SetError("numEventDefs >= MAX_EVENTS");
        return;
    }
    eventnum = numEventDefs;
    eventDefList[numEventDefs++] = this;
    byName.emplace(name, this);
}

// There is one message buffer, so with several bad definitions the last one to fail is the one
// reported.
void zkEventDef::SetError(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    zkStr::snPrintfV(eventErrorMsg, ERROR_MESSAGE_SIZE, fmt, args);
    va_end(args);
    eventError = true;
}

// Returns the packed size of an argument, or 0 for an unknown letter, which the constructor treats
// as an invalid format. Entities take an int because a handle is stored and not a pointer.
int zkEventDef::ArgSizeOf(char letter) {
    switch (letter) {
        case D_EVENT_FLOAT:
        case D_EVENT_INTEGER:
        case D_EVENT_ENTITY:
        case D_EVENT_ENTITY_NULL:
            return static_cast<int>(sizeof(int));
        case D_EVENT_VECTOR:
            return VECTOR_ARG_SIZE;
        case D_EVENT_STRING:
            return MAX_STRING_LEN;
        case D_EVENT_TRACE:
            return EVENT_TRACE_ARG_SIZE;
        default:
            return 0;
    }
}

// A number outside the registered range, negative ones included, gives null.
const zkEventDef* zkEventDef::GetEventByNumber(int eventnum) {
    return (eventnum >= 0 && eventnum < numEventDefs) ? eventDefList[eventnum] : nullptr;
}

const zkEventDef* zkEventDef::FindEvent(const char* name) {
    const auto& byName = DefinitionsByName();
    const auto found = byName.find(name);
    return found != byName.end() ? found->second : nullptr;
}

// The float travels as its raw bits and not as a converted number: 1.0f becomes 0x3F800000.
// Reading it back as an integer would give that bit pattern.
zkEventArg::zkEventArg(float data) : type(D_EVENT_FLOAT), value(std::bit_cast<uint32_t>(data)) {}

// ---------------------------------------------------------------- zkEvent

// An event that fails to pack goes back to the free list before the error:
// the module lives across maps, so a lost one would be lost until it unloads.
zkEvent* zkEvent::Alloc(const zkEventDef* evdef, int numargs, const zkEventArg* args) {
    // The free list must not be empty here: the event is taken from its head without a check.
    // PostEventArgs tests for that beforehand.
    if (numargs != evdef->GetNumArgs()) {
        gameLocal.Error("zkEvent::Alloc : Wrong number of args for '%s' event.", evdef->GetName());
    }
    zkEvent* ev = freeEvents.Next();
    ev->eventNode.Remove();
    ev->eventdef = evdef;
    const int size = static_cast<int>(evdef->GetArgSize());
    ev->data = nullptr;
    if (size > 0) {
        ev->data = eventDataAllocator.Alloc(size);
        // Zeroing gives meaning to arguments that are skipped below: a null vector is later
        // delivered as a zero vector, and a null trace has presence byte 0 and is delivered as
        // null.
        std::memset(ev->data, 0, size);
    }

    const char* format = evdef->GetArgFormat();
    for (int i = 0; i < numargs; i++) {
        const zkEventArg& arg = args[i];
        if (!ArgMatches(format[i], arg)) {
            ev->Free();
            gameLocal.Error("zkEvent::Alloc : Wrong type passed in for arg # %d on '%s' event.", i,
                            evdef->GetName());
        }
        unsigned char* at = ev->data + evdef->GetArgOffset(i);
        switch (format[i]) {
            case D_EVENT_ENTITY:
            case D_EVENT_ENTITY_NULL:
                // The entity is kept as a handle and looked up again when the event runs, so no
                // entity pointer sits in the queue while the event waits. The save file carries
                // the same integer.
                StoreInt(at, gameLocal.HandleOf(reinterpret_cast<const zkEntity*>(arg.value)));
                break;
            case D_EVENT_INTEGER:
            case D_EVENT_FLOAT:
                StoreInt(at, static_cast<int>(arg.value));
                break;
            case D_EVENT_STRING:
                // Text, vectors and traces are copied into the block, so the caller's data need
                // not live until the event fires.
                StoreText(at, reinterpret_cast<const char*>(arg.value));
                break;
            case D_EVENT_VECTOR:
                if (arg.value != 0) {
                    std::memcpy(at, reinterpret_cast<const zkVec3*>(arg.value)->ToFloatPtr(), VECTOR_ARG_SIZE);
                }
                break;
            case D_EVENT_TRACE:
                if (arg.value != 0) {
                    StoreTrace(at, *reinterpret_cast<const traceResult_t*>(arg.value));
                }
                break;
            default:
                ev->Free();
                gameLocal.Error("zkEvent::Alloc : Invalid arg format '%s' string for '%s' event.", format,
                                evdef->GetName());
        }
    }
    return ev;
}

// Fills the words for an immediate call. Pointer arguments are passed on as they are, so the
// handler works on the caller's own vector, string or trace, and these must stay valid until it
// returns.
void zkEvent::CopyArgs(const zkEventDef* evdef, int numargs, const zkEventArg* args,
                       eventWord_t data[EVENT_MAX_ARGS]) {
    CheckArgs("zkEvent::CopyArgs", evdef, numargs, args);
    for (int i = 0; i < numargs; i++) {
        data[i] = args[i].value;
    }
}

void zkEvent::Schedule(zkClass* obj, const zkTypeRecord* type, int delay) {
    if (!initialized) {
        return;
    }
    // An event that is already queued is taken out first, since its index entry is found by its
    // old time and Enqueue overwrites that.
    Unqueue();
    Enqueue(obj, type, gameLocal.time + delay);
}

// Inserts the event in fire-time order and updates the index. The event must not be queued
// already. Schedule passes the current time plus a delay, while Restore passes the saved absolute
// time.
void zkEvent::Enqueue(zkClass* obj, const zkTypeRecord* type, int fireTime) {
    object = obj;
    typeinfo = type;
    time = fireTime;
    sequence = nextSequence++;
    // The common case first: due no sooner than the last queued event, so it goes at the end.
    const zkEvent* last = eventQueue.Prev();
    if (last == nullptr || last->time <= fireTime) {
        eventNode.AddToEnd(eventQueue);
        auto hint = newestByTime.end();
        if (last != nullptr && last->time == fireTime) {
            // The last queued event has this same time, so its index node is the map's last one
            // and is simply pointed at the newer event.
            std::prev(hint)->second = this;
        } else {
            newestByTime.emplace_hint(hint, fireTime, this);
        }
    } else {
        // With events queued at 10, 10 and 20, a new one for 10 finds the node for 20, steps back
        // to the node for 10 and goes after the second event there. One for 15 takes the same
        // place but gets a node of its own, and one for 5 goes to the front.
        auto later = newestByTime.upper_bound(fireTime);
        if (later == newestByTime.begin()) {
            eventNode.AddToFront(eventQueue);
        } else {
            eventNode.InsertAfter(std::prev(later)->second->eventNode);
        }
        newestByTime.insert_or_assign(later, fireTime, this);
    }
    queued = true;
    // The link to the target lets CancelEvents and NumQueuedEvents walk just this object's events.
    targetNode.AddToEnd(obj->queuedEvents);
}

// Takes the event out of the index, the queue and its target's list. Calling it again does no
// harm, and Free relies on that after RunAndFree has already unlinked the event.
void zkEvent::Unqueue() {
    if (queued) {
        const auto newest = newestByTime.find(time);
        if (newest != newestByTime.end() && newest->second == this) {
            // Equal times are neighbours in the queue, so the event before this one becomes the
            // newest of its time, or the time has no events left and its node goes. This has to
            // happen before eventNode.Remove, which loses the neighbour.
            const zkEvent* before = eventNode.Prev();
            if (before != nullptr && before->time == time) {
                newest->second = const_cast<zkEvent*>(before);
            } else {
                newestByTime.erase(newest);
            }
        }
        queued = false;
    }
    eventNode.Remove();
    targetNode.Remove();
}

// Returns the event to the pool from any state: queued, half packed by Alloc, or already unlinked.
// The pointers are cleared so that a second call does not free the data twice.
void zkEvent::Free() {
    Unqueue();
    if (data != nullptr) {
        eventDataAllocator.Free(data);
        data = nullptr;
    }
    eventdef = nullptr;
    time = 0;
    object = nullptr;
    typeinfo = nullptr;
    eventNode.AddToEnd(freeEvents);
}

// Turns the packed block into handler words. Vectors and traces are copied into the caller's
// arrays and the words point there, so those arrays must outlive the handler call.
void zkEvent::UnpackArgs(eventWord_t words[EVENT_MAX_ARGS], zkVec3 vectors[EVENT_MAX_ARGS],
                         traceResult_t* traces) const {
    const char* format = eventdef->GetArgFormat();
    for (int i = 0; i < eventdef->GetNumArgs(); i++) {
        const unsigned char* at = data + eventdef->GetArgOffset(i);
        switch (format[i]) {
            case D_EVENT_ENTITY:
            case D_EVENT_ENTITY_NULL:
                words[i] = reinterpret_cast<eventWord_t>(gameLocal.EntityForHandle(LoadInt(at)));
                break;
            case D_EVENT_INTEGER:
            case D_EVENT_FLOAT:
                // Going through uint32_t keeps the upper half of the word clear: an integer -1
                // becomes 0xFFFFFFFF, and a float's bits pass unchanged.
                words[i] = static_cast<eventWord_t>(static_cast<uint32_t>(LoadInt(at)));
                break;
            case D_EVENT_STRING:
                // The word points into the event's own block, so the block must not be freed until
                // the handler has returned.
                words[i] = reinterpret_cast<eventWord_t>(at);
                break;
            case D_EVENT_VECTOR:
                std::memcpy(vectors[i].ToFloatPtr(), at, VECTOR_ARG_SIZE);
                words[i] = reinterpret_cast<eventWord_t>(&vectors[i]);
                break;
            case D_EVENT_TRACE:
                if (at[0] == 0) {
                    words[i] = 0;
                } else {
                    std::memcpy(&traces[i], at + 1, TRACE_RECORD_SIZE);
                    // The stored pointer only marks that a material was named:
                    // the material may have been freed or reloaded since posting.
                    if (traces[i].c.material != nullptr) {
                        traces[i].c.material =
                            declManager->FindMaterial(reinterpret_cast<const char*>(at + TRACE_MATERIAL_OFFSET));
                    }
                    words[i] = reinterpret_cast<eventWord_t>(&traces[i]);
                }
                break;
            default:
                gameLocal.Error("zkEvent::ServiceEvents : Invalid arg format '%s' string for '%s' event.", format,
                                eventdef->GetName());
        }
    }
}

// Runs the handler on arguments held by this frame and by the event. During the call the event is
// on neither list, so a handler that posts new events cannot be given this one for reuse.
void zkEvent::RunAndFree() {
    eventWord_t words[EVENT_MAX_ARGS] = {};
    zkVec3 vectors[EVENT_MAX_ARGS];
    traceResult_t traces[EVENT_MAX_ARGS];
    UnpackArgs(words, vectors, traces);
    // Unlinked first, so that the handler cancelling its target's events cannot free it twice.
    Unqueue();
    try {
        object->DispatchEvent(eventdef, words);
    } catch (...) {
        // A game error in the handler (a script's, say) ends the frame, not the event's place in the pool.
        Free();
        throw;
    }
    Free();
}

// Runs the events due at or before the current game time, earliest first. An event that a handler
// posts with no delay is due as well and runs in this same pass, which is why the pass needs a
// limit.
void zkEvent::ServiceEvents() {
    int serviced = 0;
    while (!eventQueue.IsListEmpty()) {
        zkEvent* ev = eventQueue.Next();
        // The queue is sorted by time, so the first event that is not yet due ends the pass.
        if (ev->time > gameLocal.time) {
            break;
        }
        // Named before it runs: its handler may remove its recipient.
        const bool overflows = serviced == MAX_EVENTS_PER_FRAME;
        // The text is built only for the event that goes past the limit, the 4097th of the pass.
        // That event still runs, and then the error is raised.
        const std::string last = overflows ? EventText(ev->eventdef, ev->object) : std::string();
        ev->RunAndFree();
        serviced++;
        if (overflows) {
            OverflowError(last);
        }
    }
}

// Take this number before a batch of posts and pass it to ServiceEventsPostedFrom to run exactly
// the events queued from then on.
unsigned long long zkEvent::NextSequence() { return nextSequence; }

// Runs the events numbered firstSequence or higher whatever their fire time, so delayed ones run
// now. They go in queue order, by time and not by number, and events that their handlers post are
// included. Older events stay queued.
void zkEvent::ServiceEventsPostedFrom(unsigned long long firstSequence) {
    int serviced = 0;
    for (;;) {
        // A handler may cancel or post events, so the queue is searched again each time.
        zkEvent* ev = eventQueue.Next();
        while (ev != nullptr && ev->sequence < firstSequence) {
            ev = ev->eventNode.Next();
        }
        if (ev == nullptr) {
            return;
        }
        const bool overflows = serviced == MAX_EVENTS_PER_FRAME;
        const std::string last = overflows ? EventText(ev->eventdef, ev->object) : std::string();
        ev->RunAndFree();
        if (++serviced > MAX_EVENTS_PER_FRAME) {
            OverflowError(last);
        }
    }
}

// Frees the object's queued events of one definition, or all of them when evdef is null. An event
// whose handler is running has already left the list and is not touched.
void zkEvent::CancelEvents(const zkClass* obj, const zkEventDef* evdef) {
    if (!initialized) {
        return;
    }
    zkEvent* ev = obj->queuedEvents.Next();
    while (ev != nullptr) {
        // Read before Free, which unlinks the event from this list.
        zkEvent* next = ev->targetNode.Next();
        if (evdef == nullptr || ev->eventdef == evdef) {
            ev->Free();
        }
        ev = next;
    }
}

int zkEvent::NumQueuedEvents(const zkClass* obj, const zkEventDef* evdef) {
    if (!initialized) {
        return 0;
    }
    int count = 0;
    for (const zkEvent* ev = obj->queuedEvents.Next(); ev != nullptr; ev = ev->targetNode.Next()) {
        if (evdef == nullptr || ev->eventdef == evdef) {
            count++;
        }
    }
    return count;
}

// Empties the queue and puts the whole pool on the free list. Handlers are not run for the dropped
// events.
void zkEvent::ClearEventList() {
    newestByTime.clear();
    for (zkEvent& ev : eventPool) {
        // The index is already empty, so the queued marks are cleared first and Free then skips
        // its index lookup.
        ev.queued = false;
    }
    freeEvents.Clear();
    eventQueue.Clear();
    for (zkEvent& ev : eventPool) {
        // Free also releases the argument block and unlinks the event from its target, so no
        // object is left holding an event that has gone back to the pool.
        ev.Free();
    }
}

// May be called again while running, which only empties the queue and keeps the allocator. A
// definition error stops it before anything else is changed.
void zkEvent::Init() {
    gameLocal.Printf("Initializing event system\n");
    if (zkEventDef::HasDefinitionError()) {
        gameLocal.Error("%s", zkEventDef::DefinitionError());
    }
    if (initialized) {
        gameLocal.Printf("...already initialized\n");
        ClearEventList();
        return;
    }
    ClearEventList();
    eventDataAllocator.Init();
    gameLocal.Printf("...%i event definitions\n", zkEventDef::NumEvents());
    initialized = true;
}

void zkEvent::Shutdown() {
    gameLocal.Printf("Shutdown event system\n");
    if (!initialized) {
        gameLocal.Printf("...not started\n");
        return;
    }
    // The events must give their blocks back while the allocator is still up.
    ClearEventList();
    eventDataAllocator.Shutdown();
    initialized = false;
}

// ---------------------------------------------------------------- saving the queue

namespace {

// The smallest stored event: time, name, class name, target and data size.
constexpr int SAVED_EVENT_MIN_BYTES = 5 * static_cast<int>(sizeof(int));

// Copies the record into a properly aligned variable, since in the block it starts one byte in,
// after the presence byte.
void LoadTrace(const unsigned char* at, traceResult_t& trace) {
    std::memcpy(&trace, at + 1, TRACE_RECORD_SIZE);
}

void WriteTraceArg(zkSaveGame* savefile, const unsigned char* at) {
    savefile->WriteBool(at[0] != 0);
    if (at[0] == 0) {
        return;
    }
    traceResult_t trace;
    LoadTrace(at, trace);
    savefile->WriteFloat(trace.fraction);
    savefile->WriteVec3(trace.endpos);
    savefile->WriteMat3(trace.endAxis);
    savefile->WriteInt(trace.c.type);
    savefile->WriteVec3(trace.c.point);
    savefile->WriteVec3(trace.c.normal);
    savefile->WriteFloat(trace.c.dist);
    savefile->WriteInt(trace.c.contents);
    // Only whether there is a material is written here. Its name follows as the last item, in a
    // field of fixed length, and ReadTraceArg depends on that order.
    savefile->WriteInt(trace.c.material != nullptr ? 1 : 0);
    savefile->WriteInt(trace.c.contents);
    savefile->WriteInt(trace.c.modelFeature);
    savefile->WriteInt(trace.c.trmFeature);
    savefile->WriteInt(trace.c.contactId);
    if (trace.c.material != nullptr) {
        savefile->Write(at + TRACE_MATERIAL_OFFSET, MAX_STRING_LEN);
    }
}

void ReadTraceArg(zkRestoreGame* savefile, unsigned char* at) {
    bool present = false;
    savefile->ReadBool(present);
    at[0] = present ? 1 : 0;
    if (!present) {
        return;
    }
    // Zeroed first, so fields that the stream does not carry have a defined value.
    traceResult_t trace{};
    savefile->ReadFloat(trace.fraction);
    savefile->ReadVec3(trace.endpos);
    savefile->ReadMat3(trace.endAxis);
    savefile->ReadInt(trace.c.type);
    savefile->ReadVec3(trace.c.point);
    savefile->ReadVec3(trace.c.normal);
    savefile->ReadFloat(trace.c.dist);
    savefile->ReadInt(trace.c.contents);
    int materialMarker = 0;
    savefile->ReadInt(materialMarker);
    savefile->ReadInt(trace.c.contents);
    savefile->ReadInt(trace.c.modelFeature);
    savefile->ReadInt(trace.c.trmFeature);
    savefile->ReadInt(trace.c.contactId);
    // The stream does not carry the contact's entity.
    trace.c.entityNum = NO_ENTITY_NUMBER;
    if (materialMarker != 0) {
        unsigned char* name = at + TRACE_MATERIAL_OFFSET;
        savefile->Read(name, MAX_STRING_LEN);
        name[MAX_STRING_LEN - 1] = '\0';
        // Resolved now rather than kept as a marker, so the record never
        // holds a pointer that is not a material.
        trace.c.material = declManager->FindMaterial(reinterpret_cast<const char*>(name));
    }
    std::memcpy(at + 1, &trace, TRACE_RECORD_SIZE);
}

}  // namespace

// Writes each argument by kind, in format order and without the letters. RestoreArgs takes the
// letters from the definition it finds by name, so both functions must handle each letter alike.
void zkEvent::SaveArgs(zkSaveGame* savefile) const {
    const char* format = eventdef->GetArgFormat();
    for (int i = 0; i < eventdef->GetNumArgs(); i++) {
        const unsigned char* at = data + eventdef->GetArgOffset(i);
        switch (format[i]) {
            case D_EVENT_ENTITY:
            case D_EVENT_ENTITY_NULL:
            case D_EVENT_INTEGER:
                savefile->WriteInt(LoadInt(at));
                break;
            case D_EVENT_FLOAT:
                // The stored bits are turned back into a float so that it goes through the float
                // writer. RestoreArgs reverses this, and the block ends up with a float's bits
                // again.
                savefile->WriteFloat(std::bit_cast<float>(LoadInt(at)));
                break;
            case D_EVENT_STRING:
                savefile->Write(at, MAX_STRING_LEN);
                break;
            case D_EVENT_VECTOR: {
                zkVec3 vec;
                std::memcpy(vec.ToFloatPtr(), at, VECTOR_ARG_SIZE);
                savefile->WriteVec3(vec);
                break;
            }
            case D_EVENT_TRACE:
                WriteTraceArg(savefile, at);
                break;
        }
    }
}

void zkEvent::RestoreArgs(zkRestoreGame* savefile) {
    const char* format = eventdef->GetArgFormat();
    for (int i = 0; i < eventdef->GetNumArgs(); i++) {
        unsigned char* at = data + eventdef->GetArgOffset(i);
        switch (format[i]) {
            case D_EVENT_ENTITY:
            case D_EVENT_ENTITY_NULL:
            case D_EVENT_INTEGER: {
                int value = 0;
                savefile->ReadInt(value);
                StoreInt(at, value);
                break;
            }
            case D_EVENT_FLOAT: {
                float value = 0.0f;
                savefile->ReadFloat(value);
                StoreInt(at, std::bit_cast<int>(value));
                break;
            }
            case D_EVENT_STRING:
                // Handlers take the text as a C string: a stored one always ends.
                savefile->Read(at, MAX_STRING_LEN);
                at[MAX_STRING_LEN - 1] = '\0';
                break;
            case D_EVENT_VECTOR: {
                zkVec3 vec;
                savefile->ReadVec3(vec);
                std::memcpy(at, vec.ToFloatPtr(), VECTOR_ARG_SIZE);
                break;
            }
            case D_EVENT_TRACE:
                ReadTraceArg(savefile, at);
                break;
        }
    }
}

// Events of objects the save leaves out (the test tools' entities) are left
// out with them: restored, they would run on no object.
void zkEvent::Save(zkSaveGame* savefile) {
    // The count comes before the events in the file, so it needs a pass of its own. Both passes
    // must use the same IsListed test, or the count would not match what follows.
    int saved = 0;
    for (const zkEvent* ev = eventQueue.Next(); ev != nullptr; ev = ev->eventNode.Next()) {
        saved += savefile->IsListed(ev->object) ? 1 : 0;
    }
    savefile->WriteInt(saved);
    for (const zkEvent* ev = eventQueue.Next(); ev != nullptr; ev = ev->eventNode.Next()) {
        if (!savefile->IsListed(ev->object)) {
            continue;
        }
        // The fire time is written as an absolute game time and the events in queue order.
        // Restoring them in that order keeps events of equal time in their posting order, although
        // they get new sequence numbers.
        savefile->WriteInt(ev->time);
        savefile->WriteString(ev->eventdef->GetName());
        savefile->WriteString(ev->typeinfo->classname);
        savefile->WriteObject(ev->object);
        savefile->WriteInt(static_cast<int>(ev->eventdef->GetArgSize()));
        ev->SaveArgs(savefile);
    }
}

// Reads the fields in the order Save wrote them and queues each event at its saved time. Events
// and classes are found by name, so their numbers may differ from those at saving. Unknown names,
// a missing target or a wrong argument size end the restore with an error.
void zkEvent::Restore(zkRestoreGame* savefile) {
    int num = 0;
    savefile->ReadInt(num);
    savefile->CheckCount(num, SAVED_EVENT_MIN_BYTES, "zkEvent::Restore: invalid event count");
    zkStr name;
    zkStr classname;
    for (int i = 0; i < num; i++) {
        if (freeEvents.IsListEmpty()) {
            gameLocal.Error("zkEvent::Restore : No more free events");
        }
        int fireTime = 0;
        savefile->ReadInt(fireTime);
        savefile->ReadString(name);
        const zkEventDef* evdef = zkEventDef::FindEvent(name.c_str());
        if (evdef == nullptr) {
            savefile->Error("zkEvent::Restore: unknown event '%s'", name.c_str());
        }
        savefile->ReadString(classname);
        const zkTypeRecord* type = zkClass::GetClass(classname.c_str());
        if (type == nullptr) {
            savefile->Error("zkEvent::Restore: unknown class '%s' on event '%s'", classname.c_str(), name.c_str());
        }
        zkClass* target = nullptr;
        savefile->ReadObject(target);
        // Servicing calls the target: an event without one would crash the frame.
        if (target == nullptr) {
            savefile->Error("zkEvent::Restore: no target for event '%s'", name.c_str());
        }
        int size = 0;
        savefile->ReadInt(size);
        // RestoreArgs fills a block laid out by the current definition, so a size saved under
        // another layout is refused before any argument is read.
        if (static_cast<size_t>(size) != evdef->GetArgSize() || size < 0) {
            savefile->Error("zkEvent::Restore: arg size (%d) doesn't match saved arg size(%d) on event '%s'",
                            static_cast<int>(evdef->GetArgSize()), size, name.c_str());
        }

        // The steps of Alloc are repeated here because the arguments come from the file and not
        // from a zkEventArg list. The block is zeroed so that it is in a defined state if reading
        // stops halfway.
        zkEvent* ev = freeEvents.Next();
        ev->eventNode.Remove();
        ev->eventdef = evdef;
        ev->data = nullptr;
        if (size > 0) {
            ev->data = eventDataAllocator.Alloc(size);
            std::memset(ev->data, 0, size);
        }
        // Queued before its arguments are read: should they fail, deleting the
        // created objects cancels it and returns it to the pool.
        ev->Enqueue(target, type, fireTime);
        ev->RestoreArgs(savefile);
    }
}

// ---------------------------------------------------------------- zkClass event side

int zkClass::DelayMs(float seconds) { return SecondsToMs(seconds); }

bool zkClass::PostEventArgs(const zkEventDef* ev, int time, int numargs, const zkEventArg* args) {
    // The checks run from cheap refusals to the pool test, and an event is taken only once it is
    // sure to be wanted. A false result means nothing was queued.
    if (!zkEvent::IsInitialized()) {
        return false;
    }
    if (!RespondsTo(*ev)) {
        return false;
    }
    // A network client runs only its own entities' and the scripts' events outside map spawning.
    if (gameLocal.isClient && gameLocal.gameState != GS_STARTING && !IsType(zkThread::Type)) {
        const bool ownEntity =
            IsType(zkEntity::Type) && (static_cast<const zkEntity*>(this)->entityFlags.clientSpawned ||
                                       static_cast<const zkEntity*>(this)->entityFlags.clientEvents);
        if (!ownEntity) {
            return true;
        }
    }
    if (freeEvents.IsListEmpty()) {
        // A map that is ending drops its events anyway; an error raised by its teardown would
        // hide the one that ended it.
        if (gameLocal.gameState == GS_STOPPING) {
            return false;
        }
        gameLocal.Error("zkEvent::Alloc : No more free events (posting %s)", EventText(ev, this).c_str());
    }
    zkEvent* event = zkEvent::Alloc(ev, numargs, args);
    // The object's actual class is stored with the event, and Save writes that class's name.
    event->Schedule(this, GetType(), time);
    if (g_postEventsDebug.GetBool()) {
        gameLocal.Printf("PostEvent: %s [%s]\n", ev->GetName(), GetClassname());
    }
    return true;
}

// Calls the handler before returning and uses neither the pool nor the queue, so it works without
// a running event system. Unused words stay 0.
bool zkClass::ProcessEventArgs(const zkEventDef* ev, int numargs, const zkEventArg* args) {
    if (!RespondsTo(*ev)) {
        return false;
    }
    eventWord_t words[EVENT_MAX_ARGS] = {};
    zkEvent::CopyArgs(ev, numargs, args, words);
    DispatchEvent(ev, words);
    return true;
}

// The common end of queued and immediate events. It needs the class's event map, so the classes
// must have been initialised.
bool zkClass::DispatchEvent(const zkEventDef* ev, const eventWord_t words[EVENT_MAX_ARGS]) {
    if (g_debugTriggers.GetBool() && std::strcmp(ev->GetName(), "activate") == 0 && IsType(zkEntity::Type)) {
        const auto* activator = reinterpret_cast<const zkEntity*>(words[0]);
        gameLocal.Printf("%d: '%s' activated by '%s'\n", gameLocal.frameNumber,
                         static_cast<const zkEntity*>(this)->name.c_str(),
                         activator != nullptr ? activator->name.c_str() : "NULL");
    }
    // A direct index by event number: a handler inherited from a superclass is found without
    // walking the class chain.
    const eventThunk_t handler = GetType()->eventMap[ev->GetEventNum()];
    if (handler == nullptr) {
        return false;
    }
    // The thunk gets the format index along with the words and returns false if it does not accept
    // that format. This only gives a warning, and the result is still true because a handler
    // exists. Nothing after the call may use this object, since its handler may have removed it.
    if (!handler(this, ev->GetFormatSpecIndex(), words)) {
        gameLocal.Warning("Invalid formatspec on event '%s'", ev->GetName());
    }
    return true;
}
