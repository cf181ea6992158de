// The actor: where its own virtual operations sit, what spawning reads and
// refuses, the behaviour state machine on its owner-driven thread, view and
// statistics, the network snapshot, destruction and the save record.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "baselib/message/BitMsgDelta.h"
#include "game/GameCVars.h"
#include "game/gamesys/SaveGame.h"
#include "game/physics/Physics.h"
#include "tests/game/actors/ActorFixture.h"
#include "tests/game/support/SnapshotBuffer.h"
#include "tests/support/VtableIndex.h"

namespace actortest {
// No events are listed between the two macros, so the probe answers script events such as
// "getState" through what it inherits from zkActor.
ZK_CLASS_DECLARATION(zkActor, ActorProbe)
ZK_END_CLASS
}  // namespace actortest

namespace {

using actortest::ActorProbe;
using actortest::ActorWorld;

TEST(ActorSlots, TheActorsOwnOperationsFollowTheGibbableFigureInTheirOrder) {
    // The order of this table is the order under test; the indexes are read from the member
    // pointers, so no number is written down here.
    const std::vector<std::pair<const char*, int>> slots = {
        {"InitActorState", VtableIndex(&zkActor::InitActorState)},
        {"SetEyeHeight", VtableIndex(&zkActor::SetEyeHeight)},
        {"GetEyeHeight", VtableIndex(&zkActor::GetEyeHeight)},
        {"GetEyeOffset", VtableIndex(&zkActor::GetEyeOffset)},
        {"GetEyePosition", VtableIndex(&zkActor::GetEyePosition)},
        {"GetEyeTransform", VtableIndex(&zkActor::GetEyeTransform)},
        {"IsInFieldOfView", VtableIndex(&zkActor::IsInFieldOfView)},
        {"CanSee", VtableIndex(&zkActor::CanSee)},
        {"GetAimTargets", VtableIndex(&zkActor::GetAimTargets)},
        {"GetViewHeight", VtableIndex(&zkActor::GetViewHeight)},
        {"ActorQuery157", VtableIndex(&zkActor::ActorQuery157)},
        {"ActorQuery158", VtableIndex(&zkActor::ActorQuery158)},
        {"GiveStat", VtableIndex(&zkActor::GiveStat)},
        {"SpawnPossessedVersion", VtableIndex(&zkActor::SpawnPossessedVersion)},
        {"ActorHook161", VtableIndex(&zkActor::ActorHook161)},
        {"CanBePossessed", VtableIndex(&zkActor::CanBePossessed)},
        {"ActorHook163", VtableIndex(&zkActor::ActorHook163)},
        {"GetOriginViewAxis", VtableIndex(&zkActor::GetOriginViewAxis)},
        {"AdjustVector", VtableIndex(&zkActor::AdjustVector)},
        {"Footstep", VtableIndex(&zkActor::Footstep)},
        {"PlayFootstepSoundMatter", VtableIndex(&zkActor::PlayFootstepSoundMatter)},
        {"SyncLegsAnim", VtableIndex(&zkActor::SyncLegsAnim)},
        {"EnterVehicle", VtableIndex(&zkActor::EnterVehicle)},
        {"ExitVehicle", VtableIndex(&zkActor::ExitVehicle)},
        {"ActorHook171", VtableIndex(&zkActor::ActorHook171)},
        {"CreateBodyClipModel", VtableIndex(&zkActor::CreateBodyClipModel)},
        {"ActorHook173", VtableIndex(&zkActor::ActorHook173)},
        {"ActorHook174", VtableIndex(&zkActor::ActorHook174)},
        {"PlayPainSound", VtableIndex(&zkActor::PlayPainSound)},
        {"ActorQuery176", VtableIndex(&zkActor::ActorQuery176)},
        {"GetAASLocation", VtableIndex(&zkActor::GetAASLocation)},
        {"PlaceLeftFootprint", VtableIndex(&zkActor::PlaceLeftFootprint)},
        {"PlaceRightFootprint", VtableIndex(&zkActor::PlaceRightFootprint)},
        {"PlayAnimSkip", VtableIndex(&zkActor::PlayAnimSkip)},
    };
    // Without the count, an entry lost from the end of the table would go unnoticed, as the
    // remaining ones would still follow each other.
    ASSERT_EQ(slots.size(), 34u);
    // Counting starts right behind the base class's Gib, so the test follows along if the base
    // gains operations before it. An operation added or moved among the actor's own shifts the
    // ones after it and is reported by name. If the first sits at 147, ActorQuery157 is ten
    // further on, in line with its number.
    int expected = VtableIndex(&zkAFEntity_Gibbable::Gib) + 1;
    for (const auto& [operation, index] : slots) {
        EXPECT_EQ(index, expected++) << operation;
    }
}

// ---- spawning ----

TEST_F(ActorWorld, SpawnReadsTheActorsKeys) {
    // The delay and blink keys are given in seconds but kept in milliseconds: "0.25" becomes 250
    // and "1.5" becomes 1500. No "blink_max" is given, so its default shows up as 8000.
    ActorProbe* actor = Spawn({{"rank", "3"}, {"team", "2"}, {"offsetModel", "1 2 3"}, {"pain_delay", "0.25"},
                               {"pain_threshold", "7"}, {"blink_min", "1.5"}, {"finalBoss", "1"}, {"angle", "90"}});
    EXPECT_EQ(actor->GetRank(), 3);
    EXPECT_EQ(actor->GetTeam(), 2);
    EXPECT_EQ(actor->GetModelOffset(), zkVec3(1, 2, 3)) << "\"offsetModel\" is a position";
    EXPECT_EQ(actor->PainDelay(), 250);
    EXPECT_EQ(actor->BlinkMin(), 1500);
    EXPECT_EQ(actor->BlinkMax(), 8000) << "the default of \"blink_max\"";
    EXPECT_NE(actor->BlinkAnim(), 0) << "the model has a \"blink\" animation";
    EXPECT_TRUE(actor->FinalBoss());
    EXPECT_TRUE(actor->entityFlags.touchTriggers) << "\"touch_triggers\" defaults to 1";
    EXPECT_TRUE(actor->HasScriptBooleans());
    EXPECT_EQ(actor->GetAxis(), actor->GetPhysics()->GetAxis()) << "the view starts along the physics axis";
    // No "sound_bone" was given, and -1 stands for no joint.
    EXPECT_EQ(actor->GetSoundJoint(), -1);
}

TEST_F(ActorWorld, FieldOfViewKeysGiveTheCosineOfHalfTheAngle) {
    const struct {
        // Half the angle is what counts: "120" gives cos 60 = 0.5, and "180" gives cos 90 = 0.
        const char* fov;
        float dot;
    } cases[] = {{"90", std::cos(0.7853982f)}, {"180", 0.0f}, {"0", 1.0f}, {"120", 0.5f}};
    for (const auto& c : cases) {
        ActorProbe* actor = Spawn({{"fov", c.fov}, {"name", std::string("fov") + c.fov}});
        EXPECT_NEAR(actor->GetFovDot(), c.dot, 1e-6f) << c.fov;
    }
    // Leaving the key out gives the same cosine as "90", so that is the default.
    EXPECT_NEAR(Spawn({{"fov", NO_KEY}, {"name", "nofov"}})->GetFovDot(), std::cos(0.7853982f), 1e-6f);
}

TEST_F(ActorWorld, EyeHeightComesFromTheKeyElseTheEyeJointElseTheBounds) {
    // Both sources are given, so the 50 shows that the key beats the joint. The joint is looked up
    // all the same, because its handle is kept for other uses than the height.
    ActorProbe* keyed = Spawn({{"eye_height", "50"}, {"bone_leftEye", "eye"}, {"name", "keyed"}});
    EXPECT_EQ(keyed->GetEyeHeight(), 50.0f);
    EXPECT_EQ(keyed->LeftEyeJoint(), 5 + 6) << "the eye joint is still found";

    ActorProbe* jointed = Spawn({{"bone_leftEye", "eye"}, {"offsetModel", "0 0 2"}, {"name", "jointed"}});
    EXPECT_NEAR(jointed->EyeOffset().x, 4.0f, 1e-4f);
    // The height adds up to 62, of which the last 2 come from the model offset; the offset has no
    // x part, so x stays at the joint's 4.
    EXPECT_NEAR(jointed->EyeOffset().z, 32.0f + 24.0f + 4.0f + 2.0f, 1e-4f) << "the joint plus the model offset";

    ActorProbe* plain = Spawn({{"name", "plain"}});
    // With neither key nor joint, the eyes are a fixed distance below the top of the physics
    // bounds.
    EXPECT_EQ(plain->GetEyeHeight(), plain->GetPhysics()->GetBounds().max.z - zkActor::EYE_BELOW_BOUNDS_TOP);
    EXPECT_EQ(plain->GetViewHeight(), plain->GetEyeHeight());
}

TEST_F(ActorWorld, AMissingSoundJointWarnsAndPlaysFromTheOrigin) {
    ActorProbe* found = Spawn({{"sound_bone", "head"}, {"name", "found"}});
    EXPECT_EQ(found->GetSoundJoint(), 10);
    // The whole warning list is compared below, so anything logged by the first spawn has to go.
    TestHost().common.Clear();
    ActorProbe* missing = Spawn({{"sound_bone", "tail"}, {"origin", "10 20 30"}});
    // A missing joint leaves the same -1 as no "sound_bone" key at all, so the spawn succeeds and
    // only the warning tells the two apart.
    EXPECT_EQ(missing->GetSoundJoint(), -1);
    EXPECT_EQ(TestHost().common.warnings,
              std::vector<std::string>{"zkActor 'walker' at (10 20 30): cannot find joint 'tail' for sound playback"});
}

TEST_F(ActorWorld, SpawningRefusesBrokenScriptObjects) {
    // Each case breaks one link on the way to a working script object: the key, the object, its
    // constructor and one of the boolean fields the actor ties itself to. The messages are
    // compared whole, so they must also name the right entity and object.
    const struct {
        const char* scriptObject;
        const char* error;
    } cases[] = {
        {NO_KEY, "No scriptobject set on 'walker'.  Check the 'actor_probe' entityDef."},
        {"no_such", "Script object 'no_such' not found on entity 'walker'."},
        {"without_constructor", "Missing constructor on 'without_constructor' for entity 'walker'"},
        {"lacking_booleans", "Missing 'AI_VEHICLE' field in script object 'lacking_booleans'"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SpawnError({{"scriptobject", c.scriptObject}}), c.error) << c.scriptObject;
    }
}

// ---- the behaviour state machine ----

TEST_F(ActorWorld, TheScriptThreadsRunOnlyWhenTheActorRunsThem) {
    ActorProbe* actor = Spawn();
    // These frames go by without UpdateScript, so a constructor run in them could only come from
    // the general scheduler.
    for (int i = 0; i < 3; i++) {
        Frame();
    }
    EXPECT_EQ(ScriptFloat(actor, "inits"), 0.0f) << "the scheduler ran the owner's thread";
    EXPECT_TRUE(actor->GetScriptThread()->ownerDriven);
    actor->UpdateScript();
    // A single update runs the constructor, takes up the state it asked for and runs that state's
    // function, which is why both counters reach 1 together.
    EXPECT_EQ(ScriptFloat(actor, "inits"), 1.0f);
    EXPECT_EQ(ScriptFloat(actor, "idleRuns"), 1.0f) << "the constructor's setState switched within the update";
    EXPECT_STREQ(actor->CurrentState()->name.c_str(), "tester::state_idle");
    actor->UpdateScript();
    // The state is still the current one, but its function has returned, and only a new request
    // would start it again.
    EXPECT_EQ(ScriptFloat(actor, "idleRuns"), 1.0f) << "a finished state function does not start again";
}

TEST_F(ActorWorld, SetStateEndsTheFunctionAndSwitchesInTheSameUpdate) {
    ActorProbe* actor = Spawn();
    actor->SetState("state_switching");
    actor->UpdateScript();
    // The script counts here whatever it runs past its setState call, so 0 means the function was
    // cut off at the call.
    EXPECT_EQ(ScriptFloat(actor, "afterSetState"), 0.0f) << "the function went on after setState";
    EXPECT_EQ(ScriptFloat(actor, "idleRuns"), 1.0f);
    // Equal pointers mean that no switch is left pending for the next update.
    EXPECT_EQ(actor->CurrentState(), actor->IdealState());
}

TEST_F(ActorWorld, SetNextStateToTheCurrentStateEntersItAgain) {
    ActorProbe* actor = Spawn();
    actor->SetState("state_walk");
    actor->UpdateScript();
    // The state asks for itself, so a request for the state already current must not be dropped as
    // nothing to do. Three entries stay under the limit of twenty passes, hence no warning.
    EXPECT_EQ(ScriptFloat(actor, "walkRuns"), 3.0f) << "entered again until it stopped asking";
    EXPECT_TRUE(TestHost().common.warnings.empty());
}

TEST_F(ActorWorld, StatesThatKeepSwitchingStopAfterTwentyPassesWithAWarning) {
    ActorProbe* actor = Spawn();
    actor->SetState("state_ping");
    actor->UpdateScript();
    // Each pass enters one state and each entry counts one ping, so the loop's limit can be read
    // straight from the counter.
    EXPECT_EQ(ScriptFloat(actor, "pings"), 20.0f);
    EXPECT_EQ(ScriptFloat(actor, "afterSetState"), 0.0f);
    ASSERT_EQ(TestHost().common.warnings.size(), 1u);
    EXPECT_NE(TestHost().common.warnings[0].find("zkActor::UpdateScript: exited loop to prevent lockup"),
              std::string::npos)
        << TestHost().common.warnings[0];
    actor->UpdateScript();
    // The pending switch outlives the cut-off, so a second update adds twenty more passes: 20 + 20
    // = 40.
    EXPECT_EQ(ScriptFloat(actor, "pings"), 40.0f) << "the next frame goes on where it stopped";
}

TEST_F(ActorWorld, AWaitingStateEndsTheUpdateUntilItsTimeHasCome) {
    ActorProbe* actor = Spawn();
    actor->SetState("state_waiting");
    actor->UpdateScript();
    // After 500 ms the update finds the thread still waiting and must leave it alone. At 1000 ms
    // the wait is over, and the same update also carries out the switch to the idle state.
    gameLocal.time += 500;
    actor->UpdateScript();
    EXPECT_EQ(ScriptFloat(actor, "waited"), 0.0f);
    gameLocal.time += 500;
    actor->UpdateScript();
    EXPECT_EQ(ScriptFloat(actor, "waited"), 1.0f);
    EXPECT_STREQ(actor->CurrentState()->name.c_str(), "tester::state_idle");
}

TEST_F(ActorWorld, StateEventsNameTheStateAndFinishTheAwaitedAction) {
    ActorProbe* actor = Spawn();
    actor->ProcessEvent(Event("getState"));
    EXPECT_EQ(ReturnedString(), "") << "no state yet";
    actor->SetState("state_idle");
    actor->ProcessEvent(Event("getState"));
    // The state was set by its bare name, but the event answers with the function's full name,
    // including the script object.
    EXPECT_EQ(ReturnedString(), "tester::state_idle");

    actor->SetWaitState("attack");
    // A name that does not match exactly changes nothing, so the actor goes on waiting for
    // "attack". Only the exact name clears the wait state, which then reads as null and not as an
    // empty string.
    actor->ProcessEvent(Event("finishAction"), "Attack");
    EXPECT_STREQ(actor->WaitState(), "attack") << "the action name is case-sensitive";
    actor->ProcessEvent(Event("finishAction"), "attack");
    EXPECT_EQ(actor->WaitState(), nullptr);
}

TEST_F(ActorWorld, ANullStateAndAnUnknownStateAreErrors) {
    ActorProbe* actor = Spawn();
    try {
        // A state can be given as a function or by name, and each way has its own error: null for
        // the function, an unknown name for the string.
        actor->SetStateFunction(nullptr);
        ADD_FAILURE() << "a null state was accepted";
    } catch (const zkException& error) {
        EXPECT_STREQ(error.error, "zkActor::SetState: Null state");
    }
    try {
        actor->SetState("state_missing");
        ADD_FAILURE() << "an unknown state was accepted";
    } catch (const zkException& error) {
        // The message names the script object, "tester", and not the entity, because the function
        // is looked up in the object's type.
        EXPECT_NE(std::string(error.error).find("Unknown function 'state_missing' in 'tester'"), std::string::npos)
            << error.error;
    }
}

TEST_F(ActorWorld, StateChangesPrintForTheDebuggedEntityOnly) {
    ActorProbe* actor = Spawn();
    ActorProbe* other = Spawn({{"name", "other"}});
    // The variable holds an entity number, so it picks out one actor. It is set before either
    // state change, so the other actor's silence shows the filter at work.
    const ScopedCVarValue debug(ai_debugScript, actor->entityNumber);
    gameLocal.time = 1234;
    other->SetState("state_idle");
    EXPECT_EQ(Output().find("State:"), std::string::npos);
    actor->SetState("state_idle");
    // The line starts with the game time, 1234 here, then the actor's name and the full name of
    // the state.
    EXPECT_NE(Output().find("1234: walker: State: tester::state_idle\n"), std::string::npos) << Output();
}

// ---- view, statistics, axes and teleport ----

TEST_F(ActorWorld, GiveStatHealsUpToTheMaximumAndKnowsOnlyHealth) {
    ActorProbe* actor = Spawn({{"health", "90"}});
    actor->maxHealth = 100;
    // 90 + 25 would be 115, so the maximum of 100 cuts it. Upper case here and lower case below
    // both work, so the name is matched without regard to case.
    EXPECT_TRUE(actor->GiveStat("HEALTH", "25"));
    EXPECT_EQ(actor->health, 100) << "capped at the maximum";
    actor->health = 40;
    EXPECT_TRUE(actor->GiveStat("health", "25"));
    EXPECT_EQ(actor->health, 65);
    // An unknown statistic returns false and leaves the health as it was, so a caller can tell
    // that nothing was given.
    EXPECT_FALSE(actor->GiveStat("armor", "25"));
    EXPECT_EQ(actor->health, 65);
}

TEST_F(ActorWorld, TheViewAxisIsTheActorsAxisAndLeavesThePhysicsAlone) {
    ActorProbe* actor = Spawn();
    const zkMat3 physicsAxis = actor->GetPhysics()->GetAxis();
    const zkMat3 turned = zkAngles(0, 90, 0).ToMat3();
    actor->SetAxis(turned);
    EXPECT_EQ(actor->GetAxis(), turned);
    EXPECT_EQ(actor->GetPhysics()->GetAxis(), physicsAxis);
    zkVec3 origin;
    zkMat3 axis;
    // The two results come from different places: the axis is the actor's own view, while the
    // origin is that of the physics.
    actor->GetOriginViewAxis(origin, axis);
    EXPECT_EQ(axis, turned);
    EXPECT_EQ(origin, actor->GetPhysics()->GetOrigin());
    // The view axis is relative to the physics, so the world axis is their product with the view
    // on the left; the order matters as soon as both are turned.
    EXPECT_EQ(actor->GetLocalAxisInWorld(), turned * physicsAxis);
}

TEST_F(ActorWorld, TeleportLandsALittleAboveTheSpotFacingTheAngles) {
    ActorProbe* actor = Spawn();
    // Moving before the teleport makes the zero velocity below a result and not just the starting
    // state.
    actor->GetPhysics()->SetLinearVelocity(zkVec3(5, 0, 0));
    actor->Teleport(zkVec3(100, 50, 10), zkAngles(0, 45, 0), nullptr);
    // The actor ends up 0.25 above the spot it was given: 10 becomes 10.25, which a float holds
    // exactly, so no tolerance is needed.
    EXPECT_EQ(actor->GetPhysics()->GetOrigin(), zkVec3(100, 50, 10.25f));
    EXPECT_EQ(actor->GetPhysics()->GetLinearVelocity(), vec3Zero);
    EXPECT_EQ(actor->GetAxis(), zkAngles(0, 45, 0).ToMat3());
}

TEST_F(ActorWorld, TheEyesSitAgainstGravity) {
    ActorProbe* actor = Spawn({{"eye_height", "60"}, {"origin", "0 0 8"}});
    // The origin's 8 plus the eye height of 60 gives 68; the eye offset leaves out the origin and
    // stays at 60.
    EXPECT_EQ(actor->GetEyePosition(), zkVec3(0, 0, 68));
    EXPECT_EQ(actor->GetEyeOffset(), zkVec3(0, 0, 60));
    zkVec3 origin;
    zkMat3 axis;
    actor->GetEyeTransform(origin, axis);
    EXPECT_EQ(origin, zkVec3(0, 0, 68));
    EXPECT_EQ(axis, actor->GetAxis());
}

// ---- snapshot and destruction ----

TEST_F(ActorWorld, TheSnapshotCarriesTheBindThenThePhysics) {
    ActorProbe* source = Spawn({{"origin", "12 34 56"}});
    ActorProbe* target = Spawn({{"name", "copy"}});
    // Binding the source to a master first gives the bind part something real to carry, which the
    // copy must then take over.
    source->Bind(SpawnPlain("master"), true);
    SnapshotBuffer whole;
    source->WriteToSnapshot(whole.Writing());
    SnapshotBuffer bindOnly;
    // Written alone, the bind part shows how long it is and what its bits are, without this test
    // having to know its format.
    source->WriteBindToSnapshot(bindOnly.Writing());
    const int bindBits = bindOnly.msg.GetNumBitsWritten();
    ASSERT_GT(whole.msg.GetNumBitsWritten(), bindBits) << "the physics follows the bind";
    for (int bit = 0; bit < bindBits; bit++) {
        // The bind part need not end on a byte boundary, so the comparison goes bit by bit, lowest
        // bit of each byte first: bit 10 is bit 2 of byte 1.
        EXPECT_EQ((whole.storage[bit / 8] >> (bit % 8)) & 1, (bindOnly.storage[bit / 8] >> (bit % 8)) & 1)
            << "bit " << bit;
    }
    target->ReadFromSnapshot(whole.Reading());
    EXPECT_EQ(target->GetPhysics()->GetOrigin(), source->GetPhysics()->GetOrigin());
    EXPECT_EQ(target->GetBindMaster(), source->GetBindMaster());
    // Reading must use up exactly what was written; bits left over or read too far would shift
    // whatever follows in a message.
    EXPECT_EQ(whole.msg.GetNumBitsRead(), whole.msg.GetNumBitsWritten());
}

TEST_F(ActorWorld, DestructionRemovesTheThreadsAtTheNextEventServices) {
    const int before = zkThread::NumThreads();
    ActorProbe* actor = Spawn();
    // Four threads are one for the behaviour and three for the animation channels. The count is
    // relative because the world may have threads of its own.
    EXPECT_EQ(zkThread::NumThreads(), before + 4) << "the behaviour thread and one per channel";
    actor->UpdateScript();
    delete actor;
    // The threads go through the event queue, so the count is only taken after events have been
    // serviced.
    for (int i = 0; i < 2; i++) {
        zkEvent::ServiceEvents();
    }
    EXPECT_EQ(zkThread::NumThreads(), before);
}

TEST_F(ActorWorld, APlayerKeptThroughAMapRestartGetsLiveScriptThreads) {
    gameLocal.SpawnPlayer(0);
    auto* player = static_cast<zkActor*>(gameLocal.entities[0]);
    ASSERT_NE(player, nullptr);
    gameLocal.MapRestart();
    // The pointer is the same as before, so the player was kept and not spawned anew; its spawn
    // code did not run again to give it threads.
    ASSERT_EQ(gameLocal.entities[0], player);
    EXPECT_TRUE(IsLiveThread(player->GetScriptThread())) << "the restart deleted every thread";
    player->UpdateScript();
    // The replacement must be owner-driven too, or the scheduler would run the behaviour as well
    // as the actor's own update.
    EXPECT_TRUE(player->GetScriptThread()->ownerDriven);
}

// ---- save record ----

class ActorSaves : public ActorWorld {
protected:
    // Pointers taken before a load refer to the old entities, so tests look the actors up again by
    // name. The cast is unchecked, so the name must belong to an ActorProbe; a name that is not
    // found is reported and comes back as null.
    static ActorProbe* Named(const char* name) {
        zkEntity* ent = gameLocal.FindEntity(name);
        EXPECT_NE(ent, nullptr) << name;
        return static_cast<ActorProbe*>(ent);
    }
};

TEST_F(ActorSaves, AnActorSavedMidStateGoesOnWhereItWasAfterTheLoad) {
    ActorProbe* actor = Spawn({{"rank", "4"}, {"offsetModel", "0 0 3"}});
    // The state is left in the middle of its wait, so the save has to hold a suspended script
    // function and not just the name of a state.
    actor->SetState("state_waiting");
    actor->UpdateScript();
    actor->SetWaitState("reload");
    actor->SetDeltaViewAngles(zkAngles(0, 30, 0));
    const std::string bytes = Save();

    // An empty string means the load went through; a failed one gives the text of its error.
    ASSERT_EQ(LoadError(bytes), "");
    ActorProbe* loaded = Named("walker");
    EXPECT_EQ(loaded->GetRank(), 4);
    EXPECT_EQ(loaded->GetModelOffset(), zkVec3(0, 0, 3));
    EXPECT_EQ(loaded->GetDeltaViewAngles().yaw, 30.0f);
    EXPECT_STREQ(loaded->WaitState(), "reload");
    ASSERT_NE(loaded->CurrentState(), nullptr);
    EXPECT_STREQ(loaded->CurrentState()->name.c_str(), "tester::state_waiting");
    EXPECT_TRUE(loaded->HasScriptBooleans());
    // The game time has not moved on since the save, so this update must find the wait unfinished.
    // A thread that had started over or lost its wait would behave differently here or after the
    // next 1000 ms.
    loaded->UpdateScript();
    EXPECT_EQ(ScriptFloat(loaded, "waited"), 0.0f) << "still waiting";
    gameLocal.time += 1000;
    loaded->UpdateScript();
    EXPECT_EQ(ScriptFloat(loaded, "waited"), 1.0f);
    EXPECT_STREQ(loaded->CurrentState()->name.c_str(), "tester::state_idle");
    Frame();
}

TEST_F(ActorSaves, TheEnemyListKeepsItsOrder) {
    ActorProbe* hunted = Spawn();
    std::vector<ActorProbe*> hunters;
    // The names are neither in sorted nor in reverse order, so a load that sorted or reversed the
    // list would be caught.
    for (const char* name : {"c", "a", "b"}) {
        hunters.push_back(Spawn({{"name", name}}));
        hunters.back()->EnemyNode().AddToEnd(hunted->EnemyList());
    }
    (void)hunted;
    ASSERT_EQ(LoadError(Save()), "");
    std::vector<std::string> order;
    // The walk starts at the loaded actor's list head and follows each enemy's own node until Next
    // gives null.
    for (zkActor* enemy = Named("walker")->EnemyList().Next(); enemy != nullptr; enemy = enemy->EnemyNode().Next()) {
        order.push_back(enemy->GetName());
    }
    EXPECT_EQ(order, (std::vector<std::string>{"c", "a", "b"}));
}

TEST_F(ActorSaves, AStateTheScriptNoLongerHasFailsTheLoad) {
    ActorProbe* actor = Spawn();
    actor->SetState("state_waiting");
    actor->UpdateScript();
    const std::string bytes = Save();
    std::string renamed = actortest::TESTER_SCRIPT;
    const std::string from = "state_waiting";
    // Every mention is renamed, so the script itself still fits together and only the save refers
    // to the old name. The new name does not contain the old one, so the search cannot match its
    // own replacement.
    for (size_t at = renamed.find(from); at != std::string::npos; at = renamed.find(from, at + 1)) {
        renamed.replace(at, from.size(), "state_holding");
    }
    // The new text has to be in place before the load, which looks the saved state up by name in
    // the script as it is then.
    TestHost().fileSystem.AddFile("maps/tiny.script", renamed);
    const std::string error = LoadError(bytes);
    EXPECT_NE(error.find("Unknown function 'state_waiting' in 'tester'"), std::string::npos) << error;
}

// The actor's record in a save of the running game: found by its team and
// rank, which the test makes unlike anything else in the stream.
class ActorRecords : public ActorSaves {
protected:
    static constexpr int TEAM = 0x13572468;
    static constexpr int RANK = 0x24681357;
    // Team, rank, the view axis, then the enemy count.
    static constexpr size_t ENEMY_COUNT = 4 + 4 + 36;
    // The enemy count, fovDot, eye and model offsets, the view turn and three pain ints.
    static constexpr size_t DAMAGE_GROUP_COUNT = ENEMY_COUNT + 4 + 4 + 12 + 12 + 12 + 12;

    std::string SaveWithRecord() {
        // The actor has no enemies, so the fields behind the enemy count follow it directly. That
        // puts the enemy count at 4 + 4 + 36 = 44 bytes into the record and the damage group count
        // at 44 + 60 = 104.
        Spawn({{"team", std::to_string(TEAM)}, {"rank", std::to_string(RANK)}});
        const std::string bytes = Save();
        // The marker is the integer's raw memory, so it matches as long as the save stores
        // integers in the machine's own byte order: on a little-endian one, 68 24 57 13. Rank
        // right behind it makes the match eight bytes long.
        const std::string marker(reinterpret_cast<const char*>(&TEAM), 4);
        record = bytes.find(marker + std::string(reinterpret_cast<const char*>(&RANK), 4));
        EXPECT_NE(record, std::string::npos);
        return bytes;
    }

    // The bytes are taken by value, so each case patches a fresh copy. Four bytes replace four,
    // which keeps the length and all later offsets unchanged.
    std::string Patched(std::string bytes, size_t offset, int value) const {
        bytes.replace(record + offset, 4, std::string(reinterpret_cast<const char*>(&value), 4));
        return bytes;
    }

    size_t record = 0;
};

TEST_F(ActorRecords, ImpossibleListCountsFailTheLoad) {
    const std::string bytes = SaveWithRecord();
    // Stopping here matters: npos is the largest size_t, so adding 44 would wrap to 43 and the
    // patches would land in unrelated bytes.
    ASSERT_NE(record, std::string::npos);
    // This rules out that the save is refused for some other reason, so the errors below come from
    // the patched counts.
    ASSERT_EQ(LoadError(bytes), "") << "the unpatched save loads";
    // Each list is tried with a negative count and with a huge positive one. The negative ones
    // have a message of their own, while the huge ones fail with just the name of what was being
    // counted.
    const struct {
        size_t offset;
        int value;
        const char* error;
    } cases[] = {
        {ENEMY_COUNT, -1, "zkActor::Restore: negative enemy count"},
        {ENEMY_COUNT, 100000000, "enemy"},
        {DAMAGE_GROUP_COUNT, -5, "zkActor::Restore: negative damage group count"},
        {DAMAGE_GROUP_COUNT, 0x7fffffff, "damage group"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LoadError(Patched(bytes, c.offset, c.value)), c.error) << c.value;
    }
}

}  // namespace
