// The clip world on the engine's collision manager in the room map: the
// trace-model cache, linking into the grid, the pass-entity rule, world and
// entity hits, huge moves; the physics interface's slot order and frame
// snapping; static physics following a master.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "baselib/math/Angles.h"
#include "game/physics/clip/Clip.h"
#include "game/physics/forces/Force.h"
#include "game/physics/Physics_Static.h"
#include "game/world/WorldSpawn.h"
#include "tests/game/physics/CollisionWorldFixture.h"
#include "tests/game/support/RefusingEntity.h"
#include "tests/support/VtableIndex.h"

namespace {

// Each test starts in the room map, whose floor is at z = -128 while the world bounds reach 144 on
// every side. Tests place crates or bare clip models at chosen coordinates and then ask
// gameLocal.clip, which finds candidates through a grid over x and y and tests them after that.
// Much of what is checked is the order of links in the grid cells, so the order in which a test
// creates and moves things matters.
class ClipWorld : public CollisionWorldTest {
protected:
    void SetUp() override {
        CollisionWorldTest::SetUp();
        StartRoom();
    }
    // A light with a cube of the half-size at the origin.
    zkEntity* Crate(const char* name, const zkVec3& origin, float half = 8.0f, int contents = 1) {
        zkEntity* ent = SpawnNamed(name);
        ent->GetPhysics()->SetOrigin(origin);
        GiveBox(ent, zkBounds(zkVec3(-half, -half, -half), zkVec3(half, half, half)), contents);
        return ent;
    }
};

TEST_F(ClipWorld, MapLoadPrintsTheBoundsAndTheGridCoversTheWorld) {
    EXPECT_NE(Output().find("map bounds are (288.0, 288.0, 288.0)"), std::string::npos) << Output();
    EXPECT_EQ(gameLocal.clip.GetWorldBounds().min, zkVec3(-144, -144, -144));
    // The grid has 64 cells a side over 288 units, so a cell is 4.5 units wide. The crate spans
    // -141 to -139, widened to -142 to -138, and starts 2 units into cell 0.
    const zkEntity* crate = Crate("crate", zkVec3(-140, -140, 0), 1.0f);
    EXPECT_NE(gameLocal.clip.Sector(0, 0)->clipLinks, nullptr) << "just inside the minimum: cell 0";
    EXPECT_EQ(gameLocal.clip.Sector(0, 0)->dynamicContents, 1);
    crate->GetPhysics()->SetContents(4);
    EXPECT_EQ(gameLocal.clip.Sector(0, 0)->dynamicContents, 4) << "the summary drops the old bits";
    // Removing the last link of a cell has to clear its contents summary too, or searches would go
    // on treating the cell as occupied.
    crate->GetPhysics()->UnlinkClip();
    EXPECT_EQ(gameLocal.clip.Sector(0, 0)->dynamicContents, 0);
    EXPECT_EQ(gameLocal.clip.Sector(0, 0)->clipLinks, nullptr);

    // Widened by one unit, its box reaches past the world maximum: clamped into the last cell.
    zkClipModel* corner = Crate("corner", zkVec3(143, 143, 0), 1.0f)->GetPhysics()->GetClipModel();
    ASSERT_TRUE(corner->IsLinked());
    // The box ends at 144 and widening takes it to 145. That is (145 + 144) / 4.5 = 64.2, a cell
    // past the end, so the index has to be clamped to 63.
    EXPECT_GT(corner->GetAbsBounds().max.x, 144.0f);
    const clipSector_t* last = gameLocal.clip.Sector(zkClip::SECTOR_GRID - 1, zkClip::SECTOR_GRID - 1);
    ASSERT_NE(last->clipLinks, nullptr);
    EXPECT_EQ(last->clipLinks->clipModel, corner);
    // Setting a position takes the model out of the cells of its old place. Searches cannot find
    // it again until it is linked.
    corner->SetPosition(zkVec3(130, 130, 0), mat3Identity);
    EXPECT_FALSE(corner->IsLinked()) << "placed again, not relinked";
    EXPECT_EQ(last->clipLinks, nullptr);
}

TEST_F(ClipWorld, EqualTraceModelsShareOneCacheEntryThatOutlivesItsHolders) {
    // Created before the size is read, so that its own shape is already in the cache and does not
    // count as new.
    zkEntity* holder = Crate("holder", zkVec3(100, 100, 0), 1.0f);
    const int before = zkClipModel::TraceModelCacheSize();
    auto* a = new zkClipModel(Box(3.0f));
    auto* b = new zkClipModel(Box(3.0f));
    EXPECT_EQ(a->GetTraceModelIndex(), b->GetTraceModelIndex());
    const int index = a->GetTraceModelIndex();
    EXPECT_EQ(zkClipModel::GetCachedTraceModel(index)->refCount, 2);
    // Box takes a half-size: the side is 6 and 6 * 6 * 6 = 216.
    EXPECT_FLOAT_EQ(zkClipModel::GetCachedTraceModel(index)->volume, 216.0f);
    zkClipModel copy(a);
    EXPECT_EQ(zkClipModel::GetCachedTraceModel(index)->refCount, 3) << "a copy takes its own reference";
    {
        // A shape linked with a render entity is copied with it.
        a->Link(gameLocal.clip, holder, 2, zkVec3(0, 0, 0), mat3Identity, 7);
        const zkClipModel rendered(a);
        EXPECT_EQ(rendered.GetRenderModelHandle(), 7);
        EXPECT_EQ(rendered.GetTraceModelIndex(), index);
        EXPECT_EQ(rendered.GetBounds().max, zkVec3(3, 3, 3));
        EXPECT_FALSE(rendered.IsLinked()) << "a copy starts unlinked";
        EXPECT_EQ(zkClipModel::GetCachedTraceModel(index)->refCount, 4);
        // The inner copy is destroyed at the end of this block and gives its reference back, which
        // takes the count from 4 to 3. Deleting a and b then leaves the one held by copy.
        a->Unlink();
    }
    delete a;
    delete b;
    EXPECT_EQ(zkClipModel::GetCachedTraceModel(index)->refCount, 1);
    // Same type, counts and bounds but other vertices: the same bucket, separate entries.
    const zkVec3 first[] = {zkVec3(0, 0, 0), zkVec3(4, 0, 0), zkVec3(0, 4, 0)};
    const zkVec3 second[] = {zkVec3(0, 0, 0), zkVec3(4, 0, 0), zkVec3(4, 4, 0)};
    zkTraceModel one;
    one.SetupPolygon(first, 3);
    zkTraceModel two;
    two.SetupPolygon(second, 3);
    const zkClipModel oneModel(one);
    const zkClipModel twoModel(two);
    // Both triangles fill the square from 0 to 4 and differ only in the third corner, so the
    // lookup has to compare vertices before it shares an entry.
    EXPECT_NE(oneModel.GetTraceModelIndex(), twoModel.GetTraceModelIndex());
    // The three new entries are the box and the two triangles. The copies add references, not
    // entries.
    EXPECT_EQ(zkClipModel::TraceModelCacheSize(), before + 3);
}

TEST_F(ClipWorld, AModelWithoutATraceModelSweepsAsAPointAndHasNoMass) {
    zkClipModel none;
    // Starts from values other than zero, so that the zeros checked below must have been written
    // by the call.
    float mass = 1.0f;
    zkVec3 com(1, 1, 1);
    zkMat3 inertia = mat3Identity;
    none.GetMassProperties(1.0f, mass, com, inertia);
    EXPECT_EQ(mass, 0.0f);
    EXPECT_EQ(com, vec3Zero);
    EXPECT_EQ(inertia[0][0], 0.0f);
    EXPECT_NE(Output().find("is not a trace model"), std::string::npos);
    traceResult_t trace;
    gameLocal.clip.Translation(trace, zkVec3(0, 0, 0), zkVec3(0, 0, -200), &none, mat3Identity, 1, nullptr);
    EXPECT_NEAR(trace.endpos.z, -128.0f, 0.3f) << "a point reaches the floor (less the clip epsilon)";
}

TEST_F(ClipWorld, SweepsReportTheWorldAsItsNumberAndNothingAsNoEntity) {
    zkClipModel* box = gameLocal.clip.TemporaryClipModel();
    box->LoadModel(Box(4.0f));
    traceResult_t trace;
    EXPECT_TRUE(gameLocal.clip.Translation(trace, zkVec3(0, 0, 0), zkVec3(0, 0, -200), box, mat3Identity, 1, nullptr));
    // The box's lower face is 4 below its origin, so the floor at -128 stops the origin at -124.
    EXPECT_NEAR(trace.endpos.z, -124.0f, 0.3f);
    EXPECT_EQ(trace.c.entityNum, WORLD_ENTITY_NUMBER);
    EXPECT_FALSE(gameLocal.clip.Translation(trace, zkVec3(0, 0, 0), zkVec3(0, 0, 50), box, mat3Identity, 1, nullptr));
    EXPECT_EQ(trace.fraction, 1.0f);
    EXPECT_EQ(trace.c.entityNum, NO_ENTITY_NUMBER);
    gameLocal.clip.Translation(trace, zkVec3(0, 0, 0), zkVec3(0, 0, -200), box, mat3Identity, 1,
                               gameLocal.worldEntity);
    EXPECT_EQ(trace.fraction, 1.0f) << "the world as pass entity never reports the world";
    // Here the number is 0, while the free sweep above reported NO_ENTITY_NUMBER. Whether
    // something was hit has to be read from the fraction, not from this field.
    EXPECT_EQ(trace.c.entityNum, 0);
}

TEST_F(ClipWorld, MovesLongerThan4096UnitsAreRefused) {
    zkClipModel* box = gameLocal.clip.TemporaryClipModel();
    box->LoadModel(Box(1.0f));
    traceResult_t trace;
    const zkVec3 start(0, 0, 0);
    // A refused move comes back as a hit at the very start: true, fraction 0 and the end position
    // unchanged. The caller sees a blocked move, not a missed one.
    EXPECT_TRUE(gameLocal.clip.Translation(trace, start, zkVec3(4096.01f, 0, 0), box, mat3Identity, 1, nullptr));
    EXPECT_EQ(trace.fraction, 0.0f);
    EXPECT_EQ(trace.endpos, start);
    EXPECT_NE(Output().find("huge translation for clip model 0\n"), std::string::npos);
    // Drops the first warning, so that the last check can only see output from the second sweep.
    TestHost().common.Clear();
    // The limit itself is still allowed; only a longer move is refused.
    gameLocal.clip.Translation(trace, start, zkVec3(4096.0f, 0, 0), box, mat3Identity, 1, nullptr);
    EXPECT_GT(trace.fraction, 0.0f) << "exactly 4096 is swept (and stopped by the wall)";
    EXPECT_EQ(Output().find("huge translation"), std::string::npos);
}

// The crates stand in a row along x, each in another relation to pass. Sharing an owner is enough
// to be skipped, as sibling shows. friendly has the same owner, but its CONTENTS_OWNER_TO_OWNER
// bit lifts that rule.
TEST_F(ClipWorld, ThePassEntityRuleSkipsItselfItsOwnerItsRidersAndWhatItOwns) {
    zkEntity* pass = Crate("pass", zkVec3(-100, 40, 0), 2.0f);
    zkEntity* owner = Crate("owner", zkVec3(-80, 40, 0), 2.0f);
    pass->GetPhysics()->GetClipModel()->SetOwner(owner);
    zkEntity* rider = Crate("rider", zkVec3(-60, 40, 0), 2.0f);
    rider->Bind(owner, true);
    zkEntity* owned = Crate("owned", zkVec3(-40, 40, 0), 2.0f);
    owned->GetPhysics()->GetClipModel()->SetOwner(pass);
    zkEntity* sibling = Crate("sibling", zkVec3(-20, 40, 0), 2.0f);
    sibling->GetPhysics()->GetClipModel()->SetOwner(owner);
    zkEntity* friendly = Crate("friendly", zkVec3(0, 40, 0), 2.0f, 1 | CONTENTS_OWNER_TO_OWNER);
    friendly->GetPhysics()->GetClipModel()->SetOwner(owner);
    const struct {
        const zkEntity* ent;
        bool kept;
    } cases[] = {{pass, false}, {owner, false}, {rider, false}, {owned, false}, {sibling, false}, {friendly, true}};
    // Static because the array holds MAX_GATHERED pointers, which keeps it off the stack.
    static zkClipModel* list[zkClip::MAX_GATHERED];
    const int count = gameLocal.clip.GetTraceClipModels(zkBounds(zkVec3(-110, 35, -5), zkVec3(10, 45, 5)), -1, pass,
                                                        list);
    for (const auto& c : cases) {
        bool kept = false;
        for (int i = 0; i < count; i++) {
            // A gathered slot may be null, so it is checked before its entity is read.
            kept = kept || (list[i] != nullptr && list[i]->GetEntity() == c.ent);
        }
        EXPECT_EQ(kept, c.kept) << c.ent->GetName();
    }
    // A point trace from the pass entity hits the first model it does not skip.
    traceResult_t trace;
    // The line runs through every crate at y = 40. It has to cross owner, rider, owned and sibling
    // before it stops at the near face of friendly, at x = -2.
    gameLocal.clip.Translation(trace, zkVec3(-100, 40, 0), zkVec3(100, 40, 0), nullptr, mat3Identity, -1, pass);
    EXPECT_EQ(trace.c.entityNum, friendly->entityNumber);
}

// A pass-through translation goes on through the entities that refuse the contact and stops at any other
// entity and at the world; a plain translation stops at the first of them all.
TEST_F(ClipWorld, APassThroughTranslationGoesThroughTheEntitiesRefusingTheContact) {
    // The ghost fills x from -44 to -36 and the solid crate starts at x = 16, which gives the end
    // points in the table. The last case drops straight down through the ghost to the floor at
    // -128.
    RefusingEntity* ghost = RefusingEntity::SpawnBox("ghost", zkVec3(-40, 40, 0), 4.0f, 1);
    ASSERT_NE(ghost, nullptr);
    const zkEntity* solid = Crate("solid", zkVec3(20, 40, 0), 4.0f);
    const struct {
        const char* name;
        zkVec3 start;
        zkVec3 end;
        bool passThrough;
        int hit;
        zkVec3 endpos;
    } cases[] = {
        {"a plain trace stops at the refusing entity", zkVec3(-100, 40, 0), zkVec3(100, 40, 0), false,
         ghost->entityNumber, zkVec3(-44, 40, 0)},
        {"a pass-through trace stops at the next entity", zkVec3(-100, 40, 0), zkVec3(100, 40, 0), true,
         solid->entityNumber, zkVec3(16, 40, 0)},
        {"a pass-through trace stops at the world behind the refusing entity", zkVec3(-40, 40, 20),
         zkVec3(-40, 40, -200), true, WORLD_ENTITY_NUMBER, zkVec3(-40, 40, -128)},
    };
    for (const auto& c : cases) {
        traceResult_t trace;
        const bool hit = c.passThrough ? gameLocal.clip.TranslationWithPassThrough(trace, c.start, c.end, nullptr,
                                                                                   mat3Identity, -1, nullptr)
                                       : gameLocal.clip.Translation(trace, c.start, c.end, nullptr, mat3Identity,
                                                                    -1, nullptr);
        EXPECT_TRUE(hit) << c.name;
        EXPECT_EQ(trace.c.entityNum, c.hit) << c.name;
        EXPECT_LT((trace.endpos - c.endpos).Length(), 0.3f) << c.name;
    }
    // Three traces meet the ghost but only two of them pass through, hence exactly two entries.
    EXPECT_EQ(ghost->askedAbout, std::vector<int>(2, ghost->entityNumber))
        << "each pass-through trace, and no plain one, asks the refusing entity about its own contact";
}

TEST_F(ClipWorld, QueriesWidenByOneUnitAndTouchInclusively) {
    zkEntity* crate = Crate("crate", zkVec3(0, 0, 0), 8.0f);
    zkClipModel* list[4];
    // Linked bounds reach 9; the query box widened by one reaches from 10 - 1.
    EXPECT_EQ(gameLocal.clip.ClipModelsTouchingBounds(zkBounds(zkVec3(10, -1, -1), zkVec3(12, 1, 1)), -1, list, 4), 1);
    // Widened by one the query starts at 9.5, past the crate's 9, so half a unit makes the
    // difference.
    EXPECT_EQ(gameLocal.clip.ClipModelsTouchingBounds(zkBounds(zkVec3(10.5f, -1, -1), zkVec3(12, 1, 1)), -1, list, 4),
              0);
    // Widening this box by one would turn it into a valid one from 0 to 1, inside the crate. The
    // empty result shows that inversion is judged on the box as given.
    EXPECT_EQ(gameLocal.clip.ClipModelsTouchingBounds(zkBounds(zkVec3(1, 1, 1), zkVec3(0, 0, 0)), -1, list, 4), 0)
        << "inverted bounds";
    crate->GetPhysics()->DisableClip();
    EXPECT_EQ(gameLocal.clip.ClipModelsTouchingBounds(zkBounds(zkVec3(-1, -1, -1), zkVec3(1, 1, 1)), -1, list, 4), 0);
}

// The names of the entities a box search lists, in its order.
std::string TouchingNames(const zkBounds& box, int contentMask, int maxCount) {
    // Holds eight entries, so maxCount must not exceed 8.
    zkClipModel* list[8];
    const int count = gameLocal.clip.ClipModelsTouchingBounds(box, contentMask, list, maxCount);
    std::string names;
    for (int i = 0; i < count; i++) {
        names += (names.empty() ? "" : " ") + std::string(list[i]->GetEntity()->GetName());
    }
    return names;
}

// A link goes to the head of its cell, so within a cell the model linked last is listed first.
// Cells are scanned by position, which puts west ahead of the column although it was linked after
// everything there. The grid ignores height, so the search itself has to drop models by z.
TEST_F(ClipWorld, ABoxSearchListsCellByCellNewestFirstAndLeavesOutWhatIsAboveOrBelow) {
    // One column of the grid (cells 31 and 32 in x and y) holds the first four.
    Crate("below", zkVec3(0, 0, -60), 1.0f);
    zkEntity* older = Crate("older", zkVec3(0, 0, 0), 1.0f);
    zkEntity* above = Crate("above", zkVec3(0, 0, 60), 1.0f);
    zkEntity* newer = Crate("newer", zkVec3(0, 0, 2), 1.0f);
    // Cells 29 and 30 in x: scanned before the column.
    Crate("west", zkVec3(-9, 0, 0), 1.0f);
    const zkBounds box(zkVec3(-9, -1, -3), zkVec3(0, 1, 3));
    EXPECT_EQ(TouchingNames(box, -1, 8), "west newer older");
    // A full list ends this search without an error, unlike the entity search further down.
    EXPECT_EQ(TouchingNames(box, -1, 2), "west newer") << "the first ones up to the count";
    // Moving through the physics unlinks and links again, which brings the crate to the head of
    // its cell.
    older->GetPhysics()->SetOrigin(zkVec3(0, 0, 0.5f));
    EXPECT_EQ(TouchingNames(box, -1, 8), "west older newer") << "relinked, it is the newest";
    // Changing the contents alters what a mask matches without changing the crate's place in the
    // cell.
    newer->GetPhysics()->SetContents(4);
    EXPECT_EQ(TouchingNames(box, 1, 8), "west older");
    EXPECT_EQ(TouchingNames(box, 4, 8), "newer");
    // Disabling leaves the link in place and only hides the model, so enabling needs no new link
    // and the order below is unchanged.
    newer->GetPhysics()->DisableClip();
    EXPECT_EQ(TouchingNames(box, -1, 8), "west older") << "disabled while linked";
    newer->GetPhysics()->EnableClip();
    EXPECT_EQ(TouchingNames(box, -1, 8), "west older newer") << "enabled again in its old place";
    // Brought down to z = -1 the crate is within the searched height, and the move makes it the
    // newest link.
    above->GetPhysics()->SetOrigin(zkVec3(0, 0, -1));
    older->GetPhysics()->UnlinkClip();
    EXPECT_EQ(TouchingNames(box, -1, 8), "west above newer");
}

// The slab covers cells 2 to 61 both ways, 3600 links for one model, and so does the roof. The
// search must still name each model once, at its first link in the scan.
TEST_F(ClipWorld, ABoxSearchKeepsTheSectorOrderWithModelsOverTheWholeMap) {
    // Each slab is linked into nearly every sector: a search over the room
    // meets more links than a search lists.
    Crate("slab", zkVec3(0, 0, -120), 130.0f);
    Crate("small", zkVec3(0, 0, 0), 1.0f);
    Crate("roof", zkVec3(0, 0, 120), 130.0f);
    // The cells around the origin hold all three, so the order is simply the newest link first.
    EXPECT_EQ(TouchingNames(zkBounds(zkVec3(-1, -1, -1), zkVec3(1, 1, 1)), -1, 8), "roof small slab");
    EXPECT_EQ(TouchingNames(zkBounds(zkVec3(-140, -140, -1), zkVec3(140, 140, 1)), -1, 8), "roof slab small")
        << "the slabs are met in the first cells of the scan";
    // The slab's top is at z = 10 and the small crate's at 1, so only the roof reaches this
    // height.
    EXPECT_EQ(TouchingNames(zkBounds(zkVec3(-140, -140, 20), zkVec3(140, 140, 30)), -1, 8), "roof");
}

// More models in the searched cells than a search lists: the search keeps the
// first ones of the sector scan (groups of models along y, each group in cells
// of its own, the newest link of a cell first) and leaves the rest out. Once
// no more models are linked than it lists, it lists every one.
TEST_F(ClipWorld, ASearchMeetingMoreModelsThanItsListHoldsKeepsTheFirstOfTheScan) {
    zkEntity* holder = Crate("holder", zkVec3(100, 100, 0), 1.0f);
    constexpr int GROUPS = 12;
    // The division rounds down and may lose the eight models meant as surplus; the assertion below
    // makes sure that more remain than a search can list.
    constexpr int PER_GROUP = (zkClip::MAX_GATHERED + 8) / GROUPS;
    static_assert(GROUPS * PER_GROUP > zkClip::MAX_GATHERED);
    std::vector<std::vector<std::unique_ptr<zkClipModel>>> groups(GROUPS);
    for (int g = 0; g < GROUPS; g++) {
        for (int i = 0; i < PER_GROUP; i++) {
            groups[g].push_back(std::make_unique<zkClipModel>(Box(0.5f)));
            // The groups stand at y = -120, -100 and so on up to 100. A widened box is only 3
            // units across, so no two groups share a cell. The numbers are unique, starting at 1.
            groups[g].back()->Link(gameLocal.clip, holder, g * PER_GROUP + i + 1, zkVec3(0, -120.0f + g * 20.0f, 0),
                                   mat3Identity);
        }
    }
    // Builds the expected order from the groups as they are at the time of the call, so it can be
    // called again after some have been erased.
    const auto scanOrder = [&] {
        std::vector<const zkClipModel*> order;
        for (const auto& group : groups) {
            for (auto model = group.rbegin(); model != group.rend(); ++model) {
                order.push_back(model->get());
            }
        }
        return order;
    };
    static zkClipModel* list[zkClip::MAX_GATHERED];
    const zkBounds box(zkVec3(-1, -125, -1), zkVec3(1, 105, 1));
    int count = gameLocal.clip.ClipModelsTouchingBounds(box, -1, list, zkClip::MAX_GATHERED);
    // The list is full here, and the loop then shows that it holds the start of the scan and not
    // some other selection.
    ASSERT_EQ(count, zkClip::MAX_GATHERED);
    std::vector<const zkClipModel*> expected = scanOrder();
    for (int i = 0; i < count; i++) {
        ASSERT_EQ(list[i], expected[i]) << i;
    }
    // Destroys the oldest models of the first group until one fewer is left than a search can
    // list. The list no longer fills up, so nothing may be missing from it.
    groups[0].erase(groups[0].begin(), groups[0].begin() + GROUPS * PER_GROUP - zkClip::MAX_GATHERED + 1);
    count = gameLocal.clip.ClipModelsTouchingBounds(box, -1, list, zkClip::MAX_GATHERED);
    expected = scanOrder();
    ASSERT_EQ(count, static_cast<int>(expected.size()));
    EXPECT_TRUE(std::equal(list, list + count, expected.begin())) << "every model, in the order of the scan";
}

// The entities of a box search: each once, where its first model comes in
// the search's order of models, whatever was searched before; an entity
// whose slot of the entity table does not hold it is told apart all the same.
TEST_F(ClipWorld, AnEntitySearchListsEachEntityOnceInTheOrderOfItsFirstModel) {
    zkEntity* first = Crate("first", zkVec3(-40, 0, 0), 2.0f);
    zkEntity* second = Crate("second", zkVec3(0, 0, 0), 2.0f);
    zkEntity* third = Crate("third", zkVec3(40, 0, 0), 2.0f);
    // More models of the first and the third crate, over and past the others.
    std::vector<std::unique_ptr<LinkedBox>> extra;
    for (const float x : {-20.0f, 0.0f, 20.0f, 60.0f}) {
        extra.push_back(std::make_unique<LinkedBox>(first, zkVec3(x, 0, 0), 2.0f, 1));
        extra.push_back(std::make_unique<LinkedBox>(third, zkVec3(x, 0, 2), 2.0f, 1));
    }
    // Derives the expected entities from the model search: each one is appended when its first
    // model appears. The entity search is thereby tied to the model search's order and not to a
    // list written by hand.
    const auto firstModelOrder = [](const zkBounds& box) {
        static zkClipModel* models[zkClip::MAX_GATHERED];
        const int count = gameLocal.clip.ClipModelsTouchingBounds(box, -1, models, zkClip::MAX_GATHERED);
        std::vector<zkEntity*> order;
        for (int i = 0; i < count; i++) {
            if (std::find(order.begin(), order.end(), models[i]->GetEntity()) == order.end()) {
                order.push_back(models[i]->GetEntity());
            }
        }
        return order;
    };
    const auto entities = [](const zkBounds& box, int maxCount) {
        zkEntity* list[16];
        const int count = gameLocal.clip.EntitiesTouchingBounds(box, -1, list, maxCount);
        return std::vector<zkEntity*>(list, list + count);
    };
    const zkBounds boxes[] = {
        zkBounds(zkVec3(-45, -5, -5), zkVec3(65, 5, 5)),   // all three, the world's floor not reached
        zkBounds(zkVec3(-5, -5, -5), zkVec3(65, 5, 5)),    // from the second crate on
        zkBounds(zkVec3(-45, -5, -5), zkVec3(-35, 5, 5)),  // the first alone
        zkBounds(zkVec3(-25, -5, -5), zkVec3(25, 5, 5)),   // extra models of both around the second
    };
    // The second round repeats the same boxes, so anything an earlier search left behind to mark
    // entities as seen would show up as a missing entity.
    for (int round = 0; round < 2; round++) {
        for (const zkBounds& box : boxes) {
            const std::vector<zkEntity*> expected = firstModelOrder(box);
            ASSERT_FALSE(expected.empty());
            // The room given is exactly the number of distinct entities, although the search meets
            // several models of some of them.
            EXPECT_EQ(entities(box, static_cast<int>(expected.size())), expected) << "round " << round;
        }
    }
    EXPECT_EQ(entities(boxes[0], 16), (std::vector<zkEntity*>{first, third, second}))
        << "the third crate's extra model at -20 comes before the second crate";

    // Out of the table for the length of one search: still listed once.
    const int number = third->entityNumber;
    // With its table slot empty, the third crate cannot be recognised through its entity number.
    // The slot is filled again right after the search, before anything is checked.
    gameLocal.entities[number] = nullptr;
    const std::vector<zkEntity*> outOfTable = entities(boxes[0], 16);
    gameLocal.entities[number] = third;
    EXPECT_EQ(outOfTable, (std::vector<zkEntity*>{first, third, second}));
}

// A caller's list that cannot hold every distinct entity is a game error, never written past; an entity of
// many models takes one place.
TEST_F(ClipWorld, AnEntitySearchMeetingMoreEntitiesThanTheListHoldsIsAGameError) {
    zkEntity* first = Crate("first", zkVec3(-40, 0, 0), 2.0f);
    Crate("second", zkVec3(0, 0, 0), 2.0f);
    Crate("third", zkVec3(40, 0, 0), 2.0f);
    std::vector<std::unique_ptr<LinkedBox>> extra;
    // Together with its own box the first crate now has four models, all within the box called
    // firstOnly, which ends at x = -25, well before the second crate.
    for (const float x : {-36.0f, -32.0f, -28.0f}) {
        extra.push_back(std::make_unique<LinkedBox>(first, zkVec3(x, 0, 0), 2.0f, 1));
    }
    const zkBounds all(zkVec3(-45, -5, -5), zkVec3(45, 5, 5));
    const zkBounds firstOnly(zkVec3(-45, -5, -5), zkVec3(-25, 5, 5));
    const struct {
        const char* what;
        const zkBounds& box;
        int maxCount;
        bool refused;
    } cases[] = {
        {"three entities, room for three", all, 3, false},
        {"three entities, room for two", all, 2, true},
        {"three entities, no room", all, 0, true},
        {"one entity of four models, room for one", firstOnly, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The world entity serves as a marker: no crate can be mistaken for it, so a slot that
        // still holds it was not written.
        zkEntity* const guard = gameLocal.worldEntity;
        zkEntity* list[4] = {guard, guard, guard, guard};
        int count = -1;
        const std::string error =
            GameError([&] { count = gameLocal.clip.EntitiesTouchingBounds(c.box, -1, list, c.maxCount); });
        EXPECT_EQ(error, c.refused ? "zkClip::EntitiesTouchingBounds: max count" : "");
        if (!c.refused) {
            // In every accepted case the room equals the number of entities, so maxCount doubles
            // as the expected count.
            EXPECT_EQ(count, c.maxCount);
        }
        // Runs for the refused cases too: the error must be raised before the entry that does not
        // fit is stored.
        for (int i = c.maxCount; i < 4; i++) {
            EXPECT_EQ(list[i], guard) << "written past the room given at " << i;
        }
    }
}

TEST_F(ClipWorld, ContentsAndContactsFindTheWorldAndEntities) {
    zkEntity* crate = Crate("crate", zkVec3(0, 0, -120), 8.0f, 4);
    zkClipModel* box = gameLocal.clip.TemporaryClipModel();
    box->LoadModel(Box(4.0f));
    EXPECT_EQ(gameLocal.clip.Contents(zkVec3(0, 0, -120), box, mat3Identity, 4, nullptr), 4);
    // The same query with the crate as pass entity finds nothing, so the 4 above came from the
    // crate.
    EXPECT_EQ(gameLocal.clip.Contents(zkVec3(0, 0, -120), box, mat3Identity, 4, crate), 0);
    contactPoint_t contacts[10];
    // The box's lower face is at -128, right on the floor, and x = 30 is clear of the crate.
    // Looking down by 0.25 therefore finds contacts with the world alone.
    const int found = gameLocal.clip.Contacts(contacts, 10, zkVec3(30, 0, -124), zkVec6(0, 0, -1, 0, 0, 0), 0.25f,
                                              box, mat3Identity, 1, nullptr);
    ASSERT_GT(found, 0);
    EXPECT_EQ(contacts[0].entityNum, WORLD_ENTITY_NUMBER);
    EXPECT_EQ(contacts[0].contactId, 0);
}

TEST_F(ClipWorld, ARenderModelHitReportsItsJointAsTheContact) {
    const zkEntity* holder = Crate("holder", zkVec3(100, 100, 0), 1.0f);
    // A shape of the render entity 7 over a box of 8.
    zkClipModel shape(Box(8.0f));
    // The model now refers to the render entity with handle 7, so sweeps ask the render world,
    // whose answer is prepared below.
    shape.LoadModel(7);
    shape.Link(gameLocal.clip, const_cast<zkEntity*>(holder), 5, zkVec3(0, 40, 0), mat3Identity);
    ASSERT_TRUE(shape.IsRenderModel());
    renderWorld.modelTraceHandle = 7;
    renderWorld.modelTraceHit.fraction = 0.4f;
    renderWorld.modelTraceHit.point = zkVec3(-8, 40, 0);
    renderWorld.modelTraceHit.normal = zkVec3(-1, 0, 0);
    renderWorld.modelTraceHit.joint = 2;
    // Printing also resets the counters, so the figures checked later cover one sweep only.
    gameLocal.clip.PrintStatistics();
    TestHost().common.Clear();

    traceResult_t trace;
    EXPECT_TRUE(gameLocal.clip.Translation(trace, zkVec3(-40, 40, 0), zkVec3(40, 40, 0), nullptr, mat3Identity, -1,
                                           nullptr));
    // The sweep is 80 units long, and 0.4 of it leads from x = -40 to -8, the prepared hit point.
    EXPECT_EQ(trace.fraction, 0.4f);
    EXPECT_EQ(trace.endpos, zkVec3(-8, 40, 0));
    EXPECT_EQ(trace.c.type, 3);
    EXPECT_EQ(trace.c.point, zkVec3(-8, 40, 0));
    // The plane distance is the normal times the point: -1 * -8 = 8.
    EXPECT_EQ(trace.c.dist, 8.0f);
    EXPECT_EQ(trace.c.entityNum, holder->entityNumber);
    // The complement of joint 2 is -3. Joint numbers start at zero, so their complements are
    // negative and cannot be confused with ordinary body numbers.
    EXPECT_EQ(trace.c.contactId, ~2);
    EXPECT_EQ(shape.GetId(), ~2) << "the shape's number becomes the joint's complement";
    gameLocal.clip.PrintStatistics();
    EXPECT_NE(Output().find("t = 1  , r = 0  , m = 0  , render = 1  ,"), std::string::npos) << Output();

    // A rotation never asks the render model.
    zkClipModel* box = gameLocal.clip.TemporaryClipModel();
    box->LoadModel(Box(2.0f));
    // The box turns in the middle of the shape, yet nothing is reported.
    EXPECT_FALSE(gameLocal.clip.Rotation(trace, zkVec3(0, 40, 0), zkRotation(zkVec3(0, 40, 0), zkVec3(0, 0, 1), 45),
                                         box, mat3Identity, -1, nullptr));
    EXPECT_EQ(trace.fraction, 1.0f);
}

// A motion that does not turn is the translation, one that does not move is
// the rotation; one that does both reports the larger of its two fractions.
TEST_F(ClipWorld, AMotionIsItsTranslationItsRotationOrBoth) {
    zkClipModel* box = gameLocal.clip.TemporaryClipModel();
    box->LoadModel(Box(2.0f));
    // An angle of zero marks the motion as not turning, whatever the axis says.
    const zkRotation none(vec3Zero, zkVec3(0, 0, 1), 0.0f);
    const zkVec3 toFloor(0, 0, -200);
    traceResult_t motion;
    traceResult_t alone;
    EXPECT_TRUE(gameLocal.clip.Motion(motion, vec3Zero, toFloor, none, box, mat3Identity, 1, nullptr));
    gameLocal.clip.Translation(alone, vec3Zero, toFloor, box, mat3Identity, 1, nullptr);
    EXPECT_EQ(motion.fraction, alone.fraction);
    EXPECT_EQ(motion.endpos, alone.endpos);
    EXPECT_EQ(motion.c.entityNum, WORLD_ENTITY_NUMBER);

    // A plank beside the pillar (x -80..-64, y -8..8) turning into it without moving: stopped as the
    // rotation alone is.
    const zkVec3 byPillar(-59, 12, 0);
    const zkRotation intoPillar(byPillar, zkVec3(0, 0, 1), -45.0f);
    zkTraceModel plankShape;
    plankShape.SetupBox(zkBounds(zkVec3(-10, -1, -1), zkVec3(10, 1, 1)));
    const zkClipModel plank(plankShape);
    EXPECT_TRUE(gameLocal.clip.Motion(motion, byPillar, byPillar, intoPillar, &plank, mat3Identity, 1, nullptr));
    gameLocal.clip.Rotation(alone, byPillar, intoPillar, &plank, mat3Identity, 1, nullptr);
    // Makes sure the rotation is really stopped; two free motions would agree without proving
    // anything.
    EXPECT_LT(alone.fraction, 1.0f);
    EXPECT_EQ(motion.fraction, alone.fraction);
    EXPECT_EQ(motion.c.entityNum, WORLD_ENTITY_NUMBER);

    // Into the east wall, then a free turn about the wall's normal: the translation's place with the turn's
    // fraction and axis.
    const zkVec3 nearWall(100, 0, 0);
    const zkVec3 pastWall(200, 0, 0);
    const zkRotation turn(vec3Zero, zkVec3(1, 0, 0), 45.0f);
    gameLocal.clip.Translation(alone, nearWall, pastWall, box, mat3Identity, 1, nullptr);
    ASSERT_LT(alone.fraction, 1.0f);
    EXPECT_TRUE(gameLocal.clip.Motion(motion, nearWall, pastWall, turn, box, mat3Identity, 1, nullptr));
    // A fraction of 1 therefore does not mean that the motion was completed. The returned true and
    // the end position show that it was cut short.
    EXPECT_EQ(motion.fraction, 1.0f) << "the larger of the two";
    EXPECT_EQ(motion.endpos, alone.endpos);
    for (int i = 0; i < 3; i++) {
        EXPECT_LT((motion.endAxis[i] - turn.ToMat3()[i]).Length(), 1e-5f) << i;
    }
}

TEST_F(ClipWorld, StatisticsCountThePartialSweepsOfAMotion) {
    // Clears what loading the map and other calls may have counted.
    gameLocal.clip.PrintStatistics();
    TestHost().common.Clear();
    zkClipModel* box = gameLocal.clip.TemporaryClipModel();
    box->LoadModel(Box(2.0f));
    traceResult_t trace;
    const zkRotation turn(zkVec3(0, 0, 0), zkVec3(0, 0, 1), 45.0f);
    gameLocal.clip.Motion(trace, zkVec3(0, 0, 0), zkVec3(10, 0, 0), turn, box, mat3Identity, 1, nullptr);
    gameLocal.clip.PrintStatistics();
    EXPECT_NE(Output().find("t = 1  , r = 1  , m = 1  , render = 0  , contents = 0  , contacts = 0  \n"),
              std::string::npos)
        << Output();

    // Two crates beside the path, near enough to be candidates of both parts and not hit.
    Crate("left", zkVec3(5, 5, 0), 1.0f);
    Crate("right", zkVec3(5, -5, 0), 1.0f);
    TestHost().common.Clear();
    // The box reaches 2 units to each side while the crates begin at y = 4 and y = -4, so both are
    // tested and neither is hit.
    EXPECT_FALSE(gameLocal.clip.Motion(trace, zkVec3(0, 0, 0), zkVec3(10, 0, 0), turn, box, mat3Identity, 1, nullptr));
    gameLocal.clip.PrintStatistics();
    // Each part is counted once for the world and once for each crate, 3 and 3, while the whole
    // call still counts as one motion.
    EXPECT_NE(Output().find("t = 3  , r = 3  , m = 1  , render = 0  ,"), std::string::npos) << Output();
}

// Evaluate reports whether the object moved, so it has to be false as long as the master stands
// still, even though the rider is bound.
TEST_F(ClipWorld, StaticPhysicsFollowsItsMasterAndAnswersChangesExactly) {
    zkEntity* master = Crate("master", zkVec3(0, 0, 0));
    zkEntity* rider = Crate("rider", zkVec3(10, 0, 0));
    rider->Bind(master, true);
    zkPhysics* physics = rider->GetPhysics();
    EXPECT_FALSE(physics->Evaluate(16, 16)) << "the master did not move";
    master->GetPhysics()->SetAxis(zkAngles(0, 90, 0).ToMat3());
    EXPECT_TRUE(physics->Evaluate(16, 32));
    // The rider was bound 10 units along x from its master; a yaw of 90 degrees carries that
    // offset to 10 units along y.
    EXPECT_NEAR(physics->GetOrigin().y, 10.0f, 1e-4f);
    EXPECT_NEAR(physics->GetOrigin().x, 0.0f, 1e-4f);
    rider->Unbind();
    // Set by hand, so that its absence afterwards must be the work of Evaluate.
    rider->thinkFlags |= THINK_PHYSICS;
    EXPECT_FALSE(physics->Evaluate(16, 48));
    EXPECT_EQ(rider->thinkFlags & THINK_PHYSICS, 0) << "an unbound static object drops the physics flag";
}

// Adding, removing or moving a virtual method of zkPhysics shifts all slots after it. The samples
// are spread over the table, so the first one that fails narrows down where the change was made.
TEST(PhysicsInterface, SlotsSitInTheirFixedOrder) {
    EXPECT_EQ(VtableIndex(&zkPhysics::SetSelf), 4);
    EXPECT_EQ(VtableIndex(&zkPhysics::SetClipBox), 6);
    EXPECT_EQ(VtableIndex(&zkPhysics::Evaluate), 17);
    EXPECT_EQ(VtableIndex(&zkPhysics::GetOrigin), 34);
    EXPECT_EQ(VtableIndex(&zkPhysics::ClipTranslation), 43);
    EXPECT_EQ(VtableIndex(&zkPhysics::SetMaster), 59);
    EXPECT_EQ(VtableIndex(&zkPhysics::ReadFromSnapshot), 68);
    EXPECT_EQ(VtableIndex(&zkPhysics::ActivateContactEntities), 69);
    EXPECT_EQ(VtableIndex(&zkPhysics_Static::GetCurrentOrigin), 70) << "the first slot after the interface";
}

// The interface is registered under its name but cannot be made by it; the
// static classes name their parents as the save chain expects.
TEST_F(ClipWorld, TheInterfaceCannotBeMadeByNameAndTheStaticClassesNameTheirParents) {
    TestHost().common.Clear();
    ASSERT_EQ(zkClass::GetClass("zkPhysics"), &zkPhysics::Type);
    // The lookup by name succeeds, but creation gives null and a message, so a caller has to check
    // the instance even for a known class.
    EXPECT_EQ(zkPhysics::Type.CreateInstance(), nullptr);
    EXPECT_NE(Output().find("Cannot instanciate abstract class zkPhysics."), std::string::npos) << Output();
    const struct {
        const char* name;
        const char* parent;
    } classes[] = {
        {"zkPhysics", "zkClass"},
        {"zkPhysics_Base", "zkPhysics"},
        {"zkPhysics_Static", "zkPhysics"},
        {"zkPhysics_StaticMulti", "zkPhysics"},
        {"wqPhysics_StaticWeapon", "zkPhysics_Static"},
        {"wqPhysics_StaticForceField", "zkPhysics_Static"},
    };
    for (const auto& c : classes) {
        const zkTypeRecord* type = zkClass::GetClass(c.name);
        ASSERT_NE(type, nullptr) << c.name;
        // Needs its own check because the next line reads through the pointer.
        ASSERT_NE(type->super, nullptr) << c.name;
        EXPECT_STREQ(type->super->classname, c.parent) << c.name;
    }
}

TEST(PhysicsInterface, TimesSnapUpToThePhysicsFrame) {
    // The results fit adding 15, dividing by 16 with truncation and multiplying by 16: 17 gives 32
    // / 16 * 16 = 32. Truncation goes toward zero, so -17 gives -2 / 16 = 0, and -31 gives -16.
    // Below zero this is not a plain rounding up, as -16 itself becomes 0.
    const int cases[][2] = {{0, 0}, {1, 16}, {16, 16}, {17, 32}, {-15, 0}, {-16, 0}, {-17, 0}, {-31, -16}};
    for (const auto& c : cases) {
        EXPECT_EQ(zkPhysics::SnapTimeToPhysicsFrame(c[0]), c[1]) << c[0];
    }
}

// A force enters the shared list when it is constructed and leaves it when destroyed, so the count
// has to return to its start after the inner block.
TEST(Forces, DragDampingIsTakenOnlyInItsRangeAndTheListForgetsPhysics) {
    const int before = zkForce::NumForces();
    {
        zkForce_Drag drag;
        EXPECT_EQ(zkForce::NumForces(), before + 1);
        // One is already outside the range, and so is a value that is not a number. Both leave the
        // initial 0.5 in place without an error, while zero is accepted.
        drag.SetDamping(1.0f);
        EXPECT_EQ(drag.GetDamping(), 0.5f);
        drag.SetDamping(std::nanf(""));
        EXPECT_EQ(drag.GetDamping(), 0.5f);
        drag.SetDamping(0.0f);
        EXPECT_EQ(drag.GetDamping(), 0.0f);
        zkPhysics_Static physics;
        drag.Init(&physics, 0, vec3Zero);
        // physics is declared after drag and so is destroyed before it. Clearing the reference
        // here keeps the force from holding a pointer to a dead object.
        zkForce::RemovePhysicsFromAll(&physics);
        EXPECT_EQ(drag.GetPhysics(), nullptr);
    }
    EXPECT_EQ(zkForce::NumForces(), before);
}

}  // namespace
