// The binary dictionary record: a 4-byte little-endian pair count, then key
// and value texts, each ended by a 0 byte.

#include <string>

#include <gtest/gtest.h>

#include "baselib/containers/Dict.h"
#include "baselib/core/Exception.h"
#include "baselib/file/File.h"
#include "tests/support/TestHost.h"

namespace {

// Going through unsigned keeps the shifts well defined for negative counts: Count(-5) gives the
// bytes FB FF FF FF.
std::string Count(int n) {
    const unsigned u = static_cast<unsigned>(n);
    return std::string{static_cast<char>(u & 0xFF), static_cast<char>((u >> 8) & 0xFF),
                       static_cast<char>((u >> 16) & 0xFF), static_cast<char>((u >> 24) & 0xFF)};
}

// The 0 byte is built with an explicit length, because appending the literal "\0" would add an
// empty C string and so nothing.
std::string Text(const std::string& text) {
    return text + std::string(1, '\0');
}

class DictRecord : public testing::Test {
protected:
    // Writes d into "record.bin" and returns the bytes.
    std::string Write(const zkDict& d) {
        zkFile* f = TestHost().fileSystem.OpenFileWrite("record.bin", "fs_savepath");
        try {
            d.WriteToFileHandle(f);
        } catch (...) {
            // The file is closed on the error path too and the exception passed on, so a test can
            // look at what was written before the failure.
            TestHost().fileSystem.CloseFile(f);
            throw;
        }
        TestHost().fileSystem.CloseFile(f);
        return TestHost().fileSystem.Contents("record.bin");
    }

    // Stores the bytes as a file and parses that into d. An exception from the parser reaches the
    // caller after the file is closed, with d left as the parser left it.
    void Read(const std::string& bytes, zkDict& d) {
        TestHost().fileSystem.AddFile("record.bin", bytes);
        zkFile* f = TestHost().fileSystem.OpenFileRead("record.bin", true, nullptr);
        try {
            d.ReadFromFileHandle(f);
        } catch (...) {
            TestHost().fileSystem.CloseFile(f);
            throw;
        }
        TestHost().fileSystem.CloseFile(f);
    }
};

TEST_F(DictRecord, ExactBytes) {
    zkDict d;
    d.Set("a", "1");
    d.Set("Bc", "");
    // The record is 4 + 2 + 2 + 3 + 1 = 12 bytes: an empty value still costs its ending 0 byte.
    EXPECT_EQ(Write(d), Count(2) + Text("a") + Text("1") + Text("Bc") + Text(""));
}

TEST_F(DictRecord, RoundTrip) {
    zkDict d;
    d.Set("classname", "func_door");
    d.Set("Origin", "0 0 -16");
    d.Set("empty", "");
    // A text of 1022 characters is the longest the writer takes; one more is refused, as the next
    // test shows.
    d.Set("long", std::string(1022, 'x').c_str());
    zkDict back;
    back.Set("stale", "1");
    Read(Write(d), back);
    ASSERT_EQ(back.GetNumPairs(), d.GetNumPairs());
    for (int i = 0; i < d.GetNumPairs(); i++) {
        EXPECT_STREQ(back.GetPair(i)->GetKey(), d.GetPair(i)->GetKey());
        EXPECT_STREQ(back.GetPair(i)->GetValue(), d.GetPair(i)->GetValue());
    }
    EXPECT_EQ(back.FindKey("stale"), nullptr) << "reading replaces the contents";
}

TEST_F(DictRecord, WriterRefuses1023Characters) {
    zkDict d;
    d.Set("first", "ok");
    d.Set("second", std::string(1023, 'v').c_str());
    try {
        Write(d);
        FAIL() << "no error";
    } catch (const zkException& e) {
        EXPECT_STREQ(e.error, "zkDict::WriteToFileHandle: bad string");
    }
    // The count goes out before the pairs are checked, so the broken file still claims 2 pairs
    // although it ends after the second key.
    EXPECT_EQ(TestHost().fileSystem.Contents("record.bin"), Count(2) + Text("first") + Text("ok") + Text("second"))
        << "what was written before the error stays";
}

// The reader's limit is one character above the writer's: 1023 pass here, 1024 throw.
TEST_F(DictRecord, ReaderAccepts1023CharactersButNotMore) {
    const std::string longest(1023, 'v');
    zkDict d;
    Read(Count(1) + Text("k") + Text(longest), d);
    EXPECT_EQ(std::string(d.GetString("k")), longest);

    try {
        // The same dictionary is read into again, so the single pair left at the end also shows
        // that "k" was dropped before the failing pair was met.
        Read(Count(2) + Text("a") + Text("1") + Text("b") + Text(std::string(1024, 'v')), d);
        FAIL() << "no error";
    } catch (const zkException& e) {
        EXPECT_STREQ(e.error, "zkDict::ReadFromFileHandle: bad string");
    }
    EXPECT_EQ(d.GetNumPairs(), 1) << "pairs read before the error stay";
    EXPECT_STREQ(d.GetString("a"), "1");
}

TEST_F(DictRecord, EmptyKeysAreSkippedAndRepeatedKeysMerge) {
    zkDict d;
    // Four pairs are counted but two remain. The empty key takes its value "lost" with it, and
    // "NAME" finds "Name", replacing its value while position and spelling stay.
    Read(Count(4) + Text("") + Text("lost") + Text("Name") + Text("1") + Text("x") + Text("2") + Text("NAME") +
             Text("3"),
         d);
    ASSERT_EQ(d.GetNumPairs(), 2);
    EXPECT_STREQ(d.GetPair(0)->GetKey(), "Name");
    EXPECT_STREQ(d.GetPair(0)->GetValue(), "3");
    EXPECT_STREQ(d.GetPair(1)->GetKey(), "x");
}

// Counts and texts come from files: a record cut short ends at the end of
// the data, and no byte that was not read is used.
TEST_F(DictRecord, RecordsCutShort) {
    struct Case {
        const char* what;
        std::string bytes;
        // Pairs expected after reading. A pair counts only when both its key and its value were
        // ended by a 0 byte, so "b" with an unended "2" is dropped whole.
        int pairs;
    };
    const Case cases[] = {
        {"count claims more pairs", Count(1000000) + Text("a") + Text("1") + Text("b") + Text("2"), 2},
        {"largest count", Count(0x7FFFFFFF) + Text("a") + Text("1"), 1},
        {"value cut short", Count(2) + Text("a") + Text("1") + Text("b") + "2", 1},
        {"key cut short", Count(2) + Text("a") + Text("1") + "b", 1},
        {"count cut short", std::string("\x01\x00", 2), 0},
        {"no data", std::string(), 0},
        {"negative count", Count(-5) + Text("a") + Text("1"), 0},
        {"zero count", Count(0) + Text("a") + Text("1"), 0},
    };
    for (const Case& c : cases) {
        zkDict d;
        // The stale pair must vanish in each case, even where the count itself is incomplete or
        // not positive, so emptying the dictionary cannot depend on a good count.
        d.Set("stale", "1");
        Read(c.bytes, d);
        EXPECT_EQ(d.GetNumPairs(), c.pairs) << c.what;
        EXPECT_EQ(d.FindKey("stale"), nullptr) << c.what;
    }
}

}  // namespace
