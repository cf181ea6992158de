#ifndef FRAMEWORK_NETWORKSYSTEM_H
#define FRAMEWORK_NETWORKSYSTEM_H

// The network services the engine hands to the game module (the sixth
// pointer of gameAPIImports_t). Both deliverables compile this header and
// the module calls it by virtual-table slot, so the declared order is a
// binary contract: never reorder, insert or remove an operation. The
// reserved slots keep their positions.
//
// The bodies here are the answers with neither a server nor a client
// running; the engine's implementation forwards to whichever side is active.

#include "framework/input/UsercmdGen.h"

class zkBitMsg;

class zkNetworkSystem {
public:
    virtual ~zkNetworkSystem() = default;                                                            // 0

    virtual int AllocateClientSlotForBot(const char* /*name*/, int /*maxPlayers*/) { return -1; }     // 1
    virtual int SetBotUserCommand(int /*clientNum*/, int /*frame*/, const userCommand_t& /*cmd*/) {    // 2
        return -1;
    }
    virtual int ReservedInt3() { return 0; }                                                          // 3
    // clientNum -1 sends to every client in the game.
    virtual void ServerSendReliableMessage(int /*clientNum*/, const zkBitMsg& /*msg*/) {}             // 4
    virtual void ServerSendReliableMessageExcluding(int /*clientNum*/, const zkBitMsg& /*msg*/) {}    // 5
    virtual int ServerGetClientPing(int /*clientNum*/) { return 0; }                                  // 6
    virtual int ServerGetClientPrediction(int /*clientNum*/) { return 0; }                            // 7
    virtual int ServerGetClientTimeSinceLastPacket(int /*clientNum*/) { return 0; }                   // 8
    virtual int ServerGetClientTimeSinceLastInput(int /*clientNum*/) { return 0; }                    // 9
    virtual int ServerGetClientOutgoingRate(int /*clientNum*/) { return 0; }                          // 10
    virtual int ServerGetClientIncomingRate(int /*clientNum*/) { return 0; }                          // 11
    virtual float ServerGetClientIncomingPacketLoss(int /*clientNum*/) { return 0.0f; }               // 12
    virtual void ClientSendReliableMessage(const zkBitMsg& /*msg*/) {}                                // 13
    virtual int ClientGetPrediction() { return 0; }                                                   // 14
    // Milliseconds since the client last heard from its server.
    virtual int ClientGetTimeSinceLastPacket() { return 0; }                                          // 15
    virtual int ClientGetOutgoingRate() { return 0; }                                                 // 16
    virtual int ClientGetIncomingRate() { return 0; }                                                 // 17
    virtual float ClientGetIncomingPacketLoss() { return 0.0f; }                                      // 18
    // A text buffer that the next call overwrites; empty when nothing runs.
    virtual const char* GetServerAddress() { return ""; }                                             // 19
    virtual int ReservedInt20() { return 0; }                                                         // 20
    virtual void ReservedVoid21() {}                                                                  // 21
    virtual void ReservedVoid22() {}                                                                  // 22
    virtual void SetLoadingScreenInfo(const char* /*message*/) {}                                     // 23
    virtual void SetLoadingScreenIcons(const char* /*imageName*/) {}                                  // 24
    virtual int ReservedInt25() { return 0; }                                                         // 25
    virtual void ReservedVoid26() {}                                                                  // 26
    virtual int ReservedInt27() { return 0; }                                                         // 27
    virtual int ReservedInt28() { return 0; }                                                         // 28
    virtual int ReservedInt29() { return 0; }                                                         // 29
    virtual void ReservedVoid30() {}                                                                  // 30
    virtual bool ReservedBool31() { return false; }                                                   // 31
    virtual void ReservedVoid32() {}                                                                  // 32
    virtual bool ReservedBool33() { return false; }                                                   // 33
    virtual bool ReservedBool34() { return false; }                                                   // 34
    virtual void ReservedVoid35() {}                                                                  // 35
    virtual void ReservedVoid36() {}                                                                  // 36
    virtual int ReservedInt37() { return 0; }                                                         // 37
    virtual int ReservedInt38() { return 0; }                                                         // 38
    virtual int ReservedInt39() { return 0; }                                                         // 39
    virtual int ReservedInt40() { return 0; }                                                         // 40
    virtual int ReservedInt41() { return 0; }                                                         // 41
};

extern zkNetworkSystem* networkSystem;

#endif
