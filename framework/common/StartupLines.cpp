/*
 * Fills and edits the shared startupLines and startupLineCount. A whole text is first cut into
 * words and then goes through the same split as an argument array, which starts the count again
 * from 0. Removing a line shifts the later ones down, while taking the safe-mode line only empties
 * it, so the other lines keep their indexes.
 */
#include "framework/common/StartupLines.h"

#include "baselib/text/Str.h"

zkCmdArgs startupLines[MAX_STARTUP_LINES];
int startupLineCount = 0;

namespace {

constexpr char STARTUP_LINE_MARK = '+';
constexpr const char* SAFE_MODE_WORDS[] = {"safe", "cvar_restart"};

}  // namespace

bool SplitStartupLines(const char* const* args, int argCount) {
    startupLineCount = 0;
    zkCmdArgs* line = nullptr;
    bool dropped = false;
    for (int i = 0; i < argCount && !dropped; i++) {
        const char* arg = args[i];
        if (arg[0] == STARTUP_LINE_MARK) {
            if (startupLineCount == MAX_STARTUP_LINES) {
                dropped = true;
                break;
            }
            line = &startupLines[startupLineCount++];
            // Resetting the count leaves the old arguments in the array, so a reused entry is
            // cleared before it is filled.
            line->Clear();
            line->AppendArg(arg + 1);
            continue;
        }
        if (line == nullptr) {
            // Arguments before the first '+' make up line 0.
            line = &startupLines[startupLineCount++];
            line->Clear();
        }
        line->AppendArg(arg);
    }
    return !dropped;
}

bool SplitStartupCommandLine(const char* commandLine) {
    zkCmdArgs words;
    words.TokenizeRemoteString(commandLine, true);
    int count = 0;
    const char* const* args = words.GetArgs(&count);
    return SplitStartupLines(args, count);
}

void RemoveStartupLine(int index) {
    for (int i = index; i < startupLineCount - 1; i++) {
        startupLines[i] = startupLines[i + 1];
    }
    startupLineCount--;
}

bool TakeSafeModeLine() {
    for (int i = 0; i < startupLineCount; i++) {
        for (const char* word : SAFE_MODE_WORDS) {
            if (zkStr::CompareNoCase(startupLines[i].Argv(0), word) == 0) {
                startupLines[i].Clear();
                return true;
            }
        }
    }
    return false;
}
