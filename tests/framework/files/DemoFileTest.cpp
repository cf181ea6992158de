// Demo files: the header and its compression schemes, the hash-string
// table, preloading, the debug logs and untrusted indices.

#include <cstring>
#include <string>
#include <vector>

#include "baselib/core/Exception.h"
#include "framework/files/DemoFile.h"
#include "tests/framework/filesystem/FileSystemFixture.h"

namespace {

// Relative to the game folder: the demo class gets this path as it stands, while DemoPath() puts
// the save and game folders in front to reach the same file on disk.
constexpr const char* DEMO = "demos/test.demo";

// Each test works on the one demo member, with the global file system pointing at the fixture's
// own. Tests either go through WriteContent and ExpectContent, which must list the same items in
// the same order, or build the bytes by hand from Header and Int and store them with WriteRaw.
class DemoFileTest : public FileSystemTest {
protected:
    void SetUp() override {
        FileSystemTest::SetUp();
        WriteDefaultConfig();
        // Must be saved before the next line overwrites the global, because TearDown puts this
        // value back.
        savedFileSystem = fileSystem;
        fileSystem = fs.get();
        Start();
    }

    void TearDown() override {
        // A test that stops at a failed ASSERT can leave the demo open, so it is closed here while
        // the global still points at the fixture's file system. Many tests have closed it already,
        // so a second Close must do no harm.
        demo.Close();
        fileSystem = savedFileSystem;
        FileSystemTest::TearDown();
    }

    std::filesystem::path DemoPath() const { return save / fs->GetGameFolder() / DEMO; }

    // A content that exercises every kind of write: raw bytes of every value,
    // numbers, repeated and new hash strings, and a dictionary.
    static std::string Payload() {
        std::string bytes;
        for (int i = 0; i < 70000; i++) {
            // 7 is odd, so the first 256 bytes take every value once. The i / 300 term shifts the
            // pattern by one every 300 bytes: byte 300 is (2100 + 1) & 0xff = 53, where the plain
            // sequence would give 52.
            bytes += static_cast<char>((i * 7 + i / 300) & 0xff);
        }
        return bytes;
    }

    void WriteContent(int scheme) {
        cvars->SetInteger("com_compressDemos", scheme);
        // A failed ASSERT leaves this helper but not the test that called it; the caller goes on
        // with whatever is on disk.
        ASSERT_TRUE(demo.OpenForWriting(DEMO));
        const std::string payload = Payload();
        demo.WriteInt(1234);
        demo.WriteHashString("models/player.md5mesh");
        demo.WriteHashString("textures/wall");
        demo.WriteHashString("models/player.md5mesh");
        zkDict dict;
        dict.Set("classname", "light");
        dict.Set("name", "textures/wall");
        demo.WriteDict(dict);
        demo.Write(payload.data(), static_cast<int>(payload.size()));
        demo.WriteInt(-7);
        demo.Close();
    }

    void ExpectContent() {
        int value = 0;
        demo.ReadInt(value);
        EXPECT_EQ(value, 1234);
        EXPECT_STREQ(demo.ReadHashString(), "models/player.md5mesh");
        EXPECT_STREQ(demo.ReadHashString(), "textures/wall");
        EXPECT_STREQ(demo.ReadHashString(), "models/player.md5mesh");
        zkDict dict;
        // This pair must be gone after ReadDict: the count of 2 below would be 3 if the read
        // merged into the old contents.
        dict.Set("stale", "1");
        demo.ReadDict(dict);
        EXPECT_EQ(dict.GetNumPairs(), 2);
        EXPECT_STREQ(dict.GetString("classname"), "light");
        EXPECT_STREQ(dict.GetString("name"), "textures/wall");
        const std::string payload = Payload();
        std::string read(payload.size(), '\0');
        EXPECT_EQ(demo.Read(read.data(), static_cast<int>(read.size())), static_cast<int>(read.size()));
        // Compared inside EXPECT_TRUE, since EXPECT_EQ would print both 70000-byte strings on a
        // mismatch.
        EXPECT_TRUE(read == payload);
        demo.ReadInt(value);
        EXPECT_EQ(value, -7);
        // The end: nothing more, and a record kind read there is 0.
        int kind = 0x11223344;
        // The variable starts out nonzero, so the 0 checked next proves that Read cleared it
        // although it returned no bytes.
        EXPECT_EQ(demo.Read(&kind, sizeof(kind)), 0);
        EXPECT_EQ(kind, 0);
    }

    std::string RawDemo() const { return ReadText(DemoPath()); }

    void WriteRaw(const std::string& bytes) { WriteText(DemoPath(), bytes); }

    // Copies the int in the host's own byte order; on a little-endian machine Int(3) is 03 00 00
    // 00.
    static std::string Int(int value) {
        std::string out(4, '\0');
        std::memcpy(out.data(), &value, 4);
        return out;
    }

    // The text is padded with zero bytes up to HEADER_SIZE, and the scheme follows as four more
    // bytes. The text must not be longer than HEADER_SIZE.
    static std::string Header(int scheme) {
        std::string header(zkDemoFile::HEADER_SIZE, '\0');
        std::memcpy(header.data(), zkDemoFile::HEADER_TEXT, std::strlen(zkDemoFile::HEADER_TEXT));
        return header + Int(scheme);
    }

    zkDemoFile demo;

private:
    zkFileSystem* savedFileSystem = nullptr;
};

TEST_F(DemoFileTest, EverySchemeRoundTripsAndNamesItselfInTheHeader) {
    std::vector<std::string> coded;
    for (int scheme : {0, 1, 2, 3, 5}) {
        SCOPED_TRACE(scheme);
        WriteContent(scheme);
        const std::string raw = RawDemo();
        ASSERT_GT(raw.size(), static_cast<size_t>(zkDemoFile::HEADER_SIZE + 4));
        // For scheme 5 the header holds 5 itself, even though the data after it is coded as for
        // scheme 1.
        EXPECT_EQ(raw.substr(0, zkDemoFile::HEADER_SIZE + 4), Header(scheme));
        // The header is cut off because its scheme number alone would make any two files differ.
        coded.push_back(raw.substr(zkDemoFile::HEADER_SIZE + 4));
        ASSERT_TRUE(demo.OpenForReading(DEMO));
        ExpectContent();
        demo.Close();
    }
    // The schemes code differently; an unknown scheme is LZW.
    EXPECT_NE(coded[0], coded[1]);
    EXPECT_NE(coded[1], coded[2]);
    EXPECT_NE(coded[2], coded[3]);
    EXPECT_NE(coded[0], coded[3]);
    // Index 4 belongs to scheme 5, the last in the list above.
    EXPECT_TRUE(coded[4] == coded[1]);
}

TEST_F(DemoFileTest, ARepeatedTextIsStoredOnceAndThenByIndex) {
    cvars->SetInteger("com_compressDemos", 0);
    ASSERT_TRUE(demo.OpenForWriting(DEMO));
    demo.WriteHashString("abc");
    demo.WriteHashString("ABC");
    demo.WriteHashString("abc");
    EXPECT_EQ(demo.GetStringCount(), 2);
    demo.Close();
    // A new text is written as -1, its length and its characters without a terminator. "ABC"
    // counts as new because case matters, and the second "abc" becomes its index, 0.
    const std::string expected = Header(0) + Int(-1) + Int(3) + "abc" + Int(-1) + Int(3) + "ABC" + Int(0);
    EXPECT_TRUE(RawDemo() == expected);
}

TEST_F(DemoFileTest, AFileWithoutTheHeaderIsReadAsItIsFromItsFirstByte) {
    // The first string is new and becomes entry 0, and the following Int(0) refers back to it. Had
    // the reader skipped a header's length, none of this would line up.
    WriteRaw(Int(-1) + Int(2) + "hi" + Int(0) + "tail");
    ASSERT_TRUE(demo.OpenForReading(DEMO));
    EXPECT_STREQ(demo.ReadHashString(), "hi");
    EXPECT_STREQ(demo.ReadHashString(), "hi");
    char tail[4];
    EXPECT_EQ(demo.Read(tail, 4), 4);
    EXPECT_EQ(std::string(tail, 4), "tail");
}

TEST_F(DemoFileTest, AnIndexOutsideTheTableClosesTheDemoWithAnError) {
    const std::string cases[] = {
        Int(0),                             // the table is empty: index == count
        Int(-1) + Int(1) + "a" + Int(1),    // index == count after one text
        Int(-2),                            // below -1
        Int(99999),
        std::string("\x01\x02", 2),         // cut short: no index at all
    };
    for (const std::string& content : cases) {
        WriteRaw(Header(0) + content);
        ASSERT_TRUE(demo.OpenForReading(DEMO));
        // Only the second case is longer than 8 bytes (4 + 4 + 1 + 4 = 13); it has one valid
        // string to read before the bad index.
        if (content.size() > 8) {
            EXPECT_STREQ(demo.ReadHashString(), "a");
        }
        try {
            demo.ReadHashString();
            ADD_FAILURE() << "no error";
        } catch (const zkException& error) {
            // The message names the demo, which is closed by then.
            EXPECT_EQ(std::string(error.error).rfind("demo hash index out of range in ", 0), 0u) << error.error;
            EXPECT_NE(std::string(error.error).find(DEMO), std::string::npos) << error.error;
        }
        // The error must also close the file and empty the table; the next round reopens the same
        // object.
        EXPECT_EQ(demo.GetUnderlyingFile(), nullptr);
        EXPECT_EQ(demo.GetStringCount(), 0);
    }
}

// The end of the data reads as a zeroed record kind; as an index it must not
// read as entry 0, or this dictionary would be read two billion times.
TEST_F(DemoFileTest, ADictionaryWithAHugeCountEndsAtTheEndOfTheData) {
    // The count is followed by a single pair: key "k" as a new text, value index 0, which is "k"
    // again. The second key finds no data and must throw.
    WriteRaw(Header(0) + Int(0x7fffffff) + Int(-1) + Int(1) + "k" + Int(0));
    ASSERT_TRUE(demo.OpenForReading(DEMO));
    zkDict dict;
    EXPECT_THROW(demo.ReadDict(dict), zkException);
    EXPECT_EQ(demo.GetUnderlyingFile(), nullptr);
}

TEST_F(DemoFileTest, APreloadedDemoIsReadFromMemory) {
    WriteContent(1);
    // Set before opening, since the name checked below shows that OpenForReading has already
    // preloaded the demo.
    cvars->SetString("com_preloadDemos", "1");
    ASSERT_TRUE(demo.OpenForReading(DEMO));
    EXPECT_STREQ(demo.GetName(), "preloaded(demos/test.demo)");
    // The file on disk can go: everything is in memory.
    std::filesystem::remove(DemoPath());
    ExpectContent();
    demo.Close();
    EXPECT_STREQ(demo.GetName(), "");
}

TEST_F(DemoFileTest, DebugLogsGoUnderTheSaveFolder) {
    cvars->SetString("com_logDemos", "1");
    ASSERT_TRUE(demo.OpenForWriting(DEMO));
    demo.SetLogEnabled(true);
    demo.SetLogPrefix("frame 3");
    demo.WriteHashString("x");
    demo.Log("custom line\n");
    demo.Log("");
    demo.Close();
    // The prefix and " > " go before the demo's own line, which ends in \r\n. Text given to Log is
    // stored unchanged, and the empty string adds nothing.
    EXPECT_EQ(ReadText(save / fs->GetGameFolder() / "demowrite.log"),
              "frame 3 > Writing hash string\r\ncustom line\n");

    ASSERT_TRUE(demo.OpenForReading(DEMO));
    // com_logDemos is still 1, so opening creates demoread.log, but with logging disabled the read
    // leaves it empty.
    demo.SetLogEnabled(false);
    EXPECT_STREQ(demo.ReadHashString(), "x");
    demo.Close();
    EXPECT_TRUE(std::filesystem::exists(save / fs->GetGameFolder() / "demoread.log"));
    EXPECT_EQ(ReadText(save / fs->GetGameFolder() / "demoread.log"), "");
}

TEST_F(DemoFileTest, AMissingDemoLeavesNothingOpen) {
    EXPECT_FALSE(demo.OpenForReading("demos/none.demo"));
    EXPECT_EQ(demo.GetUnderlyingFile(), nullptr);
    EXPECT_STREQ(demo.GetFullPath(), "");
    char buffer[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    // With no file open, both calls report 0 bytes instead of raising an error.
    EXPECT_EQ(demo.Read(buffer, 8), 0);
    EXPECT_EQ(demo.Write(buffer, 8), 0);
}

}  // namespace
