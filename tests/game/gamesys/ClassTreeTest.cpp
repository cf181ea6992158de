// The entity classes sit in the tree the game's code tests against: from the
// entity through the render and animated entities to the articulated
// figures, actors and players, and the game's weapons under its animated
// entity.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/gamesys/Class.h"

namespace {

// The class and its superclasses up to the root, by name.
std::vector<std::string> Lineage(const char* classname) {
    std::vector<std::string> names;
    for (const zkTypeRecord* type = zkClass::GetClass(classname); type != nullptr;
         type = zkClass::GetClass(type->superclass)) {
        names.emplace_back(type->classname);
    }
    return names;
}

TEST(ClassTree, EntityClassesDescendThroughTheAnimatedEntitiesAndTheFigures) {
    const std::vector<std::string> player = {"wqPlayer", "zkPlayer", "zkActor", "zkAFEntity_Gibbable",
                                             "zkAFEntity_Base", "wqAnimatedEntity", "zkAnimatedEntity",
                                             "wqRenderEntity", "zkEntity", "zkClass"};
    EXPECT_EQ(Lineage("wqPlayer"), player);
    const std::vector<std::string> weapon = {"wqWeaponSoulStripper", "wqWeapon", "wqAnimatedEntity",
                                             "zkAnimatedEntity", "wqRenderEntity", "zkEntity", "zkClass"};
    EXPECT_EQ(Lineage("wqWeaponSoulStripper"), weapon);
    const std::vector<std::string> monster = {"wqMonsterAI", "zkAI", "zkActor", "zkAFEntity_Gibbable",
                                              "zkAFEntity_Base", "wqAnimatedEntity", "zkAnimatedEntity",
                                              "wqRenderEntity", "zkEntity", "zkClass"};
    EXPECT_EQ(Lineage("wqMonsterAI"), monster);
}

}  // namespace
