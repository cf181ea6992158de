// The security eye and its base in the trigger hall: the settings the base
// hands on, the sweep legs, the path-node visits, the tripwire riding the
// view and its alert, switching on and off, the explosion, and a save.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/world/Trigger.h"
#include "game/commands/SpawnCommands.h"
#include "game/gamesys/Class.h"
#include "game/specific/entity/GameEvents.h"
#include "game/specific/triggers/Tripwire.h"
#include "game/specific/defences/SecurityEye.h"
#include "tests/game/specific/defences/DefencesFixture.h"

// An eye that notes each effect prefix it spawns and whether every client is to see it.
class BroadcastNotingEye : public wqSecurityEye {
    // Gives the class its own Type, which the explosion test checks with IsType, and lets an
    // entity definition name it as its spawnclass.
    ZK_CLASS_PROTOTYPE(BroadcastNotingEye)

public:
    // Notes the call, then hands it on unchanged, so the eye under test still behaves like a plain
    // one.
    void SpawnFxPrefix(const char* prefix, const zkVec3& origin, const zkMat3& axis, const wqFxInfo* info,
                       const zkEventDef* event, bool broadcast) override {
        spawned.push_back(std::string(prefix) + (broadcast ? " to every client" : " here only"));
        wqSecurityEye::SpawnFxPrefix(prefix, origin, axis, info, event, broadcast);
    }
    std::vector<std::string> spawned;
};

// The event table is empty: events the class does not list are handled by wqSecurityEye, its
// parent.
ZK_CLASS_DECLARATION(wqSecurityEye, BroadcastNotingEye)
ZK_END_CLASS

namespace {

using defencetest::DefenceWorld;

// The path nodes share this height of 40, so turning from here to a node is a matter of yaw alone.
const zkVec3 BASE_SPOT(150, 0, 40);

class SecurityEyes : public DefenceWorld {
protected:
    // Services the queue before returning, so what the spawn posted has run when a test asks the
    // base for its eye.
    wqSecurityEyeBase* Base(const KeyList& keys, const zkVec3& origin = BASE_SPOT) {
        wqSecurityEyeBase* base = SpawnAs<wqSecurityEyeBase>("defence_eye_base", "camera", origin, keys);
        zkEvent::ServiceEvents();
        return base;
    }
    // Takes a null base, so the result of Base can be passed straight in. It uses EXPECT because
    // gtest's ASSERT macros need a function returning void; callers therefore check the result for
    // null themselves before using it.
    static wqSecurityEye* EyeOf(const wqSecurityEyeBase* base) {
        zkEntity* eye = base != nullptr ? base->GetEye() : nullptr;
        EXPECT_TRUE(eye != nullptr && eye->IsType(wqSecurityEye::Type));
        return static_cast<wqSecurityEye*>(eye);
    }
    // Where the eye's current turn ends.
    static zkAngles Heading(wqSecurityEye* eye) { return eye->AnglesAt(gameLocal.time + 1000000); }

    // Seen from the base at (150, 0), node_a lies at yaw 90, node_b at -45 and node_c at 45. The
    // path test derives its turn times from these bearings.
    void Nodes() {
        SpawnTarget("node_a")->SetOrigin(zkVec3(150, 100, 40));
        SpawnTarget("node_b")->SetOrigin(zkVec3(250, -100, 40));
        SpawnTarget("node_c")->SetOrigin(zkVec3(250, 100, 40));
    }
};

TEST_F(SecurityEyes, AreSpawnedByTheirBaseWithItsSettingsWhereItSays) {
    StartHall();
    // The offset turns with the base: at angle 90 the forward 10 becomes 10 along +y, so the eye
    // stands at (150, 10, 35). MaxYaw is spelled with a capital on purpose, to show that the copy
    // ignores case and keeps the key's spelling.
    wqSecurityEyeBase* base =
        Base({{"angle", "90"}, {"offset_eye", "10 0 -5"}, {"minYaw", "-20"}, {"MaxYaw", "20"}, {"yawRate", "5"},
              {"fov", "60"}, {"health", "30"}, {"offset_debris", "1 2 3"}});
    wqSecurityEye* eye = EyeOf(base);
    ASSERT_NE(eye, nullptr);
    EXPECT_TRUE(eye->GetPhysics()->GetOrigin().Compare(zkVec3(150, 10, 35), 0.01f))
        << eye->GetPhysics()->GetOrigin().ToString();
    EXPECT_EQ(eye->GetBindMaster(), base);
    EXPECT_EQ(eye->GetBase(), base);
    EXPECT_TRUE(eye->entityFlags.noRemoveWhenUnbound);
    EXPECT_STREQ(eye->spawnArgs.GetString("minYaw"), "-20");
    EXPECT_STREQ(eye->spawnArgs.GetString("MaxYaw"), "20") << "prefixes match in any case";
    EXPECT_EQ(eye->health, 30);
    EXPECT_STREQ(eye->spawnArgs.GetString("offset_debris"), "") << "not one of the settings passed on";
    EXPECT_EQ(eye->GetEyeState(), wqSecurityEye::EYE_SWEEPING);
    EXPECT_FALSE(eye->entityFlags.takedamage);
    EXPECT_EQ(eye->GetPhysics()->GetContents(), CONTENTS_SHOOTABLE | CONTENTS_SHOOTABLEBYARROW);
    // The parts form a chain: the wire is bound to the eye and reports to it, and the eye is bound
    // to the base. The wire thus follows the view as the eye turns.
    wqTriggerTripwire* wire = eye->GetTrigger();
    ASSERT_NE(wire, nullptr);
    EXPECT_EQ(wire->GetBindMaster(), eye);
    EXPECT_EQ(wire->GetNotifyEntity(), eye);
    EXPECT_FALSE(base->IsHidden());
}

TEST_F(SecurityEyes, HideOnlyTheBaseWithNoBase) {
    StartHall();
    wqSecurityEyeBase* base = Base({{"nobase", "1"}, {"minYaw", "-45"}, {"maxYaw", "45"}, {"yawRate", "30"}});
    wqSecurityEye* eye = EyeOf(base);
    ASSERT_NE(eye, nullptr);
    EXPECT_TRUE(base->IsHidden());
    EXPECT_FALSE(eye->IsHidden());
    RunFor(500);
    // Half a second at 30 degrees a second is about -15, so -5 leaves plenty of room for the start
    // of the leg.
    EXPECT_LT(eye->AnglesAt(gameLocal.time).yaw, -5.0f) << "still sweeping";
}

TEST_F(SecurityEyes, SweepYawAndPitchInTheirOwnLegs) {
    StartHall();
    wqSecurityEye* eye = EyeOf(Base({{"minYaw", "-45"}, {"maxYaw", "45"}, {"yawRate", "30"}, {"startYaw", "0"},
                                     {"minPitch", "-10"}, {"maxPitch", "10"}, {"pitchRate", "10"}}));
    ASSERT_NE(eye, nullptr);
    // The legs are timed from the first frame, so the start is read after it. Taken earlier, the
    // exact midpoints below would be off.
    RunFrames(1);
    const int start = gameLocal.time;
    EXPECT_FLOAT_EQ(Heading(eye).yaw, -45.0f) << "the first yaw leg goes to the minimum";
    EXPECT_FLOAT_EQ(Heading(eye).pitch, -10.0f);
    EXPECT_NEAR(eye->AnglesAt(start + 750).yaw, -22.5f, 0.1f);
    EXPECT_NEAR(eye->AnglesAt(start + 1500).yaw, -45.0f, 0.1f) << "45 degrees at 30 a second: 1.5 s";
    EXPECT_NEAR(eye->AnglesAt(start + 1000).pitch, -10.0f, 0.1f);

    // The pitch leg of 10 degrees at 10 a second ends after 1000 ms and the yaw leg after 1500. At
    // 1100 ms one has turned back and the other has not, which a shared timer could not produce.
    RunFor(1100);
    EXPECT_FLOAT_EQ(Heading(eye).pitch, 10.0f) << "pitch turned back on its own";
    EXPECT_FLOAT_EQ(Heading(eye).yaw, -45.0f) << "while yaw is still on its first leg";
    RunFor(start + 1520 - gameLocal.time);
    EXPECT_FLOAT_EQ(Heading(eye).yaw, 45.0f);
    // The second leg starts on the first frame after the first one ended, a little later than 1500
    // ms. The tolerance of one degree allows for that delay.
    EXPECT_NEAR(eye->AnglesAt(start + 3000).yaw, 0.0f, 1.0f);
    EXPECT_NEAR(eye->AnglesAt(start + 4500).yaw, 45.0f, 1.0f) << "90 degrees: 3 s";

    const zkMat3 expected = eye->AnglesAt(gameLocal.time).ToMat3();
    EXPECT_TRUE(eye->GetPhysics()->GetAxis()[0].Compare(expected[0], 1e-3f)) << "the view follows the angles";
}

// A rate's sign does not turn the eye the other way nor make its legs instant: the eye sweeps at the rate's size,
// each leg ending where its limit is, and holds a leg for the whole of it instead of flipping every frame.
TEST_F(SecurityEyes, SweepAtTheSizeOfANegativeRate) {
    // The cases flip the sign on both axes and on each alone, so an axis that borrowed the other's
    // sign would show up.
    const struct {
        const char* yawRate;
        const char* pitchRate;
    } cases[] = {{"-30", "-10"}, {"-30", "10"}, {"30", "-10"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("yawRate ") + c.yawRate + ", pitchRate " + c.pitchRate);
        StartHall();
        wqSecurityEye* eye = EyeOf(Base({{"minYaw", "-45"}, {"maxYaw", "45"}, {"yawRate", c.yawRate},
                                         {"minPitch", "-10"}, {"maxPitch", "10"}, {"pitchRate", c.pitchRate}}));
        ASSERT_NE(eye, nullptr);
        RunFrames(1);
        const int start = gameLocal.time;
        EXPECT_NEAR(eye->AnglesAt(start + 750).yaw, -22.5f, 0.1f) << "45 degrees at 30 a second: 1.5 s";
        EXPECT_NEAR(eye->AnglesAt(start + 500).pitch, -5.0f, 0.1f) << "10 degrees at 10 a second: 1 s";
        // Ten frames are far less than the shorter leg of one second, so both headings must still
        // be the first ones and the yaw must be somewhere between its start and its limit.
        RunFrames(10);
        EXPECT_FLOAT_EQ(Heading(eye).yaw, -45.0f) << "the yaw leg flipped before it ended";
        EXPECT_FLOAT_EQ(Heading(eye).pitch, -10.0f) << "the pitch leg flipped before it ended";
        EXPECT_LT(eye->AnglesAt(gameLocal.time).yaw, -1.0f) << "the eye did not turn toward its minimum";
        EXPECT_GT(eye->AnglesAt(gameLocal.time).yaw, -45.0f) << "the eye jumped to its minimum";
        TearDown();
        SetUp();
    }
}

// The node list is filled back to front, so pathScanNode3 comes first. From yaw 0 to node_c is 45
// degrees, which takes 500 ms at 90 a second. A rate of 0 makes the turns immediate, and the order
// must stay the same.
TEST_F(SecurityEyes, VisitPathNodesInReverseKeyOrderAtTheScanRate) {
    const struct {
        const char* rate;
        int firstTurnMs;
    } cases[] = {{"90", 500}, {"0", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("pathScanRate ") + c.rate);
        StartHall();
        Nodes();
        wqSecurityEye* eye = EyeOf(Base({{"pathScanNode1", "node_a"}, {"pathScanNode2", "node_b"},
                                         {"pathScanNode3", "node_c"}, {"usePathScan", "1"},
                                         {"pathScanRate", c.rate}}));
        ASSERT_NE(eye, nullptr);
        EXPECT_EQ(eye->GetEyeState(), wqSecurityEye::EYE_PATH_SCAN);
        ASSERT_EQ(eye->GetPathNodes().Num(), 3);
        EXPECT_STREQ(eye->GetPathNodes()[0].c_str(), "node_c");
        RunFrames(1);
        const int start = gameLocal.time;
        EXPECT_NEAR(Heading(eye).yaw, 45.0f, 0.01f) << "node_c first";
        // A turn without a rate shows from the next moment on.
        EXPECT_NEAR(eye->AnglesAt(start + std::max(c.firstTurnMs, 1)).yaw, 45.0f, 0.01f);
        if (c.firstTurnMs > 0) {
            EXPECT_NEAR(eye->AnglesAt(start + c.firstTurnMs / 2).yaw, 22.5f, 0.1f);
        }
        RunFor(c.firstTurnMs + 16);
        EXPECT_NEAR(Heading(eye).yaw, -45.0f, 0.01f) << "then node_b";
        // The next turn starts on the first frame after the last one ended.
        const int firstTurnFrames = (c.firstTurnMs + USERCMD_MSEC - 1) / USERCMD_MSEC;
        const int second = start + std::max(1, firstTurnFrames) * USERCMD_MSEC;
        if (c.firstTurnMs > 0) {
            EXPECT_NEAR(eye->AnglesAt(second + 1000).yaw, -45.0f, 0.01f) << "90 degrees at 90 a second";
            EXPECT_NEAR(eye->AnglesAt(second + 500).yaw, 0.0f, 0.1f);
        }
        // From node_c to node_b is 90 degrees, twice the first turn, and from node_b to node_a 135
        // degrees, three times. The waits of 2 and 3 times firstTurnMs follow from that, and the
        // extra 16 ms lets the next turn begin.
        RunFor(2 * c.firstTurnMs + 16);
        EXPECT_NEAR(Heading(eye).yaw, 90.0f, 0.01f) << "then node_a";
        RunFor(3 * c.firstTurnMs + 16);
        EXPECT_NEAR(Heading(eye).yaw, 45.0f, 0.01f) << "and round again";
        TearDown();
        SetUp();
    }
}

TEST_F(SecurityEyes, WaitOnAPathNodeThatNamesNoEntity) {
    StartHall();
    Nodes();
    // In reverse order the missing node comes first. The eye stays on index 0 facing its starting
    // yaw and does not skip ahead to node_a, which would give a heading of 90.
    wqSecurityEye* eye = EyeOf(Base({{"pathScanNode1", "node_a"}, {"pathScanNode2", "nobody"},
                                     {"usePathScan", "1"}, {"pathScanRate", "90"}}));
    ASSERT_NE(eye, nullptr);
    RunFor(500);
    EXPECT_EQ(eye->GetPathIndex(), 0) << "held on the missing node";
    EXPECT_FLOAT_EQ(Heading(eye).yaw, 0.0f);
}

TEST_F(SecurityEyes, FreezeWhenTheirTripwireIsCrossedAndFireItsTargets) {
    StartHall();
    SpawnTarget("watcher");
    wqSecurityEye* eye = EyeOf(Base({{"target", "watcher"}, {"lengthBeam", "300"}}));
    ASSERT_NE(eye, nullptr);
    wqTriggerTripwire* wire = eye->GetTrigger();
    ASSERT_NE(wire, nullptr);
    EXPECT_FLOAT_EQ(wire->GetBeamLength(), 300.0f);
    EXPECT_TRUE(wire->IsTicking());
    mapLogicActivations.clear();
    // The player stands 100 units along a beam of 300, so he crosses the wire at once. The two
    // frames let it notice him and notify the eye.
    wqPlayer* player = PlayerAt(zkVec3(250, 0, 1));
    RunFrames(2);
    EXPECT_EQ(eye->GetEyeState(), wqSecurityEye::EYE_ALERTED);
    EXPECT_EQ(eye->GetAlertEntity(), player);
    EXPECT_FALSE(wire->IsTicking()) << "the wire goes out";
    EXPECT_FALSE(mapLogicActivations.empty());

    // The repeat carries a null entity, so accepting it would wipe out the player as the cause of
    // the alert.
    eye->ProcessEvent(&EV_WqNotify, static_cast<zkEntity*>(nullptr));
    EXPECT_EQ(eye->GetAlertEntity(), player) << "a second alert is ignored";
    // Activating an alerted eye switches it off and forgets who set it off; it does not resume
    // watching.
    eye->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(nullptr));
    EXPECT_EQ(eye->GetEyeState(), wqSecurityEye::EYE_OFF);
    EXPECT_EQ(eye->GetAlertEntity(), nullptr);
}

TEST_F(SecurityEyes, IgnoreAlertsWhileOffAndToggleOnActivate) {
    StartHall();
    wqSecurityEyeBase* base = Base({{"enabled", "0"}, {"minYaw", "-45"}, {"maxYaw", "45"}, {"yawRate", "30"}});
    wqSecurityEye* eye = EyeOf(base);
    ASSERT_NE(eye, nullptr);
    EXPECT_EQ(eye->GetEyeState(), wqSecurityEye::EYE_OFF);
    EXPECT_FALSE(eye->GetTrigger()->IsTicking());
    eye->ProcessEvent(&EV_WqNotify, static_cast<zkEntity*>(base));
    EXPECT_EQ(eye->GetEyeState(), wqSecurityEye::EYE_OFF);
    EXPECT_EQ(eye->GetAlertEntity(), nullptr);

    base->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(nullptr));
    EXPECT_EQ(eye->GetEyeState(), wqSecurityEye::EYE_SWEEPING) << "the base passes activate on";
    EXPECT_TRUE(eye->GetTrigger()->IsTicking());
    // Lets the eye sweep about 15 degrees away, so that there is something to turn back from.
    // Switching off does not stop the eye where it is but starts a turn to yaw 0, finished within
    // the next second.
    RunFor(500);
    base->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(nullptr));
    EXPECT_EQ(eye->GetEyeState(), wqSecurityEye::EYE_OFF);
    EXPECT_NEAR(Heading(eye).yaw, 0.0f, 0.01f) << "turning back to the start";
    RunFor(1000);
    EXPECT_NEAR(eye->AnglesAt(gameLocal.time).yaw, 0.0f, 0.01f);
    // Unlike activate, these two events do not toggle: disabling an eye that is already off leaves
    // it off.
    base->ProcessEvent(&EV_Disable);
    EXPECT_EQ(eye->GetEyeState(), wqSecurityEye::EYE_OFF);
    base->ProcessEvent(&EV_Enable);
    EXPECT_EQ(eye->GetEyeState(), wqSecurityEye::EYE_SWEEPING);
}

TEST_F(SecurityEyes, ExplodeWhenKilledButFireTargetsOnlyWhenOn) {
    for (const char* enabled : {"1", "0"}) {
        SCOPED_TRACE(std::string("enabled ") + enabled);
        StartHall();
        SpawnTarget("watcher");
        wqSecurityEyeBase* base = Base({{"enabled", enabled}, {"target", "watcher"}});
        wqSecurityEye* eye = EyeOf(base);
        ASSERT_NE(eye, nullptr);
        mapLogicActivations.clear();
        eye->Killed(nullptr, base, 10, zkVec3(1, 0, 0), 0);
        // The targets must fire in the enabled case alone, while the checks that follow hold for
        // both: an eye that is off still explodes.
        EXPECT_EQ(mapLogicActivations.empty(), std::string(enabled) == "0");
        EXPECT_EQ(eye->GetEyeState(), wqSecurityEye::EYE_DESTROYED);
        EXPECT_TRUE(eye->IsHidden());
        EXPECT_FALSE(eye->GetTrigger()->IsTicking());
        EXPECT_FLOAT_EQ(base->GetRenderEntity()->materialParms[7], 1.0f);
        // The eye is hidden at once but removed through a queued event, so it can still be
        // inspected here. After the two frames below it is gone, and only the base may be used.
        EXPECT_EQ(zkEvent::NumQueuedEvents(eye, &EV_ImmediateRemove), 1);
        mapLogicActivations.clear();
        eye->Killed(nullptr, base, 10, zkVec3(1, 0, 0), 0);
        EXPECT_TRUE(mapLogicActivations.empty()) << "once destroyed, nothing more";
        RunFrames(2);
        EXPECT_EQ(base->GetEye(), nullptr) << "removed after its explosion sound";
        TearDown();
        SetUp();
    }
}

// The explosion is the server's to show: every client sees the eye go up.
TEST_F(SecurityEyes, TheirExplosionIsSentToEveryClient) {
    StartHall();
    // The base's def_eye names the noting eye, so the base spawns the subclass in the usual way
    // and its explosion goes through the override.
    decls.AddDefinitions(R"(
entityDef noting_eye_base { "spawnclass" "wqSecurityEyeBase" "def_eye" "noting_eye" "neverDormant" "1" }
entityDef noting_eye {
    "spawnclass" "BroadcastNotingEye" "def_trigger" "defence_wire" "neverDormant" "1" "mins" "-4 -4 -4" "maxs" "4 4 4"
}
)");
    wqSecurityEyeBase* base = SpawnAs<wqSecurityEyeBase>("noting_eye_base", "camera", BASE_SPOT, {});
    zkEvent::ServiceEvents();
    zkEntity* eye = base->GetEye();
    ASSERT_TRUE(eye != nullptr && eye->IsType(BroadcastNotingEye::Type));
    static_cast<wqSecurityEye*>(eye)->Killed(nullptr, base, 10, zkVec3(1, 0, 0), 0);
    // Comparing the whole list shows both that the explosion is broadcast and that no other effect
    // was spawned.
    EXPECT_EQ(static_cast<BroadcastNotingEye*>(eye)->spawned, std::vector<std::string>{"fx_detonate to every client"});
}

TEST_F(SecurityEyes, OfferAViewFromTheirOffsetWithTheirFieldOfView) {
    StartHall();
    wqSecurityEye* eye = EyeOf(Base({{"fov", "60"}}));
    ASSERT_NE(eye, nullptr);
    // The offset is set on the eye after it has spawned and still moves the view to (158, 0, 40),
    // so it is read when the view is made and not fixed at spawn.
    eye->spawnArgs.Set("offset_view", "8 0 0");
    RunFrames(1);
    const renderViewParms_t* view = eye->GetRenderView();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->viewOrigin.Compare(BASE_SPOT + zkVec3(8, 0, 0), 0.01f)) << view->viewOrigin.ToString();
    float fovX = 0.0f;
    float fovY = 0.0f;
    // The expected angles come from the game's own conversion of 60 degrees, so the check does not
    // depend on the screen's shape.
    gameLocal.CalcFov(60.0f, fovX, fovY);
    EXPECT_FLOAT_EQ(view->fov_horizontal, fovX);
    EXPECT_FLOAT_EQ(view->fov_y, fovY);
}

TEST_F(SecurityEyes, CarryOnSweepingAfterASaveAndLoad) {
    StartHall();
    wqSecurityEye* eye = EyeOf(Base({{"minYaw", "-45"}, {"maxYaw", "45"}, {"yawRate", "30"}}));
    ASSERT_NE(eye, nullptr);
    // The first leg of 45 degrees at 30 a second ends at about 1500 ms, so the save falls early in
    // the second, heading for 45 with the yaw near -30. Restarting the sweep on load would change
    // both values.
    RunFor(2000);
    const zkAngles heading = Heading(eye);
    const zkAngles now = eye->AnglesAt(gameLocal.time);
    SaveAndLoad();
    auto* base = static_cast<wqSecurityEyeBase*>(gameLocal.FindEntity("camera"));
    ASSERT_NE(base, nullptr);
    wqSecurityEye* restored = EyeOf(base);
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->GetBase(), base);
    EXPECT_EQ(restored->GetEyeState(), wqSecurityEye::EYE_SWEEPING);
    EXPECT_NE(restored->GetTrigger(), nullptr);
    EXPECT_TRUE(Heading(restored) == heading);
    EXPECT_TRUE(restored->AnglesAt(gameLocal.time) == now);
    // The second leg of 90 degrees ends about 4500 ms after the start. This wait reaches 5000, so
    // the eye must have turned back toward -45 by itself.
    RunFor(3000);
    EXPECT_FLOAT_EQ(Heading(restored).yaw, -45.0f) << "the next leg after the load";
}

}  // namespace
