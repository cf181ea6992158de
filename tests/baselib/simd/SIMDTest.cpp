/*
 * Checks which SIMD processor gets selected and what selecting it prints, using the process-wide
 * simdProcessor and zkSIMD::generic pointers. Each test holds a zkProcessorScope, so a processor
 * exists before its body runs. The tests change those globals and the shared test host, so each
 * has to leave a usable processor behind for whatever runs next.
 */
#include <string>

#include <gtest/gtest.h>

#include "baselib/simd/SIMD.h"
#include "baselib/simd/SIMDProcessor.h"
#include "baselib/simd/SIMD_Generic.h"
#include "sys/Sys.h"
#include "tests/baselib/simd/ProcessorScope.h"
#include "tests/support/TestHost.h"

namespace {

// Restores the test host's processor features, which the host's reset keeps.
class SIMDSelectionTest : public testing::Test {
protected:
    // Runs before the members are destroyed, so savedFeatures is still readable and the processor
    // still exists here.
    void TearDown() override { TestHost().sys.processorFeatures = savedFeatures; }

    zkProcessorScope processor;
    const int savedFeatures = TestHost().sys.processorFeatures;
};

TEST_F(SIMDSelectionTest, InitInstallsTheGenericProcessor) {
    ASSERT_NE(simdProcessor, nullptr);
    EXPECT_EQ(simdProcessor, zkSIMD::generic);
    EXPECT_STREQ(simdProcessor->GetName(), "generic code");
    EXPECT_EQ(simdProcessor->features, CPUID_GENERIC);
}

TEST_F(SIMDSelectionTest, InitProcessorKeepsTheCurrentGenericQuietly) {
    zkSIMDProcessor* const before = simdProcessor;
    for (bool forceGeneric : {false, true}) {
        zkSIMD::InitProcessor("tolm", forceGeneric);
        EXPECT_EQ(simdProcessor, before);
    }
    EXPECT_EQ(TestHost().common.Output(), "");
}

TEST_F(SIMDSelectionTest, InitProcessorAnnouncesANewSelection) {
    zkSIMDProcessor* const before = simdProcessor;
    // Only the current pointer is cleared; the generic object stays alive, so getting the same
    // address back shows that it was reused.
    simdProcessor = nullptr;
    zkSIMD::InitProcessor("game", false);
    EXPECT_EQ(simdProcessor, before);
    EXPECT_EQ(TestHost().common.Output(), "game using generic code for SIMD processing\n");
}

TEST_F(SIMDSelectionTest, InitProcessorSwitchesFloatingPointModesEveryTime) {
    struct Case {
        int features;
        std::string output;
    };
    const Case cases[] = {
        {CPUID_INTEL, ""},
        {CPUID_INTEL | CPUID_FTZ, "enabled Flush-To-Zero mode\n"},
        {CPUID_INTEL | CPUID_DAZ, "enabled Denormals-Are-Zero mode\n"},
        {CPUID_INTEL | CPUID_FTZ | CPUID_DAZ, "enabled Flush-To-Zero mode\nenabled Denormals-Are-Zero mode\n"},
    };
    for (const Case& c : cases) {
        TestHost().sys.processorFeatures = c.features;
        // Run 0 leaves the choice open and run 1 forces generic. The processor is the same in
        // both, yet the mode lines must appear each time.
        for (int run = 0; run < 2; run++) {
            TestHost().common.Clear();
            zkSIMD::InitProcessor("tolm", run == 1);
            EXPECT_EQ(TestHost().common.Output(), c.output) << "features " << c.features << " run " << run;
        }
    }
}

TEST(SIMDLifecycle, ShutdownThenInitGivesAWorkingProcessor) {
    zkProcessorScope processor;
    zkSIMD::Shutdown();
    EXPECT_EQ(simdProcessor, nullptr);
    EXPECT_EQ(zkSIMD::generic, nullptr);

    // Balances the Shutdown above: the scope decided on ownership at construction, so it either
    // removes this new processor or leaves it for later tests.
    zkSIMD::Init();
    ASSERT_NE(simdProcessor, nullptr);
    float sum[2];
    const float a[2] = {1.0f, 2.0f};
    const float b[2] = {10.0f, 20.0f};
    simdProcessor->Add(sum, a, b, 2);
    // 1 + 10 and 2 + 20 are exact in float, so plain equality is enough.
    EXPECT_EQ(sum[0], 11.0f);
    EXPECT_EQ(sum[1], 22.0f);
}

}  // namespace
