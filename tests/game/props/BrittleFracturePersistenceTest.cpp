// A pane's save record: its shards, neighbours, decals and dropped bodies
// come back into a fresh game, which then plays on; damaged shard records
// fail the load itself.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "baselib/core/Exception.h"
#include "baselib/file/File_Memory.h"
#include "game/props/BrittleFracture.h"
#include "game/gamesys/SaveGame.h"
#include "tests/game/props/GlassFixture.h"

namespace {

using glasstest::GlassTest;

// The fixture's default pane has its origin at 100 32 0 and is 64 units wide and high, so its
// middle lies 32 units above that origin.
const zkVec3 PANE_CENTRE(100.0f, 32.0f, 32.0f);

// What a pane holds, by shard index.
struct PaneRecord {
    // -1 marks a shard still held by the pane; any other value is the game time at which it
    // dropped.
    std::vector<int> dropTimes;
    // Neighbours are kept as shard indexes, because the pointers in a loaded pane differ from
    // those in the saved one.
    std::vector<std::vector<int>> neighbours;
    std::vector<int> decals;
    std::vector<bool> borders;
    std::vector<std::vector<float>> points;

    // The five lists grow together, one entry per shard, so entry i describes shard i in each of
    // them. A shard without neighbours or points still gets an empty inner list; without it the
    // later shards would shift. Points are flattened to five floats a corner.
    explicit PaneRecord(const zkBrittleFracture& pane) {
        for (int i = 0; i < pane.GetNumShards(); i++) {
            const fractureShard_t& shard = pane.GetShard(i);
            dropTimes.push_back(shard.dropTime);
            neighbours.emplace_back();
            for (int j = 0; j < shard.neighbours.Num(); j++) {
                neighbours.back().push_back(pane.ShardIndex(shard.neighbours[j]));
            }
            decals.push_back(shard.decals.Num());
            borders.push_back(shard.touchesBorder);
            points.emplace_back();
            for (int k = 0; k < shard.winding.numPoints; k++) {
                const zkVec5& p = shard.winding.p[k];
                points.back().insert(points.back().end(), {p.x, p.y, p.z, p.s, p.t});
            }
        }
    }
    // Floats are compared exactly, so a coordinate that changes in its last bit on the way through
    // the save makes two records differ.
    bool operator==(const PaneRecord&) const = default;
};

class GlassSaveTest : public GlassTest {
protected:
    // A load points the save streams at this fixture's worlds; later tests must not reach them.
    void TearDown() override {
        saveGameWorld = {};
        GlassTest::TearDown();
    }



    // A load builds new entities, so a pane pointer from before it is stale and the pane has to be
    // looked up again by its spawn name. The type check comes before the cast; a missing entity or
    // one of another type gives null.
    static zkBrittleFracture* FindPane() {
        zkEntity* ent = gameLocal.FindEntity("pane");
        return ent != nullptr && ent->IsType(zkBrittleFracture::Type) ? static_cast<zkBrittleFracture*>(ent) : nullptr;
    }

    // Where the shard count stands: it is followed by the first shard's winding.
    static size_t ShardCountOffset(const std::string& bytes, const zkBrittleFracture& pane) {
        const zkFixedWinding& first = pane.GetShard(0).winding;
        // The pattern is the shard count, the first shard's corner count and that shard's first
        // corner. The two counts alone are small integers that could turn up elsewhere in the
        // save; the corner's floats make the match specific.
        std::string pattern(8 + sizeof(zkVec5), '\0');
        const int count = pane.GetNumShards();
        std::memcpy(pattern.data(), &count, 4);
        std::memcpy(pattern.data() + 4, &first.numPoints, 4);
        std::memcpy(pattern.data() + 8, &first.p[0], sizeof(zkVec5));
        const size_t at = bytes.find(pattern);
        EXPECT_NE(at, std::string::npos);
        return at;
    }
};

TEST_F(GlassSaveTest, ABrokenPaneComesBackIntoAFreshGameAndPlaysOn) {
    StartTinyMap();
    Frame();
    // A radius of 12 drops only part of the pane, so the save holds both attached shards and
    // shards with bodies of their own.
    zkBrittleFracture* pane = SpawnPane({{"name", "pane"}, {"maxShatterRadius", "12"}, {"cheapShards", "0"}});
    // The mark sits about 28 units from the coming impact, beyond the 12-unit radius, because a
    // shard loses its decals when it drops.
    pane->ProjectDecal(PANE_CENTRE + zkVec3(20, 0, 20), zkVec3(0, 1, 0), gameLocal.time);
    // With health left, an intact pane ignores the impulse.
    pane->health = 0;
    pane->ApplyImpulse(nullptr, NearestShard(*pane, PANE_CENTRE), PANE_CENTRE, zkVec3(0, 100, 0));
    Frame();
    // The record and the model name are copied out now, since the load below replaces the game
    // that owns this pane.
    const PaneRecord before(*pane);
    const std::string oldModel = pane->GetModelName();
    ASSERT_LT(AttachedShards(*pane), pane->GetNumShards());

    ASSERT_EQ(LoadError(Save()), "");
    zkBrittleFracture* back = FindPane();
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(PaneRecord(*back) == before);
    // The loaded pane registers a render model of its own instead of taking over the saved name.
    EXPECT_NE(std::string(back->GetModelName()), oldModel);
    EXPECT_TRUE(back->IsBroken());
    EXPECT_EQ(back->GetPhysics(), &back->GetStaticPhysics());
    for (int i = 0; i < back->GetNumShards(); i++) {
        const fractureShard_t& shard = back->GetShard(i);
        // An attached shard shares its clip model with piece i of the pane's static physics, while
        // a dropped one shares it with its own body. The id equals the shard index either way, as
        // contacts are mapped back to shards through it.
        const zkClipModel* expected =
            shard.dropTime == -1 ? back->GetStaticPhysics().GetClipModel(i) : shard.physics.GetClipModel();
        EXPECT_EQ(shard.clipModel, expected) << i;
        EXPECT_EQ(shard.clipModel->GetId(), i) << i;
    }
    // It plays on: the shards fall, and a new shatter drops more.
    for (int frame = 0; frame < 3; frame++) {
        Frame();
    }
    const int attached = AttachedShards(*back);
    // This impact is at 80 32 12, about 28 units from the first one, where shards are still
    // attached.
    back->ApplyImpulse(nullptr, NearestShard(*back, PANE_CENTRE + zkVec3(-20, 0, -20)),
                       PANE_CENTRE + zkVec3(-20, 0, -20), zkVec3(0, 100, 0));
    EXPECT_LT(AttachedShards(*back), attached);
    // The view only has to be non-null, so the pane's own address serves.
    EXPECT_TRUE(back->UpdateAnimationFrame(back->GetRenderEntity(), reinterpret_cast<const frameView_t*>(back)));
}

TEST_F(GlassSaveTest, DamagedShardRecordsFailTheLoad) {
    StartTinyMap();
    Frame();
    zkBrittleFracture* pane = SpawnPane({{"name", "pane"}});
    const std::string saved = Save();
    const size_t countAt = ShardCountOffset(saved, *pane);
    const fractureShard_t& first = pane->GetShard(0);
    // The offsets follow the record's order: shard count, corner count, corners, decal count,
    // decals, neighbour count, neighbours, edge count, one byte per edge, drop time. The fresh
    // pane has no decals, so the neighbour count directly follows the decal count and the first
    // neighbour is 8 bytes after it.
    const size_t decalsAt = countAt + 8 + first.winding.numPoints * sizeof(zkVec5);
    const size_t neighbourAt = decalsAt + 8;
    const size_t edgesAt = decalsAt + 8 + 4 * first.neighbours.Num();
    const size_t dropTimeAt = edgesAt + 4 + first.edgeShared.Num();
    // Without a neighbour, neighbourAt and edgesAt would be the same place and the neighbour case
    // would damage the edge count.
    ASSERT_GT(first.neighbours.Num(), 0);
    const struct {
        const char* what;
        size_t at;
        int value;
        const char* error;
    } cases[] = {
        {"huge shard count", countAt, 100000, "bad shard count"},
        {"more shards than pieces", countAt, zkPhysics_StaticMulti::MAX_PIECES + 1, "bad shard count"},
        {"negative decal count", decalsAt, -1, "bad decal count"},
        {"neighbour outside the shards", neighbourAt, 999, "neighbour 999 outside"},
        {"more edges than a winding holds", edgesAt, MAX_POINTS_ON_WINDING + 1, "bad edge count"},
        {"a drop time before any", dropTimeAt, -5, "drop time -5"},
    };
    // Each case overwrites four bytes in its own copy of the save, so damage never adds up. The
    // offsets were worked out beforehand because the first load already replaces the pane they
    // were read from.
    for (const auto& c : cases) {
        std::string damaged = saved;
        std::memcpy(damaged.data() + c.at, &c.value, 4);
        const std::string error = LoadError(damaged);
        EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
    }
    // The untouched save still loads after the six failures, so the errors came from the damage
    // and a failed load does not block the next one.
    ASSERT_EQ(LoadError(saved), "");
    Frame();
    ASSERT_NE(FindPane(), nullptr);
}

}  // namespace
