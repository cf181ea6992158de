#ifndef BASELIB_MEMORY_BLOCKALLOC_H
#define BASELIB_MEMORY_BLOCKALLOC_H

// Allocators for subsystems that create and destroy many records of one type.
//
// zkBlockAlloc hands out fixed-size records from blocks of N records and
// keeps released records on a free list. It never frees or moves a record
// before Shutdown, so pointers to records stay valid that long.
//
// zkDynamicBlockAlloc carves arrays of a variable number of elements out of a
// few large base blocks, which keeps the many small per-surface arrays out of
// the general heap. Every piece carries a header right before its memory: the
// header links the pieces in address order (so neighbours can merge) and
// names the owning allocator (so a pointer handed back is checked before it
// is trusted). Free pieces sit in a small B-tree keyed by size: a request
// takes the smallest piece that fits, and among pieces of equal size the most
// recently freed one. A size-ordered list was rejected: with thousands of
// free pieces its linear insert would dominate the renderer's frame.

#include <climits>
#include <cstddef>
#include <cstring>

#include "baselib/core/Exception.h"
#include "baselib/core/Lib.h"
#include "baselib/memory/Heap.h"
#include "sys/Sys.h"

// ---------------------------------------------------------------------------
// zkBlockAlloc
// ---------------------------------------------------------------------------

template <class T, int blockSize>
class zkBlockAlloc {
public:
    zkBlockAlloc() = default;
    ~zkBlockAlloc() { Shutdown(); }
    zkBlockAlloc(const zkBlockAlloc&) = delete;
    zkBlockAlloc& operator=(const zkBlockAlloc&) = delete;

    // Raw storage for one record; the caller initialises it.
    T* Alloc();
    // Puts the record back at the head of the free list.
    void Free(T* record);
    // Releases every block: every record handed out becomes invalid.
    void Shutdown();

    // Records handed out and not released.
    int GetAllocCount() const { return active; }
    // Records in all blocks.
    int GetTotalCount() const { return total; }

private:
    struct element_t {
        element_t* next;                             // null while the record is handed out
        alignas(T) unsigned char record[sizeof(T)];  // the caller's record
    };
    struct block_t {
        element_t elements[blockSize];
        block_t* next;  // the block allocated before this one
    };

    block_t* blocks = nullptr;     // most recently allocated block
    element_t* freeList = nullptr;
    int total = 0;
    int active = 0;
};

template <class T, int blockSize>
T* zkBlockAlloc<T, blockSize>::Alloc() {
    if (freeList == nullptr) {
        block_t* block = new block_t;
        block->next = blocks;
        blocks = block;
        // Pushed from the first to the last, so the block is handed out from
        // its end backwards.
        for (element_t& element : block->elements) {
            element.next = freeList;
            freeList = &element;
        }
        total += blockSize;
    }
    active++;
    element_t* element = freeList;
    freeList = element->next;
    element->next = nullptr;
    return reinterpret_cast<T*>(element->record);
}

template <class T, int blockSize>
void zkBlockAlloc<T, blockSize>::Free(T* record) {
    element_t* element =
        reinterpret_cast<element_t*>(reinterpret_cast<unsigned char*>(record) - offsetof(element_t, record));
    element->next = freeList;
    freeList = element;
    active--;
}

template <class T, int blockSize>
void zkBlockAlloc<T, blockSize>::Shutdown() {
    while (blocks != nullptr) {
        block_t* next = blocks->next;
        delete blocks;
        blocks = next;
    }
    freeList = nullptr;
    total = 0;
    active = 0;
}

// ---------------------------------------------------------------------------
// The free tree: a B-tree whose leaves are the free blocks, ordered by size.
// ---------------------------------------------------------------------------

template <class objType>
struct zkFreeTreeNode {
    int key;                    // leaf: the block size; inner node: the largest key below it
    objType* object;            // leaf: the free block; inner node: null
    zkFreeTreeNode* parent;
    zkFreeTreeNode* next;       // next sibling
    zkFreeTreeNode* prev;       // previous sibling
    int numChildren;
    zkFreeTreeNode* firstChild;
    zkFreeTreeNode* lastChild;
};

// All leaves lie at the same depth; an inner node other than the root has 2
// to maxChildren children; an empty tree is a root without children. Leaves
// are in key order from left to right, and a new leaf goes before the leaves
// of equal key, so a lookup finds the most recently added of equal keys.
template <class objType, int maxChildren = 4>
class zkFreeTree {
public:
    using node_t = zkFreeTreeNode<objType>;

    static constexpr int NODES_PER_BLOCK = 128;

    // Creates the root. Needed before the first Add.
    void Init();
    // Gives every node back; Init is needed again before further use.
    void Shutdown();

    // Returns the new leaf, which the caller keeps to remove it later.
    node_t* Add(objType* object, int key);
    void Remove(node_t* leaf);
    // The object of the first leaf in key order whose key is >= key, or null.
    objType* FindSmallestLargerEqual(int key) const;

    const node_t* GetRoot() const { return root; }

private:
    node_t* root = nullptr;
    zkBlockAlloc<node_t, NODES_PER_BLOCK> nodeAllocator;

    node_t* AllocNode();
    static bool IsLeaf(const node_t* node) { return node->object != nullptr; }
    static void InsertChildBefore(node_t* parent, node_t* child, node_t* before);
    static void UnlinkChild(node_t* child);
    // Moves the first half of a node's children into a new node placed
    // directly before it under the same parent.
    void SplitNode(node_t* node);
    // Moves every child of node into its sibling and frees node; returns the sibling.
    node_t* MergeIntoSibling(node_t* node);
};

template <class objType, int maxChildren>
typename zkFreeTree<objType, maxChildren>::node_t* zkFreeTree<objType, maxChildren>::AllocNode() {
    node_t* node = nodeAllocator.Alloc();
    *node = node_t{};
    return node;
}

template <class objType, int maxChildren>
void zkFreeTree<objType, maxChildren>::Init() {
    if (root == nullptr) {
        root = AllocNode();
    }
}

template <class objType, int maxChildren>
void zkFreeTree<objType, maxChildren>::Shutdown() {
    nodeAllocator.Shutdown();
    root = nullptr;
}

template <class objType, int maxChildren>
void zkFreeTree<objType, maxChildren>::InsertChildBefore(node_t* parent, node_t* child, node_t* before) {
    child->parent = parent;
    child->next = before;
    if (before == nullptr) {
        child->prev = parent->lastChild;
        parent->lastChild = child;
    } else {
        child->prev = before->prev;
        before->prev = child;
    }
    if (child->prev == nullptr) {
        parent->firstChild = child;
    } else {
        child->prev->next = child;
    }
    parent->numChildren++;
}

template <class objType, int maxChildren>
void zkFreeTree<objType, maxChildren>::UnlinkChild(node_t* child) {
    node_t* parent = child->parent;
    if (child->prev == nullptr) {
        parent->firstChild = child->next;
    } else {
        child->prev->next = child->next;
    }
    if (child->next == nullptr) {
        parent->lastChild = child->prev;
    } else {
        child->next->prev = child->prev;
    }
    parent->numChildren--;
    child->parent = nullptr;
    child->prev = nullptr;
    child->next = nullptr;
}

template <class objType, int maxChildren>
void zkFreeTree<objType, maxChildren>::SplitNode(node_t* node) {
    node_t* half = AllocNode();
    const int moveCount = node->numChildren / 2;
    for (int i = 0; i < moveCount; i++) {
        node_t* child = node->firstChild;
        UnlinkChild(child);
        InsertChildBefore(half, child, nullptr);
    }
    half->key = half->lastChild->key;
    InsertChildBefore(node->parent, half, node);
}

template <class objType, int maxChildren>
typename zkFreeTree<objType, maxChildren>::node_t* zkFreeTree<objType, maxChildren>::MergeIntoSibling(
    node_t* node) {
    node_t* sibling = node->next != nullptr ? node->next : node->prev;
    const bool toFront = sibling == node->next;
    while (node->numChildren > 0) {
        node_t* child = toFront ? node->lastChild : node->firstChild;
        UnlinkChild(child);
        InsertChildBefore(sibling, child, toFront ? sibling->firstChild : nullptr);
    }
    UnlinkChild(node);
    nodeAllocator.Free(node);
    return sibling;
}

template <class objType, int maxChildren>
typename zkFreeTree<objType, maxChildren>::node_t* zkFreeTree<objType, maxChildren>::Add(objType* object,
                                                                                          int key) {
    if (root->numChildren >= maxChildren) {
        node_t* newRoot = AllocNode();
        newRoot->key = root->key;
        InsertChildBefore(newRoot, root, nullptr);
        SplitNode(root);
        root = newRoot;
    }

    node_t* leaf = AllocNode();
    leaf->key = key;
    leaf->object = object;

    node_t* node = root;
    while (node->firstChild != nullptr && !IsLeaf(node->firstChild)) {
        if (node->key < key) {
            node->key = key;
        }
        node_t* child = node->firstChild;
        while (child->next != nullptr && child->key < key) {
            child = child->next;
        }
        // Splitting on the way down keeps room for the new leaf at every level.
        if (child->numChildren >= maxChildren) {
            SplitNode(child);
            if (key <= child->prev->key) {
                child = child->prev;
            }
        }
        node = child;
    }

    if (node->numChildren == 0 || node->key < key) {
        node->key = key;
    }
    node_t* before = node->firstChild;
    while (before != nullptr && before->key < key) {
        before = before->next;
    }
    InsertChildBefore(node, leaf, before);
    return leaf;
}

template <class objType, int maxChildren>
void zkFreeTree<objType, maxChildren>::Remove(node_t* leaf) {
    node_t* node = leaf->parent;
    UnlinkChild(leaf);
    nodeAllocator.Free(leaf);

    while (node != nullptr) {
        if (node != root && node->numChildren < 2 && (node->next != nullptr || node->prev != nullptr)) {
            node = MergeIntoSibling(node);
            if (node->numChildren > maxChildren) {
                SplitNode(node);
            }
        }
        node->key = node->lastChild != nullptr ? node->lastChild->key : 0;
        node = node->parent;
    }

    while (root->numChildren == 1 && !IsLeaf(root->firstChild)) {
        node_t* child = root->firstChild;
        UnlinkChild(child);
        nodeAllocator.Free(root);
        root = child;
    }
}

template <class objType, int maxChildren>
objType* zkFreeTree<objType, maxChildren>::FindSmallestLargerEqual(int key) const {
    if (root->firstChild == nullptr) {
        return nullptr;
    }
    const node_t* node = root;
    while (node->firstChild != nullptr) {
        const node_t* child = node->firstChild;
        while (child->next != nullptr && child->key < key) {
            child = child->next;
        }
        node = child;
    }
    return node->key >= key ? node->object : nullptr;
}

// ---------------------------------------------------------------------------
// zkDynamicBlockAlloc
// ---------------------------------------------------------------------------

// The header placed directly before the memory it describes.
struct zkDynamicBlock {
    int magic[3];                          // 12: the allocators' identifier words (+4 padding)
    const void* allocator;                 // 8: the owning allocator
    int size;                              // 4: usable bytes; negative on the first block of a base block (+4 padding)
    zkDynamicBlock* prev;                  // 8: neighbours in the block list
    zkDynamicBlock* next;                  // 8
    zkFreeTreeNode<zkDynamicBlock>* node;  // 8: the leaf while free, null while in use

    int GetSize() const { return size < 0 ? -size : size; }
    bool IsBaseBlock() const { return size < 0; }
    bool IsFree() const { return node != nullptr; }
    // Keeps the base-block mark.
    void SetSize(int usable) { size = IsBaseBlock() ? -usable : usable; }
    unsigned char* GetMemory() { return reinterpret_cast<unsigned char*>(this + 1); }
};
static_assert(offsetof(zkDynamicBlock, allocator) == 16);
static_assert(offsetof(zkDynamicBlock, size) == 24);
static_assert(offsetof(zkDynamicBlock, node) == 48);
static_assert(sizeof(zkDynamicBlock) == 56);

// Identifier words copied into every header; the same in every allocator.
constexpr int DYNAMIC_BLOCK_MAGIC[3] = {0x4B5A4D31, 0x0B10C4A1, 0x7E57F00D};

// T elements; base blocks of baseBlockSize bytes; a piece is split off only
// when at least minBlockSize bytes would remain.
template <class T, int baseBlockSize, int minBlockSize>
class zkDynamicBlockAlloc {
public:
    static constexpr int HEADER_SIZE = static_cast<int>(sizeof(zkDynamicBlock));

    zkDynamicBlockAlloc() = default;
    ~zkDynamicBlockAlloc() { Shutdown(); }
    zkDynamicBlockAlloc(const zkDynamicBlockAlloc&) = delete;
    zkDynamicBlockAlloc& operator=(const zkDynamicBlockAlloc&) = delete;

    // Creates the free tree's root; needed before the first allocation and
    // again after Shutdown.
    void Init() { freeTree.Init(); }
    // Pins base blocks in physical memory; set before the first allocation.
    void SetLockMemory(bool lock) { lockMemory = lock; }
    // While false, requests that no free block satisfies fail with null.
    void SetAllowAllocs(bool allow) { allowAllocs = allow; }

    // Null for count <= 0.
    T* Alloc(int count);
    // Null memory allocates; count <= 0 frees and gives null. The contents
    // survive up to the smaller size; the memory may move.
    T* Resize(T* memory, int count);
    // Null does nothing. Throws zkException for memory that is already free,
    // did not come from an allocator, or came from another one.
    void Free(T* memory);
    // Gives every entirely free base block back to the heap.
    void FreeEmptyBaseBlocks();
    // Frees everything and returns to the initial state.
    void Shutdown();

    int GetBaseBlockMemory() const { return baseBlockMemory; }
    int GetFreeBlockMemory() const { return freeBlockMemory; }
    int GetNumFreeBlocks() const { return numFreeBlocks; }
    int GetNumEmptyBaseBlocks() const;
    int GetNumBaseBlocks() const { return numBaseBlocks; }
    int GetNumUsedBlocks() const { return numUsedBlocks; }
    int GetUsedBlockMemory() const { return usedBlockMemory; }

private:
    zkDynamicBlock* firstBlock = nullptr;
    zkDynamicBlock* lastBlock = nullptr;
    zkFreeTree<zkDynamicBlock> freeTree;
    bool allowAllocs = true;
    bool lockMemory = false;

    int numBaseBlocks = 0;
    int baseBlockMemory = 0;  // bytes, headers included
    int numUsedBlocks = 0;
    int usedBlockMemory = 0;
    int numFreeBlocks = 0;
    int freeBlockMemory = 0;
    int numAllocs = 0;
    int numResizes = 0;
    int numFrees = 0;

    static int AlignedSize(int count);
    static zkDynamicBlock* HeaderOf(T* memory) {
        return reinterpret_cast<zkDynamicBlock*>(reinterpret_cast<unsigned char*>(memory) - HEADER_SIZE);
    }
    void CheckBlock(const zkDynamicBlock* block) const;

    zkDynamicBlock* AllocInternal(int count);
    zkDynamicBlock* ResizeInternal(zkDynamicBlock* block, int count);
    // Returns the free block that now holds the memory (block, or its predecessor).
    zkDynamicBlock* FreeInternal(zkDynamicBlock* block);

    void LinkAfter(zkDynamicBlock* block, zkDynamicBlock* after);
    void Unlink(zkDynamicBlock* block);
    // block takes over its successor, which must not be a base block.
    void Absorb(zkDynamicBlock* block, zkDynamicBlock* next);
    void InsertIntoFreeTree(zkDynamicBlock* block);
    void RemoveFromFreeTree(zkDynamicBlock* block);
    bool IsWholeBaseBlock(const zkDynamicBlock* block) const {
        return block->IsBaseBlock() && block->IsFree() && (block->next == nullptr || block->next->IsBaseBlock());
    }
};

template <class T, int baseBlockSize, int minBlockSize>
int zkDynamicBlockAlloc<T, baseBlockSize, minBlockSize>::AlignedSize(int count) {
    const long long bytes = (static_cast<long long>(count) * static_cast<long long>(sizeof(T)) + 15) & ~15LL;
    // A request no int can describe is one the heap cannot supply.
    if (bytes > INT_MAX - HEADER_SIZE) {
        zkLib::FatalError("Out of memory");
    }
    return static_cast<int>(bytes);
}

template <class T, int baseBlockSize, int minBlockSize>
void zkDynamicBlockAlloc<T, baseBlockSize, minBlockSize>::CheckBlock(const zkDynamicBlock* block) const {
    if (block->node != nullptr) {
        throw zkException("memory has been freed");
    }
    if (std::memcmp(block->magic, DYNAMIC_BLOCK_MAGIC, sizeof(DYNAMIC_BLOCK_MAGIC)) != 0) {
        throw zkException("memory has invalid identifier");
    }
    if (block->allocator != this) {
        throw zkException("memory was allocated with different allocator");
    }
}

template <class T, int baseBlockSize, int minBlockSize>
T* zkDynamicBlockAlloc<T, baseBlockSize, minBlockSize>::Alloc(int count) {
    numAllocs++;
    if (count <= 0) {
        return nullptr;
    }
    zkDynamicBlock* block = AllocInternal(count);
    if (block == nullptr) {
        return nullptr;
    }
    block = ResizeInternal(block, count);
    numUsedBlocks++;
    usedBlockMemory += block->GetSize();
    return reinterpret_cast<T*>(block->GetMemory());
}

template <class T, int baseBlockSize, int minBlockSize>
T* zkDynamicBlockAlloc<T, baseBlockSize, minBlockSize>::Resize(T* memory, int count) {
    if (memory == nullptr) {
        numResizes++;
        return Alloc(count);
    }
    zkDynamicBlock* block = HeaderOf(memory);
    CheckBlock(block);
    numResizes++;
    if (count <= 0) {
        Free(memory);
        return nullptr;
    }
    const int oldSize = block->GetSize();
    zkDynamicBlock* resized = ResizeInternal(block, count);
    if (resized == nullptr) {
        return nullptr;  // the old block stays in use, unchanged
    }
    usedBlockMemory += resized->GetSize() - oldSize;
    return reinterpret_cast<T*>(resized->GetMemory());
}

template <class T, int baseBlockSize, int minBlockSize>
void zkDynamicBlockAlloc<T, baseBlockSize, minBlockSize>::Free(T* memory) {
    if (memory == nullptr) {
        return;
    }
    zkDynamicBlock* block = HeaderOf(memory);
    // Checked before any counter moves, so a refused free changes nothing.
    CheckBlock(block);
    numFrees++;
    numUsedBlocks--;
    usedBlockMemory -= block->GetSize();
    FreeInternal(block);
}

template <class T, int baseBlockSize, int minBlockSize>
zkDynamicBlock* zkDynamicBlockAlloc<T, baseBlockSize, minBlockSize>::AllocInternal(int count) {
    const int bytes = AlignedSize(count);

    zkDynamicBlock* block = freeTree.FindSmallestLargerEqual(bytes);
    if (block != nullptr) {
        RemoveFromFreeTree(block);
        return block;
    }
    if (!allowAllocs) {
        return nullptr;
    }

    const int allocSize = bytes + HEADER_SIZE > baseBlockSize ? bytes + HEADER_SIZE : baseBlockSize;
    block = static_cast<zkDynamicBlock*>(Mem_Alloc16(allocSize));
    if (lockMemory) {
        zkLib::sys->LockMemory(block, baseBlockSize);
    }
    std::memcpy(block->magic, DYNAMIC_BLOCK_MAGIC, sizeof(DYNAMIC_BLOCK_MAGIC));
    block->allocator = this;
    block->size = -(allocSize - HEADER_SIZE);
    block->node = nullptr;
    LinkAfter(block, lastBlock);
    numBaseBlocks++;
    baseBlockMemory += allocSize;
    return block;
}

template <class T, int baseBlockSize, int minBlockSize>
zkDynamicBlock* zkDynamicBlockAlloc<T, baseBlockSize, minBlockSize>::ResizeInternal(zkDynamicBlock* block,
                                                                                    int count) {
    CheckBlock(block);
    const int bytes = AlignedSize(count);

    if (bytes > block->GetSize()) {
        zkDynamicBlock* next = block->next;
        if (next != nullptr && !next->IsBaseBlock() && next->IsFree() &&
            block->GetSize() + HEADER_SIZE + next->GetSize() >= bytes) {
            // Grow in place into the free space that follows.
            RemoveFromFreeTree(next);
            Absorb(block, next);
        } else {
            zkDynamicBlock* moved = AllocInternal(count);
            if (moved == nullptr) {
                return nullptr;
            }
            std::memcpy(moved->GetMemory(), block->GetMemory(), static_cast<size_t>(block->GetSize()));
            FreeInternal(block);
            block = moved;
        }
    }

    if (block->GetSize() - bytes - HEADER_SIZE >= minBlockSize) {
        zkDynamicBlock* rest = reinterpret_cast<zkDynamicBlock*>(block->GetMemory() + bytes);
        std::memcpy(rest->magic, DYNAMIC_BLOCK_MAGIC, sizeof(DYNAMIC_BLOCK_MAGIC));
        rest->allocator = this;
        rest->size = block->GetSize() - bytes - HEADER_SIZE;
        rest->node = nullptr;
        LinkAfter(rest, block);
        block->SetSize(bytes);
        FreeInternal(rest);
    }
    return block;
}

template <class T, int baseBlockSize, int minBlockSize>
zkDynamicBlock* zkDynamicBlockAlloc<T, baseBlockSize, minBlockSize>::FreeInternal(zkDynamicBlock* block) {
    CheckBlock(block);

    // Pieces of different base blocks never merge: a base block's first piece
    // is never absorbed by its predecessor.
    zkDynamicBlock* next = block->next;
    if (next != nullptr && !next->IsBaseBlock() && next->IsFree()) {
        RemoveFromFreeTree(next);
        Absorb(block, next);
    }

    zkDynamicBlock* prev = block->prev;
    if (!block->IsBaseBlock() && prev != nullptr && prev->IsFree()) {
        RemoveFromFreeTree(prev);
        Absorb(prev, block);
        block = prev;
    }
    InsertIntoFreeTree(block);
    return block;
}

template <class T, int baseBlockSize, int minBlockSize>
void zkDynamicBlockAlloc<T, baseBlockSize, minBlockSize>::LinkAfter(zkDynamicBlock* block, zkDynamicBlock* after) {
    block->prev = after;
    block->next = after != nullptr ? after->next : nullptr;
    if (after != nullptr) {
        after->next = block;
    } else {
        firstBlock = block;
    }
    if (block->next != nullptr) {
        block->next->prev = block;
    } else {
        lastBlock = block;
    }
}

template <class T, int baseBlockSize, int minBlockSize>
void zkDynamicBlockAlloc<T, baseBlockSize, minBlockSize>::Unlink(zkDynamicBlock* block) {
    if (block->prev != nullptr) {
        block->prev->next = block->next;
    } else {
        firstBlock = block->next;
    }
    if (block->next != nullptr) {
        block->next->prev = block->prev;
    } else {
        lastBlock = block->prev;
    }
}

template <class T, int baseBlockSize, int minBlockSize>
void zkDynamicBlockAlloc<T, baseBlockSize, minBlockSize>::Absorb(zkDynamicBlock* block, zkDynamicBlock* next) {
    block->SetSize(block->GetSize() + HEADER_SIZE + next->GetSize());
    Unlink(next);
}

template <class T, int baseBlockSize, int minBlockSize>
void zkDynamicBlockAlloc<T, baseBlockSize, minBlockSize>::InsertIntoFreeTree(zkDynamicBlock* block) {
    block->node = freeTree.Add(block, block->GetSize());
    numFreeBlocks++;
    freeBlockMemory += block->GetSize();
}

template <class T, int baseBlockSize, int minBlockSize>
void zkDynamicBlockAlloc<T, baseBlockSize, minBlockSize>::RemoveFromFreeTree(zkDynamicBlock* block) {
    freeTree.Remove(block->node);
    block->node = nullptr;
    numFreeBlocks--;
    freeBlockMemory -= block->GetSize();
}

template <class T, int baseBlockSize, int minBlockSize>
int zkDynamicBlockAlloc<T, baseBlockSize, minBlockSize>::GetNumEmptyBaseBlocks() const {
    int count = 0;
    for (const zkDynamicBlock* block = firstBlock; block != nullptr; block = block->next) {
        if (IsWholeBaseBlock(block)) {
            count++;
        }
    }
    return count;
}

template <class T, int baseBlockSize, int minBlockSize>
void zkDynamicBlockAlloc<T, baseBlockSize, minBlockSize>::FreeEmptyBaseBlocks() {
    zkDynamicBlock* next;
    for (zkDynamicBlock* block = firstBlock; block != nullptr; block = next) {
        next = block->next;
        if (!IsWholeBaseBlock(block)) {
            continue;
        }
        RemoveFromFreeTree(block);
        Unlink(block);
        const int allocSize = block->GetSize() + HEADER_SIZE;
        if (lockMemory) {
            zkLib::sys->UnlockMemory(block, allocSize);
        }
        numBaseBlocks--;
        baseBlockMemory -= allocSize;
        Mem_Free16(block);
    }
}

template <class T, int baseBlockSize, int minBlockSize>
void zkDynamicBlockAlloc<T, baseBlockSize, minBlockSize>::Shutdown() {
    // Freeing the pieces still in use merges each base block back into one
    // free piece, whose size is what was pinned.
    for (zkDynamicBlock* block = firstBlock; block != nullptr; block = block->next) {
        if (!block->IsFree()) {
            block = FreeInternal(block);
        }
    }
    zkDynamicBlock* next;
    for (zkDynamicBlock* block = firstBlock; block != nullptr; block = next) {
        next = block->next;
        if (!block->IsBaseBlock()) {
            continue;  // lies inside its base block's memory
        }
        if (lockMemory) {
            zkLib::sys->UnlockMemory(block, block->GetSize() + HEADER_SIZE);
        }
        Mem_Free16(block);
    }
    freeTree.Shutdown();

    firstBlock = nullptr;
    lastBlock = nullptr;
    allowAllocs = true;
    lockMemory = false;
    numBaseBlocks = 0;
    baseBlockMemory = 0;
    numUsedBlocks = 0;
    usedBlockMemory = 0;
    numFreeBlocks = 0;
    freeBlockMemory = 0;
    numAllocs = 0;
    numResizes = 0;
    numFrees = 0;
}

#endif
