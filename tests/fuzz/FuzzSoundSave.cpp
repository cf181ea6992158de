// Sound world save games: the input is a saved world state as another
// player's save game might hold it. Whatever it holds, the restored world
// keeps at most 16 channels per emitter and no more emitters than a saved
// world may bring, and it can be saved again.
//
// Input: the stream's bytes.

#include <cstdint>

#include "baselib/file/File_Memory.h"
#include "framework/Common.h"
#include "framework/DeclManager.h"
#include "sound/SoundWorldLocal.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ResetHost();
    common = &TestHost().common;
    // Shader names resolve to nothing: restored channels then have no sample.
    declManager = &TestHost().declManager;
    zkSoundWorldLocal world(nullptr);
    zkFile_Memory file("save", reinterpret_cast<const char*>(data), static_cast<int>(size));
    fuzz::RunRefusable([&] { world.ReadFromSaveGame(&file); });
    fuzz::FuzzCheck(world.NumEmitters() >= 1, "the local emitter exists");
    fuzz::FuzzCheck(world.NumEmitters() <= zkSoundWorldLocal::MAX_SAVED_EMITTERS, "emitters within the cap");
    for (int i = 1; i < world.NumEmitters(); i++) {
        const auto* emitter = static_cast<const zkSoundEmitterLocal*>(world.EmitterForIndex(i));
        fuzz::FuzzCheck(emitter->NumChannels() <= zkSoundEmitterLocal::MAX_CHANNELS, "channels within 16");
    }
    zkFile_Memory again("again");
    world.WriteToSaveGame(&again);
    return 0;
}
