// The organ trigger: the hidden trigger it builds from its own keys, the
// shot that kills it (pain, its trigger fired for the shooter, disabled),
// the reset once its trigger may fire again, a trigger that fires only
// once, a network client that builds none, and a loaded save.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/entity/EntityEventDefs.h"
#include "game/world/Trigger.h"
#include "game/specific/triggers/GameTrigger.h"
#include "game/specific/triggers/OrganTrigger.h"
#include "tests/game/MapLogicFixture.h"
#include "tests/game/specific/world/WorldPiecesFixture.h"

namespace {

using namespace worldpieces;

// The tests shoot an organ and follow its animation, its takedamage flag and the trigger it has
// built. The world owns the shooter; the member must be set before Shoot is called, and set again
// after a load.
class OrganTriggers : public WorldPiecesTest {
protected:
    void SetUp() override {
        WorldPiecesTest::SetUp();
        // The list lives outside this class, so entries left by an earlier test would otherwise be
        // counted here.
        mapLogicActivations.clear();
    }

    // The extra keys are appended, so a test can replace a default by naming it again: {"wait",
    // "-1"} takes the place of "1". The trigger built by the organ gets its "target" and "wait"
    // from here as well.
    wqOrganTrigger* SpawnOrgan(const Keys& extra = {}) {
        Keys keys = {{"name", "organ"},      {"model", "blob"}, {"def_trigger", "organ_trigger"},
                     {"health", "10"},       {"target", "door"}, {"wait", "1"},
                     {"origin", "40 20 8"}, {"mins", "-8 -8 -8"}, {"maxs", "8 8 8"}};
        keys.insert(keys.end(), extra.begin(), extra.end());
        return Spawn<wqOrganTrigger>(keys);
    }
    // One call is enough to kill the organ with its 10 health. The shooter is passed as attacker
    // too, and it is his name that appears in the recorded activation.
    void Shoot(wqOrganTrigger* organ) { organ->Damage(shooter, shooter, zkVec3(1, 0, 0), "damage_lethal", 1.0f, -1); }

    RecordingTarget* shooter = nullptr;
};

// The trigger starts from the organ's keys, unknown ones such as "custom" included, but some do
// not carry over. The size becomes a box from -1 to 1 instead of the organ's 8, the class comes
// from the trigger's definition, the model is left out, and the name differs because the organ
// already holds its own.
TEST_F(OrganTriggers, TheTriggerIsBuiltFromTheOrgansKeysAndHangsOnIt) {
    Begin();
    wqOrganTrigger* organ = SpawnOrgan({{"spawnclass", "wqOrganTrigger"}, {"custom", "kept"}});
    wqTrigger* trigger = organ->GetTrigger();
    ASSERT_NE(trigger, nullptr) << "single player builds it at once";
    EXPECT_STREQ(trigger->spawnArgs.GetString("mins"), "-1.00 -1.00 -1.00");
    EXPECT_STREQ(trigger->spawnArgs.GetString("maxs"), "1.00 1.00 1.00");
    EXPECT_STREQ(trigger->spawnArgs.GetString("noTouch"), "1");
    EXPECT_STREQ(trigger->spawnArgs.GetString("custom"), "kept");
    EXPECT_STREQ(trigger->spawnArgs.GetString("target"), "door");
    EXPECT_STREQ(trigger->spawnArgs.GetString("spawnclass"), "wqTrigger") << "the definition's own class";
    EXPECT_EQ(trigger->spawnArgs.FindKey("model"), nullptr);
    EXPECT_STRNE(trigger->GetName(), "organ");
    EXPECT_EQ(trigger->GetBindMaster(), organ);
    EXPECT_TRUE(trigger->IsEnabled()) << "enabled by the organ's own \"enabled\"";
    EXPECT_TRUE(organ->entityFlags.takedamage);
    EXPECT_EQ(CurrentAnim(organ), Anim(organ, "idle"));
    EXPECT_EQ(organ->GetPhysics()->GetContents(), 1);

    // "enabled" 0 reaches both parts: the organ takes no damage and its trigger is off.
    wqOrganTrigger* asleep = SpawnOrgan({{"name", "asleep"}, {"enabled", "0"}});
    EXPECT_FALSE(asleep->entityFlags.takedamage);
    ASSERT_NE(asleep->GetTrigger(), nullptr);
    EXPECT_FALSE(asleep->GetTrigger()->IsEnabled());
}

// The stages after the kill are pain for PAIN_MS, the pain loop until the trigger may fire again,
// reset for RESET_MS, then idle. Organ and trigger are enabled again only at the end of the reset,
// not when the wait is over.
TEST_F(OrganTriggers, KillingItFiresItsTriggerForTheShooterAndItResetsWhenTheTriggerMayFireAgain) {
    Begin();
    // Exists before the organ, whose trigger is built during its spawn and has to find this
    // target.
    Spawn<RecordingTarget>({{"name", "door"}});
    shooter = Spawn<RecordingTarget>({{"name", "shooter"}});
    wqOrganTrigger* organ = SpawnOrgan();
    RunFor(100);
    Shoot(organ);
    const int killedAt = gameLocal.time;
    EXPECT_EQ(CurrentAnim(organ), Anim(organ, "pain"));
    EXPECT_EQ(mapLogicActivations, std::vector<std::string>{"door by shooter"});
    EXPECT_FALSE(organ->entityFlags.takedamage);
    EXPECT_FALSE(organ->GetTrigger()->IsEnabled());
    // Taken from the trigger instead of being computed, as the later stages hang on this time. A
    // "wait" of 1 second puts it about 1000 ms after the kill; the check allows for 1 ms less.
    const int readyAt = organ->GetTrigger()->GetNextTriggerTime();
    EXPECT_GE(readyAt, killedAt + 1000 - 1);

    RunUntil(killedAt + PAIN_MS + 16);
    EXPECT_EQ(CurrentAnim(organ), Anim(organ, "painidle"));
    EXPECT_FALSE(organ->entityFlags.takedamage) << "still disabled";
    RunUntil(readyAt + 16);
    EXPECT_EQ(CurrentAnim(organ), Anim(organ, "reset"));
    RunUntil(readyAt + RESET_MS + 32);
    EXPECT_EQ(CurrentAnim(organ), Anim(organ, "idle"));
    EXPECT_TRUE(organ->entityFlags.takedamage);
    EXPECT_TRUE(organ->GetTrigger()->IsEnabled());

    // The second kill starts from full health again, whatever the first has left.
    organ->health = 10;
    Shoot(organ);
    EXPECT_EQ(mapLogicActivations.size(), 2u) << "fires again after its reset";
}

// A "wait" of -1 means there is no next firing to reset for. The 5000 ms run is well past the 1000
// ms after which the default organ would reset.
TEST_F(OrganTriggers, ATriggerThatFiresOnceLeavesTheOrganInItsPainLoop) {
    Begin();
    Spawn<RecordingTarget>({{"name", "door"}});
    shooter = Spawn<RecordingTarget>({{"name", "shooter"}});
    wqOrganTrigger* organ = SpawnOrgan({{"wait", "-1"}});
    RunFor(50);
    Shoot(organ);
    RunFor(5000);
    EXPECT_EQ(CurrentAnim(organ), Anim(organ, "painidle"));
    EXPECT_FALSE(organ->entityFlags.takedamage);
    EXPECT_EQ(mapLogicActivations.size(), 1u);
}

TEST_F(OrganTriggers, MultiplayerBuildsTheTriggerOnTheNextEventsAndAClientBuildsNone) {
    Begin(true);
    wqOrganTrigger* served = SpawnOrgan();
    EXPECT_EQ(served->GetTrigger(), nullptr) << "built by its post-spawn event";
    Frame();
    ASSERT_NE(served->GetTrigger(), nullptr);
    EXPECT_TRUE(served->GetTrigger()->IsBoundTo(served));

    // The flag is set just around the spawn and cleared before the frame runs. The organ must
    // therefore have decided while spawning that it builds no trigger; an event still pending
    // would build one in that frame.
    gameLocal.isClient = true;
    wqOrganTrigger* predicted = SpawnOrgan({{"name", "predicted"}});
    gameLocal.isClient = false;
    Frame();
    EXPECT_EQ(predicted->GetTrigger(), nullptr);
    EXPECT_EQ(CurrentAnim(predicted), Anim(predicted, "idle"));
}

// The organ has to cope with a null trigger when it is killed: it still plays its pain, fires
// nothing, and stays in the loop.
TEST_F(OrganTriggers, AnOrganWithoutATriggerDefinitionWarnsAndStillDies) {
    Begin();
    shooter = Spawn<RecordingTarget>({{"name", "shooter"}});
    wqOrganTrigger* organ = SpawnOrgan({{"def_trigger", ""}});
    EXPECT_EQ(organ->GetTrigger(), nullptr);
    EXPECT_FALSE(Warnings().empty());
    Shoot(organ);
    EXPECT_EQ(CurrentAnim(organ), Anim(organ, "pain"));
    RunFor(3000);
    EXPECT_EQ(CurrentAnim(organ), Anim(organ, "painidle")) << "nothing to wait for, so no reset";
}

TEST_F(OrganTriggers, RemovingTheOrganRemovesItsTrigger) {
    Begin();
    wqOrganTrigger* organ = SpawnOrgan();
    // The handle is taken while the trigger lives, since the pointer cannot be used once the organ
    // is gone. The frame after the delete lets a removal that was only posted take place.
    const int trigger = gameLocal.HandleOf(organ->GetTrigger());
    ASSERT_NE(trigger, 0);
    delete organ;
    Frame();
    EXPECT_EQ(gameLocal.EntityForHandle(trigger), nullptr);
}

TEST_F(OrganTriggers, ALoadedSaveKeepsTheTriggerAndTheAnims) {
    Begin();
    Spawn<RecordingTarget>({{"name", "door"}});
    Spawn<RecordingTarget>({{"name", "shooter"}});
    SpawnOrgan();
    RunFor(100);
    ASSERT_EQ(SaveAndLoad(), "");
    auto* organ = static_cast<wqOrganTrigger*>(gameLocal.FindEntity("organ"));
    ASSERT_TRUE(organ != nullptr && organ->IsType(wqOrganTrigger::Type));
    ASSERT_NE(organ->GetTrigger(), nullptr);
    EXPECT_TRUE(organ->GetTrigger()->IsBoundTo(organ));
    // Shoot uses the member, which has to point to the loaded shooter and not to the one from
    // before the save.
    shooter = static_cast<RecordingTarget*>(gameLocal.FindEntity("shooter"));
    mapLogicActivations.clear();
    Frame();
    Shoot(organ);
    EXPECT_EQ(CurrentAnim(organ), Anim(organ, "pain"));
    EXPECT_EQ(mapLogicActivations, std::vector<std::string>{"door by shooter"});
}

}  // namespace
