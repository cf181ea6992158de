#ifndef GAME_GAMESYS_SPAWNREFUSAL_H
#define GAME_GAMESYS_SPAWNREFUSAL_H

class zkClass;

// Called by a Spawn function that will not have its object in the game:
// queues the object's immediate removal and stops the spawn chain there, so
// the Spawn functions of the classes derived from the refusing one do not run.
void RefuseSpawn(zkClass& object);

#endif
