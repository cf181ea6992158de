// The entity's script events: the fixture script drives a test entity
// through them and counts its checks; the table's order and formats, the
// twice-defined event, and the answers a script cannot reach.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "baselib/core/Exception.h"
#include "baselib/math/Angles.h"
#include "game/entity/EntityScriptEvents.h"
#include "game/script/Program.h"
#include "game/script/Thread.h"
#include "game/specific/player/Player.h"
#include "game/specific/scenery/DebrisSpawner.h"
#include "tests/game/GameWorldFixture.h"
#include "tests/game/support/QuietGui.h"


namespace {

// Drives an entity's script events and checks what they answer and change. Events are reached in
// three ways: from a compiled script, through ProcessEvent with an event definition, and by
// calling the Event_ methods directly. Answers come back through the script program, either in its
// globals or in the one shared return slot, so a test reads that slot before it raises the next
// event. Each fixture test starts with a box that has two lights as its targets; the last test
// needs no world and only walks the static event table.
class EntityScriptEvents : public GameWorldTest {
protected:
    void SetUp() override {
        GameWorldTest::SetUp();
        // The script has to be in the file system before the map starts, because the tests look up
        // its functions and globals in the program right afterwards.
        TestHost().fileSystem.AddFile("maps/tiny.script", ReadTestData("game/script/events.script"));
        StartTinyMap();
        // A fixed seed makes the random picks the same on every run.
        gameLocal.random = 1234;
        // The box names targets that do not exist yet. The 200-character value is there to be cut
        // by the key lookup that the script makes.
        box = Spawn({{"name", "box"}, {"origin", "0 0 0"}, {"target", "t0"}, {"target1", "t1"}, {"count", "7"},
                     {"offset", "1 2 3"}, {"long", std::string(200, 'x').c_str()}});
        t0 = Spawn({{"name", "t0"}, {"origin", "300 400 0"}});
        t1 = Spawn({{"name", "t1"}, {"origin", "30 40 0"}});
        // Targets are collected only now that t0 and t1 are spawned. The list then holds t0 at
        // index 0 and t1 at index 1, which the GetTarget cases rely on.
        box->CollectTargets();
    }
    zkEntity* Spawn(std::initializer_list<std::pair<const char*, const char*>> keys) {
        zkDict args;
        args.Set("classname", "light");
        for (const auto& key : keys) {
            args.Set(key.first, key.second);
        }
        // Stays null if the spawn fails; the expectation records the failure but does not stop the
        // test, so the caller would get the null.
        zkEntity* ent = nullptr;
        EXPECT_TRUE(gameLocal.SpawnEntityDef(args, &ent));
        return ent;
    }
    static const zkVarDef* Global(const char* name) {
        // The name must exist in the script: a miss is recorded without ending the test, and the
        // callers read through the result at once.
        const zkVarDef* def = gameLocal.program.FindDef(nullptr, name, &scriptNamespaceDef);
        EXPECT_NE(def, nullptr) << name;
        return def;
    }

    zkEntity* box = nullptr;
    zkEntity* t0 = nullptr;
    zkEntity* t1 = nullptr;
};

TEST_F(EntityScriptEvents, TheFixtureScriptPassesEveryCheck) {
    const scriptFunction_t* main = gameLocal.program.FindFunction("events_main");
    ASSERT_NE(main, nullptr) << Output();
    auto* thread = new zkThread(main);
    // The globals are read as soon as Start returns, so the script must have run through all its
    // checks by then.
    thread->Start();
    // The exact count catches a script that stopped early, which zero failures alone would not
    // show. A check added to the script changes this number.
    EXPECT_EQ(*Global("checks")->value.floatPtr, 21.0f) << Output();
    EXPECT_EQ(*Global("failures")->value.floatPtr, 0.0f) << Output();
    EXPECT_EQ(*Global("pastTheEnd")->value.intPtr, 0) << "an index equal to the count reads null";
    const float distance = *Global("distance")->value.floatPtr;
    // The offset 300, 400, 0 has the exact length 500. The event must give the very same float as
    // FastDistance, whose error may be up to 0.2 percent, here 1 unit.
    EXPECT_EQ(distance, zkEntity::FastDistance(vec3Zero, zkVec3(300.0f, 400.0f, 0.0f)));
    EXPECT_LT(std::fabs(distance - 500.0f) / 500.0f, 0.002f);
    EXPECT_NE(distance, 500.0f) << "one Newton step, not the exact root";
    // The 128 bytes include the terminating zero, so 127 of the 200 characters remain.
    EXPECT_EQ(std::string(Global("longValue")->value.stringPtr), std::string(127, 'x')) << "cut at 128 bytes";
}

TEST_F(EntityScriptEvents, SetPortalCollisionIsDefinedTwiceWithOneNumber) {
    EXPECT_EQ(EV_SetPortalCollision.GetEventNum(), EV_SetPortalCollisionAgain.GetEventNum());
    // Raising the event through its second definition must reach the same handler, seen by the
    // flag it sets.
    box->ProcessEvent(&EV_SetPortalCollisionAgain, 1);
    EXPECT_TRUE(box->entityFlags.noPortal);
}

TEST_F(EntityScriptEvents, AShaderParmOutsideZeroToTwelveIsAGameError) {
    // 12 is the last valid index; the loop below tries the nearest one past it and the nearest one
    // below zero.
    EXPECT_NO_THROW(box->ProcessEvent(&EV_GetShaderParm, 12));
    for (int index : {13, -1}) {
        try {
            box->ProcessEvent(&EV_GetShaderParm, index);
            ADD_FAILURE() << index;
        } catch (const zkException& error) {
            EXPECT_NE(std::string(error.error).find("shader parm index (" + std::to_string(index) + ") out of range"),
                      std::string::npos);
        }
    }
}

TEST_F(EntityScriptEvents, EventsThatTakeNoEntityAnswerSafely) {
    box->Event_SetEntityKey("friend", nullptr);
    EXPECT_STREQ(box->spawnArgs.GetString("friend", "absent"), "");
    box->Event_DistanceTo(nullptr);
    EXPECT_EQ(*gameLocal.program.GetReturnDef()->value.floatPtr, 262144.0f);
    box->Event_SetGuiParm("gui_state", "on");
    EXPECT_EQ(box->spawnArgs.FindKey("gui_state"), nullptr) << "no GUI, nothing stored";
}

// A GUI that notes its state strings and state changes.
class NotingGui : public QuietGui {
public:
    void SetStateString(const char* key, const char* value) override { strings.Set(key, value); }
    // One entry per change, so the list shows both how often the GUI was told and at what game
    // time.
    void StateChanged(int time, bool) override { changedAt.push_back(time); }
    zkDict strings;
    std::vector<int> changedAt;
};

TEST_F(EntityScriptEvents, GuiParmsReachEveryGuiAndOnlyGuiKeysReachTheSpawnArguments) {
    NotingGui first;
    NotingGui third;
    // Slot 1 stays empty between the two GUIs, so an event that stopped at the first empty slot
    // would miss the third.
    box->renderEntity.gui[0] = &first;
    box->renderEntity.gui[2] = &third;
    gameLocal.time = 480;
    box->Event_SetGuiParm("GUI_state", "on");
    box->Event_SetGuiParm("label", "door");
    box->Event_SetGuiFloat("gui_level", 0.5f);
    // The GUIs live on this test's stack while the box outlives the test body, so its pointers to
    // them are cleared first.
    box->renderEntity.gui[0] = nullptr;
    box->renderEntity.gui[2] = nullptr;
    for (const NotingGui* gui : {&first, &third}) {
        EXPECT_STREQ(gui->strings.GetString("GUI_state"), "on");
        EXPECT_STREQ(gui->strings.GetString("label"), "door");
        EXPECT_STREQ(gui->strings.GetString("gui_level"), "0.500000");
        // Three events were sent, and each one must report its own change at time 480.
        EXPECT_EQ(gui->changedAt, (std::vector<int>{480, 480, 480}));
    }
    EXPECT_STREQ(box->spawnArgs.GetString("GUI_state"), "on") << "a gui_ key in any letter case is kept";
    EXPECT_EQ(box->spawnArgs.FindKey("label"), nullptr);
    EXPECT_EQ(box->spawnArgs.FindKey("gui_level"), nullptr) << "a float never reaches the spawn arguments";
}

// The ignored target is left out only when another one remains; a removed target leaves the list for good.
TEST_F(EntityScriptEvents, RandomTargetIgnoresOnlyAmongSeveralAndForgetsRemovedTargets) {
    delete t1;
    t1 = nullptr;
    for (int i = 0; i < 4; i++) {
        // With t1 gone, t0 is the only target left and is returned although it is the one to
        // ignore. Several rounds are run because the pick is random.
        box->Event_RandomTarget("t0");
        // A script holds an entity as its number plus one, which leaves 0 to mean no entity.
        EXPECT_EQ(gameLocal.program.GetReturnDef()->value.intPtr[0], t0->entityNumber + 1) << i;
    }
    EXPECT_EQ(box->targets.Num(), 1);
    box->Event_NumTargets();
    EXPECT_EQ(*gameLocal.program.GetReturnDef()->value.floatPtr, 1.0f);
}

TEST_F(EntityScriptEvents, GetTargetTruncatesItsIndexAndReadsNullFarOutside) {
    struct Case {
        float index;
        zkEntity* expected;
    };
    // The fraction is dropped toward zero: 1.9 reads index 1 and -0.5 reads index 0, while 2.0
    // equals the count and reads null. The huge values and the NaN do not fit an int, and
    // converting them would be undefined in C++, so they have to be turned away before the
    // conversion.
    const Case cases[] = {{1.9f, t1},    {-0.5f, t0},   {0.0f, t0},          {2.0f, nullptr},
                          {-1.0f, nullptr}, {1e10f, nullptr}, {-1e10f, nullptr}, {std::nanf(""), nullptr}};
    for (const Case& c : cases) {
        box->Event_GetTarget(c.index);
        const int returned = gameLocal.program.GetReturnDef()->value.intPtr[0];
        EXPECT_EQ(returned, c.expected != nullptr ? c.expected->entityNumber + 1 : 0) << c.index;
    }
}

TEST_F(EntityScriptEvents, TheFastDistanceStaysWithinTwoTenthsOfAPercent) {
    for (float length : {0.001f, 1.0f, 3.0f, 77.7f, 500.0f, 12345.0f}) {
        const float fast = zkEntity::FastDistance(vec3Zero, zkVec3(length, 0.0f, 0.0f));
        EXPECT_LT(std::fabs(fast - length) / length, 0.002f) << length;
    }
    // Equal points must give exactly 0; they are checked apart because a relative error would
    // divide by zero.
    EXPECT_EQ(zkEntity::FastDistance(t0->GetPhysics()->GetOrigin(), t0->GetPhysics()->GetOrigin()), 0.0f);
}

// Debris leaves from the entity along its axis: forward is the first row, the velocity the third.
TEST_F(EntityScriptEvents, SpawnDebrisThrowsTheDefinitionTheKeyNamesAlongTheAxis) {
    decls.AddDefinitions(R"(entityDef debris_shards { "spawnclass" "wqDebrisSpawner" })");
    zkEntity* crate = Spawn({{"name", "crate"}, {"origin", "5 6 7"}, {"def_debris", "debris_shards"}});
    // The quarter turn makes the first row 0 1 0 instead of 1 0 0, so a direction taken from the
    // world's axes instead of the entity's would show.
    crate->GetPhysics()->SetAxis(zkAngles(0.0f, 90.0f, 0.0f).ToMat3());
    // The newest entity stands at the end of the spawned list, so comparing the end before and
    // after tells whether the event spawned one.
    const zkEntity* before = gameLocal.spawnedList.Prev();
    // The argument is the name of a spawn key on the crate, and that key's value names the
    // definition to spawn.
    crate->ProcessEvent(zkEventDef::FindEvent("spawnDebris"), "def_debris");
    const zkEntity* debris = gameLocal.spawnedList.Prev();
    ASSERT_NE(debris, before);
    ASSERT_TRUE(debris->IsType(wqDebrisSpawner::Type));
    EXPECT_STREQ(debris->spawnArgs.GetString("origin"), "5 6 7");
    zkVec3 orientation, velocity;
    ASSERT_TRUE(debris->spawnArgs.GetVector("orientation", "", orientation));
    ASSERT_TRUE(debris->spawnArgs.GetVector("velocity", "", velocity));
    EXPECT_TRUE(orientation.Compare(zkVec3(0, 1, 0), 1e-5f)) << orientation.ToString();
    EXPECT_TRUE(velocity.Compare(zkVec3(0, 0, 1), 1e-5f)) << velocity.ToString();
    EXPECT_FALSE(debris->spawnArgs.FindKey("power")) << "no power given";

    crate->ProcessEvent(zkEventDef::FindEvent("spawnDebris"), "def_missing");
    EXPECT_EQ(gameLocal.spawnedList.Prev(), debris) << "an absent key names nothing";
    EXPECT_NE(Output().find("Invalid Debris Entity called"), std::string::npos);
}

// Seen by a player: in the players' view, inside the player's view cone, with a clear line from the eyes.
TEST_F(EntityScriptEvents, PlayerCanSeeNeedsThePlayersViewAndItsViewCone) {
    gameLocal.SpawnPlayer(0);
    auto* player = static_cast<wqPlayer*>(gameLocal.entities[0]);
    ASSERT_NE(player, nullptr);
    const zkVec3 eye = player->GetEyePosition();
    // Both targets are placed at eye height, 64 units along x to either side of the eyes, so they
    // differ only in direction.
    zkEntity* ahead = Spawn({{"name", "ahead"}, {"origin", (eye + zkVec3(64, 0, 0)).ToString()}});
    zkEntity* behind = Spawn({{"name", "behind"}, {"origin", (eye - zkVec3(64, 0, 0)).ToString()}});
    const auto canSee = [](zkEntity* ent) {
        // The return slot keeps its last value, so it is preset to -1; an event that returned
        // nothing cannot then pass for a 0 or a 1.
        zkThread::ReturnFloat(-1.0f);
        ent->ProcessEvent(zkEventDef::FindEvent("playerCanSee"));
        return static_cast<int>(*gameLocal.program.GetReturnDef()->value.floatPtr);
    };
    // The fixture's areas see only themselves: the player and both targets stand in area 0.
    for (zkEntity* ent : {static_cast<zkEntity*>(player), ahead, behind}) {
        ent->numPVSAreas = 1;
        ent->pvsAreas[0] = 0;
    }
    gameLocal.FreePlayerPVS();
    EXPECT_EQ(canSee(ahead), 0) << "outside every player's view";
    // The line and the cone are still good here; only the area changes, so the 0 can come only
    // from the view test.
    ahead->pvsAreas[0] = 1;
    gameLocal.SetupPlayerPVS();
    EXPECT_EQ(canSee(ahead), 0) << "in an area the player's cannot see";
    ahead->pvsAreas[0] = 0;
    gameLocal.FreePlayerPVS();

    gameLocal.SetupPlayerPVS();
    // Makes sure that a player view is really set up, so that the answers below are decided by the
    // cone.
    ASSERT_NE(gameLocal.playerPVS.i, -1);
    EXPECT_EQ(canSee(ahead), 1);
    EXPECT_EQ(canSee(behind), 0) << "behind the player's back, outside its field of view";
    // A larger value widens the cone: 1 takes in even the target straight behind, and 0.5 drops it
    // again while the one ahead still passes.
    player->SetFovDot(1.0f);
    EXPECT_EQ(canSee(behind), 1) << "a cone of cosine 1 takes every direction";
    player->SetFovDot(0.5f);
    EXPECT_EQ(canSee(ahead), 1);
    EXPECT_EQ(canSee(behind), 0) << "behind the player's back";
    gameLocal.FreePlayerPVS();
}

// Table order and format letters are what scripts and subclasses rely on.
TEST(EntityEventTable, TheEntityAnswersItsEventsInTableOrderWithTheirFormats) {
    // Each entry is the event's name, a space, its argument letters, its return letter if it has
    // one, and a bar. "getTarget fe" takes a float and returns an entity. An event added, moved or
    // given another format has to be changed here too.
    const char* const expected =
        "moveToJoint es|moveToJointWeighted esv|moveJointToJoint ses|moveJointToJointOffset sesv|setSkin s|"
        "spawnDebris s|<damageEntity> es|delayDamageEntity esf|dispose |<resetgravity> |<loadReactions> |"
        "setDeformation dff|setFloatKey sf|setVectorKey sv|setEntityKey se|playerCanSee d|setContents d|setClipmask d|"
        "setPortalCollision d|killbox |<immediateremove> |getName s|setName s|findTargets |activateTargets e|"
        "numTargets f|getTarget fe|randomTarget se|bindToJoint esf|removeBinds |bind e|bindPosition e|unbind |"
        "<spawnbind> |setOwner e|setModel s|<setSkin> d|getShaderParm df|setShaderParm df|setShaderParms ffff|"
        "setColor fff|getColor v|isHidden d|hide |show |cacheSoundShader s|startSoundShader sdf|startSound sddf|"
        "stopSound dd|fadeSound dff|getWorldOrigin v|setWorldOrigin v|getOrigin v|setOrigin v|getAngles v|"
        "setAngles v|getLinearVelocity v|setLinearVelocity v|getAngularVelocity v|setAngularVelocity v|"
        "getSize v|setSize vv|getMins v|getMaxs v|touches Ed|setGuiParm ss|setGuiFloat sf|getNextKey sss|"
        "setKey ss|getKey ss|getIntKey sf|getFloatKey sf|getVectorKey sv|getEntityKey se|restorePosition |"
        "updateCameraTarget |distanceTo Ef|distanceToPoint vf|startFx s|waitFrame |wait f|hasFunction sd|"
        "callFunction s|setNeverDormant d|";
    std::string table;
    // The table ends with an entry whose event is null.
    for (const zkEventCallback* entry = zkEntity::eventCallbacks; entry->event != nullptr; entry++) {
        table += std::string(entry->event->GetName()) + " " + entry->event->GetArgFormat();
        // A void event adds no letter, so "hide |" has nothing after the space. Argument and
        // return letters are joined without a mark between them.
        if (entry->event->GetReturnType() != D_EVENT_VOID) {
            table += entry->event->GetReturnType();
        }
        table += "|";
    }
    EXPECT_EQ(table, expected);
}

}  // namespace
