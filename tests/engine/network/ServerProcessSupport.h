#ifndef TESTS_ENGINE_NETWORK_SERVERPROCESSSUPPORT_H
#define TESTS_ENGINE_NETWORK_SERVERPROCESSSUPPORT_H

// What the multiplayer process tests share: the arguments that start a
// server and a client on the built data set, the port the server was given,
// and the server's "serverStats" report read back as numbers.
//
// A server started with ANY_PORT binds whatever UDP port the system gives it
// and names it in its spawn line: no other program on the machine (a test of
// another run beside this one) can hold it, as it could a fixed port or one
// that was free a moment before the server asked for it.

#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/engine/EnginePaths.h"
#include "tests/engine/process/EngineProcess.h"
#include "tests/support/TextPatterns.h"

namespace servertest {

// "net_port" for a server that takes the port the system gives it.
constexpr int ANY_PORT = -1;
constexpr const char* SPAWNED_LINE_START = "Server spawned on port ";

// The port a server's spawn line names ("Server spawned on port N."), 0 while the output holds no whole one.
inline int SpawnedPort(const std::string& output) {
    textpattern::groups_t port;
    return textpattern::Search(output, "Server spawned on port ([0-9]+)\\.", port) ? std::stoi(port[1]) : 0;
}

// Waits for a started server's spawn line and returns the port it names; 0 when the server ended or the time-out
// passed first.
inline int WaitForSpawnedPort(const EngineProcess& server, int timeoutSeconds) {
    if (!server.WaitForOutput(SPAWNED_LINE_START, timeoutSeconds)) {
        return 0;
    }
    const size_t line = server.CurrentOutput().find(SPAWNED_LINE_START);
    return server.WaitForOutputFrom(line, ".", timeoutSeconds) ? SpawnedPort(server.CurrentOutput()) : 0;
}

// How often a wait on the programs' progress looks at them.
constexpr auto PROGRESS_POLL = std::chrono::milliseconds(250);

// Waits for as long as the programs make progress, however slowly a loaded machine runs them: true once done()
// holds; false when what progress() shows stayed the same for the stall first. The clock only tells a stall.
inline bool WaitWhileProgressing(const std::function<std::vector<long long>()>& progress,
                                 const std::function<bool()>& done, std::chrono::seconds stall) {
    std::vector<long long> seen = progress();
    auto advanced = std::chrono::steady_clock::now();
    while (!done()) {
        std::vector<long long> now = progress();
        if (now != seen) {
            seen = std::move(now);
            advanced = std::chrono::steady_clock::now();
        } else if (std::chrono::steady_clock::now() - advanced > stall) {
            return done();
        }
        std::this_thread::sleep_for(PROGRESS_POLL);
    }
    return true;
}

// How many different whole lines a program has printed so far, read on from where the last count stopped: a program
// that goes on with its work prints new lines, one that waits in a loop (resending a request, answering keep-alive
// messages) prints the same ones again.
class DistinctLines {
public:
    explicit DistinctLines(const EngineProcess& program) : program(&program) {}

    long long Count() {
        const std::string fresh = program->OutputFrom(read);
        size_t start = 0;
        for (size_t end = fresh.find('\n'); end != std::string::npos; end = fresh.find('\n', start)) {
            lines.insert(fresh.substr(start, end - start));
            start = end + 1;
        }
        read += start;
        return static_cast<long long>(lines.size());
    }

private:
    const EngineProcess* program;
    size_t read = 0;
    std::set<std::string> lines;
};

// Waits for a started server's spawn line while it goes on loading (it prints new lines) and returns the port the
// line names; 0 when the server printed nothing new for the stall first.
inline int WaitForSpawnedPortWhileLoading(const EngineProcess& server, std::chrono::seconds stall) {
    DistinctLines printed(server);
    WaitWhileProgressing([&] { return std::vector<long long>{printed.Count()}; },
                         [&] { return SpawnedPort(server.CurrentOutput()) != 0; }, stall);
    return SpawnedPort(server.CurrentOutput());
}

inline std::vector<std::string> DedicatedServerArguments(int port, const std::vector<std::string>& settings,
                                                         const std::string& map) {
    std::vector<std::string> arguments = {"+set", "fs_basepath", enginetest::DataSetDir(), "+set",
                                          "net_ip", "127.0.0.1", "+set", "net_serverDedicated", "1",
                                          "+set", "net_port", std::to_string(port)};
    arguments.insert(arguments.end(), settings.begin(), settings.end());
    arguments.insert(arguments.end(), {"+spawnServer", map});
    return arguments;
}

// A headless client that reports its first snapshot and every snapshot after it.
inline std::vector<std::string> ClientArguments(int serverPort) {
    return {"+set", "fs_basepath", enginetest::DataSetDir(), "+set", "com_skipRenderer", "1", "+set",
            "net_verbose", "2", "+connect", "127.0.0.1:" + std::to_string(serverPort)};
}

// How long a server may take to print its spawn line (the arena under the memory checker on a loaded machine),
// and how long a program of a match runs at the most: the clock only bounds a program that stopped altogether.
constexpr int SPAWN_SECONDS = 240;
constexpr int MATCH_PROGRAM_SECONDS = 600;

// Starts the game module's server on the map with the settings after the dedicated server's own ("net_serverDedicated"
// "0" among them makes a listen server), killed when it still runs after the seconds given; returns at once.
inline void LaunchGameServer(EngineProcess& server, const std::vector<std::string>& settings, const std::string& map,
                             int runSeconds = MATCH_PROGRAM_SECONDS) {
    server.InstallModule(enginetest::GameModule(), "game_x64.so");
    server.Start(DedicatedServerArguments(ANY_PORT, settings, map), runSeconds);
}

// Starts the server as LaunchGameServer does and waits for its spawn line: the port the system gave it, 0 when it
// never spawned.
inline int StartGameServer(EngineProcess& server, const std::vector<std::string>& settings, const std::string& map,
                           int runSeconds = MATCH_PROGRAM_SECONDS) {
    LaunchGameServer(server, settings, map, runSeconds);
    return WaitForSpawnedPort(server, SPAWN_SECONDS);
}

// Starts a headless client of the game module that joins the server on the port.
inline void StartGameClient(EngineProcess& client, int serverPort, int runSeconds = MATCH_PROGRAM_SECONDS) {
    client.InstallModule(enginetest::GameModule(), "game_x64.so");
    client.Start(ClientArguments(serverPort), runSeconds);
}

// Lets a program that is started after the call hand out freed memory again at once, as a release build does, so
// that a call through a stale pointer is caught where it happens: the test's own memory-checker settings with the
// checker's quarantine off.
inline void HandOutFreedMemoryAtOnce(EngineProcess& program) {
    const char* own = std::getenv("ASAN_OPTIONS");
    const std::string options = own != nullptr ? own : "";
    program.SetVariable("ASAN_OPTIONS", options + (options.empty() ? "" : ":") + "quarantine_size_mb=0");
}


struct playerStats_t {
    int clientNum = -1;
    std::string name;
    bool artificial = false;
    int outBytesPerSecond = 0;
    int score = 0;
};

struct serverStats_t {
    int frames = 0;
    double averageFrameMs = 0.0;
    double longestFrameMs = 0.0;
    std::vector<playerStats_t> players;
};

// The last "serverStats" report in the output (frames -1 when none).
inline serverStats_t LastServerStats(const std::string& output) {
    serverStats_t stats;
    stats.frames = -1;
    const size_t start = output.rfind("server frame time:");
    if (start == std::string::npos) {
        return stats;
    }
    const std::string report = output.substr(start, output.find("total out ", start) - start);
    textpattern::groups_t head;
    if (!textpattern::Search(report, "server frame time: ([0-9]+) frames, average ([0-9.]+) ms, longest ([0-9.]+) ms",
                             head)) {
        return stats;
    }
    stats.frames = std::stoi(head[1]);
    stats.averageFrameMs = std::stod(head[2]);
    stats.longestFrameMs = std::stod(head[3]);
    for (const textpattern::groups_t& player :
         textpattern::FindAll(report,
                              "client +([0-9]+): ([^,\n]*), (artificial|ping -?[0-9]+, out ([0-9]+) B/s, in [0-9]+ B/s), "
                              "team=-?[0-9]+ score=(-?[0-9]+)")) {
        playerStats_t p;
        p.clientNum = std::stoi(player[1]);
        p.name = player[2];
        p.artificial = player[3] == "artificial";
        p.outBytesPerSecond = p.artificial ? 0 : std::stoi(player[4]);
        p.score = std::stoi(player[5]);
        stats.players.push_back(p);
    }
    return stats;
}

// Asks the running server for its report and waits for the report's last line.
inline serverStats_t RequestServerStats(EngineProcess& server, int timeoutSeconds) {
    const int before = server.CountInOutput("total out ");
    if (!server.Send("serverStats\n") || !server.WaitForOutput("total out ", timeoutSeconds, before + 1)) {
        serverStats_t none;
        none.frames = -1;
        return none;
    }
    return LastServerStats(server.CurrentOutput());
}

// How long a frame-counted wait waits for one report of a server that still plays.
constexpr int REPORT_SECONDS = 60;
// How often a frame-counted wait looks at the server's frame count.
constexpr int POLL_SECONDS = 2;

// The server's game frames, summed over the reports the test asks for.
class FrameCounter {
public:
    explicit FrameCounter(EngineProcess& server) : server(server) {}

    // Waits until the watched program's output holds the text that many
    // times, while the server plays at most the frames given; false when
    // they pass first or the server stops reporting.
    bool WaitFor(const EngineProcess& watched, const std::string& text, int occurrences, int frameBudget) {
        const int start = frames;
        while (frames - start <= frameBudget) {
            if (watched.WaitForOutput(text, POLL_SECONDS, occurrences)) {
                return true;
            }
            if (!Report().has_value()) {
                return false;
            }
        }
        return watched.CountInOutput(text) >= occurrences;
    }

    // Waits until the watched program's output holds the text that many
    // times, each next one within the frames given: a program that the
    // machine slows but that keeps on gets there, one that stops fails.
    bool WaitForEach(const EngineProcess& watched, const std::string& text, int occurrences, int framesEach) {
        for (int seen = watched.CountInOutput(text); seen < occurrences; seen = watched.CountInOutput(text)) {
            if (!WaitFor(watched, text, seen + 1, framesEach)) {
                return false;
            }
        }
        return true;
    }

    std::optional<serverStats_t> Report() {
        const serverStats_t stats = RequestServerStats(server, REPORT_SECONDS);
        if (stats.frames < 0) {
            return std::nullopt;
        }
        frames += stats.frames;
        return stats;
    }

    int Frames() const { return frames; }

private:
    EngineProcess& server;
    int frames = 0;
};

}  // namespace servertest

#endif
