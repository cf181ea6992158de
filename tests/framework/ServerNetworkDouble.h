#ifndef TESTS_FRAMEWORK_SERVERNETWORKDOUBLE_H
#define TESTS_FRAMEWORK_SERVERNETWORKDOUBLE_H

// A network that says a server is running and does nothing else, for the
// framework code that only asks which side of a game this machine is on.

#include "framework/AsyncNetwork.h"

class ServerNetworkDouble : public zkAsyncNetwork {
public:
    void Init() override {}
    void Shutdown() override {}
    void RunFrame() override {}
    bool IsServerActive() const override { return true; }
    bool IsClientActive() const override { return false; }
    bool OpenServerPort() override { return true; }
    void KillServer() override {}
    void ShutdownClient() override {}
    void SetCheatsAllowed(bool allowed) override { cheatsAllowed = allowed; }
    bool cheatsAllowed = false;
};

#endif
