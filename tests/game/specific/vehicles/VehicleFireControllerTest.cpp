// The vehicle's gun: the fire rate, the muzzle order, power as ammunition
// (none taken when short, none from a god-mode pilot), recoil by mass and
// the AI's spread.

#include <gtest/gtest.h>

#include "tests/game/specific/vehicles/VehicleFixture.h"

namespace {

using vehicletest::VehicleWorld;

// Fires a craft's gun through the EV_WqFireCannon event and reads the outcome from the craft and
// its gun: ten power less, a later next fire time, a new muzzle index or a changed velocity.
// PlayerCraft seats a player and expects the hall to be running; the tests with an AI seat a
// monster themselves, because the kind of pilot selects between the two fire definitions. Game
// time has to pass between shots, since an event that comes before the next fire time spends
// nothing and fires nothing.
class VehicleGuns : public VehicleWorld {
protected:
    std::pair<TestCraft*, wqPlayer*> PlayerCraft(const VehicleWorld::Args& extra = {}) {
        TestCraft* craft = SpawnCraft("craft", zkVec3(0, 0, 100), extra);
        wqPlayer* player = SpawnPilotPlayer();
        player->EnterVehicle(craft);
        return {craft, player};
    }
};

TEST_F(VehicleGuns, FiringEveryFrameShootsAtMostEveryQuarterSecondFromMuzzlesTwoThreeOneTwo) {
    StartHall();
    auto [craft, player] = PlayerCraft({{"maxPower", "1000"}});
    wqVehicleFireController* gun = craft->GetFireController();
    ASSERT_NE(gun, nullptr);
    ASSERT_EQ(gun->GetNumMuzzles(), 3);
    std::vector<int> shotTimes;
    std::vector<int> muzzles;
    const int start = gameLocal.time;
    // Shots come no closer than 250 ms, so this window has room for one at the start and one soon
    // after 250, 500 and 750. A fifth could not come before 1000, where the loop has ended.
    while (gameLocal.time < start + 1000) {
        const int before = craft->GetPower();
        craft->ProcessEvent(&EV_WqFireCannon);
        // A refused event leaves the power alone, so a change in it marks a shot. The index is
        // read after the shot and starts from 0: it steps to 1, then 2, wraps to 0 at three
        // muzzles, then 1 again.
        if (craft->GetPower() != before) {
            shotTimes.push_back(gameLocal.time - start);
            muzzles.push_back(gun->GetMuzzleIndex());
        }
        Frame();
    }
    ASSERT_EQ(shotTimes.size(), 4u);
    for (size_t i = 1; i < shotTimes.size(); i++) {
        EXPECT_GE(shotTimes[i] - shotTimes[i - 1], 250);
    }
    EXPECT_EQ(muzzles, (std::vector<int>{1, 2, 0, 1})) << "points 2, 3, 1, 2 counting from 1";
    EXPECT_EQ(craft->SoundsNamed("snd_cannon@0"), 4);
}

TEST_F(VehicleGuns, AShortVehicleCannotFireAndAGodModePilotPaysNothing) {
    StartHall();
    auto [craft, player] = PlayerCraft({{"maxPower", "15"}});
    craft->ProcessEvent(&EV_WqFireCannon);
    EXPECT_EQ(craft->GetPower(), 5);
    // Longer than the 250 ms fire rate, so the next refusal can come from the lack of power alone.
    RunFor(300);
    craft->ProcessEvent(&EV_WqFireCannon);
    EXPECT_EQ(craft->GetPower(), 5) << "5 does not cover 10: refused before any cost";
    player->godmode = true;
    // Brings the power to the 10 that a shot asks for. God mode spends none of it, so the power
    // cannot show whether the gun fired; the next fire time has to.
    craft->GivePower(5);
    RunFor(300);
    const int before = craft->GetFireController()->GetNextFireTime();
    craft->ProcessEvent(&EV_WqFireCannon);
    EXPECT_EQ(craft->GetPower(), 10);
    EXPECT_GT(craft->GetFireController()->GetNextFireTime(), before) << "it fired";
}

TEST_F(VehicleGuns, RecoilGivesEqualSpeedChangesToLightAndHeavyVehicles) {
    StartHall();
    std::vector<float> speeds;
    for (const char* density : {"0.1", "2"}) {
        SCOPED_TRACE(density);
        TestCraft* craft = SpawnCraft(density, zkVec3(0, 0, 100), {{"density", density}, {"maxPower", "100"}});
        wqPlayer* player = SpawnPilotPlayer();
        player->EnterVehicle(craft);
        // With the axes reset, forward is +x, and with no velocity left over, the speed read after
        // the shot is the recoil alone.
        craft->SetAxis(mat3Identity);
        craft->GetPhysics()->SetLinearVelocity(vec3Zero, 0);
        craft->ProcessEvent(&EV_WqFireCannon);
        const zkVec3 velocity = craft->GetPhysics()->GetLinearVelocity(0);
        EXPECT_LT(velocity.x, 0.0f) << "pushed back against its forward axis";
        speeds.push_back(velocity.Length());
        player->ExitVehicle(craft);
        // The second density runs in a fresh world. SetUp must follow TearDown because the test
        // framework tears the fixture down once more at the end. The craft and player belong to
        // the old world; the speeds are plain values and survive.
        TearDown();
        SetUp();
        StartHall();
    }
    EXPECT_NEAR(speeds[0], speeds[1], 0.01f);
    // The definition's recoil of 3 comes out as a speed of 3 at density 0.1 and at density 2, so
    // the push has to grow with the mass.
    EXPECT_NEAR(speeds[0], 3.0f, 0.01f);
}

TEST_F(VehicleGuns, AnAIPilotTakesTheMonsterSpreadAsItIs) {
    StartHall();
    TestCraft* craft = SpawnCraft("craft", zkVec3(0, 0, 100));
    zkAI* monster = SpawnMonster("driver", zkVec3(-200, 0, 1));
    monster->EnterVehicle(craft);
    ASSERT_NE(craft->GetFireController(), nullptr);
    EXPECT_FLOAT_EQ(craft->GetFireController()->GetSpread(), 0.25f);
    EXPECT_EQ(craft->GetFireController()->GetOwner(), monster);
    // Recoil and fire rate do not stand in the AI's own definition; they reach it through its
    // "inherit" key.
    EXPECT_FLOAT_EQ(craft->GetFireRecoil(), 3.0f);
    EXPECT_FLOAT_EQ(craft->GetFireRate(), 0.25f);

    TestCraft* other = SpawnCraft("other", zkVec3(200, 0, 100));
    wqPlayer* player = SpawnPilotPlayer();
    player->EnterVehicle(other);
    // 2 degrees become about 0.0349 radians, while the monster's 0.25 was used unchanged.
    EXPECT_NEAR(other->GetFireController()->GetSpread(), 2.0f * 0.017453292f, 1e-6f) << "a player's is converted";
}

TEST_F(VehicleGuns, ADeadVehicleHandleGivesNoAmmunitionAndNoRecoil) {
    StartHall();
    wqVehicleFireController gun;
    // A gun made without a craft still takes its muzzles from the definition. The calls below have
    // no vehicle to draw power from or to push, and must return all the same.
    gun.Init(gameLocal.FindEntityDefDict("fire_craft", false), nullptr, nullptr);
    EXPECT_EQ(gun.AmmoAvailable(), 0);
    EXPECT_FALSE(gun.Fire(vec3Zero));
    gun.UseAmmo();
    gun.ApplyRecoil();
    EXPECT_EQ(gun.GetNumMuzzles(), 3);
    gun.Clear();
    EXPECT_EQ(gun.GetNumMuzzles(), 0);
    EXPECT_EQ(gun.GetMuzzleIndex(), 0);
}

// The shot aims at "offset_gunTarget" raised by the pilot's eye height, in the
// vehicle's fire frame, and keeps the roll it was given.
TEST_F(VehicleGuns, TheShotAimsAtTheGunTargetRaisedByThePilotsEyesAndKeepsItsRoll) {
    StartHall();
    auto [craft, player] = PlayerCraft();
    craft->SetAxis(zkAngles(0, 90, 0).ToMat3());
    wqVehicleFireController* gun = craft->GetFireController();
    ASSERT_NE(gun, nullptr);
    const float eye = player->GetEyeHeight();
    ASSERT_GT(eye, 0.0f);
    // (100, 0, eye) turned a quarter left lies along +y; the craft fires from its origin.
    const zkVec3 target = craft->GetPhysics()->GetOrigin() + zkVec3(0, 100, eye);
    // Ten units to the side of the craft's origin, so the direction wanted is (-10, 100, eye)
    // before normalizing and differs from the craft's own forward axis.
    const zkVec3 launch = craft->GetPhysics()->GetOrigin() + zkVec3(10, 0, 0);
    zkMat3 out;
    gun->AdjustLaunchAxis(out, launch, zkAngles(0, 0, 20).ToMat3());
    zkVec3 expected = target - launch;
    expected.Normalize();
    EXPECT_TRUE(out[0].Compare(expected, 1e-4f)) << out[0].ToString(4) << " toward " << expected.ToString(4);
    EXPECT_NEAR(out.ToAngles().roll, 20.0f, 1e-3f);
}

// The gun's wait, recoil, muzzles and owners come back; the muzzle count starts again.
TEST_F(VehicleGuns, ASavedGunKeepsItsWaitAndPointsAndStartsAgainAtTheFirstMuzzle) {
    StartHall();
    TestCraft* craft = SpawnCraft("craft", zkVec3(0, 0, 100), {{"maxPower", "1000"}});
    zkAI* monster = SpawnMonster("driver", zkVec3(-200, 0, 1));
    monster->EnterVehicle(craft);
    ASSERT_NE(craft->GetFireController(), nullptr);
    craft->ProcessEvent(&EV_WqFireCannon);
    const int nextFire = craft->GetFireController()->GetNextFireTime();
    ASSERT_GT(nextFire, gameLocal.time) << "it fired";
    ASSERT_EQ(craft->GetFireController()->GetMuzzleIndex(), 1);

    // The load rebuilds the entities, so craft and monster must not be used after it; the new ones
    // are looked up by name.
    ASSERT_EQ(LoadGame(SaveGame()), "") << Output();
    auto* back = static_cast<TestCraft*>(gameLocal.FindEntity("craft"));
    ASSERT_NE(back, nullptr);
    wqVehicleFireController* gun = back->GetFireController();
    ASSERT_NE(gun, nullptr);
    EXPECT_EQ(gun->GetNextFireTime(), nextFire);
    EXPECT_EQ(gun->GetVehicle(), back);
    EXPECT_EQ(gun->GetOwner(), gameLocal.FindEntity("driver"));
    EXPECT_FLOAT_EQ(gun->GetRecoil(), 3.0f);
    ASSERT_EQ(gun->GetNumMuzzles(), 3);
    EXPECT_EQ(gun->GetMuzzleIndex(), 0) << "the position is not saved";
    const int power = back->GetPower();
    back->ProcessEvent(&EV_WqFireCannon);
    EXPECT_EQ(back->GetPower(), power) << "still waiting for the saved fire time";
    // The wait survived the load while the muzzle index went back to 0. This shot therefore steps
    // to 1, where a restored index would have stepped to 2.
    RunUntil(nextFire);
    back->ProcessEvent(&EV_WqFireCannon);
    EXPECT_EQ(back->GetPower(), power - 10);
    EXPECT_EQ(gun->GetMuzzleIndex(), 1) << "the second point again";
}

}  // namespace

