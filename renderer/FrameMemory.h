#ifndef RENDERER_FRAMEMEMORY_H
#define RENDERER_FRAMEMEMORY_H

// Per-frame memory: every record the front end builds for a view, and the
// render command list, is carved from a chain of 1 MiB blocks with one
// pointer bump and released wholesale when the next frame begins. The chain
// only grows and is reused frame after frame.
//
// A single request larger than a block is not fatal here: it gets a block of
// its own, kept on a separate list and freed when the frame's memory is next
// emptied, so an unusually large frame (a huge surface list, a long 2D batch)
// costs a heap allocation instead of ending the program.
//
// Long-lived renderer data uses the counting heap wrappers R_StaticAlloc,
// R_ClearedStaticAlloc and R_StaticFree.

struct renderCommandHeader_t;

constexpr int MEMORY_BLOCK_SIZE = 0x100000;

struct frameBlock {
    frameBlock* next;    // 8: next block of the chain
    int size;            // 4: data bytes (MEMORY_BLOCK_SIZE, or more for an oversized request)
    int used;            // 4: bytes handed out this frame
    // The data area follows the header.
    unsigned char* Data() { return reinterpret_cast<unsigned char*>(this + 1); }
};
static_assert(sizeof(frameBlock) == 16);

struct frameData_t {
    frameBlock* memory;                  // first block of the chain
    frameBlock* alloc;                   // current block
    frameBlock* oversized;               // blocks of single oversized requests, freed with the frame
    int memoryHighwater;                 // largest number of bytes used in any frame
    renderCommandHeader_t* cmdHead;      // the frame's render command list
    renderCommandHeader_t* cmdTail;
};

extern frameData_t* frameData;

void R_InitFrameData();
void R_FreeFrameMemory();
// Empties frame memory (nothing under r_lockSurfaces): invalidates every
// pointer handed out since the last call.
void R_BeginFrameMemory();
int R_FrameMemoryUsed();
void* R_FrameAlloc(int bytes);
void* R_FrameAllocZeroed(int bytes);

// The size a frame allocation takes: the next multiple of 16 strictly above.
constexpr int R_FrameAllocSize(int bytes) {
    return (bytes + 16) & ~15;
}

// Counted in the render system's frame counters (allocations, frees) and
// its staticAllocCount (bytes, never decreased by a free).
void* R_StaticAlloc(int bytes);
void* R_ClearedStaticAlloc(int bytes);
void R_StaticFree(void* data);

#endif
