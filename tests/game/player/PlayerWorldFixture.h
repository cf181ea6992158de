#ifndef TESTS_GAME_PLAYERWORLDFIXTURE_H
#define TESTS_GAME_PLAYERWORLDFIXTURE_H

// The player's cvars at the game's defaults while the holder lives (the
// test programs register none), and helpers to spawn the fixture's player
// and read its script flags.

#include <cstdlib>
#include <string>

#include "framework/CVar.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/specific/player/Player.h"

namespace playertest {

// A cvar's value for the life of the record.
class CVarRecord : public zkCVar {
public:
    CVarRecord(zkCVar& target, const char* text) : target(target) {
        name = target.GetName();
        description = "";
        internal = this;
        Set(text);
        target.SetInternalVar(this);
    }
    ~CVarRecord() override { target.SetInternalVar(&target); }
    CVarRecord(const CVarRecord&) = delete;
    CVarRecord& operator=(const CVarRecord&) = delete;

    void Set(const char* text) {
        storage = text;
        value = storage.c_str();
        parsedFloat = std::strtof(value, nullptr);
        parsedInt = static_cast<int>(parsedFloat);
    }

protected:
    void StoreString(const char* text) override { Set(text); }
    void StoreBool(bool on) override { Set(on ? "1" : "0"); }
    void StoreInteger(int number) override { Set(std::to_string(number).c_str()); }
    void StoreFloat(float number) override { Set(std::to_string(number).c_str()); }

private:
    zkCVar& target;
    std::string storage;
};

// The defaults of the cvars the player reads.
struct PlayerCVarDefaults {
    CVarRecord fov{g_fov, "90"};
    CVarRecord stamina{pm_stamina, "24"};
    CVarRecord staminaThreshold{pm_staminathreshold, "45"};
    CVarRecord staminaRate{pm_staminarate, "0.75"};
    CVarRecord walkSpeed{pm_walkspeed, "140"};
    CVarRecord runSpeed{pm_runspeed, "220"};
    CVarRecord crouchSpeed{pm_crouchspeed, "80"};
    CVarRecord spectateSpeed{pm_spectatespeed, "450"};
    CVarRecord noclipSpeed{pm_noclipspeed, "200"};
    CVarRecord bboxWidth{pm_bboxwidth, "32"};
    CVarRecord normalHeight{pm_normalheight, "74"};
    CVarRecord crouchHeight{pm_crouchheight, "38"};
    CVarRecord deadHeight{pm_deadheight, "20"};
    CVarRecord spectateBox{pm_spectatebbox, "32"};
    CVarRecord useCylinder{pm_usecylinder, "0"};
    CVarRecord normalViewHeight{pm_normalviewheight, "68"};
    CVarRecord crouchViewHeight{pm_crouchviewheight, "32"};
    CVarRecord air{pm_air, "1800"};
    CVarRecord modelView{pm_modelView, "0"};
    CVarRecord thirdPerson{pm_thirdPerson, "0"};
    CVarRecord thirdPersonDeath{pm_thirdPersonDeath, "0"};
    CVarRecord thirdPersonDeathMP{pm_thirdPersonDeathMP, "1"};
    CVarRecord stepSize{pm_stepsize, "16"};
    CVarRecord jumpHeight{pm_jumpheight, "48"};
    CVarRecord minPitch{pm_minviewpitch, "-89"};
    CVarRecord maxPitch{pm_maxviewpitch, "88"};
    CVarRecord testDeath{g_testDeath, "0"};
    CVarRecord stopTime{g_stopTime, "0"};
    CVarRecord showViewPos{g_showviewpos, "0"};
    CVarRecord nodalX{g_viewNodalX, "0"};
    CVarRecord nodalZ{g_viewNodalZ, "0"};
    CVarRecord dvTime{g_dvTime, "1"};
    CVarRecord kickTime{g_kickTime, "1"};
    CVarRecord blobTime{g_blobTime, "1"};
    CVarRecord blobSize{g_blobSize, "1"};
    CVarRecord chat{ui_chat, "0"};
    // Players go dormant out of every player's view; the fixture maps have no visibility areas.
    CVarRecord noDormancy{g_nodormant, "1"};
};

inline wqPlayer* SpawnedPlayer(int clientNum = 0) {
    gameLocal.SpawnPlayer(clientNum);
    return static_cast<wqPlayer*>(gameLocal.entities[clientNum]);
}

// The game error a spawn raises, "" when it spawns.
template <class SpawnFunction>
std::string SpawnError(SpawnFunction spawn) {
    try {
        spawn();
        return "";
    } catch (const zkException& error) {
        return error.error;
    }
}

}  // namespace playertest

#endif
