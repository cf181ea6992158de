#ifndef TESTS_GAME_FXFIXTURE_H
#define TESTS_GAME_FXFIXTURE_H

// The tiny map with effect declarations parsed from tests/data/game/fx,
// the "func_fx" and teleporter entity definitions, and a pinned random seed.

#include <map>
#include <memory>
#include <string>

#include "framework/decl/types/DeclFX.h"
#include "game/entity/EntityFx.h"
#include "tests/game/GameWorldFixture.h"
#include "tests/game/support/NamedDecl.h"

// Effect declarations by name, parsed from fixture text; lookups of other types go to the definitions.
class FxDecls : public FakeDeclManager {
public:
    // Effects are numbered from here, so an index below it names no effect.
    static constexpr int FIRST_FX_INDEX = 6;

    void AddFx(const std::string& name, const std::string& text) {
        auto& entry = fx[name];
        const int index = static_cast<int>(fx.size()) - 1 + FIRST_FX_INDEX;
        entry.base = std::make_unique<NamedDeclBase>(name, DECL_FX, index, false);
        entry.decl = std::make_unique<zkDeclFX>();
        entry.decl->base = entry.base.get();
        entry.decl->Parse(text.c_str(), static_cast<int>(text.size()));
    }
    const zkDecl* FindType(zkDeclType type, const char* name, bool makeDefault) override {
        if (type != DECL_FX) {
            return FakeDeclManager::FindType(type, name, makeDefault);
        }
        const auto found = fx.find(name);
        return found != fx.end() ? found->second.decl.get() : nullptr;
    }
    int GetNumDecls(zkDeclType type) override {
        return type == DECL_FX ? static_cast<int>(fx.size()) + FIRST_FX_INDEX : FakeDeclManager::GetNumDecls(type);
    }
    const zkDecl* DeclByIndex(zkDeclType type, int index, bool forceParse) override {
        if (type != DECL_FX) {
            return FakeDeclManager::DeclByIndex(type, index, forceParse);
        }
        for (const auto& [name, entry] : fx) {
            if (entry.decl->GetIndex() == index) {
                return entry.decl.get();
            }
        }
        return nullptr;
    }

private:
    struct Entry {
        std::unique_ptr<NamedDeclBase> base;
        std::unique_ptr<zkDeclFX> decl;
    };
    std::map<std::string, Entry> fx;
};

class FxWorldTest : public GameWorldTest {
protected:
    void SetUp() override {
        GameWorldTest::SetUp();
        StartGame();
        fxDecls.AddDefinitions(ReadTestData("game/def/test.def"));
        fxDecls.AddDefinitions("entityDef func_fx { \"spawnclass\" \"wqEntityFx\" }\n"
                               "entityDef func_teleporter { \"spawnclass\" \"zkTeleporter\" }\n"
                               "entityDef func_fx_plain { \"spawnclass\" \"zkEntityFx\" }\n");
        fxDecls.AddFx("fx/test", ReadTestData("game/fx/test.fx"));
        declManager = &fxDecls;
        gameLocal.InitFromMap("maps/tiny", &renderWorld, &soundWorld, false, false, 0);
        gameLocal.random = 1234;
    }
    void TearDown() override {
        declManager = &decls;
        GameWorldTest::TearDown();
    }

    zkEntity* Spawn(const char* classname, std::initializer_list<std::pair<const char*, const char*>> keys) {
        zkDict args;
        args.Set("classname", classname);
        for (const auto& key : keys) {
            args.Set(key.first, key.second);
        }
        zkEntity* ent = nullptr;
        EXPECT_TRUE(gameLocal.SpawnEntityDef(args, &ent));
        return ent;
    }
    // Runs frames until the game time reaches the time.
    void RunUntil(int time) {
        while (gameLocal.time < time) {
            Frame();
        }
    }
    // Whether the entity of the handle still exists.
    static bool Alive(int handle) { return gameLocal.EntityForHandle(handle) != nullptr; }

    FxDecls fxDecls;
};

#endif
