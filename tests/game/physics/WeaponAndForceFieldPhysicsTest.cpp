// The game's two static physics variants in the room map: the view weapon
// placed from the player's eye, view and kicks, and the force field that
// keeps contacts with what touches it.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "baselib/file/File_Memory.h"
#include "baselib/math/Angles.h"
#include "game/gamesys/SaveGame.h"
#include "game/physics/Physics_Base.h"
#include "game/physics/Physics_StaticForceField.h"
#include "game/physics/Physics_StaticWeapon.h"
#include "game/script/Thread.h"
#include "game/specific/player/Player.h"
#include "game/specific/vehicles/PilotInterfaces.h"
#include "game/specific/weapons/Weapon.h"
#include "tests/game/physics/CollisionWorldFixture.h"
#include "tests/game/specific/triggers/GameTriggerFixture.h"

// The game weapon with one fire controller whose muzzle kick lasts 100 ms at most: 4 units back and 10
// degrees of pitch at the full kick.
class KickingWeapon : public wqWeapon {
    ZK_CLASS_PROTOTYPE(KickingWeapon)

public:
    // kickEnd is a game time in milliseconds. With a kick of 100 ms at most, an end 50 ms ahead of
    // the clock leaves half of it: 2 units back and 5 degrees of pitch. The owner is set and
    // kickInfo filled before the controller is initialised from them.
    void Kick(wqPlayer* owner, int kickEnd) {
        SetOwner(owner);
        kickInfo.Set("muzzle_kick_maxtime", "0.1");
        kickInfo.Set("muzzle_kick_offset", "4 0 0");
        kickInfo.Set("muzzle_kick_angles", "10 0 0");
        fireController = CreateFireController();
        fireController->Init(&kickInfo, this, owner);
        muzzleKickEnd = kickEnd;
    }
    // A member and not a local of Kick, since the fire controller is given its address and stays
    // in use after Kick returns.
    zkDict kickInfo;
};

ZK_CLASS_DECLARATION(wqWeapon, KickingWeapon)
ZK_END_CLASS

namespace {

constexpr float DEG2RAD = 3.14159265f / 180.0f;

class SpecificStaticPhysics : public CollisionWorldTest {
protected:
    void SetUp() override {
        CollisionWorldTest::SetUp();
        // Spawn names one of these definitions and the spawnclass decides the C++ type.
        // weapon_kick must keep KickingWeapon, because the kick test casts the spawned entity to
        // it without a check. The definitions go in before the room starts.
        decls.AddDefinitions("entityDef weapon_view {\n \"spawnclass\" \"wqWeapon\"\n}\n"
                             "entityDef weapon_kick {\n \"spawnclass\" \"KickingWeapon\"\n}\n"
                             "entityDef ammo_types {\n \"ammo_none\" \"0\"\n}\n"
                             "entityDef weapon_soulstripper {\n \"spawnclass\" \"wqWeaponSoulStripper\"\n}\n"
                             "entityDef test_seat {\n \"spawnclass\" \"TriggerTestVehicle\"\n \"mins\" \"-16 -16 0\"\n"
                             " \"maxs\" \"16 16 32\"\n \"nodrop\" \"1\"\n}\n");
        StartRoom();
    }

    // Returns null when the spawn fails. The failed expectation is recorded but does not stop the
    // test, so a caller that uses the result at once still runs on.
    static zkEntity* Spawn(const char* classname, const char* name) {
        zkDict args;
        args.Set("classname", classname);
        args.Set("name", name);
        zkEntity* ent = nullptr;
        EXPECT_TRUE(gameLocal.SpawnEntityDef(args, &ent));
        return ent;
    }

    // Client 0 lives in entity slot 0, so the new player is read back from there. The cast relies
    // on the type check in the line before it.
    wqPlayer* Player() {
        gameLocal.SpawnPlayer(0);
        EXPECT_TRUE(gameLocal.entities[0] != nullptr && gameLocal.entities[0]->IsType(wqPlayer::Type));
        return static_cast<wqPlayer*>(gameLocal.entities[0]);
    }

    // Compares with a tolerance of 1e-4 per component, because the expected placements come from
    // sines, cosines and matrix products that need not match to the last bit.
    static void ExpectNear(const zkVec3& a, const zkVec3& b, const char* what) {
        for (int i = 0; i < 3; i++) {
            EXPECT_NEAR(a[i], b[i], 1e-4f) << what << " component " << i;
        }
    }

    static void ExpectNear(const zkMat3& a, const zkMat3& b, const char* what) {
        for (int i = 0; i < 3; i++) {
            ExpectNear(a[i], b[i], what);
        }
    }
};

TEST_F(SpecificStaticPhysics, AViewWeaponWithoutAPlayerStaysWhereItIs) {
    zkEntity* gun = Spawn("weapon_view", "gun");
    wqPhysics_StaticWeapon physics;
    physics.SetSelf(gun);
    physics.SetOrigin(zkVec3(5, 6, 7));
    // Set by hand before the evaluation, so that a physics that cleared the flag would show up
    // below. SetOwners was not called, so there is no player to follow and Evaluate answers false.
    gun->thinkFlags |= THINK_PHYSICS;
    EXPECT_FALSE(physics.Evaluate(16, 16));
    EXPECT_EQ(physics.GetOrigin(), zkVec3(5, 6, 7));
    EXPECT_NE(gun->thinkFlags & THINK_PHYSICS, 0) << "the think flags are left alone";
}

TEST_F(SpecificStaticPhysics, OwnersAreTakenOnlyWhenTheyAreAWeaponAndAPlayer) {
    zkEntity* gun = Spawn("weapon_soulstripper", "stripper");
    zkEntity* lamp = SpawnNamed("lamp");
    wqPlayer* player = Player();
    wqPhysics_StaticWeapon physics;
    physics.SetSelf(lamp);
    // The two owners come from different places: the weapon from the entity given to SetSelf, the
    // player from the argument. Here self is a light and the argument a player, so just the player
    // is taken.
    physics.SetOwners(player);
    EXPECT_EQ(physics.GetWeapon(), nullptr) << "a light is no weapon";
    EXPECT_EQ(physics.GetPlayer(), player);
    physics.SetSelf(gun);
    // Now the other way round: self is a weapon and the argument a light. The weapon is filled in,
    // and the player from the first call is kept, not reset to null.
    physics.SetOwners(lamp);
    EXPECT_EQ(physics.GetWeapon(), gun) << "a weapon subclass counts";
    EXPECT_EQ(physics.GetPlayer(), player) << "a light is no player: the player stays";
}

TEST_F(SpecificStaticPhysics, TheWeaponSitsAtTheEyeTurnedByTheKicksUnlessThePlayerPilotsAVehicle) {
    wqPlayer* player = Player();
    player->GetPhysics()->SetOrigin(zkVec3(10, 20, -100));
    player->GetPhysics()->SetAxis(mat3Identity);
    player->SetEyeHeight(60.0f);
    // The view's eye settled at that height: it glides to a new one over frames.
    player->cameraInterpolator.Reset(zkVec3(10, 20, -100), zkVec3(0, 0, 1), 60.0f);
    player->SetViewAngles(zkAngles(30, 45, 0));
    // The game player's weapon follows its view within its gravity frame: the local view.
    player->SetLocalViewAngles(zkAngles(30, 45, 0));
    // The damage kick adds 5 degrees of pitch to the view and the focus offset shifts the weapon
    // by (1, 2, 3). Both are set before the piloting check too, so that check also proves that
    // they are ignored in a vehicle.
    player->damageKick = zkVec3(5, 0, 0);
    player->focusOffset = zkVec3(1, 2, 3);
    auto* gun = static_cast<KickingWeapon*>(Spawn("weapon_kick", "gun"));
    gun->Kick(player, gameLocal.time + 50);
    gun->Bind(player, true);
    wqPhysics_StaticWeapon physics;
    physics.SetSelf(gun);
    physics.SetOwners(player);
    // With the player as master the state's local origin and axis are relative to the player,
    // which is why the checks below expect (0, 0, 60) and not a place in the room.
    physics.SetMaster(player, true);

    // Only the pilot interface takes the seat: entering would also move and turn the body onto it.
    auto* seat = static_cast<wqVehicle*>(Spawn("test_seat", "seat"));
    player->GetVehicleInterface()->AttachToVehicle(seat, player);
    ASSERT_TRUE(player->InVehicle());
    physics.Evaluate(16, 16);
    ExpectNear(physics.GetState().localOrigin, zkVec3(0, 0, 60), "piloting: the eye alone");
    // The view is pitch 30 and yaw 45, yet the local axis has the pitch alone: the yaw is already
    // in the player's body, and counting it here would turn the weapon twice.
    ExpectNear(physics.GetState().localAxis, zkAngles(30, 0, 0).ToMat3(), "piloting: the pitch alone");

    // Leaving the same way: a real exit turns the view to the vehicle's axis.
    player->GetVehicleInterface()->ReleaseVehicle();
    ASSERT_FALSE(player->InVehicle());
    EXPECT_TRUE(physics.Evaluate(16, 32));
    // Half the kick is left: half its offset back along the view, half its pitch on top.
    const float pitch = 35.0f * DEG2RAD;
    // The view's forward at 35 degrees is (0.819, 0, -0.574), as positive pitch looks down. Two
    // units of it are (1.638, 0, -1.147). Taken from eye plus offset, (1, 2, 63), that leaves
    // about (-0.638, 2, 64.147).
    const zkVec3 back = zkVec3(std::cos(pitch), 0, -std::sin(pitch)) * 2.0f;
    ExpectNear(physics.GetState().localOrigin, zkVec3(1, 2, 63) - back, "view kick, offset and muzzle kick");
    // 30 of view, 5 of damage kick and 5 for half of the muzzle kick's 10 degrees make 40.
    ExpectNear(physics.GetState().localAxis, zkAngles(40, 0, 0).ToMat3(), "view kick and muzzle kick");
    // Setting the view angles turned the body to their yaw, and the weapon is carried around with it.
    ExpectNear(physics.GetOrigin(), zkVec3(10, 20, -100) + physics.GetState().localOrigin * zkAngles(0, 45, 0).ToMat3(),
               "follows the player");

    // An end equal to the current time already counts as over, so the pitch falls back to 30 + 5 =
    // 35.
    gun->muzzleKickEnd = gameLocal.time;
    physics.Evaluate(16, 48);
    ExpectNear(physics.GetState().localAxis, zkAngles(35, 0, 0).ToMat3(), "a spent kick adds nothing");
}

TEST_F(SpecificStaticPhysics, TheWeaponSavesItsWeaponThenItsPlayer) {
    zkEntity* gun = Spawn("weapon_view", "gun");
    wqPlayer* player = Player();
    wqPhysics_StaticWeapon physics;
    physics.SetSelf(gun);
    physics.SetOwners(player);
    zkFile_Memory file("save");
    zkSaveGame savefile(&file);
    // Object references are saved as numbers counted from 1 in the order of adding: the player
    // gets 1 and the weapon 2. Adding them in the opposite order to the one Save writes shows
    // which comes first.
    savefile.AddObject(player);
    savefile.AddObject(gun);
    // The player's own save, written when the file closes, refers to its script threads.
    zkThread::ForEachThread([&](zkThread* thread) { savefile.AddObject(thread); });
    physics.Save(&savefile);
    const int* written = reinterpret_cast<const int*>(file.GetDataPtr());
    // Two ints of four bytes. The buffer is read while the save game is still open, so it holds
    // nothing but what Save wrote.
    ASSERT_EQ(file.Length(), 8) << "two object references";
    EXPECT_EQ(written[0], 2);
    EXPECT_EQ(written[1], 1);
}

class ForceField : public SpecificStaticPhysics {
protected:
    void SetUp() override {
        SpecificStaticPhysics::SetUp();
        owner = SpawnNamed("field");
        field.SetSelf(owner);
        // A box reaching 8 units from the origin on every side. The test crates are of the same
        // size, so one centred 16 away along x has its face at 16 - 8 = 8, right against the
        // field.
        field.SetClipBox(zkBounds(zkVec3(-8, -8, -8), zkVec3(8, 8, 8)), 1.0f);
        field.SetContents(0x10000);
    }
    // The field's model goes before the game clears the trace-model cache.
    void TearDown() override {
        field.SetClipModel(nullptr, 1.0f);
        // The field is a fixture member and is destroyed after the base teardown has run, so it
        // lets go of its owner while the world is still up.
        field.SetSelf(nullptr);
        SpecificStaticPhysics::TearDown();
    }

    zkEntity* Crate(const char* name, const zkVec3& origin) {
        zkEntity* crate = SpawnNamed(name);
        crate->GetPhysics()->SetOrigin(origin);
        GiveBox(crate, zkBounds(zkVec3(-8, -8, -8), zkVec3(8, 8, 8)), 1);
        return crate;
    }

    zkEntity* owner = nullptr;
    wqPhysics_StaticForceField field;
};

TEST_F(ForceField, NothingTouchingGivesNoContacts) {
    // This crate spans 52 to 68 on x, which leaves a gap of 44 to the field's face at 8.
    Crate("far", zkVec3(60, 0, 0));
    EXPECT_FALSE(field.EvaluateContacts());
    EXPECT_EQ(field.GetNumContacts(), 0);
    EXPECT_FALSE(field.HasGroundContacts());
}

TEST_F(ForceField, ACrateTouchingTheFieldIsToldOfItsOwnerInTheSameStep) {
    zkEntity* crate = SpawnNamed("crate");
    // A physics object of the test's own, so that the crate's list of contact entities can be
    // counted. It lives on the stack and is taken off the crate again before the test ends.
    zkPhysics_Base crateContacts;
    crate->SetPhysics(&crateContacts);
    LinkedBox box(crate, zkVec3(16, 0, 0), 8.0f, 1);
    // The return value speaks of movement alone. Contacts are gathered in the same call even when
    // it is false, so they have to be read from the contact list.
    EXPECT_FALSE(field.Evaluate(16, 16)) << "the static answer: unbound, nothing moved";
    ASSERT_GT(field.GetNumContacts(), 0);
    EXPECT_LE(field.GetNumContacts(), wqPhysics_StaticForceField::MAX_CONTACTS);
    EXPECT_EQ(field.GetContact(0).entityNum, crate->entityNumber);
    EXPECT_EQ(crateContacts.GetNumContactEntities(), 1);

    box.MoveTo(zkVec3(60, 0, 0));
    // A new evaluation first clears the old contacts, which also takes the owner off the crate's
    // list, and then finds nothing at the new distance.
    EXPECT_FALSE(field.EvaluateContacts());
    EXPECT_EQ(crateContacts.GetNumContactEntities(), 0) << "clearing withdrew the owner from the crate";
    crate->SetPhysics(nullptr);
}

TEST_F(ForceField, ARemovedEntityLeavesADeadHandleThatTheNextWalkDrops) {
    zkEntity* crate = Crate("crate", zkVec3(16, 0, 0));
    zkEntity* other = SpawnNamed("other");
    field.AddContactEntity(crate);
    field.AddContactEntity(other);
    // Adding the crate a second time leaves the count at two, since an entity is listed once.
    field.AddContactEntity(crate);
    EXPECT_EQ(field.GetNumContactEntities(), 2);
    delete crate;
    EXPECT_EQ(field.GetNumContactEntities(), 2);
    // Deleting the crate did not shorten the list, because its handle stayed behind. Walking the
    // list is what finds that the handle no longer leads to an entity and drops it.
    field.ActivateContactEntities();
    EXPECT_EQ(field.GetNumContactEntities(), 1);
    field.RemoveContactEntity(other);
    EXPECT_EQ(field.GetNumContactEntities(), 0);
}

TEST_F(ForceField, TheListsGoThroughTheSaveStream) {
    Crate("crate", zkVec3(16, 0, 0));
    zkEntity* other = SpawnNamed("other");
    field.EvaluateContacts();
    field.AddContactEntity(other);
    std::string bytes;
    {
        zkFile_Memory out("save");
        zkSaveGame writer(&out);
        field.Save(&writer);
        // The bytes are copied out before the writer and its file go out of scope, so the string
        // holds the field's record alone.
        bytes.assign(out.GetDataPtr(), out.Length());
    }
    wqPhysics_StaticForceField restored;
    zkFile_Memory file("save", bytes.data(), static_cast<int>(bytes.size()));
    zkRestoreGame savefile(&file);
    restored.Restore(&savefile);
    // Without at least one contact the loop below would compare nothing and still pass.
    ASSERT_GT(field.GetNumContacts(), 0);
    ASSERT_EQ(restored.GetNumContacts(), field.GetNumContacts());
    for (int i = 0; i < field.GetNumContacts(); i++) {
        EXPECT_EQ(restored.GetContact(i).entityNum, field.GetContact(i).entityNum);
        EXPECT_EQ(restored.GetContact(i).normal, field.GetContact(i).normal);
        EXPECT_EQ(restored.GetContact(i).point, field.GetContact(i).point);
    }
    // The crate touches the field and is saved among the contacts. The one entry here is the
    // entity that was added by hand.
    EXPECT_EQ(restored.GetNumContactEntities(), 1);
    EXPECT_EQ(savefile.BytesLeft(), 0);
}

}  // namespace
