// The router's answers on seeded maps whose in-area times differ, against
// answers recorded from it: the flood's order decides which times and first
// steps come out on such maps, so any change to how it runs must keep them.

#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "tests/game/ai/AASRouteAnswers.h"
#include "tests/game/ai/NavigationFixture.h"
#include "tests/game/ai/UnevenNavigationMap.h"

namespace {

using AASRouteAnswers = NavigationTest;
using unevenNavigation::Between;
using unevenNavigation::UnevenMap;
using unevenNavigation::unevenMap_t;
using unevenNavigation::Uniform;

const unevenMap_t MAPS[NUM_ANSWER_MAPS] = {{11, 12, 9, false}, {29, 10, 10, false}, {47, 13, 8, true}};

// The reachability's place among those leaving its area.
int PlaceInArea(const zkAASFile& file, const aasReachLink_t* reach) {
    int place = 0;
    for (const aasReachLink_t* r = file.areas[reach->fromAreaNum].reach; r != reach; r = r->next) {
        place++;
    }
    return place;
}

// One route for each travel flag set, from a random point of the start area.
routeAnswer_t Answer(zkAASLocal& aas, const zkAASWriter& writer, std::mt19937& random, int start, int goal) {
    const aasWriterArea_t& area = const_cast<zkAASWriter&>(writer).Area(start);
    const zkVec3 origin(Between(random, area.min.x, area.max.x), Between(random, area.min.y, area.max.y), 0.0f);
    routeAnswer_t answer{start, goal, 0, -1, 0, -1};
    for (int fly = 0; fly < 2; fly++) {
        int time = 0;
        const aasReachLink_t* reach = nullptr;
        if (aas.RouteToGoalArea(start, origin, goal, fly != 0 ? AAS_TRAVEL_FLIER : AAS_TRAVEL_WALKER, time,
                                &reach) &&
            reach != nullptr) {
            EXPECT_EQ(reach->fromAreaNum, start);
            (fly != 0 ? answer.flyTime : answer.walkTime) = time;
            (fly != 0 ? answer.flyStep : answer.walkStep) = PlaceInArea(*aas.GetFile(), reach);
        }
    }
    return answer;
}

// Random pairs in three states of the map: as loaded; with obstacles on a few areas and every area that can
// be switched off switched off; with the obstacles gone and those areas on again. The caches filled in one
// state are dropped by the changes, not by anything else.
std::vector<routeAnswer_t> Answers(zkAASLocal& aas, const zkAASWriter& writer, unsigned seed) {
    std::mt19937 random(seed * 7919u);
    std::vector<routeAnswer_t> answers;
    const int n = writer.NumAreas();
    const zkBounds everywhere(zkVec3(-1e5f, -1e5f, -1e5f), zkVec3(1e5f, 1e5f, 1e5f));
    for (int state = 0; state < ANSWER_STATES; state++) {
        if (state == 1) {
            for (int i = 0; i < 4; i++) {
                const aasWriterArea_t& area = const_cast<zkAASWriter&>(writer).Area(Uniform(random, 1, n));
                const zkVec3 middle = (area.min + area.max) * 0.5f;
                aas.AddObstacle(zkBounds(zkVec3(middle.x - 8, middle.y - 8, 0), zkVec3(middle.x + 8, middle.y + 8, 8)));
            }
            aas.SetAreasInBounds(everywhere, AAS_AREACONTENTS_OBSTACLE, true);
        } else if (state == 2) {
            aas.RemoveAllObstacles();
            aas.SetAreasInBounds(everywhere, AAS_AREACONTENTS_OBSTACLE, false);
        }
        for (int i = 0; i < ANSWERS_PER_STATE; i++) {
            const int start = Uniform(random, 1, n);
            const int goal = 1 + (start - 1 + Uniform(random, 1, n - 1)) % n;
            answers.push_back(Answer(aas, writer, random, start, goal));
        }
    }
    return answers;
}

TEST_F(AASRouteAnswers, TimesAndFirstStepsStayTheRecordedOnes) {
    for (int m = 0; m < NUM_ANSWER_MAPS; m++) {
        const zkAASWriter writer = UnevenMap(MAPS[m]);
        zkAASLocal& aas = Load(writer);
        const std::vector<routeAnswer_t> answers = Answers(aas, writer, MAPS[m].seed);
        ASSERT_EQ(answers.size(), std::size(RECORDED_ANSWERS[m]));
        int routed = 0;
        for (size_t i = 0; i < answers.size(); i++) {
            const routeAnswer_t& got = answers[i];
            const routeAnswer_t& want = RECORDED_ANSWERS[m][i];
            const std::string where = "map " + std::to_string(m) + " pair " + std::to_string(i) + ": " +
                                      std::to_string(got.start) + " -> " + std::to_string(got.goal);
            ASSERT_EQ(got.start, want.start) << where;
            ASSERT_EQ(got.goal, want.goal) << where;
            EXPECT_EQ(got.walkTime, want.walkTime) << where;
            EXPECT_EQ(got.walkStep, want.walkStep) << where;
            EXPECT_EQ(got.flyTime, want.flyTime) << where;
            EXPECT_EQ(got.flyStep, want.flyStep) << where;
            routed += (got.walkTime != 0 ? 1 : 0) + (got.flyTime != 0 ? 1 : 0);
        }
        // Most pairs have routes: the table is not a list of failures.
        EXPECT_GT(routed, static_cast<int>(answers.size())) << m;
    }
}

}  // namespace
