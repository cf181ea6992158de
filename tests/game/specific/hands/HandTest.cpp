// The hand chain: which hands may come up over which, when a waiting hand
// attaches, what a replacing hand inherits, how the weapon is lowered, put
// aside or raised, the hand states and their animations, removal down the
// chain, the hand listing, snapshots and saves.

#include <gtest/gtest.h>

#include <string>

#include "baselib/message/BitMsgDelta.h"
#include "game/GameCVars.h"
#include "game/physics/clip/Clip.h"
#include "tests/game/GameTestFixture.h"
#include "tests/game/specific/hands/HandsFixture.h"
#include "tests/game/support/QuietGui.h"
#include "tests/support/TestHost.h"

namespace {

using namespace handstest;

// The snapshot tests further down build on this fixture too, so changes to Up() reach both groups.
class HandChain : public HandsTest {
protected:
    void SetUp() override {
        HandsTest::SetUp();
        Begin();
    }

    // Puts a hand up at once and lets its raise finish.
    wqHand* Up(const char* def) {
        wqHand* hand = Add(def, true);
        EXPECT_NE(hand, nullptr);
        RunFor(RAISE_MS + 32);
        // The null check above does not end the function, so -1 stands in for the state of a
        // missing hand and fails the comparison without touching the pointer.
        EXPECT_EQ(hand != nullptr ? hand->GetState() : -1, wqHand::STATE_READY);
        return hand;
    }
};

TEST_F(HandChain, AHandComesUpAtOnceOverTheWeaponAndBecomesReadyAfterItsRaise) {
    // With the second argument true the hand attaches inside the call. The checks up to RunFor()
    // therefore see a raising hand before a frame has run.
    wqHand* hand = Add("hand_low", true);
    ASSERT_NE(hand, nullptr);
    EXPECT_EQ(Top(), hand);
    EXPECT_EQ(player->nextHand, 0);
    EXPECT_TRUE(hand->IsAttached());
    EXPECT_EQ(hand->GetState(), wqHand::STATE_RAISING);
    EXPECT_FALSE(hand->IsHidden());
    EXPECT_EQ(CurrentAnim(hand), Anim(hand, "raise"));
    EXPECT_TRUE(WeaponFlag(weapon, "WEAPON_LOWERWEAPON")) << "a hand that lowers the weapon";
    // The view number is the entity number plus one, so player 0 gives 1 and is not mistaken for
    // the 0 that means no restriction.
    EXPECT_EQ(hand->GetRenderEntity()->surfaceOnlyInViewID, player->entityNumber + 1) << "only its owner sees it";
    EXPECT_TRUE(hand->GetRenderEntity()->weaponDepthRange);
    EXPECT_EQ(hand->GetBindMaster(), player);
    zkEntity* touching[16];
    const zkVec3 at = player->GetEyePosition();
    // The mask -1 has every content bit set, and the box reaches 64 units from the eye each way,
    // so a hand linked into the clip world would turn up here.
    const int count = gameLocal.clip.EntitiesTouchingBounds(zkBounds(at - zkVec3(64, 64, 64), at + zkVec3(64, 64, 64)),
                                                            -1, touching, 16);
    for (int i = 0; i < count; i++) {
        EXPECT_NE(touching[i], hand) << "a hand leaves nothing in the clip world";
    }

    RunFor(RAISE_MS + 32);
    EXPECT_EQ(hand->GetState(), wqHand::STATE_READY);
    EXPECT_EQ(CurrentAnim(hand), Anim(hand, "idle"));
}

TEST_F(HandChain, GoingSpectatorTakesEveryHandAwayAtOnce) {
    wqHand* low = Up("hand_low");
    ASSERT_NE(low, nullptr);
    // The handle is kept because the pointer must not be used once the hand has been removed; a
    // lookup by handle then simply finds nothing.
    const int handle = gameLocal.HandleOf(low);
    player->Spectate(true);
    // Both links are cleared inside Spectate(), while the entity itself goes during the frames
    // that follow.
    EXPECT_EQ(player->hand, 0);
    EXPECT_EQ(player->nextHand, 0);
    EXPECT_EQ(Top(), nullptr);
    RunFor(32);
    EXPECT_EQ(gameLocal.EntityForHandle(handle), nullptr) << "the hand is removed, not left in the world";
    // The list of live hands is shared by the whole class, so a removed hand has to leave it as
    // well.
    for (int i = 0; i < wqHand::LiveHands().Num(); i++) {
        EXPECT_NE(wqHand::LiveHands()[i], handle);
    }
}

// Held in view, the hand and the weapon dip 1.1 times as deep as the view when
// the player lands: halfway into a full landing dip, 0.5 x 32 x 1.1 below the eye.
TEST_F(HandChain, AHeldHandAndWeaponDipDeeperThanTheViewOnLanding) {
    wqHand* hand = Add("hand_low", true);
    ASSERT_NE(hand, nullptr);
    // The weapon is bound for this test so that GetMasterPosition() has a master to work from; the
    // hand is already bound to the player.
    weapon->Bind(player, true);
    // The landing is faked by its depth and its time: 75 ms after it the dip stands at half, so
    // the expected offset is -32 x 0.5 x 1.1 = -17.6 along the up direction.
    player->landChange = -32;
    player->landTime = gameLocal.time - 75;
    zkVec3 eye;
    zkMat3 eyeAxis;
    // The eye is asked for separately, and the offset from it contains the whole dip, so this
    // point does not itself move with the landing.
    player->GetOriginViewAxis(eye, eyeAxis);
    const zkVec3 up = player->cameraInterpolator.GetCurrentUp();
    for (const zkEntity* held : {static_cast<const zkEntity*>(hand), static_cast<const zkEntity*>(weapon)}) {
        zkVec3 origin;
        zkMat3 axis;
        ASSERT_TRUE(held->GetMasterPosition(origin, axis));
        EXPECT_NEAR((origin - eye) * up, -32.0f * 0.5f * 1.1f, 1e-3f) << held->GetName();
    }
    weapon->Unbind();
}

TEST_F(HandChain, ANewHandIsRefusedAndRemovedAtOnceUnderAHigherOrAnEqualHandOfItsClass) {
    // The rows are a lower priority, the same class again, and a replacing hand under a higher
    // one. The last shows that the right to replace does not outrank priority.
    const struct {
        const char* up;
        const char* requested;
    } refusals[] = {
        {"hand_mid", "hand_low"},
        {"hand_mid", "hand_mid"},
        {"hand_high", "hand_replace"},
    };
    for (const auto& refusal : refusals) {
        SCOPED_TRACE(std::string(refusal.requested) + " over " + refusal.up);
        wqHand* up = Up(refusal.up);
        const int liveBefore = wqHand::LiveHands().Num();
        EXPECT_EQ(Add(refusal.requested), nullptr);
        // A refused hand has been spawned and must be taken off the live list inside the call; its
        // entity goes with the next frame.
        EXPECT_EQ(wqHand::LiveHands().Num(), liveBefore) << "the refused hand left the live list";
        EXPECT_EQ(Top(), up);
        EXPECT_EQ(up->GetState(), wqHand::STATE_READY) << "the up hand stays up";
        EXPECT_EQ(player->nextHand, 0);
        const int spawned = gameLocal.spawnCounter;
        Frame();
        int handsAlive = 0;
        // The entity list is searched directly, since the live list has already dropped the
        // refused hand and could not show one left behind in the world.
        for (int i = 0; i < MAX_GENTITIES; i++) {
            handsAlive += gameLocal.entities[i] != nullptr && gameLocal.entities[i]->IsType(wqHand::Type) ? 1 : 0;
        }
        EXPECT_EQ(handsAlive, 1) << "the refused hand is gone after one frame";
        EXPECT_EQ(gameLocal.spawnCounter, spawned);
        // The up hand is cleared away before the next row, or the next Up() would be judged
        // against it.
        up->RemoveHand();
        RunFor(PUTAWAY_MS + 64);
        ASSERT_EQ(Top(), nullptr);
    }
}

TEST_F(HandChain, AHigherHandPutsTheUpHandAwayAndAttachesWhenItsPutAwayEnds) {
    wqHand* low = Up("hand_mid");
    const int start = gameLocal.time;
    wqHand* high = Add("hand_high");
    ASSERT_NE(high, nullptr);
    // Asking for the higher hand starts the put-away of the lower one at once. The new hand waits
    // in nextHand, with its attach time set to the end of that animation.
    EXPECT_EQ(low->GetState(), wqHand::STATE_PUTTING_AWAY);
    EXPECT_EQ(Next(), high);
    EXPECT_EQ(Top(), low);
    EXPECT_FALSE(high->IsAttached());
    EXPECT_EQ(high->GetAttachTimeField(), low->GetAnimDoneTime());
    EXPECT_GE(high->GetAttachTimeField(), start + PUTAWAY_MS - 1);

    // This stops 16 ms short of the attach time, and the 32 ms after it end 16 ms past it, so the
    // change is caught on both sides.
    RunFor(high->GetAttachTimeField() - gameLocal.time - 16);
    EXPECT_EQ(Top(), low) << "not before the put-away ends";
    RunFor(32);
    EXPECT_EQ(Top(), high);
    EXPECT_EQ(player->nextHand, 0);
    // The lower hand is kept, hidden, as the previous hand in the chain, from where it can come up
    // again once the higher one goes.
    EXPECT_EQ(high->PreviousHand(), low);
    EXPECT_EQ(low->GetState(), wqHand::STATE_LOWERED);
    EXPECT_TRUE(low->IsHidden());
    EXPECT_EQ(high->GetState(), wqHand::STATE_RAISING);
}

TEST_F(HandChain, AHandOfAnotherClassAndTheSamePriorityWaitsForTheUpHand) {
    wqHand* first = Up("hand_low");
    // Equal priority alone does not refuse a hand: the same class would be turned away here, while
    // another class queues up and ends on top.
    wqHand* second = Add("hand_low_other");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(Next(), second);
    RunFor(PUTAWAY_MS + 32);
    EXPECT_EQ(Top(), second);
    EXPECT_EQ(second->PreviousHand(), first);
}

TEST_F(HandChain, AWaitingHandGivesWayToANewerOneWhichTakesOverItsAttachTime) {
    Up("hand_low");
    wqHand* waiting = Add("hand_mid");
    ASSERT_NE(waiting, nullptr);
    // The handle and the attach time are taken now, because the next Add() removes the waiting
    // hand and its pointer is then dead.
    const int waitingHandle = Handle(waiting);
    const int due = waiting->GetAttachTimeField();
    wqHand* newer = Add("hand_high");
    ASSERT_NE(newer, nullptr);
    EXPECT_FALSE(Exists(waitingHandle)) << "the waiting hand is removed at once";
    EXPECT_EQ(Next(), newer);
    // The newer hand keeps the old due time, since the hand below is already going down and its
    // put-away is not started over.
    EXPECT_EQ(newer->GetAttachTimeField(), due);
    EXPECT_EQ(wqHand::LiveHands().FindIndex(waitingHandle), -1);
    RunFor(PUTAWAY_MS + 32);
    EXPECT_EQ(Top(), newer);
}

TEST_F(HandChain, AReplacingHandTakesTheTopPlaceAtOnceAndInheritsThePreviousHand) {
    wqHand* bottom = Up("hand_low");
    wqHand* middle = Add("hand_mid");
    // This covers the put-away of the first hand and the raise of the second, so the replacement
    // meets a hand that is fully up.
    RunFor(PUTAWAY_MS + RAISE_MS + 64);
    ASSERT_EQ(Top(), middle);
    const int middleHandle = Handle(middle);

    wqHand* replacing = Add("hand_replace");
    // No immediate attach was asked for, yet the hand is on top as soon as Add() returns, because
    // it takes the place of the top hand without waiting for a put-away.
    ASSERT_NE(replacing, nullptr);
    EXPECT_EQ(Top(), replacing);
    // The chain closes around the replaced hand: the new top points to the bottom hand, which
    // stays lowered and can still come back later.
    EXPECT_EQ(replacing->PreviousHand(), bottom);
    EXPECT_EQ(replacing->GetAttachTimeField(), -1) << "nothing is scheduled for it";
    EXPECT_EQ(player->nextHand, 0);
    EXPECT_TRUE(replacing->IsAttached());
    EXPECT_EQ(replacing->GetState(), wqHand::STATE_RAISING);
    EXPECT_EQ(wqHand::LiveHands().FindIndex(middleHandle), -1);
    Frame();
    EXPECT_FALSE(Exists(middleHandle)) << "the replaced hand is gone";
}

TEST_F(HandChain, AHandLowersOrPutsAsideTheWeaponByItsFlagsAndTheSharedHandedness) {
    // The first hand's handedness is 1. Against a weapon with 2 they share no bit and the weapon
    // goes aside; against 1 or 3 they share bit 1 and it is lowered. The last row's hand lowers
    // the weapon even without a shared bit.
    const struct {
        const char* def;
        int weaponHandedness;
        bool lowered;
        bool aside;
    } cases[] = {
        {"hand_aside", 2, false, true},
        {"hand_aside", 1, true, false},
        {"hand_aside", 3, true, false},
        {"hand_mid", 2, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.def) + " over handedness " + std::to_string(c.weaponHandedness));
        HandsWeapon::SetHandedness(weapon, c.weaponHandedness);
        // The flags are cleared for each row because the row before leaves the raise flag set,
        // which would hide a missing raise at the end.
        for (const char* flag : {"WEAPON_LOWERWEAPON", "WEAPON_ASIDEWEAPON", "WEAPON_RAISEWEAPON"}) {
            ClearWeaponFlag(weapon, flag);
        }
        wqHand* hand = Add(c.def, true);
        ASSERT_NE(hand, nullptr);
        EXPECT_EQ(WeaponFlag(weapon, "WEAPON_LOWERWEAPON"), c.lowered);
        EXPECT_EQ(WeaponFlag(weapon, "WEAPON_ASIDEWEAPON"), c.aside);
        hand->RemoveHand();
        RunFor(PUTAWAY_MS + 64);
        ASSERT_EQ(Top(), nullptr);
        EXPECT_TRUE(WeaponFlag(weapon, "WEAPON_RAISEWEAPON")) << "the last hand gone, the weapon comes back";
    }
}

TEST_F(HandChain, AHandThatLowersTheWeaponWaitsForTheWeaponsAnimation) {
    // No other hand is up, so the weapon's animation is the only thing to wait for, and the attach
    // time is its done time.
    HandsWeapon::SetAnimDoneTime(weapon, gameLocal.time + 400);
    wqHand* hand = Add("hand_mid");
    ASSERT_NE(hand, nullptr);
    EXPECT_EQ(hand->GetAttachTimeField(), weapon->GetAnimDoneTime());
    EXPECT_EQ(Next(), hand);
    // The hand is checked 32 ms before the weapon has finished and again 32 ms after.
    RunFor(400 - 32);
    EXPECT_FALSE(hand->IsAttached());
    RunFor(64);
    EXPECT_EQ(Top(), hand);
}

TEST_F(HandChain, PuttingAsideTheWeaponIsWithdrawnWhenTheHandThatAskedGoes) {
    wqHand* hand = Add("hand_aside", true);
    ASSERT_TRUE(WeaponFlag(weapon, "WEAPON_ASIDEWEAPON"));
    // The weapon is put in the state it would have reached by following the request, so the
    // removal has to deal with a weapon already aside.
    HandsWeapon::SetStatus(weapon, wqWeapon::WP_ASIDE);
    hand->RemoveHand();
    // The flag is gone as soon as the removal is asked for, not when the hand's put-away ends.
    EXPECT_FALSE(WeaponFlag(weapon, "WEAPON_ASIDEWEAPON"));
}

TEST_F(HandChain, NoWeaponOrIdealWeaponZeroLeavesTheWeaponAlone) {
    // With no ideal weapon there is nothing to bring back and nothing to wait for, so the call
    // returns 0 and sets no flag.
    player->idealWeapon = 0;
    EXPECT_EQ(wqHand::HandleWeapon(player, nullptr, 0, false), 0);
    EXPECT_FALSE(WeaponFlag(weapon, "WEAPON_RAISEWEAPON"));
    player->idealWeapon = 2;
    // A different ideal weapon also leaves the current one down, but the call returns the present
    // time, meaning no delay.
    EXPECT_EQ(wqHand::HandleWeapon(player, nullptr, 0, false), gameLocal.time);
    EXPECT_FALSE(WeaponFlag(weapon, "WEAPON_RAISEWEAPON")) << "a weapon change is pending: not restored";
    player->idealWeapon = 1;
    // With the last argument true the weapon is in its Idle state when the call returns, besides
    // having its raise flag set.
    wqHand::HandleWeapon(player, nullptr, 0, true);
    EXPECT_TRUE(WeaponFlag(weapon, "WEAPON_RAISEWEAPON"));
    EXPECT_STREQ(weapon->GetState().c_str(), "Idle");
}

TEST_F(HandChain, ReadyWithIdealStatePutAwaySendsARaisedHandStraightBackDown) {
    wqHand* hand = Add("hand_low", true);
    // The ideal state does not cut the raise short. It is looked at when the hand becomes ready,
    // and from there the hand goes back down.
    hand->SetIdealState(wqHand::STATE_LOWERED);
    RunFor(RAISE_MS + 32);
    EXPECT_EQ(hand->GetState(), wqHand::STATE_PUTTING_AWAY);
    RunFor(PUTAWAY_MS + 32);
    // A hand lowered by its ideal state is hidden but not removed, unlike one taken down with
    // RemoveHand().
    EXPECT_EQ(hand->GetState(), wqHand::STATE_LOWERED);
    EXPECT_TRUE(hand->IsHidden());
}

// Keeps the crosshair number the player writes to its cursor.
class CrosshairCursor : public QuietGui {
public:
    void SetStateInt(const char* name, int value) override {
        if (std::string(name) == "crosshair") {
            crosshair = value;
        }
    }
    // The value -1 means nothing has been written yet, so a later 0 proves that the player itself
    // turned the crosshair off.
    int crosshair = -1;
};

TEST_F(HandChain, AHandHidesTheCrosshairUntilItIsLowered) {
    // The crosshair is switched on and a weapon unlocked, so that the hand is what makes the
    // number 0; the 1 at the end confirms it.
    ScopedCVarValue crosshairOn(g_crosshair, 1);
    player->unlockedWeapons = 1;
    CrosshairCursor cursor;
    player->cursor = &cursor;
    wqHand* hand = Add("hand_low", true);
    ASSERT_NE(hand, nullptr);
    // Asking for the lowered state early takes a single hand through raising, putting away and
    // lowered while it stays on top of the chain.
    hand->SetIdealState(wqHand::STATE_LOWERED);
    player->UpdateCrosshair();
    EXPECT_EQ(cursor.crosshair, 0) << "raising";
    RunFor(RAISE_MS + 32);
    player->UpdateCrosshair();
    EXPECT_EQ(cursor.crosshair, 0) << "putting away";
    RunFor(PUTAWAY_MS + 32);
    ASSERT_EQ(Top(), hand);
    ASSERT_EQ(hand->GetState(), wqHand::STATE_LOWERED);
    player->UpdateCrosshair();
    EXPECT_EQ(cursor.crosshair, 1) << "a lowered hand no longer hides it";
    // The cursor is a local of this test, so the player has to drop its pointer before the object
    // is destroyed.
    player->cursor = nullptr;
}

TEST_F(HandChain, RemovingTheTopHandReraisesTheOneBelowAndRemovingTheLastRaisesTheWeapon) {
    wqHand* below = Up("hand_low");
    wqHand* top = Add("hand_mid");
    RunFor(PUTAWAY_MS + RAISE_MS + 64);
    ASSERT_EQ(Top(), top);
    ASSERT_EQ(below->GetState(), wqHand::STATE_LOWERED);
    const int topHandle = Handle(top);

    ASSERT_TRUE(top->RemoveHand());
    EXPECT_EQ(top->GetState(), wqHand::STATE_PUTTING_AWAY);
    // A repeated request still returns true and does not start the put-away over: the hand is gone
    // within the time counted from the first one.
    EXPECT_TRUE(top->RemoveHand()) << "asking again while it goes down changes nothing";
    RunFor(PUTAWAY_MS - 32);
    EXPECT_EQ(below->GetState(), wqHand::STATE_LOWERED) << "not before the put-away ends";
    RunFor(64);
    EXPECT_FALSE(Exists(topHandle));
    EXPECT_EQ(Top(), below);
    // The hand below is raised when the top one has finished going down, and must be shown again
    // as well, since lowering had hidden it.
    EXPECT_EQ(below->GetState(), wqHand::STATE_RAISING);
    EXPECT_FALSE(below->IsHidden());

    // The flag is cleared first, so finding it set later can only come from the removal of the
    // last hand.
    ClearWeaponFlag(weapon, "WEAPON_RAISEWEAPON");
    ASSERT_TRUE(below->RemoveHand());
    RunFor(PUTAWAY_MS + 32);
    EXPECT_EQ(Top(), nullptr);
    EXPECT_TRUE(WeaponFlag(weapon, "WEAPON_RAISEWEAPON"));
    EXPECT_EQ(wqHand::LiveHands().Num(), 0);
}

TEST_F(HandChain, AHandWithoutAPutAwayAnimationGoesDownAtOnce) {
    wqHand* hand = Add("hand_bare", true);
    ASSERT_NE(hand, nullptr);
    // Without a raise animation the hand still passes through the raising state and is ready on
    // the next frame, so the sequence of states stays the same.
    EXPECT_EQ(hand->GetState(), wqHand::STATE_RAISING);
    Frame();
    EXPECT_EQ(hand->GetState(), wqHand::STATE_READY) << "no raise animation: ready at once";
    const int handle = Handle(hand);
    ASSERT_TRUE(hand->RemoveHand());
    // One frame replaces the put-away time, because with no animation there is nothing to wait for
    // before the hand is removed.
    Frame();
    EXPECT_FALSE(Exists(handle));
    EXPECT_EQ(player->hand, 0);
}

TEST_F(HandChain, MisusedRemovalsWarnAndChangeNothing) {
    wqHand* top = Up("hand_low");
    zkDict args;
    args.Set("classname", "hand_mid");
    zkEntity* spawned = nullptr;
    // The hand is spawned directly instead of through Add(), so it has no owner and is in no
    // chain, which is what the first two misuses need.
    ASSERT_TRUE(gameLocal.SpawnEntityDef(args, &spawned));
    auto* orphan = static_cast<wqHand*>(spawned);
    EXPECT_FALSE(orphan->RemoveHand());
    EXPECT_TRUE(WarnedWith("ERROR: RemoveHand: Tried to remove with no owner!!"));
    // The hand is handed to itself as the owner: an entity that exists but is no player.
    EXPECT_FALSE(orphan->DoHandAttach(orphan));
    EXPECT_TRUE(WarnedWith("ERROR: Tried to attach to a non-player"));
    EXPECT_FALSE(top->DoHandAttach(player));
    EXPECT_TRUE(WarnedWith("Tried to attach an already attached hand."));
    EXPECT_EQ(Top(), top);
    orphan->ClearOwner();
    orphan->PostEventMS(&EV_ImmediateRemove, 0);
}

TEST_F(HandChain, PrintHandInfoListsTheWeaponTheChainAndOrphans) {
    Up("hand_low");
    Add("hand_mid");
    RunFor(PUTAWAY_MS + 64);
    zkDict args;
    args.Set("classname", "hand_high");
    zkEntity* orphan = nullptr;
    ASSERT_TRUE(gameLocal.SpawnEntityDef(args, &orphan));
    // The length of the output so far is noted, so that the searches below look at the listing
    // alone.
    const size_t before = Output().size();
    player->PrintHandInfo();
    const std::string out = Output().substr(before);
    EXPECT_NE(out.find("Weapon: "), std::string::npos);
    EXPECT_NE(out.find("Hand 1: "), std::string::npos);
    // The states are printed as plain numbers: 4 for the top hand, 3 for the lowered one and 0 for
    // the one that was never attached.
    EXPECT_NE(out.find("Class: hand_mid  State: 4\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Hand 2: "), std::string::npos);
    EXPECT_NE(out.find("Class: hand_low  State: 3\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Orphaned Hand 1: "), std::string::npos);
    EXPECT_NE(out.find("Class: hand_high  State: 0\n"), std::string::npos) << out;
    // The orphan has its own heading and count, so it must not turn up as a third link of the
    // chain.
    EXPECT_EQ(out.find("Hand 3: "), std::string::npos);
    static_cast<wqHand*>(orphan)->ClearOwner();
    orphan->PostEventMS(&EV_ImmediateRemove, 0);
}

// ---------------------------------------------------------------------------
// Snapshots and saves

class HandSnapshots : public HandChain {
protected:
    // Writes the hand and reads it into the receiver; false when the read ran past the written bits.
    static bool Transfer(const wqHand* sent, wqHand* received) {
        zkBitMsg delta;
        delta.Init(buffer, sizeof(buffer));
        zkBitMsgDelta writer;
        writer.InitWriting(nullptr, nullptr, &delta);
        sent->WriteToSnapshot(writer);
        // The 12-bit marker follows the hand's fields. It comes back whole only if the read used
        // exactly as many bits as the write, so stopping short is caught as well as running over.
        writer.WriteBits(0x5A5, 12);
        delta.RestartReading();
        zkBitMsgDelta reader;
        reader.InitReading(nullptr, nullptr, &delta);
        received->ReadFromSnapshot(reader);
        return reader.ReadBits(12) == 0x5A5;
    }
    // A loose hand is on the live list but has no owner and no place in the chain until a snapshot
    // gives it both.
    wqHand* Loose(const char* def) {
        zkDict args;
        args.Set("classname", def);
        zkEntity* ent = nullptr;
        EXPECT_TRUE(gameLocal.SpawnEntityDef(args, &ent));
        return static_cast<wqHand*>(ent);
    }
    static inline uint8_t buffer[4096];
};

TEST_F(HandSnapshots, ASnapshotCarriesOwnerChainStatesAndViewAndAttachesTheReceiver) {
    wqHand* below = Up("hand_low");
    wqHand* top = Add("hand_mid");
    RunFor(PUTAWAY_MS + RAISE_MS + 64);
    ASSERT_EQ(Top(), top);
    wqHand* received = Loose("hand_high");
    // The player is put in the state before the attach: the lower hand on top and the receiver
    // waiting as the next one. Reading the snapshot then has to complete the step.
    player->hand = Handle(below);
    player->nextHand = Handle(received);
    ASSERT_TRUE(Transfer(top, received));
    EXPECT_EQ(received->GetOwner(), player);
    // The link to the lower hand matches the one the sender had, although the receiver is another
    // entity of another class.
    EXPECT_EQ(received->PreviousHand(), below);
    EXPECT_TRUE(received->IsAttached());
    EXPECT_EQ(received->GetState(), top->GetState());
    EXPECT_EQ(received->GetIdealState(), wqHand::STATE_READY);
    EXPECT_FALSE(received->IsHidden());
    EXPECT_EQ(received->GetRenderEntity()->surfaceOnlyInViewID, player->entityNumber + 1);
    EXPECT_EQ(Top(), received) << "the receiver attached to its new owner";
}

TEST_F(HandSnapshots, ASnapshotThatEndsBeforeTheListCarriesNoLiveHands) {
    wqHand* sent = Up("hand_low");
    Loose("hand_mid");
    wqHand* received = Loose("hand_high");
    // The count includes the loose hands, so the list has something to lose when the empty message
    // is read.
    ASSERT_EQ(wqHand::LiveHands().Num(), 3);
    zkBitMsg empty;
    empty.Init(buffer, sizeof(buffer));
    zkBitMsgDelta reader;
    reader.InitReading(nullptr, nullptr, &empty);
    // Nothing was written, so no list entries are found. The list read replaces the present one
    // instead of adding to it, which leaves it empty.
    received->ReadFromSnapshot(reader);
    EXPECT_EQ(wqHand::LiveHands().Num(), 0);
    ASSERT_TRUE(Transfer(sent, received)) << "a whole snapshot reads after the short one";
}

TEST_F(HandSnapshots, ASixteenthLiveHandCannotShiftTheFieldsAfterTheList) {
    wqHand* sent = Up("hand_low");
    while (wqHand::LiveHands().Num() < 16) {
        Loose("hand_mid");
    }
    wqHand* received = Loose("hand_high");
    // The receiver makes it 17 hands, more than a snapshot carries, so the writer has to cut the
    // list and send a count that matches what it wrote.
    ASSERT_EQ(wqHand::LiveHands().Num(), 17);
    ASSERT_TRUE(Transfer(sent, received)) << "every written field read back in place";
    // The receiver takes over the cut list, so the count falls from 17 to the limit.
    EXPECT_EQ(wqHand::LiveHands().Num(), wqHand::MAX_SNAPSHOT_HANDS);
    EXPECT_EQ(received->GetRenderEntity()->surfaceOnlyInViewID, player->entityNumber + 1);
    for (int i = 0; i < MAX_GENTITIES; i++) {
        zkEntity* ent = gameLocal.entities[i];
        // Having no owner picks out the loose hands; the sender has one from its attach and the
        // receiver got one from the snapshot.
        if (ent != nullptr && ent->IsType(wqHand::Type) && static_cast<wqHand*>(ent)->GetOwner() == nullptr) {
            static_cast<wqHand*>(ent)->ClearOwner();
        }
    }
}

TEST_F(HandSnapshots, ASavedChainComesBackWithItsStatesAndPhysics) {
    wqHand* below = Up("hand_low");
    wqHand* top = Add("hand_aside");
    // The wait ends soon after the upper hand has attached, so the save holds a chain of two with
    // one hand lowered.
    RunFor(PUTAWAY_MS + 64);
    ASSERT_EQ(Top(), top);
    const int topNumber = top->entityNumber;
    const int belowNumber = below->entityNumber;
    // The state and the done time are copied before the save, since the old hands must not be read
    // after the load.
    const int state = top->GetState();
    const int doneTime = top->GetAnimDoneTime();
    ASSERT_EQ(LoadError(Save()), "");
    player = static_cast<wqPlayer*>(gameLocal.entities[0]);
    auto* loadedTop = static_cast<wqHand*>(gameLocal.entities[topNumber]);
    auto* loadedBelow = static_cast<wqHand*>(gameLocal.entities[belowNumber]);
    ASSERT_NE(loadedTop, nullptr);
    ASSERT_TRUE(loadedTop->IsType(wqHand::Type));
    EXPECT_EQ(loadedTop->PreviousHand(), loadedBelow);
    EXPECT_EQ(loadedTop->GetOwner(), player);
    EXPECT_EQ(loadedTop->GetState(), state);
    EXPECT_EQ(loadedTop->GetAnimDoneTime(), doneTime);
    EXPECT_FALSE(loadedTop->LowersWeapon());
    EXPECT_TRUE(loadedTop->PutsWeaponAside());
    EXPECT_EQ(loadedTop->GetHandedness(), 1);
    // Comparing with a std::string compares the text of the class name and not two pointers.
    EXPECT_EQ(loadedTop->GetPhysics()->GetClassname(), std::string("wqPhysics_StaticWeapon"));
    // The player's own save does not carry its hand handles yet; they are put back by hand.
    player->hand = Handle(loadedTop);
    // The loaded chain keeps working: the top goes and the one below comes back up.
    wqHand::HandleWeapon(player, nullptr, 0, false);
    ASSERT_TRUE(loadedTop->RemoveHand());
    RunFor(PUTAWAY_MS + 64);
    EXPECT_EQ(HandAt(player->hand), loadedBelow);
    // Bringing the lower hand up needs the restored link, owner and animation times together,
    // which comparing single fields would not show.
    EXPECT_EQ(loadedBelow->GetState(), wqHand::STATE_RAISING);
}

}  // namespace
