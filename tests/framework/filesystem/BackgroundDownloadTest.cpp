// The background read thread: queued OS-file reads, immediate reads of
// other files, URL downloads from a local HTTP server, service order and
// shut-down.

#include <cstdio>
#include <cstring>
#include <chrono>
#include <thread>

#include "tests/framework/filesystem/FileSystemFixture.h"

#include "baselib/file/File_Memory.h"
#include "framework/filesystem/HostFile.h"
#include "tests/support/TestHttpServer.h"

namespace {

// Adds no start of its own: each test calls Start() itself, so it can put files and packs in the
// install folder before the file system comes up.
class BackgroundDownloadTest : public FileSystemTest {
protected:
    void SetUp() override {
        FileSystemTest::SetUp();
        cvars->SetString("fs_game", "");
        WriteDefaultConfig();
    }

    // Waits (bounded) for the worker; the acquire load makes its writes visible.
    static bool WaitFor(const zkBackgroundDownload& request) {
        // The steady clock keeps the 30 second limit unaffected by changes to the wall clock. A
        // request that never completes gives false after that time instead of hanging the whole
        // test run.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!request.completed.load(std::memory_order_acquire)) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
};

// Reads four bytes from offset 3 of "0123456789", which must give "3456".
TEST_F(BackgroundDownloadTest, QueuedReadsOfOSFilesArriveWithoutCountingTowardsTheLoadingBar) {
    WriteText(install / "base" / "data.bin", "0123456789");
    Start();
    zkFile* file = fs->OpenFileRead("data.bin");
    ASSERT_NE(file, nullptr);
    // Opening the file may itself have counted reads, so the counter is cleared here; the zero
    // expected further down then speaks for the queued read alone.
    fs->ResetReadCount();
    char buffer[4] = {};
    zkBackgroundDownload request;
    request.opcode = DLTYPE_FILE;
    request.file = file;
    request.position = 3;
    request.length = 4;
    request.buffer = buffer;
    fs->QueueBackgroundDownload(&request);
    // The buffer and the request live on this stack frame and the worker writes into both, so
    // neither may be looked at before the wait has succeeded.
    ASSERT_TRUE(WaitFor(request));
    EXPECT_EQ(std::string(buffer, 4), "3456");
    // A served request must come back unlinked from the queue's list.
    EXPECT_EQ(request.next, nullptr);
    EXPECT_EQ(fs->GetReadCount(), 0);
    fs->CloseFile(file);
}

TEST_F(BackgroundDownloadTest, ReadsOfPackMembersAndMemoryFilesCompleteAtOnce) {
    TestPackWriter().Add("packed.bin", "abcdefgh").Save(install / "base" / "pak000.pk4");
    Start();
    zkFile* member = fs->OpenFileRead("packed.bin");
    ASSERT_NE(member, nullptr);
    char buffer[3] = {};
    zkBackgroundDownload request;
    request.opcode = DLTYPE_FILE;
    request.file = member;
    request.position = 5;
    request.length = 3;
    request.buffer = buffer;
    fs->QueueBackgroundDownload(&request);
    // There is deliberately no wait here: for a pack member the read has to be finished by the
    // time the queue call returns. Offset 5 with length 3 covers the last three letters of
    // "abcdefgh".
    EXPECT_TRUE(request.completed.load(std::memory_order_acquire));
    EXPECT_EQ(std::string(buffer, 3), "fgh");
    fs->CloseFile(member);

    const char bytes[] = "memory";
    // The length 6 leaves out the terminating zero of the array. Reading three bytes from offset 2
    // of "memory" gives "mor", in the same buffer that held "fgh" before.
    zkFile_Memory memory("mem", bytes, 6);
    zkBackgroundDownload fromMemory;
    fromMemory.opcode = DLTYPE_FILE;
    fromMemory.file = &memory;
    fromMemory.position = 2;
    fromMemory.length = 3;
    fromMemory.buffer = buffer;
    fs->QueueBackgroundDownload(&fromMemory);
    EXPECT_TRUE(fromMemory.completed.load(std::memory_order_acquire));
    EXPECT_EQ(std::string(buffer, 3), "mor");
}

// A URL download into a file opened for writing, against the test's own
// HTTP server; the file's bytes are read back from the disk.
class UrlDownloadTest : public BackgroundDownloadTest {
protected:
    void SetUp() override {
        BackgroundDownloadTest::SetUp();
        // A port of 0 means the server did not come up. A fatal assertion in SetUp makes the test
        // framework skip the test body, so no test runs against a dead server.
        ASSERT_NE(http.Port(), 0);
        Start();
    }
    // Downloads the URL into "fetched.bin" below the save folder, promising
    // `promised` bytes; the request has completed when this returns.
    void Fetch(const std::string& url, int promised) {
        zkFile* file = fs->OpenFileWrite("fetched.bin");
        ASSERT_NE(file, nullptr);
        // The request is a fixture member and is used again for each case of a table, so the
        // fields that steer a download are set anew every time.
        request.opcode = DLTYPE_URL;
        request.file = file;
        // Only the pointer is stored. The caller's string outlives this call, even when it is a
        // temporary, and the call waits for the worker before it returns.
        request.url = url.c_str();
        request.bytesExpected = promised;
        request.status = DL_WAIT;
        // Must come before queueing: a flag left true by the previous case would end the wait at
        // once, and the old result would be checked as if it were the new one.
        request.completed.store(false, std::memory_order_release);
        fs->QueueBackgroundDownload(&request);
        const bool completed = WaitFor(request);
        // Closed before the assertion, because a failed ASSERT_TRUE leaves this function at once.
        // Closing also flushes the stream, so Fetched() sees the complete bytes on the disk.
        fs->CloseFile(file);
        ASSERT_TRUE(completed);
    }
    std::string Fetched() const { return ReadText(save / "base" / "fetched.bin"); }

    zkTestHttpServer http;
    zkBackgroundDownload request;
};

TEST_F(UrlDownloadTest, ThePromisedBytesLandInTheFile) {
    std::string pack(70000, '\0');
    for (size_t i = 0; i < pack.size(); i++) {
        // The bytes follow i * 7 modulo 256, so index 37 holds 259 - 256 = 3. All 256 values
        // occur, zeros and line ends included, so a transfer that treats the data as text would
        // show up.
        pack[i] = static_cast<char>(i * 7);
    }
    http.Serve("/base/mod.pk4", {pack});
    Fetch(http.Url("/base/mod.pk4"), static_cast<int>(pack.size()));
    EXPECT_EQ(request.status, DL_DONE);
    EXPECT_STREQ(request.errorText, "");
    EXPECT_EQ(request.bytesReceived, static_cast<int>(pack.size()));
    EXPECT_EQ(Fetched(), pack);
    EXPECT_EQ(http.Requests(), std::vector<std::string>{"/base/mod.pk4"});
}

TEST_F(UrlDownloadTest, ADownloadThatIsNotWhatWasPromisedFailsWithItsReason) {
    // Every row must end in DL_FAILED. The reason is searched for as a part of the error text, so
    // wording around it may change without breaking the test.
    struct Case {
        const char* what;
        zkTestHttpServer::Reply reply;
        int promised;          // bytes the caller was promised
        const char* url;       // "" for the served path
        const char* reason;    // part of the error text
    } cases[] = {
        {"fewer bytes than promised", {"abc"}, 10, "", "3 bytes arrived, 10 were promised"},
        {"more bytes than promised", {std::string(5000, 'x')}, 10, "", "more than the 10 promised bytes arrived"},
        {"a promise over the limit", {"abc"}, 101, "", "101 bytes were promised, more than the 100"},
        {"no promise, more than the limit", {std::string(200, 'x')}, 0, "", "more than the 100 bytes"},
        {"an error page", {"gone", 404}, 4, "", "404"},
        {"a server that goes quiet", {std::string(10, 's'), 200, 2}, 10, "", "nothing arrived for 1 seconds"},
        {"not a web address", {"abc"}, 3, "file:///etc/hostname", "file"},
    };
    // The limit of 100 bytes and the stall time of 1 second hold for all rows. A promise of 101 is
    // therefore refused for its size, and a promise of 0 still leaves the 100 byte limit in force.
    cvars->SetString("fs_downloadMaxSize", "100");
    cvars->SetString("fs_downloadTimeout", "1");
    for (const Case& c : cases) {
        http.Serve("/case", c.reply);
        // A row with its own URL bypasses the served path, which lets the last row try a scheme
        // that is not a web address.
        Fetch(c.url[0] != '\0' ? c.url : http.Url("/case"), c.promised);
        EXPECT_EQ(request.status, DL_FAILED) << c.what;
        EXPECT_NE(std::string(request.errorText).find(c.reason), std::string::npos)
            << c.what << ": " << request.errorText;
        EXPECT_LE(Fetched().size(), 100u) << c.what << ": the limit holds on the disk too";
    }
}

// Setting the status to DL_ABORT is how a caller asks the worker to stop. The worker answers with
// DL_FAILED and the text "stopped", so a stopped download ends like any other failed one.
TEST_F(UrlDownloadTest, TheCallerStopsADownloadInProgress) {
    http.Serve("/slow.pk4", {std::string(10, 's'), 200, 2});
    zkFile* file = fs->OpenFileWrite("fetched.bin");
    ASSERT_NE(file, nullptr);
    request.opcode = DLTYPE_URL;
    request.file = file;
    request.url = http.Url("/slow.pk4").c_str();
    request.bytesExpected = 10;
    fs->QueueBackgroundDownload(&request);
    // The transfer runs once the first bytes arrived; the stall time-out
    // (30 s by default) is not what ends it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (request.bytesReceived == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Two of the ten bytes have arrived, which proves that the stop comes in the middle of a
    // transfer and not before it began.
    ASSERT_EQ(request.bytesReceived, 2);
    request.status = DL_ABORT;
    const bool completed = WaitFor(request);
    // The worker writes into this file, so it is closed only after the wait.
    fs->CloseFile(file);
    ASSERT_TRUE(completed);
    EXPECT_EQ(request.status, DL_FAILED);
    EXPECT_STREQ(request.errorText, "stopped");
}

// A memory file has no stream of the operating system behind it. The request must fail before the
// server is contacted, which the empty request list at the end shows.
TEST_F(UrlDownloadTest, ADownloadIntoAFileWithoutAnOSStreamFails) {
    http.Serve("/base/mod.pk4", {"abc"});
    zkFile_Memory memory("memory");
    request.opcode = DLTYPE_URL;
    request.file = &memory;
    request.url = http.Url("/base/mod.pk4").c_str();
    fs->QueueBackgroundDownload(&request);
    ASSERT_TRUE(WaitFor(request));
    EXPECT_EQ(request.status, DL_FAILED);
    EXPECT_STREQ(request.errorText, "the download has no file to write into");
    EXPECT_TRUE(http.Requests().empty());
}

// Streams whose reads record the order in which they happen.
struct OrderedStream {
    std::vector<int>* order;
    int id;
};
// Fills the whole buffer and reports it full, so a read of any length succeeds and the end of the
// stream is never reached. The id is noted once per call.
ssize_t RecordRead(void* cookie, char* buffer, size_t size) {
    OrderedStream* stream = static_cast<OrderedStream*>(cookie);
    stream->order->push_back(stream->id);
    std::memset(buffer, 'x', size);
    return static_cast<ssize_t>(size);
}
// Reports success without moving anything. A cookie stream without a seek function cannot be
// positioned, and a read at a given position would then fail.
int SeekAnywhere(void*, off64_t*, int) {
    return 0;
}

// The queue works like a stack: with requests 1 and 2 waiting together, 2 is read first and the
// recorded order is {2, 1}.
TEST_F(BackgroundDownloadTest, TheRequestQueuedLastIsServedFirst) {
    Start();
    std::vector<int> order;
    OrderedStream first{&order, 1};
    OrderedStream second{&order, 2};
    const cookie_io_functions_t functions{RecordRead, nullptr, SeekAnywhere, nullptr};
    zkHostFile firstFile("first", "first", fopencookie(&first, "rb", functions), FILE_MODE_READ, 1, false);
    zkHostFile secondFile("second", "second", fopencookie(&second, "rb", functions), FILE_MODE_READ, 1, false);
    char buffers[2][1];
    zkBackgroundDownload requests[2];
    zkHostFile* files[2] = {&firstFile, &secondFile};
    // The worker cannot take anything while the queue's lock is held here.
    Sys_EnterCriticalSection(CRITICAL_SECTION_ZERO);
    for (int i = 0; i < 2; i++) {
        requests[i].opcode = DLTYPE_FILE;
        requests[i].file = files[i];
        requests[i].length = 1;
        requests[i].buffer = buffers[i];
        fs->QueueBackgroundDownload(&requests[i]);
    }
    Sys_LeaveCriticalSection(CRITICAL_SECTION_ZERO);
    // Both waits are needed before the order is read, since the worker appends to that vector from
    // its own thread.
    ASSERT_TRUE(WaitFor(requests[0]));
    ASSERT_TRUE(WaitFor(requests[1]));
    EXPECT_EQ(order, (std::vector<int>{2, 1}));
}

TEST_F(BackgroundDownloadTest, TheThreadStartsOnceAndIsJoinedAtTheFinalShutdown) {
    // Counts are compared with this starting value, so threads that already exist do not matter.
    const int threadsBefore = sysThreadCount;
    Start();
    EXPECT_TRUE(fs->IsBackgroundThreadRunning());
    EXPECT_EQ(sysThreadCount, threadsBefore + 1);
    // A second start must only print its notice and leave the thread count as it was.
    fs->StartBackgroundDownloadThread();
    EXPECT_TRUE(Printed("background thread already running"));
    EXPECT_EQ(sysThreadCount, threadsBefore + 1);

    // A reload keeps the thread; the final shutdown ends it.
    fs->Restart();
    // The argument true marks a shutdown that is part of a reload and keeps the thread; false,
    // further down, joins it and brings the count back to the start.
    fs->Shutdown(true);
    EXPECT_TRUE(fs->IsBackgroundThreadRunning());
    fs->MountSearchPaths();
    fs->Shutdown(false);
    EXPECT_FALSE(fs->IsBackgroundThreadRunning());
    EXPECT_EQ(sysThreadCount, threadsBefore);

    // A request queued before the worker waits is not lost.
    Start();
    // All fields keep their defaults, since only completion matters here: the worker has to look
    // at the queue before it first goes to sleep.
    zkBackgroundDownload request;
    fs->QueueBackgroundDownload(&request);
    ASSERT_TRUE(WaitFor(request));
}

}  // namespace
