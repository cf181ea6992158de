// A second program for the sys tests. By default it applies the
// single-instance rule as a fresh start of the engine would and reports the
// answer in its exit code; with the word "program-path" it prints the path
// the system gives for its own program file, wherever the test put it.

#include <cstdio>
#include <cstring>

#include "sys/files/Paths.h"
#include "sys/process/Process.h"

int main(int argc, char** argv) {
    constexpr int REFUSED = 3;
    if (argc > 1 && std::strcmp(argv[1], "program-path") == 0) {
        std::fputs(Sys_ExecutablePath(), stdout);
        return 0;
    }
    return Sys_IsOtherInstanceRunning() ? REFUSED : 0;
}
