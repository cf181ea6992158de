#ifndef TESTS_RENDERER_MODEL_MD5FIXTURE_H
#define TESTS_RENDERER_MODEL_MD5FIXTURE_H

// The model fixture with a hand-written skeletal mesh, extra materials for
// surfaces that are or are not drawn, a sink that records what dynamic
// models hand to the view and the debug drawing, and entity helpers.

#include <cstring>
#include <string>
#include <vector>

#include "baselib/math/JointTransform.h"
#include "renderer/RenderSystemLocal.h"
#include "renderer/ViewRecords.h"
#include "renderer/model/ModelFrontEnd.h"
#include "tests/renderer/model/ModelFixture.h"

// Three joints: a root at the origin, "hip" at (0 0 10) turned a quarter
// about z, "knee" at (5 0 10) turned a quarter about x. Four vertices, two
// triangles, five weights; vertex 1 is split evenly between hip and knee.
constexpr const char* MD5_TEST_MESH =
    "MD5Version 10\n"
    "commandline \"made by hand\"\n"
    "numJoints 3\n"
    "numMeshes 1\n"
    "joints {\n"
    "\t\"origin\" -1 ( 0 0 0 ) ( 0 0 0 )\n"
    "\t\"hip\" 0 ( 0 0 10 ) ( 0 0 0.70710678 )\n"
    "\t\"knee\" 1 ( 5 0 10 ) ( 0.70710678 0 0 )\n"
    "}\n"
    "mesh {\n"
    "\tname \"body\"\n"
    "\tshader \"textures/drawn\"\n"
    "\tnumverts 4\n"
    "\tvert 0 ( 0 0 ) 0 1\n"
    "\tvert 1 ( 1 0 ) 1 2\n"
    "\tvert 2 ( 1 1 ) 3 1\n"
    "\tvert 3 ( 0 1 ) 4 1\n"
    "\tnumtris 2\n"
    "\ttri 0 0 1 2\n"
    "\ttri 1 0 2 3\n"
    "\tnumweights 5\n"
    "\tweight 0 0 1 ( 1 0 0 )\n"
    "\tweight 1 1 0.5 ( 1 0 0 )\n"
    "\tweight 2 2 0.5 ( 0 1 0 )\n"
    "\tweight 3 2 1 ( 0 0 1 )\n"
    "\tweight 4 1 1 ( 0 1 0 )\n"
    "}\n";

// Materials beyond the model fixture's: two that are drawn (the second opaque, so it takes overlays), one that is
// neither drawn nor casts shadows, and a skin that hides the first.
constexpr const char* MD5_TEST_MATERIALS =
    "textures/drawn { { blend add map _white } }\n"
    "textures/hidden { noShadows }\n"
    "textures/solid { { map _white } }\n"
    "textures/marks { { blend add map _white } }\n"
    "textures/marks2 { { blend add map _white } }\n";
// Decal materials: stay 10 s and fade 4 s from white to black; stay 1 s
// without fading; the long one again under another name; and one whose
// stage colour is an expression, so its registers go past the fixed ones.
constexpr const char* DECAL_TEST_MATERIALS =
    "decals/long { decalInfo 10 4 ( 1 1 1 1 ) ( 0 0 0 0 ) { blend add map _white } }\n"
    "decals/short { decalInfo 1 0 ( 1 1 1 1 ) ( 1 1 1 1 ) { blend add map _white } }\n"
    "decals/other { decalInfo 10 4 ( 1 1 1 1 ) ( 0 0 0 0 ) { blend add map _white } }\n"
    "decals/aging { decalInfo 10 0 ( 1 1 1 1 ) ( 1 1 1 1 ) { blend add map _white rgb parm4 * 0.5 } }\n";
constexpr const char* MD5_TEST_SKINS = "skins/hideBody { textures/drawn textures/hidden }\n";

struct recordedLine_t {
    zkVec4 colour;
    zkVec3 start, end;
};

struct recordedSurface_t {
    const triSurface_t* geometry;
    const zkMaterial* material;
};

class RecordingModelSink : public zkModelOutputSink {
public:
    viewSurface_t* AddViewSurface(const triSurface_t* geometry, const visibleEntity_t*, const renderEntity_t*,
                                  const zkMaterial* material, const zkPixelRect&) override {
        added.push_back({geometry, material});
        viewSurfaces.emplace_back();
        std::memset(static_cast<void*>(&viewSurfaces.back()), 0, sizeof(viewSurface_t));
        return &viewSurfaces.back();
    }
    void DebugLine(const zkVec4& colour, const zkVec3& start, const zkVec3& end) override {
        lines.push_back({colour, start, end});
    }
    void DebugBox(const zkVec4&, const zkVec3& centre, const zkVec3& extents, const zkMat3&) override {
        boxes.push_back({centre, extents});
    }
    void DebugText(const char* text, const zkVec3&, float, const zkVec4&, const zkMat3&, int) override {
        texts.emplace_back(text);
    }

    std::vector<recordedSurface_t> added;
    std::vector<viewSurface_t> viewSurfaces;  // reserved by the fixture: pointers handed out stay valid
    std::vector<recordedLine_t> lines;
    std::vector<std::pair<zkVec3, zkVec3>> boxes;
    std::vector<std::string> texts;
};

class Md5Test : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        declManagerLocal.Shutdown();
        AddFile("materials/md5.mtr", MD5_TEST_MATERIALS);
        AddFile("skins/md5.skin", MD5_TEST_SKINS);
        AddFile("materials/decals.mtr", DECAL_TEST_MATERIALS);
        declManagerLocal.Init();
        renderSystemLocal.fallbackMaterial = declManager->FindMaterial("_default", true);
        renderSystemLocal.frameCounters = {};
        sink.viewSurfaces.reserve(256);
        savedSink = modelOutputSink;
        modelOutputSink = &sink;
        AddFile("models/walker.md5mesh", MD5_TEST_MESH);
    }
    void TearDown() override {
        modelOutputSink = savedSink;
        r_showSkel.SetInteger(0);
        r_useCachedDynamicModels.SetBool(true);
        r_useDeferredTangents.SetBool(true);
        r_skipOverlays.SetBool(false);
        r_skipParticles.SetBool(false);
        ModelTest::TearDown();
    }

    // The joint matrix of a rotation given as rows of the matrix that the
    // quaternion gives, and a translation.
    static zkJointMat Joint(const zkMat3& rotation, const zkVec3& t) {
        zkJointMat m;
        for (int r = 0; r < 3; r++) {
            for (int c = 0; c < 3; c++) {
                m[r][c] = rotation[c][r];
            }
            m[r][3] = t[r];
        }
        return m;
    }
    static zkJointMat IdentityJoint() { return Joint(zkMat3(1, 0, 0, 0, 1, 0, 0, 0, 1), zkVec3(0, 0, 0)); }

    // The walker's bind pose in model space, written out by hand.
    static std::vector<zkJointMat> WalkerBindPose() {
        return {IdentityJoint(), Joint(zkMat3(0, -1, 0, 1, 0, 0, 0, 0, 1), zkVec3(0, 0, 10)),
                Joint(zkMat3(1, 0, 0, 0, 0, -1, 0, 1, 0), zkVec3(5, 0, 10))};
    }

    renderEntity_t Entity(std::vector<zkJointMat>& joints) {
        renderEntity_t entity;
        std::memset(static_cast<void*>(&entity), 0, sizeof(entity));
        entity.axis = zkMat3(1, 0, 0, 0, 1, 0, 0, 0, 1);
        entity.numJoints = static_cast<int>(joints.size());
        entity.joints = joints.data();
        entity.bounds = zkBounds(zkVec3(-16, -16, 0), zkVec3(16, 16, 64));
        return entity;
    }

    frameView_t View() {
        frameView_t view;
        std::memset(static_cast<void*>(&view), 0, sizeof(view));
        view.renderView.viewAxis = zkMat3(1, 0, 0, 0, 1, 0, 0, 0, 1);
        view.renderView.viewNumber = 1;
        return view;
    }

    RecordingModelSink sink;

private:
    zkModelOutputSink* savedSink = nullptr;
};

#endif
