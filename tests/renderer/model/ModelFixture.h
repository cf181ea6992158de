/*
 * Gives a model test a private world: SetUp points the global file system at the test host's
 * in-memory one, fills it with one material file and starts the declaration manager on it, and
 * TearDown undoes this. Tests then write model files with AddFile, mostly from text built by
 * AseText, load them, and read warnings back with Warned or CountWarnings. Models from NewModel
 * stay with the fixture, while geometry from ModelSurface passes to the model that receives it.
 */
#ifndef TESTS_RENDERER_MODEL_MODELFIXTURE_H
#define TESTS_RENDERER_MODEL_MODELFIXTURE_H

// The geometry fixture with the in-memory file system, the engine's
// declaration manager over a small material file, the renderer's default
// material, and helpers that write ASE and heightfield files. Messages and
// warnings are read back from the test host.

#include <array>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "framework/DeclManager.h"
#include "framework/FileSystem.h"
#include "framework/decl/DeclManagerLocal.h"
#include "renderer/RenderCVars.h"
#include "renderer/material/Material.h"
#include "renderer/model/ModelMaterials.h"
#include "renderer/model/RenderModel.h"
#include "tests/renderer/geometry/GeometryFixture.h"

// Materials every model test can name.
constexpr const char* MODEL_TEST_MATERIALS =
    "textures/plain { }\n"
    "textures/other { }\n"
    "textures/wave { deform sprite }\n"
    "textures/mirror { mirror }\n"
    "textures/discrete { discrete }\n"
    "textures/bumped { renderbump -size 64 64 models/hi.lwo\n }\n"
    "textures/clip { collision }\n"
    "textures/nocollide { nonsolid }\n";

// One ASE triangle list: positions, faces (corners A, B, C as in the file).
struct aseMeshText_t {
    std::vector<zkVec3> vertexes;
    std::vector<std::array<int, 3>> faces;
    // Leave this empty to omit both texture blocks; tfaces is then ignored too.
    std::vector<zkVec2> tvertexes;                // (u, v) as written
    std::vector<std::array<int, 3>> tfaces;
    // When not empty it needs an entry for each face, because AseText walks the faces and indexes
    // this list with the same number.
    std::vector<std::array<zkVec3, 3>> normals;   // per face, per corner A, B, C (written in file order)
    // Written as the mesh's *MATERIAL_REF, so it is the position of a bitmap in the list passed to
    // AseText.
    int materialRef = 0;
};

class ModelTest : public GeometryTest {
protected:
    // Order matters: the material file has to be in the swapped-in file system before Init, and
    // the fallback material can only be looked up once the declaration manager is running.
    void SetUp() override {
        GeometryTest::SetUp();
        // The fixture replaces a global pointer, so the old value is kept and put back for
        // whatever test runs next.
        savedFileSystem = fileSystem;
        fileSystem = &TestHost().fileSystem;
        TestHost().fileSystem.Clear();
        TestHost().fileSystem.AddFile("materials/models.mtr", MODEL_TEST_MATERIALS);
        declManagerLocal.Init();
        renderSystemLocal.fallbackMaterial = declManager->FindMaterial("_default", true);
        R_ClearMaterialSurfaceAreas();
    }
    // Models go first, while the declaration manager and the base fixture are still up. The file
    // system pointer is restored just before the base class tears down.
    void TearDown() override {
        for (zkRenderModel* model : owned) {
            delete model;
        }
        owned.clear();
        R_ClearMaterialSurfaceAreas();
        declManagerLocal.Shutdown();
        TestHost().fileSystem.Clear();
        fileSystem = savedFileSystem;
        GeometryTest::TearDown();
    }

    const zkMaterial* Material(const char* name) { return declManager->FindMaterial(name, true); }

    // A model the fixture deletes at the end of the test.
    zkRenderModelStatic* NewModel() {
        // The fixture deletes this pointer in TearDown, so a test must not delete it or pass it to
        // anything else that will.
        zkRenderModelStatic* model = new zkRenderModelStatic;
        owned.push_back(model);
        return model;
    }

    // A surface for AddSurface: the geometry belongs to the model it is added to.
    triSurface_t* ModelSurface(const std::vector<testVert_t>& verts, const std::vector<int>& indexes) {
        triSurface_t* tri = Surface(verts, indexes);
        // Surface() keeps a record of what it builds in the base fixture. Dropping that last entry
        // leaves a single owner, so the caller has to hand the result to a model.
        surfaces.pop_back();
        return tri;
    }

    // Reload tests pass their own time stamps; for other tests the default of 1 will do.
    void AddFile(const std::string& path, const std::string& text, long long timestamp = 1) {
        TestHost().fileSystem.AddFile(path, text, timestamp);
    }
    std::string Output() const { return TestHost().common.Output(); }
    bool Warned(const std::string& fragment) const {
        for (const std::string& warning : TestHost().common.warnings) {
            if (warning.find(fragment) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
    // Counts warnings, not occurrences: one warning holding the fragment twice still adds 1.
    int CountWarnings(const std::string& fragment) const {
        int count = 0;
        for (const std::string& warning : TestHost().common.warnings) {
            count += warning.find(fragment) != std::string::npos ? 1 : 0;
        }
        return count;
    }

    // ASE text: a material list of diffuse bitmaps, then one object per mesh.
    static std::string AseText(const std::vector<aseMeshText_t>& meshes, const std::vector<std::string>& bitmaps) {
        std::ostringstream out;
        out << "*3DSMAX_ASCIIEXPORT\t200\n*COMMENT \"generated\"\n";
        // With no bitmaps the whole material list is left out, though each object still writes its
        // *MATERIAL_REF line.
        if (!bitmaps.empty()) {
            out << "*MATERIAL_LIST {\n\t*MATERIAL_COUNT " << bitmaps.size() << "\n";
            for (size_t i = 0; i < bitmaps.size(); i++) {
                // The bitmap is written under OS_ROOT, so "textures/plain" appears in the file as
                // a full path and not as a bare material name.
                out << "\t*MATERIAL " << i << " {\n\t\t*MAP_DIFFUSE {\n\t\t\t*BITMAP \"" << zkTestFileSystem::OS_ROOT
                    << bitmaps[i] << "\"\n\t\t}\n\t}\n";
            }
            out << "}\n";
        }
        for (const aseMeshText_t& mesh : meshes) {
            // Identity rows and a zero origin, so the node transform leaves the vertex positions
            // as given.
            out << "*GEOMOBJECT {\n\t*NODE_NAME \"obj\"\n\t*NODE_TM {\n\t\t*TM_ROW0 1 0 0\n\t\t*TM_ROW1 0 1 0\n"
                   "\t\t*TM_ROW2 0 0 1\n\t\t*TM_ROW3 0 0 0\n\t}\n\t*MESH {\n";
            out << "\t\t*MESH_NUMVERTEX " << mesh.vertexes.size() << "\n\t\t*MESH_NUMFACES " << mesh.faces.size()
                << "\n\t\t*MESH_VERTEX_LIST {\n";
            for (size_t i = 0; i < mesh.vertexes.size(); i++) {
                out << "\t\t\t*MESH_VERTEX " << i << "\t" << mesh.vertexes[i].x << "\t" << mesh.vertexes[i].y << "\t"
                    << mesh.vertexes[i].z << "\n";
            }
            out << "\t\t}\n\t\t*MESH_FACE_LIST {\n";
            for (size_t i = 0; i < mesh.faces.size(); i++) {
                // Corner numbers are zero-based and go out unchecked, which lets a test write a
                // face that names a vertex the mesh lacks.
                out << "\t\t\t*MESH_FACE " << i << ": A: " << mesh.faces[i][0] << " B: " << mesh.faces[i][1]
                    << " C: " << mesh.faces[i][2] << " AB: 1 BC: 1 CA: 1 *MESH_SMOOTHING 1 *MESH_MTLID 0\n";
            }
            out << "\t\t}\n";
            if (!mesh.tvertexes.empty()) {
                out << "\t\t*MESH_NUMTVERTEX " << mesh.tvertexes.size() << "\n\t\t*MESH_TVERTLIST {\n";
                for (size_t i = 0; i < mesh.tvertexes.size(); i++) {
                    out << "\t\t\t*MESH_TVERT " << i << "\t" << mesh.tvertexes[i].x << "\t" << mesh.tvertexes[i].y
                        << "\t0\n";
                }
                out << "\t\t}\n\t\t*MESH_NUMTVFACES " << mesh.tfaces.size() << "\n\t\t*MESH_TFACELIST {\n";
                for (size_t i = 0; i < mesh.tfaces.size(); i++) {
                    out << "\t\t\t*MESH_TFACE " << i << "\t" << mesh.tfaces[i][0] << "\t" << mesh.tfaces[i][1] << "\t"
                        << mesh.tfaces[i][2] << "\n";
                }
                out << "\t\t}\n";
            }
            if (!mesh.normals.empty()) {
                out << "\t\t*MESH_NORMALS {\n";
                for (size_t i = 0; i < mesh.faces.size(); i++) {
                    // The face normal is fixed at 0 0 1 whatever the geometry; just the corner
                    // normals come from the mesh.
                    out << "\t\t\t*MESH_FACENORMAL " << i << " 0 0 1\n";
                    for (int j = 0; j < 3; j++) {
                        const zkVec3& n = mesh.normals[i][static_cast<size_t>(j)];
                        // The line names the vertex found at corner j of the face, so the same
                        // vertex can carry different normals in different faces.
                        out << "\t\t\t\t*MESH_VERTEXNORMAL " << mesh.faces[i][static_cast<size_t>(j)] << " " << n.x
                            << " " << n.y << " " << n.z << "\n";
                    }
                }
                out << "\t\t}\n";
            }
            out << "\t}\n\t*MATERIAL_REF " << mesh.materialRef << "\n}\n";
        }
        return out.str();
    }

    // A unit quad in the z = 0 plane as two faces.
    static aseMeshText_t Quad(float x = 0.0f) {
        // Quad(5) spans x from 5 to 6. The two faces share the diagonal from corner 0 to corner 2
        // and give 6 indexes; there are no texture coordinates or normals.
        aseMeshText_t mesh;
        mesh.vertexes = {zkVec3(x, 0, 0), zkVec3(x + 1, 0, 0), zkVec3(x + 1, 1, 0), zkVec3(x, 1, 0)};
        mesh.faces = {{0, 1, 2}, {0, 2, 3}};
        return mesh;
    }

    std::vector<zkRenderModel*> owned;

private:
    zkFileSystem* savedFileSystem = nullptr;
};

#endif
