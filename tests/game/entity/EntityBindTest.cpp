// Bind teams: the chain order that puts masters before what follows them,
// splitting and re-forming teams, the team physics step that moves a team
// as one and puts it back when a part is blocked, the default physics the
// spawn keys build, and the PVS areas an entity's bounds touch.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "baselib/core/Exception.h"
#include "baselib/geometry/TraceModel.h"
#include "baselib/math/Angles.h"
#include "game/entity/Entity.h"
#include "game/entity/EntityEventDefs.h"
#include "game/entity/EntityScriptEvents.h"
#include "game/GameLocal.h"
#include "game/physics/Physics_Parametric.h"
#include "game/physics/clip/ClipModel.h"
#include "game/script/Thread.h"
#include "game/world/WorldSpawn.h"
#include "tests/game/GameWorldFixture.h"

namespace {

// One log takes entries from both the physics objects and the entities, so a test can compare the
// order of calls across the two, such as a restore coming before the blocked events.
std::vector<std::string> teamLog;

void ExpectBounds(const zkBounds& actual, const zkBounds& expected, const std::string& what) {
    EXPECT_EQ(actual.min, expected.min) << what;
    EXPECT_EQ(actual.max, expected.max) << what;
}

// A physics object that moves by a fixed step each evaluation and reports
// a blocker when told to, noting what the team step asks of it.
class SteppingPhysics : public zkPhysics_Static {
public:
    // Added to the origin by each Evaluate. A zero step makes Evaluate return false, so the member
    // is evaluated but reported as not moved.
    zkVec3 step = vec3Zero;
    // Handed out on every query until a test changes it, so a part stays blocked over several
    // frames unless this is set back to null.
    zkEntity* blocker = nullptr;
    int linearEndTime = 0;
    int angularEndTime = 0;
    // Stays at -1 until UpdateTime is called, which lets a test tell "never told" from any real
    // game time.
    int updatedTime = -1;
    std::string label;
    // Whether the other team members' clip models were enabled while this one evaluated.
    std::vector<bool> othersEnabled;
    // Entities whose clip models Evaluate looks at. Each needs a physics object with a clip model,
    // since the pointers are followed without a check.
    std::vector<zkEntity*> others;

    // Logs first, then samples the other members, and only then moves. The return value says
    // whether this object moved by itself, not whether its master carried it along.
    bool Evaluate(int timeStep, int endTime) override {
        teamLog.push_back("evaluate " + label + " " + std::to_string(timeStep) + " " + std::to_string(endTime));
        for (zkEntity* other : others) {
            othersEnabled.push_back(other->GetPhysics()->GetClipModel()->IsEnabled());
        }
        SetOrigin(GetOrigin() + step);
        return step != vec3Zero;
    }
    // The origin is all Evaluate changes, so it is all that has to be saved. Saving is not logged,
    // which is why the expected logs show restores without matching saves.
    void SaveState() override { saved = GetOrigin(); }
    void RestoreState() override {
        teamLog.push_back("restore " + label);
        SetOrigin(saved);
    }
    void UpdateTime(int endTime) override { updatedTime = endTime; }
    zkEntity* GetBlockingEntity() const override { return blocker; }
    // Gravity is stored in this class so that GetGravity returns exactly the vector ResetGravity
    // passed in.
    void SetGravity(const zkVec3& newGravity) override { gravity = newGravity; }
    const zkVec3& GetGravity() const override { return gravity; }
    int GetLinearEndTime() const override { return linearEndTime; }
    int GetAngularEndTime() const override { return angularEndTime; }

private:
    zkVec3 saved = vec3Zero;
    zkVec3 gravity = vec3Zero;
};

// A team member that notes the events the team step sends it.
class TeamPart : public zkEntity {
    ZK_CLASS_PROTOTYPE(TeamPart)

public:
    // The receiver's name comes first, then the part that was stopped, then what stopped it:
    // "master teamblocked arm wall" was sent to the master about the arm.
    void Event_TeamBlocked(zkEntity* part, zkEntity* blocker) {
        teamLog.push_back(std::string(GetName()) + " teamblocked " + part->GetName() + " " + blocker->GetName());
    }
    void Event_PartBlocked(zkEntity* blocker) {
        teamLog.push_back(std::string(GetName()) + " partblocked " + blocker->GetName());
    }
    void Event_ReachedPos() { teamLog.push_back(std::string(GetName()) + " reachedpos"); }
    void Event_ReachedAng() { teamLog.push_back(std::string(GetName()) + " reachedang"); }
    // The entry is written before the base class runs, and its text tells a normal move from being
    // put back. The base call has to stay, so that the entity is still updated as it would be
    // outside the test.
    void UpdateFromPhysics(bool moveBack) override {
        teamLog.push_back(std::string(GetName()) + (moveBack ? " moved back" : " moved"));
        zkEntity::UpdateFromPhysics(moveBack);
    }

    // Part of the entity, so nobody has to free it. It is idle until Stepping() installs it; up to
    // then the entity runs on the physics its spawn keys built.
    SteppingPhysics stepping;
};

}  // namespace

// Ties the four events to the logging handlers above. A handler that is not listed here gets no
// event, and its entry would be missing from the log.
ZK_CLASS_DECLARATION(zkEntity, TeamPart)
    ZK_EVENT(EV_TeamBlocked, TeamPart::Event_TeamBlocked)
    ZK_EVENT(EV_PartBlocked, TeamPart::Event_PartBlocked)
    ZK_EVENT(EV_ReachedPos, TeamPart::Event_ReachedPos)
    ZK_EVENT(EV_ReachedAng, TeamPart::Event_ReachedAng)
ZK_END_CLASS

namespace {

class BindTeam : public GameWorldTest {
protected:
    void SetUp() override {
        GameWorldTest::SetUp();
        // The log is global and outlives the fixture object that gtest makes for each test, so
        // entries from the previous test have to be dropped here.
        teamLog.clear();
        StartTinyMap();
    }

    // Spawns through the normal entity definition path. The "spawnclass" key selects TeamPart,
    // which is what makes the static_cast at the end valid. The optional key is set last, so it
    // can replace one of the defaults; when it is given, its value must not be null.
    static TeamPart* Part(const char* name, const zkVec3& origin = vec3Zero, const char* extraKey = nullptr,
                          const char* extraValue = nullptr) {
        zkDict args;
        args.Set("classname", "light");
        args.Set("spawnclass", "TeamPart");
        args.Set("name", name);
        args.Set("origin", origin.ToString());
        // Gives each part a box of its own, from -4 to 4 in x and y and from 0 to 8 in z. The test
        // that rebuilds the default physics relies on these numbers.
        args.Set("size", "8 8 8");
        if (extraKey != nullptr) {
            args.Set(extraKey, extraValue);
        }
        zkEntity* ent = nullptr;
        EXPECT_TRUE(gameLocal.SpawnEntityDef(args, &ent));
        return static_cast<TeamPart*>(ent);
    }

    // The team chain from the entity's team master, by name.
    static std::string Chain(zkEntity* member) {
        zkEntity* master = member->GetTeamMaster();
        if (master == nullptr) {
            // A distinct text for an entity without a team, so that it cannot be mistaken for a
            // chain of one name.
            return std::string("(alone ") + member->GetName() + ")";
        }
        std::string text;
        for (zkEntity* ent = master; ent != nullptr; ent = ent->GetNextTeamEntity()) {
            text += (text.empty() ? "" : ",") + std::string(ent->GetName());
            // Checks the back pointers while walking the chain: after a split or a handover, a
            // member still naming the old master fails here even if the order of names is right.
            EXPECT_EQ(ent->GetTeamMaster(), master) << ent->GetName();
        }
        return text;
    }

    // Installs the stepping physics on the part.
    static SteppingPhysics& Stepping(TeamPart* part, const zkVec3& step) {
        part->stepping.label = part->GetName();
        part->stepping.SetSelf(part);
        // The team step switches clip models off and on, and Evaluate reads their state, so the
        // new physics needs a box. This one is centred on the origin in z as well, unlike the one
        // from the "size" key.
        part->stepping.SetClipBox(zkBounds(zkVec3(-4, -4, -4), zkVec3(4, 4, 4)), 1.0f);
        // The origin has to be read before SetPhysics below, because from then on GetPhysics()
        // returns the stepping object itself.
        part->stepping.SetOrigin(part->GetPhysics()->GetOrigin());
        part->stepping.step = step;
        part->SetPhysics(&part->stepping);
        return part->stepping;
    }

    // Shifts the frame window: the old time becomes the frame's start and the new time its end.
    // Advance(16) therefore shows up as a time step of 16 in the evaluate entries.
    void Advance(int ms) {
        gameLocal.previousTime = gameLocal.time;
        gameLocal.time += ms;
    }
};

TEST_F(BindTeam, SlavesFollowTheirMastersInTheChainAndUnbindingSplitsTheTeam) {
    TeamPart* a = Part("A");
    TeamPart* b = Part("B");
    TeamPart* c = Part("C");
    TeamPart* d = Part("D");
    a->Bind(b, true);
    c->Bind(b, true);
    EXPECT_EQ(Chain(b), "B,A,C");
    // D's master A is itself a slave of B. D must land between A and C: behind A, whose new
    // position it needs, but still within what belongs to A.
    d->Bind(a, true);
    EXPECT_EQ(Chain(b), "B,A,D,C") << "D goes after what is already bound to A";
    // IsBoundTo follows the whole line of masters, from D over A to B. Sharing a master is not
    // enough, as the next check on C and A shows.
    EXPECT_TRUE(d->IsBoundTo(b));
    EXPECT_FALSE(c->IsBoundTo(a));
    EXPECT_TRUE(b->thinkFlags & THINK_PHYSICS) << "the team master runs the team's physics";

    // A and everything bound below it leave as one piece. The chain B,A,D,C falls into A,D and
    // B,C, with A as master of the piece that left.
    a->Unbind();
    EXPECT_EQ(Chain(a), "A,D") << "A takes what is bound to it along";
    EXPECT_EQ(Chain(b), "B,C");
    EXPECT_EQ(d->GetBindMaster(), a);
    c->Unbind();
    EXPECT_EQ(b->GetTeamMaster(), nullptr) << "a master left alone has no team";
    EXPECT_EQ(c->GetTeamMaster(), nullptr);
    EXPECT_EQ(c->GetNextTeamEntity(), nullptr);
}

TEST_F(BindTeam, AnUnboundJoinerIsAppendedAndTheMastersLeavingHandsTheTeamOn) {
    TeamPart* a = Part("A");
    TeamPart* b = Part("B");
    TeamPart* c = Part("C");
    TeamPart* e = Part("E");
    a->Bind(b, true);
    c->Bind(b, true);
    // E joins through A, which is not the team's master, and still ends up in the team of B.
    // Having no bind, it goes to the end of the chain, not directly behind A.
    e->JoinTeam(a);
    EXPECT_EQ(Chain(b), "B,A,C,E");
    // The next entity in the chain takes over as team master, and the order of the others does not
    // change. This repeats until one entity is left.
    b->QuitTeam();
    EXPECT_EQ(Chain(a), "A,C,E");
    EXPECT_EQ(b->GetTeamMaster(), nullptr);
    a->QuitTeam();
    EXPECT_EQ(Chain(c), "C,E");
    c->QuitTeam();
    EXPECT_EQ(e->GetTeamMaster(), nullptr) << "the last one left has no team";
}

TEST_F(BindTeam, BindingToNothingOrTheWorldLeavesTheEntityUnbound) {
    TeamPart* a = Part("A");
    TeamPart* b = Part("B");
    a->Bind(b, true);
    a->Bind(nullptr, true);
    EXPECT_FALSE(a->IsBound());
    EXPECT_EQ(b->GetTeamMaster(), nullptr);
    // Bound again first, so that the call with the world has an existing bind to undo. Without it,
    // the check below would also pass if the call did nothing.
    a->Bind(b, true);
    a->Bind(gameLocal.worldEntity, true);
    EXPECT_FALSE(a->IsBound()) << "the earlier bind was removed first";
    EXPECT_EQ(a->GetTeamMaster(), nullptr);
}

TEST_F(BindTeam, BindingToItselfOrBindingTheWorldIsAnError) {
    TeamPart* a = Part("A");
    try {
        a->Bind(a, true);
        // Reached only if Bind returns normally. FAIL() records the failure and leaves the test,
        // so the second half is not run after a failure in the first.
        FAIL() << "no error";
    } catch (const zkException& e) {
        EXPECT_NE(std::string(e.error).find("Tried to bind an object to itself."), std::string::npos) << e.error;
    }
    try {
        gameLocal.worldEntity->Bind(a, true);
        FAIL() << "no error";
    } catch (const zkException& e) {
        EXPECT_NE(std::string(e.error).find("Tried to bind world to another entity"), std::string::npos) << e.error;
    }
}

TEST_F(BindTeam, RemovingBindsUnbindsAndRemovesDirectSlavesOnly) {
    TeamPart* a = Part("A");
    TeamPart* b = Part("B");
    TeamPart* c = Part("C");
    TeamPart* keeper = Part("keeper");
    a->Bind(b, true);
    // C hangs on A, not on B. It is in B's team but is no direct slave of B, which is the
    // difference RemoveBinds has to respect.
    c->Bind(a, true);
    keeper->Bind(b, true);
    keeper->entityFlags.noRemoveWhenUnbound = true;
    b->RemoveBinds();
    EXPECT_FALSE(a->IsBound());
    EXPECT_FALSE(keeper->IsBound());
    EXPECT_EQ(c->GetBindMaster(), a) << "bound to another member, left alone";
    // Removal is posted as an event and not carried out inside RemoveBinds, so A still exists here
    // and can be examined. The count of exactly one also rules out a double removal.
    EXPECT_EQ(zkEvent::NumQueuedEvents(a, &EV_ImmediateRemove), 1);
    EXPECT_EQ(zkEvent::NumQueuedEvents(keeper, &EV_ImmediateRemove), 0);
    EXPECT_EQ(zkEvent::NumQueuedEvents(c, &EV_ImmediateRemove), 0);
}

// A network client cannot remove what the server spawned: the removed slaves are hidden at once instead.
TEST_F(BindTeam, OnAClientRemovingBindsHidesTheRemovedSlavesAtOnce) {
    TeamPart* a = Part("A");
    TeamPart* b = Part("B");
    TeamPart* keeper = Part("keeper");
    a->Bind(b, true);
    keeper->Bind(b, true);
    keeper->entityFlags.noRemoveWhenUnbound = true;
    // Set only around the call under test, so that the spawning and binding before it, and the
    // checks and teardown after it, run as on a server.
    gameLocal.isClient = true;
    b->RemoveBinds();
    gameLocal.isClient = false;
    EXPECT_FALSE(a->IsBound());
    EXPECT_TRUE(a->IsHidden());
    EXPECT_EQ(zkEvent::NumQueuedEvents(a, &EV_ImmediateRemove), 0) << "the server's removal takes it away";
    EXPECT_FALSE(keeper->IsHidden()) << "what stays is not hidden";
    EXPECT_FALSE(b->IsHidden());
}

TEST_F(BindTeam, SwappingBindsExchangesTheMasters) {
    TeamPart* a = Part("A");
    TeamPart* b = Part("B");
    TeamPart* c = Part("C");
    EXPECT_FALSE(a->SwapBinds(c)) << "neither is bound";
    // Bound without orientation, so the test can see that C takes over the kind of bind along with
    // the master.
    a->Bind(b, false);
    EXPECT_TRUE(a->SwapBinds(c));
    EXPECT_FALSE(a->IsBound());
    EXPECT_EQ(c->GetBindMaster(), b);
    EXPECT_FALSE(c->entityFlags.bindOriented);
}

TEST_F(BindTeam, CoordinatesConvertThroughTheMastersTransform) {
    TeamPart* master = Part("master", zkVec3(100, 0, 0));
    TeamPart* slave = Part("slave", zkVec3(100, 10, 0));
    // A yaw of 90 degrees turns the master's x axis to world +y and its y axis to world -x. World
    // point (100, 10, 5) lies (0, 10, 5) from the master, which is 10 along its x axis, 0 along y
    // and 5 up: local (10, 0, 5). The conversion back starts from that result.
    master->SetAxis(zkAngles(0, 90, 0).ToMat3());
    zkVec3 out;
    slave->GetLocalCoordinates(out, zkVec3(100, 10, 5));
    EXPECT_EQ(out, zkVec3(100, 10, 5)) << "unbound: world coordinates unchanged";
    slave->Bind(master, true);
    slave->GetLocalCoordinates(out, zkVec3(100, 10, 5));
    // Compared with a tolerance because the rotation comes from a sine and cosine in floating
    // point, so the components need not be exact.
    EXPECT_NEAR(out.x, 10.0f, 1e-4f);
    EXPECT_NEAR(out.y, 0.0f, 1e-4f);
    EXPECT_NEAR(out.z, 5.0f, 1e-4f);
    slave->GetWorldCoordinates(out, zkVec3(10, 0, 5));
    EXPECT_NEAR(out.x, 100.0f, 1e-4f);
    EXPECT_NEAR(out.y, 10.0f, 1e-4f);
    slave->GetWorldDirection(out, zkVec3(1, 0, 0));
    EXPECT_NEAR(out.x, 0.0f, 1e-4f);
    EXPECT_NEAR(out.y, 1.0f, 1e-4f) << "directions turn without moving";
}

TEST_F(BindTeam, TheTeamMovesInChainOrderWithItsOwnClipModelsOff) {
    TeamPart* master = Part("master");
    TeamPart* rider = Part("rider");
    TeamPart* solid = Part("solid", vec3Zero, "solidForTeam", "1");
    rider->Bind(master, true);
    solid->Bind(master, true);
    // The order of this list is the order of the flags checked below: rider first, then solid.
    // Only the master looks, since it is the first to be evaluated.
    Stepping(master, zkVec3(1, 0, 0)).others = {rider, solid};
    Stepping(rider, vec3Zero);
    Stepping(solid, vec3Zero);
    Advance(16);
    // Installing the physics and binding may already have caused entries. Clearing just before the
    // step leaves only what RunPhysics does.
    teamLog.clear();
    // Besides returning false, the call must leave no trace: the log compared below starts with
    // the master's own evaluation.
    EXPECT_FALSE(rider->RunPhysics()) << "slaves leave the step to their master";
    EXPECT_TRUE(master->RunPhysics());
    // Rider and solid have a zero step, so their Evaluate returns false and no "moved" entry
    // follows. The master's update comes before the rider is evaluated, so that a slave works from
    // its master's new position.
    EXPECT_EQ(teamLog, (std::vector<std::string>{"evaluate master 16 " + std::to_string(gameLocal.time),
                                                 "master moved", "evaluate rider 16 " + std::to_string(gameLocal.time),
                                                 "evaluate solid 16 " + std::to_string(gameLocal.time)}));
    EXPECT_EQ(master->stepping.othersEnabled, (std::vector<bool>{false, true})) << "solidForTeam stays solid";
    EXPECT_TRUE(rider->GetPhysics()->GetClipModel()->IsEnabled()) << "enabled again after the step";
}

TEST_F(BindTeam, ABlockedSecondPartMovesTheFirstBackAndTellsTheMasterAndThePart) {
    TeamPart* master = Part("master");
    TeamPart* arm = Part("arm");
    TeamPart* wall = Part("wall");
    arm->Bind(master, true);
    Stepping(master, zkVec3(4, 0, 0));
    // The blocker is a separate entity outside the team. The arm still takes its step when
    // evaluated; the team step learns of the obstacle by asking for the blocking entity.
    Stepping(arm, zkVec3(2, 0, 0)).blocker = wall;
    Advance(16);
    teamLog.clear();
    EXPECT_FALSE(master->RunPhysics());
    EXPECT_EQ(master->GetPhysics()->GetOrigin(), vec3Zero) << "the first part is put back";
    EXPECT_EQ(arm->GetPhysics()->GetOrigin(), zkVec3(6, 0, 0))
        << "the blocked part keeps what its physics left: its step on top of the master's";
    // Both members are told the new time, although only the master is restored. A part that kept
    // the old time would have its motion out of step with the rest in the next frame.
    EXPECT_EQ(master->stepping.updatedTime, gameLocal.time);
    EXPECT_EQ(arm->stepping.updatedTime, gameLocal.time);
    // Positions are put back before any event goes out, so a handler sees the master where it
    // really is. The blocked arm gets no "moved" entry, since the step stops at it.
    const std::vector<std::string> expected = {"evaluate master 16 " + std::to_string(gameLocal.time),
                                               "master moved",
                                               "evaluate arm 16 " + std::to_string(gameLocal.time),
                                               "restore master",
                                               "master moved back",
                                               "master teamblocked arm wall",
                                               "arm partblocked wall"};
    EXPECT_EQ(teamLog, expected);
}

TEST_F(BindTeam, ReachedEventsFireWhenAnEndTimeFallsInsideTheFrame) {
    TeamPart* mover = Part("mover");
    SteppingPhysics& physics = Stepping(mover, zkVec3(1, 0, 0));
    // Binding is what turns on physics thinking for a team master. This entity has no team, so the
    // flag has to be set by hand.
    mover->BecomeActive(THINK_PHYSICS);
    Advance(16);
    // The window excludes its start and includes its end. An end time equal to previousTime
    // belonged to the frame before and would be reported twice if it counted here too.
    physics.linearEndTime = gameLocal.time;
    physics.angularEndTime = gameLocal.previousTime;
    teamLog.clear();
    mover->RunPhysics();
    EXPECT_EQ(teamLog.back(), "mover reachedpos") << "the frame's end counts, its start does not";
    EXPECT_EQ(std::count(teamLog.begin(), teamLog.end(), "mover reachedang"), 0);
}

// A network client moves a team as the server does, but the blocking and the ends of moves are the server's to
// tell: a blocked team is only put back, and no reached event fires.
TEST_F(BindTeam, OnAClientABlockedTeamIsOnlyPutBackAndNoMoveEndIsTold) {
    TeamPart* master = Part("master");
    TeamPart* arm = Part("arm");
    TeamPart* wall = Part("wall");
    arm->Bind(master, true);
    Stepping(master, zkVec3(4, 0, 0));
    SteppingPhysics& armPhysics = Stepping(arm, zkVec3(2, 0, 0));
    armPhysics.blocker = wall;
    gameLocal.isClient = true;
    Advance(16);
    teamLog.clear();
    const bool moved = master->RunPhysics();
    // The second frame runs unblocked, which shows that being put back leaves the team able to
    // move again.
    armPhysics.blocker = nullptr;
    // Advance(16) below makes this exactly the frame's end, the case in which the reached event
    // fires on a server. Its absence from the log is therefore due to the client flag alone.
    master->stepping.linearEndTime = gameLocal.time + 16;
    Advance(16);
    const bool movedFree = master->RunPhysics();
    gameLocal.isClient = false;
    EXPECT_FALSE(moved);
    EXPECT_TRUE(movedFree);
    // The time is read after both frames, so the first frame's end is 16 less than the current
    // time. No teamblocked, partblocked or reachedpos entry may appear in between.
    const std::vector<std::string> expected = {"evaluate master 16 " + std::to_string(gameLocal.time - 16),
                                               "master moved",
                                               "evaluate arm 16 " + std::to_string(gameLocal.time - 16),
                                               "restore master",
                                               "master moved back",
                                               "evaluate master 16 " + std::to_string(gameLocal.time),
                                               "master moved",
                                               "evaluate arm 16 " + std::to_string(gameLocal.time),
                                               "arm moved"};
    EXPECT_EQ(teamLog, expected);
}

// One spawn key for the facing, with its value. The key also serves as the name of the spawned
// part.
struct RestoreCase {
    const char* key;
    const char* value;
    zkVec3 forward;  // the restored facing
};

// The spawn origin and facing come back ("rotation" before "angle"); a pushing mover bound to the entity is
// teleported along and reported.
TEST_F(BindTeam, RestoringThePositionTeleportsBackToTheSpawnPlaceAndReportsABoundPusher) {
    const RestoreCase cases[] = {
        {"angle", "90", zkVec3(0, 1, 0)},
        {"rotation", "0 -1 0 1 0 0 0 0 1", zkVec3(0, -1, 0)},
    };
    for (const RestoreCase& c : cases) {
        TeamPart* part = Part(c.key, zkVec3(10, 20, 30), c.key, c.value);
        // In the "rotation" case an "angle" of 45 is added as a decoy. If it were read first, the
        // part would face (0.7, 0.7, 0) and not (0, -1, 0), the first row of the matrix.
        part->spawnArgs.Set("angle", c.key == std::string("rotation") ? "45" : c.value);
        // Moved and turned away from the spawn place first, so that the checks cannot pass when
        // the event does nothing.
        part->SetOrigin(zkVec3(-50, 0, 0));
        part->SetAngles(zkAngles(0, 180, 0));
        part->ProcessEvent(&EV_RestorePosition);
        EXPECT_EQ(part->GetPhysics()->GetOrigin(), zkVec3(10, 20, 30)) << c.key;
        const zkVec3 forward = part->GetPhysics()->GetAxis()[0];
        EXPECT_LT((forward - c.forward).Length(), 1e-4f) << c.key << " " << forward.ToString();
    }
    TeamPart* master = Part("master", zkVec3(0, 0, 8));
    TeamPart* lift = Part("lift");
    zkPhysics_Parametric pushing;
    pushing.SetSelf(lift);
    // Makes the parametric physics a pusher, which is what the warning is about; the slaves bound
    // in the other tests have no such physics.
    pushing.SetPusher(0);
    lift->SetPhysics(&pushing);
    lift->Bind(master, true);
    TestHost().common.warnings.clear();
    master->ProcessEvent(&EV_RestorePosition);
    // The physics object is a local variable and ends with this test, while the entity lives on
    // until the fixture is torn down. It must be detached before then.
    lift->SetPhysics(nullptr);
    // An ASSERT, because the next check reads the first element, which must exist. The list was
    // cleared before the event, so the count covers this event only.
    ASSERT_EQ(TestHost().common.warnings.size(), 1u);
    EXPECT_NE(TestHost().common.warnings[0].find("teleported 'master' which has the pushing mover 'lift' bound to it"),
              std::string::npos)
        << TestHost().common.warnings[0];
}

// A spawn key that shapes the clip model, with the box and vertex count it should give. The bounds
// alone cannot tell a box from a cylinder or cone of the same size.
struct ClipKeyCase {
    const char* key;
    const char* value;
    zkBounds bounds;
    int vertices;  // of the trace model
};

TEST_F(BindTeam, SpawnKeysShapeTheDefaultClipModel) {
    // A cylinder has two rings of vertices, so 6 means three sides: the requested 2 is raised to
    // 3. A cone has one ring and a tip, so 5 sides give 6 vertices. A cone of 0 sides leaves the
    // plain box with its 8.
    const ClipKeyCase cases[] = {
        {"size", "32 32 64", zkBounds(zkVec3(-16, -16, 0), zkVec3(16, 16, 64)), 8},
        {"cylinder", "2", zkBounds(zkVec3(-4, -4, 0), zkVec3(4, 4, 8)), 6},
        {"cone", "0", zkBounds(zkVec3(-4, -4, 0), zkVec3(4, 4, 8)), 8},
        {"cone", "5", zkBounds(zkVec3(-4, -4, 0), zkVec3(4, 4, 8)), 6},
    };
    for (const ClipKeyCase& test : cases) {
        zkDict args;
        args.Set("classname", "light");
        args.Set("size", "8 8 8");
        // Set after the default size, so the "size" case replaces it while the cylinder and cone
        // cases keep 8 8 8 as their dimensions.
        args.Set(test.key, test.value);
        zkEntity* ent = nullptr;
        ASSERT_TRUE(gameLocal.SpawnEntityDef(args, &ent));
        const zkClipModel* model = ent->GetPhysics()->GetClipModel();
        ASSERT_NE(model, nullptr) << test.key;
        ExpectBounds(model->GetBounds(), test.bounds, std::string(test.key) + " " + test.value);
        ASSERT_NE(model->GetTraceModel(), nullptr);
        EXPECT_EQ(model->GetTraceModel()->numVerts, test.vertices) << test.key << " " << test.value;
        delete ent;
    }
}

TEST_F(BindTeam, BadBoundsOrSizesAreErrorsAndNoclipmodelMeansNone) {
    // Up to two key and value pairs per row. The first has a minimum z of 10 above a maximum of 1,
    // the second a negative y size. An empty third string means there is no second pair.
    const char* const bad[][4] = {{"mins", "0 0 10", "maxs", "1 1 1"}, {"size", "8 -1 8", "", ""}};
    for (const auto& keys : bad) {
        zkDict args;
        args.Set("classname", "light");
        args.Set("name", "bad");
        args.Set(keys[0], keys[1]);
        if (keys[2][0] != '\0') {
            args.Set(keys[2], keys[3]);
        }
        EXPECT_THROW(gameLocal.SpawnEntityDef(args), zkException) << keys[0];
    }
    // The part still has its valid "size" key, so the count of zero comes from "noclipmodel"
    // winning over it.
    EXPECT_EQ(Part("none", vec3Zero, "noclipmodel", "1")->GetPhysics()->GetNumClipModels(), 0);
}

// The two clip keys with the number of clip models the entity should end up with.
struct ModelClipCase {
    const char* noclipmodel;
    const char* clipmodel;
    int clipModels;
};

// A render model that is also a collision model gives the clip model unless "noclipmodel" is set; a
// "clipmodel" key is taken either way.
TEST_F(BindTeam, NoclipmodelAlsoLeavesOutTheRenderModelsShape) {
    // No "size" key is set in this test, so a clip model can come only from the render model or
    // from the "clipmodel" key. The last two rows differ in that key alone, and the count goes
    // from 0 to 1.
    const ModelClipCase cases[] = {{"0", "", 1}, {"1", "", 0}, {"1", "models/crate_clip", 1}};
    for (const ModelClipCase& c : cases) {
        zkDict args;
        args.Set("classname", "light");
        args.Set("model", "models/crate_clip");
        args.Set("noclipmodel", c.noclipmodel);
        args.Set("clipmodel", c.clipmodel);
        zkEntity* ent = nullptr;
        ASSERT_TRUE(gameLocal.SpawnEntityDef(args, &ent));
        EXPECT_EQ(ent->GetPhysics()->GetNumClipModels(), c.clipModels)
            << "noclipmodel " << c.noclipmodel << ", clipmodel '" << c.clipmodel << "'";
        delete ent;
    }
}

TEST_F(BindTeam, ResetGravityPointsAlongTheWorldGravityWithTheKeysMagnitude) {
    gameLocal.gravity.Set(0.0f, 0.0f, -800.0f);
    TeamPart* plain = Part("plain");
    TeamPart* lighter = Part("lighter", vec3Zero, "gravity", "200");
    TeamPart* weightless = Part("weightless", vec3Zero, "gravity", "0");
    for (TeamPart* part : {plain, lighter, weightless}) {
        // Installed before ResetGravity, which acts on the entity's current physics; this one
        // keeps the vector for the checks.
        Stepping(part, vec3Zero);
        part->ResetGravity();
    }
    EXPECT_EQ(plain->GetPhysics()->GetGravity(), zkVec3(0, 0, -800));
    // The key gives a length only. The direction is the world gravity's, (0, 0, -1), and times 200
    // that makes (0, 0, -200).
    EXPECT_EQ(lighter->GetPhysics()->GetGravity(), zkVec3(0, 0, -200));
    EXPECT_EQ(weightless->GetPhysics()->GetGravity(), vec3Zero);
    // A zero vector has no direction to scale, so the result must be zero and not an invalid
    // number from dividing by its length.
    gameLocal.gravity.Zero();
    plain->ResetGravity();
    lighter->ResetGravity();
    EXPECT_EQ(lighter->GetPhysics()->GetGravity(), vec3Zero) << "without gravity the key has no direction";
}

TEST_F(BindTeam, RebuildingTheDefaultPhysicsRunsTheEntityOnItAgain) {
    TeamPart* part = Part("part");
    Stepping(part, vec3Zero);
    ASSERT_EQ(part->GetPhysics(), &part->stepping);
    part->InitDefaultPhysics(zkVec3(5, 0, 0), mat3Identity);
    EXPECT_EQ(part->GetPhysics(), &part->defaultPhysics);
    EXPECT_EQ(part->GetPhysics()->GetOrigin(), zkVec3(5, 0, 0));
    // The box runs from 0 to 8 in z, where the stepping physics had -4 to 4, so the clip model was
    // built anew from the spawn key. The bounds are relative to the origin and do not shift with
    // the 5 in x.
    ExpectBounds(part->GetPhysics()->GetBounds(), zkBounds(zkVec3(-4, -4, 0), zkVec3(4, 4, 8)),
                 "the box of the entity's \"size\"");
}

// A physics object that stands on the ground or finds a floor a fraction of the way down, as the test says.
class FloorPhysics : public zkPhysics_Static {
public:
    bool grounded = false;
    float floorFraction = 1.0f;
    zkVec3 down = zkVec3(0.0f, 0.0f, -1.0f);
    // Changed inside a const override, hence mutable. It stays zero as long as no trace is made,
    // which the test uses as proof that none was.
    mutable zkVec3 traced = vec3Zero;

    bool HasGroundContacts() const override { return grounded; }
    const zkVec3& GetGravityNormal() const override { return down; }
    // Stands in for a real trace: a fraction of 1 means the whole way was free, less means it
    // stopped there. The end position is worked out from the fraction, so the two always agree.
    void ClipTranslation(traceResult_t& results, const zkVec3& translation, const zkClipModel*) const override {
        traced = translation;
        results = traceResult_t{};
        results.fraction = floorFraction;
        results.endpos = GetOrigin() + translation * floorFraction;
    }
};

// What the physics reports, and the return value and position GetFloorPos should give for it.
struct FloorCase {
    const char* what;
    bool grounded;
    float floorFraction;
    bool found;
    zkVec3 floor;
};

// Standing: the entity's own origin; in the air: where the trace along gravity stops; nothing within reach: the
// origin, and no floor.
TEST_F(BindTeam, TheFloorIsWhereTheEntityStandsOrWhereATraceAlongGravityStops) {
    // In the second row a quarter of the 64 units is travelled, so the floor is at 100 - 16 = 84.
    // The standing row has a fraction of 0.5 that must be ignored; using it would give 68.
    const FloorCase cases[] = {
        {"standing", true, 0.5f, true, zkVec3(10, 0, 100)},
        {"above a floor", false, 0.25f, true, zkVec3(10, 0, 84)},
        {"nothing below", false, 1.0f, false, zkVec3(10, 0, 100)},
    };
    TeamPart* part = Part("part");
    FloorPhysics physics;
    physics.SetSelf(part);
    physics.SetOrigin(zkVec3(10, 0, 100));
    part->SetPhysics(&physics);
    for (const FloorCase& c : cases) {
        physics.grounded = c.grounded;
        physics.floorFraction = c.floorFraction;
        physics.traced = vec3Zero;
        // Starts at a value no case expects, so a position that was never written is noticed, also
        // in the case where no floor is found.
        zkVec3 floor(-1, -1, -1);
        EXPECT_EQ(part->GetFloorPos(64.0f, floor), c.found) << c.what;
        EXPECT_EQ(floor, c.floor) << c.what;
        EXPECT_EQ(physics.traced, c.grounded ? vec3Zero : zkVec3(0, 0, -64)) << c.what;
    }
    // The physics object is local to this test, so the entity must let go of it before it ends.
    part->SetPhysics(nullptr);
}

// A render world that answers area queries from a script and notes the bounds asked.
class AreaScriptWorld : public FakeRenderWorld {
public:
    // One list of areas per query, in order; further queries get the last list again. There must
    // be at least one list before the first query.
    std::vector<std::vector<int>> answers;
    mutable std::vector<zkBounds> asked;

    int BoundsInAreas(const zkBounds& bounds, int* areas, int maxAreas) const override {
        const std::vector<int>& answer = answers[std::min(asked.size(), answers.size() - 1)];
        asked.push_back(bounds);
        // The count is cut to the room the caller offers, so a caller can notice more than four
        // areas only if it asks with space for more than four.
        const int count = std::min(static_cast<int>(answer.size()), maxAreas);
        std::copy(answer.begin(), answer.begin() + count, areas);
        return count;
    }
};

class EntityAreas : public GameWorldTest {
protected:
    void SetUp() override {
        GameWorldTest::SetUp();
        StartGame();
        // The game is started here with the scripted render world in place of the fixture's usual
        // one, so the area queries of the entities reach it.
        gameLocal.InitFromMap("maps/tiny", &areas, &soundWorld, false, false, 0);
    }
    AreaScriptWorld areas;
};

// The model bounds are relative to the entity, while firstAsked is in world space. The stored list
// covers all four slots, with 0 in the unused ones.
struct AreaCase {
    const char* what;
    zkBounds modelBounds;
    std::vector<std::vector<int>> answers;
    zkBounds firstAsked;
    int count;
    std::vector<int> stored;
};

TEST_F(EntityAreas, UsableBoundsAreAskedElseTheOriginCubeAndAtMostFourAreasAreKept) {
    const zkVec3 origin(10, 20, 30);
    // The entity is at (10, 20, 30) without rotation, so plain bounds of -1 to 1 become 9 to 11 in
    // x. Unusable bounds are replaced by a cube of half-size 256 around the origin: 10 - 256 =
    // -246 to 10 + 256 = 266. An extent of exactly 10000 already counts as unusable. In the last
    // row both queries give five areas, and the first four of the second answer are kept.
    const AreaCase cases[] = {
        {"plain bounds", zkBounds(zkVec3(-1, -1, -1), zkVec3(1, 1, 1)), {{7, 8}},
         zkBounds(zkVec3(9, 19, 29), zkVec3(11, 21, 31)), 2, {7, 8, 0, 0}},
        {"a huge component", zkBounds(zkVec3(-1e30f, 0, 0), zkVec3(1, 1, 1)), {{3}},
         zkBounds(zkVec3(-246, -236, -226), zkVec3(266, 276, 286)), 1, {3, 0, 0, 0}},
        {"an extent of 10000", zkBounds(zkVec3(0, 0, 0), zkVec3(10000, 1, 1)), {{4}},
         zkBounds(zkVec3(-246, -236, -226), zkVec3(266, 276, 286)), 1, {4, 0, 0, 0}},
        {"too many areas", zkBounds(zkVec3(-1, -1, -1), zkVec3(1, 1, 1)), {{1, 2, 3, 4, 5}, {6, 7, 8, 9, 10}},
         zkBounds(zkVec3(9, 19, 29), zkVec3(11, 21, 31)), 4, {6, 7, 8, 9}},
    };
    for (const AreaCase& test : cases) {
        zkEntity* ent = SpawnNamed(test.what);
        ent->renderEntity.origin = origin;
        ent->renderEntity.axis = mat3Identity;
        ent->renderEntity.bounds = test.modelBounds;
        areas.answers = test.answers;
        areas.asked.clear();
        // Discards the stored areas, so that GetNumPVSAreas works them out again from the bounds
        // set above. The script and the list of queries must be ready before that call.
        ent->InvalidatePVSAreas();
        EXPECT_EQ(ent->GetNumPVSAreas(), test.count) << test.what;
        ASSERT_FALSE(areas.asked.empty());
        ExpectBounds(areas.asked.front(), test.firstAsked, test.what);
        // Reads four entries whatever the count is, which also checks that no areas from an
        // earlier result are left in the unused slots.
        EXPECT_EQ(std::vector<int>(ent->GetPVSAreas(), ent->GetPVSAreas() + 4), test.stored) << test.what;
        delete ent;
    }
    // The list is cleared for each case, so it now holds the queries of the last one. The "too
    // many areas" row must therefore stay at the end of the table.
    ASSERT_EQ(areas.asked.size(), 2u);
    ExpectBounds(areas.asked[1], zkBounds(zkVec3(-54, -44, -34), zkVec3(74, 84, 94)),
                 "too many areas: the cube of half-size 64 around the centre");
}

// The answers to the successive queries, the number of areas kept and whether the warning is
// expected.
struct WideEntityCase {
    const char* what;
    bool multiplayer;
    std::vector<std::vector<int>> answers;
    int count;
    bool warned;
};

// An entity whose bounds touch more than four areas is placed by a small cube around its centre; in
// multiplayer, one that still touches more than four is reported, whichever cube gave the areas.
TEST_F(EntityAreas, AMultiplayerEntityTooWideEvenForTheSmallCubeIsReported) {
    const std::vector<int> five = {1, 2, 3, 4, 5};
    const std::vector<int> six = {1, 2, 3, 4, 5, 6};
    // The queries go from the entity's bounds to the small cube, and on to the cube around the
    // origin only if the small one touches nothing. In the third row these give five, none and six
    // areas, so four are kept and the entity is reported. In the fourth row the last query gives
    // two, which fits.
    const WideEntityCase cases[] = {
        {"small cube still too wide", true, {five, six}, 4, true},
        {"small cube still too wide, single player", false, {five, six}, 4, false},
        {"small cube in no area, origin cube too wide", true, {five, {}, six}, 4, true},
        {"small cube in no area, origin cube fits", true, {five, {}, {7, 8}}, 2, false},
        {"small cube fits", true, {five, {9}}, 1, false},
    };
    for (const WideEntityCase& test : cases) {
        gameLocal.isMultiplayer = test.multiplayer;
        zkEntity* ent = SpawnNamed("wide");
        ent->renderEntity.origin = zkVec3(10, 20, 30);
        ent->renderEntity.axis = mat3Identity;
        ent->renderEntity.bounds = zkBounds(zkVec3(-1, -1, -1), zkVec3(1, 1, 1));
        areas.answers = test.answers;
        areas.asked.clear();
        // Warnings may remain from spawning or from the case before. They are cleared before the
        // areas are worked out, so the exact count below covers this case only.
        TestHost().common.warnings.clear();
        ent->InvalidatePVSAreas();
        EXPECT_EQ(ent->GetNumPVSAreas(), test.count) << test.what;
        const bool warned = !TestHost().common.warnings.empty() &&
                            TestHost().common.warnings[0].find("would exceed bordering 4 areas even with a tiny "
                                                               "bounds!") != std::string::npos;
        EXPECT_EQ(warned, test.warned) << test.what;
        EXPECT_EQ(TestHost().common.warnings.size(), test.warned ? 1u : 0u) << test.what;
        delete ent;
    }
    // The game state is global, so the flag is put back for whatever runs next.
    gameLocal.isMultiplayer = false;
}

}  // namespace
