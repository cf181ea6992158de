// The lagometer through the built module: every snapshot a client reads
// paints a column and uploads the picture over the renderer's image, until
// an upload fails and the lagometer switches itself off.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "baselib/message/BitMsg.h"
#include "baselib/text/LangDict.h"
#include "framework/CVarSystem.h"
#include "tests/game/host/GameHost.h"
#include "tests/support/NullRenderSystem.h"

namespace {

// Records the uploads and answers them as told.
class UploadRecordingRenderSystem : public zkNullRenderSystem {
public:
    bool accept = true;
    std::vector<std::string> uploads;
    std::vector<int> newestLeadPixel;  // green of column 63, row 8 of each upload
    bool UploadImage(const char* name, const uint8_t* data, int width, int height) override {
        uploads.push_back(std::string(name) + " " + std::to_string(width) + "x" + std::to_string(height));
        newestLeadPixel.push_back(data[(8 * 64 + 63) * 4 + 1]);
        return accept;
    }
};

class NetDiagnosticsHost : public GameHostTest {
protected:
    void SetUp() override {
        GameHostTest::SetUp();
        // A client entering shows the rules' notices through the language table, as the engine always has one.
        hostCommon.languageDict = &language;
    }

    zkLangDict language;
    FakeRenderWorld renderWorld;
    FakeSoundWorld soundWorld;
    UploadRecordingRenderSystem render;
};

TEST_F(NetDiagnosticsHost, TheLagometerIsUploadedWithEverySnapshotUntilAnUploadFails) {
    TestHost().fileSystem.AddFile("maps/tiny.map", testenvironment::ReadTestData("game/maps/tiny.map"));
    renderWorld.areaGroups = {0, 0, 1, 1};
    hostRenderSystem = &render;
    StartGame();
    game->InitFromMap("maps/tiny", &renderWorld, &soundWorld, true, false, 0);
    game->ServerClientConnect(0, "guid0");
    game->ServerClientEnter(0);
    // The server's snapshot for client 0, read back by the same module as that client.
    std::vector<uint8_t> snapshot(16384);
    zkBitMsg out;
    out.Init(snapshot.data(), static_cast<int>(snapshot.size()));
    game->ServerWriteSnapshot(0, 1, out, nullptr, 0);
    const int size = out.GetSize();
    auto read = [&](int sequence, int aheadOfServer) {
        std::vector<uint8_t> copy(snapshot);
        zkBitMsg in;
        in.Init(copy.data(), static_cast<int>(copy.size()));
        in.SetSize(size);
        game->ClientReadSnapshot(0, sequence, sequence, sequence * 16, 0, aheadOfServer, in);
    };

    read(1, 16);
    EXPECT_TRUE(render.uploads.empty()) << "off by default";
    cvars->SetBool("net_clientLagOMeter", true, 0);
    read(2, 16);
    EXPECT_EQ(render.uploads, (std::vector<std::string>{"textures/sfx/lagometer.tga 64x64"}));
    EXPECT_EQ(render.newestLeadPixel, (std::vector<int>{255})) << "16 ms ahead paints rows 8 and 9 green";

    render.accept = false;
    hostCommon.Clear();
    read(3, 0);
    EXPECT_EQ(render.uploads.size(), 2u);
    EXPECT_NE(hostCommon.Output().find("lagometer: UploadImage failed. turning off net_clientLagOMeter\n"),
              std::string::npos);
    EXPECT_FALSE(cvars->GetBool("net_clientLagOMeter"));
    read(4, 0);
    EXPECT_EQ(render.uploads.size(), 2u);
    game->MapShutdown();
}

}  // namespace
