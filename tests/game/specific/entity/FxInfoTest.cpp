// The effect spawn description: defaults, what a copy keeps, vectors asked
// for but never set, and its save and snapshot records.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "baselib/message/BitMsg.h"
#include "baselib/message/BitMsgDelta.h"
#include "game/GameCVars.h"
#include "game/specific/entity/FxInfo.h"
#include "tests/game/GameWorldFixture.h"
#include "tests/game/save/SaveTestSupport.h"
#include "tests/game/support/CarrySnapshot.h"
#include "tests/game/support/SnapshotBuffer.h"

namespace {

using FxInfo = GameWorldTest;

TEST_F(FxInfo, ADefaultDescriptionStartsAtOnceAndRemovesItselfWhenDone) {
    const wqFxInfo info;
    EXPECT_TRUE(info.GetStart());
    EXPECT_TRUE(info.GetRemoveWhenDone());
    EXPECT_FALSE(info.GetToggle());
    EXPECT_FALSE(info.GetTriggered());
    EXPECT_FALSE(info.HasBindEntity());
    EXPECT_FALSE(info.HasBindJoint());
}

TEST_F(FxInfo, ACopyDropsABindEntityThatWasRemovedAndKeepsTheTriggeredDefault) {
    StartTinyMap();
    zkEntity* master = SpawnNamed("master");
    wqFxInfo info;
    info.SetBindEntity(master);
    info.SetBindJoint("hand");
    info.SetNormal(zkVec3(0.0f, 0.0f, 1.0f));
    info.SetTriggered(true);
    info.SetStart(false);
    const wqFxInfo alive(&info);
    EXPECT_EQ(alive.GetBindEntity(), master);
    EXPECT_STREQ(alive.GetBindJoint(), "hand");
    EXPECT_FALSE(alive.GetStart());
    EXPECT_FALSE(alive.GetTriggered()) << "triggered is not copied";
    zkVec3 normal;
    EXPECT_TRUE(alive.GetVector(wqFxInfo::VECTOR_NORMAL, normal));
    EXPECT_EQ(normal, zkVec3(0.0f, 0.0f, 1.0f));
    delete master;
    const wqFxInfo orphan(&info);
    EXPECT_FALSE(orphan.HasBindEntity());
    EXPECT_EQ(orphan.GetBindEntity(), nullptr);
    const wqFxInfo none(nullptr);
    EXPECT_TRUE(none.GetStart());
}

TEST_F(FxInfo, AVectorNeverSetIsRefusedWithAWarningOnlyUnderTheDebugCVar) {
    StartGame();
    const wqFxInfo info;
    zkVec3 out(7.0f, 7.0f, 7.0f);
    EXPECT_FALSE(info.GetVector(wqFxInfo::VECTOR_BOUNCE, out));
    EXPECT_EQ(out, zkVec3(7.0f, 7.0f, 7.0f));
    EXPECT_EQ(Output().find("Bounce"), std::string::npos);
    const ScopedCVarValue debug(g_debugFX, 1);
    EXPECT_FALSE(info.GetVector(wqFxInfo::VECTOR_INCOMING, out));
    EXPECT_FALSE(info.GetVector(wqFxInfo::VECTOR_CUSTOMLOCAL, out));
    EXPECT_FALSE(info.GetVector(9, out));
    EXPECT_NE(Output().find("Tried to get fxInfo Incoming Vector when it isn't set"), std::string::npos);
    EXPECT_NE(Output().find("Using customlocal without axis"), std::string::npos);
}

wqFxInfo Restored(const std::string& bytes) {
    wqFxInfo info;
    zkFile_Memory file("save", bytes.data(), static_cast<int>(bytes.size()));
    zkRestoreGame restoring(&file);
    info.Restore(&restoring);
    return info;
}

TEST_F(FxInfo, ASavedDescriptionComesBackAndNamesItsBindEntityOnlyWhileThatLives) {
    StartTinyMap();
    zkEntity* master = SpawnNamed("master");
    wqFxInfo info;
    info.SetNormal(zkVec3(0.0f, 0.0f, 1.0f));
    info.SetBounceVector(zkVec3(1.0f, 2.0f, 3.0f));
    info.SetStart(false);
    info.SetUseWeaponDepthHack(true);
    info.SetBindFlag(true);
    info.SetTriggered(true);
    info.SetBindJoint("hand");
    info.SetBindEntity(master);
    const std::string bytes = savetest::Written([&](zkSaveGame& savefile) { info.Save(&savefile); });
    ASSERT_EQ(bytes.size(), 11u + 3 * 12 + 4 + 4 + 4);
    EXPECT_EQ(savetest::Hex(bytes.substr(0, 11)), "01 00 01 00 01 00 00 00 01 01 01")
        << "the eleven flags as one block, normalSet first and triggered last";
    EXPECT_EQ(bytes.substr(11 + 36, 8), std::string("\x04\0\0\0hand", 8));
    int handle = 0;
    std::memcpy(&handle, bytes.data() + bytes.size() - 4, sizeof(handle));
    EXPECT_EQ(handle, gameLocal.HandleOf(master));

    const wqFxInfo back = Restored(bytes);
    zkVec3 vec;
    EXPECT_TRUE(back.GetVector(wqFxInfo::VECTOR_NORMAL, vec));
    EXPECT_EQ(vec, zkVec3(0.0f, 0.0f, 1.0f));
    EXPECT_TRUE(back.GetVector(wqFxInfo::VECTOR_BOUNCE, vec));
    EXPECT_EQ(vec, zkVec3(1.0f, 2.0f, 3.0f));
    EXPECT_FALSE(back.GetVector(wqFxInfo::VECTOR_INCOMING, vec));
    EXPECT_FALSE(back.GetStart());
    EXPECT_TRUE(back.GetRemoveWhenDone());
    EXPECT_TRUE(back.GetUseWeaponDepthHack());
    EXPECT_TRUE(back.GetBindFlag());
    EXPECT_TRUE(back.GetTriggered()) << "a restore keeps what a copy would drop";
    EXPECT_STREQ(back.GetBindJoint(), "hand");
    EXPECT_EQ(back.GetBindEntity(), master);

    delete master;
    EXPECT_EQ(Restored(bytes).GetBindEntity(), nullptr) << "the saved handle names no other entity";
}

TEST_F(FxInfo, ASnapshotCarriesTheNormalAndTheRemoveFlagOnly) {
    wqFxInfo sent;
    sent.SetNormal(zkVec3(0.25f, -1.5f, 3.0f));
    sent.SetRemoveWhenDone(false);
    sent.SetStart(false);
    uint8_t buffer[64];
    zkBitMsg delta;
    delta.Init(buffer, sizeof(buffer));
    zkBitMsgDelta writer;
    writer.InitWriting(nullptr, nullptr, &delta);
    sent.WriteToSnapshot(writer);
    EXPECT_EQ(delta.GetNumBitsWritten(), 2 + 3 * 32);
    delta.RestartReading();
    zkBitMsgDelta reader;
    reader.InitReading(nullptr, nullptr, &delta);
    wqFxInfo got;
    got.ReadFromSnapshot(reader);
    zkVec3 normal;
    EXPECT_TRUE(got.GetVector(wqFxInfo::VECTOR_NORMAL, normal));
    EXPECT_EQ(normal, zkVec3(0.25f, -1.5f, 3.0f));
    EXPECT_FALSE(got.GetRemoveWhenDone());
    EXPECT_TRUE(got.GetStart());
}

// A normal part that is no number, infinite or absurd fails the read with the game error of a bad snapshot.
TEST_F(FxInfo, ASnapshotNormalThatIsNoUsableNumberFailsTheRead) {
    const struct {
        zkVec3 normal;
        bool refused;
    } cases[] = {
        {zkVec3(0.25f, -1.5f, 3.0f), false},
        {zkVec3(std::nanf(""), 0, 1), true},
        {zkVec3(0, -INFINITY, 1), true},
        {zkVec3(0, 0, 1e30f), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.normal.ToString());
        wqFxInfo sent;
        sent.SetNormal(c.normal);
        SnapshotBuffer buffer;
        sent.WriteToSnapshot(buffer.Writing());
        wqFxInfo got;
        const std::string error = SnapshotReadError([&] { got.ReadFromSnapshot(buffer.Reading()); });
        if (c.refused) {
            EXPECT_NE(error.find("is not a number within"), std::string::npos) << error;
            continue;
        }
        EXPECT_EQ(error, "");
        zkVec3 normal;
        EXPECT_TRUE(got.GetVector(wqFxInfo::VECTOR_NORMAL, normal));
        EXPECT_EQ(normal, c.normal);
    }
}

}  // namespace
