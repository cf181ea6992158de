// Render demo records written by the world and read back with the record
// reader: map names, definitions written once per change, presence words,
// hashed names and view records.

#include <gtest/gtest.h>

#include <string>

#include "baselib/math/JointTransform.h"
#include "framework/files/DemoFile.h"
#include "framework/DeclManager.h"
#include "renderer/GLCaps.h"
#include "renderer/RenderSystemLocal.h"
#include "renderer/world/RenderDemoCommands.h"
#include "renderer/world/RenderDemoReader.h"
#include "tests/renderer/world/WorldFixture.h"
#include "tests/support/LargestAllocation.h"

namespace {

// Records a demo from one world into a file and compares what comes back with what was put in.
// Setting up loads the two-room map and starts writing, so a world-load record stands first in the
// file. Many tests then change definitions and call SeeOnly, which hands the world a view so that
// it writes the definitions seen there. Records ends the writing and reads the file back, so it
// has to come after the last write. The later tests also play records into a second world or a 2D
// batch.
bool CallbackStub(renderEntity_t*, const frameView_t*) {
    return false;
}

// The world keeps a plain pointer to demo while it records, so the pointer is cleared before the
// file is closed, in TearDown as well as in Records.
class RenderDemo : public WorldTest {
protected:
    // The map must be loaded before recording starts, as the world-load record carries its name.
    // Because of that record, the tests count one more than they caused and find their own from
    // index 1.
    void SetUp() override {
        WorldTest::SetUp();
        ASSERT_TRUE(Load(ProcBuilder::TwoRooms()));
        ASSERT_TRUE(demo.OpenForWriting("demos/r.demo"));
        world->StartWritingDemo(&demo);
    }
    void TearDown() override {
        world->writeDemo = nullptr;
        demo.Close();
        WorldTest::TearDown();
    }
    // Ends writing and reads every render record up to the end token.
    std::vector<renderDemoRecord_t> Records() {
        world->writeDemo = nullptr;
        // A word other than DEMO_RENDER_TOKEN ends the read loop below; this 0 is that word.
        demo.WriteInt(0);
        demo.Close();
        std::vector<renderDemoRecord_t> records;
        EXPECT_TRUE(demo.OpenForReading("demos/r.demo"));
        for (;;) {
            int token = 0;
            demo.ReadInt(token);
            if (token != DEMO_RENDER_TOKEN) {
                break;
            }
            records.emplace_back();
            EXPECT_TRUE(R_ReadRenderDemoRecord(&demo, records.back()));
        }
        return records;
    }
    // A view that sees exactly the given definitions.
    void SeeOnly(std::initializer_list<int> entities, std::initializer_list<int> lights) {
        // Both vectors get their full size before a link is set. The entries point at each other,
        // so growing a vector afterwards would move them and leave the next pointers dangling.
        visibleEntities.assign(entities.size(), visibleEntity_t{});
        visibleLights.assign(lights.size(), visibleLight_t{});
        frameView_t view{};
        size_t i = 0;
        for (int handle : entities) {
            visibleEntities[i].entity = world->entityDefs[handle];
            visibleEntities[i].next = i + 1 < visibleEntities.size() ? &visibleEntities[i + 1] : nullptr;
            i++;
        }
        i = 0;
        for (int handle : lights) {
            visibleLights[i].light = world->lightDefs[handle];
            visibleLights[i].next = i + 1 < visibleLights.size() ? &visibleLights[i + 1] : nullptr;
            i++;
        }
        view.visibleEntities = visibleEntities.empty() ? nullptr : visibleEntities.data();
        view.visibleLights = visibleLights.empty() ? nullptr : visibleLights.data();
        world->WriteViewDefinitions(&view);
    }
    zkDemoFile demo;
    std::vector<visibleEntity_t> visibleEntities;
    std::vector<visibleLight_t> visibleLights;
};

// Starting a second time writes a second world-load record, now with the 300-character name, while
// the first keeps the real one. No view is given, so no definition records follow.
TEST_F(RenderDemo, LongMapNamesAreCutTo255Characters) {
    world->loadedMapName = std::string(300, 'm').c_str();
    world->StartWritingDemo(&demo);
    const std::vector<renderDemoRecord_t> records = Records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].command, DC_WORLD_LOAD);
    EXPECT_EQ(records[0].mapName, "maps/test.map");
    EXPECT_EQ(records[1].mapName, std::string(255, 'm'));
    EXPECT_EQ(records[1].worldVersion, 4);
    EXPECT_EQ(records[1].entityRecordSize, 328);
    EXPECT_EQ(records[1].lightRecordSize, 240);
}

// The second view of the unchanged entity adds nothing. After the origin moves from 32 to 40, the
// recorded definition is deleted and written again in full, not patched.
TEST_F(RenderDemo, AnEntityIsWrittenOnceUntilItChanges) {
    renderEntity_t ent = Entity(models.MakeModel("crate", Box(8)), zkVec3(32, 32, 16), Box(8));
    ent.gameEntityNumber = 77;
    const int handle = world->AddEntityDef(&ent);
    SeeOnly({handle}, {});
    SeeOnly({handle}, {});
    ent.origin.x = 40;
    world->UpdateEntityDef(handle, &ent);
    SeeOnly({handle}, {});
    const std::vector<renderDemoRecord_t> records = Records();
    ASSERT_EQ(records.size(), 4u);    // the world load, update, delete, update
    EXPECT_EQ(records[1].command, DC_UPDATE_ENTITYDEF);
    EXPECT_EQ(records[1].handle, handle);
    EXPECT_TRUE(records[1].entity.hasModel);
    EXPECT_EQ(records[1].entity.modelName, "crate");
    EXPECT_EQ(records[1].entity.fields.gameEntityNumber, 77);
    EXPECT_EQ(records[1].entity.fields.origin, zkVec3(32, 32, 16));
    EXPECT_EQ(records[2].command, DC_DELETE_ENTITYDEF);
    EXPECT_EQ(records[3].command, DC_UPDATE_ENTITYDEF);
    EXPECT_EQ(records[3].entity.fields.origin.x, 40.0f);
}

// Checks the same record twice, through the reader and then word by word. The reader hands back
// only true or false, so only the raw words can show that exactly 1 or 0 was stored.
TEST_F(RenderDemo, PresenceWordsAreOneOrZeroAndNamesFollowOnlySetReferences) {
    renderEntity_t ent = Entity(nullptr, zkVec3(32, 32, 16), Box(8));
    ent.modelCallback = CallbackStub;
    const int handle = world->AddEntityDef(&ent);
    SeeOnly({handle}, {});
    const std::vector<renderDemoRecord_t> records = Records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_TRUE(records[1].entity.hasCallback);
    EXPECT_FALSE(records[1].entity.hasCallbackData);
    EXPECT_FALSE(records[1].entity.hasSkin);
    EXPECT_TRUE(records[1].entity.skinName.empty());
    EXPECT_FALSE(records[1].entity.hasReplacementMaterial);

    // The raw word after the command and handle: 1, not part of an address.
    ASSERT_TRUE(demo.OpenForReading("demos/r.demo"));
    int word = 0;
    demo.ReadInt(word);
    demo.ReadInt(word);
    ASSERT_EQ(word, DC_WORLD_LOAD);
    // The 12 bytes are three ints, the version and the two record sizes, in front of the
    // fixed-size name.
    char skip[12 + DEMO_MAP_NAME_BYTES];
    demo.Read(skip, sizeof(skip));
    for (int expected : std::initializer_list<int>{DEMO_RENDER_TOKEN, DC_UPDATE_ENTITYDEF, handle}) {
        demo.ReadInt(word);
        EXPECT_EQ(word, expected);
    }
    demo.ReadInt(word);
    // The test leaves open whether a model is recorded for an entity made with none; the raw word
    // only has to be 1 or 0 and agree with the reader.
    const int modelWord = word;
    EXPECT_EQ(modelWord, records[1].entity.hasModel ? 1 : 0);
    // The 2 ints and 2 * 2 * 3 / 2 = 6 floats of the bounds make 8 words of 4 bytes. Their values
    // are thrown away; only the position in the file counts.
    float skipFloats[8];    // two ints and two vec3 bounds
    for (float& f : skipFloats) {
        demo.ReadFloat(f);
    }
    demo.ReadInt(word);
    EXPECT_EQ(word, 1);    // the callback
    demo.ReadInt(word);
    EXPECT_EQ(word, 0);    // its data
}

// Both lights name the same material, so the string table gets one entry, yet the reader must give
// the full name for the second light too.
TEST_F(RenderDemo, ARepeatedMaterialNameIsStoredOnce) {
    const zkMaterial* material = declManager->FindMaterial("lights/round");
    ASSERT_NE(material, nullptr);
    renderLightParms_t light = PointLight(zkVec3(64, 64, 64), zkVec3(100, 100, 100));
    light.lightMaterial = material;
    const int a = world->AddLightDef(&light);
    light.origin.x = 100;
    const int b = world->AddLightDef(&light);
    SeeOnly({}, {a, b});
    EXPECT_EQ(demo.GetStringCount(), 1);
    const std::vector<renderDemoRecord_t> records = Records();
    ASSERT_EQ(records.size(), 3u);
    for (int i : {1, 2}) {
        EXPECT_EQ(records[i].command, DC_UPDATE_LIGHTDEF);
        EXPECT_FALSE(records[i].light.hasPrelightModel);
        EXPECT_TRUE(records[i].light.hasMaterial);
        EXPECT_EQ(records[i].light.materialName, "lights/round");
    }
    EXPECT_EQ(records[2].handle, b);
    EXPECT_EQ(records[2].light.fields.origin.x, 100.0f);
}

// The record says how many joint matrices follow: an entity that names a
// count but carries no joints writes a count of none; one with joints
// writes them all.
TEST_F(RenderDemo, AJointCountWithoutJointsIsWrittenAsNone) {
    std::vector<zkJointMat> joints(2);
    for (size_t i = 0; i < joints.size(); i++) {
        // Matrix i holds i * 100 + k at place k, so a value read back tells where it came from.
        // The cast relies on a matrix being 12 floats in a row.
        float* values = reinterpret_cast<float*>(&joints[i]);
        for (int k = 0; k < 12; k++) {
            values[k] = static_cast<float>(i * 100 + k);
        }
    }
    renderEntity_t bare = Entity(models.MakeModel("bare", Box(8)), zkVec3(32, 32, 16), Box(8));
    // Three joints are named but no pointer is set. Written as 3, the count would make the reader
    // take 3 * 12 = 36 floats out of what follows, so posed is recorded right after it to show
    // that the reader kept its place.
    bare.numJoints = 3;
    renderEntity_t posed = Entity(models.MakeModel("posed", Box(8)), zkVec3(40, 32, 16), Box(8));
    posed.numJoints = 2;
    posed.joints = joints.data();
    const int a = world->AddEntityDef(&bare);
    const int b = world->AddEntityDef(&posed);
    SeeOnly({a, b}, {});
    const std::vector<renderDemoRecord_t> records = Records();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[1].entity.fields.numJoints, 0);
    EXPECT_FALSE(records[1].entity.hasJoints);
    EXPECT_EQ(records[2].entity.modelName, "posed");
    EXPECT_EQ(records[2].entity.fields.numJoints, 2);
    // 2 matrices of 12 floats make 24. Place 13 is value 1 of matrix 1, hence 1 * 100 + 1 = 101.
    ASSERT_EQ(records[2].entity.joints.size(), 24u);
    EXPECT_EQ(records[2].entity.joints[13], 101.0f);
}

TEST_F(RenderDemo, ViewRecordsCarryTheView) {
    renderViewParms_t view{};
    view.viewNumber = 3;
    view.width = 640;
    view.height = 480;
    view.fov_horizontal = 90;
    view.fov_y = 70;
    view.viewOrigin.Set(1, 2, 3);
    view.viewAxis.Identity();
    view.viewTimeMs = 1234;
    view.materialParms[11] = 0.5f;
    world->WriteDemoRenderView(&view);
    const std::vector<renderDemoRecord_t> records = Records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1].command, DC_RENDERVIEW);
    EXPECT_EQ(records[1].view.viewNumber, 3);
    EXPECT_EQ(records[1].view.fov_y, 70.0f);
    EXPECT_EQ(records[1].view.viewOrigin, zkVec3(1, 2, 3));
    EXPECT_EQ(records[1].view.viewTimeMs, 1234);
    EXPECT_EQ(records[1].view.materialParms[11], 0.5f);
    EXPECT_FALSE(records[1].hasOverrideMaterial);
}

// Playback gives a second world what the recording world showed: the
// definitions as last recorded (a deleted one gone), the portal states and
// the frame's 2D batch, which the render system then draws.
TEST_F(RenderDemo, RecordedDefinitionsPortalsAndTheBatchPlayBackIntoAnotherWorld) {
    zkRenderModel* crate = models.MakeModel("crate", Box(8));
    models.AddModel(crate);  // playback finds the model by its name
    renderEntity_t kept = Entity(crate, zkVec3(32, 32, 16), Box(8));
    kept.gameEntityNumber = 12;
    renderEntity_t gone = Entity(crate, zkVec3(40, 32, 16), Box(8));
    const int keptHandle = world->AddEntityDef(&kept);
    const int goneHandle = world->AddEntityDef(&gone);
    const renderLightParms_t lamp = PointLight(zkVec3(30, 30, 30), zkVec3(64, 64, 64));
    const int lightHandle = world->AddLightDef(&lamp);
    SeeOnly({keptHandle, goneHandle}, {lightHandle});
    kept.origin.x = 48;
    world->UpdateEntityDef(keptHandle, &kept);
    SeeOnly({keptHandle}, {lightHandle});
    // No view follows, so the freeing itself has to put the delete record into the file, and so
    // does the portal change below. Portal handles count from 1, which makes 1 the map's only
    // portal.
    world->FreeEntityDef(goneHandle);
    world->SetPortalState(1, 1);
    // The batch takes pictures only while GL runs; nothing here draws them.
    zkGuiBatch drawn;
    const zkMaterial* plain = declManager->FindMaterial("textures/plain");
    const bool glWas = glCaps.glRunning;
    glCaps.glRunning = true;
    drawn.Clear();
    drawn.SetColor(1.0f, 0.5f, 0.25f, 1.0f);
    drawn.DrawStretchPic(10, 20, 30, 40, 0, 0, 1, 1, plain);
    glCaps.glRunning = glWas;
    // WriteDemoRecord writes only the body, so the test puts the token and the command in front of
    // it for the reader.
    demo.WriteInt(DEMO_RENDER_TOKEN);
    demo.WriteInt(DC_GUI_BATCH);
    drawn.WriteDemoRecord(&demo);
    const std::vector<renderDemoRecord_t> records = Records();

    // The second world loads the same map, so that the area entities and the portal have the same
    // handles in both.
    auto* player = static_cast<zkRenderWorldLocal*>(renderSystemLocal.CreateRenderWorld());
    ASSERT_TRUE(player->InitFromMap("maps/test.map"));
    renderSystemLocal.demoGuiBatch.Clear();
    for (const renderDemoRecord_t& record : records) {
        player->ApplyDemoRecord(record);
    }
    const renderEntity_t* shown = player->GetRenderEntity(keptHandle);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->hModel, crate);
    EXPECT_EQ(shown->origin, zkVec3(48, 32, 16));
    EXPECT_EQ(shown->gameEntityNumber, 12);
    EXPECT_EQ(player->GetRenderEntity(goneHandle), nullptr);
    const renderLightParms_t* light = player->GetRenderLight(lightHandle);
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->origin, zkVec3(30, 30, 30));
    EXPECT_EQ(light->radiusExtents, zkVec3(64, 64, 64));
    EXPECT_EQ(player->GetPortalState(1), 1);
    const zkGuiBatch& batch = renderSystemLocal.demoGuiBatch;
    ASSERT_EQ(batch.Verts().size(), drawn.Verts().size());
    ASSERT_FALSE(batch.Verts().empty());
    EXPECT_EQ(batch.Verts()[2].xyz, drawn.Verts()[2].xyz);
    EXPECT_EQ(batch.Indexes(), drawn.Indexes());
    EXPECT_EQ(batch.Surfaces().back().material, drawn.Surfaces().back().material);
    ASSERT_FALSE(batch.Surfaces().empty());
    EXPECT_EQ(batch.Surfaces().back().numIndexes, 6);
    EXPECT_EQ(batch.Surfaces().back().color[1], 0.5f);
}

// Surfaces of a replayed batch that point outside it are dropped, not drawn.
TEST_F(RenderDemo, AReplayedBatchDropsSurfacesOutsideItsArrays) {
    demoGuiBatch_t record;
    // Three vertices take 14 floats and 4 colour bytes each. The six indexes form two triangles,
    // and the second uses a 7 though the last vertex is 2.
    record.verts.assign(3 * 14, 0.0f);
    record.colours.assign(3 * 4, 255);
    record.indexes = {0, 1, 2, 0, 1, 7};
    // The numbers after the colour are first vertex, vertex count, first index and index count.
    // Against 3 vertices and 6 indexes, 1 + 3 = 4 runs past the vertices, 3 + 6 = 9 past the
    // indexes, the triangle at index 3 uses vertex 7, and -1 starts before the array.
    demoGuiSurface_t whole{false, {1, 1, 1, 1}, 0, 3, 0, 3, ""};
    demoGuiSurface_t pastTheVerts{false, {1, 1, 1, 1}, 1, 3, 0, 3, ""};
    demoGuiSurface_t pastTheIndexes{false, {1, 1, 1, 1}, 0, 3, 3, 6, ""};
    demoGuiSurface_t badIndex{false, {1, 1, 1, 1}, 0, 3, 3, 3, ""};
    demoGuiSurface_t negative{false, {1, 1, 1, 1}, -1, 3, 0, 3, ""};
    record.surfaces = {whole, pastTheVerts, pastTheIndexes, badIndex, negative};
    zkGuiBatch batch;
    batch.LoadDemoRecord(record);
    ASSERT_EQ(batch.Surfaces().size(), 1u);
    EXPECT_EQ(batch.Surfaces()[0].numVerts, 3);
}

// A batch record is read element by element while the demo has bytes: a record of a few bytes whose counts say
// a million elements once cost a hundred megabytes before the file ran out.
TEST_F(RenderDemo, ABatchCountPastTheEndOfTheFileSizesNothing) {
    world->writeDemo = nullptr;
    // At 14 floats each, 1048576 vertices would take 58720256 bytes, while the file holds only a
    // few.
    constexpr int CLAIMED = 1 << 20;
    demo.WriteInt(DEMO_RENDER_TOKEN);
    demo.WriteInt(DC_GUI_BATCH);
    // The count is the last word the test writes, so the end token that Records adds is met by the
    // reader as batch data.
    demo.WriteInt(CLAIMED);
    std::vector<renderDemoRecord_t> records;
    {
        // The block limits the watch to the call of Records. Where the watch is not available, the
        // size checks below still apply.
        allocationwatch::LargestAllocation largest;
        records = Records();
        if (allocationwatch::Available()) {
            EXPECT_LT(largest.Bytes(), 1u << 20) << "the claimed elements were sized before they were read";
        }
    }
    ASSERT_FALSE(records.empty());
    ASSERT_EQ(records.back().command, DC_GUI_BATCH);
    const demoGuiBatch_t& gui = records.back().gui;
    // One vertex is 14 floats and one colour 4 bytes, so these limits allow at most a single
    // element of each.
    EXPECT_LE(gui.verts.size(), 14u) << "the claimed vertices were sized before they were read";
    EXPECT_LE(gui.colours.size(), 4u);
    EXPECT_TRUE(gui.indexes.empty());
    EXPECT_TRUE(gui.surfaces.empty());
    zkGuiBatch batch;
    batch.LoadDemoRecord(gui);
    EXPECT_TRUE(batch.Surfaces().empty());
}

}  // namespace
