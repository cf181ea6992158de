#ifndef GAME_NET_NETEVENTQUEUE_H
#define GAME_NET_NETEVENTQUEUE_H

// Entity events received from the other side, held until the game time
// reaches them. Records come from the queue's own block allocator. The
// other side is not trusted to time its events sensibly, so a queue with a
// limit drops its oldest event rather than grow past it.

#include "baselib/memory/BlockAlloc.h"
#include "game/net/NetworkState.h"

struct netEntityEvent_t {
    int spawnId;
    int event;
    int time;
    int paramsSize;
    uint8_t paramsBuf[MAX_EVENT_PARAM_SIZE];
    netEntityEvent_t* next;
    netEntityEvent_t* prev;
};


// Entity events held for later: a client's about its own player, and a
// client's from the server about every entity. Far above what play sends
// within the few hundred milliseconds an event may be ahead.
constexpr int CLIENT_EVENT_QUEUE_LIMIT = 256;
constexpr int SERVER_EVENT_QUEUE_LIMIT = 4096;

class zkNetEventQueue {
public:
    enum enqueueMode_t { QUEUE_APPEND = 0, QUEUE_DROP_LATER = 1 };

    // Takes a record; only its links are cleared.
    netEntityEvent_t* Alloc();
    void Free(netEntityEvent_t* event);
    // Forgets the queued events without freeing them (the allocator keeps them until Shutdown).
    void Init();
    void Shutdown();

    // At most this many events are held; 0 for no limit.
    void SetLimit(int maxEvents) { limit = maxEvents; }
    // True when the queue was full and its oldest event was dropped to make room.
    bool Enqueue(netEntityEvent_t* event, enqueueMode_t mode);
    netEntityEvent_t* Dequeue();
    netEntityEvent_t* RemoveLast();
    netEntityEvent_t* Start() const { return start; }
    int Num() const { return count; }
    int AllocCount() const { return allocator.GetAllocCount(); }
    // True for the first drop since the queue last ran empty, so a flood is reported once.
    bool TakeOverflowReport();

private:
    netEntityEvent_t* start = nullptr;
    netEntityEvent_t* end = nullptr;
    int count = 0;
    int limit = 0;
    bool overflowing = false;
    bool overflowReported = false;
    zkBlockAlloc<netEntityEvent_t, 32> allocator;
};

#endif
