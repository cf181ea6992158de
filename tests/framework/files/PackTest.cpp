// Pack loading: the member table and its lookups, the pack checksum, addon
// detection, member files and what damaged or hostile packs are allowed to do.

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "baselib/file/File_Memory.h"
#include "baselib/hash/MD4.h"
#include "framework/files/FileNames.h"
#include "framework/files/File_InZip.h"
#include "framework/files/Pack.h"
#include "tests/framework/files/ZipWriter.h"
#include "tests/support/TestHost.h"

using zkTestZip::Member;
using zkTestZip::Writer;

namespace {

std::string Text(size_t count, char seed = 'a') {
    std::string text;
    while (text.size() < count) {
        text += std::string("line ") + seed + " " + std::to_string(text.size()) + "\n";
    }
    text.resize(count);
    return text;
}

// The checksum rule computed from a list of member contents: MD4 fold of
// the little-endian CRC-32 of every non-empty member, in order.
int ExpectedChecksum(const std::vector<std::string>& contents) {
    std::string block;
    for (const std::string& data : contents) {
        if (!data.empty()) {
            Writer::U32(block, zkTestZip::Crc32(data));
        }
    }
    return static_cast<int>(
        BlockChecksumMD4(reinterpret_cast<const unsigned char*>(block.data()), static_cast<int>(block.size())));
}

struct PackDeleter {
    void operator()(zkPack* pack) const { delete pack; }
};
using PackPtr = std::unique_ptr<zkPack, PackDeleter>;

class Pack : public testing::Test {
protected:
    zkTestZip::TempFolder folder;

    PackPtr Load(const Writer& writer, const std::string& name = "pak000.pk4") {
        const std::string path = folder.File(name);
        EXPECT_TRUE(writer.Save(path));
        return PackPtr(LoadPack(path.c_str()));
    }

    static std::string ReadMember(const zkPack& pack, const char* path) {
        const zkPackEntry* entry = FindPackEntry(pack, path);
        if (entry == nullptr) {
            return "<not found>";
        }
        std::unique_ptr<zkFile_InZip> file(OpenPackMember(pack, *entry, path));
        if (file == nullptr) {
            return "<not opened>";
        }
        std::string data(static_cast<size_t>(file->Length()), '\0');
        const int got = file->Read(data.data(), file->Length());
        data.resize(got > 0 ? static_cast<size_t>(got) : 0);
        return data;
    }
};

}  // namespace

TEST(PackNames, HashWeightsLowerCasedBytesBeforeTheFirstDot) {
    // 'a' * 119 + 'b' * 120 = 23303, and 23303 & 1023 = 775.
    EXPECT_EQ(HashPackFileName("ab"), 775);
    EXPECT_EQ(HashPackFileName("AB.tga"), 775);
    EXPECT_EQ(HashPackFileName("ab.x/more"), 775);
    EXPECT_EQ(HashPackFileName("a\\b"), HashPackFileName("a/b"));
    // 0xC0 lower-cases to 0xE0: 0xE0 * 119 = 26656, & 1023 = 32.
    EXPECT_EQ(HashPackFileName("\xC0"), 32);
    EXPECT_EQ(HashPackFileName(""), 0);
}

TEST(PackNames, FilenameCompareFoldsCaseAndSeparators) {
    EXPECT_FALSE(FilenameCompare("Maps\\a.map", "maps/A.MAP"));
    EXPECT_FALSE(FilenameCompare("maps:a", "maps/a"));
    EXPECT_TRUE(FilenameCompare("maps/a", "maps/ab"));
    EXPECT_TRUE(FilenameCompare("maps/ab", "maps/a"));
}

TEST(PackNames, PathRuleRefusesNamesThatLeaveTheTree) {
    const char* valid[] = {"a", "maps/a.map", "textures\\wall.tga", "folder/", "a//b", "..a/b..", ".hidden/x"};
    const char* invalid[] = {"", "/etc/passwd", "\\share\\x", "c:/x.cfg", "C:x", "maps:a", ".", "..", "../x",
                             "a/../b", "a\\..\\b", "a/./b", "a/.", "a/..", "a\\."};
    for (const char* path : valid) {
        EXPECT_TRUE(IsValidRelativePath(path)) << path;
    }
    for (const char* path : invalid) {
        EXPECT_FALSE(IsValidRelativePath(path)) << path;
    }
    EXPECT_FALSE(IsValidRelativePath(nullptr));
}

TEST_F(Pack, LoadsTheMemberTableLowerCasedWithForwardSlashes) {
    Writer writer;
    writer.Add("Textures\\Wall.TGA", Text(3000));
    writer.Add("maps/a.map", Text(500), zkTestZip::STORED);
    writer.Add("maps/", "", zkTestZip::STORED);
    PackPtr pack = Load(writer);
    ASSERT_NE(pack, nullptr);
    EXPECT_EQ(pack->osPath, folder.File("pak000.pk4").c_str());
    EXPECT_EQ(pack->entryCount, 3);
    EXPECT_EQ(pack->length, static_cast<int>(writer.Build().size()));
    EXPECT_STREQ(pack->entries[0].name.c_str(), "textures/wall.tga");
    EXPECT_STREQ(pack->entries[1].name.c_str(), "maps/a.map");
    EXPECT_FALSE(pack->addon);
    EXPECT_FALSE(pack->referenced);
    EXPECT_EQ(pack->codeFlag, PACK_CODE_UNKNOWN);
    EXPECT_EQ(pack->pureStatus, PACK_PURE_UNKNOWN);

    EXPECT_EQ(FindPackEntry(*pack, "textures/wall.tga"), &pack->entries[0]);
    EXPECT_EQ(FindPackEntry(*pack, "TEXTURES\\wall.tga"), &pack->entries[0]);
    EXPECT_EQ(FindPackEntry(*pack, "maps/a.map"), &pack->entries[1]);
    EXPECT_EQ(FindPackEntry(*pack, "maps/b.map"), nullptr);
    EXPECT_EQ(ReadMember(*pack, "textures/wall.tga"), writer.members[0].data);
    EXPECT_EQ(ReadMember(*pack, "maps/a.map"), writer.members[1].data);
}

// Names compare with only the ASCII letters folded, so the bytes above 127 of a stored name (a UTF-8 name, a
// Windows-1252 capital) keep their values: every member is found by the name it was packed with.
TEST_F(Pack, MembersWithBytesAbove127AreFoundByTheirOwnNames) {
    const std::string utf8 = "Textures/Caf\xC3\xA9.tga";
    const std::string capital = "sound/\xC4rger.ogg";
    Writer writer;
    writer.Add(utf8, "cafe");
    writer.Add(capital, "aerger", zkTestZip::STORED);
    PackPtr pack = Load(writer);
    ASSERT_NE(pack, nullptr);
    EXPECT_STREQ(pack->entries[0].name.c_str(), "textures/caf\xC3\xA9.tga");
    EXPECT_STREQ(pack->entries[1].name.c_str(), capital.c_str());
    struct {
        std::string lookup;
        const char* data;
    } cases[] = {{utf8, "cafe"}, {"textures/caf\xC3\xA9.TGA", "cafe"}, {capital, "aerger"}};
    for (const auto& one : cases) {
        SCOPED_TRACE(one.lookup);
        EXPECT_NE(FindPackEntry(*pack, one.lookup.c_str()), nullptr);
        EXPECT_EQ(ReadMember(*pack, one.lookup.c_str()), one.data);
    }
}

TEST_F(Pack, OfMembersDifferingOnlyInCaseTheLaterWins) {
    Writer writer;
    writer.Add("Maps/A.map", "first");
    writer.Add("maps/a.map", "second");
    PackPtr pack = Load(writer);
    ASSERT_NE(pack, nullptr);
    EXPECT_STREQ(pack->entries[0].name.c_str(), "maps/a.map");
    EXPECT_STREQ(pack->entries[1].name.c_str(), "maps/a.map");
    EXPECT_EQ(FindPackEntry(*pack, "maps/a.map"), &pack->entries[1]);
    EXPECT_EQ(ReadMember(*pack, "MAPS/A.MAP"), "second");
}

TEST_F(Pack, ChecksumCoversNonEmptyMemberDataInDirectoryOrder) {
    const std::vector<std::string> contents = {Text(1000, 'x'), "", Text(70000, 'y'), "z"};
    Writer writer;
    writer.Add("a.txt", contents[0]);
    writer.Add("folder/", contents[1], zkTestZip::STORED);
    writer.Add("b.bin", contents[2], zkTestZip::STORED);
    writer.Add("c.txt", contents[3]);
    PackPtr pack = Load(writer, "one.pk4");
    ASSERT_NE(pack, nullptr);
    EXPECT_EQ(pack->checksum, ExpectedChecksum(contents));

    // Same data under other names, methods and another pack name: same checksum.
    Writer renamed;
    renamed.Add("other/1", contents[0], zkTestZip::STORED);
    renamed.Add("other/", contents[1], zkTestZip::STORED);
    renamed.Add("other/2", contents[2], zkTestZip::DEFLATED);
    renamed.Add("OTHER/3", contents[3], zkTestZip::STORED);
    PackPtr same = Load(renamed, "two.pk4");
    ASSERT_NE(same, nullptr);
    EXPECT_EQ(same->checksum, pack->checksum);

    // Reordering the members changes it.
    Writer reordered;
    reordered.Add("c.txt", contents[3]);
    reordered.Add("a.txt", contents[0]);
    reordered.Add("b.bin", contents[2]);
    PackPtr other = Load(reordered, "three.pk4");
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other->checksum, pack->checksum);
}

TEST_F(Pack, PackOfFoldersHasTheChecksumOfAnEmptyBlock) {
    Writer writer;
    writer.Add("maps/", "", zkTestZip::STORED);
    writer.Add("textures/", "", zkTestZip::STORED);
    PackPtr pack = Load(writer);
    ASSERT_NE(pack, nullptr);
    EXPECT_EQ(pack->checksum, static_cast<int>(BlockChecksumMD4(nullptr, 0)));
}

TEST_F(Pack, AddonConfigOnlyAtTheRootMakesAnAddon) {
    Writer root;
    root.Add("maps/x.map", "map");
    root.Add("Addon.Conf", "addonDef { }");
    PackPtr addon = Load(root, "addon.pk4");
    ASSERT_NE(addon, nullptr);
    EXPECT_TRUE(addon->addon);

    Writer nested;
    nested.Add("scripts/addon.conf", "addonDef { }");
    PackPtr plain = Load(nested, "plain.pk4");
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(plain->addon);
}

// An "addon.conf" whose declared size leaves no room for the text's terminating zero makes an addon without a
// definition; the pack loads and its other members read.
TEST_F(Pack, AddonConfigOfTheLargestDeclaredSizeLoadsWithoutADefinition) {
    constexpr uint32_t LARGEST_MEMBER = 0x7fffffff;
    // Deflate data yields at most 1032 bytes a byte: this much data makes the size possible in the pack.
    const size_t possibleData = LARGEST_MEMBER / 1032 + 1;
    Writer writer;
    Member& config = writer.Add("addon.conf", "addonDef { }");
    config.payload = std::string(possibleData, '\xff');
    config.localUncompressedSize = config.centralUncompressedSize = LARGEST_MEMBER;
    writer.Add("maps/x.map", "map");
    PackPtr pack = Load(writer, "huge_addon.pk4");
    ASSERT_NE(pack, nullptr);
    EXPECT_TRUE(pack->addon);
    EXPECT_EQ(pack->addonDef, nullptr);
    EXPECT_EQ(ReadMember(*pack, "maps/x.map"), "map");
}

// Member names are written by whoever made the pack: one that could name a
// file outside the data folders is never found by a lookup (it still counts
// for the checksum, which depends on data only).
TEST_F(Pack, MembersWithUnsafeNamesAreNotLookedUp) {
    const std::vector<std::string> unsafe = {"../evil.cfg", "/abs.cfg",  "c:/drive.cfg", "maps:a",
                                             "a/./b.cfg",  "a\\..\\b.cfg", ".."};
    Writer writer;
    std::vector<std::string> contents;
    for (const std::string& name : unsafe) {
        writer.Add(name, "payload of " + name);
        contents.push_back("payload of " + name);
    }
    writer.Add("safe.cfg", "safe");
    contents.push_back("safe");
    PackPtr pack = Load(writer);
    ASSERT_NE(pack, nullptr);
    EXPECT_EQ(pack->entryCount, static_cast<int>(unsafe.size()) + 1);
    EXPECT_EQ(pack->checksum, ExpectedChecksum(contents));
    for (const std::string& name : unsafe) {
        EXPECT_EQ(FindPackEntry(*pack, name.c_str()), nullptr) << name;
    }
    // FilenameCompare equates ':' and '/', so "maps/a" would have matched "maps:a".
    EXPECT_EQ(FindPackEntry(*pack, "maps/a"), nullptr);
    EXPECT_EQ(FindPackEntry(*pack, "abs.cfg"), nullptr);
    EXPECT_EQ(ReadMember(*pack, "safe.cfg"), "safe");
}

// Archivers that pack the folder "." (bsdtar, the tar of other systems)
// store "./textures/..."; the leading "./" is dropped, ".." still refused.
TEST_F(Pack, LeadingCurrentFolderComponentsAreDropped) {
    Writer writer;
    writer.Add("./", "", zkTestZip::STORED);
    writer.Add("./textures/wall.tga", "wall");
    writer.Add(".//./maps/room.map", "room");
    writer.Add("./../evil.cfg", "evil");
    PackPtr pack = Load(writer);
    ASSERT_NE(pack, nullptr);
    EXPECT_EQ(ReadMember(*pack, "textures/wall.tga"), "wall");
    EXPECT_EQ(ReadMember(*pack, "maps/room.map"), "room");
    EXPECT_EQ(FindPackEntry(*pack, "../evil.cfg"), nullptr);
    EXPECT_EQ(FindPackEntry(*pack, "evil.cfg"), nullptr);
    EXPECT_EQ(pack->checksum, ExpectedChecksum({"wall", "room", "evil"}));
}

// Members the reader cannot decode get one warning per kind, naming the
// pack, what is not supported and the first such member; the rest reads.
TEST_F(Pack, UnsupportedMembersAreNamedOncePerKind) {
    Writer writer;
    const struct {
        const char* name;
        uint16_t method;
        uint16_t flags;
        const char* what;
    } cases[] = {
        {"a.deflate64", 9, 0, "Deflate64 compression"}, {"b.bzip2", 12, 0, "bzip2 compression"},
        {"c.lzma", 14, 0, "LZMA compression"},          {"d.ppmd", 98, 0, "another compression method"},
        {"e.locked", zkTestZip::STORED, 1, "encryption"},
    };
    for (const auto& c : cases) {
        Member& member = writer.Add(c.name, "packed data", c.method);
        member.payload = std::string("packed data");
        member.flags = c.flags;
    }
    writer.Add("second.bzip2", "more", 12).payload = std::string("more");
    writer.Add("plain.txt", "plain");
    const std::string name = "tools.pk4";
    PackPtr pack = Load(writer, name);
    ASSERT_NE(pack, nullptr);
    EXPECT_EQ(ReadMember(*pack, "plain.txt"), "plain");
    const auto& warnings = TestHost().common.warnings;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        int named = 0;
        for (const std::string& warning : warnings) {
            named += warning.find(folder.File(name)) != std::string::npos &&
                             warning.find(std::string("use ") + c.what + ",") != std::string::npos &&
                             warning.find(std::string("(first: ") + c.name + ")") != std::string::npos
                         ? 1
                         : 0;
        }
        EXPECT_EQ(named, 1);
    }
    EXPECT_EQ(warnings.size(), std::size(cases));
}

// Members whose declared sizes or offset the pack cannot hold are left out
// of every lookup with one warning naming the pack; their CRCs still count,
// so the checksum is the same on every machine.
TEST_F(Pack, MembersThePackCannotHoldAreLeftOutWithOneWarning) {
    Writer writer;
    Member& huge = writer.Add("huge.bin", "claims 2 GiB", zkTestZip::STORED);
    huge.localCompressedSize = huge.centralCompressedSize = 0x7fffffff;
    huge.localUncompressedSize = huge.centralUncompressedSize = 0x7fffffff;
    writer.Add("far.bin", "its header is elsewhere").centralLocalHeaderOffset = 0x7ffffff0;
    writer.Add("good.txt", "good");
    const std::string name = "hostile.pk4";
    PackPtr pack = Load(writer, name);
    ASSERT_NE(pack, nullptr);
    EXPECT_EQ(pack->entryCount, 3);
    EXPECT_EQ(FindPackEntry(*pack, "huge.bin"), nullptr);
    EXPECT_EQ(FindPackEntry(*pack, "far.bin"), nullptr);
    EXPECT_EQ(ReadMember(*pack, "good.txt"), "good");
    EXPECT_EQ(pack->checksum, ExpectedChecksum({"claims 2 GiB", "its header is elsewhere", "good"}));
    int warnings = 0;
    for (const std::string& warning : TestHost().common.warnings) {
        warnings += warning.find(folder.File(name)) != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(warnings, 1);
}

TEST_F(Pack, DamagedDirectoryRecordKeepsTheEntriesBeforeIt) {
    Writer writer;
    writer.Add("one.txt", "1111");
    writer.Add("two.txt", "2222");
    writer.Add("three.txt", "3333").centralSignature = 0x12345678;
    writer.Add("four.txt", "4444");
    PackPtr pack = Load(writer);
    ASSERT_NE(pack, nullptr);
    EXPECT_EQ(pack->entryCount, 4);
    EXPECT_EQ(pack->checksum, ExpectedChecksum({"1111", "2222"}));
    EXPECT_EQ(ReadMember(*pack, "two.txt"), "2222");
    EXPECT_EQ(FindPackEntry(*pack, "three.txt"), nullptr);
    EXPECT_EQ(FindPackEntry(*pack, "four.txt"), nullptr);
}

// A file that is no pack is left out with a warning naming it; a missing one without a word.
TEST_F(Pack, UnreadableFilesAreNotLoaded) {
    EXPECT_EQ(LoadPack(folder.File("missing.pk4").c_str()), nullptr);
    EXPECT_TRUE(TestHost().common.warnings.empty());
    ASSERT_TRUE(Writer::SaveBytes(folder.File("text.pk4"), "this is not an archive"));
    EXPECT_EQ(LoadPack(folder.File("text.pk4").c_str()), nullptr);
    ASSERT_EQ(TestHost().common.warnings.size(), 1u);
    EXPECT_NE(TestHost().common.warnings[0].find("text.pk4 is not a zip archive that can be read"), std::string::npos);
}

// The entry table is sized by the end record's count: a count the directory cannot hold leaves the pack out,
// named in a warning, before any table is made; the same pack with its true count loads.
TEST_F(Pack, EndRecordCountingMoreEntriesThanTheDirectoryHoldsLeavesThePackOut) {
    Writer writer;
    writer.Add("one.txt", "1111");
    writer.Add("two.txt", "2222");
    PackPtr honest = Load(writer, "honest.pk4");
    ASSERT_NE(honest, nullptr);
    EXPECT_EQ(honest->entryCount, 2);
    EXPECT_EQ(ReadMember(*honest, "two.txt"), "2222");
    EXPECT_TRUE(TestHost().common.warnings.empty());

    writer.entriesOnDisk = writer.totalEntries = 0xffff;
    EXPECT_EQ(Load(writer, "hostile.pk4"), nullptr);
    ASSERT_EQ(TestHost().common.warnings.size(), 1u);
    EXPECT_NE(TestHost().common.warnings[0].find("hostile.pk4 is not a zip archive that can be read"),
              std::string::npos);
}

// A member whose local header disagrees with the directory cannot be read:
// it is not found, rather than read as zeros and reported as a success.
TEST_F(Pack, MemberThatFailsToOpenIsNotOpened) {
    Writer writer;
    writer.Add("bad.txt", Text(100)).localCrc = 0xdeadbeef;
    writer.Add("good.txt", "good");
    PackPtr pack = Load(writer);
    ASSERT_NE(pack, nullptr);
    const zkPackEntry* entry = FindPackEntry(*pack, "bad.txt");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(OpenPackMember(*pack, *entry, "bad.txt"), nullptr);
    EXPECT_EQ(ReadMember(*pack, "good.txt"), "good");
}

TEST_F(Pack, ArchiveFromAPipeYieldsNoMembers) {
    if (std::system("command -v zip >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "the zip tool is not installed (scripts/setup-deps.sh installs it)";
    }
    const std::string command = "cd '" + folder.path + "' && printf 'piped text' | zip -q piped.pk4 -";
    ASSERT_EQ(std::system(command.c_str()), 0);
    PackPtr pack(LoadPack(folder.File("piped.pk4").c_str()));
    ASSERT_NE(pack, nullptr);
    EXPECT_EQ(pack->entryCount, 1);
    EXPECT_EQ(FindPackEntry(*pack, "-"), nullptr);
}

// --- whole-file checksum ---

namespace {

// Reports a length but delivers one byte less.
class ShortFile : public zkFile_Memory {
public:
    explicit ShortFile(const std::string& bytes) : zkFile_Memory("short", bytes.data(), static_cast<int>(bytes.size())) {}
    int Read(void* buffer, int length) override { return zkFile_Memory::Read(buffer, length > 0 ? length - 1 : 0); }
};

}  // namespace

TEST(PackChecksum, FileChecksumIsTheFoldOfAllBytes) {
    const std::string bytes = "module bytes \x01\x02\x03";
    zkFile_Memory file("module", bytes.data(), static_cast<int>(bytes.size()));
    file.Seek(4, FS_SEEK_SET);
    EXPECT_EQ(GetFileChecksum(&file),
              static_cast<int>(BlockChecksumMD4(reinterpret_cast<const unsigned char*>(bytes.data()),
                                                static_cast<int>(bytes.size()))));

    // Larger than the buffer the file is read through: the last read is a part of it.
    std::string large(3 * (1 << 20) + 77, '\0');
    for (size_t i = 0; i < large.size(); i++) {
        large[i] = static_cast<char>(i * 131 + i / 4096);
    }
    zkFile_Memory largeFile("large", large.data(), static_cast<int>(large.size()));
    EXPECT_EQ(GetFileChecksum(&largeFile),
              static_cast<int>(BlockChecksumMD4(reinterpret_cast<const unsigned char*>(large.data()),
                                                static_cast<int>(large.size()))));

    ShortFile shortFile(bytes);
    EXPECT_THROW(GetFileChecksum(&shortFile), zkTestFatalError);
    EXPECT_EQ(TestHost().common.fatalErrors.back(), "Short read in zkFileSystemLocal::GetFileChecksum()\n");
}
