#ifndef TESTS_GAME_ACTORDAMAGEFIXTURE_H
#define TESTS_GAME_ACTORDAMAGEFIXTURE_H

// Walker actors that can be hurt: a probe that notes the sounds it starts
// and the deaths it is told of, damage definitions, a model with pain
// animations and a two-body ragdoll for the walker. The map runs on the
// engine's collision models, so the tiny map's block (x 0..400, y 0..64,
// z 0..64) is solid.

#include <memory>
#include <string>
#include <vector>

#include "game/physics/clip/Clip.h"
#include "game/physics/clip/ClipModel.h"
#include "tests/collision/MapText.h"
#include "tests/game/actors/ActorFixture.h"
#include "tests/game/support/BoxTrmCollision.h"
#include "tests/game/support/CollisionService.h"

namespace actortest {

struct StartedSound {
    std::string key;
    int channel;
};

// An actor whose sounds and deaths are noted and whose damage state a test reads.
class HurtProbe : public ActorProbe {
    ZK_CLASS_PROTOTYPE(HurtProbe)

public:
    bool StartSound(const char* soundName, int channel, int, bool, int*) override {
        sounds.push_back({soundName, channel});
        return soundsStart;
    }
    void Killed(zkEntity*, zkEntity*, int, const zkVec3&, int) override { kills++; }

    int PainDebounceTime() const { return painDebounceTime; }
    int SolidTestCount() const { return solidTestCount; }
    void SetSolidTestCount(int count) { solidTestCount = count; }
    int PushEndTime() const { return pushEndTime; }
    const zkVec3& PushVector() const { return pushVector; }
    int PushLocation() const { return pushLocation; }
    void SetAnimPrefix(const char* prefix) { animPrefix = prefix; }
    zkAF& Figure() { return af; }

    std::vector<StartedSound> sounds;
    bool soundsStart = true;
    int kills = 0;
};

// Two bodies: the legs and waist in a pelvis box, the head and eye in a head box.
inline const char* const WALKER_AF = R"(
{
    settings { model "walker_hurt" totalMass 60 contents corpse clipMask solid, corpse selfCollision 0 }
    body "pelvis" { joint "origin" mod orientation model box( ( -8, -8, -16 ), ( 8, 8, 16 ) )
        origin joint( waist ) density 0.2
        containedJoints "origin waist hip1 knee1 ankle1 foot1 hip2 knee2 ankle2 foot2" }
    body "head" { joint "head" mod orientation model box( ( -4, -4, -4 ), ( 4, 4, 4 ) )
        origin joint( head ) density 0.2 containedJoints "head eye" }
    hinge "neck" { body1 "head" body2 "pelvis" anchor joint( head ) axis ( 0, 1, 0 ) }
}
)";

inline const char* const WALKER_HURT_MODEL_DEF =
    "{ mesh models/walker.md5mesh"
    " anim ik_pose models/walker_still.md5anim anim af_pose models/walker_still.md5anim"
    " anim idle models/walker_still.md5anim anim pain_head models/walker_still.md5anim"
    " anim pain_legs models/walker_still.md5anim anim run_pain_head models/walker_still.md5anim"
    " anim run_pain models/walker_still.md5anim anim crawl_pain models/walker_still.md5anim }";

inline const char* const HURT_DEFS = R"(
entityDef hurt_probe { "spawnclass" "HurtProbe" }
entityDef damage_test { "damage" "10" }
entityDef damage_three { "damage" "3" }
entityDef damage_unscaled { "damage" "10" "noscaling" "1" }
entityDef damage_crush { "damage" "5000" }
entityDef damage_remove { "damage" "500" "remove" "1" }
entityDef damage_gib { "damage" "500" "gib" "1" }
entityDef damage_push { "damage" "500" "basePushTime" "200" "basePush" "3000" }
entityDef damage_push_forever { "damage" "500" "basePushTime" "2147483647" "basePush" "3000" }
entityDef damage_none { "damage" "0" }
entityDef damage_most { "damage" "2147483647" }
)";

// Developer messages and warnings print while it lives.
class DeveloperOutput {
public:
    DeveloperOutput() : cvar(developer, 1) { TestHost().common.developer = true; }
    ~DeveloperOutput() { TestHost().common.developer = false; }
    // Forgets what was printed; developer messages go on printing.
    void ClearOutput() {
        TestHost().common.Clear();
        TestHost().common.developer = true;
    }

private:
    ScopedCVarValue cvar;
};

class HurtWorld : public ActorWorld {
public:
    using ActorWorld::Keys;

protected:
    void BeforeMap() override {
        decls.AddDefinitions(HURT_DEFS);
        assets.decls.AddModelDef("walker_hurt", WALKER_HURT_MODEL_DEF);
        assets.decls.AddFigure("walker", WALKER_AF);
        TestHost().fileSystem.AddFile("materials/collision.mtr", FIXTURE_MATERIALS);
        boxModels = std::make_unique<BoxTrmCollision>(
            StartCollisionService(&TestHost().sys, &TestHost().common, &TestHost().fileSystem));
        collisionModelManager = boxModels.get();
        zkClipModel::ClearTraceModelCache();
    }

    void TearDown() override {
        ActorWorld::TearDown();
        zkClipModel::ClearTraceModelCache();
        StopCollisionService();
        collisionModelManager = nullptr;
        boxModels.reset();
    }

    // A hurt probe on the walker model with pain animations, at 100 health, outside the block.
    HurtProbe* SpawnHurt(const Keys& extra = {}) {
        Keys keys = {{"classname", "hurt_probe"}, {"model", "walker_hurt"}, {"health", "100"},
                     {"origin", "-100 32 8"}};
        keys.insert(keys.end(), extra.begin(), extra.end());
        auto* actor = static_cast<HurtProbe*>(Spawn(keys));
        actor->entityFlags.takedamage = true;
        actor->ProcessEvent(Event("enablePain"));
        return actor;
    }

    std::unique_ptr<BoxTrmCollision> boxModels;
};

}  // namespace actortest

#endif
