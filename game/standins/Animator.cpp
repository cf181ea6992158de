/*
 * Records reload and export requests in the two global objects and prints a notice for each.
 */
#include "game/standins/Animator.h"

#include "game/GameLocal.h"

zkAnimManager animationLib;
zkModelExport modelExporter;

void zkAnimManager::ReloadAnims() {
    reloads++;
    gameLocal.Printf("reloadanims: the animation system is not built yet; nothing reloaded\n");
}

void zkModelExport::ExportDefFile(const char* fileName) {
    exportedFiles.Append(fileName);
    // Appended together with the name, so both lists share indices.
    forced.Append(force);
    gameLocal.Printf("exportmodels: the model exporter is not built yet; '%s' not exported\n", fileName);
}
