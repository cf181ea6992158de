// The ASE reader and the conversion on untrusted text: the reader either
// refuses the text (the host's recoverable error, nothing kept) or gives a
// model whose counts match its arrays; the static model made from the file
// is then either refused or holds surfaces whose indexes name its vertices,
// and deleting it returns every triangle surface it took.
//
// Input: one settings byte (bit 0: fast load, bit 1: surfaces never
// merged), then the file text.

#include <cstdint>
#include <string>

#include "baselib/core/Exception.h"
#include "framework/DeclManager.h"
#include "framework/FileSystem.h"
#include "framework/decl/DeclManagerLocal.h"
#include "renderer/RenderCVars.h"
#include "renderer/RenderSystemLocal.h"
#include "renderer/geometry/TriSurface.h"
#include "renderer/model/ModelAse.h"
#include "renderer/model/RenderModel.h"
#include "tests/fuzz/FuzzModelSupport.h"

namespace {

constexpr const char* MODEL_FILE = "models/fuzz.ase";

void CheckParsed(const aseModel_t* ase) {
    // Null: a mesh declared a negative count; nothing is kept.
    if (ase == nullptr) {
        return;
    }
    for (int i = 0; i < ase->objects.Num(); i++) {
        const aseMesh_t& mesh = ase->objects[i]->mesh;
        fuzz::FuzzCheck(mesh.numVertexes >= 0 && mesh.numVertexes <= mesh.vertexCapacity, "vertex count");
        fuzz::FuzzCheck(mesh.numFaces >= 0 && mesh.numFaces <= mesh.faceCapacity, "face count");
        fuzz::FuzzCheck(mesh.numTVertexes >= 0 && mesh.numTVertexes <= mesh.tvertexCapacity, "tvertex count");
        if (mesh.faceCapacity > 0) {
            // Touch the last entry of each array: ASan reports a shorter one.
            volatile int last = mesh.faces[mesh.faceCapacity - 1].vertexNum[2];
            (void)last;
        }
    }
}

void CheckModel(const zkRenderModelStatic& model) {
    for (int s = 0; s < model.NumSurfaces(); s++) {
        fuzz::FuzzCheck(model.Surface(s)->geometry != nullptr && model.Surface(s)->material != nullptr,
                        "finished surface");
    }
    fuzz::CheckSurfaceIndexes(model);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::StartModels("textures/a { }\ntextures/b { deform sprite }\n");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input input(data, size);
    const uint8_t settings = input.Byte();
    const std::string text = fuzz::UpToNul(input.Rest());
    TestHost().common.Clear();
    r_mergeModelSurfaces.SetBool((settings & 2) == 0);

    fuzz::RunRefusable([&] {
        aseModel_t* ase = ParseAseText(text.c_str(), false);
        CheckParsed(ase);
        FreeAseModel(ase);
    });

    const int recordsBefore = R_TriSurfRecordsInUse();
    {
        TestHost().fileSystem.AddFile(MODEL_FILE, text);
        zkRenderModelStatic model;
        fuzz::RunRefusable([&] {
            if ((settings & 1) != 0) {
                model.InitFromFileFast(MODEL_FILE);
            } else {
                model.InitFromFile(MODEL_FILE);
            }
            CheckModel(model);
        });
    }
    fuzz::FuzzCheck(R_TriSurfRecordsInUse() == recordsBefore, "surfaces returned");
    return 0;
}
