/*
 * Runs the vertex cache against a live GL context and reads back, through binding queries and
 * glGetBufferSubData, where its data ended up. SetUp opens the window before it starts GL, and
 * TearDown shuts the cache down while the window's context still exists. The static test looks at
 * slots with buffers of their own, the other at temporaries packed into one of two frame buffers.
 * Both rely on Position binding a slot's buffer before its contents are read.
 */
#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "renderer/GLTable.h"
#include "renderer/geometry/VertexCache.h"
#include "sys/sdl/GLimp.h"
#include "sys/sdl/InputEvents.h"
#include "tests/renderer/DisplayFixture.h"
#include "tests/renderer/RendererFixture.h"

namespace {

// The vertex cache in buffer objects of Mesa's software GL: a small window
// per test, whose start-up initialises the cache.
class VertexCacheDisplay : public RendererTest {
protected:
    void SetUp() override {
        RendererTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(PrepareTestWindow(160, 120));
        R_InitCommands();
        renderSystemLocal.InitOpenGL();
        ASSERT_TRUE(glCaps.glRunning);
    }
    void TearDown() override {
        vertexCache.Shutdown();
        CloseTestWindow();
        RendererTest::TearDown();
    }
    static GLint Binding(GLenum name) {
        // If the query fails, GL leaves the value alone, and -1 matches neither an unbound target
        // nor a buffer name.
        GLint value = -1;
        glGetIntegerv(name, &value);
        return value;
    }
    template <class T>
    static std::vector<T> BufferContents(GLenum target, int offset, int count) {
        std::vector<T> out(static_cast<size_t>(count));
        // Reads from whatever buffer is bound to the target, so a Position call has to come first.
        // The offset is in bytes but the count in elements: offset 8 and count 3 of uint32_t read
        // bytes 8 to 19.
        glGetBufferSubData(target, offset, count * static_cast<int>(sizeof(T)), out.data());
        return out;
    }
};

TEST_F(VertexCacheDisplay, StaticDataLiveInTheirOwnBufferAndPositionBindsIt) {
    ASSERT_TRUE(vertexCache.UsesVideoMemory());
    const std::vector<float> verts = {1, 2, 3, 4, 5, 6};
    const std::vector<int> indexes = {0, 1, 2};
    vertCache_t* vertexSlot = nullptr;
    vertCache_t* indexSlot = nullptr;
    vertexCache.Alloc(verts.data(), 24, &vertexSlot);
    vertexCache.Alloc(indexes.data(), 12, &indexSlot, true);
    ASSERT_NE(vertexSlot, nullptr);
    ASSERT_NE(indexSlot, nullptr);
    EXPECT_NE(vertexSlot->bufferName, indexSlot->bufferName);

    vertexCache.EndFrame();
    // Nothing is bound after EndFrame, so the binding seen next is the work of Position.
    EXPECT_EQ(Binding(GL_ARRAY_BUFFER_BINDING), 0);
    // With buffer objects the pointer is an offset into the bound buffer; null means the data
    // begin at byte 0.
    EXPECT_EQ(vertexCache.Position(vertexSlot), nullptr);
    EXPECT_EQ(Binding(GL_ARRAY_BUFFER_BINDING), static_cast<GLint>(vertexSlot->bufferName));
    EXPECT_EQ(BufferContents<float>(GL_ARRAY_BUFFER, 0, 6), verts);
    EXPECT_EQ(vertexCache.Position(indexSlot), nullptr);
    EXPECT_EQ(Binding(GL_ELEMENT_ARRAY_BUFFER_BINDING), static_cast<GLint>(indexSlot->bufferName));
    EXPECT_EQ(BufferContents<int>(GL_ELEMENT_ARRAY_BUFFER, 0, 3), indexes);
    vertexCache.UnbindIndexBuffer();
    EXPECT_EQ(Binding(GL_ELEMENT_ARRAY_BUFFER_BINDING), 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(VertexCacheDisplay, TemporariesGoIntoTheFrameBufferOfTheFramesParityAtIncreasingOffsets) {
    // Serials 3 and 4 pick frame buffers 1 and 0, so both are exercised.
    for (int serial : {3, 4}) {
        renderSystemLocal.frameSerial = serial;
        vertexCache.EndFrame();
        const std::vector<uint32_t> first = {0x11111111, 0x22222222};
        const std::vector<uint32_t> second = {0x33333333, 0x44444444, 0x55555555};
        vertCache_t* a = vertexCache.AllocFrameTemp(first.data(), 8);
        vertCache_t* b = vertexCache.AllocFrameTemp(second.data(), 12);
        const uint32_t frameBuffer = vertexCache.FrameBuffer(serial % 2)->bufferName;
        EXPECT_EQ(a->bufferName, frameBuffer);
        EXPECT_EQ(b->bufferName, frameBuffer);
        EXPECT_NE(frameBuffer, vertexCache.FrameBuffer(1 - serial % 2)->bufferName);
        // The second block starts right behind the first one's 8 bytes.
        EXPECT_EQ(reinterpret_cast<intptr_t>(vertexCache.Position(b)), 8);
        EXPECT_EQ(Binding(GL_ARRAY_BUFFER_BINDING), static_cast<GLint>(frameBuffer));
        EXPECT_EQ(BufferContents<uint32_t>(GL_ARRAY_BUFFER, 0, 2), first);
        EXPECT_EQ(BufferContents<uint32_t>(GL_ARRAY_BUFFER, 8, 3), second);
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
