#ifndef SYS_EVENTS_SYSEVENT_H
#define SYS_EVENTS_SYSEVENT_H

// The system event record: what the platform's input glue and system console
// queue and what the event loop dispatches. The journal stores the record as
// it is held in memory, so its layout is binding.

#include <cstddef>
#include <cstdint>

enum zkSysEventType : int {
    SE_NONE = 0,      // the queue is empty
    SE_KEY = 1,       // value: key number; value2: 1 down, 0 up
    SE_CHAR = 2,      // value: character code
    SE_MOUSE = 3,     // value, value2: relative x and y motion
    SE_CONSOLE = 5,   // data: a typed line with its terminator; dataLength: text length + 1
};

struct zkSysEvent {
    int32_t type;         // 0: zkSysEventType
    int32_t value;        // 4: key number, character code or mouse x motion
    int32_t value2;       // 8: key down flag or mouse y motion
    int32_t dataLength;   // 12: bytes of attached data, 0 when none
    void* data;           // 16: attached data on the engine heap, or null; the receiver frees it
};
static_assert(offsetof(zkSysEvent, type) == 0);
static_assert(offsetof(zkSysEvent, value) == 4);
static_assert(offsetof(zkSysEvent, value2) == 8);
static_assert(offsetof(zkSysEvent, dataLength) == 12);
static_assert(offsetof(zkSysEvent, data) == 16);
static_assert(sizeof(zkSysEvent) == 24, "zkSysEvent is the 24-byte journal record");

#endif
