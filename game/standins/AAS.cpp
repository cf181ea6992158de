/*
 * Owns at most one navigation file, borrowed from the engine's file manager and handed back before
 * another load or on destruction.
 */
#include "game/standins/AAS.h"

#include "collision/AASFile.h"
#include "game/EngineAccess.h"
#include "game/GameLocal.h"

extern zkAASFileManager* aasFileManager;

zkAASLocal::~zkAASLocal() { FreeFile(); }

bool zkAASLocal::Init(const char* fileName, unsigned int mapFileCRC) {
    FreeFile();
    if (aasFileManager != nullptr) {
        file = aasFileManager->LoadFile(fileName, mapFileCRC);
    }
    // A failed load empties the name, so the previous map's name does not outlive its file.
    this->fileName = file != nullptr ? fileName : "";
    return file != nullptr;
}

const aasFileParams_t* zkAASLocal::GetSettings() const { return file != nullptr ? AASFileSettings(file) : nullptr; }

void zkAASLocal::PrintStats() const { gameLocal.Printf("%s\n", fileName.c_str()); }

void zkAASLocal::FreeFile() {
    if (file != nullptr && aasFileManager != nullptr) {
        aasFileManager->FreeFile(file);
    }
    file = nullptr;
}
