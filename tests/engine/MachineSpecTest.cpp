#include <gtest/gtest.h>

#include <string>

#include "framework/common/CommonCVars.h"
#include "tests/engine/EngineFixture.h"

namespace {

class MachineSpec : public EngineTest {
protected:
    int Classify(double mhz, int systemMB, int videoMB) {
        platform.processorHz = mhz * 1e6;
        platform.systemMB = systemMB;
        platform.videoMB = videoMB;
        subject->DetectMachineSpec();
        return com_machineSpec.GetInteger();
    }
    std::string Value(const char* name) { return cvars->GetString(name); }
};

TEST_F(MachineSpec, TheFirstLevelWhoseConditionsHoldIsChosen) {
    struct Case {
        double mhz;
        int systemMB;
        int videoMB;
        int level;
    };
    const Case cases[] = {
        {3000, 32768, 8192, 3},
        {2400, 32768, 8192, 2},
        {2000, 8192, 3072, 1},   // 2000 MHz is 1.99999994 GHz in single precision
        {2001, 8192, 3072, 2},
        {2500, 32768, 8192, 2},  // 2.49999993 GHz
        {2501, 16384, 6144, 3},
        {1600, 8192, 4096, 0},   // 1.59999995 GHz
        {1601, 4096, 1536, 1},
        {1601, 4095, 1536, 0},
        {0, 65536, 16384, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Classify(c.mhz, c.systemMB, c.videoMB), c.level) << c.mhz << " MHz";
    }
    EXPECT_EQ(com_videoRam.GetInteger(), 16384);
}

TEST_F(MachineSpec, DetectionReportsTheFiguresAndTheLevel) {
    Classify(3000, 32768, 8192);
    EXPECT_TRUE(Said("Detected"));
    EXPECT_TRUE(Said(" \t3.00 GHz CPU"));
    EXPECT_TRUE(Said("\t32768 MB of System memory"));
    EXPECT_TRUE(Said("\t8192 MB of Video memory on an optimal video architecture"));
    EXPECT_TRUE(Said("This system qualifies for Ultra quality!"));
}

TEST_F(MachineSpec, UltraPresetOnABigMachine) {
    Classify(3000, 32768, 8192);
    subject->ApplyMachineSpec();
    EXPECT_EQ(Value("r_mode"), "6");
    EXPECT_EQ(Value("image_anisotropy"), "8");
    EXPECT_EQ(Value("image_downSize"), "0");
    EXPECT_EQ(Value("image_useCompression"), "0");
    EXPECT_EQ(Value("com_purgeAll"), "0");
    EXPECT_EQ(Value("r_forceLoadImages"), "0");
    EXPECT_EQ(Value("r_multiSamples"), "0");
    EXPECT_EQ(Value("g_decals"), "1");
    EXPECT_NE(cvars->Find("image_downSize")->GetFlags() & CVAR_ARCHIVE, 0);
}

TEST_F(MachineSpec, SmallMemoryOverridesThePreset) {
    Classify(3000, 32768, 8192);
    platform.systemMB = 3000;
    platform.videoMB = 1024;
    subject->ApplyMachineSpec();
    EXPECT_EQ(Value("r_mode"), "6");
    EXPECT_EQ(Value("image_downSize"), "1");
    EXPECT_EQ(Value("image_downSizeLimit"), "256");
    EXPECT_EQ(Value("image_ignoreHighQuality"), "1");
    EXPECT_EQ(Value("s_maxSamples"), "1");
    EXPECT_EQ(Value("com_purgeAll"), "1");
    EXPECT_EQ(Value("r_forceLoadImages"), "1");
}

TEST_F(MachineSpec, UndetectedAndLowLevelsTakeTheLowPreset) {
    platform.systemMB = 8192;
    platform.videoMB = 4096;
    com_machineSpec.SetInteger(-1);
    subject->ApplyMachineSpec();
    EXPECT_EQ(Value("r_mode"), "0");
    EXPECT_EQ(Value("image_anisotropy"), "0");
    EXPECT_EQ(Value("image_downSize"), "1");
    EXPECT_EQ(Value("image_useNormalCompression"), "2");
    EXPECT_EQ(cvars->Find("image_forceDownSize"), nullptr);
}

TEST_F(MachineSpec, MediumLeavesHighQualityAndSoundLimitsAlone) {
    platform.systemMB = 8192;
    platform.videoMB = 4096;
    com_machineSpec.SetInteger(1);
    // The sound system declares its sample limit; the preset must leave it as it was.
    const std::string samplesBefore = cvars->Find("s_maxSamples") != nullptr ? Value("s_maxSamples") : "";
    subject->ApplyMachineSpec();
    EXPECT_EQ(Value("r_mode"), "2");
    EXPECT_EQ(Value("image_anisotropy"), "1");
    EXPECT_EQ(cvars->Find("image_ignoreHighQuality"), nullptr);
    EXPECT_EQ(cvars->Find("s_maxSamples") != nullptr ? Value("s_maxSamples") : "", samplesBefore);
}

}  // namespace
