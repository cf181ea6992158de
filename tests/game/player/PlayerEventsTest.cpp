// What scripts and GUIs ask of the player: its script events, the GUI
// command words, the HUD tip, the teleporter exit and the mouse handed to
// the GUI in focus.

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "baselib/math/Angles.h"
#include "baselib/parse/Lexer.h"
#include "game/world/WorldSpawn.h"
#include "game/specific/weapons/Weapon.h"
#include "tests/game/GameWorldFixture.h"
#include "tests/game/player/PlayerWorldFixture.h"
#include "tests/game/support/HudDouble.h"

namespace {

using playertest::SpawnedPlayer;

// Only the definitions that get spawned name a spawnclass; the others just hold keys that are
// looked up by name.
constexpr const char* EVENT_DEFS =
    "entityDef ammo_types { \"ammo_none\" \"0\" }\n"
    "entityDef weapon_fists { \"def_fireInfo\" \"fire_free\" }\n"
    "entityDef fire_free { }\n"
    "entityDef weapon_probe { \"spawnclass\" \"wqWeapon\" }\n"
    "entityDef health_station { \"spawnclass\" \"zkEntity\" }\n"
    "entityDef damage_telefrag { \"damage\" \"1000\" \"knockback\" \"0\" }\n";

// A HUD that also keeps the numbers and flags it is given.
class StateHud : public HudDouble {
public:
    std::map<std::string, int> ints;
    std::map<std::string, bool> bools;
    std::vector<int> mouseTimes;
    void SetStateInt(const char* key, int value) override { ints[key] = value; }
    // The default passed by the caller is ignored and a key that was never set reads as 0. The
    // lookup uses find, as the method is const and indexing the map would insert the key.
    int GetStateInt(const char* key, const char*) const override {
        auto found = ints.find(key);
        return found != ints.end() ? found->second : 0;
    }
    void SetStateBool(const char* key, bool value) override { bools[key] = value; }
    // Only the time of each event is kept, which is enough to tell how many arrived and when.
    const char* HandleEvent(const zkSysEvent*, int time, bool*) override {
        mouseTimes.push_back(time);
        return "";
    }
};

// Sets up a player with three weapon slots and a recording HUD. Most tests send a script event to
// the player and then read either its fields or the value left in the script program's return
// slot.
class PlayerEvents : public GameWorldTest, protected playertest::PlayerCVarDefaults {
protected:
    void SetUp() override {
        GameWorldTest::SetUp();
        decls.AddDefinitions(EVENT_DEFS);
        StartTinyMap();
        player = SpawnedPlayer();
        ASSERT_NE(player, nullptr);
        player->spawnArgs.Set("def_weapon0", "weapon_fists");
        // Slots 1 and 2 differ only in letter case, so a lookup that ignored case would stop at
        // the wrong one.
        player->spawnArgs.Set("def_weapon1", "Weapon_Knife");
        player->spawnArgs.Set("def_weapon2", "weapon_knife");
        player->weaponFists = 0;
        // Binary 101: slots 0 and 2 are owned, slot 1 is not.
        player->inventory.weapons = 0x5;
        player->hud = &hud;
    }

    // The HUD belongs to the fixture, not to the player. It is taken off before the base class
    // tears the world down, while the player still exists.
    void TearDown() override {
        player->hud = nullptr;
        GameWorldTest::TearDown();
    }

    // EXPECT is used because a fatal ASSERT can only stand in a function that returns void. An
    // unknown name is reported here with its text.
    static const zkEventDef* Event(const char* name) {
        const zkEventDef* def = zkEventDef::FindEvent(name);
        EXPECT_NE(def, nullptr) << name;
        return def;
    }
    // This reader and the three below look at storage shared by all script calls, so a result has
    // to be read before the next event overwrites it. The reader must also match the type the
    // event returns, as nothing in the slot tells which one it was.
    static std::string ReturnedString() { return gameLocal.program.GetReturnStringDef()->value.stringPtr; }
    static float ReturnedFloat() { return *gameLocal.program.GetReturnDef()->value.floatPtr; }
    static zkEntity* ReturnedEntity() {
        // Entities are returned as their number plus one, so that 0 can mean none: entity 0 comes
        // back as 1.
        const int number = *gameLocal.program.GetReturnDef()->value.intPtr;
        return number > 0 ? gameLocal.entities[number - 1] : nullptr;
    }
    static zkVec3 ReturnedVector() {
        const float* slot = gameLocal.program.GetReturnDef()->value.floatPtr;
        return zkVec3(slot[0], slot[1], slot[2]);
    }

    // Spawns the weapon and links it through a handle, bypassing the usual weapon switch, so
    // currentWeapon and idealWeapon stay as they were. The downcast holds because weapon_probe
    // spawns a wqWeapon.
    wqWeapon* GiveWeapon() {
        zkDict args;
        args.Set("classname", "weapon_probe");
        zkEntity* ent = nullptr;
        EXPECT_TRUE(gameLocal.SpawnEntityDef(args, &ent));
        player->weapon = gameLocal.HandleOf(ent);
        return static_cast<wqWeapon*>(ent);
    }

    // Runs one command word and collects what the player left unread, each token followed by a
    // space. That remainder shows whether a word was consumed or put back: "ready next" leaves
    // "next ".
    bool GuiCommand(zkEntity* owner, const char* text, std::string& rest) {
        zkLexer src(text, static_cast<int>(std::strlen(text)), "gui command");
        const bool handled = player->HandleSingleGuiCommand(owner, &src);
        zkToken token;
        rest.clear();
        while (src.ReadToken(&token)) {
            rest += token.text.c_str();
            rest += " ";
        }
        return handled;
    }

    StateHud hud;
    wqPlayer* player = nullptr;
};

TEST_F(PlayerEvents, TheQueriesAnswerTheCommandTheViewAndTheWeapons) {
    // The values all differ, and one is negative, so that swapped components or a lost sign would
    // be noticed.
    player->usercmd.buttons = 5;
    player->usercmd.forwardmove = 100;
    player->usercmd.rightmove = -20;
    player->usercmd.upmove = 3;
    player->viewAngles = zkAngles(4.0f, 50.0f, 1.0f);
    player->ProcessEvent(Event("getButtons"));
    EXPECT_EQ(ReturnedFloat(), 5.0f);
    player->ProcessEvent(Event("getMove"));
    EXPECT_EQ(ReturnedVector(), zkVec3(100.0f, -20.0f, 3.0f));
    player->ProcessEvent(Event("getViewAngles"));
    EXPECT_EQ(ReturnedVector(), zkVec3(4.0f, 50.0f, 1.0f));

    struct Case {
        int current;
        const char* expected;
    };
    // -1 means no weapon is selected and 7 has no "def_weapon7" key; neither is an error and both
    // give an empty name.
    for (const Case& c : {Case{-1, ""}, Case{2, "weapon_knife"}, Case{7, ""}}) {
        player->currentWeapon = c.current;
        player->ProcessEvent(Event("getCurrentWeapon"));
        EXPECT_EQ(ReturnedString(), c.expected) << c.current;
    }

    player->ProcessEvent(Event("getWeaponEntity"));
    EXPECT_EQ(ReturnedEntity(), nullptr);
    wqWeapon* gun = GiveWeapon();
    player->ProcessEvent(Event("getWeaponEntity"));
    EXPECT_EQ(ReturnedEntity(), gun);

    // Set by hand so that the event has something to clear.
    player->fxFov = true;
    player->ProcessEvent(Event("stopFxFov"));
    EXPECT_FALSE(player->fxFov);
}

TEST_F(PlayerEvents, ThePreviousWeaponIsSlotZeroBeforeAnySwitchAndOnANoWeaponsMap) {
    struct Case {
        int previous;
        bool noWeapons;
        const char* expected;
    };
    // Slot 1 is named even though the player does not own it, so ownership plays no part in this
    // query. On a map without weapons the same slot 1 gives way to slot 0, and slot 9 has no
    // definition to name.
    const Case cases[] = {
        {-1, false, "weapon_fists"},
        {1, false, "Weapon_Knife"},
        {1, true, "weapon_fists"},
        {9, false, ""},
    };
    for (const Case& c : cases) {
        player->previousWeapon = c.previous;
        // Written on every pass, "0" included, so that the setting of the third case does not
        // carry over to the fourth.
        gameLocal.worldEntity->spawnArgs.Set("no_Weapons", c.noWeapons ? "1" : "0");
        player->ProcessEvent(Event("getPreviousWeapon"));
        EXPECT_EQ(ReturnedString(), c.expected) << c.previous << " " << c.noWeapons;
    }
}

TEST_F(PlayerEvents, SelectingByNameMatchesCaseAndOwnershipAndWarnsOtherwise) {
    TestHost().common.Clear();
    player->ProcessEvent(Event("selectWeapon"), "weapon_knife");
    EXPECT_EQ(player->idealWeapon, 2) << "the owned slot with the exact name, not the other case's";

    // Back to none, so that a refused selection can be told from the slot chosen just before.
    player->idealWeapon = -1;
    player->ProcessEvent(Event("selectWeapon"), "Weapon_Knife");
    EXPECT_EQ(player->idealWeapon, -1) << "slot 1 is not owned";
    EXPECT_NE(Output().find("WARNING: ^1player1 is not carrying weapon 'Weapon_Knife'"), std::string::npos)
        << Output();

    TestHost().common.Clear();
    // A client may not switch weapons from a script, even to one it owns. The flag is cleared
    // right after the call because later steps in this test need the normal path.
    gameLocal.isClient = true;
    player->ProcessEvent(Event("selectWeapon"), "weapon_knife");
    gameLocal.isClient = false;
    EXPECT_EQ(player->idealWeapon, -1);
    EXPECT_NE(Output().find("Cannot switch weapons from script in multiplayer"), std::string::npos) << Output();

    // From here on the requested name no longer decides: the knife in slot 2 is owned, but
    // weaponFists, slot 0, is chosen.
    gameLocal.worldEntity->spawnArgs.Set("no_Weapons", "1");
    player->weaponToggledOff = true;
    wqWeapon* gun = GiveWeapon();
    // Shown first, so that finding it hidden afterwards is the work of the event.
    gun->ShowWeapon();
    player->ProcessEvent(Event("selectWeapon"), "weapon_knife");
    EXPECT_EQ(player->idealWeapon, 0) << "the fists on a map without weapons";
    EXPECT_TRUE(gun->IsHidden()) << "the weapon is hidden";
}

TEST_F(PlayerEvents, DisablingAndEnablingWeaponsTellTheWeaponAndReadTheMap) {
    GiveWeapon();
    // weaponToggledOff takes its value from this map key and not from the event itself. The key
    // counts as a yes or no, so 2 turns it on just as 1 would.
    gameLocal.worldEntity->spawnArgs.Set("no_Weapons", "2");
    player->ProcessEvent(Event("disableWeapon"));
    EXPECT_FALSE(player->weaponEnabled);
    EXPECT_TRUE(player->weaponToggledOff);
    gameLocal.worldEntity->spawnArgs.Set("no_Weapons", "0");
    player->ProcessEvent(Event("enableWeapon"));
    EXPECT_TRUE(player->weaponEnabled);
    EXPECT_FALSE(player->weaponToggledOff);
}

TEST_F(PlayerEvents, AHealthStationGivesTenAtATimeUpToOneHundred) {
    zkDict args;
    args.Set("classname", "health_station");
    zkEntity* station = nullptr;
    ASSERT_TRUE(gameLocal.SpawnEntityDef(args, &station));
    // This GUI lives on the stack while the station holds a bare pointer to it, which is why the
    // pointer is cleared at the end of the test.
    StateHud stationGui;
    stationGui.ints["gui_parm1"] = 30;
    station->GetRenderEntity()->gui[0] = &stationGui;
    struct Case {
        int health;
        int stored;
        int expectedHealth;
        int expectedStored;
    };
    // A use takes ten, or whatever is left if that is less: 50 + 4 = 54 with 0 remaining. At 95
    // health the result is cut from 105 to 100, yet the full ten leave the store, 30 to 20. A
    // player at 100 takes nothing, and a negative store changes neither side.
    const Case cases[] = {
        {95, 30, 100, 20},
        {50, 30, 60, 20},
        {50, 4, 54, 0},
        {100, 30, 100, 30},
        {50, -5, 50, -5},
    };
    for (const Case& c : cases) {
        player->health = c.health;
        // The amount is kept twice, in the station's spawn arguments and in its GUI, so both start
        // equal here and both are checked after the command.
        station->spawnArgs.Set("gui_parm1", FormatTemp("%d", c.stored));
        stationGui.ints["gui_parm1"] = c.stored;
        std::string rest;
        EXPECT_TRUE(GuiCommand(station, "addhealth", rest));
        EXPECT_EQ(player->health, c.expectedHealth) << c.health << " " << c.stored;
        EXPECT_EQ(station->spawnArgs.GetInt("gui_parm1"), c.expectedStored) << c.health << " " << c.stored;
        EXPECT_EQ(stationGui.ints["gui_parm1"], c.expectedStored) << c.health << " " << c.stored;
    }
    station->GetRenderEntity()->gui[0] = nullptr;
}

TEST_F(PlayerEvents, GuiWordsAreHandledConsumedOrPutBack) {
    struct Case {
        const char* text;
        bool handled;
        const char* rest;
    };
    // "ready" is matched whatever its case and takes only its own word. A semicolon is consumed
    // but reported as not handled. An unknown word is put back, so whoever reads the source next
    // still sees "startgame" in front.
    const Case cases[] = {
        {"ready next", true, "next "},
        {"READY", true, ""},
        {"; next", false, "next "},
        {"startgame now", false, "startgame now "},
    };
    for (const Case& c : cases) {
        std::string rest;
        EXPECT_EQ(GuiCommand(nullptr, c.text, rest), c.handled) << c.text;
        EXPECT_EQ(rest, c.rest) << c.text;
    }
}

TEST_F(PlayerEvents, ASecondTipIsIgnoredUntilTheFirstIsTakenDown) {
    player->tipUp = false;
    // Wide key and both offsets are given values other than false and 0, since those are what an
    // unset entry in the HUD double would read as.
    player->ShowTip("mtr/key", "Jump!", "SPACE", "mtr/top", true, 12, -4);
    EXPECT_TRUE(player->IsTipVisible());
    EXPECT_EQ(hud.strings["tip"], "Jump!");
    EXPECT_EQ(hud.strings["key"], "SPACE");
    EXPECT_EQ(hud.strings["keyMaterial"], "mtr/key");
    EXPECT_EQ(hud.strings["topMaterial"], "mtr/top");
    EXPECT_TRUE(hud.bools["keywide"]);
    EXPECT_EQ(hud.ints["tipOffsetX"], 12);
    EXPECT_EQ(hud.ints["tipOffsetY"], -4);
    EXPECT_EQ(hud.events, std::vector<std::string>{"tipWindowUp"});

    player->ShowTip("mtr/key", "Duck!", "C", "mtr/top", false, 0, 0);
    EXPECT_EQ(hud.strings["tip"], "Jump!");
    // Still one event: the second tip neither changed the text nor opened the window again.
    EXPECT_EQ(hud.events.size(), 1u);

    player->ProcessEvent(Event("hideTip"));
    EXPECT_FALSE(player->IsTipVisible());
    EXPECT_EQ(hud.events.back(), "tipWindowDown");
    // A missing key text is allowed and replaces the earlier "SPACE", so no old key stays beside
    // the new tip.
    player->ShowTip("mtr/key", "Duck!", nullptr, "mtr/top", false, 0, 0);
    EXPECT_EQ(hud.strings["tip"], "Duck!");
    EXPECT_EQ(hud.strings["key"], "");
}

TEST_F(PlayerEvents, LeavingATeleporterWithoutOneOnlySaysSo) {
    // Developer output is switched on for this scope, as the message is checked word for word
    // below and the output is cleared first for the same reason.
    const ScopedCVarValue developing(::developer, 1);
    TestHost().common.Clear();
    const zkVec3 origin = player->GetPhysics()->GetOrigin();
    // A handle of 0 refers to no entity, which is the state of a player who is not in a
    // teleporter.
    player->teleportEntity = 0;
    player->ProcessEvent(Event("exitTeleporter"));
    EXPECT_EQ(Output(), "Event_ExitTeleporter player 0 while not being teleported\n");
    EXPECT_EQ(player->GetPhysics()->GetOrigin(), origin);
}

TEST_F(PlayerEvents, LeavingATeleporterPlacesPushesAndSettlesTheTelefrag) {
    zkDict args;
    args.Set("classname", "info_plain");
    args.Set("origin", "300 100 20");
    args.Set("angle", "90");
    args.Set("push", "400");
    zkEntity* exit = nullptr;
    ASSERT_TRUE(gameLocal.SpawnEntityDef(args, &exit));
    wqPlayer* killer = SpawnedPlayer(1);
    ASSERT_NE(killer, nullptr);
    player->teleportEntity = gameLocal.HandleOf(exit);
    // This is the killer's entity number, matching the player spawned in slot 1. -1 stands for no
    // killer, which is what the exit leaves behind.
    player->teleportKiller = 1;
    player->health = 100;
    player->entityFlags.takedamage = true;
    player->privateCameraView = exit;
    player->ProcessEvent(Event("exitTeleporter"));
    EXPECT_EQ(player->privateCameraView, nullptr);
    EXPECT_NEAR(player->viewAngles.yaw, 90.0f, 0.01f);
    EXPECT_EQ(player->teleportEntity, 0);
    EXPECT_EQ(player->teleportKiller, -1);
    EXPECT_TRUE(player->IsDead()) << "the killer's telefrag";
    // An angle of 90 degrees faces along y, so the whole push of 400 ends up there. The telefrag
    // does not disturb it, as its definition has a knockback of 0.
    EXPECT_NEAR(player->physicsObj.GetLinearVelocity().y, 400.0f, 0.01f);
}

TEST_F(PlayerEvents, LeavingATeleporterForgetsThePushOfWhereThePlayerStood) {
    zkDict args;
    args.Set("classname", "info_plain");
    args.Set("origin", "300 100 20");
    args.Set("angle", "90");
    // No "push" is set on this exit, so the default applies.
    zkEntity* exit = nullptr;
    ASSERT_TRUE(gameLocal.SpawnEntityDef(args, &exit));
    // A mover carried the player 16 units along x in the last frame.
    player->physicsObj.SaveState();
    player->physicsObj.SetOrigin(player->physicsObj.GetOrigin() + zkVec3(16.0f, 0.0f, 0.0f));
    player->physicsObj.SetPushed(16);
    ASSERT_GT(player->physicsObj.GetPushedLinearVelocity().x, 0.0f);
    player->teleportEntity = gameLocal.HandleOf(exit);
    player->ProcessEvent(Event("exitTeleporter"));
    EXPECT_EQ(player->physicsObj.GetPushedLinearVelocity(), vec3Zero);
    EXPECT_NEAR(player->physicsObj.GetLinearVelocity().y, 300.0f, 0.01f) << "pushed out at the default 300";
    // One step of movement from the exit at x = 300. A push left over from the mover would carry
    // the player sideways along x, while the exit's own push points along y.
    player->physicsObj.Evaluate(USERCMD_MSEC, gameLocal.time + USERCMD_MSEC);
    EXPECT_NEAR(player->physicsObj.GetOrigin().x, 300.0f, 0.01f) << "the first move goes straight out";
}

TEST_F(PlayerEvents, MouseMotionReachesTheFocusGuiOnlyWhenItChanges) {
    StateHud focus;
    player->usercmd.mouseX = 10;
    player->usercmd.mouseY = 20;
    // The old position equals the new one, so the first call has no motion to report.
    player->oldMouseX = 10;
    player->oldMouseY = 20;
    player->ForwardMouseToFocusGui(&focus);
    EXPECT_TRUE(focus.mouseTimes.empty());
    player->usercmd.mouseX = 14;
    player->ForwardMouseToFocusGui(&focus);
    // One entry in all: a change in x alone is enough, and the unchanged call before it added
    // nothing. The old position is then brought up to date, so the same motion would not be sent
    // twice.
    EXPECT_EQ(focus.mouseTimes, std::vector<int>{gameLocal.time});
    EXPECT_EQ(player->oldMouseX, 14);
    EXPECT_EQ(player->oldMouseY, 20);
}

}  // namespace
