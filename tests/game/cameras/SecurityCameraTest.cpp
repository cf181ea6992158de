// Security cameras: the sweep back and forth and its timing, a sweep of no
// length, the view axis, spotting a player through the cone filters, the
// alarm and the resumed sweep, the spot light that shows the cone, the debug
// cone, the view served to monitors, destruction and saves.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "baselib/math/Angles.h"
#include "game/world/Light.h"
#include "game/cameras/SecurityCamera.h"
#include "game/GameCVars.h"
#include "game/gamesys/Event.h"
#include "game/specific/player/Player.h"
#include "renderer/material/Material.h"
#include "tests/game/MapLogicFixture.h"

namespace {

// Two rooms side by side along x (0..100 and 100..200) with no portal between
// them: each sees only itself. Entities stand in the room of their centre.
// Debug lines are counted.
class TwoRoomWorld : public FakeRenderWorld {
public:
    // Each area gets a group of its own, which is what keeps the two rooms from seeing each other.
    TwoRoomWorld() { areaGroups = {0, 1}; }
    // Only the centre decides: a box from x 90 to 104 has its centre at 97 and counts as the first
    // room alone, although it reaches into the second. A centre outside both rooms, or an array
    // with no space, gives 0 areas.
    int BoundsInAreas(const zkBounds& bounds, int* areas, int maxAreas) const override {
        const int area = PointInArea((bounds.min + bounds.max) * 0.5f);
        if (maxAreas < 1 || area < 0) {
            return 0;
        }
        areas[0] = area;
        return 1;
    }
    void DebugLine(const zkVec4& colour, const zkVec3&, const zkVec3&, const int, const bool) override {
        (colour.x == 1.0f ? redLines : blueLines)++;
    }
    // Both counters run on over the frames and are not reset, so a test compares totals and not
    // the lines of one frame.
    int redLines = 0;
    int blueLines = 0;
};

// Clip models placed at one of `walls` stop a trace halfway; nothing else is in the way.
class WallCollision : public FakeCollisionModelManager {
public:
    // The base fake fills in the result first, and a matching wall then overwrites it. A trace
    // from x 50 to 90 comes back with fraction 0.5 and ends at x 70, wherever the wall stands. The
    // hit reports the caller's own mask as its contents, so it counts for whichever contents were
    // asked for.
    void Translation(traceResult_t* results, const zkVec3& start, const zkVec3& end, const zkTraceModel* trm,
                     const zkMat3& trmAxis, int contentMask, zkCollisionModel* model, const zkVec3& modelOrigin,
                     const zkMat3& modelAxis) override {
        FakeCollisionModelManager::Translation(results, start, end, trm, trmAxis, contentMask, model, modelOrigin,
                                               modelAxis);
        for (const zkVec3& wall : walls) {
            if ((wall - modelOrigin).Length() < 0.01f) {
                results->fraction = 0.5f;
                results->endpos = (start + end) * 0.5f;
                results->c.contents = contentMask;
            }
        }
    }
    // Origins of blocking models, matched to within 0.01 units. An entity whose origin is not
    // listed here does not block, even with a solid box.
    std::vector<zkVec3> walls;
};

struct SoundStart {
    std::string name;
    int time;
};

// A camera whose sound starts and stops are noted.
class ProbeCamera : public zkSecurityCamera {
    ZK_CLASS_PROTOTYPE(ProbeCamera)

public:
    // Reports success without playing anything. The noted game time and name let tests check the
    // order and number of sounds.
    bool StartSound(const char* soundName, int, int, bool, int*) override {
        sounds.push_back({soundName, gameLocal.time});
        return true;
    }
    void StopSound(int channel, bool) override { stops.push_back(channel); }
    float Yaw() const { return GetPhysics()->GetAxis().ToAngles().yaw; }
    std::vector<SoundStart> sounds;
    std::vector<int> stops;
};

// No events are listed for the class, so those of the security camera are handled by the handlers
// it inherits.
ZK_CLASS_DECLARATION(zkSecurityCamera, ProbeCamera)
ZK_END_CLASS

// The camera stands in the first room at (50, 50, 0) looking along +x.
const zkVec3 CAMERA_ORIGIN(50, 50, 0);
// Given to the wall's box and, in one case, to the player's own body, so that both are candidates
// for blocking the line of sight.
const int CONTENTS_OPAQUE_BIT = 2;

class SecurityCameras : public MapLogicTest {
protected:
    void SetUp() override {
        MapLogicTest::SetUp();
        // This manager takes the place of the fixture's `collision`, so it needs the models known
        // there as well as the two boxes added next.
        walls.models = collision.models;
        walls.models.insert({"models/test_box4", "models/test_box2"});
        // The binding comes before StartGame and the map load, so that both already run against
        // the collision manager with walls.
        BindGameToTestHost(&commands, &decls, &walls);
        StartGame();
        gameLocal.InitFromMap("maps/tiny", &rooms, &soundWorld, false, false, 0);
        // Comes last, so that warnings counted by a test stem from the test and not from starting
        // the game or loading the map.
        TestHost().common.Clear();
    }

    // Values in `extra` replace the default of the same key, and other keys are appended, so no
    // key appears twice through a default. The times are in seconds: a sweep takes 1, the pause
    // 0.5, an alarm 1 of sight, giving up 0.5, and the wait after an alarm 2.
    ProbeCamera* SpawnCamera(const Keys& extra = {}) {
        Keys keys = {{"name", "camera"},       {"origin", "50 50 0"},      {"model", "models/test_box4"},
                     {"target", "alarm"},      {"sweepSpeed", "1"},        {"sweepWait", "0.5"},
                     {"scanDist", "100"},      {"sightTime", "1"},         {"sightResume", "0.5"},
                     {"wait", "2"},            {"neverDormant", "1"}};
        for (const auto& [key, value] : extra) {
            bool replaced = false;
            for (auto& pair : keys) {
                // Keys are C strings, so their text is compared; two equal keys may well sit at
                // different addresses.
                if (std::strcmp(pair.first, key) == 0) {
                    pair.second = value;
                    replaced = true;
                }
            }
            if (!replaced) {
                keys.emplace_back(key, value);
            }
        }
        return SpawnClass<ProbeCamera>(keys);
    }

    // The player is spawned on the first call and only moved on later ones. A test can therefore
    // let the camera sweep for a while with no player in the map at all.
    zkPlayer* PlacePlayer(const zkVec3& origin) {
        if (gameLocal.GetLocalPlayer() == nullptr) {
            gameLocal.SpawnPlayer(0);
        }
        zkPlayer* player = gameLocal.GetLocalPlayer();
        // The fixture world has no floor: the player hangs where it is put instead of falling out of view.
        player->noclip = true;
        player->SetOrigin(origin);
        player->UpdateVisuals();
        return player;
    }

    // Runs frames until the time, the camera's yaw at the end.
    void RunFor(int ms) { RunUntil(gameLocal.time + ms); }

    static int Count(const std::vector<SoundStart>& sounds, const char* name) {
        int count = 0;
        for (const SoundStart& sound : sounds) {
            count += sound.name == name ? 1 : 0;
        }
        return count;
    }

    // The error a load of these bytes over the two rooms raises ("" when it loads).
    std::string LoadErrorInRooms(const std::string& bytes) {
        zkFile_Memory file("save", bytes.data(), static_cast<int>(bytes.size()));
        try {
            // Three outcomes are told apart: an empty string for a load that worked, "load
            // refused" when the function returns false, and the message itself when it throws.
            return gameLocal.InitFromSaveGame("maps/tiny", &rooms, &soundWorld, &file) ? "" : "load refused";
        } catch (const zkException& error) {
            return error.error;
        }
    }

    // The game is handed the addresses of these two in SetUp, so they are members and live as long
    // as the fixture does.
    TwoRoomWorld rooms;
    WallCollision walls;
};

TEST_F(SecurityCameras, ASweepTurnsByItsAngleOverItsTimeThenPausesAndComesBack) {
    struct Case {
        const char* sweepAngle;
        float turn;
    };
    // The key's sign is opposite to the turn: "-45" turns the yaw up to +45. GetSweepAngle gives
    // the size alone, hence the fabs below.
    for (const Case& c : {Case{"-45", 45.0f}, Case{"45", -45.0f}, Case{"-90", 90.0f}}) {
        SCOPED_TRACE(c.sweepAngle);
        ProbeCamera* camera = SpawnCamera({{"sweepAngle", c.sweepAngle}});
        const int start = gameLocal.time;
        EXPECT_TRUE(camera->IsSweeping());
        EXPECT_EQ(camera->GetSweepAngle(), std::fabs(c.turn));
        RunUntil(start + 500);
        // The sweep is linear, so half a second of a 45 degree sweep gives about 22.5. The real
        // game time is used because RunUntil stops on a frame, which need not fall on exactly 500
        // ms.
        EXPECT_NEAR(camera->Yaw(), c.turn * static_cast<float>(gameLocal.time - start) / 1000.0f, 1.0f);
        RunUntil(start + 1000);
        EXPECT_NEAR(camera->Yaw(), c.turn, 1e-3f);
        // The yaw reaches its end value by the clock, but the pause is an event and needs one more
        // frame to be serviced.
        Frame();
        EXPECT_FALSE(camera->IsSweeping()) << "paused";
        EXPECT_EQ(camera->sounds.back().name, "snd_stop");
        RunUntil(start + 1400);
        EXPECT_NEAR(camera->Yaw(), c.turn, 1e-3f) << "still during the pause";
        RunUntil(start + 1550);
        EXPECT_TRUE(camera->IsSweeping()) << "reversed after \"sweepWait\"";
        EXPECT_NEAR(camera->GetSweepBaseYaw(), c.turn, 1e-3f) << "the new sweep starts where the last ended";
        EXPECT_EQ(camera->sounds.back().name, "snd_moving");
        // The way back starts near 1500 ms and takes another second, so at 2600 ms the camera is
        // in its second pause and stands still at yaw 0.
        RunUntil(start + 2600);
        EXPECT_NEAR(camera->Yaw(), 0.0f, 1e-3f) << "back where it started";
        // Clears the camera away, so the next case can use the same name. The pointer must not be
        // used after this.
        gameLocal.MapClear(true);
    }
}

// A sweep of no length and no wait between sweeps would post the pause and the reversal to each
// other inside one frame until the event queue gave up on the map: the wait becomes a frame, with
// one warning, and the camera reverses at most once a frame.
TEST_F(SecurityCameras, ASweepOfNoLengthWithoutWaitReversesAtMostOnceAFrame) {
    ProbeCamera* camera = SpawnCamera({{"sweepSpeed", "0"}, {"sweepWait", "0"}, {"sweepAngle", "-30"}});
    for (int frame = 0; frame < 6; frame++) {
        const size_t before = camera->sounds.size();
        ASSERT_NO_THROW(Frame());
        // Only sounds added during this frame are counted, by slicing the list at its length
        // before the frame. One "snd_stop" stands for one finished sweep.
        EXPECT_LE(Count({camera->sounds.begin() + static_cast<long>(before), camera->sounds.end()}, "snd_stop"), 1)
            << "frame " << frame;
    }
    EXPECT_GE(Count(camera->sounds, "snd_stop"), 2) << "it still sweeps back and forth";
    const auto& warnings = TestHost().common.warnings;
    const std::string warning = "Entity 'camera': key 'sweepWait' is 0, below 0.016; 0.016 is used";
    EXPECT_EQ(std::count(warnings.begin(), warnings.end(), warning), 1);
}

// A sweep of no length would divide by zero: it counts as done, so the
// camera stands at the sweep's end and pauses at once.
TEST_F(SecurityCameras, ASweepOfNoLengthIsDoneAtOnce) {
    ProbeCamera* camera = SpawnCamera({{"sweepSpeed", "0"}, {"sweepAngle", "-30"}});
    // "sweepWait" keeps its default of half a second here, so the camera rests at 30 degrees and
    // does not turn back within the two frames of this test.
    Frame();
    EXPECT_NEAR(camera->Yaw(), 30.0f, 1e-3f);
    EXPECT_FALSE(std::isnan(camera->GetPhysics()->GetAxis()[0].x));
    Frame();
    EXPECT_FALSE(camera->IsSweeping());
}

TEST_F(SecurityCameras, TheViewDirectionIsTheChosenAxisRow) {
    struct Case {
        const char* modelAxis;
        const char* flipAxis;
        int row;
        zkVec3 dir;
    };
    // Rows 0 to 2 are valid, and both "3" and "-1" fall back to row 0. "flipAxis" negates the
    // chosen row, so "2" with a flip looks along -z. No frame runs after the spawn, so the camera
    // is still unturned and its rows are the world's axes.
    for (const Case& c : {Case{"0", "0", 0, zkVec3(1, 0, 0)}, Case{"1", "0", 1, zkVec3(0, 1, 0)},
                          Case{"2", "1", 2, zkVec3(0, 0, -1)}, Case{"3", "0", 0, zkVec3(1, 0, 0)},
                          Case{"-1", "1", 0, zkVec3(-1, 0, 0)}}) {
        ProbeCamera* camera = SpawnCamera({{"modelAxis", c.modelAxis}, {"flipAxis", c.flipAxis}});
        EXPECT_EQ(camera->GetModelAxis(), c.row) << c.modelAxis;
        EXPECT_NEAR((camera->GetViewDirection() - c.dir).Length(), 0.0f, 1e-5f) << c.modelAxis;
        gameLocal.MapClear(true);
    }
}

TEST_F(SecurityCameras, AMissingCollisionModelEndsTheMap) {
    std::string error;
    try {
        SpawnCamera({{"model", "models/nothing"}});
    } catch (const zkException& thrown) {
        error = thrown.error;
    }
    EXPECT_EQ(error, "zkSecurityCamera 'camera': cannot load collision model models/nothing");
    // "clipmodel" wins over "model": the spawn succeeds although "x" names no model of the
    // collision manager.
    ProbeCamera* camera = SpawnCamera({{"name", "named"}, {"clipmodel", "models/test_box2"}, {"model", "x"}});
    EXPECT_EQ(camera->GetPhysics()->GetContents(), 1);
    EXPECT_EQ(camera->spawnArgs.GetString("cameraTarget"), std::string("named")) << "its own view by default";
    EXPECT_TRUE(camera->entityFlags.takedamage);
    // The cone is held as the cosine of half its angle, so 90 degrees gives cos 45, about 0.707.
    EXPECT_NEAR(camera->GetViewConeCos(), std::cos(zkMath::PI / 4.0f), 1e-6f);
}

TEST_F(SecurityCameras, APlayerInViewForTheSightTimeFiresTheTargetsOnceAndTheSweepResumesAfterTheWait) {
    SpawnTarget("alarm");
    // Ten degrees in four seconds is slow enough that after 200 ms the yaw is about 0.5. The
    // player at (90, 52) lies some 3 degrees off the x axis, well inside the cone.
    ProbeCamera* camera = SpawnCamera({{"sweepAngle", "-10"}, {"sweepSpeed", "4"}});
    RunFor(200);
    PlacePlayer(zkVec3(90, 52, 0));
    Frame();
    const int spotted = gameLocal.time;
    EXPECT_EQ(camera->GetAlertLevel(), zkSecurityCamera::SPOTTED);
    EXPECT_EQ(camera->renderEntity.materialParms[7], 2.0f);
    EXPECT_FALSE(camera->IsSweeping());
    EXPECT_EQ(camera->sounds.back().name, "snd_sight");
    const float stoppedYaw = camera->Yaw();
    // "sightTime" is 1 second, so the alarm must still be silent at 990 ms and have fired by 1050.
    RunUntil(spotted + 990);
    EXPECT_TRUE(mapLogicActivations.empty());
    RunUntil(spotted + 1050);
    EXPECT_EQ(mapLogicActivations, std::vector<std::string>{"alarm by camera"});
    EXPECT_EQ(camera->GetAlertLevel(), zkSecurityCamera::ACTIVATED);
    EXPECT_EQ(camera->sounds.back().name, "snd_activate");
    RunUntil(spotted + 2900);
    EXPECT_EQ(mapLogicActivations.size(), 1u) << "still in view: fired once";
    EXPECT_EQ(camera->Yaw(), stoppedYaw) << "the camera stays still";
    // The player leaves just before the wait ends, about 3000 ms after the sighting. Otherwise the
    // camera would spot him again as soon as it scans and the sweep would not resume.
    PlacePlayer(zkVec3(-500, 0, 0));
    RunUntil(spotted + 3100);
    EXPECT_EQ(camera->GetAlertLevel(), zkSecurityCamera::SCANNING) << "\"wait\" is 2 seconds";
    EXPECT_TRUE(camera->IsSweeping());
    RunFor(200);
    EXPECT_GT(camera->Yaw(), stoppedYaw) << "turning on";
    EXPECT_EQ(mapLogicActivations.size(), 1u);
}

// "health" "0" makes a camera that cannot be damaged, not one that is dead from the start.
TEST_F(SecurityCameras, ACameraThatCannotBeDamagedSweepsAndSpots) {
    ProbeCamera* camera = SpawnCamera({{"sweepAngle", "-45"}, {"health", "0"}});
    EXPECT_FALSE(camera->entityFlags.takedamage);
    const int start = gameLocal.time;
    RunUntil(start + 500);
    EXPECT_NEAR(camera->Yaw(), 45.0f * static_cast<float>(gameLocal.time - start) / 1000.0f, 1.0f);
    // The sweep is over and the camera pauses at 45 degrees. The player's offset of (40, 40) lies
    // exactly along that direction, so this also shows that a pausing camera spots.
    RunUntil(start + 1100);
    PlacePlayer(zkVec3(90, 90, 0));
    Frame();
    EXPECT_EQ(camera->GetAlertLevel(), zkSecurityCamera::SPOTTED);
}

// Scanning again, a camera notices a player still in view at once and fires again one sight time later.
TEST_F(SecurityCameras, APlayerStillInViewWhenTheSweepResumesIsSpottedAgain) {
    SpawnTarget("alarm");
    ProbeCamera* camera = SpawnCamera({{"sweepAngle", "-10"}, {"sweepSpeed", "4"}});
    RunFor(200);
    PlacePlayer(zkVec3(90, 52, 0));
    Frame();
    ASSERT_EQ(camera->GetAlertLevel(), zkSecurityCamera::SPOTTED);
    const int spotted = gameLocal.time;
    // Counted from the first sighting, the alarm falls at 1000 ms, the wait ends at 3000, and the
    // second alarm comes at about 4000. The second wait is then still running, so the camera does
    // not sweep.
    RunUntil(spotted + 4100);
    EXPECT_EQ(Count(camera->sounds, "snd_sight"), 2);
    EXPECT_EQ(mapLogicActivations.size(), 2u) << "a second alarm one sight time after the wait";
    EXPECT_FALSE(camera->IsSweeping());
}

TEST_F(SecurityCameras, LosingSightResumesTheSweepFromWhereItStoppedInTheTimeLeft) {
    SpawnTarget("alarm");
    ProbeCamera* camera = SpawnCamera({{"sweepAngle", "-20"}, {"sweepSpeed", "2"}});
    const int start = gameLocal.time;
    RunUntil(start + 500);
    zkPlayer* player = PlacePlayer(zkVec3(90, 55, 0));
    Frame();
    ASSERT_EQ(camera->GetAlertLevel(), zkSecurityCamera::SPOTTED);
    const int spotted = gameLocal.time;
    // The share of the sweep covered when the camera stopped, all times in milliseconds. Stopping
    // after 520 of 2000 ms gives 0.26.
    const float done = (static_cast<float>(spotted) - camera->GetSweepStartTime()) /
                       (camera->GetSweepEndTime() - camera->GetSweepStartTime());
    const float stoppedYaw = camera->Yaw();
    // Sight is lost after 300 ms, well short of the 1 second an alarm needs, so the targets stay
    // silent to the end.
    RunUntil(spotted + 300);
    player->SetOrigin(zkVec3(-500, 0, 0));
    player->UpdateVisuals();
    Frame();
    const int lost = gameLocal.time;
    EXPECT_EQ(camera->GetAlertLevel(), zkSecurityCamera::LOSINGINTEREST);
    RunUntil(lost + 480);
    EXPECT_EQ(camera->Yaw(), stoppedYaw);
    RunUntil(lost + 520);
    const int resumed = gameLocal.time;
    EXPECT_EQ(camera->GetAlertLevel(), zkSecurityCamera::SCANNING);
    EXPECT_TRUE(camera->IsSweeping());
    EXPECT_NEAR(camera->Yaw(), stoppedYaw, 0.5f) << "from where it stopped";
    // The 2000 is "sweepSpeed" in milliseconds: with 0.26 done, 1480 ms remain. The checks stand
    // 40 ms to either side, because the sweep's end is only noticed on a frame.
    const int remaining = static_cast<int>((1.0f - done) * 2000.0f);
    RunUntil(resumed + remaining - 40);
    EXPECT_TRUE(camera->IsSweeping());
    RunUntil(resumed + remaining + 40);
    EXPECT_FALSE(camera->IsSweeping()) << "the rest of the sweep in the rest of its time";
    EXPECT_NEAR(camera->Yaw(), 20.0f, 1e-3f);
    EXPECT_TRUE(mapLogicActivations.empty());
}

TEST_F(SecurityCameras, APlayerSpottedDuringAPauseResumesWithAnOverdueSweepEnd) {
    SpawnTarget("alarm");
    ProbeCamera* camera = SpawnCamera({{"sweepAngle", "-10"}, {"sweepWait", "5"}});
    // The sweep ends at 1000 ms and the pause lasts 5 seconds, so the player appears while the
    // reversal is still queued.
    RunFor(1200);
    ASSERT_FALSE(camera->IsSweeping());
    zkPlayer* player = PlacePlayer(zkVec3(90, 52, 0));
    Frame();
    ASSERT_EQ(camera->GetAlertLevel(), zkSecurityCamera::SPOTTED);
    EXPECT_EQ(zkEvent::NumQueuedEvents(camera, &EV_SecurityCam_ReverseSweep), 0) << "the pending reverse is cancelled";
    player->SetOrigin(zkVec3(-500, 0, 0));
    player->UpdateVisuals();
    Frame();
    RunFor(520);
    EXPECT_EQ(camera->GetAlertLevel(), zkSecurityCamera::SCANNING);
    // The sweep's end time has already passed when scanning resumes, so the camera must hold the
    // full 10 degrees and neither run past them nor divide by the time left.
    const float yaw = camera->Yaw();
    Frame();
    EXPECT_FALSE(camera->IsSweeping()) << "the overdue pause comes at the next event service";
    EXPECT_NEAR(yaw, 10.0f, 1e-3f);
    EXPECT_FALSE(std::isnan(camera->Yaw()));
}

TEST_F(SecurityCameras, PlayersOutsideTheFiltersAreNotSeenButTheirOwnCollisionCounts) {
    struct Case {
        const char* what;
        zkVec3 at;
        const char* scanDist;
        bool notarget;
        bool wall;
        bool ownOpaqueBody;
        bool seen;
    };
    // Each unseen case fails for one reason. The player in the other room is 70 units away,
    // straight ahead and in range; the one outside the cone is only 41 away but 76 degrees off the
    // axis; and a range of 30 falls short of the usual 40.
    const std::vector<Case> cases = {
        {"in view", zkVec3(90, 50, 0), "100", false, false, false, true},
        {"no target", zkVec3(90, 50, 0), "100", true, false, false, false},
        {"beyond the range", zkVec3(90, 50, 0), "30", false, false, false, false},
        {"in the other room", zkVec3(120, 50, 0), "100", false, false, false, false},
        {"outside the cone", zkVec3(60, 90, 0), "100", false, false, false, false},
        {"behind a wall", zkVec3(90, 50, 0), "100", false, true, false, false},
        {"its own body in the way", zkVec3(90, 50, 0), "100", false, false, true, true},
    };
    // Stands halfway between the camera and a player at x 90 in all the cases, but blocks only in
    // the one that lists its origin in `walls`.
    zkEntity* wall = SpawnClass<zkEntity>({{"name", "wall"}, {"origin", "70 50 0"}});
    GiveBox(wall, zkBounds(zkVec3(-2, -20, -20), zkVec3(2, 20, 20)), CONTENTS_OPAQUE_BIT);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProbeCamera* camera =
            SpawnCamera({{"sweepSpeed", "100"}, {"sweepAngle", "0.001"}, {"scanDist", c.scanDist}});
        zkPlayer* player = PlacePlayer(c.at);
        // One player serves all the cases, so the flag, the wall list and the contents are set
        // again each time; a value left over would spill into the next case.
        player->entityFlags.notarget = c.notarget;
        walls.walls.clear();
        if (c.wall) {
            walls.walls.push_back(wall->GetPhysics()->GetOrigin());
        }
        player->GetPhysics()->SetContents(c.ownOpaqueBody ? CONTENTS_OPAQUE_BIT : 0);
        if (c.ownOpaqueBody) {
            // The trace against the player's own body now stops halfway, as it does at the wall,
            // yet the player must still be seen.
            walls.walls.push_back(player->GetPhysics()->GetOrigin());
        }
        EXPECT_EQ(camera->IsPlayerInView(), c.seen);
        EXPECT_EQ(gameLocal.pvs.HandlesInUse(), 0) << "the visibility set is freed";
        // Removal is an event, so the frame after it is what takes the camera away before the next
        // case spawns one of the same name.
        camera->PostEventMS(&EV_Remove, 0);
        Frame();
    }
}

TEST_F(SecurityCameras, TheSpotLightMatchesTheConeAndTurnsWithTheCamera) {
    // A player behind the camera keeps the room's entities awake (the light among them).
    PlacePlayer(zkVec3(10, 50, 0));
    ProbeCamera* camera = SpawnCamera({{"spotLight", "1"}, {"lightOffset", "0 0 4"}, {"sweepAngle", "-40"}});
    Frame();
    zkLight* light = nullptr;
    for (zkEntity* ent = gameLocal.spawnedList.Next(); ent != nullptr; ent = ent->spawnedNode.Next()) {
        if (ent->IsType(zkLight::Type)) {
            light = static_cast<zkLight*>(ent);
        }
    }
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->GetBindMaster(), camera);
    RunFor(1100);
    ASSERT_FALSE(camera->IsSweeping()) << "pausing at the end of the sweep";
    ASSERT_NEAR(camera->Yaw(), 40.0f, 1e-3f);
    // The light's frustum in the world is the camera's view cone now: along
    // the view direction to "scanDist", as wide as "scanFov", from the offset.
    const renderLightParms_t& parms = light->GetLightParms();
    const float yaw = 40.0f * zkMath::PI / 180.0f;
    const zkVec3 dir(std::cos(yaw), std::sin(yaw), 0.0f);
    const zkVec3 left(-dir.y, dir.x, 0.0f);
    const zkVec3 down(0.0f, 0.0f, -1.0f);
    const float r = std::tan(zkMath::PI / 4.0f);
    // The cone's edge rays are as long as "scanDist", so they reach less far forward than the axis
    // does: with r = 1, 100 / sqrt(2), about 70.7.
    const float along = 100.0f / std::sqrt(1.0f + r * r);
    struct Case {
        const char* what;
        zkVec3 lightVector;
        zkVec3 expected;
    };
    // Target, up and right are stored relative to the light, and the multiplication by its axis
    // turns them into the world. Up and right run from the target point to the cone's edge, so
    // each has a part pointing back towards the light: 70.7 - 100, about -29.3 along the view
    // direction.
    for (const Case& c : {Case{"origin", parms.origin, CAMERA_ORIGIN + zkVec3(0, 0, 4)},
                          Case{"target", parms.projTarget * parms.axis, dir * 100.0f},
                          Case{"up", parms.projUp * parms.axis, (dir + down * r) * along - dir * 100.0f},
                          Case{"right", parms.projRight * parms.axis, (dir + left * r) * along - dir * 100.0f}}) {
        EXPECT_NEAR((c.lightVector - c.expected).Length(), 0.0f, 0.05f)
            << c.what << " " << c.lightVector.ToString(2) << " expected " << c.expected.ToString(2);
    }
}

TEST_F(SecurityCameras, TheDebugConeIsDrawnEveryFrameWhileTheCvarIsSet) {
    SpawnCamera();
    Frame();
    EXPECT_EQ(rooms.redLines + rooms.blueLines, 0);
    const ScopedCVarValue showInfo(g_showEntityInfo, 1);
    Frame();
    EXPECT_EQ(rooms.redLines, 22);
    EXPECT_EQ(rooms.blueLines, 33);
    Frame();
    // Twice the 22 of one frame, because the counter runs on: the cone is drawn anew each frame,
    // and once per frame.
    EXPECT_EQ(rooms.redLines, 44);
}

TEST_F(SecurityCameras, MonitorsSeeAlongTheViewDirectionFromTheOffset) {
    ProbeCamera* camera =
        SpawnCamera({{"modelAxis", "1"}, {"scanFov", "60"}, {"viewOffset", "1 2 3"}, {"angle", "30"}});
    const renderViewParms_t* view = camera->GetRenderView();
    EXPECT_EQ(view->fov_horizontal, 60.0f);
    EXPECT_EQ(view->fov_y, 60.0f);
    // The offset is added along the world's axes: the camera is turned by 30 degrees, yet the view
    // stands at (51, 52, 3).
    EXPECT_EQ(view->viewOrigin, CAMERA_ORIGIN + zkVec3(1, 2, 3));
    const zkVec3 dir = camera->GetViewDirection();
    EXPECT_NEAR((view->viewAxis[0] - dir).Length(), 0.0f, 1e-5f);
    EXPECT_NEAR(view->viewAxis[2].z, 1.0f, 1e-5f) << "no roll";
}

TEST_F(SecurityCameras, ADestroyedCameraFallsLightlyAndKeepsItsSweepSounds) {
    ProbeCamera* camera = SpawnCamera({{"sweepAngle", "-30"}, {"health", "10"}, {"origin", "50 50 64"}});
    RunFor(300);
    gameLocal.gravity.Set(0.0f, 0.0f, -1066.0f);
    // Killed is called directly and not through Damage, so the health that a hit would have used
    // up is set by hand.
    camera->health = 0;
    camera->Killed(nullptr, nullptr, 10, vec3Zero, 0);
    EXPECT_EQ(camera->GetPhysics(), &camera->GetRigidBody());
    // Mass is density times volume: the box is 8 units on each side, so 0.02 * 512 gives 10.24.
    EXPECT_NEAR(camera->GetRigidBody().GetMass(), 0.02f * 8 * 8 * 8, 1e-3f);
    const float yaw = camera->Yaw();
    const int moving = Count(camera->sounds, "snd_moving");
    // Long enough for the sweep that was under way to end and for at least one reversal after it,
    // so both sounds must come from events that outlive the destruction.
    RunFor(2500);
    EXPECT_NEAR(camera->Yaw(), yaw, 0.5f) << "no longer turns";
    EXPECT_LT(camera->GetPhysics()->GetOrigin().z, 64.0f) << "falls";
    EXPECT_GT(Count(camera->sounds, "snd_stop"), 0);
    EXPECT_GT(Count(camera->sounds, "snd_moving"), moving) << "the sweep events go on";
}

TEST_F(SecurityCameras, HitsOnTheWreckDoNotDestroyItAgain) {
    // Twice the camera's health of 10, so a single hit destroys it and the second one lands on the
    // wreck.
    decls.AddDefinitions(R"(entityDef damage_shot { "damage" "20" })");
    ProbeCamera* camera = SpawnCamera({{"health", "10"}, {"origin", "50 50 64"}});
    RunFor(300);
    camera->Damage(nullptr, nullptr, zkVec3(1, 0, 0), "damage_shot", 1.0f, 0);
    ASSERT_EQ(camera->GetPhysics(), &camera->GetRigidBody()) << "the first hit destroys it";
    // The clip model's address stands for the wreck's body: if the second hit set up the rigid
    // body again, the camera would get a new one.
    const zkClipModel* wreck = camera->GetRigidBody().GetClipModel();
    const size_t stops = camera->stops.size();
    camera->Damage(nullptr, nullptr, zkVec3(1, 0, 0), "damage_shot", 1.0f, 0);
    EXPECT_EQ(camera->GetRigidBody().GetClipModel(), wreck) << "the wreck keeps its body";
    EXPECT_EQ(camera->stops.size(), stops) << "its sounds are not cut again";
    RunFor(100);
    EXPECT_EQ(camera->GetPhysics(), &camera->GetRigidBody());
}

TEST_F(SecurityCameras, ASweepGoesOnAfterALoadAndHostileValuesFailIt) {
    // 37.25 has an exact binary form and is unlike the other values used here, so its bytes can be
    // searched for in the save. The key is negative, but the size is what gets stored.
    ProbeCamera* camera = SpawnCamera({{"sweepAngle", "-37.25"}, {"sweepSpeed", "2"}, {"modelAxis", "1"}});
    RunFor(500);
    const float startTime = camera->GetSweepStartTime();
    const std::string bytes = Save();
    ASSERT_EQ(LoadErrorInRooms(bytes), "");
    auto* loaded = static_cast<ProbeCamera*>(gameLocal.FindEntity("camera"));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetSweepStartTime(), startTime);
    EXPECT_EQ(loaded->GetModelAxis(), 1);
    EXPECT_TRUE(loaded->IsSweeping());
    // The sweep's start is an absolute game time and stays valid over the load: 2100 ms after it
    // the 2 second sweep has reached its full angle.
    RunUntil(static_cast<int>(startTime) + 2100);
    EXPECT_NEAR(loaded->Yaw(), 37.25f, 1e-3f);
    // The record starts with the two sweep floats and the view axis row.
    std::string patched = bytes;
    const float sweepAngle = 37.25f;
    const size_t at = patched.find(std::string(reinterpret_cast<const char*>(&sweepAngle), sizeof(float)));
    ASSERT_NE(at, std::string::npos);
    // Reading back the 1 given by "modelAxis" proves that the bytes found belong to the camera's
    // record and not to a chance match, before anything there is overwritten.
    int storedRow = 0;
    std::memcpy(&storedRow, &patched[at + sizeof(float)], sizeof(int));
    ASSERT_EQ(storedRow, 1) << "the view axis row follows the sweep angle";
    // Valid rows are 0 to 2, so these lie just past the end, just below the start and far outside.
    // Spawning turns a bad row into row 0, but a load has to fail. Each pass overwrites the same
    // four bytes, so the rest of the save stays as it was when it loaded.
    for (int hostile : {3, -1, 100000}) {
        const int axisRow = hostile;
        std::memcpy(&patched[at + sizeof(float)], &axisRow, sizeof(int));
        EXPECT_NE(LoadErrorInRooms(patched), "") << hostile;
    }
}

}  // namespace
