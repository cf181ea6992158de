/*
 * Hands out reusable aligned buffers, one for each joint slot and one for indexes, through a
 * shared Grow routine. Joint matrices are separate blocks that belong to the caller, and Free does
 * not touch them.
 */
#include "game/anim/AnimScratch.h"

#include <cstdlib>
#include <new>

#include "game/anim/AnimTypes.h"

namespace {

constexpr size_t SCRATCH_ALIGNMENT = 16;

struct ScratchBuffer {
    void* data = nullptr;
    int capacity = 0;
};

ScratchBuffer jointBuffers[SCRATCH_NUM_SLOTS];
ScratchBuffer indexBuffer;

void* Grow(ScratchBuffer& buffer, int count, size_t elementSize) {
    if (count < 0 || count > ANIM_MAX_JOINTS) {
        return nullptr;
    }
    // Old contents are not carried over when a buffer grows. The null check also covers a first
    // request for 0 elements, which would otherwise get null, the answer for a bad count.
    if (count > buffer.capacity || buffer.data == nullptr) {
        std::free(buffer.data);
        const int capacity = count < 1 ? 1 : count;
        // Rounds up because aligned_alloc expects a multiple of the alignment: 5 four-byte ints
        // take 20 bytes and become 32.
        const size_t bytes = (static_cast<size_t>(capacity) * elementSize + SCRATCH_ALIGNMENT - 1) &
                             ~(SCRATCH_ALIGNMENT - 1);
        buffer.data = std::aligned_alloc(SCRATCH_ALIGNMENT, bytes);
        if (buffer.data == nullptr) {
            throw std::bad_alloc();
        }
        buffer.capacity = capacity;
    }
    return buffer.data;
}

}  // namespace

zkJointQuat* zkAnimScratch::Joints(animScratchSlot_t slot, int count) {
    return static_cast<zkJointQuat*>(Grow(jointBuffers[slot], count, sizeof(zkJointQuat)));
}

int* zkAnimScratch::Indexes(int count) { return static_cast<int*>(Grow(indexBuffer, count, sizeof(int))); }

void zkAnimScratch::Free() {
    for (ScratchBuffer& buffer : jointBuffers) {
        std::free(buffer.data);
        // Resetting the capacity with the pointer makes the next request allocate afresh.
        buffer = ScratchBuffer{};
    }
    std::free(indexBuffer.data);
    indexBuffer = ScratchBuffer{};
}

zkJointMat* AnimAllocJointMats(int count) {
    if (count < 1 || count > ANIM_MAX_JOINTS) {
        return nullptr;
    }
    void* block = std::aligned_alloc(SCRATCH_ALIGNMENT, static_cast<size_t>(count) * sizeof(zkJointMat));
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    return static_cast<zkJointMat*>(block);
}

void AnimFreeJointMats(zkJointMat* joints) { std::free(joints); }
