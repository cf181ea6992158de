// The stream interface: slot order, typed binary values (little-endian), the
// text output and FS_WriteFloatString. Values go through a growable memory
// file, whose bytes are then compared with what the format prescribes.

#include <cstdint>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "baselib/core/Exception.h"
#include "baselib/file/File.h"
#include "baselib/file/File_Memory.h"
#include "baselib/math/Matrix.h"
#include "baselib/math/Vector.h"
#include "baselib/text/Str.h"
#include "tests/support/TestHost.h"

namespace {

// Itanium C++ ABI: a pointer to a virtual member function holds 1 + the
// byte offset of its vtable entry. The destructor takes two entries (the
// complete and the deleting one), so declared slot s > 0 is entry s + 1.
template <class MemberFunction>
long VtableEntry(MemberFunction function) {
    // Mirrors the two words of a member function pointer: the encoded vtable offset and the
    // adjustment of this. Only the first is used.
    struct {
        uintptr_t pointer;
        ptrdiff_t adjustment;
    } raw;
    static_assert(sizeof(function) == sizeof(raw));
    // Copies the representation, since a member function pointer can't be cast to an integer.
    std::memcpy(&raw, &function, sizeof(raw));
    // With 8-byte pointers GetName holds 17: (17 - 1) / 8 = entry 2, which DeclaredSlot turns into
    // slot 1. The result has meaning only for virtual functions, because a non-virtual one holds
    // its address here.
    return static_cast<long>((raw.pointer - 1) / sizeof(void*));
}

// Takes off the destructor's extra entry. This holds for functions declared after the destructor,
// which itself is slot 0.
long DeclaredSlot(long entry) {
    return entry - 1;
}

// Builds a byte string from values 0 to 255. The parameter is int so that values such as 0xFF can
// stand in the braces without a narrowing error, and zeros are kept because the string is not
// built from a C string.
std::string Bytes(std::initializer_list<int> values) {
    std::string bytes;
    for (int v : values) {
        bytes += static_cast<char>(v);
    }
    return bytes;
}

std::string Contents(zkFile_Memory& file) {
    // The length is passed explicitly, since binary contents may hold zero bytes.
    return std::string(file.GetDataPtr(), static_cast<size_t>(file.Length()));
}

// A read view over bytes that the test keeps alive.
struct ReadView {
    // The parameter hides the member and has been moved from, so the file must be given
    // this->bytes.
    explicit ReadView(std::string bytes) : bytes(std::move(bytes)), file("view", this->bytes.data(), Size()) {}
    int Size() const { return static_cast<int>(bytes.size()); }
    // Must stay declared before file: members are initialized in declaration order, and file takes
    // a pointer into this string and its size.
    std::string bytes;
    zkFile_Memory file;
};

}  // namespace

TEST(FileSlots, DeclaredOrderIsTheBinaryOrder) {
    EXPECT_EQ(DeclaredSlot(VtableEntry(&zkFile::GetName)), 1);
    EXPECT_EQ(DeclaredSlot(VtableEntry(&zkFile::GetFullPath)), 2);
    EXPECT_EQ(DeclaredSlot(VtableEntry(&zkFile::Read)), 3);
    EXPECT_EQ(DeclaredSlot(VtableEntry(&zkFile::Write)), 4);
    EXPECT_EQ(DeclaredSlot(VtableEntry(&zkFile::Length)), 5);
    EXPECT_EQ(DeclaredSlot(VtableEntry(&zkFile::Timestamp)), 6);
    EXPECT_EQ(DeclaredSlot(VtableEntry(&zkFile::Tell)), 7);
    EXPECT_EQ(DeclaredSlot(VtableEntry(&zkFile::ForceFlush)), 8);
    EXPECT_EQ(DeclaredSlot(VtableEntry(&zkFile::Flush)), 9);
    EXPECT_EQ(DeclaredSlot(VtableEntry(&zkFile::Seek)), 10);
    EXPECT_EQ(DeclaredSlot(VtableEntry(&zkFile::Rewind)), 11);
    EXPECT_EQ(DeclaredSlot(VtableEntry(&zkFile::Printf)), 12);
    EXPECT_EQ(DeclaredSlot(VtableEntry(&zkFile::VPrintf)), 13);
    EXPECT_EQ(DeclaredSlot(VtableEntry(&zkFile::WriteFloatString)), 14);
    // For the typed calls only the ends of each run are checked, ReadInt at 15 and ReadBool at 22.
    // A function added or removed between them shifts the second number.
    EXPECT_EQ(DeclaredSlot(VtableEntry(&zkFile::ReadInt)), 15);
    EXPECT_EQ(DeclaredSlot(VtableEntry(&zkFile::ReadBool)), 22);
    EXPECT_EQ(DeclaredSlot(VtableEntry(&zkFile::ReadString)), 23);
    EXPECT_EQ(DeclaredSlot(VtableEntry(&zkFile::ReadMat3)), 29);
    EXPECT_EQ(DeclaredSlot(VtableEntry(&zkFile::WriteInt)), 30);
    EXPECT_EQ(DeclaredSlot(VtableEntry(&zkFile::WriteBool)), 37);
    EXPECT_EQ(DeclaredSlot(VtableEntry(&zkFile::WriteString)), 38);
    EXPECT_EQ(DeclaredSlot(VtableEntry(&zkFile::WriteMat3)), 44);
    // The two reserved functions hold slots 45 and 46, so the functions that zkFile_Memory adds
    // begin at 47.
    EXPECT_EQ(DeclaredSlot(VtableEntry(&zkFile::ReservedVoid45)), 45);
    EXPECT_EQ(DeclaredSlot(VtableEntry(&zkFile::ReservedVoid46)), 46);
    EXPECT_EQ(DeclaredSlot(VtableEntry(&zkFile_Memory::MakeReadOnly)), 47);
    EXPECT_EQ(DeclaredSlot(VtableEntry(&zkFile_Memory::Clear)), 48);
}

// --- the base class's own behaviour ---

namespace {

// Overrides nothing but Seek, to see what Rewind asks for.
class SeekRecorder : public zkFile {
public:
    int Seek(long offset, zkFileSeekOrigin origin) override {
        lastOffset = offset;
        lastOrigin = origin;
        return 0;
    }
    // Starts at a value that differs from the expected 0, so the test fails if Rewind never calls
    // Seek.
    long lastOffset = -1;
    int lastOrigin = -1;
};

}  // namespace

TEST(FileBase, ReadAndWriteAreFatalOtherOperationsAreNeutral) {
    // zkFile is not abstract, so its own defaults can be called directly.
    zkFile base;
    char byte = 0;
    EXPECT_THROW(base.Read(&byte, 1), zkTestFatalError);
    EXPECT_THROW(base.Write(&byte, 1), zkTestFatalError);
    // ASSERT ends the test when the count is wrong, so the indexing below never reads past the
    // list.
    ASSERT_EQ(TestHost().common.fatalErrors.size(), 2u);
    EXPECT_EQ(TestHost().common.fatalErrors[0], "zkFile::Read: cannot read from zkFile");
    EXPECT_EQ(TestHost().common.fatalErrors[1], "zkFile::Write: cannot write to zkFile");
    EXPECT_STREQ(base.GetName(), "");
    EXPECT_STREQ(base.GetFullPath(), "");
    EXPECT_EQ(base.Length(), 0);
    EXPECT_EQ(base.Timestamp(), 0);
    EXPECT_EQ(base.Tell(), 0);
    // The default Seek reports failure, while the other queries give empty or zero results.
    EXPECT_EQ(base.Seek(0, FS_SEEK_SET), -1);
}

TEST(FileBase, RewindSeeksToTheStart) {
    SeekRecorder file;
    file.Rewind();
    EXPECT_EQ(file.lastOffset, 0);
    EXPECT_EQ(file.lastOrigin, FS_SEEK_SET);
}

// --- typed values ---

TEST(FileTyped, IntegersAndFloatsAreLittleEndian) {
    zkFile_Memory file("typed");
    EXPECT_EQ(file.WriteInt(0x01020304), 4);
    EXPECT_EQ(file.WriteUnsignedInt(0xF1F2F3F4u), 4);
    EXPECT_EQ(file.WriteShort(static_cast<short>(0x0506)), 2);
    EXPECT_EQ(file.WriteUnsignedShort(0xFFFE), 2);
    EXPECT_EQ(file.WriteChar('A'), 1);
    EXPECT_EQ(file.WriteUnsignedChar(0xC8), 1);
    EXPECT_EQ(file.WriteFloat(1.0f), 4);  // IEEE 0x3F800000
    EXPECT_EQ(file.WriteBool(true), 1);
    EXPECT_EQ(file.WriteBool(false), 1);
    // The order of the writes is the layout: 4 + 4 + 2 + 2 + 1 + 1 + 4 + 1 + 1 = 20 bytes, with no
    // padding or type marks between values. A reader must therefore ask for the same types in the
    // same order.
    EXPECT_EQ(Contents(file), Bytes({0x04, 0x03, 0x02, 0x01, 0xF4, 0xF3, 0xF2, 0xF1, 0x06, 0x05, 0xFE, 0xFF, 'A',
                                     0xC8, 0x00, 0x00, 0x80, 0x3F, 0x01, 0x00}));

    file.MakeReadOnly();
    int i = 0;
    unsigned int u = 0;
    short s = 0;
    unsigned short us = 0;
    char c = 0;
    unsigned char uc = 0;
    float f = 0.0f;
    bool b1 = false;
    // Each bool starts as the opposite of what was stored, so a read that left it alone would be
    // noticed.
    bool b2 = true;
    EXPECT_EQ(file.ReadInt(i), 4);
    EXPECT_EQ(file.ReadUnsignedInt(u), 4);
    EXPECT_EQ(file.ReadShort(s), 2);
    EXPECT_EQ(file.ReadUnsignedShort(us), 2);
    EXPECT_EQ(file.ReadChar(c), 1);
    EXPECT_EQ(file.ReadUnsignedChar(uc), 1);
    EXPECT_EQ(file.ReadFloat(f), 4);
    EXPECT_EQ(file.ReadBool(b1), 1);
    EXPECT_EQ(file.ReadBool(b2), 1);
    EXPECT_EQ(i, 0x01020304);
    EXPECT_EQ(u, 0xF1F2F3F4u);
    EXPECT_EQ(s, 0x0506);
    EXPECT_EQ(us, 0xFFFE);
    EXPECT_EQ(c, 'A');
    EXPECT_EQ(uc, 0xC8);
    EXPECT_EQ(f, 1.0f);
    EXPECT_TRUE(b1);
    EXPECT_FALSE(b2);
}

TEST(FileTyped, ShortReadShowsInTheResult) {
    ReadView view(Bytes({0x01, 0x02}));
    int value = 0;
    // Two of the four bytes exist, and the result says so. The value itself is not checked, so
    // callers should rely on the count to tell whether a read was complete.
    EXPECT_EQ(view.file.ReadInt(value), 2);
}

TEST(FileTyped, AnyNonZeroByteReadsAsTrue) {
    // Neither 0 nor the 1 that WriteBool stores: the test is for non-zero, not for equality with
    // 1.
    ReadView view(Bytes({0x7F}));
    bool value = false;
    EXPECT_EQ(view.file.ReadBool(value), 1);
    EXPECT_TRUE(value);
}

TEST(FileTyped, VectorsAndMatrixAreConsecutiveFloats) {
    zkFile_Memory file("vectors");
    const zkVec2 v2(1, 2);
    const zkVec3 v3(3, 4, 5);
    const zkVec4 v4(6, 7, 8, 9);
    const zkVec5 v5(zkVec3(10, 11, 12), zkVec2(13, 14));
    const zkVec6 v6(15, 16, 17, 18, 19, 20);
    // The components are numbered on through all objects, 2 + 3 + 4 + 5 + 6 + 9 = 29 floats, so a
    // swapped or missing component shows up at its place in the bytes.
    zkMat3 m3(zkVec3(21, 22, 23), zkVec3(24, 25, 26), zkVec3(27, 28, 29));
    EXPECT_EQ(file.WriteVec2(v2), 8);
    EXPECT_EQ(file.WriteVec3(v3), 12);
    EXPECT_EQ(file.WriteVec4(v4), 16);
    EXPECT_EQ(file.WriteVec5(v5), 20);
    EXPECT_EQ(file.WriteVec6(v6), 24);
    EXPECT_EQ(file.WriteMat3(m3), 36);

    // Every float in order, 1 to 29, each as its 4 little-endian bytes.
    std::string expected;
    for (int n = 1; n <= 29; n++) {
        const float value = static_cast<float>(n);
        uint32_t bits;
        // Takes the bit pattern of the float. For 1.0f it is 0x3F800000, which the shifts below
        // split into 00 00 80 3F, whatever the byte order of the host.
        std::memcpy(&bits, &value, 4);
        expected += Bytes({static_cast<int>(bits & 0xFF), static_cast<int>((bits >> 8) & 0xFF),
                           static_cast<int>((bits >> 16) & 0xFF), static_cast<int>(bits >> 24)});
    }
    EXPECT_EQ(Contents(file), expected);

    file.MakeReadOnly();
    zkVec2 r2;
    zkVec3 r3;
    zkVec4 r4;
    zkVec5 r5;
    zkVec6 r6;
    zkMat3 rm;
    EXPECT_EQ(file.ReadVec2(r2), 8);
    EXPECT_EQ(file.ReadVec3(r3), 12);
    EXPECT_EQ(file.ReadVec4(r4), 16);
    EXPECT_EQ(file.ReadVec5(r5), 20);
    EXPECT_EQ(file.ReadVec6(r6), 24);
    EXPECT_EQ(file.ReadMat3(rm), 36);
    // Compares the bytes without tolerance: a float must come back exactly as it was stored.
    EXPECT_TRUE(std::memcmp(r2.ToFloatPtr(), v2.ToFloatPtr(), 8) == 0);
    EXPECT_TRUE(std::memcmp(r3.ToFloatPtr(), v3.ToFloatPtr(), 12) == 0);
    EXPECT_TRUE(std::memcmp(r4.ToFloatPtr(), v4.ToFloatPtr(), 16) == 0);
    EXPECT_TRUE(std::memcmp(r5.ToFloatPtr(), v5.ToFloatPtr(), 20) == 0);
    EXPECT_TRUE(std::memcmp(r6.ToFloatPtr(), v6.ToFloatPtr(), 24) == 0);
    EXPECT_TRUE(std::memcmp(rm.ToFloatPtr(), m3.ToFloatPtr(), 36) == 0);
}

// --- strings ---

TEST(FileString, LengthThenCharactersWithoutTerminator) {
    zkFile_Memory file("string");
    // The result counts the characters only. Seven bytes are written, because the 4-byte length
    // comes first.
    EXPECT_EQ(file.WriteString("abc"), 3);
    EXPECT_EQ(Contents(file), Bytes({0x03, 0x00, 0x00, 0x00, 'a', 'b', 'c'}));
    file.MakeReadOnly();
    zkStr text;
    EXPECT_EQ(file.ReadString(text), 3);
    EXPECT_STREQ(text.c_str(), "abc");
}

TEST(FileString, NegativeLengthLeavesTheStringAlone) {
    // Four 0xFF bytes are the length -1. The 'x' behind them must not end up in the string.
    ReadView view(Bytes({0xFF, 0xFF, 0xFF, 0xFF, 'x'}));
    zkStr text("kept");
    EXPECT_EQ(view.file.ReadString(text), 0);
    EXPECT_STREQ(text.c_str(), "kept");
}

TEST(FileString, CutLengthFieldLeavesTheStringAlone) {
    // Only two of the four length bytes exist. The text must stay as it was, although those two
    // bytes alone would look like a length of 3.
    ReadView view(Bytes({0x03, 0x00}));
    zkStr text("kept");
    EXPECT_EQ(view.file.ReadString(text), 0);
    EXPECT_STREQ(text.c_str(), "kept");
}

// A length field far beyond the data (damaged or hostile file) must not make
// the reader allocate or report that length: only the bytes present count.
TEST(FileString, LengthBeyondTheDataKeepsOnlyWhatIsThere) {
    // The length field reads as 0x7FFFFFFF, or 2147483647, with just five characters behind it.
    // Both the result and the string's length must be 5.
    ReadView view(Bytes({0xFF, 0xFF, 0xFF, 0x7F, 'h', 'e', 'l', 'l', 'o'}));
    zkStr text;
    EXPECT_EQ(view.file.ReadString(text), 5);
    EXPECT_EQ(text.Length(), 5);
    EXPECT_STREQ(text.c_str(), "hello");
}

TEST(FileString, LongTextAndEmbeddedZeroKeepTheirLength) {
    std::string stored(70000, 'q');
    // A reader that measured the text by its terminator would report 3 instead of 70000.
    stored[3] = '\0';
    zkFile_Memory file("long");
    // Writes the layout of WriteString by hand, length first and then the characters, so that the
    // zero at index 3 gets into the data.
    file.WriteInt(static_cast<int>(stored.size()));
    file.Write(stored.data(), static_cast<int>(stored.size()));
    file.MakeReadOnly();
    zkStr text;
    EXPECT_EQ(file.ReadString(text), 70000);
    // Checked with ASSERT because the next line reads 70000 characters from the string, which
    // would run past a shorter one.
    ASSERT_EQ(text.Length(), 70000);
    EXPECT_EQ(std::string(text.c_str(), 70000), stored);
}

// --- text output ---

TEST(FileText, PrintfWritesDosLineEndsVPrintfDoesNot) {
    zkFile_Memory printed("printf");
    // Three characters go in and four come out: the result includes the '\r' put before the '\n'.
    EXPECT_EQ(printed.Printf("a\nb"), 4);
    EXPECT_EQ(Contents(printed), "a\r\nb");

    zkFile_Memory plain("vprintf");
    // VPrintf takes a va_list, which only a variadic function can create, hence this wrapper. The
    // list must be ended after the call and before returning.
    auto vprintf = [&plain](const char* fmt, ...) {
        va_list args;
        va_start(args, fmt);
        const int written = plain.VPrintf(fmt, args);
        va_end(args);
        return written;
    };
    EXPECT_EQ(vprintf("a\n%s", "b"), 3);
    EXPECT_EQ(Contents(plain), "a\nb");
}

TEST(FileText, PrintfCutsAt4094Characters) {
    const std::string longText(5000, 'x');
    zkFile_Memory file("cut");
    // The result is the number of characters written, not the 5000 that the full text would need.
    EXPECT_EQ(file.Printf("%s", longText.c_str()), 4094);
    EXPECT_EQ(Contents(file), std::string(4094, 'x'));
}

struct FloatStringCase {
    const char* name;
    // A plain function pointer is enough because the lambdas in the table capture nothing. Each
    // case makes its own call, since the number and types of the arguments differ.
    void (*write)(zkFile& file);
    std::string expected;
};

// Uses a new file for each case, so the output of one can't leak into the next.
std::string Written(void (*write)(zkFile&)) {
    zkFile_Memory file("float string");
    write(file);
    return Contents(file);
}

TEST(FileText, WriteFloatStringTrimsBareFloatConversions) {
    // A bare %f, %g or %e gives up to ten decimals and then loses trailing zeros and a trailing
    // point: 1.0 / 3.0 becomes 0.3333333333, and 100.0 becomes 100. A width or precision keeps the
    // C result, so "%.2f" of 2.5 stays 2.50. The doubled backslashes leave a real backslash and
    // letter in the format, which the formatter itself turns into the control character.
    const FloatStringCase cases[] = {
        {"bare %f keeps needed decimals", [](zkFile& f) { f.WriteFloatString("%f", 2.5); }, "2.5"},
        {"precision goes to the C formatter", [](zkFile& f) { f.WriteFloatString("%.2f", 2.5); }, "2.50"},
        {"whole number loses point and zeros", [](zkFile& f) { f.WriteFloatString("%f", 100.0); }, "100"},
        {"zero", [](zkFile& f) { f.WriteFloatString("%f", 0.0); }, "0"},
        {"half", [](zkFile& f) { f.WriteFloatString("%g", 0.5); }, "0.5"},
        {"negative %e", [](zkFile& f) { f.WriteFloatString("%e", -2.0); }, "-2"},
        {"ten decimals", [](zkFile& f) { f.WriteFloatString("%f", 1.0 / 3.0); }, "0.3333333333"},
        {"width keeps C form", [](zkFile& f) { f.WriteFloatString("%5.1f", 2.0); }, "  2.0"},
        {"integers, characters, texts",
         [](zkFile& f) { f.WriteFloatString("%d %i %u %x %X %o %c %s", -3, 4, 5u, 255, 255, 8, 'z', "t"); },
         "-3 4 5 ff FF 10 z t"},
        {"percent", [](zkFile& f) { f.WriteFloatString("100%%"); }, "100%"},
        {"escapes", [](zkFile& f) { f.WriteFloatString("a\\nb\\tc\\vd\\\\e"); }, "a\nb\tc\vd\\e"},
        {"map-style line",
         [](zkFile& f) { f.WriteFloatString("\"origin\" \"%f %f %f\"\\n", 1.0, -0.25, 64.0); },
         "\"origin\" \"1 -0.25 64\"\n"},
    };
    for (const FloatStringCase& c : cases) {
        // EXPECT lets the remaining cases run after a failure, and the name tells which one
        // failed.
        EXPECT_EQ(Written(c.write), c.expected) << c.name;
    }
}

TEST(FileText, WriteFloatStringRejectsUnknownConversionsAndEscapes) {
    zkFile_Memory file("bad");
    EXPECT_THROW(file.WriteFloatString("\\q"), zkException);
    // Length modifiers are not supported. Scanning stops at the 'l', so the message shows "%l"
    // without the 'd'.
    EXPECT_THROW(file.WriteFloatString("%ld", 5L), zkException);
    // The format ends before a conversion letter; the message shows what was read up to there.
    EXPECT_THROW(file.WriteFloatString("%5"), zkException);
    ASSERT_EQ(TestHost().common.errors.size(), 3u);
    EXPECT_EQ(TestHost().common.errors[0], "FS_WriteFloatString: unknown escape character 'q'");
    EXPECT_EQ(TestHost().common.errors[1], "FS_WriteFloatString: invalid format %l");
    EXPECT_EQ(TestHost().common.errors[2], "FS_WriteFloatString: invalid format %5");
    // A rejected format leaves nothing in the file, not even a part of the text.
    EXPECT_EQ(file.Length(), 0);
}

// The formatter writes into a fixed 4096-byte buffer: longer text is cut
// instead of running past it.
TEST(FileText, WriteFloatStringCutsAtItsBuffer) {
    const std::string longText(6000, 'y');
    zkFile_Memory file("long float string");
    // One of the 4096 bytes is kept for the terminator, which leaves 4095 characters. The text
    // alone fills them, so the number after it is dropped without an error.
    EXPECT_EQ(file.WriteFloatString("%s%f", longText.c_str(), 1.0), zkFile::FLOAT_STRING_BUFFER_SIZE - 1);
    EXPECT_EQ(Contents(file), std::string(zkFile::FLOAT_STRING_BUFFER_SIZE - 1, 'y'));

    char small[8];
    // Calls the formatter directly with a small buffer, which the file's own method does not
    // allow.
    auto format = [&small](const char* fmt, ...) {
        va_list args;
        va_start(args, fmt);
        const int written = FS_WriteFloatString(small, sizeof(small), fmt, args);
        va_end(args);
        return written;
    };
    // The full text "ab12.5cdefgh" has 12 characters. Seven fit in front of the terminator, so it
    // is cut after the 'c', and the result is the cut length.
    EXPECT_EQ(format("ab%fcdefgh", 12.5), 7);
    EXPECT_STREQ(small, "ab12.5c");
}
