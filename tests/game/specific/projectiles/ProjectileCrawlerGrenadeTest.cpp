// The crawler grenade: its proxy, dying window and inflation, which bounces
// are heard, drowning, and the sticky kind's stick, trigger and explosion.

#include "tests/game/specific/weapons/GameProjectilesFixture.h"

#include <cmath>

#include "game/commands/SpawnCommands.h"
#include "game/specific/entity/RenderEntity.h"
#include "game/specific/projectiles/ProjectileCrawlerGrenade.h"

namespace {

// The sticky grenade with its bounce sounds and explosion contacts noted.
class StickyProbe : public wqProjectileStickyCrawlerGrenade {
    // Pairs with the class declaration below the namespace. The sticky test needs both, because it
    // spawns this type by putting its name in the spawnclass argument.
    ZK_CLASS_PROTOTYPE(StickyProbe)

public:
    // Notes the name and plays nothing, since the base method is not called. The caller is told
    // the sound started and, if it asked, that it lasts 0.
    bool StartSound(const char* soundName, int, int, bool, int* length) override {
        sounds.push_back(soundName);
        if (length != nullptr) {
            *length = 0;
        }
        return true;
    }
    void SpawnExplosionFx(const traceResult_t* trace) override { explosionNormals.push_back(trace->c.normal); }
    // Belongs to the grenade, so it has to be read while the grenade still exists, as the sticky
    // test does before it runs the clock on to the explosion.
    std::vector<std::string> sounds;
    // Kept past the grenade's removal.
    static std::vector<zkVec3> explosionNormals;
};

// One list shared by all probes. Entries stay from one test to the next, so a test clears it
// before counting explosions.
std::vector<zkVec3> StickyProbe::explosionNormals;

}  // namespace

ZK_CLASS_DECLARATION(wqProjectileStickyCrawlerGrenade, StickyProbe)
ZK_END_CLASS

namespace {

using CrawlerGrenades = GameProjectiles;

TEST_F(CrawlerGrenades, TheGrenadeInflatesFromItsDyingDelayUntilItsFuse) {
    // The window runs from the dying delay to the fuse: for shot_crawler from 1000 to 3000 ms,
    // hence 2000. The late definition has no window left, hence 0.
    const struct {
        const char* def;
        int dyingMs;
    } cases[] = {{"shot_crawler", 2000}, {"shot_crawler_late", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.def);
        // The moments below are absolute, so each grenade has to be launched with the clock at 0.
        gameLocal.time = 0;
        auto* grenade = Fire<wqProjectileCrawlerGrenade>(c.def);
        ASSERT_NE(grenade->GetProxy(), nullptr) << "the creature is what is seen";
        EXPECT_EQ(grenade->GetProxy()->GetBindMaster(), grenade);
        EXPECT_EQ(grenade->GetDyingDuration(), c.dyingMs);
        EXPECT_EQ(grenade->GetGrenadeState(), wqProjectileCrawlerGrenade::FLYING);
        delete grenade;
    }
    gameLocal.time = 0;
    auto* grenade = Fire<wqProjectileCrawlerGrenade>("shot_crawler");
    // The moments 999 and 1000 bracket the change of state, so an event one millisecond early or
    // late fails here.
    At(999);
    EXPECT_EQ(grenade->GetGrenadeState(), wqProjectileCrawlerGrenade::FLYING);
    At(1000);
    EXPECT_EQ(grenade->GetGrenadeState(), wqProjectileCrawlerGrenade::DYING);
    // Growth is linear over the window: at 2000 ms half of the 2000 ms has passed, giving 1 + (3 -
    // 1) * 0.5 = 2. The time is passed in, so the clock can stay at 1000 for all three checks.
    EXPECT_FLOAT_EQ(grenade->InflationAt(1000), 1.0f);
    EXPECT_FLOAT_EQ(grenade->InflationAt(2000), 2.0f) << "halfway from 1 to the inflate scale 3";
    EXPECT_FLOAT_EQ(grenade->InflationAt(3000), 3.0f);
    // Handles are taken while both entities live. After the fuse the pointers dangle, and only the
    // handles can still be asked about.
    const int proxy = gameLocal.HandleOf(grenade->GetProxy());
    const int handle = gameLocal.HandleOf(grenade);
    At(2000);
    // Run by hand so that the scale for the current time reaches the creature's material parms.
    // The scale grows by 0.001 per millisecond, so the tolerance of 0.02 below allows for 20 ms.
    grenade->Ticker();
    const float* parms = grenade->GetProxy()->GetRenderEntity()->materialParms;
    EXPECT_EQ(parms[9], 1.0f) << "the creature swells by the scale deform";
    EXPECT_NEAR(parms[10], 2.0f, 0.02f) << "halfway at 2 s";
    At(2999);
    EXPECT_EQ(grenade->GetGrenadeState(), wqProjectileCrawlerGrenade::DYING);
    // One 16 ms frame past the fuse at 3000.
    At(3016);
    EXPECT_FALSE(Exists(handle)) << "fizzled at the fuse";
    EXPECT_FALSE(Exists(proxy)) << "the creature goes with the grenade";
}

// A client runs the grenade's own timed events (its dying state and fuse),
// which a client drops for entities the server owns.
TEST_F(CrawlerGrenades, AClientKeepsTheGrenadesOwnTimedEvents) {
    // Placed and not fired, so that the client flags are already set when Launch posts the timed
    // events.
    auto* grenade = Place<wqProjectileCrawlerGrenade>("shot_crawler");
    gameLocal.isMultiplayer = true;
    gameLocal.isClient = true;
    grenade->Create(nullptr, zkVec3(0, 0, -60), mat3Identity);
    grenade->Launch(zkVec3(0, 0, -60), mat3Identity, vec3Zero, 0.0f, 1.0f, 1.0f);
    EXPECT_EQ(zkEvent::NumQueuedEvents(grenade, &EV_Crawler_DyingState), 1);
    // The flags are global, so they are put back for the tests that follow.
    gameLocal.isClient = false;
    gameLocal.isMultiplayer = false;
}

TEST_F(CrawlerGrenades, OnlyImpactsOfTwentyAndMoreAreHeardAndHalveTheSpin) {
    // The threshold is inclusive: 19.9 is silent and 20.0 is heard.
    const struct {
        float speed;
        bool heard;
    } cases[] = {{19.9f, false}, {20.0f, true}, {90.0f, true}, {400.0f, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.speed);
        auto* grenade = Fire<wqProjectileCrawlerGrenade>("shot_crawler");
        // The grenade needs some spin first; halving a spin of zero would change nothing and the
        // check below could not see it.
        grenade->GetRigidBody().SetAngularVelocity(zkVec3(0, 0, 8));
        const zkVec3 spin = grenade->GetRigidBody().GetState().i.angularMomentum;
        ShotTarget* floor = SpawnTarget("floor", zkVec3(0, 0, -140), "stone");
        // Only the speed along the contact normal counts. The sideways 30 brings the first case to
        // about 36 in all, yet it must stay silent because just 19.9 of it goes into the floor.
        // The return value false means the grenade is not stopped.
        EXPECT_FALSE(grenade->DispatchCollision(Contact(floor, zkVec3(0, 0, -124), zkVec3(0, 0, 1)),
                                                zkVec3(30, 0, -c.speed)));
        // A heard bounce stores its trace, whose fraction is 0. After a silent one the stored
        // fraction is still 1.
        EXPECT_EQ(grenade->GetLastBounceTrace().fraction, c.heard ? 0.0f : 1.0f);
        EXPECT_EQ(grenade->GetRigidBody().GetState().i.angularMomentum != spin, c.heard) << "the spin slows";
        EXPECT_EQ(grenade->GetState(), zkProjectile::LAUNCHED) << "bounces on";
        delete grenade;
        delete floor;
    }
}

// Wounds repeat while the grenade dies. With no delay between them (the
// default) they come once per frame: a wound posted for the same moment would
// run again inside one event service until the queue overflowed.
TEST_F(CrawlerGrenades, WoundsWithoutADelayComeOncePerFrame) {
    // Inherits everything but the delay, so the two cases differ only in the 0.1 s, which is 100
    // ms, between wounds.
    decls.AddDefinitions(R"(entityDef shot_crawler_slow { "inherit" "shot_crawler" "expandWoundDelay" "0.1" })");
    const struct {
        const char* def;
        int nextWoundMs;
    } cases[] = {{"shot_crawler", 16}, {"shot_crawler_slow", 100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.def);
        gameLocal.time = 0;
        auto* grenade = Fire<wqProjectileCrawlerGrenade>(c.def);
        ASSERT_NE(grenade->GetProxy(), nullptr);
        ASSERT_TRUE(grenade->GetProxy()->IsType(wqRenderEntity::Type));
        static_cast<wqRenderEntity*>(grenade->GetProxy())->CreateCombatModel(-1);
        // GameError returns the text of an error raised inside the call, so an empty text means
        // the event service at 1000 came to an end normally.
        EXPECT_EQ(GameError([] { At(1000); }), "") << "dying starts the wounds";
        EXPECT_EQ(zkEvent::NumQueuedEvents(grenade, &EV_Crawler_ApplyExpandWound), 1);
        // Each wound draws its random point, so the game's random seed shows when one was torn.
        const unsigned int seed = gameLocal.random;
        // One millisecond before the wound is due: 1015 without a delay, 1099 with the slow
        // definition.
        At(1000 + c.nextWoundMs - 1);
        EXPECT_EQ(gameLocal.random, seed) << "no wound before the delay";
        At(1000 + c.nextWoundMs);
        EXPECT_NE(gameLocal.random, seed) << "the next wound";
        // Each wound posts exactly one successor, so the count stays at 1 however many have been
        // torn.
        EXPECT_EQ(zkEvent::NumQueuedEvents(grenade, &EV_Crawler_ApplyExpandWound), 1);
        // Entering the dead state must take the pending wound out of the queue. This is checked
        // before the delete, while there is still a grenade to ask about.
        grenade->ProcessEvent(&EV_Crawler_DeadState);
        EXPECT_EQ(zkEvent::NumQueuedEvents(grenade, &EV_Crawler_ApplyExpandWound), 0) << "death ends them";
        delete grenade;
    }
}

// The wound shell is measured on the creature's bounds grown on every side, so
// each corner moves out along all three axes, not by the growth alone.
TEST_F(CrawlerGrenades, WoundsAreTornFromTheShellOfTheGrownRenderBounds) {
    // The inner radius reaches the farthest corner of the bounds grown by 1, the outer that of the
    // bounds grown by 2. For the second box that corner is (10, 6, 20): inner is the length of
    // (11, 7, 21), about 24.72, and outer that of (12, 8, 22), about 26.31. Its plain radius plus
    // one would be only about 24.15. Empty bounds still give a shell, from about 1.73 to 3.46.
    const struct {
        zkBounds bounds;
        float inner;
        float outer;
    } cases[] = {
        {zkBounds(zkVec3(-10, -10, -10), zkVec3(10, 10, 10)), std::sqrt(3.0f) * 11.0f, std::sqrt(3.0f) * 12.0f},
        {zkBounds(zkVec3(-4, -6, 0), zkVec3(10, 6, 20)), std::sqrt(121.0f + 49.0f + 441.0f),
         std::sqrt(144.0f + 64.0f + 484.0f)},
        {zkBounds(vec3Zero, vec3Zero), std::sqrt(3.0f), std::sqrt(12.0f)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bounds.max.ToString());
        float inner = 0.0f;
        float outer = 0.0f;
        wqProjectileCrawlerGrenade::WoundShellRadii(c.bounds, inner, outer);
        EXPECT_NEAR(inner, c.inner, 1e-4f);
        EXPECT_NEAR(outer, c.outer, 1e-4f);
        EXPECT_GT(inner, c.bounds.GetRadius() + 1.0f) << "more than the radius grown by one";
    }
}

TEST_F(CrawlerGrenades, WaterKillsTheGrenadeQuietlyAndItNeverExplodes) {
    auto* grenade = Fire<wqProjectileCrawlerGrenade>("shot_crawler");
    const int handle = gameLocal.HandleOf(grenade);
    At(1500);
    ASSERT_EQ(grenade->GetGrenadeState(), wqProjectileCrawlerGrenade::DYING);
    // Only the surface type sets this target apart from the stone floor of the bounce test. An
    // impact of 50 would be a heard bounce there, with false returned; here it returns true and
    // ends the grenade.
    ShotTarget* pool = SpawnTarget("pool", zkVec3(0, 0, -140), "liquid");
    EXPECT_TRUE(grenade->DispatchCollision(Contact(pool, zkVec3(0, 0, -124), zkVec3(0, 0, 1)), zkVec3(0, 0, -50)));
    EXPECT_EQ(grenade->GetGrenadeState(), wqProjectileCrawlerGrenade::DEAD);
    EXPECT_TRUE(grenade->IsHidden());
    EXPECT_NE(grenade->GetState(), zkProjectile::EXPLODED);
    // One frame after the contact and long before the fuse at 3000, so the removal comes from the
    // water.
    At(1516);
    EXPECT_FALSE(Exists(handle)) << "removed, not exploded at the fuse";
}

TEST_F(CrawlerGrenades, AStickyGrenadeBindsToWhatItHitsAndExplodesAlongTheStickNormal) {
    ShotTarget* wall = SpawnTarget("wall", zkVec3(60, 0, -60), "stone");
    StickyProbe::explosionNormals.clear();
    StickyProbe* sticky = nullptr;
    {
        // Spawned by hand to keep the shot_sticky definition while swapping its class for the
        // probe. The name matters too: the trigger's target is compared with it below.
        zkDict args;
        args.Set("classname", "shot_sticky");
        args.Set("spawnclass", "StickyProbe");
        args.Set("name", "sticky");
        zkEntity* ent = nullptr;
        ASSERT_TRUE(gameLocal.SpawnEntityDef(args, &ent));
        sticky = static_cast<StickyProbe*>(ent);
    }
    sticky->Create(nullptr, zkVec3(0, 0, -60), mat3Identity);
    sticky->Launch(zkVec3(0, 0, -60), mat3Identity, vec3Zero, 0.0f, 1.0f, 1.0f);
    EXPECT_TRUE(sticky->DispatchCollision(Contact(wall, zkVec3(44, 0, -60), zkVec3(-1, 0, 0)), zkVec3(100, 0, 0)));
    EXPECT_EQ(sticky->GetBindMaster(), wall);
    // Gravity is off in the physics, in the spawn argument and for gravity zones, so none of these
    // can pull the stuck grenade away.
    EXPECT_EQ(sticky->GetPhysics()->GetGravity(), vec3Zero);
    EXPECT_STREQ(sticky->spawnArgs.GetString("gravity", ""), "0 0 0");
    EXPECT_TRUE(sticky->entityFlags.ignoreGravityZones);
    zkEntity* trigger = sticky->GetTrigger();
    ASSERT_NE(trigger, nullptr);
    EXPECT_EQ(trigger->GetBindMaster(), sticky);
    EXPECT_STREQ(trigger->spawnArgs.GetString("target", ""), "sticky");
    // The second contact has another normal on purpose. It still reports a stop, but the stored
    // trace must keep the first normal, which the explosion uses later.
    EXPECT_TRUE(sticky->DispatchCollision(Contact(wall, zkVec3(44, 10, -60), zkVec3(0, 1, 0)), zkVec3(100, 0, 0)));
    EXPECT_EQ(sticky->GetLastBounceTrace().c.normal, zkVec3(-1, 0, 0)) << "a live trigger ignores later contacts";
    // Activates the grenade directly, with no activator. The screech starts at once and the
    // explosion follows 500 ms later, which the two steps of 499 and 1 pin down.
    sticky->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(nullptr));
    EXPECT_EQ(sticky->sounds.back(), "snd_expand_screech");
    At(gameLocal.time + 499);
    EXPECT_TRUE(StickyProbe::explosionNormals.empty());
    At(gameLocal.time + 1);
    // Exactly one explosion, asserted before the list is indexed.
    ASSERT_EQ(StickyProbe::explosionNormals.size(), 1u);
    EXPECT_EQ(StickyProbe::explosionNormals[0], zkVec3(-1, 0, 0)) << "the stick contact, not the fuse's upward trace";
}

// A definition that names no trigger leaves the grenade stuck where it hit
// (sticking cancels its fizzle) instead of stopping the game at the contact.
TEST_F(CrawlerGrenades, AStickyGrenadeWithoutATriggerStaysStuckAndTheGameGoesOn) {
    decls.AddDefinitions(R"(entityDef shot_sticky_bare { "inherit" "shot_sticky" "def_trigger" "" })");
    ShotTarget* wall = SpawnTarget("wall", zkVec3(60, 0, -60), "stone");
    auto* sticky = Fire<wqProjectileStickyCrawlerGrenade>("shot_sticky_bare");
    const int handle = gameLocal.HandleOf(sticky);
    bool stopped = false;
    // GameError hands back only the error text, so the result of the contact leaves through the
    // captured variable.
    EXPECT_EQ(GameError([&] {
                  stopped = sticky->DispatchCollision(Contact(wall, zkVec3(44, 0, -60), zkVec3(-1, 0, 0)),
                                                      zkVec3(100, 0, 0));
              }),
              "");
    EXPECT_TRUE(stopped);
    EXPECT_EQ(sticky->GetBindMaster(), wall);
    EXPECT_EQ(sticky->GetTrigger(), nullptr);
    EXPECT_TRUE(sticky->DispatchCollision(Contact(wall, zkVec3(44, 10, -60), zkVec3(0, 1, 0)), zkVec3(100, 0, 0)));
    EXPECT_EQ(sticky->GetBindMaster(), wall) << "a later contact changes nothing";
    // A plain shot_crawler is gone by this moment. Here the dead state does not mean removal,
    // unlike in the water test: the grenade is dead and still exists.
    At(3016);
    EXPECT_TRUE(Exists(handle));
    EXPECT_EQ(sticky->GetGrenadeState(), wqProjectileCrawlerGrenade::DEAD);
}

}  // namespace

namespace {

// The data set's own crawler grenade, as the crawler weapon throws it: with no test definitions beside it.
class DataSetCrawler : public ProjectileRoom {
protected:
    // The definitions have to be in place before the test body spawns the grenade by its
    // classname.
    void SetUp() override {
        ProjectileRoom::SetUp();
        decls.AddDefinitions(ReadTestData("../../data/base/def/projectiles.def"));
        decls.AddDefinitions(ReadTestData("../../data/base/def/projectiles_game.def"));
    }
};

// The grenade clears its own model for its creature, so without the creature the thrown grenade is never seen.
TEST_F(DataSetCrawler, TheThrownGrenadeIsSeenAsItsCreatureThatSwellsUntilTheFuse) {
    gameLocal.time = 0;
    zkDict args;
    args.Set("classname", "projectile_crawler_grenade");
    args.Set("name", "thrown");
    zkEntity* ent = nullptr;
    ASSERT_TRUE(gameLocal.SpawnEntityDef(args, &ent));
    // The arguments name no spawnclass, so the class comes from the data set's definition. The
    // check also guards the cast below.
    ASSERT_TRUE(ent->IsType(wqProjectileCrawlerGrenade::Type));
    auto* grenade = static_cast<wqProjectileCrawlerGrenade*>(ent);
    grenade->Create(nullptr, zkVec3(0, 0, -60), mat3Identity);
    grenade->Launch(zkVec3(0, 0, -60), mat3Identity, vec3Zero, 0.0f, 1.0f, 1.0f);
    zkEntity* creature = grenade->GetProxy();
    ASSERT_NE(creature, nullptr) << "the data set defines the creature";
    EXPECT_EQ(grenade->GetRenderEntity()->hModel, nullptr) << "the grenade itself is not drawn";
    EXPECT_STREQ(creature->spawnArgs.GetString("model"), grenade->spawnArgs.GetString("model"))
        << "the creature is, with the grenade's model";
    EXPECT_EQ(creature->GetBindMaster(), grenade);
    EXPECT_EQ(creature->GetPhysics()->GetContents(), 0) << "it stops neither its grenade nor shots";
    At(1000);
    At(1500);
    // Writes the current scale into the creature's material parms, which are read below.
    grenade->Ticker();
    EXPECT_EQ(grenade->GetGrenadeState(), wqProjectileCrawlerGrenade::DYING);
    // Asks only for growth past 1, so the test does not depend on the exact inflate scale in the
    // data.
    EXPECT_GT(creature->GetRenderEntity()->materialParms[10], 1.0f) << "swelling toward the inflate scale";
    // Taken before the fuse, because the creature pointer is no longer valid afterwards.
    const int handle = gameLocal.HandleOf(creature);
    At(2100);
    EXPECT_FALSE(Exists(handle)) << "gone with the grenade at the fuse";
}

}  // namespace
