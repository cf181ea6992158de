// The game module calls the engine's interfaces by virtual-table slot, so the
// slot of every operation is checked here against the declared order.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "framework/CVar.h"
#include "framework/CVarSystem.h"
#include "framework/CVarSystemLocal.h"
#include "framework/CmdSystem.h"
#include "framework/Common.h"

namespace {

// The virtual-table index a pointer to a virtual member function refers to
// (Itanium C++ ABI: the pointer field holds 1 + the byte offset into the table).
template <class MemberFunction>
int VtableIndex(MemberFunction function) {
    // Mirrors how that ABI lays out a pointer to a member function: two words, first the function
    // field, then the adjustment applied to the object pointer before the call.
    struct Representation {
        // For a virtual function this is no address but the encoded table offset; the index is
        // worked out from this word alone.
        uintptr_t pointer;
        // Goes unread here, yet it has to be present so that the struct is as large as the member
        // pointer copied over it.
        ptrdiff_t adjustment;
    } representation;
    // The copy below is sound only where both sizes agree, so a compiler with a different member
    // pointer layout stops at build time and gives no wrong index.
    static_assert(sizeof(function) == sizeof(representation));
    // The language has no cast from a member pointer to an integer, so the bytes are copied
    // instead.
    std::memcpy(&representation, &function, sizeof(representation));
    // The low bit marks a virtual function. This is an expectation and not an assertion because
    // gtest's fatal assertions need a function returning void; after a failure the index is still
    // computed, but it means nothing.
    EXPECT_EQ(representation.pointer & 1u, 1u) << "not a virtual function";
    // With 8-byte pointers a function at table index 2 is stored as 1 + 2 * 8 = 17, and (17 - 1) /
    // 8 gives 2 again.
    return static_cast<int>((representation.pointer - 1) / sizeof(void*));
}

// A declared slot n (n >= 1) sits at table index n + 1: the virtual
// destructor, slot 0, takes the two entries 0 and 1.
constexpr int TableIndexOfSlot(int slot) {
    // Slot 1 becomes index 2 and slot 32 becomes index 33. Slot 0 must not be passed: it would
    // give 1, the second of the two destructor entries.
    return slot + 1;
}

// Covers slots 1 to 32 without a gap. A virtual function inserted in the middle of zkCommon moves
// every later one up by one, so the first failing line shows where the order changed. One appended
// after slot 32 leaves these numbers as they are. Each name must stay a single function: with an
// overload, the template could not deduce which one is meant.
TEST(InterfaceOrder, CommonSlotsFollowTheDeclaredOrder) {
    EXPECT_EQ(VtableIndex(&zkCommon::Init), TableIndexOfSlot(1));
    EXPECT_EQ(VtableIndex(&zkCommon::Shutdown), TableIndexOfSlot(2));
    EXPECT_EQ(VtableIndex(&zkCommon::Quit), TableIndexOfSlot(3));
    EXPECT_EQ(VtableIndex(&zkCommon::IsInitialized), TableIndexOfSlot(4));
    EXPECT_EQ(VtableIndex(&zkCommon::Frame), TableIndexOfSlot(5));
    EXPECT_EQ(VtableIndex(&zkCommon::ModalFrame), TableIndexOfSlot(6));
    EXPECT_EQ(VtableIndex(&zkCommon::AsyncUpdate), TableIndexOfSlot(7));
    EXPECT_EQ(VtableIndex(&zkCommon::ApplyStartupVariable), TableIndexOfSlot(8));
    // This entry holds slot 9 open. Dropping it from the interface would pull slots 10 to 32 down
    // by one, and the checks from here on would fail.
    EXPECT_EQ(VtableIndex(&zkCommon::ReservedHook9), TableIndexOfSlot(9));
    EXPECT_EQ(VtableIndex(&zkCommon::SetToolActive), TableIndexOfSlot(10));
    EXPECT_EQ(VtableIndex(&zkCommon::WriteConfigToFile), TableIndexOfSlot(11));
    EXPECT_EQ(VtableIndex(&zkCommon::WriteFlaggedCVarsToFile), TableIndexOfSlot(12));
    EXPECT_EQ(VtableIndex(&zkCommon::BeginPrintRedirect), TableIndexOfSlot(13));
    EXPECT_EQ(VtableIndex(&zkCommon::EndPrintRedirect), TableIndexOfSlot(14));
    EXPECT_EQ(VtableIndex(&zkCommon::SetScreenUpdateOnPrint), TableIndexOfSlot(15));
    EXPECT_EQ(VtableIndex(&zkCommon::Printf), TableIndexOfSlot(16));
    EXPECT_EQ(VtableIndex(&zkCommon::VPrintf), TableIndexOfSlot(17));
    EXPECT_EQ(VtableIndex(&zkCommon::DeveloperPrintf), TableIndexOfSlot(18));
    EXPECT_EQ(VtableIndex(&zkCommon::Warning), TableIndexOfSlot(19));
    EXPECT_EQ(VtableIndex(&zkCommon::DeveloperWarning), TableIndexOfSlot(20));
    EXPECT_EQ(VtableIndex(&zkCommon::PrintWarnings), TableIndexOfSlot(21));
    EXPECT_EQ(VtableIndex(&zkCommon::ClearWarnings), TableIndexOfSlot(22));
    EXPECT_EQ(VtableIndex(&zkCommon::Error), TableIndexOfSlot(23));
    EXPECT_EQ(VtableIndex(&zkCommon::FatalError), TableIndexOfSlot(24));
    EXPECT_EQ(VtableIndex(&zkCommon::GetLanguageDict), TableIndexOfSlot(25));
    EXPECT_EQ(VtableIndex(&zkCommon::GetKeysForBinding), TableIndexOfSlot(26));
    EXPECT_EQ(VtableIndex(&zkCommon::GetBindingForKey), TableIndexOfSlot(27));
    EXPECT_EQ(VtableIndex(&zkCommon::GetKeyTipForBinding), TableIndexOfSlot(28));
    EXPECT_EQ(VtableIndex(&zkCommon::SetLocalViewSensitivity), TableIndexOfSlot(29));
    EXPECT_EQ(VtableIndex(&zkCommon::FixupTextCodes), TableIndexOfSlot(30));
    EXPECT_EQ(VtableIndex(&zkCommon::GetActionState), TableIndexOfSlot(31));
    EXPECT_EQ(VtableIndex(&zkCommon::GetKeyState), TableIndexOfSlot(32));
}

// Slots 1 to 14. For the last one, slot 14 means table index 15, which an 8-byte platform stores
// in the member pointer as 1 + 15 * 8 = 121.
TEST(InterfaceOrder, CmdSystemSlotsFollowTheDeclaredOrder) {
    EXPECT_EQ(VtableIndex(&zkCmdSystem::Init), TableIndexOfSlot(1));
    EXPECT_EQ(VtableIndex(&zkCmdSystem::Shutdown), TableIndexOfSlot(2));
    EXPECT_EQ(VtableIndex(&zkCmdSystem::AddCommand), TableIndexOfSlot(3));
    EXPECT_EQ(VtableIndex(&zkCmdSystem::RemoveCommand), TableIndexOfSlot(4));
    EXPECT_EQ(VtableIndex(&zkCmdSystem::RemoveFlaggedCommands), TableIndexOfSlot(5));
    EXPECT_EQ(VtableIndex(&zkCmdSystem::EnumerateCommandNames), TableIndexOfSlot(6));
    EXPECT_EQ(VtableIndex(&zkCmdSystem::CompleteCommandArgs), TableIndexOfSlot(7));
    EXPECT_EQ(VtableIndex(&zkCmdSystem::BufferCommandText), TableIndexOfSlot(8));
    EXPECT_EQ(VtableIndex(&zkCmdSystem::ExecuteBufferedCommands), TableIndexOfSlot(9));
    EXPECT_EQ(VtableIndex(&zkCmdSystem::CompleteFileNameArgs), TableIndexOfSlot(10));
    EXPECT_EQ(VtableIndex(&zkCmdSystem::CompleteDeclNameArgs), TableIndexOfSlot(11));
    EXPECT_EQ(VtableIndex(&zkCmdSystem::BufferCommandArgs), TableIndexOfSlot(12));
    EXPECT_EQ(VtableIndex(&zkCmdSystem::ScheduleEngineReload), TableIndexOfSlot(13));
    EXPECT_EQ(VtableIndex(&zkCmdSystem::ReplayReloadArgs), TableIndexOfSlot(14));
}

// Slots 1 to 24. The setters (6 to 9) and the getters (10 to 13) run in the same order: string,
// bool, integer, float. Swapping two entries in the interface would still compile for code that
// calls them by name, while a caller bound to slot numbers would reach the wrong function; these
// numbers catch that.
TEST(InterfaceOrder, CVarSystemSlotsFollowTheDeclaredOrder) {
    EXPECT_EQ(VtableIndex(&zkCVarSystem::Init), TableIndexOfSlot(1));
    EXPECT_EQ(VtableIndex(&zkCVarSystem::Shutdown), TableIndexOfSlot(2));
    EXPECT_EQ(VtableIndex(&zkCVarSystem::IsInitialized), TableIndexOfSlot(3));
    EXPECT_EQ(VtableIndex(&zkCVarSystem::Register), TableIndexOfSlot(4));
    EXPECT_EQ(VtableIndex(&zkCVarSystem::Find), TableIndexOfSlot(5));
    EXPECT_EQ(VtableIndex(&zkCVarSystem::SetString), TableIndexOfSlot(6));
    EXPECT_EQ(VtableIndex(&zkCVarSystem::SetBool), TableIndexOfSlot(7));
    EXPECT_EQ(VtableIndex(&zkCVarSystem::SetInteger), TableIndexOfSlot(8));
    EXPECT_EQ(VtableIndex(&zkCVarSystem::SetFloat), TableIndexOfSlot(9));
    EXPECT_EQ(VtableIndex(&zkCVarSystem::GetString), TableIndexOfSlot(10));
    EXPECT_EQ(VtableIndex(&zkCVarSystem::GetBool), TableIndexOfSlot(11));
    EXPECT_EQ(VtableIndex(&zkCVarSystem::GetInteger), TableIndexOfSlot(12));
    EXPECT_EQ(VtableIndex(&zkCVarSystem::GetFloat), TableIndexOfSlot(13));
    EXPECT_EQ(VtableIndex(&zkCVarSystem::HandleCommand), TableIndexOfSlot(14));
    EXPECT_EQ(VtableIndex(&zkCVarSystem::EnumerateNames), TableIndexOfSlot(15));
    EXPECT_EQ(VtableIndex(&zkCVarSystem::CompleteValueArgs), TableIndexOfSlot(16));
    EXPECT_EQ(VtableIndex(&zkCVarSystem::SetModifiedFlags), TableIndexOfSlot(17));
    EXPECT_EQ(VtableIndex(&zkCVarSystem::GetModifiedFlags), TableIndexOfSlot(18));
    EXPECT_EQ(VtableIndex(&zkCVarSystem::ClearModifiedFlags), TableIndexOfSlot(19));
    EXPECT_EQ(VtableIndex(&zkCVarSystem::ResetFlaggedVariables), TableIndexOfSlot(20));
    EXPECT_EQ(VtableIndex(&zkCVarSystem::RemoveFlaggedCompletion), TableIndexOfSlot(21));
    EXPECT_EQ(VtableIndex(&zkCVarSystem::WriteFlaggedVariables), TableIndexOfSlot(22));
    EXPECT_EQ(VtableIndex(&zkCVarSystem::GetFlaggedAsDict), TableIndexOfSlot(23));
    EXPECT_EQ(VtableIndex(&zkCVarSystem::SetFromDict), TableIndexOfSlot(24));
}

// Reaches the protected store operations to read their slots.
class StoreSlots : public zkInternalCVar {
public:
    // The member has to be named through StoreSlots: a derived class may not form a pointer to a
    // protected member by naming the base. The inherited function keeps its slot, so the index is
    // the one in zkInternalCVar. The function is static, since the index comes from the type and
    // takes no object.
    static int StoreStringSlot() { return VtableIndex(&StoreSlots::StoreString); }
    static int StoreBoolSlot() { return VtableIndex(&StoreSlots::StoreBool); }
    static int StoreIntegerSlot() { return VtableIndex(&StoreSlots::StoreInteger); }
    static int StoreFloatSlot() { return VtableIndex(&StoreSlots::StoreFloat); }
};

// The four protected stores go through the helper class, while ServerStoreString is accessible and
// is named directly. Its slot 5 puts it right behind the stores at 1 to 4, so a further store type
// added between them would move it and fail here.
TEST(InterfaceOrder, CVarStoresFollowTheDestructorAndTheServerStoreComesLast) {
    EXPECT_EQ(StoreSlots::StoreStringSlot(), TableIndexOfSlot(1));
    EXPECT_EQ(StoreSlots::StoreBoolSlot(), TableIndexOfSlot(2));
    EXPECT_EQ(StoreSlots::StoreIntegerSlot(), TableIndexOfSlot(3));
    EXPECT_EQ(StoreSlots::StoreFloatSlot(), TableIndexOfSlot(4));
    EXPECT_EQ(VtableIndex(&zkInternalCVar::ServerStoreString), TableIndexOfSlot(5));
}

}  // namespace
