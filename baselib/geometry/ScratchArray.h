#ifndef BASELIB_GEOMETRY_SCRATCHARRAY_H
#define BASELIB_GEOMETRY_SCRATCHARRAY_H

// Per-call scratch storage whose size comes from the input (a winding's
// point count). Counts up to STACK_COUNT live in the object itself, so the
// common case costs no allocation; larger counts fall back to the heap
// instead of growing the stack without bound.

template <typename T, int STACK_COUNT>
class zkScratchArray {
public:
    explicit zkScratchArray(int count) : data(count > STACK_COUNT ? new T[count] : stack) {}
    ~zkScratchArray() {
        if (data != stack) {
            delete[] data;
        }
    }
    zkScratchArray(const zkScratchArray&) = delete;
    zkScratchArray& operator=(const zkScratchArray&) = delete;

    T& operator[](int index) { return data[index]; }
    const T& operator[](int index) const { return data[index]; }
    T* Ptr() { return data; }
    const T* Ptr() const { return data; }

private:
    T stack[STACK_COUNT];
    T* data;
};

#endif
