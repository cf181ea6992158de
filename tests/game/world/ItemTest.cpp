// Pickups: the pickup sequence, what happens after it (respawn, removal or
// resting hidden) in single and multiplayer, arming by activation, spin and
// bob, dropping to the floor, the network state, the save record, the item
// remover and dropping items from an entity's keys.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "baselib/message/BitMsg.h"
#include "baselib/message/BitMsgDelta.h"
#include "game/entity/EntityEventDefs.h"
#include "game/GameCVars.h"
#include "game/world/Item.h"
#include "game/world/MoveableItem.h"
#include "game/commands/SpawnCommands.h"
#include "game/gamesys/Event.h"
#include "game/specific/player/Player.h"
#include "tests/game/MapLogicFixture.h"
#include "tests/game/support/SnapshotBuffer.h"

namespace {

// What the recording items did, in order.
std::vector<std::string> itemLog;

// An item that notes what it gives, the sounds it starts and the targets it activates.
class RecordingItem : public zkItem {
    // Works together with the class declaration further down, which has to name the same parent,
    // zkItem.
    ZK_CLASS_PROTOTYPE(RecordingItem)

public:
    // The class adds nothing to a spawn or a save: refuse is not written, so a restored item would
    // not carry the setting over.
    void Spawn() {}
    void Save(zkSaveGame*) const {}
    void Restore(zkRestoreGame*) {}
    // With refuse set, the base method isn't called at all, so the player is left untouched. The
    // log entry follows the outcome, which lets a test tell a refused pickup from one that was
    // never tried.
    bool GiveToPlayer(zkPlayer* player) override {
        const bool given = !refuse && zkItem::GiveToPlayer(player);
        itemLog.push_back(given ? "give" : "refused");
        return given;
    }
    // Replaces the real sound call and reports success. The entry holds the name and the channel,
    // as in "snd_acquire 7".
    bool StartSound(const char* soundName, int channel, int, bool, int*) override {
        itemLog.push_back(std::string(soundName) + " " + std::to_string(channel));
        return true;
    }
    // Logs first and then activates the real targets, so a RecordingTarget still gets its
    // activation.
    void ActivateTargets(zkEntity* activator) const override {
        itemLog.push_back(std::string("targets by ") + activator->GetName());
        zkItem::ActivateTargets(activator);
    }
    bool refuse = false;
};

}  // namespace

// Stands at file scope between the two unnamed namespaces; the class is still visible here because
// it is the same source file. The event table is empty since the class handles no events beyond
// those of its parent.
ZK_CLASS_DECLARATION(zkItem, RecordingItem)
ZK_END_CLASS

namespace {

// Points a string cvar at a text for the duration of a test.
class ScopedCVarText : public zkCVar {
public:
    // Makes the target read its value from this object. The text is copied into a member because
    // value only points at its characters, and a caller's temporary string could be gone by the
    // time the cvar is read. The target must outlive this object, which keeps a reference to it.
    ScopedCVarText(zkCVar& target, const char* newText) : target(target), text(newText) {
        name = target.GetName();
        value = text.c_str();
        description = "";
        internal = this;
        target.SetInternalVar(this);
    }
    // Points the target back at itself, not at whatever it used before, so two of these on the
    // same cvar must not be nested.
    ~ScopedCVarText() override { target.SetInternalVar(&target); }

private:
    zkCVar& target;
    std::string text;
};

// Skins by name, each a distinct declaration; the items only compare them.
class SkinDecls : public FakeDeclManager {
public:
    // The first lookup of a name adds an entry and later ones find it again. Elements of a
    // std::map keep their address when others are added, so equal names give equal pointers. The
    // result points at an int, so it may be compared but never read as a skin.
    const zkDeclSkin* FindSkin(const char* name, bool) override {
        return reinterpret_cast<const zkDeclSkin*>(&skins[name]);
    }

private:
    std::map<std::string, int> skins;
};

// Each test starts its own map, through StartWithPlayer or StartTinyMap, after SetUp has added the
// two definitions. One is a plain item that is forced on the player, the other is carried in the
// inventory.
class Items : public MapLogicTest {
protected:
    void SetUp() override {
        MapLogicTest::SetUp();
        // The log is a global, so entries from an earlier test would otherwise count in this one.
        itemLog.clear();
        decls.AddDefinitions(
            "entityDef item_cell { \"spawnclass\" \"wqItem\" \"inv_name\" \"Energy Cell\" \"forcePickup\" \"1\" }\n"
            "entityDef item_key { \"spawnclass\" \"wqItem\" \"inv_name\" \"Key\" \"inv_carry\" \"1\" }\n");
    }

    // The game mode is set before the player spawns so that the spawn already sees it. The
    // assertion leaves only this helper when it fails; the test that called it carries on.
    void StartWithPlayer(bool multiplayer = false) {
        StartTinyMap();
        gameLocal.isMultiplayer = multiplayer;
        gameLocal.SpawnPlayer(0);
        player = gameLocal.GetLocalPlayer();
        ASSERT_NE(player, nullptr);
    }

    // An item with a 16-unit trigger box, so that its contents show.
    // The game's inventory takes nothing yet, so the items are forced on the player.
    RecordingItem* SpawnItem(Keys keys, const char* name = "item") {
        // The shared keys go into a copy of the caller's list. Tests with several items pass
        // different names, because they look entities up by name.
        keys.push_back({"name", name});
        keys.push_back({"triggersize", "16"});
        keys.push_back({"forcePickup", "1"});
        return SpawnClass<RecordingItem>(keys);
    }

    // Handles the touch at once instead of queueing it, so the results can be checked on the next
    // line. No trace goes with it.
    void Touch(zkEntity* item, zkEntity* toucher) {
        item->ProcessEvent(&EV_Touch, toucher, static_cast<traceResult_t*>(nullptr));
    }

    // Services the events due at the time.
    static void At(int time) {
        // Moves the clock without running a frame: no physics or thinking takes place, just the
        // events due by then. That allows checks to the exact millisecond, which whole frames
        // would not.
        gameLocal.time = time;
        zkEvent::ServiceEvents();
    }

    // Counts events still waiting, so 0 can mean that the event was never posted, was cancelled or
    // has already run.
    static int Queued(const zkEntity* ent, const zkEventDef& ev) { return zkEvent::NumQueuedEvents(ent, &ev); }

    zkPlayer* player = nullptr;
};

// Follows one pickup from start to end. The order matters: the player receives the item first,
// then the sound starts, then the targets fire with the player as their activator. The respawn key
// keeps the item in the map, hidden and without contents, so its state can still be read.
TEST_F(Items, APickupGivesPlaysTriggersAndHides) {
    StartWithPlayer();
    RecordingTarget* goal = SpawnTarget("goal");
    RecordingItem* item = SpawnItem({{"inv_name", "Energy Cell"}, {"inv_charge", "5"}, {"INV_loud", "1"},
                                     {"target", "goal"}, {"respawn", "5"}});
    Frame();
    EXPECT_EQ(item->GetPhysics()->GetContents(), CONTENTS_TRIGGER);
    // Anything logged during spawning or the first frame is dropped, so the list below shows the
    // pickup alone.
    itemLog.clear();
    Touch(item, player);
    const std::string by = std::string(" by ") + player->GetName();
    EXPECT_EQ(itemLog, (std::vector<std::string>{"give", "snd_acquire 7", "targets" + by}));
    ASSERT_NE(goal, nullptr);
    EXPECT_EQ(mapLogicActivations, (std::vector<std::string>{"goal" + by}));
    EXPECT_TRUE(item->IsHidden());
    EXPECT_EQ(item->GetPhysics()->GetContents(), 0);
    EXPECT_EQ(item->thinkFlags & THINK_GENERAL, 0);
    zkDict attributes;
    // The prefix is cut off, so "inv_charge" arrives as "charge". The match is case-sensitive,
    // which leaves "INV_loud" out.
    item->CollectInventoryAttributes(attributes);
    EXPECT_STREQ(attributes.GetString("name"), "Energy Cell");
    EXPECT_STREQ(attributes.GetString("charge"), "5");
    EXPECT_EQ(attributes.FindKey("loud"), nullptr) << "only keys beginning \"inv_\" in that case";
}

// A refusal has to end the sequence before any side effect: no sound, no targets, no hiding and no
// removal, so the player can try again later.
TEST_F(Items, ARefusedItemStaysAsItWas) {
    StartWithPlayer();
    RecordingItem* item = SpawnItem({{"inv_name", "cell"}});
    item->refuse = true;
    Touch(item, player);
    EXPECT_EQ(itemLog, (std::vector<std::string>{"refused"}));
    EXPECT_FALSE(item->IsHidden());
    EXPECT_EQ(item->GetPhysics()->GetContents(), CONTENTS_TRIGGER);
    EXPECT_EQ(Queued(item, EV_ImmediateRemove), 0);
}

// Both ways in are tried, touch and activation, each with an entity that is not a player. The
// empty log shows that the item was not even offered.
TEST_F(Items, OnlyAPlayerPicksUp) {
    StartWithPlayer();
    RecordingItem* item = SpawnItem({});
    Touch(item, SpawnTarget("other"));
    item->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(SpawnTarget("another")));
    EXPECT_TRUE(itemLog.empty());
    EXPECT_FALSE(item->IsHidden());
}

TEST_F(Items, WhatFollowsAPickupDependsOnTheGameAndTheKeys) {
    // Marks a row where the event must not be posted at all; -1 can't be mistaken for a real
    // delay.
    const int NEVER = -1;
    // The rows show which key wins. A respawn time, given or the 20 seconds of multiplayer, brings
    // the item back; without one it is removed after 5 seconds. "dropped" turns a respawn into a
    // removal, and "no_respawn" stops both. Objectives and carried items rest hidden, even when
    // dropped in multiplayer.
    const struct {
        const char* name;
        bool multiplayer;
        Keys keys;
        int respawnMs;  // after the pickup, NEVER for none
        int removeMs;
    } cases[] = {
        {"single player, no respawn key", false, {}, NEVER, 5000},
        {"single player, respawn 5", false, {{"respawn", "5"}}, 5000, NEVER},
        {"multiplayer, no respawn key", true, {}, 20000, NEVER},
        {"multiplayer, respawn 5", true, {{"respawn", "5"}}, 5000, NEVER},
        {"dropped with a respawn time", false, {{"respawn", "5"}, {"dropped", "1"}}, NEVER, 5000},
        {"no_respawn", false, {{"respawn", "5"}, {"no_respawn", "1"}}, NEVER, NEVER},
        {"an objective", false, {{"inv_objective", "1"}}, NEVER, NEVER},
        {"a carried item", false, {{"inv_carry", "1"}}, NEVER, NEVER},
        {"a dropped objective", true, {{"dropped", "1"}, {"inv_objective", "1"}}, NEVER, NEVER},
    };
    StartWithPlayer();
    for (const auto& c : cases) {
        // Set before the item spawns, so that spawning and pickup both run in the row's mode.
        gameLocal.isMultiplayer = c.multiplayer;
        // A name of its own for each row, since items from earlier rows may still rest in the map
        // and the lookup by name must not find one of them.
        const std::string name = std::string("item ") + c.name;
        RecordingItem* item = SpawnItem(c.keys, name.c_str());
        // The clock keeps running from row to row, so delays are measured from this row's pickup
        // and not from zero.
        const int pickup = gameLocal.time;
        Touch(item, player);
        ASSERT_TRUE(item->IsHidden()) << c.name;
        EXPECT_EQ(Queued(item, EV_RespawnItem), c.respawnMs != NEVER ? 1 : 0) << c.name;
        EXPECT_EQ(Queued(item, EV_ImmediateRemove), c.removeMs != NEVER ? 1 : 0) << c.name;
        EXPECT_EQ(Queued(item, EV_RespawnFx), 0) << c.name << ": no effect without \"fxRespawn\"";
        if (c.respawnMs != NEVER) {
            // Checks one millisecond before the event and then the exact moment. For multiplayer
            // without a key the item is still hidden at 19999 ms and back at 20000 ms.
            At(pickup + c.respawnMs - 1);
            EXPECT_TRUE(item->IsHidden()) << c.name;
            At(pickup + c.respawnMs);
            EXPECT_FALSE(item->IsHidden()) << c.name;
            EXPECT_EQ(item->GetPhysics()->GetContents(), CONTENTS_TRIGGER) << c.name;
            EXPECT_NE(item->thinkFlags & THINK_GENERAL, 0) << c.name;
            EXPECT_EQ(itemLog.back(), "snd_respawn 7") << c.name;
        }
        if (c.removeMs != NEVER) {
            At(pickup + c.removeMs - 1);
            // Looks the item up by name because the pointer is no longer valid once the removal
            // has run.
            EXPECT_EQ(gameLocal.FindEntity(name.c_str()), item) << c.name;
            At(pickup + c.removeMs);
            EXPECT_EQ(gameLocal.FindEntity(name.c_str()), nullptr) << c.name;
        }
        if (c.respawnMs == NEVER && c.removeMs == NEVER) {
            // A minute is well beyond the longest delay in the table, 20 seconds, so a late
            // respawn would show up here.
            At(pickup + 60000);
            EXPECT_TRUE(item->IsHidden()) << c.name << " rests hidden";
        }
    }
}

// The effect is due 500 ms before the respawn. With a respawn of 0.3 s that is 300 - 500 = -200
// ms, a time already past when the item is picked up. Such an event has to run at the next
// servicing, while the respawn itself still waits for its 300 ms.
TEST_F(Items, ARespawnEffectRunsHalfASecondAheadEvenBeforeThePickupFrameEnds) {
    StartWithPlayer();
    RecordingItem* item = SpawnItem({{"respawn", "0.3"}, {"fxRespawn", "fx/sparkle"}});
    const int pickup = gameLocal.time;
    Touch(item, player);
    EXPECT_EQ(Queued(item, EV_RespawnFx), 1);
    At(pickup);
    EXPECT_EQ(Queued(item, EV_RespawnFx), 0) << "posted 0.2 s in the past";
    EXPECT_EQ(Queued(item, EV_RespawnItem), 1);
    At(pickup + 300);
    EXPECT_FALSE(item->IsHidden());
}

// The pickup queues a respawn 5000 ms ahead, and a second one is posted for 100 ms. When the
// earlier one runs it must cancel the other, or the item would respawn again later, even if it had
// been taken in between.
TEST_F(Items, ARespawnMovesTheItemHomeAndCancelsAnyOtherRespawn) {
    StartWithPlayer();
    RecordingItem* item = SpawnItem({{"origin", "10 20 30"}, {"respawn", "5"}});
    Touch(item, player);
    // Moved away from its spawn point on purpose, so that the return to (10 20 30) can be seen.
    item->SetOrigin(zkVec3(99, 0, 0));
    item->PostEventMS(&EV_RespawnItem, 100);
    At(gameLocal.time + 100);
    EXPECT_FALSE(item->IsHidden());
    EXPECT_EQ(item->GetPhysics()->GetOrigin(), zkVec3(10, 20, 30));
    EXPECT_EQ(Queued(item, EV_RespawnItem), 0) << "the pickup's respawn was cancelled";
}

// An item with triggerFirst needs two activations: one to arm it, one to pick it up. Until it is
// armed, a touch has no effect.
TEST_F(Items, TriggerFirstArmsOnTheFirstActivation) {
    StartWithPlayer();
    RecordingItem* item = SpawnItem({{"triggerFirst", "1"}});
    EXPECT_FALSE(item->IsTouchEnabled());
    Touch(item, player);
    EXPECT_FALSE(item->IsHidden()) << "touching an unarmed item does nothing";
    item->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(player));
    EXPECT_TRUE(item->IsTouchEnabled());
    EXPECT_FALSE(item->IsHidden()) << "the first activation only arms it";
    item->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(player));
    EXPECT_TRUE(item->IsHidden());

    // Unlike triggerFirst, no_touch doesn't use up an activation for arming: the first one already
    // picks the item up.
    RecordingItem* untouchable = SpawnItem({{"no_touch", "1"}}, "untouchable");
    Touch(untouchable, player);
    EXPECT_FALSE(untouchable->IsHidden());
    untouchable->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(player));
    EXPECT_TRUE(untouchable->IsHidden()) << "activation picks up an item that may not be touched";
}

// Hiding alone would not be enough, because a player could still run into the trigger; the
// contents have to be cleared as well.
TEST_F(Items, AStartOffItemIsHiddenAndUntouchable) {
    StartWithPlayer();
    RecordingItem* item = SpawnItem({{"start_off", "1"}});
    EXPECT_TRUE(item->IsHidden());
    EXPECT_EQ(item->GetPhysics()->GetContents(), 0);
}

// The handover is put off until the next frame, so the item is still visible right after it
// spawns. An unknown owner is reported earlier, by an exception from the spawn itself.
TEST_F(Items, AnOwnerReceivesTheItemAsIfItHadTouchedIt) {
    StartWithPlayer();
    RecordingItem* item = SpawnItem({{"owner", player->GetName()}});
    EXPECT_FALSE(item->IsHidden());
    Frame();
    EXPECT_TRUE(item->IsHidden());
    EXPECT_EQ(std::count(itemLog.begin(), itemLog.end(), "give"), 1);
    try {
        SpawnItem({{"owner", "nobody"}}, "orphan");
        ADD_FAILURE() << "spawned";
    } catch (const zkException& error) {
        EXPECT_STREQ(error.error, "Item couldn't find owner 'nobody'");
    }
}

// The turn and the bob exist only in the visual offset, so the physics body and its trigger stay
// where the item was placed. Plain items in single player return false and have no offset.
TEST_F(Items, ASpinningItemTurnsAndBobsAboveItsStillBody) {
    StartWithPlayer();
    RecordingItem* item = SpawnItem({{"spin", "1"}, {"origin", "0 0 8"}});
    RecordingItem* still = SpawnItem({}, "still");
    EXPECT_TRUE(item->IsSpinning());
    EXPECT_NE(item->thinkFlags & THINK_GENERAL, 0);
    zkVec3 offset;
    zkMat3 axis;
    EXPECT_FALSE(still->GetVisualOffset(offset, axis));
    // The times lie on both sides of the wrap at 4096 ms. At 1000 the yaw is about -87.9 degrees,
    // at 4095 about -359.9, at 4096 it is 0 again, and 6000 counts as 1904, about -167.3 degrees.
    for (const int time : {1000, 4095, 4096, 6000}) {
        gameLocal.time = time;
        ASSERT_TRUE(item->GetVisualOffset(offset, axis));
        const float yaw = static_cast<float>(time & 4095) * 360.0f / -4096.0f;
        const zkMat3 expected = zkAngles(0.0f, yaw, 0.0f).ToMat3();
        for (int r = 0; r < 3; r++) {
            EXPECT_NEAR((axis[r] - expected[r]).Length(), 0.0f, 1e-5f) << time;
        }
        // The cosine runs from -1 to 1, so the height stays between 0 and 8 and the item never
        // sinks below its body. Adding the entity number shifts the phase, which keeps
        // neighbouring items from bobbing in step.
        const float bob = 4.0f + 4.0f * std::cos(static_cast<float>(item->entityNumber + time) * 0.0055f);
        EXPECT_FLOAT_EQ(offset.z, bob) << time;
        EXPECT_EQ(offset.x, 0.0f);
        EXPECT_GE(offset.z, 0.0f);
        EXPECT_LE(offset.z, 8.0f);
    }
    Frame();
    EXPECT_EQ(item->GetPhysics()->GetOrigin(), zkVec3(0, 0, 8)) << "the body stays put";

    // The mode is read when an item spawns, so it is changed before this one is created without a
    // spin key.
    gameLocal.isMultiplayer = true;
    EXPECT_TRUE(SpawnItem({}, "mp")->IsSpinning()) << "every multiplayer item spins";
}

// A client plays the sound and hides the item but gives nothing: the log holds no "give" entry, as
// handing out items is not part of this event.
TEST_F(Items, AClientFollowsThePickupAndRespawnEvents) {
    StartWithPlayer();
    RecordingItem* item = SpawnItem({{"origin", "5 5 5"}});
    uint8_t bytes[16] = {};
    zkBitMsg msg;
    // Nothing is written into the message, so these events have to work from their number alone.
    msg.Init(bytes, sizeof(bytes));
    EXPECT_TRUE(item->ClientReceiveEvent(zkItem::EVENT_PICKUP, gameLocal.time, msg));
    EXPECT_TRUE(item->IsHidden());
    EXPECT_EQ(itemLog, (std::vector<std::string>{"snd_acquire 7"}));
    // Shifts the item so that the respawn event has to bring it home to (5 5 5).
    item->SetOrigin(zkVec3(50, 0, 0));
    EXPECT_TRUE(item->ClientReceiveEvent(zkItem::EVENT_RESPAWN, gameLocal.time, msg));
    EXPECT_FALSE(item->IsHidden());
    EXPECT_EQ(item->GetPhysics()->GetOrigin(), zkVec3(5, 5, 5));
    // The event counts as handled even though this item names no respawn effect.
    EXPECT_TRUE(item->ClientReceiveEvent(zkItem::EVENT_RESPAWNFX, gameLocal.time, msg));
}

// The first part passes the hidden state from one item to another through the message, the second
// the skin. Hidden comes first because the client starts out visible, so both rounds have to
// change something.
TEST_F(Items, TheSnapshotCarriesTheHiddenState) {
    StartWithPlayer();
    RecordingItem* server = SpawnItem({}, "server");
    RecordingItem* client = SpawnItem({}, "client");
    for (const bool hidden : {true, false}) {
        if (hidden) {
            server->Hide();
        } else {
            server->Show();
        }
        SnapshotBuffer snapshot;
        server->WriteToSnapshot(snapshot.Writing());
        // Fixes the size at two bits. Writing and reading must use the same layout, so a change in
        // one of them has to be made in the other too.
        EXPECT_EQ(snapshot.msg.GetNumBitsWritten(), 2);
        client->ReadFromSnapshot(snapshot.Reading());
        EXPECT_EQ(client->IsHidden(), hidden);
    }

    // A client that joins after the server gave the item its respawn skin takes that skin, and
    // goes back to the spawn skin with the server; without the key it keeps what it wears.
    SkinDecls skins;
    // The manager is a global and the replacement lives on this stack frame, so the old pointer
    // has to go back before the test returns. A check that leaves the test early must not stand
    // between the swap and the restore.
    zkDeclManager* const previousDecls = declManager;
    declManager = &skins;
    const zkDeclSkin* respawning = declManager->FindSkin("skins/respawning", true);
    RecordingItem* joined = SpawnItem({{"skin_itemRespawning", "skins/respawning"}}, "joined");
    // The order of the rows matters: the first puts the respawn skin on the joined item, and the
    // last proves that it comes off again. The row between uses an item without the key, which
    // keeps its empty skin although the server wears one.
    const struct {
        const zkDeclSkin* serverSkin;
        RecordingItem* reader;
        const zkDeclSkin* readerSkin;
    } cases[] = {
        {respawning, joined, respawning},
        {respawning, client, nullptr},
        {nullptr, joined, nullptr},
    };
    for (const auto& c : cases) {
        server->SetSkin(c.serverSkin);
        SnapshotBuffer snapshot;
        server->WriteToSnapshot(snapshot.Writing());
        c.reader->ReadFromSnapshot(snapshot.Reading());
        EXPECT_EQ(c.reader->GetSkin(), c.readerSkin) << c.reader->GetName();
    }
    declManager = previousDecls;
}

// A bound item takes its position from the entity it is bound to, so dropping it would pull it off
// its holder. Height 40 leaves room for a fall to show.
TEST_F(Items, AnItemBoundToAnotherIgnoresDropToFloor) {
    StartWithPlayer();
    RecordingItem* item = SpawnItem({{"origin", "0 0 40"}});
    item->Bind(SpawnTarget("holder"), true);
    item->ProcessEvent(&EV_DropToFloor);
    EXPECT_EQ(item->GetPhysics()->GetOrigin().z, 40.0f);
}

// Uses a definition from the fixture instead of the recording class. The player is spawned after
// the load, so the saved map holds none, and the arming that triggerFirst asks for has to survive
// in the record.
TEST_F(Items, TheSaveRecordRestoresTheItem) {
    StartTinyMap();
    ASSERT_NE(SpawnWithKeys({{"classname", "item_cell"}, {"name", "cell"}, {"origin", "1 2 3"}, {"triggerFirst", "1"},
                             {"spin", "1"}}),
              nullptr);
    const std::string bytes = Save();
    ASSERT_EQ(LoadError(bytes), "");
    zkItem* item = static_cast<zkItem*>(gameLocal.FindEntity("cell"));
    ASSERT_NE(item, nullptr);
    // FindEntity returns a general entity and the cast above checks nothing, so the class is
    // confirmed before the item's own methods are called.
    ASSERT_TRUE(item->IsType(wqItem::Type));
    EXPECT_TRUE(item->IsSpinning());
    EXPECT_FALSE(item->IsTouchEnabled());
    EXPECT_EQ(item->GetSpawnOrigin(), zkVec3(1, 2, 3));
    Frame();
    gameLocal.SpawnPlayer(0);
    item->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(gameLocal.GetLocalPlayer()));
    EXPECT_TRUE(item->IsTouchEnabled()) << "the restored item arms as the saved one would";
}

// Names are compared without regard to case, and one activation takes a single item. From key,
// cell, cell the first cell goes, which leaves key, cell in their order.
TEST_F(Items, TheRemoverTakesTheNamedItemFromThePlayer) {
    StartWithPlayer();
    zkDict cell;
    cell.Set("inv_name", "Energy Cell");
    zkDict key;
    key.Set("inv_name", "key");
    player->GiveInventoryItem(&key);
    player->GiveInventoryItem(&cell);
    player->GiveInventoryItem(&cell);
    zkItemRemover* remover = SpawnClass<zkItemRemover>({{"name", "remover"}, {"remove", "energy CELL"}});
    remover->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(SpawnTarget("bystander")));
    EXPECT_EQ(player->inventory.items.Num(), 3) << "only a player activator";
    remover->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(player));
    ASSERT_EQ(player->inventory.items.Num(), 2);
    EXPECT_STREQ(player->inventory.items[0]->GetString("inv_name"), "key");
    EXPECT_STREQ(player->inventory.items[1]->GetString("inv_name"), "Energy Cell");
}

// The arguments here hold just a class name and a name, so "Key" with a capital must come from the
// definition. The inventory entry therefore carries the merged spawn arguments. The entity itself
// stays in the map with no removal queued.
TEST_F(Items, ACarriedItemGivesItsSpawnArguments) {
    StartWithPlayer();
    zkDict args;
    args.Set("classname", "item_key");
    args.Set("name", "key");
    zkEntity* item = nullptr;
    ASSERT_TRUE(gameLocal.SpawnEntityDef(args, &item));
    Touch(item, player);
    ASSERT_EQ(player->inventory.items.Num(), 1);
    EXPECT_STREQ(player->inventory.items[0]->GetString("inv_name"), "Key");
    EXPECT_STREQ(player->inventory.items[0]->GetString("classname"), "item_key");
    EXPECT_EQ(gameLocal.FindEntity("key"), item);
    EXPECT_EQ(Queued(item, EV_ImmediateRemove), 0) << "carried items rest hidden";
}

// The joint, rotation and offset keys are the drop key without its "def_"; keys of the drop prefix that end in
// "Joint" or "Rotation" are skipped, neither read for the item nor dropped themselves.
TEST_F(Items, OneItemIsDroppedForTheFourRelatedKeys) {
    StartWithPlayer();
    // Two of the keys would change the result if they were misread: "foot" would cause a second
    // warning and 90 degrees a different turn. The empty def_dropDeathItem2 and the pain item must
    // drop nothing, so one item is expected.
    zkEntity* body = SpawnClass<RecordingTarget>({{"name", "body"},
                                                   {"origin", "100 0 0"},
                                                   {"def_dropDeathItem", "item_cell"},
                                                   {"dropDeathItemJoint", "hand"},
                                                   {"dropDeathItemRotation", "0 45 0"},
                                                   {"dropDeathItemOffset", "0 0 10"},
                                                   {"def_dropDeathItemJoint", "foot"},
                                                   {"def_dropDeathItemRotation", "0 90 0"},
                                                   {"def_dropDeathItem2", ""},
                                                   {"def_dropPainItem", "item_cell"}});
    // Clears messages from the spawn, so the searches below see what the drop printed.
    TestHost().common.Clear();
    zkList<zkEntity*> dropped;
    // The lower-case "death" has to match keys spelled with "Death".
    zkMoveableItem::DropItemsFromEntity(body, "death", &dropped);
    ASSERT_EQ(dropped.Num(), 1);
    EXPECT_NE(Output().find("dropDeathItemJoint refers to invalid joint 'hand' on entity 'body'"), std::string::npos)
        << Output();
    EXPECT_EQ(Output().find("def_dropDeathItemJoint refers"), std::string::npos) << Output();
    zkEntity* item = dropped[0];
    // The body has no joint 'hand', so after the warning the drop falls back to the body's own
    // origin: (100 0 0) plus the offset (0 0 10).
    EXPECT_EQ(item->GetPhysics()->GetOrigin(), zkVec3(100, 0, 10));
    const zkMat3 yaw45 = zkAngles(0, 45, 0).ToMat3();
    EXPECT_NEAR((item->GetPhysics()->GetAxis()[0] - yaw45[0]).Length(), 0.0f, 1e-5f);
    EXPECT_EQ(item->spawnArgs.GetInt("dropped"), 1);
    EXPECT_EQ(item->spawnArgs.GetInt("nodrop"), 1);
    const int now = gameLocal.time;
    // Kept in a local because the item can't be asked for its number after the removal; the entity
    // table is checked by slot instead.
    const int number = item->entityNumber;
    At(now + zkMoveableItem::DROPPED_REMOVE_DELAY_MS - 1);
    EXPECT_EQ(gameLocal.entities[number], item);
    At(now + zkMoveableItem::DROPPED_REMOVE_DELAY_MS);
    EXPECT_EQ(gameLocal.entities[number], nullptr);
}

// The cvar's 90 degrees must win over the 45 in the entity's key. Its text has just two numbers,
// and the missing third angle counts as 0.
TEST_F(Items, TheDropRotationCvarOverridesEveryItemsRotation) {
    StartWithPlayer();
    // Has to stay in scope until the drop is done, since its destructor takes the override away.
    const ScopedCVarText rotation(g_dropItemRotation, "0 90");
    zkEntity* body = SpawnClass<RecordingTarget>(
        {{"name", "body"}, {"def_dropDeathItem", "item_cell"}, {"dropDeathItemRotation", "0 45 0"}});
    zkList<zkEntity*> dropped;
    zkMoveableItem::DropItemsFromEntity(body, "Death", &dropped);
    ASSERT_EQ(dropped.Num(), 1);
    const zkMat3 yaw90 = zkAngles(0, 90, 0).ToMat3();
    for (int r = 0; r < 3; r++) {
        EXPECT_NEAR((dropped[0]->GetPhysics()->GetAxis()[r] - yaw90[r]).Length(), 0.0f, 1e-5f) << r;
    }
}

// The last two arguments are the delays in milliseconds, both counted from the spawn: the item can
// be touched from 200 on and is gone at 700. An unknown definition gives a null pointer instead of
// an error.
TEST_F(Items, ADroppedItemWithAnActivateDelayArmsThenAndGoesAfterItsRemoveDelay) {
    StartWithPlayer();
    zkEntity* item = zkMoveableItem::SpawnDroppedItem("item_cell", zkVec3(1, 2, 3), mat3Identity, vec3Zero, 200, 700);
    ASSERT_NE(item, nullptr);
    zkItem* cell = static_cast<zkItem*>(item);
    EXPECT_FALSE(cell->IsTouchEnabled());
    const int now = gameLocal.time;
    At(now + 200);
    EXPECT_TRUE(cell->IsTouchEnabled());
    const int number = item->entityNumber;
    At(now + 700);
    EXPECT_EQ(gameLocal.entities[number], nullptr);
    EXPECT_EQ(zkMoveableItem::SpawnDroppedItem("no_such_def", vec3Zero, mat3Identity, vec3Zero, 0, 0), nullptr);
}

}  // namespace

namespace {

// Sends no touch event by hand: the pickup has to come from the player's own trigger check during
// a frame. The second item, 500 units away, shows that overlap is required.
TEST_F(Items, APlayerStandingOnAnItemPicksItUpThroughTheTriggerTouch) {
    StartWithPlayer();
    const zkVec3 at = player->GetPhysics()->GetOrigin();
    RecordingItem* item = SpawnItem({{"origin", at.ToString()}, {"inv_name", "cell"}});
    RecordingItem* away = SpawnItem({{"origin", (at + zkVec3(500, 0, 0)).ToString()}}, "away");
    // Allows up to three frames for the touch and stops as soon as the item is hidden. The single
    // "give" entry then shows that the item was not handed over twice.
    for (int i = 0; i < 3 && !item->IsHidden(); i++) {
        Frame();
    }
    EXPECT_TRUE(item->IsHidden());
    EXPECT_FALSE(away->IsHidden());
    EXPECT_EQ(std::count(itemLog.begin(), itemLog.end(), "give"), 1);
}

}  // namespace
