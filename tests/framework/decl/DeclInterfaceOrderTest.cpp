// The game module calls the decl interfaces by slot: every operation must
// sit where the declared order puts it.

#include <gtest/gtest.h>

#include "framework/DeclManager.h"
#include "framework/decl/DeclTable.h"
#include "tests/support/VtableIndex.h"

namespace {

// Pins the position of virtual operations in the decl interfaces, because a caller built against
// them picks an operation by its index and not by its name. VtableIndex gives the index a member
// really has, and TableIndexOfSlot gives the one expected for a slot number counted from 1. The
// manager and the record are checked through arrays listed in slot order, the object and the table
// line by line.
TEST(DeclInterfaceOrder, ManagerSlotsFollowTheDeclaredOrder) {
    // The position in this array is the contract: entry n - 1 stands for slot n. A virtual
    // inserted in the middle of the interface moves each later one, and the reserved entries keep
    // their places for the same reason; slot 26, for example, holds ExpandGuide at 27.
    const int slots[] = {
        VtableIndex(&zkDeclManager::Init),               VtableIndex(&zkDeclManager::Shutdown),
        VtableIndex(&zkDeclManager::Reload),             VtableIndex(&zkDeclManager::StartLevelLoad),
        VtableIndex(&zkDeclManager::FinishLevelLoad),    VtableIndex(&zkDeclManager::SetInsideLevelLoad),
        VtableIndex(&zkDeclManager::IsInsideLevelLoad),  VtableIndex(&zkDeclManager::RegisterDeclType),
        VtableIndex(&zkDeclManager::AddDeclFolder),      VtableIndex(&zkDeclManager::GetChecksum),
        VtableIndex(&zkDeclManager::GetNumDeclTypes),    VtableIndex(&zkDeclManager::GetDeclNameFromType),
        VtableIndex(&zkDeclManager::GetDeclTypeFromName), VtableIndex(&zkDeclManager::FindType),
        VtableIndex(&zkDeclManager::FindDeclUnparsed),   VtableIndex(&zkDeclManager::ReloadFile),
        VtableIndex(&zkDeclManager::GetNumDecls),        VtableIndex(&zkDeclManager::DeclByIndex),
        VtableIndex(&zkDeclManager::ListType),           VtableIndex(&zkDeclManager::PrintType),
        VtableIndex(&zkDeclManager::CreateNewDecl),      VtableIndex(&zkDeclManager::RenameDecl),
        VtableIndex(&zkDeclManager::DeclShowPrintf),     VtableIndex(&zkDeclManager::WritePrecacheCommands),
        VtableIndex(&zkDeclManager::LoadGuides),         VtableIndex(&zkDeclManager::ReservedVoid26),
        VtableIndex(&zkDeclManager::ExpandGuide),        VtableIndex(&zkDeclManager::ExpandInlineGuide),
        VtableIndex(&zkDeclManager::FindMaterial),       VtableIndex(&zkDeclManager::FindTable),
        VtableIndex(&zkDeclManager::FindSkin),           VtableIndex(&zkDeclManager::FindSoundShader),
        VtableIndex(&zkDeclManager::FindMaterialType),   VtableIndex(&zkDeclManager::FindLipSync),
        VtableIndex(&zkDeclManager::FindPlayback),       VtableIndex(&zkDeclManager::FindEffect),
        VtableIndex(&zkDeclManager::MaterialByIndex),    VtableIndex(&zkDeclManager::TableByIndex),
        VtableIndex(&zkDeclManager::SkinByIndex),        VtableIndex(&zkDeclManager::SoundShaderByIndex),
        VtableIndex(&zkDeclManager::MaterialTypeByIndex), VtableIndex(&zkDeclManager::LipSyncByIndex),
        VtableIndex(&zkDeclManager::PlaybackByIndex),    VtableIndex(&zkDeclManager::EffectByIndex),
        VtableIndex(&zkDeclManager::ReservedVoid45),     VtableIndex(&zkDeclManager::ReservedBool46),
        VtableIndex(&zkDeclManager::ReservedBool47),     VtableIndex(&zkDeclManager::ReservedBool48),
    };
    // The bound is written out and must match the number of entries: an entry added without
    // raising it is not compared, and a bound beyond the array reads past its end.
    for (int slot = 1; slot <= 48; slot++) {
        // A mismatch does not end the loop, so one run reports all displaced slots, each with its
        // number.
        EXPECT_EQ(slots[slot - 1], TableIndexOfSlot(slot)) << "slot " << slot;
    }
}

TEST(DeclInterfaceOrder, RecordSlotsFollowTheDeclaredOrder) {
    // Slots 19 to 25 carry the same names as the seven operations of zkDecl but belong to another
    // interface: Parse is slot 21 here and slot 3 there. A change to one of the two lists does not
    // carry over to the other.
    const int slots[] = {
        VtableIndex(&zkDeclBase::GetName),           VtableIndex(&zkDeclBase::GetType),
        VtableIndex(&zkDeclBase::GetState),          VtableIndex(&zkDeclBase::IsImplicit),
        VtableIndex(&zkDeclBase::IsValid),           VtableIndex(&zkDeclBase::Invalidate),
        VtableIndex(&zkDeclBase::Reload),            VtableIndex(&zkDeclBase::EnsureParsed),
        VtableIndex(&zkDeclBase::GetIndex),          VtableIndex(&zkDeclBase::GetSourceLine),
        VtableIndex(&zkDeclBase::GetSourceFile),     VtableIndex(&zkDeclBase::GetText),
        VtableIndex(&zkDeclBase::GetTextLength),     VtableIndex(&zkDeclBase::SetText),
        VtableIndex(&zkDeclBase::WriteBackToSource), VtableIndex(&zkDeclBase::SourceChangedOnDisk),
        VtableIndex(&zkDeclBase::MakeDefault),       VtableIndex(&zkDeclBase::WasEverReferenced),
        VtableIndex(&zkDeclBase::SetDefaultSource),  VtableIndex(&zkDeclBase::DefaultDefinition),
        VtableIndex(&zkDeclBase::Parse),             VtableIndex(&zkDeclBase::FreeData),
        VtableIndex(&zkDeclBase::MemorySize),        VtableIndex(&zkDeclBase::ListLine),
        VtableIndex(&zkDeclBase::PrintDetails),      VtableIndex(&zkDeclBase::ReservedBool26),
    };
    // Same scheme as for the manager, with 26 entries; slot 21, for instance, reads slots[20],
    // which is Parse.
    for (int slot = 1; slot <= 26; slot++) {
        EXPECT_EQ(slots[slot - 1], TableIndexOfSlot(slot)) << "slot " << slot;
    }
}

TEST(DeclInterfaceOrder, ObjectAndTableSlotsFollowTheDeclaredOrder) {
    // These seven come first in the object's table, so a virtual added ahead of them or between
    // them moves the ones behind it.
    EXPECT_EQ(VtableIndex(&zkDecl::SetDefaultSource), TableIndexOfSlot(1));
    EXPECT_EQ(VtableIndex(&zkDecl::DefaultDefinition), TableIndexOfSlot(2));
    EXPECT_EQ(VtableIndex(&zkDecl::Parse), TableIndexOfSlot(3));
    EXPECT_EQ(VtableIndex(&zkDecl::FreeData), TableIndexOfSlot(4));
    EXPECT_EQ(VtableIndex(&zkDecl::MemorySize), TableIndexOfSlot(5));
    EXPECT_EQ(VtableIndex(&zkDecl::ListLine), TableIndexOfSlot(6));
    EXPECT_EQ(VtableIndex(&zkDecl::PrintDetails), TableIndexOfSlot(7));
    // The table's own operations go on where the seven of zkDecl end. One more virtual in zkDecl
    // would therefore push Lookup from slot 8 to slot 9, even with zkDeclTable itself unchanged.
    EXPECT_EQ(VtableIndex(&zkDeclTable::Lookup), TableIndexOfSlot(8));
    EXPECT_EQ(VtableIndex(&zkDeclTable::ReservedBool9), TableIndexOfSlot(9));
}

}  // namespace
