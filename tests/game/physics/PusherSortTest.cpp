// The active list's pusher sort: teams with mover physics think first, then
// teams with character physics, then the rest, each group in the order the
// sort met them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/physics/actor/Physics_Monster.h"
#include "game/physics/Physics_Parametric.h"
#include "tests/game/physics/MoverFixture.h"

namespace {

// Checks the order that SortActiveEntityList gives the active list, and that installing a walker
// or a mover raises sortActivePushers to ask for that sort. Active spawns a named entity, gives it
// one of the fixture's physics objects if asked, and puts it on the list; ActiveNames reads the
// list back as one string to compare. The physics objects are members of the fixture, so TearDown
// has to part them from their entities before the base fixture tears the world down.
class PusherSort : public MoverWorld {
protected:
    void TearDown() override {
        for (zkEntity* ent : owners) {
            ent->SetPhysics(nullptr);
        }
        for (zkPhysics* physics : {static_cast<zkPhysics*>(&walkerA), static_cast<zkPhysics*>(&walkerB),
                                   static_cast<zkPhysics*>(&mover)}) {
            physics->SetSelf(nullptr);
        }
        MoverWorld::TearDown();
    }

    zkEntity* Active(const char* name, zkPhysics* physics) {
        zkEntity* ent = SpawnNamed(name);
        if (physics != nullptr) {
            ent->SetPhysics(physics);
            owners.push_back(ent);
        }
        ent->BecomeActive(THINK_GENERAL);
        return ent;
    }

    static std::string ActiveNames() {
        std::string names;
        for (zkEntity* ent = gameLocal.activeList.Next(); ent != nullptr; ent = ent->activeListNode.Next()) {
            names += names.empty() ? "" : " ";
            names += ent->GetName();
        }
        return names;
    }

    std::vector<zkEntity*> owners;
    zkPhysics_Monster walkerA;
    zkPhysics_Monster walkerB;
    zkPhysics_Parametric mover;
};

TEST_F(PusherSort, MoversComeFirstThenCharactersThenTheRestInTheirOrder) {
    // Takes the head off until none is left, reading it afresh since a removed node no longer
    // leads to the rest.
    for (zkEntity* ent = gameLocal.activeList.Next(); ent != nullptr; ent = gameLocal.activeList.Next()) {
        ent->activeListNode.Remove();
    }
    Active("a", nullptr);
    EXPECT_FALSE(gameLocal.sortActivePushers);
    Active("b", &walkerA);
    EXPECT_TRUE(gameLocal.sortActivePushers) << "installing a walker wakes it and asks for the sort";
    gameLocal.sortActivePushers = false;
    Active("c", &mover);
    EXPECT_TRUE(gameLocal.sortActivePushers) << "so does installing a mover";
    gameLocal.sortActivePushers = false;
    Active("d", nullptr);
    Active("e", &walkerB);
    ASSERT_EQ(ActiveNames(), "a b c d e");

    // Installing the walker of "e" raised the flag again, so it is lowered here to show that the
    // sort then leaves the list alone.
    gameLocal.sortActivePushers = false;
    gameLocal.SortActiveEntityList();
    EXPECT_EQ(ActiveNames(), "a b c d e") << "nothing asked for a sort";

    gameLocal.sortActivePushers = true;
    gameLocal.SortActiveEntityList();
    // The walkers change places, "b" before "e" becoming "e b", while "a" and "d" keep their
    // order.
    EXPECT_EQ(ActiveNames(), "c e b a d");
    EXPECT_FALSE(gameLocal.sortActivePushers) << "the request is used up";
}

}  // namespace
