// The compiled world files of the data set's five maps read back by the
// render world, as a player meets them: each one loads, the player starts
// in an area over a floor that traces find and a mark projected onto it
// lands on; on the demo map the hall door's portal splits the hall from the
// room behind it, in connectivity and in the view, while the door is shut;
// with the default settings a trace that skips the player passes through the
// body he stands in at the start, as his third-person view draws it; a hum
// in the room behind the hall door reaches the hall through the doorway, and
// from farther once the door is shut.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "baselib/geometry/Winding.h"
#include "baselib/math/JointTransform.h"
#include "baselib/simd/SIMDProcessor.h"
#include "baselib/text/CmdArgs.h"
#include "renderer/RenderCVars.h"
#include "renderer/FrameMemory.h"
#include "renderer/RenderCommands.h"
#include "renderer/ViewRecords.h"
#include "renderer/geometry/VertexCache.h"
#include "renderer/model/ModelDecal.h"
#include "renderer/model/ModelMd5.h"
#include "renderer/world/RenderWorldLocal.h"
#include "sound/SoundCVars.h"
#include "sound/SoundEmitterLocal.h"
#include "sound/SoundSystemLocal.h"
#include "sound/SoundWorldLocal.h"
#include "tests/data_set/DataSetFixture.h"
#include "tests/renderer/world/TestModels.h"
#include "tests/support/FrontEndFrames.h"
#include "tests/support/RenderViewCapture.h"

namespace {

const char* const MAPS[] = {"arena", "consoles", "demo", "monsters", "world"};

// A mark as a shot leaves it on the floor: a 16-unit square as deep below
// the hit point as its projection starts above it, projected straight down.
constexpr float MARK_HALF_SIZE = 8.0f;
constexpr float MARK_DEPTH = 8.0f;

// On the demo map the hall door (two halves meeting at y 192) fills the
// opening at x 392 between the hall and the room east of it.
const zkVec3 DEMO_HALL_EYE(240, 192, 69);
const zkBounds DEMO_DOOR(zkVec3(388, 176, 8), zkVec3(396, 208, 120));
// The doorway's area portal: the plane x 392, from y 160 (its south edge) to 224 and z 0 to 128.
constexpr float DEMO_DOORWAY_X = 392.0f;
constexpr float DEMO_DOORWAY_SOUTH_Y = 160.0f;
constexpr float DEMO_DOORWAY_TOP_Z = 128.0f;
// The data set's looping machine hum, heard up to 12 m away.
const char* const DEMO_HUM = "demo_hum";
constexpr float METRES_PER_UNIT = zkSoundWorld::METRES_PER_UNIT;

// The player's body: the mesh of the model his definition wears.
const char* const PLAYER_MODEL_DEF = "def/player.def";
const char* const PLAYER_MODEL = "model player_demo {";

class MapWorlds : public DataSetTest {
protected:
    void SetUp() override {
        DataSetTest::SetUp();
        savedModelManager = renderModelManager;
        renderModelManager = &models;
        world = static_cast<zkRenderWorldLocal*>(renderSystemLocal.CreateRenderWorld());
        StartFrontEndFrames();
    }
    void TearDown() override {
        // The sound world asks the render world for areas: it goes first.
        if (sounds != nullptr) {
            soundSystemLocal.SetPlayingSoundWorld(nullptr);
            soundSystemLocal.FreeSoundWorld(sounds);
            soundSystemLocal.Shutdown();
        }
        r_playerMeshNames.SetString("");
        // The area models' surfaces outlive the cache: clear their slots first.
        vertexCache.ReleaseAll();
        renderSystemLocal.FreeRenderWorld(world);
        renderModelManager = savedModelManager;
        vertexCache.Shutdown();
        R_FreeFrameMemory();
        DataSetTest::TearDown();
    }

    // The view the world queues for an eye looking along +x, 640 x 480 pixels.
    const frameView_t* Render(const zkVec3& eye) {
        renderViewParms_t parms;
        std::memset(static_cast<void*>(&parms), 0, sizeof(parms));
        parms.width = 640;
        parms.height = 480;
        parms.fov_horizontal = 90.0f;
        parms.fov_y = 75.0f;
        parms.viewOrigin = eye;
        parms.viewAxis.Identity();
        RenderViewCapture capture;
        world->RenderScene(&parms);
        return RenderViewCapture::Views().empty() ? nullptr : RenderViewCapture::Views().back();
    }
    static bool Shows(const frameView_t* view, int handle) {
        for (const visibleEntity_t* e = view->visibleEntities; e != nullptr; e = e->next) {
            if (e->entity != nullptr && e->entity->index == handle) {
                return true;
            }
        }
        return false;
    }

    // The origin of the map's player start, read from the map file.
    static zkVec3 PlayerStart(const std::string& map) {
        void* buffer = nullptr;
        if (fileSystem->ReadFile(("maps/" + map + ".map").c_str(), &buffer, nullptr) < 0 || buffer == nullptr) {
            ADD_FAILURE() << map << ".map is missing";
            return zkVec3(0, 0, 0);
        }
        const std::string text = static_cast<const char*>(buffer);
        fileSystem->FreeFile(buffer);
        const size_t start = text.find("\"info_player_start\"");
        const size_t origin = text.find("\"origin\" \"", start);
        zkVec3 point(0, 0, 0);
        EXPECT_NE(start, std::string::npos) << map;
        if (start != std::string::npos && origin != std::string::npos && origin < text.find('}', start)) {
            std::sscanf(text.c_str() + origin + 10, "%f %f %f", &point.x, &point.y, &point.z);
        }
        return point;
    }

    // The whole text of a file of the data set.
    static std::string DataFile(const std::string& path) {
        void* buffer = nullptr;
        if (fileSystem->ReadFile(path.c_str(), &buffer, nullptr) < 0 || buffer == nullptr) {
            ADD_FAILURE() << path << " is missing";
            return "";
        }
        const std::string text = static_cast<const char*>(buffer);
        fileSystem->FreeFile(buffer);
        return text;
    }

    // The value the default configuration's "set" or "seta" line gives the variable, read as the command system
    // reads the line; "" without one.
    static std::string DefaultSetting(const char* name) {
        std::istringstream lines(DataFile("default.cfg"));
        std::string value;
        for (std::string line; std::getline(lines, line);) {
            const zkCmdArgs args(line.c_str(), false);
            const char* command = args.Argv(0);
            const bool sets = zkStr::CompareNoCase(command, "set") == 0 || zkStr::CompareNoCase(command, "seta") == 0;
            if (args.Argc() >= 3 && sets && zkStr::CompareNoCase(args.Argv(1), name) == 0) {
                value = args.Argv(2);
            }
        }
        return value;
    }

    // The mesh named in the player's model definition.
    static std::string PlayerMesh() {
        const std::string text = DataFile(PLAYER_MODEL_DEF);
        const size_t model = text.find(PLAYER_MODEL);
        const size_t mesh = model == std::string::npos ? std::string::npos : text.find("mesh", model);
        char name[256] = {};
        if (mesh == std::string::npos || mesh > text.find('}', model) ||
            std::sscanf(text.c_str() + mesh, "mesh %255s", name) != 1) {
            ADD_FAILURE() << PLAYER_MODEL << " names no mesh in " << PLAYER_MODEL_DEF;
        }
        return name;
    }

    // The mesh's joints in model space, in its bind pose.
    static std::vector<zkJointMat> BindJoints(const zkRenderModel* model) {
        const int count = model->NumJoints();
        std::vector<zkJointMat> joints(static_cast<size_t>(count));
        std::vector<int> parents(static_cast<size_t>(count), -1);
        for (int i = 0; i < count; i++) {
            const zkMD5Joint* parent = model->GetJoints()[i].parent;
            parents[static_cast<size_t>(i)] = parent != nullptr ? static_cast<int>(parent - model->GetJoints()) : -1;
        }
        simdProcessor->ConvertJointQuatsToJointMats(joints.data(), model->GetDefaultPose(), count);
        simdProcessor->TransformJoints(joints.data(), parents.data(), 1, count - 1);
        return joints;
    }

    // Whether the area's model (area i has entity handle i) carries a projected mark.
    bool AreaModelMarked(int area) const {
        const zkRenderEntityLocal* def = world->entityDefs[area];
        return def != nullptr && def->decals != nullptr && def->decals->tri.numIndexes > 0;
    }

    static zkFixedWinding MarkSquare(const zkVec3& centre) {
        zkFixedWinding w;
        w.numPoints = 4;
        const float h = MARK_HALF_SIZE;
        w.p[0] = zkVec5(centre.x - h, centre.y - h, centre.z, 0, 0);
        w.p[1] = zkVec5(centre.x - h, centre.y + h, centre.z, 0, 1);
        w.p[2] = zkVec5(centre.x + h, centre.y + h, centre.z, 1, 1);
        w.p[3] = zkVec5(centre.x + h, centre.y - h, centre.z, 1, 0);
        return w;
    }

    TestModelManager models;
    zkRenderModelManager* savedModelManager = nullptr;
    zkRenderWorldLocal* world = nullptr;
    zkSoundWorldLocal* sounds = nullptr;
};

TEST_F(MapWorlds, EveryMapLoadsWithThePlayerOverAFloorThatTakesMarks) {
    for (const char* map : MAPS) {
        SCOPED_TRACE(map);
        const std::string mapName = std::string("maps/") + map + ".map";
        ASSERT_TRUE(world->InitFromMap(mapName.c_str())) << TestHost().common.Output();
        ASSERT_GE(world->NumAreas(), 1);
        EXPECT_GE(world->worldModels.Num(), world->NumAreas());
        const zkVec3 feet = PlayerStart(map);
        const zkVec3 eye = feet + zkVec3(0, 0, 64);
        const int area = world->PointInArea(eye);
        ASSERT_GE(area, 0) << "the player starts outside every area at " << eye.ToString();

        // The floor as drawn: the area models are the world's geometry.
        modelTraceResult_t trace;
        ASSERT_TRUE(world->Trace(trace, eye, eye - zkVec3(0, 0, 256), 0.0f, false, true)) << "no floor drawn";
        const zkVec3 hit = trace.point;
        EXPECT_NEAR(hit.z, 0.0f, 1.0f);
        EXPECT_GT(trace.normal.z, 0.99f) << "the floor faces up";
        ASSERT_NE(trace.entity, nullptr);
        EXPECT_EQ(std::string(trace.entity->hModel->Name()), "_area" + std::to_string(area));
        // A map of one area has no tree to trace: all of it is open space.
        if (world->NumAreas() > 1) {
            ASSERT_TRUE(world->FastWorldTrace(trace, eye, eye - zkVec3(0, 0, 256))) << "no solid under the floor";
            EXPECT_NEAR(trace.point.z, 0.0f, 1.0f);
        }

        world->ProjectDecalOntoWorld(MarkSquare(hit - zkVec3(0, 0, MARK_DEPTH)), hit + zkVec3(0, 0, MARK_DEPTH), true,
                                     MARK_DEPTH * 0.5f, declManager->FindMaterial("textures/decals/hitsplash"), 0);
        EXPECT_TRUE(AreaModelMarked(area)) << "the mark under the player is not on the floor";
    }
}

TEST_F(MapWorlds, TheDemoHallDoorsPortalClosesTheRoomBehindItOffAndOpensAgain) {
    ASSERT_TRUE(world->InitFromMap("maps/demo.map")) << TestHost().common.Output();
    const int portal = world->FindPortal(DEMO_DOOR);
    ASSERT_GT(portal, 0) << "no portal in the hall door";
    const int hall = world->PointInArea(DEMO_HALL_EYE);
    ASSERT_GE(hall, 0);
    ASSERT_EQ(world->NumPortalsInArea(hall), 1);
    const int room = world->GetPortal(hall, 0).areas[1];
    EXPECT_NE(room, hall);
    EXPECT_EQ(world->GetPortal(hall, 0).portalHandle, portal);
    EXPECT_TRUE(world->AreAreasConnected(hall, room, 1));

    // Shut: the view and connection attribute 0 stop at the door, the others pass.
    world->SetPortalState(portal, 1);
    EXPECT_EQ(world->GetPortalState(portal), 1);
    EXPECT_EQ(world->GetPortal(hall, 0).blockBits, 1);
    EXPECT_FALSE(world->AreAreasConnected(hall, room, 1));
    EXPECT_TRUE(world->AreAreasConnected(hall, room, 2));
    EXPECT_TRUE(world->AreAreasConnected(hall, room, 4));

    // The player in the hall looking at the shut door sees the hall alone.
    const frameView_t* view = Render(DEMO_HALL_EYE);
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(Shows(view, hall));
    EXPECT_FALSE(Shows(view, room)) << "the room shows through the shut door";
    EXPECT_FALSE(view->areaConnected[room]);

    world->SetPortalState(portal, 0);
    EXPECT_TRUE(world->AreAreasConnected(hall, room, 1));
    R_BeginFrameMemory();
    view = Render(DEMO_HALL_EYE);
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(Shows(view, room)) << "the open door does not show the room";
    EXPECT_TRUE(view->areaConnected[room]);

    // A new load of the same file keeps the world and opens every portal.
    world->SetPortalState(portal, 1);
    ASSERT_TRUE(world->InitFromMap("maps/demo.map"));
    EXPECT_EQ(world->GetPortalState(portal), 0);
    EXPECT_TRUE(world->AreAreasConnected(hall, room, 1));
}

TEST_F(MapWorlds, ATraceSkippingThePlayerPassesThroughHisBodyToTheFloor) {
    ASSERT_TRUE(world->InitFromMap("maps/demo.map")) << TestHost().common.Output();
    r_playerMeshNames.SetString(DefaultSetting("r_playerMeshNames").c_str());
    zkRenderModelMD5 body;
    body.InitFromFile(PlayerMesh().c_str());
    ASSERT_FALSE(body.IsDefaultModel()) << PlayerMesh();
    std::vector<zkJointMat> joints = BindJoints(&body);
    // Standing at the start and drawn to every view, as in third person.
    renderEntity_t standing;
    std::memset(static_cast<void*>(&standing), 0, sizeof(standing));
    standing.hModel = &body;
    standing.origin = PlayerStart("demo");
    standing.axis.Identity();
    standing.bounds = body.Bounds(nullptr);
    standing.joints = joints.data();
    standing.numJoints = static_cast<int>(joints.size());
    standing.materialParms[MATERIALPARM_ALPHA] = 1.0f;
    const int handle = world->AddEntityDef(&standing);

    const zkVec3 above = standing.origin + zkVec3(0, 0, standing.bounds.max.z + 16.0f);
    const zkVec3 below = standing.origin - zkVec3(0, 0, 16.0f);
    modelTraceResult_t trace;
    ASSERT_TRUE(world->Trace(trace, above, below, 0.0f, false, false));
    EXPECT_EQ(trace.entity, world->GetRenderEntity(handle)) << "a plain trace down stops on the body";
    EXPECT_GT(trace.point.z, standing.origin.z + 1.0f);
    ASSERT_TRUE(world->Trace(trace, above, below, 0.0f, false, true)) << "no floor under the body";
    EXPECT_NE(trace.entity, world->GetRenderEntity(handle)) << "a trace skipping the player stopped on his body";
    EXPECT_NEAR(trace.point.z, standing.origin.z, 1.0f) << "a trace skipping the player stops on the floor";
    world->FreeEntityDef(handle);
}

// What a player in the hall hears of a hum in the room behind the door: it
// comes from the doorway, along the line to him, or round the door's jamb
// when that line misses the doorway; a shut door makes the way longer by
// s_doorDistanceAdd and the hum quieter. A hum in the hall comes straight.
TEST_F(MapWorlds, AHumBehindTheHallDoorComesThroughTheDoorwayAndFromFartherWhenItIsShut) {
    ASSERT_TRUE(world->InitFromMap("maps/demo.map")) << TestHost().common.Output();
    const int portal = world->FindPortal(DEMO_DOOR);
    ASSERT_GT(portal, 0) << "no portal in the hall door";
    sounds = static_cast<zkSoundWorldLocal*>(soundSystemLocal.AllocSoundWorld(world));
    soundSystemLocal.SetPlayingSoundWorld(sounds);
    sounds->PlaceListener(DEMO_HALL_EYE, zkMat3(zkVec3(1, 0, 0), zkVec3(0, 1, 0), zkVec3(0, 0, 1)), 1);
    const zkSoundShader* hum = declManager->FindSoundShader(DEMO_HUM, false);
    ASSERT_NE(hum, nullptr) << DEMO_HUM;
    const auto humAt = [&](const zkVec3& origin) {
        auto* emitter = static_cast<zkSoundEmitterLocal*>(sounds->AllocSoundEmitter());
        emitter->UpdateEmitter(origin, 0, nullptr);
        EXPECT_GT(emitter->StartSound(hum, 1, 0.0f, 0, true), 0) << origin.ToString();
        return emitter;
    };
    const zkVec3 behind(520, 192, 69);
    const zkVec3 aside(520, 64, 69);
    const zkVec3 inHall(100, 100, 69);
    zkSoundEmitterLocal* through = humAt(behind);
    zkSoundEmitterLocal* byJamb = humAt(aside);
    zkSoundEmitterLocal* hallHum = humAt(inHall);
    ASSERT_NE(world->PointInArea(behind), world->PointInArea(DEMO_HALL_EYE));
    ASSERT_EQ(world->PointInArea(aside), world->PointInArea(behind));
    ASSERT_EQ(world->PointInArea(inHall), world->PointInArea(DEMO_HALL_EYE));

    sounds->RunMixPass();
    EXPECT_NEAR(through->ApparentOrigin().x, DEMO_DOORWAY_X, 0.01f);
    EXPECT_NEAR(through->ApparentOrigin().y, 192.0f, 0.01f) << "the line to the hall passes the doorway's middle";
    EXPECT_NEAR(through->PathDistance(), through->ListenerDistance(), 0.001f);
    // The line from the hum aside to the hall meets the door's plane south of the doorway (y 122.5): the way
    // bends round the jamb, at the doorway's south edge.
    const zkVec3 jamb = byJamb->ApparentOrigin();
    EXPECT_NEAR(jamb.x, DEMO_DOORWAY_X, 0.01f);
    EXPECT_NEAR(jamb.y, DEMO_DOORWAY_SOUTH_Y, 0.01f);
    EXPECT_TRUE(jamb.z > 0.0f && jamb.z < DEMO_DOORWAY_TOP_Z) << jamb.ToString();
    const float aroundJamb = ((aside - jamb).Length() + (jamb - DEMO_HALL_EYE).Length()) * METRES_PER_UNIT;
    EXPECT_NEAR(byJamb->PathDistance(), aroundJamb, 0.001f);
    EXPECT_GT(byJamb->PathDistance(), byJamb->ListenerDistance() + 0.1f);
    EXPECT_NEAR(hallHum->PathDistance(), hallHum->ListenerDistance(), 0.001f);
    EXPECT_EQ(hallHum->ApparentOrigin(), inHall);
    const float openThrough = through->PathDistance();
    const float openRound = byJamb->PathDistance();
    const float openLevel = through->Channel(0)->level;
    const float nearLevel = hallHum->Channel(0)->level;
    EXPECT_GT(openLevel, -60.0f) << "the hum behind the open door is not heard in the hall";

    world->SetPortalState(portal, 1);
    sounds->RunMixPass();
    const float door = s_doorDistanceAdd.GetFloat() * METRES_PER_UNIT;
    EXPECT_NEAR(through->PathDistance(), openThrough + door, 0.001f);
    EXPECT_NEAR(byJamb->PathDistance(), openRound + door, 0.001f);
    EXPECT_LT(through->Channel(0)->level, openLevel - 1.0f) << "the shut door does not quieten the hum";
    EXPECT_FLOAT_EQ(hallHum->Channel(0)->level, nearLevel) << "the shut door changed a hum in the hall";

    world->SetPortalState(portal, 0);
    sounds->RunMixPass();
    EXPECT_NEAR(through->PathDistance(), openThrough, 0.001f);
    EXPECT_FLOAT_EQ(through->Channel(0)->level, openLevel);
}

}  // namespace
