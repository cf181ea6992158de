#ifndef TESTS_GAME_PROCESS_GAMEWINDOWTEST_H
#define TESTS_GAME_PROCESS_GAMEWINDOWTEST_H

// The fixture of the game's cases in the engine's window: the real program
// and game module on the data set, without the view's screen-space effects
// (what these cases check is what the game puts in the view; the engine's
// own cases on the data set keep the shipped look).

#include "tests/engine/process/DataSetWindow.h"

class GameWindowTest : public DataSetWindowTest {
protected:
    void SetUp() override {
        DataSetWindowTest::SetUp();
        LeaveOutScreenEffects();
    }
};

#endif
