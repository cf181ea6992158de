// The game module reads the decl types' added operations, the particle stage
// and the curves by virtual-table slot: each must sit where its declared
// order puts it.

#include <gtest/gtest.h>

#include "baselib/math/Curve.h"
#include "baselib/math/Vector.h"
#include "framework/decl/types/DeclAF.h"
#include "framework/decl/types/DeclEntityDef.h"
#include "framework/decl/types/DeclMatType.h"
#include "framework/decl/types/DeclParticle.h"
#include "framework/decl/types/DeclPlayerModel.h"
#include "framework/decl/types/DeclSkin.h"
#include "tests/support/VtableIndex.h"

namespace {

// Compares the virtual-table index of member functions with the index expected for a numbered
// slot, with TableIndexOfSlot turning slot numbers into table indices. The base decl fills slots 0
// to 7, so the first operation a derived type adds belongs in slot 8 and the next ones follow in
// declaration order. Inserting, removing or reordering a virtual function ahead of a checked one
// shifts it and fails the comparison.
TEST(DeclTypeSlots, AddedDeclOperationsFollowTheEightOfTheBase) {
    EXPECT_EQ(VtableIndex(&zkDeclEntityDef::PrintKeyValues), TableIndexOfSlot(8));
    EXPECT_EQ(VtableIndex(&zkDeclEntityDef::ReservedBool9), TableIndexOfSlot(9));
    EXPECT_EQ(VtableIndex(&zkDeclSkin::ReservedBool8), TableIndexOfSlot(8));
    EXPECT_EQ(VtableIndex(&xjDeclMatType::ReservedBool8), TableIndexOfSlot(8));
    EXPECT_EQ(VtableIndex(&zkDeclAF::ResolveJointVectors), TableIndexOfSlot(8));
    EXPECT_EQ(VtableIndex(&xjDeclPlayerModel::ReservedHook8), TableIndexOfSlot(8));
    EXPECT_EQ(VtableIndex(&xjDeclPlayerModel::ReservedQuery9), TableIndexOfSlot(9));
    EXPECT_EQ(VtableIndex(&xjDeclPlayerModel::ReservedQuery10), TableIndexOfSlot(10));
}

TEST(DeclTypeSlots, ParticleStageAndCurveSlots) {
    // The stage's own check begins at slot 1; slot 0 is not compared here, nor is it for the
    // curve.
    EXPECT_EQ(VtableIndex(&zkParticleStage::GetQuadCount), TableIndexOfSlot(1));
    EXPECT_EQ(VtableIndex(&zkParticleStage::BuildParticle), TableIndexOfSlot(2));

    using Curve = zkCurve_UniformCubicBSpline<zkVec3>;
    // The order of this array is the expectation: element 0 is slot 1 and element 13 is slot 14,
    // hence the slot - 1 below. A new virtual function in the curve needs its entry at the
    // matching place, and the loop's upper bound raised.
    const int slots[] = {
        VtableIndex(&Curve::InsertKey),       VtableIndex(&Curve::RemoveKey),
        VtableIndex(&Curve::Clear),           VtableIndex(&Curve::ValueAt),
        VtableIndex(&Curve::FirstDerivativeAt), VtableIndex(&Curve::SecondDerivativeAt),
        VtableIndex(&Curve::HasEnded),        VtableIndex(&Curve::SmoothJoinTo),
        VtableIndex(&Curve::SetBoundaryMode), VtableIndex(&Curve::GetBoundaryMode),
        VtableIndex(&Curve::SetCloseTime),    VtableIndex(&Curve::GetCloseTime),
        VtableIndex(&Curve::GetOrder),        VtableIndex(&Curve::SetOrder),
    };
    for (int slot = 1; slot <= 14; slot++) {
        EXPECT_EQ(slots[slot - 1], TableIndexOfSlot(slot)) << "slot " << slot;
    }
}

}  // namespace
