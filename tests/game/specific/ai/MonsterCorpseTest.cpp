// A monster that died into its ragdoll in the AI hall: its body now moves by
// the figure's physics, yet its own frame goes on, so the boss bar it shows
// on the local player's HUD falls to empty with it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/player/Player.h"
#include "game/specific/ai/MonsterAI.h"
#include "game/specific/ai/MonsterEvents.h"
#include "tests/game/specific/ai/MonsterClassFixture.h"
#include "tests/game/support/QuietGui.h"

namespace {

constexpr const char* CORPSE_DEFS = R"(
entityDef test_ragdoll_beast {
    "spawnclass" "wqMonsterAI"
    "scriptobject" "ragdoll_beast"
    "model" "ai_gunner"
    "ragdoll" "gunner_figure"
    "size" "32 32 72"
    "use_aas" "aas48"
    "health" "100"
}
entityDef damage_heavy { "damage" "60" }
)";

// The HUD's "progress" values, in the order the bar set them.
class ProgressHud : public QuietGui {
public:
    void SetStateFloat(const char* key, float value) override {
        if (std::string(key) == "progress") {
            progress.push_back(value);
        }
    }
    std::vector<float> progress;
};

class MonsterCorpse : public monstertest::MonsterClassWorld {
protected:
    void SetUp() override {
        MonsterClassWorld::SetUp();
        decls.AddDefinitions(CORPSE_DEFS);
        combatDecls.AddFigure("gunner_figure", aitest::GUNNER_FIGURE);
    }

    std::string ExtraScript() const override {
        return monstertest::ScriptObject("ragdoll_beast", {}, {"state_Killed"});
    }
};

TEST_F(MonsterCorpse, ABossThatDiesIntoItsRagdollEmptiesItsBar) {
    gameLocal.SpawnPlayer(0);
    zkPlayer* player = gameLocal.GetLocalPlayer();
    ASSERT_NE(player, nullptr);
    ProgressHud hud;
    player->hud = &hud;
    auto* boss = SpawnMonster<wqMonsterAI>("test_ragdoll_beast", zkVec3(200, 0, 1));
    Frame();
    boss->ProcessEvent(&EV_MonsterAI_BossBar, 1);
    boss->Damage(nullptr, nullptr, zkVec3(1, 0, 0), "damage_heavy", 1.0f, -1);
    Frame();
    ASSERT_FALSE(hud.progress.empty());
    EXPECT_FLOAT_EQ(hud.progress.back(), 0.4f) << "alive, the bar follows the health";
    boss->Damage(nullptr, nullptr, zkVec3(1, 0, 0), "damage_heavy", 1.0f, -1);
    ASSERT_TRUE(boss->AI_DEAD.Get());
    ASSERT_TRUE(boss->IsActiveAF()) << "it lies as a ragdoll";
    Frames(2);
    EXPECT_FLOAT_EQ(hud.progress.back(), 0.0f) << "the dead boss's bar is empty";
    player->hud = nullptr;
}

}  // namespace
