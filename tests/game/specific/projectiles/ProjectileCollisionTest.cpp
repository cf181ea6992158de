// The game projectile's contacts in the box room: the matter events each
// contact becomes, the base handlers' answers, hit damage and push, the
// impact sound's delay, explosions with light, debris and splash damage,
// bounces, the collision event the server sends to its clients, the
// ragdolls a game without gore leaves alone, the joints that sticking
// shots follow, and a "noimpact" plate that takes a shot away at once.

#include "tests/game/specific/projectiles/ProjectileFixture.h"

#include "tests/game/actors/ActorDamageFixture.h"

#include "baselib/extras/BitPacking.h"
#include "baselib/message/BitMsg.h"
#include "game/actors/Actor.h"
#include "game/props/Debris.h"
#include "game/entity/EntityEventDefs.h"
#include "game/entity/MatterTypes.h"
#include "game/script/Thread.h"
#include "game/specific/player/Player.h"

namespace {

// The matter events, declared again here with the module's formats so that a test class can bind them.
#define MATTER_EVENTS(X)                                                                                     \
    X(metal) X(stone) X(flesh) X(wood) X(cardboard) X(liquid) X(glass) X(tile) X(wallwalk) X(altmetal)   \
        X(forcefield) X(pipe) X(spirit) X(chaff)

// Builds both events from one matter name: stone gives EV_Test_Collision_stone for
// "<collision_stone>" and EV_Test_Allow_stone for "<collision_allow_stone>". In the formats t
// stands for the trace and v for the velocity, matching the handlers' parameters, and d for the
// integer they return.
#define DECLARE_MATTER_EVENTS(name)                                      \
    const zkEventDef EV_Test_Collision_##name("<collision_" #name ">", "tv", 'd'); \
    const zkEventDef EV_Test_Allow_##name("<collision_allow_" #name ">", "t", 'd');
// Fourteen matters give twenty-eight events. The same list later makes the handlers and their
// bindings, so a matter added to it gets all three at once.
MATTER_EVENTS(DECLARE_MATTER_EVENTS)

// Notes which matter's allow and collision events reach it.
class MatterRecorder : public wqProjectile {
    ZK_CLASS_PROTOTYPE(MatterRecorder)

public:
// Each handler notes its matter and returns 1, so the recorder allows and handles every listed
// matter, even those that wqProjectile itself would refuse. The name is noted as text so it can be
// compared with matterTypeNames.
#define MATTER_HANDLERS(name)                                             \
    void Collision_##name(traceResult_t*, const zkVec3*) {                \
        handled.push_back(#name);                                         \
        zkThread::ReturnInt(1);                                           \
    }                                                                     \
    void Allow_##name(traceResult_t*) {                                   \
        allowed.push_back(#name);                                         \
        zkThread::ReturnInt(1);                                           \
    }
    MATTER_EVENTS(MATTER_HANDLERS)

    std::vector<std::string> handled;
    std::vector<std::string> allowed;
};

// An actor that notes the damage and impulses it takes.
class GoreActor : public zkActor {
    ZK_CLASS_PROTOTYPE(GoreActor)

public:
    // The base class is not called, so the actor loses no health and the outcome depends only on
    // whether the shot tried to hurt it.
    void Damage(zkEntity*, zkEntity*, const zkVec3&, const char* damageDefName, float, int) override {
        damaged.push_back(damageDefName);
    }
    void ApplyImpulse(zkEntity*, int, const zkVec3&, const zkVec3&) override { pushes++; }
    std::vector<std::string> damaged;
    int pushes = 0;
};

}  // namespace

#define BIND_MATTER_HANDLERS(name)                                      \
    ZK_EVENT(EV_Test_Collision_##name, MatterRecorder::Collision_##name) \
    ZK_EVENT(EV_Test_Allow_##name, MatterRecorder::Allow_##name)
// A matter that is missing from the list is not bound here and leaves the recorder's lists empty.
// The test below goes through all of MATTER_TYPE_COUNT, so it fails when a new matter is not
// added.
ZK_CLASS_DECLARATION(wqProjectile, MatterRecorder)
    MATTER_EVENTS(BIND_MATTER_HANDLERS)
ZK_END_CLASS
ZK_CLASS_DECLARATION(zkActor, GoreActor)
ZK_END_CLASS

namespace {

using GameProjectileCollision = ProjectileRoom;

TEST_F(GameProjectileCollision, EachContactRaisesTheEventsOfItsMatterAndNoneCountsAsMetal) {
    zkDict args;
    args.Set("classname", "projectile_shot");
    // Naming the class beside the classname spawns the recorder with the keys of projectile_shot.
    args.Set("spawnclass", "MatterRecorder");
    zkEntity* ent = nullptr;
    ASSERT_TRUE(gameLocal.SpawnEntityDef(args, &ent));
    auto* recorder = static_cast<MatterRecorder*>(ent);
    for (int matter = 0; matter < MATTER_TYPE_COUNT; matter++) {
        const char* name = matterTypeNames[matter];
        SCOPED_TRACE(name);
        ShotTarget* target = SpawnTarget(name, zkVec3(60, 0, -60), name);
        const traceResult_t hit = HitOn(target, zkVec3(44, 0, -60));
        recorder->handled.clear();
        recorder->allowed.clear();
        EXPECT_TRUE(recorder->DispatchAllowCollision(hit));
        EXPECT_TRUE(recorder->DispatchCollision(hit, zkVec3(100, 0, 0)));
        // There is no event for the matter "none"; a surface without a matter must raise the metal
        // events instead. Comparing with a list of one entry also catches an event raised twice.
        const std::string expected = matter == MATTER_NONE ? "metal" : name;
        EXPECT_EQ(recorder->allowed, std::vector<std::string>{expected});
        EXPECT_EQ(recorder->handled, std::vector<std::string>{expected});
        delete target;
    }
}

TEST_F(GameProjectileCollision, TheBaseHandlersAllowAllButSpiritAndEndTheFlightByMatter) {
    // Handled and state are separate answers. Liquid handles the contact and hides the shot but
    // leaves it launched, while spirit refuses it and changes nothing.
    const struct {
        const char* matter;
        bool allowed;
        bool handled;
        int state;
        bool hidden;
    } cases[] = {
        {"none", true, true, zkProjectile::COLLIDED, true},
        {"metal", true, true, zkProjectile::COLLIDED, true},
        {"flesh", true, true, zkProjectile::COLLIDED, true},
        {"chaff", true, true, zkProjectile::COLLIDED, true},
        {"liquid", true, true, zkProjectile::LAUNCHED, true},
        {"spirit", false, false, zkProjectile::LAUNCHED, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.matter);
        ShotTarget* target = SpawnTarget("target", zkVec3(60, 0, -60), c.matter);
        ProjectileProbe* shot = Shoot("projectile_nodamage", zkVec3(0, 0, -60));
        const traceResult_t hit = HitOn(target, zkVec3(44, 0, -60));
        EXPECT_EQ(shot->AllowCollision(hit), c.allowed);
        // Called even where AllowCollision said no, so the spirit row checks that the collision
        // handler refuses by itself too.
        EXPECT_EQ(shot->Collide(hit, zkVec3(100, 0, 0)), c.handled);
        EXPECT_EQ(shot->GetState(), c.state);
        EXPECT_EQ(shot->IsHidden(), c.hidden);
        delete shot;
        delete target;
    }
}

TEST_F(GameProjectileCollision, ProjectilesPassEachOtherUnlessTheOtherCollidesWithProjectiles) {
    ProjectileProbe* shot = Shoot("projectile_shot", zkVec3(0, 0, -60));
    ProjectileProbe* plain = Shoot("projectile_shot", zkVec3(50, 0, -60));
    ProjectileProbe* solid = Shoot("projectile_solid", zkVec3(50, 20, -60));
    EXPECT_EQ(plain->GetProjectileContents(), 0x200);
    // The solid projectile keeps the 0x200 of the plain one and adds 0x200000 to it.
    EXPECT_EQ(solid->GetProjectileContents(), 0x200200);
    EXPECT_FALSE(shot->AllowCollision(HitOn(plain, zkVec3(46, 0, -60))));
    EXPECT_TRUE(shot->AllowCollision(HitOn(solid, zkVec3(46, 20, -60))));
    // The crate is no projectile, so it is allowed: the refusal above comes from what the plain
    // shot is, not from the contact.
    EXPECT_TRUE(shot->AllowCollision(HitOn(SpawnTarget("crate", zkVec3(0, 60, -60), "metal"), zkVec3(0, 44, -60))));
}

TEST_F(GameProjectileCollision, AHitDamagesAndPushesAlongTheFlightAndNamesTheJoint) {
    zkEntity* gunner = SpawnNamed("gunner");
    ShotTarget* target = SpawnTarget("target", zkVec3(60, 0, -60), "flesh");
    ProjectileProbe* shot = Shoot("projectile_shot", zkVec3(0, 0, -60), mat3Identity, gunner);
    // The contact identifier -3 stands for joint -1 - (-3) = 2. The flight of (200, 0, 0) is
    // brought to unit length for the damage direction, and the impulse is 300 along it, so it is
    // not simply the speed passed on.
    ASSERT_TRUE(shot->Collide(HitOn(target, zkVec3(44, 0, -60), -3), zkVec3(200, 0, 0)));
    ASSERT_EQ(target->damage.size(), 1u);
    const ShotTarget::Hit& hit = target->damage[0];
    EXPECT_EQ(hit.def, "damage_shot");
    EXPECT_EQ(hit.inflictor, shot);
    EXPECT_EQ(hit.attacker, gunner);
    EXPECT_EQ(hit.dir, zkVec3(1, 0, 0));
    EXPECT_EQ(hit.scale, 1.0f);
    EXPECT_EQ(hit.location, 2) << "contact -3 is joint 2";
    ASSERT_EQ(target->impulses.size(), 1u);
    EXPECT_EQ(target->impulses[0].impulse, zkVec3(300, 0, 0));
    EXPECT_EQ(target->impulses[0].point, zkVec3(44, 0, -60));
    EXPECT_EQ(target->impulses[0].id, -3);
    EXPECT_EQ(target->effects, std::vector<std::string>{"damage_shot local"})
        << "a synchronised shot leaves the clients their own effect";
    EXPECT_EQ(shot->GetPhysics()->GetOrigin(), zkVec3(44, 0, -60)) << "moved to the contact";
    EXPECT_EQ(shot->GetRigidBody().GetContents(), 0);
}

TEST_F(GameProjectileCollision, APlayersShotCountsAHitOnAnActorForItsOwnerAndNotOnAThing) {
    // The hit is counted on a real player object, so one has to be spawned; the other tests here
    // do without.
    gameLocal.SpawnPlayer(0);
    auto* player = static_cast<wqPlayer*>(gameLocal.GetLocalPlayer());
    ASSERT_NE(player, nullptr);
    const struct {
        const char* what;
        bool actor;
        bool ownedByPlayer;
        bool counts;
    } cases[] = {
        {"the player's shot at an actor", true, true, true},
        {"the player's shot at a thing", false, true, false},
        {"a stranger's shot at an actor", true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // GoreActor derives from zkActor and the crate does not, which is the difference the first
        // two rows test. The third row leaves the shot without an owner.
        zkEntity* target = c.actor ? SpawnClass("victim", "GoreActor", zkVec3(60, 0, -60))
                                   : SpawnTarget("crate", zkVec3(60, 0, -60), "wood");
        ASSERT_NE(target, nullptr);
        target->entityFlags.takedamage = true;
        // Both fields are set afresh, as the same player serves every case. Starting the count at
        // 4 makes a counted hit read 5.
        player->lastHitTime = 0;
        player->numProjectileHits = 4;
        // Moves the clock off zero. Otherwise a counted hit would write the same 0 that stands for
        // no hit.
        gameLocal.time += 100;
        ProjectileProbe* shot =
            Shoot("projectile_shot", zkVec3(0, 0, -60), mat3Identity, c.ownedByPlayer ? player : nullptr);
        EXPECT_TRUE(shot->Collide(HitOn(target, zkVec3(44, 0, -60)), zkVec3(100, 0, 0)));
        EXPECT_EQ(player->lastHitTime, c.counts ? gameLocal.time : 0);
        EXPECT_EQ(player->numProjectileHits, c.counts ? 5 : 4);
        delete shot;
        delete target;
    }
}

TEST_F(GameProjectileCollision, InMultiplayerAShotHurtsWithItsMultiplayerDamageWhenItHasOne) {
    const struct {
        const char* def;
        bool multiplayer;
        const char* damage;
    } cases[] = {
        {"projectile_mp", false, "damage_shot"},
        {"projectile_mp", true, "damage_splash"},
        {"projectile_shot", true, "damage_shot"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.def << " multiplayer " << c.multiplayer);
        ShotTarget* target = SpawnTarget("target", zkVec3(60, 0, -60), "flesh");
        ProjectileProbe* shot = Shoot(c.def, zkVec3(0, 0, -60));
        // Switched on after the launch, so the damage definition must be chosen at the contact. It
        // is switched off again before the ASSERT, which returns at once when it fails and would
        // otherwise leave the game in multiplayer.
        gameLocal.isMultiplayer = c.multiplayer;
        EXPECT_TRUE(shot->Collide(HitOn(target, zkVec3(44, 0, -60)), zkVec3(100, 0, 0)));
        gameLocal.isMultiplayer = false;
        ASSERT_EQ(target->damage.size(), 1u);
        EXPECT_EQ(target->damage[0].def, c.damage);
        delete shot;
        delete target;
    }
}

TEST_F(GameProjectileCollision, WithoutGoreAnActorThatTakesNoDamageIsNeitherHurtNorPushed) {
    // The refusal needs both conditions. An actor that takes damage is hurt and pushed even
    // without gore, and with gore allowed an actor that takes no damage is still pushed, though
    // not hurt.
    const struct {
        bool noGore;
        bool takesDamage;
        size_t damaged;
        int pushes;
    } cases[] = {
        {true, false, 0, 0},
        {true, true, 1, 1},
        {false, false, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "nogore " << c.noGore << " takes damage " << c.takesDamage);
        // Puts the variable back at the end of each pass, so the cases do not affect each other.
        ScopedCVarValue noGore(g_nogore, c.noGore ? 1 : 0);
        auto* actor = static_cast<GoreActor*>(SpawnClass("victim", "GoreActor", zkVec3(60, 0, -60)));
        ASSERT_NE(actor, nullptr);
        actor->entityFlags.takedamage = c.takesDamage;
        ProjectileProbe* shot = Shoot("projectile_shot", zkVec3(0, 0, -60));
        // Calls the damage step alone, without Collide, so no matter handler has a part in the
        // result.
        shot->ApplyHitDamage(HitOn(actor, zkVec3(44, 0, -60)), zkVec3(100, 0, 0), actor);
        EXPECT_EQ(actor->damaged.size(), c.damaged);
        EXPECT_EQ(actor->pushes, c.pushes);
        delete shot;
        delete actor;
    }
}

TEST_F(GameProjectileCollision, TheImpactSoundKeepsTheShotForItsLengthAndWithoutDamageItGoesAtOnce) {
    const struct {
        const char* def;
        int soundMs;
        int goneAfterMs;
    } cases[] = {
        {"projectile_shot", 700, 700},
        {"projectile_shot", 0, 0},
        {"projectile_nodamage", 700, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.def << " sound " << c.soundMs);
        ShotTarget* wall = SpawnTarget("wall", zkVec3(60, 0, -60), "stone");
        // The clock runs on from case to case, so the expected times are counted from here.
        const int start = gameLocal.time;
        ProjectileProbe* shot = Shoot(c.def, zkVec3(0, 0, -60));
        // Must be set before Collide, which uses the length to decide how long the shot stays.
        shot->soundLengthMs = c.soundMs;
        const int handle = gameLocal.HandleOf(shot);
        shot->Collide(HitOn(wall, zkVec3(44, 0, -60)), zkVec3(100, 0, 0));
        // Without a delay there is no earlier moment to test: start - 1 would lie before the shot
        // was fired.
        if (c.goneAfterMs > 0) {
            At(start + c.goneAfterMs - 1);
            EXPECT_TRUE(Exists(handle));
        }
        At(start + c.goneAfterMs);
        EXPECT_FALSE(Exists(handle));
        delete wall;
    }
}

TEST_F(GameProjectileCollision, AnExplosionLightsDebrisAndSplashesAndWaitsForItsLight) {
    ShotTarget* target = SpawnTarget("target", zkVec3(40, 0, -60));
    auto countDebris = [] {
        int count = 0;
        for (zkEntity* ent = gameLocal.spawnedList.Next(); ent != nullptr; ent = ent->spawnedNode.Next()) {
            count += ent->IsType(zkDebris::Type) ? 1 : 0;
        }
        return count;
    };
    const int start = gameLocal.time;
    ProjectileProbe* grenade = Shoot("projectile_grenade", zkVec3(0, 0, -60));
    const int handle = gameLocal.HandleOf(grenade);
    traceResult_t trace = HitOn(target, zkVec3(24, 0, -60));
    // The trace meets the target itself, and the single damage entry checked below is the splash,
    // so the explosion hurts it once.
    grenade->Explode(&trace, zkVec3(100, 0, 0), 0);
    EXPECT_EQ(grenade->GetState(), zkProjectile::EXPLODED);
    EXPECT_EQ(countDebris(), 2) << "two of the first kind, none of the second";
    ASSERT_NE(grenade->GetLightHandle(), -1);
    EXPECT_EQ(renderWorld.lightDefs[grenade->GetLightHandle()].radiusExtents, zkVec3(80, 80, 80));
    ASSERT_EQ(target->damage.size(), 1u);
    EXPECT_EQ(target->damage[0].def, "damage_splash");
    EXPECT_EQ(target->damage[0].inflictor, grenade);
    // The handle and the start time were taken before the explosion, so the last millisecond of
    // the 250 ms and the removal itself can both be checked.
    At(start + 249);
    EXPECT_TRUE(Exists(handle)) << "kept for the light's fade";
    At(start + 250);
    EXPECT_FALSE(Exists(handle));
}

TEST_F(GameProjectileCollision, TheExplosionEffectIsTheDetonationDefinitionsEntryForTheMatterHit) {
    const struct {
        const char* matter;
        const char* effect;
    } cases[] = {
        {"stone", "fx/rock_burst"},
        {"metal", "fx/sparks"},
        {"none", "fx/sparks"},
        {"flesh", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.matter);
        ShotTarget* target = SpawnTarget("target", zkVec3(60, 0, -60), c.matter);
        ProjectileProbe* grenade = Shoot("projectile_grenade", zkVec3(0, 0, -60));
        traceResult_t trace = HitOn(target, zkVec3(44, 0, -60));
        grenade->Explode(&trace, zkVec3(100, 0, 0), 0);
        // Compares the whole list, so an explosion that plays a second effect fails as well.
        EXPECT_EQ(grenade->effects, std::vector<std::string>{c.effect});
        delete grenade;
        delete target;
    }
    ProjectileProbe* grenade = Shoot("projectile_grenade", zkVec3(0, 0, -60));
    traceResult_t missed = HitOn(SpawnTarget("far", zkVec3(60, 0, -60), "stone"), zkVec3(44, 0, -60));
    // The contact still names a stone wall, but a fraction of 1 says that the trace met nothing,
    // and that must count for more than the matter.
    missed.fraction = 1.0f;
    grenade->Explode(&missed, zkVec3(100, 0, 0), 0);
    EXPECT_TRUE(grenade->effects.empty()) << "a trace that hit nothing spawns no effect";
}

TEST_F(GameProjectileCollision, ExplodingWithoutATraceOrAfterTheEndDoesNothing) {
    ProjectileProbe* grenade = Shoot("projectile_grenade", zkVec3(0, 0, -60));
    // Without a trace the call must leave the grenade launched, so the Fizzle that follows still
    // finds a live shot to end.
    grenade->Explode(nullptr, vec3Zero, 0);
    EXPECT_EQ(grenade->GetState(), zkProjectile::LAUNCHED);
    grenade->Fizzle();
    traceResult_t trace = HitOn(SpawnTarget("wall", zkVec3(60, 0, -60)), zkVec3(44, 0, -60));
    // This trace is a valid one, so only the earlier fizzle can stop the explosion: the first end
    // a shot meets is the one that stays.
    grenade->Explode(&trace, vec3Zero, 0);
    EXPECT_EQ(grenade->GetState(), zkProjectile::FIZZLED);
}

TEST_F(GameProjectileCollision, ADebrisDefinitionThatIsNoDebrisStopsTheGame) {
    ProjectileProbe* shot = Shoot("projectile_bad_debris", zkVec3(0, 0, -60));
    // SpawnDebris is called directly, so no contact is needed to reach the check. The message
    // names the definition that was found to be wrong.
    EXPECT_EQ(GameError([&] { shot->SpawnDebris(zkVec3(0, 0, 1), zkVec3(1, 0, 0)); }),
              "wqProjectile: 'projectile_debris' is not an zkDebris");
}

TEST_F(GameProjectileCollision, TheBounceReflectsByBothBouncesLessFrictionAndZeroGivesTheNormal) {
    // Against the soft wall the part along the normal is 100 x 0.5 = 50, turned round, and the
    // sideways part is 50 x (1 - 0.5) = 25, giving (-50, 25, 0). The glancing row has the shot
    // alone, and nothing is lost.
    ShotTarget* soft = SpawnTarget("soft", zkVec3(60, 0, -60));
    soft->spawnArgs.Set("bounce", "0.5");
    soft->spawnArgs.Set("contact_friction", "0.5");
    ProjectileProbe* shot = SpawnShot("projectile_shot");
    const zkVec3 normal(-1, 0, 0);
    const struct {
        const char* what;
        zkVec3 velocity;
        // Shot and other may each be null, and then take nothing from the bounce. The "still" row
        // has no speed to reflect and expects the normal itself, so the result is not a zero
        // vector.
        const wqProjectile* projectile;
        const zkEntity* other;
        zkVec3 expected;
    } cases[] = {
        {"head-on", zkVec3(100, 0, 0), nullptr, nullptr, zkVec3(-100, 0, 0)},
        {"glancing", zkVec3(100, 50, 0), shot, nullptr, zkVec3(-100, 50, 0)},
        {"soft wall", zkVec3(100, 50, 0), shot, soft, zkVec3(-50, 25, 0)},
        {"still", vec3Zero, nullptr, nullptr, normal},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        zkVec3 out;
        wqProjectile::ComputeBounceVelocity(out, c.velocity, normal, c.projectile, c.other);
        EXPECT_NEAR((out - c.expected).Length(), 0.0f, 1e-4f) << out.ToString();
    }
}

TEST_F(GameProjectileCollision, TheCollisionEventCarriesTheContactToTheClientThatReplaysItLaunched) {
    // The client below is handed EVENT_IMPACT, so both names must be the same number for the
    // contact to reach the game's own collision code.
    EXPECT_EQ(wqProjectile::EVENT_COLLISION, zkProjectile::EVENT_IMPACT);
    ShotTarget* wall = SpawnTarget("wall", zkVec3(60, 0, -60), "stone");
    ProjectileProbe* server = Shoot("projectile_shot", zkVec3(0, 0, -60));
    // The fields get different values, several of them negative, so swapped fields or a lost sign
    // would show. Fractions such as 0.625 and -3.5 have an exact binary form, which allows exact
    // comparison after the trip.
    traceResult_t trace = HitOn(wall, zkVec3(44.5f, -1.25f, -60));
    trace.c.contents = 0x12345;
    trace.c.dist = -3.5f;
    trace.c.contactId = -7;
    trace.c.modelFeature = 77;
    trace.c.trmFeature = -2;
    trace.c.type = 3;
    trace.fraction = 0.625f;
    trace.endAxis = zkVec3(0, 1, 0).ToMat3();
    uint8_t buffer[128] = {};
    zkBitMsg msg;
    msg.Init(buffer, sizeof(buffer));
    server->WriteCollisionEvent(msg, trace, zkVec3(512, -3, 0.125f));
    // The fields add up to 400 bits, which is 50 whole bytes. Writer and reader must agree on
    // these widths, so changing one means changing this sum and both sides.
    EXPECT_EQ(msg.GetSize() * 8, ((32 + 32 + 12 + 16 + 16 + 32 + 24 + 96 + 32 + 4 + 32 + 48 + 24) + 7) / 8 * 8);

    ProjectileProbe* client = SpawnShot("projectile_shot", "client");
    // Starts the client's shot in a finished state, so the test can see it set to launched for the
    // replay and put back afterwards.
    client->SetState(zkProjectile::COLLIDED);
    // Writing has moved the message on, so reading must start again from the beginning.
    msg.RestartReading();
    gameLocal.isClient = true;
    EXPECT_TRUE(client->ClientReceiveEvent(zkProjectile::EVENT_IMPACT, gameLocal.time, msg));
    gameLocal.isClient = false;
    ASSERT_EQ(client->dispatched.size(), 1u) << Output();
    const ProjectileProbe::Dispatch& got = client->dispatched[0];
    EXPECT_EQ(got.state, zkProjectile::LAUNCHED);
    EXPECT_EQ(client->GetState(), zkProjectile::COLLIDED) << "and back";
    EXPECT_EQ(got.trace.c.contents, 0x12345);
    EXPECT_EQ(got.trace.c.dist, -3.5f);
    EXPECT_EQ(got.trace.c.entityNum, wall->entityNumber);
    EXPECT_EQ(got.trace.c.contactId, -7);
    // No material is sent, since a pointer from one machine has no meaning on another. Likewise
    // the end position is not sent by itself but taken from the contact point.
    EXPECT_EQ(got.trace.c.material, nullptr);
    EXPECT_EQ(got.trace.c.modelFeature, 77);
    EXPECT_EQ(got.trace.c.trmFeature, -2);
    EXPECT_EQ(got.trace.c.type, 3);
    EXPECT_EQ(got.trace.fraction, 0.625f);
    EXPECT_EQ(got.trace.c.point, zkVec3(44.5f, -1.25f, -60));
    EXPECT_EQ(got.trace.endpos, got.trace.c.point);
    // The normal and the axis are packed into fewer bits than three floats need, so they come back
    // only nearly equal.
    EXPECT_NEAR((got.trace.c.normal - zkVec3(-1, 0, 0)).Length(), 0.0f, 1e-3f);
    EXPECT_NEAR((got.trace.endAxis[0] - zkVec3(0, 1, 0)).Length(), 0.0f, 1e-3f);
    // Each part takes a sign, five exponent bits and ten mantissa bits, so three parts fill 48
    // bits. 512, -3 and 0.125 all fit this form without rounding.
    EXPECT_EQ(got.velocity, zkVec3(512, -3, 0.125f)) << "exact in five exponent and ten mantissa bits";
}

TEST_F(GameProjectileCollision, ASynchronisedShotOnAClientHidesOnContactAndWaitsForTheServer) {
    ShotTarget* wall = SpawnTarget("wall", zkVec3(60, 0, -60), "stone");
    ProjectileProbe* shot = Shoot("projectile_shot", zkVec3(0, 0, -60));
    gameLocal.isClient = true;
    gameLocal.isMultiplayer = true;
    // The answer is false and the state stays launched, so the shot is only hidden here. No matter
    // event is raised either, which leaves the end of the flight to the server's collision event.
    EXPECT_FALSE(shot->Collide(HitOn(wall, zkVec3(44, 0, -60)), zkVec3(100, 0, 0)));
    EXPECT_TRUE(shot->IsHidden());
    EXPECT_EQ(shot->GetState(), zkProjectile::LAUNCHED);
    EXPECT_TRUE(shot->dispatched.empty());
    EXPECT_TRUE(wall->damage.empty()) << "the server decides the hit";
}

// The box room with a "noimpact" plate on the floor at x 64..128.
class ShotsOnAQuietPlate : public ProjectileRoom {
protected:
    const char* MapName() const override { return "maps/quietplate"; }

    void SetUp() override {
        // Both files must be in place before the base SetUp loads the map. TearDown goes the other
        // way round: it closes the room first, then takes the files away so that later tests do
        // not find them.
        TestHost().fileSystem.AddFile("materials/quietplate.mtr", "textures/quietplate { noimpact }\n");
        TestHost().fileSystem.AddFile("maps/quietplate.map", QuietPlateMap());
        ProjectileRoom::SetUp();
    }
    void TearDown() override {
        ProjectileRoom::TearDown();
        TestHost().fileSystem.RemoveFile("materials/quietplate.mtr");
        TestHost().fileSystem.RemoveFile("maps/quietplate.map");
    }

    static std::string QuietPlateMap() {
        // Six boxes make the closed room with its floor at z -128. The seventh is the plate, 8
        // units thick, so its top lies at z -120.
        return "Version 3\n" +
               Entity("\"classname\" \"worldspawn\"\n",
                      BoxBrush(-144, -144, -144, 144, 144, -128) + BoxBrush(-144, -144, 512, 144, 144, 528) +
                          BoxBrush(-144, -144, -128, -128, 144, 512) + BoxBrush(128, -144, -128, 144, 144, 512) +
                          BoxBrush(-128, -144, -128, 128, -128, 512) + BoxBrush(-128, 128, -128, 128, 144, 512) +
                          BoxBrush(64, -128, -128, 128, 128, -120, "textures/quietplate")) +
               Entity("\"classname\" \"info_player_start\"\n\"origin\" \"-100 -100 -100\"\n", "");
    }

    // The world's floor straight below the point.
    static traceResult_t FloorBelow(const zkVec3& point) {
        traceResult_t trace{};
        // From z -100 the trace goes down 500 units, more than enough to meet the plate at -120 or
        // the bare floor at -128.
        gameLocal.clip.Translation(trace, point, point - zkVec3(0, 0, 500), nullptr, mat3Identity, CONTENTS_SOLID,
                                   nullptr);
        return trace;
    }
};

TEST_F(ShotsOnAQuietPlate, AShotOnANoImpactSurfaceGoesAtOnceWithADeveloperNoteAndRaisesNoMatterEvent) {
    // The note on the removed shot is a developer message, so the variable must be on for it to
    // appear in the output.
    const ScopedCVarValue developing(developer, 1);
    const struct {
        const char* what;
        float x;
        bool quiet;
    } cases[] = {
        {"the quiet plate", 100.0f, true},
        {"the bare floor", -100.0f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ProjectileProbe* shot = Shoot("projectile_shot", zkVec3(c.x, 0, -100));
        const int handle = gameLocal.HandleOf(shot);
        // A real trace is used because this check depends on the material of the surface hit. The
        // ASSERT checks below make sure that something was hit and that it has one.
        const traceResult_t floor = FloorBelow(zkVec3(c.x, 0, -100));
        ASSERT_LT(floor.fraction, 1.0f);
        ASSERT_NE(floor.c.material, nullptr);
        // Drops earlier output, so a note found afterwards belongs to this contact.
        TestHost().common.Clear();
        // Both shots end up hidden, so that alone proves little. The quiet plate is told apart by
        // the false answer, the missing matter event and the state that stays launched.
        EXPECT_EQ(shot->Collide(floor, zkVec3(0, 0, -100)), !c.quiet);
        EXPECT_TRUE(shot->IsHidden());
        EXPECT_EQ(shot->dispatched.empty(), c.quiet);
        EXPECT_EQ(shot->GetState(), c.quiet ? zkProjectile::LAUNCHED : zkProjectile::COLLIDED);
        EXPECT_EQ(Output().find("removing projectile that hit noimpact surface: mat=[textures/quietplate]") !=
                      std::string::npos,
                  c.quiet)
            << Output();
        // Runs what is due at the present time without moving the clock on.
        At(gameLocal.time);
        EXPECT_FALSE(Exists(handle)) << "removed with no delay";
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Shots at a walker: gore, ragdolls and joints

namespace actortest {

// A walker with a two-body ragdoll that notes the damage, pushes and damage effects it is given.
class GoreProbe : public HurtProbe {
    ZK_CLASS_PROTOTYPE(GoreProbe)

public:
    // Like the two below it, this only takes a note and does not call the base class, so hits
    // neither wear the walker down nor move it.
    void Damage(zkEntity*, zkEntity*, const zkVec3&, const char* damageDefName, float, int) override {
        damaged.push_back(damageDefName);
    }
    void ApplyImpulse(zkEntity*, int, const zkVec3&, const zkVec3&) override { pushes++; }
    void AddDamageEffect(const traceResult_t&, const zkVec3&, const char*, bool) override { effects++; }

    std::vector<std::string> damaged;
    int pushes = 0;
    int effects = 0;
};

ZK_CLASS_DECLARATION(HurtProbe, GoreProbe)
ZK_END_CLASS

}  // namespace actortest

namespace {

using actortest::GoreProbe;

// Adds the projectile definitions to the actors' damage world and supplies walkers, shots and
// contacts. Names come from one shared counter, so walkers and shots spawned in the same test do
// not clash.
class ShotsAtAWalker : public actortest::HurtWorld {
protected:
    void BeforeMap() override {
        HurtWorld::BeforeMap();
        decls.AddDefinitions(ReadTestData("game/def/projectiles.def"));
        decls.AddDefinitions(ReadTestData("game/def/gameprojectiles.def"));
        decls.AddDefinitions(R"(
entityDef gore_probe { "spawnclass" "GoreProbe" }
entityDef damage_bite { "damage" "10" "push" "100" "push_ragdoll" "400" }
)");
    }

    GoreProbe* SpawnProbe(const char* notGory = nullptr, bool ragdoll = false) {
        Keys keys = {{"classname", "gore_probe"}, {"model", "walker_hurt"}, {"ragdoll", "walker"},
                     {"health", "100"}, {"origin", "-100 32 8"}, {"name", "probe" + std::to_string(spawned++)}};
        // Null leaves the key out altogether, which the tests keep apart from a key that is
        // present and set to 0.
        if (notGory != nullptr) {
            keys.push_back({"not_gory", notGory});
        }
        auto* probe = static_cast<GoreProbe*>(Spawn(keys));
        // Without gore, an actor that takes no damage is spared for that reason alone, so the flag
        // is set to leave the ragdoll as the only thing that can matter.
        probe->entityFlags.takedamage = true;
        probe->entityFlags.applyDamageEffects = true;
        if (ragdoll) {
            EXPECT_TRUE(probe->StartRagdoll());
        }
        EXPECT_EQ(probe->IsActiveAF(), ragdoll);
        return probe;
    }

    // Spawns a bare wqProjectile by its type, with only a name and a damage definition, and does
    // not launch it. That is enough for ApplyHitDamage; tests that need a flying shot with its
    // definition's keys use Fire.
    wqProjectile* SpawnShot() {
        zkDict args;
        args.Set("name", ("shot" + std::to_string(spawned++)).c_str());
        args.Set("def_damage", "damage_bite");
        return static_cast<wqProjectile*>(gameLocal.SpawnEntityType(wqProjectile::Type, &args));
    }

    // A shot of the definition, created and launched from beside the walker towards it.
    wqProjectile* Fire(const char* defName) {
        zkDict args;
        args.Set("classname", defName);
        args.Set("name", ("shot" + std::to_string(spawned++)).c_str());
        zkEntity* ent = nullptr;
        EXPECT_TRUE(gameLocal.SpawnEntityDef(args, &ent));
        EXPECT_TRUE(ent != nullptr && ent->IsType(wqProjectile::Type));
        auto* shot = static_cast<wqProjectile*>(ent);
        shot->Create(nullptr, zkVec3(-160, 32, 40), mat3Identity);
        shot->Launch(zkVec3(-160, 32, 40), mat3Identity, vec3Zero, 0.0f, 1.0f, 1.0f);
        return shot;
    }

    // A contact on the walker's front; a negative identifier names a joint.
    static traceResult_t ContactOn(const zkEntity* ent, int contactId) {
        traceResult_t trace{};
        trace.fraction = 0.5f;
        // For a walker at its spawn point (-100, 32, 8) this gives (-108, 32, 40), level with the
        // place where Fire launches its shots, (-160, 32, 40).
        trace.endpos = trace.c.point = ent->GetPhysics()->GetOrigin() + zkVec3(-8, 0, 32);
        trace.endAxis = mat3Identity;
        trace.c.normal.Set(-1.0f, 0.0f, 0.0f);
        trace.c.entityNum = ent->entityNumber;
        trace.c.contactId = contactId;
        return trace;
    }

    int spawned = 0;
};

TEST_F(ShotsAtAWalker, WithoutGoreARagdollIsSparedUnlessItIsMarkedNotGory) {
    // Only a ragdoll in a game without gore is spared, and only while not_gory is missing or 0.
    // The last two rows take away one condition each, and the hit goes through.
    const struct {
        const char* name;
        bool noGore;
        bool ragdoll;
        const char* notGory;  // null: no key
        bool handled;
    } cases[] = {
        {"no gore, a ragdoll without the key", true, true, nullptr, false},
        {"no gore, a ragdoll marked not gory 0", true, true, "0", false},
        {"no gore, a ragdoll marked not gory", true, true, "1", true},
        {"no gore, standing", true, false, nullptr, true},
        {"gore, a ragdoll", false, true, nullptr, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedCVarValue noGore(g_nogore, c.noGore ? 1 : 0);
        GoreProbe* probe = SpawnProbe(c.notGory, c.ragdoll);
        wqProjectile* shot = SpawnShot();
        ASSERT_NE(shot, nullptr);
        shot->ApplyHitDamage(ContactOn(probe, 0), zkVec3(100, 0, 0), probe);
        EXPECT_EQ(probe->damaged, c.handled ? std::vector<std::string>{"damage_bite"} : std::vector<std::string>{});
        EXPECT_EQ(probe->pushes, c.handled ? 1 : 0);
        EXPECT_EQ(probe->effects, c.handled ? 1 : 0);
        // Removal is posted as an event and the frame below carries it out, so the next case
        // starts without this walker and shot.
        shot->PostEventMS(&EV_Remove, 0);
        probe->PostEventMS(&EV_Remove, 0);
        Frame();
    }
}

// A contact with a negative identifier is on a body part: the arrow and the sticky grenade bind to its joint.
TEST_F(ShotsAtAWalker, StickingShotsFollowTheJointTheyHitOrElseTheBody) {
    for (const char* def : {"shot_arrow", "shot_sticky"}) {
        for (const bool onJoint : {true, false}) {
            SCOPED_TRACE(testing::Message() << def << (onJoint ? " on the head" : " on the body"));
            GoreProbe* walker = SpawnProbe();
            const int head = walker->GetAnimator()->GetJointHandle("head");
            // The joint must really exist. If the lookup gave -1, the contact below would be -1 -
            // (-1) = 0, the body case again, and the joint would go untested.
            ASSERT_GT(head, 0);
            wqProjectile* shot = Fire(def);
            // A joint is written as -1 minus its number, so joint 4 becomes contact -5. Contact 0
            // names no joint; the shot then binds to the walker as a whole and reports joint -1.
            EXPECT_TRUE(shot->DispatchCollision(ContactOn(walker, onJoint ? -1 - head : 0), zkVec3(100, 0, 0)));
            EXPECT_EQ(shot->GetBindMaster(), walker);
            EXPECT_EQ(shot->GetBindJoint(), onJoint ? head : -1);
            shot->PostEventMS(&EV_Remove, 0);
            walker->PostEventMS(&EV_Remove, 0);
            Frame();
        }
    }
}

}  // namespace
