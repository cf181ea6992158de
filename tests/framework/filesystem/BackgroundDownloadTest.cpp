// The background read thread: queued OS-file reads, immediate reads of
// other files, failed URL downloads, service order and shut-down.

#include <cstdio>
#include <cstring>
#include <chrono>
#include <thread>

#include "tests/framework/filesystem/FileSystemFixture.h"

#include "baselib/file/File_Memory.h"
#include "framework/filesystem/HostFile.h"

namespace {

class BackgroundDownloadTest : public FileSystemTest {
protected:
    void SetUp() override {
        FileSystemTest::SetUp();
        cvars->SetString("fs_game", "");
        WriteDefaultConfig();
    }

    // Waits (bounded) for the worker; the acquire load makes its writes visible.
    static bool WaitFor(const zkBackgroundDownload& request) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!request.completed.load(std::memory_order_acquire)) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
};

TEST_F(BackgroundDownloadTest, QueuedReadsOfOSFilesArriveWithoutCountingTowardsTheLoadingBar) {
    WriteText(install / "base" / "data.bin", "0123456789");
    Start();
    zkFile* file = fs->OpenFileRead("data.bin");
    ASSERT_NE(file, nullptr);
    fs->ResetReadCount();
    char buffer[4] = {};
    zkBackgroundDownload request;
    request.opcode = DLTYPE_FILE;
    request.file = file;
    request.position = 3;
    request.length = 4;
    request.buffer = buffer;
    fs->QueueBackgroundDownload(&request);
    ASSERT_TRUE(WaitFor(request));
    EXPECT_EQ(std::string(buffer, 4), "3456");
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
    EXPECT_TRUE(request.completed.load(std::memory_order_acquire));
    EXPECT_EQ(std::string(buffer, 3), "fgh");
    fs->CloseFile(member);

    const char bytes[] = "memory";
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

TEST_F(BackgroundDownloadTest, UrlDownloadsFail) {
    Start();
    zkBackgroundDownload request;
    request.opcode = DLTYPE_URL;
    request.url = "http://127.0.0.1/update.pk4";
    fs->QueueBackgroundDownload(&request);
    ASSERT_TRUE(WaitFor(request));
    EXPECT_EQ(request.status, DL_FAILED);
    EXPECT_STREQ(request.errorText, "");
}

// Streams whose reads record the order in which they happen.
struct OrderedStream {
    std::vector<int>* order;
    int id;
};
ssize_t RecordRead(void* cookie, char* buffer, size_t size) {
    OrderedStream* stream = static_cast<OrderedStream*>(cookie);
    stream->order->push_back(stream->id);
    std::memset(buffer, 'x', size);
    return static_cast<ssize_t>(size);
}
int SeekAnywhere(void*, off64_t*, int) {
    return 0;
}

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
    ASSERT_TRUE(WaitFor(requests[0]));
    ASSERT_TRUE(WaitFor(requests[1]));
    EXPECT_EQ(order, (std::vector<int>{2, 1}));
}

TEST_F(BackgroundDownloadTest, TheThreadStartsOnceAndIsJoinedAtTheFinalShutdown) {
    const int threadsBefore = sysThreadCount;
    Start();
    EXPECT_TRUE(fs->IsBackgroundThreadRunning());
    EXPECT_EQ(sysThreadCount, threadsBefore + 1);
    fs->StartBackgroundDownloadThread();
    EXPECT_TRUE(Printed("background thread already running"));
    EXPECT_EQ(sysThreadCount, threadsBefore + 1);

    // A reload keeps the thread; the final shutdown ends it.
    fs->Restart();
    fs->Shutdown(true);
    EXPECT_TRUE(fs->IsBackgroundThreadRunning());
    fs->MountSearchPaths();
    fs->Shutdown(false);
    EXPECT_FALSE(fs->IsBackgroundThreadRunning());
    EXPECT_EQ(sysThreadCount, threadsBefore);

    // A request queued before the worker waits is not lost.
    Start();
    zkBackgroundDownload request;
    fs->QueueBackgroundDownload(&request);
    ASSERT_TRUE(WaitFor(request));
}

}  // namespace
