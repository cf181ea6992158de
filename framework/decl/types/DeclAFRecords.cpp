// Articulated figures: body and constraint blocks.

#include "framework/decl/types/DeclAF.h"

#include "framework/decl/types/DeclParseHelpers.h"

namespace {

// Reads the body and constraint blocks of an articulated figure into records that the figure's
// lists own. Each block method creates a record, fills it with defaults, appends it, and then
// passes one keyword at a time to an item method until the closing brace. A false result from an
// item goes straight up and ends the whole parse, with the partly filled record still in its list.
// Vectors are only parsed here, and their joint expressions stay unresolved.
constexpr int INERTIA_NUMBERS = 9;
// Also the number of angles after a hinge's limit keyword.
constexpr int PYRAMID_ANGLES = 3;
// Every constraint kind but the fixed one starts with this friction,
// whatever the settings give.
constexpr float JOINT_FRICTION = 0.5f;

// Indexed by constraint type for error messages, so the order must follow declAFConstraintType_t.
// The types start at 1, and the first entry only fills index 0.
const char* const CONSTRAINT_WORDS[] = {
    "", "fixed joint", "ball and socket joint", "universal joint", "hinge", "slider", "spring",
};

struct ShapeWord {
    const char* word;
    int type;
};

// Words and type values are paired explicitly, so the order of this table does not matter.
const ShapeWord SHAPE_WORDS[] = {
    {"box", AF_MODEL_BOX},           {"octahedron", AF_MODEL_OCTAHEDRON}, {"dodecahedron", AF_MODEL_DODECAHEDRON},
    {"cylinder", AF_MODEL_CYLINDER}, {"cone", AF_MODEL_CONE},             {"bone", AF_MODEL_BONE},
};

// Leaves out unchanged when the next token is not a quoted string, so a default already in the
// field survives the failure.
bool ReadQuoted(zkLexer& lexer, zkStr& out) {
    zkToken token;
    if (!lexer.ExpectTokenType(TokenType_String, 0, &token)) {
        return false;
    }
    out = token.text;
    return true;
}

bool ExpectComma(zkLexer& lexer) {
    return lexer.ExpectTokenString(",");
}

}  // namespace

bool zkDeclAF::ParseBody(zkLexer& lexer) {
    // Appended before its name is read, so a failed body still leaves a record.
    zkDeclAFBody* body = new zkDeclAFBody;
    // The settings are copied now, before any item is read, so items in the block can override
    // them and a later settings block does not reach this body.
    body->contents = contents;
    body->clipMask = clipMask;
    body->selfCollision = selfCollision;
    body->linearFriction = defaultLinearFriction;
    body->angularFriction = defaultAngularFriction;
    body->contactFriction = defaultContactFriction;
    bodies.Append(body);

    if (!ReadQuoted(lexer, body->name)) {
        return false;
    }
    // Compared without regard to case. "world" is what a constraint names when it is not tied to a
    // body, so a body of that name would be ambiguous.
    if (zkStr::CompareNoCase(body->name.c_str(), "origin") == 0 ||
        zkStr::CompareNoCase(body->name.c_str(), "world") == 0) {
        lexer.Error("a body may not be named \"origin\" or \"world\"");
        return false;
    }
    if (!lexer.ExpectTokenString("{")) {
        return false;
    }
    // Needed because jointName already starts as "origin": the field alone cannot tell whether the
    // text named a joint.
    bool namedJoint = false;
    zkToken token;
    while (lexer.ReadToken(&token) && token != "}") {
        if (!ParseBodyItem(lexer, token, *body, namedJoint)) {
            return false;
        }
    }
    if (!namedJoint) {
        lexer.Error("no joint set for body");
        return false;
    }
    // Added after the block has been read, because a clipMask item replaces the whole mask and
    // would wipe the bit if it were set earlier. "clipMask solid, corpse" thus ends as 0x401 |
    // 0x20 = 0x421.
    body->clipMask |= AF_CONTENTS_MOVEABLECLIP;
    return true;
}

// Consumes the operands of one keyword. Repeated keywords are accepted, and the last one wins.
bool zkDeclAF::ParseBodyItem(zkLexer& lexer, const zkToken& token, zkDeclAFBody& body, bool& namedJoint) {
    if (DeclIsWord(token, "model")) {
        return ParseBodyModel(lexer, body);
    }
    if (DeclIsWord(token, "origin")) {
        return body.origin.Parse(lexer);
    }
    if (DeclIsWord(token, "angles")) {
        // Uses the vector reader for its "( a, b, c )" form, but angles are plain numbers with no
        // later resolve step. A joint expression therefore parses and leaves the angles at zero.
        zkDeclAFVector angles;
        if (!angles.Parse(lexer)) {
            return false;
        }
        body.angles.Zero();
        if (angles.type == AF_VEC_CONSTANT) {
            body.angles.Set(angles.constant.x, angles.constant.y, angles.constant.z);
        }
        return true;
    }
    if (DeclIsWord(token, "joint")) {
        // Set before the name is read, which is harmless: if reading the name fails, the whole
        // body fails.
        namedJoint = true;
        return ReadQuoted(lexer, body.jointName);
    }
    if (DeclIsWord(token, "mod")) {
        const zkStr mod = DeclReadValue(lexer);
        // "position" gives 1 and "both" gives 2, in either case of letters. Any other word,
        // including "orientation", gives 0 without an error.
        body.jointMod = zkStr::CompareNoCase(mod.c_str(), "position") == 0 ? 1
                        : zkStr::CompareNoCase(mod.c_str(), "both") == 0   ? 2
                                                                            : 0;
        return true;
    }
    if (DeclIsWord(token, "density")) {
        body.density = lexer.ParseFloat();
    } else if (DeclIsWord(token, "inertiaScale")) {
        // Fills nine floats from the first element of the first row, which relies on the three
        // rows of zkMat3 being contiguous.
        return lexer.Parse1DMatrix(INERTIA_NUMBERS, &body.inertiaScale[0].x);
    } else if (DeclIsWord(token, "friction")) {
        body.linearFriction = lexer.ParseFloat();
        if (!ExpectComma(lexer)) {
            return false;
        }
        body.angularFriction = lexer.ParseFloat();
        if (!ExpectComma(lexer)) {
            return false;
        }
        body.contactFriction = lexer.ParseFloat();
    } else if (DeclIsWord(token, "contents")) {
        return ParseContents(lexer, body.contents);
    } else if (DeclIsWord(token, "clipMask")) {
        return ParseContents(lexer, body.clipMask);
    } else if (DeclIsWord(token, "selfCollision")) {
        body.selfCollision = lexer.ParseBool();
    } else if (DeclIsWord(token, "containedJoints")) {
        return ReadQuoted(lexer, body.containedJoints);
    } else if (DeclIsWord(token, "frictionDirection")) {
        return body.frictionDirection.Parse(lexer);
    } else if (DeclIsWord(token, "contactMotorDirection")) {
        return body.contactMotorDirection.Parse(lexer);
    } else {
        lexer.Error("unknown token %s in body", token.text.c_str());
        return false;
    }
    return true;
}

// Reads "shape( vector, vector )", with one more number for some shapes. Both vectors may be joint
// expressions, so a shape can follow the pose. A cylinder is written as "cylinder( ( -5, -5, -10
// ), ( 5, 5, 10 ), 8 )", which sets numSides to 8.
bool zkDeclAF::ParseBodyModel(zkLexer& lexer, zkDeclAFBody& body) {
    zkToken shape;
    if (!lexer.ReadToken(&shape)) {
        return false;
    }
    if (DeclIsWord(shape, "custom")) {
        lexer.Error("custom models not yet implemented");
        return false;
    }
    const ShapeWord* match = nullptr;
    for (const ShapeWord& word : SHAPE_WORDS) {
        if (DeclIsWord(shape, word.word)) {
            match = &word;
        }
    }
    if (match == nullptr) {
        lexer.Error("unkown model type %s", shape.text.c_str());
        return false;
    }
    body.modelType = match->type;
    if (!lexer.ExpectTokenString("(") || !body.shapeVec1.Parse(lexer) || !ExpectComma(lexer) ||
        !body.shapeVec2.Parse(lexer)) {
        return false;
    }
    // Cylinder and cone need a side count and bone needs a width. The other shapes take no third
    // operand, so for them a comma here fails at the closing parenthesis.
    if (match->type == AF_MODEL_CYLINDER || match->type == AF_MODEL_CONE) {
        if (!ExpectComma(lexer)) {
            return false;
        }
        body.numSides = lexer.ParseInt();
    } else if (match->type == AF_MODEL_BONE) {
        if (!ExpectComma(lexer)) {
            return false;
        }
        body.width = lexer.ParseFloat();
    }
    return lexer.ExpectTokenString(")");
}

bool zkDeclAF::ParseConstraint(zkLexer& lexer, int type) {
    zkDeclAFConstraint* constraint = new zkDeclAFConstraint;
    // Takes the first body read so far, by name. A constraint placed before all bodies starts with
    // "world" instead, so block order matters when body1 is left out.
    constraint->body1 = bodies.Num() > 0 ? bodies[0]->name : zkStr("world");
    // Lasts only for a fixed constraint; the other kinds are set to JOINT_FRICTION below.
    constraint->friction = defaultConstraintFriction;
    constraints.Append(constraint);

    if (!ReadQuoted(lexer, constraint->name) || !lexer.ExpectTokenString("{")) {
        return false;
    }
    // Must be set before the items are read, since ParseConstraintItem decides by type which words
    // are allowed. If the header fails, the record keeps the class default, universal.
    constraint->type = type;
    constraint->limit = AF_LIMIT_NONE;
    if (type != AF_CONSTRAINT_FIXED) {
        constraint->friction = JOINT_FRICTION;
    }
    if (type == AF_CONSTRAINT_BALLANDSOCKET || type == AF_CONSTRAINT_UNIVERSAL || type == AF_CONSTRAINT_HINGE) {
        constraint->anchor = zkDeclAFVector();
    }
    // Replaces the default shaft (0, 0, -1) with a zero vector, so an unspecified shaft can be
    // told from a given one. The remaining kinds keep the class default.
    if (type == AF_CONSTRAINT_BALLANDSOCKET || type == AF_CONSTRAINT_UNIVERSAL) {
        constraint->shaft[0] = zkDeclAFVector();
    }
    if (type == AF_CONSTRAINT_UNIVERSAL) {
        constraint->shaft[1] = zkDeclAFVector();
    }
    // A hinge starts with a zero axis, while a slider keeps the default (1, 0, 0) when its block
    // has no axis.
    if (type == AF_CONSTRAINT_HINGE) {
        constraint->axis = zkDeclAFVector();
    }
    zkToken token;
    while (lexer.ReadToken(&token) && token != "}") {
        if (!ParseConstraintItem(lexer, token, *constraint)) {
            return false;
        }
    }
    return true;
}

// "angle , angle , ..." into the first count limit angles.
bool zkDeclAF::ParseLimitAngles(zkLexer& lexer, zkDeclAFConstraint& constraint, int count) {
    // Entries from count upward are not touched. A cone limit with a count of 1 leaves the second
    // and third angles as they were.
    for (int i = 0; i < count; i++) {
        if (i > 0 && !ExpectComma(lexer)) {
            return false;
        }
        constraint.limitAngles[i] = lexer.ParseFloat();
    }
    return true;
}

// The same word can be valid in one kind of constraint and an error in another, so most tests
// check the type first. A word that fits no test for this type falls through to the error at the
// end.
bool zkDeclAF::ParseConstraintItem(zkLexer& lexer, const zkToken& token, zkDeclAFConstraint& c) {
    const int type = c.type;
    if (DeclIsWord(token, "body1")) {
        return ReadQuoted(lexer, c.body1);
    }
    if (DeclIsWord(token, "body2")) {
        return ReadQuoted(lexer, c.body2);
    }
    const bool jointed = type == AF_CONSTRAINT_BALLANDSOCKET || type == AF_CONSTRAINT_UNIVERSAL;
    // A fixed constraint has no friction item. Its value comes from the settings alone, and the
    // word is reported as unknown there.
    if (type != AF_CONSTRAINT_FIXED && DeclIsWord(token, "friction")) {
        c.friction = lexer.ParseFloat();
        return true;
    }
    if ((jointed || type == AF_CONSTRAINT_HINGE) && DeclIsWord(token, "anchor")) {
        return c.anchor.Parse(lexer);
    }
    if ((type == AF_CONSTRAINT_HINGE || type == AF_CONSTRAINT_SLIDER) && DeclIsWord(token, "axis")) {
        return c.axis.Parse(lexer);
    }
    // A hinge limit is stored as a cone type but has three angles and no axis of its own: "limit
    // 10, 45, 0" fills limitAngles with 10, 45 and 0.
    if (type == AF_CONSTRAINT_HINGE && DeclIsWord(token, "limit")) {
        c.limit = AF_LIMIT_CONE;
        return ParseLimitAngles(lexer, c, PYRAMID_ANGLES);
    }
    if (type == AF_CONSTRAINT_UNIVERSAL && DeclIsWord(token, "shafts")) {
        // Stops at the first failure; if the comma is missing, the first shaft is already stored
        // and the second keeps its earlier value.
        return c.shaft[0].Parse(lexer) && ExpectComma(lexer) && c.shaft[1].Parse(lexer);
    }
    // The axis comes first, then one angle for a cone or three for a pyramid. In a universal
    // joint, "conelimit ( 0, 0, 1 ), 45" sets limitAxis to (0, 0, 1) and limitAngles[0] to 45.
    if (jointed && (DeclIsWord(token, "conelimit") || DeclIsWord(token, "pyramidlimit"))) {
        const bool cone = DeclIsWord(token, "conelimit");
        c.limit = cone ? AF_LIMIT_CONE : AF_LIMIT_PYRAMID;
        if (!c.limitAxis.Parse(lexer) || !ExpectComma(lexer)) {
            return false;
        }
        if (!ParseLimitAngles(lexer, c, cone ? 1 : PYRAMID_ANGLES)) {
            return false;
        }
        // The ball-and-socket joint also gives the shaft the limit turns about.
        if (type == AF_CONSTRAINT_BALLANDSOCKET) {
            // Required here, not optional: a ball-and-socket limit without the trailing comma and
            // shaft fails the parse.
            return ExpectComma(lexer) && c.shaft[0].Parse(lexer);
        }
        return true;
    }
    if (type == AF_CONSTRAINT_SPRING) {
        if (DeclIsWord(token, "anchor1")) {
            // The spring's "anchor1" shares the anchor field that other kinds fill with the word
            // "anchor", which a spring does not accept.
            return c.anchor.Parse(lexer);
        }
        if (DeclIsWord(token, "anchor2")) {
            return c.anchor2.Parse(lexer);
        }
        // Pairs each word with the address of its field in this constraint, so the table is built
        // anew on each call. Another plain number for springs needs just one more row.
        const struct {
            const char* word;
            float* field;
        } numbers[] = {{"stretch", &c.stretch},       {"compress", &c.compress},   {"damping", &c.damping},
                       {"restLength", &c.restLength}, {"minLength", &c.minLength}, {"maxLength", &c.maxLength}};
        for (const auto& number : numbers) {
            if (DeclIsWord(token, number.word)) {
                *number.field = lexer.ParseFloat();
                return true;
            }
        }
    }
    lexer.Error("unknown token %s in %s", token.text.c_str(), CONSTRAINT_WORDS[type]);
    return false;
}
