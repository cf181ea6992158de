/*
 * Packs and unpacks a string with zlib, then creates and destroys a JPEG decompressor without
 * decoding a picture, to show that both libraries link and run.
 */
#include <cstdio>
#include <jpeglib.h>
#include <string>
#include <zlib.h>

#include <gtest/gtest.h>

namespace {

TEST(Dependencies, ZlibRoundTripsAndJpegLinks) {
    const std::string text(1000, 'z');
    uLongf packedSize = compressBound(static_cast<uLong>(text.size()));
    std::string packed(packedSize, '\0');
    ASSERT_EQ(compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
                       reinterpret_cast<const Bytef*>(text.data()), static_cast<uLong>(text.size())),
              Z_OK);
    std::string unpacked(text.size(), '\0');
    uLongf unpackedSize = static_cast<uLongf>(unpacked.size());
    // unpackedSize goes in as the room available, 1000 bytes, and comes back as the number of
    // bytes produced.
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(unpacked.data()), &unpackedSize,
                         reinterpret_cast<const Bytef*>(packed.data()), packedSize),
              Z_OK);
    EXPECT_EQ(unpacked, text);

    jpeg_decompress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_destroy_decompress(&info);
}

}  // namespace
