#ifndef GAME_STANDINS_THREAD_H
#define GAME_STANDINS_THREAD_H

// Stand-in for the script thread until the script system is built: its type
// record (the network-client event filter lets threads through) and the
// running thread, which is always none because no script runs yet.

#include "game/gamesys/Class.h"

class zkThread : public zkClass {
    ZK_CLASS_PROTOTYPE(zkThread)

public:
    // The thread the interpreter is running; null outside script execution.
    static zkThread* CurrentThread() { return nullptr; }
};

#endif
