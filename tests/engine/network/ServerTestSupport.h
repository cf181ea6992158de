#ifndef TESTS_ENGINE_NETWORK_SERVERTESTSUPPORT_H
#define TESTS_ENGINE_NETWORK_SERVERTESTSUPPORT_H

// An async server on a clock the test drives, with a recording stub game, a
// file system with a pure list, a common object whose print redirection
// works, and a raw UDP peer that speaks the out-of-band protocol.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "baselib/text/LangDict.h"
#include "engine/network/AsyncServer.h"
#include "engine/network/ServerHost.h"
#include "framework/Game.h"
#include "tests/engine/network/NetworkTestSupport.h"
#include "tests/engine/network/ServerDoubles.h"

// Print redirection as the engine does it: the buffer fills, is flushed,
// fills again.
class RedirectingCommon : public zkTestCommon {
public:
    void BeginPrintRedirect(char* buffer, int size, void (*flush)(char*)) override {
        redirect = buffer;
        redirectSize = size;
        redirectFlush = flush;
        redirect[0] = '\0';
    }
    void EndPrintRedirect() override {
        if (redirect != nullptr && redirect[0] != '\0') {
            redirectFlush(redirect);
        }
        redirect = nullptr;
    }
    void VPrintf(const char* fmt, va_list args) override {
        if (redirect == nullptr) {
            zkTestCommon::VPrintf(fmt, args);
            if (afterPrint) {
                afterPrint();
            }
            return;
        }
        char text[8192];
        vsnprintf(text, sizeof(text), fmt, args);
        const size_t used = std::strlen(redirect);
        if (used + std::strlen(text) > static_cast<size_t>(redirectSize) - 1) {
            redirectFlush(redirect);
            redirect[0] = '\0';
        }
        zkStr::Append(redirect, redirectSize, text);
    }
    void Printf(const char* fmt, ...) override {
        va_list args;
        va_start(args, fmt);
        VPrintf(fmt, args);
        va_end(args);
    }
    zkLangDict* Dict() { return languageDict; }

    char* redirect = nullptr;
    int redirectSize = 0;
    void (*redirectFlush)(char*) = nullptr;
    // Runs after every print that is not redirected, as the engine's print refreshes the loading screen.
    std::function<void()> afterPrint;
};

// A decoded out-of-band datagram.
struct OOBPacket {
    std::string name;
    OwnedMsg body;
};

class AsyncServerTest : public FrameworkTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Sends an out-of-band message from the speaker; `fill` writes its fields.
    template <class Fill>
    void PeerSend(const char* name, Fill fill) {
        OwnedMsg msg;
        msg.msg.WriteBits(-1, -16);
        msg.msg.WriteString(name);
        fill(msg.msg);
        speaker->SendPacket(server->GetBoundAddress(), msg.msg.GetReadData(), msg.msg.GetSize());
    }
    // Lets the server handle what is waiting (as its frame does).
    void Pump();
    // The out-of-band answers that reached the peer.
    std::vector<std::unique_ptr<OOBPacket>> PeerReceive();
    // challenge -> connect from the peer, answered; the slot number or -1.
    int ConnectPeer(int clientId, int* challengeOut = nullptr);
    int Challenge(int clientId);
    bool Printed(const std::string& line) const;

    std::unique_ptr<zkAsyncServer> server;
    zkAsyncServer* savedServer = nullptr;
    zkServerHost* savedHost = nullptr;
    zkGame* savedGame = nullptr;
    zkFileSystem* savedFileSystem = nullptr;
    zkDeclManager* savedDecls = nullptr;
    zkCommon* savedCommon = nullptr;
    ClockServerHost host;
    RecordingGame stubGame;
    PureFileSystem files;
    RedirectingCommon printer;
    zkLangDict language;
    zkPort peer;
    // The port the out-of-band helpers send and receive on.
    zkPort* speaker = &peer;
};

#endif
