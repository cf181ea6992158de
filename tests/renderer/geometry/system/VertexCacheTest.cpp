/*
 * Drives the global vertex cache in two modes: system memory first, then buffer objects whose GL
 * calls a recorder logs. The fixtures only choose the mode through the capability flag. Each test
 * then sets its cvars and calls Init itself, because Init is what acts on both. Blocks are
 * followed through their tags, and a freed or spilled block is given back only when EndFrame runs,
 * so the tests step frames before they look for a release.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "renderer/GLCaps.h"
#include "renderer/geometry/VertexCache.h"
#include "tests/renderer/RendererFixture.h"
#include "tests/support/GLRecorder.h"

namespace {

// Capacity of one frame buffer. The listing prints it as 2048k, so two requests of half this size
// fill it exactly.
constexpr int FRAME_BYTES = zkVertexCache::FRAME_MEMORY_BYTES;

class VertexCacheTest : public RendererTest {
protected:
    void SetUp() override {
        RendererTest::SetUp();
        // Cleared before a test calls Init, which then keeps the cache in system memory.
        glCaps.hasVertexBuffers = false;
    }
    void TearDown() override {
        // The cache goes down before the base fixture does, the reverse of the order in which they
        // came up.
        vertexCache.Shutdown();
        RendererTest::TearDown();
    }
    // The serial has to rise before EndFrame, which picks the next frame buffer from it: serial 7
    // selects buffer 1, serial 8 buffer 0.
    void NextFrame() {
        renderSystemLocal.frameSerial++;
        vertexCache.EndFrame();
    }
    // Turns a fatal error into its message so that a test can compare text. The fallback string
    // equals none of the expected messages, so a call that fails to raise shows up as a mismatch.
    template <class F>
    static std::string FatalOf(F&& call) {
        try {
            call();
        } catch (const zkTestFatalError& fatal) {
            return fatal.what();
        }
        return "no fatal error";
    }
    // The counterpart for zkException, whose text is in its error member.
    template <class F>
    static std::string ErrorOf(F&& call) {
        try {
            call();
        } catch (const zkException& error) {
            return error.error;
        }
        return "no error";
    }
};

TEST_F(VertexCacheTest, SystemMemoryStartUpForcesIndexBuffersOffAndRaisesTheMegabytes) {
    // 4 is below what start-up settles on: Init writes 8 back into the cvar.
    r_vertexBufferMegs.SetInteger(4);
    r_useIndexBuffers.SetBool(true);
    vertexCache.Init();
    EXPECT_EQ(r_vertexBufferMegs.GetInteger(), 8);
    EXPECT_FALSE(r_useIndexBuffers.GetBool());
    EXPECT_FALSE(vertexCache.UsesVideoMemory());
    EXPECT_NE(TestHost().common.Output().find("WARNING: vertex array range in virtual memory (SLOW)\n"),
              std::string::npos);
    // Drops the start-up warning, since the command's output is compared below as a whole.
    TestHost().common.Clear();
    cmdSystem->BufferCommandText(CMD_EXEC_NOW, "listVertexCache");
    // The two frame buffers hold headers of their own, which is why 1022 are free and not 1024. No
    // temporary has been handed out yet, so no dynamic header is waiting for reuse.
    const std::vector<std::string> expected = {"8 megs working set",
                                               "2 dynamic temp buffers of 2048k",
                                               "    0 active static headers",
                                               " 1022 free static headers",
                                               "    0 free dynamic headers",
                                               "Vertex cache is in virtual memory (SLOW)",
                                               "Index buffers are not used."};
    EXPECT_EQ(TestHost().common.lines, expected);
}

TEST_F(VertexCacheTest, StaticDataAreCopiedAndReleasedOnlyAtTheEndOfTheFrame) {
    vertexCache.Init();
    const std::vector<uint8_t> data = {1, 2, 3, 4, 5};
    vertCache_t* slot = nullptr;
    // The cache writes the new block into the slot and remembers the slot's address as the block's
    // owner.
    vertexCache.Alloc(data.data(), 5, &slot);
    ASSERT_NE(slot, nullptr);
    const auto* copy = static_cast<const uint8_t*>(vertexCache.Position(slot));
    EXPECT_NE(copy, data.data());
    EXPECT_EQ(std::vector<uint8_t>(copy, copy + 5), data);
    // Counted while the block is live, so the release at the end of the frame must show as exactly
    // one less.
    const int totalBefore = vertexCache.StaticCountTotal();

    vertexCache.Free(slot);
    // Free only cuts the link to the owner; the tag stays CACHE_USED until EndFrame.
    EXPECT_EQ(slot->ownerSlot, nullptr);
    EXPECT_EQ(slot->tag, CACHE_USED);
    // Still drawable within the frame; a second Free only requeues it.
    EXPECT_NO_THROW(vertexCache.Position(slot));
    EXPECT_NO_THROW(vertexCache.Free(slot));
    vertCache_t* stale = slot;
    NextFrame();
    // Free cleared the owner link, so the owner's slot is its own business.
    EXPECT_EQ(slot, stale);
    EXPECT_EQ(stale->tag, CACHE_FREE);
    EXPECT_EQ(vertexCache.StaticCountTotal(), totalBefore - 1);
    // The header can still be read after the release, and its CACHE_FREE tag is what the three
    // calls report.
    EXPECT_EQ(FatalOf([&] { vertexCache.Free(stale); }), "zkVertexCache Free: freed pointer");
    EXPECT_EQ(FatalOf([&] { vertexCache.Position(stale); }), "zkVertexCache::Position: bad vertCache_t");
    EXPECT_EQ(FatalOf([&] { vertexCache.Touch(stale); }), "zkVertexCache Touch: freed pointer");
    // Null is accepted by Free, unlike Position and Touch.
    EXPECT_NO_THROW(vertexCache.Free(nullptr));
}

TEST_F(VertexCacheTest, MisuseReachesTheErrorPaths) {
    vertexCache.Init();
    const uint8_t byte = 7;
    vertCache_t* temp = vertexCache.AllocFrameTemp(&byte, 1);
    // A temporary lives and dies with its frame buffer, so it can be neither freed nor kept alive
    // singly.
    EXPECT_EQ(FatalOf([&] { vertexCache.Free(temp); }), "zkVertexCache Free: temporary pointer");
    EXPECT_EQ(FatalOf([&] { vertexCache.Touch(temp); }), "zkVertexCache Touch: temporary pointer");
    EXPECT_EQ(FatalOf([&] { vertexCache.Position(nullptr); }), "zkVertexCache::Position: bad vertCache_t");
    // A null Touch raises an ordinary error where a null Position is fatal, hence the other
    // helper.
    EXPECT_EQ(ErrorOf([&] { vertexCache.Touch(nullptr); }), "zkVertexCache Touch: NULL pointer");
    vertCache_t* slot = nullptr;
    // Sizes of zero and below are refused before a block is handed out, and the message ends in a
    // newline.
    EXPECT_EQ(ErrorOf([&] { vertexCache.Alloc(&byte, 0, &slot); }), "zkVertexCache::Alloc: size = 0\n");
    EXPECT_EQ(ErrorOf([&] { vertexCache.AllocFrameTemp(&byte, -1); }), "zkVertexCache::AllocFrameTemp: size = -1\n");
}

TEST_F(VertexCacheTest, TwoMegabytesOfTemporariesFitAndOneMoreByteOverflows) {
    vertexCache.Init();
    std::vector<uint8_t> data(FRAME_BYTES / 2, 0xAB);
    vertCache_t* first = vertexCache.AllocFrameTemp(data.data(), FRAME_BYTES / 2);
    // The second half ends exactly on the last byte of the buffer, which still counts as fitting.
    vertCache_t* second = vertexCache.AllocFrameTemp(data.data(), FRAME_BYTES / 2);
    EXPECT_EQ(first->offset, 0);
    EXPECT_EQ(second->offset, FRAME_BYTES / 2);
    EXPECT_EQ(second->tag, CACHE_TEMP);
    EXPECT_FALSE(vertexCache.Overflowed());
    const int staticBefore = vertexCache.StaticCountTotal();

    const uint8_t byte = 0x5C;
    // With the frame buffer full, the request is served from the static blocks instead, so the
    // caller still gets usable data.
    vertCache_t* spill = vertexCache.AllocFrameTemp(&byte, 1);
    ASSERT_NE(spill, nullptr);
    EXPECT_TRUE(vertexCache.Overflowed());
    EXPECT_EQ(spill->tag, CACHE_USED);
    // There is no owner to clear, and the block is already due for release at the next EndFrame.
    EXPECT_EQ(spill->ownerSlot, nullptr);
    EXPECT_EQ(*static_cast<const uint8_t*>(vertexCache.Position(spill)), 0x5C);
    EXPECT_EQ(vertexCache.StaticCountTotal(), staticBefore + 1);

    TestHost().common.Clear();
    // At 1 the cvar makes EndFrame print its statistics line, so it is set just for this one
    // frame.
    r_showVertexCache.SetInteger(1);
    NextFrame();
    r_showVertexCache.SetInteger(0);
    EXPECT_EQ(spill->tag, CACHE_FREE);
    EXPECT_EQ(vertexCache.StaticCountTotal(), staticBefore);
    // The overflow mark lasts for one frame only.
    EXPECT_FALSE(vertexCache.Overflowed());
    ASSERT_FALSE(TestHost().common.lines.empty());
    // Searching from position 0 for a match at 0 makes this a prefix test. The two halves count as
    // 2048k of dynamic data, while the spilled byte is one static allocation that rounds down to
    // 0k.
    EXPECT_EQ(TestHost().common.lines[0].rfind("vertex dynamic:2=2048k(OVERFLOW), static alloc:1=0k", 0), 0u)
        << TestHost().common.lines[0];
}

TEST_F(VertexCacheTest, TemporariesAlternateBetweenTheTwoFrameBuffersByFrameSerial) {
    vertexCache.Init();
    const uint32_t value = 0xDEADBEEF;
    for (int serial : {6, 7, 8}) {
        // Set directly to show that the buffer depends on the serial alone: 6, 7 and 8 give
        // buffers 0, 1 and 0.
        renderSystemLocal.frameSerial = serial;
        vertexCache.EndFrame();
        EXPECT_EQ(vertexCache.FrameBufferIndex(), serial % 2);
        vertCache_t* temp = vertexCache.AllocFrameTemp(&value, sizeof(value));
        // A temporary shares the base address of its frame buffer and is told apart by its offset.
        EXPECT_EQ(temp->memory, vertexCache.FrameBuffer(serial % 2)->memory);
        EXPECT_EQ(*static_cast<const uint32_t*>(vertexCache.Position(temp)), value);
        EXPECT_EQ(vertexCache.FrameBuffer(serial % 2)->tag, CACHE_FIXED);
    }
}

TEST_F(VertexCacheTest, ReleaseAllClearsOwnersAndKeepsTheFrameBuffers) {
    vertexCache.Init();
    const int data[3] = {1, 2, 3};
    vertCache_t* a = nullptr;
    vertCache_t* b = nullptr;
    vertexCache.Alloc(data, sizeof(data), &a);
    // The last argument marks the block as index data.
    vertexCache.Alloc(data, sizeof(data), &b, true);
    vertexCache.Touch(a);
    vertexCache.ReleaseAll();
    // ReleaseAll writes null through the remembered owner slots, so both locals change without
    // being assigned here.
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(b, nullptr);
    // Temporaries work again without a new Init because the frame buffers were not released.
    EXPECT_NE(vertexCache.AllocFrameTemp(data, sizeof(data)), nullptr);
    EXPECT_EQ(vertexCache.FrameBuffer(0)->tag, CACHE_FIXED);
    EXPECT_EQ(vertexCache.FrameBuffer(1)->tag, CACHE_FIXED);
}

// Switches the same fixture to buffer objects. The recorder is a member, so it exists before SetUp
// runs and also sees the calls made by Init.
class VertexCacheBuffers : public VertexCacheTest {
protected:
    void SetUp() override {
        VertexCacheTest::SetUp();
        glCaps.hasVertexBuffers = true;
        r_useVertexBuffers.SetBool(true);
    }
    GLRecorder gl;
};

TEST_F(VertexCacheBuffers, StaticDataGetTheirOwnBufferAndTemporariesASubUpload) {
    vertexCache.Init();
    EXPECT_TRUE(vertexCache.UsesVideoMemory());
    // The frame buffers: stream uploads of 2 MiB into the first two names.
    EXPECT_EQ(gl.Count("glGenBuffers(1)"), zkVertexCache::HEADERS_PER_REFILL);
    EXPECT_TRUE(gl.Made("glBufferData(0x8892, 2097152, 0x88e0)"));
    EXPECT_EQ(gl.Count("glBufferData(0x8892, 2097152, 0x88e0)"), 2);

    gl.Clear();
    const int indexes[6] = {0, 1, 2, 0, 2, 3};
    vertCache_t* slot = nullptr;
    vertexCache.Alloc(indexes, sizeof(indexes), &slot, true);
    ASSERT_NE(slot, nullptr);
    const unsigned name = slot->bufferName;
    EXPECT_NE(name, 0u);
    EXPECT_TRUE(gl.Made("glBindBuffer(0x8893, " + std::to_string(name) + ")"));
    // Six 4-byte indexes make 24 bytes. The index flag moves the block to target 0x8893, and
    // static data get a different usage value from the frame buffers.
    EXPECT_TRUE(gl.Made("glBufferData(0x8893, 24, 0x88e4)"));
    gl.Clear();
    // A static block starts at offset 0 of its own buffer, so the pointer returned is null. The
    // bind is the real effect of the call.
    EXPECT_EQ(vertexCache.Position(slot), nullptr);
    EXPECT_TRUE(gl.Made("glBindBuffer(0x8893, " + std::to_string(name) + ")"));

    const float verts[4] = {1, 2, 3, 4};
    // Takes the first 8 bytes of the frame buffer so that the next temporary has an offset other
    // than zero.
    vertexCache.AllocFrameTemp(verts, 8);
    vertCache_t* temp = vertexCache.AllocFrameTemp(verts, sizeof(verts));
    EXPECT_EQ(temp->bufferName, vertexCache.FrameBuffer(vertexCache.FrameBufferIndex())->bufferName);
    EXPECT_TRUE(gl.Made("glBufferSubData(0x8892, 8, 16)"));
    gl.Clear();
    // At 2 the cvar makes Position print each bind with its offset and size.
    r_showVertexCache.SetInteger(2);
    // With buffers in use the result is a byte offset carried in a pointer and must not be
    // dereferenced.
    EXPECT_EQ(reinterpret_cast<intptr_t>(vertexCache.Position(temp)), 8);
    r_showVertexCache.SetInteger(0);
    EXPECT_TRUE(gl.Made("glBindBuffer(0x8892, " + std::to_string(temp->bufferName) + ")"));
    EXPECT_NE(TestHost().common.Output().find("GL_ARRAY_BUFFER_ARB = " + std::to_string(temp->bufferName) +
                                              " + 8 (16 bytes)\n"),
              std::string::npos);

    // A freed header keeps its name for the next allocation.
    vertexCache.Free(slot);
    NextFrame();
    // EndFrame leaves neither target bound.
    EXPECT_TRUE(gl.Made("glBindBuffer(0x8892, 0)"));
    EXPECT_TRUE(gl.Made("glBindBuffer(0x8893, 0)"));
    vertCache_t* again = nullptr;
    // Allocated without the index flag this time: the name is reused even though the block changes
    // from index to vertex data.
    vertexCache.Alloc(indexes, sizeof(indexes), &again);
    EXPECT_EQ(again->bufferName, name);
}

}  // namespace
