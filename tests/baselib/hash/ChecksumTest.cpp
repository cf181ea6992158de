/*
 * Checks the MD4 and MD5 checksum functions against known digests, from an empty message to one of
 * just over a megabyte. The functions return a 32-bit fold while the tables hold digests as hex
 * text, so FoldHexDigest brings the expected text to the same form before comparing.
 * PatternMessage rebuilds the bytes behind the length table, and its 1000-byte message serves
 * again in the tests on pieces and alignment. Changing its formula would invalidate those digests.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "baselib/hash/MD4.h"
#include "baselib/hash/MD5.h"

namespace {

// The checksum is the xor of the digest's four little-endian 32-bit words.
uint32_t FoldHexDigest(const std::string& hex) {
    // For the MD4 of "abc" the four words are 0x7a0148a4, 0x52d821af, 0xe80ac15f and 0x9d72a67a,
    // and their xor is 0x5da10e2e.
    uint32_t folded = 0;
    for (int word = 0; word < 4; word++) {
        uint32_t value = 0;
        for (int byte = 0; byte < 4; byte++) {
            // Two hex digits make one byte: word 1, byte 2 starts at character 12 and is shifted
            // left by 16. The digest must have 32 digits; a pair wholly past the end makes substr
            // or stoul throw.
            const std::string pair = hex.substr(2 * (4 * word + byte), 2);
            value |= static_cast<uint32_t>(std::stoul(pair, nullptr, 16)) << (8 * byte);
        }
        folded ^= value;
    }
    return folded;
}

// The length goes along as an int, so the string's terminating zero is not hashed.
uint32_t MD4Of(const std::string& text) {
    return BlockChecksumMD4(reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
}

uint32_t MD5Of(const std::string& text) {
    return BlockChecksumMD5(reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
}

// Byte i of the generated messages.
std::vector<unsigned char> PatternMessage(int length) {
    // The bytes run 7, 38, 69 and so on, wrapping after byte 8 (255) to 30. As 31 is odd, the
    // pattern repeats only after 256 bytes, so four neighbouring 64-byte blocks differ and a
    // skipped or repeated block changes the message.
    std::vector<unsigned char> bytes(length);
    for (int i = 0; i < length; i++) {
        bytes[i] = static_cast<unsigned char>((i * 31 + 7) & 0xFF);
    }
    return bytes;
}

struct TextVector {
    const char* text;
    const char* md4;
    const char* md5;
};

// The test suites of RFC 1320 (MD4) and RFC 1321 (MD5), appendix A.5.
const TextVector RFC_VECTORS[] = {
    {"", "31d6cfe0d16ae931b73c59d7e0c089c0", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "bde52cb31de33e46245e05fbdbd6fb24", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "a448017aaf21d8525fc10ae87aa6729d", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "d9130a8164549fe818874806e1c7014b", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "d79e1c308aa5bbcdeea8ed63df412da9", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
     "043f8582f241db351ce627e153e7f0e4", "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "e33b4ddc9c38f2199c3e7b164fcc0536", "57edf4a22be3c955ac49da2e2107b67a"},
};

struct LengthVector {
    int length;
    const char* md4;
    const char* md5;
};

// Digests of PatternMessage(length) around the edges of the final block(s),
// computed with OpenSSL 3.0 from files holding those bytes:
//   openssl dgst -md4 -provider legacy -provider default -r <file>
//   openssl dgst -md5 -r <file>
const LengthVector LENGTH_VECTORS[] = {
    {0, "31d6cfe0d16ae931b73c59d7e0c089c0", "d41d8cd98f00b204e9800998ecf8427e"},
    {1, "a8deec165ed8ad822e82bc0563574d68", "89e74e640b8c46257a29de0616794d5d"},
    {55, "f110267076a681063d6517cda2590dab", "c9e512626618c9980ef21a96597af94c"},
    {56, "f13dab0f5af3d2bde59abf4b49529aad", "ecde7caa08e9f5657c863df107cac60a"},
    {57, "02759318f793657fba7df07991b10ca9", "b17b1a018dd6a4d1edda8aca15f17846"},
    {63, "920f725bc9ec867558e6eec29a325a17", "2f0301069e1c40af7f6c8f843b1b13f2"},
    {64, "1163fe2c9c696de2f357074d3d207ab6", "b6bf87c24b1bc334e2541387a92b981b"},
    {65, "143dcf7bf4b941bdca71be721c0ffb5f", "f168246f08b6134d66bd2a10343fa9f1"},
    {119, "b23c8269b46038ee9481ac0b479c4a8f", "d5dc3d8264de3aa24dee105910ee27fe"},
    {120, "d5ebb64135afbb4e1f8ba2298491933e", "bcc139b3848923904860d1eefd6e5923"},
    {127, "6d7c092a7f622cb63b1412367ab9de40", "27670172396247fa5f68637f13f8933d"},
    {128, "5a130227fbc229342c1af419b2378060", "3e85b70ffc8df5c735ecf2a8f14f1bee"},
    {129, "7deb37b62741b07c2a961d732e83c8db", "e45ecac9930fe93de302f98ba673ba36"},
    {1000, "a1449ce09255ece450ace1589258503a", "2b1e78d5765de9e10495a01412a1cf22"},
    {4099, "7eba1ee353d64ab3c8df8da7feaa479e", "c1af627e40cdab7664e22bde3540c63c"},
    // Many whole blocks, as in a module file.
    {(1 << 20) + 5, "7952024e4d4d86790eab68a37c36987d", "0b42c594532e1aeceebf57be8568a25a"},
};

// The expected values are literals here, so an error in FoldHexDigest cannot hide: the other tests
// pass their expected digests through it.
TEST(ChecksumTest, FoldsOfAbcAreThePublishedValues) {
    EXPECT_EQ(MD4Of("abc"), 0x5da10e2eu);
    EXPECT_EQ(MD5Of("abc"), 0x275fa452u);
    EXPECT_EQ(FoldHexDigest("a448017aaf21d8525fc10ae87aa6729d"), 0x5da10e2eu) << "the fold itself";
}

TEST(ChecksumTest, RfcTestSuites) {
    for (const TextVector& v : RFC_VECTORS) {
        EXPECT_EQ(MD4Of(v.text), FoldHexDigest(v.md4)) << "MD4 of \"" << v.text << "\"";
        EXPECT_EQ(MD5Of(v.text), FoldHexDigest(v.md5)) << "MD5 of \"" << v.text << "\"";
    }
}

// Padding adds at least nine bytes, one marker and an eight-byte length. A tail of 55 bytes
// therefore still fits its 64-byte block, while 56 spills into another; 119 and 120 repeat this
// one block later.
TEST(ChecksumTest, MessageLengthsAroundTheFinalBlock) {
    for (const LengthVector& v : LENGTH_VECTORS) {
        const std::vector<unsigned char> message = PatternMessage(v.length);
        EXPECT_EQ(BlockChecksumMD4(message.data(), v.length), FoldHexDigest(v.md4)) << "MD4, " << v.length << " bytes";
        EXPECT_EQ(BlockChecksumMD5(message.data(), v.length), FoldHexDigest(v.md5)) << "MD5, " << v.length << " bytes";
    }
}

// A file read a buffer at a time: pieces that split blocks anywhere, empty pieces among them, give the
// checksum of the whole.
TEST(ChecksumTest, PiecesGiveTheChecksumOfTheWhole) {
    const std::vector<unsigned char> message = PatternMessage(1000);
    // Each split must add up to 1000, the length the expected digest belongs to. {63, 1, 936}
    // completes a block with its second piece, {64, 64, 872} leaves nothing over between pieces,
    // and {65, 200, 7, 728} leaves a partial block each time.
    const std::vector<std::vector<int>> splits = {{1000}, {1, 999}, {63, 1, 936}, {64, 64, 872}, {0, 55, 0, 945},
                                                  {999, 1}, {65, 200, 7, 728}};
    for (const std::vector<int>& pieces : splits) {
        zkStreamChecksumMD4 checksum;
        int done = 0;
        for (const int piece : pieces) {
            checksum.Add(message.data() + done, piece);
            done += piece;
        }
        EXPECT_EQ(checksum.Folded(), FoldHexDigest("a1449ce09255ece450ace1589258503a")) << pieces.size() << " pieces";
    }
    // Without a single Add the result is the checksum of the empty message.
    zkStreamChecksumMD4 empty;
    EXPECT_EQ(empty.Folded(), FoldHexDigest("31d6cfe0d16ae931b73c59d7e0c089c0"));
}

// With a null pointer, reading even one byte would be an invalid access, so the length has to be
// looked at first.
TEST(ChecksumTest, EmptyBlockDoesNotReadTheData) {
    EXPECT_EQ(BlockChecksumMD4(nullptr, 0), FoldHexDigest("31d6cfe0d16ae931b73c59d7e0c089c0"));
    EXPECT_EQ(BlockChecksumMD5(nullptr, 0), FoldHexDigest("d41d8cd98f00b204e9800998ecf8427e"));
}

TEST(ChecksumTest, DataNeedNotBeAligned) {
    const std::vector<unsigned char> message = PatternMessage(1000);
    // An offset of 3 is a multiple of neither 2 nor 4, so the 32-bit words of the message do not
    // start on word boundaries.
    std::vector<unsigned char> shifted(message.size() + 3);
    std::copy(message.begin(), message.end(), shifted.begin() + 3);
    EXPECT_EQ(BlockChecksumMD4(shifted.data() + 3, 1000), FoldHexDigest("a1449ce09255ece450ace1589258503a"));
    EXPECT_EQ(BlockChecksumMD5(shifted.data() + 3, 1000), FoldHexDigest("2b1e78d5765de9e10495a01412a1cf22"));
}

}  // namespace
