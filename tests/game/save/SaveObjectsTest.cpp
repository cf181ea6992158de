// The object list and the two passes: listing, references by index, the
// closing pass's order and its save chains, the restoring pass rebuilding
// cross references, and the failures that abandon a save.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "baselib/file/File_Memory.h"
#include "game/gamesys/Class.h"
#include "game/GameLocal.h"
#include "game/entity/Entity.h"
#include "tests/game/save/SaveTestSupport.h"

using savetest::GameErrorOf;
using savetest::Hex;
using savetest::Log;

namespace {

// Saves a number and a reference; logs each run of its own Save and Restore.
class SaveNode : public zkClass {
    ZK_CLASS_PROTOTYPE(SaveNode)
public:
    int value = 0;
    zkClass* peer = nullptr;
    // Listed by this object's Save, as objects made while saving are.
    zkClass* addWhileSaving = nullptr;

    void Save(zkSaveGame* savefile) const {
        Log().push_back("node save " + std::to_string(value));
        if (addWhileSaving != nullptr) {
            savefile->AddObject(addWhileSaving);
        }
        savefile->WriteInt(value);
        savefile->WriteObject(peer);
    }
    void Restore(zkRestoreGame* savefile) {
        savefile->ReadInt(value);
        savefile->ReadObject(peer);
        Log().push_back("node restore " + std::to_string(value));
    }
};

// Inherits SaveNode's Save and Restore: they must run once, not twice.
class SaveLeaf : public SaveNode {
    ZK_CLASS_PROTOTYPE(SaveLeaf)
};

// Adds its own Save and Restore below the inherited ones.
class SaveTwig : public SaveLeaf {
    ZK_CLASS_PROTOTYPE(SaveTwig)
public:
    zkStr label;

    void Save(zkSaveGame* savefile) const {
        Log().push_back("twig save " + std::to_string(value));
        savefile->WriteString(label.c_str());
    }
    void Restore(zkRestoreGame* savefile) {
        savefile->ReadString(label);
        Log().push_back("twig restore " + std::to_string(value));
    }
};

class SaveActor : public zkEntity {
    ZK_CLASS_PROTOTYPE(SaveActor)
};

// Logs its deletion.
class SaveOwned : public zkClass {
    ZK_CLASS_PROTOTYPE(SaveOwned)
public:
    ~SaveOwned() override { Log().push_back("owned deleted"); }
};

// Deletes the object it refers to with itself, as a vehicle does its gun.
class SaveOwner : public zkClass {
    ZK_CLASS_PROTOTYPE(SaveOwner)
public:
    zkClass* owned = nullptr;

    ~SaveOwner() override { delete owned; }
    void Save(zkSaveGame* savefile) const { savefile->WriteObject(owned); }
    void Restore(zkRestoreGame* savefile) { savefile->ReadObject(owned); }
};

// An entity that deletes the object it refers to with itself, as a weapon does its fire controllers.
class SaveOwnerActor : public zkEntity {
    ZK_CLASS_PROTOTYPE(SaveOwnerActor)
public:
    zkClass* owned = nullptr;

    ~SaveOwnerActor() override { delete owned; }
    void Save(zkSaveGame* savefile) const { savefile->WriteObject(owned); }
    void Restore(zkRestoreGame* savefile) { savefile->ReadObject(owned); }
};

// Deletes what a test made, whatever happens to it.
template <class T>
struct Owned {
    T* object = new T;
    ~Owned() { delete object; }
    T* operator->() const { return object; }
    T* get() const { return object; }
};

class SaveObjectsTest : public savetest::SaveTest {
protected:
    savetest::RecordingSoundWorld soundWorld;

    void HookUpWorld() {
        saveGameWorld.soundWorld = &soundWorld;
        saveGameWorld.saveTraceModels = [](zkSaveGame* f) {
            Log().push_back("trace models save");
            f->WriteInt(0);
        };
        saveGameWorld.restoreTraceModels = [](zkRestoreGame* f) {
            int none = -1;
            f->ReadInt(none);
            Log().push_back("trace models restore " + std::to_string(none));
        };
        saveGameWorld.presentEntity = [](zkEntity* ent) { Log().push_back("present " + std::string(ent->GetClassname())); };
    }
};

TEST_F(SaveObjectsTest, AnObjectAddedTwiceIsListedOnceAndItsReferencesShareOneIndex) {
    Owned<SaveNode> a;
    Owned<SaveLeaf> b;
    zkFile_Memory file("save");
    zkSaveGame savefile(&file);
    savefile.AddObject(a.get());
    savefile.AddObject(b.get());
    savefile.AddObject(a.get());
    savefile.WriteObjectList();
    savefile.WriteObject(a.get());
    savefile.WriteObject(b.get());
    savefile.WriteObject(a.get());
    EXPECT_EQ(Hex(savetest::Contents(file)),
              "02 00 00 00 08 00 00 00 53 61 76 65 4e 6f 64 65 08 00 00 00 53 61 76 65 4c 65 61 66 "
              "01 00 00 00 02 00 00 00 01 00 00 00");
    EXPECT_EQ(savefile.NumObjects(), 3);
}

TEST_F(SaveObjectsTest, TheClosingPassWritesTheWorldThenRunsEachDistinctSaveOnceBaseFirst) {
    HookUpWorld();
    Owned<SaveNode> node;
    Owned<SaveLeaf> leaf;
    Owned<SaveTwig> twig;
    Owned<SaveNode> late;
    node->value = 1;
    leaf->value = 2;
    twig->value = 3;
    late->value = 4;
    node->addWhileSaving = late.get();
    zkFile_Memory file("save");
    zkSaveGame savefile(&file);
    for (zkClass* obj : {static_cast<zkClass*>(node.get()), static_cast<zkClass*>(leaf.get()),
                         static_cast<zkClass*>(twig.get())}) {
        savefile.AddObject(obj);
    }
    savefile.Close();
    EXPECT_EQ(Log(), (std::vector<std::string>{"sound write", "trace models save", "node save 1", "node save 2",
                                               "node save 3", "twig save 3", "node save 4"}));
    EXPECT_EQ(savefile.NumObjects(), 0);
}

TEST_F(SaveObjectsTest, TheClosingPassRunsOnceWhetherClosedOnceTwiceOrNotAtAll) {
    HookUpWorld();
    Owned<SaveLeaf> leaf;
    zkFile_Memory file("save");
    {
        zkSaveGame savefile(&file);
        savefile.AddObject(leaf.get());
    }
    EXPECT_EQ(Log(), (std::vector<std::string>{"sound write", "trace models save", "node save 0"}));
    Log().clear();
    {
        zkSaveGame savefile(&file);
        savefile.AddObject(leaf.get());
        savefile.Close();
        savefile.Close();
    }
    EXPECT_EQ(Log().size(), 3u);
}

TEST_F(SaveObjectsTest, AWriterLeftByAnErrorWritesNothingMore) {
    HookUpWorld();
    Owned<SaveLeaf> leaf;
    zkFile_Memory file("save");
    const std::string error = GameErrorOf([&] {
        zkSaveGame savefile(&file);
        savefile.AddObject(leaf.get());
        gameLocal.Error("a save error");
    });
    EXPECT_EQ(error, "a save error");
    EXPECT_TRUE(Log().empty());
}

// An object the save leaves out is written as entry 0, the one null reads
// back as, and the save goes on; only a developer hears of it.
TEST_F(SaveObjectsTest, AnUnlistedObjectIsWrittenAsNone) {
    Owned<SaveLeaf> leaf;
    Owned<SaveLeaf> unlisted;
    zkFile_Memory file("save");
    zkSaveGame savefile(&file);
    savefile.AddObject(leaf.get());
    EXPECT_TRUE(savefile.IsListed(leaf.get()));
    EXPECT_TRUE(savefile.IsListed(nullptr));
    EXPECT_FALSE(savefile.IsListed(unlisted.get()));
    const int start = file.Length();
    savefile.WriteObject(unlisted.get());
    savefile.WriteObject(leaf.get());
    ASSERT_EQ(file.Length(), start + 8);
    int written[2];
    std::memcpy(written, file.GetDataPtr() + start, sizeof(written));
    EXPECT_EQ(written[0], 0);
    EXPECT_EQ(written[1], 1);
}

// A file that takes only its first `room` bytes.
class FullFile : public zkFile_Memory {
public:
    explicit FullFile(int room) : zkFile_Memory("full"), room(room) {}
    int Write(const void* buffer, int length) override {
        const int taken = length < room ? length : room;
        room -= taken;
        return taken > 0 ? zkFile_Memory::Write(buffer, taken) : 0;
    }

private:
    int room;
};

TEST_F(SaveObjectsTest, AShortWriteIsAGameError) {
    const std::vector<std::pair<int, const char*>> cases = {
        {0, "zkSaveGame: write failed (0 of 4 bytes written)"},
        {2, "zkSaveGame: write failed (2 of 4 bytes written)"},
        {5, "zkSaveGame: write failed (1 of 2 bytes written)"},
    };
    for (const auto& [room, message] : cases) {
        FullFile file(room);
        EXPECT_EQ(GameErrorOf([&] {
                      zkSaveGame savefile(&file);
                      savefile.WriteString("ab");
                      savefile.Close();
                  }),
                  message)
            << room;
    }
}

TEST_F(SaveObjectsTest, RestoringRebuildsCrossReferencesAndPresentsTheEntities) {
    HookUpWorld();
    Owned<SaveNode> first;
    Owned<SaveTwig> second;
    Owned<SaveActor> actor;
    first->value = 10;
    first->peer = second.get();
    second->value = 20;
    second->peer = first.get();
    second->label = "twig";
    zkFile_Memory file("save");
    {
        zkSaveGame savefile(&file);
        savefile.AddObject(first.get());
        savefile.AddObject(actor.get());
        savefile.AddObject(second.get());
        savefile.WriteBuildNumber(BUILD_NUMBER);
        savefile.WriteObjectList();
        savefile.WriteObject(second.get());
        savefile.Close();
    }
    file.MakeReadOnly();
    Log().clear();

    zkRestoreGame in(&file);
    in.ReadBuildNumber();
    in.CreateObjects();
    zkClass* named = nullptr;
    in.ReadObject(named);
    in.RestoreObjects();
    ASSERT_EQ(in.NumObjects(), 4);
    EXPECT_EQ(in.GetBuildNumber(), BUILD_NUMBER);
    auto* restoredTwig = static_cast<SaveTwig*>(named);
    ASSERT_TRUE(restoredTwig->IsType(SaveTwig::Type));
    auto* restoredFirst = static_cast<SaveNode*>(restoredTwig->peer);
    ASSERT_NE(restoredFirst, nullptr);
    EXPECT_EQ(restoredFirst->value, 10);
    EXPECT_EQ(restoredFirst->peer, named);
    EXPECT_EQ(restoredTwig->value, 20);
    EXPECT_STREQ(restoredTwig->label.c_str(), "twig");
    EXPECT_EQ(Log(), (std::vector<std::string>{"sound stop", "sound read", "trace models restore 0",
                                               "node restore 10", "node restore 20", "twig restore 20",
                                               "present SaveActor"}));
    EXPECT_EQ(in.BytesLeft(), 0);
    in.DeleteObjects();
    EXPECT_EQ(in.NumObjects(), 0);
}

// The owner saved with the object it owns, listed in the order given, then
// loaded and the load's objects deleted as after a failure: what was deleted.
template <class OwnerType>
std::vector<std::string> DeletedAfterAFailedLoad(bool ownedListedFirst) {
    Owned<OwnerType> owner;
    owner->owned = new SaveOwned;
    zkFile_Memory file("save");
    {
        zkSaveGame savefile(&file);
        savefile.AddObject(ownedListedFirst ? owner->owned : owner.get());
        savefile.AddObject(ownedListedFirst ? static_cast<zkClass*>(owner.get()) : owner->owned);
        savefile.WriteBuildNumber(BUILD_NUMBER);
        savefile.WriteObjectList();
        savefile.Close();
    }
    file.MakeReadOnly();

    zkRestoreGame in(&file);
    in.ReadBuildNumber();
    in.CreateObjects();
    in.RestoreObjects();
    EXPECT_EQ(in.NumObjects(), 3);
    const int ownerIndex = ownedListedFirst ? 2 : 1;
    EXPECT_EQ(static_cast<OwnerType*>(in.GetObject(ownerIndex))->owned, in.GetObject(3 - ownerIndex));
    Log().clear();
    in.DeleteObjects();
    EXPECT_EQ(in.NumObjects(), 0);
    return Log();
}

TEST_F(SaveObjectsTest, AFailedLoadLeavesAnObjectItsOwnerDeletedToTheOwner) {
    HookUpWorld();
    EXPECT_EQ(DeletedAfterAFailedLoad<SaveOwner>(false), std::vector<std::string>{"owned deleted"});
}

// A hostile or reordered save may list the owned object first: deleting it
// in its turn would leave its owner to delete it again.
TEST_F(SaveObjectsTest, AFailedLoadDeletesAnObjectListedBeforeItsOwningEntityOnce) {
    HookUpWorld();
    EXPECT_EQ(DeletedAfterAFailedLoad<SaveOwnerActor>(true), std::vector<std::string>{"owned deleted"});
}

// A failed load may have read an entity's bind master but not the team that
// would undo the bind: the master, listed first, goes first, and the bound
// entity deleted after it must not reach it.
TEST_F(SaveObjectsTest, AFailedLoadDeletesABoundEntityAfterItsMasterWithoutReachingIt) {
    HookUpWorld();
    zkFile_Memory file("save");
    {
        zkSaveGame savefile(&file);
        savefile.WriteInt(2);
        savefile.WriteString("zkEntity");
        savefile.WriteString("zkEntity");
        savefile.Close();
    }
    file.MakeReadOnly();
    zkRestoreGame in(&file);
    const int liveBefore = zkClass::GetLiveObjects();
    in.CreateObjects();
    ASSERT_EQ(in.NumObjects(), 3);
    auto* master = static_cast<zkEntity*>(in.GetObject(1));
    auto* bound = static_cast<zkEntity*>(in.GetObject(2));
    bound->bindMaster = master;
    bound->teamMaster = master;
    in.DeleteObjects();
    EXPECT_EQ(in.NumObjects(), 0);
    EXPECT_EQ(zkClass::GetLiveObjects(), liveBefore);
}

}  // namespace

ZK_CLASS_DECLARATION(zkClass, SaveNode)
ZK_END_CLASS
ZK_CLASS_DECLARATION(SaveNode, SaveLeaf)
ZK_END_CLASS
ZK_CLASS_DECLARATION(SaveLeaf, SaveTwig)
ZK_END_CLASS
ZK_CLASS_DECLARATION(zkEntity, SaveActor)
ZK_END_CLASS
ZK_CLASS_DECLARATION(zkClass, SaveOwned)
ZK_END_CLASS
ZK_CLASS_DECLARATION(zkClass, SaveOwner)
ZK_END_CLASS
ZK_CLASS_DECLARATION(zkEntity, SaveOwnerActor)
ZK_END_CLASS
