// LWOB surfaces: the older surface sub-chunks, whose textures are started by
// a type-name sub-chunk and filled by the T-sub-chunks after it; image names
// become clips and texture velocities become position envelopes, both added
// to the object.

#include <cmath>
#include <cstring>

#include "baselib/memory/Heap.h"
#include "renderer/model/LwoLoad.h"

namespace {

// Colour bytes are divided by this, so 255 becomes 1.0 and 0 stays 0.
constexpr float BYTE_SCALE = 255.0f;
// Signed 16-bit levels are divided by this, so a stored 256 reads as 1.0 and 128 as 0.5.
constexpr float FIXED_POINT_SCALE = 256.0f;
// ln(g) / this maps the old 16-bit glossiness onto 0..1.
constexpr float GLOSSINESS_LOG_SCALE = 20.7944f;

// FLAG bits and what each turns on.
constexpr int FLAG_SMOOTHING = 0x4;         // smoothingAngle 1.56207
constexpr int FLAG_COLOR_HIGHLIGHT = 0x8;   // colorHighlight 1.0
constexpr int FLAG_COLOR_FILTER = 0x10;     // colorFilter 1.0
constexpr int FLAG_SHARPNESS = 0x80;        // diffuseSharpness 0.5
constexpr int FLAG_DOUBLE_SIDED = 0x100;    // sides 3
constexpr int FLAG_ADDITIVE = 0x200;        // additiveTransparency 1.0
constexpr float FLAG_SMOOTHING_ANGLE = 1.56207f;
constexpr float FLAG_SHARPNESS_VALUE = 0.5f;
constexpr int DOUBLE_SIDED = 3;

// TFLG bits.
constexpr int TFLG_AXIS_Y = 0x2;
constexpr int TFLG_AXIS_Z = 0x4;
constexpr int TFLG_WORLD_COORDINATES = 0x8;
constexpr int TFLG_NEGATIVE = 0x10;
constexpr int TFLG_PIXEL_BLENDING = 0x20;
constexpr int TFLG_ANTIALIAS = 0x40;

constexpr int RIMG_REFLECTION_OPTIONS = 3;
constexpr int SEQUENCE_DIGITS = 3;
constexpr const char* SEQUENCE_WORD = "(sequence)";

// Texture velocity envelopes: one per axis, position over one second.
constexpr int VELOCITY_ENVELOPE_TYPE = 0x301;
constexpr int VELOCITY_BEHAVIOR = 5;
// The key at time 1 lies this many times the velocity away from the key at time 0.
constexpr float VELOCITY_SCALE = 30.0f;
constexpr const char* VELOCITY_NAMES[3] = {"Position.X", "Position.Y", "Position.Z"};

// Projection words of an image-map type name, tested in this order.
struct projectionWord_t {
    const char* word;
    int projection;
};
// The first word found in the name wins. A name with none of them keeps projection 0 from the
// cleared texture, the same value as Planar.
constexpr projectionWord_t PROJECTION_WORDS[] = {
    {"Planar", 0}, {"Cylindrical", 1}, {"Spherical", 2}, {"Cubic", 3}, {"Front", 4}};

// The texture sub-chunks and the channel list each starts a texture in.
struct textureStart_t {
    uint32_t id;
    uint32_t channel;
};
// A row's position is also its index into the lists of ListFor and into the tails array, so a row
// added or moved here has to be added or moved in ListFor too.
constexpr textureStart_t TEXTURE_STARTS[] = {
    {LwoId("CTEX"), LwoId("COLR")}, {LwoId("DTEX"), LwoId("DIFF")}, {LwoId("STEX"), LwoId("SPEC")},
    {LwoId("RTEX"), LwoId("REFL")}, {LwoId("TTEX"), LwoId("TRAN")}, {LwoId("LTEX"), LwoId("LUMI")},
    {LwoId("BTEX"), LwoId("BUMP")}};
constexpr int TEXTURE_START_COUNT = sizeof(TEXTURE_STARTS) / sizeof(TEXTURE_STARTS[0]);

// Lives for one surface chunk. The current texture and shader carry over from one sub-chunk to the
// next, which is how a T-sub-chunk or SDAT finds the record it belongs to.
struct lwobSurfaceState_t {
    lwoLoadState_t* load;
    lwoSurface_t* surface;
    lwoTexture_t* texture;  // the texture the T-sub-chunks fill
    lwoPlugin_t* shader;    // the shader SDAT fills
    lwoPlugin_t* shaderTail;
    // One list end per row of TEXTURE_STARTS, null until that row's first texture is appended.
    lwoTexture_t* tails[TEXTURE_START_COUNT];
};

// Returns the list head itself by reference rather than a copy, because LwoAppend has to write the
// head when the list is still empty.
lwoTexture_t*& ListFor(lwoSurface_t* surface, int start) {
    lwoTexture_t** lists[TEXTURE_START_COUNT] = {
        &surface->color.textures,      &surface->diffuse.textures,      &surface->specularity.textures,
        &surface->reflection.textures, &surface->transparency.textures, &surface->luminosity.textures,
        &surface->bump.textures};
    return *lists[start];
}

bool Contains(const char* text, const char* word) {
    return text != nullptr && std::strstr(text, word) != nullptr;
}

// Takes over typeName: a procedural texture keeps it as procName, while an image map only needs it
// for the projection and frees it. A null name contains no word and so gives a procedural texture
// without a name. Fields not set here stay zero from the cleared allocation.
lwoTexture_t* CreateLwobTexture(char* typeName) {
    lwoTexture_t* texture = static_cast<lwoTexture_t*>(Mem_ClearedAlloc(sizeof(lwoTexture_t)));
    for (float& value : texture->mapping.size.value) {
        value = 1.0f;
    }
    texture->opacity.value = 1.0f;
    texture->enabled = 1;
    if (!Contains(typeName, "Image Map")) {
        texture->type = LwoId("PROC");
        texture->procName = typeName;
        return texture;
    }
    texture->type = LwoId("IMAP");
    for (const projectionWord_t& word : PROJECTION_WORDS) {
        if (Contains(typeName, word.word)) {
            texture->projection = word.projection;
            break;
        }
    }
    texture->antialiasStrength = 1.0f;
    texture->amplitude.value = 1.0f;
    Mem_Free(typeName);
    return texture;
}

// A clip made from an image name, appended to the object; its index.
int AddLwobClip(lwoLoadState_t& load, char* imageName) {
    lwoClip_t* clip = LwoNewClip();
    // The name decides the clip type: one holding the sequence word becomes an image sequence, any
    // other, a null name included, a still image that keeps the pointer as its name.
    char* sequence = imageName != nullptr ? std::strstr(imageName, SEQUENCE_WORD) : nullptr;
    if (sequence != nullptr) {
        clip->type = LwoId("ISEQ");
        clip->digits = SEQUENCE_DIGITS;
        // With "wall (sequence)" the word starts at offset 5, so the blank at offset 4 becomes the
        // terminator and the prefix is "wall". When the word is at offset 0 there is no character
        // before it, and writing to sequence[-1] would land outside the string.
        if (sequence > imageName) {
            // The blank before the word ends the prefix.
            sequence[-1] = '\0';
            clip->prefix = imageName;
        } else {
            Mem_Free(imageName);  // nothing comes before the word
        }
    } else {
        clip->type = LwoId("STIL");
        clip->name = imageName;
    }
    // The counter sits in the load state, so the numbers keep rising across all surfaces of the
    // object. It is raised before use: after a last index of 2, this clip gets 3.
    clip->index = ++load.lwobClipIndex;
    LwoAppend(load.object->clips, load.clipTail, clip);
    return clip->index;
}

// Adds three envelopes with consecutive indexes and points the texture's centre at the first. With
// envelopeCount at 4 they get 5, 6 and 7, the centre stores 5 and the count ends at 7.
void AddVelocityEnvelopes(lwoLoadState_t& load, lwoTexture_t* texture, const float velocity[3]) {
    lwoObject_t* object = load.object;
    for (int axis = 0; axis < 3; axis++) {
        lwoEnvelope_t* envelope = static_cast<lwoEnvelope_t*>(Mem_ClearedAlloc(sizeof(lwoEnvelope_t)));
        envelope->index = object->envelopeCount + axis + 1;
        envelope->type = VELOCITY_ENVELOPE_TYPE + axis;
        envelope->name = Mem_CopyString(VELOCITY_NAMES[axis]);
        envelope->preBehavior = VELOCITY_BEHAVIOR;
        envelope->postBehavior = VELOCITY_BEHAVIOR;
        // The motion starts from the centre as filled so far, zero if nothing has set it. A centre
        // of 2 with a velocity of 0.1 gives keys of 2 at time 0 and 5 at time 1.
        const float start = texture->mapping.center.value[axis];
        const float values[2] = {start, start + VELOCITY_SCALE * velocity[axis]};
        // Keys form a new list for each envelope, so their tail starts at null on each pass,
        // unlike envelopeTail, which spans the whole load.
        lwoEnvelopeKey_t* tail = nullptr;
        for (int k = 0; k < 2; k++) {
            lwoEnvelopeKey_t* key = static_cast<lwoEnvelopeKey_t*>(Mem_ClearedAlloc(sizeof(lwoEnvelopeKey_t)));
            key->time = static_cast<float>(k);
            key->value = values[k];
            key->shape = LwoId("LINE");
            LwoAppend(envelope->keys, tail, key);
            envelope->keyCount++;
        }
        LwoAppend(object->envelopes, load.envelopeTail, envelope);
    }
    texture->mapping.center.envelopeIndex = object->envelopeCount + 1;
    // Raised only after the loop and the centre's index, since both count from the old value.
    object->envelopeCount += 3;
}

// Does not check for a short read; callers that act on the values at once must test Failed()
// themselves, and otherwise LwoReadSubChunks does so after the handler.
void ReadFloats(zkLwoReader& reader, float* out, int count) {
    for (int i = 0; i < count; i++) {
        out[i] = reader.F4();
    }
}

// Set bits switch things on, while clear bits leave the earlier values alone; only the axis is
// written on every call. Z takes precedence over Y, so flags of 0x6 give axis 2.
void ApplyTextureFlags(lwoTexture_t* texture, int flags) {
    // The x bit (0x1) and no axis bit at all both give axis 0.
    const int16_t axis = (flags & TFLG_AXIS_Z) ? 2 : (flags & TFLG_AXIS_Y) ? 1 : 0;
    texture->axis = axis;
    if (texture->type == LwoId("IMAP")) {
        texture->imageAxis = axis;
    } else {
        texture->procAxis = axis;
    }
    if (flags & TFLG_WORLD_COORDINATES) {
        texture->mapping.coordinateSystem = 1;
    }
    if (flags & TFLG_NEGATIVE) {
        texture->negative = 1;
    }
    if (flags & TFLG_PIXEL_BLENDING) {
        texture->pixelBlending = 1;
    }
    if (flags & TFLG_ANTIALIAS) {
        texture->antialiasStrength = 1.0f;
        texture->antialiasFlags = 1;
    }
}

// The T-sub-chunks: they fill the current texture, and only the fields its
// type has; without a texture they have nothing to fill.
void ReadTextureSub(lwobSurfaceState_t& state, const lwoSubChunk_t& sub) {
    zkLwoReader& reader = *state.load->reader;
    lwoTexture_t* texture = state.texture;
    // Nothing has been read at this point, so LwoReadSubChunks finds the whole padded size left
    // over and skips it. The same happens to sub-chunks that do not fit the texture's type.
    if (texture == nullptr) {
        return;
    }
    const bool image = texture->type == LwoId("IMAP");
    switch (sub.id) {
        case LwoId("TFLG"): ApplyTextureFlags(texture, reader.U2()); break;
        case LwoId("TSIZ"): ReadFloats(reader, texture->mapping.size.value, 3); break;
        case LwoId("TCTR"): ReadFloats(reader, texture->mapping.center.value, 3); break;
        case LwoId("TFAL"): ReadFloats(reader, texture->mapping.falloff.value, 3); break;
        case LwoId("TVEL"): {
            float velocity[3];
            ReadFloats(reader, velocity, 3);
            // The envelopes join the object's list at once, so they must not be built from a
            // velocity that was only partly read.
            if (!reader.Failed()) {
                AddVelocityEnvelopes(*state.load, texture, velocity);
            }
            break;
        }
        case LwoId("TCLR"):
            if (!image) {
                for (float& value : texture->procValues) {
                    value = reader.U1() / BYTE_SCALE;
                }
            }
            break;
        case LwoId("TVAL"):
            if (!image) {
                texture->procValues[0] = reader.I2() / FIXED_POINT_SCALE;
            }
            break;
        case LwoId("TAMP"): if (image) texture->amplitude.value = reader.F4(); break;
        case LwoId("TFP0"): if (image) texture->wrapWidth.value = reader.F4(); break;
        case LwoId("TFP1"): if (image) texture->wrapHeight.value = reader.F4(); break;
        case LwoId("TIMG"):
            if (image) {
                char* name = reader.S0();
                if (!reader.Failed()) {
                    // The texture refers to its clip by index; the clip itself is linked into the
                    // object's list.
                    texture->clip = AddLwobClip(*state.load, name);
                }
            }
            break;
        case LwoId("TAAS"):
            if (image) {
                texture->antialiasStrength = reader.F4();
                texture->antialiasFlags = 1;
            }
            break;
        case LwoId("TREF"):
            // A repeated TREF replaces the earlier name, whose memory would be lost if it were not
            // released first.
            Mem_Free(texture->mapping.referenceObject);
            texture->mapping.referenceObject = reader.Text(sub.size);
            break;
        case LwoId("TOPC"): texture->opacity.value = reader.F4(); break;
        default: break;
    }
}

// Starts a texture when the sub-chunk is one of the type-name chunks.
bool StartTexture(lwobSurfaceState_t& state, const lwoSubChunk_t& sub) {
    for (int i = 0; i < TEXTURE_START_COUNT; i++) {
        if (TEXTURE_STARTS[i].id != sub.id) {
            continue;
        }
        char* typeName = state.load->reader->Text(sub.size);
        if (state.load->reader->Failed()) {
            return true;  // the loop reports the short read
        }
        lwoTexture_t* texture = CreateLwobTexture(typeName);
        texture->channel = TEXTURE_STARTS[i].channel;
        // The row index selects both the head and its matching tail, so several textures on one
        // channel stay in file order.
        LwoAppend(ListFor(state.surface, i), state.tails[i], texture);
        // From here on the T-sub-chunks fill this texture, until another type-name sub-chunk
        // starts the next one.
        state.texture = texture;
        return true;
    }
    return false;
}

// Bits only switch values on, so a clear bit never resets one. Flags of 0x104, for example, set
// the smoothing angle and the double-sided value and leave the rest as they were.
void ApplySurfaceFlags(lwoSurface_t* surface, int flags) {
    if (flags & FLAG_SMOOTHING) surface->smoothingAngle = FLAG_SMOOTHING_ANGLE;
    if (flags & FLAG_COLOR_HIGHLIGHT) surface->colorHighlight.value = 1.0f;
    if (flags & FLAG_COLOR_FILTER) surface->colorFilter.value = 1.0f;
    if (flags & FLAG_SHARPNESS) surface->diffuseSharpness.value = FLAG_SHARPNESS_VALUE;
    if (flags & FLAG_DOUBLE_SIDED) surface->sides = DOUBLE_SIDED;
    if (flags & FLAG_ADDITIVE) surface->additiveTransparency.value = 1.0f;
}

// ln(g) scaled; a glossiness of 0 has no logarithm and stays at 0.
float GlossinessFromWord(int word) {
    // A word of 1024 gives 6.931 / 20.7944, about 0.333, and a word of 1 gives 0.
    return word > 0 ? std::log(static_cast<float>(word)) / GLOSSINESS_LOG_SCALE : 0.0f;
}

// Returns true in every case; a short read or an overrun is caught by LwoReadSubChunks once this
// returns. Where two sub-chunks write the same field, the later one in the file wins.
bool ReadSub(lwobSurfaceState_t& state, const lwoSubChunk_t& sub) {
    zkLwoReader& reader = *state.load->reader;
    lwoSurface_t* surface = state.surface;
    switch (sub.id) {
        case LwoId("COLR"):
            for (float& value : surface->color.value) {
                value = reader.U1() / BYTE_SCALE;
            }
            break;
        case LwoId("FLAG"): ApplySurfaceFlags(surface, reader.U2()); break;
        case LwoId("LUMI"): surface->luminosity.value = reader.I2() / FIXED_POINT_SCALE; break;
        case LwoId("DIFF"): surface->diffuse.value = reader.I2() / FIXED_POINT_SCALE; break;
        case LwoId("SPEC"): surface->specularity.value = reader.I2() / FIXED_POINT_SCALE; break;
        case LwoId("REFL"): surface->reflection.value = reader.I2() / FIXED_POINT_SCALE; break;
        case LwoId("TRAN"): surface->transparency.value = reader.I2() / FIXED_POINT_SCALE; break;
        // The float forms write the same fields as the 16-bit ones above, without scaling.
        case LwoId("VLUM"): surface->luminosity.value = reader.F4(); break;
        case LwoId("VDIF"): surface->diffuse.value = reader.F4(); break;
        case LwoId("VSPC"): surface->specularity.value = reader.F4(); break;
        case LwoId("GLOS"): surface->glossiness.value = GlossinessFromWord(reader.U2()); break;
        case LwoId("RFLT"): surface->reflectionOptions = reader.U2(); break;
        case LwoId("RIMG"): {
            char* name = reader.S0();
            if (!reader.Failed()) {
                surface->reflectionClip = AddLwobClip(*state.load, name);
                // An image replaces the reflection options read so far, and an RFLT after it
                // replaces them again.
                surface->reflectionOptions = RIMG_REFLECTION_OPTIONS;
            }
            break;
        }
        case LwoId("RSAN"): surface->reflectionSeamAngle = reader.F4(); break;
        case LwoId("RIND"): surface->refractionIndex.value = reader.F4(); break;
        case LwoId("SMAN"): surface->smoothingAngle = reader.F4(); break;
        case LwoId("SHDR"): {
            char* name = reader.Text(sub.size);
            if (!reader.Failed()) {
                lwoPlugin_t* shader = static_cast<lwoPlugin_t*>(Mem_ClearedAlloc(sizeof(lwoPlugin_t)));
                shader->name = name;
                LwoAppend(surface->shaders, state.shaderTail, shader);
                surface->shaderCount++;
                // The next SDAT belongs to this shader, so the data has to follow its name in the
                // file.
                state.shader = shader;
            }
            break;
        }
        case LwoId("SDAT"):
            // Data that comes before any shader name has no owner; it stays unread and is skipped
            // by size.
            if (state.shader != nullptr) {
                // A second SDAT for the same shader replaces the first block, so the old one is
                // released before its pointer is overwritten.
                Mem_Free(state.shader->data);
                state.shader->dataSize = static_cast<int>(sub.size);
                state.shader->data = reader.Bytes(sub.size);
            }
            break;
        default:
            // Type names are tried first because they create the texture that the other
            // T-sub-chunks need. An ID that neither function knows is ignored and its bytes are
            // skipped.
            if (!StartTexture(state, sub)) {
                ReadTextureSub(state, sub);
            }
            break;
    }
    return true;
}

}  // namespace

// Returns a new surface that is not yet linked into the object, or null when reading fails.
lwoSurface_t* ReadLwobSurface(lwoLoadState_t& load, long long chunkSize) {
    zkLwoReader& reader = *load.reader;
    lwobSurfaceState_t state = {};
    state.load = &load;
    state.surface = LwoNewSurface();
    // Taken before the name, because chunkSize counts the name's bytes as well. If a chunk of 106
    // bytes starts with a name that takes 6, the sub-chunk loop covers the remaining 100.
    const long long start = reader.Tell();
    reader.ResetCount();
    state.surface->name = reader.S0();
    // The sub-chunks are tried only after the name was read, since their position depends on where
    // it ends.
    const bool read = !reader.Failed() && LwoReadSubChunks(reader, start, chunkSize, [&](const lwoSubChunk_t& sub) {
        return ReadSub(state, sub);
    });
    if (!read) {
        // Releases the partly filled surface. Clips and envelopes made on the way are already in
        // the object's lists, and this call is given only the surface.
        LwoFreeSurface(state.surface);
        return nullptr;
    }
    return state.surface;
}
