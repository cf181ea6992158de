// The AI's script interface: the event table scripts compile against, a
// script that calls every event, and the events whose edge cases the
// behaviour depends on.

#include <algorithm>
#include <cstring>

#include "baselib/file/File_Memory.h"
#include "game/world/PlayerStart.h"
#include "game/ai/CombatNode.h"
#include "game/entity/EntityEventDefs.h"
#include "game/physics/clip/ClipModel.h"
#include "game/script/Program.h"
#include "tests/game/support/RefusingEntity.h"
#include "tests/game/ai/AICombatFixture.h"

namespace {

using aitest::AICombatWorld;

// One row of the expected table. The format holds one letter for each argument, where E is an
// entity that may be null. The returnType is the letter of the result, or 0 for an event that
// returns nothing.
struct expectedEvent_t {
    const char* name;
    const char* format;
    char returnType;
};

// The table in its order: name, argument letters, return letter.
const expectedEvent_t EXPECTED_EVENTS[] = {
        {"activate", "e", 0},
        {"<touch>", "et", 0},
        {"findEnemy", "d", 'e'},
        {"findEnemyAI", "d", 'e'},
        {"findEnemyInCombatNodes", "", 'e'},
        {"closestReachableEnemyOfEntity", "E", 'e'},
        {"heardSound", "d", 'e'},
        {"setEnemy", "E", 0},
        {"clearEnemy", "", 0},
        {"muzzleFlash", "s", 0},
        {"createMissile", "s", 'e'},
        {"attackMissile", "s", 'e'},
        {"fireMissileAtTarget", "ss", 'e'},
        {"launchMissile", "vv", 'e'},
        {"attackMelee", "s", 'd'},
        {"directDamage", "es", 0},
        {"radiusDamageFromJoint", "ss", 0},
        {"attackBegin", "s", 0},
        {"attackEnd", "", 0},
        {"meleeAttackToJoint", "ss", 'd'},
        {"randomPath", "", 'e'},
        {"canBecomeSolid", "", 'f'},
        {"becomeSolid", "", 0},
        {"becomeNonSolid", "", 0},
        {"becomeRagdoll", "", 'd'},
        {"stopRagdoll", "", 0},
        {"setHealth", "f", 0},
        {"getHealth", "", 'f'},
        {"allowDamage", "", 0},
        {"ignoreDamage", "", 0},
        {"getCurrentYaw", "", 'f'},
        {"turnTo", "f", 0},
        {"turnToPos", "v", 0},
        {"turnToEntity", "E", 0},
        {"moveStatus", "", 'd'},
        {"stopMove", "", 0},
        {"moveToCover", "", 0},
        {"moveToEnemy", "", 0},
        {"moveToEnemyHeight", "", 0},
        {"moveOutOfRange", "ef", 0},
        {"moveToAttackPosition", "es", 0},
        {"wander", "", 0},
        {"moveToEntity", "e", 0},
        {"moveToPosition", "v", 0},
        {"slideTo", "vf", 0},
        {"facingIdeal", "", 'd'},
        {"faceEnemy", "", 0},
        {"faceEntity", "E", 0},
        {"waitAction", "s", 0},
        {"getCombatNode", "", 'e'},
        {"enemyInCombatCone", "Ed", 'd'},
        {"waitMove", "", 0},
        {"getJumpVelocity", "vff", 'v'},
        {"entityInAttackCone", "E", 'd'},
        {"canSee", "E", 'd'},
        {"setTalkTarget", "E", 0},
        {"getTalkTarget", "", 'e'},
        {"setTalkState", "d", 0},
        {"enemyRange", "", 'f'},
        {"enemyRange2D", "", 'f'},
        {"getEnemy", "", 'e'},
        {"getEnemyPos", "", 'v'},
        {"getEnemyEyePos", "", 'v'},
        {"predictEnemyPos", "f", 'v'},
        {"canHitEnemy", "", 'd'},
        {"canHitEnemyFromAnim", "s", 'd'},
        {"canHitEnemyFromJoint", "s", 'd'},
        {"enemyPositionValid", "", 'd'},
        {"chargeAttack", "s", 0},
        {"testChargeAttack", "", 'f'},
        {"testAnimMoveTowardEnemy", "s", 'd'},
        {"testAnimMove", "s", 'd'},
        {"testMoveToPosition", "v", 'd'},
        {"testMeleeAttack", "", 'd'},
        {"testAnimAttack", "s", 'd'},
        {"shrivel", "f", 0},
        {"burn", "", 0},
        {"preBurn", "", 0},
        {"setSmokeVisibility", "dd", 0},
        {"numSmokeEmitters", "", 'd'},
        {"clearBurn", "", 0},
        {"stopThinking", "", 0},
        {"getTurnDelta", "", 'f'},
        {"getMoveType", "", 'd'},
        {"setMoveType", "d", 0},
        {"saveMove", "", 0},
        {"restoreMove", "", 0},
        {"allowMovement", "f", 0},
        {"<jumpframe>", "", 0},
        {"enableClip", "", 0},
        {"disableClip", "", 0},
        {"enableGravity", "", 0},
        {"disableGravity", "", 0},
        {"enableAFPush", "", 0},
        {"disableAFPush", "", 0},
        {"setFlySpeed", "f", 0},
        {"setFlyOffset", "d", 0},
        {"clearFlyOffset", "", 0},
        {"getClosestHiddenTarget", "s", 'e'},
        {"getRandomTarget", "s", 'e'},
        {"travelDistanceToPoint", "v", 'f'},
        {"travelDistanceToEntity", "e", 'f'},
        {"travelDistanceBetweenPoints", "vv", 'f'},
        {"travelDistanceBetweenEntities", "ee", 'f'},
        {"lookAt", "Ef", 0},
        {"lookAtEnemy", "f", 0},
        {"setBoneMod", "d", 0},
        {"throwMoveable", "", 0},
        {"throwAF", "", 0},
        {"getAngles", "", 'v'},
        {"setAngles", "v", 0},
        {"<kill>", "", 0},
        {"kill", "", 0},
        {"wakeOnFlashlight", "d", 0},
        {"locateEnemy", "", 0},
        {"kickObstacles", "Ef", 0},
        {"getObstacle", "", 'e'},
        {"pushPointIntoAAS", "v", 'v'},
        {"getTurnRate", "", 'f'},
        {"setTurnRate", "f", 0},
        {"animTurn", "f", 0},
        {"allowHiddenMovement", "d", 0},
        {"triggerParticles", "s", 0},
        {"findActorsInBounds", "vv", 'e'},
        {"canReachPosition", "v", 'd'},
        {"canReachEntity", "E", 'd'},
        {"canReachEnemy", "", 'd'},
        {"getReachableEntityPosition", "e", 'v'},
};

// Declarations of every event a script can call, then a fighter that calls them all in table order.
const char* const EVENT_CALLER_SCRIPT = R"(
scriptEvent void setState(string name);
scriptEvent entity findEnemy(float a0);
scriptEvent entity findEnemyAI(float a0);
scriptEvent entity findEnemyInCombatNodes();
scriptEvent entity closestReachableEnemyOfEntity(entity a0);
scriptEvent entity heardSound(float a0);
scriptEvent void setEnemy(entity a0);
scriptEvent void clearEnemy();
scriptEvent void muzzleFlash(string a0);
scriptEvent entity createMissile(string a0);
scriptEvent entity attackMissile(string a0);
scriptEvent entity fireMissileAtTarget(string a0, string a1);
scriptEvent entity launchMissile(vector a0, vector a1);
scriptEvent float attackMelee(string a0);
scriptEvent void directDamage(entity a0, string a1);
scriptEvent void radiusDamageFromJoint(string a0, string a1);
scriptEvent void attackBegin(string a0);
scriptEvent void attackEnd();
scriptEvent float meleeAttackToJoint(string a0, string a1);
scriptEvent entity randomPath();
scriptEvent float canBecomeSolid();
scriptEvent void becomeSolid();
scriptEvent void becomeNonSolid();
scriptEvent float becomeRagdoll();
scriptEvent void stopRagdoll();
scriptEvent void setHealth(float a0);
scriptEvent float getHealth();
scriptEvent void allowDamage();
scriptEvent void ignoreDamage();
scriptEvent float getCurrentYaw();
scriptEvent void turnTo(float a0);
scriptEvent void turnToPos(vector a0);
scriptEvent void turnToEntity(entity a0);
scriptEvent float moveStatus();
scriptEvent void stopMove();
scriptEvent void moveToCover();
scriptEvent void moveToEnemy();
scriptEvent void moveToEnemyHeight();
scriptEvent void moveOutOfRange(entity a0, float a1);
scriptEvent void moveToAttackPosition(entity a0, string a1);
scriptEvent void wander();
scriptEvent void moveToEntity(entity a0);
scriptEvent void moveToPosition(vector a0);
scriptEvent void slideTo(vector a0, float a1);
scriptEvent float facingIdeal();
scriptEvent void faceEnemy();
scriptEvent void faceEntity(entity a0);
scriptEvent void waitAction(string a0);
scriptEvent entity getCombatNode();
scriptEvent float enemyInCombatCone(entity a0, float a1);
scriptEvent void waitMove();
scriptEvent vector getJumpVelocity(vector a0, float a1, float a2);
scriptEvent float entityInAttackCone(entity a0);
scriptEvent float canSee(entity a0);
scriptEvent void setTalkTarget(entity a0);
scriptEvent entity getTalkTarget();
scriptEvent void setTalkState(float a0);
scriptEvent float enemyRange();
scriptEvent float enemyRange2D();
scriptEvent entity getEnemy();
scriptEvent vector getEnemyPos();
scriptEvent vector getEnemyEyePos();
scriptEvent vector predictEnemyPos(float a0);
scriptEvent float canHitEnemy();
scriptEvent float canHitEnemyFromAnim(string a0);
scriptEvent float canHitEnemyFromJoint(string a0);
scriptEvent float enemyPositionValid();
scriptEvent void chargeAttack(string a0);
scriptEvent float testChargeAttack();
scriptEvent float testAnimMoveTowardEnemy(string a0);
scriptEvent float testAnimMove(string a0);
scriptEvent float testMoveToPosition(vector a0);
scriptEvent float testMeleeAttack();
scriptEvent float testAnimAttack(string a0);
scriptEvent void shrivel(float a0);
scriptEvent void burn();
scriptEvent void preBurn();
scriptEvent void setSmokeVisibility(float a0, float a1);
scriptEvent float numSmokeEmitters();
scriptEvent void clearBurn();
scriptEvent void stopThinking();
scriptEvent float getTurnDelta();
scriptEvent float getMoveType();
scriptEvent void setMoveType(float a0);
scriptEvent void saveMove();
scriptEvent void restoreMove();
scriptEvent void allowMovement(float a0);
scriptEvent void enableClip();
scriptEvent void disableClip();
scriptEvent void enableGravity();
scriptEvent void disableGravity();
scriptEvent void enableAFPush();
scriptEvent void disableAFPush();
scriptEvent void setFlySpeed(float a0);
scriptEvent void setFlyOffset(float a0);
scriptEvent void clearFlyOffset();
scriptEvent entity getClosestHiddenTarget(string a0);
scriptEvent entity getRandomTarget(string a0);
scriptEvent float travelDistanceToPoint(vector a0);
scriptEvent float travelDistanceToEntity(entity a0);
scriptEvent float travelDistanceBetweenPoints(vector a0, vector a1);
scriptEvent float travelDistanceBetweenEntities(entity a0, entity a1);
scriptEvent void lookAt(entity a0, float a1);
scriptEvent void lookAtEnemy(float a0);
scriptEvent void setBoneMod(float a0);
scriptEvent void throwMoveable();
scriptEvent void throwAF();
scriptEvent vector getAngles();
scriptEvent void setAngles(vector a0);
scriptEvent void kill();
scriptEvent void wakeOnFlashlight(float a0);
scriptEvent void locateEnemy();
scriptEvent void kickObstacles(entity a0, float a1);
scriptEvent entity getObstacle();
scriptEvent vector pushPointIntoAAS(vector a0);
scriptEvent float getTurnRate();
scriptEvent void setTurnRate(float a0);
scriptEvent void animTurn(float a0);
scriptEvent void allowHiddenMovement(float a0);
scriptEvent void triggerParticles(string a0);
scriptEvent entity findActorsInBounds(vector a0, vector a1);
scriptEvent float canReachPosition(vector a0);
scriptEvent float canReachEntity(entity a0);
scriptEvent float canReachEnemy();
scriptEvent vector getReachableEntityPosition(entity a0);

object caller {
)" AI_SCRIPT_FLAG_FIELDS R"(
    float called;
    float reachedEnd;
    float deaths;
    float healthSeen;
    void init();
    void state_Call();
    void state_Killed();
};
void caller::init() { setState("state_Call"); }
void caller::state_Killed() { deaths = deaths + 1; }
void caller::state_Call() {
    entity nothing;
    activate(self); called = called + 1;
    findEnemy(0); called = called + 1;
    findEnemyAI(0); called = called + 1;
    findEnemyInCombatNodes(); called = called + 1;
    closestReachableEnemyOfEntity(self); called = called + 1;
    heardSound(0); called = called + 1;
    setEnemy(nothing); called = called + 1;
    clearEnemy(); called = called + 1;
    muzzleFlash("eye"); called = called + 1;
    createMissile("eye"); called = called + 1;
    attackMissile("eye"); called = called + 1;
    fireMissileAtTarget("", "caller"); called = called + 1;
    launchMissile('0 0 40', '0 0 0'); called = called + 1;
    attackMelee("melee_bite"); called = called + 1;
    directDamage(self, "damage_1"); called = called + 1;
    radiusDamageFromJoint("", "damage_1"); called = called + 1;
    attackBegin("melee_bite"); called = called + 1;
    attackEnd(); called = called + 1;
    meleeAttackToJoint("head", "damage_1"); called = called + 1;
    randomPath(); called = called + 1;
    canBecomeSolid(); called = called + 1;
    becomeSolid(); called = called + 1;
    becomeNonSolid(); called = called + 1;
    becomeRagdoll(); called = called + 1;
    stopRagdoll(); called = called + 1;
    setHealth(90); called = called + 1;
    getHealth(); called = called + 1;
    allowDamage(); called = called + 1;
    ignoreDamage(); called = called + 1;
    getCurrentYaw(); called = called + 1;
    turnTo(45); called = called + 1;
    turnToPos('100 100 0'); called = called + 1;
    turnToEntity(self); called = called + 1;
    moveStatus(); called = called + 1;
    stopMove(); called = called + 1;
    moveToCover(); called = called + 1;
    moveToEnemy(); called = called + 1;
    moveToEnemyHeight(); called = called + 1;
    moveOutOfRange(self, 100); called = called + 1;
    moveToAttackPosition(self, "shoot"); called = called + 1;
    wander(); called = called + 1;
    moveToEntity(self); called = called + 1;
    moveToPosition('100 0 1'); called = called + 1;
    slideTo('0 0 1', 0.5); called = called + 1;
    facingIdeal(); called = called + 1;
    faceEnemy(); called = called + 1;
    faceEntity(self); called = called + 1;
    waitAction(""); called = called + 1;
    getCombatNode(); called = called + 1;
    enemyInCombatCone(nothing, 1); called = called + 1;
    stopMove();
    waitMove(); called = called + 1;
    getJumpVelocity('100 0 0', 300, 64); called = called + 1;
    entityInAttackCone(self); called = called + 1;
    canSee(self); called = called + 1;
    setTalkTarget(nothing); called = called + 1;
    getTalkTarget(); called = called + 1;
    setTalkState(0); called = called + 1;
    enemyRange(); called = called + 1;
    enemyRange2D(); called = called + 1;
    getEnemy(); called = called + 1;
    getEnemyPos(); called = called + 1;
    getEnemyEyePos(); called = called + 1;
    predictEnemyPos(1); called = called + 1;
    canHitEnemy(); called = called + 1;
    canHitEnemyFromAnim("shoot"); called = called + 1;
    canHitEnemyFromJoint("eye"); called = called + 1;
    enemyPositionValid(); called = called + 1;
    chargeAttack("melee_bite"); called = called + 1;
    testChargeAttack(); called = called + 1;
    testAnimMoveTowardEnemy("walk"); called = called + 1;
    testAnimMove("walk"); called = called + 1;
    testMoveToPosition('64 0 1'); called = called + 1;
    testMeleeAttack(); called = called + 1;
    testAnimAttack("walk"); called = called + 1;
    shrivel(0); called = called + 1;
    burn(); called = called + 1;
    preBurn(); called = called + 1;
    setSmokeVisibility(-1, 1); called = called + 1;
    numSmokeEmitters(); called = called + 1;
    clearBurn(); called = called + 1;
    getTurnDelta(); called = called + 1;
    getMoveType(); called = called + 1;
    setMoveType(1); called = called + 1;
    saveMove(); called = called + 1;
    restoreMove(); called = called + 1;
    allowMovement(1); called = called + 1;
    enableClip(); called = called + 1;
    disableClip(); called = called + 1;
    enableGravity(); called = called + 1;
    disableGravity(); called = called + 1;
    enableAFPush(); called = called + 1;
    disableAFPush(); called = called + 1;
    setFlySpeed(120); called = called + 1;
    setFlyOffset(10); called = called + 1;
    clearFlyOffset(); called = called + 1;
    getClosestHiddenTarget("ai_combat_node"); called = called + 1;
    getRandomTarget("ai_combat_node"); called = called + 1;
    travelDistanceToPoint('200 0 1'); called = called + 1;
    travelDistanceToEntity(self); called = called + 1;
    travelDistanceBetweenPoints('0 0 1', '200 0 1'); called = called + 1;
    travelDistanceBetweenEntities(self, self); called = called + 1;
    lookAt(self, 1); called = called + 1;
    lookAtEnemy(1); called = called + 1;
    setBoneMod(1); called = called + 1;
    throwMoveable(); called = called + 1;
    throwAF(); called = called + 1;
    getAngles(); called = called + 1;
    setAngles('0 30 0'); called = called + 1;
    wakeOnFlashlight(1); called = called + 1;
    locateEnemy(); called = called + 1;
    kickObstacles(nothing, 10); called = called + 1;
    getObstacle(); called = called + 1;
    pushPointIntoAAS('0 0 1'); called = called + 1;
    getTurnRate(); called = called + 1;
    setTurnRate(180); called = called + 1;
    animTurn(0); called = called + 1;
    allowHiddenMovement(0); called = called + 1;
    triggerParticles("head"); called = called + 1;
    findActorsInBounds('-800 -800 0', '800 800 200'); called = called + 1;
    canReachPosition('200 0 1'); called = called + 1;
    canReachEntity(self); called = called + 1;
    canReachEnemy(); called = called + 1;
    getReachableEntityPosition(self); called = called + 1;
    kill(); called = called + 1;
    reachedEnd = 1;
    stopThinking(); called = called + 1;
    reachedEnd = 2;
}

object shriveller {
)" AI_SCRIPT_FLAG_FIELDS R"(
    float quick;
    float shrunk;
    void init();
};
void shriveller::init() { shrivel(0); quick = 1; shrivel(0.5); shrunk = 1; }
)";

// Fixture of the event tests. Events are sent by name through ProcessEvent, as a script would name
// them, and answers are read back from the script program's return slot. That slot is shared, so a
// test has to read an answer before it sends the next event.
class AIScriptEvents : public AICombatWorld {
protected:
    // Adds the two script objects of the text above to what the fixture compiles: caller and
    // shriveller, which tests choose with the scriptobject key.
    std::string ExtraScript() const override { return EVENT_CALLER_SCRIPT; }

    // Events answer into the return slot as a float, also where the table gives the letter d, so
    // whole numbers and flags are read with this too.
    static float Returned() { return *gameLocal.program.GetReturnDef()->value.floatPtr; }

    static void Call(zkEntity* ent, const char* name) { ent->ProcessEvent(zkEventDef::FindEvent(name)); }

    // The slot holds the entity number plus 1, so 0 can mean that nothing was returned. Entity 5
    // comes back as 6.
    static int ReturnedEntity() { return gameLocal.program.GetReturnDef()->value.intPtr[0]; }

    // Makes the entity the current noise for 1000 ms. The game keeps a single alert here, so a
    // later call replaces an earlier one.
    static void Alert(zkEntity* ent) {
        gameLocal.alertEntity = gameLocal.HandleOf(ent);
        gameLocal.alertExpireTime = gameLocal.time + 1000;
    }

    // While it lives, every entity lies in one area that a player watches.
    class WatchedFromOneArea {
    public:
        // The old world is saved before it is replaced, and the entity's areas are invalidated
        // because they belong to that old world. Then area 0, the one area there is, becomes what
        // the player sees. Only the entity handed in is refreshed here.
        explicit WatchedFromOneArea(zkEntity* ent) : saved(gameRenderWorld) {
            gameRenderWorld = &world;
            ent->InvalidatePVSAreas();
            const int area = 0;
            gameLocal.playerPVS = gameLocal.pvs.SetupCurrentPVSFromAreas(&area, 1);
        }
        // The visibility set is released first and its handle set to -1, so it is not taken for a
        // live one. The saved world goes back before the member world is destroyed, since members
        // are destroyed after this body has run.
        ~WatchedFromOneArea() {
            gameLocal.pvs.FreeCurrentPVS(gameLocal.playerPVS);
            gameLocal.playerPVS.i = -1;
            gameRenderWorld = saved;
        }

    private:
        OneAreaWorld world;
        zkRenderWorld* saved;
    };

    // An entity for an argument that may be null.
    static zkEventArg EntityOrNull(zkEntity* ent) { return zkEventArg(D_EVENT_ENTITY_NULL, reinterpret_cast<intptr_t>(ent)); }

    // The arguments go on to ProcessEvent as they are, so their types have to fit the event's
    // letters. A call without arguments picks the plain overload above.
    template <class... Args>
    static void Call(zkEntity* ent, const char* name, Args... args) {
        ent->ProcessEvent(zkEventDef::FindEvent(name), args...);
    }

};

TEST_F(AIScriptEvents, TheTableListsEveryEventInOrderWithItsLetters) {
    int count = 0;
    // The table ends with an entry that has no event.
    for (const zkEventCallback* entry = zkAI::eventCallbacks; entry->event != nullptr; entry++) {
        ASSERT_LT(count, static_cast<int>(std::size(EXPECTED_EVENTS)));
        const expectedEvent_t& expected = EXPECTED_EVENTS[count];
        SCOPED_TRACE(expected.name);
        EXPECT_STREQ(entry->event->GetName(), expected.name);
        EXPECT_STREQ(entry->event->GetArgFormat(), expected.format);
        EXPECT_EQ(entry->event->GetReturnType(), expected.returnType);
        count++;
    }
    // The loop ends without complaint if the table is too short, so the count is checked as well.
    EXPECT_EQ(count, 128);
    EXPECT_EQ(zkEventDef::FindEvent("markUsed")->GetNumArgs(), 0);
}

TEST_F(AIScriptEvents, AScriptCallingEveryEventCompilesAndRunsToItsEnd) {
    // The AI is named caller because the script passes that name to fireMissileAtTarget, which
    // looks its target up by name.
    AIProbe* ai = SpawnFighter(zkVec3(0, 0, 1), 0.0f, {{"scriptobject", "caller"}, {"name", "caller"}});
    Frames(10);
    // The script adds 1 after each event. Of the 128 in the table it does not call the three whose
    // names stand in angle brackets, and stopThinking ends it before its own count: 128 - 3 - 1 =
    // 124.
    EXPECT_FLOAT_EQ(ScriptFloat(ai, "called"), 124.0f) << "every event before stopThinking";
    // The script sets 1 before stopThinking and 2 after it, so a 2 would mean that the script went
    // on.
    EXPECT_FLOAT_EQ(ScriptFloat(ai, "reachedEnd"), 1.0f) << "stopThinking ends the script's frame";
    // The script calls kill before stopThinking, and the lines between them still ran: the death
    // takes effect later, from the queued event.
    EXPECT_TRUE(ai->AI_DEAD.Get()) << "the posted kill";
    EXPECT_EQ(ai->thinkFlags & THINK_GENERAL, 0);
    EXPECT_EQ(ai->attack, zkStr(""));
    EXPECT_FLOAT_EQ(ai->fly_speed, 120.0f);
    EXPECT_EQ(ai->fly_offset, 0) << "set, then cleared back to the spawn value";
    EXPECT_FLOAT_EQ(ai->turn_rate, 180.0f);
    EXPECT_TRUE(ai->wakeOnFlashlight);
}

TEST_F(AIScriptEvents, UnknownMoveTypesAndTalkStatesWarnAndAreKept) {
    AIProbe* ai = SpawnFighter(zkVec3(0, 0, 1));
    // An unknown value is reported but still stored, so code that reads the type later has to cope
    // with it. The rows with the valid value 3 look for the message without a number, so a warning
    // about whichever value would be found.
    const struct {
        const char* event;
        int value;
        const char* warning;
        bool warns;
    } cases[] = {
        {"setMoveType", 7, "Invalid movetype 7", true},
        {"setMoveType", 3, "Invalid movetype", false},
        {"setMoveType", -1, "Invalid movetype -1", true},
        {"setTalkState", -1, "Invalid talk state (-1)", true},
        {"setTalkState", 4, "Invalid talk state (4)", true},
        {"setTalkState", 3, "Invalid talk state", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.event << " " << c.value);
        // Clears the log so that a warning from the row before cannot satisfy this one.
        TestHost().common.Clear();
        Call(ai, c.event, c.value);
        EXPECT_EQ(Warned(c.warning), c.warns);
        EXPECT_EQ(std::strcmp(c.event, "setMoveType") == 0 ? ai->move.type : ai->talkState, c.value);
    }
    Call(ai, "setMoveType", 7);
    EXPECT_EQ(ai->travelFlags, AAS_TRAVEL_WALKER);
    ai->MoveToPosition(zkVec3(300, 0, 1), false);
    const zkVec3 before = ai->Origin();
    Frames(10);
    // The result of the move request is not looked at, since what counts is that the body stays
    // where it was over ten frames.
    EXPECT_NEAR((ai->Origin() - before).Length(), 0.0f, 1e-3f) << "no move handler runs";
}

// "setHealth" goes through the entity's setter: never past the spawn health, a rise is stamped, and
// the dead flag follows the value.
TEST_F(AIScriptEvents, SetHealthKeepsToTheSpawnHealthAndStampsARise) {
    AIProbe* ai = SpawnFighter(zkVec3(0, 0, 1));
    Frame();
    ASSERT_EQ(ai->GetMaxHealth(), 100);
    // The rows build on each other. 40.9 is cut to 40; 250 is held at 100, and as that is above 40
    // it is stamped; 0.5 is cut to 0 and counts as dead; 70 is a rise from 0, so it is stamped and
    // clears the dead flag.
    const struct {
        float value;
        int health;
        bool stamped;
        bool dead;
    } cases[] = {
        {40.9f, 40, false, false}, {250.0f, 100, true, false}, {0.5f, 0, false, true}, {70.0f, 70, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // Moves the clock on, so a new stamp differs from the one made by the row before.
        Frame();
        const int before = ai->lastHealTime;
        Call(ai, "setHealth", c.value);
        EXPECT_EQ(ai->health, c.health);
        EXPECT_EQ(ai->lastHealTime, c.stamped ? gameLocal.time : before);
        EXPECT_EQ(ai->AI_DEAD.Get(), c.dead);
        EXPECT_TRUE(ai->entityFlags.takedamage);
    }
}

// A script naming something that is no actor: as an enemy it is refused and the enemy kept; as a
// talk target it is taken, with a warning either way.
TEST_F(AIScriptEvents, ANonActorIsRefusedAsAnEnemyButTakenAsATalkTarget) {
    AIProbe* ai = SpawnFighter(zkVec3(0, 0, 1));
    AIProbe* enemy = SpawnFighter(zkVec3(400, 0, 1), 180.0f, {{"team", "0"}});
    zkEntity* lamp = SpawnNamed("lamp");
    Frame();
    Call(ai, "setEnemy", EntityOrNull(enemy));
    ASSERT_EQ(ai->GetEnemy(), enemy);
    TestHost().common.Clear();
    // Refusing means more than not taking the lamp: the enemy set before has to stay, so a bad
    // script call does not make the AI forget its fight.
    Call(ai, "setEnemy", EntityOrNull(lamp));
    EXPECT_TRUE(Warned("'lamp' is not an zkActor (player or ai controlled character)"));
    EXPECT_EQ(ai->GetEnemy(), enemy) << "nothing else changes";

    TestHost().common.Clear();
    Call(ai, "setTalkTarget", EntityOrNull(lamp));
    EXPECT_TRUE(Warned("Cannot set talk target to 'lamp'.  Not a character or player."));
    EXPECT_EQ(gameLocal.EntityForHandle(ai->talkTarget), lamp);
    EXPECT_TRUE(ai->AI_TALK.Get());
    // Null is a valid argument and a way to end the talk: it clears both the target and the flag.
    Call(ai, "setTalkTarget", EntityOrNull(nullptr));
    EXPECT_EQ(gameLocal.EntityForHandle(ai->talkTarget), nullptr);
    EXPECT_FALSE(ai->AI_TALK.Get());
}

// A bump wakes an AI that has no enemy yet against an actor it would take as one when activated by it,
// unless that actor is not a target; every bump marks the AI pushed.
TEST_F(AIScriptEvents, ABumpWakesAnAIWithoutAnEnemyAgainstAFoeThatIsATarget) {
    // The first row is the one case that wakes the AI; each other row changes one condition: the
    // notarget flag, the team, or an enemy that is already there.
    const struct {
        const char* what;
        const char* team;
        bool notarget;
        bool hasEnemy;
        bool wakes;
    } cases[] = {
        {"a foe", "0", false, false, true},
        {"a foe that is no target", "0", true, false, false},
        {"a friend", "1", false, false, false},
        {"a foe while another is the enemy", "0", false, true, false},
    };
    // Each row gets its own lane, 250 units from the last, because the actors of earlier rows stay
    // in the map.
    float y = -600.0f;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AIProbe* ai = SpawnFighter(zkVec3(0, y, 1));
        zkActor* bumper = SpawnTarget(zkVec3(40, y, 1), {{"team", c.team}});
        bumper->entityFlags.notarget = c.notarget;
        zkActor* other = SpawnTarget(zkVec3(-300, y, 1), {{"team", "0"}});
        y += 250.0f;
        Frame();
        if (c.hasEnemy) {
            ai->SetEnemy(other);
        }
        traceResult_t trace{};
        ai->ProcessEvent(&EV_Touch, static_cast<zkEntity*>(bumper), &trace);
        EXPECT_EQ(ai->AI_ACTIVATED.Get(), c.wakes);
        // The bumper becomes the enemy when it wakes the AI; otherwise the enemy is whatever it
        // was before, the other actor or none.
        EXPECT_EQ(ai->GetEnemy(), c.wakes ? bumper : (c.hasEnemy ? other : nullptr));
        EXPECT_TRUE(ai->AI_PUSHED.Get());
    }
}

// The attack cone is centred on the ideal yaw, "attack_cone" degrees wide (70 by default).
TEST_F(AIScriptEvents, TheAttackConeIsCentredOnTheIdealYaw) {
    AIProbe* ai = SpawnFighter(zkVec3(0, 0, 1));
    Frame();
    // Half the cone lies on either side: 70 degrees allow 35, so 30 is inside and 40 outside,
    // while a cone of 100 allows 50 and takes in the 40. In the last rows the ideal yaw is 90, so
    // a target at 100 is 10 off and one at 0 is 90 off.
    const struct {
        const char* cone;
        float idealYaw;
        float targetYaw;
        bool inside;
    } cases[] = {
        {nullptr, 0.0f, 30.0f, true},  {nullptr, 0.0f, -30.0f, true}, {nullptr, 0.0f, 40.0f, false},
        {"100", 0.0f, 40.0f, true},    {nullptr, 90.0f, 100.0f, true}, {nullptr, 90.0f, 0.0f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.cone != nullptr ? c.cone : "70") << " " << c.idealYaw << " "
                                        << c.targetYaw);
        if (c.cone != nullptr) {
            ai->spawnArgs.Set("attack_cone", c.cone);
        } else {
            // The key is removed again so that the default is used, not the 100 of an earlier row.
            ai->spawnArgs.Delete("attack_cone");
        }
        // The current yaw is left alone, so a cone taken from where the body faces now would fail
        // the rows with an ideal yaw of 90.
        ai->idealYaw = c.idealYaw;
        const zkVec3 eye = ai->GetEyePosition();
        // The target lies 300 units out from the eye on the wanted yaw and is raised by 50. The
        // cone is measured by yaw, so this height does not take the target out of it.
        zkActor* target = SpawnTarget(eye + zkAngles(0, c.targetYaw, 0).ToForward() * 300.0f + zkVec3(0, 0, 50));
        Call(ai, "entityInAttackCone", EntityOrNull(target));
        EXPECT_FLOAT_EQ(Returned(), c.inside ? 1.0f : 0.0f);
        delete target;
    }
    Call(ai, "entityInAttackCone", EntityOrNull(nullptr));
    EXPECT_FLOAT_EQ(Returned(), 0.0f);
}

// A charge is worth its length when the body's way runs clear to the enemy or ends against it; blocked by
// anything else, or without an enemy, it is worth 0. Charging starts the attack and runs straight at the enemy.
TEST_F(AIScriptEvents, AChargeIsWorthItsLengthOnlyWhenTheWayEndsAtTheEnemy) {
    AIProbe* ai = SpawnFighter(zkVec3(0, 0, 1));
    Frame();
    Call(ai, "testChargeAttack");
    EXPECT_FLOAT_EQ(Returned(), 0.0f) << "no enemy";
    AIProbe* enemy = SpawnFighter(zkVec3(300, 0, 1), 180.0f, {{"team", "0"}});
    Frame();
    ai->SetEnemy(enemy);
    Call(ai, "testChargeAttack");
    const float length = (enemy->GetPhysics()->GetOrigin() - ai->Origin()).Length();
    EXPECT_NEAR(Returned(), length, length * 0.01f) << "the way ends at the enemy";
    // This body stands halfway along the line and on the AI's own side, so the way now ends at
    // something that is not the enemy.
    AIProbe* friendInTheWay = SpawnFighter(zkVec3(150, 0, 1));
    Frame();
    Call(ai, "testChargeAttack");
    EXPECT_FLOAT_EQ(Returned(), 0.0f) << "a friend blocks the way";
    delete friendInTheWay;

    // The argument becomes the name of the running attack, and the clock is stamped as its start.
    // The goal is the enemy's origin as a fixed point, not the entity, as the command and the
    // destination show.
    Call(ai, "chargeAttack", "damage_7");
    EXPECT_EQ(ai->attack, zkStr("damage_7"));
    EXPECT_EQ(ai->lastAttackTime, gameLocal.time);
    EXPECT_EQ(ai->move.command, MOVE_TO_POSITION_DIRECT);
    EXPECT_TRUE(ai->move.destination.Compare(enemy->GetPhysics()->GetOrigin(), 1e-3f));
    EXPECT_NEAR(ai->idealYaw, 0.0f, 1e-3f);
}

// "shrivel" holds the script for its time while the shrivel parm falls from 1 to 0.5 and, past a quarter
// of the time, the shadow goes; no time at all goes on at once.
TEST_F(AIScriptEvents, ShrivellingHoldsTheScriptWhileTheBodyShrinksAndLosesItsShadow) {
    // The init function of this script object shrivels for 0 seconds and sets quick, then shrivels
    // for 0.5 seconds and sets shrunk. The two variables show how far it has got.
    AIProbe* ai = SpawnFighter(zkVec3(0, 0, 1), 0.0f, {{"scriptobject", "shriveller"}});
    Frame();
    ASSERT_FLOAT_EQ(ScriptFloat(ai, "quick"), 1.0f) << "0 seconds go on at once";
    const int start = ai->shrivelStart;
    ASSERT_EQ(start, gameLocal.time);
    for (int frame = 0; frame < 40 && ScriptFloat(ai, "shrunk") == 0.0f; frame++) {
        // The part of the time that has passed, held at 1. After 256 ms it is 0.512, which gives a
        // parm of 1 - 0.256 = 0.744. The shadow is gone from 128 ms on, the first frame past the
        // quarter at 125.
        const float f = std::min(1.0f, static_cast<float>(gameLocal.time - start) / 500.0f);
        SCOPED_TRACE(gameLocal.time - start);
        EXPECT_NEAR(ai->GetRenderEntity()->materialParms[8], 1.0f - f * 0.5f, 1e-5f);
        EXPECT_EQ(ai->GetRenderEntity()->castsNoShadow, f > 0.25f);
        Frame();
    }
    EXPECT_FLOAT_EQ(ScriptFloat(ai, "shrunk"), 1.0f);
    EXPECT_GE(gameLocal.time - start, 500) << "not before its time";
    // The script can go on only at a frame, so 500 ms become 512 at the earliest; two frames of
    // slack are allowed.
    EXPECT_LE(gameLocal.time - start, 500 + 2 * USERCMD_MSEC);
    EXPECT_FLOAT_EQ(ai->GetRenderEntity()->materialParms[8], 0.5f);
}

TEST_F(AIScriptEvents, CanHitEnemyTracesOncePerFrame) {
    AIProbe* ai = SpawnFighter(zkVec3(0, 0, 1));
    AIProbe* enemy = SpawnFighter(zkVec3(400, 0, 1), 180.0f, {{"team", "0"}});
    Frame();
    ai->SetEnemy(enemy);
    // The flag is set by hand, so the test depends on the trace and not on whether the AI has
    // noticed the enemy.
    ai->AI_ENEMY_VISIBLE.Set(true);
    Call(ai, "canHitEnemy");
    EXPECT_FLOAT_EQ(Returned(), 1.0f) << "the trace reaches the enemy";
    // Placed on the line between the two without running a frame: the world has changed, the clock
    // has not.
    AIProbe* blocker = SpawnFighter(zkVec3(200, 0, 1));
    Call(ai, "canHitEnemy");
    EXPECT_FLOAT_EQ(Returned(), 1.0f) << "the same frame keeps the first answer";
    // Both events keep their answer in the same place, so within one frame the first of them to be
    // called decides for the other.
    Call(ai, "canHitEnemyFromJoint", "eye");
    EXPECT_FLOAT_EQ(Returned(), 1.0f) << "the joint test shares the frame's answer";
    Frame();
    // Set again because the frame may have worked the flag out anew.
    ai->AI_ENEMY_VISIBLE.Set(true);
    Call(ai, "canHitEnemy");
    EXPECT_FLOAT_EQ(Returned(), 0.0f) << "a new frame traces into the blocker";
    (void)blocker;
    ai->AI_ENEMY_VISIBLE.Set(false);
    Call(ai, "canHitEnemy");
    EXPECT_FLOAT_EQ(Returned(), 0.0f);
}

TEST_F(AIScriptEvents, CanHitEnemyFromAnimAimsFromTheAnimsMuzzleUnlessTheEnemyIsAtHand) {
    AIProbe* ai = SpawnFighter(zkVec3(0, 0, 1));
    AIProbe* enemy = SpawnFighter(zkVec3(400, 0, 1), 180.0f, {{"team", "0"}});
    Frame();
    ai->SetEnemy(enemy);
    ai->visibleEnemyPos = enemy->GetPhysics()->GetOrigin();
    ai->AI_ENEMY_VISIBLE.Set(true);
    // The time of the last trace made by canHitEnemy. Comparing it later tells which of the two
    // ways produced the answer, as both can return 1.
    const int cachedAt = ai->hitCheckTime;
    Call(ai, "canHitEnemyFromAnim", "shoot");
    EXPECT_FLOAT_EQ(Returned(), 1.0f) << "a clear shot from the shoot anim's muzzle";
    EXPECT_EQ(ai->hitCheckTime, cachedAt) << "a distant enemy is aimed at, not traced by canHitEnemy";
    Call(ai, "canHitEnemyFromAnim", "no_such_anim");
    EXPECT_FLOAT_EQ(Returned(), 0.0f) << "an anim the legs do not have";
    ai->AI_ENEMY_VISIBLE.Set(false);
    Call(ai, "canHitEnemyFromAnim", "shoot");
    EXPECT_FLOAT_EQ(Returned(), 0.0f) << "an enemy out of sight";

    AIProbe* blocker = SpawnFighter(zkVec3(200, 0, 1), 0.0f, {{"team", "0"}});
    ai->SetEnemy(blocker);
    ai->visibleEnemyPos = blocker->GetPhysics()->GetOrigin();
    blocker->SetOrigin(zkVec3(40, 0, 1));
    // A new frame gives the clock a value that no earlier trace was stamped with, so the equality
    // below proves a trace in this frame.
    Frame();
    ai->AI_ENEMY_VISIBLE.Set(true);
    Call(ai, "canHitEnemyFromAnim", "shoot");
    EXPECT_FLOAT_EQ(Returned(), 1.0f) << "an enemy at hand is the trace's answer";
    EXPECT_EQ(ai->hitCheckTime, gameLocal.time) << "canHitEnemy answered, and cached its trace";
}

TEST_F(AIScriptEvents, AnAINoPlayerWatchesHearsNothing) {
    AIProbe* ai = SpawnFighter(zkVec3(0, 0, 1));
    zkActor* noisy = SpawnTarget(zkVec3(100, 0, 1), {{"team", "0"}});
    Frame();
    Alert(noisy);
    // Unlike the tests below, nothing here puts the AI into an area that a player sees. The check
    // makes sure of this precondition, since the answer 0 could otherwise have another cause.
    ASSERT_FALSE(gameLocal.InPlayerPVS(ai));
    for (int flag : {0, 1}) {
        Call(ai, "heardSound", flag);
        EXPECT_EQ(ReturnedEntity(), 0) << flag;
    }
}

TEST_F(AIScriptEvents, HeardSoundReturnsTheAlertEntityWithin1024UnitsAsTheFlagAllows) {
    // The limit itself is out: 1023 units are heard and 1024 are not. With the flag at 0 a
    // friend's noise counts too; with 1 it has to come from a foe.
    const struct {
        const char* what;
        float distance;
        const char* team;
        int flag;
        bool heard;
    } cases[] = {
        {"near, any team", 1023.0f, "1", 0, true},
        {"at 1024", 1024.0f, "0", 0, false},
        {"near enemy, attack flag", 500.0f, "0", 1, true},
        {"near friend, attack flag", 500.0f, "1", 1, false},
    };
    float y = -600.0f;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AIProbe* ai = SpawnFighter(zkVec3(-700, y, 1));
        // The noise lies on the same y and no frame runs before the call, so the distance is
        // exactly that of the row. A small settling step could tip the 1023 and 1024 cases.
        zkActor* noisy = SpawnTarget(zkVec3(-700 + c.distance, y, 1), {{"team", c.team}});
        y += 250.0f;
        WatchedFromOneArea watched(ai);
        Alert(noisy);
        Call(ai, "heardSound", c.flag);
        EXPECT_EQ(ReturnedEntity() != 0, c.heard);
    }
}

TEST_F(AIScriptEvents, TheFlySpeedFollowsOnlyAMoveAtTheOldFlySpeed) {
    AIProbe* ai = SpawnFighter(zkVec3(0, 0, 1));
    // Equal to the fly speed, so the running move counts as one made at that speed and is updated
    // together with it.
    ai->move.speed = ai->fly_speed;
    Call(ai, "setFlySpeed", 250.0f);
    EXPECT_FLOAT_EQ(ai->move.speed, 250.0f);
    // Now the speeds differ. The new fly speed is stored, but a move that has a speed of its own
    // keeps it, here 0.
    ai->move.speed = 0.0f;
    Call(ai, "setFlySpeed", 300.0f);
    EXPECT_FLOAT_EQ(ai->move.speed, 0.0f);
    EXPECT_FLOAT_EQ(ai->fly_speed, 300.0f);
}

TEST_F(AIScriptEvents, TheTurnDeltaIsZeroWhileTurningIsOff) {
    AIProbe* ai = SpawnFighter(zkVec3(0, 0, 1));
    ai->idealYaw = 90.0f;
    ai->currentYaw = 0.0f;
    Call(ai, "getTurnDelta");
    EXPECT_FLOAT_EQ(Returned(), 90.0f);
    // The yaw difference is still 90, yet the event gives 0, so a script that waits for the delta
    // to vanish is not held up by an AI that cannot turn.
    ai->turn_rate = 0.0f;
    Call(ai, "getTurnDelta");
    EXPECT_FLOAT_EQ(Returned(), 0.0f);
}

TEST_F(AIScriptEvents, LookingAtTheSameTargetOnlyExtendsTheLook) {
    AIProbe* ai = SpawnFighter(zkVec3(0, 0, 1));
    zkActor* target = SpawnTarget(zkVec3(300, 0, 1));
    const int start = gameLocal.time;
    ASSERT_EQ(GameError([&] { Call(ai, "lookAt", EntityOrNull(target), 2.0f); }), "");
    EXPECT_EQ(ai->lookTargetEntity, gameLocal.HandleOf(target));
    EXPECT_EQ(ai->lookUntilTime, start + 2000);
    EXPECT_EQ(ai->headAlignForcedUntil, start + 1000);
    Frames(5);
    ai->nextHeadAlignTime = 12345;
    // The same target again, five frames later: the end moves to 3 seconds from now, while the
    // alignment keeps the time set by the first call.
    Call(ai, "lookAt", EntityOrNull(target), 3.0f);
    EXPECT_EQ(ai->lookUntilTime, gameLocal.time + 3000);
    EXPECT_EQ(ai->headAlignForcedUntil, start + 1000) << "the alignment does not restart";
    Call(ai, "lookAt", EntityOrNull(ai), 1.0f);
    EXPECT_EQ(ai->lookTargetEntity, 0) << "the AI itself counts as none";
}

TEST_F(AIScriptEvents, TheClosestHiddenTargetWithOneTargetNeedsItHidden) {
    zkDict args;
    args.Set("classname", "ai_combat_node");
    args.Set("name", "spot");
    args.Set("origin", "300 0 1");
    zkEntity* spot = nullptr;
    ASSERT_TRUE(gameLocal.SpawnEntityDef(args, &spot));
    // The target key links the AI to the spot by name, and the link has been resolved by the time
    // the targets are counted after the frame.
    AIProbe* ai = SpawnFighter(zkVec3(0, 0, 1), 0.0f, {{"target", "spot"}});
    zkActor* enemy = SpawnTarget(zkVec3(600, 0, 1), {{"team", "0"}});
    Frame();
    ASSERT_EQ(ai->targets.Num(), 1);
    ai->SetEnemy(enemy);
    Call(ai, "getClosestHiddenTarget", "ai_combat_node");
    EXPECT_EQ(ReturnedEntity(), spot->entityNumber + 1) << "out of the enemy's view areas the target is hidden";
    // The argument is compared with the target's definition name, not with its entity name spot.
    Call(ai, "getClosestHiddenTarget", "info_other");
    EXPECT_EQ(ReturnedEntity(), 0) << "the only target has another definition";
    // With the whole map in one area the enemy shares it with the spot, so the spot is not hidden.
    // Being the only target does not win it an exception.
    WatchedFromOneArea sameArea(enemy);
    Call(ai, "getClosestHiddenTarget", "ai_combat_node");
    EXPECT_EQ(ReturnedEntity(), 0) << "the enemy sees the only target";
}

TEST_F(AIScriptEvents, MissileEventsWithoutAProjectileWarnInsteadOfEndingTheMap) {
    AIProbe* ai = SpawnFighter(zkVec3(0, 0, 1), 0.0f, {{"def_projectile", ""}});
    for (const char* event : {"createMissile", "attackMissile"}) {
        SCOPED_TRACE(event);
        TestHost().common.Clear();
        EXPECT_EQ(GameError([&] { Call(ai, event, ""); }), "");
        EXPECT_TRUE(Warned("doesn't have a projectile specified"));
    }
    // A target name that does not exist is treated more harshly: it is a game error, with the
    // event named in the text.
    EXPECT_EQ(GameError([&] { Call(ai, "fireMissileAtTarget", "", "nobody"); }),
              "Entity 'nobody' not found for 'fireMissileAtTarget'");
    // With 0 particles even index 0 is out of range, so this call ends in a game error too.
    EXPECT_EQ(GameError([&] { Call(ai, "setSmokeVisibility", 0, 1); }),
              std::string("Particle #0 out of range (0 particles) on entity '") + ai->GetName() + "'");
}

TEST_F(AIScriptEvents, ARestoredFighterWhoseProjectileNoLongerExistsWarnsAndHasNone) {
    SpawnFighter(zkVec3(0, 0, 1), 0.0f, {{"name", "gunner"}, {"def_projectile", "retired_shot"}});
    Frame();
    zkFile_Memory saved("save");
    gameLocal.WriteSaveGame(&saved);
    // The second file reads the bytes the first one wrote, so saved has to stay alive until the
    // load is over.
    zkFile_Memory file("save", saved.GetDataPtr(), saved.Length());
    // Cleared after the save, so the warning checked next comes from the load and not from the
    // first spawn.
    TestHost().common.Clear();
    ASSERT_TRUE(gameLocal.InitFromSaveGame("maps/hall", &renderWorld, &soundWorld, &file));
    EXPECT_TRUE(Warned("Unknown projectileDef 'retired_shot'"));
    // The load builds new entities, so pointers from before it are dead and the fighter is looked
    // up by its name.
    auto* restored = static_cast<zkAI*>(gameLocal.FindEntity("gunner"));
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->projectileDef, nullptr);
    Frame();
    TestHost().common.Clear();
    EXPECT_EQ(GameError([&] { Call(restored, "attackMissile", ""); }), "");
    EXPECT_TRUE(Warned("doesn't have a projectile specified"));
}

TEST_F(AIScriptEvents, ARestoredFighterShootsAfterTheLoad) {
    AIProbe* ai = SpawnFighter(zkVec3(0, 0, 1), 0.0f, {{"name", "gunner"}, {"def_projectileInfo", "ai_heavy_shot"}});
    // A value that no real attack in this test produces, so finding it after the load shows that
    // it was written to the file and read back.
    ai->lastAttackTime = 777;
    Frame();
    zkFile_Memory saved("save");
    gameLocal.WriteSaveGame(&saved);
    zkFile_Memory file("save", saved.GetDataPtr(), saved.Length());
    ASSERT_TRUE(gameLocal.InitFromSaveGame("maps/hall", &renderWorld, &soundWorld, &file));
    auto* restored = static_cast<zkAI*>(gameLocal.FindEntity("gunner"));
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->lastAttackTime, 777);
    // The field points to a declaration dictionary, and an address means nothing in a saved file.
    // After the load it has to be the very dictionary that a lookup by name gives.
    EXPECT_EQ(restored->projectileDef, gameLocal.FindEntityDefDict("ai_shot", false));
    EXPECT_FLOAT_EQ(restored->projectileSpeed, 600.0f);
    ASSERT_EQ(restored->ProjectileInfos().Num(), 1);
    Frame();
    zkProjectile* shot = restored->LaunchProjectile("eye", nullptr, false, nullptr);
    ASSERT_NE(shot, nullptr);
    Frame();
    EXPECT_EQ(shot->GetState(), zkProjectile::LAUNCHED);
}

}  // namespace

namespace {

class AIRandomPath : public AIScriptEvents {
protected:
    // The spawnclass argument chooses the class on top of the combat node definition, so path
    // corners need no definition of their own. Inside this class the function hides the
    // one-argument SpawnNamed that the other tests use.
    zkEntity* SpawnNamed(const char* name, const char* spawnclass) {
        zkDict args;
        args.Set("classname", "ai_combat_node");
        args.Set("spawnclass", spawnclass);
        args.Set("name", name);
        args.Set("origin", "300 0 1");
        zkEntity* ent = nullptr;
        EXPECT_TRUE(gameLocal.SpawnEntityDef(args, &ent));
        return ent;
    }
};

// Entry 20 is the path corner's own event, answered by the path corner's pick over the AI's targets.
TEST_F(AIRandomPath, TheAIAnswersThePathCornersEventWithThePathCornersPick) {
    // Steps over 20 entries, counting from 0, and stops early at the end marker, so a shorter
    // table fails the check below instead of being read past its end.
    const zkEventCallback* entry = zkAI::eventCallbacks;
    for (int i = 0; i < 20 && entry->event != nullptr; i++) {
        entry++;
    }
    ASSERT_NE(entry->event, nullptr);
    // The addresses are compared, not the names: a second event object under the same name would
    // pass a name check.
    EXPECT_EQ(entry->event, &EV_RandomPath) << "one definition of \"randomPath\"";
    EXPECT_EQ(zkEventDef::FindEvent("randomPath"), &EV_RandomPath);

    // A combat node stands between the two corners in the target list, so a pick that did not
    // filter by class could return it.
    SpawnNamed("corner_a", "zkPathCorner");
    SpawnNamed("node", "zkCombatNode");
    SpawnNamed("corner_b", "zkPathCorner");
    AIProbe* ai =
        SpawnFighter(zkVec3(0, 0, 1), 0.0f, {{"target", "corner_a"}, {"target1", "node"}, {"target2", "corner_b"}});
    // Its single target is the node, which gives a list that is not empty but holds no path
    // corner.
    AIProbe* lonely = SpawnFighter(zkVec3(0, 200, 1), 0.0f, {{"target", "node"}});
    Frame();
    ASSERT_EQ(ai->targets.Num(), 3);
    for (unsigned int seed : {1u, 2u, 77u, 123456789u}) {
        SCOPED_TRACE(seed);
        gameLocal.random = seed;
        // The pick is made once directly and once through the event from the same seed, so both
        // must draw the same number and choose the same corner.
        zkPathCorner* expected = zkPathCorner::RandomPathAmong(ai->targets, nullptr);
        ASSERT_NE(expected, nullptr);
        gameLocal.random = seed;
        Call(ai, "randomPath");
        EXPECT_EQ(ReturnedEntity(), expected->entityNumber + 1);
        // One step of the generator is seed * 69069 + 1 in wrapping unsigned arithmetic; seed 1
        // becomes 69070. An extra draw would shift the random results that follow.
        EXPECT_EQ(gameLocal.random, seed * 69069u + 1u) << "one draw";
    }
    const unsigned int before = gameLocal.random;
    Call(lonely, "randomPath");
    EXPECT_EQ(ReturnedEntity(), 0) << "no path corner among the targets";
    EXPECT_EQ(gameLocal.random, before);
}

}  // namespace

namespace {

// Definitions for the tests below. The crate has no gravity, so it does not drop between being
// spawned, bound and let go.
const char* const ANSWER_DEFS = R"(
entityDef thrown_crate { "spawnclass" "zkMoveable" "clipmodel" "models/test_box8" "nodrop" "1" "gravity" "0" "mins" "-4 -4 -4" "maxs" "4 4 4" }
entityDef bound_plain { "spawnclass" "zkEntity" }
)";

// The answers of the search, reach, jump, melee and throw events.
class AIEventAnswers : public AIScriptEvents {
protected:
    void SetUp() override {
        AIScriptEvents::SetUp();
        decls.AddDefinitions(ANSWER_DEFS);
    }

    // The value ReturnedEntity gives for this entity, which keeps the + 1 in one place.
    static int Number(const zkEntity* ent) { return ent->entityNumber + 1; }

    // "getJumpVelocity" takes three arguments, which only the argument list passes.
    static zkVec3 JumpVelocity(zkEntity* ai, const zkVec3& target, float speed, float maxHeight) {
        // The vector goes in by address, so it has to live until the event has been processed. The
        // count passed next to the array has to match the three letters of the event's format.
        const zkEventArg args[] = {zkEventArg(&target), zkEventArg(speed), zkEventArg(maxHeight)};
        ai->ProcessEventArgs(zkEventDef::FindEvent("getJumpVelocity"), 3, args);
        return ReturnedVector();
    }

    static zkVec3 ReturnedVector() {
        // The three parts lie one after another in the return slot. They are copied out, so the
        // vector stays good when the next event overwrites the slot.
        const float* v = gameLocal.program.GetReturnDef()->value.floatPtr;
        return zkVec3(v[0], v[1], v[2]);
    }

    // A combat node facing the yaw whose wedge reaches from the node out to `max`.
    zkEntity* SpawnNode(const char* name, const zkVec3& at, float yaw, float max, bool on = true) {
        return SpawnOfDef("ai_combat_node", at,
                       {{"name", name},
                        {"angle", std::to_string(yaw)},
                        {"max", std::to_string(max)},
                        {"height", "200"},
                        {"start_off", on ? "0" : "1"}});
    }

    // Sends activate with the node as its own activator. This flips the node's state, so a second
    // call undoes the first.
    void Toggle(zkEntity* node) const { Call(node, "activate", static_cast<const zkEntity*>(node)); }
};

// "findEnemy" takes the first slot, "findEnemyAI" the nearest; both skip the
// dead, the hidden and friends, and the field of view narrows both. Each
// enemy stands clear of the lines of sight to the others.
TEST_F(AIEventAnswers, TheEnemySearchesTakeTheFirstSlotOrTheNearest) {
    AIProbe* ai = SpawnFighter(zkVec3(0, 0, 1));
    // Spawned first, so it has the lowest slot of the enemies while being the farthest of them,
    // about 618 units away.
    AIProbe* behindFar = SpawnFighter(zkVec3(-600, 150, 1), 0.0f, {{"team", "0"}});
    AIProbe* ahead = SpawnFighter(zkVec3(300, 60, 1), 180.0f, {{"team", "0"}});
    AIProbe* behindNear = SpawnFighter(zkVec3(-200, -60, 1), 0.0f, {{"team", "0"}});
    // The three that must be skipped stand nearer than the nearest valid enemy at about 209 units:
    // the dead one at 117, the friend at 162 and the hidden one at 192. A filter that is missing
    // would show as a wrong answer of findEnemyAI.
    AIProbe* dead = SpawnFighter(zkVec3(100, -60, 1), 180.0f, {{"team", "0"}});
    AIProbe* hidden = SpawnFighter(zkVec3(120, -150, 1), 180.0f, {{"team", "0"}});
    SpawnFighter(zkVec3(60, 150, 1), 180.0f, {{"team", "1"}});
    Frame();
    dead->health = 0;
    hidden->Hide();
    ASSERT_LT(behindFar->entityNumber, ahead->entityNumber);

    Call(ai, "findEnemy", 0);
    EXPECT_EQ(ReturnedEntity(), 0) << "no player watches the AI";
    WatchedFromOneArea watched(ai);
    Call(ai, "findEnemy", 0);
    EXPECT_EQ(ReturnedEntity(), Number(behindFar)) << "the lowest slot, however far";
    // The enemy in the lowest slot lies behind the AI, which faces +x, so with the field of view
    // on the next slot is taken.
    Call(ai, "findEnemy", 1);
    EXPECT_EQ(ReturnedEntity(), Number(ahead)) << "the lowest slot in the field of view";
    Call(ai, "findEnemyAI", 0);
    EXPECT_EQ(ReturnedEntity(), Number(behindNear)) << "the nearest";
    Call(ai, "findEnemyAI", 1);
    EXPECT_EQ(ReturnedEntity(), Number(ahead)) << "the nearest in the field of view";
    for (AIProbe* enemy : {behindFar, ahead, behindNear}) {
        enemy->health = 0;
    }
    Call(ai, "findEnemyAI", 0);
    EXPECT_EQ(ReturnedEntity(), 0) << "the dead, the hidden and friends are never found";
    Call(ai, "findEnemy", 0);
    EXPECT_EQ(ReturnedEntity(), 0);
}

// The first living enemy by slot that stands in the wedge of an enabled combat
// node among the AI's targets.
TEST_F(AIEventAnswers, TheCombatNodeSearchFindsTheFirstEnemyInAnEnabledNodesWedge) {
    // The wedges run along +x: the disabled node's from 100 to 500 and the enabled one's from 500
    // to 750. The enemies at 300 and 700 therefore stand in one wedge each.
    SpawnNode("node_off", zkVec3(100, 0, 1), 0.0f, 400.0f, false);
    SpawnNode("node_on", zkVec3(500, 0, 1), 0.0f, 250.0f);
    AIProbe* ai = SpawnFighter(zkVec3(0, 0, 1), 0.0f, {{"target", "node_off"}, {"target1", "node_on"}});
    // Spawned before the other enemy so that it has the lower slot, which makes it the answer as
    // soon as its node is on.
    AIProbe* inTheOffNode = SpawnFighter(zkVec3(300, 0, 1), 180.0f, {{"team", "0"}});
    AIProbe* inTheOnNode = SpawnFighter(zkVec3(700, 0, 1), 180.0f, {{"team", "0"}});
    Frame();
    ASSERT_EQ(ai->targets.Num(), 2);
    Call(ai, "findEnemyInCombatNodes");
    EXPECT_EQ(ReturnedEntity(), 0) << "no player watches the AI";
    WatchedFromOneArea watched(ai);
    Call(ai, "findEnemyInCombatNodes");
    EXPECT_EQ(ReturnedEntity(), Number(inTheOnNode)) << "the disabled node's enemy comes first by slot";
    Toggle(gameLocal.FindEntity("node_off"));
    Call(ai, "findEnemyInCombatNodes");
    EXPECT_EQ(ReturnedEntity(), Number(inTheOffNode)) << "switched on, the node's enemy has the lower slot";
    inTheOffNode->health = 0;
    inTheOnNode->health = 0;
    Call(ai, "findEnemyInCombatNodes");
    EXPECT_EQ(ReturnedEntity(), 0) << "only living enemies";
}

// The nearest enabled node whose wedge holds the enemy's last seen position,
// and only one nearer to the AI than that position.
TEST_F(AIEventAnswers, TheCombatNodeIsTheNearestHoldingTheEnemyAndNearerThanIt) {
    // Distances from the AI are about 153 for near, 304 for far, 100 for off and 600 for beyond.
    // All four wedges hold the enemy at 400, so the choice depends on distance and on which nodes
    // are enabled.
    zkEntity* far = SpawnNode("far", zkVec3(300, 50, 1), 0.0f, 300.0f);
    zkEntity* near = SpawnNode("near", zkVec3(150, -30, 1), 0.0f, 300.0f);
    zkEntity* off = SpawnNode("off", zkVec3(100, 0, 1), 0.0f, 400.0f, false);
    SpawnNode("beyond", zkVec3(600, 0, 1), 180.0f, 300.0f);
    AIProbe* ai = SpawnFighter(zkVec3(0, 0, 1), 0.0f,
                               {{"target", "far"}, {"target1", "near"}, {"target2", "off"}, {"target3", "beyond"}});
    AIProbe* enemy = SpawnFighter(zkVec3(400, 0, 1), 180.0f, {{"team", "0"}});
    Frame();
    ASSERT_EQ(ai->targets.Num(), 4);
    Call(ai, "getCombatNode");
    EXPECT_EQ(ReturnedEntity(), 0) << "no enemy";
    ai->SetEnemy(enemy);
    // The search goes by the last seen position, which is filled in here together with the visible
    // flag so that no sighting is needed.
    ai->visibleEnemyPos = enemy->GetPhysics()->GetOrigin();
    ai->AI_ENEMY_VISIBLE.Set(true);
    // The steps add up: first the nodes are as spawned, then near is switched off, then far, which
    // leaves nothing since off is disabled and beyond too distant, and last off is switched on.
    const struct {
        zkEntity* toggled;
        zkEntity* expected;
    } steps[] = {{nullptr, near}, {near, far}, {far, nullptr}, {off, off}};
    for (const auto& step : steps) {
        if (step.toggled != nullptr) {
            Toggle(step.toggled);
        }
        SCOPED_TRACE(step.toggled != nullptr ? step.toggled->GetName() : "none toggled");
        Call(ai, "getCombatNode");
        EXPECT_EQ(ReturnedEntity(), step.expected != nullptr ? Number(step.expected) : 0);
    }
}

TEST_F(AIEventAnswers, TheClosestReachableEnemyOfAnEntityIsItsNearestVisibleHunter) {
    AIProbe* ai = SpawnFighter(zkVec3(0, 0, 1));
    zkActor* hunted = SpawnTarget(zkVec3(0, 400, 1), {{"team", "0"}});
    // Both hunters are on the AI's side and get the actor as their enemy. The near one is closer
    // to the AI, 200 against 500 units, and also to the hunted, 447 against 640.
    AIProbe* farHunter = SpawnFighter(zkVec3(-500, 0, 1));
    AIProbe* nearHunter = SpawnFighter(zkVec3(200, 0, 1));
    zkEntity* plain = SpawnOfDef("bound_plain", zkVec3(0, -200, 1));
    Frame();
    farHunter->SetEnemy(hunted);
    nearHunter->SetEnemy(hunted);
    Call(ai, "closestReachableEnemyOfEntity", EntityOrNull(hunted));
    EXPECT_EQ(ReturnedEntity(), Number(nearHunter));
    nearHunter->Hide();
    Call(ai, "closestReachableEnemyOfEntity", EntityOrNull(hunted));
    EXPECT_EQ(ReturnedEntity(), Number(farHunter)) << "the hidden one is passed over";
    TestHost().common.Clear();
    Call(ai, "closestReachableEnemyOfEntity", EntityOrNull(plain));
    EXPECT_EQ(ReturnedEntity(), 0);
    EXPECT_TRUE(Warned(std::string("Entity '") + plain->GetName() + "' is not an AI character or player"));
}

// The strike runs from the eye down to the joint: an actor whose box that line
// enters takes the damage (here one sunk below the floor up to the AI's knees).
TEST_F(AIEventAnswers, AMeleeAttackToAJointHurtsTheActorOnTheLineFromTheEye) {
    AIProbe* ai = SpawnFighter(zkVec3(0, 0, 1));
    Frame();
    zkVec3 foot;
    zkMat3 footAxis;
    // The joint's place is asked for at the current time, so it is where the animation has the
    // foot now.
    ASSERT_TRUE(ai->GetJointWorldTransformAt(ai->animator.GetJointHandle("foot1"), gameLocal.time, foot, footAxis));
    ASSERT_LT(foot.z, ai->GetEyePosition().z - 20.0f);
    Call(ai, "meleeAttackToJoint", "foot1", "damage_1");
    EXPECT_FLOAT_EQ(Returned(), 0.0f) << "the AI's own body is passed";
    // Placed so that the point 72 units above its origin is 10 above the foot: the line from the
    // eye meets the body near its end.
    zkActor* victim = SpawnVictim(zkVec3(0, 0, foot.z + 10.0f - 72.0f));
    const int health = victim->health;
    Frame();
    Call(ai, "meleeAttackToJoint", "foot1", "damage_1");
    EXPECT_FLOAT_EQ(Returned(), 1.0f);
    EXPECT_EQ(victim->health, health - 1) << "damage_1's damage";
    TestHost().common.Clear();
    Call(ai, "meleeAttackToJoint", "no_joint", "damage_1");
    EXPECT_TRUE(Warned(std::string("Unknown joint 'no_joint' on ") + ai->GetName()));
}

// Between the eye and the victim: a body that refuses the contact lets the strike through, a plain one takes it.
TEST_F(AIEventAnswers, AMeleeAttackToAJointPassesTheBodiesThatRefuseTheContact) {
    AIProbe* ai = SpawnFighter(zkVec3(0, 0, 1));
    Frame();
    zkVec3 foot;
    zkMat3 footAxis;
    ASSERT_TRUE(ai->GetJointWorldTransformAt(ai->animator.GetJointHandle("foot1"), gameLocal.time, foot, footAxis));
    zkActor* victim = SpawnVictim(zkVec3(0, 0, foot.z + 10.0f - 72.0f));
    // The midpoint of the strike's line, above the victim, so whatever stands there is met first.
    const zkVec3 between = (ai->GetEyePosition() + foot) * 0.5f;
    RefusingEntity* refusing = RefusingEntity::SpawnBox("refusing", between, 2.0f, CONTENTS_BODY);
    ASSERT_NE(refusing, nullptr);
    const int health = victim->health;
    Frame();
    Call(ai, "meleeAttackToJoint", "foot1", "damage_1");
    EXPECT_FLOAT_EQ(Returned(), 1.0f);
    EXPECT_EQ(victim->health, health - 1) << "the strike went through the refusing body";
    // Proves that the strike met the body and asked it; had the box been off the line, the victim
    // would have been hit as well.
    EXPECT_FALSE(refusing->askedAbout.empty());
    // Stands at the same point as the refusing body, which is still there, so the new thing on the
    // line is a body that accepts the contact.
    zkEntity* plain = SpawnOfDef("bound_plain", between);
    GiveBox(plain, zkBounds(zkVec3(-2, -2, -2), zkVec3(2, 2, 2)), CONTENTS_BODY);
    Frame();
    Call(ai, "meleeAttackToJoint", "foot1", "damage_1");
    EXPECT_FLOAT_EQ(Returned(), 0.0f) << "a plain body stops the strike";
    EXPECT_EQ(victim->health, health - 1);
}

TEST_F(AIEventAnswers, TheJumpVelocityIsTheFoundDirectionAtTheSpeed) {
    AIProbe* ai = SpawnFighter(zkVec3(0, 0, 1));
    AIProbe* enemy = SpawnFighter(zkVec3(500, 0, 1), 180.0f, {{"team", "0"}});
    Frame();
    const zkVec3 target(300, 0, 1);
    EXPECT_TRUE(JumpVelocity(ai, target, 600.0f, 200.0f) == vec3Zero) << "no enemy";
    ai->SetEnemy(enemy);
    // The speed sets the length of the answer and the search finds the direction: forward and up,
    // with nothing sideways because the target lies on +x.
    const zkVec3 jump = JumpVelocity(ai, target, 600.0f, 200.0f);
    EXPECT_NEAR(jump.Length(), 600.0f, 0.5f);
    EXPECT_GT(jump.x, 0.0f);
    EXPECT_GT(jump.z, 0.0f);
    EXPECT_NEAR(jump.y, 0.0f, 1e-3f);
    // Zero is the answer for several different failures, so a script cannot tell a missing enemy
    // from a speed that is too low.
    EXPECT_TRUE(JumpVelocity(ai, target, 100.0f, 200.0f) == vec3Zero) << "too slow to get there";
    TestHost().common.Clear();
    EXPECT_TRUE(JumpVelocity(ai, target, 0.0f, 200.0f) == vec3Zero);
    EXPECT_TRUE(Warned("Invalid speed.  speed must be > 0."));
}

TEST_F(AIEventAnswers, ReachIsAPathOverTheFloorToThePlaceTheEntityOrTheEnemy) {
    AIProbe* ai = SpawnFighter(zkVec3(0, 0, 1));
    AIProbe* enemy = SpawnFighter(zkVec3(500, 300, 1), 180.0f, {{"team", "0"}});
    Frame();
    const zkVec3 inside(400, -300, 1);
    const zkVec3 outside(5000, 0, 1);
    // A vector argument is passed as a pointer, so the constant has to live through the call.
    Call(ai, "canReachPosition", &inside);
    EXPECT_FLOAT_EQ(Returned(), 1.0f);
    Call(ai, "canReachPosition", &outside);
    EXPECT_FLOAT_EQ(Returned(), 0.0f) << "off the navigation areas";
    Call(ai, "canReachEntity", EntityOrNull(nullptr));
    EXPECT_FLOAT_EQ(Returned(), 0.0f);
    Call(ai, "canReachEntity", EntityOrNull(enemy));
    EXPECT_FLOAT_EQ(Returned(), 1.0f);
    Call(ai, "canReachEnemy");
    EXPECT_FLOAT_EQ(Returned(), 0.0f) << "no enemy";
    ai->SetEnemy(enemy);
    Call(ai, "canReachEnemy");
    EXPECT_FLOAT_EQ(Returned(), 1.0f);
}

// Only a moveable bound straight to the AI is thrown; its owner goes 200 ms later.
TEST_F(AIEventAnswers, ThrowingLetsGoOfTheMoveableBoundToTheAIAndItsOwnerLater) {
    AIProbe* ai = SpawnFighter(zkVec3(0, 0, 1));
    zkEntity* plain = SpawnOfDef("bound_plain", zkVec3(0, 0, 40));
    zkEntity* held = SpawnOfDef("thrown_crate", zkVec3(20, 0, 40));
    zkEntity* grandchild = SpawnOfDef("thrown_crate", zkVec3(0, 20, 40));
    Frame();
    // Nothing is bound yet, so this has to pass without doing anything.
    Call(ai, "throwMoveable");
    // plain and held hang on the AI itself and grandchild hangs on plain, so there are two
    // moveables below the AI, of which only held is bound directly.
    plain->Bind(ai, true);
    grandchild->Bind(plain, true);
    held->Bind(ai, true);
    // The owner is set to the AI beforehand, so its later removal can be observed.
    Call(held, "setOwner", static_cast<const zkEntity*>(ai));
    Call(ai, "throwMoveable");
    EXPECT_EQ(held->GetBindMaster(), nullptr);
    EXPECT_EQ(plain->GetBindMaster(), ai) << "not a moveable";
    EXPECT_EQ(grandchild->GetBindMaster(), plain) << "not bound to the AI itself";
    // 11 frames of 16 ms are 176 ms, just short of the 200; two more make 208. The crate is let go
    // at once but stays owned by the AI during this delay.
    Frames(11);
    EXPECT_EQ(held->GetPhysics()->GetClipModel()->GetOwner(), ai) << "176 ms on";
    Frames(2);
    EXPECT_EQ(held->GetPhysics()->GetClipModel()->GetOwner(), nullptr) << "208 ms on";
    // plain is still bound to the AI but is no figure, so it must stay.
    Call(ai, "throwAF");
    EXPECT_EQ(plain->GetBindMaster(), ai) << "no figure to throw";
}

}  // namespace
