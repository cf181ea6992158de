/*
 * Checks the checksum, texture axes and origin shift of map geometry against values worked out
 * separately, by hand or in double precision. Map text goes into the test host's file system, a
 * zkMapFile parses it, and its checksum is compared with an XOR put together from Bits, TextHash
 * and, for the corpus map, BrushChecksum. Checksums must match exactly, because one differing
 * float bit changes them, while axes and texture offsets are given a tolerance for float rounding.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "baselib/mapfile/MapFile.h"
#include "tests/baselib/mapfile/MapTestSupport.h"
#include "tests/support/TestHost.h"

using namespace maptest;

namespace {

struct SideValues {
    float a, b, c, d;
    const char* material;
};

// XORs the raw float bits of each plane and the hash of its material into one word. The order of
// the sides therefore does not matter, and equal values cancel in pairs.
uint32_t BrushChecksum(const std::vector<SideValues>& sides) {
    uint32_t checksum = 0;
    for (const SideValues& s : sides) {
        checksum ^= Bits(s.a) ^ Bits(s.b) ^ Bits(s.c) ^ Bits(s.d) ^ TextHash(s.material);
    }
    return checksum;
}

// In the box the materials cancel (floor twice, wall four times), and so do repeated numbers,
// which leaves Bits(1) ^ Bits(-1) ^ Bits(-64) = 0x80000000 ^ 0xC2800000 = 0x42800000.
TEST(MapChecksum, CurrentCorpusMatchesTheDefinition) {
    // Written out from the text of current.map.
    const uint32_t box = BrushChecksum({
        {0, 0, 1, -64, "textures/base/floor"},
        {0, 0, -1, 0, "textures/base/floor"},
        {0, 1, 0, -64, "textures/base/wall"},
        {0, -1, 0, 0, "textures/base/wall"},
        {-1, 0, 0, 0, "textures/base/wall"},
        {1, 0, 0, -64, "textures/base/wall"},
    });
    const uint32_t trim = BrushChecksum({
        {0.6f, 0, 0.8f, -96.5f, "textures/base/trim"},
        {-0.6f, 0, -0.8f, 32, "caulk"},
    });
    // The door's control points relative to its origin (256 0 0), with its
    // subdivision counts 4 and 2.
    uint32_t door = 4u ^ 2u ^ TextHash("textures/base/door");
    const float points[9][3] = {{0, 0, 0},   {0, 0, 32},   {0, 0, 64},  {32, 32, 0}, {32, 32, 32},
                                {32, 32, 64}, {64, 0, 0},  {64, 0, 32}, {64, 0, 64}};
    // Of the 27 coordinates nine are 32 and six are 64, so the 64s cancel and the loop adds a
    // single Bits(32.0f).
    for (const auto& p : points) {
        door ^= Bits(p[0]) ^ Bits(p[1]) ^ Bits(p[2]);
    }
    // The worldspawn has no model (hash 0); the door's model enters once.
    const uint32_t expected = box ^ trim ^ (door ^ TextHash("door"));

    AddCorpusMap("current.map");
    zkMapFile map;
    ASSERT_TRUE(map.Parse("maps/current.map"));
    EXPECT_EQ(map.GetGeometryChecksum(), expected);
    // Were the expected value 0, the comparison above would also pass for a checksum left at 0.
    EXPECT_NE(expected, 0u);
}

// The first name gives 0x61 ^ 0xC4 ^ 0x18C ^ 0x320 ^ 0x65 = 0x26C; its fifth byte shows the shift
// starting again at 0.
TEST(MapChecksum, TextHashShiftsByPositionModuloFour) {
    // "abcde": a<<0 ^ b<<1 ^ c<<2 ^ d<<3 ^ e<<0; bytes count as unsigned.
    const uint32_t abcde = 0x61u ^ (0x62u << 1) ^ (0x63u << 2) ^ (0x64u << 3) ^ 0x65u;
    // Planes and matrices are zero, so the two material hashes make up the whole checksum. Read as
    // a signed char, the byte 0xE9 would widen to 0xFFFFFFE9 and disturb the upper bits.
    TestHost().fileSystem.AddFile("maps/h.map",
                                  "Version 3\n{\n{\n brushDef3\n {\n  ( 0 0 0 0 ) ( ( 0 0 0 ) ( 0 0 0 ) ) \"abcde\"\n"
                                  "  ( 0 0 0 0 ) ( ( 0 0 0 ) ( 0 0 0 ) ) \"\xE9\"\n }\n}\n}\n");
    zkMapFile map;
    ASSERT_EQ(ParseError(map, "maps/h.map"), "");
    EXPECT_EQ(map.GetGeometryChecksum(), abcde ^ 0xE9u);
}

TEST(MapChecksum, NegativeZeroDistanceCounts) {
    // Points through the origin give d = -(p1 . n) = -0, whose bits differ from 0.
    TestHost().fileSystem.AddFile("maps/z.map",
                                  "{\n{\nbrushDef\n{\n( 0 0 0 ) ( 0 64 0 ) ( 64 0 0 ) ( ( 1 0 0 ) ( 0 1 0 ) ) m\n}\n}\n}\n");
    zkMapFile map;
    ASSERT_EQ(ParseError(map, "maps/z.map"), "");
    // An equality test would not do here, since -0.0f == 0.0f is true.
    EXPECT_TRUE(std::signbit(BrushOf(map, 0, 0)->GetSide(0)->plane.d));
    // With no Version line the material m is hashed as textures/m, while the Version 3 materials
    // above are hashed as written.
    EXPECT_EQ(map.GetGeometryChecksum(), Bits(0.0f) ^ Bits(0.0f) ^ Bits(1.0f) ^ Bits(-0.0f) ^ TextHash("textures/m"));
}

TEST(MapChecksum, OrderAndPairedModelsDoNotCount) {
    const std::string brushA = "{\n brushDef3\n {\n  ( 1 0 0 -8 ) ( ( 1 0 0 ) ( 0 1 0 ) ) \"a\"\n }\n}\n";
    const std::string brushB = "{\n brushDef3\n {\n  ( 0 1 0 -16 ) ( ( 1 0 0 ) ( 0 1 0 ) ) \"b\"\n }\n}\n";
    // A 1 by 1 patch with subdivisions 3 and 5, which enter the checksum as integers (3 ^ 5 = 6),
    // unlike the coordinates, which enter as float bits.
    const std::string patch = "{\n patchDef3\n {\n \"p\"\n ( 1 1 3 5 0 0 0 )\n ( ( ( 1 2 3 0 0 ) ) )\n }\n}\n";
    const std::string first = "{\n\"model\" \"m1\"\n" + brushA + brushB + "}\n";
    const std::string firstWithoutModel = "{\n" + brushA + brushB + "}\n";
    const std::string second = "{\n\"model\" \"m2\"\n" + patch + "}\n";

    // The check is an EXPECT because ASSERT expands to a plain return, which does not compile in a
    // lambda that returns a value.
    auto checksumOf = [](const std::string& text) {
        TestHost().fileSystem.AddFile("maps/o.map", "Version 3\n" + text);
        zkMapFile map;
        EXPECT_EQ(ParseError(map, "maps/o.map"), "");
        return map.GetGeometryChecksum();
    };
    const uint32_t inOrder = checksumOf(first + second);
    EXPECT_EQ(checksumOf(second + first), inOrder);
    // Two primitives: the model hash cancels out.
    EXPECT_EQ(checksumOf(firstWithoutModel + second), inOrder);
    // One primitive: it does not.
    const uint32_t patchOnly = 3u ^ 5u ^ Bits(1) ^ Bits(2) ^ Bits(3) ^ TextHash("p");
    EXPECT_EQ(checksumOf(second), patchOnly ^ TextHash("m2"));
}

// ---------------------------------------------------------------------------
// Texture axes, texture vectors and shifting

// The axes computed in double precision from the definition.
void ReferenceAxes(double x, double y, double z, double s[3], double t[3]) {
    // A vertical normal still has defined axes, because atan2(0, 0) is 0: (0, 0, 1) gives rotY =
    // -90 degrees, s = (0, 1, 0) and t = (1, 0, 0).
    const double rotY = -std::atan2(z, std::sqrt(y * y + x * x));
    const double rotZ = std::atan2(y, x);
    s[0] = -std::sin(rotZ);
    s[1] = std::cos(rotZ);
    s[2] = 0.0;
    t[0] = -std::sin(rotY) * std::cos(rotZ);
    t[1] = -std::sin(rotY) * std::sin(rotZ);
    t[2] = -std::cos(rotY);
}

TEST(MapTextureAxes, MatchTheDefinition) {
    const zkVec3 normals[] = {{0, 0, 1}, {0, 0, -1}, {1, 0, 0}, {0, -1, 0}, {0.6f, 0, 0.8f}, {0.48f, 0.6f, 0.64f}};
    for (const zkVec3& n : normals) {
        zkVec3 s, t;
        ComputeTextureAxes(n, s, t);
        double rs[3], rt[3];
        ReferenceAxes(n.x, n.y, n.z, rs, rt);
        for (int k = 0; k < 3; k++) {
            EXPECT_NEAR(s[k], rs[k], 1e-6) << n.x << " " << n.y << " " << n.z;
            EXPECT_NEAR(t[k], rt[k], 1e-6) << n.x << " " << n.y << " " << n.z;
        }
    }
    // Components below 1e-6 count as 0: the result is bit for bit that of the
    // clean normal.
    zkVec3 cleanS, cleanT, noisyS, noisyT;
    ComputeTextureAxes(zkVec3(0, 0, 1), cleanS, cleanT);
    // If this noise counted, atan2(-5e-7, 9e-7) would turn the axes by about 29 degrees.
    ComputeTextureAxes(zkVec3(9e-7f, -5e-7f, 1), noisyS, noisyT);
    EXPECT_EQ(Bits(noisyS.x), Bits(cleanS.x));
    EXPECT_EQ(noisyS, cleanS);
    EXPECT_EQ(noisyT, cleanT);
    // 2e-6 is above the threshold, so atan2(2e-6, 0) gives 90 degrees and s becomes (-1, 0, 0)
    // instead of (0, 1, 0).
    ComputeTextureAxes(zkVec3(0, 2e-6f, 1), noisyS, noisyT);
    EXPECT_NE(noisyS, cleanS);
}

// Here s = (0, 1, 0) and t = (0.8, 0, -0.6). Row 0 gives xyz = 0.5 * s + 0.25 * t = (0.2, 0.5,
// -0.15); its dot product with the origin is 2 + 10 - 4.5 = 7.5, and adding the offset 3 makes w =
// 10.5.
TEST(MapTextureAxes, TextureVectorsUseAxesMatrixAndOrigin) {
    zkMapBrushSide side;
    side.plane = zkPlane(0.6f, 0, 0.8f, -10);
    side.textureMatrix[0].Set(0.5f, 0.25f, 3);
    side.textureMatrix[1].Set(-0.125f, 2, -1);
    side.origin.Set(10, 20, 30);
    zkVec4 vectors[2];
    side.ComputeTextureVectors(vectors);
    double s[3], t[3];
    ReferenceAxes(0.6f, 0, 0.8f, s, t);
    for (int k = 0; k < 2; k++) {
        const zkVec3& m = side.textureMatrix[k];
        double dot = 0.0;
        for (int axis = 0; axis < 3; axis++) {
            const double xyz = s[axis] * m[0] + t[axis] * m[1];
            EXPECT_NEAR(vectors[k][axis], xyz, 1e-5);
            dot += xyz * side.origin[axis];
        }
        EXPECT_NEAR(vectors[k].w, dot + m[2], 1e-4);
    }
}

TEST(MapShift, BrushPlanesMoveAndTexturesStayInPlace) {
    AddCorpusMap("current.map");
    zkMapFile map;
    ASSERT_TRUE(map.Parse("maps/current.map"));
    zkMapBrush* trim = BrushOf(map, 0, 1);
    // This must be a copy, because ShiftOrigin changes the side in place.
    const zkMapBrushSide before = *trim->GetSide(0);
    const zkVec3 delta(16, -8, 4);

    trim->ShiftOrigin(delta);
    const zkMapBrushSide& after = *trim->GetSide(0);
    const zkVec3 n = before.plane.Normal();
    // n . delta = 9.6 + 3.2 = 12.8, so d goes from -96.5 to -109.3. The comparison is exact, so
    // the order of the additions matters.
    EXPECT_EQ(after.plane.d, before.plane.d - ((n.x * delta.x + n.y * delta.y) + n.z * delta.z));
    EXPECT_EQ(after.plane.Normal(), n);
    // In exact arithmetic m0 and m1 stay and m2 becomes m2 - m0*s - m1*t,
    // with s and t the texture axes dotted with delta.
    double s[3], t[3];
    ReferenceAxes(n.x, n.y, n.z, s, t);
    // shiftS = -8 and shiftT = 12.8 - 2.4 = 10.4. With 0.015625 as scale the offsets move from 0
    // to 0.125 in row 0 and to -0.1625 in row 1.
    const double shiftS = s[0] * delta.x + s[1] * delta.y + s[2] * delta.z;
    const double shiftT = t[0] * delta.x + t[1] * delta.y + t[2] * delta.z;
    for (int row = 0; row < 2; row++) {
        const zkVec3& m = before.textureMatrix[row];
        EXPECT_NEAR(after.textureMatrix[row][0], m[0], 1e-5);
        EXPECT_NEAR(after.textureMatrix[row][1], m[1], 1e-5);
        EXPECT_NEAR(after.textureMatrix[row][2], m[2] - m[0] * shiftS - m[1] * shiftT, 1e-4);
    }
    EXPECT_NE(after.textureMatrix[0][2], before.textureMatrix[0][2]);

    // Shifting back restores the values only to within rounding, hence the tolerances.
    trim->ShiftOrigin(-delta);
    for (int side = 0; side < trim->GetNumSides(); side++) {
        const zkMapBrushSide& back = *trim->GetSide(side);
        EXPECT_NEAR(back.plane.d, side == 0 ? -96.5f : 32.0f, 1e-4);
        EXPECT_TRUE(back.textureMatrix[0].Compare(side == 0 ? zkVec3(0.015625f, 0, 0) : zkVec3(0.015625f, 0, -0.125f),
                                                  1e-5f));
        EXPECT_TRUE(back.textureMatrix[1].Compare(zkVec3(0, 0.015625f, 0), 1e-5f));
    }
}

// The size is cut to 2 by 2, yet nine vertices remain after Expand, so the shift has to reach
// entries beyond the four that the size covers.
TEST(MapShift, PatchShiftMovesEveryVertexEntry) {
    zkMapPatch patch(3, 3);
    patch.SetSize(2, 2);
    patch.Expand();
    ASSERT_EQ(patch.GetNumVertices(), 9);
    for (int n = 0; n < 9; n++) {
        patch[n].xyz.Set(static_cast<float>(n), 0, 0);
    }
    patch.ShiftOrigin(zkVec3(1, 2, 3));
    for (int n = 0; n < 9; n++) {
        EXPECT_EQ(patch[n].xyz, zkVec3(n + 1.0f, 2, 3)) << n;
    }
    // The base primitive ignores a shift.
    zkMapPrimitive plain;
    plain.ShiftOrigin(zkVec3(1, 1, 1));
    EXPECT_EQ(plain.GetType(), MAP_PRIMITIVE_INVALID);
}

}  // namespace
