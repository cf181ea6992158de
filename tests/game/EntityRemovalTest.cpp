// An entity's removal in the order that scripts and the render world can
// tell: the threads waiting for the removal run while the entity is still
// bound, named and registered, and the entity leaves the entity table only
// after its render model is freed.

#include <gtest/gtest.h>

#include <string>

#include "game/Entity.h"
#include "game/GameLocal.h"
#include "game/gamesys/Event.h"
#include "tests/game/script/InterpreterFixture.h"

namespace {

const zkEventDef EV_NoteRemoval("noteRemoval", "e");

// What the removal waiter saw of the entity being removed.
struct removalSeen_t {
    bool ran = false;
    bool bound = false;
    bool registered = false;
};
removalSeen_t seen;
zkEntity* riderMaster = nullptr;

// The script's waiter reports here, naming the entity being removed.
class RemovalObserver : public zkEntity {
    ZK_CLASS_PROTOTYPE(RemovalObserver)

public:
    void Event_NoteRemoval(zkEntity* removed) {
        seen.ran = true;
        seen.bound = removed->GetBindMaster() == riderMaster && removed->GetTeamMaster() == riderMaster;
        seen.registered = gameLocal.entities[removed->entityNumber] == removed;
    }
};

// Notes whether the entity still held its slot when its render model went.
class RemovalRenderWorld : public FakeRenderWorld {
public:
    void FreeEntityDef(int handle) override {
        if (watched != nullptr && handle == watchedHandle) {
            registeredAtFree = gameLocal.entities[watchedNumber] == watched;
            freed = true;
        }
        FakeRenderWorld::FreeEntityDef(handle);
    }

    const zkEntity* watched = nullptr;
    int watchedNumber = -1;
    int watchedHandle = -1;
    bool freed = false;
    bool registeredAtFree = false;
};

}  // namespace

ZK_CLASS_DECLARATION(zkEntity, RemovalObserver)
    ZK_EVENT(EV_NoteRemoval, RemovalObserver::Event_NoteRemoval)
ZK_END_CLASS

namespace {

class EntityRemoval : public InterpreterTest {
protected:
    void SetUp() override {
        InterpreterTest::SetUp();
        seen = removalSeen_t{};
        gameRenderWorld = &removalWorld;
    }
    void TearDown() override {
        riderMaster = nullptr;
        InterpreterTest::TearDown();
    }

    zkEntity* SpawnNamed(const char* name) {
        zkDict args;
        args.Set("classname", "func_removal_test");
        args.Set("name", name);
        zkEntity* ent = gameLocal.SpawnEntityType(zkEntity::Type, &args);
        spawned.push_back(ent);
        return ent;
    }

    RemovalRenderWorld removalWorld;
};

TEST_F(EntityRemoval, RemovalWaitersRunBeforeTheEntityUnbindsAndItsSlotGoesLast) {
    zkEntity* master = SpawnNamed("master");
    zkEntity* rider = SpawnNamed("rider");
    ASSERT_NE(master, nullptr);
    ASSERT_NE(rider, nullptr);
    auto* observer = new RemovalObserver;
    observer->entityNumber = 40;
    observer->name = "observer";
    gameLocal.entities[40] = observer;
    gameLocal.entitySpawnCounts[40] = 41;
    spawned.push_back(observer);

    rider->Bind(master, true);
    riderMaster = master;
    ASSERT_EQ(rider->GetBindMaster(), master);
    // The rider gets a render model, so its removal frees one.
    rider->GetRenderEntity()->hModel = reinterpret_cast<zkRenderModel*>(rider);
    rider->PresentRenderEntity();
    ASSERT_NE(rider->GetModelDefHandle(), -1);
    removalWorld.watched = rider;
    removalWorld.watchedNumber = rider->entityNumber;
    removalWorld.watchedHandle = rider->GetModelDefHandle();

    Compile("scriptEvent void noteRemoval(entity e);\n"
            "void onRiderRemoved() { $observer.noteRemoval($rider); }\n"
            "void waiter() { sys.onSignal(3, $rider, \"onRiderRemoved\"); while (1) { sys.waitFrame(); } }");
    // The script's entity references take the entities as the map's spawning gives them.
    gameLocal.program.SetEntity("rider", rider);
    gameLocal.program.SetEntity("observer", observer);
    ASSERT_NE(Start("waiter"), nullptr);
    ASSERT_TRUE(rider->HasSignal(zkEntity::SIGNAL_REMOVED));

    const int riderNumber = rider->entityNumber;
    delete rider;

    EXPECT_TRUE(seen.ran) << "the thread waiting for the removal did not run";
    EXPECT_TRUE(seen.bound) << "the entity was unbound before its removal waiters ran";
    EXPECT_TRUE(seen.registered) << "the entity left its slot before its removal waiters ran";
    EXPECT_TRUE(removalWorld.freed) << "the render model was not freed";
    EXPECT_TRUE(removalWorld.registeredAtFree) << "the entity left its slot before its render model was freed";
    EXPECT_EQ(gameLocal.entities[riderNumber], nullptr) << "the slot is freed by the end";
    EXPECT_EQ(master->GetTeamMaster(), nullptr) << "the master's team broke up with the rider gone";
}

}  // namespace
