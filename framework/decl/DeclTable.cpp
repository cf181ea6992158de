// Table decls: parsing the number lists and the clamped or wrapped lookup.

#include "framework/decl/DeclTable.h"

#include <cmath>

#include "baselib/parse/Lexer.h"

// Turns a decl text into a list of numbers and answers lookups in it. Parse fills the list and the
// two mode flags, handing inner braces to ParseNumbers, and falls back to MakeDefault on faulty
// text. Lookup relies on the extra entry Parse appends at the end, so code that fills the list
// must keep that layout.
const char* zkDeclTable::DefaultDefinition() const {
    return "{ { 0 } }";
}

void zkDeclTable::FreeData() {
    clamp = false;
    snap = false;
    values.Clear();
}

size_t zkDeclTable::MemorySize() const {
    return sizeof(float) * static_cast<size_t>(values.Allocated()) + sizeof(*this);
}

bool zkDeclTable::Parse(const char* text, int length) {
    zkLexer lexer(DECL_LEXER_FLAGS);
    lexer.LoadMemory(text, length, GetSourceFile(), GetSourceLine());
    lexer.flags = DECL_LEXER_FLAGS;
    lexer.SkipUntilString("{");

    // Parse can run again on the same object, and ParseNumbers appends, so old numbers and flags
    // must go first.
    clamp = false;
    snap = false;
    values.Clear();
    zkToken token;
    while (lexer.ReadToken(&token) && token != "}") {
        if (zkStr::CompareNoCase(token.text, "snap") == 0) {
            snap = true;
        } else if (zkStr::CompareNoCase(token.text, "clamp") == 0) {
            clamp = true;
        } else if (zkStr::CompareNoCase(token.text, "{") == 0) {
            // Several inner lists are joined into one; the keywords may stand before or after
            // them.
            if (!ParseNumbers(lexer)) {
                MakeDefault();
                return false;
            }
        } else {
            lexer.Warning("unknown token '%s'", token.text.c_str());
            MakeDefault();
            return false;
        }
    }
    // A body without numbers has no first value to repeat: it becomes the
    // default table instead of reading past the list.
    if (values.Num() == 0) {
        lexer.Warning("table without numbers");
        MakeDefault();
        return false;
    }
    values.Append(values[0]);
    return true;
}

// Starts after the opening brace and reads through the closing one. On failure the numbers read so
// far stay in the list, and Parse falls back to the default.
bool zkDeclTable::ParseNumbers(zkLexer& lexer) {
    zkToken token;
    for (;;) {
        bool error = false;
        const float value = lexer.ParseFloat(&error);
        if (error) {
            return false;
        }
        values.Append(value);
        if (!lexer.ReadToken(&token)) {
            lexer.Warning("expected comma or brace");
            return false;
        }
        if (token == "}") {
            return true;
        }
        if (token != ",") {
            lexer.Warning("expected comma or brace");
            return false;
        }
    }
}

// For the numbers 0, 10, 20 the list is 0, 10, 20, 0 and domain is 3. Index 0.5 gives x = 1.0 and
// the result 10 when clamped, but x = 1.5 and the result 15 when wrapped.
float zkDeclTable::Lookup(float index) const {
    const int count = values.Num();
    const int domain = count - 1;
    if (domain <= 1) {
        // Fewer than two numbers give 1, whatever the number is.
        return 1.0f;
    }
    // A non-finite index would turn into an out-of-range position.
    if (!std::isfinite(index)) {
        index = 0.0f;
    }
    int i = 0;
    float fraction = 0.0f;
    if (clamp) {
        const float x = index * static_cast<float>(domain - 1);
        if (x >= static_cast<float>(domain - 1)) {
            // The last number of the text; the entry after it is the wrap copy.
            return values[count - 2];
        }
        if (x <= 0.0f) {
            return values[0];
        }
        i = static_cast<int>(x);
        fraction = x - static_cast<float>(i);
    } else {
        const float fdomain = static_cast<float>(domain);
        float x = index * fdomain;
        // A finite but huge index can still overflow in the multiplication.
        if (!std::isfinite(x)) {
            x = 0.0f;
        }
        if (x < 0.0f) {
            // Adds whole periods: with domain 3, -0.75 becomes 2.25. A tiny negative x may round
            // to exactly 3, which fmod below turns into 0.
            x += std::ceil(-x / fdomain) * fdomain;
        }
        const float whole = std::floor(x);
        // fmod keeps huge indexes in range where an int conversion would overflow.
        i = static_cast<int>(std::fmod(whole, fdomain));
        if (i < 0) {
            i += domain;
        }
        fraction = x - whole;
    }
    if (snap) {
        return values[i];
    }
    // i is at most domain - 1, so i + 1 reaches no further than the wrap entry.
    return (1.0f - fraction) * values[i] + fraction * values[i + 1];
}
