#ifndef TESTS_GAME_SUPPORT_SOUNDSERVICE_H
#define TESTS_GAME_SUPPORT_SOUNDSERVICE_H

// The engine's sound system for game tests, beside the engine's collision
// manager in the same shared library (see CollisionService.h): one real
// sound world on OpenAL's null device, its shaders declared by the files
// on the services StartCollisionService was given (declared before that
// start), its samples read through the same file system. Every start and
// stop is printed through the host's common.

class zkSoundShader;
class zkSoundWorld;

extern "C" {
// Starts the sound system (after StartCollisionService) on OpenAL's null
// device and returns a fresh sound world.
zkSoundWorld* StartSoundService();
// The engine's sound shader of that name; null when none is declared.
const zkSoundShader* SoundServiceShader(const char* name);
// Frees the world and shuts the sound system down (before StopCollisionService).
void StopSoundService();
}

#endif
