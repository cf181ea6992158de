#ifndef RENDERER_MODEL_MODELCONVERT_H
#define RENDERER_MODEL_MODELCONVERT_H

// Conversion of a mesh reader's result into the surfaces of a static model:
// which surfaces exist, welding, and one triangle list per surface. The
// static model's InitFromFile runs FinishSurfaces afterwards, which cleans
// the triangles and derives tangents.

#include <map>
#include <vector>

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

// The parts of one conversion, joined into their model surfaces once all are
// made. The surfaces end as if each part had been merged into its surface as
// it came (a part without triangles adds nothing once the surface has
// geometry, the first part with triangles takes the place of an empty one,
// and a surface derives normals when any of its parts does), but each
// surface's triangles are copied once rather than once for every later part.
// Parts not joined yet when it is destroyed (a conversion that raised an
// error) are freed.
class zkModelSurfaceParts {
public:
    explicit zkModelSurfaceParts(zkRenderModelStatic* model) : model(model) {}
    ~zkModelSurfaceParts();
    zkModelSurfaceParts(const zkModelSurfaceParts&) = delete;
    zkModelSurfaceParts& operator=(const zkModelSurfaceParts&) = delete;

    // Takes ownership of the part's triangles.
    void Add(int surfaceIndex, triSurface_t* part);
    // Every surface's parts become its one geometry.
    void Join();

private:
    // fragments[0] is the surface's geometry; the later fragments wait to join it.
    struct pendingSurface_t {
        std::vector<triSurface_t*> fragments;
        bool needsNormals = false;
    };

    zkRenderModelStatic* model;
    std::map<int, pendingSurface_t> pending;
};

#endif
