#ifndef TESTS_ENGINE_PROCESS_ENGINEPROCESS_H
#define TESTS_ENGINE_PROCESS_ENGINEPROCESS_H

// Runs the Vantrel program as its own process, the way a user starts it, in
// a temporary program folder holding a copy of the program and the game
// module under test, with a temporary save folder. Nothing waits for a user:
// standard input is /dev/null (or a pipe the test fills and closes) and a
// run that outlasts its time-out is killed.

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

struct EngineRun {
    int exitCode = -1;      // -1 when the run was killed or did not end by itself
    bool timedOut = false;
    std::string output;     // standard output and standard error together
    std::string log;        // the log file of the save folder ("" when none)
};

class EngineProcess {
public:
    // The default time a run is given before it is killed: it gives up only on a program that hangs, as a
    // start-up, a map load and the frames a test asks for of the sanitized build on a loaded two-core
    // machine stay well within it.
    static constexpr int DEFAULT_RUN_SECONDS = 180;

    // A fresh temporary folder with "program/", "save/" and a copy of the
    // fixture data folder "base/".
    EngineProcess();
    ~EngineProcess();
    EngineProcess(const EngineProcess&) = delete;
    EngineProcess& operator=(const EngineProcess&) = delete;

    // Copies the module file into the program folder under the file name.
    void InstallModule(const std::string& modulePath, const std::string& fileName);
    // Lets the program read the binary images an earlier run wrote below the folder: its "baseve/generated",
    // seen from the program's working folder, the file system's first search path. Images the program
    // builds itself still go to its own save folder.
    void ShareGeneratedImages(const std::string& folder);
    // Writes a file below the temporary folder ("base/x.cfg", "save/base/y.cfg").
    void WriteFile(const std::string& relativePath, const std::string& text);
    bool FileExists(const std::string& relativePath) const;
    // The path (below the temporary folder) of the first file of the name
    // anywhere in the save folder, or "" when there is none.
    std::string FindSaveFile(const std::string& fileName) const;
    std::string ReadFile(const std::string& relativePath) const;

    // Runs the program with the standard test settings followed by the arguments.
    EngineRun Run(const std::vector<std::string>& arguments, int timeoutSeconds = DEFAULT_RUN_SECONDS);
    // The same with the text written into a pipe on the program's standard
    // input, which is closed after it.
    EngineRun RunWithInput(const std::vector<std::string>& arguments, const std::string& input,
                           int timeoutSeconds = DEFAULT_RUN_SECONDS);
    // Runs the program, waits until its output holds the text, sends it the
    // signal and waits for its end. A run that ends or times out before the
    // text appears gets no signal.
    EngineRun RunAndSignal(const std::vector<std::string>& arguments, const std::string& readyText, int signal,
                           int timeoutSeconds = DEFAULT_RUN_SECONDS);

    // Runs the program with a pipe on its standard input. Once its output
    // holds the text, the script runs (it may talk to the program and read
    // CurrentOutput); what it returns is written into the pipe, which is
    // then closed. A run that ends or times out first skips the script.
    EngineRun RunScripted(const std::vector<std::string>& arguments, const std::string& readyText,
                          const std::function<std::string()>& script, int timeoutSeconds = DEFAULT_RUN_SECONDS);
    // What the running program has printed so far.
    std::string CurrentOutput() const;
    // Stops the running program (every thread of it) or lets it go on; false
    // when no program runs.
    bool Hold(bool held) const;

    // A program that runs beside the test while it talks to it: Start returns
    // at once with a pipe on the program's standard input; Send writes lines
    // into it; WaitForOutput waits until the output holds the text that
    // many times (false when the program ended or the time-out passed
    // first); Stop closes the pipe and collects the run, killing it at the
    // time-out given to Start.
    void Start(const std::vector<std::string>& arguments, int timeoutSeconds);
    bool Send(const std::string& input);
    bool WaitForOutput(const std::string& text, int timeoutSeconds, int occurrences = 1) const;
    // How often the text appears in the output so far.
    int CountInOutput(const std::string& text) const;
    // A test that talks to the program line by line reads only what came
    // since it asked: the output's length so far, what was printed from a
    // place on, and a wait until the output from a place on holds the text,
    // woken by the program's writes (false when the program ended or the
    // time-out passed first).
    size_t OutputSize() const;
    std::string OutputFrom(size_t offset) const;
    bool WaitForOutputFrom(size_t offset, const std::string& text, int timeoutSeconds) const;
    EngineRun Stop();
    // Ends the started program at once, as a crash or a power cut would (no quit, no goodbye to its peers),
    // and collects its run.
    EngineRun Kill();

    // Words every later run gets after the standard test settings and before its own arguments.
    void AddSettings(const std::vector<std::string>& words) {
        settings.insert(settings.end(), words.begin(), words.end());
    }
    // Leaves out of later runs the pauses of a map change that are there for a player's eyes: the fade-out
    // before a load and the loading screen's least second, which a run spends waiting (or, in a window,
    // drawing). Lines added to the autoexec.cfg of the save folder the standard settings name, so that they
    // take none of the program's few start-up commands.
    void LeaveOutLoadingPauses();
    // The program's environment: the test's own with these changes.
    void SetVariable(const std::string& name, const std::string& value) { variables[name] = value; }
    void UnsetVariable(const std::string& name) { variables[name] = std::nullopt; }
    // OpenAL's null device, with no configuration of the machine's: a run that turns the sound on plays (and
    // reports its starts) whether or not the machine has a sound card.
    void PlayOnTheNullSoundDevice() {
        WriteFile("alsoft.conf", "[general]\n");
        SetVariable("ALSOFT_DRIVERS", "null");
        SetVariable("ALSOFT_CONF", Root() + "/alsoft.conf");
    }
    // Leaves "fs_savepath" out of the standard settings, so the program
    // chooses its save folder itself.
    void OmitSavePath() { savePathGiven = false; }
    // Starts the program in this folder below the temporary folder (created
    // empty) instead of the temporary folder itself.
    void SetWorkingFolder(const std::string& relativePath);

    const std::string& Root() const { return root; }

private:
    // Standard input is the descriptor, or /dev/null when it is -1.
    pid_t Spawn(const std::vector<std::string>& arguments, int inputDescriptor = -1);
    std::vector<std::string> Environment() const;
    // Waits for the end of the process, killing it after the deadline.
    EngineRun Finish(pid_t pid, std::chrono::steady_clock::time_point deadline);

    bool Ended(pid_t pid) const;

    std::string root;
    // The program a run spawned, until its end is collected.
    std::atomic<pid_t> runningPid{-1};
    pid_t startedPid = -1;
    int startedInput = -1;
    std::chrono::steady_clock::time_point startedDeadline;
    std::map<std::string, std::optional<std::string>> variables;
    std::vector<std::string> settings;
    bool savePathGiven = true;
    std::string workingFolder;  // the root when empty
};

// True when the text holds the line (a whole line, without its line break).
bool HasLine(const std::string& text, const std::string& line);
// How many lines of the text begin with the prefix.
int CountLinesStartingWith(const std::string& text, const std::string& prefix);

#endif
