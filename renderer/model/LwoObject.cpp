/*
 * Opens a LightWave file by name, checks its 12-byte form header, hands the chunks by ID to their
 * readers and then processes the layers. Both public loaders end in LoadForm; an LWOB file met
 * while LWO2 was asked for goes round again through LoadLwobObject. What is read gathers in an
 * lwoLoadState_t, which points at the reader and the object and keeps the list tails. The chunks
 * must be read before the layers are processed, and the file is closed between the two. A failure
 * on the way frees the half-built object, so the caller gets a finished object or null.
 */
#include "renderer/model/LwoObject.h"

#include "baselib/file/File.h"
#include "baselib/memory/Heap.h"
#include "framework/FileSystem.h"
#include "renderer/model/LwoLoad.h"

// The form loops of both LightWave forms: header, chunk dispatch, the
// processing of every layer at the end, and freeing.

namespace {

constexpr int FORM_HEADER_BYTES = 12;
constexpr int CHUNK_HEADER_BYTES = 8;

// Which form the loop reads: the chunk tables differ.
enum lwoForm_t { LWO_FORM_LWO2, LWO_FORM_LWOB };

// The object starts with one layer already in its list, so state.layer is set before the first
// chunk is read. The state is cleared before the append because layerTail lives in it. It only
// points at the reader, which must outlive it.
lwoObject_t* NewObject(lwoLoadState_t& state, zkLwoReader& reader) {
    lwoObject_t* object = static_cast<lwoObject_t*>(Mem_ClearedAlloc(sizeof(lwoObject_t)));
    lwoLayer_t* layer = static_cast<lwoLayer_t*>(Mem_ClearedAlloc(sizeof(lwoLayer_t)));
    state = lwoLoadState_t{};
    state.reader = &reader;
    state.object = object;
    LwoAppend(object->layers, state.layerTail, layer);
    state.layer = layer;
    return object;
}

bool ReadLwo2Chunk(lwoLoadState_t& state, uint32_t id, long long size) {
    zkLwoReader& reader = *state.reader;
    lwoObject_t* object = state.object;
    switch (id) {
        case LwoId("LAYR"):
            return LwoReadLayer(state, size);
        case LwoId("PNTS"):
            return LwoReadPoints(state, size);
        case LwoId("POLS"):
            return LwoReadPolygons(state, size);
        case LwoId("PTAG"):
            return LwoReadPolygonTags(state, size);
        case LwoId("TAGS"):
            return LwoReadTags(state, size);
        case LwoId("VMAP"):
            return LwoReadVertexMap(state, size, false);
        case LwoId("VMAD"):
            return LwoReadVertexMap(state, size, true);
        case LwoId("BBOX"):
            return LwoReadBoundingBox(state);
        case LwoId("CLIP"): {
            lwoClip_t* clip = ReadLwoClip(reader, size);
            if (clip == nullptr) {
                return false;
            }
            // From the append on the object owns the clip, so a later chunk that fails frees it
            // together with the object. Envelopes and surfaces follow the same pattern.
            LwoAppend(object->clips, state.clipTail, clip);
            object->clipCount++;
            return true;
        }
        case LwoId("ENVL"): {
            lwoEnvelope_t* envelope = ReadLwoEnvelope(reader, size);
            if (envelope == nullptr) {
                return false;
            }
            LwoAppend(object->envelopes, state.envelopeTail, envelope);
            object->envelopeCount++;
            return true;
        }
        case LwoId("SURF"): {
            lwoSurface_t* surface = ReadLwoSurface(reader, size);
            if (surface == nullptr) {
                return false;
            }
            LwoAppend(object->surfaces, state.surfaceTail, surface);
            object->surfaceCount++;
            return true;
        }
        default:
            return true;  // skipped by the loop
    }
}

bool ReadLwobChunk(lwoLoadState_t& state, uint32_t id, long long size) {
    switch (id) {
        case LwoId("PNTS"):
            return LwoReadPoints(state, size);
        case LwoId("POLS"):
            return LwoReadLwobPolygons(state, size);
        case LwoId("SRFS"):
            return LwoReadTags(state, size);
        case LwoId("SURF"): {
            lwoSurface_t* surface = ReadLwobSurface(state, size);
            if (surface == nullptr) {
                return false;
            }
            LwoAppend(state.object->surfaces, state.surfaceTail, surface);
            state.object->surfaceCount++;
            return true;
        }
        default:
            return true;
    }
}

// The chunks of a form, from the first chunk header to the form's end.
// False with the failing chunk's ID when a chunk cannot be read.
bool ReadChunks(lwoLoadState_t& state, lwoForm_t form, long long formSize, uint32_t& id) {
    zkLwoReader& reader = *state.reader;
    reader.ResetCount();
    id = reader.U4();
    long long size = reader.U4();
    if (reader.Failed()) {
        return false;
    }
    for (;;) {
        // Chunk bodies are padded to an even length and the stored size leaves the pad byte out: 5
        // becomes 6, while 6 stays 6.
        size += size & 1;
        const long long start = reader.Tell();
        reader.ResetCount();
        const bool read = form == LWO_FORM_LWO2 ? ReadLwo2Chunk(state, id, size) : ReadLwobChunk(state, id, size);
        // Sub-chunk readers reset the count, so the chunk is measured by position.
        const long long used = reader.Tell() - start;
        // For an unknown chunk used is 0, so Skip passes over the whole body; a reader that stops
        // early has its tail skipped the same way. Reading beyond the chunk fails, since the next
        // header would be taken from the wrong place.
        if (!read || reader.Failed() || used > size || (used < size && !reader.Skip(size - used))) {
            return false;
        }
        // The form size counts from behind its own 8 bytes of ID and size, so 8 comes off the
        // position. A form type and one chunk with a 12-byte body give 4 + 8 + 12 = 24; that body
        // ends at position 32, and 32 - 8 reaches 24.
        if (reader.Tell() - CHUNK_HEADER_BYTES >= formSize) {
            return true;
        }
        reader.ResetCount();
        id = reader.U4();
        size = reader.U4();
        if (reader.Failed()) {
            return false;
        }
    }
}

// The processing after reading, every layer in order.
bool ProcessLayers(lwoLoadState_t& state, lwoForm_t form) {
    for (lwoLayer_t* layer = state.object->layers; layer != nullptr; layer = layer->next) {
        if (!LwoProcessLayer(state, layer, form == LWO_FORM_LWO2)) {
            return false;
        }
    }
    return true;
}

lwoObject_t* LoadForm(const char* fileName, uint32_t expectedType, uint32_t* failId, int* failPosition) {
    zkFile* file = fileSystem->OpenFileRead(fileName);
    if (file == nullptr) {
        return nullptr;
    }
    zkLwoReader reader(file);
    reader.ResetCount();
    const uint32_t formId = reader.U4();
    const long long formSize = reader.U4();
    const uint32_t formType = reader.U4();
    if (reader.Failed()) {
        fileSystem->CloseFile(file);
        return nullptr;
    }
    if (formId != LwoId("FORM") || formType != expectedType) {
        fileSystem->CloseFile(file);
        // Only a request for LWO2 is handed on, so this cannot go round twice: the second call
        // expects LWOB. The file is already closed here, as that call opens it again by name.
        if (expectedType == LwoId("LWO2") && formType == LwoId("LWOB")) {
            return LoadLwobObject(fileName, failId, failPosition);
        }
        if (failPosition != nullptr) {
            *failPosition = FORM_HEADER_BYTES;
        }
        return nullptr;
    }

    const lwoForm_t form = expectedType == LwoId("LWO2") ? LWO_FORM_LWO2 : LWO_FORM_LWOB;
    lwoLoadState_t state;
    lwoObject_t* object = NewObject(state, reader);
    object->timeStamp = form == LWO_FORM_LWO2 ? file->Timestamp() : 0;
    uint32_t id = 0;
    const bool read = ReadChunks(state, form, formSize, id);
    // The position must be taken before the close, while the file can still tell where reading
    // stopped.
    const int position = file->Tell();
    fileSystem->CloseFile(file);
    if (!read) {
        if (failId != nullptr) {
            *failId = id;
        }
        if (failPosition != nullptr) {
            *failPosition = position;
        }
        FreeLightWaveObject(object);
        return nullptr;
    }
    // When no chunk raised the count, the layer made by NewObject is still there and counts as
    // one.
    object->layerCount = object->layerCount == 0 ? 1 : object->layerCount;
    // The file is closed by now, so nothing from here on may read through state.reader.
    if (!ProcessLayers(state, form)) {
        FreeLightWaveObject(object);
        return nullptr;
    }
    return object;
}

template <class T, class FreeOne>
void FreeList(T* head, FreeOne freeOne) {
    while (head != nullptr) {
        // The link is fetched first because freeOne releases the record that holds it.
        T* next = head->next;
        freeOne(head);
        head = next;
    }
}

}  // namespace

lwoObject_t* LoadLightWaveObject(const char* fileName, uint32_t* failId, int* failPosition) {
    return LoadForm(fileName, LwoId("LWO2"), failId, failPosition);
}

lwoObject_t* LoadLwobObject(const char* fileName, uint32_t* failId, int* failPosition) {
    return LoadForm(fileName, LwoId("LWOB"), failId, failPosition);
}

void FreeLightWaveObject(lwoObject_t* object) {
    if (object == nullptr) {
        return;
    }
    FreeList(object->layers, LwoFreeLayer);
    FreeList(object->envelopes, LwoFreeEnvelope);
    FreeList(object->clips, LwoFreeClip);
    FreeList(object->surfaces, LwoFreeSurface);
    // Tags are an array of separately allocated strings, so the strings go before the array that
    // points to them.
    for (int i = 0; i < object->tags.count; i++) {
        Mem_Free(object->tags.tags[i]);
    }
    Mem_Free(object->tags.tags);
    Mem_Free(object);
}
