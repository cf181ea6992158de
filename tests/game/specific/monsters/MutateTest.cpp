// The mutate in the AI hall: whether a shot is dodged (enemy, combat flag,
// the chance against a pinned random draw), the side rule shared with the
// jetpack harvester, the missing combat field, and a short fight in which
// a shot fired at it sends it into its dodge state.

#include <gtest/gtest.h>

#include <string>

#include "game/GameCVars.h"
#include "game/gamesys/Event.h"
#include "game/physics/Physics.h"
#include "game/specific/monsters/Mutate.h"
#include "tests/game/specific/ai/MonsterClassFixture.h"

extern const zkEventDef EV_Projectile_OnProjectileLaunch;

namespace {

constexpr const char* MUTATE_DEFS = R"(
entityDef test_mutate {
    "spawnclass" "wqMutate"
    "scriptobject" "mutate"
    "model" "ai_gunner"
    "size" "32 32 72"
    "use_aas" "aas48"
    "health" "100"
    "def_projectile" "ai_shot"
}
)";

const std::vector<std::string> MUTATE_FIELDS = {"boolean AI_COMBAT"};
const std::vector<std::string> DODGE_STATES = {"state_DodgeBackLeft", "state_DodgeBackRight"};

// The draw the game's generator makes from the seed, as a fraction.
float DrawFrom(unsigned int seed) { return static_cast<float>((seed * 69069u + 1u) & 0x7fffu) / 32768.0f; }

class Mutate : public monstertest::MonsterClassWorld {
protected:
    void SetUp() override {
        MonsterClassWorld::SetUp();
        decls.AddDefinitions(MUTATE_DEFS);
    }

    std::string ExtraScript() const override {
        return monstertest::ScriptObject("mutate", MUTATE_FIELDS, DODGE_STATES) +
               monstertest::ScriptObject("mutate_nocombat", MUTATE_FIELDS, DODGE_STATES, "AI_COMBAT") +
               monstertest::ScriptObject("mutate_nostates", MUTATE_FIELDS, {});
    }

    wqMutate* SpawnMutate(const Keys& extra = {}) {
        return SpawnMonster<wqMutate>("test_mutate", zkVec3(0, 0, 1), 0.0f, extra);
    }

    // A shot lying still in the air with the velocity; launching is not needed to be noticed.
    zkEntity* Shot(const zkVec3& velocity) {
        zkEntity* shot = SpawnPlain("ai_shot", zkVec3(-100, 0, 40));
        shot->GetPhysics()->SetLinearVelocity(velocity);
        return shot;
    }

    static std::string StateName(const zkActor* actor) {
        // The state's name without its object's.
        const std::string name = actor->CurrentState() != nullptr ? actor->CurrentState()->name.c_str() : "";
        return name.substr(name.rfind(':') == std::string::npos ? 0 : name.rfind(':') + 1);
    }
};

TEST_F(Mutate, AMissingCombatFieldNamesItAndTheObject) {
    EXPECT_EQ(SpawnError({{"classname", "test_mutate"}, {"scriptobject", "mutate_nocombat"}}),
              "Missing 'AI_COMBAT' field in script object 'mutate_nocombat'");
}

TEST(DodgeSide, FollowsTheShotAgainstTheEnemyToMonsterLine) {
    const struct {
        zkVec3 monster;
        zkVec3 enemy;
        zkVec3 velocity;
        dodgeSide_t side;
    } cases[] = {
        // The enemy due west: its line runs east, the counter-clockwise side is north.
        {zkVec3(0, 0, 0), zkVec3(-200, 0, 0), zkVec3(0, -300, 0), dodgeSide_t::RIGHT},
        {zkVec3(0, 0, 0), zkVec3(-200, 0, 0), zkVec3(0, 300, 0), dodgeSide_t::LEFT},
        {zkVec3(0, 0, 0), zkVec3(-200, 0, 0), zkVec3(600, -1, 0), dodgeSide_t::RIGHT},
        // Height does not count.
        {zkVec3(0, 0, 500), zkVec3(-200, 0, 0), zkVec3(0, -300, -900), dodgeSide_t::RIGHT},
        // The enemy due north: its line runs south, the counter-clockwise side is east.
        {zkVec3(0, 0, 0), zkVec3(0, 200, 0), zkVec3(-50, 0, 0), dodgeSide_t::RIGHT},
        {zkVec3(0, 0, 0), zkVec3(0, 200, 0), zkVec3(50, 0, 0), dodgeSide_t::LEFT},
        // A still shot, or an enemy straight above, leaves no side to test: left.
        {zkVec3(0, 0, 0), zkVec3(-200, 0, 0), zkVec3(0, 0, 0), dodgeSide_t::LEFT},
        {zkVec3(0, 0, 0), zkVec3(0, 0, 300), zkVec3(0, -300, 0), dodgeSide_t::LEFT},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ChooseDodgeSide(c.monster, c.enemy, c.velocity), c.side)
            << c.enemy.ToString() << " shot " << c.velocity.ToString();
    }
}

TEST_F(Mutate, DodgesOnlyWithAnEnemyInCombatWhenTheDrawIsWithinTheChance) {
    // 1 always dodges; the pinned seed's draw decides between two chances either side of it.
    const unsigned int seed = 12345;
    const float draw = DrawFrom(seed);
    const struct {
        bool enemy;
        bool combat;
        float chance;
        bool dodges;
    } cases[] = {
        {false, true, 1.0f, false},          {true, false, 1.0f, false},
        {true, true, 1.0f, true},            {true, true, draw + 0.01f, true},
        {true, true, draw - 0.01f, false},   {true, true, 0.0f, false},
    };
    for (const auto& c : cases) {
        const std::string chance = std::to_string(c.chance);
        wqMutate* mutate = SpawnMutate({{"dda_dodge_min", chance}, {"dda_dodge_max", chance}});
        if (c.enemy) {
            mutate->SetEnemy(SpawnVictim(zkVec3(-200, 0, 1)));
        }
        mutate->AI_COMBAT.Set(c.combat);
        const zkScriptFunction* before = mutate->CurrentState();
        gameLocal.random = seed;
        mutate->ProcessEvent(&EV_Projectile_OnProjectileLaunch, Shot(zkVec3(0, -300, 0)));
        if (c.dodges) {
            EXPECT_EQ(StateName(mutate), "state_DodgeBackRight") << chance;
        } else {
            EXPECT_EQ(mutate->CurrentState(), before) << "enemy " << c.enemy << " combat " << c.combat << " " << chance;
        }
    }
}

TEST_F(Mutate, TheChanceFollowsTheDifficultyBetweenTheKeys) {
    ScopedCVarValue debug(ai_debugBrain, 1);
    wqMutate* mutate = SpawnMutate({{"dda_dodge_min", "0.2"}, {"dda_dodge_max", "0.6"}});
    mutate->SetEnemy(SpawnVictim(zkVec3(-200, 0, 1)));
    mutate->AI_COMBAT.Set(true);
    TestHost().common.Clear();
    mutate->ProcessEvent(&EV_Projectile_OnProjectileLaunch, Shot(zkVec3(0, 300, 0)));
    const float expected = 0.2f + gameLocal.GetDDAValue() * 0.4f;
    char line[128];
    std::snprintf(line, sizeof(line), "%s dodge chance %f", mutate->GetName(), expected);
    bool printed = false;
    for (const std::string& text : TestHost().common.lines) {
        printed |= text.find(line) != std::string::npos;
    }
    EXPECT_TRUE(printed) << line;
}

TEST_F(Mutate, TheSideDoesNotDependOnWhereTheMonsterLooks) {
    for (const float yaw : {0.0f, 90.0f, 180.0f, 270.0f}) {
        wqMutate* mutate =
            SpawnMonster<wqMutate>("test_mutate", zkVec3(0, 0, 1), yaw, {{"dda_dodge_min", "1"}, {"dda_dodge_max", "1"}});
        mutate->SetEnemy(SpawnVictim(zkVec3(-200, 0, 1)));
        mutate->AI_COMBAT.Set(true);
        mutate->ProcessEvent(&EV_Projectile_OnProjectileLaunch, Shot(zkVec3(0, 300, 0)));
        EXPECT_EQ(StateName(mutate), "state_DodgeBackLeft") << yaw;
    }
}

TEST_F(Mutate, WithoutTheStateFunctionNothingHappens) {
    wqMutate* mutate = SpawnMutate({{"scriptobject", "mutate_nostates"}, {"dda_dodge_min", "1"}, {"dda_dodge_max", "1"}});
    mutate->SetEnemy(SpawnVictim(zkVec3(-200, 0, 1)));
    mutate->AI_COMBAT.Set(true);
    const zkScriptFunction* before = mutate->CurrentState();
    const std::string error = GameError([&] {
        mutate->ProcessEvent(&EV_Projectile_OnProjectileLaunch, Shot(zkVec3(0, 300, 0)));
    });
    EXPECT_EQ(error, "");
    EXPECT_EQ(mutate->CurrentState(), before);
}

// A fight: the player's stand-in fires a real shot at the mutate, whose launch notice makes it dodge.
TEST_F(Mutate, AShotFiredAtItInAFightSendsItIntoTheDodge) {
    wqMutate* mutate = SpawnMutate({{"dda_dodge_min", "1"}, {"dda_dodge_max", "1"}});
    AIProbe* shooter = SpawnFighter(zkVec3(-300, 0, 1), 0.0f, {{"def_projectile", "ai_shot"}});
    mutate->SetEnemy(shooter);
    mutate->AI_COMBAT.Set(true);
    Frames(2);
    zkProjectile* shot = shooter->LaunchProjectile("eye", mutate, false, nullptr);
    ASSERT_NE(shot, nullptr);
    mutate->ProcessEvent(&EV_Projectile_OnProjectileLaunch, static_cast<zkEntity*>(shot));
    const std::string state = StateName(mutate);
    EXPECT_TRUE(state == "state_DodgeBackLeft" || state == "state_DodgeBackRight") << state;
    const dodgeSide_t side = ChooseDodgeSide(mutate->GetPhysics()->GetOrigin(), shooter->GetPhysics()->GetOrigin(),
                                             shot->GetPhysics()->GetLinearVelocity());
    EXPECT_EQ(state, side == dodgeSide_t::RIGHT ? "state_DodgeBackRight" : "state_DodgeBackLeft");
}

}  // namespace
