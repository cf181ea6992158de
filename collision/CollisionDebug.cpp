// The collision timing batch: when cm_testCollision is set, every call of
// DebugOutput times a batch of box translations and rotations against one
// model and prints the times with running statistics.

#include "collision/CollisionDebug.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

#include "baselib/core/Timer.h"
#include "baselib/math/Angles.h"
#include "baselib/math/Random.h"
#include "baselib/math/Rotation.h"
#include "collision/CollisionModelManagerLocal.h"
#include "framework/CVar.h"
#include "framework/Common.h"

extern zkCVar cm_testAngle;
extern zkCVar cm_testBox;
extern zkCVar cm_testBoxRotation;
extern zkCVar cm_testCollision;
extern zkCVar cm_testLength;
extern zkCVar cm_testModel;
extern zkCVar cm_testOrigin;
extern zkCVar cm_testRadius;
extern zkCVar cm_testRandomMany;
extern zkCVar cm_testReset;
extern zkCVar cm_testRotation;
extern zkCVar cm_testTimes;
extern zkCVar cm_testWalk;

namespace {

constexpr int LARGEST_PLAIN_COUNT = 9999;
// The batch traces against what blocks players: solid and player clip.
constexpr int TEST_CONTENTS = 0x9;
// Chosen so that the first batch replaces both limits: after a first time of 12, shortest and
// longest are both 12.
constexpr int NO_TIME_YET_MIN = 999999;
constexpr int NO_TIME_YET_MAX = -999999;

struct testStats_t {
    int count = 0;
    int total = 0;
    int shortest = NO_TIME_YET_MIN;
    int longest = NO_TIME_YET_MAX;

    void Add(int ms) {
        count++;
        total += ms;
        shortest = std::min(shortest, ms);
        longest = std::max(longest, ms);
    }
};

// Kept from call to call until cm_testReset.
struct testState_t {
    // NaN marks that no origin has been taken yet. DebugOutput looks for it when walking, so the
    // first walking batch starts with fresh statistics.
    zkVec3 origin{std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN(),
                  std::numeric_limits<float>::quiet_NaN()};
    testStats_t translations;
    testStats_t rotations;
};

testState_t testState;

bool HasNaN(const zkVec3& v) { return std::isnan(v.x) || std::isnan(v.y) || std::isnan(v.z); }

// With cm_testRandomMany set, one random point is repeated for the whole batch at a cost of three
// draws; otherwise each point takes three of its own. A length of 1000 puts every coordinate
// within 1000 of the origin, so the points fill a cube, not a ball.
void FillEndPoints(std::vector<zkVec3>& points, cmTestRandom& random, const zkVec3& origin, float length) {
    if (cm_testRandomMany.GetBool()) {
        const float x = random.Signed();
        const float y = random.Signed();
        const float z = random.Signed();
        const zkVec3 end = origin + length * zkVec3(x, y, z);
        for (zkVec3& p : points) {
            p = end;
        }
        return;
    }
    for (zkVec3& p : points) {
        // Drawn in separate statements because C++ leaves the order of evaluating arguments open,
        // and the sequence must give the same points each time.
        const float x = random.Signed();
        const float y = random.Signed();
        const float z = random.Signed();
        p = origin + length * zkVec3(x, y, z);
    }
}

// Call this after Add, so that the count in the average's division is at least 1.
void PrintStats(const char* what, int times, int ms, const testStats_t& stats) {
    common->Printf("%s %s: %4d milliseconds, (min = %d, max = %d, av = %1.1f)\n", TestCountLabel(times).c_str(), what,
                   ms, stats.shortest, stats.longest, static_cast<float>(stats.total) / stats.count);
}

}  // namespace

float cmTestRandom::Draw() {
    // Relies on unsigned arithmetic wrapping round. The state starts at 0, so the added 1 is what
    // gets the sequence going: the first state is 1.
    state = state * zkRandom::MULTIPLIER + 1;
    return static_cast<float>(state & zkRandom::MAX_RAND) / zkRandom::RANGE;
}

std::string TestCountLabel(int times) {
    char text[32];
    if (times <= LARGEST_PLAIN_COUNT) {
        std::snprintf(text, sizeof(text), "%4d", times);
    } else {
        // Whole thousands only, the rest is dropped: 9999 stays as it is, 10000 becomes \" 10K\"
        // and 12999 becomes \" 12K\".
        std::snprintf(text, sizeof(text), "%3dK", times / 1000);
    }
    return text;
}

void zkCollisionModelManagerLocal::DebugOutput(const zkVec3& viewOrigin) {
    if (!cm_testCollision.GetBool()) {
        return;
    }
    const int modelNum = cm_testModel.GetInteger();
    if (modelNum < 0 || static_cast<size_t>(modelNum) >= models.size()) {
        return;
    }
    zkCollisionModel* model = GetModel(modelNum);
    if (model == nullptr) {
        return;
    }
    // A negative count is taken as 0. Such an empty batch still adds a time to the statistics and
    // prints it.
    const int times = std::max(0, cm_testTimes.GetInteger());
    std::vector<zkVec3> points(static_cast<size_t>(times));
    // Only the statistics start over, not the origin. The variable is switched off again so that
    // one request resets once.
    if (cm_testReset.GetBool() || (cm_testWalk.GetBool() && HasNaN(testState.origin))) {
        testState.translations = testStats_t{};
        testState.rotations = testStats_t{};
        cm_testReset.SetBool(false);
    }
    zkVec3& origin = testState.origin;
    if (cm_testWalk.GetBool()) {
        // While walking, the origin follows the view and is written back to cm_testOrigin with two
        // decimals, so batches go on from the last place once walking is turned off.
        origin = viewOrigin;
        char text[128];
        std::snprintf(text, sizeof(text), "%1.2f %1.2f %1.2f", origin.x, origin.y, origin.z);
        cm_testOrigin.SetString(text);
    } else {
        // A component the string does not supply keeps its earlier value.
        std::sscanf(cm_testOrigin.GetString(), "%f %f %f", &origin.x, &origin.y, &origin.z);
    }
    zkBounds box(zkVec3(0, 0, 0), zkVec3(0, 0, 0));
    std::sscanf(cm_testBox.GetString(), "%f %f %f %f %f %f", &box.min.x, &box.min.y, &box.min.z, &box.max.x,
                &box.max.y, &box.max.z);
    zkAngles boxAngles(0, 0, 0);
    std::sscanf(cm_testBoxRotation.GetString(), "%f %f %f", &boxAngles.pitch, &boxAngles.yaw, &boxAngles.roll);
    const zkMat3 boxAxis = boxAngles.ToMat3();
    const zkTraceModel trm(box);
    zkMat3 modelAxis;
    modelAxis.Identity();
    const zkVec3 zero(0, 0, 0);

    cmTestRandom random;
    FillEndPoints(points, random, origin, cm_testLength.GetFloat());
    traceResult_t trace;
    zkTimer timer;
    // The end points are made before the timer starts, so only the traces are timed.
    timer.Start();
    for (const zkVec3& end : points) {
        Translation(&trace, origin, end, &trm, boxAxis, TEST_CONTENTS, model, zero, modelAxis);
    }
    timer.Stop();
    int ms = static_cast<int>(timer.Milliseconds());
    testState.translations.Add(ms);
    PrintStats("translations", times, ms, testState.translations);

    // The points now serve as rotation centres around the origin. They continue the same random
    // sequence, so how many draws the translations took decides which centres and axis come out.
    FillEndPoints(points, random, origin, cm_testRadius.GetFloat());
    if (!cm_testRotation.GetBool()) {
        return;
    }
    // Draw gives no negative values, so the axis never points below the horizontal. One axis
    // serves the whole batch and only the centre changes.
    const float r = random.Draw();
    const float p = random.Signed();
    const float q = random.Signed();
    zkVec3 axis(q, p, r);
    axis.Normalize();
    // Without clearing, the time of the translations would be counted in with the rotations.
    timer.Clear();
    timer.Start();
    for (const zkVec3& point : points) {
        Rotation(&trace, origin, zkRotation(point, axis, cm_testAngle.GetFloat()), &trm, boxAxis, TEST_CONTENTS, model,
                 zero, modelAxis);
    }
    timer.Stop();
    ms = static_cast<int>(timer.Milliseconds());
    testState.rotations.Add(ms);
    PrintStats("rotation", times, ms, testState.rotations);
}
