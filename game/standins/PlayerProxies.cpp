/*
 * Registers the bot class and, at spawn, applies default user info to the client slot matching its
 * entity number.
 */
#include "game/standins/PlayerProxies.h"

#include "game/GameLocal.h"

ZK_CLASS_DECLARATION(wqPlayer, wqArtificialPlayer)
ZK_END_CLASS

void wqArtificialPlayer::Spawn() {
    if (entityNumber < 0 || entityNumber >= MAX_CLIENTS) {
        return;
    }
    zkDict info;
    zkGameLocal::SetDefaultUserInfo(info, entityNumber);
    gameLocal.SetClientUserInfo(entityNumber, info, gameLocal.isClient, false);
}
