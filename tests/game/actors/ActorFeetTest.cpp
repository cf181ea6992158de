// Actor feet and seat: footstep and landing sounds by matter, the force
// field's push, silent surfaces, footprints only on the ground, the leg IK
// switches, the joint controllers, and piloting a test vehicle (and a rail
// shuttle) through a pilot vehicle interface.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/entity/EntityScriptEvents.h"
#include "game/GameCVars.h"
#include "game/entity/MatterTypes.h"
#include "game/specific/vehicles/PilotInterfaces.h"
#include "game/physics/Physics_Static.h"
#include "game/specific/rails/RailShuttle.h"
#include "renderer/material/Material.h"
#include "tests/game/support/MaterialStorage.h"
#include "tests/game/actors/ActorDamageFixture.h"
#include "game/actors/Actor.h"
#include "game/specific/vehicles/Vehicle.h"

namespace {

using actortest::HurtProbe;
using actortest::HurtWorld;

// Static physics standing on the contacts it is given.
class ContactPhysics : public zkPhysics_Static {
public:
    std::vector<contactPoint_t> contacts;
    // Kept apart from the contacts, so a test can list a contact that is not ground, or stand an
    // actor on the ground with no contact listed at all. An empty list means airborne.
    std::vector<int> groundEntities;

    int GetNumContacts() const override { return static_cast<int>(contacts.size()); }
    // No range check: num must stay below GetNumContacts(). The reference points into the vector,
    // so it holds only until a test assigns new contacts.
    const contactPoint_t& GetContact(int num) const override { return contacts[num]; }
    bool HasGroundContacts() const override { return !groundEntities.empty(); }
    bool IsGroundEntity(int entityNum) const override {
        for (int ground : groundEntities) {
            if (ground == entityNum) {
                return true;
            }
        }
        return false;
    }
};

// An entity that notes the impulses it takes.
class ImpulseProbe : public zkEntity {
    ZK_CLASS_PROTOTYPE(ImpulseProbe)

public:
    // The base method is not called, so an impulse is written down and has no further effect on
    // the probe. The size of the list is thus the number of calls.
    void ApplyImpulse(zkEntity* ent, int id, const zkVec3& point, const zkVec3& impulse) override {
        impulses.push_back({ent, id, point, impulse});
    }
    struct Taken {
        zkEntity* from;
        int id;
        zkVec3 point;
        zkVec3 impulse;
    };
    std::vector<Taken> impulses;
};

// A vehicle that takes any pilot and keeps the box the test gives it when piloted.
class TestVehicle : public wqVehicle {
    ZK_CLASS_PROTOTYPE(TestVehicle)

public:
    // Takes the choice away from the base class, so that entering can fail only for reasons
    // outside the vehicle. The refusal case uses a plain wqRailShuttle, which lacks this override.
    bool WillAcceptPilot(zkEntity*) override { return true; }
    void SwitchToActive() override {}
};

// A rail shuttle that takes any pilot and has the turret a test gives it.
class TestShuttle : public wqRailShuttle {
    ZK_CLASS_PROTOTYPE(TestShuttle)

public:
    bool WillAcceptPilot(zkEntity*) override { return true; }
    void SwitchToActive() override {}
    zkEntity* GetTurret() const override { return turret; }
    // Not owned. While it is null the shuttle has nothing to bind a pilot to, which is a case of
    // its own in the rail shuttle test.
    zkEntity* turret = nullptr;
};

// A render world that keeps where footprints were projected.
class FootprintWorld : public FakeRenderWorld {
public:
    std::vector<zkVec3> prints;

    // Keeps the origin alone. Which material was used is checked through the names asked of the
    // declarations, not here.
    void ProjectDecalOntoWorld(const zkFixedWinding&, const zkVec3& projectionOrigin, bool, float, const zkMaterial*,
                               int) override {
        prints.push_back(projectionOrigin);
    }
};

// SpawnTyped spawns through the Type of these classes, so each needs its declaration. The event
// tables are empty because the probes change virtual methods and add no events.
ZK_CLASS_DECLARATION(zkEntity, ImpulseProbe)
ZK_END_CLASS
ZK_CLASS_DECLARATION(wqVehicle, TestVehicle)
ZK_END_CLASS
ZK_CLASS_DECLARATION(wqRailShuttle, TestShuttle)
ZK_END_CLASS

const char* const PILOT_SCRIPT = R"(
object pilot {
    boolean AI_BOUND;
    boolean AI_VEHICLE;
    float legsRuns;
    float torsoRuns;
    void init();
    void Legs_Vehicle();
    void Torso_Vehicle();
};
void pilot::init() { }
void pilot::Legs_Vehicle() { legsRuns = legsRuns + 1; }
void pilot::Torso_Vehicle() { torsoRuns = torsoRuns + 1; }
)";

class Feet : public HurtWorld {
protected:
    void BeforeMap() override {
        HurtWorld::BeforeMap();
        // Both script objects go into the one map script: tester, which a plain SpawnHurt actor
        // gets, and pilot, which SpawnPilot asks for by its scriptobject key.
        TestHost().fileSystem.AddFile("maps/tiny.script", std::string(actortest::TESTER_SCRIPT) + PILOT_SCRIPT);
    }

    // A contact on the entity's slot with the material.
    static contactPoint_t Contact(int entityNum, const zkMaterial* material) {
        // Value initialisation zeroes the fields not set below. The point has three different
        // coordinates, so a swapped or dropped one would show when a test compares it.
        contactPoint_t contact{};
        contact.point = zkVec3(1, 2, 3);
        contact.normal = zkVec3(0, 0, 1);
        contact.material = material;
        contact.entityNum = entityNum;
        return contact;
    }

    static std::vector<std::string> SoundKeys(const HurtProbe* actor) {
        std::vector<std::string> keys;
        for (const actortest::StartedSound& sound : actor->sounds) {
            // Key and channel are joined, for example "snd_footstep_wood@5", so one comparison of
            // the list checks names, channels, order and count together.
            keys.push_back(sound.key + "@" + std::to_string(sound.channel));
        }
        return keys;
    }

    // A material of the matter type with the surface flags above it.
    static const zkMaterial* Material(MaterialStorage& storage, int matter, int flags = 0) {
        // The matter number sits in the low bits and the flags above them, so 2 | SURF_NOSTEPS is
        // still matter 2. A flag that overlapped the matter bits would change the matter.
        return storage.WithFlags(matter | flags);
    }

    template <class T>
    T* SpawnTyped(const char* name, const Keys& keys = {}) {
        zkDict args;
        args.Set("name", name);
        for (const auto& [key, value] : keys) {
            args.Set(key.c_str(), value.c_str());
        }
        // The cast is unchecked and relies on Type belonging to the very class asked for. A class
        // without its own declaration would inherit its parent's Type, and the cast would then be
        // wrong.
        return static_cast<T*>(gameLocal.SpawnEntityType(T::Type, &args));
    }

    static bool ScriptBool(const zkActor* actor, const char* field) {
        const uint8_t* data = actor->scriptObject.GetVariable(field, KIND_BOOLEAN);
        // A field the script object lacks reads as false, so a false result alone does not prove
        // that the field exists. The piloting test first sees AI_VEHICLE true, then false.
        return data != nullptr && *data != 0;
    }

    // The actor stands on the test's contacts until it steps off.
    void StepOn(zkActor* actor) { actor->SetPhysics(&ground); }
    // Called before the test ends, so the actor does not keep a pointer to the fixture's physics.
    // The self pointer is cleared as well, which leaves neither side referring to the other.
    void StepOff(zkActor* actor) {
        actor->SetPhysics(nullptr);
        ground.SetSelf(nullptr);
    }

    // Starts with both lists empty, so an actor put on it is airborne until the test fills
    // groundEntities.
    ContactPhysics ground;
};

TEST_F(Feet, AFootstepSoundsTheMatterOfTheFirstGroundContact) {
    HurtProbe* actor = SpawnHurt();
    StepOn(actor);
    const int world = WORLD_ENTITY_NUMBER;
    MaterialStorage stone;
    MaterialStorage wood;
    // Entity 700 is not in the ground list, so its stone contact is passed over. The wood contact
    // comes next and is taken, and the second stone contact shows that the search stops there.
    ground.contacts = {Contact(700, Material(stone, 2)), Contact(world, Material(wood, 4)),
                       Contact(world, Material(stone, 2))};
    ground.groundEntities = {world};
    actor->ProcessEvent(Event("footstep"));
    EXPECT_EQ(SoundKeys(actor), std::vector<std::string>{"snd_footstep_wood@5"}) << "the first ground contact only";

    // The contacts stay as they were; only the ground list is emptied. The silence therefore comes
    // from the ground check and not from a lack of contacts.
    ground.groundEntities.clear();
    actor->sounds.clear();
    actor->ProcessEvent(Event("leftFoot"));
    EXPECT_TRUE(actor->sounds.empty()) << "no ground contact";
    StepOff(actor);
}

TEST_F(Feet, EveryMatterHasItsOwnFootstepSound) {
    HurtProbe* actor = SpawnHurt();
    for (int matter = 1; matter < MATTER_TYPE_COUNT; matter++) {
        MaterialStorage material;
        traceResult_t trace{};
        trace.c = Contact(WORLD_ENTITY_NUMBER, Material(material, matter));
        actor->sounds.clear();
        actor->PlayFootstepSoundMatter(trace);
        // An assertion rather than an expectation, because the lines after it index the first
        // sound and must not run on an empty list.
        ASSERT_EQ(actor->sounds.size(), 1u) << matter;
        EXPECT_EQ(actor->sounds[0].key, std::string("snd_footstep_") + matterTypeNames[matter]);
        EXPECT_EQ(actor->sounds[0].channel, 5);
    }
}

TEST_F(Feet, SilentSurfacesAndSurfacesWithoutMaterialMakeNoSteps) {
    HurtProbe* actor = SpawnHurt();
    MaterialStorage silent;
    traceResult_t trace{};
    // Matter 2 without the flag does make a sound, as the loop over all matters shows, so the
    // silence here is due to SURF_NOSTEPS.
    trace.c = Contact(WORLD_ENTITY_NUMBER, Material(silent, 2, SURF_NOSTEPS));
    actor->PlayFootstepSoundMatter(trace);
    EXPECT_FALSE(actor->PlayCrashLandSound(trace, 1.0f));
    trace.c.material = nullptr;
    actor->PlayFootstepSoundMatter(trace);
    EXPECT_TRUE(actor->sounds.empty());
}

TEST_F(Feet, StepsAndLandingsOnAForceFieldPushItBackAlongTheContact) {
    HurtProbe* actor = SpawnHurt();
    // The entity's matter key wins over the material: the contact below carries matter 2, yet the
    // sounds expected are the forcefield ones.
    auto* field = SpawnTyped<ImpulseProbe>("field", {{"matter", "forcefield"}});
    MaterialStorage material;
    traceResult_t trace{};
    trace.fraction = 0.5f;
    trace.c = Contact(field->entityNumber, Material(material, 2));
    // A slanted normal of length one (0.36 + 0.64 = 1). The expected impulse is its exact
    // negative, and an upright normal would not show whether the sideways part is turned round
    // too.
    trace.c.normal = zkVec3(0, 0.6f, 0.8f);
    actor->PlayFootstepSoundMatter(trace);
    ASSERT_EQ(field->impulses.size(), 1u);
    EXPECT_EQ(field->impulses[0].from, actor);
    EXPECT_EQ(field->impulses[0].id, 0);
    EXPECT_EQ(field->impulses[0].point, trace.c.point);
    EXPECT_EQ(field->impulses[0].impulse, zkVec3(0, -0.6f, -0.8f));
    EXPECT_EQ(SoundKeys(actor), std::vector<std::string>{"snd_footstep_forcefield@5"});

    actor->sounds.clear();
    EXPECT_TRUE(actor->PlayCrashLandSound(trace, 0.5f));
    EXPECT_EQ(field->impulses.size(), 2u);
    EXPECT_EQ(SoundKeys(actor), std::vector<std::string>{"snd_land_forcefield@10"});
}

TEST_F(Feet, ALandingPlaysOnlyAboveZeroVolumeAndSaysWhetherItStarted) {
    HurtProbe* actor = SpawnHurt();
    MaterialStorage glass;
    traceResult_t trace{};
    trace.c = Contact(WORLD_ENTITY_NUMBER, Material(glass, 7));
    // Zero itself counts as silent, so the limit is strict: 0.0 and -1.0 both return false and
    // start nothing.
    for (float volume : {0.0f, -1.0f}) {
        EXPECT_FALSE(actor->PlayCrashLandSound(trace, volume)) << volume;
    }
    EXPECT_TRUE(actor->sounds.empty());
    EXPECT_TRUE(actor->PlayCrashLandSound(trace, 0.7f));
    EXPECT_EQ(SoundKeys(actor), std::vector<std::string>{"snd_land_glass@10"});
    // Trace and volume are those of the call that just returned true, so the false result shows
    // that the return value follows the sound and not merely the volume check.
    actor->soundsStart = false;
    EXPECT_FALSE(actor->PlayCrashLandSound(trace, 0.7f)) << "no such sound";
}

TEST_F(Feet, RelativeVelocityTakesOffWhatWasHitOnlyWhenSomethingWas) {
    HurtProbe* actor = SpawnHurt();
    HurtProbe* ragdoll = SpawnHurt({{"name", "ragdoll"}, {"ragdoll", "walker"}});
    ASSERT_TRUE(ragdoll->StartRagdoll());
    ragdoll->GetPhysics()->SetLinearVelocity(zkVec3(0, 0, -50));
    traceResult_t trace{};
    // A fraction of 1 means the trace ran its whole length without a hit. The entity number is
    // filled in all the same, to show that it is ignored then.
    trace.fraction = 1.0f;
    trace.c.entityNum = ragdoll->entityNumber;
    zkVec3 out;
    EXPECT_EQ(actor->ComputeRelativeVelocity(out, zkVec3(10, 0, -100), trace), zkVec3(10, 0, -100));
    // Now something was hit, so its velocity is subtracted: (10, 0, -100) - (0, 0, -50) = (10, 0,
    // -50). The result is both returned and written to out.
    trace.fraction = 0.25f;
    EXPECT_EQ(actor->ComputeRelativeVelocity(out, zkVec3(10, 0, -100), trace), zkVec3(10, 0, -50));
    EXPECT_EQ(out, zkVec3(10, 0, -50));
}

TEST_F(Feet, FootprintsNeedTheDecalKeyAndTheGround) {
    // Only the right foot is given a bone. The left print must then fall back to the actor's
    // origin, and the two cases give different positions to compare.
    HurtProbe* actor = SpawnHurt({{"use_footstep_decals", "1"}, {"mtr_decal_footstep_left", "decals/left"},
                                  {"mtr_decal_footstep_right", "decals/right"}, {"decal_footstep_size", "12"},
                                  {"footstep_bone_right", "foot2"}});
    const ScopedCVarValue decals(g_decals, 1);
    FootprintWorld world;
    // The global is pointed at a local object, so the map's own world is kept here to be put back
    // before the test can return.
    zkRenderWorld* const mapWorld = gameRenderWorld;
    gameRenderWorld = &world;
    assets.decls.materialsAsked.clear();
    ground.SetOrigin(zkVec3(-90, 30, 8));
    StepOn(actor);
    actor->ProcessEvent(Event("LeftFootPrint"));
    EXPECT_TRUE(world.prints.empty()) << "airborne";
    // No contacts are listed, so the ground check for prints gets by on groundEntities alone.
    ground.groundEntities = {WORLD_ENTITY_NUMBER};
    actor->ProcessEvent(Event("LeftFootPrint"));
    actor->ProcessEvent(Event("RightFootPrint"));
    // Read while the actor still stands on the test's physics, since the joint's world position
    // depends on where the actor is.
    zkVec3 foot;
    zkMat3 axis;
    EXPECT_TRUE(actor->GetJointWorldTransformByName("foot2", foot, axis));
    // Changed after spawning, so the last step shows that the key is read when the print is made
    // and not remembered from the spawn.
    actor->spawnArgs.Set("use_footstep_decals", "0");
    actor->ProcessEvent(Event("LeftFootPrint"));
    // The world and the physics are put back before the first ASSERT. A failed ASSERT leaves the
    // test at once, and the global would otherwise keep pointing at a destroyed object.
    gameRenderWorld = mapWorld;
    StepOff(actor);

    ASSERT_EQ(world.prints.size(), 2u) << "none once the key is off";
    EXPECT_EQ(world.prints[0], zkVec3(-90, 30, 8)) << "without a bone the origin";
    EXPECT_EQ(world.prints[1], foot);
    std::vector<std::string> materials;
    for (const auto& lookup : assets.decls.materialsAsked) {
        materials.push_back(lookup.name);
    }
    // The list was cleared at the start, so two names mean that neither the airborne step nor the
    // one with the key off looked up a material.
    EXPECT_EQ(materials, (std::vector<std::string>{"decals/left", "decals/right"}));
}

TEST_F(Feet, LegIKSwitchesTakeTheLegNumberModuloThirtyTwo) {
    HurtProbe* actor = SpawnHurt(actortest::WalkerLegKeys());
    actor->ProcessEvent(Event("DisableWalkIK"));
    EXPECT_EQ(actor->GetWalkIK().EnabledLegs(), 0);
    // 33 modulo 32 is leg 1, whose bit has the value 2.
    actor->ProcessEvent(Event("EnableLegIK"), 33);
    EXPECT_EQ(actor->GetWalkIK().EnabledLegs(), 2);
    actor->ProcessEvent(Event("EnableLegIK"), 0);
    // Enabling leg 0 makes the mask 3; disabling leg 1 takes off the 2 and leaves 1.
    actor->ProcessEvent(Event("DisableLegIK"), 1);
    EXPECT_EQ(actor->GetWalkIK().EnabledLegs(), 1);
    actor->ProcessEvent(Event("EnableWalkIK"));
    EXPECT_EQ(actor->GetWalkIK().EnabledLegs(), 3) << "both legs";
}

// ---- piloting ----

class Piloting : public Feet {
protected:
    HurtProbe* SpawnPilot(const Keys& extra = {}) {
        Keys keys = actortest::WalkerLegKeys();
        // The pilot object has the Legs_Vehicle and Torso_Vehicle states that entering a vehicle
        // looks up. Without them EnterVehicle raises an error.
        keys.push_back({"scriptobject", "pilot"});
        keys.insert(keys.end(), extra.begin(), extra.end());
        HurtProbe* actor = SpawnHurt(keys);
        actor->SetVehicleInterface(&controls);
        return actor;
    }

    TestVehicle* SpawnVehicle(const char* name, const Keys& keys = {}) {
        auto* vehicle = SpawnTyped<TestVehicle>(name, keys);
        vehicle->SetOrigin(zkVec3(-200, 32, 8));
        GiveBox(vehicle, zkBounds(zkVec3(-40, -30, 0), zkVec3(40, 30, 50)));
        return vehicle;
    }

    // One interface for the whole fixture, so a test has one pilot at a time. The actor gets its
    // address, and the tests read the current vehicle back from it.
    wqPilotVehicleInterface controls;
};

TEST_F(Piloting, APilotSitsBoundInsideTheVehicleNonSolidAndUnhurt) {
    HurtProbe* actor = SpawnPilot();
    TestVehicle* vehicle = SpawnVehicle("car", {{"pilotanim", "drive"}});
    actor->EnterVehicle(vehicle);

    EXPECT_TRUE(actor->InVehicle());
    EXPECT_EQ(controls.GetVehicle(), vehicle);
    EXPECT_EQ(vehicle->GetPilot(), actor);
    EXPECT_TRUE(actor->entityFlags.noRemoveWhenUnbound);
    EXPECT_FALSE(actor->entityFlags.takedamage);
    EXPECT_TRUE(actor->GetRenderEntity()->castsNoShadow);
    EXPECT_TRUE(ScriptBool(actor, "AI_VEHICLE"));
    EXPECT_STREQ(actor->GetAnimPrefix(), "drive");
    EXPECT_STREQ(actor->GetAnimState(ANIMCHANNEL_LEGS), "Legs_Vehicle");
    EXPECT_STREQ(actor->GetAnimState(ANIMCHANNEL_TORSO), "Torso_Vehicle");
    EXPECT_EQ(actor->GetWalkIK().EnabledLegs(), 0);
    EXPECT_EQ(actor->GetPhysics()->GetOrigin(), zkVec3(-200, 32, 8)) << "the stand-in seat is the origin";
    EXPECT_EQ(actor->GetBindMaster(), vehicle);
    const zkBounds& box = actor->GetPhysics()->GetBounds();
    // The vehicle's box drawn in by 20 on every side: -40 + 20 = -20, -30 + 20 = -10 and 0 + 20 =
    // 20 here, and 40, 30, 50 become 20, 10, 30 for the maximum.
    EXPECT_EQ(box.min, zkVec3(-20, -10, 20));
    EXPECT_EQ(box.max, zkVec3(20, 10, 30));
    EXPECT_EQ(actor->GetPhysics()->GetContents(), 0);
    EXPECT_EQ(zkEvent::NumQueuedEvents(actor, &EV_SetSkin), 0) << "the pilot is not hidden";

    actor->ExitVehicle(vehicle);
    EXPECT_FALSE(actor->InVehicle());
    EXPECT_EQ(controls.GetVehicle(), nullptr);
    EXPECT_EQ(vehicle->GetPilot(), nullptr);
    EXPECT_EQ(actor->GetBindMaster(), nullptr);
    EXPECT_TRUE(actor->entityFlags.takedamage);
    EXPECT_FALSE(actor->GetRenderEntity()->castsNoShadow);
    EXPECT_FALSE(ScriptBool(actor, "AI_VEHICLE"));
    EXPECT_STREQ(actor->GetAnimPrefix(), "");
    EXPECT_EQ(actor->GetWalkIK().EnabledLegs(), 3);
    EXPECT_EQ(zkEvent::NumQueuedEvents(actor, &EV_ResetGravity), 1);
}

TEST_F(Piloting, ARefusingVehicleOrAMissingInterfaceLeavesTheActorAlone) {
    HurtProbe* actor = SpawnPilot();
    // The interface is set at this point, so what stops the actor is the shuttle's own refusal.
    auto* plain = SpawnTyped<wqRailShuttle>("plain");
    actor->EnterVehicle(plain);
    EXPECT_FALSE(actor->InVehicle());
    EXPECT_TRUE(actor->entityFlags.takedamage);
    EXPECT_EQ(actor->GetBindMaster(), nullptr);

    actor->SetVehicleInterface(nullptr);
    // This vehicle takes any pilot, which leaves the missing interface as the one reason for
    // nothing to happen.
    actor->EnterVehicle(SpawnVehicle("car"));
    EXPECT_TRUE(actor->entityFlags.takedamage);
    EXPECT_EQ(actor->GetBindMaster(), nullptr);
}

TEST_F(Piloting, AVehicleWithoutBoundsKeepsThePilotsClipModelButStillMakesItNonSolid) {
    HurtProbe* actor = SpawnPilot();
    GiveBox(actor, zkBounds(zkVec3(-8, -8, 0), zkVec3(8, 8, 60)));
    // The pointer is kept, not just the size, so that a new clip model with equal bounds would
    // still be noticed.
    const zkClipModel* before = actor->GetPhysics()->GetClipModel();
    auto* bare = SpawnTyped<TestVehicle>("bare");
    // A vehicle body without any clip model has no bounds.
    zkPhysics_Static bareBody;
    bareBody.SetSelf(bare);
    bare->SetPhysics(&bareBody);
    actor->EnterVehicle(bare);
    EXPECT_EQ(actor->GetPhysics()->GetClipModel(), before);
    EXPECT_EQ(actor->GetPhysics()->GetBounds().max, zkVec3(8, 8, 60));
    EXPECT_EQ(actor->GetPhysics()->GetContents(), 0);
    // The pilot leaves first, then the vehicle lets go of bareBody, which is a local and is
    // destroyed when the test returns.
    actor->ExitVehicle(bare);
    bare->SetPhysics(nullptr);
}

// An actor that stands on its default physics has its body in that very
// physics, which the seat's box replaced: leaving gives it back the body it
// spawned with, not the seat.
TEST_F(Piloting, LeavingTheVehicleGivesAPilotOnItsDefaultPhysicsItsOwnBodyBack) {
    // The box comes from spawn keys and not from GiveBox, so it belongs to the body the actor
    // spawned with, which is the one to be given back.
    HurtProbe* actor = SpawnPilot({{"mins", "-8 -8 0"}, {"maxs", "8 8 60"}});
    // A copy, not a reference: the bounds of the physics change as soon as the seat's box replaces
    // the body.
    const zkBounds body = actor->GetPhysics()->GetBounds();
    const int contents = actor->GetPhysics()->GetContents();
    ASSERT_EQ(body.max, zkVec3(8, 8, 60));
    TestVehicle* vehicle = SpawnVehicle("car");
    actor->EnterVehicle(vehicle);
    ASSERT_EQ(actor->GetPhysics()->GetBounds().max, zkVec3(20, 10, 30)) << "seated in the shrunk box";
    actor->ExitVehicle(vehicle);
    EXPECT_EQ(actor->GetPhysics()->GetBounds().min, body.min);
    EXPECT_EQ(actor->GetPhysics()->GetBounds().max, body.max);
    EXPECT_EQ(actor->GetPhysics()->GetContents(), contents) << "solid as before";
    EXPECT_EQ(actor->GetPhysics()->GetOrigin(), zkVec3(-200, 32, 8)) << "where the seat left it";
}

TEST_F(Piloting, LeavingBeforeTheHiddenPilotTurnsInvisibleCancelsItForActorAndHead) {
    HurtProbe* actor = SpawnPilot();
    auto* head = SpawnTyped<zkAFAttachment>("head");
    actor->SetHead(head);
    TestVehicle* vehicle = SpawnVehicle("car", {{"hidepilot", "1"}});
    actor->EnterVehicle(vehicle);
    // Hiding is queued as an event, one for the actor and one for its head, so leaving has two
    // separate events to cancel.
    EXPECT_EQ(zkEvent::NumQueuedEvents(actor, &EV_SetSkin), 1);
    EXPECT_EQ(zkEvent::NumQueuedEvents(head, &EV_SetSkin), 1);
    EXPECT_FALSE(head->entityFlags.takedamage);
    EXPECT_TRUE(head->GetRenderEntity()->castsNoShadow);
    Frame();
    actor->ExitVehicle(vehicle);
    EXPECT_EQ(zkEvent::NumQueuedEvents(actor, &EV_SetSkin), 0);
    EXPECT_EQ(zkEvent::NumQueuedEvents(head, &EV_SetSkin), 0);
    EXPECT_TRUE(head->entityFlags.takedamage);
    EXPECT_FALSE(head->GetRenderEntity()->castsNoShadow);
    actor->SetHead(nullptr);
}

TEST_F(Piloting, ARailShuttlesPilotRidesItsTurretUnoriented) {
    HurtProbe* actor = SpawnPilot();
    auto* shuttle = SpawnTyped<TestShuttle>("shuttle");
    // A separate entity, so the bind master tells whether the pilot was bound to the turret or to
    // the shuttle itself.
    shuttle->turret = SpawnPlain("turret");
    actor->EnterVehicle(shuttle);
    EXPECT_EQ(actor->GetBindMaster(), shuttle->turret);
    EXPECT_FALSE(actor->entityFlags.bindOriented);
    actor->ExitVehicle(shuttle);

    shuttle->turret = nullptr;
    actor->EnterVehicle(shuttle);
    // There is no fallback to the shuttle itself. The pilot still counts as in the vehicle, so
    // being bound is not what InVehicle reports.
    EXPECT_EQ(actor->GetBindMaster(), nullptr) << "no turret: not bound";
    EXPECT_TRUE(actor->InVehicle());
}

TEST_F(Piloting, APilotWithoutVehicleStatesIsAGameError) {
    // Spawned without SpawnPilot, so its script object is tester, which has no Legs_Vehicle. The
    // interface is still set, because without one EnterVehicle would not get as far as the lookup.
    HurtProbe* actor = SpawnHurt();
    actor->SetVehicleInterface(&controls);
    try {
        actor->EnterVehicle(SpawnVehicle("car"));
        // Reached only if EnterVehicle returns normally; without it the test would pass when no
        // error is raised.
        ADD_FAILURE() << "no error";
    } catch (const zkException& error) {
        EXPECT_NE(std::string(error.error).find("Can't find function 'Legs_Vehicle' in object 'tester'"),
                  std::string::npos)
            << error.error;
    }
}

}  // namespace
