#ifndef RENDERER_GEOMETRY_VERTEXCACHE_H
#define RENDERER_GEOMETRY_VERTEXCACHE_H

// The vertex cache keeps vertex and index data where the GPU reads them: in
// GL buffer objects when the context has them and r_useVertexBuffers allows,
// otherwise in system memory.
//
// Static data live in a buffer of their own, owned through a slot of the
// caller's record; freed static data are released at the end of the frame so
// the back end can still draw them in the frame they were freed in.
// Frame-temporary data are sub-uploaded into one of two 2 MiB stream buffers
// that alternate by frame, so a frame never overwrites what the previous
// frame's commands may still read. Headers come 1024 at a time and keep their
// buffer names for reuse. Main thread only.

#include <cstdint>

#include "baselib/memory/BlockAlloc.h"

enum cacheTag_t : int32_t {
    CACHE_FREE = 0,   // on a free list
    CACHE_USED = 1,   // static data owned through a slot
    CACHE_FIXED = 2,  // one of the two frame buffers, never released
    CACHE_TEMP = 3,   // frame-temporary data, recycled at the end of the frame
};

struct vertCache_t {
    uint32_t bufferName;       // GL buffer object; 0 for system memory
    unsigned char* memory;     // system-memory copy (bufferName 0 only)
    bool isIndexData;          // bound as an element array
    int32_t offset;            // bytes into the buffer (0 for static data)
    int32_t size;              // bytes
    cacheTag_t tag;
    vertCache_t** ownerSlot;   // the owner's pointer to this header; null for temporaries
    vertCache_t* next;
    vertCache_t* prev;
    int32_t lastUsedFrame;     // frame of the last Touch
};

class zkVertexCache {
public:
    static constexpr int FRAME_MEMORY_BYTES = 0x200000;
    static constexpr int HEADERS_PER_REFILL = 1024;
    static constexpr int MIN_VERTEX_BUFFER_MEGS = 8;
    static constexpr int NUM_FRAME_BUFFERS = 2;

    // Also starts over when already initialised (a full video restart
    // recreates the GL context, whose buffer names are then gone).
    void Init();
    // Returns every header and every system-memory copy.
    void Shutdown();

    // The slot receives the header. Size below 1 is an error.
    void Alloc(const void* data, int size, vertCache_t** ownerSlot, bool indexBuffer = false);
    // Valid for drawing until the end of the frame; null only when an
    // overflowing frame could not get static space.
    vertCache_t* AllocFrameTemp(const void* data, int size);
    // The address for a gl*Pointer call: system memory, or the offset into
    // the buffer object, which this binds.
    void* Position(vertCache_t* buffer);
    void Touch(vertCache_t* buffer);
    // Null is accepted. The owner clears its own slot.
    void Free(vertCache_t* buffer);
    void UnbindIndexBuffer();
    void EndFrame();
    // Releases every static allocation and clears the owners' slots.
    void ReleaseAll();
    bool UsesVideoMemory() const { return !virtualMemory; }

    void List() const;

    // For the tests and reports.
    bool Overflowed() const { return overflowed; }
    int FrameBufferIndex() const { return listNum; }
    const vertCache_t* FrameBuffer(int index) const { return tempBuffers[index]; }
    int StaticAllocTotal() const { return staticAllocTotal; }
    int StaticCountTotal() const { return staticCountTotal; }
    int DynamicAllocThisFrame() const { return dynamicAllocThisFrame; }

private:
    int staticCountTotal = 0;
    int staticAllocTotal = 0;
    int staticCountThisFrame = 0;
    int staticAllocThisFrame = 0;
    int dynamicCountThisFrame = 0;
    int dynamicAllocThisFrame = 0;
    int currentFrame = 0;
    int listNum = 0;
    bool virtualMemory = true;
    bool tempBufferFlag = false;
    vertCache_t* tempBuffers[NUM_FRAME_BUFFERS] = {};
    bool overflowed = false;
    bool initialized = false;
    zkBlockAlloc<vertCache_t, HEADERS_PER_REFILL> headerAllocator;
    vertCache_t freeStaticHeaders{};
    vertCache_t freeDynamicHeaders{};
    vertCache_t dynamicHeaders{};
    vertCache_t deferredFreeList{};
    vertCache_t staticHeaders{};
    int frameBytes = FRAME_MEMORY_BYTES;

    void ResetLists();
    void RefillHeaders(vertCache_t* freeList, bool withBufferNames);
    void ReleaseHeader(vertCache_t* block);
    void PrintFrameStatistics() const;
    void CreateFrameBuffers();
};

extern zkVertexCache vertexCache;

#endif
