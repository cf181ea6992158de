#ifndef FRAMEWORK_EVENTS_EVENTLOOP_H
#define FRAMEWORK_EVENTS_EVENTLOOP_H

// The event loop: once per frame it drains the system event queue and
// dispatches each event. Between the queue and the dispatcher sits the
// journal: "com_journal" 1 records every event taken (the "none" event that
// ends each draining too) in "journal.dat"; 2 ignores the queue and replays
// that file, so a run's input can be reproduced. The loop also keeps the
// engine's millisecond clock relative to its own start.
//
// Key state and everything but console lines go to an event target, the
// session and key input in the engine, installed with SetTarget.

#include "framework/CVar.h"
#include "sys/events/SysEvent.h"

class zkFile;

extern zkCVar com_journal;

// Where dispatched events go.
class zkEventTarget {
public:
    virtual ~zkEventTarget() = default;
    // Called for every key event before it is processed.
    virtual void NoteKeyEvent(int key, bool down) = 0;
    // Every event except console lines; the event's data is freed afterwards.
    virtual void ProcessEvent(const zkSysEvent* event) = 0;
};

class zkEventLoop {
public:
    // Starts the clock and opens the journal files that "com_journal" asks for.
    void Init();
    // Closes the journal files.
    void Shutdown();
    // The next event of the queue, or of the journal during playback.
    zkSysEvent NextEvent();
    // Dispatches events until the queue (or journal) yields "none"; with
    // execCommands the command buffer runs before each event is taken.
    void DrainEvents(bool execCommands);
    // The same for a caller that has just run the command buffer itself:
    // the buffer runs after each event only.
    void DrainEventsAfterCommands(bool execCommands);
    // Milliseconds since Init.
    int Milliseconds();
    // The value of "com_journal".
    int JournalMode();

    void SetTarget(zkEventTarget* newTarget) { target = newTarget; }

    zkFile* journalFile = nullptr;       // "journal.dat" while journaling, else null
    zkFile* journalDataFile = nullptr;   // "journaldata.dat" while journaling, else null

private:
    zkSysEvent ReadJournalEvent();
    void WriteJournalEvent(const zkSysEvent& event);

    int timeOrigin = 0;
    zkEventTarget* target = nullptr;
};

// Journal modes.
constexpr int JOURNAL_OFF = 0;
constexpr int JOURNAL_RECORD = 1;
constexpr int JOURNAL_PLAYBACK = 2;

extern zkEventLoop* eventLoop;

#endif
