// The combat model of a render entity: built only on request, kept exactly
// where the render entity is drawn, refitted only when that changed.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "game/gamesys/Event.h"
#include "game/physics/clip/ClipModel.h"
#include "game/specific/entity/RenderEntity.h"
#include "tests/game/GameWorldFixture.h"
#include "tests/game/anim/AnimDoubles.h"

namespace {

// A render world that answers the render entities it holds.
class HoldingRenderWorld : public FakeRenderWorld {
public:
    // Answers from the map the fake keeps by handle, so a handle that was erased or never added
    // gives null, which is how a test plays a freed definition. The pointer leads into the map
    // itself: a field changed through entityDefs is what the next refit reads.
    const renderEntity_t* GetRenderEntity(int handle) const override {
        auto found = entityDefs.find(handle);
        return found != entityDefs.end() ? &found->second : nullptr;
    }
};

class RenderEntityTest : public GameWorldTest {
protected:
    // The two globals are swapped only after the tiny map has started, so the saved world is the
    // one in force with the map running, and entities spawned by the tests are drawn into `world`
    // with models from `models`.
    void SetUp() override {
        GameWorldTest::SetUp();
        StartTinyMap();
        models.models["models/crate"] =
            std::make_unique<animtest::SkeletonModel>("models/crate", std::vector<animtest::JointSpec>{});
        savedModels = renderModelManager;
        renderModelManager = &models;
        savedWorld = gameRenderWorld;
        gameRenderWorld = &world;
    }
    // The globals go back before the base teardown runs, because `world` and `models` are members
    // and die with the fixture.
    void TearDown() override {
        gameRenderWorld = savedWorld;
        renderModelManager = savedModels;
        GameWorldTest::TearDown();
    }

    wqRenderEntity* Spawn(const char* useCombatModel) {
        zkDict args;
        args.Set("model", "models/crate");
        args.Set("useCombatModel", useCombatModel);
        return static_cast<wqRenderEntity*>(gameLocal.SpawnEntityType(wqRenderEntity::Type, &args));
    }
    // Presents and runs the events the present posted.
    static void Present(wqRenderEntity* ent) {
        // The flag is raised by hand because no game frame runs here.
        ent->BecomeActive(THINK_PRESENT);
        ent->PresentRenderEntity();
        // The first definition posts an event that refits the combat model. Left in the queue, it
        // could run later and relink a model that a test had unlinked on purpose.
        zkEvent::ServiceEvents();
    }
    // The entity hands out its combat model as const; the cast lets a test unlink or move it
    // behind the entity's back.
    static zkClipModel* Combat(wqRenderEntity* ent) { return const_cast<zkClipModel*>(ent->GetCombatModel()); }

    HoldingRenderWorld world;
    animtest::SkeletonModels models;
    zkRenderModelManager* savedModels = nullptr;
    zkRenderWorld* savedWorld = nullptr;
};

TEST_F(RenderEntityTest, WithoutTheKeyNoCombatModelIsEverBuilt) {
    for (const char* value : {"0", ""}) {
        wqRenderEntity* ent = Spawn(value);
        Present(ent);
        // A valid handle proves the entity was drawn, so the missing combat model comes from the
        // key and not from a missing definition.
        EXPECT_NE(ent->GetModelDefHandle(), -1);
        ent->UpdateCombatModel(ent, ent->GetModelDefHandle());
        EXPECT_EQ(ent->GetCombatModel(), nullptr) << '"' << value << '"';
    }
}

TEST_F(RenderEntityTest, TheCombatModelSitsWhereTheRenderEntityIsDrawn) {
    wqRenderEntity* ent = Spawn("1");
    ent->SetOrigin(zkVec3(40.0f, -8.0f, 2.0f));
    Present(ent);
    const zkClipModel* combat = ent->GetCombatModel();
    ASSERT_NE(combat, nullptr);
    // The expected values are read from the definition in the render world, not from the origin
    // set above, so the test compares the two placements themselves. A handle the world does not
    // hold would throw here.
    const renderEntity_t& drawn = world.entityDefs.at(ent->GetModelDefHandle());
    EXPECT_EQ(combat->GetContents(), zkClipModel::CONTENTS_RENDER_MODEL);
    EXPECT_TRUE(combat->IsLinked());
    EXPECT_EQ(combat->GetOrigin(), drawn.origin);
    EXPECT_EQ(combat->GetEntity(), ent);
    EXPECT_EQ(combat->GetRenderModelHandle(), ent->GetModelDefHandle());
    EXPECT_EQ(combat->GetBounds().min, drawn.bounds.min);
    EXPECT_EQ(combat->GetBounds().max, drawn.bounds.max);
}

TEST_F(RenderEntityTest, OnlyAChangedRenderEntityIsRelinked) {
    wqRenderEntity* ent = Spawn("1");
    Present(ent);
    ASSERT_NE(ent->GetCombatModel(), nullptr);
    // Unlinked by hand: a refit that does nothing leaves it so.
    Combat(ent)->Unlink();
    ent->UpdateCombatModel(ent, ent->GetModelDefHandle());
    EXPECT_FALSE(ent->GetCombatModel()->IsLinked()) << "nothing changed";

    // A thousandth of a unit is enough to count as a move, so the change check must not round
    // small steps away.
    ent->SetOrigin(zkVec3(0.0f, 0.0f, 0.001f));
    Present(ent);
    EXPECT_TRUE(ent->GetCombatModel()->IsLinked());
    EXPECT_EQ(ent->GetCombatModel()->GetOrigin(), zkVec3(0.0f, 0.0f, 0.001f));
}

TEST_F(RenderEntityTest, ANaNCountsAsAChange) {
    wqRenderEntity* ent = Spawn("1");
    Present(ent);
    Combat(ent)->Unlink();
    // NaN is unequal even to itself, so an equality test reports a change, while a test such as
    // "differs by more than some amount" would be false and miss it. The bounds are edited in the
    // world directly; the entity has not moved.
    world.entityDefs.at(ent->GetModelDefHandle()).bounds.max.z = std::numeric_limits<float>::quiet_NaN();
    ent->UpdateCombatModel(ent, ent->GetModelDefHandle());
    EXPECT_TRUE(ent->GetCombatModel()->IsLinked());
}

TEST_F(RenderEntityTest, HiddenEntitiesAndFreedDefinitionsLeaveTheCombatModelAlone) {
    wqRenderEntity* hidden = Spawn("1");
    // Hidden before its first present, the entity never gets a definition: the handle stays -1 and
    // there is nothing to build a combat model from.
    hidden->Hide();
    Present(hidden);
    EXPECT_EQ(hidden->GetModelDefHandle(), -1);
    EXPECT_EQ(hidden->GetCombatModel(), nullptr);

    wqRenderEntity* ent = Spawn("1");
    Present(ent);
    const int handle = ent->GetModelDefHandle();
    Combat(ent)->Unlink();
    // The entity still holds the handle, but the world now answers null for it.
    world.entityDefs.erase(handle);
    ent->UpdateCombatModel(ent, handle);
    EXPECT_FALSE(ent->GetCombatModel()->IsLinked());
    // A null entity and a handle of -1 must both return without touching the model; the link state
    // shows it again.
    ent->UpdateCombatModel(nullptr, handle);
    ent->UpdateCombatModel(ent, -1);
    EXPECT_FALSE(ent->GetCombatModel()->IsLinked());
}

TEST_F(RenderEntityTest, TheFirstDefinitionIsAnnouncedByAnEvent) {
    wqRenderEntity* ent = Spawn("1");
    // The steps of Present are written out without the event run, so the state between the present
    // and its event can be checked.
    ent->BecomeActive(THINK_PRESENT);
    ent->PresentRenderEntity();
    ASSERT_NE(ent->GetCombatModel(), nullptr) << "the present builds it at once";
    // The event refits it too: after a hand unlink it comes back only through the event.
    Combat(ent)->Unlink();
    // The unlink alone would not be noticed, since an unchanged render entity is not relinked.
    // Moving the model to (1, 2, 3) makes it differ from the drawn origin (0, 0, 0), which gives
    // the event something to refit.
    Combat(ent)->SetPosition(zkVec3(1.0f, 2.0f, 3.0f), mat3Identity);
    zkEvent::ServiceEvents();
    EXPECT_TRUE(ent->GetCombatModel()->IsLinked());
    EXPECT_EQ(ent->GetCombatModel()->GetOrigin(), vec3Zero);
}

// A definition made again, after a hide and show or after a load, is a change even in the same
// place: the combat model is traced through the new one.
TEST_F(RenderEntityTest, ACombatModelFollowsANewDefinitionOfItsUnmovedEntityAlsoAfterALoad) {
    // Spawned without the helper because the entity needs a name to be found again after the load.
    zkDict args;
    args.Set("name", "crate");
    args.Set("model", "models/crate");
    args.Set("useCombatModel", "1");
    auto* ent = static_cast<wqRenderEntity*>(gameLocal.SpawnEntityType(wqRenderEntity::Type, &args));
    ent->SetOrigin(zkVec3(40.0f, -8.0f, 2.0f));
    Present(ent);
    // Hidden and shown again where it stood: drawn under another definition, traced through that one.
    const int first = ent->GetModelDefHandle();
    ent->Hide();
    Present(ent);
    ent->Show();
    Present(ent);
    // Stops the test if the handle is the old one, as the next check could then not tell a stale
    // combat model from a refitted one.
    ASSERT_NE(ent->GetModelDefHandle(), first);
    EXPECT_EQ(ent->GetCombatModel()->GetRenderModelHandle(), ent->GetModelDefHandle());

    const std::string bytes = Save();
    // A fresh, empty world for the load: it takes over the area groups but holds no definitions,
    // so a handle from before the save means nothing in it.
    HoldingRenderWorld reloaded;
    reloaded.areaGroups = renderWorld.areaGroups;
    zkFile_Memory file("save", bytes.data(), static_cast<int>(bytes.size()));
    ASSERT_TRUE(gameLocal.InitFromSaveGame("maps/tiny", &reloaded, &soundWorld, &file)) << Output();
    auto* restored = static_cast<wqRenderEntity*>(gameLocal.FindEntity("crate"));
    ASSERT_NE(restored, nullptr);
    // An ordinary frame, not the Present helper, has to draw the restored entity and bring its
    // combat model along.
    Frame();
    ASSERT_NE(restored->GetModelDefHandle(), -1) << "the present pass draws it again";
    ASSERT_NE(restored->GetCombatModel(), nullptr);
    EXPECT_TRUE(restored->GetCombatModel()->IsLinked());
    EXPECT_EQ(restored->GetCombatModel()->GetOrigin(), zkVec3(40.0f, -8.0f, 2.0f));
    EXPECT_EQ(restored->GetCombatModel()->GetEntity(), restored);
    EXPECT_EQ(restored->GetCombatModel()->GetRenderModelHandle(), restored->GetModelDefHandle());
    // Back to worlds that outlive the test body.
    ASSERT_TRUE(Load(bytes));
    gameRenderWorld = &world;
}

}  // namespace
