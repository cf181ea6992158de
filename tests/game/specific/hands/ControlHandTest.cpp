// The control hand's stick: the direction code, the nine positions in
// their order, input ignored until the hand is ready, a side-only change
// restarting the position with new weights, the raise and put-away shader
// stamps, snapshots and saves, the position the entity list names; and the
// GUI hand's press animation.

#include <gtest/gtest.h>

#include <string>

#include "baselib/message/BitMsgDelta.h"
#include "baselib/text/CmdArgs.h"
#include "game/commands/ListCommands.h"
#include "game/specific/hands/ControlHand.h"
#include "game/specific/hands/GuiHand.h"
#include "tests/game/specific/triggers/GameTriggerFixture.h"
#include "tests/game/specific/hands/HandsFixture.h"

namespace {

using namespace handstest;

// The stick hand is already on its way up when a test body begins, but its raise has not run yet.
// A test that needs the controls calls Ready() first.
class ControlHands : public HandsTest {
protected:
    void SetUp() override {
        HandsTest::SetUp();
        Begin();
        stick = static_cast<wqControlHand*>(Add("hand_stick", true));
        // A fatal failure in SetUp() keeps the test body from running, so the tests can use the
        // stick without checking it again.
        ASSERT_NE(stick, nullptr);
        ASSERT_TRUE(stick->IsType(wqControlHand::Type));
    }

    // The controls become active when the raise ends. A failed ASSERT leaves only this helper, and
    // the calling test goes on.
    void Ready() {
        RunFor(RAISE_MS + 32);
        ASSERT_TRUE(stick->IsControlActive());
    }

    // The blend shows what the animation number cannot: its start time tells a restart of the same
    // animation, and its weights tell how far it leans to a side.
    const zkAnimBlend* Blend() { return stick->GetAnimator()->CurrentAnim(0); }

    wqControlHand* stick = nullptr;
};

TEST_F(ControlHands, TheDirectionCodeAddsOneBitPairPerAxis) {
    // Below zero adds 1, 4 or 16 for x, y and z, above zero adds 2, 8 or 32. So (1, -1, 1) is 2 +
    // 4 + 32 = 38. Only the sign counts: (-0.01, 0.01, -5) is 1 + 8 + 16 = 25, with no dead zone
    // around zero.
    const struct {
        zkVec3 direction;
        int code;
    } cases[] = {
        {zkVec3(0, 0, 0), 0},    {zkVec3(-1, 0, 0), 1},  {zkVec3(1, 0, 0), 2},    {zkVec3(0, -1, 0), 4},
        {zkVec3(0, 1, 0), 8},    {zkVec3(0, 0, -1), 16}, {zkVec3(0, 0, 1), 32},   {zkVec3(1, -1, 1), 38},
        {zkVec3(-0.01f, 0.01f, -5), 25},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(wqControlHand::DirectionCode(c.direction), c.code) << c.direction.ToString();
    }
}

TEST_F(ControlHands, EachRowAndColumnPicksItsPositionAnimationOnlyOnceReady) {
    for (int i = 0; i < wqControlHand::POSITION_COUNT; i++) {
        EXPECT_EQ(stick->PositionAnim(i), Anim(stick, STICK_POSITIONS[i])) << STICK_POSITIONS[i];
        // Animation number 0 means none was found, so this keeps two failed lookups from passing
        // as a match above.
        EXPECT_NE(stick->PositionAnim(i), 0);
    }
    // Input before the raise has ended is dropped, not kept for later: the last code stays 0 as
    // well as the animation.
    stick->UpdateControls(zkVec3(1, 0, 1));
    EXPECT_EQ(stick->GetLastControl(), 0) << "no input moves the stick before the hand is ready";
    EXPECT_NE(CurrentAnim(stick), Anim(stick, "top_forward"));
    Ready();

    // The sign of z picks the row, bottom, center or top, and the sign of x picks the column. The
    // middle case pushes to the side to show that y has no part in the choice.
    const struct {
        zkVec3 direction;
        const char* position;
    } cases[] = {
        {zkVec3(-1, 0, -1), "bottom_backward"}, {zkVec3(0, 0, -1), "bottom_center"},
        {zkVec3(1, 0, -1), "bottom_forward"},   {zkVec3(-1, 0, 0), "center_backward"},
        {zkVec3(0, 1, 0), "center_center"},     {zkVec3(1, 0, 0), "center_forward"},
        {zkVec3(-1, 0, 1), "top_backward"},     {zkVec3(0, 0, 1), "top_center"},
        {zkVec3(1, 0, 1), "top_forward"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position);
        stick->UpdateControls(c.direction);
        EXPECT_EQ(CurrentAnim(stick), Anim(stick, c.position));
        EXPECT_EQ(stick->GetLastControl(), wqControlHand::DirectionCode(c.direction));
        Frame();
    }
}

// "entityState" names the animation a hand plays, so play can follow the stick from the console.
TEST_F(ControlHands, TheEntityStateLineNamesThePositionTheStickHolds) {
    const std::string command = std::string("entityState ") + stick->GetName();
    Ready();
    const struct {
        zkVec3 direction;
        const char* position;
    } cases[] = {{zkVec3(1, 0, 0), "center_forward"}, {zkVec3(-1, 0, -1), "bottom_backward"}};
    for (const auto& c : cases) {
        stick->UpdateControls(c.direction);
        // The output is cleared after the stick has moved, so what is read next comes from the
        // command alone.
        TestHost().common.Clear();
        EntityState_f(zkCmdArgs(command.c_str(), false));
        const std::string line = Output();
        EXPECT_EQ(line.find(stick->GetName()), 0u) << line;
        // The line break and the dots after the name make sure that the whole animation name
        // matches and that it ends its line.
        EXPECT_NE(line.find(std::string(" anim ") + c.position + "\n..."), std::string::npos) << line;
    }
}

TEST_F(ControlHands, ASideOnlyChangeRestartsTheSamePositionWithNewWeights) {
    Ready();
    // Pushing to positive y fills weights 0 and 1; to negative y it fills weights 1 and 2. The
    // middle weight stays at 1 in both, and the position stays "center_forward" because y does not
    // choose it.
    stick->UpdateControls(zkVec3(1, 1, 0));
    ASSERT_EQ(CurrentAnim(stick), Anim(stick, "center_forward"));
    EXPECT_FLOAT_EQ(Blend()->animWeights[0], 1.0f);
    EXPECT_FLOAT_EQ(Blend()->animWeights[1], 1.0f);
    EXPECT_FLOAT_EQ(Blend()->animWeights[2], 0.0f);
    // Time has to move on before the next change, or a restarted animation would have the same
    // start time as the first one.
    RunFor(100);
    const int restart = gameLocal.time;
    stick->UpdateControls(zkVec3(1, -1, 0));
    EXPECT_EQ(CurrentAnim(stick), Anim(stick, "center_forward"));
    EXPECT_EQ(Blend()->startTime, restart) << "the same animation starts again";
    EXPECT_FLOAT_EQ(Blend()->animWeights[0], 0.0f);
    EXPECT_FLOAT_EQ(Blend()->animWeights[1], 1.0f);
    EXPECT_FLOAT_EQ(Blend()->animWeights[2], 1.0f);
    EXPECT_EQ(stick->GetLastControl(), 2 + 4);

    RunFor(100);
    // The code is 6 again, so the call returns without touching the animation. Without this a
    // stick held still would start its animation over with each update.
    stick->UpdateControls(zkVec3(1, -1, 0));
    EXPECT_EQ(Blend()->startTime, restart) << "an unchanged code changes nothing";
}

TEST_F(ControlHands, RaisingAndPuttingAwayStampTheShaderAndPutAwayKeepsTheControls) {
    // The stamp is the negative game time in seconds, so 2000 ms would give -2. No frame has run
    // since SetUp() raised the hand, so the present time is still the time of the raise.
    const float raisedAt = -(static_cast<float>(gameLocal.time) / 1000.0f);
    EXPECT_FLOAT_EQ(stick->GetRenderEntity()->materialParms[wqControlHand::PARM_DIRECTION], 1.0f);
    EXPECT_FLOAT_EQ(stick->GetRenderEntity()->materialParms[MATERIALPARM_TIMEOFFSET], raisedAt);
    Ready();
    // The wait makes the put-away stamp differ from the raise stamp; otherwise a stamp that was
    // never renewed would pass.
    RunFor(200);
    const float awayAt = -(static_cast<float>(gameLocal.time) / 1000.0f);
    stick->RemoveHand();
    // The direction turns from 1 to -1 inside RemoveHand() itself, before a frame has run.
    EXPECT_FLOAT_EQ(stick->GetRenderEntity()->materialParms[wqControlHand::PARM_DIRECTION], -1.0f);
    EXPECT_FLOAT_EQ(stick->GetRenderEntity()->materialParms[MATERIALPARM_TIMEOFFSET], awayAt);
    EXPECT_TRUE(stick->IsControlActive()) << "putting away leaves the controls active";
}

TEST_F(ControlHands, ASnapshotCarriesTheControlsFirstAndASaveKeepsThem) {
    Ready();
    stick->UpdateControls(zkVec3(-1, 0, 1));
    uint8_t buffer[2048];
    zkBitMsg delta;
    delta.Init(buffer, sizeof(buffer));
    zkBitMsgDelta writer;
    // Null bases mean there is no earlier snapshot to compare with. The reader below is set up the
    // same way, since both sides must agree on how the fields are packed.
    writer.InitWriting(nullptr, nullptr, &delta);
    stick->WriteToSnapshot(writer);
    delta.RestartReading();
    zkBitMsgDelta reader;
    reader.InitReading(nullptr, nullptr, &delta);
    // The bits are read one by one instead of through the hand, which pins down the order and the
    // widths. The direction (-1, 0, 1) is 1 + 32 = 33.
    EXPECT_EQ(reader.ReadBits(1), 1) << "the active flag leads";
    EXPECT_EQ(reader.ReadBits(32), 1 + 32) << "then the last code";

    const int number = stick->entityNumber;
    ASSERT_EQ(LoadError(Save()), "");
    auto* loaded = static_cast<wqControlHand*>(gameLocal.entities[number]);
    ASSERT_NE(loaded, nullptr);
    ASSERT_TRUE(loaded->IsType(wqControlHand::Type));
    EXPECT_TRUE(loaded->IsControlActive());
    EXPECT_EQ(loaded->GetLastControl(), 1 + 32);
    // The position table must work on the loaded hand too: index 8, the last one, still finds
    // "top_forward".
    EXPECT_EQ(loaded->PositionAnim(8), Anim(loaded, "top_forward"));
    // The new direction differs from the saved one, so the animation has to change for the check
    // to pass.
    loaded->UpdateControls(zkVec3(0, 0, -1));
    EXPECT_EQ(CurrentAnim(loaded), Anim(loaded, "bottom_center")) << "the loaded stick still moves";
}

// Unlike the stick's fixture this one puts up no hand; each test adds the one it needs.
class GuiHands : public HandsTest {
protected:
    void SetUp() override {
        HandsTest::SetUp();
        Begin();
        // With no GUI in focus the player's weapon update would take a raised GUI hand down.
        player->weaponEnabled = false;
    }
};

TEST_F(GuiHands, ThePressPlaysAndReturnsToIdleAndAMissingPressGoesStraightToReady) {
    auto* hand = static_cast<wqGuiHand*>(Add("hand_gui", true));
    ASSERT_NE(hand, nullptr);
    RunFor(RAISE_MS + 32);
    // Naming the action animation does not start it; PlayActionAnim() does, and sets the done time
    // after which the hand falls back to its idle.
    hand->SetActionAnim("press");
    hand->PlayActionAnim();
    EXPECT_EQ(CurrentAnim(hand), Anim(hand, "press"));
    EXPECT_EQ(hand->GetAnimDoneTime(), gameLocal.time + PRESS_MS);
    RunFor(PRESS_MS + 32);
    EXPECT_EQ(CurrentAnim(hand), Anim(hand, "idle"));
    hand->RemoveHand();
    RunFor(PUTAWAY_MS + 64);

    auto* bare = static_cast<wqGuiHand*>(Add("hand_gui_bare", true));
    ASSERT_NE(bare, nullptr);
    Frame();
    ASSERT_EQ(bare->GetState(), wqHand::STATE_READY);
    // The hand is already ready, so its ideal state is changed to give the next pass through ready
    // something to act on. That makes the pass visible although no press animation plays.
    bare->SetIdealState(wqHand::STATE_LOWERED);
    bare->SetActionAnim("press");
    bare->PlayActionAnim();
    // A done time of 0 shows that nothing is being waited for. The state still reads ready here
    // and changes with the next frame.
    EXPECT_EQ(bare->GetAnimDoneTime(), 0);
    EXPECT_EQ(bare->GetState(), wqHand::STATE_READY);
    Frame();
    EXPECT_NE(bare->GetState(), wqHand::STATE_READY) << "\"<ready>\" ran at once and took the ideal state";
}

TEST_F(GuiHands, UsableOnlyWhileThePlayerHasAHandOutsideAVehicle) {
    auto* hand = static_cast<wqGuiHand*>(Add("hand_gui", true));
    ASSERT_NE(hand, nullptr);
    EXPECT_TRUE(hand->IsUsableBy(player));
    zkDict craftArgs;
    craftArgs.Set("classname", "hands_craft");
    zkEntity* craft = nullptr;
    ASSERT_TRUE(gameLocal.SpawnEntityDef(craftArgs, &craft));
    // The player's hand handle stays set while it pilots, so the refusal comes from the vehicle
    // alone; the cleared handle further down tests the other condition.
    player->EnterVehicle(craft);
    ASSERT_TRUE(player->InVehicle());
    EXPECT_FALSE(hand->IsUsableBy(player)) << "piloting";
    player->EjectVehicle();
    ASSERT_FALSE(player->InVehicle());
    EXPECT_TRUE(hand->IsUsableBy(player)) << "on foot again";
    player->hand = 0;
    EXPECT_FALSE(hand->IsUsableBy(player));
    // The handle is put back so that the player ends the test with the hand it really has.
    player->hand = Handle(hand);
}

TEST_F(GuiHands, TheGuiValueTravelsInSnapshotsAndSaves) {
    auto* hand = static_cast<wqGuiHand*>(Add("hand_gui", true));
    ASSERT_NE(hand, nullptr);
    EXPECT_TRUE(hand->IsNetworkSynced());
    // A large negative number shows that both the sign and the high bits get through.
    hand->SetGuiValue(-123456);
    uint8_t buffer[2048];
    zkBitMsg delta;
    delta.Init(buffer, sizeof(buffer));
    zkBitMsgDelta writer;
    writer.InitWriting(nullptr, nullptr, &delta);
    hand->WriteToSnapshot(writer);
    delta.RestartReading();
    zkBitMsgDelta reader;
    reader.InitReading(nullptr, nullptr, &delta);
    // The value is wiped between writing and reading, since the same hand sends and receives; the
    // old number can then only come from the snapshot.
    hand->SetGuiValue(0);
    hand->ReadFromSnapshot(reader);
    EXPECT_EQ(hand->GetGuiValue(), -123456);

    const int number = hand->entityNumber;
    ASSERT_EQ(LoadError(Save()), "");
    auto* loaded = static_cast<wqGuiHand*>(gameLocal.entities[number]);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetGuiValue(), -123456);
}

}  // namespace
