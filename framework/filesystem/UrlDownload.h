#ifndef FRAMEWORK_FILESYSTEM_URLDOWNLOAD_H
#define FRAMEWORK_FILESYSTEM_URLDOWNLOAD_H

// One URL download of the background thread, through libcurl: the bytes go
// into an OS file the caller opened, and the request record learns how far
// it got and why it failed.
//
// Only http and https are fetched (redirects too). A download fails, with a
// line in the record's error text, when the server answers an error, sends
// more bytes than were promised or than the size limit, sends fewer than
// were promised, goes quiet for longer than the stall limit, or when the
// caller or the shutdown stops it. Nothing here removes the file: the caller
// owns it and decides.

#include <atomic>
#include <cstdio>

struct zkBackgroundDownload;

// What a URL download may take, read on the main thread when it is queued.
struct zkUrlDownloadLimits {
    int maxBytes = 0;       // the most any download may bring
    int stallSeconds = 0;   // the longest wait for a connection or the next bytes
};

class zkUrlDownload {
public:
    // libcurl's process-wide set-up; call on the main thread before the
    // background thread starts. Later calls do nothing.
    static void GlobalInit();

    // Runs the transfer to its end; sets the status (DL_DONE or DL_FAILED),
    // the error text and the received count, never the completed flag.
    // `stopping` ends a transfer in progress when it becomes true.
    static void Run(zkBackgroundDownload& request, FILE* stream, const zkUrlDownloadLimits& limits,
                    const std::atomic<bool>& stopping);
};

#endif
