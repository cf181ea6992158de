// FX decls: action blocks, their keywords, precaching and the listings.

#include "framework/decl/types/DeclFX.h"

#include <cstdlib>

#include "baselib/math/Angles.h"
#include "framework/Common.h"
#include "framework/DeclManager.h"
#include "framework/decl/types/DeclMediaHooks.h"
#include "framework/decl/types/DeclParseHelpers.h"

namespace {

// Turns an FX decl's text into an ordered list of actions and prints that list for the console.
// Parse reads the top level and gives each braced block to ParseAction, which offers every word
// first to ParseActionKeyword and then to ParseKindKeyword. The first mostly fills in timing,
// placement and flags; the second sets the action's type and the name of what it uses, and looks
// that asset up during the parse. Finished actions are appended to events, where later blocks can
// refer back to them by name.
const char* const ACTION_WORDS[] = {
    "FX_LIGHT", "FX_PARTICLE", "FX_DECAL", "FX_MODEL", "FX_SOUND",
    "FX_SHAKE", "FX_ATTACHLIGHT", "FX_ATTACHENTITY", "FX_LAUNCH", "FX_SHOCKWAVE",
};

// A word's position is the number UseAxisOf returns for it, so reordering the list changes what
// existing decls mean.
const char* const USE_AXIS_WORDS[] = {"current", "normal", "bounce", "incoming", "customlocal"};

// Reads count numbers separated by commas; the lexer reports a missing comma.
void ParseCommaFloats(zkLexer& lexer, float* out, int count) {
    for (int i = 0; i < count; i++) {
        // Commas are expected only between numbers. A count of 3 reads "1, 2, 3" and leaves a
        // comma after the 3 to the caller.
        if (i > 0) {
            DeclExpectComma(lexer);
        }
        out[i] = lexer.ParseFloat();
    }
}

int UseAxisOf(const zkStr& word) {
    const char first = word.c_str()[0];
    // Text that starts with a digit or sign is taken as the number itself, so "2" and "bounce"
    // both give 2. Other text is matched against the words without regard to case, and an unknown
    // word falls back to FX_AXIS_CURRENT.
    if ((first >= '0' && first <= '9') || first == '+' || first == '-') {
        return std::atoi(word.c_str());
    }
    for (int i = 0; i < static_cast<int>(sizeof(USE_AXIS_WORDS) / sizeof(USE_AXIS_WORDS[0])); i++) {
        if (zkStr::CompareNoCase(word.c_str(), USE_AXIS_WORDS[i]) == 0) {
            return i;
        }
    }
    return FX_AXIS_CURRENT;
}

}  // namespace

zkDecl* AllocFX() {
    return new zkDeclFX;
}

const char* zkDeclFX::DefaultDefinition() const {
    return "{\n\t{\n\t\tduration\t5\n\t\tmodel\t\t\"_default\"\n\t}\n}";
}

void zkDeclFX::ListLine() const {
    common->Printf("%s, %d stages\n", GetName(), events.Num());
}

void zkDeclFX::PrintDetails() const {
    common->Printf("%d events\n", events.Num());
    for (int i = 0; i < events.Num(); i++) {
        const int type = events[i].type;
        // The type indexes ACTION_WORDS directly, so the words must stay in the order of the type
        // constants. An action whose type lies outside this range prints no line, though the total
        // above counts it.
        if (type >= FX_LIGHT && type <= FX_SHOCKWAVE) {
            common->Printf("%s %s\n", ACTION_WORDS[type], events[i].data.c_str());
        }
    }
}

bool zkDeclFX::Parse(const char* text, int length) {
    zkLexer lexer(DECL_LEXER_FLAGS);
    DeclBeginParse(lexer, *this, text, length);

    zkToken token;
    while (lexer.ReadToken(&token) && token != "}") {
        // A top-level word that is neither "bindto" nor an opening brace is passed over without a
        // warning. If "bindto" appears more than once, the last value stays.
        if (DeclIsWord(token, "bindto")) {
            joint = DeclReadValue(lexer);
        } else if (token == "{") {
            fxAction_t action;
            // The action joins events only after its block is read, so a lookup by name inside the
            // block sees earlier actions and can never find the action itself.
            ParseAction(lexer, action);
            events.Append(action);
        }
    }
    if (lexer.HadError()) {
        lexer.Warning("FX decl '%s' had a parse error", GetName());
        return false;
    }
    return true;
}

int zkDeclFX::FindNamedAction(const char* actionName) const {
    // Searches from the end so that the latest of several equal names wins. With actions named
    // "a", "b" and "A", looking up "a" gives 2, as case is ignored. The result is an index into
    // events, or -1 when nothing matches.
    for (int i = events.Num() - 1; i >= 0; i--) {
        if (zkStr::CompareNoCase(events[i].name.c_str(), actionName) == 0) {
            return i;
        }
    }
    return -1;
}

void zkDeclFX::ParseAction(zkLexer& lexer, fxAction_t& action) {
    zkToken token;
    while (lexer.ReadToken(&token) && token != "}") {
        // The order matters only for speed, as no word is in both sets. After an unknown word,
        // reading resumes at the very next token, so its arguments may each bring a warning of
        // their own.
        if (!ParseActionKeyword(lexer, token, action) && !ParseKindKeyword(lexer, token, action)) {
            lexer.Warning("FX File: bad token");
        }
    }
}

// Timing, placement and flag keywords; false for any other word.
bool zkDeclFX::ParseActionKeyword(zkLexer& lexer, const zkToken& token, fxAction_t& action) {
    if (DeclIsWord(token, "shake")) {
        // Unlike the other keywords in this method, this one also sets the type. A kind keyword
        // later in the same block replaces the type but leaves the shake numbers in place.
        action.type = FX_SHAKE;
        float numbers[3];
        ParseCommaFloats(lexer, numbers, 3);
        action.shakeTime = numbers[0];
        action.shakeAmplitude = numbers[1];
        action.shakeDistance = numbers[2];
        // The flag splits the list of numbers, so the commas on both sides of it are read here.
        // "shake 1, 20, 300, 1, 5" gives time 1, amplitude 20, distance 300, falloff true and
        // impulse 5.
        DeclExpectComma(lexer);
        action.shakeFalloff = lexer.ParseBool();
        DeclExpectComma(lexer);
        action.shakeImpulse = lexer.ParseFloat();
    } else if (DeclIsWord(token, "noshadows")) {
        action.noShadows = true;
    } else if (DeclIsWord(token, "name")) {
        action.name = DeclReadValue(lexer);
    } else if (DeclIsWord(token, "fire")) {
        action.fire = DeclReadValue(lexer);
    } else if (DeclIsWord(token, "random")) {
        float numbers[2];
        ParseCommaFloats(lexer, numbers, 2);
        action.random1 = numbers[0];
        action.random2 = numbers[1];
        // Whichever of "random" and "delay" comes later decides the delay: "delay 2" followed by
        // "random 1, 3" leaves it at 0, while the reverse order leaves it at 2.
        action.delay = 0.0f;
    } else if (DeclIsWord(token, "delay")) {
        action.delay = lexer.ParseFloat();
    } else if (DeclIsWord(token, "rotate")) {
        action.rotate = lexer.ParseFloat();
    } else if (DeclIsWord(token, "duration")) {
        action.duration = lexer.ParseFloat();
    } else if (DeclIsWord(token, "trackorigin")) {
        action.trackOrigin = lexer.ParseBool();
    } else if (DeclIsWord(token, "useAxis")) {
        action.useAxis = UseAxisOf(DeclReadValue(lexer));
    } else if (DeclIsWord(token, "restart")) {
        action.restart = lexer.ParseFloat();
    } else if (DeclIsWord(token, "fadeIn")) {
        action.fadeInTime = lexer.ParseFloat();
    } else if (DeclIsWord(token, "fadeOut")) {
        action.fadeOutTime = lexer.ParseFloat();
    } else if (DeclIsWord(token, "size")) {
        action.size = lexer.ParseFloat();
    } else if (DeclIsWord(token, "offset")) {
        // Writes three floats starting at x, which relies on the vector's components lying next to
        // each other in memory.
        ParseCommaFloats(lexer, &action.offset.x, 3);
    } else if (DeclIsWord(token, "axis")) {
        ParseCommaFloats(lexer, &action.dir.x, 3);
        // Normalized before the matrix is built from it, so only the direction counts: "axis 0, 0,
        // 2" stores 0, 0, 1.
        action.dir.Normalize();
        action.axis = action.dir.ToMat3();
        action.explicitAxis = true;
    } else if (DeclIsWord(token, "angle")) {
        zkAngles angles;
        ParseCommaFloats(lexer, &angles.pitch, 3);
        action.axis = angles.ToMat3();
        // Takes the first row of the matrix, so dir and axis describe the same orientation. "axis"
        // and "angle" write the same fields, and the later one in the block wins.
        action.dir = action.axis[0];
        action.explicitAxis = true;
    } else if (DeclIsWord(token, "scale")) {
        // Takes one to three numbers separated by commas and stores none of them. They still have
        // to be consumed, or ParseAction would report them as bad tokens.
        lexer.ParseFloat();
        for (int i = 0; i < 2 && lexer.CheckTokenString(","); i++) {
            lexer.ParseFloat();
        }
    } else if (DeclIsWord(token, "particleTrackVelocity")) {
        action.particleTrackVelocity = true;
    } else if (DeclIsWord(token, "ignoreMaster")) {
        action.ignoreMaster = true;
    } else {
        // Nothing past the keyword has been read at this point, so ParseAction can offer the same
        // token to ParseKindKeyword.
        return false;
    }
    return true;
}

// Keywords that choose the action's kind and name what it uses; false for any other word.
bool zkDeclFX::ParseKindKeyword(zkLexer& lexer, const zkToken& token, fxAction_t& action) {
    if (DeclIsWord(token, "uselight")) {
        action.data = DeclReadValue(lexer);
        // Finds only actions from blocks above this one, so the light being reused must come first
        // in the text.
        action.sibling = FindNamedAction(action.data.c_str());
        if (action.sibling >= 0) {
            // Color and radius are copied at this moment. When no action matches, sibling is -1
            // and the two fields keep what this action already held.
            action.lightColor = events[action.sibling].lightColor;
            action.lightRadius = events[action.sibling].lightRadius;
        }
        action.type = FX_LIGHT;
        declManager->FindMaterial(action.data.c_str(), true);
    } else if (DeclIsWord(token, "attachlight")) {
        action.data = DeclReadValue(lexer);
        action.type = FX_ATTACHLIGHT;
        // The result is not kept: the action stores only the name, and the call is made for the
        // lookup itself. The other material, entity and sound lookups in this method work the same
        // way.
        declManager->FindMaterial(action.data.c_str(), true);
    } else if (DeclIsWord(token, "attachentity")) {
        action.data = DeclReadValue(lexer);
        action.type = FX_ATTACHENTITY;
        DeclPrecacheModel(action.data.c_str());
    } else if (DeclIsWord(token, "launch") || DeclIsWord(token, "shockwave")) {
        action.data = DeclReadValue(lexer);
        // Both keywords name an entity definition and differ only in the type stored, so the token
        // is tested again here.
        action.type = DeclIsWord(token, "launch") ? FX_LAUNCH : FX_SHOCKWAVE;
        declManager->FindType(DECL_ENTITYDEF, action.data.c_str(), true);
    } else if (DeclIsWord(token, "useModel")) {
        action.data = DeclReadValue(lexer);
        // Only the index of the named action is recorded; unlike "uselight", nothing is copied
        // from it.
        action.sibling = FindNamedAction(action.data.c_str());
        action.type = FX_MODEL;
        DeclPrecacheModel(action.data.c_str());
    } else if (DeclIsWord(token, "light")) {
        action.data = DeclReadValue(lexer);
        // ParseCommaFloats reads only the commas inside the color, so the ones before and after it
        // are read here. With "light name, 1, 0.5, 0, 300" the color is 1, 0.5, 0 and the radius
        // 300.
        DeclExpectComma(lexer);
        ParseCommaFloats(lexer, &action.lightColor.x, 3);
        DeclExpectComma(lexer);
        action.lightRadius = lexer.ParseFloat();
        action.type = FX_LIGHT;
        declManager->FindMaterial(action.data.c_str(), true);
    } else if (DeclIsWord(token, "model") || DeclIsWord(token, "particle")) {
        action.data = DeclReadValue(lexer);
        action.type = DeclIsWord(token, "model") ? FX_MODEL : FX_PARTICLE;
        // Particle systems are loaded as models of their name.
        DeclPrecacheModel(action.data.c_str());
    } else if (DeclIsWord(token, "decal")) {
        action.data = DeclReadValue(lexer);
        action.type = FX_DECAL;
        declManager->FindMaterial(action.data.c_str(), true);
    } else if (DeclIsWord(token, "sound")) {
        action.data = DeclReadValue(lexer);
        action.type = FX_SOUND;
        declManager->FindSoundShader(action.data.c_str(), true);
    } else {
        return false;
    }
    return true;
}
