// Opening an entity's editor hands the engine's tool hook the tool flags of
// the entity's kind and the entity's own spawn arguments.

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "game/entity/Entity.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/world/Speaker.h"
#include "tests/game/GameWorldFixture.h"

namespace {

class EntityEditor : public GameWorldTest {
protected:
    // A failed spawn is reported but does not stop the test, so the result may be null.
    zkEntity* SpawnDef(const char* classname, const char* name) {
        zkDict args;
        args.Set("classname", classname);
        args.Set("name", name);
        zkEntity* ent = nullptr;
        EXPECT_TRUE(gameLocal.SpawnEntityDef(args, &ent)) << classname;
        return ent;
    }

    // With no hook recorded it returns zero flags and a null dictionary instead of reading the
    // back of an empty list.
    static std::pair<int, const zkDict*> LastToolHook() {
        const auto& hooks = TestHost().common.toolHooks;
        return hooks.empty() ? std::pair<int, const zkDict*>{0, nullptr} : hooks.back();
    }
};

TEST_F(EntityEditor, EachKindPassesItsToolFlagAndItsSpawnArguments) {
    StartTinyMap();
    zkEntity* light = SpawnDef("light", "edited_lamp");
    zkEntity* statik = SpawnDef("func_static", "statue");
    zkDict args;
    args.Set("name", "speaker");
    zkEntity* sound = gameLocal.SpawnEntityType(zkSound::Type, &args);
    ASSERT_NE(sound, nullptr);
    // One row is one opening: the entity, the value of g_editEntityMode and the flags expected.
    // The light gives 32 in mode 1 and 64 in modes 0 and 2, so its flags depend on the mode.
    struct Case {
        zkEntity* ent;
        int editMode;
        int flags;
    };
    const Case cases[] = {
        {light, 1, 32}, {light, 0, 64}, {light, 2, 64}, {statik, 1, 512}, {sound, 0, 64},
    };
    for (const Case& c : cases) {
        // Lives for one pass of the loop, so each row starts from the original mode.
        const ScopedCVarValue mode(g_editEntityMode, c.editMode);
        // Empties the record, so that a size of 1 below means this one call opened exactly one
        // tool.
        TestHost().common.Clear();
        c.ent->OpenEditor();
        ASSERT_EQ(TestHost().common.toolHooks.size(), 1u) << c.ent->GetName();
        EXPECT_EQ(LastToolHook().first, c.flags) << c.ent->GetName() << " in mode " << c.editMode;
        // Compares addresses: the hook must get the entity's own dictionary, not a copy with the
        // same keys.
        EXPECT_EQ(LastToolHook().second, &c.ent->spawnArgs) << c.ent->GetName();
    }
    TestHost().common.Clear();
    SpawnDef("info_plain", "plain")->OpenEditor();
    EXPECT_TRUE(TestHost().common.toolHooks.empty()) << "a plain entity has no tool";
}

}  // namespace
