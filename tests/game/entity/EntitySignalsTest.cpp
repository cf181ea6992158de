// Signals wake the threads that wait on them, once per raising; targets are
// activated (or deactivated) through their class or their signal waiters;
// trigger touching finds the triggers an entity's bounds overlap.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/entity/Entity.h"
#include "game/entity/EntityEventDefs.h"
#include "game/GameLocal.h"
#include "game/commands/SpawnCommands.h"
#include "game/script/Thread.h"
#include "tests/game/script/InterpreterFixture.h"
#include "tests/support/TestHost.h"

namespace {

// The event handlers below are members of the entities and can't reach the test fixture, so they
// report through this list. SetUp empties it, because the tests compare the whole list and entries
// left by an earlier test would break them.
std::vector<std::string> activations;

// A target that answers "activate" and "deactivate".
class Switchable : public zkEntity {
    ZK_CLASS_PROTOTYPE(Switchable)

public:
    // A null activator is written as "nobody", so the handler can run without one.
    void Event_Activate(zkEntity* activator) {
        activations.push_back(std::string(GetName()) + " activated by " +
                              (activator != nullptr ? activator->GetName() : "nobody"));
    }
    void Event_Deactivate() { activations.push_back(std::string(GetName()) + " deactivated"); }
};

// A kind of switchable, for deactivating by type.
class Lamp : public Switchable {
    // Lamp names no handlers of its own. Its events are answered by those of Switchable, which is
    // why a test can expect "lamp deactivated".
    ZK_CLASS_PROTOTYPE(Lamp)
};

}  // namespace

ZK_CLASS_DECLARATION(zkEntity, Switchable)
    ZK_EVENT(EV_Activate, Switchable::Event_Activate)
    ZK_EVENT(EV_Deactivate, Switchable::Event_Deactivate)
ZK_END_CLASS
ZK_CLASS_DECLARATION(Switchable, Lamp)
ZK_END_CLASS

namespace {

class EntitySignals : public InterpreterTest {
protected:
    void SetUp() override {
        InterpreterTest::SetUp();
        activations.clear();
    }

    // Registers an entity of the class in the slot, as spawning does.
    template <class T>
    T* Place(int number, const char* name) {
        // Entities placed here skip the spawn code, so the number, name and slot are set by hand.
        // The spawn count comes from the running counter, which gives each placed entity a count
        // of its own; a handle goes stale when the slot's count changes.
        T* ent = new T;
        ent->entityNumber = number;
        ent->SetName(name);
        gameLocal.entities[number] = ent;
        gameLocal.entitySpawnCounts[number] = gameLocal.spawnCounter++;
        spawned.push_back(ent);
        return ent;
    }
};

TEST_F(EntitySignals, AThreadWaitsOnceOnASignalAndItsNewerFunctionRuns) {
    // Thread t registers twice for signal 0 and then loops. The loop matters: a thread that ended
    // would not have its function run, as a later test shows.
    Compile("float first; float second;\n"
            "void onFirst() { first++; } void onSecond() { second++; }\n"
            "void t() { sys.onSignal(0, $probe, \"onFirst\"); sys.onSignal(0, $probe, \"onSecond\");\n"
            "  while (1) { sys.waitFrame(); } }");
    ScriptProbe* probe = SpawnProbe(20, "probe");
    ASSERT_NE(Start("t"), nullptr);
    EXPECT_TRUE(probe->HasSignal(0));
    probe->Signal(0);
    // Still 0 because the second registration replaced the first one of the same thread instead of
    // adding to it.
    EXPECT_EQ(GlobalFloat("first"), 0.0f);
    EXPECT_EQ(GlobalFloat("second"), 1.0f) << "the waiting thread runs the function at once";
    EXPECT_FALSE(probe->HasSignal(0));
    probe->Signal(0);
    EXPECT_EQ(GlobalFloat("second"), 1.0f) << "a raising uses the wait up";
}

TEST_F(EntitySignals, AFunctionThatWaitsAgainIsNotRunAgainByTheSameRaising) {
    // The function registers itself again before it loops, so a new waiter appears while the
    // raising is still being handled. If that raising also served the new waiter, calls would go
    // past 1 at the first Signal.
    Compile("float calls;\n"
            "void again() { calls++; sys.onSignal(2, $probe, \"again\"); while (1) { sys.waitFrame(); } }\n"
            "void t() { sys.onSignal(2, $probe, \"again\"); while (1) { sys.waitFrame(); } }");
    ScriptProbe* probe = SpawnProbe(20, "probe");
    ASSERT_NE(Start("t"), nullptr);
    probe->Signal(2);
    EXPECT_EQ(GlobalFloat("calls"), 1.0f);
    EXPECT_TRUE(probe->HasSignal(2)) << "it waits for the next raising";
    probe->Signal(2);
    EXPECT_EQ(GlobalFloat("calls"), 2.0f);
}

TEST_F(EntitySignals, TheSeventeenthWaiterStopsItsThread) {
    Compile("void f() { }\n"
            "void waiter() { sys.onSignal(4, $probe, \"f\"); while (1) { sys.waitFrame(); } }");
    ScriptProbe* probe = SpawnProbe(20, "probe");
    // Each Start makes a thread of its own, so the one-wait-per-thread rule doesn't merge the
    // entries and the signal really holds sixteen.
    for (int i = 0; i < 16; i++) {
        ASSERT_NE(Start("waiter"), nullptr) << i;
    }
    // The seventeenth registration ends in a script error for the thread that asked; the sixteen
    // earlier waits remain.
    EXPECT_NE(RunError("waiter").find("Exceeded maximum number of signals per object"), std::string::npos);
    EXPECT_TRUE(probe->HasSignal(4));
}

TEST_F(EntitySignals, EndedThreadsAreDroppedAndRemovingAWaiterChecksTheNumber) {
    // Two kinds of waiter: ends finishes right after registering, while stays keeps looping and so
    // remains a live thread.
    Compile("float calls; void f() { calls++; }\n"
            "void ends() { sys.onSignal(1, $probe, \"f\"); }\n"
            "void stays() { sys.onSignal(1, $probe, \"f\"); while (1) { sys.waitFrame(); } }");
    ScriptProbe* probe = SpawnProbe(20, "probe");
    Start("ends");
    Frame();  // the ended thread is gone after the event service
    zkThread* stays = Start("stays");
    ASSERT_NE(stays, nullptr);
    // Only the entry of the given thread goes. The entry of the ended thread is still counted by
    // HasSignal, although it has no function left to run.
    probe->RemoveSignalWaiter(1, stays);
    EXPECT_TRUE(probe->HasSignal(1)) << "the ended thread's entry stays until a raising";
    probe->Signal(1);
    EXPECT_FALSE(probe->HasSignal(1));
    EXPECT_EQ(GlobalFloat("calls"), 0.0f) << "one waiter ended, the other left";
    // This thread never registered for anything, so the calls below test the signal number alone:
    // 10 and -1 throw, while 9 is in range and finding no entry there is no error.
    zkThread bystander;
    EXPECT_THROW(probe->RemoveSignalWaiter(10, &bystander), zkException);
    EXPECT_THROW(probe->RemoveSignalWaiter(-1, &bystander), zkException);
    probe->RemoveSignalWaiter(9, &bystander);
}

TEST_F(EntitySignals, TargetsAreActivatedThroughTheirClassOrTheirWaitersAndStaleOnesSkipped) {
    Compile("float woken; void wake() { woken++; }\n"
            "void t() { sys.onSignal(2, $plain, \"wake\"); while (1) { sys.waitFrame(); } }");
    Place<Switchable>(21, "door");
    Place<ScriptProbe>(22, "plain");
    Switchable* gone = Place<Switchable>(23, "gone");
    zkEntity* button = Place<ScriptProbe>(24, "button");
    // The keys count as targets by their prefix, whatever the suffix, and each value names one
    // entity.
    button->spawnArgs.Set("target", "door");
    button->spawnArgs.Set("target2", "plain");
    button->spawnArgs.Set("target3", "gone");
    button->spawnArgs.Set("target4", "nobody");
    // Targets are collected while all three entities are in their slots, so that the one called
    // gone gets a handle that can become stale afterwards.
    button->CollectTargets();
    // Four keys give three targets, because no entity is called "nobody".
    ASSERT_EQ(button->targets.Num(), 3);
    // The thread starts only after the entities are placed, as its $plain has to find one of them.
    ASSERT_NE(Start("t"), nullptr);
    // This imitates removal: the slot is emptied and its count changed, so the collected handle no
    // longer matches. The object itself still exists.
    gameLocal.entities[23] = nullptr;
    gameLocal.entitySpawnCounts[23] = -1;
    button->ActivateTargets(button);
    EXPECT_EQ(activations, (std::vector<std::string>{"door activated by button"}));
    EXPECT_EQ(GlobalFloat("woken"), 1.0f) << "no activate handler, but a signal-2 waiter";
    EXPECT_EQ(button->targets.Num(), 3) << "a stale handle stays in the list";
    // The entity was never deleted, so it goes back into its slot before the fixture tears the
    // game down.
    gameLocal.entities[23] = gone;
}

TEST_F(EntitySignals, DeactivationReachesOnlyTargetsOfTheType) {
    Switchable* door = Place<Switchable>(21, "door");
    Lamp* lamp = Place<Lamp>(22, "lamp");
    zkEntity* button = Place<ScriptProbe>(24, "button");
    button->spawnArgs.Set("target", "door");
    button->spawnArgs.Set("target1", "lamp");
    button->CollectTargets();
    // The door is a Switchable but not a Lamp, so the type check passes it over, even though it
    // has a handler for the event.
    button->DeactivateTargetsOfType(&Lamp::Type);
    EXPECT_EQ(activations, (std::vector<std::string>{"lamp deactivated"}));
    (void)door;
    (void)lamp;
}

TEST_F(EntitySignals, KeyPrefixesActivateTheNamedEntities) {
    Place<Switchable>(21, "door");
    Place<Switchable>(22, "gate");
    zkEntity* button = Place<ScriptProbe>(24, "button");
    // The capital letter shows that the prefix is matched without regard to case. "close" does not
    // match it, and "open_2" matches but names no entity, so one activation is left.
    button->spawnArgs.Set("Open_1", "door");
    button->spawnArgs.Set("close", "gate");
    button->spawnArgs.Set("open_2", "missing");
    // No CollectTargets call comes first: the names are looked up from the keys at the time of the
    // call.
    button->ForEachTargetKey("open", button);
    EXPECT_EQ(activations, (std::vector<std::string>{"door activated by button"}));
}

TEST_F(EntitySignals, TargetingItselfIsAnError) {
    zkEntity* loop = Place<ScriptProbe>(24, "loop");
    loop->spawnArgs.Set("target", "loop");
    EXPECT_THROW(loop->CollectTargets(), zkException);
}

}  // namespace
