#ifndef BASELIB_MATH_VECX_H
#define BASELIB_MATH_VECX_H

// Vectors whose length is chosen at run time. The matrix kernels take them as
// operands and the game module's solvers build on them, so the three fields
// and their order are shared with the game module.
//
// Storage comes in three kinds, told apart without a separate flag:
//  - owned: from Mem_Alloc16, a whole number of 4-float groups, freed by the
//    object;
//  - temporary: a slice of one of the library's two 1024-float pools (one for
//    vectors, one for matrices), recognised by its address and never freed;
//  - outside: memory the caller lends (stack scratch and the like), marked by
//    alloced == -1 and never freed.
// A vector is not copyable: a bytewise copy of owned storage would be freed
// twice.

#include <cstddef>
#include <type_traits>

// A ring of floats handed out in 16-byte aligned slices. A request that does
// not fit between the current position and the end starts again at the
// front, overwriting the oldest slices: temporary storage lives only until
// the pool comes round again.
class zkTempFloatPool {
public:
    static constexpr int SIZE = 1024;  // floats

    // A slice of `count` floats (rounded up to a multiple of 4); a request
    // larger than the pool is a fatal error naming `caller`.
    float* Take(int count, const char* caller);
    bool Contains(const float* data) const { return data >= floats && data < floats + SIZE; }

private:
    alignas(16) float floats[SIZE];
    int next = 0;
};

// The storage rules shared by zkVecX and zkMatX.
class zkFloatStorage {
public:
    static constexpr int OUTSIDE = -1;  // `alloced` of outside storage

    // Floats of owned storage for `count` elements: a multiple of 4.
    static int RoundedCount(int count);
    // 16-byte aligned heap storage for RoundedCount(count) floats; null for 0.
    static float* Allocate(int count, const char* caller);
    // True when the address lies in the vector pool or the matrix pool.
    static bool IsTemporary(const float* data);
    // Frees `data` only when it is owned: not null, outside both pools and
    // not marked as outside storage.
    static void Release(float* data, int alloced);
};

class zkVecX {
public:
    int size;     // 4 bytes: number of elements
    int alloced;  // 4 bytes: floats of storage, -1 for outside storage
    float* p;     // 8 bytes: the elements

    static zkTempFloatPool tempPool;

    zkVecX() : size(0), alloced(0), p(nullptr) {}
    // A vector of `length` elements in owned storage; contents unset.
    explicit zkVecX(int length);
    // A vector over outside storage of at least `length` floats.
    zkVecX(int length, float* data);
    ~zkVecX();

    zkVecX(const zkVecX&) = delete;
    zkVecX& operator=(const zkVecX&) = delete;

    // Makes the vector `length` elements long in owned storage. Reuses owned
    // storage that is large enough (keeping its contents); otherwise takes
    // new storage, frees the old owned block and the contents are unset.
    void SetSize(int length);
    // Points the vector at outside storage; frees any owned block.
    void SetData(int length, float* data);
    // Points the vector at a slice of the temporary vector pool; frees any
    // owned block. The slice is overwritten once the pool comes round again.
    void SetTempSize(int length);

    int GetSize() const { return size; }
    float operator[](int index) const { return p[index]; }
    float& operator[](int index) { return p[index]; }
    const char* ToString(int precision = 2) const;
    const float* ToFloatPtr() const { return p; }
    float* ToFloatPtr() { return p; }
};

static_assert(sizeof(zkVecX) == 16);
static_assert(offsetof(zkVecX, size) == 0 && offsetof(zkVecX, alloced) == 4 && offsetof(zkVecX, p) == 8);
static_assert(std::is_standard_layout_v<zkVecX>);

#endif
