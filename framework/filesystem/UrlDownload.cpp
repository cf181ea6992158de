/*
 * Fetches one URL into an open file with libcurl and turns each way the transfer can end into a
 * status and an error text on the request record. Run works out the byte limit, Configure hands
 * curl the callbacks, and WriteBytes and CheckStop share one Transfer with Run while
 * curl_easy_perform blocks. A callback can merely tell curl to give up, so it leaves a flag saying
 * why, and Run reads the flags before curl's own result. The status is stored last, since another
 * thread may be watching it.
 */
#include "framework/filesystem/UrlDownload.h"

#include <curl/curl.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>

#include "framework/FileSystem.h"

namespace {

using Clock = std::chrono::steady_clock;

// A long, because curl_easy_setopt is variadic and reads this option as one.
constexpr long MAX_REDIRECTS = 5;
constexpr const char* ALLOWED_PROTOCOLS = "http,https";

std::once_flag globalInitOnce;

// What the callbacks of one transfer share.
struct Transfer {
    zkBackgroundDownload* request = nullptr;
    FILE* stream = nullptr;
    int64_t limit = 0;                              // bytes beyond this fail the transfer
    const std::atomic<bool>* stopping = nullptr;
    // curl's own low-speed check averages over several seconds, so a burst
    // before the stall would hide it: the stall is timed from the last bytes.
    Clock::duration stallLimit{};
    // Starts when the Transfer is made, so the time spent connecting counts towards the stall as
    // well.
    Clock::time_point lastBytes = Clock::now();
    bool overLimit = false;
    bool writeFailed = false;
    bool stopped = false;
    bool stalled = false;
};

// Returning anything but the full length makes curl end the transfer with a write error.
size_t WriteBytes(char* data, size_t size, size_t count, void* user) {
    Transfer* transfer = static_cast<Transfer*>(user);
    const size_t length = size * count;
    const int64_t received = transfer->request->bytesReceived.load(std::memory_order_relaxed);
    // Tested before writing, so a block that would cross the limit is dropped whole. With a limit
    // of 1000 and 900 received, 100 more bytes pass and 101 fail.
    if (received + static_cast<int64_t>(length) > transfer->limit) {
        transfer->overLimit = true;
        return 0;
    }
    if (std::fwrite(data, 1, length, transfer->stream) != length) {
        transfer->writeFailed = true;
        return 0;
    }
    // The cast cannot overflow: the total is within the limit, which Run never sets above the int
    // maxBytes.
    transfer->request->bytesReceived.store(static_cast<int>(received + static_cast<int64_t>(length)),
                                           std::memory_order_relaxed);
    transfer->lastBytes = Clock::now();
    return length;
}

// Called at least about once a second, also while nothing arrives.
int CheckStop(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    Transfer* transfer = static_cast<Transfer*>(user);
    // Asked before the stall, so a transfer that is both stopped and silent is reported as
    // stopped. A non-zero return makes curl abort.
    if (transfer->stopping->load(std::memory_order_acquire) ||
        transfer->request->status.load(std::memory_order_acquire) == DL_ABORT) {
        transfer->stopped = true;
        return 1;
    }
    if (Clock::now() - transfer->lastBytes > transfer->stallLimit) {
        transfer->stalled = true;
        return 1;
    }
    return 0;
}

// Both numbers are always passed, and a format that uses fewer ignores the rest. The text is
// written before the release store, so a thread that sees DL_FAILED through an acquire load sees
// the whole text too.
void Fail(zkBackgroundDownload& request, const char* format, int64_t a = 0, int64_t b = 0) {
    std::snprintf(request.errorText, sizeof(request.errorText), format, static_cast<long long>(a),
                  static_cast<long long>(b));
    request.status.store(DL_FAILED, std::memory_order_release);
}

struct CurlDeleter {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};

void Configure(CURL* curl, const zkBackgroundDownload& request, Transfer& transfer, const zkUrlDownloadLimits& limits,
               char* curlError) {
    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, ALLOWED_PROTOCOLS);
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, ALLOWED_PROTOCOLS);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, MAX_REDIRECTS);
    // Turns an HTTP status of 400 or above into an error, so the server's error page does not end
    // up in the file as if it were the download.
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    // The worker is not the main thread: no signals for name look-ups.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, curlError);
    // Stops early when the server announces too large a size; if it announces none, the count in
    // WriteBytes catches it.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(transfer.limit));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(limits.stallSeconds));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteBytes);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, CheckStop);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    // Curl calls the progress callback only with this off; otherwise neither a stop nor a stall
    // would be noticed.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
}

}  // namespace

void zkUrlDownload::GlobalInit() {
    std::call_once(globalInitOnce, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

void zkUrlDownload::Run(zkBackgroundDownload& request, FILE* stream, const zkUrlDownloadLimits& limits,
                        const std::atomic<bool>& stopping) {
    request.errorText[0] = '\0';
    request.bytesReceived.store(0, std::memory_order_relaxed);
    // Refused before any connection is made.
    if (request.bytesExpected > limits.maxBytes) {
        Fail(request, "%lld bytes were promised, more than the %lld a download may bring (fs_downloadMaxSize)",
             request.bytesExpected, limits.maxBytes);
        return;
    }
    Transfer transfer;
    transfer.request = &request;
    transfer.stream = stream;
    // A promised size is the tighter limit: 5000 promised bytes with a maximum of 10000 gives
    // 5000. Zero or less means the size is unknown, and the maximum applies.
    transfer.limit = request.bytesExpected > 0 ? request.bytesExpected : limits.maxBytes;
    transfer.stopping = &stopping;
    transfer.stallLimit = std::chrono::seconds(limits.stallSeconds);
    const std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (curl == nullptr) {
        Fail(request, "the transfer could not be set up");
        return;
    }
    char curlError[CURL_ERROR_SIZE] = {};
    Configure(curl.get(), request, transfer, limits, curlError);
    const CURLcode result = curl_easy_perform(curl.get());
    const int64_t received = request.bytesReceived.load(std::memory_order_relaxed);
    if (transfer.overLimit || result == CURLE_FILESIZE_EXCEEDED) {
        if (request.bytesExpected > 0) {
            Fail(request, "more than the %lld promised bytes arrived", transfer.limit);
        } else {
            Fail(request, "more than the %lld bytes a download may bring (fs_downloadMaxSize)", transfer.limit);
        }
        return;
    }
    // Bytes may still sit in the stream's buffer, so a full disk can show up only at the flush.
    // That is tried just for a transfer that otherwise succeeded.
    if (transfer.writeFailed || (result == CURLE_OK && std::fflush(stream) != 0)) {
        Fail(request, "the downloaded bytes could not be written");
        return;
    }
    if (transfer.stopped) {
        Fail(request, "stopped");
        return;
    }
    if (transfer.stalled) {
        Fail(request, "nothing arrived for %lld seconds", limits.stallSeconds);
        return;
    }
    if (result != CURLE_OK) {
        // Does not go through Fail, because curl's message may hold '%' and must not serve as a
        // format.
        std::snprintf(request.errorText, sizeof(request.errorText), "%s",
                      curlError[0] != '\0' ? curlError : curl_easy_strerror(result));
        request.status.store(DL_FAILED, std::memory_order_release);
        return;
    }
    // Catches a short transfer that curl itself considers complete; without a promised size there
    // is nothing to compare.
    if (request.bytesExpected > 0 && received != request.bytesExpected) {
        Fail(request, "%lld bytes arrived, %lld were promised", received, request.bytesExpected);
        return;
    }
    request.status.store(DL_DONE, std::memory_order_release);
}
