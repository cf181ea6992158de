#ifndef FRAMEWORK_DECL_DECLTEXTCODER_H
#define FRAMEWORK_DECL_DECLTEXTCODER_H

// Packs decl texts with one fixed Huffman code over bytes, built at manager
// start-up from a built-in table of byte frequencies. Packed texts never
// leave the process and decl checksums are taken over the plain text, so the
// table only has to give every byte a non-zero frequency.
//
// The tree lives in one fixed array of nodes rather than separate heap
// nodes: it has exactly 511 of them and is rebuilt identically every time.

#include <cstdint>

class zkDeclTextCoder {
public:
    static constexpr int SYMBOL_COUNT = 256;
    static constexpr int MAX_CODE_BITS = 256;
    static constexpr int CODE_WORDS = MAX_CODE_BITS / 32;

    // Builds the tree and the code table from the frequency table.
    void Build();
    // Deletes the tree; the code table stays until the next Build.
    void Free();

    // Bytes per character the caller's pack buffer needs.
    int MaxBytesPerChar() const { return (longestCode + 7) / 8; }
    int LongestCodeLength() const { return longestCode; }
    int CodeLength(int symbol) const { return codes[symbol].length; }

    // Writes the codes of length bytes into out, which holds
    // length * MaxBytesPerChar() bytes; returns the bytes touched.
    int Pack(const char* text, int length, uint8_t* out);
    // Decodes textLength characters into out (textLength + 1 characters,
    // 0-terminated). Bits missing from a short packed block read as 0.
    void Unpack(const uint8_t* packed, int packedLength, int textLength, char* out) const;

    // Process-wide totals since start-up, never reset.
    static long long CharactersPacked() { return charactersPacked; }
    static long long BytesPacked() { return bytesPacked; }
    static const int* Frequencies();

private:
    struct Node {
        int symbol;       // byte value of a leaf, -1 for an inner node
        int frequency;
        Node* next;       // ordering link, used only while building
        Node* children[2];
    };
    struct Code {
        uint32_t bits[CODE_WORDS];  // bit k is bit k % 32 of word k / 32; bit 0 is the root's branch
        int length;
    };

    void InsertOrdered(Node*& head, Node* node);
    void AssignCodes(const Node* node, Code& path, int depth);

    Node nodes[SYMBOL_COUNT * 2 - 1] = {};
    Node* root = nullptr;
    Code codes[SYMBOL_COUNT] = {};
    int longestCode = 0;

    static inline long long charactersPacked = 0;
    static inline long long bytesPacked = 0;
};

extern zkDeclTextCoder declTextCoder;

#endif
