// Wound managers: what a hit of a damage definition on a matter leaves
// behind: an effect at the hit, entrance marks (decals or overlays) and an
// exit splat on the wall behind. The game's generator is pinned.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "baselib/geometry/Winding.h"
#include "framework/TraceResult.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/entity/MatterTypes.h"
#include "game/entity/EntityFx.h"
#include "game/specific/entity/FxInfo.h"
#include "game/specific/entity/WoundManager.h"
#include "tests/game/GameWorldFixture.h"
#include "tests/game/support/MultiplayerSeed.h"

namespace {

// An entity that keeps the effects and overlays it is asked for instead of making them.
class WoundSpy : public zkEntity {
    // The matching declaration stands further down, outside the unnamed namespace, which is closed
    // and reopened around it.
    ZK_CLASS_PROTOTYPE(WoundSpy)

public:
    // The binding and the removal flag are worked out during the call and kept as plain values, so
    // no pointer to the caller's info has to outlive it.
    struct effect_t {
        std::string name;
        zkVec3 origin;
        bool boundToSelf;
        bool removeWhenDone;
    };
    struct overlay_t {
        std::string material;
        float size;
    };
    zkEntity* SpawnFx(const char* fxName, const zkVec3& origin, const zkMat3&, const wqFxInfo* info,
                      bool) override {
        effects.push_back({fxName, origin, info->GetBindEntity() == this, info->GetRemoveWhenDone()});
        // Null is the default answer, so most tests here also show that a wound copes with getting
        // no effect entity back.
        if (!handsBackEffects) {
            return nullptr;
        }
        zkDict args;
        // The call was recorded above, so the count starts at 1: the first effect of "target7" is
        // named "effect1target7". The owner's name keeps effects of different targets apart.
        args.Set("name", ("effect" + std::to_string(effects.size()) + GetName()).c_str());
        return gameLocal.SpawnEntityType(zkEntity::Type, &args);
    }
    void ProjectOverlay(const zkVec3&, const zkVec3&, float size, const char* material) override {
        overlays.push_back({material, size});
    }
    std::vector<effect_t> effects;
    std::vector<overlay_t> overlays;
    bool handsBackEffects = false;
};

// A render world that keeps the size and depth of each decal projected.
class DecalWorld : public FakeRenderWorld {
public:
    // The size is the length of the winding's first edge, which does not change when the decal is
    // rotated about its direction.
    struct decal_t {
        float size;
        float fadeDepth;
    };
    std::vector<decal_t> decals;
    void ProjectDecalOntoWorld(const zkFixedWinding& winding, const zkVec3&, bool, float fadeDepth,
                               const zkMaterial*, int) override {
        decals.push_back({(winding.p[0].ToVec3() - winding.p[1].ToVec3()).Length(), fadeDepth});
    }
};

// A wall across x = 100: every trace that crosses it stops there.
class WallAtX100 : public FakeCollisionModelManager {
public:
    static constexpr float WALL_X = 100.0f;
    // The base fake fills in the whole result first; the wall then overwrites the fields that a
    // hit changes. Y and z are not looked at, so the wall has no edges.
    void Translation(traceResult_t* results, const zkVec3& start, const zkVec3& end, const zkTraceModel* trm,
                     const zkMat3& trmAxis, int contentMask, zkCollisionModel* model, const zkVec3& modelOrigin,
                     const zkMat3& modelAxis) override {
        FakeCollisionModelManager::Translation(results, start, end, trm, trmAxis, contentMask, model, modelOrigin,
                                               modelAxis);
        // Just a crossing towards +x counts. An end exactly on the wall is a hit with fraction 1,
        // and a trace that starts on it or beyond passes.
        if (start.x < WALL_X && end.x >= WALL_X) {
            // From x = 10 to x = 110 the fraction is (100 - 10) / 100 = 0.9, which puts the end
            // position at x = 100.
            results->fraction = (WALL_X - start.x) / (end.x - start.x);
            results->endpos = start + (end - start) * results->fraction;
            results->c.normal = zkVec3(-1, 0, 0);
            // The caller's own mask is handed back as the contents, so the hit matches whatever
            // kind of surface was asked for.
            results->c.contents = contentMask;
        }
    }
};

}  // namespace

// Declared at file scope, between the two parts of the unnamed namespace; the class is still
// visible here because it is the same source file.
ZK_CLASS_DECLARATION(zkEntity, WoundSpy)
ZK_END_CLASS

namespace {

// An index into the matter name table. The wound keys end in the name found there, so this number
// has to stay at the place of "flesh" for "fx_wound_flesh" and "mtr_flesh" to be picked.
constexpr int MATTER_FLESH = 3;
// None of the definitions below has a key for this matter, so a hit on it must leave nothing.
constexpr int MATTER_GLASS = 7;

// The damage names four further definitions, and in those the matter name picks the key. A comma
// list gives one mark for each entry. A mark size of two numbers is a range, a single number a
// fixed size. The splat distance of 30 shows up in the tests as a fade depth of 15, half of it,
// while the decals set no depth and show 5. Pipe has an effect but no marks.
const char* const WOUND_DEFS =
    "entityDef damage_wounding {\n"
    "  \"def_entranceWound\" \"wound_effects\"\n"
    "  \"def_entranceMark_decal\" \"wound_decals\"\n"
    "  \"def_entranceMark_overlay\" \"wound_overlays\"\n"
    "  \"def_exitSplat\" \"wound_splats\"\n"
    "}\n"
    "entityDef damage_plain { \"damage\" \"1\" }\n"
    "entityDef wound_effects {\n"
    "  \"fx_wound_flesh\" \"fx/blood\"\n"
    "  \"snd_fx_wound_flesh\" \"squish\"\n"
    "  \"fx_wound_metal\" \"fx/sparks\"\n"
    "  \"fx_wound_pipe\" \"fx/steam\"\n"
    "}\n"
    "entityDef wound_decals {\n"
    "  \"mtr_flesh\" \"decals/cut,decals/bruise\"\n"
    "  \"mtr_metal\" \"decals/dent\"\n"
    "  \"mark_size\" \"4 8\"\n"
    "}\n"
    "entityDef wound_overlays {\n"
    "  \"mtr_flesh\" \"overlays/cut,overlays/bruise\"\n"
    "  \"mark_size\" \"6\"\n"
    "}\n"
    "entityDef wound_splats {\n"
    "  \"mtr_flesh\" \"decals/splat\"\n"
    "  \"mark_size\" \"10 20\"\n"
    "  \"splat_dist\" \"30\"\n"
    "}\n";

class WoundManagerTest : public GameWorldTest {
protected:
    // The wall is bound as the collision manager and the definitions are added before the game
    // starts. The generator is seeded last, so random numbers drawn during the map start cannot
    // shift the sequence the tests see.
    void SetUp() override {
        GameWorldTest::SetUp();
        BindGameToTestHost(&commands, &decls, &wall);
        decls.AddDefinitions(WOUND_DEFS);
        StartGame();
        gameLocal.InitFromMap("maps/tiny", &decalWorld, &soundWorld, false, false, 0);
        gameLocal.random = 1234;
    }
    // The spawn counter keeps the names of several targets in one test apart. The given keys are
    // set after the name, so a test could override that too.
    WoundSpy* Target(std::initializer_list<std::pair<const char*, const char*>> keys = {}) {
        zkDict args;
        args.Set("name", ("target" + std::to_string(gameLocal.spawnCounter)).c_str());
        for (const auto& key : keys) {
            args.Set(key.first, key.second);
        }
        return static_cast<WoundSpy*>(gameLocal.SpawnEntityType(WoundSpy::Type, &args));
    }
    static const zkDecl* Damage(const char* name) { return gameLocal.FindEntityDef(name, false); }
    // The materials asked for with a default since the last call: the decals projected, in order.
    std::vector<std::string> DecalMaterials() {
        std::vector<std::string> names;
        // Lookups without a default are skipped, as they are not decals being projected. The list
        // is emptied on the way out, so a test can also call this before its hits, dropping the
        // result, to forget what spawning asked for.
        for (const auto& lookup : decls.materialsAsked) {
            if (lookup.makeDefault) {
                names.push_back(lookup.name);
            }
        }
        decls.materialsAsked.clear();
        return names;
    }
    // No joint, at (10, 20, 30) and heading along +x: the wall at x = 100 is 90 units ahead, near
    // enough for a splat.
    void Hit(wqWoundManagerRenderEntity& wounds, int matter, const char* damage = "damage_wounding") {
        wounds.ApplyMatterWound(Damage(damage), matter, -1, zkVec3(10, 20, 30), zkVec3(1, 0, 0));
    }

    WallAtX100 wall;
    DecalWorld decalWorld;
    // These hold for the whole life of the fixture. A test that needs another value nests its own
    // scoped one, which ends with the test body.
    ScopedCVarValue blood{g_bloodEffects, 1};
    ScopedCVarValue decalsOn{g_decals, 1};
    ScopedCVarValue effectsOn{g_skipFX, 0};
};

TEST_F(WoundManagerTest, TheMatterPicksTheEffectAndTheDecalsOfTheDamage) {
    const struct {
        int matter;
        const char* effect;
        std::vector<std::string> decals;
    } cases[] = {
        {MATTER_FLESH, "fx/blood", {"decals/bruise", "decals/cut"}},
        {MATTER_METAL, "fx/sparks", {"decals/dent"}},
        {MATTER_GLASS, nullptr, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(matterTypeNames[c.matter]);
        WoundSpy* target = Target();
        wqWoundManagerRenderEntity wounds(target);
        // The world is shared by the cases while the target is new in each, so both decal records
        // are emptied before the hit.
        decalWorld.decals.clear();
        DecalMaterials();
        Hit(wounds, c.matter);
        if (c.effect != nullptr) {
            ASSERT_EQ(target->effects.size(), 1u);
            EXPECT_EQ(target->effects[0].name, c.effect);
            EXPECT_EQ(target->effects[0].origin, zkVec3(10, 20, 30));
            EXPECT_TRUE(target->effects[0].boundToSelf);
            EXPECT_TRUE(target->effects[0].removeWhenDone);
        } else {
            EXPECT_TRUE(target->effects.empty());
        }
        EXPECT_EQ(DecalMaterials(), c.decals) << "each material of the list, last first";
        ASSERT_EQ(decalWorld.decals.size(), c.decals.size());
        for (const auto& decal : decalWorld.decals) {
            EXPECT_GE(decal.size, 4.0f);
            EXPECT_LE(decal.size, 8.0f);
            // The fade depth is half the projection depth: 10 gives 5.
            EXPECT_FLOAT_EQ(decal.fadeDepth, 5.0f) << "depth 10";
        }
        // The sizes come from the pinned generator, so this outcome does not vary between runs.
        if (c.decals.size() == 2) {
            EXPECT_NE(decalWorld.decals[0].size, decalWorld.decals[1].size) << "each its own random size";
        }
    }
}

TEST_F(WoundManagerTest, TheEffectThatCameBackNeverGoesDormant) {
    WoundSpy* target = Target();
    // The flag is set on the entity that is returned, so here the spy has to make a real one.
    target->handsBackEffects = true;
    wqWoundManagerRenderEntity wounds(target);
    Hit(wounds, MATTER_FLESH);
    ASSERT_EQ(target->effects.size(), 1u);
    const zkEntity* effect = gameLocal.FindEntity(("effect1" + std::string(target->GetName())).c_str());
    ASSERT_NE(effect, nullptr);
    EXPECT_TRUE(effect->entityFlags.neverDormant);
}

TEST_F(WoundManagerTest, APipeWoundsAsPipeOncePerSecondAndAsMetalInBetween) {
    WoundSpy* target = Target();
    wqWoundManagerRenderEntity wounds(target);
    Frame();
    // Read after the frame, and the next two hits come with no frame between them, so both fall on
    // this same game time. The second is inside the interval and falls back to metal, hence sparks
    // after steam.
    const int start = gameLocal.time;
    Hit(wounds, MATTER_PIPE);
    Hit(wounds, MATTER_PIPE);
    // Runs on until the time is strictly past the end of the interval, so the third hit does not
    // sit on the boundary.
    while (gameLocal.time <= start + wqWoundManagerRenderEntity::PIPE_WOUND_INTERVAL_MS) {
        Frame();
    }
    Hit(wounds, MATTER_PIPE);
    ASSERT_EQ(target->effects.size(), 3u);
    EXPECT_EQ(target->effects[0].name, "fx/steam");
    EXPECT_EQ(target->effects[1].name, "fx/sparks");
    EXPECT_EQ(target->effects[2].name, "fx/steam");
}

TEST_F(WoundManagerTest, AMatterTypeWithoutANameLeavesNoTraces) {
    // One past the last matter, two past it, and a negative one: each lies outside the name table,
    // so it must be turned away before a name is looked up.
    for (const int matter : {MATTER_TYPE_COUNT, MATTER_TYPE_COUNT + 1, -1}) {
        SCOPED_TRACE(matter);
        WoundSpy* target = Target({{"produces_splats", "1"}});
        wqWoundManagerRenderEntity wounds(target);
        wqWoundManagerAnimatedEntity animatedWounds(target);
        DecalMaterials();
        // Splats appear on about four hits in five, so a single hit without one would prove
        // little; ten misses in a row by chance are about one in ten million.
        for (int i = 0; i < 10; i++) {
            Hit(wounds, matter);
            // A real joint is passed, because without one the animated form would leave out its
            // effect anyway.
            animatedWounds.ApplyMatterWound(Damage("damage_wounding"), matter, 2, zkVec3(10, 20, 30),
                                            zkVec3(1, 0, 0));
        }
        EXPECT_TRUE(target->effects.empty());
        EXPECT_TRUE(target->overlays.empty());
        EXPECT_TRUE(DecalMaterials().empty());
    }
}

TEST_F(WoundManagerTest, BloodEffectsGateTheEffectsAndSplatsButNotTheMarks) {
    WoundSpy* target = Target({{"produces_splats", "1"}});
    wqWoundManagerRenderEntity wounds(target);
    // Covers the fixture's value of 1 until the end of this test.
    const ScopedCVarValue noBlood(g_bloodEffects, 0);
    DecalMaterials();
    for (int i = 0; i < 10; i++) {
        Hit(wounds, MATTER_FLESH);
    }
    EXPECT_TRUE(target->effects.empty());
    const std::vector<std::string> materials = DecalMaterials();
    // Ten hits with two flesh decals make exactly 20; a splat would ask for its material as well
    // and raise the count.
    EXPECT_EQ(materials.size(), 20u) << "two entrance decals a hit, no splat";
}

TEST_F(WoundManagerTest, OwnersCanRefuseMarksAndEffects) {
    WoundSpy* noDecals = Target({{"accepts_decals", "0"}});
    wqWoundManagerRenderEntity refusing(noDecals);
    DecalMaterials();
    Hit(refusing, MATTER_FLESH);
    EXPECT_TRUE(DecalMaterials().empty());
    // Refusing decals does not stop the effect: the two keys are independent.
    EXPECT_EQ(noDecals->effects.size(), 1u);

    WoundSpy* noEffects = Target({{"applyDamageEffects", "0"}});
    wqWoundManagerRenderEntity quiet(noEffects);
    Hit(quiet, MATTER_FLESH);
    EXPECT_TRUE(noEffects->effects.empty());
    Hit(quiet, MATTER_FLESH, "damage_plain");
    // The list is read once after both hits, so the two materials are the wounding hit's "bruise"
    // and "cut", and the plain damage added none.
    EXPECT_TRUE(DecalMaterials().size() == 2u) << "the wounding hit still marks; a plain damage marks nothing";
}

TEST_F(WoundManagerTest, SplatsLandOnTheWallBehindOnAboutFourHitsInFive) {
    // With entrance decals refused, whatever reaches the decal world is a splat. It also shows
    // that this key does not hold splats back, since they land on the wall and not on the target.
    WoundSpy* target = Target({{"produces_splats", "1"}, {"accepts_decals", "0"}});
    wqWoundManagerRenderEntity wounds(target);
    const int hits = 100;
    decalWorld.decals.clear();
    for (int i = 0; i < hits; i++) {
        Hit(wounds, MATTER_FLESH);
    }
    const size_t splats = decalWorld.decals.size();
    // About 80 are expected from 100 hits, with a standard deviation of 4, so the limits leave
    // room for a change in how random numbers are drawn without accepting a splat on every hit.
    EXPECT_GT(splats, 65u);
    EXPECT_LT(splats, 95u);
    for (const auto& decal : decalWorld.decals) {
        EXPECT_FLOAT_EQ(decal.fadeDepth, 15.0f) << "the splat's own depth";
        EXPECT_GE(decal.size, 10.0f);
        EXPECT_LE(decal.size, 20.0f);
    }
    decalWorld.decals.clear();
    WoundSpy* away = Target({{"produces_splats", "1"}, {"accepts_decals", "0"}, {"origin", "0 -300 30"}});
    wqWoundManagerRenderEntity farWounds(away);
    for (int i = 0; i < 20; i++) {
        // Heading along -y, the trace stays at x = 10 and never crosses the wall.
        farWounds.ApplyMatterWound(Damage("damage_wounding"), MATTER_FLESH, -1, zkVec3(10, -300, 30), zkVec3(0, -1, 0));
    }
    EXPECT_TRUE(decalWorld.decals.empty()) << "no wall behind";
    for (int i = 0; i < 20; i++) {
        // Heading for the wall this time, but from x = -150, which is 250 units short of it; the
        // 90 units of the earlier hits were within reach.
        farWounds.ApplyMatterWound(Damage("damage_wounding"), MATTER_FLESH, -1, zkVec3(-150, 0, 30), zkVec3(1, 0, 0));
    }
    EXPECT_TRUE(decalWorld.decals.empty()) << "a wall 250 units away is out of reach";
}

TEST_F(WoundManagerTest, InMultiplayerMarksAndSplatsStillTakeSizesBetweenTheirBounds) {
    WoundSpy* target = Target({{"produces_splats", "1"}});
    wqWoundManagerRenderEntity wounds(target);
    decalWorld.decals.clear();
    const ScopedMultiplayerSeed multiplayer;
    for (int i = 0; i < 10; i++) {
        Hit(wounds, MATTER_FLESH);
    }
    // The marks alone make 10 x 2 = 20, so passing this needs at least one splat, and the loop
    // below then checks both kinds.
    ASSERT_GT(decalWorld.decals.size(), 20u) << "two marks a hit and some splats";
    for (const auto& decal : decalWorld.decals) {
        // The fade depth tells the kinds apart: 15 for a splat, 5 for a mark. Both are exact as
        // floats, so the plain comparison holds.
        const bool splat = decal.fadeDepth == 15.0f;
        EXPECT_GE(decal.size, splat ? 10.0f : 4.0f) << (splat ? "splat" : "mark");
        EXPECT_LE(decal.size, splat ? 20.0f : 8.0f) << (splat ? "splat" : "mark");
    }
}

TEST_F(WoundManagerTest, TheAnimatedFormPutsOverlaysAndNeedsAJoint) {
    WoundSpy* target = Target();
    wqWoundManagerAnimatedEntity wounds(target);
    // The joint of -1 holds back the effect but not the overlays.
    wounds.ApplyMatterWound(Damage("damage_wounding"), MATTER_FLESH, -1, zkVec3(10, 20, 30), zkVec3(1, 0, 0));
    ASSERT_EQ(target->overlays.size(), 2u);
    EXPECT_EQ(target->overlays[0].material, "overlays/bruise");
    EXPECT_EQ(target->overlays[1].material, "overlays/cut");
    // A mark size with one number leaves nothing to chance.
    EXPECT_FLOAT_EQ(target->overlays[0].size, 6.0f);
    EXPECT_TRUE(target->effects.empty()) << "no joint: no wound effect";
    // The spy sees only effects asked for through SpawnFx. Counting the effect entities in the
    // spawned list also catches one made directly.
    int spawned = 0;
    for (zkEntity* ent = gameLocal.spawnedList.Next(); ent != nullptr; ent = ent->spawnedNode.Next()) {
        spawned += ent->IsType(zkEntityFx::Type) ? 1 : 0;
    }
    EXPECT_EQ(spawned, 0);
}

TEST_F(WoundManagerTest, AnImpactDecodesToTheJointThePointAndTheDirection) {
    const struct {
        int contactId;
        // A negative contact id carries the joint as -1 - id: -1 gives joint 0 and -5 gives joint
        // 4. Zero and above name no joint and decode to -1.
        int joint;
    } cases[] = {{-1, 0}, {-5, 4}, {0, -1}, {3, -1}};
    wqWoundManagerRenderEntity wounds(Target());
    for (const auto& c : cases) {
        traceResult_t trace{};
        trace.c.contactId = c.contactId;
        trace.c.point = zkVec3(1, 2, 3);
        trace.c.normal = zkVec3(0, 1, 0);
        // A value no case expects, so an output that was left unwritten would show.
        int joint = 99;
        zkVec3 point, normal, direction;
        wounds.DecodeImpact(trace, zkVec3(0, 3, 4), joint, point, normal, direction);
        EXPECT_EQ(joint, c.joint) << c.contactId;
        EXPECT_EQ(point, zkVec3(1, 2, 3));
        EXPECT_EQ(normal, zkVec3(0, 1, 0));
        // The direction comes out at unit length: (0, 3, 4) has length 5 and gives (0, 0.6, 0.8),
        // compared with a small tolerance for rounding.
        EXPECT_TRUE(direction.Compare(zkVec3(0, 0.6f, 0.8f), 1e-6f));
    }
}

}  // namespace
