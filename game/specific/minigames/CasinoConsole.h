#ifndef GAME_SPECIFIC_CASINOCONSOLE_H
#define GAME_SPECIFIC_CASINOCONSOLE_H

// What the card and slot consoles do alike with their GUI and the world:
// the bet step the GUI asks for, a decided game's sound and credit goal, and
// the cards as their GUIs show them.

#include "game/specific/minigames/CasinoRules.h"

class zkEntity;
class zkUserInterface;

namespace wqCasinoConsole {

// The GUI's integer "increment"; 1 for a console without a GUI.
int BetIncrement(const zkEntity& console);
// Starts the game's sound and, when the goal was reached, fires the
// console's targets with the local player as activator.
void PlayResult(zkEntity& console, const wqCasinoResult& result, bool broadcast);
void PlaySound(zkEntity& console, const char* key, bool broadcast);
// The text a card shows for its letter: "10" for the ten.
const char* CardText(char letter, char (&buffer)[2]);
// Writes the state into the GUI, then redraws it at the game time and runs
// "Update" on every GUI of the console.
void FinishView(zkEntity& console, zkUserInterface& gui);

}  // namespace wqCasinoConsole

#endif
