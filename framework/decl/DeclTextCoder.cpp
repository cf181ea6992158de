// The decl text coder: a fixed Huffman code built from a frequency table.

#include "framework/decl/DeclTextCoder.h"

#include <cstring>

#include "baselib/message/BitMsg.h"

// Compresses text byte by byte with a prefix code and restores it. Build merges the frequency
// table into a tree and derives a bit string per byte value from it; Pack writes those strings one
// after another, and Unpack follows the bits down the same tree. Build must therefore run before
// either of them. A packed block carries no length of its own, so the caller has to keep the
// character count for Unpack.
zkDeclTextCoder declTextCoder;

namespace {

// Relative frequency of each byte in decl text. Tab is the most frequent
// byte; control characters other than tab and line ends, the grave accent,
// '|', '~', DEL and the upper half are given 1.
const int huffmanFrequencies[zkDeclTextCoder::SYMBOL_COUNT] = {
    0x00000001, 0x00000001, 0x00000001, 0x00000001, 0x00000001, 0x00000001, 0x00000001, 0x00000001,
    0x00000001, 0x00078fb6, 0x000352a7, 0x00000040, 0x00000001, 0x0002795e, 0x00000001, 0x00000001,
    0x00000001, 0x00000001, 0x00000001, 0x00000001, 0x00000001, 0x00000001, 0x00000001, 0x00000001,
    0x00000001, 0x00000001, 0x00000001, 0x00000001, 0x00000001, 0x00000001, 0x00000001, 0x00000001,
    0x00049600, 0x00000300, 0x0000c000, 0x000001f4, 0x00000300, 0x00000300, 0x00000300, 0x000007d0,
    0x00004e00, 0x00004e00, 0x000003e8, 0x000003e8, 0x00007000, 0x00003a00, 0x0000f000, 0x00020000,
    0x0002ddb0, 0x00016000, 0x00012000, 0x0000d000, 0x0000b000, 0x0000a000, 0x00009000, 0x00008000,
    0x00008800, 0x00007000, 0x00000b00, 0x00000b00, 0x00000300, 0x000007d0, 0x00000300, 0x00000100,
    0x00000080, 0x0000367f, 0x00000887, 0x00000feb, 0x00001872, 0x00004834, 0x00000c81, 0x00000b5e,
    0x0000174f, 0x000027cc, 0x000000da, 0x0000048c, 0x000016bd, 0x00000da5, 0x00002617, 0x00002aa3,
    0x00000acd, 0x000000c8, 0x0000221c, 0x000023d1, 0x00003417, 0x00000feb, 0x000005af, 0x000007f5,
    0x00000369, 0x00000887, 0x000000c8, 0x000003e8, 0x000001f4, 0x000003e8, 0x00000100, 0x0000f000,
    0x00000001, 0x000441ee, 0x0000aa8f, 0x00013e61, 0x0001e8f0, 0x0005a411, 0x0000fa27, 0x0000e36a,
    0x0001d232, 0x00031bf3, 0x0000110e, 0x00005af7, 0x0001c6d4, 0x000110e5, 0x0002f9d6, 0x000354cd,
    0x0000d80b, 0x00000b5e, 0x0002aa3e, 0x0002cc5a, 0x000411cd, 0x00013e61, 0x000071b5, 0x00009f30,
    0x00004439, 0x0000aa8f, 0x000007f5, 0x00005a1d, 0x00000001, 0x00005a1d, 0x00000001, 0x00000001,
    0x00000001, 0x00000001, 0x00000001, 0x00000001, 0x00000001, 0x00000001, 0x00000001, 0x00000001,
    0x00000001, 0x00000001, 0x00000001, 0x00000001, 0x00000001, 0x00000001, 0x00000001, 0x00000001,
    0x00000001, 0x00000001, 0x00000001, 0x00000001, 0x00000001, 0x00000001, 0x00000001, 0x00000001,
    0x00000001, 0x00000001, 0x00000001, 0x00000001, 0x00000001, 0x00000001, 0x00000001, 0x00000001,
    0x00000001, 0x00000001, 0x00000001, 0x00000001, 0x00000001, 0x00000001, 0x00000001, 0x00000001,
    0x00000001, 0x00000001, 0x00000001, 0x00000001, 0x00000001, 0x00000001, 0x00000001, 0x00000001,
    0x00000001, 0x00000001, 0x00000001, 0x00000001, 0x00000001, 0x00000001, 0x00000001, 0x00000001,
    0x00000001, 0x00000001, 0x00000001, 0x00000001, 0x00000001, 0x00000001, 0x00000001, 0x00000001,
    0x00000001, 0x00000001, 0x00000001, 0x00000001, 0x00000001, 0x00000001, 0x00000001, 0x00000001,
    0x00000001, 0x00000001, 0x00000001, 0x00000001, 0x00000001, 0x00000001, 0x00000001, 0x00000001,
    0x00000001, 0x00000001, 0x00000001, 0x00000001, 0x00000001, 0x00000001, 0x00000001, 0x00000001,
    0x00000001, 0x00000001, 0x00000001, 0x00000001, 0x00000001, 0x00000001, 0x00000001, 0x00000001,
    0x00000001, 0x00000001, 0x00000001, 0x00000001, 0x00000001, 0x00000001, 0x00000001, 0x00000001,
    0x00000001, 0x00000001, 0x00000001, 0x00000001, 0x00000001, 0x00000001, 0x00000001, 0x00000001,
    0x00000001, 0x00000001, 0x00000001, 0x00000001, 0x00000001, 0x00000001, 0x00000001, 0x00000001,
    0x00000001, 0x00000001, 0x00000001, 0x00000001, 0x00000001, 0x00000001, 0x00000001, 0x00000001,
};

}  // namespace

const int* zkDeclTextCoder::Frequencies() {
    return huffmanFrequencies;
}

// A node goes in front of the first node of equal or greater frequency, so of
// equal nodes the one inserted last comes first.
void zkDeclTextCoder::InsertOrdered(Node*& head, Node* node) {
    // Walking the links instead of the nodes makes insertion at the head, in the middle and at the
    // end the same operation.
    Node** link = &head;
    while (*link != nullptr && (*link)->frequency < node->frequency) {
        link = &(*link)->next;
    }
    node->next = *link;
    *link = node;
}

// The list stays sorted by rising frequency, so its first two nodes are the rarest. Each merge
// takes two nodes out and puts one in, so 255 merges reduce 256 leaves to the root and fill the
// 511 nodes exactly.
void zkDeclTextCoder::Build() {
    int used = 0;
    Node* head = nullptr;
    for (int symbol = 0; symbol < SYMBOL_COUNT; symbol++) {
        Node* leaf = &nodes[used++];
        *leaf = Node{symbol, huffmanFrequencies[symbol], nullptr, {nullptr, nullptr}};
        InsertOrdered(head, leaf);
    }
    for (int merge = 0; merge < SYMBOL_COUNT - 1; merge++) {
        // The order of a and b decides their branch bits. In the first merge a is symbol 255 and b
        // is 254: both have frequency 1, and 255 was inserted later.
        Node* a = head;
        Node* b = a->next;
        head = b->next;
        Node* inner = &nodes[used++];
        *inner = Node{-1, a->frequency + b->frequency, nullptr, {a, b}};
        InsertOrdered(head, inner);
    }
    root = head;
    // AssignCodes just raises this value, so a rebuild has to start from 0.
    longestCode = 0;
    Code path = {};
    AssignCodes(root, path, 0);
}

// Walks the tree depth first with one shared path, whose bit number depth records the branch taken
// at this node. With 256 leaves no leaf lies deeper than 255, so the path fits its eight words.
void zkDeclTextCoder::AssignCodes(const Node* node, Code& path, int depth) {
    if (node->symbol >= 0) {
        codes[node->symbol] = path;
        // The path's own length stays 0 during the walk; the depth supplies the real one.
        codes[node->symbol].length = depth;
        if (depth > longestCode) {
            longestCode = depth;
        }
        return;
    }
    // Depth 37, for example, is bit 5 of word 1.
    const uint32_t bit = 1u << (depth % 32);
    path.bits[depth / 32] &= ~bit;
    AssignCodes(node->children[0], path, depth + 1);
    path.bits[depth / 32] |= bit;
    AssignCodes(node->children[1], path, depth + 1);
    // Clearing the bit on the way back keeps shorter codes copied later free of stray bits beyond
    // their length.
    path.bits[depth / 32] &= ~bit;
}

void zkDeclTextCoder::Free() {
    // The nodes are part of the object, so there is no memory to release. Unpack needs a new Build
    // after this; Pack uses the code table and does not.
    root = nullptr;
}

int zkDeclTextCoder::Pack(const char* text, int length, uint8_t* out) {
    zkBitMsg message;
    // Room for the worst case: a longest code of 17 bits, say, would reserve 3 bytes per
    // character.
    message.Init(out, length * MaxBytesPerChar());
    message.RestartWriting();
    for (int i = 0; i < length; i++) {
        // Without the cast, bytes from 128 up could become negative indexes where char is signed.
        const Code& code = codes[static_cast<unsigned char>(text[i])];
        const int wholeWords = code.length / 32;
        // Codes may be longer than one write of 32 bits: a 37-bit code goes out as one full word
        // and then 5 bits.
        for (int word = 0; word < wholeWords; word++) {
            message.WriteBits(static_cast<int>(code.bits[word]), 32);
        }
        const int rest = code.length % 32;
        if (rest != 0) {
            message.WriteBits(static_cast<int>(code.bits[wholeWords]), rest);
        }
    }
    // The totals are static, so they add up over all coder objects.
    charactersPacked += length;
    bytesPacked += message.GetSize();
    return message.GetSize();
}

// Starts at the root for each character and follows one bit per level until a leaf. The count
// textLength ends the loop, since padding bits in the last byte could otherwise decode as further
// characters.
void zkDeclTextCoder::Unpack(const uint8_t* packed, int packedLength, int textLength, char* out) const {
    int bitPosition = 0;
    const int bitCount = packedLength * 8;
    for (int i = 0; i < textLength; i++) {
        const Node* node = root;
        while (node->symbol < 0) {
            int bit = 0;
            if (bitPosition < bitCount) {
                // Bits are taken from the lowest of each byte upward: position 10 is bit 2 of byte
                // 1.
                bit = (packed[bitPosition >> 3] >> (bitPosition & 7)) & 1;
            }
            // The position also advances past the end of the block, where the 0 bits lead down the
            // first children to a leaf, so the walk still ends.
            bitPosition++;
            node = node->children[bit];
        }
        out[i] = static_cast<char>(node->symbol);
    }
    out[textLength] = '\0';
}
