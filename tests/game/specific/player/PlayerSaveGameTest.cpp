// The game player's own saved rows: a lit lighter comes back lit, the
// attackers, weapon locks and view values come back as they were and the
// game plays on, a fire table naming an ammunition type out of range fails
// the load itself, the rows go in their fixed order with the GUI overlay,
// the camera box and the prediction counter among them, a save of the
// build before that order still loads, and the death walk's way back is
// kept (refused when it is no number, absent from older builds).

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "game/gamesys/SaveGame.h"
#include "game/physics/clip/ClipModel.h"
#include "game/specific/player/Player.h"
#include "tests/game/GameWorldFixture.h"
#include "tests/game/player/PlayerWorldFixture.h"
#include "tests/game/specific/player/PlayerOldLayout.h"
#include "tests/game/support/QuietGui.h"

namespace {

// A GUI with a name, so that a save can find it again.
class NamedGui : public QuietGui {
public:
    // Holds its own copy of the name, so the pointer from Name() stays good as long as the GUI
    // lives.
    explicit NamedGui(std::string guiName) : name(std::move(guiName)) {}
    const char* Name() const override { return name.c_str(); }

private:
    std::string name;
};

// Puts itself in the global userInterfaceManager for its lifetime and restores the previous
// manager afterwards. A test declares it before saving and keeps it through the load, so that the
// overlay is looked up by name in the same set of GUIs both times.
class NamedGuiManager : public QuietGuiManager {
public:
    NamedGuiManager() : saved(userInterfaceManager) { userInterfaceManager = this; }
    ~NamedGuiManager() override { userInterfaceManager = saved; }
    NamedGuiManager(const NamedGuiManager&) = delete;
    NamedGuiManager& operator=(const NamedGuiManager&) = delete;

    // Owns the GUIs. The pointers handed out stay valid when more names are added, because each
    // GUI has its own allocation.
    std::map<std::string, std::unique_ptr<NamedGui>> guis;

protected:
    // Looking up an unknown name inserts an empty entry, which is filled at once. The result is
    // never null, and asking twice for one name gives the same GUI.
    zkUserInterface* Found(const char* name) override {
        std::unique_ptr<NamedGui>& gui = guis[name];
        if (gui == nullptr) {
            gui = std::make_unique<NamedGui>(name);
        }
        return gui.get();
    }

private:
    zkUserInterfaceManager* saved;
};

// The bytes the save primitives give for what write writes.
std::string Encoded(const std::function<void(zkSaveGame&)>& write) {
    zkFile_Memory file("rows");
    zkSaveGame savefile(&file);
    write(savefile);
    // The length is passed explicitly because the rows contain zero bytes, at which a plain C
    // string would end.
    std::string bytes(file.GetDataPtr(), file.Length());
    savefile.Close();
    return bytes;
}

// Starts each test with a small map and a spawned player in entity slot 0. Tests set fields on
// player, save, load, and then look at Loaded().
class PlayerSaveGame : public GameWorldTest {
protected:
    void SetUp() override {
        GameWorldTest::SetUp();
        StartTinyMap();
        player = playertest::SpawnedPlayer(0);
        // A fatal failure in SetUp makes the test body be skipped, so tests use player without
        // checking it.
        ASSERT_NE(player, nullptr);
    }

    // Reads slot 0 afresh each time. After a load, use this and not player, which still points at
    // the object from before the load.
    wqPlayer* Loaded() const { return static_cast<wqPlayer*>(gameLocal.entities[0]); }

    // The little-endian bytes of the ints, as the raw fire table keeps them.
    static std::string IntBytes(std::initializer_list<int> values) {
        std::string bytes;
        for (int value : values) {
            char word[4];
            // Copies the int as it lies in memory, so 16 becomes the bytes 10 00 00 00 on a
            // little-endian machine.
            std::memcpy(word, &value, sizeof(word));
            bytes.append(word, sizeof(word));
        }
        return bytes;
    }

    playertest::PlayerCVarDefaults cvars;
    wqPlayer* player = nullptr;
};

// Sets a spread of flags, numbers and table entries straight on the fields, so that a row that is
// dropped or read out of step shows up as a wrong value.
TEST_F(PlayerSaveGame, TheGamesOwnRowsComeBackAndTheGamePlaysOn) {
    player->lighterTemperature = 0.25f;
    player->LighterOn();
    ASSERT_TRUE(player->IsLighterOn());
    player->attackerSlots[1] = {7, 1234, true};
    player->weaponsLocked = true;
    player->unlockedWeapons = 0x15;
    player->viewSensitivity = 0.75f;
    player->boundViewLimited = true;
    player->boundYawLimit = 45.0f;
    player->tunnelMode = true;
    player->scopeView = true;
    player->fireInfo[3] = {5, 10, 200, 2};
    // The arguments are start time, acceleration time, deceleration time, duration, start value
    // and end value: 400 long, going from 90 to 60. The checks below read back the duration and
    // the end value.
    player->cinematicFov.Init(100.0f, 50.0f, 50.0f, 400.0f, 90.0f, 60.0f);
    const std::string bytes = Save();

    ASSERT_EQ(LoadError(bytes), "");
    wqPlayer* loaded = Loaded();
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(loaded->IsLighterOn()) << "the light is in the render world again";
    // Looks the handle up in the render world, since a handle merely copied from the save could be
    // non-zero and still name no light.
    EXPECT_EQ(renderWorld.lightDefs.count(loaded->lighterLight), 1u);
    EXPECT_FLOAT_EQ(loaded->lighterTemperature, 0.25f);
    EXPECT_EQ(loaded->attackerSlots[1].handle, 7);
    EXPECT_EQ(loaded->attackerSlots[1].time, 1234);
    EXPECT_TRUE(loaded->attackerSlots[1].shown);
    EXPECT_TRUE(loaded->weaponsLocked);
    EXPECT_EQ(loaded->unlockedWeapons, 0x15);
    EXPECT_FLOAT_EQ(loaded->viewSensitivity, 0.75f);
    EXPECT_TRUE(loaded->boundViewLimited);
    EXPECT_FLOAT_EQ(loaded->boundYawLimit, 45.0f);
    EXPECT_TRUE(loaded->tunnelMode);
    EXPECT_TRUE(loaded->scopeView);
    EXPECT_EQ(loaded->fireInfo[3].ammoType, 5);
    EXPECT_EQ(loaded->fireInfo[3].maxAmmo, 200);
    EXPECT_FLOAT_EQ(loaded->cinematicFov.GetDuration(), 400.0f);
    EXPECT_FLOAT_EQ(loaded->cinematicFov.GetEndValue(), 60.0f);

    // Runs a few frames to show that the restored state can be played on, and that the player in
    // slot 0 is not replaced while doing so.
    for (int i = 0; i < 3; i++) {
        Frame();
    }
    EXPECT_EQ(Loaded(), loaded);
}

TEST_F(PlayerSaveGame, AFireTableNamingAnAmmunitionTypeOutOfRangeFailsTheLoad) {
    // Distinct counts mark the row in the saved bytes.
    player->fireInfo[14] = {9, 0x3C3C3C, 0x4D4D4D, 1};
    std::string bytes = Save();
    // Four ints, 16 bytes, with the ammunition type first. The two large counts make a chance
    // match elsewhere in the save unlikely.
    const std::string row = IntBytes({9, 0x3C3C3C, 0x4D4D4D, 1});
    const size_t at = bytes.find(row);
    ASSERT_NE(at, std::string::npos);
    // Without this control, a save that failed for some other reason could not be told from one
    // refused for its ammunition type.
    ASSERT_EQ(LoadError(bytes), "") << "the untouched save loads";

    // Overwrites the type alone, 9 becoming 16. The length stays the same, so every later row
    // keeps its place and the type is the sole difference from the save that loaded.
    bytes.replace(at, 4, IntBytes({16}));
    const std::string error = LoadError(bytes);
    EXPECT_NE(error.find("ammunition type out of range"), std::string::npos) << error;

    // The same four bytes now hold -1, which tries the lower end of the range; at is still right
    // because the first replacement did not shift anything.
    bytes.replace(at, 4, IntBytes({-1}));
    EXPECT_NE(LoadError(bytes).find("ammunition type out of range"), std::string::npos);
}

// Members the rows hold, each set to a value no fresh player has.
void SetTellingRows(wqPlayer* player, NamedGuiManager& guis) {
    // The overlay, the camera box and the counter are missing from the old layout, so
    // ExpectTellingRows leaves them to the tests that save in the current one.
    player->overlayGui = guis.FindGui("guis/overlay.gui", true, false, false);
    // Built from the player's own cameraClipBox, so a test can compare the loaded model's bounds
    // with that box.
    player->cameraClipModel = new zkClipModel(zkTraceModel(player->cameraClipBox));
    player->firstHalfCounter = 37;
    player->deathWalkFlash = 0.375f;
    player->deathWalkStartTime = 4321;
    player->savedWeapon = 3;
    player->savedUnlockedWeapons = 0x7;
    player->fatalFallSpeed = 910.0f;
    player->softFallSpeed = 520.0f;
    player->jumpFallSpeed = 330.0f;
    player->lastRechargeBlockTime = 2468;
    player->lastDamageTime = 1357;
    player->lastAttacker = 5;
    player->ddaProbability = 0.5f;
    player->spiritLockoutEndTime = 8642;
    player->unlockedWeapons = 0x2B;
}

// Checks just those values from SetTellingRows that both layouts hold, which lets tests of new and
// old saves share it. Keep the numbers here in step with the ones set there.
void ExpectTellingRows(const wqPlayer* loaded) {
    EXPECT_FLOAT_EQ(loaded->deathWalkFlash, 0.375f);
    EXPECT_EQ(loaded->deathWalkStartTime, 4321);
    EXPECT_EQ(loaded->savedWeapon, 3);
    EXPECT_EQ(loaded->savedUnlockedWeapons, 0x7);
    EXPECT_FLOAT_EQ(loaded->fatalFallSpeed, 910.0f);
    EXPECT_FLOAT_EQ(loaded->softFallSpeed, 520.0f);
    EXPECT_FLOAT_EQ(loaded->jumpFallSpeed, 330.0f);
    EXPECT_EQ(loaded->lastRechargeBlockTime, 2468);
    EXPECT_EQ(loaded->lastDamageTime, 1357);
    EXPECT_EQ(loaded->lastAttacker, 5);
    EXPECT_FLOAT_EQ(loaded->ddaProbability, 0.5f);
    EXPECT_EQ(loaded->spiritLockoutEndTime, 8642);
    EXPECT_EQ(loaded->unlockedWeapons, 0x2B);
}

TEST_F(PlayerSaveGame, TheOverlayTheCameraBoxAndThePredictionCounterComeBackAndTheGamePlaysOn) {
    NamedGuiManager guis;
    SetTellingRows(player, guis);
    ASSERT_EQ(LoadError(Save()), "");
    wqPlayer* loaded = Loaded();
    ASSERT_NE(loaded, nullptr);
    ASSERT_NE(loaded->overlayGui, nullptr) << "the GUI overlay is kept";
    EXPECT_STREQ(loaded->overlayGui->Name(), "guis/overlay.gui");
    ASSERT_NE(loaded->cameraClipModel, nullptr) << "the third-person camera's box is kept";
    // Compares against the loaded player's own box, so the model must fit the player it now
    // belongs to.
    EXPECT_EQ(loaded->cameraClipModel->GetBounds().min, loaded->cameraClipBox.min);
    EXPECT_EQ(loaded->cameraClipModel->GetBounds().max, loaded->cameraClipBox.max);
    EXPECT_EQ(loaded->firstHalfCounter, 37);
    ExpectTellingRows(loaded);

    Frame();
    EXPECT_EQ(Loaded(), loaded);
    EXPECT_EQ(loaded->overlayGui->Name(), std::string("guis/overlay.gui"));
}

// A save taken while the camera glides (here towards a wall and a lower eye) loads with the player standing where it
// was saved: the camera at rest on the player, the local view axis its yaw alone, the body facing its view.
TEST_F(PlayerSaveGame, ALoadedPlayerStandsWhereItWasSavedWithTheCameraAtRest) {
    const zkVec3 there(40, -24, 0);
    player->GetPhysics()->SetOrigin(there);
    player->localViewAngles = zkAngles(15, 60, 0);
    player->localViewAxis = zkAngles(15, 60, 0).ToMat3();
    // Aims the camera at another position, an up direction rolled by 90 degrees and an eye height
    // of 20, so that position, rotation and eye height all have somewhere to go.
    player->cameraInterpolator.SetTarget(zkVec3(90, 0, 0), zkAngles(0, 0, 90).ToMat3(), 20.0f, -1);
    // Confirms that the glide is unfinished at the moment of saving; with a camera already at rest
    // the checks below would prove nothing.
    ASSERT_LT(player->cameraInterpolator.GetPositionFraction(), 1.0f);

    ASSERT_EQ(LoadError(Save()), "");
    wqPlayer* loaded = Loaded();
    ASSERT_NE(loaded, nullptr);
    const wqCameraInterpolator& camera = loaded->cameraInterpolator;
    // A fraction of 1 means the glide is complete. The position must then be the player's origin
    // (40, -24, 0), not the glide's target (90, 0, 0).
    EXPECT_EQ(camera.GetPositionFraction(), 1.0f);
    EXPECT_EQ(camera.GetRotationFraction(), 1.0f);
    EXPECT_EQ(camera.GetEyeHeightFraction(), 1.0f);
    EXPECT_TRUE(camera.GetCurrentPosition().Compare(there, 1e-3f)) << camera.GetCurrentPosition().ToString();
    EXPECT_TRUE(camera.GetCurrentUp().Compare(zkVec3(0, 0, 1), 1e-4f)) << camera.GetCurrentUp().ToString();
    EXPECT_TRUE(loaded->GetPhysics()->GetOrigin().Compare(there, 1e-3f));
    EXPECT_FLOAT_EQ(loaded->GetLocalViewAngles().yaw, 60.0f);
    // The axis was saved with pitch 15 and yaw 60. After the load the pitch must be gone from it,
    // leaving the matrix of yaw 60 by itself.
    const zkMat3 yawOnly = zkAngles(0, 60, 0).ToMat3();
    for (int row = 0; row < 3; row++) {
        EXPECT_TRUE(loaded->localViewAxis[row].Compare(yawOnly[row], 1e-5f)) << "row " << row;
    }

    Frame();
    EXPECT_EQ(Loaded(), loaded);
}

// Encodes short runs of neighbouring rows and searches for them in the save. A match proves the
// order inside that run, while the order of the runs among themselves is not checked.
TEST_F(PlayerSaveGame, TheRowsGoInTheirFixedOrder) {
    NamedGuiManager guis;
    SetTellingRows(player, guis);
    player->fireInfo[0] = {1, 0x1111, 0x2222, 3};
    player->altFireInfo[14] = {2, 0x3333, 0x4444, 5};
    player->lighterTemperature = 0.8125f;
    // True, false, true: if nearPortal changed places with either neighbour, the bytes would
    // differ.
    player->cinematicViewLock = true;
    player->nearPortal = false;
    player->tunnelMode = true;
    player->attackerSlots[0] = {0x4242, 0x4343, true};
    const std::string saved = Save();
    // Each entry pairs the text shown on failure with a function that writes the expected rows.
    const struct {
        const char* rows;
        std::function<void(zkSaveGame&)> write;
    } runs[] = {
        {"fire tables, then the lighter's temperature",
         [&](zkSaveGame& f) {
             // No load happens in this test, so player is still the live object and its tables can
             // be written directly as the expected bytes.
             f.Write(player->fireInfo, sizeof(player->fireInfo));
             f.Write(player->altFireInfo, sizeof(player->altFireInfo));
             f.WriteFloat(0.8125f);
         }},
        {"the three fall speeds, then the GUI overlay",
         [&](zkSaveGame& f) {
             // In the old layout the fall speeds are followed by lastDamageTime, so finding the
             // overlay's name here also tells the two layouts apart.
             f.WriteFloat(910.0f);
             f.WriteFloat(520.0f);
             f.WriteFloat(330.0f);
             f.WriteString("guis/overlay.gui");
             f.WriteBool(false);
         }},
        {"unlocked weapons, the lock and portal flags, the prediction counter, then the first attacker",
         [&](zkSaveGame& f) {
             f.WriteInt(0x2B);
             f.WriteBool(true);
             f.WriteBool(false);
             f.WriteBool(true);
             // The counter sits between the flags and the first attacker slot; the old layout goes
             // from the flags straight to the slots.
             f.WriteInt(37);
             f.WriteInt(0x4242);
             f.WriteInt(0x4343);
             f.WriteBool(true);
         }},
    };
    for (const auto& run : runs) {
        EXPECT_NE(saved.find(Encoded(run.write)), std::string::npos) << run.rows;
    }
}

TEST_F(PlayerSaveGame, ASaveOfTheBuildBeforeTheFixedRowOrderStillLoads) {
    NamedGuiManager guis;
    SetTellingRows(player, guis);
    std::string saved;
    {
        // The inner scope matters: the writer must be gone before the last Save() of this test,
        // which is meant to use the current order.
        playertest::OldLayoutWriter oldLayout;
        saved = Save();
    }
    // The save starts with its build number, and Save() writes the current one even while the old
    // step is in place. One below BUILD_WITH_PLAYER_ROW_ORDER is the newest build that must still
    // be read in the old order.
    saved.replace(0, 4, IntBytes({BUILD_WITH_PLAYER_ROW_ORDER - 1}));
    ASSERT_EQ(LoadError(saved), "");
    wqPlayer* loaded = Loaded();
    ASSERT_NE(loaded, nullptr);
    ExpectTellingRows(loaded);
    EXPECT_EQ(loaded->overlayGui, nullptr) << "that build kept no overlay";

    Frame();
    EXPECT_EQ(Loaded(), loaded);
    // Saving again goes through the restored step, so this load reads the current layout from a
    // player that came out of an old save.
    EXPECT_EQ(LoadError(Save()), "") << "the loaded old save saves again in the new order";
}

TEST_F(PlayerSaveGame, TheLandingAndDeathStateSurvivesASave) {
    player->fatalFallSpeed = 900.0f;
    player->jumpFallSpeed = 300.0f;
    player->lastAttacker = 1234;
    player->deathLookAtBone = "head";
    player->deathCameraBone = "cam";
    player->ddaEnemyCount = 3;
    player->ddaProbability = 0.25f;
    player->Freeze(0.0f);
    Frame();
    // Set after the frame, so that nothing running in that frame can change it before the save.
    player->attackerCreditEndTime = 777;
    ASSERT_EQ(LoadError(Save()), "");
    wqPlayer* loaded = Loaded();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->fatalFallSpeed, 900.0f);
    EXPECT_EQ(loaded->jumpFallSpeed, 300.0f);
    EXPECT_EQ(loaded->lastAttacker, 1234);
    EXPECT_EQ(loaded->attackerCreditEndTime, 777);
    EXPECT_TRUE(loaded->frozen);
    EXPECT_EQ(loaded->deathLookAtBone, "head");
    EXPECT_EQ(loaded->deathCameraBone, "cam");
    EXPECT_EQ(loaded->ddaEnemyCount, 3);
    EXPECT_FLOAT_EQ(loaded->ddaProbability, 0.25f);
    Frame();
    // Read after a frame has run, so the frozen flag has to go on holding the player and not
    // merely be restored.
    EXPECT_EQ(loaded->physicsObj.GetCurrentState().movementType, wqPlayer::MOVE_FROZEN) << "the restored cocoon holds";

    // Saving does not object to the zero; the refusal comes from the load, with an error that
    // names the state.
    loaded->ddaHeartbeatInterval = 0;
    EXPECT_NE(LoadError(Save()).find("bad landing or difficulty state"), std::string::npos)
        << "a heartbeat of no time is refused";
}

// The death walk's way back: distinct values that mark its rows in the saved bytes.
wqPlayer::placement_t TellingPlacement() {
    // The origin's parts are exact in binary, and the placement is crouched because a player from
    // an older save is expected not to be. The pitch of 10 is in the view axis and view angles but
    // not in the body's axis, so mixing up the two matrices would show.
    wqPlayer::placement_t placement;
    placement.origin = zkVec3(-250.5f, 20.25f, 1.125f);
    placement.axis = zkAngles(0, 135, 0).ToMat3();
    placement.viewAxis = zkAngles(10, 135, 0).ToMat3();
    placement.viewAngles = zkAngles(10, 135, 0);
    placement.orientation = mat3Identity;
    placement.crouched = true;
    return placement;
}

// Must follow the order in which the player's save step writes the placement, because tests search
// for these bytes as one unbroken run.
void WritePlacement(zkSaveGame& f, const wqPlayer::placement_t& placement) {
    f.WriteVec3(placement.origin);
    f.WriteMat3(placement.axis);
    f.WriteMat3(placement.viewAxis);
    f.WriteAngles(placement.viewAngles);
    f.WriteMat3(placement.orientation);
    f.WriteBool(placement.crouched);
}

TEST_F(PlayerSaveGame, TheDeathWalksWayBackComesBackAndTheResurrectionGoesThere) {
    const wqPlayer::placement_t placement = TellingPlacement();
    player->deathPlacement = placement;
    const std::string saved = Save();
    // Checks the written bytes as well as the round trip: saving and loading in the same wrong
    // order would still bring every value back.
    EXPECT_NE(saved.find(Encoded([&](zkSaveGame& f) { WritePlacement(f, placement); })), std::string::npos);
    ASSERT_EQ(LoadError(saved), "");
    wqPlayer* loaded = Loaded();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->deathPlacement.origin, placement.origin);
    EXPECT_EQ(loaded->deathPlacement.axis, placement.axis);
    EXPECT_EQ(loaded->deathPlacement.viewAxis, placement.viewAxis);
    EXPECT_EQ(loaded->deathPlacement.viewAngles, placement.viewAngles);
    EXPECT_EQ(loaded->deathPlacement.orientation, placement.orientation);
    EXPECT_TRUE(loaded->deathPlacement.crouched);

    // Shows that the restored placement is usable, not just equal. The origin gets a tolerance of
    // 0.5 because a frame of movement runs before it is read.
    loaded->ReturnToSavedPlacement();
    Frame();
    EXPECT_TRUE(loaded->physicsObj.GetOrigin().Compare(placement.origin, 0.5f))
        << loaded->physicsObj.GetOrigin().ToString();
    EXPECT_NEAR(loaded->viewAngles.yaw, 135.0f, 0.01f);
}

TEST_F(PlayerSaveGame, ASaveOfTheBuildBeforeTheDeathWalksWayBackStillLoads) {
    NamedGuiManager guis;
    SetTellingRows(player, guis);
    const wqPlayer::placement_t placement = TellingPlacement();
    player->deathPlacement = placement;
    std::string saved = Save();
    const std::string rows = Encoded([&](zkSaveGame& f) { WritePlacement(f, placement); });
    const size_t at = saved.find(rows);
    ASSERT_NE(at, std::string::npos);
    // Makes an older save by cutting the placement out of a current one. The cut and the lowered
    // build number below belong together: with just one of them, the loader would expect rows that
    // are not there, or meet rows it does not expect.
    saved.erase(at, rows.size());
    saved.replace(0, 4, IntBytes({BUILD_WITH_DEATH_PLACEMENT - 1}));
    ASSERT_EQ(LoadError(saved), "");
    wqPlayer* loaded = Loaded();
    ASSERT_NE(loaded, nullptr);
    ExpectTellingRows(loaded);
    // With no rows to read, the placement must come out at the zero origin and standing, not with
    // values left from the saved player.
    EXPECT_EQ(loaded->deathPlacement.origin, vec3Zero) << "that build kept no way back";
    EXPECT_FALSE(loaded->deathPlacement.crouched);

    Frame();
    EXPECT_EQ(Loaded(), loaded);
}

TEST_F(PlayerSaveGame, ADeathWalkPlacementThatIsNoNumberFailsTheLoad) {
    const wqPlayer::placement_t placement = TellingPlacement();
    player->deathPlacement = placement;
    std::string saved = Save();
    // Encodes the origin alone, which is the first row of the placement, so the rest of it stays
    // untouched.
    const std::string origin = Encoded([&](zkSaveGame& f) { f.WriteVec3(placement.origin); });
    const size_t at = saved.find(origin);
    ASSERT_NE(at, std::string::npos);
    // The x of -250.5 becomes NaN while y and z stay as saved. NaN makes every ordered comparison
    // false, so a check that merely looks for values beyond a limit would let it through.
    const std::string hostile =
        Encoded([&](zkSaveGame& f) { f.WriteVec3(zkVec3(std::numeric_limits<float>::quiet_NaN(), 20.25f, 1.125f)); });
    saved.replace(at, origin.size(), hostile);
    EXPECT_NE(LoadError(saved).find("bad death-walk placement"), std::string::npos);
}

}  // namespace
