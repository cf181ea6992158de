// The animated model door: the open-close cycle through its trigger, locks
// that open or only unlock, what stands in the doorway as it shuts (told
// every time, hurt, or sent out of spirit walk), airlock teams mixed with
// brush doors, monsters kept out, a door and its trigger going in either
// order, snapshots with a hostile anim number, and a load.

#include <gtest/gtest.h>

#include <string>

#include "game/gamesys/SaveGame.h"
#include "game/projectiles/Projectile.h"
#include "game/specific/entity/GameEvents.h"
#include "game/specific/doors/ModelDoor.h"
#include "game/specific/doors/SlidingDoor.h"
#include "game/specific/ai/MonsterAI.h"
#include "renderer/material/Material.h"
#include "tests/game/specific/doors/DoorFixture.h"

// Counts how often a mover said this entity blocks it.
class DoorwayCrate : public zkEntity {
    ZK_CLASS_PROTOTYPE(DoorwayCrate)

public:
    // Does not call the parent's handler, so being blocked leaves no trace on the crate but the
    // count.
    void BlockedByMover(zkEntity* mover) override {
        (void)mover;
        blocked++;
    }
    // Never reset, so it is the total over all the closings of a test.
    int blocked = 0;
};

ZK_CLASS_DECLARATION(zkEntity, DoorwayCrate)
ZK_END_CLASS

namespace {

// Doors here are spawned with one common box and opened by touches or activations handed to them
// directly. The sound keys give each door names that Starts() can count.
class ModelDoors : public DoorWorld {
protected:
    // An iris 64 wide, 8 deep and 64 high, standing on the origin given.
    wqModelDoor* SpawnDoor(Keys keys, const char* origin = "0 0 0") {
        keys.push_back({"origin", origin});
        keys.push_back({"mins", "-32 -4 0"});
        keys.push_back({"maxs", "32 4 64"});
        keys.push_back({"neverDormant", "1"});
        keys.push_back({"snd_airlock", "door_airlock"});
        keys.push_back({"snd_locked", "door_locked"});
        return SpawnClass<wqModelDoor>(keys);
    }

    // He serves as an activator or toucher while standing 2000 units off, so he does not hold a
    // door open by being in its trigger.
    zkPlayer* FarPlayer() {
        zkPlayer* player = SpawnPlayerNamed("walker");
        player->SetOrigin(zkVec3(2000, 0, 0));
        return player;
    }

    // Both halves are needed: a door that has begun to open is not open yet, but it is moving.
    bool Closed(const wqModelDoor* door) const { return !door->IsOpen() && !door->IsMoving(); }
};

TEST_F(ModelDoors, ADoorOpensForAToucherStaysOpenWhileHeStandsThereAndShutsAfterTheWait) {
    wqModelDoor* door = SpawnDoor({{"name", "iris"}, {"wait", "0.5"}});
    EXPECT_EQ(door->GetPhysics()->GetContents(), CONTENTS_SOLID);
    Frame();
    ASSERT_NE(door->GetDoorTrigger(), nullptr) << "the trigger is built one event later";
    EXPECT_EQ(door->GetDoorTrigger()->GetPhysics()->GetContents(), CONTENTS_TRIGGER);
    const zkBounds& box = door->GetDoorTrigger()->GetPhysics()->GetAbsBounds();
    const zkBounds& body = door->GetPhysics()->GetAbsBounds();
    // The box is 8 deep, so the trigger should measure 108 along y, while along x it keeps the
    // door's 64.
    EXPECT_NEAR(box.max.y - box.min.y, body.max.y - body.min.y + 100.0f, 1.0f)
        << "widened by 50 on both sides of the thin axis";
    EXPECT_NEAR(box.max.x - box.min.x, body.max.x - body.min.x, 1.0f);
    ASSERT_NE(door->GetInnerClip(), nullptr);
    EXPECT_EQ(door->GetInnerClip()->GetId(), wqModelDoor::INNER_CLIP_ID);

    zkPlayer* player = SpawnPlayerNamed("walker");
    // Delivers the touch directly, and the door must be moving before any frame has run.
    Touch(door->GetDoorTrigger(), player, 0);
    EXPECT_TRUE(door->IsMoving());
    Frame();
    EXPECT_EQ(door->GetPhysics()->GetContents(), 0) << "not solid once it starts opening";
    ASSERT_TRUE(RunUntilTrue([&] { return door->IsOpen() && !door->IsMoving(); }, 100))
        << "without anims the opening completes at once";
    // Four times the 0.5 s wait, so only the player in the trigger can be what keeps the door
    // open.
    RunFor(2000);
    EXPECT_TRUE(door->IsOpen()) << "somebody stands in the trigger";
    EXPECT_TRUE(door->SomebodyInTrigger());

    player->SetOrigin(zkVec3(2000, 0, 0));
    Frame();
    EXPECT_FALSE(door->SomebodyInTrigger());
    // The limit leaves 200 ms beyond the 0.5 s wait.
    ASSERT_TRUE(RunUntilTrue([&] { return Closed(door); }, 700));
    EXPECT_EQ(door->GetPhysics()->GetContents(), CONTENTS_SOLID);
}

// Both kinds of lock run in one world, with the doors 300 units apart and the lamp and player
// shared. Parm 7 shows the lock on door and buddy alike: 2 while locked, 1 once unlocked.
TEST_F(ModelDoors, ActivatingALockedDoorUnlocksItAndOnlyLockOneAlsoOpens) {
    const struct {
        const char* locked;
        bool opens;
    } cases[] = {{"1", true}, {"2", false}};
    float x = 0.0f;
    for (const auto& c : cases) {
        const std::string name = std::string("locked") + c.locked;
        wqModelDoor* door = SpawnDoor({{"name", name.c_str()}, {"locked", c.locked}, {"buddy", "lamp"}},
                                      zkVec3(x, 0, 0).ToString());
        // Created in the first round and reused in the second, so only one entity is named "lamp".
        // The first door leaves it at 1, so reading 2 in the second round shows that the second
        // door set it.
        zkEntity* lamp = gameLocal.FindEntity("lamp") != nullptr ? gameLocal.FindEntity("lamp") : SpawnTarget("lamp");
        x += 300.0f;
        Frame();
        EXPECT_EQ(Parm(door, 7), 2.0f) << c.locked;
        EXPECT_EQ(Parm(lamp, 7), 2.0f);
        zkPlayer* player = gameLocal.FindEntity("walker") != nullptr ? static_cast<zkPlayer*>(gameLocal.FindEntity("walker"))
                                                                   : FarPlayer();
        Touch(door, player, 0);
        Frame();
        EXPECT_TRUE(Closed(door)) << "a touch does not open a locked door";
        Activate(door, player);
        // Either lock is gone as soon as the activation returns; whether the door also opens shows
        // only after the 100 ms below.
        EXPECT_EQ(door->GetLocked(), 0);
        EXPECT_EQ(Parm(door, 7), 1.0f);
        EXPECT_EQ(Parm(lamp, 7), 1.0f);
        RunFor(100);
        EXPECT_EQ(door->IsOpen(), c.opens) << "locked " << c.locked;
    }
}

TEST_F(ModelDoors, ALockedDoorTouchedCloseByAPlayerSoundsTheLockEveryTenSeconds) {
    wqModelDoor* door = SpawnDoor({{"name", "iris"}, {"locked", "1"}});
    wqPlayer* player = SpawnGamePlayer("walker", "2000 0 0");
    Frame();
    const int start = gameLocal.time;
    while (gameLocal.time < start + 15000) {
        // One touch a second for 15 seconds, reported against the inner clip. The sound must come
        // with the first touch and again after ten seconds, not with each touch.
        Touch(door, player, wqModelDoor::INNER_CLIP_ID);
        RunFor(1000);
    }
    EXPECT_EQ(Starts(door, "door_locked", 0), 2) << "at 0 and 10 seconds";
    EXPECT_TRUE(Closed(door));
}

// Each close must tell the crate exactly once, not once a frame, which is why the count is
// compared with the round number.
TEST_F(ModelDoors, ACrateInTheDoorwayIsToldOnEveryCloseAndTheDoorStillEndsShut) {
    wqModelDoor* door = SpawnDoor({{"name", "iris"}, {"damage", "0"}, {"wait", "0.2"}});
    Frame();
    auto* crate = SpawnClass<DoorwayCrate>({{"name", "crate"}, {"origin", "0 0 8"}});
    // Around the origin 0 0 8 this box spans z 4 to 12, well inside the door's 0 to 64.
    GiveBox(crate, zkBounds(zkVec3(-4, -4, -4), zkVec3(4, 4, 4)), CONTENTS_SOLID);
    // Without this flag the health check at the end would pass even if the door dealt damage.
    crate->entityFlags.takedamage = true;
    zkPlayer* player = FarPlayer();
    for (int round = 1; round <= 2; round++) {
        Activate(door, player);
        ASSERT_TRUE(RunUntilTrue([&] { return door->IsOpen(); }, 200));
        ASSERT_TRUE(RunUntilTrue([&] { return Closed(door); }, 1000));
        EXPECT_EQ(crate->blocked, round);
        EXPECT_EQ(door->GetPhysics()->GetContents(), CONTENTS_SOLID);
    }
    // The crate's health is not set anywhere here, so a hit would take it below 0.
    EXPECT_EQ(crate->health, 0) << "a door with damage 0 hurts nothing";
}

// Both players stand in the 64 wide doorway, 8 units either side of its middle, when the door is
// locked and thereby shut on them. One must lose health, the other only his spirit walk.
TEST_F(ModelDoors, AClosingDoorHurtsAWalkerButSendsASpiritWalkerBack) {
    wqModelDoor* door = SpawnDoor({{"name", "iris"}, {"damage", "1"}, {"start_open", "1"}});
    Frame();
    ASSERT_TRUE(door->IsOpen());
    wqPlayer* walker = SpawnGamePlayer("walker", "-8 0 0");
    wqPlayer* spirit = SpawnGamePlayer("spirit", "8 0 0");
    walker->entityFlags.takedamage = true;
    spirit->entityFlags.takedamage = true;
    spirit->spiritWalking = true;
    door->SetLocked(1);
    ASSERT_TRUE(RunUntilTrue([&] { return Closed(door); }, 200)) << "a door locked while open closes";
    EXPECT_FALSE(spirit->IsSpiritWalking());
    EXPECT_NE(spirit->buttonMask & BUTTON_ATTACK, 0) << "the walk's own stop ran: the attack waits for its release";
    EXPECT_EQ(spirit->health, 100);
    const zkDict* bonk = gameLocal.FindEntityDefDict("damage_doorbonk", false);
    ASSERT_NE(bonk, nullptr) << "the data set defines what a model door deals";
    ASSERT_GT(bonk->GetInt("damage"), 0);
    // The expected loss is read from the definition, so retuning the data does not break the test.
    // Equality also rules out a second hit while the door is closing.
    EXPECT_EQ(walker->health, 100 - bonk->GetInt("damage")) << "hurt once by the door's damage at scale 1";
}

// Only one door of an airlock team may be open, whichever kind it is. Each refuses to open while
// the other is open, and the attempt makes the open one close.
TEST_F(ModelDoors, AMixedAirlockTeamClosesTheBrushDoorAndFlashesTheBuddies) {
    // Spawned first, so it becomes the team's master. Its wait of 100 s keeps it from closing by
    // itself during the test.
    auto* brush = SpawnClass<wqDoor>({{"name", "brush"}, {"airlockTeam", "mixed"}, {"origin", "400 0 0"},
                                      {"mins", "-31 -3 0"}, {"maxs", "31 3 62"}, {"movedir", "-1"},
                                      {"time", "0.5"}, {"wait", "100"}, {"neverDormant", "1"}});
    // The team name differs in case on purpose: both spellings must end up in one team.
    wqModelDoor* iris = SpawnDoor({{"name", "iris"}, {"airlockTeam", "MIXED"}, {"buddy", "lamp"}});
    zkEntity* lamp = SpawnTarget("lamp");
    zkPlayer* player = FarPlayer();
    Frame();
    ASSERT_EQ(iris->GetAirlockMaster(), brush);
    Activate(brush, player);
    ASSERT_TRUE(RunUntilTrue([&] { return brush->GetMoverState() == zkMover_Binary::MOVER_POS2; }, 1000));

    // The brush door is fully open here, so the touch sends it back and the iris stays shut,
    // sounds the airlock and lights its buddy's parm 5.
    Touch(iris, player, 0);
    EXPECT_EQ(brush->GetMoverState(), zkMover_Binary::MOVER_2TO1);
    EXPECT_FALSE(iris->IsMoving());
    EXPECT_EQ(Starts(iris, "door_airlock", wqModelDoor::AIRLOCK_SOUND_CHANNEL), 1);
    EXPECT_EQ(Parm(lamp, 5), 1.0f);
    // The reads at 1.9 s and 2.1 s bracket the 2 s flash. The brush door needs only 0.5 s to
    // close, so it is shut by then too.
    RunFor(1900);
    EXPECT_EQ(Parm(lamp, 5), 1.0f);
    RunFor(200);
    EXPECT_EQ(Parm(lamp, 5), 0.0f) << "the flash lasts 2 s";
    ASSERT_EQ(brush->GetMoverState(), zkMover_Binary::MOVER_POS1);

    // The same touch that was refused before now succeeds, because the teammate is closed.
    Touch(iris, player, 0);
    ASSERT_TRUE(RunUntilTrue([&] { return iris->IsOpen(); }, 100));
    Activate(brush, player);
    EXPECT_EQ(brush->GetMoverState(), zkMover_Binary::MOVER_POS1) << "the model door is open: refused";
    RunFor(100);
    // After 100 ms the iris may still be closing or already be shut, so both are accepted.
    EXPECT_TRUE(iris->IsMoving() || Closed(iris)) << "and the model door was asked to close";
}

TEST_F(ModelDoors, ADoorAndItsTriggerMayGoInEitherOrder) {
    wqModelDoor* door = SpawnDoor({{"name", "iris"}, {"wait", "0.2"}});
    wqModelDoor* other = SpawnDoor({{"name", "other"}}, "300 0 0");
    Frame();
    // The door must forget a trigger that is deleted under it, or its next open and close would
    // follow a dangling pointer.
    delete door->GetDoorTrigger();
    EXPECT_EQ(door->GetDoorTrigger(), nullptr);
    Activate(door, FarPlayer());
    ASSERT_TRUE(RunUntilTrue([&] { return door->IsOpen(); }, 100));
    ASSERT_TRUE(RunUntilTrue([&] { return Closed(door); }, 1000)) << "without a trigger nobody holds it open";

    // Taken before the door is deleted, since afterwards there is no door left to ask for it.
    wqDoorTrigger* orphan = other->GetDoorTrigger();
    ASSERT_NE(orphan, nullptr);
    delete other;
    EXPECT_EQ(orphan->GetDoor(), nullptr);
    // Runs the trigger's touch code with no door behind it. The player is the one FarPlayer()
    // spawned in the first half, so the halves cannot be swapped.
    Touch(orphan, gameLocal.FindEntity("walker"), 0);
    Frame();
}

TEST_F(ModelDoors, TheSnapshotCarriesContentsAndDropsAnAnimTheModelLacks) {
    wqModelDoor* server = SpawnDoor({{"name", "server"}});
    wqModelDoor* client = SpawnDoor({{"name", "client"}}, "300 0 0");
    // Differs from the solid contents a closed door starts with, so a match on the client can only
    // have come from the snapshot.
    server->GetPhysics()->SetContents(CONTENTS_PLAYERCLIP);
    CarrySnapshot(*server, *client);
    EXPECT_EQ(client->GetPhysics()->GetContents(), CONTENTS_PLAYERCLIP);
    // Written by hand in the order the door reads: one bit, the anim number in 32 bits, the
    // contents in 32 bits. The bad number has to be read in full even though it is dropped, or the
    // contents after it would be read from the wrong place.
    ReadRawSnapshot(*client, [](zkBitMsgDelta& msg) {
        msg.WriteBits(1, 1);
        msg.WriteBits(0x7fffffff, 32);
        msg.WriteBits(CONTENTS_SOLID, 32);
    });
    EXPECT_EQ(client->GetPhysics()->GetContents(), CONTENTS_SOLID);
    EXPECT_EQ(client->GetAnimator()->CurrentAnim(0)->AnimNum(), 0) << "an anim number the model lacks is dropped";
    Frame();
}

// The save is made while the first door is open with its 0.3 s close still pending. That event,
// the other door's lock and the team link must all come back, the link pointing at the newly
// loaded door.
TEST_F(ModelDoors, ASavedOpenAirlockDoorComesBackOpenLockedStateAndTeamIntact) {
    wqModelDoor* first = SpawnDoor({{"name", "first"}, {"airlockTeam", "pair"}, {"wait", "0.3"}});
    SpawnDoor({{"name", "second"}, {"airlockTeam", "pair"}, {"locked", "2"}}, "300 0 0");
    zkPlayer* player = FarPlayer();
    Frame();
    Activate(first, player);
    ASSERT_TRUE(RunUntilTrue([&] { return first->IsOpen(); }, 100));
    ASSERT_EQ(LoadGame(SaveGame()), "") << Output();
    auto* back = static_cast<wqModelDoor*>(gameLocal.FindEntity("first"));
    auto* other = static_cast<wqModelDoor*>(gameLocal.FindEntity("second"));
    ASSERT_TRUE(back != nullptr && other != nullptr);
    EXPECT_TRUE(back->IsOpen());
    EXPECT_EQ(other->GetLocked(), 2);
    EXPECT_EQ(other->GetAirlockMaster(), back);
    ASSERT_NE(back->GetDoorTrigger(), nullptr);
    EXPECT_EQ(back->GetDoorTrigger()->GetDoor(), back);
    // Nothing is activated after the load, so only the restored event can shut the door.
    ASSERT_TRUE(RunUntilTrue([&] { return !back->IsOpen() && !back->IsMoving(); }, 1000))
        << "the pending close came back with it";
    EXPECT_EQ(back->GetPhysics()->GetContents(), CONTENTS_SOLID);
}

// The second door lacks the key and acts as the control: the same monster touches both in the same
// way, so the key alone makes the difference.
TEST_F(ModelDoors, WithoutOpenForMonstersAMonsterChangesNothing) {
    wqModelDoor* shut = SpawnDoor({{"name", "shut"}, {"OpenForMonsters", "0"}});
    wqModelDoor* open = SpawnDoor({{"name", "open"}}, "300 0 0");
    Frame();
    auto* monster = SpawnClass<wqMonsterAI>({{"name", "beast"}, {"scriptobject", "creature"}, {"model", "models/player"},
                                             {"origin", "2000 0 0"}});
    ASSERT_NE(monster, nullptr);
    Touch(shut, monster, 0);
    Touch(open, monster, 0);
    Frame();
    EXPECT_TRUE(Closed(shut));
    EXPECT_TRUE(open->IsOpen() || open->IsMoving());
}

TEST_F(ModelDoors, OpeningLetsStuckShotsGoRemovesArrowsAndSetsOffStickyGrenadesAFifthOfASecondLater) {
    wqModelDoor* door = SpawnDoor({{"name", "iris"}});
    // Only the handle is kept, because the arrow is to be deleted and a pointer to it would
    // dangle. A handle can still be asked for and then yields null.
    const int arrow = gameLocal.HandleOf(StuckShot("shot_arrow", door));
    auto* sticky = static_cast<zkProjectile*>(StuckShot("shot_sticky", door));
    const int stickyHandle = gameLocal.HandleOf(sticky);
    zkEntity* plain = StuckShot("projectile_shot", door);
    ASSERT_NE(gameLocal.EntityForHandle(arrow), nullptr);
    Frame();
    Activate(door, FarPlayer());
    // The plain shot marks the moment of release, and the times below count from about there.
    ASSERT_TRUE(RunUntilTrue([&] { return plain->GetBindMaster() == nullptr; }, 500)) << "let go as it opens";
    EXPECT_EQ(gameLocal.EntityForHandle(arrow), nullptr) << "an arrow does not hang in the doorway";
    ASSERT_EQ(gameLocal.EntityForHandle(stickyHandle), sticky);
    EXPECT_EQ(sticky->GetBindMaster(), nullptr);
    EXPECT_NE(sticky->GetState(), zkProjectile::EXPLODED);
    // 150 ms and then 250 ms after the release bracket the 0.2 s delay.
    RunFor(150);
    EXPECT_NE(sticky->GetState(), zkProjectile::EXPLODED) << "not before 0.2 s";
    RunFor(100);
    EXPECT_EQ(sticky->GetState(), zkProjectile::EXPLODED);
    // The plain shot need not be a projectile, so its type is checked before the cast; -1 stands
    // for having no projectile state at all.
    EXPECT_NE(plain->IsType(zkProjectile::Type) ? static_cast<zkProjectile*>(plain)->GetState() : -1,
              zkProjectile::EXPLODED) << "a plain shot only falls";
}

// The world map's model door, spawned from the data set's definition where the map places it: it stands solid in
// the figure's box, and a player walking up to its thin side counts as in its trigger only within the trigger size
// of that side, where the door opens for him.
TEST_F(ModelDoors, TheWorldMapsDoorStandsSolidInItsBoxAndOpensForAPlayerWalkingUpToIt) {
    // The definition block is cut from the data set and registered first, since the spawn below
    // looks its class up by name.
    shaders.AddDefinitions("entityDef func_door_model " +
                           DeclBlock(DataSetFile("def/world_game.def"), "entityDef", "func_door_model"));
    const zkDict args = MapPlacement(DataSetFile("maps/world.map"), "func_door_model");
    ASSERT_FALSE(args.GetString("origin")[0] == '\0') << "the world map places the model door";
    zkEntity* spawned = nullptr;
    ASSERT_TRUE(gameLocal.SpawnEntityDef(args, &spawned));
    ASSERT_TRUE(spawned != nullptr && spawned->IsType(wqModelDoor::Type));
    auto* door = static_cast<wqModelDoor*>(spawned);
    const zkBounds& body = door->GetPhysics()->GetAbsBounds();
    EXPECT_GT(body.max.y - body.min.y, 16.0f) << "as wide as the figure";
    EXPECT_GT(body.max.z - body.min.z, 64.0f) << "as high as the figure";
    EXPECT_EQ(door->GetPhysics()->GetContents(), CONTENTS_SOLID);
    Frame();
    ASSERT_NE(door->GetDoorTrigger(), nullptr);

    const zkVec3 centre = door->GetPhysics()->GetOrigin();
    // Distance from the door's centre to its face along x, which is this door's thin axis, unlike
    // the fixture's doors that are thin along y.
    const float side = body.max.x - centre.x;
    const float reach = door->spawnArgs.GetFloat("triggersize");
    ASSERT_GT(reach, 0.0f);
    const struct {
        float gap;  // from the door's side to the near side of the player's box
        bool inTrigger;
    } walkUp[] = {{reach + 8.0f, false}, {reach - 8.0f, true}};
    wqPlayer* player = SpawnGamePlayer("walker");
    Frame();
    // The gap runs from face to face, so the player's own half width is added to place his origin.
    // With a side of 8, a gap of 42 and a half width of 16 he would stand 66 units from the
    // centre.
    const float halfWidth = player->GetPhysics()->GetBounds().max.x;
    // The outer position comes first: once he has stepped inside, the door is opening and could no
    // longer show that it ignored him.
    for (const auto& step : walkUp) {
        player->SetOrigin(centre + zkVec3(side + step.gap + halfWidth, 0.0f, 0.0f));
        EXPECT_EQ(door->SomebodyInTrigger(), step.inTrigger) << step.gap << " units out from the door";
        // He looks for triggers himself here, so the real size and place of the trigger decide,
        // not a touch handed to the door.
        player->TouchTriggers();
        Frame();
        EXPECT_EQ(door->IsOpen() || door->IsMoving(), step.inTrigger) << step.gap << " units out from the door";
    }
    ASSERT_TRUE(RunUntilTrue([&] { return door->IsOpen() && !door->IsMoving(); }, 100));
    EXPECT_EQ(door->GetPhysics()->GetContents(), 0) << "open, the player walks through";
}

}  // namespace
