// Classification of the machine into a quality level and the preset of
// image, renderer, sound and game cvars for each level. Every setting is
// archived, so it reaches the user's configuration with the next write-back.

#include "framework/CommonLocal.h"
#include "framework/common/CommonCVars.h"
#include "sys/platform/CommonPlatform.h"
#include "framework/common/EngineServices.h"

namespace {

// Rates the machine and turns the rating into cvar settings, in two separate steps.
// DetectMachineSpec measures processor, memory and video architecture and stores the level in
// com_machineSpec; ApplyMachineSpec reads that cvar back, so a level put there by other means is
// applied in the same way. Applying starts with the preset of the level and then lets memory
// limits and video architecture overwrite parts of it, so the order of those writes decides the
// final values.
enum zkMachineSpec : int {
    MACHINE_SPEC_LOW = 0,
    MACHINE_SPEC_MEDIUM = 1,
    MACHINE_SPEC_HIGH = 2,
    MACHINE_SPEC_ULTRA = 3,
};

// The single-precision factor, applied in double precision: clocks just at a
// round figure fall below it (2500 MHz gives 2.49999993 GHz).
constexpr double HZ_TO_GHZ = static_cast<double>(1e-9f);

// One row of requirements, all of which must hold; the minimums are inclusive.
struct MachineSpecRule {
    int level;
    double minGHz;
    int minVideoMB;
    int minSystemMB;
    bool needsOptimalArchitecture;
    const char* message;
};

// Ordered from best to worst, since the first matching row wins; a lower level placed earlier
// would hide the ones after it. A 3 GHz machine with 4096 MB of video memory, 16384 MB of system
// memory and an optimal architecture misses Ultra on video memory and gets High. With a less than
// optimal architecture it would get Medium.
constexpr MachineSpecRule MACHINE_SPEC_RULES[] = {
    {MACHINE_SPEC_ULTRA, 2.5f, 6144, 16384, true, "This system qualifies for Ultra quality!\n"},
    {MACHINE_SPEC_HIGH, 2.0f, 3072, 8192, true, "This system qualifies for High quality!\n"},
    {MACHINE_SPEC_MEDIUM, static_cast<double>(1.6f), 1536, 4096, false, "This system qualifies for Medium quality.\n"},
};
constexpr const char* LOW_QUALITY_MESSAGE = "This system qualifies for Low quality.\n";

// Below these the down-size and memory reductions apply.
constexpr int SMALL_VIDEO_RAM_MB = 2048;
// Both limits are compared with less-than, so a machine with exactly 2048 MB of video or 4096 MB
// of system memory is not reduced.
constexpr int SMALL_SYSTEM_RAM_MB = 4096;

// The sound system's limit on the samples each sound shader loads; the
// presets cap it on small machines.
constexpr const char* SAMPLES_PER_SOUND_SHADER = "s_maxSamples";

// ApplyMachineSpec and the presets write through these three helpers, so that no setting misses
// the archive flag.
void SetArchivedInt(const char* name, int value) {
    cvarSystem->SetInteger(name, value, CVAR_ARCHIVE);
}

void SetArchivedBool(const char* name, bool value) {
    cvarSystem->SetBool(name, value, CVAR_ARCHIVE);
}

void SetArchivedString(const char* name, const char* value) {
    cvarSystem->SetString(name, value, CVAR_ARCHIVE);
}

// The two levels share everything but three settings: Ultra turns off precompressed textures and
// texture compression and takes a different r_mode.
void ApplyUltraOrHighPreset(bool ultra) {
    SetArchivedString("image_filter", "GL_LINEAR_MIPMAP_LINEAR");
    SetArchivedInt("image_anisotropy", 1);
    SetArchivedInt("image_lodbias", 0);
    SetArchivedInt("image_forceDownSize", 0);
    SetArchivedInt("image_roundDown", 1);
    SetArchivedInt("image_preload", 1);
    SetArchivedInt("image_useAllFormats", 1);
    SetArchivedInt("image_usePrecompressedTextures", ultra ? 0 : 1);
    SetArchivedInt("image_useCompression", ultra ? 0 : 1);
    SetArchivedInt("image_downsize", 0);
    // Replaces the 1 written above, so both levels end with 8.
    SetArchivedInt("image_anisotropy", 8);
    SetArchivedInt("image_downSizeSpecular", 0);
    SetArchivedInt("image_downSizeBump", 0);
    SetArchivedInt("image_downSizeSpecularLimit", 64);
    SetArchivedInt("image_downSizeBumpLimit", 256);
    SetArchivedInt("image_ignoreHighQuality", 0);
    SetArchivedInt(SAMPLES_PER_SOUND_SHADER, 0);
    SetArchivedInt("image_useNormalCompression", 0);
    SetArchivedInt("r_mode", ultra ? 6 : 3);
}

void ApplyMediumPreset() {
    SetArchivedString("image_filter", "GL_LINEAR_MIPMAP_LINEAR");
    SetArchivedInt("image_anisotropy", 1);
    SetArchivedInt("image_lodbias", 0);
    SetArchivedInt("image_forceDownSize", 0);
    SetArchivedInt("image_roundDown", 1);
    SetArchivedInt("image_preload", 1);
    SetArchivedInt("image_useAllFormats", 1);
    SetArchivedInt("image_usePrecompressedTextures", 1);
    SetArchivedInt("image_useCompression", 1);
    SetArchivedInt("image_downSize", 0);
    SetArchivedInt("image_downSizeSpecular", 0);
    SetArchivedInt("image_downSizeBump", 0);
    SetArchivedInt("image_downSizeSpecularLimit", 64);
    SetArchivedInt("image_downSizeBumpLimit", 256);
    SetArchivedInt("image_useNormalCompression", 2);
    SetArchivedInt("r_mode", 2);
}

void ApplyLowPreset() {
    SetArchivedString("image_filter", "GL_LINEAR_MIPMAP_LINEAR");
    SetArchivedInt("image_anisotropy", 1);
    SetArchivedInt("image_lodbias", 0);
    SetArchivedInt("image_roundDown", 1);
    SetArchivedInt("image_preload", 1);
    SetArchivedInt("image_useAllFormats", 1);
    SetArchivedInt("image_usePrecompressedTextures", 1);
    SetArchivedInt("image_useCompression", 1);
    SetArchivedInt("image_downSize", 1);
    SetArchivedInt("image_anisotropy", 0);
    SetArchivedInt("image_downSizeSpecular", 1);
    SetArchivedInt("image_downSizeBump", 1);
    SetArchivedInt("image_downSizeSpecularLimit", 64);
    SetArchivedInt("image_downSizeBumpLimit", 256);
    SetArchivedInt("image_ignoreHighQuality", 1);
    SetArchivedInt(SAMPLES_PER_SOUND_SHADER, 1);
    SetArchivedInt("image_useNormalCompression", 2);
    SetArchivedInt("r_mode", 0);
}

}  // namespace

// Only records the level and the video memory; no quality setting changes until ApplyMachineSpec
// runs.
void zkCommonLocal::DetectMachineSpec() {
    const double ghz = CommonPlatform().ProcessorHz() * HZ_TO_GHZ;
    const int videoMB = CommonPlatform().VideoRamMB();
    const int systemMB = CommonPlatform().SystemRamMB();
    bool lessThanOptimal = false;
    bool preferNormalCompression = false;
    renderSystem->GetVideoArchitectureFlags(lessThanOptimal, preferNormalCompression);

    // The clock is rounded for display: a 2500 MHz processor prints as 2.50 GHz and still falls
    // just short of the 2.5 that Ultra asks for.
    Printf("Detected\n \t%.2f GHz CPU\n\t%i MB of System memory\n\t%i MB of Video memory on %s\n\n", ghz, systemMB,
           videoMB, lessThanOptimal ? "a less than optimal video architecture" : "an optimal video architecture");

    // Low has no row in the table; it is what remains when none matches.
    int level = MACHINE_SPEC_LOW;
    const char* message = LOW_QUALITY_MESSAGE;
    for (const MachineSpecRule& rule : MACHINE_SPEC_RULES) {
        if (ghz >= rule.minGHz && videoMB >= rule.minVideoMB && systemMB >= rule.minSystemMB &&
            (!rule.needsOptimalArchitecture || !lessThanOptimal)) {
            level = rule.level;
            message = rule.message;
            break;
        }
    }
    Printf("%s", message);
    com_machineSpec.SetInteger(level);
    com_videoRam.SetInteger(videoMB);
}

// Writes the preset first and the corrections after it. Memory is measured afresh here instead of
// being read from com_videoRam.
void zkCommonLocal::ApplyMachineSpec() {
    const int level = com_machineSpec.GetInteger();
    if (level == MACHINE_SPEC_ULTRA || level == MACHINE_SPEC_HIGH) {
        ApplyUltraOrHighPreset(level == MACHINE_SPEC_ULTRA);
    } else if (level == MACHINE_SPEC_MEDIUM) {
        ApplyMediumPreset();
    } else {
        // Takes Low and also any number outside the known levels, such as -1 or 7.
        ApplyLowPreset();
    }
    SetArchivedInt("r_multiSamples", 0);

    // Overwrites the preset, so it has to follow it. Even a detected Medium can end up here: 1800
    // MB of video memory passes the 1536 MB minimum but is below 2048, so image_downSize goes from
    // 0 to 1.
    if (CommonPlatform().VideoRamMB() < SMALL_VIDEO_RAM_MB) {
        SetArchivedBool("image_ignoreHighQuality", true);
        SetArchivedInt("image_downSize", 1);
        SetArchivedInt("image_downSizeLimit", 256);
        SetArchivedInt("image_downSizeSpecular", 1);
        SetArchivedInt("image_downSizeSpecularLimit", 64);
        SetArchivedInt("image_downSizeBump", 1);
        SetArchivedInt("image_downSizeBumpLimit", 256);
    }

    // A detected Medium or better has at least 4096 MB, so this applies to a Low machine or to a
    // higher level that was set by other means.
    if (CommonPlatform().SystemRamMB() < SMALL_SYSTEM_RAM_MB) {
        SetArchivedBool("image_ignoreHighQuality", true);
        SetArchivedInt(SAMPLES_PER_SOUND_SHADER, 1);
        SetArchivedInt("image_downSize", 1);
        SetArchivedInt("image_downSizeLimit", 256);
        SetArchivedInt("image_downSizeSpecular", 1);
        SetArchivedInt("image_downSizeSpecularLimit", 64);
        SetArchivedBool("com_purgeAll", true);
        SetArchivedBool("r_forceLoadImages", true);
    } else {
        // Written explicitly because the settings are archived: without this, a true saved earlier
        // would outlast a memory upgrade.
        SetArchivedBool("com_purgeAll", false);
        SetArchivedBool("r_forceLoadImages", false);
    }

    bool lessThanOptimal = false;
    bool preferNormalCompression = false;
    renderSystem->GetVideoArchitectureFlags(lessThanOptimal, preferNormalCompression);
    for (const char* name : {"g_decals", "g_projectileLights", "g_doubleVision", "g_muzzleFlash"}) {
        // Sets the four game effects in both directions, so they come back on when the video
        // architecture is no longer reported as less than optimal.
        SetArchivedBool(name, !lessThanOptimal);
    }
    // Comes last because every preset writes this cvar as well; the renderer's preference replaces
    // the preset's 0 or 2.
    if (preferNormalCompression) {
        SetArchivedInt("image_useNormalCompression", 1);
    }
}
