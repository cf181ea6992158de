/*
 * Builds an articulated figure's bodies and constraints from its declaration and carries poses
 * between them and an entity's animator. Load records, per joint link, where the body lies in its
 * joint's space. While animation drives, the PoseBodies methods place bodies from joints through
 * these links; after Start the figure is the owner's physics and UpdateAnimatorPose runs the links
 * backwards, from bodies to joints. The pose body 0 was built in, kept in rootOrigin and rootAxis,
 * ties model space to the world. Without a successful Load, posing, starting and binding do
 * nothing.
 */
#include "game/actors/AF.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <vector>

#include "baselib/containers/Dict.h"
#include "baselib/geometry/TraceModel.h"
#include "baselib/math/Angles.h"
#include "baselib/math/JointTransform.h"
#include "baselib/math/VecX.h"
#include "baselib/parse/Lexer.h"
#include "framework/DeclManager.h"
#include "game/edit/GameEdit.h"
#include "framework/decl/types/DeclAF.h"
#include "game/GameCVars.h"
#include "game/entity/Entity.h"
#include "game/GameLocal.h"
#include "game/anim/Animator.h"
#include "game/anim/Anim.h"
#include "game/anim/DeclModelDef.h"
#include "game/gamesys/SaveGame.h"
#include "game/physics/clip/ClipModel.h"
#include "game/physics/af/AF_BallAndSocket.h"
#include "game/physics/af/AF_Fixed.h"
#include "game/physics/af/AF_Hinge.h"
#include "game/physics/af/AF_Slider.h"
#include "game/physics/af/AF_Spring.h"
#include "game/physics/af/AF_Universal.h"
#include "renderer/model/RenderModel.h"

namespace {

// The rest time of a figure whose pose was built for no rest yet.
constexpr int NO_REST_POSED = -1;

// Reads the joint matrix column by column, so its columns become the rows of the result. This
// suits the rest of the code, which multiplies a row vector from the left, as in v * axis. The
// translation sits in the fourth column and is read by FrameTranslation.
zkMat3 FrameRotation(const zkJointMat& joint) {
    return zkMat3(joint[0][0], joint[1][0], joint[2][0], joint[0][1], joint[1][1], joint[2][1], joint[0][2],
                  joint[1][2], joint[2][2]);
}

zkVec3 FrameTranslation(const zkJointMat& joint) { return zkVec3(joint[0][3], joint[1][3], joint[2][3]); }

// The key without the prefix at its start, and without the same text at its end.
zkStr StripPrefixBothEnds(const char* key, const char* prefix) {
    // The key must start with the prefix, which holds for callers that found it with MatchPrefix.
    // With prefix "p_", both "p_arm" and "p_armp_" give "arm".
    zkStr name = key + std::strlen(prefix);
    const int prefixLength = static_cast<int>(std::strlen(prefix));
    // The length is tested first, since a name shorter than the prefix would put the compare
    // before the start of the string.
    if (name.Length() >= prefixLength && zkStr::Compare(name.c_str() + name.Length() - prefixLength, prefix) == 0) {
        name = name.Left(name.Length() - prefixLength);
    }
    return name;
}

void AddBounds(zkBounds& bounds, const zkBounds& other) {
    for (int i = 0; i < 3; i++) {
        bounds.min[i] = std::min(bounds.min[i], other.min[i]);
        bounds.max[i] = std::max(bounds.max[i], other.max[i]);
    }
}

// The world bounds of a body's clip model as the body is posed now. An animation-driven figure moves its bodies
// without relinking their clip models, whose linked bounds stay wherever they were last linked.
zkBounds PosedBounds(const zkAFBody* body) {
    zkBounds bounds;
    bounds.FromTransformedBounds(body->GetClipModel()->GetBounds(), body->current->worldOrigin,
                                 body->current->worldAxis);
    return bounds;
}

// Bounds that just touch count as overlapping: a.max 4 against b.min 4 passes, as the tests are
// strict.
bool BoundsOverlap(const zkBounds& a, const zkBounds& b) {
    for (int i = 0; i < 3; i++) {
        if (a.max[i] < b.min[i] || b.max[i] < a.min[i]) {
            return false;
        }
    }
    return true;
}

// The physics constraint type each declared type builds.
constraintType_t PhysicsConstraintType(int declaredType) {
    switch (declaredType) {
        case AF_CONSTRAINT_FIXED: return CONSTRAINT_FIXED;
        case AF_CONSTRAINT_BALLANDSOCKET: return CONSTRAINT_BALLANDSOCKETJOINT;
        case AF_CONSTRAINT_UNIVERSAL: return CONSTRAINT_UNIVERSALJOINT;
        case AF_CONSTRAINT_HINGE: return CONSTRAINT_HINGE;
        case AF_CONSTRAINT_SLIDER: return CONSTRAINT_SLIDER;
        case AF_CONSTRAINT_SPRING: return CONSTRAINT_SPRING;
        // BuildConstraint skips a declared constraint that ends up here.
        default: return CONSTRAINT_INVALID;
    }
}

// The caller owns the new constraint until it hands it to the physics. A type outside the list
// gives null.
zkAFConstraint* NewConstraint(constraintType_t type, const zkStr& name, zkAFBody* body1, zkAFBody* body2) {
    switch (type) {
        case CONSTRAINT_FIXED: return new zkAFConstraint_Fixed(name, body1, body2);
        case CONSTRAINT_BALLANDSOCKETJOINT: return new zkAFConstraint_BallAndSocketJoint(name, body1, body2);
        case CONSTRAINT_UNIVERSALJOINT: return new zkAFConstraint_UniversalJoint(name, body1, body2);
        case CONSTRAINT_HINGE: return new zkAFConstraint_Hinge(name, body1, body2);
        case CONSTRAINT_SLIDER: return new zkAFConstraint_Slider(name, body1, body2);
        case CONSTRAINT_SPRING: return new zkAFConstraint_Spring(name, body1, body2);
        default: return nullptr;
    }
}

// The left vector of a hinge axis.
zkVec3 HingeLeftVector(const zkVec3& a) {
    if (std::fabs(a.z) > 0.7f) {
        const float l = a.y * a.y + a.z * a.z;
        const float s = 1.0f / std::sqrt(l);
        return zkVec3(l * s, a.x * a.y * s, a.x * a.z * s);
    }
    // Here |a.z| is at most 0.7, so for an axis of length 1 the sum is at least 0.51 and the
    // division stays well away from zero. The axis (1, 0, 0) gives (0, 1, 0).
    const float l = a.x * a.x + a.y * a.y;
    const float s = 1.0f / std::sqrt(l);
    return zkVec3(-a.y * s, a.x * s, 0.0f);
}

zkVec3 RotateAbout(const zkVec3& v, const zkVec3& axis, float degrees) {
    return v * zkRotation(vec3Zero, axis, degrees).ToMat3();
}

// The rotation whose pitch and yaw are the direction's and whose roll is given.
zkMat3 PyramidFrame(const zkVec3& direction, float roll) {
    zkAngles angles = direction.ToAngles();
    angles.roll = roll;
    return angles.ToMat3();
}

// Builds the shape in the body's own space. The two shape vectors are the corners of a box for
// most models, but the two end points for a bone. The axis comes in from the declared angles and
// is replaced for a bone alone, so the caller must use it after this call.
zkTraceModel ShapeTraceModel(const zkDeclAFBody& fb, zkMat3& axis) {
    zkBounds bounds(fb.shapeVec1.value, fb.shapeVec2.value);
    zkTraceModel trm;
    switch (fb.modelType) {
        case AF_MODEL_BOX: trm.SetupBox(bounds); break;
        case AF_MODEL_OCTAHEDRON: trm.SetupOctahedron(bounds); break;
        case AF_MODEL_DODECAHEDRON: trm.SetupDodecahedron(bounds); break;
        case AF_MODEL_CYLINDER: trm.SetupCylinder(bounds, fb.numSides, false); break;
        case AF_MODEL_CONE:
            // The apex sits at the origin.
            bounds.min.z -= bounds.max.z;
            // Set after the line above, which still needs the old top. A cone from z 2 to 10 moves
            // to -8 to 0 and keeps its height of 8.
            bounds.max.z = 0.0f;
            trm.SetupCone(bounds, fb.numSides);
            break;
        case AF_MODEL_BONE: {
            // The bone's z axis runs from the first point to the second, whatever angles were
            // declared. From (0, 0, 0) to (0, 0, 12) the length is 12 and planar is 0, so x is
            // taken as (1, 0, 0) instead of dividing by zero, and y comes out as (0, 1, 0).
            zkVec3 along = fb.shapeVec2.value - fb.shapeVec1.value;
            const float length = along.Normalize();
            axis[2] = along;
            const float planar = along.x * along.x + along.y * along.y;
            axis[0] = planar != 0.0f ? zkVec3(-along.y, along.x, 0.0f) / std::sqrt(planar) : zkVec3(1.0f, 0.0f, 0.0f);
            axis[1] = -axis[0].Cross(axis[2]);
            trm.SetupBone(length, fb.width);
            break;
        }
        default: break;
    }
    return trm;
}

// The length of the force the physics accumulated for a body (none before its first evaluation).
float ForceLength(const zkVecX& force) {
    float sum = 0.0f;
    for (int i = 0; i < force.GetSize(); i++) {
        sum += force[i] * force[i];
    }
    return std::sqrt(sum);
}

}  // namespace

zkAF::zkAF() {
    jointLinks.SetGranularity(16);
    jointToBody.SetGranularity(16);
}

zkAF::~zkAF() = default;

const char* zkAF::GetBodyName(int id) const {
    const zkAFBody* body = physicsObj.GetBody(id);
    return body != nullptr ? body->GetName() : "";
}

// Where the owner stands: a figure that failed its first load has no body to tell it.
const char* zkAF::OwnerPlace() const { return owner->GetPhysics()->GetOrigin().ToString(0); }

// The message is formatted here, cut to the buffer if too long, and passed on through "%s", so a
// percent sign inside a figure or entity name is not read as a format a second time.
void zkAF::LoadFailed(const char* fmt, ...) const {
    char text[zkGameLocal::PRINT_BUFFER_SIZE];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof(text), fmt, args);
    va_end(args);
    gameLocal.Warning("%s", text);
}

// Builds the figure, or rebuilds it in place if one is loaded. The animator must be set
// beforehand. The checks that return false stand before the first change to bodies or constraints,
// so a failed reload keeps the old parts and the loaded flag, though owner and figureName already
// hold the new values.
bool zkAF::Load(zkEntity* ent, const char* fileName) {
    const bool reloading = loaded;
    owner = ent;
    physicsObj.SetSelf(owner);
    const char* ownerName = owner->GetName();
    if (animator == nullptr) {
        LoadFailed("Couldn't load af '%s' for entity '%s' at (%s): NULL animator\n", fileName, ownerName,
                   OwnerPlace());
        return false;
    }
    figureName = fileName;
    figureName.RemoveExtension();
    const auto* decl = static_cast<const zkDeclAF*>(declManager->FindType(DECL_AF, figureName.c_str(), true));
    if (decl == nullptr) {
        LoadFailed("Couldn't load af '%s' for entity '%s' at (%s)\n", figureName.c_str(), ownerName, OwnerPlace());
        return false;
    }
    // The first body has to drive "origin", because BuildBody makes that body number 0 and takes
    // rootOrigin and rootAxis from it, and RenderTransform works from body 0.
    if (decl->bodies.Num() == 0 || zkStr::Compare(decl->bodies[0]->jointName.c_str(), "origin") != 0) {
        LoadFailed("zkAF::Load: articulated figure '%s' for entity '%s' at (%s) has no body which modifies the "
                   "origin joint.", figureName.c_str(), ownerName, OwnerPlace());
        return false;
    }
    const zkDeclModelDef* modelDef = animator->ModelDef();
    if (modelDef == nullptr || modelDef->GetState() == DS_DEFAULTED) {
        LoadFailed("zkAF::Load: articulated figure '%s' for entity '%s' at (%s) has no or defaulted modelDef '%s'",
                   figureName.c_str(), ownerName, OwnerPlace(), modelDef != nullptr ? modelDef->GetName() : "");
        return false;
    }
    zkRenderModel* model = animator->ModelHandle();
    if (model == nullptr || model->IsDefaultModel()) {
        LoadFailed("zkAF::Load: articulated figure '%s' for entity '%s' at (%s) has no or defaulted model '%s'",
                   figureName.c_str(), ownerName, OwnerPlace(), model != nullptr ? model->Name() : "");
        return false;
    }
    poseAnim = animator->GetAnim(POSE_ANIM);
    // GetAnim answers 0 when the model has no such animation, so 0 cannot be a valid number here.
    if (poseAnim == 0) {
        LoadFailed("zkAF::Load: articulated figure '%s' for entity '%s' at (%s) has no modified animation '%s'",
                   figureName.c_str(), ownerName, OwnerPlace(), POSE_ANIM);
        return false;
    }
    const int numJoints = animator->NumJoints();
    // Receives the joints of the pose animation in model space; bodies and links below are
    // measured against this frame. At least one element is allocated so that data() points to
    // storage even for a model without joints.
    std::vector<zkJointMat> frame(static_cast<size_t>(std::max(numJoints, 1)));
    gameEditLocal.ANIM_CreateAnimFrame(model, animator->GetAnimPtr(poseAnim)->MD5Anim(0), numJoints, frame.data(),
                                   POSE_FRAME_TIME, modelDef->GetVisualOffset(), animator->GetOptionFlag());
    // Vectors declared through joints get their values from this model's frame, written into the
    // declaration itself. The build steps below read those .value members, so this has to run
    // before them.
    const_cast<zkDeclAF*>(decl)->ResolveJointVectors(JointTransformFromFrame, frame.data(), animator);

    ApplyDeclSettings(*decl);
    jointLinks.Clear();
    jointToBody.Clear();
    // -1 marks a joint that no body contains yet; WarnUncontainedJoints reports those still at -1
    // after the bodies are built.
    for (int i = 0; i < numJoints; i++) {
        jointToBody.Append(-1);
    }
    // Parts that are still declared survive this and are updated in place by BuildBody and
    // BuildConstraint, which find them by name. Bodies come before constraints, as a constraint
    // looks its bodies up.
    DeleteUndeclaredParts(*decl);
    for (int i = 0; i < decl->bodies.Num(); i++) {
        BuildBody(*decl->bodies[i], frame.data());
    }
    for (int i = 0; i < decl->constraints.Num(); i++) {
        BuildConstraint(*decl->constraints[i]);
    }
    physicsObj.UpdateClipModels();
    WarnUncontainedJoints();
    physicsObj.SetMass(decl->totalMass);
    physicsObj.SetChanged();
    // The figure stays out of collision until Start, or Restore for an active figure, enables its
    // clip models again.
    physicsObj.DisableClip();
    loaded = true;
    // The owner's own constraints went with the undeclared parts.
    if (reloading && ownConstraintsRestorer) {
        ownConstraintsRestorer();
    }
    return true;
}

void zkAF::ApplyDeclSettings(const zkDeclAF& decl) {
    physicsObj.SetGravity(gameLocal.GetGravity());
    physicsObj.SetClipMask(decl.clipMask);
    physicsObj.SetDefaultFriction(decl.defaultLinearFriction, decl.defaultAngularFriction,
                                  decl.defaultContactFriction);
    physicsObj.SetRestSpeedLimits(decl.suspendVelocity[0], decl.suspendVelocity[1], decl.suspendAcceleration[0],
                                  decl.suspendAcceleration[1]);
    physicsObj.SetRestTolerance(decl.noMoveTime, decl.noMoveTranslation, decl.noMoveRotation);
    physicsObj.SetMoveTimeLimits(decl.minMoveTime, decl.maxMoveTime);
    physicsObj.selfCollision = decl.selfCollision;
}

// Clears away what the declaration no longer names, so the build steps find parts that fit or
// none. Names are compared without regard to case.
void zkAF::DeleteUndeclaredParts(const zkDeclAF& decl) {
    for (int i = 0; i < physicsObj.GetNumBodies(); i++) {
        bool declared = false;
        for (int j = 0; j < decl.bodies.Num() && !declared; j++) {
            declared = zkStr::CompareNoCase(decl.bodies[j]->name.c_str(), physicsObj.GetBody(i)->GetName()) == 0;
        }
        if (!declared) {
            physicsObj.DeleteBody(i);
            // The deletion moves the next body into this slot, so the index steps back to look at
            // the same place again. The constraint loop does likewise.
            i--;
        }
    }
    for (int i = 0; i < physicsObj.GetNumConstraints(); i++) {
        const zkAFConstraint* constraint = physicsObj.GetConstraint(i);
        bool kept = false;
        for (int j = 0; j < decl.constraints.Num() && !kept; j++) {
            // The type must match as well as the name: BuildConstraint casts a constraint it finds
            // by name to the declared type, so a hinge kept under the name of a new slider would
            // be used as the wrong class.
            kept = zkStr::CompareNoCase(decl.constraints[j]->name.c_str(), constraint->GetName()) == 0 &&
                   PhysicsConstraintType(decl.constraints[j]->type) == constraint->GetType();
        }
        if (!kept) {
            physicsObj.DeleteConstraint(i);
            i--;
        }
    }
}

// Creates the declared body or refits the one with the same name, then ties it to its joint. The
// frame must be the one the declaration's vectors were resolved against, since the joint link is
// the difference between body and frame.
void zkAF::BuildBody(const zkDeclAFBody& fb, const zkJointMat* frame) {
    zkVec3 origin = fb.origin.value;
    zkMat3 axis = fb.angles.ToMat3();
    zkTraceModel trm = ShapeTraceModel(fb, axis);
    float mass = 0.0f;
    zkVec3 centerOfMass;
    zkMat3 inertiaTensor;
    // Density 1 is enough, as just the center of mass is used here. The shape is shifted to put
    // that center at its origin, and the body moves the other way, so the shape stays in place. A
    // box from (0, 0, 0) to (4, 4, 10) has its center at (2, 2, 5): it becomes -2 to 2, -2 to 2
    // and -5 to 5, and the origin moves by (2, 2, 5) turned by axis.
    trm.GetMassProperties(1.0f, mass, centerOfMass, inertiaTensor);
    trm.Translate(-centerOfMass);
    origin += centerOfMass * axis;

    zkAFBody* body = physicsObj.FindBody(fb.name.c_str());
    if (body != nullptr) {
        zkClipModel* clip = body->GetClipModel();
        const zkTraceModel* cached = clip->GetTraceModel();
        // The existing clip model is kept when its shape is the same; otherwise a new one is
        // linked at the built pose and given to the body.
        if (cached == nullptr || !(*cached == trm)) {
            clip = new zkClipModel(trm);
            clip->SetContents(fb.contents);
            clip->Link(gameLocal.clip, owner, 0, origin, axis);
            body->SetClipModel(clip);
        }
        clip->SetContents(fb.contents);
        clip->UpdateDynamicContents();
        body->SetDensity(fb.density, fb.inertiaScale);
        body->current->worldOrigin = origin;
        body->current->worldAxis = axis;
    } else {
        auto* clip = new zkClipModel(trm);
        clip->SetContents(fb.contents);
        clip->Link(gameLocal.clip, owner, 0, origin, axis);
        body = new zkAFBody(fb.name, clip, fb.density);
        // The constructor has already taken the density, so a second call is needed just for an
        // inertia scale other than identity.
        if (!fb.inertiaScale.Compare(mat3Identity)) {
            body->SetDensity(fb.density, fb.inertiaScale);
        }
        physicsObj.AddBody(body);
    }
    // A linear friction of -1 means that the declaration gives none; the three values are then
    // left alone together, whatever the other two hold.
    if (fb.linearFriction != -1.0f) {
        body->SetFriction(fb.linearFriction, fb.angularFriction, fb.contactFriction);
    }
    body->clipMask = fb.clipMask;
    body->fl.clipMaskSet = true;
    body->fl.selfCollision = fb.selfCollision;

    if (zkStr::Compare(fb.jointName.c_str(), "origin") == 0) {
        // The id must be settled before AddBodyJointLink and ContainJoints store it. This body is
        // the first one Load builds, so no link made earlier can hold an id that changes here.
        physicsObj.ForceBodyId(body, 0);
        rootOrigin = body->current->worldOrigin;
        rootAxis = body->current->worldAxis;
        // The link goes to the first child of "origin", since the origin itself is expressed by
        // the render transform worked out from body 0.
        const int child = animator->GetFirstChild("origin");
        AddBodyJointLink(body, frame, animator->GetJointName(child), 0);
    } else {
        // Modes outside 0 to 2 fall back to 0; the number is later cast to AFJointModType_t.
        const int mode = fb.jointMod >= 0 && fb.jointMod <= 2 ? fb.jointMod : 0;
        AddBodyJointLink(body, frame, fb.jointName.c_str(), mode);
    }
    if (fb.frictionDirection.value != vec3Zero) {
        body->SetFrictionDirection(fb.frictionDirection.value);
    }
    if (fb.contactMotorDirection.value != vec3Zero) {
        body->SetContactMotionDirection(fb.contactMotorDirection.value);
    }
    ContainJoints(body, fb.containedJoints.c_str());
}

// Fills jointToBody, which BodyForClipModelId uses to turn a hit joint into a body. When two
// bodies claim a joint, the one built later gets it, after a warning. Handles outside the table
// are passed over.
void zkAF::ContainJoints(const zkAFBody* body, const char* containedJoints) {
    zkList<int> joints;
    animator->GetJointList(containedJoints, joints);
    const int id = physicsObj.GetBodyId(body);
    for (int i = 0; i < joints.Num(); i++) {
        const int joint = joints[i];
        if (joint < 0 || joint >= jointToBody.Num()) {
            continue;
        }
        if (jointToBody[joint] != -1) {
            gameLocal.Warning("%s: joint '%s' is already contained by body '%s' but adding to body '%s' instead",
                              figureName.c_str(), animator->GetJointName(joint), GetBodyName(jointToBody[joint]),
                              body->GetName());
        }
        jointToBody[joint] = id;
    }
}

// Stores the body's place as seen from its joint. With a joint at (0, 0, 40), a body at (0, 0, 50)
// and no rotation, link.origin is (0, 0, 10); when the animation later puts the joint at (5, 0,
// 40), PlaceLinkedBodies gets (5, 0, 50) in model space.
void zkAF::AddBodyJointLink(const zkAFBody* body, const zkJointMat* frame, const char* jointName, int mode) {
    const int joint = animator->GetJointHandle(jointName);
    if (joint == -1) {
        gameLocal.Error("zkAF for entity '%s' at (%s) modifies unknown joint '%s'", owner->GetName(), OwnerPlace(),
                        jointName);
    }
    const zkVec3 jointOrigin = FrameTranslation(frame[joint]);
    const zkMat3 jointAxisT = FrameRotation(frame[joint]).Transpose();
    zkAFJointLink link;
    link.bodyId = physicsObj.GetBodyId(body);
    link.joint = joint;
    link.mode = mode;
    link.origin = (body->current->worldOrigin - jointOrigin) * jointAxisT;
    link.axis = body->current->worldAxis * jointAxisT;
    jointLinks.Append(link);
}

void zkAF::BuildConstraint(const zkDeclAFConstraint& fc) {
    const constraintType_t type = PhysicsConstraintType(fc.type);
    if (type == CONSTRAINT_INVALID) {
        return;
    }
    zkAFBody* body1 = physicsObj.FindBody(fc.body1.c_str());
    zkAFBody* body2 = physicsObj.FindBody(fc.body2.c_str());
    // Refused before any constraint is built or rebound: each kind reads its first body at once.
    zkPhysics_AF::RequireFirstBody(body1, fc.name.c_str());
    zkAFConstraint* constraint = physicsObj.FindConstraint(fc.name.c_str());
    if (constraint != nullptr) {
        // On a reload the bodies may have been replaced, so a kept constraint is bound again to
        // those found now.
        constraint->SetBody1(body1);
        constraint->SetBody2(body2);
    } else {
        // Owned here until the figure accepts it, so a refused constraint is freed.
        std::unique_ptr<zkAFConstraint> created(NewConstraint(type, fc.name, body1, body2));
        physicsObj.AddConstraint(created.get());
        constraint = created.release();
    }
    // The settings are applied to new and kept constraints alike. The casts hold because a new
    // constraint was made from this type, and DeleteUndeclaredParts removed a kept one of another
    // type.
    switch (type) {
        case CONSTRAINT_BALLANDSOCKETJOINT: {
            auto* c = static_cast<zkAFConstraint_BallAndSocketJoint*>(constraint);
            c->SetAnchor(fc.anchor.value);
            c->SetFriction(fc.friction);
            if (fc.limit == AF_LIMIT_CONE) {
                c->SetConeLimit(fc.limitAxis.value, fc.limitAngles[0], fc.shaft[0].value);
            } else if (fc.limit == AF_LIMIT_PYRAMID) {
                // For a pyramid the third angle is the roll of its frame and the first two are its
                // opening angles; a cone uses the first angle alone.
                const zkMat3 m = PyramidFrame(fc.limitAxis.value, fc.limitAngles[2]);
                c->SetPyramidLimit(m[0], m[1], fc.limitAngles[0], fc.limitAngles[1], fc.shaft[0].value);
            } else {
                c->SetNoLimit();
            }
            break;
        }
        case CONSTRAINT_UNIVERSALJOINT: {
            auto* c = static_cast<zkAFConstraint_UniversalJoint*>(constraint);
            c->SetAnchor(fc.anchor.value);
            c->SetShafts(fc.shaft[0].value, fc.shaft[1].value);
            c->SetFriction(fc.friction);
            if (fc.limit == AF_LIMIT_CONE) {
                c->SetConeLimit(fc.limitAxis.value, fc.limitAngles[0]);
            } else if (fc.limit == AF_LIMIT_PYRAMID) {
                const zkMat3 m = PyramidFrame(fc.limitAxis.value, fc.limitAngles[2]);
                c->SetPyramidLimit(m[0], m[1], fc.limitAngles[0], fc.limitAngles[1]);
            } else {
                c->SetNoLimit();
            }
            break;
        }
        case CONSTRAINT_HINGE: {
            auto* c = static_cast<zkAFConstraint_Hinge*>(constraint);
            c->SetAnchor(fc.anchor.value);
            c->SetAxis(fc.axis.value);
            c->SetFriction(fc.friction);
            if (fc.limit == AF_LIMIT_CONE) {
                // The hinge reads the three angles in its own way: the first and the third turn
                // the left vector about the hinge axis into the two directions SetLimit takes, and
                // the second is handed over as an angle.
                const zkVec3 left = HingeLeftVector(fc.axis.value);
                c->SetLimit(RotateAbout(left, fc.axis.value, fc.limitAngles[0]), fc.limitAngles[1],
                            RotateAbout(left, fc.axis.value, fc.limitAngles[2]));
            } else {
                c->SetNoLimit();
            }
            break;
        }
        case CONSTRAINT_SLIDER:
            static_cast<zkAFConstraint_Slider*>(constraint)->SetAxis(fc.axis.value);
            break;
        case CONSTRAINT_SPRING: {
            auto* c = static_cast<zkAFConstraint_Spring*>(constraint);
            c->SetAnchor(fc.anchor.value, fc.anchor2.value);
            c->SetSpring(fc.stretch, fc.compress, fc.damping, fc.restLength);
            c->SetLimit(fc.minLength, fc.maxLength);
            break;
        }
        default: break;
    }
}

void zkAF::WarnUncontainedJoints() {
    for (int i = 0; i < jointToBody.Num(); i++) {
        if (jointToBody[i] == -1) {
            gameLocal.Warning("zkAF::Load: articulated figure '%s' for entity '%s' at (%s) joint '%s' is not "
                              "contained by a body", figureName.c_str(), owner->GetName(), OwnerPlace(),
                              animator->GetJointName(i));
        }
    }
}

// Load passes this to ResolveJointVectors with the animator as the untyped model pointer, so that
// pointer must be a zkAnimator. For an unknown joint it returns false and leaves origin and axis
// untouched.
bool zkAF::JointTransformFromFrame(void* model, const zkJointMat* frame, const char* jointName, zkVec3& origin,
                                   zkMat3& axis) {
    const auto* anim = static_cast<const zkAnimator*>(model);
    const int joint = anim->GetJointHandle(jointName);
    if (joint < 0 || joint >= anim->NumJoints()) {
        return false;
    }
    origin = FrameTranslation(frame[joint]);
    axis = FrameRotation(frame[joint]);
    return true;
}

// Hands the owner over to the figure's physics. The animations are cleared because the pose now
// comes from the bodies. Once physicsObj is the owner's physics, PoseBodiesWithVelocity does
// nothing, nor does PoseBodiesFromAnimation when asked to respect it, so posing from animation has
// to come first.
void zkAF::Start() {
    if (!IsLoaded()) {
        return;
    }
    animator->ClearAllAnims(gameLocal.time, 0);
    animator->ClearAllJoints();
    owner->SetPhysics(&physicsObj);
    physicsObj.EnableClip();
    physicsObj.Activate();
    active = true;
}

// Starts the figure from the pose the animation shows now. With a time of 1 ms or more, the bodies
// are first posed that long ago and then now, and the difference becomes their velocity; otherwise
// they are just placed.
void zkAF::StartFromAnimation(int inheritVelocityTime) {
    if (!IsLoaded()) {
        return;
    }
    if (inheritVelocityTime >= 1) {
        physicsObj.PutToRest();
        PoseBodiesFromAnimation(owner, gameLocal.time - inheritVelocityTime, true);
        PoseBodiesWithVelocity(owner, gameLocal.time);
    } else {
        PoseBodiesFromAnimation(owner, gameLocal.time, true);
    }
    // The clip models must follow the bodies before the solid test, and the bodies pushed there
    // must have their final place before the animator takes its pose from them.
    physicsObj.UpdateClipModels();
    if (af_testSolid.GetBool()) {
        for (int i = 0; i < physicsObj.GetNumBodies(); i++) {
            PushOutOfSolid(physicsObj.GetBody(i));
        }
    }
    Start();
    // Works after Start alone, since it returns early while the figure is not active.
    UpdateAnimatorPose();
    owner->UpdateVisuals();
    owner->PresentRenderEntity();
}

// Takes the figure out of the clip world and marks it inactive. The owner's physics pointer is
// left as it is, so giving the owner other physics is up to the caller.
void zkAF::Stop() {
    physicsObj.UnlinkClip();
    active = false;
}

void zkAF::RestPhysics() { physicsObj.PutToRest(); }

// Places the bodies where the entity's animation has its joints at the given time. With
// respectPhysicsDriven set it leaves a figure alone whose physics already moves the owner, as the
// animation would overwrite the simulated pose.
void zkAF::PoseBodiesFromAnimation(zkEntity* ent, int time, bool respectPhysicsDriven) {
    if (!IsLoaded() || ent == nullptr || ent->GetAnimator() == nullptr || ent->GetRenderEntity() == nullptr) {
        return;
    }
    if (respectPhysicsDriven && owner->GetPhysics() == &physicsObj) {
        return;
    }
    // A second call for the same time costs nothing, so ApplyImpulse, AddForce and GetImpactInfo
    // can ask for the pose each time they run.
    if (time == lastPoseTime) {
        return;
    }
    lastPoseTime = time;
    PlaceLinkedBodies(ent, time, false, 0.0f);
    // An inactive figure skips relinking, so its clip models may lag behind its bodies;
    // CollectTouchingEntities works from PosedBounds for that reason.
    if (active) {
        physicsObj.UpdateClipModels();
    }
}

void zkAF::PoseBodiesWithVelocity(zkEntity* ent, int time) {
    if (!IsLoaded() || ent == nullptr || ent->GetAnimator() == nullptr || ent->GetRenderEntity() == nullptr) {
        return;
    }
    // Posed at this time already: there is no interval to take a velocity over.
    if (owner->GetPhysics() == &physicsObj || time == lastPoseTime) {
        return;
    }
    // Turns milliseconds into a rate per second; the return above keeps the interval from being
    // zero. A body that moved 5 units in 100 ms gets 5 * (1 / 0.1) = 50 units per second.
    // lastPoseTime is read here before it is overwritten.
    const float inverseDelta = 1.0f / (static_cast<float>(time - lastPoseTime) * 0.001f);
    lastPoseTime = time;
    PlaceLinkedBodies(ent, time, true, inverseDelta);
    physicsObj.UpdateClipModels();
}

void zkAF::PlaceLinkedBodies(zkEntity* ent, int time, bool withVelocity, float inverseDelta) {
    zkAnimator* entAnimator = ent->GetAnimator();
    const renderEntity_t* renderEntity = ent->GetRenderEntity();
    for (int i = 0; i < jointLinks.Num(); i++) {
        const zkAFJointLink& link = jointLinks[i];
        zkVec3 origin;
        zkMat3 axis;
        entAnimator->GetJointTransform(link.joint, time, origin, axis);
        zkAFBody* body = physicsObj.GetBody(link.bodyId);
        // Saved before the body is moved, as the velocity is the way from the old place to the new
        // one.
        const zkVec3 previous = body->current->worldOrigin;
        // The link's offset is turned by the joint's axis and added to the joint in model space,
        // and the render entity's axis and origin then take the sum into the world.
        body->current->worldOrigin = renderEntity->origin + (origin + link.origin * axis) * renderEntity->axis;
        body->current->worldAxis = link.axis * axis * renderEntity->axis;
        if (withVelocity) {
            // Sets the first three components, the linear part; the angular part keeps its value.
            body->current->spatialVelocity.SubVec3(0) = (body->current->worldOrigin - previous) * inverseDelta;
        }
    }
}

// Finds the transform that takes the root body's built pose to its present one, which is where the
// model has to be drawn. A root built at (0, 0, 40) and now at (100, 0, 40), not turned, gives the
// render origin (100, 0, 0).
void zkAF::RenderTransform(zkMat3& renderAxis, zkVec3& renderOrigin) const {
    renderAxis = rootAxis.Transpose() * physicsObj.GetAxis(0);
    renderOrigin = physicsObj.GetOrigin(0) - rootOrigin * renderAxis;
}

// Builds the animator's pose from the bodies and returns true if it made a new one. It needs a
// loaded and active figure.
bool zkAF::UpdateAnimatorPose() {
    if (!IsLoaded() || !active || owner->GetRenderEntity() == nullptr) {
        return false;
    }
    if (physicsObj.IsAtRest()) {
        // A resting figure does not change, so its pose is built once per rest and recognized by
        // the rest's start time. Restore resets lastRestTime to force one more build.
        if (physicsObj.GetRestStartTime() == lastRestTime) {
            return false;
        }
        lastRestTime = physicsObj.GetRestStartTime();
    }
    zkMat3 renderAxis;
    zkVec3 renderOrigin;
    RenderTransform(renderAxis, renderOrigin);
    const zkMat3 renderAxisT = renderAxis.Transpose();
    animator->InitAFPose();
    for (int i = 0; i < jointLinks.Num(); i++) {
        const zkAFJointLink& link = jointLinks[i];
        // The skeleton's root joint gets no override; its movement is already in the render
        // transform.
        if (link.joint == 0) {
            continue;
        }
        const zkAFBody* body = physicsObj.GetBody(link.bodyId);
        // This undoes PlaceLinkedBodies. There the body's axis is link.axis * joint axis, so the
        // joint's axis is the transposed link.axis times the body's axis, once that has been taken
        // into model space.
        const zkMat3 axis = link.axis.Transpose() * (body->current->worldAxis * renderAxisT);
        // The body's offset from its joint is in model space, as the joint's axis is: it comes off after the
        // body's origin is taken into model space, or a turned figure would put the joint beside its body.
        const zkVec3 origin = (body->current->worldOrigin - renderOrigin) * renderAxisT - link.origin * axis;
        animator->SetAFPoseJointMod(link.joint, static_cast<AFJointModType_t>(link.mode), axis, origin);
    }
    zkBounds bounds = GetPoseBounds();
    for (int i = 0; i < 3; i++) {
        bounds.min[i] -= POSE_BOUNDS_MARGIN;
        bounds.max[i] += POSE_BOUNDS_MARGIN;
    }
    // Closes the pose begun by InitAFPose, so it must follow the joint changes above. The blend
    // weight of 1 then lets the physics pose count in full.
    animator->FinishAFPose(poseAnim, bounds, gameLocal.time);
    animator->SetAFPoseBlendWeight(1.0f);
    return true;
}

// The box around the linked bodies in the model's space, not the world's, as FinishAFPose is given
// it for the animator. Without links the result is the cleared bounds.
zkBounds zkAF::GetPoseBounds() {
    zkBounds bounds;
    bounds.Clear();
    if (jointLinks.Num() == 0) {
        return bounds;
    }
    const zkMat3 entityAxis = rootAxis.Transpose() * physicsObj.GetAxis(0);
    const zkVec3 entityOrigin = physicsObj.GetOrigin(0) - rootOrigin * entityAxis;
    const zkMat3 entityAxisT = entityAxis.Transpose();
    for (int i = 0; i < jointLinks.Num(); i++) {
        const zkAFBody* body = physicsObj.GetBody(jointLinks[i].bodyId);
        const zkVec3 origin = (body->current->worldOrigin - entityOrigin) * entityAxisT;
        const zkMat3 axis = body->current->worldAxis * entityAxisT;
        zkBounds placed;
        placed.FromTransformedBounds(body->GetClipModel()->GetBounds(), origin, axis);
        AddBounds(bounds, placed);
    }
    return bounds;
}

// Reverses the pose the root was built in: a root built at (0, 0, 40) without rotation gives the
// offset (0, 0, -40).
void zkAF::GetVisualOffset(zkVec3& origin, zkMat3& axis) const {
    origin = -rootOrigin;
    axis = rootAxis.Transpose();
}

// Ids from 0 up are bodies already. Negative ones stand for joints, counted down from -1: -1 is
// joint 0 and -5 is joint 4, looked up in jointToBody. A joint past the end of the table gives
// body 0.
int zkAF::BodyForClipModelId(int id) const {
    if (id >= 0) {
        return id;
    }
    const int joint = -1 - id;
    return joint < jointToBody.Num() ? jointToBody[joint] : 0;
}

void zkAF::ApplyImpulse(int id, const zkVec3& point, const zkVec3& impulse) {
    // While animation drives the owner, the bodies are brought to the current time first, so the
    // point meets them where the entity is shown. With the figure's physics in charge this does
    // nothing.
    PoseBodiesFromAnimation(owner, gameLocal.time, true);
    physicsObj.ApplyImpulse(BodyForClipModelId(id), point, impulse);
}

void zkAF::AddForce(int id, const zkVec3& point, const zkVec3& force) {
    PoseBodiesFromAnimation(owner, gameLocal.time, true);
    physicsObj.AddForce(BodyForClipModelId(id), point, force);
}

void zkAF::GetImpactInfo(int id, const zkVec3& point, impactInfo_t* info) {
    PoseBodiesFromAnimation(owner, gameLocal.time, true);
    physicsObj.GetImpactInfo(BodyForClipModelId(id), point, info);
}

// Narrows down in three steps: clip models near the whole figure, then those whose bounds meet a
// single body's, then the exact contents test. The touches array needs room for MAX_TOUCHES
// entries.
int zkAF::CollectTouchingEntities(zkAFTouch* touches) {
    if (!IsLoaded()) {
        return 0;
    }
    if (physicsObj.GetNumBodies() == 0) {
        return 0;
    }
    zkBounds figureBounds = PosedBounds(physicsObj.GetBody(0));
    for (int i = 1; i < physicsObj.GetNumBodies(); i++) {
        AddBounds(figureBounds, PosedBounds(physicsObj.GetBody(i)));
    }
    std::vector<zkClipModel*> candidates(MAX_TOUCHES);
    const int numCandidates =
        gameLocal.clip.ClipModelsTouchingBounds(figureBounds, -1, candidates.data(), MAX_TOUCHES);
    int numTouches = 0;
    for (int i = 0; i < jointLinks.Num(); i++) {
        zkAFBody* body = physicsObj.GetBody(jointLinks[i].bodyId);
        const zkClipModel* bodyModel = body->GetClipModel();
        const zkBounds bodyBounds = PosedBounds(body);
        for (int j = 0; j < numCandidates; j++) {
            zkClipModel* candidate = candidates[j];
            // Leaves out candidates already reported, the owner's own clip models, and those that
            // are not trace models.
            if (candidate == nullptr || candidate->GetEntity() == owner || !candidate->IsTraceModel()) {
                continue;
            }
            if (!BoundsOverlap(bodyBounds, candidate->GetAbsBounds())) {
                continue;
            }
            if (gameLocal.clip.ContentsModel(body->current->worldOrigin, bodyModel, body->current->worldAxis, -1,
                                             candidate->Handle(), candidate->GetOrigin(), candidate->GetAxis()) != 0) {
                touches[numTouches++] = {candidate->GetEntity(), candidate, body};
                // Clearing the slot reports a candidate once, with the first body that touches it.
                // The number of touches thus cannot exceed the number of candidates, which keeps
                // the writes within MAX_TOUCHES.
                candidates[j] = nullptr;
            }
        }
    }
    return numTouches;
}

// Reads the owner's spawn keys with the bind prefix. The rest of the key names the constraint; the
// value holds a type, a body and, for ballAndSocket and universal, a joint, as in "fixed pelvis".
// The constraints get null as their second body. A bad entry is warned about and the others still
// go in.
void zkAF::AddBindConstraints() {
    if (!IsLoaded()) {
        return;
    }
    zkMat3 renderAxis;
    zkVec3 renderOrigin;
    RenderTransform(renderAxis, renderOrigin);
    const zkDict& args = owner->spawnArgs;
    for (const zkDictPair* pair = args.MatchPrefix(AF_BIND_CONSTRAINT_PREFIX); pair != nullptr;
         pair = args.MatchPrefix(AF_BIND_CONSTRAINT_PREFIX, pair)) {
        const zkStr name = StripPrefixBothEnds(pair->GetKey(), AF_BIND_CONSTRAINT_PREFIX);
        const char* value = pair->GetValue();
        zkLexer lexer(value, static_cast<int>(std::strlen(value)), pair->GetKey());
        zkToken type;
        zkToken bodyName;
        lexer.ReadToken(&type);
        lexer.ReadToken(&bodyName);
        zkAFBody* body = physicsObj.FindBody(bodyName.text.c_str());
        if (body == nullptr) {
            gameLocal.Warning("zkAF::AddBindConstraints: body '%s' not found on entity '%s'", bodyName.text.c_str(),
                              owner->GetName());
            continue;
        }
        const bool ballAndSocket = zkStr::CompareNoCase(type.text.c_str(), "ballAndSocket") == 0;
        const bool universal = zkStr::CompareNoCase(type.text.c_str(), "universal") == 0;
        if (zkStr::CompareNoCase(type.text.c_str(), "fixed") == 0) {
            physicsObj.AddConstraint(new zkAFConstraint_Fixed(name, body, nullptr));
        } else if (ballAndSocket || universal) {
            zkToken jointName;
            lexer.ReadToken(&jointName);
            // An unknown joint anchors the constraint at the body's origin.
            zkVec3 anchor = body->current->worldOrigin;
            zkVec3 jointOrigin;
            zkMat3 jointAxis;
            const int joint = animator->GetJointHandle(jointName.text.c_str());
            if (joint == -1) {
                gameLocal.Warning("zkAF::AddBindConstraints: joint '%s' not found", jointName.text.c_str());
            } else if (animator->GetJointTransform(joint, gameLocal.time, jointOrigin, jointAxis)) {
                // The joint is in model space, so it is taken into the world with the transform
                // worked out from body 0 at the start.
                anchor = renderOrigin + jointOrigin * renderAxis;
            }
            if (ballAndSocket) {
                auto* c = new zkAFConstraint_BallAndSocketJoint(name, body, nullptr);
                physicsObj.AddConstraint(c);
                c->SetAnchor(anchor);
            } else {
                auto* c = new zkAFConstraint_UniversalJoint(name, body, nullptr);
                physicsObj.AddConstraint(c);
                c->SetAnchor(anchor);
                c->SetShafts(zkVec3(0.0f, 0.0f, 1.0f), zkVec3(0.0f, 0.0f, -1.0f));
            }
        } else {
            gameLocal.Warning("zkAF::AddBindConstraints: unknown constraint type '%s' on entity '%s'", type.text.c_str(),
                              owner->GetName());
        }
    }
    // Saved with the figure, so that Restore knows to add these constraints again.
    bindConstraintsAdded = true;
}

// Works the names out again from the same keys, so the owner's spawn keys must not have changed
// since AddBindConstraints. An entry refused there has no constraint and is passed over.
void zkAF::RemoveBindConstraints() {
    if (!IsLoaded()) {
        return;
    }
    const zkDict& args = owner->spawnArgs;
    for (const zkDictPair* pair = args.MatchPrefix(AF_BIND_CONSTRAINT_PREFIX); pair != nullptr;
         pair = args.MatchPrefix(AF_BIND_CONSTRAINT_PREFIX, pair)) {
        const zkStr name = StripPrefixBothEnds(pair->GetKey(), AF_BIND_CONSTRAINT_PREFIX);
        if (physicsObj.FindConstraint(name.c_str()) != nullptr) {
            physicsObj.DeleteConstraint(name.c_str());
        }
    }
    bindConstraintsAdded = false;
}

// Moves the constraint by the way from its present anchor to the position, which puts the anchor
// exactly there: with the anchor at z 10 and the target at z 25 it shifts by 15.
void zkAF::SetConstraintPosition(const char* name, const zkVec3& position) {
    zkAFConstraint* constraint = physicsObj.FindConstraint(name);
    if (constraint == nullptr) {
        gameLocal.Warning("can't find a constraint with the name '%s'", name);
        return;
    }
    if (constraint->GetBody2() != nullptr) {
        // This is a warning alone; the constraint is moved all the same.
        gameLocal.Warning("constraint '%s' does not bind to another entity", name);
    }
    switch (constraint->GetType()) {
        case CONSTRAINT_BALLANDSOCKETJOINT: {
            auto* c = static_cast<zkAFConstraint_BallAndSocketJoint*>(constraint);
            c->Translate(position - c->GetWorldAnchor());
            break;
        }
        case CONSTRAINT_UNIVERSALJOINT: {
            auto* c = static_cast<zkAFConstraint_UniversalJoint*>(constraint);
            c->Translate(position - c->GetWorldAnchor());
            break;
        }
        case CONSTRAINT_HINGE: {
            auto* c = static_cast<zkAFConstraint_Hinge*>(constraint);
            c->Translate(position - c->GetWorldAnchor());
            break;
        }
        default: gameLocal.Warning("cannot set the constraint position for '%s'", name); break;
    }
}

// Sets bodies from keys made of the prefix and a body name, the form WriteBodyPoses writes. The
// clip models are brought up to date once, after the last body.
void zkAF::ReadBodyPoses(const zkDict& args) {
    for (const zkDictPair* pair = args.MatchPrefix(BODY_POSE_PREFIX); pair != nullptr;
         pair = args.MatchPrefix(BODY_POSE_PREFIX, pair)) {
        const zkStr name = StripPrefixBothEnds(pair->GetKey(), BODY_POSE_PREFIX);
        zkAFBody* body = physicsObj.FindBody(name.c_str());
        if (body == nullptr) {
            gameLocal.Warning("Unknown body part %s in articulated figure %s", name.c_str(), figureName.c_str());
            continue;
        }
        // A value with fewer numbers leaves the missing ones at zero.
        zkVec3 origin = vec3Zero;
        zkAngles angles(0.0f, 0.0f, 0.0f);
        std::sscanf(pair->GetValue(), "%f %f %f %f %f %f", &origin.x, &origin.y, &origin.z, &angles.pitch,
                    &angles.yaw, &angles.roll);
        body->current->worldOrigin = origin;
        body->current->worldAxis = angles.ToMat3();
    }
    physicsObj.UpdateClipModels();
}

void zkAF::WriteBodyPoses(zkDict& args) const {
    for (int i = 0; i < jointLinks.Num(); i++) {
        const zkAFBody* body = physicsObj.GetBody(jointLinks[i].bodyId);
        const zkAngles angles = body->current->worldAxis.ToAngles();
        const zkStr origin = body->current->worldOrigin.ToString(8);
        const zkStr key = zkStr(BODY_POSE_PREFIX) + body->GetName();
        // The order must match the sscanf in ReadBodyPoses: origin x, y and z, then pitch, yaw and
        // roll.
        args.Set(key.c_str(), FormatTemp("%s %.8f %.8f %.8f", origin.c_str(), angles.pitch, angles.yaw, angles.roll));
    }
}

// Tests the body where it stands, with a move from its origin to the same origin, and shifts it
// out if it is inside something. Returns whether it was stuck.
bool zkAF::PushOutOfSolid(zkAFBody* body) {
    traceResult_t trace;
    const zkVec3 origin = body->current->worldOrigin;
    if (!gameLocal.clip.Translation(trace, origin, origin, body->GetClipModel(), body->current->worldAxis,
                                    body->clipMask, owner)) {
        return false;
    }
    // The depth is how far the contact point lies from the contact plane. For a floor with normal
    // (0, 0, 1) and distance 0 and a point at z -2 it is 2, and the body rises by 2 plus
    // STUCK_CLEARANCE.
    const float depth = std::fabs(trace.c.point * trace.c.normal - trace.c.dist);
    const zkVec3 pushed = origin + trace.c.normal * (depth + STUCK_CLEARANCE);
    body->current->worldOrigin =
        trace.c.entityNum == WORLD_ENTITY_NUMBER ? pushed : WorldStopOfPush(body, origin, pushed);
    gameLocal.DWarning("%s: body '%s' stuck in %d (normal = %.2f %.2f %.2f, depth = %.2f)", owner->GetName(),
                       body->GetName(), trace.c.entityNum, trace.c.normal.x, trace.c.normal.y, trace.c.normal.z,
                       depth);
    return true;
}

// A body stuck in another entity's body is pushed out only as far as the world lets it go: pushed away from a body
// over it (two ragdolls started one inside the other), a body lying on the floor would otherwise sink into the
// floor, and from a deep overlap go through it and out of the map. A body already in the world is pushed as it is.
zkVec3 zkAF::WorldStopOfPush(const zkAFBody* body, const zkVec3& origin, const zkVec3& pushed) const {
    traceResult_t trace;
    gameLocal.clip.TranslationModel(trace, origin, pushed, body->GetClipModel(), body->current->worldAxis,
                                    body->clipMask, nullptr, vec3Zero, mat3Identity);
    // A fraction of 0.4 stops the body after 40 percent of the push. Fraction 0 is taken as
    // starting inside the world, where the full push applies.
    return trace.fraction > 0.0f ? trace.endpos : pushed;
}

// With no figure loaded or af_testSolid off, it returns before highForce is written, so the caller
// should give that a value first.
bool zkAF::TestStuckBodies(bool& highForce) {
    if (!IsLoaded() || !af_testSolid.GetBool()) {
        return false;
    }
    highForce = false;
    bool stuck = false;
    for (int i = 0; i < physicsObj.GetNumBodies(); i++) {
        zkAFBody* body = physicsObj.GetBody(i);
        if (ForceLength(body->totalForce) > HIGH_FORCE) {
            highForce = true;
        }
        // The call stands left of the ||, so a body is tested and pushed even when an earlier one
        // was already stuck.
        stuck = PushOutOfSolid(body) || stuck;
    }
    return stuck;
}

// Restore reads these values in the same order, so a change here needs the same change there. The
// joint links, the joint table and the pose animation's number are not written, because Load makes
// them again.
void zkAF::Save(zkSaveGame* savefile) const {
    savefile->WriteObject(owner);
    savefile->WriteString(figureName.c_str());
    savefile->WriteBool(bindConstraintsAdded);
    savefile->WriteVec3(rootOrigin);
    savefile->WriteMat3(rootAxis);
    savefile->WriteInt(lastPoseTime);
    savefile->WriteInt(lastRestTime);
    savefile->WriteBool(loaded);
    savefile->WriteBool(active);
    savefile->WriteEmbeddedObject(physicsObj);
}

// First rebuilds the figure from its declaration, then reads the saved physics over it, then makes
// the pose again.
void zkAF::Restore(zkRestoreGame* savefile) {
    savefile->ReadObject(owner);
    savefile->ReadString(figureName);
    savefile->ReadBool(bindConstraintsAdded);
    savefile->ReadVec3(rootOrigin);
    savefile->ReadMat3(rootAxis);
    savefile->ReadInt(lastPoseTime);
    savefile->ReadInt(lastRestTime);
    savefile->ReadBool(loaded);
    savefile->ReadBool(active);
    animator = nullptr;
    poseAnim = 0;
    if (owner != nullptr) {
        animator = owner->GetAnimator();
        const bool wasLoaded = loaded;
        // Load then takes this for a first build and leaves the restorer to the call below. If
        // Load fails, the figure stays marked as not loaded.
        loaded = false;
        // Rebuilding looks "af_pose" up by name, which draws on the game's
        // random numbers; the restored game must go on with the sequence it
        // was saved with.
        const unsigned int savedRandom = gameLocal.random;
        if (wasLoaded && Load(owner, figureName.c_str())) {
            if (ownConstraintsRestorer) {
                ownConstraintsRestorer();
            }
            if (bindConstraintsAdded) {
                AddBindConstraints();
            }
        }
        gameLocal.random = savedRandom;
    }
    // Read after the declared, the owner's and the bind constraints are back, so the saved state
    // meets the same set of parts. It stands outside the owner test because Save writes it for a
    // figure without an owner too.
    savefile->ReadEmbeddedObject(physicsObj);
    if (owner != nullptr && active) {
        animator->ClearAllAnims(gameLocal.time, 0);
        animator->ClearAllJoints();
        owner->SetPhysicsPointer(&physicsObj);
        // Load switched the clip models off during the rebuild, so an active figure needs them on
        // again.
        physicsObj.EnableClip();
    }
    if (owner != nullptr) {
        // Clearing the animations above dropped the restored pose. A figure
        // already at rest builds it only for a new rest, so it is built as
        // for one; a loaded game would otherwise draw and save it without.
        const int restoredRestTime = lastRestTime;
        lastRestTime = NO_REST_POSED;
        UpdateAnimatorPose();
        // Still unset means the figure was moving or no pose was built, so the saved rest time
        // goes back in place.
        if (lastRestTime == NO_REST_POSED) {
            lastRestTime = restoredRestTime;
        }
        // The owner's own constraints were rebuilt from a frame of the pose as it was read; the frame is built
        // again from the pose just made, or the next save would write the stale one.
        if (active && animator != nullptr) {
            animator->CreateFrame(gameLocal.time, true);
        }
    }
}
