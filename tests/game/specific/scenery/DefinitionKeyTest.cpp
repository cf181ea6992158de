// Entities that spawn another from a definition key: an empty key stops the
// spawn with an error that names the entity and the key it lacks.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "game/specific/defences/SecurityEye.h"
#include "game/specific/scenery/Egg.h"
#include "game/specific/scenery/Mine.h"
#include "game/specific/scenery/Pod.h"
#include "tests/game/specific/scenery/SceneryFixture.h"

// Runs six spawning actions that each lack one definition key and checks the text of the
// zkException that comes out. The table stores the actions as callables, so nothing spawns until
// the loop reaches a row. ErrorOf turns the exception into a string, and the expectations search
// it for the error phrase, the entity name and the key.
extern const zkEventDef EV_Activate;

namespace {

class DefinitionKeys : public scenerytest::SceneryWorld {
protected:
    // The error the action raises, "" when it raises none.
    static std::string ErrorOf(const std::function<void()>& action) {
        // An action that throws nothing yields "", in which all three searches fail, so a missing
        // error cannot pass unnoticed.
        try {
            action();
        } catch (const zkException& error) {
            return error.error;
        }
        return "";
    }
};

TEST_F(DefinitionKeys, AnEmptyDefinitionKeyNamesTheEntityAndTheKey) {
    const Keys box = {{"origin", "0 0 100"}, {"mins", "-8 -8 -8"}, {"maxs", "8 8 8"}};
    auto with = [&box](const char* name, Keys extra = {}) {
        Keys keys = box;
        keys.emplace_back("name", name);
        keys.insert(keys.end(), extra.begin(), extra.end());
        return keys;
    };
    // The mine row turns DetonateOnCollision on because a plain mine spawns without def_trigger
    // and raises no error.
    const struct {
        const char* name;
        const char* key;
        std::function<void()> spawn;
    } cases[] = {
        {"eye_base", "def_eye", [&] { SpawnNamed<wqSecurityEyeBase>(with("eye_base")); }},
        {"eye", "def_trigger", [&] { SpawnNamed<wqSecurityEye>(with("eye")); }},
        {"mine", "def_trigger",
         [&] { SpawnNamed<wqMine>(with("mine", {{"DetonateOnCollision", "1"}, {"clipmodel", "models/test_box4"}, {"nodrop", "1"}, {"gravity", "0"}})); }},
        {"field", "def_mine", [&] { SpawnNamed<wqMineSpawner>(with("field"))->Event_SpawnMine(); }},
        {"pods", "def_pod", [&] { SpawnNamed<wqPodSpawner>(with("pods"))->Event_SpawnMine(); }},
        {"layer", "def_egg",
         [&] { SpawnNamed<wqEggSpawner>(with("layer"))->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(nullptr)); }},
    };
    for (const auto& c : cases) {
        const std::string error = ErrorOf(c.spawn);
        EXPECT_NE(error.find("Invalid object name"), std::string::npos) << c.name << ": " << error;
        // The quotes are part of the search: a bare eye would also be found inside eye_base or
        // def_eye.
        EXPECT_NE(error.find(std::string("'") + c.name + "'"), std::string::npos) << c.name << ": " << error;
        EXPECT_NE(error.find(std::string("'") + c.key + "'"), std::string::npos) << c.name << ": " << error;
    }
}

}  // namespace
