// The world file (.proc): area models, shadow models, inter-area portals and
// the area tree, read into the world; the empty world; freeing a world.
//
// World files arrive in downloaded packs, so every count and index is
// checked before it is used: portal areas against the area count, node
// children against the node count (a child node must come after its parent,
// as the compiler writes them in preorder, so no walk can loop, and has only
// that one parent, so no walk takes a node twice), area leaves
// against the area count, polygons of at least three points, surface indexes
// against their vertices. Vertices, points and nodes are read into growing
// arrays before anything is sized from a count, so a huge count in a short
// file ends in a parse error, not a huge allocation. The area count sizes
// arrays directly, so it may not exceed the area models read before it (the
// compiler writes one "_areaN" model per area ahead of the portals, and
// loading needs every one of them anyway); array sizes are reckoned in 64
// bits. Any failure leaves the empty world behind and raises the error.

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "baselib/core/Exception.h"
#include "baselib/geometry/Winding.h"
#include "baselib/parse/Lexer.h"
#include "framework/Common.h"
#include "framework/DeclManager.h"
#include "framework/FileSystem.h"
#include "renderer/FrameMemory.h"
#include "renderer/RenderSystemLocal.h"
#include "renderer/geometry/TriSurface.h"
#include "renderer/image/ImageManager.h"
#include "renderer/material/Material.h"
#include "renderer/model/RenderModel.h"
#include "renderer/world/DerivedData.h"
#include "renderer/world/ProcFormat.h"
#include "renderer/debug/DebugTools.h"
#include "renderer/world/RenderWorldLocal.h"

namespace {

constexpr const char* PROC_FILE_ID_OLD = "mapProcFile003";
constexpr int PROC_VERTEX_FLOATS = 8;
constexpr int MIN_PORTAL_POINTS = 3;
constexpr const char* PORTAL_SKY_MATERIAL = "textures/smf/portal_sky";
constexpr const char* AREA_MODEL_PREFIX = "_area";
constexpr int AREA_MODEL_PREFIX_LENGTH = 5;

int ParseCount(zkLexer& src, const char* message) {
    const int count = src.ParseInt();
    if (count < 0) {
        src.Error("%s", message);
    }
    return count;
}

// Reads past the number that token starts (the lexer gives a minus sign as
// a token of its own); false when token starts no number.
bool SkipNumber(zkLexer& src, const zkToken& token) {
    if (token.type == TokenType_Number) {
        return true;
    }
    zkToken digits;
    return token.type == TokenType_Punctuation && token.text == "-" && src.ReadToken(&digits) &&
           digits.type == TokenType_Number;
}

// "(" x y z s t nx ny nz [more numbers] ")"
zkDrawVert ParseProcVertex(zkLexer& src) {
    src.ExpectTokenString("(");
    float v[PROC_VERTEX_FLOATS];
    for (float& f : v) {
        f = src.ParseFloat();
    }
    zkToken token;
    while (src.ExpectAnyToken(&token) && token.text != ")") {
        if (!SkipNumber(src, token)) {
            src.Error("expected ')', found '%s'", token.text.c_str());
        }
    }
    zkDrawVert vert;
    std::memset(static_cast<void*>(&vert), 0, sizeof(vert));
    vert.xyz.Set(v[0], v[1], v[2]);
    vert.st.Set(v[3], v[4]);
    vert.normal.Set(v[5], v[6], v[7]);
    for (int i = 0; i < 4; i++) {
        vert.color[i] = 255;
        vert.color2[i] = 255;
    }
    return vert;
}

zkVec3 ParsePoint(zkLexer& src) {
    zkVec3 p;
    src.Parse1DMatrix(3, p.ToFloatPtr());
    return p;
}

triSurface_t* ParseSurfaceTriangles(zkLexer& src) {
    const int numVerts = ParseCount(src, "R_ParseModel: bad numVerts");
    const int numIndexes = ParseCount(src, "R_ParseModel: bad numIndexes");
    std::vector<zkDrawVert> verts;
    for (int i = 0; i < numVerts; i++) {
        verts.push_back(ParseProcVertex(src));
    }
    std::vector<int> indexes;
    for (int i = 0; i < numIndexes; i++) {
        indexes.push_back(src.ParseInt());
    }
    triSurface_t* tri = R_AllocStaticTriSurf();
    R_AllocStaticTriSurfVerts(tri, numVerts);
    R_AllocStaticTriSurfIndexes(tri, numIndexes);
    tri->numVerts = numVerts;
    tri->numIndexes = numIndexes;
    if (numVerts > 0) {
        std::memcpy(static_cast<void*>(tri->verts), verts.data(), sizeof(zkDrawVert) * numVerts);
    }
    if (numIndexes > 0) {
        std::memcpy(tri->indexes, indexes.data(), sizeof(int) * numIndexes);
    }
    try {
        R_RangeCheckIndexes(tri);
    } catch (...) {
        R_FreeStaticTriSurf(tri);
        throw;
    }
    return tri;
}

// A cleared array of count records from the renderer's heap; a size the
// heap's int cannot express is a parse error, never a wrapped allocation.
template <class T>
T* ClearedStaticArray(zkLexer& src, int count) {
    const int64_t bytes = static_cast<int64_t>(count) * static_cast<int64_t>(sizeof(T));
    if (count < 0 || bytes > INT_MAX) {
        src.Error("%i records of %i bytes are too many", count, static_cast<int>(sizeof(T)));
    }
    return static_cast<T*>(R_ClearedStaticAlloc(static_cast<int>(bytes)));
}

// A node shared by two parents turns the tree into a graph whose paths
// double at every such node: walks that visit both sides of a plane would
// take forever on a few dozen nodes.
void CheckSingleParents(zkLexer& src, const std::vector<areaTreeNode_t>& nodes) {
    std::vector<bool> hasParent(nodes.size(), false);
    for (size_t i = 0; i < nodes.size(); i++) {
        for (int child : nodes[i].children) {
            if (child <= 0) {
                continue;
            }
            if (hasParent[child]) {
                src.Error("R_ParseNodes: node %i is a child of two nodes", child);
            }
            hasParent[child] = true;
        }
    }
}

// A shadow model named like an area model holds only shadow vertices; drawn
// as the area, it would read vertices it does not have.
bool HasDrawVertices(const zkRenderModel* model) {
    for (int i = 0; i < model->NumSurfaces(); i++) {
        const triSurface_t* tri = model->Surface(i)->geometry;
        if (tri != nullptr && tri->numVerts > 0 && tri->verts == nullptr) {
            return false;
        }
    }
    return true;
}

void SetUpArea(worldArea_t& area, int number) {
    std::memset(static_cast<void*>(&area), 0, sizeof(area));
    area.areaNumber = number;
    area.entityRefs.nextInArea = area.entityRefs.prevInArea = &area.entityRefs;
    area.lightRefs.nextInArea = area.lightRefs.prevInArea = &area.lightRefs;
}

}  // namespace

zkRenderWorldLocal::zkRenderWorldLocal()
    : worldFileTime(WORLD_FILE_MISSING_TIME), areaTree(nullptr), numAreaNodes(0), worldAreas(nullptr),
      numPortalAreas(0), floodCounter(0), areaViewRects(nullptr), portalPairs(nullptr), numInterAreaPortals(0),
      interactionTable(nullptr), interactionTableWidth(0), interactionTableRows(0),
      allInteractionsGenerated(false), writeDemo(nullptr) {
    entityDefs.SetGranularity(DEFINITION_LIST_GRANULARITY);
    lightDefs.SetGranularity(DEFINITION_LIST_GRANULARITY);
    effectDefSlots.SetGranularity(DEFINITION_LIST_GRANULARITY);
}

zkRenderWorldLocal::~zkRenderWorldLocal() {
    // Debug shapes belong to no world; a world going away clears them all.
    RB_ExpireDebugLines(0);
    RB_ExpireDebugText(0);
    RB_ExpireDebugPolygons(0);
    FreeWorld();
    if (renderSystemLocal.mainWorld == this) {
        renderSystemLocal.mainWorld = nullptr;
    }
}

bool zkRenderWorldLocal::InitFromMap(const char* mapName) {
    if (mapName == nullptr || mapName[0] == '\0') {
        FreeWorld();
        loadedMapName = "";
        ClearWorld();
        return true;
    }
    zkStr fileName = mapName;
    fileName.ReplaceExtension(PROC_FILE_EXTENSION);
    long long stamp = FILE_NOT_FOUND_TIMESTAMP;
    fileSystem->ReadFile(fileName.c_str(), nullptr, &stamp);
    const unsigned long long fileTime = static_cast<unsigned long long>(stamp);

    // Names are compared as written: on a case-sensitive disk another case is another file.
    if (std::strcmp(mapName, loadedMapName.c_str()) == 0) {
        if (fileTime != WORLD_FILE_MISSING_TIME && fileTime == worldFileTime && RetainLoadedMap()) {
            return true;
        }
        common->Printf("zkRenderWorldLocal::InitFromMap: timestamp has changed, reloading.\n");
    }

    FreeWorld();
    zkLexer src(LexFlag_NoStringConcat);
    if (!src.LoadFile(fileName.c_str())) {
        common->Printf("zkRenderWorldLocal::InitFromMap: %s not found\n", fileName.c_str());
        ClearWorld();
        return false;
    }
    loadedMapName = mapName;
    worldFileTime = fileTime;
    WriteDemoWorldLoad();

    if (!ReadProcHeader(src, fileName.c_str())) {
        // The file is not kept: loading it again reads it again.
        worldFileTime = WORLD_FILE_MISSING_TIME;
        return false;
    }
    try {
        ParseProcFile(src);
        // Without areas the empty world's own tree replaces the file's.
        if (numPortalAreas == 0) {
            ClearWorld();
        } else if (areaTree == nullptr) {
            MakeSingleNodeTree();
        } else {
            CheckAreaLeaves(src);
        }
        ComputeCommonChildrenArea(0);
        CreateAreaModelEntities();
    } catch (const zkException&) {
        FreeWorld();
        ClearWorld();
        throw;
    }
    ResetPortalStates();
    return true;
}

bool zkRenderWorldLocal::RetainLoadedMap() {
    common->Printf("zkRenderWorldLocal::InitFromMap: retaining existing map\n");
    FreeDefs();
    for (int i = 0; i < worldModels.Num(); i++) {
        renderModelManager->CheckModel(worldModels[i]->Name());
    }
    CreateAreaModelEntities();
    ResetPortalStates();
    return true;
}

bool zkRenderWorldLocal::ReadProcHeader(zkLexer& src, const char* fileName) {
    zkToken token;
    if (!src.ReadToken(&token)) {
        common->Printf("zkRenderWorldLocal::InitFromMap: missing proc id in '%s'\n", fileName);
        return false;
    }
    if (zkStr::CompareNoCase(token.text.c_str(), PROC_FILE_ID) == 0) {
        zkToken version;
        if (!src.ReadToken(&version) || zkStr::CompareNoCase(version.text.c_str(), PROC_FILE_VERSION) != 0) {
            common->Printf("zkRenderWorldLocal::InitFromMap: bad version '%s' instead of '%s'\n",
                           version.text.c_str(), PROC_FILE_VERSION);
            return false;
        }
        // The compiler writes a check value after the version; nothing reads it.
        src.ReadToken(&token);
        return true;
    }
    if (zkStr::CompareNoCase(token.text.c_str(), PROC_FILE_ID_OLD) != 0) {
        common->Printf("zkRenderWorldLocal::InitFromMap: bad id '%s' (expected '%s' or 'mapProcFile003')\n",
                       token.text.c_str(), PROC_FILE_ID);
        return false;
    }
    return true;
}

void zkRenderWorldLocal::ParseProcFile(zkLexer& src) {
    zkToken token;
    while (src.ReadToken(&token)) {
        if (token.text == "model") {
            ParseModel(src);
        } else if (token.text == "shadowModel") {
            ParseShadowModel(src);
        } else if (token.text == "interAreaPortals") {
            ParseInterAreaPortals(src);
        } else if (token.text == "nodes") {
            ParseNodes(src);
        } else {
            src.Error("zkRenderWorldLocal::InitFromMap: bad token \"%s\"", token.text.c_str());
        }
    }
}

zkRenderModel* zkRenderWorldLocal::AllocWorldModel(zkLexer& src, const char* name) {
    zkRenderModel* model = renderModelManager->AllocModel();
    if (model == nullptr) {
        src.Error("zkRenderWorldLocal::InitFromMap: no model for '%s'", name);
    }
    // Listed at once, so a parse error further on still frees it.
    worldModels.Append(model);
    model->InitEmpty(name);
    return model;
}

void zkRenderWorldLocal::ParseModel(zkLexer& src) {
    src.ExpectTokenString("{");
    zkToken name;
    src.ExpectAnyToken(&name);
    const int numSurfaces = ParseCount(src, "R_ParseModel: bad numSurfaces");
    zkRenderModel* model = AllocWorldModel(src, name.text.c_str());
    zkToken token;
    // An optional integer the compiler may write; nothing reads it.
    if (src.ReadToken(&token)) {
        if (token.text == "{" || token.text == "}") {
            src.UnreadToken(&token);
        } else if (!SkipNumber(src, token)) {
            src.Error("R_ParseModel: expected an integer, found '%s'", token.text.c_str());
        }
    }
    for (int i = 0; i < numSurfaces; i++) {
        src.ExpectTokenString("{");
        zkToken materialName;
        src.ExpectAnyToken(&materialName);
        triSurface_t* tri = ParseSurfaceTriangles(src);
        renderModelSurface_t surface;
        surface.surfaceId = 0;
        const zkMaterial* material = declManager->FindMaterial(materialName.text.c_str());
        // The level's reference keeps the material and its images through the purge after the load.
        const_cast<zkMaterial*>(material)->AddReference();
        surface.material = material;
        surface.geometry = tri;
        model->AddSurface(surface);
        src.ExpectTokenString("}");
    }
    src.ExpectTokenString("}");
    model->FinishSurfaces();
    renderModelManager->AddModel(model);
}

void zkRenderWorldLocal::ParseShadowModel(zkLexer& src) {
    src.ExpectTokenString("{");
    zkToken name;
    src.ExpectAnyToken(&name);
    zkRenderModel* model = AllocWorldModel(src, name.text.c_str());
    const int numVerts = ParseCount(src, "R_ParseShadowModel: bad numVerts");
    const int withoutCaps = ParseCount(src, "R_ParseShadowModel: bad shadowIndexesWithoutCaps");
    const int withoutFrontCap = ParseCount(src, "R_ParseShadowModel: bad shadowIndexesWithoutFrontCap");
    const int numIndexes = ParseCount(src, "R_ParseShadowModel: bad numIndexes");
    const int capPlaneBits = src.ParseInt();
    if (withoutCaps > withoutFrontCap || withoutFrontCap > numIndexes) {
        src.Error("R_ParseShadowModel: bad index counts");
    }
    std::vector<zkVec3> points;
    for (int i = 0; i < numVerts; i++) {
        points.push_back(ParsePoint(src));
    }
    std::vector<int> indexes;
    for (int i = 0; i < numIndexes; i++) {
        indexes.push_back(src.ParseInt());
    }
    src.ExpectTokenString("}");

    triSurface_t* tri = R_AllocStaticTriSurf();
    R_AllocTriSurfShadowVerts(tri, numVerts);
    R_AllocStaticTriSurfIndexes(tri, numIndexes);
    tri->bounds.Clear();
    for (int i = 0; i < numVerts; i++) {
        tri->shadowVertexes[i] = {points[i].x, points[i].y, points[i].z, 1.0f};
        tri->bounds.AddPoint(points[i]);
    }
    tri->numVerts = numVerts;
    tri->numIndexes = numIndexes;
    tri->shadowIndexesWithoutCaps = withoutCaps;
    tri->shadowIndexesWithoutFrontCap = withoutFrontCap;
    tri->capPlaneBits = capPlaneBits;
    if (numIndexes > 0) {
        std::memcpy(tri->indexes, indexes.data(), sizeof(int) * numIndexes);
    }
    try {
        R_RangeCheckIndexes(tri);
    } catch (...) {
        R_FreeStaticTriSurf(tri);
        throw;
    }
    renderModelSurface_t surface;
    surface.surfaceId = 0;
    surface.material = renderSystemLocal.fallbackMaterial;
    surface.geometry = tri;
    model->AddSurface(surface);
    renderModelManager->AddModel(model);
}

void zkRenderWorldLocal::ParseInterAreaPortals(zkLexer& src) {
    src.ExpectTokenString("{");
    const int numAreas = ParseCount(src, "R_ParseInterAreaPortals: bad numPortalAreas");
    const int numPortals = ParseCount(src, "R_ParseInterAreaPortals: bad numInterAreaPortals");
    const int areaModels = AreaModelsRead();
    if (numAreas > areaModels) {
        src.Error("R_ParseInterAreaPortals: %i areas but %i area models", numAreas, areaModels);
    }
    // A second section replaces the first.
    FreeAreas();

    std::vector<portalPair_t> pairs;
    try {
        for (int i = 0; i < numPortals; i++) {
            pairs.push_back(ParsePortal(src, numAreas));
        }
        src.ExpectTokenString("}");
    } catch (...) {
        for (portalPair_t& pair : pairs) {
            FreePortalSides(pair);
        }
        throw;
    }

    numPortalAreas = numAreas;
    worldAreas = ClearedStaticArray<worldArea_t>(src, numAreas);
    areaViewRects = ClearedStaticArray<zkPixelRect>(src, numAreas);
    for (int i = 0; i < numAreas; i++) {
        SetUpArea(worldAreas[i], i);
    }
    numInterAreaPortals = numPortals;
    portalPairs = ClearedStaticArray<portalPair_t>(src, numPortals);
    for (int i = 0; i < numPortals; i++) {
        portalPairs[i] = pairs[i];
        for (int s = 0; s < 2; s++) {
            areaPortal_t* side = portalPairs[i].sides[s];
            side->pair = &portalPairs[i];
            // Each side lies in the area the other side leads to.
            worldArea_t& area = worldAreas[portalPairs[i].sides[1 - s]->leadsTo];
            side->nextInArea = area.exitPortals;
            area.exitPortals = side;
        }
    }
}

int zkRenderWorldLocal::AreaModelsRead() const {
    int count = 0;
    for (int i = 0; i < worldModels.Num(); i++) {
        if (zkStr::CompareNoCaseN(worldModels[i]->Name(), AREA_MODEL_PREFIX, AREA_MODEL_PREFIX_LENGTH) == 0) {
            count++;
        }
    }
    return count;
}

portalPair_t zkRenderWorldLocal::ParsePortal(zkLexer& src, int numAreas) {
    const int numPoints = src.ParseInt();
    const int a1 = src.ParseInt();
    const int a2 = src.ParseInt();
    if (numPoints < MIN_PORTAL_POINTS) {
        src.Error("R_ParseInterAreaPortals: bad numPoints %i", numPoints);
    }
    if (a1 < 0 || a1 >= numAreas || a2 < 0 || a2 >= numAreas) {
        src.Error("R_ParseInterAreaPortals: bad portal areas %i, %i", a1, a2);
    }
    std::vector<zkVec3> points;
    for (int i = 0; i < numPoints; i++) {
        points.push_back(ParsePoint(src));
    }
    zkImage* image = nullptr;
    float firstDistance = zkMaterial::DEFAULT_PORTAL_DISTANCE;
    float cullDistance = zkMaterial::DEFAULT_PORTAL_DISTANCE;
    if (src.CheckTokenString("(")) {
        zkToken imageName;
        src.ExpectAnyToken(&imageName);
        firstDistance = src.ParseFloat();
        cullDistance = src.ParseFloat();
        src.ExpectTokenString(")");
        if (imageManager != nullptr) {
            image = imageManager->ImageFromFile(imageName.text.c_str(), IF_MIPMAP, IR_CLAMP, IU_DEFAULT);
        }
    }

    zkWinding* polygon = new zkWinding;
    polygon->Reallocate(numPoints, false);
    polygon->numPoints = numPoints;
    for (int i = 0; i < numPoints; i++) {
        polygon->p[i] = zkVec5(points[i].x, points[i].y, points[i].z, 0.0f, 0.0f);
    }
    portalPair_t pair{};
    zkWinding* polygons[2] = {polygon, polygon->ReversedCopy()};
    const int leadsTo[2] = {a2, a1};
    for (int s = 0; s < 2; s++) {
        areaPortal_t* side = static_cast<areaPortal_t*>(R_ClearedStaticAlloc(sizeof(areaPortal_t)));
        side->leadsTo = leadsTo[s];
        side->polygon = polygons[s];
        side->polygon->GetPlane(side->plane);
        side->portalImage = image;
        side->firstDistance = firstDistance;
        side->cullDistance = cullDistance;
        pair.sides[s] = side;
    }
    return pair;
}

void zkRenderWorldLocal::ParseNodes(zkLexer& src) {
    src.ExpectTokenString("{");
    const int numNodes = ParseCount(src, "R_ParseNodes: bad numAreaNodes");
    std::vector<areaTreeNode_t> nodes;
    for (int i = 0; i < numNodes; i++) {
        areaTreeNode_t node{};
        src.Parse1DMatrix(4, node.plane.ToFloatPtr());
        node.children[0] = src.ParseInt();
        node.children[1] = src.ParseInt();
        for (int child : node.children) {
            // Preorder numbering: a child node always follows its parent.
            if (child > 0 && (child <= i || child >= numNodes)) {
                src.Error("R_ParseNodes: bad child %i of node %i", child, i);
            }
        }
        nodes.push_back(node);
    }
    src.ExpectTokenString("}");
    CheckSingleParents(src, nodes);
    R_StaticFree(areaTree);
    areaTree = nullptr;
    numAreaNodes = numNodes;
    if (numNodes > 0) {
        areaTree = ClearedStaticArray<areaTreeNode_t>(src, numNodes);
        std::memcpy(static_cast<void*>(areaTree), nodes.data(), sizeof(areaTreeNode_t) * numNodes);
    }
}

// Leaves name areas by number; one beyond the areas would be read out of range.
void zkRenderWorldLocal::CheckAreaLeaves(zkLexer& src) const {
    for (int i = 0; i < numAreaNodes; i++) {
        for (int child : areaTree[i].children) {
            if (child < 0 && AreaOfChild(child) >= numPortalAreas) {
                src.Error("R_ParseNodes: node %i leads to area %i of %i", i, AreaOfChild(child), numPortalAreas);
            }
        }
    }
}

void zkRenderWorldLocal::MakeSingleNodeTree() {
    R_StaticFree(areaTree);
    numAreaNodes = 1;
    areaTree = static_cast<areaTreeNode_t*>(R_ClearedStaticAlloc(sizeof(areaTreeNode_t)));
    areaTree[0].plane = zkPlane(0.0f, 0.0f, 0.0f, 1.0f);
    areaTree[0].children[0] = -1;
    areaTree[0].children[1] = -1;
}

void zkRenderWorldLocal::ClearWorld() {
    FreeAreas();
    numPortalAreas = 1;
    worldAreas = static_cast<worldArea_t*>(R_ClearedStaticAlloc(sizeof(worldArea_t)));
    areaViewRects = static_cast<zkPixelRect*>(R_ClearedStaticAlloc(sizeof(zkPixelRect)));
    SetUpArea(worldAreas[0], 0);
    MakeSingleNodeTree();
    ComputeCommonChildrenArea(0);
    floodCounter = 0;
}

void zkRenderWorldLocal::CreateAreaModelEntities() {
    for (int i = 0; i < numPortalAreas; i++) {
        char name[32];
        std::snprintf(name, sizeof(name), "_area%i", i);
        zkRenderModel* model = renderModelManager->FindModel(name);
        if (model == nullptr || model->IsDefaultModel() || !model->IsStaticWorldModel() || !HasDrawVertices(model)) {
            common->Error("zkRenderWorldLocal::InitFromMap: bad area model lookup");
        }
        const int handle = TakeEntityHandle();
        zkRenderEntityLocal* def = new zkRenderEntityLocal;
        entityDefs[handle] = def;
        def->index = handle;
        def->world = this;
        def->stored.hModel = model;
        for (int s = 0; s < model->NumSurfaces(); s++) {
            const zkMaterial* material = model->Surface(s)->material;
            if (material != nullptr && zkStr::CompareNoCase(material->GetName(), PORTAL_SKY_MATERIAL) == 0) {
                def->hasPortalSky = true;
            }
        }
        def->linkedBounds = model->Bounds();
        def->stored.axis.Identity();
        def->stored.origin.Zero();
        R_AxisToModelMatrix(def->stored.axis, def->stored.origin, def->placementMatrix);
        for (int p = MATERIALPARM_RED; p <= MATERIALPARM_ALPHA; p++) {
            def->stored.materialParms[p] = 1.0f;
        }
        AddEntityRefToArea(def, i);
    }
}

void zkRenderWorldLocal::FreePortalSides(portalPair_t& pair) {
    for (areaPortal_t*& side : pair.sides) {
        if (side != nullptr) {
            delete side->polygon;
            R_StaticFree(side);
            side = nullptr;
        }
    }
}

void zkRenderWorldLocal::FreeAreas() {
    for (int i = 0; i < numPortalAreas; i++) {
        const worldArea_t& area = worldAreas[i];
        if (area.lightRefs.nextInArea != &area.lightRefs) {
            common->Error("FreeWorld: unexpected remaining lightRefs");
        }
        if (area.entityRefs.nextInArea != &area.entityRefs) {
            common->Error("FreeWorld: unexpected remaining entityRefs");
        }
    }
    for (int i = 0; i < numInterAreaPortals; i++) {
        FreePortalSides(portalPairs[i]);
    }
    R_StaticFree(portalPairs);
    portalPairs = nullptr;
    numInterAreaPortals = 0;
    R_StaticFree(worldAreas);
    worldAreas = nullptr;
    R_StaticFree(areaViewRects);
    areaViewRects = nullptr;
    numPortalAreas = 0;
}

void zkRenderWorldLocal::FreeWorldModels() {
    for (int i = 0; i < worldModels.Num(); i++) {
        renderModelManager->RemoveModel(worldModels[i]);
        delete worldModels[i];
    }
    worldModels.Clear();
}

void zkRenderWorldLocal::FreeWorld() {
    FreeDefs();
    FreeAreas();
    R_StaticFree(areaTree);
    areaTree = nullptr;
    numAreaNodes = 0;
    FreeWorldModels();
    areaLinkAllocator.Shutdown();
    areaListAllocator.Shutdown();
    interactionAllocator.Shutdown();
    loadedMapName = "<FREED>";
}
