// A whole scene of the two-room world through RenderScene without a window:
// a point and a projected light over a box in room 1, seen from room 0. One
// draw view is queued with its surfaces sorted and the lights' lit surfaces
// and shadow volumes; the frame reports print what the scene built; a
// recorded demo receives the definitions the view shows.

#include <algorithm>
#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "framework/files/DemoFile.h"
#include "engine/session/Session.h"
#include "renderer/RenderCVars.h"
#include "renderer/RenderCommands.h"
#include "renderer/frontend/Interaction.h"
#include "renderer/world/RenderDemoCommands.h"
#include "renderer/world/RenderDemoReader.h"
#include "tests/renderer/frontend/FrontEndFixture.h"

namespace {

// What the world's interactions hold once the view is rendered.
struct interactionTally_t {
    int built = 0;      // interactions whose surfaces were made (empty ones included)
    int nonEmpty = 0;
    int litSurfaces = 0;
    int shadowVolumes = 0;
};

// Shared fixture for the scene tests. Build loads the world and adds the definitions,
// LookIntoRoom1 renders it once, and only after that do QueuedDrawViews and Tally have something
// to read, since they walk what the render left behind in the frame data and in the world's
// lights.
class Scene : public FrontEndTest {
protected:
    // The cvars and the session's demo writer are globals that outlive a test, so they are put
    // back here before the base fixture tears down; a culling mode of 1 left behind would change
    // the counts of later tests.
    void TearDown() override {
        r_showDefs.SetBool(false);
        r_showInteractions.SetBool(false);
        r_showCull.SetBool(false);
        r_useCulling.SetInteger(2);
        session->demoWriter = nullptr;
        FrontEndTest::TearDown();
    }
    // Needs to stay a void function, because ASSERT_TRUE returns without a value when it fails.
    void Build() {
        // The floors take light but cast no shadow; the box does both.
        Materials("lights/white { { map _white } }\n"
                  "textures/lit { { blend diffusemap map _white } }\n"
                  "textures/base/floor { noShadows { blend diffusemap map _white } }\n");
        ASSERT_TRUE(Load(ProcBuilder::TwoRooms()));
        renderLightParms_t point = PointLight(zkVec3(192, 64, 100), zkVec3(60, 60, 60));
        point.lightMaterial = declManagerLocal.FindMaterial("lights/white");
        world->AddLightDef(&point);
        // The second light is projected: from z 110 its target and end vectors point straight
        // down, with right and up perpendicular to them. The box centre is 16 units off its axis
        // in x (192 against 176).
        renderLightParms_t projected = PointLight(zkVec3(176, 64, 110), zkVec3(0, 0, 0));
        projected.pointShape = false;
        projected.projTarget = zkVec3(0, 0, -100);
        projected.projRight = zkVec3(0, -50, 0);
        projected.projUp = zkVec3(50, 0, 0);
        projected.projEnd = zkVec3(0, 0, -100);
        projected.lightMaterial = point.lightMaterial;
        world->AddLightDef(&projected);
        renderEntity_t box = Entity(BoxModel("caster", 8, "textures/lit"), zkVec3(192, 64, 64), Box(8));
        world->AddEntityDef(&box);
    }
    const frameView_t* LookIntoRoom1() {
        // Zeroed right before the render, so the counters hold this one view and can be compared
        // with what the view and its interactions contain.
        renderSystemLocal.frameCounters = frameCounters_t{};
        return Render(View(zkVec3(96, 64, 64)));
    }
    static std::vector<const frameView_t*> QueuedDrawViews() {
        std::vector<const frameView_t*> views;
        for (const renderCommandHeader_t* c = frameData->cmdHead; c != nullptr; c = c->next) {
            // The id is tested before the cast, because only a draw view command may be read as
            // drawViewCmd_t.
            if (c->commandId == RCMD_DRAW_VIEW) {
                views.push_back(reinterpret_cast<const drawViewCmd_t*>(c)->view);
            }
        }
        return views;
    }
    // Counts from the world's side: each light slot, then the light's chain through lightNext. The
    // tests compare these sums with the view's own lists and with the printed report, so neither
    // is checked against itself.
    interactionTally_t Tally() const {
        interactionTally_t tally;
        for (int i = 0; i < world->lightDefs.Num(); i++) {
            const zkRenderLightLocal* light = world->lightDefs[i];
            // An empty light slot gives a null chain, so the loop body is skipped for it.
            for (const zkInteraction* inter = light != nullptr ? light->firstInteraction : nullptr; inter != nullptr;
                 inter = inter->lightNext) {
                // A negative count marks an interaction whose surfaces have not been made. Zero is
                // different: it was made and came out empty, so it counts as built but not as
                // nonEmpty.
                if (inter->numSurfaces < 0) {
                    continue;
                }
                tally.built++;
                tally.nonEmpty += inter->numSurfaces > 0;
                for (int s = 0; s < inter->numSurfaces; s++) {
                    const triSurface_t* lit = inter->surfaces[s].litSurface;
                    // LIGHT_TRIS_DEFERRED is a marker stored in place of a surface pointer, so it
                    // is compared by address and must not be counted as a lit surface.
                    tally.litSurfaces += lit != nullptr && static_cast<const void*>(lit) != LIGHT_TRIS_DEFERRED;
                    tally.shadowVolumes += inter->surfaces[s].shadowSurface != nullptr;
                }
            }
        }
        return tally;
    }
    static int ListLength(const viewSurface_t* list) {
        int n = 0;
        for (; list != nullptr; list = list->nextLightSurface) {
            n++;
        }
        return n;
    }
    // The integers the format reads from the first printed line it matches; empty when none does.
    static std::vector<int> Numbers(const std::string& out, const char* format, int count) {
        // Three slots are always passed to sscanf, which ignores the spare ones when the format
        // stores fewer values; count may therefore be at most 3.
        std::vector<int> values(3, -1);
        std::istringstream lines(out);
        for (std::string line; std::getline(lines, line);) {
            // sscanf returns the number of values stored, and fields skipped with %*i do not
            // count. The cull format has five integers but stores two, so its count is 2.
            if (std::sscanf(line.c_str(), format, &values[0], &values[1], &values[2]) == count) {
                // Drops the unused -1 slots, so the result compares equal to a vector of exactly
                // count values.
                values.resize(count);
                return values;
            }
        }
        return {};
    }
};

TEST_F(Scene, OneDrawViewWithSortedSurfacesLitSurfacesAndShadowVolumes) {
    Build();
    const frameView_t* view = LookIntoRoom1();
    ASSERT_NE(view, nullptr);
    const std::vector<const frameView_t*> queued = QueuedDrawViews();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0], view);

    ASSERT_GT(view->numSurfaces, 2);
    // The comparison is strict, so neighbours with equal sort keys still pass as sorted.
    EXPECT_TRUE(std::is_sorted(view->surfaces, view->surfaces + view->numSurfaces,
                               [](const viewSurface_t* a, const viewSurface_t* b) { return a->sortKey < b->sortKey; }));
    int lights = 0;
    int lit = 0;
    int shadows = 0;
    for (const visibleLight_t* light = view->visibleLights; light != nullptr; light = light->next) {
        lights++;
        lit += ListLength(light->globalLitSurfaces) + ListLength(light->localLitSurfaces);
        shadows += ListLength(light->globalShadowSurfaces) + ListLength(light->localShadowSurfaces);
        EXPECT_GT(ListLength(light->globalShadowSurfaces) + ListLength(light->localShadowSurfaces), 0)
            << "every light shadows the box";
    }
    EXPECT_EQ(lights, 2);
    // Each light lights the box and the floor of room 1 (and room 0's floor where it reaches).
    const interactionTally_t tally = Tally();
    // Two lights times two surfaces, box and room 1 floor, make at least 4; room 0's floor can add
    // more.
    EXPECT_GE(lit, 4);
    EXPECT_EQ(lit, tally.litSurfaces);
    EXPECT_EQ(shadows, tally.shadowVolumes);
    // The floors are noShadows, so the box alone casts: one volume for each of the two lights.
    EXPECT_EQ(shadows, 2);
}

TEST_F(Scene, FrameReportsPrintTheCountsOfTheScene) {
    Build();
    const frameView_t* view = LookIntoRoom1();
    ASSERT_NE(view, nullptr);
    std::set<const zkRenderEntityLocal*> drawn;
    for (int i = 0; i < view->numSurfaces; i++) {
        // A set, because an entity with several surfaces must count once.
        drawn.insert(view->surfaces[i]->entity->entity);
    }
    int shadowOnly = 0;
    int lights = 0;
    for (const visibleEntity_t* e = view->visibleEntities; e != nullptr; e = e->next) {
        // An empty scissor marks an entity that is in the view only for its shadow; the bool adds
        // 0 or 1.
        shadowOnly += e->scissor.IsEmpty();
    }
    for (const visibleLight_t* l = view->visibleLights; l != nullptr; l = l->next) {
        lights++;
    }
    const interactionTally_t tally = Tally();
    // A copy, taken before the report is printed, because printing resets the counters.
    const frameCounters_t counters = renderSystemLocal.frameCounters;

    r_showDefs.SetBool(true);
    r_showInteractions.SetBool(true);
    r_showCull.SetBool(true);
    TestHost().common.Clear();
    R_PrintFrameCounters();
    const std::string out = TestHost().common.Output();

    // Both floors and the box are drawn.
    EXPECT_EQ(Numbers(out, "viewEntities:%i  shadowEntities:%i  viewLights:%i", 3),
              (std::vector<int>{static_cast<int>(drawn.size()), shadowOnly, lights}))
        << out;
    EXPECT_EQ(drawn.size(), 3u);
    EXPECT_EQ(Numbers(out, "createInteractions:%i createLightTris:%i createShadowVolumes:%i", 3),
              (std::vector<int>{tally.built, tally.litSurfaces, tally.shadowVolumes}))
        << out;
    EXPECT_GE(tally.nonEmpty, 4);
    // Every made interaction tests its model's box against the light, then each surface's.
    const std::vector<int> cull = Numbers(out, "%*i sin %*i sclip  %*i sout %i bin %i bout", 2);
    ASSERT_EQ(cull.size(), 2u) << out;
    EXPECT_EQ(cull, (std::vector<int>{counters.boxCullIn, counters.boxCullOut})) << out;
    // With at least 4 non-empty interactions, each giving one model test and at least one surface
    // test, 8 or more boxes are counted as inside.
    EXPECT_GE(cull[0], 2 * tally.nonEmpty) << out;
    // The report empties the counters for the next frame.
    TestHost().common.Clear();
    // The show cvars are still on, so the line is printed again with zeros; without it Numbers
    // would return an empty vector and the comparison would fail.
    R_PrintFrameCounters();
    EXPECT_EQ(Numbers(TestHost().common.Output(), "viewEntities:%i  shadowEntities:%i  viewLights:%i", 3),
              (std::vector<int>{0, 0, 0}));
}

TEST_F(Scene, SphereCullingAloneTestsNoBoxCorners) {
    Build();
    r_useCulling.SetInteger(1);
    ASSERT_NE(LookIntoRoom1(), nullptr);
    r_showCull.SetBool(true);
    TestHost().common.Clear();
    R_PrintFrameCounters();
    EXPECT_EQ(Numbers(TestHost().common.Output(), "%*i sin %*i sclip  %*i sout %i bin %i bout", 2),
              (std::vector<int>{0, 0}))
        << TestHost().common.Output();
}

// Render records of the view read back, without the world-load record that starts them.
class SceneDemo : public Scene {
protected:
    // Writes one rendered view to a demo file and reads it back. The world always gets the writer,
    // while sessionRecording decides whether the session has it too, which is the one difference
    // between the two demo tests.
    std::vector<renderDemoRecord_t> RecordView(bool sessionRecording) {
        std::vector<renderDemoRecord_t> records;
        {
            zkDemoFile demo;
            EXPECT_TRUE(demo.OpenForWriting("demos/scene.demo"));
            world->StartWritingDemo(&demo);
            session->demoWriter = sessionRecording ? &demo : nullptr;
            EXPECT_NE(LookIntoRoom1(), nullptr);
            // Both pointers refer to the local demo, so they are cleared before it goes out of
            // scope.
            session->demoWriter = nullptr;
            world->writeDemo = nullptr;
            // Ends the file with an integer that is no render token, which stops the reading loop
            // below.
            demo.WriteInt(0);
        }
        zkDemoFile demo;
        EXPECT_TRUE(demo.OpenForReading("demos/scene.demo"));
        for (int token = 0; demo.ReadInt(token) > 0 && token == DEMO_RENDER_TOKEN;) {
            records.emplace_back();
            EXPECT_TRUE(R_ReadRenderDemoRecord(&demo, records.back()));
        }
        EXPECT_FALSE(records.empty());
        if (!records.empty()) {
            EXPECT_EQ(records.front().command, DC_WORLD_LOAD);
            records.erase(records.begin());
        }
        return records;
    }
};

TEST_F(SceneDemo, ARecordedViewWritesItsEntitiesAndLightsBeforeTheViewRecord) {
    Build();
    const std::vector<renderDemoRecord_t> records = RecordView(true);
    ASSERT_FALSE(records.empty());
    const frameView_t* view = RenderViewCapture::Views().back();
    std::set<int> entities;
    std::set<int> lights;
    for (const visibleEntity_t* e = view->visibleEntities; e != nullptr; e = e->next) {
        entities.insert(e->entity->index);
    }
    for (const visibleLight_t* l = view->visibleLights; l != nullptr; l = l->next) {
        lights.insert(l->light->index);
    }
    std::set<int> writtenEntities;
    std::set<int> writtenLights;
    // Stops before the last record, which is checked on its own as the view record. Writing the
    // bound as i + 1 avoids subtracting from an unsigned size.
    for (size_t i = 0; i + 1 < records.size(); i++) {
        if (records[i].command == DC_UPDATE_ENTITYDEF) {
            // insert reports false for a handle already in the set, so a definition written twice
            // fails here.
            EXPECT_TRUE(writtenEntities.insert(records[i].handle).second) << "written once";
            EXPECT_TRUE(writtenLights.empty()) << "entities come before lights";
        } else {
            ASSERT_EQ(records[i].command, DC_UPDATE_LIGHTDEF);
            EXPECT_TRUE(writtenLights.insert(records[i].handle).second) << "written once";
        }
    }
    EXPECT_EQ(writtenEntities, entities);
    EXPECT_EQ(writtenLights, lights);
    EXPECT_EQ(lights.size(), 2u);
    EXPECT_EQ(records.back().command, DC_RENDERVIEW);
}

TEST_F(SceneDemo, NoDefinitionIsWrittenWhileTheSessionRecordsNothing) {
    Build();
    const std::vector<renderDemoRecord_t> records = RecordView(false);
    for (const renderDemoRecord_t& record : records) {
        EXPECT_NE(record.command, DC_UPDATE_ENTITYDEF);
        EXPECT_NE(record.command, DC_UPDATE_LIGHTDEF);
    }
}

}  // namespace
