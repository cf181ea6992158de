// Harvesters travelling through passageways in the hall: entering hidden
// and unsolid, the exit candidates over time and by sight of the enemy,
// disabled and forced exits, a blocked exit retried, leaving at the exit
// point, the score of the passageway just used, the hurt entries lowering
// the passageway health, the stuck harvester and the travel errors.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "game/gamesys/Event.h"
#include "game/specific/monsters/harvester/Harvester.h"
#include "game/specific/reactions/Reaction.h"
#include "tests/collision/MapText.h"
#include "tests/game/specific/monsters/harvester/HarvesterFixture.h"

extern const zkEventDef EV_Activate;

namespace {

// Tests either run the clock through Advance, which lets passageway events happen, or add to
// gameLocal.time directly, which makes time pass while the harvester stays as it is.
class HarvesterPassageways : public harvestertest::HarvesterWorld {
protected:
    // Time moves on by the milliseconds and the events due by then run.
    static void Advance(int ms) {
        // Time goes in steps of 16 ms, so the end is rounded up: 200 ms takes 13 steps and moves
        // the clock 208 ms. The clock moves before the events are served, so an event due at the
        // new time runs in that same step, and one that posts another is followed up in later
        // steps.
        const int end = gameLocal.time + ms;
        while (gameLocal.time < end) {
            gameLocal.previousTime = gameLocal.time;
            gameLocal.time += 16;
            zkEvent::ServiceEvents();
        }
    }

    // The entrance with two targets, each with its own exit.
    void BuildTunnels() {
        west = Passage("west", zkVec3(-300, 300, 1));
        east = Passage("east", zkVec3(300, 300, 1));
        entrance = Passage("entrance", zkVec3(-300, -300, 1), {{"target", "west"}, {"target1", "east"}});
        // The targets are linked by events and not by the spawn itself, so without this frame the
        // entrance would have none. West and east are spawned first, so the names exist by then.
        Frame();
        ASSERT_EQ(entrance->targets.Num(), 2);
    }

    // The harvester goes in the way the passageway lets monsters in: two activations.
    void Enter(wqHarvesterSimple* harvester, wqAIPassageway* passage) {
        // The harvester counts as inside only after the second activation, so the check follows
        // both. A failed ASSERT_ leaves just this helper, and the calling test goes on.
        passage->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(harvester));
        passage->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(harvester));
        ASSERT_EQ(harvester->OccupiedPassageway(), passage);
    }

    // These stay null until BuildTunnels or the test itself assigns them; a test that spawns its
    // own passageways may leave some unset.
    wqAIPassageway* entrance = nullptr;
    wqAIPassageway* west = nullptr;
    wqAIPassageway* east = nullptr;
};

TEST_F(HarvesterPassageways, EnteringHidesTheHarvesterAndMakesItUnsolid) {
    BuildTunnels();
    wqHarvesterSimple* harvester = SpawnHarvester(zkVec3(-250, -300, 1), {{"health", "100"}});
    // Health is lowered after the spawn, so it is below the 100 the harvester started with and the
    // entry is counted in passageCount.
    harvester->health = 90;
    Enter(harvester, entrance);
    EXPECT_TRUE(harvester->IsHidden());
    EXPECT_EQ(harvester->GetPhysics()->GetContents(), 0);
    EXPECT_EQ(harvester->passageCount, 1) << "it entered hurt";
    // The harvester still occupies the entrance, so entering any passageway is refused, even a
    // different one. GameError hands back the text of the error for the comparison.
    EXPECT_EQ(GameError([&] { harvester->ProcessEvent(&EV_EnterPassageway, static_cast<zkEntity*>(west)); }),
              std::string(harvester->GetName()) + " tried to ENTER a passageway but already had a passageway!");
}

TEST_F(HarvesterPassageways, ASecondHurtEntryLowersThePassagewayHealthByAQuarter) {
    BuildTunnels();
    wqHarvesterSimple* harvester = SpawnHarvester(zkVec3(-250, -300, 1));
    // Worked through: the first hurt entry only raises the count and leaves 40, the second takes a
    // quarter off, 40 * 0.75 = 30.
    harvester->AI_PASSAGEWAY_HEALTH.Set(40.0f);
    harvester->health = 90;
    harvester->ProcessEvent(&EV_EnterPassageway, static_cast<zkEntity*>(entrance));
    EXPECT_EQ(harvester->AI_PASSAGEWAY_HEALTH.Get(), 40.0f) << "the first hurt entry";
    // Clearing the handle makes the harvester count as outside without an exit taking place.
    // Otherwise the second entry would end in the error for already having a passageway.
    harvester->passageway = 0;
    harvester->ProcessEvent(&EV_EnterPassageway, static_cast<zkEntity*>(entrance));
    EXPECT_EQ(harvester->passageCount, 2);
    EXPECT_EQ(harvester->AI_PASSAGEWAY_HEALTH.Get(), 30.0f);
}

TEST_F(HarvesterPassageways, OnlyTheEntrancesTargetsAreCandidatesForSevenSeconds) {
    BuildTunnels();
    wqHarvesterSimple* harvester = SpawnHarvester(zkVec3(-250, -300, 1));
    Enter(harvester, entrance);
    std::set<zkEntity*> early;
    // One call shows one candidate, so the results of many calls are gathered in a set. Comparing
    // whole sets checks both ways: each target turns up, and the entrance does not.
    for (int i = 0; i < 60; i++) {
        early.insert(harvester->ChooseExit(entrance));
    }
    EXPECT_EQ(early, (std::set<zkEntity*>{west, east}));
    // The clock is moved by hand past the 7000 ms limit and no events run. With Advance the
    // harvester would get the chance to leave, and there would be no entry left to measure from.
    gameLocal.time += 7100;
    std::set<zkEntity*> late;
    for (int i = 0; i < 90; i++) {
        late.insert(harvester->ChooseExit(entrance));
    }
    EXPECT_EQ(late, (std::set<zkEntity*>{entrance, west, east}));
}

// Walls in the hall: one always hides the enemy at (0, 300) from the east passageway, the other,
// when asked for, from the west one as well.
class HarvesterExitSight : public HarvesterPassageways {
protected:
    // The wall spans x 100 to 140 and y 250 to 350, across the line from the east passageway at x
    // 300 to the enemy at x 0, both at y 300. The second wall mirrors it at x -140 to -100 for the
    // west passageway.
    std::string ExtraBrushes() const override {
        std::string walls = BoxBrush(100, 250, 0, 140, 350, 128);
        if (westHidden) {
            walls += BoxBrush(-140, 250, 0, -100, 350, 128);
        }
        return walls;
    }

    // The exit chosen from the entrance with the seed, and whether the choice was made by sight
    // (the first draw of the seed at most 50).
    std::pair<zkEntity*, bool> ChooseWithSeed(wqHarvesterSimple* harvester, unsigned int seed) {
        // The seed is set twice: the first draw is taken here to learn its outcome, then the
        // generator is put back so ChooseExit draws the same number. This holds only while the
        // draw for sight is the first one ChooseExit makes; another draw before it would sort the
        // results wrongly. Values 0 to 50 count as sight, 51 of the 100 remainders.
        gameLocal.random = seed;
        const bool bySight = gameLocal.RandomInt() % 100 <= 50;
        gameLocal.random = seed;
        return {harvester->ChooseExit(entrance), bySight};
    }

    // Read by ExtraBrushes while the world is being built, so changing it after SetUp has no
    // effect on the walls.
    bool westHidden = false;
};

class HarvesterExitHidden : public HarvesterExitSight {
protected:
    // The flag has to be set before the base SetUp, which asks for the brushes.
    void SetUp() override {
        westHidden = true;
        HarvesterExitSight::SetUp();
    }
};

TEST_F(HarvesterExitSight, BySightOnlyATargetThatSeesTheEnemyIsAnExit) {
    BuildTunnels();
    wqHarvesterSimple* harvester = SpawnHarvester(zkVec3(-250, -300, 1));
    zkActor* foe = SpawnVictim(zkVec3(0, 300, 1));
    harvester->SetEnemy(foe);
    Enter(harvester, entrance);
    std::set<zkEntity*> bySight;
    std::set<zkEntity*> byChance;
    for (unsigned int seed = 1; seed <= 200; seed++) {
        // Cleared for each seed, so a position left by an earlier choice can't pass for one
        // written by this choice.
        harvester->visibleEnemyPos = vec3Zero;
        const auto [exit, sight] = ChooseWithSeed(harvester, seed);
        (sight ? bySight : byChance).insert(exit);
        if (sight) {
            EXPECT_EQ(harvester->visibleEnemyPos, foe->GetPhysics()->GetOrigin()) << "west saw it, seed " << seed;
        }
    }
    // East may be chosen by chance but not by sight, so keeping the two sets apart is what shows
    // the wall at work.
    EXPECT_EQ(bySight, std::set<zkEntity*>{west}) << "east is behind the wall";
    EXPECT_EQ(byChance, (std::set<zkEntity*>{west, east}));
}

TEST_F(HarvesterExitHidden, BySightWithTheEnemyHiddenFromEveryTargetTheExitIsTheEntrance) {
    BuildTunnels();
    wqHarvesterSimple* harvester = SpawnHarvester(zkVec3(-250, -300, 1));
    harvester->SetEnemy(SpawnVictim(zkVec3(0, 300, 1)));
    Enter(harvester, entrance);
    // The waits add up: the first round runs inside the seven seconds, when the entrance is no
    // ordinary candidate, and the second after them. The entrance is the answer in both, so it is
    // a fallback that does not depend on the time.
    for (const int wait : {0, 7100}) {
        gameLocal.time += wait;
        int sightChoices = 0;
        for (unsigned int seed = 1; seed <= 60; seed++) {
            const auto [exit, sight] = ChooseWithSeed(harvester, seed);
            if (sight) {
                sightChoices++;
                EXPECT_EQ(exit, entrance) << "after " << wait << " ms, seed " << seed;
            }
        }
        // Without this the loop would also pass if no seed led to a choice by sight.
        EXPECT_GT(sightChoices, 0);
    }
}

TEST_F(HarvesterPassageways, ADisabledExitFallsBackToTheEntranceAndAForcedOneWins) {
    BuildTunnels();
    wqHarvesterSimple* harvester = SpawnHarvester(zkVec3(-250, -300, 1));
    Enter(harvester, entrance);
    // No time passes in this test, so the entrance is not yet a candidate of its own and can only
    // come up as the fallback for having no enabled target.
    west->SetEnablePassageway(false);
    east->SetEnablePassageway(false);
    for (int i = 0; i < 20; i++) {
        EXPECT_EQ(harvester->ChooseExit(entrance), entrance);
    }
    east->SetEnablePassageway(true);
    west->SetEnablePassageway(true);
    // Whichever target is drawn, the result is west: east is sent on to west, and the name west
    // gives matches no passageway, so west stands. Repeating the call covers both draws.
    west->spawnArgs.Set("force_passageway", "harvester_not_a_passageway");
    east->spawnArgs.Set("force_passageway", "west");
    for (int i = 0; i < 20; i++) {
        EXPECT_EQ(harvester->ChooseExit(entrance), west) << "east is forced to west; west's own force names no passageway";
    }
}

TEST_F(HarvesterPassageways, ABlockedExitIsRetriedEveryThreeSecondsThenTheHarvesterLeaves) {
    // The entrance sends every exit it is chosen for on to the west passageway.
    west = Passage("west", zkVec3(-300, 300, 1), {{"exit_offset", "64 0 0"}});
    // West is both the only target and the forced exit, so the result doesn't depend on chance,
    // nor on the entrance becoming a candidate after seven seconds.
    entrance = Passage("entrance", zkVec3(-300, -300, 1), {{"target", "west"}, {"force_passageway", "west"}});
    Frame();
    wqHarvesterSimple* harvester = SpawnHarvester(zkVec3(-250, -300, 1));
    // The guard stands exactly on the exit point, which exit_offset moves away from the passageway
    // itself.
    zkActor* guard = SpawnVictim(west->GetExitPosition());
    Enter(harvester, entrance);
    // Advance rounds up to 6112, then 3008 and 3104 ms, so the checks fall about 6.1, 9.1 and 12.2
    // s after the entry, each just behind a try at 6, 9 and 12 s.
    Advance(6100);
    EXPECT_EQ(WarningCount("Passageway exit blocked."), 1);
    // A failed try changes nothing: the harvester still occupies the passageway it entered, not
    // the exit it tried.
    EXPECT_EQ(harvester->OccupiedPassageway(), entrance);
    Advance(3000);
    EXPECT_EQ(WarningCount("Passageway exit blocked."), 2);
    delete guard;
    Advance(3100);
    EXPECT_EQ(harvester->OccupiedPassageway(), nullptr);
    EXPECT_FALSE(harvester->IsHidden());
    EXPECT_EQ(harvester->GetPhysics()->GetContents(), wqHarvesterSimple::OUTSIDE_CONTENTS);
    // The last passageway is the one it came out of, not the one it went into, which matters for
    // the score that passageway gets afterwards.
    EXPECT_EQ(harvester->LastPassageway(), west);
    EXPECT_GT(harvester->lastExitTime, 12000);
    EXPECT_LT((harvester->GetPhysics()->GetOrigin() - west->GetExitPosition()).Length(), 1.0f);
}

TEST_F(HarvesterPassageways, StuckForThirtySecondsItGibsItself) {
    // With no targets the entrance is its own exit, so one victim at its exit point blocks the
    // only way out.
    entrance = Passage("entrance", zkVec3(-300, -300, 1), {{"exit_offset", "64 0 0"}});
    Frame();
    wqHarvesterSimple* harvester = SpawnHarvester(zkVec3(-250, -300, 1));
    SpawnVictim(entrance->GetExitPosition());
    Enter(harvester, entrance);
    // The clock stands at 29,008 ms after this, still short of the limit, and at 33,008 ms after
    // the next call. That leaves room for a whole three-second retry past the thirty seconds,
    // since the stuck time need not be noticed at once.
    Advance(29000);
    EXPECT_GT(harvester->health, 0);
    Advance(4000);
    EXPECT_EQ(WarningCount(std::string(harvester->GetName()) +
                           " has been stuck in a passageway for >30 secs, killing it off."),
              1);
    EXPECT_LE(harvester->health, 0);
}

// The passageway just left scores at most 10 for 10 s, then nothing until another is used.
TEST_F(HarvesterPassageways, TheLastPassagewayScoresLowThenNotAtAll) {
    BuildTunnels();
    wqHarvesterSimple* harvester = SpawnHarvester(zkVec3(-250, -300, 1));
    wqReactionDescription description;
    description.effect = REACTEFFECT_PASSAGEWAY;
    description.cause = REACTCAUSE_NONE;
    wqReactionInstance reaction;
    // The reaction is put together by hand and points at a passageway through its owner handle, so
    // the score can be asked for without any search for reactions.
    reaction.description = &description;
    reaction.owner = gameLocal.HandleOf(west);
    EXPECT_EQ(harvester->CheckReaction(&reaction), wqMonsterAI::REACTION_SCORE_USABLE);
    // Both members are written directly to stand for an exit through west at this moment.
    harvester->lastPassageway = gameLocal.HandleOf(west);
    harvester->lastExitTime = gameLocal.time;
    EXPECT_EQ(harvester->CheckReaction(&reaction), 10);
    // Exactly 10,000 ms later the score is already 0, so the window for the low score does not
    // include its end.
    gameLocal.time += 10000;
    EXPECT_EQ(harvester->CheckReaction(&reaction), 0);
    // Only the passageway left last is held back; east keeps its full score at the same moment.
    reaction.owner = gameLocal.HandleOf(east);
    EXPECT_EQ(harvester->CheckReaction(&reaction), wqMonsterAI::REACTION_SCORE_USABLE);
    // A designated passageway scores full, every other one nothing.
    harvester->designatedPassageway = gameLocal.HandleOf(west);
    // The reaction still belongs to east here, which scored full until west was designated. West
    // in turn goes from 0 to full below, so a designation also overrides the rule for the
    // passageway just left.
    EXPECT_EQ(harvester->CheckReaction(&reaction), 0);
    reaction.owner = gameLocal.HandleOf(west);
    EXPECT_EQ(harvester->CheckReaction(&reaction), wqMonsterAI::REACTION_SCORE_USABLE);
}

// Told to use a passageway now, the harvester is put where that passageway's reaction is used; a passageway whose
// reaction cannot be used leaves it where it stands with a warning, whatever reaction it found before.
TEST_F(HarvesterPassageways, UsingAPassagewayNowPutsTheHarvesterAtItsReaction) {
    // The definition has to exist before the passageways are spawned, as they name it in
    // def_reaction.
    decls.AddDefinitions("entityDef react_passage { \"effect\" \"Passageway\" \"cause\" \"None\" }\n");
    west = Passage("west", zkVec3(-300, 300, 1), {{"def_reaction", "react_passage"}});
    east = Passage("east", zkVec3(300, 300, 1), {{"def_reaction", "react_passage"}});
    Frame();
    ASSERT_EQ(east->reactions.Num(), 1);
    wqHarvesterSimple* harvester = SpawnHarvester(zkVec3(0, 0, 1));
    const zkVec3 start = harvester->GetPhysics()->GetOrigin();
    const zkEventDef* use = zkEventDef::FindEvent("useThisPassageway");
    ASSERT_NE(use, nullptr);

    // The last argument tells whether to go now: 0 only records the passageway, 1 also moves the
    // harvester.
    harvester->ProcessEvent(use, static_cast<zkEntity*>(east), 0);
    EXPECT_EQ(harvester->DesignatedPassageway(), east);
    EXPECT_EQ(harvester->GetPhysics()->GetOrigin(), start) << "not now: only designated";

    harvester->ProcessEvent(use, static_cast<zkEntity*>(east), 1);
    // The expected place is computed by the harvester itself from the reaction's description, so
    // the test holds no coordinates of its own.
    const zkVec3 atReaction = harvester->GetReactionPosition(east, east->reactions[0]->description);
    EXPECT_LT((harvester->GetPhysics()->GetOrigin() - atReaction).Length(), 0.01f);
    EXPECT_EQ(WarningCount("useThisPassageway could not find a valid reaction!"), 0);

    // Back at the start, so that a move to the reaction found by the previous call would show in
    // the last check.
    harvester->SetOrigin(start);
    east->ProcessEvent(zkEventDef::FindEvent("disable"));
    harvester->ProcessEvent(use, static_cast<zkEntity*>(east), 1);
    EXPECT_EQ(WarningCount("useThisPassageway could not find a valid reaction!"), 1);
    EXPECT_EQ(harvester->GetPhysics()->GetOrigin(), start) << "not to the reaction found before";
}

// A harvester placed hidden comes out of the passageway next to it: that one counts as just left.
TEST_F(HarvesterPassageways, AHiddenHarvesterCountsTheNearPassagewayAsJustLeft) {
    BuildTunnels();
    const zkEventDef* activate = &EV_Activate;
    // The three cases bound the rule: a hidden harvester 200 units away counts the entrance as
    // just left, one at 260 does not, and one that isn't hidden doesn't even at 100.
    for (const auto& [hidden, offset, fromEntrance] : {std::tuple{"1", 200.0f, true}, {"1", 260.0f, false},
                                                       {"0", 100.0f, false}}) {
        wqHarvesterSimple* harvester =
            SpawnHarvester(entrance->GetPhysics()->GetOrigin() + zkVec3(offset, 0, 0), {{"hide", hidden}});
        // The activation gets a time of its own, so a lastExitTime equal to it can't stem from the
        // spawn.
        gameLocal.time += 16;
        harvester->ProcessEvent(activate, static_cast<zkEntity*>(SpawnVictim(zkVec3(300, -300, 1))));
        EXPECT_EQ(harvester->LastPassageway() == entrance, fromEntrance) << hidden << " at " << offset;
        EXPECT_EQ(harvester->lastExitTime == gameLocal.time, fromEntrance) << hidden << " at " << offset;
        // The next harvester is spawned near the same passageway, so this one makes room first.
        delete harvester;
    }
}

// A climb is in reach while its squared distance is within the climb range; a negative range reaches any distance.
TEST_F(HarvesterPassageways, AClimbIsUsableOnlyWithinTheClimbRange) {
    BuildTunnels();
    // The harvester stands 200 units from west, a squared distance of 40,000. That is within 300 *
    // 300 = 90,000 and beyond 100 * 100 = 10,000; the range of -1 shows that a negative value
    // lifts the limit.
    wqHarvesterSimple* harvester = SpawnHarvester(west->GetPhysics()->GetOrigin() + zkVec3(200, 0, 0));
    wqReactionDescription description;
    description.effect = REACTEFFECT_CLIMB;
    description.cause = REACTCAUSE_NONE;
    wqReactionInstance reaction;
    reaction.description = &description;
    reaction.owner = gameLocal.HandleOf(west);
    for (const auto& [range, usable] : {std::pair{300.0f * 300.0f, true}, {100.0f * 100.0f, false}, {-1.0f, true}}) {
        harvester->AI_CLIMB_RANGE.Set(range);
        EXPECT_EQ(harvester->CheckReaction(&reaction), usable ? wqMonsterAI::REACTION_SCORE_USABLE : 0) << range;
    }
}

// The harvester may become solid unless a taker of damage stands in its body.
TEST_F(HarvesterPassageways, ItBecomesSolidOnlyWithNoTakerOfDamageInItsBody) {
    wqHarvesterSimple* harvester = SpawnHarvester(zkVec3(0, 0, 1));
    EXPECT_TRUE(harvester->CanBecomeSolid()) << "alone";
    // Ten units off centre is well inside a body 32 units wide, so the two overlap.
    zkActor* inside = SpawnVictim(harvester->GetPhysics()->GetOrigin() + zkVec3(10, 0, 0));
    EXPECT_FALSE(harvester->CanBecomeSolid()) << "an actor in its body";
    // The actor stays where it is and only the flag changes, so the answer turns on takedamage
    // alone. The flag is set again before the move, so the last check turns on the position alone.
    inside->entityFlags.takedamage = false;
    EXPECT_TRUE(harvester->CanBecomeSolid()) << "one that takes no damage does not count";
    inside->entityFlags.takedamage = true;
    inside->SetOrigin(harvester->GetPhysics()->GetOrigin() + zkVec3(200, 0, 0));
    EXPECT_TRUE(harvester->CanBecomeSolid()) << "one beside it";
}

TEST_F(HarvesterPassageways, HandlingOrLeavingWithoutAPassagewayAreGameErrors) {
    BuildTunnels();
    wqHarvesterSimple* harvester = SpawnHarvester(zkVec3(0, 0, 1));
    const std::string name = harvester->GetName();
    // The event is looked up by its name. The harvester has never entered a passageway, so both
    // events meet it without one.
    EXPECT_EQ(GameError([&] { harvester->ProcessEvent(zkEventDef::FindEvent("<handlePassageway>")); }),
              name + " tried to handle a passageway but did NOT have a passageway!");
    EXPECT_EQ(GameError([&] { harvester->ProcessEvent(&EV_ExitPassageway, static_cast<zkEntity*>(west)); }),
              name + " tried to EXIT a passageway but did NOT have a curr passageway!");
}

TEST_F(HarvesterPassageways, ATransformDefinitionThatDoesNotExistIsAGameError) {
    BuildTunnels();
    // The spawn accepts the unknown name; it is looked up only when the harvester enters a
    // passageway.
    wqHarvesterSimple* harvester = SpawnHarvester(zkVec3(0, 0, 1), {{"passage_transform_to", "no_such_form"}});
    EXPECT_EQ(GameError([&] { harvester->ProcessEvent(&EV_EnterPassageway, static_cast<zkEntity*>(entrance)); }),
              "Unknown def : no_such_form");
}

TEST_F(HarvesterPassageways, ATransformTakesThePlaceOfTheHarvesterInside) {
    BuildTunnels();
    decls.AddDefinitions("entityDef harvester_form { \"inherit\" \"test_harvester\" }\n");
    wqHarvesterSimple* harvester =
        SpawnHarvester(zkVec3(-250, -300, 1), {{"passage_transform_to", "harvester_form"}, {"target", "west"}});
    // Lets the harvester find its own target first, so that the empty list checked after the entry
    // means the targets were given up and not that they were never found.
    zkEvent::ServiceEvents();
    harvester->ProcessEvent(&EV_EnterPassageway, static_cast<zkEntity*>(entrance));
    EXPECT_EQ(harvester->targets.Num(), 0);
    wqHarvesterSimple* form = nullptr;
    // The form is reached only through the list of spawned entities, as the entry event returns
    // nothing. The old harvester may still be in that list, so it is passed over.
    for (zkEntity* ent = gameLocal.spawnedList.Next(); ent != nullptr; ent = ent->spawnedNode.Next()) {
        if (ent != harvester && ent->IsType(wqHarvesterSimple::Type)) {
            form = static_cast<wqHarvesterSimple*>(ent);
        }
    }
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->OccupiedPassageway(), entrance);
    // The form's definition has no target, so this key must have come from the harvester it
    // replaces.
    EXPECT_STREQ(form->spawnArgs.GetString("target", ""), "west");
    // The handle is taken while the harvester exists. Its pointer can't be used after the removal,
    // whereas a handle to a removed entity gives null.
    const int handle = gameLocal.HandleOf(harvester);
    Advance(200);
    EXPECT_EQ(gameLocal.EntityForHandle(handle), nullptr) << "the harvester is gone";
}

// Forms that turn back into one another: each form an entry has taken enters as it is the next time it comes up, so
// the entry ends with one form inside instead of spawning forms without end.
TEST_F(HarvesterPassageways, AFormTheEntryHasTakenAlreadyEntersAsItIs) {
    // Traced: the harvester becomes form_self, which names itself, was taken already and so
    // enters. In the second case it becomes form_a, then form_b, which names form_a again; that
    // one is taken, so form_b is the one that enters.
    const struct {
        const char* defs;
        const char* first;
        const char* inside;
    } cases[] = {
        {"entityDef form_self { \"inherit\" \"test_harvester\" \"passage_transform_to\" \"form_self\" }\n",
         "form_self", "form_self"},
        {"entityDef form_a { \"inherit\" \"test_harvester\" \"passage_transform_to\" \"form_b\" }\n"
         "entityDef form_b { \"inherit\" \"test_harvester\" \"passage_transform_to\" \"form_a\" }\n",
         "form_a", "form_b"},
    };
    BuildTunnels();
    for (const auto& c : cases) {
        decls.AddDefinitions(c.defs);
        wqHarvesterSimple* harvester = SpawnHarvester(zkVec3(-250, -300, 1), {{"passage_transform_to", c.first}});
        zkEvent::ServiceEvents();
        // An empty text means the entry raised no game error.
        EXPECT_EQ(GameError([&] { harvester->ProcessEvent(&EV_EnterPassageway, static_cast<zkEntity*>(entrance)); }),
                  "")
            << c.first;
        // The forms passed through are removed by events, so they are counted only after some time
        // has run.
        Advance(200);
        std::vector<wqHarvesterSimple*> harvesters;
        for (zkEntity* ent = gameLocal.spawnedList.Next(); ent != nullptr; ent = ent->spawnedNode.Next()) {
            if (ent->IsType(wqHarvesterSimple::Type)) {
                harvesters.push_back(static_cast<wqHarvesterSimple*>(ent));
            }
        }
        ASSERT_EQ(harvesters.size(), 1u) << c.first << ": the forms spawned and not gone again";
        EXPECT_STREQ(harvesters[0]->GetEntityDefName(), c.inside) << c.first;
        EXPECT_EQ(harvesters[0]->OccupiedPassageway(), entrance) << c.first;
        // The count of one harvester in the next case relies on this one being gone.
        delete harvesters[0];
    }
}

// A harvester whose torso and legs states count each run of their threads, one step a run.
class HarvesterExitStates : public HarvesterPassageways {
protected:
    std::string ExtraScript() const override {
        // A copy is extended, so the list shared with the other script objects stays as it is. The
        // two state functions are declared as fields because their bodies are defined below.
        std::vector<std::string> fields = harvestertest::HARVESTER_FIELDS;
        fields.insert(fields.end(), {"float torsoSteps", "float legsSteps", "void Torso_Idle()", "void Legs_Idle()"});
        return HarvesterPassageways::ExtraScript() + "scriptEvent void waitFrame();\n" +
               monstertest::ScriptObject("harvester_steps", fields, {"state_Killed"}) +
               "void harvester_steps::Torso_Idle() { while (1) { torsoSteps = torsoSteps + 1; sys.waitFrame(); } }\n"
               "void harvester_steps::Legs_Idle() { while (1) { legsSteps = legsSteps + 1; sys.waitFrame(); } }\n";
    }
};

// Entering runs both idle states once; leaving where an exit animation is named runs them once more
// before that animation plays on both channels; leaving without one does not run them.
TEST_F(HarvesterExitStates, AnExitAnimationRunsTheTorsoAndLegsStatesOnceThenPlaysOnBoth) {
    // The steps are totals: one from entering, plus one more on leaving if an exit animation is
    // named.
    const struct {
        const char* exitAnim;
        float steps;
    } cases[] = {{"idle", 2.0f}, {"", 1.0f}};
    float x = -300.0f;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.exitAnim);
        // Passageways of the first case are still there in the second, so each pair needs its own
        // names for target and force_passageway to find the right exit.
        const std::string exitName = std::string("exit") + (c.exitAnim[0] != '\0' ? "_anim" : "_plain");
        wqAIPassageway* exit =
            Passage(exitName.c_str(), zkVec3(x, 300, 1), {{"exit_offset", "64 0 0"}, {"exit_anim", c.exitAnim}});
        wqAIPassageway* way = Passage((exitName + "_in").c_str(), zkVec3(x, -300, 1),
                                      {{"target", exitName}, {"force_passageway", exitName}});
        // Moves on to the next pair before the harvester is spawned, so x - 250 lies 50 units
        // beside the current entrance: for the one at -300, x is now 0 and the harvester stands at
        // -250.
        x += 300.0f;
        Frame();
        wqHarvesterSimple* harvester = SpawnHarvester(zkVec3(x - 250, -300, 1), {{"scriptobject", "harvester_steps"}});
        Enter(harvester, way);
        EXPECT_EQ(ScriptFloat(harvester, "torsoSteps"), 1.0f);
        EXPECT_EQ(ScriptFloat(harvester, "legsSteps"), 1.0f);
        // Runs 6208 ms, just past the first try to leave about six seconds after the entry;
        // nothing blocks the exit, so that try succeeds.
        Advance(6200);
        ASSERT_EQ(harvester->OccupiedPassageway(), nullptr) << "it left";
        EXPECT_EQ(harvester->LastPassageway(), exit);
        EXPECT_EQ(ScriptFloat(harvester, "torsoSteps"), c.steps);
        EXPECT_EQ(ScriptFloat(harvester, "legsSteps"), c.steps);
        if (c.exitAnim[0] != '\0') {
            const int anim = harvester->animator.GetAnim(c.exitAnim);
            // The states ran once more on leaving, and the exit animation must have come after
            // them, or the channels would not be playing it now.
            for (const int channel : {ANIMCHANNEL_TORSO, ANIMCHANNEL_LEGS}) {
                const zkAnimBlend* blend = harvester->animator.CurrentAnim(channel);
                ASSERT_NE(blend, nullptr) << channel;
                EXPECT_EQ(blend->AnimNum(), anim) << channel;
            }
        }
    }
}

}  // namespace
