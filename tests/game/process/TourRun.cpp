/*
 * Turns a scripted player input into a command demo the engine can play, and turns the engine's
 * printed output back into checkpoints that tests can examine. The input grows tic by tic and is
 * written as binary records behind a header taken from a demo the engine itself wrote, so the
 * header must exist before the demo is put together. A run therefore has two steps: the map starts
 * and writes the header, then a second config plays the finished demo and runs the test's
 * commands. Afterwards the output is cut at the line that marks the start of play and read line by
 * line into views, times and entity states.
 */
#include "tests/game/process/TourRun.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <sstream>

#include "engine/session/Session.h"
#include "tests/support/TextPatterns.h"

namespace tour {

namespace {

constexpr size_t SPAWN_COMMANDS_BYTES = sizeof(sessionSpawnInfo_t::spawnCommands);

// The length of a command demo's header: the server info and the clients' two dictionaries each (a count,
// then that many key and value texts ending in a 0 byte), then the spawn commands. 0 when it is cut short.
size_t HeaderLength(const std::string& demo) {
    // `at` is the offset of the first byte not yet read. Each step checks that its bytes are there
    // before it moves on, so a file caught half written gives 0 and not a length past its end.
    size_t at = 0;
    for (int dictionary = 0; dictionary < 1 + 2 * MAX_SESSION_CLIENTS; dictionary++) {
        int32_t count = 0;
        if (at + sizeof(count) > demo.size()) {
            return 0;
        }
        // Copied out and not read through a pointer, because the texts before it have any length
        // and the count may lie at an unaligned offset.
        std::memcpy(&count, demo.data() + at, sizeof(count));
        at += sizeof(count);
        // A count of 3 means six texts, a key and a value for each pair. A count of 0 leaves the
        // dictionary as its four bytes alone.
        for (int text = 0; text < 2 * count; text++) {
            const size_t end = demo.find('\0', at);
            if (end == std::string::npos) {
                return 0;
            }
            at = end + 1;
        }
    }
    // The spawn commands are a field of fixed size, so the whole size is skipped however little
    // text is in it.
    at += SPAWN_COMMANDS_BYTES;
    return at <= demo.size() ? at : 0;
}

// Where the GUI states of an entity's line start (" gui<n>" then a state variable or the line's end), npos without.
size_t GuiStatesStart(const std::string& line) {
    for (size_t at = line.find(" gui"); at != std::string::npos; at = line.find(" gui", at + 1)) {
        // `after` is the place behind the one digit. In " gui1 "a"="b"" the digit is followed by a
        // space and a quote, so the states start there; " guide" has no digit and " gui12" has a
        // second one, so the search goes on. The size test comes first and keeps the later reads
        // inside the line.
        const size_t after = at + 5;
        if (after <= line.size() && std::isdigit(static_cast<unsigned char>(line[at + 4])) != 0 &&
            (after == line.size() || line.compare(after, 2, " \"") == 0 || line.compare(after, 4, " gui") == 0)) {
            return at;
        }
    }
    return std::string::npos;
}

// A quoted text at the place, its escapes undone; the place moves past it. False when no whole quoted text is there.
bool ReadQuoted(const std::string& text, size_t& at, std::string& out) {
    if (at >= text.size() || text[at] != '"') {
        return false;
    }
    out.clear();
    for (at++; at < text.size(); at++) {
        if (text[at] == '"') {
            at++;
            return true;
        }
        // A backslash before n gives a line break, and before another character gives that
        // character, so an escaped quote does not end the text. A backslash that is the very last
        // character is kept as it is, and the text then counts as unfinished.
        if (text[at] == '\\' && at + 1 < text.size()) {
            at++;
            out += text[at] == 'n' ? '\n' : text[at];
        } else {
            out += text[at];
        }
    }
    return false;
}

// " gui<n> "name"="value" ..." for each GUI, parsed by hand: the lines are long, and the library's regular
// expressions recurse once per character.
std::map<int, GuiState> ReadGuiStates(const std::string& text) {
    std::map<int, GuiState> guis;
    size_t at = 0;
    while (text.compare(at, 4, " gui") == 0 && at + 4 < text.size()) {
        // The entry is made here, before a variable is read, so a GUI that lists no variables
        // still appears in the map with an empty state.
        GuiState& state = guis[text[at + 4] - '0'];
        at += 5;
        std::string name;
        std::string value;
        while (at + 1 < text.size() && text[at] == ' ' && text[at + 1] == '"') {
            at++;
            // The checks run from left to right and share `at`: the name moves it to the equals
            // sign, and ++at steps over that sign to the value's opening quote. A pair that is cut
            // short is dropped, while the pairs read before it are returned.
            if (!ReadQuoted(text, at, name) || at >= text.size() || text[at] != '=' || !ReadQuoted(text, ++at, value)) {
                return guis;
            }
            state[name] = value;
        }
    }
    return guis;
}

}  // namespace

const char* const HEADER_WRITTEN = "tour: the demo header is written";

// Repeats the current buttons, moves and angles for that many tics. A count of 0 adds none, and
// what was set stays in force for the tics that follow.
Input& Input::Hold(int count) {
    for (int i = 0; i < count; i++) {
        tics.push_back(current);
    }
    return *this;
}

Input& Input::Turn(float yawDegrees, float pitchDegrees, int count) {
    // The angles at the start are kept and each tic is worked out from them, so rounding does not
    // add up over a long turn. From yaw 0, a turn of 90 degrees in 3 tics gives 30, 60 and 90.
    // With a count of 0 the loop does not run, so nothing turns and nothing is divided by zero.
    const float yaw = current.yaw;
    const float pitch = current.pitch;
    for (int i = 1; i <= count; i++) {
        current.yaw = yaw + yawDegrees * static_cast<float>(i) / static_cast<float>(count);
        current.pitch = pitch + pitchDegrees * static_cast<float>(i) / static_cast<float>(count);
        tics.push_back(current);
    }
    return *this;
}

Input& Input::Impulse(int impulse) {
    current.impulse = static_cast<uint8_t>(impulse);
    // The flag flips on each call, so the same impulse asked for twice in a row still shows as two
    // changes. The impulse number and the flag then stay as they are in later tics, where an
    // unchanged flag marks no new impulse.
    current.impulseSequence = !current.impulseSequence;
    return Hold(1);
}

std::string Input::Records() const {
    std::string bytes;
    int tic = 0;
    for (const Tic& t : tics) {
        // The game frame, time and repeat count are the network layer's; the game's check hash is left 0.
        ticLogEntry_t record{};
        record.command.buttons = t.buttons;
        record.command.forwardmove = t.forward;
        record.command.rightmove = t.right;
        record.command.upmove = t.up;
        record.command.viewAngles[0] = UsercmdAngleToShort(t.pitch);
        record.command.viewAngles[1] = UsercmdAngleToShort(t.yaw);
        record.command.impulse = t.impulse;
        record.command.flags = t.impulseSequence ? UCF_IMPULSE_SEQUENCE : 0;
        // Counted up before it is stored, so the first record has tic number 1.
        record.command.ticNumber = ++tic;
        // The record goes out as its raw bytes, so the demo has the struct layout of the build
        // that compiled this code, and the engine reading it must share that layout.
        bytes.append(reinterpret_cast<const char*>(&record), sizeof(record));
    }
    return bytes;
}

namespace {

// A pane's shards from the groups of its listing.
void ReadShards(const textpattern::groups_t& r, EntityState& state) {
    state.shards = std::stoi(r[1]);
    state.attachedShards = std::stoi(r[2]);
    state.droppedShards = state.shards - state.attachedShards;
    // The dropped part of the pattern is optional. Without it these groups are empty, and
    // std::stof would throw on an empty text, so the fields keep their defaults.
    if (!r[3].empty()) {
        state.droppedLow = std::stof(r[3]);
        state.droppedTop = std::stof(r[4]);
        state.shardFade = std::stof(r[5]);
    }
}

}  // namespace

// Goes through the output once, with `label` naming the checkpoint that the following lines belong
// to. Lines before the first label are passed over, and a label with no view, list end or entity
// after it makes no entry in the result.
Checkpoints ReadCheckpoints(const std::string& output) {
    Checkpoints checkpoints;
    const std::string line = R"re(^([^ :]+): (\S+) origin \((\S+) (\S+) (\S+)\) health (-?\d+)(.*)$)re";
    const std::string monster = R"re( enemy (\S+) state (\S+))re";
    const std::string player = R"re( gravity \((\S+) (\S+) (\S+)\) weapon (-?\d+) ammo(.*))re";
    const std::string ammo = R"re( (\w+)=(-?\d+))re";
    const std::string vehicle = R"re( power (-?\d+))re";
    const std::string dock = R"re( parms \((\S+) (\S+) (\S+)\))re";
    const std::string pane = R"re( shards (\d+) attached (\d+)(?: dropped \((\S+) (\S+)\) fade (\S+))?)re";
    const std::string view = R"re(^\((\S+) (\S+) (\S+)\) (\S+)\s*$)re";
    const std::string listEnd = R"re(^\.\.\.\d+ entities at game time (-?\d+)$)re";
    std::istringstream lines(output);
    std::string label;
    for (std::string text; std::getline(lines, text);) {
        if (text.rfind("checkpoint ", 0) == 0) {
            // The prefix is 11 characters long, and trailing spaces and carriage returns are left
            // off. In "checkpoint hunt3" the last character is at 15, and 15 - 10 gives the 5
            // characters of "hunt3".
            label = text.substr(11, text.find_last_not_of(" \r") - 10);
            continue;
        }
        const size_t guisAt = GuiStatesStart(text);
        const std::map<int, GuiState> guis = guisAt == std::string::npos ? std::map<int, GuiState>()
                                                                          : ReadGuiStates(text.substr(guisAt));
        // The GUI states are cut off before the patterns below see the line. Otherwise the open
        // end of the entity pattern would take them in, and a long line would go through the
        // regular expressions.
        if (guisAt != std::string::npos) {
            text.erase(guisAt);
        }
        textpattern::groups_t m;
        if (!label.empty() && textpattern::Match(text, view, m)) {
            checkpoints[label].view = {std::stof(m[1]), std::stof(m[2]), std::stof(m[3]), std::stof(m[4])};
            continue;
        }
        if (!label.empty() && textpattern::Match(text, listEnd, m)) {
            checkpoints[label].gameTimeMs = std::stoi(m[1]);
            continue;
        }
        if (label.empty() || !textpattern::Match(text, line, m)) {
            continue;
        }
        EntityState state;
        state.guis = guis;
        state.className = m[2];
        state.x = std::stof(m[3]);
        state.y = std::stof(m[4]);
        state.z = std::stof(m[5]);
        state.health = std::stoi(m[6]);
        const std::string rest = m[7];
        // Counts only directly after the health, so the same word later in the line does not hide
        // the entity.
        state.hidden = rest.rfind(" hidden", 0) == 0;
        textpattern::groups_t r;
        // The first pattern that fits decides which details are read, and the rest are not tried.
        // An entity that fits none of them keeps the defaults for those fields.
        if (textpattern::Search(rest, monster, r)) {
            state.enemy = r[1];
            state.state = r[2];
        } else if (textpattern::Search(rest, player, r)) {
            state.gravityX = std::stof(r[1]);
            state.gravityY = std::stof(r[2]);
            state.gravityZ = std::stof(r[3]);
            state.weightless = state.gravityX == 0.0f && state.gravityY == 0.0f && state.gravityZ == 0.0f;
            state.weapon = std::stoi(r[4]);
            for (const textpattern::groups_t& carried : textpattern::FindAll(r[5], ammo)) {
                state.ammo[carried[1]] = std::stoi(carried[2]);
            }
        } else if (textpattern::Search(rest, vehicle, r)) {
            state.power = std::stoi(r[1]);
        } else if (textpattern::Search(rest, dock, r)) {
            state.parms = {std::stof(r[1]), std::stof(r[2]), std::stof(r[3])};
        } else if (textpattern::Search(rest, pane, r)) {
            ReadShards(r, state);
        }
        // An entity listed again under the same label replaces its earlier state, so the last
        // listing wins.
        checkpoints[label].entities[m[1]] = state;
    }
    return checkpoints;
}

std::string Problems(const std::string& output, const std::vector<std::string>& allowedWarnings) {
    std::string problems;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        // These marks make the line a problem whatever the allowed list holds; the list excuses
        // only warnings and missing animations.
        bool problem = line.find("ERROR") != std::string::npos || line.find("Sanitizer") != std::string::npos ||
                       line.find("runtime error") != std::string::npos;
        const size_t warning = line.find("WARNING: ");
        // An actor asked to play an animation its model lacks says so only on a developer's console, without the
        // warning's mark; the tours run with it on.
        const bool missingAnimation =
            line.rfind("missing '", 0) == 0 && line.find("' animation on '") != std::string::npos;
        if (warning != std::string::npos || missingAnimation) {
            std::string text = missingAnimation ? line : line.substr(warning + 9);
            if (text.size() >= 2 && text[0] == '^') {
                text.erase(0, 2);  // the colour of the warning's text
            }
            // One allowed part found anywhere in the text is enough. With an empty list no warning
            // is allowed, while an empty string in the list would allow them all.
            bool allowed = false;
            for (const std::string& part : allowedWarnings) {
                allowed = allowed || text.find(part) != std::string::npos;
            }
            problem = problem || !allowed;
        }
        if (problem) {
            problems += line + "\n";
        }
    }
    return problems;
}

std::vector<std::string> ScriptedSettings() {
    return {"+set", "com_fixedTic", "1", "+set", "com_wipeSeconds", "0", "+set", "com_minLoadingMs", "0"};
}

std::vector<std::string> HeaderArguments(DemoEngine& demo, const std::string& mapName,
                                         const std::string& commandsAfter) {
    // The echo comes last, so its text appears only after the command that writes the header. The
    // extra commands must end in a line break, or the echo would run on from the last of them.
    demo.engine.WriteFile("base/tour_header.cfg", "wait 2\nwriteCmdDemo header\n" + commandsAfter + "echo " +
                                                      std::string(HEADER_WRITTEN) + "\n");
    return {"+devmap", mapName, "+exec", "tour_header.cfg"};
}

std::string WriteDemo(DemoEngine& demo, const std::string& name, const Input& input) {
    const std::string path = demo.engine.FindSaveFile("header.cdemo");
    const std::string header = path.empty() ? "" : demo.engine.ReadFile(path);
    const size_t length = HeaderLength(header);
    // This also covers a header file that was not found: its text is empty and its length 0, so
    // the path below is not cut when it is empty.
    if (length == 0) {
        return "the engine wrote no whole demo header";
    }
    // The new demo goes into the folder where the engine put its header, under the given name.
    // Only the header's own bytes are kept, so whatever the engine recorded after them does not
    // come before the input.
    demo.engine.WriteFile(path.substr(0, path.size() - std::strlen("header.cdemo")) + name + ".cdemo",
                          header.substr(0, length) + input.Records());
    return "";
}

std::vector<std::string> TourArguments(DemoEngine& demo, const std::string& mapName,
                                       const std::vector<std::string>& settings, const std::string& commands) {
    // Written before the engine starts but run only by a later "exec tour.cfg", since the demo it
    // plays does not exist yet. The echo marks where the played part of the output begins, and
    // ReadPlayed looks for the same text.
    demo.engine.WriteFile("base/tour.cfg", "playCmdDemo tour\necho tour: the demo plays\n" + commands);
    std::vector<std::string> arguments = settings;
    const std::vector<std::string> header = HeaderArguments(demo, mapName);
    arguments.insert(arguments.end(), header.begin(), header.end());
    return arguments;
}

void ReadPlayed(Result& result, const std::string& problem) {
    // The problem is added before the output is cut, so it is also in the played part when the
    // tour had begun. Without the start mark, both the played text and the checkpoints are empty.
    if (!problem.empty()) {
        result.run.output += "\n" + problem + "\n";
    }
    const size_t start = result.run.output.find("tour: the demo plays");
    result.played = start == std::string::npos ? "" : result.run.output.substr(start);
    result.checkpoints = ReadCheckpoints(result.played);
}

Result Play(const std::string& mapName, const std::vector<std::string>& settings, const Input& input,
            const std::string& commands, int timeoutSeconds) {
    DemoEngine demo;
    demo.PlayOnTheNullSoundDevice();
    const std::vector<std::string> arguments = TourArguments(demo, mapName, settings, commands);
    // Declared outside the callback, which fills it by reference during the run, so that
    // ReadPlayed can report it afterwards.
    std::string demoProblem;
    Result result;
    result.run = demo.engine.RunScripted(
        arguments, HEADER_WRITTEN,
        [&] {
            // The demo can be built only now, once the engine has said that its header is written.
            // If that fails the answer is to quit, so the run does not go on to play a demo that
            // was never made.
            demoProblem = WriteDemo(demo, "tour", input);
            return std::string(demoProblem.empty() ? "exec tour.cfg\n" : "quit\n");
        },
        timeoutSeconds);
    ReadPlayed(result, demoProblem);
    return result;
}

}  // namespace tour
