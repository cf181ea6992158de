/*
 * Pins the 64-byte vertex layout that attribute offsets depend on, and checks that a struct copy
 * keeps both colour byte arrays exact.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "baselib/math/DrawVert.h"

namespace {

TEST(DrawVertTest, ArrayElementsAre64BytesApart) {
    zkDrawVert verts[3];
    for (int i = 1; i < 3; i++) {
        EXPECT_EQ(reinterpret_cast<const char*>(&verts[i]) - reinterpret_cast<const char*>(&verts[i - 1]), 64);
    }
    // Attribute pointers at their binding offsets.
    const char* base = reinterpret_cast<const char*>(&verts[0]);
    // The fields pack without gaps: a 12-byte position, 4 colour bytes, a normal from 16 to 28, 4
    // more colour bytes, two 12-byte tangents from 32, and st from 56 to 64.
    EXPECT_EQ(reinterpret_cast<const char*>(verts[0].color) - base, 12);
    EXPECT_EQ(reinterpret_cast<const char*>(&verts[0].normal) - base, 16);
    EXPECT_EQ(reinterpret_cast<const char*>(verts[0].color2) - base, 28);
    EXPECT_EQ(reinterpret_cast<const char*>(&verts[0].tangents[1]) - base, 44);
    EXPECT_EQ(reinterpret_cast<const char*>(&verts[0].st) - base, 56);
}

TEST(DrawVertTest, ColoursSurviveACopy) {
    zkDrawVert source;
    // Gives the fields this test does not set a defined content before the copy.
    std::memset(&source, 0, sizeof(source));
    const unsigned char color[4] = {255, 128, 1, 0};
    const unsigned char color2[4] = {7, 0, 254, 255};
    std::memcpy(source.color, color, 4);
    std::memcpy(source.color2, color2, 4);
    source.xyz = zkVec3(1, 2, 3);

    const zkDrawVert copy = source;
    EXPECT_EQ(std::memcmp(copy.color, color, 4), 0);
    EXPECT_EQ(std::memcmp(copy.color2, color2, 4), 0);
    EXPECT_EQ(copy.xyz, zkVec3(1, 2, 3));
}

}  // namespace
