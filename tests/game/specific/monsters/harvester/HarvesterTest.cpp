// The harvester in the AI hall: the chaff answer to head-on player shots
// and its delay, self-inflicted damage, the torso popping before death,
// the leg smokes following the passageway health, the gib frame command
// and the saved fields.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/projectiles/Projectile.h"
#include "game/gamesys/Event.h"
#include "game/specific/ai/DDAManager.h"
#include "game/specific/anim/Anim.h"
#include "game/specific/monsters/harvester/Harvester.h"
#include "game/specific/player/Player.h"
#include "tests/game/player/PlayerWorldFixture.h"
#include "tests/game/specific/monsters/harvester/HarvesterFixture.h"
#include "tests/game/support/MultiplayerSeed.h"

namespace {

using harvestertest::HarvesterWorld;

// Reaches the actor's protected torso channel.
struct HarvesterChannels : zkActor {
    // The pointer to member is named through the derived struct, which satisfies the protected
    // access check, yet its type belongs to zkActor, where the member is declared. It therefore
    // applies to a plain actor with no cast, and no HarvesterChannels object is needed.
    static zkAnimState& Torso(zkActor* actor) { return actor->*(&HarvesterChannels::torsoAnim); }
};

// A last burst so long ago that the delay has gone by at any game time.
constexpr int LONG_AGO = -100000;

// Both sides' missiles are of the projectile type, so the tests tell the harvester's chaff from
// the shooter's shots by the owner. Shot() therefore has to hand the owner over before the
// harvester is told of the launch.
class Harvester : public HarvesterWorld {
protected:
    // A shot owned by the shooter, launched where it stands.
    zkProjectile* Shot(zkEntity* owner) {
        // The entity appears 40 units above the shooter's origin, but the launch takes the origin
        // itself and the first row of the shooter's axis, its forward direction. Turning the
        // shooter is thus what turns the shot. The cast below relies on "ai_shot" spawning a
        // projectile.
        zkEntity* ent = SpawnPlain("ai_shot", owner->GetPhysics()->GetOrigin() + zkVec3(0, 0, 40));
        auto* shot = static_cast<zkProjectile*>(ent);
        shot->CreateWithDirection(owner, owner->GetPhysics()->GetOrigin(), owner->GetPhysics()->GetAxis()[0]);
        return shot;
    }

    // Shots still in the world from the shooter have another owner and stay out of the count. The
    // type test has to come first, since the cast to a projectile holds for nothing else.
    static int Chaffs(const zkEntity* harvester) {
        return CountEntities([harvester](zkEntity* ent) {
            return ent->IsType(zkProjectile::Type) && static_cast<zkProjectile*>(ent)->GetOwner() == harvester;
        });
    }
};

// The shot comes head-on when the shooter faces the harvester that faces it: where each of the two looks decides,
// not the world's axes.
TEST_F(Harvester, OnlyHostileHeadOnShotsDrawChaff) {
    struct chaffCase_t {
        const char* what;
        float harvesterYaw;
        float shooterX;
        const char* shooterAngle;
        const char* team;
        bool chaff;
    };
    // The yaws give the dot product of the two forward directions. Yaw 180 against 0 gives -1,
    // which is head-on; yaw 120 against 0 gives cos 120 = -0.5, too oblique; equal yaws give 1, a
    // shot in the back. The last case repeats the first one's geometry and changes the team alone.
    const chaffCase_t cases[] = {
        {"facing the shooter", 180.0f, -300.0f, "0", "0", true},
        {"facing the shooter from the other side", 0.0f, 300.0f, "180", "0", true},
        {"at an angle (dot -0.5)", 120.0f, -300.0f, "0", "0", false},
        {"shot in the back", 0.0f, -300.0f, "0", "0", false},
        {"shot in the back from the other side", 180.0f, 300.0f, "180", "0", false},
        {"a fellow monster's shot", 180.0f, -300.0f, "0", "1", false},
    };
    for (const chaffCase_t& c : cases) {
        wqHarvesterSimple* harvester = SpawnMonster<wqHarvesterSimple>("test_harvester", zkVec3(0, 0, 1), c.harvesterYaw);
        zkActor* shooter =
            SpawnVictim(zkVec3(c.shooterX, 0, 1), {{"team", c.team}, {"angle", c.shooterAngle}});
        // With the delay long past, a case that draws no chaff can be put down to the angle or the
        // team and not to an earlier burst.
        harvester->lastAntiProjectileTime = LONG_AGO;
        harvester->ProcessEvent(zkEventDef::FindEvent("<onProjectileLaunch>"), static_cast<zkEntity*>(Shot(shooter)));
        EXPECT_EQ(Chaffs(harvester) > 0, c.chaff) << c.what;
        // A burst stamps the current game time and a refused shot leaves the old stamp, so the
        // field has to agree with the chaff count in both directions.
        EXPECT_EQ(harvester->lastAntiProjectileTime == gameLocal.time, c.chaff) << c.what;
        // The next case puts its pair on the same spots, so neither actor may be left standing
        // there.
        delete harvester;
        delete shooter;
    }
}

// A player's shot comes head-on when he looks at the harvester, whichever way the world's axes run.
TEST_F(Harvester, APlayersShotDrawsChaffOnlyWhileHeLooksAtTheHarvester) {
    wqPlayer* player = playertest::SpawnedPlayer(0);
    ASSERT_NE(player, nullptr);
    player->SetOrigin(zkVec3(-300, 0, 1));
    // The first element spells out std::pair and the bare braces after it take their type from it.
    // The harvester looks down the negative x axis at the player, so yaw 0 meets it head-on (dot
    // -1), 180 turns his back (dot 1) and 90 looks past it (dot 0).
    for (const auto& [lookYaw, chaff] : {std::pair{0.0f, true}, {180.0f, false}, {90.0f, false}}) {
        wqHarvesterSimple* harvester =
            SpawnMonster<wqHarvesterSimple>("test_harvester", zkVec3(0, 0, 1), 180.0f);
        harvester->lastAntiProjectileTime = LONG_AGO;
        player->SetViewAngles(zkAngles(0.0f, lookYaw, 0.0f));
        // Checked first, because a player who was no foe would draw no chaff either, and the two
        // false cases would then pass for the wrong reason.
        ASSERT_NE(harvester->ReactionTo(player) & (REACTION_DAMAGE | REACTION_SIGHT), 0) << "a foe";
        // The decision is asked for directly, without the launch event, so this test covers the
        // choice and not the burst.
        EXPECT_EQ(harvester->WantsChaff(Shot(player)), chaff) << "looking along yaw " << lookYaw;
        delete harvester;
    }
}

TEST_F(Harvester, OneBurstPerDifficultyScaledDelay) {
    wqHarvesterSimple* harvester = SpawnMonster<wqHarvesterSimple>("test_harvester", zkVec3(0, 0, 1), 180.0f);
    EXPECT_EQ(harvester->ChaffDelay(), 2000) << "1000 + (1 - 0.5) x 2000 at the default difficulty";
    zkActor* shooter = SpawnVictim(zkVec3(-300, 0, 1));
    harvester->lastAntiProjectileTime = LONG_AGO;
    const zkEventDef* launched = zkEventDef::FindEvent("<onProjectileLaunch>");
    harvester->ProcessEvent(launched, static_cast<zkEntity*>(Shot(shooter)));
    EXPECT_EQ(Chaffs(harvester), 3) << "shieldNumProj";
    // One frame moves the clock on by 16 ms, far less than the 2000 ms delay, so the second shot
    // comes too early.
    Frame();
    harvester->ProcessEvent(launched, static_cast<zkEntity*>(Shot(shooter)));
    // The first burst stamped the time one frame ago. A stamp still 16 ms behind the clock shows
    // that the second shot did not renew it.
    EXPECT_EQ(harvester->lastAntiProjectileTime, gameLocal.time - 16) << "within the delay: no second burst";

    // A harder game answers sooner: the delay runs from the maximum at difficulty 0 to the minimum at 1.
    ASSERT_NE(gameLocal.difficultyManager, nullptr);
    // The difficulty manager belongs to the shared game object, so a forced value would outlive
    // this test. The destructor sets -1 when the scope ends. It follows the null check above
    // because it uses the pointer.
    struct AutomaticAfterwards {
        ~AutomaticAfterwards() { gameLocal.difficultyManager->SetDifficulty(-1.0f); }
    } automatic;
    // The delay falls in a straight line: at 0.25 it is 1000 + (1 - 0.25) x 2000 = 2500 ms, and
    // the two ends give 3000 and 1000.
    for (const auto& [difficulty, delay] : {std::pair{0.0f, 3000}, {0.25f, 2500}, {1.0f, 1000}}) {
        gameLocal.difficultyManager->SetDifficulty(difficulty);
        EXPECT_EQ(harvester->ChaffDelay(), delay) << difficulty;
    }
}

// The cone's radius is the square root of a fraction: a centred draw would make it not a number.
TEST_F(Harvester, InMultiplayerEveryChaffFliesAlongARealDirection) {
    // Eight chaffs instead of the default three give more random draws, so a bad one has more
    // chances to show.
    wqHarvesterSimple* harvester =
        SpawnMonster<wqHarvesterSimple>("test_harvester", zkVec3(0, 0, 1), 180.0f, {{"shieldNumProj", "8"}});
    zkActor* shooter = SpawnVictim(zkVec3(-300, 0, 1));
    // Held until the test ends, so the burst below is drawn while it is in force. A draw centred
    // on zero may be negative, and the square root of, say, -0.25 is not a number.
    const ScopedMultiplayerSeed multiplayer;
    harvester->FireChaff(Shot(shooter));
    // Without this count the check below would also pass when no chaff had flown at all.
    ASSERT_EQ(Chaffs(harvester), 8);
    const int unreal = CountEntities([harvester](zkEntity* ent) {
        if (!ent->IsType(zkProjectile::Type) || static_cast<zkProjectile*>(ent)->GetOwner() != harvester) {
            return false;
        }
        const zkVec3 velocity = ent->GetPhysics()->GetLinearVelocity();
        const zkVec3 forward = ent->GetPhysics()->GetAxis()[0];
        // Not-a-number survives addition, so testing the sum of the three components catches a bad
        // value in any one of them.
        return std::isnan(velocity.x + velocity.y + velocity.z) || std::isnan(forward.x + forward.y + forward.z);
    });
    EXPECT_EQ(unreal, 0);
}

TEST_F(Harvester, WithBlockProjectilesOffNoChaffFliesAndTheTimeStays) {
    wqHarvesterSimple* harvester =
        SpawnMonster<wqHarvesterSimple>("test_harvester", zkVec3(0, 0, 1), 180.0f, {{"block_projectiles", "0"}});
    harvester->lastAntiProjectileTime = LONG_AGO;
    // WantsChaff still says yes with the key at 0, so the missing burst below is owed to the key
    // and not to the angle, the team or the delay.
    ASSERT_TRUE(harvester->WantsChaff(Shot(SpawnVictim(zkVec3(-300, 0, 1))))) << "the decision passes";
    zkActor* shooter = SpawnVictim(zkVec3(-300, 0, 1));
    harvester->ProcessEvent(zkEventDef::FindEvent("<onProjectileLaunch>"), static_cast<zkEntity*>(Shot(shooter)));
    EXPECT_EQ(Chaffs(harvester), 0);
    // The stamp goes with a burst that flies. A shot left unanswered because of the key must not
    // start the delay.
    EXPECT_EQ(harvester->lastAntiProjectileTime, LONG_AGO);
}

TEST_F(Harvester, AnUnknownChaffDefinitionIsAGameError) {
    // FireChaff is called directly, so the shooter's team and the angles play no part here; the
    // definition's name is what makes it fail.
    wqHarvesterSimple* harvester = SpawnHarvester(zkVec3(0, 0, 1), {{"def_chaff", "no_such_chaff"}});
    zkActor* shooter = SpawnVictim(zkVec3(300, 0, 1), {{"angle", "180"}, {"team", "1"}});
    zkProjectile* shot = Shot(shooter);
    // GameError runs the call and hands back the error's text. The comparison is exact, down to
    // the two spaces and the closing line break.
    EXPECT_EQ(GameError([&] { harvester->FireChaff(shot); }), "Unknown def_chaff:  no_such_chaff\n");
}

// The burst plays on the torso state, which spends its blend count on it whether or not the model has the anim.
TEST_F(Harvester, TheBurstPlaysOnTheTorsoAndUsesUpItsBlendCount) {
    // A model that does have the attack anim, built from the still walker pose. "ai_gunner" in the
    // loop stands for a model without it.
    combatDecls.AddModelDef("ai_harvester_chaff",
                            "{ mesh models/walker.md5mesh\n"
                            " anim ik_pose models/walker_still.md5anim anim af_pose models/walker_still.md5anim\n"
                            " anim idle models/walker_still.md5anim\n"
                            " anim antiprojectile_attack models/walker_still.md5anim\n}");
    for (const char* model : {"ai_gunner", "ai_harvester_chaff"}) {
        wqHarvesterSimple* harvester = SpawnHarvester(zkVec3(0, 0, 1), {{"model", model}});
        zkAnimState& torso = HarvesterChannels::Torso(harvester);
        // A count other than zero is set first, so the 0 expected after the burst can come only
        // from its being spent.
        torso.animBlendFrames = 6;
        harvester->FireChaff(Shot(SpawnVictim(zkVec3(-300, 0, 1))));
        EXPECT_EQ(Chaffs(harvester), 3) << model;
        EXPECT_EQ(torso.animBlendFrames, 0) << model;
        // GetAnim gives 0 for a name the model lacks. In that case there is no torso anim to
        // compare, and the blend count is the remaining evidence.
        const int attack = harvester->animator.GetAnim("antiprojectile_attack");
        if (attack != 0) {
            EXPECT_EQ(harvester->animator.CurrentAnim(ANIMCHANNEL_TORSO)->AnimNum(), attack) << model;
        }
        // Keeps the branch above honest: if the chaff model lost its anim, the channel check would
        // be skipped without a word, and this line fails instead.
        EXPECT_EQ(attack != 0, std::string(model) == "ai_harvester_chaff");
        delete harvester;
    }
}

TEST_F(Harvester, ItsOwnDamageDoesNothing) {
    wqHarvesterSimple* harvester = SpawnHarvester(zkVec3(0, 0, 1));
    // Cleared by hand so that a Damage call which got as far as the pre-death switch would show up
    // as true.
    harvester->preDeathAllowed = false;
    harvester->Damage(harvester, harvester, vec3Zero, "damage_7", 1.0f, -1);
    EXPECT_EQ(harvester->health, 100);
    EXPECT_FALSE(harvester->preDeathAllowed) << "not even the pre-death switch";
    zkActor* foe = SpawnVictim(zkVec3(300, 0, 1), {});
    // The counter-check: the same damage from someone else takes 100 to 93, so the first hit
    // failed because of who dealt it.
    harvester->Damage(foe, foe, vec3Zero, "damage_7", 1.0f, -1);
    EXPECT_EQ(harvester->health, 93);
}

TEST_F(Harvester, TheFirstQualifyingPainPopsTheTorsoUnlessItIsToGib) {
    for (const bool gib : {false, true}) {
        // A hit of 7 takes health from 100 to 93, under the threshold of 95, and a frequency of 1
        // goes with it, so the first hit already qualifies.
        wqHarvesterSimple* harvester =
            SpawnHarvester(zkVec3(0, 0, 1), {{"predeath_thresh", "95"}, {"predeath_freq", "1"}, {"target", "mark"}});
        if (gib) {
            zkList<zkStr> words;
            words.Append("1");
            // The flag is set through the event with its argument as a word, the way a frame
            // command supplies it, and not by writing the field.
            wqAnim::CallEventWithWords(harvester, "gibOnDeath", words);
            EXPECT_TRUE(harvester->gibOnDeath);
        }
        // Torsos are counted as a difference, because one popped in an earlier round may still be
        // in the world.
        const int torsos = CountOfClassName("harvester_torso");
        zkActor* foe = SpawnVictim(zkVec3(300, 0, 1), {});
        harvester->Damage(foe, foe, vec3Zero, "damage_7", 1.0f, -1);
        EXPECT_EQ(CountOfClassName("harvester_torso") - torsos, gib ? 0 : 1);
        EXPECT_EQ(harvester->IsHidden(), !gib);
        if (!gib) {
            EXPECT_EQ(harvester->health, 0);
            EXPECT_EQ(harvester->targets.Num(), 0) << "the torso took the targets";
        }
        delete foe;
    }
}

// The torso takes the harvester's place: its targets by name, its passageway health and count as integers, its
// origin and axis; the harvester keeps no targets, hides with no health and goes 3 s later.
TEST_F(Harvester, ThePoppedTorsoTakesOverTheTargetsAndThePassagewayState) {
    SpawnPlain("func_fx", zkVec3(200, 0, 1), {{"name", "mark_a"}});
    SpawnPlain("func_fx", zkVec3(200, 50, 1), {{"name", "mark_b"}});
    wqHarvesterSimple* harvester = SpawnHarvester(zkVec3(10, 20, 1), {{"target", "mark_a"}, {"target1", "mark_b"}});
    // Runs the queued events, after which the assertion below finds both target names resolved to
    // entities.
    zkEvent::ServiceEvents();
    ASSERT_EQ(harvester->targets.Num(), 2);
    harvester->passageCount = 2;
    // The fraction is chosen to tell cutting from rounding: 37.8 has to reach the torso as "37",
    // where rounding would give "38".
    harvester->AI_PASSAGEWAY_HEALTH.Set(37.8f);
    const zkEventDef* remove = zkEventDef::FindEvent("<immediateremove>");
    harvester->StartPreDeath();
    zkEntity* torso = nullptr;
    // StartPreDeath hands nothing back, so the torso is looked up in the list of spawned entities
    // by its class name.
    for (zkEntity* ent = gameLocal.spawnedList.Next(); ent != nullptr; ent = ent->spawnedNode.Next()) {
        if (std::string(ent->spawnArgs.GetString("classname", "")) == "harvester_torso") {
            torso = ent;
        }
    }
    ASSERT_NE(torso, nullptr);
    // The state is handed over as spawn keys, so everything is compared as text. Origin and
    // rotation go through the same two-decimal form as the expected values.
    const struct {
        const char* key;
        std::string value;
    } keys[] = {{"target", "mark_a"},
                {"target1", "mark_b"},
                {"passage_health", "37"},
                {"passage_count", "2"},
                {"origin", harvester->GetPhysics()->GetOrigin().ToString(2)},
                {"rotation", harvester->GetPhysics()->GetAxis().ToString(2)}};
    for (const auto& k : keys) {
        EXPECT_EQ(std::string(torso->spawnArgs.GetString(k.key, "")), k.value) << k.key;
    }
    EXPECT_EQ(harvester->targets.Num(), 0);
    EXPECT_EQ(harvester->health, 0);
    EXPECT_TRUE(harvester->IsHidden());
    // The removal is queued and has not run yet, which is why the harvester can still be examined
    // in the lines above.
    EXPECT_EQ(zkEvent::NumQueuedEvents(harvester, remove), 1);
}

TEST_F(Harvester, TheGibFrameCommandSetsGibOnDeath) {
    wqHarvesterSimple* harvester = SpawnHarvester(zkVec3(0, 0, 1), {{"model", "ai_harvester"}});
    const int die = harvester->animator.GetAnim("die");
    ASSERT_NE(die, 0);
    EXPECT_FALSE(harvester->gibOnDeath);
    // The death anim is played by hand with no damage dealt, so the flag can come only from the
    // anim's own frame command, reached within the four frames below.
    harvester->animator.PlayAnim(ANIMCHANNEL_ALL, die, gameLocal.time, 0);
    Frames(4);
    EXPECT_TRUE(harvester->gibOnDeath);
}

TEST_F(Harvester, TheTorsoErrorsAreGameErrors) {
    // Two separate failures with their own messages: a name with no definition at all, and a
    // definition that exists but does not yield a torso.
    wqHarvesterSimple* harvester = SpawnHarvester(zkVec3(0, 0, 1), {{"def_torso", "no_torso"}});
    EXPECT_EQ(GameError([&] { harvester->StartPreDeath(); }), "Unknown def_torso:  no_torso\n");
    wqHarvesterSimple* broken = SpawnHarvester(zkVec3(200, 0, 1), {{"def_torso", "broken_torso"}});
    EXPECT_EQ(GameError([&] { broken->StartPreDeath(); }), "Failed to spawn ai torso.");
}

TEST_F(Harvester, FreezingDamageBlocksThePreDeathAndTheForcedGib) {
    wqHarvesterSimple* harvester = SpawnHarvester(zkVec3(0, 0, 1), {{"can_freeze", "1"}, {"predeath_thresh", "95"}});
    zkActor* foe = SpawnVictim(zkVec3(300, 0, 1), {});
    harvester->Damage(foe, foe, vec3Zero, "damage_freeze", 1.0f, -1);
    // The fallback is an empty string, so a "0" here proves that the key was actually written, not
    // merely absent.
    EXPECT_STREQ(harvester->spawnArgs.GetString("bAlwaysGib", ""), "0");
    EXPECT_FALSE(harvester->IsHidden()) << "no torso popped";
}

TEST_F(Harvester, SmokesFollowThePassagewayHealth) {
    wqHarvesterSimple* harvester = SpawnHarvester(zkVec3(0, 0, 1), {{"smokes", "1"}});
    // This value is the threshold the smokes go by. Health then runs 99, 92, 91 and, after the
    // reset to 99, 98, which crosses 95 once in each direction.
    harvester->AI_PASSAGEWAY_HEALTH.Set(95.0f);
    zkActor* foe = SpawnVictim(zkVec3(300, 0, 1), {});
    harvester->Damage(foe, foe, vec3Zero, "damage_1", 1.0f, -1);
    EXPECT_EQ(CountOfClassName("func_fx"), 0) << "99 is above 95";
    harvester->Damage(foe, foe, vec3Zero, "damage_7", 1.0f, -1);
    EXPECT_EQ(CountOfClassName("func_fx"), 4) << "92: one smoke on each leg";
    for (int leg = 0; leg < wqHarvesterSimple::LEG_COUNT; leg++) {
        EXPECT_NE(harvester->SmokeFx(leg), nullptr) << leg;
    }
    harvester->Damage(foe, foe, vec3Zero, "damage_1", 1.0f, -1);
    EXPECT_EQ(CountOfClassName("func_fx"), 4) << "no second set";
    harvester->health = 99;
    harvester->Damage(foe, foe, vec3Zero, "damage_1", 1.0f, -1);
    // The effects are counted after a frame has run, which gives their removal time to take place.
    Frame();
    EXPECT_EQ(CountOfClassName("func_fx"), 0) << "98 is above 95 again";
    EXPECT_EQ(harvester->SmokeFx(0), nullptr);
}

TEST_F(Harvester, TheSavedFieldsComeBackInOrder) {
    wqHarvesterSimple* harvester = SpawnHarvester(zkVec3(0, 0, 1), {{"smokes", "1"}});
    zkEntity* mark = SpawnPlain("func_fx", zkVec3(100, 100, 1));
    // The two flags differ from each other, the numbers are all different and the two handles name
    // different entities. A field read out of turn would then land on a wrong value.
    harvester->preDeathAllowed = false;
    harvester->lastAntiProjectileTime = 1234;
    harvester->passageCount = 3;
    harvester->gibOnDeath = true;
    harvester->lastExitTime = 777;
    harvester->lastPassageway = gameLocal.HandleOf(mark);
    harvester->designatedPassageway = gameLocal.HandleOf(harvester);
    // The copy is spawned without the "smokes" key that the original has, which is what lets the
    // last check tell a spawn key from a saved value.
    wqHarvesterSimple* copy = SpawnHarvester(zkVec3(300, 300, 1));
    EXPECT_EQ(CarrySave(harvester, copy), 0);
    EXPECT_FALSE(copy->preDeathAllowed);
    EXPECT_EQ(copy->lastAntiProjectileTime, 1234);
    EXPECT_EQ(copy->passageCount, 3);
    EXPECT_TRUE(copy->gibOnDeath);
    EXPECT_EQ(copy->lastExitTime, 777);
    EXPECT_EQ(copy->LastPassageway(), mark);
    EXPECT_EQ(copy->DesignatedPassageway(), harvester);
    EXPECT_FALSE(copy->smokes) << "read again from the copy's own spawn keys";
}

TEST_F(Harvester, ItsWalkStrikesOnlyAnEnemyInsideItsMeleeBox) {
    // The shared check picks the places itself, so it is given a way to spawn a harvester and not
    // a finished one.
    ExpectContactBiteOnlyInsideTheMeleeBox([&](const zkVec3& at) { return SpawnHarvester(at); });
}

TEST_F(Harvester, WalkingIntoAnotherHarvesterStopsTheMoveAtOnce) {
    wqHarvesterSimple* walker = SpawnHarvester(zkVec3(0, 0, 1));
    SpawnHarvester(zkVec3(60, 0, 1));
    Frames(3);
    Walk(walker);
    // The goal at 400 lies behind the other harvester at 60, so the straight way there leads into
    // it.
    ASSERT_TRUE(walker->MoveToPosition(zkVec3(400, 0, 1), false));
    // At most 120 frames of 16 ms, nearly two seconds. The loop ends sooner once the move is given
    // up, and the check after it tells the two endings apart.
    for (int frame = 0; frame < 120 && walker->move.command != MOVE_NONE; frame++) {
        Frame();
    }
    EXPECT_EQ(walker->move.command, MOVE_NONE) << "blocked by its fellow, it stops";
    EXPECT_EQ(walker->move.status, MOVERESULT_BLOCKED_MONSTER);
    // The limit is 28.5: the fellow's 60, less 32 for the distance between the two origins at
    // contact, plus half a unit of slack.
    EXPECT_LT(walker->GetPhysics()->GetOrigin().x, 60.0f - 32.0f + 0.5f) << "and never passes through";
}

}  // namespace
