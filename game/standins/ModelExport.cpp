/*
 * Records each export request and prints that nothing was exported.
 */
#include "game/standins/ModelExport.h"

#include "game/GameLocal.h"

zkModelExport modelExporter;

void zkModelExport::ExportDefFile(const char* fileName) {
    exportedFiles.Append(fileName);
    // Appended together with the name, so both lists share one index.
    forced.Append(force);
    gameLocal.Printf("exportmodels: the model exporter is not built yet; '%s' not exported\n", fileName);
}
