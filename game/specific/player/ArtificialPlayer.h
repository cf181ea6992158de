#ifndef GAME_SPECIFIC_PLAYER_ARTIFICIALPLAYER_H
#define GAME_SPECIFIC_PLAYER_ARTIFICIALPLAYER_H

// The multiplayer bot: a player whose user command the game writes itself.
// Each frame it aims at the nearest visible living enemy within reach and
// fires at random; without one it runs forward, turns at random when a wall
// blocks it and crouches on a random timer. With every weapon spent it kills
// itself to come back armed. The rest is the game player's.
// Its command travels in its snapshot, so clients predict it as they predict
// their own player.

#include "game/ai/PVS.h"
#include "game/specific/player/Player.h"

class wqArtificialPlayer : public wqPlayer {
    ZK_CLASS_PROTOTYPE(wqArtificialPlayer)

public:
    static constexpr float ENEMY_RANGE = 4096.0f;
    static constexpr float BLOCK_PROBE = 64.0f;
    static constexpr int CROUCH_TOGGLE_MS = 4000;

    // Fills its slot's user info with the bot defaults (not modifiable) and picks its model.
    void Spawn();
    void Think() override;
    // Predicts with the command its last snapshot carried.
    void ClientPredictionThink() override;
    void WriteToSnapshot(zkBitMsgDelta& msg) const override;
    void ReadFromSnapshot(zkBitMsgDelta& msg) override;

    // The nearest visible living enemy among the clients, null for none.
    zkPlayer* FindEnemy();
    // True when the bot carries weapons and none of them has a shot left.
    bool OutOfAmmunition();

    // The bot's current command; on a client, the one its last snapshot carried.
    userCommand_t botCommand = {};
    // The wandering bot's crouch toggle and when it flips next.
    bool botCrouch = false;
    int botCrouchToggleTime = 0;

private:
    // Writes this frame's decisions into the bot's slot of the game's command array.
    void DecideCommand();
    bool BlockedAhead(const zkAngles& angles) const;
    bool CandidateVisible(zkEntity* candidate, pvsHandle_t pvsHandle);
};

#endif
