// Articulated figures: settings, bodies, constraints, content lists, the
// origin body, failures that keep partial records and joint resolution.

#include <cstring>
#include <string>
#include <vector>

#include "framework/decl/types/DeclAF.h"
#include "tests/framework/decl/DeclFixture.h"

namespace {

// A model with the joints "a" at (0, 0, 10) and "b" at (0, 0, 30).
bool TwoJoints(void*, const zkJointMat*, const char* jointName, zkVec3& origin, zkMat3& axis) {
    // Both joints are unrotated, so the expected vectors can be worked out from the origins alone.
    axis = zkMat3(1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f);
    if (std::strcmp(jointName, "a") == 0) {
        origin.Set(0.0f, 0.0f, 10.0f);
        return true;
    }
    if (std::strcmp(jointName, "b") == 0) {
        origin.Set(0.0f, 0.0f, 30.0f);
        return true;
    }
    // An unknown name leaves the origin unset and returns false, which leads to the "invalid
    // joint" warnings.
    return false;
}

class DeclAFs : public DeclTest {
protected:
    // Stores the text under the name "f", starts the manager and only then registers the folder,
    // so the file is in place when the folder is added. The const is cast away because some tests
    // call ResolveJointVectors, which changes the record.
    zkDeclAF* Load(const std::string& body) {
        AddFile("af/f.af", "articulatedFigure f " + body + "\n");
        Start();
        declManagerLocal.AddDeclFolder("af", ".af", DECL_AF);
        return const_cast<zkDeclAF*>(static_cast<const zkDeclAF*>(declManagerLocal.FindType(DECL_AF, "f", true)));
    }
};

TEST_F(DeclAFs, SettingsBodiesAndTheOriginBodyFirst) {
    zkDeclAF* af = Load(
        "{ settings { model \"m\" skin \"s\" friction 0.1, 0.2, 0.3, 0.9 suspendSpeed 1, 2, 3, 4 totalMass 80"
        " noMoveTime 2 contents body, corpse clipMask solid selfCollision 0 fastEval }\n"
        "body \"first\" { joint \"hip\" model cylinder( ( 1, 2, 3 ), ( 4, 5, 6 ), 8 ) density 0.5"
        " angles ( 10, 20, 30 ) mod both inertiaScale ( 1 0 0 0 2 0 0 0 3 ) }\n"
        "body \"second\" { joint \"knee\" model bone( joint( a ), -bonecenter( a, b ), 4.5 ) friction 1, 2, 3"
        " containedJoints \"*knee\" clipMask solid }\n"
        "body \"third\" { joint \"origin\" } }");
    EXPECT_EQ(af->GetState(), DS_PARSED);
    EXPECT_STREQ(af->model.c_str(), "m");
    // The four friction numbers are linear, angular, contact and constraint friction, so 0.9 is
    // the constraint value. The last two suspendSpeed numbers are accelerations, which puts 4 at
    // index 1.
    EXPECT_EQ(af->defaultConstraintFriction, 0.9f);
    EXPECT_EQ(af->suspendAcceleration[1], 4.0f);
    EXPECT_EQ(af->totalMass, 80.0f);
    EXPECT_EQ(af->contents, AF_CONTENTS_BODY | AF_CONTENTS_CORPSE);
    EXPECT_FALSE(af->selfCollision);
    EXPECT_TRUE(af->fastEval);
    ASSERT_EQ(af->bodies.Num(), 3);
    // The body on the joint "origin" trades places with the one at index 0. This is a swap and not
    // a shift: "second" stays at 1 and "first" goes to 2.
    EXPECT_STREQ(af->bodies[0]->name.c_str(), "third");
    EXPECT_STREQ(af->bodies[2]->name.c_str(), "first");

    const zkDeclAFBody& first = *af->bodies[2];
    EXPECT_EQ(first.modelType, AF_MODEL_CYLINDER);
    EXPECT_EQ(first.numSides, 8);
    EXPECT_EQ(first.shapeVec2.value, zkVec3(4.0f, 5.0f, 6.0f));
    EXPECT_EQ(first.angles, zkAngles(10.0f, 20.0f, 30.0f));
    EXPECT_EQ(first.jointMod, 2);
    EXPECT_EQ(first.inertiaScale[2][2], 3.0f);
    // The body sets no friction, contents or selfCollision of its own, so these come from the
    // settings block.
    EXPECT_EQ(first.linearFriction, 0.1f);
    EXPECT_EQ(first.contents, AF_CONTENTS_BODY | AF_CONTENTS_CORPSE);
    // The mask also comes from the settings, but a body adds the moveable clip bit to it.
    EXPECT_EQ(first.clipMask, AF_CONTENTS_SOLID | AF_CONTENTS_MOVEABLECLIP);
    EXPECT_FALSE(first.selfCollision);

    const zkDeclAFBody& second = *af->bodies[1];
    EXPECT_EQ(second.modelType, AF_MODEL_BONE);
    EXPECT_EQ(second.width, 4.5f);
    EXPECT_EQ(second.shapeVec1.type, AF_VEC_JOINT);
    EXPECT_EQ(second.shapeVec2.type, AF_VEC_BONECENTER);
    // The minus sign is kept as a flag beside the joint names, because the value is not known
    // until the joints are resolved.
    EXPECT_TRUE(second.shapeVec2.negate);
    EXPECT_STREQ(second.shapeVec2.joint2.c_str(), "b");
    // A body takes three friction numbers, without the constraint friction of the settings block,
    // so 3 is the contact value.
    EXPECT_EQ(second.contactFriction, 3.0f);
    EXPECT_STREQ(second.containedJoints.c_str(), "*knee");

    const zkDeclAFBody& third = *af->bodies[0];
    // Without a model keyword a body is a box reaching 10 units from its centre to each side.
    EXPECT_EQ(third.modelType, AF_MODEL_BOX);
    EXPECT_EQ(third.shapeVec1.value, zkVec3(-10.0f, -10.0f, -10.0f));
    EXPECT_EQ(third.shapeVec2.value, zkVec3(10.0f, 10.0f, 10.0f));
}

TEST_F(DeclAFs, ContentListsStopAtAnUnknownWord) {
    // The bits are added from left to right. "none" clears what came before, so
    // "corpse,none,solid" leaves only 0x1. An unknown word ends the reading but keeps the bits so
    // far: "trigger" leaves 0x1 from "solid", and "corpse" is not reached. Case does not matter,
    // and an empty list gives 0.
    const struct {
        const char* list;
        int bits;
    } cases[] = {
        {"solid,corpse", 0x401}, {"corpse,none,solid", 0x1}, {"solid,trigger,corpse", 0x1},
        {"PlayerClip,monsterclip", 0x18}, {"", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(zkDeclAF::ContentsFromString(c.list), c.bits) << c.list;
    }
}

TEST_F(DeclAFs, ConstraintsTakeTheirDefaultsAndKeywords) {
    zkDeclAF* af = Load(
        "{ settings { friction 0.01, 0.01, 0.8, 0.9 }\n"
        "fixed \"early\" { }\n"
        "body \"b1\" { joint \"origin\" }\n"
        "hinge \"h\" { body2 \"b1\" anchor ( 1, 2, 3 ) axis ( 0, 0, 1 ) limit 10, 20, 30 }\n"
        "fixed \"late\" { body1 \"b1\" }\n"
        "ballAndSocketJoint \"ball\" { pyramidlimit ( 0, 0, 1 ), 5, 6, 7, ( 1, 0, 0 ) friction 0.2 }\n"
        "universalJoint \"u\" { shafts ( 0, 0, 1 ), ( 0, 1, 0 ) conelimit ( 1, 0, 0 ), 45 }\n"
        "slider \"sl\" { axis ( 1, 1, 0 ) }\n"
        "spring \"sp\" { anchor1 ( 1, 0, 0 ) anchor2 ( 2, 0, 0 ) stretch 3 restLength 4 maxLength 9 } }");
    EXPECT_EQ(af->GetState(), DS_PARSED);
    // Constraints keep the order of the text, which the indices below rely on.
    ASSERT_EQ(af->constraints.Num(), 7);
    const zkDeclAFConstraint& early = *af->constraints[0];
    // No body has been read at this point, so body1 falls back to "world". The hinge comes after
    // "b1" and gets that body as its default.
    EXPECT_STREQ(early.body1.c_str(), "world");
    EXPECT_EQ(early.friction, 0.9f);

    const zkDeclAFConstraint& hinge = *af->constraints[1];
    EXPECT_EQ(hinge.type, AF_CONSTRAINT_HINGE);
    EXPECT_STREQ(hinge.body1.c_str(), "b1");
    // A hinge starts with its own friction of 0.5, while the fixed constraints take 0.9 from the
    // settings.
    EXPECT_EQ(hinge.friction, 0.5f);
    EXPECT_EQ(hinge.limit, AF_LIMIT_CONE);
    // The three hinge angles fill limitAngles in order, and the limit is stored as a cone.
    EXPECT_EQ(hinge.limitAngles[2], 30.0f);
    EXPECT_EQ(hinge.anchor.value, zkVec3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(af->constraints[2]->friction, 0.9f);

    const zkDeclAFConstraint& ball = *af->constraints[3];
    EXPECT_EQ(ball.limit, AF_LIMIT_PYRAMID);
    EXPECT_EQ(ball.limitAngles[1], 6.0f);
    // The vector after the three pyramid angles is stored as shaft[0]; the one before them is the
    // axis of the limit.
    EXPECT_EQ(ball.shaft[0].value, zkVec3(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(ball.friction, 0.2f);

    const zkDeclAFConstraint& universal = *af->constraints[4];
    EXPECT_EQ(universal.shaft[1].value, zkVec3(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(universal.limit, AF_LIMIT_CONE);
    EXPECT_EQ(universal.limitAngles[0], 45.0f);
    // The axis is kept as written and is not scaled to unit length.
    EXPECT_EQ(af->constraints[5]->axis.value, zkVec3(1.0f, 1.0f, 0.0f));
    const zkDeclAFConstraint& spring = *af->constraints[6];
    EXPECT_EQ(spring.anchor2.value, zkVec3(2.0f, 0.0f, 0.0f));
    EXPECT_EQ(spring.maxLength, 9.0f);
    // The spring names no compress value, so it stays 0 although stretch is set.
    EXPECT_EQ(spring.compress, 0.0f);
}

TEST_F(DeclAFs, SettingsAffectOnlyLaterBodies) {
    zkDeclAF* af = Load(
        "{ body \"before\" { joint \"origin\" }\n"
        "settings { friction 0.5, 0.6, 0.7 contents solid }\n"
        "body \"after\" { joint \"x\" } }");
    // The body read before the settings block keeps the built-in defaults, since values are copied
    // into a body when it is read. It sits on "origin" and is already first, so the indices follow
    // the text.
    EXPECT_EQ(af->bodies[0]->linearFriction, 0.01f);
    EXPECT_EQ(af->bodies[0]->contents, AF_CONTENTS_CORPSE);
    EXPECT_EQ(af->bodies[1]->linearFriction, 0.5f);
    EXPECT_EQ(af->bodies[1]->contents, AF_CONTENTS_SOLID);
}

TEST_F(DeclAFs, FailuresKeepWhatWasReadAndAreNotDefaulted) {
    // The count includes the body that failed, because it is added to the list before its contents
    // are read. In the first case "a" is complete and "b" lacks a joint, which gives 2. Errors in
    // settings or a constraint leave 0 bodies.
    const struct {
        const char* body;
        const char* error;
        int bodies;
    } cases[] = {
        {"{ body \"a\" { joint \"origin\" } body \"b\" { model box( ( 0, 0, 0 ), ( 1, 1, 1 ) ) } }",
         "no joint set for body", 2},
        {"{ body \"world\" { joint \"x\" } }", "a body may not be named", 1},
        {"{ body \"a\" { joint \"x\" model custom } }", "custom models not yet implemented", 1},
        {"{ body \"a\" { joint \"x\" model sphere( ) } }", "unkown model type sphere", 1},
        {"{ body \"a\" { joint \"x\" wings 2 } }", "unknown token wings in body", 1},
        {"{ gizmo }", "unknown keyword gizmo", 0},
        {"{ settings { fastEval maybe } }", "expected boolean value for fastEval", 0},
        {"{ settings { gravity 1 } }", "unknown token gravity in settings", 0},
        {"{ hinge \"h\" { shafts ( 0, 0, 1 ), ( 0, 1, 0 ) } }", "unknown token shafts in hinge", 0},
        {"{ body \"a\" { joint \"x\" origin wobble( a ) } }", "unknown token wobble in vector", 1},
    };
    for (const auto& c : cases) {
        // Each case loads the same file and record name, so the manager has to start afresh or an
        // earlier record would be found.
        Reset();
        zkDeclAF* af = Load(c.body);
        EXPECT_TRUE(Warned(c.error)) << c.body;
        // A parse error gives a warning but does not replace the record with the default one, so
        // the part already read remains usable.
        EXPECT_EQ(af->GetState(), DS_PARSED) << c.body;
        EXPECT_EQ(af->bodies.Num(), c.bodies) << c.body;
    }
}

TEST_F(DeclAFs, ChecksReportDuplicatesWithoutFailing) {
    zkDeclAF* af = Load(
        "{ body \"a\" { joint \"origin\" } body \"a\" { joint \"x\" } body \"a\" { joint \"y\" }\n"
        "fixed \"c\" { body1 \"\" } fixed \"c\" { } }");
    int bodyPairs = 0;
    for (const std::string& warning : Warnings()) {
        bodyPairs += warning.find("two bodies with the same name \"a\"") != std::string::npos ? 1 : 0;
    }
    // One warning is given per pair, not per name: three bodies called "a" form the pairs 1-2, 1-3
    // and 2-3.
    EXPECT_EQ(bodyPairs, 3);
    EXPECT_TRUE(Warned("two constraints with the same name \"c\""));
    EXPECT_TRUE(Warned("no valid body1 specified for constraint 'c'"));
    // Both constraints stay in the list, although they share a name and the first has an empty
    // body1.
    EXPECT_EQ(af->constraints.Num(), 2);
}

TEST_F(DeclAFs, JointVectorsResolveRepeatably) {
    zkDeclAF* af = Load(
        "{ body \"a\" { joint \"origin\" model box( -( 1, 2, 3 ), bonedir( a, b ) ) origin -bonedir( a, b )"
        " frictionDirection joint( missing ) contactMotorDirection bonecenter( a, b ) }\n"
        "fixed \"f\" { } }");
    // The second pass must give the same vectors as the first. If resolving negated the stored
    // value in place, "-bonedir" would change from -20 to 20 on the second pass.
    for (int pass = 0; pass < 2; pass++) {
        af->ResolveJointVectors(TwoJoints, nullptr, nullptr);
        const zkDeclAFBody& body = *af->bodies[0];
        EXPECT_EQ(body.shapeVec1.value, zkVec3(-1.0f, -2.0f, -3.0f)) << pass;
        // The direction from "a" to "b" is 30 - 10 = 20 along z. The bone centre below is also 20,
        // as the midpoint (10 + 30) / 2.
        EXPECT_EQ(body.shapeVec2.value, zkVec3(0.0f, 0.0f, 20.0f)) << pass;
        EXPECT_EQ(body.origin.value, zkVec3(0.0f, 0.0f, -20.0f)) << pass;
        // A joint that cannot be found leaves a zero vector and a warning, and the other vectors
        // are still resolved.
        EXPECT_EQ(body.frictionDirection.value, zkVec3(0.0f, 0.0f, 0.0f)) << pass;
        EXPECT_EQ(body.contactMotorDirection.value, zkVec3(0.0f, 0.0f, 20.0f)) << pass;
        EXPECT_EQ(af->constraints[0]->shaft[1].value, zkVec3(0.0f, 0.0f, 1.0f)) << pass;
    }
    EXPECT_TRUE(Warned("invalid joint missing in joint() in 'f'"));
}

TEST_F(DeclAFs, UnknownJointsOfOneExpressionWarnInTheTextsOrder) {
    zkDeclAF* af = Load("{ body \"a\" { joint \"origin\" origin bonecenter( first, second ) } }");
    // C++ does not fix the order in which function arguments are evaluated, so the two lookups
    // have to be separate steps for the warnings to follow the text.
    af->ResolveJointVectors(TwoJoints, nullptr, nullptr);
    std::vector<std::string> joints;
    for (const std::string& warning : Warnings()) {
        if (warning.find("in bonecenter() in 'f'") != std::string::npos) {
            // Any matching warning that does not name "first" is taken as "second", so the list
            // shows both the order and the number of warnings.
            joints.push_back(warning.find("invalid joint first") != std::string::npos ? "first" : "second");
        }
    }
    EXPECT_EQ(joints, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(af->bodies[0]->origin.value, zkVec3(0.0f, 0.0f, 0.0f));
}

TEST_F(DeclAFs, TheDefaultTextGivesTheDefaults) {
    Start();
    declManagerLocal.AddDeclFolder("af", ".af", DECL_AF);
    const zkDeclAF* af = static_cast<const zkDeclAF*>(declManagerLocal.FindType(DECL_AF, "missing", true));
    // No file defines "missing", so the record is built from the default text. This has to parse
    // without a single warning.
    EXPECT_EQ(af->GetState(), DS_DEFAULTED);
    EXPECT_TRUE(Warnings().empty());
    EXPECT_EQ(af->defaultContactFriction, 0.8f);
    EXPECT_EQ(af->clipMask, AF_CONTENTS_SOLID | AF_CONTENTS_CORPSE);
    ASSERT_EQ(af->bodies.Num(), 1);
    EXPECT_STREQ(af->bodies[0]->name.c_str(), "body");
    // The moveable clip bit is present in the body's mask but not in the mask of the whole figure,
    // since it is added per body.
    EXPECT_EQ(af->bodies[0]->clipMask, AF_CONTENTS_SOLID | AF_CONTENTS_CORPSE | AF_CONTENTS_MOVEABLECLIP);
    EXPECT_EQ(af->bodies[0]->density, 0.2f);
}

}  // namespace
