#ifndef UI_MINIGAMES_MINIGAMESUPPORT_H
#define UI_MINIGAMES_MINIGAMESUPPORT_H

// Pieces the arcade minigame windows share: their materials, their sounds
// and their save records.
//
// Save records are written little-endian whatever the machine (through the
// typed zkFile operations). A record is outside input when it is read
// back: the reader stops at the first value the file cannot hold, and
// counts are checked against the bytes left before anything is built.

#include <algorithm>
#include <cstdint>

#include "baselib/math/Vector.h"
#include "baselib/text/Str.h"

class zkFile;
class zkMaterial;

// The material of that name (the decl manager's default when missing),
// marked to sort as GUI drawing. The shared default material keeps its sort.
const zkMaterial* MinigameMaterial(const char* name);

// Plays a sound shader on the game sound world; nothing without one.
void MinigameSound(const char* shader, int channel);


void MinigameWriteInt(zkFile* f, int32_t value);
void MinigameWriteFloat(zkFile* f, float value);
void MinigameWriteBool(zkFile* f, bool value);
// An int32 length, then the characters.
void MinigameWriteString(zkFile* f, const char* text);
void MinigameWriteVec2(zkFile* f, const zkVec2& v);
void MinigameWriteVec3(zkFile* f, const zkVec3& v);
void MinigameWriteVec4(zkFile* f, const zkVec4& v);

// The levels a saved game may be on: 1 and up, far past any played level,
// and small enough that the games' level arithmetic cannot overflow.
constexpr int MINIGAME_MAX_SAVED_LEVEL = 1000000;
inline bool MinigameSavedLevelValid(int level) {
    return level >= 1 && level <= MINIGAME_MAX_SAVED_LEVEL;
}

// Reads a record; once a read fails every later read gives zero values
// and Ok() stays false.
class zkMinigameSaveReader {
public:
    explicit zkMinigameSaveReader(zkFile* file) : f(file) {}

    int32_t Int();
    float Float();
    bool Bool();
    zkStr String();
    zkVec2 Vec2();
    zkVec3 Vec3();
    zkVec4 Vec4();
    // A count of records of at least minBytes each that the bytes left can
    // hold; a negative or larger count fails the read and gives 0.
    int Count(int minBytes);
    // An index in 0..count-1, or -1 where allowMissing; anything else fails.
    int Index(int count, bool allowMissing);
    void Fail() { ok = false; }
    bool Ok() const { return ok; }

private:
    bool ReadRaw(void* out, int length);
    int BytesLeft() const;

    zkFile* f;
    bool ok = true;
};

#endif
