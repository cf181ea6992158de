// The mutilated human facing a spirit-walking player: the player is first
// only noticed, the body left behind is ignored for two seconds after that
// and then attacked on sight, unless the monster already fights the player
// from no farther away.

#include <gtest/gtest.h>

#include <string>

#include "game/GameLocal.h"
#include "game/specific/monsters/MutilatedHuman.h"
#include "tests/game/specific/spirit/SpiritFixture.h"
#include "tests/game/support/MonsterScriptFields.h"

namespace {

constexpr const char* MUTILATED_DEFS = R"(
entityDef spirit_mutilated {
    "spawnclass" "wqMutilatedHuman"
    "scriptobject" "mutilated"
    "size" "32 32 72"
    "health" "100"
    "team" "1"
}
)";

// The reaction bits: attack when hurt, on sight, and the three together.
constexpr int WHEN_HURT = 1;
constexpr int ON_SIGHT = 4;
constexpr int ENEMY_PLAYER = 3;
constexpr int REACTION_DELAY_MS = 2000;

class MutilatedHumanSpirit : public spirittest::SpiritWorld {
protected:
    void SetUp() override {
        SpiritWorld::SetUp();
        decls.AddDefinitions(MUTILATED_DEFS);
        // The main script gains the monster's object; the hall's map script is the trigger fixture's.
        const std::string object = "object mutilated {\n" + monsterscript::Declarations() +
                                   "    boolean AI_LIMB_FELL;\n    void init();\n};\nvoid mutilated::init() { }\n";
        TestHost().fileSystem.AddFile(zkGameLocal::MAIN_SCRIPT,
                                      ReadTestData("game/script/vesk_main.script") + object);
        ASSERT_NE(StartSpiritMap(), nullptr);
        player->StartSpiritWalk(false, false);
        ASSERT_TRUE(player->IsSpiritWalking());
        ASSERT_NE(Proxy(), nullptr);
        // The fixture's body definition gives it no health, and a body without any is never a target.
        Proxy()->health = player->health;
        // A clock past zero: at zero not even an unset delay has passed.
        Frame();
    }

    wqMutilatedHuman* SpawnMutilated(const zkVec3& at) {
        zkDict args;
        args.Set("classname", "spirit_mutilated");
        args.Set("origin", at.ToString());
        zkEntity* ent = nullptr;
        EXPECT_TRUE(gameLocal.SpawnEntityDef(args, &ent));
        EXPECT_TRUE(ent != nullptr && ent->IsType(wqMutilatedHuman::Type));
        return static_cast<wqMutilatedHuman*>(ent);
    }
};

TEST_F(MutilatedHumanSpirit, TheSpiritIsNoticedFirstAndItsBodyIsLeftAloneForTwoSeconds) {
    wqMutilatedHuman* monster = SpawnMutilated(zkVec3(0, 0, 1));
    wqSpiritProxy* body = Proxy();
    EXPECT_EQ(monster->ReactionTo(player), WHEN_HURT) << "first noticed";
    const int noticed = gameLocal.time;
    EXPECT_EQ(monster->ReactionTo(player), ENEMY_PLAYER) << "then judged as any player of another team";
    const struct {
        int after;
        int expected;
    } checks[] = {{0, 0}, {REACTION_DELAY_MS, 0}, {REACTION_DELAY_MS + 1, ON_SIGHT}};
    for (const auto& c : checks) {
        SCOPED_TRACE(c.after);
        gameLocal.time = noticed + c.after;
        EXPECT_EQ(monster->ReactionTo(body), c.expected);
    }
    EXPECT_EQ(monster->ReactionTo(body), ON_SIGHT) << "the delay is spent";
    EXPECT_EQ(monster->ReactionTo(player), WHEN_HURT) << "the spent delay lets the spirit be noticed afresh";
}

// A body marked "never_target" shows whether the spirit rule decided (on sight) or passed it on (0).
TEST_F(MutilatedHumanSpirit, FightingThePlayerFromNoFartherPassesTheBodyToTheOtherRules) {
    wqMutilatedHuman* monster = SpawnMutilated(zkVec3(0, 0, 1));
    wqSpiritProxy* body = Proxy();
    body->spawnArgs.Set("never_target", "1");
    const float bodyDistance = (body->GetPhysics()->GetOrigin() - monster->GetPhysics()->GetOrigin()).Length();
    ASSERT_GT(bodyDistance, 200.0f);
    const struct {
        const char* what;
        float playerDistance;
        int expected;
    } cases[] = {
        {"the player nearer", 100.0f, 0},
        {"the player farther", bodyDistance + 100.0f, ON_SIGHT},
    };
    EXPECT_EQ(monster->ReactionTo(body), ON_SIGHT) << "without an enemy";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        player->SetOrigin(monster->GetPhysics()->GetOrigin() + zkVec3(0, -c.playerDistance, 0));
        monster->SetEnemy(player);
        EXPECT_EQ(monster->ReactionTo(body), c.expected);
    }
}

}  // namespace
