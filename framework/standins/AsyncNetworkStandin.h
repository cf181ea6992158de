#ifndef FRAMEWORK_STANDINS_ASYNCNETWORKSTANDIN_H
#define FRAMEWORK_STANDINS_ASYNCNETWORKSTANDIN_H

// Stand-in until asynchronous networking exists: the part of the async
// network that start-up, the frame and shutdown call, with no server and no
// client, and the network system handed to the game module. Asynchronous
// networking replaces this file with its own classes and objects.

class zkAsyncNetwork {
public:
    virtual ~zkAsyncNetwork() = default;

    virtual void Init() = 0;
    virtual void Shutdown() = 0;
    virtual void RunFrame() = 0;
    virtual bool IsServerActive() const = 0;
    virtual bool IsClientActive() const = 0;
    // Opens the server's UDP port; false when none could be opened.
    virtual bool OpenServerPort() = 0;
    // Drops every client and stops the server when it runs.
    virtual void KillServer() = 0;
    // Clears the async client's state.
    virtual void ShutdownClient() = 0;
};

class zkBitMsg;

// The network services offered to the game module. Without a network layer
// nothing is sent and no packet ever arrives late.
class zkNetworkSystem {
public:
    virtual ~zkNetworkSystem() = default;

    // clientNum -1 sends to every client.
    virtual void ServerSendReliableMessage(int /*clientNum*/, const zkBitMsg& /*msg*/) {}
    virtual void ClientSendReliableMessage(const zkBitMsg& /*msg*/) {}
    // Milliseconds since the client last heard from its server.
    virtual int ClientGetTimeSinceLastPacket() { return 0; }
};

extern zkAsyncNetwork* asyncNetwork;
extern zkNetworkSystem* networkSystem;

#endif
