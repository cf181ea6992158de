/*
 * Turns a part's triangle corners into an indexed surface. Each corner goes through a key builder,
 * which answers with the number of the vertex it uses, and the distinct keys then become the
 * vertices. The index array is sized by the corner count up front, while the vertices wait until
 * the number of keys is known. The finished surface is handed to the parts collection under its
 * surface index.
 */
#include "renderer/model/LwoMayaParts.h"

#include <cstring>

#include "framework/Common.h"
#include "renderer/geometry/TriSurface.h"
#include "renderer/model/ModelConvert.h"
#include "renderer/model/ModelWeld.h"
#include "renderer/model/RenderModel.h"

void R_AddModelPart(zkRenderModelStatic* model, zkModelSurfaceParts& parts, int surfaceIndex,
                    const std::vector<modelCorner_t>& corners, const modelPartSource_t& source) {
    const int maxCorners = static_cast<int>(corners.size());
    zkVertexKeyBuilder builder(source.numPositions, maxCorners, source.useNormals, source.normalThreshold);
    triSurface_t* tri = R_AllocStaticTriSurf();
    tri->needsNormals = !source.useNormals;
    R_AllocStaticTriSurfIndexes(tri, maxCorners);
    for (const modelCorner_t& corner : corners) {
        tri->indexes[tri->numIndexes++] =
            builder.AddCorner(corner.position, corner.texCoord, corner.color, corner.normal);
    }
    const std::vector<vertexKey_t>& keys = builder.Keys();
    if (tri->numIndexes > maxCorners) {
        common->FatalError("%s: index miscount in %s file %s", source.converter, source.fileKind, model->Name());
    }
    if (static_cast<int>(keys.size()) > maxCorners) {
        common->FatalError("%s: vertex miscount in %s file %s", source.converter, source.fileKind, model->Name());
    }
    tri->numVerts = static_cast<int>(keys.size());
    R_AllocStaticTriSurfVerts(tri, tri->numVerts);
    for (int i = 0; i < tri->numVerts; i++) {
        const vertexKey_t& key = keys[static_cast<size_t>(i)];
        zkDrawVert& v = tri->verts[i];
        // Clearing first leaves the texture coordinates at (0, 0) when the source has none, and
        // zeroes whatever is not set below.
        std::memset(static_cast<void*>(&v), 0, sizeof(v));
        v.xyz = source.positions[key.positionIndex];
        v.normal = key.normal;
        std::memcpy(v.color, key.color, 4);
        if (source.texCoords != nullptr) {
            v.st = source.texCoords[key.texCoordIndex];
        }
    }
    parts.Add(surfaceIndex, tri);
}
