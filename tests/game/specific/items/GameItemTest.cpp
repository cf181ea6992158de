// The game's pickup: what follows a pickup in single player and in
// multiplayer, pickup arming, the shared-pickup mode and the dropped energy;
// and the soul: its spawn, the follow spring, collection, hum and network bit.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "baselib/message/BitMsg.h"
#include "baselib/message/BitMsgDelta.h"
#include "game/entity/EntityEventDefs.h"
#include "game/entity/EntityScriptEvents.h"
#include "game/gamesys/Event.h"
#include "game/gamesys/SaveGame.h"
#include "game/specific/entity/GameEvents.h"
#include "game/specific/items/GameItem.h"
#include "game/specific/player/GameInventory.h"
#include "game/specific/player/Player.h"
#include "tests/game/MapLogicFixture.h"
#include "tests/game/support/DataSetText.h"
#include "tests/game/support/SnapshotBuffer.h"

namespace {

// Checks pickups and souls through two probe classes that write their sounds, and for pickups the
// fired targets, to one shared log instead of playing them. The fixture starts the tiny map,
// spawns a player in the chosen mode and hands out items; a test then touches an item, moves the
// clock and looks at contents, visibility, queued events and whether the entity still fills its
// slot. Moving the clock services events but does not make entities think, so the tests of the
// soul's spring call Think themselves. The log and the clock carry on within a test, hence the
// clearing and the noted start times.
std::vector<std::string> pickupLog;
// PickupProbe reports this as the length of its sounds, so a pickup that does not respawn is due
// for removal exactly 1500 ms after the touch.
constexpr int ACQUIRE_SOUND_MS = 1500;

// A pickup that notes its sounds (the acquire sound lasts 1.5 s) and the targets it fires.
class PickupProbe : public wqItem {
    ZK_CLASS_PROTOTYPE(PickupProbe)

public:
    void Spawn() {}
    void Save(zkSaveGame*) const {}
    void Restore(zkRestoreGame*) {}
    // Logs the name and channel, as in "snd_acquire 7", and leaves the broadcast flag out. The
    // length pointer is optional, so it is written only when the caller passed one.
    bool StartSound(const char* soundName, int channel, int, bool, int* length) override {
        pickupLog.push_back(std::string(soundName) + " " + std::to_string(channel));
        if (length != nullptr) {
            *length = ACQUIRE_SOUND_MS;
        }
        return true;
    }
    // Only notes the call and does not pass it to the base class, so no target is really fired.
    void ActivateTargets(zkEntity* activator) const override {
        pickupLog.push_back(std::string("targets by ") + (activator != nullptr ? activator->GetName() : "none"));
    }
};

// A soul that notes its sounds and whether its own Spawn ran.
class SoulProbe : public wqItemSoul {
    ZK_CLASS_PROTOTYPE(SoulProbe)

public:
    // Stays false when wqItemSoul refuses the spawn, because that ends the chain of Spawn calls
    // before it reaches this class.
    bool spawnRan = false;
    void Spawn() { spawnRan = true; }
    // Nothing of the probe's own is saved, so spawnRan means nothing after a restore; the follow
    // state is in the record of wqItemSoul.
    void Save(zkSaveGame*) const {}
    void Restore(zkRestoreGame*) {}
    // Adds " all" for a broadcast sound, which the pickup probe does not. A length of zero makes
    // the removal after the acquire sound due at once, so a test needs no waiting time to see a
    // collected soul go.
    bool StartSound(const char* soundName, int channel, int, bool broadcast, int* length) override {
        pickupLog.push_back(std::string(soundName) + " " + std::to_string(channel) + (broadcast ? " all" : ""));
        if (length != nullptr) {
            *length = 0;
        }
        return true;
    }
    void StopSound(int channel, bool broadcast) override {
        pickupLog.push_back("stop " + std::to_string(channel) + (broadcast ? " all" : ""));
    }
};

}  // namespace

// The class declarations stand between two blocks of the unnamed namespace; the probes can still
// be named here because the names of an unnamed namespace are visible in the scope around it.
ZK_CLASS_DECLARATION(wqItem, PickupProbe)
ZK_END_CLASS

ZK_CLASS_DECLARATION(wqItemSoul, SoulProbe)
ZK_END_CLASS

namespace {

// Shared by the pickup tests and, through Souls, by the soul tests; player is set by
// StartWithPlayer and is null until then.
class GameItems : public MapLogicTest {
protected:
    void SetUp() override {
        MapLogicTest::SetUp();
        // The log is a global and outlives the fixture, so entries of the test before would
        // otherwise still be in it.
        pickupLog.clear();
        // Two kinds of dropped energy: energy_plasma_drop leads through def_fireInfo to
        // fire_plasma and its ammoAmount of 40, while energy_without_fire names no fire info and
        // so has no charge to hand over.
        decls.AddDefinitions(
            "entityDef ammo_types { \"ammo_none\" \"0\" \"ammo_energy\" \"5\" }\n"
            "entityDef energy_plasma_drop { \"def_fireInfo\" \"fire_plasma\" }\n"
            "entityDef fire_plasma { \"ammoAmount\" \"40\" }\n"
            "entityDef energy_without_fire { }\n");
    }

    // The mode is set after the map has started and before the player spawns, so the player is
    // already created under the rules the test is about.
    void StartWithPlayer(bool multiplayer = false) {
        StartTinyMap();
        gameLocal.isMultiplayer = multiplayer;
        gameLocal.SpawnPlayer(0);
        player = static_cast<wqPlayer*>(gameLocal.GetLocalPlayer());
        ASSERT_NE(player, nullptr);
        ASSERT_TRUE(player->IsType(wqPlayer::Type));
        player->spectating = false;  // a multiplayer player spawns spectating; the rules bring it into play
    }

    // The keys are a copy, so a table of cases can be passed in again unchanged. A test with
    // several items gives each its own name.
    PickupProbe* SpawnPickup(Keys keys, const char* name = "pickup") {
        keys.push_back({"name", name});
        keys.push_back({"triggersize", "16"});
        keys.push_back({"forcePickup", "1"});
        keys.push_back({"inv_name", "cell"});
        return SpawnClass<PickupProbe>(keys);
    }

    // The touch event is processed directly rather than queued, so its effects can be checked on
    // the next line. The cast gives the null trace its pointer type.
    static void Touch(zkEntity* item, zkEntity* toucher) {
        item->ProcessEvent(&EV_Touch, toucher, static_cast<traceResult_t*>(nullptr));
    }

    // Jumps straight to the given time without running the frames between. To pin down a moment
    // the tests call this one millisecond early and then exactly on it.
    static void At(int time) {
        gameLocal.time = time;
        zkEvent::ServiceEvents();
    }

    static int Queued(const zkEntity* ent, const zkEventDef& ev) { return zkEvent::NumQueuedEvents(ent, &ev); }

    // Compares the pointer with the slot and never follows it, so it may be asked about an entity
    // that is already gone. The number has to be read before the removal.
    static bool Exists(const zkEntity* ent, int number) { return gameLocal.entities[number] == ent; }

    wqPlayer* player = nullptr;
};

// ---------------------------------------------------------------------------
// The pickup

TEST_F(GameItems, ASinglePlayerPickupIsRemovedAfterItsSoundEvenWithARespawnTime) {
    StartWithPlayer();
    // Both respawn keys are set on purpose: in single player neither may queue an event.
    PickupProbe* item = SpawnPickup({{"respawn", "5"}, {"fxRespawn", "fx/sparkle"}});
    const int number = item->entityNumber;
    // Whatever was logged during the spawn is dropped, so the comparison below covers the touch
    // alone, the sound first and then the targets.
    pickupLog.clear();
    const int pickup = gameLocal.time;
    Touch(item, player);
    EXPECT_EQ(pickupLog, (std::vector<std::string>{"snd_acquire 7", std::string("targets by ") + player->GetName()}));
    EXPECT_TRUE(item->IsHidden());
    EXPECT_EQ(item->GetPhysics()->GetContents(), 0);
    EXPECT_FALSE(item->CanPickUp());
    EXPECT_EQ(item->thinkFlags & THINK_GENERAL, 0);
    EXPECT_EQ(Queued(item, EV_RespawnItem), 0);
    EXPECT_EQ(Queued(item, EV_RespawnFx), 0);
    At(pickup + ACQUIRE_SOUND_MS - 1);
    EXPECT_TRUE(Exists(item, number));
    At(pickup + ACQUIRE_SOUND_MS);
    EXPECT_FALSE(Exists(item, number)) << "gone once the acquire sound has played";
}

// The consoles map's game item and soul, spawned from the data set's own definitions where the map places them:
// a player walking into either takes it (neither gives a stat the player keeps) and it is gone after its sound.
TEST_F(GameItems, ThePlayerTakesTheConsolesMapsGameItemAndSoulByWalkingIntoThem) {
    const std::string definitions = DataSetFile("def/props_game.def");
    const std::string consoles = DataSetFile("maps/consoles.map");
    for (const char* name : {"item_game", "item_soul"}) {
        // DeclBlock yields the body of a declaration, so the type and name are put back in front
        // before it is added. An empty result means the data set has no such entry, and the test
        // stops there.
        const std::string block = DeclBlock(definitions, "entityDef", name);
        ASSERT_FALSE(block.empty()) << name;
        decls.AddDefinitions("entityDef " + std::string(name) + " " + block + "\n");
    }
    // The soul's glows are effect entities of the world's definitions.
    const std::string effect = DeclBlock(DataSetFile("def/world.def"), "entityDef", "func_fx");
    ASSERT_FALSE(effect.empty());
    decls.AddDefinitions("entityDef func_fx " + effect + "\n");
    // The map starts only after the three definitions are in, since the spawns below look their
    // classes up by name.
    StartWithPlayer();
    for (const char* name : {"item_game", "item_soul"}) {
        SCOPED_TRACE(name);
        zkDict args;
        args.Set("classname", name);
        args.Set("name", name);
        // The origin is the only thing taken from the map file; the other keys come from the
        // definition.
        args.Set("origin", MapEntityValue(consoles, name, "origin").c_str());
        zkEntity* spawned = nullptr;
        ASSERT_TRUE(gameLocal.SpawnEntityDef(args, &spawned));
        ASSERT_TRUE(spawned != nullptr && spawned->IsType(wqItem::Type));
        auto* item = static_cast<wqItem*>(spawned);
        const int number = item->entityNumber;
        ASSERT_TRUE(item->CanPickUp());
        Touch(item, player);
        EXPECT_TRUE(item->IsHidden()) << "taken";
        EXPECT_EQ(item->GetPhysics()->GetContents(), 0);
        // The length of the acquire sound is not fixed by a probe here, so the clock moves a frame
        // at a time until the entity is gone. The limit of 600 frames turns an item that never
        // goes into a failure rather than an endless loop.
        for (int frame = 0; frame < 600 && Exists(item, number); frame++) {
            At(gameLocal.time + USERCMD_MSEC);
        }
        EXPECT_FALSE(Exists(item, number)) << "removed, never respawned in single player";
    }
}

TEST_F(GameItems, WhatFollowsAMultiplayerPickupDependsOnItsKeys) {
    // A respawn key of 5 seconds brings the item back after 10000 ms, twice the key, and without
    // the key the wait is the same. The effect, where there is one, is due 500 ms earlier. A
    // dropped item and a respawn time of zero or less lead to removal, as in single player.
    const struct {
        const char* name;
        Keys keys;
        int respawnMs;  // -1: removed after the sound instead
        int fxMs;       // -1: no respawn effect
    } cases[] = {
        {"respawn 5 with an effect", {{"respawn", "5"}, {"fxRespawn", "fx/sparkle"}}, 10000, 9500},
        {"default respawn, no effect", {}, 10000, -1},
        {"dropped", {{"respawn", "5"}, {"dropped", "1"}}, -1, -1},
        {"respawn 0", {{"respawn", "0"}}, -1, -1},
        {"negative respawn", {{"respawn", "-2"}}, -1, -1},
    };
    StartWithPlayer(true);
    int n = 0;
    for (const auto& c : cases) {
        // Each case gets a fresh item under its own name, mp0, mp1 and so on, and counts from its
        // own pickup time, because the clock is not turned back between cases.
        PickupProbe* item = SpawnPickup(c.keys, ("mp" + std::to_string(n++)).c_str());
        const int number = item->entityNumber;
        const int pickup = gameLocal.time;
        Touch(item, player);
        ASSERT_TRUE(item->IsHidden()) << c.name;
        EXPECT_EQ(Queued(item, EV_RespawnItem), c.respawnMs >= 0 ? 1 : 0) << c.name;
        // Only the presence of the effect event is checked here, so fxMs serves as a yes or no;
        // its exact time has a test of its own.
        EXPECT_EQ(Queued(item, EV_RespawnFx), c.fxMs >= 0 ? 1 : 0) << c.name;
        if (c.respawnMs < 0) {
            At(pickup + ACQUIRE_SOUND_MS);
            EXPECT_FALSE(Exists(item, number)) << c.name;
            continue;
        }
        At(pickup + c.respawnMs - 1);
        EXPECT_TRUE(item->IsHidden()) << c.name;
        // Cleared after the pickup, so that the log holds nothing but the respawn sound.
        pickupLog.clear();
        At(pickup + c.respawnMs);
        EXPECT_FALSE(item->IsHidden()) << c.name;
        EXPECT_TRUE(item->CanPickUp()) << c.name;
        EXPECT_EQ(item->GetPhysics()->GetContents(), CONTENTS_TRIGGER) << c.name;
        EXPECT_EQ(pickupLog, std::vector<std::string>{"snd_respawn 7"}) << c.name;
    }
}

TEST_F(GameItems, TheRespawnEffectComesHalfASecondBeforeTheItem) {
    StartWithPlayer(true);
    PickupProbe* item = SpawnPickup({{"respawn", "5"}, {"fxRespawn", "fx/sparkle"}, {"origin", "10 20 30"}});
    const int pickup = gameLocal.time;
    Touch(item, player);
    // Moved away while hidden, so that finding it at 10 20 30 afterwards proves the respawn set
    // the origin.
    item->SetOrigin(zkVec3(400, 0, 0));
    At(pickup + 9499);
    EXPECT_EQ(Queued(item, EV_RespawnFx), 1);
    At(pickup + 9500);
    EXPECT_EQ(Queued(item, EV_RespawnFx), 0);
    EXPECT_TRUE(item->IsHidden());
    At(pickup + 10000);
    EXPECT_EQ(item->GetPhysics()->GetOrigin(), zkVec3(10, 20, 30)) << "a respawn puts the item home";
}

TEST_F(GameItems, AMultiplayerItemWithARespawningSkinStaysInViewAndKeepsThinking) {
    StartWithPlayer(true);
    PickupProbe* item = SpawnPickup({{"skin_itemRespawning", "skins/ghostly"}});
    // The flag is set before the touch; otherwise its presence afterwards would not show that the
    // pickup left it alone. A pickup without the skin clears it.
    item->BecomeActive(THINK_GENERAL);
    Touch(item, player);
    EXPECT_FALSE(item->IsHidden());
    EXPECT_NE(item->thinkFlags & THINK_GENERAL, 0);
    EXPECT_FALSE(item->CanPickUp());
    EXPECT_EQ(item->GetPhysics()->GetContents(), 0);
    // With no respawn key the default wait of 10000 ms applies, and the item becomes collectable
    // again without ever having been hidden.
    At(gameLocal.time + 10000);
    EXPECT_TRUE(item->CanPickUp());
}

// Two separate things decide whether an item can be taken: the trigger contents, which let it be
// touched, and the pickup state behind CanPickUp. The tests below show each of them changing
// without the other.
TEST_F(GameItems, PickupArmingFollowsEnablePickupAndTriggerFirst) {
    StartWithPlayer();
    PickupProbe* off = SpawnPickup({{"enablePickup", "0"}}, "off");
    EXPECT_EQ(off->GetPhysics()->GetContents(), 0);
    EXPECT_FALSE(off->CanPickUp());
    Touch(off, player);
    EXPECT_FALSE(off->IsHidden()) << "not collectable until enabled";
    off->EnablePickup();
    EXPECT_EQ(off->GetPhysics()->GetContents(), CONTENTS_TRIGGER);
    EXPECT_TRUE(off->CanPickUp());
    Touch(off, player);
    EXPECT_TRUE(off->IsHidden());

    PickupProbe* waiting = SpawnPickup({{"enablePickup", "0"}, {"triggerFirst", "1"}}, "waiting");
    waiting->EnablePickup();
    EXPECT_EQ(waiting->GetPhysics()->GetContents(), CONTENTS_TRIGGER);
    EXPECT_FALSE(waiting->CanPickUp()) << "a trigger-first item still waits for its activation";

    // The first argument sets the contents and the second the pickup state. With 0 and 1 the item
    // ends up collectable but without trigger contents, the reverse of its state just before.
    waiting->ProcessEvent(&EV_WqSetPickupState, 0, 1);
    EXPECT_EQ(waiting->GetPhysics()->GetContents(), 0);
    EXPECT_TRUE(waiting->CanPickUp());
}

// The value lies in the half-open range from 0 up to but not including 1, and two items spawned
// one after the other must not share it.
TEST_F(GameItems, EachItemGetsItsOwnRandomShaderParameter) {
    StartWithPlayer();
    const float first = SpawnPickup({}, "a")->renderEntity.materialParms[5];
    const float second = SpawnPickup({}, "b")->renderEntity.materialParms[5];
    EXPECT_GE(first, 0.0f);
    EXPECT_LT(first, 1.0f);
    EXPECT_GE(second, 0.0f);
    EXPECT_LT(second, 1.0f);
    EXPECT_NE(first, second);
}

// The weapon is not hidden and returned by a respawn; it loses its contents and pickup state, and
// one queued EV_WqSetPickupState gives both back. The wait is again twice the key, 3 s becoming
// 6000 ms.
TEST_F(GameItems, InTheSharedModeAWeaponStaysInViewAndRecharges) {
    StartWithPlayer(true);
    gameLocal.coopMode = true;
    PickupProbe* weapon = SpawnPickup({{"def_weapon", "weapon_rifle"}, {"respawn", "3"}});
    const int pickup = gameLocal.time;
    Touch(weapon, player);
    EXPECT_FALSE(weapon->IsHidden());
    EXPECT_EQ(weapon->GetPhysics()->GetContents(), 0);
    EXPECT_FALSE(weapon->CanPickUp());
    EXPECT_EQ(Queued(weapon, EV_WqSetPickupState), 1);
    At(pickup + 5999);
    EXPECT_FALSE(weapon->CanPickUp());
    At(pickup + 6000);
    EXPECT_TRUE(weapon->CanPickUp());
    EXPECT_EQ(weapon->GetPhysics()->GetContents(), CONTENTS_TRIGGER);
}

TEST_F(GameItems, InTheSharedModeEveryPlayerGetsAnItemThatIsNoWeapon) {
    StartWithPlayer(true);
    gameLocal.coopMode = true;
    gameLocal.SpawnPlayer(1);
    zkPlayer* second = static_cast<zkPlayer*>(gameLocal.entities[1]);
    ASSERT_NE(second, nullptr);
    // StartWithPlayer does this for its own player only; the second one is spawned here and has to
    // be brought into play by hand.
    second->spectating = false;
    PickupProbe* item = SpawnPickup({{"inv_icon", "guis/items/charm"}});
    // Counts are taken before the touch and compared as differences, so notices the players
    // already had do not matter.
    const int firstNotices = player->inventory.pickupItemNames.Num();
    const int secondNotices = second->inventory.pickupItemNames.Num();
    Touch(item, player);
    EXPECT_EQ(player->inventory.pickupItemNames.Num(), firstNotices + 1);
    EXPECT_EQ(second->inventory.pickupItemNames.Num(), secondNotices + 1) << "the player who did not touch it too";
    EXPECT_TRUE(item->IsHidden());
}

TEST_F(GameItems, ADroppedEnergyHandsItsChargeToTheSoulStripper) {
    StartWithPlayer(true);
    // Makes slot 4 the soul stripper for this player, which is why the charge is looked for in
    // clip[4].
    player->spawnArgs.Set("def_weapon4", "weaponobj_soulstripper");
    PickupProbe* item = SpawnPickup({{"def_droppedEnergyType", "energy_plasma_drop"}}, "energy");
    Touch(item, player);
    EXPECT_EQ(player->inventory.clip[4], 40);
    EXPECT_STREQ(player->spawnArgs.GetString("max_ammo_energy"), "40");
    EXPECT_EQ(player->inventory.energyType, "energy_plasma_drop") << "the energy's type comes with it";

    // The maximum is changed from 40 to 7 first, so that a second handover would show; left at 40,
    // an untouched value could not be told from one written again.
    player->spawnArgs.Set("max_ammo_energy", "7");
    PickupProbe* broken = SpawnPickup({{"def_droppedEnergyType", "energy_without_fire"}}, "broken");
    Touch(broken, player);
    EXPECT_STREQ(player->spawnArgs.GetString("max_ammo_energy"), "7") << "no fire info, nothing handed over";
    EXPECT_EQ(player->inventory.energyType, "energy_plasma_drop");
}

// ---------------------------------------------------------------------------
// The soul

class Souls : public GameItems {
protected:
    SoulProbe* SpawnSoul(Keys keys = {}, const char* name = "soul") {
        keys.push_back({"name", name});
        keys.push_back({"triggersize", "8"});
        keys.push_back({"forcePickup", "1"});
        keys.push_back({"inv_name", "soul"});
        return SpawnClass<SoulProbe>(keys);
    }

    // The point the soul springs toward, and the eye's forward axis.
    void Eye(zkVec3& target, zkVec3& forward) const {
        zkVec3 eye;
        zkMat3 axis;
        player->GetEyeTransform(eye, axis);
        // The target lies below the eye along the view's own up axis, not the world's. It is
        // worked out from where the player is now, so a test that moves the player has to ask
        // again.
        target = eye - wqItemSoul::TARGET_BELOW_EYE * axis[2];
        forward = axis[0];
    }
};

TEST_F(Souls, ASoulVanishesAtOnceWhenTheLocalPlayerCannotSpiritWalk) {
    StartWithPlayer();
    player->spawnArgs.Set("requirement_spiritwalk", "spirit charm");
    // Setting the key alone does not change the ability; the inventory has to work its requirement
    // flags out again before the soul is spawned.
    player->inventory.UpdateRequirements(player);
    SoulProbe* soul = SpawnSoul();
    const int number = soul->entityNumber;
    EXPECT_TRUE(soul->IsHidden());
    EXPECT_FALSE(soul->spawnRan) << "a refused soul stops the spawns of the classes built on it";
    EXPECT_EQ(Queued(soul, EV_WqPlaySpiritSound), 0);
    // The refused soul is hidden during its spawn, but its removal is only queued; servicing
    // events at the same time carries it out.
    At(gameLocal.time);
    EXPECT_FALSE(Exists(soul, number));

    zkDict charm;
    // The name must match the requirement set above, since that is how the charm is recognised as
    // meeting it.
    charm.Set("inv_name", "spirit charm");
    player->GiveInventoryItem(&charm);
    SoulProbe* kept = SpawnSoul({}, "kept");
    EXPECT_FALSE(kept->IsHidden());
    EXPECT_TRUE(kept->spawnRan);
    At(gameLocal.time);
    EXPECT_TRUE(Exists(kept, kept->entityNumber)) << "with the charm the player can spirit walk";
}

// The soul asked whether the requirement's item was held at that moment, so it vanished for a player whose
// ability stayed on after a script took the charm back, and stayed for one whose ability was switched off.
TEST_F(Souls, ASoulStaysExactlyWhenThePlayersSpiritWalkAbilityIsOn) {
    // In the first two cases the ability and the charm disagree, so a soul that went by the
    // inventory would fail them; the third is the ordinary case in which both agree.
    const struct {
        const char* name;
        bool abilityOn;
        bool holdsCharm;
    } cases[] = {
        {"ability on, charm taken back", true, false},
        {"ability off, no requirement to meet", false, false},
        {"ability on, charm held", true, true},
    };
    StartWithPlayer();
    player->spawnArgs.Set("requirement_spiritwalk", "spirit charm");
    zkDict charm;
    charm.Set("inv_name", "spirit charm");
    int n = 0;
    for (const auto& c : cases) {
        // The inventory is changed before the flag, so that the flag written below has the last
        // word even if giving or taking an item updates it.
        if (c.holdsCharm && player->inventory.FindInventoryItem("spirit charm") == nullptr) {
            player->GiveInventoryItem(&charm);
        }
        if (!c.holdsCharm) {
            player->RemoveInventoryItem("spirit charm");
        }
        player->spawnArgs.Set("requirement_spiritwalk", c.abilityOn ? "spirit charm" : "");
        if (c.abilityOn) {
            player->inventory.requirementFlags |= wqInventory::REQUIRES_SPIRITWALK;
        } else {
            // The complement is computed as an int, so the cast brings it back to the width of the
            // flags; only the spirit walk bit is cleared.
            player->inventory.requirementFlags &= static_cast<uint8_t>(~wqInventory::REQUIRES_SPIRITWALK);
        }
        SoulProbe* soul = SpawnSoul({}, ("soul" + std::to_string(n++)).c_str());
        const int number = soul->entityNumber;
        EXPECT_EQ(soul->IsHidden(), !c.abilityOn) << c.name;
        EXPECT_EQ(soul->spawnRan, c.abilityOn) << c.name;
        At(gameLocal.time);
        EXPECT_EQ(Exists(soul, number), c.abilityOn) << c.name;
    }
}

TEST_F(Souls, ASoulLivesItsLifetimeHumsAndIsSeenOnlyInSpiritWalk) {
    StartWithPlayer();
    // The times are chosen so that exactly one hum, at 2 s, comes before the end at 3 s.
    SoulProbe* soul = SpawnSoul({{"lifeTime", "3"}, {"spiritSoundDelay", "2"}});
    const int number = soul->entityNumber;
    const int spawned = gameLocal.time;
    EXPECT_TRUE(soul->renderEntity.onlyVisibleInSpirit);
    // The soul marks itself as dropped at spawn; a pickup with that key is removed rather than
    // respawned.
    EXPECT_STREQ(soul->spawnArgs.GetString("dropped"), "1");
    EXPECT_TRUE(soul->IsNetworkSynced());
    pickupLog.clear();
    At(spawned + 2000);
    EXPECT_EQ(pickupLog, std::vector<std::string>{"snd_spiritItemNear 14 all"});
    EXPECT_EQ(Queued(soul, EV_WqPlaySpiritSound), 1) << "the hum repeats";
    At(spawned + 2999);
    EXPECT_TRUE(Exists(soul, number));
    At(spawned + 3000);
    EXPECT_FALSE(Exists(soul, number));
}

TEST_F(Souls, TheHumRepeatsTwelveToTwentyTwoSecondsApartByDefault) {
    StartWithPlayer();
    // A lifetime of 1000 s is far longer than the first 10 s and five gaps of up to 22 s, so the
    // soul cannot end during the test.
    SoulProbe* soul = SpawnSoul({{"lifeTime", "1000"}});
    // The first hum has its own, shorter wait. This jump gets it out of the way, and the gaps are
    // measured from here.
    int last = gameLocal.time + 10000;
    At(last);
    for (int i = 0; i < 5; i++) {
        pickupLog.clear();
        int next = last + 1;
        // The clock moves in steps of 16 ms, so a hum is noticed at the first step at or after its
        // due time. That can make a gap look up to 15 ms longer but never shorter, hence the exact
        // lower bound and the slack in the upper one.
        while (pickupLog.empty() && next <= last + 22000) {
            At(next);
            next += 16;
        }
        ASSERT_EQ(pickupLog.size(), 1u) << "hum " << i;
        const int gap = gameLocal.time - last;
        EXPECT_GE(gap, 12000) << "hum " << i;
        EXPECT_LE(gap, 22016) << "hum " << i;
        last = gameLocal.time;
    }
    EXPECT_TRUE(Exists(soul, soul->entityNumber));
}

// A negative delay key put the next hum in the past, so it restarted itself within the frame
// until the event queue overflowed and the map was abandoned; it waits a frame instead.
TEST_F(Souls, AHumWithANegativeDelayKeyRepeatsAtMostOnceAFrame) {
    StartWithPlayer();
    SoulProbe* soul = SpawnSoul({{"lifeTime", "1000"}, {"spiritSoundDelay", "-1000000"}});
    pickupLog.clear();
    const int start = gameLocal.time;
    // From 0 to 160 ms in steps of 16 there are 11 passes, so 10 or 11 hums are accepted; the one
    // left open is the first pass, where the hum need not be due yet.
    int frames = 0;
    for (int t = start; t <= start + 160; t += 16, frames++) {
        At(t);
    }
    EXPECT_GE(pickupLog.size(), static_cast<size_t>(frames - 1));
    EXPECT_LE(pickupLog.size(), static_cast<size_t>(frames));
    EXPECT_EQ(Queued(soul, EV_WqPlaySpiritSound), 1);
}

TEST_F(Souls, ASoulFollowsOnlyASpiritWalkingPlayerItIsInFrontOf) {
    StartWithPlayer();
    zkVec3 target;
    zkVec3 forward;
    Eye(target, forward);
    // The two souls stand 40 units before and behind the target on the view axis, so they differ
    // only in the side they are on.
    SoulProbe* ahead = SpawnSoul({{"origin", (target + 40.0f * forward).ToString()}}, "ahead");
    SoulProbe* behind = SpawnSoul({{"origin", (target - 40.0f * forward).ToString()}}, "behind");
    // Read back from the physics rather than reused, because the origin went through text on its
    // way into the spawn keys.
    const zkVec3 aheadStart = ahead->GetPhysics()->GetOrigin();
    ahead->Think();
    behind->Think();
    EXPECT_FALSE(ahead->IsSurging()) << "the player is in its body";
    EXPECT_EQ(ahead->GetPhysics()->GetOrigin(), aheadStart);

    // The positions are the same as in the round before, so the flag alone makes the soul ahead
    // begin to follow.
    player->spiritWalking = true;
    ahead->Think();
    behind->Think();
    EXPECT_FALSE(behind->IsSurging()) << "behind the eye point";
    ASSERT_TRUE(ahead->IsSurging());
    // Anchored this frame, so the gentle gain: velocity = (target - origin) x 0.05 x 0.01 x 0.5.
    const zkVec3 expected = aheadStart + (target - aheadStart) * (0.05f * 0.01f * 0.5f);
    EXPECT_NEAR((ahead->GetPhysics()->GetOrigin() - expected).Length(), 0.0f, 1e-3f);
    EXPECT_LT((target - ahead->GetPhysics()->GetOrigin()).Length(), (target - aheadStart).Length());

    // Spirit walking is needed to start the surge, not to keep it going.
    player->spiritWalking = false;
    const zkVec3 before = ahead->GetPhysics()->GetOrigin();
    ahead->Think();
    EXPECT_NE(ahead->GetPhysics()->GetOrigin(), before) << "once surging it keeps following";
}

TEST_F(Souls, APlayerMovingAwayFromTheAnchorDropsTheGatheredSpeed) {
    StartWithPlayer();
    zkVec3 target;
    zkVec3 forward;
    Eye(target, forward);
    player->spiritWalking = true;
    SoulProbe* soul = SpawnSoul({{"origin", (target + 100.0f * forward).ToString()}});
    // Several steps build up speed, so that there is something to lose when the anchor changes.
    for (int i = 0; i < 5; i++) {
        soul->Think();
    }
    ASSERT_TRUE(soul->IsSurging());
    const zkVec3 oldAnchor = soul->GetSurgeAnchor();
    // The player must really have moved its eye point for the case to arise, which the comparison
    // of the two targets confirms before the soul thinks again.
    player->GetPhysics()->SetOrigin(player->GetPhysics()->GetOrigin() + zkVec3(0, 9, 0));
    player->UpdateVisuals();
    zkVec3 newTarget;
    Eye(newTarget, forward);
    ASSERT_NE(newTarget, target);
    // Taken before Think, because the velocity is worked out from the place the soul is in before
    // it moves.
    const zkVec3 start = soul->GetPhysics()->GetOrigin();
    soul->Think();
    EXPECT_NE(soul->GetSurgeAnchor(), oldAnchor);
    // The factor is 0.0175, so a gap of 80 units would give a velocity of 1.4. The velocity has to
    // equal this one pull; any speed kept from the five earlier steps would be added to it and
    // break the match.
    const zkVec3 expected = (newTarget - start) * (3.5f * 0.01f * 0.5f);
    EXPECT_NEAR((soul->GetVelocity() - expected).Length(), 0.0f, 1e-3f) << "the old speed is dropped";
}

TEST_F(Souls, ASoulStandsStillForANoclipPlayer) {
    StartWithPlayer();
    zkVec3 target;
    zkVec3 forward;
    Eye(target, forward);
    player->spiritWalking = true;
    SoulProbe* soul = SpawnSoul({{"origin", (target + 40.0f * forward).ToString()}});
    // The soul has to be surging before noclip is switched on, so that standing still shows a
    // follow being halted and not one that never began.
    soul->Think();
    ASSERT_TRUE(soul->IsSurging());
    player->noclip = true;
    const zkVec3 at = soul->GetPhysics()->GetOrigin();
    soul->Think();
    EXPECT_EQ(soul->GetVelocity(), vec3Zero);
    EXPECT_EQ(soul->GetPhysics()->GetOrigin(), at);
}

TEST_F(Souls, CollectingASoulStopsItsHumAndLifetimeAndRemovesIt) {
    StartWithPlayer();
    // The long lifetime makes sure that its removal is still queued at the touch, and the respawn
    // key must have no effect in single player.
    SoulProbe* soul = SpawnSoul({{"lifeTime", "60"}, {"respawn", "5"}});
    const int number = soul->entityNumber;
    pickupLog.clear();
    Touch(soul, player);
    EXPECT_EQ(Queued(soul, EV_WqPlaySpiritSound), 0);
    // The end of the lifetime is queued as the same event, so a count of 2 would mean that the
    // collection had not cancelled it.
    EXPECT_EQ(Queued(soul, EV_Remove), 1) << "only the removal after the acquire sound";
    ASSERT_FALSE(pickupLog.empty());
    // The hum's channel is silenced before anything else is logged, so the stop comes ahead of the
    // acquire sound.
    EXPECT_EQ(pickupLog.front(), "stop 14 all");
    EXPECT_TRUE(soul->IsHidden());
    At(gameLocal.time);
    EXPECT_FALSE(Exists(soul, number));
}

TEST_F(Souls, ASoulTakesItsGlowsWithItWhenItGoes) {
    StartWithPlayer();
    SoulProbe* soul = SpawnSoul();
    zkEntity* spiritGlow = SpawnTarget("spirit_glow");
    zkEntity* bodyGlow = SpawnTarget("body_glow");
    // The glows are handed over by event, so the test can use plain targets in place of real
    // effect entities.
    soul->ProcessEvent(&EV_WqAssignFx_Spirit, spiritGlow);
    soul->ProcessEvent(&EV_WqAssignFx_Physical, bodyGlow);
    EXPECT_EQ(soul->GetSpiritFx(), spiritGlow);
    EXPECT_EQ(soul->GetPhysicalFx(), bodyGlow);
    const int spiritNumber = spiritGlow->entityNumber;
    const int bodyNumber = bodyGlow->entityNumber;
    soul->PostEventMS(&EV_ImmediateRemove, 0);
    At(gameLocal.time);
    // The second pass at the same time runs removals that were only posted while the soul itself
    // was going in the first.
    At(gameLocal.time);
    EXPECT_FALSE(Exists(spiritGlow, spiritNumber));
    EXPECT_FALSE(Exists(bodyGlow, bodyNumber));
}

TEST_F(Souls, TheSnapshotBitHidesAndShowsTheSoul) {
    StartWithPlayer();
    SoulProbe* soul = SpawnSoul();
    SnapshotBuffer hidden;
    soul->WriteToSnapshot(hidden.Writing());
    SoulProbe* copy = SpawnSoul({}, "copy");
    copy->ReadFromSnapshot(hidden.Reading());
    // The soul being written is visible, yet the copy gets hidden: the bit follows the spirit
    // effect, and this soul has none running.
    EXPECT_TRUE(copy->IsHidden()) << "no running spirit effect: the bit says hidden";
    soul->Hide();
    SnapshotBuffer again;
    soul->WriteToSnapshot(again.Writing());
    // Shown again first, so that the hidden state checked next must come from the second snapshot
    // and not be left over from the first.
    copy->Show();
    copy->ReadFromSnapshot(again.Reading());
    EXPECT_TRUE(copy->IsHidden());
}

// In multiplayer the lifetime comes from lifeTime_mp, here 2 s. The soul is moved after its spawn,
// and one Think takes the new place as its spawn origin, 50 0 0 instead of 5 6 7.
TEST_F(Souls, ASoulInMultiplayerKeepsItsPlaceAndItsShorterLife) {
    StartWithPlayer(true);
    SoulProbe* soul = SpawnSoul({{"lifeTime_mp", "2"}, {"origin", "5 6 7"}});
    const int number = soul->entityNumber;
    soul->SetOrigin(zkVec3(50, 0, 0));
    soul->Think();
    EXPECT_EQ(soul->GetSpawnOrigin(), zkVec3(50, 0, 0));
    EXPECT_FALSE(soul->IsSpinning());
    At(gameLocal.time + 2000);
    EXPECT_FALSE(Exists(soul, number));
}

TEST_F(Souls, TheSaveRecordKeepsTheFollowState) {
    StartWithPlayer();
    zkVec3 target;
    zkVec3 forward;
    Eye(target, forward);
    player->spiritWalking = true;
    SoulProbe* soul = SpawnSoul({{"origin", (target + 40.0f * forward).ToString()}});
    // Two steps leave a velocity and an anchor that differ from those of a fresh soul, so a field
    // missing from the record would show.
    soul->Think();
    soul->Think();
    ASSERT_TRUE(soul->IsSurging());
    // Copied out before the load, because the soul pointer belongs to the world that the load
    // replaces; the restored soul is found again by its name.
    const zkVec3 velocity = soul->GetVelocity();
    const zkVec3 anchor = soul->GetSurgeAnchor();
    const std::string bytes = Save();
    ASSERT_EQ(LoadError(bytes), "");
    const zkEntity* found = gameLocal.FindEntity("soul");
    ASSERT_NE(found, nullptr);
    ASSERT_TRUE(found->IsType(wqItemSoul::Type));
    const wqItemSoul* restored = static_cast<const wqItemSoul*>(found);
    EXPECT_TRUE(restored->IsSurging());
    // Compared without a tolerance: the record has to give back the very same values.
    EXPECT_EQ(restored->GetVelocity(), velocity);
    EXPECT_EQ(restored->GetSurgeAnchor(), anchor);
}

}  // namespace
