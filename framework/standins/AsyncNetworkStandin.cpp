// Stand-in async network: never serves and never connects. Asked to open a
// server's port (a dedicated server) it says it cannot and ends the run as a
// failure, rather than run a server that nobody can reach.
// "net_serverDedicated" is read by the program entry, start-up and the frame.

#include "framework/standins/AsyncNetworkStandin.h"

#include <cstdlib>

#include "framework/CVar.h"
#include "framework/Common.h"

zkCVar net_serverDedicated("net_serverDedicated", "0", CVAR_SYSTEM | CVAR_SERVERINFO | CVAR_INTEGER,
                           "1 = text console dedicated server, 2 = graphical dedicated server", 0, 2,
                           IntegerRangeArgCompletion<0, 2>);

namespace {

class zkAsyncNetworkStandin : public zkAsyncNetwork {
public:
    void Init() override {}
    void Shutdown() override {}
    void RunFrame() override {}
    bool IsServerActive() const override { return false; }
    bool IsClientActive() const override { return false; }
    bool OpenServerPort() override {
        common->FatalError("dedicated server: networking is not built yet");
        std::abort();  // a host whose fatal error returns breaks every caller's assumption
    }
    void KillServer() override {}
    void ShutdownClient() override {}
};

class zkNetworkSystemStandin : public zkNetworkSystem {};

zkAsyncNetworkStandin asyncNetworkStandin;
zkNetworkSystemStandin networkSystemStandin;

}  // namespace

zkAsyncNetwork* asyncNetwork = &asyncNetworkStandin;
zkNetworkSystem* networkSystem = &networkSystemStandin;
