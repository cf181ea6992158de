/*
 * Exercises the event system from definition to dispatch: how formats are numbered and laid out,
 * how posted events are packed, queued and fired by time, and how processed events run at once.
 * Static definitions are bound to the handlers of three small classes, which note their calls as
 * text in one shared list. A test posts events, moves the game time with RunFrameAt and compares
 * that list, which the fixture empties beforehand. Tests that add definitions of their own do so
 * in a forked child, because a definition stays registered for the life of the process. The last
 * test checks the module's event numbers against a data file.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "framework/TraceResult.h"
#include "game/GameCVars.h"
#include "game/entity/Entity.h"
#include "game/script/Thread.h"
#include "tests/game/GameTestFixture.h"
#include "tests/game/support/NamedDecl.h"
#include "tests/support/TestHost.h"

namespace {

// Format letters: d is an int, f a float, s a string, v a vector, t a trace, e an entity that may
// be null and E an entity that may not.
const zkEventDef EV_TestInt("testInt", "d");
const zkEventDef EV_TestText("testText", "s");
const zkEventDef EV_TestEntity("testEntity", "e");
const zkEventDef EV_TestEntityOrNone("testEntityOrNone", "E");
const zkEventDef EV_TestVector("testVector", "v");
const zkEventDef EV_TestTrace("testTrace", "et");
const zkEventDef EV_TestLoop("testLoop");
// Declares an int while its handler takes a float, so that dispatch has a wrong shape to detect.
const zkEventDef EV_TestMismatch("testMismatch", "d");
// No class below binds this one, so posting and processing it must be refused.
const zkEventDef EV_TestUnhandled("testUnhandled");
const zkEventDef EV_TestActivate("activate", "e");
const zkEventDef EV_TestRepeat("testInt", "d", 0);  // the same name and format: the same number
const zkEventDef EV_TestFail("testFail", "s");

// Shared by the handlers of all three classes, so the entries show the order of calls across
// objects.
std::vector<std::string> received;
// Overwritten by each Event_Trace call but not reset by SetUp, so it means something only after a
// trace event has run.
const zkMaterial* receivedMaterial = nullptr;

// Answers material look-ups from one named material, noting the names asked.
class OneMaterialDecls : public zkTestDeclManager {
public:
    NamedDecl material{"textures/stone", DECL_MATERIAL, 0, false};
    std::vector<std::string> asked;

    // Casts the address of a bare declaration, so the result may be compared or asked for its
    // name, but holds no material data to read.
    const zkMaterial* Material() const { return reinterpret_cast<const zkMaterial*>(&material.decl); }
    const zkMaterial* FindMaterial(const char* name, bool makeDefault) override {
        // The makeDefault flag is noted with the name, so a test can also check how the look-up
        // was made.
        asked.push_back(std::string(name) + (makeDefault ? " default" : ""));
        return std::string(name) == material.decl.GetName() ? Material() : nullptr;
    }
};

class EventTarget : public zkClass {
    ZK_CLASS_PROTOTYPE(EventTarget)
public:
    void Event_Int(int value) { received.push_back("int " + std::to_string(value)); }
    void Event_Text(const char* text) { received.push_back(std::string("text ") + text); }
    void Event_Entity(zkEntity* ent) { received.push_back(ent != nullptr ? std::string("entity ") + ent->name.c_str() : "entity null"); }
    void Event_Vector(const zkVec3* v) {
        received.push_back("vector " + std::to_string(v->x) + " " + std::to_string(v->y) + " " +
                           std::to_string(v->z));
    }
    void Event_Trace(zkEntity* ent, const traceResult_t* trace) {
        received.push_back("trace " + std::string(ent != nullptr ? ent->name.c_str() : "null") + " " +
                           (trace != nullptr ? std::to_string(trace->fraction) + " " +
                                                   std::to_string(trace->c.contactId)
                                             : "null"));
        receivedMaterial = trace != nullptr ? trace->c.material : nullptr;
    }
    // The new event is due at the current time, so the service pass that ran this handler finds it
    // again and would never run dry.
    void Event_Loop() {
        loops++;
        PostEventMS(&EV_TestLoop, 0);
    }
    void Event_Mismatch(float) { received.push_back("mismatch ran"); }
    // The text goes through "%s", so a percent sign in it is not taken as a format.
    [[noreturn]] void Event_Fail(const char* why) { gameLocal.Error("%s", why); }
    int loops = 0;
};

// An entity class for the client filter.
class EventEntity : public zkEntity {
    ZK_CLASS_PROTOTYPE(EventEntity)
public:
    // The name in front tells which of several entities received the event.
    void Event_Int(int value) { received.push_back(name.c_str() + std::string(" int ") + std::to_string(value)); }
    void Event_Activate(zkEntity*) { received.push_back(name.c_str() + std::string(" activated")); }
};

class EventThread : public zkThread {
    ZK_CLASS_PROTOTYPE(EventThread)
public:
    void Event_Int(int value) { received.push_back("thread int " + std::to_string(value)); }
};

}  // namespace

// The two entity events share one handler. They differ in the check made when the event is posted,
// not in how it is delivered.
ZK_CLASS_DECLARATION(zkClass, EventTarget)
    ZK_EVENT(EV_TestInt, EventTarget::Event_Int)
    ZK_EVENT(EV_TestText, EventTarget::Event_Text)
    ZK_EVENT(EV_TestEntity, EventTarget::Event_Entity)
    ZK_EVENT(EV_TestEntityOrNone, EventTarget::Event_Entity)
    ZK_EVENT(EV_TestVector, EventTarget::Event_Vector)
    ZK_EVENT(EV_TestTrace, EventTarget::Event_Trace)
    ZK_EVENT(EV_TestLoop, EventTarget::Event_Loop)
    ZK_EVENT(EV_TestMismatch, EventTarget::Event_Mismatch)
    ZK_EVENT(EV_TestFail, EventTarget::Event_Fail)
ZK_END_CLASS
ZK_CLASS_DECLARATION(zkEntity, EventEntity)
    ZK_EVENT(EV_TestInt, EventEntity::Event_Int)
    ZK_EVENT(EV_TestActivate, EventEntity::Event_Activate)
ZK_END_CLASS
ZK_CLASS_DECLARATION(zkThread, EventThread)
    ZK_EVENT(EV_TestInt, EventThread::Event_Int)
ZK_END_CLASS

namespace {

class EventTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        received.clear();
        target = new EventTarget;
    }
    // The objects are deleted while the game is still set up, before the base class takes it down.
    void TearDown() override {
        delete target;
        // This list also holds entities whose slot was freed or given to another, which the slot
        // array no longer reaches.
        for (zkEntity* ent : spawnedEntities) {
            delete ent;
        }
        GameTest::TearDown();
    }

    // Registers an entity in a slot with the next spawn count, as spawning does.
    template <class T = zkEntity>
    T* SpawnEntity(int number, const char* name) {
        T* ent = new T;
        ent->entityNumber = number;
        ent->name = name;
        gameLocal.entities[number] = ent;
        // The counter rises with every spawn, so a second entity in the same slot gets another
        // count, and a handle made for the first one stops matching.
        gameLocal.entitySpawnCounts[number] = gameLocal.spawnCounter++;
        spawnedEntities.push_back(ent);
        return ent;
    }
    // Empties the slot but leaves the object alive; TearDown deletes it through spawnedEntities.
    void FreeSlot(int number) {
        gameLocal.entities[number] = nullptr;
        gameLocal.entitySpawnCounts[number] = -1;
    }
    // The time is set first because servicing fires the events whose time is at or before the
    // current game time.
    static void RunFrameAt(int time) {
        gameLocal.time = time;
        zkEvent::ServiceEvents();
    }

    EventTarget* target = nullptr;
    std::vector<zkEntity*> spawnedEntities;
};

// Runs the body in a child process and hands back what it returned: for
// definitions, whose errors stay in the registry for the rest of the program.
std::string InChild(const std::function<std::string()>& body) {
    int fds[2];
    if (pipe(fds) != 0) {
        return "pipe failed";
    }
    const pid_t pid = fork();
    if (pid == 0) {
        // Each side closes the pipe end it does not use. The child sends its text and leaves by
        // _exit, which skips the exit handlers and static destructors inherited from the test
        // program.
        close(fds[0]);
        const std::string result = body();
        if (write(fds[1], result.data(), result.size()) < 0) {
            _exit(2);
        }
        _exit(0);
    }
    // Reading ends when every write end is closed. With its own copy open, the parent would wait
    // forever after the child is gone.
    close(fds[1]);
    std::string result;
    char buffer[512];
    // A read may return part of the text, so pieces are joined until read gives 0 at the end or a
    // negative value on error.
    for (ssize_t n; (n = read(fds[0], buffer, sizeof(buffer))) > 0;) {
        result.append(buffer, static_cast<size_t>(n));
    }
    close(fds[0]);
    int status = 0;
    // Collects the finished child, which would otherwise remain as a zombie process.
    waitpid(pid, &status, 0);
    return result;
}

// The index has bit 8 + count set, plus bit i if argument i is a float. "sfEf" has four arguments
// with floats at 1 and 3, so it gives 1 << 12 with 2 and 8 added. Offsets are running sums of 128
// for a string, 257 for a trace, 12 for a vector and 4 for the rest, without padding: in "tv" the
// vector starts at 257.
TEST(EventDefTest, FormatsGiveIndexSizesAndUnpaddedOffsets) {
    struct Case {
        const char* format;
        unsigned index;
        size_t size;
        std::vector<int> offsets;
    };
    const Case cases[] = {
        {"", 1u << 8, 0, {}},
        {"d", 1u << 9, 4, {0}},
        {"f", (1u << 9) | 1u, 4, {0}},
        {"et", 1u << 10, 4 + 257, {0, 4}},
        {"tv", 1u << 10, 257 + 12, {0, 257}},
        {"sfEf", (1u << 12) | 0x2u | 0x8u, 128 + 4 + 4 + 4, {0, 128, 132, 136}},
        {"ffffffff", (1u << 16) | 0xFFu, 32, {0, 4, 8, 12, 16, 20, 24, 28}},
    };
    for (const Case& c : cases) {
        // The format is part of the name, so no two cases define the same event.
        const std::string name = std::string("defTest_") + c.format;
        const std::string result = InChild([&] {
            const zkEventDef def(name.c_str(), c.format);
            std::string text = std::to_string(def.GetFormatSpecIndex()) + " " + std::to_string(def.GetArgSize());
            for (int i = 0; i < def.GetNumArgs(); i++) {
                text += " " + std::to_string(def.GetArgOffset(i));
            }
            // The expected text never contains the suffix, so a definition error makes the
            // comparison fail.
            return text + (zkEventDef::HasDefinitionError() ? " error" : "");
        });
        std::string expected = std::to_string(c.index) + " " + std::to_string(c.size);
        for (int offset : c.offsets) {
            expected += " " + std::to_string(offset);
        }
        EXPECT_EQ(result, expected) << c.format;
    }
}

TEST(EventDefTest, BadDefinitionsRaiseTheirStoredMessageWhenTheSystemStarts) {
    struct Case {
        const char* name;
        const char* format;
        char returnType;
        const char* message;
    };
    // Nine letters exceed the limit of eight arguments, and q is not a known letter. The "testInt"
    // cases clash with EV_TestInt, which the child inherits already registered. Messages put the
    // new value before the old one. The last text stops after a quote because the old return type
    // is the zero character, which ends the C string.
    const Case cases[] = {
        {"tooMany", "ddddddddd", 0, "zkEventDef::zkEventDef : Too many args for 'tooMany' event."},
        {"badLetter", "dq", 0, "zkEventDef::zkEventDef : Invalid arg format 'dq' string for 'badLetter' event."},
        {"testInt", "f", 0,
         "zkEvent 'testInt' defined twice with same name but differing format strings ('f'!='d')."},
        {"testInt", "d", 'd',
         "zkEvent 'testInt' defined twice with same name but differing return types ('d'!='"},
    };
    for (const Case& c : cases) {
        const std::string result = InChild([&] {
            BindGameToTestHost();
            const int before = zkEventDef::NumEvents();
            const zkEventDef def(c.name, c.format, c.returnType);
            // A refused definition must not take an event number.
            if (zkEventDef::NumEvents() != before) {
                return std::string("registered");
            }
            // The constructor merely stores the message, since definitions are built before there
            // is a game to report to. Init raises it.
            try {
                zkEvent::Init();
            } catch (const zkException& error) {
                return std::string(error.error);
            }
            return std::string("no error");
        });
        EXPECT_EQ(result, std::string(c.message)) << c.name;
    }
}

TEST(EventDefTest, ARepeatedDefinitionSharesTheNumber) {
    EXPECT_EQ(EV_TestRepeat.GetEventNum(), EV_TestInt.GetEventNum());
    // The first definition is the one registered, so look-ups by name or number give EV_TestInt
    // and not the repeat. Names are case-sensitive, and a number one past the last gives null.
    EXPECT_EQ(zkEventDef::FindEvent("testInt"), &EV_TestInt);
    EXPECT_EQ(zkEventDef::GetEventByNumber(EV_TestInt.GetEventNum()), &EV_TestInt);
    EXPECT_EQ(zkEventDef::GetEventByNumber(zkEventDef::NumEvents()), nullptr);
    EXPECT_EQ(zkEventDef::FindEvent("TESTINT"), nullptr);
}

TEST_F(EventTest, EqualTimesRunInPostingOrderAndLaterOnesWait) {
    target->PostEventMS(&EV_TestInt, 32, 3);
    target->PostEventMS(&EV_TestInt, 16, 1);
    target->PostEventMS(&EV_TestInt, 16, 2);
    target->PostEventMS(&EV_TestInt, 17, 4);
    target->PostEventMS(&EV_TestInt, 32, 5);
    EXPECT_EQ(zkEvent::NumQueuedEvents(target), 5);
    RunFrameAt(16);
    EXPECT_EQ(received, (std::vector<std::string>{"int 1", "int 2"}));
    // The event due at 17 runs before those due at 32, though it was posted after the first of
    // them. The two at 32 keep their posting order, 3 and then 5.
    RunFrameAt(32);
    EXPECT_EQ(received, (std::vector<std::string>{"int 1", "int 2", "int 4", "int 3", "int 5"}));
    EXPECT_EQ(zkEvent::NumQueuedEvents(target), 0);
}

// Events posted out of order onto a few shared fire times, with whole
// targets' events cancelled between the posts (the newest event of a time
// among them), still run by fire time and then posting order.
TEST_F(EventTest, PostsAndCancelsAcrossSharedTimesKeepTimeThenPostingOrder) {
    struct Posted {
        int time;
        int value;
        int target;
    };
    std::vector<EventTarget*> targets = {target};
    for (int i = 1; i < 6; i++) {
        targets.push_back(new EventTarget);
    }
    std::vector<Posted> expected;
    // A fixed seed gives the same posts on every run, so a failure can be repeated.
    unsigned seed = 12345;
    const auto next = [&seed](unsigned range) {
        // Unsigned arithmetic wraps by definition, and the result is taken from the higher bits,
        // shifted down by 16.
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 16) % range);
    };
    const auto post = [&](int first, int count) {
        for (int value = first; value < first + count; value++) {
            const int which = next(6);
            // Times fall on 16, 32, 48 or 64 plus 0 to 2, so 300 posts share twelve fire times and
            // the latest is 66. The frame run 100 ms on therefore reaches them all.
            const int time = 16 * (1 + next(4)) + next(3);
            targets[which]->PostEventMS(&EV_TestInt, time, value);
            expected.push_back({time, value, which});
        }
    };
    const auto cancel = [&](int which) {
        // The queue and the expected list lose the same events, so the two stay comparable after
        // each cancel.
        targets[which]->CancelEvents(&EV_TestInt);
        std::erase_if(expected, [which](const Posted& posted) { return posted.target == which; });
    };
    post(0, 200);
    cancel(2);
    cancel(4);
    post(200, 60);
    cancel(5);
    post(260, 40);
    // The list is in posting order already, and a stable sort by time keeps that order among equal
    // times. A plain sort would not promise it.
    std::stable_sort(expected.begin(), expected.end(),
                     [](const Posted& a, const Posted& b) { return a.time < b.time; });
    std::vector<std::string> order;
    for (const Posted& posted : expected) {
        order.push_back("int " + std::to_string(posted.value));
    }
    RunFrameAt(gameLocal.time + 100);
    EXPECT_EQ(received, order);
    // Starts at 1 because the first target belongs to the fixture, which deletes it.
    for (size_t i = 1; i < targets.size(); i++) {
        EXPECT_EQ(zkEvent::NumQueuedEvents(targets[i]), 0);
        delete targets[i];
    }
}

TEST_F(EventTest, SecondsAreTruncatedToWholeMilliseconds) {
    // 0.0015 s is 1.5 ms, which becomes 1. The event is not due at 0 and fires at 1; rounding up
    // would have kept it waiting until 2.
    target->PostEventSec(&EV_TestInt, 0.0015f, 7);
    RunFrameAt(0);
    EXPECT_TRUE(received.empty());
    RunFrameAt(1);
    EXPECT_EQ(received, (std::vector<std::string>{"int 7"}));
}

// A delay past the int range of milliseconds (here about 317 years) waits the longest period a
// game time takes, 2^29 ms, instead of wrapping to a time long past.
TEST_F(EventTest, SecondsPastTheIntRangeWaitTheLongestPeriod) {
    // 1.0e7 s is 10,000,000,000 ms, above the int limit of 2,147,483,647. The delay becomes 2^29 =
    // 536,870,912 ms, and the frames one before and exactly at that time mark the boundary.
    target->PostEventSec(&EV_TestInt, 1.0e7f, 8);
    RunFrameAt(1);
    EXPECT_TRUE(received.empty());
    RunFrameAt((1 << 29) - 1);
    EXPECT_TRUE(received.empty());
    RunFrameAt(1 << 29);
    EXPECT_EQ(received, (std::vector<std::string>{"int 8"}));
}

TEST_F(EventTest, AHandlerPostingItselfAtDelayZeroOverflowsAfterTheLimit) {
    target->PostEventMS(&EV_TestLoop, 0);
    try {
        RunFrameAt(0);
        FAIL() << "no overflow";
    } catch (const zkException& error) {
        EXPECT_STREQ(error.error, "Event overflow.  Possible infinite loop in script.  "
                                  "The last event was 'testLoop' on an object of class EventTarget.");
    }
    // Counts the handler runs before the error ended the service pass, which fixes where the limit
    // lies.
    EXPECT_EQ(target->loops, 4097);
}

TEST_F(EventTest, RemovedAndReusedEntitiesArriveNull) {
    zkEntity* kept = SpawnEntity(40, "kept");
    zkEntity* removed = SpawnEntity(41, "removed");
    zkEntity* reused = SpawnEntity(42, "reused");
    target->PostEventMS(&EV_TestEntity, 0, kept);
    target->PostEventMS(&EV_TestEntity, 0, removed);
    target->PostEventMS(&EV_TestEntity, 0, reused);
    target->PostEventMS(&EV_TestEntity, 0, 0);
    // Both slots are changed after posting. Slot 41 is left empty and slot 42 gets a newcomer with
    // a higher spawn count, so neither queued handle matches when the events fire, and the
    // newcomer does not receive what was meant for its predecessor.
    FreeSlot(41);
    FreeSlot(42);
    SpawnEntity(42, "newcomer");
    RunFrameAt(0);
    EXPECT_EQ(received,
              (std::vector<std::string>{"entity kept", "entity null", "entity null", "entity null"}));
    // The handle: number in the low 13 bits, spawn count above.
    EXPECT_EQ(gameLocal.HandleOf(kept), (gameLocal.entitySpawnCounts[40] << 13) | 40);
}

TEST_F(EventTest, ArgumentTypesAreCheckedAsPostedAndProcessed) {
    struct Case {
        std::function<bool()> call;
        const char* message;
    };
    zkVec3 v(1, 2, 3);
    // Posting checks its arguments before anything is queued and reports as Alloc; processing
    // checks them before the handler runs and reports as CopyArgs. The literal 0 is refused for E
    // but accepted for e and t.
    const Case cases[] = {
        {[&] { return target->PostEventMS(&EV_TestInt, 0); },
         "zkEvent::Alloc : Wrong number of args for 'testInt' event."},
        {[&] { return target->PostEventMS(&EV_TestInt, 0, v); },
         "zkEvent::Alloc : Wrong type passed in for arg # 0 on 'testInt' event."},
        {[&] { return target->PostEventMS(&EV_TestEntityOrNone, 0, 0); },
         "zkEvent::Alloc : Wrong type passed in for arg # 0 on 'testEntityOrNone' event."},
        {[&] { return target->ProcessEvent(&EV_TestInt, 1.5f); },
         "zkEvent::CopyArgs : Wrong type passed in for arg # 0 on 'testInt' event."},
        {[&] { return target->ProcessEvent(&EV_TestInt, 1, 2); },
         "zkEvent::CopyArgs : Wrong number of args for 'testInt' event."},
    };
    for (const Case& c : cases) {
        try {
            c.call();
            // Adds a failure without leaving the test, so the remaining cases still run.
            ADD_FAILURE() << "no error for " << c.message;
        } catch (const zkException& error) {
            EXPECT_STREQ(error.error, c.message);
        }
    }
    // 0 stands for a null entity or trace.
    EXPECT_TRUE(target->PostEventMS(&EV_TestTrace, 0, 0, 0));
    RunFrameAt(0);
    // The trace event alone arrives, which also shows that the refused posts left nothing in the
    // queue.
    EXPECT_EQ(received, (std::vector<std::string>{"trace null null"}));
}

TEST_F(EventTest, PostedStringsAreCutAt127ButProcessedOnesPassWhole) {
    const std::string longText(200, 'x');
    target->PostEventMS(&EV_TestText, 0, longText.c_str());
    target->ProcessEvent(&EV_TestText, longText.c_str());
    RunFrameAt(0);
    ASSERT_EQ(received.size(), 2u);
    // The processed event comes first although it was posted second, because it runs at once with
    // the caller's own string. The posted text was packed into 128 bytes, terminator included, and
    // so keeps 127 of its 200 characters.
    EXPECT_EQ(received[0], "text " + longText);
    EXPECT_EQ(received[1], "text " + longText.substr(0, 127));
}

TEST_F(EventTest, VectorsAndTracesArriveAsCopiesOfWhatWasPosted) {
    zkEntity* ent = SpawnEntity(50, "hit");
    traceResult_t trace{};
    trace.fraction = 0.25f;
    trace.c.contactId = 77;
    zkVec3 v(1.5f, -2.0f, 3.25f);
    target->PostEventMS(&EV_TestVector, 0, v);
    target->PostEventMS(&EV_TestTrace, 0, ent, &trace);
    // Changed after posting: the handler must still see 0.25, which shows that the queue holds its
    // own copy of the trace.
    trace.fraction = 1.0f;
    RunFrameAt(0);
    EXPECT_EQ(received, (std::vector<std::string>{"vector 1.500000 -2.000000 3.250000", "trace hit 0.250000 77"}));
}

TEST_F(EventTest, ATracesMaterialTravelsByNameAndIsLookedUpWhenTheEventFires) {
    OneMaterialDecls decls;
    zkDeclManager* const saved = declManager;
    declManager = &decls;
    // The posted trace names the material through an object that is gone by the time the event fires.
    auto* posted = new NamedDecl("textures/stone", DECL_MATERIAL, 7, false);
    traceResult_t trace{};
    trace.c.material = reinterpret_cast<const zkMaterial*>(&posted->decl);
    target->PostEventMS(&EV_TestTrace, 5, 0, &trace);
    // From here the pointer in the posted trace dangles, so the event can deliver a material only
    // through the name it packed.
    delete posted;
    traceResult_t bare{};
    target->PostEventMS(&EV_TestTrace, 10, 0, &bare);
    RunFrameAt(5);
    // The material comes from the current declaration manager and is not the object that was
    // posted.
    EXPECT_EQ(receivedMaterial, decls.Material());
    RunFrameAt(10);
    EXPECT_EQ(receivedMaterial, nullptr) << "no material, no look-up";
    // The manager is a local object, so the global pointer has to be put back before the test
    // returns.
    declManager = saved;
    // One entry for two events: the trace without a material asked nothing. The look-up allows a
    // default material.
    EXPECT_EQ(decls.asked, std::vector<std::string>{"textures/stone default"});
}

TEST_F(EventTest, DestroyingTheTargetCancelsItsEvents) {
    EventTarget* other = new EventTarget;
    other->PostEventMS(&EV_TestInt, 0, 1);
    other->PostEventMS(&EV_TestText, 5, "later");
    target->PostEventMS(&EV_TestInt, 0, 2);
    EXPECT_EQ(zkEvent::NumQueuedEvents(other, &EV_TestText), 1);
    // Both of its events go with it, the due one and the later one. An event left behind would
    // call into a deleted object when the queue is serviced.
    delete other;
    EXPECT_EQ(zkEvent::NumQueuedEvents(target), 1);
    RunFrameAt(10);
    EXPECT_EQ(received, (std::vector<std::string>{"int 2"}));
}

TEST_F(EventTest, RemoveDeletesTheObjectWhenTheQueueIsServiced) {
    EventTarget* doomed = new EventTarget;
    // Counted after the object is made, so the later difference of one is the removal itself.
    const int objects = zkClass::GetLiveObjects();
    EXPECT_TRUE(doomed->ProcessEvent(&EV_Remove));
    // Processing EV_Remove deletes nothing yet, so the object survives the call it is handling. It
    // must not be used once the queue has been serviced.
    EXPECT_EQ(zkClass::GetLiveObjects(), objects);
    RunFrameAt(0);
    EXPECT_EQ(zkClass::GetLiveObjects(), objects - 1);
}

TEST_F(EventTest, UnhandledAndStoppedEventsAreRefused) {
    EXPECT_FALSE(target->PostEventMS(&EV_TestUnhandled, 0));
    EXPECT_FALSE(target->ProcessEvent(&EV_TestUnhandled));
    // After a shutdown a post is refused by its return value and raises no error.
    zkEvent::Shutdown();
    EXPECT_FALSE(target->PostEventMS(&EV_TestInt, 0, 1));
    EXPECT_EQ(zkEvent::NumQueuedEvents(target), 0);
    // The event system is started again for TearDown and the tests that follow.
    zkEvent::Init();
}

TEST_F(EventTest, AHandlerOfAnotherShapeIsReportedNotCalled) {
    // The event's index for one int is 1 << 9, while a handler taking a float has (1 << 9) | 1, so
    // the call is skipped with a warning. The result is still true, as the class does have a
    // handler for the event.
    EXPECT_TRUE(target->ProcessEvent(&EV_TestMismatch, 3));
    EXPECT_TRUE(received.empty());
    EXPECT_EQ(TestHost().common.warnings, (std::vector<std::string>{"Invalid formatspec on event 'testMismatch'"}));
}

// The error names what was posted and to whom, so that a map author can find the entity.
TEST_F(EventTest, TheFullPoolIsAGameErrorNamingTheEventAndItsRecipient) {
    // These events are due at 100 and no frame runs, so they keep every place in the pool
    // occupied.
    for (int i = 0; i < MAX_EVENTS; i++) {
        ASSERT_TRUE(target->PostEventMS(&EV_TestInt, 100, i));
    }
    zkEntity* gate = SpawnEntity<EventEntity>(70, "gate");
    // An entity is named by its name, any other object by its class.
    const struct {
        zkClass* recipient;
        const char* error;
    } cases[] = {
        {target, "zkEvent::Alloc : No more free events (posting 'testInt' on an object of class EventTarget)"},
        {gate, "zkEvent::Alloc : No more free events (posting 'testInt' on entity 'gate')"},
    };
    for (const auto& c : cases) {
        try {
            c.recipient->PostEventMS(&EV_TestInt, 100, -1);
            ADD_FAILURE() << "no error";
        } catch (const zkException& error) {
            EXPECT_STREQ(error.error, c.error);
        }
    }
}

// The game outlives its maps: an event that failed to pack, or whose handler raised a game error (a
// script's error, say), still gives its place in the pool back, so a long session keeps the whole pool.
TEST_F(EventTest, EventsThatFailToPackOrWhoseHandlerFailsGiveTheirPlaceInThePoolBack) {
    const zkVec3 v(1, 2, 3);
    // The three ways to fail are a wrong argument type, a wrong argument count and an error raised
    // by the handler after the event has left the queue.
    const std::function<void()> failures[] = {
        [&] { target->PostEventMS(&EV_TestInt, 0, v); },
        [&] { target->PostEventMS(&EV_TestInt, 0); },
        [&] {
            target->PostEventMS(&EV_TestFail, 0, "the handler failed");
            RunFrameAt(0);
        },
    };
    // If each failure lost a place, 150 would be missing after 50 rounds, and filling the pool
    // below would stop short.
    for (int round = 0; round < 50; round++) {
        for (const auto& fail : failures) {
            EXPECT_THROW(fail(), zkException);
        }
    }
    EXPECT_EQ(zkEvent::NumQueuedEvents(target), 0);
    for (int i = 0; i < MAX_EVENTS; i++) {
        try {
            ASSERT_TRUE(target->PostEventMS(&EV_TestInt, 100, i));
        } catch (const zkException& error) {
            FAIL() << "event " << i << " of the pool: " << error.error;
        }
    }
    RunFrameAt(100);
    // Event_Fail notes nothing, so the count covers the posts of the last loop alone. It also
    // shows that a full pool can run in a single pass without counting as an overflow.
    EXPECT_EQ(received.size(), static_cast<size_t>(MAX_EVENTS));
}

TEST_F(EventTest, ANetworkClientQueuesOnlyThreadsAndItsOwnEntitiesOutsideSpawning) {
    zkEntity* server = SpawnEntity<EventEntity>(60, "server");
    zkEntity* own = SpawnEntity<EventEntity>(61, "own");
    own->entityFlags.clientSpawned = true;
    zkEntity* withEvents = SpawnEntity<EventEntity>(62, "withEvents");
    withEvents->entityFlags.clientEvents = true;
    EventThread* thread = new EventThread;
    gameLocal.isClient = true;
    gameLocal.gameState = GS_RUNNING;
    for (zkClass* object : std::vector<zkClass*>{server, own, withEvents, thread, target}) {
        // Posting returns true even where the client drops the event, so the caller cannot tell
        // from the result. The queue counts below show the difference.
        EXPECT_TRUE(object->PostEventMS(&EV_TestInt, 0, 1));
    }
    EXPECT_EQ(zkEvent::NumQueuedEvents(server), 0);
    EXPECT_EQ(zkEvent::NumQueuedEvents(target), 0);
    // While the map is starting, the filter does not apply, and the server's entity may queue its
    // event.
    gameLocal.gameState = GS_STARTING;
    EXPECT_TRUE(server->PostEventMS(&EV_TestInt, 0, 2));
    RunFrameAt(0);
    EXPECT_EQ(received, (std::vector<std::string>{"own int 1", "withEvents int 1", "thread int 1", "server int 2"}));
    // The thread is not in spawnedEntities, so the fixture would not delete it.
    delete thread;
}

TEST_F(EventTest, PostingDebugAndTriggerDebugPrint) {
    const ScopedCVarValue debug(g_postEventsDebug, 1);
    target->PostEventMS(&EV_TestInt, 0, 1);
    EXPECT_EQ(TestHost().common.Output(), "PostEvent: testInt [EventTarget]\n");
}

TEST_F(EventTest, TriggerDebugNamesTheActivatedEntityAndItsActivator) {
    zkEntity* door = SpawnEntity<EventEntity>(70, "door");
    zkEntity* player = SpawnEntity(0, "player");
    // The frame number opens each trigger line, as in "7: 'door' activated by 'player'".
    gameLocal.frameNumber = 7;
    door->ProcessEvent(&EV_TestActivate, player);
    EXPECT_EQ(TestHost().common.Output(), "") << "silent while the cvar is off";
    const ScopedCVarValue debug(g_debugTriggers, 1);
    door->ProcessEvent(&EV_TestActivate, player);
    door->ProcessEvent(&EV_TestActivate, 0);
    EXPECT_EQ(TestHost().common.Output(), "7: 'door' activated by 'player'\n7: 'door' activated by 'NULL'\n");
    // Three entries for three calls: the cvar affects the printing, not the dispatch.
    EXPECT_EQ(received, (std::vector<std::string>{"door activated", "door activated", "door activated"}));
}

// Event numbers reach scripts and save games: the module's own definitions
// keep the numbering of this list, in this order and without gaps.
TEST(EventNumberTest, TheModuleDefinitionsKeepTheirGoldenOrder) {
    const char* data = std::getenv("VANTREL_TEST_DATA");
    ASSERT_NE(data, nullptr);
    FILE* file = std::fopen((std::string(data) + "/game/event-numbers.txt").c_str(), "r");
    ASSERT_NE(file, nullptr);
    char line[256];
    int first = -1;
    int index = 0;
    while (std::fgets(line, sizeof(line), file) != nullptr) {
        std::string name(line);
        // Strips both characters, so the list reads the same with either kind of line ending.
        while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) {
            name.pop_back();
        }
        const zkEventDef* def = zkEventDef::FindEvent(name.c_str());
        ASSERT_NE(def, nullptr) << name;
        if (first < 0) {
            // Numbers are compared relative to the first listed event, because other definitions
            // in the program, such as those above, share the registry and can shift the start. If
            // the first is 20, the third line must be 22.
            first = def->GetEventNum();
        }
        EXPECT_EQ(def->GetEventNum(), first + index) << name;
        index++;
    }
    std::fclose(file);
    // An empty list would pass the loop without checking anything.
    EXPECT_GT(index, 0);
}

}  // namespace
