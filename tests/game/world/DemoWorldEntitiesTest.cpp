// The demo data set's markers and small world entities: the room locations,
// the vault trigger that sends the player back to the hall, the plaster
// room's earthquake switch, the hall's beam pair, the vault's crate tossed
// by a pulsing force field, the plaster room's rocking lamp, the hall door
// a player walks up to, the hands panel he walks into and looks at, the
// energy cell he picks up, and the vault lift
// (with a crate left on it), the hall turntable and the plaster room's
// bobber he rides, spawned from the demo map by their definitions; and the
// demo player's spirit-walk and lighter keys.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "game/GameCVars.h"
#include "game/movers/Door.h"
#include "game/movers/PeriodicMovers.h"
#include "game/world/Beam.h"
#include "game/world/ForceField.h"
#include "game/world/Item.h"
#include "game/GameLocal.h"
#include "game/props/Moveable.h"
#include "game/world/PlayerStart.h"
#include "game/world/Shaking.h"
#include "game/world/Trigger.h"
#include "game/commands/SpawnCommands.h"
#include "game/specific/player/Player.h"
#include "game/physics/actor/Physics_WallWalkPlayer.h"
#include "game/specific/spirit/SpiritProxy.h"
#include "renderer/material/ContentsFlags.h"
#include "tests/game/GameTestFixture.h"
#include "tests/game/world/DataSetMapPlayerFixture.h"

namespace {

// One "entityDef" block of a definition file, "" when it is not there.
std::string DefinitionBlock(const std::string& text, const std::string& name) {
    const size_t start = text.find("entityDef " + name + " ");
    if (start == std::string::npos) {
        return "";
    }
    const size_t end = text.find("\n}", start);
    return end == std::string::npos ? "" : text.substr(start, end + 2 - start);
}

// The data set's crate, with a test box of its size for the collision model the test world cannot read from
// the generated model file.
std::string CrateDefinition() {
    std::string crate = DefinitionBlock(DataSetFile("def/items.def"), "moveable_crate");
    const size_t body = crate.find('{');
    if (body != std::string::npos) {
        crate.insert(body + 1, " \"clipmodel\" \"models/test_box12\"");
    }
    return crate;
}

// How far an angle turned from one yaw to another, -180 to 180 degrees.
float YawTurned(float from, float to) { return zkAngles(0.0f, to - from, 0.0f).Normalize180().yaw; }

// The yaw, in degrees, of the offset from a centre to a point, seen from above.
float YawOfOffset(const zkVec3& centre, const zkVec3& point) {
    return std::atan2(point.y - centre.y, point.x - centre.x) * 180.0f / zkMath::PI;
}

// The plate is 96 square and 8 high about its origin on the floor.
constexpr float TURNTABLE_HALF_WIDTH = 48.0f;
constexpr float TURNTABLE_TOP = 8.0f;

// The hall turntable and, once the player dropped onto it, the yaws it and his place on it had when he landed.
struct TurntableDrop {
    zkRotater* turntable = nullptr;
    zkVec3 centre;
    float tableYaw = 0.0f;
    float placeYaw = 0.0f;
};

class DemoWorldEntities : public DataSetMapPlayerTest {
protected:
    void SetUp() override {
        DataSetMapPlayerTest::SetUp();
        decls.AddDefinitions(CrateDefinition());
        decls.AddDefinitions(DefinitionBlock(DataSetFile("def/items.def"), "item_energy_cell"));
        StartPlayerOnMap("demo", DataSetFile("maps/demo.map"),
                         {"world", "player", "ammo", "aas", "maps", "logic", "doors", "markers"});
    }

    // Drops the player onto the turntable, the distance east of its centre, and gives him half a second to land
    // (the map script's thread starts the plate meanwhile); no turntable when the map or the player lacks one.
    TurntableDrop DropOnTurntable(float out) {
        TurntableDrop drop;
        drop.turntable = Named<zkRotater>("turntable");
        if (drop.turntable == nullptr || player == nullptr) {
            drop.turntable = nullptr;
            return drop;
        }
        drop.centre = drop.turntable->GetPhysics()->GetOrigin();
        player->SetOrigin(drop.centre + zkVec3(out, 0, 24));
        RunFor(500);
        drop.tableYaw = drop.turntable->GetPhysics()->GetAxis().ToAngles().yaw;
        drop.placeYaw = YawOfOffset(drop.centre, player->GetPhysics()->GetOrigin());
        return drop;
    }
    static float TableTurned(const TurntableDrop& drop) {
        return YawTurned(drop.tableYaw, drop.turntable->GetPhysics()->GetAxis().ToAngles().yaw);
    }
};

TEST_F(DemoWorldEntities, EachRoomHasItsLocationMarker) {
    for (const char* room : {"Hall", "Plaster_room", "Vault"}) {
        const zkEntity* marker = gameLocal.FindEntity(room);
        ASSERT_NE(marker, nullptr) << room;
        ASSERT_TRUE(marker->IsType(zkLocationEntity::Type)) << room;
        EXPECT_STREQ(static_cast<const zkLocationEntity*>(marker)->GetLocation(), room);
    }
}

TEST_F(DemoWorldEntities, TheVaultTriggerSendsThePlayerBackToTheHall) {
    ASSERT_NE(player, nullptr);
    zkEntity* trigger = gameLocal.FindEntity("vault_return_trigger");
    ASSERT_NE(trigger, nullptr);
    ASSERT_TRUE(gameLocal.FindEntity("hall_return")->IsType(zkPlayerStart::Type));
    Frame();
    trigger->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(player));
    for (const int fired = gameLocal.time + 64; gameLocal.time < fired;) {
        Frame();
    }
    EXPECT_EQ(player->GetPhysics()->GetOrigin().x, 288.0f);
    EXPECT_EQ(player->GetPhysics()->GetOrigin().y, 320.0f);
}

TEST_F(DemoWorldEntities, TheEarthquakeSwitchShakesThePlasterRoomForTwoSeconds) {
    ASSERT_NE(player, nullptr);
    auto* tremor = static_cast<zkEarthQuake*>(gameLocal.FindEntity("plaster_tremor"));
    ASSERT_NE(tremor, nullptr);
    ASSERT_TRUE(tremor->IsType(zkEarthQuake::Type));
    Frame();
    gameLocal.FindEntity("tremor_switch")->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(player));
    for (const int fired = gameLocal.time + 64; gameLocal.time < fired;) {
        Frame();
    }
    EXPECT_GT(tremor->GetShakeStopTime(), gameLocal.time);
    EXPECT_LE(tremor->GetShakeStopTime(), gameLocal.time + 2000);
    EXPECT_GT(tremor->GetNextTriggerTime(), gameLocal.time) << "locked out until its wait has passed";
}

TEST_F(DemoWorldEntities, TheHallBeamPairDrawsEachEndToTheOtherWithTheBeamMaterial) {
    auto* south = Named<zkBeam>("hall_beam_south");
    auto* north = Named<zkBeam>("hall_beam_north");
    ASSERT_NE(south, nullptr);
    ASSERT_NE(north, nullptr);
    Frame();
    const std::string materials = ReadTestData("../../data/base/materials/beams.mtr");
    const struct {
        zkBeam* beam;
        zkBeam* far;
    } ends[] = {{south, north}, {north, south}};
    for (const auto& end : ends) {
        EXPECT_EQ(end.beam->GetTarget(), end.far) << end.beam->GetName();
        EXPECT_FALSE(end.beam->IsHidden()) << end.beam->GetName() << " shown once its target is found";
        EXPECT_EQ(end.beam->GetBeamEnd(), end.far->GetPhysics()->GetOrigin()) << end.beam->GetName();
        EXPECT_GT(end.beam->GetRenderEntity()->materialParms[zkBeam::SHADERPARM_BEAM_WIDTH], 0.0f);
        const std::string shader = end.beam->spawnArgs.GetString("shader");
        EXPECT_NE(materials.find("\n" + shader + "\n{"), std::string::npos)
            << end.beam->GetName() << " draws with '" << shader << "', a material of the data set";
    }
}

TEST_F(DemoWorldEntities, TheVaultTimerPulsesTheForceFieldThatTossesTheCrateUp) {
    auto* crate = Named<zkMoveable>("vault_toss_crate");
    auto* field = Named<zkForceField>("vault_toss_field");
    ASSERT_NE(crate, nullptr);
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(gameLocal.FindEntity("vault_toss_timer")->spawnArgs.GetString("target") ==
                std::string("vault_toss_field"));
    RunFor(500);
    const zkVec3 rest = crate->GetPhysics()->GetOrigin();
    zkVec3 fieldMin;
    zkVec3 fieldMax;
    field->spawnArgs.GetVector("mins", "0 0 0", fieldMin);
    field->spawnArgs.GetVector("maxs", "0 0 0", fieldMax);
    fieldMin += field->GetPhysics()->GetOrigin();
    fieldMax += field->GetPhysics()->GetOrigin();
    for (int i = 0; i < 3; i++) {
        EXPECT_GE(rest[i], fieldMin[i]) << "the crate rests in the field's volume, axis " << i;
        EXPECT_LE(rest[i], fieldMax[i]) << "the crate rests in the field's volume, axis " << i;
    }
    float highest = rest.z;
    for (const int end = gameLocal.time + 6000; gameLocal.time < end;) {
        Frame();
        highest = std::max(highest, crate->GetPhysics()->GetOrigin().z);
    }
    EXPECT_GT(highest, rest.z + 48.0f) << "a pulse tossed the crate up";
    RunFor(3000);
    const zkVec3 landed = crate->GetPhysics()->GetOrigin();
    for (int i = 0; i < 2; i++) {
        EXPECT_GE(landed[i], fieldMin[i]) << "it comes down over the field again, axis " << i;
        EXPECT_LE(landed[i], fieldMax[i]) << "it comes down over the field again, axis " << i;
    }
}

TEST_F(DemoWorldEntities, ThePlasterLampRocksByAFewDegreesAboutItsSpawnOrientation) {
    auto* lamp = Named<zkShaking>("plaster_shaking_lamp");
    ASSERT_NE(lamp, nullptr);
    EXPECT_STREQ(lamp->spawnArgs.GetString("model"), "models/demo/lamp.ase");
    const zkMat3 spawnAxis = lamp->GetPhysics()->GetAxis();
    const zkVec3 spawnOrigin = lamp->GetPhysics()->GetOrigin();
    float largestTilt = 0.0f;
    for (const int end = gameLocal.time + 1500; gameLocal.time < end;) {
        Frame();
        largestTilt = std::max(largestTilt, (lamp->GetPhysics()->GetAxis()[2] - spawnAxis[2]).Length());
        EXPECT_EQ(lamp->GetPhysics()->GetOrigin(), spawnOrigin) << "it rocks in place";
    }
    EXPECT_GT(largestTilt, 0.03f) << "the lamp rocks by degrees within a period";
    EXPECT_LT(largestTilt, 0.15f) << "but only by a few";
}

TEST_F(DemoWorldEntities, APlayerWalkingUpToTheHallDoorwayOpensBothHalvesAndTheyShutAfterTheirWait) {
    ASSERT_NE(player, nullptr);
    auto* south = static_cast<zkDoor*>(gameLocal.FindEntity("hall_door_south"));
    auto* north = static_cast<zkDoor*>(gameLocal.FindEntity("hall_door_north"));
    ASSERT_TRUE(south != nullptr && south->IsType(zkDoor::Type));
    ASSERT_TRUE(north != nullptr && north->IsType(zkDoor::Type));
    // No player looks at the door here: it is kept awake.
    south->SetNeverDormant(true);
    north->SetNeverDormant(true);
    Frame();
    ASSERT_NE(south->GetTrigger(), nullptr) << "the pair's volume is made in the first frame";
    EXPECT_EQ(north->GetTrigger(), nullptr) << "one volume, the leading piece's";
    player->SetOrigin(zkVec3(230, 192, 1));
    player->TouchTriggers();
    EXPECT_EQ(south->GetMoverState(), zkMover_Binary::MOVER_POS1) << "more than the trigger size out from the doorway";
    player->SetOrigin(zkVec3(300, 192, 1));
    ASSERT_TRUE(player->TouchTriggers());
    EXPECT_EQ(south->GetMoverState(), zkMover_Binary::MOVER_1TO2);
    EXPECT_EQ(north->GetMoverState(), zkMover_Binary::MOVER_1TO2) << "the team moves together";
    player->SetOrigin(zkVec3(100, 192, 1));
    RunFor(16 + 512 + 3000 + 512 + 16);
    EXPECT_EQ(south->GetMoverState(), zkMover_Binary::MOVER_POS1) << "back after its wait of three seconds";
    EXPECT_EQ(north->GetPhysics()->GetOrigin().y, 208.0f);
}

TEST_F(DemoWorldEntities, APlayerWalkingOverAnEnergyCellPicksItUpAndItComesBackSpinningFiveSecondsLater) {
    ASSERT_NE(player, nullptr);
    auto* cell = static_cast<zkItem*>(gameLocal.FindEntity("energy_cell_1"));
    ASSERT_TRUE(cell != nullptr && cell->IsType(zkItem::Type)) << Output();
    cell->SetNeverDormant(true);
    EXPECT_TRUE(cell->IsSpinning());
    Frame();
    player->SetOrigin(zkVec3(288, 288, 1));
    ASSERT_TRUE(player->TouchTriggers());
    EXPECT_TRUE(cell->IsHidden()) << "picked up";
    EXPECT_EQ(cell->GetPhysics()->GetContents(), 0);
    player->SetOrigin(zkVec3(100, 192, 1));
    RunFor(4900);
    EXPECT_TRUE(cell->IsHidden());
    RunFor(200);
    EXPECT_FALSE(cell->IsHidden()) << "back after its five seconds";
    EXPECT_EQ(cell->GetPhysics()->GetContents(), CONTENTS_TRIGGER);
    EXPECT_NE(cell->thinkFlags & THINK_GENERAL, 0) << "and spinning again";
    player->SetOrigin(zkVec3(288, 288, 1));
    ASSERT_TRUE(player->TouchTriggers());
    EXPECT_TRUE(cell->IsHidden()) << "it can be picked up again";
}

TEST_F(DemoWorldEntities, APlayerSteppingOntoTheVaultLiftRidesItUpAndDownAgainAfterItsWaitAndUpOnceMore) {
    ASSERT_NE(player, nullptr);
    auto* lift = static_cast<zkPlat*>(gameLocal.FindEntity("vault_lift"));
    ASSERT_TRUE(lift != nullptr && lift->IsType(zkPlat::Type));
    EXPECT_EQ(lift->GetPhysics()->GetOrigin().z, 8.0f) << "it waits at the bottom";
    player->SetOrigin(zkVec3(1040, 336, 8));
    Frame();
    EXPECT_EQ(lift->GetMoverState(), zkMover_Binary::MOVER_1TO2) << Output();
    RunFor(1000);
    EXPECT_EQ(lift->GetMoverState(), zkMover_Binary::MOVER_POS2);
    EXPECT_EQ(lift->GetPhysics()->GetOrigin().z, 96.0f);
    EXPECT_NEAR(player->GetPhysics()->GetOrigin().z, 96.0f, 1.0f) << "the player rode along";
    RunFor(9000);
    EXPECT_EQ(lift->GetMoverState(), zkMover_Binary::MOVER_POS2) << "still up within its wait of ten seconds";
    float lowestLift = 96.0f;
    float lowestPlayer = 96.0f;
    for (const int end = gameLocal.time + 2000; gameLocal.time < end;) {
        Frame();
        lowestLift = std::min(lowestLift, lift->GetPhysics()->GetOrigin().z);
        lowestPlayer = std::min(lowestPlayer, player->GetPhysics()->GetOrigin().z);
    }
    EXPECT_EQ(lowestLift, 8.0f) << "down again after its wait";
    EXPECT_NEAR(lowestPlayer, 8.0f, 1.0f) << "with the player on it";
    EXPECT_EQ(lift->GetMoverState(), zkMover_Binary::MOVER_1TO2) << "a player who stays on takes it up again";
}

TEST_F(DemoWorldEntities, ACrateLeftOnTheVaultLiftRidesItUpAndComesDownWithItInsteadOfHangingInTheAir) {
    ASSERT_NE(player, nullptr);
    auto* lift = static_cast<zkPlat*>(gameLocal.FindEntity("vault_lift"));
    ASSERT_TRUE(lift != nullptr && lift->IsType(zkPlat::Type));
    zkDict args;
    args.Set("classname", "moveable_crate");
    args.Set("name", "lift_crate");
    args.Set("origin", "1064 336 22");
    zkEntity* spawned = nullptr;
    ASSERT_TRUE(gameLocal.SpawnEntityDef(args, &spawned));
    ASSERT_TRUE(spawned != nullptr && spawned->IsType(zkMoveable::Type));
    zkPhysics* crate = spawned->GetPhysics();
    const float half = crate->GetBounds().max.z;
    RunFor(1000);
    ASSERT_TRUE(crate->IsAtRest()) << "settled on the lift at the bottom";
    EXPECT_NEAR(crate->GetOrigin().z, 8.0f + half, 1.0f);
    EXPECT_TRUE(crate->IsGroundEntity(lift->entityNumber)) << "its contacts keep the lift it stands on";

    // The player takes the lift up with the crate on it, then steps off onto the vault floor below.
    player->SetOrigin(zkVec3(1016, 336, 8));
    RunFor(1000);
    ASSERT_EQ(lift->GetMoverState(), zkMover_Binary::MOVER_POS2);
    EXPECT_NEAR(crate->GetOrigin().z, 96.0f + half, 1.0f) << "the crate rode up";
    player->SetOrigin(zkVec3(1040, 160, 1));
    float highest = 0.0f;
    for (const int end = gameLocal.time + 12000; gameLocal.time < end;) {
        Frame();
        highest = std::max(highest, crate->GetOrigin().z);
    }
    EXPECT_EQ(lift->GetPhysics()->GetOrigin().z, 8.0f) << "down again after its wait";
    EXPECT_NEAR(crate->GetOrigin().z, 8.0f + half, 1.0f) << "the crate came down on it";
    EXPECT_LT(highest, 96.0f + half + 2.0f) << "and was never thrown off";
}

TEST_F(DemoWorldEntities, APlayerWalkingIntoTheHallsHandsPanelStopsAtItsFaceAndALookAtItFindsThePanel) {
    ASSERT_NE(player, nullptr);
    zkEntity* panel = gameLocal.FindEntity("hall_hands_panel");
    ASSERT_NE(panel, nullptr);
    const zkBounds& box = panel->GetPhysics()->GetAbsBounds();
    ASSERT_GT(box.max.x, 6.0f) << "the panel stands out of the hall's west wall";
    const float face = box.max.x - 1.0f;  // linked bounds are one unit wider
    Frame();
    // Clear of the turntable's edge, with the panel ahead.
    player->SetOrigin(zkVec3(96, 170, 1));
    player->SetViewAngles(zkAngles(0.0f, 180.0f, 0.0f));
    command.forwardmove = 127;
    RunFor(1500);
    const float halfWidth = player->GetPhysics()->GetBounds().max.x;
    EXPECT_NEAR(player->GetPhysics()->GetOrigin().x, face + halfWidth, 0.5f) << "stopped by the panel";
    EXPECT_NEAR(player->GetPhysics()->GetOrigin().y, 170.0f, 0.5f);

    traceResult_t look;
    const zkVec3 eye = player->GetEyePosition();
    gameLocal.clip.Translation(look, eye, eye - zkVec3(64, 0, 0), nullptr, mat3Identity, CONTENTS_MASK_SHOT_MODELS,
                               player);
    EXPECT_EQ(look.c.entityNum, panel->entityNumber);
    EXPECT_EQ(look.c.contactId, 0);
    EXPECT_NEAR(look.endpos.x, face, 0.5f);
    gameLocal.clip.Translation(look, eye, eye - zkVec3(64, 0, 0), nullptr, mat3Identity, CONTENTS_MASK_SHOT_MODELS,
                               panel);
    EXPECT_EQ(look.c.entityNum, WORLD_ENTITY_NUMBER) << "past the panel, the wall behind it";
    EXPECT_LT(look.endpos.x, 1.0f);
}

// The plaster room's shelf: its underside is 64 above the floor, between a standing and a crouched
// player's height, and it reaches 32 out from the south wall.
constexpr float SHELF_FRONT = 32.0f;
const float PLAYER_HALF_WIDTH = std::stof(PM_BBOXWIDTH_DEFAULT) / 2.0f;
const float CROUCHED_TOP = std::stof(PM_CROUCHHEIGHT_DEFAULT);
const float STANDING_TOP = std::stof(PM_NORMALHEIGHT_DEFAULT);
const float CROUCH_SPEED = std::stof(PM_CROUCHSPEED_DEFAULT);

float SidewaysSpeed(const zkPlayer* player) {
    zkVec3 velocity = player->GetPhysics()->GetLinearVelocity();
    velocity.z = 0.0f;
    return velocity.Length();
}

TEST_F(DemoWorldEntities, UnderThePlasterShelfACrouchedPlayerStaysCrouchedAndStandsUpOnceOutFromUnderIt) {
    ASSERT_NE(player, nullptr);
    auto* physics = static_cast<wqPhysics_Player*>(player->GetPhysics());
    player->SetOrigin(zkVec3(592, 96, 1));
    RunFor(300);
    // Facing east, he crouches and steps to his right, south, under the shelf to the wall.
    command.upmove = -127;
    command.rightmove = 127;
    RunFor(1300);
    ASSERT_LT(physics->GetOrigin().y, SHELF_FRONT - PLAYER_HALF_WIDTH + 1.0f) << "under the shelf, at the wall";
    command = {};
    RunFor(300);
    EXPECT_TRUE(physics->IsCrouching()) << "no room to stand up under the shelf";
    EXPECT_EQ(physics->GetBounds().max.z, CROUCHED_TOP);
    // He steps back out to his left, north.
    command.rightmove = -127;
    float fastestUnder = 0.0f;
    bool stoodUnder = false;
    for (const int end = gameLocal.time + 1000; gameLocal.time < end;) {
        RunFor(1);
        if (physics->GetOrigin().y < SHELF_FRONT + PLAYER_HALF_WIDTH) {
            fastestUnder = std::max(fastestUnder, SidewaysSpeed(player));
            stoodUnder = stoodUnder || !physics->IsCrouching();
        }
    }
    EXPECT_FALSE(stoodUnder) << "crouched while any of his box is under the shelf";
    EXPECT_LE(fastestUnder, CROUCH_SPEED + 0.01f) << "at the crouch speed";
    EXPECT_GT(physics->GetOrigin().y, SHELF_FRONT + PLAYER_HALF_WIDTH);
    EXPECT_FALSE(physics->IsCrouching()) << "out from under it he stands up";
    EXPECT_EQ(physics->GetBounds().max.z, STANDING_TOP);
}

// The vault's ledge: its top is level with the lift's when the lift is up, east of it.
constexpr float VAULT_LEDGE_TOP = 96.0f;
constexpr float VAULT_LEDGE_WEST = 1088.0f;
const float JUMP_HEIGHT = std::stof(PM_JUMPHEIGHT_DEFAULT);

TEST_F(DemoWorldEntities, APlayerWalksOffTheRisenVaultLiftOntoTheLedgeStaysUpThereAndDropsOffItAgain) {
    ASSERT_NE(player, nullptr);
    auto* lift = static_cast<zkPlat*>(gameLocal.FindEntity("vault_lift"));
    ASSERT_TRUE(lift != nullptr && lift->IsType(zkPlat::Type));
    player->SetOrigin(zkVec3(1040, 336, 8));
    RunFor(1200);
    ASSERT_EQ(lift->GetMoverState(), zkMover_Binary::MOVER_POS2);
    // Facing east, he walks onto the ledge level with the lift's top.
    command.forwardmove = 127;
    RunFor(800);
    command = {};
    RunFor(300);
    const zkVec3 onLedge = player->GetPhysics()->GetOrigin();
    EXPECT_GT(onLedge.x, VAULT_LEDGE_WEST + PLAYER_HALF_WIDTH) << "wholly on the ledge";
    EXPECT_NEAR(onLedge.z, VAULT_LEDGE_TOP, 0.5f) << "walking, not falling, from the lift onto the ledge";
    RunFor(10000);
    EXPECT_EQ(lift->GetPhysics()->GetOrigin().z, 8.0f) << "the lift went down without him";
    EXPECT_EQ(player->GetPhysics()->GetOrigin(), onLedge) << "he stays where he stood";
    // Walking back west he steps off the ledge and falls back to the lift at the bottom.
    command.forwardmove = -127;
    float lowest = onLedge.z;
    for (const int end = gameLocal.time + 1500; gameLocal.time < end;) {
        RunFor(1);
        lowest = std::min(lowest, player->GetPhysics()->GetOrigin().z);
    }
    EXPECT_NEAR(lowest, 8.0f, 0.5f) << "down on the lift's top";
}

TEST_F(DemoWorldEntities, APlayerHoldingJumpInTheHallJumpsOnceToTheJumpHeightAndAgainOnlyWhenPressedAgain) {
    ASSERT_NE(player, nullptr);
    player->SetOrigin(zkVec3(64, 288, 1));
    RunFor(300);
    const float floor = player->GetPhysics()->GetOrigin().z;
    ASSERT_LT(floor, 1.25f) << "he stands on the hall's floor at height 0";
    command.upmove = 127;
    float peak = floor;
    int landings = 0;
    bool airborne = false;
    for (const int end = gameLocal.time + 2000; gameLocal.time < end;) {
        RunFor(1);
        const float z = player->GetPhysics()->GetOrigin().z;
        peak = std::max(peak, z);
        if (z > floor + 1.0f) {
            airborne = true;
        } else if (airborne) {
            airborne = false;
            landings++;
        }
    }
    EXPECT_NEAR(peak - floor, JUMP_HEIGHT, 1.5f) << "the jump height under the map's gravity";
    EXPECT_EQ(landings, 1) << "held, the jump key jumps once";
    // Standing counts within a little over a unit of the floor; he lands a quarter unit above it.
    EXPECT_NEAR(player->GetPhysics()->GetOrigin().z, 0.25f, 0.01f) << "back on the floor";
    command = {};
    RunFor(100);
    command.upmove = 127;
    RunFor(100);
    EXPECT_GT(player->GetPhysics()->GetOrigin().z, floor + 10.0f) << "pressed again, he jumps again";
}

TEST_F(DemoWorldEntities, APlayerOnTheHallTurntableTurnsWithItAndDoesNotHoldItUp) {
    // Dropped onto the plate half way out, he lands on it while the main script's thread starts it.
    const TurntableDrop drop = DropOnTurntable(32.0f);
    ASSERT_NE(drop.turntable, nullptr);
    const float viewYaw = player->viewAngles.yaw;
    RunFor(1000);
    const zkVec3 rider = player->GetPhysics()->GetOrigin();
    const float turned = TableTurned(drop);
    EXPECT_NEAR(turned, 45.0f, 2.0f) << "the plate turns at its speed with the player on it";
    EXPECT_NEAR(rider.z, drop.centre.z + TURNTABLE_TOP, 1.0f) << "he stands on the plate";
    EXPECT_LT(std::fabs(rider.x - drop.centre.x), TURNTABLE_HALF_WIDTH);
    EXPECT_LT(std::fabs(rider.y - drop.centre.y), TURNTABLE_HALF_WIDTH);
    EXPECT_GT(YawTurned(drop.placeYaw, YawOfOffset(drop.centre, rider)), turned * 0.5f) << "it carries him round";
    EXPECT_NEAR(YawTurned(viewYaw, player->viewAngles.yaw), turned, 1.0f) << "his view turns as far as the plate";
}

TEST_F(DemoWorldEntities, APlayerAtTheTurntablesRimRidesRoundItAtHisDistanceFromItsCentre) {
    // Dropped 32 out, the side of his box is flush with the side of the plate.
    constexpr float OUT = 32.0f;
    const TurntableDrop drop = DropOnTurntable(OUT);
    ASSERT_NE(drop.turntable, nullptr);
    float nearest = OUT;
    float furthest = OUT;
    for (const int end = gameLocal.time + 2000; gameLocal.time < end;) {
        RunFor(1);
        zkVec3 offset = player->GetPhysics()->GetOrigin() - drop.centre;
        offset.z = 0.0f;
        nearest = std::min(nearest, offset.Length());
        furthest = std::max(furthest, offset.Length());
    }
    const float turned = TableTurned(drop);
    EXPECT_NEAR(turned, 90.0f, 2.0f) << "the plate turns at its speed with the player on it";
    EXPECT_GT(nearest, OUT - 0.5f) << "he stays where he stands on the plate";
    EXPECT_LT(furthest, OUT + 0.5f) << "he stays where he stands on the plate";
    EXPECT_NEAR(YawTurned(drop.placeYaw, YawOfOffset(drop.centre, player->GetPhysics()->GetOrigin())), turned, 1.0f)
        << "his place turns as far as the plate";
}

// Dropped 40 out, his box reaches 8 past the plate's side: his bottom edges
// lie a quarter unit over the plate's top edges, which the turns that keep
// him upright (about his own vertical axis) never bring nearer.
TEST_F(DemoWorldEntities, APlayerStandingOverTheTurntablesEdgeIsCarriedRoundAndItKeepsTurning) {
    constexpr float OUT = 40.0f;
    const TurntableDrop drop = DropOnTurntable(OUT);
    ASSERT_NE(drop.turntable, nullptr);
    RunFor(2000);
    const zkVec3 rider = player->GetPhysics()->GetOrigin();
    const float turned = TableTurned(drop);
    EXPECT_NEAR(turned, 90.0f, 2.0f) << "the plate keeps turning at its speed with the player on it";
    EXPECT_NEAR(rider.z, drop.centre.z + TURNTABLE_TOP, 1.0f) << "he stands on the plate";
    zkVec3 offset = rider - drop.centre;
    offset.z = 0.0f;
    EXPECT_NEAR(offset.Length(), OUT, 0.5f) << "he stays where he stands on the plate";
    EXPECT_NEAR(YawTurned(drop.placeYaw, YawOfOffset(drop.centre, rider)), turned, 1.0f) << "it carries him round";
}

// The cube's top and bottom are 16 from its origin.
constexpr float BOBBER_HALF_HEIGHT = 16.0f;

TEST_F(DemoWorldEntities, APlayerOnThePlasterBobberRidesItUpUntilHisHeadMeetsTheCeilingWhereItWaitsForHim) {
    ASSERT_NE(player, nullptr);
    auto* bobber = Named<zkBobber>("plaster_bobber");
    ASSERT_NE(bobber, nullptr);
    const auto height = [&] { return bobber->GetPhysics()->GetOrigin().z; };
    player->SetOrigin(bobber->GetPhysics()->GetOrigin() + zkVec3(0, 0, BOBBER_HALF_HEIGHT + 10.0f));
    RunFor(300);
    const float standing = player->GetPhysics()->GetOrigin().z - height();
    EXPECT_GE(standing, BOBBER_HALF_HEIGHT);
    EXPECT_LE(standing, BOBBER_HALF_HEIGHT + 2.0f) << "he stands on the cube's top";
    const int health = player->health;
    float furthestFromStanding = 0.0f;
    float highest = height();
    // Rising, it lifts him until his head meets the ceiling; there it stays under him, however long he stays.
    for (const int end = gameLocal.time + 8000; gameLocal.time < end;) {
        RunFor(1);
        highest = std::max(highest, height());
        furthestFromStanding =
            std::max(furthestFromStanding, std::fabs(player->GetPhysics()->GetOrigin().z - height() - standing));
    }
    EXPECT_LT(furthestFromStanding, 1.0f) << "he stood on it at every frame";
    EXPECT_GT(highest, height() - 0.5f) << "it waits at the ceiling";
    EXPECT_EQ(bobber->GetPhysics()->GetBlockingEntity(), player) << "held by the player";
    EXPECT_EQ(player->health, health) << "it does not crush him (no damage key)";
    // Stepped off, it goes on bobbing: down past where it stood.
    player->SetOrigin(zkVec3(592, 250, 1));
    float lowest = height();
    for (const int end = gameLocal.time + 4000; gameLocal.time < end;) {
        RunFor(1);
        lowest = std::min(lowest, height());
    }
    EXPECT_LT(lowest, highest - 60.0f) << "free again, it goes through its swing";
}

TEST_F(DemoWorldEntities, ThePlasterBobberComingDownOnAPlayerStopsOnHisHeadAndGoesOnOnceHeLeaves) {
    ASSERT_NE(player, nullptr);
    auto* bobber = Named<zkBobber>("plaster_bobber");
    ASSERT_NE(bobber, nullptr);
    const auto bottom = [&] { return bobber->GetPhysics()->GetOrigin().z - BOBBER_HALF_HEIGHT; };
    // Near the top of its swing (2 s in), he steps under it.
    RunFor(1900);
    player->SetOrigin(zkVec3(592, 320, 1));
    const int health = player->health;
    float lowest = bottom();
    for (const int end = gameLocal.time + 6000; gameLocal.time < end;) {
        RunFor(1);
        lowest = std::min(lowest, bottom());
    }
    const float head = player->GetPhysics()->GetAbsBounds().max.z;
    EXPECT_NEAR(lowest, head, 1.5f) << "it came down onto his head and stopped there";
    EXPECT_NEAR(player->GetPhysics()->GetOrigin().z, 0.0f, 1.0f) << "he stands on the floor";
    EXPECT_EQ(bobber->GetPhysics()->GetBlockingEntity(), player);
    EXPECT_EQ(player->health, health) << "it does not crush him (no damage key)";
    player->SetOrigin(zkVec3(592, 250, 1));
    for (const int end = gameLocal.time + 4000; gameLocal.time < end;) {
        RunFor(1);
        lowest = std::min(lowest, bottom());
    }
    EXPECT_LT(lowest, head - 40.0f) << "once he left, it went on down";
}

// The demo player's spirit key leaves his body standing where he was: his lit lighter goes out, he passes what
// only blocks a body, and in single player the walk costs him no spirit power. A second press within a quarter
// second is not taken; a later one brings him back to where his body stands, and the body goes.
TEST_F(DemoWorldEntities, ThePlayersSpiritKeyLeavesHisBodyBehindForFreeAndALaterPressBringsHimBack) {
    ASSERT_TRUE(player != nullptr && player->IsType(wqPlayer::Type));
    auto* walker = static_cast<wqPlayer*>(player);
    EXPECT_EQ(walker->GetSpiritPower(), 100) << "the player starts with all of his spirit power";
    RunFor(500);
    Press(wqPlayer::IMPULSE_LIGHTER);
    ASSERT_TRUE(walker->IsLighterOn()) << Output();
    const zkVec3 standing = walker->GetPhysics()->GetOrigin();
    Press(wqPlayer::IMPULSE_SPIRIT_WALK);
    ASSERT_TRUE(walker->IsSpiritWalking()) << Output();
    EXPECT_FALSE(walker->IsLighterOn());
    EXPECT_EQ(walker->GetPhysics()->GetClipMask(), wqPlayer::CLIP_MASK_OUT_OF_BODY);
    const int bodyHandle = walker->spiritProxy;
    zkEntity* body = gameLocal.EntityForHandle(bodyHandle);
    ASSERT_TRUE(body != nullptr && body->IsType(wqSpiritProxy::Type));
    EXPECT_LT((body->GetPhysics()->GetOrigin() - standing).Length(), 1.0f);
    RunFor(100);
    Press(wqPlayer::IMPULSE_SPIRIT_WALK);
    EXPECT_TRUE(walker->IsSpiritWalking()) << "too soon after the first press";
    walker->SetOrigin(standing + zkVec3(48, 0, 0));
    RunFor(2000);
    EXPECT_EQ(walker->GetSpiritPower(), 100) << "a single-player walk costs nothing";
    Press(wqPlayer::IMPULSE_SPIRIT_WALK);
    EXPECT_FALSE(walker->IsSpiritOrDeathWalking());
    EXPECT_EQ(walker->spiritProxy, 0);
    EXPECT_EQ(walker->GetPhysics()->GetClipMask(), CONTENTS_MASK_PLAYER_SOLID);
    EXPECT_LT((walker->GetPhysics()->GetOrigin() - standing).Length(), 1.0f) << "back in his body";
    RunFor(2000);
    EXPECT_EQ(gameLocal.EntityForHandle(bodyHandle), nullptr) << "the body left behind is gone";
    EXPECT_FALSE(walker->IsSpiritOrDeathWalking());
}

// The demo player's lighter key lights a point light of his definition's colour and radius beside him and puts it
// out again on the next press; walking as a spirit he has no lighter to light.
TEST_F(DemoWorldEntities, ThePlayersLighterKeyLightsHisColouredLightAndOutOfHisBodyLightsNothing) {
    ASSERT_TRUE(player != nullptr && player->IsType(wqPlayer::Type));
    auto* walker = static_cast<wqPlayer*>(player);
    RunFor(500);
    Press(wqPlayer::IMPULSE_LIGHTER);
    ASSERT_TRUE(walker->IsLighterOn()) << Output();
    const renderLightParms_t& light = walker->lighterLightParams;
    EXPECT_TRUE(light.pointShape);
    EXPECT_EQ(light.lightNumber, walker->entityNumber + zkPlayer::LIGHT_NUMBER_OFFSET);
    EXPECT_EQ(light.radiusExtents, zkVec3(240, 240, 240));
    EXPECT_FLOAT_EQ(light.materialParms[0], 1.0f);
    EXPECT_FLOAT_EQ(light.materialParms[1], 0.7f);
    EXPECT_FLOAT_EQ(light.materialParms[2], 0.4f);
    EXPECT_FLOAT_EQ(light.materialParms[3], 1.0f);
    EXPECT_LT((light.origin - walker->GetPhysics()->GetOrigin()).Length(), 100.0f) << "beside him";
    RunFor(100);
    Press(wqPlayer::IMPULSE_LIGHTER);
    EXPECT_FALSE(walker->IsLighterOn());
    RunFor(100);
    Press(wqPlayer::IMPULSE_SPIRIT_WALK);
    ASSERT_TRUE(walker->IsSpiritWalking());
    RunFor(100);
    Press(wqPlayer::IMPULSE_LIGHTER);
    EXPECT_FALSE(walker->IsLighterOn()) << "no lighter out of body";
}

// The player walks at pm_walkspeed; a pushed body of more than 20 takes its share of that speed.
const float WALK_SPEED = std::stof(PM_WALKSPEED_DEFAULT);

TEST_F(DemoWorldEntities, APlayerWalkingIntoACrateShovesItAheadAndWalksOnSlowedByItsMassBeyondTwenty) {
    ASSERT_NE(player, nullptr);
    auto* crate = Named<zkMoveable>("shelf_crate_1");
    ASSERT_NE(crate, nullptr);
    // One of the plaster room's shelf crates, down on the floor in front of the player, facing east.
    crate->GetPhysics()->SetOrigin(zkVec3(600, 192, 13));
    player->SetOrigin(zkVec3(520, 192, 1));
    RunFor(500);
    ASSERT_TRUE(crate->GetPhysics()->IsAtRest()) << "on the floor";
    const float crateStart = crate->GetPhysics()->GetOrigin().x;
    const float slowed =
        WALK_SPEED * (1.0f - (crate->GetPhysics()->GetMass() - zkPhysics_Player::PUSH_FREE_MASS) /
                                     zkPhysics_Player::PUSH_MASS_DIVISOR);
    command.forwardmove = 127;
    float slowest = WALK_SPEED;
    for (const int end = gameLocal.time + 1500; gameLocal.time < end;) {
        RunFor(1);
        if (player->GetPhysics()->GetOrigin().x > 560.0f) {
            slowest = std::min(slowest, SidewaysSpeed(player));
        }
        ASSERT_GT(crate->GetPhysics()->GetOrigin().x, player->GetPhysics()->GetOrigin().x + PLAYER_HALF_WIDTH)
            << "the crate stays ahead of him";
    }
    EXPECT_NEAR(slowest, slowed, 0.1f) << "a pushing walk loses the crate's share of the speed, and no more";
    EXPECT_GT(crate->GetPhysics()->GetOrigin().x - crateStart, 100.0f) << "shoved along ahead of him";
    EXPECT_NEAR(crate->GetPhysics()->GetOrigin().y, 192.0f, 8.0f) << "straight ahead";
}

TEST_F(DemoWorldEntities, WalkingAcrossTheHallTurntableThePlayerStepsUpOntoItsPlateAndDownOffItAgain) {
    ASSERT_NE(player, nullptr);
    auto* turntable = Named<zkRotater>("turntable");
    ASSERT_NE(turntable, nullptr);
    auto* physics = static_cast<wqPhysics_Player*>(player->GetPhysics());
    const zkVec3 centre = turntable->GetPhysics()->GetOrigin();
    // West of the plate, facing east across it.
    player->SetOrigin(centre - zkVec3(80, 0, -1));
    RunFor(300);
    command.forwardmove = 127;
    bool steppedUp = false;
    bool steppedDown = false;
    bool betweenFloorAndPlate = false;
    for (const int end = gameLocal.time + 1500; gameLocal.time < end;) {
        RunFor(1);
        const int flags = physics->GetMovementFlags();
        steppedUp = steppedUp || ((flags & PMF_STEPPED_UP) != 0 && physics->GetStepUp() == TURNTABLE_TOP);
        steppedDown = steppedDown || ((flags & PMF_STEPPED_DOWN) != 0 && physics->GetStepUp() == -TURNTABLE_TOP);
        const float height = physics->GetOrigin().z - centre.z;
        betweenFloorAndPlate = betweenFloorAndPlate || (height > 1.0f && height < TURNTABLE_TOP);
    }
    EXPECT_TRUE(steppedUp) << "onto the plate, a step lower than his step height";
    EXPECT_TRUE(steppedDown) << "off it the other side";
    EXPECT_FALSE(betweenFloorAndPlate) << "each step at once, neither climbed nor fallen";
    zkVec3 offset = physics->GetOrigin() - centre;
    offset.z = 0.0f;
    EXPECT_GT(offset.Length(), TURNTABLE_HALF_WIDTH * std::sqrt(2.0f) + PLAYER_HALF_WIDTH) << "off the plate";
    EXPECT_LT(physics->GetOrigin().z - centre.z, 1.0f) << "on the floor";
}

// The vault platform's loop along its path takes four seconds. For its first second it climbs and turns
// toward the vault's return trigger, which sends its rider back to the hall soon after.
constexpr int VAULT_LOOP_MS = 4000;
constexpr int VAULT_CLIMB_MS = 1000;
constexpr int RIDER_SETTLE_MS = 600;

// Where the rider stands on the platform, in the platform's own frame, seen from above.
zkVec3 PlaceOnPlatform(const zkEntity* rider, const zkEntity* platform) {
    zkVec3 place = (rider->GetPhysics()->GetOrigin() - platform->GetPhysics()->GetOrigin()) *
                   platform->GetPhysics()->GetAxis().Transpose();
    place.z = 0.0f;
    return place;
}

TEST_F(DemoWorldEntities, ARiderOnTheVaultPlatformKeepsHisPlaceOnItWhileItClimbsAndTurnsAlongItsPath) {
    ASSERT_NE(player, nullptr);
    zkEntity* platform = gameLocal.FindEntity("vault_platform");
    zkEntity* path = gameLocal.FindEntity("vault_path");
    ASSERT_TRUE(platform != nullptr && path != nullptr);
    player->SetOrigin(platform->GetPhysics()->GetOrigin() + zkVec3(0, 0, 24));
    RunFor(300);
    // As the map script's loop sends it along its path.
    platform->ProcessEvent(zkEventDef::FindEvent("time"), static_cast<float>(VAULT_LOOP_MS) * 0.001f);
    platform->ProcessEvent(zkEventDef::FindEvent("startSpline"), path);
    const float startYaw = platform->GetPhysics()->GetAxis().ToAngles().yaw;
    // Setting off, he lags a little behind it, as on anything that starts at once under him.
    RunFor(RIDER_SETTLE_MS);
    const zkVec3 settled = PlaceOnPlatform(player, platform);
    float furthest = 0.0f;
    for (const int end = gameLocal.time + VAULT_CLIMB_MS - RIDER_SETTLE_MS; gameLocal.time < end;) {
        RunFor(1);
        furthest = std::max(furthest, (PlaceOnPlatform(player, platform) - settled).Length());
    }
    EXPECT_GT(std::fabs(YawTurned(startYaw, platform->GetPhysics()->GetAxis().ToAngles().yaw)), 10.0f)
        << "the platform turns along its path";
    EXPECT_LT(furthest, 1.0f) << "he stays where he stands on it";
}

}  // namespace