#ifndef GAME_STANDINS_TESTMODEL_H
#define GAME_STANDINS_TESTMODEL_H

// Stand-in for the test-model tool until the animation system is built:
// its commands are registered, say in one line that the tool is not built
// and change nothing; its completions propose nothing.

#include "baselib/text/CmdArgs.h"

void ReportTestModelMissing(const zkCmdArgs& args);

using argCompletionCallback_t = void (*)(const char* completion);

class zkTestModel {
public:
    static void TestModel_f(const zkCmdArgs& args) { ReportTestModelMissing(args); }
    static void TestSkin_f(const zkCmdArgs& args) { ReportTestModelMissing(args); }
    static void TestShaderParm_f(const zkCmdArgs& args) { ReportTestModelMissing(args); }
    static void KeepTestModel_f(const zkCmdArgs& args) { ReportTestModelMissing(args); }
    static void TestAnim_f(const zkCmdArgs& args) { ReportTestModelMissing(args); }
    static void TestParticleStopTime_f(const zkCmdArgs& args) { ReportTestModelMissing(args); }
    static void NextAnim_f(const zkCmdArgs& args) { ReportTestModelMissing(args); }
    static void PrevAnim_f(const zkCmdArgs& args) { ReportTestModelMissing(args); }
    static void NextFrame_f(const zkCmdArgs& args) { ReportTestModelMissing(args); }
    static void PrevFrame_f(const zkCmdArgs& args) { ReportTestModelMissing(args); }
    static void TestBlend_f(const zkCmdArgs& args) { ReportTestModelMissing(args); }
    static void ArgCompletion_TestModel(const zkCmdArgs&, argCompletionCallback_t) {}
    static void ArgCompletion_TestAnim(const zkCmdArgs&, argCompletionCallback_t) {}
};

#endif
