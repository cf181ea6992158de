// Bodies: mass properties from the clip model, friction settings and
// directions, and the save record.

#include <gtest/gtest.h>

#include "baselib/file/File_Memory.h"
#include "game/gamesys/SaveGame.h"
#include "tests/game/physics/af/AFFixture.h"

namespace {

using AFBody = AFTest;

// Counts overlapping matches too, because the search resumes one character after the start of the
// last one: "aa" occurs twice in "aaa". An empty text to look for matches at each position and at
// the end, so "ab" would give 3.
int Occurrences(const std::string& text, const std::string& what) {
    int count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        count++;
    }
    return count;
}

TEST_F(AFBody, AShapeWithoutMassGetsUnitMassAndIdentityInertiaWithOneWarning) {
    zkAFBody body(zkStr("ghost"), new zkClipModel(), 1.0f);
    // Counted instead of merely found, because a repeated warning would be a failure too.
    EXPECT_EQ(Occurrences(Output(), "zkAFBody::SetDensity: invalid mass for body 'ghost'"), 1);
    // Unit values keep mass and inverse mass finite and consistent with each other; a mass of zero
    // would have no usable inverse.
    EXPECT_EQ(body.mass, 1.0f);
    EXPECT_EQ(body.inverseMass, 1.0f);
    EXPECT_EQ(body.inertiaTensor, mat3Identity);
    EXPECT_EQ(body.inverseInertiaTensor, mat3Identity);
}

TEST_F(AFBody, ACentreOfMassOffTheOriginWarnsAndIsDiscarded) {
    zkTraceModel trm;
    // The box reaches 0.0004 further on one side, which puts its centre at x = 0.0002. Even so
    // small an offset has to be reported, and the stored centre is then exactly zero.
    trm.SetupBox(zkBounds(zkVec3(-1, -1, -1), zkVec3(1.0004f, 1, 1)));
    zkAFBody body(zkStr("offset"), new zkClipModel(trm), 1.0f);
    EXPECT_NE(Output().find("zkAFBody::SetDentity: center of mass not at origin for body 'offset'"), std::string::npos);
    EXPECT_EQ(body.centerOfMass, vec3Zero);
}

TEST_F(AFBody, TinyInertiaCouplingsAreDroppedAndLargerOnesInvertTheFullTensor) {
    zkAFBody* body = NewBox("box", vec3Zero, zkVec3(1, 1, 1), 1.0f);
    const float diagonal = body->inertiaTensor[0][0];
    struct Case {
        float coupling;
        bool kept;
    };
    for (const Case& c : {Case{0.0005f, false}, Case{0.01f, true}}) {
        zkMat3 scale = mat3Identity;
        // SetDensity multiplies the tensor by this matrix, so element [0][1] becomes diagonal *
        // (coupling / diagonal), which is the coupling itself. Dividing by the diagonal lets the
        // cases state the final value directly.
        scale[0][1] = c.coupling / diagonal;
        body->SetDensity(1.0f, scale);
        if (!c.kept) {
            EXPECT_EQ(body->inertiaTensor[0][1], 0.0f);
            EXPECT_EQ(body->inverseInertiaTensor[0][1], 0.0f);
            // With the coupling dropped the tensor counts as diagonal, so its inverse is the plain
            // reciprocal and can be compared exactly.
            EXPECT_EQ(body->inverseInertiaTensor[0][0], 1.0f / diagonal);
        } else {
            EXPECT_NEAR(body->inertiaTensor[0][1], c.coupling, 1e-6f);
            // A tensor times its inverse gives the identity, so this element must vanish. The
            // check after it makes sure that the inverse has a coupling of its own and is not just
            // a row of reciprocals.
            const zkMat3 product = body->inertiaTensor * body->inverseInertiaTensor;
            EXPECT_NEAR(product[0][1], 0.0f, 1e-5f);
            EXPECT_NE(body->inverseInertiaTensor[0][1], 0.0f);
        }
    }
    delete body;
}

TEST_F(AFBody, FrictionOutOfRangeWarnsAndKeepsThePreviousValues) {
    zkAFBody* body = NewBox("box", vec3Zero, zkVec3(1, 1, 1));
    body->SetFriction(0.5f, 0.5f, 3.0f);
    EXPECT_EQ(body->contactFriction, 3.0f) << "contact friction has no upper bound";
    body->SetFriction(1.2f, 0.0f, 0.0f);
    // One bad value rejects the whole call. A contact friction of 0.0 would be acceptable by
    // itself, yet the earlier 3.0 stays because linear 1.2 came with it.
    EXPECT_NE(Output().find("zkAFBody::SetFriction: friction out of range, linear = 1.2, angular = 0.0, contact = 0.0"),
              std::string::npos);
    EXPECT_EQ(body->linearFriction, 0.5f);
    EXPECT_EQ(body->contactFriction, 3.0f);
    EXPECT_TRUE(body->fl.selfCollision);
    EXPECT_FALSE(body->fl.clipMaskSet);
    delete body;
}

TEST_F(AFBody, DirectionsAreKeptInTheBodyFrame) {
    zkAFBody* body = NewBox("box", vec3Zero, zkVec3(1, 1, 1));
    // The rows are the body's axes in the world: its x points along world y and its y along world
    // -x. World (0, 2, 0) dotted with the rows gives (2, 0, 0), and world (1, 0, 0) gives (0, -1,
    // 0).
    body->current->worldAxis = zkMat3(0, 1, 0, -1, 0, 0, 0, 0, 1);
    body->SetFrictionDirection(zkVec3(0, 2, 0));
    EXPECT_EQ(body->frictionDirection, zkVec3(2, 0, 0)) << "not normalised";
    EXPECT_TRUE(body->fl.useFrictionDirection);
    body->SetContactMotionDirection(zkVec3(1, 0, 0));
    EXPECT_EQ(body->contactMotionDirection, zkVec3(0, -1, 0));
    EXPECT_TRUE(body->fl.useContactMotionDirection);
    body->current->spatialVelocity = zkVec6(1, 0, 0, 0, 0, 2);
    // The first three numbers are linear and the last three angular velocity. A spin of 2 about z
    // moves the point at x = 1 by (0, 2, 0), and the linear (1, 0, 0) is added to that.
    EXPECT_EQ(body->GetPointVelocity(zkVec3(1, 0, 0)), zkVec3(1, 2, 0));
    delete body;
}

TEST_F(AFBody, ARestoredBodyGetsItsCurrentStateAndRestPoseButNotItsNextOrSavedState) {
    zkAFBody* body = NewBox("box", zkVec3(1, 2, 3), zkVec3(1, 1, 1));
    body->current->spatialVelocity = zkVec6(1, 2, 3, 4, 5, 6);
    body->restOrigin = zkVec3(7, 8, 9);
    body->SetFriction(0.1f, 0.2f, 0.3f);
    zkFile_Memory file("save");
    {
        zkSaveGame savefile(&file);
        // The list is empty but still has to be written, because CreateObjects reads it before the
        // body's own record.
        savefile.WriteObjectList();
        body->Save(&savefile);
        savefile.Close();
    }
    const std::string bytes(file.GetDataPtr(), file.Length());
    // Differs in place and size from the saved body, so an equal origin or mass afterwards can
    // only have come from the record.
    zkAFBody* copy = NewBox("copy", zkVec3(50, 50, 50), zkVec3(2, 2, 2));
    // Copied by value before the restore; a pointer would show the state after it and the
    // comparison would prove nothing.
    const AFBodyState_t nextBefore = *copy->next;
    zkFile_Memory in("save", bytes.data(), static_cast<int>(bytes.size()));
    zkRestoreGame restore(&in);
    restore.CreateObjects();
    copy->Restore(&restore);
    EXPECT_EQ(restore.BytesLeft(), 0);
    EXPECT_EQ(copy->current->worldOrigin, zkVec3(1, 2, 3));
    EXPECT_EQ(copy->current->spatialVelocity, body->current->spatialVelocity);
    EXPECT_EQ(copy->restOrigin, zkVec3(7, 8, 9));
    EXPECT_EQ(copy->linearFriction, 0.1f);
    EXPECT_EQ(copy->mass, body->mass);
    EXPECT_EQ(copy->next->worldOrigin, nextBefore.worldOrigin);
    // The saved state still holds the copy's own starting place, so after a restore it does not
    // agree with the current state.
    EXPECT_EQ(copy->saved.worldOrigin, zkVec3(50, 50, 50));
    delete body;
    delete copy;
}

}  // namespace
