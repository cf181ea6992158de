// Monsters finding and using reactions on the AI hall: the best reaction by
// score, nearness and spawn order, the requirements that rule a reaction
// out, exclusive reactions handed over when their user dies, the positions
// and touch boxes, and each cause performed on arrival (touch, use of a
// console or of something unusable, an animation), with the script flags.

#include <gtest/gtest.h>

#include <string>

#include "game/GameCVars.h"
#include "game/physics/Physics.h"
#include "game/specific/consoles/Console.h"
#include "game/specific/vehicles/Vehicle.h"
#include "tests/game/specific/reactions/ReactionFixture.h"

// A vehicle that takes any pilot, for the reactions that board one.
class ReactionTestCraft : public wqVehicle {
    ZK_CLASS_PROTOTYPE(ReactionTestCraft)

public:
    bool WillAcceptPilot(zkEntity*) override { return true; }
};

// Registers the class under its name, which is how the "spawnclass" key of react_craft finds it.
ZK_CLASS_DECLARATION(wqVehicle, ReactionTestCraft)
ZK_END_CLASS

namespace {

// Used only by the boarding test, which adds these before it starts the hall. The craft offers
// react_board through a def_reaction key given at spawn, not through its def.
constexpr const char* CRAFT_DEFS = R"(
entityDef react_craft {
    "spawnclass" "ReactionTestCraft"
    "clipmodel" "models/test_box16"
    "mins" "-32 -32 -16"
    "maxs" "32 32 16"
    "health" "100"
    "maxPower" "100"
    "offset_pilot" "8 0 4"
    "nodrop" "1"
    "def_fireInfo" "react_craft_fire"
    "def_fireInfoAI" "react_craft_fire"
}
entityDef react_craft_fire { "ammoRequired" "10" "fireRate" "0.25" "muzzleOffset1" "10 0 0" }
entityDef react_board { "effect" "Vehicle" "cause" "Use" }
)";

using reactiontest::ReactionWorld;

// Reads the actor's protected pain switch of another actor.
struct PainPeek : zkActor {
    // Naming the member through the derived class is what grants access to it. The resulting
    // pointer has the type of a zkActor member, so it applies to any actor without a cast.
    static bool Of(zkActor* actor) { return actor->*(&PainPeek::allowPain); }
};
bool PainOf(zkActor* actor) { return PainPeek::Of(actor); }

class MonsterReactions : public ReactionWorld {
protected:
    // Calls "useReaction" once a frame until the monster stops using it; the frames it took.
    int UseUntilDone(wqMonsterAI* monster, int maxFrames) {
        // The flag is read right after the call and before the frame, so a reaction that ends on
        // the first call returns 1. A result of maxFrames + 1 means that it never ended.
        for (int i = 1; i <= maxFrames; i++) {
            monster->Event_UseReaction();
            if (!monster->AI_USING_REACTION.Get()) {
                return i;
            }
            Frame();
        }
        return maxFrames + 1;
    }
};

TEST_F(MonsterReactions, TheNearerReactionWinsAndOnEqualDistanceTheLaterOne) {
    StartHall();
    wqMonsterAI* monster = Reactor(zkVec3(0, 0, 1));
    // The nearer offer is spawned second, so this pair alone would also pass if only spawn order
    // counted. The twin and the reload below separate the two rules.
    zkEntity* far = Offer(zkVec3(300, 0, 0), {{"def_reaction", "react_touch"}});
    zkEntity* near = Offer(zkVec3(0, 200, 0), {{"def_reaction", "react_touch"}});
    EXPECT_EQ(monster->FindReaction("HaveFun"), near);
    EXPECT_EQ(gameLocal.EntityForHandle(monster->reactionEntity), near);
    EXPECT_EQ(monster->reactionIndex, 0);
    (void)far;

    // Mirrored to the other side of the monster, 200 units away like near, so only spawn order can
    // decide between them.
    zkEntity* twin = Offer(zkVec3(0, -200, 0), {{"def_reaction", "react_touch"}});
    EXPECT_EQ(monster->FindReaction("HaveFun"), twin) << "equal distance: the later entity";
    // Reloading the earlier entity's reactions must not make it "later": spawn order decides.
    near->LoadReactions();
    EXPECT_EQ(monster->FindReaction("HaveFun"), twin);
}

TEST_F(MonsterReactions, WithinOneEntityTheLaterOfEqualReactionsIsChosen) {
    StartHall();
    wqMonsterAI* monster = Reactor(zkVec3(0, 0, 1));
    zkEntity* ent = Offer(zkVec3(0, 200, 0), {{"def_reaction", "react_touch"}, {"def_reaction1", "react_touch"}});
    // The effect is asked for in lower case on purpose: names match without regard to case.
    EXPECT_EQ(monster->FindReaction("havefun"), ent);
    EXPECT_EQ(monster->reactionIndex, 1);
}

TEST_F(MonsterReactions, DisabledDormantAndInactiveOffersAreSkipped) {
    StartHall();
    wqMonsterAI* monster = Reactor(zkVec3(0, 0, 1));
    // The three unusable offers stand at 100, 110 and 120 units and the usable one at 400. If any
    // of the three were let through, nearness would make it win.
    zkEntity* disabled = Offer(zkVec3(0, 100, 0), {{"def_reaction", "react_touch"}, {"reaction_enabled", "0"}});
    zkEntity* dormant = Offer(zkVec3(0, 110, 0), {{"def_reaction", "react_touch"}});
    dormant->entityFlags.isDormant = true;
    zkEntity* inactive = Offer(zkVec3(0, 120, 0), {{"def_reaction", "react_touch"}});
    inactive->reactions[0]->active = false;
    zkEntity* usable = Offer(zkVec3(0, 400, 0), {{"def_reaction", "react_touch"}});
    EXPECT_EQ(monster->FindReaction("HaveFun"), usable);
    (void)disabled;
}

TEST_F(MonsterReactions, UnknownAndUnsupportedEffects) {
    StartHall();
    wqMonsterAI* monster = Reactor(zkVec3(0, 0, 1));
    // A known value set beforehand, so that a failed search that wrote to the index would show.
    monster->reactionIndex = -1;
    EXPECT_EQ(monster->FindReaction("Dance"), nullptr);
    EXPECT_TRUE(Warned("unknown effect 'Dance' requested from FindReaction"));
    EXPECT_EQ(monster->reactionIndex, -1) << "a failed search leaves the selection";
    EXPECT_EQ(monster->FindReaction("CallBackup"), nullptr) << "nothing offers it: no error";
    Offer(zkVec3(0, 100, 0), {{"def_reaction", "react_backup"}});
    Offer(zkVec3(0, 100, 0), {{"def_reaction", "react_broadcast"}});
    // The same request returned null a moment ago. The error is raised only once an entity offers
    // the unsupported effect, so the offers must be spawned between the two checks.
    EXPECT_EQ(GameError([&] { monster->FindReaction("CallBackup"); }),
              "effect 'CallBackup' not supported yet under simple_ai");
    EXPECT_EQ(GameError([&] { monster->FindReaction("BroadcastTargetMsgs"); }),
              "effect 'BroadcastTargetMsgs' not supported yet under simple_ai");
}

TEST_F(MonsterReactions, RequirementsRuleReactionsOut) {
    StartHall();
    // The monster's own key is what reaction_req_key compares with: the requirement holds a key
    // name and the value wanted, separated by a space.
    wqMonsterAI* monster = Reactor(zkVec3(0, 0, 1), {{"team_colour", "blue"}});
    // Every offer stands 200 units away. A listener radius of 100 is therefore too small and 300
    // is enough, while a minimum radius of 300 puts the monster too close. The two attack
    // requirements fail because this monster has neither attack.
    const struct {
        Keys keys;
        bool found;
    } cases[] = {
        {{{"reaction_req_key", "team_colour blue"}}, true},
        {{{"reaction_req_key", "team_colour red"}}, false},
        {{{"reaction_req_key", "missing_key blue"}}, false},
        {{{"reaction_req_anim", "hold"}}, true},
        {{{"reaction_req_anim", "somersault"}}, false},
        {{{"reaction_req_rangeattack", "1"}}, false},
        {{{"reaction_req_meleeattack", "1"}}, false},
        {{{"reaction_listener_radius", "100"}}, false},
        {{{"reaction_listener_radius", "300"}}, true},
        {{{"reaction_listener_min_radius", "300"}}, false},
    };
    for (const auto& c : cases) {
        Keys keys = {{"def_reaction", "react_touch"}};
        keys.insert(keys.end(), c.keys.begin(), c.keys.end());
        zkEntity* ent = Offer(zkVec3(0, 200, 0), keys);
        EXPECT_EQ(monster->FindReaction("HaveFun") == ent, c.found) << c.keys[0].first << " " << c.keys[0].second;
        // Removal is posted, so a frame must run before the next case. Otherwise the old offer
        // would still be there at the same distance and could affect the next search.
        ent->PostEventMS(&EV_ImmediateRemove, 0);
        Frame();
    }
}

// A reaction that needs sight must be seen, whether a prop (no health, as consoles) or a
// living monster offers it; only a dead actor's offer is spared the look.
TEST_F(MonsterReactions, NeedingSightCountsForPropsAndLiveActorsButNotTheDead) {
    StartHall();
    // Yaw 90 looks along +y, where the offers stand, and 270 looks the opposite way. The two
    // monsters differ in facing and stand on opposite sides of x = 0.
    wqMonsterAI* facing = Reactor(zkVec3(-60, 0, 1), {{"angle", "90"}});
    wqMonsterAI* turnedAway = Reactor(zkVec3(60, 0, 1), {{"angle", "270"}});
    const Keys seen = {{"def_reaction", "react_touch"}, {"reaction_req_can_see", "1"}};
    zkEntity* prop = Offer(zkVec3(0, 200, 0), seen);
    wqMonsterAI* live = Reactor(zkVec3(0, 300, 1), seen);
    wqMonsterAI* dead = Reactor(zkVec3(80, 300, 1), seen);
    // Setting health to zero is enough to count as dead here; no death code has to run.
    dead->health = 0;
    const struct {
        const char* name;
        zkEntity* offer;
        int seenScore;
        int unseenScore;
    } cases[] = {
        {"a prop", prop, wqMonsterAI::REACTION_SCORE_USABLE, 0},
        {"a live monster", live, wqMonsterAI::REACTION_SCORE_USABLE, 0},
        {"a dead monster", dead, wqMonsterAI::REACTION_SCORE_USABLE, wqMonsterAI::REACTION_SCORE_USABLE},
    };
    for (const auto& c : cases) {
        ASSERT_GT(c.offer->reactions.Num(), 0) << c.name;
        // Scores a single reaction without the search, so the other offers cannot hide the result.
        // Zero means that the monster cannot use it.
        EXPECT_EQ(facing->CheckReaction(c.offer->reactions[0]), c.seenScore) << c.name;
        EXPECT_EQ(turnedAway->CheckReaction(c.offer->reactions[0]), c.unseenScore) << c.name;
    }
}

TEST_F(MonsterReactions, ARangeReactionNeedsARangeAttackAndBecomesTheShootTarget) {
    StartHall();
    wqMonsterAI* monster = Reactor(zkVec3(0, 0, 1));
    zkEntity* ent = Offer(zkVec3(0, 200, 0), {{"def_reaction", "react_touch"}, {"reaction_req_rangeattack", "1"}});
    EXPECT_EQ(monster->FindReaction("HaveFun"), nullptr);
    // The need for a range attack is checked against this script flag, so setting it is enough to
    // make the same offer usable.
    monster->AI_HAS_RANGE_ATTACK.Set(true);
    EXPECT_EQ(monster->FindReaction("HaveFun"), ent);
    EXPECT_EQ(gameLocal.EntityForHandle(monster->shootTarget), ent);
    // At 100 units it is nearer than the range offer at 200 and wins the next search. That search
    // then has to drop the target left by the previous one.
    zkEntity* plain = Offer(zkVec3(0, 100, 0), {{"def_reaction", "react_touch"}});
    EXPECT_EQ(monster->CheckReaction(plain->reactions[0]), wqMonsterAI::REACTION_SCORE_USABLE);
    EXPECT_EQ(monster->FindReaction("HaveFun"), plain);
    EXPECT_EQ(monster->shootTarget, 0) << "a reaction without the range need clears the target";
}

TEST_F(MonsterReactions, DamageIsOfferedOnlyByConsoles) {
    StartHall();
    wqMonsterAI* monster = Reactor(zkVec3(0, 0, 1));
    // The same reaction on a plain prop, which is also nearer than the console, is not accepted.
    // The kind of entity decides, not the definition.
    Offer(zkVec3(0, 100, 0), {{"def_reaction", "react_console"}});
    EXPECT_EQ(monster->FindReaction("Damage"), nullptr);
    zkEntity* console = SpawnNamed("test_console", "panel", zkVec3(0, 300, 0), {{"def_reaction", "react_console"}});
    ASSERT_TRUE(console->IsType(wqConsole::Type));
    EXPECT_EQ(monster->FindReaction("Damage"), console);
}

TEST_F(MonsterReactions, AnExclusiveReactionPassesToTheNextMonsterWhenItsUserDies) {
    StartHall();
    wqMonsterAI* first = Reactor(zkVec3(0, 0, 1));
    wqMonsterAI* second = Reactor(zkVec3(0, -100, 1));
    zkEntity* ent = Offer(zkVec3(0, 200, 0), {{"def_reaction", "react_touch"}, {"reaction_exclusive", "1"}});
    // Finding a reaction does not claim it. The user is written by the first Event_UseReaction,
    // even though the monster still has to walk there.
    ASSERT_EQ(first->FindReaction("HaveFun"), ent);
    first->Event_UseReaction();
    EXPECT_EQ(gameLocal.EntityForHandle(ent->reactions[0]->user), first);
    EXPECT_EQ(second->FindReaction("HaveFun"), nullptr) << "held by a living monster";
    EXPECT_EQ(first->FindReaction("HaveFun"), ent) << "its own user still finds it";

    // Only the health changes; nothing tells the reaction. The second monster's search notices the
    // dead user and clears the handle, leaving the reaction free until that monster uses it.
    first->health = 0;
    EXPECT_EQ(second->FindReaction("HaveFun"), ent);
    EXPECT_EQ(ent->reactions[0]->user, 0) << "the dead user is dropped";
    second->Event_UseReaction();
    EXPECT_EQ(gameLocal.EntityForHandle(ent->reactions[0]->user), second);
}

TEST_F(MonsterReactions, UseStopsWhenAnotherLivingMonsterHoldsTheReaction) {
    StartHall();
    wqMonsterAI* first = Reactor(zkVec3(0, 0, 1));
    wqMonsterAI* second = Reactor(zkVec3(0, -100, 1));
    zkEntity* ent = Offer(zkVec3(0, 200, 0), {{"def_reaction", "react_touch"}, {"reaction_exclusive", "1"}});
    // Both monsters select the reaction while it is still free, which is possible because a search
    // reserves nothing. Ownership must therefore be checked again on use: first claims it, and
    // second gives up without taking it over.
    ASSERT_EQ(second->FindReaction("HaveFun"), ent);
    ASSERT_EQ(first->FindReaction("HaveFun"), ent);
    first->Event_UseReaction();
    second->Event_UseReaction();
    EXPECT_FALSE(second->AI_USING_REACTION.Get());
    EXPECT_EQ(gameLocal.EntityForHandle(ent->reactions[0]->user), first);
}

TEST_F(MonsterReactions, VolumesMustBeTouchedByTheMonsterAndByItsEnemy) {
    StartHall();
    wqMonsterAI* monster = Reactor(zkVec3(0, 0, 1));
    // Volumes are matched by entity name through the reaction's keys. One surrounds the monster's
    // place at the origin, the other lies where only the enemy is later moved.
    SpawnNamed("test_volume", "around_monster", zkVec3(0, 0, 0));
    SpawnNamed("test_volume", "far_corner", zkVec3(500, 500, 0));
    zkEntity* mine = Offer(zkVec3(0, 200, 0), {{"def_reaction", "react_touch"},
                                               {"reaction_listener_volume", "around_monster"}});
    EXPECT_EQ(monster->FindReaction("HaveFun"), mine);
    mine->PostEventMS(&EV_ImmediateRemove, 0);
    Frame();
    zkEntity* away = Offer(zkVec3(0, 200, 0), {{"def_reaction", "react_touch"},
                                               {"reaction_listener_volume", "far_corner"}});
    EXPECT_EQ(monster->FindReaction("HaveFun"), nullptr);
    away->PostEventMS(&EV_ImmediateRemove, 0);
    Frame();

    zkEntity* enemyNeeds = Offer(zkVec3(0, 200, 0), {{"def_reaction", "react_touch"},
                                                     {"reaction_effect_volume", "far_corner"}});
    EXPECT_EQ(monster->FindReaction("HaveFun"), enemyNeeds) << "without an enemy the enemy's volumes do not count";
    // Setting an enemy turns the effect volume into a real condition. At (-300, 0) the enemy is
    // outside far_corner and the offer is lost; moved to (500, 500) it touches the volume and the
    // offer returns.
    zkActor* foe = SpawnTarget(zkVec3(-300, 0, 1));
    monster->SetEnemy(foe);
    EXPECT_EQ(monster->FindReaction("HaveFun"), nullptr);
    foe->SetOrigin(zkVec3(500, 500, 1));
    EXPECT_EQ(monster->FindReaction("HaveFun"), enemyNeeds);
}

TEST_F(MonsterReactions, DamageEnemyIsLimitedByTheEnemysDistanceFromTheReaction) {
    StartHall();
    wqMonsterAI* monster = Reactor(zkVec3(0, 0, 1));
    // The reaction_effect key on the entity replaces the effect of the definition, so react_touch
    // is found here under DamageEnemy.
    zkEntity* ent = Offer(zkVec3(0, 200, 0), {{"def_reaction", "react_touch"},
                                              {"reaction_effect", "DamageEnemy"},
                                              {"reaction_effect_radius", "150"}});
    EXPECT_EQ(monster->FindReaction("DamageEnemy"), ent) << "no enemy: no limit";
    // The radius is measured from the reaction, not from the monster. At y = 500 the enemy is
    // about 300 from the entity and beyond 150; at y = 300 it is about 100 away and within it.
    zkActor* foe = SpawnTarget(zkVec3(0, 500, 1));
    monster->SetEnemy(foe);
    EXPECT_EQ(monster->FindReaction("DamageEnemy"), nullptr);
    foe->SetOrigin(zkVec3(0, 300, 1));
    EXPECT_EQ(monster->FindReaction("DamageEnemy"), ent);
}

TEST_F(MonsterReactions, PositionsFollowTheirKindAndOffsets) {
    StartHall();
    wqMonsterAI* monster = Reactor(zkVec3(-200, 0, 1));
    zkEntity* ent = Offer(zkVec3(0, 0, 1), {{"angle", "90"}});
    zkDict keys;
    // The offset is forward 10 and up 5. With the entity at height 1 and turned to yaw 90, forward
    // becomes +y, which gives (0, 10, 6).
    keys.Set("touchoffset_all", "10 0 5");
    wqReactionDescription* d = gameLocal.reactionHandler->CreateDescription("spot", keys);
    const auto near = [](const zkVec3& a, const zkVec3& b) { return (a - b).Length() < 0.01f; };

    EXPECT_PRED2(near, monster->GetReactionPosition(ent, d), zkVec3(0, 10, 6)) << "other kinds turn with the entity";
    // The kind is changed on the same description, so only the direction of the forward offset
    // varies. The monster stands at x = -200, which turns the 10 units toward -x.
    d->positionKind = "direct";
    EXPECT_PRED2(near, monster->GetReactionPosition(ent, d), zkVec3(-10, 0, 6)) << "toward the monster";
    d->positionKind = "cover";
    EXPECT_PRED2(near, monster->GetReactionPosition(ent, d), zkVec3(0, 10, 6)) << "cover without an enemy";
    // An enemy at y = -300 makes away point to +y, the same result as without an enemy. The second
    // place, at x = 300, turns it to -x and shows that the enemy really is used.
    zkActor* foe = SpawnTarget(zkVec3(0, -300, 1));
    monster->SetEnemy(foe);
    EXPECT_PRED2(near, monster->GetReactionPosition(ent, d), zkVec3(0, 10, 6)) << "away from the enemy";
    foe->SetOrigin(zkVec3(300, 0, 1));
    EXPECT_PRED2(near, monster->GetReactionPosition(ent, d), zkVec3(-10, 0, 6));

    d->positionKind = "";
    // Clears the "all" offset so that the one named after the monster's def is used. Turned by the
    // entity's yaw of 90, (0, 20, 0) becomes (-20, 0, 0).
    d->offsets.Clear();
    d->offsets.Set("test_reactor", "0 20 0");
    EXPECT_PRED2(near, monster->GetReactionPosition(ent, d), zkVec3(-20, 0, 1)) << "the def-named offset";
    // If a zero "all" were taken as a real offset, the position would be the entity's own origin,
    // (0, 0, 1).
    d->offsets.Set("all", "0 0 0");
    EXPECT_PRED2(near, monster->GetReactionPosition(ent, d), zkVec3(-20, 0, 1)) << "a zero 'all' counts as none";
}

TEST_F(MonsterReactions, TouchBoxesGrowAndAreTestedAroundThePosition) {
    StartHall();
    wqMonsterAI* monster = Reactor(zkVec3(0, 0, 1));
    zkDict keys;
    wqReactionDescription* d = gameLocal.reactionHandler->CreateDescription("box", keys);
    zkBounds box;
    // Without corners in the offsets the call returns false, so callers must check the result
    // before they use the box.
    EXPECT_FALSE(monster->GetReactionBounds(d, box));
    d->offsets.Set("min_test_reactor", "-10 -10 0");
    EXPECT_FALSE(monster->GetReactionBounds(d, box)) << "both corners are needed";
    d->offsets.Set("max_test_reactor", "10 10 20");
    ASSERT_TRUE(monster->GetReactionBounds(d, box));
    // The corners grow by 16 sideways, 8 down and 64 up: -10 - 16 = -26 and 0 - 8 = -8 for the
    // minimum, 10 + 16 = 26 and 20 + 64 = 84 for the maximum.
    EXPECT_EQ(box.min, zkVec3(-26, -26, -8));
    EXPECT_EQ(box.max, zkVec3(26, 26, 84));
    // Placed at x = 40 the box begins at 40 - 26 = 14, inside the monster's reach of 16. At x = 60
    // it begins at 34 and misses.
    EXPECT_TRUE(monster->IsTouchingBounds(zkVec3(40, 0, 0), box)) << "the monster's box reaches 16 units";
    EXPECT_FALSE(monster->IsTouchingBounds(zkVec3(60, 0, 0), box));
}

TEST_F(MonsterReactions, TouchingWalksThereAndFinishesWithTheFinishKey) {
    StartHall();
    wqMonsterAI* monster = Reactor(zkVec3(-200, 0, 1));
    aitest::AIWorld::Walk(monster);
    // The offset puts the goal at x = -40, so the monster walks about 160 units from -200 and
    // should end up around 40 from the entity, well under the limit of 80 checked below.
    zkEntity* ent = Offer(zkVec3(0, 0, 0), {{"def_reaction", "react_touch"},
                                            {"reaction_touchoffset_all", "-40 0 0"},
                                            {"reaction_finish_key", "visited yes"},
                                            {"react_inuse", "1"}});
    ASSERT_EQ(monster->FindReaction("HaveFun"), ent);
    monster->Event_UseReaction();
    EXPECT_TRUE(monster->AI_USING_REACTION.Get());
    EXPECT_EQ(monster->move.command, MOVE_TO_POSITION) << "not there yet: it walks";
    // The reaction is performed only when a later call finds the monster arrived, so the event has
    // to be repeated between frames. Giving up returns 601, which fails the next check.
    const int frames = UseUntilDone(monster, 600);
    EXPECT_LE(frames, 600);
    EXPECT_FALSE(monster->AI_USING_REACTION.Get());
    // The finish key is written to the monster's spawn keys, while react_inuse is reset on the
    // entity that offered the reaction.
    EXPECT_STREQ(monster->spawnArgs.GetString("visited"), "yes");
    EXPECT_STREQ(ent->spawnArgs.GetString("react_inuse"), "0");
    EXPECT_LT((monster->GetPhysics()->GetOrigin() - ent->GetPhysics()->GetOrigin()).Length(), 80.0f);
}

TEST_F(MonsterReactions, ArrivingSnapsAndFacesAsTheReactionAsks) {
    StartHall();
    wqMonsterAI* monster = Reactor(zkVec3(0, 0, 1));
    // The safe bounds of 64 units around the goal (30, -20, 0) already contain the monster at the
    // origin, so it counts as arrived on the first call. That lets the snap and the turn be tested
    // without walking.
    zkEntity* ent = Offer(zkVec3(30, 0, 0), {{"def_reaction", "react_use"},
                                             {"reaction_cause", "None"},
                                             {"reaction_snap_to_point", "1"},
                                             {"reaction_anim_face_cause_dir", "1"},
                                             {"reaction_touchoffset_all", "0 -20 0"},
                                             {"reaction_safebound_min_test_reactor", "-64 -64 -8"},
                                             {"reaction_safebound_max_test_reactor", "64 64 8"}});
    ASSERT_EQ(monster->FindReaction("Heal"), ent);
    monster->Event_UseReaction();
    EXPECT_EQ(monster->GetPhysics()->GetOrigin(), zkVec3(30, -20, 0)) << "moved onto the position";
    // From the snapped point (30, -20) the entity at (30, 0) lies straight along +y, hence 90.
    EXPECT_NEAR(monster->idealYaw, 90.0f, 0.01f) << "turned toward the entity";
    EXPECT_TRUE(monster->AI_USING_REACTION.Get()) << "the cause None does nothing more";

    // The reaction is still in use, so another call on arrival turns the monster again. Looking at
    // the entity from the snapped point would give 90; 45 comes from the entity's own axis.
    ent->spawnArgs.Set("face_dir", "1");
    ent->SetAxis(zkAngles(0, 45, 0).ToMat3());
    monster->Event_UseReaction();
    EXPECT_NEAR(monster->idealYaw, 45.0f, 0.01f) << "face_dir takes the entity's own facing";
}

TEST_F(MonsterReactions, UsingAConsoleStartsItsUseAndUsingAnythingElseWarns) {
    StartHall();
    wqMonsterAI* monster = Reactor(zkVec3(0, 0, 1), {{"CanUseConsole", "1"}});
    auto* console = static_cast<wqConsole*>(
        SpawnNamed("test_console", "panel", zkVec3(20, 0, 0), {{"def_reaction", "react_console"}, {"reaction_safebound_min_test_reactor", "-64 -64 -8"}, {"reaction_safebound_max_test_reactor", "64 64 8"}}));
    ASSERT_EQ(monster->FindReaction("Damage"), console);
    // The monster stands within the safe bounds, so this one call both arrives and starts the
    // console. The reaction is over as soon as the console has its user.
    monster->Event_UseReaction();
    EXPECT_EQ(console->GetAIUser(), monster);
    EXPECT_FALSE(monster->AI_USING_REACTION.Get());

    wqMonsterAI* stranger = Reactor(zkVec3(0, 60, 1));
    auto* busy = static_cast<wqConsole*>(
        SpawnNamed("test_console", "panel2", zkVec3(0, 80, 0), {{"def_reaction", "react_console"}, {"reaction_safebound_min_test_reactor", "-64 -64 -8"}, {"reaction_safebound_max_test_reactor", "64 64 8"}}));
    // The search still offers the console to a monster that lacks CanUseConsole, and panel2 wins
    // because it is nearer than the first panel. The ability is checked only when the console is
    // used.
    ASSERT_EQ(stranger->FindReaction("Damage"), busy);
    stranger->Event_UseReaction();
    EXPECT_EQ(busy->GetAIUser(), nullptr) << "a monster without CanUseConsole may not use it";
    EXPECT_TRUE(stranger->AI_USING_REACTION.Get()) << "the reaction stays";

    zkEntity* rock = Offer(zkVec3(0, -20, 0), {{"def_reaction", "react_use"}, {"reaction_safebound_min_test_reactor", "-64 -64 -8"}, {"reaction_safebound_max_test_reactor", "64 64 8"}});
    wqMonsterAI* third = Reactor(zkVec3(0, -40, 1));
    ASSERT_EQ(third->FindReaction("Heal"), rock);
    third->Event_UseReaction();
    EXPECT_TRUE(Warned("\n AI TRIED TO USE UNUSABLE ENTITY!"));
    // An unusable entity ends the reaction, unlike the refused console above, which keeps it for
    // another try.
    EXPECT_FALSE(third->AI_USING_REACTION.Get());
}

TEST_F(MonsterReactions, UsingAVehicleBoardsItAndFinishes) {
    // The definitions must be known before the craft is spawned by name.
    decls.AddDefinitions(CRAFT_DEFS);
    StartHall();
    wqMonsterAI* monster = Reactor(zkVec3(0, 0, 1));
    zkEntity* craft = nullptr;
    // Spawning and boarding run inside GameError so that a game error appears as text in the
    // failed comparison. The craft hangs 19 units above the monster's origin, so its safe bounds
    // reach 32 down.
    ASSERT_EQ(GameError([&] {
                  craft = SpawnNamed("react_craft", "craft", zkVec3(60, 0, 20),
                                     {{"def_reaction", "react_board"},
                                      {"reaction_safebound_min_test_reactor", "-64 -64 -32"},
                                      {"reaction_safebound_max_test_reactor", "64 64 8"}});
              }),
              "");
    ASSERT_TRUE(craft->IsType(wqVehicle::Type));
    ASSERT_EQ(monster->FindReaction("Vehicle"), craft);
    ASSERT_EQ(GameError([&] { monster->Event_UseReaction(); }), "");
    EXPECT_TRUE(monster->InVehicle());
    EXPECT_FALSE(monster->AI_USING_REACTION.Get());
    // Boarding posts events that run in later frames, so an error in them would not show in the
    // call itself.
    EXPECT_EQ(GameError([&] { Frames(3); }), "") << "the pilot's start-up events run";
    EXPECT_TRUE(monster->InVehicle());
}

TEST_F(MonsterReactions, AnAnimationReactionPlaysWithoutPainAndEndsWithIdleStates) {
    StartHall();
    wqMonsterAI* monster = Reactor(zkVec3(0, 0, 1));
    zkEntity* ent = Offer(zkVec3(20, 0, 0), {{"def_reaction", "react_anim"}, {"reaction_safebound_min_test_reactor", "-64 -64 -8"}, {"reaction_safebound_max_test_reactor", "64 64 8"}});
    ASSERT_EQ(monster->FindReaction("Climb"), ent);
    // Pain is switched on first, so that its loss during the animation and its return afterwards
    // can both be seen.
    monster->ProcessEvent(zkEventDef::FindEvent("enablePain"));
    ASSERT_TRUE(PainOf(monster));
    monster->Event_UseReaction();
    EXPECT_TRUE(monster->AI_REACTION_ANIM.Get());
    EXPECT_FALSE(PainOf(monster));
    EXPECT_EQ(monster->animator.CurrentAnim(ANIMCHANNEL_TORSO)->AnimNum(), monster->animator.GetAnim("hold"));

    // Serves as a marker: starting a reaction resets the flags, but a call during one must leave
    // them alone, or a failure reported by the script would be lost.
    monster->AI_REACTION_FAILED.Set(true);
    monster->Event_UseReaction();
    EXPECT_TRUE(monster->AI_REACTION_FAILED.Get()) << "a second call while using keeps the flags";
    // The end of the animation is noticed inside Event_UseReaction, so the event is called after
    // each frame. The limit of 300 frames keeps a stuck animation from hanging the test.
    for (int i = 0; i < 300 && monster->AI_REACTION_ANIM.Get(); i++) {
        Frame();
        monster->Event_UseReaction();
    }
    EXPECT_FALSE(monster->AI_REACTION_ANIM.Get());
    EXPECT_TRUE(PainOf(monster));
    EXPECT_STREQ(monster->GetAnimState(ANIMCHANNEL_TORSO), "Torso_Idle");
    EXPECT_STREQ(monster->GetAnimState(ANIMCHANNEL_LEGS), "Legs_Idle");
}

TEST_F(MonsterReactions, AVanishedReactionClearsTheFlags) {
    StartHall();
    wqMonsterAI* monster = Reactor(zkVec3(0, 0, 1));
    zkEntity* ent = Offer(zkVec3(0, 200, 0), {{"def_reaction", "react_touch"}});
    ASSERT_EQ(monster->FindReaction("HaveFun"), ent);
    // Set beforehand so that the reset is visible. Once the entity is removed, the stored handle
    // no longer resolves, and the next use has to clear the state instead of reaching for the
    // entity.
    monster->AI_REACTION_FAILED.Set(true);
    ent->PostEventMS(&EV_ImmediateRemove, 0);
    Frame();
    monster->Event_UseReaction();
    EXPECT_FALSE(monster->AI_USING_REACTION.Get());
    EXPECT_FALSE(monster->AI_REACTION_FAILED.Get());
    EXPECT_FALSE(monster->HasValidReaction());
}

TEST_F(MonsterReactions, SpeechPlaysTheMatchingKeyAtMostEverySpeechWait) {
    StartHall();
    ScopedCVarValue talk{ai_skipSpeech, 0};
    // The sound key is built from the effect and the offering entity's speech_name: HaveFun and
    // fountain. The wait is given in seconds, so 3 becomes 3000 ms.
    wqMonsterAI* monster = Reactor(zkVec3(0, 0, 1), {{"snd_speech_HaveFun_fountain", "no_such_sound"},
                                                     {"speech_wait", "3"}});
    zkEntity* ent = Offer(zkVec3(0, 300, 0), {{"def_reaction", "react_touch"}, {"speech_name", "fountain"}});
    ASSERT_EQ(monster->FindReaction("HaveFun"), ent);
    Frame();
    // Taken with no frame before the call, so the expected time is exact. The second call comes
    // one frame later; had it spoken again, the next speech time would have moved on by that
    // frame.
    const int before = gameLocal.time;
    monster->Event_UseReaction();
    EXPECT_EQ(monster->nextSpeechTime, before + 3000);
    Frame();
    monster->Event_UseReaction();
    EXPECT_EQ(monster->nextSpeechTime, before + 3000) << "not again before the wait";
}

}  // namespace
