// Trace models both ways: the reserved table entry that a trace model is
// copied into for each query that needs it as a collision model, and the
// conversion of a small closed collision model into a trace model.

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "baselib/geometry/TraceModel.h"
#include "collision/CollisionModelManagerLocal.h"
#include "framework/Common.h"
#include "framework/DeclManager.h"

namespace {

constexpr const char* TRACE_MODEL_NAME = "_tracemodel";
constexpr const char* TRACE_MATERIAL_NAME = "_tracemodel";
// A vertex may lie this far in front of a polygon's plane and the hull still counts as convex.
constexpr float CONVEX_EPSILON = 0.01f;
constexpr int TRM_VERTEX_CAPACITY = MAX_TRACEMODEL_VERTS;
// Edges are numbered from 1, so the table needs one slot, number 0, beyond the edges a trace model
// can have.
constexpr int TRM_EDGE_CAPACITY = MAX_TRACEMODEL_EDGES + 1;
constexpr int TRM_PLANE_CAPACITY = MAX_TRACEMODEL_POLYS;

void ClearToEmpty(zkBounds& bounds) {
    bounds.Clear();
}

// Equal in every byte the model is built from (counts, features in use,
// bounds, convexity); a difference in a record past the counts only costs
// a rebuild.
bool SameTraceModel(const zkTraceModel& a, const zkTraceModel& b) {
    // The raw counts are compared first, so the lengths clamped below hold for both records. The
    // bounds are compared as bytes: 0.0 against -0.0 counts as a difference and leads to a
    // rebuild.
    if (a.type != b.type || a.numVerts != b.numVerts || a.numEdges != b.numEdges || a.numPolys != b.numPolys ||
        a.isConvex != b.isConvex || std::memcmp(&a.bounds, &b.bounds, sizeof(zkBounds)) != 0) {
        return false;
    }
    // A count outside its range must not carry memcmp past the fixed arrays.
    const int numVerts = std::min(std::max(a.numVerts, 0), MAX_TRACEMODEL_VERTS);
    const int numEdges = std::min(std::max(a.numEdges, 0), MAX_TRACEMODEL_EDGES);
    const int numPolys = std::min(std::max(a.numPolys, 0), MAX_TRACEMODEL_POLYS);
    return std::memcmp(a.verts, b.verts, sizeof(zkVec3) * numVerts) == 0 &&
           std::memcmp(&a.edges[1], &b.edges[1], sizeof(zkTraceModelEdge) * numEdges) == 0 &&
           std::memcmp(a.polys, b.polys, sizeof(zkTraceModelPolygon) * numPolys) == 0;
}

}  // namespace

// Allocates one model, its polygons and its brush at the largest size a trace model can need, so
// ModelForTraceModel can refill them for each shape without allocating. An earlier model has to be
// released by FreeTraceModel first, as its table entry is overwritten here.
void zkCollisionModelManagerLocal::CreateReservedTraceModel() {
    trmMaterial = declManager->FindMaterial(TRACE_MATERIAL_NAME, false);
    if (trmMaterial == nullptr) {
        common->FatalError("_tracemodel material not found");
    }
    zkCollisionModelLocal* model = new zkCollisionModelLocal;
    model->name = TRACE_MODEL_NAME;
    model->isTraceModel = true;
    // The table must already reach this handle; indexing adds no entry.
    models[TRACE_MODEL_HANDLE] = model;
    model->node = model->AllocNode(1);
    model->SetVertexCapacity(TRM_VERTEX_CAPACITY);
    model->SetEdgeCapacity(TRM_EDGE_CAPACITY);
    for (cmPolygonRef_t*& ref : trmPolygons) {
        ref = model->AllocPolygonRef();
        cmPolygon_t* polygon = model->AllocPolygon(MAX_TRACEMODEL_POLYEDGES);
        ClearToEmpty(polygon->bounds);
        polygon->numEdges = 0;
        polygon->plane.Zero();
        // -1 has all bits set, so it shares a bit with any content mask other than 0.
        polygon->contents = -1;
        polygon->material = trmMaterial;
        ref->p = polygon;
    }
    trmBrush = model->AllocBrushRef();
    // Room for one plane per polygon, since a convex shape's brush takes its planes from its
    // polygons.
    cmBrush_t* brush = model->AllocBrush(TRM_PLANE_CAPACITY);
    ClearToEmpty(brush->bounds);
    brush->numPlanes = 0;
    brush->contents = -1;
    brush->primitiveIndex = 0;
    trmBrush->b = brush;
    // builtTrm may still describe the shape held by an earlier model. Without this reset a
    // matching request would be handed the new, empty model as if it were built.
    builtTrmValid = false;
}

// Releases what CreateReservedTraceModel made. A second call, or one before the model exists,
// returns at once because the table entry is missing or null.
void zkCollisionModelManagerLocal::FreeTraceModel() {
    if (models.size() <= static_cast<size_t>(TRACE_MODEL_HANDLE) || models[TRACE_MODEL_HANDLE] == nullptr) {
        return;
    }
    zkCollisionModelLocal* model = models[TRACE_MODEL_HANDLE];
    for (cmPolygonRef_t*& ref : trmPolygons) {
        if (ref != nullptr && ref->p != nullptr) {
            // Its record was made for 16 edges; the statistics take that back.
            ref->p->numEdges = MAX_TRACEMODEL_POLYEDGES;
            model->FreePolygon(ref->p);
        }
        ref = nullptr;
    }
    if (trmBrush != nullptr && trmBrush->b != nullptr) {
        // As with the polygons, the count goes back to the size the record was allocated with,
        // whatever the last shape used.
        trmBrush->b->numPlanes = TRM_PLANE_CAPACITY;
        model->FreeBrush(trmBrush->b);
    }
    trmBrush = nullptr;
    // The node's lists may still link to the records just freed; they are emptied before the model
    // is deleted so that nothing can follow them.
    model->node->polygons = nullptr;
    model->node->brushes = nullptr;
    delete model;
    models[TRACE_MODEL_HANDLE] = nullptr;
}

// The one reserved model is shared by every caller: a request for a different shape or material
// rewrites the model returned before, so a result holds its shape just until the next such call.
// The handle and name arguments are ignored.
zkCollisionModel* zkCollisionModelManagerLocal::ModelForTraceModel(int, const char*, const zkTraceModel& trm,
                                                                   const zkMaterial* material) {
    if (models.empty() || models[TRACE_MODEL_HANDLE] == nullptr) {
        common->Warning("zkCollisionModelManagerLocal::ModelForTraceModel: no map loaded");
        return nullptr;
    }
    // Replaced before the comparison below, so a null material and an explicit trmMaterial match
    // the same built model.
    if (material == nullptr) {
        material = trmMaterial;
    }
    zkCollisionModelLocal* model = models[TRACE_MODEL_HANDLE];
    // A clip world asks for the model of every trace-model entity it sweeps
    // against, mostly of the same shape as the time before: then the model
    // already holds it. Queries change only its visit marks and side caches,
    // which each query renews on first touch.
    if (builtTrmValid && material == builtTrmMaterial && SameTraceModel(trm, builtTrm)) {
        return model;
    }
    // Marked invalid before the first change and valid again after the last one, so a return in
    // between cannot leave a half-built model that a later call would reuse. With both lists
    // emptied, an invalid trace model or one without polygons yields a model whose node holds
    // nothing to hit.
    builtTrmValid = false;
    model->node->polygons = nullptr;
    model->node->brushes = nullptr;
    if (trm.type == TRM_INVALID || trm.numPolys == 0) {
        return model;
    }
    // A hand-made trace model beyond its own limits is clamped, never read past.
    const int numVerts = std::min(std::max(trm.numVerts, 0), MAX_TRACEMODEL_VERTS);
    const int numEdges = std::min(std::max(trm.numEdges, 0), MAX_TRACEMODEL_EDGES);
    const int numPolys = std::min(trm.numPolys, MAX_TRACEMODEL_POLYS);
    model->numVertices = numVerts;
    for (int i = 0; i < numVerts; i++) {
        model->vertices[i].p = trm.verts[i];
        model->vertices[i].sideBitsValid = 0;
    }
    model->numEdges = numEdges;
    // Slot 0 stays unused: polygons refer to edges by signed numbers, and 0 could carry no sign.
    for (int i = 1; i <= numEdges; i++) {
        cmEdge_t& edge = model->edges[i];
        edge.vertexNum[0] = trm.edges[i].v[0];
        edge.vertexNum[1] = trm.edges[i].v[1];
        edge.normal = trm.edges[i].normal;
        edge.isInternal = 0;
        // The side caches were worked out for the previous shape's geometry.
        edge.sideBitsValid = 0;
    }
    model->numPolygons = numPolys;
    for (int i = 0; i < numPolys; i++) {
        const zkTraceModelPolygon& source = trm.polys[i];
        cmPolygon_t* polygon = trmPolygons[i]->p;
        polygon->numEdges = std::min(std::max(source.numEdges, 0), MAX_TRACEMODEL_POLYEDGES);
        for (int j = 0; j < polygon->numEdges; j++) {
            polygon->edges[j] = source.edges[j];
        }
        // A trace model stores normal * p = dist, a plane stores normal * p + d = 0, hence the
        // sign. A top face at z = 8 has dist 8 and d -8, and a point at z = 10 then lies 10 - 8 =
        // 2 in front.
        polygon->plane = zkPlane(source.normal, -source.dist);
        polygon->bounds = source.bounds;
        polygon->material = material;
        // Each polygon is pushed onto the head of the list, so the node is walked from the last
        // polygon to the first.
        trmPolygons[i]->next = model->node->polygons;
        model->node->polygons = trmPolygons[i];
    }
    // A brush is the space behind all of its planes, which describes a convex shape but not a
    // hollowed one; a shape that is not convex is left with its polygons alone.
    if (trm.isConvex) {
        cmBrush_t* brush = trmBrush->b;
        brush->numPlanes = numPolys;
        for (int i = 0; i < numPolys; i++) {
            brush->planes[i] = trmPolygons[i]->p->plane;
        }
        brush->bounds = trm.bounds;
        trmBrush->next = model->node->brushes;
        model->node->brushes = trmBrush;
    }
    model->bounds = trm.bounds;
    // BoundsSideOfPolygon relies on this flag: bounds wholly in front of one polygon end the whole
    // query, which would miss contacts if the shape were not convex.
    model->convex = trm.isConvex;
    // Copied byte for byte because SameTraceModel compares with memcmp, and plain assignment need
    // not carry padding bytes. The unclamped counts are kept too, so an oversized trace model
    // still matches itself next time.
    std::memcpy(&builtTrm, &trm, sizeof(zkTraceModel));
    builtTrmMaterial = material;
    builtTrmValid = true;
    return model;
}

bool zkCollisionModelManagerLocal::TrmFromModel(const char* reserved, const char* modelName, zkTraceModel& trm) {
    zkCollisionModel* model = LoadModel(reserved, modelName, false);
    if (model == nullptr) {
        common->Printf("zkCollisionModelManagerLocal::TrmFromModel: model %s not found.\n", modelName);
        return false;
    }
    return TraceModelFromModel(static_cast<const zkCollisionModelLocal*>(model), trm);
}

namespace {

// Appends each polygon of the subtree once; false when a 17th appears or a
// polygon has more edges than a trace-model polygon holds.
enum collectResult_t { COLLECT_OK, COLLECT_TOO_MANY, COLLECT_TOO_MANY_EDGES };

// The stamp must be fresh from NewCheckCount: a polygon linked from several nodes is marked on
// first sight and skipped afterwards. The loop follows child 0 and recurses into child 1, so the
// stack grows with the turns into child 1 alone. After a failure trm keeps the polygons gathered
// so far.
collectResult_t CollectPolygons(const cmNode_t* node, int stamp, zkTraceModel& trm) {
    while (node != nullptr) {
        for (const cmPolygonRef_t* ref = node->polygons; ref != nullptr; ref = ref->next) {
            cmPolygon_t* p = ref->p;
            if (p == nullptr || p->checkCount == stamp) {
                continue;
            }
            p->checkCount = stamp;
            if (trm.numPolys >= MAX_TRACEMODEL_POLYS) {
                return COLLECT_TOO_MANY;
            }
            if (p->numEdges > MAX_TRACEMODEL_POLYEDGES) {
                return COLLECT_TOO_MANY_EDGES;
            }
            zkTraceModelPolygon& poly = trm.polys[trm.numPolys++];
            poly.bounds = p->bounds;
            poly.normal = p->plane.Normal();
            // The reverse of the sign change in ModelForTraceModel: plane d -8 becomes dist 8.
            poly.dist = -p->plane.d;
            poly.numEdges = p->numEdges;
            for (int i = 0; i < p->numEdges; i++) {
                poly.edges[i] = p->edges[i];
            }
        }
        // -1 marks a leaf, which has no children to follow.
        if (node->splitAxis == -1) {
            return COLLECT_OK;
        }
        const collectResult_t result = CollectPolygons(node->children[1], stamp, trm);
        if (result != COLLECT_OK) {
            return result;
        }
        node = node->children[0];
    }
    return COLLECT_OK;
}

}  // namespace

// Tries an exact conversion first. Each check that fails prints its reason and sets fallback,
// which skips the remaining steps and ends in a box around the model's bounds. False comes back
// just when those bounds are empty as well, and trm may then be partly filled.
bool zkCollisionModelManagerLocal::TraceModelFromModel(const zkCollisionModelLocal* model, zkTraceModel& trm) {
    const char* name = model->name.c_str();
    bool fallback = false;
    if (model->numVertices > MAX_TRACEMODEL_VERTS) {
        common->Printf("zkCollisionModelManagerLocal::TrmFromModel: model %s has too many vertices.\n", name);
        fallback = true;
    } else if (model->numEdges > MAX_TRACEMODEL_EDGES + 1) {
        common->Printf("zkCollisionModelManagerLocal::TrmFromModel: model %s has too many edges.\n", name);
        fallback = true;
    }
    if (!fallback) {
        trm.type = TRM_CUSTOM;
        trm.numVerts = 0;
        trm.numEdges = 0;
        trm.numPolys = 0;
        trm.bounds.Clear();
        const collectResult_t collected = CollectPolygons(model->node, NewCheckCount(), trm);
        if (collected == COLLECT_TOO_MANY) {
            common->Printf("zkCollisionModelManagerLocal::TrmFromModel: model %s has too many polygons.\n", name);
            fallback = true;
        } else if (collected == COLLECT_TOO_MANY_EDGES) {
            // A model polygon of more than 16 edges cannot be a trace-model polygon.
            common->Printf("zkCollisionModelManagerLocal::TrmFromModel: model %s has a polygon with too many edges.\n",
                           name);
            fallback = true;
        }
    }
    if (!fallback) {
        for (int i = 0; i < model->numVertices; i++) {
            trm.verts[i] = model->vertices[i].p;
            trm.bounds.AddPoint(trm.verts[i]);
        }
        trm.numVerts = model->numVertices;
        for (int i = 0; i < model->numEdges; i++) {
            trm.edges[i].v[0] = model->edges[i].vertexNum[0];
            trm.edges[i].v[1] = model->edges[i].vertexNum[1];
        }
        // The model's count includes the unused slot 0 and the trace model's does not: 13 records,
        // numbered 0 to 12, are the 12 edges of a box.
        trm.numEdges = model->numEdges > 0 ? model->numEdges - 1 : 0;
        // How many polygon sides use each edge. On a closed hull every edge joins exactly two: a
        // box without its lid has four rim edges used once, and is refused. The sign of an edge
        // number plays no part in the count.
        int uses[MAX_TRACEMODEL_EDGES + 1] = {};
        for (int i = 0; i < trm.numPolys; i++) {
            for (int j = 0; j < trm.polys[i].numEdges; j++) {
                const int edgeNum = std::abs(trm.polys[i].edges[j]);
                if (edgeNum <= MAX_TRACEMODEL_EDGES) {
                    uses[edgeNum]++;
                }
            }
        }
        // A model without polygons encloses nothing either.
        bool enclosed = trm.numPolys > 0;
        for (int i = 1; i <= trm.numEdges; i++) {
            // An edge no polygon uses counts 0 and fails the test just as an open one does.
            enclosed = enclosed && uses[i] == 2;
        }
        if (!enclosed) {
            common->Printf("zkCollisionModelManagerLocal::TrmFromModel: model %s has dangling edges, the model has "
                           "to be an enclosed hull.\n",
                           name);
            fallback = true;
        }
    }
    if (!fallback) {
        trm.isConvex = true;
        // Convex when no vertex lies more than CONVEX_EPSILON in front of any polygon's plane. One
        // vertex 0.02 in front is enough to clear the flag, and the outer loop then stops too.
        for (int i = 0; i < trm.numPolys && trm.isConvex; i++) {
            for (int j = 0; j < trm.numVerts; j++) {
                if (trm.polys[i].normal * trm.verts[j] - trm.polys[i].dist > CONVEX_EPSILON) {
                    trm.isConvex = false;
                    break;
                }
            }
        }
        // The middle of the bounds. SetupTraceModelSweep moves its reference point here, which
        // keeps the extents around it small.
        trm.offset = (trm.bounds.min + trm.bounds.max) * 0.5f;
        trm.GenerateEdgeNormals();
        return true;
    }
    PrintModelInfo(model);
    // Minimum above maximum means bounds that never took in a point, so there is no box to fall
    // back on.
    if (model->bounds.min.x > model->bounds.max.x) {
        return false;
    }
    zkBounds bounds = model->bounds;
    // A model shrunk to a single point gets a cube of 2 units around it. Bounds that are flat on
    // just one or two axes pass unchanged.
    if (bounds.min == bounds.max) {
        bounds.min -= zkVec3(1.0f, 1.0f, 1.0f);
        bounds.max += zkVec3(1.0f, 1.0f, 1.0f);
    }
    common->Warning("zkCollisionModelManagerLocal::TrmFromModel: using bounds fallback for model %s", name);
    trm.InitBoxTopology();
    trm.SetupBox(bounds);
    return true;
}
