#ifndef FRAMEWORK_STANDINS_GAMESOUNDWORLDSTANDIN_H
#define FRAMEWORK_STANDINS_GAMESOUNDWORLDSTANDIN_H

// Stand-in until the session owns its sound worlds: the game world's
// pointer, which GUI sounds play in. It stays null until something installs
// a world; users check it and play nothing without one. The session
// replaces this file with its own declaration.

class zkSoundWorld;

extern zkSoundWorld* gameSoundWorld;

#endif
