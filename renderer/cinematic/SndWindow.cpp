/*
 * Keeps only a flag from the opening name, compared without regard to case, and forwards each
 * picture request with that flag to a replaceable function that starts out valid.
 */
#include "renderer/cinematic/SndWindow.h"

#include <strings.h>

namespace {

cinematicFrame_t EmptySoundPicture(int, bool) {
    return {};
}

}  // namespace

cinematicFrame_t (*R_SoundImageForTime)(int milliseconds, bool waveform) = EmptySoundPicture;

bool zkSndWindow::InitFromFile(const char* name, bool) {
    showWaveform = strcasecmp(name, "waveform") == 0;
    return true;
}

int zkSndWindow::AnimationLength() {
    return -1;
}

cinematicFrame_t zkSndWindow::ImageForTime(int milliseconds) {
    return R_SoundImageForTime(milliseconds, showWaveform);
}
