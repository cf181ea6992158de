// A monster fighting a player who leaves his body and comes back: the
// player's own spirit-walk code tells every such monster, and the monster
// turns on the body left behind, then on the player again once he is back
// in it. A gasbag holding the player lets go of him and takes the body,
// and holds him again once he is back in it.

#include <gtest/gtest.h>

#include <string>

#include "game/GameLocal.h"
#include "game/specific/ai/MonsterAI.h"
#include "game/specific/monsters/Gasbag.h"
#include "tests/game/specific/spirit/SpiritFixture.h"
#include "tests/game/support/MonsterScriptFields.h"

namespace {

// The names tie these defs to other text: "spirit_gasbag" as a scriptobject exists only because
// GASBAG_OBJECT adds it to the main script, and "def_bindController" names the spirit_grab def
// below it. Rename them together.
constexpr const char* FIGHTER_DEFS = R"(
entityDef spirit_fighter {
    "spawnclass" "wqMonsterAI"
    "scriptobject" "creature"
    "size" "32 32 72"
    "health" "50"
    "team" "1"
}
entityDef spirit_gasbag {
    "spawnclass" "wqGasbagSimple"
    "scriptobject" "spirit_gasbag"
    "size" "32 32 32"
    "health" "100"
    "team" "1"
    "def_bindController" "spirit_grab"
    "grab_offset" "0 0 -40"
}
entityDef spirit_grab { "spawnclass" "wqBindController" }
entityDef spirit_held_proxy {
    "spawnclass" "wqSpiritProxy"
    "scriptobject" "creature"
    "spiritBlendTime" "400"
    "TooHeavyForTractor" "1"
}
)";

// The script side of the gasbag: the shared monster fields first, then the fields of its own. Its
// init() is empty, so the script starts no state and the tests drive the gasbag by direct calls.
const std::string GASBAG_OBJECT = "object spirit_gasbag {\n" + monsterscript::Declarations() +
                                  "    float AI_PODCOUNT;\n    boolean AI_CHARGEDONE;\n    boolean AI_SWOOP;\n"
                                  "    float AI_DODGEDAMAGE;\n    void init();\n};\nvoid spirit_gasbag::init() { }\n";

class MonsterSpiritEnemy : public spirittest::SpiritWorld {
protected:
    void SetUp() override {
        SpiritWorld::SetUp();
        // Defs and script both go in before StartSpiritMap(), so the map starts with them in place
        // and SpawnFighter() can use either classname.
        decls.AddDefinitions(FIGHTER_DEFS);
        TestHost().fileSystem.AddFile(zkGameLocal::MAIN_SCRIPT,
                                      ReadTestData("game/script/vesk_main.script") + GASBAG_OBJECT);
        ASSERT_NE(StartSpiritMap(), nullptr);
        Frame();
    }

    // The checks are EXPECTs because gtest's ASSERT macros cannot be used in a function that
    // returns a value. A caller that needs a more derived type checks it with IsType() itself.
    wqMonsterAI* SpawnFighter(const zkVec3& at, const char* classname = "spirit_fighter") {
        zkDict args;
        args.Set("classname", classname);
        args.Set("origin", at.ToString());
        zkEntity* ent = nullptr;
        EXPECT_TRUE(gameLocal.SpawnEntityDef(args, &ent));
        EXPECT_TRUE(ent != nullptr && ent->IsType(wqMonsterAI::Type));
        return static_cast<wqMonsterAI*>(ent);
    }
};

TEST_F(MonsterSpiritEnemy, AFoeOfThePlayerTurnsOnHisBodyWhileHeIsOutOfItAndOnHimOnceHeIsBack) {
    const zkVec3 beside = player->GetPhysics()->GetOrigin() + zkVec3(120, 0, 0);
    wqMonsterAI* fighter = SpawnFighter(beside);
    // Same def and team as the fighter; the one difference is that it never gets an enemy, so it
    // shows that only monsters already fighting the player are redirected.
    wqMonsterAI* bystander = SpawnFighter(beside + zkVec3(0, 120, 0));
    fighter->SetEnemy(player);
    ASSERT_EQ(fighter->GetEnemy(), player);

    // No frame runs between this call and the checks, so the enemy has to change inside
    // StartSpiritWalk() and not at the monster's next think.
    player->StartSpiritWalk(false, false);
    ASSERT_TRUE(player->IsSpiritWalking());
    wqSpiritProxy* body = Proxy();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(fighter->GetEnemy(), body) << "the body left behind is the foe's enemy";
    EXPECT_FALSE(fighter->AI_ENEMY_VISIBLE.Get());
    EXPECT_EQ(bystander->GetEnemy(), nullptr) << "a monster that fought no one is not told";

    player->StopSpiritWalk();
    ASSERT_FALSE(player->IsSpiritWalking());
    EXPECT_EQ(fighter->GetEnemy(), player) << "back in his body, the player is the enemy again";
    EXPECT_EQ(bystander->GetEnemy(), nullptr);
}

TEST_F(MonsterSpiritEnemy, AGasbagHoldingThePlayerLetsGoOfHimAndGrabsHisBody) {
    // The hall's script has no bound animation states: the hold itself is what is looked at.
    player->entityFlags.tooHeavyForTractor = true;
    // Set before the walk starts, since that is when the body is made. Its def carries
    // "TooHeavyForTractor", matching the flag just set on the player.
    player->spawnArgs.Set("def_spiritProxy", "spirit_held_proxy");
    auto* gasbag = static_cast<wqGasbagSimple*>(
        SpawnFighter(player->GetPhysics()->GetOrigin() + zkVec3(0, 0, 120), "spirit_gasbag"));
    ASSERT_TRUE(gasbag->IsType(wqGasbagSimple::Type));
    // GrabEnemy() takes no argument and seizes the current enemy, so the enemy has to be set
    // first.
    gasbag->SetEnemy(player);
    ASSERT_TRUE(gasbag->GrabEnemy());
    ASSERT_EQ(gasbag->HeldEntity(), player);
    // The starting point for the later checks: the hold locks the weapons, the walk must unlock
    // them, and the return must lock them again.
    ASSERT_TRUE(player->weaponsLocked);

    player->StartSpiritWalk(false, false);
    ASSERT_TRUE(player->IsSpiritWalking());
    wqSpiritProxy* body = Proxy();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(gasbag->GetEnemy(), body);
    EXPECT_EQ(gasbag->HeldEntity(), body) << "the body is held in the player's place";
    EXPECT_FALSE(player->IsBoundTo(gasbag)) << "the spirit flies free";
    EXPECT_FALSE(player->weaponsLocked) << "and has its weapons back";

    player->StopSpiritWalk();
    ASSERT_FALSE(player->IsSpiritWalking());
    EXPECT_EQ(gasbag->GetEnemy(), player);
    EXPECT_EQ(gasbag->HeldEntity(), player) << "back in his body, he is held again";
    EXPECT_TRUE(player->weaponsLocked) << "with his weapons locked again";
}

}  // namespace
