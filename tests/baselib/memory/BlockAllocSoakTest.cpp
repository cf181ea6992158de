// Seeded random workloads checked against simple shadow models: the free
// tree against a plain list of (key, insertion order), the variable-size
// allocator against a map of live allocations and their contents.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <map>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "baselib/memory/BlockAlloc.h"

namespace {

// --- free tree ---

struct Item {
    int id;
};
using Tree = zkFreeTree<Item>;
using Node = Tree::node_t;

// One inserted item as the model sees it. The leaf is the handle that Add returned and that Remove
// needs later; order is the step number, which survives erasures from the list and so still tells
// which equal key is newest.
struct TreeEntry {
    int key;
    Item* item;
    Node* leaf;
    int order;  // insertion order
};

// What the tree must answer: the smallest key >= key, and among equal keys
// the most recently inserted.
Item* ModelFind(const std::vector<TreeEntry>& entries, int key) {
    const TreeEntry* best = nullptr;
    for (const TreeEntry& entry : entries) {
        if (entry.key < key) {
            continue;
        }
        // With key 5 inserted at steps 1 and 3 and key 7 at step 2, a search for 4 ends on the
        // entry from step 3: the smaller key wins first, then the later step.
        if (best == nullptr || entry.key < best->key || (entry.key == best->key && entry.order > best->order)) {
            best = &entry;
        }
    }
    return best == nullptr ? nullptr : best->item;
}

// Running state that CheckNode carries through one walk of the whole tree. A leafDepth of -1 means
// that no leaf has been seen yet, and lastKey starts at the lowest int so that the first leaf
// passes the order check.
struct TreeShape {
    int leafDepth = -1;
    int leaves = 0;
    int lastKey = INT32_MIN;
};

// Walks the tree depth first from first child to last, so leaves are met from left to right and
// one lastKey is enough to check the order across different parents. A node with an object is a
// leaf; the others are inner nodes.
void CheckNode(const Node* node, const Node* root, int depth, TreeShape& shape) {
    if (node->object != nullptr) {
        EXPECT_EQ(node->numChildren, 0);
        if (shape.leafDepth < 0) {
            shape.leafDepth = depth;
        }
        EXPECT_EQ(depth, shape.leafDepth) << "all leaves lie at the same depth";
        EXPECT_GE(node->key, shape.lastKey) << "leaves are in key order";
        shape.lastKey = node->key;
        shape.leaves++;
        return;
    }
    EXPECT_LE(node->numChildren, 4);
    // The root is exempt from the lower limit because an empty tree leaves it with no children and
    // a single item leaves it with one.
    if (node != root) {
        EXPECT_GE(node->numChildren, 2);
    }
    int count = 0;
    const Node* previous = nullptr;
    for (const Node* child = node->firstChild; child != nullptr; child = child->next) {
        EXPECT_EQ(child->parent, node);
        EXPECT_EQ(child->prev, previous);
        previous = child;
        count++;
        CheckNode(child, root, depth + 1, shape);
    }
    EXPECT_EQ(count, node->numChildren);
    EXPECT_EQ(node->lastChild, previous);
    if (previous != nullptr) {
        EXPECT_EQ(node->key, previous->key) << "an inner key is the largest key below it";
    }
}

// Checks the root's own rules, then the nodes below it, then the leaf count. A failed ASSERT here
// ends just this helper, so the caller has to look for failures itself.
void CheckTree(const Tree& tree, size_t expectedLeaves) {
    const Node* root = tree.GetRoot();
    ASSERT_EQ(root->parent, nullptr);
    if (root->numChildren == 1) {
        EXPECT_NE(root->firstChild->object, nullptr) << "a root with one inner child is collapsed";
    }
    TreeShape shape;
    CheckNode(root, root, 0, shape);
    EXPECT_EQ(static_cast<size_t>(shape.leaves), expectedLeaves);
}

TEST(FreeTreeSoak, MatchesModelAndKeepsItsShape) {
    constexpr int STEPS = 20000;
    std::mt19937 random(1106);
    // Sized once for all steps, so the item pointers held by the tree and the model are never
    // moved by a reallocation.
    std::vector<Item> items(STEPS);
    std::vector<TreeEntry> entries;
    Tree tree;
    tree.Init();

    for (int step = 0; step < STEPS; step++) {
        const unsigned op = random() % 10;
        // About half the steps insert, three in ten remove and two in ten search, so the tree
        // grows over the run. An empty list forces an insertion, because the removal below takes a
        // remainder by the list's size.
        if (op < 5 || entries.empty()) {
            const int key = static_cast<int>(random() % 64);  // a small range gives many equal keys
            Item* item = &items[step];
            item->id = step;
            entries.push_back({key, item, tree.Add(item, key), step});
        } else if (op < 8) {
            const size_t index = random() % entries.size();
            tree.Remove(entries[index].leaf);
            entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(index));
        } else {
            // Inserted keys end at 63, so a search for 64 to 69 must find nothing in the tree as
            // well as in the model.
            const int key = static_cast<int>(random() % 70);
            ASSERT_EQ(tree.FindSmallestLargerEqual(key), ModelFind(entries, key)) << "step " << step;
        }
        if (step % 97 == 0) {
            CheckTree(tree, entries.size());
            ASSERT_FALSE(testing::Test::HasFailure()) << "step " << step;
        }
    }
    while (!entries.empty()) {
        tree.Remove(entries.back().leaf);
        entries.pop_back();
    }
    // The root outlives the last item, so an empty tree must still pass the shape check with zero
    // leaves.
    CheckTree(tree, 0);
    EXPECT_EQ(tree.FindSmallestLargerEqual(0), nullptr);
    tree.Shutdown();
}

// --- variable-size allocator ---

struct LiveBlock {
    int count;
    uint8_t tag;
};

// The bytes a block is filled with: tag + 7 x offset, which repeats every 256 bytes. Whole runs of it are
// copied and compared, so the soak checks every byte of every block without a loop per byte in the
// unoptimised, instrumented test code.
constexpr size_t PATTERN_PERIOD = 256;

// Returns the 256-byte row for a tag from a table built on the first call. Tag 3 at offset 40
// gives 3 + 280 = 283, stored as 27. Since 7 is odd, the 256 bytes of a row all differ, so
// contents shifted by fewer than 256 bytes are noticed.
const uint8_t* PatternOf(uint8_t tag) {
    static const std::vector<uint8_t> patterns = [] {
        std::vector<uint8_t> all(PATTERN_PERIOD * PATTERN_PERIOD);
        for (size_t t = 0; t < PATTERN_PERIOD; t++) {
            for (size_t i = 0; i < PATTERN_PERIOD; i++) {
                all[t * PATTERN_PERIOD + i] = static_cast<uint8_t>(t + i * 7);
            }
        }
        return all;
    }();
    return &patterns[tag * PATTERN_PERIOD];
}

// Writes the tag's pattern over count elements in runs of up to 256 bytes. A block of 600 bytes
// takes runs of 256, 256 and 88, so nothing is written past the request.
template <class T>
void Fill(T* memory, int count, uint8_t tag) {
    uint8_t* bytes = reinterpret_cast<uint8_t*>(memory);
    const size_t size = static_cast<size_t>(count) * sizeof(T);
    for (size_t at = 0; at < size; at += PATTERN_PERIOD) {
        std::memcpy(bytes + at, PatternOf(tag), std::min(PATTERN_PERIOD, size - at));
    }
}

// Tells whether the first count elements still carry the tag's pattern. After a resize it is
// called with the smaller of the old and new counts, since just that part has to survive.
template <class T>
bool Holds(const T* memory, int count, uint8_t tag) {
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(memory);
    const size_t size = static_cast<size_t>(count) * sizeof(T);
    for (size_t at = 0; at < size; at += PATTERN_PERIOD) {
        if (std::memcmp(bytes + at, PatternOf(tag), std::min(PATTERN_PERIOD, size - at)) != 0) {
            return false;
        }
    }
    return true;
}

// Rounds up to the next multiple of 16, so 40 becomes 48 and 48 stays 48. This mirrors the
// allocator's own rounding, which the totals below depend on.
long long Aligned(long long bytes) {
    return (bytes + 15) & ~15LL;
}

// Runs random allocations, resizes and frees on one allocator and compares its counters with the
// model after each step. The fixed seed makes a failing step repeatable.
template <class T, int baseBlockSize, int minBlockSize>
void SoakDynamicAllocator(uint32_t seed, int steps, int maxCount) {
    using Allocator = zkDynamicBlockAlloc<T, baseBlockSize, minBlockSize>;
    constexpr long long H = Allocator::HEADER_SIZE;

    Allocator allocator;
    allocator.Init();
    std::mt19937 random(seed);
    // Ordered by address, which lets the overlap check below compare each block with just the one
    // before it.
    std::map<T*, LiveBlock> live;
    long long alignedTotal = 0;
    uint8_t nextTag = 1;

    // Picks a random live block. It must not run with an empty map, which the first branch of the
    // loop guarantees by allocating in that case.
    auto pick = [&]() {
        auto it = live.begin();
        std::advance(it, static_cast<std::ptrdiff_t>(random() % live.size()));
        return it;
    };
    auto alignedSize = [](int count) { return Aligned(static_cast<long long>(count) * sizeof(T)); };

    for (int step = 0; step < steps; step++) {
        const unsigned op = random() % 100;
        if (op < 45 || live.empty()) {
            const int count = 1 + static_cast<int>(random() % static_cast<unsigned>(maxCount));
            T* memory = allocator.Alloc(count);
            ASSERT_NE(memory, nullptr);
            ASSERT_EQ(live.count(memory), 0u) << "handed out twice";
            Fill(memory, count, nextTag);
            live[memory] = {count, nextTag++};
            alignedTotal += alignedSize(count);
        } else if (op < 75) {
            auto it = pick();
            // Copied by value, because the map entry is erased before its count and tag are last
            // used.
            const LiveBlock old = it->second;
            const int count = 1 + static_cast<int>(random() % static_cast<unsigned>(maxCount));
            T* memory = allocator.Resize(it->first, count);
            ASSERT_NE(memory, nullptr);
            // The old entry goes first: a resize that kept the address would otherwise be reported
            // as a duplicate.
            live.erase(it);
            ASSERT_EQ(live.count(memory), 0u);
            ASSERT_TRUE(Holds(memory, count < old.count ? count : old.count, old.tag))
                << "contents lost by a resize at step " << step;
            Fill(memory, count, nextTag);
            live[memory] = {count, nextTag++};
            alignedTotal += alignedSize(count) - alignedSize(old.count);
        } else {
            auto it = pick();
            ASSERT_TRUE(Holds(it->first, it->second.count, it->second.tag)) << "step " << step;
            alignedTotal -= alignedSize(it->second.count);
            allocator.Free(it->first);
            live.erase(it);
        }

        // Every byte of every base block is a header, a used block or a free block.
        const long long numLive = static_cast<long long>(live.size());
        const long long used = allocator.GetUsedBlockMemory();
        ASSERT_EQ(allocator.GetNumUsedBlocks(), numLive);
        ASSERT_EQ(allocator.GetBaseBlockMemory(),
                  used + allocator.GetFreeBlockMemory() + H * (numLive + allocator.GetNumFreeBlocks()))
            << "step " << step;
        // A used block is at least its request and keeps less than a splittable rest.
        ASSERT_GE(used, alignedTotal);
        ASSERT_LE(used - alignedTotal, numLive * (minBlockSize + H - 1));

        // Reading back all live blocks is slow, so it is done on every 101st step. The gap of H
        // between neighbours is the room for the later block's header.
        if (step % 101 == 0) {
            const uint8_t* end = nullptr;
            for (const auto& [memory, block] : live) {
                const uint8_t* start = reinterpret_cast<const uint8_t*>(memory);
                ASSERT_TRUE(end == nullptr || start >= end + H) << "blocks overlap at step " << step;
                ASSERT_TRUE(Holds(memory, block.count, block.tag)) << "step " << step;
                end = start + alignedSize(block.count);
            }
        }
    }

    // The map itself is not changed while its blocks are freed, so the iteration stays valid.
    for (const auto& [memory, block] : live) {
        ASSERT_TRUE(Holds(memory, block.count, block.tag));
        allocator.Free(memory);
    }
    EXPECT_EQ(allocator.GetNumEmptyBaseBlocks(), allocator.GetNumBaseBlocks());
    EXPECT_EQ(allocator.GetNumFreeBlocks(), allocator.GetNumBaseBlocks()) << "each base block merged back into one";
    allocator.FreeEmptyBaseBlocks();
    EXPECT_EQ(allocator.GetBaseBlockMemory(), 0);
    EXPECT_EQ(allocator.GetFreeBlockMemory(), 0);
}

TEST(DynamicBlockAllocSoak, RendererLikeParameters) {
    SoakDynamicAllocator<int, 65536, 1024>(20240611u, 20000, 3000);
}

TEST(DynamicBlockAllocSoak, SmallBaseBlocksAndFineSplits) {
    // Requests often exceed the base block size, and nearly every rest is split off.
    SoakDynamicAllocator<int, 4096, 16>(7u, 20000, 1500);
}

// One element needs 32 bytes after rounding and four fill 80 exactly, so both padded and exact
// sizes occur.
struct TwentyBytes {
    uint8_t bytes[20];
};

TEST(DynamicBlockAllocSoak, ElementSizeThatIsNotAMultipleOfSixteen) {
    SoakDynamicAllocator<TwentyBytes, 65536, 1024>(99u, 10000, 500);
}

}  // namespace
