/*
 * Runs the program as a child process in a private temporary folder and gathers what it leaves
 * there. Spawn builds the command line and environment and sends both output streams to
 * output.txt; Finish reaps the child, killing it after the deadline, and reads the output and the
 * log into an EngineRun. The Run methods do both in one call, while Start leaves the child running
 * for Send and the waiting methods until Stop or Kill collects it. Waiting means looking at
 * output.txt again, so the child never blocks on a full output pipe.
 */
#include "tests/engine/process/EngineProcess.h"
#include "tests/engine/EnginePaths.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "framework/CommonLocal.h"
#include "framework/filesystem/FileSystemCVars.h"

// POSIX leaves the declaration of this variable to the program that uses it.
extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr const char* LOG_FILE = zkCommonLocal::DEFAULT_LOG_NAME;
constexpr const char* OUTPUT_FILE = "output.txt";
constexpr auto POLL_INTERVAL = std::chrono::milliseconds(20);
constexpr const char* SAVE_AUTOEXEC = "save/baseve/autoexec.cfg";

std::string ReadWhole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    // Inserting an empty or unopened buffer sets only the failbit of text, so an empty or missing
    // file reads as "".
    text << in.rdbuf();
    return text.str();
}

std::string ReadFrom(const fs::path& path, size_t offset) {
    std::ifstream in(path, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(offset));
    std::ostringstream text;
    if (in) {
        text << in.rdbuf();
    }
    return text.str();
}

// Wakes a waiter when the file is written to; without inotify the waiter
// falls back to the poll interval.
class FileWrites {
public:
    // Non-blocking, so that the draining loop in Wait ends when the queue is empty. IN_CLOEXEC
    // keeps the descriptor out of programs spawned meanwhile.
    explicit FileWrites(const fs::path& path) : watch(inotify_init1(IN_CLOEXEC | IN_NONBLOCK)) {
        // The watch cannot be added while the file does not exist; -1 then selects the sleeping
        // fallback in Wait.
        if (watch >= 0 && inotify_add_watch(watch, path.c_str(), IN_MODIFY | IN_CLOSE_WRITE) < 0) {
            close(watch);
            watch = -1;
        }
    }
    ~FileWrites() {
        if (watch >= 0) {
            close(watch);
        }
    }
    FileWrites(const FileWrites&) = delete;
    FileWrites& operator=(const FileWrites&) = delete;
    // Returns after a write, or after the longest wait (the caller checks
    // for the program's end and its deadline in between).
    void Wait(std::chrono::milliseconds longest) const {
        if (watch < 0) {
            std::this_thread::sleep_for(std::min(longest, POLL_INTERVAL));
            return;
        }
        pollfd ready{watch, POLLIN, 0};
        if (poll(&ready, 1, static_cast<int>(longest.count())) > 0) {
            char events[4096];
            // The events themselves do not matter. All of them are drained so that the next poll
            // sleeps until a new write, and a burst of writes costs one look instead of many.
            while (read(watch, events, sizeof(events)) > 0) {
            }
        }
    }

private:
    int watch;
};

// How long a wait for output sleeps at most between two looks at whether the program has ended.
constexpr auto END_CHECK_INTERVAL = std::chrono::milliseconds(200);

// Looks again after each write to the output until found() holds or the
// deadline passes, and once more when the program is no longer running.
bool WaitOnOutput(std::chrono::steady_clock::time_point deadline, const fs::path& output,
                  const std::function<bool()>& running, const std::function<bool()>& found) {
    // Set up before the first look: a write that lands between found() and Wait is then already
    // queued and wakes the poll at once.
    const FileWrites writes(output);
    while (std::chrono::steady_clock::now() < deadline) {
        if (found()) {
            return true;
        }
        if (!running()) {
            // The program may have printed the text after the look above and then ended. Its
            // output is final now, so this look decides.
            return found();
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // With 5 s left this waits at most 200 ms. With 0.4 ms left the cast gives 0, which is
        // raised to 1 ms so that the loop does not spin.
        writes.Wait(std::clamp(left, std::chrono::milliseconds(1), END_CHECK_INTERVAL));
    }
    return false;
}

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    // A line break at the very end adds no empty line: "a\r\nb\n" gives "a" and "b".
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(line);
    }
    return lines;
}

// The program and its modules are large sanitized builds and every process
// test takes its own folder: a hard link costs no space where the temporary
// folder shares the build's file system, and a copy serves where it does not.
void LinkOrCopy(const fs::path& from, const fs::path& to) {
    std::error_code linkError;
    // A hard link cannot be created over an existing file. Removing the old name also matters for
    // the copy below, which would otherwise write through an earlier link into the file it shares.
    fs::remove(to, linkError);
    fs::create_hard_link(from, to, linkError);
    if (linkError) {
        // Without an error code argument this throws, so a missing source file ends the set-up
        // here.
        fs::copy_file(from, to, fs::copy_options::overwrite_existing);
    }
}

}  // namespace

EngineProcess::EngineProcess() {
    std::string pattern = (fs::temp_directory_path() / "vantrel-process-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so pattern holds the real folder name
    // afterwards.
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("EngineProcess: no temporary folder");
    }
    root = pattern;
    fs::create_directories(fs::path(root) / "program");
    fs::create_directories(fs::path(root) / "save");
    fs::copy(fs::path(enginetest::EngineDataDir()) / "base", fs::path(root) / "base", fs::copy_options::recursive);
    LinkOrCopy(enginetest::EngineProgram(), fs::path(root) / "program" / "Vantrel");
}

EngineProcess::~EngineProcess() {
    if (startedPid > 0) {
        // A test that leaves without Stop must not sit out the rest of the time-out: with the
        // deadline at now, Finish kills the child almost at once. It is reaped before the folder
        // it writes to is removed.
        startedDeadline = std::chrono::steady_clock::now();
        Stop();
    }
    std::error_code ignored;
    fs::remove_all(root, ignored);
}

void EngineProcess::InstallModule(const std::string& modulePath, const std::string& fileName) {
    LinkOrCopy(modulePath, fs::path(root) / "program" / fileName);
}

void EngineProcess::ShareGeneratedImages(const std::string& folder) {
    const fs::path link = fs::path(root) / DEFAULT_GAME_DIR / "generated";
    fs::create_directories(link.parent_path());
    // Throws when something already stands at the link's place, so call this once per object and
    // before a run creates that folder.
    fs::create_directory_symlink(fs::path(folder) / DEFAULT_GAME_DIR / "generated", link);
}

void EngineProcess::WriteFile(const std::string& relativePath, const std::string& text) {
    const fs::path path = fs::path(root) / relativePath;
    fs::create_directories(path.parent_path());
    // The temporary stream is closed at the end of this statement, so the whole text is in the
    // file before a later run can read it. An existing file is replaced.
    std::ofstream(path, std::ios::binary) << text;
}

bool EngineProcess::FileExists(const std::string& relativePath) const {
    return fs::exists(fs::path(root) / relativePath);
}

void EngineProcess::LeaveOutLoadingPauses() {
    // WriteFile replaces the file, so earlier lines are read first and kept in front of the two
    // settings.
    const std::string before = FileExists(SAVE_AUTOEXEC) ? ReadFile(SAVE_AUTOEXEC) : "";
    WriteFile(SAVE_AUTOEXEC, before + "set com_wipeSeconds 0\nset com_minLoadingMs 0\n");
}

void EngineProcess::SetWorkingFolder(const std::string& relativePath) {
    workingFolder = relativePath;
    fs::create_directories(fs::path(root) / relativePath);
}

std::string EngineProcess::FindSaveFile(const std::string& fileName) const {
    // The order of a directory iteration is unspecified, so with several files of the same name
    // either may be returned. The result is relative to root and fits ReadFile as it is.
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(fs::path(root) / "save")) {
        if (entry.is_regular_file() && entry.path().filename() == fileName) {
            return fs::relative(entry.path(), root).string();
        }
    }
    return "";
}

std::string EngineProcess::ReadFile(const std::string& relativePath) const {
    return ReadWhole(fs::path(root) / relativePath);
}

std::vector<std::string> EngineProcess::Environment() const {
    std::vector<std::string> entries;
    for (char** entry = environ; *entry != nullptr; entry++) {
        const std::string text = *entry;
        // Every name in variables is dropped from the inherited entries, whether it is changed or
        // unset. The loop below adds back only those with a value, so no name appears twice on
        // account of a change.
        if (variables.count(text.substr(0, text.find('='))) == 0) {
            entries.push_back(text);
        }
    }
    for (const auto& [name, value] : variables) {
        if (value.has_value()) {
            entries.push_back(name + "=" + *value);
        }
    }
    return entries;
}

pid_t EngineProcess::Spawn(const std::vector<std::string>& arguments, int inputDescriptor) {
    const std::string program = (fs::path(root) / "program" / "Vantrel").string();
    std::vector<std::string> words = {program, "+set", "fs_basepath", root};
    if (savePathGiven) {
        words.insert(words.end(), {"+set", "fs_savepath", (fs::path(root) / "save").string()});
    }
    words.insert(words.end(), {"+set", "fs_validateOfficialPaks", "0",
                               "+set", "com_skipRenderer", "1",
                               "+set", "s_noSound", "1",
                               "+set", "win_allowMultipleInstances", "1",
                               "+set", "logFile", "2"});
    words.insert(words.end(), settings.begin(), settings.end());
    words.insert(words.end(), arguments.begin(), arguments.end());
    // argv points into the strings of words, so words must be complete by now: a later insertion
    // could move them and leave the pointers dangling. The same holds for envp and environment.
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    std::vector<std::string> environment = Environment();
    std::vector<char*> envp;
    for (std::string& entry : environment) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);

    const std::string outputPath = (fs::path(root) / OUTPUT_FILE).string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (inputDescriptor >= 0) {
        // The duplicate does not inherit close-on-exec, while the pipe's own descriptors close in
        // the child. The child thus holds no writing end and sees the end of its input once this
        // process closes its own.
        posix_spawn_file_actions_adddup2(&actions, inputDescriptor, STDIN_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    }
    // O_TRUNC starts each run with an empty file, so an offset taken from OutputSize is good only
    // within the same run.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // A duplicate shares the file position, so the two streams follow each other in the file
    // instead of overwriting one another.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    const std::string folder = workingFolder.empty() ? root : (fs::path(root) / workingFolder).string();
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number itself rather than -1.
    if (spawned != 0) {
        throw std::runtime_error("EngineProcess: the program did not start");
    }
    runningPid = pid;
    return pid;
}

EngineRun EngineProcess::Finish(pid_t pid, std::chrono::steady_clock::time_point deadline) {
    EngineRun run;
    int status = 0;
    // With WNOHANG, 0 means that the child is still running.
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            // SIGKILL also ends a child that Hold has stopped, so this blocking wait returns and
            // leaves no zombie.
            waitpid(pid, &status, 0);
            run.timedOut = true;
            break;
        }
        std::this_thread::sleep_for(POLL_INTERVAL);
    }
    // Once reaped, the number may be given to another process, so Hold must no longer find it.
    runningPid = -1;
    // A child ended by a signal has no exit status and keeps -1, even when timedOut is false.
    if (!run.timedOut && WIFEXITED(status)) {
        run.exitCode = WEXITSTATUS(status);
    }
    run.output = ReadWhole(fs::path(root) / OUTPUT_FILE);
    const std::string logPath = FindSaveFile(LOG_FILE);
    if (!logPath.empty()) {
        run.log = ReadFile(logPath);
    }
    return run;
}

// The run methods block their caller, so holding such a run takes a second thread; runningPid is
// atomic for that reason.
bool EngineProcess::Hold(bool held) const {
    const pid_t pid = runningPid;
    return pid > 0 && kill(pid, held ? SIGSTOP : SIGCONT) == 0;
}

EngineRun EngineProcess::Run(const std::vector<std::string>& arguments, int timeoutSeconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    return Finish(Spawn(arguments), deadline);
}

EngineRun EngineProcess::RunWithInput(const std::vector<std::string>& arguments, const std::string& input,
                                      int timeoutSeconds) {
    int inputPipe[2] = {-1, -1};
    if (pipe2(inputPipe, O_CLOEXEC) != 0) {
        throw std::runtime_error("EngineProcess: no pipe for the input");
    }
    // Written before the program starts, while this process still holds the
    // reading end; the input is far smaller than a pipe's buffer.
    const bool written = write(inputPipe[1], input.data(), input.size()) == static_cast<ssize_t>(input.size());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    pid_t pid = -1;
    if (written) {
        pid = Spawn(arguments, inputPipe[0]);
    }
    close(inputPipe[0]);
    // Closing the last writing end gives the program the end of its input after the text. Both
    // ends are closed before the throw below, so that path leaks neither.
    close(inputPipe[1]);
    if (!written) {
        throw std::runtime_error("EngineProcess: the input did not fit the pipe");
    }
    return Finish(pid, deadline);
}

EngineRun EngineProcess::RunAndSignal(const std::vector<std::string>& arguments, const std::string& readyText,
                                      int signal, int timeoutSeconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    const pid_t pid = Spawn(arguments);
    const fs::path outputPath = fs::path(root) / OUTPUT_FILE;
    while (std::chrono::steady_clock::now() < deadline) {
        if (ReadWhole(outputPath).find(readyText) != std::string::npos) {
            kill(pid, signal);
            break;
        }
        // Ended already: Finish collects it and reports how.
        siginfo_t ended{};
        // WNOWAIT leaves the ended child uncollected, so that Finish can still read its status.
        // When nothing has ended the call also returns 0, and only si_pid staying 0 tells the two
        // apart.
        if (waitid(P_PID, static_cast<id_t>(pid), &ended, WEXITED | WNOHANG | WNOWAIT) == 0 && ended.si_pid != 0) {
            break;
        }
        std::this_thread::sleep_for(POLL_INTERVAL);
    }
    return Finish(pid, deadline);
}

std::string EngineProcess::CurrentOutput() const {
    return ReadWhole(fs::path(root) / OUTPUT_FILE);
}

EngineRun EngineProcess::RunScripted(const std::vector<std::string>& arguments, const std::string& readyText,
                                     const std::function<std::string()>& script, int timeoutSeconds) {
    int inputPipe[2] = {-1, -1};
    if (pipe2(inputPipe, O_CLOEXEC) != 0) {
        throw std::runtime_error("EngineProcess: no pipe for the input");
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    const pid_t pid = Spawn(arguments, inputPipe[0]);
    // With the child holding the only reading end, a write after its death fails instead of
    // filling a pipe that nobody reads.
    close(inputPipe[0]);
    while (std::chrono::steady_clock::now() < deadline) {
        if (CurrentOutput().find(readyText) != std::string::npos) {
            // The script runs on this thread and is not cut off at the deadline; a child that
            // outlasts it is killed in Finish afterwards.
            const std::string input = script();
            // A program that ended meanwhile must not end this one with SIGPIPE.
            signal(SIGPIPE, SIG_IGN);
            if (write(inputPipe[1], input.data(), input.size()) != static_cast<ssize_t>(input.size())) {
                break;
            }
            break;
        }
        siginfo_t ended{};
        if (waitid(P_PID, static_cast<id_t>(pid), &ended, WEXITED | WNOHANG | WNOWAIT) == 0 && ended.si_pid != 0) {
            break;
        }
        std::this_thread::sleep_for(POLL_INTERVAL);
    }
    // Has to come before Finish, also when the script was skipped: a program reading until the end
    // of its input would otherwise run into the deadline.
    close(inputPipe[1]);
    return Finish(pid, deadline);
}

void EngineProcess::Start(const std::vector<std::string>& arguments, int timeoutSeconds) {
    if (startedPid > 0) {
        throw std::logic_error("EngineProcess: started twice");
    }
    int inputPipe[2] = {-1, -1};
    if (pipe2(inputPipe, O_CLOEXEC) != 0) {
        throw std::runtime_error("EngineProcess: no pipe for the input");
    }
    // A program that ended meanwhile must not end this one with SIGPIPE.
    signal(SIGPIPE, SIG_IGN);
    // This one deadline bounds the whole life of the started program: the waiting methods cap
    // their own time-outs with it, and Stop passes it to Finish.
    startedDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    startedPid = Spawn(arguments, inputPipe[0]);
    close(inputPipe[0]);
    startedInput = inputPipe[1];
}

// False before Start, after Stop, and when the write fails or is cut short. The pipe is blocking,
// so a full one makes this wait until the program reads.
bool EngineProcess::Send(const std::string& input) {
    return startedInput >= 0 &&
           write(startedInput, input.data(), input.size()) == static_cast<ssize_t>(input.size());
}

// Only looks, so it can be asked repeatedly. The uncollected child keeps its process number, which
// therefore cannot come to mean another process before Stop.
bool EngineProcess::Ended(pid_t pid) const {
    siginfo_t ended{};
    return waitid(P_PID, static_cast<id_t>(pid), &ended, WEXITED | WNOHANG | WNOWAIT) == 0 && ended.si_pid != 0;
}

bool EngineProcess::WaitForOutput(const std::string& text, int timeoutSeconds, int occurrences) const {
    // With 10 s left of the time given to Start, a time-out of 30 s ends after 10.
    const auto deadline = std::min(startedDeadline, std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds));
    const auto running = [this] { return startedPid > 0 && !Ended(startedPid); };
    // Counts from the beginning of the output, so a text that was already printed once needs
    // occurrences 2 to wait for the next one.
    return WaitOnOutput(deadline, fs::path(root) / OUTPUT_FILE, running, [&] { return CountInOutput(text) >= occurrences; });
}

size_t EngineProcess::OutputSize() const {
    std::error_code error;
    const auto size = fs::file_size(fs::path(root) / OUTPUT_FILE, error);
    // A file that cannot be measured counts as empty, which makes 0 a usable offset for
    // OutputFrom.
    return error ? 0 : static_cast<size_t>(size);
}

std::string EngineProcess::OutputFrom(size_t offset) const {
    return ReadFrom(fs::path(root) / OUTPUT_FILE, offset);
}

bool EngineProcess::WaitForOutputFrom(size_t offset, const std::string& text, int timeoutSeconds) const {
    const auto deadline = std::min(startedDeadline, std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds));
    const auto running = [this] { return startedPid > 0 && !Ended(startedPid); };
    std::string seen;
    // Each look reads only the bytes printed since the last one, and searches
    // them with the end of what was seen before, where the text may begin.
    return WaitOnOutput(deadline, fs::path(root) / OUTPUT_FILE, running, [&] {
        const size_t before = seen.size();
        seen += OutputFrom(offset + before);
        // A new match must include at least one new byte. With 10 bytes seen before and a text of
        // 4, the search starts at 7, the earliest place from which it reaches byte 10. With fewer
        // bytes than the text is long, it starts at 0.
        const size_t from = before >= text.size() ? before - text.size() + 1 : 0;
        return seen.find(text, from) != std::string::npos;
    });
}

int EngineProcess::CountInOutput(const std::string& text) const {
    const std::string output = CurrentOutput();
    int count = 0;
    // Goes on behind each match, so overlapping ones are not counted: "aa" is found once in "aaa"
    // and twice in "aaaa".
    for (size_t at = output.find(text); at != std::string::npos; at = output.find(text, at + text.size())) {
        count++;
    }
    return count;
}

EngineRun EngineProcess::Stop() {
    if (startedPid <= 0) {
        throw std::logic_error("EngineProcess: stopped without a start");
    }
    // Closed before the wait, so a program that quits at the end of its input can end by itself;
    // one that does not is killed at the deadline.
    close(startedInput);
    startedInput = -1;
    const pid_t pid = startedPid;
    // Cleared before Finish, so that the destructor does not stop the same child again if Finish
    // throws.
    startedPid = -1;
    return Finish(pid, startedDeadline);
}

EngineRun EngineProcess::Kill() {
    if (startedPid <= 0) {
        throw std::logic_error("EngineProcess: killed without a start");
    }
    kill(startedPid, SIGKILL);
    // Stop still has to reap the child and close the pipe. The run it returns has exitCode -1, as
    // the child was ended by a signal.
    return Stop();
}

bool HasLine(const std::string& text, const std::string& line) {
    for (const std::string& candidate : SplitLines(text)) {
        if (candidate == line) {
            return true;
        }
    }
    return false;
}

int CountLinesStartingWith(const std::string& text, const std::string& prefix) {
    int count = 0;
    for (const std::string& line : SplitLines(text)) {
        // A line shorter than the prefix compares unequal, and position 0 is valid even for an
        // empty line, so no length check is needed.
        if (line.compare(0, prefix.size(), prefix) == 0) {
            count++;
        }
    }
    return count;
}
