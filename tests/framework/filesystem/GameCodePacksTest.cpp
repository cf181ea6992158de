// Packs of game code: the per-system slots read from "binary.conf", and the
// packs that may be offered for download.

#include <string>

#include "sys/files/Paths.h"
#include "tests/framework/files/ZipWriter.h"
#include "tests/framework/filesystem/FileSystemFixture.h"

namespace {

// Mounts small generated packs and checks which of them count as game code and which may be
// downloaded. BuildGamePakChecksums goes through the mounted packs and gives each system named in
// a "binary.conf" the checksum of a pack; GetGamePakForOS, GetGamePakOSMask and GetPureServerList
// then answer from those slots. ValidateDownloadPak goes the other way, from a checksum to a size
// and a relative path. Packs and path settings have to be in place before Start, and
// MountedPackChecksum finds a pack only after it.
class GameCodePacksTest : public FileSystemTest {
protected:
    void SetUp() override {
        FileSystemTest::SetUp();
        // The base SetUp has to run first, because it sets the install path this writes under.
        // Without the file, Start would not get through start-up.
        WriteDefaultConfig();
    }

    void TearDown() override {
        // The module lies beside the test program, outside the temporary tree, so the base
        // TearDown would leave it there for later tests. Removing a file that does not exist is no
        // error, so tests that write no module pass through here too.
        std::filesystem::remove(std::filesystem::path(Sys_ExecutablePath()).parent_path() / "game.so");
        FileSystemTest::TearDown();
    }
};

TEST_F(GameCodePacksTest, TheFirstPackInSearchOrderNamingASystemTakesItsSlot) {
    // Searched in this order: game02, game01, game00.
    TestPackWriter().Add("binary.conf", "// systems\n0 2 7 linux 3.5").Save(install / "base" / "game02.pk4");
    // The member name in capitals is still found as "binary.conf". This pack also names system 0,
    // but game02 comes earlier in the search and keeps that slot, so only system 1 is left for it.
    TestPackWriter().Add("BINARY.CONF", "0 1").Add("x.txt", "1").Save(install / "base" / "game01.pk4");
    TestPackWriter().Add("maps/a.map", "a").Save(install / "base" / "game00.pk4");
    cvars->SetString("fs_debug", "1");
    Start();
    // With server mods allowed, the answer does not depend on where the running game code came
    // from. This test locates no game module at all.
    cvars->SetString("net_serverAllowServerMod", "1");
    EXPECT_TRUE(fs->BuildGamePakChecksums());
    const int first = MountedPackChecksum(install / "base" / "game02.pk4");
    const int second = MountedPackChecksum(install / "base" / "game01.pk4");
    EXPECT_EQ(fs->GetGamePakForOS(0), first);
    EXPECT_EQ(fs->GetGamePakForOS(1), second);
    EXPECT_EQ(fs->GetGamePakForOS(2), first);
    // "3.5" is a number; read as an integer it names system 3.
    EXPECT_EQ(fs->GetGamePakForOS(3), first);
    // A slot no pack has taken reads as 0.
    EXPECT_EQ(fs->GetGamePakForOS(4), 0);
    // Bit n stands for system n: 1 + 2 + 4 + 8 for systems 0 to 3 gives 0xf. The 7 and the word
    // "linux" in game02's list leave no bit behind.
    EXPECT_EQ(fs->GetGamePakOSMask(), 0xf);
    char line[512];
    // The message gives the member name in lower case, although the pack stores it as
    // "BINARY.CONF".
    std::snprintf(line, sizeof(line), "Adding game pak checksum for OS 1: %s/binary.conf 0x%x",
                  (install / "base" / "game01.pk4").c_str(), second);
    EXPECT_TRUE(Printed(line)) << TestHost().common.Output();

    int checksums[MAX_PURE_PAKS];
    int gameCode = 0;
    // The second argument picks the system whose game code checksum is handed back: system 2
    // belongs to game02, and system 1 in the next call to game01.
    fs->GetPureServerList(checksums, 2, &gameCode);
    EXPECT_EQ(gameCode, first);
    fs->GetPureServerList(checksums, 1, &gameCode);
    EXPECT_EQ(gameCode, second);
}

TEST_F(GameCodePacksTest, SlotsZeroAndTwoGiveTheMaskFive) {
    TestPackWriter().Add("binary.conf", "0 2").Save(install / "base" / "game00.pk4");
    Start();
    cvars->SetString("net_serverAllowServerMod", "1");
    EXPECT_TRUE(fs->BuildGamePakChecksums());
    // 1 for system 0 plus 4 for system 2; the empty slot 1 between them adds nothing.
    EXPECT_EQ(fs->GetGamePakOSMask(), 5);
}

TEST_F(GameCodePacksTest, WithoutAPackForThisSystemTheAnswerIsFalse) {
    TestPackWriter().Add("binary.conf", "1").Save(install / "base" / "game00.pk4");
    Start();
    EXPECT_FALSE(fs->BuildGamePakChecksums());
    EXPECT_TRUE(Warned("No game code pak reference found for the local OS"));
    // The slots are filled even when the answer is false: system 1 alone gives 1 << 1, which is 2.
    EXPECT_EQ(fs->GetGamePakOSMask(), 2);
    fs->Shutdown(false);
    std::filesystem::remove(install / "base" / "game00.pk4");
    Start();
    EXPECT_FALSE(fs->BuildGamePakChecksums());
    // With no slot taken at all the mask is -1, not 0.
    EXPECT_EQ(fs->GetGamePakOSMask(), -1);
}

TEST_F(GameCodePacksTest, WithoutServerModsTheRunningGameCodeMustComeFromThatPack) {
    const std::filesystem::path module = std::filesystem::path(Sys_ExecutablePath()).parent_path() / "game.so";
    // The module on disk gets the same content as the "game.so" in game00 below, which lets it be
    // matched to that pack.
    WriteText(module, "game code");
    TestPackWriter().Add("binary.conf", "0").Save(install / "base" / "game01.pk4");
    TestPackWriter().Add("binary.conf", "0").Add("game.so", "game code").Save(save / "base" / "game00.pk4");
    Start();
    char path[MAX_OSPATH];
    fs->LocateDLL("game", path, true);
    // The rest of the test means nothing unless the module was traced to game00, so a mismatch
    // ends it here.
    ASSERT_EQ(fs->GetGamePakChecksum(), MountedPackChecksum(save / "base" / "game00.pk4"));
    // game01 is searched first and takes slot 0, but the code runs from game00's copy.
    EXPECT_FALSE(fs->BuildGamePakChecksums());
    EXPECT_TRUE(Warned("The current game code doesn't match pak files (net_serverAllowServerMod is off)"));
    std::filesystem::remove(install / "base" / "game01.pk4");
    // The restart drops the deleted game01 from the mounted packs. The module is then located
    // again, and with game00 now holding slot 0 the slot and the running code agree.
    fs->Restart();
    fs->LocateDLL("game", path, true);
    EXPECT_TRUE(fs->BuildGamePakChecksums());
}

TEST_F(GameCodePacksTest, AMalformedBinaryConfIsReportedNotThrown) {
    TestPackWriter().Add("binary.conf", "0 \"unterminated").Save(install / "base" / "game00.pk4");
    Start();
    cvars->SetString("net_serverAllowServerMod", "1");
    // Only the absence of an exception is required. Whether the 0 before the broken token still
    // counts is left open.
    EXPECT_NO_THROW(fs->BuildGamePakChecksums());
}

// A "binary.conf" whose header claims more than one buffer can hold (the
// terminating zero included) is not read; the other packs still count. Its
// data falls short of the claim, so it is not even opened.
TEST_F(GameCodePacksTest, ABinaryConfClaimingTheLargestSizeIsPassedOver) {
    constexpr uint32_t LARGEST_SIZE = 0x7fffffff;
    // Enough deflated bytes for the claimed size to be a plausible ratio.
    constexpr size_t PAYLOAD_SIZE = LARGEST_SIZE / 1000;
    // TestPackWriter stores its members uncompressed and writes one size into both size fields.
    // This case needs a payload much smaller than the claimed size, hence the other writer.
    zkTestZip::Writer writer;
    zkTestZip::Member& conf = writer.Add("binary.conf", "0");
    // 2147483647 / 1000 is 2147483 bytes of payload. Deflate can shrink data by a little over 1000
    // to 1, so the claim cannot be dismissed on its ratio alone.
    conf.payload = std::string(PAYLOAD_SIZE, '\x03');
    // Both headers carry the same claim, so the member is not turned down because they disagree.
    conf.localUncompressedSize = LARGEST_SIZE;
    conf.centralUncompressedSize = LARGEST_SIZE;
    std::filesystem::create_directories(install / "base");
    ASSERT_TRUE(writer.Save((install / "base" / "game01.pk4").string()));
    TestPackWriter().Add("binary.conf", "0").Save(install / "base" / "game00.pk4");
    Start();
    cvars->SetString("net_serverAllowServerMod", "1");
    EXPECT_TRUE(fs->BuildGamePakChecksums());
    // game01 is searched first and would have taken slot 0 had its list been read.
    EXPECT_EQ(fs->GetGamePakForOS(0), MountedPackChecksum(install / "base" / "game00.pk4"));
    EXPECT_EQ(fs->GetGamePakOSMask(), 1);
    EXPECT_TRUE(Warned((install / "base" / "game01.pk4").string() +
                       ": binary.conf holds less than the 2147483647 bytes it declares"));
}

TEST_F(GameCodePacksTest, OnlyModPacksAreOfferedForDownload) {
    cvars->SetString("fs_game", "mymod");
    TestPackWriter().Add("maps/a.map", "a").Save(install / "base" / "pak005.pk4");
    TestPackWriter().Add("maps/m.map", "m").Save(save / "mymod" / "mymod.pk4");
    TestPackWriter().Add("binary.conf", "0").Save(cwd / "mymod" / "code.pk4");
    TestPackWriter().Add("maps/p.map", "p").Save(install / "base" / "Pakmod.pk4");
    Start();
    SetDeveloper(true);
    fs->BuildGamePakChecksums();
    char path[MAX_DOWNLOAD_PATH];

    EXPECT_EQ(fs->ValidateDownloadPak(MountedPackChecksum(install / "base" / "pak005.pk4"), path, false), 0);
    EXPECT_TRUE(Printed((install / "base" / "pak005.pk4").string() + " is not a donwloadable pak"));

    const int length = static_cast<int>(std::filesystem::file_size(save / "mymod" / "mymod.pk4"));
    // For a pack that may be downloaded the result is the size of its file in bytes, and the path
    // is given from the game folder on, without the root.
    EXPECT_EQ(fs->ValidateDownloadPak(MountedPackChecksum(save / "mymod" / "mymod.pk4"), path, false), length);
    EXPECT_STREQ(path, "mymod/mymod.pk4");

    // The last argument says whether a pack of game code is wanted. This pack has no
    // "binary.conf", so asking for one is refused, while code.pk4 below passes the same request.
    EXPECT_EQ(fs->ValidateDownloadPak(MountedPackChecksum(save / "mymod" / "mymod.pk4"), path, true), 0);
    EXPECT_TRUE(Printed("mymod.pk4 binary flag mismatch"));
    EXPECT_GT(fs->ValidateDownloadPak(MountedPackChecksum(cwd / "mymod" / "code.pk4"), path, true), 0);
    EXPECT_STREQ(path, "mymod/code.pk4");

    // The retail prefix is compared with letter case.
    EXPECT_GT(fs->ValidateDownloadPak(MountedPackChecksum(install / "base" / "Pakmod.pk4"), path, false), 0);
    EXPECT_STREQ(path, "base/Pakmod.pk4");
    // A checksum that belongs to no mounted pack gives 0 and also empties the path, which still
    // held the previous answer.
    EXPECT_EQ(fs->ValidateDownloadPak(0x1234, path, false), 0);
    EXPECT_STREQ(path, "");
}

// The relative path starts after a whole root folder: neither a root that
// only begins the name of another folder nor a root given with a trailing
// separator eats part of it.
TEST_F(GameCodePacksTest, ADownloadPathStartsAfterAWholeRootFolder) {
    // The name begins with that of the working folder "cwd". Cutting off that root by its text
    // alone would leave "-save/mymod/mymod.pk4".
    const std::filesystem::path beside = root / "cwd-save";
    cvars->SetString("fs_game", "mymod");
    cvars->SetString("fs_savepath", beside.c_str());
    // The separator is already part of this root. Skipping one more character after it would turn
    // "base/mybase.pk4" into "ase/mybase.pk4".
    cvars->SetString("fs_basepath", (install.string() + "/").c_str());
    TestPackWriter().Add("maps/m.map", "m").Save(beside / "mymod" / "mymod.pk4");
    TestPackWriter().Add("maps/b.map", "b").Save(install / "base" / "mybase.pk4");
    Start();
    char path[MAX_DOWNLOAD_PATH];
    EXPECT_GT(fs->ValidateDownloadPak(MountedPackChecksum(beside / "mymod" / "mymod.pk4"), path, false), 0);
    EXPECT_STREQ(path, "mymod/mymod.pk4");
    EXPECT_GT(fs->ValidateDownloadPak(MountedPackChecksum(install / "base" / "mybase.pk4"), path, false), 0);
    EXPECT_STREQ(path, "base/mybase.pk4");
}

}  // namespace
