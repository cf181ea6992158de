// Monster passageways in the hall: who may set them off, a monster entering
// on its second activation and leaving from inside, switching them on and
// off, the exit point in the passageway's own axes and the pending entry's
// age over a save.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "baselib/file/File_Memory.h"
#include "game/world/WorldSpawn.h"
#include "game/gamesys/SaveGame.h"
#include "game/specific/props/Passageway.h"
#include "tests/game/specific/props/MonsterPropsFixture.h"

// Spawns real passageways and monsters in the test hall and drives them by sending activate,
// enable and disable events straight to the entity. Results are read back in two ways: from the
// passageway's own getters, and from a shared log that the test monster's enter and exit handlers
// append to. That monster only records what it is told and does not move itself inside, so a test
// that needs it inside sets that state by hand. The log is emptied before each test, so its
// contents are the full order of entries and exits in that test.
extern const zkEventDef EV_Activate;
extern const zkEventDef EV_Enable;
extern const zkEventDef EV_Disable;

namespace {

std::vector<std::string> passageLog;

// A monster that notes what the passageways tell it.
class PassageBeast : public wqMonsterAI {
    ZK_CLASS_PROTOTYPE(PassageBeast)

public:
    // The class adds no fields, so there is nothing of its own to set up, save or restore.
    void Spawn() {}
    void Save(zkSaveGame*) const {}
    void Restore(zkRestoreGame*) {}
    void Event_Enter(zkEntity* passage) { passageLog.push_back(std::string("enter ") + passage->GetName()); }
    void Event_Exit(zkEntity* passage) { passageLog.push_back(std::string("exit ") + passage->GetName()); }
};

}  // namespace

// The entityDef used by the fixture names this class by string in "spawnclass", and these rows
// route the two passageway events to the logging handlers.
ZK_CLASS_DECLARATION(wqMonsterAI, PassageBeast)
    ZK_EVENT(EV_EnterPassageway, PassageBeast::Event_Enter)
    ZK_EVENT(EV_ExitPassageway, PassageBeast::Event_Exit)
ZK_END_CLASS

namespace {

class Passageways : public monsterprops::MonsterProps {
protected:
    void SetUp() override {
        MonsterProps::SetUp();
        // Added after the base SetUp. "Passageway" as the effect is the word the reaction search
        // test looks for.
        decls.AddDefinitions("entityDef passage_beast { \"inherit\" \"test_beast\" \"spawnclass\" \"PassageBeast\" }\n"
                             "entityDef react_passage { \"effect\" \"Passageway\" \"cause\" \"None\" }\n");
        passageLog.clear();
    }

    PassageBeast* Beast(const zkVec3& at) {
        zkAI* ai = SpawnAI(at, 0.0f, {{"classname", "passage_beast"}});
        // The type check backs the unchecked static_cast below it.
        EXPECT_TRUE(ai != nullptr && ai->IsType(PassageBeast::Type));
        return static_cast<PassageBeast*>(ai);
    }

    wqAIPassageway* Passage(const char* name, const Keys& extra = {}) {
        Keys keys = {{"anim", "walk"}};
        keys.insert(keys.end(), extra.begin(), extra.end());
        wqAIPassageway* passage = SpawnProp<wqAIPassageway>(name, zkVec3(200, 200, 1), keys);
        // Runs the events already due after the spawn, so that "enabled" 0, which acts only after
        // spawning, has taken hold before the caller looks.
        zkEvent::ServiceEvents();
        return passage;
    }
};

TEST_F(Passageways, OnlyLivingMonstersChangeItsStateAndOtherPassagewaysDoNothing) {
    wqAIPassageway* passage = Passage("tunnel");
    EXPECT_EQ(passage->GetPhysics()->GetContents(), 1);
    wqAIPassageway* other = Passage("other");
    passage->ProcessEvent(&EV_Activate, other);
    EXPECT_FALSE(passage->IsActivated()) << "another passageway sets off nothing, not even the animation";

    passage->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(gameLocal.worldEntity));
    EXPECT_TRUE(passage->IsActivated()) << "the world plays the animation";
    EXPECT_FALSE(passage->IsEntryPending());
    // Long enough for the animation to end. The activator is then the passageway itself and no
    // longer the world that started it.
    Advance(1200);
    EXPECT_EQ(passage->GetActivator(), passage) << "the animation's end fires targets as the passageway";

    PassageBeast* dead = Beast(zkVec3(100, 100, 1));
    // Only the health is changed, so zero health alone is what rules out the entry.
    dead->health = 0;
    passage->ProcessEvent(&EV_Activate, dead);
    EXPECT_TRUE(passage->IsActivated());
    EXPECT_FALSE(passage->IsEntryPending()) << "a dead monster only animates it";
    EXPECT_TRUE(passageLog.empty());
}

TEST_F(Passageways, AMonsterEntersOnItsSecondActivationInARowAndLeavesFromInside) {
    wqAIPassageway* passage = Passage("tunnel");
    PassageBeast* beast = Beast(zkVec3(100, 100, 1));
    PassageBeast* rival = Beast(zkVec3(300, 100, 1));

    // Moves the clock off the spawn moment, so the entry time checked below must have been taken
    // at the activation.
    gameLocal.time += 1000;
    passage->ProcessEvent(&EV_Activate, beast);
    EXPECT_TRUE(passage->IsEntryPending());
    EXPECT_EQ(passage->GetPendingMonster(), beast);
    EXPECT_EQ(passage->GetEntryTime(), gameLocal.time);

    // Another monster in between restarts the count for itself.
    passage->ProcessEvent(&EV_Activate, rival);
    EXPECT_EQ(passage->GetPendingMonster(), rival);
    // The rival is pending here, so this counts as the beast's first activation again: the order
    // beast, rival, beast, beast enters only on the fourth.
    passage->ProcessEvent(&EV_Activate, beast);
    EXPECT_TRUE(passageLog.empty());
    passage->ProcessEvent(&EV_Activate, beast);
    EXPECT_EQ(passageLog, (std::vector<std::string>{"enter tunnel"}));
    EXPECT_FALSE(passage->IsEntryPending());

    // Inside a passageway, any activation sends the monster out 32 ms later.
    beast->passageway = gameLocal.HandleOf(passage);
    // The rival's activation serves only to make an entry pending, so that its cancelling by the
    // beast's exit can be seen.
    passage->ProcessEvent(&EV_Activate, rival);
    ASSERT_TRUE(passage->IsEntryPending());
    passage->ProcessEvent(&EV_Activate, beast);
    EXPECT_FALSE(passage->IsEntryPending()) << "leaving cancels a pending entry";
    EXPECT_EQ(Queued(beast, EV_ExitPassageway), 1);
    // After 16 of the 32 ms the log still holds just the entry; the next 16 bring the exit.
    Advance(16);
    EXPECT_EQ(passageLog.size(), 1u);
    Advance(16);
    EXPECT_EQ(passageLog, (std::vector<std::string>{"enter tunnel", "exit tunnel"}));
}

TEST_F(Passageways, SwitchingAndTheExitPointInItsOwnAxes) {
    wqAIPassageway* off = Passage("off", {{"enabled", "0"}});
    EXPECT_FALSE(off->IsEnabled()) << "\"enabled\" 0 switches it off after spawning";
    EXPECT_FALSE(off->entityFlags.refreshReactions) << "so its reactions are not offered";
    off->ProcessEvent(&EV_Enable);
    EXPECT_TRUE(off->IsEnabled());
    EXPECT_TRUE(off->entityFlags.refreshReactions);
    off->ProcessEvent(&EV_Disable);
    EXPECT_FALSE(off->IsEnabled());
    EXPECT_FALSE(off->entityFlags.refreshReactions);
    EXPECT_TRUE(Passage("on")->IsEnabled());

    // A yaw of 90 degrees turns the local offset (64, 0, 0) into (0, 64, 0) in the world, hence
    // the unchanged x and the 64 on y.
    wqAIPassageway* turned = Passage("turned", {{"angle", "90"}, {"exit_offset", "64 0 0"}});
    const zkVec3 origin = turned->GetPhysics()->GetOrigin();
    const zkVec3 exit = turned->GetExitPosition();
    EXPECT_NEAR(exit.x, origin.x, 1e-3f);
    EXPECT_NEAR(exit.y, origin.y + 64.0f, 1e-3f);
    // The offset's z is 0, so the 0.2 is a lift that the exit point gets on top of the key.
    EXPECT_NEAR(exit.z, origin.z + 0.2f, 1e-4f);
}

TEST_F(Passageways, AMonsterFindsOnlyAnEnabledPassagewayByItsReactionAndEntersThroughIt) {
    auto* nearOff = SpawnProp<wqAIPassageway>("near", zkVec3(150, 100, 1),
                                              {{"anim", "walk"}, {"def_reaction", "react_passage"}, {"enabled", "0"}});
    auto* farOn = SpawnProp<wqAIPassageway>("far", zkVec3(400, 100, 1),
                                            {{"anim", "walk"}, {"def_reaction", "react_passage"}});
    zkEvent::ServiceEvents();
    PassageBeast* beast = Beast(zkVec3(100, 100, 1));
    // Without a reaction the near passageway would be passed over anyway, and the next check would
    // prove nothing about the switch.
    ASSERT_EQ(nearOff->reactions.Num(), 1);
    EXPECT_EQ(beast->FindReaction("Passageway"), farOn) << "the nearer one is switched off";
    nearOff->ProcessEvent(&EV_Enable);
    zkEntity* found = beast->FindReaction("Passageway");
    ASSERT_EQ(found, nearOff) << "switched on, the nearer one wins";
    farOn->ProcessEvent(&EV_Disable);
    nearOff->ProcessEvent(&EV_Disable);
    EXPECT_EQ(beast->FindReaction("Passageway"), nullptr);
    // As the monster's script does with what it found: two activations take it in.
    found->ProcessEvent(&EV_Activate, beast);
    // The passageway is switched off by now, yet both activations count: the switch hides it from
    // the search, not from a monster that activates it.
    found->ProcessEvent(&EV_Activate, beast);
    EXPECT_EQ(passageLog, (std::vector<std::string>{"enter near"}));
}

TEST_F(Passageways, APendingEntryKeepsItsAgeOverASave) {
    wqAIPassageway* passage = Passage("tunnel");
    PassageBeast* beast = Beast(zkVec3(100, 100, 1));
    gameLocal.time += 2000;
    passage->ProcessEvent(&EV_Activate, beast);
    const int entered = gameLocal.time;
    gameLocal.time += 500;
    zkFile_Memory file("save");
    {
        zkSaveGame savefile(&file);
        passage->Save(&savefile);
        savefile.Close();
    }
    // Spawned switched off, so that being enabled after the restore can come only from the saved
    // data.
    wqAIPassageway* copy = Passage("copy", {{"enabled", "0"}});
    gameLocal.time += 3000;
    zkFile_Memory reading("save", file.GetDataPtr(), file.Length());
    zkRestoreGame restoring(&reading);
    copy->Restore(&restoring);
    // Restore must read exactly what Save wrote; a field added to just one of them shows up here.
    EXPECT_EQ(restoring.BytesLeft(), 0);
    // The age stays at the 500 ms it had when saved. Had the entry time been kept as an absolute
    // time, the 3000 ms before the load would be added to it.
    EXPECT_EQ(gameLocal.time - copy->GetEntryTime(), 500) << "saved " << entered;
    EXPECT_TRUE(copy->IsEntryPending());
    EXPECT_EQ(copy->GetPendingMonster(), beast);
    EXPECT_TRUE(copy->IsEnabled());
    // The restored passageway plays on: the same monster now enters it.
    copy->ProcessEvent(&EV_Activate, beast);
    EXPECT_EQ(passageLog, (std::vector<std::string>{"enter copy"}));
}

// A save from elsewhere may hold any age: the entry time it gives stays within the int range, and the
// passageway saves and plays on with it.
TEST_F(Passageways, AnAgeAtEitherEndOfTheRangeLoadsAndSavesAgain) {
    wqAIPassageway* passage = Passage("tunnel");
    PassageBeast* beast = Beast(zkVec3(100, 100, 1));
    // The clock must be above zero for the largest value to run past the int range when the time
    // is added to it.
    gameLocal.time += 2000;
    for (const int age : {INT32_MAX, INT32_MIN}) {
        SCOPED_TRACE(age);
        zkFile_Memory file("save");
        {
            zkSaveGame savefile(&file);
            // Written by hand in the order Restore reads: the age, the monster's handle, then two
            // flags.
            savefile.WriteInt(age);
            savefile.WriteInt(gameLocal.HandleOf(beast));
            savefile.WriteBool(true);
            savefile.WriteBool(true);
            savefile.Close();
        }
        zkFile_Memory reading("save", file.GetDataPtr(), file.Length());
        zkRestoreGame restoring(&reading);
        passage->Restore(&restoring);
        // The stored number is added to the present time. At a time of 2000, INT32_MAX + 2000 does
        // not fit and is held at INT32_MAX, while INT32_MIN + 2000 fits and is kept exactly.
        EXPECT_EQ(passage->GetEntryTime(), age > 0 ? INT32_MAX : INT32_MIN + gameLocal.time);
        // With the entry at INT32_MIN + t and the clock now at t + 500, the difference to save is
        // INT32_MIN - 500, below the int range, so the second save meets the limit too.
        gameLocal.time += 500;
        zkFile_Memory again("again");
        zkSaveGame resaving(&again);
        passage->Save(&resaving);
        resaving.Close();
        EXPECT_GT(again.Length(), 0);
        // The beast is already pending from the loaded data, so one activation is enough to enter,
        // which also clears the entry before the next round.
        passage->ProcessEvent(&EV_Activate, beast);
        EXPECT_FALSE(passage->IsEntryPending()) << "the pending monster entered";
    }
}

}  // namespace
