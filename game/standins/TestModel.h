#ifndef GAME_STANDINS_TESTMODEL_H
#define GAME_STANDINS_TESTMODEL_H

// Stand-in for the test-model tool until the animation system is built:
// its commands are registered but find no model to show, skin, animate or
// keep, so they change nothing; its completions propose nothing.

class zkCmdArgs;

using argCompletionCallback_t = void (*)(const char* completion);

class zkTestModel {
public:
    static void TestModel_f(const zkCmdArgs&) {}
    static void TestSkin_f(const zkCmdArgs&) {}
    static void TestShaderParm_f(const zkCmdArgs&) {}
    static void KeepTestModel_f(const zkCmdArgs&) {}
    static void TestAnim_f(const zkCmdArgs&) {}
    static void TestParticleStopTime_f(const zkCmdArgs&) {}
    static void NextAnim_f(const zkCmdArgs&) {}
    static void PrevAnim_f(const zkCmdArgs&) {}
    static void NextFrame_f(const zkCmdArgs&) {}
    static void PrevFrame_f(const zkCmdArgs&) {}
    static void TestBlend_f(const zkCmdArgs&) {}
    static void ArgCompletion_TestModel(const zkCmdArgs&, argCompletionCallback_t) {}
    static void ArgCompletion_TestAnim(const zkCmdArgs&, argCompletionCallback_t) {}
};

#endif
