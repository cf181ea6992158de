// The data set's script objects against the states the game's classes switch
// them to by name: the data set's main script compiled after its header, and
// every such state found in the object the class's definition names. A state
// the object lacks stops the game with "Unknown function" the first time a
// player meets the reason for it (a shot fired at a hunter, an overheat told
// to a client).

#include <gtest/gtest.h>

#include <string>

#include "tests/game/script/ScriptFixture.h"

namespace {

const char* const MAIN_SCRIPT = "script/vesk_main.script";

struct SwitchedState {
    const char* object;  // the "scriptobject" of the data set's definition
    const char* state;
    const char* when;    // what makes the class switch to it
};

void PrintTo(const SwitchedState& entry, std::ostream* os) { *os << entry.object << "::" << entry.state; }

const SwitchedState SWITCHED_STATES[] = {
    {"vesk_hunter", "state_DodgeLeft", "a shot launched at it, dodged to the side away from it"},
    {"vesk_hunter", "state_DodgeRight", "a shot launched at it, dodged to the side away from it"},
    {"vesk_hunter", "state_Combat", "an enemy given by the game (a companion hawk's attack)"},
    {"vesk_hunter", "state_HawkCombat", "the companion hawk made its enemy"},
    {"vesk_hunter", "state_PortalAttack", "its enemy gone through a portal near it"},
    {"vesk_mutate", "state_DodgeBackLeft", "a shot launched at it while it fights"},
    {"vesk_mutate", "state_DodgeBackRight", "a shot launched at it while it fights"},
    {"vesk_jetpack_harvester", "state_DodgeLeft", "a shot launched at it, dodged a moment later"},
    {"vesk_jetpack_harvester", "state_DodgeRight", "a shot launched at it, dodged a moment later"},
    {"vesk_jetpack_harvester", "state_StartPreDeath", "its first lethal blow near the ground"},
    {"vesk_jetpack_harvester", "Legs_DoNothing", "a reaction's animation begun"},
    {"vesk_jetpack_harvester", "Torso_DoNothing", "a reaction's animation begun"},
    {"vesk_jetpack_harvester", "Legs_Idle", "a reaction's animation played out"},
    {"vesk_jetpack_harvester", "Torso_Idle", "a reaction's animation played out"},
    {"vesk_passage_harvester", "Legs_Idle", "climbing into a passageway"},
    {"vesk_passage_harvester", "Torso_Idle", "climbing into a passageway"},
    {"weapon_autocannon", "OverHeated", "the server's overheat event on a client"},
};

class DataSetScriptStates : public ScriptTest, public testing::WithParamInterface<SwitchedState> {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        TestHost().fileSystem.AddFile("script/tolm_defs.script",
                                      ReadTestData("../../data/base/script/tolm_defs.script"));
        Compile(ReadTestData("../../data/base/script/vesk_main.script"), MAIN_SCRIPT);
    }
};

TEST_P(DataSetScriptStates, TheObjectHasTheStateItsClassSwitchesTo) {
    const SwitchedState& entry = GetParam();
    const zkTypeDef* type = program->FindTypeByName(entry.object);
    ASSERT_NE(type, nullptr) << "the main script has no object " << entry.object;
    EXPECT_NE(program->FindFunction(entry.state, type), nullptr)
        << entry.object << " has no " << entry.state << ", which its class switches to for " << entry.when;
}

INSTANTIATE_TEST_SUITE_P(DataSetScriptStates, DataSetScriptStates, testing::ValuesIn(SWITCHED_STATES),
                         [](const testing::TestParamInfo<SwitchedState>& info) {
                             return std::string(info.param.object) + "_" + info.param.state;
                         });

}  // namespace
