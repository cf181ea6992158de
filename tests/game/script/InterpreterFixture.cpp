/*
 * Gives script interpreter tests an entity whose events record what they were called with, and a
 * fixture that compiles and runs scripts against it. A test compiles text after the declarations
 * in DEFINITIONS, starts a function in a thread and steps time with Frame. Script calls reach the
 * ScriptProbe handlers, which append to probeCalls or hand a fixed value back through zkThread.
 * Tests then read that log, the script's globals or the error text. Program, threads, time and
 * entity table are global state, so SetUp and TearDown reset them around each test.
 */
#include "tests/game/script/InterpreterFixture.h"

#include "baselib/text/Str.h"
#include "game/GameLocal.h"
#include "game/gamesys/SaveGame.h"
#include "tests/support/TestHost.h"

// Shared by all probes, in call order. Each entry starts with a tag for the handler that wrote it,
// such as "d 5" from Event_Number(5).
std::vector<std::string> probeCalls;

const zkEventDef EV_Probe_TextAndVector("probeTextAndVector", "sv");
const zkEventDef EV_Probe_Entity("probeEntity", "e");
// Differs from probeEntity in the capital letter: this handler accepts a null entity and logs "E
// none", while Event_Entity uses its pointer unchecked.
const zkEventDef EV_Probe_EntityOrNone("probeEntityOrNone", "E");
const zkEventDef EV_Probe_Number("probeNumber", "d");
const zkEventDef EV_Probe_ReturnFloat("probeReturnFloat", nullptr, 'f');
const zkEventDef EV_Probe_ReturnNumber("probeReturnNumber", nullptr, 'd');
const zkEventDef EV_Probe_ReturnVector("probeReturnVector", nullptr, 'v');
const zkEventDef EV_Probe_ReturnText("probeReturnText", nullptr, 's');
const zkEventDef EV_Probe_ReturnEntity("probeReturnEntity", nullptr, 'e');
const zkEventDef EV_Probe_ThreeFrames("probeThreeFrames", "f");
const zkEventDef EV_Probe_RemoveSelf("probeRemoveSelf", nullptr, 'f');
const zkEventDef EV_Probe_MultiFrameMisuse("probeMultiFrameMisuse", "d");

ZK_CLASS_DECLARATION(zkEntity, ScriptProbe)
    ZK_EVENT(EV_Probe_TextAndVector, ScriptProbe::Event_TextAndVector)
    ZK_EVENT(EV_Probe_Entity, ScriptProbe::Event_Entity)
    ZK_EVENT(EV_Probe_EntityOrNone, ScriptProbe::Event_EntityOrNone)
    ZK_EVENT(EV_Probe_Number, ScriptProbe::Event_Number)
    ZK_EVENT(EV_Probe_ReturnFloat, ScriptProbe::Event_ReturnFloat)
    ZK_EVENT(EV_Probe_ReturnNumber, ScriptProbe::Event_ReturnNumber)
    ZK_EVENT(EV_Probe_ReturnVector, ScriptProbe::Event_ReturnVector)
    ZK_EVENT(EV_Probe_ReturnText, ScriptProbe::Event_ReturnText)
    ZK_EVENT(EV_Probe_ReturnEntity, ScriptProbe::Event_ReturnEntity)
    ZK_EVENT(EV_Probe_ThreeFrames, ScriptProbe::Event_ThreeFrames)
    ZK_EVENT(EV_Probe_RemoveSelf, ScriptProbe::Event_RemoveSelf)
    ZK_EVENT(EV_Probe_MultiFrameMisuse, ScriptProbe::Event_MultiFrameMisuse)
ZK_END_CLASS

void ScriptProbe::Event_TextAndVector(const char* text, const zkVec3* vec) {
    probeCalls.push_back(std::string("sv ") + text + " " + vec->ToString(2));
}

void ScriptProbe::Event_Entity(zkEntity* ent) { probeCalls.push_back(std::string("e ") + ent->GetName()); }

void ScriptProbe::Event_EntityOrNone(zkEntity* ent) {
    probeCalls.push_back(std::string("E ") + (ent != nullptr ? ent->GetName() : "none"));
}

void ScriptProbe::Event_Number(int value) { probeCalls.push_back("d " + std::to_string(value)); }

void ScriptProbe::Event_ReturnFloat() { zkThread::ReturnFloat(2.5f); }

// The script declares this event as returning float, so a call covers an integer result being read
// by the script as a float.
void ScriptProbe::Event_ReturnNumber() { zkThread::ReturnInt(-7); }

void ScriptProbe::Event_ReturnVector() { zkThread::ReturnVector(zkVec3(1.0f, 2.0f, 3.0f)); }

void ScriptProbe::Event_ReturnText() { zkThread::ReturnString("text"); }

void ScriptProbe::Event_ReturnEntity() { zkThread::ReturnEntity(this); }

void ScriptProbe::Event_ThreeFrames(float value) {
    // The counter is set only when Begin returns true, which marks the start of a run. Later calls
    // for the same event skip this and go on counting down.
    if (zkThread::BeginMultiFrameEvent(this, &EV_Probe_ThreeFrames)) {
        framesLeft = 3;
    }
    probeCalls.push_back("frames " + std::string(zkInterpreter::FloatToText(value)));
    // Counts 3, 2, 1, 0: the third call ends the event, so one script call leaves three "frames"
    // entries in the log.
    if (--framesLeft == 0) {
        zkThread::EndMultiFrameEvent(this, &EV_Probe_ThreeFrames);
    }
}

void ScriptProbe::Event_MultiFrameMisuse(int how) {
    // Zero begins a multi-frame event with no entity. Any other value begins one event and then a
    // different one on the same entity before the first has ended.
    if (how == 0) {
        zkThread::BeginMultiFrameEvent(nullptr, &EV_Probe_MultiFrameMisuse);
        return;
    }
    zkThread::BeginMultiFrameEvent(this, &EV_Probe_MultiFrameMisuse);
    zkThread::BeginMultiFrameEvent(this, &EV_Probe_ThreeFrames);
}

// The countdown is saved so that a game restored in the middle of probeThreeFrames runs only the
// frames that were left.
void ScriptProbe::Save(zkSaveGame* savefile) const { savefile->WriteInt(framesLeft); }

void ScriptProbe::Restore(zkRestoreGame* savefile) { savefile->ReadInt(framesLeft); }

void ScriptProbe::Event_RemoveSelf() {
    // The result is handed over first, because after the delete no member of this object may be
    // touched.
    zkThread::ReturnFloat(9.0f);
    delete this;
}

namespace {
// Names here must match those given to the event definitions. Script has a single number type, so
// "d" and "f" arguments are both declared float, and "e" and "E" are both entity.
const char* const DEFINITIONS =
    "scriptEvent void remove();\n"
    "scriptEvent void print(string text);\n"
    "scriptEvent void println(string text);\n"
    "scriptEvent void wait(float time);\n"
    "scriptEvent void waitFrame();\n"
    "scriptEvent void pause();\n"
    "scriptEvent void waitForThread(float num);\n"
    "scriptEvent void terminate(float num);\n"
    "scriptEvent void killthread(string name);\n"
    "scriptEvent void threadname(string name);\n"
    "scriptEvent float threadIsValid(float num);\n"
    "scriptEvent entity getEntity(string name);\n"
    "scriptEvent void say(string text);\n"
    "scriptEvent string getcvar(string name);\n"
    "scriptEvent float getcvarFloat(string name);\n"
    "scriptEvent void setcvar(string name, string value);\n"
    "scriptEvent void setShaderParm(float index, float value);\n"
    "scriptEvent void onSignal(float signal, entity ent, string func);\n"
    "scriptEvent void trigger(entity ent);\n"
    "scriptEvent float random(float range);\n"
    "scriptEvent void precacheDecl(float type, string name);\n"
    "scriptEvent void waitPVS(entity ent);\n"
    "scriptEvent string strMid(string text, float start, float count);\n"
    "scriptEvent string strLeft(string text, float count);\n"
    "scriptEvent string strSkip(string text, float count);\n"
    "scriptEvent float trace(vector start, vector end, vector mins, vector maxs, float mask, entity pass);\n"
    "scriptEvent float tracePoint(vector start, vector end, float mask, entity pass);\n"
    "scriptEvent vector getTraceNormal();\n"
    "scriptEvent vector getTraceEndPos();\n"
    "scriptEvent entity getTraceEntity();\n"
    "scriptEvent void drawText(string text, vector origin, float scale, vector color, float align, float life);\n"
    "scriptEvent vector vecNormalize(vector v);\n"
    "scriptEvent void setVictoryState(float state);\n"
    "scriptEvent void probeTextAndVector(string text, vector v);\n"
    "scriptEvent void probeEntity(entity e);\n"
    "scriptEvent void probeEntityOrNone(entity e);\n"
    "scriptEvent void probeNumber(float n);\n"
    "scriptEvent float probeReturnFloat();\n"
    "scriptEvent float probeReturnNumber();\n"
    "scriptEvent vector probeReturnVector();\n"
    "scriptEvent string probeReturnText();\n"
    "scriptEvent entity probeReturnEntity();\n"
    "scriptEvent void probeThreeFrames(float value);\n"
    "scriptEvent float probeRemoveSelf();\n"
    "scriptEvent void probeMultiFrameMisuse(float how);\n";
}  // namespace

void InterpreterTest::SetUp() {
    GameTest::SetUp();
    probeCalls.clear();
    // Added before anything is compiled, so that test scripts can call these events.
    TestHost().fileSystem.AddFile("script/tolm_defs.script", DEFINITIONS);
    zkThread::Restart();
    gameLocal.program.PrepareCompile();
    gameLocal.time = 0;
    cmdSystem = &commands;
    gameRenderWorld = &renderWorld;
}

void InterpreterTest::TearDown() {
    // Threads were started with functions that belong to the program, so they are reset before the
    // program is cleared below.
    zkThread::Restart();
    for (zkEntity* ent : spawned) {
        for (int i = 0; i < ENTITY_SLOT_COUNT; i++) {
            // A probe may already have deleted itself, so its pointer is only compared with the
            // slots, not followed, and is deleted only if a slot still holds it.
            if (gameLocal.entities[i] == ent) {
                delete ent;
                break;
            }
        }
    }
    gameLocal.program.Clear();
    cmdSystem = nullptr;
    gameRenderWorld = nullptr;
    GameTest::TearDown();
}

void InterpreterTest::Compile(const std::string& text) {
    try {
        // A failed ASSERT or FAIL returns from this function only; the calling test goes on unless
        // it checks for fatal failures.
        ASSERT_TRUE(gameLocal.program.CompileSource(TEST_FILE, text.c_str(), false));
    } catch (const zkException& error) {
        FAIL() << error.error << "\n" << text;
    }
}

zkThread* InterpreterTest::Start(const char* function) {
    const scriptFunction_t* func = gameLocal.program.FindFunction(function);
    EXPECT_NE(func, nullptr) << function;
    auto* thread = new zkThread(func);
    // The number is taken before the thread runs, since the thread may be gone afterwards. Looking
    // it up again avoids returning a stale pointer.
    const int number = thread->GetThreadNum();
    thread->Start();
    return zkThread::GetThread(number);
}

// Gives the message of the zkException thrown while the function runs, or an empty string if none
// is thrown. Errors raised in later frames are not caught here.
std::string InterpreterTest::RunError(const char* function) {
    try {
        Start(function);
    } catch (const zkException& error) {
        return error.error;
    }
    return "";
}

void InterpreterTest::Frame() {
    // Time moves first, so events that fall due within this frame are serviced in it.
    gameLocal.time += USERCMD_MSEC;
    zkEvent::ServiceEvents();
}

ScriptProbe* InterpreterTest::SpawnProbe(int number, const char* name) {
    auto* ent = new ScriptProbe;
    Place(ent, number, name);
    return ent;
}

void InterpreterTest::Place(zkEntity* ent, int number, const char* name) {
    ent->entityNumber = number;
    ent->name = name;
    gameLocal.entities[number] = ent;
    // Gives every slot its own nonzero spawn count: slot 0 gets 1, slot 5 gets 6.
    gameLocal.entitySpawnCounts[number] = number + 1;
    gameLocal.program.SetEntity(name, ent);
    // From here the fixture owns the entity and deletes it in TearDown, so it must come from new.
    spawned.push_back(ent);
}

float InterpreterTest::GlobalFloat(const char* name) const {
    const zkVarDef* def = gameLocal.program.FindDef(nullptr, name, &scriptNamespaceDef);
    // An unknown name fails the test without stopping it, and 0 is returned. The variable's type
    // is not checked, so the caller must name a float.
    EXPECT_NE(def, nullptr) << name;
    return def != nullptr ? *def->value.floatPtr : 0.0f;
}

std::string InterpreterTest::GlobalString(const char* name) const {
    const zkVarDef* def = gameLocal.program.FindDef(nullptr, name, &scriptNamespaceDef);
    EXPECT_NE(def, nullptr) << name;
    return def != nullptr ? def->value.stringPtr : "";
}

const float* InterpreterTest::GlobalVector(const char* name) const {
    const zkVarDef* def = gameLocal.program.FindDef(nullptr, name, &scriptNamespaceDef);
    EXPECT_NE(def, nullptr) << name;
    // Static, so the returned pointer stays valid after the call. For a known name the pointer
    // leads to the variable's own storage, so later script writes show through it.
    static const float zero[3] = {};
    return def != nullptr ? def->value.floatPtr : zero;
}
