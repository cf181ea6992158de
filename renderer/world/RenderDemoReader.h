#ifndef RENDERER_WORLD_RENDERDEMOREADER_H
#define RENDERER_WORLD_RENDERDEMOREADER_H

// Decodes the render records of a demo stream: everything after the render
// token, one record per call. References come back as presence flags and
// the names that identify them; nothing is looked up.

#include <string>
#include <vector>

#include "renderer/RenderWorldRecords.h"

class zkDemoFile;
class zkRenderWorld;

struct demoEntityRecord_t {
    renderEntity_t fields;    // reference fields are null; presence is below
    bool hasModel, hasCallback, hasCallbackData, hasReplacementMaterial, hasReferenceMaterial, hasSkin,
        hasSoundEmitter, hasRemoteCamera, hasJoints;
    bool hasGui[MAX_RENDERENTITY_GUI];
    std::string modelName, replacementMaterialName, skinName, referenceMaterialName;
    std::vector<float> joints;    // 12 floats per joint
};

struct demoLightRecord_t {
    renderLightParms_t fields;
    bool hasPrelightModel, hasMaterial, hasSoundEmitter;
    std::string prelightModelName, materialName;
};

struct demoGuiSurface_t {
    bool hasMaterial;
    float colour[4];
    int firstVert, numVerts, firstIndex, numIndexes;
    std::string materialName;
};

struct demoGuiBatch_t {
    std::vector<float> verts;    // 14 floats per vertex: position, st, normal, two tangents
    std::vector<unsigned char> colours;    // 4 per vertex
    std::vector<int> indexes;
    std::vector<demoGuiSurface_t> surfaces;
};

struct renderDemoRecord_t {
    int command = 0;
    int handle = 0;              // definitions and portals
    int blockBits = 0;
    int worldVersion = 0, entityRecordSize = 0, lightRecordSize = 0;
    std::string mapName;
    renderViewParms_t view{};
    bool hasOverrideMaterial = false;
    int cropWidth = 0, cropHeight = 0, cropPowerOfTwo = 0;
    std::string captureName;
    demoEntityRecord_t entity{};
    demoLightRecord_t light{};
    demoGuiBatch_t gui;
};

// Reads the command number and its payload (the render token already read).
// False for an unknown command or a count out of range.
bool R_ReadRenderDemoRecord(zkDemoFile* demo, renderDemoRecord_t& record);

// Playback: the engine's render world applies the record (definitions,
// deletions, portal states, the 2D batch); any other world ignores it.
void R_ApplyRenderDemoRecord(zkRenderWorld* world, const renderDemoRecord_t& record);

#endif
