// The trace events of the system library on the engine's collision manager
// in the room map (floor at z -128, a pillar at x -80..-64).

#include <gtest/gtest.h>

#include "game/GameLocal.h"
#include "game/script/Thread.h"
#include "tests/game/physics/CollisionWorldFixture.h"

namespace {

// A trace leaves its end position, normal and entity in one shared result, so traces() copies what
// it needs into globals before the next trace overwrites it. The last trace goes upwards into open
// space, so a miss is what remains in the shared result when the function returns.
const char* const TRACE_SCRIPT =
    "scriptEvent float trace(vector start, vector end, vector mins, vector maxs, float mask, entity pass);\n"
    "scriptEvent float tracePoint(vector start, vector end, float mask, entity pass);\n"
    "scriptEvent float getTraceFraction();\n"
    "scriptEvent vector getTraceEndPos();\n"
    "scriptEvent vector getTraceNormal();\n"
    "scriptEvent entity getTraceEntity();\n"
    "float pointFraction; vector pointEnd; vector pointNormal; entity pointEntity;\n"
    "float boxFraction; vector boxEnd;\n"
    "float missFraction; vector missEnd; vector missNormal; vector zeroBoxEnd; vector oneCornerEnd;\n"
    "void traces() {\n"
    "  pointFraction = sys.tracePoint('0 0 0', '0 0 -200', 1, $lamp);\n"
    "  pointEnd = sys.getTraceEndPos(); pointNormal = sys.getTraceNormal(); pointEntity = sys.getTraceEntity();\n"
    "  boxFraction = sys.trace('0 0 0', '0 0 -200', '-4 -4 -4', '4 4 4', 1, $lamp);\n"
    "  boxEnd = sys.getTraceEndPos();\n"
    "  sys.trace('0 0 0', '0 0 -200', '0 0 0', '0 0 0', 1, $lamp); zeroBoxEnd = sys.getTraceEndPos();\n"
    "  sys.trace('0 0 0', '0 0 -200', '0 0 -4', '0 0 0', 1, $lamp); oneCornerEnd = sys.getTraceEndPos();\n"
    "  missFraction = sys.trace('0 0 0', '0 0 50', '0 0 0', '0 0 0', 1, $lamp);\n"
    "  missEnd = sys.getTraceEndPos(); missNormal = sys.getTraceNormal();\n"
    "}\n";

// The fixture starts the room, compiles the script and then binds its entity; the tests run
// traces() on a thread and read the globals straight from the program's storage.
class ScriptTrace : public CollisionWorldTest {
protected:
    void SetUp() override {
        CollisionWorldTest::SetUp();
        StartRoom();
        // A failed compile ends SetUp as a fatal failure, and the test body is then not run, so
        // the lookups there do not meet missing globals.
        ASSERT_TRUE(gameLocal.program.CompileSource("script/trace.script", TRACE_SCRIPT, true)) << Output();
        // The pass entity: a script cannot pass none to an entity argument.
        gameLocal.program.SetEntity("lamp", SpawnNamed("lamp"));
    }
    // Float and Vector dereference the result unchecked, so the name must be a global that
    // TRACE_SCRIPT declares.
    static const zkVarDef* Global(const char* name) {
        return gameLocal.program.FindDef(nullptr, name, &scriptNamespaceDef);
    }
    static float Float(const char* name) { return *Global(name)->value.floatPtr; }
    static const float* Vector(const char* name) { return Global(name)->value.floatPtr; }
};

TEST_F(ScriptTrace, PointAndBoxSweepsFillTheSharedTraceResult) {
    auto* thread = new zkThread(gameLocal.program.FindFunction("traces"));
    // traces() contains no wait, so Start runs it to its end and the globals can be read at once.
    thread->Start();
    // The floor lies 128 units down a path of 200 units: 128 / 200 = 0.64. The box stops after 124
    // units, a fraction of about 0.62, hence the smaller value expected below.
    EXPECT_NEAR(Float("pointFraction"), 0.64f, 0.01f);
    EXPECT_NEAR(Vector("pointEnd")[2], -128.0f, 0.3f) << "a point reaches the floor";
    EXPECT_EQ(Vector("pointNormal")[2], 1.0f);
    // An entity variable holds the entity number plus one.
    EXPECT_EQ(*Global("pointEntity")->value.intPtr, WORLD_ENTITY_NUMBER + 1) << "the world entity was hit";
    EXPECT_NEAR(Vector("boxEnd")[2], -124.0f, 0.3f) << "a box stops its half-size above the floor";
    EXPECT_LT(Float("boxFraction"), Float("pointFraction"));
    EXPECT_EQ(Float("missFraction"), 1.0f);
    EXPECT_EQ(Vector("missEnd")[2], 50.0f) << "the end position is kept after a miss";
    EXPECT_EQ(Vector("missNormal")[2], 0.0f) << "no normal without a hit";
    EXPECT_EQ(Vector("zeroBoxEnd")[2], Vector("pointEnd")[2]) << "a box of no size sweeps a point";
    // Only the lower corner is off the origin, at z -4, so the sweep must stop 4 above the floor
    // at -124. The box counts as a point only when both corners are zero.
    EXPECT_NEAR(Vector("oneCornerEnd")[2], -124.0f, 0.3f) << "one corner off the origin makes a box";
    EXPECT_EQ(zkThread::TraceResult().fraction, 1.0f) << "one result shared by every thread";
}

TEST_F(ScriptTrace, RestartForgetsTheTraceResult) {
    auto* thread = new zkThread(gameLocal.program.FindFunction("traces"));
    thread->Start();
    // The script's last trace left a fraction of 1, so the 0 found after Restart shows that the
    // result was really reset.
    zkThread::Restart();
    EXPECT_EQ(zkThread::TraceResult().fraction, 0.0f);
    EXPECT_EQ(zkThread::TraceResult().c.entityNum, NO_ENTITY_NUMBER);
}

}  // namespace
