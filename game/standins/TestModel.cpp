/*
 * Prints one notice that names the command from argument zero.
 */
#include "game/standins/TestModel.h"

#include "game/GameLocal.h"

void ReportTestModelMissing(const zkCmdArgs& args) {
    gameLocal.Printf("%s: the test-model tool is not built yet; nothing changed\n", args.Argv(0));
}
