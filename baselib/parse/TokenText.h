#ifndef BASELIB_PARSE_TOKENTEXT_H
#define BASELIB_PARSE_TOKENTEXT_H

// How the lexers write token texts. A text is filled from a source range
// whose length the scan already knows, so it is written in place with that
// length instead of being terminated in a scratch buffer and measured again.
// zkStr keeps its counted-range operations for its own family; this derived
// view reaches them (a pointer to a member named through the derived class
// applies to any zkStr) without widening zkStr's public interface. It adds no
// state and is never instantiated.

#include <algorithm>

#include "baselib/text/Str.h"

class zkTokenText : public zkStr {
public:
    zkTokenText() = delete;

    static void Clear(zkStr& text) { (text.*&zkTokenText::CutAt)(0); }

    // Room for size bytes from the start of the text, keeping what it
    // holds; the caller writes there and then sets the length. Growth
    // follows zkStr's rule for appends, so a text built piece by piece (a
    // long name, a string with many escapes) is copied a bounded number of
    // times.
    static char* Room(zkStr& text, int size) {
        if (size > text.Capacity()) {
            (text.*&zkTokenText::EnsureCapacity)(size, true);
        }
        return &text[0];
    }

    // 0 <= length < the room last asked for.
    static void SetLength(zkStr& text, int length) { (text.*&zkTokenText::CutAt)(length); }

    static void Append(zkStr& text, char c) {
        const int length = text.Length();
        Room(text, length + 2)[length] = c;
        SetLength(text, length + 1);
    }

    // Appends count bytes as they are (a NUL among them included).
    static void Append(zkStr& text, const char* bytes, int count) {
        const int length = text.Length();
        std::copy(bytes, bytes + count, Room(text, length + count + 1) + length);
        SetLength(text, length + count);
    }
};

#endif
