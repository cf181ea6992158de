#ifndef FRAMEWORK_DECL_TYPES_DECLAF_H
#define FRAMEWORK_DECL_TYPES_DECLAF_H

// An articulated figure: global physics settings, rigid bodies bound to the
// joints of an animated model with simple collision shapes, and constraints
// between pairs of bodies (or a body and the world). The engine only parses
// and holds the description; the game builds the physics object after it
// has posed the model and called ResolveJointVectors, which turns the
// joint expressions of the text into coordinates for that pose.
//
// A failed parse keeps the records read so far and is not defaulted. The
// body bound to the joint "origin" is moved to the front of the list.

#include "baselib/containers/List.h"
#include "baselib/math/Angles.h"
#include "baselib/math/Matrix.h"
#include "baselib/math/Vector.h"
#include "baselib/text/Str.h"
#include "framework/decl/Decl.h"

class zkJointMat;
class zkLexer;
class zkToken;

// Content bits of the lists in the text.
enum afContents_t : int {
    AF_CONTENTS_SOLID = 0x1,
    AF_CONTENTS_PLAYERCLIP = 0x8,
    AF_CONTENTS_MONSTERCLIP = 0x10,
    AF_CONTENTS_MOVEABLECLIP = 0x20,
    AF_CONTENTS_BODY = 0x100,
    AF_CONTENTS_CORPSE = 0x400,
};

enum declAFVectorType_t : int {
    AF_VEC_CONSTANT = 0,
    AF_VEC_JOINT = 1,
    AF_VEC_BONECENTER = 2,
    AF_VEC_BONEDIR = 3,
};

enum declAFModelType_t : int {
    AF_MODEL_BOX = 1,
    AF_MODEL_OCTAHEDRON = 2,
    AF_MODEL_DODECAHEDRON = 3,
    AF_MODEL_CYLINDER = 4,
    AF_MODEL_CONE = 5,
    AF_MODEL_BONE = 6,
};

enum declAFConstraintType_t : int {
    AF_CONSTRAINT_FIXED = 1,
    AF_CONSTRAINT_BALLANDSOCKET = 2,
    AF_CONSTRAINT_UNIVERSAL = 3,
    AF_CONSTRAINT_HINGE = 4,
    AF_CONSTRAINT_SLIDER = 5,
    AF_CONSTRAINT_SPRING = 6,
};

enum declAFLimit_t : int {
    AF_LIMIT_NONE = -1,
    AF_LIMIT_CONE = 0,
    AF_LIMIT_PYRAMID = 1,
};

// The position of a joint in the posed model; false when the model has no
// joint of that name.
using jointTransformFunc_t = bool (*)(void* model, const zkJointMat* frame, const char* jointName,
                                      zkVec3& origin, zkMat3& axis);

// A position or direction written as a constant or a joint expression.
class zkDeclAFVector {
public:
    zkDeclAFVector() = default;
    explicit zkDeclAFVector(const zkVec3& constant) : value(constant), constant(constant) {}

    bool Parse(zkLexer& lexer);
    // Computes value for the pose; repeatable, a negated constant always
    // gives the negation of the numbers in the text.
    void Resolve(const char* declName, jointTransformFunc_t callback, const zkJointMat* frame, void* model);

    int type = AF_VEC_CONSTANT;
    zkStr joint1;
    zkStr joint2;
    zkVec3 value = zkVec3(0.0f, 0.0f, 0.0f);
    bool negate = false;
    // The numbers of a constant as parsed; value is recomputed from them.
    zkVec3 constant = zkVec3(0.0f, 0.0f, 0.0f);
};

class zkDeclAFBody {
public:
    zkStr name = "noname";
    zkStr jointName = "origin";
    int jointMod = 0;
    int modelType = AF_MODEL_BOX;
    zkDeclAFVector shapeVec1 = zkDeclAFVector(zkVec3(-10.0f, -10.0f, -10.0f));
    zkDeclAFVector shapeVec2 = zkDeclAFVector(zkVec3(10.0f, 10.0f, 10.0f));
    int numSides = 3;
    float width = 0.0f;
    float density = 0.2f;
    zkDeclAFVector origin;
    zkAngles angles = zkAngles(0.0f, 0.0f, 0.0f);
    int contents = AF_CONTENTS_CORPSE;
    int clipMask = AF_CONTENTS_SOLID | AF_CONTENTS_CORPSE;
    bool selfCollision = true;
    zkMat3 inertiaScale = zkMat3(1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f);
    float linearFriction = 0.01f;
    float angularFriction = 0.01f;
    float contactFriction = 0.8f;
    zkStr containedJoints = "*origin";
    zkDeclAFVector frictionDirection;
    zkDeclAFVector contactMotorDirection;
};

class zkDeclAFConstraint {
public:
    zkStr name = "noname";
    zkStr body1 = "world";
    zkStr body2 = "world";
    int type = AF_CONSTRAINT_UNIVERSAL;
    float friction = 0.5f;
    float stretch = 0.0f;
    float compress = 0.0f;
    float damping = 0.0f;
    float restLength = 0.0f;
    float minLength = 0.0f;
    float maxLength = 0.0f;
    zkDeclAFVector anchor;
    zkDeclAFVector anchor2;
    zkDeclAFVector shaft[2] = {zkDeclAFVector(zkVec3(0.0f, 0.0f, -1.0f)), zkDeclAFVector(zkVec3(0.0f, 0.0f, 1.0f))};
    zkDeclAFVector axis = zkDeclAFVector(zkVec3(1.0f, 0.0f, 0.0f));
    int limit = AF_LIMIT_NONE;
    zkDeclAFVector limitAxis = zkDeclAFVector(zkVec3(0.0f, 0.0f, -1.0f));
    float limitAngles[3] = {0.0f, 0.0f, 0.0f};
};

class zkDeclAF : public zkDecl {
public:
    static constexpr int LIST_GRANULARITY = 16;

    zkDeclAF();
    ~zkDeclAF() override;                                           // 0
    const char* DefaultDefinition() const override;                 // 2
    bool Parse(const char* text, int length) override;              // 3
    void FreeData() override;                                       // 4
    size_t MemorySize() const override { return sizeof(*this); }    // 5
    virtual void ResolveJointVectors(jointTransformFunc_t callback, const zkJointMat* frame, void* model);  // 8

    // The bits of a comma-separated list of content words.
    static int ContentsFromString(const char* text);

    bool modified = false;
    zkStr model;
    zkStr skin;
    float defaultLinearFriction;
    float defaultAngularFriction;
    float defaultContactFriction;
    float defaultConstraintFriction;
    float totalMass;
    float suspendVelocity[2];
    float suspendAcceleration[2];
    float noMoveTime;
    float noMoveTranslation;
    float noMoveRotation;
    float minMoveTime;
    float maxMoveTime;
    int contents;
    int clipMask;
    bool selfCollision;
    bool fastEval;
    zkList<zkDeclAFBody*> bodies;
    zkList<zkDeclAFConstraint*> constraints;

private:
    void DeleteRecords();
    bool ParseSettings(zkLexer& lexer);
    bool ParseSetting(zkLexer& lexer, const zkToken& token);
    bool ParseContents(zkLexer& lexer, int& out) const;
    bool ParseBody(zkLexer& lexer);
    bool ParseBodyItem(zkLexer& lexer, const zkToken& token, zkDeclAFBody& body, bool& namedJoint);
    bool ParseBodyModel(zkLexer& lexer, zkDeclAFBody& body);
    bool ParseConstraint(zkLexer& lexer, int type);
    bool ParseConstraintItem(zkLexer& lexer, const zkToken& token, zkDeclAFConstraint& constraint);
    bool ParseLimitAngles(zkLexer& lexer, zkDeclAFConstraint& constraint, int count);
    void ReportDuplicateNames(zkLexer& lexer) const;
    void MoveOriginBodyFirst();
};

zkDecl* AllocArticulatedFigure();

#endif
