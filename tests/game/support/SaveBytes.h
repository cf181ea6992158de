#ifndef TESTS_GAME_SUPPORT_SAVEBYTES_H
#define TESTS_GAME_SUPPORT_SAVEBYTES_H

// A whole saved game as bytes in memory, and loading such bytes back into a
// map, for fixtures that save, tamper and load.

#include <string>

#include "baselib/core/Exception.h"
#include "baselib/file/File_Memory.h"
#include "game/GameLocal.h"

inline std::string SaveGameBytes() {
    zkFile_Memory file("save");
    gameLocal.WriteSaveGame(&file);
    return std::string(file.GetDataPtr(), file.Length());
}

// The game error a load raises ("" when it loads, "load refused" when refused).
inline std::string LoadGameBytes(const char* mapName, zkRenderWorld* renderWorld, zkSoundWorld* soundWorld,
                                 const std::string& bytes) {
    zkFile_Memory file("save", bytes.data(), static_cast<int>(bytes.size()));
    try {
        return gameLocal.InitFromSaveGame(mapName, renderWorld, soundWorld, &file) ? "" : "load refused";
    } catch (const zkException& error) {
        return error.error;
    }
}

#endif
