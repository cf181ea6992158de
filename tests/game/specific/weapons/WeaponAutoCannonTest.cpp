// The autocannon: the heat's range and shader parameter, venting steam
// above the threshold and only once the earlier puffs are gone, the server's
// overheat on clients, the spark beam of the local wielder only, and the heat
// in snapshots; then the crawler grenade weapon's blood spray and the
// alternate mode it sends.

#include <gtest/gtest.h>

#include <cmath>

#include <string>
#include <vector>

#include "baselib/message/BitMsg.h"
#include "baselib/extras/BitPacking.h"
#include "game/physics/Physics.h"
#include "game/specific/weapons/BeamSystem.h"
#include "game/specific/weapons/WeaponAutoCannon.h"
#include "game/specific/weapons/WeaponCrawlerGrenade.h"
#include "tests/game/specific/weapons/GunsFixture.h"
#include "tests/game/support/CarrySnapshot.h"

namespace gameweapontest {

// Runs the autocannon and the crawler grenade weapon through script events, a network event and
// snapshots, and checks the heat, sounds, spark beam and blood sprays that result. Two subclasses
// turn the sound and effect calls into lists of strings, so a test reads what the weapon asked
// for. The fixture spawns them through one template that swaps the spawn class of a weapon
// definition, gives them the player as owner and then sets them up. The flags in gameLocal decide
// whether a step runs as server, client or single player, so where a test raises them, before or
// after the set-up, matters.
class VentingCannon : public wqWeaponAutoCannon {
    ZK_CLASS_PROTOTYPE(VentingCannon)

public:
    // Returning true reports the sound as started. The length pointer is left unwritten, so a
    // caller that reads it finds what it put there itself.
    bool StartSound(const char* soundName, int channel, int, bool, int*) override {
        sounds.push_back(std::string(soundName) + " " + std::to_string(channel));
        return true;
    }
    // An entry is the sound name, a space and the channel, such as "snd_steam_vent 3". Nothing
    // clears the list, so an unchanged size shows that a call was silent.
    std::vector<std::string> sounds;
};

// The crawler grenade weapon with the points its blood effects would start from.
class BleedingGun : public wqWeaponCrawlerGrenade {
    ZK_CLASS_PROTOTYPE(BleedingGun)

public:
    // Nothing is spawned: the call leaves the prefix and the origin without decimals, so the
    // number of entries is the number of effects asked for.
    void SpawnFxPrefix(const char* prefix, const zkVec3& origin, const zkMat3&, const wqFxInfo*, const zkEventDef*,
                       bool) override {
        sprays.push_back(std::string(prefix) + " " + origin.ToString(0));
    }
    std::vector<std::string> sprays;
};

// The declarations make both types known under the names that the "spawnclass" strings below use.
// Their event tables are empty, so events are answered by the parent weapons.
ZK_CLASS_DECLARATION(wqWeaponAutoCannon, VentingCannon)
ZK_END_CLASS

ZK_CLASS_DECLARATION(wqWeaponCrawlerGrenade, BleedingGun)
ZK_END_CLASS

namespace {

// The crawler grenade test uses this fixture too, since the spawn helper takes any weapon class.
class GameAutoCannon : public GunsWorld {
protected:
    // Spawns a weapon definition as the class T and returns it owned by the player and ready for
    // use.
    template <class T>
    T* Special(const char* defName, const char* spawnClass, const char* name) {
        zkDict args;
        args.Set("classname", defName);
        // Set among the spawn arguments, this key goes before the definition's own, so the
        // recording subclass is built with the real weapon's data.
        args.Set("spawnclass", spawnClass);
        args.Set("name", name);
        zkEntity* ent = nullptr;
        EXPECT_TRUE(gameLocal.SpawnEntityDef(args, &ent));
        // The cast is unchecked: spawnClass must name T or a class derived from it.
        auto* gun = static_cast<T*>(ent);
        // The owner has to be known before the set-up, because the set-up decides by the owner
        // whether a spark beam is made.
        gun->SetOwner(player);
        gun->SetupWeapon(defName);
        zkEvent::ServiceEvents();
        return gun;
    }
    VentingCannon* Cannon(const char* name = "cannon") {
        return Special<VentingCannon>("weaponobj_cannon", "VentingCannon", name);
    }
    // The amount is a change and not a level: it is added to the present heat, and the sum is held
    // between 0 and 1.
    void Heat(wqWeapon* gun, float amount) { gun->ProcessEvent(Event("adjustHeat"), amount); }
    // Whether anything happens depends on the heat and the live puffs, so a test has to read the
    // sounds afterwards.
    void Vent(wqWeapon* gun) { gun->ProcessEvent(Event("spawnRearGasFX")); }
};

TEST_F(GameAutoCannon, HeatStaysBetweenZeroAndOneAndShowsInShaderParameterSix) {
    VentingCannon* cannon = Cannon();
    // The steps build on each other: 0 + 0.25 is 0.25, 5.25 is cut to 1, 1 - 0.5 is 0.5, and -8.5
    // is raised to 0.
    const struct {
        float adjust;
        float expected;
    } steps[] = {{0.25f, 0.25f}, {5.0f, 1.0f}, {-0.5f, 0.5f}, {-9.0f, 0.0f}};
    for (const auto& step : steps) {
        Heat(cannon, step.adjust);
        EXPECT_FLOAT_EQ(cannon->GetHeat(), step.expected) << step.adjust;
        EXPECT_FLOAT_EQ(cannon->GetRenderEntity()->materialParms[6], step.expected) << step.adjust;
        cannon->ProcessEvent(Event("getHeatLevel"));
        EXPECT_FLOAT_EQ(ReturnedFloat(), step.expected);
    }
}

TEST_F(GameAutoCannon, AMultiplayerClientNeverChangesItsOwnHeat) {
    VentingCannon* cannon = Cannon();
    // Raised after the set-up, so the cannon itself is built as in single player and just the heat
    // event meets the client rule.
    gameLocal.isMultiplayer = true;
    gameLocal.isClient = true;
    Heat(cannon, 0.5f);
    EXPECT_EQ(cannon->GetHeat(), 0.0f);
}

TEST_F(GameAutoCannon, SteamVentsOnlyAboveTheThresholdAndNotWhileEarlierPuffsLive) {
    VentingCannon* cannon = Cannon();
    Heat(cannon, 0.5f);
    Vent(cannon);
    EXPECT_TRUE(cannon->sounds.empty()) << "heat exactly at the threshold vents nothing";
    // The heat is now 0.6, past the threshold of 0.5.
    Heat(cannon, 0.1f);
    Vent(cannon);
    EXPECT_EQ(cannon->sounds, std::vector<std::string>{"snd_steam_vent 3"});
    // A plain entity can play the puff, since what blocks the vent is that the assigned entity
    // still exists.
    zkEntity* puff = SpawnAt("mark_plain", zkVec3(0, 0, 0), "puff");
    cannon->ProcessEvent(Event("<assignLeftRearFx>"), puff);
    Vent(cannon);
    EXPECT_EQ(cannon->sounds.size(), 1u) << "a live puff blocks the next vent";
    // The removal is a posted event, so the puff is gone only after the events have been serviced;
    // venting before that would still be blocked.
    puff->PostEventMS(&EV_Remove, 0);
    zkEvent::ServiceEvents();
    // 0.6 + 1.0 is held at 1, and at full heat the vent ends with the overheat sound in place of
    // the steam sound.
    Heat(cannon, 1.0f);
    Vent(cannon);
    EXPECT_EQ(cannon->sounds.back(), "snd_overheat 3");
}

TEST_F(GameAutoCannon, TheServersOverheatEventForcesTheStateOnAClient) {
    VentingCannon* cannon = Cannon();
    gameLocal.isMultiplayer = true;
    gameLocal.isClient = true;
    // The overheat event carries no data; the message exists because the call needs one.
    zkBitMsg empty;
    uint8_t byte = 0;
    empty.Init(&byte, 1);
    EXPECT_TRUE(cannon->ClientReceiveEvent(wqWeaponAutoCannon::EVENT_OVERHEAT, gameLocal.time, empty));
    // The state is forced by the event alone. The client's heat is still 0, so a state derived
    // from heat would not change here.
    EXPECT_EQ(cannon->GetHeat(), 0.0f);
    // The event only asks for the new state; the state machine has to run before the script enters
    // it and counts the overheat.
    cannon->RunStateMachine();
    EXPECT_EQ(std::string(cannon->GetState().c_str()), "OverHeated");
    EXPECT_EQ(ScriptFloat(cannon, "overheats"), 1.0f);
}

TEST_F(GameAutoCannon, AnOverheatBeforeTheCannonIsSetUpIsDroppedAndItsSetUpRaisesIt) {
    gameLocal.isMultiplayer = true;
    gameLocal.isClient = true;
    // Spawned by hand because Cannon() would also set the weapon up, and this test needs the time
    // between the two.
    zkDict args;
    args.Set("classname", "weaponobj_cannon");
    args.Set("spawnclass", "VentingCannon");
    args.Set("name", "waiting");
    zkEntity* ent = nullptr;
    ASSERT_TRUE(gameLocal.SpawnEntityDef(args, &ent));
    auto* cannon = static_cast<VentingCannon*>(ent);
    zkBitMsg empty;
    uint8_t byte = 0;
    empty.Init(&byte, 1);
    bool taken = false;
    EXPECT_EQ(ErrorOf([&] { taken = cannon->ClientReceiveEvent(wqWeaponAutoCannon::EVENT_OVERHEAT, 0, empty); }), "");
    EXPECT_TRUE(taken) << "a cannon without its script takes the event and drops it";
    cannon->SetOwner(player);
    cannon->SetupWeapon("weaponobj_cannon");
    zkEvent::ServiceEvents();
    cannon->RunStateMachine();
    // The dropped event is not kept for later: after the set-up the script is neither in the state
    // nor has it counted an overheat.
    EXPECT_NE(std::string(cannon->GetState().c_str()), "OverHeated");
    EXPECT_EQ(ScriptFloat(cannon, "overheats"), 0.0f);
}

TEST_F(GameAutoCannon, OnlyTheLocalPlayersOwnCannonMakesTheSpark) {
    VentingCannon* mine = Cannon();
    ASSERT_NE(mine->GetSparkBeam(), nullptr);
    EXPECT_FALSE(mine->GetSparkBeam()->IsNetworkSynced()) << "the spark is this machine's own";
    // The view id is the entity number plus one, so that entity 0 does not give 0, which restricts
    // nothing.
    EXPECT_EQ(mine->GetSparkBeam()->GetRenderEntity()->surfaceOnlyInViewID, player->entityNumber + 1);
    // The owner stays the same player, but the local client is now another one, so the second
    // cannon counts as a remote player's.
    gameLocal.localClientNum = 3;
    gameLocal.isClient = true;
    VentingCannon* theirs = Cannon("theirs");
    EXPECT_EQ(theirs->GetSparkBeam(), nullptr);
}

// On a multiplayer client the wielder's own cannon is still the server's entity, whose posted events the client
// drops: the spark must not wait for one.
TEST_F(GameAutoCannon, OnAClientTheWieldersOwnCannonMakesItsSparkAsAClientEntity) {
    // Raised before the cannon is made, since the set-up on a client is what is tested here.
    gameLocal.isMultiplayer = true;
    gameLocal.isClient = true;
    VentingCannon* mine = Cannon();
    wqBeamSystem* spark = mine->GetSparkBeam();
    ASSERT_NE(spark, nullptr);
    EXPECT_TRUE(spark->entityFlags.clientSpawned);
    EXPECT_FALSE(spark->IsNetworkSynced());
    EXPECT_EQ(spark->GetRenderEntity()->surfaceOnlyInViewID, player->entityNumber + 1);
    // The handle is kept in place of the pointer because the second set-up deletes this beam; a
    // handle to a deleted entity resolves to null.
    const int first = gameLocal.HandleOf(spark);
    mine->SetupWeapon("weaponobj_cannon");
    zkEvent::ServiceEvents();
    EXPECT_NE(gameLocal.HandleOf(mine->GetSparkBeam()), first) << "a new set-up makes a new spark";
    EXPECT_EQ(gameLocal.EntityForHandle(first), nullptr) << "and the old one goes";
}

TEST_F(GameAutoCannon, TheSparkShowsWhileItsJointsAreCloseEnoughAndSpansThem) {
    VentingCannon* cannon = Cannon();
    wqBeamSystem* spark = cannon->GetSparkBeam();
    ASSERT_NE(spark, nullptr);
    // Hidden first, so that a visible beam afterwards must come from the Ticker call.
    spark->Hide();
    cannon->Ticker();
    EXPECT_FALSE(spark->IsHidden()) << "the joints lie within the gap of 8";
    EXPECT_EQ(cannon->GetRenderEntity()->materialParms[7], 1.0f);
    zkVec3 barrel;
    zkVec3 flash;
    zkMat3 axis;
    cannon->GetJointWorldTransformByName("barrel", barrel, axis);
    cannon->GetJointWorldTransformByName("flash", flash, axis);
    // The beam starts at the barrel joint and ends at the flash joint; the weapon moves both ends
    // itself.
    EXPECT_TRUE(spark->GetPhysics()->GetOrigin().Compare(barrel, 0.01f));
    EXPECT_TRUE(spark->GetTargetLocation().Compare(flash, 0.01f));
}

TEST_F(GameAutoCannon, HeatTravelsInSnapshots) {
    VentingCannon* server = Cannon();
    VentingCannon* client = Cannon("client");
    Heat(server, 0.75f);
    CopySnapshot(server, client);
    EXPECT_FLOAT_EQ(client->GetHeat(), 0.75f);
    EXPECT_FLOAT_EQ(client->GetRenderEntity()->materialParms[6], 0.75f);
}

// A heat that is no number, infinite or absurd fails the read with the game error of a bad snapshot; a sound one
// glows on the client's barrel.
TEST_F(GameAutoCannon, AHeatThatIsNoUsableNumberFailsTheSnapshot) {
    // The last value is finite but far out of range, so a check for finite numbers alone would let
    // it through.
    const struct {
        float heat;
        bool refused;
    } cases[] = {{0.5f, false}, {std::nanf(""), true}, {INFINITY, true}, {-1e30f, true}};
    VentingCannon* server = Cannon();
    VentingCannon* client = Cannon("client");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.heat);
        const std::string error = SnapshotReadError([&] {
            ReadRawSnapshot(*client, [&](zkBitMsgDelta& msg) {
                // The qualified call writes just the base weapon's part. The heat's 32 bits must
                // follow directly, as the cannon's reader takes them next, and writing them raw
                // lets a bad value into the stream.
                server->wqWeapon::WriteToSnapshot(msg);
                msg.WriteBits(FloatBits(c.heat), 32);
            });
        });
        if (c.refused) {
            EXPECT_NE(error.find("is not a number within"), std::string::npos) << error;
            // After a failed read the client's heat is not looked at, since the read stopped part
            // way.
            continue;
        }
        EXPECT_EQ(error, "");
        EXPECT_FLOAT_EQ(client->GetHeat(), c.heat);
        EXPECT_FLOAT_EQ(client->GetRenderEntity()->materialParms[6], c.heat);
    }
}

// ---- the crawler grenade weapon ----

TEST_F(GameAutoCannon, BloodSpraysFromTheModesJointsAndTheModeTravels) {
    BleedingGun* server = Special<BleedingGun>("weaponobj_crawlergun", "BleedingGun", "server");
    BleedingGun* client = Special<BleedingGun>("weaponobj_crawlergun", "BleedingGun", "client");
    // The list is emptied before the event, so the size returned is that of one spray and not a
    // running total.
    const auto sprayAt = [](BleedingGun* gun) {
        gun->sprays.clear();
        gun->ProcessEvent(Event("spawnBloodSpray"));
        return gun->sprays.size();
    };
    EXPECT_EQ(sprayAt(client), 2u) << "two normal joints";
    *server->scriptObject.GetVariable("WEAPON_ALTMODE", KIND_BOOLEAN) = 1;
    // The mode was set in the server's script object alone, so the client can know it only from
    // this snapshot.
    CopySnapshot(server, client);
    EXPECT_TRUE(client->IsAltMode());
    EXPECT_EQ(sprayAt(client), 1u) << "one alternate joint";
    BleedingGun* dry = Special<BleedingGun>("weaponobj_dryrawler", "BleedingGun", "dry");
    *dry->scriptObject.GetVariable("WEAPON_ALTMODE", KIND_BOOLEAN) = 1;
    EXPECT_EQ(sprayAt(dry), 0u) << "no alternate joints, no blood";
}

}  // namespace
}  // namespace gameweapontest
