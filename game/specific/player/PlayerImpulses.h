#ifndef GAME_SPECIFIC_PLAYER_PLAYERIMPULSES_H
#define GAME_SPECIFIC_PLAYER_PLAYERIMPULSES_H

// The game's impulses on top of the base player's that its class does not
// name (the lighter and the spirit walk are the player's own): weapon
// cycling and the quick throw of the held crawler.

constexpr int IMPULSE_NEXT_WEAPON = 14;
constexpr int IMPULSE_PREV_WEAPON = 15;
constexpr int IMPULSE_CRAWLER_THROW = 25;

#endif
