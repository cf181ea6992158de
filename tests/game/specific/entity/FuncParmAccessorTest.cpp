// The script-function binding from one text: which word is the function,
// the return key, validation warnings, calls with typed words, words
// inserted for one call, the "call" console command on top of it, and the
// binding kept across a save.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "baselib/containers/Dict.h"
#include "baselib/file/File_Memory.h"
#include "game/gamesys/SaveGame.h"
#include "game/script/Thread.h"
#include "game/specific/entity/FuncParmAccessor.h"
#include "tests/game/MapLogicFixture.h"
#include "tests/game/specific/triggers/TriggerScriptFixture.h"

namespace {

using triggertest::ScriptEntityName;
using triggertest::ScriptFloatValue;
using triggertest::ScriptStringValue;
using triggertest::WarningsSince;

std::vector<std::string> Words(const zkList<zkStr>& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.Num(); i++) {
        out.emplace_back(list[i].c_str());
    }
    return out;
}

class FuncParmAccessors : public MapLogicTest {
protected:
    void SetUp() override {
        MapLogicTest::SetUp();
        StartWorld({}, triggertest::CALL_SCRIPT);
        SpawnTarget("crate");
    }

    // A save of the accessor alone, read back into a fresh one.
    static void SaveAndRestore(const wqFuncParmAccessor& from, wqFuncParmAccessor& to) {
        zkFile_Memory file("accessor");
        zkSaveGame save(&file);
        save.WriteEmbeddedObject(from);
        zkFile_Memory in("accessor", file.GetDataPtr(), file.Length());
        zkRestoreGame restore(&in);
        restore.ReadEmbeddedObject(to);
    }
};

TEST_F(FuncParmAccessors, TheFirstWordIsTheFunctionWhenOneOfThatNameExistsElseTheReturnKey) {
    const struct {
        const char* text;
        const char* function;
        const char* returnKey;
        std::vector<std::string> parms;
        std::vector<std::string> warnings;
    } cases[] = {
        {"call_test crate 4", "call_test", "", {"crate", "4"}, {}},
        {"result double_test 3", "double_test", "result", {"3"},
         {"wqFuncParmAccessor: Function result did not exist"}},
        {"result nosuch 3", "", "result", {"3"}, {"wqFuncParmAccessor: Function result did not exist"}},
        {"lonely", "", "lonely", {}, {"wqFuncParmAccessor: Function lonely did not exist"}},
        {"text_test 'two words'", "text_test", "", {"two words"}, {}},
        {"", "", "", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const size_t mark = TestHost().common.warnings.size();
        wqFuncParmAccessor accessor;
        accessor.SetInfo(c.text);
        EXPECT_STREQ(accessor.GetFunctionName(), c.function);
        EXPECT_STREQ(accessor.GetReturnKey(), c.returnKey);
        EXPECT_EQ(Words(accessor.GetParms()), c.parms);
        EXPECT_EQ(WarningsSince(mark), c.warnings);
    }
}

TEST_F(FuncParmAccessors, VerifyWarnsOnceAboutTheFirstMismatchAndChangesNothing) {
    const struct {
        const char* text;
        std::vector<std::string> warnings;
    } cases[] = {
        {"call_test crate 4", {}},
        {"three_test 1 2", {"Wrong # of parms passed for function three_test"}},
        {"key uncall_test", {"Used Return key key for function uncall_test that returns void"}},
        {"call_test crate four", {"four is not Type float"}},
        {"call_test nobody four", {"nobody is not Type entity"}},
        {"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        wqFuncParmAccessor accessor;
        accessor.SetInfo(c.text);
        const std::vector<std::string> before = Words(accessor.GetParms());
        const size_t mark = TestHost().common.warnings.size();
        accessor.Verify();
        std::vector<std::string> warnings = WarningsSince(mark);
        EXPECT_EQ(warnings, c.warnings);
        EXPECT_EQ(Words(accessor.GetParms()), before);
    }
}

TEST_F(FuncParmAccessors, ACallConvertsTheWordsByTheParameterTypes) {
    wqFuncParmAccessor accessor;
    accessor.SetInfo("call_test crate 4.5");
    zkDict returns;
    accessor.CallFunction(returns);
    EXPECT_EQ(ScriptFloatValue("call_count"), 1.0f);
    EXPECT_EQ(ScriptEntityName("last_entity"), "crate");
    EXPECT_EQ(ScriptFloatValue("last_float"), 4.5f);
    EXPECT_EQ(returns.GetNumPairs(), 0) << "no return key, nothing stored";
}

TEST_F(FuncParmAccessors, ACountWarningStillLeavesACallThatReadsNoWordPastTheList) {
    wqFuncParmAccessor accessor;
    accessor.SetInfo("three_test 1 2");
    accessor.Verify();
    zkDict returns;
    accessor.CallFunction(returns);
    EXPECT_EQ(ScriptFloatValue("three_sum"), 3.0f) << "the missing word reads as the empty word, 0";
    wqFuncParmAccessor none;
    none.SetInfo("call_test");
    none.CallFunction(returns);
    EXPECT_EQ(ScriptEntityName("last_entity"), "") << "an entity of no word is none";
    EXPECT_EQ(ScriptFloatValue("last_float"), 0.0f);
}

TEST_F(FuncParmAccessors, AFloatResultLandsInTheDictionaryUnderTheReturnKeyAfterEachCall) {
    wqFuncParmAccessor accessor;
    accessor.SetInfo("doubled double_test 3");
    zkDict returns;
    accessor.CallFunction(returns);
    EXPECT_STREQ(returns.GetString("doubled"), "6.00");
    accessor.InsertParm("10", 0);
    accessor.CallFunction(returns);
    EXPECT_STREQ(returns.GetString("doubled"), "20.00") << "the inserted word comes first";

    wqFuncParmAccessor voidCall;
    voidCall.SetInfo("kept uncall_test");
    const size_t mark = TestHost().common.warnings.size();
    voidCall.CallFunction(returns);
    EXPECT_EQ(WarningsSince(mark),
              std::vector<std::string>{"Return key assigned for function (uncall_test) that returns void\n"});
    EXPECT_EQ(returns.FindKey("kept"), nullptr);
    EXPECT_EQ(ScriptFloatValue("uncall_count"), 1.0f) << "the function still ran";
}

TEST_F(FuncParmAccessors, AnEmptyTextLeavesTheAccessorUnboundSilentAndIdle) {
    const int threads = zkThread::NumThreads();
    wqFuncParmAccessor accessor;
    accessor.SetInfo("");
    const size_t mark = TestHost().common.warnings.size();
    accessor.Verify();
    zkDict returns;
    accessor.CallFunction(returns);
    EXPECT_EQ(accessor.GetFunction(), nullptr);
    EXPECT_TRUE(WarningsSince(mark).empty());
    EXPECT_EQ(ScriptFloatValue("call_count"), 0.0f);
    EXPECT_EQ(zkThread::NumThreads(), threads) << "no thread was started";
}

TEST_F(FuncParmAccessors, InsertedAndSetWordsLandAtTheirPlaces) {
    zkEntity* crate = gameLocal.FindEntity("crate");
    wqFuncParmAccessor accessor;
    accessor.SetInfo("ref_test a b c");
    accessor.InsertParm("first", -5);
    accessor.InsertParm("last", 99);
    accessor.InsertParm(crate, 2);
    EXPECT_EQ(Words(accessor.GetParms()), (std::vector<std::string>{"first", "a", "crate", "b", "c", "last"}));
    accessor.SetParm(crate, 1);
    EXPECT_EQ(Words(accessor.GetParms()), (std::vector<std::string>{"first", "crate"}));
    accessor.SetParm(crate, 3);
    EXPECT_EQ(Words(accessor.GetParms()), (std::vector<std::string>{"first", "crate", "", "crate"}));
}

TEST_F(FuncParmAccessors, AWordNamedForOneCallIsGoneAfterIt) {
    zkEntity* crate = gameLocal.FindEntity("crate");
    RecordingTarget* box = SpawnTarget("box");
    wqFuncParmAccessor accessor;
    accessor.SetInfo("ref_test");
    accessor.InsertParm(box, 0);
    zkDict returns;
    accessor.CallFunctionNaming(returns, crate, 1);
    EXPECT_EQ(ScriptEntityName("ref_owner"), "box");
    EXPECT_EQ(ScriptEntityName("ref_other"), "crate");
    EXPECT_EQ(Words(accessor.GetParms()), std::vector<std::string>{"box"});
    accessor.CallFunctionNaming(returns, nullptr, 1);
    EXPECT_EQ(ScriptEntityName("ref_other"), "") << "without an entity nothing is inserted";
    EXPECT_EQ(ScriptFloatValue("ref_count"), 2.0f);
}

TEST_F(FuncParmAccessors, ASavedBindingCallsTheSameFunctionWithTheSameWords) {
    wqFuncParmAccessor accessor;
    accessor.SetInfo("doubled double_test 7");
    wqFuncParmAccessor restored;
    SaveAndRestore(accessor, restored);
    EXPECT_EQ(restored.GetFunction(), accessor.GetFunction());
    EXPECT_STREQ(restored.GetReturnKey(), "doubled");
    EXPECT_EQ(Words(restored.GetParms()), std::vector<std::string>{"7"});
    zkDict returns;
    restored.CallFunction(returns);
    EXPECT_STREQ(returns.GetString("doubled"), "14.00");

    wqFuncParmAccessor unbound;
    SaveAndRestore(wqFuncParmAccessor(), unbound);
    EXPECT_EQ(unbound.GetFunction(), nullptr);
}

TEST_F(FuncParmAccessors, AFunctionGoneFromTheProgramLeavesTheRestoredBindingUnbound) {
    zkFile_Memory file("accessor");
    {
        zkSaveGame save(&file);
        zkList<zkStr> parms;
        parms.Append("1");
        save.WriteStringList(parms);
        save.WriteString("");
        save.WriteString("retired_function");
    }
    zkFile_Memory in("accessor", file.GetDataPtr(), file.Length());
    zkRestoreGame restore(&in);
    wqFuncParmAccessor restored;
    restore.ReadEmbeddedObject(restored);
    EXPECT_EQ(restored.GetFunction(), nullptr);
    zkDict returns;
    restored.CallFunction(returns);
    EXPECT_EQ(returns.GetNumPairs(), 0);
}

TEST_F(FuncParmAccessors, AHostileParameterCountFailsTheRestoreBeforeAnyWordIsRead) {
    for (const int count : {-1, 1 << 30}) {
        SCOPED_TRACE(count);
        zkFile_Memory file("accessor");
        {
            zkSaveGame save(&file);
            save.WriteInt(count);
            save.WriteString("call_test");
        }
        zkFile_Memory in("accessor", file.GetDataPtr(), file.Length());
        zkRestoreGame restore(&in);
        wqFuncParmAccessor restored;
        EXPECT_THROW(restore.ReadEmbeddedObject(restored), zkException);
    }
}

class CallCommand : public FuncParmAccessors {
protected:
    std::string Run(const char* line) {
        TestHost().common.Clear();
        EXPECT_TRUE(commands.Run(line)) << line;
        return Output();
    }

    // Cheats are allowed without a living player.
    ScopedCVarValue developerMode{developer, 1};
};

// The return key is the binding's first word, so the accessor warns that no function has its name.
TEST_F(CallCommand, BindsThroughTheAccessorAndPrintsTheStoredValue) {
    const std::string notAFunction = "^3WARNING: ^1wqFuncParmAccessor: Function result did not exist\n";
    EXPECT_EQ(Run("call result double_test 21"), notAFunction + "result: 42.00\n");
    EXPECT_EQ(Run("call result call_test crate 3"),
              notAFunction + "^3WARNING: ^1Return key assigned for function (call_test) that returns void\n\n"
                             "result: \n")
        << "a void function stores nothing";
    EXPECT_EQ(ScriptEntityName("last_entity"), "crate");
    EXPECT_EQ(ScriptFloatValue("last_float"), 3.0f);
    EXPECT_EQ(Run("call result remove"), "Can't call eventDefs (remove) from console\n")
        << "a script event is refused, not run";
}

}  // namespace
