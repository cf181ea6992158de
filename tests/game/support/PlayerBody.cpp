// The skeleton the fixture's player definition names ("models/player"):
// the hips, chest and head joints its "bone_" keys name and the model
// view's "camera". The fake declaration managers of this program find its
// model definition; it is parsed once against the mesh, so the model
// managers tests install need not know the mesh, and it lives as long as
// the program.

#include <cstring>
#include <memory>

#include "game/GameLocal.h"
#include "renderer/model/RenderModel.h"
#include "tests/game/anim/AnimDoubles.h"

extern const zkDecl* (*fakeModelDefSource)(const char* name);

namespace {

constexpr const char* PLAYER_MODEL_DEF = "models/player";
constexpr const char* PLAYER_MESH = "models/player.md5mesh";

struct PlayerBody {
    PlayerBody() : record(new animtest::ModelDefRecord(PLAYER_MODEL_DEF, "{ mesh models/player.md5mesh }")) {
        models.models[PLAYER_MESH] = std::make_unique<animtest::SkeletonModel>(
            PLAYER_MESH, std::vector<animtest::JointSpec>{{"origin", -1, 0, 0}, {"hips", 0, 0, 0}, {"chest", 1, 0, 0},
                                                          {"head", 2, 0, 0}, {"camera", 3, 0, 0}});
        zkRenderModelManager* saved = renderModelManager;
        renderModelManager = &models;
        record->EnsureParsed();
        renderModelManager = saved;
    }

    animtest::SkeletonModels models;
    animtest::ModelDefRecord* record;
};

const zkDecl* PlayerModelDef(const char* name) {
    if (std::strcmp(name, PLAYER_MODEL_DEF) != 0) {
        return nullptr;
    }
    // Built at the first request and kept to the end: later fixtures reuse the parsed definition.
    static PlayerBody* body = new PlayerBody;
    return body->record->object;
}

const bool installed = [] {
    fakeModelDefSource = PlayerModelDef;
    return true;
}();

}  // namespace
