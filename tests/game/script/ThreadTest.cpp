// Script threads: numbering, scheduling through the event queue in 16 ms
// frames, waits and wakes, ending and killing, the thread list.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "baselib/text/CmdArgs.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/movers/BinaryMover.h"
#include "tests/game/script/InterpreterFixture.h"
#include "tests/support/TestHost.h"

namespace {

// A binary mover promises to call back while it moves and declines at rest.
class CallbackMover : public zkMover_Binary {
public:
    // Only the state is set and no move is started. Whether the mover promises to call back is
    // answered by the base class from that state.
    explicit CallbackMover(bool moving) { moverState = moving ? MOVER_1TO2 : MOVER_POS1; }
};

using ThreadTest = InterpreterTest;

TEST_F(ThreadTest, NumbersStartAtOneSkipLiveNumbersAndNeverUseZero) {
    auto* first = new zkThread();
    auto* second = new zkThread();
    EXPECT_EQ(first->GetThreadNum(), 1);
    EXPECT_EQ(second->GetThreadNum(), 2);
    EXPECT_STREQ(first->GetThreadName(), "thread_1");
    // Ending the first thread frees number 1, yet the next thread gets 3. A script that still
    // holds the old number therefore does not reach a newer thread by mistake.
    delete first;
    auto* third = new zkThread();
    EXPECT_EQ(third->GetThreadNum(), 3) << "the counter moves on";
    zkThread::Restart();
    EXPECT_EQ(zkThread::NumThreads(), 0);
    // Restart has dropped the live threads as well, so 1 is free to be given out again.
    EXPECT_EQ((new zkThread())->GetThreadNum(), 1) << "Restart puts the counter back";
}

// The list keeps the threads oldest first whatever ends between them: the order the thread listing, the
// save's objects and the waking of waiters follow. Ended threads leave no trace in what is listed.
TEST_F(ThreadTest, TheListKeepsTheOrderOfMakingAcrossEndsAndSqueezes) {
    std::vector<zkThread*> threads;
    for (int i = 0; i < 40; i++) {
        threads.push_back(new zkThread());
    }
    // End all but every fifth, oldest first: enough holes to squeeze the list at the next start.
    std::vector<int> kept;
    // Indexes 0, 5, 10 and so on up to 35 stay, which is eight threads with the numbers 1, 6, 11
    // up to 36. The other 32 leave holes in the list.
    for (int i = 0; i < 40; i++) {
        if (i % 5 == 0) {
            kept.push_back(threads[i]->GetThreadNum());
        } else {
            delete threads[i];
        }
    }
    // This start finds the holes and squeezes them out. The new thread gets number 41 and goes to
    // the end as the ninth entry.
    kept.push_back((new zkThread())->GetThreadNum());
    std::vector<int> listed;
    zkThread::ForEachThread([&](zkThread* thread) { listed.push_back(thread->GetThreadNum()); });
    EXPECT_EQ(listed, kept);
    EXPECT_EQ(zkThread::NumThreads(), static_cast<int>(kept.size()));
    EXPECT_TRUE(zkThread::IsListed(threads[5]));
    EXPECT_FALSE(zkThread::IsListed(threads[6]));
    // kept[3] is number 16, held by the thread at index 15. Its place in the list has moved, so
    // the lookup by number must have followed the squeeze.
    EXPECT_EQ(zkThread::GetThread(kept[3]), threads[15]) << "found by number after the squeeze";
    TestHost().common.Clear();
    zkThread::ListThreads_f(zkCmdArgs("listThreads", false));
    EXPECT_NE(TestHost().common.Output().find("9 active threads"), std::string::npos) << TestHost().common.Output();
}

// The wait of 0.05 s falls due at 50 ms. The frames at 16, 32 and 48 ms come too early, and the
// one at 64 ms is the first to run the thread. The frame wait made there then ends at the very
// next frame.
TEST_F(ThreadTest, ATimeWaitRunsAgainWhenItsTimeHasCome) {
    Compile("float step; void t() { step = 1; sys.wait(0.05); step = 2; sys.waitFrame(); step = 3; }");
    zkThread* thread = Start("t");
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(GlobalFloat("step"), 1.0f);
    EXPECT_TRUE(thread->IsWaiting());
    Frame();  // 16
    Frame();  // 32
    Frame();  // 48
    EXPECT_EQ(GlobalFloat("step"), 1.0f);
    Frame();  // 64: past 50
    EXPECT_EQ(GlobalFloat("step"), 2.0f);
    Frame();
    EXPECT_EQ(GlobalFloat("step"), 3.0f);
    // The thread deletes itself when its function ends, so the pointer from Start must not be used
    // from here on.
    EXPECT_EQ(zkThread::NumThreads(), 0) << "the finished thread removed itself";
}

// A wait that truncates to 0 ms waits a frame instead of parking the
// thread until something else happens to wake it.
TEST_F(ThreadTest, AWaitOfNoTimeWaitsOneFrame) {
    // 0.0001 s is a tenth of a millisecond and becomes 0 as whole milliseconds, just like the
    // plain wait(0). Each of the two takes one frame, so the steps advance one at a time.
    Compile("float step; void t() { step = 1; sys.wait(0.0001); step = 2; sys.wait(0); step = 3; }");
    Start("t");
    EXPECT_EQ(GlobalFloat("step"), 1.0f);
    Frame();
    EXPECT_EQ(GlobalFloat("step"), 2.0f);
    Frame();
    EXPECT_EQ(GlobalFloat("step"), 3.0f);
}

TEST_F(ThreadTest, AThreadCallRunsAtOnceInsideTheCallersStatement) {
    // The starter is thread 1 and the worker thread 2. The worker writes w and stops at its frame
    // wait, the starter writes b and waits for it. In the next frame the worker writes W and ends,
    // and the starter wakes to write c.
    Compile("string log; float child;\n"
            "void worker() { log = log + \"w\"; sys.waitFrame(); log = log + \"W\"; }\n"
            "void t() { log = \"a\"; child = thread worker(); log = log + \"b\"; sys.waitForThread(child); "
            "log = log + \"c\"; }");
    Start("t");
    EXPECT_EQ(GlobalString("log"), "awb") << "the new thread ran until its wait, then the caller went on";
    // The thread expression gives the number of the new thread, which is what waitForThread takes.
    EXPECT_EQ(GlobalFloat("child"), 2.0f);
    EXPECT_EQ(zkThread::NumThreads(), 2);
    Frame();
    EXPECT_EQ(GlobalString("log"), "awbWc") << "the child's end woke its waiter in the same frame";
    Frame();
    EXPECT_EQ(zkThread::NumThreads(), 0);
}

TEST_F(ThreadTest, NestedThreadStartsAreCapped) {
    // A new thread runs inside the statement that starts it, so every spawner here starts the next
    // before it has returned. Without a cap the nesting would have no end.
    Compile("void spawner() { thread spawner(); }\nvoid t() { spawner(); }");
    EXPECT_NE(RunError("t").find("too many nested thread starts"), std::string::npos);
}

TEST_F(ThreadTest, AScriptStartingThreadsThatNeverEndMeetsTheLiveThreadLimit) {
    // Each idle thread pauses at once and control returns to the loop, so the nesting stays flat
    // and only the number of live threads grows. The cap on nested starts cannot stop this script;
    // the limit on live threads has to.
    Compile("void idle() { sys.pause(); }\nvoid t() { while (1) { thread idle(); } }");
    const std::string error = RunError("t");
    EXPECT_NE(error.find("too many script threads (4096 running)"), std::string::npos) << error;
    EXPECT_EQ(zkThread::NumThreads(), zkThread::MAX_LIVE_THREADS);
    // The paused threads would never end by themselves, so they are dropped here.
    zkThread::Restart();
}

// Numbers stay unique among live threads however many there are.
TEST_F(ThreadTest, ManyLiveThreadsKeepDistinctNumbersInCreationOrder) {
    std::vector<zkThread*> threads;
    for (int i = 0; i < 3000; i++) {
        threads.push_back(new zkThread());
    }
    for (int i = 0; i < 3000; i++) {
        ASSERT_EQ(threads[i]->GetThreadNum(), i + 1);
    }
    // This ends the threads with odd numbers, 1 to 2999. None of these is handed out again at
    // once: the next number is 3001.
    for (int i = 0; i < 3000; i += 2) {
        delete threads[i];
    }
    EXPECT_EQ((new zkThread())->GetThreadNum(), 3001) << "the counter moves on past freed numbers";
    zkThread::Restart();
}

TEST_F(ThreadTest, WaitingForAThreadThatDoesNotExistGoesOn) {
    // If the thread did wait, no ending thread would ever wake it, because number 99 is not in
    // use.
    Compile("float after; void t() { sys.waitForThread(99); after = 1; }");
    {
        // The debug setting lasts to the end of this block, so it covers just the run that has to
        // give the warning.
        ScopedCVarValue debug(g_debugScript, 1);
        Start("t");
    }
    EXPECT_EQ(GlobalFloat("after"), 1.0f);
    ASSERT_FALSE(TestHost().common.warnings.empty());
    EXPECT_NE(TestHost().common.warnings.back().find("Thread 99 not running"), std::string::npos);
}

// "waitFor" waits only on an entity that promises to call back: one whose
// class cannot, or whose handler declines, leaves the thread going. (A script
// naming no entity at all never reaches the wait: its required entity
// argument ends the thread first.)
TEST_F(ThreadTest, WaitingForAnEntityThatWillNotCallBackGoesOn) {
    Compile("scriptEvent void waitFor(entity e);\nfloat after;\n"
            "void plain() { sys.waitFor($probe); after = after + 1; }\n"
            "void declines() { sys.waitFor($declining); after = after + 1; }\n"
            "void promises() { sys.waitFor($promising); after = after + 1; }");
    // The three entities are the three possible answers: the probe's class has no such callback,
    // the resting mover declines, and the moving one promises.
    SpawnProbe(20, "probe");
    Place(new CallbackMover(false), 21, "declining");
    Place(new CallbackMover(true), 22, "promising");
    const struct {
        const char* function;
        bool waits;
    } cases[] = {{"plain", false}, {"declines", false}, {"promises", true}};
    for (const auto& c : cases) {
        // The count runs on through the cases, so each is measured against its own start: plain
        // takes it from 0 to 1, declines from 1 to 2, and promises leaves it at 2.
        const float before = GlobalFloat("after");
        zkThread* thread = Start(c.function);
        EXPECT_EQ(GlobalFloat("after"), before + (c.waits ? 0.0f : 1.0f)) << c.function;
        // Start gives null for a thread that has already finished, so the pointer is tested before
        // it is asked.
        EXPECT_EQ(thread != nullptr && thread->IsWaiting(), c.waits) << c.function;
    }
}

TEST_F(ThreadTest, KillThreadMatchesNamePrefixesUpToAStar) {
    Compile("void loop() { while (1) { sys.waitFrame(); } }");
    const scriptFunction_t* loop = gameLocal.program.FindFunction("loop");
    zkThread* named[3] = {new zkThread(loop), new zkThread(loop), new zkThread(loop)};
    named[0]->SetThreadName("abc");
    named[1]->SetThreadName("ab");
    named[2]->SetThreadName("axe");
    // A name without a star already works as a prefix, so "ab" ends both "abc" and "ab". The
    // threads are only marked as dying and still exist, which is why they can be asked afterwards.
    zkThread::KillThread("ab");
    EXPECT_TRUE(named[0]->IsDying());
    EXPECT_TRUE(named[1]->IsDying());
    EXPECT_FALSE(named[2]->IsDying());
    // Nothing after the star is compared: "a*b" matches on the a alone and ends "axe", which has
    // no b.
    zkThread::KillThread("a*b");
    EXPECT_TRUE(named[2]->IsDying());
}

TEST_F(ThreadTest, ThreadIsValidIsFalseForAnEndedThreadStillListed) {
    // The variable other first holds the idle thread's number and is then overwritten with the
    // second answer.
    Compile("float valid; float other;\n"
            "void idle() { sys.pause(); }\n"
            "void t() { other = thread idle(); valid = sys.threadIsValid(other); sys.terminate(other);\n"
            "  other = sys.threadIsValid(other); }");
    Start("t");
    EXPECT_EQ(GlobalFloat("valid"), 1.0f);
    EXPECT_EQ(GlobalFloat("other"), 0.0f);
    // Finding a thread by its number does not prove that it is alive, since terminate only marks
    // it. Code that needs a live thread has to check for that as well.
    EXPECT_NE(zkThread::GetThread(2), nullptr) << "ended, but listed until it next runs";
}

TEST_F(ThreadTest, DeletingTheCurrentThreadLeavesNoCurrentThread) {
    auto* thread = new zkThread();
    // Making a thread does not make it the current one; that takes running it.
    EXPECT_EQ(zkThread::CurrentThread(), nullptr);
    delete thread;
    EXPECT_EQ(zkThread::CurrentThreadNum(), 0);
}

TEST_F(ThreadTest, AWaiterWokenAtGameTimeZeroRunsOneMillisecondLater) {
    Compile("float after; float child; void idle() { sys.pause(); }\n"
            "void t() { child = thread idle(); sys.waitForThread(child); after = 1; }");
    Start("t");
    // Deleting the paused thread 2 wakes its waiter by posting an event. The waiter does not run
    // inside the delete, so it takes ServiceEvents and a later game time to see the effect.
    delete zkThread::GetThread(2);
    zkEvent::ServiceEvents();
    EXPECT_EQ(GlobalFloat("after"), 0.0f) << "posted 1 ms later at game time 0";
    gameLocal.time = 1;
    zkEvent::ServiceEvents();
    EXPECT_EQ(GlobalFloat("after"), 1.0f);
}

// An ending thread wakes every thread waiting for it, in list order; a waiter already ending is not woken and
// outlives it without pointing at it (the sanitizer sees a stale pointer used when that waiter goes).
TEST_F(ThreadTest, AnEndingThreadWakesAllItsWaitersAndForgetsOnesAlreadyEnding) {
    // The global child is set before the waiters start, because each runs at once up to its wait
    // and reads it there. The waiters are made in the order 1, x, 2, and x is terminated while it
    // is still waiting.
    Compile("string log; float child; float doomed;\n"
            "void idle() { sys.pause(); }\n"
            "void waiter(string mark) { sys.waitForThread(child); log = log + mark; }\n"
            "void t() { child = thread idle(); thread waiter(\"1\"); doomed = thread waiter(\"x\"); "
            "thread waiter(\"2\"); sys.terminate(doomed); }");
    Start("t");
    // Terminated threads stay listed until they next run, so the doomed waiter is still counted.
    ASSERT_EQ(zkThread::NumThreads(), 5) << "the starter, the waited-for thread and three waiters";
    gameLocal.time = 1;
    // The wakes are posted at time 1 and serviced at time 2, so they are due whatever small delay
    // the post adds.
    delete zkThread::GetThread(static_cast<int>(GlobalFloat("child")));
    gameLocal.time = 2;
    zkEvent::ServiceEvents();
    // The marks show both rules: 1 comes before 2 as in the list, and x is missing because its
    // thread was not woken.
    EXPECT_EQ(GlobalString("log"), "12");
    zkThread::Restart();
}

TEST_F(ThreadTest, ListThreadsPrintsNumberNameAndPosition) {
    Compile("void idle() {\n  sys.pause();\n}");
    Start("idle");
    auto* other = new zkThread();
    other->SetThreadName("other");
    TestHost().common.Clear();
    zkThread::ListThreads_f(zkCmdArgs());
    // The idle thread is shown where it stopped, at the pause on the script's second line. The
    // other thread has no function, so its file is empty and its line is 0. Names are padded to a
    // fixed column, and the spaces count in this comparison.
    EXPECT_EQ(TestHost().common.Output(), "  1: idle                 : script/test.script(2)\n"
                                          "  2: other                : (0)\n"
                                          "2 active threads\n\n");
}

TEST_F(ThreadTest, AnOwnerDrivenThreadWaitsForItsOwnerToRunIt) {
    Compile("float step; void t() { step = 1; sys.waitFrame(); step = 2; sys.wait(0.1); step = 3; }");
    auto* thread = new zkThread(gameLocal.program.FindFunction("t"));
    // This has to be set before the first Execute, because the frame wait reached in that run
    // would otherwise post an event to run the thread again.
    thread->ownerDriven = true;
    // Without this the thread would delete itself at the end of its function, and the owner's
    // pointer would be left hanging.
    thread->DisableAutoRemove();
    thread->Execute();
    EXPECT_EQ(GlobalFloat("step"), 1.0f);
    EXPECT_FALSE(thread->IsWaiting()) << "a frame wait sets no time on an owner-driven thread";
    Frame();
    EXPECT_EQ(GlobalFloat("step"), 1.0f) << "nothing was posted";
    thread->Execute();
    EXPECT_EQ(GlobalFloat("step"), 2.0f);
    // The wait of 0.1 s does set a time, unlike the frame wait, so running the thread again too
    // early changes nothing.
    thread->Execute();
    EXPECT_EQ(GlobalFloat("step"), 2.0f) << "refused until its time";
    // The clock moves by exactly the 100 ms of the wait, so a thread may run at the very moment
    // its time comes.
    gameLocal.time += 100;
    EXPECT_TRUE(thread->Execute());
    EXPECT_EQ(GlobalFloat("step"), 3.0f);
    EXPECT_EQ(zkThread::NumThreads(), 1) << "kept: its owner deletes it";
}

}  // namespace
