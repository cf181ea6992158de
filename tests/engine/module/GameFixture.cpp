// A game module for the binding tests: the engine's side binds it exactly as
// it will bind the game. Built in variants (see CMakeLists.txt): a good one,
// one answering another version, one without the export and one whose
// record holds no game object.

#include "framework/Common.h"
#include "framework/GameAPI.h"
#include "framework/standins/GameStandin.h"

namespace {

// The import record's 13 interface pointers.
constexpr int IMPORT_POINTER_COUNT = 13;

gameAPIImports_t imported{};

class zkFixtureGame : public zkGame {
public:
    void Init() override { Say("fixture game: Init\n"); }
    void Shutdown() override { Say("fixture game: Shutdown\n"); }

private:
    static void Say(const char* text) {
        if (imported.common != nullptr) {
            imported.common->Printf("%s", text);
        }
    }
};

class zkFixtureGameEdit : public zkGameEdit {};

[[maybe_unused]] zkFixtureGame fixtureGame;
zkFixtureGameEdit fixtureGameEdit;
#ifdef FIXTURE_WITHOUT_GAME
[[maybe_unused]] gameAPIExports_t exportRecord{FIXTURE_API_VERSION, nullptr, &fixtureGameEdit};
#else
[[maybe_unused]] gameAPIExports_t exportRecord{FIXTURE_API_VERSION, &fixtureGame, &fixtureGameEdit};
#endif

}  // namespace

#ifndef FIXTURE_WITHOUT_EXPORT
// Keeps the record and reports every import pointer, in record order, so the
// tests can compare them with the engine's objects.
extern "C" __attribute__((visibility("default"))) gameAPIExports_t* GetGameAPI(gameAPIImports_t* imports) {
    imported = *imports;
    imports->common->Printf("fixture import version %d\n", imports->version);
    void* const* pointers = reinterpret_cast<void* const*>(&imports->sys);
    for (int i = 0; i < IMPORT_POINTER_COUNT; i++) {
        imports->common->Printf("fixture import %d %p\n", i, pointers[i]);
    }
    return &exportRecord;
}
#endif
