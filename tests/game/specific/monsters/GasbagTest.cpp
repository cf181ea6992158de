// The gasbag in the AI hall: its bind controller set up below it, grabbing
// and what cannot be grabbed (a player out of its body or in a gravity zone,
// a hawk), biting,
// the pod count kept by the ticker, the acid blast's target, damage effects
// and release, the range test, death once, the saved pods and controller,
// and a pod count no save holds.

#include <gtest/gtest.h>

#include <string>

#include "baselib/file/File_Memory.h"
#include "game/gamesys/Class.h"
#include "game/gamesys/Event.h"
#include "game/gamesys/SaveGame.h"
#include "game/physics/actor/Physics_AI.h"
#include "game/specific/hands/BindController.h"
#include "game/specific/monsters/Gasbag.h"
#include "game/specific/monsters/Hawk.h"
#include "game/specific/player/Player.h"
#include "game/specific/zones/GravityZones.h"
#include "game/world/Trigger.h"
#include "renderer/material/ContentsFlags.h"
#include "tests/game/player/PlayerWorldFixture.h"
#include "tests/game/specific/ai/MonsterClassFixture.h"

namespace {

// Spawns the gasbag with a real bind controller and victims whose scripts can be held, then checks
// each ability by its script event or by a direct call. How the enemy is set matters throughout:
// SetEnemy lets go of whatever is held, while writing the enemy handle changes the target and
// leaves the hold alone. Holding, biting, being hurt and dying therefore all come back to
// HeldEntity. Where an ability depends on time, frames are run; the death checks run none, so they
// read the event queue just as Killed left it.
constexpr const char* GASBAG_DEFS = R"(
entityDef test_gasbag {
    "spawnclass" "wqGasbagSimple"
    "scriptobject" "gasbag"
    "model" "ai_gunner"
    "size" "32 32 72"
    "use_aas" "aas48"
    "health" "100"
    "def_projectile" "ai_shot"
    "def_projectileInfo" "ai_heavy_shot"
    "def_drip_projectile" "ai_heavy_shot"
    "def_bindController" "gasbag_grab"
    "grab_offset" "0 0 -40"
    "acidbone" "eye"
    "fx_damage" "fx/hurt"
    "dda_range_min" "100"
    "dda_range_max" "300"
}
entityDef gasbag_grab { "spawnclass" "wqBindController" }
entityDef test_gasbag_hawk {
    "spawnclass" "wqHawk" "scriptobject" "gasbag_hawk" "size" "8 8 8"
    "TooHeavyForTractor" "1"  // no bound animation states: the hold alone would be looked at
}
entityDef func_fx { "spawnclass" "zkEntity" }
entityDef debrisSpawner_gasbag_fire { "spawnclass" "zkEntity" }
entityDef test_pod { "spawnclass" "wqPod" "clipmodel" "models/test_box8" "nodrop" "1" "gravity" "0" "mins" "-8 -8 0" "maxs" "8 8 16" }
)";

// The script variables that the script object must declare. The spawn fails with an error naming
// the field if one is left out, so a new linked variable has to be added here.
const std::vector<std::string> GASBAG_FIELDS = {"float AI_PODCOUNT", "boolean AI_CHARGEDONE", "boolean AI_SWOOP",
                                                "float AI_DODGEDAMAGE"};

// Adds the gasbag declarations and scripts to the monster world, with short ways to spawn it, a
// victim and a count of controllers.
class Gasbag : public monstertest::MonsterClassWorld {
protected:
    void SetUp() override {
        MonsterClassWorld::SetUp();
        decls.AddDefinitions(GASBAG_DEFS);
    }

    // Builds three script objects beside the held one: a full gasbag with a killed state, one that
    // leaves out AI_PODCOUNT for the spawn error test, and a bare one for the hawk.
    std::string ExtraScript() const override {
        return monstertest::HELD_SCRIPT + monstertest::ScriptObject("gasbag", GASBAG_FIELDS, {"state_Killed"}) +
               monstertest::ScriptObject("gasbag_nopods", GASBAG_FIELDS, {}, "AI_PODCOUNT") +
               monstertest::ScriptObject("gasbag_hawk", {}, {});
    }

    // Spawns with a yaw of 0; keys in extra add to the declaration or replace its values, such as
    // the bite damage.
    wqGasbagSimple* SpawnGasbag(const zkVec3& at, const Keys& extra = {}) {
        return SpawnMonster<wqGasbagSimple>("test_gasbag", at, 0.0f, extra);
    }

    // A victim a bind controller can hold.
    zkActor* SpawnHeld(const zkVec3& at) { return SpawnVictim(at, {{"scriptobject", "held"}}); }

    // Counts controllers in the whole world and not those of one gasbag, so a spare one shows up
    // wherever it is bound.
    static int Controllers() {
        return CountEntities([](zkEntity* ent) { return ent->IsType(wqBindController::Type); });
    }
};

TEST_F(Gasbag, AMissingFieldNamesItAndTheObject) {
    EXPECT_EQ(SpawnError({{"classname", "test_gasbag"}, {"scriptobject", "gasbag_nopods"}}),
              "Missing 'AI_PODCOUNT' field in script object 'gasbag_nopods'");
}

TEST_F(Gasbag, SpawnFliesAndCarriesItsControllerBelow) {
    wqGasbagSimple* gasbag = SpawnGasbag(zkVec3(0, 0, 100));
    EXPECT_EQ(gasbag->move.type, MOVEMODE_FLY);
    EXPECT_EQ(gasbag->podRange, 250.0f);
    wqBindController* controller = gasbag->GetBindController();
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->GetBindMaster(), gasbag);
    // A controller that went dormant would stop serving its gasbag, and the flag rules that out.
    EXPECT_TRUE(controller->entityFlags.neverDormant);
    EXPECT_FALSE(controller->entityFlags.networkSync);
    // The grab_offset of the declaration is 40 units down, measured here from the gasbag's own
    // origin.
    EXPECT_NEAR(controller->GetPhysics()->GetOrigin().z, gasbag->GetPhysics()->GetOrigin().z - 40.0f, 0.1f);
}

TEST_F(Gasbag, GrabHoldsTheEnemyOnceAndNeverWhileHolding) {
    wqGasbagSimple* gasbag = SpawnGasbag(zkVec3(0, 0, 100));
    const zkEventDef* grab = zkEventDef::FindEvent("grabEnemy");
    const zkEventDef* grabCheck = zkEventDef::FindEvent("grabCheck");
    // With no enemy the event must still return a plain 0 to the script.
    EXPECT_EQ(CallFloat(gasbag, grab), 0.0f) << "no enemy";
    zkActor* first = SpawnHeld(zkVec3(100, 0, 1));
    zkActor* second = SpawnHeld(zkVec3(-100, 0, 1));
    gasbag->SetEnemy(first);
    // grabCheck asks whether the enemy is already held: 0 before the grab, 1 after it.
    EXPECT_EQ(CallInt(gasbag, grabCheck), 0);
    EXPECT_EQ(CallFloat(gasbag, grab), 1.0f);
    EXPECT_EQ(gasbag->HeldEntity(), first);
    EXPECT_EQ(CallInt(gasbag, grabCheck), 1) << "bound through the controller";
    EXPECT_EQ(CallFloat(gasbag, grab), 0.0f) << "a bound enemy";
    // The handle is written directly because SetEnemy would release the first victim, and the
    // controller would then be free to take the second.
    gasbag->enemy = gameLocal.HandleOf(second);
    EXPECT_EQ(CallFloat(gasbag, grab), 0.0f) << "the controller holds something";
    // The refused grab must also leave the first victim where it is.
    EXPECT_EQ(gasbag->HeldEntity(), first);

    // A new enemy releases whatever is held, even when it is the same one.
    gasbag->SetEnemy(first);
    EXPECT_EQ(gasbag->HeldEntity(), nullptr);
    EXPECT_FALSE(first->IsBound());
}

// A player out of its body is no body to hold; a player in its body is held with its weapons locked.
TEST_F(Gasbag, GrabRefusesAPlayerOutOfItsBodyAndLocksTheWeaponsOfOneInIt) {
    wqPlayer* player = playertest::SpawnedPlayer(0);
    ASSERT_NE(player, nullptr);
    // The test player's script has no bound animation states; the hold itself is what is looked at.
    player->entityFlags.tooHeavyForTractor = true;
    // Two ways of being out of the body and one of being in it; the last column also gives the
    // expected weapon lock, since a hold and the lock go together.
    const struct {
        const char* state;
        bool spirit;
        bool death;
        bool held;
    } cases[] = {
        {"spirit walking", true, false, false},
        {"death walking", false, true, false},
        {"in the body", false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        // Each case has its own new gasbag, so nothing held in an earlier case can affect the
        // next.
        wqGasbagSimple* gasbag = SpawnGasbag(zkVec3(0, 0, 200));
        gasbag->enemy = gameLocal.HandleOf(player);
        player->spiritWalking = c.spirit;
        player->deathWalking = c.death;
        // Starts unlocked, so a lock found after the grab was set by that grab.
        player->weaponsLocked = false;
        EXPECT_EQ(gasbag->GrabEnemy(), c.held);
        EXPECT_EQ(gasbag->HeldEntity(), c.held ? player : nullptr);
        EXPECT_EQ(player->weaponsLocked, c.held);
        gasbag->SetEnemy(player);  // every enemy change lets go of what is held
        EXPECT_EQ(gasbag->HeldEntity(), nullptr);
        EXPECT_FALSE(player->weaponsLocked) << "the release frees the weapons";
        // The player is shared by all the cases, so his state is put back before the next one.
        player->spiritWalking = false;
        player->deathWalking = false;
    }
}

// A hawk is never held, nor a player standing in a gravity zone that is on; out of its reach he is.
TEST_F(Gasbag, GrabRefusesAHawkAndAPlayerInAGravityZoneThatIsOn) {
    wqGasbagSimple* gasbag = SpawnGasbag(zkVec3(0, 0, 200));
    auto* hawk = SpawnMonster<wqHawk>("test_gasbag_hawk", zkVec3(100, 0, 1));
    gasbag->enemy = gameLocal.HandleOf(hawk);
    EXPECT_FALSE(gasbag->GrabEnemy()) << "a hawk";
    EXPECT_EQ(gasbag->HeldEntity(), nullptr);

    wqPlayer* player = playertest::SpawnedPlayer(0);
    ASSERT_NE(player, nullptr);
    player->entityFlags.tooHeavyForTractor = true;  // the hold is what is looked at, not the bound states
    zkDict args;
    args.Set("name", "gasbag_zone");
    // The zone is made from its class and not from a declaration, with just a name in its keys.
    auto* zone = static_cast<wqGravityZone*>(gameLocal.SpawnEntityType(wqGravityZone::Type, &args));
    ASSERT_NE(zone, nullptr);
    // Lets the events queued by the spawn run before the zone is moved, given a box and switched
    // on.
    zkEvent::ServiceEvents();
    zone->SetOrigin(player->GetPhysics()->GetOrigin());
    GiveBox(zone, zkBounds(zkVec3(-64, -64, -64), zkVec3(64, 64, 64)), CONTENTS_TRIGGER);
    zone->ProcessEvent(&EV_Enable);
    // The touch is delivered by hand, so the test does not depend on a frame finding the overlap.
    zone->Event_Touch(player, nullptr);
    // Makes sure that the zone really has hold of the player; otherwise the refusal below could
    // have some other cause.
    ASSERT_TRUE(player->TestBodyBounds()) << "the zone is on around him";
    gasbag->enemy = gameLocal.HandleOf(player);
    player->weaponsLocked = false;
    EXPECT_FALSE(gasbag->GrabEnemy()) << "a player in a gravity zone that is on";
    EXPECT_EQ(gasbag->HeldEntity(), nullptr);
    EXPECT_FALSE(player->weaponsLocked) << "a refused grab leaves his weapons be";

    // The box reaches 64 units to each side, so 400 units away it no longer touches him. The zone
    // stays on, which leaves distance as the one thing that changed.
    zone->SetOrigin(player->GetPhysics()->GetOrigin() + zkVec3(0, 400, 0));
    ASSERT_FALSE(player->TestBodyBounds());
    EXPECT_TRUE(gasbag->GrabEnemy()) << "out of the zone's reach";
    EXPECT_EQ(gasbag->HeldEntity(), player);
}

TEST_F(Gasbag, BiteReleasesAndHurtsOnlyTheHeldEnemy) {
    wqGasbagSimple* gasbag = SpawnGasbag(zkVec3(0, 0, 100), {{"def_damage_bite", "damage_7"}});
    zkActor* foe = SpawnHeld(zkVec3(100, 0, 1));
    gasbag->SetEnemy(foe);
    const zkEventDef* bite = zkEventDef::FindEvent("biteEnemy");
    gasbag->ProcessEvent(bite);
    EXPECT_EQ(foe->health, 100) << "not held: no bite";
    ASSERT_TRUE(gasbag->GrabEnemy());
    // damage_7 takes 100 down to 93, and the bite ends the hold. The earlier bite without a hold
    // had to cost nothing.
    gasbag->ProcessEvent(bite);
    EXPECT_EQ(foe->health, 93);
    EXPECT_EQ(gasbag->HeldEntity(), nullptr);

    // The held enemy's unfreeze signal lets go; a stranger's only warns.
    ASSERT_TRUE(gasbag->GrabEnemy());
    const zkEventDef* unfroze = zkEventDef::FindEvent("<bindUnfroze>");
    // The gasbag names itself as the one set free, which is not what it holds, so the hold must
    // survive the signal.
    gasbag->ProcessEvent(unfroze, static_cast<zkEntity*>(gasbag));
    EXPECT_EQ(WarningCount("Gasbag received BindUnfroze event but enemy is not bound to it."), 1);
    EXPECT_EQ(gasbag->HeldEntity(), foe);
    gasbag->ProcessEvent(unfroze, static_cast<zkEntity*>(foe));
    EXPECT_EQ(gasbag->HeldEntity(), nullptr);
}

TEST_F(Gasbag, ThePodCountFollowsThePodsThatStillExist) {
    wqGasbagSimple* gasbag = SpawnGasbag(zkVec3(0, 0, 100));
    const zkEventDef* newPod = zkEventDef::FindEvent("<newPod>");
    // Plain entities will do as pods, because the list holds handles and asks merely whether the
    // entity still exists.
    zkEntity* pods[2] = {SpawnPlain("func_fx", zkVec3(50, 0, 1)), SpawnPlain("func_fx", zkVec3(-50, 0, 1))};
    for (zkEntity* pod : pods) {
        gasbag->ProcessEvent(newPod, pod);
    }
    EXPECT_EQ(gasbag->AI_PODCOUNT.Get(), 2.0f);
    EXPECT_NE(gasbag->thinkFlags & THINK_TICKER, 0);
    // Deleted behind the gasbag's back: nothing reports the loss, so the ticker has to notice on
    // the next frame that the handle leads nowhere.
    delete pods[0];
    Frame();
    EXPECT_EQ(gasbag->AI_PODCOUNT.Get(), 1.0f);
    delete pods[1];
    Frame();
    EXPECT_EQ(gasbag->AI_PODCOUNT.Get(), 0.0f) << "the last pod gone, the same frame";
    EXPECT_EQ(gasbag->Pods().Num(), 0);
    // With an empty list there is nothing to count, so the flag set by the first pod is cleared
    // again.
    EXPECT_EQ(gasbag->thinkFlags & THINK_TICKER, 0) << "the ticker stops";
}

TEST_F(Gasbag, TheAcidBlastPrefersAPodNearTheEnemy) {
    wqGasbagSimple* gasbag = SpawnGasbag(zkVec3(0, 0, 100));
    zkActor* foe = SpawnVictim(zkVec3(300, 0, 1));
    // 260 units from the enemy, just past the range of 250. The distance is measured from the
    // enemy and not from the gasbag, so the second pod, at 100, is the one chosen.
    zkEntity* far = SpawnPlain("test_pod", zkVec3(300, 260, 1));
    EXPECT_EQ(gasbag->AcidTarget(foe), foe) << "260 units is beyond the range of 250";
    zkEntity* near = SpawnPlain("test_pod", zkVec3(300, 100, 1));
    EXPECT_EQ(gasbag->AcidTarget(foe), near);
    (void)far;
}

TEST_F(Gasbag, TheAcidBlastFiresAndQueuesDebrisAndDrips) {
    wqGasbagSimple* gasbag = SpawnGasbag(zkVec3(0, 0, 100));
    const zkEventDef* blast = zkEventDef::FindEvent("acidBlast");
    gasbag->ProcessEvent(blast);
    EXPECT_TRUE(LiveProjectiles().empty()) << "no enemy, no blast";
    gasbag->SetEnemy(SpawnVictim(zkVec3(300, 0, 1)));
    gasbag->ProcessEvent(blast);
    EXPECT_EQ(LiveProjectiles().size(), 1u);
    // The number of drips is random between 1 and 3, so a range is checked. They are queued and
    // fall in the frames that follow.
    EXPECT_GE(gasbag->AcidDrips(), 1);
    EXPECT_LE(gasbag->AcidDrips(), 3);
    // Long enough for all the drips to fall and for the debris to appear.
    for (int i = 0; i < 40; i++) {
        Frame();
    }
    EXPECT_EQ(gasbag->AcidDrips(), 0) << "every drip fell";
    EXPECT_EQ(CountOfClassName("debrisSpawner_gasbag_fire"), 1);
    // A lower bound, because a drip is a projectile too and some may be gone again by now.
    EXPECT_GE(LiveProjectiles().size() + 0u, 1u);
}

TEST_F(Gasbag, DamageEffectsComeAtMostEveryQuarterSecondAndNeedALocation) {
    wqGasbagSimple* gasbag = SpawnGasbag(zkVec3(0, 0, 100));
    zkActor* foe = SpawnHeld(zkVec3(100, 0, 1));
    Frame();
    gasbag->SetEnemy(foe);
    ASSERT_TRUE(gasbag->GrabEnemy());
    // The first hit takes no health, and losing health is the condition for the release.
    gasbag->entityFlags.takedamage = false;
    gasbag->Damage(foe, foe, zkVec3(1, 0, 0), "damage_7", 1.0f, 0);
    EXPECT_EQ(gasbag->HeldEntity(), foe) << "no health lost: nothing released";
    EXPECT_EQ(CountOfClassName("func_fx"), 0);

    gasbag->entityFlags.takedamage = true;
    // Location -1 stands for no joint, so there is nowhere to put an effect; the release and the
    // summed damage come all the same.
    gasbag->Damage(foe, foe, zkVec3(1, 0, 0), "damage_7", 1.0f, -1);
    EXPECT_EQ(gasbag->HeldEntity(), nullptr) << "a hit that hurts releases";
    EXPECT_EQ(CountOfClassName("func_fx"), 0) << "no location, no effect";
    EXPECT_EQ(gasbag->AI_DODGEDAMAGE.Get(), 7.0f);
    gasbag->Damage(foe, foe, zkVec3(1, 0, 0), "damage_7", 1.0f, 0);
    gasbag->Damage(foe, foe, zkVec3(1, 0, 0), "damage_7", 1.0f, 0);
    EXPECT_EQ(CountOfClassName("func_fx"), 1) << "two hits within 250 ms";
    // Three hits of 7 have counted by now, including the one that gave no effect; the limit holds
    // back effects and not damage.
    EXPECT_EQ(gasbag->AI_DODGEDAMAGE.Get(), 21.0f);
    // Enough frames to pass the 250 ms, so the next hit may show a second effect. Four hits cost
    // 28 of 100 health, and the gasbag stays alive throughout.
    for (int i = 0; i < 17; i++) {
        Frame();
    }
    gasbag->Damage(foe, foe, zkVec3(1, 0, 0), "damage_7", 1.0f, 0);
    EXPECT_EQ(CountOfClassName("func_fx"), 2);
}

// As the sphere boss: the path move ends done and the point is flown at straight.
TEST_F(Gasbag, ADirectMoveReplacesThePathMove) {
    wqGasbagSimple* gasbag = SpawnGasbag(zkVec3(0, 0, 100));
    // A path move has to be under way first, or there would be nothing for the direct move to
    // replace.
    ASSERT_TRUE(gasbag->MoveToPosition(zkVec3(300, 300, 100), false));
    const zkVec3 point = gasbag->Origin() + zkVec3(120, 0, 60);
    gasbag->ProcessEvent(zkEventDef::FindEvent("directMoveToPosition"), point);
    EXPECT_EQ(gasbag->move.command, MOVE_TO_POSITION_DIRECT);
    EXPECT_EQ(gasbag->move.destination, point);
}

TEST_F(Gasbag, CheckRangeUsesAHundredForNonPlayers) {
    // Placed at the same height as the victims, so their x is the distance between the origins.
    wqGasbagSimple* gasbag = SpawnGasbag(zkVec3(0, 0, 1));
    const zkEventDef* range = zkEventDef::FindEvent("checkRange");
    EXPECT_EQ(CallInt(gasbag, range), 0) << "no enemy";
    struct rangeCase_t {
        float x;
        int inRange;
    };
    // 99 and 101 bracket the limit of 100. The dda_range_max of 300 in the declaration does not
    // widen it for an enemy that is no player.
    for (const rangeCase_t& c : {rangeCase_t{90.0f, 1}, rangeCase_t{99.0f, 1}, rangeCase_t{101.0f, 0}, rangeCase_t{150.0f, 0}}) {
        zkActor* foe = SpawnVictim(zkVec3(c.x, 0, 1));
        gasbag->SetEnemy(foe);
        EXPECT_EQ(CallInt(gasbag, range), c.inRange)
            << c.x << ": " << gasbag->GetPhysics()->GetOrigin().ToString() << " to "
            << foe->GetPhysics()->GetOrigin().ToString() << " enemy " << (gasbag->GetEnemy() == foe);
        delete foe;
    }
}

TEST_F(Gasbag, ASecondDeathRepeatsNothing) {
    wqGasbagSimple* gasbag = SpawnGasbag(zkVec3(0, 0, 100));
    // Killed is called directly and no damage has been taken, so the health is set by hand to
    // match a death.
    gasbag->health = 0;
    gasbag->Killed(gasbag, gasbag, 10, vec3Zero, -1);
    EXPECT_TRUE(gasbag->AI_DEAD.Get());
    EXPECT_EQ(gasbag->AcidDrips(), 0);
    // A script may still ask for a blast after the death; the gasbag must stay dead through that
    // and through the second Killed.
    gasbag->ProcessEvent(zkEventDef::FindEvent("acidBlast"));
    gasbag->Killed(gasbag, gasbag, 10, vec3Zero, -1);
    EXPECT_TRUE(gasbag->AI_DEAD.Get());
}

// The first death cancels the pending attacks, lets go of the held enemy, stops the body's gravity and queues the
// hiss, the cloud and the disposal once; a second death queues none of them again.
TEST_F(Gasbag, TheDeathSequenceRunsOnceAndLetsGoOfTheHeldEnemy) {
    wqGasbagSimple* gasbag = SpawnGasbag(zkVec3(0, 0, 100));
    zkActor* held = SpawnHeld(zkVec3(100, 0, 1));
    gasbag->SetEnemy(held);
    ASSERT_TRUE(gasbag->GrabEnemy());
    const char* const cancelled[] = {"acidBlast", "launchPod", "<acidDrip>"};
    for (const char* name : cancelled) {
        // Due in a second, and no frame runs in this test, so they would still be in the queue if
        // the death did not cancel them.
        gasbag->PostEventMS(zkEventDef::FindEvent(name), 1000);
    }
    gasbag->health = 0;
    const char* const queued[] = {"startSound", "<deathCloud>", "dispose"};
    // The same checks are made after both deaths: a count of 1 after the second shows that nothing
    // was queued again.
    for (int death = 0; death < 2; death++) {
        SCOPED_TRACE(death == 0 ? "first death" : "second death");
        gasbag->Killed(gasbag, gasbag, 10, vec3Zero, -1);
        for (const char* name : cancelled) {
            EXPECT_EQ(zkEvent::NumQueuedEvents(gasbag, zkEventDef::FindEvent(name)), 0) << name;
        }
        for (const char* name : queued) {
            EXPECT_EQ(zkEvent::NumQueuedEvents(gasbag, zkEventDef::FindEvent(name)), 1) << name;
        }
        EXPECT_EQ(gasbag->AcidDrips(), 0);
        EXPECT_EQ(gasbag->HeldEntity(), nullptr);
        EXPECT_FALSE(held->IsBound());
        // The dead gasbag has to stay up and not drop, so its physics must no longer apply
        // gravity.
        EXPECT_FALSE(static_cast<wqPhysics_AI*>(gasbag->GetPhysics())->UsesGravity());
    }
}

TEST_F(Gasbag, RestoreKeepsTheSavedControllerAndSpawnsNoSpare) {
    wqGasbagSimple* gasbag = SpawnGasbag(zkVec3(0, 0, 100));
    zkEntity* pod = SpawnPlain("func_fx", zkVec3(50, 0, 1));
    gasbag->ProcessEvent(zkEventDef::FindEvent("<newPod>"), pod);
    // This copy has a controller of its own from its spawn, so the count below is taken after that
    // and must not rise.
    wqGasbagSimple* copy = SpawnGasbag(zkVec3(200, 0, 100));
    const int controllers = Controllers();
    EXPECT_EQ(CarrySave(gasbag, copy), 0);
    EXPECT_EQ(Controllers(), controllers) << "no spare controller";
    // The restored handle replaces the copy's own, so both gasbags now name the same controller.
    EXPECT_EQ(copy->GetBindController(), gasbag->GetBindController());
    ASSERT_EQ(copy->Pods().Num(), 1);
    // The pod list is saved as handles, and the one carried over still leads to the same entity.
    EXPECT_EQ(gameLocal.EntityForHandle(copy->Pods()[0]), pod);
    EXPECT_EQ(copy->NextDamageFxTime(), 0);
}

// A pod count that no save could hold fails the load: a negative one at once, a long one at the stream's end.
TEST_F(Gasbag, AHostilePodCountFailsTheLoad) {
    wqGasbagSimple* gasbag = SpawnGasbag(zkVec3(0, 0, 100));
    for (const int count : {-1, 1000000}) {
        SCOPED_TRACE(count);
        zkFile_Memory file("save");
        {
            zkSaveGame savefile(&file);
            // Three integers in the order they are read, with the pod count in the middle. Just
            // one follows it, so a count of 1000000 runs out of stream at once.
            savefile.WriteInt(0);
            savefile.WriteInt(count);
            savefile.WriteInt(0);
            savefile.Close();
        }
        zkFile_Memory reading("save", file.GetDataPtr(), file.Length());
        zkRestoreGame restoring(&reading);
        // Which message comes does not matter here, since the two counts fail in different places;
        // there only has to be one.
        EXPECT_NE(GameError([&] { gasbag->wqGasbagSimple::Restore(&restoring); }), "");
    }
}

}  // namespace
