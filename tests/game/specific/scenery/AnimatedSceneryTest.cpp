// The animated scenery on the tiny map, on a plant model whose skeleton has
// a "PodPosition" joint: the pod spawner growing a pod at that joint,
// showing it, dropping it at 3.7 s and growing the next once it is gone, and
// never dropping without its spawn anim; its pain; the egg spawner's launch
// anim; and the gibbable prop's idle, pain and fade, its burst along its
// thinnest axis, removal or respawn, and saved fields.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/gamesys/Event.h"
#include "game/physics/Physics.h"
#include "game/specific/entity/FxInfo.h"
#include "game/specific/entity/GameEvents.h"
#include "game/specific/scenery/EntitySpawner.h"
#include "game/specific/scenery/Egg.h"
#include "game/specific/scenery/Pod.h"
#include "tests/game/specific/world/WorldPiecesFixture.h"
#include "tests/game/specific/scenery/ScenerySpies.h"

// Plays small entities on made-up plant models and checks what they do at set times on the game
// clock. The fixture registers models, anims and entity defs in SetUp, and its factory methods
// spawn an entity from default keys plus those of the test. A test then drives it by events or by
// direct calls to Damage, Killed and Pain, steps the clock, and reads back state, sounds and
// anims. Effects and target activations go to a log shared with the spies, which is emptied before
// each test. Times are relative to a moment noted in the test, so the order of noting, acting and
// running matters.
extern const zkEventDef EV_Activate;

namespace {

// A gibbable whose burst effects are noted with their normal.
class GibbableFxSpy : public wqGibbable {
    ZK_CLASS_PROTOTYPE(GibbableFxSpy)

public:
    // Takes the place of the real effect, as the base method is not called, and writes one log
    // line: entity name, effect name, normal without decimals, and whether the effect goes when
    // done. A burst normal of (0, -1, 0) is thus logged as "growth fx fx/gib 0 -1 0 once", the
    // exact text the tests look for.
    void SpawnFxAndNotify(const char* fxName, const zkVec3&, const zkMat3&, const wqFxInfo* info, const zkEventDef*,
                          bool) override {
        // Starts at zero so that an effect sent without a normal would be logged as "0 0 0" and
        // not with stray values.
        zkVec3 normal = vec3Zero;
        info->GetVector(wqFxInfo::VECTOR_NORMAL, normal);
        scenerytest::Log().push_back(std::string(GetName()) + " fx " + fxName + " " + normal.ToString(0) +
                                     (info->GetRemoveWhenDone() ? " once" : " kept"));
    }
};

}  // namespace

ZK_CLASS_DECLARATION(wqGibbable, GibbableFxSpy)
ZK_END_CLASS

namespace {

using namespace worldpieces;
using scenerytest::CountLogged;
using scenerytest::Logged;

// Both lengths come to whole frames at the 24 per second used in SetUp, 36 and 18, so the anims
// last exactly this long and the tests can use the constants as end times.
constexpr int SPAWN_MS = 1500;
constexpr int LAUNCH_MS = 750;

class AnimatedScenery : public WorldPiecesTest {
protected:
    // The base SetUp goes first because the declarations and files are added to what it prepares,
    // and Begin goes last so that the map starts with them in place.
    void SetUp() override {
        WorldPiecesTest::SetUp();
        animtest::AnimSpec plant = animtest::MakeWalk(2, 0.0f);
        // The joint is renamed in the mesh here and again in each anim below, at the same index,
        // so that the skeletons agree by name.
        plant.joints[2].name = "PodPosition";
        AddMesh("models/plant.md5mesh", plant.joints);
        std::string def = "{ mesh models/plant.md5mesh\n";
        const struct {
            const char* name;
            int lengthMs;
        } anims[] = {{"idle", IDLE_MS}, {"pain", PAIN_MS}, {"spawn", SPAWN_MS}, {"launch", LAUNCH_MS}};
        for (const auto& anim : anims) {
            // One frame more than the intervals: 1500 * 24 / 1000 + 1 gives 37 frames, which are
            // 36 intervals of 1/24 s, or 1.5 s. The division is in whole numbers, so a length that
            // is no multiple of a frame would come out shorter.
            animtest::AnimSpec spec = animtest::MakeWalk(anim.lengthMs * 24 / 1000 + 1, 0.0f);
            spec.joints[2].name = "PodPosition";
            const std::string path = std::string("models/plant_") + anim.name + ".md5anim";
            AddAnimFile(path, spec);
            def += std::string("  anim ") + anim.name + " " + path + "\n";
        }
        pieceDecls.AddModelDef("plant", def + "}");
        // The same mesh and joint but no anims at all, for a spawner that can grow a pod and has
        // nothing to play.
        pieceDecls.AddModelDef("plant_bare", "{ mesh models/plant.md5mesh\n}");
        // Pod and egg get a small clip model. The pod has no gravity but an initial downward
        // velocity, and the egg's long hatch time keeps it an egg while the test looks at it.
        pieceDecls.AddDefinitions(
            "entityDef scenery_pod { \"spawnclass\" \"wqPod\" \"clipmodel\" \"models/test_box4\" \"gravity\" \"0\" "
            "\"init_velocity\" \"0 0 -30\" }\n"
            "entityDef scenery_gibburst { \"spawnclass\" \"wqDebrisSpawner\" \"duration\" \"1\" }\n"
            "entityDef scenery_egg { \"spawnclass\" \"wqEgg\" \"clipmodel\" \"models/test_box4\" \"nodrop\" \"1\" "
            "\"secondsBeforeHatch\" \"100\" }\n");
        pieceDecls.soundShaders = {"plant_grow", "plant_hurt", "gib_splat", "egg_spit"};
        // The log outlives a single test, so lines left by an earlier one would upset the counts
        // and searches.
        scenerytest::Log().clear();
        Begin();
    }
    // The extra keys are appended after the defaults, and a test that gives "model" again relies
    // on the later value winning. "spawn_health" is meant for the pod, not for the plant.
    wqPodSpawner* Plant(const Keys& extra) {
        Keys keys = {{"name", "plant"},        {"model", "plant"},         {"origin", "0 0 100"},
                     {"mins", "-16 -16 -16"},  {"maxs", "16 16 16"},        {"def_pod", "scenery_pod"},
                     {"spawn_health", "30"},   {"snd_spawn", "plant_grow"}, {"snd_pain", "plant_hurt"}};
        keys.insert(keys.end(), extra.begin(), extra.end());
        return Spawn<wqPodSpawner>(keys);
    }
    // A flat prop, 32 by 32 by 4 units, so its own z axis is the thinnest. The third row of the
    // rotation is (0, -1, 0), which turns that axis to the world's negative y; the burst normal
    // expected in the tests comes from there.
    GibbableFxSpy* Growth(const Keys& extra) {
        Keys keys = {{"name", "growth"},
                     {"model", "blob"},
                     {"origin", "40 0 8"},
                     {"mins", "-16 -16 -2"},
                     {"maxs", "16 16 2"},
                     {"rotation", "1 0 0 0 0 1 0 -1 0"},
                     {"health", "20"},
                     {"target", "witness"},
                     {"snd_gib", "gib_splat"},
                     {"fx_gib", "fx/gib"},
                     {"def_debrisspawner", "scenery_gibburst"}};
        keys.insert(keys.end(), extra.begin(), extra.end());
        return Spawn<GibbableFxSpy>(keys);
    }
    // Walks the whole spawned list and compares def names, so an entity that is hidden or bound
    // still counts.
    static int Count(const char* defName) {
        int count = 0;
        for (zkEntity* ent = gameLocal.spawnedList.Next(); ent != nullptr; ent = ent->spawnedNode.Next()) {
            count += std::string(ent->GetEntityDefName()) == defName ? 1 : 0;
        }
        return count;
    }
    static bool Has(const std::vector<std::string>& list, const std::string& item) {
        for (const std::string& s : list) {
            if (s == item) {
                return true;
            }
        }
        return false;
    }
};

// One full cycle against the clock: growth begins, the pod shows within 500 ms, the anim ends at
// 1500 ms, the pod drops at 3700 ms, and the next growth waits for the removal of the first pod.
TEST_F(AnimatedScenery, APodGrowsAtTheJointShowsDropsAndTheNextFollowsItsRemoval) {
    wqPodSpawner* plant = Plant({{"spawndelay", "1"}, {"population", "1"}, {"start_on", "1"}});
    EXPECT_FALSE(plant->entityFlags.takedamage);
    EXPECT_EQ(plant->GetPhysics()->GetContents(), CONTENTS_BODY);
    const int born = gameLocal.time;
    RunUntil(born + 2000);
    ASSERT_TRUE(plant->IsBusy());
    // The later times count from here, as the growth has just begun in this frame: the spawn anim
    // and its sound have started and the pod is still hidden.
    const int grown = gameLocal.time;
    EXPECT_EQ(plant->GetMineCount(), 1);
    EXPECT_EQ(CurrentAnim(plant), Anim(plant, "spawn"));
    EXPECT_TRUE(Has(Starts(plant), "plant_grow@0/0"));
    wqPod* pod = plant->GetPod();
    ASSERT_NE(pod, nullptr);
    EXPECT_EQ(pod->GetBindMaster(), plant);
    EXPECT_STREQ(pod->spawnArgs.GetString("health"), "30") << "\"spawn_\" keys reach the pod";
    EXPECT_STREQ(pod->spawnArgs.GetString("nodrop"), "1");
    EXPECT_FALSE(pod->entityFlags.takedamage);
    EXPECT_EQ(pod->GetSpawner(), plant);
    EXPECT_TRUE(pod->IsHidden());
    // Asks for a second pod while the first is growing; the request must leave the count alone.
    plant->ProcessEvent(&EV_WqSpawnMine);
    EXPECT_EQ(plant->GetMineCount(), 1) << "one pod grows at a time";

    RunUntil(grown + 500);
    EXPECT_FALSE(pod->IsHidden());
    RunUntil(grown + SPAWN_MS);
    // Busy ends with the spawn anim, 2.2 s before the drop, so a spawner that is not busy may
    // still hold its pod.
    EXPECT_FALSE(plant->IsBusy());
    EXPECT_EQ(CurrentAnim(plant), Anim(plant, "idle"));
    EXPECT_EQ(pod->GetBindMaster(), plant) << "held until 3.7 s";
    RunUntil(grown + 3700);
    EXPECT_EQ(pod->GetBindMaster(), nullptr);
    EXPECT_TRUE(pod->entityFlags.takedamage);
    EXPECT_FLOAT_EQ(pod->GetRenderEntity()->materialParms[9], 16.0f) << "the drop deform";

    const int gone = gameLocal.time;
    // The removal is posted, not done on the spot, so a frame has to run before the count and the
    // pod pointer are cleared.
    pod->PostEventMS(&EV_ImmediateRemove, 0);
    RunFor(16);
    EXPECT_EQ(plant->GetMineCount(), 0);
    EXPECT_EQ(plant->GetPod(), nullptr);
    // The spawn delay is one second; the 16 ms on top leave room for the frame in which the posted
    // removal is carried out.
    RunUntil(gone + 1000 + 16);
    EXPECT_TRUE(plant->IsBusy()) << "the next pod grows a spawn delay after the removal";
    EXPECT_EQ(plant->GetMineCount(), 1);
}

// Five seconds are well past the 3.7 s of a normal drop. The pod stays bound and the spawner stays
// busy, so with this model the first pod is also the last.
TEST_F(AnimatedScenery, WithoutASpawnAnimThePodIsNeverDropped) {
    wqPodSpawner* plant = Plant({{"model", "plant_bare"}});
    plant->ProcessEvent(&EV_WqSpawnMine);
    wqPod* pod = plant->GetPod();
    ASSERT_NE(pod, nullptr);
    RunFor(5000);
    EXPECT_EQ(pod->GetBindMaster(), plant);
    EXPECT_TRUE(plant->IsBusy());
}

// Lethal damage leaves the health at 10, yet the pain anim and sound start at once, and the idle
// takes over again when the pain anim has run out.
TEST_F(AnimatedScenery, APodSpawnerFlinchesButTakesNoDamage) {
    wqPodSpawner* plant = Plant({{"health", "10"}});
    RunFor(16);
    plant->Damage(nullptr, nullptr, vec3Zero, "damage_lethal", 1.0f, 0);
    EXPECT_EQ(plant->health, 10);
    EXPECT_EQ(CurrentAnim(plant), Anim(plant, "pain"));
    EXPECT_TRUE(Has(Starts(plant), "plant_hurt@0/0"));
    RunFor(PAIN_MS + 16);
    EXPECT_EQ(CurrentAnim(plant), Anim(plant, "idle"));
}

TEST_F(AnimatedScenery, TheEggSpawnerPlaysItsLaunchAnimForEachEgg) {
    auto* layer = Spawn<wqEggSpawner>({{"name", "layer"},
                                        {"model", "plant"},
                                        {"origin", "0 0 100"},
                                        {"mins", "-8 -8 -8"},
                                        {"maxs", "8 8 8"},
                                        {"def_egg", "scenery_egg"},
                                        {"snd_spawn", "egg_spit"}});
    RunFor(16);
    EXPECT_EQ(CurrentAnim(layer), Anim(layer, "idle"));
    // The cast gives the null activator the entity pointer type that the event's argument needs.
    // No frame runs before the checks, so anim, egg and sound must all come from the activation
    // itself.
    layer->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(nullptr));
    EXPECT_EQ(CurrentAnim(layer), Anim(layer, "launch"));
    EXPECT_EQ(Count("scenery_egg"), 1);
    EXPECT_TRUE(Has(Starts(layer), "egg_spit@0/0"));
    RunFor(LAUNCH_MS + 16);
    EXPECT_EQ(CurrentAnim(layer), Anim(layer, "idle"));
}

// The activation hides the prop, makes it non-solid, fires its target and starts its effects in
// the same call, while the entity itself lives on for 200 ms.
TEST_F(AnimatedScenery, AGibbableBurstsAlongItsThinnestAxisAndIsRemoved) {
    Spawn<SceneryHitNotes>({{"name", "witness"}, {"origin", "-40 0 8"}, {"mins", "-4 -4 -4"}, {"maxs", "4 4 4"}});
    GibbableFxSpy* growth = Growth({});
    EXPECT_EQ(growth->GetPhysics()->GetContents(), wqGibbable::SOLID_CONTENTS);
    EXPECT_TRUE(growth->entityFlags.takedamage);
    // The idle anim does not start at spawn but after this delay.
    RunFor(wqGibbable::IDLE_DELAY_MS);
    EXPECT_EQ(CurrentAnim(growth), Anim(growth, "idle"));

    const int burst = gameLocal.time;
    growth->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(nullptr));
    EXPECT_TRUE(growth->IsHidden());
    EXPECT_FALSE(growth->entityFlags.takedamage);
    EXPECT_EQ(growth->GetPhysics()->GetContents(), 0);
    EXPECT_TRUE(Logged("witness activated by -"));
    EXPECT_TRUE(Has(Starts(growth), "gib_splat@0/0"));
    EXPECT_TRUE(Logged("growth fx fx/gib 0 -1 0 once")) << "along the flat prop's own up axis";
    EXPECT_EQ(Count("scenery_gibburst"), 1);
    // The time limits lie on either side of 200 ms. With frames of 16 ms the removal falls in the
    // thirteenth frame, 13 * 16 = 208, and the prop must still be found before that.
    RunUntil(burst + 200 - 16);
    EXPECT_NE(gameLocal.FindEntity("growth"), nullptr);
    RunUntil(burst + 208);
    EXPECT_EQ(gameLocal.FindEntity("growth"), nullptr);
}

// The first burst comes from Killed and the second from an activation, so both ways in are used.
// The empty "target" drops the default witness, which is not spawned here, and the log holds both
// bursts as it is not cleared in between.
TEST_F(AnimatedScenery, ARespawningGibbableComesBackAndBurstsAgain) {
    GibbableFxSpy* growth = Growth({{"respawn", "2"}, {"target", ""}});
    growth->Killed(nullptr, nullptr, 20, vec3Zero, 0);
    const int burst = gameLocal.time;
    EXPECT_TRUE(growth->IsHidden());
    RunUntil(burst + 2000);
    EXPECT_FALSE(growth->IsHidden());
    EXPECT_TRUE(growth->entityFlags.takedamage);
    EXPECT_EQ(growth->GetPhysics()->GetContents(), wqGibbable::SOLID_CONTENTS);
    growth->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(nullptr));
    EXPECT_EQ(CountLogged("growth fx fx/gib 0 -1 0 once"), 2);
}

TEST_F(AnimatedScenery, PainFadesTheMaterialWithTheHealthFraction) {
    GibbableFxSpy* growth = Growth({{"materialFade", "1"}});
    EXPECT_FLOAT_EQ(growth->GetRenderEntity()->materialParms[9], 2.0f);
    EXPECT_FLOAT_EQ(growth->GetRenderEntity()->materialParms[10], 2.0f) << "full health is stored as 2";
    // The stored value is 1 plus health over the spawn health of 20, with the fraction held
    // between 0 and 1: 5 gives 1 + 5 / 20 = 1.25, while -5 stays at 1 and 40 at 2.
    const struct {
        int health;
        float stored;
    } cases[] = {{10, 1.5f}, {5, 1.25f}, {0, 1.0f}, {-5, 1.0f}, {40, 2.0f}};
    for (const auto& c : cases) {
        // The health is set by hand because Pain reads it from the entity; the damage of 1 passed
        // below does not enter the result.
        growth->health = c.health;
        EXPECT_FALSE(growth->Pain(nullptr, nullptr, 1, vec3Zero, 0));
        EXPECT_FLOAT_EQ(growth->GetRenderEntity()->materialParms[10], c.stored) << c.health;
    }
    EXPECT_EQ(CurrentAnim(growth), Anim(growth, "pain"));
}

// Equal sizes decide the order: (3, 5, 3) ties x with z and gives x, (5, 3, 3) ties y with z and
// gives y, and a cube gives x.
TEST_F(AnimatedScenery, TheThinnestAxisPrefersXThenY) {
    const struct {
        zkVec3 size;
        zkVec3 axis;
    } cases[] = {{zkVec3(2, 4, 4), zkVec3(1, 0, 0)}, {zkVec3(4, 2, 4), zkVec3(0, 1, 0)},
                 {zkVec3(4, 4, 2), zkVec3(0, 0, 1)}, {zkVec3(3, 3, 3), zkVec3(1, 0, 0)},
                 {zkVec3(5, 3, 3), zkVec3(0, 1, 0)}, {zkVec3(3, 5, 3), zkVec3(1, 0, 0)}};
    for (const auto& c : cases) {
        EXPECT_EQ(wqGibbable::ThinnestAxis(zkBounds(-c.size * 0.5f, c.size * 0.5f)), c.axis) << c.size.ToString(0);
    }
}

// Both entities are saved in mid-course, the plant with a pod growing and the growth before its
// idle has started. After the load they are looked up by name again, and the old pointers are not
// used.
TEST_F(AnimatedScenery, SavedPlantsAndGrowthsComeBackAfterALoad) {
    wqPodSpawner* plant = Plant({});
    plant->ProcessEvent(&EV_WqSpawnMine);
    Growth({{"materialFade", "1"}});
    ASSERT_EQ(SaveAndLoad(), "");
    auto* loadedPlant = static_cast<wqPodSpawner*>(gameLocal.FindEntity("plant"));
    // The type is checked before any member of the derived class is used, since the cast above
    // does not check it.
    ASSERT_TRUE(loadedPlant != nullptr && loadedPlant->IsType(wqPodSpawner::Type));
    EXPECT_TRUE(loadedPlant->IsBusy());
    ASSERT_NE(loadedPlant->GetPod(), nullptr);
    // The link between pod and spawner has to come back in both directions, and to the loaded
    // entities.
    EXPECT_EQ(loadedPlant->GetPod()->GetSpawner(), loadedPlant);
    auto* loadedGrowth = static_cast<wqGibbable*>(gameLocal.FindEntity("growth"));
    ASSERT_TRUE(loadedGrowth != nullptr && loadedGrowth->IsType(wqGibbable::Type));
    EXPECT_TRUE(loadedGrowth->FadesMaterial());
    // The idle was still to come at the time of the save, so its delay must go on after the load.
    RunFor(wqGibbable::IDLE_DELAY_MS + 16);
    EXPECT_EQ(CurrentAnim(loadedGrowth), Anim(loadedGrowth, "idle"));
}

}  // namespace
