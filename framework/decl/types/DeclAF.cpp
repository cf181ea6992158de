// Articulated figures: the top level, settings, content lists, vector
// expressions, the checks after parsing and joint resolution.

#include "framework/decl/types/DeclAF.h"

#include <cstring>
#include <string>
#include <unordered_map>

#include "framework/Common.h"
#include "framework/decl/types/DeclParseHelpers.h"

namespace {

// Turns the text of an articulated figure into settings, body records and constraint records, and
// later turns the joint expressions in those records into coordinates. Parse reads one keyword at
// a time and hands each block to its own method, then runs the name checks and the reordering once
// the whole text has been read. Settings act as defaults copied into a record when its block
// starts, so a settings block affects only the blocks after it. The record lists own their objects
// through raw pointers. ResolveJointVectors works on the parsed records and needs a posed model
// behind its callback.
constexpr int SUSPEND_NUMBERS = 4;

struct ContentWord {
    const char* word;
    int bits;
};

// The words a contents or clipMask list may use. AF_CONTENTS_MOVEABLECLIP has no word here;
// ParseBody adds that bit itself.
const ContentWord CONTENT_WORDS[] = {
    {"solid", AF_CONTENTS_SOLID},         {"playerclip", AF_CONTENTS_PLAYERCLIP},
    {"monsterclip", AF_CONTENTS_MONSTERCLIP}, {"body", AF_CONTENTS_BODY},
    {"corpse", AF_CONTENTS_CORPSE},
};

// "float , float , ..." failing at a missing comma.
bool ParseFloatList(zkLexer& lexer, float* out, int count) {
    // Numbers are stored as they are read, so a missing comma leaves the earlier ones already
    // written to out. With a count of 3, commas are expected before the second and third numbers,
    // and none is consumed after the last.
    for (int i = 0; i < count; i++) {
        if (i > 0 && !lexer.ExpectTokenString(",")) {
            return false;
        }
        out[i] = lexer.ParseFloat();
    }
    return true;
}

}  // namespace

zkDecl* AllocArticulatedFigure() {
    return new zkDeclAF;
}

// FreeData supplies the starting values, because most of the settings fields have no initializer
// in the class. A virtual call inside a constructor runs this class's own version, and the lists
// it empties hold nothing yet.
zkDeclAF::zkDeclAF() {
    bodies.SetGranularity(LIST_GRANULARITY);
    constraints.SetGranularity(LIST_GRANULARITY);
    FreeData();
}

zkDeclAF::~zkDeclAF() {
    DeleteRecords();
}

// Deletes the objects before emptying the lists, which hold only pointers. Emptying them also lets
// FreeData and the destructor both come here without deleting a record twice.
void zkDeclAF::DeleteRecords() {
    for (int i = 0; i < bodies.Num(); i++) {
        delete bodies[i];
    }
    for (int i = 0; i < constraints.Num(); i++) {
        delete constraints[i];
    }
    bodies.Clear();
    constraints.Clear();
}

// Puts the settings back to the values that apply when the text does not give them, and drops the
// records. The numbers match those written in DefaultDefinition, so a change to one belongs in the
// other too.
void zkDeclAF::FreeData() {
    modified = false;
    defaultLinearFriction = 0.01f;
    defaultAngularFriction = 0.01f;
    defaultContactFriction = 0.8f;
    defaultConstraintFriction = 0.5f;
    totalMass = -1.0f;
    suspendVelocity[0] = 20.0f;
    suspendVelocity[1] = 30.0f;
    suspendAcceleration[0] = 40.0f;
    suspendAcceleration[1] = 60.0f;
    noMoveTime = 1.0f;
    noMoveTranslation = 10.0f;
    noMoveRotation = 10.0f;
    minMoveTime = -1.0f;
    maxMoveTime = -1.0f;
    contents = AF_CONTENTS_CORPSE;
    clipMask = AF_CONTENTS_SOLID | AF_CONTENTS_CORPSE;
    selfCollision = true;
    fastEval = false;
    DeleteRecords();
}

// This text goes through the same grammar as any other figure, so it must stay acceptable to
// Parse. Its body names a joint because ParseBody rejects one without, and the body is not itself
// called "origin" because that name is refused.
const char* zkDeclAF::DefaultDefinition() const {
    return "{\n"
           "\tsettings {\n"
           "\t\tmodel \"\"\n"
           "\t\tskin \"\"\n"
           "\t\tfriction 0.01, 0.01, 0.8, 0.5\n"
           "\t\tsuspendSpeed 20, 30, 40, 60\n"
           "\t\tnoMoveTime 1\n"
           "\t\tnoMoveTranslation 10\n"
           "\t\tnoMoveRotation 10\n"
           "\t\tminMoveTime -1\n"
           "\t\tmaxMoveTime -1\n"
           "\t\ttotalMass -1\n"
           "\t\tcontents corpse\n"
           "\t\tclipMask solid, corpse\n"
           "\t\tselfCollision 1\n"
           "\t\tfastEval 0\n"
           "\t}\n"
           "\tbody \"body\" {\n"
           "\t\tjoint \"origin\"\n"
           "\t\tmod orientation\n"
           "\t\tmodel box( ( -10, -10, -10 ), ( 10, 10, 10 ) )\n"
           "\t\torigin ( 0, 0, 0 )\n"
           "\t\tdensity 0.2\n"
           "\t\tfriction 0.01, 0.01, 0.8\n"
           "\t\tcontents corpse\n"
           "\t\tclipMask solid, corpse\n"
           "\t\tselfCollision 1\n"
           "\t\tcontainedJoints \"*origin\"\n"
           "\t}\n"
           "}";
}

// Returns false at the first block that fails, before the duplicate check and the reordering.
// Running out of text ends the loop just as the closing brace does.
bool zkDeclAF::Parse(const char* text, int length) {
    zkLexer lexer(DECL_LEXER_FLAGS);
    DeclBeginParse(lexer, *this, text, length);

    zkToken token;
    while (lexer.ReadToken(&token) && token != "}") {
        // Stays false for an unknown keyword, so that case leaves through the same exit as a block
        // that failed.
        bool parsed = false;
        if (DeclIsWord(token, "settings")) {
            parsed = ParseSettings(lexer);
        } else if (DeclIsWord(token, "body")) {
            parsed = ParseBody(lexer);
        } else if (DeclIsWord(token, "fixed")) {
            parsed = ParseConstraint(lexer, AF_CONSTRAINT_FIXED);
        } else if (DeclIsWord(token, "ballAndSocketJoint")) {
            parsed = ParseConstraint(lexer, AF_CONSTRAINT_BALLANDSOCKET);
        } else if (DeclIsWord(token, "universalJoint")) {
            parsed = ParseConstraint(lexer, AF_CONSTRAINT_UNIVERSAL);
        } else if (DeclIsWord(token, "hinge")) {
            parsed = ParseConstraint(lexer, AF_CONSTRAINT_HINGE);
        } else if (DeclIsWord(token, "slider")) {
            parsed = ParseConstraint(lexer, AF_CONSTRAINT_SLIDER);
        } else if (DeclIsWord(token, "spring")) {
            parsed = ParseConstraint(lexer, AF_CONSTRAINT_SPRING);
        } else {
            lexer.Error("unknown keyword %s", token.text.c_str());
        }
        if (!parsed) {
            return false;
        }
    }
    // Problems found here are reported through the lexer but do not change the result: Parse still
    // returns true.
    ReportDuplicateNames(lexer);
    // Done after all blocks are read, since ParseConstraint takes the first body in text order as
    // the default for body1. Constraints hold body names rather than list positions, so moving
    // bodies does not disturb them.
    MoveOriginBodyFirst();
    return true;
}

// One message per pair of equal names, counted through a map instead of
// comparing every pair.
void zkDeclAF::ReportDuplicateNames(zkLexer& lexer) const {
    // Maps a name to the number of earlier records that carry it; a name not yet seen starts at 0.
    // Three bodies of the same name give 0, then 1, then 2 messages, which is 3, one for each
    // pair.
    std::unordered_map<std::string, int> seen;
    for (int i = 0; i < bodies.Num(); i++) {
        int& earlier = seen[bodies[i]->name.c_str()];
        for (int k = 0; k < earlier; k++) {
            lexer.Error("two bodies with the same name \"%s\"", bodies[i]->name.c_str());
        }
        earlier++;
    }
    // Bodies and constraints are counted apart, so a body and a constraint may share a name.
    seen.clear();
    for (int i = 0; i < constraints.Num(); i++) {
        int& earlier = seen[constraints[i]->name.c_str()];
        for (int k = 0; k < earlier; k++) {
            lexer.Error("two constraints with the same name \"%s\"", constraints[i]->name.c_str());
        }
        earlier++;
    }
    for (int i = 0; i < constraints.Num(); i++) {
        if (constraints[i]->body1.Length() == 0) {
            lexer.Error("no valid body1 specified for constraint '%s'", constraints[i]->name.c_str());
        }
        // body2 starts as "world", so it is empty only when the text itself gives an empty name.
        if (constraints[i]->body2.Length() == 0) {
            lexer.Error("no valid body2 specified for constraint '%s'", constraints[i]->name.c_str());
        }
    }
}

// Swaps instead of shifting: the order A, B, O with O bound to "origin" becomes O, B, A. Only the
// first match is moved, and a list without one keeps its order.
void zkDeclAF::MoveOriginBodyFirst() {
    for (int i = 0; i < bodies.Num(); i++) {
        if (bodies[i]->jointName == "origin") {
            zkDeclAFBody* origin = bodies[i];
            bodies[i] = bodies[0];
            bodies[0] = origin;
            return;
        }
    }
}

// Settings read before a failing one stay in force, since each is stored as soon as it is parsed.
bool zkDeclAF::ParseSettings(zkLexer& lexer) {
    if (!lexer.ExpectTokenString("{")) {
        return false;
    }
    zkToken token;
    while (lexer.ReadToken(&token) && token != "}") {
        if (!ParseSetting(lexer, token)) {
            return false;
        }
    }
    return true;
}

// Handles one setting whose keyword has already been read, and must consume exactly its operands,
// because ParseSettings takes the next token as a new keyword.
bool zkDeclAF::ParseSetting(zkLexer& lexer, const zkToken& token) {
    zkToken operand;
    // All four words take a quoted string, but only model and skin are stored. The strings of mesh
    // and anim are read and dropped so that texts using them still parse.
    if (DeclIsWord(token, "mesh") || DeclIsWord(token, "anim") || DeclIsWord(token, "model") ||
        DeclIsWord(token, "skin")) {
        if (!lexer.ExpectTokenType(TokenType_String, 0, &operand)) {
            return false;
        }
        if (DeclIsWord(token, "model")) {
            model = operand.text;
        } else if (DeclIsWord(token, "skin")) {
            skin = operand.text;
        }
    } else if (DeclIsWord(token, "friction")) {
        // Read into a local array first, so a list broken by a missing comma leaves the current
        // defaults untouched.
        float numbers[3];
        if (!ParseFloatList(lexer, numbers, 3)) {
            return false;
        }
        defaultLinearFriction = numbers[0];
        defaultAngularFriction = numbers[1];
        defaultContactFriction = numbers[2];
        // The fourth number, the constraint friction, is optional. "friction 0.01, 0.01, 0.8"
        // keeps the previous constraint friction, while a further ", 0.5" sets it.
        if (lexer.CheckTokenString(",")) {
            defaultConstraintFriction = lexer.ParseFloat();
        }
    } else if (DeclIsWord(token, "suspendSpeed")) {
        float numbers[SUSPEND_NUMBERS];
        if (!ParseFloatList(lexer, numbers, SUSPEND_NUMBERS)) {
            return false;
        }
        // The first pair is velocity and the second acceleration: "20, 30, 40, 60" gives
        // velocities 20 and 30 and accelerations 40 and 60.
        suspendVelocity[0] = numbers[0];
        suspendVelocity[1] = numbers[1];
        suspendAcceleration[0] = numbers[2];
        suspendAcceleration[1] = numbers[3];
    } else if (DeclIsWord(token, "totalMass")) {
        totalMass = lexer.ParseFloat();
    } else if (DeclIsWord(token, "noMoveTime")) {
        noMoveTime = lexer.ParseFloat();
    } else if (DeclIsWord(token, "noMoveTranslation")) {
        noMoveTranslation = lexer.ParseFloat();
    } else if (DeclIsWord(token, "noMoveRotation")) {
        noMoveRotation = lexer.ParseFloat();
    } else if (DeclIsWord(token, "minMoveTime")) {
        minMoveTime = lexer.ParseFloat();
    } else if (DeclIsWord(token, "maxMoveTime")) {
        maxMoveTime = lexer.ParseFloat();
    } else if (DeclIsWord(token, "contents")) {
        return ParseContents(lexer, contents);
    } else if (DeclIsWord(token, "clipMask")) {
        return ParseContents(lexer, clipMask);
    } else if (DeclIsWord(token, "selfCollision")) {
        selfCollision = lexer.ParseBool();
    } else if (DeclIsWord(token, "fastEval")) {
        // A bare fastEval counts as true only when it is the last word of the block. Text that
        // ends right after the keyword leaves the flag as it was.
        if (!lexer.ReadToken(&operand)) {
            return true;
        }
        if (operand == "1" || DeclIsWord(operand, "true")) {
            fastEval = true;
        } else if (operand == "0" || DeclIsWord(operand, "false")) {
            fastEval = false;
        } else if (operand == "}") {
            // The block's closing brace stands where the value was left out.
            lexer.UnreadToken(&operand);
            fastEval = true;
        } else {
            lexer.Error("expected boolean value for fastEval");
            return false;
        }
    } else {
        lexer.Error("unknown token %s in settings", token.text.c_str());
        return false;
    }
    return true;
}

// Gathers the list into one string and lets ContentsFromString decode it. The result replaces the
// old bits of out instead of adding to them, so a body's own list overrides the mask copied from
// the settings.
bool zkDeclAF::ParseContents(zkLexer& lexer, int& out) const {
    zkStr list;
    zkToken token;
    if (lexer.ReadToken(&token)) {
        list += token.text;
        // The list goes on only while a comma follows, which leaves the next keyword in the lexer
        // for the caller.
        while (lexer.CheckTokenString(",")) {
            list += ",";
            if (!lexer.ReadToken(&token)) {
                break;
            }
            list += token.text;
        }
    }
    out = ContentsFromString(list.c_str());
    return true;
}

// Combines the words from left to right: "solid, corpse" gives 0x1 | 0x400 = 0x401. An empty text
// gives 0.
int zkDeclAF::ContentsFromString(const char* text) {
    zkLexer lexer(text, static_cast<int>(std::strlen(text)), "zkDeclAF::ContentsFromString");
    int bits = 0;
    zkToken token;
    while (lexer.ReadToken(&token)) {
        if (token == ",") {
            continue;
        }
        // Clears what came before but does not end the list, so "body, none, corpse" gives 0x400.
        if (DeclIsWord(token, "none")) {
            bits = 0;
            continue;
        }
        const ContentWord* match = nullptr;
        for (const ContentWord& word : CONTENT_WORDS) {
            if (DeclIsWord(token, word.word)) {
                match = &word;
            }
        }
        if (match == nullptr) {
            // An unknown word ends the list without a message. The bits collected so far are kept
            // and later words are ignored.
            break;
        }
        bits |= match->bits;
    }
    return bits;
}

// Recomputes the value of each vector in the records for the given pose, overwriting the previous
// result, so it can be called again for another pose. Vectors the text never mentioned are
// constants and resolve to their defaults. A vector field added to either record class needs its
// own line here, or its joint expression is never evaluated.
void zkDeclAF::ResolveJointVectors(jointTransformFunc_t callback, const zkJointMat* frame, void* modelHandle) {
    const char* declName = GetName();
    for (int i = 0; i < bodies.Num(); i++) {
        zkDeclAFBody& body = *bodies[i];
        body.shapeVec1.Resolve(declName, callback, frame, modelHandle);
        body.shapeVec2.Resolve(declName, callback, frame, modelHandle);
        body.origin.Resolve(declName, callback, frame, modelHandle);
        body.frictionDirection.Resolve(declName, callback, frame, modelHandle);
        body.contactMotorDirection.Resolve(declName, callback, frame, modelHandle);
    }
    for (int i = 0; i < constraints.Num(); i++) {
        zkDeclAFConstraint& constraint = *constraints[i];
        constraint.anchor.Resolve(declName, callback, frame, modelHandle);
        constraint.anchor2.Resolve(declName, callback, frame, modelHandle);
        constraint.shaft[0].Resolve(declName, callback, frame, modelHandle);
        constraint.shaft[1].Resolve(declName, callback, frame, modelHandle);
        constraint.axis.Resolve(declName, callback, frame, modelHandle);
        constraint.limitAxis.Resolve(declName, callback, frame, modelHandle);
    }
}

// Reads a constant "( x, y, z )", "joint( a )", "bonecenter( a, b )" or "bonedir( a, b )", each
// with an optional minus in front. Joint names are only stored here, since no pose is known yet.
bool zkDeclAFVector::Parse(zkLexer& lexer) {
    zkToken token;
    // Reset because the same vector may be parsed more than once when a keyword is repeated in a
    // block.
    negate = false;
    if (!lexer.ReadToken(&token)) {
        return false;
    }
    if (token == "-") {
        negate = true;
        if (!lexer.ReadToken(&token)) {
            return false;
        }
    }
    if (token == "(") {
        type = AF_VEC_CONSTANT;
        // Writes three floats starting at x, which relies on x, y and z lying next to each other
        // in zkVec3.
        if (!ParseFloatList(lexer, &constant.x, 3)) {
            return false;
        }
        // The sign is not applied yet: after "-( 1, 2, 3 )" value holds (1, 2, 3) until Resolve
        // turns it into (-1, -2, -3).
        value = constant;
    } else if (token == "joint") {
        type = AF_VEC_JOINT;
        if (!lexer.ExpectTokenString("(")) {
            return false;
        }
        joint1 = DeclReadValue(lexer);
    } else if (token == "bonecenter" || token == "bonedir") {
        type = token == "bonecenter" ? AF_VEC_BONECENTER : AF_VEC_BONEDIR;
        if (!lexer.ExpectTokenString("(")) {
            return false;
        }
        joint1 = DeclReadValue(lexer);
        if (!lexer.ExpectTokenString(",")) {
            return false;
        }
        joint2 = DeclReadValue(lexer);
    } else {
        lexer.Error("unknown token %s in vector", token.text.c_str());
        return false;
    }
    // A missing ")" is reported; the vector still counts as read.
    lexer.ExpectTokenString(")");
    return true;
}

namespace {

// The position of a joint, or the origin with a warning naming the expression.
zkVec3 JointPosition(const zkStr& joint, const char* expression, const char* declName,
                     jointTransformFunc_t callback, const zkJointMat* frame, void* model) {
    zkVec3 position(0.0f, 0.0f, 0.0f);
    zkMat3 axis;
    // A missing callback is treated like an unknown joint. The zero vector is returned explicitly,
    // so nothing a failed callback may have written to position gets out.
    if (callback == nullptr || !callback(model, frame, joint.c_str(), position, axis)) {
        common->Warning("invalid joint %s in %s() in '%s'", joint.c_str(), expression, declName);
        return zkVec3(0.0f, 0.0f, 0.0f);
    }
    return position;
}

}  // namespace

// Starts from the parsed data and not from the old value, so the negation at the end does not flip
// back and forth over repeated calls.
void zkDeclAFVector::Resolve(const char* declName, jointTransformFunc_t callback, const zkJointMat* frame,
                             void* model) {
    switch (type) {
        case AF_VEC_CONSTANT:
            value = constant;
            break;
        case AF_VEC_JOINT:
            value = JointPosition(joint1, "joint", declName, callback, frame, model);
            break;
        case AF_VEC_BONECENTER: {
            // Looked up one after the other so the warnings come in the text's order.
            const zkVec3 start = JointPosition(joint1, "bonecenter", declName, callback, frame, model);
            // The midpoint of the two joints: (0, 0, 0) and (4, 0, 10) give (2, 0, 5). If one
            // joint is unknown it counts as the origin, and the result is half the other's
            // position.
            value = (start + JointPosition(joint2, "bonecenter", declName, callback, frame, model)) * 0.5f;
            break;
        }
        case AF_VEC_BONEDIR: {
            const zkVec3 start = JointPosition(joint1, "bonedir", declName, callback, frame, model);
            // Points from the first joint to the second and keeps the full distance as its length:
            // (1, 0, 0) and (4, 0, 10) give (3, 0, 10).
            value = JointPosition(joint2, "bonedir", declName, callback, frame, model) - start;
            break;
        }
        default:
            value.Zero();
            break;
    }
    if (negate) {
        value = -value;
    }
}
