// LWO2 surfaces: the surface sub-chunks, texture blocks (image maps,
// procedurals, gradients) with their mapping, and shader blocks; making and
// freeing surface records.

#include <cstring>
#include <initializer_list>
#include <vector>

#include "baselib/memory/Heap.h"
#include "renderer/model/LwoLoad.h"

namespace {

// What every new surface starts with.
constexpr float DEFAULT_SURFACE_COLOR = 0.78431f;
// These defaults hold for each value whose sub-chunk the file leaves out.
constexpr float DEFAULT_DIFFUSE = 1.0f;
constexpr float DEFAULT_GLOSSINESS = 0.4f;
constexpr float DEFAULT_BUMP = 1.0f;
constexpr float DEFAULT_REFRACTION_INDEX = 1.0f;
constexpr int SINGLE_SIDED = 1;

// LINE reads each of its fields only when the sub-chunk is longer than this.
constexpr int LINE_FLAGS_AFTER = 1;
// The flags take 2 bytes and the size value 4, so the value needs 6 bytes, and the envelope index
// after it at least 8.
constexpr int LINE_SIZE_AFTER = 5;
constexpr int LINE_ENVELOPE_AFTER = 7;

// A procedural VALU holds a second value beyond 7 bytes, a third from 12.
constexpr int VALU_SECOND_AFTER = 7;
// Each value is a 4-byte float: a size of 4 gives one, 8 gives two and 12 gives three.
constexpr int VALU_THIRD_FROM = 12;

// One key is five floats in the file, the value and its four colour components.
constexpr int GRADIENT_KEY_BYTES = 20;

// Channels that hold texture lists: COLR DIFF LUMI SPEC GLOS REFL TRAN RIND TRNL BUMP.
constexpr int TEXTURE_CHANNELS = 10;

// Textures of a surface by channel slot, and its shaders, as read; linked
// into the surface's lists in order once the surface has been read.
struct surfaceLists_t {
    // The vectors hold plain pointers and free nothing themselves, so whatever is put in them must
    // be linked into the surface before they go out of scope.
    std::vector<lwoTexture_t*> textures[TEXTURE_CHANNELS];
    std::vector<lwoPlugin_t*> shaders;
};

// No check is made here: after a short read the fields become 0 and the mark stays in the reader
// for a caller to find.
void ReadValue(zkLwoReader& reader, lwoValue_t& out) {
    out.value = reader.F4();
    out.envelopeIndex = reader.VX();
}

void ReadVector(zkLwoReader& reader, lwoVector_t& out) {
    for (float& value : out.value) {
        value = reader.F4();
    }
    out.envelopeIndex = reader.VX();
}

// Reads the same bytes as ReadValue but leaves out.textures alone, since the texture lists are
// linked only after the whole surface has been read.
void ReadChannel(zkLwoReader& reader, lwoChannel_t& out) {
    out.value = reader.F4();
    out.envelopeIndex = reader.VX();
}

// The record is cleared, so only the values that must not start at 0 are set: a scale of 1 on each
// axis, full opacity and the enabled flag. A block without SIZE, OPAC or ENAB keeps them.
lwoTexture_t* NewTexture(uint32_t type) {
    lwoTexture_t* texture = static_cast<lwoTexture_t*>(Mem_ClearedAlloc(sizeof(lwoTexture_t)));
    texture->type = type;
    for (float& value : texture->mapping.size.value) {
        value = 1.0f;
    }
    texture->opacity.value = 1.0f;
    texture->enabled = 1;
    return texture;
}

// TMAP is itself a run of sub-chunks, so this walks one level further down within the bounds of
// tmap. Image maps, procedurals and gradients share it, and IDs it does not know are passed over.
bool ReadMapping(zkLwoReader& reader, const lwoSubChunk_t& tmap, lwoTextureMapping_t& mapping) {
    return LwoReadSubChunks(reader, tmap.start, tmap.size, [&](const lwoSubChunk_t& sub) {
        switch (sub.id) {
            case LwoId("CNTR"):
                ReadVector(reader, mapping.center);
                break;
            case LwoId("SIZE"):
                ReadVector(reader, mapping.size);
                break;
            case LwoId("ROTA"):
                ReadVector(reader, mapping.rotation);
                break;
            case LwoId("FALL"):
                // The type word stands before the vector in the file, so these two reads must keep
                // their order.
                mapping.falloffType = reader.U2();
                ReadVector(reader, mapping.falloff);
                break;
            case LwoId("OREF"):
                // A repeated OREF replaces the earlier string, which has to be freed first because
                // nothing else points to it. The other string and array fields of a texture are
                // replaced the same way.
                Mem_Free(mapping.referenceObject);
                mapping.referenceObject = reader.S0();
                break;
            case LwoId("CSYS"):
                mapping.coordinateSystem = reader.U2();
                break;
            default:
                break;
        }
        return true;
    });
}

// A false result can come only from the nested TMAP. The other cases answer true even after a
// short read, which shows in reader.Failed() instead.
bool ReadImageMapSub(zkLwoReader& reader, const lwoSubChunk_t& sub, lwoTexture_t* texture) {
    switch (sub.id) {
        case LwoId("TMAP"):
            return ReadMapping(reader, sub, texture->mapping);
        case LwoId("PROJ"):
            texture->projection = reader.U2();
            break;
        case LwoId("AXIS"):
            texture->imageAxis = reader.U2();
            break;
        case LwoId("IMAG"):
            texture->clip = reader.VX();
            break;
        case LwoId("WRAP"):
            texture->wrapWidthType = reader.U2();
            texture->wrapHeightType = reader.U2();
            break;
        case LwoId("WRPW"):
            ReadValue(reader, texture->wrapWidth);
            break;
        case LwoId("WRPH"):
            ReadValue(reader, texture->wrapHeight);
            break;
        case LwoId("VMAP"):
            Mem_Free(texture->vertexMapName);
            texture->vertexMapName = reader.S0();
            break;
        case LwoId("AAST"):
            // The flags come first in the file, although the structure declares the strength
            // first.
            texture->antialiasFlags = reader.U2();
            texture->antialiasStrength = reader.F4();
            break;
        case LwoId("PIXB"):
            texture->pixelBlending = reader.U2();
            break;
        case LwoId("STCK"):
            ReadValue(reader, texture->sticky);
            break;
        case LwoId("TAMP"):
            ReadValue(reader, texture->amplitude);
            break;
        default:
            break;
    }
    return true;
}

bool ReadProceduralSub(zkLwoReader& reader, const lwoSubChunk_t& sub, lwoTexture_t* texture) {
    switch (sub.id) {
        case LwoId("TMAP"):
            return ReadMapping(reader, sub, texture->mapping);
        case LwoId("AXIS"):
            texture->procAxis = reader.U2();
            break;
        case LwoId("VALU"):
            // Values that the sub-chunk is too short for keep what they had, which is 0 in a new
            // texture.
            texture->procValues[0] = reader.F4();
            if (sub.size > VALU_SECOND_AFTER) {
                texture->procValues[1] = reader.F4();
            }
            if (sub.size >= VALU_THIRD_FROM) {
                texture->procValues[2] = reader.F4();
            }
            break;
        case LwoId("FUNC"):
            Mem_Free(texture->procName);
            Mem_Free(texture->procData);
            texture->procName = reader.S0();
            // What follows the name is kept as raw bytes for the procedural. The rest is measured
            // after S0 has moved the reader, and a negative one is raised to 0, because Bytes
            // fails on a negative length but answers 0 with null and no failure.
            texture->procDataSize = static_cast<int>(sub.Rest(reader) > 0 ? sub.Rest(reader) : 0);
            texture->procData = reader.Bytes(texture->procDataSize);
            break;
        default:
            break;
    }
    return true;
}

bool ReadGradientSub(zkLwoReader& reader, const lwoSubChunk_t& sub, lwoTexture_t* texture) {
    switch (sub.id) {
        case LwoId("TMAP"):
            return ReadMapping(reader, sub, texture->mapping);
        case LwoId("PNAM"):
            Mem_Free(texture->parameterName);
            texture->parameterName = reader.S0();
            break;
        case LwoId("INAM"):
            Mem_Free(texture->itemName);
            texture->itemName = reader.S0();
            break;
        case LwoId("GRST"):
            texture->start = reader.F4();
            break;
        case LwoId("GREN"):
            texture->end = reader.F4();
            break;
        case LwoId("GRPT"):
            texture->repeat = reader.U2();
            break;
        case LwoId("FKEY"): {
            // Only whole keys count: a size of 45 gives 2 keys and leaves 5 bytes unread. With no
            // whole key the array is null and the loop does not run.
            const long long count = sub.size / GRADIENT_KEY_BYTES;
            Mem_Free(texture->keys);
            texture->keys = static_cast<lwoGradientKey_t*>(LwoClearedArray(count, sizeof(lwoGradientKey_t)));
            for (long long i = 0; i < count; i++) {
                texture->keys[i].value = reader.F4();
                for (float& component : texture->keys[i].rgba) {
                    component = reader.F4();
                }
            }
            break;
        }
        case LwoId("IKEY"): {
            // Each entry is one 2-byte word, so a size of 6 gives 3 entries.
            const long long count = sub.size / 2;
            Mem_Free(texture->interpolations);
            texture->interpolations = static_cast<int16_t*>(LwoClearedArray(count, sizeof(int16_t)));
            for (long long i = 0; i < count; i++) {
                texture->interpolations[i] = reader.I2();
            }
            break;
        }
        default:
            break;
    }
    return true;
}

// The header of a texture block: order string, then its own sub-chunks.
bool ReadTextureHeader(zkLwoReader& reader, long long headerSize, lwoTexture_t* texture) {
    // The start is taken before the order string because headerSize covers that string as well as
    // the sub-chunks behind it.
    const long long start = reader.Tell();
    texture->order = reader.S0();
    if (reader.Failed()) {
        return false;
    }
    return LwoReadSubChunks(reader, start, headerSize, [&](const lwoSubChunk_t& sub) {
        switch (sub.id) {
            case LwoId("CHAN"):
                // This decides which list the texture joins. Without CHAN the channel stays 0,
                // which matches no slot, and ReadTextureBlock drops the texture.
                texture->channel = reader.U4();
                break;
            case LwoId("OPAC"):
                texture->opacityType = static_cast<int16_t>(reader.U2());
                ReadValue(reader, texture->opacity);
                break;
            case LwoId("ENAB"):
                texture->enabled = static_cast<int16_t>(reader.U2());
                break;
            case LwoId("NEGA"):
                texture->negative = static_cast<int16_t>(reader.U2());
                break;
            case LwoId("AXIS"):
                // The header's AXIS goes into a field of its own; an AXIS in the body of the block
                // goes to imageAxis or procAxis.
                texture->axis = static_cast<int16_t>(reader.U2());
                break;
            default:
                break;
        }
        return true;
    });
}

// The slot numbers mean something only together with ChannelList, so both tables must change
// together. REFL, for example, is slot 5 here and reflection.textures is entry 5 there. A channel
// outside the table gives -1.
int ChannelSlot(uint32_t channel) {
    static const uint32_t channels[TEXTURE_CHANNELS] = {LwoId("COLR"), LwoId("DIFF"), LwoId("LUMI"), LwoId("SPEC"),
                                          LwoId("GLOS"), LwoId("REFL"), LwoId("TRAN"), LwoId("RIND"),
                                          LwoId("TRNL"), LwoId("BUMP")};
    for (int i = 0; i < TEXTURE_CHANNELS; i++) {
        if (channels[i] == channel) {
            return i;
        }
    }
    return -1;
}

// The texture list of a channel slot, in the order of ChannelSlot.
lwoTexture_t*& ChannelList(lwoSurface_t* surface, int slot) {
    // The result is a reference to the head pointer inside the surface, so linking through it
    // changes the surface. The slot must lie in 0 to 9; the -1 of ChannelSlot must never get here.
    lwoTexture_t** lists[TEXTURE_CHANNELS] = {&surface->color.textures,        &surface->diffuse.textures,
                                &surface->luminosity.textures,   &surface->specularity.textures,
                                &surface->glossiness.textures,   &surface->reflection.textures,
                                &surface->transparency.textures, &surface->refractionIndex.textures,
                                &surface->translucency.textures, &surface->bump.textures};
    return *lists[slot];
}

// S0 answers null for an empty order string, and strcmp must not be given null.
const char* OrderText(const char* order) {
    return order != nullptr ? order : "";
}

// Serves textures and shaders alike, as both have an order member. The order strings are compared
// byte by byte, and two equal ones come after each other in neither direction.
template <class T>
bool OrderComesAfter(const T* a, const T* b) {
    return std::strcmp(OrderText(a->order), OrderText(b->order)) > 0;
}

// Frees one texture and does not follow next. The pointers of all three parameter groups are
// released whatever the type is, since the groups not in use are still null from the cleared
// allocation. A new heap field in lwoTexture_t needs a line here.
void FreeTexture(lwoTexture_t* texture) {
    Mem_Free(texture->order);
    Mem_Free(texture->mapping.referenceObject);
    Mem_Free(texture->vertexMapName);
    Mem_Free(texture->procName);
    Mem_Free(texture->procData);
    Mem_Free(texture->parameterName);
    Mem_Free(texture->itemName);
    Mem_Free(texture->keys);
    Mem_Free(texture->interpolations);
    Mem_Free(texture);
}

// A texture block of the given type, from its header size on; the texture
// joins its channel's list, or is dropped for a channel the surface lacks.
bool ReadTextureBlock(zkLwoReader& reader, const lwoSubChunk_t& block, uint32_t type, surfaceLists_t& lists) {
    lwoTexture_t* texture = NewTexture(type);
    // ReadBlock has already taken the block type, so the next word is the size of the header.
    const long long headerSize = reader.U2();
    bool read = !reader.Failed() && ReadTextureHeader(reader, headerSize, texture);
    if (read) {
        // The bounds given are those of the whole block, while the reader already stands behind
        // the header; the body sub-chunks follow from there.
        read = LwoReadSubChunks(reader, block.start, block.size, [&](const lwoSubChunk_t& sub) {
            if (type == LwoId("IMAP")) {
                return ReadImageMapSub(reader, sub, texture);
            }
            if (type == LwoId("PROC")) {
                return ReadProceduralSub(reader, sub, texture);
            }
            // ReadBlock lets only three types through, so what is left here is GRAD.
            return ReadGradientSub(reader, sub, texture);
        });
    }
    const int slot = ChannelSlot(texture->channel);
    if (!read || slot < 0) {
        FreeTexture(texture);
        // A channel without a slot answers true, so the surface goes on loading without this
        // texture; only a failed read stops it.
        return read;
    }
    // From here on the list is the only holder of the texture, and the cleanup above no longer
    // applies to it.
    lists.textures[slot].push_back(texture);
    return true;
}

// A shader block: header with its order and enable flag, then FUNC.
bool ReadShaderBlock(zkLwoReader& reader, const lwoSubChunk_t& block, lwoSurface_t* surface,
                     surfaceLists_t& lists) {
    lwoPlugin_t* shader = static_cast<lwoPlugin_t*>(Mem_ClearedAlloc(sizeof(lwoPlugin_t)));
    const long long headerSize = reader.U2();
    // Taken behind the size word, since the header is measured from its order string on.
    const long long headerStart = reader.Tell();
    shader->order = reader.S0();
    bool read = !reader.Failed() && LwoReadSubChunks(reader, headerStart, headerSize, [&](const lwoSubChunk_t& sub) {
        if (sub.id == LwoId("ENAB")) {
            // For a shader the enable word is stored in flags. Without ENAB it stays 0, unlike a
            // texture, which starts enabled.
            shader->flags = reader.U2();
        }
        return true;
    });
    if (read) {
        read = LwoReadSubChunks(reader, block.start, block.size, [&](const lwoSubChunk_t& sub) {
            if (sub.id == LwoId("FUNC")) {
                // A second FUNC replaces the name and data of the first, so the old blocks are
                // released before the pointers are overwritten.
                Mem_Free(shader->name);
                Mem_Free(shader->data);
                shader->name = reader.S0();
                shader->dataSize = static_cast<int>(sub.Rest(reader) > 0 ? sub.Rest(reader) : 0);
                shader->data = reader.Bytes(shader->dataSize);
            }
            return true;
        });
    }
    if (!read) {
        // The shader is not linked yet and its next is null, so this frees just the one record.
        LwoFreePlugins(shader);
        return false;
    }
    lists.shaders.push_back(shader);
    // Counted only once the shader is in the list, so shaderCount leaves out blocks that failed.
    surface->shaderCount++;
    return true;
}

bool ReadBlock(zkLwoReader& reader, const lwoSubChunk_t& block, lwoSurface_t* surface, surfaceLists_t& lists) {
    // The type is consumed here, and both block readers rely on the reader standing right behind
    // it.
    const uint32_t type = reader.U4();
    if (reader.Failed()) {
        return false;
    }
    if (type == LwoId("IMAP") || type == LwoId("PROC") || type == LwoId("GRAD")) {
        return ReadTextureBlock(reader, block, type, lists);
    }
    if (type == LwoId("SHDR")) {
        return ReadShaderBlock(reader, block, surface, lists);
    }
    return true;  // other blocks are skipped
}

// Plain values are stored straight into the surface, so a repeated sub-chunk overwrites the
// earlier one. Blocks cannot go in directly: they collect in lists until the last one is known and
// their order can be settled. Only BLOK can answer false; a short read elsewhere shows in the
// reader.
bool ReadSurfaceSub(zkLwoReader& reader, const lwoSubChunk_t& sub, lwoSurface_t* surface, surfaceLists_t& lists) {
    switch (sub.id) {
        case LwoId("COLR"):
            for (float& value : surface->color.value) {
                value = reader.F4();
            }
            surface->color.envelopeIndex = reader.VX();
            break;
        case LwoId("DIFF"): ReadChannel(reader, surface->diffuse); break;
        case LwoId("LUMI"): ReadChannel(reader, surface->luminosity); break;
        case LwoId("SPEC"): ReadChannel(reader, surface->specularity); break;
        case LwoId("GLOS"): ReadChannel(reader, surface->glossiness); break;
        case LwoId("REFL"): ReadChannel(reader, surface->reflection); break;
        case LwoId("TRAN"): ReadChannel(reader, surface->transparency); break;
        case LwoId("TRNL"): ReadChannel(reader, surface->translucency); break;
        case LwoId("BUMP"): ReadChannel(reader, surface->bump); break;
        case LwoId("RIND"): ReadChannel(reader, surface->refractionIndex); break;
        case LwoId("RFOP"): surface->reflectionOptions = reader.U2(); break;
        case LwoId("RIMG"): surface->reflectionClip = reader.VX(); break;
        case LwoId("RSAN"): surface->reflectionSeamAngle = reader.F4(); break;
        case LwoId("TROP"): surface->transparencyOptions = reader.U2(); break;
        case LwoId("TIMG"): surface->transparencyClip = reader.VX(); break;
        case LwoId("SMAN"): surface->smoothingAngle = reader.F4(); break;
        case LwoId("SIDE"): surface->sides = reader.U2(); break;
        case LwoId("CLRH"): ReadValue(reader, surface->colorHighlight); break;
        case LwoId("CLRF"): ReadValue(reader, surface->colorFilter); break;
        case LwoId("ADTR"): ReadValue(reader, surface->additiveTransparency); break;
        case LwoId("SHRP"): ReadValue(reader, surface->diffuseSharpness); break;
        case LwoId("GVAL"): ReadValue(reader, surface->glow); break;
        case LwoId("ALPH"):
            // The mode word comes before the value. AVAL writes the same alpha, so when a surface
            // holds both the later one wins.
            surface->alphaMode = reader.U2();
            surface->alpha = reader.F4();
            break;
        case LwoId("AVAL"): surface->alpha = reader.F4(); break;
        case LwoId("LINE"):
            // The mere presence of LINE switches it on. A 6-byte sub-chunk then gives flags and
            // size, and the envelope index keeps its 0.
            surface->line.enabled = 1;
            if (sub.size > LINE_FLAGS_AFTER) {
                surface->line.flags = static_cast<int16_t>(reader.U2());
            }
            if (sub.size > LINE_SIZE_AFTER) {
                surface->line.size.value = reader.F4();
            }
            if (sub.size > LINE_ENVELOPE_AFTER) {
                surface->line.size.envelopeIndex = reader.VX();
            }
            break;
        case LwoId("BLOK"):
            return ReadBlock(reader, sub, surface, lists);
        default:
            break;
    }
    return true;
}

void FreeTextures(lwoTexture_t* texture) {
    while (texture != nullptr) {
        // The next pointer has to be saved, as FreeTexture releases the record it is in.
        lwoTexture_t* next = texture->next;
        FreeTexture(texture);
        texture = next;
    }
}

}  // namespace

// Clearing makes the names, texture lists and shaders null, so a surface can go to LwoFreeSurface
// at any stage of reading. Only the defaults other than 0 are then set.
lwoSurface_t* LwoNewSurface() {
    lwoSurface_t* surface = static_cast<lwoSurface_t*>(Mem_ClearedAlloc(sizeof(lwoSurface_t)));
    for (float& value : surface->color.value) {
        value = DEFAULT_SURFACE_COLOR;
    }
    surface->diffuse.value = DEFAULT_DIFFUSE;
    surface->glossiness.value = DEFAULT_GLOSSINESS;
    surface->bump.value = DEFAULT_BUMP;
    surface->refractionIndex.value = DEFAULT_REFRACTION_INDEX;
    surface->sides = SINGLE_SIDED;
    return surface;
}

// Reads the two names, then the sub-chunks, and last turns the collected textures and shaders into
// the surface's sorted lists. The caller owns the result; null means that the chunk could not be
// read.
lwoSurface_t* ReadLwoSurface(zkLwoReader& reader, long long chunkSize) {
    lwoSurface_t* surface = LwoNewSurface();
    surfaceLists_t lists = {};
    // The names belong to the chunk, so its start is taken before them and chunkSize is measured
    // from there.
    const long long start = reader.Tell();
    reader.ResetCount();
    surface->name = reader.S0();
    surface->sourceName = reader.S0();
    const bool read = !reader.Failed() && LwoReadSubChunks(reader, start, chunkSize, [&](const lwoSubChunk_t& sub) {
        return ReadSurfaceSub(reader, sub, surface, lists);
    });
    // The linking is done before the result is looked at. After a failure the textures and shaders
    // read so far are held only by the vectors, and LwoFreeSurface can release them only through
    // the surface.
    for (int slot = 0; slot < TEXTURE_CHANNELS; slot++) {
        LwoLinkSorted(ChannelList(surface, slot), lists.textures[slot], OrderComesAfter<lwoTexture_t>);
    }
    LwoLinkSorted(surface->shaders, lists.shaders, OrderComesAfter<lwoPlugin_t>);
    if (!read) {
        LwoFreeSurface(surface);
        return nullptr;
    }
    return surface;
}

// Unlike the FUNC of a shader block, this layout has a flags word between the name and the data.
// The order string is not read and stays null. The caller gets a single unlinked record and owns
// it.
lwoPlugin_t* LwoReadPlugin(zkLwoReader& reader, const lwoSubChunk_t& sub) {
    lwoPlugin_t* plugin = static_cast<lwoPlugin_t*>(Mem_ClearedAlloc(sizeof(lwoPlugin_t)));
    plugin->name = reader.S0();
    plugin->flags = reader.U2();
    const long long rest = sub.Rest(reader);
    plugin->dataSize = static_cast<int>(rest > 0 ? rest : 0);
    plugin->data = reader.Bytes(plugin->dataSize);
    // One test is enough for the reads above, because the reader's failure mark stays set.
    if (reader.Failed()) {
        LwoFreePlugins(plugin);
        return nullptr;
    }
    return plugin;
}

// Frees the given plug-in and those linked behind it; null is an empty list. A single record may
// be passed as long as its next is null.
void LwoFreePlugins(lwoPlugin_t* plugin) {
    while (plugin != nullptr) {
        lwoPlugin_t* next = plugin->next;
        Mem_Free(plugin->order);
        Mem_Free(plugin->name);
        Mem_Free(plugin->data);
        Mem_Free(plugin);
        plugin = next;
    }
}

// The surface must not be null, and its next is not followed: FreeLightWaveObject walks the list
// of surfaces itself.
void LwoFreeSurface(lwoSurface_t* surface) {
    Mem_Free(surface->name);
    Mem_Free(surface->sourceName);
    LwoFreePlugins(surface->shaders);
    FreeTextures(surface->color.textures);
    // Colour is freed apart because its channel has another type. A channel added to lwoSurface_t
    // must be named here too, or its textures would never be freed.
    for (lwoChannel_t* channel :
         {&surface->luminosity, &surface->diffuse, &surface->specularity, &surface->glossiness, &surface->reflection,
          &surface->transparency, &surface->refractionIndex, &surface->translucency, &surface->bump}) {
        FreeTextures(channel->textures);
    }
    Mem_Free(surface);
}
