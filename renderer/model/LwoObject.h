#ifndef RENDERER_MODEL_LWOOBJECT_H
#define RENDERER_MODEL_LWOOBJECT_H

// LightWave objects read into memory: the LWO2 form and its predecessor
// LWOB, both IFF forms of big-endian chunks. The object keeps everything the
// file says (layers, points, polygons, tags, vertex maps, surfaces with their
// textures and shaders, envelopes, clips); the conversion into model
// surfaces uses the first layer's geometry and texture coordinates and each
// surface's name and colour.
//
// Records are plain C structures from the engine heap, cleared when made and
// owned by the object; lists of records are doubly linked in file order.
// Strings are heap copies, null when the file gives an empty one.
//
// Indices that the file gives (corner points, tagged polygons, vertex-map
// points and polygons, surface tags) are checked before anything is written
// or read through them: a file whose geometry points outside its own arrays
// does not load, and a vertex-map entry naming a point or polygon that does
// not exist is dropped.

#include <cstdint>

// Four-character codes with the first character in the high byte, as the
// big-endian file holds them.
constexpr uint32_t LwoId(const char (&code)[5]) {
    return (static_cast<uint32_t>(static_cast<uint8_t>(code[0])) << 24) |
           (static_cast<uint32_t>(static_cast<uint8_t>(code[1])) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(code[2])) << 8) |
           static_cast<uint32_t>(static_cast<uint8_t>(code[3]));
}

// An animatable value: a float and the envelope that drives it (0 none).
struct lwoValue_t {
    float value;
    int envelopeIndex;
};

// An animatable vector.
struct lwoVector_t {
    float value[3];
    int envelopeIndex;
};

// A plug-in reference: surface shaders, clip filters, envelope channel filters.
struct lwoPlugin_t {
    lwoPlugin_t* next;
    lwoPlugin_t* prev;
    char* order;
    char* name;
    int flags;
    void* data;
    int dataSize;  // bytes at data
};

struct lwoGradientKey_t {
    float value;
    float rgba[4];
};

struct lwoTextureMapping_t {
    lwoVector_t size;
    lwoVector_t center;
    lwoVector_t rotation;
    lwoVector_t falloff;
    int falloffType;
    char* referenceObject;
    int coordinateSystem;
};

// One texture layer of a surface channel. Which parameter group is in use
// follows from `type`: image map (IMAP), procedural (PROC) or gradient (GRAD).
struct lwoTexture_t {
    lwoTexture_t* next;
    lwoTexture_t* prev;
    char* order;
    uint32_t type;
    uint32_t channel;
    lwoValue_t opacity;
    int16_t opacityType;
    int16_t enabled;
    int16_t negative;
    int16_t axis;
    lwoTextureMapping_t mapping;
    // Image map.
    int clip;
    int projection;
    char* vertexMapName;
    int imageAxis;
    int wrapWidthType;
    int wrapHeightType;
    lwoValue_t wrapWidth;
    lwoValue_t wrapHeight;
    float antialiasStrength;
    int antialiasFlags;
    int pixelBlending;
    lwoValue_t sticky;
    lwoValue_t amplitude;
    // Procedural.
    int procAxis;
    float procValues[3];
    char* procName;
    void* procData;
    int procDataSize;
    // Gradient.
    char* parameterName;
    char* itemName;
    float start;
    float end;
    int repeat;
    lwoGradientKey_t* keys;
    int16_t* interpolations;
};

// A surface channel: its value, envelope and texture layers in order.
struct lwoChannel_t {
    float value;
    int envelopeIndex;
    lwoTexture_t* textures;
};

struct lwoColorChannel_t {
    float value[3];
    int envelopeIndex;
    lwoTexture_t* textures;
};

struct lwoLine_t {
    int16_t enabled;
    int16_t flags;
    lwoValue_t size;
};

struct lwoSurface_t {
    lwoSurface_t* next;
    lwoSurface_t* prev;
    char* name;
    char* sourceName;
    lwoColorChannel_t color;
    lwoChannel_t luminosity;
    lwoChannel_t diffuse;
    lwoChannel_t specularity;
    lwoChannel_t glossiness;
    lwoChannel_t reflection;
    int reflectionOptions;
    int reflectionClip;
    float reflectionSeamAngle;
    lwoChannel_t transparency;
    int transparencyOptions;
    int transparencyClip;
    lwoChannel_t refractionIndex;
    lwoChannel_t translucency;
    lwoChannel_t bump;
    float smoothingAngle;  // radians
    int sides;             // 1 single-sided, 3 double-sided
    float alpha;
    int alphaMode;
    lwoValue_t colorHighlight;
    lwoValue_t colorFilter;
    lwoValue_t additiveTransparency;
    lwoValue_t diffuseSharpness;
    lwoValue_t glow;
    lwoLine_t line;
    lwoPlugin_t* shaders;
    int shaderCount;
};

struct lwoEnvelopeKey_t {
    lwoEnvelopeKey_t* next;
    lwoEnvelopeKey_t* prev;
    float value;
    float time;
    uint32_t shape;
    float tension;
    float continuity;
    float bias;
    float params[4];
};

struct lwoEnvelope_t {
    lwoEnvelope_t* next;
    lwoEnvelope_t* prev;
    int index;
    int type;
    char* name;
    lwoEnvelopeKey_t* keys;  // ascending time
    int keyCount;
    int preBehavior;
    int postBehavior;
    lwoPlugin_t* channelFilters;
    int channelFilterCount;
};

// An image clip; the fields in use depend on `type` (the source kind).
struct lwoClip_t {
    lwoClip_t* next;
    lwoClip_t* prev;
    int index;
    uint32_t type;
    char* name;  // still, animation, reference, colour cycle
    // Image sequence.
    char* prefix;
    char* suffix;
    int digits;
    int flags;
    int offset;
    int start;
    int end;
    // Animation.
    char* server;
    void* data;
    int dataSize;
    // Reference.
    int referenceIndex;
    // Colour cycle.
    int low;
    int high;
    float startTime;
    float duration;
    float frameRate;
    lwoValue_t contrast;
    lwoValue_t brightness;
    lwoValue_t saturation;
    lwoValue_t hue;
    lwoValue_t gamma;
    int negative;
    lwoPlugin_t* imageFilters;
    lwoPlugin_t* pixelFilters;
    int imageFilterCount;
    int pixelFilterCount;
};

struct lwoVertexMap_t;

struct lwoVertexMapRef_t {
    lwoVertexMap_t* vertexMap;
    int entry;
};

struct lwoPoint_t {
    float position[3];
    int polygonCount;
    int* polygonIndexes;
    int vertexMapRefCount;
    lwoVertexMapRef_t* vertexMapRefs;
};

struct lwoPolygonVertex_t {
    int pointIndex;
    float normal[3];
    int vertexMapRefCount;
    lwoVertexMapRef_t* vertexMapRefs;
};

struct lwoPolygon_t {
    // A tag index while reading; the surface afterwards (null without tags).
    union {
        int tag;
        lwoSurface_t* pointer;
    } surface;
    int part;
    int smoothingGroup;
    int flags;  // high 6 bits of the vertex-count word (LWO2)
    uint32_t type;
    float normal[3];
    int vertexCount;
    lwoPolygonVertex_t* vertices;
};

struct lwoPointList_t {
    int count;
    int offset;     // count before the latest PNTS chunk
    int allocated;  // entries the array holds
    lwoPoint_t* points;
};

struct lwoPolygonList_t {
    int count;
    int offset;  // count before the latest POLS chunk
    int cornerCount;
    int cornerOffset;
    int allocated;        // polygon entries the array holds
    int cornerAllocated;  // corner entries the shared array holds
    lwoPolygon_t* polygons;
    lwoPolygonVertex_t* corners;
};

struct lwoVertexMap_t {
    lwoVertexMap_t* next;
    lwoVertexMap_t* prev;
    char* name;
    uint32_t type;
    int dimension;
    int entryCount;
    bool perPolygon;  // VMAD
    int* pointIndexes;
    int* polygonIndexes;
    float** values;  // one pointer per entry into one block of floats
    int offset;      // free for the conversion
};

struct lwoTagList_t {
    int count;
    int offset;  // count before the latest TAGS chunk
    int allocated;
    char** tags;
};

struct lwoLayer_t {
    lwoLayer_t* next;
    lwoLayer_t* prev;
    char* name;
    int index;
    int parent;
    int flags;
    float pivot[3];
    float bounds[6];  // minimum x, y, z then maximum x, y, z
    lwoPointList_t points;
    lwoPolygonList_t polygons;
    int vertexMapCount;
    lwoVertexMap_t* vertexMaps;
    // The blocks that every point's polygonIndexes and vertexMapRefs and
    // every corner's vertexMapRefs point into: one allocation per layer
    // rather than two per point.
    int* pointPolygonBlock;
    lwoVertexMapRef_t* pointRefBlock;
    lwoVertexMapRef_t* cornerRefBlock;
};

struct lwoObject_t {
    long long timeStamp;
    lwoLayer_t* layers;
    lwoEnvelope_t* envelopes;
    lwoClip_t* clips;
    lwoSurface_t* surfaces;
    lwoTagList_t tags;
    int layerCount;
    int envelopeCount;
    int clipCount;
    int surfaceCount;
};

// Null when the file cannot be opened or read as either form. On a failure
// after the form header, the chunk being read and the file position go to the
// out-parameters (either may be null); a form of another type stores the
// position 12. They are left alone when the header itself cannot be read.
lwoObject_t* LoadLightWaveObject(const char* fileName, uint32_t* failId = nullptr, int* failPosition = nullptr);
// The same for an LWOB form; LoadLightWaveObject hands such files on to it.
lwoObject_t* LoadLwobObject(const char* fileName, uint32_t* failId = nullptr, int* failPosition = nullptr);
// Frees the object and everything it owns; null does nothing.
void FreeLightWaveObject(lwoObject_t* object);

#endif
