// The game's weapon: set-up from its declaration and the faults it reports,
// the first and later raises, the state machine's per-frame limit, status
// events and requests, cinematics, the fire info, aim sensitivity and frame
// effects the script reaches, animations, the saved clip, the low-ammo warning,
// the ammunition display, the crosshair, the joints each machine takes, the
// eye trace, dropping, snapshots and saves.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "baselib/file/File_Memory.h"
#include "baselib/message/BitMsg.h"
#include "baselib/message/BitMsgDelta.h"
#include "game/GameCVars.h"
#include "game/specific/anim/Anim.h"
#include "game/specific/entity/FxInfo.h"
#include "game/specific/portals/Portal.h"
#include "game/world/WorldSpawn.h"
#include "game/gamesys/SaveGame.h"
#include "game/physics/Physics_StaticWeapon.h"
#include "tests/game/GameTestFixture.h"
#include "tests/game/specific/weapons/GameWeaponFixture.h"
#include "tests/game/support/QuietGui.h"
#include "tests/game/support/PlayAfterLoad.h"
#include "tests/game/support/SaveBytes.h"

namespace gameweapontest {

// The game weapon with the sounds it starts and stops and the effects it starts at joints noted.
class SoundingWeapon : public wqWeapon {
    // Gives the class its own type information, the counterpart of the declaration macro below.
    // The engine needs it to create the class from the spawnclass text that SpawnSoundingGun
    // passes.
    ZK_CLASS_PROTOTYPE(SoundingWeapon)

public:
    // Reports success without playing anything and leaves the length argument unwritten. The name
    // noted is the one the caller passes, such as the key snd_lowammo, and not the sound that the
    // key stands for.
    bool StartSound(const char* soundName, int channel, int, bool broadcast, int*) override {
        sounds.push_back(std::string(soundName) + " " + std::to_string(channel) + (broadcast ? " broadcast" : ""));
        return true;
    }
    void StopSound(int channel, bool broadcast) override {
        sounds.push_back("stop " + std::to_string(channel) + (broadcast ? " broadcast" : ""));
    }
    // Effects at joints as "effect joint", with " view" for the view model's.
    void SpawnFxAtJointSimple(const char* fxName, const char* jointName, const wqFxInfo* info, const zkEventDef*,
                              bool) override {
        // The info's depth hack flag is what tells an effect on the view model from one in the
        // world. The info is used without a check, so callers have to pass one.
        effects.push_back(std::string(fxName) + " " + jointName + (info->GetUseWeaponDepthHack() ? " view" : ""));
    }
    std::vector<std::string> sounds;
    std::vector<std::string> effects;
};

// The test gun as a SoundingWeapon, not yet owned; null (with a failure) when it does not spawn.
SoundingWeapon* SpawnSoundingGun(const char* name = nullptr) {
    zkDict args;
    args.Set("classname", "weaponobj_gun");
    // A spawnclass given in the arguments wins over the one in the declaration, so the gun keeps
    // all its other keys and only its class changes.
    args.Set("spawnclass", "SoundingWeapon");
    if (name != nullptr) {
        args.Set("name", name);
    }
    zkEntity* ent = nullptr;
    EXPECT_TRUE(gameLocal.SpawnEntityDef(args, &ent));
    // A failed spawn leaves the pointer null, and casting null gives null, so callers have to
    // check the result before using it.
    return static_cast<SoundingWeapon*>(ent);
}

// Notes the state the weapon writes for its ammunition display.
class AmmoGui : public QuietGui {
public:
    // Values are kept as text in a dictionary, so a test can compare any of them by key and can
    // also count how many were written.
    void SetStateBool(const char* name, bool value) override { state.Set(name, value ? "1" : "0"); }
    void SetStateInt(const char* name, int value) override { state.Set(name, std::to_string(value).c_str()); }
    void StateChanged(int time, bool) override { changedAt = time; }
    zkDict state;
    // Game time does not go below zero, so -1 means that the display has not yet been told of a
    // change.
    int changedAt = -1;
};

// Registers the class under its parent, which makes it known by name and lets it answer the
// weapon's script events without listing any of its own.
ZK_CLASS_DECLARATION(wqWeapon, SoundingWeapon)
ZK_END_CLASS


namespace {

using GameWeapon = GameWeaponWorld;

TEST_F(GameWeapon, SetUpFaultsStopTheGameWithTheirTexts) {
    const struct {
        const char* def;
        bool owned;
        const char* error;
    } cases[] = {
        {"weaponobj_gun", false, "wqWeapon::ParseDef: no owner"},
        {"weaponobj_nowhere", true, "Unknown weaponDef:  weaponobj_nowhere\n"},
        {"weaponobj_noscript", true, "No scriptobject set on 'weaponobj_noscript'."},
        {"weaponobj_badscript", true, "Script object 'wq_nowhere' not found on weapon 'weaponobj_badscript'."},
        {"weaponobj_noconstructor", true, "Missing constructor on 'wq_no_constructor' for weapon"},
        {"weaponobj_missingfield", true, "Missing 'WEAPON_ALTMODE' field in script object 'wq_missing_altmode'"},
    };
    int n = 0;
    for (const auto& c : cases) {
        // Each case gets a fresh gun under its own name, since a set-up that stops halfway may
        // leave the weapon partly filled in.
        wqWeapon* gun = SpawnWeapon("weaponobj_gun", ("gun" + std::to_string(n++)).c_str());
        if (c.owned) {
            gun->SetOwner(player);
        }
        EXPECT_EQ(ErrorOf([&] { gun->SetupWeapon(c.def); }), c.error) << c.def;
    }
}

TEST_F(GameWeapon, OnlyAGamePlayerBecomesTheOwner) {
    wqWeapon* gun = SpawnWeapon("weaponobj_gun");
    gun->SetOwner(player);
    EXPECT_EQ(gun->GetOwner(), player);
    // The owner is set to a player first and then to a weapon, so the null below shows that a
    // wrong type clears the old owner and does not merely leave it in place.
    gun->SetOwner(SpawnWeapon("weaponobj_gun", "other"));
    EXPECT_EQ(gun->GetOwner(), nullptr) << "anything but a player clears the owner";
}

TEST_F(GameWeapon, TheDeclarationIsFoundThroughItsMultiplayerVariant) {
    EXPECT_EQ(OwnedWeapon("weaponobj_gun")->GetZoomFov(), 45);
    gameLocal.isMultiplayer = true;
    // The declaration is chosen during set-up, so a second weapon is needed: the one made before
    // the switch would keep its zoom of 45.
    EXPECT_EQ(OwnedWeapon("weaponobj_gun", "mpgun")->GetZoomFov(), 30) << "the \"_mp\" variant comes first";
}

TEST_F(GameWeapon, TheDeclarationKeysAreReadAndSoundKeysCopied) {
    wqWeapon* gun = OwnedWeapon("weaponobj_gun");
    EXPECT_EQ(gun->GetIcon(), "guis/gun_icon");
    EXPECT_STREQ(gun->spawnArgs.GetString("snd_lowammo"), "gun_lowammo");
    // The results start at zero, so the default of 0.002 checked below must have been written by
    // the call.
    float time = 0.0f;
    float scale = 0.0f;
    gun->GetWeaponOffsets(time, scale);
    EXPECT_FLOAT_EQ(time, 300.0f);
    EXPECT_FLOAT_EQ(scale, 0.002f) << "the default";
    int averages = 0;
    float max = 0.0f;
    gun->GetWeaponAngleOffsets(averages, scale, max);
    EXPECT_EQ(averages, 10);
    EXPECT_FLOAT_EQ(scale, 0.1f);
    EXPECT_FLOAT_EQ(max, 10.0f);
    EXPECT_FALSE(gun->IsHidden()) << "set-up shows the weapon";
    ASSERT_NE(gun->GetFireController(), nullptr);
    EXPECT_EQ(gun->GetAltFireController(), nullptr);
    // Clearing has to undo what set-up copied or created, or a weapon reused for another
    // declaration would carry over the old one's sounds, controller and zoom. The zoom goes from
    // 45 back to 90.
    gun->Clear();
    EXPECT_EQ(gun->spawnArgs.FindKey("snd_lowammo"), nullptr) << "clearing drops the copied sound keys";
    EXPECT_EQ(gun->GetFireController(), nullptr);
    EXPECT_EQ(gun->GetStatus(), wqWeapon::WP_HOLSTERED);
    EXPECT_EQ(gun->GetZoomFov(), 90);
}

// A client that catches up with the server sets up the weapon it already holds again.
TEST_F(GameWeapon, ASecondSetUpReplacesTheControllersOfTheFirst) {
    wqWeapon* gun = OwnedWeapon("weaponobj_gun");
    // The count is taken with the first controller registered. A second set-up that removes it and
    // adds its own leaves the number unchanged, while one that kept the old controller would leave
    // it one higher.
    const int registered = gameLocal.registeredObjects.Num();
    const int clip = gun->AmmoInClip();
    ASSERT_NE(gun->GetFireController(), nullptr);
    ASSERT_NE(gameLocal.registeredObjects.FindIndex(gun->GetFireController()), -1);
    gun->SetupWeapon("weaponobj_gun");
    ASSERT_NE(gun->GetFireController(), nullptr);
    EXPECT_EQ(gameLocal.registeredObjects.Num(), registered) << "the first set-up's controller is gone";
    EXPECT_NE(gameLocal.registeredObjects.FindIndex(gun->GetFireController()), -1);
    EXPECT_EQ(gun->AmmoInClip(), clip) << "the new clip is filled once, as the first was";
}

TEST_F(GameWeapon, TheFirstRaiseIsANewRaiseAndMultiplayerAlwaysRaises) {
    wqWeapon* first = OwnedWeapon("weaponobj_gun", "first");
    // Set-up only posts the change of state, so the events have to be served before the ideal
    // state can be read.
    zkEvent::ServiceEvents();
    EXPECT_EQ(first->GetIdealState(), "NewRaise");
    EXPECT_TRUE(player->inventory.weaponRaised[1]);
    // The flag belongs to the player's inventory and not to the weapon entity, so a second gun of
    // the same kind finds it set and takes the ordinary raise.
    wqWeapon* second = OwnedWeapon("weaponobj_gun", "second");
    zkEvent::ServiceEvents();
    EXPECT_EQ(second->GetIdealState(), "Raise");

    // Cleared by hand, so that the next raise would be a new one in single player. Only the
    // multiplayer switch can then explain the plain raise.
    player->inventory.weaponRaised[2] = false;
    gameLocal.isMultiplayer = true;
    wqWeapon* mp = OwnedWeapon("weaponobj_double", "mp");
    zkEvent::ServiceEvents();
    EXPECT_EQ(mp->GetIdealState(), "Raise");
    EXPECT_FALSE(player->inventory.weaponRaised[2]) << "multiplayer raises leave the flag alone";
}

TEST_F(GameWeapon, TheStateMachineRunsTheRaiseAndStopsAfterElevenRunsAFrame) {
    wqWeapon* gun = OwnedWeapon("weaponobj_gun");
    EXPECT_EQ(ScriptFloat(gun, "inits"), 1.0f) << "the constructor ran once";
    Frame(gun);
    EXPECT_EQ(ScriptFloat(gun, "newRaises"), 1.0f);
    EXPECT_EQ(ScriptFloat(gun, "raises"), 1.0f) << "the new raise hands over in the same frame";
    EXPECT_EQ(gun->GetStatus(), wqWeapon::WP_RISING);
    EXPECT_EQ(gun->GetState(), "Raise");

    wqWeapon* looping = OwnedWeapon("weaponobj_looping", "looping");
    // With the flag cleared the first run is the new raise, which is not counted as a loop, so
    // eleven runs give only ten.
    player->inventory.weaponRaised[0] = false;
    Frame(looping);
    EXPECT_EQ(ScriptFloat(looping, "loops"), 10.0f) << "eleven runs: the new raise, then ten raises";
    looping->RunStateMachine();
    // The state left pending by the last frame takes the first of this frame's eleven runs, and it
    // is a raise as well. All eleven count, so the total goes from 10 to 21.
    EXPECT_EQ(ScriptFloat(looping, "loops"), 21.0f) << "the pending state first, then ten more";
}

TEST_F(GameWeapon, OnAClientTheMachineRunsOnlyOnAFramesFirstPrediction) {
    wqWeapon* gun = OwnedWeapon("weaponobj_gun");
    // The posted state is taken in before the world becomes a client, so the machine has a pending
    // state and the zero below can only come from its refusal to run.
    zkEvent::ServiceEvents();
    gameLocal.isClient = true;
    // A client predicts the same frame again after each correction. Running the script each time
    // would repeat its side effects, so a repeated frame must leave it alone.
    gameLocal.isNewClientFrame = false;
    gun->RunStateMachine();
    EXPECT_EQ(ScriptFloat(gun, "newRaises"), 0.0f);
    gameLocal.isNewClientFrame = true;
    gun->RunStateMachine();
    EXPECT_EQ(ScriptFloat(gun, "newRaises"), 1.0f);
}

TEST_F(GameWeapon, StatusEventsAndRequestsSetTheStatusAndTheScriptFlags) {
    // Only the first two statuses count as ready: a weapon out of ammunition is up and can be
    // used, while the others have it moving or away.
    const struct {
        const char* event;
        int status;
        bool ready;
    } cases[] = {
        {"weaponReady", 0, true},         {"weaponOutOfAmmo", 1, true},  {"weaponReloading", 2, false},
        {"weaponHolstered", 3, false},    {"weaponRising", 4, false},    {"weaponAside", 5, false},
        {"weaponPuttingAside", 6, false}, {"weaponUprighting", 7, false}, {"weaponLowering", 8, false},
    };
    wqWeapon* gun = OwnedWeapon("weaponobj_gun");
    for (const auto& c : cases) {
        gun->ProcessEvent(Event(c.event));
        EXPECT_EQ(gun->GetStatus(), c.status) << c.event;
        EXPECT_EQ(gun->IsReady(), c.ready) << c.event;
    }
    // This still sees the status of the table's last row, the lowering, so that row has to stay
    // last.
    EXPECT_TRUE(gun->IsLoweredOrLowering());
    EXPECT_EQ(player->weaponScriptState, "LowerWeapon");
    gun->ProcessEvent(Event("weaponReady"));
    // The status is put back to ready first, so that being hidden is the only reason left for the
    // weapon to refuse.
    gun->HideWeapon();
    EXPECT_FALSE(gun->IsReady()) << "a hidden weapon is never ready";

    gun->RaiseWeapon();
    gun->BeginAttack();
    gun->BeginAltAttack();
    gun->PutAside();
    EXPECT_EQ(ScriptBool(gun, "WEAPON_ASIDEWEAPON"), 1);
    EXPECT_EQ(ScriptBool(gun, "WEAPON_ATTACK"), 0) << "putting aside ends both attacks";
    EXPECT_EQ(ScriptBool(gun, "WEAPON_ALTATTACK"), 0);
    gun->BeginAttack();
    // Lowering has to win over everything asked before it. The raise, the aside and the attack
    // requests are all standing or were just made, and each must be gone once the lowering flag is
    // set.
    gun->LowerWeapon();
    EXPECT_EQ(ScriptBool(gun, "WEAPON_LOWERWEAPON"), 1);
    EXPECT_EQ(ScriptBool(gun, "WEAPON_RAISEWEAPON"), 0);
    EXPECT_EQ(ScriptBool(gun, "WEAPON_ASIDEWEAPON"), 0);
    EXPECT_EQ(ScriptBool(gun, "WEAPON_ATTACK"), 0);
    gun->ProcessEvent(Event("weaponHolstered"));
    EXPECT_EQ(ScriptBool(gun, "WEAPON_LOWERWEAPON"), 0);
    gun->Reload();
    EXPECT_EQ(ScriptBool(gun, "WEAPON_RELOAD"), 1);
    // The flag is cleared by the machine's run and not by the request, so a script sees it for
    // exactly one run and a single key press does not reload twice.
    gun->RunStateMachine();
    EXPECT_EQ(ScriptBool(gun, "WEAPON_RELOAD"), 0) << "a reload request lasts one frame";
}

TEST_F(GameWeapon, ACinematicSilencesTheWeaponRunsItsCinematicStatesOnceAndDropsEveryRequest) {
    SoundingWeapon* gun = SpawnSoundingGun();
    ASSERT_NE(gun, nullptr);
    // Called before set-up on purpose: there is no script object yet, so the weapon must not try
    // to run a cinematic state or touch the script's flags.
    gun->EnterCinematic();
    EXPECT_EQ(gun->sounds, std::vector<std::string>{"stop 0"}) << "a weapon without its script only goes quiet";
    EXPECT_EQ(gun->GetState(), "");
    gun->SetOwner(player);
    gun->SetupWeapon("weaponobj_gun");
    Frame(gun);
    ASSERT_EQ(gun->GetState(), "Raise");
    // These requests are made so that there is something to drop. With the flags at zero from the
    // start, the loop below would prove nothing.
    gun->BeginAttack();
    gun->Reload();
    gun->RaiseWeapon();
    *gun->scriptObject.GetVariable("WEAPON_LOWERWEAPON", KIND_BOOLEAN) = 1;
    // Forgets what was noted earlier, so the list below holds only what entering the cinematic
    // did.
    gun->sounds.clear();
    gun->EnterCinematic();
    EXPECT_EQ(gun->sounds, std::vector<std::string>{"stop 0"});
    EXPECT_EQ(gun->GetState(), "EnterCinematic");
    EXPECT_EQ(ScriptFloat(gun, "cinematics"), 1.0f) << "the state ran once, at once";
    for (const char* flag : {"WEAPON_ATTACK", "WEAPON_RELOAD", "WEAPON_RAISEWEAPON", "WEAPON_LOWERWEAPON"}) {
        EXPECT_EQ(ScriptBool(gun, flag), 0) << flag;
    }
    // The state runs within the call, as it did on entering, so the script's count can be read at
    // once without a frame in between.
    gun->ExitCinematic();
    EXPECT_EQ(gun->GetState(), "ExitCinematic");
    EXPECT_EQ(ScriptFloat(gun, "cinematics"), 0.0f);
}

TEST_F(GameWeapon, TheScriptReadsItsFireInfoSlowsTheOwnersAimAndStartsFrameEffectsOnlyWithTheGunShown) {
    wqWeapon* gun = OwnedWeapon("weaponobj_gun");
    gun->ProcessEvent(Event("getString"), "flavour");
    EXPECT_EQ(ReturnedString(), "salty");
    gun->ProcessEvent(Event("getString"), "colour");
    EXPECT_EQ(ReturnedString(), "") << "a key the fire info lacks";
    gun->ProcessEvent(Event("getAltString"), "flavour");
    EXPECT_EQ(ReturnedString(), "") << "no alternate fire";

    {
        // The scoped value puts the old setting back at the end of its block, so the second block
        // starts from a known g_fov.
        ScopedCVarValue fov(g_fov, 80);
        gun->ProcessEvent(Event("setViewAnglesSensitivity"), 40.0f);
        // The sensitivity is the asked view angle divided by the player's own: 40 / 80 = 0.5.
        EXPECT_FLOAT_EQ(player->viewSensitivity, 0.5f);
    }
    {
        ScopedCVarValue fov(g_fov, 0);
        gun->ProcessEvent(Event("setViewAnglesSensitivity"), 40.0f);
        // A zero would divide by nothing, so it is raised to 1 and the result is 40 / 1 = 40.
        EXPECT_FLOAT_EQ(player->viewSensitivity, 40.0f) << "a zero g_fov counts as the narrowest view";
    }

    SoundingWeapon* shown = SpawnSoundingGun("effects");
    ASSERT_NE(shown, nullptr);
    shown->SetOwner(player);
    shown->SetupWeapon("weaponobj_gun");
    // The first word is a key in the weapon's arguments and the second a joint. The command looks
    // up the key, so snd_fire turns into gun_fire in the noted effect.
    zkList<zkStr> words;
    words.Append("snd_fire");
    words.Append("flash");
    zkDict& info = gameLocal.userInfo[player->entityNumber];
    // The setting lives in the player's user info, outside this gun, so it is remembered here and
    // put back at the end of the test.
    const std::string showGun = info.GetString("ui_showGun", "1");
    info.Set("ui_showGun", "0");
    wqAnim::CallEventWithWords(shown, "spawnFXAlongBone", words);
    EXPECT_TRUE(shown->effects.empty()) << "a hidden gun starts no effect";
    info.Set("ui_showGun", "1");
    wqAnim::CallEventWithWords(shown, "spawnFXAlongBone", words);
    EXPECT_EQ(shown->effects, std::vector<std::string>{"gun_fire flash view"}) << "the key's value at the joint";
    words.RemoveIndex(1);
    wqAnim::CallEventWithWords(shown, "spawnFXAlongBone", words);
    // The size stays at 1 from the call before. A second entry would mean that an effect had
    // started without knowing where.
    EXPECT_EQ(shown->effects.size(), 1u) << "a command without its joint starts nothing";
    info.Set("ui_showGun", showGun.c_str());
}

TEST_F(GameWeapon, AnUnknownStateStopsTheGame) {
    wqWeapon* gun = OwnedWeapon("weaponobj_gun");
    EXPECT_EQ(ErrorOf([&] { gun->ProcessEvent(&EV_wqWeapon_State, "Dance", 0); }),
              "Can't find function 'Dance' in object 'wq_gun'");
    // The script's event and a direct call are two ways into the same change of state, and both
    // have to name the state and the object in their error.
    EXPECT_EQ(ErrorOf([&] { gun->SetState("Dance", 0); }), "Can't find function 'Dance' in object 'wq_gun'");
}

TEST_F(GameWeapon, AnimDoneWithTwelveBlendFramesIsTrueHalfASecondEarly) {
    wqWeapon* gun = OwnedWeapon("weaponobj_gun");
    gun->ProcessEvent(Event("playAnim"), 1, "raise");
    const int done = gun->GetAnimDoneTime();
    // The animation must last longer than the half second being tested, or the first moment chosen
    // below would lie before it started.
    ASSERT_GT(done, gameLocal.time + 500);
    // Twelve blend frames are worth 500 ms, so the question is whether now plus 500 has reached
    // the end. At 501 ms before, the sum falls one short, and at 500 ms before it meets the end
    // exactly.
    gameLocal.time = done - 501;
    gun->ProcessEvent(Event("animDone"), 1, 12);
    EXPECT_EQ(ReturnedFloat(), 0.0f);
    gameLocal.time = done - 500;
    gun->ProcessEvent(Event("animDone"), 1, 12);
    EXPECT_EQ(ReturnedFloat(), 1.0f);

    gun->ProcessEvent(Event("playAnim"), 1, "nowhere");
    EXPECT_EQ(gun->GetAnimDoneTime(), 0) << "a missing animation is done at once";
    gun->ProcessEvent(Event("isAnimPlaying"), "raise");
    EXPECT_EQ(ReturnedFloat(), 0.0f) << "the channel was cleared";
}

TEST_F(GameWeapon, ASavedClipThatCannotBeRightRefillsUpToTheAvailableAmmo) {
    // A saved clip counts as right from 0 up to the clip size of 8. Below or above that the clip
    // is filled anew with the smaller of 8 and the shells carried, so 20 saved with 3 shells gives
    // 3. A value of 3 or 8 is kept as it was.
    const struct {
        int saved;
        int shells;
        int clip;
    } cases[] = {{-1, 50, 8}, {-1, 5, 5}, {20, 50, 8}, {20, 3, 3}, {3, 50, 3}, {8, 50, 8}};
    int n = 0;
    for (const auto& c : cases) {
        // The saved clip is read during set-up, so both numbers must be in the inventory before
        // the weapon is made.
        player->inventory.clip[1] = c.saved;
        player->inventory.ammo[SHELLS] = c.shells;
        wqWeapon* gun = OwnedWeapon("weaponobj_gun", ("gun" + std::to_string(n++)).c_str());
        EXPECT_EQ(gun->AmmoInClip(), c.clip) << c.saved << " saved, " << c.shells << " shells";
    }
}

TEST_F(GameWeapon, TheLowAmmoSoundPlaysOnceWhenAShotCrossesTheThreshold) {
    player->inventory.ammo[SHELLS] = 4;
    SoundingWeapon* gun = SpawnSoundingGun("gun");
    ASSERT_NE(gun, nullptr);
    gun->SetOwner(player);
    gun->SetupWeapon("weaponobj_gun");
    ASSERT_EQ(gun->AmmoInClip(), 4);
    std::vector<int> soundsAfterShot;
    // The sound belongs to the step that goes from above 2 to 2 or below. Of the steps 4 to 3, 3
    // to 2, 2 to 1 and 1 to 0 only the second does that, so the last two shots add nothing.
    for (int shot = 0; shot < 4; shot++) {
        gun->ProcessEvent(Event("fireProjectiles"));
        soundsAfterShot.push_back(static_cast<int>(gun->sounds.size()));
    }
    EXPECT_EQ(soundsAfterShot, (std::vector<int>{0, 1, 1, 1})) << "4 to 3 is above the threshold of 2; 3 to 2 crosses";
    EXPECT_EQ(gun->sounds[0], "snd_lowammo 0 broadcast");
    EXPECT_EQ(player->inventory.ammo[SHELLS], 0);
    EXPECT_EQ(gun->AmmoInClip(), 0);
    // A fifth shot with clip and inventory both at zero. The count of firings stays at 4, so an
    // empty weapon does not even count as having fired.
    gun->ProcessEvent(Event("fireProjectiles"));
    EXPECT_EQ(player->weaponFirings, 4) << "an empty weapon fires no more";
}

// The weapon is bound to the player: the player's move carries it along, at the eye and facing the view.
TEST_F(GameWeapon, ThePlayersMoveTurnsTheHeldWeaponWithTheView) {
    player->ForceWeapon(1, nullptr);
    wqWeapon* gun = player->GetWeapon();
    ASSERT_NE(gun, nullptr);
    for (const float yaw : {90.0f, -135.0f}) {
        player->ApplyLocalViewAngles(zkAngles(0.0f, yaw, 0.0f));
        gameLocal.previousTime = gameLocal.time;
        // Moving the time on by one step, with the previous time kept behind it, gives the
        // player's move a frame of 16 ms to work with.
        gameLocal.time += 16;
        player->Move();
        const zkVec3 expected = zkAngles(0.0f, yaw, 0.0f).ToForward();
        // The first row of the axis is the forward direction, so it can be compared directly with
        // the view's forward vector.
        const zkVec3 forward = gun->GetPhysics()->GetAxis()[0];
        EXPECT_NEAR((forward - expected).Length(), 0.0f, 0.01f) << yaw << ": " << forward.ToString(2);
        EXPECT_NEAR((gun->GetPhysics()->GetOrigin() - player->GetEyePosition()).Length(), 0.0f, 0.5f) << yaw;
    }
}

// Showing the player puts an unlocked weapon back in the view and in its hands, and keeps a locked one out of
// both: what others see must not differ from what the player sees.
TEST_F(GameWeapon, ShowingThePlayerShowsTheHeldWeaponOnlyWhenItsWeaponIsUnlocked) {
    player->ForceWeapon(1, nullptr);
    wqWeapon* gun = player->GetWeapon();
    ASSERT_NE(gun, nullptr);
    ASSERT_NE(gun->GetWorldModel(), nullptr);
    ASSERT_EQ(player->currentWeapon, 1);
    // Hidden first, so that the player's Show has to bring the weapon back and the check does not
    // pass on a weapon that was visible all along.
    gun->HideWeapon();
    player->unlockedWeapons = -1;
    player->Show();
    EXPECT_FALSE(gun->IsHidden());
    EXPECT_FALSE(gun->GetWorldModel()->IsHidden());

    // Weapon n has bit n - 1, so weapon 1 is bit 0. -1 has every bit set and unlocks them all,
    // while ~1 clears bit 0 alone and locks just the weapon in hand.
    player->unlockedWeapons = ~1;
    player->Show();
    EXPECT_TRUE(gun->IsHidden());
    EXPECT_TRUE(gun->GetWorldModel()->IsHidden()) << "a locked weapon is not in the player's hands";
}

// A map that locks every weapon sends the held one down and out of sight, in the view and in the hands.
TEST_F(GameWeapon, ASpawnWithTheIdealWeaponLockedLowersAndHidesTheHeldWeapon) {
    player->ForceWeapon(1, nullptr);
    wqWeapon* gun = player->GetWeapon();
    ASSERT_NE(gun, nullptr);
    ASSERT_NE(gun->GetWorldModel(), nullptr);
    // Shown first, so that the hidden state below must come from the spawn.
    gun->ShowWeapon();
    gunDecls.AddDefinitions("mapDef m_locked { \"disableWeapons\" \"all\" }\n");
    // The spawn finds the map's rules through this key, so the definition and the key both have to
    // be in place before it runs. The key is deleted right after it, so that the test's map does
    // not stay in the server info.
    gameLocal.serverInfo.Set("si_map", "m_locked");
    player->idealWeapon = 1;
    player->Spawn();
    gameLocal.serverInfo.Delete("si_map");
    EXPECT_EQ(player->idealWeapon, 0);
    EXPECT_TRUE(gun->IsHidden());
    EXPECT_TRUE(gun->GetWorldModel()->IsHidden()) << "nothing left in the player's hands";
    EXPECT_EQ(ScriptBool(gun, "WEAPON_LOWERWEAPON"), 1);
}

// A grabbing monster's release brings the weapon back into view and rising a second later.
TEST_F(GameWeapon, UnlockingAfterAGrabShowsAndRaisesTheWeaponASecondLater) {
    player->ForceWeapon(1, nullptr);
    wqWeapon* gun = player->GetWeapon();
    ASSERT_NE(gun, nullptr);
    // The grab's outcome is built by hand: the gun out of sight, holstered and locked. The release
    // then has to undo all three.
    gun->Hide();
    gun->ProcessEvent(Event("weaponHolstered"));
    player->weaponsLocked = true;
    player->UnlockWeaponAfterGrab();
    EXPECT_FALSE(player->weaponsLocked);
    // The two steps of 990 and 10 ms bracket the delay. At 990 ms the event is not yet due, and at
    // exactly 1000 ms it runs.
    gameLocal.time += 990;
    zkEvent::ServiceEvents();
    EXPECT_TRUE(gun->IsHidden());
    gameLocal.time += 10;
    zkEvent::ServiceEvents();
    EXPECT_FALSE(gun->IsHidden());
    EXPECT_EQ(gun->GetStatus(), 4) << "rising";
}

// The demo's bolt gun script on the test gun's model: the states a hand or the
// game sends it to, with the status each reports and whether the gun shows.
class DemoGunScript : public GameWeaponWorld {
protected:
    std::string MapScript() const override {
        // The script is read from the demo's data and cut from the start of the object to the end
        // of its Up state, so only the states up to there are compiled for the test.
        const std::string demo = ReadTestData("../../data/base/script/vesk_main.script");
        const size_t from = demo.find("object weapon_boltgun");
        const size_t to = demo.find("void weapon_boltgun::Up()");
        EXPECT_NE(from, std::string::npos);
        EXPECT_NE(to, std::string::npos);
        // The definitions come first, since the script is compiled from top to bottom. The added 2
        // keeps the closing brace and its newline inside the slice.
        return ReadTestData("../../data/base/script/tolm_defs.script") + demo.substr(from, demo.find("}\n", to) + 2 - from);
    }
    wqWeapon* RaisedGun() {
        gunDecls.AddDefinitions("entityDef weaponobj_demo_script { \"spawnclass\" \"wqWeapon\" \"model\" \"gun\" "
                                "\"scriptobject\" \"weapon_boltgun\" \"def_fireInfo\" \"fireinfo_gun\" }\n");
        wqWeapon* gun = OwnedWeapon("weaponobj_demo_script");
        gun->SetState("Raise", 0);
        // Ends as soon as the gun is up, with or without ammunition, and gives up after 120
        // frames. The gun is returned either way, so a test that depends on the raise has to check
        // the status itself.
        for (int i = 0; i < 120 && gun->GetStatus() != wqWeapon::WP_READY && gun->GetStatus() != wqWeapon::WP_OUTOFAMMO; i++) {
            Frame(gun);
        }
        return gun;
    }
    void Frames(wqWeapon* gun, int count) {
        for (int i = 0; i < count; i++) {
            Frame(gun);
        }
    }
};

TEST_F(DemoGunScript, AsideTheGunHidesUntilTheHandLetsGoAndThenComesBackUp) {
    wqWeapon* gun = RaisedGun();
    ASSERT_TRUE(gun->GetStatus() == wqWeapon::WP_READY || gun->GetStatus() == wqWeapon::WP_OUTOFAMMO);
    gun->PutAside();
    // The request flag tells the script to stay aside, and the state change starts the movement.
    // The flag must be set as well, or the aside state would find no reason to wait and would
    // bring the gun back up.
    gun->SetState("PutAside", 4);
    Frames(gun, 60);
    EXPECT_EQ(gun->GetStatus(), wqWeapon::WP_ASIDE);
    EXPECT_TRUE(gun->IsHidden());
    gun->PutUpright();
    Frames(gun, 120);
    EXPECT_FALSE(gun->IsHidden());
    EXPECT_TRUE(gun->GetStatus() == wqWeapon::WP_READY || gun->GetStatus() == wqWeapon::WP_OUTOFAMMO) << gun->GetStatus();
}

TEST_F(DemoGunScript, SentDownAtOnceTheGunIsHolsteredOutOfViewAndRaisedBackIntoView) {
    wqWeapon* gun = RaisedGun();
    gun->PutAway();
    // Three frames are too few for a lowering animation, so a holstered status by then shows that
    // the gun went down at once. The 120 frames after RaiseWeapon leave room for a full raise.
    Frames(gun, 3);
    EXPECT_EQ(gun->GetStatus(), wqWeapon::WP_HOLSTERED);
    EXPECT_TRUE(gun->IsHidden());
    gun->RaiseWeapon();
    Frames(gun, 120);
    EXPECT_FALSE(gun->IsHidden());
    EXPECT_TRUE(gun->GetStatus() == wqWeapon::WP_READY || gun->GetStatus() == wqWeapon::WP_OUTOFAMMO) << gun->GetStatus();
    // Down and straight up again at once: in view and ready without a raise.
    gun->PutAway();
    // Called before a frame has run, so the machine must cope with a request to go down being
    // overtaken by one to come up.
    gun->PutUp();
    Frames(gun, 3);
    EXPECT_FALSE(gun->IsHidden());
    EXPECT_TRUE(gun->GetStatus() == wqWeapon::WP_READY || gun->GetStatus() == wqWeapon::WP_OUTOFAMMO) << gun->GetStatus();
}

TEST_F(GameWeapon, AHiddenWeaponDoesNotFire) {
    player->inventory.ammo[SHELLS] = 10;
    wqWeapon* gun = OwnedWeapon("weaponobj_gun");
    gun->HideWeapon();
    // The ammunition is the witness here: a shot takes one shell, so 10 left unchanged means that
    // nothing was fired. The same event takes it to 9 once the gun is shown.
    gun->ProcessEvent(Event("fireProjectiles"));
    EXPECT_EQ(player->inventory.ammo[SHELLS], 10);
    gun->ShowWeapon();
    gun->ProcessEvent(Event("fireProjectiles"));
    EXPECT_EQ(player->inventory.ammo[SHELLS], 9);
    EXPECT_GT(gun->muzzleKickEnd, gameLocal.time) << "a shot kicks the view model";
}

TEST_F(GameWeapon, EventsOnAMissingControllerAnswerZero) {
    // Nine does not divide by the two cells a shot costs, so the answer of 4 also shows that the
    // count is rounded down and a leftover cell is not offered as a shot.
    player->inventory.ammo[CELLS] = 9;
    wqWeapon* gun = OwnedWeapon("weaponobj_altonly");
    for (const char* event : {"hasAmmo", "ammoInClip", "ammoAvailable", "clipSize", "getFireDelay"}) {
        gun->ProcessEvent(Event(event));
        EXPECT_EQ(ReturnedFloat(), 0.0f) << event;
    }
    gun->ProcessEvent(Event("altAmmoAvailable"));
    EXPECT_EQ(ReturnedFloat(), 4.0f) << "9 cells at 2 a shot";
    // The weapon has no primary controller, so this event must do nothing and take no cells. The
    // alternate one after it takes two, from 9 to 7.
    gun->ProcessEvent(Event("fireProjectiles"));
    EXPECT_EQ(player->inventory.ammo[CELLS], 9);
    gun->ProcessEvent(Event("fireAltProjectiles"));
    EXPECT_EQ(player->inventory.ammo[CELLS], 7);
}

TEST_F(GameWeapon, TheAmmoDisplayShowsCountsAndNeverCallsAnEmptyWeaponLow) {
    player->inventory.ammo[SHELLS] = 2;
    wqWeapon* gun = OwnedWeapon("weaponobj_gun");
    AmmoGui gui;
    // The gun now points at an object on this test's stack, so the slot is emptied at the end,
    // before the display goes out of scope.
    gun->renderEntity.gui[0] = &gui;
    gun->ProcessEvent(Event("weaponReady"));
    gameLocal.time += 16;
    gun->UpdateHudAmmo();
    EXPECT_STREQ(gui.state.GetString("ammoamount"), "2");
    EXPECT_STREQ(gui.state.GetString("ammolow"), "1") << "2 is at the threshold";
    EXPECT_STREQ(gui.state.GetString("ammoempty"), "0");
    EXPECT_STREQ(gui.state.GetString("clipammoAmount"), "2");
    EXPECT_STREQ(gui.state.GetString("altammoempty"), "1") << "no alternate fire";
    EXPECT_EQ(gui.changedAt, gameLocal.time);
    player->inventory.ammo[SHELLS] = 0;
    gun->UpdateHudAmmo();
    // Zero is below the threshold of 2 as well, yet the low flag goes off, so low and empty are
    // never shown together here.
    EXPECT_STREQ(gui.state.GetString("ammolow"), "0");
    EXPECT_STREQ(gui.state.GetString("ammoempty"), "1");
    // Emptied so that anything written by the next update would show up as a pair in the count.
    gui.state.Clear();
    gun->ProcessEvent(Event("weaponHolstered"));
    gun->UpdateHudAmmo();
    EXPECT_EQ(gui.state.GetNumPairs(), 0) << "a holstered weapon leaves the display alone";
    gun->renderEntity.gui[0] = nullptr;
}

TEST_F(GameWeapon, TheCrosshairShowsWhileTheWeaponIsUpAndOutOfCinematics) {
    wqWeapon* gun = OwnedWeapon("weaponobj_gun");
    // Both start as true, so the false values below must have been written by the call and were
    // not simply left alone.
    bool show = true;
    bool target = true;
    gun->ProcessEvent(Event("weaponRising"));
    gun->GetCrosshairInfo(show, target);
    EXPECT_FALSE(show);
    EXPECT_FALSE(target);
    gun->ProcessEvent(Event("weaponReady"));
    gun->GetCrosshairInfo(show, target);
    EXPECT_TRUE(show);
    player->inCinematic = true;
    gun->GetCrosshairInfo(show, target);
    EXPECT_FALSE(show);
    player->inCinematic = false;
    gun = OwnedWeapon("weaponobj_double", "double");
    gun->ProcessEvent(Event("weaponReady"));
    gun->GetCrosshairInfo(show, target);
    EXPECT_FALSE(show) << "its fire info asks for no crosshair";
}

TEST_F(GameWeapon, TheHoldersCursorShowsTheCombatCrosshairTheWeaponAsksFor) {
    ScopedCVarValue crosshairOn(g_crosshair, 2);
    wqWeapon* gun = OwnedWeapon("weaponobj_gun");
    // The player finds the weapon through this handle, so it is set by hand here. The ideal weapon
    // and its unlocked bit have to agree with it, or the crosshair stays off for another reason.
    player->weapon = gameLocal.HandleOf(gun);
    player->idealWeapon = 1;
    player->unlockedWeapons = 1;
    AmmoGui cursor;
    // The cursor is on the stack as well and is taken away from the player at the end of the test,
    // before it is destroyed.
    player->cursor = &cursor;
    gun->ProcessEvent(Event("weaponRising"));
    player->UpdateCrosshair();
    EXPECT_STREQ(cursor.state.GetString("combatcursor"), "0") << "a rising weapon asks for none";
    // The value of g_crosshair is passed on as it is while the weapon is unlocked, even when the
    // weapon wants no combat cursor. Only locking the weapon turns it to 0.
    EXPECT_STREQ(cursor.state.GetString("crosshair"), "2");
    gun->ProcessEvent(Event("weaponReady"));
    player->UpdateCrosshair();
    EXPECT_STREQ(cursor.state.GetString("combatcursor"), "1");
    EXPECT_STREQ(cursor.state.GetString("activecombatcursor"), "0") << "nothing to hurt in front";
    player->unlockedWeapons = 0;
    player->UpdateCrosshair();
    EXPECT_STREQ(cursor.state.GetString("combatcursor"), "0") << "a locked weapon shows no crosshair";
    EXPECT_STREQ(cursor.state.GetString("crosshair"), "0");
    player->cursor = nullptr;
}

TEST_F(GameWeapon, TheEyeTraceFromTheOwnersEyeStopsAtTheWall) {
    wqWeapon* gun = OwnedWeapon("weaponobj_gun");
    player->GetPhysics()->SetOrigin(zkVec3(-100, 0, -100));
    gun->GetPhysics()->SetAxis(mat3Identity);
    gun->UpdateEyeTrace();
    // The wall stands at x = -70 and the view looks along the x axis, so an eye at x = -100 is 30
    // units away from it. The trace reports a fraction of its whole length, so it is multiplied
    // back before comparing.
    const float wallDistance = -70.0f - player->GetEyePosition().x;
    EXPECT_NEAR(gun->GetEyeTrace().fraction * wqWeapon::EYE_TRACE_LENGTH, wallDistance, 0.5f);
    EXPECT_EQ(gun->GetAimedEntity(), static_cast<zkEntity*>(gameLocal.worldEntity));
    gun->GetPhysics()->SetAxis(zkAngles(0, 180, 0).ToMat3());
    gun->UpdateEyeTrace();
    EXPECT_LT(gun->GetEyeTrace().fraction, 1.0f) << "the room's far wall";
}

// Joints come from the model this machine shows: the view model when it looks through the owner, the world
// model on a client that does not (or when the caller prefers it), and on a server that does not look through
// the owner the view model again. A joint neither model has falls back to the weapon's own origin.
TEST_F(GameWeapon, JointsComeFromTheModelThisMachineShows) {
    wqWeapon* gun = OwnedWeapon("weaponobj_gun");
    zkAnimatedEntity* world = gun->GetWorldModel();
    ASSERT_NE(world, nullptr);
    world->SetModel("gun");
    const zkVec3 weaponAt(-120, 10, -90);
    // The two models stand 40 units apart along y, far more than the 0.01 allowed in the
    // comparison, so an answer from the wrong model can't pass.
    const zkVec3 worldAt(-120, -30, -90);
    gun->GetPhysics()->SetOrigin(weaponAt);
    gun->GetPhysics()->SetAxis(mat3Identity);
    world->GetPhysics()->SetOrigin(worldAt);
    world->GetPhysics()->SetAxis(mat3Identity);
    // One handle carries a joint number for each model, since the same name can have a different
    // number in each. A joint that a model lacks is -1.
    weaponJointHandle_t barrel;
    gun->GetJointHandles("barrel", barrel);
    ASSERT_NE(barrel.view, -1);
    ASSERT_NE(barrel.world, -1);
    // Both models carry the same skeleton: the barrel sits at the same offset from either.
    zkVec3 barrelOffset;
    {
        zkMat3 axis;
        ASSERT_TRUE(gun->GetJointWorldTransformAt(barrel.view, gameLocal.time, barrelOffset, axis));
        // Taking the weapon's position away leaves the joint's offset alone. It can be added to
        // the world model's position unchanged because both axes are the identity.
        barrelOffset -= weaponAt;
    }
    const zkVec3 viewBarrel = weaponAt + barrelOffset;
    const zkVec3 worldBarrel = worldAt + barrelOffset;
    struct jointCase_t {
        const char* name;
        bool server;
        bool client;
        int localClient;  // the owner is client 0
        bool preferWorld;
        zkVec3 expected;
        bool thirdPerson = false;
    };
    // Preferring the world model has no effect on the owner's own machine in first person, but it
    // decides on a server that looks through another player. In third person the owner's machine
    // turns to the world model without being asked.
    const jointCase_t cases[] = {
        {"the owner's own machine", false, false, 0, false, viewBarrel},
        {"the owner's own machine, preferring the world model", false, false, 0, true, viewBarrel},
        {"a listen server looking through the owner", true, false, 0, false, viewBarrel},
        {"a server looking through another player", true, false, 1, false, viewBarrel},
        {"a server preferring the world model", true, false, 1, true, worldBarrel},
        {"a client looking through another player", false, true, 1, false, worldBarrel},
        {"the owner's own machine in the third person", false, false, 0, false, worldBarrel, true},
    };
    for (const jointCase_t& c : cases) {
        SCOPED_TRACE(c.name);
        gameLocal.isServer = c.server;
        gameLocal.isClient = c.client;
        gameLocal.localClientNum = c.localClient;
        ScopedCVarValue view(pm_thirdPerson, c.thirdPerson ? 1 : 0);
        zkVec3 origin;
        zkMat3 axis;
        EXPECT_TRUE(gun->GetJointTransform(barrel, origin, axis, c.preferWorld));
        EXPECT_TRUE(origin.Compare(c.expected, 0.01f)) << origin.ToString();
    }
    // These are global settings, so they are put back to single player before the last check,
    // which would otherwise run as the table's last row left them.
    gameLocal.isServer = gameLocal.isClient = false;
    gameLocal.localClientNum = 0;
    weaponJointHandle_t none;
    gun->GetJointHandles("no_such_joint", none);
    zkVec3 origin;
    zkMat3 axis;
    EXPECT_FALSE(gun->GetJointTransform(none, origin, axis, false));
    // The call answers false, yet it still fills in the weapon's own origin, so a caller that
    // ignores the result gets a usable position.
    EXPECT_EQ(origin, weaponAt);
}

// A declaration without a world model or without the joint it hangs from leaves the world model hidden and
// empty, even one that showed a model before.
TEST_F(GameWeapon, AWorldModelWithoutItsModelOrJointStaysHiddenAndEmpty) {
    wqWeapon* gun = OwnedWeapon("weaponobj_gun");
    zkAnimatedEntity* world = gun->GetWorldModel();
    ASSERT_NE(world, nullptr);
    // Each row leaves one of the two needed keys empty: the first has a model and no joint, the
    // second a joint and no model.
    const std::pair<const char*, const char*> keys[][2] = {
        {{"model_world", "gun"}, {"joint_attach", ""}},
        {{"model_world", ""}, {"joint_attach", "origin"}},
    };
    for (const auto& pair : keys) {
        // The first pair of a row is the model's key, so a value there means that it is the joint
        // that is lacking.
        SCOPED_TRACE(pair[0].second[0] != '\0' ? "no joint" : "no model");
        // Given a model and shown before each case, so that set-up has to take away something that
        // was really there.
        world->SetModel("gun");
        world->Show();
        zkDict declaration;
        for (const auto& [key, value] : pair) {
            declaration.Set(key, value);
        }
        gun->SetupWorldModel(declaration);
        EXPECT_TRUE(world->IsHidden());
        EXPECT_EQ(world->renderEntity.hModel, nullptr);
    }
}

// The owner's own view hides the world model's shadow unless the rules show it: multiplayer, the player
// shadow with the model view 1, the third person, or the model view 2 once the owner is dead.
TEST_F(GameWeapon, TheWorldModelsShadowShowsInTheOwnersViewOnlyByTheShadowRules) {
    // Each row turns on only what its rule needs, and the rules with two conditions also have a
    // row where one of them fails.
    struct shadowCase_t {
        const char* name;
        bool multiplayer;
        int playerShadow;
        int modelView;
        int thirdPerson;
        int health;
        bool shown;
    };
    const shadowCase_t cases[] = {
        {"plain single player", false, 0, 0, 0, 100, false},
        {"multiplayer", true, 0, 0, 0, 100, true},
        {"the player shadow with model view 1", false, 1, 1, 0, 100, true},
        {"the player shadow with model view 0", false, 1, 0, 0, 100, false},
        {"the third person", false, 0, 0, 1, 100, true},
        {"model view 2 alive", false, 0, 2, 0, 1, false},
        {"model view 2 dead", false, 0, 2, 0, 0, true},
    };
    wqWeapon* gun = OwnedWeapon("weaponobj_gun");
    zkAnimatedEntity* world = gun->GetWorldModel();
    ASSERT_NE(world, nullptr);
    for (const shadowCase_t& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedCVarValue shadow(g_showPlayerShadow, c.playerShadow);
        ScopedCVarValue modelView(pm_modelView, c.modelView);
        ScopedCVarValue thirdPerson(pm_thirdPerson, c.thirdPerson);
        gameLocal.isMultiplayer = c.multiplayer;
        player->health = c.health;
        // Neither outcome can give -7, so a value left unwritten by the update fails in both
        // directions.
        world->renderEntity.shadowHiddenInViewID = -7;
        gun->UpdateScript(true);
        gameLocal.isMultiplayer = false;
        // View numbers are the entity number plus one, which leaves 0 free to mean that the shadow
        // is hidden in no view.
        EXPECT_EQ(world->renderEntity.shadowHiddenInViewID, c.shown ? 0 : player->entityNumber + 1);
    }
    player->health = 100;
}

// An open portal is solid to the eye trace, yet the trace counts it as no hit: the crosshair never marks it. Every
// entity's box reports all contents bits, the portals' among them, so only the entity hit tells a portal: a body in
// front is what the crosshair marks.
TEST_F(GameWeapon, TheEyeTraceSeesNoHitOnAnOpenPortalAndMarksABody) {
    wqWeapon* gun = OwnedWeapon("weaponobj_gun");
    player->GetPhysics()->SetOrigin(zkVec3(-100, 0, -100));
    gun->GetPhysics()->SetAxis(mat3Identity);
    const zkVec3 eye = player->GetEyePosition();
    for (const char* defName : {"aim_portal", "aim_body"}) {
        SCOPED_TRACE(defName);
        // The wall is 30 units from the eye, so at 15 units the entity stands between the two. Its
        // near face is at 11 units, which is where the body is expected to stop the trace.
        zkEntity* inFront = SpawnInTheWay(defName, eye + zkVec3(15, 0, 0));
        ASSERT_NE(inFront, nullptr);
        // Makes sure that the entity can block the trace at all. Without it, a portal that the
        // trace simply passed by would look the same as one that was met and not counted.
        ASSERT_NE(inFront->GetPhysics()->GetContents() & wqWeapon::EYE_TRACE_MASK, 0) << "in the way of the trace";
        gun->UpdateEyeTrace();
        if (inFront->IsType(wqPortal::Type)) {
            // The wall behind the portal is not reported either. The trace is not carried on past
            // the portal but given back as if it had run its full length through empty space.
            EXPECT_EQ(gun->GetEyeTrace().fraction, 1.0f);
            EXPECT_TRUE(gun->GetEyeTrace().endpos.Compare(eye + zkVec3(wqWeapon::EYE_TRACE_LENGTH, 0, 0), 0.01f))
                << gun->GetEyeTrace().endpos.ToString();
            EXPECT_EQ(gun->GetAimedEntity(), nullptr);
        } else {
            EXPECT_NEAR(gun->GetEyeTrace().fraction * wqWeapon::EYE_TRACE_LENGTH, 11.0f, 0.5f) << "the near face";
            EXPECT_EQ(gun->GetAimedEntity(), inFront);
        }
        // Removed at once, so the portal is not still standing in front of the eye when the body
        // is tried.
        delete inFront;
    }
}

TEST_F(GameWeapon, OnlyADeclaredDropItemIsDropped) {
    wqWeapon* gun = OwnedWeapon("weaponobj_gun");
    EXPECT_TRUE(gun->HasDropItem());
    zkEntity* item = gun->SpawnDropItem(zkVec3(0, 0, 100), 500, 20000, true);
    ASSERT_NE(item, nullptr);
    // The dropped item names the weapon it came from, which is how a player who picks it up can be
    // given the right one.
    EXPECT_STREQ(item->spawnArgs.GetString("inv_weapon"), "weaponobj_gun");
    wqWeapon* other = OwnedWeapon("weaponobj_double", "double");
    EXPECT_FALSE(other->HasDropItem());
    EXPECT_EQ(other->SpawnDropItem(vec3Zero, 0, 0, false), nullptr);
}

TEST_F(GameWeapon, TheNozzleGlowFollowsTheFlashJointOnlyWithProjectileLights) {
    wqWeapon* gun = OwnedWeapon("weaponobj_gun");
    {
        // The block ends this setting before the next one begins, so the two scoped values do not
        // overlap. A handle of -1 means that no light has been added.
        const ScopedCVarValue lightsOff(g_projectileLights, 0);
        gun->UpdateNozzleGlow();
        EXPECT_EQ(gun->GetNozzleGlowHandle(), -1);
    }
    const ScopedCVarValue lightsOn(g_projectileLights, 1);
    gun->UpdateNozzleGlow();
    EXPECT_NE(gun->GetNozzleGlowHandle(), -1);
    EXPECT_FLOAT_EQ(gun->GetNozzleGlow().radiusExtents.x, 12.0f);
    EXPECT_FLOAT_EQ(gun->GetNozzleGlow().materialParms[1], 0.5f);
    // The glow is limited to the owner's own view, numbered as the entity number plus one.
    EXPECT_EQ(gun->GetNozzleGlow().lightOnlyInViewID, player->entityNumber + 1);
}

// ---- snapshots ----

class GameWeaponSnapshots : public GameWeaponWorld {
protected:
    // The weapon's snapshot bytes and their bit count.
    std::vector<uint8_t> Write(const wqWeapon* gun, int& bits) {
        std::vector<uint8_t> bytes(256);
        zkBitMsg msg;
        msg.Init(bytes.data(), static_cast<int>(bytes.size()));
        zkBitMsgDelta delta;
        // No base state is given, so every field is written in full and the tests can read or
        // change it at a fixed place.
        delta.InitWriting(nullptr, nullptr, &msg);
        gun->WriteToSnapshot(delta);
        bits = msg.GetNumBitsWritten();
        // Cut down to the bytes really used, because Read takes the length of the vector as the
        // length of the message.
        bytes.resize(static_cast<size_t>(msg.GetSize()));
        return bytes;
    }
    void Read(wqWeapon* gun, std::vector<uint8_t>& bytes) {
        zkBitMsg msg;
        msg.Init(bytes.data(), static_cast<int>(bytes.size()));
        // Init by itself makes an empty message around the buffer. The size has to be set before
        // reading, or there would be nothing to read.
        msg.SetSize(static_cast<int>(bytes.size()));
        zkBitMsgDelta delta;
        delta.InitReading(nullptr, nullptr, &msg);
        gun->ReadFromSnapshot(delta);
    }
};

TEST_F(GameWeaponSnapshots, AWeaponWithoutAnAlternateFireWritesAZeroBlockAndCapsTheClip) {
    player->inventory.ammo[SHELLS] = 200;
    wqWeapon* gun = OwnedWeapon("weaponobj_gun");
    // The clip starts at 8, so this takes it to -92. A signed field of seven bits holds -64 to 63,
    // and the sender has to stop at the limit, or the value would wrap into a wrong one.
    gun->GetFireController()->AddToClip(-100);
    int bits = 0;
    std::vector<uint8_t> bytes = Write(gun, bits);
    zkBitMsg msg;
    msg.Init(bytes.data(), static_cast<int>(bytes.size()));
    msg.SetSize(static_cast<int>(bytes.size()));
    EXPECT_EQ(msg.ReadBits(32), gameLocal.HandleOf(player));
    EXPECT_EQ(msg.ReadBits(32), gameLocal.HandleOf(gun->GetWorldModel()));
    EXPECT_EQ(msg.ReadBits(32), gameLocal.HandleOf(gun));
    EXPECT_EQ(msg.ReadBits(32), gameLocal.HandleOf(player));
    EXPECT_EQ(msg.ReadBits(-7), -64) << "a clip below the field's range is sent as its limit";
    // The alternate controller's two handles and its clip are sent as zeros, not left out, so the
    // reader finds the fields after them in the same place whether or not the weapon has one.
    for (int i = 0; i < 2; i++) {
        EXPECT_EQ(msg.ReadBits(32), 0);
    }
    EXPECT_EQ(msg.ReadBits(7), 0);
    EXPECT_EQ(msg.ReadBits(1), 0) << "not aside";
    // Two handles, then 32 + 32 + 7 = 71 bits for each controller, then the aside bit make 207.
    // More may follow, so this is only a lower bound.
    EXPECT_GE(bits, 32 + 32 + 71 + 71 + 1);
}

TEST_F(GameWeaponSnapshots, AWeaponWhoseOwnerIsNotKnownYetWaitsForIt) {
    player->inventory.ammo[SHELLS] = 20;
    wqWeapon* sent = OwnedWeapon("weaponobj_gun", "sent");
    // Puts a state other than the default into the message, so the copy's aside flag below must
    // have come from the snapshot.
    sent->PutAside();
    int bits = 0;
    std::vector<uint8_t> bytes = Write(sent, bits);
    // The owner's handle in the message names no live entity.
    bytes[0] ^= 0x01;
    // The owner's handle is the first field, so changing bits in its first two bytes alters
    // nothing but the owner.
    bytes[1] ^= 0x40;
    wqWeapon* copy = SpawnWeapon("weaponobj_gun", "copy");
    EXPECT_EQ(ErrorOf([&] { Read(copy, bytes); }), "");
    EXPECT_EQ(copy->GetWeaponDecl(), nullptr) << "nothing is set up without the owner";
    // Written again, since the first set of bytes was changed. The same copy must now accept it,
    // which shows that the refused owner left nothing behind that blocks a later set-up.
    bytes = Write(sent, bits);
    Read(copy, bytes);
    EXPECT_EQ(copy->GetOwner(), player);
    ASSERT_NE(copy->GetWeaponDecl(), nullptr) << "set up from its own class name";
    EXPECT_EQ(copy->AmmoInClip(), sent->AmmoInClip());
    EXPECT_EQ(ScriptBool(copy, "WEAPON_ASIDEWEAPON"), 1);
    // A game frame after the accepted snapshot runs the copy's state machine.
    Frame(copy);
    EXPECT_EQ(ScriptFloat(copy, "raises"), 1.0f);
}

// The weapon removes its world model, so a handle naming an entity of any
// other class is no world model: not the weapon itself, another weapon or
// the player.
TEST_F(GameWeaponSnapshots, AWorldModelThatIsNoWorldModelKeepsTheOldOne) {
    player->inventory.ammo[SHELLS] = 20;
    wqWeapon* sent = OwnedWeapon("weaponobj_gun", "sent");
    wqWeapon* copy = SpawnWeapon("weaponobj_gun", "copy");
    // The copy already has a world model of its own before it gets an owner, so there is something
    // to keep when the message names an unsuitable one.
    const zkAnimatedEntity* own = copy->GetWorldModel();
    ASSERT_NE(own, nullptr);
    const struct {
        const char* what;
        const zkEntity* named;
    } cases[] = {{"the weapon itself", copy}, {"another weapon", sent}, {"the player", player}};
    for (const auto& c : cases) {
        int bits = 0;
        std::vector<uint8_t> bytes = Write(sent, bits);
        // The world model's handle is the second 32-bit field, low byte first.
        const uint32_t handle = static_cast<uint32_t>(gameLocal.HandleOf(c.named));
        for (int i = 0; i < 4; i++) {
            // Four bytes are skipped for the owner's handle. A handle of 0x00012345 is stored as
            // 45, 23, 01, 00, which is the order in which the message reads it back.
            bytes[static_cast<size_t>(4 + i)] = static_cast<uint8_t>(handle >> (8 * i));
        }
        Read(copy, bytes);
        EXPECT_EQ(copy->GetWorldModel(), own) << c.what;
    }
}

// ---- saves ----

TEST_F(GameWeapon, ASaveGameKeepsTheWeaponsStateAndControllers) {
    player->inventory.ammo[SHELLS] = 20;
    wqWeapon* gun = OwnedWeapon("weaponobj_gun");
    Frame(gun);
    gun->GetFireController()->AddToClip(-3);
    // An end time in the future is compared with the clock after the load, so the check covers the
    // kick and the restored game time together.
    gun->muzzleKickEnd = gameLocal.time + 77;
    const int status = gun->GetStatus();
    ASSERT_EQ(LoadGameBytes("maps/gunroom", &renderWorld, &soundWorld, SaveGameBytes()), "");
    auto* restored = static_cast<wqWeapon*>(gameLocal.FindEntity("gun"));
    ASSERT_NE(restored, nullptr);
    // Loading builds new entities, so the fixture's player pointer has to be renewed before
    // anything below uses it.
    player = static_cast<wqPlayer*>(gameLocal.GetLocalPlayer());
    EXPECT_EQ(restored->GetOwner(), player);
    EXPECT_EQ(restored->GetStatus(), status);
    EXPECT_EQ(restored->GetState(), "Raise");
    ASSERT_NE(restored->GetWeaponDecl(), nullptr);
    EXPECT_STREQ(restored->GetWeaponDecl()->GetName(), "weaponobj_gun");
    ASSERT_NE(restored->GetFireController(), nullptr);
    // The clip held 8 with 20 shells at hand, and three were taken out before the save. An answer
    // of 8 would mean that the load had filled the clip again.
    EXPECT_EQ(restored->AmmoInClip(), 5);
    EXPECT_EQ(restored->GetFireController()->GetBarrelJoints().Num(), 1);
    EXPECT_EQ(restored->muzzleKickEnd, gameLocal.time + 77);
    EXPECT_EQ(restored->GetNozzleGlowHandle(), -1) << "the light is added again by the next update";
    restored->RaiseWeapon();
    EXPECT_EQ(ScriptBool(restored, "WEAPON_RAISEWEAPON"), 1) << "the script fields are bound again";
    restored->ProcessEvent(Event("fireProjectiles"));
    EXPECT_EQ(player->inventory.ammo[SHELLS], 19) << "the restored controller fires from its owner";
}

// A view weapon's physics takes the muzzle kick from the weapon it belongs
// to. A save naming another weapon there fails the load: taken, the kick was
// asked of that weapon every step, even after it was removed.
TEST_F(GameWeapon, AWeaponsPhysicsNamingAnotherWeaponFailsTheLoad) {
    wqWeapon* gun = OwnedWeapon("weaponobj_gun");
    wqWeapon* spare = OwnedWeapon("weaponobj_gun", "spare");
    auto* physics = static_cast<wqPhysics_StaticWeapon*>(gun->GetPhysics());
    ASSERT_EQ(physics->GetWeapon(), gun);
    // SetOwners takes the weapon from whatever the physics belongs to at that moment, and SetSelf
    // does not change it afterwards. Naming the spare, setting the owners and then going back to
    // the gun leaves the physics with the gun as its entity and the spare as its weapon.
    physics->SetSelf(spare);
    physics->SetOwners(player);
    physics->SetSelf(gun);
    ASSERT_EQ(physics->GetWeapon(), spare);
    const std::string foreign = SaveGameBytes();
    // With the gun as its entity again, setting the owners once more puts the right weapon back.
    // Both saves are made before either load, because a load replaces the entities these pointers
    // name.
    physics->SetOwners(player);
    ASSERT_EQ(physics->GetWeapon(), gun);
    const std::string saved = SaveGameBytes();

    const std::string error = LoadGameBytes("maps/gunroom", &renderWorld, &soundWorld, foreign);
    // The load has to fail with its own message. Any other error would mean that the save was
    // refused for a reason this test is not about.
    EXPECT_NE(error.find("names another weapon"), std::string::npos) << error;
    ASSERT_EQ(LoadGameBytes("maps/gunroom", &renderWorld, &soundWorld, saved), "");
    auto* loaded = static_cast<wqWeapon*>(gameLocal.FindEntity("gun"));
    ASSERT_NE(loaded, nullptr);
    auto* loadedPhysics = static_cast<wqPhysics_StaticWeapon*>(loaded->GetPhysics());
    EXPECT_EQ(loadedPhysics->GetWeapon(), loaded);
    EXPECT_EQ(loadedPhysics->GetPlayer(), gameLocal.GetLocalPlayer());
    // With the spare gone, a reference to it left in the physics would be used by the step below,
    // so the test reaches the case it is meant for.
    delete gameLocal.FindEntity("spare");
    // The kick is made to last beyond the evaluated time, so the physics really asks its weapon
    // for it during the step.
    loaded->muzzleKickEnd = gameLocal.time + 50;
    loadedPhysics->Evaluate(16, gameLocal.time + 16);
    PlayAfterLoad();
}

}  // namespace
}  // namespace gameweapontest
