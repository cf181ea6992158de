// Stand-in console: prints go only to the platform's outputs and the log.

#include "framework/standins/ConsoleStandin.h"

namespace {

class zkConsoleStandin : public zkConsole {
public:
    void Init() override {}
    void Shutdown() override {}
    void LoadMaterials() override {}
    void ClearNotifyLines() override {}
    void Print(const char*) override {}
};

zkConsoleStandin consoleStandin;

}  // namespace

zkConsole* console = &consoleStandin;
