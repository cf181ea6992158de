// Scripts on the AI hall stage a short boss fight through every
// plain-named event of the boss creature and the droid: lasers on and off,
// a recharge phase, a gun offset and a HUD event; the droid's static beam,
// burst, charge shot and pathing. What the script cannot see is checked on
// the monsters afterwards.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "game/script/Program.h"
#include "game/script/Thread.h"
#include "tests/game/specific/monsters/BossFixture.h"
#include "tests/game/support/EventScriptTypes.h"

namespace {

// Each event call is followed by a step of "called", so the total tells whether the script got
// through: 1 + 4 + 1 + 8 = 14. The fight is split into functions so that the test can let game
// time pass and look at the monsters between them.
const char* const FIGHT_SCRIPT = R"(
float called;
float lasersAnswer;

void bossLasers() {
    lasersAnswer = $boss.sunBeamOn(); called = called + 1;
}

void bossRecharge() {
    $boss.sunBeamOff(); called = called + 1;
    $boss.setGunOffset('4 5 6'); called = called + 1;
    $boss.hudEvent("bossPhase"); called = called + 1;
    $boss.gunRecharge(1); called = called + 1;
}

void bossRechargeEnds() {
    $boss.endRecharge(); called = called + 1;
}

void droidEvents() {
    $droid.startStaticBeam(); called = called + 1;
    $droid.endStaticBeam(); called = called + 1;
    $droid.startBurst(); called = called + 1;
    $droid.endBurst(); called = called + 1;
    $droid.startChargeShot(); called = called + 1;
    $droid.endChargeShot(); called = called + 1;
    $droid.startPathing(); called = called + 1;
    $droid.endPathing(); called = called + 1;
}
)";

class BossScriptEvents : public bosstest::BossWorld {
protected:
    // The event declarations come before FIGHT_SCRIPT, which calls those events. One set of names
    // goes through both calls, so a name shared by the two classes is held once.
    std::string ExtraScript() const override {
        std::set<std::string> names;
        return BossWorld::ExtraScript() + ScriptEventDeclarations(wqCreatureX::Type, names) +
               ScriptEventDeclarations(wqDroid::Type, names) + FIGHT_SCRIPT;
    }

    static float Global(const char* name) {
        // An unknown global fails the test and gives -1 instead of reading through a null pointer.
        const zkVarDef* def = gameLocal.program.FindDef(nullptr, name, &scriptNamespaceDef);
        EXPECT_NE(def, nullptr) << name;
        return def != nullptr ? *def->value.floatPtr : -1.0f;
    }

    // The ASSERT leaves only this function, not the test that called it; the failure is recorded
    // all the same and no thread is started.
    static void Run(const char* function) {
        const zkScriptFunction* func = gameLocal.program.FindFunction(function);
        ASSERT_NE(func, nullptr) << function;
        (new zkThread(func))->Start();
    }
};

TEST_F(BossScriptEvents, AScriptRunsAFightThroughEveryPlainEvent) {
    // The script reaches the monsters as $boss and $droid, so these "name" keys must match it.
    wqCreatureX* boss = SpawnCreature(zkVec3(0, 0, 1), 0.0f, {{"name", "boss"}});
    wqDroid* droid = SpawnDroid(zkVec3(-300, 0, 100), {{"name", "droid"}, {"def_chargeshot", "ai_shot"}});
    zkActor* foe = SpawnVictim(zkVec3(400, 0, 1));
    boss->SetEnemy(foe);
    boss->AI_RECHARGING.Set(true);
    EXPECT_EQ(GameError([] { Run("bossLasers"); }), "");
    EXPECT_EQ(Global("lasersAnswer"), 1.0f);
    EXPECT_TRUE(boss->Left().laserOn);
    // The lasers stay on for 400 ms between two script functions, and the right beam is checked
    // here because the left gun was checked before.
    RunUntil(gameLocal.time + 400);
    EXPECT_TRUE(BeamOf(boss->Right().laser)->IsActivated()) << "the lasers sweep between the calls";
    EXPECT_EQ(GameError([] { Run("bossRecharge"); }), "");
    // The recharge beams are looked at after a second of game time, not straight after the call;
    // "<startRechargeBeams>" is the event that must no longer be waiting once the phase has ended.
    RunUntil(gameLocal.time + 1000);
    EXPECT_TRUE(BeamOf(boss->Left().rechargeBeam)->IsActivated());
    EXPECT_EQ(GameError([] { Run("bossRechargeEnds"); }), "");
    EXPECT_FALSE(boss->Left().laserOn);
    EXPECT_EQ(boss->GunOffset(), zkVec3(4, 5, 6));
    EXPECT_EQ(IdealStateName(boss->Recharger(boss->Left())), "state_Return");
    EXPECT_EQ(Queued(boss, "<startRechargeBeams>"), 0);

    // Every start is followed by its end within one script run, so the checks below look at what
    // is left over: no charge shot, no pathing flag and no active burst beam.
    EXPECT_EQ(GameError([] { Run("droidEvents"); }), "");
    EXPECT_EQ(droid->ChargeShot(), nullptr) << "charged and let go";
    EXPECT_FALSE(droid->AI_PATHING.Get());
    EXPECT_EQ(ActiveBeams(droid->BurstBeams()), 0);

    std::set<std::string> names;
    // The names are gathered anew, since the set filled in ExtraScript() was local to it. A
    // plain-named event added to either class raises this count above 14 and fails the check until
    // the script calls it.
    ScriptEventDeclarations(wqCreatureX::Type, names);
    ScriptEventDeclarations(wqDroid::Type, names);
    EXPECT_EQ(Global("called"), static_cast<float>(names.size())) << "every plain-named event once";
}

}  // namespace
