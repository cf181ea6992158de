// The game player's class registrations and the script events it answers:
// the class tree of the player, bot and proxies, the event table, and the
// handlers built with the player.

#include <gtest/gtest.h>

#include <string>

#include "game/specific/player/Player.h"
#include "game/specific/player/ArtificialPlayer.h"
#include "tests/game/GameWorldFixture.h"
#include "tests/game/player/PlayerWorldFixture.h"

namespace {

// Drives a spawned player through its script events and checks what comes back. The fixture starts
// a tiny map and takes the player of client 0; a test then sends an event with ProcessEvent and
// reads either the player's own fields or the program's return slot. That slot is shared by every
// event, so a returned value has to be read before the next event is sent. The class tree and
// event table tests need no event at all: they ask the registrations directly.
class GamePlayerEvents : public GameWorldTest {
protected:
    void SetUp() override {
        GameWorldTest::SetUp();
        // The definitions go in before the map starts, so they are already there when the player
        // spawns and looks up its ammunition numbers.
        decls.AddDefinitions(R"(entityDef ammo_types { "ammo_none" "0" "ammo_spiritpower" "9" })");
        decls.AddDefinitions(ReadTestData("game/def/damage.def"));
        StartTinyMap();
        player = playertest::SpawnedPlayer(0);
        ASSERT_NE(player, nullptr);
    }

    // The two readers look at the return slot without converting it. Use the one that matches the
    // event's return type: a float 1.0 read as an integer would not be 1.
    float ReturnedFloat() const { return *gameLocal.program.GetReturnDef()->value.floatPtr; }
    int ReturnedEntityNumber() const { return *gameLocal.program.GetReturnDef()->value.intPtr; }

    // Built before SetUp runs, so it is in place by the time the player spawns.
    playertest::PlayerCVarDefaults cvars;
    wqPlayer* player = nullptr;
};

TEST_F(GamePlayerEvents, ThePlayerBotAndProxiesHangInTheClassTree) {
    // Each pair names a class and its direct parent, not just some ancestor. wqMPDeathProxy, for
    // example, reaches wqSpiritProxy only through wqDeathProxy.
    const struct {
        const char* name;
        const char* super;
    } classes[] = {
        {"wqArtificialPlayer", "wqPlayer"}, {"wqPlayer", "zkPlayer"},       {"wqDeathProxy", "wqSpiritProxy"},
        {"wqDeathWalkProxy", "wqSpiritProxy"}, {"wqMPDeathProxy", "wqDeathProxy"},
        {"wqPossessedProxy", "wqSpiritProxy"}, {"wqSpiritProxy", "zkActor"},
    };
    for (const auto& c : classes) {
        const zkTypeRecord* type = zkClass::GetClass(c.name);
        ASSERT_NE(type, nullptr) << c.name;
        ASSERT_NE(type->super, nullptr) << c.name;
        EXPECT_STREQ(type->super->classname, c.super) << c.name;
    }
    // Asked of the class record, so no proxy has to be spawned to learn what it answers.
    EXPECT_TRUE(zkClass::GetClass("wqMPDeathProxy")->RespondsTo(EV_Player_MPCorpseRemove));
    EXPECT_TRUE(zkClass::GetClass("wqDeathWalkProxy")->RespondsTo(EV_Player_SpawnEffect));
    EXPECT_EQ(EV_Player_ProxyOrientToGravity.GetEventNum(), EV_Player_OrientToGravity.GetEventNum())
        << "one name, one event number";
}

TEST_F(GamePlayerEvents, ThePlayerAnswersEveryEventOfItsTable) {
    const char* const names[] = {
        "playWeaponAnim", "<rechargehealth>", "<rechargeRifleAmmo>", "cinematic", "dialogStart", "dialogStop",
        "ridoTunnelMode", "<drainspiritpower>", "<spawndeathwraith>", "prepareToResurrect", "<resurrectScreenFade>",
        "resurrect", "<enterDeathWorld>", "<prepareForDeathWorld>", "<adjustSpiritPowerDeathWalk>",
        "shouldRemainAlignedToAxial", "orientToGravity", "<resetgravity>", "setOverlayMaterial", "setOverlayTime",
        "setOverlayColor", "<ddaHeartBeat>", "<starthudtranslation>", "<unfreeze>", "getSpiritPower",
        "setSpiritPower", "onGround", "lockWeapon", "unlockWeapon", "setPrivateCameraView", "setCinematicFOV",
        "stopSpiritWalk", "damagePlayer", "getSpiritProxy", "isSpiritWalking", "isDeathWalking", "getDDAValue",
        "allowLighter", "disableSpirit", "enableSpirit", "<updateDDA>", "<allowDamage>", "<ignoreDamage>",
        "<respawncleanup>", "returnToWeapon", "canAnimateTorso",
    };
    // Two failures are told apart here: a name that is not registered stops the test at the null
    // check, while a registered event without a handler in the player only fails its own row and
    // the loop goes on.
    for (const char* name : names) {
        const zkEventDef* ev = zkEventDef::FindEvent(name);
        ASSERT_NE(ev, nullptr) << name;
        EXPECT_TRUE(player->RespondsTo(*ev)) << name;
    }
    // A negative case, showing that RespondsTo does not simply say yes to every registered event.
    EXPECT_FALSE(player->RespondsTo(EV_Player_BindUnfroze)) << "the bind master answers that one";
    // Six letters for six arguments: two entities, a vector, a string, a float and an integer. The
    // damage test below builds its argument array in this same order.
    EXPECT_STREQ(EV_Player_DamagePlayer.GetArgFormat(), "eevsfd");
    EXPECT_EQ(EV_Player_GetSpiritProxy.GetReturnType(), 'e');
}

TEST_F(GamePlayerEvents, TheDeathWalkTransitionIsDeathWalkingAndNotSpiritWalking) {
    // The flags are written directly, so no body is left behind and no walk is started. With all
    // three set, only the death walk may answer 1.
    player->enteringDeathWalk = true;
    player->spiritWalking = true;
    player->deathWalking = true;
    player->ProcessEvent(&EV_Player_IsDeathWalking);
    EXPECT_EQ(ReturnedFloat(), 1.0f);
    player->ProcessEvent(&EV_Player_IsSpiritWalking);
    EXPECT_EQ(ReturnedFloat(), 0.0f);
    // Only this flag changes; enteringDeathWalk stays true. The spirit walk answering 1 afterwards
    // shows that deathWalking is what hid it.
    player->deathWalking = false;
    player->ProcessEvent(&EV_Player_IsSpiritWalking);
    EXPECT_EQ(ReturnedFloat(), 1.0f);
}

TEST_F(GamePlayerEvents, ARemovedSpiritProxyIsNone) {
    zkEntity* body = SpawnNamed("body");
    player->spiritProxy = gameLocal.HandleOf(body);
    player->ProcessEvent(&EV_Player_GetSpiritProxy);
    // An entity is returned as its number plus one, which keeps 0 free for none: entity 0 comes
    // back as 1.
    EXPECT_EQ(ReturnedEntityNumber(), body->entityNumber + 1);
    // The player still holds the old handle after this. The event has to find that it no longer
    // leads to an entity and answer 0.
    delete body;
    player->ProcessEvent(&EV_Player_GetSpiritProxy);
    EXPECT_EQ(ReturnedEntityNumber(), 0);
}

TEST_F(GamePlayerEvents, DamagePlayerWithoutAHitLocationHurts) {
    const int before = player->health;
    zkEntity* gun = SpawnNamed("gun");
    const zkVec3 dir(1, 0, 0);
    // The vector is passed by address, so dir must outlive the call. The closing -1 stands for no
    // hit location.
    const zkEventArg args[] = {zkEventArg(gun), zkEventArg(gun), zkEventArg(&dir), zkEventArg("damage_bullet"),
                               zkEventArg(1.0f), zkEventArg(-1)};
    ASSERT_TRUE(player->ProcessEventArgs(&EV_Player_DamagePlayer, 6, args));
    EXPECT_LT(player->health, before);
}

TEST_F(GamePlayerEvents, SpiritPowerRoundTripsThroughTheScriptAndIsCapped) {
    // With the limit at 40, a request for 25 is stored whole and one for 90 comes back as 40.
    player->inventory.maxSpiritPower = 40;  // the inventory keeps the spirit-power limit itself
    player->ProcessEvent(&EV_Player_SetSpiritPower, 25.0f);
    player->ProcessEvent(&EV_Player_GetSpiritPower);
    EXPECT_EQ(ReturnedFloat(), 25.0f);
    player->ProcessEvent(&EV_Player_SetSpiritPower, 90.0f);
    player->ProcessEvent(&EV_Player_GetSpiritPower);
    EXPECT_EQ(ReturnedFloat(), 40.0f);
}

TEST_F(GamePlayerEvents, AllowLighterGrantsAndWithdrawsOnlyTheLighterAbility) {
    // Starting with another ability's bit set shows that the event adds and removes a single bit
    // instead of overwriting the whole set.
    player->inventory.requirementFlags = wqInventory::REQUIRES_HAWK;
    player->ProcessEvent(&EV_Player_AllowLighter, 1);
    EXPECT_EQ(player->RequirementFlags(), wqInventory::REQUIRES_HAWK | wqInventory::REQUIRES_LIGHTER);
    player->ProcessEvent(&EV_Player_AllowLighter, 0);
    EXPECT_EQ(player->RequirementFlags(), wqInventory::REQUIRES_HAWK);
}

TEST_F(GamePlayerEvents, SwitchesReachTheirFlags) {
    player->ProcessEvent(&EV_Player_RidoTunnelMode, 1);
    EXPECT_TRUE(player->tunnelMode);
    player->ProcessEvent(&EV_Player_DisableSpirit);
    EXPECT_FALSE(player->spiritEnabled);
    player->ProcessEvent(&EV_Player_EnableSpirit);
    EXPECT_TRUE(player->spiritEnabled);
    player->ProcessEvent(&EV_Player_IgnoreDamage);
    EXPECT_FALSE(player->entityFlags.takedamage);
    player->ProcessEvent(&EV_Player_AllowDamage);
    EXPECT_TRUE(player->entityFlags.takedamage);
    // The alignment switch is turned off first and then on, so neither answer can be just the
    // value the player started with.
    player->ProcessEvent(&EV_Player_ShouldRemainAlignedToAxial, 0);
    EXPECT_FALSE(player->ActorQuery157());
    player->ProcessEvent(&EV_Player_ShouldRemainAlignedToAxial, 1);
    EXPECT_TRUE(player->ActorQuery157());
    player->ProcessEvent(&EV_Player_OrientToGravity, 1);
    EXPECT_TRUE(player->physicsObj.GetReorientEnabled());
    player->ProcessEvent(&EV_Player_OrientToGravity, 0);
    EXPECT_FALSE(player->physicsObj.GetReorientEnabled());
}

TEST_F(GamePlayerEvents, ForbiddingTheLighterPutsItOut) {
    player->LighterOn();
    ASSERT_TRUE(player->IsLighterOn());
    // Granting the ability while the flame burns must leave it alone; only the withdrawal puts it
    // out.
    player->ProcessEvent(&EV_Player_AllowLighter, 1);
    EXPECT_TRUE(player->IsLighterOn());
    player->ProcessEvent(&EV_Player_AllowLighter, 0);
    EXPECT_FALSE(player->IsLighterOn());
}

TEST_F(GamePlayerEvents, OnGroundAndTheDifficultyAnswerTheScript) {
    player->ProcessEvent(&EV_Player_GetDDAValue);
    EXPECT_EQ(ReturnedFloat(), gameLocal.GetDDAValue());
    player->ProcessEvent(&EV_Player_OnGround);
    // The expected answer is taken from the physics at this moment, so the test holds whether or
    // not the player has already settled on the floor.
    EXPECT_EQ(ReturnedFloat(), player->physicsObj.HasGroundContacts() ? 1.0f : 0.0f);
}

}  // namespace
