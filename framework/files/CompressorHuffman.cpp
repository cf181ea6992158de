// Adaptive Huffman coding. All nodes sit in one list ordered by weight,
// starting with the NYT leaf; nodes of equal weight form a block whose
// leader (its last node in list order) is kept in a leader slot that the
// block's nodes share. Before a node's weight grows it trades places with
// its block's leader, which keeps the list ordered and the tree a Huffman
// tree for the counts so far.

#include <cstring>

#include "framework/files/Compressor.h"

namespace {

// Whole bytes are sent to the inner file once more than this many are held.
constexpr int64_t FLUSH_BYTES = 32768;
// The extra 7 makes the test mean whole bytes: a position above 262151 is at least 32769 * 8, so
// 32769 complete bytes are held.
constexpr int64_t FLUSH_AFTER_BIT = FLUSH_BYTES * 8 + 7;
// Masking replaces a modulo, which works only while the buffer size is a power of two.
constexpr int64_t RING_MASK = zkCompressor_Huffman::BIT_BUFFER_SIZE - 1;
// Deepest possible path: one edge per internal node.
constexpr int MAX_PATH_BITS = zkCompressor_Huffman::MAX_NODES;

}  // namespace

void zkCompressor_Huffman::Init(zkFile* inner, bool compressing, int words) {
    zkCompressor_None::Init(inner, compressing, words);
    std::memset(nodes, 0, sizeof(nodes));
    std::memset(slots, 0, sizeof(slots));
    std::memset(leaves, 0, sizeof(leaves));
    bitPos = 0;
    bytesLoaded = 0;
    blocksLoaded = 0;
    nodesUsed = 0;
    slotsUsed = 0;
    compressedBytes = 0;
    uncompressedBytes = 0;
    freeSlots = nullptr;
    // The tree starts as the NYT leaf alone, being root, list head and list tail at once. Its
    // weight stays 0, so it never shares a block with a counted node and stays first in the list.
    Node* nyt = NewNode(NYT, 0);
    tree = nyt;
    listHead = nyt;
    listTail = nyt;
    leaves[NYT] = nyt;
    nyt->head = NewSlot();
    *nyt->head = nyt;
}

// --- nodes, slots and the two structures ---

zkCompressor_Huffman::Node* zkCompressor_Huffman::NewNode(int symbol, int weight) {
    // Nodes are never given back. Each new byte value takes two, a leaf and an internal node, so a
    // stream uses at most 1 + 2 * 256 = 513.
    Node* node = &nodes[nodesUsed++];
    *node = Node{};
    node->symbol = symbol;
    node->weight = weight;
    return node;
}

// Slots come from the free list first. A free slot stores the pointer to the next free one in
// itself, so its content means nothing until the caller sets a leader.
zkCompressor_Huffman::Node** zkCompressor_Huffman::NewSlot() {
    if (freeSlots == nullptr) {
        return &slots[slotsUsed++];
    }
    Node** slot = freeSlots;
    freeSlots = reinterpret_cast<Node**>(*slot);
    return slot;
}

void zkCompressor_Huffman::FreeSlot(Node** slot) {
    *slot = reinterpret_cast<Node*>(freeSlots);
    freeSlots = slot;
}

// Exchanges two subtrees by changing only the links above them. Neither node may be an ancestor of
// the other, or the tree would gain a cycle; Increment skips the call when the leader is the
// node's parent.
void zkCompressor_Huffman::SwapInTree(Node* a, Node* b) {
    Node* parentA = a->parent;
    Node* parentB = b->parent;
    // Siblings need their own case: after the first link is replaced, both child links would name
    // the same node and the second lookup could pick the wrong side.
    if (parentA == parentB) {
        Node* left = parentA->left;
        parentA->left = parentA->right;
        parentA->right = left;
        return;
    }
    Node*& slotA = parentA == nullptr ? tree : (parentA->left == a ? parentA->left : parentA->right);
    slotA = b;
    Node*& slotB = parentB == nullptr ? tree : (parentB->left == b ? parentB->left : parentB->right);
    slotB = a;
    a->parent = parentB;
    b->parent = parentA;
}

void zkCompressor_Huffman::SwapInList(Node* a, Node* b) {
    if (a == b) {
        return;
    }
    // Puts adjacent nodes in the order a, b, so that one neighbour case below covers both.
    if (b->next == a) {
        Node* t = a;
        a = b;
        b = t;
    }
    Node* beforeA = a->prev;
    Node* afterB = b->next;
    if (a->next == b) {
        // Neighbours: beforeA, a, b, afterB becomes beforeA, b, a, afterB.
        b->prev = beforeA;
        b->next = a;
        a->prev = b;
        a->next = afterB;
        (beforeA != nullptr ? beforeA->next : listHead) = b;
        (afterB != nullptr ? afterB->prev : listTail) = a;
        return;
    }
    Node* afterA = a->next;
    Node* beforeB = b->prev;
    a->prev = beforeB;
    a->next = afterB;
    b->prev = beforeA;
    b->next = afterA;
    (beforeA != nullptr ? beforeA->next : listHead) = b;
    (afterA != nullptr ? afterA->prev : listTail) = b;
    (beforeB != nullptr ? beforeB->next : listHead) = a;
    (afterB != nullptr ? afterB->prev : listTail) = a;
}

// Adds one to a node and, by recursion, to its ancestors. Example: a leaf and its parent, the
// root, both weigh 1 and the parent leads. The list becomes NYT, parent, leaf; the leaf rises to 2
// in a new slot; the parent rises to 2 and joins that slot; the last step then restores NYT, leaf,
// parent with the parent as leader.
void zkCompressor_Huffman::Increment(Node* node) {
    if (node->next != nullptr && node->next->weight == node->weight) {
        Node* leader = *node->head;
        if (leader != node->parent) {
            SwapInTree(leader, node);
        }
        SwapInList(leader, node);
    }
    // The node is now last in its old block. If others remain, the one before it becomes leader;
    // otherwise the slot is free. This must happen before the weight changes, while the comparison
    // still refers to the old block.
    if (node->prev != nullptr && node->prev->weight == node->weight) {
        *node->head = node->prev;
    } else {
        FreeSlot(node->head);
    }
    node->weight++;
    if (node->next != nullptr && node->next->weight == node->weight) {
        node->head = node->next->head;
    } else {
        node->head = NewSlot();
        *node->head = node;
    }
    if (node->parent != nullptr) {
        Increment(node->parent);
        // A parent that was passed in the list now has the same weight again and sits right before
        // its child. Parents must follow their children, so the two change places, and the
        // leadership moves along if the child held it.
        if (node->prev == node->parent) {
            SwapInList(node, node->parent);
            if (*node->head == node) {
                *node->head = node->parent;
            }
        }
    }
}

// Encoder and decoder both call this after each symbol, and their trees stay equal only because
// both do the same steps in the same order.
void zkCompressor_Huffman::Update(int symbol) {
    if (leaves[symbol] != nullptr) {
        Increment(leaves[symbol]);
        return;
    }
    Node* nyt = leaves[NYT];
    Node* leaf = NewNode(symbol, 1);
    Node* internal = NewNode(INTERNAL, 1);
    // List: NYT, leaf, internal, then what followed NYT.
    Node* after = listHead->next;
    listHead->next = leaf;
    leaf->prev = listHead;
    leaf->next = internal;
    internal->prev = leaf;
    internal->next = after;
    if (after != nullptr) {
        after->prev = internal;
    } else {
        listTail = internal;
    }
    // If the next node already weighs 1, its block reaches down to the two new nodes and its
    // leader stays last. Otherwise they form a block of their own, led by the internal node.
    if (after != nullptr && after->weight == 1) {
        leaf->head = after->head;
    } else {
        leaf->head = NewSlot();
        *leaf->head = internal;
    }
    internal->head = leaf->head;
    // Tree: the internal node takes the NYT leaf's place, NYT left, new leaf right.
    internal->parent = nyt->parent;
    if (nyt->parent == nullptr) {
        tree = internal;
    } else if (nyt->parent->left == nyt) {
        nyt->parent->left = internal;
    } else {
        nyt->parent->right = internal;
    }
    internal->left = nyt;
    internal->right = leaf;
    nyt->parent = internal;
    leaf->parent = internal;
    leaves[symbol] = leaf;
    // The new internal node already counts the symbol, so counting resumes at its parent.
    if (internal->parent != nullptr) {
        Increment(internal->parent);
    }
}

// --- coding ---

void zkCompressor_Huffman::PutBit(int bit) {
    uint8_t& target = bitBuffer[bitPos >> 3];
    // Clearing a byte on entry keeps old buffer content out of the output and leaves the unused
    // bits of the last byte zero.
    if ((bitPos & 7) == 0) {
        target = 0;
    }
    target = static_cast<uint8_t>(target | (bit << (bitPos & 7)));
    bitPos++;
}

void zkCompressor_Huffman::PutPath(const Node* node) {
    uint8_t path[MAX_PATH_BITS];
    int length = 0;
    // The climb yields the bits from leaf to root, but the decoder walks down from the root, so
    // they are stored and sent in reverse. For a node that is itself the root, nothing is sent.
    for (; node->parent != nullptr; node = node->parent) {
        path[length++] = node->parent->right == node ? 1 : 0;
    }
    while (length > 0) {
        PutBit(path[--length]);
    }
}

// The code is sent with the tree as it was before this symbol, which is all the decoder has at
// that point. The first byte, 'A' (65), has an empty NYT path and goes out as 0,1,0,0,0,0,0,1; a
// second 'A' straight after it takes the single bit 1.
void zkCompressor_Huffman::EncodeByte(int symbol) {
    if (leaves[symbol] != nullptr) {
        PutPath(leaves[symbol]);
    } else {
        PutPath(leaves[NYT]);
        for (int i = zkCompressor::BYTE_BITS - 1; i >= 0; i--) {
            PutBit((symbol >> i) & 1);
        }
    }
    Update(symbol);
}

void zkCompressor_Huffman::FlushWholeBytes() {
    const int64_t whole = bitPos >> 3;
    file->Write(bitBuffer, static_cast<int>(whole));
    compressedBytes += whole;
    // The unfinished byte moves to the front with its bits in place. At position 262155, 32769
    // bytes are written and 3 bits stay behind.
    bitBuffer[0] = bitBuffer[whole];
    bitPos &= 7;
}

int zkCompressor_Huffman::Write(const void* buffer, int length) {
    if (!compress || length <= 0) {
        return 0;
    }
    const uint8_t* in = static_cast<const uint8_t*>(buffer);
    for (int i = 0; i < length; i++) {
        EncodeByte(in[i]);
        uncompressedBytes++;
        if (bitPos > FLUSH_AFTER_BIT) {
            FlushWholeBytes();
        }
    }
    return length;
}

void zkCompressor_Huffman::FinishCompression() {
    if (!compress) {
        return;
    }
    // Rounds up so that a partly filled last byte goes out too. Resetting the position afterwards
    // makes a second call write nothing.
    const int64_t bytes = (bitPos + 7) >> 3;
    if (bytes > 0) {
        file->Write(bitBuffer, static_cast<int>(bytes));
    }
    compressedBytes += bytes;
    bitPos = 0;
}

// --- decoding ---

int zkCompressor_Huffman::GetBit() {
    const int64_t byte = bitPos >> 3;
    // The bit buffer is a ring of 64 KiB blocks loaded as the position enters them.
    while (byte >= blocksLoaded * BIT_BUFFER_SIZE) {
        // The last load came up short, which counts as the end of the input, so no further read is
        // tried.
        if (bytesLoaded < blocksLoaded * BIT_BUFFER_SIZE) {
            return -1;
        }
        // Each load replaces the whole buffer, while bitPos keeps counting from the start of the
        // stream; the mask below maps it back into the buffer.
        const int got = file->Read(bitBuffer, BIT_BUFFER_SIZE);
        bytesLoaded += got > 0 ? got : 0;
        blocksLoaded++;
    }
    if (byte >= bytesLoaded) {
        return -1;
    }
    const int bit = (bitBuffer[byte & RING_MASK] >> (bitPos & 7)) & 1;
    bitPos++;
    return bit;
}

int zkCompressor_Huffman::DecodeByte() {
    const Node* node = tree;
    // At the start of a stream the root is the NYT leaf, so no path bit is read and the raw byte
    // follows at once.
    while (node->symbol == INTERNAL) {
        const int bit = GetBit();
        if (bit < 0) {
            return -1;
        }
        node = bit != 0 ? node->right : node->left;
    }
    int symbol = node->symbol;
    if (symbol == NYT) {
        symbol = 0;
        for (int i = 0; i < zkCompressor::BYTE_BITS; i++) {
            const int bit = GetBit();
            if (bit < 0) {
                return -1;
            }
            symbol = (symbol << 1) | bit;
        }
    }
    // Reached only with a complete symbol; input that ends partway returns -1 and leaves the tree
    // unchanged.
    Update(symbol);
    return symbol;
}

int zkCompressor_Huffman::Read(void* buffer, int length) {
    if (compress || length <= 0) {
        return 0;
    }
    uint8_t* out = static_cast<uint8_t*>(buffer);
    int produced = 0;
    while (produced < length) {
        const int symbol = DecodeByte();
        if (symbol < 0) {
            break;
        }
        out[produced++] = static_cast<uint8_t>(symbol);
    }
    uncompressedBytes += produced;
    // Counts the whole bytes consumed so far, not those loaded ahead into the buffer.
    compressedBytes = bitPos >> 3;
    return produced;
}

float zkCompressor_Huffman::GetCompressionRatio() const {
    if (uncompressedBytes == 0) {
        return 0.0f;
    }
    return 100.0f * static_cast<float>(uncompressedBytes - compressedBytes) / static_cast<float>(uncompressedBytes);
}
