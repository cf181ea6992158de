/*
 * Flattens the lexer's per-first-byte chains into one contiguous candidate array behind the
 * matcher object, in storage the caller supplies, and records where each byte's run starts.
 */
#include "baselib/parse/PunctuationMatcher.h"

#include <cstring>
#include <new>

const zkPunctuationMatcher* zkPunctuationMatcher::Build(void* storage, const PunctuationEntry* table, int count,
                                                        const int* first, const int* next) {
    zkPunctuationMatcher* matcher = new (storage) zkPunctuationMatcher();
    Candidate* candidates = reinterpret_cast<Candidate*>(static_cast<char*>(storage) + sizeof(zkPunctuationMatcher));
    matcher->table = table;
    matcher->candidates = candidates;
    int used = 0;
    for (int b = 0; b < FIRST_BYTE_COUNT; b++) {
        matcher->begin[b] = used;
        // The bound on used keeps the writes inside storage sized for count entries.
        for (int i = first[b]; i >= 0 && used < count; i = next[i]) {
            const int length = static_cast<int>(std::strlen(table[i].text));
            // An empty text sits under the terminator's byte, which is never matched.
            if (length == 0) {
                continue;
            }
            Candidate& candidate = candidates[used++];
            std::memset(candidate.bytes, 0, sizeof(candidate.bytes));
            std::memcpy(candidate.bytes, table[i].text, static_cast<size_t>(length < INLINE_BYTES ? length : INLINE_BYTES));
            // The full length is kept even when only the first bytes fit inline; Match uses it to
            // choose between the two texts.
            candidate.length = length;
            candidate.ident = table[i].ident;
            candidate.entry = i;
        }
    }
    // Closes the run of byte 255, whose end is read from this extra element.
    matcher->begin[FIRST_BYTE_COUNT] = used;
    return matcher;
}
