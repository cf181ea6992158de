// The fire controller with a test controller whose source, launch and muzzle
// entity is one box in the room: fire-info keys, the projectile declaration
// checks, shots with and without projectiles, the launch point and spread,
// the multiplayer rules of who spawns, deferred bursts, the muzzle flash
// light and the save record.

#include "tests/game/specific/projectiles/ProjectileFixture.h"

#include <cmath>

#include "game/gamesys/SaveGame.h"
#include "game/specific/player/Player.h"
#include "game/specific/weapons/FireController.h"

namespace {

// Fires from one entity that is source, launcher and muzzle; ammunition is a counter.
class TestFireController : public wqFireController {
    ZK_CLASS_PROTOTYPE(TestFireController)

public:
    // Answers with the value read from the "crosshair" key, so a test can check the key through
    // this method.
    bool UsesCrosshair() const override { return GetCrosshair(); }
    // The counter has no lower limit: with ammo 1 and 4 required it goes to -3.
    void UseAmmo() override { ammo -= GetAmmoRequired(); }
    int AmmoAvailable() override { return ammo; }
    void ApplyRecoil() override {}
    zkEntity* GetSourceEntity() override { return gameLocal.EntityForHandle(gun); }
    // The source is dereferenced here without a null check, so the bounds may be asked for only
    // while there is a source entity.
    const zkBounds& GetLaunchBounds() override { return GetSourceEntity()->GetPhysics()->GetAbsBounds(); }
    zkEntity* GetLaunchEntity() override { return GetSourceEntity(); }
    zkEntity* GetMuzzleEntity() override { return GetSourceEntity(); }
    void CreateMuzzleFlash(const zkVec3& origin, const zkMat3& axis) override {
        // Counts the calls, not the lights: the number rises even where the base method lights
        // nothing.
        flashes++;
        wqFireController::CreateMuzzleFlash(origin, axis);
    }

    // A handle, not a pointer, so the controller can notice that the entity has been deleted. Zero
    // stands for no source.
    int gun = 0;
    int ammo = 10;
    int flashes = 0;
};

}  // namespace

// The unnamed namespace is closed for this registration and opened again below, so the macro
// expands at file scope; the class stays visible because it is in the same translation unit.
ZK_CLASS_DECLARATION(wqFireController, TestFireController)
ZK_END_CLASS

namespace {

class FireControllers : public ProjectileRoom {
protected:
    void SetUp() override {
        ProjectileRoom::SetUp();
        gun = SpawnNamed("gun");
        // Contents 0 leaves the gun with bounds for working out the launch point but makes it
        // solid to nothing, so its own shots do not collide with it as they leave.
        GiveBox(gun, Cube(8.0f), 0);
        gun->GetPhysics()->SetOrigin(zkVec3(-60, 0, -60));
        // Comes back as "weapontype" in the spawn arguments of the shots.
        gun->spawnArgs.Set("ddaname", "blaster");
        controller.gun = gameLocal.HandleOf(gun);
    }
    void TearDown() override {
        // The controller is a fixture member and outlives TearDown, so it lets go of what it holds
        // while the room is still up.
        controller.Clear();
        ProjectileRoom::TearDown();
    }

    void Init(const std::vector<std::pair<const char*, const char*>>& keys) {
        // Without this, keys of an earlier Init in the same test would remain and hide the
        // defaults.
        fireInfo.Clear();
        for (const auto& [key, value] : keys) {
            fireInfo.Set(key, value);
        }
        // The controller gets a pointer to the dictionary; as a fixture member, it stays valid for
        // the whole test.
        controller.Init(&fireInfo);
    }

    // Every game projectile spawned after the given entity count, in spawn order.
    static std::vector<wqProjectile*> Projectiles() {
        // Walks the whole spawned list from its head and takes no starting count, so a caller
        // interested in new shots compares with an earlier size. IsType also accepts classes
        // derived from wqProjectile.
        std::vector<wqProjectile*> found;
        for (zkEntity* ent = gameLocal.spawnedList.Next(); ent != nullptr; ent = ent->spawnedNode.Next()) {
            if (ent->IsType(wqProjectile::Type)) {
                found.push_back(static_cast<wqProjectile*>(ent));
            }
        }
        return found;
    }

    zkEntity* gun = nullptr;
    zkDict fireInfo;
    TestFireController controller;
};

TEST_F(FireControllers, TheFireInfoKeysAreReadWithTheirDefaults) {
    Init({{"ammoRequired", "2"},
          {"def_projectile", "projectile_fire"},
          {"fireRate", "0.25"},
          {"spread", "10"},
          {"yawSpread", "3"},
          {"crosshair", "1"},
          {"numProjectiles", "4"}});
    EXPECT_EQ(controller.GetAmmoRequired(), 2);
    EXPECT_EQ(controller.GetProjectileDict(), gameLocal.FindEntityDefDict("projectile_fire", false));
    EXPECT_FLOAT_EQ(controller.GetFireRate(), 0.25f);
    // The spread key is in degrees and is kept in radians, so 10 becomes about 0.1745. The yaw
    // spread below stays as written, 3.
    EXPECT_FLOAT_EQ(controller.GetSpread(), 10.0f * 0.017453292f);
    EXPECT_FLOAT_EQ(controller.GetYawSpread(), 3.0f);
    EXPECT_TRUE(controller.UsesCrosshair());
    EXPECT_EQ(controller.GetNumProjectiles(), 4);
    // No "flashTime" key is given, so this is the default, turned from seconds into milliseconds.
    EXPECT_EQ(controller.GetFlashTime(), 80) << "0.08 s";
    EXPECT_FLOAT_EQ(controller.GetLaunchRadius(), 4.0f) << "half the larger of the y and z extents";
    // A second Init on the same controller must also drop what the first one set: the projectile
    // goes back to null and the radius from 4 to 1.
    Init({});
    EXPECT_EQ(controller.GetProjectileDict(), nullptr);
    EXPECT_FLOAT_EQ(controller.GetLaunchRadius(), 1.0f);
    EXPECT_EQ(controller.GetNumProjectiles(), 0);
}

TEST_F(FireControllers, AnUnknownProjectileWarnsAndABadSpawnclassOrTheAbstractClassStopsTheGame) {
    // A name with no declaration is only a warning and leaves the controller without a projectile,
    // while a declaration that exists but spawns something other than a projectile is a game
    // error.
    Init({{"def_projectile", "projectile_nowhere"}});
    EXPECT_NE(Output().find("Unknown projectile 'projectile_nowhere'"), std::string::npos) << Output();
    EXPECT_EQ(controller.GetProjectileDict(), nullptr);
    EXPECT_EQ(GameError([&] { controller.SetProjectileDef("projectile_not_a_projectile"); }),
              "Invalid spawnclass 'zkEntity' on projectile 'projectile_not_a_projectile'");
    EXPECT_EQ(GameError([] { wqFireController::Type.CreateInstance(); }),
              "Cannot instanciate abstract class wqFireController.");
}

TEST_F(FireControllers, AShotWithoutProjectilesStillUsesAmmoAndFlashes) {
    gameLocal.SpawnPlayer(0);
    // "numProjectiles" is left out and defaults to 0, so the shot costs 3 of the 10 rounds and
    // flashes once but spawns nothing, even though a projectile is defined.
    Init({{"ammoRequired", "3"}, {"def_projectile", "projectile_fire"}});
    const size_t before = Projectiles().size();
    EXPECT_TRUE(controller.Fire(vec3Zero));
    EXPECT_EQ(controller.ammo, 7);
    EXPECT_EQ(controller.flashes, 1);
    EXPECT_EQ(Projectiles().size(), before);
}

TEST_F(FireControllers, NoSourceOrNoAmmoFiresNothing) {
    Init({{"ammoRequired", "1"}, {"def_projectile", "projectile_fire"}, {"numProjectiles", "1"}});
    controller.ammo = 0;
    EXPECT_FALSE(controller.Fire(vec3Zero));
    controller.ammo = 5;
    // The ammunition is back at 5, so the missing source is the only reason left to refuse. The
    // count must still be 5 afterwards: a refused shot costs nothing.
    controller.gun = 0;
    EXPECT_FALSE(controller.Fire(vec3Zero));
    EXPECT_EQ(controller.ammo, 5);
    EXPECT_TRUE(Projectiles().empty());
}

TEST_F(FireControllers, ShotsLeaveFromTheShootersBoxPulledBackAndKeepTheRollWithoutSpread) {
    Init({{"def_projectile", "projectile_fire"}, {"numProjectiles", "3"}, {"muzzleOffset", "20 0 0"}});
    // A pure roll turns about the x axis, so the shots still head along +x and the roll can be
    // checked apart from the direction.
    gun->SetAxis(zkAngles(0.0f, 0.0f, 30.0f).ToMat3());
    ASSERT_TRUE(controller.Fire(zkVec3(0, 0, 5)));
    const std::vector<wqProjectile*> shots = Projectiles();
    ASSERT_EQ(shots.size(), 3u);
    // The muzzle is 20 ahead; back along -x the ray meets the shooter's box, then the radius of 4 more.
    EXPECT_NEAR((controller.GetLaunchOrigin() - zkVec3(-40, 0, -60)).Length(), 0.0f, 1e-3f);
    // Read after the roll is set, so the expected start comes from the same turned bounds the
    // controller uses.
    const float boxFront = gun->GetPhysics()->GetAbsBounds().max.x;
    const zkVec3 start(boxFront - 4.0f, 0, -60);
    for (wqProjectile* shot : shots) {
        EXPECT_EQ(shot->GetOwner(), gun);
        EXPECT_STREQ(shot->spawnArgs.GetString("weapontype"), "blaster");
        EXPECT_EQ(shot->GetState(), zkProjectile::LAUNCHED);
        EXPECT_NEAR((shot->GetLaunchOrigin() - start).Length(), 0.0f, 1e-3f) << shot->GetLaunchOrigin().ToString();
        EXPECT_NEAR(shot->GetLaunchAxis().ToAngles().roll, 30.0f, 1e-2f) << "spread 0 keeps the roll";
        // The velocity passed to Fire is added to the projectile's own: 100 along x from the shot,
        // 5 along z from the argument.
        EXPECT_NEAR((shot->GetRigidBody().GetLinearVelocity() - zkVec3(100, 0, 5)).Length(), 0.0f, 1e-2f);
    }
}

// Beside the hall's +x wall (inner face at 128) with the muzzle poking through
// it and off to the side of the box, the pulled-back start would lie beyond
// the wall: the shot leaves from inside the hall instead.
TEST_F(FireControllers, AMuzzlePastAWallLaunchesFromInsideTheWorld) {
    Init({{"def_projectile", "projectile_fire"}, {"numProjectiles", "1"}, {"muzzleOffset", "50 20 0"}});
    // With the offset of 50 the muzzle comes to x 160, beyond the wall, while the shooter's origin
    // at 110 is inside the hall.
    gun->GetPhysics()->SetOrigin(zkVec3(110, 0, -60));
    ASSERT_TRUE(controller.Fire(vec3Zero));
    EXPECT_GT(controller.GetLaunchOrigin().x, 144.0f) << "the muzzle itself is past the wall";
    const std::vector<wqProjectile*> shots = Projectiles();
    ASSERT_EQ(shots.size(), 1u);
    const zkVec3 start = shots[0]->GetLaunchOrigin();
    EXPECT_LE(start.x, 128.0f - 2.0f) << start.ToString() << ": the projectile's box stays on the hall's side";
    EXPECT_GT(start.x, 110.0f) << start.ToString() << ": it moves toward the muzzle up to the wall";
    // Mask -1 asks for contents of any kind, and the shot itself is passed to be ignored; 0 means
    // that the start lies inside nothing.
    EXPECT_EQ(gameLocal.clip.Contents(start, nullptr, mat3Identity, -1, shots[0]), 0) << start.ToString();
}

// A shooter in the open keeps the pulled-back start: the sweep meets nothing.
TEST_F(FireControllers, TheLaunchStartInTheOpenIsThePulledBackPoint) {
    Init({{"def_projectile", "projectile_fire"}});
    const zkBounds box(zkVec3(-16, -16, -70), zkVec3(16, 16, 0));
    // The box spans y -16 to 16. At y 0 the ray back enters its front at x 16, and the radius of 4
    // gives 12; at y 40 it passes beside the box, so the start is 30 - 4 = 26.
    const struct {
        zkVec3 origin;
        zkVec3 expected;
    } cases[] = {
        {zkVec3(30, 0, -20), zkVec3(16 - 4, 0, -20)},  // the ray back meets the box's front face
        {zkVec3(30, 40, -20), zkVec3(26, 40, -20)},    // it misses: only the radius back
    };
    for (const auto& c : cases) {
        zkVec3 start;
        controller.GetLaunchStart(start, c.origin, mat3Identity, box, 4.0f);
        EXPECT_NEAR((start - c.expected).Length(), 0.0f, 1e-3f) << start.ToString();
    }
}

// A player touching a portal launches a full body width back; elsewhere from its box.
TEST_F(FireControllers, APlayerAtAPortalLaunchesTwiceItsHalfWidthBack) {
    gameLocal.SpawnPlayer(0);
    auto* shooter = static_cast<wqPlayer*>(gameLocal.GetLocalPlayer());
    ASSERT_NE(shooter, nullptr);
    controller.gun = gameLocal.HandleOf(shooter);
    const zkVec3 origin(30, 0, 10);
    const zkBounds box(zkVec3(-16, -16, 0), zkVec3(16, 16, 72));
    // The portal distance comes from the player's own bounds, not from the box passed in. With a
    // half width of 16 it would be 2 * 16 + 4 = 36, which puts the start at x -6.
    const float halfWidth = std::fabs(shooter->GetPhysics()->GetBounds().max.y);
    const struct {
        bool nearPortal;
        // Away from a portal the ray runs from x 30 back to the box front at 16, which is 14, and
        // then the radius of 4 more.
        float back;
    } cases[] = {{false, 14.0f + 4.0f}, {true, 2.0f * halfWidth + 4.0f}};
    for (const auto& c : cases) {
        shooter->nearPortal = c.nearPortal;
        zkVec3 start;
        controller.GetLaunchStart(start, origin, mat3Identity, box, 4.0f);
        EXPECT_NEAR((start - (origin - zkVec3(c.back, 0, 0))).Length(), 0.0f, 1e-3f) << c.nearPortal;
    }
    shooter->nearPortal = false;
}

TEST_F(FireControllers, AMultiplayerServerLaunchesABigBurstThreeEveryFiftyMillisecondsEachWithItsOwnSpread) {
    Init({{"def_projectile", "projectile_fire"},
          {"numProjectiles", "7"},
          {"spread", "20"},
          {"net_clientProjectiles", "0"}});
    gameLocal.isMultiplayer = true;
    gameLocal.isServer = true;
    const int fired = gameLocal.time;
    // On the server Fire only records the burst; the projectiles appear in UpdateDeferredLaunch,
    // which has to be called as time goes on.
    ASSERT_TRUE(controller.Fire(vec3Zero));
    EXPECT_TRUE(Projectiles().empty()) << "nothing at the shot itself";
    EXPECT_EQ(controller.GetDeferredRemaining(), 7);
    // Seven shots leave as 3, 3 and 1, at 0, 50 and 100 ms. The steps at 49 and 99 show that a
    // group does not leave early, and the one at 150 that nothing follows the last shot.
    const struct {
        int at;
        size_t launched;
    } steps[] = {{0, 3}, {49, 3}, {50, 6}, {99, 6}, {100, 7}, {150, 7}};
    for (const auto& step : steps) {
        gameLocal.time = fired + step.at;
        controller.UpdateDeferredLaunch();
        EXPECT_EQ(Projectiles().size(), step.launched) << "at " << step.at << " ms";
    }
    const std::vector<wqProjectile*> shots = Projectiles();
    for (size_t i = 0; i < shots.size(); i++) {
        EXPECT_EQ(shots[i]->GetLaunchOrigin(), shots[0]->GetLaunchOrigin()) << "all from the firing moment";
        // Compares the forward direction of all 21 pairs, so shots from different groups must
        // differ as well as those launched together.
        for (size_t j = 0; j < i; j++) {
            EXPECT_GT((shots[i]->GetLaunchAxis()[0] - shots[j]->GetLaunchAxis()[0]).Length(), 1e-4f)
                << "each has its own spread";
        }
    }
}

TEST_F(FireControllers, ADeferredBurstStopsWhenItsOwnerIsGone) {
    Init({{"def_projectile", "projectile_fire"}, {"numProjectiles", "5"}, {"net_clientProjectiles", "0"}});
    gameLocal.isMultiplayer = true;
    gameLocal.isServer = true;
    ASSERT_TRUE(controller.Fire(vec3Zero));
    // The first update launches three of the five and leaves two waiting.
    controller.UpdateDeferredLaunch();
    ASSERT_EQ(Projectiles().size(), 3u);
    delete gun;
    // The fixture's pointer is cleared, but the controller keeps its old handle, which no longer
    // leads to an entity.
    gun = nullptr;
    // The next group is due at exactly 50 ms, so the missing owner, not the time, is what holds
    // the last two back. They stay counted as remaining.
    gameLocal.time += 50;
    controller.UpdateDeferredLaunch();
    EXPECT_EQ(Projectiles().size(), 3u);
    EXPECT_EQ(controller.GetDeferredRemaining(), 2);
}

TEST_F(FireControllers, AClientWithoutClientProjectilesSpawnsNoneButStillFlashes) {
    gameLocal.SpawnPlayer(0);
    Init({{"def_projectile", "projectile_fire"}, {"numProjectiles", "2"}, {"net_clientProjectiles", "0"}});
    gameLocal.isMultiplayer = true;
    gameLocal.isClient = true;
    EXPECT_TRUE(controller.Fire(vec3Zero));
    // The client role is needed for the shot alone and is taken back before the results are read.
    gameLocal.isClient = false;
    EXPECT_TRUE(Projectiles().empty());
    EXPECT_EQ(controller.flashes, 1);
}

TEST_F(FireControllers, AFlashRadiusOfZeroSuppressesTheLightThatASizeWouldGive) {
    ScopedCVarValue flashes(g_muzzleFlash, 1);
    // A radius key that is present wins over the size even when it is zero, so "0" differs from
    // leaving the key out: the third case stays dark although its size alone would light it.
    const struct {
        const char* what;
        std::vector<std::pair<const char*, const char*>> keys;
        bool lit;
    } cases[] = {
        {"a size", {{"flashSize", "30 30 30"}}, true},
        {"a radius", {{"flashRadius", "60"}}, true},
        {"a zero radius over a size", {{"flashRadius", "0"}, {"flashSize", "30 30 30"}}, false},
        {"nothing", {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Init(c.keys);
        controller.StartMuzzleFlashLight();
        EXPECT_EQ(controller.GetMuzzleFlashHandle() != -1, c.lit);
        if (c.lit) {
            // Kept aside because the controller's handle goes back to -1 when the light is freed,
            // and the render world must be asked about the old one.
            const int handle = controller.GetMuzzleFlashHandle();
            // Exactly the flash time, not one millisecond more: the light is over at that moment.
            gameLocal.time += controller.GetFlashTime();
            controller.UpdateMuzzleFlashLight();
            EXPECT_EQ(controller.GetMuzzleFlashHandle(), -1) << "freed when the flash time is over";
            EXPECT_EQ(renderWorld.lightDefs.count(handle), 0u);
        }
    }
}

// Muzzle flashes turned off while one shines: the light goes out at the next update, flash time or not.
TEST_F(FireControllers, TurningMuzzleFlashesOffPutsOutTheFlashThatShines) {
    ScopedCVarValue flashes(g_muzzleFlash, 1);
    Init({{"flashRadius", "60"}, {"flashTime", "10"}});
    controller.StartMuzzleFlashLight();
    const int handle = controller.GetMuzzleFlashHandle();
    ASSERT_NE(handle, -1);
    // An update with flashes still on must keep the light, so that its loss further down can be
    // put down to the setting.
    controller.UpdateMuzzleFlashLight();
    ASSERT_EQ(controller.GetMuzzleFlashHandle(), handle) << "still within its ten seconds";
    // Declared after the first scoped value and so destroyed before it, which lets the two
    // settings unwind in order.
    const ScopedCVarValue off(g_muzzleFlash, 0);
    // 16 ms of 10000 have passed, so the light cannot have run out by itself.
    gameLocal.time += 16;
    controller.UpdateMuzzleFlashLight();
    EXPECT_EQ(controller.GetMuzzleFlashHandle(), -1);
    EXPECT_EQ(renderWorld.lightDefs.count(handle), 0u);
    controller.StartMuzzleFlashLight();
    EXPECT_EQ(controller.GetMuzzleFlashHandle(), -1) << "and no new one is lit while they are off";
}

TEST_F(FireControllers, TheSaveRecordRestoresTheKeysAndTheLightAndRecomputesTheRadius) {
    ScopedCVarValue flashes(g_muzzleFlash, 1);
    Init({{"def_projectile", "projectile_fire"},
          {"numProjectiles", "2"},
          {"ammoRequired", "4"},
          {"spread", "5"},
          {"yawSpread", "2"},
          {"flashRadius", "50"}});
    controller.StartMuzzleFlashLight();
    zkFile_Memory file("save");
    {
        zkSaveGame savefile(&file);
        // The object list goes before the controller's data, and reading keeps that order:
        // CreateObjects first, then Restore.
        savefile.WriteObjectList();
        controller.Save(&savefile);
        // The save is closed and its object destroyed at the end of this block, before the file's
        // bytes are read below.
        savefile.Close();
    }
    TestFireController restored;
    // The handle and the ammunition belong to the test class, which adds no saving of its own, so
    // they are set by hand on the restored controller.
    restored.gun = controller.gun;
    zkFile_Memory reading("save", file.GetDataPtr(), file.Length());
    zkRestoreGame restoring(&reading);
    restoring.CreateObjects();
    restored.Restore(&restoring);
    // Restore must read exactly as many bytes as Save wrote; a field added to one and not to the
    // other shows up here.
    EXPECT_EQ(restoring.BytesLeft(), 0);
    ASSERT_NE(restored.GetFireInfo(), nullptr);
    EXPECT_STREQ(restored.GetFireInfo()->GetString("def_projectile"), "projectile_fire");
    EXPECT_EQ(restored.GetNumProjectiles(), 2);
    EXPECT_EQ(restored.GetAmmoRequired(), 4);
    EXPECT_FLOAT_EQ(restored.GetSpread(), controller.GetSpread());
    EXPECT_FLOAT_EQ(restored.GetYawSpread(), 2.0f);
    EXPECT_FLOAT_EQ(restored.GetLaunchRadius(), 4.0f);
    EXPECT_NE(restored.GetMuzzleFlashHandle(), -1) << "the light is back";
    // The single "flashRadius" of 50 becomes the extent on all three axes.
    EXPECT_EQ(restored.GetMuzzleFlashLight().radiusExtents, zkVec3(50, 50, 50));
    // One round is fewer than the four required, yet the shot goes off: Fire refuses at 0 but does
    // not ask for the full amount.
    restored.ammo = 1;
    EXPECT_TRUE(restored.Fire(vec3Zero)) << "and it fires";
    EXPECT_EQ(Projectiles().size(), 2u);
}

}  // namespace
