// The player entity: where its own virtual operations sit, what spawning
// checks, builds and refuses, the body's clip model, the player model and
// its portraits, and a save with a frame played after the load.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "baselib/geometry/TraceModel.h"
#include "game/GameLocal.h"
#include "game/world/WorldSpawn.h"
#include "game/physics/clip/ClipModel.h"
#include "tests/game/GameWorldFixture.h"
#include "tests/game/player/PlayerWorldFixture.h"
#include "tests/support/VtableIndex.h"

namespace {

using playertest::SpawnedPlayer;
using playertest::SpawnError;

// Spawns players into a tiny map and checks what they are made of: the order of their virtual
// operations, the clip model, joints, script flags, cvars, the player model and a save round trip.
// The slot tests need no world; the others start the map first and then take the map's own player
// from SpawnedPlayer or build one with extra keys through SpawnWith. SpawnError runs a spawn and
// hands back the error text, empty when nothing was raised. Several tests change fields of the
// global gameLocal by hand, and the player reads them when it spawns, on Init or when asked for
// its model.
TEST(PlayerSlots, ThePlayersOwnOperationsFollowTheActorsInTheirOrder) {
    // The order of the rows is the expectation itself: each row must sit one index after the row
    // before it. A new virtual operation has to be entered at the place where it is declared.
    const std::vector<std::pair<const char*, int>> slots = {
        {"Init", VtableIndex(&zkPlayer::Init)},
        {"LinkScriptVariables", VtableIndex(&zkPlayer::LinkScriptVariables)},
        {"InitExtraState", VtableIndex(&zkPlayer::InitExtraState)},
        {"SpawnToPoint", VtableIndex(&zkPlayer::SpawnToPoint)},
        {"RestorePersistentInfo", VtableIndex(&zkPlayer::RestorePersistentInfo)},
        {"CacheWeapons", VtableIndex(&zkPlayer::CacheWeapons)},
        {"UpdateMovementFlags", VtableIndex(&zkPlayer::UpdateMovementFlags)},
        {"UpdateDeltaViewAngles", VtableIndex(&zkPlayer::UpdateDeltaViewAngles)},
        {"Kill", VtableIndex(&zkPlayer::Kill)},
        {"CalculateRenderView", VtableIndex(&zkPlayer::CalculateRenderView)},
        {"DrawHUD", VtableIndex(&zkPlayer::DrawHUD)},
        {"CalcPlayerFov", VtableIndex(&zkPlayer::CalcPlayerFov)},
        {"OffsetThirdPersonView", VtableIndex(&zkPlayer::OffsetThirdPersonView)},
        {"GiveItem", VtableIndex(&zkPlayer::GiveItem)},
        {"GiveInventoryItem", VtableIndex(&zkPlayer::GiveInventoryItem)},
        {"Reload", VtableIndex(&zkPlayer::Reload)},
        {"NextWeapon", VtableIndex(&zkPlayer::NextWeapon)},
        {"SelectBestWeapon", VtableIndex(&zkPlayer::SelectBestWeapon)},
        {"PrevWeapon", VtableIndex(&zkPlayer::PrevWeapon)},
        {"SelectWeapon", VtableIndex(&zkPlayer::SelectWeapon)},
        {"PerformImpulse", VtableIndex(&zkPlayer::PerformImpulse)},
        {"UpdateHudAttackIndicators", VtableIndex(&zkPlayer::UpdateHudAttackIndicators)},
        {"UpdateHudWeapon", VtableIndex(&zkPlayer::UpdateHudWeapon)},
        {"UpdateHudStats", VtableIndex(&zkPlayer::UpdateHudStats)},
        {"UpdateHudAmmo", VtableIndex(&zkPlayer::UpdateHudAmmo)},
        {"WritePlayerStateToSnapshot", VtableIndex(&zkPlayer::WritePlayerStateToSnapshot)},
        {"ReadPlayerStateFromSnapshot", VtableIndex(&zkPlayer::ReadPlayerStateFromSnapshot)},
        {"UseThirdPersonDeath", VtableIndex(&zkPlayer::UseThirdPersonDeath)},
        {"IsDead", VtableIndex(&zkPlayer::IsDead)},
        {"GetPlayerColor", VtableIndex(&zkPlayer::GetPlayerColor)},
        {"UpdateLagStatus", VtableIndex(&zkPlayer::UpdateLagStatus)},
        {"UpdatePlayerIcons", VtableIndex(&zkPlayer::UpdatePlayerIcons)},
        {"HidePlayerIcons", VtableIndex(&zkPlayer::HidePlayerIcons)},
        {"FireWeapon", VtableIndex(&zkPlayer::FireWeapon)},
        {"UpdateInventoryGui", VtableIndex(&zkPlayer::UpdateInventoryGui)},
        {"UpdateFocusGui", VtableIndex(&zkPlayer::UpdateFocusGui)},
        {"UpdateWeapon", VtableIndex(&zkPlayer::UpdateWeapon)},
        {"GetWeaponLagAngles", VtableIndex(&zkPlayer::GetWeaponLagAngles)},
        {"GetAccelerationOffset", VtableIndex(&zkPlayer::GetAccelerationOffset)},
        {"CrashLand", VtableIndex(&zkPlayer::CrashLand)},
        {"UpdateViewBob", VtableIndex(&zkPlayer::UpdateViewBob)},
        {"UpdateViewAngles", VtableIndex(&zkPlayer::UpdateViewAngles)},
        {"EvaluateControls", VtableIndex(&zkPlayer::EvaluateControls)},
        {"UpdateLegsAndAim", VtableIndex(&zkPlayer::UpdateLegsAndAim)},
        {"Move", VtableIndex(&zkPlayer::Move)},
        {"UpdateInventoryNotices", VtableIndex(&zkPlayer::UpdateInventoryNotices)},
        {"UpdateHudLocation", VtableIndex(&zkPlayer::UpdateHudLocation)},
    };
    // The loop below would not notice rows missing from the end of the list; the count does.
    ASSERT_EQ(slots.size(), 47u);
    // The player's own operations start right after the last one of the actor. If InVehicle had
    // index 60, Init would have to be 61 and UpdateHudLocation, the 47th row, 107.
    int expected = VtableIndex(&zkActor::InVehicle) + 1;
    for (const auto& [operation, index] : slots) {
        // The expected index moves on even after a mismatch, so each row is judged by its own
        // position in the list.
        EXPECT_EQ(index, expected++) << operation;
    }
    // An override takes over the base's entry and adds none, which is why GetEyePosition is
    // missing from the list above.
    EXPECT_EQ(VtableIndex(&zkPlayer::GetEyePosition), VtableIndex(&zkActor::GetEyePosition)) << "an override";
}

// The view effects of the base view come first in its table.
TEST(PlayerSlots, TheViewEffectsOperationsComeInTheirOrder) {
    // The expectations are plain slot numbers, and TableIndexOfSlot turns them into the same kind
    // of index that VtableIndex gives.
    EXPECT_EQ(VtableIndex(&zkPlayerView::ClearEffects), TableIndexOfSlot(1));
    EXPECT_EQ(VtableIndex(&zkPlayerView::DamageImpulse), TableIndexOfSlot(2));
    EXPECT_EQ(VtableIndex(&zkPlayerView::RenderPlayerView), TableIndexOfSlot(3));
    EXPECT_EQ(VtableIndex(&zkPlayerView::DrawExtraEffects), TableIndexOfSlot(4));
}

// A player script object without the flags, one without a movement flag, and one with them all.
constexpr const char* PLAYER_SCRIPTS = R"(
object lacking_flags {
    boolean AI_BOUND;
    boolean AI_VEHICLE;
    void init();
};
void lacking_flags::init() { }
)";

// Gives the tests a way to spawn a player into a chosen client slot with keys of their own. The
// map is not started here: each test does that itself, so that it can add definitions before.
class PlayerSpawn : public GameWorldTest, protected playertest::PlayerCVarDefaults {
protected:
    void SetUp() override {
        GameWorldTest::SetUp();
        // The script file has to be in place before a test starts the map, as the lacking_flags
        // object is looked up by name when a player spawns.
        TestHost().fileSystem.AddFile("maps/tiny.script", PLAYER_SCRIPTS);
    }

    // A player of the fixture's definition in the slot with extra keys.
    wqPlayer* SpawnWith(int entityNumber, const std::vector<std::pair<const char*, const char*>>& keys) {
        zkDict args;
        args.Set("classname", zkGameLocal::PLAYER_CLASS);
        // Pins the entity to the wanted slot. The name counts from one, so slot 0 becomes
        // "player1", the name the error texts are compared with.
        args.Set("spawn_entnum", FormatTemp("%d", entityNumber));
        args.Set("name", FormatTemp("player%d", entityNumber + 1));
        // The extra keys come last, so a test can also replace one of the keys set above.
        for (const auto& [key, value] : keys) {
            args.Set(key, value);
        }
        zkEntity* ent = nullptr;
        // A failed spawn leaves the pointer null, which callers check. This is an EXPECT because a
        // fatal assertion cannot be used in a function that returns a value.
        EXPECT_TRUE(gameLocal.SpawnEntityDef(args, &ent));
        return static_cast<wqPlayer*>(ent);
    }
};

TEST_F(PlayerSpawn, OnlyAClientsSlotMayHoldAPlayer) {
    StartTinyMap();
    // The map's start spot sits in the first slot past the clients: a copy of it elsewhere frees that slot.
    zkDict startArgs;
    startArgs.Set("classname", "info_player_start");
    startArgs.Set("origin", "50 10 0");
    ASSERT_TRUE(gameLocal.SpawnEntityDef(startArgs));
    ASSERT_NE(gameLocal.entities[MAX_CLIENTS], nullptr);
    // Deleting the entity also clears its entry, as the next line makes sure; without that the
    // error below could be about an occupied slot.
    delete gameLocal.entities[MAX_CLIENTS];
    ASSERT_EQ(gameLocal.entities[MAX_CLIENTS], nullptr);
    // 32 is the lowest number that is refused and 31 the highest that is accepted, so the two
    // calls pin the limit from both sides.
    EXPECT_EQ(SpawnError([&] { SpawnWith(32, {}); }),
              "entityNum > MAX_CLIENTS for player.  Player may only be spawned with a client.");
    wqPlayer* last = nullptr;
    // SpawnError returns just the text, so the player comes out through the captured pointer. An
    // empty text means that no error was raised.
    EXPECT_EQ(SpawnError([&] { last = SpawnWith(31, {}); }), "");
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->entityNumber, 31);
}

TEST_F(PlayerSpawn, TheBodyIsAnUprightBoxOfTheCVarsWithTheBodyContents) {
    StartTinyMap();
    wqPlayer* player = SpawnedPlayer();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->GetPhysics(), &player->physicsObj);
    EXPECT_EQ(player->physicsObj.GetContents(), 256);
    // 0x10109 includes 0x100, which is 256: the mask covers the body's own contents bit.
    EXPECT_EQ(player->physicsObj.GetClipMask(), 0x10109);
    const zkBounds standing = player->physicsObj.GetBounds();
    // The origin is at the feet: the box reaches 16 units to each side and from 0 up to 74.
    EXPECT_EQ(standing.min, zkVec3(-16.0f, -16.0f, 0.0f));
    EXPECT_EQ(standing.max, zkVec3(16.0f, 16.0f, 74.0f));
    EXPECT_EQ(player->physicsObj.GetClipModel()->GetTraceModel()->type, TRM_BOX);

    player->spectating = true;
    // Setting the flag does not change the body; the clip model has the old shape until
    // SetClipModel builds it again.
    player->SetClipModel();
    EXPECT_EQ(player->physicsObj.GetBounds().min, zkVec3(-16.0f, -16.0f, -16.0f)) << "a spectator is a cube";
    EXPECT_EQ(player->physicsObj.GetBounds().max, zkVec3(16.0f, 16.0f, 16.0f));

    player->spectating = false;
    // The cvar is read when the body is built, so it must be set before the next SetClipModel.
    useCylinder.Set("1");
    player->SetClipModel();
    const zkTraceModel* cylinder = player->physicsObj.GetClipModel()->GetTraceModel();
    EXPECT_EQ(cylinder->type, TRM_CYLINDER);
    // Eight corners at the bottom and eight at the top make the 16 vertices.
    EXPECT_EQ(cylinder->numVerts, 16) << "eight sides";
    EXPECT_EQ(player->physicsObj.GetBounds().max.z, 74.0f);
}

// A body built again (entering or leaving spectating) is linked at the player's place, not the world's origin.
TEST_F(PlayerSpawn, ARebuiltBodyIsLinkedWhereThePlayerStands) {
    StartTinyMap();
    wqPlayer* player = SpawnedPlayer();
    ASSERT_NE(player, nullptr);
    const zkVec3 place = player->GetPhysics()->GetOrigin();
    // The start at (50, 10, 0) lies about 51 units from the origin. Were the two close together, a
    // body linked at the origin would pass the checks below.
    ASSERT_GT(place.Length(), 40.0f) << "the map's start is away from the world's origin";
    // First into spectating, then out of it, so both shapes are built anew on the same player.
    for (const bool spectating : {true, false}) {
        player->spectating = spectating;
        player->SetClipModel();
        EXPECT_EQ(player->physicsObj.GetClipModel()->GetOrigin(), place) << spectating;
        const zkBounds& linked = player->physicsObj.GetAbsBounds();
        // One unit above the feet is inside both shapes: the standing box starts at height 0 and
        // the spectator cube spans -16 to 16. The exact origin would lie on the bottom face of the
        // standing box.
        const zkVec3 inside = place + zkVec3(0.0f, 0.0f, 1.0f);
        for (int axis = 0; axis < 3; axis++) {
            EXPECT_LE(linked.min[axis], inside[axis]) << spectating << " axis " << axis;
            EXPECT_GE(linked.max[axis], inside[axis]) << spectating << " axis " << axis;
        }
        // The combat model stays where the player is: the body itself must be found there.
        zkClipModel* found[16] = {};
        // A box two units wide and high around that point, asked for with a mask of all bits so
        // that the body's contents do not matter.
        const zkBounds around(place + zkVec3(-1.0f, -1.0f, 0.0f), place + zkVec3(1.0f, 1.0f, 2.0f));
        const int count = gameLocal.clip.ClipModelsTouchingBounds(around, -1, found, 16);
        // Other models may touch the same place, so the body is searched for among the results;
        // std::find gives the end of the range when it is absent.
        EXPECT_NE(std::find(found, found + count, player->physicsObj.GetClipModel()), found + count) << spectating;
    }
}

// A respawn starts the bob state afresh: a speed left from the last life does not count the player as moving.
TEST_F(PlayerSpawn, InitForgetsTheLastLifesSpeed) {
    StartTinyMap();
    wqPlayer* player = SpawnedPlayer();
    ASSERT_NE(player, nullptr);
    // Values left from an earlier life, each of which Init has to bring back to zero.
    player->xyspeed = 300.0f;
    player->bobCycle = 77;
    player->runFraction = 0.5f;
    player->Init();
    EXPECT_EQ(player->xyspeed, 0.0f);
    EXPECT_EQ(player->bobCycle, 0);
    EXPECT_EQ(player->runFraction, 0.0f);
    // The last damage is put 100 seconds back, so that a recent hit has no say in the movement
    // flags.
    player->lastDmgTime = gameLocal.time - 100000;
    // Full forward is commanded while the speed is zero. Had the old speed of 300 survived Init,
    // the player would have counted as moving forward.
    player->usercmd.forwardmove = 127;
    player->UpdateMovementFlags();
    EXPECT_EQ(player->ScriptFlag(zkPlayer::AI_FORWARD), 0.0f) << "standing still, whatever the command asks";
}

TEST_F(PlayerSpawn, SpawningBuildsTheViewStateTheJointsAndTheFlags) {
    StartTinyMap();
    wqPlayer* player = SpawnedPlayer();
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(player->cinematic) << "the player keeps thinking through cinematics";
    EXPECT_EQ(player->renderEntity.suppressSurfaceInViewID, 1) << "its own surfaces are hidden from its own view";
    EXPECT_EQ(player->hipJoint, player->GetAnimator()->GetJointHandle("hips"));
    EXPECT_EQ(player->chestJoint, player->GetAnimator()->GetJointHandle("chest"));
    EXPECT_EQ(player->headJoint, player->GetAnimator()->GetJointHandle("head"));
    // Both sides of the comparison above would be -1 if the joint did not exist, so the handle is
    // also checked to be a real one.
    EXPECT_NE(player->headJoint, -1);
    // The fixture's definition names no fists, and -1 stands for no such weapon slot.
    EXPECT_EQ(player->weaponFists, -1);
    EXPECT_FLOAT_EQ(player->stamina, 24.0f);
    EXPECT_EQ(player->airTime, 1800);
    // Every movement flag is bound to its script field; the script constructor, run last, starts them all cleared.
    for (int flag = 0; flag < zkPlayer::NUM_SCRIPT_FLAGS; flag++) {
        // A flag without a field in the script object has a null pointer here. The value is
        // checked apart from that, since being bound does not mean being cleared.
        EXPECT_NE(player->scriptFlags[flag], nullptr) << zkPlayer::SCRIPT_FLAG_NAMES[flag];
        EXPECT_EQ(player->ScriptFlag(static_cast<zkPlayer::scriptFlag_t>(flag)), 0.0f) << zkPlayer::SCRIPT_FLAG_NAMES[flag];
    }
    EXPECT_TRUE(player->entityFlags.neverDormant);
    EXPECT_TRUE(player->entityFlags.takedamage);
    EXPECT_EQ(player->GetPhysics()->GetOrigin(), zkVec3(50.0f, 10.0f, 0.0f)) << "at the map's start";
}

TEST_F(PlayerSpawn, MonstersAimAtThePlayersChestFirstThenItsHead) {
    StartTinyMap();
    wqPlayer* player = SpawnedPlayer();
    ASSERT_NE(player, nullptr);
    // The position handed in is 40 units away from where the player stands, so the targets must
    // follow it and not the player's present place.
    const zkVec3 seenAt = player->GetPhysics()->GetOrigin() + zkVec3(40, 0, 0);
    zkVec3 first;
    zkVec3 second;
    player->GetAimTargets(seenAt, first, second);
    zkVec3 chest;
    zkVec3 head;
    zkMat3 axis;
    // The joints are taken at the current game time, the pose the aim targets are compared with.
    ASSERT_TRUE(player->GetJointWorldTransformAt(player->chestJoint, gameLocal.time, chest, axis));
    ASSERT_TRUE(player->GetJointWorldTransformAt(player->headJoint, gameLocal.time, head, axis));
    // If chest and head were at one point, swapped targets would go unnoticed.
    ASSERT_GT((head - chest).Length(), 1.0f) << "the test body's joints are apart";
    // The joint keeps its offset from the origin: with the player at x 50 and seen at x 90, the
    // chest target is the chest joint moved by 40.
    EXPECT_TRUE(first.Compare(chest + zkVec3(40, 0, 0), 0.01f)) << first.ToString();
    EXPECT_TRUE(second.Compare(head + zkVec3(40, 0, 0), 0.01f)) << second.ToString();
}

TEST_F(PlayerSpawn, TheFistsAreTheSlotNamedExactlyWeaponFists) {
    StartTinyMap();
    struct Case {
        std::vector<std::pair<const char*, const char*>> keys;
        int fists;
    };
    // A different case or a trailing space is no match, the lower of two matching slots wins, and
    // a key numbered 16 is not considered.
    const Case cases[] = {
        {{}, -1},
        {{{"def_weapon3", "weapon_fists"}}, 3},
        {{{"def_weapon2", "Weapon_Fists"}}, -1},
        {{{"def_weapon1", "weapon_fists "}}, -1},
        {{{"def_weapon5", "weapon_fists"}, {"def_weapon9", "weapon_fists"}}, 5},
        {{{"def_weapon16", "weapon_fists"}}, -1},
    };
    // Each case gets a client slot of its own, 0 to 5, because the players of earlier cases stay
    // in the map.
    int slot = 0;
    for (const Case& c : cases) {
        wqPlayer* player = SpawnWith(slot++, c.keys);
        ASSERT_NE(player, nullptr);
        EXPECT_EQ(player->weaponFists, c.fists) << (c.keys.empty() ? "none" : c.keys[0].second);
    }
}

TEST_F(PlayerSpawn, MissingPiecesOfTheDefinitionStopTheMap) {
    StartTinyMap();
    // Each try uses a fresh slot, so nothing left by a failed spawn stands in the way of the next.
    // The slot also shows in the expected name, from "player1" upwards.
    EXPECT_EQ(SpawnError([&] { SpawnWith(0, {{"bone_hips", "pelvis"}}); }),
              "Joint 'pelvis' not found for 'bone_hips' on 'player1'");
    EXPECT_EQ(SpawnError([&] { SpawnWith(1, {{"bone_head", "skull"}}); }),
              "Joint 'skull' not found for 'bone_head' on 'player2'");
    // The script object has AI_BOUND and AI_VEHICLE but not AI_FORWARD, and that field is the one
    // the error names.
    EXPECT_EQ(SpawnError([&] { SpawnWith(2, {{"scriptobject", "lacking_flags"}}); }),
              "Missing 'AI_FORWARD' field in script object 'lacking_flags'");
    // The empty value replaces the model of the definition, so there is nothing left to fall back
    // on.
    EXPECT_EQ(SpawnError([&] { SpawnWith(3, {{"model", ""}}); }),
              "zkPlayer::SetPlayerModel: player model could not be determined.");
}

TEST_F(PlayerSpawn, PlayerKeysBecomeCVarsOnlyWhereTheGameIsDecided) {
    StartTinyMap();
    // A spawn key that carries the name of a cvar is copied into that cvar when the player is set
    // up.
    SpawnWith(0, {{"pm_walkspeed", "99"}});
    EXPECT_STREQ(TestHost().cvarSystem.GetString("pm_walkspeed"), "99") << "single player";

    // Back to a value that neither spawn uses, so that 77 can come from nowhere but the second
    // player's keys.
    TestHost().cvarSystem.SetString("pm_walkspeed", "140", 0);
    // The network role is set by hand before the spawn, because the spawn already decides whether
    // the keys are applied.
    gameLocal.isMultiplayer = true;
    gameLocal.isClient = true;
    gameLocal.isServer = false;
    wqPlayer* client = SpawnWith(1, {{"pm_walkspeed", "77"}});
    ASSERT_NE(client, nullptr);
    client->Init();
    EXPECT_STREQ(TestHost().cvarSystem.GetString("pm_walkspeed"), "140") << "a network client keeps its own";
    // The player and its keys stay the same and only the role changes, so the second Init shows
    // that the role decides.
    gameLocal.isServer = true;
    gameLocal.isClient = false;
    client->Init();
    EXPECT_STREQ(TestHost().cvarSystem.GetString("pm_walkspeed"), "77") << "the server applies them";
}

TEST_F(PlayerSpawn, NoStaminaOnTheMapEmptiesTheStaminaCVar) {
    StartTinyMap();
    // Set before the player spawns, since its stamina is filled at that point: 0 here, 24 on a map
    // without the key.
    gameLocal.worldEntity->spawnArgs.Set("no_stamina", "1");
    wqPlayer* player = SpawnedPlayer();
    EXPECT_EQ(pm_stamina.GetFloat(), 0.0f);
    EXPECT_EQ(player->stamina, 0.0f);
}

TEST_F(PlayerSpawn, TheSameModelAgainChangesNothing) {
    StartTinyMap();
    wqPlayer* player = SpawnedPlayer();
    ASSERT_NE(player, nullptr);
    EXPECT_STREQ(player->spawnArgs.GetString("playerModel"), "models/player");
    // A marker: setting the model up afresh would put the animation state back, so finding this
    // name later shows that nothing was rebuilt.
    player->SetAnimState(1, "EnterCinematic", 0);
    const zkDeclModelDef* before = player->GetAnimator()->ModelDef();
    player->SetPlayerModel(true);
    EXPECT_EQ(player->GetAnimator()->ModelDef(), before);
    EXPECT_STREQ(player->GetAnimState(1), "EnterCinematic") << "the animation state stays";
}

TEST_F(PlayerSpawn, FemaleModelsAndPortraitsComeFromTheUserInfo) {
    StartTinyMap();
    wqPlayer* player = SpawnWith(0, {{"mtr_modelPortrait0", "portrait_zero"},
                                      {"mtr_modelPortrait3", "portrait_three"},
                                      {"mtr_modelPortrait4", ""},
                                      {"mtr_modelPortraitThumb3", "thumb_three"}});
    struct Case {
        const char* modelNum;
        bool multiplayer;
        bool female;
        const char* portrait;
        const char* thumbnail;
    };
    // 14 and 19 are female but 15 is not, so the numbers are no simple range, and outside
    // multiplayer 14 does not count either. Number 3 has its own portrait and thumbnail, while a
    // missing key (14) or an empty one (4) falls back to portrait 0, for the thumbnail too.
    const Case cases[] = {
        {"14", true, true, "portrait_zero", "portrait_zero"},
        {"15", true, false, "portrait_zero", "portrait_zero"},
        {"19", true, true, "portrait_zero", "portrait_zero"},
        {"14", false, false, "portrait_zero", "portrait_zero"},
        {"3", true, false, "portrait_three", "thumb_three"},
        {"4", true, false, "portrait_zero", "portrait_zero"},
    };
    for (const Case& c : cases) {
        // The number is read on each call, so the same player can go through all the cases without
        // being spawned again.
        gameLocal.userInfo[0].Set("ui_modelNum", c.modelNum);
        gameLocal.isMultiplayer = c.multiplayer;
        EXPECT_EQ(player->IsFemaleModel(), c.female) << c.modelNum << " " << c.multiplayer;
        EXPECT_STREQ(player->GetModelPortrait(false), c.portrait) << c.modelNum;
        EXPECT_STREQ(player->GetModelPortrait(true), c.thumbnail) << c.modelNum;
    }
    // gameLocal is global, and the last case has left it in multiplayer.
    gameLocal.isMultiplayer = false;
}

TEST_F(PlayerSpawn, AModelNumberPicksItsModelAndWithoutAnyModelStopsTheMap) {
    // This definition has the joints and a script object but no model key of either kind, so
    // spawning gets as far as choosing the model and fails there. It is added before the map
    // starts.
    decls.AddDefinitions(R"(entityDef player_bare { "spawnclass" "wqPlayer" "scriptobject" "creature"
        "bone_hips" "hips" "bone_chest" "chest" "bone_head" "head" })");
    StartTinyMap();
    // Must be set before the spawn, which picks the model: number 2 leads to "model_mp2", and that
    // key wins over the plain "model".
    gameLocal.userInfo[0].Set("ui_modelNum", "2");
    wqPlayer* numbered = SpawnWith(0, {{"model_mp2", "models/player"}, {"model", "models/other"}});
    ASSERT_NE(numbered, nullptr);
    EXPECT_STREQ(numbered->spawnArgs.GetString("playerModel"), "models/player");

    gameLocal.userInfo[1].Set("ui_modelNum", "2");
    const std::string error = SpawnError([&] {
        zkDict args;
        args.Set("classname", "player_bare");
        args.Set("spawn_entnum", "1");
        args.Set("name", "player2");
        zkEntity* ent = nullptr;
        // The result is not looked at, because the outcome is judged by the error text that
        // SpawnError returns.
        gameLocal.SpawnEntityDef(args, &ent);
    });
    EXPECT_EQ(error, "MP player def has no model specified.\n");
}

TEST_F(PlayerSpawn, ASavedPlayerKeepsItsStateAndPlaysAFrameAfterTheLoad) {
    StartTinyMap();
    wqPlayer* player = SpawnedPlayer();
    ASSERT_NE(player, nullptr);
    // Values that differ from those of a fresh player, such as 12.5 against a full 24, so a player
    // merely spawned again would not pass.
    player->stamina = 12.5f;
    player->legsYaw = 17.0f;
    player->SetViewAngles(zkAngles(10.0f, 45.0f, 0.0f));
    player->playerView.Fade(zkVec4(1.0f, 0.0f, 0.0f, 1.0f), 400);
    // The end of the fade is a point on the game clock, not a remaining duration, and must come
    // back unchanged.
    const int fadeEnd = player->playerView.FadeTime();
    const std::string saved = Save();
    ASSERT_TRUE(Load(saved));
    // The load builds new entities, so the player is fetched again from its slot and the pointer
    // from before the save is not used any more.
    auto* loaded = static_cast<wqPlayer*>(gameLocal.entities[0]);
    ASSERT_NE(loaded, nullptr);
    EXPECT_FLOAT_EQ(loaded->stamina, 12.5f);
    EXPECT_FLOAT_EQ(loaded->legsYaw, 17.0f);
    EXPECT_EQ(loaded->viewAngles, zkAngles(10.0f, 45.0f, 0.0f));
    EXPECT_EQ(loaded->playerView.FadeToColor(), zkVec4(1.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(loaded->playerView.FadeTime(), fadeEnd);
    EXPECT_EQ(loaded->hipJoint, loaded->GetAnimator()->GetJointHandle("hips"));
    // A whole frame is played because comparing fields cannot show whether the loaded player is
    // complete enough to think.
    Frame();
    EXPECT_EQ(loaded->GetRenderView()->viewOrigin, loaded->GetEyePosition()) << "the loaded player sees from its eyes";
    EXPECT_EQ(loaded->ScriptFlag(zkPlayer::AI_DEAD), 0.0f);
}

}  // namespace
