// Entity, light and effect definitions: handles, byte-compared updates,
// frees and read-back, the interaction table, once-per-run warnings and the
// records the world writes into a render demo.

#include <functional>
#include <string>

#include "framework/common/KFXManager.h"
#include "framework/files/DemoFile.h"
#include "renderer/world/RenderDemoCommands.h"
#include "tests/renderer/world/WorldFixture.h"

namespace {

// An effects manager that plays everything and remembers the start times.
class PlayingEffects : public xjKFXManagerDisabled {
public:
    // Returning true marks the effect as playing, so updates report it as not expired. The
    // inherited manager refuses instead, and the effects test uses both answers.
    bool PlayEffect(renderEffect_t*, float startSeconds) override {
        starts.push_back(startSeconds);
        return true;
    }
    void StopEffect(renderEffect_t*, bool immediately) override { stops.push_back(immediately); }
    void FreeEffect(renderEffect_t*) override { frees++; }
    // Start times in seconds, in the order the world asked for them, after the world has worked
    // out the time to pass on.
    std::vector<float> starts;
    std::vector<bool> stops;
    int frees = 0;
};

// Each test starts with the two-room map loaded. Its two area models already occupy entity handles
// 0 and 1, so the first crate a test adds gets handle 2, while light and effect handles start at
// 0.
class Definitions : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        ASSERT_TRUE(Load(ProcBuilder::TwoRooms()));
        crate = models.MakeModel("crate", Box(8));
    }
    // Puts back the console variables and the global effects manager that tests change. The
    // manager pointer matters most: a test points it at an object on its own stack, which is gone
    // by the time this runs, so it must be replaced before the base class tears the world down.
    void TearDown() override {
        cvarSystem->SetString("r_skipUpdates", "0");
        cvarSystem->SetString("r_useEntityCallbacks", "1");
        effectsManager = &effectsManagerDisabled;
        WorldTest::TearDown();
    }
    int AddCrate(const zkVec3& origin) {
        const renderEntity_t ent = Entity(crate, origin, Box(8));
        return world->AddEntityDef(&ent);
    }
    int AddLight(const zkVec3& origin) {
        const renderLightParms_t light = PointLight(origin, zkVec3(16, 16, 16));
        return world->AddLightDef(&light);
    }
    static renderEffect_t Effect(float startSeconds) {
        renderEffect_t effect;
        // Clears the whole record, padding included, so that two effects built from the same start
        // time have the same bytes.
        std::memset(static_cast<void*>(&effect), 0, sizeof(effect));
        effect.startSeconds = startSeconds;
        return effect;
    }

    TestRenderModel* crate = nullptr;
};

// A new definition takes the lowest empty slot and the list grows only when there is none. With
// handles 0 to 4 in use, freeing 3 makes the next crate 3, and the one after it 5.
TEST_F(Definitions, HandlesReuseTheLowestFreeSlot) {
    // The two area models hold handles 0 and 1.
    EXPECT_EQ(AddCrate(zkVec3(10, 10, 10)), 2);
    EXPECT_EQ(AddCrate(zkVec3(20, 10, 10)), 3);
    EXPECT_EQ(AddCrate(zkVec3(30, 10, 10)), 4);
    world->FreeEntityDef(3);
    EXPECT_EQ(world->GetRenderEntity(3), nullptr);
    EXPECT_EQ(AddCrate(zkVec3(40, 10, 10)), 3);
    EXPECT_FLOAT_EQ(world->GetRenderEntity(3)->origin.x, 40.0f);
    EXPECT_EQ(AddCrate(zkVec3(50, 10, 10)), 5);

    // Lights are numbered in a list of their own, so they start at 0 whatever the entity count is.
    EXPECT_EQ(AddLight(zkVec3(10, 10, 10)), 0);
    EXPECT_EQ(AddLight(zkVec3(20, 10, 10)), 1);
    world->FreeLightDef(0);
    EXPECT_EQ(AddLight(zkVec3(30, 10, 10)), 0);
    EXPECT_FLOAT_EQ(world->GetRenderLight(0)->origin.x, 30.0f);

    // Updating a handle beyond the list grows it; the slots between stay free.
    const renderEntity_t ent = Entity(crate, zkVec3(1, 1, 1), Box(1));
    // Handles 0 to 5 are in use here. Writing handle 9 makes the list 10 long and leaves 6, 7 and
    // 8 empty, so the next add returns 6 and not 10.
    world->UpdateEntityDef(9, &ent);
    EXPECT_EQ(world->entityDefs.Num(), 10);
    EXPECT_EQ(AddCrate(zkVec3(1, 1, 1)), 6);
}

// A refused update must leave the lists at their old length. The check that an entity has a model
// matters here too: handle 5 is valid and would have grown the list to 6 had the error come after
// the growth.
TEST_F(Definitions, BadUpdatesRaiseErrorsAndChangeNothing) {
    renderEntity_t ent = Entity(crate, zkVec3(10, 10, 10), Box(8));
    renderEntity_t noModel = ent;
    // The copy has no callback either. An empty model is accepted when a callback is set, as the
    // callback tests below rely on.
    noModel.hModel = nullptr;
    const renderLightParms_t light = PointLight(zkVec3(10, 10, 10), zkVec3(8, 8, 8));
    const renderEffect_t effect = Effect(0.0f);
    struct errorCase_t {
        const char* name;
        std::function<void()> call;
        const char* error;
    };
    const errorCase_t cases[] = {
        {"entity beyond the handle limit", [&] { world->UpdateEntityDef(10001, &ent); },
         "zkRenderWorld::UpdateEntityDef: index = 10001"},
        {"negative entity handle", [&] { world->UpdateEntityDef(-1, &ent); },
         "zkRenderWorld::UpdateEntityDef: index = -1"},
        {"entity without model or callback", [&] { world->UpdateEntityDef(5, &noModel); },
         "zkRenderWorld::UpdateEntityDef: NULL hModel"},
        {"light beyond the handle limit", [&] { world->UpdateLightDef(10001, &light); },
         "zkRenderWorld::UpdateLightDef: index = 10001"},
        {"negative effect handle", [&] { world->UpdateEffectDef(-3, &effect, 0); },
         "zkRenderWorld::UpdateEffectDef: index = -3"},
    };
    for (const errorCase_t& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ErrorOf(c.call), c.error);
        EXPECT_EQ(world->entityDefs.Num(), 2);
        EXPECT_EQ(world->lightDefs.Num(), 0);
    }
    // The highest handle is allowed.
    world->UpdateEntityDef(MAX_RENDER_HANDLE, &ent);
    // Handles count from 0, so the list is one longer than its highest handle.
    EXPECT_EQ(world->entityDefs.Num(), MAX_RENDER_HANDLE + 1);
}

// Wrong handles on these calls print a message and return, unlike the updates above, which raise
// an error. Both kinds are covered: handles outside the list, and handles inside it whose slot is
// empty.
TEST_F(Definitions, BadHandlesOnFreeAndReadPrintAndReturn) {
    // Adding and freeing leaves the slot in the list, so there are 3 entity slots with 2 empty,
    // and 1 light slot with 0 empty. The messages quote these lengths, which makes the printed
    // upper bound one more than the highest valid handle.
    AddCrate(zkVec3(10, 10, 10));
    world->FreeEntityDef(2);
    AddLight(zkVec3(10, 10, 10));
    world->FreeLightDef(0);
    struct printCase_t {
        const char* name;
        std::function<void()> call;
        const char* printed;
    };
    const printCase_t cases[] = {
        {"free entity beyond", [this] { world->FreeEntityDef(7); }, "zkRenderWorld::FreeEntityDef: handle 7 > 3\n"},
        {"free freed entity", [this] { world->FreeEntityDef(2); }, "zkRenderWorld::FreeEntityDef: handle 2 is NULL\n"},
        {"read entity beyond", [this] { EXPECT_EQ(world->GetRenderEntity(-1), nullptr); },
         "zkRenderWorld::GetRenderEntity: invalid handle -1 [0, 3]\n"},
        {"read freed entity", [this] { EXPECT_EQ(world->GetRenderEntity(2), nullptr); },
         "zkRenderWorld::GetRenderEntity: handle 2 is NULL\n"},
        {"free light beyond", [this] { world->FreeLightDef(4); },
         "zkRenderWorld::FreeLightDef: invalid handle 4 [0, 1]\n"},
        {"free freed light", [this] { world->FreeLightDef(0); }, "zkRenderWorld::FreeLightDef: handle 0 is NULL\n"},
        {"read light beyond", [this] { EXPECT_EQ(world->GetRenderLight(1), nullptr); },
         "zkRenderWorld::GetRenderLight: handle 1 > 1\n"},
        {"read freed light", [this] { EXPECT_EQ(world->GetRenderLight(0), nullptr); },
         "zkRenderWorld::GetRenderLight: handle 0 is NULL\n"},
    };
    for (const printCase_t& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared before each call so that the comparison sees the output of that call alone.
        TestHost().common.Clear();
        c.call();
        EXPECT_EQ(TestHost().common.Output(), c.printed);
    }
}

// An update with equal bytes must return before relinking. Both the link list pointer and the
// reference counter are watched, because a new list could happen to land at the old address.
TEST_F(Definitions, IdenticalUpdatesChangeNothing) {
    const renderEntity_t ent = Entity(crate, zkVec3(64, 64, 64), Box(8));
    const int handle = world->AddEntityDef(&ent);
    zkRenderEntityLocal* def = world->entityDefs[handle];
    const areaLink_t* links = def->entityRefs;
    const int references = renderSystemLocal.frameCounters.entityReferences;
    world->UpdateEntityDef(handle, &ent);
    EXPECT_EQ(def->entityRefs, links);
    EXPECT_EQ(renderSystemLocal.frameCounters.entityReferences, references);

    // alwaysUpdate relinks even an equal record; a moved entity relinks too.
    renderEntity_t always = ent;
    always.alwaysUpdate = true;
    world->UpdateEntityDef(handle, &always);
    // The first of the two updates differs from the stored record by its flag and would relink
    // anyway; this second one is equal and shows the flag at work. The crate lies in one room, so
    // each relink adds one reference.
    world->UpdateEntityDef(handle, &always);
    EXPECT_EQ(renderSystemLocal.frameCounters.entityReferences, references + 2);
    renderEntity_t moved = ent;
    // Moves the crate past the plane at x = 128 that separates the rooms, so its one link must
    // change from area 0 to area 1.
    moved.origin.x = 200;
    world->UpdateEntityDef(handle, &moved);
    EXPECT_EQ(RefAreas(def->entityRefs), std::vector<int>{1});
}

// Leaves the entity as it is. Its presence is what lets the test below add an entity with an empty
// model.
bool KeepModel(renderEntity_t*, const frameView_t*) {
    return false;
}

TEST_F(Definitions, CallbackEntityThatStaysPutKeepsItsLinks) {
    renderEntity_t ent = Entity(nullptr, zkVec3(64, 64, 64), Box(8));
    ent.modelCallback = KeepModel;
    const int handle = world->AddEntityDef(&ent);
    zkRenderEntityLocal* def = world->entityDefs[handle];
    // Without a model of its own it gets the default model, linked by its own bounds.
    EXPECT_EQ(def->stored.hModel, &models.defaultModel);
    EXPECT_FLOAT_EQ(def->linkedBounds.max.x, 8.0f);
    const areaLink_t* links = def->entityRefs;

    // Copied from the stored record and not from ent, whose model is still empty. The tint is then
    // the only difference, and the links must survive it while the new value is stored.
    renderEntity_t tinted = def->stored;
    tinted.materialParms[MATERIALPARM_RED] = 0.25f;
    world->UpdateEntityDef(handle, &tinted);
    EXPECT_EQ(def->entityRefs, links);
    EXPECT_FLOAT_EQ(world->GetRenderEntity(handle)->materialParms[MATERIALPARM_RED], 0.25f);

    renderEntity_t grown = def->stored;
    // Spans x = -36 to 164 around the origin at 64, which crosses the plane at 128 and forces
    // links into both rooms.
    grown.bounds = Box(100);
    world->UpdateEntityDef(handle, &grown);
    EXPECT_EQ(RefAreas(def->entityRefs), (std::vector<int>{0, 1}));
}

// Supplies the model carried in the callback data (none when the data is empty).
bool ModelFromCallbackData(renderEntity_t* entity, const frameView_t*) {
    entity->hModel = static_cast<zkRenderModel*>(entity->modelCallbackData);
    return true;
}

// With r_useEntityCallbacks at 0 the callback runs during the add or update, so the model is there
// when the call returns and its failure surfaces as an error from that call.
TEST_F(Definitions, UndeferredCallbacksRunInsideTheUpdate) {
    renderEntity_t ent = Entity(nullptr, zkVec3(64, 64, 64), Box(8));
    ent.modelCallback = ModelFromCallbackData;
    ent.modelCallbackData = crate;

    // Deferred (the default): the update leaves the callback for the front end.
    const int deferred = world->AddEntityDef(&ent);
    EXPECT_NE(world->GetRenderEntity(deferred)->hModel, crate);

    cvarSystem->SetString("r_useEntityCallbacks", "0");
    const int callbacks = renderSystemLocal.frameCounters.entityDefCallbacks;
    const int handle = world->AddEntityDef(&ent);
    EXPECT_EQ(world->GetRenderEntity(handle)->hModel, crate);
    EXPECT_EQ(renderSystemLocal.frameCounters.entityDefCallbacks, callbacks + 1);
    EXPECT_FALSE(world->entityDefs[handle]->demoWritten);
    EXPECT_EQ(RefAreas(world->entityDefs[handle]->entityRefs), std::vector<int>{0});

    // A callback that leaves the model empty is an error.
    renderEntity_t noModel = ent;
    noModel.modelCallbackData = nullptr;
    noModel.origin.x = 70;
    EXPECT_EQ(ErrorOf([&] { world->UpdateEntityDef(handle, &noModel); }),
              "R_IssueEntityDefCallback: dynamic entity callback didn't set model");
}

TEST_F(Definitions, LightParameterChangesKeepDerivedDataUnlessTheMaterialIsDefault) {
    TestHost().fileSystem.AddFile("materials/lights.mtr", "lights/lamp { }\n");
    // The manager is restarted after the file is added so that the new material can be found by
    // name. This has to come before the lookup below.
    declManagerLocal.Shutdown();
    declManagerLocal.Init();
    renderLightParms_t lamp = PointLight(zkVec3(64, 64, 64), zkVec3(16, 16, 16));
    lamp.lightMaterial = declManagerLocal.FindMaterial("lights/lamp");
    const int withMaterial = world->AddLightDef(&lamp);
    renderLightParms_t plain = PointLight(zkVec3(64, 64, 64), zkVec3(16, 16, 16));
    const int withoutMaterial = world->AddLightDef(&plain);

    struct parmCase_t {
        const char* name;
        int handle;
        renderLightParms_t parms;
        bool rederived;
    };
    renderLightParms_t specular = lamp;
    specular.specularOff = true;
    renderLightParms_t tinted = lamp;
    tinted.materialParms[MATERIALPARM_GREEN] = 0.5f;
    renderLightParms_t moved = lamp;
    moved.origin.x = 70;
    const parmCase_t cases[] = {
        {"specular switch", withMaterial, specular, false},
        {"material parameter", withMaterial, tinted, false},
        {"same record", withMaterial, tinted, false},
        {"moved", withMaterial, moved, true},
        {"same record, default material", withoutMaterial, plain, true},
    };
    // The cases run in order and each is compared with what the previous one stored: the second
    // tinted update is equal only because the first went in just before it. Reordering them
    // changes what they test.
    for (const parmCase_t& c : cases) {
        SCOPED_TRACE(c.name);
        // The counter rises only if the light was linked into areas again, which is how the test
        // tells a rederived light from one that merely took new parameters.
        const int references = renderSystemLocal.frameCounters.lightReferences;
        world->UpdateLightDef(c.handle, &c.parms);
        EXPECT_EQ(renderSystemLocal.frameCounters.lightReferences > references, c.rederived);
        EXPECT_EQ(std::memcmp(world->GetRenderLight(c.handle), &c.parms, sizeof(c.parms)), 0);
    }
    // A changed shape drops the precomputed shadow from then on.
    EXPECT_TRUE(world->lightDefs[withMaterial]->shapeChanged);
    renderLightParms_t prelit = moved;
    prelit.prelightModel = crate;
    // The record is stored, but the light's shape has already changed from the one it was added
    // with, so the precomputed shadow model is cleared from the stored copy.
    world->UpdateLightDef(withMaterial, &prelit);
    EXPECT_EQ(world->GetRenderLight(withMaterial)->prelightModel, nullptr);
    EXPECT_FLOAT_EQ(zkRenderLightLocal().stored.spareScale, 10.0f);
}

// The definitions are added before the switch is set, and the updates must then leave both origins
// at 10. The entity update is dropped silently; two dropped light updates give one warning, and a
// third gives another only after the reset.
TEST_F(Definitions, SkippedUpdatesWarnOncePerRun) {
    const int handle = AddCrate(zkVec3(10, 10, 10));
    const int light = AddLight(zkVec3(10, 10, 10));
    cvarSystem->SetString("r_skipUpdates", "1");
    const renderEntity_t moved = Entity(crate, zkVec3(99, 10, 10), Box(8));
    world->UpdateEntityDef(handle, &moved);
    EXPECT_FLOAT_EQ(world->GetRenderEntity(handle)->origin.x, 10.0f);
    const renderLightParms_t movedLight = PointLight(zkVec3(99, 10, 10), zkVec3(16, 16, 16));
    world->UpdateLightDef(light, &movedLight);
    world->UpdateLightDef(light, &movedLight);
    EXPECT_FLOAT_EQ(world->GetRenderLight(light)->origin.x, 10.0f);
    EXPECT_EQ(TestHost().common.warnings, std::vector<std::string>{"UpdateLightDef skipped due to r_skipUpdates=1"});
    zkRenderWorldLocal::ResetOnceWarnings();
    world->UpdateLightDef(light, &movedLight);
    EXPECT_EQ(TestHost().common.warnings.size(), 2u);
}

// The table is sized with 100 spare rows and columns: 5 lights give 105 rows, and 18 crates plus
// the 2 area models give a width of 120. That is 12600 entries of 8 bytes, the 100800 bytes
// printed. A handle at or past either bound drops the whole table.
TEST_F(Definitions, InteractionTableIsDroppedWhenAHandleFallsOutside) {
    // The lights' materials are loaded before GL counts as running: there is
    // no context to give their images storage.
    for (int i = 0; i < 5; i++) {
        AddLight(zkVec3(10.0f + i, 10, 10));
    }
    for (int i = 0; i < 18; i++) {
        AddCrate(zkVec3(10.0f + i, 10, 10));
    }
    glCaps.glRunning = true;
    ASSERT_EQ(world->entityDefs.Num(), 20);
    TestHost().common.Clear();
    world->GenerateAllInteractions();
    EXPECT_TRUE(world->allInteractionsGenerated);
    ASSERT_NE(world->interactionTable, nullptr);
    EXPECT_EQ(world->interactionTableRows, 105);
    EXPECT_EQ(world->interactionTableWidth, 120);
    EXPECT_NE(TestHost().common.Output().find("interactionTable size: 100800 bytes\n"), std::string::npos);

    // Freed handles below the bounds are reused without touching the table.
    world->FreeEntityDef(5);
    EXPECT_EQ(AddCrate(zkVec3(1, 1, 1)), 5);
    // Handles 20 to 119 use up the spare columns and must leave the table alone; 120 is the first
    // one outside.
    for (int handle = 20; handle < 120; handle++) {
        ASSERT_EQ(AddCrate(zkVec3(1, 1, 1)), handle);
    }
    ASSERT_NE(world->interactionTable, nullptr);
    TestHost().common.Clear();
    EXPECT_EQ(AddCrate(zkVec3(1, 1, 1)), 120);
    EXPECT_EQ(world->interactionTable, nullptr);
    EXPECT_EQ(TestHost().common.Output(),
              "zkRenderWorldLocal::ResizeInteractionTable: overflowed interactionTableWidth, dumping\n");

    // The same for lights, and for a handle an update appends.
    world->GenerateAllInteractions();
    ASSERT_NE(world->interactionTable, nullptr);
    const renderLightParms_t light = PointLight(zkVec3(10, 10, 10), zkVec3(16, 16, 16));
    // There are still 5 lights, so the new table again has 105 rows: 104 is the last row and 105
    // falls outside.
    world->UpdateLightDef(104, &light);
    ASSERT_NE(world->interactionTable, nullptr);
    world->UpdateLightDef(105, &light);
    EXPECT_EQ(world->interactionTable, nullptr);

    world->FreeDefs();
    EXPECT_FALSE(world->allInteractionsGenerated);
    // Freeing everything empties the slots but keeps the list at its length, handles 0 to 120. The
    // area models' entities go as well.
    EXPECT_EQ(world->entityDefs.Num(), 121);
    for (int i = 0; i < world->entityDefs.Num(); i++) {
        ASSERT_EQ(world->entityDefs[i], nullptr);
    }
    // Without a GL context nothing is generated.
    glCaps.glRunning = false;
    world->GenerateAllInteractions();
    EXPECT_FALSE(world->allInteractionsGenerated);
}

// Update returns true when the effect is over and the caller should let go of it. That covers a
// manager that refused to play it and a handle with no definition behind it.
TEST_F(Definitions, EffectsStartAtTheirTimeAndExpireWhenRefused) {
    PlayingEffects playing;
    effectsManager = &playing;
    const renderEffect_t now = Effect(0.0f);
    const renderEffect_t later = Effect(7.5f);
    EXPECT_EQ(world->AddEffectDef(&now, 5000), 0);
    EXPECT_EQ(world->AddEffectDef(&later, 5000), 1);
    // A start time of 0 is replaced by the current time, 5000 ms or 5.0 s, while 7.5 is passed on
    // unchanged.
    EXPECT_EQ(playing.starts, (std::vector<float>{5.0f, 7.5f}));
    EXPECT_FALSE(world->UpdateEffectDef(0, &now, 5100));
    const xjRenderEffectLocal* def = static_cast<const xjRenderEffectLocal*>(world->GetEffectDef(0));
    EXPECT_EQ(def->lastUpdateMs, 5100);
    // The update at 5100 leaves 4999 as the earlier time, one millisecond before the add at 5000,
    // so the first update already spans a non-zero interval.
    EXPECT_EQ(def->previousUpdateMs, 4999);
    world->StopEffectDef(1, true);
    // Handle 9 is beyond the list and is ignored, so the manager hears of one stop only.
    world->StopEffectDef(9, true);
    EXPECT_EQ(playing.stops, std::vector<bool>{true});
    world->FreeEffectDef(0);
    EXPECT_EQ(playing.frees, 1);
    EXPECT_TRUE(world->UpdateEffectDef(0, &now, 5200));
    // Unlike an entity or light update, this does not create a definition at an unused handle.
    EXPECT_TRUE(world->UpdateEffectDef(40, &now, 5200));
    EXPECT_EQ(world->GetEffectDef(40), nullptr);
    EXPECT_EQ(world->AddEffectDef(&later, 6000), 0);

    // The do-nothing manager refuses: the effect has expired at once.
    effectsManager = &effectsManagerDisabled;
    // A refused effect still gets a handle. The caller learns that it is over from the next
    // update.
    EXPECT_EQ(world->AddEffectDef(&now, 100), 2);
    EXPECT_TRUE(world->UpdateEffectDef(2, &now, 200));
    EXPECT_FALSE(world->EffectQuery3(nullptr, nullptr, nullptr));
    world->FreeDefs();
    EXPECT_EQ(world->GetEffectDef(2), nullptr);
}

TEST_F(Definitions, DemoGetsDeleteRecordsForWrittenDefinitions) {
    zkDemoFile demo;
    ASSERT_TRUE(demo.OpenForWriting("demos/defs.demo"));
    const int handle = AddCrate(zkVec3(10, 10, 10));
    const int light = AddLight(zkVec3(10, 10, 10));
    // Set directly, because StartWritingDemo would first write the world load and the records
    // expected at the end would no longer match.
    world->writeDemo = &demo;
    // Not yet written to the demo: no delete record.
    const renderEntity_t moved = Entity(crate, zkVec3(20, 10, 10), Box(8));
    world->UpdateEntityDef(handle, &moved);
    // The marks are set by hand to make the definitions count as written, which is the condition
    // for a delete record.
    world->entityDefs[handle]->demoWritten = true;
    world->lightDefs[light]->demoWritten = true;
    // An equal record writes nothing; a change writes the delete and clears the mark.
    world->UpdateEntityDef(handle, &moved);
    const renderEntity_t again = Entity(crate, zkVec3(30, 10, 10), Box(8));
    world->UpdateEntityDef(handle, &again);
    EXPECT_FALSE(world->entityDefs[handle]->demoWritten);
    world->FreeLightDef(light);
    // Detached before the file is closed: the demo object ends with this test, while the world
    // lives on into TearDown.
    world->writeDemo = nullptr;
    demo.WriteInt(0);
    demo.Close();

    ASSERT_TRUE(demo.OpenForReading("demos/defs.demo"));
    std::vector<int> words;
    int value = 0;
    // ReadInt returns the number of bytes read, so anything but 4 means the file has ended.
    while (demo.ReadInt(value) == 4) {
        words.push_back(value);
    }
    demo.Close();
    // The records, then the frame end this test wrote.
    EXPECT_EQ(words, (std::vector<int>{DEMO_RENDER_TOKEN, DC_DELETE_ENTITYDEF, handle, DEMO_RENDER_TOKEN,
                                        DC_DELETE_LIGHTDEF, light, 0}));
}

}  // namespace
