#include "game/standins/AAS.h"

#include "collision/AASFile.h"
#include "game/EngineAccess.h"

extern zkAASFileManager* aasFileManager;

zkAASLocal::~zkAASLocal() { FreeFile(); }

bool zkAASLocal::Init(const char* fileName, unsigned int mapFileCRC) {
    FreeFile();
    if (aasFileManager != nullptr) {
        file = aasFileManager->LoadFile(fileName, mapFileCRC);
    }
    return file != nullptr;
}

const aasFileParams_t* zkAASLocal::GetSettings() const { return file != nullptr ? AASFileSettings(file) : nullptr; }

void zkAASLocal::FreeFile() {
    if (file != nullptr && aasFileManager != nullptr) {
        aasFileManager->FreeFile(file);
    }
    file = nullptr;
}
