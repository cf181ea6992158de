#ifndef GAME_STANDINS_PLAYER_H
#define GAME_STANDINS_PLAYER_H

// Stand-ins for the game's own player until the game-specific player issue
// builds it: it turns its view by its user commands and moves through its
// player physics each tic; its possession, dialog sound, hands and vehicles
// are not built, so their switches are only noted.

#include "game/Player.h"
#include "game/specific/player/CameraInterpolator.h"

class wqPlayer : public zkPlayer {
    ZK_CLASS_PROTOTYPE(wqPlayer)

public:
    void Spawn();
    // Takes the command, controls, legs, movement, flags and view in the game's order.
    void Think() override;
    // (Re)initialises the player, then places the body and the view at the spawn point.
    void SpawnToPoint(const zkVec3& origin, const zkAngles& angles) override;
    // Shows the body (the base player leaves showing to the game's player).
    void Show() override { zkActor::Show(); }
    // Moves the body and turns the view to the angles.
    void Teleport(const zkVec3& origin, const zkAngles& angles, zkEntity* destination) override;
    // The view angles from the command and the delta angles, pitch held to the cvar limits.
    void UpdateViewAngles() override;
    // Runs the physics with the command and the view angles for the tic's milliseconds.
    void Move() override;
    // The box keeps upright under a rotating pusher while the physics says so.
    bool ActorQuery157() const override { return physicsObj.GetAuxFlag(); }
    // Spirit walking is not built: it is on only while the flag is set, and never while possessed.
    bool IsSpiritWalking() const { return spiritWalking && !possessed; }
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    bool IsPossessed() const { return possessed; }
    void UnlockWeapon(int weaponNum) { unlockedWeapons = weaponNum; }
    void SpawnPossessedVersion() override { possessed = true; }
    void Unpossess() { possessed = false; }
    void StartDialogMode() { dialogMode = true; }
    void EndDialogMode() { dialogMode = false; }
    void PrintHandInfo() const;
    void EnterVehicle(zkEntity* newVehicle) override { vehicle = newVehicle; }
    void EjectVehicle() { vehicle = nullptr; }
    bool IsPiloting() const { return vehicle != nullptr; }
    bool InVehicle() const override { return IsPiloting(); }
    // The player does not reorient to gravity yet, so its local view is its view.
    const zkAngles& GetLocalViewAngles() const { return viewAngles; }
    // Whether the position lies within the view cone around the view direction.
    bool IsPositionNearEye(const zkVec3& position) const;

    bool healthGiven = false;        // the HUD's one-shot health pulse
    bool spiritPowerGiven = false;   // the HUD's one-shot spirit-power pulse
    int unlockedWeapons = 0;         // -1 once every weapon is unlocked
    bool possessed = false;
    bool dialogMode = false;
    bool reorientEnabled = false;
    zkVec3 gravity = zkVec3(0.0f, 0.0f, -1066.0f);
    zkEntity* vehicle = nullptr;
    bool spiritWalking = false;
    bool deathWalking = false;
    int stateBits = 1;               // bit 0: the physics may look for wall-walk ground
    float viewConeCosine = 1.0f;     // the cone IsPositionNearEye accepts; 1 accepts every position
    wqCameraInterpolator cameraInterpolator;

private:
    // Owner, type and rate, and the view placed at the body with nothing to blend.
    void SetUpCameraInterpolator();
    int MovementTypeNow() const;
};

// The body a player leaves while spirit walking; stand-in until spirit walking is built.
class wqSpiritProxy : public zkActor {
    ZK_CLASS_PROTOTYPE(wqSpiritProxy)
};

// A player without an engine client behind it, filling a free multiplayer
// slot; prediction never counts it as lagged.
class wqArtificialPlayer : public wqPlayer {
    ZK_CLASS_PROTOTYPE(wqArtificialPlayer)

public:
    // Fills its slot's user info with the defaults and applies it (not modifiable).
    void Spawn();
};

#endif
