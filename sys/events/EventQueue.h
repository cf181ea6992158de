#ifndef SYS_EVENTS_EVENTQUEUE_H
#define SYS_EVENTS_EVENTQUEUE_H

// The system event queue: a ring of 256 events that the platform's input
// glue and system console fill and the event loop drains, all on the main
// thread (no lock). Two ever-growing counters index it: events ever queued
// and events ever taken; counter n lives in entry n & 255.
//
// The sources that fill it belong to the window, input and system-console
// code; they plug into the pump through sysEventSources_t, so the pump runs
// (and is tested) with whatever sources exist.

#include "sys/events/SysEvent.h"

constexpr int MAX_QUED_EVENTS = 256;

// Appends an event; the time is accepted and not stored. When the ring is
// full the oldest event is dropped (its data freed) with
// "Sys_QueEvent: overflow\n". The data must come from the engine heap; the
// receiver of the event frees it.
void Sys_QueEvent(int time, int type, int value, int value2, int dataLength, void* data);
// The oldest queued event, or an all-zero event of type SE_NONE.
zkSysEvent Sys_NextEvent();
// Empties the queue and frees the data of the events it drops.
void Sys_ResetEventQueue();
// Fills the queue from the installed sources; a nested call returns at once.
void Sys_PumpEvents();

// What Sys_PumpEvents calls, in this order; a null entry is skipped.
struct sysEventSources_t {
    // Drains the window system's events into the queue; false without a window.
    bool (*pumpWindowEvents)();
    // Brings the mouse capture in line with the wanted state.
    void (*updateMouseGrab)();
    // The lines typed in the system console since the last call, or null.
    const char* (*takeConsoleLine)();
};

void Sys_SetEventSources(const sysEventSources_t& sources);

#endif
