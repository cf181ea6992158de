// An AI being hurt and dying: pain flags, half damage from its own
// projectiles, enemies taken from attackers, silent and loud deaths, a
// second death, hiding and showing, and impulses.

#include "tests/game/ai/AICombatFixture.h"

namespace {

using aitest::AICombatWorld;

// Hurts, kills, hides and shoves fighters, mostly by calling their methods directly, and checks
// the script flags, noted sounds, physics contents and health that result. Frames are run only
// where scripts, attacks or a figure's bodies have to catch up with a call. Damage amounts come
// from the fixture's definitions, such as 7 points for "damage_7". Tests with a working ragdoll or
// a pushing figure add "gunner_figure" before they spawn the fighter that names it.
class AIDamage : public AICombatWorld {};

// Zero gravity keeps a fall out of the crate's velocity, so what is measured after a push is the
// shove alone.
const char* const PUSHED_CRATE_DEF = R"(
entityDef pushed_crate { "spawnclass" "zkMoveable" "clipmodel" "models/test_box4" "nodrop" "1" "gravity" "0" }
)";

TEST_F(AIDamage, SelfInflictedDamageGivesNoPainAndItsOwnProjectilesHalfRoundedUp) {
    AIProbe* ai = SpawnFighter(zkVec3(0, 0, 1));
    ai->SetBlinkTime(5000);
    // The fighter is its own attacker here, which ends the pain early: no flag is set and the
    // blink time stays as it was.
    EXPECT_FALSE(ai->Pain(nullptr, ai, 10, zkVec3(1, 0, 0), -1));
    EXPECT_FALSE(ai->AI_DAMAGE.Get()) << "nothing else happens";
    EXPECT_EQ(ai->BlinkTime(), 5000);

    zkProjectile* own = ai->LaunchProjectile("", nullptr, false, nullptr);
    ASSERT_NE(own, nullptr);
    const struct {
        const char* def;
        // Half of 7 is 3.5 and becomes 4; half of 1 is 0.5 and becomes 1, so a hit is never halved
        // away to nothing.
        int taken;
    } cases[] = {{"damage_7", 4}, {"damage_1", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.def);
        const int before = ai->health;
        ai->Damage(own, ai, zkVec3(1, 0, 0), c.def, 1.0f, -1);
        EXPECT_EQ(before - ai->health, c.taken);
        int fed = 7;
        // The amount is passed by reference and may be changed in place. With the fighter itself
        // as inflictor, rather than its projectile, 7 stays 7.
        ai->DamageFeedback(ai, ai, fed);
        EXPECT_EQ(fed, 7) << "only a projectile halves";
    }
}

TEST_F(AIDamage, PainSetsTheScriptFlagsAndBlinksAtOnce) {
    AIProbe* ai = SpawnFighter(zkVec3(0, 0, 1));
    zkActor* attacker = SpawnTarget(zkVec3(200, 0, 1), {{"team", "1"}});
    // A blink time far ahead makes the reset to 0 visible.
    ai->SetBlinkTime(5000);
    ai->Pain(ai, attacker, 10, zkVec3(1, 0, 0), -1);
    EXPECT_TRUE(ai->AI_DAMAGE.Get());
    EXPECT_EQ(ai->BlinkTime(), 0);
    // The fighter is passed as the inflictor while someone else attacks, so its own spawn
    // arguments are where the special damage is looked up.
    ai->spawnArgs.Set("special_damage", "3");
    ai->Pain(ai, attacker, 10, zkVec3(1, 0, 0), -1);
    EXPECT_FLOAT_EQ(ai->AI_SPECIAL_DAMAGE.Get(), 3.0f) << "the inflictor's special damage";
    // Without an inflictor the value goes back to 0, so an earlier hit's special damage does not
    // linger.
    ai->Pain(nullptr, attacker, 10, zkVec3(1, 0, 0), -1);
    EXPECT_FLOAT_EQ(ai->AI_SPECIAL_DAMAGE.Get(), 0.0f);
}

TEST_F(AIDamage, AnAttackerBecomesTheEnemyWhenItsReactionSaysFightBack) {
    // The fighter hurt has rank 2. Within its team only a lower rank is fought back, so 1 becomes
    // the enemy while 2 and 3 do not. Rank does not protect an attacker of another team, even an
    // equal one.
    const struct {
        const char* what;
        const char* team;
        const char* rank;
        bool enemy;
    } cases[] = {
        {"same team, lower rank", "1", "1", true},
        {"same team, same rank", "1", "2", false},
        {"same team, higher rank", "1", "3", false},
        {"another team", "2", "2", true},
    };
    float y = -600.0f;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AIProbe* ranked = SpawnFighter(zkVec3(-300, y, 1), 0.0f, {{"rank", "2"}});
        AIProbe* attacker = SpawnFighter(zkVec3(0, y, 1), 0.0f, {{"team", c.team}, {"rank", c.rank}});
        y += 250.0f;
        ranked->Pain(attacker, attacker, 5, zkVec3(1, 0, 0), -1);
        EXPECT_EQ(ranked->GetEnemy() == attacker, c.enemy);
    }
}

TEST_F(AIDamage, DeathIsSilentWithoutARagdollUnlessAskedOrAModelChanges) {
    // A changed death model brings a sound of its own, even without a ragdoll. In the last case no
    // figure has been added, so the ragdoll fails to start, yet the contents are cleared all the
    // same.
    const struct {
        const char* what;
        AIWorld::Keys keys;
        int deathSounds;
        int contents;
    } cases[] = {
        {"no ragdoll, quiet", {{"no_ragdoll_on_death", "1"}}, 0, 0x100},
        {"no ragdoll, always sounds", {{"no_ragdoll_on_death", "1"}, {"death_sound_always", "1"}}, 1, 0x100},
        {"no ragdoll, a death model", {{"no_ragdoll_on_death", "1"}, {"model_death", "ai_gunner"}}, 1, 0x100},
        {"a ragdoll that cannot start, quiet", {}, 0, 0},
    };
    float y = -600.0f;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AIProbe* ai = SpawnFighter(zkVec3(0, y, 1), 0.0f, c.keys);
        y += 250.0f;
        ai->Killed(nullptr, nullptr, 100, zkVec3(1, 0, 0), -1);
        // The spawn key is noted as the name here. Chatter shares channel 1, so the name is needed
        // to count deaths alone.
        EXPECT_EQ(ai->SoundsOn(1, "snd_death"), c.deathSounds);
        EXPECT_EQ(ai->GetPhysics()->GetContents(), c.contents);
        EXPECT_TRUE(ai->AI_DEAD.Get());
        EXPECT_EQ(ai->move.type, MOVEMODE_DEAD);
        // With restarting off, running smoke effects finish their cycle and stop.
        EXPECT_FALSE(ai->particlesRestart);
        ASSERT_NE(ai->CurrentState(), nullptr);
        EXPECT_NE(std::string(ai->CurrentState()->name.c_str()).find("state_Killed"), std::string::npos);
        EXPECT_EQ(ai->GetEnemy(), nullptr);
    }
}

TEST_F(AIDamage, DeathIntoARagdollIsLoudAndSilencedOnlyByTheNoRagdollKey) {
    combatDecls.AddFigure("gunner_figure", aitest::GUNNER_FIGURE);
    // Starting the ragdoll gives one sound, and asking for the sound as well adds none. A death
    // model adds a second to the ragdoll's, while refusing the ragdoll leaves silence.
    const struct {
        const char* what;
        AIWorld::Keys keys;
        int deathSounds;
        bool ragdoll;
    } cases[] = {
        {"a ragdoll", {{"ragdoll", "gunner_figure"}}, 1, true},
        {"a ragdoll with the sound asked for as well", {{"ragdoll", "gunner_figure"}, {"death_sound_always", "1"}}, 1,
         true},
        {"a ragdoll and a death model", {{"ragdoll", "gunner_figure"}, {"model_death", "ai_gunner"}}, 2, true},
        {"a ragdoll refused", {{"ragdoll", "gunner_figure"}, {"no_ragdoll_on_death", "1"}}, 0, false},
    };
    float y = -600.0f;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AIProbe* ai = SpawnFighter(zkVec3(0, y, 1), 0.0f, c.keys);
        y += 250.0f;
        Frame();
        ai->Killed(nullptr, nullptr, 100, zkVec3(1, 0, 0), -1);
        EXPECT_EQ(ai->SoundsOn(1, "snd_death"), c.deathSounds);
        EXPECT_EQ(ai->IsActiveAF(), c.ragdoll);
        EXPECT_TRUE(ai->AI_DEAD.Get());
    }
}

TEST_F(AIDamage, ASecondKillOnlyRaisesPainAndDamage) {
    AIProbe* ai = SpawnFighter(zkVec3(0, 0, 1), 0.0f, {{"death_sound_always", "1"}, {"no_ragdoll_on_death", "1"}});
    zkActor* killer = SpawnVictim(zkVec3(200, 0, 1));
    // Scaled by 20, the 7 points become 140, more than the fighter's 100 health, so it dies
    // through ordinary damage.
    ai->Damage(killer, killer, zkVec3(1, 0, 0), "damage_7", 20.0f, -1);
    ASSERT_TRUE(ai->AI_DEAD.Get());
    // The script's death state needs a frame to run before its count can be read.
    Frame();
    const float deaths = ScriptFloat(ai, "deaths");
    EXPECT_FLOAT_EQ(deaths, 1.0f);
    const size_t sounds = ai->sounds.size();
    // Cleared first, so a flag found set afterwards must come from the second kill.
    ai->AI_PAIN.Set(false);
    ai->AI_DAMAGE.Set(false);
    ai->Killed(killer, killer, 10, zkVec3(1, 0, 0), -1);
    Frame();
    EXPECT_TRUE(ai->AI_DAMAGE.Get());
    EXPECT_EQ(ai->sounds.size(), sounds) << "no second death sound";
    EXPECT_FLOAT_EQ(ScriptFloat(ai, "deaths"), deaths) << "the death state does not run again";
}

TEST_F(AIDamage, HidingMakesItIntangibleAndShowingRestoresIt) {
    AIProbe* ai = SpawnFighter(zkVec3(0, 0, 1), 0.0f, {{"snd_chatter", "growl"}});
    // A move under way and a visible enemy give hiding something to clear.
    ai->MoveToPosition(zkVec3(300, 0, 1), false);
    ai->AI_ENEMY_VISIBLE.Set(true);
    ai->Hide();
    EXPECT_TRUE(ai->IsHidden());
    EXPECT_FALSE(ai->entityFlags.takedamage);
    EXPECT_EQ(ai->GetPhysics()->GetContents(), 0);
    EXPECT_EQ(ai->chatterSound, nullptr);
    EXPECT_FALSE(ai->AI_ENEMY_VISIBLE.Get());
    EXPECT_EQ(ai->move.command, MOVE_NONE);

    ai->Show();
    EXPECT_FALSE(ai->IsHidden());
    EXPECT_TRUE(ai->entityFlags.takedamage);
    EXPECT_EQ(ai->GetPhysics()->GetContents(), 0x100);
    EXPECT_NE(ai->chatterSound, nullptr);
    EXPECT_EQ(ai->SoundsOn(26, "snd_ambient"), 2) << "at spawn and on showing";
}

TEST_F(AIDamage, SlidingAndStaticAIsIgnoreImpulses) {
    const struct {
        int moveType;
        bool moves;
    } cases[] = {{MOVEMODE_ANIM, true}, {MOVEMODE_SLIDE, false}, {MOVEMODE_STATIC, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.moveType);
        AIProbe* ai = SpawnFighter(zkVec3(0, 0, 1));
        ai->SetMoveType(c.moveType);
        // Starting from rest, any speed along x can only come from the impulse.
        ai->GetPhysics()->SetLinearVelocity(vec3Zero);
        ai->ApplyImpulse(nullptr, 0, ai->Origin(), zkVec3(5000, 0, 0));
        EXPECT_EQ(ai->GetPhysics()->GetLinearVelocity().x > 0.0f, c.moves);
        // The next fighter spawns at the same spot, so this one has to be gone first.
        delete ai;
    }
}

// A monster whose figure pushes: the figure's bodies go where the monster goes, so what stands
// beside it there is struck by its attack, or shoved away from the touching body without one,
// and nothing of the figure is left to be shot where the monster stood.
TEST_F(AIDamage, AFigureThatPushesStrikesOrShovesWhatTouchesItWhereverTheMonsterIs) {
    combatDecls.AddFigure("gunner_figure", aitest::GUNNER_FIGURE);
    decls.AddDefinitions(PUSHED_CRATE_DEF);
    AIProbe* ai = SpawnFighter(zkVec3(0, 0, 1), 0.0f, {{"ragdoll", "gunner_figure"}, {"af_push_moveables", "1"}});
    Frame();
    ai->SetOrigin(zkVec3(300, 0, 1));
    zkActor* victim = SpawnVictim(zkVec3(320, 0, 1));
    ai->BeginAttack("damage_7");
    Frame();
    // From 100 health, a single hit of 7 leaves 93; a second body striking in the same attack
    // would leave 86.
    EXPECT_EQ(victim->health, 93) << "struck once by the attack beside the monster";
    traceResult_t shot;
    // The line runs through the old position at x 0 and ends at x 100, well short of the monster
    // at 300. Only something left behind could stop it.
    gameLocal.clip.Translation(shot, zkVec3(-100, 0, 30), zkVec3(100, 0, 30), nullptr, mat3Identity,
                               CONTENTS_MASK_SHOT_MODELS, nullptr);
    EXPECT_EQ(gameLocal.GetTraceEntity(shot), nullptr) << "a shot where the monster stood hits nothing";

    ai->EndAttack();
    // Body 0 is the pelvis, the first in the figure's text. It is read after the frame that
    // brought the figure to the new place.
    const zkVec3 pelvis = ai->GetAF()->GetPhysics()->GetBody(0)->current->worldOrigin;
    zkEntity* crate = SpawnOfDef("pushed_crate", pelvis + zkVec3(0, 10, 0));
    ai->PushTouchingEntities();
    const zkBounds& crateBounds = crate->GetPhysics()->GetAbsBounds();
    // The direction runs from the pelvis to the middle of the crate's bounds. A crate straight
    // along y gives (0, 1, 0), and so a shove of (0, 100, 0).
    const zkVec3 away = Direction((crateBounds.min + crateBounds.max) * 0.5f - pelvis) * 100.0f;
    ASSERT_GT(away.y, 99.0f) << "the crate stands beside the pelvis";
    const zkVec3 shove = crate->GetPhysics()->GetLinearVelocity();
    EXPECT_NEAR((shove - away).Length(), 0.0f, 1e-3f) << "away from the touching body at 100 units a second";
    EXPECT_EQ(victim->health, 93) << "without an attack an actor is only shoved";
}

TEST_F(AIDamage, AFigureThatStopsPushingLeavesNothingToBeShotWhereItLastPushed) {
    combatDecls.AddFigure("gunner_figure", aitest::GUNNER_FIGURE);
    AIProbe* ai = SpawnFighter(zkVec3(0, 0, 1), 0.0f, {{"ragdoll", "gunner_figure"}, {"af_push_moveables", "1"}});
    Frame();
    // The trace looks for corpse contents, which the figure's settings give its bodies, so it
    // finds the figure where it stands.
    const auto shotHits = [] {
        traceResult_t shot;
        gameLocal.clip.Translation(shot, zkVec3(-100, 0, 10), zkVec3(100, 0, 10), nullptr, mat3Identity,
                                   CONTENTS_CORPSE, nullptr);
        return gameLocal.GetTraceEntity(shot);
    };
    ASSERT_EQ(shotHits(), ai) << "the pushing figure stands with the monster";
    // Pushing is turned off before the move, so the figure does not follow and any bodies left in
    // the world would still be on the line.
    ai->ProcessEvent(zkEventDef::FindEvent("disableAFPush"));
    ai->SetOrigin(zkVec3(300, 0, 1));
    Frame();
    EXPECT_FALSE(ai->af_push_moveables);
    EXPECT_EQ(shotHits(), nullptr) << "nothing of the figure stays behind";

    // Enabled only after the move, the figure has to be brought to x 300 first; left at its last
    // pushing place it would miss the victim at 320.
    ai->ProcessEvent(zkEventDef::FindEvent("enableAFPush"));
    zkActor* victim = SpawnVictim(zkVec3(320, 0, 1));
    ai->BeginAttack("damage_7");
    Frame();
    EXPECT_EQ(victim->health, 93) << "pushing again, the figure strikes beside the monster";
}

}  // namespace
