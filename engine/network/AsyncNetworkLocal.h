#ifndef ENGINE_NETWORK_ASYNCNETWORKLOCAL_H
#define ENGINE_NETWORK_ASYNCNETWORKLOCAL_H

// The network's front: the master-server table, the console commands, the
// per-frame run of the async client and then the server, and the questions
// the rest of the engine asks.

#include "framework/AsyncNetwork.h"
#include "framework/CVar.h"
#include "sys/Sys.h"

constexpr int MAX_MASTER_SERVERS = 5;

class zkAsyncNetworkLocal : public zkAsyncNetwork {
public:
    void Init() override;
    void Shutdown() override;
    void RunFrame() override;
    bool IsServerActive() const override;
    bool IsClientActive() const override;
    bool OpenServerPort() override;
    void KillServer() override;
    void ShutdownClient() override;
    void SetCheatsAllowed(bool allowed) override;
    void ServerPacifierUpdate() override;
    int LocalViewClient() const override;
    void StatsLines(zkList<zkStr>& lines) const override;

    // False when the entry is empty or its name did not resolve.
    static bool GetMasterAddress(int index, netAdr& out);
    static bool CheatsAllowed();
    static void ExecuteSessionCommand(const char* text);

private:
    struct Master {
        zkCVar* var = nullptr;
        netAdr address{};
        bool resolved = false;
    };
    static Master masters[MAX_MASTER_SERVERS];
};

#endif
