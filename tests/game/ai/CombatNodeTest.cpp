// Combat nodes: the wedge of the field of view, the distance range and the
// height band, switching by triggering, single use, and a save.

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "baselib/file/File_Memory.h"
#include "game/ai/CombatNode.h"
#include "tests/game/ai/AICombatFixture.h"

namespace {

using aitest::AICombatWorld;

// Spawns nodes through the game's own entity spawning, so the tests see the wedge as it is built
// from spawn arguments.
class CombatNodes : public AICombatWorld {
protected:
    // A node at the origin facing +x, 100 to 500 units deep, 100 high around z 50.
    zkCombatNode* SpawnNode(const Keys& extra = {}) {
        zkDict args;
        args.Set("classname", "ai_combat_node");
        args.Set("origin", "0 0 50");
        args.Set("min", "100");
        args.Set("max", "500");
        args.Set("height", "100");
        args.Set("fov", "90");
        // Set after the defaults, so a test's key replaces the value above: {"fov", "180"} turns
        // the 90 degree node into a half circle and leaves the range and height alone.
        for (const auto& [key, value] : extra) {
            args.Set(key.c_str(), value.c_str());
        }
        zkEntity* ent = nullptr;
        // The helper returns a value, so it can't use ASSERT_TRUE. A failed spawn is recorded
        // here, but the caller still goes on with the returned pointer.
        EXPECT_TRUE(gameLocal.SpawnEntityDef(args, &ent));
        return static_cast<zkCombatNode*>(ent);
    }
};

TEST_F(CombatNodes, TheWedgeTakesTheFieldOfViewTheRangeAndTheHeightBand) {
    zkCombatNode* node = SpawnNode();
    // The actor stands about 848 units out, beyond the node's range, and is never moved. The cases
    // pass their own position, so an answer of true shows that the position argument counts and
    // not where the actor stands.
    zkActor* actor = SpawnTarget(zkVec3(600, 600, 1));
    EXPECT_FLOAT_EQ(node->MinHeight(), 0.0f);
    EXPECT_FLOAT_EQ(node->MaxHeight(), 100.0f);
    // The bounds are relative to the actor's origin, so a z of 100 - bottom puts its lowest point
    // exactly at 100.
    const float top = actor->GetPhysics()->GetBounds().max.z;
    const float bottom = actor->GetPhysics()->GetBounds().min.z;
    // The sideways cases stay within the range, so the angle alone decides them: at 44 degrees y
    // is about 290 and the distance about 417, at 46 degrees about 311 and 432. The band is open
    // at its top and closed at its bottom: a bottom at 100 is out, a top at 0 is in.
    const struct {
        const char* what;
        zkVec3 pos;
        bool inside;
    } cases[] = {
        {"straight ahead", zkVec3(300, 0, 0), true},
        {"44 degrees aside", zkVec3(300, 300 * std::tan(44.0f * 0.017453292f), 0), true},
        {"46 degrees aside", zkVec3(300, 300 * std::tan(46.0f * 0.017453292f), 0), false},
        {"-46 degrees aside", zkVec3(300, -300 * std::tan(46.0f * 0.017453292f), 0), false},
        {"too near", zkVec3(99, 0, 0), false},
        {"at the nearest", zkVec3(100, 0, 0), true},
        {"too far", zkVec3(501, 0, 0), false},
        {"behind", zkVec3(-300, 0, 0), false},
        {"bottom exactly at the top height", zkVec3(300, 0, 100 - bottom), false},
        {"bottom just under the top height", zkVec3(300, 0, 99.9f - bottom), true},
        {"top exactly at the bottom height", zkVec3(300, 0, 0 - top), true},
        {"top under the bottom height", zkVec3(300, 0, -0.1f - top), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(node->ActorInCone(actor, c.pos), c.inside);
    }
    // Done after the loop, which needs a living actor. The position is the one that passed as
    // straight ahead, so only the health can change the answer.
    actor->health = 0;
    EXPECT_FALSE(node->ActorInCone(actor, zkVec3(300, 0, 0))) << "the dead are in no wedge";
    EXPECT_FALSE(node->ActorInCone(nullptr, zkVec3(300, 0, 0)));
}

TEST_F(CombatNodes, TriggeringTogglesAndMarkingUsedDisablesOnlyASingleUseNode) {
    const struct {
        const char* what;
        Keys keys;
        bool startsOff;
        bool offAfterMark;
    } cases[] = {
        {"plain", {}, false, false},
        {"start off", {{"start_off", "1"}}, true, true},
        {"use once", {{"use_once", "1"}}, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        zkCombatNode* node = SpawnNode(c.keys);
        EXPECT_EQ(node->IsDisabled(), c.startsOff);
        // Marking comes before triggering, so the toggle starts from the state the mark left: the
        // single use node goes from enabled to disabled and back to enabled, the plain one stays
        // enabled and is then switched off.
        node->ProcessEvent(zkEventDef::FindEvent("markUsed"));
        EXPECT_EQ(node->IsDisabled(), c.offAfterMark);
        node->ProcessEvent(zkEventDef::FindEvent("activate"), static_cast<zkEntity*>(nullptr));
        EXPECT_EQ(node->IsDisabled(), !c.offAfterMark);
    }
}

TEST_F(CombatNodes, ANodeKeepsItsWedgeAndStateThroughASave) {
    // Starting off makes the state differ from a plain node's, so a load that lost it would show.
    // The name is how the node is found again after the load.
    zkCombatNode* node = SpawnNode({{"start_off", "1"}, {"name", "keeper"}});
    (void)node;
    zkFile_Memory saved("save");
    gameLocal.WriteSaveGame(&saved);
    zkFile_Memory file("save", saved.GetDataPtr(), saved.Length());
    ASSERT_TRUE(gameLocal.InitFromSaveGame("maps/hall", &renderWorld, &soundWorld, &file));
    auto* restored = static_cast<zkCombatNode*>(gameLocal.FindEntity("keeper"));
    ASSERT_NE(restored, nullptr);
    ASSERT_TRUE(restored->IsType(zkCombatNode::Type));
    EXPECT_TRUE(restored->IsDisabled());
    Frame();
    zkActor* actor = SpawnTarget(zkVec3(600, 600, 1));
    // The restored node is still disabled here, yet the answer is true: the wedge test doesn't
    // look at that state, and callers must ask IsDisabled themselves.
    EXPECT_TRUE(restored->ActorInCone(actor, zkVec3(300, 0, 0)));
    EXPECT_FLOAT_EQ(restored->MaxHeight(), 100.0f);
}

// One recorded debug drawing: its kind and its numbers (colour first).
struct drawing_t {
    std::string kind;
    // Four colour components, then three coordinates for each of the two points, ten in all for a
    // line or a box.
    std::vector<float> numbers;
};

std::vector<drawing_t> Drawings(const std::vector<std::string>& drawn) {
    std::vector<drawing_t> result;
    for (const std::string& line : drawn) {
        std::istringstream in(line);
        drawing_t d;
        in >> d.kind;
        std::string word;
        while (in >> word) {
            if (word != "to") {
                d.numbers.push_back(std::stof(word));
            }
        }
        result.push_back(d);
    }
    return result;
}

void ExpectNumbers(const drawing_t& d, const std::vector<float>& expected) {
    // Keeps the loop from reading past the shorter list. A failure leaves only this helper, and
    // the calling test carries on.
    ASSERT_EQ(d.numbers.size(), expected.size()) << d.kind;
    for (size_t i = 0; i < expected.size(); i++) {
        EXPECT_NEAR(d.numbers[i], expected[i], 0.05f) << d.kind << " number " << i;
    }
}

TEST_F(CombatNodes, TheDebugWedgeOutlinesTheRangeAndTheBandInTheNodesColour) {
    SpawnNode();
    renderWorld.drawn.clear();
    renderWorld.boundsLifetimes.clear();
    zkCombatNode::DrawDebugInfo();
    const std::vector<drawing_t> d = Drawings(renderWorld.drawn);
    // Must stop the test on a mismatch, because the checks below index up to d[5].
    ASSERT_EQ(d.size(), 6u);
    // The band's box lasts a frame, as the wedge's lines do.
    EXPECT_EQ(renderWorld.boundsLifetimes, std::vector<int>{USERCMD_MSEC});
    for (int i = 0; i < 5; i++) {
        EXPECT_EQ(d[i].kind, "line");
    }
    EXPECT_EQ(d[5].kind, "bounds");
    // fov 90 facing +x: the sides run 45 degrees out, the far ends at 500 units ahead.
    const float n = 100.0f / std::sqrt(2.0f);
    // In order: the node to the middle of the near edge, one side, the near edge, the other side,
    // the far edge. The near corners lie 100 units along the sides, so n is about 70.7 both ahead
    // and aside, while the far corners are 500 ahead and so about 707 along the sides.
    ExpectNumbers(d[0], {1, 0, 0, 1, 0, 0, 50, n, 0, 50});
    ExpectNumbers(d[1], {1, 0, 0, 1, n, n, 50, 500, 500, 50});
    ExpectNumbers(d[2], {1, 0, 0, 1, n, n, 50, n, -n, 50});
    ExpectNumbers(d[3], {1, 0, 0, 1, n, -n, 50, 500, -500, 50});
    ExpectNumbers(d[4], {1, 0, 0, 1, 500, 500, 50, 500, -500, 50});
    ExpectNumbers(d[5], {1, 0, 0, 1, -16, -16, 50, 16, 16, 150});
}

TEST_F(CombatNodes, ADisabledNodeDrawsGreyAndAHalfCircleNodeDrawsNothing) {
    SpawnNode({{"start_off", "1"}});
    // Half of 180 is 90 degrees, so the sides would run straight out and never meet a far edge
    // ahead of the node.
    SpawnNode({{"fov", "180"}, {"origin", "0 300 50"}});
    renderWorld.drawn.clear();
    zkCombatNode::DrawDebugInfo();
    const std::vector<drawing_t> d = Drawings(renderWorld.drawn);
    // Two drawn wedges would give 12 entries. The grey checked below tells which of the two nodes
    // the six belong to.
    ASSERT_EQ(d.size(), 6u) << "only the disabled node's wedge";
    for (const drawing_t& drawing : d) {
        // The range of four taken below would run past the end of a shorter list.
        ASSERT_GE(drawing.numbers.size(), 4u);
        EXPECT_EQ(std::vector<float>(drawing.numbers.begin(), drawing.numbers.begin() + 4),
                  (std::vector<float>{0.5f, 0.5f, 0.5f, 1.0f}))
            << drawing.kind;
    }
}

}  // namespace
