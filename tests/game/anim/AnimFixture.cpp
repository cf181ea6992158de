/*
 * Puts doubles in place of the global render model and declaration managers around each animation
 * test, so that definitions, meshes and md5anim texts come from what the test registers. ModelDef
 * asks the declaration manager, whose FindType parses a registered definition when it is looked up
 * and passes names it does not hold to the fake base. TearDown drops the definitions before the
 * anim manager shuts down, and puts the previous model manager back last.
 */
#include "tests/game/anim/AnimFixture.h"

#include "framework/DeclManager.h"

namespace animtest {

void AnimDecls::AddModelDef(const std::string& name, const std::string& text) {
    modelDefs[name] = std::make_unique<ModelDefRecord>(name, text);
}

const zkDecl* AnimDecls::FindType(zkDeclType type, const char* name, bool makeDefault) {
    if (type == DECL_FX && effects.count(name) != 0) {
        return effects.at(name);
    }
    if (type != DECL_MODELDEF) {
        return FakeDeclManager::FindType(type, name, makeDefault);
    }
    auto found = modelDefs.find(name);
    if (found == modelDefs.end()) {
        return FakeDeclManager::FindType(type, name, makeDefault);
    }
    found->second->EnsureParsed();
    return found->second->object;
}

const zkDeclSkin* AnimDecls::FindSkin(const char* name, bool) {
    auto found = skins.find(name);
    // The pointer is the address of an int in the map. It serves as a non-null identity to compare
    // and must not be read as a skin.
    return found != skins.end() ? reinterpret_cast<const zkDeclSkin*>(&found->second) : nullptr;
}

void AnimTest::SetUp() {
    GameWorldTest::SetUp();
    previousModels = renderModelManager;
    renderModelManager = &models;
    declManager = &animDecls;
    animDecls.AddDefinitions(ReadTestData("game/def/test.def"));
    animManager.Shutdown();
    TestHost().common.Clear();
}

void AnimTest::TearDown() {
    animDecls.modelDefs.clear();
    animManager.Shutdown();
    renderModelManager = previousModels;
    GameWorldTest::TearDown();
}

void AnimTest::AddAnimFile(const std::string& path, const AnimSpec& spec) {
    TestHost().fileSystem.AddFile(path, spec.Text());
}

SkeletonModel* AnimTest::AddMesh(const std::string& meshName, const std::vector<JointSpec>& joints) {
    auto model = std::make_unique<SkeletonModel>(meshName, joints);
    SkeletonModel* added = model.get();
    models.models[meshName] = std::move(model);
    return added;
}

const zkDeclModelDef* AnimTest::ModelDef(const char* name) {
    return static_cast<const zkDeclModelDef*>(declManager->FindType(DECL_MODELDEF, name, false));
}

}  // namespace animtest
