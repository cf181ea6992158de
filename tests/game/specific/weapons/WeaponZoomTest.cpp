// The zoomable weapon and the rifle: zoom steps and their limits, the
// owner's field of view, the snapshot guard, the rifle's hidden model,
// overlay and laser sight, the eye-launched alternate fire, and the player
// requests that step the zoom or end it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "baselib/file/File_Memory.h"
#include "game/GameCVars.h"
#include "tests/game/GameTestFixture.h"
#include "game/physics/Physics.h"
#include "game/specific/weapons/BeamSystem.h"
#include "game/specific/weapons/WeaponRifle.h"
#include "tests/game/specific/weapons/GunsFixture.h"
#include "tests/game/support/GuiManagerDouble.h"
#include "tests/game/support/SnapshotBuffer.h"
#include "tests/game/support/SaveBytes.h"

namespace gameweapontest {

// The zoomable weapon with the sounds it starts noted.
class ClickingScope : public wqWeaponZoomable {
    ZK_CLASS_PROTOTYPE(ClickingScope)

public:
    // Notes the sound's name and reports success without calling the base class, so nothing plays
    // and a test can count the clicks. For this override to be reached, the weapon must be spawned
    // under this class, which Scope() arranges with its "spawnclass" key.
    bool StartSound(const char* soundName, int, int, bool, int*) override {
        sounds.emplace_back(soundName);
        return true;
    }
    std::vector<std::string> sounds;
};

ZK_CLASS_DECLARATION(wqWeaponZoomable, ClickingScope)
ZK_END_CLASS

namespace {

// Tests of the plain zoomable weapon, with none of the rifle's extras. The expected values rest on
// its definition: a step of 7 degrees, limits of 10 and 40, and a first zoom to 15.
class GameZoom : public GunsWorld {
protected:
    // Pins the unzoomed view at 90 degrees. As a member it takes effect in the fixture's
    // construction, which gtest does before SetUp, so the world is already built with this value.
    const ScopedCVarValue wideView{g_fov, 90};
    // Spawns the scope from hand-made arguments so that "spawnclass" can name the recording
    // subclass while "classname" keeps the ordinary weapon definition. The owner is set before
    // SetupWeapon, and the events posted on the way are served before the weapon is handed out.
    // The downcast is unchecked and relies on that "spawnclass" key.
    ClickingScope* Scope() {
        zkDict args;
        args.Set("classname", "weaponobj_scope");
        args.Set("spawnclass", "ClickingScope");
        args.Set("name", "scope");
        zkEntity* ent = nullptr;
        EXPECT_TRUE(gameLocal.SpawnEntityDef(args, &ent));
        auto* scope = static_cast<ClickingScope*>(ent);
        scope->SetOwner(player);
        scope->SetupWeapon("weaponobj_scope");
        zkEvent::ServiceEvents();
        return scope;
    }
};

// Each row sets a field of view, takes one step and checks the clamped result. A step that changes
// nothing must be silent and must not touch the running view ramp, though it still leaves the
// scope zoomed and the value remembered in the inventory.
TEST_F(GameZoom, StepsClampToTheLimitsAndOnlyARealStepClicksAndRestartsTheZoom) {
    const struct {
        int from;
        bool increase;
        int expected;
        bool clicks;
    } cases[] = {
        {15, false, 10, true},   // 15 - 7 is held at the minimum 10, not 8
        {10, false, 10, false},  // already at the minimum
        {35, true, 40, true},    // 35 + 7 is held at the maximum
        {40, true, 40, false},   // already at the maximum
        {20, true, 27, true},
    };
    for (const auto& c : cases) {
        ClickingScope* scope = Scope();
        scope->zoomFov = c.from;
        // Seeds the ramp with a start time of -5000, which no step taken at the current game time
        // can write. Finding it unchanged later proves that the ramp was not restarted.
        player->fovInterp.Init(-5000.0f, 0.0f, 90.0f, 90.0f);
        gameLocal.time += 1000;
        if (c.increase) {
            scope->IncreaseZoomFov();
        } else {
            scope->DecreaseZoomFov();
        }
        const std::string label = std::to_string(c.from) + (c.increase ? " up" : " down");
        EXPECT_EQ(scope->zoomFov, c.expected) << label;
        EXPECT_TRUE(scope->IsZoomed()) << label << ": a step always leaves the scope zoomed";
        EXPECT_EQ(player->inventory.zoomFov, c.expected) << label << ": the player remembers the zoom";
        EXPECT_EQ(scope->sounds.size(), c.clicks ? 1u : 0u) << label;
        if (c.clicks) {
            // A real step starts a new 300 ms ramp at the current time and heads for the clamped
            // value: from 35 upwards the ramp ends at 40, not at 42.
            EXPECT_EQ(player->fovInterp.startTime, static_cast<float>(gameLocal.time)) << label;
            EXPECT_EQ(player->fovInterp.duration, 300.0f) << label;
            EXPECT_EQ(player->fovInterp.endValue, static_cast<float>(c.expected)) << label;
        } else {
            EXPECT_EQ(player->fovInterp.startTime, -5000.0f) << label << ": no restart without a step";
        }
        // The next row spawns another entity named "scope", so this one is removed first. Posting
        // the event with no delay and then serving events completes the removal inside the loop.
        scope->PostEventMS(&EV_Remove, 0);
        zkEvent::ServiceEvents();
    }
}

// Follows the view through one whole zoom: it starts from what the player sees at that moment,
// passes through values in between, rests at 15 degrees and returns to the default after the zoom
// ends.
TEST_F(GameZoom, ZoomingNarrowsTheViewAndHoldsItUntilZoomingOut) {
    ClickingScope* scope = Scope();
    Hold(scope);
    const float wide = player->CalcPlayerFov(true);
    scope->ZoomIn();
    // The ramp must start from the current view and not from a fixed value, or the picture would
    // jump when the zoom begins.
    EXPECT_EQ(player->fovInterp.startValue, wide);
    // 150 ms falls inside the ramp, so the view has to lie strictly between the wide value and 15.
    // The later 1000 ms run is well past its end.
    RunFor(150);
    const float halfway = player->CalcPlayerFov(true);
    EXPECT_LT(halfway, wide);
    EXPECT_GT(halfway, 15.0f);
    RunFor(1000);
    EXPECT_EQ(player->CalcPlayerFov(true), 15.0f) << "the zoom holds after the ramp without the zoom button";
    scope->ZoomOut();
    EXPECT_FALSE(scope->IsZoomed());
    EXPECT_EQ(player->fovInterp.endValue, static_cast<float>(g_fov.GetInteger()));
    RunFor(1000);
    EXPECT_EQ(player->CalcPlayerFov(true), player->DefaultFov());
}

// A new g_fov while zoomed waits for the zoom to end, then the view jumps to it.
TEST_F(GameZoom, AFovChangeLeavesAZoomInProgressAlone) {
    // Both the scope's zoom and a g_fov change write to the same ramp, player->fovInterp. While
    // the scope is up the zoom owns it, and the pending change is remembered by the cvar's
    // modified flag alone.
    ClickingScope* scope = Scope();
    Hold(scope);
    // The think's weapon switching would put the test's scope away.
    player->weaponsLocked = true;
    scope->ZoomIn();
    const float zoomed = player->fovInterp.endValue;
    // Nested inside the fixture's value of 90 and destroyed before it, so the two scoped settings
    // unwind in the right order.
    const ScopedCVarValue wider{g_fov, 100};
    // Raises the flag by hand, so the test doesn't depend on whether the scoped value does it. The
    // think must leave the flag raised while zoomed; clearing it early would lose the change for
    // good.
    g_fov.SetModified();
    player->Think();
    EXPECT_EQ(player->fovInterp.endValue, zoomed);
    EXPECT_TRUE(g_fov.IsModified()) << "kept for after the zoom";
    scope->ZoomOut();
    // With the zoom over, this think finds the flag still raised, applies 100 degrees with a ramp
    // of zero length and then clears the flag.
    player->Think();
    EXPECT_EQ(player->fovInterp.endValue, 100.0f);
    EXPECT_EQ(player->fovInterp.duration, 0.0f) << "a jump";
    EXPECT_FALSE(g_fov.IsModified());
}

// A client zooms at once, before the server has heard of it, so snapshots that are still on the
// way describe the old state. For a short time after a local change they must not undo it. The two
// runs bracket that time: at 96 ms it still holds, at 96 + 16 = 112 ms it is over.
TEST_F(GameZoom, ASnapshotWithinTheGuardTimeLeavesALocalZoomAlone) {
    ClickingScope* server = Scope();
    // Made from the same definition as the server's scope but under another name, so that both can
    // live in one world and the state of one can be copied to the other.
    wqWeaponZoomable* client = Owned<wqWeaponZoomable>("weaponobj_scope", "client");
    client->ZoomIn();
    RunFor(96);
    CopySnapshot(server, client);
    EXPECT_TRUE(client->IsZoomed()) << "96 ms after the local zoom the server's echo is still old";
    RunFor(16);
    CopySnapshot(server, client);
    EXPECT_FALSE(client->IsZoomed()) << "past the guard the server's state is taken";
    // The clock isn't run between the last copy and the next one, yet the new state is taken at
    // once. Accepting a snapshot therefore doesn't start the guard time; a zoom made locally does.
    server->ZoomIn();
    CopySnapshot(server, client);
    EXPECT_TRUE(client->IsZoomed());
}

TEST_F(GameZoom, TheWeaponWheelStepsTheZoomOnlyInTheAlternateMode) {
    ClickingScope* scope = Scope();
    Hold(scope);
    // 20 leaves room for a step either way, so neither limit of 10 or 40 hides a wrong step.
    // Impulse 14 gives 20 + 7 = 27, and two of impulse 15 give 27 - 14 = 13.
    scope->zoomFov = 20;
    *scope->scriptObject.GetVariable("WEAPON_ALTMODE", KIND_BOOLEAN) = 1;
    player->PerformImpulse(14);
    EXPECT_EQ(scope->zoomFov, 27);
    player->PerformImpulse(15);
    player->PerformImpulse(15);
    EXPECT_EQ(scope->zoomFov, 13);
}

// A script locking the zoomed weapon still moves the player on to the next weapon, the zoom untouched.
TEST_F(GameZoom, LockingTheZoomedWeaponMovesOnWithoutZooming) {
    // Locking a weapon makes the player choose the next one, and the weapon wheel does the same.
    // In the alternate mode the wheel steps the zoom instead, so the lock must not go through that
    // branch: the player would stay on the locked weapon and the zoom would become 13 or 27.
    ClickingScope* scope = Scope();
    Hold(scope);
    scope->zoomFov = 20;
    *scope->scriptObject.GetVariable("WEAPON_ALTMODE", KIND_BOOLEAN) = 1;
    player->spawnArgs.Set("def_weapon3", "weaponobj_scope");
    // Slots 1 and 3 are both open to cycling, even without ammunition, so ammunition can't be what
    // decides the choice.
    for (int n : {1, 3}) {
        player->spawnArgs.Set(FormatTemp("weapon%d_cycle", n), "1");
        player->spawnArgs.Set(FormatTemp("weapon%d_allowempty", n), "1");
    }
    // Bits 1 and 3 give 2 + 8 = 10: the player carries exactly these two weapons. With slot 3
    // locked, slot 1 is the one left to move to.
    player->inventory.weapons = (1 << 1) | (1 << 3);
    player->unlockedWeapons = -1;
    player->weaponEnabled = true;
    player->currentWeapon = 3;
    player->idealWeapon = 3;
    player->ProcessEvent(&EV_Player_LockWeapon, 3);
    EXPECT_EQ(player->idealWeapon, 1);
    EXPECT_EQ(scope->zoomFov, 20);
}

// ---- the rifle ----

class GameRifle : public GunsWorld {
protected:
    const ScopedCVarValue wideView{g_fov, 90};
};

// The owner looks through the scope, so the weapon's model is hidden in that one view. Zooming out
// clears the scope view and the laser at once but delays the model until half of the 300 ms view
// ramp has passed.
TEST_F(GameRifle, ZoomingInHidesTheModelFromItsOwnerAndZoomingOutShowsItHalfwayThrough) {
    wqWeaponRifle* rifle = Owned<wqWeaponRifle>("weaponobj_rifle");
    rifle->ZoomIn();
    // The view number is the owner's entity number plus one. Zero is thus free to mean that the
    // model is hidden from nobody, even when the owner is entity 0.
    EXPECT_EQ(rifle->GetRenderEntity()->suppressSurfaceInViewID, player->entityNumber + 1);
    EXPECT_TRUE(player->scopeView);
    EXPECT_TRUE(rifle->LaserSightIsOn());
    rifle->ZoomOut();
    EXPECT_FALSE(player->scopeView);
    EXPECT_FALSE(rifle->LaserSightIsOn());
    // 144 ms is just short of the 150 ms mark, and the next 16 ms bring the total to 160, just
    // past it.
    RunFor(144);
    EXPECT_EQ(rifle->GetRenderEntity()->suppressSurfaceInViewID, player->entityNumber + 1)
        << "still hidden before half of the 0.3 s zoom";
    RunFor(16);
    EXPECT_EQ(rifle->GetRenderEntity()->suppressSurfaceInViewID, 0) << "visible again 150 ms after zooming out";
}

// A zero g_fov zooms against the narrowest view there is, and the game saved with it loads.
TEST_F(GameRifle, AZeroFovKeepsTheSensitivityFiniteAndTheSaveLoads) {
    const ScopedCVarValue noFov{g_fov, 0};
    wqWeaponRifle* rifle = Owned<wqWeaponRifle>("weaponobj_rifle");
    rifle->ZoomIn();
    // Sensitivity is scaled by the zoomed view relative to the normal one. For it to equal the
    // ramp's end value the normal view must count as 1 degree; dividing by the cvar's 0 would give
    // infinity, and that would go into the save.
    EXPECT_FLOAT_EQ(player->viewSensitivity, player->fovInterp.endValue);
    ASSERT_EQ(LoadGameBytes("maps/gunroom", &renderWorld, &soundWorld, SaveGameBytes()), "");
    // Loading rebuilds the entities, so the player pointer from before is stale and has to be
    // fetched again. The rifle pointer is just as stale and isn't used after this point.
    player = static_cast<wqPlayer*>(gameLocal.GetLocalPlayer());
    ASSERT_NE(player, nullptr);
    EXPECT_FLOAT_EQ(player->viewSensitivity, player->fovInterp.endValue);
    RunFor(32);
}

// Zooming out leaves the model's return pending for 150 ms. The second zoom comes 32 ms later, so
// an event that wasn't cancelled would show the model 118 ms into the new zoom; the 500 ms run
// goes well past that.
TEST_F(GameRifle, ZoomingInAgainCancelsAPendingUnhide) {
    wqWeaponRifle* rifle = Owned<wqWeaponRifle>("weaponobj_rifle");
    rifle->ZoomIn();
    rifle->ZoomOut();
    RunFor(32);
    rifle->ZoomIn();
    RunFor(500);
    EXPECT_EQ(rifle->GetRenderEntity()->suppressSurfaceInViewID, player->entityNumber + 1);
}

// Turns the rifle three ways so that the beam may meet different things or nothing. In each case
// it must start at the "flash" joint, follow the weapon's forward axis and stay within the range.
TEST_F(GameRifle, TheLaserRunsFromItsJointAlongTheAimAndNeverBeyondItsRange) {
    wqWeaponRifle* rifle = Owned<wqWeaponRifle>("weaponobj_rifle");
    ASSERT_NE(rifle->GetLaserSight(), nullptr);
    const struct {
        float yaw;
    } cases[] = {{180.0f}, {0.0f}, {90.0f}};
    for (const auto& c : cases) {
        rifle->SetAxis(zkAngles(0.0f, c.yaw, 0.0f).ToMat3());
        rifle->ZoomIn();
        // The beam's ends are read only after a tick, because the aim was changed after the rifle
        // was made. The joint is then read in the same pose that the tick used.
        rifle->Ticker();
        zkVec3 joint;
        zkMat3 axis;
        rifle->GetJointWorldTransformByName("flash", joint, axis);
        wqBeamSystem* laser = rifle->GetLaserSight();
        const zkVec3 end = laser->GetTargetLocation();
        EXPECT_LE((end - joint).Length(), wqWeaponRifle::LASER_RANGE + 0.01f) << c.yaw;
        EXPECT_NEAR((laser->GetPhysics()->GetOrigin() - joint).Length(), 0.0f, 0.01f) << c.yaw;
        // Reduced to length 1, so the comparison with the forward axis tests direction alone,
        // however far the beam reaches.
        zkVec3 along = end - joint;
        along.Normalize();
        EXPECT_TRUE(along.Compare(rifle->GetPhysics()->GetAxis()[0], 0.001f)) << c.yaw;
        rifle->ZoomOut();
    }
}

// The overlay lies over the view, so it is drawn with its owner's HUD: a HUD draw alone refreshes it.
TEST_F(GameRifle, TheOwnersHudDrawRefreshesTheZoomOverlay) {
    const ScopedCVarValue hudShown{g_showHud, 1};
    GuiManagerDouble guis;
    wqWeaponRifle* rifle = Owned<wqWeaponRifle>("weaponobj_rifle");
    // Sets the weapon handle directly, without raising the rifle, which is enough for the player's
    // HUD drawing to find it.
    player->weapon = gameLocal.HandleOf(rifle);
    rifle->ZoomIn();
    RecordingGui* overlay = guis.Gui("guis/zoom.gui");
    ASSERT_NE(overlay, nullptr);
    ASSERT_EQ(rifle->GetZoomOverlay(), overlay);
    // Drops whatever zooming in recorded, so that the single refresh expected below can come only
    // from the HUD draw.
    overlay->stateChanges.clear();
    RecordingGui hud;
    player->DrawHUD(&hud);
    EXPECT_EQ(overlay->stateChanges, std::vector<int>{gameLocal.time});
    rifle->ZoomOut();  // lets go of the overlay before this test's GUI manager goes
}

// The overlay hears "zoomIn" only when the scope comes up, with the key tips in single player when tips are on;
// scoping out lowers the tips and starts the model's fade-in at the moment it leaves a real zoom.
TEST_F(GameRifle, TheOverlayGreetsAFreshZoomWithItsTipsAndTheModelFadesInFromTheZoomOut) {
    GuiManagerDouble guis;
    const struct {
        bool multiplayer;
        int tips;
        std::vector<std::string> events;
    } cases[] = {
        {false, 1, {"zoomIn", "tipWindowUp"}},
        {false, 0, {"zoomIn"}},
        {true, 1, {"zoomIn"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "multiplayer " << c.multiplayer << ", tips " << c.tips);
        const ScopedCVarValue tips{g_tips, c.tips};
        gameLocal.isMultiplayer = c.multiplayer;
        wqWeaponRifle* rifle = Owned<wqWeaponRifle>("weaponobj_rifle");
        rifle->ZoomIn();
        RecordingGui* overlay = guis.Gui("guis/zoom.gui");
        ASSERT_NE(overlay, nullptr);
        EXPECT_EQ(overlay->events, c.events);
        // Each name counts as 0 or 1 here, so the sum is 2 when both tip texts were set and 0 when
        // neither was. They are expected just in the row where the tip window goes up.
        const size_t tipTexts = overlay->strings.count("tip1_tip") + overlay->strings.count("tip2_tip");
        EXPECT_EQ(tipTexts, c.events.size() == 2 ? 2u : 0u);
        rifle->ZoomIn();
        EXPECT_EQ(overlay->events, c.events) << "already zoomed: no second greeting";
        // Parameter 7 carries the start of the model's fade as negative seconds. It is zeroed so
        // that the value written by zooming out stands out: at a game time of 2500 ms it would be
        // -2.5.
        rifle->GetRenderEntity()->materialParms[7] = 0.0f;
        RunFor(64);
        rifle->ZoomOut();
        // The tips are lowered even in the rows where they were never raised, so zooming out
        // doesn't need to know whether they were shown.
        EXPECT_EQ(overlay->events.back(), "tipWindowDown");
        EXPECT_FLOAT_EQ(rifle->GetRenderEntity()->materialParms[7], -static_cast<float>(gameLocal.time) / 1000.0f);
        EXPECT_EQ(rifle->GetZoomOverlay(), nullptr);
        rifle->GetRenderEntity()->materialParms[7] = 0.0f;
        rifle->ZoomOut();
        EXPECT_EQ(rifle->GetRenderEntity()->materialParms[7], 0.0f) << "not zoomed: no fade";
        // The recorder is the GUI manager's and outlives the rifle, so its notes are emptied
        // before the next row asks for the same GUI.
        overlay->events.clear();
        overlay->strings.clear();
        gameLocal.isMultiplayer = false;
        delete rifle;
    }
}

// "fov" runs from 1 at the narrowest limit to 0.3 at the widest; "yaw" is the aim's heading in [0, 360).
TEST_F(GameRifle, TheOverlayShowsTheZoomBetweenItsLimitsAndTheHeading) {
    // Between the limits of 10 and 40 the value is 1 - 0.7 * (zoom - 10) / 30. At 25 that gives 1
    // - 0.35 = 0.65. A zoom of 5 lies below the range and is held at 1. Headings are wrapped, so
    // -90 becomes 270 and 450 becomes 90.
    GuiManagerDouble guis;
    const struct {
        const char* def;
        int zoomFov;
        float yaw;
        float fov;
        float heading;
    } cases[] = {
        {"weaponobj_rifle", 10, 0.0f, 1.0f, 0.0f},
        {"weaponobj_rifle", 25, -90.0f, 0.65f, 270.0f},
        {"weaponobj_rifle", 40, 450.0f, 0.3f, 90.0f},
        {"weaponobj_rifle", 5, 180.0f, 1.0f, 180.0f},
        // Limits that leave no span show the scope as it is, not a division by nothing.
        {"weaponobj_fixedrifle", 20, 0.0f, 1.0f, 0.0f},
        {"weaponobj_fixedrifle", 30, 0.0f, 1.0f, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.def << " at " << c.zoomFov);
        wqWeaponRifle* rifle = Owned<wqWeaponRifle>(c.def);
        rifle->SetAxis(zkAngles(0.0f, c.yaw, 0.0f).ToMat3());
        rifle->ZoomIn();
        // Written straight into the field after zooming in, which gets past the step limits and
        // lets the row with 5 test the clamp in the overlay's own calculation.
        rifle->zoomFov = c.zoomFov;
        RecordingGui* overlay = guis.Gui("guis/zoom.gui");
        ASSERT_NE(overlay, nullptr);
        overlay->floats.clear();
        rifle->UpdateHudAmmo();
        EXPECT_NEAR(overlay->floats["fov"], c.fov, 0.001f);
        EXPECT_NEAR(overlay->floats["yaw"], c.heading, 0.01f);
        rifle->ZoomOut();  // lets go of the overlay before this test's GUI manager goes
        delete rifle;
    }
}

// The laser and the overlay are both optional in a weapon's definition. Zooming, the HUD update
// and the tick each have to cope with a null pointer for either of them.
TEST_F(GameRifle, WithoutLaserOrOverlayTheRifleStillZooms) {
    wqWeaponRifle* rifle = Owned<wqWeaponRifle>("weaponobj_barerifle");
    EXPECT_EQ(rifle->GetLaserSight(), nullptr);
    rifle->ZoomIn();
    EXPECT_TRUE(rifle->IsZoomed());
    EXPECT_EQ(rifle->GetZoomOverlay(), nullptr);
    EXPECT_FALSE(rifle->LaserSightIsOn());
    rifle->UpdateHudAmmo();
    rifle->Ticker();
    rifle->ZoomOut();
    EXPECT_FALSE(rifle->IsZoomed());
}

TEST_F(GameRifle, ALaserSightWhoseBeamDefinitionIsMissingLeavesTheRifleWithoutALaser) {
    wqWeaponRifle* rifle = nullptr;
    // The helper hands back the text of an error raised while the lambda runs. The pointer is
    // captured by reference so that the rifle can be used afterwards; a missing beam must cost the
    // laser and not the whole weapon.
    EXPECT_EQ(GameError([&] { rifle = Owned<wqWeaponRifle>("weaponobj_lostlaserrifle"); }), "");
    ASSERT_NE(rifle, nullptr);
    EXPECT_EQ(rifle->GetLaserSight(), nullptr);
    rifle->ZoomIn();
    EXPECT_TRUE(rifle->IsZoomed());
    EXPECT_FALSE(rifle->LaserSightIsOn());
    rifle->ZoomOut();
}

TEST_F(GameRifle, TheRememberedZoomComesBackWithANewRifleAndTheAlternateModeStartsOff) {
    // Set before the rifle is made, because the weapon picks up the remembered zoom during its
    // setup. A value that differs from the definition's own shows where it came from.
    player->inventory.zoomFov = 33;
    wqWeaponRifle* rifle = Owned<wqWeaponRifle>("weaponobj_rifle");
    EXPECT_EQ(rifle->zoomFov, 33);
    EXPECT_FALSE(rifle->IsAltMode());
}

TEST_F(GameRifle, TheAlternateFireLeavesFromTheEyeAlongTheWeaponsAim) {
    wqWeaponRifle* rifle = Owned<wqWeaponRifle>("weaponobj_rifle");
    // Pitch and yaw are both turned, so a launch axis left at its default, or one that ignores the
    // pitch, would not match the weapon's rows.
    rifle->SetAxis(zkAngles(10.0f, 30.0f, 0.0f).ToMat3());
    ASSERT_NE(rifle->GetAltFireController(), nullptr);
    EXPECT_TRUE(rifle->GetAltFireController()->IsType(wqSniperRifleFireController::Type));
    zkVec3 origin;
    zkMat3 axis;
    rifle->GetAltFireController()->ComputeLaunchPoint(origin, axis);
    EXPECT_TRUE(origin.Compare(player->GetEyePosition(), 0.001f));
    for (int row = 0; row < 3; row++) {
        EXPECT_TRUE(axis[row].Compare(rifle->GetPhysics()->GetAxis()[row], 0.001f)) << row;
    }
}

// The request goes to the player, who passes it to the weapon in hand; that is why the rifle is
// held first.
TEST_F(GameRifle, StoppingFireForAGuiZoomsTheRifleOut) {
    wqWeaponRifle* rifle = Owned<wqWeaponRifle>("weaponobj_rifle");
    Hold(rifle);
    rifle->ZoomIn();
    player->StopFiringAndZoomOut();
    EXPECT_FALSE(rifle->IsZoomed());
    EXPECT_FALSE(player->scopeView);
}

TEST_F(GameRifle, DyingZoomsTheRifleOut) {
    wqWeaponRifle* rifle = Owned<wqWeaponRifle>("weaponobj_rifle");
    Hold(rifle);
    rifle->ZoomIn();
    ASSERT_TRUE(rifle->IsZoomed());
    // Called directly, so the outcome doesn't hang on health or armour.
    player->Killed(nullptr, nullptr, 100, vec3Zero, -1);
    EXPECT_FALSE(rifle->IsZoomed());
    EXPECT_FALSE(player->scopeView);
}

// A cocoon lets go of the weapon as a GUI does: the attack ends and the scope comes down.
TEST_F(GameRifle, BeingCocoonedZoomsTheRifleOutAndEndsTheAttack) {
    wqWeaponRifle* rifle = Owned<wqWeaponRifle>("weaponobj_rifle");
    Hold(rifle);
    rifle->ZoomIn();
    ASSERT_TRUE(rifle->IsZoomed());
    // The player's script flags are pointers into script memory. This one is pointed at a local
    // variable for the length of the Freeze call, so that the write which releases the attack can
    // be seen.
    int32_t attackHeld = 1;
    uint8_t* const bound = player->scriptFlags[zkPlayer::AI_ATTACK_HELD];
    player->scriptFlags[zkPlayer::AI_ATTACK_HELD] = reinterpret_cast<uint8_t*>(&attackHeld);
    player->Freeze(0.0f);
    // The old pointer goes back before the checks, because the player outlives this function and
    // would otherwise keep the address of a dead local.
    player->scriptFlags[zkPlayer::AI_ATTACK_HELD] = bound;
    EXPECT_TRUE(player->frozen);
    EXPECT_FALSE(rifle->IsZoomed());
    EXPECT_FALSE(player->scopeView);
    EXPECT_EQ(attackHeld, 0) << "the attack button is no longer held";
}

// The owner's private record carries the scope flag and the zoom ramp; a
// local zoom change still settling keeps them against the server's echo.
TEST_F(GameRifle, TheOwnersScopeFlagWaitsForALocalZoomToSettle) {
    wqWeaponRifle* rifle = Owned<wqWeaponRifle>("weaponobj_rifle");
    player->SetHeldEntity(rifle);
    ASSERT_EQ(player->GetWeapon(), rifle);
    // One player serves as both ends: records written before and during the zoom are read back
    // later as though a server had sent them.
    SnapshotBuffer unscoped;
    player->WritePlayerStateToSnapshot(unscoped.Writing());
    rifle->ZoomIn();
    RunFor(200);
    SnapshotBuffer scoped;
    player->WritePlayerStateToSnapshot(scoped.Writing());
    const float zoomEnd = player->fovInterp.endValue;

    rifle->ZoomOut();
    RunFor(16);
    player->ReadPlayerStateFromSnapshot(scoped.Reading());
    EXPECT_FALSE(player->scopeView) << "16 ms after zooming out the echo is still old";
    EXPECT_FLOAT_EQ(player->fovInterp.endValue, static_cast<float>(g_fov.GetInteger()));
    // The same record is read a second time, so time alone makes the difference: 16 + 96 = 112 ms
    // after zooming out the guard has run out.
    RunFor(96);
    player->ReadPlayerStateFromSnapshot(scoped.Reading());
    EXPECT_TRUE(player->scopeView) << "past the guard the server's state is taken";
    EXPECT_FLOAT_EQ(player->fovInterp.endValue, zoomEnd);
    player->ReadPlayerStateFromSnapshot(unscoped.Reading());
    EXPECT_FALSE(player->scopeView);
}

// Neither copy is given a local zoom on the client side, so no guard time applies and each
// snapshot is taken at once. Both rifles have the same owner, hence the same view number for the
// hidden model.
TEST_F(GameRifle, TheLaserAndZoomTravelInSnapshots) {
    wqWeaponRifle* server = Owned<wqWeaponRifle>("weaponobj_rifle");
    wqWeaponRifle* client = Owned<wqWeaponRifle>("weaponobj_rifle", "client");
    server->ZoomIn();
    RunFor(200);
    CopySnapshot(server, client);
    EXPECT_TRUE(client->IsZoomed());
    EXPECT_TRUE(client->LaserSightIsOn());
    EXPECT_EQ(client->GetRenderEntity()->suppressSurfaceInViewID, player->entityNumber + 1);
    server->ZoomOut();
    CopySnapshot(server, client);
    EXPECT_FALSE(client->IsZoomed());
    EXPECT_FALSE(client->LaserSightIsOn());
}

// A client makes the laser of a rifle it sets up for itself: a client entity of its own that binds its beam at
// once, since no snapshot ever brings it.
TEST_F(GameRifle, OnAClientTheLaserIsAClientEntityThatDrawsAndFollowsTheSentSwitch) {
    wqWeaponRifle* server = Owned<wqWeaponRifle>("weaponobj_rifle");
    // Switched on after the server's rifle exists and before the client's is made, since where the
    // laser is created is decided during the weapon's setup.
    gameLocal.isMultiplayer = true;
    gameLocal.isClient = true;
    wqWeaponRifle* client = Owned<wqWeaponRifle>("weaponobj_rifle", "client");
    wqBeamSystem* laser = client->GetLaserSight();
    ASSERT_NE(laser, nullptr);
    EXPECT_TRUE(laser->entityFlags.clientSpawned);
    EXPECT_GE(laser->entityNumber, CLIENT_ENTITY_BASE) << "not in a slot a snapshot fills";
    EXPECT_EQ(laser->GetBeamName(), zkStr("laser.beam")) << "bound at spawn";
    EXPECT_GT(laser->GetNumBeams(), 0);
    server->ZoomIn();
    CopySnapshot(server, client);
    EXPECT_TRUE(client->LaserSightIsOn());
    EXPECT_TRUE(laser->IsActivated());
}

// The demo's rifle script on the test gun's model: the alternate attack
// raises and lowers the scope, and lowering the rifle lowers it first.
class DemoRifleScript : public GunsWorld {
protected:
    const ScopedCVarValue wideView{g_fov, 90};
    // Loading the script can throw an engine exception. Catching it here makes the test fail with
    // the engine's own message.
    void SetUp() override {
        try {
            GunsWorld::SetUp();
        } catch (const zkException& error) {
            FAIL() << error.error;
        }
    }
    // Cuts the rifle's part out of the demo script and puts the shared definitions in front. The
    // piece runs from the object's declaration to the first line-ending brace after the head of
    // Up(), so Up() must come last and hold no inner block that closes that way. With the object
    // at 100 and the brace at 900, the length is 900 + 2 - 100 = 802, closing brace and newline
    // included.
    std::string MapScript() const override {
        const std::string demo = ReadTestData("../../data/base/script/vesk_main.script");
        const size_t from = demo.find("object weapon_rifle");
        const size_t to = demo.find("void weapon_rifle::Up()");
        EXPECT_NE(from, std::string::npos);
        EXPECT_NE(to, std::string::npos);
        return ReadTestData("../../data/base/script/tolm_defs.script") + demo.substr(from, demo.find("}\n", to) + 2 - from);
    }
    // Puts the demo's script object on the test rifle by inheritance and runs frames until the
    // script reports it ready. The wait ends after 120 frames in any case, so the caller has to
    // check that the rifle really got there.
    wqWeaponRifle* RaisedRifle() {
        gunDecls.AddDefinitions("entityDef weaponobj_demo_rifle { \"inherit\" \"weaponobj_rifle\" "
                                "\"scriptobject\" \"weapon_rifle\" }\n");
        auto* rifle = Owned<wqWeaponRifle>("weaponobj_demo_rifle");
        rifle->SetState("Raise", 0);
        for (int i = 0; i < 120 && rifle->GetStatus() != wqWeapon::WP_READY; i++) {
            Frame(rifle);
        }
        return rifle;
    }
    // One click of the alternate attack: pressed for a frame, then let go for a frame.
    void AltClick(wqWeaponRifle* rifle) {
        rifle->BeginAltAttack();
        Frame(rifle);
        rifle->EndAltAttack();
        Frame(rifle);
        Frame(rifle);
    }
};

TEST_F(DemoRifleScript, TheAlternateAttackRaisesTheScopeAndLowersItAgain) {
    wqWeaponRifle* rifle = RaisedRifle();
    ASSERT_EQ(rifle->GetStatus(), wqWeapon::WP_READY);
    AltClick(rifle);
    EXPECT_TRUE(rifle->IsZoomed());
    EXPECT_TRUE(player->scopeView);
    EXPECT_TRUE(rifle->LaserSightIsOn());
    // Here the script sets the variable itself, on the way up and on the way down, where the scope
    // tests above write it by hand.
    EXPECT_EQ(ScriptBool(rifle, "WEAPON_ALTMODE"), 1) << "the weapon wheel now steps the zoom";
    AltClick(rifle);
    EXPECT_FALSE(rifle->IsZoomed());
    EXPECT_FALSE(player->scopeView);
    EXPECT_EQ(ScriptBool(rifle, "WEAPON_ALTMODE"), 0);
}

TEST_F(DemoRifleScript, LoweringTheRifleLowersTheScopeFirst) {
    wqWeaponRifle* rifle = RaisedRifle();
    AltClick(rifle);
    ASSERT_TRUE(rifle->IsZoomed());
    rifle->LowerWeapon();
    // Lowering is done by the script over several frames. The limit of 120 keeps a script that
    // never finishes from hanging the test; the status check after the loop then reports it.
    for (int i = 0; i < 120 && rifle->GetStatus() != wqWeapon::WP_HOLSTERED; i++) {
        Frame(rifle);
    }
    EXPECT_EQ(rifle->GetStatus(), wqWeapon::WP_HOLSTERED);
    EXPECT_FALSE(rifle->IsZoomed());
    EXPECT_FALSE(rifle->LaserSightIsOn());
}

}  // namespace
}  // namespace gameweapontest
