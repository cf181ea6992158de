#ifndef RENDERER_MODEL_LWOMAYAPARTS_H
#define RENDERER_MODEL_LWOMAYAPARTS_H

// The step the LightWave and Maya conversions share once a part's corners
// are known: one vertex per distinct corner, a triangle list, and the merge
// into the part's model surface.

#include <cstdint>
#include <vector>

#include "baselib/math/Vector.h"

class zkModelSurfaceParts;
class zkRenderModelStatic;

// One triangle corner after welding.
struct modelCorner_t {
    int position;      // welded position index
    int texCoord;      // welded texture-coordinate index
    uint8_t color[4];  // R, G, B, A
    zkVec3 normal;
};

// What the part's vertices are made from, and the names its messages carry.
struct modelPartSource_t {
    const zkVec3* positions;
    int numPositions;
    const zkVec2* texCoords;  // null: texture coordinates stay (0, 0)
    bool useNormals;
    float normalThreshold;
    const char* converter;  // "ConvertLWOToModelSurfaces"
    const char* fileKind;   // "LWO"
};

// Builds the triangles of `corners` (three per triangle) and adds them to
// the parts that join the model's surface. Corners sharing a position, texture coordinate,
// colour and (when used) a close enough normal share a vertex.
void R_AddModelPart(zkRenderModelStatic* model, zkModelSurfaceParts& parts, int surfaceIndex,
                    const std::vector<modelCorner_t>& corners, const modelPartSource_t& source);

#endif
