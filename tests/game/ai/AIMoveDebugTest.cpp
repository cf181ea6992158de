// What a moving AI draws while "ai_debugMove" is on: its trail, body, goal
// and view, how it turns, a flyer's velocity and goal with its printed
// state, a standing AI's line to its destination and the melee reach it
// tests. Nothing is drawn with the cvar off. "ai_showObstacleAvoidance"
// marks the point steered at and the point the way around leads to.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "game/GameCVars.h"
#include "tests/game/ai/AIFixture.h"

namespace {

using aitest::AIWorld;

// One entry of the render world's drawing log, split into its first word and its numbers. A line
// from (0, 0, 1) to (5, 0, 1) in yellow has the kind "line" and the numbers 1 1 0 1 0 0 1 5 0 1.
struct drawing_t {
    std::string kind;
    std::vector<float> numbers;  // colour first, then the points or the box
};

// Reads the drawings back from the text log in renderWorld. The tests clear that log, run a single
// frame or call, and then look for entries by kind and colour, so a change of a debug colour in
// the game shows up here as a missing drawing.
class AIMoveDebug : public AIWorld {
protected:
    void SetUp() override {
        AIWorld::SetUp();
        StartHall();
    }

    // Parses the log as it stands, anew on each call, so the result covers what was drawn since
    // the last clear.
    std::vector<drawing_t> Drawn() const {
        std::vector<drawing_t> result;
        for (const std::string& line : renderWorld.drawn) {
            std::istringstream in(line);
            drawing_t d;
            in >> d.kind;
            std::string word;
            while (in >> word) {
                // The word between two points is the one that is skipped; std::stof throws on
                // another word that does not begin with a number.
                if (word != "to") {
                    d.numbers.push_back(std::stof(word));
                }
            }
            result.push_back(d);
        }
        return result;
    }

    // The drawings of a kind in a colour.
    std::vector<drawing_t> Drawn(const std::string& kind, const zkVec4& colour) const {
        std::vector<drawing_t> found;
        for (const drawing_t& d : Drawn()) {
            // The size check comes first because the colour takes four numbers. Exact comparison
            // works since the colours are made of 0, 0.5 and 1, which survive the way through text
            // unchanged.
            if (d.kind == kind && d.numbers.size() >= 4 && d.numbers[0] == colour.x && d.numbers[1] == colour.y &&
                d.numbers[2] == colour.z && d.numbers[3] == colour.w) {
                found.push_back(d);
            }
        }
        return found;
    }

    // Skips the four colour numbers: index 0 reads numbers 4 to 6, index 1 reads 7 to 9. For a box
    // these are its min and max corners. The index is not checked, so the drawing must have that
    // many points.
    static zkVec3 Point(const drawing_t& d, int index) {
        return zkVec3(d.numbers[4 + 3 * index], d.numbers[5 + 3 * index], d.numbers[6 + 3 * index]);
    }

    // Allows for the rounding of coordinates that were written as text and read back.
    static bool Near(const zkVec3& a, const zkVec3& b, float tolerance = 0.05f) {
        return (a - b).Length() <= tolerance;
    }

    const zkVec4 yellow{1, 1, 0, 1};
    const zkVec4 green{0, 1, 0, 1};
    const zkVec4 red{1, 0, 0, 1};
    const zkVec4 white{1, 1, 1, 1};
    const zkVec4 blue{0, 0, 1, 1};
    const zkVec4 cyan{0, 1, 1, 1};
    const zkVec4 magenta{1, 0, 1, 1};
    const zkVec4 orange{1, 0.5f, 0, 1};
};

TEST_F(AIMoveDebug, AWalkerDrawsItsTrailBodyGoalViewAndTurn) {
    zkAI* ai = SpawnAI(zkVec3(-200, 0, 1), 0.0f);
    Frames(3);
    Walk(ai);
    // The goal lies at a yaw of about 27 degrees from an AI that faces 0, so there is a turn to
    // draw as well as a move.
    const zkVec3 goal(100, 150, 1);
    ASSERT_TRUE(ai->MoveToPosition(goal, false));
    Frame();
    renderWorld.drawn.clear();
    Frame();
    // The text after << is built just when the check fails, so front() is not called on an empty
    // log.
    EXPECT_TRUE(Drawn().empty()) << "nothing with the cvar off: " << renderWorld.drawn.front();

    ScopedCVarValue debugOn(ai_debugMove, 1);
    // Taken before the frame: the trail, the turn and the steering line start where the step
    // began, while the body box and the view are drawn where it ended.
    const zkVec3 before = ai->Origin();
    // One frame, so that a drawing made once per frame is found exactly once below.
    Frame();
    const std::vector<drawing_t> trail = Drawn("line", yellow);
    ASSERT_EQ(trail.size(), 1u);
    EXPECT_TRUE(Near(Point(trail[0], 0), before)) << Point(trail[0], 0).ToString();
    EXPECT_TRUE(Near(Point(trail[0], 1), ai->Origin())) << "from where it was to where it is";

    const zkBounds& local = ai->GetPhysics()->GetBounds();
    const std::vector<drawing_t> body = Drawn("bounds", green);
    ASSERT_EQ(body.size(), 1u);
    EXPECT_TRUE(Near(Point(body[0], 0), local.min + ai->Origin()));
    EXPECT_TRUE(Near(Point(body[0], 1), local.max + ai->Origin()));
    const std::vector<drawing_t> destination = Drawn("bounds", red);
    ASSERT_EQ(destination.size(), 1u);
    EXPECT_TRUE(Near(Point(destination[0], 0), local.min + ai->move.destination));

    const std::vector<drawing_t> view = Drawn("arrow", white);
    ASSERT_EQ(view.size(), 1u);
    const zkVec3 eye = ai->GetEyePosition();
    EXPECT_TRUE(Near(Point(view[0], 0), eye));
    EXPECT_NEAR((Point(view[0], 1) - eye).Length(), 16.0f, 0.05f);
    EXPECT_GT((Point(view[0], 1) - eye) * ai->GetViewAxis()[0], 15.9f) << "along the view";

    // The turn: 64 units toward the ideal yaw, 48 along the current one, 32 along the next step.
    zkVec3 idealEnd = vec3Zero;
    // Red is shared by several drawings, so the ideal yaw's line is picked by its starting point.
    // If none starts there, idealEnd stays zero and the length check fails.
    for (const drawing_t& line : Drawn("line", red)) {
        if (Near(Point(line, 0), before)) {  // the turn is drawn before the step
            idealEnd = Point(line, 1) - Point(line, 0);
        }
    }
    EXPECT_NEAR(idealEnd.Length(), 64.0f, 0.05f);
    // The ideal yaw goes through a direction vector so that both sides come out of ToYaw in the
    // same range; -10 and 350 would otherwise count as different.
    EXPECT_NEAR(idealEnd.ToYaw(), zkAngles(0.0f, ai->idealYaw, 0.0f).ToForward().ToYaw(), 0.05f);
    const std::vector<drawing_t> current = Drawn("line", green);
    ASSERT_EQ(current.size(), 1u);
    EXPECT_NEAR((Point(current[0], 1) - Point(current[0], 0)).Length(), 48.0f, 0.05f);

    // The steering point of the command, from where the step began.
    const std::vector<drawing_t> steering = Drawn("line", magenta);
    ASSERT_EQ(steering.size(), 1u);
    EXPECT_TRUE(Near(Point(steering[0], 0), before));
    // A steering point on the AI itself would give a line without a direction.
    EXPECT_GT((Point(steering[0], 1) - before).Length(), 1.0f);
}

TEST_F(AIMoveDebug, AStraightTravelDistanceIsDrawnBetweenItsPoints) {
    zkAI* ai = SpawnAI(zkVec3(-200, 0, 1), 0.0f);
    Frames(3);
    const zkVec3 start(-200, 0, 1);
    const zkVec3 end(-200, 12, 1);
    renderWorld.drawn.clear();
    EXPECT_NEAR(ai->TravelDistance(start, end), 12.0f, 0.05f);
    EXPECT_TRUE(Drawn("line", orange).empty()) << "nothing with the cvar off";
    ScopedCVarValue debugOn(ai_debugMove, 1);
    // The same distance as with the cvar off: drawing must not change the result.
    EXPECT_NEAR(ai->TravelDistance(start, end), 12.0f, 0.05f);
    const std::vector<drawing_t> lines = Drawn("line", orange);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(Near(Point(lines[0], 0), start));
    EXPECT_TRUE(Near(Point(lines[0], 1), end));
}

TEST_F(AIMoveDebug, AFlyerDrawsItsVelocityAndGoalAndPrintsItsState) {
    // Bobbing is switched off to leave the flight to the goal as the motion, and the fixed name
    // lets the printed state be found.
    zkAI* ai = SpawnAI(zkVec3(-200, 0, 1), 0.0f, {{"fly_bob_strength", "0"}, {"name", "hover"}});
    Frames(3);
    ai->SetMoveType(MOVEMODE_FLY);
    ASSERT_TRUE(ai->MoveToPosition(zkVec3(-50, 50, 120), false));
    Frames(3);
    // Both logs are cleared, the printed one and the drawn one, so the counts and the text below
    // come from the one frame that follows.
    TestHost().common.Clear();
    renderWorld.drawn.clear();
    ScopedCVarValue debugOn(ai_debugMove, 1);
    Frame();
    const std::vector<drawing_t> velocity = Drawn("line", cyan);
    ASSERT_EQ(velocity.size(), 1u);
    // The line's length is the velocity itself: a flyer at (100, 0, 20) units per second gets a
    // line that ends 100 units along x and 20 up from its start.
    EXPECT_TRUE(Near(Point(velocity[0], 1) - Point(velocity[0], 0), ai->GetPhysics()->GetLinearVelocity(), 0.1f));
    EXPECT_EQ(Drawn("line", blue).size(), 2u) << "the line to the goal and the turn's next step";
    EXPECT_EQ(Drawn("arrow", yellow).size(), 1u) << "the fly trail";
    const std::string printed = Output();
    // Looks for fixed pieces of the line and leaves out its numbers, which depend on the flight.
    EXPECT_NE(printed.find(": hover: MOVE_TO_POSITION, vel = "), std::string::npos) << printed;
    EXPECT_NE(printed.find(", maxsp = "), std::string::npos) << printed;
}

TEST_F(AIMoveDebug, AStandingAIDrawsItsBodyAndALineToItsDestination) {
    zkAI* ai = SpawnAI(zkVec3(-200, 0, 1), 0.0f);
    Frames(3);
    ai->SetMoveType(MOVEMODE_STATIC);
    // Written directly, without a move command, so the line shows the stored destination and not a
    // path.
    ai->move.destination = zkVec3(0, 100, 1);
    renderWorld.drawn.clear();
    ScopedCVarValue debugOn(ai_debugMove, 1);
    Frame();
    const std::vector<drawing_t> toDestination = Drawn("line", red);
    ASSERT_FALSE(toDestination.empty());
    // The turn draws in red too, so the line to the destination is taken as the last red one; this
    // relies on it being drawn after the turn.
    const drawing_t& last = toDestination.back();
    EXPECT_TRUE(Near(Point(last, 0), ai->Origin()));
    EXPECT_TRUE(Near(Point(last, 1), zkVec3(0, 100, 1)));
    EXPECT_EQ(Drawn("bounds", green).size(), 1u);
    EXPECT_TRUE(Drawn("bounds", red).empty()) << "no destination box for a standing AI";
    EXPECT_EQ(Drawn("arrow", white).size(), 1u);
}

TEST_F(AIMoveDebug, AMeleeTestDrawsTheReachItTests) {
    zkAI* ai = SpawnAI(zkVec3(-200, 0, 1), 0.0f);
    zkActor* foe = SpawnTarget(zkVec3(-160, 0, 1));
    Frames(3);
    ai->SetEnemy(foe);
    renderWorld.drawn.clear();
    // Called for its drawing; the result is checked in the second call.
    ai->TestMeleeAttack();
    EXPECT_TRUE(Drawn("bounds", orange).empty()) << "nothing with the cvar off";

    ScopedCVarValue debugOn(ai_debugMove, 1);
    EXPECT_TRUE(ai->TestMeleeAttack());
    const std::vector<drawing_t> reach = Drawn("bounds", orange);
    ASSERT_EQ(reach.size(), 1u);
    const float r = ai->melee_range;
    // A range of 0 would shrink the expected box to no width and make the corner checks say
    // little.
    ASSERT_GT(r, 0.0f);
    const zkBounds& local = ai->GetPhysics()->GetBounds();
    const zkVec3 origin = ai->Origin();
    // The reach is measured from the origin in x and y, not from the body's sides, and goes 4
    // units past the body below and above. For a body from 0 to 72 in height the box runs from -4
    // to 76.
    EXPECT_TRUE(Near(Point(reach[0], 0), origin + zkVec3(-r, -r, local.min.z - 4.0f))) << Point(reach[0], 0).ToString();
    EXPECT_TRUE(Near(Point(reach[0], 1), origin + zkVec3(r, r, local.max.z + 4.0f))) << Point(reach[0], 1).ToString();
}

TEST_F(AIMoveDebug, ObstacleAvoidancePostsTheSteeringAndTheSeekPoints) {
    zkAI* ai = SpawnAI(zkVec3(-200, 0, 1), 0.0f);
    Frames(3);
    const zkVec3 goal(-100, 40, 1);
    zkVec3 steer;
    renderWorld.drawn.clear();
    ai->CheckObstacleAvoidance(goal, steer);
    EXPECT_TRUE(Drawn("line", green).empty()) << "nothing with the cvar off";

    ScopedCVarValue showOn(ai_showObstacleAvoidance, 1);
    // Fills steer, which the second post is compared with, so the checks on it must follow this
    // call.
    ai->CheckObstacleAvoidance(goal, steer);
    EXPECT_EQ(ai->move.obstacle, 0) << "an open hall: the way is found";
    const std::vector<drawing_t> posts = Drawn("line", green);
    ASSERT_EQ(posts.size(), 2u);
    // The first post stands one unit off the goal in x and y, so it stays apart from the second
    // even when the AI steers straight at the goal. Here it rises from (-99, 41, 1) to (-99, 41,
    // 65).
    EXPECT_TRUE(Near(Point(posts[0], 0), goal + zkVec3(1, 1, 0))) << Point(posts[0], 0).ToString();
    EXPECT_TRUE(Near(Point(posts[0], 1), goal + zkVec3(1, 1, 64))) << Point(posts[0], 1).ToString();
    EXPECT_TRUE(Near(Point(posts[1], 0), steer)) << Point(posts[1], 0).ToString();
    EXPECT_TRUE(Near(Point(posts[1], 1), steer + zkVec3(0, 0, 64))) << Point(posts[1], 1).ToString();
    EXPECT_TRUE(Drawn("line", red).empty()) << "red only when no way is found";
}

}  // namespace
