// The weapon on the wire (snapshot fields and client events) and in save
// games, each round trip compared field by field and played on afterwards.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "baselib/message/BitMsg.h"
#include "framework/DeclManager.h"
#include "game/GameLocal.h"
#include "tests/game/weapons/WeaponFixture.h"
#include "tests/game/support/SnapshotBuffer.h"

namespace weapontest {
namespace {

using WeaponNetwork = WeaponWorld;
using Fields = std::vector<std::pair<std::string, std::string>>;

std::string Text(const zkVec3& v) { return v.ToString(); }
std::string Text(const zkMat3& m) {
    return std::string(m[0].ToString()) + " / " + m[1].ToString() + " / " + m[2].ToString();
}
// Just the origin, axis, extents and material parameters take part in the comparison. A stream
// prints floats with six significant digits by default, so a smaller difference between two lights
// does not show.
std::string Text(const renderLightParms_t& light) {
    std::ostringstream out;
    out << Text(light.origin) << " " << Text(light.axis) << " " << Text(light.radiusExtents);
    for (float parm : light.materialParms) {
        out << " " << parm;
    }
    return out.str();
}

// The saved fields of the weapon as texts, in the save's order.
Fields SavedFields(WeaponProbe* gun) {
    // One helper serves ints, bools and floats, as std::to_string picks its overload by type: true
    // becomes 1, and 48.0f becomes 48.000000. Floats therefore compare to six decimals.
    auto n = [](auto value) { return std::to_string(value); };
    // Entities and definitions are written by name, because their addresses change when the game
    // is loaded; a missing one reads none. The world model is compared by its handle number, so a
    // load has to bring it back under the same handle.
    return {
        {"status", n(gun->status)},
        {"idealState", gun->idealState.c_str()},
        {"animBlendFrames", n(gun->animBlendFrames)},
        {"animDoneTime", n(gun->animDoneTime)},
        {"scriptLinked", n(gun->scriptLinked)},
        {"owner", gun->GetOwner() != nullptr ? gun->GetOwner()->GetName() : "none"},
        {"worldModel", n(gun->worldModel)},
        {"playerViewOrigin", Text(gun->playerViewOrigin)},
        {"playerViewAxis", Text(gun->playerViewAxis)},
        {"viewWeaponOrigin", Text(gun->viewWeaponOrigin)},
        {"viewWeaponAxis", Text(gun->viewWeaponAxis)},
        {"muzzleOrigin", Text(gun->muzzleOrigin)},
        {"weaponDef", gun->GetWeaponDef() != nullptr ? gun->GetWeaponDef()->GetName() : "none"},
        {"meleeDistance", n(gun->meleeDistance)},
        {"meleeDefName", gun->meleeDefName.c_str()},
        {"brassDelay", n(gun->brassDelay)},
        {"muzzleFlash", Text(gun->muzzleFlash)},
        {"worldMuzzleFlash", Text(gun->worldMuzzleFlash)},
        {"muzzleFlashEnd", n(gun->muzzleFlashEnd)},
        {"lightOn", n(gun->lightOn)},
        {"silentFire", n(gun->silentFire)},
        {"kickEndTime", n(gun->kickEndTime)},
        {"muzzleKickTime", n(gun->muzzleKickTime)},
        {"muzzleKickMaxTime", n(gun->muzzleKickMaxTime)},
        {"ammoType", n(gun->ammoType)},
        {"ammoRequired", n(gun->ammoRequired)},
        {"clipSize", n(gun->clipSize)},
        {"ammoClip", n(gun->ammoClip)},
        {"powerAmmo", n(gun->powerAmmo)},
        {"barrelJointView", n(gun->barrelJointView)},
        {"flashJointView", n(gun->flashJointView)},
        {"ejectJointView", n(gun->ejectJointView)},
        {"launchTime", n(gun->launchTime)},
        {"strikeTime", n(gun->strikeTime)},
        {"strikePos", Text(gun->strikePos)},
        {"nextStrikeTime", n(gun->nextStrikeTime)},
        {"projectileEnt", gun->PendingProjectile() != nullptr ? gun->PendingProjectile()->GetName() : "none"},
        {"projectileDict", gun->projectileDict.GetString("classname")},
        {"brassDict", gun->brassDict.GetString("classname")},
    };
}

// The size check comes first because the loop indexes both lists together. The loop uses EXPECT,
// so one run reports every field that differs, with its name.
void ExpectSameFields(const Fields& before, const Fields& after) {
    ASSERT_EQ(before.size(), after.size());
    for (size_t i = 0; i < before.size(); i++) {
        EXPECT_EQ(after[i].second, before[i].second) << before[i].first;
    }
}

// ---- snapshots ----

TEST_F(WeaponNetwork, ASnapshotCarriesTheClipTheWorldModelTheLightAndFiring) {
    WeaponProbe* server = EquippedGun(50, "server gun");
    WeaponProbe* client = EquippedGun(50, "client gun");
    server->ammoClip = 5;
    server->lightOn = true;
    server->isFiring = true;
    SnapshotBuffer buffer;
    server->WriteToSnapshot(buffer.Writing());
    // Seven bits of clip, 32 of world-model handle and one bit each for the light and firing make
    // 41. A changed width has to be made in the writer and the reader alike, or the bits behind it
    // shift.
    EXPECT_EQ(buffer.msg.GetNumBitsWritten(), 7 + 32 + 1 + 1);
    client->ReadFromSnapshot(buffer.Reading());
    EXPECT_EQ(client->ammoClip, 5);
    EXPECT_EQ(client->worldModel, server->worldModel);
    EXPECT_TRUE(client->IsFiring());
    EXPECT_FALSE(client->IsLightOn()) << "a snapshot never switches the light itself";
    EXPECT_EQ(client->ScriptBool("WEAPON_RELOAD"), 1) << "a light bit that disagrees raises the reload request";
    // The request is taken back by hand to see whether the next read raises it again. The client's
    // light is still off and the snapshot's bit still on, so it does.
    client->SetScriptBool("WEAPON_RELOAD", false);
    client->ReadFromSnapshot(buffer.Reading());
    EXPECT_EQ(client->ScriptBool("WEAPON_RELOAD"), 1) << "on every read";
}

TEST_F(WeaponNetwork, AClipBeyondTheFieldIsSentAsItsNearestValue) {
    // A signed seven-bit field holds -64 to 63. Cutting 64 down to seven bits would make it -64,
    // and 200 would arrive as 200 - 128 - 128 = -56, so the value has to be clamped before it is
    // packed. The rows stand on both sides of each limit.
    const struct {
        int clip;
        int arrives;
    } cases[] = {{63, 63}, {64, 63}, {200, 63}, {0, 0}, {-64, -64}, {-65, -64}};
    WeaponProbe* server = EquippedGun(50, "server gun");
    WeaponProbe* client = EquippedGun(50, "client gun");
    for (const auto& c : cases) {
        server->ammoClip = c.clip;
        SnapshotBuffer buffer;
        server->WriteToSnapshot(buffer.Writing());
        client->ReadFromSnapshot(buffer.Reading());
        EXPECT_EQ(client->ammoClip, c.arrives) << c.clip;
    }
}

TEST_F(WeaponNetwork, AWorldModelTheClientDoesNotHaveKeepsTheOldOne) {
    WeaponProbe* server = EquippedGun(50, "server gun");
    WeaponProbe* client = EquippedGun(50, "client gun");
    const int own = client->worldModel;
    // A handle keeps the entity's slot in its low GENTITYNUM_BITS bits and the spawn number above
    // them. Adding 1 << GENTITYNUM_BITS leaves the slot alone and raises the spawn number by one,
    // so the slot is occupied but by another spawn.
    server->worldModel = gameLocal.HandleOf(server->GetWorldModel()) + (1 << GENTITYNUM_BITS);
    SnapshotBuffer buffer;
    server->WriteToSnapshot(buffer.Writing());
    client->ReadFromSnapshot(buffer.Reading());
    EXPECT_EQ(client->worldModel, own) << "a spawn number the slot does not have names nothing here";
}

// The weapon deletes its world model, so a handle naming an entity of any
// other class is no world model: not the weapon itself (its deletion would
// delete it again), another weapon or its owner.
TEST_F(WeaponNetwork, AWorldModelThatIsNoWorldModelKeepsTheOldOne) {
    WeaponProbe* server = EquippedGun(50, "server gun");
    WeaponProbe* client = EquippedGun(50, "client gun");
    zkEntity* own = client->GetWorldModel();
    ASSERT_NE(own, nullptr);
    const struct {
        const char* what;
        zkEntity* named;
    } cases[] = {{"the weapon itself", client}, {"another weapon", server}, {"its owner", player}};
    for (const auto& c : cases) {
        server->worldModel = gameLocal.HandleOf(c.named);
        SnapshotBuffer buffer;
        server->WriteToSnapshot(buffer.Writing());
        client->ReadFromSnapshot(buffer.Reading());
        EXPECT_EQ(client->GetWorldModel(), own) << c.what;
    }
    // A save can name the weapon itself too: it then has no world model, and
    // deleting it leaves the others alone.
    client->worldModel = gameLocal.HandleOf(client);
    EXPECT_EQ(client->GetWorldModel(), nullptr);
    // The slot number is read before the delete, so the check below needs no look into an entity
    // that might be gone. The weapon's handle no longer names the old model, so the model outlives
    // it.
    const int ownNumber = own->entityNumber;
    delete client;
    EXPECT_EQ(gameLocal.entities[ownNumber], own);
    EXPECT_NE(gameLocal.GetLocalPlayer(), nullptr);
}

TEST_F(WeaponNetwork, AnotherPlayersFiringStartsItsFireStateOnce) {
    WeaponProbe* server = EquippedGun(50, "server gun");
    WeaponProbe* client = EquippedGun(50, "client gun");
    server->isFiring = true;
    SnapshotBuffer buffer;
    server->WriteToSnapshot(buffer.Writing());

    client->ReadFromSnapshot(buffer.Reading());
    EXPECT_EQ(client->ScriptBool("WEAPON_NETFIRING"), 0) << "the local player's own weapon predicts itself";
    EXPECT_NE(client->idealState, "Fire");

    // With another local client number the same owner counts as a remote player. WEAPON_NETFIRING
    // is still clear from the first read, so this read takes the firing bit as a start, asks for
    // Fire and sets the flag.
    gameLocal.localClientNum = 1;
    client->ReadFromSnapshot(buffer.Reading());
    EXPECT_EQ(client->idealState, "Fire");
    EXPECT_EQ(client->ScriptBool("WEAPON_NETFIRING"), 1);
    // The state is moved off Fire by hand: with the flag already set, a further read must not ask
    // for Fire again, or each snapshot during a burst would start the state anew.
    client->idealState = "Idle";
    client->ReadFromSnapshot(buffer.Reading());
    EXPECT_EQ(client->idealState, "Idle") << "already firing";
}

TEST_F(WeaponNetwork, ReloadEventsReachTheScriptWhileFresh) {
    WeaponProbe* gun = EquippedGun();
    uint8_t storage[16];
    zkBitMsg empty;
    empty.Init(storage, sizeof(storage));
    // Raised beforehand so that a fresh reload can be seen to take back a pending end of reload.
    gun->SetScriptBool("WEAPON_NETENDRELOAD", true);
    // An event 1000 ms old is too old and one of 999 ms still counts. The stale event returns true
    // as well: it was recognised, though nothing came of it.
    EXPECT_TRUE(gun->ClientReceiveEvent(zkWeapon::EVENT_RELOAD, gameLocal.time - 1000, empty));
    EXPECT_EQ(gun->ScriptBool("WEAPON_NETRELOAD"), 0) << "a second old: dropped";
    EXPECT_TRUE(gun->ClientReceiveEvent(zkWeapon::EVENT_RELOAD, gameLocal.time - 999, empty));
    EXPECT_EQ(gun->ScriptBool("WEAPON_NETRELOAD"), 1);
    EXPECT_EQ(gun->ScriptBool("WEAPON_NETENDRELOAD"), 0);
    EXPECT_TRUE(gun->ClientReceiveEvent(zkWeapon::EVENT_ENDRELOAD, gameLocal.time, empty));
    EXPECT_EQ(gun->ScriptBool("WEAPON_NETENDRELOAD"), 1);
}

TEST_F(WeaponNetwork, ASkinEventOfNoSkinBaresBothModels) {
    WeaponProbe* gun = EquippedGun();
    uint8_t storage[16];
    zkBitMsg msg;
    msg.Init(storage, sizeof(storage));
    // The payload is one 32-bit skin index, where -1 stands for no skin.
    msg.WriteBits(-1, 32);
    msg.RestartReading();
    gun->GetRenderEntity()->materialParms[7] = 0.5f;
    EXPECT_TRUE(gun->ClientReceiveEvent(zkWeapon::EVENT_CHANGESKIN, gameLocal.time, msg));
    EXPECT_EQ(gun->GetSkin(), nullptr);
    EXPECT_EQ(gun->GetWorldModel()->GetSkin(), nullptr);
    EXPECT_EQ(msg.GetNumBitsRead(), 32);
}

// A server's skin index this machine has no skin for is no skin, and the client plays on.
TEST_F(WeaponNetwork, ASkinEventPastTheClientsSkinsBaresBothModels) {
    WeaponProbe* gun = EquippedGun();
    const int skins = declManager->GetNumDecls(DECL_SKIN);
    // Indices run from 0 to skins - 1, so skins is the first one out of range: with 3 skins, 3 and
    // 4 name nothing. The last value is the largest int.
    for (const int index : {skins, skins + 1, 0x7FFFFFFF}) {
        SCOPED_TRACE("index " + std::to_string(index));
        uint8_t storage[16];
        zkBitMsg msg;
        msg.Init(storage, sizeof(storage));
        msg.WriteBits(index, 32);
        msg.RestartReading();
        EXPECT_TRUE(gun->ClientReceiveEvent(zkWeapon::EVENT_CHANGESKIN, gameLocal.time, msg));
        EXPECT_EQ(gun->GetSkin(), nullptr);
        EXPECT_EQ(gun->GetWorldModel()->GetSkin(), nullptr);
    }
    Frame();
    EXPECT_EQ(gun->GetSkin(), nullptr);
}

// ---- save games ----

TEST_F(WeaponNetwork, ASaveRestoresEveryFieldAndTheWeaponFiresOn) {
    WeaponProbe* gun = EquippedGun(50);
    gun->Show();
    gun->ammoType = SHELLS;
    gun->ammoRequired = 0;
    // From here to the kick times the numbers all differ, so two fields that changed places
    // between writing and reading would show up in the comparison.
    gun->clipSize = 12;
    gun->ammoClip = 9;
    gun->meleeDistance = 48.0f;
    gun->meleeDefName = "damage_melee_tester";
    gun->brassDelay = 40;
    gun->muzzleKickTime = 30;
    gun->muzzleKickMaxTime = 90;
    gun->flashJointView = gun->animator.GetJointHandle("flash");
    gun->ejectJointView = gun->animator.GetJointHandle("eject");
    gun->playerViewAxis = zkAngles(10, 30, 0).ToMat3();
    gun->ProcessEvent(Event("setLightParm"), 7, 0.75f);
    gun->ProcessEvent(Event("weaponState"), "Fire", 2);
    Launch(gun, 2, 4.0f, 0.0f, 1.0f, 1.0f);
    // Called after Launch, since a launch uses up a projectile made in advance. This one stays
    // pending, so projectileEnt is saved as a real entity and not as none.
    Call(gun, "createProjectile");
    Frame();
    const Fields before = SavedFields(gun);

    ASSERT_TRUE(LoadGunRoom(Save()));
    // Loading replaces the entities, so gun must not be used from here on and the restored weapon
    // is found by name. The cast relies on that name belonging to a WeaponProbe.
    auto* restored = static_cast<WeaponProbe*>(gameLocal.FindEntity("gun"));
    ASSERT_NE(restored, nullptr);
    ExpectSameFields(before, SavedFields(restored));
    EXPECT_EQ(restored->ScriptFloat("inits"), 1.0f) << "the script object comes back";
    // SavedFields looks at the dictionary's classname alone, so a second key is checked here.
    EXPECT_EQ(restored->projectileDict.GetString("clipmodel"), std::string("models/test_box2"))
        << "the projectile dictionary is the definition's again";

    Frame();
    const size_t shots = Projectiles().size();
    Launch(restored, 3, 4.0f, 0.0f, 1.0f, 1.0f);
    EXPECT_EQ(Projectiles().size(), shots + 2) << "the one made in advance and two more";
    restored->RaiseWeapon();
    EXPECT_EQ(restored->ScriptBool("WEAPON_RAISEWEAPON"), 1) << "the script fields are linked again";
}

TEST_F(WeaponNetwork, AWeaponSpawnedFromItsDefinitionSavesAndLoadsAgain) {
    SpawnGun("weapon_tester", "spawned gun");
    ASSERT_TRUE(LoadGunRoom(Save()));
    auto* restored = static_cast<WeaponProbe*>(gameLocal.FindEntity("spawned gun"));
    ASSERT_NE(restored, nullptr);
    ASSERT_NE(restored->GetWeaponDef(), nullptr);
    EXPECT_STREQ(restored->GetWeaponDef()->GetName(), "weapon_tester");
    EXPECT_EQ(restored->brassDict.GetString("classname"), std::string("brass_tester"));
    EXPECT_EQ(restored->GetOwner(), nullptr);
    Frame();
    EXPECT_TRUE(restored->IsHolstered());
}

TEST_F(WeaponNetwork, ALightHandleOfTheSavedWorldIsNeverFreedInTheLoadedOne) {
    WeaponProbe* gun = EquippedGun();
    // No light was added; 3 is written in so that the save carries a handle other than -1.
    gun->nozzleGlowHandle = 3;
    const std::string bytes = Save();
    // Set back before loading, because the load removes this gun, and a handle other than -1 would
    // count as a light to free.
    gun->nozzleGlowHandle = -1;
    ASSERT_TRUE(LoadGunRoom(bytes));
    auto* restored = static_cast<WeaponProbe*>(gameLocal.FindEntity("gun"));
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->nozzleGlowHandle, -1);
    renderWorld.lightDefCalls.clear();
    restored->Clear();
    EXPECT_TRUE(renderWorld.lightDefCalls.empty());
}

TEST_F(WeaponNetwork, ASaveWithoutTheWeaponThreadFailsToLoad) {
    WeaponProbe* gun = EquippedGun();
    zkThread* thread = gun->thread;
    // The thread is taken away just while the save is written and put back at once, so the live
    // gun is whole again when the load removes it.
    gun->thread = nullptr;
    const std::string bytes = Save();
    gun->thread = thread;
    EXPECT_EQ(ErrorOf([&] { LoadGunRoom(bytes); }), "zkWeapon::Restore: 'gun' has no script thread");
}

// Neither part goes through a save: the definition lookup and the linking of script fields are
// called directly, and the error text is checked.
TEST_F(WeaponNetwork, ARestoreStopsOnAMissingDefinitionOrScriptField) {
    WeaponProbe* gun = SpawnGun();
    EXPECT_EQ(ErrorOf([&] { gun->SetWeaponDef("weapon_nowhere"); }), "weaponDef not found:  weapon_nowhere\n");
    gun->scriptObject.SetType("weapon_missing_fields");
    // The fields are looked up by name in the script object's type. Linking stops at the missing
    // one, naming it and the type, rather than leaving a field that points nowhere.
    EXPECT_EQ(ErrorOf([&] { gun->LinkScriptVariables(); }),
              "Missing 'WEAPON_RELOAD' field in script object 'weapon_missing_fields'");
}

}  // namespace
}  // namespace weapontest
