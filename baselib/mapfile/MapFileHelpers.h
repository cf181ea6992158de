#ifndef BASELIB_MAPFILE_MAPFILEHELPERS_H
#define BASELIB_MAPFILE_MAPFILEHELPERS_H

// Pieces shared by the map reader, the writer and the checksum; not part of
// the map file's interface.

#include <bit>
#include <cstdint>

#include "baselib/containers/List.h"
#include "baselib/math/Plane.h"
#include "baselib/parse/Lexer.h"
#include "baselib/text/Str.h"

class Lexer;
class zkMapEntity;

namespace zkMapFileHelpers {

// Map sources: quoted texts end at their closing quote, backslashes in them
// are ordinary, and names may be paths.
constexpr int MAP_LEXER_FLAGS = LexFlag_NoStringConcat | LexFlag_NoStringEscapes | LexFlag_AllowPathNames;

// Versions below this store materials with the prefix below in front.
constexpr int FIRST_VERSION_WITHOUT_PREFIX = 2;
constexpr const char* MATERIAL_PREFIX = "textures/";
// Versions below the current one carry up to this many flag tokens after a
// side's material.
constexpr int MAX_SIDE_FLAG_TOKENS = 3;

// The 32 bits of a float's IEEE representation.
inline uint32_t FloatBits(float value) {
    return std::bit_cast<uint32_t>(value);
}

// The checksum's text hash: the XOR of every byte shifted left by its
// position modulo 4.
uint32_t ChecksumStringHash(const char* text);

// The plane through three points, its normal snapped to an axis where a
// component is exactly 0 or 1 in magnitude; three points on a line give
// (0, 0, -1, 0).
zkPlane PlaneFromPoints(const zkVec3& p0, const zkVec3& p1, const zkVec3& p2);

// The path without the extension of its file name. A '.' in a folder name
// is no extension: "maps/v1.0/arena" stays whole.
zkStr WithoutFileExtension(const char* path);
// The path with extension (given with or without its '.') added.
zkStr WithExtensionAdded(const char* path, const char* extension);
// The path with its file name's extension replaced by extension, or added
// when the file name has none.
zkStr WithFileExtension(const char* path, const char* extension);

// Reads and ignores up to MAX_SIDE_FLAG_TOKENS tokens on the current line.
void SkipSideFlags(Lexer& src);

// Reads the optional "Version" header: the number on the same line, 0 when
// there is none; version stays as it is without the header.
void ReadVersionHeader(Lexer& src, int& version);

// Deletes the entities and empties the list, keeping its storage.
void DeleteEntities(zkList<zkMapEntity*>& list);

// True while the host's "developer" cvar is set.
bool DeveloperMode();

}  // namespace zkMapFileHelpers

#endif
