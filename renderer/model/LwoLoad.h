#ifndef RENDERER_MODEL_LWOLOAD_H
#define RENDERER_MODEL_LWOLOAD_H

// What the LightWave chunk readers share while one object loads: the reader,
// the object, the current layer, and the tail of every list that grows at
// its end, so appending a record costs the same for the first and the
// ten-thousandth (the records' own links stay those of a plain doubly
// linked list).

#include <algorithm>
#include <cstdint>
#include <vector>

#include "renderer/model/LwoObject.h"
#include "renderer/model/LwoReader.h"

struct lwoLoadState_t {
    zkLwoReader* reader;
    lwoObject_t* object;
    lwoLayer_t* layer;  // the layer that geometry chunks add to
    lwoLayer_t* layerTail;
    lwoEnvelope_t* envelopeTail;
    lwoClip_t* clipTail;
    lwoSurface_t* surfaceTail;
    lwoVertexMap_t* vertexMapTail;  // of the current layer
    bool firstLayerRead;            // a LAYR chunk has filled the first layer
    int lwobClipIndex;              // the last index given to a clip made from an image name
};

// One sub-chunk being read: its ID, padded size and where its data starts.
struct lwoSubChunk_t {
    uint32_t id;
    long long size;
    long long start;

    // Bytes of the sub-chunk not read yet (negative after an overrun).
    long long Rest(const zkLwoReader& reader) const { return size - (reader.Tell() - start); }
};

template <class T>
void LwoAppend(T*& head, T*& tail, T* item) {
    item->next = nullptr;
    item->prev = tail;
    if (tail != nullptr) {
        tail->next = item;
    } else {
        head = item;
    }
    tail = item;
}

// Links the records gathered while a chunk was read into a list of their
// own, sorted so that a record follows every record that does not come
// after it (comesAfter(a, b): a sorts after b, a strict weak order); equal
// records keep file order. Sorting once keeps a chunk of many records that
// arrive in any order from costing the square of their number.
template <class T, class ComesAfter>
void LwoLinkSorted(T*& head, std::vector<T*>& items, ComesAfter comesAfter) {
    std::stable_sort(items.begin(), items.end(), [&](const T* a, const T* b) { return comesAfter(b, a); });
    T* tail = nullptr;
    for (T* item : items) {
        LwoAppend(head, tail, item);
    }
    items.clear();
}

// Reads sub-chunks (ID U4, size U2 padded to even) until total bytes from
// start are used, calling handle(subChunk) for each; false when a read
// fails, a handler fails or a sub-chunk reads past its size.
template <class Handle>
bool LwoReadSubChunks(zkLwoReader& reader, long long start, long long total, Handle handle) {
    while (reader.Tell() - start < total) {
        reader.ResetCount();
        lwoSubChunk_t sub;
        sub.id = reader.U4();
        sub.size = reader.U2();
        if (reader.Failed()) {
            return false;
        }
        sub.size += sub.size & 1;
        sub.start = reader.Tell();
        reader.ResetCount();
        if (!handle(sub)) {
            return false;
        }
        const long long rest = sub.Rest(reader);
        if (reader.Failed() || rest < 0 || (rest > 0 && !reader.Skip(rest))) {
            return false;
        }
    }
    return true;
}

// Geometry chunks; each reads one chunk of `size` bytes at the file position.
bool LwoReadLayer(lwoLoadState_t& state, long long size);
bool LwoReadPoints(lwoLoadState_t& state, long long size);
bool LwoReadPolygons(lwoLoadState_t& state, long long size);
bool LwoReadLwobPolygons(lwoLoadState_t& state, long long size);
bool LwoReadPolygonTags(lwoLoadState_t& state, long long size);
bool LwoReadTags(lwoLoadState_t& state, long long size);
bool LwoReadVertexMap(lwoLoadState_t& state, long long size, bool perPolygon);
bool LwoReadBoundingBox(lwoLoadState_t& state);

// The processing after reading, for one layer; false when a polygon's tag
// or corner lies outside its arrays.
bool LwoProcessLayer(lwoLoadState_t& state, lwoLayer_t* layer, bool withVertexMaps);
void LwoFreeLayer(lwoLayer_t* layer);

// Surfaces, envelopes and clips.
lwoSurface_t* LwoNewSurface();
lwoSurface_t* ReadLwoSurface(zkLwoReader& reader, long long chunkSize);
lwoSurface_t* ReadLwobSurface(lwoLoadState_t& state, long long chunkSize);
// A clip with the defaults every clip starts from.
lwoClip_t* LwoNewClip();
lwoEnvelope_t* ReadLwoEnvelope(zkLwoReader& reader, long long chunkSize);
lwoClip_t* ReadLwoClip(zkLwoReader& reader, long long chunkSize);
void LwoFreeSurface(lwoSurface_t* surface);
void LwoFreeEnvelope(lwoEnvelope_t* envelope);
void LwoFreeClip(lwoClip_t* clip);
void LwoFreePlugins(lwoPlugin_t* plugin);
// A plug-in record from a sub-chunk: S0 name, U2 flags, the rest as data.
lwoPlugin_t* LwoReadPlugin(zkLwoReader& reader, const lwoSubChunk_t& sub);

#endif
