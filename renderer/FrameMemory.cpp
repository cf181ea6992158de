/*
 * Hands out memory that lives for one frame, plus counted heap memory for longer-lived data. All
 * state hangs off frameData, so R_InitFrameData has to run before R_FrameAlloc, R_BeginFrameMemory
 * or R_FrameMemoryUsed, which use it unchecked. R_FrameAlloc bumps the current block, moves along
 * the chain when that block is full, and extends the chain only at its end. R_BeginFrameMemory
 * rewinds the chain to its first block and keeps the blocks, while oversized blocks go back to the
 * heap.
 */
#include "renderer/FrameMemory.h"

#include <cstdint>
#include <cstring>

#include "baselib/memory/Heap.h"
#include "framework/Common.h"
#include "renderer/RenderCVars.h"
#include "renderer/RenderCommands.h"
#include "renderer/RenderHooks.h"
#include "renderer/RenderSystemLocal.h"

frameData_t* frameData = nullptr;

namespace {

// Header and data share one heap allocation, so a single Mem_Free of the block releases both. The
// size field counts the data bytes alone.
frameBlock* NewBlock(int dataBytes, const char* failure) {
    auto* block = static_cast<frameBlock*>(Mem_Alloc(static_cast<int>(sizeof(frameBlock)) + dataBytes));
    if (block == nullptr) {
        common->FatalError("%s", failure);
    }
    block->next = nullptr;
    block->size = dataBytes;
    block->used = 0;
    return block;
}

void FreeChain(frameBlock* block) {
    while (block != nullptr) {
        // The link is read before the free, because it is stored inside the block being released.
        frameBlock* next = block->next;
        Mem_Free(block);
        block = next;
    }
}

void FreeOversizedBlocks() {
    FreeChain(frameData->oversized);
    frameData->oversized = nullptr;
}

// The render system remembers the last primary view and the locked view
// across frames; both live in frame memory and go when it is freed.
void ForgetViewsInFrameMemory() {
    renderSystemLocal.mainView = nullptr;
    renderSystemLocal.lockedViewCmd = drawViewCmd_t{};
}

void FreeFrameRecord() {
    ForgetViewsInFrameMemory();
    R_FreeDeferredTriSurfs(frameData);
    FreeChain(frameData->memory);
    FreeOversizedBlocks();
    Mem_Free(frameData);
    // The null pointer makes a second R_FreeFrameMemory a no-op and tells R_InitFrameData there is
    // nothing to release.
    frameData = nullptr;
}

// Oversized requests do not go through the chain: a block of their own,
// kept until the frame's memory is emptied.
void* AllocOversized(int size) {
    frameBlock* block = NewBlock(size, "R_FrameAlloc: Mem_Alloc() failed");
    // Marked as full so that R_FrameMemoryUsed counts the whole request.
    block->used = size;
    block->next = frameData->oversized;
    frameData->oversized = block;
    return block->Data();
}

}  // namespace

void R_InitFrameData() {
    if (frameData != nullptr) {
        FreeFrameRecord();
    }
    frameData = static_cast<frameData_t*>(Mem_ClearedAlloc(sizeof(frameData_t)));
    if (frameData == nullptr) {
        common->FatalError("R_InitFrameData: Mem_Alloc() failed");
    }
    frameData->memory = NewBlock(MEMORY_BLOCK_SIZE, "R_InitFrameData: Mem_Alloc() failed");
    frameData->alloc = frameData->memory;
    R_BeginFrameMemory();
}

void R_FreeFrameMemory() {
    if (frameData != nullptr) {
        FreeFrameRecord();
    }
}

int R_FrameMemoryUsed() {
    int total = 0;
    for (frameBlock* block = frameData->memory; block != nullptr; block = block->next) {
        total += block->used;
        // Blocks behind the current one hold nothing this frame, so the walk can stop here.
        if (block == frameData->alloc) {
            break;
        }
    }
    for (frameBlock* block = frameData->oversized; block != nullptr; block = block->next) {
        total += block->used;
    }
    if (total > frameData->memoryHighwater) {
        frameData->memoryHighwater = total;
    }
    return total;
}

void R_BeginFrameMemory() {
    // While surfaces are locked, earlier pointers stay valid and new allocations continue behind
    // them.
    if (r_lockSurfaces.GetBool()) {
        return;
    }
    R_FreeDeferredTriSurfs(frameData);
    // Called for its side effect of raising the high-water mark. It must run before the oversized
    // blocks are freed and the used counts are cleared, or the frame would measure as empty.
    R_FrameMemoryUsed();
    FreeOversizedBlocks();
    for (frameBlock* block = frameData->memory; block != nullptr; block = block->next) {
        block->used = 0;
    }
    frameData->alloc = frameData->memory;
    R_ResetRenderCommands();
}

void* R_FrameAlloc(int bytes) {
    // Rounding keeps used a multiple of 16: 1 byte takes 16, 16 bytes take 32, and 0 bytes still
    // take 16 and so get an address of their own.
    const int size = R_FrameAllocSize(bytes);
    frameBlock* block = frameData->alloc;
    if (block->size - block->used >= size) {
        void* result = block->Data() + block->used;
        block->used += size;
        return result;
    }
    // A request of 1048575 bytes rounds to exactly one block and stays in the chain; 1048576
    // rounds to 1048592 and lands here. The current block is unchanged, so small requests keep
    // filling it.
    if (size > MEMORY_BLOCK_SIZE) {
        return AllocOversized(size);
    }
    frameBlock* next = block->next;
    if (next == nullptr) {
        next = NewBlock(MEMORY_BLOCK_SIZE, "R_FrameAlloc: Mem_Alloc() failed");
        block->next = next;
    }
    frameData->alloc = next;
    // Plain assignment is enough because a block behind the current one is empty. The tail left in
    // the previous block stays unused until the next rewind.
    next->used = size;
    return next->Data();
}

void* R_FrameAllocZeroed(int bytes) {
    void* data = R_FrameAlloc(bytes);
    std::memset(data, 0, static_cast<size_t>(bytes));
    return data;
}

void* R_StaticAlloc(int bytes) {
    renderSystemLocal.frameCounters.alloc++;
    // A running byte total that wraps in 32 bits like the counter it feeds,
    // instead of overflowing a signed int in a long session.
    renderSystemLocal.staticAllocCount =
        static_cast<int>(static_cast<uint32_t>(renderSystemLocal.staticAllocCount) + static_cast<uint32_t>(bytes));
    // A zero-byte request returns null but has already been counted as an allocation.
    if (bytes == 0) {
        return nullptr;
    }
    void* data = Mem_Alloc(bytes);
    if (data == nullptr) {
        common->FatalError("R_StaticAlloc failed on %i bytes", bytes);
    }
    return data;
}

void* R_ClearedStaticAlloc(int bytes) {
    void* data = R_StaticAlloc(bytes);
    if (data != nullptr) {
        std::memset(data, 0, static_cast<size_t>(bytes));
    }
    return data;
}

void R_StaticFree(void* data) {
    renderSystemLocal.frameCounters.free++;
    Mem_Free(data);
}
