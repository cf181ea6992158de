// The monster base's script events as a script sees them: a script on the
// AI hall calls every plain-named event of the table on a monster with an
// enemy and a reaction spot and checks each answer; the events whose
// effects a script cannot see are checked on the monster afterwards, and the
// corner cases (a negative sound delay, a bad missile joint, a missing path
// function, a bare subtitle number) one by one.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "game/entity/EntityScriptEvents.h"
#include "game/projectiles/Projectile.h"
#include "game/commands/SpawnCommands.h"
#include "game/gamesys/Event.h"
#include "game/script/Program.h"
#include "game/script/Thread.h"
#include "game/player/Player.h"
#include "game/specific/anim/Anim.h"
#include "game/specific/entity/GameEvents.h"
#include "game/specific/ai/MonsterEvents.h"
#include "tests/game/specific/reactions/ReactionFixture.h"
#include "tests/game/support/EventScriptTypes.h"
#include "tests/game/support/QuietGui.h"

// An offering entity that counts its activations and who sent them.
class ReactionSpotRecorder : public zkEntity {
    ZK_CLASS_PROTOTYPE(ReactionSpotRecorder)

public:
    // Runs when EV_Activate is processed, not when it is posted, so the count tells a queued
    // activation from a delivered one.
    void Event_Activate(zkEntity* activator) {
        activations++;
        lastActivator = activator;
    }
    int activations = 0;
    zkEntity* lastActivator = nullptr;
};

// Binds EV_Activate to the recorder's own handler. The class name registered here is also what the
// "spawnclass" key of test_recording_offer refers to, so the two have to change together.
ZK_CLASS_DECLARATION(zkEntity, ReactionSpotRecorder)
    ZK_EVENT(EV_Activate, ReactionSpotRecorder::Event_Activate)
ZK_END_CLASS

namespace {

// Reads the actor's protected switches of another actor.
struct ActorFlags : zkActor {
    // The member is named through the derived class because protected access demands it. The
    // resulting pointer still belongs to zkActor, so it can be applied to an actor that is no
    // ActorFlags.
    static bool EyeFocus(zkActor* actor) { return actor->*(&ActorFlags::allowEyeFocus); }
};

// Every plain-named event is called at least once; the answers a script sees are checked here.
const char* const EVENT_CALLER = R"(
float checks;
float failures;
float called;
string failedChecks;

void check(float ok, string what) {
    checks = checks + 1;
    if (!ok) {
        failures = failures + 1;
        failedChecks = failedChecks + what + "; ";
    }
}

void callMonsterEvents() {
    entity found;
    found = $reactor.findReaction("HaveFun"); called = called + 1;
    check(found == $spot, "findReaction finds the spot");
    $reactor.useReaction(); called = called + 1;
    $reactor.setMeleeRange(80); called = called + 1;
    check($reactor.enemyOnSide() == -1, "the enemy stands on the left"); called = called + 1;
    $reactor.hitCheck($foe, "walk"); called = called + 1;
    $reactor.createMonsterPortal(); called = called + 1;
    $reactor.setShootTarget($spot); called = called + 1;
    check($reactor.getShootTarget() == $spot, "getShootTarget"); called = called + 1;
    $reactor.triggerReactEnt(); called = called + 1;
    $reactor.getVehicle(); called = called + 1;
    check($reactor.enemyAimingAtMe() == 0, "the enemy looks past the monster"); called = called + 1;
    check($reactor.reachedEntity($spot) == 0, "the spot is out of reach"); called = called + 1;
    check($reactor.reachedEntity($reactor) == 1, "its own origin is within reach");
    $reactor.spawnFX(""); called = called + 1;
    $reactor.splashDamage("no_such_key"); called = called + 1;
    check($reactor.getLastReachableEnemyPos() == '1 2 3', "the last reachable enemy position"); called = called + 1;
    check($reactor.enemyIsA("zkActor") == 1, "the enemy is an actor"); called = called + 1;
    check($reactor.enemyIsA("wqPlayer") == 0, "the enemy is no player");
    check($reactor.enemyIsA("noSuchClass") == 0, "an unknown class");
    $reactor.disableHeadlook(); called = called + 1;
    $reactor.enableHeadlook(); called = called + 1;
    $reactor.enableEyelook(); called = called + 1;
    $reactor.disableEyelook(); called = called + 1;
    $reactor.facingEnemy(30); called = called + 1;
    $reactor.bossBar(1); called = called + 1;
    $reactor.allowFall(1); called = called + 1;
    check($reactor.inPlayerFov() == 0, "no player sees it"); called = called + 1;
    check($reactor.isRagdoll() == 0, "no ragdoll"); called = called + 1;
    $reactor.moveDone(); called = called + 1;
    check($reactor.enemyInGravityZone() == 0, "the enemy stands in no zone"); called = called + 1;
    $reactor.setLookOffset('10 20 30'); called = called + 1;
    $reactor.setHeadFocusRate(0.25); called = called + 1;
    $reactor.flyZip(); called = called + 1;
    $reactor.useConsole($spot); called = called + 1;
    check($reactor.testMeleeDef("melee_short") == 0, "the enemy is out of melee reach"); called = called + 1;
    check($reactor.enemyInVehicle() == 0, "the enemy is on foot"); called = called + 1;
    check($reactor.enemyOnWallwalk() == 0, "the enemy is no wall-walking player"); called = called + 1;
    $reactor.alertAI($foe, 5); called = called + 1;
    $reactor.testAnimMoveBlocked("walk"); called = called + 1;
    check($reactor.inGravityZone() == 0, "the monster stands in no zone"); called = called + 1;
    $reactor.startSoundDelay("snd_growl", 1, 0, 2); called = called + 1;
    $reactor.setTeam(3); called = called + 1;
    $reactor.getAttackPoint(); called = called + 1;
    $reactor.soundOnModel(); called = called + 1;
    $reactor.activatePhysics(); called = called + 1;
    check($reactor.isVehicleDocked() == 0, "no vehicle, nothing docked"); called = called + 1;
    check($reactor.enemyInSpirit() == 0, "the enemy is no spirit-walking player"); called = called + 1;
    $reactor.subtitle(2); called = called + 1;
    $reactor.followPath("path_a"); called = called + 1;
    $reactor.hideNoDormant(); called = called + 1;
}
)";

// Shared scene for the tests below: a monster at the hall's origin with an enemy to its left and a
// reaction spot ahead. Script threads reach the same entities by name as $reactor, $foe and $spot,
// so the spawn names in SetUp and the names in EVENT_CALLER must agree.
class MonsterScriptEvents : public reactiontest::ReactionWorld {
protected:
    void SetUp() override {
        ReactionWorld::SetUp();
        // melee_short is the name the script hands to testMeleeDef, react_shot serves the missile
        // tests, and test_recording_offer spawns the recorder both as the reaction spot and as the
        // fake portal.
        decls.AddDefinitions("entityDef melee_short { \"damage\" \"1\" }\n"
                             "entityDef react_shot { \"classname\" \"react_shot\" \"spawnclass\" \"wqProjectile\" "
                             "\"size\" \"4 4 4\" \"mass\" \"1\" \"velocity\" \"600 0 0\" }\n"
                             "entityDef test_recording_offer { \"spawnclass\" \"ReactionSpotRecorder\" }");
        // The event declarations are generated from the monster's type and come before
        // EVENT_CALLER, which uses them. The same call fills `declared` with the plain event
        // names, which the first test compares with the script's own count. The file is in place
        // before StartHall.
        TestHost().fileSystem.AddFile("maps/hall.script",
                                      std::string(aitest::HALL_SCRIPT) + reactiontest::INSPECTOR_SCRIPT +
                                          ScriptEventDeclarations(wqMonsterAI::Type, declared) + EVENT_CALLER);
        StartHall();
        // Yaw 0 looks along +x, so the foe at +y stands on the left, which is why the script
        // expects -1 from enemyOnSide. The spot lies 300 units straight ahead, too far for
        // reachedEntity.
        monster = static_cast<wqMonsterAI*>(
            SpawnNamed("test_reactor", "reactor", zkVec3(0, 0, 1), {{"angle", "0"}}));
        foe = static_cast<zkActor*>(SpawnNamed("test_target", "foe", zkVec3(0, 200, 1)));
        spot = static_cast<ReactionSpotRecorder*>(
            SpawnNamed("test_recording_offer", "spot", zkVec3(300, 0, 0), {{"def_reaction", "react_touch"}}));
        monster->SetEnemy(foe);
    }

    // Reads a float variable of the script's global namespace. A missing name fails the test
    // without stopping it, and the -1 returned then cannot pass for one of the counts compared
    // here.
    static float Global(const char* name) {
        const zkVarDef* def = gameLocal.program.FindDef(nullptr, name, &scriptNamespaceDef);
        EXPECT_NE(def, nullptr) << name;
        return def != nullptr ? *def->value.floatPtr : -1.0f;
    }

    // A missing name gives an empty text instead of a failure, since the result is used only to
    // explain a failed check.
    static std::string GlobalText(const char* name) {
        const zkVarDef* def = gameLocal.program.FindDef(nullptr, name, &scriptNamespaceDef);
        return def != nullptr ? def->value.stringPtr : "";
    }

    // An entity for an argument that may be null.
    static zkEventArg EntityOrNull(zkEntity* ent) {
        // The pointer travels as an integer under the argument type that admits null, so the same
        // helper serves a real target and none.
        return zkEventArg(D_EVENT_ENTITY_NULL, reinterpret_cast<intptr_t>(ent));
    }

    // Processes the event at once and reads its answer from the program's single return slot. The
    // next event that returns something overwrites that slot, so the value is fetched right here.
    // Use it only for events that answer with a float; entity answers go through ReturnedEntity.
    template <class... Args>
    static float Call(zkEntity* ent, const zkEventDef& ev, Args... args) {
        ent->ProcessEvent(&ev, args...);
        return *gameLocal.program.GetReturnDef()->value.floatPtr;
    }

    // The entity an event returned to its script; null for none.
    static zkEntity* ReturnedEntity() {
        // The slot holds the entity number plus one, which leaves 0 free for "none": a stored 6
        // means gameLocal.entities[5].
        const int number = *gameLocal.program.GetReturnDef()->value.intPtr;
        return number > 0 ? gameLocal.entities[number - 1] : nullptr;
    }

    // Filled in SetUp while the script declarations are generated; its size is the number of
    // events the script has to call.
    std::set<std::string> declared;
    wqMonsterAI* monster = nullptr;
    zkActor* foe = nullptr;
    ReactionSpotRecorder* spot = nullptr;
};

TEST_F(MonsterScriptEvents, AScriptCallsEveryPlainEventAndGetsTheTablesAnswers) {
    // Set by hand so that the script's getLastReachableEnemyPos check has a known, unusual
    // position to compare with.
    monster->reachableEnemyPos = zkVec3(1, 2, 3);
    // GameError runs the function and gives back the text of the game error it raised, so an empty
    // text means the script thread ran without one.
    EXPECT_EQ(GameError([] { (new zkThread(gameLocal.program.FindFunction("callMonsterEvents")))->Start(); }), "");
    // The script raises `called` by hand beside the first call of each event; repeated calls, such
    // as the second and third enemyIsA, leave it alone. A new plain-named event in the table
    // therefore fails here until EVENT_CALLER gains a call and its increment.
    EXPECT_EQ(Global("called"), static_cast<float>(declared.size())) << "every plain-named event once";
    int checkCalls = 0;
    // Counts the check calls in the script's own source by their indentation. The definition "void
    // check(" has a single blank before the name and is not matched. Comparing this with the
    // counter shows that no check was skipped, so new checks must keep at least four blanks in
    // front.
    for (size_t at = std::string(EVENT_CALLER).find("    check("); at != std::string::npos;
         at = std::string(EVENT_CALLER).find("    check(", at + 1)) {
        checkCalls++;
    }
    EXPECT_EQ(Global("checks"), static_cast<float>(checkCalls));
    EXPECT_EQ(Global("failures"), 0.0f) << GlobalText("failedChecks");

    EXPECT_TRUE(monster->AI_USING_REACTION.Get()) << "useReaction started walking to the spot";
    EXPECT_FLOAT_EQ(monster->melee_range, 80.0f);
    // The script switches head look off and then on, and eye look on and then off. The last call
    // decides, hence true here and false below.
    EXPECT_TRUE(monster->jointControlEnabled);
    EXPECT_FALSE(ActorFlags::EyeFocus(monster));
    EXPECT_TRUE(monster->canFall);
    EXPECT_EQ(monster->lookOffset, zkAngles(10, 20, 30));
    EXPECT_FLOAT_EQ(monster->headFocusRate, 0.25f);
    EXPECT_EQ(gameLocal.GetAlertEntity(), foe) << "any actor becomes the alert entity";
    EXPECT_FLOAT_EQ(gameLocal.alertValue, 5.0f) << "the value goes with the alert";
    EXPECT_EQ(monster->GetTeam(), 3);
    EXPECT_TRUE(monster->soundOnModel);
    // The script asked for a delay of 2, so the sound is still waiting when the thread returns.
    EXPECT_EQ(zkEvent::NumQueuedEvents(monster, &EV_StartSound), 1);
    // This depends on the script's order: findReaction comes first and makes the spot the reaction
    // entity that triggerReactEnt later activates.
    EXPECT_EQ(zkEvent::NumQueuedEvents(spot, &EV_Activate), 1) << "triggerReactEnt";
    EXPECT_STREQ(monster->spawnArgs.GetString("alt_path"), "path_a");
}

// The event acts on the entity remembered by the last successful FindReaction. It is sent once
// before and once after that search to show that the first call posts nothing.
TEST_F(MonsterScriptEvents, TriggeringTheReactionEntityActivatesItWithTheMonster) {
    monster->ProcessEvent(&EV_MonsterAI_TriggerReactEnt);
    EXPECT_EQ(zkEvent::NumQueuedEvents(spot, &EV_Activate), 0) << "no reaction entity yet";
    ASSERT_EQ(monster->FindReaction("HaveFun"), spot);
    monster->ProcessEvent(&EV_MonsterAI_TriggerReactEnt);
    EXPECT_EQ(zkEvent::NumQueuedEvents(spot, &EV_Activate), 1);
    EXPECT_EQ(spot->activations, 0) << "posted, not processed at once";
    // Posted events are delivered when a frame runs, so the recorder changes only after this step.
    Frame();
    EXPECT_EQ(spot->activations, 1);
    EXPECT_EQ(spot->lastActivator, monster);
}

// Creates a portal from def_fakeportal, checks what the monster hands to it, and then repeats the
// event with the def emptied.
TEST_F(MonsterScriptEvents, AMonsterPortalFacesTheEnemyAndTakesThePortalKeys) {
    const zkVec3 start = monster->GetPhysics()->GetOrigin();
    monster->spawnArgs.Set("def_fakeportal", "test_recording_offer");
    monster->spawnArgs.Set("portal_face", "1");
    monster->spawnArgs.Set("portal_colour", "red");
    // The foe is at yaw 90, so the vector 5 0 0 turns into 0 5 0, and the plain offset of 10 goes
    // upward. Together they give the 0 5 10 expected from the monster's origin.
    monster->spawnArgs.Set("offset_portal", "10");
    monster->spawnArgs.Set("offset_portal_vector", "5 0 0");
    monster->ProcessEvent(&EV_MonsterAI_CreateMonsterPortal);
    ReactionSpotRecorder* portal = nullptr;
    for (zkEntity* ent = gameLocal.spawnedList.Next(); ent != nullptr; ent = ent->spawnedNode.Next()) {
        // The fixture's spot has the same class as the portal, so it must be left out or it could
        // be taken for the new entity.
        if (ent != spot && ent->IsType(ReactionSpotRecorder::Type)) {
            portal = static_cast<ReactionSpotRecorder*>(ent);
        }
    }
    ASSERT_NE(portal, nullptr);
    EXPECT_STREQ(portal->spawnArgs.GetString("gamePortalName"), "reactor");
    EXPECT_STREQ(portal->spawnArgs.GetString("colour"), "red") << "portal_ keys lose their prefix";
    EXPECT_STREQ(portal->spawnArgs.GetString("angle"), "90") << "toward the enemy";
    EXPECT_NEAR(monster->idealYaw, 90.0f, 0.01f);
    EXPECT_LT((portal->GetPhysics()->GetOrigin() - (start + zkVec3(0, 5, 10))).Length(), 0.1f);
    // The portal is activated by a posted event, which needs a frame to arrive.
    Frame();
    EXPECT_EQ(portal->activations, 1);

    monster->spawnArgs.Set("def_fakeportal", "");
    // Counting all spawned entities catches a portal of whatever class, not just the recorder.
    const int before = gameLocal.spawnedList.Num();
    monster->ProcessEvent(&EV_MonsterAI_CreateMonsterPortal);
    EXPECT_EQ(gameLocal.spawnedList.Num(), before) << "no def, no portal";
}

TEST_F(MonsterScriptEvents, AHitCheckNeedsASeenEnemyAnEntityAndTheAnimation) {
    // Each row breaks exactly one condition and keeps the other two, so a refusal can be traced to
    // that condition.
    const struct {
        bool visible;
        bool withEntity;
        const char* anim;
    } refused[] = {{false, true, "walk"}, {true, false, "walk"}, {true, true, "somersault"}};
    for (const auto& c : refused) {
        monster->AI_ENEMY_VISIBLE.Set(c.visible);
        zkEntity* target = c.withEntity ? static_cast<zkEntity*>(foe) : nullptr;
        // Starts at a value the event does not answer with here, so a call cut short by a game
        // error is not mistaken for a refusal.
        float hit = -1.0f;
        EXPECT_EQ(GameError([&] { hit = Call(monster, EV_MonsterAI_HitCheck, EntityOrNull(target), c.anim); }), "")
            << c.anim;
        EXPECT_EQ(hit, 0.0f) << c.visible << c.withEntity << c.anim;
    }
    // The accepted case uses a second monster that is given a projectile def. It stands at y -100
    // in line with the foe at y 200, 300 units away.
    wqMonsterAI* shooter = nullptr;
    ASSERT_EQ(GameError([&] {
                  shooter = static_cast<wqMonsterAI*>(
                      SpawnNamed("test_reactor", "shooter", zkVec3(0, -100, 1), {{"def_projectile", "react_shot"}}));
              }),
              "");
    shooter->SetEnemy(foe);
    // The sight flag is set directly, so the result rests on the hit check itself and not on the
    // monster having noticed the foe.
    shooter->AI_ENEMY_VISIBLE.Set(true);
    float hit = -1.0f;
    EXPECT_EQ(GameError([&] { hit = Call(shooter, EV_MonsterAI_HitCheck, EntityOrNull(foe), "walk"); }), "");
    EXPECT_EQ(hit, 1.0f)
        << "nothing stands between the monster and its enemy";
}

TEST_F(MonsterScriptEvents, ASoundDelayIsNeverNegative) {
    for (const float delay : {-3.0f, 0.5f}) {
        // Drops the sound left waiting by an earlier round; otherwise the count of 1 below could
        // include it.
        monster->CancelEvents(&EV_StartSound);
        monster->ProcessEvent(&EV_MonsterAI_StartSoundDelay, "snd_growl", 1, 0, delay);
        ASSERT_EQ(zkEvent::NumQueuedEvents(monster, &EV_StartSound), 1);
        Frame();
        // After one frame the -3 sound has been delivered and the queue is empty, while the 0.5
        // sound outlasts the frame and still waits.
        EXPECT_EQ(zkEvent::NumQueuedEvents(monster, &EV_StartSound), delay < 0.0f ? 0 : 1)
            << "a negative delay posts at once: " << delay;
    }
}

// A subtitle HUD that keeps its named events and its text.
class SubtitleHud : public QuietGui {
public:
    void HandleNamedEvent(const char* name) override { named.emplace_back(name); }
    // Keeps only the subtitle text and ignores other state keys, so unrelated HUD updates cannot
    // disturb the comparison.
    void SetStateString(const char* key, const char* value) override {
        if (std::string(key) == "subtitletext") {
            text = value;
        }
    }
    std::vector<std::string> named;
    std::string text;
};

// A delay of 1e30 is far beyond what a 32-bit count of milliseconds can hold. If it wrapped to
// zero or below, the event would fire in the next frame, so both halves of the test run a frame
// and expect the event to be still queued.
TEST_F(MonsterScriptEvents, AHugeSoundDelayOrSubtitleTimeWaitsTheLongestPeriod) {
    monster->ProcessEvent(&EV_MonsterAI_StartSoundDelay, "snd_growl", 1, 0, 1e30f);
    Frame();
    EXPECT_EQ(zkEvent::NumQueuedEvents(monster, &EV_StartSound), 1);

    // Subtitles are shown on the local player's HUD, so this half needs a player, which the
    // fixture does not spawn.
    gameLocal.SpawnPlayer(0);
    zkPlayer* player = gameLocal.GetLocalPlayer();
    ASSERT_NE(player, nullptr);
    SubtitleHud hud;
    // The HUD lives on this function's stack while the player outlives it, so the pointer has to
    // be cleared before the test ends. Keep the checks in between as EXPECT: a failed ASSERT would
    // return early and leave the player pointing at a destroyed object.
    player->hud = &hud;
    zkList<zkStr> words;
    words.Append("hello there");
    words.Append("1e30");
    // The event gets its arguments as words, the way an animation supplies them: the text with its
    // blank stays one argument, and the time arrives as the string "1e30" to be converted.
    wqAnim::CallEventWithWords(monster, "subtitle", words);
    EXPECT_EQ(hud.text, "hello there");
    EXPECT_EQ(hud.named, std::vector<std::string>{"DisplaySubtitle"});
    Frame();
    EXPECT_EQ(zkEvent::NumQueuedEvents(monster, &EV_WqSubtitleOff), 1) << "still showing";
    // A second named event would mean that the subtitle had already been taken down.
    EXPECT_EQ(hud.named.size(), 1u);
    player->hud = nullptr;
}

// Seen from the foe at y 200, the monster lies at yaw 270. Looking 10 degrees past it (280) still
// counts as aiming, while 30 degrees (300) does not, so the limit lies between the two.
TEST_F(MonsterScriptEvents, TheEnemyAimsAtTheMonsterOnlyWellInsideItsView) {
    const struct {
        float foeYaw;
        int aiming;
    } cases[] = {{0.0f, 0}, {270.0f, 1}, {300.0f, 0}, {280.0f, 1}, {90.0f, 0}};
    for (const auto& c : cases) {
        foe->SetAxis(zkAngles(0.0f, c.foeYaw, 0.0f).ToMat3());
        EXPECT_EQ(Call(monster, EV_MonsterAI_EnemyAimingAtMe), static_cast<float>(c.aiming)) << c.foeYaw;
    }
    // Without an enemy the three queries answer with fixed values and do not touch an enemy
    // pointer. The 0 from enemyOnSide differs from the -1 that stands for the left.
    monster->ClearEnemy();
    EXPECT_EQ(Call(monster, EV_MonsterAI_EnemyAimingAtMe), 0.0f);
    EXPECT_EQ(Call(monster, EV_MonsterAI_EnemyOnSide), 0.0f);
    EXPECT_EQ(Call(monster, EV_MonsterAI_EnemyInGravityZone), 1.0f) << "no enemy counts as in a zone";
}

TEST_F(MonsterScriptEvents, AnAnimatedMoveNamesWhatWouldBlockItAlongTheIdealYaw) {
    // The walk carries the body 192 units: the foe 200 ahead along +y is within reach of its 32-unit box.
    const struct {
        const char* what;
        float idealYaw;
        const char* anim;
        // Null stands for a free path and also for an animation the monster lacks, so the answer
        // alone does not tell the two apart.
        zkEntity* blocker;
    } cases[] = {
        {"toward the foe", 90.0f, "walk", foe},
        {"away from it, into the open hall", 270.0f, "walk", nullptr},
        {"an animation the monster lacks", 90.0f, "somersault", nullptr},
    };
    // Taken before the loop and compared after each case, because the event must work out the move
    // without leaving the monster displaced.
    const zkVec3 start = monster->GetPhysics()->GetOrigin();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The prediction follows idealYaw, not the way the body faces. At 90 the walk heads for
        // the foe at y 200; at 270 it leads the opposite way.
        monster->idealYaw = c.idealYaw;
        EXPECT_EQ(GameError([&] { monster->ProcessEvent(&EV_MonsterAI_TestAnimMoveBlocked, c.anim); }), "");
        EXPECT_EQ(ReturnedEntity(), c.blocker);
        EXPECT_EQ(monster->GetPhysics()->GetOrigin(), start) << "only a prediction";
    }
}

// From the shooter the mark lies along +x and the foe along +y. Its own yaw of 45 falls midway, so
// facing favours neither and only the choice of target decides the flight.
TEST_F(MonsterScriptEvents, AttackMissileAimsAtTheShootTargetBeforeTheEnemy) {
    wqMonsterAI* shooter = nullptr;
    ASSERT_EQ(GameError([&] {
                  shooter = static_cast<wqMonsterAI*>(SpawnNamed("test_reactor", "shooter", zkVec3(0, -100, 1),
                                                                 {{"def_projectile", "react_shot"}, {"angle", "45"}}));
              }),
              "");
    shooter->SetEnemy(foe);
    const zkVec3 markAt(300, -100, 1);
    zkEntity* mark = SpawnNamed("test_target", "mark", markAt);
    // Which of the two the launched shot flies toward.
    auto firedTowardMark = [&]() {
        // This event is looked up by its script name, not through a C++ constant.
        const zkEventDef* attack = zkEventDef::FindEvent("attackMissile");
        EXPECT_EQ(GameError([&] { shooter->ProcessEvent(attack, "eye"); }), "");
        zkEntity* shot = ReturnedEntity();
        EXPECT_TRUE(shot != nullptr && shot->IsType(zkProjectile::Type));
        // The check above only records the failure; this return keeps the code below from using a
        // null shot.
        if (shot == nullptr) {
            return false;
        }
        const zkVec3 flight = shot->GetPhysics()->GetLinearVelocity();
        const zkVec3 from = shooter->GetPhysics()->GetOrigin();
        zkVec3 toMark = markAt - from;
        zkVec3 toFoe = foe->GetPhysics()->GetOrigin() - from;
        toMark.Normalize();
        toFoe.Normalize();
        // The larger dot product marks the closer direction: a shot along +x scores its full speed
        // for the mark and about 0 for the foe. The velocity need not be normalized, since its
        // length scales both sides alike.
        return flight * toMark > flight * toFoe;
    };
    EXPECT_FALSE(firedTowardMark()) << "no shoot target: the enemy";
    shooter->ProcessEvent(&EV_MonsterAI_SetShootTarget, EntityOrNull(mark));
    EXPECT_TRUE(firedTowardMark());
    // The removal is posted and takes effect in the frame, after which `mark` must not be used
    // again. The monster has to notice that its shoot target no longer exists and fall back to the
    // enemy.
    mark->PostEventMS(&EV_Remove, 0);
    Frame();
    EXPECT_FALSE(firedTowardMark()) << "a shoot target gone: the enemy again";
}

// Told to launch only, the monster fires the named projectile straight along the joint, whatever its enemy.
TEST_F(MonsterScriptEvents, ALaunchOnlyMissileFliesAlongTheJointWithoutAiming) {
    // Yaw -45 points the shooter well away from the foe, which lies at about yaw 90. An aimed shot
    // and a straight one thus differ by some 135 degrees.
    wqMonsterAI* shooter = nullptr;
    ASSERT_EQ(GameError([&] {
                  shooter = static_cast<wqMonsterAI*>(
                      SpawnNamed("test_reactor", "shooter", zkVec3(0, -100, 1), {{"angle", "-45"}}));
              }),
              "");
    shooter->SetEnemy(foe);
    // The first argument holds two words, the joint and then the projectile def; the 1 asks for a
    // launch without aiming.
    ASSERT_EQ(GameError([&] { shooter->ProcessEvent(&EV_MonsterAI_AttackMissileEx, "eye react_shot", 1); }), "");
    zkEntity* shot = ReturnedEntity();
    ASSERT_TRUE(shot != nullptr && shot->IsType(zkProjectile::Type)) << "the projectile named after the joint";
    zkVec3 muzzle;
    zkMat3 axis;
    // Asks for the same joint the shot left from; the first row of the axis is its forward
    // direction, which the flight must match.
    shooter->GetMuzzle("eye", muzzle, axis);
    zkVec3 flight = shot->GetPhysics()->GetLinearVelocity();
    // A shot without speed has no direction to compare, so the test stops before normalizing.
    ASSERT_GT(flight.Length(), 0.0f);
    flight.Normalize();
    EXPECT_TRUE(flight.Compare(axis[0], 1e-3f)) << flight.ToString() << " along " << axis[0].ToString();
    zkVec3 toFoe = foe->GetPhysics()->GetOrigin() - muzzle;
    toFoe.Normalize();
    EXPECT_LT(flight * toFoe, 0.5f) << "not toward the enemy";
    EXPECT_EQ(static_cast<zkProjectile*>(shot)->GetOwner(), shooter);

    shooter->ProcessEvent(&EV_MonsterAI_AttackMissileEx, "eye", 1);
    EXPECT_EQ(ReturnedEntity(), nullptr) << "launching only needs a projectile to be named";

    // Several blanks between the words, or blanks around them, must not yield empty words that
    // would be taken for the joint or the projectile.
    for (const char* words : {"eye   react_shot", "  eye react_shot  "}) {
        ASSERT_EQ(GameError([&] { shooter->ProcessEvent(&EV_MonsterAI_AttackMissileEx, words, 1); }), "") << words;
        zkEntity* another = ReturnedEntity();
        EXPECT_TRUE(another != nullptr && another->IsType(zkProjectile::Type))
            << "any blanks part the words: " << words;
    }
}

// An unknown joint or a missing script function raises a game error, while a subtitle of the wrong
// type only logs a warning and lets the game go on.
TEST_F(MonsterScriptEvents, FaultyArgumentsAreGameErrorsOrWarnings) {
    EXPECT_EQ(GameError([&] { monster->ProcessEvent(&EV_MonsterAI_AttackMissileEx, "no_joint projectile_x", 1); }),
              "Event_AttackMissileEx: Joint 'no_joint' not found");
    // The script object is replaced by one that lacks follow_alternate_path, the function
    // followPath needs.
    zkEntity* plain = SpawnNamed("test_reactor", "plain", zkVec3(0, -300, 1), {{"scriptobject", "creature"}});
    EXPECT_EQ(GameError([&] { plain->ProcessEvent(&EV_MonsterAI_FollowPath, "path_a"); }),
              "Function 'follow_alternate_path' not found on entity 'plain' for function call from 'plain'");
    // The key stays empty because the function is looked up before alt_path is written, so a
    // failed call leaves no half-made change.
    EXPECT_STREQ(plain->spawnArgs.GetString("alt_path"), "");

    // Empties the log so that the warning found below can only come from this event.
    TestHost().common.Clear();
    monster->ProcessEvent(&EV_MonsterAI_Subtitle, 42);
    EXPECT_TRUE(Warned("subtitle on 'reactor' has no text")) << "a bare number is never read as a text";
    // With no text shown there is nothing to take down later, so no off event may be queued.
    EXPECT_EQ(zkEvent::NumQueuedEvents(monster, &EV_WqSubtitleOff), 0);
}

// When the player leaves the body, the monster turns to the body, and when the player returns, it
// turns back. Each step starts from the enemy the previous one set, so their order matters.
TEST_F(MonsterScriptEvents, TheEnemyFollowsTheSpiritWalkingPlayersBody) {
    zkActor* body = static_cast<zkActor*>(SpawnNamed("test_target", "body", zkVec3(0, -200, 1)));
    monster->AI_ENEMY_VISIBLE.Set(true);
    monster->ProcessEvent(&EV_MonsterAI_EnemyIsSpirit, static_cast<zkEntity*>(foe), static_cast<zkEntity*>(body));
    EXPECT_EQ(monster->GetEnemy(), body);
    // The flag was set for the old enemy; it is cleared with the switch so that sight of the
    // player does not count as sight of the body.
    EXPECT_FALSE(monster->AI_ENEMY_VISIBLE.Get());
    monster->ProcessEvent(&EV_MonsterAI_EnemyIsPhysical, static_cast<zkEntity*>(foe), static_cast<zkEntity*>(body));
    EXPECT_EQ(monster->GetEnemy(), foe) << "with a proxy given the player is the enemy again";
    // With no player given, the body passed along does not stay on as the enemy: the monster ends
    // up with none, although it had the foe just before.
    monster->ProcessEvent(&EV_MonsterAI_EnemyIsPhysical, static_cast<zkEntity*>(nullptr),
                          static_cast<zkEntity*>(body));
    EXPECT_EQ(monster->GetEnemy(), nullptr);
}

}  // namespace
