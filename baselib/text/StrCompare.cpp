// Comparisons, hashes, searching and wildcard matching.
//
// Comparisons and searches fold only 'A'-'Z': names in files and on the
// command line are ASCII, and a locale-free fold keeps both deliverables in
// agreement on every byte. The hashes use the case tables instead, because
// hashed names must agree with the name rules built on those tables.

#include <cstring>

#include "baselib/text/Str.h"

namespace {

constexpr uint32_t HASH_BASE_WEIGHT = 119;

using Byte = unsigned char;

int FoldAscii(int c) {
    return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c;
}

int UpperAscii(int c) {
    return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c;
}

int FoldPath(int c) {
    return c == '\\' ? '/' : FoldAscii(c);
}

int Sign(int difference) {
    return difference < 0 ? -1 : (difference > 0 ? 1 : 0);
}

const Byte* Bytes(const char* text) {
    return reinterpret_cast<const Byte*>(text);
}

// Compares at most n bytes (n < 0: no limit) after folding each with Fold.
template <int (*Fold)(int)>
int CompareFolded(const char* a, const char* b, int n) {
    const Byte* p = Bytes(a);
    const Byte* q = Bytes(b);
    for (int i = 0; n < 0 || i < n; i++) {
        const int ca = Fold(p[i]);
        const int cb = Fold(q[i]);
        if (ca != cb) {
            return ca < cb ? -1 : 1;
        }
        if (ca == 0) {
            return 0;
        }
    }
    return 0;
}

int Identity(int c) {
    return c;
}

bool HasSeparatorAhead(const Byte* p) {
    for (; *p != '\0'; p++) {
        if (*p == '/' || *p == '\\') {
            return true;
        }
    }
    return false;
}

int ComparePathBytes(const char* a, const char* b, int n) {
    const Byte* p = Bytes(a);
    const Byte* q = Bytes(b);
    for (int i = 0; n < 0 || i < n; i++) {
        const int ca = FoldPath(p[i]);
        const int cb = FoldPath(q[i]);
        if (ca != cb) {
            const bool aHasFolder = HasSeparatorAhead(p + i);
            const bool bHasFolder = HasSeparatorAhead(q + i);
            if (aHasFolder && !bHasFolder) {
                return -1;
            }
            if (bHasFolder && !aHasFolder) {
                return 1;
            }
            return Sign(ca - cb);
        }
        if (ca == 0) {
            return 0;
        }
    }
    return 0;
}

template <int (*Fold)(int)>
int HashFolded(const char* text) {
    uint32_t hash = 0;
    const Byte* p = Bytes(text);
    for (uint32_t i = 0; p[i] != '\0'; i++) {
        hash += (HASH_BASE_WEIGHT + i) * static_cast<uint32_t>(Fold(p[i]));
    }
    return static_cast<int>(hash);
}

bool MatchesAt(const Byte* text, const Byte* sub, int count, bool caseSensitive) {
    for (int j = 0; j < count; j++) {
        const bool equal = caseSensitive ? text[j] == sub[j] : FoldAscii(text[j]) == FoldAscii(sub[j]);
        if (!equal) {
            return false;
        }
    }
    return true;
}

bool CharsMatch(int filterChar, int nameChar, bool caseSensitive) {
    return caseSensitive ? filterChar == nameChar : FoldAscii(filterChar) == FoldAscii(nameChar);
}

bool InRange(int c, int first, int last, bool caseSensitive) {
    if (!caseSensitive) {
        c = UpperAscii(c);
        first = UpperAscii(first);
        last = UpperAscii(last);
    }
    return c >= first && c <= last;
}

// A ']' closes a set unless another ']' follows it.
bool ClosesSet(const Byte* f) {
    return f[0] == ']' && f[1] != ']';
}

// Reads one '[...]' set at f (just past its '[') against nameChar. On a
// match f is left past the set's closing ']', or at the end of the filter
// when there is none.
bool MatchSet(const Byte*& f, int nameChar, bool caseSensitive) {
    bool found = false;
    while (*f != '\0' && !found && !ClosesSet(f)) {
        const bool isRange = f[1] == '-' && f[2] != '\0' && (f[2] != ']' || f[3] == ']');
        if (isRange) {
            found = InRange(nameChar, f[0], f[2], caseSensitive);
            f += 3;
        } else {
            found = CharsMatch(f[0], nameChar, caseSensitive);
            f++;
        }
    }
    if (!found) {
        return false;
    }
    while (*f != '\0' && !ClosesSet(f)) {
        f++;
    }
    if (*f != '\0') {
        f++;
    }
    return true;
}

// Collects the literal text after a '*' up to the next '*', '?' or single
// '['; "[[" stands for one '['.
void CollectLiteral(const Byte*& f, zkStr& literal) {
    while (*f != '\0' && *f != '*' && *f != '?') {
        if (*f == '[') {
            if (f[1] != '[') {
                return;
            }
            f++;
        }
        literal += static_cast<char>(*f);
        f++;
    }
}

}  // namespace

// --- comparison ---

// The C library compares bytes as unsigned values, exactly our order, and
// does so many bytes at a time.
int zkStr::Compare(const char* a, const char* b) {
    return Sign(std::strcmp(a, b));
}

int zkStr::CompareN(const char* a, const char* b, int n) {
    return n <= 0 ? 0 : Sign(std::strncmp(a, b, static_cast<size_t>(n)));
}

int zkStr::CompareNoCase(const char* a, const char* b) {
    return CompareFolded<FoldAscii>(a, b, -1);
}

int zkStr::CompareNoCaseN(const char* a, const char* b, int n) {
    return n <= 0 ? 0 : CompareFolded<FoldAscii>(a, b, n);
}

int zkStr::ComparePath(const char* a, const char* b) {
    return ComparePathBytes(a, b, -1);
}

int zkStr::ComparePathN(const char* a, const char* b, int n) {
    return n <= 0 ? 0 : ComparePathBytes(a, b, n);
}

// --- hashes ---

int zkStr::Hash(const char* text) {
    return HashFolded<Identity>(text);
}

int zkStr::HashNoCase(const char* text) {
    return HashFolded<CharToLower>(text);
}

// --- searching ---

int zkStr::FindChar(const char* text, char ch, int start, int end) {
    if (end == -1) {
        end = static_cast<int>(std::strlen(text)) - 1;
    }
    for (int i = start; i <= end; i++) {
        if (text[i] == ch) {
            return i;
        }
    }
    return -1;
}

int zkStr::FindText(const char* text, const char* sub, bool caseSensitive, int start, int end) {
    if (end == -1) {
        end = static_cast<int>(std::strlen(text));
    }
    const int subLength = static_cast<int>(std::strlen(sub));
    for (int p = start; p <= end - subLength; p++) {
        if (MatchesAt(Bytes(text) + p, Bytes(sub), subLength, caseSensitive)) {
            return p;
        }
    }
    return -1;
}

bool zkStr::MatchWildcard(const char* filter, const char* name, bool caseSensitive) {
    const Byte* f = Bytes(filter);
    const Byte* n = Bytes(name);
    while (*f != '\0') {
        if (*f == '*') {
            f++;
            zkStr literal;
            CollectLiteral(f, literal);
            if (literal.Length() > 0) {
                const int at = FindText(reinterpret_cast<const char*>(n), literal, caseSensitive, 0);
                if (at < 0) {
                    return false;
                }
                n += at + literal.Length();
            }
        } else if (*f == '?') {
            f++;
            if (*n != '\0') {
                n++;
            }
        } else if (f[0] == '[' && f[1] == '[') {
            if (*n != '[') {
                return false;
            }
            f += 2;
            n++;
        } else if (*f == '[') {
            f++;
            // The terminator never matches a set entry, so n stays in the name.
            if (!MatchSet(f, *n, caseSensitive)) {
                return false;
            }
            n++;
        } else {
            if (!CharsMatch(*f, *n, caseSensitive)) {
                return false;
            }
            f++;
            n++;
        }
    }
    return true;
}

bool zkStr::ContainsUpper(const char* text) {
    if (text == nullptr) {
        return false;
    }
    for (; *text != '\0'; text++) {
        if (CharIsUpper(*text)) {
            return true;
        }
    }
    return false;
}
