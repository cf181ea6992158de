// Render entities and clip models through save streams: the stored fields
// and their order, the flags written out of place order, the run-time
// pointers cleared on reading, the beam nodes' own array, a stored GUI that
// cannot be found, and clip models with their presence byte.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "baselib/file/File_Memory.h"
#include "game/gamesys/SaveGame.h"
#include "game/standins/Clip.h"
#include "renderer/RenderWorldRecords.h"
#include "tests/game/save/SaveTestSupport.h"

using savetest::GameErrorOf;
using savetest::Hex;
using savetest::Written;

namespace {

using SaveRenderTest = savetest::SaveTest;

// Model, two ints, bounds, four ints, origin, axis, three names, emitter,
// 13 parameters, three GUIs, a float, five flags, two presence flags, three flags, a float.
constexpr size_t EMPTY_RECORD_BYTES = 4 + 8 + 24 + 16 + 12 + 36 + 12 + 4 + 52 + 12 + 4 + 5 + 2 + 3 + 4;
constexpr size_t FIRST_GUI_AT = 4 + 8 + 24 + 16 + 12 + 36 + 12 + 4 + 52;
constexpr size_t FLAGS_AT = FIRST_GUI_AT + 12 + 4;

renderEntity_t PlainRecord() {
    renderEntity_t record{};
    record.axis = mat3Identity;
    return record;
}

void ReadRecord(const std::string& bytes, renderEntity_t& record) {
    zkFile_Memory file("save", bytes.data(), static_cast<int>(bytes.size()));
    zkRestoreGame in(&file);
    in.ReadRenderEntity(record);
    EXPECT_EQ(in.BytesLeft(), 0);
}

TEST_F(SaveRenderTest, ARecordWithoutReferencesStoresEmptyNamesAndReadsBackNulls) {
    renderEntity_t record = PlainRecord();
    record.gameEntityNumber = 77;
    record.origin = zkVec3(1, 2, 3);
    record.materialParms[12] = 0.5f;
    record.depthPullIn = 2.5f;
    record.gameFloat = 4.0f;
    const std::string bytes = Written([&](zkSaveGame& f) { f.WriteRenderEntity(record); });
    ASSERT_EQ(bytes.size(), EMPTY_RECORD_BYTES);
    EXPECT_EQ(Hex(bytes.substr(0, 8)), "00 00 00 00 4d 00 00 00") << "no model, then the entity number";
    EXPECT_EQ(Hex(bytes.substr(FIRST_GUI_AT, 12)), "00 00 00 00 00 00 00 00 00 00 00 00");

    int joint = 0;
    renderEntity_t read = PlainRecord();
    read.modelCallbackData = &joint;
    read.joints = reinterpret_cast<zkJointMat*>(&joint);
    read.numJoints = 3;
    read.spareFlag = true;
    read.weaponDepthInViewID = 9;
    ReadRecord(bytes, read);
    EXPECT_EQ(read.hModel, nullptr);
    EXPECT_EQ(read.replacementMaterial, nullptr);
    EXPECT_EQ(read.skinOverride, nullptr);
    EXPECT_EQ(read.soundEmitter, nullptr);
    EXPECT_EQ(read.gui[2], nullptr);
    EXPECT_EQ(read.modelCallbackData, nullptr);
    EXPECT_EQ(read.joints, nullptr);
    EXPECT_EQ(read.numJoints, 0);
    EXPECT_FALSE(read.spareFlag);
    EXPECT_EQ(read.weaponDepthInViewID, 9) << "not stored, left as it was";
    EXPECT_EQ(read.gameEntityNumber, 77);
    EXPECT_EQ(read.origin, zkVec3(1, 2, 3));
    EXPECT_EQ(read.materialParms[12], 0.5f);
    EXPECT_EQ(read.depthPullIn, 2.5f);
    EXPECT_EQ(read.gameFloat, 4.0f);
}

TEST_F(SaveRenderTest, FlagsAreWrittenOutOfOrderAndComeBackToTheirPlaces) {
    renderEntity_t record = PlainRecord();
    record.noSelfShadow = true;
    record.noDynamicInteractions = true;
    record.weaponDepthRange = true;
    record.onlyInvisibleInSpirit = true;
    const std::string bytes = Written([&](zkSaveGame& f) { f.WriteRenderEntity(record); });
    // Places 0, 1, 3, 5, 4, then the two presence flags, then places 6, 7, 8.
    EXPECT_EQ(Hex(bytes.substr(FLAGS_AT, 10)), "01 00 01 01 00 00 00 00 01 00");
    renderEntity_t read = PlainRecord();
    read.castsNoShadow = true;
    read.alwaysUpdate = true;
    ReadRecord(bytes, read);
    EXPECT_TRUE(read.noSelfShadow);
    EXPECT_FALSE(read.castsNoShadow);
    EXPECT_TRUE(read.noDynamicInteractions);
    EXPECT_TRUE(read.weaponDepthRange);
    EXPECT_FALSE(read.alwaysUpdate);
    EXPECT_FALSE(read.onlyVisibleInSpirit);
    EXPECT_TRUE(read.onlyInvisibleInSpirit);
}

TEST_F(SaveRenderTest, BeamNodesComeBackInAnArrayOfTheirOwn) {
    zkVec3 nodes[32];
    for (int i = 0; i < 32; i++) {
        nodes[i] = zkVec3(static_cast<float>(i), 0, 1);
    }
    renderEntity_t record = PlainRecord();
    record.beamNodes = nodes;
    const std::string bytes = Written([&](zkSaveGame& f) { f.WriteRenderEntity(record); });
    EXPECT_EQ(bytes.size(), EMPTY_RECORD_BYTES + 32 * 12);
    renderEntity_t read = PlainRecord();
    ReadRecord(bytes, read);
    ASSERT_NE(read.beamNodes, nullptr);
    EXPECT_NE(read.beamNodes, nodes);
    EXPECT_EQ(read.beamDecl, nullptr);
    for (int i = 0; i < 32; i++) {
        ASSERT_EQ(read.beamNodes[i], nodes[i]) << i;
    }
    delete[] read.beamNodes;
}

TEST_F(SaveRenderTest, AStoredGuiThatCannotBeFoundIsAReadError) {
    const std::string empty = Written([&](zkSaveGame& f) { f.WriteRenderEntity(PlainRecord()); });
    // The first GUI named "x", unique, with its state following.
    const std::string named = empty.substr(0, FIRST_GUI_AT) + std::string("\x01\x00\x00\x00x\x01", 6) +
                              empty.substr(FIRST_GUI_AT + 4);
    renderEntity_t read = PlainRecord();
    const std::string error = GameErrorOf([&] { ReadRecord(named, read); });
    EXPECT_EQ(error, "zkSaveGame::ReadUserInterface: ui failed to read properly\n");
}

TEST_F(SaveRenderTest, ClipModelsKeepTheirStateAndLinkAgain) {
    EXPECT_EQ(Hex(Written([](zkSaveGame& f) { f.WriteClipModel(nullptr); })), "00");
    zkClipModel model("models/crate_clip");
    model.SetContents(5);
    model.SetPosition(zkVec3(1, 2, 3), mat3Identity);
    model.Link(gameLocal.clip);
    const int linked = gameLocal.clip.NumLinked();
    // An empty object list first: the owner is stored as an object reference.
    const std::string bytes = Written([&](zkSaveGame& f) {
        f.WriteObjectList();
        f.WriteClipModel(&model);
    });
    EXPECT_EQ(Hex(bytes.substr(4, 5)), "01 11 00 00 00");

    zkFile_Memory file("save", bytes.data(), static_cast<int>(bytes.size()));
    zkRestoreGame in(&file);
    in.CreateObjects();
    zkClipModel* read = nullptr;
    in.ReadClipModel(read);
    ASSERT_NE(read, nullptr);
    EXPECT_STREQ(read->GetName(), "models/crate_clip");
    EXPECT_EQ(read->GetContents(), 5);
    EXPECT_EQ(read->GetOrigin(), zkVec3(1, 2, 3));
    EXPECT_EQ(read->GetOwner(), nullptr);
    EXPECT_TRUE(read->IsLinked());
    EXPECT_EQ(gameLocal.clip.NumLinked(), linked + 1);
    delete read;
    EXPECT_EQ(gameLocal.clip.NumLinked(), linked);
}

}  // namespace
