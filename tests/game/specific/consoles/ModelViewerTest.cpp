// The model viewer console over two definitions (one with a model
// declaration, one with "anim " keys), its GUI commands, its errors and
// the viewed model that turns.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "baselib/core/Exception.h"
#include "baselib/parse/Lexer.h"
#include "game/GameCVars.h"
#include "game/anim/AnimBlend.h"
#include "game/anim/DeclModelDef.h"
#include "renderer/model/RenderModel.h"
#include "game/specific/consoles/ModelViewer.h"
#include "tests/game/anim/AnimFixture.h"
#include "tests/game/specific/consoles/ConsoleFixture.h"

namespace animtest {
namespace {

// Runs a model viewer against a viewed model in a tiny map and checks what both of them show. The
// fixture registers meshes, anim files and definitions first; a test that checks the display then
// spawns the stand, spawns a viewer that targets it, and runs a frame. Commands go in as single
// words through the viewer's GUI handler. Their outcome is read in three places: the viewer's own
// indices, the values in its GUI, and the model, anim and yaw of the stand.
const char* const VIEWER_FIGURE =
    "{ mesh models/viewer.md5mesh\n"
    "  anim idle models/viewer_idle.md5anim\n"
    "  anim walk models/viewer_walk.md5anim\n"
    "}";

// view_figure carries both "model" and "model_view", so a viewer that read the wrong key would
// list "unused". The last two each lack something a viewer needs: view_modelless has no model, and
// view_still has no "anim " keys and no model declaration to take anims from.
const char* const VIEWER_DEFS =
    "entityDef view_figure { \"spawnclass\" \"zkEntity\" \"model\" \"unused\" \"model_view\" \"viewer_figure\" }\n"
    "entityDef view_box { \"spawnclass\" \"zkEntity\" \"model\" \"models/viewbox\""
    " \"anim wave\" \"models/wave.md5anim\" \"anim bow\" \"models/bow.md5anim\" }\n"
    "entityDef view_modelless { \"spawnclass\" \"zkEntity\" }\n"
    "entityDef view_still { \"spawnclass\" \"zkEntity\" \"model\" \"models/viewbox\" }\n";

class ModelViewers : public AnimTest {
protected:
    void SetUp() override {
        AnimTest::SetUp();
        const AnimSpec idle = MakeTwelveJointAnim(25, 0.0f, 0.0f);
        AddMesh("models/viewer.md5mesh", idle.joints);
        AddMesh("models/viewbox", {});
        AddAnimFile("models/viewer_idle.md5anim", idle);
        AddAnimFile("models/viewer_walk.md5anim", MakeTwelveJointAnim(25, 1.0f, 16.0f));
        animDecls.AddModelDef("viewer_figure", VIEWER_FIGURE);
        animDecls.AddDefinitions(VIEWER_DEFS);
        StartTinyMap();
        // Has to happen before a viewer is spawned, as the viewer's "gui" key must yield a
        // ConsoleGui for the cast in Gui() to hold.
        guiManager.Install();
    }

    wqViewedModel* SpawnStand(const char* name) {
        zkDict args;
        args.Set("name", name);
        args.Set("origin", "64 0 0");
        return static_cast<wqViewedModel*>(gameLocal.SpawnEntityType(wqViewedModel::Type, &args));
    }

    // Spawn errors of the viewer pass through to the caller as exceptions. The stand has to be
    // spawned before this call, since the targets are collected at once and a name that is not in
    // the map yet cannot be found.
    wqModelToggle* SpawnViewer(const std::vector<std::pair<const char*, const char*>>& keys) {
        zkDict args;
        args.Set("gui", "guis/viewer.gui");
        args.Set("noHawkTarget", "1");
        for (const auto& [key, value] : keys) {
            args.Set(key, value);
        }
        auto* viewer = static_cast<wqModelToggle*>(gameLocal.SpawnEntityType(wqModelToggle::Type, &args));
        if (viewer != nullptr) {
            viewer->CollectTargets();
        }
        return viewer;
    }

    static ConsoleGui* Gui(zkEntity* ent) { return static_cast<ConsoleGui*>(ent->renderEntity.gui[0]); }

    // Hands the viewer a single word, with no entity behind it. True means the viewer acted on the
    // word, false that it left the word for others.
    static bool Command(wqModelToggle* viewer, const char* word) {
        zkLexer lexer;
        lexer.LoadMemory(word, static_cast<int>(std::strlen(word)), "command", 1);
        return viewer->HandleSingleGuiCommand(nullptr, &lexer);
    }

    static std::string PlayingOn(zkEntity* ent) {
        zkAnimBlend* blend = ent->GetAnimator()->CurrentAnim(0);
        return blend != nullptr && blend->AnimNum() != 0 ? blend->AnimName() : "";
    }

    // The model the stand shows: its model definition, else its render model.
    static std::string Shown(zkEntity* ent) {
        if (const zkDeclModelDef* def = ent->GetAnimator()->ModelDef(); def != nullptr) {
            return def->GetName();
        }
        return ent->renderEntity.hModel != nullptr ? ent->renderEntity.hModel->Name() : "";
    }

    // The turn between two yaws, in degrees within -180..180.
    static float YawTurn(float from, float to) {
        // From 170 to -160 the difference is -330; adding 360 gives 30, the short way round.
        // Without this, a stand whose yaw crosses the wrap would seem to turn backwards by almost
        // a full circle.
        float turn = to - from;
        while (turn > 180.0f) {
            turn -= 360.0f;
        }
        while (turn < -180.0f) {
            turn += 360.0f;
        }
        return turn;
    }

    // The yaw of the stand's physics, in degrees.
    static float Yaw(zkEntity* ent) { return ent->GetPhysics()->GetAxis().ToAngles().yaw; }

    ConsoleGuiManager guiManager;
    // Displays stand outside every player's view; they must think anyway.
    ScopedCVarValue noDormant{g_nodormant, 1};
};

// The second key is in capitals and still counts, so the "defentity" prefix is matched without
// regard to case. Anim names come from the model declaration for the first definition, and for the
// second from what follows "anim " in the key, in the order they are written.
TEST_F(ModelViewers, TwoDefinitionsGiveTwoModelsWithTheirAnims) {
    SpawnStand("stand");
    wqModelToggle* viewer =
        SpawnViewer({{"target", "stand"}, {"defentity1", "view_figure"}, {"DEFENTITY2", "view_box"}});
    ASSERT_EQ(viewer->NumModels(), 2);
    const wqViewerModel& figure = viewer->GetModel(0);
    EXPECT_STREQ(figure.modelName.c_str(), "viewer_figure") << "\"model_view\" wins over \"model\"";
    ASSERT_EQ(figure.animNames.Num(), 2);
    EXPECT_STREQ(figure.animNames[0].c_str(), "idle");
    EXPECT_STREQ(figure.animNames[1].c_str(), "walk");
    EXPECT_STREQ(figure.animFiles[0].c_str(), "models/viewer_idle.md5anim");
    EXPECT_STREQ(figure.animFiles[1].c_str(), "models/viewer_walk.md5anim");
    const wqViewerModel& box = viewer->GetModel(1);
    EXPECT_STREQ(box.modelName.c_str(), "models/viewbox");
    ASSERT_EQ(box.animNames.Num(), 2);
    EXPECT_STREQ(box.animNames[0].c_str(), "wave");
    EXPECT_STREQ(box.animFiles[1].c_str(), "models/bow.md5anim");
}

TEST_F(ModelViewers, CommandsStepThroughModelsAndAnimsAndShowThemOnTheTargets) {
    wqViewedModel* stand = SpawnStand("stand");
    wqModelToggle* viewer = SpawnViewer({{"target", "stand"}, {"defentity1", "view_figure"}, {"defentity2", "view_box"}});
    Frame();
    EXPECT_EQ(Gui(viewer)->strings["modelname"], "viewer_figure");
    EXPECT_EQ(Gui(viewer)->strings["animname"], "idle");
    EXPECT_EQ(PlayingOn(stand), "idle");
    struct Step {
        const char* command;
        int model;
        int anim;
        const char* modelName;
        const char* animName;
        const char* animFile;
    };
    // Each row starts from the state the row before it left. Both indices wrap: with two anims,
    // "nextanim" goes from 1 to 0 and "prevanim" from 0 to 1. Changing the model sets the anim
    // back to 0, which "prevmodel" shows by going from anim 1 to "wave".
    const Step steps[] = {
        {"nextanim", 0, 1, "viewer_figure", "walk", "models/viewer_walk.md5anim"},
        {"nextanim", 0, 0, "viewer_figure", "idle", "models/viewer_idle.md5anim"},
        {"prevanim", 0, 1, "viewer_figure", "walk", "models/viewer_walk.md5anim"},
        {"prevmodel", 1, 0, "models/viewbox", "wave", "models/wave.md5anim"},
        {"prevanim", 1, 1, "models/viewbox", "bow", "models/bow.md5anim"},
        {"nextmodel", 0, 0, "viewer_figure", "idle", "models/viewer_idle.md5anim"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.command);
        EXPECT_TRUE(Command(viewer, step.command));
        EXPECT_EQ(viewer->GetCurrentModel(), step.model);
        EXPECT_EQ(viewer->GetCurrentAnim(), step.anim);
        EXPECT_EQ(Gui(viewer)->strings["modelname"], step.modelName);
        EXPECT_EQ(Gui(viewer)->strings["animname"], step.animName);
        EXPECT_EQ(Gui(viewer)->strings["animfile"], step.animFile);
        EXPECT_EQ(Shown(stand), step.modelName);
    }
    // The playing anim is checked only with the figure back on the stand: SetUp adds no files for
    // "wave" and "bow", so for the box the loop compares names alone.
    EXPECT_EQ(PlayingOn(stand), "idle");
    EXPECT_FALSE(Command(viewer, "selecttrack")) << "other words are put back";
}

// A toggle reaches the running anim by starting it anew: the same "idle" goes from cycle count -1
// to 1. The animator's flag is the reverse of the GUI's "translation" value, so 1 in the GUI goes
// with a cleared flag.
TEST_F(ModelViewers, CycleAndTranslationTogglesReplayTheAnim) {
    wqViewedModel* stand = SpawnStand("stand");
    wqModelToggle* viewer = SpawnViewer({{"target", "stand"}, {"defentity1", "view_figure"}});
    Frame();
    EXPECT_EQ(Gui(viewer)->ints["cycle"], 1);
    EXPECT_EQ(stand->GetAnimator()->CurrentAnim(0)->GetCycleCount(), -1) << "looped";
    EXPECT_TRUE(stand->GetAnimator()->GetOptionFlag()) << "the anim's translation is held back";
    Command(viewer, "togglecycle");
    EXPECT_EQ(Gui(viewer)->ints["cycle"], 0);
    EXPECT_EQ(PlayingOn(stand), "idle");
    EXPECT_EQ(stand->GetAnimator()->CurrentAnim(0)->GetCycleCount(), 1) << "played once";
    Command(viewer, "toggletranslation");
    EXPECT_EQ(Gui(viewer)->ints["translation"], 1);
    EXPECT_FALSE(stand->GetAnimator()->GetOptionFlag());
    Command(viewer, "toggletranslation");
    EXPECT_EQ(Gui(viewer)->ints["translation"], 0);
}

TEST_F(ModelViewers, RotationTurnsTheViewedModelsThirtyDegreesASecond) {
    wqViewedModel* stand = SpawnStand("stand");
    wqModelToggle* viewer = SpawnViewer({{"target", "stand"}, {"defentity1", "view_figure"}});
    Frame();
    const float before = Yaw(stand);
    Command(viewer, "togglerotation");
    EXPECT_EQ(Gui(viewer)->ints["rotation"], 1);
    // Read as turns a minute, a speed of 5 gives the rate measured below: 5 * 360 / 60 = 30
    // degrees a second.
    EXPECT_FLOAT_EQ(stand->GetRotationSpeed(), 5.0f);
    const int start = gameLocal.time;
    while (gameLocal.time < start + 1000) {
        Frame();
    }
    const float turned = YawTurn(before, Yaw(stand));
    EXPECT_NEAR(turned, 30.0f, 1.0f);
    Command(viewer, "togglerotation");
    EXPECT_FLOAT_EQ(stand->GetRotationSpeed(), 0.0f);
    Frame();
    const float stopped = Yaw(stand);
    for (int i = 0; i < 30; i++) {
        Frame();
    }
    EXPECT_NEAR(Yaw(stand), stopped, 1e-3f);
}

// The errors come out of the spawn itself, so the missing target, which none of these viewers has,
// does not matter. The key is plain "defentity": no number is needed after the prefix.
TEST_F(ModelViewers, BadDefinitionsAreGameErrors) {
    struct Case {
        const char* defName;
        const char* error;
    };
    const Case cases[] = {
        {"view_nowhere", "Unknown entity definition in model viewer: view_nowhere"},
        {"view_modelless", "No model for view_modelless"},
        {"view_still", "No anims for view_still"},
    };
    for (const Case& c : cases) {
        try {
            SpawnViewer({{"defentity", c.defName}});
            ADD_FAILURE() << c.defName << " spawned";
        } catch (const zkException& error) {
            EXPECT_NE(std::string(error.error).find(c.error), std::string::npos) << error.error;
        }
    }
}

// Lack of a target does not stop the spawn; the viewer goes away in the frames that follow. It is
// looked up by name because its pointer must not be used once the entity is removed.
TEST_F(ModelViewers, AViewerWithoutTargetsWarnsAndRemovesItself) {
    wqModelToggle* viewer = SpawnViewer({{"name", "lonely"}, {"defentity1", "view_figure"}});
    ASSERT_NE(viewer, nullptr);
    Frame();
    Frame();
    EXPECT_EQ(gameLocal.FindEntity("lonely"), nullptr);
    const std::vector<std::string> warnings = Warnings();
    ASSERT_FALSE(warnings.empty());
    EXPECT_NE(warnings.back().find("ModelViewer requires a valid target."), std::string::npos);
}

TEST_F(ModelViewers, AfterALoadTheListIsThereAgainAndTheStandTurnsOnCommand) {
    SpawnStand("stand");
    SpawnViewer({{"name", "viewer"}, {"target", "stand"}, {"defentity1", "view_figure"}, {"defentity2", "view_box"}});
    Frame();
    ASSERT_EQ(LoadError(Save()), "");
    // Loading builds new entities, so pointers from before the save are dead and both are found
    // again by name. The viewer is given a "name" key here for that.
    auto* viewer = static_cast<wqModelToggle*>(gameLocal.FindEntity("viewer"));
    auto* stand = static_cast<wqViewedModel*>(gameLocal.FindEntity("stand"));
    ASSERT_NE(viewer, nullptr);
    ASSERT_NE(stand, nullptr);
    Frame();
    EXPECT_EQ(viewer->NumModels(), 2);
    EXPECT_TRUE(Command(viewer, "nextmodel"));
    EXPECT_EQ(Shown(stand), "models/viewbox");
    const float before = Yaw(stand);
    Command(viewer, "togglerotation");
    const int start = gameLocal.time;
    while (gameLocal.time < start + 1000) {
        Frame();
    }
    EXPECT_NEAR(YawTurn(before, Yaw(stand)), 30.0f, 1.0f);
}

}  // namespace
}  // namespace animtest
