// The centurion in the AI hall: the fire frame command with its five text
// arguments (aimed or along the joint, the severed arm's joints silent),
// the arm severing, the scripted tunnel and roar flags, the pillar search
// and the moves to a pillar, the nearest-AI search, touch, the saved
// handles, the melee's reach and the backhand's push.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/gamesys/Event.h"
#include "game/specific/anim/Anim.h"
#include "game/specific/monsters/Centurion.h"
#include "game/specific/player/Player.h"
#include "tests/game/player/PlayerWorldFixture.h"
#include "tests/game/specific/ai/MonsterClassFixture.h"

namespace {

// Reaches the actor's protected torso channel.
struct ActorChannels : zkActor {
    // Naming the member through the derived struct gets past the protected access, yet the pointer
    // has the type of a zkActor member. It can therefore be applied to any actor, with no cast to
    // ActorChannels.
    static zkAnimState& Torso(zkActor* actor) { return actor->*(&ActorChannels::torsoAnim); }
};

// The severed joints are written "Eye" and "head" while the tests fire from "eye" and "HEAD", so
// the match has to ignore case. The fallen arm is a plain zkEntity, which lets the tests use the
// same definition for a badge and for a tunnel.
constexpr const char* CENTURION_DEFS = R"(
entityDef test_centurion {
    "spawnclass" "wqCenturion"
    "scriptobject" "centurion"
    "model" "ai_gunner"
    "size" "32 32 72"
    "use_aas" "aas48"
    "health" "100"
    "def_projectile" "ai_shot"
    "severed_jointA" "Eye"
    "severed_jointB" "head"
    "arm_severjoint" "waist"
    "def_arm_weaponclass" "centurion_arm"
    "fx_muzzle" "fx/muzzle"
    "fx_armchop" "fx/chop"
    "def_impulse_damage" "backhand_push"
}
entityDef centurion_arm { "spawnclass" "zkEntity" }
entityDef backhand_push { "kickDir" "1 0 0" "push_ragdoll" "2" }
entityDef centurion_melee { "damage" "7" "kickDir" "1 0 0" }
entityDef backhand_crate { "spawnclass" "zkMoveable" "clipmodel" "models/test_box8" "nodrop" "1" }
entityDef func_fx { "spawnclass" "zkEntity" }
entityDef test_pillar { "spawnclass" "zkEntity" "mins" "-16 -16 0" "maxs" "16 16 128" "centurion_pillar" "1" }
entityDef test_crate { "spawnclass" "zkEntity" "mins" "-16 -16 0" "maxs" "16 16 128" }
)";

// All three centurion script objects are built from this list, so a field added here reaches each
// of them.
const std::vector<std::string> CENTURION_FIELDS = {
    "boolean AI_CENTURION_ARM_MISSING", "boolean AI_CENTURION_REQUIRE_ROAR", "boolean AI_CENTURION_ARM_TUNNEL",
    "boolean AI_CENTURION_FORCEFIELD_WAIT", "float AI_CENTURION_SCRIPTED_ROAR",
    "float AI_CENTURION_SCRIPTED_TUNNEL"};

// Puts the centurion into the monster hall with its own definitions, an animated model and three
// script objects, and adds helpers that fire its frame command and tell an aimed shot from one
// along the joint.
class Centurion : public monstertest::MonsterClassWorld {
protected:
    void SetUp() override {
        MonsterClassWorld::SetUp();
        decls.AddDefinitions(CENTURION_DEFS);
        // The animations share one still pose; what matters is the command on frame 1 of "fire",
        // which carries the five words joint, projectile, sound, effect and mode.
        combatDecls.AddModelDef("ai_centurion",
                                "{ mesh models/walker.md5mesh\n"
                                " anim ik_pose models/walker_still.md5anim anim af_pose models/walker_still.md5anim\n"
                                " anim idle models/walker_still.md5anim\n"
                                " anim fire models/walker_still.md5anim {\n"
                                " frame 1 event_args centurionFire eye ai_shot snd_fire fx_muzzle 0\n }\n}");
    }

    // "centurion_noroar" lacks one required field and "centurion_nochop" has no states at all, so
    // each brings out one error of its own.
    std::string ExtraScript() const override {
        return monstertest::ScriptObject("centurion", CENTURION_FIELDS, {"state_ScriptedArmChop", "state_Killed"}) +
               monstertest::ScriptObject("centurion_noroar", CENTURION_FIELDS, {"state_ScriptedArmChop"},
                                         "AI_CENTURION_SCRIPTED_ROAR") +
               monstertest::ScriptObject("centurion_nochop", CENTURION_FIELDS, {});
    }

    wqCenturion* SpawnCenturion(const zkVec3& at, float yaw = 0.0f, const Keys& extra = {}) {
        return SpawnMonster<wqCenturion>("test_centurion", at, yaw, extra);
    }

    // The frame command's words handed to "centurionFire" as the animation does.
    static void Fire(wqCenturion* centurion, const std::vector<std::string>& args) {
        zkList<zkStr> words;
        for (const std::string& arg : args) {
            words.Append(arg.c_str());
        }
        wqAnim::CallEventWithWords(centurion, "centurionFire", words);
    }

    // An entity-or-none argument as scripts pass it.
    static zkEventArg OrNone(zkEntity* ent) { return zkEventArg(D_EVENT_ENTITY_NULL, reinterpret_cast<intptr_t>(ent)); }

    // The chop effect is a func_fx too, so a test that severs the arm has to compare with a count
    // taken at the right moment.
    static int Muzzles() { return CountOfClassName("func_fx"); }

    // Each case of a table after the first starts the hall afresh, so nothing of an earlier case is counted.
    void StartCase(bool& first) {
        // Entities of the case before do not outlive TearDown(), so a test has to spawn its
        // monsters after this call and keep no pointer across it.
        if (!first) {
            TearDown();
            SetUp();
        }
        first = false;
    }

    // Fires one shot from the eye in the mode; true when it was the aimed launch (which notes the attack time).
    bool FiresAimed(wqCenturion* centurion, const char* mode) {
        // -1 can never equal the game time, so an equal time afterwards was set by this shot.
        centurion->lastAttackTime = -1;
        Fire(centurion, {"eye", "ai_shot", "snd_fire", "fx_muzzle", mode});
        // Counts every live projectile, so this helper fits one shot per hall; a second call
        // without a fresh start would find two.
        EXPECT_EQ(LiveProjectiles().size(), 1u);
        return centurion->lastAttackTime == gameLocal.time;
    }
};

TEST_F(Centurion, AMissingFieldNamesItAndTheObject) {
    EXPECT_EQ(SpawnError({{"classname", "test_centurion"}, {"scriptobject", "centurion_noroar"}}),
              "Missing 'AI_CENTURION_SCRIPTED_ROAR' field in script object 'centurion_noroar'");
}

TEST_F(Centurion, TheFireCommandNeedsExactlyFiveArguments) {
    wqCenturion* centurion = SpawnCenturion(zkVec3(0, 0, 1));
    // One word too few and one too many, around the required five.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"eye", "ai_shot", "snd_fire", "fx_muzzle"},
          std::vector<std::string>{"eye", "ai_shot", "snd_fire", "fx_muzzle", "0", "extra"}}) {
        // Cleared for each case, so that the warning of the first one is not counted again in the
        // second.
        TestHost().common.Clear();
        Fire(centurion, args);
        EXPECT_EQ(WarningCount("Incorrect paramater number"), 1) << args.size();
        EXPECT_TRUE(LiveProjectiles().empty());
    }
    // A script call carries no words at all.
    TestHost().common.Clear();
    // The 5 is a bare number with no word list behind it; the event has to end in the same warning
    // rather than take the number for words.
    centurion->ProcessEvent(zkEventDef::FindEvent("centurionFire"), 5);
    EXPECT_EQ(WarningCount("Incorrect paramater number"), 1);
}

// The animation's frame command hands its words through the event's integer argument.
TEST_F(Centurion, TheAnimationFrameCommandFiresWithItsWords) {
    // The "model" key replaces the definition's ai_gunner with the model whose "fire" animation
    // carries the frame command.
    wqCenturion* centurion = SpawnCenturion(zkVec3(0, 0, 1), 0.0f, {{"model", "ai_centurion"}});
    const int fire = centurion->animator.GetAnim("fire");
    ASSERT_NE(fire, 0);
    centurion->animator.PlayAnim(ANIMCHANNEL_ALL, fire, gameLocal.time, 0);
    // Four frames take the animation past its frame 1. A single projectile and a single flash show
    // that the command ran once and not on each frame.
    Frames(4);
    EXPECT_EQ(LiveProjectiles().size(), 1u);
    EXPECT_EQ(Muzzles(), 1);
    EXPECT_EQ(WarningCount("Incorrect paramater number"), 0);
}

TEST_F(Centurion, TheSeveredJointsNeitherFireSoundNorFlashOnceTheArmIsGone) {
    wqCenturion* centurion = SpawnCenturion(zkVec3(0, 0, 1));
    const std::vector<std::string> quiet = {"eye", "ai_shot", "missing_fire_sound", "fx_muzzle", "0"};
    Fire(centurion, quiet);
    EXPECT_EQ(LiveProjectiles().size(), 1u) << "with the arm on, every joint fires";
    EXPECT_EQ(WarningCount("Sound 'missing_fire_sound' not found"), 0) << "the fixture knows every sound";
    EXPECT_EQ(Muzzles(), 1);

    centurion->ProcessEvent(zkEventDef::FindEvent("centurionLooseArm"));
    EXPECT_TRUE(centurion->AI_CENTURION_ARM_MISSING.Get());
    // Taken after the severing, because the chop has added an effect of its own by now.
    const int effects = Muzzles();
    EXPECT_EQ(CountOfClassName("centurion_arm"), 1) << "the fallen arm";
    // Both severed joints are tried, in a letter case other than the definition's. The projectile
    // count stays at the 1 from the shot fired while the arm was on.
    for (const char* joint : {"eye", "HEAD"}) {
        Fire(centurion, {joint, "ai_shot", "snd_none", "fx_muzzle", "0"});
        EXPECT_EQ(LiveProjectiles().size(), 1u) << joint;
        EXPECT_EQ(Muzzles(), effects) << joint;
        EXPECT_EQ(WarningCount("could not find sound"), 0) << joint << " starts no sound";
    }
    // "waist" is where the arm is cut, but it is not one of the two severed joints, so it still
    // fires. Here "snd_none" does bring its warning, which shows that the silence above came from
    // skipping the sound and not from the name being known.
    Fire(centurion, {"waist", "ai_shot", "snd_none", "fx_muzzle", "0"});
    EXPECT_EQ(LiveProjectiles().size(), 2u) << "the other joints fire on";
    EXPECT_EQ(Muzzles(), effects + 1);
    EXPECT_EQ(WarningCount("Framecommand 'centurionFire' on entity '" + std::string(centurion->GetName()) +
                           "' could not find sound 'snd_none'"),
              1);
}

// The severed arm falls as a pickup at the cut with the chop effect bound there; projectiles stuck in the body go
// with it (hidden, removed 5 s later), anything else bound stays. Each severing drops a further arm.
TEST_F(Centurion, TheSeveredArmFallsAsAPickupAndTakesTheStuckProjectilesAlong) {
    wqCenturion* centurion = SpawnCenturion(zkVec3(0, 0, 1));
    zkEntity* stuck[] = {SpawnPlain("ai_shot", zkVec3(10, 0, 40)), SpawnPlain("ai_shot", zkVec3(-10, 0, 40))};
    // The badge shares its class name with the fallen arm, so the search further down has to step
    // over it.
    zkEntity* badge = SpawnPlain("centurion_arm", zkVec3(0, 10, 40));
    // The badge is bound between the two shots, so the shots are not neighbours in the binding
    // order and both must still be found while the first is being unbound.
    for (zkEntity* ent : {stuck[0], badge, stuck[1]}) {
        ent->Bind(centurion, true);
    }
    const zkEventDef* remove = zkEventDef::FindEvent("<immediateremove>");
    const int effects = Muzzles();
    centurion->ProcessEvent(zkEventDef::FindEvent("centurionLooseArm"));
    EXPECT_TRUE(centurion->AI_CENTURION_ARM_MISSING.Get());
    EXPECT_EQ(Muzzles(), effects + 1) << "the chop effect";
    for (zkEntity* shot : stuck) {
        EXPECT_FALSE(shot->IsBound());
        EXPECT_TRUE(shot->IsHidden());
        // The shots are still there at this point, hidden and with one removal waiting, which is
        // why they can be examined.
        EXPECT_EQ(zkEvent::NumQueuedEvents(shot, remove), 1);
    }
    EXPECT_EQ(badge->GetBindMaster(), centurion) << "not a projectile";
    EXPECT_FALSE(badge->IsHidden());
    zkEntity* arm = nullptr;
    for (zkEntity* ent = gameLocal.spawnedList.Next(); ent != nullptr; ent = ent->spawnedNode.Next()) {
        if (ent != badge && std::string(ent->spawnArgs.GetString("classname", "")) == "centurion_arm") {
            arm = ent;
        }
    }
    ASSERT_NE(arm, nullptr);
    // Spawn keys are text, so the numbers are compared exactly as written, decimals included:
    // "48.000000" and not "48".
    for (const auto& [key, value] : {std::pair{"spin", "0"}, {"triggersize", "48.000000"}, {"enablePickup", "1"},
                                     {"respawn", "0.000000"}}) {
        EXPECT_STREQ(arm->spawnArgs.GetString(key, ""), value) << key;
    }
    EXPECT_NE(arm->spawnArgs.FindKey("origin"), nullptr);
    EXPECT_NE(arm->spawnArgs.FindKey("rotation"), nullptr);
    // The arm is already marked as missing, and the event still drops another one: the badge and
    // two arms make 3, and a second chop effect makes effects + 2.
    centurion->ProcessEvent(zkEventDef::FindEvent("centurionLooseArm"));
    EXPECT_EQ(CountOfClassName("centurion_arm"), 3) << "the badge and two fallen arms";
    EXPECT_EQ(Muzzles(), effects + 2);
}

// Mode 1 aims unless the target stands inside the 256-unit square; mode 0 always fires along the joint.
TEST_F(Centurion, TheAimedLaunchNeedsTheTargetOutsideTheSquare) {
    struct aimCase_t {
        zkVec3 target;
        const char* mode;
        bool aimed;
    };
    // The square is measured per axis, not by distance: (200, 255) is about 324 units away but
    // below 256 on both axes, so it is not aimed at, while (300, 0) is nearer and is. An unknown
    // mode such as "7" fires along the joint like "0".
    const aimCase_t cases[] = {
        {zkVec3(200, 300, 1), "1", true},
        {zkVec3(200, 255, 1), "1", false},
        {zkVec3(300, 0, 1), "1", true},
        {zkVec3(300, 0, 1), "0", false},
        {zkVec3(300, 0, 1), "7", false},
    };
    bool first = true;
    for (const aimCase_t& c : cases) {
        StartCase(first);
        const zkVec3 delta = c.target - zkVec3(0, 0, 1);
        // The centurion is turned straight at the target, about 56 degrees for (200, 300), so that
        // facing cannot be what decides the case.
        const float yaw = std::atan2(delta.y, delta.x) * zkMath::RAD2DEG;
        wqCenturion* centurion = SpawnCenturion(zkVec3(0, 0, 1), yaw);
        zkActor* foe = SpawnVictim(c.target);
        centurion->SetEnemy(foe);
        EXPECT_EQ(FiresAimed(centurion, c.mode), c.aimed) << c.target.ToString() << " mode " << c.mode;
    }
}

// The aimed shot asks the monster's own facing question: a monster that cannot turn always
// counts as facing, and a dead enemy is faced by nobody.
TEST_F(Centurion, TheAimedLaunchAsksWhetherTheMonsterFacesALiveEnemy) {
    struct facingCase_t {
        const char* turnRate;
        float yaw;
        bool enemyDead;
        bool aimed;
    };
    // The enemy stands 400 units along +x, outside the square, so yaw 0 looks at it and yaw 180
    // looks away. With a turn rate of 0 the monster counts as facing even with its back to the
    // enemy.
    const facingCase_t cases[] = {
        {"360", 0.0f, false, true},
        {"360", 180.0f, false, false},
        {"0", 180.0f, false, true},
        {"360", 0.0f, true, false},
    };
    bool first = true;
    for (const facingCase_t& c : cases) {
        StartCase(first);
        wqCenturion* centurion = SpawnCenturion(zkVec3(0, 0, 1), c.yaw, {{"turn_rate", c.turnRate}});
        zkActor* foe = SpawnVictim(zkVec3(400, 0, 1));
        centurion->SetEnemy(foe);
        // The enemy dies after it was taken as enemy, so the shot meets a dead enemy and not a
        // missing one.
        if (c.enemyDead) {
            foe->health = 0;
        }
        EXPECT_EQ(FiresAimed(centurion, "1"), c.aimed)
            << "turn rate " << c.turnRate << " yaw " << c.yaw << (c.enemyDead ? " dead enemy" : "");
    }
}

TEST_F(Centurion, ModeTwoAimsAboutHalfTheTimeAndNeverWhileTheTorsoBlends) {
    wqCenturion* centurion = SpawnCenturion(zkVec3(0, 0, 1));
    zkActor* foe = SpawnVictim(zkVec3(400, 0, 1));
    centurion->SetEnemy(foe);
    int aimed = 0;
    constexpr int SHOTS = 200;
    // The projectiles of all shots pile up here, so FiresAimed(), which expects a single one,
    // cannot be used and the attack time is checked directly.
    for (int i = 0; i < SHOTS; i++) {
        centurion->lastAttackTime = -1;
        Fire(centurion, {"eye", "ai_shot", "snd_fire", "", "2"});
        aimed += centurion->lastAttackTime == gameLocal.time ? 1 : 0;
    }
    // The shots are random, so the bounds are wide: more than 50 and fewer than 150 aimed out of
    // 200, around an expected 100.
    EXPECT_GT(aimed, SHOTS / 4);
    EXPECT_LT(aimed, SHOTS * 3 / 4);
    // Blend frames left on the torso must rule out the aimed launch. Twenty shots in a row make
    // luck an unlikely reason: at even odds, that many unaimed ones come about once in a million.
    ActorChannels::Torso(centurion).animBlendFrames = 4;
    for (int i = 0; i < 20; i++) {
        centurion->lastAttackTime = -1;
        Fire(centurion, {"eye", "ai_shot", "snd_fire", "", "2"});
        EXPECT_NE(centurion->lastAttackTime, gameLocal.time);
    }
}

TEST_F(Centurion, ASecondRoarOnlyWarns) {
    wqCenturion* centurion = SpawnCenturion(zkVec3(0, 0, 1));
    EXPECT_EQ(centurion->AI_CENTURION_SCRIPTED_ROAR.Get(), 0.0f);
    const zkEventDef* roar = zkEventDef::FindEvent("centurionRoar");
    centurion->ProcessEvent(roar);
    EXPECT_EQ(centurion->AI_CENTURION_SCRIPTED_ROAR.Get(), 1.0f);
    EXPECT_EQ(WarningCount("centurionRoar() called more than once!"), 0);
    // The flag stays at 1 on the second call rather than counting up; the warning is the one
    // difference.
    centurion->ProcessEvent(roar);
    EXPECT_EQ(centurion->AI_CENTURION_SCRIPTED_ROAR.Get(), 1.0f);
    EXPECT_EQ(WarningCount("centurionRoar() called more than once!"), 1);
}

TEST_F(Centurion, TheTunnelSequenceSetsAndClearsItsFlags) {
    wqCenturion* centurion = SpawnCenturion(zkVec3(0, 0, 1));
    // Any entity will do as the tunnel. Its angle of 90 differs from the centurion's yaw of 0, so
    // the turn made on arrival can be seen.
    zkEntity* tunnel = SpawnPlain("centurion_arm", zkVec3(300, 100, 1), {{"angle", "90"}});
    const zkEventDef* inBox = zkEventDef::FindEvent("playerInBox");
    const zkEventDef* notify = zkEventDef::FindEvent("preForcefieldNotify");
    const zkEventDef* toggle = zkEventDef::FindEvent("forcefieldToggle");

    // The order matters from here on: the notice does nothing until "playerInBox" has recorded a
    // tunnel, and a null tunnel is not recorded even with the flag at 1.
    centurion->ProcessEvent(notify);
    EXPECT_FALSE(centurion->AI_CENTURION_FORCEFIELD_WAIT.Get()) << "without a tunnel nothing waits";
    centurion->ProcessEvent(inBox, 1, OrNone(nullptr));
    EXPECT_EQ(centurion->GetTunnel(), nullptr);
    centurion->ProcessEvent(inBox, 1, OrNone(tunnel));
    EXPECT_EQ(centurion->GetTunnel(), tunnel);
    EXPECT_EQ(centurion->AI_CENTURION_SCRIPTED_TUNNEL.Get(), 1.0f);
    centurion->ProcessEvent(notify);
    EXPECT_TRUE(centurion->AI_CENTURION_REQUIRE_ROAR.Get());
    EXPECT_TRUE(centurion->AI_CENTURION_FORCEFIELD_WAIT.Get());
    // Toggling with 0 clears both flags that the notice raised. The arm tunnel flag has not been
    // set by the test yet, so this call is about the flags.
    centurion->ProcessEvent(toggle, 0);
    EXPECT_FALSE(centurion->AI_CENTURION_FORCEFIELD_WAIT.Get());
    EXPECT_FALSE(centurion->AI_CENTURION_REQUIRE_ROAR.Get());

    // With the arm tunnel flag the toggle starts the arm chop state.
    centurion->AI_CENTURION_ARM_TUNNEL.Set(true);
    centurion->ProcessEvent(toggle, 1);
    ASSERT_NE(centurion->IdealState(), nullptr);
    // The state's name may carry the script object's prefix, so it is searched for the state and
    // not compared whole.
    EXPECT_NE(std::string(centurion->IdealState()->name.c_str()).find("state_ScriptedArmChop"), std::string::npos);

    centurion->ProcessEvent(zkEventDef::FindEvent("reachedTunnel"));
    // Both yaws are set, so the centurion stands turned at once and does not go on turning towards
    // an older ideal.
    EXPECT_NEAR(centurion->currentYaw, 90.0f, 0.01f);
    EXPECT_NEAR(centurion->idealYaw, 90.0f, 0.01f);
    centurion->ProcessEvent(zkEventDef::FindEvent("moveToTunnel"));
    EXPECT_EQ(centurion->move.command, MOVE_TO_POSITION);

    // Once the arm is gone the box changes nothing, not even a clearing call.
    centurion->AI_CENTURION_ARM_MISSING.Set(true);
    centurion->ProcessEvent(inBox, 0, OrNone(nullptr));
    EXPECT_EQ(centurion->GetTunnel(), tunnel);
    EXPECT_EQ(centurion->AI_CENTURION_SCRIPTED_TUNNEL.Get(), 1.0f);
}

TEST_F(Centurion, TheArmChopWithoutItsStateWarns) {
    wqCenturion* centurion = SpawnCenturion(zkVec3(0, 0, 1), 0.0f, {{"scriptobject", "centurion_nochop"}});
    // Either outcome passes: a game error raised by the lookup or one warning from the event.
    // Running it inside GameError() keeps a raised error from ending the test.
    const std::string error =
        GameError([&] { centurion->ProcessEvent(zkEventDef::FindEvent("centurionArmChop")); });
    EXPECT_TRUE(error != "" || WarningCount("Unable to find 'state_ScriptedArmChop' on centurion") == 1)
        << "the lookup reports the missing function";
}

TEST_F(Centurion, APillarInTheLineOfSightIsRecordedAndOthersAreNot) {
    // The centurion and its enemy stand at -300 and 300 on the x axis, so whatever is put near the
    // origin on that axis blocks the view.
    wqCenturion* centurion = SpawnCenturion(zkVec3(-300, 0, 1));
    zkActor* foe = SpawnVictim(zkVec3(300, 0, 1));
    EXPECT_FALSE(centurion->CheckForObstructions(0)) << "no enemy, nothing found";
    centurion->SetEnemy(foe);
    EXPECT_FALSE(centurion->CheckForObstructions(0)) << "a clear view";
    EXPECT_FALSE(centurion->CheckForObstructions(1)) << "no pillar yet: no prediction";
    // The crate has the pillar's bounds but not its "centurion_pillar" key, so it is the key that
    // decides.
    zkEntity* crate = SpawnPlain("test_crate", zkVec3(-100, 0, 1));
    EXPECT_FALSE(centurion->CheckForObstructions(0)) << "not a pillar";
    // The crate at -100 would stand in front of the pillar at 0 and be met first, so it has to go
    // before the pillar is tried.
    delete crate;
    zkEntity* pillar = SpawnPlain("test_pillar", zkVec3(0, 0, 1));
    EXPECT_TRUE(centurion->CheckForObstructions(0));
    EXPECT_EQ(centurion->GetObstruction(), pillar);

    const zkEventDef* close = zkEventDef::FindEvent("closeToObstruction");
    const zkEventDef* enemyClose = zkEventDef::FindEvent("enemyCloseToObstruction");
    // The two tests measure differently: the centurion must be next to the pillar, while for the
    // enemy, 300 units behind it, a distance below 400 is enough.
    EXPECT_EQ(CallInt(centurion, close), 0) << "300 units away";
    EXPECT_EQ(CallInt(centurion, enemyClose), 1) << "the enemy is beyond the pillar and within 400 of it";
    centurion->ProcessEvent(zkEventDef::FindEvent("moveToObstruction"));
    EXPECT_EQ(centurion->move.command, MOVE_TO_POSITION);
    // The body reaches 16 units to each side, so at -30 it ends at -14, while the pillar begins at
    // -16: the bounds overlap by 2 units.
    centurion->SetOrigin(zkVec3(-30, 0, 1));
    EXPECT_EQ(CallInt(centurion, close), 1) << "bounds touching";
}

// Mended: without a pillar recorded the moves and tests answer 0 and start nothing.
TEST_F(Centurion, WithoutAPillarTheObstructionEventsAnswerNothing) {
    wqCenturion* centurion = SpawnCenturion(zkVec3(0, 0, 1));
    EXPECT_EQ(CallInt(centurion, zkEventDef::FindEvent("closeToObstruction")), 0);
    EXPECT_EQ(CallInt(centurion, zkEventDef::FindEvent("enemyCloseToObstruction")), 0);
    centurion->ProcessEvent(zkEventDef::FindEvent("moveToObstruction"));
    EXPECT_EQ(centurion->move.command, MOVE_NONE);
    // These two have no answer to check; they must simply get through without a pillar and leave
    // the move command as it was.
    centurion->ProcessEvent(zkEventDef::FindEvent("destroyObstruction"));
    centurion->ProcessEvent(zkEventDef::FindEvent("reachedObstruction"));
    EXPECT_EQ(centurion->move.command, MOVE_NONE);
}

// The nearest other AI by origin distance, of any team and dead or alive; none at exactly the limit.
TEST_F(Centurion, FindNearbyEnemyTakesTheNearestAIBelowTheLimit) {
    wqCenturion* centurion = SpawnCenturion(zkVec3(0, 0, 1));
    zkAI* friendDead = SpawnAI(zkVec3(100, 0, 1), 0.0f, {{"team", "0"}});
    friendDead->health = -20;
    SpawnAI(zkVec3(0, 150, 1));
    // At 50 units it is nearer than both AIs, so the search would return it if it took actors of
    // any kind.
    SpawnVictim(zkVec3(50, 0, 1));  // an actor, not an AI
    const zkEventDef* find = zkEventDef::FindEvent("findNearbyEnemy");
    struct nearCase_t {
        float limit;
        bool found;
    };
    // The dead AI is exactly 100 units away: a limit of 101 finds it and 100 does not, as the
    // distance must be below the limit. With 1000 the AI at 150 is in range too, and the nearer
    // one still wins.
    for (const nearCase_t& c : {nearCase_t{101.0f, true}, nearCase_t{100.0f, false}, nearCase_t{1000.0f, true}}) {
        EXPECT_EQ(centurion->FindNearbyAI(c.limit), c.found ? friendDead : nullptr) << c.limit;
    }
    // The event is called just to see that it runs; what it finds is checked above through
    // FindNearbyAI().
    centurion->ProcessEvent(find, 500.0f);
}

TEST_F(Centurion, TouchByAPlayerOrWhileIdleTakesTheToucherAsEnemy) {
    wqCenturion* centurion = SpawnCenturion(zkVec3(0, 0, 1));
    zkActor* hidden = SpawnVictim(zkVec3(60, 0, 1));
    // The flag keeps the toucher from becoming an enemy, but the push is still noted, so the push
    // cannot depend on the choice of enemy.
    hidden->entityFlags.notarget = true;
    centurion->Event_Touch(hidden, nullptr);
    EXPECT_EQ(centurion->GetEnemy(), nullptr) << "no-target entities are ignored";
    EXPECT_TRUE(centurion->AI_PUSHED.Get()) << "pushed in every case";

    zkActor* first = SpawnVictim(zkVec3(-60, 0, 1));
    centurion->Event_Touch(first, nullptr);
    EXPECT_EQ(centurion->GetEnemy(), first) << "idle, it takes the toucher";
    // The first toucher is now the enemy, which the next two touches need: a second plain actor
    // must not replace it, and a player must.
    zkActor* second = SpawnVictim(zkVec3(0, 60, 1));
    centurion->Event_Touch(second, nullptr);
    EXPECT_EQ(centurion->GetEnemy(), first) << "with an enemy, only a player is taken instead";
    wqPlayer* player = playertest::SpawnedPlayer(0);
    ASSERT_NE(player, nullptr);
    centurion->Event_Touch(player, nullptr);
    EXPECT_EQ(centurion->GetEnemy(), player);
}

TEST_F(Centurion, TheTunnelAndPillarComeBackFromTheSave) {
    wqCenturion* centurion = SpawnCenturion(zkVec3(-300, 0, 1));
    zkEntity* tunnel = SpawnPlain("centurion_arm", zkVec3(300, 100, 1));
    zkEntity* pillar = SpawnPlain("test_pillar", zkVec3(0, 0, 1));
    centurion->SetEnemy(SpawnVictim(zkVec3(300, 0, 1)));
    // The pillar is recorded by the search and the tunnel by the event, so both must happen before
    // the save for there to be anything to carry.
    ASSERT_TRUE(centurion->CheckForObstructions(0));
    centurion->ProcessEvent(zkEventDef::FindEvent("playerInBox"), 1, OrNone(tunnel));
    // The copy has neither a tunnel nor a pillar of its own, so finding them there proves that
    // they came from the saved fields.
    wqCenturion* copy = SpawnCenturion(zkVec3(0, 300, 1));
    EXPECT_EQ(CarrySave(centurion, copy), 0);
    EXPECT_EQ(copy->GetTunnel(), tunnel);
    EXPECT_EQ(copy->GetObstruction(), pillar);
}

// The melee reaches only an enemy within its range; a hit hurts by the definition and counts as an attack.
TEST_F(Centurion, TheMeleeHitsOnlyAnEnemyInReach) {
    wqCenturion* centurion = SpawnCenturion(zkVec3(0, 0, 1), 0.0f, {{"melee_range", "64"}});
    zkActor* near = SpawnVictim(zkVec3(60, 0, 1));
    zkActor* far = SpawnVictim(zkVec3(300, 0, 1));
    const struct {
        const char* who;
        zkActor* enemy;
        bool hits;
    } cases[] = {{"no enemy", nullptr, false}, {"out of reach", far, false}, {"in reach", near, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.who);
        // The handle is written directly, with 0 for no enemy, so each case sets its enemy without
        // the other effects of SetEnemy().
        centurion->enemy = c.enemy != nullptr ? gameLocal.HandleOf(c.enemy) : 0;
        const int health = c.enemy != nullptr ? c.enemy->health : 0;
        // Time moves on between cases, so an attack time noted in an earlier case cannot pass for
        // one of this case.
        gameLocal.time += 100;
        EXPECT_EQ(centurion->AttackMelee("centurion_melee"), c.hits);
        if (c.enemy != nullptr) {
            // 7 is the "damage" of centurion_melee; a miss leaves the health as it was.
            EXPECT_EQ(c.enemy->health, health - (c.hits ? 7 : 0));
        }
        EXPECT_EQ(centurion->lastAttackTime == gameLocal.time, c.hits);
    }
}

// A blow that leaves its victim a ragdoll follows up with the backhand in the same frame; a victim that
// falls without one, or lives on, gets none.
TEST_F(Centurion, ABlowThatLeavesARagdollIsFollowedByTheBackhand) {
    // The figure has to be declared before a victim names it in its "ragdoll" key.
    combatDecls.AddFigure("gunner_figure", aitest::GUNNER_FIGURE);
    wqCenturion* centurion = SpawnCenturion(zkVec3(0, 0, 1), 0.0f, {{"melee_range", "64"}});
    const zkEventDef* backhand = zkEventDef::FindEvent("<backhandImpulse>");
    // The blow takes 7, so a victim with 5 health dies and one with 100 lives on with 93. The last
    // case has a ragdoll it never falls into, which shows that the key alone does not bring the
    // backhand.
    const struct {
        const char* what;
        const char* health;
        bool ragdoll;
        bool followedUp;
    } cases[] = {
        {"killed into a ragdoll", "5", true, true},
        {"killed without a ragdoll", "5", false, false},
        {"hurt", "100", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Keys keys = {{"health", c.health}};
        if (c.ragdoll) {
            keys.push_back({"ragdoll", "gunner_figure"});
        }
        zkAI* victim = SpawnFighter(zkVec3(60, 0, 1), 180.0f, keys);
        Frame();
        centurion->enemy = gameLocal.HandleOf(victim);
        ASSERT_TRUE(centurion->AttackMelee("centurion_melee"));
        EXPECT_EQ(victim->IsActiveAF(), c.ragdoll && c.followedUp);
        // The follow-up is queued by the blow and not run inside it: one event waits right after
        // the attack, and the next frame uses it up.
        EXPECT_EQ(zkEvent::NumQueuedEvents(centurion, backhand), c.followedUp ? 1 : 0);
        Frame();
        EXPECT_EQ(zkEvent::NumQueuedEvents(centurion, backhand), 0);
        // The next victim spawns on the same spot, so this one is cleared away first.
        delete victim;
    }
}

// The backhand pushes along its kick turned by the centurion's facing, scaled by the target's "kick_scale".
TEST_F(Centurion, TheBackhandPushesAlongTheKickScaledByTheTarget) {
    // At yaw 90 the kick direction (1, 0, 0) turns into +y, so the push should show in y and leave
    // x at about 0.
    wqCenturion* centurion = SpawnCenturion(zkVec3(0, 0, 1), 90.0f);
    const zkEventDef* backhand = zkEventDef::FindEvent("<backhandImpulse>");
    ASSERT_NE(backhand, nullptr);
    const struct {
        const char* scale;
        bool pushed;
    } cases[] = {{"1", true}, {"0", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scale);
        zkEntity* crate = SpawnPlain("backhand_crate", zkVec3(0, 60, 40), {{"kick_scale", c.scale}});
        // The speed is zeroed first, so whatever is read after the event comes from the push.
        crate->GetPhysics()->SetLinearVelocity(vec3Zero);
        centurion->ProcessEvent(backhand, crate);
        const zkVec3 velocity = crate->GetPhysics()->GetLinearVelocity();
        if (c.pushed) {
            EXPECT_GT(velocity.y, 0.0f) << velocity.ToString();
            EXPECT_NEAR(velocity.x, 0.0f, 0.01f) << "the kick's forward is the centurion's";
        } else {
            // A scale of 0 must leave the crate quite still, so the velocity is compared exactly
            // and without a tolerance.
            EXPECT_EQ(velocity, vec3Zero);
        }
        delete crate;
    }
}

}  // namespace
