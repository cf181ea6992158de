// The Maya ASCII reader on untrusted text: a scene is refused (null, with a
// warning) or gives a model whose faces name only vertices, texture
// coordinates and colours that exist, and whose materials are in range.
//
// Input: the whole file text.

#include <cstdint>
#include <string>

#include "framework/Common.h"
#include "framework/FileSystem.h"
#include "renderer/model/MayaAscii.h"
#define FUZZ_OWN_START
#include "tests/fuzz/FuzzSupport.h"

namespace {

constexpr const char* MA_FILE = "models/fuzz.ma";

void CheckMesh(const maModel_t* model, const maMesh_t* mesh) {
    fuzz::FuzzCheck(mesh->materialId >= -1 && mesh->materialId < model->materials.Num(), "material index");
    for (int i = 0; i < mesh->numFaces; i++) {
        const maFace_t& face = mesh->faces[i];
        for (int n = 0; n < 3; n++) {
            fuzz::FuzzCheck(face.vertexNum[n] >= 0 && face.vertexNum[n] < mesh->numVertexes, "face vertex");
            const int color = face.colorNum[n];
            fuzz::FuzzCheck(color == -999 || (color >= -1 && color < mesh->numColors), "face colour");
            fuzz::FuzzCheck(mesh->numTVertexes == 0 ||
                                (face.tVertexNum[n] >= 0 && face.tVertexNum[n] < mesh->numTVertexes),
                            "face texture coordinate");
            volatile float x = mesh->vertexes[face.vertexNum[n]].x;
            (void)x;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::Start();
    fileSystem = &TestHost().fileSystem;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ResetHost();
    TestHost().fileSystem.AddFile(MA_FILE, std::string(reinterpret_cast<const char*>(data), size));
    maModel_t* model = LoadMayaAsciiModel(MA_FILE);
    if (model == nullptr) {
        return 0;
    }
    // The lexer may warn about odd characters; the reader's own refusals never come with a model.
    for (const std::string& warning : TestHost().common.warnings) {
        fuzz::FuzzCheck(warning.find("Maya Loader") == std::string::npos, "a loaded scene was not refused");
    }
    for (int i = 0; i < model->objects.Num(); i++) {
        CheckMesh(model, model->objects[i]);
    }
    FreeMayaAsciiModel(model);
    return 0;
}
