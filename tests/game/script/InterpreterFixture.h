#ifndef TESTS_GAME_SCRIPT_INTERPRETERFIXTURE_H
#define TESTS_GAME_SCRIPT_INTERPRETERFIXTURE_H

// Scripts compiled into the game's own program and run on real threads:
// a definitions script with the system events and the test entity's
// events, entities registered in their slots, and 16 ms frames stepped
// through the event queue. Threads, the thread counter and the trace
// result start afresh in every test.

#include <string>
#include <vector>

#include "baselib/core/Exception.h"
#include "game/script/Thread.h"
#include "game/entity/Entity.h"
#include "tests/game/GameTestFixture.h"
#include "tests/game/support/GameFakes.h"

// The receiver of the test events: each handler notes what it was given.
class ScriptProbe : public zkEntity {
    ZK_CLASS_PROTOTYPE(ScriptProbe)

public:
    void Event_TextAndVector(const char* text, const zkVec3* vec);
    void Event_Entity(zkEntity* ent);
    void Event_EntityOrNone(zkEntity* ent);
    void Event_Number(int value);
    void Event_ReturnFloat();
    void Event_ReturnNumber();
    void Event_ReturnVector();
    void Event_ReturnText();
    void Event_ReturnEntity();
    void Event_ThreeFrames(float value);
    void Event_RemoveSelf();
    // Begins a multi-frame event for no entity (0), or a second event while its own runs (1).
    void Event_MultiFrameMisuse(int how);
    // The frames a multi-frame call still takes.
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    int framesLeft = 0;
};

// What the probes were given, in order.
extern std::vector<std::string> probeCalls;

class InterpreterTest : public GameTest {
protected:
    static constexpr const char* TEST_FILE = "script/test.script";

    void SetUp() override;
    void TearDown() override;

    // Compiles the text after the definitions; a compile error fails the test.
    void Compile(const std::string& text);
    // Starts a thread on the function; the thread or null when it already ended.
    zkThread* Start(const char* function);
    // Runs the function to its first wait; the error text it raised, or "".
    std::string RunError(const char* function);
    // One 16 ms frame: the game time moves on and due events run.
    static void Frame();
    ScriptProbe* SpawnProbe(int number, const char* name);
    // Puts the entity in the slot under the name the scripts know it by; freed at the end.
    void Place(zkEntity* ent, int number, const char* name);

    float GlobalFloat(const char* name) const;
    std::string GlobalString(const char* name) const;
    const float* GlobalVector(const char* name) const;

    std::vector<zkEntity*> spawned;
    FakeCmdSystem commands;
    FakeRenderWorld renderWorld;
};

#endif
