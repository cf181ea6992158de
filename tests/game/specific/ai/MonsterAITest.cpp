// What every monster shares: triggers are
// set off only by monsters whose "touch_triggers" key is on, a monster
// pushes only while it has a move command, names are cut at their first
// blank, the script's dead flag is read only once linked, the small
// support entities keep their one field through a save, and a monster's
// effect on a bind joint starts at its own joint.

#include <gtest/gtest.h>

#include <string>

#include "baselib/file/File_Memory.h"
#include "framework/TraceResult.h"
#include "game/GameLocal.h"
#include "game/gamesys/SaveGame.h"
#include "game/physics/Physics.h"
#include "game/specific/ai/AINode.h"
#include "game/specific/ai/MonsterAI.h"
#include "game/specific/entity/FxInfo.h"
#include "game/specific/reactions/Reaction.h"
#include "game/specific/reactions/ReactionVolume.h"
#include "renderer/material/ContentsFlags.h"
#include "tests/game/ai/AIFixture.h"

namespace {

// SpawnOf passes these names as "classname" and casts the result to its template type, so each
// "spawnclass" here has to name that type or one derived from it.
constexpr const char* MONSTER_DEFS = R"(
entityDef test_noclip { "spawnclass" "wqNoClipEnt" "size" "16 16 16" }
entityDef test_reaction_volume { "spawnclass" "wqReactionVolume" "size" "32 32 32" }
entityDef test_ai_node { "spawnclass" "wqAINode" }
entityDef func_fx { "spawnclass" "zkEntity" }
)";

class Monsters : public aitest::AIWorld {
protected:
    // The base world is set up first and the definitions are added on top of it, before a test
    // body can ask for one by name.
    void SetUp() override {
        AIWorld::SetUp();
        decls.AddDefinitions(MONSTER_DEFS);
    }

    // The extra keys go in after "spawnclass". Monsters spawned this way share the spot (0, 0, 1),
    // so a test that depends on distance has to place its own. A failed spawn is recorded by
    // EXPECT_TRUE, which does not stop the test, and the pointer is returned all the same.
    wqMonsterAI* SpawnMonster(const Keys& extra = {}) {
        Keys keys = {{"spawnclass", "wqMonsterAI"}};
        keys.insert(keys.end(), extra.begin(), extra.end());
        zkAI* ai = SpawnAI(zkVec3(0, 0, 1), 0.0f, keys);
        EXPECT_TRUE(ai != nullptr && ai->IsType(wqMonsterAI::Type));
        return static_cast<wqMonsterAI*>(ai);
    }

    template <class T>
    T* SpawnOf(const char* classname, const Keys& extra = {}) {
        zkDict args;
        args.Set("classname", classname);
        // The running counter gives each entity its own name (support0, support1 and so on), which
        // the warning test uses to tell one volume's message from another's.
        args.Set("name", ("support" + std::to_string(spawned++)).c_str());
        // The volume tests compute their expected bounds and trace path from this fixed origin, so
        // moving it means changing their numbers too.
        args.Set("origin", "100 100 32");
        for (const auto& [key, value] : extra) {
            args.Set(key.c_str(), value.c_str());
        }
        zkEntity* ent = nullptr;
        EXPECT_TRUE(gameLocal.SpawnEntityDef(args, &ent));
        EXPECT_TRUE(ent != nullptr && ent->IsType(T::Type));
        return static_cast<T*>(ent);
    }
};

TEST_F(Monsters, OnlyMonstersWithTouchTriggersSetOffTriggers) {
    StartHall();
    for (const auto& [value, touches] : {std::pair{"0", false}, std::pair{"1", true}}) {
        wqMonsterAI* monster = SpawnMonster({{"touch_triggers", value}});
        // With null passed as the trigger, the only thing that differs between the two rows is the
        // monster's own key.
        EXPECT_EQ(monster->ShouldTouchTrigger(nullptr), touches) << "touch_triggers " << value;
    }
}

TEST_F(Monsters, AMonsterPushesOnlyWithPushesSetAndSomewhereToGo) {
    StartHall();
    const struct {
        const char* pushes;
        int command;
        bool expected;
    } cases[] = {
        {"1", MOVE_NONE, false},
        {"1", MOVE_TO_POSITION, true},
        {"1", MOVE_FACE_ENEMY, true},
        {"0", MOVE_TO_POSITION, false},
        {"0", MOVE_NONE, false},
    };
    for (const auto& c : cases) {
        wqMonsterAI* monster = SpawnMonster({{"pushes", c.pushes}});
        // The command is written straight into the move state, so CanPushEntities sees exactly the
        // table's value and no path or destination has to exist. Turning to face an enemy counts
        // as having a command, just as walking to a position does.
        monster->move.command = c.command;
        EXPECT_EQ(monster->CanPushEntities(), c.expected) << "pushes " << c.pushes << " command " << c.command;
    }
}

TEST_F(Monsters, NamesAreCutAtTheirFirstBlank) {
    StartHall();
    wqMonsterAI* monster = SpawnMonster();
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"grunt", "grunt"}, {"grunt two three", "grunt"}, {"", ""}, {" leading", ""}, {"tail ", "tail"},
    };
    // A blank in first place cuts at index 0, so " leading" gives an empty name and not "leading".
    // A trailing blank is dropped by the same cut.
    for (const auto& c : cases) {
        EXPECT_STREQ(monster->FormatName(c.text).c_str(), c.expected) << "'" << c.text << "'";
    }
}

TEST_F(Monsters, TheScriptDeadFlagIsReadOnlyOnceLinked) {
    StartHall();
    wqMonsterAI* linked = SpawnMonster();
    EXPECT_FALSE(linked->IsScriptDead());
    // Spawning has tied AI_DEAD to the script object's field, so the value set here can be read
    // back.
    linked->AI_DEAD.Set(true);
    EXPECT_TRUE(linked->IsScriptDead());
    // CreateInstance builds the object without running its spawn code, which leaves AI_DEAD tied
    // to no script field. IsScriptDead has to answer false here even after a Set(true). The test
    // owns this bare object and deletes it itself.
    zkClass* unlinked = wqMonsterAI::Type.CreateInstance();
    static_cast<wqMonsterAI*>(unlinked)->AI_DEAD.Set(true);
    EXPECT_FALSE(static_cast<wqMonsterAI*>(unlinked)->IsScriptDead()) << "never spawned, so never linked";
    delete unlinked;
}

TEST_F(Monsters, AReactionReferenceResolvesOnlyInsideItsEntitysList) {
    StartHall();
    wqMonsterAI* owner = SpawnMonster();
    auto* first = new wqReactionInstance;
    auto* second = new wqReactionInstance;
    // With two reactions in the list, index 2 is the first one past the end and -1 lies just below
    // the start. Both must give null, as must a reference without an entity.
    owner->reactions.Append(first);
    owner->reactions.Append(second);
    const struct {
        zkEntity* entity;
        int index;
        wqReactionInstance* expected;
    } cases[] = {
        {owner, 0, first}, {owner, 1, second}, {owner, 2, nullptr}, {owner, -1, nullptr}, {nullptr, 0, nullptr},
    };
    for (const auto& c : cases) {
        wqReactionRef ref;
        ref.entity = c.entity;
        ref.index = c.index;
        EXPECT_EQ(ref.GetReaction(), c.expected) << "index " << c.index;
    }
}

TEST_F(Monsters, EveryMonsterJoinsTheListAtSpawnAndAgainAtRestore) {
    StartHall();
    wqMonsterAI* first = SpawnMonster();
    wqMonsterAI* second = SpawnMonster();
    ASSERT_EQ(wqMonsterAI::monsterList.Num(), 2);
    EXPECT_EQ(wqMonsterAI::monsterList[0], first);
    EXPECT_EQ(wqMonsterAI::monsterList[1], second);
    zkFile_Memory file("save");
    {
        zkSaveGame savefile(&file);
        // Naming the class in the call picks exactly this Save and Restore pair, without virtual
        // dispatch.
        first->wqMonsterAI::Save(&savefile);
        savefile.Close();
    }
    // Taking the first monster out leaves only the second, so Restore has to put it back by
    // itself. It is appended at the end, which is why the order below is second, first.
    wqMonsterAI::RemoveFromMonsterList(first);
    zkFile_Memory reading("save", file.GetDataPtr(), file.Length());
    zkRestoreGame restoring(&reading);
    first->wqMonsterAI::Restore(&restoring);
    ASSERT_EQ(wqMonsterAI::monsterList.Num(), 2);
    EXPECT_EQ(wqMonsterAI::monsterList[0], second);
    EXPECT_EQ(wqMonsterAI::monsterList[1], first);
    // Deletion alone has to unlink the monster; otherwise the static list would keep a dangling
    // pointer.
    delete first;
    ASSERT_EQ(wqMonsterAI::monsterList.Num(), 1);
    EXPECT_EQ(wqMonsterAI::monsterList[0], second) << "a removed monster leaves the list";
}

TEST_F(Monsters, ANonSolidEntityLeavesTracesAndMovementAlone) {
    StartHall();
    wqNoClipEnt* ent = SpawnOf<wqNoClipEnt>("test_noclip");
    ASSERT_NE(ent->GetPhysics(), nullptr);
    // A contents value of 0 shares no bit with a trace mask, so no mask can select this entity.
    EXPECT_EQ(ent->GetPhysics()->GetContents(), 0);
}

TEST_F(Monsters, AReactionVolumeIsForPlayersMonstersOrBothAndWarnsWhenForNeither) {
    StartHall();
    // The targets value is a set of bits, 1 for players and 2 for monsters. The row with null keys
    // sets neither, and the expected 3 shows that both default to on.
    const struct {
        const char* players;
        const char* monsters;
        int targets;
    } cases[] = {{nullptr, nullptr, 3}, {"1", "0", 1}, {"0", "1", 2}, {"0", "0", 0}};
    for (const auto& c : cases) {
        Keys keys;
        if (c.players != nullptr) {
            keys = {{"players", c.players}, {"monsters", c.monsters}};
        }
        // The output is emptied for each row so that the search below sees only what this one
        // spawn printed.
        TestHost().common.Clear();
        wqReactionVolume* volume = SpawnOf<wqReactionVolume>("test_reaction_volume", keys);
        EXPECT_EQ(volume->targets, c.targets);
        const std::string warning = std::string("Reaction volume ") + volume->GetName() +
                                    " is not targetting players or monsters - Why even have this volume?";
        // Comparing the two conditions checks both directions: the warning must appear for targets
        // 0 and must be absent for 1, 2 and 3.
        EXPECT_EQ(TestHost().common.Output().find(warning) != std::string::npos, c.targets == 0) << c.targets;
    }
}

// A volume placed by its bounds keys, as the monsters map places one, is a marker that bodies stand inside:
// it stops neither the player nor a monster, and its bounds stay where the reactions look for them.
TEST_F(Monsters, AReactionVolumeBlocksNobodyAndKeepsItsBounds) {
    StartHall();
    auto* volume = SpawnOf<wqReactionVolume>("test_reaction_volume", {{"mins", "-32 -32 0"}, {"maxs", "32 32 64"}});
    for (const int mask : {CONTENTS_MASK_PLAYER_SOLID, CONTENTS_MASK_MONSTER_SOLID}) {
        traceResult_t trace;
        // The volume spans x 68 to 132 and z 32 to 96 around its origin (100, 100, 32), so this
        // line at y 100 and z 64 runs through its middle. A fraction of 1 means the trace reached
        // its end unblocked.
        gameLocal.clip.Translation(trace, zkVec3(0, 100, 64), zkVec3(200, 100, 64), nullptr, mat3Identity, mask,
                                   nullptr);
        EXPECT_EQ(trace.fraction, 1.0f) << "a walk through the volume with the mask " << mask;
    }
    const zkBounds& bounds = volume->GetPhysics()->GetAbsBounds();
    // Absolute bounds are a unit wider on every side.
    EXPECT_NEAR(bounds.min.x, 67.0f, 0.5f);
    // The top is 32 + 64 = 96, plus the extra unit 97; the low x side is 100 - 32 - 1 = 67.
    EXPECT_NEAR(bounds.max.z, 97.0f, 0.5f);
}

TEST_F(Monsters, TheNodeUserAndTheVolumeTargetsSurviveASave) {
    StartHall();
    wqAINode* node = SpawnOf<wqAINode>("test_ai_node");
    // Only "players" is switched off. "monsters" keeps its default, so the volume is left with the
    // monsters bit alone.
    wqReactionVolume* volume = SpawnOf<wqReactionVolume>("test_reaction_volume", {{"players", "0"}});
    node->claimedBy = 0x12345;
    zkFile_Memory file("save");
    {
        zkSaveGame savefile(&file);
        node->Save(&savefile);
        volume->Save(&savefile);
        savefile.Close();
    }
    // Both fields are wiped after saving, so the values checked below can only have come out of
    // the file.
    node->claimedBy = 0;
    volume->targets = 0;
    zkFile_Memory reading("save", file.GetDataPtr(), file.Length());
    zkRestoreGame restoring(&reading);
    // The file is a plain sequence, so the entities are restored in the order they were saved. No
    // bytes left over means the two reads consumed just what the two writes produced.
    node->Restore(&restoring);
    volume->Restore(&restoring);
    EXPECT_EQ(restoring.BytesLeft(), 0);
    EXPECT_EQ(node->claimedBy, 0x12345);
    EXPECT_EQ(volume->targets, wqReactionVolume::TARGETS_MONSTERS);
}

TEST_F(Monsters, AnEffectOnABindJointStartsAtTheMonstersOwnJointAndIsNotTriggered) {
    StartHall();
    wqMonsterAI* spawner = SpawnMonster();
    // The bind target stands more than 200 units from the spawner, so the two head joints cannot
    // be confused within the 0.01 tolerance used below.
    zkAI* master = SpawnAI(zkVec3(200, 100, 1), 90.0f, {{"spawnclass", "wqMonsterAI"}});
    Frame();
    wqFxInfo info;
    info.SetBindEntity(master);
    info.SetBindJoint("head");
    info.SetTriggered(true);
    // The position asked for is far from either head. For an effect bound to a joint it must be
    // overridden, while the unbound effect further down has to stay there.
    zkEntity* fx = spawner->SpawnFx("fx/test", zkVec3(-50, -50, 0), mat3Identity, &info, false);
    ASSERT_NE(fx, nullptr);
    EXPECT_EQ(fx->spawnArgs.FindKey("triggered"), nullptr) << "no triggered key from a monster";
    zkVec3 head;
    zkMat3 headAxis;
    // The joint is looked up on the spawner, not on the master the effect is bound to; that
    // difference is the point of the test.
    ASSERT_TRUE(spawner->GetJointWorldTransformByName("head", head, headAxis));
    EXPECT_LT((fx->GetPhysics()->GetOrigin() - head).Length(), 0.01f) << fx->GetPhysics()->GetOrigin().ToString();
    EXPECT_EQ(fx->GetBindMaster(), master) << "bound to the info's entity all the same";
    EXPECT_TRUE(fx->entityFlags.bindOriented);

    wqFxInfo plain;
    plain.SetTriggered(true);
    zkEntity* loose = spawner->SpawnFx("fx/test", zkVec3(-50, -50, 0), mat3Identity, &plain, false);
    ASSERT_NE(loose, nullptr);
    EXPECT_TRUE(loose->GetPhysics()->GetOrigin().Compare(zkVec3(-50, -50, 0), 0.01f)) << "unbound, where asked";
    EXPECT_EQ(loose->GetBindMaster(), nullptr);
}

}  // namespace
