// The spirit bow: the vision flag and the overlay's fade, a restart that
// cancels a pending stop, which entities the scan marks and how far it
// reaches, the scan's walk over the entity table, and firing with the
// arrows that are left.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "baselib/file/File_Memory.h"

#include "baselib/extras/BitPacking.h"
#include "game/GameLocal.h"
#include "game/physics/Physics.h"
#include "game/specific/player/GameInventory.h"
#include "game/specific/world/ModelProxy.h"
#include "game/specific/player/Player.h"
#include "game/specific/weapons/WeaponSpiritBow.h"
#include "tests/game/specific/weapons/GunsFixture.h"
#include "tests/game/support/CarrySnapshot.h"
#include "tests/game/support/DataSetText.h"
#include "tests/game/support/MaterialStorage.h"
#include "tests/game/support/SaveBytes.h"

namespace gameweapontest {
namespace {

// Drives the spirit bow through script events and direct calls, then reads back what changed: the
// vision flag, the view's overlay, the scan index, the target proxies and the ammunition. The
// first fixture's tests send the bow its events by hand, while the second fixture loads the data
// set's definitions and script and lets the weapon's states do the work. Both share the player,
// the entity table and the declarations in gunDecls. A test that expects an overlay registers its
// material before the vision starts, moves the clock, and then looks.
class GameSpiritBow : public GunsWorld {
protected:
    wqWeaponSpiritBow* Bow(const char* defName = "weaponobj_bow") { return Owned<wqWeaponSpiritBow>(defName, "bow"); }
    // The event answers through the script's return value, which ReturnedFloat picks up, so the
    // read has to follow the event directly, before another event can leave its own answer there.
    int VisionEnabled(wqWeapon* bow) {
        bow->ProcessEvent(Event("visionIsEnabled"));
        return static_cast<int>(ReturnedFloat());
    }
    // Target proxies that mark the entity for the player.
    int Marks(const zkEntity* target) const {
        // Counts the proxies instead of stopping at the first one, so that a target marked twice
        // shows up as 2 and the refresh check in the scan test can tell a renewed mark from an
        // added one.
        int count = 0;
        for (zkEntity* ent : gameLocal.entities) {
            // Free slots in the entity table are null, and GetSource belongs to the proxy class,
            // so both checks must come before the cast.
            if (ent != nullptr && ent->IsType(wqTargetProxy::Type) &&
                static_cast<wqTargetProxy*>(ent)->GetSource() == target) {
                count++;
            }
        }
        return count;
    }
    // Runs the scan over the whole entity table.
    static void ScanAll(wqWeapon* bow) {
        // Each event looks at 25 slots, and 4096 / 25 is 163.84, so 164 calls are the fewest that
        // cover the table. They make 4100 visits, four slots being seen twice, and so cover it
        // from whatever index the scan starts at.
        for (int i = 0; i < 164; i++) {
            bow->ProcessEvent(Event("updateBowVision"));
        }
    }
};

TEST_F(GameSpiritBow, TheVisionFlagFlipsAtOnceWhileTheOverlayFades) {
    MaterialStorage overlay;
    // The table holds a pointer to a material kept by the storage object, so that object must live
    // until the test has finished looking at the overlay.
    gunDecls.materials["textures/bowvision"] = overlay.WithFlags(0);
    wqWeaponSpiritBow* bow = Bow();
    bow->ProcessEvent(Event("startBowVision"));
    EXPECT_EQ(VisionEnabled(bow), 1);
    EXPECT_NE(player->playerView.OverlayMaterial(), nullptr) << "the vision's overlay is up";
    EXPECT_EQ(player->playerView.OverlayColor().w, 0.0f);
    // A level of 0.5 within 0.02 after 752 ms fits a linear fade of roughly 1450 to 1565 ms. The
    // 800 ms run further down brings the total to 1552 ms, so the fade-out below starts from a
    // full overlay.
    RunFor(752);
    // The Ticker brings the overlay's level up to the present time, so it has to run after the
    // clock has moved and before the colour is read.
    bow->Ticker();
    EXPECT_NEAR(player->playerView.OverlayColor().w, 0.5f, 0.02f) << "half faded in";
    RunFor(800);
    bow->ProcessEvent(Event("fadeOutBowVision"));
    EXPECT_EQ(VisionEnabled(bow), 0);
    RunFor(752);
    bow->Ticker();
    EXPECT_NEAR(player->playerView.OverlayColor().w, 0.5f, 0.02f) << "still fading out";
    RunFor(800);
    // No Ticker is needed before this look: the overlay goes with the stop event the fade-out
    // posted, which has come due within the 1552 ms run since then.
    EXPECT_EQ(player->playerView.OverlayMaterial(), nullptr) << "the stop took the overlay away";
}

// A bow that goes while its vision is still fading out takes the overlay with it: the stop it had posted goes
// with the bow, and the owner's screen would keep the overlay for good.
TEST_F(GameSpiritBow, ABowRemovedWhileItsVisionFadesOutTakesTheOverlayAlong) {
    MaterialStorage overlay;
    gunDecls.materials["textures/bowvision"] = overlay.WithFlags(0);
    wqWeaponSpiritBow* bow = Bow();
    bow->ProcessEvent(Event("startBowVision"));
    RunFor(1600);
    bow->ProcessEvent(Event("fadeOutBowVision"));
    // Without this check the last expectation would also pass if the overlay had never come up or
    // had gone as soon as the fade-out began.
    ASSERT_NE(player->playerView.OverlayMaterial(), nullptr);
    // 400 ms is well inside the fade, so the posted stop is still waiting when the bow is removed.
    RunFor(400);
    bow->PostEventMS(&EV_Remove, 0);
    RunFor(16);
    // The removal runs during the 16 ms above and frees the bow, so its pointer must not be used
    // from here on. The lookup by name proves that it is gone.
    ASSERT_EQ(gameLocal.FindEntity("bow"), nullptr);
    EXPECT_EQ(player->playerView.OverlayMaterial(), nullptr);
}

// The vision costs a unit of spirit power each drain beat, and ending the spirit walk ends it.
TEST_F(GameSpiritBow, TheVisionDrainsSpiritPowerAndEndsWithTheSpiritWalk) {
    gunDecls.AddDefinitions("entityDef bow_spirit_proxy { \"spawnclass\" \"wqSpiritProxy\" "
                            "\"scriptobject\" \"creature\" }\n");
    // The walk takes its proxy's definition from this key, so the key has to be set before the
    // walk starts.
    player->spawnArgs.Set("def_spiritProxy", "bow_spirit_proxy");
    player->StartSpiritWalk(false, false);
    ASSERT_TRUE(player->IsSpiritWalking());
    wqWeaponSpiritBow* bow = Bow();
    Hold(bow);
    // Ending the walk may affect the weapon in hand, so the bow is found again through its handle
    // afterwards instead of trusting the pointer.
    const int handle = gameLocal.HandleOf(bow);
    const int power = zkInventory::AmmoIndexForName(wqInventory::SPIRIT_POWER_AMMO);
    ASSERT_GT(power, 0);
    player->inventory.ammo[power] = 40;
    bow->StartBowVision();
    // The beats are run by hand without moving the clock, so the cost is exact: 40 units less one
    // for each of four beats leaves 36.
    for (int beat = 0; beat < 4; beat++) {
        player->ProcessEvent(&EV_Player_DrainSpiritPower);
    }
    EXPECT_EQ(player->inventory.ammo[power], 36);
    // The beats above leave a further one in the queue. It is cancelled first, so that the count
    // of zero below speaks only of what the dry beat itself posts.
    player->CancelEvents(&EV_Player_DrainSpiritPower);
    player->inventory.ammo[power] = 0;
    player->ProcessEvent(&EV_Player_DrainSpiritPower);
    EXPECT_EQ(zkEvent::NumQueuedEvents(player, &EV_Player_DrainSpiritPower), 0) << "dry: the drain stops for this walk";
    EXPECT_TRUE(player->IsSpiritWalking()) << "but a single-player walk goes on";
    EXPECT_TRUE(bow->VisionEnabled());
    player->StopSpiritWalk();
    zkEntity* still = gameLocal.EntityForHandle(handle);
    ASSERT_NE(still, nullptr);
    EXPECT_FALSE(static_cast<wqWeaponSpiritBow*>(still)->VisionEnabled());
}

TEST_F(GameSpiritBow, ARestartWithinTheFadeCancelsThePendingStop) {
    wqWeaponSpiritBow* bow = Bow();
    bow->ProcessEvent(Event("startBowVision"));
    // Counted from this fade-out, the restart comes at 1000 ms and the check at 2000 ms. The stop
    // would be due at about 1500 ms, between the two, so a flag still up at the end means that the
    // restart cancelled it.
    bow->ProcessEvent(Event("fadeOutBowVision"));
    RunFor(1000);
    bow->ProcessEvent(Event("startBowVision"));
    RunFor(1000);
    EXPECT_EQ(VisionEnabled(bow), 1) << "the stop posted by the fade-out never ran";
}

TEST_F(GameSpiritBow, TheScanMarksByVisibilityTypeAndWithinTheArrowsReach) {
    wqWeaponSpiritBow* bow = Bow();
    bow->SetOrigin(zkVec3(0, 0, 0));
    // Type 0 is not marked even when it can be hurt, type 1 is marked only when it takes damage,
    // and type 2 is marked either way. The last row repeats a type that is marked and changes only
    // the distance, so its zero comes from the reach of 500 units.
    const struct {
        const char* visibility;
        bool takesDamage;
        zkVec3 at;
        int marks;
    } cases[] = {{"0", true, zkVec3(0, 20, 0), 0},   {"1", false, zkVec3(0, 30, 0), 0},
                 {"1", true, zkVec3(0, 40, 0), 1},   {"2", false, zkVec3(0, 50, 0), 1},
                 {"2", false, zkVec3(0, 0, 600), 0}};  // 600 is beyond 100 x 5
    std::vector<zkEntity*> targets;
    int n = 0;
    for (const auto& c : cases) {
        zkEntity* ent = SpawnAt("mark_plain", c.at, ("mark" + std::to_string(n++)).c_str());
        // The type and the damage flag are set after spawning, which works because the scan reads
        // them when it reaches the entity.
        ent->spawnArgs.Set("bowVisibilityType", c.visibility);
        ent->entityFlags.takedamage = c.takesDamage;
        targets.push_back(ent);
    }
    ScanAll(bow);
    for (size_t i = 0; i < targets.size(); i++) {
        EXPECT_EQ(Marks(targets[i]), cases[i].marks) << i;
    }
    ScanAll(bow);
    EXPECT_EQ(Marks(targets[2]), 1) << "a second pass refreshes the mark instead of adding one";
}

TEST_F(GameSpiritBow, AnArrowWithoutFuseMarksNothing) {
    wqWeaponSpiritBow* bow = Bow("weaponobj_fuselessbow");
    bow->SetOrigin(zkVec3(0, 0, 0));
    zkEntity* ent = SpawnAt("mark_plain", zkVec3(0, 10, 0), "close");
    // Type 2 at 10 units would be marked by the ordinary bow, so the missing fuse is the one thing
    // that can keep the mark away: the reach is speed times fuse time.
    ent->spawnArgs.Set("bowVisibilityType", "2");
    ScanAll(bow);
    EXPECT_EQ(Marks(ent), 0);
}

TEST_F(GameSpiritBow, TheScanWalksTheWholeTableIn164Calls) {
    wqWeaponSpiritBow* bow = Bow();
    bow->ProcessEvent(Event("startBowVision"));
    int calls = 0;
    int visited = 0;
    do {
        bow->ProcessEvent(Event("updateBowVision"));
        calls++;
        visited += 25;
    } while (visited < 4096);
    EXPECT_EQ(calls, 164);
    // After 163 calls the count stands at 4075, one call short of the table's end. The next makes
    // 4100, which wraps to index 4, provided that the scan began at slot 0.
    EXPECT_EQ(bow->GetScanIndex(), (164 * 25) % 4096) << "the index wraps from 4095 to 0";
}

TEST_F(GameSpiritBow, TheBowFiresWithWhatIsLeft) {
    wqWeaponSpiritBow* bow = Bow();
    wqWeaponFireController* controller = bow->GetFireController();
    ASSERT_TRUE(controller->IsType(wqSpiritBowFireController::Type));
    // The bow asks for what is left up to five arrows: 3 ask for 3, and 12 ask for 5. With none
    // left it asks for 5 and not 0, since a shot that needs nothing could be paid for by an empty
    // quiver.
    const struct {
        int arrows;
        int required;
    } cases[] = {{3, 3}, {0, 5}, {5, 5}, {12, 5}, {1, 1}};
    for (const auto& c : cases) {
        player->inventory.ammo[SHELLS] = c.arrows;
        EXPECT_EQ(controller->GetAmmoRequired(), c.required) << c.arrows;
    }
}

TEST_F(GameSpiritBow, ASaveMidFadeKeepsTheVisionTheScanAndTheFade) {
    wqWeaponSpiritBow* bow = Bow();
    bow->ProcessEvent(Event("startBowVision"));
    RunFor(400);
    // One scan step moves the index off its starting value, so an index dropped from the save
    // would show as a difference.
    bow->ProcessEvent(Event("updateBowVision"));
    const int scan = bow->GetScanIndex();
    // The fade is copied by value and the index kept in a local, because loading replaces the
    // entities and the old bow can't be asked afterwards.
    const zkInterpolate<float> fade = bow->GetVisionFade();
    ASSERT_EQ(LoadGameBytes("maps/gunroom", &renderWorld, &soundWorld, SaveGameBytes()), "");
    auto* loaded = static_cast<wqWeaponSpiritBow*>(gameLocal.FindEntity("bow"));
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(loaded->VisionEnabled());
    EXPECT_EQ(loaded->GetScanIndex(), scan);
    EXPECT_EQ(loaded->GetVisionFade().startTime, fade.startTime);
    EXPECT_EQ(loaded->GetVisionFade().duration, fade.duration);
    EXPECT_EQ(loaded->GetVisionFade().startValue, 0.0f);
    EXPECT_EQ(loaded->GetVisionFade().endValue, 1.0f);
}

// The vision fade's times and levels are checked as every snapshot float is: one that is no number, infinite or
// absurd fails the read with the game error of a bad snapshot; sound ones, a fade started late in a long map among
// them, are taken.
TEST_F(GameSpiritBow, AVisionFadeValueThatIsNoUsableNumberFailsTheSnapshot) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The two large start times lie on either side of the int limit of 2147483647: 2.0e9 still
    // fits and is taken, 1e30 does not and is refused.
    const struct {
        const char* name;
        float duration, endValue, startTime, startValue;
        bool refused;
    } cases[] = {
        {"a sound fade", 500.0f, 1.0f, 100.0f, 0.0f, false},
        {"a fade started late in a long map", 500.0f, 1.0f, 2.0e9f, 0.0f, false},
        {"a duration that is no number", nan, 1.0f, 100.0f, 0.0f, true},
        {"an infinite end level", 500.0f, INFINITY, 100.0f, 0.0f, true},
        {"a start time past any an int holds", 500.0f, 1.0f, 1e30f, 0.0f, true},
        {"a start level that is no number", 500.0f, 1.0f, 100.0f, nan, true},
    };
    wqWeaponSpiritBow* server = Bow();
    wqWeaponSpiritBow* client = Owned<wqWeaponSpiritBow>("weaponobj_bow", "client");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string error = SnapshotReadError([&] {
            ReadRawSnapshot(*client, [&](zkBitMsgDelta& msg) {
                // The hand-written fields must keep the order and widths the bow reads: the vision
                // bit, the scan index, then duration, end level, start time and start level.
                msg.WriteBits(1, 1);
                msg.WriteBits(0, wqWeaponSpiritBow::SCAN_INDEX_BITS);
                for (float value : {c.duration, c.endValue, c.startTime, c.startValue}) {
                    msg.WriteBits(FloatBits(value), 32);
                }
                // The parent class's part comes from a real bow, so the rest of the message is
                // well formed and a refusal can only come from the four floats.
                server->wqWeaponZoomable::WriteToSnapshot(msg);
            });
        });
        if (c.refused) {
            EXPECT_NE(error.find("is not a number within"), std::string::npos) << error;
            continue;
        }
        EXPECT_EQ(error, "");
        EXPECT_TRUE(client->VisionEnabled());
        EXPECT_EQ(client->GetVisionFade().startTime, c.startTime);
        EXPECT_EQ(client->GetVisionFade().duration, c.duration);
        EXPECT_EQ(client->GetVisionFade().endValue, c.endValue);
    }
}

TEST_F(GameSpiritBow, VisionStateTravelsInSnapshots) {
    wqWeaponSpiritBow* server = Bow();
    wqWeaponSpiritBow* client = Owned<wqWeaponSpiritBow>("weaponobj_bow", "client");
    server->ProcessEvent(Event("startBowVision"));
    // A step on the server moves its scan index, so the comparison below does not merely match two
    // untouched bows.
    server->ProcessEvent(Event("updateBowVision"));
    CopySnapshot(server, client);
    EXPECT_TRUE(client->VisionEnabled());
    EXPECT_EQ(client->GetScanIndex(), server->GetScanIndex());
    EXPECT_EQ(client->GetVisionFade().startTime, server->GetVisionFade().startTime);
    EXPECT_EQ(client->GetVisionFade().endValue, 1.0f);
}


// The data set's bow with its own script: holding the alternate attack puts the vision up and marks what its
// arrow reaches, letting go fades it out. Only the view model is the test gun's.
class DataSetSpiritBow : public GunsWorld {
protected:
    void SetUp() override {
        GunsWorld::SetUp();
        const std::string weapons = WithoutEscapedQuotes(DataSetFile("def/weapons_game.def"));
        for (const char* def : {"fireinfo_spiritbow", "spiritbow_target_proxy"}) {
            gunDecls.AddDefinitions(std::string("entityDef ") + def + " " + DeclBlock(weapons, "entityDef", def));
        }
        // Under a name of its own: the test guns have a bow of the data set's name.
        gunDecls.AddDefinitions("entityDef data_set_bow " + DeclBlock(weapons, "entityDef", "weaponobj_bow"));
        const std::string projectiles = WithoutEscapedQuotes(DataSetFile("def/projectiles_game.def"));
        gunDecls.AddDefinitions("entityDef projectile_spirit_arrow " +
                                DeclBlock(projectiles, "entityDef", "projectile_spirit_arrow"));
        // The child definition inherits everything from the data set's bow and replaces the model
        // with one the test world can load.
        gunDecls.AddDefinitions("entityDef bow_of_the_data_set { \"inherit\" \"data_set_bow\" "
                                "\"model\" \"gun\" }\n");
    }
    // The data set's bolt gun states and the bow's own, after the script events they call.
    std::string MapScript() const override {
        const std::string main = DataSetFile(zkGameLocal::MAIN_SCRIPT);
        return DataSetFile("script/tolm_defs.script") + Slice(main, "object weapon_boltgun", "void weapon_boltgun::Up()") +
               Slice(main, "object weapon_spiritbow", "void weapon_spiritbow::AltAttack()");
    }
    // From the first marker to the closing brace of the function the second one starts.
    static std::string Slice(const std::string& text, const char* from, const char* lastFunction) {
        const size_t start = text.find(from);
        const size_t last = text.find(lastFunction);
        EXPECT_NE(start, std::string::npos) << from;
        EXPECT_NE(last, std::string::npos) << lastFunction;
        // The expectations above report a lost marker but do not stop the function. Returning an
        // empty text keeps substr from being called with a position past the end, which would
        // throw.
        if (start == std::string::npos || last == std::string::npos) {
            return "";
        }
        // The three added characters are the newline, the brace and the newline after it. With the
        // start at 100 and the ending found at 250, the length is 153 and the slice ends just
        // behind the function.
        return text.substr(start, text.find("\n}\n", last) + 3 - start);
    }
    // Raised and ready in the player's hands.
    wqWeaponSpiritBow* RaisedBow() {
        wqWeaponSpiritBow* bow = Owned<wqWeaponSpiritBow>("bow_of_the_data_set", "bow");
        Hold(bow);
        bow->SetState("Raise", 0);
        // The raise plays out over several frames, so the loop stops as soon as the bow is up and
        // gives up after 120. The expectation then shows the status in which it was stuck.
        for (int i = 0; i < 120 && !Ready(bow); i++) {
            Frame(bow);
        }
        EXPECT_TRUE(Ready(bow)) << bow->GetStatus();
        return bow;
    }
    static bool Ready(const wqWeapon* bow) {
        // A bow without arrows is up and usable for the vision too, so being out of ammunition
        // counts as ready.
        return bow->GetStatus() == wqWeapon::WP_READY || bow->GetStatus() == wqWeapon::WP_OUTOFAMMO;
    }
    void AltAttack(wqWeapon* bow, bool held) {
        player->usercmd.buttons = held ? BUTTON_ATTACK_ALT : 0;
        if (held) {
            bow->BeginAltAttack();
        } else {
            bow->EndAltAttack();
        }
    }
    void Frames(wqWeapon* bow, int count) {
        for (int i = 0; i < count; i++) {
            Frame(bow);
        }
    }
    int Marks(const zkEntity* target) const {
        int count = 0;
        for (zkEntity* ent : gameLocal.entities) {
            count += ent != nullptr && ent->IsType(wqTargetProxy::Type) &&
                     static_cast<wqTargetProxy*>(ent)->GetSource() == target;
        }
        return count;
    }
    zkEntity* Target(const zkVec3& at, const char* name) {
        zkEntity* ent = SpawnAt("mark_plain", at, name);
        ent->entityFlags.takedamage = true;
        return ent;
    }
};

TEST_F(DataSetSpiritBow, HoldingTheAlternateAttackMarksWhatAnArrowReachesAndLettingGoFadesTheVisionOut) {
    wqWeaponSpiritBow* bow = RaisedBow();
    const std::string veilName = bow->spawnArgs.GetString("mtr_overlay");
    // The name is searched for as a whole line followed by an opening brace, so a longer name that
    // contains it, or a mere mention inside another material, does not count.
    EXPECT_NE(DataSetFile("materials/weapons.mtr").find("\n" + veilName + "\n{"), std::string::npos)
        << "the data set's materials define the veil " << veilName;
    MaterialStorage storage;
    const zkMaterial* veil = storage.WithFlags(0);
    gunDecls.materials[veilName] = veil;
    const zkVec3 at = bow->GetPhysics()->GetOrigin();
    // An arrow flies 600 units a second for its 3-second fuse.
    zkEntity* near = Target(at + zkVec3(1700, 0, 0), "near");
    // The reach is 600 x 3 = 1800 units, so the two targets stand 100 units to either side of its
    // limit.
    zkEntity* far = Target(at + zkVec3(1900, 0, 0), "far");
    AltAttack(bow, true);
    Frames(bow, 2);
    EXPECT_TRUE(bow->VisionEnabled());
    EXPECT_EQ(player->playerView.OverlayMaterial(), veil) << "the vision veils the screen";
    // More frames than the 164 steps a whole pass over the table takes, so the scan has time to
    // reach both targets wherever they sit in it.
    Frames(bow, 170);
    EXPECT_TRUE(bow->VisionEnabled()) << "held, the vision stays up";
    EXPECT_EQ(Marks(near), 1) << "within an arrow's reach";
    EXPECT_EQ(Marks(far), 0) << "beyond it";
    AltAttack(bow, false);
    Frames(bow, 2);
    EXPECT_FALSE(bow->VisionEnabled());
    EXPECT_EQ(player->playerView.OverlayMaterial(), veil) << "the veil fades out first";
    Frames(bow, 100);
    EXPECT_EQ(player->playerView.OverlayMaterial(), nullptr) << "faded out, the veil is gone";
    EXPECT_EQ(Marks(near), 0) << "the mark faded out with the vision";
    EXPECT_TRUE(Ready(bow)) << "back to idle: " << bow->GetStatus();
}

TEST_F(DataSetSpiritBow, LoweringTheBowWhileItsVisionIsUpFadesTheVisionOut) {
    wqWeaponSpiritBow* bow = RaisedBow();
    AltAttack(bow, true);
    Frames(bow, 10);
    ASSERT_TRUE(bow->VisionEnabled());
    // The alternate attack is still held here, so it is the lowering and not a released button
    // that has to end the vision.
    bow->LowerWeapon();
    Frames(bow, 100);
    EXPECT_FALSE(bow->VisionEnabled());
    EXPECT_EQ(player->playerView.OverlayMaterial(), nullptr);
}

}  // namespace
}  // namespace gameweapontest
