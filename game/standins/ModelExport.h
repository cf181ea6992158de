#ifndef GAME_STANDINS_MODELEXPORT_H
#define GAME_STANDINS_MODELEXPORT_H

// Stand-in for the model exporter: without the converter library there is
// nothing to export, so each request is noted and answered with one line
// saying so.

#include "baselib/containers/List.h"
#include "baselib/text/Str.h"

class zkModelExport {
public:
    void ExportDefFile(const char* fileName);

    bool force = false;
    zkList<zkStr> exportedFiles;
    zkList<bool> forced;             // the force flag of each export, in order
};

extern zkModelExport modelExporter;

#endif
