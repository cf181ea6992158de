/*
 * Manages the float storage behind run-time sized vectors and shares its rules with the matrix
 * class. Each change of storage passes the old pointer to Release, which frees it only if it is
 * owned. Temporary slices come from a ring that wraps round, so an old slice may share memory with
 * a newer one.
 */
#include "baselib/math/VecX.h"

#include <climits>
#include <cstdint>

#include "baselib/core/Lib.h"
#include "baselib/memory/Heap.h"
#include "baselib/math/MatX.h"

namespace {

constexpr int FLOAT_GROUP = 4;  // owned storage grows in 16-byte groups

// Counts whose rounded storage would not fit the heap's int byte count are
// refused instead of wrapping around.
constexpr int MAX_ELEMENTS = INT_MAX / static_cast<int>(sizeof(float)) - FLOAT_GROUP;

void CheckCount(int count, const char* caller) {
    if (count < 0 || count > MAX_ELEMENTS) {
        zkLib::FatalError("%s: bad element count %d", caller, count);
    }
}

}  // namespace

zkTempFloatPool zkVecX::tempPool;

float* zkTempFloatPool::Take(int count, const char* caller) {
    CheckCount(count, caller);
    const int rounded = zkFloatStorage::RoundedCount(count);
    if (rounded > SIZE) {
        zkLib::FatalError("%s: %d floats do not fit the temporary pool of %d", caller, count, SIZE);
    }
    // An empty slice must still lie inside the pool: one starting at the
    // end would not be recognised as temporary and would be freed.
    if (next + rounded > SIZE || next == SIZE) {
        next = 0;
    }
    // Requests advance next by multiples of 4 floats from an aligned array, which keeps each slice
    // 16-byte aligned. With next at 1020, a request for 6 rounds to 8, does not fit and starts at
    // 0.
    float* slice = floats + next;
    next += rounded;
    return slice;
}

int zkFloatStorage::RoundedCount(int count) {
    // Adding 3 and clearing the low two bits rounds up: 5 becomes 8, 8 stays 8. The mask needs
    // FLOAT_GROUP to be a power of two.
    return (count + FLOAT_GROUP - 1) & ~(FLOAT_GROUP - 1);
}

float* zkFloatStorage::Allocate(int count, const char* caller) {
    CheckCount(count, caller);
    const int bytes = RoundedCount(count) * static_cast<int>(sizeof(float));
    return static_cast<float*>(Mem_Alloc16(bytes));
}

bool zkFloatStorage::IsTemporary(const float* data) {
    return zkVecX::tempPool.Contains(data) || zkMatX::tempPool.Contains(data);
}

void zkFloatStorage::Release(float* data, int alloced) {
    // A temporary slice carries an ordinary count in alloced, so only its address tells it from an
    // owned block.
    if (data != nullptr && alloced != OUTSIDE && !IsTemporary(data)) {
        Mem_Free16(data);
    }
}

zkVecX::zkVecX(int length) : zkVecX() {
    SetSize(length);
}

zkVecX::zkVecX(int length, float* data) : size(length), alloced(zkFloatStorage::OUTSIDE), p(data) {}

zkVecX::~zkVecX() {
    zkFloatStorage::Release(p, alloced);
}

void zkVecX::SetSize(int length) {
    const bool owned = p != nullptr && alloced != zkFloatStorage::OUTSIDE && !zkFloatStorage::IsTemporary(p);
    // A negative length takes this branch so that Allocate's count check sees it. With alloced at
    // 8, length 6 keeps the block and length 9 takes one of 12.
    if (!owned || length < 0 || length > alloced) {
        float* fresh = zkFloatStorage::Allocate(length, "zkVecX::SetSize");
        zkFloatStorage::Release(p, alloced);
        p = fresh;
        alloced = zkFloatStorage::RoundedCount(length);
    }
    size = length;
}

void zkVecX::SetData(int length, float* data) {
    // The old block goes first, so data must not point into it.
    zkFloatStorage::Release(p, alloced);
    p = data;
    alloced = zkFloatStorage::OUTSIDE;
    size = length;
}

void zkVecX::SetTempSize(int length) {
    float* slice = tempPool.Take(length, "zkVecX::SetTempSize");
    zkFloatStorage::Release(p, alloced);
    p = slice;
    alloced = zkFloatStorage::RoundedCount(length);
    size = length;
}
