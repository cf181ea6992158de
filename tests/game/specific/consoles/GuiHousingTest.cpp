// The animated GUI housing: its anims on activation, the GUI entity grown
// after opening and shrunk away before closing, and housings that lack anims
// or a GUI.

#include <gtest/gtest.h>

#include <string>

#include "game/GameCVars.h"
#include "game/anim/AnimBlend.h"
#include "game/commands/SpawnCommands.h"
#include "game/physics/Physics.h"
#include "game/specific/entity/GameEvents.h"
#include "game/specific/consoles/GuiHousing.h"
#include "tests/game/anim/AnimFixture.h"

namespace animtest {
namespace {

// The length runs from the first frame to the last, so it counts intervals: 25 frames have 24 of
// them, and 24 / 24 s is 1000 ms. By the same count CLOSE_MS is 12 / 24 s, or 500 ms.
constexpr int OPEN_MS = 1000;   // 25 frames at 24 per second
constexpr int CLOSE_MS = 500;   // 13 frames

// Both idles share one file, so the tests tell them apart by anim name and not by pose.
const char* const FULL_HOUSING =
    "{ mesh models/housing.md5mesh\n"
    "  anim open models/housing_open.md5anim\n"
    "  anim close models/housing_close.md5anim\n"
    "  anim idleopen models/housing_idle.md5anim\n"
    "  anim idleclose models/housing_idle.md5anim\n"
    "}";
// Has the idles but neither open nor close, the case in which activation leaves the state alone.
const char* const STILL_HOUSING =
    "{ mesh models/housing.md5mesh\n"
    "  anim idleopen models/housing_idle.md5anim\n"
    "  anim idleclose models/housing_idle.md5anim\n"
    "}";
// Has open and close but no idles, so nothing plays before the first activation.
const char* const NO_IDLE_HOUSING =
    "{ mesh models/housing.md5mesh\n"
    "  anim open models/housing_open.md5anim\n"
    "  anim close models/housing_close.md5anim\n"
    "}";

// Puts the models and entity definition in place, starts the tiny map and spawns housings into it.
// Tests activate a housing, step the game by frames and read back the anim name, the open state
// and the GUI entity's scale.
class GuiHousings : public AnimTest {
protected:
    void SetUp() override {
        AnimTest::SetUp();
        // The open anim's joints also build the mesh below, so mesh and anims share one skeleton.
        const AnimSpec open = MakeTwelveJointAnim(25, 0.0f, 0.0f);
        AddMesh("models/housing.md5mesh", open.joints);
        AddAnimFile("models/housing_open.md5anim", open);
        AddAnimFile("models/housing_close.md5anim", MakeTwelveJointAnim(13, 1.0f, 0.0f));
        AddAnimFile("models/housing_idle.md5anim", MakeTwelveJointAnim(25, 2.0f, 0.0f));
        animDecls.AddModelDef("housing_full", FULL_HOUSING);
        animDecls.AddModelDef("housing_still", STILL_HOUSING);
        animDecls.AddModelDef("housing_noidle", NO_IDLE_HOUSING);
        // The definition that def_gui names in SpawnHousing; the GUI entity is spawned from it.
        animDecls.AddDefinitions("entityDef housing_screen { \"spawnclass\" \"zkEntity\" }\n");
        StartTinyMap();
    }

    // Spawns a housing at the origin, turned 90 degrees so that its forward axis is +y. Names
    // count up from housing0 within a test, and the save tests find their housing by that name, so
    // it must be the first one they spawn.
    wqAnimatedGui* SpawnHousing(const char* model, bool withGui = true) {
        zkDict args;
        args.Set("name", ("housing" + std::to_string(spawned++)).c_str());
        args.Set("model", model);
        args.Set("origin", "0 0 0");
        args.Set("angle", "90");
        args.Set("mins", "-8 -8 0");
        args.Set("maxs", "8 8 16");
        // Without these two keys the housing has no GUI entity and GetGuiEntity returns null.
        if (withGui) {
            args.Set("def_gui", "housing_screen");
            args.Set("gui_topass", "guis/screen.gui");
        }
        return static_cast<wqAnimatedGui*>(gameLocal.SpawnEntityType(wqAnimatedGui::Type, &args));
    }

    // The cast gives the null activator an entity pointer type, since a bare nullptr would be
    // passed with a type of its own.
    static void Activate(zkEntity* ent) { ent->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(nullptr)); }

    // Name of the anim on channel 0, or "" when there is no blend or its anim number is 0. The
    // empty string lets a test check that nothing plays without handling null.
    static std::string Playing(wqAnimatedGui* housing) {
        zkAnimBlend* blend = housing->animator.CurrentAnim(0);
        return blend != nullptr && blend->AnimNum() != 0 ? blend->AnimName() : "";
    }

    int spawned = 0;
    // Housings stand outside every player's view; they must think anyway.
    ScopedCVarValue noDormant{g_nodormant, 1};

    // Shader parm 10 carries the scale; the tests expect parm 9 to be 1 while the scale deform is
    // in use.
    static float Scale(const zkEntity* gui) { return gui->renderEntity.materialParms[10]; }

    // Steps whole frames until the clock reaches the time, so it may stop up to a frame late and
    // does nothing if the time has already passed. Deadlines in the tests leave room for that.
    void RunUntil(int time) {
        while (gameLocal.time < time) {
            Frame();
        }
    }
};

TEST_F(GuiHousings, TheGuiEntityWaitsHiddenInFrontOfTheHousing) {
    wqAnimatedGui* housing = SpawnHousing("housing_full");
    ASSERT_NE(housing, nullptr);
    EXPECT_EQ(housing->GetPhysics()->GetContents(), 256);
    zkEntity* gui = housing->GetGuiEntity();
    ASSERT_NE(gui, nullptr);
    EXPECT_STREQ(gui->spawnArgs.GetString("gui"), "guis/screen.gui");
    EXPECT_TRUE(gui->IsHidden());
    EXPECT_EQ(gui->GetBindMaster(), housing);
    const zkVec3 origin = gui->GetPhysics()->GetOrigin();
    EXPECT_NEAR(origin.x, 0.0f, 1e-3f);
    EXPECT_NEAR(origin.y, 10.0f, 1e-3f) << "ten units along the housing's forward axis";
    EXPECT_FALSE(housing->IsOpen());
    // The idle is checked after one frame, not straight after the spawn.
    Frame();
    EXPECT_EQ(Playing(housing), "idleclose");
}

TEST_F(GuiHousings, OpeningPlaysOpenThenGrowsTheGuiAndClosingShrinksItAway) {
    wqAnimatedGui* housing = SpawnHousing("housing_full");
    zkEntity* gui = housing->GetGuiEntity();
    Frame();
    Activate(housing);
    const int opened = gameLocal.time;
    EXPECT_TRUE(housing->IsOpen()) << "the state flips at activation";
    EXPECT_EQ(Playing(housing), "open");
    // Just short of the open anim's end: the GUI must not appear while the housing is still
    // opening.
    RunUntil(opened + OPEN_MS - 50);
    EXPECT_TRUE(gui->IsHidden());
    RunUntil(opened + OPEN_MS + 16);
    EXPECT_EQ(Playing(housing), "idleopen");
    EXPECT_FALSE(gui->IsHidden());
    // Growth is timed from the frame that first shows the GUI. After 250 ms the scale is near one
    // half and by 520 ms it is full, which fits a growth of about 500 ms.
    const int growing = gameLocal.time;
    RunUntil(growing + 250);
    EXPECT_GT(Scale(gui), 0.4f);
    EXPECT_LT(Scale(gui), 0.6f);
    RunUntil(growing + 520);
    EXPECT_FLOAT_EQ(Scale(gui), 1.0f);
    EXPECT_EQ(gui->renderEntity.materialParms[9], 1.0f) << "the scale deform";
    // Once the GUI is fully grown the housing must drop its general thinking.
    EXPECT_EQ(housing->thinkFlags & THINK_GENERAL, 0);

    Activate(housing);
    const int closed = gameLocal.time;
    EXPECT_FALSE(housing->IsOpen());
    EXPECT_EQ(Playing(housing), "close");
    Frame();
    EXPECT_LT(Scale(gui), 1.0f);
    // The GUI shrinks much faster than it grew: it is gone by 120 ms, while the close anim still
    // has most of its 500 ms to run.
    RunUntil(closed + 120);
    EXPECT_FLOAT_EQ(Scale(gui), wqAnimatedGui::CLOSED_SCALE);
    EXPECT_TRUE(gui->IsHidden());
    RunUntil(closed + CLOSE_MS + 16);
    EXPECT_EQ(Playing(housing), "idleclose");
}

TEST_F(GuiHousings, ActivatingDuringTheOpenAnimClosesAtOnce) {
    wqAnimatedGui* housing = SpawnHousing("housing_full");
    Frame();
    Activate(housing);
    // 300 ms is well inside the 1000 ms open anim, so the GUI has not been shown yet when the
    // housing closes again.
    RunUntil(gameLocal.time + 300);
    Activate(housing);
    const int closing = gameLocal.time;
    EXPECT_FALSE(housing->IsOpen());
    EXPECT_EQ(Playing(housing), "close");
    RunUntil(closing + CLOSE_MS - 50);
    EXPECT_EQ(Playing(housing), "close") << "the open anim's idle does not cut the close short";
    RunUntil(closing + CLOSE_MS + 16);
    EXPECT_EQ(Playing(housing), "idleclose");
    EXPECT_TRUE(housing->GetGuiEntity()->IsHidden());
}

TEST_F(GuiHousings, MissingAnimsOrGuiSkipTheirSteps) {
    wqAnimatedGui* still = SpawnHousing("housing_still");
    Frame();
    Activate(still);
    EXPECT_FALSE(still->IsOpen()) << "without open and close anims activation is ignored";

    wqAnimatedGui* noIdle = SpawnHousing("housing_noidle");
    Frame();
    EXPECT_EQ(Playing(noIdle), "") << "no idle is played at spawn";
    Activate(noIdle);
    EXPECT_TRUE(noIdle->IsOpen());

    wqAnimatedGui* bare = SpawnHousing("housing_full", false);
    EXPECT_EQ(bare->GetGuiEntity(), nullptr);
    Frame();
    Activate(bare);
    // 1600 ms covers the open anim and the time a GUI would take to grow, so a step that needs the
    // missing entity would be reached here.
    RunUntil(gameLocal.time + OPEN_MS + 600);
    EXPECT_TRUE(bare->IsOpen());
    EXPECT_EQ(Playing(bare), "idleopen");
    Activate(bare);
    RunUntil(gameLocal.time + 200);
    EXPECT_FALSE(bare->IsOpen());
}

TEST_F(GuiHousings, AHousingWhoseGuiEntityWasRemovedOpensAndClosesWithoutIt) {
    wqAnimatedGui* housing = SpawnHousing("housing_full");
    Frame();
    Activate(housing);
    RunUntil(gameLocal.time + OPEN_MS + 100);
    ASSERT_NE(housing->GetGuiEntity(), nullptr);
    // 100 ms after the open anim the GUI is still growing, so it vanishes in mid-growth. The 400
    // ms run that follows takes the housing through the rest of that growth without it.
    delete housing->GetGuiEntity();
    EXPECT_EQ(housing->GetGuiEntity(), nullptr) << "a removed GUI entity is not kept";
    RunUntil(gameLocal.time + 400);
    Activate(housing);
    RunUntil(gameLocal.time + CLOSE_MS + 100);
    EXPECT_FALSE(housing->IsOpen());
    EXPECT_EQ(Playing(housing), "idleclose");
    Activate(housing);
    RunUntil(gameLocal.time + OPEN_MS + 600);
    EXPECT_EQ(Playing(housing), "idleopen");
    ASSERT_EQ(LoadError(Save()), "");
    // After the load the housing is looked up by name again; the pointer from before the save is
    // not used any more.
    auto* restored = static_cast<wqAnimatedGui*>(gameLocal.FindEntity("housing0"));
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->GetGuiEntity(), nullptr);
}

TEST_F(GuiHousings, AnOpenHousingIsOpenAfterALoad) {
    wqAnimatedGui* housing = SpawnHousing("housing_full");
    Frame();
    Activate(housing);
    // Saves about 200 ms into the GUI's growth. The 400 ms after the load must finish it, which
    // shows that the growth resumes from the save and that the GUI entity is found again.
    RunUntil(gameLocal.time + OPEN_MS + 200);
    ASSERT_EQ(LoadError(Save()), "");
    auto* restored = static_cast<wqAnimatedGui*>(gameLocal.FindEntity("housing0"));
    ASSERT_NE(restored, nullptr);
    EXPECT_TRUE(restored->IsOpen());
    ASSERT_NE(restored->GetGuiEntity(), nullptr);
    RunUntil(gameLocal.time + 400);
    EXPECT_FLOAT_EQ(Scale(restored->GetGuiEntity()), 1.0f);
    Activate(restored);
    RunUntil(gameLocal.time + 150);
    EXPECT_TRUE(restored->GetGuiEntity()->IsHidden());
}

}  // namespace
}  // namespace animtest
