/*
 * Drives the event loop through its public calls and checks one text log that holds key states,
 * events and console commands in the order they happen. Tests queue events directly, through pump
 * sources or from a journal, then drain them, and each drain made through the fixture ends with a
 * "--" entry. The queue, the sources and the fake clock are shared state, so the fixture resets
 * them around every test. The journal tests choose a mode through a cvar before Init, since Init
 * is what opens the files.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "baselib/core/Lib.h"
#include "baselib/memory/Heap.h"
#include "framework/CVarSystemLocal.h"
#include "framework/CmdSystemLocal.h"
#include "framework/events/EventLoop.h"
#include "sys/events/EventQueue.h"
#include "tests/framework/FrameworkFixture.h"
#include "tests/support/TestHost.h"

namespace {

// Records what the event loop dispatches, and where each draining stopped.
class RecordingTarget : public zkEventTarget {
public:
    // Logged separately from ProcessEvent because a key reaches the target twice: first as a state
    // change, then as an event. The log therefore shows the order of the two calls.
    void NoteKeyEvent(int key, bool down) override {
        log.push_back("keystate " + std::to_string(key) + (down ? " down" : " up"));
    }
    void ProcessEvent(const zkSysEvent* event) override {
        std::string entry = "event " + std::to_string(event->type) + " " + std::to_string(event->value) + " " +
                            std::to_string(event->value2);
        // The text is built from dataLength and not from a terminator, so a payload with embedded
        // or missing zeros is still logged in full.
        if (event->dataLength > 0) {
            entry += " [" + std::string(static_cast<const char*>(event->data), event->dataLength) + "]";
        }
        log.push_back(entry);
    }
    std::vector<std::string> log;
};

// RecordCommand is a plain function and cannot reach the fixture, so it finds the log through this
// pointer. SetUp aims it at the current target's log, which puts commands and events in one
// sequence.
std::vector<std::string>* commandLog = nullptr;

void RecordCommand(const zkCmdArgs& args) {
    commandLog->push_back(std::string("command ") + args.Args(0, -1, false));
}

class EventLoopTest : public FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        commandLog = &target.log;
        commands->AddCommand("say", RecordCommand, CMD_FL_SYSTEM, "records its arguments");
        Sys_ResetEventQueue();
        Sys_SetEventSources(sysEventSources_t{});
        eventLoop->SetTarget(&target);
        // A start other than zero lets the clock test tell time since Init from raw system time.
        TestHost().sys.milliseconds = 5000;
    }

    void TearDown() override {
        // Some tests end with a journal still open; Shutdown comes first here so that they need no
        // cleanup of their own.
        eventLoop->Shutdown();
        eventLoop->SetTarget(nullptr);
        Sys_ResetEventQueue();
        Sys_SetEventSources(sysEventSources_t{});
        FrameworkTest::TearDown();
    }

    // Ends a frame's draining and marks it in the log.
    void Drain() {
        eventLoop->DrainEvents(true);
        // The marker makes frame limits part of the comparison: a frame without input shows up as
        // two markers in a row.
        target.log.push_back("--");
    }

    // The queue takes over a heap block and frees it if the event is dropped, so a literal cannot
    // be queued directly. The length passed on counts the terminator: "say hello" is sent as 10
    // bytes.
    static void QueueConsoleLine(const char* text) {
        const int length = static_cast<int>(std::strlen(text));
        char* copy = static_cast<char*>(Mem_Alloc(length + 1));
        std::memcpy(copy, text, static_cast<size_t>(length) + 1);
        Sys_QueEvent(0, SE_CONSOLE, 0, 0, length + 1, copy);
    }

    RecordingTarget target;
};

int CountLines(const std::vector<std::string>& lines, const std::string& text) {
    int count = 0;
    for (const std::string& line : lines) {
        count += line == text ? 1 : 0;
    }
    return count;
}

// --- queue ---

TEST_F(EventLoopTest, OverflowDropsTheOldestEvents) {
    // Must be larger than the queue's capacity. If that were 256, there would be 44 overflow
    // messages, values 0 to 43 would be lost and the first event read would be 44.
    constexpr int QUEUED = 300;
    for (int i = 0; i < QUEUED; i++) {
        Sys_QueEvent(0, SE_CHAR, i, 0, 0, nullptr);
    }
    EXPECT_EQ(CountLines(TestHost().common.lines, "Sys_QueEvent: overflow"), QUEUED - MAX_QUED_EVENTS);
    for (int i = QUEUED - MAX_QUED_EVENTS; i < QUEUED; i++) {
        const zkSysEvent event = Sys_NextEvent();
        ASSERT_EQ(event.type, SE_CHAR);
        EXPECT_EQ(event.value, i);
    }
    // Reading an empty queue gives a zeroed SE_NONE event, which callers use as the end mark.
    const zkSysEvent empty = Sys_NextEvent();
    EXPECT_EQ(empty.type, SE_NONE);
    EXPECT_EQ(empty.value, 0);
    EXPECT_EQ(empty.data, nullptr);
}

// Leak detection fails the run if dropped data is not freed.
TEST_F(EventLoopTest, OverflowAndResetFreeTheDataTheyDrop) {
    // The ten extra lines go through the overflow path and the rest are still queued at the reset,
    // so both ways of dropping data are exercised.
    for (int i = 0; i < MAX_QUED_EVENTS + 10; i++) {
        QueueConsoleLine("dropped");
    }
    Sys_ResetEventQueue();
    EXPECT_EQ(Sys_NextEvent().type, SE_NONE);
    Sys_QueEvent(0, SE_KEY, 65, 1, 0, nullptr);
    EXPECT_EQ(Sys_NextEvent().value, 65) << "the queue works after a reset";
}

TEST_F(EventLoopTest, DrainingDispatchesKeysConsoleLinesAndTheRest) {
    Sys_QueEvent(0, SE_KEY, 97, 1, 0, nullptr);
    Sys_QueEvent(0, SE_CHAR, 97, 0, 0, nullptr);
    QueueConsoleLine("say hello");
    Sys_QueEvent(0, SE_MOUSE, -3, 4, 0, nullptr);
    Drain();
    // The console line appears only as a command and not as an event, and it runs in its place
    // between the character and the mouse move.
    EXPECT_EQ(target.log, (std::vector<std::string>{"keystate 97 down", "event 1 97 1", "event 2 97 0",
                                                    "command say hello", "event 3 -3 4", "--"}));
}

// --- pump ---

const char* pendingLine = nullptr;
int windowPumps = 0;

// Hands the line out once and then returns null, which tells the pump that nothing was typed.
const char* TakeLine() {
    const char* line = pendingLine;
    pendingLine = nullptr;
    return line;
}

// Calls the pump from inside one of its own sources. The nested call has to return without running
// the sources, or this function would recurse without end; the key is queued after it returns.
bool PumpWindowReentering() {
    windowPumps++;
    Sys_PumpEvents();
    Sys_QueEvent(0, SE_KEY, 27, 1, 0, nullptr);
    return true;
}

TEST_F(EventLoopTest, ALineTypedInTheSystemConsoleRunsInTheSameFrame) {
    Sys_SetEventSources(sysEventSources_t{nullptr, nullptr, TakeLine});
    pendingLine = "say typed line";
    Sys_PumpEvents();
    Drain();
    EXPECT_EQ(target.log, (std::vector<std::string>{"command say typed line", "--"}));
    Sys_PumpEvents();
    EXPECT_EQ(Sys_NextEvent().type, SE_NONE) << "one line is taken once";
}

TEST_F(EventLoopTest, PumpRunsItsSourcesOnceEvenWhenReentered) {
    windowPumps = 0;
    Sys_SetEventSources(sysEventSources_t{PumpWindowReentering, nullptr, nullptr});
    Sys_PumpEvents();
    EXPECT_EQ(windowPumps, 1);
    EXPECT_EQ(Sys_NextEvent().value, 27);
    EXPECT_EQ(Sys_NextEvent().type, SE_NONE);
}

// --- clock ---

TEST_F(EventLoopTest, MillisecondsCountFromInit) {
    // Init takes the current 5000 as its base, so 5250 reads as 250. The second Init takes 5250 as
    // the new base and the count is 0 again.
    eventLoop->Init();
    EXPECT_EQ(eventLoop->Milliseconds(), 0);
    TestHost().sys.milliseconds = 5250;
    EXPECT_EQ(eventLoop->Milliseconds(), 250);
    eventLoop->Shutdown();
    eventLoop->Init();
    EXPECT_EQ(eventLoop->Milliseconds(), 0);
}

// --- journal ---

// Two frames of input, the second with a console line.
void QueueFrameOne() {
    Sys_QueEvent(0, SE_KEY, 119, 1, 0, nullptr);
    Sys_QueEvent(0, SE_MOUSE, 5, -2, 0, nullptr);
    Sys_QueEvent(0, SE_KEY, 119, 0, 0, nullptr);
}

void QueueFrameTwo() {
    Sys_QueEvent(0, SE_CHAR, 120, 0, 0, nullptr);
    const char text[] = "say replayed";
    char* copy = static_cast<char*>(Mem_Alloc(sizeof(text)));
    std::memcpy(copy, text, sizeof(text));
    Sys_QueEvent(0, SE_CONSOLE, 0, 0, sizeof(text), copy);
}

TEST_F(EventLoopTest, PlaybackReproducesTheRecordedDispatchSequence) {
    cvars->SetInteger("com_journal", JOURNAL_RECORD);
    eventLoop->Init();
    EXPECT_EQ(eventLoop->JournalMode(), JOURNAL_RECORD);
    ASSERT_NE(eventLoop->journalFile, nullptr);
    QueueFrameOne();
    Drain();
    // Nothing is queued for this frame. The journal has to record the end of a drain too, or
    // playback would pull the second frame's events forward into this one.
    Drain();
    QueueFrameTwo();
    Drain();
    eventLoop->Shutdown();
    // A copy, because the log is cleared before the playback fills it again.
    const std::vector<std::string> recorded = target.log;
    EXPECT_EQ(recorded, (std::vector<std::string>{"keystate 119 down", "event 1 119 1", "event 3 5 -2",
                                                  "keystate 119 up", "event 1 119 0", "--", "--", "event 2 120 0",
                                                  "command say replayed", "--"}));
    EXPECT_TRUE(TestHost().fileSystem.HasFile("journaldata.dat"));

    target.log.clear();
    cvars->SetInteger("com_journal", JOURNAL_PLAYBACK);
    eventLoop->Init();
    ASSERT_NE(eventLoop->journalFile, nullptr);
    Sys_QueEvent(0, SE_KEY, 1, 1, 0, nullptr);   // real input is ignored during playback
    Drain();
    Drain();
    Drain();
    EXPECT_EQ(target.log, recorded);
    EXPECT_EQ(Sys_NextEvent().value, 1) << "the real queue was not read";
    // Three recorded drains have been replayed, so a fourth finds no record. That is a fatal
    // error, not a return to live input.
    EXPECT_THROW(eventLoop->DrainEvents(false), zkTestFatalError) << "the journal has ended";
    EXPECT_EQ(TestHost().common.fatalErrors.back(), "Error reading from journal file");
}

// A journal record made by hand: the 24-byte event, then its data.
std::string JournalRecord(int type, int value, int value2, int dataLength, const std::string& data = "") {
    // The raw bytes of the struct are the record, pointer included: four 4-byte fields and an
    // 8-byte pointer. dataLength is given apart from data so that a test can make the two
    // disagree.
    zkSysEvent event{type, value, value2, dataLength, nullptr};
    std::string bytes(reinterpret_cast<const char*>(&event), sizeof(event));
    return bytes + data;
}

TEST_F(EventLoopTest, BrokenJournalsEndInTheReadError) {
    struct Case {
        const char* what;
        std::string journal;
        int dispatchedBeforeError;
    };
    // The cuts leave 20 of 24 record bytes, and 3 of 10 promised data bytes. The huge length is 15
    // below the largest int, so adding a little more to it would overflow. In the last case the
    // character is dispatched before the next read fails, hence the count of 1.
    const Case cases[] = {
        {"record cut short", JournalRecord(SE_KEY, 1, 1, 0).substr(0, 20), 0},
        {"data cut short", JournalRecord(SE_CONSOLE, 0, 0, 10, "say"), 0},
        {"negative length", JournalRecord(SE_CONSOLE, 0, 0, -5), 0},
        {"huge length", JournalRecord(SE_CONSOLE, 0, 0, 0x7FFFFFF0, "say x"), 0},
        {"end after a complete event", JournalRecord(SE_CHAR, 65, 0, 0), 1},
    };
    for (const Case& c : cases) {
        TestHost().fileSystem.AddFile("journal.dat", c.journal);
        // Playback needs both files to open, even though this one is empty; without it journaling
        // would be switched off and no error raised.
        TestHost().fileSystem.AddFile("journaldata.dat", "");
        TestHost().common.fatalErrors.clear();
        target.log.clear();
        cvars->SetInteger("com_journal", JOURNAL_PLAYBACK);
        eventLoop->Init();
        EXPECT_THROW(eventLoop->DrainEvents(false), zkTestFatalError) << c.what;
        EXPECT_EQ(TestHost().common.fatalErrors, std::vector<std::string>{"Error reading from journal file"}) << c.what;
        EXPECT_EQ(static_cast<int>(target.log.size()), c.dispatchedBeforeError) << c.what;
        eventLoop->Shutdown();
    }
}

TEST_F(EventLoopTest, ConsoleTextFromAJournalIsTerminated) {
    // "say words" is exactly 9 bytes, stored without a terminator, so the loop must add one before
    // running the text. The SE_NONE record ends the drain; without it the next read would hit the
    // end of the file and be fatal.
    TestHost().fileSystem.AddFile("journal.dat", JournalRecord(SE_CONSOLE, 0, 0, 9, "say words") +
                                                     JournalRecord(SE_NONE, 0, 0, 0));
    TestHost().fileSystem.AddFile("journaldata.dat", "");
    cvars->SetInteger("com_journal", JOURNAL_PLAYBACK);
    eventLoop->Init();
    Drain();
    EXPECT_EQ(target.log, (std::vector<std::string>{"command say words", "--"}));
}

// A journal file that refuses its writes, or only those of attached data.
class RefusingJournal : public zkFile {
public:
    explicit RefusingJournal(bool takesRecords) : takesRecords(takesRecords) {}
    int Write(const void*, int length) override {
        // Records are recognised by size alone, so attached data must not be as long as a
        // zkSysEvent. "say lost" is 9 bytes with its terminator and is refused. Returning 0
        // reports the write as failed.
        return takesRecords && length == static_cast<int>(sizeof(zkSysEvent)) ? length : 0;
    }
    bool takesRecords;
};

// A recording that cannot be kept whole ends the run instead of leaving a
// journal that would replay something else.
TEST_F(EventLoopTest, AJournalThatCannotBeWrittenEndsTheRun) {
    const struct {
        const char* what;
        bool takesRecords;
        bool consoleLine;
    } cases[] = {
        {"the event record", false, false},
        {"the event's data", true, true},
    };
    for (const auto& c : cases) {
        cvars->SetInteger("com_journal", JOURNAL_RECORD);
        eventLoop->Init();
        ASSERT_NE(eventLoop->journalFile, nullptr) << c.what;
        zkFile* recording = eventLoop->journalFile;
        RefusingJournal refusing(c.takesRecords);
        eventLoop->journalFile = &refusing;
        // The run would end here; the test frees the line the loop was handed.
        const char text[] = "say lost";
        char* line = nullptr;
        if (c.consoleLine) {
            line = static_cast<char*>(Mem_Alloc(sizeof(text)));
            std::memcpy(line, text, sizeof(text));
            Sys_QueEvent(0, SE_CONSOLE, 0, 0, sizeof(text), line);
        } else {
            Sys_QueEvent(0, SE_KEY, 119, 1, 0, nullptr);
        }
        TestHost().common.fatalErrors.clear();
        EXPECT_THROW(eventLoop->DrainEvents(false), zkTestFatalError) << c.what;
        Mem_Free(line);
        // The opened file goes back before Shutdown, which would otherwise work on an object that
        // lives on this stack.
        eventLoop->journalFile = recording;
        EXPECT_EQ(TestHost().common.fatalErrors, std::vector<std::string>{"Error writing to journal file"}) << c.what;
        eventLoop->Shutdown();
        Sys_ResetEventQueue();
    }
}

TEST_F(EventLoopTest, MissingJournalFilesSwitchJournalingOff) {
    cvars->SetInteger("com_journal", JOURNAL_PLAYBACK);
    // Only one of the two files exists. Journaling needs both, so the open one is closed, both
    // pointers end up null and the mode falls back to off without a fatal error.
    TestHost().fileSystem.AddFile("journal.dat", "");
    eventLoop->Init();
    EXPECT_EQ(eventLoop->journalFile, nullptr);
    EXPECT_EQ(eventLoop->journalDataFile, nullptr);
    EXPECT_EQ(eventLoop->JournalMode(), JOURNAL_OFF);
    EXPECT_EQ(TestHost().fileSystem.OpenFileCount(), 0) << "the one that opened is closed";
    EXPECT_EQ(TestHost().common.Output(), "Replaying journaled events\nCouldn't open journal files\n");
}

}  // namespace
