// The beam system in the box room with the beam declarations of
// tests/data/game/beams/test.beam: the node block the beam model reads,
// straight, spline and electric beams, switching, rigid length, targets,
// code spawning, the control-point index check, snapshots and saves.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>

#include "framework/decl/types/DeclBeam.h"
#include "game/commands/SpawnCommands.h"
#include "game/specific/weapons/BeamSystem.h"
#include "tests/game/physics/MoverFixture.h"
#include "tests/game/support/NamedDecl.h"
#include "tests/game/support/PlayAfterLoad.h"
#include "tests/game/support/CarrySnapshot.h"
#include "tests/game/support/SnapshotBuffer.h"

namespace {

// Beam declarations parsed from the test file; an unknown name gets the default declaration.
class BeamDecls : public FakeDeclManager {
public:
    // Beam names are matched exactly, and an unknown one is parsed from the default text and kept
    // under that name, so asking twice yields the same object. makeDefault is passed on for other
    // types but plays no part for beams.
    const zkDecl* FindType(zkDeclType type, const char* name, bool makeDefault) override {
        if (type != DECL_BEAM) {
            return FakeDeclManager::FindType(type, name, makeDefault);
        }
        const auto found = beams.find(name);
        if (found != beams.end()) {
            return &found->second->decl;
        }
        Entry& made = Add(name, nullptr);
        return &made.decl;
    }

    // Every "beam <name> { ... }" block of the text.
    void AddAll(const std::string& text) {
        // The search key includes the newline, so a block is found when "beam " opens a line that
        // follows another. The 6 skipped characters are that newline, the four letters and the
        // space. The name then runs to the next space, so a space has to stand between the name
        // and its opening brace.
        size_t at = 0;
        while ((at = text.find("\nbeam ", at)) != std::string::npos) {
            const size_t nameStart = at + 6;
            const size_t nameEnd = text.find(' ', nameStart);
            const size_t open = text.find('{', nameEnd);
            size_t close = open;
            // Counts braces from the opening one to its partner, so nested sections stay inside
            // the body: "{ laser { } }" goes through depths 1, 2, 1, 0 and stops at the last
            // brace. Other characters leave the depth at 1 or more, so the zero test cannot fire
            // early.
            for (int depth = 0; close < text.size(); close++) {
                depth += text[close] == '{' ? 1 : (text[close] == '}' ? -1 : 0);
                if (depth == 0) {
                    break;
                }
            }
            Add(text.substr(nameStart, nameEnd - nameStart), text.substr(open, close - open + 1).c_str());
            // Resuming on the closing brace rather than past it keeps the following newline in
            // reach, which the next "\nbeam " match needs.
            at = close;
        }
    }

private:
    // Holds a declaration together with the base object that carries its name and index. The
    // declaration keeps a raw pointer to the base beside it, so an Entry has to stay at one
    // address; that is why the map owns entries through unique_ptr.
    struct Entry {
        NamedDeclBase base;
        wqDeclBeam decl;
        explicit Entry(const std::string& name, int index) : base(name, DECL_BEAM, index, false) {
            decl.base = &base;
        }
    };

    // Parses the text, or the declaration's own default definition when text is null, and files
    // the result under the name. A name that already exists gets a new Entry and the old one is
    // destroyed, so no beam may still point at the old declaration when a file is added again.
    Entry& Add(const std::string& name, const char* text) {
        auto entry = std::make_unique<Entry>(name, static_cast<int>(beams.size()));
        const std::string body = text != nullptr ? text : entry->decl.DefaultDefinition();
        entry->decl.Parse(body.c_str(), static_cast<int>(body.size()));
        // Taken before the move empties the local pointer. Moving a unique_ptr leaves the object
        // itself in place, so the reference stays good for the caller.
        Entry& kept = *entry;
        beams[name] = std::move(entry);
        return kept;
    }

    std::map<std::string, std::unique_ptr<Entry>> beams;
};

// The fixture for all the tests here. It swaps in a declaration manager that knows the beams of
// the test file, spawns beams from key/value pairs, and runs beam commands either through Think,
// which leaves local-space nodes for drawing, or directly through RunCommands, which leaves them
// in world space.
class BeamSystems : public MoverWorld {
protected:
    // The save tests hand this same name to InitFromSaveGame, so it has to change there too if it
    // changes here.
    const char* MapName() const override { return "maps/hall"; }

    // The base class sets its world up first, then the global manager pointer is replaced. The
    // entity definitions are read into this manager too, because after the swap lookups through
    // declManager arrive here and not at the fixture's own decls.
    void SetUp() override {
        MoverWorld::SetUp();
        beamDecls.AddDefinitions(ReadTestData("game/def/test.def"));
        beamDecls.AddAll(ReadTestData("game/beams/test.beam"));
        declManager = &beamDecls;
    }
    // Undoes the swap before the base class tears down, and before beamDecls is destroyed with the
    // fixture. isClient is cleared here because some tests end while still playing the client, and
    // a failed ASSERT can leave any test early.
    void TearDown() override {
        declManager = &decls;
        gameLocal.isClient = false;
        MoverWorld::TearDown();
    }

    // The extra keys are written after model and origin, so a caller's pair with either name would
    // replace it. The cast fits because the entity is spawned by wqBeamSystem's own type.
    static wqBeamSystem* SpawnBeamEntity(const char* model, const zkVec3& origin,
                                         const std::vector<std::pair<const char*, const char*>>& keys = {}) {
        zkDict args;
        args.Set("model", model);
        args.Set("origin", origin.ToString());
        for (const auto& [key, value] : keys) {
            args.Set(key, value);
        }
        return static_cast<wqBeamSystem*>(gameLocal.SpawnEntityType(wqBeamSystem::Type, &args));
    }

    // The world-space nodes of one beam after its commands ran once at the target.
    static const zkVec3* RunCommands(wqBeamSystem* beam, int index, const zkVec3& target) {
        // Calls the commands without Think, so the nodes are not turned into local space
        // afterwards. The const_cast is needed because GetBeamInfo hands out a const reference
        // while the commands write into it. The returned pointer looks into the beam's own node
        // block: a later run overwrites it, and deleting the beam ends it.
        beam->SetTargetLocation(target);
        auto& info = const_cast<beamInfo_t&>(beam->GetBeamInfo(index));
        beam->ExecuteBeamCommands(index, info);
        return info.nodes;
    }

    BeamDecls beamDecls;
};

TEST_F(BeamSystems, AMissingDeclarationDrawsAStraightLineFromTheOriginToTheTarget) {
    for (const char* model : {"nosuch.beam", "straight.beam"}) {
        SCOPED_TRACE(model);
        // The start angle of 45 degrees matches neither the +y direction of the target nor the
        // identity axis, so the aim checked below has to come from the beam turning itself.
        wqBeamSystem* beam = SpawnBeamEntity(model, zkVec3(0, 0, -60), {{"angle", "45"}});
        ASSERT_NE(beam->GetBeamDecl(), nullptr);
        EXPECT_EQ(beam->GetNumNodes(), 2);
        beam->SetTargetLocation(zkVec3(0, 100, -60));
        beam->Think();
        const renderEntity_t* render = beam->GetRenderEntity();
        const zkVec3* nodes = render->beamNodes;
        ASSERT_NE(nodes, nullptr);
        EXPECT_NEAR(nodes[0].Length(), 0.0f, 1e-3f) << "the origin, in local space";
        // Once the beam faces +y, the local end node is 100 along forward, (100, 0, 0). That is
        // about 141 away from the world offset (0, 100, 0), so nodes left in world space would
        // fail here.
        EXPECT_GT((nodes[1] - zkVec3(0, 100, 0)).Length(), 1.0f) << "local, not world";
        // Local to world: the row vector times the axis gives 100 times the forward row, (0, 100,
        // 0), and the render origin (0, 0, -60) moves it onto the target.
        const zkVec3 drawn = render->origin + nodes[1] * render->axis;
        EXPECT_NEAR((drawn - zkVec3(0, 100, -60)).Length(), 0.0f, 1e-3f) << drawn.ToString() << ": drawn on the target";
        EXPECT_NEAR((beam->GetPhysics()->GetAxis()[0] - zkVec3(0, 1, 0)).Length(), 0.0f, 1e-4f) << "aimed at it";
        EXPECT_FLOAT_EQ(beam->GetBeamLength(), 100.0f);
        delete beam;
    }
}

TEST_F(BeamSystems, ATargetOnTheOriginLeavesTheNodesAsTheyWere) {
    wqBeamSystem* beam = SpawnBeamEntity("straight.beam", zkVec3(0, 0, -60));
    beam->SetTargetLocation(zkVec3(30, 0, -60));
    beam->Think();
    // A copy and not a reference, because the second Think works on the same node block. With the
    // target on the origin the beam has no length and so no direction to aim along; the node from
    // the first target has to survive.
    const zkVec3 before = beam->GetRenderEntity()->beamNodes[1];
    beam->SetTargetLocation(zkVec3(0, 0, -60));
    beam->Think();
    EXPECT_EQ(beam->GetRenderEntity()->beamNodes[1], before);
}

TEST_F(BeamSystems, TheTimeOffsetIsTheBindingTimePlusUpToFiveSecondsFromTheTimeSeed) {
    for (int time : {0, 16, 203520, 3600000}) {
        gameLocal.time = time;
        wqBeamSystem* beam = SpawnBeamEntity("straight.beam", zkVec3(0, 0, -60));
        // The expected value is worked out independently in unsigned arithmetic, where overflow
        // wraps as defined; 203520 and 3600000 both exceed 32 bits when multiplied. For time 16
        // the seed is 1105105, its low 15 bits are 23761, the remainder by 5000 is 3761, and the
        // offset is 3777. The sums stay below 2^24, so a float holds them exactly and EXPECT_EQ is
        // fair.
        const unsigned int seed = static_cast<unsigned int>(time) * 69069u + 1u;
        EXPECT_EQ(beam->GetTimeOffset(), static_cast<float>(static_cast<int>(seed & 0x7FFF) % 5000 + time)) << time;
        delete beam;
    }
}

TEST_F(BeamSystems, TheNodeBlockHoldsThirtyTwoNodesPerBeamForTheBeamModel) {
    wqBeamSystem* beam = SpawnBeamEntity("spline.beam", zkVec3(0, 0, -60));
    ASSERT_EQ(beam->GetNumBeams(), 2);
    const renderEntity_t* render = beam->GetRenderEntity();
    EXPECT_EQ(render->beamDecl, beam->GetBeamDecl());
    for (int i = 0; i < beam->GetNumBeams(); i++) {
        // The beams lie back to back in one block with a fixed stride, whatever number of nodes
        // they use: beam 1 starts at node 32. The render entity carries just the start of the
        // block and the declaration, so a reader finds each beam by this stride alone.
        EXPECT_EQ(beam->GetBeamInfo(i).nodes, render->beamNodes + i * wqDeclBeam::MAX_NODES);
        EXPECT_EQ(beam->GetBeamInfo(i).owner, beam);
    }
}

// A declaration read again (a reload of its changed file) may gain beams
// while the entity keeps its node block: the beam model then reads every beam
// the declaration has, for a freshly spawned beam and for one a load brought
// back.
TEST_F(BeamSystems, ADeclarationReadAgainWithMoreBeamsIsDrawnInsideTheNodeBlock) {
    // Builds the largest case: the maximum number of beams with 32 nodes each, all aimed at the
    // target. If these commands ran for the added beams too, their nodes would leave the origin.
    const std::string eightBeams = "{ numNodes 32 " + [] {
        std::string sections;
        for (int i = 0; i < wqDeclBeam::MAX_BEAMS; i++) {
            sections += "laser { NodeLinearToTarget } ";
        }
        return sections;
    }() + "}";
    for (const bool afterLoad : {false, true}) {
        SCOPED_TRACE(afterLoad ? "after a load" : "spawned");
        // Parses the file afresh on each pass, because the pass before turned the shared
        // declaration into the eight-beam one. The beam that pointed at the old entry has been
        // deleted by then.
        beamDecls.AddAll(ReadTestData("game/beams/test.beam"));
        wqBeamSystem* beam = SpawnBeamEntity("straight.beam", zkVec3(0, 0, -60), {{"name", "grown"}});
        beam->SetTargetLocation(zkVec3(80, 0, -60));
        if (afterLoad) {
            zkFile_Memory file("save");
            gameLocal.WriteSaveGame(&file);
            // The written bytes are copied out, and the copy has to outlive the reading file that
            // is built over it.
            const std::string bytes(file.GetDataPtr(), file.Length());
            zkFile_Memory reading("save", bytes.data(), static_cast<int>(bytes.size()));
            ASSERT_TRUE(gameLocal.InitFromSaveGame("maps/hall", &renderWorld, &soundWorld, &reading));
            // The load brings the entities back as new objects, so the pointer from before it is
            // stale and the beam is found again by the name it was given at spawn.
            beam = static_cast<wqBeamSystem*>(gameLocal.FindEntity("grown"));
            ASSERT_NE(beam, nullptr);
        }
        // Parses into the very object the entity points to, which is how a reload looks from the
        // entity's side: the beam count changes under it without a new spawn or bind.
        auto* decl = const_cast<wqDeclBeam*>(beam->GetBeamDecl());
        ASSERT_TRUE(decl->Parse(eightBeams.c_str(), static_cast<int>(eightBeams.size())));
        ASSERT_EQ(decl->numBeams, wqDeclBeam::MAX_BEAMS);
        PlayAfterLoad();
        beam->Think();
        // What the beam model reads: every node of every beam of the declaration.
        const zkVec3* nodes = beam->GetRenderEntity()->beamNodes;
        ASSERT_NE(nodes, nullptr);
        float extent = 0.0f;
        // Walks the range by the declaration's new count and not by the entity's: 8 beams of 32
        // nodes make 256. The maximum catches both failures, since stray values in the added beams
        // would raise it above 80 and a first beam that was not drawn would leave it at 0.
        for (int i = 0; i < decl->numBeams * wqDeclBeam::MAX_NODES; i++) {
            extent = std::max(extent, nodes[i].Length());
        }
        EXPECT_NEAR(extent, 80.0f, 1e-2f) << "the first beam reaches the target, the others rest at the origin";
        delete beam;
    }
}

// A save stores the control points of as many beams as the declaration has
// when it is written, which is what the load reads, also after the
// declaration was read again with another number of beams.
TEST_F(BeamSystems, ASaveAfterTheDeclarationChangedItsBeamsComesBackWhole) {
    // The spline beam spawns with two beams, so three and none cover growing and shrinking. If
    // writer and reader disagreed on the count, whatever follows the control points in the stream
    // would be read from the wrong place, which the arc vector, offset scale and switch checks
    // would show.
    for (const char* text : {"{ laser { } laser { } laser { } }", "{ }"}) {
        SCOPED_TRACE(text);
        beamDecls.AddAll(ReadTestData("game/beams/test.beam"));
        wqBeamSystem* beam = SpawnBeamEntity("spline.beam", zkVec3(0, 0, -60), {{"name", "changed"}});
        beam->SetArcVector(zkVec3(0, 1, 1));
        beam->SetOffsetScale(0.5f);
        auto* decl = const_cast<wqDeclBeam*>(beam->GetBeamDecl());
        ASSERT_TRUE(decl->Parse(text, static_cast<int>(std::strlen(text))));
        zkFile_Memory file("save");
        gameLocal.WriteSaveGame(&file);
        const std::string bytes(file.GetDataPtr(), file.Length());
        zkFile_Memory reading("save", bytes.data(), static_cast<int>(bytes.size()));
        ASSERT_TRUE(gameLocal.InitFromSaveGame("maps/hall", &renderWorld, &soundWorld, &reading));
        auto* restored = static_cast<wqBeamSystem*>(gameLocal.FindEntity("changed"));
        ASSERT_NE(restored, nullptr);
        EXPECT_EQ(restored->GetNumBeams(), decl->numBeams);
        EXPECT_EQ(restored->GetArcVector(), zkVec3(0, 1, 1));
        EXPECT_EQ(restored->GetOffsetScale(), 0.5f);
        EXPECT_TRUE(restored->IsActivated());
        PlayAfterLoad();
        delete restored;
    }
}

TEST_F(BeamSystems, ThirtyTwoSplineNodesStartOnTheFirstControlPointAndEndOnTheLast) {
    wqBeamSystem* beam = SpawnBeamEntity("spline.beam", zkVec3(0, 0, -60));
    // The beam will run along +x, so the x part of this vector lies along it and just the z part
    // lies across it. A slanted vector shows that the part along the beam adds no bow.
    beam->SetArcVector(zkVec3(1, 0, 1));
    for (int index = 0; index < 2; index++) {
        SCOPED_TRACE(index == 0 ? "linear" : "arc");
        const zkVec3* nodes = RunCommands(beam, index, zkVec3(100, 0, -60));
        const beamInfo_t& info = beam->GetBeamInfo(index);
        EXPECT_EQ(nodes[0], info.controlPoints[0]);
        EXPECT_EQ(info.controlPoints[5], zkVec3(100, 0, -60));
        // The last five of the 32 nodes sit exactly on the final control point, and node 26 is the
        // last one before it. Checking both sides pins the place where the curve ends, not merely
        // that it arrives.
        for (int k = 27; k < 32; k++) {
            EXPECT_EQ(nodes[k], info.controlPoints[5]) << "node " << k;
        }
        EXPECT_NE(nodes[26], info.controlPoints[5]);
    }
    // The arc bows toward the arc vector's part across the beam: up here.
    EXPECT_GT(beam->GetBeamInfo(1).controlPoints[2].z, -60.0f + 1.0f);
    // The linear beam went through the same arc vector and has to ignore it.
    EXPECT_NEAR(beam->GetBeamInfo(0).controlPoints[2].z, -60.0f, 1e-4f);
}

TEST_F(BeamSystems, ElectricNodesShakeBetweenBothEndsAndNeverMoveThem) {
    wqBeamSystem* beam = SpawnBeamEntity("electric.beam", zkVec3(0, 0, -60));
    const zkVec3* nodes = RunCommands(beam, 0, zkVec3(70, 0, -60));
    EXPECT_EQ(nodes[0], zkVec3(0, 0, -60));
    EXPECT_EQ(nodes[7], zkVec3(70, 0, -60));
    int moved = 0;
    for (int j = 1; j < 7; j++) {
        // Eight nodes over 70 units make seven steps of 10, so unshaken node j would lie at x = 10
        // * j. The shake is measured from there and may reach 5 on each axis; the two end nodes
        // are compared exactly above.
        const zkVec3 straight(10.0f * j, 0, -60);
        const zkVec3 shift = nodes[j] - straight;
        EXPECT_LE(std::fabs(shift.x), 5.0f);
        EXPECT_LE(std::fabs(shift.y), 5.0f);
        EXPECT_LE(std::fabs(shift.z), 5.0f);
        moved += shift.LengthSqr() > 0.0f ? 1 : 0;
    }
    // Each of the six inner nodes has to be displaced, so a shake that skips one fails even though
    // its shift of zero is within the limit.
    EXPECT_EQ(moved, 6);
}

TEST_F(BeamSystems, StartOffStaysHiddenUntilActivateAndASecondActivateRestores) {
    wqBeamSystem* beam = SpawnBeamEntity("straight.beam", zkVec3(0, 0, -60), {{"start_off", "1"}});
    EXPECT_FALSE(beam->IsActivated());
    EXPECT_TRUE(beam->IsHidden());
    EXPECT_EQ(beam->thinkFlags & wqBeamSystem::THINK_BEAM, 0);
    // Setting a target while off is allowed, but Think must not run the commands. The end node
    // therefore still holds its initial zero, although the target is 50 units away.
    beam->SetTargetLocation(zkVec3(50, 0, -60));
    beam->Think();
    EXPECT_EQ(beam->GetRenderEntity()->beamNodes[1], vec3Zero) << "no commands while off";
    // The event toggles the switch and is sent without an activator. The cast gives the null the
    // entity pointer type that the event argument is built from.
    beam->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(nullptr));
    EXPECT_TRUE(beam->IsActivated());
    EXPECT_FALSE(beam->IsHidden());
    EXPECT_NE(beam->thinkFlags & wqBeamSystem::THINK_BEAM, 0);
    beam->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(nullptr));
    EXPECT_FALSE(beam->IsActivated());
    EXPECT_TRUE(beam->IsHidden());
    EXPECT_EQ(beam->thinkFlags & wqBeamSystem::THINK_BEAM, 0);
}

TEST_F(BeamSystems, ARigidBeamPutsItsTargetAlongItsForwardAxisAtItsLength) {
    wqBeamSystem* beam = SpawnBeamEntity("straight.beam", zkVec3(10, 0, -60), {{"rigidBeamLength", "1"}});
    beam->SetBeamLength(100.0f);
    // Origin (10, 0, -60) plus 100 along the unturned forward axis +x. Once the beam is loose, the
    // length of 30 must not pull the target back to (40, 0, -60).
    EXPECT_EQ(beam->GetTargetLocation(), zkVec3(110, 0, -60));
    beam->SetRigidBeamLength(false);
    beam->SetBeamLength(30.0f);
    EXPECT_EQ(beam->GetTargetLocation(), zkVec3(110, 0, -60)) << "a loose beam only notes the length";
}

TEST_F(BeamSystems, AnEntityTargetFollowsItAndAStaleOneLeavesTheLastPoint) {
    wqBeamSystem* beam = SpawnBeamEntity("straight.beam", zkVec3(0, 0, -60));
    zkEntity* mover = SpawnNamed("mover");
    mover->GetPhysics()->SetOrigin(zkVec3(40, 0, -60));
    mover->GetPhysics()->SetAxis(zkAngles(0.0f, 90.0f, 0.0f).ToMat3());
    // The joint name is looked up on the target and not found, which gives the id -1; the offset
    // then applies to the entity's own origin and axis. With a yaw of 90 degrees, (5, 0, 0) turns
    // into (0, 5, 0), hence (40, 5, -60).
    beam->SetTargetEntity(mover, "nosuchjoint", zkVec3(5, 0, 0));
    EXPECT_EQ(beam->GetTargetId(), -1) << "a missing joint";
    EXPECT_NEAR((beam->GetTargetLocation() - zkVec3(40, 5, -60)).Length(), 0.0f, 1e-4f)
        << "the offset turned with the target";
    mover->GetPhysics()->SetOrigin(zkVec3(60, 0, -60));
    // No Think runs between the move and this call, so the target point has to follow the entity
    // when it is asked for. The order matters for the next check as well: this is the last point
    // known before the mover is deleted.
    EXPECT_NEAR((beam->GetTargetLocation() - zkVec3(60, 5, -60)).Length(), 0.0f, 1e-4f);
    delete mover;
    EXPECT_NEAR((beam->GetTargetLocation() - zkVec3(60, 5, -60)).Length(), 0.0f, 1e-4f);
    // Without an entity, the vector is no longer an offset but the world-space target itself.
    beam->SetTargetEntity(nullptr, nullptr, zkVec3(1, 2, 3));
    EXPECT_EQ(beam->GetTargetLocation(), zkVec3(1, 2, 3));
    EXPECT_EQ(beam->GetTargetEntity(), nullptr);
}

TEST_F(BeamSystems, AMapTargetIsFollowedEachFrameAndOneThatIsGoneLeavesTheLastPoint) {
    wqBeamSystem* beam = SpawnBeamEntity("straight.beam", zkVec3(0, 0, -60));
    zkEntity* mover = SpawnNamed("mover");
    mover->GetPhysics()->SetOrigin(zkVec3(40, 0, -60));
    // Fills the list of map targets directly instead of calling SetTargetEntity, so it takes a
    // Think for the beam to pick the mover up. The list holds a handle, which can be tested after
    // the entity is gone; a raw pointer could not.
    beam->targets.Append(gameLocal.HandleOf(mover));
    beam->Think();
    EXPECT_EQ(beam->GetTargetEntity(), mover);
    EXPECT_NEAR((beam->GetTargetLocation() - zkVec3(40, 0, -60)).Length(), 0.0f, 1e-4f);
    delete mover;
    beam->Think();
    EXPECT_NEAR((beam->GetTargetLocation() - zkVec3(40, 0, -60)).Length(), 0.0f, 1e-4f)
        << "the beam keeps pointing where its target last was";
    EXPECT_NEAR(beam->GetBeamLength(), 40.0f, 1e-4f);
}

TEST_F(BeamSystems, SpawnBeamNamesTheDeclarationPlacesItAndSetsItsNetworkFlag) {
    const zkMat3 axis = zkAngles(0.0f, 90.0f, 0.0f).ToMat3();
    // The last argument makes a beam local to this machine: false gives a network-synced one, true
    // an unsynced one. A name without the extension gets ".beam" appended, and one that already
    // has it is left alone, as the second call shows.
    wqBeamSystem* server = wqBeamSystem::SpawnBeam(zkVec3(1.234f, 2, -60), "straight", axis, false);
    ASSERT_NE(server, nullptr);
    EXPECT_STREQ(server->spawnArgs.GetString("model"), "straight.beam");
    EXPECT_STREQ(server->spawnArgs.GetString("origin"), zkVec3(1.234f, 2, -60).ToString(2));
    EXPECT_STREQ(server->spawnArgs.GetString("rotation"), axis.ToString(2));
    EXPECT_TRUE(server->IsNetworkSynced());
    EXPECT_EQ(server->GetTargetLocation(), zkVec3(1.234f, 2, -60));
    // The origin travels through the spawn arguments as text with two decimals, so 1.234 becomes
    // 1.23, while the target is set from the exact vector. That is where the length of 0.004 comes
    // from. The short step points along +x, the forward of the identity axis, although the axis
    // passed in was turned by 90 degrees.
    EXPECT_NEAR((server->GetPhysics()->GetOrigin() - zkVec3(1.23f, 2, -60)).Length(), 0.0f, 1e-4f)
        << "placed by its two-decimal origin";
    EXPECT_NEAR(server->GetBeamLength(), 0.004f, 1e-4f) << "from there to the exact origin";
    EXPECT_TRUE(server->GetBeamAxis().Compare(mat3Identity));
    wqBeamSystem* local = wqBeamSystem::SpawnBeam(vec3Zero, "electric.beam", mat3Identity, true);
    ASSERT_NE(local, nullptr);
    EXPECT_STREQ(local->spawnArgs.GetString("model"), "electric.beam");
    EXPECT_FALSE(local->IsNetworkSynced());
    // An empty or null name spawns nothing and returns null, so callers have to check the result.
    EXPECT_EQ(wqBeamSystem::SpawnBeam(vec3Zero, "", mat3Identity, true), nullptr);
    EXPECT_EQ(wqBeamSystem::SpawnBeam(vec3Zero, nullptr, mat3Identity, true), nullptr);
}

// A weapon's own beam on a multiplayer client (a spark, a leech beam) exists only there: it must draw without a
// snapshot and keep out of the slots the server's entities arrive in.
TEST_F(BeamSystems, OnAClientABeamForThisMachineAloneIsAClientEntityThatDrawsAtOnce) {
    // Both flags are set before the spawn because the choice of slot and of binding is made there.
    // A beam spawned through the plain helper on a client has no beams until a snapshot arrives.
    gameLocal.isMultiplayer = true;
    gameLocal.isClient = true;
    wqBeamSystem* beam = wqBeamSystem::SpawnBeam(zkVec3(0, 0, -60), "straight", mat3Identity, true);
    ASSERT_NE(beam, nullptr);
    EXPECT_TRUE(beam->entityFlags.clientSpawned);
    EXPECT_GE(beam->entityNumber, CLIENT_ENTITY_BASE) << "not in a slot a snapshot fills";
    EXPECT_FALSE(beam->IsNetworkSynced());
    ASSERT_NE(beam->GetBeamDecl(), nullptr) << "bound at spawn, with no snapshot to bind it from";
    EXPECT_EQ(beam->GetNumBeams(), 1);
    beam->SetTargetLocation(zkVec3(0, 100, -60));
    beam->ClientPredictionThink();
    const renderEntity_t* render = beam->GetRenderEntity();
    const zkVec3 drawn = render->origin + render->beamNodes[1] * render->axis;
    EXPECT_NEAR((drawn - zkVec3(0, 100, -60)).Length(), 0.0f, 1e-3f) << drawn.ToString();
}

TEST_F(BeamSystems, AControlPointOutsideTheEightIsSkippedWithOneWarningPerDeclaration) {
    wqBeamSystem* beam = SpawnBeamEntity("stray.beam", zkVec3(0, 0, -60));
    // Drops whatever the spawn printed, so that the search below sees just the output of the two
    // command runs.
    TestHost().common.Clear();
    RunCommands(beam, 0, zkVec3(50, 0, -60));
    RunCommands(beam, 0, zkVec3(50, 0, -60));
    const std::string output = Output();
    const size_t first = output.find("control point 9 is outside 0..7");
    EXPECT_NE(first, std::string::npos) << output;
    // The second search starts one character past the first hit, so a warning repeated by the
    // second run would be found.
    EXPECT_EQ(output.find("control point", first + 1), std::string::npos) << "once: " << output;
    // The target is 50 away and the line is split into five steps, so control point 1 starts at x
    // = 10; the valid command then lifts it by 4. This shows that the bad index skips one command
    // and not the rest of the list.
    EXPECT_EQ(beam->GetBeamInfo(0).controlPoints[1], zkVec3(10, 0, -56)) << "the good command still runs";
}

// The sine commands push control points along the beam's own axes; the timed one runs on hundredths of a second
// since the beam's time offset; a plain add is in world axes, scaled by the offset scale.
TEST_F(BeamSystems, SineCommandsOffsetControlPointsAlongTheBeamAxes) {
    // Set before the spawn, because the beam takes its time offset from the current time.
    gameLocal.time = 2000;
    wqBeamSystem* beam = SpawnBeamEntity("sine.beam", zkVec3(0, 0, -60), {{"angle", "90"}});
    beam->SetOffsetScale(0.5f);
    // The offset lies at or ahead of the spawn time, so this value may be negative: at time 2000
    // the offset is 2881, which gives -8.81. The wave has to accept a negative time, and the
    // expectation below uses the same sign.
    const float seconds = (2000.0f - beam->GetTimeOffset()) * 0.01f;
    RunCommands(beam, 0, zkVec3(0, 50, -60));
    const beamInfo_t& info = beam->GetBeamInfo(0);
    const zkMat3 axis = beam->GetBeamAxis();
    // An ASSERT, because the expected points below are built from this axis; with a wrong one they
    // would agree with a wrong result.
    ASSERT_NEAR((axis[0] - zkVec3(0, 1, 0)).Length(), 0.0f, 1e-4f) << "the beam faces +y";
    const zkVec3 line(0, 10, -60);
    EXPECT_NEAR((info.controlPoints[1] - (line + axis[0] * 10.0f + axis[2] * 2.0f)).Length(), 0.0f, 1e-3f)
        << info.controlPoints[1].ToString();
    // Control point 2 rests two fifths along the 50 units, at y = 20. The wave moves it along the
    // beam's own up axis, with the time read as radians after the factor of 3.
    const zkVec3 wave = zkVec3(0, 20, -60) + axis[2] * (10.0f * std::sin(3.0f * seconds));
    EXPECT_NEAR((info.controlPoints[2] - wave).Length(), 0.0f, 1e-3f) << info.controlPoints[2].ToString();
    // Three fifths along the line is y = 30; the remaining 3 is the plain add after the offset
    // scale of 0.5.
    EXPECT_NEAR((info.controlPoints[3] - zkVec3(0, 33, -60)).Length(), 0.0f, 1e-4f) << "world y, halved";
}

TEST_F(BeamSystems, APhaseScaleOfZeroFreezesTheScaledWaveAtPhaseZero) {
    wqBeamSystem* beam = SpawnBeamEntity("wave.beam", zkVec3(0, 0, -60));
    beam->SetPhaseScale(0.0f);
    for (int time : {1000, 1333, 2750}) {
        gameLocal.time = time;
        RunCommands(beam, 0, zkVec3(50, 0, -60));
        // With the phase scaled to zero the sine is zero at every time, so the point stays exactly
        // on the line, two fifths of 50 units out. Three different times are tried so that a wave
        // still tied to the clock would show.
        EXPECT_EQ(beam->GetBeamInfo(0).controlPoints[2], zkVec3(20, 0, -60)) << time;
    }
    // From here the scales are set through their events, which covers the script-facing path as
    // well as the setters.
    beam->ProcessEvent(&EV_BeamSystem_SetPhaseScale, 1.0f);
    EXPECT_EQ(beam->GetPhaseScale(), 1.0f);
    beam->ProcessEvent(&EV_BeamSystem_SetOffsetScale, 0.5f);
    EXPECT_EQ(beam->GetOffsetScale(), 0.5f);
    // One time alone could fall on a zero crossing of the sine, so it is enough that the point
    // leaves the line at one of the three.
    bool waved = false;
    for (int time : {1000, 1333, 2750}) {
        gameLocal.time = time;
        RunCommands(beam, 0, zkVec3(50, 0, -60));
        waved = waved || beam->GetBeamInfo(0).controlPoints[2] != zkVec3(20, 0, -60);
    }
    EXPECT_TRUE(waved);
}

// A beam a client made for somebody's weapon shows only while that weapon's entity is in the client's view set.
TEST_F(BeamSystems, AClientsOwnBeamShowsOnlyWhileItsOwnerIsInTheLocalView) {
    wqBeamSystem* beam = SpawnBeamEntity("straight.beam", zkVec3(0, 0, -60));
    zkEntity* owner = SpawnNamed("mover");
    // Set by hand, because the helper spawned this beam as an ordinary entity and not as one the
    // client made itself.
    beam->entityFlags.clientSpawned = true;
    beam->SetVisibilityOwner(owner);
    // The view set is an array of 32-bit words with one bit per entity: number 70 would be word 2,
    // bit 6. The same split has to be used by whoever reads the set.
    const int word = owner->entityNumber >> 5;
    const int bit = 1 << (owner->entityNumber & 31);
    // All four combinations of switch and visibility; the beam shows just when both are true. The
    // order also makes it come back from hidden to hidden by another cause, so a stale state from
    // the case before would be noticed.
    const struct {
        bool activated;
        bool ownerSeen;
        bool shown;
    } cases[] = {{true, true, true}, {true, false, false}, {false, true, false}, {false, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "activated " << c.activated << ", owner seen " << c.ownerSeen);
        beam->Activate(c.activated);
        gameLocal.clientPVS[gameLocal.localClientNum][word] = c.ownerSeen ? bit : 0;
        beam->ClientPredictionThink();
        EXPECT_EQ(!beam->IsHidden(), c.shown);
    }
    // Cleared so that the last check cannot pass through a leftover bit: the beam has to show
    // because its owner is gone, not because the owner is seen.
    gameLocal.clientPVS[gameLocal.localClientNum][word] = 0;
    // Without a live owner the switch alone decides.
    delete owner;
    beam->Activate(true);
    beam->ClientPredictionThink();
    EXPECT_FALSE(beam->IsHidden());
}

// Only a frame predicted for the first time moves the beam.
TEST_F(BeamSystems, ARepredictedFrameLeavesTheBeamAlone) {
    wqBeamSystem* beam = SpawnBeamEntity("straight.beam", zkVec3(0, 0, -60));
    beam->SetTargetLocation(zkVec3(0, 100, -60));
    gameLocal.isNewClientFrame = false;
    beam->ClientPredictionThink();
    // The nodes are still at their initial zero, although the target is set and a think was
    // called. The same call with the flag turned on then draws, so the flag alone makes the
    // difference.
    EXPECT_EQ(beam->GetRenderEntity()->beamNodes[1], vec3Zero);
    gameLocal.isNewClientFrame = true;
    beam->ClientPredictionThink();
    EXPECT_NE(beam->GetRenderEntity()->beamNodes[1], vec3Zero);
}

TEST_F(BeamSystems, TheSnapshotCarriesTheBeamAndAClientBindsTheDeclarationFromIt) {
    wqBeamSystem* server = SpawnBeamEntity("electric.beam", zkVec3(0, 0, -60));
    zkEntity* mover = SpawnNamed("mover");
    server->SetTargetEntityId(mover, 0, zkVec3(1, 2, 3));
    server->SetArcVector(zkVec3(0, 0, 1));
    server->SetPhaseScale(2.0f);
    server->SetOffsetScale(3.0f);
    // A spawned beam starts switched on, so the off state found on the client at the end can come
    // just from the snapshot.
    server->Activate(false);
    // The client role is held just while the second beam spawns and reads. The server beam has to
    // be spawned before it, or it would be left without a declaration too.
    gameLocal.isClient = true;
    wqBeamSystem* client = SpawnBeamEntity("electric.beam", zkVec3(0, 0, -60));
    EXPECT_EQ(client->GetNumBeams(), 0) << "a client waits for the snapshot";
    SnapshotBuffer buffer;
    server->WriteToSnapshot(buffer.Writing());
    client->ReadFromSnapshot(buffer.Reading());
    gameLocal.isClient = false;
    EXPECT_EQ(client->GetBeamName(), zkStr("electric.beam"));
    EXPECT_EQ(client->GetNumBeams(), 1);
    EXPECT_EQ(client->GetTargetEntity(), mover);
    EXPECT_EQ(client->GetArcVector(), zkVec3(0, 0, 1));
    EXPECT_EQ(client->GetPhaseScale(), 2.0f);
    EXPECT_EQ(client->GetOffsetScale(), 3.0f);
    EXPECT_EQ(client->GetTimeOffset(), server->GetTimeOffset());
    EXPECT_FALSE(client->IsActivated());
    EXPECT_TRUE(client->IsHidden());
}

// A beam float that is no number, infinite or absurd fails the read with the game error of a bad snapshot; a
// sound beam is taken and the client draws it on the next frame.
TEST_F(BeamSystems, ASnapshotFloatThatIsNoUsableNumberFailsTheRead) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        const char* name;
        std::function<void(wqBeamSystem&)> set;
        bool refused;
    } cases[] = {
        {"a sound beam", [](wqBeamSystem&) {}, false},
        {"an arc that is no number", [&](wqBeamSystem& b) { b.SetArcVector(zkVec3(0, nan, 1)); }, true},
        {"an infinite target", [&](wqBeamSystem& b) { b.SetTargetLocation(zkVec3(inf, 0, 0)); }, true},
        {"an absurd phase scale", [](wqBeamSystem& b) { b.SetPhaseScale(1e30f); }, true},
        {"an offset scale that is no number", [&](wqBeamSystem& b) { b.SetOffsetScale(nan); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        wqBeamSystem* server = SpawnBeamEntity("electric.beam", zkVec3(0, 0, -60));
        server->SetTargetLocation(zkVec3(0, 100, -60));
        server->SetArcVector(zkVec3(0, 0, 1));
        // Runs after the sound values are in place, so each case spoils a single field and a
        // refusal can be traced to it.
        c.set(*server);
        gameLocal.isClient = true;
        wqBeamSystem* client = SpawnBeamEntity("electric.beam", zkVec3(0, 0, -60));
        SnapshotBuffer buffer;
        server->WriteToSnapshot(buffer.Writing());
        // Catches the game error raised by the read and returns its text, which is empty when the
        // read went through.
        const std::string error = SnapshotReadError([&] { client->ReadFromSnapshot(buffer.Reading()); });
        // Has to be reset before the next pass, whose server beam would otherwise spawn as a
        // client's and bind no declaration.
        gameLocal.isClient = false;
        if (c.refused) {
            EXPECT_NE(error.find("is not a number within"), std::string::npos) << error;
            // A refused read stopped partway, so nothing is asked of that client's state.
            continue;
        }
        EXPECT_EQ(error, "");
        EXPECT_EQ(client->GetTargetLocation(), zkVec3(0, 100, -60));
        EXPECT_EQ(client->GetNumBeams(), 1);
        client->Think();
        EXPECT_TRUE(client->GetRenderEntity()->beamNodes[1].IsFinite()) << "the beam is drawn";
    }
}

// A beam the map places (the arena's laser, the demo hall's sagging beam) is switched by the server's triggers:
// a client's copy of it, spawned from the map, draws only what the snapshots bring.
TEST_F(BeamSystems, AMapBeamTravelsToClientsAndTheirCopySwitchesWithTheServers) {
    wqBeamSystem* server = SpawnBeamEntity("straight.beam", zkVec3(0, 0, -60), {{"start_off", "1"}});
    EXPECT_TRUE(server->IsNetworkSynced());
    EXPECT_FALSE(SpawnBeamEntity("straight.beam", zkVec3(0, 0, -60), {{"networkSync", "0"}})->IsNetworkSynced())
        << "a map may keep a beam to each machine";
    // Turned on just for this spawn, so that the client's copy comes up unbound and switched off,
    // and the trigger that follows acts on the server's beam alone.
    gameLocal.isClient = true;
    wqBeamSystem* client = SpawnBeamEntity("straight.beam", zkVec3(0, 0, -60), {{"start_off", "1"}});
    gameLocal.isClient = false;
    server->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(nullptr));
    server->SetTargetLocation(zkVec3(0, 100, -60));
    SnapshotBuffer buffer;
    server->WriteToSnapshot(buffer.Writing());
    gameLocal.isClient = true;
    client->ReadFromSnapshot(buffer.Reading());
    EXPECT_TRUE(client->IsActivated());
    EXPECT_FALSE(client->IsHidden());
    EXPECT_EQ(client->GetNumBeams(), 1);
    EXPECT_EQ(client->GetTargetLocation(), zkVec3(0, 100, -60));
}

TEST_F(BeamSystems, ASavedBeamComesBackWithItsStateAndDrawsAfterTheLoad) {
    wqBeamSystem* beam = SpawnBeamEntity("spline.beam", zkVec3(0, 0, -60), {{"name", "laser"}});
    beam->SetArcVector(zkVec3(0, 1, 1));
    beam->SetTargetLocation(zkVec3(80, 0, -60));
    beam->SetOffsetScale(0.5f);
    beam->Think();
    // Kept by value, because the beam it came from does not outlast the load. It cannot be worked
    // out again afterwards, since it depends on the time at which the beam was bound.
    const float timeOffset = beam->GetTimeOffset();
    zkFile_Memory file("save");
    gameLocal.WriteSaveGame(&file);
    const std::string bytes(file.GetDataPtr(), file.Length());
    zkFile_Memory reading("save", bytes.data(), static_cast<int>(bytes.size()));
    ASSERT_TRUE(gameLocal.InitFromSaveGame("maps/hall", &renderWorld, &soundWorld, &reading));
    auto* restored = static_cast<wqBeamSystem*>(gameLocal.FindEntity("laser"));
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->GetNumBeams(), 2);
    EXPECT_EQ(restored->GetTimeOffset(), timeOffset);
    EXPECT_EQ(restored->GetArcVector(), zkVec3(0, 1, 1));
    EXPECT_EQ(restored->GetOffsetScale(), 0.5f);
    EXPECT_TRUE(restored->IsActivated());
    // Node addresses from before the load mean nothing after it, so both pointers have to be set
    // anew, and to the same block: the commands write through one and the beam model reads through
    // the other.
    EXPECT_EQ(restored->GetRenderEntity()->beamNodes, restored->GetBeamInfo(0).nodes);
    PlayAfterLoad();
    const zkVec3* nodes = restored->GetRenderEntity()->beamNodes;
    const renderEntity_t* render = restored->GetRenderEntity();
    // Node 31 is the last of the first beam's 32 and lies on its final control point, so in world
    // space it has to meet the target that was saved.
    const zkVec3 drawn = render->origin + nodes[31] * render->axis;
    EXPECT_NEAR((drawn - zkVec3(80, 0, -60)).Length(), 0.0f, 1e-2f) << drawn.ToString();
}

// The developer's "entityState" line of a beam says whether it is on and where its beams reach, so that a fight
// can be read from the console: a switch that drew nothing, or a target that never moved, shows.
TEST_F(BeamSystems, TheEntityStateLineShowsTheSwitchAndTheTarget) {
    wqBeamSystem* beam = SpawnBeamEntity("straight.beam", zkVec3(0, 0, -60), {{"name", "zapper"}});
    ASSERT_NE(beam, nullptr);
    // Clears the console first, so each call returns the output of its own command. The check
    // inside is an EXPECT because ASSERT returns without a value and cannot be used in a lambda
    // that returns a string.
    const auto line = [this] {
        TestHost().common.Clear();
        EXPECT_TRUE(commands.Run("entityState zapper"));
        return Output();
    };
    beam->Activate(true);
    beam->SetTargetLocation(zkVec3(30, -40, -60));
    const std::string on = line();
    EXPECT_NE(on.find(" beam on target (30 -40 -60)"), std::string::npos) << on;
    beam->Activate(false);
    // The target is moved while the beam is off, and the line has to report the new point and not
    // the last one drawn.
    beam->SetTargetLocation(zkVec3(0, 5, -20));
    const std::string off = line();
    EXPECT_NE(off.find(" beam off target (0 5 -20)"), std::string::npos) << off;
    delete beam;
}

}  // namespace
