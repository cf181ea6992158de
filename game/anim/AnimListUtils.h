#ifndef GAME_ANIM_ANIMLISTUTILS_H
#define GAME_ANIM_ANIMLISTUTILS_H

// Small helpers the animation classes share over the base library's list,
// string and bounds types.

#include "baselib/containers/List.h"
#include "baselib/geometry/Bounds.h"
#include "baselib/text/Str.h"

// Empties the list and fills it with count value-initialised elements in one allocation.
template <class T>
void AnimSizeList(zkList<T>& list, int count) {
    list.Clear();
    if (count <= 0) {
        return;
    }
    list.Resize(count);
    for (int i = 0; i < count; i++) {
        list.Append(T{});
    }
}

// Address of the first element; null for an empty list.
template <class T>
T* AnimListPtr(zkList<T>& list) {
    return list.Num() > 0 ? &list[0] : nullptr;
}
template <class T>
const T* AnimListPtr(const zkList<T>& list) {
    return list.Num() > 0 ? &list[0] : nullptr;
}

// Grows a to contain b (a cleared b changes nothing).
inline void AnimAddBounds(zkBounds& a, const zkBounds& b) {
    for (int i = 0; i < 3; i++) {
        if (b.min[i] < a.min[i]) {
            a.min[i] = b.min[i];
        }
        if (b.max[i] > a.max[i]) {
            a.max[i] = b.max[i];
        }
    }
}

// Bytes a string holds on the heap (0 while its text fits the inline buffer).
inline size_t AnimStrHeapBytes(const zkStr& text) {
    return text.Capacity() > zkStr::INLINE_BUFFER_SIZE ? static_cast<size_t>(text.Capacity()) : 0;
}

#endif
