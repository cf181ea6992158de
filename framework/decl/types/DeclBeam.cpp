// Beam decls: node and beam counts, beam sections and node functions.

#include "framework/decl/types/DeclBeam.h"

#include <algorithm>

#include "framework/DeclManager.h"
#include "framework/decl/types/DeclParseHelpers.h"

namespace {

// Reads a beam decl's text into parallel arrays in which one index stands for the same beam
// throughout. Parse resets the arrays, takes the two counts and treats any other word as the
// material heading a section. ParseSection walks the section's body, ParseSectionItem handles one
// keyword at a time, and the table of node functions tells ParseNodeFunction which arguments to
// read. A section is gathered in a temporary and copied into the arrays only once it has been
// read. When parsing fails, Parse calls MakeDefault and returns false.
enum BeamArguments : int {
    ARGS_NONE = 0,
    ARGS_INT_VECTOR = 1,
    ARGS_INT_VECTOR_VECTOR = 2,
    ARGS_VECTOR = 3,
};

struct NodeFunctionName {
    const char* name;
    int kind;
    // One of the BeamArguments values; ParseNodeFunction switches on it to know what to read after
    // the name.
    int arguments;
};

// A row ties a word in the decl text to its kind and argument layout, so another function with an
// existing layout needs only a row here, while a new layout also needs a case in
// ParseNodeFunction.
const NodeFunctionName NODE_FUNCTIONS[] = {
    {"SplineLinearToTarget", BEAM_SPLINE_LINEAR_TO_TARGET, ARGS_NONE},
    {"SplineArcToTarget", BEAM_SPLINE_ARC_TO_TARGET, ARGS_NONE},
    {"SplineAdd", BEAM_SPLINE_ADD, ARGS_INT_VECTOR},
    {"SplineAddSin", BEAM_SPLINE_ADD_SIN, ARGS_INT_VECTOR_VECTOR},
    {"SplineAddSinTime", BEAM_SPLINE_ADD_SIN_TIME, ARGS_INT_VECTOR_VECTOR},
    {"SplineAddSinTimeScaled", BEAM_SPLINE_ADD_SIN_TIME_SCALED, ARGS_INT_VECTOR_VECTOR},
    {"ConvertSplineToNodes", BEAM_CONVERT_SPLINE_TO_NODES, ARGS_NONE},
    {"NodeLinearToTarget", BEAM_NODE_LINEAR_TO_TARGET, ARGS_NONE},
    {"NodeElectric", BEAM_NODE_ELECTRIC, ARGS_VECTOR},
};

// Returns a pointer into the static table, which the caller must not free, or null when the word
// names no node function.
const NodeFunctionName* FindNodeFunction(const zkToken& token) {
    for (const NodeFunctionName& entry : NODE_FUNCTIONS) {
        if (DeclIsWord(token, entry.name)) {
            return &entry;
        }
    }
    return nullptr;
}

}  // namespace

// One beam section as it is read; sections past the eighth are read into
// one and dropped.
struct wqDeclBeam::Section {
    float thickness = 1.0f;
    bool flat = false;
    bool taperEnds = false;
    // Index 0 is the origin end and index 1 the far end, here and in quadSizes.
    const zkMaterial* quadShaders[2] = {nullptr, nullptr};
    float quadSizes[2] = {0.0f, 0.0f};
    zkList<beamNodeFunction_t> functions;
};

zkDecl* AllocBeam() {
    return new wqDeclBeam;
}

wqDeclBeam::wqDeclBeam() {
    // The per-beam arrays have no initializers in the class, so without this call a new decl would
    // hold indeterminate values.
    FreeData();
}

const char* wqDeclBeam::DefaultDefinition() const {
    // Follows the grammar Parse reads: the counts first, then one section headed by its material
    // name, "_default".
    return "{\n\tnumNodes 2\n\tnumBeams 1\n\t_default {\n\t\tthickness 1\n\t\tNodeLinearToTarget\n\t}\n}";
}

void wqDeclBeam::FreeData() {
    numNodes = MIN_NODES;
    numBeams = 1;
    for (int i = 0; i < MAX_BEAMS; i++) {
        thickness[i] = 1.0f;
        flat[i] = false;
        taperEnds[i] = false;
        material[i] = nullptr;
        quadShaders[i][0] = quadShaders[i][1] = nullptr;
        quadSizes[i][0] = quadSizes[i][1] = 0.0f;
        nodeFunctions[i].Clear();
        nodeFunctions[i].SetGranularity(FUNCTION_GRANULARITY);
    }
}

bool wqDeclBeam::Parse(const char* text, int length) {
    const zkMaterial* defaultMaterial = declManager->FindMaterial("_default", true);
    // Sections overwrite only their own slots, so without the reset a text that shrinks from three
    // sections to one could leave old data in slots 1 and 2.
    FreeData();
    zkLexer lexer(DECL_LEXER_FLAGS);
    DeclBeginParse(lexer, *this, text, length);

    int sections = 0;
    zkToken token;
    while (lexer.ReadToken(&token) && token != "}") {
        if (DeclIsWord(token, "numNodes")) {
            // Out-of-range counts are pulled to the nearest limit without a warning: 1 becomes 2,
            // and 50 becomes 32.
            numNodes = std::clamp(lexer.ParseInt(), MIN_NODES, MAX_NODES);
            continue;
        }
        if (DeclIsWord(token, "numBeams")) {
            numBeams = std::clamp(lexer.ParseInt(), 1, MAX_BEAMS);
            continue;
        }
        // Any word that is not one of the two counts is taken as a material name, so a misspelled
        // count keyword fails here for want of a brace.
        if (!lexer.ExpectTokenString("{")) {
            MakeDefault();
            return false;
        }
        // The ninth section arrives with sections at 8, so it is not stored. It must still be
        // parsed, or its contents would be read as top-level words.
        const bool stored = sections < MAX_BEAMS;
        if (stored) {
            material[sections] = declManager->FindMaterial(token.text.c_str(), true);
        } else {
            lexer.Warning("beam decl '%s' has more than %d beams, extras ignored", GetName(), MAX_BEAMS);
        }
        Section section;
        if (!ParseSection(lexer, section)) {
            MakeDefault();
            return false;
        }
        if (stored) {
            thickness[sections] = section.thickness;
            flat[sections] = section.flat;
            taperEnds[sections] = section.taperEnds;
            for (int end = 0; end < 2; end++) {
                quadShaders[sections][end] = section.quadShaders[end];
                quadSizes[sections][end] = section.quadSizes[end];
            }
            nodeFunctions[sections] = section.functions;
        }
        sections++;
    }
    // Sections outrank the numBeams keyword: "numBeams 5" with two sections gives 2, and ten
    // sections give 8. The keyword's value stands only when there are no sections.
    if (sections > 0) {
        numBeams = std::min(sections, MAX_BEAMS);
    }
    // Gives each counted beam a material and at least one function. With "numBeams 3" and no
    // sections, slots 0 to 2 get the default material and one BEAM_NODE_LINEAR_TO_TARGET function,
    // the kind a fresh beamNodeFunction_t has.
    for (int i = 0; i < numBeams; i++) {
        if (material[i] == nullptr) {
            material[i] = defaultMaterial;
        }
        if (nodeFunctions[i].Num() == 0) {
            nodeFunctions[i].Append(beamNodeFunction_t());
        }
    }
    // Checked last because the value readers above return numbers, not success, so their callers
    // go on after a bad value.
    if (lexer.HadError()) {
        lexer.Warning("beam decl '%s' had a parse error", GetName());
        MakeDefault();
        return false;
    }
    return true;
}

// False only for a quad material keyword at the very end of the text.
bool wqDeclBeam::ParseSection(zkLexer& lexer, Section& section) {
    zkToken token;
    while (lexer.ReadToken(&token) && token != "}") {
        if (!ParseSectionItem(lexer, token, section)) {
            return false;
        }
    }
    return true;
}

bool wqDeclBeam::ParseSectionItem(zkLexer& lexer, const zkToken& token, Section& section) {
    if (DeclIsWord(token, "thickness")) {
        section.thickness = lexer.ParseFloat();
    } else if (DeclIsWord(token, "flat")) {
        section.flat = lexer.ParseBool();
    } else if (DeclIsWord(token, "taperEnds") || DeclIsWord(token, "taperEndPoints")) {
        section.taperEnds = lexer.ParseBool();
    } else if (DeclIsWord(token, "quadOriginShader") || DeclIsWord(token, "quadEndShader")) {
        zkToken name;
        if (!lexer.ReadToken(&name)) {
            return false;
        }
        // The branch accepts two keywords, so the token is tested again to choose the slot.
        const int end = DeclIsWord(token, "quadOriginShader") ? 0 : 1;
        section.quadShaders[end] = declManager->FindMaterial(name.text.c_str(), true);
    } else if (DeclIsWord(token, "quadOriginSize")) {
        section.quadSizes[0] = lexer.ParseFloat();
    } else if (DeclIsWord(token, "quadEndSize")) {
        section.quadSizes[1] = lexer.ParseFloat();
    } else {
        beamNodeFunction_t function;
        // Both an unknown word and a known function with malformed arguments end in the warning.
        // "NodeElectric 5" fails because a vector must open with a parenthesis; nothing is
        // appended, and skipping the rest of the line keeps leftover arguments from being read as
        // keywords.
        if (FindNodeFunction(token) != nullptr && ParseNodeFunction(lexer, token, function)) {
            section.functions.Append(function);
        } else {
            lexer.Warning("Unknown beam token '%s' in decl '%s'", token.text.c_str(), GetName());
            lexer.SkipRestOfLine();
        }
    }
    return true;
}

bool wqDeclBeam::ParseNodeFunction(zkLexer& lexer, const zkToken& name, beamNodeFunction_t& out) {
    const NodeFunctionName* entry = FindNodeFunction(name);
    if (entry == nullptr) {
        return false;
    }
    // Clears whatever the caller's object held, so parameters this kind does not read stay at
    // zero.
    out = beamNodeFunction_t();
    out.kind = entry->kind;
    switch (entry->arguments) {
        case ARGS_INT_VECTOR:
            out.intParm = lexer.ParseInt();
            return ParseVector(lexer, out.first);
        case ARGS_INT_VECTOR_VECTOR:
            out.intParm = lexer.ParseInt();
            // The second vector is read only if the first succeeded. On failure out may be partly
            // filled, and ParseSectionItem then drops it.
            return ParseVector(lexer, out.first) && ParseVector(lexer, out.second);
        case ARGS_VECTOR:
            return ParseVector(lexer, out.first);
        default:
            return true;
    }
}

bool wqDeclBeam::ParseVector(zkLexer& lexer, zkVec3& out) {
    if (!lexer.ExpectTokenString("(")) {
        return false;
    }
    for (int i = 0; i < 3; i++) {
        zkToken token;
        if (!lexer.ReadToken(&token)) {
            return false;
        }
        bool negate = false;
        // The minus sign can arrive as a token of its own, so it is remembered and applied to the
        // number that follows.
        if (token == "-" && lexer.ReadToken(&token)) {
            negate = true;
        }
        if (token.type != TokenType_Number) {
            lexer.Warning("expected float value, found '%s'", token.text.c_str());
            return false;
        }
        const float value = static_cast<float>(token.GetFloatValue());
        out[i] = negate ? -value : value;
        // Commas between components are optional: "(1, -2, 3)" and "(1 -2 3)" both give 1, -2, 3.
        if (i < 2) {
            lexer.CheckTokenString(",");
        }
    }
    return lexer.ExpectTokenString(")");
}
