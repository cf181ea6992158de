#ifndef FRAMEWORK_STANDINS_GAMESOUNDWORLDSTANDIN_H
#define FRAMEWORK_STANDINS_GAMESOUNDWORLDSTANDIN_H

// The session's game sound world, which GUI sounds play in, published for
// the GUI code on the floors below the session: the session sets it when it
// allocates the world and clears it when it frees it. Null outside a session
// (tools, most tests); users check it and play nothing then.

class zkSoundWorld;

extern zkSoundWorld* gameSoundWorld;

#endif
