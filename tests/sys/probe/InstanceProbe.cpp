// A second program for the single-instance test: it applies the rule as a
// fresh start of the engine would and reports the answer in its exit code.

#include "sys/process/Process.h"

int main() {
    constexpr int REFUSED = 3;
    return Sys_IsOtherInstanceRunning() ? REFUSED : 0;
}
