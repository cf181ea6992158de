// The model manager: lookups by case-insensitive name, the built-in models,
// freeing and unlisting, level loads, reloads, the commands and the reports.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "baselib/core/Exception.h"
#include "framework/CVar.h"
#include "tests/support/NullSession.h"
#include "renderer/RenderSystemLocal.h"
#include "renderer/image/ImageManager.h"
#include "renderer/model/RenderModelManagerLocal.h"
#include "tests/renderer/model/ModelFixture.h"

// Tests switch this on to make a level load unload models; the fixture's TearDown switches it off
// again.
extern zkCVar com_purgeAll;

namespace {

// Counts the loading-screen calls the manager makes.
class CountingSession : public zkNullSession {
public:
    // Only calls made with outOfSequence set are counted; ordinary updates are ignored.
    void UpdateScreen(bool outOfSequence) override { screenUpdates += outOfSequence ? 1 : 0; }
    void UpdateLoadingProgress() override { progressUpdates++; }
    void AddLoadingProgress(int count) override { progressAdded += count; }
    // Begin and finish go into the same list, so a test can check how the phases of several
    // managers follow one another as well as their totals.
    void BeginLoadingProgress(int total) override { phases.push_back("begin " + std::to_string(total)); }
    void FinishLoadingProgress() override { phases.push_back("finish"); }

    int screenUpdates = 0;
    int progressUpdates = 0;
    int progressAdded = 0;
    std::vector<std::string> phases;
};

// A static model that counts how often its materials are touched.
class TouchCountingModel : public zkRenderModelStatic {
public:
    // Passes the call on after counting, so the model still behaves like a plain static one.
    void TouchData() override {
        touches++;
        zkRenderModelStatic::TouchData();
    }
    int touches = 0;
};

// Runs the global model manager afresh for each test: Init lists the built-in models again and
// Shutdown ends the run, with a counting session in place of the real one.
class ModelManager : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        savedSession = session;
        // Swapped in before Init, so session calls made from there on reach the counter.
        session = &counting;
        manager.Init();
        quadText = AseText({Quad()}, {"textures/plain"});
    }
    void TearDown() override {
        // The manager shuts down while materials, file system and counting session still exist;
        // the base TearDown takes the first two away.
        manager.Shutdown();
        com_purgeAll.SetBool(false);
        session = savedSession;
        ModelTest::TearDown();
    }
    // The file holds one quad with one material, which loads as a single surface of 6 indexes.
    void AddQuadFile(const std::string& name, long long timestamp = 1) { AddFile(name, quadText, timestamp); }

    // A reference to the global object, not a copy: the console commands and the render system act
    // on the same manager that the tests inspect.
    zkRenderModelManagerLocal& manager = renderModelManagerLocal;
    CountingSession counting;
    std::string quadText;

private:
    zkSession* savedSession = nullptr;
};

TEST_F(ModelManager, BuiltInModelsComeFirstAndCannotBeFreed) {
    // ASSERT, because the lines below index entries 0 to 2.
    ASSERT_EQ(manager.NumListedModels(), 3);
    EXPECT_STREQ(manager.ListedModel(0)->Name(), "_DEFAULT");
    EXPECT_STREQ(manager.ListedModel(1)->Name(), "_BEAM");
    EXPECT_STREQ(manager.ListedModel(2)->Name(), "_SPRITE");
    EXPECT_EQ(manager.DefaultModel(), manager.ListedModel(0));
    EXPECT_TRUE(manager.DefaultModel()->IsDefaultModel());
    EXPECT_FALSE(manager.DefaultModel()->IsReloadable());
    for (int i = 0; i < 3; i++) {
        EXPECT_TRUE(manager.ListedModel(i)->IsLevelLoadReferenced());
    }
    const char* errors[] = {"zkRenderModelManager::FreeModel: can't free the default model",
                            "zkRenderModelManager::FreeModel: can't free the beam model",
                            "zkRenderModelManager::FreeModel: can't free the sprite model"};
    for (int i = 0; i < 3; i++) {
        // Each refusal is raised as an exception, and the host also records its text, so the
        // message can be checked for each model.
        EXPECT_THROW(manager.FreeModel(manager.ListedModel(i)), zkException);
        EXPECT_EQ(TestHost().common.errors.back(), errors[i]);
    }
    EXPECT_NO_THROW(manager.FreeModel(nullptr));
    // A model that was allocated but not added can be freed directly, and the list keeps its three
    // entries.
    zkRenderModel* own = manager.AllocModel();
    own->InitEmpty("code/own");
    manager.FreeModel(own);
    EXPECT_EQ(manager.NumListedModels(), 3);
}

TEST_F(ModelManager, FindModelLoadsOnceAndIgnoresLetterCase) {
    AddQuadFile("models/x.ase");
    zkRenderModel* model = manager.FindModel("models/x.ase");
    ASSERT_NE(model, nullptr);
    EXPECT_FALSE(model->IsDefaultModel());
    EXPECT_TRUE(model->IsLoaded());
    EXPECT_EQ(model->NumSurfaces(), 1);
    EXPECT_EQ(manager.FindModel("MODELS/X.ASE"), model);
    EXPECT_EQ(manager.CheckModel("Models/x.Ase"), model);
    // Three built-ins plus one: the other spellings found the same entry instead of listing a
    // second model.
    EXPECT_EQ(manager.NumListedModels(), 4);
    // An empty or null name gives null, not the default box that a missing file would give.
    EXPECT_EQ(manager.FindModel(""), nullptr);
    EXPECT_EQ(manager.FindModel(nullptr), nullptr);
}

TEST_F(ModelManager, LiquidNamesGiveAContinuouslyChangingWaterSurface) {
    AddFile("models/pool.liquid", "verts_x 4 verts_y 4 shader textures/plain\n");
    zkRenderModel* model = manager.FindModel("models/pool.liquid");
    ASSERT_NE(model, nullptr);
    EXPECT_FALSE(model->IsDefaultModel());
    EXPECT_EQ(model->IsDynamicModel(), DM_CONTINUOUS);
    zkRenderModel* snapshot = model->InstantiateDynamicModel(nullptr, nullptr, nullptr);
    ASSERT_NE(snapshot, nullptr);
    ASSERT_EQ(snapshot->NumSurfaces(), 1);
    // 4 by 4 vertexes make 3 by 3 cells; two triangles per cell give 18 triangles, or 54 indexes.
    EXPECT_EQ(snapshot->Surface(0)->geometry->numIndexes, 3 * 18);
    // The snapshot is a separate model that the caller owns; it is not in the manager's list.
    delete snapshot;
}

// CheckModel and FindModel differ on failure: the first returns null and lists nothing, the second
// lists a default box under the requested name.
TEST_F(ModelManager, MissingAndUnknownModelsGiveTheBoxOnlyToFindModel) {
    struct lookupCase_t {
        const char* name;
        const char* warning;   // or null for none at all
    };
    const lookupCase_t cases[] = {
        {"models/missing.ase", "Couldn't load model: 'models/missing.ase'"},
        {"models/thing.xyz", "unknown model type 'models/thing.xyz'"},
        {"models/noextension", nullptr},
    };
    for (const lookupCase_t& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the warnings of the case before, which matters most for the case that expects no
        // warning at all.
        TestHost().common.Clear();
        const int listed = manager.NumListedModels();
        EXPECT_EQ(manager.CheckModel(c.name), nullptr);
        EXPECT_EQ(manager.NumListedModels(), listed);
        if (c.warning != nullptr) {
            EXPECT_TRUE(Warned(c.warning));
        } else {
            EXPECT_TRUE(TestHost().common.warnings.empty());
        }
        zkRenderModel* box = manager.FindModel(c.name);
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->IsDefaultModel());
        EXPECT_STREQ(box->Name(), c.name);
        EXPECT_EQ(manager.NumListedModels(), listed + 1);
        // Once FindModel has listed the box, CheckModel finds it as well, so CheckModel has to be
        // tested first for each name.
        EXPECT_EQ(manager.CheckModel(c.name), box);
    }
}

TEST_F(ModelManager, RemoveModelKeepsTheOtherNamesFindable) {
    const char* names[] = {"code/a", "code/b", "code/c"};
    zkRenderModel* models[3];
    for (int i = 0; i < 3; i++) {
        models[i] = manager.AllocModel();
        models[i]->InitEmpty(names[i]);
        manager.AddModel(models[i]);
    }
    manager.RemoveModel(models[1]);
    manager.RemoveModel(models[1]);  // not listed any more: nothing changes
    // 3 built-ins plus 3 added minus 1 removed; the second removal must not take another entry.
    EXPECT_EQ(manager.NumListedModels(), 5);
    EXPECT_EQ(manager.CheckModel("code/a"), models[0]);
    EXPECT_EQ(manager.CheckModel("code/c"), models[2]);
    EXPECT_EQ(manager.CheckModel("code/b"), nullptr);
    // Entries 0 to 2 are built in and "code/a" is 3, so "code/c" has moved down from 5 to 4.
    EXPECT_EQ(manager.ListedModel(4), models[2]);
    // RemoveModel only takes the model off the list; the object lives on until it is freed.
    manager.FreeModel(models[1]);
}

// Two worlds list area models of the same names; giving one world's models
// back in a row, from the middle of the list, leaves the rest findable and
// in their order, and a name lookup finds the latest listed model.
TEST_F(ModelManager, ModelsGivenBackInARowLeaveTheOthersFindableInTheirOrder) {
    struct listing_t {
        const char* name;
        bool givenBack;
    };
    const listing_t listings[] = {
        {"_area0", false}, {"models/before", false}, {"_area0", true},  {"_area1", true},
        {"_area1", false}, {"models/between", false}, {"_area2", true}, {"models/after", false},
    };
    // Ends up as _area0, models/before, _area1, models/between, models/after; the indexes 0, 2 and
    // 4 used below refer to this order.
    std::vector<zkRenderModel*> kept;
    std::vector<zkRenderModel*> givenBack;
    for (const listing_t& listing : listings) {
        zkRenderModel* model = manager.AllocModel();
        model->InitEmpty(listing.name);
        manager.AddModel(model);
        (listing.givenBack ? givenBack : kept).push_back(model);
    }
    // The 8 is the number of rows in listings and has to change with the table.
    const int builtIns = manager.NumListedModels() - 8;
    zkRenderModel* lastArea0 = givenBack[0];
    // Both _area0 models are listed at this point, and the lookup gives the later one, which is
    // the one about to go.
    EXPECT_EQ(manager.CheckModel("_area0"), lastArea0);
    for (zkRenderModel* model : givenBack) {
        manager.RemoveModel(model);
    }
    ASSERT_EQ(manager.NumListedModels(), builtIns + static_cast<int>(kept.size()));
    // With the later _area0 gone, the earlier model of that name must become findable again.
    EXPECT_EQ(manager.CheckModel("_area0"), kept[0]);
    EXPECT_EQ(manager.CheckModel("_area1"), kept[2]);
    // The only _area2 was given back, so nothing may answer to that name until a new one is added
    // below.
    EXPECT_EQ(manager.CheckModel("_area2"), nullptr);
    EXPECT_EQ(manager.CheckModel("models/after"), kept[4]);
    for (size_t i = 0; i < kept.size(); i++) {
        EXPECT_EQ(manager.ListedModel(builtIns + static_cast<int>(i)), kept[i]) << i;
    }
    // A model listed after the removals is found and listed last.
    zkRenderModel* late = manager.AllocModel();
    late->InitEmpty("_area2");
    manager.AddModel(late);
    EXPECT_EQ(manager.CheckModel("_area2"), late);
    EXPECT_EQ(manager.ListedModel(manager.NumListedModels() - 1), late);
    // These are off the list but still allocated, so the test frees them itself.
    for (zkRenderModel* model : givenBack) {
        manager.FreeModel(model);
    }
}

// Removals one after the other without a lookup in between: a model listed
// more than once goes one listing at a time, the first one first.
TEST_F(ModelManager, AModelListedThriceIsRemovedOneListingAtATime) {
    zkRenderModel* thrice = manager.AllocModel();
    thrice->InitEmpty("code/thrice");
    zkRenderModel* other = manager.AllocModel();
    other->InitEmpty("code/other");
    manager.AddModel(thrice);
    manager.AddModel(other);
    manager.AddModel(thrice);
    manager.AddModel(thrice);
    // The list is now the three built-ins, then thrice, other, thrice, thrice: 7 entries, with
    // other at 4.
    const int listed = manager.NumListedModels();
    manager.RemoveModel(thrice);
    manager.RemoveModel(thrice);
    ASSERT_EQ(manager.NumListedModels(), listed - 2);
    // Two removals take the first two listings of thrice and leave other at 7 - 4 = 3 and the last
    // thrice at 4. Removing from the back instead would have left thrice ahead of other.
    EXPECT_EQ(manager.ListedModel(listed - 4), other);
    EXPECT_EQ(manager.ListedModel(listed - 3), thrice);
    EXPECT_EQ(manager.CheckModel("code/thrice"), thrice);
    manager.RemoveModel(thrice);
    manager.RemoveModel(thrice);  // no listing left: nothing changes
    ASSERT_EQ(manager.NumListedModels(), listed - 3);
    EXPECT_EQ(manager.ListedModel(listed - 4), other);
    EXPECT_EQ(manager.CheckModel("code/thrice"), nullptr);
    EXPECT_EQ(manager.CheckModel("code/other"), other);
    // One object was listed three times, so it is freed once, after its last listing has gone.
    manager.FreeModel(thrice);
}

// Most of the list given back in a row, in several orders: what stays keeps
// its order and its names, whatever removal came before.
TEST_F(ModelManager, GivingBackMostOfTheListKeepsTheRestInOrder) {
    // Removal from the front, from the back, every second entry, and from the middle outwards.
    // What remains is model 9, model 0, models 4, 6 and 8, and model 9 again.
    const std::vector<std::vector<int>> orders = {
        {0, 1, 2, 3, 4, 5, 6, 7, 8},
        {9, 8, 7, 6, 5, 4, 3, 2, 1},
        {1, 3, 5, 7, 9, 0, 2},
        {4, 5, 3, 6, 2, 7, 1, 8, 0},
    };
    constexpr int COUNT = 10;
    for (const std::vector<int>& order : orders) {
        std::vector<zkRenderModel*> models;
        for (int i = 0; i < COUNT; i++) {
            models.push_back(manager.AllocModel());
            models.back()->InitEmpty(("code/m" + std::to_string(i)).c_str());
            manager.AddModel(models.back());
        }
        const int builtIns = manager.NumListedModels() - COUNT;
        std::vector<bool> removed(COUNT, false);
        for (int index : order) {
            manager.RemoveModel(models[static_cast<size_t>(index)]);
            removed[static_cast<size_t>(index)] = true;
        }
        // Built from the flags in the order of adding, so comparing it with the list checks both
        // which models stay and their order.
        std::vector<zkRenderModel*> expected;
        for (int i = 0; i < COUNT; i++) {
            if (!removed[static_cast<size_t>(i)]) {
                expected.push_back(models[static_cast<size_t>(i)]);
            }
        }
        std::vector<zkRenderModel*> listed;
        for (int i = builtIns; i < manager.NumListedModels(); i++) {
            listed.push_back(manager.ListedModel(i));
        }
        EXPECT_EQ(listed, expected);
        // Checks the names apart from the list, as a lookup could still return a removed model or
        // miss a kept one even when the list itself is right.
        for (int i = 0; i < COUNT; i++) {
            const std::string name = "code/m" + std::to_string(i);
            EXPECT_EQ(manager.CheckModel(name.c_str()), removed[static_cast<size_t>(i)] ? nullptr : models[i]) << name;
        }
        for (zkRenderModel* model : models) {
            // Most of these are already unlisted, for which RemoveModel does nothing; the call
            // takes off the rest, so the next order starts with just the built-ins.
            manager.RemoveModel(model);
            manager.FreeModel(model);
        }
        EXPECT_EQ(manager.NumListedModels(), builtIns);
    }
}

TEST_F(ModelManager, LevelLoadPurgesUnusedModelsAndTouchesKeptOnesOnce) {
    AddQuadFile("models/used.ase");
    AddQuadFile("models/unused.ase");
    TouchCountingModel* counted = new TouchCountingModel;
    AddQuadFile("models/counted.ase");
    // Loaded and listed by hand, because FindModel would create a model of its own choosing and
    // not the counting type.
    counted->InitFromFile("models/counted.ase");
    manager.AddModel(counted);
    zkRenderModel* used = manager.FindModel("models/used.ase");
    zkRenderModel* unused = manager.FindModel("models/unused.ase");

    // With com_purgeAll off, starting a level load clears the reference marks but leaves the
    // models loaded.
    manager.BeginLevelLoad();
    EXPECT_TRUE(used->IsLoaded());
    EXPECT_FALSE(used->IsLevelLoadReferenced());
    // A lookup during the level load is what marks a model as used; models/unused.ase gets none.
    manager.FindModel("models/used.ase");
    manager.FindModel("models/counted.ase");
    manager.FindModel("models/counted.ase");
    // Two lookups, one touch: a model already marked for this level is not touched again.
    EXPECT_EQ(counted->touches, 1);
    TestHost().common.Clear();
    manager.EndLevelLoad();

    EXPECT_TRUE(used->IsLoaded());
    EXPECT_FALSE(unused->IsLoaded());
    // The purge dropped the model's data but kept its listing, so the lookup returns the same
    // object, loaded again.
    EXPECT_EQ(manager.CheckModel("models/unused.ase"), unused);
    EXPECT_TRUE(unused->IsLoaded());
    const std::string out = Output();
    EXPECT_NE(out.find("----- zkRenderModelManagerLocal::EndLevelLoad -----\n"), std::string::npos);
    // Kept are the three built-ins, used and counted; purged is unused.
    EXPECT_NE(out.find("    1 models purged from previous level,     5 models kept.\n"), std::string::npos) << out;
    EXPECT_NE(out.find("---------------------------------------------------\n"), std::string::npos);
    // Nothing that was marked had been unloaded, so the loading report does not appear.
    EXPECT_EQ(out.find("new models loaded"), std::string::npos);
    EXPECT_EQ(counted->touches, 1);
}

// The render system's level load drives the model and image managers, each
// loading what the level asked for as one phase of the loading bar.
TEST_F(ModelManager, TheRenderSystemsLevelLoadRunsTheModelAndImagePhases) {
    AddQuadFile("models/used.ase");
    AddQuadFile("models/unused.ase");
    zkRenderModel* used = manager.FindModel("models/used.ase");
    zkRenderModel* unused = manager.FindModel("models/unused.ase");
    // Has to be set before BeginLevelLoad, which then unloads even the models the level will want
    // again.
    com_purgeAll.SetBool(true);

    renderSystemLocal.BeginLevelLoad();
    EXPECT_FALSE(used->IsLoaded());
    // Sets the mark directly instead of looking the model up, so that the loading is left for
    // EndLevelLoad to do and to count.
    used->SetLevelLoadReferenced(true);
    EXPECT_EQ(manager.NumModelsToLoad(), 1);
    TestHost().common.Clear();
    renderSystemLocal.EndLevelLoad();

    EXPECT_TRUE(used->IsLoaded());
    EXPECT_FALSE(unused->IsLoaded());
    // The first pair is the model phase with its one model to load; the second is the image phase,
    // which has nothing to load.
    EXPECT_EQ(counting.phases, (std::vector<std::string>{"begin 1", "finish", "begin 0", "finish"}));
    const std::string out = Output();
    const size_t models = out.find("----- zkRenderModelManagerLocal::EndLevelLoad -----\n");
    const size_t images = out.find("----- zkImageManager::EndLevelLoad -----\n");
    ASSERT_NE(models, std::string::npos) << out;
    ASSERT_NE(images, std::string::npos) << out;
    EXPECT_LT(models, images);
    EXPECT_NE(out.find("    1 new models loaded in"), std::string::npos) << out;
    // The managers left their level load: a lookup now loads at once.
    EXPECT_EQ(manager.CheckModel("models/unused.ase"), unused);
    EXPECT_TRUE(unused->IsLoaded());
}

TEST_F(ModelManager, PurgeAllReloadsWhatTheLevelMarksAndRefreshesEverySixteenLoads) {
    // 15 and 16 sit on either side of the refresh step: 15 / 16 gives 0 updates and 16 / 16 gives
    // 1.
    for (int count : {15, 16}) {
        SCOPED_TRACE(count);
        std::vector<zkRenderModel*> models;
        for (int i = 0; i < count; i++) {
            // The count is part of the name, so the second round loads files of its own. The 15
            // models of the first round are still listed then, but carry no mark and do not count
            // as models to load.
            const std::string name = "models/m" + std::to_string(count) + "_" + std::to_string(i) + ".ase";
            AddQuadFile(name);
            models.push_back(manager.FindModel(name.c_str()));
        }
        com_purgeAll.SetBool(true);
        manager.BeginLevelLoad();
        for (zkRenderModel* model : models) {
            EXPECT_FALSE(model->IsLoaded());
            model->SetLevelLoadReferenced(true);
        }
        EXPECT_EQ(manager.NumModelsToLoad(), count);
        // Cleared here so that the figures below come from EndLevelLoad alone.
        counting.progressUpdates = 0;
        counting.progressAdded = 0;
        TestHost().common.Clear();
        manager.EndLevelLoad();
        EXPECT_EQ(counting.progressAdded, count) << "the bar moves one step per model";
        EXPECT_EQ(counting.progressUpdates, count / 16);
        EXPECT_NE(Output().find(std::to_string(count) + " new models loaded in"), std::string::npos);
        for (zkRenderModel* model : models) {
            EXPECT_TRUE(model->IsLoaded());
        }
        EXPECT_EQ(manager.NumModelsToLoad(), 0);
        com_purgeAll.SetBool(false);
    }
}

TEST_F(ModelManager, ReloadFollowsFileTimeStampsAndSkipsModelsBuiltInCode) {
    AddQuadFile("models/r.ase", 5);
    zkRenderModel* model = manager.FindModel("models/r.ase");
    zkRenderModelStatic* code = static_cast<zkRenderModelStatic*>(manager.AllocModel());
    code->InitEmpty("code/r");
    code->BuildDefaultBox();
    manager.AddModel(code);
    // The address is kept to show later that a full reload did not rebuild this model.
    const triSurface_t* codeGeometry = code->Surface(0)->geometry;
    // New text under the old stamp 5: a reload that compared contents instead of stamps would pick
    // it up.
    AddFile("models/r.ase", AseText({Quad(), Quad(5)}, {"textures/plain"}), 5);

    manager.ReloadModels(false);  // same time stamp: kept
    EXPECT_EQ(model->Surface(0)->geometry->numIndexes, 6);
    TestHost().fileSystem.SetTimestamp("models/r.ase", 6);
    manager.ReloadModels(false);
    // Both quads use one material and come out as one surface, so 6 indexes become 12.
    EXPECT_EQ(model->Surface(0)->geometry->numIndexes, 12);
    EXPECT_EQ(model->Timestamp(), 6);

    // A file that went away reports a newer stamp than any model: the model becomes the box.
    TestHost().fileSystem.RemoveFile("models/r.ase");
    Run("reloadModels");
    EXPECT_TRUE(model->IsDefaultModel());
    // Turning into the box does not make the model permanent; it still takes part in later
    // reloads.
    EXPECT_TRUE(model->IsReloadable());
    Run("reloadModels all");
    EXPECT_NE(Output().find("Reloading all model files...\n"), std::string::npos);
    // Even "all" leaves out models that no file stands behind, so the geometry pointer is
    // unchanged.
    EXPECT_EQ(code->Surface(0)->geometry, codeGeometry);
    EXPECT_EQ(manager.DefaultModel()->NumSurfaces(), 1);
}

TEST_F(ModelManager, ReloadOfABrokenFileRaisesAndLeavesTheListedModelDrawable) {
    AddQuadFile("models/b.ase", 1);
    zkRenderModel* model = manager.FindModel("models/b.ase");
    aseMeshText_t broken = Quad();
    // The quad has vertexes 0 to 3, so corner 9 names one that does not exist.
    broken.faces = {{0, 1, 9}};
    AddFile("models/b.ase", AseText({broken}, {}), 2);
    EXPECT_THROW(manager.ReloadModels(false), zkException);
    EXPECT_EQ(manager.CheckModel("models/b.ase"), model);
    // The exception must not leave a half-loaded model behind: the same listed object is now the
    // box and has geometry to draw.
    EXPECT_TRUE(model->IsDefaultModel());
    EXPECT_NE(model->Surface(0)->geometry, nullptr);
}

TEST_F(ModelManager, CommandsPrintUsageListingsAndLookups) {
    AddQuadFile("models/p.ase");
    struct commandCase_t {
        const char* line;
        const char* expected;
    };
    // The order of the rows counts. The listings come last and expect 4 models, the three
    // built-ins and models/p.ase, which also shows that the two failed lookups before them listed
    // no box.
    const commandCase_t cases[] = {
        {"printModel", "usage: printModel <modelName>\n"},
        {"printModel a b", "usage: printModel <modelName>\n"},
        {"printModel models/none.ase", "model \"models/none.ase\" not found\n"},
        {"printModel models/p.ase", "models/p.ase\nStatic model.\n"},
        {"touchModel", "usage: touchModel <modelName>\n"},
        {"touchModel models/gone.ase", "...not found\n"},
        {"touchModel models/p.ase", "touchModel models/p.ase\n"},
        {"listModels", " mem   srf verts tris\n ---   --- ----- ----\n"},
        {"listModels", "4 loaded models\ntotal memory: "},
    };
    for (const commandCase_t& c : cases) {
        SCOPED_TRACE(c.line);
        // Each expected text is matched as a fragment of the output, so earlier output has to be
        // cleared first.
        TestHost().common.Clear();
        Run(c.line);
        EXPECT_NE(Output().find(c.expected), std::string::npos) << Output();
    }
    // One for each touchModel line that names a model, found or not; the line that only prints the
    // usage adds none.
    EXPECT_EQ(counting.screenUpdates, 2);
}

TEST_F(ModelManager, PrecacheCommandsNameEveryReloadableModel) {
    AddQuadFile("models/a.ase");
    manager.FindModel("models/a.ase");
    // There is no such file, so this lists a box, yet the box is reloadable and still gets its
    // line.
    manager.FindModel("models/b.ase");
    // 7 + 1020 + 4 = 1031 characters, which is over the limit for a line; the name is left out of
    // the file and reported as a warning.
    const std::string longName = "models/" + std::string(1020, 'n') + ".ase";
    manager.FindModel(longName.c_str());
    zkFile* file = fileSystem->OpenFileWrite("precache.cfg", "fs_savepath");
    ASSERT_NE(file, nullptr);
    manager.WritePrecacheCommands(file);
    fileSystem->CloseFile(file);
    // The file layer writes its line ends as CR LF.
    EXPECT_EQ(TestHost().fileSystem.Contents("precache.cfg"),
              "touchModel models/a.ase\r\ntouchModel models/b.ase\r\n");
    EXPECT_TRUE(Warned("model name too long for a precache line"));
}

TEST_F(ModelManager, MemoryReportListsLoadedModelsLargestFirst) {
    AddQuadFile("models/small.ase");
    // Three quads against one. The smaller model is loaded first, so list order alone would give
    // the wrong result in the report.
    AddFile("models/large.ase", AseText({Quad(), Quad(4), Quad(8)}, {}));
    zkRenderModel* small = manager.FindModel("models/small.ase");
    zkRenderModel* large = manager.FindModel("models/large.ase");
    // Starts at a value no sum can have, so the comparison below proves that it was written.
    int total = -1;
    ASSERT_TRUE(manager.PrintMemInfo("report", &total));
    const std::string text = TestHost().fileSystem.Contents("report_models.txt");
    const size_t largeAt = text.find("models/large.ase");
    const size_t smallAt = text.find("models/small.ase");
    ASSERT_NE(largeAt, std::string::npos);
    EXPECT_LT(largeAt, smallAt);
    int expected = 0;
    for (int i = 0; i < manager.NumListedModels(); i++) {
        // Unloaded models do not count, while the built-ins do if they are loaded.
        expected += manager.ListedModel(i)->IsLoaded() ? manager.ListedModel(i)->Memory() : 0;
    }
    EXPECT_EQ(total, expected);
    EXPECT_GT(large->Memory(), small->Memory());
    EXPECT_NE(text.find("\nTotal model bytes allocated: " + std::string(zkStr::FormatThousands(total).c_str())),
              std::string::npos);

    TestHost().fileSystem.refuseWrites = true;
    int untouched = 12345;
    EXPECT_FALSE(manager.PrintMemInfo("again", &untouched));
    // When the report file cannot be opened the call returns false and leaves the caller's total
    // as it was.
    EXPECT_EQ(untouched, 12345);
}

TEST_F(ModelManager, NameKeyWeighsFoldedCharactersByPosition) {
    // 'a' = 97 at weight 119, 'B' folded to 'b' = 98 at weight 120.
    EXPECT_EQ(zkRenderModelManagerLocal::NameKey("aB"), 97 * 119 + 98 * 120);
    // Lookups ignore letter case, so both spellings must give the same key.
    EXPECT_EQ(zkRenderModelManagerLocal::NameKey("MODELS/X.ASE"), zkRenderModelManagerLocal::NameKey("models/x.ase"));
}

}  // namespace
