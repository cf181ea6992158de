/*
 * Keeps entity events in a doubly linked list, oldest at start and newest at end, using the links
 * inside the records themselves. A record comes from Alloc and goes in through Enqueue; Dequeue
 * and RemoveLast unlink it and hand it back, after which Free returns it to the allocator. Free
 * does not unlink, so a record still in the list must be taken out first.
 */
#include "game/net/NetEventQueue.h"

#include "game/GameLocal.h"

netEntityEvent_t* zkNetEventQueue::Alloc() {
    netEntityEvent_t* event = allocator.Alloc();
    event->next = nullptr;
    event->prev = nullptr;
    return event;
}

void zkNetEventQueue::Free(netEntityEvent_t* event) {
    event->next = nullptr;
    event->prev = nullptr;
    allocator.Free(event);
}

void zkNetEventQueue::Init() {
    start = nullptr;
    end = nullptr;
    count = 0;
    overflowing = false;
    overflowReported = false;
}

void zkNetEventQueue::Shutdown() {
    allocator.Shutdown();
    // Clears the links into the released records; the limit stays as set.
    Init();
}

bool zkNetEventQueue::Enqueue(netEntityEvent_t* event, enqueueMode_t mode) {
    // Events of equal time stay: with 100, 120 and 140 queued, a new one at 120 removes only 140.
    if (mode == QUEUE_DROP_LATER) {
        // A late event removes the queued ones timed after it, newest first.
        while (end != nullptr && end->time > event->time) {
            netEntityEvent_t* removed = RemoveLast();
            gameLocal.DPrintf(
                "WARNING: new event with id %d ( time %d ) caused removal of event with id %d ( time %d ), game "
                "time = %d.\n",
                event->event, event->time, removed->event, removed->time, gameLocal.time);
            Free(removed);
        }
    }
    const bool full = limit > 0 && count >= limit;
    if (full) {
        Free(Dequeue());
        // Must follow Dequeue: with a limit of 1 that call empties the list and clears this flag.
        overflowing = true;
    }
    event->next = nullptr;
    event->prev = end;
    if (end != nullptr) {
        end->next = event;
    } else {
        start = event;
    }
    end = event;
    count++;
    return full;
}

bool zkNetEventQueue::TakeOverflowReport() {
    if (!overflowing || overflowReported) {
        return false;
    }
    overflowReported = true;
    return true;
}

netEntityEvent_t* zkNetEventQueue::Dequeue() {
    netEntityEvent_t* event = start;
    if (event == nullptr) {
        return nullptr;
    }
    start = event->next;
    count--;
    if (start != nullptr) {
        start->prev = nullptr;
    } else {
        end = nullptr;
        overflowing = false;
        overflowReported = false;
    }
    event->next = nullptr;
    event->prev = nullptr;
    return event;
}

netEntityEvent_t* zkNetEventQueue::RemoveLast() {
    netEntityEvent_t* event = end;
    if (event == nullptr) {
        return nullptr;
    }
    end = event->prev;
    count--;
    if (end != nullptr) {
        end->next = nullptr;
    } else {
        start = nullptr;
    }
    event->next = nullptr;
    event->prev = nullptr;
    return event;
}
