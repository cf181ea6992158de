// World queries and the spawning short forms: targets, clients, the alert
// record, the cheat gate, navigation lookups, game-specific object spawning
// and the perch registry.

#include <gtest/gtest.h>

#include "game/GameCVars.h"
#include "game/specific/player/Player.h"
#include "game/world/PlayerStart.h"
#include "tests/game/GameWorldFixture.h"
#include "game/world/Light.h"

namespace {

using GameQueries = GameWorldTest;

// GetTargets compares the start of each key without regard to case: "target", "target1" and
// "TARGET_x" match, while "guiTarget" only contains the word. The value of target1 names no entity
// and is dropped, which leaves 2 of the 3 matches.
TEST_F(GameQueries, TargetsAreTheNamedEntitiesOfEveryKeyWithThePrefix) {
    StartTinyMap();
    zkEntity* door = SpawnNamed("door");
    zkEntity* lamp = gameLocal.FindEntity("lamp");
    zkDict args;
    args.Set("target", "door");
    args.Set("target1", "nothing_named_so");
    args.Set("TARGET_x", "lamp");
    args.Set("guiTarget", "door");
    zkList<int> targets;
    // A leftover entry that must be gone after the call, showing that the list is refilled and not
    // added to.
    targets.Append(12345);
    EXPECT_EQ(gameLocal.GetTargets(args, targets, "target"), 2);
    ASSERT_EQ(targets.Num(), 2);
    // The list holds handles, not pointers or entity numbers, so each has to go through
    // EntityForHandle.
    EXPECT_EQ(gameLocal.EntityForHandle(targets[0]), door);
    EXPECT_EQ(gameLocal.EntityForHandle(targets[1]), lamp);
    EXPECT_EQ(gameLocal.GetTargets(args, targets, "missing"), 0);
    EXPECT_EQ(targets.Num(), 0) << "emptied, not left as it was";
}

// The name's hash tells case apart though the final comparison does not: "AbcD" and "aBCd" hash alike
// (the case flips at positions 0 and 3 balance those at 1 and 2), "abcd" does not.
TEST_F(GameQueries, ANameIsFoundIgnoringCaseOnlyWhereTheSpellingsHashAlikeAndIsNeverShared) {
    StartTinyMap();
    zkEntity* named = SpawnNamed("AbcD");
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(gameLocal.FindEntity("AbcD"), named);
    EXPECT_EQ(gameLocal.FindEntity("aBCd"), named);
    // The same letters, but another hash, so the comparison that ignores case is never reached.
    EXPECT_EQ(gameLocal.FindEntity("abcd"), nullptr);
    EXPECT_EQ(gameLocal.FindEntity("nothing_named_so"), nullptr);

    // This spelling finds the entity named "AbcD", so the name counts as taken although the two
    // differ in case.
    zkDict second;
    second.Set("classname", "light");
    second.Set("name", "aBCd");
    EXPECT_THROW(gameLocal.SpawnEntityDef(second), zkException);
    EXPECT_EQ(TestHost().common.errors.back(), "Multiple entities named 'aBCd'");
    EXPECT_EQ(gameLocal.FindEntity("AbcD"), named) << "the first keeps the name";
}

// Multiplayer takes its own variant first, and without gore the gore-free one,
// each only where it is defined.
TEST_F(GameQueries, AClassNameResolvesToItsMultiplayerAndGoreFreeVariantsInOrder) {
    decls.AddDefinitions(R"(
        entityDef gibs { }
        entityDef gibs_nogore { }
        entityDef gibs_mp { }
        entityDef gibs_mp_nogore { }
        entityDef bits { }
        entityDef bits_nogore { }
        entityDef chunk { }
        entityDef chunk_mp { }
    )");
    // The multiplayer step comes first and its result goes into the gore-free step. "bits" has no
    // _mp form, so it stays "bits" and then becomes bits_nogore; "chunk" becomes chunk_mp and
    // stays there, as no chunk_mp_nogore exists.
    const struct {
        const char* name;
        bool multiplayer;
        int nogore;
        const char* found;
    } cases[] = {
        {"gibs", false, 0, "gibs"},       {"gibs", false, 1, "gibs_nogore"},
        {"gibs", true, 0, "gibs_mp"},     {"gibs", true, 1, "gibs_mp_nogore"},
        {"bits", true, 1, "bits_nogore"}, {"bits", true, 0, "bits"},
        {"chunk", true, 1, "chunk_mp"},   {"chunk", false, 1, "chunk"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << (c.multiplayer ? " multiplayer" : "") << " g_nogore "
                                        << c.nogore);
        const ScopedCVarValue nogore(g_nogore, c.nogore);
        gameLocal.isMultiplayer = c.multiplayer;
        const zkDecl* def = gameLocal.FindEntityDef(c.name, false);
        ASSERT_NE(def, nullptr);
        EXPECT_STREQ(def->GetName(), c.found);
    }
    // Unlike the scoped g_nogore value, this flag is a plain field and has to be set back by hand.
    gameLocal.isMultiplayer = false;
}

TEST_F(GameQueries, PickingFindsTheNearestEntityOfTheClassThatTheRayEntersBeforeItsEnd) {
    StartTinyMap();
    zkEntity* near = SpawnNamed("near");
    zkEntity* far = SpawnNamed("far");
    for (zkEntity* ent : {near, far}) {
        // Boxes of 16 units at x = 1000 and x = 2000 lie on the ray from 900 to 2500, so it
        // crosses both and the order is decided by distance.
        GiveBox(ent, zkBounds(zkVec3(-8.0f, -8.0f, -8.0f), zkVec3(8.0f, 8.0f, 8.0f)));
    }
    near->GetPhysics()->SetOrigin(zkVec3(1000.0f, 0.0f, 0.0f));
    far->GetPhysics()->SetOrigin(zkVec3(2000.0f, 0.0f, 0.0f));
    const zkVec3 start(900.0f, 0.0f, 0.0f);
    const zkVec3 end(2500.0f, 0.0f, 0.0f);
    EXPECT_EQ(gameLocal.FindTraceEntity(start, end, zkLight::Type, nullptr), near);
    // The last argument is an entity to pass over; without near in the way the ray goes on to far.
    EXPECT_EQ(gameLocal.FindTraceEntity(start, end, zkLight::Type, near), far);
    // The ray still crosses both boxes, but neither entity is a player.
    EXPECT_EQ(gameLocal.FindTraceEntity(start, end, zkPlayer::Type, nullptr), nullptr);
    // The linked bounds (one unit wider) grown by 16 begin at x = 975: a ray ending exactly there does not reach them.
    EXPECT_EQ(gameLocal.FindTraceEntity(start, zkVec3(975.0f, 0.0f, 0.0f), zkLight::Type, nullptr), nullptr);
    // The grown box of near begins 75 units along the ray; this one is 76 long and so just enters
    // it.
    EXPECT_EQ(gameLocal.FindTraceEntity(start, zkVec3(976.0f, 0.0f, 0.0f), zkLight::Type, nullptr), near);
}

TEST_F(GameQueries, ActiveEntitiesOfAClassAreVisitedInListOrder) {
    StartTinyMap();
    gameLocal.SpawnPlayer(0);
    zkEntity* lamp = gameLocal.FindEntity("lamp");
    zkEntity* other = SpawnNamed("other");
    // lamp becomes active before other and so comes before it in the list, which the calls below
    // depend on.
    lamp->BecomeActive(THINK_GENERAL);
    other->BecomeActive(THINK_GENERAL);
    EXPECT_EQ(gameLocal.NextActiveEntityOfType(zkLight::Type, nullptr), lamp);
    // The second argument is where the search goes on: the entity after it is the first looked at,
    // and nullptr starts at the head of the list. The active player is stepped over as it is no
    // light.
    EXPECT_EQ(gameLocal.NextActiveEntityOfType(zkLight::Type, lamp), other);
    EXPECT_EQ(gameLocal.NextActiveEntityOfType(zkLight::Type, other), nullptr);
    EXPECT_EQ(gameLocal.NextActiveEntityOfType(zkPlayer::Type, nullptr), gameLocal.entities[0]);
}

TEST_F(GameQueries, ClientNumbersOutOfRangeGiveTheFirstClient) {
    StartTinyMap();
    gameLocal.SpawnPlayer(0);
    gameLocal.SpawnPlayer(1);
    zkEntity* first = gameLocal.entities[0];
    // With two clients the valid numbers are 0 and 1. The 2 is the first above them, and -5 covers
    // the negative side.
    for (int num : {-5, 2, 100}) {
        EXPECT_EQ(gameLocal.GetClientByNum(num), first) << num;
    }
    EXPECT_EQ(gameLocal.GetClientByNum(1), gameLocal.entities[1]);
    // While the game is not a client, the entity of client 1 counts as local too; once isClient is
    // set, only the one in slot 0 does.
    EXPECT_TRUE(gameLocal.IsLocalClientEntity(gameLocal.entities[1]));
    gameLocal.isClient = true;
    EXPECT_FALSE(gameLocal.IsLocalClientEntity(gameLocal.entities[1]));
    EXPECT_TRUE(gameLocal.IsLocalClientEntity(first));
}

// An entity number from a peer names a slot of the network's entity numbers;
// a message read past its end gives -1, which names none.
TEST_F(GameQueries, ASentEntityNumberNamesItsSlotAndNothingOutsideTheNumbers) {
    StartTinyMap();
    gameLocal.SpawnPlayer(0);
    // The first two rows are filled slots; the rest are the special "no entity" number, a negative
    // one, and the first numbers past the network's range and past the whole slot table, which
    // must not be used as an index.
    const struct {
        int number;
        zkEntity* entity;
    } cases[] = {
        {0, gameLocal.entities[0]},
        {WORLD_ENTITY_NUMBER, gameLocal.entities[WORLD_ENTITY_NUMBER]},
        {NO_ENTITY_NUMBER, nullptr},
        {-1, nullptr},
        {MAX_GENTITIES, nullptr},
        {ENTITY_SLOT_COUNT, nullptr},
    };
    // Both slots must be filled, or the first two rows would compare nullptr with nullptr and
    // prove nothing.
    ASSERT_NE(gameLocal.entities[0], nullptr);
    ASSERT_NE(gameLocal.entities[WORLD_ENTITY_NUMBER], nullptr);
    for (const auto& c : cases) {
        EXPECT_EQ(gameLocal.EntityOfSentNumber(c.number), c.entity) << c.number;
    }
}

TEST_F(GameQueries, AnAlertLastsSixteenMillisecondsIncludingTheTickOfItsExpiry) {
    StartTinyMap();
    gameLocal.SpawnPlayer(0);
    zkEntity* player = gameLocal.entities[0];
    // Set to something other than 0 so that the reset by an alert without a radius can be seen.
    // The refused alert from the lamp comes first and must not count.
    gameLocal.alertValue = 3.0f;
    gameLocal.AlertAI(gameLocal.FindEntity("lamp"));
    EXPECT_EQ(gameLocal.GetAlertEntity(), nullptr) << "only actors alert";
    gameLocal.AlertAI(player);
    EXPECT_EQ(gameLocal.alertValue, 0.0f);
    EXPECT_EQ(gameLocal.GetAlertEntity(), player);
    // The expiry tick itself still counts: the alert holds at 16 ms and is gone at 17.
    gameLocal.time += USERCMD_MSEC;
    EXPECT_EQ(gameLocal.GetAlertEntity(), player);
    gameLocal.time += 1;
    EXPECT_EQ(gameLocal.GetAlertEntity(), nullptr);
}

TEST_F(GameQueries, AnAlertWithARadiusKeepsItOnlyForAnActor) {
    StartTinyMap();
    gameLocal.SpawnPlayer(0);
    zkEntity* player = gameLocal.entities[0];
    gameLocal.AlertAI(player, 300.0f);
    EXPECT_EQ(gameLocal.GetAlertEntity(), player);
    EXPECT_EQ(gameLocal.alertValue, 300.0f);
    // A refused alert leaves both parts of the record alone: neither the entity nor the 300 gives
    // way to the lamp and its 5.
    gameLocal.AlertAI(gameLocal.FindEntity("lamp"), 5.0f);
    EXPECT_EQ(gameLocal.GetAlertEntity(), player) << "only actors alert";
    EXPECT_EQ(gameLocal.alertValue, 300.0f) << "nor does a refused alert change the radius";
}

TEST_F(GameQueries, TheCheatGateRefusesMultiplayerAndDeadPlayersUnlessDeveloping) {
    StartTinyMap();
    struct Case {
        bool multiplayer;
        bool allowCheats;
        bool developing;
        bool withLivingPlayer;
        bool requirePlayer;
        bool allowed;
        const char* message;
    };
    // Multiplayer is decided first and by net_allowCheats alone: the first row is refused although
    // developing is on and the player lives. In single-player a living player is demanded only if
    // the caller asks for one, and developing lifts even that, as the third row shows.
    const Case cases[] = {
        {true, false, true, true, true, false, "Not allowed in multiplayer.\n"},
        {true, true, false, true, true, true, ""},
        {false, false, true, false, true, true, ""},
        {false, false, false, false, true, false, "You must be alive to use this command.\n"},
        {false, false, false, false, false, true, ""},
        {false, false, false, true, true, true, ""},
    };
    gameLocal.SpawnPlayer(0);
    auto* player = static_cast<zkPlayer*>(gameLocal.entities[0]);
    for (const Case& c : cases) {
        gameLocal.isMultiplayer = c.multiplayer;
        TestHost().cvarSystem.Set("net_allowCheats", c.allowCheats ? "1" : "0");
        ScopedCVarValue developing(developer, c.developing ? 1 : 0);
        // The player stays spawned throughout; a health of 0 is what makes it dead to the gate.
        player->health = c.withLivingPlayer ? 100 : 0;
        // Output collects across calls, so it is emptied for each row to compare just that row's
        // message.
        TestHost().common.Clear();
        // The pointer difference is the row's index in the table, printed when the check fails.
        EXPECT_EQ(gameLocal.CheatsOk(c.requirePlayer), c.allowed) << &c - cases;
        EXPECT_EQ(Output(), c.message) << &c - cases;
    }
}

TEST_F(GameQueries, NavigationIsFoundByTypeNameOrNumberOnlyWithALoadedFile) {
    StartTinyMap();
    // Counts the two known navigation types, not loaded files. So 0 and 1 are valid numbers that
    // still give nullptr, while -1 and 2 lie outside the range.
    EXPECT_EQ(gameLocal.NumNavigationAreas(), 2);
    for (int num : {-1, 0, 1, 2}) {
        EXPECT_EQ(gameLocal.GetAAS(num), nullptr) << "no navigation files in the test data";
    }
    EXPECT_EQ(gameLocal.GetAAS("aas48"), nullptr);
    EXPECT_EQ(gameLocal.GetAAS("AAS48"), nullptr);
}

TEST_F(GameQueries, ObjectsSpawnByDefinitionNameAndOnAClientTheFirstFormIsClientSide) {
    StartTinyMap();
    // An empty name is refused before anything is spawned; an unknown one fails in the spawning,
    // and the two report different errors.
    EXPECT_THROW(gameLocal.SpawnObject(""), zkException);
    EXPECT_EQ(TestHost().common.errors.back(), "wqGameLocal::SpawnObject: Invalid object name\n");
    EXPECT_THROW(gameLocal.SpawnObject("no_such_definition"), zkException);
    EXPECT_EQ(TestHost().common.errors.back(), "wqGameLocal::SpawnObject: Failed to spawn no_such_definition\n");

    // From here on the game acts as a client, where the two ways to spawn differ:
    // SpawnClientObject makes an entity of this machine only, numbered from CLIENT_ENTITY_BASE up,
    // while SpawnObject keeps to the numbers below it, which the network shares.
    gameLocal.isClient = true;
    zkEntity* local = gameLocal.SpawnClientObject("light");
    ASSERT_NE(local, nullptr);
    EXPECT_TRUE(local->entityFlags.clientSpawned);
    EXPECT_GE(local->entityNumber, CLIENT_ENTITY_BASE);
    EXPECT_FALSE(local->entityFlags.networkSync);
    zkDict args;
    args.Set("name", "shared");
    // The flag comes from the spawn arguments, which is why shared has networkSync and local,
    // spawned without any, does not.
    args.Set("networkSync", "1");
    zkEntity* shared = gameLocal.SpawnObject("light", &args);
    ASSERT_NE(shared, nullptr);
    EXPECT_FALSE(shared->entityFlags.clientSpawned);
    EXPECT_LT(shared->entityNumber, CLIENT_ENTITY_BASE);
    EXPECT_TRUE(shared->entityFlags.networkSync);
    // SpawnObject writes the class name into the caller's own dictionary, so args is changed after
    // the call.
    EXPECT_STREQ(args.GetString("classname"), "light");
}

TEST_F(GameQueries, TheGravityNormalIsTheWorldGravitysDirectionAndZeroWithoutGravity) {
    // The length is 5, the root of 9 + 16, so the normal is (0, 0.6, -0.8).
    gameLocal.gravity.Set(0.0f, 3.0f, -4.0f);
    const zkVec3& normal = gameLocal.GetGravityNormal();
    EXPECT_FLOAT_EQ(normal.x, 0.0f);
    EXPECT_FLOAT_EQ(normal.y, 0.6f);
    EXPECT_FLOAT_EQ(normal.z, -0.8f);
    EXPECT_EQ(gameLocal.GetGravity(), zkVec3(0.0f, 3.0f, -4.0f)) << "the gravity itself is left alone";
    gameLocal.gravity.Zero();
    // This call is what works the vector out anew. normal refers to the same object, so the next
    // line reads zero through it; without the call it would still hold the old direction.
    EXPECT_EQ(&gameLocal.GetGravityNormal(), &normal) << "one vector held by the game";
    EXPECT_EQ(normal, vec3Zero);
}

TEST_F(GameQueries, TheDifficultyStaysInTheMiddleAndTheTimeScaleIsClamped) {
    // Asked before StartGame on purpose, when no difficulty manager exists yet; the answer is the
    // same 0.5 as after it.
    EXPECT_FLOAT_EQ(gameLocal.GetDDAValue(), 0.5f) << "without a difficulty manager";
    StartGame();
    EXPECT_FLOAT_EQ(gameLocal.GetDDAValue(), 0.5f);
    struct Case {
        const char* value;
        float scale;
    };
    // The scale is held between 0.001 and 10: 100 comes down to 10, 0 comes up to 0.001 and never
    // stops time, and 2 passes unchanged.
    for (const Case& c : {Case{"100", 10.0f}, Case{"0", 0.001f}, Case{"2", 2.0f}}) {
        TestHost().cvarSystem.Set("timescale", c.value);
        EXPECT_FLOAT_EQ(gameLocal.GetTimeScale(), c.scale) << c.value;
    }
}

TEST_F(GameQueries, APerchRegisteredTwiceIsListedTwiceAndLeavesWithItsEntity) {
    StartTinyMap();
    zkEntity* perch = SpawnNamed("perch");
    // Registering does not look for an entry already there, so two calls make two entries.
    gameLocal.RegisterHawkTarget(perch);
    gameLocal.RegisterHawkTarget(perch);
    EXPECT_EQ(gameLocal.hawkTargets.Num(), 2);
    delete perch;
    EXPECT_EQ(gameLocal.hawkTargets.Num(), 1) << "unregistering removes the first occurrence";
    // Empties the list so that the entry still in it does not outlast the test.
    gameLocal.hawkTargets.Clear();
}

}  // namespace
