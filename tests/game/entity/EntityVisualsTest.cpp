// How an entity keeps its render entity and hands it to the render world:
// models, shader parameters, visibility, the present and overlays.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "baselib/math/Angles.h"
#include "game/entity/Entity.h"
#include "tests/game/GameWorldFixture.h"
#include "tests/game/anim/AnimDoubles.h"

namespace {

// Follows a visual change from the entity to the render world. A setter alters the render entity
// and raises THINK_PRESENT, PresentRenderEntity then adds or updates the definition, and hiding
// the entity or losing its model frees it. The fixture's render world records these calls as text,
// so tests can compare exact sequences, and Presented empties that record after the first present.
// Models come from a local manager that SetUp swaps in for the global one.
bool SameBounds(const zkBounds& a, const zkBounds& b) { return a.min == b.min && a.max == b.max; }

class VisualProbe : public zkEntity {
    ZK_CLASS_PROTOTYPE(VisualProbe)

public:
    void Spawn() {}
    void Save(zkSaveGame*) const {}
    void Restore(zkRestoreGame*) {}
    // Returning false leaves both outputs unwritten, so a probe without an offset is drawn at its
    // plain physics transform.
    bool GetVisualOffset(zkVec3& origin, zkMat3& axis) override {
        if (!hasOffset) {
            return false;
        }
        origin = offsetOrigin;
        axis = offsetAxis;
        return true;
    }
    // Counts instead of calling the base version, so Show can be checked for a single reload.
    void LoadGuis() override { guiLoads++; }
    bool hasOffset = false;
    zkVec3 offsetOrigin = vec3Zero;
    zkMat3 offsetAxis = mat3Identity;
    int guiLoads = 0;
};

}  // namespace

ZK_CLASS_DECLARATION(zkEntity, VisualProbe)
ZK_END_CLASS

namespace {

// A model without joints that reports itself as static, which makes it the counterpart to the
// dynamic crate in the overlay test.
class StaticModel : public animtest::SkeletonModel {
public:
    StaticModel() : SkeletonModel("models/pillar", {}) {}
    dynamicModelKind_t IsDynamicModel() const override { return DM_STATIC; }
};

class EntityVisualsTest : public GameWorldTest {
protected:
    void SetUp() override {
        GameWorldTest::SetUp();
        StartTinyMap();
        models.models["models/crate"] = std::make_unique<animtest::SkeletonModel>("models/crate",
                                                                                 std::vector<animtest::JointSpec>{});
        models.models["models/pillar"] = std::make_unique<StaticModel>();
        // Saved before the swap, because TearDown has nothing else to restore the global manager
        // from.
        savedModels = renderModelManager;
        renderModelManager = &models;
    }
    void TearDown() override {
        // The local manager is a member and dies with the fixture, so the global pointer must stop
        // referring to it first.
        renderModelManager = savedModels;
        GameWorldTest::TearDown();
    }

    VisualProbe* Spawn(std::vector<std::pair<const char*, const char*>> pairs = {}) {
        zkDict args;
        for (const auto& [key, value] : pairs) {
            args.Set(key, value);
        }
        return static_cast<VisualProbe*>(gameLocal.SpawnEntityType(VisualProbe::Type, &args));
    }
    // Spawns with a model and presents once, so the entity has a definition.
    VisualProbe* Presented(const char* model = "models/crate") {
        VisualProbe* ent = Spawn({{"model", model}});
        ent->PresentRenderEntity();
        renderWorld.entityDefCalls.clear();
        return ent;
    }
    static bool Presenting(const zkEntity* ent) { return (ent->thinkFlags & THINK_PRESENT) != 0; }

    animtest::SkeletonModels models;
    zkRenderModelManager* savedModels = nullptr;
};

TEST_F(EntityVisualsTest, ShaderParametersOutsideTheRangeWarnAndChangeNothing) {
    VisualProbe* ent = Presented();
    // The values directly outside the valid range of 0 to 12; the check after the loop shows that
    // 12 itself is accepted.
    for (int index : {13, -1}) {
        // Empties the log so that the search below sees only the output of this call.
        TestHost().common.Clear();
        ent->SetShaderParm(index, 5.0f);
        EXPECT_NE(Output().find("shader parm index (" + std::to_string(index) + ") out of range"), std::string::npos);
        EXPECT_FALSE(Presenting(ent)) << index;
    }
    ent->SetShaderParm(12, 5.0f);
    EXPECT_EQ(ent->GetRenderEntity()->materialParms[12], 5.0f);
    EXPECT_TRUE(Presenting(ent));
}

TEST_F(EntityVisualsTest, SettingAParameterToItsValueAsksForNoPresent) {
    VisualProbe* ent = Presented();
    // Parameter 3 already holds 1 after a spawn without colour keys, so this write changes nothing
    // and must not cause a present.
    ent->SetShaderParm(3, 1.0f);
    EXPECT_FALSE(Presenting(ent));
    ent->SetShaderParm(3, 0.5f);
    EXPECT_TRUE(Presenting(ent));
}

TEST_F(EntityVisualsTest, ColoursGoToTheFirstFourParameters) {
    VisualProbe* ent = Presented();
    ent->SetColor(0.1f, 0.2f, 0.3f);
    zkVec4 colour;
    ent->GetColor4(colour);
    EXPECT_EQ(colour, zkVec4(0.1f, 0.2f, 0.3f, 1.0f));
    ent->SetColor4(zkVec4(0.5f, 0.6f, 0.7f, 0.8f));
    zkVec3 rgb;
    ent->GetColorVec3(rgb);
    EXPECT_EQ(rgb, zkVec3(0.5f, 0.6f, 0.7f));
    EXPECT_EQ(ent->GetRenderEntity()->materialParms[3], 0.8f);
    // The setters for three components write parameters 0 to 2 only, so the 0.8 set above stays in
    // the fourth.
    ent->SetColorVec3(zkVec3(1, 0, 0));
    ent->GetColor4(colour);
    EXPECT_EQ(colour, zkVec4(1, 0, 0, 0.8f));
}

TEST_F(EntityVisualsTest, ThePresentAddsOnceThenUpdatesAndOnlyWhenSomethingChanged) {
    VisualProbe* ent = Spawn({{"model", "models/crate"}});
    renderWorld.entityDefCalls.clear();
    // The first present adds the definition and clears the flag; the second finds nothing to do.
    ent->PresentRenderEntity();
    ent->PresentRenderEntity();
    ASSERT_EQ(renderWorld.entityDefCalls.size(), 1u);
    EXPECT_EQ(renderWorld.entityDefCalls[0], "add " + std::to_string(ent->GetModelDefHandle()));
    // Both changes fall before the next present and are delivered together in one update, which
    // carries the final values.
    ent->SetShaderParm(4, 2.0f);
    ent->SetShaderParm(5, 3.0f);
    ent->PresentRenderEntity();
    ent->PresentRenderEntity();
    ASSERT_EQ(renderWorld.entityDefCalls.size(), 2u);
    EXPECT_EQ(renderWorld.entityDefCalls[1], "update " + std::to_string(ent->GetModelDefHandle()));
    EXPECT_EQ(renderWorld.entityDefs[ent->GetModelDefHandle()].materialParms[5], 3.0f);
}

TEST_F(EntityVisualsTest, ARepredictedFrameNeverPresents) {
    VisualProbe* ent = Spawn({{"model", "models/crate"}});
    renderWorld.entityDefCalls.clear();
    gameLocal.isNewClientFrame = false;
    ent->PresentRenderEntity();
    gameLocal.isNewClientFrame = true;
    EXPECT_TRUE(renderWorld.entityDefCalls.empty());
    EXPECT_TRUE(Presenting(ent)) << "the change waits for a new frame";
}

TEST_F(EntityVisualsTest, HidingFreesTheDefinitionOnceAndShowingAddsANewOne) {
    VisualProbe* ent = Presented();
    const int handle = ent->GetModelDefHandle();
    ent->Hide();
    // The first call already freed the definition and reset the handle to -1, so a second free
    // would hit a handle the entity no longer owns.
    ent->Hide();
    EXPECT_EQ(renderWorld.entityDefCalls, std::vector<std::string>{"free " + std::to_string(handle)});
    EXPECT_EQ(ent->GetModelDefHandle(), -1);
    ent->PresentRenderEntity();
    EXPECT_FALSE(Presenting(ent)) << "a hidden entity clears the flag";
    EXPECT_EQ(renderWorld.entityDefCalls.size(), 1u) << "without adding a definition";
    ent->Show();
    EXPECT_EQ(ent->guiLoads, 1);
    ent->Show();
    EXPECT_EQ(ent->guiLoads, 1) << "showing a visible entity reloads nothing";
    ent->PresentRenderEntity();
    EXPECT_NE(ent->GetModelDefHandle(), -1);
    // Showing again yields a different handle, so a handle must not be kept across a hide.
    EXPECT_NE(ent->GetModelDefHandle(), handle);
}

TEST_F(EntityVisualsTest, AModelThatCannotBeFoundLeavesNoModelAndNoDefinition) {
    for (const char* name : {"", "models/missing"}) {
        VisualProbe* ent = Presented();
        const int handle = ent->GetModelDefHandle();
        ent->SetModel(name);
        EXPECT_EQ(renderWorld.entityDefCalls, std::vector<std::string>{"free " + std::to_string(handle)}) << name;
        EXPECT_EQ(ent->GetRenderEntity()->hModel, nullptr) << name;
        // The bounds shrink to a single point at the origin, so nothing of the earlier model's
        // size remains.
        EXPECT_TRUE(SameBounds(ent->GetRenderEntity()->bounds, zkBounds(vec3Zero, vec3Zero))) << name;
        ent->PresentRenderEntity();
        EXPECT_EQ(ent->GetModelDefHandle(), -1) << name;
    }
}

TEST_F(EntityVisualsTest, SettingAModelResetsItAndTakesItsBounds) {
    VisualProbe* ent = Spawn();
    auto* crate = static_cast<animtest::SkeletonModel*>(models.models["models/crate"].get());
    // A baseline, since the model is shared through the manager and only the reset made by
    // SetModel should count.
    const int resets = crate->resets;
    ent->SetModel("models/crate");
    EXPECT_EQ(crate->resets, resets + 1);
    EXPECT_TRUE(SameBounds(ent->GetRenderEntity()->bounds, crate->bounds));
    EXPECT_EQ(ent->GetRenderEntity()->numJoints, 0);
    EXPECT_EQ(ent->GetRenderEntity()->modelCallback, nullptr);
}

TEST_F(EntityVisualsTest, TheRenderTransformFollowsPhysicsAndTheVisualOffset) {
    VisualProbe* ent = Spawn({{"origin", "10 0 0"}, {"angle", "90"}});
    zkVec3 origin;
    zkMat3 axis;
    ent->ComputeRenderTransform(origin, axis);
    EXPECT_EQ(origin, ent->GetPhysics()->GetOrigin());
    EXPECT_EQ(axis, ent->GetPhysics()->GetAxis());

    ent->hasOffset = true;
    ent->offsetOrigin = zkVec3(5, 0, 0);
    ent->ComputeRenderTransform(origin, axis);
    EXPECT_NEAR(origin.x, 10.0f, 1e-4f);
    // The yaw of 90 degrees turns the offset (5, 0, 0) into (0, 5, 0); added to (10, 0, 0) it
    // gives (10, 5, 0). An offset added without rotation would give (15, 0, 0).
    EXPECT_NEAR(origin.y, 5.0f, 1e-4f) << "the offset turns with the axis";
}

TEST_F(EntityVisualsTest, RenderScaleReadsTheScaleDeformation) {
    struct Case {
        const char* label;
        float type, parm;
        float scale;
        bool hasScale;
    };
    // Parameter 9 selects the deformation and parameter 10 carries its amount. Only type 1 is a
    // scale, so type 2 with amount 3 still reports 1. An amount of 0 is returned as it is but does
    // not count as having a scale.
    const Case cases[] = {
        {"scale 2", 1, 2, 2, true},
        {"scale 1 is no scale", 1, 1, 1, false},
        {"scale 0 is no scale", 1, 0, 0, false},
        {"another deformation", 2, 3, 1, false},
    };
    for (const Case& c : cases) {
        VisualProbe* ent = Spawn();
        ent->GetRenderEntity()->materialParms[9] = c.type;
        ent->GetRenderEntity()->materialParms[10] = c.parm;
        EXPECT_EQ(ent->GetRenderScale(), c.scale) << c.label;
        EXPECT_EQ(ent->HasRenderScale(), c.hasScale) << c.label;
    }
}

TEST_F(EntityVisualsTest, OverlaysGoOnlyOntoCachedDynamicModels) {
    // A known seed makes any draw visible. The value is checked after both refused overlays, so
    // neither may have used the generator.
    gameLocal.random = 1234;
    VisualProbe* unpresented = Spawn({{"model", "models/crate"}});
    unpresented->ProjectOverlay(zkVec3(0, 0, 0), zkVec3(1, 0, 0), 8.0f, "textures/wound");
    VisualProbe* pillar = Presented("models/pillar");
    pillar->ProjectOverlay(zkVec3(0, 0, 0), zkVec3(1, 0, 0), 8.0f, "textures/wound");
    EXPECT_TRUE(renderWorld.entityDefCalls.empty());
    EXPECT_EQ(gameLocal.random, 1234u) << "nothing drew a random number";

    VisualProbe* crate = Presented();
    crate->ProjectOverlay(zkVec3(0, 0, 32), zkVec3(1, 0, 0), 8.0f, "textures/wound");
    EXPECT_EQ(renderWorld.entityDefCalls, std::vector<std::string>{"overlay " + std::to_string(crate->GetModelDefHandle())});
    EXPECT_NE(gameLocal.random, 1234u);
    // Both texture planes lie across the direction and put the hit point at the texture's centre.
    for (const zkPlane& plane : renderWorld.overlayPlanes) {
        EXPECT_NEAR(plane.Normal().x, 0.0f, 1e-5f);
        // The normal is divided by the overlay size, so a texture coordinate advances by 1 over 8
        // units. The hit point gives 0.5, and a point 4 units along the normal gives 0.5 + 4 / 8 =
        // 1, the texture's edge.
        EXPECT_NEAR(plane.Normal().Length(), 1.0f / 8.0f, 1e-5f);
        EXPECT_NEAR(plane.Normal() * zkVec3(0, 0, 32) + plane.d, 0.5f, 1e-4f);
    }
    EXPECT_TRUE(Presenting(crate));
}

// The render world reads a screen's remote view whenever it draws the screen.
TEST_F(EntityVisualsTest, ARemovedCameraTargetLeavesItsScreensWithoutItsView) {
    VisualProbe* camera = Spawn();
    VisualProbe* screen = Presented();
    VisualProbe* bystander = Presented();
    screen->SetCameraTarget(camera);
    // Points into the camera's own view record, which goes away with the camera. That is why the
    // pointer has to be cleared when the camera is deleted.
    screen->renderEntity.remoteCameraView = const_cast<renderViewParms_t*>(camera->GetRenderView());
    // The field was written directly, without a setter that would raise the present flag, so the
    // change is announced here; otherwise the next call would skip it.
    screen->UpdateVisuals();
    screen->PresentRenderEntity();
    ASSERT_NE(renderWorld.entityDefs[screen->GetModelDefHandle()].remoteCameraView, nullptr);
    bystander->SetCameraTarget(screen);

    delete camera;
    EXPECT_EQ(screen->cameraTarget, nullptr);
    EXPECT_EQ(screen->renderEntity.remoteCameraView, nullptr);
    // The test runs no present between the deletion and this check, so the render world's own copy
    // must be corrected during the deletion itself.
    EXPECT_EQ(renderWorld.entityDefs[screen->GetModelDefHandle()].remoteCameraView, nullptr);
    EXPECT_EQ(bystander->cameraTarget, screen) << "another entity's target stays";
    Frame();
    EXPECT_EQ(screen->cameraTarget, nullptr);
}

TEST_F(EntityVisualsTest, TheModelCallbackNeedsAGameEntity) {
    renderEntity_t orphan{};
    // Names a slot that holds no entity in this small map, so the callback cannot find an owner.
    orphan.gameEntityNumber = ENTITY_SLOT_COUNT - 2;
    try {
        zkEntity::ModelCallback(&orphan, nullptr);
        ADD_FAILURE() << "an orphan render entity was accepted";
    } catch (const zkException& error) {
        EXPECT_STREQ(error.error, "zkEntity::ModelCallback: callback with NULL game entity");
    }
    VisualProbe* ent = Spawn();
    EXPECT_FALSE(zkEntity::ModelCallback(ent->GetRenderEntity(), nullptr)) << "no animation frame to build";
}

}  // namespace
