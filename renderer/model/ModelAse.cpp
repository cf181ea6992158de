// The ASE reader. Keywords are matched exactly and case-sensitively; every
// block is walked by one brace counter that hands each token inside it, at
// any depth, to the block's handler, which may read further words itself.

#include "renderer/model/ModelAse.h"

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "baselib/text/Str.h"
#include "framework/Common.h"
#include "framework/FileSystem.h"

namespace {

// The token buffer holds at most this many bytes and a terminator.
constexpr int ASE_TOKEN_SIZE = 1024;
// Each word of a texture-vertex line is held in a buffer of this size.
constexpr int ASE_TVERT_WORD_SIZE = 80;
constexpr int COLOR_SCALE = 255;
// Alpha of a colour face: the file has none, and meshes without colours are
// drawn opaque white.
constexpr uint8_t ASE_OPAQUE_ALPHA = 255;

// strtod stops at the first character it cannot use, so "0.5," gives 0.5 and a word that is no
// number gives 0 without an error.
float ParseFloat(const char* text) {
    return static_cast<float>(std::strtod(text, nullptr));
}

// The colour byte: value × 255 truncated toward zero, low 8 bits kept. A
// value whose product leaves the integer range gives 0.
uint8_t ColorByte(float value) {
    // The product is formed in double and tested before the conversion to int, which is undefined
    // for values out of range. Examples: 0.5 gives 127.5 and so 127, 2.0 gives 510 and so 254,
    // -0.1 gives -25 and so 231. The test is written as a negation so that NaN also takes the zero
    // branch.
    const double scaled = static_cast<double>(value) * COLOR_SCALE;
    if (!(std::fabs(scaled) < static_cast<double>(INT_MAX))) {
        return 0;
    }
    return static_cast<uint8_t>(static_cast<int>(scaled) & 0xFF);
}

// Turns a normal by the mesh's rotation rows (as a row vector; the
// translation row takes no part) and scales it to unit length.
zkVec3 TransformNormal(const aseMesh_t& mesh, float x, float y, float z) {
    zkVec3 n = mesh.transform[0] * x + mesh.transform[1] * y + mesh.transform[2] * z;
    const float lengthSquared = n.x * n.x + n.y * n.y + n.z * n.z;
    // A zero normal stays zero; scaling it would divide by zero.
    if (lengthSquared != 0.0f) {
        n = n * (1.0f / std::sqrt(lengthSquared));
    }
    return n;
}

// The pointers are cleared after the delete, so a second call on the same mesh does nothing. The
// counts and capacities keep their values.
void FreeMeshArrays(aseMesh_t& mesh) {
    delete[] mesh.vertexes;
    delete[] mesh.tvertexes;
    delete[] mesh.cvertexes;
    delete[] mesh.faces;
    mesh.vertexes = nullptr;
    mesh.tvertexes = nullptr;
    mesh.cvertexes = nullptr;
    mesh.faces = nullptr;
}

template <class T>
void ReplaceArray(T*& array, int& capacity, int count) {
    delete[] array;
    array = count > 0 ? new T[static_cast<size_t>(count)]() : nullptr;
    capacity = count > 0 ? count : 0;
}

// The state of one parse: the text and the read position, the last token,
// and the model, object, mesh and material being filled.
class aseParseState_t {
public:
    // entriesLeft starts from the member length, which works because members are initialised in
    // the order of their declaration and length is declared earlier. The text must be
    // NUL-terminated and must outlive the parser, which keeps the pointer and copies nothing but
    // the current token.
    aseParseState_t(const char* text, bool verbose)
        : text(text), length(static_cast<int>(std::strlen(text))), verbose(verbose), entriesLeft(length) {
        token[0] = '\0';
    }

    aseModel_t* Parse();

private:
    using handler_t = void (aseParseState_t::*)(const char* token);

    bool AtEnd() const { return position >= length; }
    void GetAseToken(bool restOfLine);
    void ParseAseBlock(handler_t handler);
    void SkipAseBlock();
    // The hidden object argument counts as the first one, so the format is argument 2 and the
    // values start at 3.
    void Trace(const char* fmt, ...) const ZK_PRINTF_FORMAT(2, 3);
    int ReadInt();
    float ReadFloat();
    float ReadTVertWord();
    int CheckedCount(int count, const char* keyword);
    bool HasNegativeCount(const aseMesh_t& target) const;

    void ParseGeomObject();
    void TopLevel(const char* token);
    void GroupHandler(const char* token);
    void MaterialListHandler(const char* token);
    void MaterialHandler(const char* token);
    void MapHandler(const char* token);
    void ObjectHandler(const char* token);
    void TransformHandler(const char* token);
    void MeshAnimationHandler(const char* token);
    void MeshHandler(const char* token);
    bool MeshCountKeyword(const char* token);
    bool MeshListKeyword(const char* token);
    void ParseMesh(aseMesh_t* mesh);
    void VertexHandler(const char* token);
    void TVertexHandler(const char* token);
    void CVertexHandler(const char* token);
    void FaceHandler(const char* token);
    void TFaceHandler(const char* token);
    void CFaceHandler(const char* token);
    void NormalsHandler(const char* token);
    aseFace_t& NextFace(const char* list);
    void ParseBitmap();

    const char* text;
    int length;
    int position = 0;
    char token[ASE_TOKEN_SIZE];
    bool verbose;
    // The model owns the object, mesh and material that the pointers below refer to; they just
    // mark what is being filled.
    aseModel_t* model = nullptr;
    aseObject_t* object = nullptr;
    aseMesh_t* mesh = nullptr;
    aseMaterial_t* material = nullptr;
    // Both counters are set back to 0 by the keyword that opens a list. currentVertex serves the
    // position, texture and colour vertex lists in turn, which works because one list ends before
    // the next begins.
    int currentFace = 0;
    int currentVertex = 0;
    // List entries the rest of the text could still hold.
    int entriesLeft;
    // A mesh declared a count below zero: the model is not kept.
    bool malformed = false;
};

// Reads the next word, or the rest of the line, into token. Once the text is used up the call
// returns at once and token keeps its last content, so the loops test AtEnd before they read. If
// just blanks are left, token becomes empty, which TopLevel ignores.
void aseParseState_t::GetAseToken(bool restOfLine) {
    if (AtEnd()) {
        return;
    }
    while (position < length && static_cast<unsigned char>(text[position]) <= ' ') {
        position++;
    }
    int size = 0;
    while (position < length) {
        // The terminator is consumed along with the word. The unsigned cast matters for bytes
        // above 127: as negative chars they would compare below the blank and split a name.
        const unsigned char c = static_cast<unsigned char>(text[position++]);
        const bool terminator = restOfLine ? (c == '\n' || c == '\r') : c <= ' ';
        if (terminator) {
            break;
        }
        // One byte stays reserved for the terminating zero written after the loop.
        if (size == ASE_TOKEN_SIZE - 1) {
            common->Error("ASE token longer than %d bytes", ASE_TOKEN_SIZE - 1);
        }
        token[size++] = static_cast<char>(c);
    }
    token[size] = '\0';
}

// Walks from the opening brace to its match. In "{ a { b } c }" the depth goes 1, 2, 1 and the
// last brace returns, with a, b and c handed on. Words ahead of the opening brace reach the
// handler too, and text that ends inside the block ends it without an error. The handler receives
// the token buffer itself, so it must compare the word before it reads another, which overwrites
// it. A handler that walks a nested block consumes that block's braces, so this depth stays right.
void aseParseState_t::ParseAseBlock(handler_t handler) {
    int depth = 0;
    while (!AtEnd()) {
        GetAseToken(false);
        if (std::strcmp(token, "{") == 0) {
            depth++;
        } else if (std::strcmp(token, "}") == 0) {
            if (depth == 1) {
                return;
            }
            // A closing brace before any opening one takes the depth from 0 to -1 and is refused.
            if (--depth < 0) {
                common->Error("Unexpected '}'");
            }
        } else {
            (this->*handler)(token);
        }
    }
}

// Counts braces as ParseAseBlock does but drops the words, so that keywords inside the skipped
// block, such as a nested *MESH, start nothing.
void aseParseState_t::SkipAseBlock() {
    int depth = 0;
    while (!AtEnd()) {
        GetAseToken(false);
        if (std::strcmp(token, "{") == 0) {
            depth++;
        } else if (std::strcmp(token, "}") == 0) {
            if (depth == 1) {
                return;
            }
            if (--depth < 0) {
                common->Error("Unexpected '}'");
            }
        }
    }
}

void aseParseState_t::Trace(const char* fmt, ...) const {
    if (!verbose) {
        return;
    }
    va_list args;
    va_start(args, fmt);
    common->VPrintf(fmt, args);
    va_end(args);
}

int aseParseState_t::ReadInt() {
    GetAseToken(false);
    return zkStr::ToInt(token);
}

float aseParseState_t::ReadFloat() {
    GetAseToken(false);
    return ParseFloat(token);
}

// The third word of a *MESH_TVERT entry passes through this length check as well, although its
// value is not kept.
float aseParseState_t::ReadTVertWord() {
    GetAseToken(false);
    if (std::strlen(token) >= ASE_TVERT_WORD_SIZE) {
        common->Error("*MESH_TVERT word longer than %d characters", ASE_TVERT_WORD_SIZE - 1);
    }
    return ParseFloat(token);
}

// Every entry of a list takes more than one byte of text, so all the lists
// of a file together hold fewer entries than the text has bytes: a count
// beyond what is left of that is a corrupt file, not an array to allocate.
// Reckoned over the whole file, many lists that each claim the whole text
// cannot add up to memory and time that grow with the square of its size.
int aseParseState_t::CheckedCount(int count, const char* keyword) {
    // With a text of 1000 bytes, a list of 600 vertices and one of 300 texture vertices leave 100,
    // so a face count of 200 is then refused. A list that replaces an earlier one is charged
    // again.
    if (count < 0 || count > entriesLeft) {
        common->Error("%s count %d does not fit the file", keyword, count);
    }
    entriesLeft -= count;
    return count;
}

aseModel_t* aseParseState_t::Parse() {
    model = new aseModel_t();
    model->materials.SetGranularity(ASE_LIST_GRANULARITY);
    model->materials.Resize(ASE_LIST_GRANULARITY);
    model->objects.SetGranularity(ASE_LIST_GRANULARITY);
    model->objects.Resize(ASE_LIST_GRANULARITY);
    // Objects, frames and materials are appended to the model before their blocks are parsed, so
    // freeing the model here also frees whatever was half read when the error came.
    try {
        while (!AtEnd()) {
            GetAseToken(false);
            TopLevel(token);
        }
    } catch (...) {
        FreeAseModel(model);
        throw;
    }
    // Negative counts are gathered while parsing goes on, so the whole text is read and warned
    // about before the model is given up.
    if (malformed) {
        FreeAseModel(model);
        return nullptr;
    }
    return model;
}

void aseParseState_t::TopLevel(const char* word) {
    if (std::strcmp(word, "*3DSMAX_ASCIIEXPORT") == 0 || std::strcmp(word, "*COMMENT") == 0) {
        GetAseToken(true);
    } else if (std::strcmp(word, "*SCENE") == 0 || std::strcmp(word, "*SHAPEOBJECT") == 0 ||
               std::strcmp(word, "*CAMERAOBJECT") == 0) {
        SkipAseBlock();
    } else if (std::strcmp(word, "*GROUP") == 0) {
        // The group's name is taken off first, so a name that spells a keyword does not reach
        // GroupHandler.
        GetAseToken(false);
        ParseAseBlock(&aseParseState_t::GroupHandler);
    } else if (std::strcmp(word, "*MATERIAL_LIST") == 0) {
        Trace("MATERIAL_LIST\n");
        ParseAseBlock(&aseParseState_t::MaterialListHandler);
    } else if (std::strcmp(word, "*GEOMOBJECT") == 0) {
        ParseGeomObject();
    } else if (word[0] != '\0') {
        // An unknown block is not skipped as a whole: its words and braces come back here one at a
        // time and are printed, and a known keyword among them is still acted on.
        common->Printf("Unknown token '%s'\n", word);
    }
}

void aseParseState_t::GroupHandler(const char* word) {
    if (std::strcmp(word, "*GEOMOBJECT") == 0) {
        ParseGeomObject();
    }
}

void aseParseState_t::ParseGeomObject() {
    Trace("GEOMOBJECT");
    object = new aseObject_t();
    object->frames.SetGranularity(ASE_LIST_GRANULARITY);
    object->frames.Resize(ASE_LIST_GRANULARITY);
    // The object joins the model before its block is read, so that an error inside the block does
    // not leak it.
    model->objects.Append(object);
    ParseAseBlock(&aseParseState_t::ObjectHandler);
}

void aseParseState_t::MaterialListHandler(const char* word) {
    if (std::strcmp(word, "*MATERIAL_COUNT") == 0) {
        GetAseToken(false);
        // The declared count is traced and otherwise unused; the list grows as materials are met.
        Trace("..num materials: %s\n", token);
    } else if (std::strcmp(word, "*MATERIAL") == 0) {
        Trace("..material %d\n", model->materials.Num());
        // A material's index is its place in the list. The number written after *MATERIAL goes to
        // MaterialHandler as an ordinary word and is ignored, so "*MATERIAL 3" read as the second
        // material has index 1.
        material = new aseMaterial_t();
        // A map that names no tiling keeps a factor of 1 rather than the 0 of a cleared record.
        material->uTiling = 1.0f;
        material->vTiling = 1.0f;
        model->materials.Append(material);
        ParseAseBlock(&aseParseState_t::MaterialHandler);
    }
}

void aseParseState_t::MaterialHandler(const char* word) {
    // Blocks nested in the material are walked with this same handler, so a *MAP_DIFFUSE at a
    // deeper level writes to the same material and the last value read stays.
    if (std::strcmp(word, "*MAP_DIFFUSE") == 0) {
        ParseAseBlock(&aseParseState_t::MapHandler);
    }
}

void aseParseState_t::MapHandler(const char* word) {
    // MaterialListHandler appended the material before parsing its block, so the last entry is the
    // one being read and the list cannot be empty here.
    aseMaterial_t* target = model->materials[model->materials.Num() - 1];
    if (std::strcmp(word, "*BITMAP") == 0) {
        ParseBitmap();
    } else if (std::strcmp(word, "*UVW_U_OFFSET") == 0) {
        target->uOffset = ReadFloat();
    } else if (std::strcmp(word, "*UVW_V_OFFSET") == 0) {
        target->vOffset = ReadFloat();
    } else if (std::strcmp(word, "*UVW_U_TILING") == 0) {
        target->uTiling = ReadFloat();
    } else if (std::strcmp(word, "*UVW_V_TILING") == 0) {
        target->vTiling = ReadFloat();
    } else if (std::strcmp(word, "*UVW_ANGLE") == 0) {
        target->angle = ReadFloat();
    }
}

// The word is a quoted OS path; it ends at the first blank, so a path with a
// blank is cut there.
void aseParseState_t::ParseBitmap() {
    GetAseToken(false);
    // The first character is dropped as the opening quote and the text is cut at the next quote.
    // An empty token is taken as it is, since there is nothing to step over.
    std::string unquoted = token[0] != '\0' ? token + 1 : token;
    const size_t quote = unquoted.find('"');
    if (quote != std::string::npos) {
        unquoted.resize(quote);
    }
    zkStr path = unquoted.c_str();
    path.ToForwardSlashes();
    aseMaterial_t* target = model->materials[model->materials.Num() - 1];
    zkStr::Copynz(target->name, fileSystem->OSPathToRelativePath(path.c_str()), ASE_NAME_LENGTH);
}

void aseParseState_t::ObjectHandler(const char* word) {
    if (std::strcmp(word, "*NODE_NAME") == 0) {
        // The name is the rest of the line, so blanks inside it are kept, and so are the quotes
        // around it. Copynz cuts it to the size of the name field.
        GetAseToken(true);
        Trace(" %s\n", token);
        zkStr::Copynz(object->name, token, ASE_NAME_LENGTH);
    } else if (std::strcmp(word, "*NODE_PARENT") == 0 || std::strcmp(word, "*PROP_MOTIONBLUR") == 0 ||
               std::strcmp(word, "*PROP_CASTSHADOW") == 0 || std::strcmp(word, "*PROP_RECVSHADOW") == 0) {
        // The line is swallowed whole, so that a parent's name cannot be mistaken for a keyword or
        // a brace.
        GetAseToken(true);
    } else if (std::strcmp(word, "*NODE_TM") == 0 || std::strcmp(word, "*TM_ANIMATION") == 0) {
        // The transform is walked as a block of its own; a *NODE_NAME inside it goes to
        // TransformHandler, which ignores it, and does not replace the object's name.
        ParseAseBlock(&aseParseState_t::TransformHandler);
    } else if (std::strcmp(word, "*MESH") == 0) {
        object->mesh.timeValue = 0;
        object->mesh.numVertexes = 0;
        ParseMesh(&object->mesh);
    } else if (std::strcmp(word, "*MATERIAL_REF") == 0) {
        object->materialRef = ReadInt();
    } else if (std::strcmp(word, "*MESH_ANIMATION") == 0) {
        Trace("..found MESH_ANIMATION\n");
        ParseAseBlock(&aseParseState_t::MeshAnimationHandler);
    }
}

void aseParseState_t::TransformHandler(const char* word) {
    static const char* const ROWS[4] = {"*TM_ROW0", "*TM_ROW1", "*TM_ROW2", "*TM_ROW3"};
    for (int row = 0; row < 4; row++) {
        if (std::strcmp(word, ROWS[row]) == 0) {
            const float x = ReadFloat();
            const float y = ReadFloat();
            const float z = ReadFloat();
            // The rows go to the object's own mesh. Normals are turned by the rows at the moment
            // they are read, so *NODE_TM has to come before *MESH_NORMALS to have an effect on
            // them.
            object->mesh.transform[row].Set(x, y, z);
            return;
        }
    }
}

void aseParseState_t::MeshAnimationHandler(const char* word) {
    // ParseMesh consumes the whole block of a frame, so the words that arrive here stand between
    // frames, where nothing but *MESH is accepted.
    if (std::strcmp(word, "*MESH") != 0) {
        common->Error("Unknown token '%s' while parsing MESH_ANIMATION", word);
    }
    Trace("...found MESH\n");
    aseMesh_t* frame = new aseMesh_t();
    // The frame is handed to the object before it is parsed, so an error inside it still frees it
    // with the model.
    object->frames.Append(frame);
    ParseMesh(frame);
}

// The mesh keeps only entries its lists really received.
void aseParseState_t::ParseMesh(aseMesh_t* target) {
    mesh = target;
    ParseAseBlock(&aseParseState_t::MeshHandler);
    // A capacity is the count that was in force when the list was opened. If *MESH_NUMVERTEX says
    // 8, the list is read and a later keyword says 20, the count becomes min(20, 8) = 8, and loops
    // over it stay inside the array. A negative count passes through min unchanged and is caught
    // below.
    target->numVertexes = std::min(target->numVertexes, target->vertexCapacity);
    target->numTVertexes = std::min(target->numTVertexes, target->tvertexCapacity);
    target->numCVertexes = std::min(target->numCVertexes, target->cvertexCapacity);
    target->numFaces = std::min(target->numFaces, target->faceCapacity);
    // The call stands first in the condition, so its warning is given for this mesh even when an
    // earlier one already marked the model.
    malformed = HasNegativeCount(*target) || malformed;
}

// A count below zero that no list replaced would reach the conversion as a
// negative array size.
bool aseParseState_t::HasNegativeCount(const aseMesh_t& target) const {
    const struct {
        const char* keyword;
        int count;
    } counts[] = {{"*MESH_NUMVERTEX", target.numVertexes}, {"*MESH_NUMTVERTEX", target.numTVertexes},
                  {"*MESH_NUMCVERTEX", target.numCVertexes}, {"*MESH_NUMFACES", target.numFaces}};
    for (const auto& entry : counts) {
        if (entry.count < 0) {
            common->Warning("%s %d is negative", entry.keyword, entry.count);
            return true;
        }
    }
    return false;
}

void aseParseState_t::MeshHandler(const char* word) {
    // A matched count keyword has already read its value over the word, so the list keywords must
    // not be compared afterwards; the return value prevents that.
    if (!MeshCountKeyword(word)) {
        MeshListKeyword(word);
    }
}

bool aseParseState_t::MeshCountKeyword(const char* word) {
    if (std::strcmp(word, "*TIMEVALUE") == 0) {
        mesh->timeValue = ReadInt();
        Trace(".....timevalue: %d\n", mesh->timeValue);
    } else if (std::strcmp(word, "*MESH_NUMVERTEX") == 0) {
        mesh->numVertexes = ReadInt();
        Trace(".....num vertexes: %d\n", mesh->numVertexes);
    } else if (std::strcmp(word, "*MESH_NUMTVERTEX") == 0) {
        mesh->numTVertexes = ReadInt();
        Trace(".....num tvertexes: %d\n", mesh->numTVertexes);
    } else if (std::strcmp(word, "*MESH_NUMCVERTEX") == 0) {
        mesh->numCVertexes = ReadInt();
        Trace(".....num cvertexes: %d\n", mesh->numCVertexes);
    } else if (std::strcmp(word, "*MESH_NUMFACES") == 0) {
        mesh->numFaces = ReadInt();
        Trace(".....num faces: %d\n", mesh->numFaces);
    } else if (std::strcmp(word, "*MESH_NUMTVFACES") == 0) {
        mesh->numTVFaces = ReadInt();
        Trace(".....num tvfaces: %d\n", mesh->numTVFaces);
        // Texture faces are stored in the same records as the vertex faces, one for one, so the
        // two counts must agree. *MESH_NUMFACES therefore has to be read earlier: 12 texture faces
        // against a face count still at 0 is an error.
        if (mesh->numTVFaces != mesh->numFaces) {
            common->Error("MESH_NUMTVFACES != MESH_NUMFACES");
        }
    } else if (std::strcmp(word, "*MESH_NUMCVFACES") == 0) {
        mesh->numCVFaces = ReadInt();
        Trace(".....num cvfaces: %d\n", mesh->numCVFaces);
        if (mesh->numCVFaces != mesh->numFaces) {
            common->Error("MESH_NUMCVFACES != MESH_NUMFACES");
        }
    } else {
        return false;
    }
    return true;
}

bool aseParseState_t::MeshListKeyword(const char* word) {
    if (std::strcmp(word, "*MESH_VERTEX_LIST") == 0) {
        // The array is sized by the count read so far, so *MESH_NUMVERTEX must come before its
        // list. The same order holds for the other lists that allocate.
        ReplaceArray(mesh->vertexes, mesh->vertexCapacity, CheckedCount(mesh->numVertexes, "*MESH_NUMVERTEX"));
        currentVertex = 0;
        Trace(".....parsing MESH_VERTEX_LIST\n");
        ParseAseBlock(&aseParseState_t::VertexHandler);
    } else if (std::strcmp(word, "*MESH_TVERTLIST") == 0) {
        ReplaceArray(mesh->tvertexes, mesh->tvertexCapacity, CheckedCount(mesh->numTVertexes, "*MESH_NUMTVERTEX"));
        currentVertex = 0;
        Trace(".....parsing MESH_TVERTLIST\n");
        ParseAseBlock(&aseParseState_t::TVertexHandler);
    } else if (std::strcmp(word, "*MESH_CVERTLIST") == 0) {
        ReplaceArray(mesh->cvertexes, mesh->cvertexCapacity, CheckedCount(mesh->numCVertexes, "*MESH_NUMCVERTEX"));
        currentVertex = 0;
        Trace(".....parsing MESH_CVERTLIST\n");
        ParseAseBlock(&aseParseState_t::CVertexHandler);
    } else if (std::strcmp(word, "*MESH_FACE_LIST") == 0) {
        ReplaceArray(mesh->faces, mesh->faceCapacity, CheckedCount(mesh->numFaces, "*MESH_NUMFACES"));
        currentFace = 0;
        Trace(".....parsing MESH_FACE_LIST\n");
        ParseAseBlock(&aseParseState_t::FaceHandler);
    } else if (std::strcmp(word, "*MESH_TFACELIST") == 0) {
        // This list adds to faces that *MESH_FACE_LIST made and allocates none itself.
        if (mesh->faces == nullptr) {
            common->Error("*MESH_TFACELIST before *MESH_FACE_LIST");
        }
        currentFace = 0;
        Trace(".....parsing MESH_TFACE_LIST\n");
        ParseAseBlock(&aseParseState_t::TFaceHandler);
    } else if (std::strcmp(word, "*MESH_CFACELIST") == 0) {
        if (mesh->faces == nullptr) {
            common->Error("*MESH_CFACELIST before *MESH_FACE_LIST");
        }
        currentFace = 0;
        Trace(".....parsing MESH_CFACE_LIST\n");
        ParseAseBlock(&aseParseState_t::CFaceHandler);
    } else if (std::strcmp(word, "*MESH_NORMALS") == 0) {
        // A warning is enough here, because an empty normals block writes nothing and an entry
        // inside one is refused by the range checks in NormalsHandler.
        if (mesh->faces == nullptr) {
            common->Warning("*MESH_NORMALS before *MESH_FACE_LIST");
        }
        currentFace = 0;
        Trace(".....parsing MESH_NORMALS\n");
        ParseAseBlock(&aseParseState_t::NormalsHandler);
    } else {
        return false;
    }
    return true;
}

void aseParseState_t::VertexHandler(const char* word) {
    if (std::strcmp(word, "*MESH_VERTEX") != 0) {
        common->Error("Unknown token '%s' while parsing MESH_VERTEX_LIST", word);
    }
    if (currentVertex >= mesh->vertexCapacity) {
        common->Error("ase.currentVertex >= pMesh->numVertexes");
    }
    // The entry's own number is read and dropped; entries are stored in the order they come. An
    // entry numbered 7 that stands first goes to slot 0.
    GetAseToken(false);
    const float x = ReadFloat();
    const float y = ReadFloat();
    const float z = ReadFloat();
    mesh->vertexes[currentVertex++].Set(x, y, z);
}

void aseParseState_t::TVertexHandler(const char* word) {
    if (std::strcmp(word, "*MESH_TVERT") != 0) {
        common->Error("Unknown token '%s' while parsing MESH_TVERTLIST", word);
    }
    if (currentVertex >= mesh->tvertexCapacity) {
        common->Error("ase.currentVertex > pMesh->numTVertexes");
    }
    GetAseToken(false);
    const float u = ReadTVertWord();
    const float v = ReadTVertWord();
    // The third coordinate is unused but must be read, or it would reach this handler as the next
    // word and be refused as unknown.
    ReadTVertWord();
    // V is flipped from bottom-up to top-down: 0.25 becomes 0.75.
    mesh->tvertexes[currentVertex++].Set(u, static_cast<float>(1.0 - static_cast<double>(v)));
}

void aseParseState_t::CVertexHandler(const char* word) {
    // The flag is set when the first word inside the list arrives, so an empty list leaves it as
    // it was.
    mesh->colorsParsed = true;
    if (std::strcmp(word, "*MESH_VERTCOL") != 0) {
        common->Error("Unknown token '%s' while parsing MESH_CVERTLIST", word);
    }
    if (currentVertex >= mesh->cvertexCapacity) {
        common->Error("ase.currentVertex > pMesh->numCVertexes");
    }
    GetAseToken(false);
    const float r = ReadFloat();
    const float g = ReadFloat();
    const float b = ReadFloat();
    mesh->cvertexes[currentVertex++].Set(r, g, b);
}

// The face a list entry fills; a list longer than the face array is refused.
aseFace_t& aseParseState_t::NextFace(const char* list) {
    if (currentFace >= mesh->faceCapacity) {
        common->Error("%s has more entries than *MESH_NUMFACES", list);
    }
    return mesh->faces[currentFace++];
}

void aseParseState_t::FaceHandler(const char* word) {
    if (std::strcmp(word, "*MESH_FACE") != 0) {
        common->Error("Unknown token '%s' while parsing MESH_FACE_LIST", word);
    }
    aseFace_t& face = NextFace("MESH_FACE_LIST");
    GetAseToken(false);
    int corners[3];
    for (int& corner : corners) {
        // A corner is written as a label and a number, as in "A: 0", so the label is read and
        // dropped before the value.
        GetAseToken(false);
        corner = ReadInt();
    }
    // Drops what follows the third corner on the line, where the format puts edge flags, smoothing
    // and material id. Left in place, those words would come back here and be refused as unknown.
    GetAseToken(true);
    // The second and third corners change places, which reverses the winding: corners 4, 6, 9 are
    // stored as 4, 9, 6. The texture and colour lists apply the same swap; if one of them
    // differed, its values would sit on the wrong vertices.
    face.vertexNum[0] = corners[0];
    face.vertexNum[1] = corners[2];
    face.vertexNum[2] = corners[1];
}

void aseParseState_t::TFaceHandler(const char* word) {
    if (std::strcmp(word, "*MESH_TFACE") != 0) {
        common->Error("Unknown token '%s' in MESH_TFACE", word);
    }
    aseFace_t& face = NextFace("MESH_TFACELIST");
    GetAseToken(false);
    const int a = ReadInt();
    const int b = ReadInt();
    const int c = ReadInt();
    face.tVertexNum[0] = a;
    face.tVertexNum[1] = c;
    face.tVertexNum[2] = b;
}

void aseParseState_t::CFaceHandler(const char* word) {
    if (std::strcmp(word, "*MESH_CFACE") != 0) {
        common->Error("Unknown token '%s' in MESH_CFACE", word);
    }
    aseFace_t& face = NextFace("MESH_CFACELIST");
    GetAseToken(false);
    int colors[3];
    for (int& color : colors) {
        color = ReadInt();
        // The colours are copied into the face right away, so the index must name an entry of a
        // *MESH_CVERTLIST that has already been read.
        if (color < 0 || color >= mesh->cvertexCapacity) {
            common->Error("MESH_CFACE colour index out of range: %i", color);
        }
    }
    // The corner slots follow the vertices' (A, C, B) order.
    const int slotOfColor[3] = {0, 2, 1};
    // Colour indexes 5, 6, 7 go to slots 0, 2, 1, so the slots hold colours 5, 7, 6.
    for (int i = 0; i < 3; i++) {
        const zkVec3& source = mesh->cvertexes[colors[i]];
        uint8_t* out = face.vertexColors[slotOfColor[i]];
        out[0] = ColorByte(source.x);
        out[1] = ColorByte(source.y);
        out[2] = ColorByte(source.z);
        out[3] = ASE_OPAQUE_ALPHA;
    }
}

void aseParseState_t::NormalsHandler(const char* word) {
    mesh->normalsParsed = true;
    if (std::strcmp(word, "*MESH_FACENORMAL") == 0) {
        const int index = ReadInt();
        // Both limits are needed: numFaces can be declared anew after the face list was read,
        // while faceCapacity is the size of the array written below.
        if (index < 0 || index >= mesh->numFaces || index >= mesh->faceCapacity) {
            common->Error("MESH_NORMALS face index out of range: %i", index);
        }
        // Face normals must come in face order without gaps, because the vertex normals that
        // follow find their face through currentFace alone.
        if (index != currentFace) {
            common->Error("MESH_NORMALS face index != currentFace");
        }
        const float x = ReadFloat();
        const float y = ReadFloat();
        const float z = ReadFloat();
        mesh->faces[currentFace++].faceNormal = TransformNormal(*mesh, x, y, z);
    } else if (std::strcmp(word, "*MESH_VERTEXNORMAL") == 0) {
        const int vertex = ReadInt();
        if (vertex < 0 || vertex >= mesh->numVertexes) {
            common->Error("MESH_NORMALS vertex index out of range: %i", vertex);
        }
        if (currentFace == 0) {
            common->Error("MESH_NORMALS vertex normal before its face normal");
        }
        // The face normal has already moved currentFace on, so the face these vertex normals
        // belong to is the one before it.
        aseFace_t& face = mesh->faces[currentFace - 1];
        int slot = 0;
        // The slot is found by vertex number, so the swapped corner order needs no handling here:
        // in a face stored as 4, 9, 6 the normal for vertex 6 goes to slot 2.
        while (slot < 3 && face.vertexNum[slot] != vertex) {
            slot++;
        }
        if (slot == 3) {
            common->Error("MESH_NORMALS vertex index doesn't match face");
        }
        const float x = ReadFloat();
        const float y = ReadFloat();
        const float z = ReadFloat();
        face.vertexNormals[slot] = TransformNormal(*mesh, x, y, z);
    }
}

}  // namespace

// A null text is read as an empty one and gives a model without objects or materials. Errors
// raised while parsing pass through to the caller once the partial model has been freed.
aseModel_t* ParseAseText(const char* text, bool verbose) {
    aseParseState_t parser(text != nullptr ? text : "", verbose);
    return parser.Parse();
}

aseModel_t* LoadAseModel(const char* fileName) {
    void* buffer = nullptr;
    long long timestamp = 0;
    fileSystem->ReadFile(fileName, &buffer, &timestamp);
    if (buffer == nullptr) {
        return nullptr;
    }
    aseModel_t* model = nullptr;
    try {
        // The model keeps no pointer into the buffer, since names are copied and numbers
        // converted, so the buffer can be freed as soon as parsing ends, by either path.
        model = ParseAseText(static_cast<const char*>(buffer), false);
    } catch (...) {
        fileSystem->FreeFile(buffer);
        throw;
    }
    fileSystem->FreeFile(buffer);
    // The result is null when a mesh declared a negative count, so there may be nothing to stamp.
    if (model != nullptr) {
        model->timeStamp = timestamp;
    }
    return model;
}

void FreeAseModel(aseModel_t* model) {
    if (model == nullptr) {
        return;
    }
    for (int i = 0; i < model->objects.Num(); i++) {
        aseObject_t* object = model->objects[i];
        // Frames are separate allocations, deleted after their arrays, while the object's own mesh
        // is part of the object, so just its arrays are freed before the object goes.
        for (int j = 0; j < object->frames.Num(); j++) {
            FreeMeshArrays(*object->frames[j]);
            delete object->frames[j];
        }
        FreeMeshArrays(object->mesh);
        delete object;
    }
    for (int i = 0; i < model->materials.Num(); i++) {
        delete model->materials[i];
    }
    delete model;
}
