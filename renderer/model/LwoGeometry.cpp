// The geometry chunks of LightWave objects: layers, points, polygons of both
// forms, polygon tags, tag strings, vertex maps and bounding boxes.

#include <cstring>

#include "baselib/core/Lib.h"
#include "baselib/memory/Heap.h"
#include "renderer/model/LwoLoad.h"

namespace {

// Reads the chunks that fill the layers of an object, appending to the layer held in the load
// state or to the object's tag list. Most readers load the whole chunk body, count or bound what
// it holds, grow the arrays once and only then fill them. A list's offset marks where its newest
// chunk began, and indices in later chunks are relative to it: polygons add the offset of the
// points, polygon tags those of the polygons and the tags. Chunks must therefore be read in file
// order. Point indices of corners are stored unchecked here; LwoProcessLayer checks them before
// use.
constexpr int POINT_BYTES = 12;
// The first word of a polygon packs two things: the low ten bits count its corners, so at most
// 1023, and the high six are flags. The word 0x0403 means 3 corners with flag 0x0400.
constexpr int LWO2_CORNER_COUNT_MASK = 0x3FF;
constexpr int LWO2_POLYGON_FLAG_MASK = 0xFC00;
// Bytes a LAYR chunk must still hold for its optional parent index.
constexpr int LAYER_PARENT_BYTES = 2;

// Grows a cleared array to hold at least `needed` elements, doubling so that
// many small chunks cost linear time in all. False when it cannot fit one
// heap request. `moved` tells whether the elements changed address.
template <class T>
bool GrowArray(T*& array, int& allocated, long long needed, bool* moved = nullptr) {
    if (moved != nullptr) {
        *moved = false;
    }
    if (needed <= allocated) {
        return true;
    }
    // With 100 allocated, a need of 150 gives 200 and a need of 500 gives 500. The doubling is
    // done in 64 bits, so a large int cannot overflow.
    long long grown = allocated * 2LL;
    grown = grown < needed ? needed : grown;
    T* larger = static_cast<T*>(LwoClearedArray(grown, sizeof(T)));
    if (larger == nullptr) {
        return false;
    }
    if (array != nullptr) {
        // The used count is not known here, so the whole old capacity is copied; the slots beyond
        // it come cleared. The copy is bytewise, so T must be plain data.
        std::memcpy(static_cast<void*>(larger), array, sizeof(T) * static_cast<size_t>(allocated));
        Mem_Free(array);
    }
    array = larger;
    allocated = static_cast<int>(grown);
    if (moved != nullptr) {
        *moved = true;
    }
    return true;
}

// The chunk's bytes from the file; null (with the reader failed) when they
// are not there. A chunk of no bytes gives null with the reader sound.
uint8_t* ReadChunkBytes(zkLwoReader& reader, long long size) {
    return static_cast<uint8_t*>(reader.Bytes(size));
}

// Counts the LWO2 polygons and corners of a POLS body; false when a polygon
// runs past the end. A single byte left over is the chunk's padding.
bool CountLwo2Polygons(const uint8_t* bytes, long long size, long long& polygons, long long& corners) {
    zkLwoBufferReader buffer(bytes, size);
    polygons = 0;
    corners = 0;
    while (buffer.Remaining() >= 2) {
        const int vertexCount = buffer.U2() & LWO2_CORNER_COUNT_MASK;
        // A VX takes 2 or 4 bytes, so the size of the corners cannot be computed from their count;
        // they have to be walked.
        for (int i = 0; i < vertexCount; i++) {
            buffer.VX();
        }
        if (buffer.Overrun()) {
            return false;
        }
        polygons++;
        corners += vertexCount;
    }
    return true;
}

// Room for more polygons and corners. The corner pointers of the polygons
// already read follow the corner array when it moves.
bool GrowPolygonList(lwoPolygonList_t& list, long long polygons, long long corners) {
    // Set before anything is added, so both mark the start of the new chunk's share.
    // ApplyPolygonTags relies on the first when it resolves polygon indices.
    list.offset = list.count;
    list.cornerOffset = list.cornerCount;
    bool moved = false;
    if (!GrowArray(list.polygons, list.allocated, list.count + polygons) ||
        !GrowArray(list.corners, list.cornerAllocated, list.cornerCount + corners, &moved)) {
        return false;
    }
    if (moved) {
        // Corners of successive polygons lie back to back, so adding up the counts restores each
        // pointer: after polygons of 3 and 4 corners, the second starts at corner 3 and the third
        // at corner 7.
        lwoPolygonVertex_t* corner = list.corners;
        for (int i = 0; i < list.count; i++) {
            list.polygons[i].vertices = corner;
            corner += list.polygons[i].vertexCount;
        }
    }
    return true;
}

// The next polygon of the list, its corners taken from the shared array.
lwoPolygon_t& AddPolygon(lwoPolygonList_t& list, int vertexCount) {
    // Capacity is not checked: GrowPolygonList must have made room for the polygon and its
    // corners. The corner pointer is taken before cornerCount advances, so it names the first
    // corner of this polygon.
    lwoPolygon_t& polygon = list.polygons[list.count++];
    polygon.vertexCount = vertexCount;
    polygon.vertices = list.corners + list.cornerCount;
    list.cornerCount += vertexCount;
    return polygon;
}

// Pairs of VX (polygon, tag) into one of the polygon's tag fields; false
// when a polygon index names no polygon read so far.
bool ApplyPolygonTags(lwoLayer_t* layer, const lwoTagList_t& tags, const uint8_t* bytes, long long size,
                      uint32_t type) {
    lwoPolygonList_t& list = layer->polygons;
    zkLwoBufferReader buffer(bytes, size);
    while (buffer.Remaining() >= 2) {
        // Indices count from the latest polygon chunk: with an offset of 10, index 2 names polygon
        // 12. The sum is made in 64 bits, so a huge index fails the range check instead of
        // wrapping.
        const long long polygonIndex = static_cast<long long>(buffer.VX()) + list.offset;
        // The tag's range is not checked here. For SURF, ResolveSurfaces checks it in an object
        // that has tags, when it swaps the tag for a surface pointer.
        const int tag = buffer.VX() + tags.offset;
        if (buffer.Overrun() || polygonIndex < 0 || polygonIndex >= list.count) {
            return false;
        }
        lwoPolygon_t& polygon = list.polygons[polygonIndex];
        if (type == LwoId("SURF")) {
            polygon.surface.tag = tag;
        } else if (type == LwoId("PART")) {
            polygon.part = tag;
        } else {
            // Only SMGP is left, since LwoReadPolygonTags passes no other type on.
            polygon.smoothingGroup = tag;
        }
    }
    return true;
}

// Counts the entries of a vertex-map body after its header; false when an
// entry runs past the end.
bool CountVertexMapEntries(zkLwoBufferReader buffer, int dimension, bool perPolygon, long long& entries) {
    // The buffer is a copy, so this walk leaves the caller's position at the first entry, ready
    // for the filling pass. With short indices, a per-polygon entry of dimension 2 takes 2 + 2 + 8
    // = 12 bytes.
    entries = 0;
    while (buffer.Remaining() >= 2) {
        buffer.VX();
        if (perPolygon) {
            buffer.VX();
        }
        for (int i = 0; i < dimension; i++) {
            buffer.F4();
        }
        if (buffer.Overrun()) {
            return false;
        }
        entries++;
    }
    return true;
}

void FreeVertexMap(lwoVertexMap_t* map) {
    Mem_Free(map->name);
    Mem_Free(map->pointIndexes);
    Mem_Free(map->polygonIndexes);
    // The rows all point into one block that begins at values[0], so this single free releases
    // every row. It must come before the row table itself is freed.
    if (map->values != nullptr) {
        Mem_Free(map->values[0]);
    }
    Mem_Free(map->values);
    Mem_Free(map);
}

// On false the map may be partly allocated, and the caller must pass it to FreeVertexMap. The
// entry count is set last, so a failed map still counts no entries.
bool AllocateVertexMapEntries(lwoVertexMap_t* map, long long entries) {
    // A map without entries is valid: its arrays stay null and its count stays 0.
    if (entries == 0) {
        return true;
    }
    map->pointIndexes = static_cast<int*>(LwoClearedArray(entries, sizeof(int)));
    if (map->pointIndexes == nullptr) {
        return false;
    }
    if (map->perPolygon) {
        map->polygonIndexes = static_cast<int*>(LwoClearedArray(entries, sizeof(int)));
        if (map->polygonIndexes == nullptr) {
            return false;
        }
    }
    if (map->dimension > 0) {
        float* block = static_cast<float*>(LwoClearedArray(entries * map->dimension, sizeof(float)));
        map->values = static_cast<float**>(LwoClearedArray(entries, sizeof(float*)));
        // The block is not yet reachable through the map, so it is freed here, while the row table
        // already belongs to the map and is left to FreeVertexMap.
        if (block == nullptr || map->values == nullptr) {
            Mem_Free(block);
            return false;
        }
        for (long long i = 0; i < entries; i++) {
            // With a dimension of 2, the row of entry 3 starts at float 6 of the block.
            map->values[i] = block + i * map->dimension;
        }
    }
    map->entryCount = static_cast<int>(entries);
    return true;
}

}  // namespace

// The load state already holds a layer, which the first layer chunk fills instead of adding one.
// Geometry read before that chunk lands in the same layer.
bool LwoReadLayer(lwoLoadState_t& state, long long size) {
    zkLwoReader& reader = *state.reader;
    lwoLayer_t* layer = state.layer;
    if (state.firstLayerRead) {
        layer = static_cast<lwoLayer_t*>(Mem_ClearedAlloc(sizeof(lwoLayer_t)));
        // Linked before its fields are read, so the object holds the layer even when the read
        // fails.
        LwoAppend(state.object->layers, state.layerTail, layer);
        state.layer = layer;
        // The new layer starts with an empty map list; with the old tail, its maps would be hung
        // on the previous layer's list.
        state.vertexMapTail = nullptr;
    }
    state.firstLayerRead = true;
    state.object->layerCount++;
    layer->index = reader.U2();
    layer->flags = reader.U2();
    for (float& value : layer->pivot) {
        value = reader.F4();
    }
    layer->name = reader.S0();
    // A chunk may end after the name. Reading on regardless would take bytes of the next chunk as
    // the parent.
    if (size - reader.Count() >= LAYER_PARENT_BYTES) {
        layer->parent = reader.U2();
    }
    return !reader.Failed();
}

bool LwoReadPoints(lwoLoadState_t& state, long long size) {
    zkLwoReader& reader = *state.reader;
    lwoPointList_t& list = state.layer->points;
    // Whole points only: 30 bytes give 2 points, and the last 6 bytes are not read here.
    const long long count = size / POINT_BYTES;
    uint8_t* bytes = ReadChunkBytes(reader, count * POINT_BYTES);
    if (reader.Failed()) {
        return false;
    }
    // Polygons read after this chunk count points from here: behind 8 earlier points, index 0 in
    // the file means point 8.
    list.offset = list.count;
    if (!GrowArray(list.points, list.allocated, list.count + count)) {
        Mem_Free(bytes);
        return false;
    }
    float* values = reinterpret_cast<float*>(bytes);
    // Brings the whole buffer from big-endian to host order in place, so the loop below can copy
    // ready floats.
    BigEndianRevBytes(values, sizeof(float), static_cast<int>(count * 3));
    for (long long i = 0; i < count; i++) {
        lwoPoint_t& point = list.points[list.count++];
        for (int axis = 0; axis < 3; axis++) {
            float value;
            std::memcpy(&value, bytes + (i * 3 + axis) * sizeof(float), sizeof(value));
            point.position[axis] = LwoFlushDenormal(value);
        }
    }
    Mem_Free(bytes);
    return true;
}

// The LWO2 form: one type id for the chunk, then for each polygon a packed word and its point
// indices as VX. The surface comes later, through LwoReadPolygonTags.
bool LwoReadPolygons(lwoLoadState_t& state, long long size) {
    zkLwoReader& reader = *state.reader;
    const uint32_t type = reader.U4();
    uint8_t* bytes = ReadChunkBytes(reader, size - reader.Count());
    long long polygons = 0;
    long long corners = 0;
    lwoPolygonList_t& list = state.layer->polygons;
    // The counting pass makes sure every polygon fits in the bytes, so the filling loop below
    // needs no overrun check of its own. The reader is tested first because a failed read gives no
    // bytes to count.
    if (reader.Failed() || !CountLwo2Polygons(bytes, size - 4, polygons, corners) ||
        !GrowPolygonList(list, polygons, corners)) {
        Mem_Free(bytes);
        return false;
    }
    zkLwoBufferReader buffer(bytes, size - 4);
    const int pointOffset = state.layer->points.offset;
    for (long long i = 0; i < polygons; i++) {
        const int word = buffer.U2();
        lwoPolygon_t& polygon = AddPolygon(list, word & LWO2_CORNER_COUNT_MASK);
        polygon.type = type;
        polygon.flags = word & LWO2_POLYGON_FLAG_MASK;
        for (int corner = 0; corner < polygon.vertexCount; corner++) {
            polygon.vertices[corner].pointIndex = buffer.VX() + pointOffset;
        }
    }
    Mem_Free(bytes);
    return true;
}

// The LWOB form: counts and point indices are plain 2-byte numbers, and a signed surface number
// after the corners takes the place of a separate tag chunk.
bool LwoReadLwobPolygons(lwoLoadState_t& state, long long size) {
    zkLwoReader& reader = *state.reader;
    uint8_t* bytes = ReadChunkBytes(reader, size);
    if (reader.Failed()) {
        return false;
    }
    // First pass: how many polygons and corners, and that they all fit.
    long long polygons = 0;
    long long corners = 0;
    zkLwoBufferReader counter(bytes, size);
    while (counter.Remaining() >= 2) {
        const int vertexCount = counter.U2();
        for (int i = 0; i < vertexCount; i++) {
            counter.U2();
        }
        // A negative surface number announces a count of detail polygons,
        // which follow as ordinary polygons.
        if (counter.I2() < 0) {
            counter.U2();
        }
        if (counter.Overrun()) {
            Mem_Free(bytes);
            return false;
        }
        polygons++;
        corners += vertexCount;
    }
    lwoPolygonList_t& list = state.layer->polygons;
    if (!GrowPolygonList(list, polygons, corners)) {
        Mem_Free(bytes);
        return false;
    }
    zkLwoBufferReader buffer(bytes, size);
    const int pointOffset = state.layer->points.offset;
    for (long long i = 0; i < polygons; i++) {
        lwoPolygon_t& polygon = AddPolygon(list, buffer.U2());
        for (int corner = 0; corner < polygon.vertexCount; corner++) {
            polygon.vertices[corner].pointIndex = buffer.U2() + pointOffset;
        }
        const int surfaceNumber = buffer.I2();
        if (surfaceNumber < 0) {
            // The detail count is read only to step over it, just as in the first pass; skipping
            // this would shift every polygon that follows.
            buffer.U2();
        }
        // Surface numbers start at 1 and the sign only announces the detail count, so 3 and -3
        // both give tag 2. A 0 gives -1, which ResolveSurfaces rejects in an object that has tags.
        polygon.surface.tag = (surfaceNumber < 0 ? -surfaceNumber : surfaceNumber) - 1;
        polygon.type = LwoId("FACE");
        polygon.flags = 0;
    }
    Mem_Free(bytes);
    return true;
}

bool LwoReadPolygonTags(lwoLoadState_t& state, long long size) {
    zkLwoReader& reader = *state.reader;
    const uint32_t type = reader.U4();
    if (reader.Failed()) {
        return false;
    }
    if (type != LwoId("SURF") && type != LwoId("PART") && type != LwoId("SMGP")) {
        return true;  // the loop skips the rest
    }
    const long long bodySize = size - reader.Count();
    uint8_t* bytes = ReadChunkBytes(reader, bodySize);
    // A bad index part way through gives false, but the tags set before it stay in their polygons.
    const bool applied =
        !reader.Failed() && ApplyPolygonTags(state.layer, state.object->tags, bytes, bodySize, type);
    Mem_Free(bytes);
    return applied;
}

bool LwoReadTags(lwoLoadState_t& state, long long size) {
    zkLwoReader& reader = *state.reader;
    uint8_t* bytes = ReadChunkBytes(reader, size);
    if (reader.Failed()) {
        return false;
    }
    lwoTagList_t& list = state.object->tags;
    // Strings are at least 2 bytes each: size / 2 bounds their number.
    list.offset = list.count;
    // Adding 1 rounds an odd size up: 5 bytes ask for 3 slots. Longer strings leave slots unused,
    // and tags.count tells how many are filled.
    if (!GrowArray(list.tags, list.allocated, list.count + (size + 1) / 2)) {
        Mem_Free(bytes);
        return false;
    }
    zkLwoBufferReader buffer(bytes, size);
    while (buffer.Remaining() > 0) {
        list.tags[list.count++] = buffer.S0();
    }
    Mem_Free(bytes);
    return true;
}

// The map stays outside the layer until it is completely read, so a failure frees it here and the
// layer's list holds only finished maps.
bool LwoReadVertexMap(lwoLoadState_t& state, long long size, bool perPolygon) {
    zkLwoReader& reader = *state.reader;
    uint8_t* bytes = ReadChunkBytes(reader, size);
    if (reader.Failed()) {
        return false;
    }
    lwoVertexMap_t* map = static_cast<lwoVertexMap_t*>(Mem_ClearedAlloc(sizeof(lwoVertexMap_t)));
    map->perPolygon = perPolygon;
    zkLwoBufferReader buffer(bytes, size);
    map->type = buffer.U4();
    map->dimension = buffer.U2();
    map->name = buffer.S0();
    long long entries = 0;
    // The order matters: the header must be sound before its dimension steers the count, and
    // memory is requested only once all entries are known to fit in the chunk.
    bool read = !buffer.Overrun() && CountVertexMapEntries(buffer, map->dimension, perPolygon, entries) &&
                AllocateVertexMapEntries(map, entries);
    for (int i = 0; read && i < map->entryCount; i++) {
        map->pointIndexes[i] = buffer.VX();
        if (perPolygon) {
            map->polygonIndexes[i] = buffer.VX();
        }
        // With dimension 0 the row table is null, and this loop does not run.
        for (int k = 0; k < map->dimension; k++) {
            map->values[i][k] = buffer.F4();
        }
    }
    Mem_Free(bytes);
    if (!read) {
        FreeVertexMap(map);
        return false;
    }
    LwoAppend(state.layer->vertexMaps, state.vertexMapTail, map);
    state.layer->vertexMapCount++;
    return true;
}

// Low x, y and z come first, then the high ones, the layout ComputeBounds also uses. Six zeros
// count there as no box, and it works the bounds out from the points instead.
bool LwoReadBoundingBox(lwoLoadState_t& state) {
    zkLwoReader& reader = *state.reader;
    for (float& value : state.layer->bounds) {
        value = reader.F4();
    }
    return !reader.Failed();
}

void LwoFreeLayer(lwoLayer_t* layer) {
    // The polygon lists of points and the map references of points and corners are slices of these
    // three blocks, so they are not freed one by one.
    Mem_Free(layer->pointPolygonBlock);
    Mem_Free(layer->pointRefBlock);
    Mem_Free(layer->cornerRefBlock);
    Mem_Free(layer->points.points);
    // The polygons' corner pointers all lead into this one array, so no polygon has corners of its
    // own to free.
    Mem_Free(layer->polygons.corners);
    Mem_Free(layer->polygons.polygons);
    for (lwoVertexMap_t* map = layer->vertexMaps; map != nullptr;) {
        lwoVertexMap_t* next = map->next;
        FreeVertexMap(map);
        map = next;
    }
    Mem_Free(layer->name);
    Mem_Free(layer);
}
