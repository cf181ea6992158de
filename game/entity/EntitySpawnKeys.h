#ifndef GAME_ENTITYSPAWNKEYS_H
#define GAME_ENTITYSPAWNKEYS_H

// The two readers that turn spawn arguments into what the renderer and the
// sound system consume. They read only the dictionary and write only the
// record (cleared first), so tools call them as well as entity spawning.

class zkDict;
struct renderEntity_t;
struct refSound_t;

void SpawnArgsToRenderEntity(const zkDict& args, renderEntity_t& renderEntity);
void SpawnArgsToRefSound(const zkDict& args, refSound_t& refSound);

#endif
