// Render demo records written by the world and read back with the record
// reader: map names, definitions written once per change, presence words,
// hashed names and view records.

#include <gtest/gtest.h>

#include <string>

#include "baselib/math/JointTransform.h"
#include "framework/files/DemoFile.h"
#include "renderer/world/RenderDemoCommands.h"
#include "renderer/world/RenderDemoReader.h"
#include "tests/renderer/world/WorldFixture.h"

namespace {

bool CallbackStub(renderEntity_t*, const frameView_t*) {
    return false;
}

class RenderDemo : public WorldTest {
protected:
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
    char skip[12 + DEMO_MAP_NAME_BYTES];
    demo.Read(skip, sizeof(skip));
    for (int expected : std::initializer_list<int>{DEMO_RENDER_TOKEN, DC_UPDATE_ENTITYDEF, handle}) {
        demo.ReadInt(word);
        EXPECT_EQ(word, expected);
    }
    demo.ReadInt(word);
    const int modelWord = word;
    EXPECT_EQ(modelWord, records[1].entity.hasModel ? 1 : 0);
    float skipFloats[8];    // two ints and two vec3 bounds
    for (float& f : skipFloats) {
        demo.ReadFloat(f);
    }
    demo.ReadInt(word);
    EXPECT_EQ(word, 1);    // the callback
    demo.ReadInt(word);
    EXPECT_EQ(word, 0);    // its data
}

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
        float* values = reinterpret_cast<float*>(&joints[i]);
        for (int k = 0; k < 12; k++) {
            values[k] = static_cast<float>(i * 100 + k);
        }
    }
    renderEntity_t bare = Entity(models.MakeModel("bare", Box(8)), zkVec3(32, 32, 16), Box(8));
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

}  // namespace
