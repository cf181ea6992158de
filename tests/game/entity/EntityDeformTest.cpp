// Deformation callbacks that ask the render world for the entity at a fixed
// rate, and the lock indicator value.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "game/entity/Entity.h"
#include "renderer/ViewRecords.h"
#include "tests/game/GameWorldFixture.h"

namespace {

class EntityDeformTest : public GameWorldTest {
protected:
    void SetUp() override {
        GameWorldTest::SetUp();
        StartTinyMap();
        ent = SpawnNamed("deformed");
        view = std::make_unique<frameView_t>();
    }
    // Plays the part of the render world: it sets the view time and calls whatever callback is
    // installed. The result says whether the entity is refreshed. There must be a callback, or
    // this calls through a null pointer.
    bool CallAt(int viewTime) {
        view->renderView.viewTimeMs = viewTime;
        return ent->GetRenderEntity()->modelCallback(ent->GetRenderEntity(), view.get());
    }
    // The deform type is read from material parameter 9, so it has to be written before the
    // update.
    void Deform(float type) {
        ent->GetRenderEntity()->materialParms[9] = type;
        ent->UpdateDeformCallback();
    }

    zkEntity* ent = nullptr;
    std::unique_ptr<frameView_t> view;
};

TEST_F(EntityDeformTest, EachTypeRefreshesAtItsOwnRate) {
    const struct {
        float type;
        int interval;
    } cases[] = {{4, 50}, {14, 50}, {8, 33}, {16, 16}, {20, 16}};
    for (const auto& c : cases) {
        gameLocal.time = 1000;
        // Removes the callback of the row before, so the check below proves that this type
        // installed one.
        ent->GetRenderEntity()->modelCallback = nullptr;
        Deform(c.type);
        ASSERT_NE(ent->GetRenderEntity()->modelCallback, nullptr) << c.type;
        EXPECT_EQ(ent->deformStartTime, 1000);
        EXPECT_TRUE(CallAt(1000)) << c.type;
        EXPECT_FALSE(CallAt(1000 + c.interval - 1)) << c.type;
        // For type 8 the refreshes come at 1000 and 1033, with 1032 too early. The interval then
        // starts anew, so 1034 is too early again.
        EXPECT_TRUE(CallAt(1000 + c.interval)) << c.type;
        EXPECT_FALSE(CallAt(1000 + c.interval + 1)) << c.type;
    }
}

TEST_F(EntityDeformTest, TypesWithoutARateInstallNothing) {
    // Far outside the types, as a save or a map may hold them, too.
    for (float type : {0.0f, 9.0f, 7.0f, 21.0f, 1.66e35f, -1e30f, std::nanf("")}) {
        ent->GetRenderEntity()->modelCallback = nullptr;
        // Converting a NaN or 1.66e35 to int is undefined in C++, so such a value has to be ruled
        // out while it is still a float.
        Deform(type);
        EXPECT_EQ(ent->GetRenderEntity()->modelCallback, nullptr) << type;
    }
}

TEST_F(EntityDeformTest, TheModelCallbackKeepsRunningBehindTheDeformation) {
    ent->GetRenderEntity()->modelCallback = zkEntity::ModelCallback;
    Deform(8);
    EXPECT_EQ(ent->savedModelCallback, zkEntity::ModelCallback);
    // By now the installed callback is the deformation's own. Saved as the model callback, it
    // would end up calling itself.
    Deform(8);
    EXPECT_EQ(ent->savedModelCallback, zkEntity::ModelCallback) << "a second refresh keeps it";

    ent->GetRenderEntity()->modelCallback = nullptr;
    Deform(8);
    EXPECT_EQ(ent->savedModelCallback, nullptr) << "a plain entity has none to keep";
}

TEST_F(EntityDeformTest, AnEmptySlotIsAnError) {
    renderEntity_t orphan{};
    orphan.gameEntityNumber = 1234;
    // The callback finds its entity by number, and slot 1234 holds none; it has to stop before it
    // uses the null pointer.
    EXPECT_THROW(zkEntity::MSCallback(&orphan, view.get(), 16), zkException);
    EXPECT_NE(Output().find("zkEntity::MSCallback: callback with NULL game entity"), std::string::npos);
}

TEST_F(EntityDeformTest, TheLockValueShowsTheLockState) {
    EXPECT_EQ(ent->GetLockValue(true, true), 2.0f);
    EXPECT_EQ(ent->GetLockValue(false, true), 0.0f);
    EXPECT_EQ(ent->GetLockValue(false, false), 1.0f);
    // The spawn argument outranks both parameters: the pairs that gave 1 and 2 above now give 3.
    ent->spawnArgs.Set("alwaysLocked", "1");
    EXPECT_EQ(ent->GetLockValue(false, false), 3.0f);
    EXPECT_EQ(ent->GetLockValue(true, true), 3.0f);
}

}  // namespace
