/*
 * Runs the console's argument completions and compares the lines they offer, in order, with the
 * expected ones. Complete parses the typed text, passes Offer as the callback and returns what it
 * gathered in the shared list. The entity case fills the global game object's slots by hand and
 * clears them afterwards.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "baselib/text/CmdArgs.h"
#include "game/GameCompletion.h"
#include "game/entity/Entity.h"
#include "tests/game/GameTestFixture.h"

namespace {

std::vector<std::string>& Offered() {
    static std::vector<std::string> lines;
    return lines;
}
void Offer(const char* line) { Offered().emplace_back(line); }

std::vector<std::string> Complete(argCompletion_t completion, const char* typed) {
    Offered().clear();
    completion(zkCmdArgs(typed, false), Offer);
    // Returns a copy, so a result survives the next call's clearing.
    return Offered();
}

using CompletionTest = GameTest;

TEST_F(CompletionTest, BooleansOfferExactlyZeroAndOne) {
    EXPECT_EQ(Complete(CompleteBooleanArgs, "g_foo"), (std::vector<std::string>{"g_foo 0", "g_foo 1"}));
}

TEST_F(CompletionTest, ClassesInNumberOrderThenEntitiesOfOccupiedSlots) {
    zkEntity first;
    first.name = "door_1";
    zkEntity beyond;
    beyond.name = "beyond";
    gameLocal.entities[33] = &first;
    gameLocal.entities[40] = &beyond;
    // One past the last slot searched: slot 33 is offered, while slot 40 is occupied but left out.
    gameLocal.entitySlotsUsed = 40;

    const std::vector<std::string> classes = Complete(CompleteClassNameArgs, "spawn x");
    ASSERT_EQ(static_cast<int>(classes.size()), zkClass::GetNumTypes());
    for (int i = 0; i < zkClass::GetNumTypes(); i++) {
        EXPECT_EQ(classes[i], std::string("spawn ") + zkClass::GetTypeByNumber(i)->classname);
    }
    EXPECT_EQ(Complete(CompleteEntityNameArgs, "remove"), std::vector<std::string>{"remove door_1"});
    std::vector<std::string> both = classes;
    both.push_back("spawn door_1");
    EXPECT_EQ(Complete(CompleteClassOrEntityNameArgs, "spawn"), both);
    // The slots point at this test's local entities, so they are emptied before those go out of
    // scope.
    gameLocal.Clear();
}

}  // namespace
