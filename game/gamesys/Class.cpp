#include "game/gamesys/Class.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "baselib/memory/Heap.h"
#include "baselib/text/Str.h"
#include "game/GameLocal.h"
#include "game/gamesys/Event.h"
#include "game/gamesys/SaveGame.h"
#include "game/gamesys/SpawnRefusal.h"

const zkEventDef EV_Remove("remove", nullptr, 0);
const zkEventDef EV_ImmediateRemove("<immediateremove>", nullptr, 0);

bool zkClass::initialized = false;
int zkClass::typeNumBits = 0;
int zkClass::eventCallbackMemory = 0;
int zkClass::memoryUsed = 0;
int zkClass::numObjects = 0;

namespace {

constexpr int LIST_CLASSES_RULE_WIDTH = 70;

// Registration list (constant-initialised: records register before any
// dynamic initialiser of this file could run).
zkTypeRecord* typeList = nullptr;
int registrationCount = 0;
bool registryDirty = false;

// Filled by InitClasses.
std::vector<zkTypeRecord*>& TypesByName() {
    static std::vector<zkTypeRecord*> list;
    return list;
}
std::vector<zkTypeRecord*>& TypesByNumber() {
    static std::vector<zkTypeRecord*> list;
    return list;
}

// Objects refused by one of their Spawn functions, until the spawn chain
// sees the refusal or the object goes.
std::vector<const zkClass*>& RefusedSpawns() {
    static std::vector<const zkClass*> list;
    return list;
}

// True once for an object that was refused.
bool TakeSpawnRefusal(const zkClass* object) {
    std::vector<const zkClass*>& refused = RefusedSpawns();
    const auto at = std::find(refused.begin(), refused.end(), object);
    if (at == refused.end()) {
        return false;
    }
    refused.erase(at);
    return true;
}

// Byte-wise name order, for searches of the name-sorted records.
bool NameLessThan(const zkTypeRecord* record, const char* name) { return zkStr::Compare(record->classname, name) < 0; }

}  // namespace

// ---------------------------------------------------------------- zkTypeRecord

zkTypeRecord::zkTypeRecord(const char* classname, const char* superclass, const zkEventCallback* eventCallbacks,
                           zkClass* (*CreateInstance)(), classSpawnFunc_t Spawn, classSaveFunc_t Save,
                           classRestoreFunc_t Restore)
    : classname(classname),
      superclass(superclass),
      CreateInstance(CreateInstance),
      Spawn(Spawn),
      Save(Save),
      Restore(Restore),
      eventCallbacks(eventCallbacks) {
    node.SetOwner(this);
    zkClass::Register(this);
}

zkTypeRecord::~zkTypeRecord() {
    Shutdown();
    node.RemoveFromHierarchy();
}

void zkTypeRecord::Shutdown() {
    if (freeEventMap) {
        delete[] eventMap;
    }
    eventMap = nullptr;
    freeEventMap = false;
    typeNum = 0;
    lastChild = 0;
}

bool zkTypeRecord::RespondsTo(const zkEventDef& ev) const {
    return eventMap != nullptr && eventMap[ev.GetEventNum()] != nullptr;
}

void zkTypeRecord::Init() {
    if (eventMap != nullptr) {
        return;
    }
    if (super != nullptr && super->eventMap == nullptr) {
        super->Init();
    }
    node.ParentTo(super != nullptr ? super->node : zkClass::Hierarchy());
    for (zkTypeRecord* ancestor = super; ancestor != nullptr; ancestor = ancestor->super) {
        ancestor->lastChild++;
    }
    const bool ownHandlers = eventCallbacks != nullptr && eventCallbacks[0].event != nullptr;
    if (!ownHandlers && super != nullptr) {
        eventMap = super->eventMap;
        return;
    }
    BuildEventMap();
}

void zkTypeRecord::BuildEventMap() {
    const int numEvents = zkEventDef::NumEvents();
    // One slot at least, so that a set map always marks the record initialised.
    const size_t slots = static_cast<size_t>(std::max(numEvents, 1));
    eventMap = new eventThunk_t[slots];
    freeEventMap = true;
    zkClass::eventCallbackMemory += numEvents * static_cast<int>(sizeof(eventThunk_t));

    // The superclass's map is whole by now (Init builds it first): this
    // class's handlers go over a copy of it, so the most derived handler
    // wins. Within the table the first entry does: it is written last.
    if (super != nullptr) {
        std::memcpy(eventMap, super->eventMap, slots * sizeof(eventThunk_t));
    } else {
        std::fill_n(eventMap, slots, nullptr);
    }
    const zkEventCallback* end = eventCallbacks;
    while (end != nullptr && end->event != nullptr) {
        end++;
    }
    for (const zkEventCallback* entry = end; entry != eventCallbacks;) {
        entry--;
        eventMap[entry->event->GetEventNum()] = entry->function;
    }
}

// ---------------------------------------------------------------- zkClass

zkTypeRecord zkClass::Type("zkClass", "NULL", zkClass::eventCallbacks, zkClass::CreateInstance,
                           &zkClass::Spawn, &zkClass::Save, &zkClass::Restore);

const zkEventCallback zkClass::eventCallbacks[] = {
    ZK_EVENT(EV_ImmediateRemove, zkClass::Event_ImmediateRemove)
    ZK_EVENT(EV_Remove, zkClass::Event_Remove)
    ZK_END_CLASS

zkClass* zkClass::CreateInstance() { return CreateAbstractFor("zkClass"); }

zkTypeRecord* zkClass::GetType() const { return &zkClass::Type; }

zkClass* zkClass::CreateAbstractFor(const char* classname) {
    gameLocal.Error("Cannot instanciate abstract class %s.", classname);
    return nullptr;
}

zkClass::~zkClass() {
    // A refusal outside a spawn chain must not stop a later object at this address.
    TakeSpawnRefusal(this);
    zkEvent::CancelEvents(this, nullptr);
    zkRestoreGame::ForgetDeletedObject(this);
}

void zkClass::ImmediateRemove() { delete this; }

void zkClass::Event_ImmediateRemove() { ImmediateRemove(); }

void zkClass::Event_Remove() { PostEventMS(&EV_ImmediateRemove, 0); }

void zkClass::CallSpawn() { CallSpawnFunc(GetType()); }

void RefuseSpawn(zkClass& object) {
    object.PostEventMS(&EV_ImmediateRemove, 0);
    RefusedSpawns().push_back(&object);
}

// The Spawn function that ran last, or null once one refused the object:
// a derived class's Spawn builds on what its base set up and must not run then.
classSpawnFunc_t zkClass::CallSpawnFunc(const zkTypeRecord* record) {
    if (record->super != nullptr) {
        const classSpawnFunc_t ran = CallSpawnFunc(record->super);
        if (ran == nullptr || ran == record->Spawn) {
            return ran;
        }
    }
    (this->*record->Spawn)();
    return TakeSpawnRefusal(this) ? nullptr : record->Spawn;
}

void zkClass::CancelEvents(const zkEventDef* ev) { zkEvent::CancelEvents(this, ev); }

// Objects sit behind a header holding the block size; 16 bytes keep every
// object as aligned as the heap's own blocks.
namespace {
constexpr size_t CLASS_BLOCK_HEADER = 16;
}

void* zkClass::operator new(size_t size) {
    const int blockSize = static_cast<int>(size + CLASS_BLOCK_HEADER);
    auto* block = static_cast<unsigned char*>(Mem_Alloc(blockSize));
    *reinterpret_cast<int*>(block) = blockSize;
    memoryUsed += blockSize;
    numObjects++;
    return block + CLASS_BLOCK_HEADER;
}

void zkClass::operator delete(void* memory) {
    if (memory == nullptr) {
        return;
    }
    unsigned char* block = static_cast<unsigned char*>(memory) - CLASS_BLOCK_HEADER;
    memoryUsed -= *reinterpret_cast<int*>(block);
    numObjects--;
    Mem_Free(block);
}

// ---------------------------------------------------------------- registry

zkHierarchy<zkTypeRecord>& zkClass::Hierarchy() {
    static zkHierarchy<zkTypeRecord> root;
    return root;
}

void zkClass::Register(zkTypeRecord* record) {
    record->registrationOrder = registrationCount++;
    record->next = typeList;
    typeList = record;
    registryDirty = true;
}

// Puts the registration list in name order (stable, so equal names stay in
// registration order) and links each record to its superclass: the earliest
// registered record of that name. The root never takes a superclass
// registered after it, which keeps a stray class named "NULL" out of the tree.
void zkClass::SortRegistry() {
    if (!registryDirty) {
        return;
    }
    registryDirty = false;
    std::vector<zkTypeRecord*> records;
    records.reserve(registrationCount);
    for (zkTypeRecord* record = typeList; record != nullptr; record = record->next) {
        records.push_back(record);
    }
    std::sort(records.begin(), records.end(), [](const zkTypeRecord* a, const zkTypeRecord* b) {
        const int order = zkStr::Compare(a->classname, b->classname);
        return order != 0 ? order < 0 : a->registrationOrder < b->registrationOrder;
    });
    typeList = nullptr;
    for (auto it = records.rbegin(); it != records.rend(); ++it) {
        (*it)->next = typeList;
        typeList = *it;
    }
    for (zkTypeRecord* record : records) {
        if (record->super != nullptr) {
            continue;
        }
        auto first = std::lower_bound(records.begin(), records.end(), record->superclass, NameLessThan);
        if (first == records.end() || zkStr::Compare((*first)->classname, record->superclass) != 0) {
            continue;
        }
        const bool isRoot = zkStr::Compare(record->classname, "zkClass") == 0;
        if (!isRoot || (*first)->registrationOrder < record->registrationOrder) {
            record->super = *first;
        }
    }
}

void zkClass::NumberTypes() {
    zkHierarchy<zkTypeRecord>& root = Hierarchy();
    int number = 0;
    for (zkHierarchy<zkTypeRecord>* node = root.ChildNode(); node != nullptr; node = node->NextNodeInWalk(&root)) {
        zkTypeRecord* record = node->Owner();
        record->typeNum = number;
        record->lastChild += number;
        number++;
    }
}

void zkClass::InitClasses() {
    gameLocal.Printf("Initializing class hierarchy\n");
    if (initialized) {
        gameLocal.Printf("...already initialized\n");
        return;
    }
    SortRegistry();
    // The figure reported is this initialisation's: a program that starts the game many times
    // would otherwise add every start's maps to it until the count overflows.
    eventCallbackMemory = 0;
    int count = 0;
    for (zkTypeRecord* record = typeList; record != nullptr; record = record->next) {
        record->Init();
        count++;
    }
    NumberTypes();

    typeNumBits = 0;
    for (int n = count; n > 0; n >>= 1) {
        typeNumBits++;
    }

    std::vector<zkTypeRecord*>& byName = TypesByName();
    std::vector<zkTypeRecord*>& byNumber = TypesByNumber();
    byName.assign(count, nullptr);
    byNumber.assign(count, nullptr);
    int index = 0;
    for (zkTypeRecord* record = typeList; record != nullptr; record = record->next) {
        byName[index++] = record;
        byNumber[record->typeNum] = record;
    }
    initialized = true;
    gameLocal.Printf("...%i classes, %i bytes for event callbacks\n", count, eventCallbackMemory);
}

void zkClass::ShutdownClasses() {
    for (zkTypeRecord* record = typeList; record != nullptr; record = record->next) {
        record->Shutdown();
    }
    TypesByName().clear();
    TypesByNumber().clear();
    initialized = false;
}

zkTypeRecord* zkClass::GetClass(const char* name) {
    if (initialized) {
        const std::vector<zkTypeRecord*>& byName = TypesByName();
        auto first = std::lower_bound(byName.begin(), byName.end(), name, NameLessThan);
        return (first != byName.end() && zkStr::Compare((*first)->classname, name) == 0) ? *first : nullptr;
    }
    SortRegistry();
    for (zkTypeRecord* record = typeList; record != nullptr; record = record->next) {
        if (zkStr::Compare(record->classname, name) == 0) {
            return record;
        }
    }
    return nullptr;
}

zkTypeRecord* zkClass::GetTypeByNumber(int number) {
    if (initialized) {
        const std::vector<zkTypeRecord*>& byNumber = TypesByNumber();
        return (number >= 0 && number < static_cast<int>(byNumber.size())) ? byNumber[number] : nullptr;
    }
    SortRegistry();
    for (zkTypeRecord* record = typeList; record != nullptr; record = record->next) {
        if (record->typeNum == number) {
            return record;
        }
    }
    return nullptr;
}

int zkClass::GetNumTypes() { return static_cast<int>(TypesByName().size()); }

void zkClass::ListClasses_f(const zkCmdArgs& /*args*/) {
    gameLocal.Printf("%-24s %-24s %-6s %-6s\n", "Classname", "Superclass", "Type", "Subclasses");
    char rule[LIST_CLASSES_RULE_WIDTH + 1];
    std::fill(rule, rule + LIST_CLASSES_RULE_WIDTH, '-');
    rule[LIST_CLASSES_RULE_WIDTH] = '\0';
    gameLocal.Printf("%s\n", rule);
    const std::vector<zkTypeRecord*>& byName = TypesByName();
    for (const zkTypeRecord* record : byName) {
        gameLocal.Printf("%-24s %-24s %6d %6d\n", record->classname, record->superclass, record->typeNum,
                         record->lastChild - record->typeNum);
    }
    gameLocal.Printf("...%d classes", static_cast<int>(byName.size()));
}

void zkClass::DisplayInfo_f(const zkCmdArgs& /*args*/) {
    gameLocal.Printf("Class memory status: %i bytes allocated in %i objects\n", memoryUsed, numObjects);
}
