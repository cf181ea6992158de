// Precaching what a spawn dictionary names, and the developer's Ogg batch.

#include <gtest/gtest.h>

#include "game/GameCVars.h"
#include "game/weapons/Weapon.h"
#include "tests/game/GameWorldFixture.h"
#include "tests/game/support/GuiManagerDouble.h"

namespace {

// Feeds spawn dictionaries to PrecacheDictMedia and checks which resources are asked for, in which
// order and with which notices. Precache builds the dictionary from key and value pairs, empties
// the declaration records and makes the call; the tests then read what the fakes for declarations,
// collision models, render models and GUIs wrote down. Precaching is switched on and forced
// caching off for every test, and a test that needs another value sets its own over it. The weapon
// test enters through CacheWeapon instead, and the build test passes no dictionary at all.
class GamePrecache : public GameWorldTest {
protected:
    void TearDown() override {
        // Tests point this global at a fake on their own stack, so it is cleared before the base
        // class takes the game down.
        renderModelManager = nullptr;
        GameWorldTest::TearDown();
    }
    ScopedCVarValue precache{com_precache, 1};
    ScopedCVarValue forceCache{sys_forceCache, 0};

    void Precache(std::initializer_list<std::pair<const char*, const char*>> pairs) {
        zkDict dict;
        for (const auto& pair : pairs) {
            dict.Set(pair.first, pair.second);
        }
        // Cleared after the dictionary is built and right before the call, so the records hold
        // what this one call asked for.
        decls.lookups.clear();
        decls.shown.clear();
        gameLocal.PrecacheDictMedia(&dict);
    }
};

TEST_F(GamePrecache, NothingIsPrecachedWhenPrecachingIsOffAndNoBuildIsMade) {
    // Overrides the fixture's value of 1 for this test alone.
    ScopedCVarValue off(com_precache, 0);
    Precache({{"model", "models/crate"}, {"snd_open", "door_open"}, {"def_debris", "light"}});
    EXPECT_TRUE(decls.lookups.empty());
    EXPECT_TRUE(collision.calls.empty());
}

TEST_F(GamePrecache, EachKindOfKeyAsksForItsResourceInTableOrder) {
    // Makes md_known a model definition, while models/crate stays undefined; the two values of
    // "model" keys thereby take different ways.
    decls.AddDefinitions(R"(modelDef md_known { "mesh" "x" })");
    FakeModelManager models;
    renderModelManager = &models;
    GuiManagerDouble guis;
    Precache({{"model", "md_known"},
              {"model_broken", "models/crate"},
              {"s_shader", "hum"},
              {"snd_open", "door_open"},
              {"gui2", "guis/panel.gui"},
              {"gui_parm3", "not a gui"},
              {"gui_noninteractive", "1"},
              {"texture", "textures/t"},
              {"mtr_detail", "a,b"},
              {"inv_icon", "icons/key"},
              {"fx_spark", "fx/spark"},
              {"smoke_trail", "smoke_fire-1"},
              {"smoke_puff", "smoke_fire"},
              {"smoke_odd", "-lead"},
              {"skin_damaged", "skins/dented"},
              {"def_debris", "light"},
              {"snd_empty", ""}});
    // Both values are first tried as model definitions. Only models/crate, which is none, goes on
    // to the collision and render model managers.
    EXPECT_EQ(decls.Lookups(DECL_MODELDEF), (std::vector<std::string>{"md_known", "models/crate"}));
    renderModelManager = nullptr;
    EXPECT_EQ(collision.calls, std::vector<std::string>{"LoadModel models/crate precache"})
        << "a model definition loads no model directly";
    EXPECT_EQ(models.found, std::vector<std::string>{"models/crate"});
    // The key snd_empty is missing here: an empty value asks for nothing.
    EXPECT_EQ(decls.Lookups(DECL_SOUND), (std::vector<std::string>{"hum", "door_open"}));
    // Pieces of a comma list are looked up last first, so "a,b" gives b and then a, between the
    // values of the single-name keys.
    EXPECT_EQ(decls.Lookups(DECL_MATERIAL), (std::vector<std::string>{"textures/t", "b", "a", "icons/key"}));
    EXPECT_EQ(decls.Lookups(DECL_FX), std::vector<std::string>{"fx/spark"});
    // A particle name ends at its first dash, so "smoke_fire-1" asks for smoke_fire. A dash in
    // front cuts nothing off, and "-lead" is asked for whole.
    EXPECT_EQ(decls.Lookups(DECL_PARTICLE), (std::vector<std::string>{"smoke_fire", "smoke_fire", "-lead"}));
    EXPECT_EQ(decls.Lookups(DECL_SKIN), std::vector<std::string>{"skins/dented"});
    // Of the three gui keys only gui2 names a GUI to load; gui_parm3 and gui_noninteractive are
    // passed over.
    EXPECT_EQ(guis.asked, std::vector<std::string>{"guis/panel.gui 100"}) << "loaded, shared";
    EXPECT_EQ(decls.Lookups(DECL_ENTITYDEF), std::vector<std::string>{"light"});
    // Models, GUIs, effects and skins announce themselves; sounds, materials, particles and entity
    // definitions are looked up without a notice.
    EXPECT_EQ(decls.shown,
              (std::vector<std::string>{"Precaching model md_known\n", "Precaching model models/crate\n",
                                        "Precaching gui guis/panel.gui\n", "Precaching fx fx/spark\n",
                                        "Precaching skin skins/dented\n"}));
}

TEST_F(GamePrecache, MaterialListsSplitLikeEveryOtherKeyList) {
    // A trailing comma adds no empty name; a quoted piece keeps its comma.
    Precache({{"mtr_trail", "a,b,"}, {"mtr_quoted", "'x,y',z"}});
    // Reversed again: "a,b," gives b, a, and the quoted list gives z, an empty name, then x,y. The
    // empty one is the piece between the closing quote and the comma after it.
    EXPECT_EQ(decls.Lookups(DECL_MATERIAL), (std::vector<std::string>{"b", "a", "z", "", "x,y"}));
}

TEST_F(GamePrecache, ThisGameAlsoPrecachesClipModelsAndBeams) {
    FakeModelManager models;
    renderModelManager = &models;
    Precache({{"clipmodel", "models/crate_clip"}, {"beam", "beams/laser.beam"}, {"beam_alt", "light"}});
    renderModelManager = nullptr;
    // A beam value ending in .beam is looked up as a beam and found as a model. "light" has no
    // such ending, so it is taken for an entity definition and never reaches the model manager.
    EXPECT_EQ(models.found, (std::vector<std::string>{"models/crate_clip", "beams/laser.beam"}));
    EXPECT_EQ(decls.shown,
              (std::vector<std::string>{"Precaching clipmodel: models/crate_clip\n", "Precaching beam beams/laser.beam\n",
                                        "Precaching beam entityDef light\n"}));
    EXPECT_EQ(decls.Lookups(DECL_BEAM), std::vector<std::string>{"beams/laser.beam"});
    EXPECT_EQ(decls.Lookups(DECL_ENTITYDEF), std::vector<std::string>{"light"});
}

// The collision manager of the fixture, noting which models are asked for as trace models.
class TraceModelRecorder : public FakeCollisionModelManager {
public:
    std::vector<std::string> asked;
    bool TrmFromModel(const char* reserved, const char* modelName, zkTraceModel& trm) override {
        // Noted before the base class is asked, so a shape that fails to load is recorded too, and
        // the result is passed on unchanged.
        asked.emplace_back(modelName);
        return FakeCollisionModelManager::TrmFromModel(reserved, modelName, trm);
    }
};

// A weapon's precache loads its brass's collision shape (the clip model, else the model) and its GUI; a brass or
// weapon definition that does not exist asks for nothing.
TEST_F(GamePrecache, AWeaponPrecachesItsBrassShapeAndItsGui) {
    decls.AddDefinitions(R"(entityDef brass_clipped { "clipmodel" "models/brass_clip" "model" "models/brass" }
entityDef brass_plain { "model" "models/brass" }
entityDef weapon_clipped_brass { "def_ejectBrass" "brass_clipped" "gui" "guis/gun.gui" }
entityDef weapon_plain_brass { "def_ejectBrass" "brass_plain" }
entityDef weapon_lost_brass { "def_ejectBrass" "brass_nowhere" })");
    TraceModelRecorder shapes;
    // The recorder lives on this stack, so the fixture's manager is kept and put back at the end.
    // The checks in the loop are EXPECTs, which do not return early and skip that.
    zkCollisionModelManager* const previous = collisionModelManager;
    collisionModelManager = &shapes;
    GuiManagerDouble guis;
    const struct {
        const char* weapon;
        std::vector<std::string> shapes;
        std::vector<std::string> guis;
    } cases[] = {
        {"weapon_clipped_brass", {"models/brass_clip"}, {"guis/gun.gui 101"}},
        {"weapon_plain_brass", {"models/brass"}, {}},
        {"weapon_lost_brass", {}, {}},
        {"weapon_nowhere", {}, {}},
    };
    for (const auto& c : cases) {
        // Both records are emptied for each weapon; otherwise the last two rows, which expect
        // nothing, would see the names of the rows before.
        shapes.asked.clear();
        guis.asked.clear();
        zkWeapon::CacheWeapon(c.weapon);
        EXPECT_EQ(shapes.asked, c.shapes) << c.weapon;
        EXPECT_EQ(guis.asked, c.guis) << "loaded, not unique, shared: " << c.weapon;
    }
    collisionModelManager = previous;
}

TEST_F(GamePrecache, ABuildWritesTheOggBatchWithTheSizesOfTheShakeSounds) {
    TestHost().cvarSystem.Set("com_makingBuild", "1");
    TestHost().cvarSystem.Set("fs_savepath", "/save");
    // 3000 bytes count as 2 kB, since the division by 1024 drops the rest. sound/gone.wav is left
    // out of the file system on purpose and is listed with -1 kB, while the total still reads 2
    // kB.
    TestHost().fileSystem.AddFile("sound/rumble.wav", std::string(3000, 'q'));
    gameLocal.shakeSounds.Append("sound/rumble.wav");
    gameLocal.shakeSounds.Append("sound/gone.wav");
    // No dictionary is needed: with com_makingBuild set, the call writes the batch from the sounds
    // gathered so far and then empties the shake list.
    gameLocal.PrecacheDictMedia(nullptr);
    // Slashes in the sound names turn into backslashes and each line ends in \r\n, as a Windows
    // batch file has them. Groups without sounds still print their 0 kB line.
    EXPECT_EQ(TestHost().fileSystem.Contents("makeogg.bat"),
              "echo \"sound\\rumble.wav\" (2 kB)\r\n"
              "echo \"sound\\gone.wav\" (-1 kB)\r\n"
              "echo 2 kB in shake sounds\r\n\r\n\r\n"
              "echo 0 kB in miscellaneous skipped sounds\r\n\r\n\r\n"
              "echo 0 kB in pre-existing OGG sounds\r\n\r\n\r\n"
              "\r\n\r\necho 0 kB in OGG sounds\r\n\r\n\r\n");
    EXPECT_EQ(gameLocal.shakeSounds.Num(), 0);

    // The build setting is still on, so the second call tries to write again; a refused file ends
    // in a warning, not an error.
    TestHost().fileSystem.refuseWrites = true;
    gameLocal.PrecacheDictMedia(nullptr);
    EXPECT_EQ(TestHost().common.warnings.back(), "Couldn't open makeogg.bat");
}

}  // namespace
