// Projectiles in the hall: the body spawn gives them, fizzling once and the
// removal that follows, death with and without detonation, splash damage on
// request, the state scripts read, client prediction, the definition
// helpers, and the save record with its light and smoke puff.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "baselib/core/Exception.h"
#include "baselib/file/File_Memory.h"
#include "framework/decl/types/DeclParticle.h"
#include "game/projectiles/Projectile.h"
#include "game/world/SmokeParticles.h"
#include "game/gamesys/Event.h"
#include "game/gamesys/SaveGame.h"
#include "game/script/Program.h"
#include "game/script/Thread.h"
#include "game/specific/projectiles/ProjectileCrawlerGrenade.h"
#include "tests/game/physics/MoverFixture.h"
#include "tests/game/support/NamedDecl.h"
#include "tests/game/support/PlayAfterLoad.h"

namespace {

// Takes a projectile through its life in a running hall map and checks what is left after each
// step. The probe classes replace sounds, thinking and the hook with recorders, and their setters
// put a shot straight into the state, owner, trail or light a test needs, with no launch. Tests
// spawn through the fixture, send an event or make a call, then read the log, the event queue or
// the body. Queued removals take effect once events are serviced, so tests set the game time and
// service them by hand. The log is shared by the whole program, so it is cleared at the start of a
// test and again for each fizzle case.
std::vector<std::string> projectileLog;

// A projectile of the base alone with its sounds, thinks and explode-at-trace hook noted.
class ProbeProjectile : public zkProjectile {
    ZK_CLASS_PROTOTYPE(ProbeProjectile)

public:
    bool StartSound(const char* soundName, int channel, int, bool, int*) override {
        projectileLog.push_back(std::string(soundName) + " " + std::to_string(channel));
        return true;
    }
    void StopSound(int channel, bool) override { projectileLog.push_back("stop " + std::to_string(channel)); }
    // Does not call the base class, so a think here moves nothing and changes no state; the count
    // is its whole effect.
    void Think() override { thinks++; }
    // Records without touching the state or the visibility, so a test can tell what the caller did
    // from what a real hook would do.
    void ProjectileHook130(const traceResult_t& trace, zkEntity* ignore) override {
        hooks++;
        hookTrace = trace;
        hookIgnore = ignore;
    }
    void SetFlySmoke(const zkDecl* smoke, int time) {
        flySmoke = smoke;
        flySmokeTime = time;
    }
    // Stores the handle without adding a light to the render world, so a test can pick a number
    // that is easy to recognise when it is freed.
    void SetLight(const renderLightParms_t& parms, int handle) {
        lightParms = parms;
        lightHandle = handle;
    }
    void SetOwnerHandle(int handle) { owner = handle; }
    void SetState(int newState) { state = newState; }

    int thinks = 0;
    int hooks = 0;
    traceResult_t hookTrace = {};
    zkEntity* hookIgnore = nullptr;
};

// The same for a crawling grenade, which thinks whatever it looks like.
class ProbeCrawler : public wqProjectileCrawlerGrenade {
    ZK_CLASS_PROTOTYPE(ProbeCrawler)

public:
    void Think() override { thinks++; }
    int thinks = 0;
};

// What splash damage reaches: the inflictor and attacker of each hit.
class SplashVictim : public zkEntity {
    ZK_CLASS_PROTOTYPE(SplashVictim)

public:
    // A hit reads like "shell by gunner damage_splash 1.000000". The scale comes last, so a test
    // can compare the start of the text and leave the scale open.
    void Damage(zkEntity* inflictor, zkEntity* attacker, const zkVec3&, const char* damageDefName, float scale,
                int) override {
        hits.push_back(std::string(inflictor != nullptr ? inflictor->GetName() : "none") + " by " +
                       (attacker != nullptr ? attacker->GetName() : "none") + " " + damageDefName + " " +
                       std::to_string(scale));
    }
    std::vector<std::string> hits;
};

}  // namespace

ZK_CLASS_DECLARATION(zkProjectile, ProbeProjectile)
ZK_END_CLASS
ZK_CLASS_DECLARATION(wqProjectileCrawlerGrenade, ProbeCrawler)
ZK_END_CLASS
ZK_CLASS_DECLARATION(zkEntity, SplashVictim)
ZK_END_CLASS

namespace {

using Keys = std::vector<std::pair<const char*, const char*>>;

class Projectiles : public MoverWorld {
protected:
    const char* MapName() const override { return "maps/hall"; }

    // The world is built first and the log cleared after it, so nothing noted during the build
    // counts towards a test.
    void SetUp() override {
        MoverWorld::SetUp();
        projectileLog.clear();
    }
    void TearDown() override {
        // Switched off before the world comes down, so the teardown does not run as a client even
        // when a test ended with the flag set.
        gameLocal.isClient = false;
        MoverWorld::TearDown();
        // The world goes first because its entities can still refer to the particle. The particle
        // is a member of the fixture, but its base was made with new and has to be deleted here;
        // deleting null does nothing, so tests without a particle need no special case.
        delete particle.base;
        particle.base = nullptr;
    }

    // T picks both the entity class and the type of the returned pointer. The cast is not checked
    // at run time, which holds as long as T declares its own Type.
    template <class T = ProbeProjectile>
    T* Spawn(const Keys& keys = {}, const char* name = "shot") {
        zkDict args;
        args.Set("name", name);
        args.Set("clipmodel", "models/test_box4");
        // Set after the defaults, so a key given by the test replaces the name or clip model
        // above.
        for (const auto& [key, value] : keys) {
            args.Set(key, value);
        }
        return static_cast<T*>(gameLocal.SpawnEntityType(T::Type, &args));
    }

    static int Queued(const zkEntity* ent, const zkEventDef& ev) { return zkEvent::NumQueuedEvents(ent, &ev); }
    // Jumps the clock and runs the events that are due, without a game frame, so nothing thinks on
    // the way.
    static void At(int time) {
        gameLocal.time = time;
        zkEvent::ServiceEvents();
    }

    // A particle declaration without stages under the name, found by the declaration manager.
    const zkDecl* EmptyParticle(const char* name) {
        // There is one particle per fixture, and this overwrites its base pointer. A test that
        // calls this again must delete the old base first, as the fizzle loop does at the end of
        // each round.
        particle.base = new NamedDeclBase(name, DECL_PARTICLE, 0, false);
        decls.particles[name] = &particle;
        return &particle;
    }

    // The save loaded over the hall; the game error it raises, "" when it loads.
    std::string LoadOverTheHall(const std::string& bytes) {
        zkFile_Memory file("save", bytes.data(), static_cast<int>(bytes.size()));
        try {
            // A refusal by return value and a thrown game error both come back as text, so callers
            // compare with "" for success and search the text for a reason.
            return gameLocal.InitFromSaveGame("maps/hall", &renderWorld, &soundWorld, &file) ? "" : "load refused";
        } catch (const zkException& error) {
            return error.error;
        }
    }

    zkDeclParticle particle;
};

TEST_F(Projectiles, TheBodyTakesACopyOfTheClipModelAndRestsWithoutContents) {
    // The mins and maxs keys describe a box of 3 units to each side, which the bounds checks read
    // back from the body.
    ProbeProjectile* shot =
        Spawn({{"origin", "10 20 -40"}, {"mins", "-3 -3 -3"}, {"maxs", "3 3 3"}, {"clipmodel", ""}});
    EXPECT_EQ(shot->GetPhysics(), &shot->GetRigidBody());
    const zkPhysics_RigidBody& body = shot->GetRigidBody();
    ASSERT_NE(body.GetClipModel(), nullptr);
    EXPECT_EQ(body.GetBounds().max, zkVec3(3, 3, 3));
    EXPECT_EQ(body.GetBounds().min, zkVec3(-3, -3, -3));
    // With no contents and an empty clip mask, the body neither blocks others nor is blocked, so a
    // shot that is spawned but not launched cannot disturb the room.
    EXPECT_EQ(body.GetContents(), 0);
    EXPECT_EQ(body.GetClipMask(), 0);
    EXPECT_TRUE(body.IsAtRest());
    EXPECT_EQ(body.GetOrigin(), zkVec3(10, 20, -40));
    EXPECT_TRUE(shot->IsNetworkSynced());
    EXPECT_EQ(shot->GetState(), zkProjectile::SPAWNED);
    EXPECT_EQ(shot->GetLightHandle(), -1);
}

TEST_F(Projectiles, AFizzleRunsOnceOnlyFromAFlightThatHasNotEnded) {
    // The first four rows are flights still open, one of them on a client; the last three have
    // ended and must stay exactly as they were.
    const struct {
        int state;
        bool client;
        bool fizzles;
    } cases[] = {
        {zkProjectile::SPAWNED, false, true},  {zkProjectile::CREATED, false, true},
        {zkProjectile::LAUNCHED, false, true}, {zkProjectile::LAUNCHED, true, true},
        {zkProjectile::FIZZLED, false, false}, {zkProjectile::EXPLODED, false, false},
        {zkProjectile::COLLIDED, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << c.state << (c.client ? " on a client" : ""));
        ProbeProjectile* shot = Spawn({{"origin", "0 0 0"}}, "fizzler");
        // Damage on, a trail time of 500 and a visible shot are the starting values, so both
        // outcomes show: a fizzle clears all three and an ignored one leaves the trail time at
        // 500.
        shot->entityFlags.takedamage = true;
        shot->SetFlySmoke(EmptyParticle("smoke/trail"), 500);
        shot->SetState(c.state);
        projectileLog.clear();
        gameLocal.isClient = c.client;
        // Sent twice on purpose. The first moves an open flight to FIZZLED, and the second then
        // meets a state that has ended, so the log keeps one pair of entries and the server one
        // queued removal.
        shot->ProcessEvent(&EV_Fizzle);
        shot->ProcessEvent(&EV_Fizzle);
        gameLocal.isClient = false;
        if (c.fizzles) {
            EXPECT_EQ(projectileLog, (std::vector<std::string>{"stop 3", "snd_fizzle 3"})) << "once";
            EXPECT_EQ(shot->GetState(), zkProjectile::FIZZLED);
            EXPECT_TRUE(shot->IsHidden());
            EXPECT_FALSE(shot->entityFlags.takedamage);
            EXPECT_EQ(shot->GetFlySmokeTime(), 0) << "the trail stops";
            EXPECT_EQ(Queued(shot, EV_ImmediateRemove), c.client ? 0 : 1) << "a client never removes it";
        } else {
            EXPECT_TRUE(projectileLog.empty());
            EXPECT_EQ(shot->GetState(), c.state);
            EXPECT_FALSE(shot->IsHidden());
            EXPECT_EQ(shot->GetFlySmokeTime(), 500);
            EXPECT_EQ(Queued(shot, EV_ImmediateRemove), 0);
        }
        // Deleted and taken out of the declaration table in each round, because the next round
        // makes a new base in the same particle.
        delete particle.base;
        particle.base = nullptr;
        decls.particles.clear();
        // Clears the shot away whether or not the fizzle queued a removal, so the next round can
        // use the name "fizzler" again.
        shot->PostEventMS(&EV_ImmediateRemove, 0);
        zkEvent::ServiceEvents();
    }
}

TEST_F(Projectiles, AFizzledProjectileGoesAfterItsRemoveTime) {
    // Without the key the delay is 1500 ms. For "250" the shot is still there at 249 and gone at
    // 250. For "0" it goes at once, and the -1 skips the check that it is still there.
    const struct {
        const char* removeTime;
        int stillThereAt;
        int goneAt;
    } cases[] = {{nullptr, 1499, 1500}, {"250", 249, 250}, {"0", -1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.removeTime != nullptr ? c.removeTime : "default");
        Keys keys;
        if (c.removeTime != nullptr) {
            keys.emplace_back("remove_time", c.removeTime);
        }
        Spawn(keys, "doomed")->Fizzle();
        // The clock stays where the last round left it, so the moments are counted from here and
        // not from zero.
        const int start = gameLocal.time;
        if (c.stillThereAt >= 0) {
            At(start + c.stillThereAt);
            EXPECT_NE(gameLocal.FindEntity("doomed"), nullptr);
        }
        At(start + c.goneAt);
        EXPECT_EQ(gameLocal.FindEntity("doomed"), nullptr);
    }
}

TEST_F(Projectiles, DeathDetonatesAtTheBodyOnlyWhenTheDefinitionSaysSo) {
    // No detonate_on_death key, so being killed ends in a fizzle and the hook stays untouched.
    ProbeProjectile* dud = Spawn({{"origin", "0 0 0"}}, "dud");
    dud->Killed(nullptr, nullptr, 10, vec3Zero, 0);
    EXPECT_EQ(dud->GetState(), zkProjectile::FIZZLED);
    EXPECT_EQ(dud->hooks, 0);

    ProbeProjectile* mine = Spawn({{"origin", "5 6 7"}, {"detonate_on_death", "1"}}, "mine");
    mine->SetState(zkProjectile::LAUNCHED);
    // Gives the body some speed, so that finding it at rest afterwards proves that the death
    // stopped it.
    mine->GetRigidBody().SetLinearVelocity(zkVec3(0, 0, 100));
    mine->Killed(nullptr, nullptr, 10, vec3Zero, 0);
    EXPECT_EQ(mine->hooks, 1);
    EXPECT_EQ(mine->hookIgnore, nullptr);
    // No collision took place, so the trace is built from the body: end point and contact point
    // are its origin, the fraction is 0 and the normal points straight up.
    EXPECT_EQ(mine->hookTrace.endpos, zkVec3(5, 6, 7));
    EXPECT_EQ(mine->hookTrace.c.point, zkVec3(5, 6, 7));
    EXPECT_EQ(mine->hookTrace.c.normal, zkVec3(0, 0, 1));
    EXPECT_EQ(mine->hookTrace.fraction, 0.0f);
    EXPECT_EQ(mine->hookTrace.c.entityNum, 0);
    EXPECT_TRUE(mine->GetRigidBody().IsAtRest());
    EXPECT_EQ(mine->GetState(), zkProjectile::LAUNCHED) << "the game's hook decides what follows";
    EXPECT_FALSE(mine->IsHidden());
}

TEST_F(Projectiles, SplashDamageOnRequestSparesTheNamedEntityAndNeedsADefinition) {
    // Both victims stand 20 units from the shell, well inside the radius of 64, so being named in
    // the event is the one reason why the second goes unhurt.
    decls.AddDefinitions("entityDef damage_splash { \"damage\" \"50\" \"radius\" \"64\" \"push\" \"0\" }\n");
    zkEntity* gunner = SpawnNamed("gunner");
    auto spawnVictim = [](const char* name, const char* origin) {
        zkDict args;
        args.Set("name", name);
        args.Set("origin", origin);
        args.Set("mins", "-4 -4 -4");
        args.Set("maxs", "4 4 4");
        auto* victim = static_cast<SplashVictim*>(gameLocal.SpawnEntityType(SplashVictim::Type, &args));
        victim->entityFlags.takedamage = true;
        return victim;
    };
    SplashVictim* near = spawnVictim("near", "20 0 -100");
    SplashVictim* spared = spawnVictim("spared", "-20 0 -100");
    ProbeProjectile* shell = Spawn({{"origin", "0 0 -100"}, {"def_splash_damage", "damage_splash"}}, "shell");
    // The owner is kept as a spawn id, and the damage has to turn it back into the gunner to name
    // him as the attacker.
    shell->SetOwnerHandle(gameLocal.GetSpawnId(gunner));
    shell->ProcessEvent(&EV_RadiusDamage, static_cast<zkEntity*>(spared));
    ASSERT_EQ(near->hits.size(), 1u);
    // Searching backwards from position 0 can match at the very start and nowhere else, so this is
    // a test for a prefix.
    EXPECT_EQ(near->hits[0].rfind("shell by gunner damage_splash", 0), 0u) << near->hits[0];
    EXPECT_TRUE(spared->hits.empty());

    ProbeProjectile* blank = Spawn({{"origin", "0 0 -100"}, {"def_splash_damage", ""}}, "blank");
    // A bare nullptr has a type of its own; the cast makes it an entity pointer, here meaning that
    // nobody is spared.
    blank->ProcessEvent(&EV_RadiusDamage, static_cast<zkEntity*>(nullptr));
    Spawn({{"origin", "0 0 -100"}}, "none")->ProcessEvent(&EV_RadiusDamage, static_cast<zkEntity*>(nullptr));
    EXPECT_EQ(near->hits.size(), 1u) << "no definition, no damage";
    EXPECT_TRUE(spared->hits.empty());
}

TEST_F(Projectiles, AStaleOwnerReadsAsNone) {
    zkEntity* gunner = SpawnNamed("gunner");
    ProbeProjectile* shot = Spawn();
    EXPECT_EQ(shot->GetOwner(), nullptr);
    shot->SetOwnerHandle(gameLocal.GetSpawnId(gunner));
    EXPECT_EQ(shot->GetOwner(), gunner);
    // The handle in the shot is not changed by the removal. It no longer leads to a living entity,
    // so the lookup gives null instead of a dangling pointer.
    gunner->PostEventMS(&EV_ImmediateRemove, 0);
    zkEvent::ServiceEvents();
    EXPECT_EQ(shot->GetOwner(), nullptr);
}

TEST_F(Projectiles, ScriptsReadTheStateNumber) {
    ProbeProjectile* shot = Spawn();
    for (int state = zkProjectile::SPAWNED; state <= zkProjectile::COLLIDED; state++) {
        shot->SetState(state);
        // Puts a value that is none of the tested states into the return slot, so an event that
        // returned nothing would show up instead of passing on a leftover.
        zkThread::ReturnFloat(-1.0f);
        shot->ProcessEvent(&EV_GetProjectileState);
        EXPECT_EQ(*gameLocal.program.GetReturnDef()->value.floatPtr, static_cast<float>(state));
    }
}

TEST_F(Projectiles, TheDefinitionGivesVelocityAndGravityForPrediction) {
    // Both helpers are static and read a dictionary alone, so no projectile has to exist. Missing
    // keys give zero vectors.
    zkDict def;
    EXPECT_EQ(zkProjectile::GetVelocity(&def), vec3Zero);
    EXPECT_EQ(zkProjectile::GetGravity(&def), vec3Zero);
    def.Set("velocity", "300 0 20");
    // The key holds a strength, not a direction: 800 becomes (0, 0, -800), pointing down.
    def.Set("gravity", "800");
    EXPECT_EQ(zkProjectile::GetVelocity(&def), zkVec3(300, 0, 20));
    EXPECT_EQ(zkProjectile::GetGravity(&def), zkVec3(0, 0, -800));
}

TEST_F(Projectiles, ClientPredictionThinksOnANewFrameWithAModelAndAHiddenOneStopsItsPhysics) {
    ProbeProjectile* shot = Spawn();
    ProbeCrawler* crawler = Spawn<ProbeCrawler>({}, "crawler");
    const auto predict = [&](bool newFrame) {
        gameLocal.isNewClientFrame = newFrame;
        shot->ClientPredictionThink();
        crawler->ClientPredictionThink();
        gameLocal.isNewClientFrame = true;
    };
    ASSERT_EQ(shot->GetRenderEntity()->hModel, nullptr);
    predict(true);
    EXPECT_EQ(shot->thinks, 0) << "no model";
    EXPECT_EQ(crawler->thinks, 1) << "a crawler thinks anyway";
    predict(false);
    EXPECT_EQ(crawler->thinks, 1) << "not on a repredicted frame";

    // Prediction asks here whether there is a model, so any address that is not null will do. It
    // is no real model, and the last line of the test takes it out again before the world is torn
    // down.
    auto* model = reinterpret_cast<zkRenderModel*>(&gameLocal);
    shot->GetRenderEntity()->hModel = model;
    shot->BecomeActive(THINK_PHYSICS);
    predict(true);
    EXPECT_EQ(shot->thinks, 1);
    EXPECT_NE(shot->thinkFlags & THINK_PHYSICS, 0);
    // Hiding does not stop the thinking, whose count still rises to 2; what the next prediction
    // drops is the physics flag set above.
    shot->Hide();
    predict(true);
    EXPECT_EQ(shot->thinks, 2);
    EXPECT_EQ(shot->thinkFlags & THINK_PHYSICS, 0) << "hidden: no more physics";
    shot->GetRenderEntity()->hModel = nullptr;
}

TEST_F(Projectiles, ASaveRestoresTheRecordWithANewLightAndOnePuffAndAFrameRuns) {
    ProbeProjectile* shot = Spawn({{"origin", "0 0 -60"}}, "saved");
    shot->SetOwnerHandle(gameLocal.GetSpawnId(SpawnNamed("gunner")));
    shot->SetState(zkProjectile::LAUNCHED);
    shot->SetFlySmoke(EmptyParticle("smoke/trail"), 0);
    renderLightParms_t light{};
    light.radiusExtents = zkVec3(40, 40, 40);
    shot->SetLight(light, 77);
    shot->GetRigidBody().SetLinearVelocity(zkVec3(50, 0, 0));
    const std::string bytes = Save();
    // Read between the save and the load, so a change in the seed can come from the load alone.
    const unsigned int seedBefore = gameLocal.random;
    ASSERT_EQ(LoadOverTheHall(bytes), "");
    // The load replaces the entities, so the old pointer must not be used any more and the shot is
    // looked up by name.
    auto* restored = static_cast<zkProjectile*>(gameLocal.FindEntity("saved"));
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->GetState(), zkProjectile::LAUNCHED);
    ASSERT_NE(restored->GetLightHandle(), -1) << "a new light";
    EXPECT_EQ(renderWorld.lightDefs[restored->GetLightHandle()].radiusExtents, zkVec3(40, 40, 40));
    const auto& calls = renderWorld.lightDefCalls;
    EXPECT_NE(std::find(calls.begin(), calls.end(), "free 77"), calls.end()) << "the old one went with its light";
    EXPECT_EQ(restored->GetFlySmoke(), &particle);
    // The physics pointer has to lead to the body inside the new object, not to that of the one
    // that was saved.
    EXPECT_EQ(restored->GetPhysics(), &restored->GetRigidBody());
    EXPECT_EQ(restored->GetOwner(), gameLocal.FindEntity("gunner"));
    EXPECT_NE(gameLocal.random, seedBefore) << "the puff drew its diversity";
    PlayAfterLoad();
    EXPECT_EQ(restored->GetState(), zkProjectile::LAUNCHED);
}

TEST_F(Projectiles, ASaveWithAStateNoProjectileHasFailsTheLoad) {
    ProbeProjectile* shot = Spawn({{"origin", "0 0 -60"}}, "hostile");
    // COLLIDED is the top of the range of states, so this save shows that the check on loading
    // still lets the highest valid state through.
    shot->SetState(zkProjectile::COLLIDED);
    const std::string good = Save();
    ASSERT_EQ(LoadOverTheHall(good), "");
    PlayAfterLoad();
    for (int bad : {6, 7, -1}) {
        auto* again = static_cast<ProbeProjectile*>(gameLocal.FindEntity("hostile"));
        ASSERT_NE(again, nullptr);
        again->SetState(bad);
        const std::string bytes = Save();
        // The bad state is needed just while the save is written; the shot still living in the
        // world gets a valid one back before the load begins.
        again->SetState(zkProjectile::COLLIDED);
        EXPECT_NE(LoadOverTheHall(bytes).find("has state"), std::string::npos) << bad;
        // A failed load leaves no world to go on with, so the good save is loaded again and the
        // next round finds a fresh "hostile".
        ASSERT_EQ(LoadOverTheHall(good), "");
    }
}

}  // namespace
