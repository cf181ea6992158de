/*
 * Builds small LWO2 and LWOB files in memory, loads them and compares the resulting object with
 * what the bytes say. The fixture's Load registers the bytes under one fixed path, calls
 * LoadLightWaveObject and returns an owning ObjectPtr, while failId and failPosition keep what the
 * loader reported about a refusal. The first two tests drive zkLwoReader and zkLwoBufferReader by
 * hand instead. The others go from a single triangle through layers, tags, smoothing and vertex
 * maps to malformed input. Chunk order in the built data matters, since layers and point offsets
 * depend on what was read before.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "baselib/core/Lib.h"
#include "baselib/memory/Heap.h"
#include "renderer/model/LwoObject.h"
#include "renderer/model/LwoReader.h"
#include "tests/renderer/modelformat/LwoWriter.h"
#include "tests/renderer/modelformat/ModelFormatFixture.h"

namespace {

struct ObjectDeleter {
    void operator()(lwoObject_t* object) const { FreeLightWaveObject(object); }
};
using ObjectPtr = std::unique_ptr<lwoObject_t, ObjectDeleter>;

class LwoObjectTest : public ModelFormatTest {
protected:
    // The path is the same for each call, so a test that loads several times relies on the newest
    // bytes replacing the earlier ones. The time stamp is given to the file, from where it reaches
    // an LWO2 object.
    ObjectPtr Load(const std::string& bytes, long long timestamp = 7) {
        AddFile("models/test.lwo", bytes, timestamp);
        return ObjectPtr(LoadLightWaveObject("models/test.lwo", &failId, &failPosition));
    }
    uint32_t failId = 0;
    int failPosition = -1;
};

// A triangle in the z = 0 plane, counter-clockwise seen from +z.
LwoBytes TriangleChunks() {
    LwoBytes chunks;
    chunks.Chunk("PNTS", LwoPoints({0, 0, 0, 1, 0, 0, 0, 1, 0}));
    chunks.Chunk("POLS", LwoFaces({{0, 1, 2}}));
    return chunks;
}

TEST_F(LwoObjectTest, PrimitiveReadsAreBigEndianWithVxAndPaddedStrings) {
    LwoBytes bytes;
    // FF marks the 4-byte form of an index, and the three bytes after it are the value 0x010203.
    // Another first byte means the 2-byte form, so 12 34 is 0x1234. The length is passed
    // explicitly because such literals may hold zero bytes.
    bytes.Raw(std::string("\xFF\x01\x02\x03\x12\x34", 6));
    bytes.Raw(std::string("\x3F\x80\x00\x00", 4));  // 1.0
    bytes.Raw(std::string("\x00\x00\x00\x01", 4));  // a denormal
    // A string takes its characters and a zero, rounded up to an even size: 3 + 1 = 4, 0 + 1
    // padded to 2, and 2 + 1 padded to 4. With 14 bytes before and 2 after, the file has 26 bytes.
    bytes.S0("abc").S0("").S0("ab");
    bytes.Raw(std::string("\xAB\xCD", 2));
    AddFile("prim.bin", bytes.bytes);
    zkFile* file = fileSystem->OpenFileRead("prim.bin");
    ASSERT_NE(file, nullptr);
    zkLwoReader reader(file);
    reader.ResetCount();
    EXPECT_EQ(reader.VX(), 0x010203);
    EXPECT_EQ(reader.Count(), 4);
    EXPECT_EQ(reader.VX(), 0x1234);
    EXPECT_EQ(reader.Count(), 6);
    EXPECT_EQ(reader.F4(), 1.0f) << "the bytes 3F 80 00 00 are 1.0: the file is big-endian";
    EXPECT_EQ(reader.F4(), 0.0f) << "denormals read as 0";
    char* text = reader.S0();
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "abc");
    Mem_Free(text);
    EXPECT_EQ(reader.Count(), 18) << "\"abc\" and its terminator take 4 bytes";
    EXPECT_EQ(reader.S0(), nullptr) << "an empty string is null";
    EXPECT_EQ(reader.Count(), 20) << "and takes 2 bytes";
    text = reader.S0();
    EXPECT_STREQ(text, "ab");
    Mem_Free(text);
    EXPECT_EQ(reader.Count(), 24) << "\"ab\" is padded to 4 bytes";
    EXPECT_EQ(reader.U2(), 0xABCD);
    EXPECT_EQ(reader.U4(), 0u) << "a short read answers 0";
    EXPECT_TRUE(reader.Failed());
    // Stepping back from the end, 26, to 24 puts 0xABCD in reach again. The 0 that follows can
    // therefore come only from the reader's failed state, and Tell confirms that the file did not
    // move.
    file->Seek(-2, FS_SEEK_CUR);
    EXPECT_EQ(reader.U2(), 0) << "and later reads do not touch the file";
    EXPECT_EQ(file->Tell(), 24);
    reader.ResetCount();
    EXPECT_EQ(reader.U2(), 0xABCD) << "until the count is reset";
    EXPECT_EQ(reader.U1(), 0) << "a byte missing at the end reads as 0";
    EXPECT_FALSE(reader.Failed()) << "and does not fail";
    fileSystem->CloseFile(file);
}

TEST_F(LwoObjectTest, HostileLengthsFailWithoutReadingOrAllocating) {
    AddFile("short.bin", std::string("\x01\x02\x03\x04", 4));
    zkFile* file = fileSystem->OpenFileRead("short.bin");
    zkLwoReader reader(file);
    reader.ResetCount();
    EXPECT_EQ(reader.Bytes(-1), nullptr);
    EXPECT_TRUE(reader.Failed());
    reader.ResetCount();
    // The LL suffix makes the product 64 bits wide, 8589934588. Cut to 32 bits it would turn into
    // -4, so the length has to be compared at its full width.
    EXPECT_EQ(reader.Bytes(0x7FFFFFFFLL * 4), nullptr) << "more bytes than the file holds";
    EXPECT_TRUE(reader.Failed());
    reader.ResetCount();
    EXPECT_FALSE(reader.Skip(5));
    reader.ResetCount();
    EXPECT_EQ(reader.U1(), 1) << "nothing was consumed by the refused reads";
    fileSystem->CloseFile(file);

    // Three characters with neither a zero nor a pad byte. The buffer reader ends the string at
    // the limit and stays there, and a read past that limit gives 0 with Overrun set.
    const uint8_t truncated[] = {'a', 'b', 'c'};
    zkLwoBufferReader buffer(truncated, 3);
    char* text = buffer.S0();
    EXPECT_STREQ(text, "abc") << "a string running to the end of a buffer is terminated there";
    Mem_Free(text);
    EXPECT_EQ(buffer.Remaining(), 0);
    EXPECT_EQ(buffer.U2(), 0);
    EXPECT_TRUE(buffer.Overrun());
}

TEST_F(LwoObjectTest, TriangleLoadsWithItsPolygonPointsAndNormals) {
    ObjectPtr object = Load(LwoForm("LWO2", TriangleChunks()), 1234);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->timeStamp, 1234);
    EXPECT_EQ(object->layerCount, 1) << "a file without LAYR has one layer";
    const lwoLayer_t* layer = object->layers;
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->next, nullptr);
    ASSERT_EQ(layer->points.count, 3);
    EXPECT_EQ(layer->points.points[1].position[0], 1.0f);
    ASSERT_EQ(layer->polygons.count, 1);
    const lwoPolygon_t& polygon = layer->polygons.polygons[0];
    EXPECT_EQ(polygon.type, LwoId("FACE"));
    EXPECT_EQ(polygon.vertexCount, 3);
    EXPECT_EQ(polygon.flags, 0);
    EXPECT_EQ(polygon.surface.pointer, nullptr) << "no tags, no surfaces";
    EXPECT_FLOAT_EQ(polygon.normal[2], 1.0f);
    // Without a surface there is no smoothing angle, so the three corners share the face normal.
    // Each point belongs to the one polygon, hence a list of one polygon index, 0.
    for (int k = 0; k < 3; k++) {
        EXPECT_EQ(polygon.vertices[k].pointIndex, k);
        EXPECT_FLOAT_EQ(polygon.vertices[k].normal[2], 1.0f) << "unsmoothed corners take the polygon normal";
        const lwoPoint_t& point = layer->points.points[k];
        ASSERT_EQ(point.polygonCount, 1);
        EXPECT_EQ(point.polygonIndexes[0], 0);
    }
    const float expectedBounds[6] = {0, 0, 0, 1, 1, 0};
    for (int i = 0; i < 6; i++) {
        EXPECT_EQ(layer->bounds[i], expectedBounds[i]) << i;
    }
}

TEST_F(LwoObjectTest, PolygonWordsPaddingAndPointOffsets) {
    LwoBytes chunks;
    chunks.Chunk("PNTS", LwoPoints({0, 0, 0, 1, 0, 0, 0, 1, 0}));
    chunks.Chunk("XTRA", LwoBytes().U1(1).U1(2).U1(3));  // odd: padded by one byte
    // The flags share a word with the corner count: 0xFC00 and 3 are stored as 0xFC03. Without
    // masking by 0x3FF the count would be 64515.
    chunks.Chunk("POLS", LwoFaces({{0, 1, 2}}, 0xFC00));
    // These four points become numbers 3 to 6. The polygons of the next POLS are shifted by 3, so
    // {0, 1, 2} turns into 3, 4, 5 and {3, 1, 2} into 6, 4, 5. The value 0x1p-130f lies below the
    // smallest normal float, 2^-126.
    chunks.Chunk("PNTS", LwoPoints({5, 0, 0, 6, 0, 0, 5, 1, 0, 0x1p-130f, 0, 0}));
    chunks.Chunk("POLS", LwoFaces({{0, 1, 2}, {3, 1, 2}}));
    chunks.Chunk("BBOX", LwoPoints({0, 0, 0, 0, 0, 0}));
    ObjectPtr object = Load(LwoForm("LWO2", chunks));
    ASSERT_NE(object, nullptr);
    const lwoLayer_t* layer = object->layers;
    ASSERT_EQ(layer->points.count, 7);
    EXPECT_EQ(layer->points.points[6].position[0], 0.0f) << "denormal coordinate";
    ASSERT_EQ(layer->polygons.count, 3);
    EXPECT_EQ(layer->polygons.polygons[0].vertexCount, 3) << "the low 10 bits count the corners";
    EXPECT_EQ(layer->polygons.polygons[0].flags, 0xFC00) << "the high 6 bits are flags";
    const lwoPolygon_t& second = layer->polygons.polygons[1];
    EXPECT_EQ(second.vertices[0].pointIndex, 3) << "indices after a second PNTS are relative to it";
    EXPECT_EQ(second.vertices[2].pointIndex, 5);
    EXPECT_EQ(layer->polygons.polygons[2].vertices[0].pointIndex, 6);
    EXPECT_EQ(layer->polygons.polygons[2].vertices, layer->polygons.polygons[1].vertices + 3)
        << "corners of all polygons lie consecutively in one array";
    EXPECT_EQ(layer->polygons.polygons[0].vertices, layer->polygons.corners);
    EXPECT_EQ(layer->bounds[3], 6.0f) << "a BBOX of zeros is computed from the points";
}

TEST_F(LwoObjectTest, LayersBoundsAndParents) {
    LwoBytes chunks;
    // Index, flags, pivot and name, with the parent as an optional last word. This chunk ends
    // after the name; the second LAYR goes on with 7.
    chunks.Chunk("LAYR", LwoBytes().U2(0).U2(1).Vec(1, 2, 3).S0("base"));
    chunks.Chunk("PNTS", LwoPoints({0, 0, 0}));
    // The layer's one point lies at the origin and would give a box of zeros, so getting these
    // numbers back shows that the stored box wins.
    chunks.Chunk("BBOX", LwoPoints({-1, -2, -3, 4, 5, 6}));
    chunks.Chunk("LAYR", LwoBytes().U2(1).U2(0).Vec(0, 0, 0).S0("child").U2(7));
    ObjectPtr object = Load(LwoForm("LWO2", chunks));
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->layerCount, 2);
    const lwoLayer_t* first = object->layers;
    const lwoLayer_t* second = first->next;
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->prev, first);
    EXPECT_STREQ(first->name, "base");
    EXPECT_EQ(first->flags, 1);
    EXPECT_EQ(first->pivot[2], 3.0f);
    EXPECT_EQ(first->parent, 0) << "no bytes left for a parent";
    EXPECT_EQ(first->bounds[0], -1.0f) << "non-zero BBOX is kept";
    EXPECT_EQ(first->bounds[5], 6.0f);
    EXPECT_EQ(second->index, 1);
    EXPECT_EQ(second->parent, 7);
    // The minimum lies above the maximum, which marks an empty box: the first point compared with
    // it would replace both ends.
    EXPECT_EQ(second->bounds[0], 1e20f) << "a layer without points keeps the starting bounds";
    EXPECT_EQ(second->bounds[3], -1e20f);
}

TEST_F(LwoObjectTest, TagsResolveToSurfacesAndUnmatchedTagsGetDefaults) {
    LwoBytes chunks;
    chunks.Chunk("PNTS", LwoPoints({0, 0, 0, 1, 0, 0, 0, 1, 0}));
    chunks.Chunk("POLS", LwoFaces({{0, 1, 2}, {2, 1, 0}, {0, 2, 1}}));
    chunks.Chunk("TAGS", LwoTags({"wall", "floor", "ceiling"}));
    // Pairs of polygon and tag index: polygons 0 and 2 get "floor", polygon 1 gets "ceiling". No
    // polygon uses "wall", yet its surface stays in the list.
    chunks.Chunk("PTAG", LwoPolygonTags("SURF", {{0, 1}, {1, 2}, {2, 1}}));
    chunks.Chunk("PTAG", LwoPolygonTags("PART", {{1, 0}}));
    // For SMGP the second number is the group itself, not a tag that selects a surface, so polygon
    // 2 keeps "floor" although tag 2 is "ceiling".
    chunks.Chunk("PTAG", LwoPolygonTags("SMGP", {{2, 2}}));
    chunks.Chunk("SURF", LwoBytes().S0("wall").S0("").Sub("COLR", LwoBytes().Vec(1, 0, 0).VX(0)));
    chunks.Chunk("SURF", LwoBytes().S0("floor").S0("src"));
    ObjectPtr object = Load(LwoForm("LWO2", chunks));
    ASSERT_NE(object, nullptr);
    ASSERT_EQ(object->tags.count, 3);
    EXPECT_STREQ(object->tags.tags[2], "ceiling");
    EXPECT_EQ(object->surfaceCount, 3) << "ceiling has no surface: a default one is appended";
    const lwoSurface_t* wall = object->surfaces;
    const lwoSurface_t* floor = wall->next;
    const lwoSurface_t* ceiling = floor->next;
    EXPECT_STREQ(wall->name, "wall");
    EXPECT_EQ(wall->sourceName, nullptr);
    EXPECT_STREQ(floor->sourceName, "src");
    EXPECT_STREQ(ceiling->name, "ceiling");
    EXPECT_FLOAT_EQ(ceiling->color.value[1], 0.78431f);
    EXPECT_FLOAT_EQ(ceiling->diffuse.value, 1.0f);
    EXPECT_EQ(ceiling->next, nullptr);

    const lwoPolygon_t* polygons = object->layers->polygons.polygons;
    EXPECT_EQ(polygons[0].surface.pointer, floor);
    EXPECT_EQ(polygons[1].surface.pointer, ceiling);
    EXPECT_EQ(polygons[2].surface.pointer, floor);
    EXPECT_EQ(polygons[1].part, 0);
    EXPECT_EQ(polygons[2].smoothingGroup, 2);
}

TEST_F(LwoObjectTest, SmoothingAveragesNeighboursWithinTheAngle) {
    // Two triangles folded 90 degrees along the edge (0,0,0)-(1,0,0).
    LwoBytes chunks;
    // Polygon 0 has the normal (0, 0, 1). Polygon 1 runs along the shared edge in the opposite
    // direction and has the normal (0, 1, 0).
    chunks.Chunk("PNTS", LwoPoints({0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1}));
    chunks.Chunk("POLS", LwoFaces({{0, 1, 2}, {1, 0, 3}}));
    chunks.Chunk("TAGS", LwoTags({"soft", "hard"}));
    chunks.Chunk("PTAG", LwoPolygonTags("SURF", {{0, 0}, {1, 1}}));
    // 90 degrees are 1.5708 radians, so 1.6 allows smoothing across the fold and 1.5 does not. The
    // angle of the corner's own surface decides: the soft corner takes in the hard neighbour's
    // normal, but not the other way round.
    chunks.Chunk("SURF", LwoBytes().S0("soft").S0("").Sub("SMAN", LwoBytes().F4(1.6f)));
    chunks.Chunk("SURF", LwoBytes().S0("hard").S0("").Sub("SMAN", LwoBytes().F4(1.5f)));
    ObjectPtr object = Load(LwoForm("LWO2", chunks));
    ASSERT_NE(object, nullptr);
    const lwoPolygon_t* polygons = object->layers->polygons.polygons;
    const float half = std::sqrt(0.5f);
    EXPECT_NEAR(polygons[1].normal[1], 1.0f, 1e-6f);
    // Corner 0 of the soft triangle lies on the shared edge: both normals.
    EXPECT_NEAR(polygons[0].vertices[0].normal[1], half, 1e-5f);
    EXPECT_NEAR(polygons[0].vertices[0].normal[2], half, 1e-5f);
    EXPECT_NEAR(polygons[0].vertices[2].normal[2], 1.0f, 1e-5f) << "a corner off the edge has no neighbour";
    // The hard surface's angle is below 90 degrees: its corners stay flat.
    EXPECT_NEAR(polygons[1].vertices[0].normal[1], 1.0f, 1e-5f);
    EXPECT_NEAR(polygons[1].vertices[0].normal[2], 0.0f, 1e-5f);
}

// A fan of triangles around point 0 on one surface with the given smoothing
// angle: every triangle uses the centre, so smoothing visits triangles² of them.
std::string SmoothedFan(int triangles, float smoothingAngle) {
    LwoBytes points;
    points.Vec(0, 0, 0);
    // Triangle i spans rim points i + 1 and i + 2, so there is one more rim point than triangles.
    // The angles stop at 6 radians, short of a full turn of about 6.283, and the fan stays open.
    for (int i = 0; i <= triangles; i++) {
        const float angle = 6.0f * static_cast<float>(i) / static_cast<float>(triangles);
        // The rim lies 0.1 above the centre to give the triangles different normals. In a flat fan
        // smoothing would leave no visible change.
        points.Vec(std::cos(angle), std::sin(angle), 0.1f);
    }
    LwoBytes polygons;
    polygons.Id("FACE");
    for (int i = 0; i < triangles; i++) {
        polygons.U2(3).VX(0).VX(i + 1).VX(i + 2);
    }
    LwoBytes chunks;
    chunks.Chunk("PNTS", points);
    chunks.Chunk("POLS", polygons);
    // There is no PTAG chunk, so the polygons keep tag index 0, which is "fan", and get its
    // smoothing angle.
    chunks.Chunk("TAGS", LwoTags({"fan"}));
    chunks.Chunk("SURF", LwoBytes().S0("fan").S0("").Sub("SMAN", LwoBytes().F4(smoothingAngle)));
    return LwoForm("LWO2", chunks);
}

TEST_F(LwoObjectTest, SmoothingWorkBeyondAnyRealModelIsRefused) {
    // 8192 triangles on one smoothed point: 2^26 visits of the centre alone.
    EXPECT_EQ(Load(SmoothedFan(8192, 1.0f)), nullptr);
    EXPECT_TRUE(TestHost().common.warnings.empty()) << "the reader prints nothing";
    // The geometry is the same as in the refused file, so it is the smoothing work and not the
    // number of polygons that led to the refusal.
    const ObjectPtr flat = Load(SmoothedFan(8192, 0.0f));
    ASSERT_NE(flat, nullptr) << "without smoothing the fan costs nothing";
    EXPECT_EQ(flat->layers->polygons.count, 8192);
    const ObjectPtr small = Load(SmoothedFan(64, 1.0f));
    ASSERT_NE(small, nullptr);
    const lwoPolygon_t& first = small->layers->polygons.polygons[0];
    // A single face normal has a z of about 0.995. At the centre the sideways parts of the 64
    // normals nearly cancel, which moves z by about 0.005 towards 1.
    EXPECT_GT(std::fabs(first.vertices[0].normal[2] - first.normal[2]), 1e-4f) << "the centre corner is smoothed";
}

TEST_F(LwoObjectTest, VertexMapsReferToPointsAndCorners) {
    LwoBytes chunks = TriangleChunks();
    // Type, dimension, name, then entries of a point index and two values. Entry 0 belongs to
    // point 2 and entry 1 to point 0, so entry and point numbers differ.
    chunks.Chunk("VMAP", LwoBytes().Id("TXUV").U2(2).S0("uv").VX(2).F4(0.5f).F4(0.25f).VX(0).F4(1).F4(1));
    // A VMAD entry names a point and then a polygon. Both entries name point 1 of polygon 0, so
    // one corner collects two references, in file order.
    chunks.Chunk("VMAD", LwoBytes().Id("TXUV").U2(2).S0("uvd").VX(1).VX(0).F4(0.75f).F4(0).VX(1).VX(0).F4(9).F4(9));
    ObjectPtr object = Load(LwoForm("LWO2", chunks));
    ASSERT_NE(object, nullptr);
    const lwoLayer_t* layer = object->layers;
    EXPECT_EQ(layer->vertexMapCount, 2);
    const lwoVertexMap_t* map = layer->vertexMaps;
    EXPECT_EQ(map->type, LwoId("TXUV"));
    EXPECT_STREQ(map->name, "uv");
    EXPECT_EQ(map->dimension, 2);
    ASSERT_EQ(map->entryCount, 2);
    EXPECT_EQ(map->pointIndexes[0], 2);
    EXPECT_EQ(map->values[0][1], 0.25f);
    EXPECT_FALSE(map->perPolygon);
    // The loader links points back to map entries. Point 1 occurs in the VMAD entries but has no
    // link, because per-polygon maps are linked from corners instead.
    const lwoPoint_t& point2 = layer->points.points[2];
    ASSERT_EQ(point2.vertexMapRefCount, 1);
    EXPECT_EQ(point2.vertexMapRefs[0].vertexMap, map);
    EXPECT_EQ(point2.vertexMapRefs[0].entry, 0);
    EXPECT_EQ(layer->points.points[1].vertexMapRefCount, 0);

    const lwoVertexMap_t* perPolygon = map->next;
    EXPECT_TRUE(perPolygon->perPolygon);
    EXPECT_EQ(perPolygon->polygonIndexes[0], 0);
    const lwoPolygonVertex_t& corner1 = layer->polygons.polygons[0].vertices[1];
    ASSERT_EQ(corner1.vertexMapRefCount, 2) << "the corner whose point is the entry's point";
    EXPECT_EQ(corner1.vertexMapRefs[0].vertexMap, perPolygon);
    EXPECT_EQ(corner1.vertexMapRefs[1].entry, 1);
    EXPECT_EQ(layer->polygons.polygons[0].vertices[0].vertexMapRefCount, 0);
}

TEST_F(LwoObjectTest, LwobObjectsReadSurfaceNumbersAndDetailCounts) {
    LwoBytes chunks;
    chunks.Chunk("PNTS", LwoPoints({0, 0, 0, 1, 0, 0, 0, 1, 0}));
    chunks.Chunk("SRFS", LwoTags({"stone", "moss"}));
    // Polygon with surface -2 (tag 1) and one detail polygon that follows.
    LwoBytes polygons;
    // An LWOB polygon is a count, point indices and a surface number, with no type ID in front.
    // Surface numbers start at 1, and a negative one is followed by a count of detail polygons: -2
    // is surface 2, tag index 1.
    polygons.U2(3).U2(0).U2(1).U2(2).U2(static_cast<uint16_t>(-2)).U2(1);
    polygons.U2(3).U2(2).U2(1).U2(0).U2(1);
    chunks.Chunk("POLS", polygons);
    // "stone" has no SURF chunk, so a default surface is appended for it. That makes two surfaces,
    // with "moss" at the head of the list.
    chunks.Chunk("SURF", LwoBytes().S0("moss").Sub("COLR", LwoBytes().U1(255).U1(128).U1(0).U1(0)));
    ObjectPtr object = Load(LwoForm("LWOB", chunks), 99);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->timeStamp, 0) << "LWOB objects carry no time stamp";
    EXPECT_EQ(object->layerCount, 1);
    const lwoPolygonList_t& list = object->layers->polygons;
    ASSERT_EQ(list.count, 2);
    EXPECT_EQ(list.polygons[0].type, LwoId("FACE"));
    EXPECT_STREQ(list.polygons[0].surface.pointer->name, "moss");
    EXPECT_STREQ(list.polygons[1].surface.pointer->name, "stone");
    EXPECT_EQ(list.polygons[1].vertices[0].pointIndex, 2);
    ASSERT_EQ(object->surfaceCount, 2);
    EXPECT_FLOAT_EQ(object->surfaces->color.value[1], 128.0f / 255.0f);
    EXPECT_EQ(object->layers->vertexMapCount, 0);
}

// Files the reader refuses. Each row is one way a file can be malformed;
// `id` is the chunk being read when the load failed (0: a failure after
// reading, which names no chunk).
struct RefusedFile {
    const char* what;
    std::string bytes;
    uint32_t id;
};

std::vector<RefusedFile> RefusedFiles() {
    std::vector<RefusedFile> rows;
    auto add = [&rows](const char* what, const LwoBytes& chunks, uint32_t id, const char* type = "LWO2") {
        rows.push_back({what, LwoForm(type, chunks), id});
    };
    LwoBytes chunks = TriangleChunks();
    chunks.Chunk("PTAG", LwoPolygonTags("SURF", {{1, 0}}));
    add("a PTAG naming a polygon that does not exist", chunks, LwoId("PTAG"));

    chunks = TriangleChunks();
    // The 2-byte form ends below 0xFF00, so this index takes four bytes. It must be compared with
    // the polygon count, 1, before it is used.
    chunks.Chunk("PTAG", LwoPolygonTags("SMGP", {{0xFF0000, 0}}));
    add("a PTAG polygon index in the 4-byte form far out of range", chunks, LwoId("PTAG"));

    chunks = LwoBytes();
    chunks.Chunk("PNTS", LwoPoints({0, 0, 0}));
    // Point 5 in a layer with one point. Corner and surface tag indices are checked after the
    // chunks have been read, hence the ID 0 in these rows.
    chunks.Chunk("POLS", LwoFaces({{0, 5, 0}}));
    add("a corner naming a point that does not exist", chunks, 0);

    chunks = TriangleChunks();
    chunks.Chunk("TAGS", LwoTags({"only"}));
    chunks.Chunk("PTAG", LwoPolygonTags("SURF", {{0, 3}}));
    add("a polygon tag outside the tag list", chunks, 0);

    chunks = LwoBytes();
    chunks.Chunk("POLS", LwoBytes().Id("FACE").U2(3).U2(0));
    add("a polygon whose corners run past its chunk", chunks, LwoId("POLS"));

    chunks = LwoBytes();
    chunks.Chunk("VMAP", LwoBytes().Id("TXUV").U2(2).S0("uv").VX(0).F4(1));
    add("a vertex-map entry cut short", chunks, LwoId("VMAP"));

    chunks = LwoBytes();
    chunks.Chunk("LAYR", LwoBytes().U2(0));
    add("a LAYR shorter than what it must hold", chunks, LwoId("LAYR"));

    chunks = LwoBytes();
    chunks.Chunk("ENVL", LwoBytes().VX(1).Sub("SPAN", LwoBytes().Id("TCB ").F4(0).F4(0).F4(0)));
    add("a SPAN before any KEY", chunks, LwoId("ENVL"));

    chunks = LwoBytes();
    // The header is written by hand so that its size can be wrong: it claims 0x7FFFFFF0 bytes and
    // 12 follow.
    chunks.Id("PNTS").U4(0x7FFFFFF0u).Vec(1, 2, 3);
    add("a chunk far longer than the file", chunks, LwoId("PNTS"));

    chunks = LwoBytes();
    chunks.Chunk("SURF", LwoBytes().S0("s").S0("").Id("COLR").U2(40).F4(1));
    add("a sub-chunk running past the end of its surface", chunks, LwoId("SURF"));

    LwoBytes lwob;
    lwob.Chunk("PNTS", LwoPoints({0, 0, 0}));
    lwob.Chunk("SRFS", LwoTags({"a"}));
    lwob.Chunk("POLS", LwoBytes().U2(1).U2(0).U2(0));
    add("an LWOB surface number 0", lwob, 0, "LWOB");

    LwoBytes early = TriangleChunks();
    std::string file = LwoForm("LWO2", early);
    // Byte 7 is the lowest byte of the big-endian form size. That size is 68: 4 for the type, 44
    // for PNTS and 20 for POLS. The sum, 88, fits in the byte without a carry.
    file[7] = static_cast<char>(file[7] + 20);  // the form claims a chunk more
    rows.push_back({"a form that ends before its size", file, 0});
    return rows;
}

TEST_F(LwoObjectTest, MalformedFilesAreRefusedWholeAndCleanly) {
    for (const RefusedFile& row : RefusedFiles()) {
        // Both are reset so that a row cannot pass with the ID or position that the row before it
        // left behind.
        failId = 0;
        failPosition = -1;
        ObjectPtr object = Load(row.bytes);
        EXPECT_EQ(object, nullptr) << row.what;
        if (row.id != 0) {
            EXPECT_EQ(failId, row.id) << row.what;
            EXPECT_GT(failPosition, 12) << row.what;
        }
        EXPECT_TRUE(TestHost().common.warnings.empty()) << "the reader prints nothing: " << row.what;
    }
}

TEST_F(LwoObjectTest, VertexMapEntriesOutsideTheLayerAreDropped) {
    LwoBytes chunks = TriangleChunks();
    // The layer has three points. Unlike a bad PTAG index, a bad point index here does not refuse
    // the file: the entry stays in the map and no point refers to it.
    chunks.Chunk("VMAP", LwoBytes().Id("TXUV").U2(2).S0("uv").VX(70000).F4(0).F4(0).VX(1).F4(1).F4(1));
    // The first entry names polygon 9 where there is just one, the second names point 2 of polygon
    // 0. Dropped entries still count, so the reference at corner 2 says entry 1.
    chunks.Chunk("VMAD", LwoBytes().Id("TXUV").U2(2).S0("uvd").VX(0).VX(9).F4(0).F4(0).VX(2).VX(0).F4(1).F4(1));
    ObjectPtr object = Load(LwoForm("LWO2", chunks));
    ASSERT_NE(object, nullptr);
    const lwoLayer_t* layer = object->layers;
    EXPECT_EQ(layer->vertexMaps->pointIndexes[0], 70000) << "indices are kept as read";
    EXPECT_EQ(layer->points.points[1].vertexMapRefCount, 1);
    EXPECT_EQ(layer->points.points[1].vertexMapRefs[0].entry, 1) << "the out-of-range entry gave no reference";
    EXPECT_EQ(layer->polygons.polygons[0].vertices[0].vertexMapRefCount, 0);
    ASSERT_EQ(layer->polygons.polygons[0].vertices[2].vertexMapRefCount, 1);
    EXPECT_EQ(layer->polygons.polygons[0].vertices[2].vertexMapRefs[0].entry, 1);
}

TEST_F(LwoObjectTest, HeaderFailuresSetOnlyWhatTheyReached) {
    struct Case {
        const char* what;
        std::string bytes;
        int position;  // -1: left untouched
    };
    // The position is 12 once the whole form header has been read and stays untouched if it could
    // not be. None of these files gets as far as a chunk, so failId must keep its marker. The
    // length 10 preserves the zero bytes in the first row, and substr(4) replaces just the leading
    // ID.
    const Case cases[] = {
        {"fewer than 12 bytes", std::string("FORM\0\0\0\4LW", 10), -1},
        {"another form type", LwoForm("ILBM", TriangleChunks()), 12},
        {"not a FORM", "LIST" + LwoForm("LWO2", TriangleChunks()).substr(4), 12},
        {"an LWOB type under another ID", "LIST" + LwoForm("LWOB", TriangleChunks()).substr(4), 12},
    };
    for (const Case& c : cases) {
        failId = 0xABCD;
        failPosition = -1;
        EXPECT_EQ(Load(c.bytes), nullptr) << c.what;
        EXPECT_EQ(failPosition, c.position) << c.what;
        EXPECT_EQ(failId, 0xABCDu) << c.what;
    }
    EXPECT_EQ(LoadLightWaveObject("models/missing.lwo"), nullptr);
    FreeLightWaveObject(nullptr);
}

}  // namespace
