// The RoQ player on untrusted files. The first input byte chooses looping
// and the clock's step; the rest is the file. The player is asked for
// frames forwards, then backwards (a rewind), after a reset; every frame it
// hands out must be as large as it says, and the file is closed with it.

#include <cstdint>
#include <memory>

#include "framework/FileSystem.h"
#include "renderer/cinematic/CinematicLocal.h"
#define FUZZ_OWN_START
#include "tests/fuzz/FuzzSupport.h"

namespace {

constexpr int FRAME_REQUESTS = 24;

void CheckFrame(const cinematicFrame_t& frame) {
    if (frame.image == nullptr) {
        return;
    }
    fuzz::FuzzCheck(frame.imageWidth > 0 && frame.imageHeight > 0, "a frame has a size");
    fuzz::FuzzCheck(frame.imageWidth % 16 == 0 && frame.imageHeight % 16 == 0, "whole macroblocks");
    // Touch the last byte: ASan reports a frame smaller than its size.
    volatile uint8_t last = frame.image[static_cast<size_t>(frame.imageWidth) * frame.imageHeight * 4 - 1];
    (void)last;
}

void Play(zkCinematic& cinematic, int step) {
    for (int i = 0; i < FRAME_REQUESTS; i++) {
        CheckFrame(cinematic.ImageForTime(i * step));
    }
    cinematic.ResetTime(0);
    for (int i = FRAME_REQUESTS; i > 0; i--) {
        CheckFrame(cinematic.ImageForTime(i * step));
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::Start();
    fileSystem = &TestHost().fileSystem;
    zkCinematic::InitCinematic();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ResetHost();
    TestHost().fileSystem.Clear();
    fuzz::Input input(data, size);
    const uint8_t settings = input.Byte();
    TestHost().fileSystem.AddFile("video/fuzz.roq", input.Rest());
    fuzz::RunRefusable([&] {
        auto cinematic = std::make_unique<zkCinematicLocal>();
        if (cinematic->InitFromFile("fuzz.roq", (settings & 1) != 0)) {
            Play(*cinematic, 1 + (settings >> 1) * 8);
        }
    });
    fuzz::CheckFilesClosed("the video file is closed with its player");
    return 0;
}
