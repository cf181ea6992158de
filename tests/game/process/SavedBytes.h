#ifndef TESTS_GAME_PROCESS_SAVEDBYTES_H
#define TESTS_GAME_PROCESS_SAVEDBYTES_H

// Saves of the engine's runs compared byte for byte, but for what a load
// makes anew by design.

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "game/props/BrittleFracture.h"

namespace savedbytes {

// Names a load gives anew by design, each with the reason: the saved string that starts with the prefix is left out of
// the comparison of saves.
inline const std::vector<std::pair<std::string, std::string>> RENAMED_ON_LOAD = {
    {zkBrittleFracture::MODEL_NAME_PREFIX,
     "a glass pane names the model it builds from its shards with a module-wide count, so each load takes the next"},
};

// The save without its trailing checksum and with each string the list names replaced by its prefix. Every other
// byte is compared: a checksum over equal bytes is equal.
inline std::string Comparable(const std::string& save) {
    const size_t trailer = 8;  // the checksum's tag and value
    std::string body = save.substr(0, save.size() >= trailer ? save.size() - trailer : 0);
    for (const auto& [prefix, reason] : RENAMED_ON_LOAD) {
        for (size_t at = body.find(prefix); at != std::string::npos && at >= 4; at = body.find(prefix, at + 1)) {
            uint32_t length = 0;
            for (int byte = 3; byte >= 0; byte--) {
                length = length << 8 | static_cast<unsigned char>(body[at - 4 + byte]);
            }
            if (length >= prefix.size() && at + length <= body.size()) {
                body.replace(at - 4, length + 4, prefix);
            }
        }
    }
    return body;
}

// Where two comparable saves first differ: the shorter one's size when one is the start of the other, -1 when they
// are equal.
inline long FirstDifference(const std::string& a, const std::string& b) {
    if (a == b) {
        return -1;
    }
    return static_cast<long>(std::mismatch(a.begin(), a.end(), b.begin(), b.end()).first - a.begin());
}

// The commands that go on one frame past a save, twice: in the game that saved it and in a game loaded from it. The
// save is the second of its frame, so the first one's "Game saved" on the player's screen is in it, as it is in the
// game that goes on. The saves the frames end in are named "<name>_on" and "<name>_loaded_on".
inline std::string OneFrameOn(const std::string& name) {
    return "saveGame " + name + "_told\nsaveGame " + name + "\nwait 1\nsaveGame " + name + "_on\nloadGame " + name +
           "\nwait 1\nsaveGame " + name + "_loaded_on\n";
}

}  // namespace savedbytes

#endif
