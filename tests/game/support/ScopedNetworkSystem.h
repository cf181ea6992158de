#ifndef TESTS_GAME_SUPPORT_SCOPEDNETWORKSYSTEM_H
#define TESTS_GAME_SUPPORT_SCOPEDNETWORKSYSTEM_H

// A test's own network system in place of the game's: the guard puts the one it replaced back when it goes, so
// a failed assertion that leaves a test early leaves no pointer to a fake that is gone. A fixture whose set-up
// binds the game anew (which resets the pointer) holds an idle guard and swaps after that binding.

#include "framework/NetworkSystem.h"

class ScopedNetworkSystem {
public:
    ScopedNetworkSystem() = default;
    explicit ScopedNetworkSystem(zkNetworkSystem& fake) { Use(fake); }
    ~ScopedNetworkSystem() { Restore(); }
    ScopedNetworkSystem(const ScopedNetworkSystem&) = delete;
    ScopedNetworkSystem& operator=(const ScopedNetworkSystem&) = delete;

    // Sets the fake; the one in place before the guard's first swap is what it puts back.
    void Use(zkNetworkSystem& fake) {
        if (!swapped) {
            saved = networkSystem;
            swapped = true;
        }
        networkSystem = &fake;
    }
    // Puts the replaced network system back; nothing when none was replaced.
    void Restore() {
        if (swapped) {
            networkSystem = saved;
            swapped = false;
        }
    }

private:
    zkNetworkSystem* saved = nullptr;
    bool swapped = false;
};

#endif
