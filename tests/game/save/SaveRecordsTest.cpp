// Stream forms of the engine's records: trace models slot by slot, traces
// with their contacts, and user commands byte by byte.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "baselib/file/File_Memory.h"
#include "baselib/geometry/TraceModel.h"
#include "framework/TraceResult.h"
#include "framework/input/UsercmdGen.h"
#include "framework/Common.h"
#include "sound/SoundEmitter.h"
#include "tests/game/save/SaveTestSupport.h"

using savetest::GameErrorOf;
using savetest::Hex;
using savetest::Written;

namespace {

// Adds nothing to the shared fixture; deriving from it gives the tests below a suite name of their
// own.
class SaveRecordsTest : public savetest::SaveTest {};

// Byte offsets in a stored trace model.
constexpr size_t TRM_NUM_VERTS = 4;
// Each offset builds on the one before, so a change of size early in the record moves everything
// after it. With 32 vertex slots of 12 bytes behind the type and the vertex count, the edge count
// lies at 8 + 384 = 392. The offsets can be constants because unused slots are stored too.
constexpr size_t TRM_NUM_EDGES = 8 + MAX_TRACEMODEL_VERTS * 12;
constexpr size_t TRM_EDGES = TRM_NUM_EDGES + 4;
// An edge takes 20 bytes: two vertex numbers and a normal. The + 1 is slot 0, which no real edge
// uses, so 33 slots put the polygon count at 396 + 660 = 1056.
constexpr size_t TRM_NUM_POLYS = TRM_EDGES + (MAX_TRACEMODEL_EDGES + 1) * 20;
constexpr size_t TRM_POLYS = TRM_NUM_POLYS + 4;
// One polygon is 12 + 4 + 24 + 4 + 64 = 108 bytes. Its edge count lies 40 bytes in and its first
// edge number 44 bytes in, the two places the damage cases below patch.
constexpr size_t TRM_POLY_SIZE = 12 + 4 + 24 + 4 + MAX_TRACEMODEL_POLYEDGES * 4;
// With 16 polygon slots this comes to 1060 + 1728 + 12 + 24 + 1 + 3 = 2828 bytes; the 12 and 24
// are the offset and the bounds of the whole model.
constexpr size_t TRM_STORED_SIZE = TRM_POLYS + MAX_TRACEMODEL_POLYS * TRM_POLY_SIZE + 12 + 24 + 1 + 3;

// Works on its own copy of the string, so one good record can serve many cases. It writes four
// bytes in the machine's byte order and checks no length: at + 4 must not pass the end of the
// string.
std::string PutInt(std::string bytes, size_t at, int value) {
    std::memcpy(bytes.data() + at, &value, sizeof(value));
    return bytes;
}

TEST_F(SaveRecordsTest, ATraceModelWritesEverySlotAndReadsBackTheSameShape) {
    zkTraceModel box(zkBounds(zkVec3(-1, -2, -3), zkVec3(4, 5, 6)));
    // A value other than zero here shows that the writer copies the slot instead of skipping it.
    // It must turn up as the first four bytes of the edge table and again in the model read back.
    box.edges[0].v[0] = 3;  // slot 0 is unused, yet stored
    const std::string bytes = Written([&](zkSaveGame& f) { f.WriteTraceModel(box); });
    // This stops the test on a wrong size, because the offsets used next mean nothing unless the
    // layout is the expected one.
    ASSERT_EQ(bytes.size(), TRM_STORED_SIZE);
    EXPECT_EQ(Hex(bytes.substr(TRM_NUM_VERTS, 4)), "08 00 00 00");
    EXPECT_EQ(Hex(bytes.substr(TRM_EDGES, 4)), "03 00 00 00");
    EXPECT_EQ(Hex(bytes.substr(bytes.size() - 4)), "01 00 00 00");  // convex, then three padding bytes

    zkFile_Memory file("save", bytes.data(), static_cast<int>(bytes.size()));
    zkRestoreGame in(&file);
    zkTraceModel read;
    in.ReadTraceModel(read);
    EXPECT_EQ(read.type, box.type);
    EXPECT_EQ(read.numVerts, 8);
    EXPECT_EQ(read.numEdges, box.numEdges);
    EXPECT_EQ(read.numPolys, box.numPolys);
    EXPECT_EQ(read.edges[0].v[0], 3);
    // The loops run over the slots, not over the counts, since unused slots are part of the stored
    // form and must come back as well.
    for (int i = 0; i < MAX_TRACEMODEL_VERTS; i++) {
        EXPECT_EQ(read.verts[i], box.verts[i]) << i;
    }
    // Edge slots run from 0 to MAX_TRACEMODEL_EDGES inclusive, hence <= here and < in the other
    // loops.
    for (int i = 0; i <= MAX_TRACEMODEL_EDGES; i++) {
        EXPECT_EQ(read.edges[i].v[1], box.edges[i].v[1]) << i;
        EXPECT_EQ(read.edges[i].normal, box.edges[i].normal) << i;
    }
    for (int i = 0; i < MAX_TRACEMODEL_POLYS; i++) {
        EXPECT_EQ(read.polys[i].numEdges, box.polys[i].numEdges) << i;
        EXPECT_EQ(read.polys[i].dist, box.polys[i].dist) << i;
        EXPECT_EQ(std::memcmp(read.polys[i].edges, box.polys[i].edges, sizeof(box.polys[i].edges)), 0) << i;
    }
    EXPECT_EQ(read.bounds.max, box.bounds.max);
    EXPECT_EQ(read.offset, box.offset);
    EXPECT_TRUE(read.isConvex);
    // Zero shows that the reader also took the three padding bytes; otherwise the next record in a
    // save would be read three bytes early.
    EXPECT_EQ(in.BytesLeft(), 0);
}

TEST_F(SaveRecordsTest, StoredTraceModelCountsAndFeatureNumbersOutsideTheSlotsAreRefused) {
    const std::string good = Written([](zkSaveGame& f) { f.WriteTraceModel(zkTraceModel(zkBounds(zkVec3(-1, -1, -1), zkVec3(1, 1, 1)))); });
    struct Patch {
        size_t at;
        int value;
        const char* error;
    };
    // Each value is the first one past its limit. A count may equal the number of slots (32
    // vertices), but a vertex number must stay below it (31). The third case is the second vertex
    // of edge slot 1, 20 + 4 bytes into the table. Edge numbers in a polygon are signed, so the
    // last case goes below the range with -33.
    const std::vector<Patch> cases = {
        {TRM_NUM_VERTS, MAX_TRACEMODEL_VERTS + 1, "zkRestoreGame::ReadTraceModel: value 33 outside 0..32"},
        {TRM_NUM_EDGES, -1, "zkRestoreGame::ReadTraceModel: value -1 outside 0..32"},
        {TRM_EDGES + 20 + 4, MAX_TRACEMODEL_VERTS, "zkRestoreGame::ReadTraceModel: value 32 outside 0..31"},
        {TRM_NUM_POLYS, MAX_TRACEMODEL_POLYS + 1, "zkRestoreGame::ReadTraceModel: value 17 outside 0..16"},
        {TRM_POLYS + 40, MAX_TRACEMODEL_POLYEDGES + 1, "zkRestoreGame::ReadTraceModel: value 17 outside 0..16"},
        {TRM_POLYS + 44, -MAX_TRACEMODEL_EDGES - 1, "zkRestoreGame::ReadTraceModel: value -33 outside -32..32"},
    };
    for (const Patch& c : cases) {
        // Each case starts again from the good bytes, so exactly one value is wrong and the
        // message can only come from that one.
        const std::string bytes = PutInt(good, c.at, c.value);
        zkFile_Memory file("save", bytes.data(), static_cast<int>(bytes.size()));
        zkRestoreGame in(&file);
        zkTraceModel read;
        EXPECT_EQ(GameErrorOf([&] { in.ReadTraceModel(read); }), c.error) << c.at;
    }
}

TEST_F(SaveRecordsTest, ATraceAndItsContactRoundTripWithoutAMaterial) {
    traceResult_t trace{};
    trace.fraction = 0.75f;
    trace.endpos = zkVec3(1, 2, 3);
    trace.endAxis = zkMat3(zkVec3(0, 1, 0), zkVec3(-1, 0, 0), zkVec3(0, 0, 1));
    trace.c.type = CT_TRM_VERTEX;
    trace.c.point = zkVec3(7, 8, 9);
    trace.c.normal = zkVec3(0, 1, 0);
    trace.c.dist = -2.0f;
    trace.c.contents = 0x41;
    trace.c.modelFeature = 6;
    trace.c.trmFeature = 7;
    trace.c.entityNum = 1234;
    trace.c.contactId = 8;
    const std::string contact = Written([&](zkSaveGame& f) { f.WriteContactInfo(trace.c); });
    // type, point, normal, distance, contents, material name "", four ints.
    EXPECT_EQ(contact.size(), 4u + 12 + 12 + 4 + 4 + 4 + 16);
    // The name follows 4 + 12 + 12 + 4 + 4 = 36 bytes of other fields. A null material is stored
    // as a name of length zero.
    EXPECT_EQ(Hex(contact.substr(36, 4)), "00 00 00 00");
    const std::string bytes = Written([&](zkSaveGame& f) { f.WriteTrace(trace); });
    // Fraction, end position and end axis take 52 bytes; the rest must equal what WriteContactInfo
    // produces on its own, so the two writers cannot drift apart.
    EXPECT_EQ(bytes.substr(4 + 12 + 36), contact);

    zkFile_Memory file("save", bytes.data(), static_cast<int>(bytes.size()));
    zkRestoreGame in(&file);
    traceResult_t read{};
    // A pointer that is not null, used only as a marker: reading an empty name has to overwrite it
    // with null, not leave the old value standing.
    read.c.material = reinterpret_cast<const zkMaterial*>(&trace);
    in.ReadTrace(read);
    EXPECT_EQ(read.fraction, 0.75f);
    EXPECT_EQ(read.endpos, trace.endpos);
    EXPECT_EQ(read.endAxis[1], trace.endAxis[1]);
    EXPECT_EQ(read.c.type, CT_TRM_VERTEX);
    EXPECT_EQ(read.c.point, trace.c.point);
    EXPECT_EQ(read.c.normal, trace.c.normal);
    EXPECT_EQ(read.c.dist, -2.0f);
    EXPECT_EQ(read.c.contents, 0x41);
    EXPECT_EQ(read.c.material, nullptr);
    EXPECT_EQ(read.c.modelFeature, 6);
    EXPECT_EQ(read.c.trmFeature, 7);
    EXPECT_EQ(read.c.entityNum, 1234);
    EXPECT_EQ(read.c.contactId, 8);
}

TEST_F(SaveRecordsTest, AUserCommandIsStoredByteByByte) {
    userCommand_t cmd{};
    cmd.gameFrame = 1;
    cmd.gameTime = 16;
    cmd.repeatCount = 2;
    cmd.buttons = 0x81;
    cmd.forwardmove = 127;
    // The moves take both ends of the signed byte range, 127 and -128, so a wrong sign or width
    // would show in the bytes 7f and 80.
    cmd.rightmove = -128;
    cmd.upmove = -1;
    cmd.viewAngles[0] = -2;
    cmd.viewAngles[1] = 0x1234;
    cmd.viewAngles[2] = 3;
    cmd.mouseX = -4;
    cmd.mouseY = 5;
    cmd.impulse = 61;
    cmd.flags = 1;
    cmd.ticNumber = 0x01020304;
    const std::string bytes = Written([&](zkSaveGame& f) { f.WriteUsercmd(cmd); });
    EXPECT_EQ(Hex(bytes),
              "01 00 00 00 10 00 00 00 02 00 00 00 81 7f 80 ff fe ff 34 12 03 00 fc ff 05 00 3d 01 04 03 02 01");

    zkFile_Memory file("save", bytes.data(), static_cast<int>(bytes.size()));
    zkRestoreGame in(&file);
    userCommand_t read{};
    in.ReadUsercmd(read);
    // Each field set above differs from zero, so one that the reader skipped would still be zero
    // in read and fail the comparison.
    EXPECT_EQ(std::memcmp(&read, &cmd, sizeof(cmd)), 0);
}

// Emitter indexes below 3 exist; others are the sound world's error.
class IndexedSoundWorld : public savetest::RecordingSoundWorld {
public:
    // An index of 3 or more raises its error before anything is logged, so the log holds only the
    // lookups that succeeded. Index 2 yields the address of a plain int, good for comparing but
    // never to be used as an emitter.
    zkSoundEmitter* EmitterForIndex(int index) override {
        if (index >= 3) {
            common->Error("no emitter %d", index);
        }
        savetest::Log().push_back("emitter " + std::to_string(index));
        return index == 2 ? reinterpret_cast<zkSoundEmitter*>(&emitterTwo) : nullptr;
    }
    int emitterTwo = 0;
};

TEST_F(SaveRecordsTest, ASoundReferenceStoresItsEmitterByIndexAndLeavesTheUnstoredParametersAlone) {
    refSound_t ref;
    ref.origin = zkVec3(1, 2, 3);
    ref.listenerId = 7;
    ref.diversity = 0.5f;
    ref.waitfortrigger = true;
    ref.parms.minDistance = 1.0f;
    ref.parms.maxDistance = 2.0f;
    ref.parms.volume = 3.0f;
    ref.parms.shakes = 4.0f;
    ref.parms.soundShaderFlags = 0x20;
    ref.parms.soundClass = 2;
    ref.parms.subtitleIndex = -1;
    ref.parms.bleepEntry = 5;
    ref.parms.bleepStart = 6.0f;
    ref.parms.bleepDuration = 7.0f;
    ref.parms.frequencyShift = 9.0f;
    // No emitter and no shader are set, so the record begins with index 0 and has an empty name
    // between the listener number and the diversity.
    const std::string bytes = Written([&](zkSaveGame& f) { f.WriteSoundRef(ref); });
    EXPECT_EQ(Hex(bytes),
              "00 00 00 00 00 00 80 3f 00 00 00 40 00 00 40 40 07 00 00 00 00 00 00 00 00 00 00 3f 01 "
              "00 00 80 3f 00 00 00 40 00 00 40 40 00 00 80 40 20 00 00 00 02 00 00 00 ff ff ff ff 05 00 00 00 "
              "00 00 c0 40 00 00 e0 40");

    IndexedSoundWorld world;
    // Reading turns the stored index into a pointer through this world, so it has to be in place
    // before the first ReadSoundRef.
    saveGameWorld.soundWorld = &world;
    const std::vector<std::pair<int, const char*>> cases = {{0, ""}, {2, ""}, {3, "no emitter 3"}};
    for (const auto& [index, error] : cases) {
        // The emitter index is the first int of the record, so patching offset 0 changes only
        // which emitter is asked for.
        const std::string stored = PutInt(bytes, 0, index);
        zkFile_Memory file("save", stored.data(), static_cast<int>(stored.size()));
        zkRestoreGame in(&file);
        refSound_t read;
        // The frequency shift is not in the stream. This value differs from the 9.0 of the saved
        // reference, so the check below can tell "left alone" from "read" and from "cleared".
        read.parms.frequencyShift = 0.25f;
        EXPECT_EQ(GameErrorOf([&] { in.ReadSoundRef(read); }), error) << index;
        if (error[0] != '\0') {
            continue;
        }
        EXPECT_EQ(read.referenceSound, index == 2 ? reinterpret_cast<zkSoundEmitter*>(&world.emitterTwo) : nullptr);
        EXPECT_EQ(read.origin, ref.origin);
        EXPECT_EQ(read.listenerId, 7);
        EXPECT_EQ(read.shader, nullptr);
        EXPECT_EQ(read.diversity, 0.5f);
        EXPECT_TRUE(read.waitfortrigger);
        // Compares the parameters that lie before the frequency shift, which are the stored ones.
        EXPECT_EQ(std::memcmp(&read.parms, &ref.parms, offsetof(soundParms_t, frequencyShift)), 0);
        EXPECT_EQ(read.parms.frequencyShift, 0.25f);
    }
    // Index 0 means no emitter: the world is not asked.
    EXPECT_EQ(savetest::Log(), (std::vector<std::string>{"emitter 2"}));
}

}  // namespace
