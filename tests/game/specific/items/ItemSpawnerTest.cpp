// The item spawner and the item cabinet: list splitting, the weighted choice
// with its skip and nearby rules, the spawner's one pickup, and the cabinet's
// shelves, opening, release and turned placement.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "baselib/parse/Lexer.h"
#include "game/entity/EntityScriptEvents.h"
#include "game/anim/AnimBlend.h"
#include "game/commands/SpawnCommands.h"
#include "game/gamesys/Event.h"
#include "game/specific/entity/GameEvents.h"
#include "game/specific/items/GameItem.h"
#include "game/specific/items/ItemSpawner.h"
#include "game/specific/player/Player.h"
#include "tests/game/MapLogicFixture.h"
#include "tests/game/anim/AnimFixture.h"

namespace {

// The clock is set before the events are served, since an event is due or not by gameLocal.time.
// At(gameLocal.time) therefore leaves the clock alone and only delivers what is already due, which
// the tests below use to let a posted removal or release take effect.
void At(int time) {
    gameLocal.time = time;
    zkEvent::ServiceEvents();
}

// The ammo_types numbers are the indices that ArmPlayer writes into inventory.ammo: ammo_rifle is
// 1, so rifle rounds go to ammo[1]. Renumbering them here means changing ArmPlayer too.
const char* const ITEM_DEFS =
    "entityDef ammo_types { \"ammo_none\" \"0\" \"ammo_rifle\" \"1\" \"ammo_acid\" \"2\" \"ammo_crawler\" \"3\" }\n"
    "entityDef pickup_rifle { \"spawnclass\" \"wqItem\" \"inv_name\" \"rifle rounds\" }\n"
    "entityDef pickup_acid { \"spawnclass\" \"wqItem\" \"inv_name\" \"acid\" }\n"
    "entityDef pickup_crawler { \"spawnclass\" \"wqItem\" \"inv_name\" \"crawlers\" }\n";

// The player owns the rifle (slot 1) and the acid gun (slot 2), not the crawler gun (slot 3).
void ArmPlayer(zkPlayer* player, int rifleRounds, int acid) {
    // The number in a def_weapon key is also the weapon's bit in inventory.weapons, so these names
    // and the mask below must agree.
    player->spawnArgs.Set("def_weapon1", "weapon_rifle");
    player->spawnArgs.Set("def_weapon2", "weapon_acid");
    player->spawnArgs.Set("def_weapon3", "weapon_crawler");
    // The maxima turn the round counts into fills: 50 rifle rounds are 50 / 100 = 0.5, while 50
    // acid are 50 / 50 = 1, a full weapon.
    player->spawnArgs.Set("max_ammo_rifle", "100");
    player->spawnArgs.Set("max_ammo_acid", "50");
    player->spawnArgs.Set("max_ammo_crawler", "10");
    // Bits 1 and 2 are set and bit 3 is left clear. Tests that want another set of weapons
    // overwrite the mask after calling this.
    player->inventory.weapons = (1 << 1) | (1 << 2);
    player->inventory.ammo[1] = rifleRounds;
    player->inventory.ammo[2] = acid;
    // The weapons themselves are not defined here: the player takes none of them up.
    player->idealWeapon = 0;
}

// Each comma ends one entry and begins another, so n commas give n + 1 entries, empty ones
// included: "a,b," has two commas and yields "a", "b" and "". Empty text is the exception and
// yields no entry. Keeping the empty entries matters because the weapon, ammo and item lists are
// matched by position.
TEST(ItemLists, SplitAtEveryCommaWithoutTrimming) {
    const struct {
        const char* text;
        std::vector<std::string> entries;
    } cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a,b", {"a", "b"}},
        {"a, b", {"a", " b"}},
        {"a,,b", {"a", "", "b"}},
        {",", {"", ""}},
        {"a,b,", {"a", "b", ""}},
    };
    for (const auto& c : cases) {
        zkList<zkStr> out;
        wqItemChoice::SplitList(c.text, out);
        // The entries are copied to std::string so that the whole lists compare at once and a
        // mismatch prints both.
        std::vector<std::string> got;
        for (int i = 0; i < out.Num(); i++) {
            got.push_back(out[i].c_str());
        }
        EXPECT_EQ(got, c.entries) << '"' << c.text << '"';
        EXPECT_STREQ(wqItemChoice::EntryAt(out, out.Num()), "") << "past the end reads empty";
    }
}

// The weights add up to 1 here, so r reads directly as a position along them. The first entry
// reaches up to and including 0.5, the zero weight adds no length, and 0.51 lands in the third. An
// empty list has no index to give, hence -1.
TEST(ItemLists, APickWalksTheWeightsInOrder) {
    zkList<float> weights;
    weights.Append(0.5f);
    weights.Append(0.0f);
    weights.Append(0.5f);
    EXPECT_EQ(wqItemChoice::Pick(weights, 0.0f), 0);
    EXPECT_EQ(wqItemChoice::Pick(weights, 0.5f), 0) << "r equal to the weight still picks it";
    EXPECT_EQ(wqItemChoice::Pick(weights, 0.51f), 2) << "a zero weight is stepped over";
    EXPECT_EQ(wqItemChoice::Pick(zkList<float>(), 0.3f), -1);
}

// The defaults are neutral: skip 1 leaves the allowance whole and nearby 1 leaves the fill as it
// is, so a test names only the factors it varies. fill is the share of the ammo maximum already
// held, from 0 to 1.
wqItemEntry Entry(const char* item, float fill, float skip = 1.0f, float nearby = 1.0f, bool owned = true) {
    wqItemEntry entry;
    entry.itemName = item;
    entry.owned = owned;
    entry.fill = fill;
    entry.skip = skip;
    entry.nearby = nearby;
    return entry;
}

// Which item the draw gives for the entries; "" for none.
std::string Choose(std::vector<wqItemEntry> entries, bool dontSkip, float difficulty, float draw) {
    zkList<wqItemEntry> list;
    for (const wqItemEntry& e : entries) {
        list.Append(e);
    }
    // The text is copied into the returned std::string within this expression, so it does not
    // depend on the chosen zkStr staying alive.
    return wqItemAutomatic::ChooseItem(list, dontSkip, difficulty, draw).c_str();
}

// The cases follow one rule: an entry is kept while fill x nearby is at most skip x (0.75 - 0.5 x
// difficulty). Half skip on easy allows 0.5 x 0.75 = 0.375, so a fill of 0.4 is dropped. A fill of
// 0.5 with nearby 1.5 counts as 0.75, which just passes at difficulty 0 but not at 0.5, where the
// limit is 0.5. The limit itself still passes.
TEST(ItemChoice, TheDifficultyDecidesHowFullAnEntryMayBeBeforeItIsSkipped) {
    const struct {
        const char* name;
        float fill;
        float skip;
        float nearby;
        float difficulty;
        bool kept;
    } cases[] = {
        {"easy: 0.75 of the skip passes", 0.75f, 1.0f, 1.0f, 0.0f, true},
        {"easy: above 0.75 is skipped", 0.76f, 1.0f, 1.0f, 0.0f, false},
        {"hard: 0.25 passes", 0.25f, 1.0f, 1.0f, 1.0f, true},
        {"hard: above 0.25 is skipped", 0.26f, 1.0f, 1.0f, 1.0f, false},
        {"half skip halves the allowance", 0.4f, 0.5f, 1.0f, 0.0f, false},
        {"skip 0 keeps an empty ammo", 0.0f, 0.0f, 1.0f, 0.5f, true},
        {"skip 0 drops any fill", 0.01f, 0.0f, 1.0f, 0.5f, false},
        {"two nearby make half full count as 0.75", 0.5f, 1.0f, 1.5f, 0.0f, true},
        {"two nearby on a harder game", 0.5f, 1.0f, 1.5f, 0.5f, false},
    };
    for (const auto& c : cases) {
        // With one entry the draw cannot change which item wins, so the result shows the skip rule
        // alone: the item when it is kept, "" when it is dropped. A draw near the top also shows
        // that a lone entry covers the whole range.
        const std::string got = Choose({Entry("it", c.fill, c.skip, c.nearby)}, false, c.difficulty, 0.99f);
        EXPECT_EQ(got, c.kept ? "it" : "") << c.name;
    }
}

TEST(ItemChoice, WeightsFallWithFillAndAFullEntryKeepsATenth) {
    // Kept weights 1 - 0.5 = 0.5 and 1 - 0.8 = 0.2: sum 0.7, so the first wins up to a draw of 5/7.
    const std::vector<wqItemEntry> entries = {Entry("half", 0.5f), Entry("most", 0.8f)};
    // The two draws sit close on either side of the border: 0.71 x 0.7 = 0.497 is still within the
    // first weight of 0.5, and 0.72 x 0.7 = 0.504 is past it.
    EXPECT_EQ(Choose(entries, true, 0.5f, 0.71f), "half");
    EXPECT_EQ(Choose(entries, true, 0.5f, 0.72f), "most");
    // Never skipping: a full entry weighs 0.1 beside 0.5, so the first wins up to a draw of 1/6.
    const std::vector<wqItemEntry> full = {Entry("full", 1.0f, 0.0f), Entry("half", 0.5f, 0.0f)};
    // The weights are 0.1 and 0.5, sum 0.6: 0.16 x 0.6 = 0.096 falls within the first, 0.17 x 0.6
    // = 0.102 beyond it. Without the floor of 0.1 the full entry would weigh 1 - 1 = 0.
    EXPECT_EQ(Choose(full, true, 0.5f, 0.16f), "full");
    EXPECT_EQ(Choose(full, true, 0.5f, 0.17f), "half");
    EXPECT_EQ(Choose(full, false, 0.5f, 0.16f), "") << "skip 0 drops both when skipping";
    // Nearby copies lower the weight too: 1 - 0.5 x 1.25 = 0.375 beside 0.5.
    const std::vector<wqItemEntry> crowded = {Entry("crowded", 0.5f, 1.0f, 1.25f), Entry("alone", 0.5f)};
    // Skipping is on here, but at difficulty 0 the crowded entry counts as 0.5 x 1.25 = 0.625,
    // under the limit of 0.75, so both are kept. The sum is 0.875 and the border lies at 0.375 /
    // 0.875, about 0.4286, between the two draws.
    EXPECT_EQ(Choose(crowded, false, 0.0f, 0.428f), "crowded");
    EXPECT_EQ(Choose(crowded, false, 0.0f, 0.43f), "alone");
}

TEST(ItemChoice, UnownedEntriesNeverCount) {
    // A draw of 0 takes the first entry that counts, so getting the second shows that the unowned
    // one in front is left out altogether. Never skipping does not bring it back.
    EXPECT_EQ(Choose({Entry("mine", 0.9f, 1.0f, 1.0f, false), Entry("yours", 0.0f)}, true, 0.5f, 0.0f), "yours");
    // Even an empty ammo, the strongest case for a pickup, gives nothing when its weapon is not
    // owned.
    EXPECT_EQ(Choose({Entry("mine", 0.0f, 1.0f, 1.0f, false)}, true, 0.5f, 0.5f), "");
}

// ---------------------------------------------------------------------------
// The spawner in a game

class ItemSpawners : public MapLogicTest {
protected:
    // The pickup definitions are added before the map starts, so they are in place for everything
    // spawned later. If the player is missing, the fatal check here keeps the test body from
    // running on a null pointer.
    void SetUp() override {
        MapLogicTest::SetUp();
        decls.AddDefinitions(ITEM_DEFS);
        StartTinyMap();
        gameLocal.SpawnPlayer(0);
        player = gameLocal.GetLocalPlayer();
        ASSERT_NE(player, nullptr);
    }

    // These keys are added behind the caller's, so a caller that passes one of the same names
    // leaves two entries for it in the list. A test that needs other weaponNames therefore sets
    // them on the spawned entity as well. skipPercents is left to the caller, and it must have one
    // entry per weapon name, three with the lists here.
    wqItemAutomatic* SpawnSpawner(Keys keys) {
        keys.push_back({"name", "spawner"});
        keys.push_back({"origin", "300 40 8"});
        keys.push_back({"weaponNames", "weapon_rifle,weapon_acid,weapon_crawler"});
        keys.push_back({"ammoTypes", "ammo_rifle,ammo_acid,ammo_crawler"});
        keys.push_back({"itemNames", "pickup_rifle,pickup_acid,pickup_crawler"});
        keys.push_back({"mins", "-8 -8 0"});
        keys.push_back({"maxs", "8 8 16"});
        return SpawnClass<wqItemAutomatic>(keys);
    }

    // Spawned pickups of the def, in spawn order.
    static std::vector<zkEntity*> PickupsOf(const char* def) {
        std::vector<zkEntity*> found;
        for (zkEntity* ent = gameLocal.spawnedList.Next(); ent != nullptr; ent = ent->spawnedNode.Next()) {
            // Names are compared without regard to case, so a copy spawned as PICKUP_RIFLE is
            // found under pickup_rifle too.
            if (zkStr::CompareNoCase(ent->spawnArgs.GetString("classname"), def) == 0) {
                found.push_back(ent);
            }
        }
        return found;
    }

    zkEntity* SpawnCopy(const char* def, const char* origin) {
        zkDict args;
        args.Set("classname", def);
        args.Set("origin", origin);
        args.Set("triggersize", "16");
        zkEntity* ent = nullptr;
        // A failed spawn is recorded without leaving the function, because the fatal form of the
        // check cannot be used in a function that returns a value. The caller then gets null if no
        // entity was set.
        EXPECT_TRUE(gameLocal.SpawnEntityDef(args, &ent));
        return ent;
    }

    zkPlayer* player = nullptr;
};

TEST_F(ItemSpawners, TheSpawnerOffersTheOnlyNeededPickupInItsPlaceAndGoes) {
    // The fills are 1 for the rifle and 0 for the acid gun. No difficulty allows more than 0.75,
    // so the rifle is dropped, and with the crawler gun not owned the acid is the only candidate
    // whatever the random draw.
    ArmPlayer(player, 100, 0);  // the rifle is full, the acid gun empty
    wqItemAutomatic* spawner = SpawnSpawner({{"skipPercents", "1,1,1"}, {"target", "door"}});
    // The number is kept because the spawner is gone after the frame. From then on the old pointer
    // is only compared with what stands in the slot and is not followed.
    const int number = spawner->entityNumber;
    EXPECT_EQ(spawner->GetPhysics()->GetContents(), CONTENTS_TRIGGER);
    Frame();
    EXPECT_NE(gameLocal.entities[number], spawner) << "it removes itself";
    EXPECT_TRUE(PickupsOf("pickup_rifle").empty());
    EXPECT_TRUE(PickupsOf("pickup_crawler").empty()) << "the crawler gun is not owned";
    const std::vector<zkEntity*> acid = PickupsOf("pickup_acid");
    ASSERT_EQ(acid.size(), 1u);
    zkEntity* pickup = acid[0];
    EXPECT_EQ(pickup->GetPhysics()->GetOrigin(), zkVec3(300, 40, 8));
    // The target key was given to the spawner, not to the pickup, so finding it here shows that
    // the spawner passes it on. The next three values stand neither in the pickup's definition nor
    // in the keys passed by this test.
    EXPECT_STREQ(pickup->spawnArgs.GetString("target"), "door");
    EXPECT_FLOAT_EQ(pickup->spawnArgs.GetFloat("wander_radius"), 12.0f);
    EXPECT_FLOAT_EQ(pickup->spawnArgs.GetFloat("triggersize"), 48.0f);
    EXPECT_STREQ(pickup->spawnArgs.GetString("spin"), "0");
    ASSERT_TRUE(pickup->IsType(wqItem::Type));
    EXPECT_TRUE(static_cast<wqItem*>(pickup)->CanPickUp()) << "made ready for pickup";
    EXPECT_EQ(pickup->GetPhysics()->GetContents(), CONTENTS_TRIGGER);
}

TEST_F(ItemSpawners, WithNoOwnedWeaponItSpawnsNothingAndStillGoes) {
    ArmPlayer(player, 0, 0);
    // The player does hold a weapon, but slot 3 is renamed below from weapon_crawler to a name
    // outside the spawner's list, so each listed name fails the ownership check while the weapon
    // mask is not zero.
    player->inventory.weapons = 1 << 3;  // a slot that none of the names is
    player->spawnArgs.Set("def_weapon3", "weapon_other");
    wqItemAutomatic* spawner = SpawnSpawner({{"skipPercents", "1,1,1"}});
    const int number = spawner->entityNumber;
    Frame();
    EXPECT_NE(gameLocal.entities[number], spawner);
    EXPECT_TRUE(PickupsOf("pickup_rifle").empty());
    EXPECT_TRUE(PickupsOf("pickup_acid").empty());
    EXPECT_TRUE(PickupsOf("pickup_crawler").empty());
}

TEST_F(ItemSpawners, ANameMatchingNoWeaponIsNotOwnedThroughSlotZero) {
    ArmPlayer(player, 0, 0);
    // Only bit 0 is set. If a name that is not found were taken as slot 0, this mask would make it
    // count as owned and an item would come back.
    player->inventory.weapons = 1 << 0;
    wqItemAutomatic* spawner = SpawnSpawner({{"weaponNames", "weapon_unknown"}, {"skipPercents", "1"}});
    // Set again on the entity, because SpawnSpawner adds its own weaponNames behind the one passed
    // above. With a single name the single skip percent matches in length, so the length check
    // does not end the call first.
    spawner->spawnArgs.Set("weaponNames", "weapon_unknown");
    EXPECT_EQ(spawner->GetNewItem(), zkStr());
}

TEST_F(ItemSpawners, ASkipListOfAnotherLengthIsAGameError) {
    ArmPlayer(player, 0, 0);
    // Three weapon names stand against skip lists of two, none and four entries. Each is tried
    // with bDontSkip off and on, as the lengths must match even when the percents would not be
    // applied.
    for (const char* skips : {"1,1", "", "1,1,1,1"}) {
        for (const char* dontSkip : {"0", "1"}) {
            wqItemAutomatic* spawner = SpawnSpawner({{"skipPercents", skips}, {"bDontSkip", dontSkip}});
            // The spawner is kept from thinking, so it does not act and remove itself, and
            // GetNewItem can be called on it by hand.
            spawner->BecomeInactive(THINK_GENERAL);
            std::string error;
            try {
                spawner->GetNewItem();
            } catch (const zkException& e) {
                // If nothing is thrown the text stays empty, the search below finds nothing, and
                // the case fails.
                error = e.error;
            }
            EXPECT_NE(error.find("wqItemAutomatic::GetNewItem:  skipPercent.Num() != weaponNames.Num()"),
                      std::string::npos)
                << '"' << skips << "\" " << dontSkip;
            // The spawner is removed and the removal served before the next round, which spawns
            // another one under the same name.
            spawner->PostEventMS(&EV_ImmediateRemove, 0);
            At(gameLocal.time);
        }
    }
}

TEST_F(ItemSpawners, IdenticalPickupsNearbyCountAsExtraFill) {
    // Half-full rifle rounds with difficulty 0.5 pass only up to a fill of 0.5: two copies nearby make 0.75.
    ArmPlayer(player, 50, 50);
    // With the rifle as the only owned weapon the answer is either pickup_rifle or nothing, so the
    // random draw does not matter.
    player->inventory.weapons = 1 << 1;
    const Keys keys = {{"skipPercents", "1,1,1"}};
    wqItemAutomatic* alone = SpawnSpawner(keys);
    alone->BecomeInactive(THINK_GENERAL);
    EXPECT_EQ(alone->GetNewItem(), zkStr("pickup_rifle"));
    // The copy stands 900 units from the spawner along x, so the fill stays at 0.5 and just
    // passes.
    SpawnCopy("pickup_rifle", "1200 40 8");  // outside the 512 box
    EXPECT_EQ(alone->GetNewItem(), zkStr("pickup_rifle")) << "a copy far away does not count";
    // The two copies stand within 20 units of the spawner on each axis, and the first is named in
    // capitals. Both must count: a single copy would make 0.5 x 1.25 = 0.625 and two make 0.5 x
    // 1.5 = 0.75. Both are over 0.5, so this result alone does not tell one copy from two.
    SpawnCopy("PICKUP_RIFLE", "320 40 8");
    SpawnCopy("pickup_rifle", "280 60 8");
    EXPECT_EQ(alone->GetNewItem(), zkStr()) << "two copies nearby";
    // Without a reduction per copy the factor is 1 again, and the fill returns to 0.5, which
    // passes.
    alone->spawnArgs.Set("nearbyReduction", "0");
    EXPECT_EQ(alone->GetNewItem(), zkStr("pickup_rifle"));
    // The reduction is put back to 0.25, so the fill would again count as 0.75. Only the switch
    // for never skipping lets the item through this time.
    alone->spawnArgs.Set("bDontSkip", "1");
    alone->spawnArgs.Set("nearbyReduction", "0.25");
    EXPECT_EQ(alone->GetNewItem(), zkStr("pickup_rifle")) << "never skipping ignores the copies";
}

// The player's field of view is its actor's: "fov" 90 by default, so 45 degrees to either side of the view.
TEST_F(ItemSpawners, ItWaitsUntilThePlayerLooksItsWay) {
    // With no rounds the fill is 0, and 0 times any nearby factor is still 0. The pickup left by
    // the 30 degree case, roughly 104 units from the last spot, therefore cannot cause the last
    // one to be skipped.
    ArmPlayer(player, 0, 0);
    wqPlayer* looker = static_cast<wqPlayer*>(player);
    // The angles below are chosen around this limit of about 0.707: the cosines are -1 for 180
    // degrees, 0.5 for 60, 0.866 for 30 and 1 for 0. Another field of view would need other
    // angles.
    ASSERT_NEAR(looker->GetFovDot(), std::cos(zkMath::DEG2RAD * 45.0f), 1e-5f);
    const zkVec3 eye = looker->GetEyePosition();
    const float yaw = looker->viewAngles.yaw;
    const struct {
        float degreesOff;
        bool spawns;
    } cases[] = {{180.0f, false}, {60.0f, false}, {30.0f, true}, {0.0f, true}};
    for (const auto& c : cases) {
        // Each spot lies 200 units from the eye at the eye's own height, so only the yaw decides
        // whether it is in view.
        const zkVec3 origin = eye + 200.0f * zkAngles(0.0f, yaw + c.degreesOff, 0.0f).ToForward();
        // The position and the name are held in locals because the keys take bare character
        // pointers, which must stay valid throughout the spawn call.
        const std::string text = origin.ToString();
        const std::string name = "seen" + std::to_string(static_cast<int>(c.degreesOff));
        wqItemAutomatic* spawner = SpawnClass<wqItemAutomatic>({{"name", name.c_str()},
                                                                {"origin", text.c_str()},
                                                                {"weaponNames", "weapon_rifle"},
                                                                {"ammoTypes", "ammo_rifle"},
                                                                {"itemNames", "pickup_rifle"},
                                                                {"skipPercents", "1"}});
        const int number = spawner->entityNumber;
        // Pickups from earlier cases stay in the map, so the check is on the increase and not on
        // the total.
        const size_t before = PickupsOf("pickup_rifle").size();
        Frame();
        Frame();
        EXPECT_EQ(gameLocal.entities[number] != spawner, c.spawns) << c.degreesOff << " degrees off the view";
        EXPECT_EQ(PickupsOf("pickup_rifle").size(), before + (c.spawns ? 1u : 0u)) << c.degreesOff;
        // A spawner still waiting is taken away, so that it cannot act during the frames of the
        // later cases.
        if (!c.spawns) {
            spawner->PostEventMS(&EV_ImmediateRemove, 0);
            Frame();
        }
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// The cabinet

namespace {

// A cabinet whose effects are plain entities, with each request's effect and joint kept.
class CabinetFxSpy : public wqItemCabinet {
    ZK_CLASS_PROTOTYPE(CabinetFxSpy)

public:
    // Stands in for the real effect request. It notes the effect and its joint as "fx@joint",
    // spawns a plain entity in its place and hands that back through the event, so tests can check
    // both the requests and the lifetime of what they produced.
    void SpawnFxAndNotify(const char* fxName, const zkVec3& origin, const zkMat3& axis, const wqFxInfo* info,
                          const zkEventDef* event, bool broadcast) override {
        (void)origin;
        (void)axis;
        (void)broadcast;
        requests.push_back(std::string(fxName) + "@" + info->GetBindJoint());
        zkEntity* fx = gameLocal.SpawnEntityType(zkEntity::Type);
        // Handles are kept rather than pointers: looking one up gives null once the entity has
        // gone, which lets a test ask about an effect after its removal.
        handles.push_back(gameLocal.HandleOf(fx));
        // The event is processed at once and not posted, so the cabinet has the entity by the time
        // the request returns. A request without an event leaves the cabinet with no word of the
        // entity.
        if (event != nullptr) {
            ProcessEvent(event, fx);
        }
    }
    std::vector<std::string> requests;
    std::vector<int> handles;
};

}  // namespace

// Gives the spy a type record with the cabinet as its parent. SpawnCabinet spawns it through that
// record, and IsType relies on it.
ZK_CLASS_DECLARATION(wqItemCabinet, CabinetFxSpy)
ZK_END_CLASS

namespace animtest {
namespace {

// Must equal the length of the open animation that SetUp builds. The tests step to 1 ms before
// this time and then onto it.
constexpr int OPEN_MS = 1000;

class ItemCabinets : public AnimTest {
protected:
    // Two models share one mesh: "cabinet" has an open animation and "cabinet_still" has none,
    // which gives the tests both ways of opening. The joints used as shelf bones come from this
    // mesh, so the bone names in SpawnCabinet must exist in it.
    void SetUp() override {
        AnimTest::SetUp();
        const AnimSpec open = MakeTwelveJointAnim(25, 0.0f, 0.0f);
        AddMesh("models/cabinet.md5mesh", open.joints);
        AddAnimFile("models/cabinet_open.md5anim", open);
        animDecls.AddModelDef("cabinet", "{ mesh models/cabinet.md5mesh\n  anim open models/cabinet_open.md5anim\n}");
        animDecls.AddModelDef("cabinet_still", "{ mesh models/cabinet.md5mesh\n}");
        animDecls.AddDefinitions(ITEM_DEFS);
        StartTinyMap();
        gameLocal.SpawnPlayer(0);
        player = gameLocal.GetLocalPlayer();
        ASSERT_NE(player, nullptr);
    }

    // The caller's keys are set last and so replace the defaults, unlike in SpawnSpawner. A type
    // passed in must derive from wqItemCabinet, because the result is cast without a check. The
    // events due after spawning are served before returning, so the cabinet's idle effects are
    // already requested when a test gets it.
    wqItemCabinet* SpawnCabinet(std::vector<std::pair<const char*, const char*>> keys, const char* model = "cabinet",
                                const zkTypeRecord& type = wqItemCabinet::Type) {
        zkDict args;
        // Each cabinet gets a name of its own, since some tests spawn several in one map.
        args.Set("name", ("cabinet" + std::to_string(spawned++)).c_str());
        args.Set("model", model);
        args.Set("origin", "0 0 0");
        // The cabinet is turned, so its own axes differ from the world's and a placement made
        // along world axes would not match.
        args.Set("angle", "90");
        args.Set("bone_shelfTop", "chest");
        args.Set("bone_shelfMiddle", "spine");
        args.Set("bone_shelfBottom", "hips");
        args.Set("weaponNames", "weapon_rifle,weapon_acid,weapon_crawler");
        args.Set("ammoTypes", "ammo_rifle,ammo_acid,ammo_crawler");
        args.Set("itemNames", "pickup_rifle,pickup_acid,pickup_crawler");
        for (const auto& [key, value] : keys) {
            args.Set(key, value);
        }
        auto* cabinet = static_cast<wqItemCabinet*>(gameLocal.SpawnEntityType(type, &args));
        At(gameLocal.time);
        return cabinet;
    }

    // Gives "" for an empty shelf, so a test can compare any shelf with a name without checking
    // for null first. Shelves count from the top: 0 is top, 1 middle, 2 bottom.
    static std::string ShelfDef(const wqItemCabinet* cabinet, int shelf) {
        const zkEntity* item = cabinet->GetShelfItem(shelf);
        return item != nullptr ? item->spawnArgs.GetString("classname") : "";
    }

    // Lets the cabinet read one command from the text, as a gui would send it. The result says
    // whether the command was recognised, not whether the cabinet did anything about it.
    static bool OpenByGui(wqItemCabinet* cabinet, const char* text) {
        zkLexer lexer;
        lexer.LoadMemory(text, static_cast<int>(std::strlen(text)), "gui", 1);
        return cabinet->HandleSingleGuiCommand(nullptr, &lexer);
    }

    zkPlayer* player = nullptr;
    int spawned = 0;
};

TEST_F(ItemCabinets, APresetListFillsTheThreeShelvesInOrderAndReleasesThemWhenOpen) {
    wqItemCabinet* cabinet =
        SpawnCabinet({{"items", "pickup_rifle,pickup_acid,pickup_crawler,pickup_rifle"}, {"emptyChance", "1"}});
    zkVec3 bone;
    zkMat3 boneAxis;
    // The bone is read before the cabinet is opened, because the item is placed on the pose at
    // that moment.
    ASSERT_TRUE(cabinet->GetJointWorldTransformByName("chest", bone, boneAxis));
    const int start = gameLocal.time;
    cabinet->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(player));
    EXPECT_EQ(ShelfDef(cabinet, 0), "pickup_rifle");
    EXPECT_EQ(ShelfDef(cabinet, 1), "pickup_acid");
    EXPECT_EQ(ShelfDef(cabinet, 2), "pickup_crawler");
    EXPECT_EQ(cabinet->GetOpenEndTime(), start + OPEN_MS);
    zkEntity* top = cabinet->GetShelfItem(0);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->GetBindMaster(), cabinet);
    EXPECT_NEAR((top->GetPhysics()->GetOrigin() - bone).Length(), 0.0f, 1e-3f) << "moved onto its bone";
    EXPECT_FALSE(static_cast<wqItem*>(top)->CanPickUp()) << "not before the door is open";
    // One millisecond before the end the pickup is still held, and exactly at the end it is
    // released. This pins the release to GetOpenEndTime.
    At(start + OPEN_MS - 1);
    EXPECT_FALSE(static_cast<wqItem*>(top)->CanPickUp());
    At(start + OPEN_MS);
    EXPECT_TRUE(static_cast<wqItem*>(top)->CanPickUp());
    EXPECT_EQ(top->GetPhysics()->GetContents(), CONTENTS_TRIGGER);
    EXPECT_EQ(cabinet->GetShelfItem(0), nullptr) << "released pickups are no longer tracked";
    int rifles = 0;
    // The whole map is searched, not just the shelves, so a pickup made for the fourth entry would
    // be found wherever it stood.
    for (zkEntity* ent = gameLocal.spawnedList.Next(); ent != nullptr; ent = ent->spawnedNode.Next()) {
        rifles += zkStr::CompareNoCase(ent->spawnArgs.GetString("classname"), "pickup_rifle") == 0 ? 1 : 0;
    }
    EXPECT_EQ(rifles, 1) << "the fourth entry is not used";
}

TEST_F(ItemCabinets, OpeningAgainWhileOpeningChangesNothing) {
    wqItemCabinet* cabinet = SpawnCabinet({{"items", "pickup_rifle"}});
    cabinet->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(player));
    const zkEntity* first = cabinet->GetShelfItem(0);
    ASSERT_NE(first, nullptr);
    // Halfway through the opening of 1000 ms. The command word is accepted in any case, but the
    // cabinet keeps the item it already holds.
    At(gameLocal.time + 500);
    EXPECT_TRUE(OpenByGui(cabinet, "OPENCABINET")) << "the command is taken";
    EXPECT_EQ(cabinet->GetShelfItem(0), first) << "but nothing is restocked";
    EXPECT_FALSE(OpenByGui(cabinet, "closeCabinet"));
    // Only the first word counts, and here it is the semicolon, so the command behind it is not
    // reached.
    EXPECT_FALSE(OpenByGui(cabinet, "; openCabinet"));
    // The second 500 ms complete the opening. The first pickup is released and leaves the shelf,
    // which allows the next command to stock it again.
    At(gameLocal.time + 500);
    EXPECT_TRUE(OpenByGui(cabinet, "openCabinet"));
    EXPECT_NE(cabinet->GetShelfItem(0), nullptr) << "open again: stocked anew";
    // The released pickup still exists in the map, so a different pointer means a newly spawned
    // item.
    EXPECT_NE(cabinet->GetShelfItem(0), first);
}

TEST_F(ItemCabinets, ChanceStocksOnlyOwnedWeaponsAndAnEmptyChanceOfOneLeavesEveryShelfEmpty) {
    // The rifle is empty, so its fill of 0 is not skipped, not even with the pickups of other
    // shelves close by. That makes the result certain for every draw.
    ArmPlayer(player, 0, 50);
    player->inventory.weapons = 1 << 1;  // the rifle only
    wqItemCabinet* empty = SpawnCabinet({{"emptyChance", "1"}});
    empty->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(player));
    for (int s = 0; s < wqItemCabinet::NUM_SHELVES; s++) {
        EXPECT_EQ(ShelfDef(empty, s), "") << s;
    }
    wqItemCabinet* full = SpawnCabinet({{"emptyChance", "0"}});
    full->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(player));
    for (int s = 0; s < wqItemCabinet::NUM_SHELVES; s++) {
        EXPECT_EQ(ShelfDef(full, s), "pickup_rifle") << s;
    }
    wqItemCabinet* two = SpawnCabinet({{"emptyChance", "0"},
                                       {"weaponNames", "weapon_rifle,weapon_acid"},
                                       {"ammoTypes", "ammo_rifle,ammo_acid"},
                                       {"itemNames", "pickup_rifle,pickup_acid"}});
    // The number of list entries limits the shelves: with two entries the bottom shelf stays empty
    // even though emptyChance is 0.
    two->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(player));
    EXPECT_EQ(ShelfDef(two, 0), "pickup_rifle");
    EXPECT_EQ(ShelfDef(two, 1), "pickup_rifle");
    EXPECT_EQ(ShelfDef(two, 2), "") << "two entries stock two shelves";
}

TEST_F(ItemCabinets, ChanceDrawsOncePerEmptyShelfAndTwicePerStockedOneForEveryListEntry) {
    // The generator's path is part of what other entities later draw, so shelves past the third and shelves
    // with nothing to choose from still take their numbers. The shelf props here draw nothing when spawned.
    animDecls.AddDefinitions("entityDef prop_plain { \"spawnclass\" \"zkEntity\" }\n");
    ArmPlayer(player, 0, 50);
    // Each weapon entry takes one draw for the empty chance and, if the shelf is to be stocked, a
    // second for the choice. Four entries give 4 draws at chance 1 and 8 at chance 0, five give
    // 10, and two give 4 even when no weapon is owned. The ammo and item lists have five entries
    // throughout, so the count follows weaponNames.
    const struct {
        const char* emptyChance;
        const char* weapons;
        int owned;
        int draws;
    } cases[] = {
        {"1", "weapon_rifle,weapon_acid,weapon_crawler,weapon_rifle", (1 << 1) | (1 << 2), 4},
        {"0", "weapon_rifle,weapon_acid,weapon_crawler,weapon_rifle", (1 << 1) | (1 << 2), 8},
        {"0", "weapon_rifle,weapon_acid,weapon_crawler,weapon_rifle,weapon_acid", 1 << 1, 10},
        {"0", "weapon_rifle,weapon_acid", 0, 4},
    };
    const char* const ammo = "ammo_rifle,ammo_acid,ammo_crawler,ammo_rifle,ammo_acid";
    const char* const props = "prop_plain,prop_plain,prop_plain,prop_plain,prop_plain";
    for (const auto& c : cases) {
        player->inventory.weapons = c.owned;
        wqItemCabinet* cabinet = SpawnCabinet(
            {{"emptyChance", c.emptyChance}, {"weaponNames", c.weapons}, {"ammoTypes", ammo}, {"itemNames", props}});
        const unsigned int seed = 4321;
        // The generator is replayed beside the game's: each draw multiplies by 69069 and adds 1,
        // and the unsigned type wraps on overflow. Equal end states mean an equal number of draws
        // from the same seed.
        unsigned int expected = seed;
        for (int i = 0; i < c.draws; i++) {
            expected = expected * 69069u + 1u;
        }
        // The seed is set after spawning and the shelves are stocked directly, without opening the
        // cabinet, so only the stocking's own draws are counted.
        gameLocal.random = seed;
        cabinet->ChooseShelfItems();
        EXPECT_EQ(gameLocal.random, expected) << c.weapons << " chance " << c.emptyChance;
        EXPECT_EQ(ShelfDef(cabinet, 2) != "", c.emptyChance[0] == '0' && c.owned != 0) << c.weapons;
    }
}

TEST_F(ItemCabinets, IdleEffectsStandAtTwoBonesAreRenewedAfterSpawnAndGoWithTheCabinet) {
    auto* cabinet = static_cast<CabinetFxSpy*>(SpawnCabinet({{"fx_idle", "fx/idle"},
                                                             {"bone_idleRight", "chest"},
                                                             {"bone_idleLeft", "hips"},
                                                             {"fx_shelf", "fx/shelf"},
                                                             {"items", "pickup_rifle,pickup_acid"}},
                                                            "cabinet", CabinetFxSpy::Type));
    ASSERT_TRUE(cabinet->IsType(CabinetFxSpy::Type));
    EXPECT_EQ(cabinet->requests, (std::vector<std::string>{"fx/idle@chest", "fx/idle@hips"})) << "after spawn";
    EXPECT_EQ(cabinet->NumIdleFx(), 2);
    const std::vector<int> first = cabinet->handles;
    // A second post-spawn requests a new pair. The count must be 2 and not 4, so the old pair is
    // let go first.
    cabinet->ProcessEvent(&EV_PostSpawn);
    EXPECT_EQ(cabinet->NumIdleFx(), 2) << "the old ones are dropped from the list";
    // Their removal takes effect once the events are served, so the handles are looked up only
    // afterwards.
    At(gameLocal.time);
    for (int handle : first) {
        EXPECT_EQ(gameLocal.EntityForHandle(handle), nullptr) << "and removed";
    }
    // Both records are emptied so that the copy below holds just the latest pair.
    cabinet->requests.clear();
    cabinet->handles.clear();
    cabinet->ProcessEvent(&EV_PostSpawn);
    const std::vector<int> second = cabinet->handles;

    cabinet->requests.clear();
    cabinet->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(player));
    // Two items are stocked, so there are two requests, at the bones of the top and middle
    // shelves. The empty bottom shelf asks for none.
    EXPECT_EQ(cabinet->requests, (std::vector<std::string>{"fx/shelf@chest", "fx/shelf@spine"})) << "one per item";
    EXPECT_EQ(cabinet->NumIdleFx(), 2) << "shelf effects are not idle ones";

    At(gameLocal.time);
    for (int handle : second) {
        EXPECT_NE(gameLocal.EntityForHandle(handle), nullptr);
    }
    cabinet->PostEventMS(&EV_ImmediateRemove, 0);
    // Events are served twice: the first pass removes the cabinet, and the second deals with
    // removals that its going may have posted.
    At(gameLocal.time);
    At(gameLocal.time);
    for (int handle : second) {
        EXPECT_EQ(gameLocal.EntityForHandle(handle), nullptr) << "they go with the cabinet";
    }
}

TEST_F(ItemCabinets, ARotatedItemLiesTurnedBesideItsBone) {
    wqItemCabinet* cabinet =
        SpawnCabinet({{"items", "pickup_acid,pickup_rifle"}, {"numRotated", "1"}, {"rotate0", "PICKUP_ACID"}});
    // The shelves are stocked on the pose before the door starts to open.
    zkVec3 bone;
    zkMat3 boneAxis;
    ASSERT_TRUE(cabinet->GetJointWorldTransformByName("chest", bone, boneAxis));
    cabinet->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(player));
    const zkEntity* turned = cabinet->GetShelfItem(0);
    ASSERT_NE(turned, nullptr);
    const zkMat3& axis = cabinet->GetPhysics()->GetAxis();
    // The place is worked out along the cabinet's own axes: 14 units against its second axis and 8
    // up its third, counted from the bone.
    const zkVec3 expected = bone - 14.0f * axis[1] + 8.0f * axis[2];
    EXPECT_NEAR((turned->GetPhysics()->GetOrigin() - expected).Length(), 0.0f, 1e-3f);
    // The item keeps the cabinet's first axis and is rolled a quarter turn about it: its second
    // axis is the cabinet's third reversed, and its third is the cabinet's second. The three
    // together are a pure turn with no mirroring.
    const zkMat3& itemAxis = turned->GetPhysics()->GetAxis();
    EXPECT_NEAR((itemAxis[0] - axis[0]).Length(), 0.0f, 1e-4f);
    EXPECT_NEAR((itemAxis[1] + axis[2]).Length(), 0.0f, 1e-4f);
    EXPECT_NEAR((itemAxis[2] - axis[1]).Length(), 0.0f, 1e-4f);
    // The rifle is not named in the rotate keys, so it stands as the contrast. The acid is matched
    // there although rotate0 is written in capitals.
    const zkEntity* upright = cabinet->GetShelfItem(1);
    ASSERT_NE(upright, nullptr);
    EXPECT_NEAR((upright->GetPhysics()->GetAxis()[0] - axis[0]).Length(), 0.0f, 1e-4f) << "takes the cabinet's axis";
}

TEST_F(ItemCabinets, WithoutAnOpenAnimationThePickupsAreReleasedAtOnce) {
    wqItemCabinet* cabinet = SpawnCabinet({{"items", "pickup_rifle"}}, "cabinet_still");
    cabinet->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(player));
    // The item is fetched before the events are served, while it is still on its shelf. The
    // release comes as an event due at once, so the clock need not move.
    zkEntity* item = cabinet->GetShelfItem(0);
    ASSERT_NE(item, nullptr);
    At(gameLocal.time);
    EXPECT_TRUE(static_cast<wqItem*>(item)->CanPickUp());
}

TEST_F(ItemCabinets, HeldShelfItemsGoWithTheCabinet) {
    // The clock is not advanced after opening, so both pickups are still held and not yet released
    // when the cabinet is removed.
    wqItemCabinet* held = SpawnCabinet({{"items", "pickup_rifle,pickup_acid"}});
    held->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(player));
    zkEntity* top = held->GetShelfItem(0);
    zkEntity* middle = held->GetShelfItem(1);
    ASSERT_NE(top, nullptr);
    ASSERT_NE(middle, nullptr);
    // The numbers are read while the items still exist. Afterwards the pointers are only compared
    // with the slots.
    const int topNumber = top->entityNumber;
    const int middleNumber = middle->entityNumber;
    held->PostEventMS(&EV_ImmediateRemove, 0);
    At(gameLocal.time);
    At(gameLocal.time);
    EXPECT_NE(gameLocal.entities[topNumber], top);
    EXPECT_NE(gameLocal.entities[middleNumber], middle);
}

TEST_F(ItemCabinets, TheSaveRecordKeepsTheOpeningAndTheShelves) {
    wqItemCabinet* cabinet = SpawnCabinet({{"items", "pickup_rifle,pickup_acid"}});
    cabinet->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(player));
    // The end time and the name are copied before loading, since the check must not depend on the
    // cabinet from before the load. The restored one is found by its name.
    const int openEnd = cabinet->GetOpenEndTime();
    const std::string name = cabinet->GetName();
    const std::string bytes = Save();
    ASSERT_EQ(LoadError(bytes), "");
    const zkEntity* found = gameLocal.FindEntity(name.c_str());
    ASSERT_NE(found, nullptr);
    const wqItemCabinet* restored = static_cast<const wqItemCabinet*>(found);
    EXPECT_EQ(restored->GetOpenEndTime(), openEnd);
    // Shelf 1 is the middle one, so its bone is the "spine" given by SpawnCabinet. The shelves are
    // then checked through the restored cabinet, which shows that its links to the held items
    // survive as well.
    EXPECT_STREQ(restored->GetShelfBone(1).c_str(), "spine");
    EXPECT_EQ(ShelfDef(restored, 0), "pickup_rifle");
    EXPECT_EQ(ShelfDef(restored, 1), "pickup_acid");
}

}  // namespace
}  // namespace animtest
