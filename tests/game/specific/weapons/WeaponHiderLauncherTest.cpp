// The hider weapon's whole-clip alternate fire and its next-attack
// correction between server and clients, and the rocket launcher's casings
// from every eject joint and its even disc spread.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "game/props/Debris.h"
#include "game/GameCVars.h"
#include "game/physics/Physics.h"
#include "game/specific/weapons/WeaponHider.h"
#include "game/specific/weapons/WeaponRocketLauncher.h"
#include "tests/game/GameTestFixture.h"
#include "tests/game/specific/weapons/GunsFixture.h"
#include "tests/game/support/CarrySnapshot.h"

namespace gameweapontest {
namespace {

// Checks how the hider weapon settles its next attack time with the server and how its alternate
// fire uses up the clip, then how the rocket launcher throws casings and spreads its shots. In the
// hider tests one object plays both sides: Receive writes and reads a snapshot holding the
// server's time, and Predict then runs a client frame that compares it with the script's own
// "nextAttack". Both raise the client flag just for their own work. A difference above 0.16 starts
// a correction that ends after 300 ms with the server's value.
class GameHider : public GunsWorld {
protected:
    wqWeaponHider* Hider(const char* name = "hider") { return Owned<wqWeaponHider>("weaponobj_hider", name); }
    static void SetNextAttack(wqWeapon* gun, float value) {
        // The script variable is raw memory, so the float is copied in bytewise; the name and the
        // kind must match the script's declaration.
        std::memcpy(gun->scriptObject.GetVariable("nextAttack", KIND_FLOAT), &value, sizeof(value));
    }
    // The server's value arrives on the client: the hider's own snapshot
    // written with the server's value, read back as a client over the local one.
    void Receive(wqWeaponHider* gun, float serverValue) {
        // Kept so that it can be put back after writing; otherwise the weapon would already hold
        // the server's value and there would be no disagreement.
        const float local = ScriptFloat(gun, "nextAttack");
        std::vector<uint8_t> bytes(4096);
        zkBitMsg out;
        out.Init(bytes.data(), static_cast<int>(bytes.size()));
        zkBitMsgDelta writer;
        writer.InitWriting(nullptr, nullptr, &out);
        SetNextAttack(gun, serverValue);
        gun->WriteToSnapshot(writer);
        SetNextAttack(gun, local);
        zkBitMsg in;
        in.Init(bytes.data(), static_cast<int>(bytes.size()));
        // The reader's buffer is larger than the message, so it is told how much of it was
        // written.
        in.SetSize(out.GetSize());
        zkBitMsgDelta reader;
        reader.InitReading(nullptr, nullptr, &in);
        // Raised for the read alone, since the writing above is the server's part. A read that
        // ends in a game error leaves it raised.
        gameLocal.isClient = true;
        gun->ReadFromSnapshot(reader);
        gameLocal.isClient = false;
    }
    // A new predicted frame of the client's hider.
    void Predict(wqWeaponHider* gun) {
        // The time moves on before the think, so a deadline set within this frame counts from the
        // new time.
        gameLocal.time += 16;
        gameLocal.isClient = true;
        // Marks the frame as predicted for the first time. The flag stays set afterwards.
        gameLocal.isNewClientFrame = true;
        gun->ClientPredictionThink();
        gameLocal.isClient = false;
    }
};

TEST_F(GameHider, TheAlternateFireSpendsTheWholeClipAndPicksItsProjectileByIt) {
    player->inventory.ammo[SHELLS] = 50;
    wqWeaponHider* hider = Hider();
    // Clips of one to four have a projectile of their own; an empty clip and anything above four
    // fall back to the plain one.
    const struct {
        int clip;
        const char* projectile;
    } cases[] = {{0, "projectile_plain"}, {1, "projectile_one"}, {2, "projectile_two"},
                 {3, "projectile_three"}, {4, "projectile_four"}, {5, "projectile_plain"},
                 {8, "projectile_plain"}};
    wqWeaponFireController* alt = hider->GetAltFireController();
    ASSERT_NE(alt, nullptr);
    ASSERT_TRUE(alt->IsType(wqHiderWeaponAltFireController::Type));
    for (const auto& c : cases) {
        // Emptied first because AddToClip adds to what is loaded; the second call then makes the
        // clip exactly the case's count.
        hider->GetFireController()->AddToClip(-hider->AmmoInClip());
        hider->GetFireController()->AddToClip(c.clip);
        // The requirement is no fixed number: it follows the clip, so the alternate fire costs
        // whatever is loaded at that moment.
        EXPECT_EQ(alt->GetAmmoRequired(), c.clip) << c.clip;
        const zkDict* shot = alt->GetProjectileDict();
        ASSERT_NE(shot, nullptr) << c.clip;
        EXPECT_EQ(shot, gameLocal.FindEntityDefDict(c.projectile, false)) << c.clip;
    }
    hider->GetFireController()->AddToClip(-hider->AmmoInClip());
    hider->GetFireController()->AddToClip(3);
    // Loading the clip took nothing from the inventory, so the whole drop from 50 to 47 comes from
    // this one use.
    alt->UseAmmo();
    EXPECT_EQ(player->inventory.ammo[SHELLS], 47) << "three loaded shots cost three";
}

TEST_F(GameHider, ARemotePlayersWeaponIsForcedToFireThenSnappedToTheServer) {
    wqWeaponHider* client = Hider("client");
    gameLocal.localClientNum = 5;  // the owner is somebody else
    SetNextAttack(client, 1.0f);
    Receive(client, 1.16f);
    EXPECT_EQ(player->predictedButtons & 1, 0) << "exactly 0.16 apart is agreement";
    // The times are now 1.0 apart, so the lowest button bit is pressed for the remote player, and
    // the deadline is set at once, during the read.
    Receive(client, 2.0f);
    EXPECT_EQ(player->predictedButtons & 1, 1);
    EXPECT_EQ(client->GetCorrectionDeadline(), gameLocal.time + 300);
    Predict(client);
    EXPECT_FLOAT_EQ(ScriptFloat(client, "nextAttack"), 1.0f) << "the forced button drives it for now";
    // The waiting adds 320 ms to the 16 of each predicted frame, 352 in all, which is past the 300
    // of the deadline.
    RunFor(320);
    Predict(client);
    EXPECT_FLOAT_EQ(ScriptFloat(client, "nextAttack"), 2.0f) << "after 300 ms it snaps to the server";
}

TEST_F(GameHider, TheLocalPlayersPredictionHoldsForThreeHundredMilliseconds) {
    wqWeaponHider* client = Hider("client");
    SetNextAttack(client, 1.0f);
    Receive(client, 2.0f);
    EXPECT_EQ(player->predictedButtons & 1, 0) << "the local player's own buttons are never forced";
    Predict(client);
    // For the local player the deadline starts with the first predicted frame and not with the
    // read, so it is taken here.
    const int deadline = client->GetCorrectionDeadline();
    EXPECT_EQ(deadline, gameLocal.time + 300);
    // Frames of 16 ms do not land on the deadline: 18 of them reach 288 ms, and the loop stops
    // since the next would come at 304.
    while (gameLocal.time + 16 <= deadline) {
        Predict(client);
        EXPECT_FLOAT_EQ(ScriptFloat(client, "nextAttack"), 1.0f) << gameLocal.time;
    }
    // This frame, at 304 ms, is the first past the deadline. It takes the server's value and sets
    // the deadline back to 0, meaning no correction is pending.
    Predict(client);
    EXPECT_FLOAT_EQ(ScriptFloat(client, "nextAttack"), 2.0f);
    EXPECT_EQ(client->GetCorrectionDeadline(), 0);
}

TEST_F(GameHider, AgreementClearsAPendingLocalCorrection) {
    wqWeaponHider* client = Hider("client");
    SetNextAttack(client, 1.0f);
    Receive(client, 2.0f);
    Predict(client);
    ASSERT_NE(client->GetCorrectionDeadline(), 0);
    // The script's own time has come within 0.1 of the server's 2.0, inside the allowed 0.16, so
    // the correction is dropped and the local value stays.
    SetNextAttack(client, 1.9f);
    Predict(client);
    EXPECT_EQ(client->GetCorrectionDeadline(), 0);
}

// The server's next attack time is checked as every snapshot time is: one that is no number, infinite or beyond
// any time an int holds fails the read with the game error of a bad snapshot; a sound one, late in a long map
// among them, is taken and the weapon predicts a frame on it.
TEST_F(GameHider, ANextAttackTimeThatIsNoUsableNumberFailsTheSnapshot) {
    // The time late in a long map, 2.0e9, is still below the largest int of about 2.147e9, while
    // 1e30 is finite but far beyond it.
    const struct {
        const char* name;
        float sent;
        bool refused;
    } cases[] = {
        {"a sound time", 2.0f, false},
        {"a time late in a long map", 2.0e9f, false},
        {"a time that is no number", std::numeric_limits<float>::quiet_NaN(), true},
        {"an infinite time", std::numeric_limits<float>::infinity(), true},
        {"a time past any an int holds", 1e30f, true},
    };
    wqWeaponHider* client = Hider("client");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The local time is put back for each case, so that an accepted time always disagrees with
        // it.
        SetNextAttack(client, 1.0f);
        const std::string error = SnapshotReadError([&] { Receive(client, c.sent); });
        // A refused read leaves Receive before its last line, so the client flag has to be lowered
        // here for the next case.
        gameLocal.isClient = false;
        if (c.refused) {
            EXPECT_NE(error.find("is not a number within"), std::string::npos) << error;
            continue;
        }
        EXPECT_EQ(error, "");
        EXPECT_EQ(client->GetReceivedNextAttack(), c.sent);
        Predict(client);
        EXPECT_NE(client->GetCorrectionDeadline(), 0) << "the disagreement is corrected";
    }
}

// ---- the rocket launcher ----

class GameRocketLauncher : public GunsWorld {
protected:
    wqWeaponRocketLauncher* Launcher() { return Owned<wqWeaponRocketLauncher>("weaponobj_launcher", "launcher"); }
    // Counts the debris in the game, so the number is a running total: a second ejection of three
    // raises it from 3 to 6.
    static int Casings() {
        int count = 0;
        for (zkEntity* ent : gameLocal.entities) {
            count += ent != nullptr && ent->IsType(zkDebris::Type) ? 1 : 0;
        }
        return count;
    }
};

TEST_F(GameRocketLauncher, OneEjectionThrowsACasingFromEveryEjectJoint) {
    const ScopedCVarValue brassOn(g_showBrass, 1);
    wqWeaponRocketLauncher* launcher = Launcher();
    ASSERT_TRUE(launcher->GetFireController()->IsType(wqRocketLauncherFireController::Type));
    // A single call serves every eject joint; no turn is taken between them as with barrels.
    launcher->GetFireController()->EjectBrass();
    EXPECT_EQ(Casings(), 3);
    launcher->GetFireController()->EjectBrass();
    EXPECT_EQ(Casings(), 6);
}

TEST_F(GameRocketLauncher, ACasingKeepsItsJointsOwnOrientation) {
    wqWeaponRocketLauncher* launcher = Launcher();
    // The launcher is turned by 90 degrees, so a casing that took an unrotated axis would not
    // match the joint.
    launcher->SetAxis(zkAngles(0.0f, 90.0f, 0.0f).ToMat3());
    const weaponJointHandle_t& joint = launcher->GetFireController()->GetEjectJoints()[0];
    zkVec3 origin;
    zkMat3 axis;
    zkVec3 jointOrigin;
    zkMat3 jointAxis;
    EXPECT_TRUE(launcher->GetFireController()->GetEjectTransform(joint, origin, axis));
    launcher->GetJointTransform(joint, jointOrigin, jointAxis, false);
    // The three rows are the axis vectors, compared one by one so that a failure names the row.
    for (int row = 0; row < 3; row++) {
        EXPECT_TRUE(axis[row].Compare(jointAxis[row], 0.001f)) << row;
    }
    EXPECT_TRUE(origin.Compare(jointOrigin, 0.001f));
}

TEST_F(GameRocketLauncher, TheDiscSpreadDrawsTwiceAndStaysInsideItsBounds) {
    wqWeaponRocketLauncher* launcher = Launcher();
    auto* alt = static_cast<wqRocketLauncherAltFireController*>(launcher->GetAltFireController());
    ASSERT_TRUE(alt->IsType(wqRocketLauncherAltFireController::Type));
    // An aim turned off the world axes shows that the spread is applied about the aim and not
    // about the world.
    const zkMat3 aim = zkAngles(0.0f, 30.0f, 0.0f).ToMat3();
    const struct {
        float spreadDegrees;
        float yawSpread;
    } cases[] = {{0.0f, 0.0f}, {0.0f, 20.0f}, {10.0f, 0.0f}};
    for (const auto& c : cases) {
        // A copy is changed, so the definition itself keeps its own spread for other users.
        zkDict info = *gameLocal.FindEntityDefDict("fireinfo_launcher", false);
        info.Set("spread", FormatTemp("%g", c.spreadDegrees));
        info.Set("yawSpread", FormatTemp("%g", c.yawSpread));
        alt->Init(&info, launcher, player);
        for (int shot = 0; shot < 50; shot++) {
            // The seed is read before the shot, because the check below works out from it where
            // the generator must stand afterwards.
            const unsigned int seed = gameLocal.random;
            zkMat3 out;
            alt->ApplySpread(out, aim);
            // One draw takes the seed to seed * 69069 + 1, and the formula applies that twice. It
            // holds without any spread too, so the number of draws does not depend on the
            // settings.
            EXPECT_EQ(gameLocal.random, (seed * 69069u + 1u) * 69069u + 1u) << "exactly two draws";
            // Products of unit vectors are cosines, so these two are the parts of the shot's
            // direction along the aim's up and side axes.
            const float up = out[0] * aim[2];
            const float side = out[0] * aim[1];
            if (c.spreadDegrees == 0.0f && c.yawSpread == 0.0f) {
                ASSERT_TRUE(out[0].Compare(aim[0], 1e-5f)) << "no spread flies along the aim";
            } else if (c.spreadDegrees == 0.0f) {
                ASSERT_NEAR(up, 0.0f, 1e-5f) << "a yaw spread alone stays horizontal";
                // The side part is the sine of the yaw, so 20 degrees allow at most about 0.342;
                // the factor turns degrees into radians.
                ASSERT_LE(std::fabs(side), std::sin(c.yawSpread * 0.017453292f) + 1e-5f);
            } else {
                // The angle between shot and aim stays within 10 degrees, about 0.175 radians.
                // Rounding can lift the product slightly above 1, where the arc cosine is no
                // number, so it is capped.
                ASSERT_LE(std::acos(std::min(1.0f, out[0] * aim[0])), c.spreadDegrees * 0.017453292f + 1e-3f);
            }
        }
        // The dictionary filled above ends with this pass, so the controller is set up again from
        // the definition, which lives on.
        alt->Init(gameLocal.FindEntityDefDict("fireinfo_launcher", false), launcher, player);
    }
}

}  // namespace
}  // namespace gameweapontest
