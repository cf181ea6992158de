#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "game/entity/EntityEventDefs.h"
#include "game/GameLocal.h"
#include "game/props/Moveable.h"
#include "game/commands/SpawnCommands.h"
#include "game/physics/Physics_Static.h"
#include "game/specific/projectiles/Projectile.h"
#include "tests/game/net/MultiplayerFixture.h"
#include "tests/game/specific/portals/PortalFixture.h"

using portaltest::PortalWorld;

namespace {

inline const char* const CROSSING_DEFS = R"(
entityDef crossing_crate { "spawnclass" "zkMoveable" "clipmodel" "models/test_box8" "nodrop" "1" }
entityDef damage_telefrag { "damage" "1000" }
)";

// A static body that keeps a clip mask, so that the stuck test at the partner sees the solid world for it
// (plain static physics collides with nothing).
class SolidBoxPhysics : public zkPhysics_Static {
public:
    void SetClipMask(int mask, int = -1) override { clipMask = mask; }
    int GetClipMask(int = -1) const override { return clipMask; }

private:
    int clipMask = 0;
};

class PortalCrossing : public PortalWorld {
protected:
    void SetUp() override {
        PortalWorld::SetUp();
        decls.AddDefinitions(CROSSING_DEFS);
    }

    // The solid bodies go first, while their entities still stand: each hands its entity the default back.
    void TearDown() override {
        solidBodies.clear();
        PortalWorld::TearDown();
    }

    zkMoveable* SpawnCrate(const char* name, const zkVec3& at) {
        zkDict args;
        args.Set("classname", "crossing_crate");
        args.Set("name", name);
        args.Set("origin", at.ToString());
        zkEntity* ent = nullptr;
        EXPECT_TRUE(gameLocal.SpawnEntityDef(args, &ent));
        return static_cast<zkMoveable*>(ent);
    }

    // A box (the toucher's, 16 wide and 32 tall from its origin) that collides with solid world geometry.
    RecordingTarget* SpawnSolidBox(const char* name, const zkVec3& at) {
        RecordingTarget* box = SpawnBox(name, at);
        solidBodies.push_back(std::make_unique<SolidBoxPhysics>());
        SolidBoxPhysics* body = solidBodies.back().get();
        box->SetPhysics(body);
        body->SetClipBox(zkBounds(zkVec3(-8, -8, 0), zkVec3(8, 8, 32)), 1.0f);
        body->SetContents(CONTENTS_BODY);
        body->SetClipMask(CONTENTS_SOLID);
        box->SetOrigin(at);
        return box;
    }

    // Watches the entity at start, moves it to end and runs the portal's think.
    static void MoveThrough(wqPortal* portal, zkEntity* ent, const zkVec3& start, const zkVec3& end) {
        ent->SetOrigin(start);
        portal->AddTouchingEntity(ent);
        ent->SetOrigin(end);
        portal->Think();
    }

    std::vector<std::unique_ptr<SolidBoxPhysics>> solidBodies;
};

struct crossingCase_t {
    const char* name;
    float yawB;
    zkVec3 start;
    zkVec3 end;
    zkVec3 velocity;
    zkVec3 position;     // where the crate comes out
    zkVec3 forward;      // its new first axis row
    zkVec3 newVelocity;
};

// Portal A stands at (-300, 0, 80) facing +x, portal B at (300, 0, 80) turned by yawB.
const crossingCase_t CROSSINGS[] = {
    {"straight, 20 along the side", 0.0f, {-290, 20, 90}, {-310, 20, 90}, {-100, 5, 0}, {299.9f, -20, 90},
     {-1, 0, 0}, {100, -5, 0}},
    {"partner turned to +y", 90.0f, {-290, 20, 90}, {-310, 20, 90}, {-100, 5, 0}, {320, -0.1f, 90},
     {0, -1, 0}, {5, 100, 0}},
    {"partner turned to -x, low", 180.0f, {-280, -30, 40}, {-300.5f, -30, 40}, {-50, 0, 10}, {300.2f, -30, 40},
     {1, 0, 0}, {-50, 0, 10}},
};

}  // namespace

// The crossing table: position mirrored sideways at the same depth and height, axis and velocity turned out of
// the partner's front, and the partner starting to watch the entity on its side.
TEST_F(PortalCrossing, CratesComeOutMirroredAndTurned) {
    StartRooms();
    for (const crossingCase_t& c : CROSSINGS) {
        SCOPED_TRACE(c.name);
        SpawnPair({}, {}, c.yawB);
        OpenPair();
        zkMoveable* crate = SpawnCrate("crate", c.start);
        crate->GetPhysics()->SetLinearVelocity(c.velocity);
        MoveThrough(portalA, crate, c.start, c.end);
        EXPECT_TRUE(Near(crate->GetPhysics()->GetOrigin(), c.position))
            << crate->GetPhysics()->GetOrigin().ToString();
        EXPECT_TRUE(Near(crate->GetPhysics()->GetAxis()[0], c.forward))
            << crate->GetPhysics()->GetAxis()[0].ToString();
        EXPECT_TRUE(Near(crate->GetPhysics()->GetAxis()[2], zkVec3(0, 0, 1)));
        EXPECT_TRUE(Near(crate->GetPhysics()->GetLinearVelocity(), c.newVelocity, 0.01f))
            << crate->GetPhysics()->GetLinearVelocity().ToString();
        EXPECT_FALSE(Watches(portalA, crate));
        EXPECT_TRUE(Watches(portalB, crate));
        delete crate;
        delete portalA;
        delete portalB;
    }
}

TEST_F(PortalCrossing, ItTakesThePartnersGravity) {
    StartRooms();
    SpawnPair();
    OpenPair();
    portalB->SetGravity(zkVec3(0, 0, -400));
    zkMoveable* crate = SpawnCrate("crate", zkVec3(-290, 0, 90));
    MoveThrough(portalA, crate, zkVec3(-290, 0, 90), zkVec3(-310, 0, 90));
    EXPECT_EQ(crate->GetPhysics()->GetGravity(), zkVec3(0, 0, -400));
}

TEST_F(PortalCrossing, OnlyEntitiesFromTheFrontCrossAndHalfwayStaysWatched) {
    StartRooms();
    SpawnPair();
    OpenPair();
    // From the back: dropped without a move.
    RecordingTarget* behind = SpawnBox("behind", zkVec3(-320, 0, 60));
    MoveThrough(portalA, behind, zkVec3(-320, 0, 60), zkVec3(-280, 0, 60));
    EXPECT_TRUE(Near(behind->GetPhysics()->GetOrigin(), zkVec3(-280, 0, 60)));
    EXPECT_FALSE(Watches(portalA, behind));

    // In front and still touching the bounds: kept; away from the bounds: dropped.
    RecordingTarget* near = SpawnBox("near", zkVec3(-290, 0, 60));
    MoveThrough(portalA, near, zkVec3(-290, 0, 60), zkVec3(-297, 0, 60));
    EXPECT_TRUE(Watches(portalA, near));
    near->SetOrigin(zkVec3(-200, 0, 60));
    portalA->Think();
    EXPECT_FALSE(Watches(portalA, near));
    EXPECT_TRUE(Near(near->GetPhysics()->GetOrigin(), zkVec3(-200, 0, 60)));
}

TEST_F(PortalCrossing, BoundMoversVehiclesAndThePortalItselfNeverCross) {
    StartRooms();
    SpawnPair();
    OpenPair();
    RecordingTarget* rider = SpawnBox("rider", zkVec3(-290, 0, 60));
    RecordingTarget* carrier = SpawnBox("carrier", zkVec3(-250, 100, 60));
    rider->Bind(carrier, true);
    const zkPlane plane = portalA->CrossingPlane();
    EXPECT_FALSE(portalA->CheckCrossing(plane, rider, zkVec3(-290, 0, 60), zkVec3(-310, 0, 60)));
    EXPECT_TRUE(Near(rider->GetPhysics()->GetOrigin(), zkVec3(-290, 0, 60)));
    EXPECT_FALSE(portalA->CheckCrossing(plane, portalA, zkVec3(-290, 0, 60), zkVec3(-310, 0, 60)));
    EXPECT_TRUE(Near(portalA->GetPhysics()->GetOrigin(), OriginA()));
}

TEST_F(PortalCrossing, ABlockedDestinationFallsBackInFrontOfThePartner) {
    // A pillar over the mapped spot, low enough that the raised fallback is free.
    StartRooms(BoxBrush(285, -60, 0, 315, 60, 94));
    SpawnPair();
    OpenPair();
    RecordingTarget* box = SpawnSolidBox("box", zkVec3(-290, 20, 70));
    MoveThrough(portalA, box, zkVec3(-290, 20, 70), zkVec3(-310, 20, 70));
    // Half height 16: the lowered spot (302, 0, 64) is blocked too, the raised one free.
    EXPECT_TRUE(Near(box->GetPhysics()->GetOrigin(), zkVec3(302, 0, 96))) << box->GetPhysics()->GetOrigin().ToString();
}

TEST_F(PortalCrossing, WithNoFreeSpotTheLoweredFallbackIsUsedAnyway) {
    StartRooms(BoxBrush(285, -60, 0, 315, 60, 200));
    SpawnPair();
    OpenPair();
    RecordingTarget* box = SpawnSolidBox("box", zkVec3(-290, 20, 70));
    MoveThrough(portalA, box, zkVec3(-290, 20, 70), zkVec3(-310, 20, 70));
    EXPECT_TRUE(Near(box->GetPhysics()->GetOrigin(), zkVec3(302, 0, 64))) << box->GetPhysics()->GetOrigin().ToString();
}

TEST_F(PortalCrossing, AFreeDestinationIsKeptAsMapped) {
    StartRooms(BoxBrush(285, 60, 0, 315, 120, 200));
    SpawnPair();
    OpenPair();
    RecordingTarget* box = SpawnSolidBox("box", zkVec3(-290, 20, 70));
    MoveThrough(portalA, box, zkVec3(-290, 20, 70), zkVec3(-310, 20, 70));
    EXPECT_TRUE(Near(box->GetPhysics()->GetOrigin(), zkVec3(299.9f, -20, 70)))
        << box->GetPhysics()->GetOrigin().ToString();
}

TEST_F(PortalCrossing, NoPortalEntitiesHitTheOpenPortalAsAWall) {
    StartRooms();
    SpawnPair();
    OpenPair();
    RecordingTarget* box = SpawnBox("box", OriginA() + zkVec3(40, 0, -40));
    box->entityFlags.noPortal = true;
    traceResult_t trace;
    gameLocal.clip.Translation(trace, box->GetPhysics()->GetOrigin(), OriginA() + zkVec3(-40, 0, -40),
                               box->GetPhysics()->GetClipModel(), mat3Identity, CONTENTS_SOLID, box);
    EXPECT_LT(trace.fraction, 1.0f);
    EXPECT_EQ(trace.c.entityNum, portalA->entityNumber);
    EXPECT_FALSE(Watches(portalA, box));
}

TEST_F(PortalCrossing, AClosedOrWindowOnlyPortalCarriesNothing) {
    StartRooms();
    SpawnPair({{"noTeleport", "1"}});
    OpenPair();
    EXPECT_EQ(portalA->GetPhysics()->GetContents(), 0);
    RecordingTarget* box = SpawnBox("box", zkVec3(-290, 0, 60));
    MoveThrough(portalA, box, zkVec3(-290, 0, 60), zkVec3(-310, 0, 60));
    EXPECT_TRUE(Near(box->GetPhysics()->GetOrigin(), zkVec3(-310, 0, 60)));
}

// A portal that only looks through a camera shows its view, but what walks through it stays on this side.
TEST_F(PortalCrossing, APortalLookingThroughACameraCarriesNothing) {
    StartRooms();
    RecordingTarget* camera = SpawnTarget("camera_spot");
    camera->SetOrigin(OriginB());
    portalA = SpawnPortal("portal_a", OriginA(), {{"buddy", "camera_spot"}, {"startActive", "1"}});
    zkEvent::ServiceEvents();
    ASSERT_EQ(portalA->GetPartner(), camera);
    ASSERT_EQ(portalA->GetPortalState(), wqPortal::PORTAL_OPEN);
    zkMoveable* crate = SpawnCrate("crate", zkVec3(-290, 0, 90));
    MoveThrough(portalA, crate, zkVec3(-290, 0, 90), zkVec3(-310, 0, 90));
    EXPECT_TRUE(Near(crate->GetPhysics()->GetOrigin(), zkVec3(-310, 0, 90)))
        << crate->GetPhysics()->GetOrigin().ToString();
    EXPECT_FALSE(Watches(portalA, crate));
}

// A camera target handed over directly, as a monster's portal gets it, is the destination.
TEST_F(PortalCrossing, ADirectCameraTargetStillReceivesWhatCrosses) {
    StartRooms();
    RecordingTarget* spot = SpawnTarget("exit_spot");
    spot->SetOrigin(OriginB());
    portalA = SpawnPortal("portal_a", OriginA(), {{"cameraTarget", "exit_spot"}, {"startActive", "1"}});
    portalA->ProcessEvent(&EV_UpdateCameraTarget);
    zkEvent::ServiceEvents();
    ASSERT_EQ(portalA->GetPartner(), spot);
    zkMoveable* crate = SpawnCrate("crate", zkVec3(-290, 0, 90));
    MoveThrough(portalA, crate, zkVec3(-290, 0, 90), zkVec3(-310, 0, 90));
    EXPECT_TRUE(Near(crate->GetPhysics()->GetOrigin(), zkVec3(299.9f, 0, 90)))
        << crate->GetPhysics()->GetOrigin().ToString();
}

TEST_F(PortalCrossing, PlayersCrossSetTheNearFlagAndTelefragWhatStandsThere) {
    StartRooms();
    SpawnPair();
    OpenPair();
    wqPlayer* player = SpawnGamePlayer("player1", zkVec3(-290, 0, 40));
    zkDict args;
    args.Set("classname", "monster_grunt");
    args.Set("name", "grunt");
    args.Set("origin", "299 0 40");
    zkEntity* grunt = nullptr;
    ASSERT_TRUE(gameLocal.SpawnEntityDef(args, &grunt));
    ASSERT_GT(grunt->health, 0);

    player->SetOrigin(zkVec3(-296, 0, 40));
    portalA->AddTouchingEntity(player);
    EXPECT_TRUE(player->nearPortal);
    player->SetOrigin(zkVec3(-304, 0, 40));
    portalA->Think();
    EXPECT_TRUE(Near(player->GetPhysics()->GetOrigin(), zkVec3(299.96f, 0, 40), 0.1f))
        << player->GetPhysics()->GetOrigin().ToString();
    EXPECT_LE(grunt->health, 0);
    EXPECT_FALSE(Watches(portalA, player));
}

// A monster crosses like any body: mirrored and turned out of the partner, with the partner's gravity, and
// the box that shots hit goes with it.
TEST_F(PortalCrossing, AMonsterComesOutOfThePartnerWithItsCombatModel) {
    StartRooms();
    SpawnPair();
    OpenPair();
    portalB->SetGravity(zkVec3(0, 0, -400));
    zkDict args;
    args.Set("classname", "monster_grunt");
    args.Set("name", "grunt");
    args.Set("origin", "-290 20 40");
    zkEntity* ent = nullptr;
    ASSERT_TRUE(gameLocal.SpawnEntityDef(args, &ent));
    ASSERT_TRUE(ent->IsType(zkActor::Type));
    auto* grunt = static_cast<zkActor*>(ent);
    MoveThrough(portalA, grunt, zkVec3(-290, 20, 40), zkVec3(-310, 20, 40));
    EXPECT_TRUE(Near(grunt->GetPhysics()->GetOrigin(), zkVec3(299.9f, -20, 40), 0.2f))
        << grunt->GetPhysics()->GetOrigin().ToString();
    // An actor's facing is its view axis; its physics box never turns.
    EXPECT_TRUE(Near(grunt->GetAxis(0)[0], zkVec3(-1, 0, 0))) << grunt->GetAxis(0)[0].ToString();
    EXPECT_EQ(grunt->GetPhysics()->GetGravity(), zkVec3(0, 0, -400));
    EXPECT_TRUE(Watches(portalB, grunt));
    ASSERT_NE(grunt->GetCombatModel(), nullptr);
    EXPECT_TRUE(Near(grunt->GetCombatModel()->GetOrigin(), grunt->GetPhysics()->GetOrigin(), 0.2f))
        << grunt->GetCombatModel()->GetOrigin().ToString();
    Frame();
    EXPECT_GT(grunt->health, 0) << "nothing stood there to hurt it";
}

TEST_F(PortalCrossing, DeadPlayersAreDropped) {
    StartRooms();
    SpawnPair();
    OpenPair();
    wqPlayer* player = SpawnGamePlayer("player1", zkVec3(-296, 0, 40));
    portalA->AddTouchingEntity(player);
    player->health = 0;
    player->SetOrigin(zkVec3(-304, 0, 40));
    portalA->Think();
    EXPECT_FALSE(Watches(portalA, player));
    EXPECT_FALSE(player->nearPortal);
    EXPECT_TRUE(Near(player->GetPhysics()->GetOrigin(), zkVec3(-304, 0, 40)));
}

using mptest::RecordingServer;

// In a network game the server names the portal a player passed to every client. A client told of a live
// portal starts the smoothing of that player's view afresh; anything else named leaves it alone.
TEST_F(PortalCrossing, TheServerNamesThePortalAPlayerPassedAndClientsStartItsSmoothingAfresh) {
    StartRooms();
    SpawnPair();
    OpenPair();
    wqPlayer* player = SpawnGamePlayer("player1", zkVec3(-296, 0, 40));
    int namedPortal = 0;
    int eventTime = 0;
    {
        RecordingServer server;
        MoveThrough(portalA, player, zkVec3(-296, 0, 40), zkVec3(-304, 0, 40));
        int crossings = 0;
        for (const RecordingServer::Sent& sent : server.server) {
            std::vector<uint8_t> bytes = sent.bytes;
            zkBitMsg msg;
            msg.Init(bytes.data(), static_cast<int>(bytes.size()));
            msg.SetSize(static_cast<int>(bytes.size()));
            if (msg.ReadBits(8) != GAME_RELIABLE_MESSAGE_EVENT || msg.ReadBits(32) != gameLocal.GetSpawnId(player) ||
                msg.ReadBits(8) != wqPlayer::EVENT_PORTAL_PASSED) {
                continue;
            }
            crossings++;
            EXPECT_EQ(sent.to, -1) << "to every client";
            eventTime = msg.ReadBits(32);
            EXPECT_EQ(msg.ReadBits(8), 4) << "the portal's spawn id alone";
            namedPortal = msg.ReadBits(32);
        }
        EXPECT_EQ(crossings, 1);
    }
    EXPECT_EQ(namedPortal, gameLocal.GetSpawnId(portalA));

    const struct {
        const char* name;
        int named;
        bool afresh;
    } cases[] = {{"a live portal", namedPortal, true}, {"the player itself", gameLocal.GetSpawnId(player), false}};
    gameLocal.isClient = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        player->smoothedAngles = zkAngles(10.0f, 20.0f, 0.0f);
        player->smoothedOriginUpdated = true;
        mptest::Message payload;
        payload.Bits(c.named, 32);
        EXPECT_TRUE(player->ClientReceiveEvent(wqPlayer::EVENT_PORTAL_PASSED, eventTime, payload.msg));
        EXPECT_EQ(player->smoothedAngles == player->viewAngles, c.afresh);
        EXPECT_EQ(player->smoothedOriginUpdated, !c.afresh);
    }
    gameLocal.isClient = false;
}

TEST_F(PortalCrossing, TheDirectionMappingMatchesTheAxisTurn) {
    const zkMat3 p = zkAngles(0, 30, 0).ToMat3();
    const zkMat3 d = zkAngles(0, -120, 0).ToMat3();
    // Forward into the portal comes out forward of the partner; side is mirrored; up is kept.
    EXPECT_TRUE(Near(wqPortal::TransformThroughPortal(-p[0], p.Transpose(), d, true), d[0], 1e-4f));
    EXPECT_TRUE(Near(wqPortal::TransformThroughPortal(p[1], p.Transpose(), d, true), -d[1], 1e-4f));
    EXPECT_TRUE(Near(wqPortal::TransformThroughPortal(p[2], p.Transpose(), d, true), d[2], 1e-4f));
    // Without the turn the depth keeps its sign.
    EXPECT_TRUE(Near(wqPortal::TransformThroughPortal(p[0], p.Transpose(), d, false), d[0], 1e-4f));
}

namespace {

inline const char* const PORTAL_SHOT_DEF = R"(
entityDef portal_shot { "spawnclass" "wqProjectile" "clipmodel" "models/test_box4" "mass" "2" "velocity" "400 0 0"
                        "neverDormant" "1" }
)";

struct shotCase_t {
    const char* name;
    zkVec3 start;
    float yaw;       // of the flight
    bool carried;    // comes out of the partner
};

// A shot flying into portal A's front, one flying through its back, and one flying away from its front.
const shotCase_t SHOTS[] = {
    {"into the front", {-200, 20, 90}, 180.0f, true},
    {"through the back", {-400, 20, 90}, 0.0f, false},
    {"away from the front", {-297, 20, 90}, 0.0f, false},
};

}  // namespace

// A shot reaches the portal through the clip world's portal hooks, is queued for a crossing, and on its next think
// is carried across: it comes out of the partner, mirrored sideways, flying out of its front at the same speed. A
// shot that meets the portal from behind, or that flies away from it, goes on where it was.
TEST_F(PortalCrossing, AShotFlyingIntoThePortalsFrontComesOutOfThePartnersFront) {
    decls.AddDefinitions(PORTAL_SHOT_DEF);
    StartRooms();
    SpawnPair();
    OpenPair();
    for (const shotCase_t& c : SHOTS) {
        SCOPED_TRACE(c.name);
        zkDict args;
        args.Set("classname", "portal_shot");
        zkEntity* ent = nullptr;
        ASSERT_TRUE(gameLocal.SpawnEntityDef(args, &ent));
        ASSERT_TRUE(ent != nullptr && ent->IsType(wqProjectile::Type));
        auto* shot = static_cast<wqProjectile*>(ent);
        const zkMat3 axis = zkAngles(0.0f, c.yaw, 0.0f).ToMat3();
        shot->Create(nullptr, c.start, axis);
        shot->Launch(c.start, axis, vec3Zero, 0.0f, 1.0f, 1.0f);
        const int shotHandle = gameLocal.HandleOf(shot);
        bool inRoomB = false;
        for (int frame = 0; frame < 30 && !inRoomB && gameLocal.EntityForHandle(shotHandle) != nullptr; frame++) {
            Frame();
            inRoomB = shot->GetPhysics()->GetOrigin().x > 0.0f;
        }
        ASSERT_NE(gameLocal.EntityForHandle(shotHandle), nullptr) << "the shot flies on";
        EXPECT_EQ(inRoomB, c.carried) << shot->GetPhysics()->GetOrigin().ToString();
        if (c.carried) {
            const zkVec3 at = shot->GetPhysics()->GetOrigin();
            EXPECT_GT(at.x, OriginB().x) << "in front of the partner";
            EXPECT_NEAR(at.y, -20.0f, 0.5f) << "mirrored sideways";
            EXPECT_NEAR(at.z, 90.0f, 0.5f);
            EXPECT_TRUE(Near(shot->GetPhysics()->GetLinearVelocity(), zkVec3(400, 0, 0), 1.0f))
                << shot->GetPhysics()->GetLinearVelocity().ToString();
        }
        delete shot;
    }
}
