// The entity object: its construction values and flag word, spawning from
// spawn arguments, naming, the active list, dormancy, disposal and removal.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "baselib/message/BitMsg.h"
#include "baselib/text/LangDict.h"
#include "framework/NetworkSystem.h"
#include "game/entity/Entity.h"
#include "game/GameCVars.h"
#include "game/gamesys/Event.h"
#include "tests/game/GameTestFixture.h"
#include "tests/game/GameWorldFixture.h"
#include "tests/game/support/ScopedNetworkSystem.h"

namespace {

// An entity class of the tests: counts its dormancy edges and thinks.
class EntityProbe : public zkEntity {
    // Declares the type record that ZK_CLASS_DECLARATION defines below. Spawning goes through the
    // resulting EntityProbe::Type.
    ZK_CLASS_PROTOTYPE(EntityProbe)

public:
    // Empty, so the state the tests see after spawning comes from zkEntity's own spawn step.
    void Spawn() {}
    void Save(zkSaveGame*) const {}
    void Restore(zkRestoreGame*) {}
    // Counts without calling the base version, so a test can tell one announcement from a repeated
    // one.
    void EnterDormancy() override { entered++; }
    void LeaveDormancy() override { left++; }
    int entered = 0;
    int left = 0;
};

}  // namespace

// Stands at file scope, between the two anonymous namespaces. The class name is still visible here
// because an anonymous namespace opens into the rest of its translation unit.
ZK_CLASS_DECLARATION(zkEntity, EntityProbe)
ZK_END_CLASS

namespace {

// bit_cast compiles only while entityFlags_t is trivially copyable and exactly 32 bits wide, so a
// flag that pushes the structure past one word breaks the build here. The tests address a flag by
// its position in this word, which means that reordering the fields changes their expected bits.
uint32_t FlagWord(const entityFlags_t& flags) { return std::bit_cast<uint32_t>(flags); }

zkDict Args(const std::vector<std::pair<const char*, const char*>>& pairs) {
    zkDict args;
    for (const auto& [key, value] : pairs) {
        args.Set(key, value);
    }
    return args;
}

class EntityTest : public GameWorldTest {
protected:
    void SetUp() override {
        GameWorldTest::SetUp();
        StartTinyMap();
    }

    // The cast is unchecked and holds because the type asked for is EntityProbe itself. The
    // dictionary may be a temporary, as it is in the overload below.
    EntityProbe* Spawn(const zkDict& args) {
        return static_cast<EntityProbe*>(gameLocal.SpawnEntityType(EntityProbe::Type, &args));
    }
    EntityProbe* Spawn(const std::vector<std::pair<const char*, const char*>>& pairs = {}) {
        return Spawn(Args(pairs));
    }
    // Events posted at 0 ms run at the next service.
    static void ServiceEvents() { zkEvent::ServiceEvents(); }
};

// A plain TEST with a local entity: no map is started and nothing is spawned, so the values come
// from construction alone.
TEST(EntityConstruction, FieldsStartAtTheirConstructionValues) {
    zkEntity ent;
    EXPECT_EQ(ent.entityNumber, 4095);
    EXPECT_EQ(ent.entityDefIndex, -1);
    EXPECT_EQ(FlagWord(ent.entityFlags), 1u << 9) << "only applyDamageEffects";
    EXPECT_EQ(ent.lastSnapshotSequence, -1);
    EXPECT_EQ(ent.modelDefHandle, -1);
    EXPECT_EQ(ent.numPVSAreas, -1);
    EXPECT_EQ(ent.guiNetworkState, -1);
    EXPECT_EQ(ent.lastDamageTime, -1);
    EXPECT_EQ(ent.lastHealTime, -1);
    EXPECT_EQ(ent.bindJoint, -1);
    EXPECT_EQ(ent.bindBody, -1);
    EXPECT_EQ(ent.GetPhysics(), &ent.defaultPhysics) << "never a null physics object";
    EXPECT_EQ(ent.thinkFlags, 0);
    EXPECT_FALSE(ent.IsActive());
    EXPECT_EQ(ent.GetRenderEntity()->hModel, nullptr);
    EXPECT_STREQ(ent.GetEntityDefName(), "*unknown*");
}

// The default name joins class, classname key and entity number with underscores. Without a
// classname the middle part is empty but both underscores stay, so entity 130 would be called
// EntityProbe__130.
TEST_F(EntityTest, ANameDefaultsToClassClassnameAndNumberAndANameKeyReplacesIt) {
    EntityProbe* unnamed = Spawn({{"classname", "func_probe"}});
    EXPECT_EQ(std::string(unnamed->GetName()),
              "EntityProbe_func_probe_" + std::to_string(unnamed->entityNumber));
    EntityProbe* bare = Spawn();
    EXPECT_EQ(std::string(bare->GetName()), "EntityProbe__" + std::to_string(bare->entityNumber));
    EntityProbe* named = Spawn({{"classname", "func_probe"}, {"name", "door1"}});
    EXPECT_STREQ(named->GetName(), "door1");
    EXPECT_EQ(gameLocal.FindEntity("door1"), named);
    // A rename has to move the lookup entry as well: the old name must stop resolving, and the new
    // one must find the same entity.
    named->SetName("door2");
    EXPECT_EQ(gameLocal.FindEntity("door1"), nullptr);
    EXPECT_EQ(gameLocal.FindEntity("door2"), named);
}

TEST_F(EntityTest, TheScriptNamesAreRefusedWithTheTwoBlankMessage) {
    for (const char* reserved : {"NULL", "null_entity"}) {
        // Spawned under its default name first, so the exception can only come from the SetName
        // call.
        EntityProbe* ent = Spawn();
        try {
            ent->SetName(reserved);
            ADD_FAILURE() << reserved << " was accepted";
        } catch (const zkException& error) {
            EXPECT_EQ(std::string(error.error), std::string("Cannot name entity '") + reserved + "'.  '" +
                                                         reserved + "' is reserved for script.");
        }
    }
    EntityProbe* lower = Spawn({{"name", "null"}});
    EXPECT_STREQ(lower->GetName(), "null") << "the comparison is case-sensitive";
}

TEST_F(EntityTest, LanguageIdentifiersAreResolvedOnlyWithTheExactPrefix) {
    zkLangDict language;
    const std::string id = language.AddString("Open the hatch");
    // Keeps the identifier from its sixth character on and puts the upper-case prefix in front,
    // which leaves the prefix as the only difference between the two keys.
    const std::string upper = "#STR_" + id.substr(5);
    // The host points at this local dictionary only while the entity spawns. That is enough
    // because the text is replaced in spawnArgs during the spawn, and the checks below read the
    // stored result.
    TestHost().common.languageDict = &language;
    EntityProbe* ent = Spawn({{"message", id.c_str()}, {"shout", upper.c_str()}});
    TestHost().common.languageDict = nullptr;
    EXPECT_STREQ(ent->spawnArgs.GetString("message"), "Open the hatch");
    EXPECT_EQ(std::string(ent->spawnArgs.GetString("shout")), upper);
}

TEST_F(EntityTest, SpawnKeysSetTheirFlagBits) {
    // One spawn key with its value, the position of its flag in the 32-bit word, and the state
    // expected there.
    struct Case {
        const char* key;
        const char* value;
        int bit;
        bool set;
    };
    // Two rows pin how text becomes a bit. "2" has to count as true although the lowest binary
    // digit of 2 is 0, so the number must not simply be cut down to one bit; "junk" holds no
    // number and counts as false.
    const Case cases[] = {
        {"touch_triggers", "1", 2, true},        {"ShuttleAttachable", "1", 4, true},
        {"TooHeavyForTractor", "1", 5, true},    {"onlySpiritWalkTouch", "1", 7, true},
        {"allowSpiritWalkTouch", "1", 8, true},  {"applyDamageEffects", "0", 9, false},
        {"ignoreGravityZones", "1", 14, true},   {"noPortal", "1", 15, true},
        {"noJawFlap", "1", 16, true},            {"accepts_wounds", "0", 17, false},
        {"accurateguitrace", "1", 18, true},     {"forcePusherSort", "1", 19, true},
        {"solidForTeam", "2", 25, true},         {"neverDormant", "1", 28, true},
        {"hide", "1", 23, true},                 {"networkSync", "1", 31, true},
        {"touch_triggers", "junk", 2, false},
    };
    // Keys with a default of "1": applyDamageEffects and accepts_wounds.
    const uint32_t defaults = (1u << 9) | (1u << 17);
    // Each case gets a fresh entity with a single key. The first check looks at that key's bit,
    // the second masks it out and compares the other 31 with the defaults. For applyDamageEffects
    // "0" the mask removes bit 9, so both sides must be left with bit 17 alone.
    for (const Case& c : cases) {
        EntityProbe* ent = Spawn({{c.key, c.value}});
        const uint32_t bit = 1u << c.bit;
        EXPECT_EQ((FlagWord(ent->entityFlags) & bit) != 0, c.set) << c.key << " " << c.value;
        EXPECT_EQ(FlagWord(ent->entityFlags) & ~bit, defaults & ~bit) << c.key << " sets only its own bit";
    }
}

TEST_F(EntityTest, NetworkSyncKeepsItsBitUnlessTheKeyIsGiven) {
    struct Case {
        const char* label;
        bool before;
        bool hasKey;
        const char* value;
        bool after;
    };
    // The second row separates leaving the bit alone from reading the key with a default of 0.
    // Both would pass the first row, but only the former keeps a bit that was already set.
    const Case cases[] = {
        {"absent keeps clear", false, false, "", false},
        {"absent keeps set", true, false, "", true},
        {"0 clears", true, true, "0", false},
        {"1 sets", false, true, "1", true},
    };
    for (const Case& c : cases) {
        zkDict args;
        if (c.hasKey) {
            args.Set("networkSync", c.value);
        }
        // Does the spawn in steps. CreateInstance constructs without spawning, which leaves a gap
        // to preset networkSync before CallSpawn reads the arguments from
        // gameLocal.pendingSpawnArgs. The ordinary Spawn helper offers no such gap.
        auto* ent = static_cast<EntityProbe*>(EntityProbe::Type.CreateInstance());
        ent->entityFlags.networkSync = c.before;
        gameLocal.pendingSpawnArgs = args;
        ent->CallSpawn();
        EXPECT_EQ(ent->entityFlags.networkSync, c.after) << c.label;
        delete ent;
    }
}

TEST_F(EntityTest, MultiplayerAlwaysAllowsSpiritWalkTouch) {
    gameLocal.isMultiplayer = true;
    // Both spawns pass "0", so the difference in the flag comes from the game mode alone.
    EXPECT_TRUE(Spawn({{"allowSpiritWalkTouch", "0"}})->entityFlags.allowSpiritWalkTouch);
    gameLocal.isMultiplayer = false;
    EXPECT_FALSE(Spawn({{"allowSpiritWalkTouch", "0"}})->entityFlags.allowSpiritWalkTouch);
}

TEST_F(EntityTest, SpawnReadsHealthPlacementAndPushing) {
    EntityProbe* ent = Spawn({{"health", "40"}, {"origin", "10 20 30"}, {"angle", "90"}, {"push_cosine", "0.5"}});
    EXPECT_EQ(ent->health, 40);
    // The maximum has no key here; it starts out equal to the spawned health.
    EXPECT_EQ(ent->GetMaxHealth(), 40);
    EXPECT_EQ(ent->GetPhysics(), &ent->defaultPhysics);
    EXPECT_EQ(ent->GetPhysics()->GetOrigin(), zkVec3(10, 20, 30));
    // A yaw of 90 degrees turns the forward axis from +X to +Y, so the first row is about (0, 1,
    // 0). The tolerance absorbs the rounding of sine and cosine.
    EXPECT_NEAR(ent->GetPhysics()->GetAxis()[0].y, 1.0f, 1e-6f);
    EXPECT_TRUE(ent->CanPushEntities()) << "pushes defaults to 1";
    EXPECT_FLOAT_EQ(ent->pushCosine, 0.5f);
    EXPECT_EQ(ent->GetRenderEntity()->gameEntityNumber, ent->entityNumber);
    EXPECT_EQ(ent->GetListenerId(), ent->entityNumber + 1);
    EXPECT_NE(ent->thinkFlags & THINK_PRESENT, 0) << "visuals marked changed";
    EXPECT_FALSE(Spawn({{"pushes", "0"}})->CanPushEntities());
}

TEST_F(EntityTest, HiddenAtSpawnPostsAHide) {
    EntityProbe* hidden = Spawn({{"hide", "1"}});
    EXPECT_TRUE(hidden->IsHidden());
    // Undoes the hidden state set during the spawn. If the entity is hidden again after the events
    // are serviced, the posted event must have done it.
    hidden->Show();
    ServiceEvents();
    EXPECT_TRUE(hidden->IsHidden()) << "the posted hide ran";
    EntityProbe* shown = Spawn({{"hide", "0"}});
    EXPECT_FALSE(shown->IsHidden());
}

TEST_F(EntityTest, TargetsAreCollectedAfterTheMapHasSpawnedAndAtOnceLater) {
    EntityProbe* goal = Spawn({{"name", "goal"}});
    // The goal already exists at this point, so an empty target list after the spawn is due to the
    // game state and not to a name that cannot be resolved yet.
    gameLocal.gameState = GS_STARTING;
    EntityProbe* early = Spawn({{"target", "goal"}});
    gameLocal.gameState = GS_RUNNING;
    EXPECT_EQ(early->targets.Num(), 0) << "posted while the map spawns";
    ServiceEvents();
    ASSERT_EQ(early->targets.Num(), 1);
    // Targets are kept as spawn handles rather than pointers, so they have to be resolved before
    // they can be compared.
    EXPECT_EQ(gameLocal.EntityForHandle(early->targets[0]), goal);

    // The key differs from the earlier "target" in its capital and its trailing digit and is still
    // collected, so the match works on the beginning of the key and ignores case.
    EntityProbe* late = Spawn({{"Target1", "goal"}});
    EXPECT_EQ(late->targets.Num(), 1) << "collected at once outside map spawning";
}

TEST_F(EntityTest, TheScriptConstructorRunsAtTheNextEventServiceNotInsideSpawn) {
    // The script object counts its own constructor calls, which lets the test tell zero, one and
    // repeated runs apart.
    ASSERT_TRUE(gameLocal.program.CompileSource("entity_test",
                                                "object counted { float runs; void init(); };\n"
                                                "void counted::init() { runs = runs + 1; }\n",
                                                false));
    EntityProbe* ent = Spawn({{"scriptobject", "counted"}});
    // GetVariable gives access to the variable's storage, so the float is copied out by memcpy
    // instead of being read through a cast pointer. The lookup is repeated on every call, so each
    // reading shows the current value.
    auto runs = [&] {
        float value = -1;
        std::memcpy(&value, ent->scriptObject.GetVariable("runs", KIND_FLOAT), sizeof(value));
        return value;
    };
    EXPECT_EQ(runs(), 0.0f) << "not inside Spawn";
    Frame();
    EXPECT_EQ(runs(), 1.0f);

    // The lookup of the script type, unlike its constructor, happens inside the spawn, so the
    // failure surfaces from Spawn itself and names both the type and the entity.
    try {
        Spawn({{"scriptobject", "no_such_type"}, {"name", "odd"}});
        ADD_FAILURE() << "an unknown script object was accepted";
    } catch (const zkException& error) {
        EXPECT_STREQ(error.error, "Script object 'no_such_type' not found on entity 'odd'.");
    }
}

TEST_F(EntityTest, TheDormancyClockStartsAheadSoAnUnseenEntitySleepsAfter80Ms) {
    gameLocal.time = 10000;
    EntityProbe* ent = Spawn();
    // An entity sleeps once 3000 ms have passed since dormantSince. Setting the clock back by 2920
    // at spawn leaves 80: at 10079 the difference is 2999 and it stays awake, at 10080 it is 3000
    // and it sleeps.
    EXPECT_EQ(ent->dormantSince, 10000 - 2920);
    gameLocal.time = 10079;
    EXPECT_FALSE(ent->CheckDormant());
    gameLocal.time = 10080;
    EXPECT_TRUE(ent->CheckDormant());
    EXPECT_TRUE(ent->CheckDormant());
    EXPECT_EQ(ent->entered, 1) << "only the edge is announced";
    EXPECT_TRUE(ent->entityFlags.isDormant);

    {
        // Confined to a block so that the old value is back before the later checks, which need
        // dormancy to work. The first check wakes the sleeping entity and the second finds it
        // awake, hence a single LeaveDormancy.
        ScopedCVarValue noDormancy(g_nodormant, 1);
        EXPECT_FALSE(ent->CheckDormant());
        EXPECT_FALSE(ent->CheckDormant());
    }
    EXPECT_EQ(ent->left, 1);
    EXPECT_FALSE(ent->entityFlags.isDormant);

    // Resets the clock to 0, which means not started rather than time zero. Taken as a time, it
    // would make 20000 ms appear to have passed and the entity would sleep at once. Instead the
    // check at 20000 starts the count, which ends at 20000 + 3000 = 23000.
    ent->SetNeverDormant(false);
    EXPECT_EQ(ent->dormantSince, 0);
    gameLocal.time = 20000;
    EXPECT_FALSE(ent->CheckDormant()) << "the clock starts now";
    gameLocal.time = 22999;
    EXPECT_FALSE(ent->CheckDormant());
    gameLocal.time = 23000;
    EXPECT_TRUE(ent->CheckDormant()) << "the full 3000 ms apply again";
}

TEST_F(EntityTest, WithShowDormantAnEntityGoingDormantIsPrintedAndMarkedForThreeSeconds) {
    ScopedCVarValue showDormant(g_showDormant, 1);
    gameLocal.time = 10000;
    EntityProbe* ent = Spawn({{"name", "sleeper"}});
    // Clears the head start given at spawn, so the next check is the one that begins a count. The
    // print and the markers belong to that moment, although the entity is still awake and the
    // check returns false.
    ent->SetNeverDormant(false);
    // Drops whatever was drawn while spawning, so the sizes below count only what the dormancy
    // checks draw.
    renderWorld.textLifetimes.clear();
    renderWorld.boundsLifetimes.clear();
    EXPECT_FALSE(ent->CheckDormant()) << "the clock starts now";
    EXPECT_NE(Output().find("\n sleeper (EntityProbe)  Just went dormant!\n"), std::string::npos) << Output();
    ASSERT_EQ(renderWorld.textLifetimes.size(), 1u);
    EXPECT_EQ(renderWorld.textLifetimes[0], 3000);
    ASSERT_EQ(renderWorld.boundsLifetimes.size(), 1u);
    EXPECT_EQ(renderWorld.boundsLifetimes[0], 3000);
    EXPECT_FALSE(ent->CheckDormant());
    EXPECT_EQ(renderWorld.textLifetimes.size(), 1u) << "only the start of the count is marked";
}

TEST_F(EntityTest, ANeverDormantEntityNeverSleepsNorAnnouncesEdges) {
    gameLocal.time = 10000;
    EntityProbe* ent = Spawn({{"neverDormant", "1"}});
    // 40000 ms after the spawn, far beyond the 3000 ms after which an ordinary entity sleeps.
    gameLocal.time = 50000;
    EXPECT_FALSE(ent->CheckDormant());
    EXPECT_EQ(ent->entered, 0);
    EXPECT_EQ(ent->left, 0);
}

class EntityActiveListTest : public EntityTest {
protected:
    // Walks the links from the game's list head, so a comparison with the result checks the order
    // of the entities as well as their presence.
    std::vector<zkEntity*> ActiveList() const {
        std::vector<zkEntity*> list;
        for (zkEntity* ent = gameLocal.activeList.Next(); ent != nullptr; ent = ent->activeListNode.Next()) {
            list.push_back(ent);
        }
        return list;
    }
    // A spawned entity whose flags are gone and which a frame has unlinked.
    EntityProbe* Quiet() {
        EntityProbe* ent = Spawn();
        ent->BecomeInactive(ent->thinkFlags);
        // Dropping the last flag only notes a pending deactivation; the entity leaves the list
        // when a frame ends. Without this frame it would still be linked, and tests that expect a
        // certain order would start from a wrong list.
        Frame();
        return ent;
    }
};

TEST_F(EntityActiveListTest, BecomingActiveWithoutFlagsLinksNothing) {
    EntityProbe* ent = Quiet();
    ent->BecomeActive(0);
    EXPECT_FALSE(ent->IsActive());
    EXPECT_EQ(gameLocal.pendingDeactivations, 0);
}

TEST_F(EntityActiveListTest, ALastFlagDroppedAndRestoredInOneFrameKeepsItsPlace) {
    EntityProbe* first = Quiet();
    EntityProbe* second = Quiet();
    first->BecomeActive(THINK_GENERAL);
    second->BecomeActive(THINK_GENERAL);
    // Taken as a baseline, so the checks below measure only the changes made by this test.
    const int before = gameLocal.pendingDeactivations;
    first->BecomeInactive(THINK_GENERAL);
    EXPECT_TRUE(first->IsActive()) << "unlinked only at the frame's end";
    EXPECT_EQ(gameLocal.pendingDeactivations, before + 1);
    // Any new flag revokes the pending deactivation, even one other than the flag that was
    // dropped. The entity keeps its link, which the order shows: had it been unlinked and linked
    // again, it would stand behind second.
    first->BecomeActive(THINK_PHYSICS);
    EXPECT_EQ(gameLocal.pendingDeactivations, before);
    EXPECT_EQ(ActiveList(), (std::vector<zkEntity*>{first, second}));

    first->BecomeInactive(THINK_PHYSICS);
    // The entity has no flags left to lose, so this call must not count it again. The counter has
    // to match the number of entities waiting to be unlinked.
    first->BecomeInactive(THINK_PHYSICS);
    EXPECT_EQ(gameLocal.pendingDeactivations, before + 1) << "inactive twice counts once";
    Frame();
    EXPECT_EQ(ActiveList(), (std::vector<zkEntity*>{second})) << "unlinked at the frame's end";
}

TEST_F(EntityActiveListTest, ATeamMasterKeepsPhysicsWhileItsTeamNeedsIt) {
    // The member's state when the master drops physics, and whether the master must hold on to the
    // flag.
    struct Case {
        const char* label;
        int memberFlags;
        bool jointBound;
        bool masterKeeps;
    };
    const Case cases[] = {
        {"a member still runs physics", THINK_PHYSICS, false, true},
        {"a member is bound at a joint", 0, true, true},
        {"the team is at rest", 0, false, false},
    };
    for (const Case& c : cases) {
        EntityProbe* master = Quiet();
        EntityProbe* member = Quiet();
        // The team is wired by hand: the master names itself as teamMaster, and teamNext chains
        // the members behind it.
        master->teamMaster = master;
        master->teamNext = member;
        member->teamMaster = master;
        // Written directly because BecomeActive on a member would also activate the master, and
        // this test wants the master's flag to depend on its own calls.
        member->thinkFlags = c.memberFlags;
        member->bindMaster = c.jointBound ? master : nullptr;
        // A joint of -1 means not bound to one, as after construction. The joint row has no think
        // flags, so the binding alone must make the master keep physics.
        member->bindJoint = c.jointBound ? 3 : -1;
        master->BecomeActive(THINK_PHYSICS);
        master->BecomeInactive(THINK_PHYSICS);
        EXPECT_EQ((master->thinkFlags & THINK_PHYSICS) != 0, c.masterKeeps) << c.label;
        // The entities stay spawned after the round, so the hand-made links are taken apart again
        // before the next pair is built and before the fixture tears down.
        member->bindMaster = nullptr;
        member->thinkFlags = 0;
        master->teamNext = nullptr;
        master->teamMaster = nullptr;
        member->teamMaster = nullptr;
    }
}

TEST_F(EntityActiveListTest, AMemberAsksItsMasterToRunPhysics) {
    EntityProbe* master = Quiet();
    EntityProbe* member = Quiet();
    master->teamMaster = master;
    master->teamNext = member;
    member->teamMaster = master;
    member->BecomeActive(THINK_PHYSICS);
    EXPECT_NE(master->thinkFlags & THINK_PHYSICS, 0);
    // Only the member was activated, yet the master is linked too and stands ahead of it, so a
    // walk along the list reaches the master first.
    EXPECT_EQ(ActiveList(), (std::vector<zkEntity*>{master, member}));
    member->BecomeInactive(THINK_PHYSICS);
    EXPECT_EQ(master->thinkFlags & THINK_PHYSICS, 0) << "a master at rest drops it with its last member";
    master->teamNext = nullptr;
    master->teamMaster = nullptr;
    member->teamMaster = nullptr;
}

TEST_F(EntityTest, DisposeRunsOnceAndRemovesTheEntityFiveSecondsLater) {
    gameLocal.time = 1000;
    EntityProbe* ent = Spawn({{"name", "wreck"}});
    ent->entityFlags.takedamage = true;
    ent->Dispose();
    EXPECT_TRUE(ent->entityFlags.disposed);
    EXPECT_FALSE(ent->entityFlags.takedamage);
    EXPECT_TRUE(ent->GetRenderEntity()->castsNoShadow);
    EXPECT_FLOAT_EQ(ent->GetRenderEntity()->materialParms[7], 1.0f) << "time of death in seconds";
    // Were the second dispose carried out, parameter 7 would now read 3.0, and a removal counted
    // from here would fall at 8000.
    gameLocal.time = 3000;
    ent->Dispose();
    EXPECT_FLOAT_EQ(ent->GetRenderEntity()->materialParms[7], 1.0f) << "the second dispose is ignored";
    // The removal is due at 1000 + 5000 = 6000, so one millisecond earlier the entity must still
    // be found by name.
    gameLocal.time = 5999;
    zkEvent::ServiceEvents();
    EXPECT_EQ(gameLocal.FindEntity("wreck"), ent);
    gameLocal.time = 6000;
    zkEvent::ServiceEvents();
    EXPECT_EQ(gameLocal.FindEntity("wreck"), nullptr);
}

TEST_F(EntityTest, DecalsGoWithADisposedModelUnlessKept) {
    struct Case {
        const char* label;
        int handle;
        const char* keepDecals;
        bool removed;
    };
    // Handle 0 marks the boundary: decals are removed only for handles above it, while -1 is the
    // value for no definition.
    const Case cases[] = {
        {"a positive handle", 4, "0", true},
        {"handle 0 keeps them", 0, "0", false},
        {"keepDecals keeps them", 4, "1", false},
    };
    for (const Case& c : cases) {
        EntityProbe* ent = Spawn({{"keepDecals", c.keepDecals}});
        // Set by hand, with no definition behind it in the render world. It goes back to -1 at the
        // end of the round so that nothing later acts on a handle that was never handed out.
        ent->modelDefHandle = c.handle;
        renderWorld.entityDefCalls.clear();
        ent->Dispose();
        const bool removed = std::find(renderWorld.entityDefCalls.begin(), renderWorld.entityDefCalls.end(),
                                       "decals " + std::to_string(c.handle)) != renderWorld.entityDefCalls.end();
        EXPECT_EQ(removed, c.removed) << c.label;
        ent->modelDefHandle = -1;
    }
}

TEST_F(EntityTest, ScheduledDisposalKeepsOnePendingDisposeTimedFromTheLastCall) {
    gameLocal.time = 0;
    EntityProbe* ent = Spawn({{"dispose_delay", "1"}});
    ent->ScheduleDispose();
    // With a delay of one second the first call alone would dispose at 1000, the second at 500 +
    // 1000 = 1500. An entity still whole at 1499 shows that the earlier event is gone.
    gameLocal.time = 500;
    ent->ScheduleDispose();
    gameLocal.time = 1499;
    zkEvent::ServiceEvents();
    EXPECT_FALSE(ent->entityFlags.disposed) << "the first call's dispose was cancelled";
    gameLocal.time = 1500;
    zkEvent::ServiceEvents();
    EXPECT_TRUE(ent->entityFlags.disposed);
}

TEST_F(EntityTest, TheRenderViewIsOneRecordRefilledOnEveryCall) {
    EntityProbe* ent = Spawn({{"origin", "1 2 3"}});
    gameLocal.time = 700;
    const renderViewParms_t* first = ent->GetRenderView();
    EXPECT_EQ(first->viewOrigin, zkVec3(1, 2, 3));
    EXPECT_EQ(first->fov_horizontal, 120.0f);
    EXPECT_EQ(first->fov_y, 120.0f);
    EXPECT_EQ(first->viewTimeMs, 700);
    ent->GetPhysics()->SetOrigin(zkVec3(4, 5, 6));
    gameLocal.time = 800;
    const renderViewParms_t* second = ent->GetRenderView();
    // Both calls return the same address, so the second one also changes what first shows. Code
    // that needs an earlier view has to copy it before asking again.
    EXPECT_EQ(second, first);
    EXPECT_EQ(second->viewOrigin, zkVec3(4, 5, 6));
    EXPECT_EQ(second->viewTimeMs, 800);
}

TEST_F(EntityTest, ARandomTargetIsDrawnFromTheLiveTargetsByTheGamesGenerator) {
    EntityProbe* picker = Spawn();
    EXPECT_EQ(picker->PickRandomTarget(), nullptr) << "no targets";
    EntityProbe* first = Spawn();
    EntityProbe* gone = Spawn();
    EntityProbe* last = Spawn();
    for (const zkEntity* target : {static_cast<zkEntity*>(first), static_cast<zkEntity*>(gone),
                                   static_cast<zkEntity*>(last)}) {
        picker->targets.Append(gameLocal.GetSpawnId(target));
    }
    // Leaves a handle to a deleted entity in the middle of the list. The pick must drop it before
    // drawing, or the draw would be spread over three entries instead of two.
    delete gone;
    const int lastHandle = gameLocal.GetSpawnId(last);
    // Seed 1 draws 69070 (low 15 bits 3534, even: the first); seed 69070 draws one with odd low bits (1015).
    const struct {
        unsigned int seed;
        const zkEntity* picked;
    } cases[] = {{1u, first}, {69070u, last}};
    for (const auto& c : cases) {
        gameLocal.random = c.seed;
        // The generator's step, in unsigned arithmetic that wraps at 32 bits. For the second seed
        // 69070 * 69069 + 1 is 4770595831, which wraps to 475628535.
        const unsigned int next = c.seed * 69069u + 1u;
        EXPECT_EQ(picker->PickRandomTarget(), c.picked) << c.seed;
        EXPECT_EQ(gameLocal.random, next) << "one draw";
    }
    ASSERT_EQ(picker->targets.Num(), 2) << "the stale handle went";
    EXPECT_EQ(picker->targets[1], lastHandle) << "the entries behind it moved down";
}

TEST_F(EntityTest, AClientOnlyHidesWhatTheServerOwnsAndDeletesItsOwn) {
    EntityProbe* serverOwned = Spawn({{"name", "served"}});
    EntityProbe* own = Spawn({{"name", "own"}});
    // Marks the entity as the client's own; the other one counts as the server's because the flag
    // is clear.
    own->entityFlags.clientSpawned = true;
    gameLocal.isClient = true;
    serverOwned->ImmediateRemove();
    own->ImmediateRemove();
    // Switched back before the checks, so the fixture's teardown does not run with the client rule
    // in force.
    gameLocal.isClient = false;
    EXPECT_EQ(gameLocal.FindEntity("served"), serverOwned);
    EXPECT_TRUE(serverOwned->IsHidden());
    EXPECT_EQ(gameLocal.FindEntity("own"), nullptr);
}

// Every reliable message the game hands to the network.
class DeletionNetwork : public zkNetworkSystem {
public:
    std::vector<std::vector<uint8_t>> sent;
    void ServerSendReliableMessage(int clientNum, const zkBitMsg& msg) override {
        EXPECT_EQ(clientNum, -1);
        // Copies the bytes, because the message refers to a buffer of the sender that need not
        // outlive the call.
        sent.emplace_back(msg.GetReadData(), msg.GetReadData() + msg.GetSize());
    }
};

TEST_F(EntityTest, AServerTellsClientsOfDeletedSyncedEntitiesAboveThePlayerSlots) {
    DeletionNetwork network;
    // Declared after the network it installs, so it is destroyed first and the global never refers
    // to a dead object, even if the test leaves early.
    ScopedNetworkSystem networkSwap(network);
    EntityProbe* synced = Spawn({{"networkSync", "1"}});
    const int handle = gameLocal.GetSpawnId(synced);
    delete synced;
    delete Spawn({{"networkSync", "0"}});
    // spawn_entnum forces the entity into slot 5, among the player slots, so its deletion is not
    // announced although it is synced. Of the three deletions only the first sends a message.
    EntityProbe* player = Spawn({{"networkSync", "1"}, {"spawn_entnum", "5"}});
    delete player;
    networkSwap.Restore();
    ASSERT_EQ(network.sent.size(), 1u);
    const std::vector<uint8_t>& bytes = network.sent[0];
    ASSERT_EQ(bytes.size(), 5u);
    EXPECT_EQ(bytes[0], 3);
    // The handle follows the first byte as 32 bits, lowest byte first: 0x00012345 would arrive as
    // 45 23 01 00.
    EXPECT_EQ(bytes[1] | bytes[2] << 8 | bytes[3] << 16 | bytes[4] << 24, handle);
}

}  // namespace
