/*
 * Connects the async server to the running engine by passing each call on to the session or the
 * system layer, with no state of its own. The dictionaries come back by reference, so a change the
 * server makes is a change to the session's spawn info.
 */
#include "engine/network/ServerHost.h"

#include "engine/session/SessionLocal.h"
#include "sys/info/SystemInfo.h"
#include "sys/threads/Threads.h"

namespace {

class zkSessionServerHost : public zkServerHost {
public:
    zkDict& ServerInfo() override { return sessionLocal.spawnInfo.serverInfo; }
    zkDict& SyncedCVars() override { return sessionLocal.spawnInfo.syncCvars; }
    zkDict& UserInfo(int clientNum) override { return sessionLocal.spawnInfo.clientUserInfo[clientNum]; }
    void StopSession() override { session->Stop(); }
    void LoadMap() override { sessionLocal.ExecuteMapChange(false); }
    int Milliseconds() override { return Sys_Milliseconds(); }
    void Sleep(int milliseconds) override { Sys_SleepMs(milliseconds); }
};

zkSessionServerHost sessionServerHost;

}  // namespace

zkServerHost* serverHost = &sessionServerHost;
