/*
 * Builds a small class tree on the engine's class registry and checks how its records are linked,
 * numbered, looked up, spawned, sent events, counted and listed. The declaration macros supply one
 * type record per class, and the tests read those records directly or create objects through them.
 * Handlers report by appending text to one shared log, while a shared flag makes the root's Spawn
 * refuse; both are reset before each test. Tests that shut the registry down must initialise it
 * again before they end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "baselib/text/CmdArgs.h"
#include "game/entity/Entity.h"
#include "game/gamesys/SpawnRefusal.h"
#include "tests/game/GameTestFixture.h"

namespace {

// Logs pings as well as spawns, in call order, so one comparison checks which handlers ran, how
// often and in what sequence.
std::vector<std::string> spawned;
// Makes TestRoot's Spawn refuse its object.
bool refuse = false;

const zkEventDef EV_RegistryPing("registryPing", "d");

// The test tree: TestRoot -> TestA -> TestB, TestRoot -> TestC, and TestD
// whose superclass is never registered. The records are defined below in
// the reverse of that order, so every subclass registers before its superclass.
class TestRoot : public zkClass {
    ZK_CLASS_PROTOTYPE(TestRoot)
public:
    void Spawn() {
        spawned.push_back("TestRoot");
        // The log entry comes first, so a refused spawn still shows "TestRoot".
        if (refuse) {
            RefuseSpawn(*this);
        }
    }
    void Event_Ping(int value) { spawned.push_back("TestRoot ping " + std::to_string(value)); }
};
class TestA : public TestRoot {
    ZK_CLASS_PROTOTYPE(TestA)
};
class TestB : public TestA {
    ZK_CLASS_PROTOTYPE(TestB)
public:
    // Does not call TestRoot's Spawn itself; CallSpawn is expected to run both.
    void Spawn() { spawned.push_back("TestB"); }
    void Event_Ping(int value) { spawned.push_back("TestB ping " + std::to_string(value)); }
    // Bound to the same event as Event_Ping. The different wording shows which of the two
    // answered.
    void Event_PingAgain(int value) { spawned.push_back("TestB's second ping " + std::to_string(value)); }
};
class TestC : public TestRoot {
    ZK_CLASS_PROTOTYPE(TestC)
};
class TestD : public zkClass {
    ZK_CLASS_PROTOTYPE(TestD)
};

}  // namespace

// The macro takes the superclass first. This superclass is registered nowhere, so TestD's super
// stays null and TestD falls outside zkClass's number range, although the C++ class derives from
// zkClass.
ZK_CLASS_DECLARATION(TestMissingSuperclass, TestD)
ZK_END_CLASS
ZK_CLASS_DECLARATION(TestRoot, TestC)
ZK_END_CLASS
ZK_CLASS_DECLARATION(TestA, TestB)
    ZK_EVENT(EV_RegistryPing, TestB::Event_Ping)
    ZK_EVENT(EV_RegistryPing, TestB::Event_PingAgain)
ZK_END_CLASS
ZK_ABSTRACT_DECLARATION(TestRoot, TestA)
ZK_END_CLASS
ZK_CLASS_DECLARATION(zkClass, TestRoot)
    ZK_EVENT(EV_RegistryPing, TestRoot::Event_Ping)
ZK_END_CLASS

namespace {

class RegistryTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        // The log and the flag live at namespace scope and outlast the fixture object, so without
        // this reset one test's entries would leak into the next.
        spawned.clear();
        refuse = false;
    }
};

TEST_F(RegistryTest, SubclassesRegisteredFirstStillFindTheirSuperclass) {
    EXPECT_EQ(TestA::Type.super, &TestRoot::Type);
    EXPECT_EQ(TestB::Type.super, &TestA::Type);
    EXPECT_EQ(TestC::Type.super, &TestRoot::Type);
    EXPECT_EQ(TestRoot::Type.super, &zkClass::Type);
    EXPECT_EQ(TestD::Type.super, nullptr);
    EXPECT_EQ(zkClass::Type.super, nullptr);
}

// If TestRoot has number n, TestC is n+1, TestA n+2 and TestB n+3, and TestRoot's lastChild is
// n+3. The final check subtracts 1 for TestD alone, so another class with an unknown superclass
// would break it.
TEST_F(RegistryTest, PreOrderNumbersMakeIsTypeARangeTest) {
    EXPECT_EQ(TestA::Type.typeNum, TestRoot::Type.lastChild - 1);
    EXPECT_EQ(TestB::Type.typeNum, TestA::Type.typeNum + 1);
    EXPECT_EQ(TestA::Type.lastChild, TestB::Type.typeNum);
    EXPECT_EQ(TestB::Type.lastChild, TestB::Type.typeNum);
    // Siblings are visited in the reverse of their linking: TestC (linked after TestA) first.
    EXPECT_EQ(TestC::Type.typeNum, TestRoot::Type.typeNum + 1);
    EXPECT_EQ(TestRoot::Type.lastChild - TestRoot::Type.typeNum, 3);

    struct Case {
        const zkTypeRecord& type;
        const zkTypeRecord& of;
        bool expected;
    };
    // A type belongs to another when its number lies from that type's typeNum to its lastChild.
    // TestC (n+1) is below TestA's range of n+2 to n+3, so it fails, while a type compared with
    // itself passes even without a superclass, as TestD shows.
    const Case cases[] = {
        {TestB::Type, TestA::Type, true},      {TestB::Type, TestRoot::Type, true},
        {TestB::Type, zkClass::Type, true},    {TestA::Type, TestB::Type, false},
        {TestC::Type, TestA::Type, false},     {TestA::Type, TestC::Type, false},
        {TestD::Type, zkClass::Type, false},   {zkEntity::Type, TestRoot::Type, false},
        {TestRoot::Type, TestRoot::Type, true}, {TestD::Type, TestD::Type, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.type.IsType(c.of), c.expected) << c.type.classname << " of " << c.of.classname;
    }
    // The root's range covers every class but the ones without a known superclass.
    EXPECT_EQ(zkClass::Type.lastChild - zkClass::Type.typeNum + 1, zkClass::GetNumTypes() - 1);
}

TEST_F(RegistryTest, NumbersAreIdenticalAfterShutdownAndSecondInitialisation) {
    // Indexed by type number, so the later comparison checks that each number has the same subtree
    // end as before.
    std::vector<int> before;
    for (int i = 0; i < zkClass::GetNumTypes(); i++) {
        before.push_back(zkClass::GetTypeByNumber(i)->lastChild);
    }
    const int rootNumber = TestRoot::Type.typeNum;
    // Initialising twice in a row must only print a notice. The shutdown that follows is what
    // allows a real second numbering.
    zkClass::InitClasses();
    EXPECT_NE(TestHost().common.Output().find("...already initialized\n"), std::string::npos);
    zkClass::ShutdownClasses();
    EXPECT_EQ(TestRoot::Type.eventMap, nullptr);
    EXPECT_EQ(zkClass::GetTypeByNumber(0) != nullptr, true);  // before initialisation: a list walk
    zkClass::InitClasses();
    EXPECT_EQ(TestRoot::Type.typeNum, rootNumber);
    for (int i = 0; i < zkClass::GetNumTypes(); i++) {
        EXPECT_EQ(zkClass::GetTypeByNumber(i)->typeNum, i);
        EXPECT_EQ(zkClass::GetTypeByNumber(i)->lastChild, before[i]);
    }
    // Valid numbers run from 0 to GetNumTypes() - 1; one step outside either end gives null.
    EXPECT_EQ(zkClass::GetTypeByNumber(-1), nullptr);
    EXPECT_EQ(zkClass::GetTypeByNumber(zkClass::GetNumTypes()), nullptr);
}

TEST_F(RegistryTest, GetClassComparesNamesByteForByte) {
    // The initialised pass must come first, because the second pass shuts the registry down. Both
    // ways of looking up a name must agree, including on wrong case, a trailing space and a name
    // used only as a superclass.
    for (bool initialised : {true, false}) {
        if (!initialised) {
            zkClass::ShutdownClasses();
        }
        EXPECT_EQ(zkClass::GetClass("TestB"), &TestB::Type);
        EXPECT_EQ(zkClass::GetClass("zkClass"), &zkClass::Type);
        EXPECT_EQ(zkClass::GetClass("testb"), nullptr);
        EXPECT_EQ(zkClass::GetClass("TestB "), nullptr);
        EXPECT_EQ(zkClass::GetClass("TestMissingSuperclass"), nullptr);
    }
    // Leaves the registry initialised, as the test found it.
    zkClass::InitClasses();
}

TEST_F(RegistryTest, AnAbstractClassRaisesTheGameError) {
    try {
        TestA::Type.CreateInstance();
        // FAIL returns from the test body, so the zkClass check below is reached only after the
        // expected exception.
        FAIL() << "no error";
    } catch (const zkException& error) {
        // The text is compared exactly, spelling included.
        EXPECT_STREQ(error.error, "Cannot instanciate abstract class TestA.");
    }
    EXPECT_THROW(zkClass::Type.CreateInstance(), zkException);
}

// TestA has no Spawn of its own and inherits TestRoot's. TestB's chain therefore has three levels
// below zkClass but two distinct functions, and TestRoot must not be logged twice.
TEST_F(RegistryTest, EachDistinctSpawnRunsOnceBaseFirst) {
    zkClass* b = TestB::Type.CreateInstance();
    b->CallSpawn();
    // The parentheses around the vector keep the preprocessor from splitting the macro's arguments
    // at the comma inside the braces.
    EXPECT_EQ(spawned, (std::vector<std::string>{"TestRoot", "TestB"}));
    spawned.clear();
    zkClass* c = TestC::Type.CreateInstance();
    c->CallSpawn();
    EXPECT_EQ(spawned, (std::vector<std::string>{"TestRoot"}));
    delete b;
    delete c;
}

TEST_F(RegistryTest, ARefusedSpawnStopsTheChainAndQueuesTheRemoval) {
    struct Case {
        bool refuse;
        std::vector<std::string> spawned;
        int removals;
    };
    const Case cases[] = {
        {true, {"TestRoot"}, 1},
        {false, {"TestRoot", "TestB"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refuse ? "refused" : "accepted");
        refuse = c.refuse;
        spawned.clear();
        zkClass* object = TestB::Type.CreateInstance();
        object->CallSpawn();
        EXPECT_EQ(spawned, c.spawned);
        // A refusal leaves the object alive with one removal event queued, so the queue is read
        // before the test deletes the object itself.
        EXPECT_EQ(zkEvent::NumQueuedEvents(object, &EV_ImmediateRemove), c.removals);
        delete object;
    }
}

TEST_F(RegistryTest, ARefusalOutsideASpawnChainDoesNotOutliveItsObject) {
    refuse = true;
    auto* refused = static_cast<TestB*>(TestB::Type.CreateInstance());
    // The qualified call runs the refusing Spawn directly, with no CallSpawn around it to act on
    // the refusal. Deleting the object must drop it, or a new object at the same address could
    // inherit it.
    refused->TestRoot::Spawn();
    delete refused;
    // Must be cleared before the next CallSpawn, or the new object would refuse on its own account
    // and hide what is being tested.
    refuse = false;
    spawned.clear();
    // Most often in the block just freed, the next object spawns in full.
    zkClass* next = TestB::Type.CreateInstance();
    next->CallSpawn();
    EXPECT_EQ(spawned, (std::vector<std::string>{"TestRoot", "TestB"}));
    delete next;
}

// TestB lists two handlers of the ping: the first one listed answers it.
TEST_F(RegistryTest, TheMostDerivedHandlerWinsAndTablelessClassesShareTheirSuperclassMap) {
    zkClass* b = TestB::Type.CreateInstance();
    zkClass* c = TestC::Type.CreateInstance();
    EXPECT_TRUE(b->ProcessEvent(&EV_RegistryPing, 5));
    EXPECT_TRUE(c->ProcessEvent(&EV_RegistryPing, 6));
    EXPECT_EQ(spawned, (std::vector<std::string>{"TestB ping 5", "TestRoot ping 6"}));
    // TestC lists no events, so it borrows TestRoot's map, and freeEventMap is false to mark the
    // map as not its own. TestB lists events and owns its map.
    EXPECT_EQ(TestC::Type.eventMap, TestRoot::Type.eventMap);
    EXPECT_FALSE(TestC::Type.freeEventMap);
    EXPECT_TRUE(TestB::Type.freeEventMap);
    // Every class responds to the root's events through its map, its own or shared.
    EXPECT_TRUE(c->RespondsTo(EV_Remove));
    EXPECT_TRUE(b->RespondsTo(EV_Remove));
    EXPECT_FALSE(TestD::Type.RespondsTo(EV_RegistryPing));
    delete b;
    delete c;
}

TEST_F(RegistryTest, ObjectMemoryIsCountedPerBlock) {
    // Totals are taken as a baseline because other objects may already be alive; the checks
    // compare differences only.
    const int bytes = zkClass::GetMemoryBytes();
    const int objects = zkClass::GetLiveObjects();
    zkClass* c = TestC::Type.CreateInstance();
    EXPECT_EQ(zkClass::GetLiveObjects(), objects + 1);
    // Greater than size minus one means at least sizeof(TestC), which leaves room for bookkeeping
    // in the block.
    EXPECT_GT(zkClass::GetMemoryBytes(), bytes + static_cast<int>(sizeof(TestC)) - 1);
    delete c;
    EXPECT_EQ(zkClass::GetLiveObjects(), objects);
    EXPECT_EQ(zkClass::GetMemoryBytes(), bytes);
    zkClass::DisplayInfo_f(zkCmdArgs("game_memory", false));
    EXPECT_NE(TestHost().common.Output().find("Class memory status: " + std::to_string(bytes) + " bytes allocated in " +
                                             std::to_string(objects) + " objects\n"),
              std::string::npos);
}

TEST_F(RegistryTest, ListClassesPrintsEveryClassInByteOrder) {
    zkClass::ListClasses_f(zkCmdArgs("listClasses", false));
    const std::vector<std::string>& lines = TestHost().common.lines;
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Classname                Superclass               Type   Subclasses");
    EXPECT_EQ(lines[1], std::string(70, '-'));
    ASSERT_EQ(static_cast<int>(lines.size()), 2 + zkClass::GetNumTypes());
    // Rows start at index 2, after the heading and the rule, so the first pair compared is 2 and
    // 3. The strict comparison of the 24-character name column also rules out repeated names.
    for (size_t i = 3; i < lines.size(); i++) {
        EXPECT_LT(lines[i - 1].substr(0, 24), lines[i].substr(0, 24));
    }
    char expected[128];
    // The 3 counts all descendants, not just direct subclasses: TestC, TestA and TestB.
    std::snprintf(expected, sizeof(expected), "%-24s %-24s %6d %6d", "TestRoot", "zkClass", TestRoot::Type.typeNum, 3);
    EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end());
    EXPECT_EQ(TestHost().common.pending, "..." + std::to_string(zkClass::GetNumTypes()) + " classes");
}

}  // namespace
