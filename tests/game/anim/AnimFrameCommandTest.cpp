// Anims and their frame commands: parsing each keyword family, the sorted
// per-frame store, running frame ranges (wrapping), and the game's own
// keywords shadowing the built-in ones.

#include <gtest/gtest.h>

#include "game/script/Thread.h"

#include <string>
#include <vector>

#include "baselib/parse/Lexer.h"
#include "game/anim/Anim.h"
#include "game/anim/AnimManager.h"
#include "game/anim/MD5Anim.h"
#include "game/gamesys/Event.h"
#include "game/specific/anim/Anim.h"
#include "tests/game/anim/AnimFixture.h"

namespace animtest {
namespace {

// Records the text of every command it is asked to run, in order.
class RecordingAnim : public wqAnim {
public:
    // Records an empty string for a command without text. The entity is never touched, which lets
    // the range test pass a null one. The list is mutable because this hook is const.
    bool CallExtraFrameCommand(const animFrameCommand_t& command, zkEntity*) const override {
        fired.emplace_back(command.text != nullptr ? command.text->c_str() : "");
        return true;
    }
    mutable std::vector<std::string> fired;
};

class AnimFrameCommandTest : public AnimTest {
protected:
    // The anim file and the mesh are registered before ModelDef, because that lookup parses the
    // definition and needs both by then. The anim under test is then filled by hand from the same
    // file, so commands can be added to it one line at a time.
    void SetUp() override {
        AnimTest::SetUp();
        AddAnimFile("models/walk.md5anim", MakeWalk(10, 64.0f));
        AddMesh("models/walker.md5mesh", MakeWalk(10, 64.0f).joints);
        animDecls.AddModelDef("walker", "{ mesh models/walker.md5mesh anim walk models/walk.md5anim }");
        def = ModelDef("walker");
        ASSERT_NE(def, nullptr);
        // Only the first slot is given; the language fills the rest with null, which matches the
        // count of 1 passed below.
        zkMD5Anim* md5anims[ANIM_MAX_SYNCED_ANIMS] = {animManager.GetAnim("models/walk.md5anim")};
        anim.SetAnim(def, "walk2", "walk", 1, md5anims);
    }

    // The anims let go of their files before the manager frees them.
    void TearDown() override {
        zkMD5Anim* none[ANIM_MAX_SYNCED_ANIMS] = {};
        anim.SetAnim(nullptr, "", "", 0, none);
        AnimTest::TearDown();
    }

    // Adds one command line for the 1-based frame; null on success.
    const char* Add(int frame, const std::string& line) {
        // The text is kept in a member and the message is copied into lastError at once, so tests
        // compare their own copy and not the returned pointer. Success leaves lastError empty.
        lineText = line;
        zkLexer src(lineText.c_str(), static_cast<int>(lineText.size()), "test", DECL_LEXER_FLAGS);
        const char* error = anim.AddFrameCommand(def, frame, src);
        lastError = error != nullptr ? error : "";
        return error;
    }

    const zkDeclModelDef* def = nullptr;
    RecordingAnim anim;
    std::string lineText;
    std::string lastError;
};

// Frames go in as 5, 3, 5 and come out as 3, 5, 5, with c5a still ahead of c5b: a new command goes
// after those already on its frame.
TEST_F(AnimFrameCommandTest, CommandsAreSortedByFrameInReadingOrder) {
    ASSERT_EQ(Add(5, "trigger c5a"), nullptr);
    ASSERT_EQ(Add(3, "trigger c3"), nullptr);
    ASSERT_EQ(Add(5, "trigger c5b"), nullptr);
    ASSERT_EQ(anim.NumFrameCommands(), 3);
    EXPECT_EQ(*anim.FrameCommand(0).text, "c3");
    EXPECT_EQ(*anim.FrameCommand(1).text, "c5a");
    EXPECT_EQ(*anim.FrameCommand(2).text, "c5b");
    const animFrameCommand_t* found = nullptr;
    // Lines name frames from 1, while the store counts from 0, so the command of frame 3 is found
    // at 2. A type that is absent gives -1 and also sets the out pointer to null, overwriting the
    // earlier hit.
    EXPECT_EQ(anim.FindFrameForFrameCommand(FC_TRIGGER, &found), 2);
    EXPECT_EQ(found, &anim.FrameCommand(0));
    EXPECT_EQ(anim.FindFrameForFrameCommand(FC_FOOTSTEP, &found), -1);
    EXPECT_EQ(found, nullptr);
}

TEST_F(AnimFrameCommandTest, RangesRunTheFramesAfterFromUpToToAndWrap) {
    // Each text carries the 0-based frame, so the line for frame 1 fires as f0 and the one for
    // frame 10 as f9.
    for (int frame = 1; frame <= 10; frame++) {
        ASSERT_EQ(Add(frame, "trigger f" + std::to_string(frame - 1)), nullptr);
    }
    // The range leaves out `from` and includes `to`. From 8 to 2 therefore runs 9, wraps, and runs
    // 0, 1 and 2. Frame 0 can be reached without a wrap only by starting at -1, and equal ends run
    // nothing, not a whole cycle.
    const struct {
        int from;
        int to;
        std::vector<std::string> fired;
    } cases[] = {
        {8, 2, {"f9", "f0", "f1", "f2"}},
        {-1, 0, {"f0"}},
        {4, 4, {}},
        {2, 4, {"f3", "f4"}},
        {3, 12, {}},  // a frame past the end runs nothing rather than looping forever
    };
    for (const auto& entry : cases) {
        anim.fired.clear();
        anim.CallFrameCommands(nullptr, entry.from, entry.to);
        EXPECT_EQ(anim.fired, entry.fired) << entry.from << " to " << entry.to;
    }
}

TEST_F(AnimFrameCommandTest, ParseErrorsAreReturnedWithTheirTexts) {
    // The walk has ten frames, so 0 and 11 are the nearest values outside on either side. A line
    // break ends the arguments: "sound\nfoot.wav" fails even though a token follows on the next
    // line. "fire_missile_at_target body" names a real joint and fails for its absent second
    // argument.
    const struct {
        int frame;
        const char* line;
        const char* error;
    } cases[] = {
        {0, "footstep", "Frame 0 out of range"},
        {11, "footstep", "Frame 11 out of range"},
        {1, "", "Unexpected end of line"},
        {1, "sound\nfoot.wav", "Unexpected end of line"},
        {1, "dance", "Unknown command 'dance'"},
        {1, "call nowhere", "Function 'nowhere' not found"},
        {1, "event nothing_like_it", "Event 'nothing_like_it' not found"},
        {1, "event activate", "Event 'activate' has arguments"},
        {1, "skin blue", "Skin 'blue' not found"},
        {1, "melee no_such_def", "Unknown entityDef 'no_such_def'"},
        {1, "create_missile wrist", "Joint 'wrist' not found"},
        {1, "fire_missile_at_target body", "Unexpected end of line"},
        {1, "recordDemo \"a;quit\"", "Invalid name 'a;quit' for 'recordDemo'"},
        {1, "set_key a b c", "Invalid number of arguments for setkey frame-command"},
        {1, "set_key", "Unexpected end of line"},
        {1, "kick_obstacle", "Unexpected end of line"},
        {1, "launch_altMissile", "Unexpected end of line"},
        {1, "event_args RightFootPrint", "Invalid event('RightFootPrint') for frameCommands event or event_args\n"},
        {1, "event_args setKey a 1", "Invalid event('setKey') for frameCommands event or event_args\n"},
        {1, "event_args nothing_like_it 1 2",
         "Invalid event('nothing_like_it') for frameCommands event or event_args\n"},
    };
    // All lines go to the same anim without clearing, so the check after the loop shows that none
    // of them left a partial command behind.
    for (const auto& entry : cases) {
        EXPECT_NE(Add(entry.frame, entry.line), nullptr) << entry.line;
        EXPECT_EQ(lastError, entry.error) << entry.line;
    }
    EXPECT_FALSE(anim.HasFrameCommands()) << "a failed line adds nothing";
    ASSERT_NE(zkEventDef::FindEvent("setKey"), nullptr) << "rejected for its two arguments, not its name";
    ASSERT_NE(zkEventDef::FindEvent("RightFootPrint"), nullptr) << "rejected for taking no argument";
}

TEST_F(AnimFrameCommandTest, ArgumentsAreStoredByKind) {
    // This line is added first but sits on frame 10, so it ends up at index 4. The four lines on
    // frame 1 take indexes 0 to 3 in the order they were read.
    ASSERT_EQ(Add(10, "muzzle_flash \"\""), nullptr) << lastError;
    ASSERT_EQ(Add(1, "fire_missile_at_target BODY enemy"), nullptr) << lastError;
    ASSERT_EQ(Add(1, "enableLegIK 2"), nullptr) << lastError;
    ASSERT_EQ(Add(1, "sound_voice snd_pain"), nullptr) << lastError;
    ASSERT_EQ(Add(1, "skin none"), nullptr) << lastError;
    ASSERT_EQ(anim.NumFrameCommands(), 5);
    EXPECT_EQ(anim.FrameCommand(0).type, FC_FIREMISSILEATTARGET);
    // The joints are origin, body and head, so "BODY" resolves to index 1. For enableLegIK below,
    // the same index field holds the number from the line.
    EXPECT_EQ(anim.FrameCommand(0).index, 1) << "the joint found ignoring case";
    EXPECT_EQ(*anim.FrameCommand(0).text, "enemy");
    EXPECT_EQ(anim.FrameCommand(1).index, 2);
    EXPECT_EQ(*anim.FrameCommand(2).text, "snd_pain") << "resolved through spawn arguments when run";
    EXPECT_EQ(anim.FrameCommand(3).type, FC_SKIN);
    // "none" is kept as a skin command with a null skin, which is different from the error an
    // unknown skin name gives.
    EXPECT_EQ(anim.FrameCommand(3).skin, nullptr);
    EXPECT_EQ(anim.FrameCommand(4).type, FC_MUZZLEFLASH);
    // The quoted empty argument is stored as an empty string and not as a null text, so it can be
    // dereferenced here.
    EXPECT_EQ(*anim.FrameCommand(4).text, "");
}

TEST_F(AnimFrameCommandTest, ASoundTheDeclarationsDoNotKnowWarnsAndStays) {
    // Drops earlier messages so that the count below covers this line alone.
    TestHost().common.Clear();
    ASSERT_EQ(Add(3, "sound_weapon no_such_shader"), nullptr) << lastError;
    ASSERT_EQ(Warnings().size(), 1u);
    EXPECT_NE(Warnings()[0].find("Sound 'no_such_shader' not found"), std::string::npos) << Warnings()[0];
    ASSERT_EQ(anim.NumFrameCommands(), 1);
    EXPECT_EQ(anim.FrameCommand(0).type, FC_SOUND_WEAPON);
    // The out pointer may be null when only the frame is wanted. Frame 3 of the line is again 2 in
    // the store.
    EXPECT_EQ(anim.FindFrameForFrameCommand(FC_SOUND_WEAPON, nullptr), 2);
}

TEST_F(AnimFrameCommandTest, TheGameKeywordShadowsTheBuiltInOne) {
    // The built-in "launch_missile" wants a joint; the game's takes the rest of the line.
    ASSERT_EQ(Add(1, "launch_missile no_joint_here now"), nullptr) << lastError;
    // The type is the same one a built-in launch would carry, so the text is what tells the two
    // apart: it holds the whole rest of the line, and no joint lookup rejected "no_joint_here".
    EXPECT_EQ(anim.FrameCommand(0).type, FC_LAUNCHMISSILE);
    EXPECT_EQ(*anim.FrameCommand(0).text, "no_joint_here now");
    ASSERT_EQ(Add(1, "mood"), nullptr);
    EXPECT_EQ(*anim.FrameCommand(1).text, "") << "mood without a word sets the empty prefix";
}

TEST_F(AnimFrameCommandTest, ACopyForAnotherDefinitionDuplicatesCommandsAndTakesReferences) {
    ASSERT_EQ(Add(2, "trigger door"), nullptr);
    const zkMD5Anim* md5 = anim.MD5Anim(0);
    // Counts are compared relative to this value, since the model definition and the anim may both
    // hold references to the file.
    const int refs = md5->NumRefs();
    {
        // The copy lives in its own block so that its destructor runs before the last check and
        // must give the reference back.
        wqAnim copy(def, &anim);
        EXPECT_EQ(md5->NumRefs(), refs + 1);
        ASSERT_EQ(copy.NumFrameCommands(), 1);
        // The pointers must differ while the words match: each anim owns its texts, and sharing
        // one would leave the survivor with a dangling pointer once the other is destroyed.
        EXPECT_NE(copy.FrameCommand(0).text, anim.FrameCommand(0).text);
        EXPECT_EQ(*copy.FrameCommand(0).text, "door");
        EXPECT_STREQ(copy.FullName(), "walk2");
    }
    EXPECT_EQ(md5->NumRefs(), refs);
}

// Built-in commands run on a real (stand-in) entity.
class FrameCommandRunTest : public AnimFrameCommandTest {
protected:
    // A plain anim, not the recording one, so that commands go through to the entity. Its name
    // "walk" is the one the expected warnings quote.
    wqAnim plain;
    void SetUp() override {
        AnimFrameCommandTest::SetUp();
        zkMD5Anim* md5anims[ANIM_MAX_SYNCED_ANIMS] = {animManager.GetAnim("models/walk.md5anim")};
        plain.SetAnim(def, "walk", "walk", 1, md5anims);
    }
    // This second anim holds its own reference to the walk file, so it must let go before the base
    // TearDown shuts the anim manager down.
    void TearDown() override {
        zkMD5Anim* none[ANIM_MAX_SYNCED_ANIMS] = {};
        plain.SetAnim(nullptr, "", "", 0, none);
        AnimFrameCommandTest::TearDown();
    }
    void AddPlain(int frame, const std::string& line) {
        lineText = line;
        zkLexer src(lineText.c_str(), static_cast<int>(lineText.size()), "test", DECL_LEXER_FLAGS);
        const char* error = plain.AddFrameCommand(def, frame, src);
        // The streamed parts are evaluated only on failure, when error is not null, so a
        // successful add never prints a null pointer.
        ASSERT_EQ(error, nullptr) << line << ": " << error;
    }
};

TEST_F(FrameCommandRunTest, CommandsAffectTheEntityInFrameOrder) {
    StartTinyMap();
    zkEntity* ent = SpawnNamed("walker");
    zkEntity* door = SpawnNamed("door");
    // The lines are added out of frame order on purpose: missing_b on frame 3 comes before
    // missing_a on frame 1, yet its warning must come second.
    AddPlain(3, "trigger missing_b");
    AddPlain(1, "trigger missing_a");
    AddPlain(2, "trigger door");
    AddPlain(2, "set_key opened yes");
    AddPlain(4, "recordDemo");
    AddPlain(4, "recordDemo take1");
    AddPlain(5, "skin none");
    // The entity's address stands in for a skin just to make the override non-null. It must be
    // cleared by "skin none" before anything reads it as a skin.
    ent->GetRenderEntity()->skinOverride = reinterpret_cast<const zkDeclSkin*>(ent);
    // Messages and buffered commands from starting the map are dropped here, so the exact counts
    // below belong to the frame commands.
    TestHost().common.Clear();
    commands.buffered.clear();
    {
        zkThread ended;  // a waiter whose thread is gone by the raising
        door->AddSignalWaiter(2, &ended, nullptr);
    }
    ASSERT_TRUE(door->HasSignal(2));
    // From -1 to 4 covers stored frames 0 to 4, which are frames 1 to 5 of the lines. The warnings
    // count from 1 again, so missing_a is reported at frame 1.
    plain.CallFrameCommands(ent, -1, 4);
    ASSERT_EQ(Warnings().size(), 2u);
    EXPECT_NE(Warnings()[0].find("frame 1: Could not find entity 'missing_a'"), std::string::npos) << Warnings()[0];
    EXPECT_NE(Warnings()[1].find("frame 3: Could not find entity 'missing_b'"), std::string::npos) << Warnings()[1];
    EXPECT_NE(Warnings()[0].find("Framecommand 'trigger' on entity 'walker', anim 'walk'"), std::string::npos);
    EXPECT_FALSE(door->HasSignal(2)) << "the trigger raised signal 2, which used the wait up";
    EXPECT_STREQ(ent->spawnArgs.GetString("opened"), "yes");
    // Without a name, recordDemo buffers "stoprecording"; with one, it buffers itself and the
    // name. Both sit on frame 4 and keep their reading order.
    EXPECT_EQ(commands.buffered, (std::vector<std::string>{"stoprecording", "recordDemo take1"}));
    EXPECT_EQ(ent->GetSkin(), nullptr) << "skin none clears the skin";
}

TEST_F(FrameCommandRunTest, ATextSoundThatCannotStartWarnsWithTheFrame) {
    StartTinyMap();
    zkEntity* ent = SpawnNamed("walker");
    AddPlain(2, "sound_body snd_step");
    TestHost().common.Clear();
    // From 0 to 1 runs just stored frame 1, the line's frame 2. Parsing accepted the name without
    // a warning, so a sound that cannot be found shows up only here.
    plain.CallFrameCommands(ent, 0, 1);
    ASSERT_EQ(Warnings().size(), 1u);
    EXPECT_NE(Warnings()[0].find("Framecommand 'sound_body' on entity 'walker', anim 'walk', frame 2: Could not "
                                 "find sound 'snd_step'"),
              std::string::npos)
        << Warnings()[0];
}

}  // namespace
}  // namespace animtest
