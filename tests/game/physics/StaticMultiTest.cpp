// The several-piece static physics in the room map: growing and cutting the
// piece lists, the bounds of all pieces, turning all pieces together,
// following a master, the unsupported sweeps, the snapshot's piece count
// and the save stream with its count checks.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "baselib/core/Exception.h"
#include "baselib/file/File_Memory.h"
#include "baselib/math/Angles.h"
#include "baselib/message/BitMsg.h"
#include "baselib/message/BitMsgDelta.h"
#include "game/gamesys/SaveGame.h"
#include "game/physics/Physics_StaticMulti.h"
#include "tests/game/physics/CollisionWorldFixture.h"
#include "tests/game/support/CarrySnapshot.h"
#include "tests/game/support/SnapshotBuffer.h"

namespace {

// Builds static physics objects out of several indexed boxes in a closed room and checks them
// through their getters, the console output and the bytes they write. Pieces gives an object its
// models and origins. Snapshots are written into a bit message, rewound and read by a second
// object, while saves pass as a string of bytes from Saved to Restored. The tests share the global
// clip world and its trace-model cache, which a load replaces, so an object that still holds
// models has to be gone before Restored runs.
struct Message {
    uint8_t storage[4096] = {};
    zkBitMsg msg;
    Message() {
        // msg works on the storage beside it, so a Message has to outlive every writer or reader
        // that was given its msg.
        msg.Init(storage, sizeof(storage));
        msg.RestartWriting();
    }
    // Puts the reading position back to the first bit and keeps what was written, so one written
    // snapshot can be read again by several receivers.
    zkBitMsg* Rewound() {
        msg.RestartReading();
        return &msg;
    }
};

class StaticMulti : public CollisionWorldTest {
protected:
    void SetUp() override {
        CollisionWorldTest::SetUp();
        StartRoom();
    }

    // Returns a new model that nobody owns yet. Each use here hands it straight to SetClipModel,
    // and no test deletes one itself.
    static zkClipModel* BoxModel(float half) { return new zkClipModel(Box(half)); }

    // Pieces with boxes of half-size 2 at the origins, in order.
    static void Pieces(zkPhysics_StaticMulti& physics, std::initializer_list<zkVec3> origins) {
        int index = 0;
        for (const zkVec3& origin : origins) {
            // The model goes first because setting it grows the lists up to this index; the
            // SetOrigin after it then has a piece to place. Index 0 replaces the empty piece the
            // object is constructed with.
            physics.SetClipModel(BoxModel(2.0f), 1.0f, index);
            physics.SetOrigin(origin, index);
            index++;
        }
    }

    static int Count(const std::string& text, const std::string& what) {
        int count = 0;
        // The search resumes one character after the last hit, not after its end, so overlapping
        // hits count too: "aa" in "aaa" is found at 0 and at 1, which gives 2.
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
            count++;
        }
        return count;
    }
};

TEST_F(StaticMulti, ASetModelBeyondTheEndGrowsTheListsAndTrailingEmptyPiecesAreCut) {
    zkPhysics_StaticMulti physics;
    EXPECT_EQ(physics.GetNumClipModels(), 1) << "one empty piece at construction";
    EXPECT_EQ(physics.GetClipModel(0), gameLocal.clip.DefaultClipModel());
    // Index 5 on a list of one piece makes six: pieces 1 to 4 are filled in with the default
    // model, the identity axis and a zero origin.
    physics.SetClipModel(BoxModel(2.0f), 1.0f, 5);
    ASSERT_EQ(physics.GetNumClipModels(), 6);
    for (int i = 1; i < 5; i++) {
        EXPECT_EQ(physics.GetClipModel(i), gameLocal.clip.DefaultClipModel()) << i;
        EXPECT_EQ(physics.GetState(i).axis, mat3Identity);
        EXPECT_EQ(physics.GetState(i).origin, vec3Zero);
    }
    EXPECT_EQ(physics.GetClipModel(5)->GetId(), 5) << "linked with the piece's index";
    // With piece 5 emptied, all six are empty. The cut runs from the end and stops at one piece,
    // so the list never reaches zero.
    physics.SetClipModel(nullptr, 1.0f, 5);
    EXPECT_EQ(physics.GetNumClipModels(), 1);

    // The list is now empty, empty, model. Removing piece 0 leaves two pieces and moves the model
    // from index 2 to index 1.
    physics.SetClipModel(BoxModel(1.0f), 1.0f, 2);
    physics.RemoveIndex(0);
    EXPECT_EQ(physics.GetNumClipModels(), 2);
    EXPECT_NE(physics.GetClipModel(1), gameLocal.clip.DefaultClipModel()) << "later pieces move down";
    // An index past the end removes nothing.
    physics.RemoveIndex(9);
    EXPECT_EQ(physics.GetNumClipModels(), 2);
}

TEST_F(StaticMulti, PiecesBeyondWhatASnapshotCanCountAreRefused) {
    zkPhysics_StaticMulti physics;
    // The highest index allowed fills the list to its limit in a single call.
    physics.SetClipModel(BoxModel(1.0f), 1.0f, zkPhysics_StaticMulti::MAX_PIECES - 1);
    EXPECT_EQ(physics.GetNumClipModels(), zkPhysics_StaticMulti::MAX_PIECES);
    // Output from before this point is dropped, so the count at the end sees just the two refusals
    // below.
    TestHost().common.Clear();
    // One index just past the limit and one negative: both leave the list as it was and print a
    // warning.
    for (int index : {zkPhysics_StaticMulti::MAX_PIECES, -3}) {
        physics.SetClipModel(BoxModel(1.0f), 1.0f, index);
        EXPECT_EQ(physics.GetNumClipModels(), zkPhysics_StaticMulti::MAX_PIECES) << index;
    }
    EXPECT_EQ(Count(Output(), "zkPhysics_StaticMulti::SetClipModel: piece"), 2) << Output();
}

TEST_F(StaticMulti, BoundsOfAllPiecesAreTheirUnionAndOutOfRangeAnswersFallBack) {
    zkPhysics_StaticMulti physics;
    physics.SetSelf(SpawnNamed("glass"));
    EXPECT_TRUE(physics.GetAbsBounds(-1).IsCleared()) << "no model, cleared bounds";
    Pieces(physics, {zkVec3(10, 0, 0), zkVec3(20, 5, 0), zkVec3(-4, 0, 8)});
    // Index -1 writes to all pieces, so it has to come before the two single settings, which
    // overwrite it for pieces 1 and 0. Piece 2 keeps 256, and reading with -1 gives the bits of
    // all three together: 1 | 4 | 256 = 261.
    physics.SetContents(256, -1);
    physics.SetContents(4, 1);
    physics.SetContents(1, 0);
    const zkBounds abs = physics.GetAbsBounds(-1);
    const zkBounds rel = physics.GetBounds(-1);
    EXPECT_EQ(rel.min, abs.min - zkVec3(10, 0, 0)) << "relative to the first model's origin";
    EXPECT_EQ(rel.max, abs.max - zkVec3(10, 0, 0));
    // The box at x 20 reaches 20 + 2 = 22, and the lowest z is 0 - 2 = -2. The tolerance allows
    // absolute bounds that are up to about a unit larger than the boxes.
    EXPECT_NEAR(abs.max.x, 22.0f, 1.01f);
    EXPECT_NEAR(abs.min.z, -2.0f, 1.01f);
    // A single piece answers with its model's own bounds, without its origin. Index 3 is one past
    // the last piece and gives zero bounds.
    EXPECT_EQ(physics.GetBounds(1).max, zkVec3(2, 2, 2));
    EXPECT_EQ(physics.GetBounds(3).max, vec3Zero);
    EXPECT_EQ(physics.GetOrigin(7), zkVec3(10, 0, 0)) << "out of range: piece 0";
    EXPECT_EQ(physics.GetOrigin(2), zkVec3(-4, 0, 8));
    EXPECT_EQ(physics.GetContents(-1), 1 | 4 | 256);
    EXPECT_EQ(physics.GetContents(1), 4);
    EXPECT_EQ(physics.GetContents(5), 0);
}

TEST_F(StaticMulti, TurningAllPiecesTurnsThemAboutTheFirstSoItTakesTheGivenAxis) {
    zkPhysics_StaticMulti physics;
    Pieces(physics, {zkVec3(10, 0, 0), zkVec3(20, 0, 0)});
    const zkMat3 turned = zkAngles(0, 90, 0).ToMat3();
    // The second piece lies at (10, 0, 0) from the first. A yaw of 90 degrees turns that offset
    // into (0, 10, 0), so the piece ends at (10, 10, 0) while the first stays where it is.
    physics.SetAxis(turned, -1);
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 3; j++) {
            EXPECT_NEAR(physics.GetAxis(0)[i][j], turned[i][j], 1e-5f);
            EXPECT_NEAR(physics.GetAxis(1)[i][j], turned[i][j], 1e-5f);
        }
    }
    EXPECT_NEAR(physics.GetOrigin(0).x, 10.0f, 1e-4f);
    EXPECT_NEAR(physics.GetOrigin(1).x, 10.0f, 1e-4f);
    EXPECT_NEAR(physics.GetOrigin(1).y, 10.0f, 1e-4f);

    // With -1 the origin given is the first piece's. It moves by (-10, 0, 0), and the same step
    // takes the second from (10, 10, 0) to (0, 10, 0).
    physics.SetOrigin(zkVec3(0, 0, 0), -1);
    EXPECT_NEAR(physics.GetOrigin(0).x, 0.0f, 1e-4f);
    EXPECT_NEAR(physics.GetOrigin(1).y, 10.0f, 1e-4f) << "every piece moves by the same step";
    // Without a master the local placement has to follow the world placement.
    EXPECT_EQ(physics.GetState(1).localOrigin, physics.GetOrigin(1));
}

TEST_F(StaticMulti, BoundPiecesFollowTheMasterAndAnUnboundObjectLeavesTheThinkFlags) {
    zkEntity* master = SpawnNamed("master");
    zkEntity* owner = SpawnNamed("owner");
    zkPhysics_StaticMulti physics;
    physics.SetSelf(owner);
    Pieces(physics, {zkVec3(10, 0, 0), zkVec3(0, 10, 0)});
    // The flag is set by hand so the test can tell that an Evaluate without a master, which
    // returns false, does not clear it.
    owner->thinkFlags |= THINK_PHYSICS;
    EXPECT_FALSE(physics.Evaluate(16, 16));
    EXPECT_NE(owner->thinkFlags & THINK_PHYSICS, 0);

    owner->Bind(master, true);
    // This physics object lives on the stack and is not the owner's own, so it is told of the
    // master separately from Bind. The master moves only afterwards, since the pieces' offsets are
    // those held at binding.
    physics.SetMaster(master, true);
    master->GetPhysics()->SetOrigin(zkVec3(0, 0, 50));
    master->GetPhysics()->SetAxis(zkAngles(0, 90, 0).ToMat3());
    // The master's quarter turn takes offset (10, 0, 0) to (0, 10, 0) and (0, 10, 0) to (-10, 0,
    // 0); its new origin then adds 50 to z.
    EXPECT_TRUE(physics.Evaluate(16, 32));
    EXPECT_NEAR(physics.GetOrigin(0).y, 10.0f, 1e-4f);
    EXPECT_NEAR(physics.GetOrigin(0).z, 50.0f, 1e-4f);
    EXPECT_NEAR(physics.GetOrigin(1).x, -10.0f, 1e-4f);
    EXPECT_EQ(physics.GetClipModel(1)->GetOrigin(), physics.GetOrigin(1)) << "relinked where the piece went";
}

TEST_F(StaticMulti, SweepsAreNotSupportedAndSayWhyEveryTime) {
    zkPhysics_StaticMulti physics;
    Pieces(physics, {zkVec3(0, 0, 0)});
    TestHost().common.Clear();
    traceResult_t trace;
    // Values other than zero go in, so the zeros checked below prove that the sweeps wrote the
    // trace.
    trace.fraction = 0.5f;
    trace.endpos = zkVec3(1, 2, 3);
    physics.ClipTranslation(trace, zkVec3(10, 0, 0), nullptr);
    // The same call again shows that the warning is not limited to the first time.
    physics.ClipTranslation(trace, zkVec3(10, 0, 0), nullptr);
    physics.ClipRotation(trace, zkRotation(vec3Zero, zkVec3(0, 0, 1), 10.0f), nullptr);
    EXPECT_EQ(trace.fraction, 0.0f);
    EXPECT_EQ(trace.endpos, vec3Zero);
    EXPECT_EQ(Count(Output(), "zkPhysics_StaticMulti::ClipTranslation called"), 2) << Output();
    EXPECT_EQ(Count(Output(), "zkPhysics_StaticMulti::ClipRotation called"), 1) << Output();
}

TEST_F(StaticMulti, SnapshotsSendTheCountAndReadersSkipPiecesTheyLack) {
    zkPhysics_StaticMulti sender;
    Pieces(sender, {zkVec3(1, 0, 0), zkVec3(2, 0, 0), zkVec3(3, 0, 0)});
    Message delta;
    zkBitMsgDelta writer;
    writer.InitWriting(nullptr, nullptr, &delta.msg);
    sender.WriteToSnapshot(writer);
    // A marker behind the snapshot: a receiver that reads too few or too many bits finds something
    // other than 0x5A5 here.
    writer.WriteBits(0x5A5, 12);
    EXPECT_EQ(delta.Rewound()->ReadBits(8), 3) << "the count in 8 bits first";

    const struct {
        // Fewer pieces than the three sent, as many, and more. A receiver with one piece still has
        // to read the other two from the stream.
        int pieces;
    } cases[] = {{1}, {3}, {5}};
    for (const auto& c : cases) {
        zkPhysics_StaticMulti receiver;
        for (int i = 0; i < c.pieces; i++) {
            receiver.SetClipModel(BoxModel(1.0f), 1.0f, i);
            // The receivers' pieces start at z 100, unlike any origin sent, so a piece the
            // snapshot did not touch can be told apart.
            receiver.SetOrigin(zkVec3(0, 0, 100), i);
        }
        zkBitMsgDelta reader;
        reader.InitReading(nullptr, nullptr, delta.Rewound());
        receiver.ReadFromSnapshot(reader);
        EXPECT_EQ(reader.ReadBits(12), 0x5A5) << c.pieces << " pieces: the stream stays aligned";
        EXPECT_EQ(receiver.GetNumClipModels(), c.pieces) << "the count read does not resize";
        EXPECT_EQ(receiver.GetOrigin(0), zkVec3(1, 0, 0));
        if (c.pieces == 5) {
            EXPECT_EQ(receiver.GetOrigin(2), zkVec3(3, 0, 0));
            EXPECT_EQ(receiver.GetOrigin(4), zkVec3(0, 0, 100)) << "a piece not sent keeps its placement";
        }
    }
}

// Each piece's placement is checked as it is read: a far place of the second
// piece is taken and the object plays a frame from it; an axis that is no
// rotation fails the read with the game error of a bad snapshot.
TEST_F(StaticMulti, ASnapshotPieceThatIsNoUsablePlacementFailsTheReadAndASoundOneIsTaken) {
    zkMat3 skewed = mat3Identity;
    // The first row becomes (1, 0, 60), about 60 long, where the rows of a rotation have length 1.
    skewed[0][2] = 60.0f;
    skewed[2][0] = -60.0f;
    const struct {
        const char* name;
        zkVec3 origin;
        zkMat3 axis;
        bool refused;
    } cases[] = {
        {"a place far past the world's bound", zkVec3(-2e5f, 0, 4e5f), zkAngles(0, 30, 0).ToMat3(), false},
        {"an axis that is no rotation", zkVec3(8, 0, 0), skewed, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        zkPhysics_StaticMulti sender;
        Pieces(sender, {zkVec3(1, 0, 0), c.origin});
        // The sender takes and writes the skewed axis without complaint; the refusal comes from
        // the reading side.
        sender.SetAxis(c.axis, 1);
        SnapshotBuffer buffer;
        sender.WriteToSnapshot(buffer.Writing());
        zkPhysics_StaticMulti receiver;
        Pieces(receiver, {vec3Zero, vec3Zero});
        // Gives the text of the game error raised by the read, or an empty string when the read
        // went through.
        const std::string error = SnapshotReadError([&] { receiver.ReadFromSnapshot(buffer.Reading()); });
        if (c.refused) {
            EXPECT_NE(error.find("is not a number within"), std::string::npos) << error;
            continue;
        }
        ASSERT_EQ(error, "");
        EXPECT_EQ(receiver.GetOrigin(1), c.origin);
        receiver.Evaluate(16, 16);
        EXPECT_EQ(receiver.GetOrigin(1), c.origin) << "the object plays on where it was sent";
        EXPECT_LT((receiver.GetAxis(1)[0] - c.axis[0]).Length(), 1e-5f);
    }
}

std::string Saved(const zkPhysics_StaticMulti& physics) {
    zkFile_Memory file("save");
    {
        zkSaveGame savefile(&file);
        // Restored reads in this same order: trace models, object list, then the physics. A change
        // to one function needs the same change in the other.
        zkClipModel::SaveTraceModels(&savefile);
        savefile.WriteObjectList();
        physics.Save(&savefile);
        savefile.Close();
    }
    // The length is passed along because the bytes may contain zeros, which would end a plain C
    // string early.
    return std::string(file.GetDataPtr(), file.Length());
}

void Restored(const std::string& bytes, zkPhysics_StaticMulti& physics) {
    zkFile_Memory file("save", bytes.data(), static_cast<int>(bytes.size()));
    zkRestoreGame savefile(&file);
    zkClipModel::RestoreTraceModels(&savefile);
    savefile.CreateObjects();
    physics.Restore(&savefile);
    // Bytes left over would mean that Restore read less than Save wrote.
    EXPECT_EQ(savefile.BytesLeft(), 0);
}

TEST_F(StaticMulti, TheSaveStreamKeepsEveryPiece) {
    std::string bytes;
    {
        // A load replaces the trace-model cache, so nothing saved outlives it.
        zkPhysics_StaticMulti saved;
        Pieces(saved, {zkVec3(1, 2, 3), zkVec3(4, 5, 6)});
        // Emptying the last piece cuts the list to one. Setting index 2 then grows it to three,
        // with an empty piece in the middle that the cut cannot reach.
        saved.SetClipModel(nullptr, 1.0f, 1);
        saved.SetClipModel(BoxModel(3.0f), 1.0f, 2);
        bytes = Saved(saved);
    }
    zkPhysics_StaticMulti restored;
    Restored(bytes, restored);
    ASSERT_EQ(restored.GetNumClipModels(), 3);
    EXPECT_EQ(restored.GetOrigin(0), zkVec3(1, 2, 3));
    EXPECT_EQ(restored.GetClipModel(1), gameLocal.clip.DefaultClipModel()) << "an empty piece stays empty";
    EXPECT_EQ(restored.GetClipModel(2)->GetBounds().max, zkVec3(3, 3, 3));
    // Saving the restored object again compares the whole stream, including values that no getter
    // above looks at.
    EXPECT_EQ(Saved(restored), bytes);
}

// Every piece is linked for the owner; a save whose piece names another
// entity is refused, as the clip world would hand that entity out after it
// is gone.
TEST_F(StaticMulti, APieceLinkedForAnotherEntityIsRefused) {
    zkEntity* pane = SpawnNamed("pane");
    zkEntity* frame = SpawnNamed("frame");
    std::string bytes;
    {
        zkPhysics_StaticMulti saved;
        saved.SetSelf(frame);
        Pieces(saved, {zkVec3(1, 2, 3)});
        // The piece was linked while frame was the owner, and changing the owner does not relink
        // it. The save therefore names pane as the owner and frame in the piece's model.
        saved.SetSelf(pane);
        zkFile_Memory file("save");
        zkSaveGame savefile(&file);
        zkClipModel::SaveTraceModels(&savefile);
        // Both entities go into the object list, as the saved physics refers to each of them.
        savefile.AddObject(pane);
        savefile.AddObject(frame);
        savefile.WriteObjectList();
        saved.Save(&savefile);
        bytes.assign(file.GetDataPtr(), file.Length());
    }
    zkPhysics_StaticMulti physics;
    try {
        Restored(bytes, physics);
        ADD_FAILURE() << "accepted";
    } catch (const zkException& error) {
        EXPECT_NE(std::string(error.error).find("belongs to another entity"), std::string::npos) << error.error;
    }
    // The refused load deleted the entities it had made; an entity's own physics would go with it.
    physics.SetSelf(nullptr);
    physics.SetClipModel(nullptr, 1.0f, 0);
}

// Restoring clears the trace-model cache, so no model may be alive here.
TEST_F(StaticMulti, DamagedPieceCountsAreRefused) {
    // Writes by hand the stream Restored expects, with no owner and with counts that need not
    // match what follows them.
    const auto damaged = [](int placements, int models) {
        zkFile_Memory file("save");
        {
            zkSaveGame savefile(&file);
            zkClipModel::SaveTraceModels(&savefile);
            savefile.WriteObjectList();
            savefile.WriteObject(nullptr);
            savefile.WriteInt(placements);
            // The cap keeps the file small for a count of 100000, and a negative count writes no
            // placements at all.
            for (int i = 0; i < placements && i < 300; i++) {
                SaveStaticState(&savefile, staticState_t{});
            }
            savefile.WriteInt(models);
            savefile.WriteBool(false);
            savefile.WriteBool(false);
            savefile.Close();
        }
        return std::string(file.GetDataPtr(), file.Length());
    };
    const struct {
        int placements;
        int models;
        const char* message;
    } cases[] = {
        {1, 2, "2 models for 1 pieces"},
        {300, 300, "300 pieces, more than 255"},
        {-2, 0, "bad placement count"},
        {100000, 0, "more than 255"},
    };
    for (const auto& c : cases) {
        // A new object for each case holds just its empty piece, so no model of its own is alive
        // when the cache is cleared.
        zkPhysics_StaticMulti physics;
        try {
            Restored(damaged(c.placements, c.models), physics);
            ADD_FAILURE() << "accepted " << c.placements << " " << c.models;
        } catch (const zkException& error) {
            EXPECT_NE(std::string(error.error).find(c.message), std::string::npos) << error.error;
        }
    }
}

}  // namespace
