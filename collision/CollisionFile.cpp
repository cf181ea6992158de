// The ".cm" collision model file: the finished models of a map (or of one
// model) as text, so that later loads skip the build.
//
// The file is untrusted input. The reader refuses, with a lexer error that
// ends the load, every count that is negative (but for an empty vertex list
// closed at once) or larger than the text left could describe, every
// vertex, edge or polygon reference out of range, a polygon of fewer than 3
// or more than 64 edges, a tree deeper than CM_MAX_TREE_DEPTH, a second node
// tree, and polygons or brushes that come before the node tree (they would
// have no tree to be linked into). A model
// that fails part way is taken out of the table again, so no query ever
// walks a half-read model.

#include <cstdlib>
#include <cstring>

#include "baselib/core/Exception.h"
#include <strings.h>

#include "baselib/file/File.h"
#include "baselib/parse/Lexer.h"
#include "baselib/mapfile/MapEntity.h"
#include "baselib/geometry/TraceModel.h"
#include "collision/CollisionModelManagerLocal.h"
#include "collision/ContentNames.h"
#include "framework/Common.h"
#include "framework/DeclManager.h"
#include "framework/FileSystem.h"
#include "renderer/material/Material.h"

namespace {

// Written below the save folder rather than the install or CD folder, which
// may be shared or read-only; the reader finds the file there through the
// normal search path.
constexpr const char* CM_WRITE_BASE_PATH = "fs_savepath";
constexpr const char* INLINED_PROC_CLIP_PREFIX = "inlined_proc_clip_";
constexpr const char* ACCEPTED_VERSIONS[] = {"1.00", "3", "3.00"};
constexpr int CM_MAX_TREE_DEPTH = 1024;
constexpr int MIN_POLYGON_EDGES = 3;

zkStr CollisionFileName(const char* name) {
    zkStr fileName = name;
    fileName.ReplaceExtension(CM_FILE_EXT);
    return fileName;
}

void WriteNodes(zkFile* fp, const cmNode_t* node) {
    fp->WriteFloatString("\t( %d %f )\n", node->splitAxis, node->splitDist);
    if (node->splitAxis != -1) {
        WriteNodes(fp, node->children[0]);
        WriteNodes(fp, node->children[1]);
    }
}

// Visits every polygon once in file order: a node's list, then child 0's
// subtree, then child 1's.
template <class Visit>
void ForEachPolygon(const cmNode_t* node, int stamp, Visit visit) {
    for (const cmPolygonRef_t* ref = node->polygons; ref != nullptr; ref = ref->next) {
        if (ref->p != nullptr && ref->p->checkCount != stamp) {
            ref->p->checkCount = stamp;
            visit(ref->p);
        }
    }
    if (node->splitAxis != -1) {
        ForEachPolygon(node->children[0], stamp, visit);
        ForEachPolygon(node->children[1], stamp, visit);
    }
}

template <class Visit>
void ForEachBrush(const cmNode_t* node, int stamp, Visit visit) {
    for (const cmBrushRef_t* ref = node->brushes; ref != nullptr; ref = ref->next) {
        if (ref->b != nullptr && ref->b->checkCount != stamp) {
            ref->b->checkCount = stamp;
            visit(ref->b);
        }
    }
    if (node->splitAxis != -1) {
        ForEachBrush(node->children[0], stamp, visit);
        ForEachBrush(node->children[1], stamp, visit);
    }
}

void ParseVec3(zkLexer& src, zkVec3& v) {
    src.Parse1DMatrix(3, v.ToFloatPtr());
}

// An integer field. A real number is refused rather than truncated: "1e30"
// or a NaN would otherwise read as the most negative int, which no index
// check written with abs() catches.
int ParseWhole(zkLexer& src, const char* what) {
    const bool negative = src.CheckTokenString("-");
    zkToken token;
    if (!src.ReadToken(&token) || token.type != TokenType_Number || (token.subtype & NumberFlag_Float) != 0) {
        src.Error("%s: expected an integer, found '%s'", what, token.text.c_str());
        return 0;
    }
    const uint32_t magnitude = token.GetUnsignedIntValue();
    return static_cast<int>(negative ? 0u - magnitude : magnitude);
}

// A polygon's edge reference: signed (the sign gives the direction), never
// zero, and its magnitude inside the edge list.
bool ValidEdgeReference(int edgeNum, int numEdges) {
    const long long magnitude = std::llabs(static_cast<long long>(edgeNum));
    return magnitude != 0 && magnitude < numEdges;
}

// A count that must be between 0 and what the rest of the text can hold.
int BoundedCount(zkLexer& src, const char* what, int count) {
    if (count < 0 || count > src.BytesLeft()) {
        src.Error("%s: bad count %d", what, count);
        return 0;
    }
    return count;
}

int ParseCount(zkLexer& src, const char* what) {
    return BoundedCount(src, what, ParseWhole(src, what));
}

}  // namespace

// --- writing ---

void zkCollisionModelManagerLocal::WriteModel(zkFile* fp, zkCollisionModelLocal* model) {
    fp->WriteFloatString("collisionModel \"%s\" {\n", model->name.c_str());
    fp->WriteFloatString("\tvertices { /* numVertices = */ %d\n", model->numVertices);
    for (int i = 0; i < model->numVertices; i++) {
        const zkVec3& p = model->vertices[i].p;
        fp->WriteFloatString("\t/* %d */ ( %f %f %f )\n", i, p.x, p.y, p.z);
    }
    fp->WriteFloatString("\t}\n");
    fp->WriteFloatString("\tedges { /* numEdges = */ %d\n", model->numEdges);
    for (int i = 0; i < model->numEdges; i++) {
        const cmEdge_t& edge = model->edges[i];
        fp->WriteFloatString("\t/* %d */ ( %d %d ) %d %d\n", i, edge.vertexNum[0], edge.vertexNum[1],
                             static_cast<int>(edge.isInternal), static_cast<int>(edge.useCount));
    }
    fp->WriteFloatString("\t}\n");
    fp->WriteFloatString("\tnodes {\n");
    WriteNodes(fp, model->node);
    fp->WriteFloatString("\t}\n");

    int polygonMemory = 0;
    ForEachPolygon(model->node, NewCheckCount(), [&](const cmPolygon_t* p) {
        polygonMemory += CM_FILE_POLYGON_BASE + CM_FILE_POLYGON_PER_EDGE * p->numEdges;
    });
    fp->WriteFloatString("\tpolygons /* polygonMemory = */ %d {\n", polygonMemory);
    ForEachPolygon(model->node, NewCheckCount(), [&](const cmPolygon_t* p) {
        fp->WriteFloatString("\t%d (", p->numEdges);
        for (int i = 0; i < p->numEdges; i++) {
            fp->WriteFloatString(" %d", p->edges[i]);
        }
        fp->WriteFloatString(" ) ( %f %f %f ) %f", p->plane.a, p->plane.b, p->plane.c, -p->plane.d);
        fp->WriteFloatString(" ( %f %f %f )", p->bounds.min.x, p->bounds.min.y, p->bounds.min.z);
        fp->WriteFloatString(" ( %f %f %f )", p->bounds.max.x, p->bounds.max.y, p->bounds.max.z);
        fp->WriteFloatString(" \"%s\"\n", p->material != nullptr ? p->material->GetName() : "");
    });
    fp->WriteFloatString("\t}\n");

    int brushMemory = 0;
    ForEachBrush(model->node, NewCheckCount(), [&](const cmBrush_t* b) {
        brushMemory += CM_FILE_BRUSH_BASE + CM_FILE_BRUSH_PER_PLANE * b->numPlanes;
    });
    fp->WriteFloatString("\tbrushes /* brushMemory = */ %d {\n", brushMemory);
    ForEachBrush(model->node, NewCheckCount(), [&](const cmBrush_t* b) {
        fp->WriteFloatString("\t%d {\n", b->numPlanes);
        for (int i = 0; i < b->numPlanes; i++) {
            const zkPlane& plane = b->planes[i];
            fp->WriteFloatString("\t\t( %f %f %f ) %f\n", plane.a, plane.b, plane.c, -plane.d);
        }
        fp->WriteFloatString("\t} ( %f %f %f )", b->bounds.min.x, b->bounds.min.y, b->bounds.min.z);
        fp->WriteFloatString(" ( %f %f %f ) \"%s\"\n", b->bounds.max.x, b->bounds.max.y, b->bounds.max.z,
                             ContentsToString(b->contents));
    });
    fp->WriteFloatString("\t}\n");
    fp->WriteFloatString("}\n");
}

namespace {

// Collision files are written under this suffix and renamed when complete,
// so a write cut short never leaves a damaged file under the real name.
constexpr const char* CM_TEMPORARY_SUFFIX = ".tmp";

zkFile* OpenTemporaryCollisionFile(const zkStr& fileName) {
    return zkLib::fileSystem->OpenFileWrite((fileName + CM_TEMPORARY_SUFFIX).c_str(), CM_WRITE_BASE_PATH);
}

// Closes the temporary file and puts it in the place of the file; false
// (the temporary removed) when the rename fails.
bool FinishTemporaryCollisionFile(zkFile* fp, const zkStr& fileName) {
    zkLib::fileSystem->CloseFile(fp);
    const zkStr temporary = fileName + CM_TEMPORARY_SUFFIX;
    const zkStr from = zkLib::fileSystem->RelativePathToOSPath(temporary.c_str(), CM_WRITE_BASE_PATH);
    const zkStr to = zkLib::fileSystem->RelativePathToOSPath(fileName.c_str(), CM_WRITE_BASE_PATH);
    if (zkLib::fileSystem->RenameExplicitFile(from.c_str(), to.c_str())) {
        return true;
    }
    zkLib::fileSystem->RemoveFile(temporary.c_str());
    common->Warning("could not write %s", fileName.c_str());
    return false;
}

}  // namespace

void zkCollisionModelManagerLocal::WriteCollisionModelsToFile(const char* name, int first, int last,
                                                              unsigned int mapCRC) {
    const zkStr fileName = CollisionFileName(name);
    common->Printf("writing %s\n", fileName.c_str());
    zkFile* fp = OpenTemporaryCollisionFile(fileName);
    if (fp == nullptr) {
        common->Warning("zkCollisionModelManagerLocal::WriteCollisionModelsToFile: Error opening file %s\n",
                        fileName.c_str());
        return;
    }
    fp->WriteFloatString("%s \"%s\"\n\n", CM_FILE_ID, CM_FILE_VERSION);
    fp->WriteFloatString("%u\n\n", mapCRC);
    for (int i = first; i < last; i++) {
        if (models[i] != nullptr) {
            WriteModel(fp, models[i]);
        }
    }
    FinishTemporaryCollisionFile(fp, fileName);
}

bool zkCollisionModelManagerLocal::WriteCollisionModelForMapEntity(const zkMapEntity* mapEnt, const char* fileName,
                                                                   bool testTraceModel) {
    if (mapEnt == nullptr || mapEnt->GetNumPrimitives() == 0) {
        common->Warning("zkCollisionModelManagerLocal::WriteCollisionModelForMapEntity: no primitives for %s",
                        fileName);
        return false;
    }
    const bool hadWorkspace = workspaceAllocated;
    AllocateWorkspace();
    zkCollisionModelLocal* model = ModelFromMapEntity(mapEnt);
    model->name = fileName;
    const zkStr cmName = CollisionFileName(fileName);
    common->Printf("writing %s\n", cmName.c_str());
    zkFile* fp = OpenTemporaryCollisionFile(cmName);
    if (fp == nullptr) {
        common->Printf("zkCollisionModelManagerLocal::WriteCollisionModelForMapEntity: Error opening file %s\n",
                       cmName.c_str());
        FreeModel(model);
        if (!hadWorkspace) {
            FreeWorkspace();
        }
        return false;
    }
    fp->WriteFloatString("%s \"%s\"\n\n", CM_FILE_ID, CM_FILE_VERSION);
    fp->WriteFloatString("%u\n\n", 0u);
    WriteModel(fp, model);
    const bool written = FinishTemporaryCollisionFile(fp, cmName);
    if (testTraceModel) {
        zkTraceModel trm;
        TraceModelFromModel(model, trm);
    }
    FreeModel(model);
    if (!hadWorkspace) {
        FreeWorkspace();
    }
    return written;
}

// --- reading ---

void zkCollisionModelManagerLocal::ParseVertices(zkLexer& src, zkCollisionModelLocal* model) {
    src.ExpectTokenString("{");
    const int read = ParseWhole(src, "ParseVertices");
    delete[] model->vertices;
    model->vertices = nullptr;
    model->numVertices = 0;
    // Any count below 1 closed at once is an empty list.
    if (read < 1 && src.CheckTokenString("}")) {
        model->SetVertexCapacity(0);
        return;
    }
    const int count = BoundedCount(src, "ParseVertices", read);
    // Reading stops at the first fault: a map's cache reports faults as
    // warnings, and a count beyond the records would warn once per value.
    model->SetVertexCapacity(count);
    for (int i = 0; i < count && !src.HadError(); i++) {
        ParseVec3(src, model->vertices[i].p);
        model->numVertices = i + 1;
    }
    src.ExpectTokenString("}");
}

void zkCollisionModelManagerLocal::ParseEdges(zkLexer& src, zkCollisionModelLocal* model) {
    src.ExpectTokenString("{");
    const int count = ParseCount(src, "ParseEdges");
    delete[] model->edges;
    model->edges = nullptr;
    model->numEdges = 0;
    model->numInternalEdges = 0;
    model->SetEdgeCapacity(count);
    for (int i = 0; i < count && !src.HadError(); i++) {
        cmEdge_t& edge = model->edges[i];
        src.ExpectTokenString("(");
        edge.vertexNum[0] = ParseWhole(src, "ParseEdges");
        edge.vertexNum[1] = ParseWhole(src, "ParseEdges");
        src.ExpectTokenString(")");
        const int internal = ParseWhole(src, "ParseEdges");
        const int useCount = ParseWhole(src, "ParseEdges");
        if (internal < 0 || internal > 1 || useCount < 0 || useCount > 0xFFFF) {
            src.Error("ParseEdges: bad edge %d", i);
            return;
        }
        edge.isInternal = static_cast<unsigned short>(internal);
        edge.useCount = static_cast<unsigned short>(useCount);
        model->numInternalEdges += internal;
        model->numEdges = i + 1;
    }
    src.ExpectTokenString("}");
}

cmNode_t* zkCollisionModelManagerLocal::ParseNodeTree(zkLexer& src, zkCollisionModelLocal* model, cmNode_t* parent,
                                                      int depth) {
    if (depth > CM_MAX_TREE_DEPTH) {
        src.Error("ParseNodeTree: tree deeper than %d", CM_MAX_TREE_DEPTH);
        return nullptr;
    }
    cmNode_t* node = model->AllocNode();
    model->numNodes++;
    node->parent = parent;
    src.ExpectTokenString("(");
    node->splitAxis = ParseWhole(src, "ParseNodeTree");
    node->splitDist = src.ParseFloat();
    src.ExpectTokenString(")");
    if (node->splitAxis < -1 || node->splitAxis > 2) {
        src.Error("ParseNodeTree: bad axis %d", node->splitAxis);
    }
    // A map's cache reports its faults as warnings and reads on: a tree cut
    // short would read every missing node as split, and both children of
    // each down to the depth limit, which never ends. A refused file ends
    // its tree here.
    if (src.HadError()) {
        node->splitAxis = -1;
        return node;
    }
    if (node->splitAxis != -1) {
        node->children[0] = ParseNodeTree(src, model, node, depth + 1);
        node->children[1] = ParseNodeTree(src, model, node, depth + 1);
        if (node->children[0] == nullptr || node->children[1] == nullptr) {
            node->splitAxis = -1;
        }
    }
    return node;
}

namespace {

// The polygon and brush section headers: "{", or a memory figure and "{",
// or a memory figure, a second number and "{".
bool ParseSectionPreamble(zkLexer& src, const char* section) {
    zkToken token;
    if (!src.ReadToken(&token)) {
        src.Error("%s: unexpected end of file", section);
        return false;
    }
    if (token.text == "{") {
        return true;
    }
    if (token.type == TokenType_Number) {
        if (!src.ReadToken(&token)) {
            src.Error("%s: unexpected end of file after preamble", section);
            return false;
        }
        if (token.text == "{") {
            return true;
        }
        if (token.type == TokenType_Number) {
            return src.ExpectTokenString("{");
        }
    }
    src.Error("%s: expected '{' but found '%s'", section, token.text.c_str());
    return false;
}

}  // namespace

void zkCollisionModelManagerLocal::ParsePolygons(zkLexer& src, zkCollisionModelLocal* model) {
    if (!ParseSectionPreamble(src, "ParsePolygons")) {
        return;
    }
    zkToken token;
    while (true) {
        if (!src.ReadToken(&token)) {
            src.Error("ParsePolygons: unexpected end of file");
            return;
        }
        if (token.text == "}") {
            return;
        }
        src.UnreadToken(&token);
        const int numEdges = ParseWhole(src, "ParsePolygons");
        if (numEdges < MIN_POLYGON_EDGES || numEdges > MAX_POLYGON_EDGES) {
            src.Error("ParsePolygons: polygon with %d edges", numEdges);
            return;
        }
        int edges[MAX_POLYGON_EDGES];
        src.ExpectTokenString("(");
        for (int i = 0; i < numEdges; i++) {
            edges[i] = ParseWhole(src, "ParsePolygons");
        }
        src.ExpectTokenString(")");
        zkVec3 normal;
        ParseVec3(src, normal);
        const float dist = src.ParseFloat();
        zkBounds bounds;
        ParseVec3(src, bounds.min);
        ParseVec3(src, bounds.max);
        if (!src.ReadToken(&token) || token.type != TokenType_String) {
            src.Error("ParsePolygons: expected a material name");
            return;
        }
        const zkMaterial* material = declManager->FindMaterial(token.text.c_str());
        if (src.PeekTokenString("(")) {
            float ignored[2];
            for (int i = 0; i < 3; i++) {
                src.Parse1DMatrix(2, ignored);
            }
            src.ParseInt();
        }
        cmPolygon_t* polygon = model->AllocPolygon(numEdges);
        for (int i = 0; i < numEdges; i++) {
            polygon->edges[i] = edges[i];
        }
        polygon->plane = zkPlane(normal, -dist);
        polygon->bounds = bounds;
        polygon->material = material;
        polygon->contents = material->GetContentFlags();
        polygon->checkCount = 0;
        LinkPolygonIntoTree(model, model->node, polygon);
    }
}

void zkCollisionModelManagerLocal::ParseBrushes(zkLexer& src, zkCollisionModelLocal* model) {
    if (!ParseSectionPreamble(src, "ParseBrushes")) {
        return;
    }
    zkToken token;
    std::vector<zkPlane> planes;
    while (true) {
        if (!src.ReadToken(&token)) {
            src.Error("ParseBrushes: unexpected end of file");
            return;
        }
        if (token.text == "}") {
            return;
        }
        src.UnreadToken(&token);
        const int numPlanes = ParseCount(src, "ParseBrushes");
        planes.resize(static_cast<size_t>(numPlanes));
        src.ExpectTokenString("{");
        for (int i = 0; i < numPlanes && !src.HadError(); i++) {
            zkVec3 normal;
            ParseVec3(src, normal);
            planes[i] = zkPlane(normal, -src.ParseFloat());
        }
        src.ExpectTokenString("}");
        zkBounds bounds;
        ParseVec3(src, bounds.min);
        ParseVec3(src, bounds.max);
        if (!src.ReadToken(&token)) {
            src.Error("ParseBrushes: unexpected end of file");
            return;
        }
        int contents = 0;
        int primitiveIndex = 0;
        if (token.type == TokenType_Number) {
            contents = token.GetIntValue();
        } else {
            contents = ContentsFromString(token.text.c_str());
            zkToken next;
            if (src.ReadTokenOnLine(&next)) {
                if (next.type == TokenType_Number) {
                    primitiveIndex = next.GetIntValue();
                } else {
                    src.UnreadToken(&next);
                }
            }
        }
        cmBrush_t* brush = model->AllocBrush(numPlanes);
        for (int i = 0; i < numPlanes; i++) {
            brush->planes[i] = planes[i];
        }
        brush->bounds = bounds;
        brush->contents = contents;
        brush->primitiveIndex = primitiveIndex;
        brush->material = nullptr;
        brush->checkCount = 0;
        LinkBrushIntoTree(model, model->node, brush);
    }
}

namespace {

// Every reference a query follows must stay inside the model's arrays.
bool ValidPolygonEdges(const cmNode_t* node, const zkCollisionModelLocal* model, int stamp) {
    bool valid = true;
    ForEachPolygon(node, stamp, [&](const cmPolygon_t* p) {
        for (int i = 0; i < p->numEdges; i++) {
            if (!ValidEdgeReference(p->edges[i], model->numEdges)) {
                valid = false;
            }
        }
    });
    return valid;
}

bool ValidEdgeVertices(const zkCollisionModelLocal* model) {
    for (int i = 0; i < model->numEdges; i++) {
        for (int v : model->edges[i].vertexNum) {
            if (v < 0 || v >= model->numVertices) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

bool zkCollisionModelManagerLocal::ParseCollisionModel(zkLexer& src) {
    if (numModels >= MAX_SUBMODELS) {
        common->Error("LoadModel: no free slots");
    }
    zkCollisionModelLocal* model = new zkCollisionModelLocal;
    const int index = numModels;
    models[numModels++] = model;
    bool countedAsInlinedClip = false;
    try {
        zkToken token;
        if (!src.ReadToken(&token) || token.type != TokenType_String) {
            src.Error("ParseCollisionModel: expected a model name");
        }
        model->name = token.text;
        if (std::strncmp(token.text.c_str(), INLINED_PROC_CLIP_PREFIX, std::strlen(INLINED_PROC_CLIP_PREFIX)) == 0) {
            numInlinedProcClipModels++;
            countedAsInlinedClip = true;
        }
        if (!src.ReadToken(&token)) {
            src.Error("ParseCollisionModel: unexpected end of file after model name");
        }
        if (token.type == TokenType_Number) {
            src.ExpectTokenString("{");
        } else if (token.text != "{") {
            src.Error("ParseCollisionModel: expected '{' but found '%s'", token.text.c_str());
        }
        // A map's cache reports its faults as warnings and reads on: a model
        // without its name or brace would read what follows it as its body.
        if (src.HadError()) {
            throw zkException("collision model file refused");
        }
        while (src.ReadToken(&token) && token.text != "}") {
            if (token.text == "vertices") {
                ParseVertices(src, model);
            } else if (token.text == "edges") {
                ParseEdges(src, model);
            } else if (token.text == "nodes") {
                // A second tree would take the place of the first and of
                // all that is linked into it.
                if (model->node != nullptr) {
                    src.Error("ParseCollisionModel: second node tree");
                } else {
                    src.ExpectTokenString("{");
                    model->node = ParseNodeTree(src, model, nullptr, 0);
                    src.ExpectTokenString("}");
                }
            } else if (token.text == "polygons" || token.text == "brushes") {
                // Without a tree there is nothing to link them into; the
                // error refuses the model, also where it is only a warning.
                if (model->node == nullptr) {
                    src.Error("ParseCollisionModel: %s before the node tree", token.text.c_str());
                } else if (token.text == "polygons") {
                    ParsePolygons(src, model);
                } else {
                    ParseBrushes(src, model);
                }
            } else {
                src.Error("ParseCollisionModel: bad token \"%s\"", token.text.c_str());
            }
            if (src.HadError()) {
                throw zkException("collision model file refused");
            }
        }
        if (token.text != "}") {
            src.Error("ParseCollisionModel: unexpected end of file in model '%s'", model->name.c_str());
        }
        if (model->node == nullptr) {
            model->node = model->AllocNode();
            model->numNodes++;
        }
        if (!ValidEdgeVertices(model) || !ValidPolygonEdges(model->node, model, NewCheckCount())) {
            src.Error("ParseCollisionModel: model '%s' refers to missing vertices or edges", model->name.c_str());
        }
        if (src.HadError()) {
            throw zkException("collision model file refused");
        }
    } catch (...) {
        models[index] = nullptr;
        numModels = index;
        if (countedAsInlinedClip) {
            numInlinedProcClipModels--;
        }
        ForgetModelNames();
        FreeModel(model);
        throw;
    }
    NewCheckCount();
    SetEdgeNormals(model, model->node);
    model->bounds = SubtreeBounds(model->node);
    model->contents = SubtreeContents(model->node);
    ComputeTotalMemory(model);
    return true;
}

bool zkCollisionModelManagerLocal::LoadCollisionModelFile(const char* name, unsigned int mapCRC, bool rebuildable) {
    const zkStr fileName = CollisionFileName(name);
    // A map's cache that does not read is built again from the map: its
    // faults are warnings, not errors that would stop the map loading.
    zkLexer src(LexFlag_NoStringConcat | (rebuildable ? static_cast<int>(LexFlag_ErrorsAsWarnings) : 0));
    if (!src.LoadFile(fileName.c_str())) {
        return false;
    }
    if (!src.ExpectTokenString(CM_FILE_ID)) {
        return false;
    }
    zkToken token;
    bool versionAccepted = false;
    if (src.ReadToken(&token)) {
        for (const char* version : ACCEPTED_VERSIONS) {
            versionAccepted = versionAccepted || token.text == version;
        }
    }
    if (!versionAccepted) {
        common->Warning("%s has version %s instead of %s", fileName.c_str(), token.text.c_str(), CM_FILE_VERSION);
        return false;
    }
    if (!src.ExpectTokenType(TokenType_Number, NumberFlag_Integer, &token)) {
        return false;
    }
    const unsigned int crc = token.GetUnsignedIntValue();
    if (mapCRC != 0 && crc != mapCRC) {
        common->Printf("%s is out of date\n", fileName.c_str());
        return false;
    }
    bool refused = false;
    try {
        while (src.ReadToken(&token)) {
            if (token.text != "collisionModel") {
                src.Error("zkCollisionModelManagerLocal::LoadCollisionModelFile: bad token \"%s\"",
                          token.text.c_str());
                break;
            }
            if (!ParseCollisionModel(src)) {
                return false;
            }
        }
    } catch (const zkException&) {
        if (!rebuildable) {
            throw;
        }
        refused = true;
    }
    if (refused || src.HadError()) {
        common->Warning("%s does not read; it is built again", fileName.c_str());
        return false;
    }
    return true;
}
