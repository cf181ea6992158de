// Playbacks: the sequence header, the samples and the two curves.

#include "framework/decl/types/DeclPlayback.h"

#include <cmath>

#include "framework/decl/types/DeclParseHelpers.h"

namespace {

// "x , y , z" with the lexer reporting a missing comma.
void ParseCommaFloats(zkLexer& lexer, float* out, int count) {
    // Writes through a pointer to the first of count adjacent floats, so callers pass the first
    // member of a vector or angle set and rely on the members lying side by side.
    for (int i = 0; i < count; i++) {
        if (i > 0) {
            DeclExpectComma(lexer);
        }
        out[i] = lexer.ParseFloat();
    }
}

}  // namespace

zkDecl* AllocPlayback() {
    return new xjDeclPlayback;
}

xjDeclPlayback::xjDeclPlayback() {
    events.SetGranularity(EVENT_GRANULARITY);
    // Gives a decl that was never parsed an empty box that the first added point will define.
    bounds.Clear();
}

const char* xjDeclPlayback::DefaultDefinition() const {
    return "{ sequence { } data { } }";
}

void xjDeclPlayback::FreeData() {
    framerate = 0.0f;
    duration = 0.0f;
    // Finish adds to the origin, so it must restart from zero or repeated parses would accumulate.
    origin.Zero();
    bounds.Clear();
    positions.Clear();
    angles.Clear();
    events.Clear();
}

bool xjDeclPlayback::Parse(const char* text, int length) {
    // The manager frees before parsing; a caller that parses again directly
    // must not stack a second set of keys on the curves either.
    FreeData();
    zkLexer lexer(DECL_LEXER_FLAGS);
    DeclBeginParse(lexer, *this, text, length);
    // The header comes first because its frame rate sets the key times in ParseData. If it is
    // rejected, the decl still counts as parsed, with empty curves and cleared bounds.
    if (!ParseSequence(lexer)) {
        return true;
    }
    zkToken token;
    while (lexer.ReadToken(&token)) {
        if (token == "data") {
            ParseData(lexer);
        } else if (DeclIsWord(token, "}")) {
            // Finish needs the complete set of keys, so it waits for the closing brace.
            Finish();
            return true;
        } else {
            lexer.Error("Unexpected token %s", token.text.c_str());
        }
    }
    return true;
}

bool xjDeclPlayback::ParseSequence(zkLexer& lexer) {
    lexer.ExpectTokenString("sequence");
    lexer.ExpectTokenString("{");
    zkToken token;
    while (lexer.ReadToken(&token) && token != "}") {
        if (token == "framerate") {
            framerate = lexer.ParseFloat();
        } else if (token == "origin") {
            ParseCommaFloats(lexer, &origin.x, 3);
        } else if (token == "destination") {
            // The destination is not kept; the rest of its line is skipped whole.
            zkStr discarded;
            lexer.ParseRestOfLine(discarded);
        } else {
            lexer.Error("xjDeclPlayback::ParseSequence: Invalid or unexpected token %s\n", token.text.c_str());
            return false;
        }
    }
    return true;
}

// Returns the seconds between two samples: a rate of 20 gives 0.05. A header without a rate leaves
// the 0 set by FreeData and takes the fallback, as do NaN and infinity.
double xjDeclPlayback::KeySpacing(zkLexer& lexer) const {
    // A zero or negative rate would space the keys infinitely or backwards.
    if (!(framerate > 0.0f) || !std::isfinite(framerate)) {
        lexer.Warning("playback '%s' has no usable frame rate", GetName());
        return 1.0 / static_cast<double>(FALLBACK_FRAMERATE);
    }
    return 1.0 / static_cast<double>(framerate);
}

void xjDeclPlayback::ParseData(zkLexer& lexer) {
    zkToken token;
    if (!lexer.ReadToken(&token)) {
        return;
    }
    if (token == "}") {
        duration = 0.0f;
        return;
    }
    const double spacing = KeySpacing(lexer);
    // Declared outside the loop so that a sample without a position or angles repeats those of the
    // sample before it.
    zkVec3 position(0.0f, 0.0f, 0.0f);
    zkAngles angleValues(0.0f, 0.0f, 0.0f);
    float time = 0.0f;
    for (;;) {
        if (token != "{") {
            lexer.Error("xjDeclPlayback::ParseData: Invalid or unexpected token %s\n", token.text.c_str());
            return;
        }
        ParseSample(lexer, position, angleValues);
        positions.InsertKey(time, position);
        angles.InsertKey(time, angleValues);
        // At 20 samples a second the keys fall at 0, 0.05 and 0.1.
        time = static_cast<float>(static_cast<double>(time) + spacing);
        if (!lexer.ReadToken(&token)) {
            return;
        }
        if (token == "}") {
            // The time has already moved past the last key, so that sample gets a full interval
            // too: three samples at 20 a second last 0.15 seconds.
            duration = time;
            return;
        }
    }
}

void xjDeclPlayback::ParseSample(zkLexer& lexer, zkVec3& position, zkAngles& angleValues) {
    zkToken token;
    while (lexer.ReadToken(&token) && token != "}") {
        if (token == "down" || token == "up" || token == "impulse") {
            // Button and impulse numbers are consumed without being stored.
            lexer.ParseInt();
        } else if (token == "rotate") {
            ParseCommaFloats(lexer, &angleValues.pitch, 3);
        } else if (token == "ang") {
            // This form carries two angles, so roll is zeroed to keep an earlier sample's roll
            // from lingering.
            ParseCommaFloats(lexer, &angleValues.pitch, 2);
            angleValues.roll = 0.0f;
        } else if (token == "pos") {
            ParseCommaFloats(lexer, &position.x, 3);
            // One more token after the three coordinates is read and dropped.
            zkToken extra;
            lexer.ReadToken(&extra);
        } else {
            lexer.Error("xjDeclPlayback::ParseSample: Invalid or unexpected token %s\n", token.text.c_str());
            return;
        }
    }
}

// Moves the origin by the first key's position and boxes all keys. An origin of 100, 0, 0 with a
// first key at 5, 0, 0 becomes 105, 0, 0. The keys stay as read, so the bounds do not include the
// origin.
void xjDeclPlayback::Finish() {
    bounds.Clear();
    // Without keys there is no first position to add, so the origin stays as read and the bounds
    // stay cleared.
    if (positions.GetNumKeys() == 0) {
        return;
    }
    origin += positions.GetKeyValue(0);
    for (int i = 0; i < positions.GetNumKeys(); i++) {
        bounds.AddPoint(positions.GetKeyValue(i));
    }
}
