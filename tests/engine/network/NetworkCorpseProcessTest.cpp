// The body a player leaves when he is killed in a match on the arena's
// dedicated server, whichever way he looked: a peer that speaks the protocol
// itself (a program without a window cannot move its mouse) joins, turns its
// look up and then down, and the server kills it each time. The body starts
// upright in the player's facing, clear of the floor, where he stood: it
// never leans with his look into the floor, which the server would report as
// a body stuck in the world and push out.
//
// Every wait is counted in the server's game frames; the clock only bounds a
// server that stopped playing.

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

#include "game/net/NetworkState.h"
#include "tests/engine/network/NetworkTestSupport.h"
#include "tests/engine/network/ProtocolPeer.h"
#include "tests/engine/network/ServerProcessSupport.h"
#include "tests/engine/process/RunOutput.h"
#include "tests/support/TextPatterns.h"

namespace {

constexpr int START_SECONDS = 240;
// Game frames of 16 ms a step may take: the join, a death, a respawn (at the latest ten and a half seconds on).
constexpr int STEP_FRAMES = processoutput::FramesIn(60);
// Game frames the peer holds its new look before it is killed.
constexpr int LOOK_FRAMES = 30;
// A look 45 degrees off the level, an eighth of a turn, in the command's angle steps.
constexpr int16_t LOOK_STEPS = static_cast<int16_t>(USERCMD_ANGLE_STEPS / 8);
constexpr const char* NAME = "looker";
// How far from his feet the body's centre may be found across the floor.
constexpr float BODY_REACH = 8.0f;
constexpr const char* STUCK = "stuck in";
// The bodies stay for the whole test: however slowly it asks, it finds each one.
constexpr const char* BODY_LIFE_MS = "600000";

struct look_t {
    const char* way;
    int16_t pitch;
};

// The command's pitch grows downwards.
const look_t LOOKS[] = {{"up", static_cast<int16_t>(-LOOK_STEPS)}, {"down", LOOK_STEPS}};

class NetworkCorpseProcessTest : public FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        cvars->SetString("net_ip", "127.0.0.1");
        ASSERT_TRUE(peer.port.InitForPort(-1));
    }
    void TearDown() override {
        peer.port.Close();
        FrameworkTest::TearDown();
    }

    // The peer's command this frame and the server's packets in, a few times.
    void KeepLooking() {
        for (int i = 0; i < 5; i++) {
            peer.SendUsercmd(command);
            peer.Exchange(1);
        }
    }

    // Waits until the predicate holds while the server plays at most the frames given, the peer looking on.
    template <typename Done>
    bool WaitFor(Done done, int frames) {
        const int start = counter.Frames();
        while (!done()) {
            KeepLooking();
            if (!counter.Report().has_value() || counter.Frames() - start > frames) {
                return done();
            }
        }
        return true;
    }

    bool WaitForText(const std::string& text, int occurrences, int frames) {
        return WaitFor([&] { return server.CountInOutput(text) >= occurrences; }, frames);
    }

    // The server's "entityState" answer for the pattern, empty when none came.
    std::string EntityAnswer(const std::string& pattern) {
        const size_t from = server.OutputSize();
        const int answers = server.CountInOutput(ANSWER_END);
        server.Send("entityState " + pattern + "\n");
        return WaitForText(ANSWER_END, answers + 1, STEP_FRAMES) ? server.OutputFrom(from) : "";
    }

    // The answer's line of the entity, empty when it lists none.
    std::string EntityLine(const std::string& name) {
        const std::string answer = EntityAnswer(name);
        const size_t line = answer.find(name + ": ");
        return line == std::string::npos ? "" : answer.substr(line, answer.find('\n', line) - line);
    }

    // The lines of the bodies players left, by the bodies' names.
    std::map<std::string, std::string> Bodies() {
        std::map<std::string, std::string> bodies;
        for (const textpattern::groups_t& line :
             textpattern::FindAll(EntityAnswer("*deathproxy*"), "(wqMPDeathProxy_[^:\n]*): ([^\n]*)")) {
            bodies[line[1]] = line[2];
        }
        return bodies;
    }

    struct place_t {
        float x = 0.0f, y = 0.0f, z = 0.0f;
    };

    // The origin an "entityState" line gives.
    static bool OriginOf(const std::string& line, place_t& place) {
        const size_t origin = line.find("origin (");
        return origin != std::string::npos &&
               std::sscanf(line.c_str() + origin, "origin (%f %f %f)", &place.x, &place.y, &place.z) == 3;
    }

    bool Alive(const std::string& player) {
        return WaitFor([&] { return EntityLine(player).find(" health 100 ") != std::string::npos; }, STEP_FRAMES);
    }

    static constexpr const char* ANSWER_END = " entities at game time ";

    EngineProcess server;
    servertest::ProtocolPeer peer;
    servertest::FrameCounter counter{server};
    userCommand_t command{};
};

TEST_F(NetworkCorpseProcessTest, APlayerKilledLookingUpOrDownLeavesAnUprightBodyClearOfTheFloor) {
    server.InstallModule(enginetest::GameModule(), "game_x64.so");
    server.LeaveOutLoadingPauses();
    server.Start(servertest::DedicatedServerArguments(servertest::ANY_PORT,
                                                      {"+set", "developer", "1", "+set", "si_maxPlayers", "4", "+set",
                                                       "g_mpPlayerRagdollLife", BODY_LIFE_MS},
                                                      "arena"),
                 900);
    const int port = servertest::WaitForSpawnedPort(server, START_SECONDS);
    ASSERT_NE(port, 0) << "the server never spawned\n" << server.CurrentOutput();
    Sys_StringToNetAddress(("127.0.0.1:" + std::to_string(port)).c_str(), peer.server, false);
    textpattern::groups_t printed;
    ASSERT_TRUE(textpattern::Search(server.CurrentOutput(), "server data checksum 0x([0-9a-f]+)", printed));
    peer.checksum = static_cast<int>(std::stoul(printed[1], nullptr, 16));
    // The server takes players once its map is loaded and it plays.
    while (counter.Frames() == 0) {
        ASSERT_TRUE(counter.Report().has_value()) << server.CurrentOutput();
    }
    ASSERT_TRUE(peer.Join(1)) << server.CurrentOutput();
    zkDict info;
    info.Set("ui_name", NAME);
    OwnedMsg userInfo;
    userInfo.msg.WriteBits(CRM_CLIENT_INFO, 8);
    userInfo.msg.WriteDictDelta(info, nullptr);
    ASSERT_TRUE(peer.SendReliable(userInfo.msg));
    ASSERT_TRUE(WaitForText(std::string(NAME) + " joined the game", 1, STEP_FRAMES)) << server.CurrentOutput();
    const std::string player = "player" + std::to_string(peer.slot + 1);

    int deaths = 0;
    for (const look_t& look : LOOKS) {
        SCOPED_TRACE(look.way);
        ASSERT_TRUE(Alive(player)) << server.CurrentOutput();
        const std::string standing = EntityLine(player);
        place_t stood;
        ASSERT_TRUE(OriginOf(standing, stood)) << standing;
        // The pitch of a command counts only with the mouse look held, as a client's free look holds it.
        command.buttons = BUTTON_MLOOK;
        command.viewAngles[0] = look.pitch;
        const int turned = counter.Frames();
        ASSERT_TRUE(WaitFor([&] { return counter.Frames() - turned >= LOOK_FRAMES; }, STEP_FRAMES));

        const std::map<std::string, std::string> before = Bodies();
        const size_t killed = server.OutputSize();
        server.Send("kill " + std::to_string(peer.slot) + "\n");
        deaths++;
        ASSERT_TRUE(WaitForText(std::string(NAME) + " died", deaths, STEP_FRAMES)) << server.CurrentOutput();
        std::string body;
        for (const auto& [name, line] : Bodies()) {
            body = before.count(name) == 0 ? line : body;
        }
        place_t lies;
        ASSERT_TRUE(OriginOf(body, lies)) << server.OutputFrom(killed);
        // Upright, the body stands over his feet; leaning 45 degrees it would reach 21 units out.
        EXPECT_NEAR(lies.x, stood.x, BODY_REACH) << body;
        EXPECT_NEAR(lies.y, stood.y, BODY_REACH) << body;
        const std::string since = server.OutputFrom(killed);
        EXPECT_EQ(since.find(STUCK), std::string::npos) << "the body leaned with the look\n" << since;
    }

    server.Send("quit\n");
    const EngineRun run = server.Stop();
    EXPECT_TRUE(processoutput::EndedCleanly(run)) << run.output;
    EXPECT_EQ(run.output.find("runtime error"), std::string::npos) << run.output;
}

}  // namespace
