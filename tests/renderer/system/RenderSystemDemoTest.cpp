// The render system's own demo records (crops, captures, frame ends), read
// back with the render demo reader, and the r_showDemo reports.

#include <gtest/gtest.h>

#include <vector>

#include "framework/FileSystem.h"
#include "framework/files/DemoFile.h"
#include "engine/session/Session.h"
#include "renderer/world/RenderDemoCommands.h"
#include "renderer/world/RenderDemoReader.h"
#include "tests/renderer/RendererFixture.h"
#include "tests/support/GLRecorder.h"

namespace {

// Runs frames with session->demoWriter set, so the render system writes its calls to a demo file,
// then reads that file back as records. GL is recorded and the files live in the test file system.
class RenderSystemDemo : public RendererTest {
protected:
    void SetUp() override {
        RendererTest::SetUp();
        RunOnRecordedGL();
        UseTestFileSystem();
    }
    // demoWriter points at a local of Record. An exception out of the recorded frame would skip
    // the reset there, so it is cleared here too, along with the r_showDemo setting that later
    // tests would inherit.
    void TearDown() override {
        session->demoWriter = nullptr;
        r_showDemo.SetBool(false);
        RendererTest::TearDown();
    }
    // Records what `frame` writes, then reads every render record back.
    template <typename frameFn_t>
    std::vector<renderDemoRecord_t> Record(frameFn_t frame) {
        {
            // The block ends the writer's life before the same file is opened for reading, so what
            // it wrote is complete by then.
            zkDemoFile demo;
            EXPECT_TRUE(demo.OpenForWriting("demos/system.demo"));
            session->demoWriter = &demo;
            frame();
            session->demoWriter = nullptr;
        }
        std::vector<renderDemoRecord_t> records;
        zkDemoFile demo;
        EXPECT_TRUE(demo.OpenForReading("demos/system.demo"));
        int token = 0;
        // ReadInt returns the number of bytes it got, so anything but 4 means the file has ended.
        // Each record is led by a token, which must be read before R_ReadRenderDemoRecord takes
        // the rest.
        while (demo.ReadInt(token) == 4) {
            EXPECT_EQ(token, DEMO_RENDER_TOKEN);
            renderDemoRecord_t record;
            if (!R_ReadRenderDemoRecord(&demo, record)) {
                ADD_FAILURE() << "unreadable record";
                // After a record that cannot be read the position in the file is unknown, so
                // reading on would take data for tokens.
                break;
            }
            records.push_back(record);
        }
        return records;
    }
    // Reduces the records to their command numbers, so a whole sequence can be compared at once
    // and shown in a failure.
    static std::vector<int> Commands(const std::vector<renderDemoRecord_t>& records) {
        std::vector<int> commands;
        for (const renderDemoRecord_t& record : records) {
            commands.push_back(record.command);
        }
        return commands;
    }

    GLRecorder gl;
    zkRenderSystemLocal& rs = renderSystemLocal;
};

// BeginFrame leaves no record, so the list opens with the crop. The second capture reuses the
// first one's name to go through the string table, which stores a repeated name once and refers
// back to it.
TEST_F(RenderSystemDemo, CropsCapturesAndTheFrameEndAreRecordedInOrder) {
    const auto records = Record([this] {
        rs.BeginFrame(640, 480);
        rs.CropRenderSize(256, 200, true, false);
        rs.CaptureRenderToImage("_scratchCapture");
        rs.UnCrop();
        rs.CaptureRenderToImage("_scratchCapture");
        rs.EndFrame(nullptr, nullptr);
    });
    EXPECT_EQ(Commands(records), (std::vector<int>{DC_CROP_RENDER, DC_CAPTURE_RENDER, DC_UNCROP, DC_CAPTURE_RENDER,
                                                   DC_END_FRAME}));
    // Fatal, because the checks below index the records directly.
    ASSERT_EQ(records.size(), 5u);
    // The requested size is recorded, not the pixel size it becomes.
    EXPECT_EQ(records[0].cropWidth, 256);
    // 200 is no power of two. The crop itself rounds it down to 128 on this 640 x 480 window, so a
    // 200 here shows that the request was stored, together with the flag that lets playback round
    // it again.
    EXPECT_EQ(records[0].cropHeight, 200);
    EXPECT_EQ(records[0].cropPowerOfTwo, 1);
    EXPECT_EQ(records[1].captureName, "_scratchCapture");
    EXPECT_EQ(records[3].captureName, "_scratchCapture") << "the repeated name comes back from the string table";
}

TEST_F(RenderSystemDemo, NothingIsWrittenWithoutARecordingOrWhileGLIsDown) {
    // This frame runs with GL up but no demoWriter set, so its calls must cope with a null writer.
    rs.BeginFrame(640, 480);
    rs.CropRenderSize(100, 100, false, false);
    rs.UnCrop();
    rs.EndFrame(nullptr, nullptr);
    // Now the opposite: a recording is open but GL is down. The flag is restored inside the frame
    // function, before the file is read back.
    const auto records = Record([this] {
        glCaps.glRunning = false;
        rs.BeginFrame(640, 480);
        rs.CropRenderSize(100, 100, false, false);
        rs.EndFrame(nullptr, nullptr);
        glCaps.glRunning = true;
    });
    EXPECT_TRUE(records.empty());
}

TEST_F(RenderSystemDemo, ShowDemoReportsEachWrite) {
    r_showDemo.SetBool(true);
    // Output from the set-up is dropped so that the search below sees the recorded frame alone.
    TestHost().common.Clear();
    Record([this] {
        rs.BeginFrame(640, 480);
        rs.CropRenderSize(320, 240, false, false);
        rs.CaptureRenderToImage("_shot");
        rs.UnCrop();
        rs.EndFrame(nullptr, nullptr);
    });
    const std::string printed = TestHost().common.Output();
    const char* const reports[] = {"write DC_CROP_RENDER\n", "write DC_CAPTURE_RENDER: _shot\n", "write DC_UNCROP\n",
                                   "write DC_END_FRAME\n"};
    size_t at = 0;
    for (const char* report : reports) {
        // The search resumes where the last report was found, so the reports must come in this
        // order, though other output may stand between them.
        const size_t found = printed.find(report, at);
        ASSERT_NE(found, std::string::npos) << report << " in " << printed;
        at = found;
    }
}

}  // namespace
