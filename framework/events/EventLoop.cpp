/*
 * Takes input events from the system queue or from a recorded journal and passes them to the
 * command buffer or the installed target. Init comes first, since it sets the clock's origin and
 * opens the journal files that NextEvent relies on. NextEvent picks the source by com_journal and,
 * while recording, writes the event out before returning it. The drain methods loop over NextEvent
 * and free the event's data after dispatch, so that memory belongs to the loop once an event is
 * taken.
 */
#include "framework/events/EventLoop.h"

#include <cstring>

#include "baselib/core/Lib.h"
#include "baselib/memory/Heap.h"
#include "framework/CmdSystem.h"
#include "framework/Common.h"
#include "baselib/file/File.h"
#include "framework/FileSystem.h"
#include "sys/events/EventQueue.h"
#include "sys/Sys.h"

zkCVar com_journal("com_journal", "0", CVAR_INIT | CVAR_SYSTEM, "1 = record journal, 2 = play back journal",
                   JOURNAL_OFF, JOURNAL_PLAYBACK);

namespace {

constexpr const char* JOURNAL_FILE = "journal.dat";
constexpr const char* JOURNAL_DATA_FILE = "journaldata.dat";
// Events are stored as the raw bytes of the struct, so a journal can be replayed only by a build
// with the same zkSysEvent layout.
constexpr int JOURNAL_RECORD_SIZE = sizeof(zkSysEvent);

zkEventLoop eventLoopLocal;

// Being noreturn lets ReadJournalEvent use the file and the data after its checks without an else
// branch. Running out of records during playback ends here too, as a short read.
[[noreturn]] void JournalReadFailed() {
    zkLib::FatalError("Error reading from journal file");
}

[[noreturn]] void JournalWriteFailed() {
    zkLib::FatalError("Error writing to journal file");
}

}  // namespace

zkEventLoop* eventLoop = &eventLoopLocal;

void zkEventLoop::Init() {
    timeOrigin = zkLib::sys->GetMilliseconds();
    zkLib::common->ApplyStartupVariable("journal", false);

    const int mode = com_journal.GetInteger();
    if (mode == JOURNAL_RECORD) {
        zkLib::common->Printf("Journaling events\n");
        journalFile = zkLib::fileSystem->OpenFileWrite(JOURNAL_FILE);
        journalDataFile = zkLib::fileSystem->OpenFileWrite(JOURNAL_DATA_FILE);
    } else if (mode == JOURNAL_PLAYBACK) {
        zkLib::common->Printf("Replaying journaled events\n");
        journalFile = zkLib::fileSystem->OpenFileRead(JOURNAL_FILE);
        journalDataFile = zkLib::fileSystem->OpenFileRead(JOURNAL_DATA_FILE);
    }
    // Journaling needs both files. If either is missing, the mode goes back to off, so that
    // NextEvent takes events from the system queue instead of failing on a null journal.
    if (mode != JOURNAL_OFF && (journalFile == nullptr || journalDataFile == nullptr)) {
        zkLib::fileSystem->CloseFile(journalFile);
        zkLib::fileSystem->CloseFile(journalDataFile);
        journalFile = nullptr;
        journalDataFile = nullptr;
        com_journal.SetInteger(JOURNAL_OFF);
        zkLib::common->Printf("Couldn't open journal files\n");
    }
}

void zkEventLoop::Shutdown() {
    if (journalFile != nullptr) {
        zkLib::fileSystem->CloseFile(journalFile);
        journalFile = nullptr;
    }
    if (journalDataFile != nullptr) {
        zkLib::fileSystem->CloseFile(journalDataFile);
        journalDataFile = nullptr;
    }
}

zkSysEvent zkEventLoop::ReadJournalEvent() {
    zkSysEvent event{};
    if (journalFile == nullptr || journalFile->Read(&event, JOURNAL_RECORD_SIZE) != JOURNAL_RECORD_SIZE) {
        JournalReadFailed();
    }
    // The loop later passes this pointer to Mem_Free, so a value read from the file must not
    // survive in it.
    event.data = nullptr;
    if (event.dataLength == 0) {
        return event;
    }
    // The length comes from a file: it must fit what the file still holds
    // before anything is allocated for it.
    const long long remaining = static_cast<long long>(journalFile->Length()) - journalFile->Tell();
    if (event.dataLength < 0 || event.dataLength > remaining) {
        JournalReadFailed();
    }
    // One zero byte more than recorded, so text data is terminated even when
    // the file's is not.
    char* data = static_cast<char*>(Mem_Alloc(event.dataLength + 1));
    std::memset(data, 0, static_cast<size_t>(event.dataLength) + 1);
    if (journalFile->Read(data, event.dataLength) != event.dataLength) {
        Mem_Free(data);
        JournalReadFailed();
    }
    event.data = data;
    return event;
}

void zkEventLoop::WriteJournalEvent(const zkSysEvent& event) {
    // The pointer means nothing in a file: store it as zero.
    zkSysEvent record = event;
    record.data = nullptr;
    // The record goes first and its data directly after, the order in which ReadJournalEvent takes
    // them. An event with 5 data bytes occupies JOURNAL_RECORD_SIZE + 5 bytes, and reading it back
    // allocates 6.
    if (journalFile->Write(&record, JOURNAL_RECORD_SIZE) != JOURNAL_RECORD_SIZE) {
        JournalWriteFailed();
    }
    if (event.dataLength > 0 && journalFile->Write(event.data, event.dataLength) != event.dataLength) {
        JournalWriteFailed();
    }
}

zkSysEvent zkEventLoop::NextEvent() {
    if (com_journal.GetInteger() == JOURNAL_PLAYBACK) {
        return ReadJournalEvent();
    }
    const zkSysEvent event = Sys_NextEvent();
    if (com_journal.GetInteger() == JOURNAL_RECORD && journalFile != nullptr) {
        WriteJournalEvent(event);
    }
    return event;
}

void zkEventLoop::DrainEvents(bool execCommands) {
    if (execCommands) {
        cmdSystem->ExecuteBufferedCommands();
    }
    DrainEventsAfterCommands(execCommands);
}

void zkEventLoop::DrainEventsAfterCommands(bool execCommands) {
    for (;;) {
        const zkSysEvent event = NextEvent();
        // This is the loop's one exit. Because the closing event is journaled as well, playback
        // stops each drain at the same event as the recording did.
        if (event.type == SE_NONE) {
            return;
        }
        // The key state is noted before ProcessEvent runs, so the target already knows it while
        // handling the event.
        if (event.type == SE_KEY && target != nullptr) {
            target->NoteKeyEvent(event.value, event.value2 != 0);
        }
        if (event.type == SE_CONSOLE) {
            cmdSystem->BufferCommandText(CMD_EXEC_APPEND, event.data != nullptr ? static_cast<const char*>(event.data) : "");
            // The newline ends the command, so text appended by the next event starts a new one.
            cmdSystem->BufferCommandText(CMD_EXEC_APPEND, "\n");
        } else if (target != nullptr) {
            target->ProcessEvent(&event);
        }
        // Reached with or without a target, so data of an event that nobody handled is released as
        // well.
        Mem_Free(event.data);
        if (execCommands) {
            cmdSystem->ExecuteBufferedCommands();
        }
    }
}

// Subtracting as unsigned keeps the result right across the wrap: an origin of 2147483600 and a
// clock now at -2147483600 give 96.
int zkEventLoop::Milliseconds() {
    // The clock wraps; so does the difference.
    return static_cast<int>(static_cast<unsigned int>(zkLib::sys->GetMilliseconds()) -
                            static_cast<unsigned int>(timeOrigin));
}

int zkEventLoop::JournalMode() {
    return com_journal.GetInteger();
}
