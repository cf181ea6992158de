/*
 * Builds a maModel_t from the text of a Maya ASCII scene. LoadMayaAsciiModel reads the file and
 * turns parse errors into a warning and a null result; ParseMayaAscii runs a reader over the text,
 * then resolves materials and applies transforms once the reading is done. The reader is a token
 * loop that hands createNode and connectAttr statements to a method for their kind, and those
 * methods share one parser, the model and the mesh being read. Nodes are found by name in tables
 * filled along the way, so a parent must come before its children.
 */
#include "renderer/model/MayaAscii.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>

#include "baselib/core/Exception.h"
#include "baselib/memory/Heap.h"
#include "baselib/parse/Lexer.h"
#include "baselib/parse/Parser.h"
#include "baselib/parse/Token.h"
#include "baselib/text/Str.h"
#include "framework/Common.h"
#include "framework/FileSystem.h"
#include "renderer/model/MayaAsciiParse.h"

// The statement reader of Maya ASCII scenes: nodes, their attributes and
// the connections between them.

namespace {

constexpr float COLOR_SCALE = 255.0f;
// Colour indexes of a corner without a colour (the second from older files).
constexpr int NO_COLOR = -1;
constexpr int NO_COLOR_OLD = -999;

// The parser's flags: adjacent quoted texts stay apart.
constexpr int MAYA_PARSER_FLAGS = LexFlag_NoStringConcat;

// Compares the whole text without regard to case: ".T" matches ".t", but ".tx" does not.
bool IsToken(const zkToken& token, const char* text) {
    return zkStr::CompareNoCase(token.text.c_str(), text) == 0;
}

// A substring test that heeds case, for attribute names that carry an index: ".vt[0:7]" contains
// ".vt".
bool Contains(const char* text, const char* part) {
    return std::strstr(text, part) != nullptr;
}

// The first and last index of an attribute name's range, or none.
struct indexRange_t {
    // False when the name has no bracket. first and last are then 0, which ReadFaces takes as its
    // starting face, while the other array loops test this flag so as not to read an entry 0.
    bool present;
    int first;
    int last;
};

class zkMayaAsciiReader {
public:
    // The text must end in a zero byte, as its length comes from strlen. Only the pointer to
    // fileName is kept for error messages, so that string must outlive the reader.
    zkMayaAsciiReader(const char* text, const char* fileName, bool verbose)
        : parser(MAYA_PARSER_FLAGS), fileName(fileName), verbose(verbose),
          textLength(static_cast<long long>(std::strlen(text))), entriesLeft(textLength) {
        parser.LoadMemory(text, static_cast<int>(textLength), fileName);
    }

    // Reads every statement into model; throws on errors.
    void Read(maModel_t* target);

private:
    zkParser parser;
    const char* fileName;
    bool verbose;
    // Declared before entriesLeft because members are initialised in declaration order and the
    // constructor copies this value into entriesLeft.
    long long textLength;
    // Array entries the rest of the text could still give.
    long long entriesLeft;
    // Set by Read before any statement is handled; NewNodeRecord and the node methods write
    // through it.
    maModel_t* model = nullptr;
    // The mesh whose body is being read. ReadMesh sets it, and the methods that fill the arrays
    // rely on it.
    maMesh_t* mesh = nullptr;
    // The first mesh of each name, so that a connection finds its mesh
    // without going through every mesh read before it.
    std::unordered_map<std::string, maMesh_t*> firstMeshByName;

    struct nodeHeader_t {
        zkStr name;
        zkStr parent;
    };
    struct attributeHeader_t {
        zkStr name;
        // The number after -s, or 0 when the statement has none.
        int count;
    };

    bool ReadToken(zkToken& token) { return parser.ReadToken(&token) != 0; }
    // True at the end of the text and at a token that ends the node body
    // (pushed back for the statement loop); else false with the token read.
    bool AtBodyEnd(zkToken& token);
    void ReadNodeHeader(nodeHeader_t& header);
    void ReadAttributeHeader(attributeHeader_t& header);
    indexRange_t ReadRange(const char* attributeName, const char* parserName, const char* after = nullptr);
    void SkipTypeMarker(const char* typeWord);
    zkVec3 ReadVector3();
    // The array of an attribute: made with the header's count on the
    // attribute's first setAttr. minimum is the least entry count made.
    template <class T>
    void Allocate(T*& array, int& count, const attributeHeader_t& header, int minimum = 0,
                  long long elementSize = sizeof(T));
    void CheckIndex(long long index, int count);

    void ReadTransform();
    void ReadMesh();
    void ReadMeshAttribute(const attributeHeader_t& header);
    void ReadVertexes(const attributeHeader_t& header);
    void ReadEdges(const attributeHeader_t& header);
    void ReadVertexOffsets(const attributeHeader_t& header);
    void ReadNormals(const attributeHeader_t& header);
    void ReadFaces(const attributeHeader_t& header);
    void ReadColors(const attributeHeader_t& header);
    void ReadTextureCoordinates(const attributeHeader_t& header);
    void ReadFileNode();
    void ReadMaterialNode();
    void ReadConnection();
    template <class T>
    T* NewNodeRecord();
};

bool zkMayaAsciiReader::AtBodyEnd(zkToken& token) {
    if (!ReadToken(token)) {
        return true;
    }
    // A select ends the body too: the setAttr lines after it belong to the selected node, not to
    // the one created last.
    if (IsToken(token, "createNode") || IsToken(token, "connectAttr") || IsToken(token, "select")) {
        parser.UnreadToken(&token);
        return true;
    }
    return false;
}

// Reads up to the semicolon, with the node type already taken by the caller. For -n "shape" -p
// "group" it gives name "shape" and parent "group"; a flag that is absent leaves its text empty.
void zkMayaAsciiReader::ReadNodeHeader(nodeHeader_t& header) {
    zkToken token;
    while (ReadToken(token) && token != ";") {
        if (token != "-") {
            continue;
        }
        zkToken flag;
        zkToken value;
        if (!ReadToken(flag)) {
            return;
        }
        // Other flags take only their own letter here. If a value follows one, the loop passes
        // over it as a token that is not a dash.
        if ((flag == "n" || flag == "p") && ReadToken(value)) {
            (flag == "n" ? header.name : header.parent) = value.text.c_str();
        }
    }
}

// Handles both forms of setAttr: -s 8 ".vt[0:7]" gives count 8 and name ".vt[0:7]", and ".vt[8:9]"
// alone gives count 0 and that name.
void zkMayaAsciiReader::ReadAttributeHeader(attributeHeader_t& header) {
    header.count = 0;
    zkToken token;
    parser.ExpectAnyToken(&token);
    if (token == "-") {
        zkToken flag;
        parser.ExpectAnyToken(&flag);
        if (flag == "s") {
            header.count = parser.ParseInt();
            parser.ExpectAnyToken(&token);
        } else {
            // With any other flag the name becomes "-", which matches no attribute test, so the
            // callers skip the rest of the line.
            parser.UnreadToken(&flag);
        }
    }
    header.name = token.text.c_str();
}

// Runs a second, small parser over the name alone. ".vt[0:7]" gives 0 to 7 and ".vt[5]" gives 5 to
// 5. The text in after is passed first when the wanted bracket is not the first one: in
// ".uvst[0].uvsp[0:249]", passing "uvsp" gives 0 to 249 instead of 0 to 0.
indexRange_t zkMayaAsciiReader::ReadRange(const char* attributeName, const char* parserName, const char* after) {
    indexRange_t range = {false, 0, 0};
    zkParser names(attributeName, static_cast<int>(std::strlen(attributeName)), parserName, MAYA_PARSER_FLAGS);
    if ((after != nullptr && !names.SkipUntilString(after)) || !names.SkipUntilString("[")) {
        return range;
    }
    range.present = true;
    range.first = names.ParseInt();
    range.last = range.first;
    zkToken token;
    // What follows the first number is either the closing bracket or the separator before the last
    // number.
    if (names.ReadToken(&token) && token != "]") {
        range.last = names.ParseInt();
    }
    return range;
}

// Passes an optional -type "float3" or the like in front of values, and otherwise leaves the
// parser where it was.
void zkMayaAsciiReader::SkipTypeMarker(const char* typeWord) {
    zkToken dash;
    if (!ReadToken(dash)) {
        return;
    }
    if (dash != "-") {
        parser.UnreadToken(&dash);
        return;
    }
    zkToken type;
    if (ReadToken(type) && type == "type") {
        parser.SkipUntilString(typeWord);
        return;
    }
    // The dash was the sign of a number, as in -0.5. The tokens go back in reverse order so that
    // the dash is read first again.
    parser.UnreadToken(&type);
    parser.UnreadToken(&dash);
}

// Three separate statements fix the order x, y, z; as arguments of one constructor call the reads
// could run in any order.
zkVec3 zkMayaAsciiReader::ReadVector3() {
    zkVec3 value;
    value.x = parser.ParseFloat();
    value.y = parser.ParseFloat();
    value.z = parser.ParseFloat();
    return value;
}

template <class T>
void zkMayaAsciiReader::Allocate(T*& array, int& count, const attributeHeader_t& header, int minimum,
                                 long long elementSize) {
    // A long array is split over several setAttr lines, and the later ones may have no -s. They
    // keep the array and count made by the first.
    if (array != nullptr) {
        return;
    }
    // Every entry takes more than one byte of text, so all the arrays of a
    // file together hold fewer entries than the text has bytes. Reckoned
    // over the whole file, many meshes that each claim the whole text cannot
    // add up to memory that grows with the square of its size.
    if (header.count < 0 || header.count > entriesLeft) {
        // With 1000 bytes of text, a first array of 600 entries leaves 400, so a second one that
        // claims 500 ends the load here.
        MayaLoaderError(fileName, "Invalid count.");
    }
    count = header.count;
    // count keeps the declared number even when minimum makes the array larger, so a caller that
    // passes a minimum must work out the capacity itself.
    const int entries = count > minimum ? count : minimum;
    entriesLeft -= entries;
    array = static_cast<T*>(MayaClearedArray(fileName, entries, elementSize));
}

// Takes a long long so that the callers' wide loop counters arrive uncut. It throws on failure, so
// the code after a call may use the index.
void zkMayaAsciiReader::CheckIndex(long long index, int count) {
    if (index < 0 || index >= count) {
        MayaLoaderError(fileName, "Index out of range.");
    }
}

template <class T>
T* zkMayaAsciiReader::NewNodeRecord() {
    // No constructor runs, so T must be valid as zeroed memory. Links that are never set, such as
    // a parent, a child or a file, stay null.
    T* record = static_cast<T*>(Mem_ClearedAlloc(sizeof(T)));
    // The list holds each record whatever its name, so records do not depend on the name tables to
    // be found again.
    model->nodeRecords.Append(record);
    return record;
}

void zkMayaAsciiReader::ReadTransform() {
    nodeHeader_t header;
    ReadNodeHeader(header);
    maTransform_t* transform = NewNodeRecord<maTransform_t>();
    transform->translate = zkVec3(0, 0, 0);
    transform->rotate = zkVec3(0, 0, 0);
    // An absent .s must mean size one, which the cleared memory would not give.
    transform->scale = zkVec3(1, 1, 1);
    zkToken token;
    while (!AtBodyEnd(token)) {
        if (!IsToken(token, "setAttr")) {
            continue;
        }
        zkToken attribute;
        parser.ExpectAnyToken(&attribute);
        const bool known = IsToken(attribute, ".t") || IsToken(attribute, ".r") || IsToken(attribute, ".s");
        // The attribute is read without ReadAttributeHeader, so a line that starts with a flag
        // gives "-" and is skipped as unknown.
        if (!known) {
            parser.SkipRestOfLine();
            continue;
        }
        if (!parser.SkipUntilString("double3")) {
            MayaLoaderError(fileName, "Invalid Vec3");
        }
        const zkVec3 v = ReadVector3();
        if (IsToken(attribute, ".t")) {
            // Turns Maya's y-up axes into z-up ones: (1, 2, 3) becomes (1, -3, 2). Vertexes,
            // offsets and normals use the same mapping and must stay in step with it. Rotation and
            // scale below swap y and z but keep their signs.
            transform->translate = zkVec3(v.x, -v.z, v.y);
        } else if (IsToken(attribute, ".r")) {
            transform->rotate = zkVec3(v.x, v.z, v.y);
        } else {
            transform->scale = zkVec3(v.x, v.z, v.y);
        }
    }
    maTransform_t** parent = nullptr;
    if (header.parent.Length() > 0 && model->transformTable.Get(header.parent.c_str(), &parent)) {
        transform->parent = *parent;
    }
    // Stored only after the parent lookup, so a node that names itself as parent does not find
    // itself, and the parent links made here lead to earlier records.
    model->transformTable.Set(header.name.c_str(), transform);
}

void zkMayaAsciiReader::ReadMesh() {
    mesh = static_cast<maMesh_t*>(Mem_ClearedAlloc(sizeof(maMesh_t)));
    mesh->materialId = -1;
    // Appended before anything is read, so that the model already holds the mesh if an error is
    // thrown halfway and ParseMayaAscii frees the model.
    model->objects.Append(mesh);
    nodeHeader_t header;
    ReadNodeHeader(header);
    maTransform_t** transform = nullptr;
    if (model->transformTable.Get(header.parent.c_str(), &transform)) {
        mesh->transform = *transform;
    }
    zkStr::Copynz(mesh->name, header.name.c_str(), MA_NAME_LENGTH);
    // emplace leaves an existing entry alone, so of two meshes with one name the first stays the
    // one that connections find.
    firstMeshByName.emplace(mesh->name, mesh);
    zkToken token;
    while (!AtBodyEnd(token)) {
        if (IsToken(token, "setAttr")) {
            attributeHeader_t attribute;
            ReadAttributeHeader(attribute);
            ReadMeshAttribute(attribute);
        }
    }
    // Runs as soon as the body ends. Connections come later in the text, so materialName is
    // normally still empty at this point.
    FinishMayaMesh(fileName, mesh, header.parent.c_str(), verbose);
}

// The first matching test wins. Each branch must use up its statement's values or skip the line;
// an unknown attribute takes the skip.
void zkMayaAsciiReader::ReadMeshAttribute(const attributeHeader_t& header) {
    const char* name = header.name.c_str();
    if (Contains(name, ".vt")) {
        ReadVertexes(header);
    } else if (Contains(name, ".ed")) {
        ReadEdges(header);
    } else if (Contains(name, ".pt")) {
        ReadVertexOffsets(header);
    } else if (Contains(name, ".n")) {
        ReadNormals(header);
    } else if (Contains(name, ".fc")) {
        ReadFaces(header);
    } else if (Contains(name, ".clr")) {
        ReadColors(header);
    } else if (Contains(name, ".uvst")) {
        ReadTextureCoordinates(header);
    } else {
        parser.SkipRestOfLine();
    }
}

void zkMayaAsciiReader::ReadVertexes(const attributeHeader_t& header) {
    Allocate(mesh->vertexes, mesh->numVertexes, header);
    const indexRange_t range = ReadRange(header.name.c_str(), "VertexHeader");
    // The counter is wider than the range's int, so a last index of the largest int still ends the
    // loop instead of overflowing. The other range loops do the same.
    for (long long i = range.first; range.present && i <= range.last; i++) {
        CheckIndex(i, mesh->numVertexes);
        const zkVec3 v = ReadVector3();
        mesh->vertexes[i] = zkVec3(v.x, -v.z, v.y);
    }
}

void zkMayaAsciiReader::ReadEdges(const attributeHeader_t& header) {
    Allocate(mesh->edges, mesh->numEdges, header);
    const indexRange_t range = ReadRange(header.name.c_str(), "EdgeHeader");
    for (long long i = range.first; range.present && i <= range.last; i++) {
        CheckIndex(i, mesh->numEdges);
        // The axes are not swapped: these are two vertex numbers and an edge flag, not a position.
        mesh->edges[i] = ReadVector3();
    }
}

// Offsets are packed in reading order, not stored at their vertex number. With ".pt[2]" and then
// ".pt[7]", slots 0 and 1 get vertexIndex 2 and 7, because vertexOffsetsRead carries on across
// statements.
void zkMayaAsciiReader::ReadVertexOffsets(const attributeHeader_t& header) {
    // A single offset may come without -s and so with count 0. The minimum of 1 makes room for it,
    // and capacity below repeats that rule.
    Allocate(mesh->vertexOffsets, mesh->numVertexOffsets, header, 1);
    const int capacity = mesh->numVertexOffsets > 0 ? mesh->numVertexOffsets : 1;
    const indexRange_t range = ReadRange(header.name.c_str(), "VertexTransformHeader");
    for (long long i = range.first; range.present && i <= range.last; i++) {
        SkipTypeMarker("float3");
        CheckIndex(mesh->vertexOffsetsRead, capacity);
        const zkVec3 v = ReadVector3();
        maVertexOffset_t& offset = mesh->vertexOffsets[mesh->vertexOffsetsRead++];
        offset.offset[0] = v.x;
        offset.offset[1] = -v.z;
        offset.offset[2] = v.y;
        offset.vertexIndex = static_cast<int>(i);
    }
}

void zkMayaAsciiReader::ReadNormals(const attributeHeader_t& header) {
    Allocate(mesh->normals, mesh->numNormals, header);
    const indexRange_t range = ReadRange(header.name.c_str(), "NormalHeader");
    for (long long i = range.first; range.present && i <= range.last; i++) {
        CheckIndex(i, mesh->numNormals);
        SkipTypeMarker("float3");
        const zkVec3 v = ReadVector3();
        zkVec3 normal(v.x, -v.z, v.y);
        const float length = std::sqrt(normal.x * normal.x + normal.y * normal.y + normal.z * normal.z);
        // A zero normal stays zero, as dividing by its length would give NaN.
        if (length != 0.0f) {
            normal = zkVec3(normal.x / length, normal.y / length, normal.z / length);
        }
        mesh->normals[i] = normal;
    }
    mesh->normalsParsed = true;
    mesh->nextNormal = 0;
}

// Unlike the other arrays, faces are read to the end of the node body, not just of the statement.
// Later .fc lines feed this same loop and go on counting from nextFace, without their own ranges
// being read. Texture coordinates and colours must therefore come before the first .fc line, which
// the index checks below also need.
void zkMayaAsciiReader::ReadFaces(const attributeHeader_t& header) {
    if (mesh->faces == nullptr) {
        Allocate(mesh->faces, mesh->numFaces, header);
        // Faces the count declares but no f line gives have no colours.
        for (int i = 0; i < mesh->numFaces; i++) {
            for (int& color : mesh->faces[i].colorNum) {
                color = NO_COLOR;
            }
        }
    }
    const indexRange_t range = ReadRange(header.name.c_str(), "FaceHeader");
    int nextFace = range.first;
    maFace_t* lastFace = nullptr;
    zkToken token;
    while (!AtBodyEnd(token)) {
        if (token == "f") {
            if (parser.ParseInt() != 3) {
                MayaLoaderError(fileName, "Face is not a triangle.");
            }
            CheckIndex(nextFace, mesh->numFaces);
            // Lines that follow an f line, such as mu or fc, belong to the face kept here until
            // the next f.
            lastFace = &mesh->faces[nextFace++];
            for (int& edge : lastFace->edgeNum) {
                edge = parser.ParseInt();
            }
            for (int& color : lastFace->colorNum) {
                color = NO_COLOR;
            }
        } else if (token == "mu" || token == "mf") {
            // The two forms differ by one number: "mu 0 3 4 5 6" has the set in front, "mf 3 4 5
            // 6" does not, and both give 4, 5 and 6.
            if (token == "mu") {
                parser.ParseInt();  // the UV set, not used
            }
            if (parser.ParseInt() != 3) {
                MayaLoaderError(fileName, "Invalid texture coordinates.");
            }
            if (lastFace == nullptr) {
                MayaLoaderError(fileName, "Texture coordinates before any face.");
            }
            for (int& index : lastFace->tVertexNum) {
                index = parser.ParseInt();
                CheckIndex(index, mesh->numTVertexes);
            }
        } else if (token == "fc") {
            if (parser.ParseInt() != 3) {
                MayaLoaderError(fileName, "Invalid vertex color.");
            }
            if (lastFace == nullptr) {
                MayaLoaderError(fileName, "Vertex colors before any face.");
            }
            for (int& index : lastFace->colorNum) {
                index = parser.ParseInt();
                // The two markers for no colour are negative and would fail the range check, so
                // they are stored as they are.
                if (index != NO_COLOR && index != NO_COLOR_OLD) {
                    CheckIndex(index, mesh->numColors);
                }
            }
        }
    }
}

void zkMayaAsciiReader::ReadColors(const attributeHeader_t& header) {
    // An entry is four bytes, one per channel, while numColors counts whole colours; hence the
    // element size of 4 and the i * 4 + k below.
    Allocate(mesh->colors, mesh->numColors, header, 0, 4);
    const indexRange_t range = ReadRange(header.name.c_str(), "ColorHeader");
    for (long long i = range.first; range.present && i <= range.last; i++) {
        CheckIndex(i, mesh->numColors);
        for (int k = 0; k < 4; k++) {
            // A channel of 0.5 gives 127.5 and is stored as 127; 1.2 gives 306 and is clamped to
            // 255. A NaN fails both comparisons below and becomes 0.
            const float scaled = parser.ParseFloat() * COLOR_SCALE;
            // Out-of-range values are clamped: a float outside a byte's range has no byte form.
            const float clamped = scaled > COLOR_SCALE ? COLOR_SCALE : (scaled >= 0.0f ? scaled : 0.0f);
            mesh->colors[i * 4 + k] = static_cast<uint8_t>(clamped);
        }
    }
}

void zkMayaAsciiReader::ReadTextureCoordinates(const attributeHeader_t& header) {
    // This is the name of a UV set and holds no coordinates. It must leave before Allocate, which
    // would otherwise fix the array's size from this line.
    if (Contains(header.name.c_str(), "uvsn")) {
        parser.SkipRestOfLine();
        return;
    }
    Allocate(mesh->tvertexes, mesh->numTVertexes, header);
    const indexRange_t range = ReadRange(header.name.c_str(), "TextureCoordHeader", "uvsp");
    for (long long i = range.first; range.present && i <= range.last; i++) {
        CheckIndex(i, mesh->numTVertexes);
        SkipTypeMarker("float2");
        const float u = parser.ParseFloat();
        const float v = parser.ParseFloat();
        // Flips the vertical direction: a v of 0.25 is stored as 0.75.
        mesh->tvertexes[i] = zkVec2(u, 1.0f - v);
    }
}

void zkMayaAsciiReader::ReadFileNode() {
    nodeHeader_t header;
    ReadNodeHeader(header);
    zkToken token;
    while (!AtBodyEnd(token)) {
        if (!IsToken(token, "setAttr")) {
            continue;
        }
        attributeHeader_t attribute;
        ReadAttributeHeader(attribute);
        if (!Contains(attribute.name.c_str(), ".ftn")) {
            parser.SkipRestOfLine();
            continue;
        }
        // Adjacent quoted texts are kept apart by the parser flags; joined, "string" and the path
        // after it would be one token and this search would miss it.
        parser.SkipUntilString("string");
        zkToken path;
        parser.ExpectAnyToken(&path);
        // The path may stand in parentheses, in which case the token after the opening one is
        // taken.
        if (path == "(") {
            parser.ExpectAnyToken(&path);
        }
        // The record is made only once a path is found, so a file node without .ftn never enters
        // fileTable and connections from it set nothing.
        maFileNode_t* file = NewNodeRecord<maFileNode_t>();
        zkStr::Copynz(file->name, header.name.c_str(), MA_NAME_LENGTH);
        zkStr::Copynz(file->path, path.text.c_str(), MA_PATH_LENGTH);
        model->fileTable.Set(header.name.c_str(), file);
    }
}

// Only the name is kept. The body's setAttr lines are left to the loop in Read, which passes over
// them.
void zkMayaAsciiReader::ReadMaterialNode() {
    nodeHeader_t header;
    ReadNodeHeader(header);
    maMaterialNode_t* material = NewNodeRecord<maMaterialNode_t>();
    zkStr::Copynz(material->name, header.name.c_str(), MA_NAME_LENGTH);
    model->materialTable.Set(header.name.c_str(), material);
}

// Links two nodes already read. "file1.oc" to "lambert1.c" sets the file of lambert1,
// "lambert1.oc" to "set1.ss" makes lambert1 the child of set1, and "shape1.iog" to "set1.dsm"
// gives shape1 the material name set1. Names found in no table are ignored.
void zkMayaAsciiReader::ReadConnection() {
    zkToken tokens[2];
    zkStr nodes[2];
    zkStr attributes[2];
    for (int i = 0; i < 2; i++) {
        parser.ExpectAnyToken(&tokens[i]);
        const char* text = tokens[i].text.c_str();
        const char* dot = std::strchr(text, '.');
        if (dot == nullptr) {
            MayaLoaderError(fileName, "Invalid Connect Attribute.");
        }
        // Splits at the first dot, so an attribute may hold further dots: "a.iog.og[0]" gives "a"
        // and "iog.og[0]".
        nodes[i] = tokens[i].text.Substring(0, static_cast<int>(dot - text));
        attributes[i] = dot + 1;
    }
    maMaterialNode_t** destination = nullptr;
    if (Contains(attributes[0].c_str(), "oc") && model->materialTable.Get(nodes[1].c_str(), &destination)) {
        maMaterialNode_t** sourceMaterial = nullptr;
        maFileNode_t** sourceFile = nullptr;
        if (model->materialTable.Get(nodes[0].c_str(), &sourceMaterial)) {
            (*destination)->child = *sourceMaterial;
        }
        if (model->fileTable.Get(nodes[0].c_str(), &sourceFile)) {
            (*destination)->file = *sourceFile;
        }
    }
    if (Contains(attributes[0].c_str(), "iog")) {
        const auto found = firstMeshByName.find(nodes[0].c_str());
        if (found != firstMeshByName.end()) {
            zkStr::Copynz(found->second->materialName, nodes[1].c_str(), MA_NAME_LENGTH);
        }
    }
}

// Tokens that start no known statement are passed over one by one, which also skips the bodies of
// node types not listed here.
void zkMayaAsciiReader::Read(maModel_t* target) {
    model = target;
    zkToken token;
    while (ReadToken(token)) {
        if (IsToken(token, "createNode")) {
            zkToken type;
            parser.ExpectAnyToken(&type);
            if (IsToken(type, "transform")) {
                ReadTransform();
            } else if (IsToken(type, "mesh")) {
                ReadMesh();
            } else if (IsToken(type, "file")) {
                ReadFileNode();
            } else if (IsToken(type, "shadingEngine") || IsToken(type, "lambert") || IsToken(type, "phong") ||
                       IsToken(type, "blinn")) {
                ReadMaterialNode();
            }
        } else if (IsToken(token, "connectAttr")) {
            ReadConnection();
        }
    }
}

}  // namespace

maModel_t::maModel_t() {
    materials.SetGranularity(LIST_GRANULARITY);
    objects.SetGranularity(LIST_GRANULARITY);
}

// Does not return: callers go on as if the tested condition held. A message longer than the buffer
// is cut by snprintf.
void MayaLoaderError(const char* fileName, const char* what) {
    char message[zkException::MAX_ERROR_LEN];
    std::snprintf(message, sizeof(message), "Maya Loader '%s': %s", fileName, what);
    throw zkException(message);
}

// The caller owns the returned model. On any exception the partly built model is freed and the
// exception passed on, so there is no null result.
maModel_t* ParseMayaAscii(const char* text, const char* fileName, bool verbose) {
    maModel_t* model = new maModel_t;
    try {
        zkMayaAsciiReader reader(text, fileName, verbose);
        reader.Read(model);
        // This and the next step wait for the whole text, since connections may follow the nodes
        // they join.
        ResolveMayaMaterials(model);
        ApplyMayaTransforms(model);
    } catch (...) {
        FreeMayaAsciiModel(model);
        throw;
    }
    return model;
}

// Returns null both for a file that gives no buffer and for one that fails to parse; only the
// second case prints a warning.
maModel_t* LoadMayaAsciiModel(const char* fileName) {
    void* buffer = nullptr;
    long long timeStamp = 0;
    fileSystem->ReadFile(fileName, &buffer, &timeStamp);
    if (buffer == nullptr) {
        return nullptr;
    }
    maModel_t* model = nullptr;
    try {
        model = ParseMayaAscii(static_cast<const char*>(buffer), fileName, false);
        model->timeStamp = timeStamp;
    } catch (const zkException& exception) {
        common->Warning("%s", exception.error);
        // ParseMayaAscii has already freed its model when it throws, so there is nothing to free
        // here.
        model = nullptr;
    }
    // Reached after a caught parse error as well, so the buffer is released in both cases.
    fileSystem->FreeFile(buffer);
    return model;
}
