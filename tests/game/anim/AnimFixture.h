#ifndef TESTS_GAME_ANIM_ANIMFIXTURE_H
#define TESTS_GAME_ANIM_ANIMFIXTURE_H

// Animation tests: md5anim texts written by the tests onto the test file
// system, a skeletal render model double the model definitions find by
// name, and a declaration manager that parses model definitions through a
// small declaration record. The game world fixture supplies the game.

#include <string>
#include <vector>

#include "game/anim/AnimManager.h"
#include "tests/game/GameWorldFixture.h"
#include "tests/game/anim/AnimDoubles.h"

namespace animtest {

// The fixture definitions plus model definitions added by a test, parsed on first use.
class AnimDecls : public FakeDeclManager {
public:
    std::map<std::string, std::unique_ptr<ModelDefRecord>> modelDefs;
    std::map<std::string, int> skins;
    // Effect declarations a test made itself, by name.
    std::map<std::string, const zkDecl*> effects;

    void AddModelDef(const std::string& name, const std::string& text);
    const zkDecl* FindType(zkDeclType type, const char* name, bool makeDefault) override;
    const zkDeclSkin* FindSkin(const char* name, bool makeDefault) override;
};

class AnimTest : public GameWorldTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes the md5anim file onto the test file system.
    static void AddAnimFile(const std::string& path, const AnimSpec& spec);
    // Registers a skeletal model with the given joints under the mesh name.
    SkeletonModel* AddMesh(const std::string& meshName, const std::vector<JointSpec>& joints);
    const zkDeclModelDef* ModelDef(const char* name);
    std::vector<std::string> Warnings() const { return TestHost().common.warnings; }

    SkeletonModels models;
    AnimDecls animDecls;
    zkRenderModelManager* previousModels = nullptr;
};

}  // namespace animtest

#endif
