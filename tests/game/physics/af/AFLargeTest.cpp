// Large auxiliary systems: the solve's working storage lives in the
// figure's arena, not on the stack, and rows past the cap leave the step.

#include <gtest/gtest.h>

#include <pthread.h>

#include "tests/game/physics/af/AFFixture.h"

namespace {

class AFLarge : public AFTest {
protected:
    // A hanging chain of `links` bodies with every joint in the LCP.
    void AllAuxiliaryChain(int links) {
        useLinearTime.Set("0");
        BuildChain(links, zkVec3(0, 0, 120), 1.0f, 0.4f, zkVec3(0, 0, -1));
        for (int i = 0; i < Figure().GetNumBodies(); i++) {
            Figure().GetBody(i)->clipMask = 0;
        }
        Figure().comeToRest = false;
    }

    struct StepOnThread {
        AFLarge* test;
        static void* Run(void* arg) {
            static_cast<StepOnThread*>(arg)->test->Step(2);
            return nullptr;
        }
    };

    // Runs two steps on a thread whose stack is `stackBytes` large.
    void StepWithStack(size_t stackBytes) {
        pthread_attr_t attributes;
        pthread_attr_init(&attributes);
        ASSERT_EQ(pthread_attr_setstacksize(&attributes, stackBytes), 0);
        StepOnThread work{this};
        pthread_t thread;
        ASSERT_EQ(pthread_create(&thread, &attributes, &StepOnThread::Run, &work), 0);
        pthread_join(thread, nullptr);
        pthread_attr_destroy(&attributes);
    }
};

TEST_F(AFLarge, ASixHundredRowStepRunsOnAHalfMegabyteStack) {
    AllAuxiliaryChain(200);
    StepWithStack(512 * 1024);
    EXPECT_EQ(Figure().GetLastAuxiliaryRows(), 600);
    const int arena = Figure().GetAuxiliaryArenaFloats();
    EXPECT_GE(arena, 600 * 600) << "the matrix alone is 1.4 MB";
    Step();
    EXPECT_EQ(Figure().GetAuxiliaryArenaFloats(), arena) << "kept, not grown again";
    const zkAFBody* last = Figure().GetBody(199);
    EXPECT_NEAR(last->current->worldOrigin.z, 120.0f - 199.5f, 0.5f) << "the chain holds together";
}

TEST_F(AFLarge, RowsPastTheCapLeaveTheStepWithOneWarning) {
    AllAuxiliaryChain(350);
    Step();
    EXPECT_EQ(Figure().GetLastAuxiliaryRows(), 1023) << "341 whole joints of 3 rows";
    const std::string warning = "9 auxiliary constraints left out of this step";
    const size_t first = Output().find(warning);
    ASSERT_NE(first, std::string::npos) << Output();
    EXPECT_EQ(Output().find(warning, first + 1), std::string::npos);
}

TEST_F(AFLarge, TheCapWarningComesOncePerFigureUntilItDropsUnderTheCap) {
    AllAuxiliaryChain(350);
    const std::string warning = "auxiliary constraints left out of this step";
    const auto warnings = [&] {
        int count = 0;
        for (size_t at = Output().find(warning); at != std::string::npos; at = Output().find(warning, at + 1)) {
            count++;
        }
        return count;
    };
    Step(5);
    EXPECT_EQ(warnings(), 1) << "five steps over the cap";
    // With the linear-time trees every joint is primary, and the step is under the cap.
    useLinearTime.Set("1");
    Step(2);
    EXPECT_LT(Figure().GetLastAuxiliaryRows(), 1000);
    EXPECT_EQ(warnings(), 1);
    useLinearTime.Set("0");
    Step(3);
    EXPECT_EQ(Figure().GetLastAuxiliaryRows(), 1023);
    EXPECT_EQ(warnings(), 2) << "over the cap again";
}

}  // namespace
