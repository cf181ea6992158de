// The background read thread: serves reads of blocks of OS files handed over
// with QueueBackgroundDownload, and URL downloads into OS files
// (UrlDownload.cpp), one request at a time.
//
// The queue is guarded by critical section 0; a push wakes the worker
// through the platform's wake event, which exists from program load and
// keeps a signal given before anybody waits, so no wake-up is lost. The
// completed flag is written last with release ordering; the caller reads it
// with acquire ordering and then sees everything the worker wrote.

#include "framework/Common.h"
#include "framework/filesystem/FileSystemCVars.h"
#include "framework/filesystem/FileSystemLocal.h"
#include "framework/filesystem/HostFile.h"
#include "framework/filesystem/UrlDownload.h"

namespace {

constexpr const char* THREAD_NAME = "backgroundDownload";
// How long a stop waits for the read in progress; a read from a stalled
// device must not hang the shutdown.
constexpr int STOP_WAIT_MS = 5000;

void Complete(zkBackgroundDownload* request) {
    request->completed.store(true, std::memory_order_release);
}

// Reads straight from the OS stream: these bytes are not counted for the
// loading bar (the counter belongs to the main thread).
void ReadBlock(const zkBackgroundDownload& request, FILE* stream) {
    if (request.length <= 0 || request.position < 0) {
        return;
    }
    if (std::fseek(stream, request.position, SEEK_SET) == 0) {
        std::fread(request.buffer, 1, static_cast<size_t>(request.length), stream);
    }
}

}  // namespace

void zkFileSystemLocal::StartBackgroundDownloadThread() {
    if (backgroundThreadRunning) {
        common->Printf("background thread already running\n");
        return;
    }
    backgroundThreadStopping.store(false, std::memory_order_release);
    zkUrlDownload::GlobalInit();
    if (!Sys_SpawnThread(BackgroundThreadMain, this, THREAD_NORMAL, backgroundThread, THREAD_NAME, sysThreads,
                         &sysThreadCount)) {
        common->Warning("zkFileSystemLocal::StartBackgroundDownloadThread: failed");
        return;
    }
    backgroundThreadRunning = true;
}

void zkFileSystemLocal::StopBackgroundDownloadThread() {
    if (!backgroundThreadRunning) {
        return;
    }
    backgroundThreadStopping.store(true, std::memory_order_release);
    Sys_SignalWakeEvent();
    if (!Sys_JoinThreadWithin(backgroundThread, STOP_WAIT_MS)) {
        common->Printf("the background read thread did not stop within %d ms: going on without it\n", STOP_WAIT_MS);
    }
    backgroundThreadRunning = false;
    // The engine's thread table must not keep pointing at a finished thread.
    for (int i = 0; i < sysThreadCount; i++) {
        if (sysThreads[i] == &backgroundThread) {
            for (int j = i + 1; j < sysThreadCount; j++) {
                sysThreads[j - 1] = sysThreads[j];
            }
            sysThreadCount--;
            break;
        }
    }
}

void zkFileSystemLocal::QueueBackgroundDownload(zkBackgroundDownload* request) {
    if (request->opcode == DLTYPE_FILE && dynamic_cast<zkHostFile*>(request->file) == nullptr) {
        // Pack members and memory files are read at once on the caller's thread.
        request->file->Seek(request->position, FS_SEEK_SET);
        request->file->Read(request->buffer, request->length);
        Complete(request);
        return;
    }
    Sys_EnterCriticalSection(CRITICAL_SECTION_ZERO);
    // The cvars belong to the main thread: the worker reads this copy.
    urlDownloadLimits = {fs_downloadMaxSize.GetInteger(), fs_downloadTimeout.GetInteger()};
    request->next = backgroundDownloads;
    backgroundDownloads = request;
    Sys_SignalWakeEvent();
    Sys_LeaveCriticalSection(CRITICAL_SECTION_ZERO);
}

unsigned int zkFileSystemLocal::BackgroundThreadMain(void* parameter) {
    static_cast<zkFileSystemLocal*>(parameter)->ServeBackgroundRequests();
    return 0;
}

void zkFileSystemLocal::ServeBackgroundRequests() {
    for (;;) {
        Sys_EnterCriticalSection(CRITICAL_SECTION_ZERO);
        zkBackgroundDownload* request = backgroundDownloads;
        if (request == nullptr) {
            Sys_LeaveCriticalSection(CRITICAL_SECTION_ZERO);
            if (backgroundThreadStopping.load(std::memory_order_acquire)) {
                return;
            }
            Sys_WaitWakeEvent();
            continue;
        }
        backgroundDownloads = request->next;
        const zkUrlDownloadLimits limits = urlDownloadLimits;
        Sys_LeaveCriticalSection(CRITICAL_SECTION_ZERO);
        request->next = nullptr;

        if (request->opcode == DLTYPE_FILE) {
            ReadBlock(*request, static_cast<zkHostFile*>(request->file)->Stream());
        } else {
            Download(*request, limits);
        }
        Complete(request);
    }
}

void zkFileSystemLocal::Download(zkBackgroundDownload& request, const zkUrlDownloadLimits& limits) {
    // Only a file of the file system's own has an OS stream to write into.
    zkHostFile* target = dynamic_cast<zkHostFile*>(request.file);
    if (target == nullptr) {
        zkStr::Copynz(request.errorText, "the download has no file to write into", sizeof(request.errorText));
        request.status.store(DL_FAILED, std::memory_order_release);
        return;
    }
    zkUrlDownload::Run(request, target->Stream(), limits, backgroundThreadStopping);
}
