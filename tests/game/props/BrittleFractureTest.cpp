// Breakable glass: how a pane is cut and linked at spawn, how it breaks,
// drops shards and islands, fades and goes, what it draws, and the events a
// client replays.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "baselib/geometry/TraceModel.h"
#include "baselib/message/BitMsg.h"
#include "game/props/BrittleFracture.h"
#include "game/props/FractureLinks.h"
#include "game/net/NetEventQueue.h"
#include "game/net/NetworkState.h"
#include "game/physics/Physics_Static.h"
#include "game/physics/clip/ClipModel.h"
#include "renderer/material/Material.h"
#include "tests/game/props/GlassFixture.h"
#include "tests/game/support/CarrySnapshot.h"

namespace {

// A pane that notes the sounds it starts.
class ListeningPane : public zkBrittleFracture {
    // Its own type lets the tests spawn this class by ListeningPane::Type and still go through the
    // normal entity spawn.
    ZK_CLASS_PROTOTYPE(ListeningPane)

public:
    // An empty Spawn does not leave the pane uncut: the base class's Spawn runs as well, which the
    // tests confirm by finding shards.
    void Spawn() {}
    void Save(zkSaveGame*) const {}
    void Restore(zkRestoreGame*) {}
    // The note holds name, channel and broadcast flag, so comparing with "snd_shatter 0" also
    // proves that the sound was not broadcast.
    bool StartSound(const char* soundName, int channel, int, bool broadcast, int*) override {
        sounds.push_back(std::string(soundName) + " " + std::to_string(channel) + (broadcast ? " broadcast" : ""));
        return true;
    }
    std::vector<std::string> sounds;
};

// A box whose contact with a clip model is their bounds overlapping, as the test world has no collision shapes.
class OverlapPhysics : public zkPhysics_Static {
public:
    int ClipContents(const zkClipModel* model) const override {
        const zkBounds& mine = GetAbsBounds();
        const zkBounds& theirs = model->GetAbsBounds();
        for (int i = 0; i < 3; i++) {
            // A gap on one axis is enough to rule out contact. The comparisons are strict, so
            // boxes that merely share a face count as touching.
            if (mine.min[i] > theirs.max[i] || theirs.min[i] > mine.max[i]) {
                return 0;
            }
        }
        return CONTENTS_SOLID;
    }
};

}  // namespace

// The base class is named first. No event entries stand before the end macro, so the class handles
// events as its base does.
ZK_CLASS_DECLARATION(zkBrittleFracture, ListeningPane)
ZK_END_CLASS

namespace {

using glasstest::GlassTest;
using glasstest::ShardModel;

// The area of models/pane64, 4096 square units; the shard areas of a cut pane must add up to it.
constexpr float PANE_AREA = 64.0f * 64.0f;
const zkVec3 PANE_CENTRE(100.0f, 32.0f, 32.0f);
// Stands in for the view a render callback gets; never read.
const frameView_t* const SOME_VIEW = reinterpret_cast<const frameView_t*>(&PANE_CENTRE);

float ShardArea(const fractureShard_t& shard) { return shard.winding.GetArea(); }

// Health is cleared first because an intact pane with health left ignores impulses. The shard
// number is looked up from the point, but the point itself is passed on unchanged, so the shatter
// is centred there and not on the shard.
void BreakWithImpulse(zkBrittleFracture* pane, const zkVec3& point, const zkVec3& impulse) {
    pane->health = 0;
    pane->ApplyImpulse(nullptr, GlassTest::NearestShard(*pane, point), point, impulse);
}

// A payload of six floats, cut to the given number of them.
struct PointPayload {
    // The message writes into this array, so the payload has to stay alive and in place while msg
    // is in use.
    uint8_t bytes[MAX_EVENT_PARAM_SIZE] = {};
    zkBitMsg msg;
    PointPayload(const zkVec3& a, const zkVec3& b, int floats = 6) {
        msg.Init(bytes, sizeof(bytes));
        const float values[6] = {a.x, a.y, a.z, b.x, b.y, b.z};
        // Fewer than six floats give a payload that ends early: 5 floats are 20 bytes where a full
        // one has 24.
        for (int i = 0; i < floats; i++) {
            // The bit pattern is sent as it stands, so infinities and values that are not numbers
            // also reach the reader unchanged.
            msg.WriteBits(std::bit_cast<int>(values[i]), 32);
        }
        msg.RestartReading();
    }
};

TEST_F(GlassTest, TheShardAreaKeyIsClampedToItsRange) {
    StartTinyMap();
    // The range runs from 100 to 10000: 50 is raised to 100, 20000 is lowered to 10000, and 300
    // lies inside and stays.
    const struct {
        const char* value;
        float area;
    } cases[] = {{"50", 100.0f}, {"20000", 10000.0f}, {"300", 300.0f}};
    for (const auto& c : cases) {
        zkBrittleFracture* pane = SpawnPane({{"maxShardArea", c.value}});
        EXPECT_EQ(pane->GetMaxShardArea(), c.area) << c.value;
    }
}

TEST_F(GlassTest, APaneIsCutIntoShardsBelowTheAreaThatCoverItWhole) {
    StartTinyMap();
    // 50 and 20000 lie outside the key's range, so the checks below use the pane's clamped limit
    // and not the text of the key.
    for (const char* area : {"50", "200", "20000"}) {
        zkBrittleFracture* pane = SpawnPane({{"maxShardArea", area}});
        float total = 0.0f;
        for (int i = 0; i < pane->GetNumShards(); i++) {
            const fractureShard_t& shard = pane->GetShard(i);
            EXPECT_LT(ShardArea(shard), pane->GetMaxShardArea()) << area << " shard " << i;
            // Contacts report a shard by its clip model id, so id, shard index and physics piece
            // number have to agree.
            EXPECT_EQ(shard.clipModel->GetId(), i);
            EXPECT_EQ(shard.clipModel, pane->GetStaticPhysics().GetClipModel(i));
            EXPECT_NEAR(shard.clipModel->GetOrigin().y, 32.0f, 0.01f);
            EXPECT_EQ(shard.dropTime, -1);
            total += ShardArea(shard);
        }
        // Neither gaps nor overlaps are allowed; the margin of 1 in 4096 only absorbs rounding
        // over many small polygons.
        EXPECT_NEAR(total, PANE_AREA, 1.0f) << area;
        // Shards smaller than the limit need at least area divided by limit pieces: 4096 / 100
        // gives 40 for the first case and 4096 / 200 gives 20 for the second. With the limit at
        // 10000 the quotient is 0 and this check asks nothing.
        EXPECT_GE(pane->GetNumShards(), static_cast<int>(PANE_AREA / pane->GetMaxShardArea())) << area;
        EXPECT_EQ(pane->GetStaticPhysics().GetNumClipModels(), pane->GetNumShards());
        EXPECT_EQ(pane->GetPhysics(), &pane->GetStaticPhysics());
    }
    // 20000 acts as 10000, more than the pane: the two triangles stay whole.
    EXPECT_EQ(SpawnPane({{"maxShardArea", "20000"}})->GetNumShards(), 2);
}

TEST_F(GlassTest, TheSameSeedCutsTheSamePane) {
    StartTinyMap();
    // Both spawns use the default seed. Points are compared exactly and by index, so the order of
    // the shards must repeat too; replaying a server's shatter on a client relies on two panes
    // being cut alike.
    const std::vector<fractureShardPoints_t> first = WorldPoints(*SpawnPane());
    const std::vector<fractureShardPoints_t> second = WorldPoints(*SpawnPane());
    ASSERT_EQ(first.size(), second.size());
    for (size_t i = 0; i < first.size(); i++) {
        EXPECT_EQ(first[i], second[i]) << i;
    }
}

TEST_F(GlassTest, ShardNeighboursAreThoseThePairwiseScanFinds) {
    StartTinyMap();
    int panes = 0;
    for (unsigned int seed : {1u, 77u, glasstest::PINNED_SEED}) {
        for (const char* area : {"100", "400"}) {
            for (const char* model : {"models/pane64", "models/pane48"}) {
                // Turning the pane by 30 degrees puts its edges off the world axes, so shared
                // corners have to be matched despite rounded coordinates.
                zkBrittleFracture* pane = SpawnPane({{"maxShardArea", area}, {"model", model}, {"angle", "30"}}, seed);
                // The reference compares shards pair by pair from the same world points. The
                // pane's own links must equal it in content and in order.
                const fractureLinks_t reference = LinkSharedEdgesPairwise(WorldPoints(*pane));
                int linked = 0;
                int border = 0;
                for (int i = 0; i < pane->GetNumShards(); i++) {
                    const fractureShard_t& shard = pane->GetShard(i);
                    std::vector<int> neighbours;
                    for (int j = 0; j < shard.neighbours.Num(); j++) {
                        neighbours.push_back(pane->ShardIndex(shard.neighbours[j]));
                    }
                    std::vector<bool> shared;
                    for (int k = 0; k < shard.edgeShared.Num(); k++) {
                        shared.push_back(shard.edgeShared[k]);
                    }
                    EXPECT_EQ(neighbours, reference.neighbours[i]) << seed << " " << area << " " << model;
                    EXPECT_EQ(shared, reference.edgeShared[i]) << seed << " " << area << " " << model;
                    EXPECT_EQ(shard.touchesBorder, reference.touchesBorder[i]);
                    // Counts shards with at least one neighbour, so the total equals the shard
                    // count only if no shard stands alone.
                    linked += neighbours.empty() ? 0 : 1;
                    border += shard.touchesBorder ? 1 : 0;
                }
                // Every shard of a cut pane has a neighbour; some lie inside, some on the border.
                EXPECT_EQ(linked, pane->GetNumShards());
                EXPECT_GT(border, 0);
                panes++;
            }
        }
    }
    // Three seeds, two areas and two models make 12 panes, which shows that no combination was
    // skipped.
    EXPECT_EQ(panes, 12);
}

TEST_F(GlassTest, AModelWithoutSurfacesWarnsSpawnsNoShardsAndTheFirstThinkRemovesThePane) {
    StartTinyMap();
    zkBrittleFracture* pane = SpawnPane({{"model", "models/bare"}, {"name", "bare"}});
    // A model without surfaces is not fatal at spawn: the pane exists with zero shards until it
    // thinks.
    EXPECT_EQ(pane->GetNumShards(), 0);
    EXPECT_NE(Output().find("has no surfaces to cut into shards"), std::string::npos) << Output();
    // Two frames are run before the lookup, which leaves time for the removal asked for by the
    // first think to take effect.
    Frame();
    Frame();
    EXPECT_EQ(gameLocal.FindEntity("bare"), nullptr);
}

TEST_F(GlassTest, EachPaneGetsAModelOfItsOwnWithTheNextNumber) {
    StartTinyMap();
    const std::string prefix = std::string(zkBrittleFracture::MODEL_NAME_PREFIX) + "_";
    const std::string first = SpawnPane()->GetModelName();
    const std::string second = SpawnPane()->GetModelName();
    // The prefix has to match before the rest is read as a number, or the conversion below would
    // work on the wrong text.
    ASSERT_EQ(first.rfind(prefix, 0), 0u) << first;
    ASSERT_EQ(second.rfind(prefix, 0), 0u) << second;
    // Only the difference is checked, as in 7 and then 8, so the test does not depend on how many
    // panes were numbered before it.
    EXPECT_EQ(std::stoi(second.substr(prefix.size())), std::stoi(first.substr(prefix.size())) + 1);
    EXPECT_EQ(models.allocated.back()->names.front(), second);
}

TEST_F(GlassTest, ANewPaneModelIsNamedThenHookedOnce) {
    StartTinyMap();
    const std::string name = SpawnPane()->GetModelName();
    // The newest allocated model is the one the pane has just made, and its log lists the calls in
    // the order they came.
    const std::vector<std::string>& calls = models.allocated.back()->calls;
    // Guards the two indexed reads below, which would run past the end of a shorter log.
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[0], "InitEmpty " + name);
    EXPECT_EQ(calls[1], "EmptyBoolHook true");
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "EmptyBoolHook true"), 1);
}

TEST_F(GlassTest, AnIntactPaneIgnoresTouchesAndImpulsesAndABrokenOneIgnoresUnknownShards) {
    StartTinyMap();
    zkBrittleFracture* pane = SpawnPane();
    zkEntity* toucher = SpawnNamed("toucher");
    traceResult_t trace{};
    // Shard 0 exists, so the touch is ignored because the pane is intact and not because of a bad
    // number.
    trace.c.contactId = 0;
    pane->Event_Touch(toucher, &trace);
    pane->ApplyImpulse(nullptr, 0, PANE_CENTRE, zkVec3(0, 100, 0));
    EXPECT_FALSE(pane->IsBroken());
    EXPECT_EQ(AttachedShards(*pane), pane->GetNumShards());

    // Killing the pane breaks it but drops no shard, so the attached count below still has to
    // equal the full count.
    pane->Killed(nullptr, nullptr, 0, vec3Zero, 0);
    ASSERT_TRUE(pane->IsBroken());
    // The two numbers just outside the valid range, one below the first shard and one past the
    // last.
    for (int id : {-1, pane->GetNumShards()}) {
        trace.c.contactId = id;
        pane->Event_Touch(toucher, &trace);
        pane->ApplyImpulse(nullptr, id, PANE_CENTRE, zkVec3(0, 100, 0));
        pane->AddForce(nullptr, id, PANE_CENTRE, zkVec3(0, 100, 0));
    }
    EXPECT_EQ(AttachedShards(*pane), pane->GetNumShards());
}

TEST_F(GlassTest, DisabledFractureKeepsThePaneWholeUntilActivated) {
    StartTinyMap();
    zkBrittleFracture* pane = SpawnPane({{"disableFracture", "1"}});
    pane->Killed(nullptr, nullptr, 0, vec3Zero, 0);
    EXPECT_FALSE(pane->IsBroken());
    // Even with health at zero an impulse must not break the pane while fracturing is disabled.
    BreakWithImpulse(pane, PANE_CENTRE, zkVec3(0, 100, 0));
    EXPECT_EQ(AttachedShards(*pane), pane->GetNumShards());
    pane->Event_Activate(nullptr);
    EXPECT_TRUE(pane->IsBroken());
}

TEST_F(GlassTest, AShatterDropsTheShardsWithinTheRadiusAndNoneSpinsNearTheImpact) {
    StartTinyMap();
    zkBrittleFracture* pane = SpawnPane({{"maxShatterRadius", "20"}, {"minShatterRadius", "10"}});
    // The impact is placed exactly on a shard's centre, so at least one shard lies at distance 0
    // and the count of inner shards below cannot be zero.
    const zkVec3 point = pane->GetShard(NearestShard(*pane, PANE_CENTRE)).clipModel->GetOrigin();
    BreakWithImpulse(pane, point, zkVec3(0, 200, 0));
    ASSERT_TRUE(pane->IsBroken());
    // Once broken, the pane no longer blocks as a solid but acts as a trigger, which is how
    // walking into it reaches the touch event.
    EXPECT_EQ(pane->GetStaticPhysics().GetContents(), CONTENTS_RENDERMODEL | CONTENTS_TRIGGER);
    int inner = 0;
    for (int i = 0; i < pane->GetNumShards(); i++) {
        const fractureShard_t& shard = pane->GetShard(i);
        // No frame has run since the shatter, so the dropped shards are still where they were cut
        // and the distance is the one the shatter saw.
        const float dist = (shard.clipModel->GetOrigin() - point).Length();
        // Only shards inside the radius are certain to drop. Those beyond it may fall too when
        // they lose their link to the border, so nothing is asserted about them here.
        if (dist <= 20.0f) {
            EXPECT_EQ(shard.dropTime, gameLocal.time) << i;
        }
        if (shard.dropTime == -1) {
            continue;
        }
        EXPECT_EQ(shard.clipModel->GetId(), i);
        // A dropped shard's clip model now belongs to its own body, while its id remains the shard
        // index.
        EXPECT_EQ(shard.physics.GetClipModel(), shard.clipModel);
        // The shard at distance 0 has no direction away from the impact, so a careless division
        // there would show up as a spin that is not finite.
        EXPECT_TRUE(shard.physics.GetAngularVelocity().IsFinite()) << i;
        EXPECT_TRUE(shard.decals.Num() == 0 && shard.neighbours.Num() == 0);
        // Below minShatterRadius, here 10, a shard gets no spin at all.
        if (dist < 10.0f) {
            EXPECT_EQ(shard.physics.GetAngularVelocity(), vec3Zero) << i;
            inner++;
        }
    }
    EXPECT_GE(inner, 1);
    // The impulse pushes the dropped shards along it.
    const fractureShard_t& hit = pane->GetShard(NearestShard(*pane, point));
    EXPECT_GT(hit.physics.GetLinearVelocity().y, 0.0f);
    // Dropped shards are nobody's neighbours any more.
    for (int i = 0; i < pane->GetNumShards(); i++) {
        const fractureShard_t& shard = pane->GetShard(i);
        for (int j = 0; j < shard.neighbours.Num(); j++) {
            EXPECT_EQ(shard.neighbours[j]->dropTime, -1);
        }
    }
}

TEST_F(GlassTest, ImpulsesAndForcesOnADroppedShardsNumberMoveThatShardAndShatterNothingMore) {
    StartTinyMap();
    zkBrittleFracture* pane = SpawnPane({{"maxShatterRadius", "8"}});
    BreakWithImpulse(pane, PANE_CENTRE, zkVec3(0, 50, 0));
    const int attached = AttachedShards(*pane);
    int dropped = -1;
    // The loop ends at the first dropped shard, as its condition also requires that none has been
    // found yet.
    for (int i = 0; i < pane->GetNumShards() && dropped < 0; i++) {
        dropped = pane->GetShard(i).dropTime != -1 ? i : -1;
    }
    ASSERT_GE(dropped, 0);
    const fractureShard_t& shard = pane->GetShard(dropped);
    const zkVec3 origin = shard.clipModel->GetOrigin();
    // The shatter pushed along y, so a later rise in z can be put down to the upward impulse
    // below.
    const float before = shard.physics.GetLinearVelocity().z;
    pane->ApplyImpulse(nullptr, dropped, origin, zkVec3(0, 0, 400));
    // A force is gathered for a later physics step, so only the impulse is expected to change the
    // velocity here; the force must just not shatter anything.
    pane->AddForce(nullptr, dropped, origin, zkVec3(0, 0, 400));
    EXPECT_GT(shard.physics.GetLinearVelocity().z, before) << "the impulse reached the shard's own body";
    EXPECT_EQ(AttachedShards(*pane), attached) << "a dropped shard's number shatters nothing";
}

TEST_F(GlassTest, AnIslandCutOffFromTheBorderDropsWithoutImpulse) {
    StartTinyMap();
    // A shatter radius this small drops exactly the shard whose centre is hit.
    zkBrittleFracture* pane = SpawnPane({{"maxShardArea", "100"}, {"maxShatterRadius", "0.01"}});
    pane->health = 0;
    // The island: the middle shard and its neighbours; the ring: their other neighbours.
    std::set<int> island = {NearestShard(*pane, PANE_CENTRE)};
    const int middle = *island.begin();
    for (int j = 0; j < pane->GetShard(middle).neighbours.Num(); j++) {
        island.insert(pane->ShardIndex(pane->GetShard(middle).neighbours[j]));
    }
    // The ring holds the neighbours of island shards that are not in the island themselves.
    // Dropping them all removes every link from the island to the rest of the pane.
    std::set<int> ring;
    for (int i : island) {
        // A shard on the border is held by the frame and would never fall as part of an island, so
        // the island must lie fully inside.
        ASSERT_FALSE(pane->GetShard(i).touchesBorder) << i;
        const fractureShard_t& shard = pane->GetShard(i);
        for (int j = 0; j < shard.neighbours.Num(); j++) {
            const int neighbour = pane->ShardIndex(shard.neighbours[j]);
            if (island.count(neighbour) == 0) {
                ring.insert(neighbour);
            }
        }
    }
    // The middle shard needs at least two neighbours, so that the test drops a connected group and
    // not a lone shard.
    ASSERT_GT(island.size(), 2u);
    for (int id : ring) {
        if (pane->GetShard(id).dropTime != -1) {
            continue;  // cut off with the ring shards around it
        }
        for (int i : island) {
            // As long as one ring shard is attached, the island still reaches the border through
            // it and must not fall.
            ASSERT_EQ(pane->GetShard(i).dropTime, -1) << "the island holds while the ring is open";
        }
        const zkVec3 centre = pane->GetShard(id).clipModel->GetOrigin();
        // The impulse is aimed at the shard's exact centre because the radius of 0.01 reaches
        // nothing else.
        pane->ApplyImpulse(nullptr, id, centre, zkVec3(0, 300, 0));
        EXPECT_GT(pane->GetShard(id).physics.GetLinearVelocity().y, 0.0f) << id;
    }
    for (int i : island) {
        const fractureShard_t& shard = pane->GetShard(i);
        EXPECT_EQ(shard.dropTime, gameLocal.time) << i;
        // The island fell because it lost its support, not because it was hit, so none of the last
        // impulse may reach it.
        EXPECT_EQ(shard.physics.GetLinearVelocity(), vec3Zero) << i;
    }
    // Only the island and the ring are gone, so the loss of support did not spread to shards that
    // still reach the border.
    EXPECT_EQ(AttachedShards(*pane), pane->GetNumShards() - static_cast<int>(island.size() + ring.size()));
}

TEST_F(GlassTest, DroppedShardsFadeFromTwoSecondsAndGoAfterFiveThenThePaneGoes) {
    StartTinyMap();
    // A radius of 1000 covers the whole pane, so all shards drop at the same moment and share one
    // fade.
    zkBrittleFracture* pane = SpawnPane({{"maxShatterRadius", "1000"}, {"name", "pane"}});
    Frame();
    const int dropTime = gameLocal.time;
    BreakWithImpulse(pane, PANE_CENTRE, zkVec3(0, 50, 0));
    ASSERT_EQ(AttachedShards(*pane), 0);
    const fractureShard_t& shard = pane->GetShard(0);
    const struct {
        int ms;
        float fade;
    } cases[] = {{0, 1.0f}, {2000, 1.0f}, {3500, 0.5f}, {5000, 0.0f}};
    // A shard stays opaque for 2000 ms and then fades evenly over 3000: at 3500 the fade is 1 -
    // 1500 / 3000 = 0.5, and at 5000 it is 0.
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(zkBrittleFracture::ShardFade(shard, dropTime + c.ms), c.fade) << c.ms;
    }
    RunUntil(dropTime + 3500 - 1);
    // Frames last 16 ms, and 3504 is the first multiple of 16 at or above 3499.
    ASSERT_EQ(gameLocal.time, dropTime + 3504);
    ASSERT_TRUE(pane->UpdateAnimationFrame(pane->GetRenderEntity(), SOME_VIEW));
    const ShardModel& model = PaneModelOf(*pane);
    ASSERT_EQ(model.surfaces.size(), 2u);
    const zkDrawVert& vert = model.surfaces[0].geometry->verts[0];
    // The alpha byte carries the fade: 1504 ms of the 3000 have passed, which gives 255 * 0.4987,
    // or about 127.
    EXPECT_NEAR(vert.color[3], 255.0f * (1.0f - 1504.0f / 3000.0f), 1.0f);

    // Stops at the last frame still within the shards' life, 4992 ms after the drop; one more
    // would reach 5008.
    while (gameLocal.time + 16 <= dropTime + zkBrittleFracture::SHARD_LIFE_MS) {
        Frame();
    }
    EXPECT_EQ(AttachedShards(*pane), 0);
    EXPECT_GT(pane->GetNumShards(), 0) << "a shard lives 5000 ms";
    // The first frame passes the 5000 ms limit and takes the shards away; the second leaves time
    // for the empty pane to be removed.
    Frame();
    Frame();
    EXPECT_EQ(gameLocal.FindEntity("pane"), nullptr);
}

TEST_F(GlassTest, RemovingAShardRenumbersTheOnesAfterIt) {
    StartTinyMap();
    zkBrittleFracture* pane = SpawnPane({{"maxShatterRadius", "8"}});
    const int before = pane->GetNumShards();
    Frame();
    BreakWithImpulse(pane, PANE_CENTRE, zkVec3(0, 50, 0));
    const int dropped = before - AttachedShards(*pane);
    ASSERT_GT(dropped, 0);
    // Runs to the first frame at or past the limit, so the dropped shards are gone while the
    // attached ones remain.
    RunUntil(gameLocal.time + zkBrittleFracture::SHARD_LIFE_MS);
    ASSERT_EQ(pane->GetNumShards(), before - dropped);
    for (int i = 0; i < pane->GetNumShards(); i++) {
        const fractureShard_t& shard = pane->GetShard(i);
        EXPECT_EQ(shard.dropTime, -1);
        // When a shard is removed, the later ones move down in both the shard list and the static
        // physics: if shard 5 goes, shard 6 becomes 5. Ids have to follow, or a contact would be
        // credited to the wrong shard.
        EXPECT_EQ(shard.clipModel->GetId(), i);
        EXPECT_EQ(pane->GetStaticPhysics().GetClipModel(i), shard.clipModel);
    }
}

TEST_F(GlassTest, CheapShardsMoveByTheSimpleRuleAndFall) {
    StartTinyMap();
    // Gravity is set by hand so that the fall checked below does not hang on the map's value.
    gameLocal.gravity.Set(0.0f, 0.0f, -1066.0f);
    for (const char* percent : {"0", "50", "100"}) {
        zkBrittleFracture* pane = SpawnPane({{"maxShatterRadius", "1000"}, {"cheapShards", percent}});
        Frame();
        BreakWithImpulse(pane, PANE_CENTRE, zkVec3(0, 50, 0));
        int simple = 0;
        for (int i = 0; i < pane->GetNumShards(); i++) {
            // 0 percent must give no shard the simple motion and 100 percent must give it to all.
            // For 50 the split is not pinned down, and the case mainly checks that such a pane
            // falls as well.
            simple += pane->GetShard(i).simpleMotion ? 1 : 0;
        }
        const int all = pane->GetNumShards();
        if (std::string(percent) == "0") {
            EXPECT_EQ(simple, 0);
        } else if (std::string(percent) == "100") {
            EXPECT_EQ(simple, all);
        } else {
            EXPECT_GE(simple, 0);
            EXPECT_LE(simple, all);
        }
        // A shard near the top edge is followed by reference while its body moves. Ten frames are
        // far shorter than a shard's life, so none is removed and the reference stays valid.
        const fractureShard_t& top = pane->GetShard(NearestShard(*pane, zkVec3(100, 32, 60)));
        const float z = top.physics.GetOrigin().z;
        // Ten frames are 160 ms, in which a free fall from rest at 1066 covers about 13.6 units,
        // far more than rounding could hide.
        for (int frame = 0; frame < 10; frame++) {
            Frame();
        }
        EXPECT_LT(top.physics.GetOrigin().z, z) << percent;
        EXPECT_TRUE((pane->thinkFlags & THINK_PHYSICS) != 0) << percent;
    }
}

TEST_F(GlassTest, TheModelHoldsEveryShardAsAFanAndIsRebuiltOncePerFrame) {
    StartTinyMap();
    zkBrittleFracture* pane = SpawnPane();
    Frame();
    renderEntity_t* ent = pane->GetRenderEntity();
    EXPECT_EQ(ent->modelCallback, &zkBrittleFracture::ModelCallback);
    EXPECT_TRUE(ent->noSelfShadow && ent->castsNoShadow && !ent->noDynamicInteractions);
    // A call without a view builds nothing and does not use up this game time's rebuild, since the
    // callback right after it still succeeds.
    EXPECT_FALSE(pane->UpdateAnimationFrame(ent, nullptr));
    ASSERT_TRUE(zkBrittleFracture::ModelCallback(ent, SOME_VIEW));
    EXPECT_FALSE(pane->UpdateAnimationFrame(ent, SOME_VIEW)) << "once per game time";
    const ShardModel& model = PaneModelOf(*pane);
    ASSERT_EQ(model.surfaces.size(), 2u);
    int triangles = 0;
    for (int i = 0; i < pane->GetNumShards(); i++) {
        // A fan splits a polygon of n corners into n - 2 triangles, so a five-cornered shard gives
        // 3 triangles.
        triangles += pane->GetShard(i).winding.numPoints - 2;
    }
    const triSurface_t& shards = *model.surfaces[0].geometry;
    EXPECT_EQ(model.surfaces[0].surfaceId, 0);
    EXPECT_EQ(model.surfaces[1].surfaceId, 1);
    // Triangles share no vertices, so vertices and indexes both number three per triangle: 9 for a
    // five-cornered shard.
    EXPECT_EQ(shards.numVerts, 3 * triangles);
    EXPECT_EQ(shards.numIndexes, 3 * triangles);
    // The second surface holds the decals. It is present even when the pane has none, but it is
    // empty.
    EXPECT_EQ(model.surfaces[1].geometry->numVerts, 0);
    EXPECT_TRUE(shards.tangentsDone);
    // The vertices lie on the pane, and its bounds hold them all.
    for (int v = 0; v < shards.numVerts; v++) {
        EXPECT_NEAR(shards.verts[v].xyz.y, 32.0f, 0.01f);
        // The pane may face either way along y, so only the size of the normal's y part is
        // checked.
        EXPECT_NEAR(std::fabs(shards.verts[v].normal.y), 1.0f, 1e-4f);
    }
    // The pane spans 32 units to each side of x = 100 and rises from z = 0 to 64, so 68 and 64 are
    // two of its outer limits.
    EXPECT_NEAR(shards.bounds.min.x, 68.0f, 0.01f);
    EXPECT_NEAR(shards.bounds.max.z, 64.0f, 0.01f);
}

TEST_F(GlassTest, ADecalMarksTheShardsItsSquareTouchesWithTheWholeShardPolygon) {
    StartTinyMap();
    zkBrittleFracture* pane = SpawnPane({{"decalSize", "16"}});
    pane->ProjectDecal(PANE_CENTRE, zkVec3(0, 1, 0), gameLocal.time);
    int marked = 0;
    bool beyondSquare = false;
    for (int i = 0; i < pane->GetNumShards(); i++) {
        const fractureShard_t& shard = pane->GetShard(i);
        const float dist = (shard.clipModel->GetOrigin() - PANE_CENTRE).Length();
        // A 16-unit square reaches about 11 units from its middle to a corner; 40 leaves ample
        // room for shards whose centre is outside while an edge still touches it.
        if (dist > 40.0f) {
            EXPECT_EQ(shard.decals.Num(), 0) << i;
        }
        if (shard.decals.Num() == 0) {
            continue;
        }
        marked++;
        const zkFixedWinding& decal = *shard.decals[0];
        // The mark takes over the shard's polygon corner by corner and is not clipped to the
        // square.
        ASSERT_EQ(decal.numPoints, shard.winding.numPoints);
        for (int k = 0; k < decal.numPoints; k++) {
            EXPECT_EQ(decal.p[k].ToVec3(), shard.winding.p[k].ToVec3());
            // Texture coordinates run from 0 to 1 across the decal square, so a corner outside
            // that range lies beyond it. At least one such corner must turn up, or the test could
            // not tell a whole polygon from a clipped one.
            beyondSquare = beyondSquare || decal.p[k].s < 0.0f || decal.p[k].s > 1.0f;
        }
    }
    EXPECT_GT(marked, 0);
    EXPECT_TRUE(beyondSquare);
    // The pane has to be presented again, or the new mark would not reach its drawn model.
    EXPECT_TRUE((pane->thinkFlags & THINK_PRESENT) != 0);
}

// A pane whose decal square has no size takes no marks: its texture planes would divide by zero and give every
// mark's corners coordinates that are not numbers.
TEST_F(GlassTest, APaneWithoutADecalSizeTakesNoMarks) {
    StartTinyMap();
    // Zero and a negative size must both be refused, so a test for zero alone would not be enough.
    for (const char* size : {"0", "-16"}) {
        zkBrittleFracture* pane = SpawnPane({{"decalSize", size}});
        pane->ProjectDecal(PANE_CENTRE, zkVec3(0, 1, 0), gameLocal.time);
        for (int i = 0; i < pane->GetNumShards(); i++) {
            EXPECT_EQ(pane->GetShard(i).decals.Num(), 0) << "decalSize " << size << ", shard " << i;
        }
        // Removes the pane before the next one is spawned in the same place.
        delete pane;
    }
}

TEST_F(GlassTest, AClientReplaysDecalAndShatterEventsAndDropsShortOnes) {
    StartTinyMap();
    zkBrittleFracture* pane = SpawnPane({{"maxShatterRadius", "10"}});
    gameLocal.isClient = true;
    TestHost().common.developer = true;
    for (int event : {zkBrittleFracture::BRITTLE_EVENT_DECAL, zkBrittleFracture::BRITTLE_EVENT_SHATTER}) {
        // Five floats are one short of a point and a vector. The event is still reported as
        // handled, but it must leave the pane unbroken.
        PointPayload shortPayload(PANE_CENTRE, zkVec3(0, 1, 0), 5);
        EXPECT_TRUE(pane->ClientReceiveEvent(event, gameLocal.time, shortPayload.msg));
    }
    EXPECT_FALSE(pane->IsBroken());
    EXPECT_NE(Output().find("short payload"), std::string::npos);

    PointPayload decal(PANE_CENTRE, zkVec3(0, 1, 0));
    EXPECT_TRUE(pane->ClientReceiveEvent(zkBrittleFracture::BRITTLE_EVENT_DECAL, gameLocal.time, decal.msg));
    EXPECT_GT(pane->GetShard(NearestShard(*pane, PANE_CENTRE)).decals.Num(), 0);

    // Shatters from the server break the pane even with health left, long after they happened.
    PointPayload shatter(PANE_CENTRE, zkVec3(0, 100, 0));
    EXPECT_TRUE(pane->ClientReceiveEvent(zkBrittleFracture::BRITTLE_EVENT_SHATTER, gameLocal.time - 6000,
                                         shatter.msg));
    EXPECT_TRUE(pane->IsBroken());
    EXPECT_LT(AttachedShards(*pane), pane->GetNumShards());
    // The shard's drop time is the time of the event, not of its arrival, so a late client ages
    // the shards as the server did.
    EXPECT_EQ(pane->GetShard(NearestShard(*pane, PANE_CENTRE)).dropTime, gameLocal.time - 6000);

    PointPayload other(PANE_CENTRE, zkVec3(0, 1, 0));
    // A number past the pane's own events is passed over with false, unlike a short payload, which
    // counts as handled.
    EXPECT_FALSE(pane->ClientReceiveEvent(zkBrittleFracture::BRITTLE_EVENT_MAXEVENTS, gameLocal.time, other.msg));
    // The shards dropped 6000 ms ago have already outlived their 5000, so this frame has to remove
    // them as soon as it runs.
    Frame();
}

// A point or vector of a decal or shatter event that is no number, infinite or absurd fails the read with the game
// error of a bad snapshot, as the snapshot's own floats do; a sound one marks the pane and it plays on.
TEST_F(GlassTest, AnEventPointThatIsNoUsableNumberFailsTheSnapshot) {
    StartTinyMap();
    const struct {
        const char* name;
        zkVec3 point;
        zkVec3 vector;
        bool refused;
    } cases[] = {
        {"a sound decal", PANE_CENTRE, zkVec3(0, 1, 0), false},
        {"a point that is no number", zkVec3(std::nanf(""), 0, 0), zkVec3(0, 1, 0), true},
        {"an infinite vector", PANE_CENTRE, zkVec3(0, INFINITY, 0), true},
        {"an absurdly far point", zkVec3(0, 0, 1e30f), zkVec3(0, 1, 0), true},
    };
    // The flag is set for the whole loop and cleared at the end, so the fixture is torn down in
    // its usual role.
    gameLocal.isClient = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        zkBrittleFracture* pane = SpawnPane();
        PointPayload payload(c.point, c.vector);
        // The helper runs the read and returns the text of the error it raises, or an empty string
        // when the read goes through.
        const std::string error = SnapshotReadError(
            [&] { pane->ClientReceiveEvent(zkBrittleFracture::BRITTLE_EVENT_DECAL, gameLocal.time, payload.msg); });
        if (c.refused) {
            EXPECT_NE(error.find("is not a number within"), std::string::npos) << error;
        } else {
            EXPECT_EQ(error, "");
            EXPECT_GT(pane->GetShard(NearestShard(*pane, PANE_CENTRE)).decals.Num(), 0);
            // The sound decal must not only mark the pane but leave it able to run a frame without
            // breaking.
            Frame();
            EXPECT_FALSE(pane->IsBroken());
        }
        delete pane;
    }
    gameLocal.isClient = false;
}

TEST_F(GlassTest, AnEntityDecalEventReachesOnlyALivePane) {
    StartTinyMap();
    zkBrittleFracture* pane = SpawnPane();
    zkEntity* receiver = SpawnNamed("receiver");
    gameLocal.isClient = true;
    TestHost().common.developer = true;
    uint8_t bytes[MAX_EVENT_PARAM_SIZE] = {};
    zkBitMsg payload;
    payload.Init(bytes, sizeof(bytes));
    // The point travels as three raw 32-bit floats. The fields after it must be written in this
    // order and with these widths, as the reader takes them bit by bit.
    for (float f : {PANE_CENTRE.x, PANE_CENTRE.y, PANE_CENTRE.z}) {
        payload.WriteBits(std::bit_cast<int>(f), 32);
    }
    payload.WriteBits(0, 24);  // direction
    payload.WriteBits(0, 24);  // second direction
    payload.WriteBits(0, 8);   // empty material list
    payload.WriteBits(1, 1);
    // The event is sent to the receiver, but the entity number names the pane, and that is where
    // the marks have to appear.
    payload.WriteBits(pane->entityNumber, 16);
    payload.RestartReading();
    EXPECT_TRUE(receiver->ClientReceiveEvent(zkEntity::EVENT_PROJECT_DECAL, gameLocal.time, payload));
    int marked = 0;
    for (int i = 0; i < pane->GetNumShards(); i++) {
        marked += pane->GetShard(i).decals.Num();
    }
    EXPECT_GT(marked, 0);
    // A payload that was refused would say so in the output, so this confirms that the event was
    // read to its end.
    EXPECT_EQ(Output().find("dropped"), std::string::npos) << Output();
}

TEST_F(GlassTest, AServerSavesEachDecalAndShatterAsSixFloatsThatAClientReplays) {
    StartTinyMap();
    zkBrittleFracture* pane = SpawnPane({{"maxShatterRadius", "10"}});
    gameLocal.isServer = true;
    // Events may already be queued from the setup, so the test counts from here.
    const int savedBefore = gameLocal.savedEventQueue.Num();
    const zkVec3 impulse(0, 150, 0);
    pane->ProjectDecal(PANE_CENTRE, zkVec3(0, 1, 0), gameLocal.time);
    BreakWithImpulse(pane, PANE_CENTRE, impulse);
    ASSERT_EQ(gameLocal.savedEventQueue.Num(), savedBefore + 2);
    const netEntityEvent_t* shatter = gameLocal.savedEventQueue.Start();
    // The queue starts with the oldest event. After savedBefore + 1 steps the pointer is on the
    // second new event: with none queued before, one step leads from the decal to the shatter.
    for (int i = 0; i < savedBefore + 1; i++) {
        shatter = shatter->next;
    }
    EXPECT_EQ(shatter->prev->event, zkBrittleFracture::BRITTLE_EVENT_DECAL);
    EXPECT_EQ(shatter->event, zkBrittleFracture::BRITTLE_EVENT_SHATTER);
    // Point and impulse are six floats of 4 bytes each.
    ASSERT_EQ(shatter->paramsSize, 24);

    // A second pane cut alike, on a client, drops the same shards from the saved event.
    gameLocal.isServer = false;
    gameLocal.isClient = true;
    // The mirror is cut with the same default seed and keys, so shard i is the same piece of glass
    // in both panes.
    zkBrittleFracture* mirror = SpawnPane({{"maxShatterRadius", "10"}});
    uint8_t bytes[MAX_EVENT_PARAM_SIZE] = {};
    std::memcpy(bytes, shatter->paramsBuf, shatter->paramsSize);
    zkBitMsg msg;
    msg.Init(bytes, sizeof(bytes));
    // The buffer is larger than the event, so the size is set to the 24 bytes that were really
    // saved.
    msg.SetSize(shatter->paramsSize);
    ASSERT_TRUE(mirror->ClientReceiveEvent(shatter->event, shatter->time, msg));
    ASSERT_EQ(mirror->GetNumShards(), pane->GetNumShards());
    for (int i = 0; i < pane->GetNumShards(); i++) {
        // Attached shards compare as -1 on both sides, so a shard that fell on only one of the
        // panes is caught too.
        EXPECT_EQ(mirror->GetShard(i).dropTime, pane->GetShard(i).dropTime) << i;
    }
    const int hit = NearestShard(*pane, PANE_CENTRE);
    // Velocities are compared exactly: the impulse travels as full floats, and both panes work
    // from the same numbers.
    EXPECT_EQ(mirror->GetShard(hit).physics.GetLinearVelocity(), pane->GetShard(hit).physics.GetLinearVelocity());
}

TEST_F(GlassTest, TouchingABrokenPaneKnocksTheTouchedShardLoose) {
    StartTinyMap();
    zkBrittleFracture* pane = SpawnPane({{"maxShatterRadius", "1"}});
    zkEntity* toucher = SpawnNamed("toucher");
    // The pane is broken but whole at this point, so any shard that falls later was loosened by
    // the touch.
    pane->Killed(nullptr, nullptr, 0, vec3Zero, 0);
    traceResult_t trace{};
    trace.c.contactId = NearestShard(*pane, PANE_CENTRE);
    pane->Event_Touch(toucher, &trace);
    EXPECT_NE(pane->GetShard(trace.c.contactId).dropTime, -1);
    // With a radius of 1 only the touched shard falls and its neighbours stay.
    EXPECT_EQ(AttachedShards(*pane), pane->GetNumShards() - 1);
}

// The toucher's trigger list is gathered once: a shard the first shatter already dropped is still on it, and its
// touch must not shatter the pane (sound, effect and client event) once more.
TEST_F(GlassTest, WalkingIntoABrokenPaneShattersItOnceThoughTheToucherOverlapsManyShards) {
    StartTinyMap();
    zkDict args;
    args.Set("model", "models/pane64");
    args.Set("origin", "100 32 0");
    // The pane's corners are about 45 units from its middle, so a radius of 100 drops all of it
    // wherever the first touch lands.
    args.Set("maxShatterRadius", "100");
    auto* pane = static_cast<ListeningPane*>(gameLocal.SpawnEntityType(ListeningPane::Type, &args));
    pane->Killed(nullptr, nullptr, 0, vec3Zero, 0);
    ASSERT_TRUE(pane->IsBroken());
    // A 16-unit box standing in the pane; its physics puts the entity's own back when the test ends.
    zkEntity* toucher = SpawnPlain("toucher");
    OverlapPhysics box;
    box.SetSelf(toucher);
    box.SetClipModel(new zkClipModel(zkTraceModel(zkBounds(zkVec3(-8, -8, -8), zkVec3(8, 8, 8)))), 1.0f);
    box.SetOrigin(zkVec3(100, 32, 32));
    toucher->SetPhysics(&box);
    int overlapped = 0;
    // Counts shards with the same contact test that the touch uses. With a single overlap, the
    // repeated touch this test is about could not occur.
    for (int i = 0; i < pane->GetNumShards(); i++) {
        overlapped += toucher->GetPhysics()->ClipContents(pane->GetShard(i).clipModel) != 0 ? 1 : 0;
    }
    ASSERT_GE(overlapped, 2) << "the box must stand on several shards";

    EXPECT_TRUE(toucher->TouchTriggers());
    // Exactly one note is expected, although the toucher's list still names further shards after
    // the first touch has dropped them all.
    EXPECT_EQ(pane->sounds, std::vector<std::string>{"snd_shatter 0"});
    EXPECT_EQ(AttachedShards(*pane), 0) << "the one shatter reaches the whole pane";
    EXPECT_FALSE(toucher->TouchTriggers()) << "fallen shards are no triggers";
    EXPECT_EQ(pane->sounds.size(), 1u);
}

TEST_F(GlassTest, AShatterReplayedFiveSecondsLateIsSilent) {
    StartTinyMap();
    gameLocal.isClient = true;
    // The limit is 5000 ms, the same as a shard's life: at 4999 the sound still plays, at 5000 it
    // does not.
    const struct {
        int age;
        std::vector<std::string> sounds;
    } cases[] = {{0, {"snd_shatter 0"}}, {4999, {"snd_shatter 0"}}, {5000, {}}, {9000, {}}};
    for (const auto& c : cases) {
        zkDict args;
        args.Set("model", "models/pane64");
        args.Set("origin", "100 32 0");
        auto* pane = static_cast<ListeningPane*>(gameLocal.SpawnEntityType(ListeningPane::Type, &args));
        // Shows that the derived class is cut like a plain pane, so a missing sound cannot come
        // from a pane without shards.
        ASSERT_GT(pane->GetNumShards(), 0);
        PointPayload shatter(PANE_CENTRE, zkVec3(0, 100, 0));
        EXPECT_TRUE(pane->ClientReceiveEvent(zkBrittleFracture::BRITTLE_EVENT_SHATTER, gameLocal.time - c.age,
                                             shatter.msg));
        EXPECT_EQ(pane->sounds, c.sounds) << c.age;
        // Only the sound depends on the age; the shards drop however late the event is.
        EXPECT_LT(AttachedShards(*pane), pane->GetNumShards()) << c.age;
    }
}

TEST_F(GlassTest, APaneWithoutAModelHasNoShardsAndGoesAtItsFirstThink) {
    StartTinyMap();
    // The entity is built by hand because SpawnPane gives a pane a model even when the test names
    // none.
    zkDict args;
    args.Set("name", "empty");
    args.Set("origin", "100 32 0");
    auto* pane = static_cast<zkBrittleFracture*>(gameLocal.SpawnEntityType(zkBrittleFracture::Type, &args));
    EXPECT_EQ(pane->GetNumShards(), 0);
    Frame();
    Frame();
    EXPECT_EQ(gameLocal.FindEntity("empty"), nullptr);
}

TEST_F(GlassTest, APaneNeedingMoreShardsThanItsPhysicsHoldsKeepsItsLastOnesLargerButLosesNoGlass) {
    StartTinyMap();
    // A pane of 256 by 256 units with shards below 100 would need more than 655 of them, well over
    // the 255 the physics can hold.
    zkBrittleFracture* pane = SpawnPane({{"model", "models/pane256"}, {"maxShardArea", "100"}});
    ASSERT_EQ(pane->GetNumShards(), zkPhysics_StaticMulti::MAX_PIECES);
    float total = 0.0f;
    for (int i = 0; i < pane->GetNumShards(); i++) {
        total += ShardArea(pane->GetShard(i));
        // At the limit every shard must still have its own physics piece, the last one included.
        EXPECT_EQ(pane->GetShard(i).clipModel, pane->GetStaticPhysics().GetClipModel(i)) << i;
    }
    // The shards that could not be cut further keep their full area, so the sum still reaches
    // 65536, here within 4 for rounding.
    EXPECT_NEAR(total, 256.0f * 256.0f, 4.0f);
    EXPECT_NE(Output().find("needs more than 255 shards"), std::string::npos) << Output();
}

}  // namespace
