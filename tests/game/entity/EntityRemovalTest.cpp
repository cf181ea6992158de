// An entity's removal in the order that scripts and the render world can
// tell: the threads waiting for the removal run while the entity is still
// bound and registered, and the entity leaves the entity table only after
// its render model is freed. The render world notes the entity's state
// whenever the entity's model is freed.

#include <gtest/gtest.h>

#include <string>

#include "game/entity/Entity.h"
#include "game/GameLocal.h"
#include "tests/game/script/InterpreterFixture.h"

namespace {

// What the entity looked like when its render model was freed.
class RemovalRenderWorld : public FakeRenderWorld {
public:
    void FreeEntityDef(int handle) override {
        if (watched != nullptr && handle == watchedHandle) {
            freed++;
            registeredAtFree = gameLocal.entities[watchedNumber] == watched;
            boundAtFree = watched->GetBindMaster() != nullptr;
        }
        FakeRenderWorld::FreeEntityDef(handle);
    }

    const zkEntity* watched = nullptr;
    int watchedNumber = -1;
    int watchedHandle = -1;
    int freed = 0;
    bool registeredAtFree = false;
    bool boundAtFree = false;
};

class EntityRemoval : public InterpreterTest {
protected:
    void SetUp() override {
        InterpreterTest::SetUp();
        gameRenderWorld = &removalWorld;
        master = SpawnNamed("master");
        rider = SpawnNamed("rider");
        rider->Bind(master, true);
        // The rider gets a render model, so that freeing it can be watched.
        rider->GetRenderEntity()->hModel = reinterpret_cast<zkRenderModel*>(rider);
        rider->PresentRenderEntity();
        removalWorld.watched = rider;
        removalWorld.watchedNumber = rider->entityNumber;
        removalWorld.watchedHandle = rider->GetModelDefHandle();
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
    zkEntity* master = nullptr;
    zkEntity* rider = nullptr;
};

TEST_F(EntityRemoval, RemovalWaitersRunWhileTheEntityIsStillBoundAndRegistered) {
    ASSERT_EQ(rider->GetBindMaster(), master);
    ASSERT_NE(removalWorld.watchedHandle, -1);
    // The waiter hides the entity being removed: the render world sees the entity as the waiter does.
    Compile("scriptEvent void hide();\n"
            "void onRiderRemoved() { $rider.hide(); }\n"
            "void waiter() { sys.onSignal(3, $rider, \"onRiderRemoved\"); while (1) { sys.waitFrame(); } }");
    // The script's entity references take the entities as the map's spawning gives them.
    gameLocal.program.SetEntity("rider", rider);
    ASSERT_NE(Start("waiter"), nullptr);
    ASSERT_TRUE(rider->HasSignal(zkEntity::SIGNAL_REMOVED));

    const int riderNumber = rider->entityNumber;
    delete rider;

    ASSERT_EQ(removalWorld.freed, 1) << "the removal waiter did not run (or the model was freed twice)";
    EXPECT_TRUE(removalWorld.boundAtFree) << "the entity was unbound before its removal waiters ran";
    EXPECT_TRUE(removalWorld.registeredAtFree) << "the entity left its slot before its removal waiters ran";
    EXPECT_EQ(gameLocal.entities[riderNumber], nullptr) << "the slot is freed by the end";
    EXPECT_EQ(master->GetTeamMaster(), nullptr) << "the master's team broke up with the rider gone";
}

TEST_F(EntityRemoval, TheEntityLeavesItsSlotAfterItsRenderModelIsFreed) {
    ASSERT_NE(removalWorld.watchedHandle, -1);
    const int riderNumber = rider->entityNumber;
    delete rider;

    ASSERT_EQ(removalWorld.freed, 1) << "the render model was not freed";
    EXPECT_TRUE(removalWorld.registeredAtFree) << "the entity left its slot before its render model was freed";
    EXPECT_FALSE(removalWorld.boundAtFree) << "the model goes after the entity unbound";
    EXPECT_EQ(gameLocal.entities[riderNumber], nullptr);
}

}  // namespace
