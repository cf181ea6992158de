#ifndef TESTS_GAME_SPECIFIC_WORLDPIECESFIXTURE_H
#define TESTS_GAME_SPECIFIC_WORLDPIECESFIXTURE_H

// The small animated world pieces on the tiny map: one skeletal model
// "blob" with an anim of known length for every name those pieces look up
// ("move" travels 48 units along x per second, the rest stand still), a
// model "blob_bare" with none of them, sound shaders found by name, a sound
// world whose emitters note every start, moveables from test boxes, and the
// entity definitions (triggers, damage, movables) the pieces spawn.

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/GameLocal.h"
#include "tests/game/anim/AnimFixture.h"
#include "tests/game/specific/world/RecordingSound.h"
#include "tests/game/support/BoxTrmCollision.h"
#include "tests/game/support/DataSetText.h"
#include "tests/game/support/NamedDecl.h"

namespace worldpieces {

using Keys = std::vector<std::pair<const char*, const char*>>;

// Anim lengths in ms (frames at 24 per second).
constexpr int IDLE_MS = 1000;
constexpr int PAIN_MS = 500;
constexpr int PULSE_MS = 250;
constexpr int TRIGGER_MS = 375;
constexpr int PULLIN_MS = 250;
constexpr int STICKOUT_MS = 250;
constexpr int RESET_MS = 750;
constexpr int PAINIDLE_MS = 1000;
constexpr int SPEW_MS = 500;
constexpr int DEATH_MS = 500;
constexpr int INITIAL_MS = 250;
constexpr int MOVE_MS = 1000;
constexpr float MOVE_TRAVEL = 48.0f;

const char* const PIECE_DEFS = R"(
entityDef organ_trigger { "spawnclass" "wqTrigger" }
entityDef vomit_volume { "spawnclass" "wqTrigger" }
entityDef damage_sting { "damage" "2" }
entityDef damage_vomit { "damage" "3" }
entityDef damage_lethal { "damage" "1000" }
entityDef damage_light { "damage" "5" }
entityDef damage_splash { "damage" "1" "liquid_disturbance" "10" "liquid_bounds_expand" "4" }
entityDef vomit_chunk { "spawnclass" "zkMoveable" "clipmodel" "models/test_box4" "nodrop" "1" }
entityDef projectile_driver { "spawnclass" "wqAnimDriven" "model" "blob" "mins" "-2 -2 -2" "maxs" "2 2 2" }
entityDef vomit_lump { "spawnclass" "zkMoveable" "clipmodel" "models/test_box2" "nodrop" "1" }
)";

// Sound shaders for every name a test lists, on top of the model definitions.
class PieceDecls : public animtest::AnimDecls {
public:
    std::vector<std::string> soundShaders;

    const zkSoundShader* FindSoundShader(const char* name, bool) override {
        bool known = false;
        for (const std::string& shader : soundShaders) {
            known = known || shader == name;
        }
        if (!known) {
            return nullptr;
        }
        auto& decl = made[name];
        if (!decl) {
            decl = std::make_unique<NamedDecl>(name, DECL_SOUND, static_cast<int>(made.size()), false);
        }
        return reinterpret_cast<const zkSoundShader*>(&decl->decl);
    }

private:
    std::map<std::string, std::unique_ptr<NamedDecl>> made;
};

// Test boxes for moveables, and a clip model counted as touching whatever its
// bounds touch (the fixture's collision answers no contents of its own).
class OverlapCollision : public BoxTrmCollision {
public:
    using BoxTrmCollision::BoxTrmCollision;
    int Contents(const zkVec3&, const zkTraceModel*, const zkMat3&, int contentMask, zkCollisionModel*,
                 const zkVec3&, const zkMat3&) override {
        return contentMask;
    }
};

class WorldPiecesTest : public animtest::AnimTest {
protected:
    void SetUp() override {
        AnimTest::SetUp();
        struct animFile_t {
            const char* name;
            int lengthMs;
            float travel;
        };
        const animFile_t anims[] = {
            {"idle", IDLE_MS, 0.0f},         {"pain", PAIN_MS, 0.0f},       {"pulse", PULSE_MS, 0.0f},
            {"trigger", TRIGGER_MS, 0.0f},   {"pullin", PULLIN_MS, 0.0f},   {"stickout", STICKOUT_MS, 0.0f},
            {"reset", RESET_MS, 0.0f},       {"painidle", PAINIDLE_MS, 0.0f}, {"spew", SPEW_MS, 0.0f},
            {"death", DEATH_MS, 0.0f},       {"initial", INITIAL_MS, 0.0f}, {"move", MOVE_MS, MOVE_TRAVEL},
        };
        std::string def = "{ mesh models/blob.md5mesh\n";
        for (const animFile_t& anim : anims) {
            const std::string path = std::string("models/blob_") + anim.name + ".md5anim";
            AddAnimFile(path, animtest::MakeWalk(anim.lengthMs * 24 / 1000 + 1, anim.travel));
            def += std::string("  anim ") + anim.name + " " + path + "\n";
        }
        AddMesh("models/blob.md5mesh", animtest::MakeWalk(2, 0.0f).joints);
        pieceDecls.AddDefinitions(ReadTestData("game/def/test.def"));
        pieceDecls.AddDefinitions(PIECE_DEFS);
        // A cilium's default sting: the data set's own, which the cilia of its maps deal.
        pieceDecls.AddDefinitions("entityDef damage_cilia " +
                                  DeclBlock(DataSetFile("def/props_game.def"), "entityDef", "damage_cilia"));
        pieceDecls.AddModelDef("blob", def + "}");
        pieceDecls.AddModelDef("blob_bare", "{ mesh models/blob.md5mesh\n}");
        declManager = &pieceDecls;
        previousCollision = collisionModelManager;
        boxes = std::make_unique<OverlapCollision>(collisionModelManager);
        collisionModelManager = boxes.get();
    }

    void TearDown() override {
        collisionModelManager = previousCollision;
        // As the animation fixture does with its own: the definitions go before the anims they point at.
        pieceDecls.modelDefs.clear();
        AnimTest::TearDown();
    }

    // Starts the game on the tiny map with the recording sound world.
    void Begin(bool multiplayer = false) {
        StartGame();
        gameLocal.InitFromMap("maps/tiny", &renderWorld, &sounds, multiplayer, false, 0);
    }

    template <class T>
    T* Spawn(const Keys& keys) {
        zkDict args;
        for (const auto& [key, value] : keys) {
            args.Set(key, value);
        }
        // No player watches the tiny map here; pieces that think must not fall asleep.
        if (args.FindKey("neverDormant") == nullptr) {
            args.Set("neverDormant", "1");
        }
        if (args.FindKey("name") == nullptr) {
            args.Set("name", ("piece" + std::to_string(gameLocal.spawnCounter)).c_str());
        }
        zkEntity* ent = gameLocal.SpawnEntityType(T::Type, &args);
        EXPECT_NE(ent, nullptr);
        return static_cast<T*>(ent);
    }

    void RunUntil(int time) {
        while (gameLocal.time < time) {
            Frame();
        }
    }
    void RunFor(int ms) { RunUntil(gameLocal.time + ms); }

    // Every sound start on the entity as "<shader>@<channel>/<flags>", in order.
    static std::vector<std::string> Starts(zkEntity* ent) {
        auto* emitter = static_cast<RecordingEmitter*>(ent->GetSoundEmitter());
        return emitter != nullptr ? emitter->starts : std::vector<std::string>{};
    }
    static std::vector<int> Stops(zkEntity* ent) {
        auto* emitter = static_cast<RecordingEmitter*>(ent->GetSoundEmitter());
        return emitter != nullptr ? emitter->stops : std::vector<int>{};
    }
    static int CurrentAnim(zkEntity* ent) {
        const zkAnimBlend* blend = ent->GetAnimator()->CurrentAnim(ANIMCHANNEL_ALL);
        return blend != nullptr ? blend->AnimNum() : 0;
    }
    static int Anim(zkEntity* ent, const char* name) { return ent->GetAnimator()->GetAnim(name); }

    // The saved game loaded over the tiny map; "" when it loads, else the error.
    std::string SaveAndLoad() {
        const std::string bytes = Save();
        zkFile_Memory file("save", bytes.data(), static_cast<int>(bytes.size()));
        try {
            return gameLocal.InitFromSaveGame("maps/tiny", &renderWorld, &sounds, &file) ? "" : "load refused";
        } catch (const zkException& error) {
            return error.error;
        }
    }

    RecordingSoundWorld sounds;
    PieceDecls pieceDecls;

private:
    zkCollisionModelManager* previousCollision = nullptr;
    std::unique_ptr<OverlapCollision> boxes;
};

}  // namespace worldpieces

#endif
