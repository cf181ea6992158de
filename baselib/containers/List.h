#ifndef BASELIB_CONTAINERS_LIST_H
#define BASELIB_CONTAINERS_LIST_H

// zkList: the growable array behind every list of the system.
//
// Its capacity is always a multiple of its step (16 unless set): a short
// list grows one step at a time, so most lists stay small, and owners that
// expect many elements set a larger step. A full list grows by half its
// capacity once that exceeds the step, rounded down to the step; growing by
// the step alone would copy the whole list every step elements, which makes
// filling a long list cost the square of its length. A new list owns no
// storage until its first growth, so owners that never fill a list pay
// nothing for it. Storage comes from array new/delete (default-
// constructed elements), not from the raw-memory functions.
//
// Lists are embedded by value in records that the engine and the game module
// both read, so the four fields keep their order and sizes (checked below).
//
// Elements are moved with their own assignment, never byte-copied: element
// types such as strings may point into themselves. For the same reason
// sorting uses std::sort rather than the C library's qsort.

#include <algorithm>
#include <cstddef>
#include <utility>

// The growth step a list starts with; lists that name theirs use this one.
inline constexpr int LIST_DEFAULT_GRANULARITY = 16;

template <class T>
class zkList {
public:
    static constexpr int DEFAULT_GRANULARITY = LIST_DEFAULT_GRANULARITY;

    // Negative, zero or positive like strcmp.
    using CompareFunction = int (*)(const T* a, const T* b);

    zkList() = default;
    // Copies count, capacity, growth step and every element.
    zkList(const zkList& other) { *this = other; }
    zkList& operator=(const zkList& other);
    ~zkList() { Clear(); }

    int Num() const { return num; }
    int Allocated() const { return allocated; }
    int Granularity() const { return granularity; }

    // No bounds check: 0 <= index < Num() is the caller's responsibility.
    T& operator[](int index) { return elements[index]; }
    const T& operator[](int index) const { return elements[index]; }

    // Destroys the elements and releases the storage; the growth step stays.
    void Clear();
    // Below 1 clears; otherwise exactly newAllocated elements, keeping the
    // first ones. Invalidates pointers into the list.
    void Resize(int newAllocated);
    // With storage, trims or grows it to the count rounded up to the step.
    void SetGranularity(int step);
    // Returns the new element's position. May invalidate pointers into the list.
    int Append(const T& item);
    // Position is clamped to 0..Num(); returns the position used.
    int Insert(const T& item, int position);
    // Later elements move down one place; false (and no change) when out of range.
    bool RemoveIndex(int position);
    // First position whose element equals item, or -1.
    int FindIndex(const T& item) const;
    // Not stable.
    void Sort(CompareFunction compare);

private:
    friend struct zkListLayout;

    int num = 0;                            // 4: elements in use
    int allocated = 0;                      // 4: elements the storage holds
    int granularity = DEFAULT_GRANULARITY;  // 4: growth step (+4 padding)
    T* elements = nullptr;                  // 8: storage; null exactly when allocated is 0

    void MakeRoomForOne();
};

template <class T>
zkList<T>& zkList<T>::operator=(const zkList& other) {
    if (this == &other) {
        return *this;
    }
    Clear();
    if (other.allocated > 0) {
        elements = new T[other.allocated];
        for (int i = 0; i < other.num; i++) {
            elements[i] = other.elements[i];
        }
    }
    num = other.num;
    allocated = other.allocated;
    granularity = other.granularity;
    return *this;
}

template <class T>
void zkList<T>::Clear() {
    delete[] elements;
    elements = nullptr;
    num = 0;
    allocated = 0;
}

template <class T>
void zkList<T>::Resize(int newAllocated) {
    if (newAllocated < 1) {
        Clear();
        return;
    }
    if (newAllocated == allocated) {
        return;
    }
    T* old = elements;
    elements = new T[newAllocated];
    allocated = newAllocated;
    num = std::min(num, newAllocated);
    for (int i = 0; i < num; i++) {
        elements[i] = std::move(old[i]);
    }
    delete[] old;
}

template <class T>
void zkList<T>::SetGranularity(int step) {
    granularity = step;
    // A step below 1 has no multiple to round to; Append replaces it when the
    // list next grows.
    if (elements == nullptr || step < 1) {
        return;
    }
    int newAllocated = num + step - 1;
    newAllocated -= newAllocated % step;
    if (newAllocated != allocated) {
        Resize(newAllocated);
    }
}

template <class T>
void zkList<T>::MakeRoomForOne() {
    if (elements == nullptr) {
        Resize(granularity);
    }
    if (num == allocated) {
        if (granularity < 1) {
            granularity = DEFAULT_GRANULARITY;
        }
        int newAllocated = allocated + std::max(granularity, allocated / 2);
        newAllocated -= newAllocated % granularity;
        Resize(newAllocated);
    }
}

template <class T>
int zkList<T>::Append(const T& item) {
    if (num < allocated) {
        elements[num] = item;
        return num++;
    }
    // Growing releases the old storage, and item may be one of its elements.
    T kept = item;
    MakeRoomForOne();
    elements[num] = std::move(kept);
    return num++;
}

template <class T>
int zkList<T>::Insert(const T& item, int position) {
    position = std::clamp(position, 0, num);
    // item may be one of the elements that move or whose storage is released.
    T kept = item;
    MakeRoomForOne();
    for (int i = num; i > position; i--) {
        elements[i] = std::move(elements[i - 1]);
    }
    elements[position] = std::move(kept);
    num++;
    return position;
}

template <class T>
bool zkList<T>::RemoveIndex(int position) {
    if (position < 0 || position >= num) {
        return false;
    }
    num--;
    for (int i = position; i < num; i++) {
        elements[i] = std::move(elements[i + 1]);
    }
    return true;
}

template <class T>
int zkList<T>::FindIndex(const T& item) const {
    for (int i = 0; i < num; i++) {
        if (elements[i] == item) {
            return i;
        }
    }
    return -1;
}

template <class T>
void zkList<T>::Sort(CompareFunction compare) {
    if (num < 2) {
        return;
    }
    std::sort(elements, elements + num,
              [compare](const T& a, const T& b) { return compare(&a, &b) < 0; });
}

// The layout both deliverables rely on, shown for one element type (the
// element type changes only the pointer's target).
struct zkListLayout {
    static_assert(offsetof(zkList<int>, num) == 0);
    static_assert(offsetof(zkList<int>, allocated) == 4);
    static_assert(offsetof(zkList<int>, granularity) == 8);
    static_assert(offsetof(zkList<int>, elements) == 16);
    static_assert(sizeof(zkList<int>) == 24);
};

#endif
