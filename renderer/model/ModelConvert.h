#ifndef RENDERER_MODEL_MODELCONVERT_H
#define RENDERER_MODEL_MODELCONVERT_H

// Conversion of a mesh reader's result into the surfaces of a static model:
// which surfaces exist, welding, and one triangle list per surface. The
// static model's InitFromFile runs FinishSurfaces afterwards, which cleans
// the triangles and derives tangents.

struct aseModel_t;
struct triSurface_t;
class zkMaterial;
class zkRenderModelStatic;

// False without touching the model for a null or empty input. Bad vertex,
// texture-coordinate and material indexes raise recoverable errors.
bool ConvertASEToModelSurfaces(zkRenderModelStatic* model, const aseModel_t* ase);

// The machinery every format's converter shares.

// The surface an input part with this material targets: a new one for every
// part when merging is off, or for materials that must stay apart (GUIs,
// deforms, subviews, discrete surfaces); else the first surface with the
// same material. New surfaces get their position as identifier and no
// geometry yet.
int R_ModelSurfaceForMaterial(zkRenderModelStatic* model, const zkMaterial* material);
// Two corner normals share a vertex when their dot product exceeds this.
float R_ModelNormalThreshold();
// The part's triangles join the surface's geometry (taking ownership).
void R_MergeIntoModelSurface(zkRenderModelStatic* model, int surfaceIndex, triSurface_t* tri);

#endif
