#ifndef TESTS_GAME_GAMETESTFIXTURE_H
#define TESTS_GAME_GAMETESTFIXTURE_H

// The game code linked into a test program: bound to the test host through
// its own export, with the event system and class registry started per test.

#include <gtest/gtest.h>

#include <string>

#include "baselib/core/Exception.h"
#include "framework/CVar.h"
#include "framework/GameAPI.h"
#include "game/GameLocal.h"
#include "game/gamesys/Class.h"
#include "game/gamesys/Event.h"
#include "tests/game/GameBinding.h"
#include "tests/support/TestHost.h"

class GameTest : public testing::Test {
protected:
    void SetUp() override {
        BindGameToTestHost();
        gameLocal.Clear();
        zkEvent::Init();
        zkClass::InitClasses();
        TestHost().common.Clear();
    }
    void TearDown() override {
        zkClass::ShutdownClasses();
        zkEvent::Shutdown();
        gameLocal.Clear();
    }
};

// Points a cvar object at a record holding a value, and back at itself when it ends.
class ScopedCVarValue : public zkCVar {
public:
    ScopedCVarValue(zkCVar& target, int number) : target(target) {
        name = target.GetName();
        text = std::to_string(number);
        value = text.c_str();
        description = "";
        parsedInt = number;
        parsedFloat = static_cast<float>(number);
        internal = this;
        target.SetInternalVar(this);
    }
    ~ScopedCVarValue() override { target.SetInternalVar(&target); }

private:
    zkCVar& target;
    std::string text;
};

#endif
