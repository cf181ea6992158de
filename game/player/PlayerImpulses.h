#ifndef GAME_PLAYER_PLAYERIMPULSES_H
#define GAME_PLAYER_PLAYERIMPULSES_H

// The impulses of a user command that the base player acts on, besides the
// ready toggle and the centre view its class names: the weapon numbers, the
// reload, the team, spectator and vote keys and getting into a vehicle.

constexpr int IMPULSE_WEAPON_FIRST = 1;
constexpr int IMPULSE_WEAPON_LAST = 12;
constexpr int IMPULSE_RELOAD = 13;
constexpr int IMPULSE_TOGGLE_TEAM = 20;
constexpr int IMPULSE_TOGGLE_SPECTATE = 22;
constexpr int IMPULSE_VOTE_YES = 28;
constexpr int IMPULSE_VOTE_NO = 29;
constexpr int IMPULSE_USE_VEHICLE = 40;

#endif
