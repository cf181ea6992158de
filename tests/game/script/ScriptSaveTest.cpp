// Save records of threads, interpreters and script objects: a waiting
// thread continues after a restore, and hostile records are refused before
// anything is written past a stack.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "baselib/file/File_Memory.h"
#include "game/GameLocal.h"
#include "game/gamesys/SaveGame.h"
#include "tests/game/script/InterpreterFixture.h"
#include "tests/support/TestHost.h"

namespace {

// The thread made last, as a load's object creation makes it.
zkThread* NewestThread() {
    // Each visit overwrites the pointer, so the thread visited last wins. With no threads at all
    // the result stays null, and callers here use it unchecked, so an object list naming a thread
    // must have been loaded first.
    zkThread* newest = nullptr;
    zkThread::ForEachThread([&](zkThread* thread) { newest = thread; });
    return newest;
}


// SaveThread and RestoreThread are mirror images: the object list goes first on both sides, then
// the thread's own record. The tests stop a script in the middle of a wait, turn it into bytes,
// sometimes edit those bytes, and let a new thread carry on from them. InterpreterRecordError
// skips the object list and feeds handmade bytes straight to an interpreter.
class ScriptSaveTest : public InterpreterTest {
protected:
    // The thread's record after the object list that names it.
    static std::string SaveThread(const zkThread* thread) {
        zkFile_Memory file("save");
        {
            // The writer has a scope of its own, so it is closed and destroyed before the bytes
            // are copied out of the memory file.
            zkSaveGame savefile(&file);
            savefile.AddObject(thread);
            savefile.WriteObjectList();
            thread->Save(&savefile);
            savefile.Close();
        }
        // The length is passed along because the record holds zero bytes; built from the pointer
        // alone, the string would end at the first of them.
        return std::string(file.GetDataPtr(), file.Length());
    }
    // A thread made from the record, as a load makes it.
    static zkThread* RestoreThread(const std::string& bytes) {
        zkFile_Memory file("save", bytes.data(), static_cast<int>(bytes.size()));
        zkRestoreGame savefile(&file);
        // CreateObjects makes the listed thread but leaves its record unread. The list names a
        // single object, so the newest thread is the one that Restore must fill.
        savefile.CreateObjects();
        zkThread* thread = NewestThread();
        thread->Restore(&savefile);
        return thread;
    }
    // The error an interpreter record raises when read back.
    static std::string InterpreterRecordError(const std::string& record) {
        zkFile_Memory file("save", record.data(), static_cast<int>(record.size()));
        zkRestoreGame savefile(&file);
        // A bare interpreter reads the record, so its first int is already the call depth and no
        // object list comes before it.
        zkInterpreter interpreter;
        try {
            interpreter.Restore(&savefile);
        } catch (const zkException& error) {
            return error.error;
        }
        return "";
    }
    // The four bytes in the machine's own order. Records are built by joining such strings, so
    // zero bytes inside them must survive, hence the explicit length.
    static std::string Int(int value) { return std::string(reinterpret_cast<const char*>(&value), 4); }
};

TEST_F(ScriptSaveTest, AWaitingThreadContinuesAfterARestore) {
    Compile("float r; string rs; void t() { float a = 5; string s = \"abc\"; sys.wait(1); r = a + 1; rs = s; }");
    zkThread* thread = Start("t");
    ASSERT_NE(thread, nullptr);
    // Start has run t up to sys.wait(1), so both locals are set and neither global has been
    // assigned yet.
    const std::string saved = SaveThread(thread);
    const int number = thread->GetThreadNum();
    // The first thread is gone before the load, so r and rs can get their values only from the
    // restored one.
    delete thread;

    zkThread* restored = RestoreThread(saved);
    EXPECT_EQ(restored->GetThreadNum(), number);
    EXPECT_STREQ(restored->GetThreadName(), "t");
    EXPECT_TRUE(restored->IsWaiting());
    // The restored thread gets a new delay, and the frames below let it run out. The statements
    // after the wait then read the saved locals: a is 5, so r becomes 6.
    restored->DelayedStart(1000);
    for (int i = 0; i < 70; i++) {
        Frame();
    }
    EXPECT_EQ(GlobalFloat("r"), 6.0f);
    EXPECT_EQ(GlobalString("rs"), "abc");
}

// Between the save and the load other code ran at the same statement
// numbers; the restored thread goes on in the statements compiled again.
TEST_F(ScriptSaveTest, AThreadRestoredWithItsProgramRunsTheRecompiledStatements) {
    // The source is added as a file because restoring the program compiles it again, and at that
    // point the earlier compiled statements have been dropped by Restart.
    TestHost().fileSystem.AddFile(
        "script/loop.script",
        "float r; void t() { float i; for (i = 0; i < 3; i++) { r = r + 1; sys.waitFrame(); } r = r + 100; }\n");
    gameLocal.program.Init("");
    gameLocal.program.CompileFile("script/loop.script");
    zkThread* thread = Start("t");
    ASSERT_NE(thread, nullptr);
    // The first pass of the loop ran inside Start: r went from 0 to 1, and waitFrame then stopped
    // the thread with two passes to go.
    ASSERT_EQ(GlobalFloat("r"), 1.0f);
    std::string bytes;
    {
        zkFile_Memory file("save");
        {
            zkSaveGame savefile(&file);
            savefile.AddObject(thread);
            savefile.WriteObjectList();
            // The program is written between the object list and the thread, and the load below
            // reads in this same order. A thread's record names statements and functions by
            // number, so the program they belong to must be back before the thread is.
            gameLocal.program.Save(&savefile);
            thread->Save(&savefile);
            savefile.Close();
        }
        bytes.assign(file.GetDataPtr(), static_cast<size_t>(file.Length()));
    }

    gameLocal.program.Restart();
    // A different function of the same name takes over the statement numbers. It has no wait, so
    // all nine passes run inside Start and q ends at -9.
    Compile("float q; void t() { float i; for (i = 0; i < 9; i++) { q = q - 1; } }");
    Start("t");
    ASSERT_EQ(GlobalFloat("q"), -9.0f);
    gameLocal.program.Restart();

    zkFile_Memory file("save", bytes.data(), static_cast<int>(bytes.size()));
    zkRestoreGame savefile(&file);
    savefile.CreateObjects();
    ASSERT_TRUE(gameLocal.program.Restore(&savefile));
    zkThread* restored = NewestThread();
    restored->Restore(&savefile);
    // The global came back with the program's record; the restored thread has not run yet.
    EXPECT_EQ(GlobalFloat("r"), 1.0f);
    restored->DelayedStart(0);
    for (int i = 0; i < 10; i++) {
        Frame();
    }
    // The two remaining passes take r from 1 to 3, then the statement after the loop adds 100. A
    // loop started afresh would have ended at 104.
    EXPECT_EQ(GlobalFloat("r"), 103.0f);
}

// A hostile save may fill a local string up to its last byte, where the
// script itself always keeps a terminator: the restored strings compare by
// the 127 characters a string holds, and nothing is read past them.
TEST_F(ScriptSaveTest, RestoredLocalStringsFilledToTheirLastByteCompareByTheirText) {
    // The two tests write different amounts, so r tells the outcomes apart: 1 for equal, 10 for
    // unequal, 11 if the operators disagree, 0 if the thread never went on.
    Compile("float r; void t() { string s = \"abc\"; string u = \"abc\"; sys.wait(1);"
            " if (s == u) { r = r + 1; } if (s != u) { r = r + 10; } }");
    zkThread* thread = Start("t");
    ASSERT_NE(thread, nullptr);
    std::string saved = SaveThread(thread);
    delete thread;

    // The terminator is part of the searched text, which needs the explicit length of 4. The first
    // match is taken as s and the next as u; the distance check below confirms that they are
    // neighbouring string slots.
    const std::string text("abc\0", 4);
    const size_t s = saved.find(text);
    const size_t u = saved.find(text, s + 1);
    ASSERT_NE(u, std::string::npos);
    ASSERT_EQ(u - s, static_cast<size_t>(SCRIPT_STRING_BYTES)) << "the two locals lie side by side";
    // Each replacement has the length of what it replaces, so the rest of the record keeps its
    // offsets. One string gets A in its last byte and the other B, so a comparison that looked at
    // that byte would call them different.
    saved.replace(s, SCRIPT_STRING_BYTES, std::string(SCRIPT_STRING_BYTES, 'A'));
    saved.replace(u, SCRIPT_STRING_BYTES, std::string(SCRIPT_STRING_CHARS, 'A') + "B");

    zkThread* restored = RestoreThread(saved);
    restored->DelayedStart(1000);
    for (int i = 0; i < 70; i++) {
        Frame();
    }
    EXPECT_EQ(GlobalFloat("r"), 1.0f) << "both hold 127 times A";
}

TEST_F(ScriptSaveTest, ANumberARestoreGaveIsSkippedByTheNextThread) {
    // Restart sets the thread numbers back to the beginning, which is what makes the second thread
    // number 2 here whatever ran before.
    zkThread::Restart();
    new zkThread();
    const zkThread* second = new zkThread();
    ASSERT_EQ(second->GetThreadNum(), 2);
    const std::string saved = SaveThread(second);
    // With the counter reset, the load's new thread first takes number 1, and Restore then
    // replaces it with the saved 2.
    zkThread::Restart();
    const zkThread* restored = RestoreThread(saved);
    EXPECT_EQ(restored->GetThreadNum(), 2) << "made as thread 1, restored as 2";
    EXPECT_EQ((new zkThread())->GetThreadNum(), 3) << "the counter came to 2, which the restored thread holds";
    EXPECT_EQ((new zkThread())->GetThreadNum(), 4);
}

// The address of a member store waiting for its value is kept as the
// entity and the field offset: after a restore (or any reallocation of the
// object's block) the store lands in the live block.
TEST_F(ScriptSaveTest, APendingMemberStoreHoldsNoAddressAcrossARestore) {
    Compile("object holder { float f; };\n"
            "float later() { sys.wait(0.1); return 7; }\n"
            "void t(holder h) { h.f = later(); }");
    ScriptProbe* probe = SpawnProbe(20, "probe");
    // SetType gives the probe a holder block, where f lives; the store in t must find this object
    // through its parameter h.
    ASSERT_TRUE(probe->scriptObject.SetType("holder"));
    auto* thread = new zkThread();
    thread->CallFunction(probe, gameLocal.program.FindFunction("t"), false);
    thread->Start();
    // The thread is now waiting inside later(), called from t, so the store to h.f is still
    // pending while the record is written.
    const std::string saved = SaveThread(thread);
    delete thread;

    probe->scriptObject.Free();  // the old block is gone; a new one comes elsewhere
    ASSERT_TRUE(probe->scriptObject.SetType("holder"));
    zkThread* restored = RestoreThread(saved);
    restored->DelayedStart(100);
    for (int i = 0; i < 10; i++) {
        Frame();
    }
    float f = 0;
    // The variable is reached as raw bytes in the object's block, so the float is copied out
    // rather than read through a cast pointer.
    std::memcpy(&f, probe->scriptObject.GetVariable("f", KIND_FLOAT), sizeof(f));
    EXPECT_EQ(f, 7.0f);
}

TEST_F(ScriptSaveTest, HostileInterpreterRecordsAreRefused) {
    Compile("void t() { }");
    // The seven ints that follow a call depth of 0 when there are no locals, no current function,
    // no instruction and no pending pop; -1 stands for none. The last case puts an event name
    // after them: its length 7, then the seven letters of "nothing".
    const std::string rest = Int(0) + Int(0) + Int(0) + Int(0) + Int(-1) + Int(-1) + Int(0);
    struct Case {
        const char* what;
        std::string record;
    };
    // The cases follow the record's order: the call depth, then for each caller its resume
    // statement, function number and locals base. After those come the size of the locals, their
    // base, the current function, the instruction and the pending pop. Several records end right
    // after the bad value, so the refusal may not depend on what would follow.
    const Case cases[] = {
        {"call depth above 64", Int(65)},
        {"negative call depth", Int(-1)},
        {"caller past the functions", Int(1) + Int(0) + Int(99999) + Int(0)},
        {"resume statement past the program", Int(1) + Int(99999999) + Int(-1) + Int(0)},
        {"caller base past the stack", Int(1) + Int(0) + Int(-1) + Int(20000)},
        {"locals larger than the stack", Int(0) + Int(0) + Int(12289)},
        {"negative locals", Int(0) + Int(0) + Int(-8)},
        {"locals base past the locals used", Int(0) + Int(0) + Int(0) + Int(8) + Int(0) + Int(-1) + Int(-1) + Int(0)},
        {"function past the functions", Int(0) + Int(0) + Int(0) + Int(0) + Int(0) + Int(99999) + Int(-1) + Int(0)},
        {"instruction past the program", Int(0) + Int(0) + Int(0) + Int(0) + Int(0) + Int(-1) + Int(99999999) + Int(0)},
        {"pending pop past the locals", Int(0) + Int(0) + Int(0) + Int(0) + Int(0) + Int(-1) + Int(-1) + Int(16)},
        {"unknown multi-frame event", Int(0) + rest + Int(7) + "nothing"},
    };
    for (const Case& c : cases) {
        // The message must name the interpreter's own check. An accepted record yields an empty
        // text and fails here, as does an error raised elsewhere.
        EXPECT_NE(InterpreterRecordError(c.record).find("zkInterpreter::Restore"), std::string::npos) << c.what;
    }
}

TEST_F(ScriptSaveTest, AFunctionFrameLargerThanTheSavedLocalsIsRefused) {
    Compile("void t() { float a; float b; float c; }");
    // The function's number is its distance from function 0, which is the form a record stores it
    // in.
    const int function = static_cast<int>(gameLocal.program.FindFunction("t") - &gameLocal.program.GetFunction(0));
    // Three float locals take 8 bytes each, so t needs a frame of 24 bytes while the record brings
    // only 8. Each number is plausible by itself; only function and locals taken together are
    // wrong.
    const std::string record = Int(0) + Int(0) + Int(8) + std::string(8, '\0') + Int(0) + Int(8) + Int(function) +
                               Int(-1) + Int(0);
    EXPECT_NE(InterpreterRecordError(record).find("outside the locals"), std::string::npos);
}

TEST_F(ScriptSaveTest, ScriptObjectsRestoreTheirClassAndRefuseChangedSizes) {
    Compile("object holder { float f; vector v; };");
    zkScriptObject object;
    ASSERT_TRUE(object.SetType("holder"));
    object.Data()[0] = 42;
    zkFile_Memory file("save");
    {
        zkSaveGame savefile(&file);
        object.Save(&savefile);
        // An object without a class is written twice, so the file holds three records, read below
        // in the same order: one into a fresh object, one into an object that stays empty, one
        // into an object that already has a class.
        zkScriptObject empty;
        empty.Save(&savefile);
        empty.Save(&savefile);
        savefile.Close();
    }
    const std::string bytes(file.GetDataPtr(), file.Length());
    {
        zkFile_Memory in("save", bytes.data(), static_cast<int>(bytes.size()));
        zkRestoreGame savefile(&in);
        zkScriptObject copy;
        copy.Restore(&savefile);
        EXPECT_STREQ(copy.GetTypeName(), "holder");
        EXPECT_EQ(copy.Data()[0], 42);
        zkScriptObject untouched;
        untouched.Restore(&savefile);
        EXPECT_FALSE(untouched.HasObject());
        zkScriptObject kept;
        ASSERT_TRUE(kept.SetType("holder"));
        kept.Data()[0] = 7;
        kept.Restore(&savefile);
        EXPECT_STREQ(kept.GetTypeName(), "holder") << "a record without class leaves the object as it was";
        EXPECT_EQ(kept.Data()[0], 7);
    }
    const std::string Str = Int(6) + "holder";
    // This names the built-in object type, with the size of 8 that type has, and must still be
    // refused.
    const std::string plain = Int(6) + "object" + Int(8) + std::string(8, '\0');
    // The class exists, but holder now takes 8 bytes for the float and 16 for the vector, 24 in
    // all, so a record of 8 bytes no longer fits it.
    const std::string grown = Str + Int(8) + std::string(8, '\0');
    for (const std::string& record : {plain, grown}) {
        zkFile_Memory in("save", record.data(), static_cast<int>(record.size()));
        zkRestoreGame savefile(&in);
        zkScriptObject copy;
        EXPECT_THROW(copy.Restore(&savefile), zkException);
    }
}

}  // namespace
