#ifndef BASELIB_PARSE_PUNCTUATIONMATCHER_H
#define BASELIB_PARSE_PUNCTUATIONMATCHER_H

// Longest-match lookup of a punctuation table, on the lexer's hot path.
// It is flattened from the lexer's per-first-byte chains (longest first,
// equal lengths in table order), so it answers exactly as walking them does:
// the candidates of one first byte lie side by side with their identifier and
// their bytes inline, and a lookup compares a few bytes of one small run
// instead of following a text pointer per entry. Walking the chains costs
// one dependent load per step, which made punctuation the dearest token kind
// in operator-heavy text. Texts longer than the inline room are compared
// through the table.

#include <cstddef>

#include "baselib/parse/Lexer.h"

class zkPunctuationMatcher {
public:
    static constexpr int FIRST_BYTE_COUNT = 256;
    static constexpr int INLINE_BYTES = 4;

    struct Candidate {
        char bytes[INLINE_BYTES];  // 0: the text when it fits, else its first bytes
        int length;                // 4: bytes of the text
        int ident;                 // 8: the entry's identifier
        int entry;                 // 12: position in the table
    };
    static_assert(sizeof(Candidate) == 16);

    // Bytes of storage a matcher for count entries needs.
    static constexpr size_t StorageSize(int count);
    // Builds a matcher in storage of StorageSize(count) bytes from the
    // lexer's chains: first holds the head per first byte, next the link
    // per entry, -1 ending both. The table must outlive the matcher.
    static const zkPunctuationMatcher* Build(void* storage, const PunctuationEntry* table, int count,
                                             const int* first, const int* next);

    // The candidate that matches longest at text (NUL-terminated), or null.
    const Candidate* Match(const char* text) const;
    // The candidate's whole text.
    const char* Text(const Candidate& candidate) const;

private:
    zkPunctuationMatcher() = default;

    const PunctuationEntry* table;
    const Candidate* candidates;            // grouped by first byte, right after the object
    int begin[FIRST_BYTE_COUNT + 1];        // candidates of byte b: [begin[b], begin[b + 1])
};

inline const zkPunctuationMatcher::Candidate* zkPunctuationMatcher::Match(const char* text) const {
    const unsigned char first = static_cast<unsigned char>(text[0]);
    const Candidate* const stop = candidates + begin[first + 1];
    for (const Candidate* candidate = candidates + begin[first]; candidate < stop; candidate++) {
        // The grouping matched the first byte; a table text holds no NUL, so
        // the end of the source stops the comparison as a mismatch.
        const char* bytes = candidate->length <= INLINE_BYTES ? candidate->bytes : Text(*candidate);
        int matched = 1;
        while (matched < candidate->length && bytes[matched] == text[matched]) {
            matched++;
        }
        if (matched == candidate->length) {
            return candidate;
        }
    }
    return nullptr;
}

constexpr size_t zkPunctuationMatcher::StorageSize(int count) {
    return sizeof(zkPunctuationMatcher) + sizeof(Candidate) * static_cast<size_t>(count);
}

inline const char* zkPunctuationMatcher::Text(const Candidate& candidate) const {
    return table[candidate.entry].text;
}

#endif
