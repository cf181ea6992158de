/*
 * Brings up the engine's sound system on a silent device and hands its one sound world to the
 * caller. The environment is set before Init, because OpenAL reads it when it first loads. The
 * world is kept here from start to stop, so that stopping can free it; each start belongs with one
 * stop.
 */
#include "tests/game/support/SoundService.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "framework/decl/DeclManagerLocal.h"
#include "sound/SoundCVars.h"
#include "sound/SoundSystemLocal.h"

#define ZK_SERVICE_EXPORT __attribute__((visibility("default")))

namespace {

zkSoundWorld* serviceWorld = nullptr;

// OpenAL reads its drivers once per process: the null device, with an
// empty configuration so that no user or machine setting reaches it.
void ChooseNullDevice() {
    // The file is written once per process, on the first start, and later starts reuse the path;
    // with TMPDIR unset it is /tmp/game-tests-alsoft.conf.
    static const std::string conf = [] {
        const char* folder = std::getenv("TMPDIR");
        std::string path = std::string(folder != nullptr ? folder : "/tmp") + "/game-tests-alsoft.conf";
        if (FILE* file = std::fopen(path.c_str(), "w"); file != nullptr) {
            std::fputs("[general]\n", file);
            std::fclose(file);
        }
        return path;
    }();
    setenv("ALSOFT_DRIVERS", "null", 1);
    setenv("ALSOFT_CONF", conf.c_str(), 1);
}

}  // namespace

extern "C" ZK_SERVICE_EXPORT zkSoundWorld* StartSoundService() {
    ChooseNullDevice();
    s_noSound.SetBool(false);
    s_showStartSound.SetBool(true);
    soundSystemLocal.Init();
    serviceWorld = soundSystemLocal.AllocSoundWorld(nullptr);
    soundSystemLocal.SetPlayingSoundWorld(serviceWorld);
    return serviceWorld;
}

extern "C" ZK_SERVICE_EXPORT const zkSoundShader* SoundServiceShader(const char* name) {
    return declManagerLocal.FindSoundShader(name, false);
}

extern "C" ZK_SERVICE_EXPORT void StopSoundService() {
    soundSystemLocal.Shutdown();
    if (serviceWorld != nullptr) {
        soundSystemLocal.FreeSoundWorld(serviceWorld);
        serviceWorld = nullptr;
    }
    soundSystemLocal.SetPlayingSoundWorld(nullptr);
}
