// LightWave envelopes (ENVL) and image clips (CLIP), and freeing them.

#include <cmath>
#include <vector>

#include "baselib/memory/Heap.h"
#include "renderer/model/LwoLoad.h"

namespace {

// Turns the body of one envelope or clip chunk into a heap record: the entry point allocates it
// cleared, reads the index and hands the sub-chunks to a dispatcher that fills fields or grows
// lists. List tails and the unsorted keys live in small structs on the entry point's stack,
// outside the record. A false from the dispatcher, or a failed reader, makes the entry point free
// the half-built record and return null. Order counts in both kinds: a SPAN shapes the KEY read
// last, and the first sub-chunk of a clip is taken as its source.
constexpr int SPAN_MAX_PARAMS = 4;
// The shape id comes first and the rest is counted in 4-byte floats, so a 16-byte SPAN holds (16 -
// 4) / 4 = 3 parameters.
constexpr int SPAN_SHAPE_BYTES = 4;

// Later times after earlier ones; a time that is no number after every time.
bool KeyComesAfter(const lwoEnvelopeKey_t* a, const lwoEnvelopeKey_t* b) {
    // A plain > is false whenever a NaN takes part, which would make it equal to every time and
    // the order inconsistent. Here a NaN comes after 2.0, 2.0 does not come after a NaN, and two
    // NaNs count as equal.
    if (std::isnan(a->time) || std::isnan(b->time)) {
        return !std::isnan(b->time);
    }
    return a->time > b->time;
}

// Shape of the key read last, and its parameters for the shapes that have them.
void ReadSpan(zkLwoReader& reader, const lwoSubChunk_t& sub, lwoEnvelopeKey_t* key) {
    key->shape = reader.U4();
    // A SPAN holding just the shape gives 0, an empty one gives -1; the loop below then reads
    // nothing.
    long long count = (sub.size - SPAN_SHAPE_BYTES) / 4;
    count = count > SPAN_MAX_PARAMS ? SPAN_MAX_PARAMS : count;
    // Zeros fill in for parameters left out: a "TCB " span with one float sets the tension and
    // puts continuity and bias at 0.
    float values[SPAN_MAX_PARAMS] = {};
    for (long long i = 0; i < count; i++) {
        values[i] = reader.F4();
    }
    if (key->shape == LwoId("TCB ")) {
        key->tension = values[0];
        key->continuity = values[1];
        key->bias = values[2];
    } else if (key->shape == LwoId("BEZ2") || key->shape == LwoId("BEZI") || key->shape == LwoId("HERM")) {
        // Copies just the parameters that were read; the others keep what the key held before.
        for (long long i = 0; i < count; i++) {
            key->params[i] = values[i];
        }
    }
}

// Working state of one envelope. Until ReadLwoEnvelope links them, the keys are reachable through
// this struct alone.
struct envelopeTails_t {
    std::vector<lwoEnvelopeKey_t*> keys;  // linked in time order once the envelope is read
    lwoEnvelopeKey_t* lastKey;  // the key read last, which SPAN shapes
    lwoPlugin_t* filterTail;
};

bool ReadEnvelopeSub(zkLwoReader& reader, const lwoSubChunk_t& sub, lwoEnvelope_t* envelope,
                     envelopeTails_t& tails) {
    switch (sub.id) {
        case LwoId("TYPE"):
            envelope->type = reader.U2();
            break;
        case LwoId("PRE "):
            envelope->preBehavior = reader.U2();
            break;
        case LwoId("POST"):
            envelope->postBehavior = reader.U2();
            break;
        case LwoId("KEY "): {
            lwoEnvelopeKey_t* key = static_cast<lwoEnvelopeKey_t*>(Mem_ClearedAlloc(sizeof(lwoEnvelopeKey_t)));
            key->time = reader.F4();
            key->value = reader.F4();
            tails.keys.push_back(key);
            envelope->keyCount++;
            tails.lastKey = key;
            break;
        }
        case LwoId("SPAN"):
            // A SPAN names no key, so without an earlier KEY the envelope is refused. File order
            // decides, not time: after keys at 5.0 and then 1.0, a SPAN shapes the one at 1.0.
            if (tails.lastKey == nullptr) {
                return false;
            }
            ReadSpan(reader, sub, tails.lastKey);
            break;
        case LwoId("CHAN"): {
            lwoPlugin_t* filter = LwoReadPlugin(reader, sub);
            if (filter == nullptr) {
                return false;
            }
            LwoAppend(envelope->channelFilters, tails.filterTail, filter);
            envelope->channelFilterCount++;
            break;
        }
        case LwoId("NAME"):
            // A repeated NAME replaces the earlier string, which would leak without this.
            Mem_Free(envelope->name);
            envelope->name = reader.S0();
            break;
        default:
            break;
    }
    return true;
}

// The first sub-chunk of a clip: its source kind and that kind's fields.
void ReadClipSource(zkLwoReader& reader, const lwoSubChunk_t& sub, lwoClip_t* clip) {
    // Kept for unknown kinds too: such a clip still loads, with its type set and its source fields
    // left empty.
    clip->type = sub.id;
    switch (sub.id) {
        case LwoId("STIL"):
            clip->name = reader.S0();
            break;
        case LwoId("ISEQ"):
            clip->digits = reader.U1();
            clip->flags = reader.U1();
            clip->offset = reader.I2();
            clip->start = reader.I2();
            clip->end = reader.I2();
            clip->prefix = reader.S0();
            clip->suffix = reader.S0();
            break;
        case LwoId("ANIM"): {
            clip->name = reader.S0();
            clip->server = reader.S0();
            // What follows the two strings is kept as raw bytes; a negative rest counts as no
            // data.
            const long long rest = sub.Rest(reader);
            clip->dataSize = static_cast<int>(rest > 0 ? rest : 0);
            clip->data = reader.Bytes(clip->dataSize);
            break;
        }
        case LwoId("XREF"):
            clip->referenceIndex = static_cast<int>(reader.U4());
            clip->name = reader.S0();
            break;
        case LwoId("STCC"):
            clip->low = reader.I2();
            clip->high = reader.I2();
            clip->name = reader.S0();
            break;
        default:
            break;
    }
}

struct clipTails_t {
    bool sourceRead;
    lwoPlugin_t* imageFilterTail;
    lwoPlugin_t* pixelFilterTail;
};

bool ReadClipSub(zkLwoReader& reader, const lwoSubChunk_t& sub, lwoClip_t* clip, clipTails_t& tails) {
    // Position, not id, makes a sub-chunk the source. A TIME in first place would become the
    // clip's type, and its three floats would not be read.
    if (!tails.sourceRead) {
        tails.sourceRead = true;
        ReadClipSource(reader, sub, clip);
        return true;
    }
    switch (sub.id) {
        case LwoId("TIME"):
            clip->startTime = reader.F4();
            clip->duration = reader.F4();
            clip->frameRate = reader.F4();
            break;
        case LwoId("CONT"):
        case LwoId("BRIT"):
        case LwoId("SATR"):
        case LwoId("HUE "):
        case LwoId("GAMM"): {
            // The five adjustments share one layout, a float and an envelope index, so one read
            // serves them all. The last branch can only be GAMM, as the case labels admit nothing
            // else.
            lwoValue_t& value = sub.id == LwoId("CONT")   ? clip->contrast
                                : sub.id == LwoId("BRIT") ? clip->brightness
                                : sub.id == LwoId("SATR") ? clip->saturation
                                : sub.id == LwoId("HUE ")  ? clip->hue
                                                          : clip->gamma;
            value.value = reader.F4();
            value.envelopeIndex = reader.VX();
            break;
        }
        case LwoId("NEGA"):
            clip->negative = reader.U2();
            break;
        case LwoId("IFLT"):
        case LwoId("PFLT"): {
            lwoPlugin_t* filter = LwoReadPlugin(reader, sub);
            if (filter == nullptr) {
                return false;
            }
            if (sub.id == LwoId("IFLT")) {
                LwoAppend(clip->imageFilters, tails.imageFilterTail, filter);
                clip->imageFilterCount++;
            } else {
                LwoAppend(clip->pixelFilters, tails.pixelFilterTail, filter);
                clip->pixelFilterCount++;
            }
            break;
        }
        default:
            break;
    }
    return true;
}

}  // namespace

lwoEnvelope_t* ReadLwoEnvelope(zkLwoReader& reader, long long chunkSize) {
    lwoEnvelope_t* envelope = static_cast<lwoEnvelope_t*>(Mem_ClearedAlloc(sizeof(lwoEnvelope_t)));
    envelopeTails_t tails = {};
    // Taken before the index is read, so that chunkSize is measured from the start of the whole
    // body.
    const long long start = reader.Tell();
    reader.ResetCount();
    envelope->index = reader.VX();
    const bool read = !reader.Failed() && LwoReadSubChunks(reader, start, chunkSize, [&](const lwoSubChunk_t& sub) {
        return ReadEnvelopeSub(reader, sub, envelope, tails);
    });
    // Runs after a failure as well: LwoFreeEnvelope finds keys by walking envelope->keys, so
    // linking only on success would leak those read before the error.
    LwoLinkSorted(envelope->keys, tails.keys, KeyComesAfter);
    if (!read) {
        LwoFreeEnvelope(envelope);
        return nullptr;
    }
    return envelope;
}

// The cleared allocation leaves all other fields at zero, hue included; these four keep 1 unless
// their sub-chunk is read.
lwoClip_t* LwoNewClip() {
    lwoClip_t* clip = static_cast<lwoClip_t*>(Mem_ClearedAlloc(sizeof(lwoClip_t)));
    clip->contrast.value = 1.0f;
    clip->brightness.value = 1.0f;
    clip->saturation.value = 1.0f;
    clip->gamma.value = 1.0f;
    return clip;
}

// Follows the same course as ReadLwoEnvelope, but filters go straight into the clip's own lists,
// so nothing has to be linked before a failed clip is freed.
lwoClip_t* ReadLwoClip(zkLwoReader& reader, long long chunkSize) {
    lwoClip_t* clip = LwoNewClip();
    clipTails_t tails = {};
    const long long start = reader.Tell();
    reader.ResetCount();
    clip->index = static_cast<int>(reader.U4());
    const bool read = !reader.Failed() && LwoReadSubChunks(reader, start, chunkSize, [&](const lwoSubChunk_t& sub) {
        return ReadClipSub(reader, sub, clip, tails);
    });
    if (!read) {
        LwoFreeClip(clip);
        return nullptr;
    }
    return clip;
}

void LwoFreeEnvelope(lwoEnvelope_t* envelope) {
    Mem_Free(envelope->name);
    for (lwoEnvelopeKey_t* key = envelope->keys; key != nullptr;) {
        // Fetched first, because the key's memory is gone after the free.
        lwoEnvelopeKey_t* next = key->next;
        Mem_Free(key);
        key = next;
    }
    LwoFreePlugins(envelope->channelFilters);
    Mem_Free(envelope);
}

// Which of these are set depends on the source kind: STIL fills the name alone, ISEQ the prefix
// and suffix.
void LwoFreeClip(lwoClip_t* clip) {
    Mem_Free(clip->name);
    Mem_Free(clip->prefix);
    Mem_Free(clip->suffix);
    Mem_Free(clip->server);
    Mem_Free(clip->data);
    LwoFreePlugins(clip->imageFilters);
    LwoFreePlugins(clip->pixelFilters);
    Mem_Free(clip);
}
