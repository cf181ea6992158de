/*
 * Checks how the machine's figures become a quality level and how that level becomes cvar values.
 * Classify writes processor speed and memory into the fake platform and runs detection, which
 * leaves the level in com_machineSpec; ApplyMachineSpec then works from that level, the memory
 * sizes and the render system's architecture flags. Tests of the presets alone set com_machineSpec
 * themselves and skip detection.
 */
#include <gtest/gtest.h>

#include <string>

#include "framework/common/CommonCVars.h"
#include "framework/common/EngineServices.h"
#include "tests/engine/EngineFixture.h"
#include "tests/support/NullRenderSystem.h"

namespace {

// Reports the video-architecture flags the test chooses.
class ArchitectureRenderSystem : public zkNullRenderSystem {
public:
    void GetVideoArchitectureFlags(bool& lessThan, bool& preferNormal) override {
        lessThan = lessThanOptimal;
        preferNormal = preferNormalCompression;
    }
    bool lessThanOptimal = false;
    bool preferNormalCompression = false;
};

class MachineSpec : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        savedRender = renderSystem;
        renderSystem = &render;
    }
    void TearDown() override {
        renderSystem = savedRender;
        EngineTest::TearDown();
    }
    ArchitectureRenderSystem render;
    zkRenderSystem* savedRender = nullptr;

    int Classify(double mhz, int systemMB, int videoMB) {
        // The platform reports Hz while the tables below use MHz: 3000 becomes 3e9, which
        // detection prints as 3.00 GHz.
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
    // Each level needs all three figures. Level 3 holds at 2501 MHz, 16384 MB and 6144 MB, level 2
    // at 2001, 8192 and 3072, level 1 at 1601, 4096 and 1536. One short figure is enough to drop:
    // 2400 MHz with ample memory gives 2, and 4095 MB of system memory gives 0. The rounding
    // matters because 2000, 2500 and 1600 MHz fall just under their limits.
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
    // Detection stores the video memory too; this is the last case's figure.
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
    // The flag marks the preset's choice as one to keep in the saved configuration.
    EXPECT_NE(cvars->Find("image_downSize")->GetFlags() & CVAR_ARCHIVE, 0);
}

TEST_F(MachineSpec, SmallMemoryOverridesThePreset) {
    Classify(3000, 32768, 8192);
    // The memory shrinks after detection, so the level stays 3, as r_mode 6 shows, while the
    // reductions follow the figures that ApplyMachineSpec finds now.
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
    // -1 is no level that detection gives in these tests, yet it gets the low preset. 4096 MB of
    // video memory asks for no reduction, so image_downSize 1 comes from the preset itself.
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
    // Not found means that the medium preset never touched the cvar, rather than set it to 0.
    EXPECT_EQ(cvars->Find("image_ignoreHighQuality"), nullptr);
    EXPECT_EQ(cvars->Find("s_maxSamples") != nullptr ? Value("s_maxSamples") : "", samplesBefore);
}

TEST_F(MachineSpec, SmallVideoMemoryDownSizesEveryLevel) {
    struct Case {
        int level;
        int videoMB;
        const char* downSize;
    };
    // Plenty of system memory, so only the video memory can ask for the reductions.
    const Case cases[] = {
        {3, 1024, "1"}, {2, 1024, "1"}, {1, 1024, "1"}, {0, 1024, "1"}, {-1, 2047, "1"},
        {3, 2048, "0"}, {2, 2048, "0"}, {1, 2048, "0"},
    };
    for (const Case& c : cases) {
        platform.systemMB = 32768;
        platform.videoMB = c.videoMB;
        com_machineSpec.SetInteger(c.level);
        subject->ApplyMachineSpec();
        const std::string where = "level " + std::to_string(c.level) + ", " + std::to_string(c.videoMB) + " MB";
        EXPECT_EQ(Value("image_downSize"), c.downSize) << where;
        EXPECT_EQ(Value("image_downSizeSpecular"), c.downSize) << where;
        EXPECT_EQ(Value("image_downSizeBump"), c.downSize) << where;
        EXPECT_EQ(Value("image_downSizeSpecularLimit"), "64") << where;
        EXPECT_EQ(Value("image_downSizeBumpLimit"), "256") << where;
        // These two answer to system memory, which is ample here, so little video memory must not
        // switch them on.
        EXPECT_EQ(Value("com_purgeAll"), "0") << where;
        EXPECT_EQ(Value("r_forceLoadImages"), "0") << where;
        if (std::string(c.downSize) == "1") {
            EXPECT_EQ(Value("image_ignoreHighQuality"), "1") << where;
            EXPECT_EQ(Value("image_downSizeLimit"), "256") << where;
        }
    }
}

TEST_F(MachineSpec, ALessThanOptimalArchitectureCapsTheLevelAndTurnsTheEffectsOff) {
    render.lessThanOptimal = true;
    // The same figures give level 3 on an optimal architecture.
    EXPECT_EQ(Classify(3000, 32768, 8192), 1);
    EXPECT_TRUE(Said("\t8192 MB of Video memory on a less than optimal video architecture"));
    EXPECT_TRUE(Said("This system qualifies for Medium quality."));
    subject->ApplyMachineSpec();
    for (const char* name : {"g_decals", "g_projectileLights", "g_doubleVision", "g_muzzleFlash"}) {
        EXPECT_EQ(Value(name), "0") << name;
        EXPECT_NE(cvars->Find(name)->GetFlags() & CVAR_ARCHIVE, 0) << name;
    }

    // The level remains 1, so the effects come back through the flag alone, which ApplyMachineSpec
    // takes into account on each of these calls.
    render.lessThanOptimal = false;
    subject->ApplyMachineSpec();
    for (const char* name : {"g_decals", "g_projectileLights", "g_doubleVision", "g_muzzleFlash"}) {
        EXPECT_EQ(Value(name), "1") << name;
    }
}

TEST_F(MachineSpec, PreferredNormalCompressionOverridesThePreset) {
    platform.systemMB = 32768;
    platform.videoMB = 8192;
    for (int level : {3, 1}) {
        com_machineSpec.SetInteger(level);
        render.preferNormalCompression = false;
        subject->ApplyMachineSpec();
        // The preset's own value is 0 for level 3 and 2 for level 1; the preference replaces
        // either with 1.
        EXPECT_EQ(Value("image_useNormalCompression"), level == 3 ? "0" : "2") << level;
        render.preferNormalCompression = true;
        subject->ApplyMachineSpec();
        EXPECT_EQ(Value("image_useNormalCompression"), "1") << level;
    }
}

}  // namespace
