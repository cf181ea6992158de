// The vertex cache: static and frame-temporary vertex and index data in GL
// buffer objects or system memory (see VertexCache.h).

#include "renderer/geometry/VertexCache.h"

#include "baselib/core/SizeUnits.h"
#include "baselib/memory/Heap.h"
#include "baselib/simd/SIMDProcessor.h"
#include "framework/CmdSystem.h"
#include "framework/Common.h"
#include "renderer/GLCaps.h"
#include "renderer/GLTable.h"
#include "renderer/RenderCVars.h"
#include "renderer/RenderHooks.h"
#include "renderer/RenderSystemLocal.h"

// Every block of vertex or index data is tracked by a header that sits on circular lists with
// sentinel heads, and a header's list and tag together give its state. Alloc takes a header from
// the free static list and copies the data into its own buffer, while AllocFrameTemp carves slices
// out of one large buffer per frame. Free only queues a block, and EndFrame does the real release,
// recycles the temporary headers and selects the next frame buffer. Callers turn a header into a
// usable pointer with Position, and Init must run before any allocation.
zkVertexCache vertexCache;

namespace {

// Static allocations start as unused for two frames.
constexpr int FRESH_FRAME_AGE = 2;

// The neighbours are joined first, since that needs the block's own links. Leaving the block
// linked to itself makes a second Unlink harmless.
void Unlink(vertCache_t* block) {
    block->next->prev = block->prev;
    block->prev->next = block->next;
    block->next = block;
    block->prev = block;
}

void LinkFront(vertCache_t* block, vertCache_t* head) {
    block->next = head->next;
    block->prev = head;
    head->next->prev = block;
    head->next = block;
}

void MoveFront(vertCache_t* block, vertCache_t* head) {
    Unlink(block);
    LinkFront(block, head);
}

// A head linked to itself is the empty list, so linking and unlinking need no null checks.
void MakeEmpty(vertCache_t* head) {
    head->next = head;
    head->prev = head;
}

// Walks the whole list and does not count the head itself.
int ListLength(const vertCache_t* head) {
    int count = 0;
    for (const vertCache_t* block = head->next; block != head; block = block->next) {
        count++;
    }
    return count;
}

// Reads isIndexData, so that field must be set before the block is bound.
GLenum TargetOf(const vertCache_t* block) {
    return block->isIndexData ? GL_ELEMENT_ARRAY_BUFFER_ARB : GL_ARRAY_BUFFER_ARB;
}

void ListVertexCache_f(const zkCmdArgs&) {
    vertexCache.List();
}

}  // namespace

void zkVertexCache::ResetLists() {
    MakeEmpty(&freeStaticHeaders);
    MakeEmpty(&freeDynamicHeaders);
    MakeEmpty(&dynamicHeaders);
    MakeEmpty(&deferredFreeList);
    MakeEmpty(&staticHeaders);
}

void zkVertexCache::Init() {
    // A repeated Init tears down the old state first, so the command and the frame buffers are not
    // set up twice.
    if (initialized) {
        Shutdown();
    }
    cmdSystem->AddCommand("listVertexCache", ListVertexCache_f, CMD_FL_RENDERER, "lists vertex cache");
    if (r_vertexBufferMegs.GetInteger() < MIN_VERTEX_BUFFER_MEGS) {
        r_vertexBufferMegs.SetInteger(MIN_VERTEX_BUFFER_MEGS);
    }
    virtualMemory = !r_useVertexBuffers.GetBool() || !glCaps.hasVertexBuffers;
    if (virtualMemory) {
        // Without buffer objects index buffers cannot be used either, so the cvar is forced off to
        // match.
        r_useIndexBuffers.SetBool(false);
        common->Printf("WARNING: vertex array range in virtual memory (SLOW)\n");
    } else {
        common->Printf("using ARB_vertex_buffer_object memory\n");
    }
    frameBytes = FRAME_MEMORY_BYTES;
    ResetLists();
    // Must be set before EndFrame, which returns at once while this is false. EndFrame then clears
    // the per-frame counters that CreateFrameBuffers has just charged and picks the first listNum.
    initialized = true;
    CreateFrameBuffers();
    EndFrame();
}

// Builds the per-frame buffers through the ordinary Alloc path, so they also count in the static
// totals. The zeroed scratch block only supplies initial contents and can be freed afterwards
// because Alloc copies it.
void zkVertexCache::CreateFrameBuffers() {
    void* scratch = Mem_ClearedAlloc(frameBytes);
    tempBufferFlag = true;
    for (vertCache_t*& buffer : tempBuffers) {
        Alloc(scratch, frameBytes, &buffer);
        buffer->tag = CACHE_FIXED;
        // Off the static list, the frame buffers are out of reach of ReleaseAll, and Shutdown has
        // to free them separately.
        Unlink(buffer);
    }
    tempBufferFlag = false;
    Mem_Free(scratch);
}

void zkVertexCache::Shutdown() {
    if (!initialized) {
        return;
    }
    // System-memory copies are returned before the headers holding them go.
    // Owners' slots are left alone: their records may be gone by now.
    for (const vertCache_t* head : {&staticHeaders, &deferredFreeList}) {
        // Only the data is freed here, not the headers, so block->next stays readable.
        for (vertCache_t* block = head->next; block != head; block = block->next) {
            if (block->bufferName == 0) {
                Mem_Free(block->memory);
            }
        }
    }
    for (vertCache_t*& buffer : tempBuffers) {
        if (buffer->bufferName == 0) {
            Mem_Free(buffer->memory);
        }
        buffer = nullptr;
    }
    // This drops the storage of all headers at once, so the lists are reset right after it;
    // otherwise their heads would still point into it.
    headerAllocator.Shutdown();
    ResetLists();
    staticCountTotal = staticAllocTotal = 0;
    staticCountThisFrame = staticAllocThisFrame = 0;
    dynamicCountThisFrame = dynamicAllocThisFrame = 0;
    overflowed = false;
    initialized = false;
    cmdSystem->RemoveCommand("listVertexCache");
}

// Static headers get a buffer name here once and keep it through every reuse. Dynamic headers get
// none, because they borrow the name of a frame buffer.
void zkVertexCache::RefillHeaders(vertCache_t* freeList, bool withBufferNames) {
    for (int i = 0; i < HEADERS_PER_REFILL; i++) {
        vertCache_t* block = headerAllocator.Alloc();
        *block = vertCache_t{};
        if (withBufferNames) {
            glApi.GenBuffers(1, &block->bufferName);
        }
        // A new header is on no list yet, hence LinkFront and not MoveFront.
        LinkFront(block, freeList);
    }
}

// Copies size bytes into a static block and stores the header in *ownerSlot. The slot's address is
// kept so that ReleaseHeader can null it later, so the slot must stay valid until the block is
// freed or released. A size below 1 is an error.
void zkVertexCache::Alloc(const void* data, int size, vertCache_t** ownerSlot, bool indexBuffer) {
    if (size < 1) {
        common->Error("zkVertexCache::Alloc: size = %i\n", size);
    }
    *ownerSlot = nullptr;
    if (freeStaticHeaders.next == &freeStaticHeaders) {
        RefillHeaders(&freeStaticHeaders, !virtualMemory);
    }
    vertCache_t* block = freeStaticHeaders.next;
    MoveFront(block, &staticHeaders);
    block->size = size;
    block->offset = 0;
    block->tag = CACHE_USED;
    staticAllocThisFrame += size;
    staticCountThisFrame++;
    staticAllocTotal += size;
    staticCountTotal++;
    block->ownerSlot = ownerSlot;
    *ownerSlot = block;
    // Dated two frames back, a new block does not count as used in the statistics until Touch
    // stamps it: allocated in frame 10, it carries 8.
    block->lastUsedFrame = currentFrame - FRESH_FRAME_AGE;
    block->isIndexData = indexBuffer;
    if (block->bufferName != 0) {
        const GLenum target = TargetOf(block);
        // Frame buffers are rewritten by AllocFrameTemp, so they get the streaming hint; other
        // blocks are expected to be filled once.
        const GLenum usage = !indexBuffer && tempBufferFlag ? GL_STREAM_DRAW_ARB : GL_STATIC_DRAW_ARB;
        glApi.BindBuffer(target, block->bufferName);
        glApi.BufferData(target, size, data, usage);
    } else {
        block->memory = static_cast<unsigned char*>(Mem_Alloc(size));
        simdProcessor->CopyBytes(block->memory, data, size);
    }
}

// Returns a block that lasts until the next EndFrame. It has no owner slot and must not be passed
// to Touch or Free, which raise a fatal error for CACHE_TEMP.
vertCache_t* zkVertexCache::AllocFrameTemp(const void* data, int size) {
    if (size < 1) {
        common->Error("zkVertexCache::AllocFrameTemp: size = %i\n", size);
    }
    // With frameBytes at 1000 and 900 used, a request for 200 overflows, but a later one for 100
    // still fits, because the overflow path does not advance the counter.
    if (dynamicAllocThisFrame + size > frameBytes) {
        overflowed = true;
        vertCache_t* block = nullptr;
        Alloc(data, size, &block);
        // Free clears the owner slot, which points at the local variable above, and queues the
        // block. Its tag and data stay intact until EndFrame, so the caller can use it for the
        // rest of the frame.
        Free(block);
        return block;
    }
    if (freeDynamicHeaders.next == &freeDynamicHeaders) {
        RefillHeaders(&freeDynamicHeaders, false);
    }
    vertCache_t* block = freeDynamicHeaders.next;
    MoveFront(block, &dynamicHeaders);
    block->size = size;
    block->tag = CACHE_TEMP;
    block->isIndexData = false;
    // Slices are packed in call order: after a first request of 64 bytes at offset 0, the next one
    // starts at 64. The offset must be taken before the counter advances.
    block->offset = dynamicAllocThisFrame;
    block->ownerSlot = nullptr;
    block->lastUsedFrame = 0;
    dynamicAllocThisFrame += size;
    dynamicCountThisFrame++;

    const vertCache_t* frameBuffer = tempBuffers[listNum];
    block->bufferName = frameBuffer->bufferName;
    // The memory belongs to the frame buffer, so it must never be freed through this header.
    block->memory = frameBuffer->memory;
    if (block->bufferName != 0) {
        glApi.BindBuffer(GL_ARRAY_BUFFER_ARB, block->bufferName);
        glApi.BufferSubData(GL_ARRAY_BUFFER_ARB, block->offset, size, data);
    } else {
        simdProcessor->CopyBytes(block->memory + block->offset, data, size);
    }
    return block;
}

// In system memory the result is a real address. With buffer objects it is the byte offset into
// the buffer, which GL reads correctly only while that buffer stays bound, so it is bound here as
// a side effect.
void* zkVertexCache::Position(vertCache_t* buffer) {
    if (buffer == nullptr || buffer->tag == CACHE_FREE) {
        common->FatalError("zkVertexCache::Position: bad vertCache_t");
    }
    if (buffer->bufferName == 0) {
        return buffer->memory + buffer->offset;
    }
    if (r_showVertexCache.GetInteger() == 2) {
        if (buffer->tag == CACHE_TEMP) {
            common->Printf("GL_ARRAY_BUFFER_ARB = %i + %i (%i bytes)\n", buffer->bufferName, buffer->offset,
                           buffer->size);
        } else {
            common->Printf("GL_ARRAY_BUFFER_ARB = %i (%i bytes)\n", buffer->bufferName, buffer->size);
        }
    }
    glApi.BindBuffer(TargetOf(buffer), buffer->bufferName);
    return reinterpret_cast<void*>(static_cast<intptr_t>(buffer->offset));
}

// Marks a static block as used this frame and moves it to the front, which keeps recently touched
// or allocated blocks ahead of older ones.
void zkVertexCache::Touch(vertCache_t* buffer) {
    if (buffer == nullptr) {
        common->Error("zkVertexCache Touch: NULL pointer");
    }
    if (buffer->tag == CACHE_FREE) {
        common->FatalError("zkVertexCache Touch: freed pointer");
    }
    if (buffer->tag == CACHE_TEMP) {
        common->FatalError("zkVertexCache Touch: temporary pointer");
    }
    buffer->lastUsedFrame = currentFrame;
    MoveFront(buffer, &staticHeaders);
}

// Null is ignored. The owner slot is forgotten at once, so the owner may reuse or drop it, while
// the data lives on until EndFrame.
void zkVertexCache::Free(vertCache_t* buffer) {
    if (buffer == nullptr) {
        return;
    }
    if (buffer->tag == CACHE_FREE) {
        common->FatalError("zkVertexCache Free: freed pointer");
    }
    if (buffer->tag == CACHE_TEMP) {
        common->FatalError("zkVertexCache Free: temporary pointer");
    }
    buffer->ownerSlot = nullptr;
    MoveFront(buffer, &deferredFreeList);
}

// While an index buffer is bound, GL takes index pointers as offsets into it, so it must be
// unbound before drawing with indexes in client memory.
void zkVertexCache::UnbindIndexBuffer() {
    if (!virtualMemory) {
        glApi.BindBuffer(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
    }
}

// Nulls the owner's pointer if it is still registered, so the owner can see that its data is gone.
// A GL buffer name stays with the header, and the next Alloc replaces its contents.
void zkVertexCache::ReleaseHeader(vertCache_t* block) {
    if (block->ownerSlot != nullptr) {
        *block->ownerSlot = nullptr;
        block->ownerSlot = nullptr;
    }
    if (block->tag != CACHE_TEMP) {
        staticAllocTotal -= block->size;
        staticCountTotal--;
        if (block->bufferName == 0) {
            Mem_Free(block->memory);
            block->memory = nullptr;
        }
    }
    block->tag = CACHE_FREE;
    MoveFront(block, &freeStaticHeaders);
}

void zkVertexCache::PrintFrameStatistics() const {
    int usedCount = 0;
    int usedBytes = 0;
    for (const vertCache_t* block = staticHeaders.next; block != &staticHeaders; block = block->next) {
        if (block->lastUsedFrame == currentFrame) {
            usedCount++;
            usedBytes += block->size;
        }
    }
    // The sizes are divided as integers, so less than one kilobyte shows as 0k.
    common->Printf("vertex dynamic:%i=%ik%s, static alloc:%i=%ik used:%i=%ik total:%i=%ik\n", dynamicCountThisFrame,
                   dynamicAllocThisFrame / BYTES_PER_KB, overflowed ? "(OVERFLOW)" : "", staticCountThisFrame,
                   staticAllocThisFrame / BYTES_PER_KB, usedCount, usedBytes / BYTES_PER_KB, staticCountTotal,
                   staticAllocTotal / BYTES_PER_KB);
}

void zkVertexCache::EndFrame() {
    if (!initialized) {
        return;
    }
    if (r_showVertexCache.GetInteger() != 0) {
        // Has to run before currentFrame and the counters change, since it reports on the frame
        // that is ending.
        PrintFrameStatistics();
    }
    if (!virtualMemory) {
        glApi.BindBuffer(GL_ARRAY_BUFFER_ARB, 0);
        glApi.BindBuffer(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
    }
    currentFrame = renderSystemLocal.frameSerial;
    // Consecutive frame serials step through the frame buffers in turn.
    listNum = currentFrame % NUM_FRAME_BUFFERS;
    staticAllocThisFrame = staticCountThisFrame = 0;
    dynamicAllocThisFrame = dynamicCountThisFrame = 0;
    overflowed = false;
    // ReleaseHeader moves the first block to another list, so rereading next each time drains the
    // queue.
    while (deferredFreeList.next != &deferredFreeList) {
        ReleaseHeader(deferredFreeList.next);
    }
    // Splice this frame's temporaries onto the free dynamic list.
    if (dynamicHeaders.next != &dynamicHeaders) {
        vertCache_t* first = dynamicHeaders.next;
        vertCache_t* last = dynamicHeaders.prev;
        for (vertCache_t* block = first; block != &dynamicHeaders; block = block->next) {
            // The tag makes Position raise a fatal error if someone kept a temporary block past
            // its frame.
            block->tag = CACHE_FREE;
        }
        // The old first free header must be linked behind the temporaries before the head is
        // overwritten. With A free and T2, T1 in use, the list becomes T2, T1, A.
        last->next = freeDynamicHeaders.next;
        freeDynamicHeaders.next->prev = last;
        freeDynamicHeaders.next = first;
        first->prev = &freeDynamicHeaders;
        MakeEmpty(&dynamicHeaders);
    }
}

// Releases the static blocks at once, without waiting for EndFrame, and nulls their owners' slots.
// Blocks already queued by Free are left for EndFrame.
void zkVertexCache::ReleaseAll() {
    while (staticHeaders.next != &staticHeaders) {
        ReleaseHeader(staticHeaders.next);
    }
}

void zkVertexCache::List() const {
    common->Printf("%i megs working set\n", r_vertexBufferMegs.GetInteger());
    common->Printf("%i dynamic temp buffers of %ik\n", NUM_FRAME_BUFFERS, frameBytes / BYTES_PER_KB);
    common->Printf("%5i active static headers\n", ListLength(&staticHeaders));
    common->Printf("%5i free static headers\n", ListLength(&freeStaticHeaders));
    common->Printf("%5i free dynamic headers\n", ListLength(&freeDynamicHeaders));
    if (virtualMemory) {
        common->Printf("Vertex cache is in virtual memory (SLOW)\n");
    } else {
        common->Printf("Vertex cache is in ARB_vertex_buffer_object memory (FAST).\n");
    }
    if (r_useIndexBuffers.GetBool()) {
        common->Printf("Index buffers are accelerated.\n");
    } else {
        common->Printf("Index buffers are not used.\n");
    }
}

void R_VertexCacheInit() {
    vertexCache.Init();
}

// Does nothing before initialization or after shutdown, since EndFrame checks for that.
void R_VertexCacheEndFrame() {
    vertexCache.EndFrame();
}

void R_VertexCacheReleaseAll() {
    vertexCache.ReleaseAll();
}

void R_VertexCacheShutdown() {
    vertexCache.Shutdown();
}
