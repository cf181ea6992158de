// The game module calls the file system by virtual-table slot: every
// operation must sit in its declared slot.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "framework/FileSystem.h"
#include "framework/filesystem/FileSystemLocal.h"
#include "tests/support/VtableIndex.h"

namespace {

// Compares the position of each listed operation in the virtual table with its slot number, going
// through TableIndexOfSlot so that both sides count alike. Slots 1 to 56 are read through
// zkFileSystem, the type the callers see, and slots 57 and 58 through zkFileSystemLocal, which
// adds operations of its own. The checks don't stop at the first failure, so a displaced operation
// shows as a run of failures that starts where the order changed. No file system is created, since
// member pointers are enough.
TEST(FileSystemInterface, OperationsSitInTheirDeclaredSlots) {
    using FS = zkFileSystem;
    // Slot numbers follow the order of declaration in the interface. A virtual function added
    // between ReadFile and FreeFile would leave slots 1 to 23 passing and push everything from 24
    // on one place down, while the code would still compile.
    EXPECT_EQ(VtableIndex(&FS::Init), TableIndexOfSlot(1));
    EXPECT_EQ(VtableIndex(&FS::Restart), TableIndexOfSlot(2));
    EXPECT_EQ(VtableIndex(&FS::Shutdown), TableIndexOfSlot(3));
    EXPECT_EQ(VtableIndex(&FS::IsInitialized), TableIndexOfSlot(4));
    EXPECT_EQ(VtableIndex(&FS::IsCopyFilesEnabled), TableIndexOfSlot(5));
    EXPECT_EQ(VtableIndex(&FS::ListMods), TableIndexOfSlot(6));
    EXPECT_EQ(VtableIndex(&FS::FreeModList), TableIndexOfSlot(7));
    EXPECT_EQ(VtableIndex(&FS::ListFiles), TableIndexOfSlot(8));
    EXPECT_EQ(VtableIndex(&FS::ListFilesTree), TableIndexOfSlot(9));
    EXPECT_EQ(VtableIndex(&FS::FreeFileList), TableIndexOfSlot(10));
    EXPECT_EQ(VtableIndex(&FS::OSPathToRelativePath), TableIndexOfSlot(11));
    EXPECT_EQ(VtableIndex(&FS::RelativePathToOSPath), TableIndexOfSlot(12));
    EXPECT_EQ(VtableIndex(&FS::BuildOSPath), TableIndexOfSlot(13));
    EXPECT_EQ(VtableIndex(&FS::CreateOSPath), TableIndexOfSlot(14));
    EXPECT_EQ(VtableIndex(&FS::FileIsInPAK), TableIndexOfSlot(15));
    EXPECT_EQ(VtableIndex(&FS::BuildPureServerList), TableIndexOfSlot(16));
    EXPECT_EQ(VtableIndex(&FS::BuildGamePakChecksums), TableIndexOfSlot(17));
    EXPECT_EQ(VtableIndex(&FS::SetPureServerChecksums), TableIndexOfSlot(18));
    EXPECT_EQ(VtableIndex(&FS::GetPureServerList), TableIndexOfSlot(19));
    EXPECT_EQ(VtableIndex(&FS::SetRestartChecksums), TableIndexOfSlot(20));
    EXPECT_EQ(VtableIndex(&FS::ClearPureServerList), TableIndexOfSlot(21));
    EXPECT_EQ(VtableIndex(&FS::GetGamePakOSMask), TableIndexOfSlot(22));
    EXPECT_EQ(VtableIndex(&FS::ReadFile), TableIndexOfSlot(23));
    EXPECT_EQ(VtableIndex(&FS::FreeFile), TableIndexOfSlot(24));
    EXPECT_EQ(VtableIndex(&FS::WriteFile), TableIndexOfSlot(25));
    // This operation holds its place in the table. Without it RemoveFile would move from slot 27
    // to 26, and the operations after it would move up as well.
    EXPECT_EQ(VtableIndex(&FS::ReservedVoid26), TableIndexOfSlot(26));
    EXPECT_EQ(VtableIndex(&FS::RemoveFile), TableIndexOfSlot(27));
    EXPECT_EQ(VtableIndex(&FS::OpenFileRead), TableIndexOfSlot(28));
    EXPECT_EQ(VtableIndex(&FS::OpenFileWrite), TableIndexOfSlot(29));
    EXPECT_EQ(VtableIndex(&FS::OpenFileAppend), TableIndexOfSlot(30));
    EXPECT_EQ(VtableIndex(&FS::OpenFileByMode), TableIndexOfSlot(31));
    EXPECT_EQ(VtableIndex(&FS::OpenExplicitFileRead), TableIndexOfSlot(32));
    EXPECT_EQ(VtableIndex(&FS::OpenExplicitFileWrite), TableIndexOfSlot(33));
    EXPECT_EQ(VtableIndex(&FS::OpenExplicitFileAppend), TableIndexOfSlot(34));
    EXPECT_EQ(VtableIndex(&FS::CloseFile), TableIndexOfSlot(35));
    EXPECT_EQ(VtableIndex(&FS::QueueBackgroundDownload), TableIndexOfSlot(36));
    EXPECT_EQ(VtableIndex(&FS::ResetReadCount), TableIndexOfSlot(37));
    EXPECT_EQ(VtableIndex(&FS::GetReadCount), TableIndexOfSlot(38));
    EXPECT_EQ(VtableIndex(&FS::AddToReadCount), TableIndexOfSlot(39));
    EXPECT_EQ(VtableIndex(&FS::LocateDLL), TableIndexOfSlot(40));
    EXPECT_EQ(VtableIndex(&FS::ClearDirCache), TableIndexOfSlot(41));
    EXPECT_EQ(VtableIndex(&FS::HasExpansion), TableIndexOfSlot(42));
    EXPECT_EQ(VtableIndex(&FS::IsExpansionActive), TableIndexOfSlot(43));
    EXPECT_EQ(VtableIndex(&FS::CopyFile), TableIndexOfSlot(44));
    EXPECT_EQ(VtableIndex(&FS::ValidateDownloadPak), TableIndexOfSlot(45));
    EXPECT_EQ(VtableIndex(&FS::MakeTemporaryFile), TableIndexOfSlot(46));
    EXPECT_EQ(VtableIndex(&FS::AddZipFile), TableIndexOfSlot(47));
    EXPECT_EQ(VtableIndex(&FS::FindFile), TableIndexOfSlot(48));
    EXPECT_EQ(VtableIndex(&FS::GetNumMaps), TableIndexOfSlot(49));
    EXPECT_EQ(VtableIndex(&FS::GetMapDecl), TableIndexOfSlot(50));
    EXPECT_EQ(VtableIndex(&FS::FindMapScreenshot), TableIndexOfSlot(51));
    EXPECT_EQ(VtableIndex(&FS::FilenameCompare), TableIndexOfSlot(52));
    EXPECT_EQ(VtableIndex(&FS::IsProductionMode), TableIndexOfSlot(53));
    EXPECT_EQ(VtableIndex(&FS::RenameExplicitFile), TableIndexOfSlot(54));
    EXPECT_EQ(VtableIndex(&FS::RemoveExplicitFile), TableIndexOfSlot(55));
    // The last slot of the interface. A virtual function appended to zkFileSystem would take slot
    // 57 and push the two operations of the implementation below it down by one.
    EXPECT_EQ(VtableIndex(&FS::GetPackChecksum), TableIndexOfSlot(56));

    // The implementation's own operations follow the interface's.
    EXPECT_EQ(VtableIndex(&zkFileSystemLocal::StartBackgroundDownloadThread), TableIndexOfSlot(57));
    using FlagsForm = zkFile* (zkFileSystemLocal::*)(const char*, int, zkPack**, bool, const char*);
    // The implementation has more than one OpenFileRead, so the cast has to name the wanted form;
    // the bare name would be ambiguous. An override reuses the slot of the function it overrides,
    // which is 28 for the interface's form. This form has different parameters, so it gets a slot
    // of its own.
    EXPECT_EQ(VtableIndex(static_cast<FlagsForm>(&zkFileSystemLocal::OpenFileRead)), TableIndexOfSlot(58));
}

}  // namespace
