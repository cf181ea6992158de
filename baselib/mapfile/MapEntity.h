#ifndef BASELIB_MAPFILE_MAPENTITY_H
#define BASELIB_MAPFILE_MAPENTITY_H

// An entity of a map: its key/value pairs (the spawn arguments) and the
// primitives it owns.

#include <cstdint>

#include "baselib/containers/Dict.h"
#include "baselib/containers/List.h"
#include "baselib/mapfile/MapPrimitive.h"

class Lexer;
class zkFile;

class zkMapEntity {
public:
    // Room the first entity of a map gets for its primitives, and its step.
    static constexpr int WORLD_PRIMITIVES_CAPACITY = 1024;
    static constexpr int WORLD_PRIMITIVES_GRANULARITY = 256;

    zkMapEntity() = default;
    ~zkMapEntity();
    zkMapEntity(const zkMapEntity&) = delete;
    zkMapEntity& operator=(const zkMapEntity&) = delete;

    // Reads one entity. Null at the end of the text (the normal end of the
    // entity list) and when the lexer's error returns; the caller owns the result.
    static zkMapEntity* Parse(Lexer& src, bool worldSpawn, int version);
    // Writes the pairs and the primitives in the current form. Always true.
    bool Write(zkFile* file, int entityNumber) const;

    int GetNumPrimitives() const { return primitives.Num(); }
    zkMapPrimitive* GetPrimitive(int index) const { return primitives[index]; }
    // Takes ownership of the primitive.
    void AddPrimitive(zkMapPrimitive* primitive) { primitives.Append(primitive); }
    // Deletes every primitive and frees the list.
    void RemovePrimitives();

    uint32_t GeometryChecksum() const;

    zkDict epairs;

protected:
    zkList<zkMapPrimitive*> primitives;
};

#endif
