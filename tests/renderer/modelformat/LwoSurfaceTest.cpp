/*
 * Checks how surfaces, textures, shaders, envelopes and clips come out of LWO2 and LWOB bytes.
 * LoadSurface and LoadLwobSurface wrap a run of sub-chunks in one SURF chunk; Load adds the form,
 * registers the file and loads it, and the tests then follow the linked lists from the returned
 * object. TextureBlock and ShaderBlock build the nested BLOK records. The LWOB tests cover the
 * conversion of older records into the same structures, including clips and envelopes that those
 * files do not hold as chunks. The last test sorts a large number of records.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "renderer/model/LwoObject.h"
#include "tests/renderer/modelformat/LwoWriter.h"
#include "tests/renderer/modelformat/ModelFormatFixture.h"

namespace {

struct ObjectDeleter {
    void operator()(lwoObject_t* object) const { FreeLightWaveObject(object); }
};
using ObjectPtr = std::unique_ptr<lwoObject_t, ObjectDeleter>;

class LwoSurfaceTest : public ModelFormatTest {
protected:
    ObjectPtr Load(const char* type, const LwoBytes& chunks) {
        AddFile("models/surf.lwo", LwoForm(type, chunks));
        return ObjectPtr(LoadLightWaveObject("models/surf.lwo"));
    }
    // An LWO2 object holding one surface chunk with these sub-chunks.
    ObjectPtr LoadSurface(const LwoBytes& subChunks) {
        LwoBytes chunks;
        chunks.Chunk("SURF", LwoBytes().S0("skin").S0("").Raw(subChunks.bytes));
        return Load("LWO2", chunks);
    }
    // An LWOB object holding one surface chunk with these sub-chunks.
    ObjectPtr LoadLwobSurface(const LwoBytes& subChunks) {
        // An LWOB surface has a single name, directly followed by its sub-chunks. The second,
        // empty string of the LWO2 version would be taken for sub-chunk data here.
        LwoBytes chunks;
        chunks.Chunk("SURF", LwoBytes().S0("old").Raw(subChunks.bytes));
        return Load("LWOB", chunks);
    }
};

// A texture block: type, header (order, channel, more header sub-chunks),
// then the type's own sub-chunks.
LwoBytes TextureBlock(const char* type, const std::string& order, const char* channel, const LwoBytes& body,
                      const LwoBytes& extraHeader = LwoBytes()) {
    // The 2-byte header size tells the reader where the header ends and the type's own sub-chunks
    // begin. The order string comes first in the header, without an ID of its own, and S0 pads it
    // to an even size so that CHAN starts on an even offset.
    LwoBytes header;
    header.S0(order).Sub("CHAN", LwoBytes().Id(channel)).Raw(extraHeader.bytes);
    LwoBytes block;
    block.Id(type).U2(static_cast<int>(header.Size())).Raw(header.bytes).Raw(body.bytes);
    return LwoBytes().Sub("BLOK", block);
}

LwoBytes ShaderBlock(const std::string& order, int enabled, const std::string& function) {
    LwoBytes header;
    header.S0(order).Sub("ENAB", LwoBytes().U2(enabled));
    LwoBytes block;
    block.Id("SHDR").U2(static_cast<int>(header.Size())).Raw(header.bytes);
    // FUNC holds a padded name and then plain data up to the end of the sub-chunk, here the two
    // bytes 7 and 8.
    block.Sub("FUNC", LwoBytes().S0(function).U1(7).U1(8));
    return LwoBytes().Sub("BLOK", block);
}

std::vector<const char*> Orders(const lwoTexture_t* texture) {
    // The strings are not copied: the pointers belong to the textures and can be used for as long
    // as the loaded object lives.
    std::vector<const char*> orders;
    for (; texture != nullptr; texture = texture->next) {
        orders.push_back(texture->order);
    }
    return orders;
}

TEST_F(LwoSurfaceTest, Lwo2SurfaceSubChunksFillTheirFields) {
    LwoBytes subs;
    // The index after a value names an envelope. It is stored beside the value, 3 in this case,
    // even though the file has no such envelope.
    subs.Sub("DIFF", LwoBytes().F4(0.5f).VX(3));
    subs.Sub("LUMI", LwoBytes().F4(0.1f).VX(0));
    subs.Sub("RIND", LwoBytes().F4(1.33f).VX(0));
    subs.Sub("RFOP", LwoBytes().U2(2));
    subs.Sub("RIMG", LwoBytes().VX(4));
    subs.Sub("TIMG", LwoBytes().VX(5));
    subs.Sub("SMAN", LwoBytes().F4(0.75f));
    subs.Sub("SIDE", LwoBytes().U2(3));
    subs.Sub("GVAL", LwoBytes().F4(0.2f).VX(6));
    subs.Sub("ALPH", LwoBytes().U2(1).F4(0.4f));
    // LINE has no word for on or off: its presence sets enabled to 1. The 9 goes to the flags, and
    // the size follows with its envelope index, 8.
    subs.Sub("LINE", LwoBytes().U2(9).F4(2.5f).VX(8));
    subs.Sub("ZZZZ", LwoBytes().U2(1).U1(5));  // unknown and odd: skipped with its pad byte
    subs.Sub("BUMP", LwoBytes().F4(0.9f).VX(0));
    ObjectPtr object = LoadSurface(subs);
    ASSERT_NE(object, nullptr);
    ASSERT_EQ(object->surfaceCount, 1);
    const lwoSurface_t* surface = object->surfaces;
    EXPECT_STREQ(surface->name, "skin");
    EXPECT_FLOAT_EQ(surface->color.value[0], 0.78431f) << "no COLR keeps the default colour";
    EXPECT_FLOAT_EQ(surface->diffuse.value, 0.5f);
    EXPECT_EQ(surface->diffuse.envelopeIndex, 3);
    EXPECT_FLOAT_EQ(surface->luminosity.value, 0.1f);
    EXPECT_FLOAT_EQ(surface->refractionIndex.value, 1.33f);
    EXPECT_EQ(surface->reflectionOptions, 2);
    EXPECT_EQ(surface->reflectionClip, 4);
    EXPECT_EQ(surface->transparencyClip, 5);
    EXPECT_FLOAT_EQ(surface->smoothingAngle, 0.75f);
    EXPECT_EQ(surface->sides, 3);
    EXPECT_EQ(surface->glow.envelopeIndex, 6);
    EXPECT_EQ(surface->alphaMode, 1);
    EXPECT_FLOAT_EQ(surface->alpha, 0.4f);
    EXPECT_EQ(surface->line.enabled, 1);
    EXPECT_EQ(surface->line.flags, 9);
    EXPECT_FLOAT_EQ(surface->line.size.value, 2.5f);
    EXPECT_EQ(surface->line.size.envelopeIndex, 8);
    EXPECT_FLOAT_EQ(surface->bump.value, 0.9f) << "reading went on after the skipped sub-chunk";
    // There is no GLOS among the sub-chunks, so this is the default of a new surface.
    EXPECT_FLOAT_EQ(surface->glossiness.value, 0.4f);
}

TEST_F(LwoSurfaceTest, TexturesJoinTheirChannelInOrderStringOrder) {
    LwoBytes subs;
    // The three COLR textures arrive as 80, 70, 70 and must end as 70 (IMAP), 70 (PROC), 80. The
    // CHAN in the header, not the place in the file, decides which channel's list a texture joins.
    subs.Raw(TextureBlock("IMAP", "80", "COLR", LwoBytes().Sub("IMAG", LwoBytes().VX(2))).bytes);
    subs.Raw(TextureBlock("IMAP", "70", "COLR", LwoBytes().Sub("PROJ", LwoBytes().U2(1))).bytes);
    subs.Raw(TextureBlock("PROC", "70", "COLR", LwoBytes().Sub("AXIS", LwoBytes().U2(2))).bytes);
    subs.Raw(TextureBlock("IMAP", "10", "XXXX", LwoBytes()).bytes);
    subs.Raw(TextureBlock("GRAD", "50", "BUMP", LwoBytes()).bytes);
    // A block of an unknown type with an empty header and one word of content. It is skipped
    // without an error, and the two shaders after it are still read.
    subs.Sub("BLOK", LwoBytes().Id("ZZZZ").U2(0).U2(5));
    subs.Raw(ShaderBlock("b", 1, "second").bytes);
    // Shaders are sorted by their order string as well: "a" is read second but comes first. Its
    // ENAB of 0 shows up as flags 0.
    subs.Raw(ShaderBlock("a", 0, "first").bytes);
    ObjectPtr object = LoadSurface(subs);
    ASSERT_NE(object, nullptr);
    const lwoSurface_t* surface = object->surfaces;
    const std::vector<const char*> colour = Orders(surface->color.textures);
    ASSERT_EQ(colour.size(), 3u) << "the texture of an unknown channel is dropped";
    EXPECT_STREQ(colour[0], "70");
    EXPECT_STREQ(colour[1], "70");
    EXPECT_STREQ(colour[2], "80");
    const lwoTexture_t* first = surface->color.textures;
    EXPECT_EQ(first->type, LwoId("IMAP")) << "equal orders keep file order";
    EXPECT_EQ(first->projection, 1);
    EXPECT_EQ(first->next->type, LwoId("PROC"));
    EXPECT_EQ(first->next->procAxis, 2);
    EXPECT_EQ(first->next->prev, first);
    EXPECT_EQ(first->next->next->clip, 2);
    ASSERT_NE(surface->bump.textures, nullptr);
    EXPECT_EQ(surface->bump.textures->type, LwoId("GRAD"));
    EXPECT_EQ(surface->diffuse.textures, nullptr);

    ASSERT_EQ(surface->shaderCount, 2);
    EXPECT_STREQ(surface->shaders->order, "a");
    EXPECT_STREQ(surface->shaders->name, "first");
    EXPECT_EQ(surface->shaders->flags, 0);
    ASSERT_EQ(surface->shaders->dataSize, 2);
    EXPECT_EQ(static_cast<const uint8_t*>(surface->shaders->data)[1], 8);
    EXPECT_EQ(surface->shaders->next->flags, 1);
}

TEST_F(LwoSurfaceTest, TextureParametersOfEachKind) {
    LwoBytes mapping;
    mapping.Sub("CNTR", LwoBytes().Vec(1, 2, 3).VX(0));
    mapping.Sub("SIZE", LwoBytes().Vec(4, 5, 6).VX(0));
    mapping.Sub("FALL", LwoBytes().U2(2).Vec(7, 8, 9).VX(1));
    mapping.Sub("OREF", LwoBytes().S0("camera"));
    mapping.Sub("CSYS", LwoBytes().U2(1));
    LwoBytes image;
    // The mapping is a sub-chunk with sub-chunks of its own, so the reader has to keep track of
    // two nested ends before it goes on with WRAP.
    image.Sub("TMAP", mapping);
    image.Sub("WRAP", LwoBytes().U2(1).U2(2));
    image.Sub("WRPW", LwoBytes().F4(3).VX(0));
    image.Sub("VMAP", LwoBytes().S0("uvmap"));
    image.Sub("AAST", LwoBytes().U2(1).F4(0.5f));
    image.Sub("TAMP", LwoBytes().F4(2).VX(0));
    LwoBytes header;
    // These belong to the block header, where they follow CHAN; the image sub-chunks above go into
    // the body.
    header.Sub("OPAC", LwoBytes().U2(3).F4(0.25f).VX(0)).Sub("ENAB", LwoBytes().U2(0)).Sub("NEGA", LwoBytes().U2(1));
    LwoBytes procedural;
    procedural.Sub("VALU", LwoBytes().F4(1).F4(2));
    // Bytes after the function name are kept raw, in file order: 0x1234 is stored as 0x12 and then
    // 0x34, whatever the byte order of the machine.
    procedural.Sub("FUNC", LwoBytes().S0("Turbulence").U2(0x1234));
    LwoBytes procedural3;
    procedural3.Sub("VALU", LwoBytes().F4(1).F4(2).F4(3));
    LwoBytes gradient;
    gradient.Sub("PNAM", LwoBytes().S0("Slope"));
    gradient.Sub("GRST", LwoBytes().F4(-1));
    // Five floats make a key: a position and four colour parts. The ten floats split into 0 with
    // (1, 0, 0, 1) and 1 with (0, 1, 0, 1). IKEY gives one interpolation word for each of the two
    // keys.
    gradient.Sub("FKEY", LwoBytes().F4(0).F4(1).F4(0).F4(0).F4(1).F4(1).F4(0).F4(1).F4(0).F4(1));
    gradient.Sub("IKEY", LwoBytes().U2(1).U2(2));

    LwoBytes subs;
    // The four blocks go to four different channels, so each can be found as the first texture of
    // its list.
    subs.Raw(TextureBlock("IMAP", "1", "DIFF", image, header).bytes);
    subs.Raw(TextureBlock("PROC", "1", "SPEC", procedural).bytes);
    subs.Raw(TextureBlock("PROC", "1", "GLOS", procedural3).bytes);
    subs.Raw(TextureBlock("GRAD", "1", "TRAN", gradient).bytes);
    ObjectPtr object = LoadSurface(subs);
    ASSERT_NE(object, nullptr);
    const lwoSurface_t* surface = object->surfaces;

    const lwoTexture_t* map = surface->diffuse.textures;
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->channel, LwoId("DIFF"));
    EXPECT_EQ(map->opacityType, 3);
    EXPECT_FLOAT_EQ(map->opacity.value, 0.25f);
    EXPECT_EQ(map->enabled, 0);
    EXPECT_EQ(map->negative, 1);
    EXPECT_EQ(map->mapping.center.value[2], 3.0f);
    EXPECT_EQ(map->mapping.size.value[0], 4.0f);
    EXPECT_EQ(map->mapping.falloffType, 2);
    EXPECT_EQ(map->mapping.falloff.envelopeIndex, 1);
    EXPECT_STREQ(map->mapping.referenceObject, "camera");
    EXPECT_EQ(map->mapping.coordinateSystem, 1);
    EXPECT_EQ(map->wrapHeightType, 2);
    EXPECT_EQ(map->wrapWidth.value, 3.0f);
    EXPECT_STREQ(map->vertexMapName, "uvmap");
    EXPECT_EQ(map->antialiasFlags, 1);
    EXPECT_EQ(map->antialiasStrength, 0.5f);
    EXPECT_EQ(map->amplitude.value, 2.0f);

    const lwoTexture_t* proc = surface->specularity.textures;
    ASSERT_NE(proc, nullptr);
    EXPECT_EQ(proc->mapping.size.value[1], 1.0f) << "a new texture's mapping size is 1";
    EXPECT_EQ(proc->opacity.value, 1.0f);
    EXPECT_EQ(proc->procValues[1], 2.0f) << "an 8-byte VALU holds two values";
    EXPECT_EQ(proc->procValues[2], 0.0f);
    EXPECT_STREQ(proc->procName, "Turbulence");
    ASSERT_EQ(proc->procDataSize, 2);
    EXPECT_EQ(static_cast<const uint8_t*>(proc->procData)[0], 0x12);
    EXPECT_EQ(surface->glossiness.textures->procValues[2], 3.0f) << "a 12-byte VALU holds three";

    const lwoTexture_t* grad = surface->transparency.textures;
    ASSERT_NE(grad, nullptr);
    EXPECT_STREQ(grad->parameterName, "Slope");
    EXPECT_EQ(grad->start, -1.0f);
    ASSERT_NE(grad->keys, nullptr) << "a 40-byte FKEY holds two keys";
    EXPECT_EQ(grad->keys[1].value, 1.0f);
    EXPECT_EQ(grad->keys[1].rgba[1], 1.0f);
    EXPECT_EQ(grad->keys[1].rgba[2], 0.0f);
    EXPECT_EQ(grad->interpolations[1], 2);
}

TEST_F(LwoSurfaceTest, EnvelopeKeysSortByTimeAndSpansShapeTheLastKey) {
    LwoBytes body;
    body.VX(3);
    body.Sub("TYPE", LwoBytes().U2(0x0301));
    body.Sub("PRE ", LwoBytes().U2(1));
    body.Sub("POST", LwoBytes().U2(4));
    // Keys are read at the times 1, 0.5, 1 and 2 with the values 10, 5, 11 and 20. Sorting by time
    // gives 5, 10, 11, 20, where 10 stays before 11 because it was read first.
    body.Sub("KEY ", LwoBytes().F4(1.0f).F4(10));
    body.Sub("KEY ", LwoBytes().F4(0.5f).F4(5));
    body.Sub("KEY ", LwoBytes().F4(1.0f).F4(11));
    // A SPAN applies to the key read just before it, so TCB shapes the key with value 11 and BEZ2
    // the one with value 20. The third number of TCB is the bias.
    body.Sub("SPAN", LwoBytes().Id("TCB ").F4(0.1f).F4(0.2f).F4(0.3f));
    body.Sub("KEY ", LwoBytes().F4(2.0f).F4(20));
    body.Sub("SPAN", LwoBytes().Id("BEZ2").F4(1).F4(2).F4(3).F4(4).F4(5).F4(6));
    body.Sub("CHAN", LwoBytes().S0("filter").U2(1).U1(9).U1(9));
    body.Sub("NAME", LwoBytes().S0("Position.X"));
    LwoBytes chunks;
    chunks.Chunk("ENVL", body);
    chunks.Chunk("ENVL", LwoBytes().VX(4).Sub("KEY ", LwoBytes().F4(0).F4(0)).Sub("SPAN", LwoBytes().Id("LINE")));
    ObjectPtr object = Load("LWO2", chunks);
    ASSERT_NE(object, nullptr);
    ASSERT_EQ(object->envelopeCount, 2);
    const lwoEnvelope_t* envelope = object->envelopes;
    EXPECT_EQ(envelope->index, 3);
    EXPECT_EQ(envelope->type, 0x0301);
    EXPECT_EQ(envelope->preBehavior, 1);
    EXPECT_EQ(envelope->postBehavior, 4);
    EXPECT_STREQ(envelope->name, "Position.X");
    ASSERT_EQ(envelope->keyCount, 4);
    std::vector<float> values;
    for (const lwoEnvelopeKey_t* key = envelope->keys; key != nullptr; key = key->next) {
        values.push_back(key->value);
    }
    EXPECT_EQ(values, (std::vector<float>{5, 10, 11, 20})) << "a key at an equal time goes after";
    const lwoEnvelopeKey_t* eleven = envelope->keys->next->next;
    EXPECT_EQ(eleven->shape, LwoId("TCB "));
    EXPECT_FLOAT_EQ(eleven->bias, 0.3f);
    const lwoEnvelopeKey_t* last = eleven->next;
    EXPECT_EQ(last->shape, LwoId("BEZ2"));
    EXPECT_EQ(last->params[3], 4.0f) << "a SPAN of 24 bytes or more sets four params";
    EXPECT_EQ(envelope->channelFilterCount, 1);
    EXPECT_STREQ(envelope->channelFilters->name, "filter");
    EXPECT_EQ(envelope->channelFilters->flags, 1);
    EXPECT_EQ(envelope->channelFilters->dataSize, 2);
    EXPECT_EQ(envelope->next->keys->shape, LwoId("LINE")) << "other shapes store only the shape";
}

TEST_F(LwoSurfaceTest, ClipsReadTheirSourceKindAndSettings) {
    LwoBytes sequence;
    // Digits, flags, offset, two more words that end with the last frame number, then prefix and
    // suffix. The offset is signed: -2 is written as 0xFFFE and must not come back as 65534.
    sequence.U4(1).Sub("ISEQ", LwoBytes().U1(3).U1(1).U2(static_cast<uint16_t>(-2)).U2(1).U2(30).S0("img").S0(".tga"));
    sequence.Sub("TIME", LwoBytes().F4(0).F4(2).F4(24));
    sequence.Sub("GAMM", LwoBytes().F4(2.2f).VX(1));
    sequence.Sub("NEGA", LwoBytes().U2(1));
    // Filters carry a name, a flag word and then raw data for the rest of the sub-chunk. IFLT ends
    // after its flags, while PFLT has one more word, which gives a data size of 2.
    sequence.Sub("IFLT", LwoBytes().S0("blur").U2(0));
    sequence.Sub("PFLT", LwoBytes().S0("sharpen").U2(1).U2(5));
    LwoBytes chunks;
    chunks.Chunk("CLIP", sequence);
    chunks.Chunk("CLIP", LwoBytes().U4(2).Sub("STIL", LwoBytes().S0("textures/wall.tga")));
    // Two padded strings stand before the data here. If the padding of either were missed, the
    // first data byte would not be 0xBE.
    chunks.Chunk("CLIP", LwoBytes().U4(3).Sub("ANIM", LwoBytes().S0("a.avi").S0("server").U2(0xBEEF)));
    chunks.Chunk("CLIP", LwoBytes().U4(4).Sub("STCC", LwoBytes().U2(2).U2(9).S0("cycle")));
    chunks.Chunk("CLIP", LwoBytes().U4(5).Sub("XREF", LwoBytes().U4(2).S0("ref")));
    ObjectPtr object = Load("LWO2", chunks);
    ASSERT_NE(object, nullptr);
    ASSERT_EQ(object->clipCount, 5);
    const lwoClip_t* clip = object->clips;
    EXPECT_EQ(clip->index, 1);
    EXPECT_EQ(clip->type, LwoId("ISEQ"));
    EXPECT_EQ(clip->digits, 3);
    EXPECT_EQ(clip->offset, -2);
    EXPECT_EQ(clip->end, 30);
    EXPECT_STREQ(clip->prefix, "img");
    EXPECT_STREQ(clip->suffix, ".tga");
    EXPECT_EQ(clip->frameRate, 24.0f);
    EXPECT_FLOAT_EQ(clip->gamma.value, 2.2f);
    EXPECT_EQ(clip->contrast.value, 1.0f) << "defaults stay where no sub-chunk came";
    EXPECT_EQ(clip->negative, 1);
    EXPECT_EQ(clip->imageFilterCount, 1);
    EXPECT_STREQ(clip->pixelFilters->name, "sharpen");
    EXPECT_EQ(clip->pixelFilters->dataSize, 2);
    clip = clip->next;
    EXPECT_STREQ(clip->name, "textures/wall.tga");
    clip = clip->next;
    EXPECT_STREQ(clip->server, "server");
    ASSERT_EQ(clip->dataSize, 2);
    EXPECT_EQ(static_cast<const uint8_t*>(clip->data)[0], 0xBE);
    clip = clip->next;
    EXPECT_EQ(clip->low, 2);
    EXPECT_EQ(clip->high, 9);
    EXPECT_EQ(clip->next->referenceIndex, 2);
    EXPECT_STREQ(clip->next->name, "ref");
}

TEST_F(LwoSurfaceTest, LwobSurfaceValues) {
    LwoBytes subs;
    subs.Sub("COLR", LwoBytes().U1(255).U1(128).U1(0).U1(0));
    // One flag word reaches several fields: the smoothing angle, the colour highlight, the sides
    // and the additive transparency. The angle of 1.56207 radians is 89.5 degrees. The colour
    // filter is not asked for and stays 0.
    subs.Sub("FLAG", LwoBytes().U2(0x4 | 0x8 | 0x100 | 0x200));
    // LWOB stores such levels as 16-bit fixed point with 256 for 1.0. The number is signed and is
    // not clamped at 0, so -128 / 256 gives -0.5 for SPEC.
    subs.Sub("DIFF", LwoBytes().U2(256));
    subs.Sub("SPEC", LwoBytes().U2(static_cast<uint16_t>(-128)));
    // Glossiness does not follow the rule of 256: 1024 becomes about one third, not 4.
    subs.Sub("GLOS", LwoBytes().U2(1024));
    subs.Sub("VLUM", LwoBytes().F4(0.3f));
    subs.Sub("RIND", LwoBytes().F4(1.5f));
    // LWOB names the image file in the surface itself. The loader makes a STIL clip from the name
    // and stores that clip's index, so the rest of the program can treat it like an LWO2 clip.
    subs.Sub("RIMG", LwoBytes().S0("sky.tga"));
    ObjectPtr object = LoadLwobSurface(subs);
    ASSERT_NE(object, nullptr);
    const lwoSurface_t* surface = object->surfaces;
    EXPECT_STREQ(surface->name, "old");
    EXPECT_FLOAT_EQ(surface->color.value[0], 1.0f);
    EXPECT_NEAR(surface->color.value[1], 0.50196f, 1e-5f);
    EXPECT_FLOAT_EQ(surface->color.value[2], 0.0f);
    EXPECT_FLOAT_EQ(surface->smoothingAngle, 1.56207f);
    EXPECT_FLOAT_EQ(surface->colorHighlight.value, 1.0f);
    EXPECT_EQ(surface->colorFilter.value, 0.0f);
    EXPECT_EQ(surface->sides, 3);
    EXPECT_FLOAT_EQ(surface->additiveTransparency.value, 1.0f);
    EXPECT_FLOAT_EQ(surface->diffuse.value, 1.0f);
    EXPECT_FLOAT_EQ(surface->specularity.value, -0.5f);
    EXPECT_NEAR(surface->glossiness.value, 0.33333f, 1e-5f);
    EXPECT_FLOAT_EQ(surface->luminosity.value, 0.3f);
    EXPECT_FLOAT_EQ(surface->refractionIndex.value, 1.5f);
    EXPECT_EQ(surface->reflectionOptions, 3);
    ASSERT_NE(object->clips, nullptr);
    // Code that walks the clips has to follow the next pointers, since the count stays 0 while the
    // list is not empty.
    EXPECT_EQ(object->clipCount, 0) << "clips made from image names are not counted";
    EXPECT_EQ(object->clips->type, LwoId("STIL"));
    EXPECT_STREQ(object->clips->name, "sky.tga");
    EXPECT_EQ(surface->reflectionClip, object->clips->index);
}

TEST_F(LwoSurfaceTest, LwobTextureTypeNames) {
    struct Case {
        const char* name;
        uint32_t type;
        int projection;
        const char* procName;
    };
    // LWOB tells the kinds of texture apart by name. A name with "Image Map" gives an IMAP whose
    // projection follows from the words before it, with 0 if there are none. Another name gives a
    // PROC, which keeps the name as that of its function.
    const Case cases[] = {
        {"Planar Image Map", LwoId("IMAP"), 0, nullptr},
        {"Cylindrical Image Map", LwoId("IMAP"), 1, nullptr},
        {"Spherical Image Map", LwoId("IMAP"), 2, nullptr},
        {"Cubic Image Map", LwoId("IMAP"), 3, nullptr},
        {"Front Projection Image Map", LwoId("IMAP"), 4, nullptr},
        {"Image Map", LwoId("IMAP"), 0, nullptr},
        {"Fractal Noise", LwoId("PROC"), 0, "Fractal Noise"},
    };
    for (const Case& c : cases) {
        ObjectPtr object = LoadLwobSurface(LwoBytes().Sub("CTEX", LwoBytes().S0(c.name)));
        ASSERT_NE(object, nullptr) << c.name;
        const lwoTexture_t* texture = object->surfaces->color.textures;
        ASSERT_NE(texture, nullptr) << c.name;
        EXPECT_EQ(texture->type, c.type) << c.name;
        EXPECT_EQ(texture->projection, c.projection) << c.name;
        if (c.procName != nullptr) {
            EXPECT_STREQ(texture->procName, c.procName);
        } else {
            EXPECT_EQ(texture->procName, nullptr) << "an image map drops the name";
            EXPECT_EQ(texture->antialiasStrength, 1.0f);
            EXPECT_EQ(texture->amplitude.value, 1.0f);
        }
    }
}

TEST_F(LwoSurfaceTest, LwobTextureSubChunksFillTheCurrentTexture) {
    LwoBytes subs;
    subs.Sub("TSIZ", LwoBytes().Vec(9, 9, 9));  // no texture yet: nothing to fill
    // DTEX starts a texture in the diffuse channel and makes it the current one. The T sub-chunks
    // that follow fill it until BTEX starts the next, so their order in the file decides which
    // texture they change.
    subs.Sub("DTEX", LwoBytes().S0("Planar Image Map"));
    subs.Sub("TFLG", LwoBytes().U2(0x2 | 0x10 | 0x40));
    subs.Sub("TSIZ", LwoBytes().Vec(1, 2, 3));
    subs.Sub("TCTR", LwoBytes().Vec(10, 20, 30));
    // Motion becomes three envelopes, X, Y and Z, with two keys each: the centre at time 0, and
    // the centre plus 30 times the velocity at time 1. X thus goes from 10 to 40 and Z from 30 to
    // 0.
    subs.Sub("TVEL", LwoBytes().Vec(1, 0, -1));
    subs.Sub("TVAL", LwoBytes().U2(128));  // procedural only
    // The marker at the end turns the name into an image sequence: the marker and the space before
    // it are cut, "anim/frame" stays as the prefix, and the clip becomes an ISEQ with 3 digits.
    subs.Sub("TIMG", LwoBytes().S0("anim/frame (sequence)"));
    subs.Sub("TAMP", LwoBytes().F4(4));
    subs.Sub("TOPC", LwoBytes().F4(0.5f));
    subs.Sub("BTEX", LwoBytes().S0("Ripples"));
    // On a procedural texture the colour bytes go to the procedural values, so the third one gives
    // 51 / 255 = 0.2. TVAL then sets the first value to 64 / 256 = 0.25.
    subs.Sub("TCLR", LwoBytes().U1(255).U1(0).U1(51).U1(0));
    subs.Sub("TVAL", LwoBytes().U2(64));
    subs.Sub("TAMP", LwoBytes().F4(7));  // image maps only
    // SDAT holds the data of the shader that SHDR has just added, so it has to come after it.
    subs.Sub("SHDR", LwoBytes().S0("shader"));
    subs.Sub("SDAT", LwoBytes().U2(0x0102));
    ObjectPtr object = LoadLwobSurface(subs);
    ASSERT_NE(object, nullptr);
    const lwoSurface_t* surface = object->surfaces;
    const lwoTexture_t* image = surface->diffuse.textures;
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->axis, 1);
    EXPECT_EQ(image->imageAxis, 1);
    EXPECT_EQ(image->negative, 1);
    EXPECT_EQ(image->antialiasFlags, 1);
    EXPECT_EQ(image->mapping.size.value[2], 3.0f);
    EXPECT_EQ(image->procValues[0], 0.0f);
    EXPECT_EQ(image->amplitude.value, 4.0f);
    EXPECT_EQ(image->opacity.value, 0.5f);

    ASSERT_EQ(object->envelopeCount, 3) << "TVEL makes one envelope per axis";
    const lwoEnvelope_t* z = object->envelopes->next->next;
    EXPECT_EQ(object->envelopes->index, 1);
    EXPECT_EQ(z->index, 3);
    EXPECT_EQ(z->type, 0x303);
    EXPECT_STREQ(z->name, "Position.Z");
    EXPECT_EQ(z->preBehavior, 5);
    ASSERT_EQ(z->keyCount, 2);
    EXPECT_EQ(z->keys->value, 30.0f);
    EXPECT_EQ(z->keys->next->time, 1.0f);
    EXPECT_EQ(z->keys->next->value, 0.0f) << "30 + 30 * -1";
    EXPECT_EQ(z->keys->shape, LwoId("LINE"));
    // The centre stores the index of the X envelope; those of Y and Z are the two that follow, 2
    // and 3.
    EXPECT_EQ(image->mapping.center.envelopeIndex, 1);

    ASSERT_NE(object->clips, nullptr);
    EXPECT_EQ(object->clips->type, LwoId("ISEQ"));
    EXPECT_STREQ(object->clips->prefix, "anim/frame");
    EXPECT_EQ(object->clips->digits, 3);
    EXPECT_EQ(image->clip, object->clips->index);

    const lwoTexture_t* ripples = surface->bump.textures;
    ASSERT_NE(ripples, nullptr);
    EXPECT_STREQ(ripples->procName, "Ripples");
    EXPECT_FLOAT_EQ(ripples->procValues[0], 0.25f);
    EXPECT_FLOAT_EQ(ripples->procValues[2], 0.2f);
    EXPECT_EQ(ripples->amplitude.value, 0.0f);
    ASSERT_EQ(surface->shaderCount, 1);
    EXPECT_STREQ(surface->shaders->name, "shader");
    EXPECT_EQ(surface->shaders->dataSize, 2);
}

// Byte runs that the surface keeps as text get a terminator even when the
// file gives none, and image names are cut only where there is room.
TEST_F(LwoSurfaceTest, LwobTextRunsAreTerminatedAndSequenceNamesCutSafely) {
    struct Case {
        const char* what;
        LwoBytes subs;
    };
    // Raw writes the four letters without the zero that S0 would add, so each run fills its
    // sub-chunk to the last byte.
    const Case cases[] = {
        {"SHDR without a terminator", LwoBytes().Sub("SHDR", LwoBytes().Raw("abcd"))},
        {"CTEX without a terminator", LwoBytes().Sub("CTEX", LwoBytes().Raw("abcd"))},
        {"TREF without a terminator",
         LwoBytes().Sub("CTEX", LwoBytes().S0("x")).Sub("TREF", LwoBytes().Raw("abcd"))},
    };
    for (const Case& c : cases) {
        ObjectPtr object = LoadLwobSurface(c.subs);
        ASSERT_NE(object, nullptr) << c.what;
        const lwoSurface_t* surface = object->surfaces;
        // Picks the field that the case filled. The reference object must be tested before the
        // function name, because the TREF case also has a texture whose function is called "x".
        const char* text = surface->shaders != nullptr ? surface->shaders->name
                           : surface->color.textures->mapping.referenceObject != nullptr
                               ? surface->color.textures->mapping.referenceObject
                               : surface->color.textures->procName;
        EXPECT_STREQ(text, "abcd") << c.what;
    }

    // Nothing stands before the marker, so there is no space to cut and no text to keep. The name
    // still makes a sequence, with a null prefix.
    ObjectPtr object = LoadLwobSurface(LwoBytes().Sub("RIMG", LwoBytes().S0("(sequence)")));
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->clips->type, LwoId("ISEQ")) << "a name starting with the word has no prefix";
    EXPECT_EQ(object->clips->prefix, nullptr);
    EXPECT_EQ(object->clips->digits, 3);
}

}  // namespace

// Many textures and envelope keys that arrive in reverse order still end in
// their order (equal ones in file order), in time that grows with their
// number rather than with its square.
TEST_F(LwoSurfaceTest, RecordsInReverseOrderAreSortedOnce) {
    constexpr int RECORDS = 40000;
    LwoBytes subs;
    // Halving i gives pairs of equal orders: 39999 and 39998 both get "19999", and the last two, 1
    // and 0, both get "00000". The clip number i identifies each texture after sorting.
    for (int i = RECORDS - 1; i >= 0; i--) {
        char order[8];
        // Textures are compared as text, so the zeros in front are needed to make text order equal
        // number order: "10" would sort before "9", but "00010" sorts after "00009". Five digits
        // and the terminator fit in the 8 bytes.
        std::snprintf(order, sizeof(order), "%05d", i / 2);
        subs.Raw(TextureBlock("IMAP", order, "COLR", LwoBytes().Sub("IMAG", LwoBytes().VX(i))).bytes);
    }
    LwoBytes envelope;
    envelope.VX(1);
    for (int i = RECORDS - 1; i >= 0; i--) {
        envelope.Sub("KEY ", LwoBytes().F4(static_cast<float>(i / 2)).F4(static_cast<float>(i)));
    }
    // NaN compares false with every number, so sorting with a bare less-than would have no
    // consistent order. The key at time 0 is read last of all, yet must end behind the two others
    // at that time.
    envelope.Sub("KEY ", LwoBytes().F4(NAN).F4(-1));
    envelope.Sub("KEY ", LwoBytes().F4(0).F4(-2));
    LwoBytes chunks;
    chunks.Chunk("SURF", LwoBytes().S0("skin").S0("").Raw(subs.bytes));
    chunks.Chunk("ENVL", envelope);
    ObjectPtr object = Load("LWO2", chunks);
    ASSERT_NE(object, nullptr);
    std::vector<int> clips;
    const lwoTexture_t* previous = nullptr;
    for (const lwoTexture_t* t = object->surfaces->color.textures; t != nullptr; t = t->next) {
        ASSERT_EQ(t->prev, previous);
        clips.push_back(t->clip);
        previous = t;
    }
    ASSERT_EQ(clips.size(), static_cast<size_t>(RECORDS));
    EXPECT_EQ(clips[0], 1) << "of two equal orders the one read first comes first";
    EXPECT_EQ(clips[1], 0);
    // The highest pair was read as 39999 and then 39998, so the list ends with 39998.
    EXPECT_EQ(clips[RECORDS - 1], RECORDS - 2);
    std::vector<float> values;
    for (const lwoEnvelopeKey_t* key = object->envelopes->keys; key != nullptr; key = key->next) {
        values.push_back(key->value);
    }
    ASSERT_EQ(object->envelopes->keyCount, RECORDS + 2);
    ASSERT_EQ(values.size(), static_cast<size_t>(RECORDS + 2));
    EXPECT_EQ(values[0], 1);
    EXPECT_EQ(values[1], 0);
    EXPECT_EQ(values[2], -2) << "a key at an equal time goes after";
    // The extra key at time 0 moves the later keys up by one place. The largest finite time
    // therefore ends at index 40000, just before the NaN key.
    EXPECT_EQ(values[RECORDS], RECORDS - 2);
    EXPECT_EQ(values[RECORDS + 1], -1) << "a time that is no number goes last";
}
