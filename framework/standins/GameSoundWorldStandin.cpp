/*
 * Defines the shared world pointer, which starts out null.
 */
#include "framework/standins/GameSoundWorldStandin.h"

zkSoundWorld* gameSoundWorld = nullptr;
