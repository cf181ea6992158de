// Damage from damage definitions: immunities and restrictions, health and
// its fractions, delayed damage, and the damage effects an animated entity
// keeps on its joints; where a hit wounds an entity.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "baselib/core/Exception.h"
#include "game/entity/AnimatedEntity.h"
#include "game/entity/EntityEventDefs.h"
#include "game/entity/EntityScriptEvents.h"
#include "game/GameCVars.h"
#include "game/entity/MatterTypes.h"
#include "game/gamesys/Event.h"
#include "game/actors/Actor.h"
#include "game/specific/entity/WoundManager.h"
#include "framework/TraceResult.h"
#include "framework/decl/types/DeclParticle.h"
#include "tests/game/anim/AnimFixture.h"

namespace {

// Stands in for both victim and attacker. Damage() reports back through the virtual Pain, Killed
// and DamageFeedback, and the probe keeps the amounts and culprits it is handed, so a test can
// tell a wound from a death and see the amount before health is clamped.
class EntityDamageProbe : public zkEntity {
    ZK_CLASS_PROTOTYPE(EntityDamageProbe)

public:
    void Spawn() {}
    void Save(zkSaveGame*) const {}
    void Restore(zkRestoreGame*) {}
    bool Pain(zkEntity*, zkEntity*, int damage, const zkVec3&, int) override {
        pains.push_back(damage);
        return true;
    }
    void Killed(zkEntity* inflictor, zkEntity* attacker, int damage, const zkVec3&, int) override {
        kills.push_back(damage);
        killer = attacker;
        killedBy = inflictor;
    }
    // The damage comes by reference, so a probe used as attacker can rewrite its own hit before
    // the victim loses health. The default of -1 leaves the amount alone; 0 turns a bullet's 5
    // into nothing.
    void DamageFeedback(zkEntity*, zkEntity*, int& damage) override { damage = feedbackDamage < 0 ? damage : feedbackDamage; }
    // Forwards an arriving EV_DamageEntity to DamageEntity with this probe as the source. The test
    // of delayed damage relies on it: there the hit lands while the event queue is serviced.
    void Event_DamageEntity(zkEntity* target, const char* damageDefName) { DamageEntity(target, damageDefName); }

    std::vector<int> pains;
    std::vector<int> kills;
    // Both stay null until Killed runs, so finding the world entity here shows that Damage() put
    // it in place of a null attacker and inflictor.
    zkEntity* killer = nullptr;
    zkEntity* killedBy = nullptr;
    int feedbackDamage = -1;
};

}  // namespace

// Ties EV_DamageEntity to the handler above and gives the probe its own type record. Probe()
// spawns through that record, which is what makes its static_cast valid.
ZK_CLASS_DECLARATION(zkEntity, EntityDamageProbe)
ZK_EVENT(EV_DamageEntity, EntityDamageProbe::Event_DamageEntity)
ZK_END_CLASS

namespace animtest {
namespace {

// The two paths must match the names SetUp registers with AddMesh and AddAnimFile, or the model
// has no joints to put effects on.
const char* const FIGURE_DEF =
    "{ mesh models/figure.md5mesh\n"
    "  anim walk models/walk.md5anim\n"
    "}";

class EntityDamageTest : public AnimTest {
protected:
    // The damage definitions, mesh, animation and model are registered before the map starts, so
    // they are there when a test spawns something. The clock is set last, to 1000, a value that
    // differs from the -1 and 0 the tests use as markers, so a time stamp of 1000 can only be a
    // new one.
    void SetUp() override {
        AnimTest::SetUp();
        animDecls.AddDefinitions(ReadTestData("game/def/damage.def"));
        const AnimSpec walk = MakeTwelveJointAnim(25, 0.0f, 32.0f);
        AddMesh("models/figure.md5mesh", walk.joints);
        AddAnimFile("models/walk.md5anim", walk);
        animDecls.AddModelDef("figure", FIGURE_DEF);
        StartTinyMap();
        gameLocal.time = 1000;
    }
    // Builds a probe that can be hurt. With the default health of 10 a bullet, which takes 5,
    // wounds it once and kills it with the second hit.
    static EntityDamageProbe* Probe(std::vector<std::pair<const char*, const char*>> pairs = {}, int health = 10) {
        zkDict args;
        for (const auto& [key, value] : pairs) {
            args.Set(key, value);
        }
        auto* ent = static_cast<EntityDamageProbe*>(gameLocal.SpawnEntityType(EntityDamageProbe::Type, &args));
        // These fields are written after the spawn so that nothing the spawn sets can override
        // them. The -1 in lastDamageTime shows whether a hit stamped the time at all.
        ent->entityFlags.takedamage = true;
        ent->health = health;
        ent->maxHealth = 100;
        ent->lastDamageTime = -1;
        return ent;
    }
    // The cast is unchecked: T has to be the class that the type record describes, or a class it
    // derives from.
    template <class T>
    static T* SpawnFigure(const zkTypeRecord& type, std::vector<std::pair<const char*, const char*>> pairs = {}) {
        zkDict args;
        args.Set("model", "figure");
        for (const auto& [key, value] : pairs) {
            args.Set(key, value);
        }
        return static_cast<T*>(gameLocal.SpawnEntityType(type, &args));
    }
    // A smoke system that goes on emitting for ten seconds from its start.
    const zkDecl* LastingSmoke() {
        // Each call appends one more stage to the same member, so a test should call this once.
        // The list receives a pointer from new, and the declaration is a fixture member because
        // the stage has to stay valid for longer than the test body.
        auto* stage = new zkParticleStage;
        // This is only a non-null address with no zkMaterial behind it, so nothing may read
        // material data through it.
        stage->material = reinterpret_cast<const zkMaterial*>(&lastingSmoke);
        stage->count = 4;
        // The same ten seconds as cycleMs, given here in seconds and below in milliseconds; change
        // the two together.
        stage->time = 10.0f;
        stage->cycleMs = 10000;
        lastingSmoke.stages.Append(stage);
        return &lastingSmoke;
    }
    // Outlives the test's map, whose smoke pool keeps its stage.
    zkDeclParticle lastingSmoke;

    // Walks the singly linked list from its head. An effect that has ended still counts until an
    // update unlinks it.
    static int Count(const zkAnimatedEntity* ent) {
        int count = 0;
        for (auto* effect = ent->damageEffects; effect != nullptr; effect = effect->next) {
            count++;
        }
        return count;
    }
};

TEST_F(EntityDamageTest, ImmunitiesAndRestrictionsDecideWhatHurts) {
    // Names compare without regard to case, and each key that begins with the prefix adds a name:
    // immunity_b alone is enough to stop the bullet although immunity_a names fire. onlyDamagedBy
    // works the other way round and blocks whatever it doesn't name.
    const struct {
        std::vector<std::pair<const char*, const char*>> keys;
        const char* damageDef;
        bool hurts;
    } cases[] = {
        {{}, "damage_bullet", true},
        {{{"immunity", "DAMAGE_BULLET"}}, "damage_bullet", false},
        {{{"immunity_a", "damage_fire"}, {"immunity_b", "Damage_Bullet"}}, "damage_bullet", false},
        {{{"immunity_a", ""}, {"immunity_b", "damage_bullet"}}, "damage_bullet", true},
        {{{"onlyDamagedBy", "DAMAGE_FIRE"}}, "damage_bullet", false},
        {{{"onlyDamagedBy", "DAMAGE_FIRE"}}, "damage_Fire", true},
        {{{"onlyDamagedBy_a", ""}, {"onlyDamagedBy_b", "damage_bullet"}}, "damage_bullet", false},
    };
    for (const auto& c : cases) {
        // A fresh probe for each row, so health below 10 can only come from this row's hit.
        EntityDamageProbe* ent = Probe(c.keys);
        ent->Damage(nullptr, nullptr, vec3Zero, c.damageDef, 1.0f, -1);
        EXPECT_EQ(ent->health < 10, c.hurts) << c.damageDef << " " << c.keys.size();
        EXPECT_EQ(ent->lastDamageTime, 1000) << "blocked hits stamp the time too";
    }
}

TEST_F(EntityDamageTest, HealthFallsToPainAndToAFloorOfMinus999AtDeath) {
    EntityDamageProbe* ent = Probe();
    ent->Damage(nullptr, nullptr, vec3Zero, "damage_bullet", 9.0f, -1);
    EXPECT_EQ(ent->health, 5) << "the scale is not used";
    EXPECT_EQ(ent->pains, std::vector<int>{5});
    // 5 - 5000 would be -4995, but health stops at -999. Killed still receives the full 5000, so
    // the clamp applies to the health and not to the reported damage.
    ent->Damage(nullptr, nullptr, vec3Zero, "damage_crushing", 1.0f, -1);
    EXPECT_EQ(ent->health, -999);
    EXPECT_EQ(ent->kills, std::vector<int>{5000});
    EXPECT_EQ(ent->killer, gameLocal.entities[WORLD_ENTITY_NUMBER]) << "a missing attacker is the world";
    EXPECT_EQ(ent->killedBy, gameLocal.entities[WORLD_ENTITY_NUMBER]);
}

// Damage definitions may hold any int: a second hit of the largest on an entity already at the
// floor leaves it there instead of wrapping its health round to a large positive number.
TEST_F(EntityDamageTest, TheLargestDamageOnADeadEntityKeepsItAtTheFloor) {
    animDecls.AddDefinitions("entityDef damage_limitless { \"damage\" \"2147483647\" }\n");
    EntityDamageProbe* ent = Probe();
    // The first hit still fits an int: 10 - 2147483647 is -2147483637, then raised to -999. The
    // second does not: -999 - 2147483647 is -2147484646, below the smallest int, and wrapped round
    // it would read as 2147482650. The subtraction therefore needs care before the clamp, not
    // after it.
    for (int hit = 1; hit <= 2; hit++) {
        ent->Damage(nullptr, nullptr, vec3Zero, "damage_limitless", 1.0f, -1);
        EXPECT_EQ(ent->health, -999) << hit;
        // Killed runs again for a hit on an entity that is already dead, so an override has to
        // cope with repeated calls.
        EXPECT_EQ(ent->kills.size(), static_cast<size_t>(hit));
    }
}

TEST_F(EntityDamageTest, NothingHappensWithoutDamageAndAnUnknownDefIsAnError) {
    EntityDamageProbe* attacker = Probe();
    // As the attacker, this probe cuts its own bullet to 0, which tests the path where feedback
    // cancels a hit whose definition does have damage.
    attacker->feedbackDamage = 0;
    EntityDamageProbe* ent = Probe();
    ent->Damage(attacker, attacker, vec3Zero, "damage_bullet", 1.0f, -1);
    ent->Damage(nullptr, nullptr, vec3Zero, "damage_harmless", 1.0f, -1);
    EXPECT_EQ(ent->health, 10);
    EXPECT_TRUE(ent->pains.empty());
    // The time is stamped even though neither hit took health; the stamp does not depend on the
    // final amount.
    EXPECT_EQ(ent->lastDamageTime, 1000);

    ent->entityFlags.takedamage = false;
    // The hits above left 1000 here. Back at -1, the field shows that an entity with takedamage
    // off is skipped before even the stamp.
    ent->lastDamageTime = -1;
    ent->Damage(nullptr, nullptr, vec3Zero, "damage_bullet", 1.0f, -1);
    EXPECT_EQ(ent->lastDamageTime, -1);
    // Switched on again first, so that the client check is the only thing left that can stop the
    // next hit.
    ent->entityFlags.takedamage = true;
    gameLocal.isClient = true;
    ent->Damage(nullptr, nullptr, vec3Zero, "damage_bullet", 1.0f, -1);
    // The flag is global, so it goes back at once; otherwise the unknown definition below would be
    // tried as a client too.
    gameLocal.isClient = false;
    EXPECT_EQ(ent->health, 10) << "clients take no damage";

    // An unknown name is a hard error here, unlike in DelayDamageEntity, which only prints a
    // message.
    EXPECT_THROW(ent->Damage(nullptr, nullptr, vec3Zero, "damage_none_such", 1.0f, -1), zkException);
    EXPECT_NE(Output().find("Unknown damageDef 'damage_none_such'"), std::string::npos);
}

TEST_F(EntityDamageTest, HealthIsCappedAndItsFractionsNeverDivideByZero) {
    EntityDamageProbe* ent = Probe({}, 50);
    ent->lastHealTime = -1;
    ent->SetHealth(40);
    EXPECT_EQ(ent->lastHealTime, -1) << "a fall is no heal";
    // The request goes from 40 up to 500, is cut to maxHealth at 100, and as a rise it stamps the
    // heal time.
    ent->SetHealth(500);
    EXPECT_EQ(ent->health, 100);
    EXPECT_EQ(ent->lastHealTime, 1000);
    // Written directly, without SetHealth, to set up the fractions: 25 of 100 is 0.25 left and
    // 0.75 lost.
    ent->health = 25;
    EXPECT_FLOAT_EQ(ent->GetHealthFraction(), 0.25f);
    EXPECT_FLOAT_EQ(ent->GetDamageFraction(), 0.75f);
    // Health is still 25, so an unguarded 25 / 0 would give infinity instead of 0.
    ent->maxHealth = 0;
    EXPECT_EQ(ent->GetHealthFraction(), 0.0f);
}

TEST_F(EntityDamageTest, DamageEntityHurtsItsTargetAndDelaysWaitForTheirTime) {
    EntityDamageProbe* source = Probe();
    EntityDamageProbe* target = Probe();
    // A null target is accepted and ignored.
    source->DamageEntity(nullptr, "damage_bullet");
    source->DamageEntity(target, "damage_bullet");
    EXPECT_EQ(target->health, 5);

    // The name is checked when the delay is asked for, not when it runs out, so the caller gets a
    // message instead of an exception from the event queue later.
    source->DelayDamageEntity(target, "damage_none_such", 0.5f);
    EXPECT_NE(Output().find("delayDamageEntity: invalid damage type: damage_none_such"), std::string::npos);
    source->DelayDamageEntity(target, "damage_bullet", 0.5f);
    // Half a second after 1000 is 1500, so one millisecond earlier the event must still be
    // waiting.
    gameLocal.time = 1499;
    zkEvent::ServiceEvents();
    EXPECT_EQ(target->health, 5);
    gameLocal.time = 1500;
    zkEvent::ServiceEvents();
    // 5 - 5 is exactly 0, and that already counts as death: Killed gets the hit, not Pain.
    EXPECT_EQ(target->health, 0);
    EXPECT_EQ(target->kills, std::vector<int>{5});
}

TEST_F(EntityDamageTest, MaterialsWithoutASurfaceTypeShowMetalOnFiguresAndFleshOnActors) {
    const zkDecl* fleshOnly = declManager->FindType(DECL_ENTITYDEF, "damage_fleshonly", false);
    ASSERT_NE(fleshOnly, nullptr);
    auto* figure = SpawnFigure<zkAnimatedEntity>(zkAnimatedEntity::Type);
    auto* actor = SpawnFigure<zkActor>(zkActor::Type, {{"scriptobject", "creature"}});
    // Joints 0 to 11 exist, which makes joint 4 below a valid one. Without this check a model that
    // failed to load would look like a missing effect.
    ASSERT_EQ(actor->GetRenderEntity()->numJoints, 12);
    // The null material leaves the surface to the entity's own fallback. Both calls pass the same
    // definition, so the different counts come from the fallback alone.
    figure->ApplySurfaceDamageEffect(4, zkVec3(1, 0, 0), zkVec3(0, 0, 1), zkVec3(1, 0, 0), fleshOnly, nullptr);
    actor->ApplySurfaceDamageEffect(4, zkVec3(1, 0, 0), zkVec3(0, 0, 1), zkVec3(1, 0, 0), fleshOnly, nullptr);
    EXPECT_EQ(Count(figure), 0) << "metal has no smoke in this def";
    ASSERT_EQ(Count(actor), 1);
    EXPECT_EQ(actor->damageEffects->jointNum, 4);
    EXPECT_EQ(actor->damageEffects->startTime, 1000);

    // The entity's own keys come before the damage def's.
    auto* smoky = SpawnFigure<zkAnimatedEntity>(zkAnimatedEntity::Type, {{"smoke_wound_metal", "smoke_own"}});
    // The key looked up is smoke_wound_ plus the surface, here metal. The definition has no smoke
    // for metal, as the first figure showed, so this effect can only come from the entity's own
    // key.
    smoky->ApplySurfaceDamageEffect(2, vec3Zero, vec3Zero, vec3Zero, fleshOnly, nullptr);
    EXPECT_EQ(Count(smoky), 1);
    smoky->ApplySurfaceDamageEffect(99, vec3Zero, vec3Zero, vec3Zero, fleshOnly, nullptr);
    EXPECT_EQ(Count(smoky), 1) << "no such joint";
}

TEST_F(EntityDamageTest, FinishedSmokeIsFreedEvenWithBloodEffectsOff) {
    const zkDecl* bullet = declManager->FindType(DECL_ENTITYDEF, "damage_bullet", false);
    auto* figure = SpawnFigure<zkAnimatedEntity>(zkAnimatedEntity::Type);
    figure->ApplySurfaceDamageEffect(1, vec3Zero, vec3Zero, vec3Zero, bullet, nullptr);
    figure->ApplySurfaceDamageEffect(2, vec3Zero, vec3Zero, vec3Zero, bullet, nullptr);
    ASSERT_EQ(Count(figure), 2);
    // New effects go in at the head of the list, so this is the one on joint 2. A startTime of 0
    // marks an effect as ended, and the next update frees it.
    figure->damageEffects->startTime = 0;
    {
        const ScopedCVarValue off(g_bloodEffects, 0);
        figure->UpdateDamageEffects();
        EXPECT_EQ(Count(figure), 1) << "the finished one goes, the other waits";
        EXPECT_EQ(figure->damageEffects->jointNum, 1);
        EXPECT_EQ(figure->damageEffects->startTime, 1000) << "not emitted while off";
    }
    const ScopedCVarValue on(g_bloodEffects, 1);
    // An effect leaves in two updates: this one finds no more smoke and sets startTime to 0, and
    // the following one unlinks it.
    figure->UpdateDamageEffects();
    EXPECT_EQ(figure->damageEffects->startTime, 0) << "nothing emits it here: it ends";
    figure->UpdateDamageEffects();
    EXPECT_EQ(Count(figure), 0);
}

TEST_F(EntityDamageTest, SmokeOnAJointTheModelNoLongerHasEnds) {
    const zkDecl* bullet = declManager->FindType(DECL_ENTITYDEF, "damage_bullet", false);
    auto* figure = SpawnFigure<zkAnimatedEntity>(zkAnimatedEntity::Type);
    figure->ApplySurfaceDamageEffect(2, vec3Zero, vec3Zero, vec3Zero, bullet, nullptr);
    ASSERT_EQ(Count(figure), 1);
    // The definition's own smoke would end at the first update, as in the test above. With a
    // system that lasts ten seconds, only the lost joint can end it.
    figure->damageEffects->particle = LastingSmoke();
    const ScopedCVarValue on(g_bloodEffects, 1);
    gameLocal.time = 1100;
    figure->UpdateDamageEffects();
    ASSERT_EQ(figure->damageEffects->startTime, 1000) << "the joint is there: the smoke goes on";
    figure->SetModel("");
    // The joint is looked up again on every update. With joint 2 gone the smoke is ended 100 ms
    // into its ten seconds, and the next update frees it.
    figure->UpdateDamageEffects();
    EXPECT_EQ(figure->damageEffects->startTime, 0);
    figure->UpdateDamageEffects();
    EXPECT_EQ(Count(figure), 0);
}

// A wound manager that keeps the wounds it is asked to show and says when it goes.
class RecordingWounds : public wqWoundManagerRenderEntity {
public:
    // The flag belongs to the caller and must outlive the manager, since the destructor writes to
    // it.
    RecordingWounds(zkEntity* owner, bool* deleted) : wqWoundManagerRenderEntity(owner), deleted(deleted) {}
    ~RecordingWounds() override { *deleted = true; }
    // Keeps the address of the damage dictionary, so a test can check that it is the definition's
    // own and not a copy. The prefix is copied into a string, as its characters may not last
    // beyond the call.
    void ApplyWound(const zkDict& damage, const char* prefix, int joint, const zkVec3& origin,
                    const zkVec3& direction) override {
        wounds.push_back({&damage, prefix, joint, origin, direction});
    }
    struct Wound {
        const zkDict* damage;
        std::string prefix;
        int jointNum;
        zkVec3 origin, dir;
    };
    std::vector<Wound> wounds;

private:
    bool* deleted;
};

TEST_F(EntityDamageTest, AHitLandsOnTheJointOfANegativeContactAtTheContactPoint) {
    // A negative contact id holds a joint as -1 - id: -1 is joint 0 and -4 is joint 3. Zero and
    // positive ids name no joint and give -1.
    const struct {
        int contactId;
        int jointNum;
    } cases[] = {{-1, 0}, {-4, 3}, {0, -1}, {7, -1}};
    EntityDamageProbe* ent = Probe();
    wqWoundManagerRenderEntity* wounds = ent->GetWoundManager();
    ASSERT_NE(wounds, nullptr);
    EXPECT_EQ(wounds, ent->GetWoundManager()) << "made once, on first use";
    EXPECT_EQ(wounds->Owner(), ent);
    for (const auto& c : cases) {
        traceResult_t hit{};
        hit.c.contactId = c.contactId;
        hit.c.point = zkVec3(1, 2, 3);
        hit.c.normal = zkVec3(0, 0, 1);
        // Starts at a value that no row expects, so a call that leaves it unset fails.
        int joint = 99;
        zkVec3 point, normal, dir;
        // The velocity (0, 30, 40) has length 50, so its direction is (0, 0.6, 0.8).
        wounds->DecodeImpact(hit, zkVec3(0, 30, 40), joint, point, normal, dir);
        EXPECT_EQ(joint, c.jointNum) << c.contactId;
        EXPECT_EQ(point, zkVec3(1, 2, 3));
        EXPECT_EQ(normal, zkVec3(0, 0, 1));
        EXPECT_TRUE(dir.Compare(zkVec3(0, 0.6f, 0.8f), 1e-6f)) << "the velocity's direction";
    }
}

TEST_F(EntityDamageTest, ALocalWoundReachesTheWoundManagerWithTheDamageAndTheEntitysMatter) {
    bool deleted = false;
    EntityDamageProbe* ent = Probe({{"matter", "Glass"}});  // matter names ignore case
    auto* wounds = new RecordingWounds(ent, &deleted);
    // The entity owns the manager from here on and deletes it. Setting it before any wound
    // matters, because the entity makes its own on first use.
    ent->woundManager = wounds;
    const zkDecl* bullet = declManager->FindType(DECL_ENTITYDEF, "damage_bullet", false);
    ASSERT_NE(bullet, nullptr);
    ent->AddLocalMatterWound(2, zkVec3(4, 5, 6), zkVec3(1, 0, 0), zkVec3(0, 1, 0), bullet->GetIndex(), nullptr);
    ent->AddLocalMatterWound(2, zkVec3(4, 5, 6), zkVec3(1, 0, 0), zkVec3(0, 1, 0), -1, nullptr);
    ASSERT_EQ(wounds->wounds.size(), 1u) << "an index that names no definition shows nothing";
    EXPECT_EQ(wounds->wounds[0].damage, gameLocal.FindEntityDefDict("damage_bullet", false));
    // The prefix is built from the matter's own lower-case name, not from the spelling in the
    // spawn argument.
    EXPECT_EQ(wounds->wounds[0].prefix, "fx_wound_glass");
    EXPECT_EQ(wounds->wounds[0].jointNum, 2);
    EXPECT_EQ(wounds->wounds[0].origin, zkVec3(4, 5, 6));
    // Deleted by hand so that the flag can be read while it is still in scope.
    delete ent;
    EXPECT_TRUE(deleted) << "the entity deletes its wound manager";
}

}  // namespace
}  // namespace animtest
