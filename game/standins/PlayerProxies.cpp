#include "game/standins/PlayerProxies.h"

#include "game/GameLocal.h"

ZK_CLASS_DECLARATION(wqPlayer, wqArtificialPlayer)
ZK_END_CLASS

ZK_CLASS_DECLARATION(zkActor, wqSpiritProxy)
    ZK_EVENT(EV_Player_ProxyOrientToGravity, wqSpiritProxy::Event_OrientToGravity)
    ZK_EVENT(EV_Player_SpawnEffect, wqSpiritProxy::Event_SpawnEffect)
ZK_END_CLASS

ZK_CLASS_DECLARATION(wqSpiritProxy, wqDeathProxy)
ZK_END_CLASS

ZK_CLASS_DECLARATION(wqSpiritProxy, wqDeathWalkProxy)
ZK_END_CLASS

ZK_CLASS_DECLARATION(wqDeathProxy, wqMPDeathProxy)
    ZK_EVENT(EV_Player_MPCorpseRemove, wqMPDeathProxy::Event_MPCorpseRemove)
ZK_END_CLASS

ZK_CLASS_DECLARATION(wqSpiritProxy, wqPossessedProxy)
ZK_END_CLASS

void wqArtificialPlayer::Spawn() {
    if (entityNumber < 0 || entityNumber >= MAX_CLIENTS) {
        return;
    }
    zkDict info;
    zkGameLocal::SetDefaultUserInfo(info, entityNumber);
    gameLocal.SetClientUserInfo(entityNumber, info, gameLocal.isClient, false);
}
