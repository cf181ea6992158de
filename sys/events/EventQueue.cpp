/*
 * Keeps events in a static ring and fills it through a pump that calls three replaceable hooks.
 * Ownership of attached data passes in with Sys_QueEvent and out with Sys_NextEvent; overflow and
 * reset free what was not taken. Until Sys_SetEventSources has run, the pump finds only null hooks
 * and queues nothing.
 */
#include "sys/events/EventQueue.h"

#include <cstring>

#include "baselib/core/Lib.h"
#include "baselib/memory/Heap.h"
#include "framework/Common.h"

namespace {

constexpr unsigned int QUEUE_MASK = MAX_QUED_EVENTS - 1;
static_assert((MAX_QUED_EVENTS & QUEUE_MASK) == 0, "the ring size is a power of two");

zkSysEvent eventQueue[MAX_QUED_EVENTS];
// Unsigned so that they wrap instead of overflowing.
unsigned int eventHead = 0;
unsigned int eventTail = 0;

sysEventSources_t eventSources{};
bool pumping = false;

// Clears the re-entry guard however the pump is left.
struct PumpGuard {
    PumpGuard() { pumping = true; }
    ~PumpGuard() { pumping = false; }
};

}  // namespace

void Sys_QueEvent(int /*time*/, int type, int value, int value2, int dataLength, void* data) {
    zkSysEvent& entry = eventQueue[eventHead & QUEUE_MASK];
    // With 256 events waiting, both counters select the same entry, so the one about to be
    // overwritten is the oldest: head 300 and tail 44 both give index 44.
    if (eventHead - eventTail >= MAX_QUED_EVENTS) {
        zkLib::common->Printf("Sys_QueEvent: overflow\n");
        Mem_Free(entry.data);
        eventTail++;
    }
    entry.type = type;
    entry.value = value;
    entry.value2 = value2;
    entry.dataLength = dataLength;
    entry.data = data;
    eventHead++;
}

zkSysEvent Sys_NextEvent() {
    if (eventTail == eventHead) {
        return zkSysEvent{};
    }
    const zkSysEvent event = eventQueue[eventTail & QUEUE_MASK];
    // The entry keeps its old pointer, but outside the span from tail to head neither overflow nor
    // reset frees it again.
    eventTail++;
    return event;
}

void Sys_ResetEventQueue() {
    while (eventTail != eventHead) {
        Mem_Free(eventQueue[eventTail & QUEUE_MASK].data);
        eventTail++;
    }
    std::memset(eventQueue, 0, sizeof(eventQueue));
    eventHead = 0;
    eventTail = 0;
}

void Sys_SetEventSources(const sysEventSources_t& sources) {
    eventSources = sources;
}

void Sys_PumpEvents() {
    if (pumping) {
        return;
    }
    const PumpGuard guard;
    if (eventSources.pumpWindowEvents != nullptr) {
        eventSources.pumpWindowEvents();
    }
    if (eventSources.updateMouseGrab != nullptr) {
        eventSources.updateMouseGrab();
    }
    const char* line = eventSources.takeConsoleLine != nullptr ? eventSources.takeConsoleLine() : nullptr;
    if (line != nullptr) {
        const int length = static_cast<int>(std::strlen(line));
        // The receiver frees the data, so it needs its own heap copy; "quit\n" takes 6 bytes with
        // the terminator.
        char* copy = static_cast<char*>(Mem_Alloc(length + 1));
        std::memcpy(copy, line, static_cast<size_t>(length) + 1);
        Sys_QueEvent(0, SE_CONSOLE, 0, 0, length + 1, copy);
    }
}
