#ifndef GAME_GAMESYS_CLASS_H
#define GAME_GAMESYS_CLASS_H

// The class root and the per-class type records.
//
// Every spawnable, event-receiving or saved class derives from zkClass and
// owns one static zkTypeRecord, registered by a static initialiser. Type
// numbers follow a depth-first pre-order walk of the class tree, so a class
// test is two integer comparisons (IsType) instead of a string or
// dynamic_cast walk. Each record maps event numbers to handler thunks; a
// class without handlers of its own shares its superclass's map.
//
// Registration only records the class: sorting by name and linking each
// record to its superclass happen once, when the registry is first looked
// at, so loading 366 classes costs n log n instead of a list walk per class.

#include <cstdint>

#include "baselib/containers/Hierarchy.h"
#include "game/gamesys/Event.h"
#include "game/gamesys/EventThunk.h"

class zkClass;
class zkEventDef;
class zkSaveGame;
class zkRestoreGame;
class zkTypeRecord;
class zkCmdArgs;

// One entry of a class's event table: the event and the thunk of its handler.
struct zkEventCallback {
    const zkEventDef* event;  // 8: null ends the table
    eventThunk_t function;    // 8
};
static_assert(sizeof(zkEventCallback) == 16);

using classSpawnFunc_t = void (zkClass::*)();
using classSaveFunc_t = void (zkClass::*)(zkSaveGame* savefile) const;
using classRestoreFunc_t = void (zkClass::*)(zkRestoreGame* savefile);

class zkTypeRecord {
public:
    zkTypeRecord(const char* classname, const char* superclass, const zkEventCallback* eventCallbacks,
                 zkClass* (*CreateInstance)(), classSpawnFunc_t Spawn, classSaveFunc_t Save,
                 classRestoreFunc_t Restore);
    // At module unload: frees an owned map and leaves the class tree.
    ~zkTypeRecord();
    zkTypeRecord(const zkTypeRecord&) = delete;
    zkTypeRecord& operator=(const zkTypeRecord&) = delete;

    // Links the record below its superclass and builds its event map.
    void Init();
    // Frees an owned event map and clears the numbers.
    void Shutdown();

    // True when this class is `superclass` or derives from it (after InitClasses).
    bool IsType(const zkTypeRecord& superclass) const {
        return typeNum >= superclass.typeNum && typeNum <= superclass.lastChild;
    }
    bool RespondsTo(const zkEventDef& ev) const;

    const char* classname;
    const char* superclass;
    zkClass* (*CreateInstance)();
    classSpawnFunc_t Spawn;
    classSaveFunc_t Save;
    classRestoreFunc_t Restore;
    const zkEventCallback* eventCallbacks;
    eventThunk_t* eventMap = nullptr;   // one thunk per event number; null until initialised
    zkTypeRecord* super = nullptr;      // null for the root and for an unknown superclass
    zkTypeRecord* next = nullptr;       // registration list
    bool freeEventMap = false;          // the map is this record's own, not the superclass's
    int typeNum = 0;
    int lastChild = 0;                  // descendant count while numbering, then the last descendant's number
    zkHierarchy<zkTypeRecord> node;

private:
    friend class zkClass;
    int registrationOrder = 0;          // tells duplicates apart: the earliest registered wins lookups
    void BuildEventMap();
};

class zkClass {
    friend class zkTypeRecord;

public:
    static zkTypeRecord Type;
    static const zkEventCallback eventCallbacks[];
    static zkClass* CreateInstance();

    virtual zkTypeRecord* GetType() const;                 // 0
    // Cancels every queued event aimed at the object.
    virtual ~zkClass();                                    // 1, 2
    // Deletes the object; entities unlink themselves first.
    virtual void ImmediateRemove();                        // 3

    void Spawn() {}
    void Save(zkSaveGame*) const {}
    void Restore(zkRestoreGame*) {}

    const char* GetClassname() const { return GetType()->classname; }
    bool IsType(const zkTypeRecord& type) const { return GetType()->IsType(type); }
    bool RespondsTo(const zkEventDef& ev) const { return GetType()->RespondsTo(ev); }

    // Runs each distinct Spawn function of the class chain once, base class first.
    void CallSpawn();

    // Queues the event `time` ms from now; false when the event system is
    // stopped or the class has no handler. A network client drops (and
    // reports as queued) what only the server may run.
    template <class... Args>
    bool PostEventMS(const zkEventDef* ev, int time, const Args&... args) {
        static_assert(sizeof...(Args) <= 6, "posted events take at most six arguments");
        const zkEventArg list[] = {zkEventArg(), zkEventArg(args)...};
        return PostEventArgs(ev, time, static_cast<int>(sizeof...(Args)), list + 1);
    }
    // As PostEventMS with the delay in seconds, truncated to whole milliseconds
    // and held to the longest period a game time takes (SecondsToMs).
    template <class... Args>
    bool PostEventSec(const zkEventDef* ev, float time, const Args&... args) {
        static_assert(sizeof...(Args) <= 4, "events posted in seconds take at most four arguments");
        return PostEventMS(ev, DelayMs(time), args...);
    }
    // Runs the handler at once; false when the class has none.
    template <class... Args>
    bool ProcessEvent(const zkEventDef* ev, const Args&... args) {
        static_assert(sizeof...(Args) <= 4 && sizeof...(Args) != 3, "processed events take 0, 1, 2 or 4 arguments");
        const zkEventArg list[] = {zkEventArg(), zkEventArg(args)...};
        return ProcessEventArgs(ev, static_cast<int>(sizeof...(Args)), list + 1);
    }
    bool PostEventArgs(const zkEventDef* ev, int time, int numargs, const zkEventArg* args);
    static int DelayMs(float seconds);
    bool ProcessEventArgs(const zkEventDef* ev, int numargs, const zkEventArg* args);

    // Handler words prepared by the caller; false when the class has no handler.
    bool DispatchEvent(const zkEventDef* ev, const eventWord_t words[EVENT_MAX_ARGS]);
    void CancelEvents(const zkEventDef* ev);

    static void* operator new(size_t size);
    static void operator delete(void* memory);

    static void InitClasses();
    static void ShutdownClasses();
    static bool IsInitialized() { return initialized; }
    static zkTypeRecord* GetClass(const char* name);
    static zkTypeRecord* GetTypeByNumber(int number);
    static int GetNumTypes();
    static int GetTypeNumBits() { return typeNumBits; }
    static void ListClasses_f(const zkCmdArgs& args);
    static void DisplayInfo_f(const zkCmdArgs& args);
    static int GetMemoryBytes() { return memoryUsed; }
    static int GetLiveObjects() { return numObjects; }
    static int GetEventMapBytes() { return eventCallbackMemory; }

    // Registration; only zkTypeRecord's constructor calls it.
    static void Register(zkTypeRecord* record);
    // The root node of the class tree.
    static zkHierarchy<zkTypeRecord>& Hierarchy();

    void Event_Remove();
    void Event_ImmediateRemove();

protected:
    zkClass() = default;

    static zkClass* CreateAbstractFor(const char* classname);

private:
    friend class zkEvent;
    // The queued events aimed at this object, so that cancelling them on
    // destruction does not walk the whole queue.
    mutable zkLinkList<zkEvent> queuedEvents;

    static bool initialized;
    static int typeNumBits;
    static int eventCallbackMemory;
    static int memoryUsed;
    static int numObjects;

    classSpawnFunc_t CallSpawnFunc(const zkTypeRecord* record);
    static void SortRegistry();
    static void LinkSuperclasses();
    static void NumberTypes();
};

// The declarations every class of the hierarchy carries.
extern const zkEventDef EV_Remove;
extern const zkEventDef EV_ImmediateRemove;

#define ZK_CLASS_PROTOTYPE(nameofclass)                 \
public:                                                 \
    static zkTypeRecord Type;                           \
    static const zkEventCallback eventCallbacks[];      \
    static zkClass* CreateInstance();                   \
    zkTypeRecord* GetType() const override;

// Defines the type record and opens the event table; ZK_END_CLASS closes it.
#define ZK_CLASS_DECLARATION(nameofsuperclass, nameofclass)                                                \
    zkTypeRecord nameofclass::Type(#nameofclass, #nameofsuperclass, nameofclass::eventCallbacks,           \
                                   nameofclass::CreateInstance,                                            \
                                   static_cast<classSpawnFunc_t>(&nameofclass::Spawn),                     \
                                   static_cast<classSaveFunc_t>(&nameofclass::Save),                       \
                                   static_cast<classRestoreFunc_t>(&nameofclass::Restore));                \
    zkClass* nameofclass::CreateInstance() { return new nameofclass; }                                      \
    zkTypeRecord* nameofclass::GetType() const { return &nameofclass::Type; }                               \
    const zkEventCallback nameofclass::eventCallbacks[] = {

// As ZK_CLASS_DECLARATION for a class that cannot be instantiated.
#define ZK_ABSTRACT_DECLARATION(nameofsuperclass, nameofclass)                                             \
    zkTypeRecord nameofclass::Type(#nameofclass, #nameofsuperclass, nameofclass::eventCallbacks,           \
                                   nameofclass::CreateInstance,                                            \
                                   static_cast<classSpawnFunc_t>(&nameofclass::Spawn),                     \
                                   static_cast<classSaveFunc_t>(&nameofclass::Save),                       \
                                   static_cast<classRestoreFunc_t>(&nameofclass::Restore));                \
    zkClass* nameofclass::CreateInstance() { return CreateAbstractFor(#nameofclass); }                      \
    zkTypeRecord* nameofclass::GetType() const { return &nameofclass::Type; }                               \
    const zkEventCallback nameofclass::eventCallbacks[] = {

#define ZK_EVENT(eventdef, handler) {&(eventdef), &zkEventThunk<&handler>::Call},
#define ZK_END_CLASS {nullptr, nullptr}};

#endif
