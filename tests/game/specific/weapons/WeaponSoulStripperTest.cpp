// The soul stripper: the charge suffix and display, energies and the
// controllers they install (and the faults they report), the client's twin
// that takes only what it knows, the leech on an energy node, the energy in
// snapshots and the light fade that spares fog lights; then the energy
// controllers themselves: the beam's projectile rate and timeout and its
// impact effect's visibility owner, plasma by movement, the sunbeam's push
// and the minion shot.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "baselib/file/File_Memory.h"
#include "framework/DeclManager.h"
#include "baselib/geometry/TraceModel.h"
#include "game/physics/clip/ClipModel.h"
#include "game/gamesys/SaveGame.h"
#include "game/physics/Physics.h"
#include "game/specific/world/EnergyNode.h"
#include "game/world/Light.h"
#include "game/EngineAccess.h"
#include "renderer/material/Material.h"
#include "game/specific/entity/EntityFx.h"
#include "game/specific/weapons/BeamSystem.h"
#include "game/specific/projectiles/Projectile.h"
#include "game/specific/weapons/SoulStripperFireControllers.h"
#include "game/specific/weapons/WeaponSoulStripper.h"
#include "tests/game/specific/weapons/GunsFixture.h"
#include "tests/game/support/QuietGui.h"
#include "tests/game/support/SnapshotBuffer.h"
#include "tests/game/support/SaveBytes.h"

namespace {

// A beam controller that notes the launch point and axis its aim starts from.
class BeamStartProbe : public wqBeamBasedFireController {
    // Registers the probe with the engine's class system, so that a fire info can name it in
    // "spawnclass" and the stripper can create it from that string like a shipped controller.
    ZK_CLASS_PROTOTYPE(BeamStartProbe)

public:
    // The base runs first so that origin and axis hold its results when they are copied. The aim
    // test feeds these copies back into GetLaunchStart to work out where the aim should have
    // begun.
    void ComputeLaunchPoint(zkVec3& origin, zkMat3& axis) override {
        wqBeamBasedFireController::ComputeLaunchPoint(origin, axis);
        launchOrigin = origin;
        launchAxis = axis;
    }
    // Notes the start it is handed, then aims as the base does. A later call overwrites the note,
    // so after a shot followed by FollowBeam the test reads the start of the following beam.
    void AdjustLaunchAxis(zkMat3& out, const zkVec3& launchPoint, const zkMat3& axis) override {
        aimedFrom = launchPoint;
        wqBeamBasedFireController::AdjustLaunchAxis(out, launchPoint, axis);
    }
    zkVec3 launchOrigin = vec3Zero;
    zkMat3 launchAxis = mat3Identity;
    zkVec3 aimedFrom = vec3Zero;
};

}  // namespace

// Must pair with the prototype inside the class. It names wqBeamBasedFireController as the base,
// which makes IsType checks against that class hold for the probe too.
ZK_CLASS_DECLARATION(wqBeamBasedFireController, BeamStartProbe)
ZK_END_CLASS

namespace gameweapontest {
namespace {

// Notes the state the stripper writes on its own screen.
class StripperGui : public QuietGui {
public:
    // Values of different kinds end up as text in one dictionary, so a test can compare what the
    // screen was told by plain string.
    void SetStateBool(const char* name, bool value) override { state.Set(name, value ? "1" : "0"); }
    void SetStateInt(const char* name, int value) override { state.Set(name, std::to_string(value).c_str()); }
    // Three fixed decimals hide float rounding: a share of 0.9 is stored as "0.900" whether or not
    // the sum came out exact.
    void SetStateFloat(const char* name, float value) override { state.Set(name, FormatTemp("%.3f", value)); }
    zkDict state;
};

// A gun world whose player starts with no cells and may carry 100. Tests set the charge by writing
// the ammo count directly, which makes their cell counts percentages of a full stripper.
class GameSoulStripper : public GunsWorld {
protected:
    // The base set-up has to run first, because the lines after it already use the player.
    void SetUp() override {
        GunsWorld::SetUp();
        player->spawnArgs.Set("max_ammo_cells", "100");
        player->inventory.ammo[CELLS] = 0;
    }
    // The name is what FindEntity later looks for, so a test with two strippers gives them
    // different names, and a save test finds its loaded weapon by the same one.
    wqWeaponSoulStripper* Stripper(const char* name = "stripper") {
        return Owned<wqWeaponSoulStripper>("weaponobj_soulstripper", name);
    }
    // The stripper at the origin looking down -x at a node 40 units away.
    wqEnergyNode* NodeAhead(wqWeaponSoulStripper* stripper) {
        stripper->SetOrigin(zkVec3(0, 0, 0));
        stripper->SetAxis(zkAngles(0, 180, 0).ToMat3());
        auto* node = static_cast<wqEnergyNode*>(SpawnAt("node_beam", zkVec3(-40, 0, 0), "node"));
        // The test's node model has no collision of its own: a solid box stands in.
        node->GetPhysics()->SetClipModel(new zkClipModel(zkTraceModel(zkBounds(zkVec3(-8, -8, -8), zkVec3(8, 8, 8)))),
                                         1.0f);
        node->GetPhysics()->SetContents(1);
        // Set again after the clip model was swapped, so the new box sits at the node. Its half
        // size of 8 puts the near face at x = -32, 32 units in front of the weapon.
        node->GetPhysics()->SetOrigin(zkVec3(-40, 0, 0));
        RunFor(16);
        return node;
    }
    // Matches part of a warning's text among those gathered since the last Clear. A test that
    // checks several cases has to clear between them, or an earlier warning would satisfy a later
    // case.
    static bool Warned(const std::string& text) {
        for (const std::string& warning : TestHost().common.warnings) {
            if (warning.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
    // The tests meet three results: 0 when there is no node to leech, 1 while a leech is held, and
    // 2 on the call that receives the energy.
    static int Leech(wqWeaponSoulStripper* stripper) { return stripper->Leech(); }
};

// The cases sit on both sides of each step. With a maximum of 100, 34 cells still give A and 35
// give B, 68 still give B and 69 give C; an empty stripper has no suffix at all.
TEST_F(GameSoulStripper, TheSuffixFollowsTheChargeInThirds) {
    wqWeaponSoulStripper* stripper = Stripper();
    const struct {
        int cells;
        const char* suffix;
    } cases[] = {{0, ""}, {1, "A"}, {34, "A"}, {35, "B"}, {68, "B"}, {69, "C"}, {100, "C"}};
    // No frame runs between the cases, so the suffix has to follow the ammo count at the moment of
    // the call and cannot come from a value stored by an earlier update.
    for (const auto& c : cases) {
        player->inventory.ammo[CELLS] = c.cells;
        EXPECT_STREQ(stripper->AnimSuffix(), c.suffix) << c.cells;
    }
}

// The charge is spread over three canisters filled in turn. 50 of 100 cells make 1.5 canisters: A
// is full at 1.000, B half full at 0.500, C empty, and "souls" counts the 2 that hold something.
// 90 cells make 2.7, hence 0.700 in C and a count of 3.
TEST_F(GameSoulStripper, TheScreenShowsTheChargeInThirdsAndTheEnergysType) {
    wqWeaponSoulStripper* stripper = Stripper();
    StripperGui gui;
    stripper->GetRenderEntity()->gui[0] = &gui;
    const struct {
        int cells;
        const char* souls;
        const char* a;
        const char* b;
        const char* c;
    } cases[] = {{0, "0", "0.000", "0.000", "0.000"},
                 {30, "1", "0.900", "0.000", "0.000"},
                 {50, "2", "1.000", "0.500", "0.000"},
                 {90, "3", "1.000", "1.000", "0.700"}};
    for (const auto& c : cases) {
        player->inventory.ammo[CELLS] = c.cells;
        stripper->UpdateHudAmmo();
        EXPECT_STREQ(gui.state.GetString("souls"), c.souls) << c.cells;
        EXPECT_STREQ(gui.state.GetString("soulpercentageA"), c.a) << c.cells;
        EXPECT_STREQ(gui.state.GetString("soulpercentageB"), c.b) << c.cells;
        EXPECT_STREQ(gui.state.GetString("soulpercentageC"), c.c) << c.cells;
        EXPECT_STREQ(gui.state.GetString("type"), "1");
        EXPECT_STREQ(gui.state.GetString("leeching"), "0");
    }
    // The screen lives on this test's stack while the stripper lives on until tear-down, so the
    // pointer has to go before the function returns. The checks above are EXPECTs, which do not
    // leave the test early and so cannot skip this line.
    stripper->GetRenderEntity()->gui[0] = nullptr;
}

// Each frame of the wielder's weapon update the canisters follow whether this
// machine shows the wielder: gone when it stops, built again when it starts.
TEST_F(GameSoulStripper, TheWieldersUpdateBuildsTheCanistersOnlyWhileThisMachineShowsThem) {
    wqWeaponSoulStripper* stripper = Stripper();
    // Held first, then updated: the update is what makes the held entity the player's current
    // weapon, and the canisters follow from the same call.
    player->SetHeldEntity(stripper);
    player->UpdateWeapon();
    ASSERT_EQ(player->GetWeapon(), stripper);
    ASSERT_TRUE(stripper->CanistersBuilt());
    // Makes this machine belong to client 3, so the wielder becomes somebody else's player here.
    // Setting it back to 0 below makes the wielder local again.
    gameLocal.localClientNum = 3;
    player->UpdateWeapon();
    EXPECT_FALSE(stripper->CanistersBuilt()) << "another client's view shows no canisters";
    gameLocal.localClientNum = 0;
    player->UpdateWeapon();
    EXPECT_TRUE(stripper->CanistersBuilt());
}

// A new stripper starts with a controller already in place, so the test shows a replacement, not a
// first install. The change also writes the energy's ammo limit into the player's spawnArgs, apart
// from the max_ammo_cells that the fixture sets.
TEST_F(GameSoulStripper, AnEnergyInstallsTheControllerItsFireInfoNames) {
    wqWeaponSoulStripper* stripper = Stripper();
    EXPECT_TRUE(stripper->GetFireController()->IsType(wqWeaponFireController::Type));
    EXPECT_TRUE(stripper->SetEnergyType("fireinfo_beam", true));
    ASSERT_NE(stripper->GetFireController(), nullptr);
    EXPECT_TRUE(stripper->GetFireController()->IsType(wqBeamBasedFireController::Type));
    // The energy is remembered as the index of its entity definition. Together with the
    // controller's type number, that index is what SetEnergyController takes on the client's side.
    EXPECT_EQ(stripper->GetEnergyDeclIndex(), gameLocal.FindEntityDef("fireinfo_beam", false)->GetIndex());
    EXPECT_STREQ(player->spawnArgs.GetString("max_ammo_energy"), "30");
}

TEST_F(GameSoulStripper, AMissingOrWrongControllerClassWarnsAndLeavesNoController) {
    wqWeaponSoulStripper* stripper = Stripper();
    const struct {
        const char* fireInfo;
        const char* className;
    } cases[] = {{"fireinfo_noclass", "wqNoSuchController"}, {"fireinfo_badclass", "wqProjectile"}};
    // One fire info names a class that does not exist, the other a real class that is no fire
    // controller. Both end in the same warning, and the controller from before is not kept: the
    // stripper is left with none.
    for (const auto& c : cases) {
        // Empties the warnings of the case before, so the match below has to come from this fire
        // info.
        TestHost().common.Clear();
        EXPECT_FALSE(stripper->SetEnergyType(c.fireInfo, false)) << c.fireInfo;
        EXPECT_EQ(stripper->GetFireController(), nullptr) << c.fireInfo;
        EXPECT_TRUE(Warned(std::string("Could not spawn.  Class '") + c.className + "' not found.")) << c.fireInfo;
    }
    EXPECT_FALSE(stripper->SetEnergyType("", false));
}

TEST_F(GameSoulStripper, AClientNeverChangesItsEnergyItself) {
    wqWeaponSoulStripper* stripper = Stripper();
    const wqWeaponFireController* before = stripper->GetFireController();
    gameLocal.isClient = true;
    // On a client the call reports success and changes nothing, so the caller cannot tell from the
    // result that the energy stayed. A client gets its energy from snapshots instead.
    EXPECT_TRUE(stripper->SetEnergyType("fireinfo_beam", true));
    EXPECT_EQ(stripper->GetFireController(), before);
}

TEST_F(GameSoulStripper, TheClientTwinTakesOnlyAKnownControllerClassAndDefinition) {
    wqWeaponSoulStripper* stripper = Stripper();
    const int beamIndex = gameLocal.FindEntityDef("fireinfo_beam", false)->GetIndex();
    // The number of definitions is one past the last valid index, which makes it the smallest
    // index that is too large.
    const int defs = declManager->GetNumDecls(DECL_ENTITYDEF);
    // Remembers how many warnings there were already, so the check at the end counts just those of
    // this test.
    const size_t mark = TestHost().common.warnings.size();
    const struct {
        int type;
        int index;
        bool installs;
    } cases[] = {{wqBeamBasedFireController::Type.typeNum, beamIndex, true},
                 {wqProjectile::Type.typeNum, beamIndex, false},
                 {zkClass::GetNumTypes() + 5, beamIndex, false},
                 {-1, beamIndex, false},
                 {wqBeamBasedFireController::Type.typeNum, defs, false},
                 {wqBeamBasedFireController::Type.typeNum, -3, false}};
    for (const auto& c : cases) {
        // The first case installs a controller and the second has to take it away again: a refused
        // type or index leaves the weapon with none, not with its old one. Types are refused for
        // being no fire controller, too large or negative, indices for being out of range at
        // either end.
        stripper->SetEnergyController(c.type, c.index);
        EXPECT_EQ(stripper->GetFireController() != nullptr, c.installs) << c.type << " " << c.index;
    }
    EXPECT_EQ(TestHost().common.warnings.size(), mark + 1) << "one warning however often it happens";
}

TEST_F(GameSoulStripper, TheEnergyTravelsToTheClientInSnapshots) {
    wqWeaponSoulStripper* server = Stripper("server");
    wqWeaponSoulStripper* client = Stripper("client");
    server->SetEnergyType("fireinfo_beam", false);
    // Writes the server weapon's state into a message and reads it into the other weapon. Both
    // live in the same test world, so no network is involved.
    CopySnapshot(server, client);
    ASSERT_NE(client->GetFireController(), nullptr);
    EXPECT_TRUE(client->GetFireController()->IsType(wqBeamBasedFireController::Type));
    EXPECT_EQ(client->GetEnergyDeclIndex(), server->GetEnergyDeclIndex());
    const wqWeaponFireController* installed = client->GetFireController();
    // The second copy carries the same energy. The pointer is compared, not the type, because a
    // rebuilt controller of the same class would pass a type check although its state had been
    // thrown away.
    CopySnapshot(server, client);
    EXPECT_EQ(client->GetFireController(), installed) << "the same energy is not installed again";
}

// The snapshot that installs the server's energy on a client brings the clip too: the controller it installs
// keeps what the weapon's fields of that snapshot said, since a later snapshot sends the clip only when it changes.
TEST_F(GameSoulStripper, TheSnapshotInstallingTheEnergyOnAClientKeepsTheClipItBrings) {
    player->inventory.ammo[CELLS] = 50;
    wqWeaponSoulStripper* server = Stripper("server");
    wqWeaponSoulStripper* client = Stripper("client");
    ASSERT_TRUE(server->SetEnergyType("fireinfo_stripper_loaded", false));
    // Seven of a clip of ten differs from both an empty and a full clip, so a client that reset
    // the clip or filled it on installing the controller would fail the last check.
    server->GetFireController()->AddToClip(7);
    ASSERT_EQ(server->AmmoInClip(), 7);
    const wqWeaponFireController* before = client->GetFireController();
    CopySnapshot(server, client);
    ASSERT_NE(client->GetFireController(), nullptr);
    EXPECT_NE(client->GetFireController(), before) << "the server's energy replaced the client's own";
    EXPECT_EQ(client->GetFireController()->GetClipSize(), 10);
    EXPECT_EQ(client->AmmoInClip(), 7);
}

// A snapshot that announces a leech target and ends there: the client reads
// the missing number as none and keeps no target.
TEST_F(GameSoulStripper, ASnapshotEndingBeforeItsLeechTargetLeavesNone) {
    wqWeaponSoulStripper* client = Stripper("client");
    SnapshotBuffer buffer;
    // A single set bit is the whole message: it says that a leech target follows, and nothing
    // does.
    buffer.Writing().WriteBits(1, 1);
    client->ReadFromSnapshot(buffer.Reading());
    EXPECT_EQ(client->GetLeechTarget(), nullptr);
    // What comes after the first bit is read past the end of the message, the energy included, so
    // the client also ends up without a controller.
    EXPECT_EQ(client->GetFireController(), nullptr);
}

// Follows one leech from start to finish: the first call finds the node and lights the beam, later
// calls measure the time held, and the call that reaches the limit installs the energy, disables
// the node and notes the energy in the player's inventory.
TEST_F(GameSoulStripper, ALeechHeldLongEnoughReceivesTheEnergyOnce) {
    wqWeaponSoulStripper* stripper = Stripper();
    ASSERT_NE(stripper->GetStripperBeam(), nullptr);
    wqEnergyNode* node = NodeAhead(stripper);
    EXPECT_EQ(Leech(stripper), 1);
    EXPECT_EQ(stripper->GetLeechTarget(), node);
    EXPECT_TRUE(stripper->GetStripperBeam()->IsActivated());
    RunFor(480);
    EXPECT_EQ(Leech(stripper), 1) << "still short of the 500 ms";
    // 480 + 32 makes 512 ms, the first time checked that lies past 500.
    RunFor(32);
    EXPECT_EQ(Leech(stripper), 2);
    EXPECT_TRUE(node->IsDisabled());
    EXPECT_TRUE(stripper->GetFireController()->IsType(wqBeamBasedFireController::Type));
    // The inventory keeps the energy under its own name, energy_beam, while the stripper was set
    // up from the fire info, fireinfo_beam. The two names are not interchangeable.
    EXPECT_EQ(std::string(player->inventory.energyType.c_str()), "energy_beam");
    EXPECT_EQ(Leech(stripper), 0) << "a used-up node gives nothing";
    EXPECT_EQ(stripper->GetLeechTarget(), nullptr);
}

TEST_F(GameSoulStripper, TurningTheBeamAsideEndsTheLeech) {
    wqWeaponSoulStripper* stripper = Stripper();
    wqEnergyNode* node = NodeAhead(stripper);
    ASSERT_EQ(Leech(stripper), 1);
    ASSERT_EQ(stripper->GetLeechTarget(), node);
    // The beam's end stays on the node while the weapon turns: 20 degrees keeps |dir . left| below 0.4.
    stripper->SetAxis(zkAngles(0, 180 - 20, 0).ToMat3());
    EXPECT_NE(Leech(stripper), 0);
    // Both turns are measured from the straight aim of 180 degrees and do not add up. The sine of
    // 20 degrees is 0.342 and that of 25 degrees 0.423, so they lie on either side of the 0.4
    // limit.
    stripper->SetAxis(zkAngles(0, 180 - 25, 0).ToMat3());
    Leech(stripper);
    EXPECT_EQ(stripper->GetLeechTarget(), nullptr) << "|dir . left| of 0.42 ends it";
}

TEST_F(GameSoulStripper, EndingALeechSwitchesTheBeamOff) {
    wqWeaponSoulStripper* stripper = Stripper();
    NodeAhead(stripper);
    ASSERT_EQ(Leech(stripper), 1);
    // Sent through the event table, the way a weapon script ends a leech. Dropping the target is
    // not enough: the beam has to go dark with it.
    stripper->ProcessEvent(Event("endLeech"));
    EXPECT_EQ(stripper->GetLeechTarget(), nullptr);
    EXPECT_FALSE(stripper->GetStripperBeam()->IsActivated());
}

// A node removed mid-leech is seen as gone: the next leech neither reads it nor ends it on it.
TEST_F(GameSoulStripper, ARemovedNodeEndsTheLeechWithoutTouchingIt) {
    wqWeaponSoulStripper* stripper = Stripper();
    wqEnergyNode* node = NodeAhead(stripper);
    ASSERT_EQ(Leech(stripper), 1);
    // The removal is queued, not carried out at once, so a frame has to pass before the node is
    // really gone.
    node->PostEventMS(&EV_Remove, 0);
    RunFor(16);
    // Checked before Leech runs again: the target must already read as none by itself, without a
    // leech step having cleared it.
    EXPECT_EQ(stripper->GetLeechTarget(), nullptr);
    EXPECT_EQ(Leech(stripper), 0);
    EXPECT_FALSE(stripper->GetStripperBeam()->IsActivated());
}

// A game saved mid-leech plays on with the same node; the light comes back with the next beam update.
TEST_F(GameSoulStripper, ASaveMidLeechKeepsTheNodeAndTheBeamsReach) {
    wqWeaponSoulStripper* stripper = Stripper();
    NodeAhead(stripper);
    ASSERT_EQ(Leech(stripper), 1);
    const float reach = stripper->GetBeamLength();
    ASSERT_GT(reach, 0.0f);
    // The loader returns its error text, so an empty string means success. Loading replaces the
    // entities, and the player and the weapon must be fetched again before anything uses them.
    ASSERT_EQ(LoadGameBytes("maps/gunroom", &renderWorld, &soundWorld, SaveGameBytes()), "");
    player = static_cast<wqPlayer*>(gameLocal.GetLocalPlayer());
    auto* loaded = static_cast<wqWeaponSoulStripper*>(gameLocal.FindEntity("stripper"));
    ASSERT_NE(loaded, nullptr);
    ASSERT_NE(loaded->GetLeechTarget(), nullptr);
    EXPECT_EQ(loaded->GetLeechTarget(), gameLocal.FindEntity("node"));
    // Compared exactly, without a tolerance: the length comes out of the save as it went in and is
    // not traced afresh on loading.
    EXPECT_EQ(loaded->GetBeamLength(), reach);
    ASSERT_NE(loaded->GetStripperBeam(), nullptr);
    EXPECT_EQ(loaded->GetLeechLightHandle(), -1);
    // Had the link to the node been lost, the weapon would have to find a target anew. The result
    // is 1 and not 2, since the leech has been held for less than the 500 ms it needs.
    EXPECT_EQ(Leech(loaded), 1) << "the same leech goes on";
    EXPECT_NE(loaded->GetLeechLightHandle(), -1);
}

// What a weapon script gets back when it calls the stripper's own events.
TEST_F(GameSoulStripper, ScriptEventsAnswerThroughTheEventTable) {
    wqWeaponSoulStripper* stripper = Stripper();
    // Scripts reach these events by name, so a renamed or dropped entry would break a weapon
    // script although the C++ still compiled. This list catches that.
    for (const char* name : {"getAnimPostfix", "leech", "endLeech", "playAnim", "playCycle", "lightFade",
                             "getFireFunction", "killBeam"}) {
        EXPECT_TRUE(stripper->RespondsTo(*Event(name))) << name;
    }
    player->inventory.ammo[CELLS] = 50;
    stripper->ProcessEvent(Event("getAnimPostfix"));
    EXPECT_EQ(ReturnedString(), "B");
    stripper->ProcessEvent(Event("getFireFunction"));
    EXPECT_EQ(ReturnedString(), stripper->GetFireController()->GetScriptFunction().c_str());

    NodeAhead(stripper);
    stripper->ProcessEvent(Event("leech"));
    // Script numbers are floats, so the integer result of the leech arrives as 1.0.
    EXPECT_EQ(ReturnedFloat(), 1.0f);
    EXPECT_NE(stripper->GetLeechTarget(), nullptr);
}

// Room for a material of which only the fog-light flag is read, as the engine's materials hold it.
struct FogMaterial {
    // Raw zeroed storage with the size and alignment of a material. No constructor runs, which
    // spares the test whatever a real material needs to be built.
    alignas(zkMaterial) unsigned char bytes[sizeof(zkMaterial)] = {};

    // Without a constructor there is no valid vtable pointer. The attribute keeps the sanitizer's
    // vptr check from reporting the write to fogLight, and the result may be used for its fields
    // but not for virtual calls.
    __attribute__((no_sanitize("vptr"))) const zkMaterial* Get() {
        auto* material = reinterpret_cast<zkMaterial*>(bytes);
        material->fogLight = true;
        return material;
    }
};

// A leech's light fade darkens the lights in view at their own colour and brings
// back only those; a fog light keeps its colour throughout.
TEST_F(GameSoulStripper, ALightFadeDarkensTheLightsInViewButNotTheFog) {
    FogMaterial fog;
    // Has to be in place before the lights spawn, since the mist light finds its material by this
    // name.
    gunDecls.materials["lights/testfog"] = fog.Get();
    wqWeaponSoulStripper* stripper = Stripper();
    auto spawnLight = [](const char* name, const char* texture) {
        zkDict args;
        args.Set("name", name);
        args.Set("_color", "1 1 1");
        args.Set("texture", texture);
        args.Set("neverDormant", "1");
        // The light starts out white, the colour it is later expected to return to, and is kept
        // from going dormant, which could stop its fade from advancing.
        auto* light = static_cast<zkLight*>(gameLocal.SpawnEntityType(zkLight::Type, &args));
        // An ASSERT cannot stand here: it returns without a value, and this lambda has to return
        // the light.
        EXPECT_NE(light, nullptr) << name;
        return light;
    };
    zkLight* lamp = spawnLight("lamp", "");
    zkLight* mist = spawnLight("mist", "lights/testfog");
    ASSERT_TRUE(MaterialIsFogLight(mist->GetLightParms().lightMaterial));
    RunFor(16);
    const int area = 0;
    // The fade picks its lights by the player's visible set. No view is computed in this test, so
    // the set is built by hand from area 0 alone.
    gameLocal.playerPVS = gameLocal.pvs.SetupCurrentPVSFromAreas(&area, 1);
    for (zkLight* light : {lamp, mist}) {
        // Puts both lights into that one area. Otherwise the mist could keep its colour merely
        // because it was out of view, and the test would prove nothing about fog.
        light->numPVSAreas = 1;
        light->pvsAreas[0] = 0;
    }
    ASSERT_TRUE(gameLocal.InPlayerPVS(lamp));
    ASSERT_TRUE(gameLocal.InPlayerPVS(mist));

    // The fixture runs no entity thinks: the two lights think their fades here.
    auto thinkFor = [&](int ms) {
        // Asking for 200 ms makes 13 steps of 16, 208 ms in all, about twice the 0.1 s that a fade
        // takes, so the colours are read after it has finished.
        for (int elapsed = 0; elapsed < ms; elapsed += 16) {
            gameLocal.time += 16;
            // The clock moves first, then due events are served, then the lights think, so a fade
            // started by an event is seen by the lights in the same step.
            zkEvent::ServiceEvents();
            lamp->Think();
            mist->Think();
        }
    };
    stripper->ProcessEvent(Event("<lightFadeOut>"), 0.1f);
    thinkFor(200);
    zkVec3 colour;
    lamp->GetColorVec3(colour);
    // The dark end of the fade is 0.001 in red and not pure black. The tolerance of 1e-4 is fine
    // enough to tell the two apart.
    EXPECT_TRUE(colour.Compare(zkVec3(0.001f, 0.0f, 0.0f), 1e-4f)) << "faded out: " << colour.ToString();
    mist->GetColorVec3(colour);
    EXPECT_TRUE(colour.Compare(zkVec3(1, 1, 1), 1e-4f)) << "the fog keeps its colour: " << colour.ToString();
    stripper->ProcessEvent(Event("<lightFadeIn>"), 0.1f);
    thinkFor(200);
    lamp->GetColorVec3(colour);
    EXPECT_TRUE(colour.Compare(zkVec3(1, 1, 1), 1e-4f)) << "faded back in: " << colour.ToString();
    mist->GetColorVec3(colour);
    EXPECT_TRUE(colour.Compare(zkVec3(1, 1, 1), 1e-4f)) << colour.ToString();
    gameLocal.pvs.FreeCurrentPVS(gameLocal.playerPVS);
    // Marks the set as none after it was freed, so that nothing later takes the old handle for a
    // live one.
    gameLocal.playerPVS.i = -1;
}

TEST_F(GameSoulStripper, ScriptedAnimationsTakeTheChargeSuffix) {
    wqWeaponSoulStripper* stripper = Stripper();
    stripper->ProcessEvent(Event("playAnim"), 1, "raise");
    EXPECT_GT(stripper->GetAnimDoneTime(), gameLocal.time) << "no charge, no suffix: 'raise' itself plays";
    // Half a charge turns "raise" into "raiseB". The test model lacks that animation, and this
    // very failure proves that the suffix was added: the done time left by the first call drops to
    // 0.
    player->inventory.ammo[CELLS] = 50;
    stripper->ProcessEvent(Event("playAnim"), 1, "raise");
    EXPECT_EQ(stripper->GetAnimDoneTime(), 0) << "'raiseB' does not exist on the test model";
}

TEST_F(GameSoulStripper, TheClipTravelsInTwelveBits) {
    // Twelve bits tell 4096 clip counts apart. Writer and reader must use the same width, or the
    // fields behind the clip in a snapshot would be read from the wrong bits.
    EXPECT_EQ(Stripper()->GetClipBits(), 12);
}

// ---- the energy controllers ----

class GameStripperControllers : public GameSoulStripper {
protected:
    // Switches the stripper's energy and hands back its controller as the expected class. The type
    // is checked before the unchecked cast. The controller stays the weapon's own, so the pointer
    // must not be used after the next change of energy.
    template <class T>
    T* Install(wqWeaponSoulStripper* stripper, const char* fireInfo) {
        EXPECT_TRUE(stripper->SetEnergyType(fireInfo, false));
        EXPECT_TRUE(stripper->GetFireController()->IsType(T::Type)) << fireInfo;
        return static_cast<T*>(stripper->GetFireController());
    }
    // Free entity slots are null and skipped. IsType also accepts derived classes, so counting
    // zkEntity::Type counts every entity in the game.
    static int Count(const zkTypeRecord& type) {
        int count = 0;
        for (zkEntity* ent : gameLocal.entities) {
            count += ent != nullptr && ent->IsType(type) ? 1 : 0;
        }
        return count;
    }
};

// Twenty shots fall 16 ms apart, from 0 to 304 ms, while projectiles may leave no sooner than 100
// ms after one another. In steps of 16 the first time past 100 is 112, so launches are due at
// about 0, 112 and 224 ms; the shots between them just keep the beam alive.
TEST_F(GameStripperControllers, TheBeamFiresEveryShotButLaunchesAtItsRateAndDiesAfterTheLastShot) {
    wqWeaponSoulStripper* stripper = Stripper();
    auto* beam = Install<wqBeamBasedFireController>(stripper, "fireinfo_beam");
    const zkMat3 aim = zkAngles(0, 180, 0).ToMat3();
    int launches = 0;
    // Far enough in the past that the first launch passes the check on the gap as well.
    int lastLaunch = -1000;
    for (int shot = 0; shot < 20; shot++) {
        const int before = beam->GetNextProjectileTime();
        beam->SpawnProjectiles(zkVec3(0, 0, 0), aim, vec3Zero, player);
        // A launch shows in the controller's next projectile time moving on. A shot that leaves it
        // alone refreshed the beam without launching.
        if (beam->GetNextProjectileTime() != before) {
            EXPECT_GE(gameLocal.time - lastLaunch, 100) << "launches at most every 100 ms";
            lastLaunch = gameLocal.time;
            launches++;
        }
        ASSERT_NE(beam->GetBeam(), nullptr);
        EXPECT_TRUE(beam->GetBeam()->IsActivated());
        // The wall is hit at x = -60, and the beam's end is drawn 40 units back towards the
        // weapon, to -20.
        EXPECT_NEAR(beam->GetBeam()->GetTargetLocation().x, -60.0f + 40.0f, 0.5f) << "pulled back from the wall";
        RunFor(16);
    }
    EXPECT_GE(launches, 3);
    EXPECT_LE(launches, 4);
    // The loop already ran 16 ms after the last shot. With these 80 that makes 96 ms, just inside
    // the timeout of 100; the 32 ms that follow make 128 and are past it.
    RunFor(80);
    EXPECT_TRUE(beam->GetBeam()->IsActivated()) << "within the 0.1 s after the last shot";
    RunFor(32);
    EXPECT_FALSE(beam->GetBeam()->IsActivated());
}

// The impact effect shows on clients while its wielder is in view; a client's
// kill of the beam lets it go, so it cannot switch itself back on.
TEST_F(GameStripperControllers, TheImpactEffectIsSeenByItsWieldersVisibilityUntilAClientKillsTheBeam) {
    // The impact effect is an entity of its own, so its class func_fx has to be defined along with
    // a fire info that names the effect in "fx_impact".
    gunDecls.AddDefinitions(R"(
entityDef func_fx { "spawnclass" "wqEntityFx" }
entityDef fireinfo_beam_impact {
    "spawnclass" "wqBeamBasedFireController" "ammoType" "ammo_cells" "ammoRequired" "1"
    "ammoAmount" "30" "beam" "stripper" "projRate" "100" "traceLength" "200" "beamTime" "0.1"
    "fx_impact" "fx/beam_impact"
}
)");
    wqWeaponSoulStripper* stripper = Stripper();
    auto* beam = Install<wqBeamBasedFireController>(stripper, "fireinfo_beam_impact");
    const zkMat3 aim = zkAngles(0, 180, 0).ToMat3();
    beam->SpawnProjectiles(zkVec3(0, 0, 0), aim, vec3Zero, player);
    zkEntity* impact = beam->GetImpactFx();
    ASSERT_NE(impact, nullptr);
    ASSERT_TRUE(impact->IsType(wqEntityFx::Type));
    auto* fx = static_cast<wqEntityFx*>(impact);
    EXPECT_EQ(fx->GetOwner(), player) << "seen by the wielder's visibility";
    beam->KillBeam();
    EXPECT_EQ(fx->GetOwner(), player) << "the server keeps it";

    // Fires again so that there is a running beam to kill a second time. The same effect entity is
    // expected back, which is why fx may still be used below.
    beam->SpawnProjectiles(zkVec3(0, 0, 0), aim, vec3Zero, player);
    ASSERT_EQ(beam->GetImpactFx(), impact);
    // The game is a client just for this one call. The shots before it and the frame after it run
    // as on the server.
    gameLocal.isClient = true;
    beam->KillBeam();
    gameLocal.isClient = false;
    EXPECT_EQ(fx->GetOwner(), nullptr) << "a client's kill clears it";
    RunFor(16);
    EXPECT_FALSE(beam->GetBeam()->IsActivated());
}

// A leech that receives its energy vents: each vent effect leaves from the joint its weapon-definition key names.
TEST_F(GameStripperControllers, AReceivedEnergyVentsAtTheJointsTheWeaponNames) {
    // Each vent needs two keys that share an ending: "fx_steam" names the effect and
    // "attach_steam" the joint it leaves from. Everything else is inherited from the ordinary
    // stripper.
    gunDecls.AddDefinitions(R"(
entityDef func_fx { "spawnclass" "wqEntityFx" }
entityDef weaponobj_stripper_vents {
    "inherit" "weaponobj_soulstripper"
    "attach_sidevent" "flash" "attach_steam" "flash"
    "fx_sidevent" "fx/beam_impact" "fx_steam" "fx/beam_impact"
}
)");
    auto* stripper = Owned<wqWeaponSoulStripper>("weaponobj_stripper_vents", "stripper");
    NodeAhead(stripper);
    ASSERT_EQ(Leech(stripper), 1);
    RunFor(512);
    // Counted while the leech is already running, right before the call that receives the energy,
    // so effects that belong to the leech itself do not enter the difference.
    const int effects = Count(wqEntityFx::Type);
    ASSERT_EQ(Leech(stripper), 2);
    EXPECT_EQ(Count(wqEntityFx::Type), effects + 2) << "the side vent and the steam";
}

// Between shots the beam aims from the launch point pulled back by the size of
// the controller's projectile, as a shot does.
TEST_F(GameStripperControllers, AFollowingBeamAimsFromTheStartPulledBackByTheProjectilesSize) {
    // The projectile reaches 6 units from its centre along each axis, which gives the launch
    // radius of 6 checked below. The fire info names the probe class, so the stripper installs it
    // like any other controller.
    gunDecls.AddDefinitions(R"(
entityDef projectile_wide { "spawnclass" "wqProjectile" "mins" "-6 -6 -6" "maxs" "6 6 6" }
entityDef fireinfo_beam_probe {
    "spawnclass" "BeamStartProbe" "ammoType" "ammo_cells" "ammoRequired" "1"
    "ammoAmount" "30" "beam" "stripper" "projRate" "100" "traceLength" "200" "beamTime" "0.1"
    "def_projectile" "projectile_wide"
}
)");
    wqWeaponSoulStripper* stripper = Stripper();
    auto* probe = Install<BeamStartProbe>(stripper, "fireinfo_beam_probe");
    ASSERT_FLOAT_EQ(probe->GetLaunchRadius(), 6.0f);
    // A shot has to come first: it creates the beam that FollowBeam then moves. FollowBeam's own
    // pass through the probe overwrites what the shot noted.
    probe->SpawnProjectiles(zkVec3(0, 0, 0), zkAngles(0, 180, 0).ToMat3(), vec3Zero, player);
    ASSERT_NE(probe->GetBeam(), nullptr);
    probe->FollowBeam();
    zkVec3 expected;
    probe->GetLaunchStart(expected, probe->launchOrigin, probe->launchAxis, probe->GetLaunchBounds(), 6.0f);
    EXPECT_TRUE(probe->aimedFrom.Compare(expected, 1e-3f)) << probe->aimedFrom.ToString() << " " << expected.ToString();
    zkVec3 unpulled;
    // The same start with a radius of 0. If it lay close to the aimed one, the check above would
    // also pass for a beam that ignored the projectile's size.
    probe->GetLaunchStart(unpulled, probe->launchOrigin, probe->launchAxis, probe->GetLaunchBounds(), 0.0f);
    EXPECT_GT((probe->aimedFrom - unpulled).Length(), 1.0f) << "the projectile's size counts";
}

// Movement picks the projectile and the rate of fire, and strafing changes the spread on top:
// going back while strafing keeps the backward shot at 0.08 s but narrows the spread from 10 to 4
// and widens the yaw from 2 to 10. A downward move on the ground gives the plasmac shot even with
// forward held, and being in the air outranks both.
TEST_F(GameStripperControllers, PlasmaPicksItsShotByHowTheWielderMoves) {
    wqWeaponSoulStripper* stripper = Stripper();
    auto* plasma = Install<wqPlasmaFireController>(stripper, "fireinfo_plasma");
    const struct {
        int forward;
        int right;
        int up;
        bool onGround;
        const char* projectile;
        float rate;
        float spreadDegrees;
        float yawSpread;
    } cases[] = {
        {0, 0, 0, true, "projectile_plasma", 0.2f, 10.0f, 2.0f},
        {100, 0, 0, true, "projectile_plasmaf", 0.1f, 10.0f, 2.0f},
        {-100, 0, 0, true, "projectile_plasmab", 0.08f, 10.0f, 2.0f},
        {-100, 100, 0, true, "projectile_plasmab", 0.08f, 4.0f, 10.0f},
        {100, 0, -100, true, "projectile_plasmac", 1.0f, 0.0f, 2.0f},
        {100, 0, -100, false, "projectile_plasmaj", 0.06f, 0.0f, 2.0f},
    };
    for (const auto& c : cases) {
        // The moves are signed bytes, from -128 to 127, so the 100 of the table fits.
        player->usercmd.forwardmove = static_cast<int8_t>(c.forward);
        player->usercmd.rightmove = static_cast<int8_t>(c.right);
        player->usercmd.upmove = static_cast<int8_t>(c.up);
        // Set by hand because the fixture does not run the player's thinking, which leaves the
        // flag as the test puts it.
        player->SetScriptFlag(zkPlayer::AI_ONGROUND, c.onGround ? 1.0f : 0.0f);
        // Has to run before the getters below: it stores the rate and the spreads of the shot it
        // picks, and they report that last choice.
        EXPECT_STREQ(plasma->ChooseByMovement(), c.projectile) << c.projectile;
        EXPECT_FLOAT_EQ(plasma->GetFireRate(), c.rate) << c.projectile;
        // The table holds degrees and the controller radians, so 10 degrees are expected as about
        // 0.1745. The yaw spread is compared as it stands, without conversion.
        EXPECT_NEAR(plasma->GetSpread(), c.spreadDegrees * 0.017453292f, 1e-5f) << c.projectile;
        EXPECT_FLOAT_EQ(plasma->GetYawSpread(), c.yawSpread) << c.projectile;
    }
}

TEST_F(GameStripperControllers, TheSunbeamCancelsForwardSpeedAndPushesBack) {
    wqWeaponSoulStripper* stripper = Stripper();
    auto* sunbeam = Install<wqSunbeamFireController>(stripper, "fireinfo_sunbeam");
    const zkVec3 facing = player->GetPhysics()->GetAxis()[0];
    const zkVec3 left = player->GetPhysics()->GetAxis()[1];
    // 200 units per second forward and 30 to the left, along the player's own axes, so that the
    // two parts can be checked apart.
    player->GetPhysics()->SetLinearVelocity(facing * 200.0f + left * 30.0f);
    sunbeam->SpawnProjectiles(zkVec3(0, 0, 0), zkAngles(0, 180, 0).ToMat3(), vec3Zero, player);
    const zkVec3 after = player->GetPhysics()->GetLinearVelocity();
    // The product of two vectors is their dot product, here the speed along the facing. A push of
    // 50 alone would leave 150; -50 shows that the 200 were removed first.
    EXPECT_NEAR(after * facing, -50.0f, 0.01f) << "forward speed gone, backpush added";
    EXPECT_NEAR(after * left, 30.0f, 0.01f) << "sideways speed kept";
}

TEST_F(GameStripperControllers, TheMinionShotSpawnsOneMinionAtItsOffsetAndNoProjectile) {
    wqWeaponSoulStripper* stripper = Stripper();
    auto* minion = Install<wqSoulStripperAltFireController>(stripper, "fireinfo_minion");
    const int projectiles = Count(wqProjectile::Type);
    // Turned by 90 degrees so that an offset applied along the world's axes would miss the
    // expected place.
    const zkMat3 axis = zkAngles(0, 90, 0).ToMat3();
    const int before = Count(zkEntity::Type);
    minion->SpawnProjectiles(zkVec3(-20, 0, 0), axis, vec3Zero, player);
    EXPECT_EQ(Count(wqProjectile::Type), projectiles);
    EXPECT_EQ(Count(zkEntity::Type), before + 1);
    // Forward is now +y and left is -x, so the offset of 10, 20 and 30 leads from (-20, 0, 0) to
    // (-40, 10, 30). Without the turn it would end at (-10, 20, 30).
    const zkVec3 expected = zkVec3(-20, 0, 0) + axis[0] * 10.0f + axis[1] * 20.0f + axis[2] * 30.0f;
    bool found = false;
    for (zkEntity* ent : gameLocal.entities) {
        if (ent != nullptr && zkStr::Compare(ent->spawnArgs.GetString("classname"), "minion_test") == 0) {
            found = true;
            EXPECT_TRUE(ent->GetPhysics()->GetOrigin().Compare(expected, 0.01f));
        }
    }
    EXPECT_TRUE(found);
}

// ---- saves ----

// Reaches a weapon's fire controller field, to write a save in which two
// weapons name one controller.
struct ControllerField : wqWeapon {
    // Naming the field through a derived struct satisfies the access rules for a protected member,
    // while the pointer's type still belongs to wqWeapon. It therefore works on any weapon, and no
    // ControllerField object is ever made.
    static constexpr wqWeaponFireController* wqWeapon::*fire = &ControllerField::fireController;
};

TEST_F(GameStripperControllers, ASaveNamingOneControllerForTwoStrippersIsRefusedAndAValidOnePlays) {
    wqWeaponSoulStripper* first = Stripper("first");
    wqWeaponSoulStripper* second = Stripper("second");
    Install<wqBeamBasedFireController>(first, "fireinfo_beam");
    Install<wqPlasmaFireController>(second, "fireinfo_plasma");
    const auto load = [this](const std::string& bytes) {
        return LoadGameBytes("maps/gunroom", &renderWorld, &soundWorld, bytes);
    };
    // Taken before the controllers are tampered with, so it differs from the shared save in
    // nothing but the second weapon's controller.
    const std::string valid = SaveGameBytes();
    wqWeaponFireController* own = second->*ControllerField::fire;
    // Both weapons name one controller just while the save is written. The second's own is kept
    // aside and put back, or it would be lost and both weapons would lay claim to the first's.
    second->*ControllerField::fire = first->GetFireController();
    const std::string shared = SaveGameBytes();
    second->*ControllerField::fire = own;

    // The error names the weapon that claimed the controller first. Accepting such a save would
    // give one controller two owners.
    EXPECT_NE(load(shared).find("names a fire controller 'first' already holds"), std::string::npos);

    // Loaded after the refusal on purpose: a rejected save must not keep a good one from loading.
    // The pointers first and second are stale by now, so the weapons are looked up again by name.
    ASSERT_EQ(load(valid), "");
    player = static_cast<wqPlayer*>(gameLocal.GetLocalPlayer());
    auto* firstLoaded = static_cast<wqWeaponSoulStripper*>(gameLocal.FindEntity("first"));
    auto* secondLoaded = static_cast<wqWeaponSoulStripper*>(gameLocal.FindEntity("second"));
    ASSERT_NE(firstLoaded, nullptr);
    ASSERT_NE(secondLoaded, nullptr);
    ASSERT_NE(firstLoaded->GetFireController(), nullptr);
    ASSERT_NE(secondLoaded->GetFireController(), nullptr);
    EXPECT_TRUE(firstLoaded->GetFireController()->IsType(wqBeamBasedFireController::Type));
    EXPECT_TRUE(secondLoaded->GetFireController()->IsType(wqPlasmaFireController::Type));
    // Runs a frame of each loaded weapon, which uses its restored controller and its link to the
    // player, more than the type checks above can show.
    Frame(firstLoaded);
    Frame(secondLoaded);
    EXPECT_EQ(firstLoaded->GetOwner(), player) << "the loaded strippers play on";
}

}  // namespace
}  // namespace gameweapontest
